// A particle system in memory: one ".ps.xml" description with its batches
// (renderers paired with emitters), its placement instances and its value
// ramps. Each frame the runtime prepares it, updates it on the worker, tests
// its instances' visibility (filling the frame statistics) and draws or
// records it pass by pass.
#pragma once

#include "Engine3d/Engine/SectorPos.h"
#include "Fx/Engine/ParticleSystem/ParticleElements.h"
#include "Fx/Engine/ParticleSystem/PtrList.h"
#include "Global/Malloc2/Malloc2.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"

#include <cstdint>

class CNodoR;
class CNodo3D;

namespace XML {
class Element;
class Writer;
} // namespace XML

namespace PS {
class CParticleBatch;
class CParticleRender;
} // namespace PS

namespace PSI {

class IParticleEmitterDynamic;
class IParticleRenderPoint;
class IParticleRenderLight;
class IParticleRenderDecal;
class IParticleRenderBeam;
class IParticleRenderFan;
class IParticleRenderPointTrail;
class IParticleRenderModel;
class IParticleRenderPointList;
class IParticleRenderGlass;
class IParticleRenderScorer;
class IParticleRenderLighting;

// A batch as the editor and the handles see it. The kind views give the n-th
// emitter or renderer through its kind's editing interface; null when there
// is no n-th element or it is of another kind.
class IParticleBatch {
public:
    virtual ~IParticleBatch() = default;
    virtual int GetRenderCount() const = 0;
    virtual PS::CParticleRender* GetRender(int n) const = 0;
    virtual int GetEmitterCount() const = 0;
    virtual PS::CParticleEmitter* GetEmitter(int n) const = 0;
    virtual IParticleEmitterStatic* GetEmitterStatic(int n) const = 0;
    virtual IParticleEmitterCorona* GetEmitterCorona(int n) const = 0;
    virtual IParticleEmitterDynamic* GetEmitterDynamic(int n) const = 0;
    virtual IParticleEmitterLeaf* GetEmitterLeaf(int n) const = 0;
    virtual IParticleEmitterPointList* GetEmitterPointList(int n) const = 0;
    virtual IParticleEmitterGlass* GetEmitterGlass(int n) const = 0;
    virtual IParticleRenderPoint* GetRenderPoint(int n) const = 0;
    virtual IParticleRenderLight* GetRenderLight(int n) const = 0;
    virtual IParticleRenderDecal* GetRenderDecal(int n) const = 0;
    virtual IParticleRenderBeam* GetRenderBeam(int n) const = 0;
    virtual IParticleRenderFan* GetRenderFan(int n) const = 0;
    virtual IParticleRenderPointTrail* GetRenderPointTrail(int n) const = 0;
    virtual IParticleRenderModel* GetRenderModel(int n) const = 0;
    virtual IParticleRenderPointList* GetRenderPointList(int n) const = 0;
    virtual IParticleRenderGlass* GetRenderGlass(int n) const = 0;
    virtual IParticleRenderScorer* GetRenderScorer(int n) const = 0;
    virtual IParticleRenderLighting* GetRenderLighting(int n) const = 0;
    virtual void SetActive(bool active) = 0;
    virtual bool IsActive() const = 0;
    // False (nothing changes) for an element that is not in the batch.
    virtual bool RemoveEmitter(PS::CParticleEmitter* emitter) = 0;
    virtual bool RemoveRender(PS::CParticleRender* renderer) = 0;
    // The old element stays when the type makes nothing or the element is not in the batch.
    virtual PS::CParticleEmitter* ReplaceEmitter(PS::CParticleEmitter* emitter, int type) = 0;
    virtual PS::CParticleRender* ReplaceRender(PS::CParticleRender* renderer, int type) = 0;
    virtual void AddEmitter(PS::CParticleEmitter* emitter) = 0;
    virtual void AddRender(PS::CParticleRender* renderer) = 0;
};

} // namespace PSI

namespace PS {

class CParticleBatch : public PSI::IParticleBatch, public CMemAlloc<MEMORY_TYPE_PS_Systems> {
public:
    CParticleBatch();
    ~CParticleBatch() override;
    CParticleBatch(const CParticleBatch&) = delete;
    CParticleBatch& operator=(const CParticleBatch&) = delete;

    int GetRenderCount() const override { return renderers.Count(); }
    CParticleRender* GetRender(int n) const override;
    int GetEmitterCount() const override { return emitters.Count(); }
    CParticleEmitter* GetEmitter(int n) const override;
    PSI::IParticleEmitterStatic* GetEmitterStatic(int n) const override;
    PSI::IParticleEmitterCorona* GetEmitterCorona(int n) const override;
    PSI::IParticleEmitterDynamic* GetEmitterDynamic(int n) const override;
    PSI::IParticleEmitterLeaf* GetEmitterLeaf(int n) const override;
    PSI::IParticleEmitterPointList* GetEmitterPointList(int n) const override;
    PSI::IParticleEmitterGlass* GetEmitterGlass(int n) const override;
    PSI::IParticleRenderPoint* GetRenderPoint(int n) const override;
    PSI::IParticleRenderLight* GetRenderLight(int n) const override;
    PSI::IParticleRenderDecal* GetRenderDecal(int n) const override;
    PSI::IParticleRenderBeam* GetRenderBeam(int n) const override;
    PSI::IParticleRenderFan* GetRenderFan(int n) const override;
    PSI::IParticleRenderPointTrail* GetRenderPointTrail(int n) const override;
    PSI::IParticleRenderModel* GetRenderModel(int n) const override;
    PSI::IParticleRenderPointList* GetRenderPointList(int n) const override;
    PSI::IParticleRenderGlass* GetRenderGlass(int n) const override;
    PSI::IParticleRenderScorer* GetRenderScorer(int n) const override;
    PSI::IParticleRenderLighting* GetRenderLighting(int n) const override;
    void SetActive(bool active) override { m_active = active; }
    bool IsActive() const override { return m_active; }
    bool RemoveEmitter(CParticleEmitter* emitter) override;
    bool RemoveRender(CParticleRender* renderer) override;
    CParticleEmitter* ReplaceEmitter(CParticleEmitter* emitter, int type) override;
    CParticleRender* ReplaceRender(CParticleRender* renderer, int type) override;
    void AddEmitter(CParticleEmitter* emitter) override;
    void AddRender(CParticleRender* renderer) override;
    virtual void WriteXML(const char* name, XML::Writer& writer);
    virtual void ReadXML(XML::Element& element);

    CParticleRender* AddRenderOfType(int type);
    CParticleEmitter* AddEmitterOfType(int type);

    PtrList renderers;
    PtrList emitters;
    ParticleBox* bounds;

private:
    bool m_active = true;
};

class CParticleInstance : public CMemAlloc<MEMORY_TYPE_PS_Systems> {
public:
    CParticleInstance();
    virtual ~CParticleInstance();
    CParticleInstance(const CParticleInstance&) = delete;
    CParticleInstance& operator=(const CParticleInstance&) = delete;

    virtual void WriteXML(const char* name, XML::Writer& writer);
    virtual void ReadXML(XML::Element& element);

    void SetMatrix(const M4D& matrix);
    void SetMatrixOrClear(const M4D* matrix);
    const M4D* GetMatrix() const { return placement; }
    void SetTranslation(float x, float y, float z);
    V3D GetTranslation() const;
    void SetRotation(float x, float y, float z);
    V3D GetRotation() const;
    // The caller has counted the entry's scene node; the instance releases
    // that count when it dies. With null the entry is forgotten and the
    // caller releases the count.
    void SetNode(CNodoR* entry);
    CNodoR* GetNode() const { return node; }
    // Copies the followed node's current world matrix into the node matrix.
    void RefreshNodeMatrix();

    bool visible = false;
    M4D* placement = nullptr;
    CNodoR* node = nullptr;
    CNodo3D* countedNode = nullptr;
    M4D* nodeMatrix = nullptr;
    CSectorPos* sector = nullptr;
    bool enabled = true;
};

class CParticleSystem : public CMemAlloc<MEMORY_TYPE_PS_Systems> {
public:
    CParticleSystem();
    virtual ~CParticleSystem();
    CParticleSystem(const CParticleSystem&) = delete;
    CParticleSystem& operator=(const CParticleSystem&) = delete;

    virtual void PreUpdate();
    virtual void Update(float dt, bool computeBounds);
    virtual void UpdateVisibility(float dt);
    virtual void RenderPass(float dt, int pass);
    virtual void DebugDraw(int level);
    virtual void WriteXML(const char* name, XML::Writer& writer);
    virtual void ReadXML(XML::Element& element);

    void SetRenderActive(bool active);
    bool IsRenderActive() const { return renderActive; }
    void CountPassRenderers();
    void CountParticles();
    void ResetParticleCount() { liveParticles = 0; }
    void Preload(float time, float step);
    void SetName(const char* text);
    const char* GetName() const { return name; }
    CParticleBatch* AddBatch();
    bool RemoveBatch(CParticleBatch* batch);
    CParticleInstance* AddInstance();
    bool RemoveInstance(CParticleInstance* instance);
    bool IsFrozen() const;

    bool visible = true;
    PtrList batches;
    PtrList instances;
    PtrList ramps; // CValueRamp, owned; read before the batches that name them
    bool updateActive = true;
    bool renderActive = true;
    // Renderers of all batches per pass; 32-bit, so no count wraps.
    int32_t passRenderers[kParticlePassCount] = {};
    ParticleBox* bounds;
    ParticleBox* fixedExtents = nullptr;
    bool visibilityBounding = true;
    bool visibilitySector = false;
    bool visibilitySectorRoot = false;
    float hiddenTime = 0;
    float hideTimeToFreeze = 0;
    bool resetEmittersOnHide = false;
    int32_t group = 0;
    bool fixView = false;
    bool updateEnabled = true;
    PtrList::Node* activeNode = nullptr;
    int32_t liveParticles = 0;
    char* name = nullptr;
    int32_t parsedMemory = 0;
};

// The instance's world matrix (null: identity), valid until the next call.
const M4D* GetInstanceMatrix(const CParticleSystem* system, const CParticleInstance* instance);
// The last constructed system (read while a file is read) and the system
// being read (set by the loader; its folder resolves file names).
CParticleSystem*& LastConstructedSystem();
CParticleSystem*& SystemBeingRead();
// A file name named inside a particle file: names with a folder come back
// unchanged, others get the folder of the system being read. The result lives
// until the next call.
const char* ResolveParticlePath(const char* name);

} // namespace PS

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

class CParticleBatch : public CMemAlloc<MEMORY_TYPE_PS_Systems> {
public:
    CParticleBatch();
    virtual ~CParticleBatch();
    CParticleBatch(const CParticleBatch&) = delete;
    CParticleBatch& operator=(const CParticleBatch&) = delete;

    virtual int GetRenderCount() const { return renderers.Count(); }
    virtual CParticleRender* GetRender(int n) const { return static_cast<CParticleRender*>(renderers.At(n)); }
    virtual int GetEmitterCount() const { return emitters.Count(); }
    virtual CParticleEmitter* GetEmitter(int n) const { return static_cast<CParticleEmitter*>(emitters.At(n)); }
    virtual void SetActive(bool active) { m_active = active; }
    virtual bool IsActive() const { return m_active; }
    // False (nothing changes) for an element that is not in the batch.
    virtual bool RemoveEmitter(CParticleEmitter* emitter);
    virtual bool RemoveRender(CParticleRender* renderer);
    // The old element stays when the type makes nothing or the element is not in the batch.
    virtual CParticleEmitter* ReplaceEmitter(CParticleEmitter* emitter, int type);
    virtual CParticleRender* ReplaceRender(CParticleRender* renderer, int type);
    virtual void AddEmitter(CParticleEmitter* emitter);
    virtual void AddRender(CParticleRender* renderer);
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

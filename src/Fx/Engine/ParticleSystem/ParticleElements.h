// The two element families a batch holds: renderers (CParticleRender), which
// draw the particles of the batch's emitters in one numbered particle pass,
// and emitters (CParticleEmitter), which own and move particles. These are
// the slots the system calls; the kinds derive from them and register their
// type number, upper-case name and maker, so a file names them by type.
#pragma once

#include "Fx/Engine/ParticleSystem/ParticleRender.h"
#include "Fx/Engine/ParticleSystem/PtrList.h"
#include "Global/Malloc2/Malloc2.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"

#include <cstdint>

namespace XML {
class Element;
class Writer;
struct HandlerEntry;
} // namespace XML

namespace PS {
class CParticle;
class CParticleEmitter;
} // namespace PS

namespace PS {

struct ParticleBox {
    V3D min, max;
    void SetEmpty() {
        min.Set(3.4028235e38f);
        max.Set(-3.4028235e38f);
    }
    void Grow(const ParticleBox& b);
};

constexpr int kParticlePassCount = 13; // passes 0..12; the frame draws 1..12

} // namespace PS

namespace PSI {

// What every emitter answers (the editor and the handles hold emitters through it).
class IParticleEmitter {
public:
    virtual ~IParticleEmitter() = default;
    virtual int GetType() const = 0;
    virtual PS::CParticle* GetSeedParticle() = 0;
    // A new seed of the kind (2 to 6); the old one is deleted.
    virtual PS::CParticle* SetParticleType(int kind) = 0;
    virtual void SetActive(bool active) = 0;
    virtual bool IsActive() const = 0;
    virtual PS::CParticleEmitter* Clone() const = 0;
};

// The editing interface of the simple kinds: parameters by index and exact
// name; name buffers take PSI::IParticle::kParameterNameSize bytes.
class IParticleEmitterParameters {
public:
    virtual ~IParticleEmitterParameters() = default;
    virtual int GetParameterCount() const = 0;
    virtual void GetParameterInfo(int index, char* name, char* typeName) const = 0;
    virtual void SetParameter(const char* name, const void* value) = 0;
    virtual void GetParameter(const char* name, void* value) const = 0;
};
class IParticleEmitterStatic : public IParticleEmitterParameters {};
class IParticleEmitterCorona : public IParticleEmitterParameters {};
class IParticleEmitterPointList : public IParticleEmitterParameters {};
class IParticleEmitterGlass : public IParticleEmitterParameters {};
class IParticleEmitterLeaf : public IParticleEmitterParameters {};

} // namespace PSI

namespace PS {

enum ParticleEmitterType {
    PARTICLE_EMITTER_NONE = 0,
    PARTICLE_EMITTER_STATIC = 1,
    PARTICLE_EMITTER_CORONA = 2,
    PARTICLE_EMITTER_DYNAMIC = 3,
    PARTICLE_EMITTER_SUPERDYNAMIC = 4,
    PARTICLE_EMITTER_LEAF = 5,
    PARTICLE_EMITTER_POINTLIST = 6,
    PARTICLE_EMITTER_GLASS = 7,
};

// The emitter base: a seed (the template of new particles, from the heap),
// the live particles (from the pools, nodes from the list-node pool) and
// their bounds. The kinds override the slots they need.
class CParticleEmitter : public PSI::IParticleEmitter, public CMemAlloc<MEMORY_TYPE_PS_Systems> {
public:
    // The seed is made of the given particle kind (0: no seed).
    explicit CParticleEmitter(int particleKind = 0);
    ~CParticleEmitter() override;
    CParticleEmitter(const CParticleEmitter&) = delete;
    CParticleEmitter& operator=(const CParticleEmitter&) = delete;

    int GetType() const override { return PARTICLE_EMITTER_NONE; }
    CParticle* GetSeedParticle() override { return m_seed; }
    CParticle* SetParticleType(int kind) override;
    void SetActive(bool active) override { m_active = active; }
    bool IsActive() const override { return m_active; }
    // The same type with Active copied (the dynamic kinds copy more).
    CParticleEmitter* Clone() const override;
    virtual const char* GetTypeName() const { return "PARTICLE_EMITTER_NONE"; }
    // Kind test by family number (3: the dynamic kinds).
    virtual bool IsType(int kind) const { return kind == GetType(); }
    virtual int GetNewParticleType() const { return 0; }
    virtual void CopyFrom(const CParticleEmitter& other) { (void)other; }
    // A particle of the kind appended to the live list; null when none could be had.
    virtual CParticle* NewParticle();
    // As NewParticle, the particle made a copy of the seed where it can be
    // (then InitParticle need not copy it again).
    CParticle* NewParticleFromSeed();
    virtual void DeleteParticle(CParticle* particle);
    virtual void PreUpdate() {}
    virtual void Update(float dt, bool computeBounds, bool systemVisible) {
        (void)dt, (void)computeBounds, (void)systemVisible;
    }
    // Hands the live particles and the placement to the renderer.
    virtual void SubmitToRender(float dt, CParticleRender* renderer, const M4D* placement);
    virtual void DebugDraw(int level, CParticleRender* renderer, const M4D* placement);
    virtual void WriteXML(const char* name, XML::Writer& writer);
    virtual void WriteAttributes(XML::Writer& writer);
    virtual void WriteChildren(XML::Writer& writer);
    virtual void ReadXML(XML::Element& element);
    virtual void ReadAttributes(XML::Element& element);

    virtual void Reset() {}
    virtual int32_t GetLiveCount() const { return m_particles.Count(); }
    // Bounds of the live particles (null: none).
    virtual const ParticleBox* GetBounds() const { return m_bounds; }

    PtrList& GetParticles() { return m_particles; }
    const PtrList& GetParticles() const { return m_particles; }
    // Min at +largest float, max at -largest with no particles.
    void UpdateBounds();

    void AttachToList(PtrList& list);
    void InsertIntoList(PtrList& list, PtrList::Node* after);
    void DetachFromList();
    // Detaches from the given list (the one the emitter was attached to).
    void DetachFromList(PtrList& list);
    PtrList* GetOwnerList() const { return m_ownerList; }

protected:
    // Writes Type, Active, (withKind) the kind's attributes, the base's
    // children and (withKind) the kind's; reads the same way.
    void WriteElement(const char* name, XML::Writer& writer, bool withKind);
    void ReadElement(XML::Element& element, bool withKind);
    // The kinds append their child handlers; returns the new row count.
    virtual int AddChildHandlers(XML::HandlerEntry* table, int count, int capacity);
    // Deletes every live particle, front to back.
    void DeleteAllParticles();


    PtrList* m_ownerList = nullptr;
    PtrList::Node* m_ownerNode = nullptr;
    bool m_active = true;
    CParticle* m_seed = nullptr;
    // The last particle made is a copy of the seed already.
    bool m_bornFromSeed = false;
    PtrList m_particles{true};
    ParticleBox* m_bounds = nullptr;

private:
    static int ReadSeed(XML::Element& element, void* data);
    static int ReadParticle(XML::Element& element, void* data);
};

// Type tables: name lookups ignore case; an unknown name gives 0 and
// type 0 (or an unknown number) makes nothing.
typedef CParticleRender* (*ParticleRenderMaker)();
typedef CParticleEmitter* (*ParticleEmitterMaker)();
bool RegisterParticleRenderType(int type, const char* name, ParticleRenderMaker make);
bool RegisterParticleEmitterType(int type, const char* name, ParticleEmitterMaker make);
int ParseParticleRenderType(const char* name);
int ParseParticleEmitterType(const char* name);
CParticleRender* CreateParticleRender(int type);
CParticleEmitter* CreateParticleEmitter(int type);
void DeleteParticleRender(CParticleRender* renderer);
void DeleteParticleEmitter(CParticleEmitter* emitter);

} // namespace PS

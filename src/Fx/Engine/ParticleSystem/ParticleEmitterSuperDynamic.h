// Two kinds built on the dynamic emitter.
//
// The super-dynamic emitter gives birth to whole emitters: each birth is a
// dynamic child copied from the template EmitterSeed, carried by a particle
// (the child's seed) that flies under the super-dynamic emitter's own
// gravity and motions and dies like a dynamic particle, taking the child and
// its particles with it. The children are not members of the batch: they are
// updated and drawn only through their parent, and its own particle list
// stays empty.
//
// The leaf emitter is a dynamic emitter of leaf particles that gives every
// leaf born through its distribution random flutter values for the leaf
// motion.
#pragma once

#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterDynamic.h"

namespace PS {

class CParticleEmitterSuperDynamic : public CParticleEmitterDynamic {
public:
    // The most child emitters alive at once; births past it are dropped.
    static constexpr int kMaxChildEmitters = 1024;

    CParticleEmitterSuperDynamic();
    ~CParticleEmitterSuperDynamic() override;

    int GetType() const override { return PARTICLE_EMITTER_SUPERDYNAMIC; }
    const char* GetTypeName() const override { return "PARTICLE_EMITTER_SUPERDYNAMIC"; }
    bool IsType(int kind) const override {
        return kind == PARTICLE_EMITTER_SUPERDYNAMIC || kind == PARTICLE_EMITTER_DYNAMIC;
    }
    int GetNewParticleType() const override { return PARTICLE_DYNAMIC; }
    void CopyFrom(const CParticleEmitter&) override {}
    void Update(float dt, bool computeBounds, bool systemVisible) override;
    // Each child's live particles, in child order, with the placement.
    void SubmitToRender(float dt, CParticleRender* renderer, const M4D* placement) override;
    void WriteChildren(XML::Writer& writer) override;

    virtual int GetChildEmitterType() const { return PARTICLE_EMITTER_DYNAMIC; }
    // Appended to ChildEmitters; null when none could be made.
    virtual CParticleEmitterDynamic* AddChildEmitter();
    // Unlinks the child and deletes it with its particles.
    virtual void DeleteChildEmitter(CParticleEmitter* child);
    int GetChildCount() const { return ChildEmitters.Count(); }
    CParticleEmitterDynamic* GetChild(int index) const;

    CParticleEmitterDynamic* EmitterSeed = nullptr;
    PtrList ChildEmitters{false};

protected:
    int AddChildHandlers(XML::HandlerEntry* table, int count, int capacity) override;

private:
    static int ReadEmitterSeed(XML::Element& element, void* data);
    static int ReadChildEmitter(XML::Element& element, void* data);
    void Births(float dt);
    bool m_childCeilingLogged = false;
};

class CParticleEmitterLeaf : public CParticleEmitterDynamic, public PSI::IParticleEmitterLeaf {
public:
    CParticleEmitterLeaf();

    int GetType() const override { return PARTICLE_EMITTER_LEAF; }
    const char* GetTypeName() const override { return "PARTICLE_EMITTER_LEAF"; }
    bool IsType(int kind) const override { return kind == PARTICLE_EMITTER_LEAF || kind == PARTICLE_EMITTER_DYNAMIC; }
    int GetNewParticleType() const override { return PARTICLE_LEAF; }
    bool InitParticle(CParticle* particle, const M4D* birthMatrix) override;

    // Six parameters: Gravity, BirthRate, BirthTimeAccum, BirthCount,
    // BirthMax, ParticleLimit.
    int GetParameterCount() const override { return 6; }
    void GetParameterInfo(int index, char* name, char* typeName) const override;
    void SetParameter(const char* name, const void* value) override;
    void GetParameter(const char* name, void* value) const override;
};

} // namespace PS

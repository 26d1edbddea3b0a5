// Point-list and glass emitters. The point-list emitter gives birth only on
// request (its handles fill the new strips), ages its particles and fades
// their alpha in and out. The glass emitter moves its shards under its
// gravity and turns them at a fixed step whatever the frame rate, draws them at the pose between the last
// two steps and fades them out over the last half second of their life.
#pragma once

#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleElements.h"

namespace PS {

class CParticlePointList;

class CParticleEmitterPointList : public CParticleEmitter, public PSI::IParticleEmitterPointList {
public:
    CParticleEmitterPointList() : CParticleEmitterPointList(PARTICLE_POINTLIST) {}
    int GetType() const override { return PARTICLE_EMITTER_POINTLIST; }
    const char* GetTypeName() const override { return "PARTICLE_EMITTER_POINTLIST"; }
    bool IsType(int kind) const override { return kind == PARTICLE_EMITTER_POINTLIST; }
    int GetNewParticleType() const override { return PARTICLE_POINTLIST; }
    void Update(float dt, bool computeBounds, bool systemVisible) override;
    void WriteXML(const char* name, XML::Writer& writer) override;
    void WriteAttributes(XML::Writer& writer) override;
    void WriteChildren(XML::Writer&) override {}
    void ReadXML(XML::Element& element) override;
    void ReadAttributes(XML::Element& element) override;

    // Ages one particle, deleting it past its life span, and fades its alpha.
    virtual void UpdateParticle(float t, CParticlePointList* particle);
    // One new particle copied from the seed, not started, advanced by t; null
    // when none could be had.
    virtual CParticlePointList* Emit(float t);

    int GetParameterCount() const override { return 3; }
    void GetParameterInfo(int index, char* name, char* typeName) const override;
    void SetParameter(const char* name, const void* value) override;
    void GetParameter(const char* name, void* value) const override;

    // Grows the box by the point; a box of six zeros becomes the point alone.
    static void AddToBox(ParticleBox& box, const V3D& point);

    float AlphaFade = 0;
    float AlphaFadeInTime = 0;
    float AlphaFadeOutTime = 0;

protected:
    explicit CParticleEmitterPointList(int particleKind) : CParticleEmitter(particleKind) {}
    // UpdateParticle's work; false when the particle was deleted.
    bool AgeParticle(float t, CParticlePointList* particle);
};

class CParticleEmitterGlass : public CParticleEmitterPointList, public PSI::IParticleEmitterGlass {
public:
    CParticleEmitterGlass() : CParticleEmitterPointList(PARTICLE_GLASS) {}
    int GetType() const override { return PARTICLE_EMITTER_GLASS; }
    const char* GetTypeName() const override { return "PARTICLE_EMITTER_GLASS"; }
    bool IsType(int kind) const override {
        return kind == PARTICLE_EMITTER_GLASS || kind == PARTICLE_EMITTER_POINTLIST;
    }
    int GetNewParticleType() const override { return PARTICLE_GLASS; }
    void Update(float dt, bool computeBounds, bool systemVisible) override;
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    // A new shard with its construction values (advanced by 0).
    CParticlePointList* Emit() { return CParticleEmitterPointList::Emit(0.0f); }
    using CParticleEmitterPointList::Emit;
    // The effects hand every glass emitter a float; it has no use here.
    void SetGlassFloat(float) {}

    int GetParameterCount() const override { return 4; }
    void GetParameterInfo(int index, char* name, char* typeName) const override;
    void SetParameter(const char* name, const void* value) override;
    void GetParameter(const char* name, void* value) const override;

    // Set by the glass effect and the handles; moving shards fall by it.
    V3D Gravity;

protected:
    int AddChildHandlers(XML::HandlerEntry* table, int count, int capacity) override;
};

} // namespace PS

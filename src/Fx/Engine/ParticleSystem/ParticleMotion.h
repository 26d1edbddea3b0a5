// The slots a dynamic emitter calls on its motions (once per step, then on
// every live particle, those of type 14 or less before the integration and
// those of 14 or more after it) and on its randomizers (once on every new
// particle). The kinds derive from these bases and register their makers;
// until a kind is registered its elements in a file are skipped.
#pragma once

#include "Global/Malloc2/Malloc2.h"

namespace XML {
class Element;
class Writer;
} // namespace XML

namespace PS {

class CParticle;
class CParticleDynamic;
class CParticleEmitterDynamic;

class CParticleMotion : public CMemAlloc<MEMORY_TYPE_PS_Systems> {
public:
    CParticleMotion() = default;
    CParticleMotion(const CParticleMotion&) = delete;
    CParticleMotion& operator=(const CParticleMotion&) = delete;
    virtual ~CParticleMotion() = default;

    virtual int GetType() const { return 0; }
    virtual const char* GetTypeName() const { return "PARTICLE_MOTION_NONE"; }
    // Once per emitter step, before the particles move.
    virtual void Step(float dt, CParticleEmitterDynamic* emitter) { (void)dt, (void)emitter; }
    virtual void ApplyToParticle(float dt, CParticleDynamic* particle) { (void)dt, (void)particle; }
    virtual CParticleMotion* Clone() const = 0;
    virtual void WriteXML(const char* name, XML::Writer& writer);
    virtual void ReadXML(XML::Element& element);
};

class CParticleRandomize : public CMemAlloc<MEMORY_TYPE_PS_Systems> {
public:
    CParticleRandomize() = default;
    CParticleRandomize(const CParticleRandomize&) = delete;
    CParticleRandomize& operator=(const CParticleRandomize&) = delete;
    virtual ~CParticleRandomize() = default;

    virtual int GetType() const { return 0; }
    virtual const char* GetTypeName() const { return "PARTICLE_RANDOMIZE_NONE"; }
    virtual void InitParticle(CParticle* particle) { (void)particle; }
    virtual CParticleRandomize* Clone() const = 0;
    virtual void WriteXML(const char* name, XML::Writer& writer);
    virtual void ReadXML(XML::Element& element);
};

typedef CParticleMotion* (*ParticleMotionMaker)();
typedef CParticleRandomize* (*ParticleRandomizeMaker)();
bool RegisterParticleMotionType(int type, const char* name, ParticleMotionMaker make);
bool RegisterParticleRandomizeType(int type, const char* name, ParticleRandomizeMaker make);
// Case ignored; 0 for a name not registered.
int ParseParticleMotionType(const char* name);
int ParseParticleRandomizeType(const char* name);
// Null for a type not registered.
CParticleMotion* CreateParticleMotion(int type);
CParticleRandomize* CreateParticleRandomize(int type);
void DeleteParticleMotion(CParticleMotion* motion);
void DeleteParticleRandomize(CParticleRandomize* randomizer);

} // namespace PS

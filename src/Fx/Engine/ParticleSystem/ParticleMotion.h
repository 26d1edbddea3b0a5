// The bases of the two element families a dynamic emitter holds in order:
// motions (called once per step, then on every live particle: those of type
// 14 or less before the integration, those of 14 or more after it) and
// randomizers (called once on every new particle). Both answer the generic
// parameter interface, write themselves as an element with "Type" and their
// attributes, and clone their editable parameters only. The kinds are in
// ParticleMotionKinds.h and ParticleRandomizeKinds.h.
#pragma once

#include "Global/Malloc2/Malloc2.h"
#include "Global/Math/Vector.h"

#include <cstdint>

namespace XML {
class Element;
class Writer;
} // namespace XML

namespace PSI {

// Name buffers take PSI::IParticle::kParameterNameSize bytes.
class IParticleMotion {
public:
    virtual int GetType() const = 0;
    virtual int GetParameterCount() const = 0;
    virtual void GetParameterInfo(int index, char* name, char* typeName) const = 0;
    virtual void SetParameter(const char* name, const void* value) = 0;
    virtual void GetParameter(const char* name, void* value) const = 0;
    virtual ~IParticleMotion() = default;
};

class IParticleRandomize {
public:
    virtual int GetType() const = 0;
    virtual int GetParameterCount() const = 0;
    virtual void GetParameterInfo(int index, char* name, char* typeName) const = 0;
    virtual void SetParameter(const char* name, const void* value) = 0;
    virtual void GetParameter(const char* name, void* value) const = 0;
    virtual ~IParticleRandomize() = default;
};

} // namespace PSI

namespace PS {

class CParticle;
class CParticleDynamic;
class CParticleEmitterDynamic;

// One editable value: its name, value-type name ("float", "int", "bool",
// "V2D", "V3D", "FXColor") and the field it reaches.
struct ParticleValueRef {
    const char* name;
    const char* type;
    void* field;
};
// Lookups on a kind's rows: an unknown name or an index out of range does
// nothing. A "bool" travels as one byte.
void ParticleValueInfo(const ParticleValueRef* rows, int count, int index, char* name, char* typeName);
void ParticleValueSet(const ParticleValueRef* rows, int count, const char* name, const void* value);
void ParticleValueGet(const ParticleValueRef* rows, int count, const char* name, void* value);
// Copies every row of from into the row of the same name in to.
void ParticleValueCopy(const ParticleValueRef* from, int fromCount, const ParticleValueRef* to, int toCount);

class CParticleMotion : public PSI::IParticleMotion, public CMemAlloc<MEMORY_TYPE_PS_Systems> {
public:
    static constexpr int kMaxValues = 8;

    CParticleMotion() = default;
    CParticleMotion(const CParticleMotion&) = delete;
    CParticleMotion& operator=(const CParticleMotion&) = delete;

    int GetType() const override { return 0; }
    int GetParameterCount() const override;
    void GetParameterInfo(int index, char* name, char* typeName) const override;
    void SetParameter(const char* name, const void* value) override;
    void GetParameter(const char* name, void* value) const override;
    virtual const char* GetTypeName() const { return "PARTICLE_MOTION_NONE"; }
    // Once per emitter step, before the particles move.
    virtual void Step(float dt, CParticleEmitterDynamic* emitter) = 0;
    virtual void ApplyToParticle(float dt, CParticleDynamic* particle) = 0;
    // "Type", then the kind's attributes.
    virtual void WriteXML(const char* name, XML::Writer& writer);
    virtual void WriteAttributes(XML::Writer&) {}
    // The kind's attributes, then the children (none by default).
    virtual void ReadXML(XML::Element& element);
    virtual void ReadAttributes(XML::Element&) {}
    // A new motion of the same type with the editable parameters copied; the
    // run-time state starts from its construction values.
    virtual CParticleMotion* Clone() const;

protected:
    // The editable values in index order; returns their count.
    virtual int Values(ParticleValueRef* out) const {
        (void)out;
        return 0;
    }
};

class CParticleRandomize : public PSI::IParticleRandomize, public CMemAlloc<MEMORY_TYPE_PS_Systems> {
public:
    static constexpr int kMaxValues = 4;

    CParticleRandomize() = default;
    CParticleRandomize(const CParticleRandomize&) = delete;
    CParticleRandomize& operator=(const CParticleRandomize&) = delete;

    int GetType() const override { return 0; }
    int GetParameterCount() const override;
    void GetParameterInfo(int index, char* name, char* typeName) const override;
    void SetParameter(const char* name, const void* value) override;
    void GetParameter(const char* name, void* value) const override;
    virtual const char* GetTypeName() const { return "PARTICLE_RANDOMIZE_NONE"; }
    virtual void InitParticle(CParticle* particle) = 0;
    virtual void WriteXML(const char* name, XML::Writer& writer);
    virtual void WriteAttributes(XML::Writer&) {}
    virtual void ReadXML(XML::Element& element);
    virtual void ReadAttributes(XML::Element&) {}
    // A new randomizer of the same type with the editable parameters copied.
    virtual CParticleRandomize* Clone() const;

protected:
    virtual int Values(ParticleValueRef* out) const {
        (void)out;
        return 0;
    }
};

// Case ignored; 0 for any other text (the base names included).
int ParseParticleMotionType(const char* name);
int ParseParticleRandomizeType(const char* name);
// Motions 2 to 13 and 15 to 21, randomizers 1 to 19; null for any other number.
CParticleMotion* CreateParticleMotion(int type);
CParticleRandomize* CreateParticleRandomize(int type);
void DeleteParticleMotion(CParticleMotion* motion);
void DeleteParticleRandomize(CParticleRandomize* randomizer);

// The world the motions and randomizers ask: the closest hit of a segment
// against the collision groups of the mask (bit n: group n), with the hit
// point and the surface normal. Unset, nothing is hit.
struct ParticleWorldHooks {
    bool (*raycast)(uint32_t groups, const V3D& from, const V3D& to, V3D* point, V3D* normal) = nullptr;
};
ParticleWorldHooks& GetParticleWorldHooks();
// No hit when the ends coincide within 0.0001 on every axis.
bool RaycastWorldClosest(uint32_t groups, const V3D& from, const V3D& to, V3D* point, V3D* normal);

} // namespace PS

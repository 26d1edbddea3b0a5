// Birth directions: the start velocity and acceleration of a new particle
// of a dynamic emitter, asked right after its distribution placed it (the
// velocity first). Draws come from the particle system's shared generator
// in a fixed order; turns use the exact sine and cosine.
#pragma once

#include "Fx/Engine/ParticleSystem/ParticleDistribution.h"
#include "Global/Malloc2/Malloc2.h"
#include "Global/Math/Vector.h"

namespace XML {
class Element;
class Writer;
} // namespace XML

namespace PSI {

class IParticleDirection {
public:
    virtual int GetType() const = 0;
    virtual int GetParameterCount() const = 0;
    virtual void GetParameterInfo(int index, char* name, char* typeName) const = 0;
    virtual void SetParameter(const char* name, const void* value) = 0;
    virtual void GetParameter(const char* name, void* value) const = 0;
    virtual ~IParticleDirection() = default;
};

} // namespace PSI

namespace PS {

enum ParticleDirectionType {
    PARTICLE_DIRECTION_NONE = 0,
    PARTICLE_DIRECTION_VECTOR = 1,
    PARTICLE_DIRECTION_OFFSETALIGN = 2,
    PARTICLE_DIRECTION_RANDOM = 3,
    PARTICLE_DIRECTION_CONE = 4,
};

class CParticleDirection : public PSI::IParticleDirection, public CMemAlloc<MEMORY_TYPE_PS_Systems> {
public:
    CParticleDirection() = default;
    CParticleDirection(const CParticleDirection&) = delete;
    CParticleDirection& operator=(const CParticleDirection&) = delete;

    int GetType() const override { return PARTICLE_DIRECTION_NONE; }
    int GetParameterCount() const override;
    void GetParameterInfo(int index, char* name, char* typeName) const override;
    void SetParameter(const char* name, const void* value) override;
    void GetParameter(const char* name, void* value) const override;
    virtual const char* GetTypeName() const { return "PARTICLE_DIRECTION_NONE"; }
    // offset: the distribution's Offset; at: the birth position it gave.
    virtual V3D* GenerateVelocity(V3D* out, const V3D& offset, const V3D& at) = 0;
    virtual V3D* GenerateAcceleration(V3D* out, const V3D& offset, const V3D& at, const V3D& velocity) = 0;
    virtual void WriteXML(const char* name, XML::Writer& writer);
    // The base writes "Type"; the kinds only their own.
    virtual void WriteAttributes(XML::Writer& writer);
    virtual void ReadXML(XML::Element& element);
    virtual void ReadAttributes(XML::Element&) {}
    virtual CParticleDirection* Clone() const = 0;

protected:
    virtual int Params(ParticleParamRef* out) const = 0;
};

class CParticleDirectionVector : public CParticleDirection {
public:
    int GetType() const override { return PARTICLE_DIRECTION_VECTOR; }
    const char* GetTypeName() const override { return "PARTICLE_DIRECTION_VECTOR"; }
    V3D* GenerateVelocity(V3D* out, const V3D& offset, const V3D& at) override;
    V3D* GenerateAcceleration(V3D* out, const V3D& offset, const V3D& at, const V3D& velocity) override;
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    CParticleDirection* Clone() const override;
    V3D VelocityMin, VelocityMax, AccelerationMin, AccelerationMax;

protected:
    int Params(ParticleParamRef* out) const override;
};

// Away from the distribution's offset point through the birth position,
// faster the farther out (the difference is not normalised).
class CParticleDirectionOffsetAlign : public CParticleDirection {
public:
    int GetType() const override { return PARTICLE_DIRECTION_OFFSETALIGN; }
    const char* GetTypeName() const override { return "PARTICLE_DIRECTION_OFFSETALIGN"; }
    V3D* GenerateVelocity(V3D* out, const V3D& offset, const V3D& at) override;
    V3D* GenerateAcceleration(V3D* out, const V3D& offset, const V3D& at, const V3D& velocity) override;
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    CParticleDirection* Clone() const override;
    float VelocityMultiplierMin = 0, VelocityMultiplierMax = 0;
    float AccelerationMultiplierMin = 0, AccelerationMultiplierMax = 0;

protected:
    int Params(ParticleParamRef* out) const override;
};

// (1, 1, 1) turned by three random angles: speeds are the factor times the
// square root of 3, and directions are not spread evenly.
class CParticleDirectionRandom : public CParticleDirection {
public:
    int GetType() const override { return PARTICLE_DIRECTION_RANDOM; }
    const char* GetTypeName() const override { return "PARTICLE_DIRECTION_RANDOM"; }
    V3D* GenerateVelocity(V3D* out, const V3D& offset, const V3D& at) override;
    V3D* GenerateAcceleration(V3D* out, const V3D& offset, const V3D& at, const V3D& velocity) override;
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    CParticleDirection* Clone() const override;
    float VelocityMin = 0, VelocityMax = 0, AccelerationMin = 0, AccelerationMax = 0;

protected:
    int Params(ParticleParamRef* out) const override;
};

// Vector turned by three independent angles within +-Angle, scaled by a
// length; no acceleration.
class CParticleDirectionCone : public CParticleDirection {
public:
    int GetType() const override { return PARTICLE_DIRECTION_CONE; }
    const char* GetTypeName() const override { return "PARTICLE_DIRECTION_CONE"; }
    V3D* GenerateVelocity(V3D* out, const V3D& offset, const V3D& at) override;
    V3D* GenerateAcceleration(V3D* out, const V3D& offset, const V3D& at, const V3D& velocity) override;
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    CParticleDirection* Clone() const override;
    V3D Vector;
    float Angle = 0, LengthMin = 0, LengthMax = 0;

protected:
    int Params(ParticleParamRef* out) const override;
};

// Case ignored; 1 to 4, or 0 for anything else.
int ParseParticleDirectionType(const char* text);
// Kinds 1 to 4; null for any other number.
CParticleDirection* CreateParticleDirection(int kind);
void DeleteParticleDirection(CParticleDirection** slot);

} // namespace PS

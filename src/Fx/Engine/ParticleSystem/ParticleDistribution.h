// Birth distributions: where a new particle of a dynamic emitter is born.
// Each kind is a small shape sampled from the particle system's shared
// generator (a fixed number of draws per call, in a fixed order), given in
// its own frame, then turned by `Euler` (about z, then x, then y) and moved
// by `Offset`. The B-spline kind places births along a curve read from the
// file its "Filename" names.
#pragma once

#include "Global/Malloc2/Malloc2.h"
#include "Global/Math/Vector.h"

#include <cstdint>

class BSpline;

namespace XML {
class Element;
class Writer;
} // namespace XML

namespace PSI {

// Generic parameters by index and exact name; name buffers take
// PSI::IParticle::kParameterNameSize bytes.
class IParticleDistribution {
public:
    virtual int GetType() const = 0;
    virtual int GetParameterCount() const = 0;
    virtual void GetParameterInfo(int index, char* name, char* typeName) const = 0;
    virtual void SetParameter(const char* name, const void* value) = 0;
    virtual void GetParameter(const char* name, void* value) const = 0;
    virtual ~IParticleDistribution() = default;
};

} // namespace PSI

namespace PS {

enum ParticleDistributionType {
    PARTICLE_DISTRIBUTION_NONE = 0,
    PARTICLE_DISTRIBUTION_POINT = 1,
    PARTICLE_DISTRIBUTION_LINE = 2,
    PARTICLE_DISTRIBUTION_CIRCLE = 3,
    PARTICLE_DISTRIBUTION_CILINDER = 4,
    PARTICLE_DISTRIBUTION_BOX = 5,
    PARTICLE_DISTRIBUTION_SPHERE = 6,
    PARTICLE_DISTRIBUTION_HEMISPHERE = 7,
    PARTICLE_DISTRIBUTION_BSPLINE = 8,
};

// One generic parameter: its name, value type and the floats it reaches.
struct ParticleParamRef {
    const char* name;
    const char* type;
    float* f[3];
    int count;
};
// Lookups on a kind's parameter rows (shared by the distributions and the
// directions): an unknown name or an index out of range does nothing.
int ParticleParamFind(const ParticleParamRef* rows, int count, const char* name);
void ParticleParamInfo(const ParticleParamRef* rows, int count, int index, char* name, char* typeName);
void ParticleParamSet(const ParticleParamRef* rows, int count, const char* name, const void* value);
void ParticleParamGet(const ParticleParamRef* rows, int count, const char* name, void* value);

class CParticleDistribution : public PSI::IParticleDistribution, public CMemAlloc<MEMORY_TYPE_PS_Systems> {
public:
    CParticleDistribution() = default;
    CParticleDistribution(const CParticleDistribution&) = delete;
    CParticleDistribution& operator=(const CParticleDistribution&) = delete;

    int GetType() const override { return PARTICLE_DISTRIBUTION_NONE; }
    int GetParameterCount() const override;
    void GetParameterInfo(int index, char* name, char* typeName) const override;
    void SetParameter(const char* name, const void* value) override;
    void GetParameter(const char* name, void* value) const override;
    virtual const char* GetTypeName() const { return "PARTICLE_DISTRIBUTION_NONE"; }
    virtual V3D* GeneratePosition(V3D* out) = 0;
    // "Type", "Offset", "Euler", then the kind's own attributes.
    virtual void WriteXML(const char* name, XML::Writer& writer);
    // The base writes "Type", "Offset" and "Euler"; the kinds only their own.
    virtual void WriteAttributes(XML::Writer& writer);
    virtual void ReadXML(XML::Element& element);
    // The base reads "Offset" and "Euler"; the kinds only their own.
    virtual void ReadAttributes(XML::Element& element);
    virtual CParticleDistribution* Clone() const = 0;
    // True when the last read named a file that could not be read (the
    // particle file's load then fails).
    bool ReadFailed() const { return m_readFailed; }

    V3D Offset;
    V3D Euler;

protected:
    // The kind's generic parameters in index order; returns their count.
    virtual int Params(ParticleParamRef* out) const;
    // Turns by Euler (when any angle is set, or always) and adds Offset.
    V3D* Place(V3D* out, const V3D& v, bool alwaysRotate = false) const;
    void CopyPlacement(CParticleDistribution* to) const;
    bool m_readFailed = false;
};

class CParticleDistributionPoint : public CParticleDistribution {
public:
    int GetType() const override { return PARTICLE_DISTRIBUTION_POINT; }
    const char* GetTypeName() const override { return "PARTICLE_DISTRIBUTION_POINT"; }
    V3D* GeneratePosition(V3D* out) override;
    void WriteAttributes(XML::Writer&) override {}
    void ReadAttributes(XML::Element&) override {}
    CParticleDistribution* Clone() const override;
};

class CParticleDistributionLine : public CParticleDistribution {
public:
    int GetType() const override { return PARTICLE_DISTRIBUTION_LINE; }
    const char* GetTypeName() const override { return "PARTICLE_DISTRIBUTION_LINE"; }
    V3D* GeneratePosition(V3D* out) override;
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    CParticleDistribution* Clone() const override;
    V3D PositionMin, PositionMax;

protected:
    int Params(ParticleParamRef* out) const override;
};

// The radius pair of the circle, sphere and half sphere.
class CParticleDistributionRadial : public CParticleDistribution {
public:
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    float RadiusMin = 0, RadiusMax = 0;

protected:
    int Params(ParticleParamRef* out) const override;
    template <class T> CParticleDistribution* CloneRadial() const;
};

class CParticleDistributionCircle : public CParticleDistributionRadial {
public:
    int GetType() const override { return PARTICLE_DISTRIBUTION_CIRCLE; }
    const char* GetTypeName() const override { return "PARTICLE_DISTRIBUTION_CIRCLE"; }
    V3D* GeneratePosition(V3D* out) override;
    CParticleDistribution* Clone() const override;
};

// The name keeps the file format's spelling.
class CParticleDistributionCilinder : public CParticleDistributionRadial {
public:
    int GetType() const override { return PARTICLE_DISTRIBUTION_CILINDER; }
    const char* GetTypeName() const override { return "PARTICLE_DISTRIBUTION_CILINDER"; }
    V3D* GeneratePosition(V3D* out) override;
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    CParticleDistribution* Clone() const override;
    float LengthMin = 0, LengthMax = 0;

protected:
    int Params(ParticleParamRef* out) const override;
};

class CParticleDistributionBox : public CParticleDistribution {
public:
    int GetType() const override { return PARTICLE_DISTRIBUTION_BOX; }
    const char* GetTypeName() const override { return "PARTICLE_DISTRIBUTION_BOX"; }
    V3D* GeneratePosition(V3D* out) override;
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    CParticleDistribution* Clone() const override;
    V3D SizeMin, SizeMax;

protected:
    int Params(ParticleParamRef* out) const override;
};

class CParticleDistributionSphere : public CParticleDistributionRadial {
public:
    int GetType() const override { return PARTICLE_DISTRIBUTION_SPHERE; }
    const char* GetTypeName() const override { return "PARTICLE_DISTRIBUTION_SPHERE"; }
    V3D* GeneratePosition(V3D* out) override;
    CParticleDistribution* Clone() const override;
};

class CParticleDistributionHemiSphere : public CParticleDistributionRadial {
public:
    int GetType() const override { return PARTICLE_DISTRIBUTION_HEMISPHERE; }
    const char* GetTypeName() const override { return "PARTICLE_DISTRIBUTION_HEMISPHERE"; }
    V3D* GeneratePosition(V3D* out) override;
    CParticleDistribution* Clone() const override;
};

// Without a curve (a clone, no "Filename", a file without one) births sit
// at the origin, turned and offset.
class CParticleDistributionBSpline : public CParticleDistribution {
public:
    ~CParticleDistributionBSpline() override;
    int GetType() const override { return PARTICLE_DISTRIBUTION_BSPLINE; }
    const char* GetTypeName() const override { return "PARTICLE_DISTRIBUTION_BSPLINE"; }
    V3D* GeneratePosition(V3D* out) override;
    // No curve reference is written: a saved file loses the curve.
    void WriteAttributes(XML::Writer&) override {}
    void ReadAttributes(XML::Element& element) override;
    CParticleDistribution* Clone() const override;
    // Owned; replaces (and frees) any curve held.
    void SetCurve(BSpline* curve);
    const BSpline* GetCurve() const { return Curve; }

    BSpline* Curve = nullptr;
};

// Case ignored; 1 to 8, or 0 for anything else.
int ParseParticleDistributionType(const char* text);
// Kinds 1 to 8; null for any other number.
CParticleDistribution* CreateParticleDistribution(int kind);
// Destroys the distribution in the slot and clears it.
void DeleteParticleDistribution(CParticleDistribution** slot);

} // namespace PS

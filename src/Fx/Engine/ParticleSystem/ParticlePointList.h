// Point-list particles (a strip of points with one colour and one life, drawn
// as one object) and glass shards (a point list around its own centre that
// moves as a rigid body, stepped at a fixed rate by its emitter). Points come
// from their own pool, overflowing into the heap.
#pragma once

#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"

namespace PS {

struct CParticlePointList_Point {
    V3D Position;
    float u = 0, v = 0;
    // Where the record's block came from (not one of the point's words).
    bool fromHeap = false;
};

class CParticlePointList : public CParticle {
public:
    ~CParticlePointList() override;
    int GetType() const override { return PARTICLE_POINTLIST; }
    const char* GetTypeName() const override { return "PARTICLE_POINTLIST"; }
    bool IsType(int kind) const override { return kind == PARTICLE_POINTLIST; }
    CParticle* Clone() const override { return nullptr; }
    int GetParameterCount() const override;
    void GetParameterInfo(int index, char* name, char* typeName) const override;
    void SetParameter(const char* name, const void* value) override;
    void GetParameter(const char* name, void* value) const override;
    void CopyFrom(const CParticle& source) override;
    void WriteXML(const char* name, XML::Writer& writer) const override;
    void WriteAttributes(XML::Writer& writer) const override;
    void ReadXML(XML::Element& element) override;
    void ReadAttributes(XML::Element& element) override;

    // Appended with its words unset; null when no record or node could be had.
    CParticlePointList_Point* NewPoint();
    // Appends a copy of the record.
    CParticlePointList_Point* AddPoint(const CParticlePointList_Point& point);
    PtrList& GetPoints() { return Points; }
    const PtrList& GetPoints() const { return Points; }
    void ClearPoints();
    void SetColor(float r, float g, float b, float a) { Color = V4D(r, g, b, a); }
    void SetColor(const V4D& c) { Color = c; }
    const V4D& GetColor() const { return Color; }
    void SetStarted(bool on) { Started = on; }
    bool IsStarted() const { return Started; }

    // The colour as an ARGB word and back (channels scaled by 255).
    static uint32_t PackColor(const V4D& c);
    static V4D UnpackColor(uint32_t argb);

    PtrList Points{true};
    float Life = 0;
    float LifeTime = 0;
    V4D Color{0, 0, 0, 0};
    bool Started = true;

protected:
    virtual const ParamRow* GetParamRows(int* count) const;
    virtual bool SetField(int field, const void* value);
    virtual bool GetField(int field, void* value) const;
    enum Field {
        F_Life,
        F_LifeTime,
        F_DWORDColor,
        F_Position,
        F_Velocity,
        F_Acceleration,
        F_AngularVelocity,
        F_RotationQuaternionIPS,
        F_Matrix,
        F_Physics,
        F_Level,
        F_Fade,
    };
};

class CParticleGlass : public CParticlePointList {
public:
    CParticleGlass();
    int GetType() const override { return PARTICLE_GLASS; }
    const char* GetTypeName() const override { return "PARTICLE_GLASS"; }
    bool IsType(int) const override { return true; }
    void CopyFrom(const CParticle&) override {}
    void WriteAttributes(XML::Writer&) const override {}
    void ReadAttributes(XML::Element&) override {}
    void ReadXML(XML::Element& element) override;

    V3D LocalToWorld(const V3D& point) const;
    V3D WorldToLocal(const V3D& point) const;
    void UpdateMatrix();
    // Centres the shard on its points and pulls each point 0.1 towards the
    // centre; a shard whose outline is shorter than 5 (or has fewer than two
    // points) is given a life span below its age so its emitter retires it.
    void SetUpFromPoints();

    static constexpr float kEndlessLife = 1000.0f;

    float StepTime = 0;
    float StepLength = 0.05f;
    V4D PreviousRotation{0, 0, 0, 1};
    V4D CurrentRotation{0, 0, 0, 1};
    V3D RotationAngles;
    V3D PreviousPosition;
    V3D CurrentPosition;
    V3D Position;
    V3D Velocity;
    V3D Acceleration;
    V3D AngularVelocity;
    V4D RotationQuaternionIPS{0, 0, 0, 1};
    M4D Matrix;
    bool Simulate = true;
    bool Physics = true;
    int32_t Level = 0;
    float Fade = 0;

protected:
    const ParamRow* GetParamRows(int* count) const override;
    bool SetField(int field, const void* value) override;
    bool GetField(int field, void* value) const override;
};

// The block sizes of the two kinds (for the kinds table).
size_t PointListParticleBytes();
size_t GlassParticleBytes();
CParticle* ConstructPointListParticle(void* block);
CParticle* ConstructGlassParticle(void* block);

} // namespace PS

// The randomizers: each newborn particle of a dynamic emitter gets an
// individual value from every randomizer of the list in order (a later one
// overrides an earlier one). The range kinds draw from the particle system's
// shared generator; the others place the particle on a model, on the floor,
// or colour it from the scene's light or from noise. The model kinds do
// nothing until a model is bound; Physics and PhysX need the particle's
// physics record.
#pragma once

#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleMotion.h"

class CModelo;

namespace PS {

enum ParticleRandomizeType {
    PARTICLE_RANDOMIZE_NONE = 0,
    PARTICLE_RANDOMIZE_SIZE = 1,
    PARTICLE_RANDOMIZE_SIZESPEED = 2,
    PARTICLE_RANDOMIZE_ROTATION = 3,
    PARTICLE_RANDOMIZE_ROTATIONSPEED = 4,
    PARTICLE_RANDOMIZE_LIFE = 5,
    PARTICLE_RANDOMIZE_LIFETIME = 6,
    PARTICLE_RANDOMIZE_SCALEX = 7,
    PARTICLE_RANDOMIZE_SCALEY = 8,
    PARTICLE_RANDOMIZE_COLOR = 9,
    PARTICLE_RANDOMIZE_SPRITEINDEX = 10,
    PARTICLE_RANDOMIZE_SPRITEINDEXMIN = 11,
    PARTICLE_RANDOMIZE_SPRITEINDEXMAX = 12,
    PARTICLE_RANDOMIZE_MODELVERTEX = 13,
    PARTICLE_RANDOMIZE_MODELEXTRUDER = 14,
    PARTICLE_RANDOMIZE_PHYSICS = 15,
    PARTICLE_RANDOMIZE_PHYSX = 16,
    PARTICLE_RANDOMIZE_LIGHTING = 17,
    PARTICLE_RANDOMIZE_FLOOR = 18,
    PARTICLE_RANDOMIZE_PERLINNOISE = 19,
};

// An integer in [InitRange, EndRange) ("Min" and "Max" in the file); an empty
// or reversed range gives InitRange.
class CParticleRandomizeInteger : public CParticleRandomize {
public:
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    virtual int GetRandomValue() const;
    int32_t InitRange = 0;
    int32_t EndRange = 0;

protected:
    int Values(ParticleValueRef* out) const override;
};

// A float between InitRange and EndRange, in either order.
class CParticleRandomizeFloat : public CParticleRandomize {
public:
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    virtual float GetRandomValue() const;
    float InitRange = 0;
    float EndRange = 0;

protected:
    int Values(ParticleValueRef* out) const override;
};

#define PS_RANDOMIZE_KIND(Class, Base, Number, Name)                                                                  \
    class Class : public Base {                                                                                        \
    public:                                                                                                            \
        int GetType() const override { return Number; }                                                                \
        const char* GetTypeName() const override { return Name; }                                                      \
        void InitParticle(CParticle* particle) override;                                                               \
    };

PS_RANDOMIZE_KIND(CParticleRandomizeSize, CParticleRandomizeFloat, PARTICLE_RANDOMIZE_SIZE, "PARTICLE_RANDOMIZE_SIZE")
PS_RANDOMIZE_KIND(CParticleRandomizeSizeSpeed, CParticleRandomizeFloat, PARTICLE_RANDOMIZE_SIZESPEED,
                  "PARTICLE_RANDOMIZE_SIZESPEED")
PS_RANDOMIZE_KIND(CParticleRandomizeRotation, CParticleRandomizeFloat, PARTICLE_RANDOMIZE_ROTATION,
                  "PARTICLE_RANDOMIZE_ROTATION")
PS_RANDOMIZE_KIND(CParticleRandomizeRotationSpeed, CParticleRandomizeFloat, PARTICLE_RANDOMIZE_ROTATIONSPEED,
                  "PARTICLE_RANDOMIZE_ROTATIONSPEED")
PS_RANDOMIZE_KIND(CParticleRandomizeLife, CParticleRandomizeFloat, PARTICLE_RANDOMIZE_LIFE, "PARTICLE_RANDOMIZE_LIFE")
PS_RANDOMIZE_KIND(CParticleRandomizeLifeTime, CParticleRandomizeFloat, PARTICLE_RANDOMIZE_LIFETIME,
                  "PARTICLE_RANDOMIZE_LIFETIME")
PS_RANDOMIZE_KIND(CParticleRandomizeScaleX, CParticleRandomizeFloat, PARTICLE_RANDOMIZE_SCALEX,
                  "PARTICLE_RANDOMIZE_SCALEX")
PS_RANDOMIZE_KIND(CParticleRandomizeScaleY, CParticleRandomizeFloat, PARTICLE_RANDOMIZE_SCALEY,
                  "PARTICLE_RANDOMIZE_SCALEY")
PS_RANDOMIZE_KIND(CParticleRandomizeSpriteIndex, CParticleRandomizeInteger, PARTICLE_RANDOMIZE_SPRITEINDEX,
                  "PARTICLE_RANDOMIZE_SPRITEINDEX")
PS_RANDOMIZE_KIND(CParticleRandomizeSpriteIndexMin, CParticleRandomizeInteger, PARTICLE_RANDOMIZE_SPRITEINDEXMIN,
                  "PARTICLE_RANDOMIZE_SPRITEINDEXMIN")
PS_RANDOMIZE_KIND(CParticleRandomizeSpriteIndexMax, CParticleRandomizeInteger, PARTICLE_RANDOMIZE_SPRITEINDEXMAX,
                  "PARTICLE_RANDOMIZE_SPRITEINDEXMAX")
// A spin s x (three draws in -1..1) and the orientation it gives, into the
// physics record (and its body, when it has one).
PS_RANDOMIZE_KIND(CParticleRandomizePhysics, CParticleRandomizeFloat, PARTICLE_RANDOMIZE_PHYSICS,
                  "PARTICLE_RANDOMIZE_PHYSICS")
// A rigid body for the physics record from the physics layer (which hands
// none out), placed at the particle with its velocity.
PS_RANDOMIZE_KIND(CParticleRandomizePhysX, CParticleRandomize, PARTICLE_RANDOMIZE_PHYSX, "PARTICLE_RANDOMIZE_PHYSX")
// The colour of the light arriving at the particle (all lights, no shadow
// test), each channel clamped to 0..1; the alpha is kept.
PS_RANDOMIZE_KIND(CParticleRandomizeLighting, CParticleRandomize, PARTICLE_RANDOMIZE_LIGHTING,
                  "PARTICLE_RANDOMIZE_LIGHTING")
// The alpha from gradient noise at the position, clamped to 0..1.
PS_RANDOMIZE_KIND(CParticleRandomizePerlinNoise, CParticleRandomize, PARTICLE_RANDOMIZE_PERLINNOISE,
                  "PARTICLE_RANDOMIZE_PERLINNOISE")

#undef PS_RANDOMIZE_KIND

// One draw moves all four channels together.
class CParticleRandomizeColor : public CParticleRandomize {
public:
    int GetType() const override { return PARTICLE_RANDOMIZE_COLOR; }
    const char* GetTypeName() const override { return "PARTICLE_RANDOMIZE_COLOR"; }
    void InitParticle(CParticle* particle) override;
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    V4D GetRandomValue() const;
    V4D InitRange{1, 1, 1, 1};
    V4D EndRange{1, 1, 1, 1};

protected:
    int Values(ParticleValueRef* out) const override;
};

// Places the particle on a vertex of the bound model (one of Vertices when
// given, else any) and fills its model record: the vertex's index within its
// mesh part as mesh, the model-wide vertex number as vertex.
class CParticleRandomizeModelVertex : public CParticleRandomize {
public:
    int GetType() const override { return PARTICLE_RANDOMIZE_MODELVERTEX; }
    const char* GetTypeName() const override { return "PARTICLE_RANDOMIZE_MODELVERTEX"; }
    void InitParticle(CParticle* particle) override;
    // The binding the handles set; the list is the caller's and must outlive it.
    void Bind(CModelo* model, const int* vertices, int count);
    CModelo* Model = nullptr;
    const int* Vertices = nullptr;
    int32_t VertexCount = 0;

protected:
    // The chosen vertex: position, normal and its numbers; false when the
    // model has no visible vertex.
    virtual bool PickVertex(V3D* position, V3D* normal, int* within, int* number) const;
};

// Places the particle Extrussion along a vertex's normal, launched along it.
class CParticleRandomizeModelExtruder : public CParticleRandomizeModelVertex {
public:
    int GetType() const override { return PARTICLE_RANDOMIZE_MODELEXTRUDER; }
    const char* GetTypeName() const override { return "PARTICLE_RANDOMIZE_MODELEXTRUDER"; }
    void InitParticle(CParticle* particle) override;
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    float Extrussion = 0, Velocity = 0, Acceleration = 0;

protected:
    int Values(ParticleValueRef* out) const override;
};

// Drops the particle onto the floor along Orientation (or, when that is
// zero, along the direction from the world origin to the particle): one unit
// off the first surface of groups 1, 2 and 10, facing along its normal.
class CParticleRandomizeFloor : public CParticleRandomize {
public:
    static constexpr uint32_t kGroups = 0x406;
    static constexpr float kReach = 9999.0f;
    int GetType() const override { return PARTICLE_RANDOMIZE_FLOOR; }
    const char* GetTypeName() const override { return "PARTICLE_RANDOMIZE_FLOOR"; }
    void InitParticle(CParticle* particle) override;
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    V3D Orientation;

protected:
    int Values(ParticleValueRef* out) const override;
};

} // namespace PS

// The particle motions. Forces, dampers and scalers (Vector, Chaos, Wind,
// Helix, Attractor, the three damps, SpeedScale) push or steer the particle;
// path motions (Collision, Leaf, Sticky, Vertex, Bezier, BSpline, Trail,
// Physics) tie it to the world, its emitter, a model or a curve. Per-particle
// state lives in the particle's records, so one motion serves every particle
// of its emitter; a motion that needs a record leaves a particle without it
// alone. Types 2 to 13 act before the emitter's integration, 15 to 21 after.
#pragma once

#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleMotion.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Global/Math/Matrix.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

class BSpline;
class CModelo;

namespace PS {

enum ParticleMotionType {
    PARTICLE_MOTION_NONE = 0,
    PARTICLE_MOTION_VECTOR = 2,
    PARTICLE_MOTION_COLLISION = 3,
    PARTICLE_MOTION_CHAOS = 4,
    PARTICLE_MOTION_LEAF = 5,
    PARTICLE_MOTION_WIND = 6,
    PARTICLE_MOTION_ROTATIONDAMP = 7,
    PARTICLE_MOTION_SIZEDAMP = 8,
    PARTICLE_MOTION_SPEEDDAMP = 9,
    PARTICLE_MOTION_STICKYBEFORE = 10,
    PARTICLE_MOTION_VERTEXBEFORE = 11,
    PARTICLE_MOTION_HELIX = 12,
    PARTICLE_MOTION_ATTRACTOR = 13,
    PARTICLE_MOTION_VERTEXAFTER = 15,
    PARTICLE_MOTION_STICKYAFTER = 16,
    PARTICLE_MOTION_BEZIER = 17,
    PARTICLE_MOTION_BSPLINE = 18,
    PARTICLE_MOTION_TRAIL = 19,
    PARTICLE_MOTION_PHYSICS = 20,
    PARTICLE_MOTION_SPEEDSCALE = 21,
};

// Forces, dampers and scalers ------------------------------------------------------

class CParticleMotionVector final : public CParticleMotion {
public:
    int GetType() const override { return PARTICLE_MOTION_VECTOR; }
    const char* GetTypeName() const override { return "PARTICLE_MOTION_VECTOR"; }
    void Step(float, CParticleEmitterDynamic*) override {}
    // Here, so the emitter's walk inlines it.
    void ApplyToParticle(float dt, CParticleDynamic* p) override { p->Position = p->Position + dt * Vector; }
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    V3D Vector;

protected:
    int Values(ParticleValueRef* out) const override;
};

// A random acceleration per particle that changes every Speed seconds of
// (Life + Clock), drawn from a generator seeded by the particle's identity,
// so the result does not depend on the order particles are updated in.
class CParticleMotionChaos : public CParticleMotion {
public:
    static constexpr float kMinTimeStep = 0.1f;
    int GetType() const override { return PARTICLE_MOTION_CHAOS; }
    const char* GetTypeName() const override { return "PARTICLE_MOTION_CHAOS"; }
    void Step(float dt, CParticleEmitterDynamic*) override { Clock += dt; }
    void ApplyToParticle(float dt, CParticleDynamic* p) override;
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    float Power = 1.0f;
    float Speed = 1.0f;
    float TimeStep = 0;
    float Clock = 0;

private:
    // 1 / TimeStep, worked out again only when the step changes.
    float Inverse() {
        if (TimeStep != m_inverseOf) {
            m_inverseOf = TimeStep;
            m_inverse = 1.0f / TimeStep;
        }
        return m_inverse;
    }
    // The new acceleration, drawn when the particle's time passes a step.
    void Turn(CParticleDynamic* p);

public:
    // ApplyToParticle with the step's test planned: timed is TimeStep > 0,
    // inverse its 1 / TimeStep.
    void ApplyPlanned(float dt, CParticleDynamic* p, bool timed, float inverse);
    float PlannedInverse() { return TimeStep > 0 ? Inverse() : 0.0f; }

private:
    float m_inverseOf = 0, m_inverse = 0;
    float m_speedOf = 0, m_speedInverse = 0;

protected:
    int Values(ParticleValueRef* out) const override;
};

// Velocity = Strength x the scene's wind.
class CParticleMotionWind : public CParticleMotion {
public:
    int GetType() const override { return PARTICLE_MOTION_WIND; }
    const char* GetTypeName() const override { return "PARTICLE_MOTION_WIND"; }
    void Step(float, CParticleEmitterDynamic*) override {}
    void ApplyToParticle(float dt, CParticleDynamic* p) override;
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    float Strength = 0;

protected:
    int Values(ParticleValueRef* out) const override;
};

// The velocity of a helix about a vertical axis, by Life.
class CParticleMotionHelix : public CParticleMotion {
public:
    int GetType() const override { return PARTICLE_MOTION_HELIX; }
    const char* GetTypeName() const override { return "PARTICLE_MOTION_HELIX"; }
    void Step(float, CParticleEmitterDynamic*) override {}
    void ApplyToParticle(float dt, CParticleDynamic* p) override;
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    float Radius = 0, RadiusInc = 0, HeightInc = 0, Iterations = 0;

protected:
    int Values(ParticleValueRef* out) const override;
};

// Steers particles to Center in pulses every SlotTime seconds; a particle
// inside MinRadius is sent into its fade-out.
class CParticleMotionAttractor : public CParticleMotion {
public:
    int GetType() const override { return PARTICLE_MOTION_ATTRACTOR; }
    const char* GetTypeName() const override { return "PARTICLE_MOTION_ATTRACTOR"; }
    void Step(float dt, CParticleEmitterDynamic* emitter) override;
    void ApplyToParticle(float dt, CParticleDynamic* p) override;
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    V3D Center;
    float MinRadius = 0, MaxSpeed = 0, Power = 0, SlotTime = 0;
    float SlotClock = 0;
    float FadeOutTime = 0;
    bool Active = true;

protected:
    int Values(ParticleValueRef* out) const override;
};

// A limit falling from MaxValue at Life 0 to MinValue at TimeToMinValue,
// applied in sub-steps of at most SubStepLength seconds.
class CParticleMotionDamp : public CParticleMotion {
public:
    void Step(float dt, CParticleEmitterDynamic* emitter) override;
    void ApplyToParticle(float dt, CParticleDynamic* p) override;
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    float DampCurve(float life) const;
    float MaxValue = 0, MinValue = 0, TimeToMinValue = 0;
    float SubStepRemainder = 0;
    float SubStepLength = 0.05f;
    int32_t SubStepCount = 0;

protected:
    int Values(ParticleValueRef* out) const override;
    virtual void SubStep(CParticleDynamic* p, float limit, float h) = 0;
};

class CParticleMotionRotationDamp : public CParticleMotionDamp {
public:
    int GetType() const override { return PARTICLE_MOTION_ROTATIONDAMP; }
    const char* GetTypeName() const override { return "PARTICLE_MOTION_ROTATIONDAMP"; }
    void Step(float dt, CParticleEmitterDynamic* emitter) override;

protected:
    void SubStep(CParticleDynamic* p, float limit, float h) override;
};

class CParticleMotionSizeDamp : public CParticleMotionDamp {
public:
    int GetType() const override { return PARTICLE_MOTION_SIZEDAMP; }
    const char* GetTypeName() const override { return "PARTICLE_MOTION_SIZEDAMP"; }
    void Step(float dt, CParticleEmitterDynamic* emitter) override;

protected:
    void SubStep(CParticleDynamic* p, float limit, float h) override;
};

// Takes over the emitter's integration (switching its "UpdateMotion" off)
// and holds the speed under the limit.
class CParticleMotionSpeedDamp final : public CParticleMotionDamp {
public:
    int GetType() const override { return PARTICLE_MOTION_SPEEDDAMP; }
    const char* GetTypeName() const override { return "PARTICLE_MOTION_SPEEDDAMP"; }
    void Step(float dt, CParticleEmitterDynamic* emitter) override;
    // The damp's sub-steps with this kind's own, called directly.
    void ApplyToParticle(float dt, CParticleDynamic* p) override;
    // ApplyToParticle with the step's settings planned: TimeToMinValue,
    // MinValue, MaxValue - MinValue and MaxValue; single: the step is one
    // sub-step of SubStepRemainder.
    void ApplyPlanned(CParticleDynamic* p, const float* limits, bool single);
    // ApplyPlanned's single sub-step of h with the damp's gravity passed in,
    // so a walk can hold both in registers.
    static void ApplySingle(CParticleDynamic* p, const float* limits, float h, const V3D& gravity);
    V3D Gravity;

protected:
    void SubStep(CParticleDynamic* p, float limit, float h) override;

private:
    static void Move(CParticleDynamic* p, float limit, float h, const V3D& gravity);
};

// Stretches the sprite with its speed, within ScaleMin and ScaleMax.
class CParticleMotionSpeedScale : public CParticleMotion {
public:
    int GetType() const override { return PARTICLE_MOTION_SPEEDSCALE; }
    const char* GetTypeName() const override { return "PARTICLE_MOTION_SPEEDSCALE"; }
    void Step(float dt, CParticleEmitterDynamic* emitter) override;
    void ApplyToParticle(float dt, CParticleDynamic* p) override;
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    V2D ScaleMultiplier{0, 0};
    V2D ScaleMin{1, 1};
    V2D ScaleMax{1, 1};
    V2D BaseScale{1, 1};

protected:
    int Values(ParticleValueRef* out) const override;
};

// Paths and geometry ---------------------------------------------------------------

// Bounces off the world's collision shapes (groups 1 and 2), testing once
// per TimeStep of the particle's life along the way it will go.
class CParticleMotionCollision : public CParticleMotion {
public:
    static constexpr float kMinTimeStep = 0.05f;
    static constexpr uint32_t kGroups = 6;
    int GetType() const override { return PARTICLE_MOTION_COLLISION; }
    const char* GetTypeName() const override { return "PARTICLE_MOTION_COLLISION"; }
    void Step(float dt, CParticleEmitterDynamic* emitter) override;
    void ApplyToParticle(float dt, CParticleDynamic* p) override;
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    float Bounce = 0;
    float TimeStep = 0;
    // The emitter's gravity, copied at each step (zero for the carriers of a
    // super-dynamic emitter, whose motions are not stepped).
    V3D Gravity;

protected:
    int Values(ParticleValueRef* out) const override;
};

// A leaf's fall: pushed along its tilting orientation, gliding sideways.
class CParticleMotionLeaf : public CParticleMotion {
public:
    int GetType() const override { return PARTICLE_MOTION_LEAF; }
    const char* GetTypeName() const override { return "PARTICLE_MOTION_LEAF"; }
    void Step(float dt, CParticleEmitterDynamic* emitter) override;
    void ApplyToParticle(float dt, CParticleDynamic* p) override;
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    V3D Gravity;
    float Wind = 0;

protected:
    int Values(ParticleValueRef* out) const override;
};

// Drifts with the emitter velocity recorded at birth, slowing by Decay.
class CParticleMotionStickyBefore : public CParticleMotion {
public:
    int GetType() const override { return PARTICLE_MOTION_STICKYBEFORE; }
    const char* GetTypeName() const override { return "PARTICLE_MOTION_STICKYBEFORE"; }
    void Step(float, CParticleEmitterDynamic*) override {}
    void ApplyToParticle(float dt, CParticleDynamic* p) override;
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    float Decay = 0;

protected:
    int Values(ParticleValueRef* out) const override;
};

// Keeps the particle on the vertex position its model record holds.
class CParticleMotionVertexBefore : public CParticleMotion {
public:
    int GetType() const override { return PARTICLE_MOTION_VERTEXBEFORE; }
    const char* GetTypeName() const override { return "PARTICLE_MOTION_VERTEXBEFORE"; }
    void Step(float, CParticleEmitterDynamic*) override {}
    void ApplyToParticle(float dt, CParticleDynamic* p) override;
};

// Pulls the particle towards the current place of its vertex on the bound
// model, less with distance or age. The model record's vertex is the
// model-wide vertex number; nothing happens while no model is bound.
class CParticleMotionVertexAfter : public CParticleMotion {
public:
    int GetType() const override { return PARTICLE_MOTION_VERTEXAFTER; }
    const char* GetTypeName() const override { return "PARTICLE_MOTION_VERTEXAFTER"; }
    void Step(float, CParticleEmitterDynamic*) override {}
    void ApplyToParticle(float dt, CParticleDynamic* p) override;
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    CModelo* Model = nullptr;
    float DistanceDecay = 0;
    float LifeDecay = 0;

protected:
    // The vertex's current position; false when the model has none such.
    virtual bool ReadVertex(const CParticleDynamic_ModelInfo& record, V3D* out) const;
};

// Pulls the particle back to where its birth point now is on the moving
// emitter, fully at birth and less until Life reaches LifeDecay x LifeTime.
class CParticleMotionStickyAfter : public CParticleMotion {
public:
    int GetType() const override { return PARTICLE_MOTION_STICKYAFTER; }
    const char* GetTypeName() const override { return "PARTICLE_MOTION_STICKYAFTER"; }
    void Step(float dt, CParticleEmitterDynamic* emitter) override;
    void ApplyToParticle(float dt, CParticleDynamic* p) override;
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    float Factor = 0;
    float LifeDecay = 0;
    M4D EmitterMatrix;

protected:
    int Values(ParticleValueRef* out) const override;
};

// Places the particle on the Bezier curve of the control points (the first
// 8 count) at Life / LifeTime. The points come from "Point" children and
// are not written back.
class CParticleMotionBezier : public CParticleMotion {
public:
    static constexpr int kMaxPoints = 8;
    int GetType() const override { return PARTICLE_MOTION_BEZIER; }
    const char* GetTypeName() const override { return "PARTICLE_MOTION_BEZIER"; }
    void Step(float dt, CParticleEmitterDynamic* emitter) override;
    void ApplyToParticle(float dt, CParticleDynamic* p) override;
    void ReadXML(XML::Element& element) override;
    virtual void AddControlPoint(const V3D& point);
    virtual const std::vector<V3D>& GetControlPoints() const { return ControlPoints; }
    std::vector<V3D> ControlPoints;

private:
    static int ReadPoint(XML::Element& element, void* data);
    V3D m_prepared[kMaxPoints];
    int m_preparedCount = 0;
};

// Places the particle on a curve file at Life / LifeTime; the file name is
// read only (not written back).
class CParticleMotionBSpline : public CParticleMotion {
public:
    CParticleMotionBSpline() = default;
    ~CParticleMotionBSpline() override;
    int GetType() const override { return PARTICLE_MOTION_BSPLINE; }
    const char* GetTypeName() const override { return "PARTICLE_MOTION_BSPLINE"; }
    void Step(float, CParticleEmitterDynamic*) override {}
    void ApplyToParticle(float dt, CParticleDynamic* p) override;
    void ReadAttributes(XML::Element& element) override;
    BSpline* Curve = nullptr;
};

// Records where the particle was, a point every Distance units moved, into
// its trail record (at most MaxSize + 1 points, never more than 32).
class CParticleMotionTrail : public CParticleMotion {
public:
    int GetType() const override { return PARTICLE_MOTION_TRAIL; }
    const char* GetTypeName() const override { return "PARTICLE_MOTION_TRAIL"; }
    void Step(float, CParticleEmitterDynamic*) override {}
    void ApplyToParticle(float dt, CParticleDynamic* p) override;
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    float Distance = 0;
    bool Interpolate = false;
    int32_t MaxSize = 32;

protected:
    int Values(ParticleValueRef* out) const override;
};

// Turns the physics record's orientation by its spin.
class CParticleMotionPhysics : public CParticleMotion {
public:
    int GetType() const override { return PARTICLE_MOTION_PHYSICS; }
    const char* GetTypeName() const override { return "PARTICLE_MOTION_PHYSICS"; }
    void Step(float, CParticleEmitterDynamic*) override {}
    void ApplyToParticle(float dt, CParticleDynamic* p) override;
};

// The per-particle work of the motions the dynamic emitter's walk calls
// directly, here so that the walk inlines it.
namespace motionsteps {

constexpr float kTwoPi = 6.2831855f;

// std::trunc without the library's general sequence: from 2^23 up a float
// is whole already (NaN and infinities pass through unchanged).
inline float Trunc(float v) {
    return std::fabs(v) < 8388608.0f ? float(int32_t(v)) : v;
}

// v modulo 2^31 - 1 by the modulus's form (2^31 = 1 modulo it): a shorter
// wait than the division's multiply and shifts.
inline uint64_t Modulus(uint32_t v) {
    const uint64_t x = (v & 2147483647u) + (v >> 31);
    return x >= 2147483647u ? x - 2147483647u : x;
}

// RandomState's NextUnit after the steps whose multiplier is power: the
// state start x power modulo 2^31 - 1, which the steps reach one product at
// a time (a state of 0 stays at the modulus itself, as the steps leave it).
inline float UnitAfter(uint64_t start, uint64_t power) {
    constexpr uint64_t kModulus = 2147483647u;
    uint64_t x = start * power;
    x = (x & kModulus) + (x >> 31);
    x = (x & kModulus) + (x >> 31);
    x = x >= kModulus ? x - kModulus : x;
    // The float of x / 2^31 is the float of x scaled by 2^-31 (a power of
    // two): one conversion and no double.
    return static_cast<float>(x == 0 ? kModulus : x) * 0x1p-31f;
}

// (x, y, z) turned about z by the third angle, then about x by the first,
// then about y by the second, with the table sine and cosine.
inline __attribute__((always_inline)) V3D RotateByEulerTable(const V3D& v, const V3D& a) {
    float sp, cp, sw, cw, sr, cr;
    ParticleSinCos(a.x, &sp, &cp);
    ParticleSinCos(a.y, &sw, &cw);
    ParticleSinCos(a.z, &sr, &cr);
    const float x1 = v.x * cr - v.y * sr;
    const float y1 = v.y * cr + v.x * sr;
    const float y2 = y1 * cp - v.z * sp;
    const float z1 = v.z * cp + y1 * sp;
    return V3D(x1 * cw + z1 * sw, y2, z1 * cw - x1 * sw);
}

// RotateByEulerTable((1, 1, 1), 2 pi x (a, b, c)) for turns in [0, 1],
// whose angles need no range tests to find their table entries.
inline __attribute__((always_inline)) V3D RotateOnesByTurns(float a, float b, float c) {
    const auto index = [](float turn) {
        const int i = int(kTwoPi * turn * kParticleSinCosFactor);
        return i >= kParticleSinCosCount ? i - kParticleSinCosCount : i;
    };
    float sp, cp, sw, cw, sr, cr;
    const int ia = index(a), ib = index(b), ic = index(c);
    if (g_particleSinTable) {
        sp = g_particleSinTable[ia];
        cp = g_particleCosTable[ia];
        sw = g_particleSinTable[ib];
        cw = g_particleCosTable[ib];
        sr = g_particleSinTable[ic];
        cr = g_particleCosTable[ic];
    } else {
        ParticleSinCosComputed(ia, &sp, &cp);
        ParticleSinCosComputed(ib, &sw, &cw);
        ParticleSinCosComputed(ic, &sr, &cr);
    }
    const float x1 = cr - sr, y1 = cr + sr;
    const float y2 = y1 * cp - sp, z1 = cp + y1 * sp;
    return V3D(x1 * cw + z1 * sw, y2, z1 * cw - x1 * sw);
}

// std::sqrt's value without its error report (the walk never reads errno).
inline float SquareRoot(float v) {
#if defined(__SSE__)
    return _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(v)));
#else
    return std::sqrt(v);
#endif
}

// The damps' limit at a life.
inline __attribute__((always_inline)) float DampLimit(float timeToMin, float least, float most, float life) {
    if (!(timeToMin > 0))
        return life > 0 ? least : most;
    const float a = life / timeToMin;
    if (a >= 1)
        return least;
    return least + (1 - 2.9f * a + 2.8f * a * a - 0.9f * a * a * a) * (most - least);
}

// DampLimit with MaxValue - MinValue worked out before.
inline __attribute__((always_inline)) float DampLimitOfSpan(float timeToMin, float least, float span, float most,
                                                            float life) {
    if (!(timeToMin > 0))
        return life > 0 ? least : most;
    const float a = life / timeToMin;
    if (a >= 1)
        return least;
    return least + (1 - 2.9f * a + 2.8f * a * a - 0.9f * a * a * a) * span;
}

inline __attribute__((always_inline)) float DampLimit(const CParticleMotionDamp& d, float life) {
    return DampLimit(d.TimeToMinValue, d.MinValue, d.MaxValue, life);
}

} // namespace motionsteps

inline __attribute__((always_inline)) void CParticleMotionChaos::ApplyToParticle(float dt, CParticleDynamic* p) {
    // The same quotient as a multiple's passing test, kept while the step stays.
    ApplyPlanned(dt, p, TimeStep > 0, PlannedInverse());
}

inline __attribute__((always_inline)) void CParticleMotionChaos::ApplyPlanned(float dt, CParticleDynamic* p, bool timed,
                                                                             float inverse) {
    if (timed) {
        const float now = p->Life * inverse, before = (p->Life - dt) * inverse;
#if defined(__SSE__)
        // The processor's truncation gives the whole part of every float
        // within the int range and INT32_MIN for any other (NaN included),
        // which the exact way then decides.
        const int32_t a = _mm_cvttss_si32(_mm_set_ss(now)), b = _mm_cvttss_si32(_mm_set_ss(before));
        if (a == b && a != INT32_MIN)
            return;
        if ((a == INT32_MIN || b == INT32_MIN) && motionsteps::Trunc(now) == motionsteps::Trunc(before))
            return;
#else
        if (motionsteps::Trunc(now) == motionsteps::Trunc(before))
            return;
#endif
    }
    Turn(p);
}

inline __attribute__((always_inline)) void CParticleMotionSpeedDamp::Move(CParticleDynamic* p, float limit, float h,
                                                                         const V3D& gravity) {
    // Component by component, as the emitter's own integration: the vector
    // temporaries cost shuffles and stores in the walk.
    float vx = p->Velocity.x + h * (gravity.x + p->Acceleration.x);
    float vy = p->Velocity.y + h * (gravity.y + p->Acceleration.y);
    float vz = p->Velocity.z + h * (gravity.z + p->Acceleration.z);
    const float s = motionsteps::SquareRoot(vx * vx + vy * vy + vz * vz);
    // min(s, limit) along v / s: under the limit that is v itself, and only
    // a speed over it waits on a division (a still particle at a negative
    // limit takes the limit times its zero speed, as v / 0 leaves v).
    if (s > limit) {
        const float k = s > 0 ? limit / s : limit;
        vx *= k;
        vy *= k;
        vz *= k;
    }
    p->Velocity.x = vx;
    p->Velocity.y = vy;
    p->Velocity.z = vz;
    p->Position.x = p->Position.x + h * vx;
    p->Position.y = p->Position.y + h * vy;
    p->Position.z = p->Position.z + h * vz;
}

inline __attribute__((always_inline)) void CParticleMotionSpeedDamp::ApplyToParticle(float, CParticleDynamic* p) {
    const float limit = motionsteps::DampLimit(*this, p->Life);
    for (int32_t i = 0; i < SubStepCount; ++i)
        Move(p, limit, SubStepLength, Gravity);
    if (SubStepRemainder >= 0.000001f)
        Move(p, limit, SubStepRemainder, Gravity);
}

inline __attribute__((always_inline)) void CParticleMotionSpeedDamp::ApplyPlanned(CParticleDynamic* p,
                                                                                 const float* limits, bool single) {
    const float limit = motionsteps::DampLimitOfSpan(limits[0], limits[1], limits[2], limits[3], p->Life);
    if (single) {
        Move(p, limit, SubStepRemainder, Gravity);
        return;
    }
    for (int32_t i = 0; i < SubStepCount; ++i)
        Move(p, limit, SubStepLength, Gravity);
    if (SubStepRemainder >= 0.000001f)
        Move(p, limit, SubStepRemainder, Gravity);
}

inline __attribute__((always_inline)) void CParticleMotionSpeedDamp::ApplySingle(CParticleDynamic* p,
                                                                                const float* limits, float h,
                                                                                const V3D& gravity) {
    Move(p, motionsteps::DampLimitOfSpan(limits[0], limits[1], limits[2], limits[3], p->Life), h, gravity);
}

inline __attribute__((always_inline)) void CParticleMotionSpeedDamp::SubStep(CParticleDynamic* p, float limit, float h) {
    Move(p, limit, h, Gravity);
}

} // namespace PS

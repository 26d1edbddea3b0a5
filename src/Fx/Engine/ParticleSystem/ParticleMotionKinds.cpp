/*
 * Steers, moves, turns and scales the live particles of a dynamic emitter. Step runs first and
 * gathers what the particles share for that step, such as gravity, the sub-step count, the
 * emitter's matrix or the prepared curve; ApplyToParticle gets no emitter and relies on that
 * state. Some kinds only set velocity or acceleration and leave the moving to the integration,
 * while others write the position themselves. The two vertex motions work as a pair around the
 * integration and pass the undisturbed position through the particle's ModelInfo. Records such as
 * StickyInfo, TrailInfo and PhysicsInfo are optional, and a particle without the one a motion
 * needs is left alone.
 */
#include "Fx/Engine/ParticleSystem/ParticleMotionKinds.h"

#include "Engine3d/Engine/Bezier.h"
#include "Engine3d/Engine/NodoR.h"
#include "Engine3d/Engine/Wind.h"
#include "Engine3d/Render/RenderMath.h"
#include "Fx/Engine/ParticleSystem/BSpline.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterDynamic.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/Engine/ParticleSystem/ParticleSystem.h"
#include "Fx/xmlio/xmlinput/XmlParser.h"
#include "Fx/xmlio/xmlinput/XmlValueFormat.h"
#include "Fx/xmlio/xmlinput/XmlWriter.h"
#include "Global/Math/Quaternion.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace PS {

namespace {

using motionsteps::DampLimit;
using motionsteps::kTwoPi;
using motionsteps::RotateByEulerTable;
using motionsteps::Trunc;

// The caller assigns the result in any case, so an absent attribute sets the field to the fallback
// 0 and doesn't keep its construction value, unlike the vector readers below.
float Float(const XML::Element& e, const char* name) {
    return e.GetAttributeFloat(name, nullptr, 0.0f);
}

// An absent or empty vector leaves the field as it is.
void ReadV3D(const XML::Element& e, const char* name, V3D* out) {
    const char* text = e.GetAttribute(name, nullptr);
    if (text && *text)
        ParseV3D(out, text);
}

void ReadV2D(const XML::Element& e, const char* name, V2D* out) {
    const char* text = e.GetAttribute(name, nullptr);
    if (!text || !*text)
        return;
    // Seeded with the current values, so a component the parser doesn't write keeps what it had.
    float v[2] = {out->x, out->y};
    ParseV2D(v, text);
    out->x = v[0];
    out->y = v[1];
}

float Clamp01(float v) {
    // A NaN lands on 0.
    return v > 0 ? (v < 1 ? v : 1.0f) : 0.0f;
}

float Length(const V3D& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// A zero vector stays zero.
V3D Unit(const V3D& v) {
    const float l = Length(v);
    return l > 0 ? (1.0f / l) * v : v;
}

float Dot(const V3D& a, const V3D& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Whether a life of `life` passed a multiple of step during the last dt.
bool PassedMultiple(float life, float dt, float step) {
    // With a step of 0.5 and a dt of 0.2, a life of 1.1 compares 2 with 1 and has passed a
    // multiple; a life of 1.3 compares 2 with 2 and hasn't. The step must not be 0.
    const float inv = 1.0f / step;
    return Trunc(life * inv) != Trunc((life - dt) * inv);
}


// Life over LifeTime, 0..1; 0 for an endless life.
float LifeFraction(const CParticleDynamic* p) {
    // Serves as the curve parameter for the Bezier and BSpline motions: a life of 3 out of 4 gives
    // 0.75, and a life past the end stays at 1.
    return p->LifeTime > 0 ? Clamp01(p->Life / p->LifeTime) : 0.0f;
}

void WriteV2D(XML::Writer& w, const char* name, const V2D& v) {
    w.WriteAttributeV2D(name, v.x, v.y);
}

} // namespace

// Vector ---------------------------------------------------------------------------

void CParticleMotionVector::WriteAttributes(XML::Writer& w) {
    w.WriteAttributeV3D("Vector", Vector.x, Vector.y, Vector.z);
}

void CParticleMotionVector::ReadAttributes(XML::Element& e) {
    ReadV3D(e, "Vector", &Vector);
}

int CParticleMotionVector::Values(ParticleValueRef* out) const {
    // Values is const, yet its rows need writable pointers because SetParameter writes through
    // them. The other kinds cast for the same reason.
    out[0] = {"Vector", "V3D", const_cast<V3D*>(&Vector)};
    return 1;
}

// Chaos ----------------------------------------------------------------------------

// Out of line: most steps pass it by, and the walks stay small.
void CParticleMotionChaos::Turn(CParticleDynamic* p) {
    // The floor keeps the inverse finite, at most about 1000, when Speed is 0 or negative.
    const float s = Speed < 0.001f ? 0.001f : Speed;
    // 1 / Speed kept while the speed stays: the division sat at the head of
    // the turn's long chain.
    if (s != m_speedOf) {
        m_speedOf = s;
        m_speedInverse = 1.0f / s;
    }
    // The whole part of k changes once per Speed of time, and the direction holds in between. With
    // a Speed of 0.5, a sum of 1.2 gives 2.4 and so 2, and a sum of 1.6 gives 3.2 and so 3, which
    // means a new direction.
    const double k = double(p->Life + Clock) * double(m_speedInverse);
    // The low half of k's whole part (the conversion truncates): a huge
    // clock wraps rather than overflowing.
    const int64_t whole = (k < 9.0e18 && k > -9.0e18) ? int64_t(k) : 0;
    // The identity sets particles apart and the slot number changes the seed over time: identity 7
    // in slot 2 gives 7 * 3 = 21. The added 1 keeps slot 0 from giving every particle the seed 0.
    const uint32_t seed = (p->GetIdentity() % 4095u) * (uint32_t(uint64_t(whole)) + 1u);
    // The generator's fifth, sixth and seventh numbers from the seed (the
    // four seeding steps and three draws), each in one product of its own
    // rather than at the end of seven steps in a row.
    const uint64_t start = motionsteps::Modulus(seed);
    const float u1 = motionsteps::UnitAfter(start, 2078669041u);
    const float u2 = motionsteps::UnitAfter(start, 407355683u);
    const float u3 = motionsteps::UnitAfter(start, 1105902161u);
    const V3D w = motionsteps::RotateOnesByTurns(u1, u2, u3);
    // Replaces the acceleration, so one set by an earlier motion is lost.
    p->Acceleration = Power * w;
}

void CParticleMotionChaos::WriteAttributes(XML::Writer& w) {
    w.WriteAttributeFloat("Power", Power);
    w.WriteAttributeFloat("Speed", Speed);
    w.WriteAttributeFloat("TimeStep", TimeStep);
}

void CParticleMotionChaos::ReadAttributes(XML::Element& e) {
    Power = Float(e, "Power");
    Speed = Float(e, "Speed");
    TimeStep = Float(e, "TimeStep");
    // Re-evaluated on every step the chaos costs a seeding per particle.
    if (!(TimeStep > kMinTimeStep)) {
        // The negated comparison catches a NaN too, which a plain "less or equal" would let
        // through. An absent attribute reads as 0 and ends here as well.
        DebugPrintf("PS: Chaos TimeStep too small, probably will be very slow. (Forced to 0.1f)  TimeStep:%02f\n",
                    double(TimeStep));
        TimeStep = kMinTimeStep;
    }
}

int CParticleMotionChaos::Values(ParticleValueRef* out) const {
    auto* s = const_cast<CParticleMotionChaos*>(this);
    out[0] = {"Power", "float", &s->Power};
    out[1] = {"Speed", "float", &s->Speed};
    out[2] = {"TimeStep", "float", &s->TimeStep};
    return 3;
}

// Wind -----------------------------------------------------------------------------

void CParticleMotionWind::ApplyToParticle(float, CParticleDynamic* p) {
    // The velocity is overwritten, not pushed: gravity gathered in earlier steps and velocities
    // from motions earlier in the order don't survive it.
    p->Velocity = Strength * GetWind().vector;
}

void CParticleMotionWind::WriteAttributes(XML::Writer& w) {
    w.WriteAttributeFloat("Strength", Strength);
}

void CParticleMotionWind::ReadAttributes(XML::Element& e) {
    Strength = Float(e, "Strength");
}

int CParticleMotionWind::Values(ParticleValueRef* out) const {
    out[0] = {"Strength", "float", const_cast<float*>(&Strength)};
    return 1;
}

// Helix ----------------------------------------------------------------------------

void CParticleMotionHelix::ApplyToParticle(float, CParticleDynamic* p) {
    // s counts turns, so the radius grows by RadiusInc and the height by HeightInc per turn. With
    // 2 Iterations and a Life of 0.25, s is 0.5 and theta is half a turn, which gives a velocity
    // of (0, 2 * HeightInc, -4 pi r).
    const float s = p->Life * Iterations;
    const float r = Radius + RadiusInc * s;
    const float theta = kTwoPi * s;
    // Angular speed times radius, the speed along the circle. Only the velocity is set, so the
    // path comes out of the later integration.
    const float turn = kTwoPi * Iterations * r;
    p->Velocity = V3D(-turn * std::sin(theta), Iterations * HeightInc, turn * std::cos(theta));
}

void CParticleMotionHelix::WriteAttributes(XML::Writer& w) {
    w.WriteAttributeFloat("Radius", Radius);
    w.WriteAttributeFloat("RadiusInc", RadiusInc);
    w.WriteAttributeFloat("HeightInc", HeightInc);
    w.WriteAttributeFloat("Iterations", Iterations);
}

void CParticleMotionHelix::ReadAttributes(XML::Element& e) {
    Radius = Float(e, "Radius");
    RadiusInc = Float(e, "RadiusInc");
    HeightInc = Float(e, "HeightInc");
    Iterations = Float(e, "Iterations");
}

int CParticleMotionHelix::Values(ParticleValueRef* out) const {
    auto* s = const_cast<CParticleMotionHelix*>(this);
    out[0] = {"Radius", "float", &s->Radius};
    out[1] = {"RadiusInc", "float", &s->RadiusInc};
    out[2] = {"HeightInc", "float", &s->HeightInc};
    out[3] = {"Iterations", "float", &s->Iterations};
    return 4;
}

// Attractor ------------------------------------------------------------------------

void CParticleMotionAttractor::Step(float dt, CParticleEmitterDynamic* emitter) {
    // Kept for ApplyToParticle, which needs it to find where the fade-out begins.
    if (emitter)
        FadeOutTime = emitter->AlphaFadeOutTime;
    Active = true;
    if (SlotTime > 0) {
        // With a SlotTime the pull acts only on the step that passes the slot's end. From a clock
        // of 0 with a slot of 0.5 and a dt of 0.2, the clock reads 0.2, 0.4 and 0.6; the third
        // step is active and fmod carries 0.1 over, so the rhythm doesn't drift. A SlotTime of 0
        // or less pulls on each step.
        SlotClock += dt;
        if (SlotClock > SlotTime)
            SlotClock = std::fmod(SlotClock, SlotTime);
        else
            Active = false;
    }
}

void CParticleMotionAttractor::ApplyToParticle(float, CParticleDynamic* p) {
    const V3D to = Center - p->GetPosition();
    // Tested before Active, so a particle that reaches the centre is captured on idle steps too.
    if (Length(to) < MinRadius) {
        // Captured: straight into the fade-out.
        if (p->LifeTime - FadeOutTime > p->Life) {
            // With a LifeTime of 10 and a fade-out of 2, a life of 3 jumps to 8. The test above
            // lets life move only forward, so a particle already fading isn't set back.
            p->Life = p->LifeTime - FadeOutTime;
            p->Velocity = V3D(0, 0, 0);
        }
        return;
    }
    if (!Active)
        return;
    // Power is the share of the old velocity replaced on each active step. With 0.25 and a
    // MaxSpeed of 8, a particle at rest gets a speed of 2, then 0.25 * 8 + 0.75 * 2 = 3.5 if it
    // keeps its direction. At 1 it flies at MaxSpeed at once.
    const float a = Clamp01(Power);
    p->Velocity = (a * MaxSpeed) * Unit(to) + (1 - a) * p->Velocity;
}

void CParticleMotionAttractor::WriteAttributes(XML::Writer& w) {
    w.WriteAttributeV3D("Center", Center.x, Center.y, Center.z);
    w.WriteAttributeFloat("MinRadius", MinRadius);
    w.WriteAttributeFloat("MaxSpeed", MaxSpeed);
    w.WriteAttributeFloat("Power", Power);
    w.WriteAttributeFloat("SlotTime", SlotTime);
}

void CParticleMotionAttractor::ReadAttributes(XML::Element& e) {
    ReadV3D(e, "Center", &Center);
    MinRadius = Float(e, "MinRadius");
    MaxSpeed = Float(e, "MaxSpeed");
    Power = Float(e, "Power");
    SlotTime = Float(e, "SlotTime");
}

int CParticleMotionAttractor::Values(ParticleValueRef* out) const {
    auto* s = const_cast<CParticleMotionAttractor*>(this);
    out[0] = {"Center", "V3D", &s->Center};
    out[1] = {"MinRadius", "float", &s->MinRadius};
    out[2] = {"MaxSpeed", "float", &s->MaxSpeed};
    out[3] = {"Power", "float", &s->Power};
    out[4] = {"SlotTime", "float", &s->SlotTime};
    return 5;
}

// Damps ----------------------------------------------------------------------------

float CParticleMotionDamp::DampCurve(float life) const {
    return DampLimit(*this, life);
}

void CParticleMotionDamp::Step(float dt, CParticleEmitterDynamic*) {
    // Cuts the step into equal pieces plus a rest, so the result depends less on the frame rate. A
    // dt of 0.05 with a SubStepLength of 0.02 gives 2 pieces and a remainder of 0.01.
    const float n = std::trunc(dt / SubStepLength);
    // A frame far longer than any sub-step bound keeps a sane count.
    SubStepCount = n < 1.0e6f ? int32_t(n) : 1000000;
    // Taken from the capped count, so when the cap applies, the time left over is run as one long
    // last sub-step.
    SubStepRemainder = dt - SubStepLength * float(SubStepCount);
}

void CParticleMotionDamp::ApplyToParticle(float, CParticleDynamic* p) {
    // Worked out once from the life and held for all the sub-steps of this frame.
    const float limit = DampLimit(*this, p->Life);
    for (int32_t i = 0; i < SubStepCount; ++i)
        SubStep(p, limit, SubStepLength);
    // Skips a rest that is mere rounding, including one that came out slightly below 0.
    if (SubStepRemainder >= 0.000001f)
        SubStep(p, limit, SubStepRemainder);
}

void CParticleMotionDamp::WriteAttributes(XML::Writer& w) {
    w.WriteAttributeFloat("MaxValue", MaxValue);
    w.WriteAttributeFloat("MinValue", MinValue);
    w.WriteAttributeFloat("TimeToMinValue", TimeToMinValue);
}

void CParticleMotionDamp::ReadAttributes(XML::Element& e) {
    MaxValue = Float(e, "MaxValue");
    MinValue = Float(e, "MinValue");
    TimeToMinValue = Float(e, "TimeToMinValue");
}

int CParticleMotionDamp::Values(ParticleValueRef* out) const {
    auto* s = const_cast<CParticleMotionDamp*>(this);
    out[0] = {"MaxValue", "float", &s->MaxValue};
    out[1] = {"MinValue", "float", &s->MinValue};
    out[2] = {"TimeToMinValue", "float", &s->TimeToMinValue};
    return 3;
}

void CParticleMotionRotationDamp::Step(float dt, CParticleEmitterDynamic* emitter) {
    // The base must run here, since it sets the sub-step count and remainder ApplyToParticle uses.
    // The flag then marks on the emitter that a motion handles rotation, which SubStep advances
    // itself.
    CParticleMotionDamp::Step(dt, emitter);
    if (emitter)
        emitter->MotionRotation = true;
}

void CParticleMotionRotationDamp::SubStep(CParticleDynamic* p, float limit, float h) {
    // The limit applies to the magnitude and the sign is put back after: a speed of -5 under a
    // limit of 3 becomes -3. The rotation then advances with the speed already limited.
    const float m = std::min(std::fabs(p->RotationSpeed), limit);
    p->RotationSpeed = p->RotationSpeed > 0 ? m : -m;
    p->SetRotation(p->GetRotation() + p->RotationSpeed * h);
}

void CParticleMotionSizeDamp::Step(float dt, CParticleEmitterDynamic* emitter) {
    // Sub-steps are set up as for rotation, and the emitter's size flag is raised because SubStep
    // changes the size itself.
    CParticleMotionDamp::Step(dt, emitter);
    if (emitter)
        emitter->MotionSize = true;
}

void CParticleMotionSizeDamp::SubStep(CParticleDynamic* p, float limit, float h) {
    // Only growth is limited, unlike rotation: under a limit of 3 a speed of 5 drops to 3, but a
    // shrinking speed of -4 stays.
    p->SizeSpeed = std::min(p->SizeSpeed, limit);
    p->SetSize(p->GetSize() + p->SizeSpeed * h);
}

void CParticleMotionSpeedDamp::Step(float dt, CParticleEmitterDynamic* emitter) {
    // Runs before the emitter test, because the sub-step split depends on dt alone and is needed
    // without an emitter too.
    CParticleMotionDamp::Step(dt, emitter);
    if (!emitter)
        return;
    Gravity = emitter->Gravity;
    // Cleared again on each step; nothing in this motion sets it back to true.
    emitter->UpdateMotion = false;
}

// SpeedScale -----------------------------------------------------------------------

void CParticleMotionSpeedScale::Step(float, CParticleEmitterDynamic* emitter) {
    // The type is checked before the cast because only the kinds from PARTICLE_POINT to
    // PARTICLE_LEAF are treated as CParticlePoint. For any other seed BaseScale keeps its last
    // value.
    CParticle* seed = emitter ? emitter->GetSeedParticle() : nullptr;
    const int t = seed ? seed->GetType() : 0;
    if (t >= PARTICLE_POINT && t <= PARTICLE_LEAF)
        BaseScale = static_cast<CParticlePoint*>(seed)->GetScale();
}

void CParticleMotionSpeedScale::ApplyToParticle(float dt, CParticleDynamic* p) {
    // Starts from the seed's scale and not from the particle's current one, so the stretch doesn't
    // build up over the steps. A base of 1, a speed of 10, a multiplier of 0.5 and a dt of 0.1
    // give 1.5.
    const float s = Length(p->Velocity);
    float x = BaseScale.x + s * ScaleMultiplier.x * dt;
    float y = BaseScale.y + s * ScaleMultiplier.y * dt;
    // The minimum is applied before the maximum, so the maximum wins if the two are ever set the
    // wrong way round.
    if (x < ScaleMin.x)
        x = ScaleMin.x;
    if (x > ScaleMax.x)
        x = ScaleMax.x;
    if (y < ScaleMin.y)
        y = ScaleMin.y;
    if (y > ScaleMax.y)
        y = ScaleMax.y;
    p->SetScale(V2D{x, y});
}

void CParticleMotionSpeedScale::WriteAttributes(XML::Writer& w) {
    WriteV2D(w, "ScaleMultiplier", ScaleMultiplier);
    WriteV2D(w, "ScaleMin", ScaleMin);
    WriteV2D(w, "ScaleMax", ScaleMax);
}

void CParticleMotionSpeedScale::ReadAttributes(XML::Element& e) {
    ReadV2D(e, "ScaleMultiplier", &ScaleMultiplier);
    ReadV2D(e, "ScaleMin", &ScaleMin);
    ReadV2D(e, "ScaleMax", &ScaleMax);
}

int CParticleMotionSpeedScale::Values(ParticleValueRef* out) const {
    auto* s = const_cast<CParticleMotionSpeedScale*>(this);
    out[0] = {"ScaleMultiplier", "V2D", &s->ScaleMultiplier};
    out[1] = {"ScaleMin", "V2D", &s->ScaleMin};
    out[2] = {"ScaleMax", "V2D", &s->ScaleMax};
    return 3;
}

// Collision ------------------------------------------------------------------------

void CParticleMotionCollision::Step(float, CParticleEmitterDynamic* emitter) {
    if (emitter)
        Gravity = emitter->Gravity;
}

void CParticleMotionCollision::ApplyToParticle(float dt, CParticleDynamic* p) {
    // With a positive TimeStep a particle casts its ray only on steps in which its life passes a
    // multiple of it; otherwise it casts on each step. This test also keeps PassedMultiple from
    // dividing by 0.
    const bool timed = TimeStep > 0;
    if (timed && !PassedMultiple(p->Life, dt, TimeStep))
        return;
    // The way until the next test. A timed test looks a step past its slot,
    // since rounding can put the next slot's step one step late, and the way
    // bends under the emitter's gravity as well: a shorter look lets a fast
    // particle slip through a floor between two tests.
    const float u = timed ? TimeStep + dt : dt;
    const V3D& at = p->GetPosition();
    // The position expected after u under constant acceleration. With u 0.1, a velocity of -10 and
    // a total acceleration of -20 on y, that is -1 - 0.1 = -1.1 from here.
    const V3D q = at + u * p->Velocity + (0.5f * u * u) * (p->Acceleration + Gravity);
    // Reaches one unit further along the velocity, so a surface just past the expected position is
    // met now. A particle at rest gets no extra length.
    const V3D end = q + Unit(p->Velocity);
    V3D hit, normal;
    if (!RaycastWorldClosest(kGroups, at, end, &hit, &normal))
        return;
    // Mirrors the scaled velocity about the surface. A velocity of (4, -10, 0) with a Bounce of
    // 0.5 against the normal (0, 1, 0) becomes (2, -5, 0), k is -10 and the result is (2, 5, 0).
    // The mirror is exact only for a normal of unit length.
    const V3D v = Bounce * p->Velocity;
    const float k = 2.0f * Dot(v, normal);
    const V3D out = v - k * normal;
    const V3D off = Unit(normal);
    // A timed hit may lie up to a whole interval ahead, so jumping to it would show; the particle
    // starts its rebound from where it is. An untimed hit is at most about a step away and is
    // taken as the new place. Both end one unit off along the normal, which keeps the next ray
    // from starting on the surface.
    p->SetPosition(timed ? at + off + dt * out : hit + off);
    p->Velocity = out;
}

void CParticleMotionCollision::WriteAttributes(XML::Writer& w) {
    w.WriteAttributeFloat("Bounce", Bounce);
    w.WriteAttributeFloat("TimeStep", TimeStep);
}

void CParticleMotionCollision::ReadAttributes(XML::Element& e) {
    Bounce = Float(e, "Bounce");
    TimeStep = Float(e, "TimeStep");
    // A ray per particle and step costs too much.
    if (!(TimeStep > kMinTimeStep)) {
        // A NaN or an absent attribute ends up at the minimum as well, as with Chaos.
        DebugPrintf("PS: Collision TimeStep too small, probably will be very slow. (Forced to 0.05f)  TimeStep:%02f\n",
                    double(TimeStep));
        TimeStep = kMinTimeStep;
    }
}

int CParticleMotionCollision::Values(ParticleValueRef* out) const {
    out[0] = {"Bounce", "float", const_cast<float*>(&Bounce)};
    return 1;
}

// Leaf -----------------------------------------------------------------------------

void CParticleMotionLeaf::Step(float, CParticleEmitterDynamic* emitter) {
    if (emitter)
        Gravity = emitter->Gravity;
}

void CParticleMotionLeaf::ApplyToParticle(float dt, CParticleDynamic* particle) {
    // The leaf fields exist only on this type, so other particles must leave before the cast.
    if (particle->GetType() != PARTICLE_LEAF)
        return;
    CParticleLeaf* p = static_cast<CParticleLeaf*>(particle);
    // The tilt from the previous step drives the forces; the new one is worked out and stored
    // further down.
    const V3D o = p->GetOrientation();
    p->SetRotation(p->GetRotation() + p->RotationSpeed * dt);
    V3D& v = p->Velocity;
    if (v.y < -3 && Length(v) > 10) {
        // Drag for a fast fall, in proportion to the time: a dt of 0.1 keeps 0.9 of the velocity.
        // The cap of 0.5 means one long frame can't take more than half of it or turn it round.
        const float s = std::min(std::max(dt, 0.0f), 0.5f);
        v = (1 - s) * v;
    }
    // The orientation adds its own push to gravity. For a level leaf it is (0, -1, 0), so that is
    // 150 straight down.
    const V3D dv = dt * (Gravity + 150.0f * o);
    // Needs the velocity from before dv is added: old velocity times dt plus half the change is
    // the exact path for a constant acceleration.
    V3D at = p->GetPosition() + dt * v + (0.5f * dt) * dv;
    v = v + dv;
    // Wind shifts the position and not the velocity, so it doesn't accumulate from step to step.
    if (Wind > 0)
        at = at + (Wind * dt) * GetWind().vector;
    p->SetPosition(at);

    // The phase runs on with time, and its cosine swings the tilt between -AngleRange and
    // AngleRange. Angle sets the compass direction in which the leaf tilts.
    p->AnglePhase += p->AngleSpeed * dt;
    const float theta = p->AngleRange * std::cos(p->AnglePhase);
    const float sa = std::sin(p->Angle), ca = std::cos(p->Angle);
    const float st = std::sin(theta), ct = std::cos(theta);
    // Already of unit length, since the squares of its parts add up to sin² + cos² of theta. Theta
    // 0 gives (0, -1, 0).
    const V3D n(-sa * st, -ct, -ca * st);
    p->SetOrientation(n);
    // The vertical projected into the leaf's plane: it glides along its tilt,
    // fastest on edge.
    const float sign = v.y > 0 ? 1.0f : -1.0f;
    const V3D d = (sign * n.y) * V3D(n.x * n.y, -(n.x * n.x + n.z * n.z), n.y * n.z);
    // Level gives 0 and on edge gives 1. At a tilt of 60 degrees n.y is -0.5 and f is 0.5; the
    // horizontal part of the unit glide is 0.5 as well, so the leaf drifts at 500 * 0.5 * 0.5 =
    // 125.
    const float f = 1 - std::fabs(Unit(n).y);
    const V3D glide = Unit(d);
    // Sideways velocity is replaced on each step, so only the vertical part carries over to the
    // next one.
    v.x = 500.0f * f * glide.x;
    v.z = 500.0f * f * glide.z;
}

void CParticleMotionLeaf::WriteAttributes(XML::Writer& w) {
    w.WriteAttributeFloat("Wind", Wind);
}

void CParticleMotionLeaf::ReadAttributes(XML::Element& e) {
    Wind = Float(e, "Wind");
}

int CParticleMotionLeaf::Values(ParticleValueRef* out) const {
    out[0] = {"Wind", "float", const_cast<float*>(&Wind)};
    return 1;
}

// Sticky ---------------------------------------------------------------------------

void CParticleMotionStickyBefore::ApplyToParticle(float dt, CParticleDynamic* p) {
    // The negated test turns the motion off for a Decay of 0, a negative one and a NaN. Negative
    // lives are skipped too.
    if (!p->StickyInfo || p->Life < 0 || !(Decay > 0))
        return;
    V3D& s = p->StickyInfo->b;
    // b is used here as an extra velocity: it moves the particle first and is shortened
    // afterwards.
    p->SetPosition(p->GetPosition() + dt * s);
    // Shortens the vector and keeps its direction: a length of 5 with a Decay of 2 and a dt of 0.5
    // becomes 4. Stopping at 0 keeps it from reversing.
    s = std::max(Length(s) - Decay * dt, 0.0f) * Unit(s);
}

void CParticleMotionStickyBefore::WriteAttributes(XML::Writer& w) {
    w.WriteAttributeFloat("Decay", Decay);
}

void CParticleMotionStickyBefore::ReadAttributes(XML::Element& e) {
    Decay = Float(e, "Decay");
}

int CParticleMotionStickyBefore::Values(ParticleValueRef* out) const {
    out[0] = {"Decay", "float", const_cast<float*>(&Decay)};
    return 1;
}

void CParticleMotionStickyAfter::Step(float, CParticleEmitterDynamic* emitter) {
    // The identity stands when there is no emitter, or one with neither an attachment nor a
    // matrix; the sticky point is then used unchanged.
    EmitterMatrix.SetIdentity();
    if (!emitter)
        return;
    if (CNodoR* entry = emitter->GetAttachment()) {
        // A node matrix of the emitter takes precedence over the attachment's world matrix. The
        // emitter's own matrix, if it has one, is combined with it in this order, and swapping the
        // factors would give a different placement.
        const M4D node = emitter->GetNodeMatrix() ? *emitter->GetNodeMatrix() : entry->world;
        if (emitter->GetMatrix())
            M4DMultiply(*emitter->GetMatrix(), &EmitterMatrix, node);
        else
            EmitterMatrix = node;
    } else if (emitter->GetMatrix()) {
        EmitterMatrix = *emitter->GetMatrix();
    }
}

void CParticleMotionStickyAfter::ApplyToParticle(float, CParticleDynamic* p) {
    if (!p->StickyInfo || p->Life < 0)
        return;
    V3D t;
    // The stored point goes through this step's matrix, so the target follows the emitter as it
    // moves.
    TransformCoordProjective(&t, p->StickyInfo->a, EmitterMatrix);
    const V3D d = t - p->GetPosition();
    // The pull fades over this part of the life. With a LifeDecay of 0.5 and a LifeTime of 4 the
    // span is 2; at a life of 1 the base is 0.5, and a Factor of 2 makes it 0.25, a quarter of the
    // way to the target. From a life of 2 on, a positive Factor gives 0. A Factor of 0 gives 1
    // throughout, because pow with exponent 0 is 1.
    const float span = LifeDecay * p->LifeTime;
    // An endless life has no span to fade over: the particle is free.
    const float c = LifeDecay > 0 && span > 0 ? std::pow(Clamp01(1 - p->Life / span), Factor) : 0.0f;
    p->SetPosition(p->GetPosition() + c * d);
}

void CParticleMotionStickyAfter::WriteAttributes(XML::Writer& w) {
    w.WriteAttributeFloat("Factor", Factor);
    w.WriteAttributeFloat("LifeDecay", LifeDecay);
}

void CParticleMotionStickyAfter::ReadAttributes(XML::Element& e) {
    Factor = Float(e, "Factor");
    LifeDecay = Float(e, "LifeDecay");
}

int CParticleMotionStickyAfter::Values(ParticleValueRef* out) const {
    auto* s = const_cast<CParticleMotionStickyAfter*>(this);
    out[0] = {"Factor", "float", &s->Factor};
    out[1] = {"LifeDecay", "float", &s->LifeDecay};
    return 2;
}

// Vertex ---------------------------------------------------------------------------

void CParticleMotionVertexBefore::ApplyToParticle(float, CParticleDynamic* p) {
    if (!p->ModelInfo)
        return;
    // Puts back the position VertexAfter saved before it pulled the particle, so the integration
    // carries on from the free path and the pull doesn't feed into it. A particle at the start of
    // its life has nothing saved yet, so its present position is stored.
    if (p->Life <= 0)
        p->ModelInfo->position = p->GetPosition();
    else
        p->SetPosition(p->ModelInfo->position);
}

bool CParticleMotionVertexAfter::ReadVertex(const CParticleDynamic_ModelInfo& record, V3D* out) const {
    CMallaD3D* mesh = nullptr;
    int within = 0;
    const int number = record.vertex;
    // Turns the record's vertex number into a mesh and an index within that mesh. On failure out
    // isn't written, and the caller leaves the particle where it is.
    if (!PickModelVertices(Model, 1, &mesh, &within, -1, 0, &number, nullptr) || !mesh)
        return false;
    ReadMeshVertex(Model, mesh, within, out, nullptr, nullptr);
    return true;
}

void CParticleMotionVertexAfter::ApplyToParticle(float, CParticleDynamic* p) {
    if (!Model || !p->ModelInfo)
        return;
    // Saved before the pull and before the life test, so the next VertexBefore finds the
    // integrated position whatever happens below.
    const V3D at = p->GetPosition();
    p->ModelInfo->position = at;
    if (p->Life < 0)
        return;
    V3D vertex;
    if (!ReadVertex(*p->ModelInfo, &vertex))
        return;
    const V3D d = vertex - at;
    // Stays 0 when neither decay is set, so the particle isn't drawn to the vertex.
    float w = 0;
    if (LifeDecay > 0) {
        // Falls linearly from 1 to 0 over this span. With no LifeTime there is no span, and the
        // weight is 0.
        const float span = p->LifeTime * LifeDecay;
        w = span > 0 ? Clamp01(1 - p->Life / span) : 0.0f;
    }
    // A positive DistanceDecay replaces the weight from the life rather than scaling it. With 10,
    // a vertex 4 away gives 0.6, and one 10 or more away gives 0.
    if (DistanceDecay > 0) {
        const float l = Length(d);
        w = l > 0 ? 1 - std::min(l / DistanceDecay, 1.0f) : 1.0f;
    }
    p->SetPosition(at + w * d);
}

void CParticleMotionVertexAfter::WriteAttributes(XML::Writer& w) {
    w.WriteAttributeFloat("DistanceDecay", DistanceDecay);
    w.WriteAttributeFloat("LifeDecay", LifeDecay);
}

void CParticleMotionVertexAfter::ReadAttributes(XML::Element& e) {
    DistanceDecay = Float(e, "DistanceDecay");
    LifeDecay = Float(e, "LifeDecay");
}

// Bezier ---------------------------------------------------------------------------

void CParticleMotionBezier::AddControlPoint(const V3D& point) {
    ControlPoints.push_back(point);
}

void CParticleMotionBezier::Step(float, CParticleEmitterDynamic*) {
    // Prepared anew on each step, so points added since then count. Points beyond kMaxPoints are
    // ignored.
    m_preparedCount = std::min(int(ControlPoints.size()), kMaxPoints);
    if (m_preparedCount > 0)
        BezierPrepare(m_preparedCount, ControlPoints.data(), m_prepared);
}

void CParticleMotionBezier::ApplyToParticle(float, CParticleDynamic* p) {
    // Relies on Step having run. Without points the particle keeps its position; otherwise the
    // curve decides it outright, whatever the integration did.
    if (m_preparedCount < 1)
        return;
    V3D at;
    BezierEvaluate(m_preparedCount, m_prepared, &at, LifeFraction(p));
    p->SetPosition(at);
}

int CParticleMotionBezier::ReadPoint(XML::Element& element, void* data) {
    // A "Point" without a position still adds a control point, at the origin.
    V3D at(0, 0, 0);
    ReadV3D(element, "Position", &at);
    // data is the motion that ReadXML passed along with the table.
    static_cast<CParticleMotionBezier*>(data)->AddControlPoint(at);
    static const XML::HandlerEntry none[1] = {};
    return element.ParseChildren(none, nullptr);
}

void CParticleMotionBezier::ReadXML(XML::Element& element) {
    // Only the first entry is filled; the second stays blank. This override doesn't call
    // ReadAttributes, since the points are the data read here.
    XML::HandlerEntry table[2] = {};
    table[0].Set("Point", ReadPoint, this);
    element.ParseChildren(table, this);
}

// BSpline --------------------------------------------------------------------------

CParticleMotionBSpline::~CParticleMotionBSpline() {
    // The motion owns its curve, and deleting null does nothing.
    delete Curve;
}

void CParticleMotionBSpline::ApplyToParticle(float, CParticleDynamic* p) {
    if (!Curve)
        return;
    V3D at;
    Curve->Evaluate(&at, LifeFraction(p));
    p->SetPosition(at);
}

void CParticleMotionBSpline::ReadAttributes(XML::Element& e) {
    const char* name = e.GetAttribute("Filename", "");
    // The old curve goes first, so reading again doesn't leak it, and the null set below is what
    // remains if the new name is empty.
    delete Curve;
    Curve = nullptr;
    if (!name || !*name)
        return;
    // A plain file name is looked up through ResolveParticlePath, while one with a slash of either
    // kind is taken as a path as it stands.
    const bool bare = !std::strchr(name, '/') && !std::strchr(name, '\\');
    Curve = BSpline::ParseFromXML(bare ? ResolveParticlePath(name) : name);
}

// Trail ----------------------------------------------------------------------------

void CParticleMotionTrail::ApplyToParticle(float dt, CParticleDynamic* p) {
    CParticleDynamic_TrailInfo* t = p->TrailInfo;
    if (!t)
        return;
    const V3D at = p->GetPosition();
    // With no points yet and a life no longer than this step, the particle is new: its position
    // becomes the starting mark and no point is added.
    if (t->count == 0 && dt >= p->Life) {
        t->last = at;
        return;
    }
    // Measured from the last mark, which stays put on a short move, so slow particles add up their
    // way until it exceeds Distance.
    const float e = Length(at - t->last);
    if (e <= Distance)
        return;
    // The previous mark becomes the new trail point, so the trail ends one stretch behind the
    // particle.
    const V3D before = t->last;
    t->last = at;
    // A count never goes negative.
    const int32_t keep = std::max(MaxSize, 0);
    // Trims before adding: with a MaxSize of 3 the trail is cut to 3 here, and the new points come
    // on top until the next trim.
    if (t->count > keep)
        t->RemovePoints(t->count - keep);
    if (Interpolate && t->count >= 1 && Distance > 0) {
        // Fills a long stretch with several points: a move of 7 with a Distance of 2 gives 3,
        // spread evenly from points[0] to the old mark.
        const float steps = std::trunc(e / Distance);
        if (steps > 1) {
            // Compared as floats before the conversion, since a huge quotient wouldn't fit an int.
            const int n = steps < float(CParticleDynamic_TrailInfo::kMaxPoints)
                              ? int(steps)
                              : CParticleDynamic_TrailInfo::kMaxPoints;
            const V3D from = t->points[0];
            for (int i = 1; i <= n; ++i)
                t->AddPoint(from + (float(i) / float(n)) * (before - from));
            // The last point of the loop, at i equal to n, is the old mark itself, so going on
            // would add it twice.
            return;
        }
    }
    t->AddPoint(before);
}

void CParticleMotionTrail::WriteAttributes(XML::Writer& w) {
    w.WriteAttributeFloat("Distance", Distance);
    w.WriteAttributeBool("Interpolate", Interpolate);
    w.WriteAttributeInt("MaxSize", MaxSize);
}

void CParticleMotionTrail::ReadAttributes(XML::Element& e) {
    Distance = Float(e, "Distance");
    Interpolate = e.GetAttributeBool("Interpolate", nullptr, false);
    MaxSize = e.GetAttributeInt("MaxSize", nullptr, 0);
}

int CParticleMotionTrail::Values(ParticleValueRef* out) const {
    auto* s = const_cast<CParticleMotionTrail*>(this);
    out[0] = {"Distance", "float", &s->Distance};
    out[1] = {"Interpolate", "bool", &s->Interpolate};
    out[2] = {"MaxSize", "int", &s->MaxSize};
    return 3;
}

// Physics --------------------------------------------------------------------------

void CParticleMotionPhysics::ApplyToParticle(float dt, CParticleDynamic* p) {
    CParticleDynamic_PhysicsInfo* r = p->PhysicsInfo;
    if (!r)
        return;
    V4D turn, now(r->orientation[0], r->orientation[1], r->orientation[2], r->orientation[3]), out;
    // The record's vector acts as a turning rate: 2 on y with a dt of 0.1 turns by an angle of 0.2
    // about y in this step.
    QuatFromEuler(&turn, dt * r->vector.x, dt * r->vector.y, dt * r->vector.z);
    // The order of the factors matters for the axes the turn is taken about. The product isn't
    // normalised here, so it stays of unit length only as far as rounding allows.
    QuatMultiply(&out, turn, now);
    r->orientation[0] = out.x;
    r->orientation[1] = out.y;
    r->orientation[2] = out.z;
    r->orientation[3] = out.w;
}

} // namespace PS

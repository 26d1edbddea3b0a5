// Particle motions: the family's parser, factory and parameters; the before
// and after phases; the forces (chaos timing and identity, the damps'
// sub-steps and signs, the attractor's capture and slot clock, speed-scale
// clamps, the helix); the paths (collision bounce and look-ahead, leaf fall,
// sticky and vertex pulls, Bezier, trails, the physics turn); XML and clones.
#include "MotionKit.h"

#include "Engine3d/Util/RandomState.h"
#include "Fx/Engine/ParticleSystem/ParticleMotionKinds.h"
#include "Global/Math/Quaternion.h"

#include <cmath>

using namespace PS;
using ptest::ExpectV3D;

namespace motion_test {

// One expected motion kind: its number, a spelling of its name that the parser must accept, and
// how many parameters it shows.
struct Row {
    int type;
    const char* name;
    int parameters;
};

// Some names are in lower or mixed case on purpose, which makes the table prove that the parser
// ignores case. Numbers 1 and 14 have no row because no motion exists for them.
const Row kMotions[] = {
    {2, "PARTICLE_MOTION_VECTOR", 1},      {3, "PARTICLE_MOTION_COLLISION", 1},
    {4, "particle_motion_chaos", 3},       {5, "PARTICLE_MOTION_LEAF", 1},
    {6, "PARTICLE_MOTION_WIND", 1},        {7, "PARTICLE_MOTION_ROTATIONDAMP", 3},
    {8, "PARTICLE_MOTION_SIZEDAMP", 3},    {9, "PARTICLE_MOTION_SPEEDDAMP", 3},
    {10, "PARTICLE_MOTION_STICKYBEFORE", 1}, {11, "PARTICLE_MOTION_VERTEXBEFORE", 0},
    {12, "PARTICLE_MOTION_HELIX", 4},      {13, "PARTICLE_MOTION_ATTRACTOR", 5},
    {15, "PARTICLE_MOTION_VERTEXAFTER", 0}, {16, "PARTICLE_MOTION_STICKYAFTER", 2},
    {17, "PARTICLE_MOTION_BEZIER", 0},     {18, "PARTICLE_MOTION_BSPLINE", 0},
    {19, "PARTICLE_MOTION_TRAIL", 3},      {20, "PARTICLE_MOTION_PHYSICS", 0},
    {21, "Particle_Motion_SpeedScale", 3},
};

// Returns the XML of one motion alone, outside an emitter, so that tests can search it or feed it
// to Read.
std::string Written(CParticleMotion* m) {
    ptest::TextOut out;
    XML::Writer w(out);
    m->WriteXML("ParticleMotion", w);
    return out.text;
}

// Parses the text and hands its element to the motion's ReadXML. The result tells whether the text
// could be read, so tests assert it before looking at fields.
bool Read(CParticleMotion* m, const std::string& text) {
    return ptest::ReadElementText(text, [&](XML::Element& e) { m->ReadXML(e); });
}

} // namespace motion_test

using namespace motion_test;
using Motions = ptest::MotionFixture;

TEST_F(Motions, ParserFactoryAndParametersAsOneTable) {
    for (const Row& r : kMotions) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(ParseParticleMotionType(r.name), r.type);
        CParticleMotion* m = Motion<CParticleMotion>(r.type);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetType(), r.type);
        // The motion's own name is sent back through the parser and compared by number, because
        // its spelling may differ in case from the row's.
        EXPECT_EQ(ParseParticleMotionType(m->GetTypeName()), r.type);
        EXPECT_EQ(m->GetParameterCount(), r.parameters);
        char name[64] = "untouched", type[64] = "";
        // Valid indices run from 0 to the count minus 1, so the count itself is the first one
        // outside. The buffer starts as "untouched" to make a write visible.
        m->GetParameterInfo(r.parameters, name, type);
        EXPECT_STREQ(name, "untouched") << "an index past the count writes nothing";
    }
    // 0 and 1 lie below the first kind, 14 in the gap between 13 and 15, 22 past the last.
    for (int none : {0, 1, 14, 22, -1})
        EXPECT_EQ(CreateParticleMotion(none), nullptr) << none;
    // The whole name has to match: a missing prefix or one letter too many gives 0, the number for
    // no motion.
    for (const char* none : {"PARTICLE_MOTION_NONE", "", "VECTOR", "PARTICLE_MOTION_VECTORS"})
        EXPECT_EQ(ParseParticleMotionType(none), 0) << none;
    EXPECT_EQ(ParseParticleMotionType(nullptr), 0);

    // Names and value types as the editor sees them; exact names only.
    auto* a = Motion<CParticleMotionAttractor>(PARTICLE_MOTION_ATTRACTOR);
    char name[64], type[64];
    a->GetParameterInfo(0, name, type);
    EXPECT_STREQ(name, "Center");
    EXPECT_STREQ(type, "V3D");
    const float centre[3] = {1, 2, 3};
    a->SetParameter("Center", centre);
    a->SetParameter("center", centre);
    EXPECT_EQ(a->Center, V3D(1, 2, 3));
    auto* t = Motion<CParticleMotionTrail>(PARTICLE_MOTION_TRAIL);
    // SetParameter gets only an address and no type, so the variable behind it must have the size
    // of the parameter: one byte for a bool, four for an int.
    const uint8_t on = 1;
    const int32_t size = 7;
    t->SetParameter("Interpolate", &on);
    t->SetParameter("MaxSize", &size);
    t->GetParameterInfo(1, name, type);
    EXPECT_STREQ(type, "bool");
    EXPECT_TRUE(t->Interpolate);
    EXPECT_EQ(t->MaxSize, 7);
}

// The emitter walks its motion list twice, before and after it integrates. The walk before stops
// at the first after-phase motion, so a motion's place in the list decides whether it runs at all.
TEST_F(Motions, PhasesBeforeAndAfterTheIntegration) {
    auto* e = Emitter();
    e->Gravity = V3D(0, -10, 0);
    static_cast<CParticleDynamic*>(e->GetSeedParticle())->Scale = V2D{1, 1};
    auto* v = new CParticleMotionVector;
    v->Vector = V3D(2, 0, 0);
    auto* s = new CParticleMotionSpeedScale;
    s->ScaleMultiplier = V2D{1, 1};
    s->ScaleMax = V2D{100, 100};
    auto* c = new CParticleMotionChaos;
    // With TimeStep 0 chaos would turn the particle in each step, so an acceleration still at zero
    // can only mean that it was not applied.
    c->TimeStep = 0;
    e->AppendMotion(v);
    e->AppendMotion(s);
    e->AppendMotion(c);
    CParticleDynamic* p = static_cast<CParticleDynamic*>(e->NewParticle());
    p->Scale = V2D{1, 1};
    // In x the vector moves the particle 2 x 0.5 = 1. In y gravity gives 0.5 x 10 x 0.25 = 1.25
    // down and leaves a speed of 10 x 0.5 = 5. The vector's push is not part of that speed.
    e->Update(0.5f, false, true);
    // Vector before: its push is in; integration: 0.5 x g x 0.25 down.
    ExpectV3D(p->Position, V3D(1, -1.25f, 0), 1e-5f, "Vector then the integration");
    // SpeedScale after: the speed after the integration (5) counts.
    EXPECT_NEAR(p->Scale.x, 1 + 5 * 0.5f, 1e-5f);
    // Chaos stands behind an after-phase motion: never applied.
    EXPECT_EQ(p->Acceleration, V3D(0, 0, 0));

    // A list of after-phase motions only: the before walk stops at once and
    // every one of them runs after the integration.
    auto* f = Emitter();
    f->Gravity = V3D(0, -10, 0);
    auto* s2 = new CParticleMotionSpeedScale;
    // Only x grows here, from 1 to 3.5 as before; the limit of 100 stays out of reach.
    s2->ScaleMultiplier = V2D{1, 0};
    s2->ScaleMax = V2D{100, 100};
    auto* trail = new CParticleMotionTrail;
    f->AppendMotion(s2);
    f->AppendMotion(trail);
    CParticleDynamic* q = static_cast<CParticleDynamic*>(f->NewParticle());
    // The trail motion writes into this record, which a particle has only after asking for it.
    q->SetTrailInfo(true);
    f->Update(0.5f, false, true);
    EXPECT_NEAR(q->Scale.x, 1 + 5 * 0.5f, 1e-5f);
    // The stored place equals the position after the move, so the trail cannot have run before the
    // integration.
    ExpectV3D(q->TrailInfo->last, q->Position, 1e-6f, "the trail saw the moved particle");
}

// Chaos draws its direction from a seed made of the particle's identity and its life, not from a
// running generator. The test first checks when a turn happens, then that its direction can be
// repeated, then its exact value.
TEST_F(Motions, ChaosTurnsOnlyAsLifePassesItsStepAndByIdentity) {
    auto* c = Motion<CParticleMotionChaos>(PARTICLE_MOTION_CHAOS);
    c->Power = 2;
    c->Speed = 10;
    c->TimeStep = 0.25f;
    // Identities that are multiples of 4095 all share one seed: use others.
    CParticleDynamic* p = Particle();
    while (p->GetIdentity() % 4095 == 0)
        p = Particle();
    const V3D untouched(7, 7, 7);
    // (Life, dt, turns)
    const struct {
        // A turn is due when a multiple of TimeStep lies between Life - dt and Life. From 0.2 to
        // 0.3 the step passes 0.25 and turns; from 0.35 to 0.45 it passes none. At 1e9 a float
        // cannot hold a change of 0.1, so Life - dt equals Life and nothing turns, while 1000 does
        // register.
        float life, dt;
        bool turns;
    } steps[] = {{0.1f, 0.1f, false}, {0.2f, 0.1f, false}, {0.3f, 0.1f, true},
                 {0.45f, 0.1f, false}, {0.55f, 0.1f, true}, {0.8f, 0.1f, true},
                 // Long lives: whole floats past 2^23, and past the int range.
                 {1.0e7f, 1.0f, true}, {1.0e9f, 0.1f, false}, {1.0e9f, 1000.0f, true}};
    for (const auto& s : steps) {
        p->Life = s.life;
        // A marker that chaos cannot produce: its length is 7 x sqrt(3), while a turn gives 2 x
        // sqrt(3).
        p->Acceleration = untouched;
        c->ApplyToParticle(s.dt, p);
        EXPECT_EQ(p->Acceleration != untouched, s.turns) << s.life;
        if (s.turns) {
            // The turn rotates (1, 1, 1), whose length sqrt(3) a rotation keeps, and scales it by
            // Power 2.
            EXPECT_NEAR(p->Acceleration.Length(), 2 * std::sqrt(3.0f), 1e-3f);
        }
    }
    // Every step when TimeStep is 0; the same particle keeps its direction
    // while (Life + Clock) / Speed keeps its whole part, another one differs.
    c->TimeStep = 0;
    p->Life = 1;
    c->ApplyToParticle(0.1f, p);
    const V3D first = p->Acceleration;
    // (1 + 0) / 10 and (9 + 0) / 10 both have the whole part 0, so the seed and with it the
    // direction stay the same.
    p->Life = 9;
    c->ApplyToParticle(0.1f, p);
    EXPECT_EQ(p->Acceleration, first);
    c->Step(2, nullptr); // Clock 2: (9 + 2) / 10 passes 1
    c->ApplyToParticle(0.1f, p);
    EXPECT_NE(p->Acceleration, first);
    CParticleDynamic* other = Particle();
    while (other->GetIdentity() % 4095 == 0)
        other = Particle();
    // Identities with the same remainder would share a seed and turn alike, which would make the
    // comparison below meaningless.
    ASSERT_NE(other->GetIdentity() % 4095, p->GetIdentity() % 4095);
    other->Life = 9;
    c->ApplyToParticle(0.1f, other);
    EXPECT_NE(other->Acceleration, p->Acceleration);
    const V3D again = p->Acceleration;
    // Another particle is turned in between. With a shared generator this would shift the numbers
    // p gets next.
    c->ApplyToParticle(0.1f, other);
    c->ApplyToParticle(0.1f, p);
    EXPECT_EQ(p->Acceleration, again) << "the order of the particles does not matter";
    // The turn is the generator's fifth to seventh numbers from the seed
    // (identity mod 4095) x (the whole part of (Life + Clock) / Speed, plus 1).
    for (uint32_t identity : {p->GetIdentity(), other->GetIdentity()}) {
        RandomState r((identity % 4095u) * 2u); // (9 + 2) / 10: 1
        // The three numbers are drawn in separate declarators because their order matters. As
        // arguments of one call they could be evaluated in any order.
        const float u1 = r.NextUnit(), u2 = r.NextUnit(), u3 = r.NextUnit();
        const V3D turned = 2 * motionsteps::RotateByEulerTable(V3D(1, 1, 1), motionsteps::kTwoPi * V3D(u1, u2, u3));
        // Compared for exact equality, so the motion has to do the same float arithmetic in the
        // same order as the line above.
        EXPECT_EQ(identity == p->GetIdentity() ? p->Acceleration : other->Acceleration, turned) << identity;
    }
}

// The damps cut a step into sub-steps of 0.05 s plus a remainder. Step works out the division for
// the whole emitter and ApplyToParticle then uses it for each particle, so Step has to come first
// with the same dt.
TEST_F(Motions, DampSubStepsSignsAndCurve) {
    auto* e = Emitter();
    e->Gravity = V3D(0, -10, 0);
    auto* d = Motion<CParticleMotionSpeedDamp>(PARTICLE_MOTION_SPEEDDAMP);
    // A limit far above the speeds reached here, so that only the integration shows.
    d->MaxValue = d->MinValue = 1000;
    d->Step(0.1f, e);
    EXPECT_EQ(d->SubStepCount, 2);
    EXPECT_LT(d->SubStepRemainder, 0.000001f);
    EXPECT_FALSE(e->UpdateMotion) << "the speed damp takes over the integration";
    CParticleDynamic* p = Particle();
    d->ApplyToParticle(0.1f, p);
    EXPECT_NEAR(p->Velocity.y, -1.0f, 1e-5f);
    // Each sub-step changes the velocity first and then moves with the new one: 0.5 x 0.05 + 1 x
    // 0.05 = 0.075. A single step of 0.1 would give 0.1.
    EXPECT_NEAR(p->Position.y, -0.075f, 1e-5f);
    d->Step(0.12f, e);
    EXPECT_EQ(d->SubStepCount, 2);
    EXPECT_NEAR(d->SubStepRemainder, 0.02f, 1e-6f);
    CParticleDynamic* q = Particle();
    d->ApplyToParticle(0.12f, q);
    EXPECT_NEAR(q->Velocity.y, -1.2f, 1e-5f);
    // The remainder is one more, shorter sub-step: after 0.075 the speed grows to 1.2 and adds 1.2
    // x 0.02 = 0.024.
    EXPECT_NEAR(q->Position.y, -0.099f, 1e-5f);
    // A speed at rest stays a zero direction, never divided.
    d->Gravity = V3D(0, 0, 0);
    CParticleDynamic* still = Particle();
    d->ApplyToParticle(0.1f, still);
    EXPECT_EQ(still->Velocity, V3D(0, 0, 0));
    // Over the limit the speed is held at it along its way; under it the
    // velocity stays as it was, and so do the position's steps.
    d->MaxValue = d->MinValue = 5;
    d->Step(0.05f, e);
    // Step takes the gravity from the emitter again, so it has to be cleared after each Step.
    d->Gravity = V3D(0, 0, 0);
    const struct {
        V3D velocity, held;
    } speeds[] = {{V3D(6, 8, 0), V3D(3, 4, 0)}, {V3D(0, -3, 4), V3D(0, -3, 4)}, {V3D(0.5f, 0, 0), V3D(0.5f, 0, 0)}};
    // With a limit of 5, (6, 8, 0) has length 10 and is halved. (0, -3, 4) lies exactly on the
    // limit and stays, as does the slow one.
    for (const auto& c : speeds) {
        CParticleDynamic* fast = Particle();
        fast->Velocity = c.velocity;
        d->ApplyToParticle(0.05f, fast);
        EXPECT_NEAR((fast->Velocity - c.held).Length(), 0, 1e-5f) << c.velocity.x << " " << c.velocity.y;
        // The way covered is that of the held velocity, so the limit is applied before the
        // particle moves.
        EXPECT_NEAR((fast->Position - 0.05f * c.held).Length(), 0, 1e-5f);
    }
    d->MaxValue = d->MinValue = 1000;

    // The curve: MaxValue at birth, MinValue from TimeToMinValue on.
    d->MaxValue = 10;
    d->MinValue = 2;
    d->TimeToMinValue = 1;
    EXPECT_FLOAT_EQ(d->DampCurve(0), 10);
    EXPECT_FLOAT_EQ(d->DampCurve(1), 2);
    // The curve is 1 - 2.9x + 2.8x^2 - 0.9x^3 with x = life / TimeToMinValue, scaled between the
    // two values. At x = 0.5 it is 0.1375, so the limit is 2 + 0.1375 x 8 = 3.1; at x = 1 it
    // reaches 0 and leaves MinValue.
    EXPECT_NEAR(d->DampCurve(0.5f), 2 + (1 - 1.45f + 0.7f - 0.1125f) * 8, 1e-4f);
    d->TimeToMinValue = 0;
    // With a time of 0 there is no span to divide by, and MinValue holds at once.
    EXPECT_FLOAT_EQ(d->DampCurve(0.01f), 2);

    // Signs: the rotation keeps its sign, the size speed is not made absolute.
    auto* r = Motion<CParticleMotionRotationDamp>(PARTICLE_MOTION_ROTATIONDAMP);
    r->MaxValue = r->MinValue = 2;
    r->Step(0.1f, e);
    EXPECT_TRUE(e->MotionRotation);
    auto* s = Motion<CParticleMotionSizeDamp>(PARTICLE_MOTION_SIZEDAMP);
    s->MaxValue = s->MinValue = 1;
    s->Step(0.1f, e);
    EXPECT_TRUE(e->MotionSize);
    // The rotation limit works on the amount: -5 becomes -2 and 5 becomes 2. The size speed is
    // compared with its sign, so -3 counts as below the limit of 1 and passes unchanged, taking
    // the size from 1 to 0.7.
    for (float speed : {-5.0f, 5.0f}) {
        CParticleDynamic* t = Particle();
        t->RotationSpeed = speed;
        t->SizeSpeed = -3;
        t->Size = 1;
        r->ApplyToParticle(0.1f, t);
        s->ApplyToParticle(0.1f, t);
        EXPECT_FLOAT_EQ(t->RotationSpeed, speed > 0 ? 2 : -2);
        EXPECT_NEAR(t->Rotation, t->RotationSpeed * 0.1f, 1e-6f);
        EXPECT_FLOAT_EQ(t->SizeSpeed, -3);
        EXPECT_NEAR(t->Size, 0.7f, 1e-5f);
    }
}

// Inside MinRadius the attractor captures a particle by stopping it and moving its life on to the
// start of the fade-out. Outside it steers the velocity towards the centre, and SlotTime limits in
// which steps it is active.
TEST_F(Motions, AttractorCapturesAndSteersOnItsSlots) {
    auto* e = Emitter();
    e->AlphaFadeOutTime = 0.5f;
    auto* a = Motion<CParticleMotionAttractor>(PARTICLE_MOTION_ATTRACTOR);
    a->MinRadius = 1;
    a->MaxSpeed = 10;
    a->Power = 2; // used as 1
    a->Step(0.1f, e);
    CParticleDynamic* p = Particle();
    p->LifeTime = 2;
    p->Life = 0.3f;
    p->Velocity = V3D(5, 0, 0);
    a->ApplyToParticle(0.1f, p);
    // The particle sits on the centre, within the radius of 1. Its life jumps to LifeTime -
    // AlphaFadeOutTime = 2 - 0.5 = 1.5.
    EXPECT_FLOAT_EQ(p->Life, 1.5f);
    EXPECT_EQ(p->Velocity, V3D(0, 0, 0));
    // At 1.8 the particle is already fading. Capturing it would turn its life back to 1.5, so it
    // is left alone.
    p->Life = 1.8f;
    p->Velocity = V3D(5, 0, 0);
    a->ApplyToParticle(0.1f, p);
    EXPECT_FLOAT_EQ(p->Life, 1.8f);
    EXPECT_EQ(p->Velocity, V3D(5, 0, 0));
    p->LifeTime = 0;
    p->Life = 0.3f;
    a->ApplyToParticle(0.1f, p);
    EXPECT_EQ(p->Velocity, V3D(5, 0, 0)) << "an endless particle is never captured";
    // Outside the radius: steered at full speed towards the centre.
    p->Position = V3D(0, 4, 0);
    a->ApplyToParticle(0.1f, p);
    // Power above 1 counts as 1, so nothing of the old (5, 0, 0) is left and the new velocity is
    // MaxSpeed along (0, -1, 0).
    ExpectV3D(p->Velocity, V3D(0, -10, 0), 1e-5f, "steered");

    // Slots of 1 s, steps of 0.375 s: active on steps 3, 6 and 9; at step 8
    // the clock lands on 1.0 exactly, which does not count.
    a->SlotTime = 1;
    std::vector<int> active;
    for (int step = 1; step <= 9; ++step) {
        // The time beyond a slot is carried over: 1.125 at step 3 leaves 0.125, 1.25 at step 6
        // leaves 0.25, and step 8 arrives at 0.25 + 0.75 = 1.0. Multiples of 0.375 are exact in
        // binary, which is why the clock can be compared without a tolerance.
        a->Step(0.375f, e);
        if (a->Active)
            active.push_back(step);
        if (step == 8) {
            EXPECT_EQ(a->SlotClock, 1.0f);
        }
    }
    EXPECT_EQ(active, (std::vector<int>{3, 6, 9}));
    // A particle at the centre with no capture radius: the zero direction stays zero.
    a->MinRadius = 0;
    a->SlotTime = 0;
    a->Power = 0.5f;
    a->Step(0.1f, e);
    CParticleDynamic* q = Particle();
    q->Velocity = V3D(4, 0, 0);
    a->ApplyToParticle(0.1f, q);
    // Power blends the old velocity with the steered one: 0.5 x 4 + 0.5 x 0 = 2.
    ExpectV3D(q->Velocity, V3D(2, 0, 0), 1e-6f, "half the old velocity, nothing divided");
}

TEST_F(Motions, SpeedScaleClampsHelixAndWind) {
    auto* s = Motion<CParticleMotionSpeedScale>(PARTICLE_MOTION_SPEEDSCALE);
    s->ScaleMultiplier = V2D{1, 1};
    s->ScaleMin = V2D{2, 2};
    s->ScaleMax = V2D{1, 1};
    CParticleDynamic* p = Particle();
    // The lower limit 2 is above the upper limit 1 here. The result is 1 at both speeds, so the
    // upper limit is applied last and wins.
    for (float speed : {0.0f, 100.0f}) {
        p->Velocity = V3D(speed, 0, 0);
        s->ApplyToParticle(0.1f, p);
        EXPECT_EQ(p->Scale.x, 1);
        EXPECT_EQ(p->Scale.y, 1);
    }
    auto* h = Motion<CParticleMotionHelix>(PARTICLE_MOTION_HELIX);
    h->Radius = 3;
    h->HeightInc = 2;
    p->Life = 0.7f;
    h->ApplyToParticle(0.1f, p);
    // The velocity of 100 left by the loop is gone too: the helix sets the velocity instead of
    // adding to it.
    EXPECT_EQ(p->Velocity, V3D(0, 0, 0)) << "no iterations, no motion";
    h->Iterations = 1;
    p->Life = 0;
    h->ApplyToParticle(0.1f, p);
    // At life 0 the particle moves along the tangent, one turn of 2 pi times the radius 3 in z,
    // and climbs by HeightInc 2 in y.
    ExpectV3D(p->Velocity, V3D(0, 2, 6.2831855f * 3), 1e-4f, "helix at life 0");
    auto* w = Motion<CParticleMotionWind>(PARTICLE_MOTION_WIND);
    w->Strength = 0;
    p->Velocity = V3D(1, 1, 1);
    w->ApplyToParticle(0.1f, p);
    EXPECT_EQ(p->Velocity, V3D(0, 0, 0)) << "the wind replaces the velocity";
}

// Each query the motion makes is recorded in ptest::Rays(), so the test can count them and measure
// their length. With TimeStep 0 the motion tests in each step, otherwise only when life passes a
// multiple of it.
TEST_F(Motions, CollisionBouncesAndLooksAheadOnItsSlots) {
    auto* c = Motion<CParticleMotionCollision>(PARTICLE_MOTION_COLLISION);
    c->Bounce = 0.5f;
    CParticleDynamic* p = Particle();
    p->Position = V3D(0, 0.5f, 0);
    // One step falls only 0.4 while the floor is 0.5 below. That the bounce happens shows that the
    // ray reaches further than the step's own way.
    p->Velocity = V3D(2, -4, 0);
    p->Life = 0.1f;
    c->ApplyToParticle(0.1f, p);
    ASSERT_EQ(ptest::Rays().size(), 1u);
    EXPECT_EQ(ptest::Rays()[0].groups, 6u);
    // (2, -4) is halved to (1, -2) and then mirrored at the floor to (1, 2).
    ExpectV3D(p->Velocity, V3D(1, 2, 0), 1e-5f, "scaled by Bounce and mirrored");
    EXPECT_NEAR(p->Position.y, 1.0f, 1e-5f) << "one unit off the floor";
    // No hit: nothing changes.
    p->Position = V3D(0, 50, 0);
    c->ApplyToParticle(0.1f, p);
    EXPECT_EQ(p->Position, V3D(0, 50, 0));

    // Timed: tests only in the steps whose Life passes 0.1, 0.2, ..., looking
    // a slot and a step ahead.
    c->TimeStep = 0.1f;
    // Cleared so that entry 0 below is the first ray of the timed motion.
    ptest::Rays().clear();
    CParticleDynamic* q = Particle();
    q->Position = V3D(0, 100, 0);
    // A level flight at speed 5 and height 100 never hits, so the velocity and the length of the
    // ray stay the same in all twelve steps.
    q->Velocity = V3D(3, 0, 4);
    const float dt = 1.0f / 30;
    std::vector<int> tested;
    for (int step = 1; step <= 12; ++step) {
        q->Life = float(step) * dt;
        const size_t before = ptest::Rays().size();
        c->ApplyToParticle(dt, q);
        if (ptest::Rays().size() > before)
            tested.push_back(step);
    }
    // With 30 steps a second, 0.1 s of life go by in three steps, so each third step tests.
    EXPECT_EQ(tested, (std::vector<int>{3, 6, 9, 12}));
    const ptest::Ray& r = ptest::Rays()[0];
    // The look-ahead is speed x (TimeStep + dt) plus one unit: 5 x 0.1333 + 1 = 1.667. It has to
    // cover the steps until the next test.
    EXPECT_NEAR((r.to - r.from).Length(), 5 * (0.1f + dt) + 1, 1e-4f);
    // Timed bounce: one unit up from where it was, moved a step along the new way.
    q->Position = V3D(0, 0.2f, 0);
    q->Velocity = V3D(0, -4, 0);
    // Life 0.1 with a step of 1/30 passes the first multiple of TimeStep, so this call does test.
    q->Life = 0.1f;
    c->ApplyToParticle(dt, q);
    // The new speed upwards is 4 x 0.5 = 2. Starting at 0.2, one unit up and one step of 2 / 30
    // give about 1.267.
    ExpectV3D(q->Position, V3D(0, 1.2f + dt * 2, 0), 1e-5f, "timed bounce");

    // Reading raises a small TimeStep, with its line.
    auto* d = Motion<CParticleMotionCollision>(PARTICLE_MOTION_COLLISION);
    ASSERT_TRUE(Read(d, "<ParticleMotion Type=\"PARTICLE_MOTION_COLLISION\" Bounce=\"0.3\"/>"));
    EXPECT_FLOAT_EQ(d->Bounce, 0.3f);
    // The attribute is absent and reads as 0, which is the value the logged line shows; the field
    // is raised to 0.05 afterwards.
    EXPECT_FLOAT_EQ(d->TimeStep, 0.05f);
    EXPECT_NE(log.find("PS: Collision TimeStep too small, probably will be very slow. (Forced to 0.05f)  "
                       "TimeStep:0.000000\n"),
              std::string::npos);
    auto* ch = Motion<CParticleMotionChaos>(PARTICLE_MOTION_CHAOS);
    ASSERT_TRUE(Read(ch, "<ParticleMotion Type=\"PARTICLE_MOTION_CHAOS\" TimeStep=\"0.1\" Power=\"3\"/>"));
    // Chaos logs its own warning for 0.1, and the field holds 0.1 afterwards.
    EXPECT_FLOAT_EQ(ch->TimeStep, 0.1f);
    EXPECT_FLOAT_EQ(ch->Speed, 0) << "an absent float reads as 0";
    EXPECT_NE(log.find("PS: Chaos TimeStep too small"), std::string::npos);
    CParticleMotion* cc = ch->Clone();
    // Clones do not come from Motion<>, so the test adds them to the fixture's list itself.
    motions.push_back(cc);
    EXPECT_FLOAT_EQ(static_cast<CParticleMotionChaos*>(cc)->Power, 3);
    CParticleMotion* dc = d->Clone();
    motions.push_back(dc);
    EXPECT_FLOAT_EQ(static_cast<CParticleMotionCollision*>(dc)->Bounce, 0.3f);
    // Clone carries over the parameters only. Bounce is the collision's single one, so the clone's
    // TimeStep falls back to 0 and would test in each step.
    EXPECT_FLOAT_EQ(static_cast<CParticleMotionCollision*>(dc)->TimeStep, 0) << "TimeStep is no parameter";
}

// A leaf is pushed along the orientation it got in the step before, and each step then works out a
// new orientation from its tilt. This is why the first and the second call below give different
// results.
TEST_F(Motions, LeafFallsFlatOrGlidesAndSlowsAFastFall) {
    auto* e = Emitter(PARTICLE_EMITTER_LEAF);
    e->Gravity = V3D(0, -10, 0);
    auto* m = Motion<CParticleMotionLeaf>(PARTICLE_MOTION_LEAF);
    m->Step(0.1f, e);
    auto* leaf = static_cast<CParticleLeaf*>(e->NewParticle());
    ASSERT_EQ(leaf->GetType(), PARTICLE_LEAF);
    leaf->AngleRange = 0;
    // A zero orientation gives the push no direction, so the first step shows gravity alone: -2 -
    // 10 x 0.1 = -3.
    leaf->Orientation = V3D(0, 0, 0);
    leaf->Velocity = V3D(0, -2, 0);
    m->ApplyToParticle(0.1f, leaf);
    ExpectV3D(leaf->Orientation, V3D(0, -1, 0), 1e-6f, "flat");
    ExpectV3D(leaf->Velocity, V3D(0, -3, 0), 1e-5f, "only falls");
    // Next step its own push of 150 acts along its flat orientation (down).
    m->ApplyToParticle(0.1f, leaf);
    // The orientation is now (0, -1, 0), so gravity and push add up: -3 - 16 = -19.
    EXPECT_NEAR(leaf->Velocity.y, -3 + (-10 - 150) * 0.1f, 1e-4f);

    // A fast fall loses dt (at most half) of its speed.
    m->Gravity = V3D(0, 0, 0);
    for (float dt : {0.1f, 1.0f}) {
        // Cleared in each round, because the call sets it and the push would otherwise mix with
        // the slowing.
        leaf->Orientation = V3D(0, 0, 0);
        leaf->Velocity = V3D(0, -20, 0);
        m->ApplyToParticle(dt, leaf);
        // At dt 0.1 the speed drops from 20 to 18. At dt 1 the loss is capped at one half, leaving
        // 10 instead of 0.
        EXPECT_NEAR(leaf->Velocity.y, -20 * (1 - std::min(dt, 0.5f)), 1e-4f) << dt;
    }
    // Tilted, it glides sideways along its tilt.
    leaf->AngleRange = 1;
    // With phase, speed and angle at 0 the tilt is exactly AngleRange, 1 radian.
    leaf->AnglePhase = 0;
    leaf->AngleSpeed = 0;
    leaf->Angle = 0;
    leaf->Velocity = V3D(0, -1, 0);
    m->ApplyToParticle(0.1f, leaf);
    EXPECT_NEAR(leaf->Velocity.x, 0, 1e-4f);
    // On a tilt of 1 radian: 500 x (1 - cos 1) x cos 1 along z.
    EXPECT_NEAR(std::fabs(leaf->Velocity.z), 500 * (1 - std::cos(1.0f)) * std::cos(1.0f), 1e-2f);
    // A dynamic particle is no leaf: left alone.
    CParticleDynamic* p = Particle();
    p->Velocity = V3D(0, -2, 0);
    m->ApplyToParticle(0.1f, p);
    EXPECT_EQ(p->Velocity, V3D(0, -2, 0));
}

namespace motion_test {
// A vertex that sits where the test puts it.
struct FixedVertexAfter : CParticleMotionVertexAfter {
    V3D vertex;
    // Replaces the lookup in the model, so the pull can be tested with no mesh. It always reports
    // a vertex and never looks at the model.
    bool ReadVertex(const CParticleDynamic_ModelInfo&, V3D* out) const override {
        *out = vertex;
        return true;
    }
};
} // namespace motion_test

TEST_F(Motions, StickyAndVertexPulls) {
    // StickyBefore: Decay 0 does nothing at all; otherwise drifts with the
    // birth velocity, slowing.
    auto* sb = Motion<CParticleMotionStickyBefore>(PARTICLE_MOTION_STICKYBEFORE);
    CParticleDynamic* p = Particle();
    // The sticky motions need this record on the particle; one without it is passed over, as the
    // bare particle below shows.
    p->SetStickyInfo(true);
    ASSERT_NE(p->StickyInfo, nullptr);
    p->StickyInfo->b = V3D(10, 0, 0);
    sb->ApplyToParticle(0.1f, p);
    EXPECT_EQ(p->Position, V3D(0, 0, 0));
    EXPECT_EQ(p->StickyInfo->b, V3D(10, 0, 0));
    sb->Decay = 20;
    sb->ApplyToParticle(0.1f, p);
    // The move uses the value from before the slowing: 10 x 0.1 = 1, not 8 x 0.1.
    ExpectV3D(p->Position, V3D(1, 0, 0), 1e-6f, "drift");
    ExpectV3D(p->StickyInfo->b, V3D(8, 0, 0), 1e-5f, "slowed");
    CParticleDynamic* bare = Particle();
    sb->ApplyToParticle(0.1f, bare);
    EXPECT_EQ(bare->Position, V3D(0, 0, 0)) << "no record, no change";

    // StickyAfter with Factor 2, LifeDecay 1, LifeTime 2: a quarter of the
    // way back at Life 1; free past Life 2.
    auto* sa = Motion<CParticleMotionStickyAfter>(PARTICLE_MOTION_STICKYAFTER);
    sa->Factor = 2;
    sa->LifeDecay = 1;
    auto* e = Emitter();
    e->SetTranslation(V3D(0, 10, 0));
    // Step takes over the emitter's placement, so it must follow SetTranslation. The birth point
    // (0, 0, 0) then counts as (0, 10, 0).
    sa->Step(0.1f, e);
    CParticleDynamic* q = Particle();
    q->SetStickyInfo(true);
    q->StickyInfo->a = V3D(0, 0, 0);
    q->LifeTime = 2;
    q->Life = 1;
    q->Position = V3D(4, 10, 0);
    sa->ApplyToParticle(0.1f, q);
    // The way back is 4 units in x, and a quarter of it takes the particle from 4 to 3.
    ExpectV3D(q->Position, V3D(3, 10, 0), 1e-5f, "a quarter back to the moved birth point");
    q->Life = 2.5f;
    sa->ApplyToParticle(0.1f, q);
    ExpectV3D(q->Position, V3D(3, 10, 0), 1e-5f, "free");

    // VertexAfter: LifeDecay 0.5 with LifeTime 2 follows fully at birth, half
    // at Life 0.5, not from Life 1; DistanceDecay 10 at 5 units, halfway.
    FixedVertexAfter va;
    va.vertex = V3D(0, 0, 4);
    CParticleDynamic* r = Particle();
    r->SetModelInfo(true);
    r->LifeTime = 2;
    va.LifeDecay = 0.5f;
    va.ApplyToParticle(0.1f, r);
    EXPECT_EQ(r->Position, V3D(0, 0, 0)) << "no model bound";
    int model = 0;
    // Only a non-null pointer is needed to count as bound. The address of an int will do because
    // the ReadVertex override above never follows it.
    va.Model = reinterpret_cast<CModelo*>(&model);
    for (const auto& c : {std::make_pair(0.0f, 4.0f), std::make_pair(0.5f, 2.0f), std::make_pair(1.0f, 0.0f)}) {
        // The pull starts from the current position, so each case has to begin at the origin
        // again. The weight is 1 - Life / (LifeTime x LifeDecay), here 1 - Life: 4, 2 and 0 of the
        // 4 units.
        r->Position = V3D(0, 0, 0);
        r->Life = c.first;
        va.ApplyToParticle(0.1f, r);
        EXPECT_NEAR(r->Position.z, c.second, 1e-5f) << c.first;
        EXPECT_EQ(r->ModelInfo->position, V3D(0, 0, 0)) << "the record holds the place before the pull";
    }
    va.DistanceDecay = 10;
    va.vertex = V3D(5, 0, 0);
    r->Position = V3D(0, 0, 0);
    // Life is still 1 from the loop, where the life weight is 0. The half way comes from the
    // distance alone, 1 - 5 / 10 = 0.5, so the two weights are not multiplied.
    va.ApplyToParticle(0.1f, r);
    ExpectV3D(r->Position, V3D(2.5f, 0, 0), 1e-5f, "halfway");
    va.LifeDecay = va.DistanceDecay = 0;
    va.ApplyToParticle(0.1f, r);
    ExpectV3D(r->Position, V3D(2.5f, 0, 0), 1e-5f, "both decays 0: not moved");

    // VertexBefore keeps the particle on the record's position after birth.
    auto* vb = Motion<CParticleMotionVertexBefore>(PARTICLE_MOTION_VERTEXBEFORE);
    // At life 0 the motion stores the particle's place in its record; later calls put the particle
    // back there, whatever moved it in between.
    r->Life = 0;
    r->Position = V3D(1, 2, 3);
    vb->ApplyToParticle(0.1f, r);
    r->Life = 0.5f;
    r->Position = V3D(9, 9, 9);
    vb->ApplyToParticle(0.1f, r);
    EXPECT_EQ(r->Position, V3D(1, 2, 3));
}

TEST_F(Motions, BezierMidpointNinthPointAndPhysicsTurn) {
    auto* b = Motion<CParticleMotionBezier>(PARTICLE_MOTION_BEZIER);
    CParticleDynamic* p = Particle();
    p->Position = V3D(5, 5, 5);
    // The path needs no emitter, so null is passed. Step is called again after each change to the
    // points, before the next particle is moved.
    b->Step(0.1f, nullptr);
    b->ApplyToParticle(0.1f, p);
    EXPECT_EQ(p->Position, V3D(5, 5, 5)) << "no points, no change";
    const V3D p0(0, 0, 0), p1(4, 8, 0), p2(8, 0, 4);
    for (const V3D& at : {p0, p1, p2})
        b->AddControlPoint(at);
    b->Step(0.1f, nullptr);
    p->LifeTime = 2;
    p->Life = 1;
    b->ApplyToParticle(0.1f, p);
    // Life 1 of 2 is the middle of the curve, where three points weigh 1/4, 1/2 and 1/4: the
    // result is (4, 4, 1).
    ExpectV3D(p->Position, 0.25f * p0 + 0.5f * p1 + 0.25f * p2, 1e-5f, "midpoint");
    // Fills the list up to eight points, the most that the curve uses.
    for (int i = 3; i < 8; ++i)
        b->AddControlPoint(V3D(float(i), 0, 0));
    b->Step(0.1f, nullptr);
    b->ApplyToParticle(0.1f, p);
    const V3D eight = p->Position;
    // A point this far off would move the result visibly if it took part. It is still kept in the
    // list, which holds nine afterwards.
    b->AddControlPoint(V3D(1000, 1000, 1000));
    b->Step(0.1f, nullptr);
    b->ApplyToParticle(0.1f, p);
    EXPECT_EQ(p->Position, eight) << "the ninth point has no effect";
    EXPECT_EQ(b->GetControlPoints().size(), 9u);

    auto* ph = Motion<CParticleMotionPhysics>(PARTICLE_MOTION_PHYSICS);
    // Without a physics record the call has nothing to turn and must simply return.
    ph->ApplyToParticle(0.5f, p);
    p->SetPhysicsInfo(true);
    ASSERT_NE(p->PhysicsInfo, nullptr);
    p->PhysicsInfo->vector = V3D(0, 0, 1);
    ph->ApplyToParticle(0.5f, p);
    V4D q;
    // The expected turn is the spin times dt, 1 x 0.5 = 0.5 radian about z. The record's
    // orientation is stored in the order x, y, z, w.
    QuatFromEuler(&q, 0, 0, 0.5f);
    EXPECT_NEAR(p->PhysicsInfo->orientation[2], q.z, 1e-6f);
    EXPECT_NEAR(p->PhysicsInfo->orientation[3], q.w, 1e-6f);
    EXPECT_EQ(p->PhysicsInfo->vector, V3D(0, 0, 1)) << "the spin is unchanged";
}

// The trail stores the place the particle left, not the one it reached, once it has moved by at
// least Distance. The newest point is at index 0.
TEST_F(Motions, TrailCountsWithAndWithoutInterpolation) {
    auto* t = Motion<CParticleMotionTrail>(PARTICLE_MOTION_TRAIL);
    t->Distance = 1;
    t->MaxSize = 10;
    CParticleDynamic* p = Particle();
    p->SetTrailInfo(true);
    ASSERT_NE(p->TrailInfo, nullptr);
    p->Life = 0.1f;
    t->ApplyToParticle(0.1f, p);
    EXPECT_EQ(p->TrailInfo->count, 0) << "the first step only notes the place";
    int most = 0;
    for (int i = 1; i <= 20; ++i) {
        p->Life = 0.1f * float(i + 1);
        // Moves of 2 are longer than Distance 1, so each pass of the loop records a point.
        p->Position = V3D(2.0f * float(i), 0, 0);
        t->ApplyToParticle(0.1f, p);
        most = std::max(most, int(p->TrailInfo->count));
    }
    // The count goes one past MaxSize before the trail is cut back, so 11 is the peak for a
    // MaxSize of 10.
    EXPECT_EQ(most, 11);
    EXPECT_EQ(p->TrailInfo->points[0], V3D(38, 0, 0)) << "where it was one recording ago";
    // From 40 to 40.5 is less than Distance, so the newest point stays where it was.
    p->Position = V3D(40.5f, 0, 0);
    t->ApplyToParticle(0.1f, p);
    EXPECT_EQ(p->TrailInfo->points[0], V3D(38, 0, 0)) << "a short move records nothing";

    // Interpolated: a jump of 3.5 adds 3 evenly spaced points.
    t->Interpolate = true;
    CParticleDynamic* q = Particle();
    q->SetTrailInfo(true);
    q->Life = 0.1f;
    t->ApplyToParticle(0.1f, q);
    q->Life = 0.2f;
    q->Position = V3D(2, 0, 0);
    t->ApplyToParticle(0.1f, q);
    // The first recording adds a single point, even though the jump of 2 is twice Distance.
    ASSERT_EQ(q->TrailInfo->count, 1);
    q->Position = V3D(5.5f, 0, 0);
    t->ApplyToParticle(0.1f, q);
    // One point from before plus 3 for the jump from 2 to 5.5. The place it left, (2, 0, 0), is at
    // the front.
    EXPECT_EQ(q->TrailInfo->count, 4);
    EXPECT_EQ(q->TrailInfo->points[0], V3D(2, 0, 0));

    // A MaxSize below 0 keeps the count at 0 or 1, never negative.
    t->Interpolate = false;
    t->MaxSize = -5;
    for (int i = 0; i < 5; ++i) {
        // Steps of 3 are well over Distance, so each call tries to record and the lower bound is
        // really put to the test.
        q->Position = V3D(10.0f + 3 * float(i), 0, 0);
        t->ApplyToParticle(0.1f, q);
        EXPECT_GE(q->TrailInfo->count, 0);
        EXPECT_LE(q->TrailInfo->count, 1);
    }
}

// Saving and cloning carry less than loading: control points and the curve's file name are read
// from XML but not written, so a saved path comes back without them.
TEST_F(Motions, XmlRoundTripAndSavedPathsComeBackBare) {
    auto* v = Motion<CParticleMotionSpeedScale>(PARTICLE_MOTION_SPEEDSCALE);
    v->ScaleMin = V2D{0.5f, 2};
    const std::string text = Written(v);
    EXPECT_NE(text.find("Type=\"PARTICLE_MOTION_SPEEDSCALE\""), std::string::npos);
    auto* back = Motion<CParticleMotionSpeedScale>(PARTICLE_MOTION_SPEEDSCALE);
    ASSERT_TRUE(Read(back, text));
    EXPECT_FLOAT_EQ(back->ScaleMin.x, 0.5f);
    EXPECT_FLOAT_EQ(back->ScaleMin.y, 2);
    // An absent vector leaves the field as it was.
    auto* vec = Motion<CParticleMotionVector>(PARTICLE_MOTION_VECTOR);
    vec->Vector = V3D(1, 2, 3);
    // Vectors differ from floats here: an absent float reads as 0, while an absent vector changes
    // nothing.
    ASSERT_TRUE(Read(vec, "<ParticleMotion Type=\"PARTICLE_MOTION_VECTOR\"/>"));
    EXPECT_EQ(vec->Vector, V3D(1, 2, 3));

    auto* b = Motion<CParticleMotionBezier>(PARTICLE_MOTION_BEZIER);
    ASSERT_TRUE(Read(b, "<ParticleMotion Type=\"PARTICLE_MOTION_BEZIER\"><Point Position=\"(1,2,3)\"/>"
                        "<Point/><Point Position=\"(4,5,6)\"><Extra/></Point></ParticleMotion>"));
    ASSERT_EQ(b->GetControlPoints().size(), 3u);
    // The second Point has no Position and still takes a place in the list, as zeros. The unknown
    // child inside the third does not disturb the reading.
    EXPECT_EQ(b->GetControlPoints()[1], V3D(0, 0, 0));
    EXPECT_EQ(b->GetControlPoints()[2], V3D(4, 5, 6));
    const std::string saved = Written(b);
    EXPECT_EQ(saved.find("Point"), std::string::npos);
    auto* again = Motion<CParticleMotionBezier>(PARTICLE_MOTION_BEZIER);
    ASSERT_TRUE(Read(again, saved));
    EXPECT_TRUE(again->GetControlPoints().empty());
    CParticleMotion* clone = b->Clone();
    motions.push_back(clone);
    // The Bezier has no parameters, and as Clone copies only those, its points are not in the
    // clone.
    EXPECT_TRUE(static_cast<CParticleMotionBezier*>(clone)->GetControlPoints().empty());

    auto* s = Motion<CParticleMotionBSpline>(PARTICLE_MOTION_BSPLINE);
    // The element itself is well formed, so Read succeeds although the curve file cannot be
    // opened.
    ASSERT_TRUE(Read(s, "<ParticleMotion Type=\"PARTICLE_MOTION_BSPLINE\" Filename=\"/nowhere/none.spline.xml\"/>"));
    EXPECT_EQ(s->Curve, nullptr) << "a curve that cannot be read leaves none";
    EXPECT_EQ(Written(s).find("Filename"), std::string::npos);
    CParticleDynamic* p = Particle();
    p->Position = V3D(1, 1, 1);
    // With no curve the particle must keep its place instead of jumping to the origin.
    s->ApplyToParticle(0.1f, p);
    EXPECT_EQ(p->Position, V3D(1, 1, 1));
}

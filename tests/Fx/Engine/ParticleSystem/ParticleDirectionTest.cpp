// Birth directions: the parser and factory, the draws each kind takes, the
// four kinds' results, the read-only attributes and the clones.
#include "DistributionKit.h"
#include "Fx/Engine/ParticleSystem/ParticleDirection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace PS;
using ptest::DrawsOf;
using ptest::ExpectV3D;

namespace direction_test {

// Lets a unique_ptr free directions through DeleteParticleDirection, the factory's counterpart.
// That function takes the address of a pointer, so it gets the address of the deleter's own copy.
struct DirectionDeleter {
    void operator()(CParticleDirection* d) const { DeleteParticleDirection(&d); }
};
using OwnedDirection = std::unique_ptr<CParticleDirection, DirectionDeleter>;

// Starts from a zero vector and returns what the direction wrote. The offset and the birth
// position default to the origin, for kinds whose result does not depend on them.
V3D DrawVelocity(CParticleDirection* d, const V3D& offset = V3D(), const V3D& at = V3D()) {
    V3D v;
    d->GenerateVelocity(&v, offset, at);
    return v;
}

// Works like DrawVelocity, with a zero vector for the fourth argument.
V3D DrawAcceleration(CParticleDirection* d, const V3D& offset = V3D(), const V3D& at = V3D()) {
    V3D a;
    d->GenerateAcceleration(&a, offset, at, V3D());
    return a;
}

// The returned flag comes from ReadElementText, not from ReadXML, so tests assert it before they
// look at the fields.
bool ReadDirection(CParticleDirection* d, const std::string& text) {
    return ptest::ReadElementText(text, [&](XML::Element& e) { d->ReadXML(e); });
}

} // namespace direction_test

using namespace direction_test;

// The draw counts are part of the contract: the kinds share one random generator, so a kind that
// drew once more or less would shift the results that follow from the same seed. Names match in
// either case but must be complete, so a bare "CONE" gives 0, and kind 0 creates nothing.
TEST(ParticleDirection, ParserFactoryAndDrawsPerCallAsOneTable) {
    struct Case {
        const char* name;
        int kind;
        // A vector takes a single draw, shared by its three components. A cone takes no draw for
        // acceleration, which it leaves at zero.
        int velocityDraws, accelerationDraws, parameters;
    } cases[] = {
        {"PARTICLE_DIRECTION_VECTOR", 1, 1, 1, 4}, {"particle_direction_offsetalign", 2, 1, 1, 2},
        {"PARTICLE_DIRECTION_RANDOM", 3, 4, 4, 2}, {"particle_direction_cone", 4, 4, 0, 3},
        {"PARTICLE_DIRECTION_NONE", 0, 0, 0, 0},   {"CONE", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseParticleDirectionType(c.name), c.kind) << c.name;
        OwnedDirection d(CreateParticleDirection(c.kind));
        if (c.kind == 0) {
            EXPECT_EQ(d, nullptr);
            continue;
        }
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->GetType(), c.kind);
        EXPECT_EQ(d->GetParameterCount(), c.parameters) << c.name;
        EXPECT_EQ(DrawsOf([&] { DrawVelocity(d.get()); }), c.velocityDraws) << c.name;
        EXPECT_EQ(DrawsOf([&] { DrawAcceleration(d.get()); }), c.accelerationDraws) << c.name;
    }
    // One past the last kind, so the factory must answer null.
    EXPECT_EQ(CreateParticleDirection(5), nullptr);
}

TEST(ParticleDirection, TheFourKinds) {
    OwnedDirection vec(CreateParticleDirection(PARTICLE_DIRECTION_VECTOR));
    // The typed pointers only borrow, to reach the fields of each kind; the OwnedDirection objects
    // free them.
    auto* v = static_cast<CParticleDirectionVector*>(vec.get());
    v->VelocityMin = V3D(0, 0, 0);
    v->VelocityMax = V3D(2, 4, 6);
    OwnedDirection align(CreateParticleDirection(PARTICLE_DIRECTION_OFFSETALIGN));
    auto* o = static_cast<CParticleDirectionOffsetAlign*>(align.get());
    // A pair holds minimum and maximum. Equal ends take the randomness out, so the results below
    // can be compared exactly.
    const float two[2] = {2, 2};
    o->SetParameter("VelocityMultiplier", two);
    OwnedDirection rnd(CreateParticleDirection(PARTICLE_DIRECTION_RANDOM));
    const float one[2] = {1, 1};
    rnd->SetParameter("Velocity", one);
    OwnedDirection cone(CreateParticleDirection(PARTICLE_DIRECTION_CONE));
    auto* c = static_cast<CParticleDirectionCone*>(cone.get());
    const float axis[3] = {0, 2, 0}, lengths[2] = {3, 3};
    c->SetParameter("Vector", axis);
    c->SetParameter("Length", lengths);
    EXPECT_EQ(c->LengthMin, 3);
    ParticleRandomSeed(11);
    for (int i = 0; i < 100; ++i) {
        const V3D a = DrawVelocity(v);
        // One draw t scales all three components to (2t, 4t, 6t), so t = 0.5 gives (1, 2, 3).
        // Separate draws per component would break these ratios.
        EXPECT_NEAR(a.y, 2 * a.x, 1e-5f) << "on the segment between the two vectors";
        EXPECT_NEAR(a.z, 3 * a.x, 1e-5f);
        // Points from the offset to the birth position: (1,0,0) - (0,0,0), times 2. When both are
        // the same point, as in the next line, the result is zero and must not become NaN.
        EXPECT_EQ(DrawVelocity(o, V3D(0, 0, 0), V3D(1, 0, 0)), V3D(2, 0, 0));
        EXPECT_EQ(DrawVelocity(o, V3D(1, 1, 1), V3D(1, 1, 1)), V3D(0, 0, 0));
        // With both ends at 1 the length is the square root of 3, not 1.
        EXPECT_NEAR(DrawVelocity(rnd.get()).Length(), 1.7320508f, 1e-4f);
        // The axis is not brought to unit length: (0,2,0) times 3 gives (0,6,0).
        ExpectV3D(DrawVelocity(c), V3D(0, 6, 0), 1e-5f, "a cone of angle 0");
        EXPECT_EQ(DrawAcceleration(c), V3D(0, 0, 0));
    }
    c->Angle = 0.3f;
    for (int i = 0; i < 100; ++i)
        EXPECT_NEAR(DrawVelocity(c).Length(), 6, 1e-4f) << "turns keep the length";
}

TEST(ParticleDirection, ReadOnlyAttributesWinOverTheirPair) {
    OwnedDirection vec(CreateParticleDirection(PARTICLE_DIRECTION_VECTOR));
    auto* v = static_cast<CParticleDirectionVector*>(vec.get());
    const float old[3] = {5, 5, 5};
    // The parameter is called "MinVelocity", while the field and the XML attribute are
    // VelocityMin.
    v->SetParameter("MinVelocity", old);
    EXPECT_EQ(v->VelocityMin, V3D(5, 5, 5));
    ASSERT_TRUE(ReadDirection(
        v, "<ParticleDirection VelocityMin=\"(1,1,1)\" Velocity=\"(0,10,0)\" Acceleration=\"(0,-1,0)\"/>"));
    // Velocity fills both ends of the pair and replaces the VelocityMin given beside it, so the
    // draws no longer vary.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(DrawVelocity(v), V3D(0, 10, 0));
    EXPECT_EQ(v->AccelerationMax, V3D(0, -1, 0));

    OwnedDirection align(CreateParticleDirection(PARTICLE_DIRECTION_OFFSETALIGN));
    auto* o = static_cast<CParticleDirectionOffsetAlign*>(align.get());
    ASSERT_TRUE(ReadDirection(o, "<D VelocityMultiplierMin=\"1\" VelocityMultiplierMax=\"2\" VelocityMultiplier=\"0\" "
                                 "AccelerationMultiplier=\"4\"/>"));
    // A VelocityMultiplier of 0 counts as not given, so the pair 1 and 2 stays. The acceleration's
    // 4 is not zero and fills both ends.
    EXPECT_EQ(o->VelocityMultiplierMin, 1);
    EXPECT_EQ(o->VelocityMultiplierMax, 2);
    EXPECT_EQ(o->AccelerationMultiplierMin, 4);
    EXPECT_EQ(o->AccelerationMultiplierMax, 4);

    ptest::TextOut out;
    XML::Writer w(out);
    v->WriteXML("ParticleDirection", w);
    // The quote after the equals sign matters: VelocityMin and VelocityMax do not match this text.
    // What Velocity set is saved as the pair instead.
    EXPECT_EQ(out.text.find("Velocity=\""), std::string::npos) << "the read-only attributes are never written";
    EXPECT_NE(out.text.find("Type=\"PARTICLE_DIRECTION_VECTOR\" VelocityMin=\"(0.000000,10.000000,0.000000)\""),
              std::string::npos)
        << out.text;
}

TEST(ParticleDirection, ClonesGiveTheSameResultsFromTheSameGeneratorState) {
    for (int kind = 1; kind <= 4; ++kind) {
        OwnedDirection d(CreateParticleDirection(kind));
        // One element serves the kinds together, since a kind picks out the attributes it knows.
        ASSERT_TRUE(ReadDirection(d.get(),
                                  "<D VelocityMin=\"(1,2,3)\" VelocityMax=\"(2,2,2)\" AccelerationMax=\"(0,9,0)\" "
                                  "VelocityMultiplierMin=\"1\" VelocityMultiplierMax=\"3\" "
                                  "AccelerationMultiplierMax=\"2\" Vector=\"(1,1,0)\" Angle=\"0.4\" "
                                  "LengthMin=\"1\" LengthMax=\"2\"/>"));
        // This kind reads plain numbers where the vector kind reads triples under the same names,
        // so it gets a second element.
        if (kind == PARTICLE_DIRECTION_RANDOM) {
            ASSERT_TRUE(ReadDirection(
                d.get(), "<D VelocityMin=\"1\" VelocityMax=\"2\" AccelerationMin=\"1\" AccelerationMax=\"3\"/>"));
        }
        OwnedDirection clone(d->Clone());
        ASSERT_NE(clone, nullptr);
        ParticleRandomSeed(321);
        const V3D v1 = DrawVelocity(d.get(), V3D(0, 0, 0), V3D(1, 2, 0));
        const V3D a1 = DrawAcceleration(d.get(), V3D(0, 0, 0), V3D(1, 2, 0));
        // The same seed and the same order, velocity before acceleration, give both objects the
        // same draws. Any difference then comes from a field that was not cloned.
        ParticleRandomSeed(321);
        EXPECT_EQ(DrawVelocity(clone.get(), V3D(0, 0, 0), V3D(1, 2, 0)), v1) << kind;
        EXPECT_EQ(DrawAcceleration(clone.get(), V3D(0, 0, 0), V3D(1, 2, 0)), a1) << kind;
        // Guards against a hollow pass in which both objects give zero.
        EXPECT_NE(v1, V3D(0, 0, 0)) << kind;
    }
}

// Birth distributions: the parser and factory, the draws each kind takes,
// the shapes' positions, placement, the XML rules and the parameters.
#include "DistributionKit.h"
#include "Fx/Engine/ParticleSystem/ParticleDistribution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace PS;
using ptest::DrawsOf;
using ptest::ExpectV3D;

namespace distribution_test {

// Frees distributions through DeleteParticleDistribution, which wants the address of a pointer and
// gets that of the local copy.
struct DistributionDeleter {
    void operator()(CParticleDistribution* d) const { DeleteParticleDistribution(&d); }
};
using OwnedDistribution = std::unique_ptr<CParticleDistribution, DistributionDeleter>;

// The cast is unchecked, so T must be the class that belongs to the kind. The caller owns the
// result; the tests hand it to an OwnedDistribution right away.
template <class T> T* Make(int kind) {
    return static_cast<T*>(CreateParticleDistribution(kind));
}

V3D DrawPosition(CParticleDistribution* d) {
    V3D v;
    d->GeneratePosition(&v);
    return v;
}

} // namespace distribution_test

using namespace distribution_test;

// Each row ties a name to its kind, its random draws per position and its parameter count.
// Changing a draw count would shift the positions that later calls get from the same seed. The
// accepted spelling is "Cilinder", in either case; "CYLINDER" is an unknown name and gives 0, like
// the empty one.
TEST(ParticleDistribution, ParserFactoryAndDrawsPerCallAsOneTable) {
    struct Case {
        const char* name;
        int kind;
        int draws;
        int parameters;
    } cases[] = {
        {"PARTICLE_DISTRIBUTION_POINT", 1, 0, 2},
        {"particle_distribution_line", 2, 1, 4},
        {"PARTICLE_DISTRIBUTION_CIRCLE", 3, 2, 3},
        {"Particle_Distribution_Cilinder", 4, 3, 4},
        {"PARTICLE_DISTRIBUTION_BOX", 5, 3, 4},
        {"PARTICLE_DISTRIBUTION_SPHERE", 6, 3, 3},
        {"PARTICLE_DISTRIBUTION_HEMISPHERE", 7, 3, 3},
        {"PARTICLE_DISTRIBUTION_BSPLINE", 8, 1, 2},
        {"PARTICLE_DISTRIBUTION_CYLINDER", 0, 0, 0},
        {"PARTICLE_DISTRIBUTION_NONE", 0, 0, 0},
        {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseParticleDistributionType(c.name), c.kind) << c.name;
        OwnedDistribution d(CreateParticleDistribution(c.kind));
        if (c.kind == 0) {
            EXPECT_EQ(d, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(d, nullptr) << c.name;
        EXPECT_EQ(d->GetType(), c.kind);
        EXPECT_EQ(strcasecmp(d->GetTypeName(), c.name), 0) << c.name;
        EXPECT_EQ(d->GetParameterCount(), c.parameters) << c.name;
        EXPECT_EQ(DrawsOf([&] { DrawPosition(d.get()); }), c.draws) << c.name;
    }
    EXPECT_EQ(CreateParticleDistribution(9), nullptr);
    // A null name is allowed and counts as unknown.
    EXPECT_EQ(ParseParticleDistributionType(nullptr), 0);
}

TEST(ParticleDistribution, ShapesAndPlacement) {
    OwnedDistribution point(CreateParticleDistribution(PARTICLE_DISTRIBUTION_POINT));
    point->Offset = V3D(1, 2, 3);
    // Turning a single point does nothing: the turn is applied about the shape's own origin and
    // the offset is added afterwards. Were the offset turned too, the result would not be (1,2,3).
    point->Euler = V3D(0.3f, 0.2f, 0.1f);
    EXPECT_EQ(DrawPosition(point.get()), V3D(1, 2, 3));

    auto* circle = Make<CParticleDistributionCircle>(PARTICLE_DISTRIBUTION_CIRCLE);
    OwnedDistribution ownCircle(circle);
    // Equal ends fix the radius at 2, so x * x + z * z must be 4. The circle lies flat, with y at
    // 0.
    circle->RadiusMin = circle->RadiusMax = 2;
    auto* cyl = Make<CParticleDistributionCilinder>(PARTICLE_DISTRIBUTION_CILINDER);
    OwnedDistribution ownCyl(cyl);
    // The radii keep their initial 0, which shrinks the shape to a stretch of the y axis from 1 to
    // 3.
    cyl->LengthMin = 1;
    cyl->LengthMax = 3;
    auto* box = Make<CParticleDistributionBox>(PARTICLE_DISTRIBUTION_BOX);
    OwnedDistribution ownBox(box);
    // The two sizes are corners and not edge lengths: with both at (5,5,5) the box is that one
    // point, and the offset lifts it to (5,6,5).
    box->SizeMin = box->SizeMax = V3D(5, 5, 5);
    box->Offset = V3D(0, 1, 0);
    auto* half = Make<CParticleDistributionHemiSphere>(PARTICLE_DISTRIBUTION_HEMISPHERE);
    OwnedDistribution ownHalf(half);
    half->RadiusMin = 0.5f;
    half->RadiusMax = 1;
    auto* line = Make<CParticleDistributionLine>(PARTICLE_DISTRIBUTION_LINE);
    OwnedDistribution ownLine(line);
    line->PositionMax = V3D(1, 0, 0);
    // A quarter turn about z takes the line from the x axis to the y axis, so (t,0,0) lands on
    // (0,t,0). The turn brings rounding, hence the small tolerances on l.
    line->Euler = V3D(0, 0, 1.5707964f);
    ParticleRandomSeed(99);
    for (int i = 0; i < 200; ++i) {
        const V3D c = DrawPosition(circle);
        EXPECT_EQ(c.y, 0);
        EXPECT_NEAR(c.x * c.x + c.z * c.z, 4.0f, 0.01f);
        const V3D y = DrawPosition(cyl);
        EXPECT_EQ(y.x, 0);
        EXPECT_EQ(y.z, 0);
        EXPECT_GE(y.y, 1);
        EXPECT_LE(y.y, 3);
        EXPECT_EQ(DrawPosition(box), V3D(5, 6, 5));
        const V3D h = DrawPosition(half);
        // The half sphere keeps the upper side, y >= 0, and its radii 0.5 and 1 bound the distance
        // from the centre.
        EXPECT_GE(h.y, 0);
        EXPECT_GE(h.Length(), 0.5f - 1e-4f);
        EXPECT_LE(h.Length(), 1 + 1e-4f);
        const V3D l = DrawPosition(line);
        EXPECT_NEAR(l.x, 0, 1e-5f);
        EXPECT_NEAR(l.z, 0, 1e-5f);
        EXPECT_GE(l.y, -1e-5f);
        EXPECT_LE(l.y, 1 + 1e-5f);
    }
}

// Births are spread evenly by volume. Half the radius holds 0.5 cubed, or 1/8, of the volume, so
// about 2500 of the 20000 draws fall inside it. A radius drawn evenly would put half of them there
// and crowd the centre.
TEST(ParticleDistribution, AFilledSphereHasAboutOneBirthInEightWithinHalfItsRadius) {
    auto* sphere = Make<CParticleDistributionSphere>(PARTICLE_DISTRIBUTION_SPHERE);
    OwnedDistribution own(sphere);
    // The minimum radius keeps its initial 0, which makes the sphere filled and not a shell.
    sphere->RadiusMax = 1;
    ParticleRandomSeed(7);
    int inside = 0, below = 0;
    constexpr int kDraws = 20000;
    for (int i = 0; i < kDraws; ++i) {
        const V3D v = DrawPosition(sphere);
        inside += v.Length() < 0.5f;
        below += v.y < 0;
        EXPECT_LE(v.Length(), 1 + 1e-4f);
    }
    // The spread of this share over 20000 draws is about 0.0023, so 0.01 leaves room for chance
    // while still telling 1/8 from other distributions. The fixed seed makes the outcome
    // repeatable.
    EXPECT_NEAR(double(inside) / kDraws, 0.125, 0.01);
    EXPECT_NEAR(double(below) / kDraws, 0.5, 0.03);
}

TEST(ParticleDistribution, XmlAbsentAttributesParametersAndClone) {
    auto* circle = Make<CParticleDistributionCircle>(PARTICLE_DISTRIBUTION_CIRCLE);
    OwnedDistribution ownCircle(circle);
    const float radius[2] = {1, 3};
    // One parameter carries both ends of the pair, minimum first.
    circle->SetParameter("Radius", radius);
    EXPECT_EQ(circle->RadiusMin, 1);
    EXPECT_EQ(circle->RadiusMax, 3);
    const float ignored = 9;
    // "RadiusMin" is an XML attribute but not a parameter name, so the 9 is dropped and the
    // minimum stays 1.
    circle->SetParameter("RadiusMin", &ignored);
    circle->SetParameter("radius", radius);
    EXPECT_EQ(circle->RadiusMin, 1);
    float back[2] = {0, 0};
    circle->GetParameter("Radius", back);
    EXPECT_EQ(back[1], 3);
    char name[64] = "", type[64] = "";
    // Indices start at 0 and a circle has three parameters, so 2 is the last one and 3 is out of
    // range.
    circle->GetParameterInfo(2, name, type);
    EXPECT_STREQ(name, "Radius");
    EXPECT_STREQ(type, "V2D");
    circle->GetParameterInfo(3, name, type);
    EXPECT_STREQ(name, "Radius") << "out of range writes nothing";
    circle->Offset = V3D(4, 4, 4);
    ASSERT_TRUE(
        ptest::ReadElementText("<D RadiusMax=\"5\" Euler=\"\"/>", [&](XML::Element& e) { circle->ReadXML(e); }));
    // Reading over an object that already has values shows which attributes have a default: the
    // earlier minimum of 1 is replaced by 0, while the offset survives.
    EXPECT_EQ(circle->RadiusMin, 0) << "an absent radius reads as 0";
    EXPECT_EQ(circle->RadiusMax, 5);
    EXPECT_EQ(circle->Offset, V3D(4, 4, 4)) << "an absent offset is kept";

    auto* box = Make<CParticleDistributionBox>(PARTICLE_DISTRIBUTION_BOX);
    OwnedDistribution ownBox(box);
    const float size[3] = {1, 2, 3};
    // "InitSize" sets the minimum corner. The XML below names only the other corner, and unlike a
    // circle's radius the missing one keeps its value.
    box->SetParameter("InitSize", size);
    ASSERT_TRUE(ptest::ReadElementText("<D SizeMax=\"(7,8,9)\" Offset=\"(1,0,0)\" Euler=\"(0,0.5,0)\"/>",
                                       [&](XML::Element& e) { box->ReadXML(e); }));
    EXPECT_EQ(box->SizeMin, V3D(1, 2, 3)) << "an absent corner is kept";
    EXPECT_EQ(box->SizeMax, V3D(7, 8, 9));
    OwnedDistribution clone(box->Clone());
    ASSERT_NE(clone, nullptr);
    auto* copy = static_cast<CParticleDistributionBox*>(clone.get());
    EXPECT_EQ(copy->SizeMin, box->SizeMin);
    EXPECT_EQ(copy->SizeMax, box->SizeMax);
    EXPECT_EQ(copy->Offset, V3D(1, 0, 0));
    EXPECT_EQ(copy->Euler, V3D(0, 0.5f, 0));
    ParticleRandomSeed(5);
    const V3D a = DrawPosition(box);
    ParticleRandomSeed(5);
    // From the same seed the copy must give exactly the same position, which also covers the turn
    // and the offset.
    EXPECT_EQ(DrawPosition(copy), a);

    ptest::TextOut out;
    XML::Writer w(out);
    box->WriteXML("ParticleDistribution", w);
    // Pins the order of the saved attributes: type, offset and turn come before the shape's own
    // values. The text stops at SizeMax, so that value is not compared here.
    EXPECT_NE(out.text.find("<ParticleDistribution Type=\"PARTICLE_DISTRIBUTION_BOX\" Offset=\"(1.000000,0.000000,"
                            "0.000000)\" Euler=\"(0.000000,0.500000,0.000000)\" SizeMin=\"(1.000000,2.000000,"
                            "3.000000)\" SizeMax="),
              std::string::npos)
        << out.text;
}

TEST(ParticleDistribution, ABSplineWithoutACurvePlacesTheTurnedOrigin) {
    auto* spline = Make<CParticleDistributionBSpline>(PARTICLE_DISTRIBUTION_BSPLINE);
    OwnedDistribution own(spline);
    spline->Offset = V3D(0, 2, 0);
    // With no curve the shape's position is its origin, so only the offset of (0,2,0) remains.
    EXPECT_EQ(DrawPosition(spline), V3D(0, 2, 0));
    ptest::TextOut out;
    XML::Writer w(out);
    spline->WriteXML("ParticleDistribution", w);
    // Without a curve there is no file to name, so the attribute is left out.
    EXPECT_EQ(out.text.find("Filename"), std::string::npos);
    OwnedDistribution clone(spline->Clone());
    // Cloning must cope with a missing curve: the copy has none either, but it keeps the
    // placement.
    EXPECT_EQ(static_cast<CParticleDistributionBSpline*>(clone.get())->GetCurve(), nullptr);
    EXPECT_EQ(clone->Offset, V3D(0, 2, 0));
}

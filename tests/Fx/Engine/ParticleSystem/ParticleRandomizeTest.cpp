// Randomizers: the family's parser, factory and parameters, the value rules
// of each kind as one table of edge cases, XML with its "Min"/"Max" names
// against the editor's "InitRange"/"EndRange", clones, the physics record's
// spin with and without a body, and the emitter applying its list in order.
#include "MotionKit.h"

#include "Fx/Engine/ParticleSystem/ParticleDistribution.h"
#include "Fx/Engine/ParticleSystem/ParticleRandomizeKinds.h"
#include "Global/Math/Quaternion.h"

#include <cmath>
#include <functional>
#include <set>

using namespace PS;
using ptest::ExpectV3D;

namespace randomize_test {

// The result comes from ReadElementText alone. Whatever ReadXML makes of the attributes is dropped
// in the lambda, so a true here means the text reached the randomizer, and the callers check the
// values themselves.
bool Read(CParticleRandomize* r, const std::string& text) {
    return ptest::ReadElementText(text, [&](XML::Element& e) { r->ReadXML(e); });
}

// The writer is still alive when the text is copied for the return, so WriteXML has to have put
// its output into the TextOut by then and not leave it for the writer's destructor.
std::string Written(CParticleRandomize* r) {
    ptest::TextOut out;
    XML::Writer w(out);
    r->WriteXML("ParticleRandomize", w);
    return out.text;
}

} // namespace randomize_test

using namespace randomize_test;
using Randomizers = ptest::MotionFixture;

// The table ties three things to one number: the name the parser reads, the class the factory
// makes and the parameters that class reports. A new kind needs a row here, and the out-of-range
// check below needs its upper number moved.
TEST_F(Randomizers, ParserFactoryAndParametersAsOneTable) {
    const struct {
        int type;
        const char* name;
        int parameters;
        const char* firstType;
    } rows[] = {
        {1, "PARTICLE_RANDOMIZE_SIZE", 2, "float"},          {2, "PARTICLE_RANDOMIZE_SIZESPEED", 2, "float"},
        {3, "particle_randomize_rotation", 2, "float"},      {4, "PARTICLE_RANDOMIZE_ROTATIONSPEED", 2, "float"},
        {5, "PARTICLE_RANDOMIZE_LIFE", 2, "float"},          {6, "PARTICLE_RANDOMIZE_LIFETIME", 2, "float"},
        {7, "PARTICLE_RANDOMIZE_SCALEX", 2, "float"},        {8, "PARTICLE_RANDOMIZE_SCALEY", 2, "float"},
        {9, "PARTICLE_RANDOMIZE_COLOR", 2, "FXColor"},       {10, "PARTICLE_RANDOMIZE_SPRITEINDEX", 2, "int"},
        {11, "PARTICLE_RANDOMIZE_SPRITEINDEXMIN", 2, "int"}, {12, "PARTICLE_RANDOMIZE_SPRITEINDEXMAX", 2, "int"},
        {13, "PARTICLE_RANDOMIZE_MODELVERTEX", 0, ""},       {14, "PARTICLE_RANDOMIZE_MODELEXTRUDER", 2, "float"},
        {15, "PARTICLE_RANDOMIZE_PHYSICS", 2, "float"},      {16, "PARTICLE_RANDOMIZE_PHYSX", 0, ""},
        {17, "PARTICLE_RANDOMIZE_LIGHTING", 0, ""},          {18, "PARTICLE_RANDOMIZE_FLOOR", 1, "V3D"},
        {19, "Particle_Randomize_PerlinNoise", 0, ""},
    };
    // Rows 3 and 19 are spelled in lower and mixed case, so the parser has to ignore letter case
    // to pass.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(ParseParticleRandomizeType(r.name), r.type);
        CParticleRandomize* made = Randomizer<CParticleRandomize>(r.type);
        // This stops the whole test, not just the row, since the lines below call through the
        // pointer.
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetType(), r.type);
        // The name goes back through the parser instead of being compared as text, because the
        // table's spelling may differ from the class's own in case.
        EXPECT_EQ(ParseParticleRandomizeType(made->GetTypeName()), r.type);
        EXPECT_EQ(made->GetParameterCount(), r.parameters);
        char name[64] = "", type[64] = "";
        // The rows with 0 parameters ask for index 0 too, so an index past the last parameter has
        // to be accepted without harm.
        made->GetParameterInfo(0, name, type);
        EXPECT_STREQ(type, r.firstType);
    }
    // The known types run from 1 to 19; these values lie just below, just above and on the
    // negative side, and the factory answers them with null.
    for (int none : {0, 20, -3})
        EXPECT_EQ(CreateParticleRandomize(none), nullptr) << none;
    // 0 means no match. The bare suffix SIZE is refused, so the parser wants the full name and
    // doesn't search for part of it.
    for (const char* none : {"PARTICLE_RANDOMIZE_NONE", "", "SIZE"})
        EXPECT_EQ(ParseParticleRandomizeType(none), 0) << none;
}

TEST_F(Randomizers, ValueRulesAsOneTable) {
    CParticleDynamic* seed = Particle();
    seed->Scale = V2D{3, 4};
    // The lambdas capture nothing. They get the fixture as an argument to make their randomizers
    // through it, and a particle to run them on.
    const struct Case {
        const char* what;
        std::function<void(Randomizers*, CParticleDynamic*)> check;
    } cases[] = {
        {"integer ends: 2, 3 or 4, never 5",
         [](Randomizers* t, CParticleDynamic* p) {
             // The upper end of an integer range is exclusive: Min 2 and Max 5 leave 2, 3 and 4.
             auto* r = t->Randomizer<CParticleRandomizeSpriteIndex>(PARTICLE_RANDOMIZE_SPRITEINDEX);
             ASSERT_TRUE(Read(r, "<ParticleRandomize Type=\"PARTICLE_RANDOMIZE_SPRITEINDEX\" Min=\"2\" Max=\"5\"/>"));
             std::set<int> seen;
             // With three about equally likely outcomes, the chance that 300 draws miss one of
             // them is negligible, so the set comparison doesn't depend on the seed.
             for (int i = 0; i < 300; ++i) {
                 r->InitParticle(p);
                 seen.insert(p->SpriteIndex);
             }
             EXPECT_EQ(seen, (std::set<int>{2, 3, 4}));
             // An empty span, 2 to 2, gives the start. A draw that took a remainder by the span
             // would divide by zero here.
             r->EndRange = 2;
             EXPECT_EQ(r->GetRandomValue(), 2);
             // An end below the start also gives the start, unlike the float kinds, where reversed
             // ends still span a range.
             r->EndRange = -7;
             EXPECT_EQ(r->GetRandomValue(), 2);
         }},
        {"a sprite index beyond a byte keeps its low 8 bits",
         [](Randomizers* t, CParticleDynamic* p) {
             // Types 10, 11 and 12 write SpriteIndex, SpriteIndexMin and SpriteIndexMax in that
             // order, and share the integer base class through which the ends are set.
             for (int type : {10, 11, 12}) {
                 auto* r = t->Randomizer<CParticleRandomizeInteger>(type);
                 // With the end exclusive, 300 to 301 can draw nothing but 300. That is 0x12C,
                 // whose low byte 0x2C is 44, the value expected in the three fields.
                 r->InitRange = 300;
                 r->EndRange = 301;
                 r->InitParticle(p);
             }
             EXPECT_EQ(p->SpriteIndex, 44);
             EXPECT_EQ(p->SpriteIndexMin, 44);
             EXPECT_EQ(p->SpriteIndexMax, 44);
         }},
        {"floats: equal ends give the end; reversed ends fall between",
         [](Randomizers* t, CParticleDynamic* p) {
             auto* r = t->Randomizer<CParticleRandomizeFloat>(PARTICLE_RANDOMIZE_SIZE);
             r->InitRange = r->EndRange = 1;
             r->InitParticle(p);
             EXPECT_EQ(p->Size, 1);
             // EndRange is still 1, so the range now runs backwards from 2 to 1. Both bounds are
             // accepted as results.
             r->InitRange = 2;
             for (int i = 0; i < 100; ++i) {
                 r->InitParticle(p);
                 EXPECT_GE(p->Size, 1);
                 EXPECT_LE(p->Size, 2);
             }
         }},
        {"colour draws move the channels together: greys",
         [](Randomizers* t, CParticleDynamic* p) {
             auto* r = t->Randomizer<CParticleRandomizeColor>(PARTICLE_RANDOMIZE_COLOR);
             // One factor serves the whole colour: a draw of 0.3 gives (0.3, 0.3, 0.3, 1). A
             // separate draw per channel would give tints and break the exact comparisons below.
             // Alpha is 1 at both ends, so it can't move.
             ASSERT_TRUE(Read(r, "<ParticleRandomize Type=\"PARTICLE_RANDOMIZE_COLOR\" Min=\"(0,0,0,1)\" "
                                 "Max=\"(1,1,1,1)\"/>"));
             for (int i = 0; i < 20; ++i) {
                 r->InitParticle(p);
                 EXPECT_EQ(p->Color.x, p->Color.y);
                 EXPECT_EQ(p->Color.y, p->Color.z);
                 EXPECT_EQ(p->Color.w, 1);
             }
         }},
        {"ScaleX then ScaleY draw each axis; ScaleY alone keeps x",
         [](Randomizers* t, CParticleDynamic* p) {
             auto* x = t->Randomizer<CParticleRandomizeFloat>(PARTICLE_RANDOMIZE_SCALEX);
             auto* y = t->Randomizer<CParticleRandomizeFloat>(PARTICLE_RANDOMIZE_SCALEY);
             x->InitRange = 10;
             x->EndRange = 20;
             y->InitRange = 30;
             y->EndRange = 40;
             p->Scale = V2D{3, 4};
             // ScaleY runs first on a known scale of (3, 4), which shows that it replaces y and
             // leaves x at 3.
             y->InitParticle(p);
             EXPECT_EQ(p->Scale.x, 3);
             EXPECT_GE(p->Scale.y, 30);
             x->InitParticle(p);
             // ScaleY runs again before y is looked at, so this case makes no claim about what
             // ScaleX alone does to y. It does show that the x just drawn survives the second
             // randomizer.
             y->InitParticle(p);
             EXPECT_GE(p->Scale.x, 10);
             EXPECT_LE(p->Scale.x, 20);
             EXPECT_GE(p->Scale.y, 30);
         }},
        {"Life: born half a second into its life",
         [](Randomizers* t, CParticleDynamic* p) {
             auto* r = t->Randomizer<CParticleRandomizeFloat>(PARTICLE_RANDOMIZE_LIFE);
             // Equal ends leave nothing to chance, and 0.5 is exact in binary, so the comparison
             // needs no tolerance.
             ASSERT_TRUE(Read(r, "<ParticleRandomize Type=\"PARTICLE_RANDOMIZE_LIFE\" Min=\"0.5\" Max=\"0.5\"/>"));
             r->InitParticle(p);
             EXPECT_EQ(p->Life, 0.5f);
         }},
        {"floor along (0,-1,0): one unit above it, facing its normal",
         [](Randomizers* t, CParticleDynamic* p) {
             auto* r = t->Randomizer<CParticleRandomizeFloor>(PARTICLE_RANDOMIZE_FLOOR);
             // The randomizer's Orientation is the direction of the search, while the particle's
             // own Orientation receives the normal of what was hit. From (5, 40, 7) the search
             // goes down, x and z stay, and y ends at 1.
             ASSERT_TRUE(Read(r, "<ParticleRandomize Type=\"PARTICLE_RANDOMIZE_FLOOR\" Orientation=\"(0,-1,0)\"/>"));
             p->Position = V3D(5, 40, 7);
             r->InitParticle(p);
             ExpectV3D(p->Position, V3D(5, 1, 7), 1e-3f, "landed");
             EXPECT_EQ(p->Orientation, V3D(0, 1, 0));
             EXPECT_EQ(ptest::Rays().back().groups, 0x406u);
         }},
        {"floor with no orientation: away from the origin, or nowhere at it",
         [](Randomizers* t, CParticleDynamic* p) {
             auto* r = t->Randomizer<CParticleRandomizeFloor>(PARTICLE_RANDOMIZE_FLOOR);
             p->Position = V3D(0, 10, 0);
             // The ray list is shared and still holds the search of the case before, so it is
             // emptied to make the counts below start from zero.
             ptest::Rays().clear();
             r->InitParticle(p);
             ASSERT_EQ(ptest::Rays().size(), 1u);
             // With no direction given, the particle's position supplies it: (0, 10, 0) points up,
             // and a reach of 9999 ends the ray at y 10009. Floats that large are about 0.001
             // apart, hence the tolerance.
             EXPECT_NEAR(ptest::Rays()[0].to.y, 10 + 9999, 0.01f) << "searched upwards";
             // The upward search finds nothing, and a miss leaves the particle where it was.
             EXPECT_EQ(p->Position, V3D(0, 10, 0));
             p->Position = V3D(0, 0, 0);
             // At the origin the position gives no direction. The odd orientation is there to show
             // that the particle is left alone, and the ray count stays at the one from before.
             p->Orientation = V3D(1, 2, 3);
             r->InitParticle(p);
             EXPECT_EQ(ptest::Rays().size(), 1u) << "start and end coincide: no search";
             EXPECT_EQ(p->Orientation, V3D(1, 2, 3));
         }},
        {"noise at whole-number coordinates gives alpha 0, the colour kept",
         [](Randomizers* t, CParticleDynamic* p) {
             auto* r = t->Randomizer<CParticleRandomize>(PARTICLE_RANDOMIZE_PERLINNOISE);
             // Gradient noise is zero at the points of its whole-number lattice, whatever the
             // gradients are, so the result is known without knowing the noise table. The noise
             // replaces the alpha of 1 and doesn't scale the colour.
             p->Position = V3D(3, -2, 7);
             p->Color = V4D(0.2f, 0.4f, 0.6f, 1);
             r->InitParticle(p);
             EXPECT_EQ(p->Color.w, 0);
             EXPECT_EQ(p->Color.x, 0.2f);
         }},
        {"light with no light about: black, the alpha kept",
         [](Randomizers* t, CParticleDynamic* p) {
             p->Color = V4D(0.5f, 0.5f, 0.5f, 0.7f);
             // The light found replaces the colour instead of adding to it, so with none about the
             // grey of 0.5 drops to 0.
             t->Randomizer<CParticleRandomize>(PARTICLE_RANDOMIZE_LIGHTING)->InitParticle(p);
             EXPECT_EQ(p->Color.x, 0);
             EXPECT_EQ(p->Color.z, 0);
             EXPECT_EQ(p->Color.w, 0.7f);
         }},
        {"\"InitRange\" and \"Min\" are the same value",
         [](Randomizers* t, CParticleDynamic*) {
             auto* r = t->Randomizer<CParticleRandomizeFloat>(PARTICLE_RANDOMIZE_ROTATION);
             ASSERT_TRUE(Read(r, "<ParticleRandomize Type=\"PARTICLE_RANDOMIZE_ROTATION\" Min=\"1.5\"/>"));
             // The file says Min while the parameter is called InitRange. Reading through one name
             // what was set through the other shows that there is one value behind both.
             float v = 0;
             r->GetParameter("InitRange", &v);
             EXPECT_EQ(v, 1.5f);
             const float w = 2.5f;
             r->SetParameter("EndRange", &w);
             // The closing quote is left out of the search, so 2.5 passes with or without trailing
             // zeros.
             EXPECT_NE(Written(r).find("Max=\"2.5"), std::string::npos);
             CParticleRandomize* c = r->Clone();
             // Clone hands back a raw pointer. Putting it on the fixture's list keeps it with the
             // randomizers made there, so the case doesn't delete it.
             t->randomizers.push_back(c);
             EXPECT_EQ(static_cast<CParticleRandomizeFloat*>(c)->InitRange, 1.5f);
             EXPECT_EQ(static_cast<CParticleRandomizeFloat*>(c)->EndRange, 2.5f);
         }},
        {"unbound model randomizers change nothing",
         [](Randomizers* t, CParticleDynamic* p) {
             p->Position = V3D(1, 2, 3);
             // This gives the particle the model record whose position is read at the end of the
             // case.
             p->SetModelInfo(true);
             for (int type : {13, 14})
                 t->Randomizer<CParticleRandomize>(type)->InitParticle(p);
             EXPECT_EQ(p->Position, V3D(1, 2, 3));
             EXPECT_EQ(p->ModelInfo->position, V3D(0, 0, 0));
         }},
    };
    // Each case gets a new particle, so values left by one can't reach the next. A failed ASSERT
    // inside a check returns from that lambda only, and the remaining cases still run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CParticleDynamic* p = Particle();
        c.check(this, p);
    }
}

namespace randomize_test {
// Holds what the hooks below were last given, for comparison with the particle's physics record.
struct Body {
    V3D spin, position, velocity;
    float orientation[4] = {0, 0, 0, 0};
    bool released = false;
};
// The hook lambdas capture nothing, so they reach the body through this global.
Body g_body;
} // namespace randomize_test

TEST_F(Randomizers, PhysicsSpinAndBodies) {
    auto* r = Randomizer<CParticleRandomizeFloat>(PARTICLE_RANDOMIZE_PHYSICS);
    // Equal ends fix the strength s at 2, which leaves the three direction draws as the one random
    // part.
    r->InitRange = r->EndRange = 2;
    CParticleDynamic* bare = Particle();
    bare->Position = V3D(1, 1, 1);
    r->InitParticle(bare);
    // Without a physics record the randomizer does nothing; it doesn't create one.
    EXPECT_EQ(bare->PhysicsInfo, nullptr);

    CParticleDynamic* p = Particle();
    p->SetPhysicsInfo(true);
    ASSERT_NE(p->PhysicsInfo, nullptr);
    ParticleRandomSeed(99);
    r->InitParticle(p);
    const V3D spin = p->PhysicsInfo->vector;
    // The same seed replays the sequence. The replay starts directly with the x draw, so a
    // strength with equal ends must not use up a random number before it.
    ParticleRandomSeed(99);
    // Three separate statements fix the order x, y, z. As arguments of one constructor call the
    // draws could run in any order, which C++ leaves open.
    const float rx = ParticleRandomRange(-1, 1);
    const float ry = ParticleRandomRange(-1, 1);
    const float rz = ParticleRandomRange(-1, 1);
    const V3D expect(2 * rx, 2 * ry, 2 * rz);
    ExpectV3D(spin, expect, 1e-6f, "s x three draws");
    V4D q;
    // The record's orientation is the quaternion of the spin taken as Euler angles, with w stored
    // last, at index 3.
    QuatFromEuler(&q, spin.x, spin.y, spin.z);
    EXPECT_NEAR(p->PhysicsInfo->orientation[3], q.w, 1e-6f);

    // A body (none is ever handed out by the game) takes the spin and the
    // orientation with w negated; PhysX places a new one at the particle.
    g_body = Body();
    ParticleBodyHooks& hooks = GetParticleBodyHooks();
    hooks.request = [] { return static_cast<void*>(&g_body); };
    hooks.release = [](void* b) { static_cast<Body*>(b)->released = true; };
    hooks.placeBody = [](void* b, const V3D& at, const V3D& v) {
        static_cast<Body*>(b)->position = at;
        static_cast<Body*>(b)->velocity = v;
    };
    hooks.setBodySpin = [](void* b, const V3D& s, const float* o) {
        static_cast<Body*>(b)->spin = s;
        for (int i = 0; i < 4; ++i)
            static_cast<Body*>(b)->orientation[i] = o[i];
    };
    auto* x = Randomizer<CParticleRandomize>(PARTICLE_RANDOMIZE_PHYSX);
    // Position and velocity are set before the PhysX randomizer runs, since it passes them to the
    // body when it places it.
    p->Position = V3D(4, 5, 6);
    p->Velocity = V3D(0, 1, 0);
    x->InitParticle(p);
    ASSERT_EQ(p->PhysicsInfo->body, &g_body);
    EXPECT_EQ(g_body.position, V3D(4, 5, 6));
    EXPECT_EQ(g_body.velocity, V3D(0, 1, 0));
    // The spin is drawn afresh now that a body is attached, so the body is compared with the
    // record and not with the spin saved earlier.
    r->InitParticle(p);
    EXPECT_EQ(g_body.spin, p->PhysicsInfo->vector);
    // Negating w alone turns a unit quaternion into the inverse rotation, up to sign. The record
    // keeps the plain form, and just the body gets the negated one.
    EXPECT_EQ(g_body.orientation[3], -p->PhysicsInfo->orientation[3]);
    hooks.request = [] { return static_cast<void*>(nullptr); };
    // The request now fails. The body already held still has to go back, and the record must end
    // with null and not with the released pointer.
    x->InitParticle(p);
    EXPECT_TRUE(g_body.released) << "the old body goes back";
    EXPECT_EQ(p->PhysicsInfo->body, nullptr);
}

TEST_F(Randomizers, TheEmitterAppliesItsListInOrderAtBirth) {
    auto* e = Emitter();
    e->UpdateAfterBirth = false;
    // At 10 births a second, the step of 0.1 seconds below gives exactly one particle.
    e->BirthRate = e->BaseBirthRate = 10;
    ASSERT_TRUE(ptest::ReadElementText(
        "<ParticleEmitter Type=\"PARTICLE_EMITTER_DYNAMIC\" BirthRate=\"10\" UpdateAfterBirth=\"false\">"
        "<ParticleRandomize Type=\"PARTICLE_RANDOMIZE_SIZE\" Min=\"1\" Max=\"1\"/>"
        "<ParticleRandomize Type=\"PARTICLE_RANDOMIZE_WOBBLE\" Min=\"9\"/>"
        "<ParticleRandomize Type=\"PARTICLE_RANDOMIZE_SIZE\" Min=\"3\" Max=\"3\"/>"
        "<ParticleMotion Type=\"PARTICLE_MOTION_NONE\"/>"
        "</ParticleEmitter>",
        [&](XML::Element& el) { e->ReadXML(el); }));
    EXPECT_EQ(e->GetRandomizerCount(), 2) << "the unknown type is skipped";
    EXPECT_EQ(e->GetMotionCount(), 0);
    // A skipped entry leaves a line in the log and doesn't stop the reading: the second SIZE entry
    // comes after the unknown type and is still counted.
    EXPECT_NE(log.find("PS: unknown particle randomizer type \"PARTICLE_RANDOMIZE_WOBBLE\" skipped\n"),
              std::string::npos);
    EXPECT_NE(log.find("PS: unknown particle motion type \"PARTICLE_MOTION_NONE\" skipped\n"), std::string::npos);
    e->Update(0.1f, false, true);
    ASSERT_EQ(e->GetLiveCount(), 1);
    // Both entries have equal ends, so Size is first 1 and then 3 with no chance involved. Applied
    // in reverse order, the list would leave 1.
    EXPECT_EQ(static_cast<CParticleDynamic*>(e->GetParticles().At(0))->Size, 3) << "the later one wins";
}

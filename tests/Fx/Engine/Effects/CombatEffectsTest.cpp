// The combat effects through the effect system, as scripts drive them: the
// impact's placement commands, its life-time factor and its end, and the
// decal system's bounded set of marks at the world's last weapon hit.
#include "Entities/ObjEntity.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Fx/Engine/EffectSystem.h"
#include "Fx/Engine/FXRagDoll.h"
#include "Fx/Engine/Effects/EffectBlood.h"
#include "Fx/Engine/Effects/EffectDecalSystem.h"
#include "Fx/Engine/Effects/EffectImpact.h"
#include "Fx/Engine/Effects/EffectLinks.h"
#include "Fx/Engine/Effects/EffectTypes.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/xmlio/xmlinput/XmlFileStreams.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>

using namespace Effects;

namespace {

const char* const kStone = "EFFECT_IMPACT\xB7" "Stone";
const char* const kDecals = "EFFECT_DECALSYSTEM";

class CombatEffects : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(old, sizeof(old)), nullptr);
        ASSERT_EQ(chdir(EFFECTS_TEST_DATA_DIR), 0);
        MountGamePacks("", "");
        XML::FlushXmlFileCache();
        RegisterEffectTypes();
        ASSERT_TRUE(ParticleSystem_Init());
        world = new cWorld;
        SetWorld(world);
        fx = CEffectSystem::CreateInstance();
        fx->Reset();
        fx->InitEffect(kStone, 2, "FX/Crypt/StoneHit.ps.xml#");
        fx->InitEffect(kDecals, 1, nullptr);
    }
    void TearDown() override {
        CEffectSystem::DestroyInstance();
        SetWorld(nullptr);
        delete world;
        ParticleSystem_CleanUp();
        XML::FlushXmlFileCache();
        UnmountPacks();
        EXPECT_EQ(chdir(old), 0);
    }
    CEffectImpact* Impact(const char* name, const char* params, bool begins = true) {
        EXPECT_EQ(fx->BeginEffect(kStone, name, params), begins) << params;
        return dynamic_cast<CEffectImpact*>(fx->FindByName(name));
    }
    // The placement on system A's instance (the stone pool has no B).
    static M4D Placement(CEffectImpact* e) { return e->GetInstanceA()->GetMatrix(); }
    static float LifeTime(CEffectImpact* e) {
        std::unique_ptr<CParticleEmitterHandle> h(e->GetSystemA()->GetDynamicEmitter(0, 0));
        return h->GetLifeTime();
    }
    void SurfaceHit(const V3D& at, const V3D& normal, int flags = 0) {
        world->ClearLastWeaponHit();
        sMapHitRecord& hit = world->GetLastMapHit();
        hit.position = at;
        hit.plane = V4D(normal.x, normal.y, normal.z, 0);
        hit.flags = flags;
    }
    cWorld* world = nullptr;
    CEffectSystem* fx = nullptr;
    char old[4096];
};

void ExpectNear(const V3D& a, const V3D& b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}

} // namespace

TEST_F(CombatEffects, FixedImpactIsPlacedOnceTurnedByItsDirection) {
    CEffectImpact* e = Impact("Chips", "DoFixed (10,20,30),(0,0,1)");
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->GetInstanceA(), nullptr);
    EXPECT_EQ(e->GetSystemB(), nullptr);
    M4D want = DirectionMatrix(V3D(0, 0, 1));
    want.SetTranslation(V3D(10, 20, 30));
    const M4D placed = Placement(e);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(placed.m[i], want.m[i], 1e-5f) << i;
    // The quarter turn on the first angle points the burst's up along the direction.
    V3D up;
    M4DTransformVector(&up, V3D(0, 1, 0), placed);
    ExpectNear(up, V3D(0, 0, 1));
    EXPECT_FALSE(e->IsLinked());
    fx->UpdateAll(0.05f);
    ExpectNear(Placement(e).GetTranslation(), V3D(10, 20, 30));
}

// The step event's impact: at the world's last step position, not turned.
TEST_F(CombatEffects, FootStepImpactSitsAtTheLastStepUnturned) {
    world->LastFootStepPos = V3D(7, 8, 9);
    CEffectImpact* e = Impact("Step", "DoFootStep");
    ASSERT_NE(e, nullptr);
    const M4D placed = Placement(e);
    ExpectNear(placed.GetTranslation(), V3D(7, 8, 9));
    V3D z;
    M4DTransformVector(&z, V3D(0, 0, 1), placed);
    ExpectNear(z, V3D(0, 0, 1));
}

TEST_F(CombatEffects, FollowedEntityCarriesTheBurstWithoutTurningIt) {
    auto* crate = new cObjEntity("Crate", 100, 0, 0); // the world deletes it
    crate->SetAngles(V3D(0, 1.0f, 0));
    CEffectImpact* e = Impact("OnCrate", "DoLTN Crate#");
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->IsLinked());
    EXPECT_EQ(e->GetLinkedNode(), -1);
    fx->UpdateAll(0.02f);
    const M4D placed = Placement(e);
    ExpectNear(placed.GetTranslation(), V3D(100, 0, 0));
    V3D x;
    M4DTransformVector(&x, V3D(1, 0, 0), placed);
    ExpectNear(x, V3D(1, 0, 0));
    crate->SetPosition(V3D(100, 50, 0));
    fx->UpdateAll(0.02f);
    ExpectNear(Placement(e).GetTranslation(), V3D(100, 50, 0));
}

// Missing entities, nodes and separators fail the begin, so the impact goes
// back to its pool; an unknown word places nothing and still begins.
TEST_F(CombatEffects, PlacementsThatCannotBeMadeFailTheBegin) {
    new cObjEntity("Crate", 0, 0, 0);
    const struct {
        const char* params;
        bool begins;
    } cases[] = {
        {"DoLTN Nobody#", false},
        {"DoLTN Crate", false},
        {"DoLTN Crate#NoSuchNode", false},
        {"DoLTN_FixedNormal (0,1,0)Crate#", false},
        {"DoLTN_FixedNormal (0,1,0)@Crate#", true},
        {"DoFromNode Nobody#", false},
        {"DoFromNode Crate#", true},
        {"DoFixed (1,2,3)", false},
        {"Shatter now", true},
        {"DoFLW", false}, // the world holds no weapon hit
    };
    for (const auto& c : cases) {
        CEffectImpact* e = Impact("Try", c.params, c.begins);
        EXPECT_EQ(e != nullptr, c.begins) << c.params;
        fx->EndEffect(kStone, "Try");
    }
}

TEST_F(CombatEffects, LastWeaponHitPlacesFixedOnSurfacesAndFollowsEntities) {
    SurfaceHit(V3D(5, 6, 7), V3D(0, 1, 0));
    // "Do" compares over its own length, so it is "DoFLW".
    CEffectImpact* e = Impact("Wall", "Do");
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->IsLinked());
    ExpectNear(Placement(e).GetTranslation(), V3D(5, 6, 7));

    auto* target = new cObjEntity("Target", 0, 0, 100);
    target->AttachRef(&world->GetLastHitBody());
    world->SetLastWeaponHit(V3D(0, 30, 100), V3D());
    CEffectImpact* f = Impact("Body", "DoFLW");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->IsLinked());
    EXPECT_STREQ(f->GetLinkedEntity(), "Target");
    target->SetPosition(V3D(0, 0, 200));
    fx->UpdateAll(0.02f);
    ExpectNear(Placement(f).GetTranslation(), V3D(0, 30, 200));
}

TEST_F(CombatEffects, LifeTimeFactorsMultiplyAndTheNextBeginRestoresTheFile) {
    CEffectImpact* e = Impact("Chips", "DoFixed (0,0,0),(0,1,0)");
    ASSERT_NE(e, nullptr);
    const float file = LifeTime(e);
    ASSERT_GT(file, 0);
    fx->EffectSet(kStone, "Chips", "LifeTimeMult 2");
    fx->EffectSet(kStone, "Chips", "LifeTimeMult 2");
    fx->EffectSet(kStone, "Chips", "LifeTimeMult"); // no blank, no value: nothing
    EXPECT_FLOAT_EQ(LifeTime(e), file * 4);
    ASSERT_TRUE(e->Begin("DoFixed (0,0,0),(0,1,0)"));
    EXPECT_FLOAT_EQ(LifeTime(e), file);
}

TEST_F(CombatEffects, InitTextSplitsIntoSystemsAAndB) {
    // Without '#' the whole text names A; with a leading '#' there is only B.
    fx->InitEffect("EFFECT_IMPACT\xB7" "OnlyA", 1, "FX/Crypt/StoneHit.ps.xml");
    fx->InitEffect("EFFECT_IMPACT\xB7" "OnlyB", 1, "#FX/Crypt/StoneHit.ps.xml");
    fx->InitEffect("EFFECT_IMPACT\xB7" "Both", 1, "FX/Crypt/StoneHit.ps.xml#FX/Crypt/StepDust.ps.xml");
    ASSERT_TRUE(fx->BeginEffect("EFFECT_IMPACT\xB7" "OnlyA", "A", "DoFixed (1,2,3),(0,1,0)"));
    ASSERT_TRUE(fx->BeginEffect("EFFECT_IMPACT\xB7" "Both", "AB", "DoFixed (1,2,3),(0,1,0)"));
    auto* a = dynamic_cast<CEffectImpact*>(fx->FindByName("A"));
    auto* ab = dynamic_cast<CEffectImpact*>(fx->FindByName("AB"));
    ASSERT_TRUE(a && ab);
    EXPECT_NE(a->GetSystemA(), nullptr);
    EXPECT_EQ(a->GetSystemB(), nullptr);
    ASSERT_NE(a->GetInstanceA(), nullptr);
    ExpectNear(a->GetInstanceA()->GetMatrix().GetTranslation(), V3D(1, 2, 3));
    EXPECT_TRUE(ab->GetSystemA() && ab->GetSystemB());
    ASSERT_TRUE(fx->BeginEffect("EFFECT_IMPACT\xB7" "OnlyB", "B", "DoFixed (4,5,6),(0,1,0)"));
    auto* b = dynamic_cast<CEffectImpact*>(fx->FindByName("B"));
    ASSERT_TRUE(b && b->GetSystemB());
    EXPECT_EQ(b->GetSystemA(), nullptr);
    std::unique_ptr<CParticleEmitterHandle> h(b->GetSystemB()->GetDynamicEmitter(0, 0));
    ExpectNear(h->GetMatrix().GetTranslation(), V3D(4, 5, 6));
}

TEST_F(CombatEffects, ImpactEndsOnceItsBurstHasShownAndDied) {
    ASSERT_NE(Impact("Chips", "DoFixed (0,0,0),(0,1,0)"), nullptr);
    bool seen = false;
    for (int i = 0; i < 200 && fx->FindByName("Chips"); ++i) {
        ParticleSystem_UpdateAll(0.02f);
        fx->UpdateAll(0.02f);
        if (auto* e = dynamic_cast<CEffectImpact*>(fx->FindByName("Chips")))
            seen = seen || e->IsSeen();
    }
    EXPECT_TRUE(seen);
    EXPECT_EQ(fx->FindByName("Chips"), nullptr);
    // A file that never makes a particle is never seen, so the impact lives on.
    fx->InitEffect("EFFECT_IMPACT\xB7" "Quiet", 1, "#FX/Crypt/Decal.ps.xml");
    ASSERT_TRUE(fx->BeginEffect("EFFECT_IMPACT\xB7" "Quiet", "Quiet", "DoFixed (0,0,0),(0,1,0)"));
    for (int i = 0; i < 100; ++i) {
        ParticleSystem_UpdateAll(0.02f);
        fx->UpdateAll(0.02f);
    }
    EXPECT_NE(fx->FindByName("Quiet"), nullptr);
}

TEST_F(CombatEffects, DecalSystemKeepsTheNewestFiftyOneMarks) {
    ASSERT_TRUE(fx->BeginEffect(kDecals, "Marks", "FX/Crypt/Decal.ps.xml"));
    auto* d = dynamic_cast<CEffectDecalSystem*>(fx->FindByName("Marks"));
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->GetDecalEmitter(), nullptr);
    ASSERT_NE(d->GetBurstEmitter(), nullptr);
    for (int i = 0; i < 60; ++i) {
        SurfaceHit(V3D(float(i), 0, 0), V3D(0, 0, 2));
        fx->EffectSet(kDecals, "Marks", "DoFLW");
    }
    ASSERT_EQ(d->GetDecalEmitter()->GetParticleCount(), 51);
    // The nine oldest went: the first left is the tenth, at P = H + V lifted 0.1 along the unit normal.
    std::unique_ptr<CParticleStaticHandle> first(d->GetDecalEmitter()->GetParticle(0));
    ASSERT_NE(first, nullptr);
    ExpectNear(first->Get()->Position, V3D(9, 0, 2.1f));
    ExpectNear(first->Get()->Orientation, V3D(0, 0, 1));
    EXPECT_GT(d->GetBurstEmitter()->GetParticleCount(), 0);
}

// The word compares over its length ("", "Do" and "DoFLW x" all leave a
// mark); a zero hit vector lays one at the hit point facing nowhere; a hit
// on a surface that takes no marks, or no hit at all, leaves none.
TEST_F(CombatEffects, DecalCommandsAndHitsThatLeaveMarksOrNone) {
    ASSERT_TRUE(fx->BeginEffect(kDecals, "Marks", "FX/Crypt/Decal.ps.xml"));
    auto* d = dynamic_cast<CEffectDecalSystem*>(fx->FindByName("Marks"));
    ASSERT_TRUE(d && d->GetDecalEmitter());
    fx->EffectSet(kDecals, "Marks", "DoFLW");
    EXPECT_EQ(d->GetDecalEmitter()->GetParticleCount(), 0);
    SurfaceHit(V3D(1, 2, 3), V3D());
    // A map hit of zero plane normal: the normal read is zero.
    const struct {
        const char* command;
        int count;
    } cases[] = {{"Do", 1}, {"", 2}, {"DoFLW x", 3}, {"DoFLX", 3}, {"Decal", 3}};
    for (const auto& c : cases) {
        fx->EffectSet(kDecals, "Marks", c.command);
        EXPECT_EQ(d->GetDecalEmitter()->GetParticleCount(), c.count) << c.command;
    }
    std::unique_ptr<CParticleStaticHandle> mark(d->GetDecalEmitter()->GetParticle(0));
    ExpectNear(mark->Get()->Position, V3D(1, 2, 3));
    ExpectNear(mark->Get()->Orientation, V3D());
    SurfaceHit(V3D(1, 2, 3), V3D(0, 1, 0), 2);
    fx->EffectSet(kDecals, "Marks", "DoFLW");
    EXPECT_EQ(d->GetDecalEmitter()->GetParticleCount(), 3);
}

// Begun again, the system frees its first file's handles and loads the new
// one; a file without a static emitter in its first batch makes no marks.
TEST_F(CombatEffects, DecalFileWithoutStaticEmitterMakesNoMarks) {
    ASSERT_TRUE(fx->BeginEffect(kDecals, "Marks", "FX/Crypt/Decal.ps.xml"));
    auto* d = dynamic_cast<CEffectDecalSystem*>(fx->FindByName("Marks"));
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->Begin("FX/Crypt/StoneHit.ps.xml"));
    EXPECT_EQ(d->GetDecalEmitter(), nullptr);
    SurfaceHit(V3D(1, 2, 3), V3D(0, 1, 0));
    EXPECT_TRUE(d->SetParam("DoFLW"));
    std::unique_ptr<CParticleEmitterHandle> burst(d->GetParticles()->GetDynamicEmitter(0, 0));
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->GetParticleCount(), 0);
}

// Hit points in a part's frame land on its shape at 0.8 of its size: a box
// clamps each axis, a sphere keeps the direction, a capsule pulls onto its
// rounded side or caps, whether the point starts inside or outside.
TEST(BloodOnParts, HitPointsArePulledOntoThePartShape) {
    const cFXRagDollPartBox box(0, M4D(), V3D(10, 20, 30));
    const cFXRagDollPartSphere sphere(0, M4D(), 10);
    const cFXRagDollPartCapsule capsule(0, M4D(), 5, 20);
    const struct {
        const cFXRagDollPart* part;
        V3D hit, want;
    } cases[] = {
        {&box, V3D(1, 2, 3), V3D(1, 2, 3)},         // inside: kept
        {&box, V3D(100, -100, 5), V3D(4, -8, 5)},   // outside: each axis to 0.8 of its half edge
        {&sphere, V3D(0, 2, 0), V3D(0, 8, 0)},      // inside, pushed out to 0.8 of the radius
        {&sphere, V3D(0, 0, -50), V3D(0, 0, -8)},   // outside, pulled in
        {&capsule, V3D(10, 3, 0), V3D(4, 3, 0)},    // beside the shaft
        {&capsule, V3D(0, 40, 0), V3D(0, 14, 0)},   // above the top cap
        {&capsule, V3D(0, -40, 0), V3D(0, -14, 0)}, // below the bottom cap
    };
    for (const auto& c : cases) {
        const V3D got = PullOntoPart(*c.part, c.hit);
        EXPECT_NEAR(got.x, c.want.x, 1e-4f) << c.part->GetKind();
        EXPECT_NEAR(got.y, c.want.y, 1e-4f) << c.part->GetKind();
        EXPECT_NEAR(got.z, c.want.z, 1e-4f) << c.part->GetKind();
    }
}

TEST_F(CombatEffects, BloodDirectionScalesTheStoredConeLengths) {
    CEffectPool pool;
    pool.InitText = "FX/Crypt/BloodA.ps.xml#FX/Crypt/BloodB.ps.xml";
    CEffectBlood own;
    own.Pool = &pool;
    ASSERT_TRUE(own.Init());
    CEffectBlood* blood = &own;
    ASSERT_NE(blood->GetSystemA(), nullptr);
    ASSERT_NE(blood->GetSystemB(), nullptr);
    std::unique_ptr<CParticleEmitterHandle> drops(blood->GetSystemB()->GetDynamicEmitter(0, 0));
    ASSERT_NE(drops, nullptr);
    const struct {
        V3D vector;
        float scale;
    } cases[] = {{V3D(0, 0, 2), 2.0f}, {V3D(0, 0, 0.5f), 0.5f}};
    for (const auto& c : cases) {
        ASSERT_TRUE(blood->SetParam(("Direction (" + std::to_string(c.vector.x) + "," + std::to_string(c.vector.y) +
                                     "," + std::to_string(c.vector.z) + ")").c_str()));
        std::unique_ptr<CParticleConeDirectionHandle> cone(drops->GetConeDirection());
        ASSERT_NE(cone, nullptr);
        ExpectNear(cone->GetVector(), V3D(0, 0, -1));
        EXPECT_FLOAT_EQ(cone->GetLengthMin(), 0.5f * c.scale);
        EXPECT_FLOAT_EQ(cone->GetLengthMax(), 1.0f * c.scale);
    }
    // Without a comma and a point, or on an entity that carries no part set, blood does not begin.
    fx->InitEffect("EFFECT_BLOOD\xB7" "Red", 1, "FX/Crypt/BloodA.ps.xml#FX/Crypt/BloodB.ps.xml");
    new cObjEntity("Crate", 0, 0, 0);
    for (const char* params : {"Crate", "Crate,(1,2)", "Nobody,(0,0,0)", "Crate,(0,0,0)"})
        EXPECT_FALSE(fx->BeginEffect("EFFECT_BLOOD\xB7" "Red", "Spurt", params)) << params;
}

// The whip's chain and spark and the trails, through the effect system as
// scripts drive them: the chain's layout for each kind, its hiding while no
// whip action runs, the spark's distance refusal and commands, the ribbons'
// sub-steps and switches, the edge trail's fade-in, the missile trail's
// steps and the grenade's blink and fuse.
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Entities/MissileEntity.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Fx/Engine/EffectSystem.h"
#include "Fx/Engine/Effects/EffectTrails.h"
#include "Fx/Engine/Effects/EffectTypes.h"
#include "Fx/Engine/Effects/EffectWhip.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/xmlio/xmlinput/XmlFileStreams.h"
#include "Global/Gvar/Gvar.h"
#include "Sound/SoundEmitter.h"
#include "Sound/SoundSystem.h"
#include "World/WorldTestUtil.h"
#include "character/WalkChar/WalkCharEntity.h"
#include "character/WalkChar/WeaponWhip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <unistd.h>

using namespace Effects;

namespace {

const char* const kChain = "EFFECT_WHIP";
// The key is a type name, the byte B7 and a second part. The literal is split after the escape
// because a hex escape swallows all hex digits that follow it: joined up, the B of "Big" would be
// read as part of the number. The same holds for "Blade", "Bolt" and "Fist" below.
const char* const kGeneric = "EFFECT_WHIP_GENERIC\xB7"
                             "Big";
const char* const kSpark = "EFFECT_WHIPIMPACT\xB7"
                           "Spark";
const char* const kSmooth = "EFFECT_SMOOTHTRAIL\xB7"
                            "Blade";
const char* const kSpline = "EFFECT_SPLINETRAIL\xB7"
                            "Whip";
const char* const kEdge = "EFFECT_EDGETRAIL\xB7"
                          "Fist";
const char* const kMissile = "EFFECT_MISSILETRAIL\xB7"
                             "Bolt";
const char* const kGrenade = "EFFECT_GRENADETRAIL";
// This path names no file on disk: SetUp registers the model in memory under it, and MoveNode
// changes its nodes through the same name.
const char* const kRig = "Models/Test/WhipRig.m3d";

// Builds a node's transform for the rig: a default matrix with only its translation set, so nodes
// placed with it differ in position alone.
M4D At(const V3D& p) {
    M4D m;
    m.SetTranslation(p);
    return m;
}

// Gives each test a fresh world, an effect system with the effect types registered, the in-memory
// rig and a "Whipper" class with one ordinary and one whip action. Tests start effects through
// Start, change the scene with SwingTo or MoveNode, then call UpdateAll, since the effects read
// the scene only at Begin and at each update.
class WhipTrailEffects : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        EXPECT_NE(getcwd(oldDir, sizeof(oldDir)), nullptr);
        // The effect files are named by relative paths such as "FX/Crypt/WhipTrail.ps.xml", so the
        // working directory moves to the test data before anything is loaded, and TearDown moves
        // it back.
        EXPECT_EQ(chdir(EFFECTS_TEST_DATA_DIR), 0);
        MountGamePacks("", "");
        XML::FlushXmlFileCache();
        InstallWalkCharClass();
        RegisterEffectTypes();
        // A failure here is fatal: googletest then skips the test body but still runs TearDown, so
        // fx is never used while null.
        ASSERT_TRUE(ParticleSystem_Init());
        fx = CEffectSystem::CreateInstance();
        fx->Reset();
        // The four whip nodes lie 50 apart on the x axis, making a whip 150 long. Base and Tip
        // form an upright edge of 100 for the ribbon and edge trails. Order matters too: counted
        // from 0, DC_WHIP_04 is node 4, which the spark test checks.
        RegisterMemoryModel(kRig, {{"DC_Root", M4D()},
                                   {"DC_WHIP_01", At(V3D(0, 0, 0))},
                                   {"DC_WHIP_02", At(V3D(50, 0, 0))},
                                   {"DC_WHIP_03", At(V3D(100, 0, 0))},
                                   {"DC_WHIP_04", At(V3D(150, 0, 0))},
                                   {"Base", At(V3D(0, 0, 0))},
                                   {"Tip", At(V3D(0, 100, 0))}});
        // Relax is the default action and does not have IsWhip set, while Lash does. That
        // difference is what the tests switch on when they play Lash on a character.
        cls = RegisterActClass("Whipper");
        cls->DefAction = cls->CreateAction("Relax");
        cls->UseWhip = 1;
        lash = cls->CreateAction("Lash");
        lash->IsWhip = 1;
        lash->AnmTotalTime = 10.0f;
    }
    // Undoes SetUp with the users before what they use: the effects go first, then the particle
    // system, then the classes and models. The XML cache is flushed again so that no parsed file
    // is carried into the next test.
    void TearDown() override {
        CEffectSystem::DestroyInstance();
        ParticleSystem_CleanUp();
        UnregisterActClasses();
        ReleaseAllModels(true); // the chain's shared link scenes
        ClearMemoryModels();
        XML::FlushXmlFileCache();
        UnmountPacks();
        EXPECT_EQ(chdir(oldDir), 0);
        WorldTest::TearDown();
    }
    // Creates a plain object at the origin with the rig loaded. It has no whip of its own, so
    // effects that follow it must take their points from the model's nodes. The cast is unchecked:
    // the EntityType passed has to match the class.
    cObjEntity* Rig(const char* name) {
        auto* e = static_cast<cObjEntity*>(world->CreateEntity(name, 0, 0, 0, EntityType::Obj));
        e->LoadModel(kRig, 1, 1, 1, 1, 0);
        return e;
    }
    // A walking character of the whip class on the rig, its whip's points along +z.
    cWalkCharEntity* Whipper(const char* name, float spacing = 20.0f) {
        // At the default spacing the whip's points stand at z 20, 40, 60 and 80, so the chain
        // spans 60 units and the tip is 80 from the character. The whip is given its points here,
        // but no whip action is started: a test plays lash itself when it wants one.
        auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity(name, 0, 0, 0, EntityType::WalkChar));
        w->SetActClass("Whipper");
        w->LoadModel(kRig, 1, 1, 1, 1, 0);
        SwingTo(w, spacing, 0.0f);
        return w;
    }
    // Feeds the whip one hand-made frame, as if lash had animated its four points to (x, 0,
    // spacing * k) for k from 1 to 4. A spacing of 0 puts all four on one spot. This moves the
    // whip's own points and leaves the rig's nodes where they are.
    void SwingTo(cWalkCharEntity* w, float spacing, float x) {
        sWhipFrame f;
        f.action = lash;
        f.actionName = lash->GetName();
        for (int k = 0; k < 4; ++k)
            f.animated[k] = V3D(x, 0.0f, spacing * float(k + 1));
        w->GetWhip().Step(f, 0.1f);
    }
    // The motion stands for what the node's animation reports.
    void MoveNode(const char* node, const V3D& p, const V3D& motion = V3D()) {
        // Replaces the node's placement in the registered model, so p is a new position and not an
        // offset. With motion left out the node counts as standing still, even if p differs from
        // before. A failed assertion leaves only this helper, not the calling test.
        ASSERT_TRUE(SetMemoryModelNode(kRig, node, At(p), motion));
    }
    // Begins an effect and looks it up by name. Null means that Begin refused it or that the
    // effect found is not a T, so the refusal tests compare the result with nullptr.
    template <class T> T* Start(const char* key, const char* name, const char* params) {
        if (!fx->BeginEffect(key, name, params))
            return nullptr;
        return dynamic_cast<T*>(fx->FindByName(name));
    }

    // Filled by SetUp before it changes directory and used by TearDown to return.
    char oldDir[4096];
    CEffectSystem* fx = nullptr;
    cActClass* cls = nullptr;
    cActionMove* lash = nullptr;
};

// A chain along the x axis from 0 to length, for the kind's shape.
int LayStraight(float length, const WhipChainShape& shape, V3D* placed) {
    // Spaces the four control points at thirds of the length, for example 0, 50, 100 and 150. The
    // result counts placed points, one more than the links, so coincident points give 1. The
    // caller's array must hold kSamples + 1 entries; the directions are needed for the call and
    // then dropped.
    CSpline curve;
    curve.Reserve(4);
    const V3D points[4] = {V3D(0, 0, 0), V3D(length / 3, 0, 0), V3D(2 * length / 3, 0, 0), V3D(length, 0, 0)};
    curve.Build(points, 4, false, 0, 0, 0);
    curve.SetTimeSpan(0.33f);
    V3D directions[CEffectWhip::kSamples + 1];
    return CEffectWhip::LayChain(curve, points[0], shape, placed, directions);
}

// Checks the link layout on its own, without an effect or a world entity: the number of links, the
// gap between neighbours and where the chain ends.
TEST_F(WhipTrailEffects, TheChainIsLaidWithinItsKindsLimits) {
    struct Case {
        const char* what;
        float length;
        WhipChainShape shape;
        int minLinks, maxLinks;
    } cases[] = {
        {"coincident points", 0, CEffectWhip::kShape, 0, 0},
        {"a straight whip", 150, CEffectWhip::kShape, 5, 10},
        {"a straight generic whip", 1500, CEffectWhipGeneric::kGenericShape, 5, 14},
        // every sample beyond the far limit: a link a sample, ending short
        {"too long for its samples", 30000, CEffectWhip::kShape, CEffectWhip::kSamples, CEffectWhip::kSamples},
    };
    for (const Case& c : cases) {
        V3D placed[CEffectWhip::kSamples + 1];
        // LayStraight returns points, and n points make n - 1 links. With no links the gap loop
        // does not run and the end check is skipped.
        const int links = LayStraight(c.length, c.shape, placed) - 1;
        EXPECT_GE(links, c.minLinks) << c.what;
        EXPECT_LE(links, c.maxLinks) << c.what;
        for (int j = 0; j < links; ++j) {
            // The limits apply to each link separately, not to an average; the thousandth allows
            // for float rounding.
            const float gap = (placed[j + 1] - placed[j]).Length();
            EXPECT_GE(gap, c.shape.nearLimit - 1e-3f) << c.what << " link " << j;
            EXPECT_LE(gap, c.shape.farLimit + 1e-3f) << c.what << " link " << j;
            EXPECT_NEAR(placed[j].y, 0, 1e-3f) << c.what;
        }
        if (links > 0) {
            // The last link may run past the whip's end, but by less than one far limit.
            EXPECT_LT(placed[links].x, c.length + c.shape.farLimit) << c.what;
        }
    }
    V3D placed[CEffectWhip::kSamples + 1];
    LayStraight(30000, CEffectWhip::kShape, placed);
    // The product is 3164.1, about a tenth of the 30000 asked for: the chain runs out of samples
    // long before it reaches the last control point.
    EXPECT_NEAR(placed[CEffectWhip::kSamples].x, 199 * 15.9f, 0.5f) << "short of the last point";
}

// Holds SampleChainCurve to exactly what Evaluate returns, with no tolerance, so a faster way of
// sampling must still give identical floats. Sample i belongs to parameter (i + 1) * 0.005: the
// first is at 0.005, and the curve's start is not among them.
TEST_F(WhipTrailEffects, TheChainsSamplesAreTheCurvesOwnPoints) {
    const V3D points[4] = {V3D(0, 130, 40), V3D(60, 130, 80), V3D(140, 130, 120), V3D(200, 130, 220)};
    CSpline curve;
    curve.Reserve(4);
    curve.Build(points, 4, false, 0, 0, 0);
    // Changing the span on the same curve and then returning to the first would show up values
    // kept from an earlier span.
    for (float span : {0.33f, 0.2f, 0.33f}) { // a second span, then the first again
        curve.SetTimeSpan(span);
        V3D samples[CEffectWhip::kSamples];
        CEffectWhip::SampleChainCurve(curve, samples);
        for (int i = 0; i < CEffectWhip::kSamples; ++i)
            ASSERT_EQ(samples[i], curve.Evaluate(float(i + 1) * 0.005f)) << span << " sample " << i;
    }
}

TEST_F(WhipTrailEffects, AWalkingCharactersChainShowsOnlyDuringAWhipActionAndEndsWithItsEntity) {
    fx->InitEffect(kChain, 1, "A");
    cWalkCharEntity* w = Whipper("Kestrel");
    // The parameter text is the name of the entity to follow. The chain begins although no whip
    // action runs yet: hiding is decided at each update, not at Begin.
    auto* chain = Start<CEffectWhip>(kChain, "chain", "Kestrel");
    ASSERT_NE(chain, nullptr);
    ASSERT_TRUE(chain->GetLink(0)->IsLoaded()) << "the sample link";
    fx->UpdateAll(0.05f);
    EXPECT_EQ(chain->GetShownLinks(), 0) << "no whip action on channel 0";
    EXPECT_FALSE(chain->IsHeadShown());
    EXPECT_TRUE(fx->IsEffectLive("chain"));

    // Playing lash is the only change here; the chain picks it up at the next update.
    ASSERT_TRUE(w->GetActCtrl()->PlayActionPtr(lash, true, 1.0f));
    fx->UpdateAll(0.05f);
    const int shown = chain->GetShownLinks();
    EXPECT_GE(shown, 3) << "a 60-unit whip, shown without a new Begin";
    EXPECT_TRUE(chain->IsHeadShown());
    // The shown links are always the first ones. Links past the count must be hidden, or those of
    // a longer chain in an earlier frame would stay on screen.
    for (int j = 0; j < CEffectWhip::kLinks; ++j)
        EXPECT_EQ(chain->GetLink(j)->IsShown(), j < shown) << j;

    // All points on one spot: nothing laid, every model hidden.
    SwingTo(w, 0.0f, 0.0f);
    fx->UpdateAll(0.05f);
    EXPECT_EQ(chain->GetShownLinks(), 0);
    EXPECT_FALSE(chain->IsHeadShown());

    // Delete only queues the entity, so the chain ends at the following update. Its pointer is
    // still read after that, which relies on ended effects staying allocated.
    w->Delete();
    fx->UpdateAll(0.05f);
    EXPECT_FALSE(fx->IsEffectLive("chain")) << "its entity queued for deletion";
    EXPECT_EQ(chain->GetFollowed(), nullptr);
}

// Covers the second source of points: the followed object has no whip, so the chain reads the four
// DC_WHIP nodes. The fourth control point's x of 150 is DC_WHIP_04's place in the rig.
TEST_F(WhipTrailEffects, AModelsChainFollowsItsWhipNodesAndATargetWithoutThemIsRefused) {
    fx->InitEffect(kGeneric, 1, "Models/FX/Chain/AldricChainA");
    Rig("Rig");
    auto* chain = Start<CEffectWhipGeneric>(kGeneric, "big", "Rig");
    ASSERT_NE(chain, nullptr);
    fx->UpdateAll(0.05f);
    EXPECT_GE(chain->GetShownLinks(), 1) << "150 units at the generic spacing";
    EXPECT_FLOAT_EQ(chain->GetControlPoints()[3].x, 150);

    world->CreateEntity("Bare", 0, 0, 0, EntityType::Obj);
    EXPECT_EQ(Start<CEffectWhipGeneric>(kGeneric, "bare", "Bare"), nullptr) << "no model, no nodes";
    EXPECT_EQ(Start<CEffectWhipGeneric>(kGeneric, "nobody", "Nobody"), nullptr);
    // Only "big" may be counted as in use. A refused Begin that kept its instance would raise the
    // count with each failed attempt.
    int inUse = 0, waiting = 0, total = 0;
    ASSERT_TRUE(fx->PoolEffect(kGeneric, &inUse, &waiting, &total));
    EXPECT_EQ(inUse, 1) << "the refused ones went back";
}

// The parameter is a distance, and the spark begins only if the tip is farther away than that.
// With the tip at 80, 50 passes while 80 and 100 are refused, so an equal distance counts as
// within. Empty text or a word such as "far" refuses nothing.
TEST_F(WhipTrailEffects, TheSparkRefusesATipWithinItsDistanceAndTakesItsPlacement) {
    fx->InitEffect(kSpark, 1, "FX/Sparks/Sparks.ps.xml");
    // The same empty parameter succeeds once Kestrel exists, so this refusal comes from the
    // missing character and not from the text.
    EXPECT_EQ(Start<CEffectWhipImpact>(kSpark, "spark", ""), nullptr) << "no player";
    cWalkCharEntity* w = Whipper("Kestrel");
    ASSERT_TRUE(w->GetActCtrl()->PlayActionPtr(lash, true, 1.0f));
    // The tip is 80 from Kestrel.
    struct Case {
        const char* params;
        bool begun;
    } cases[] = {{"", true}, {"far", true}, {"50", true}, {"100", false}, {"80", false}};
    for (const Case& c : cases) {
        auto* spark = Start<CEffectWhipImpact>(kSpark, "spark", c.params);
        EXPECT_EQ(spark != nullptr, c.begun) << c.params;
        if (spark) {
            EXPECT_EQ(spark->GetTipNode(), 4) << "the rig's fourth whip node";
            // The position comes from the whip's own points, where the tip is at z 80, and not
            // from the rig's node, which is at x 150.
            const V3D at = spark->GetInstance()->GetTranslation();
            EXPECT_FLOAT_EQ(at.z, 80) << "placed at the tip";
            // Ends the spark so that the next case can begin under the same name.
            fx->EndEffect(kSpark, "spark");
        }
    }
    // The animation moves the tip along x: the spark's second row follows it.
    MoveNode("DC_WHIP_04", V3D(150, 0, 0), V3D(3, 0, 0));
    // The direction is taken at Begin, so a new spark is needed after the node's motion changes.
    // Elements 4 to 6 are the second row, and the motion (3, 0, 0) arrives there normalised to (1,
    // 0, 0).
    auto* along = Start<CEffectWhipImpact>(kSpark, "spark", "");
    ASSERT_NE(along, nullptr);
    const M4D rows = along->GetInstance()->GetMatrix();
    EXPECT_NEAR(rows.m[4], 1, 1e-5f);
    EXPECT_NEAR(rows.m[5], 0, 1e-5f);
    EXPECT_NEAR(rows.m[6], 0, 1e-5f);
    fx->EndEffect(kSpark, "spark");
    auto* spark = Start<CEffectWhipImpact>(kSpark, "spark", "");
    ASSERT_NE(spark, nullptr);
    fx->EffectSet(kSpark, "spark", "MatrixT (1,2,3)");
    EXPECT_EQ(spark->GetInstance()->GetTranslation(), V3D(1, 2, 3));
    // The shortened word "Matrix" acts as both the translation and the rotation command, so the
    // one triple is used twice: as the position (0, 0.5, 0) and as Euler angles.
    fx->EffectSet(kSpark, "spark", "Matrix (0,0.5,0)");
    EXPECT_EQ(spark->GetInstance()->GetTranslation(), V3D(0, 0.5f, 0)) << "the translation first";
    M4D turned;
    M4DFromEuler(&turned, V3D(0, 0.5f, 0));
    EXPECT_NEAR(spark->GetInstance()->GetMatrix().m[0], turned.m[0], 5e-3f) << "then the rotation";
    fx->EffectSet(kSpark, "spark", "MatrixTranslation");
    EXPECT_EQ(spark->GetInstance()->GetTranslation(), V3D(0, 0.5f, 0)) << "no value, no change";
}

// Follows the ribbon between two nodes of a model. GetEmitted is a running total, so each
// expectation adds the frame's new quads to those before: 1, then 2 more, then 1 more, making 4.
TEST_F(WhipTrailEffects, TheSmoothTrailStopsWithoutMotionAndStartsAgainOnActive) {
    fx->InitEffect(kSmooth, 1, "FX/Crypt/WhipTrail.ps.xml");
    Rig("Rig");
    EXPECT_EQ(Start<CEffectSmoothTrail>(kSmooth, "blade", "Rig,Base"), nullptr) << "two commas";
    EXPECT_EQ(Start<CEffectSmoothTrail>(kSmooth, "blade", "Rig,Base,Nothing"), nullptr);
    auto* trail = Start<CEffectSmoothTrail>(kSmooth, "blade", "Rig,Base,Tip");
    ASSERT_NE(trail, nullptr);
    const V3D along(1, 0, 0);
    // Moves both ends of the edge together and gives both a motion, because one node without
    // motion is enough to switch the trail off.
    auto sweep = [&](float x, const V3D& motion) {
        MoveNode("Base", V3D(x, 0, 0), motion);
        MoveNode("Tip", V3D(x, 100, 0), motion);
    };
    sweep(0, along);
    // The first update has no earlier edge to join to, so it only stores the positions.
    fx->UpdateAll(0.05f); // records
    sweep(10, along);
    fx->UpdateAll(0.05f);
    // A move shorter than the 20-unit step still gives one quad.
    EXPECT_EQ(trail->GetEmitted(), 1) << "10 units: one sub-step";
    sweep(60, along);
    fx->UpdateAll(0.05f);
    // 50 / 20 is 2.5, and the fraction is dropped.
    EXPECT_EQ(trail->GetEmitted(), 1 + 2) << "50 units: one sub-step per 20";
    fx->UpdateAll(0.05f);
    EXPECT_EQ(trail->GetEmitted(), 3 + 1) << "in place but with motion: one zero-width quad";

    MoveNode("Tip", V3D(60, 100, 0)); // the animation no longer moves the tip
    fx->UpdateAll(0.05f);
    EXPECT_FALSE(trail->IsEmitting()) << "a node without motion switches it off";
    EXPECT_EQ(trail->GetEmitted(), 4);
    EXPECT_TRUE(fx->IsEffectLive("blade"));
    // Commands may be shortened to a leading part: "Act" stands for Active, and "De" further down
    // for DeActive.
    fx->EffectSet(kSmooth, "blade", "Act");
    EXPECT_TRUE(trail->IsEmitting());
    sweep(80, along);
    fx->UpdateAll(0.05f);
    // The move from 60 to 80 happened across the pause. Bridging it would draw a quad from where
    // the trail stopped, so the old positions are not used.
    EXPECT_EQ(trail->GetEmitted(), 4) << "the first frame after Active records";
    // From 80 to 2200 is 2120 units, taken as a teleport and not as a swing, so no quad is
    // stretched across it.
    sweep(2200, along);
    fx->UpdateAll(0.05f);
    EXPECT_EQ(trail->GetEmitted(), 4) << "a jump over 2000";
    // The quads emitted before the pause are still alive: losing the motion stops emission but
    // leaves existing particles, whereas DeActive removes them at once.
    EXPECT_GT(trail->GetParticleCount(), 0);
    fx->EffectSet(kSmooth, "blade", "De");
    EXPECT_EQ(trail->GetParticleCount(), 0) << "DeActive kills its particles";
    EXPECT_FALSE(trail->IsEmitting());
}

// Each 60 units of tip travel make one sub-step, and each sub-step emits seven quads across the
// ribbon. The distance is measured on the model's nodes, and the moves here carry no motion, which
// would stop the smooth trail but not this one.
TEST_F(WhipTrailEffects, TheSplineTrailEmitsSevenQuadsPerSixtyUnitsOfTheTip) {
    fx->InitEffect(kSpline, 1, "FX/Crypt/WhipTrail.ps.xml");
    cWalkCharEntity* w = Whipper("Kestrel");
    EXPECT_EQ(Start<CEffectSplineTrail>(kSpline, "ribbon", "Nobody"), nullptr);
    auto* trail = Start<CEffectSplineTrail>(kSpline, "ribbon", "Kestrel");
    ASSERT_NE(trail, nullptr);
    fx->UpdateAll(0.05f);
    // A skipped frame also records nothing, which is why one more update is needed after lash
    // starts before quads can appear.
    EXPECT_EQ(trail->GetEmitted(), 0) << "no whip action: the frame is skipped";
    ASSERT_TRUE(w->GetActCtrl()->PlayActionPtr(lash, true, 1.0f));
    fx->UpdateAll(0.05f); // records
    for (const char* node : {"DC_WHIP_01", "DC_WHIP_02", "DC_WHIP_03"})
        MoveNode(node, V3D(0, 0, 120));
    MoveNode("DC_WHIP_04", V3D(150, 0, 120));
    fx->UpdateAll(0.05f);
    EXPECT_EQ(trail->GetEmitted(), 14) << "the tip moved 120: two sub-steps of seven slices";
    // The tip jumps from z 120 to 3000, that is 2880 units, so the total stays at 14.
    MoveNode("DC_WHIP_04", V3D(150, 0, 3000));
    fx->UpdateAll(0.05f);
    EXPECT_EQ(trail->GetEmitted(), 14) << "a jump over 2000";

    struct Case {
        const char* command;
        bool pending, emitting;
    } cases[] = {{"De", false, false},        {"Act", true, false},       {"", true, false},
                 {"Extinguish", true, false}, {"DeActive", false, false}, {"Active", true, false}};
    // The rows run in order on one trail, each starting from the state the last one left. Empty
    // text and "Extinguish" are accepted but leave it pending. Active only makes it pending, never
    // emitting straight away, and the last row leaves it so for the check below.
    for (const Case& c : cases) {
        EXPECT_TRUE(fx->EffectSet(kSpline, "ribbon", c.command)) << c.command;
        EXPECT_EQ(trail->IsPending(), c.pending) << c.command;
        EXPECT_EQ(trail->IsEmitting(), c.emitting) << c.command;
    }
    fx->UpdateAll(0.05f);
    EXPECT_TRUE(trail->IsEmitting()) << "pending turns to emitting at the next frame";
}

// The init text is a particle file, '#' and an offset; the Begin text is a duration, a comma, the
// entity, '#' and a node. Each separator is required, and an unknown node is refused.
TEST_F(WhipTrailEffects, TheEdgeTrailFadesInOverATenthAndRunsUntilExtinguished) {
    fx->InitEffect(kEdge, 1, "FX/Crypt/FistEdge.ps.xml#(0,0,10)");
    Rig("Rig");
    EXPECT_EQ(Start<CEffectEdgeTrail>(kEdge, "edge", "0 Rig#Tip"), nullptr) << "no comma";
    EXPECT_EQ(Start<CEffectEdgeTrail>(kEdge, "edge", "0,Rig Tip"), nullptr) << "no '#'";
    EXPECT_EQ(Start<CEffectEdgeTrail>(kEdge, "edge", "0,Rig#Nothing"), nullptr);
    auto* edge = Start<CEffectEdgeTrail>(kEdge, "edge", "0,Rig#Tip");
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->GetOffset(), V3D(0, 0, 10));
    // The fade is time passed over 0.1 s, scaled to 255: 0.05 s gives 127.5, cut to 127, and 0.1 s
    // gives 255. The one-second step shows that it stays there and does not wrap round.
    const struct {
        float dt;
        uint32_t grey;
    } steps[] = {{0.05f, 127}, {0.05f, 255}, {1.0f, 255}};
    for (const auto& s : steps) {
        fx->UpdateAll(s.dt);
        EXPECT_EQ(edge->GetSeed()->GetColor() & 0xFFu, s.grey) << edge->FrameTime;
    }
    EXPECT_FALSE(edge->IsExtinguished()) << "duration 0: no end of its own";
    fx->EffectSet(kEdge, "edge", "Ext");
    // Extinguishing stops new particles, and the effect lives on until the old ones are gone. The
    // loop allows 40 frames, two seconds, and leaves early once it has ended.
    for (int i = 0; i < 40 && fx->IsEffectLive("edge"); ++i)
        fx->UpdateAll(0.05f);
    EXPECT_FALSE(fx->IsEffectLive("edge")) << "once its particles died";
}

// The init text names the head's and the smoke's particle files, and the Begin text is a step in
// seconds, '#' and the entity. Each frame's time is cut into steps of that length so that the
// smoke is laid evenly whatever the frame rate.
TEST_F(WhipTrailEffects, TheMissileTrailStepsItsTrailAndEndsAfterItsEntityDies) {
    fx->InitEffect(kMissile, 1, "FX/Crypt/BoltHead.ps.xml#FX/Crypt/BoltSmoke.ps.xml");
    auto* bolt = static_cast<cMissileEntity*>(world->CreateEntity("Bolt", 10, 20, 30, EntityType::Missile));
    EXPECT_EQ(Start<CEffectMissileTrail>(kMissile, "trail", "0.02 Bolt"), nullptr) << "no '#'";
    // A gap of 0.05 holds two steps of 0.02 and drops the remaining 0.01. A gap of 0.01 is shorter
    // than a step and becomes a single step of its own length. A gap of 0.4 would hold twenty
    // steps, yet only twelve are taken.
    const struct {
        float gap;
        int steps;
        float step;
    } cases[] = {{0.05f, 2, 0.02f}, {0.01f, 1, 0.01f}, {0.4f, 12, 0.02f}};
    for (const auto& c : cases) {
        auto* trail = Start<CEffectMissileTrail>(kMissile, "trail", "0.02#Bolt");
        ASSERT_NE(trail, nullptr);
        EXPECT_EQ(trail->GetEmitterCount(), 1);
        fx->UpdateAll(0.1f);
        EXPECT_EQ(trail->GetLastSubSteps(), 0) << "the first frame records";
        EXPECT_EQ(trail->GetPosition(), V3D(10, 20, 30)) << "the entity's own position";
        fx->UpdateAll(c.gap);
        EXPECT_EQ(trail->GetLastSubSteps(), c.steps) << c.gap;
        EXPECT_NEAR(trail->GetLastSubStepTime(), c.step, 1e-6f) << c.gap;
        // Each case needs a newly begun trail, because its first update must be the one that
        // records.
        fx->EndEffect(kMissile, "trail");
    }
    // A step of nothing would never end its sub-steps: the default stands in.
    auto* still = Start<CEffectMissileTrail>(kMissile, "still", "0#Bolt");
    ASSERT_NE(still, nullptr);
    EXPECT_FLOAT_EQ(still->GetStep(), 0.02f);
    fx->EndEffect(kMissile, "still");
    // A step too small to count: the frame's sub-steps stop at their cap.
    auto* tiny = Start<CEffectMissileTrail>(kMissile, "tiny", "1e-30#Bolt");
    ASSERT_NE(tiny, nullptr);
    fx->UpdateAll(0.1f);
    fx->UpdateAll(0.05f);
    EXPECT_EQ(tiny->GetLastSubSteps(), 256);
    fx->EndEffect(kMissile, "tiny");
    // A name past 127 characters is cut, never written past; no such entity: put out at once.
    const std::string longName = "0.02#" + std::string(300, 'b');
    // Begin accepts a name that matches no entity, unlike the whip chain; the trail finds nothing
    // to follow at its first update.
    ASSERT_NE(Start<CEffectMissileTrail>(kMissile, "long", longName.c_str()), nullptr);
    fx->UpdateAll(0.05f);
    EXPECT_FALSE(fx->IsEffectLive("long")) << "nothing to follow and no smoke";

    auto* trail = Start<CEffectMissileTrail>(kMissile, "trail", "0.02#Bolt");
    ASSERT_NE(trail, nullptr);
    for (int i = 0; i < 5; ++i)
        fx->UpdateAll(0.05f);
    EXPECT_GT(trail->GetTrail()->GetActiveParticleCount(), 0);
    // The missile is dead but still in the world, so the trail has to look at its life and not
    // only at whether it exists.
    bolt->SetLife(0);
    fx->UpdateAll(0.05f);
    EXPECT_TRUE(trail->IsExtinguished()) << "a dead missile";
    EXPECT_TRUE(fx->IsEffectLive("trail")) << "its smoke still lives";
    // Up to 60 frames, three seconds, for the remaining smoke to fade.
    for (int i = 0; i < 60 && fx->IsEffectLive("trail"); ++i)
        fx->UpdateAll(0.05f);
    EXPECT_FALSE(fx->IsEffectLive("trail"));
}

// This trail begins without a target and gets it later from "Do step#name". The link commands then
// switch its light and beep on and off and end it. The blink factor scales the interval between
// blinks, so a smaller factor means faster blinking.
TEST_F(WhipTrailEffects, TheGrenadeBlinksFasterAsItsFuseRunsDown) {
    fx->InitEffect(kGrenade, 1, nullptr);
    auto* g = static_cast<cMissileEntity*>(world->CreateEntity("G", 0, 0, 0, EntityType::Missile));
    // Writes the fuse through the entity's named value. The fuse is set by hand before the frames
    // that depend on it, so each factor is checked against a known time.
    auto fuse = [g](double seconds) { ASSERT_TRUE(g->AccessFloat("TimeToExplode", &seconds, true)); };
    auto* trail = Start<CEffectGrenadeTrail>(kGrenade, "grenade", nullptr);
    ASSERT_NE(trail, nullptr);
    EXPECT_STREQ(trail->GetSound()->GetName(), "GrenadeBeep");

    fx->EffectSet(kGrenade, "grenade", "Do#G");
    EXPECT_STREQ(trail->GetEntityName(), "") << "no blank: nothing done";
    fx->EffectSet(kGrenade, "grenade", "D 0.05#G");
    EXPECT_STREQ(trail->GetEntityName(), "G") << "a leading part of Do";
    EXPECT_FLOAT_EQ(trail->GetStep(), 0.05f);
    fx->EffectSet(kGrenade, "grenade", "Do 0#G");
    EXPECT_FLOAT_EQ(trail->GetStep(), 0.05f) << "a step of nothing is not taken";
    {
        // Never begun, so without its files' emitters: a step does nothing and ends it.
        CEffectGrenadeTrail bare;
        EXPECT_FALSE(bare.UpdateFrame(0.05f));
    }
    fx->EffectSet(kGrenade, "grenade", "ActivateLink");

    // With five seconds left the interval is unchanged, and with one second it is a quarter. At
    // 0.3 the factor is back at 1, so it does not simply keep shrinking with the fuse.
    const struct {
        double fuse;
        float factor;
    } fuses[] = {{5, 1}, {1, 0.25f}, {0.3, 1}};
    fx->UpdateAll(0.1f); // records the first trail point
    for (const auto& f : fuses) {
        fuse(f.fuse);
        fx->UpdateAll(0.12f);
        EXPECT_FLOAT_EQ(trail->GetBlinkFactor(), f.factor) << f.fuse;
        EXPECT_EQ(trail->GetLastSubSteps(), 2) << "0.12 s at 0.05: two steps, the rest dropped";
    }
    // The link file's two blinks a second: at a tenth of that interval every frame.
    fuse(3);
    // Two blinks a second is an interval of 0.5 s, and a tenth of it is 0.05 s. Frames of 0.06 s
    // are longer than that, so each of the ten must blink once.
    const int before = trail->GetBlinks();
    for (int i = 0; i < 10; ++i) {
        fx->EffectSet(kGrenade, "grenade", "MaxBlink");
        fx->UpdateAll(0.06f);
        EXPECT_FLOAT_EQ(trail->GetBlinkFactor(), 0.1f);
    }
    EXPECT_EQ(trail->GetBlinks() - before, 10);
    fx->EffectSet(kGrenade, "grenade", "DeActivateLink");
    const int quiet = trail->GetBlinks();
    // A whole second would hold blinks even at the normal interval, so an unchanged count proves
    // that the link is off.
    fx->UpdateAll(1.0f);
    EXPECT_EQ(trail->GetBlinks(), quiet) << "no light, no beep";
    EXPECT_TRUE(fx->IsEffectLive("grenade"));
    // EndLink takes effect at the next update, unlike DeActivateLink, which leaves the effect
    // live.
    fx->EffectSet(kGrenade, "grenade", "EndLink");
    fx->UpdateAll(0.05f);
    EXPECT_FALSE(fx->IsEffectLive("grenade"));

    // "Do" naming no grenade: gone at the next frame, not read past the text.
    trail = Start<CEffectGrenadeTrail>(kGrenade, "grenade", nullptr);
    ASSERT_NE(trail, nullptr);
    fx->EffectSet(kGrenade, "grenade", "Do 0.05");
    fx->UpdateAll(0.05f);
    EXPECT_FALSE(fx->IsEffectLive("grenade"));
    // The grenade leaving the world ends it.
    trail = Start<CEffectGrenadeTrail>(kGrenade, "grenade", nullptr);
    fx->EffectSet(kGrenade, "grenade", "Do 0.02#G");
    fx->UpdateAll(0.05f);
    EXPECT_TRUE(fx->IsEffectLive("grenade"));
    g->Delete();
    fx->UpdateAll(0.05f);
    EXPECT_FALSE(fx->IsEffectLive("grenade"));
}

// The beep is the sound layer's: on its no-sound output the blink's sample
// plays where the grenade is, at "GrenadeVolume".
TEST_F(WhipTrailEffects, TheGrenadeBeepsOnTheHeadlessSoundOutput) {
    // Both settings are made before SoundSystemInit so that the sound system starts with the
    // no-sound output and needs no audio device.
    static_cast<cIGvar*>(FindGvar("SoundInit"))->SetValue(1);
    static_cast<cSGvar*>(FindGvar("S_SoundOutputType"))->SetValue("nosound");
    ASSERT_TRUE(SoundSystemInit());
    // The sample is loaded before the first blink, which has to find it to get a channel.
    GetSoundSys()->LoadSound("Sounds/FX/GrenadeBeep.wav");
    GetSoundSys()->BeginListeners();
    GetSoundSys()->SetListener(0, V3D(), V3D(), V3D()); // the view, as the game sets it each frame
    fx->InitEffect(kGrenade, 1, nullptr);
    auto* g = static_cast<cMissileEntity*>(world->CreateEntity("G", 40, 50, 60, EntityType::Missile));
    double fuse = 2;
    ASSERT_TRUE(g->AccessFloat("TimeToExplode", &fuse, true));
    auto* trail = Start<CEffectGrenadeTrail>(kGrenade, "grenade", nullptr);
    ASSERT_NE(trail, nullptr);
    fx->EffectSet(kGrenade, "grenade", "Do 0.02#G");
    // Runs for at most a second, twice the normal blink interval, and stops at the first blink so
    // that the beep is looked at in the frame that started it.
    for (int i = 0; i < 10 && trail->GetBlinks() == 0; ++i)
        fx->UpdateAll(0.1f);
    ASSERT_GT(trail->GetBlinks(), 0);
    sSoundEmitter* beep = trail->GetSound();
    EXPECT_NE(beep->channel, nullptr) << "the beep plays";
    // The position matches the grenade's place in the world, not the listener's at the origin.
    EXPECT_EQ(beep->params.position, V3D(40, 50, 60));
    EXPECT_FLOAT_EQ(beep->params.volume, 0.02f);
    EXPECT_FLOAT_EQ(beep->params.attenEnd, 3000.0f);
    fx->EndEffect(kGrenade, "grenade");
    // The emitter belongs to the trail and is read after the trail has ended, so this too relies
    // on ended effects staying allocated.
    EXPECT_EQ(beep->channel, nullptr) << "End stops it";
    // TearDown does nothing about sound, so the test shuts it down itself, after End has let go of
    // the channel.
    SoundSystemShutdown();
    static_cast<cSGvar*>(FindGvar("S_SoundOutputType"))->SetValue("");
}

} // namespace

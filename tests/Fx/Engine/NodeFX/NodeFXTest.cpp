// Node effects: creation by name and from the node's properties, copies,
// the wheel's rolling and jitter, the spring's steps, limits, pushes and
// override, the clocks and the settings.
#include "Fx/Engine/NodeFX/NodeFXKinds.h"

#include "Engine3d/Engine/DebugDisplays.h"
#include "Engine3d/Engine/ModelKit.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/Wind.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "GvarTableCheck.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Used as the half size of a spring's box, it sets limits no ordinary position reaches. Its
// negation is exact, so the defaults test can compare the box corners with EXPECT_EQ.
const float kMax = FLT_MAX;

// A model of DC_Root -> part0 -> part1, the clocks at a known frame and time.
struct NodeFXTest : ::testing::Test {
    // The clocks get different values, 1000 ms of game time and 5000 ms of system time, so a test
    // can tell from a result which one was read. Frame 100 makes 99 "the frame before" wherever a
    // test writes matrixFrame by hand.
    void SetUp() override {
        InstallNodeFXFactory();
        scene = MakeModelScene("fx.M3D", 2);
        root = scene->FindNode("DC_Root");
        arm = scene->FindNode("part0");
        tip = scene->FindNode("part1");
        tip->SetParent(arm);
        model = MakeModel(scene);
        armEntry = model->GetEntry(arm->nodeIndex);
        tipEntry = model->GetEntry(tip->nodeIndex);
        rootEntry = model->GetEntry(root->nodeIndex);
        // The spring settings are shared by the whole program and several tests write to them, so
        // a copy is taken here and put back in TearDown.
        saved = GetNodeFXSpringVars();
        RenderFrameCounter() = 100;
        RenderClock().gameTimeMs = 1000;
        RenderClock().timeMsInt = 5000;
        RenderClock().scaledElapsed = 0.05f;
    }
    // Undoes the program-wide changes: the spring settings, the menu clock and the factory. The
    // wind vector, string settings, debug level and primitive sink are not covered, so tests that
    // change those put them back themselves.
    void TearDown() override {
        delete model;
        GetNodeFXSpringVars() = saved;
        SetNodeFXMenuClock(nullptr);
        SetNodeFXFactory(nullptr, nullptr);
    }
    // Properties of a node from "key=value" lines of the "NodeEffect" section.
    void Props(CNodo3D* n, const std::vector<std::pair<const char*, const char*>>& keys) {
        // The old set is dropped whole, so a second call for the same node leaves no key of the
        // first behind. On a node without properties the delete of a null pointer does nothing.
        delete n->properties;
        n->properties = new CIniFile();
        for (const auto& k : keys)
            n->properties->SetString("NodeEffect", k.first, k.second);
    }
    // Frame by frame: the next frame number and the game clock moved on.
    void NextFrame(uint32_t ms) {
        // Only the frame number and the game clock move. scaledElapsed stays 0.05 s, so a wheel's
        // steady roll per frame is the same whatever ms is given.
        ++RenderFrameCounter();
        RenderClock().gameTimeMs += int32_t(ms);
    }

    CEscena* scene = nullptr;
    CNodo3D *root = nullptr, *arm = nullptr, *tip = nullptr;
    CModelo* model = nullptr;
    CNodoR *armEntry = nullptr, *tipEntry = nullptr, *rootEntry = nullptr;
    NodeFXSpringVars saved;
};

// Leaves the axes unturned, so a matrix made here differs from identity in its position alone.
M4D At(const V3D& p) {
    M4D m;
    m.SetTranslation(p);
    return m;
}

// Each component has its own absolute tolerance. The checks do not end the test, and a failure is
// reported with the lines in here, not the caller's.
void ExpectNear(const V3D& a, const V3D& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// ---- creation ----

TEST_F(NodeFXTest, NamesPickTheKindInAnyCaseAndNothingElse) {
    // Type 0 stands for "no effect made". The last rows are near misses, one letter too many or
    // too few or a trailing blank, which show that the whole name must match and not just its
    // beginning.
    const struct {
        const char* name;
        uint8_t type;
    } rows[] = {{"Wheel", 1}, {"wheel", 1}, {"ROLL", 1},     {"Spring", 2},   {"cloth", 2},  {"HAIR", 2},
                {"hAiR", 2},  {"Bust", 2},  {"cartel", 2},   {"Tentacle", 2}, {"Wheels", 0}, {"Hair ", 0},
                {"", 0},      {"Sprin", 0}, {"Tentacles", 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<INodeFX> fx(CreateNodeFX(row.name, nullptr));
        EXPECT_EQ(fx ? fx->GetType() : 0, row.type);
    }
    // Without a name the node's own "Type" is read; a node without one gets none.
    Props(tip, {{"Type", "roll"}});
    std::unique_ptr<INodeFX> fx(CreateNodeFX(nullptr, tip));
    ASSERT_NE(fx, nullptr);
    // The cast relies on "roll" making a wheel, as the rows above check. This name differs from
    // "Wheel" in starting with a Roll of 1 on each axis.
    EXPECT_EQ(static_cast<CNodeFX_Wheel*>(fx.get())->Roll, V3D(1, 1, 1));
    EXPECT_EQ(CreateNodeFX(nullptr, arm), nullptr);
    // A type longer than 31 characters is cut, and names no kind.
    Props(tip, {{"Type", "SpringSpringSpringSpringSpringSpring"}});
    // The name has 36 characters; its first 31 are five times "Spring" and a single "S", so the
    // cut text does not match "Spring" either.
    EXPECT_EQ(CreateNodeFX(nullptr, tip), nullptr);
    // Without the installed factory no node gets an effect.
    SetNodeFXFactory(nullptr, nullptr);
    // This has to stay the last step: once the factory is gone, every creation in this test would
    // give null.
    EXPECT_EQ(CreateNodeFX("Wheel", nullptr), nullptr);
}

TEST_F(NodeFXTest, EachSpringTuningHasItsDefaults) {
    // One row for each tuning number the constructor takes. Row 4 is the sign: it alone has a
    // pivot of 0, a transfer and a finite box, and later tests build on those values.
    const struct {
        int kind;
        float damping, spring, torsion, pivot, damp2, gravity, wind, transfer, box;
    } rows[] = {
        {0, -0.85f, -0.02f, 0.8f, 0.5f, 1, 0, 0, 0, kMax},  {1, 0.7f, 0.5f, 0.5f, 0.5f, 1, 0, 0, 0, kMax},
        {2, 0.8f, 0.6f, 0.5f, 0.5f, 0.6f, 0.5f, 1, 0, kMax}, {3, 0, 0.7f, 0.1f, 0.5f, 1, 0, 0, 0, kMax},
        {4, 1, 1, 1, 0, 1, 8, 1, 0.8f, 200},                 {5, 0.98f, 1, 1, 0.5f, 0.15f, 0, 0, 0, kMax},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.kind);
        CNodeFX_Spring s(r.kind, nullptr);
        EXPECT_FLOAT_EQ(s.Damping, r.damping);
        EXPECT_FLOAT_EQ(s.Spring, r.spring);
        EXPECT_FLOAT_EQ(s.Torsion, r.torsion);
        EXPECT_FLOAT_EQ(s.Pivot, r.pivot);
        EXPECT_FLOAT_EQ(s.Damp2, r.damp2);
        EXPECT_FLOAT_EQ(s.Gravity, r.gravity);
        EXPECT_FLOAT_EQ(s.Wind, r.wind);
        EXPECT_FLOAT_EQ(s.Transfer, r.transfer);
        EXPECT_EQ(s.CBoxMax, V3D(r.box, r.box, r.box));
        EXPECT_EQ(s.CBoxMin, V3D(-r.box, -r.box, -r.box));
        EXPECT_EQ(s.DistMin, 1.0f);
        EXPECT_EQ(s.DistMax, 1.0f);
        EXPECT_EQ(s.MovDamp, V3D(1, 1, 1));
        EXPECT_EQ(s.Flags, uint32_t(NODEFX_ENABLED));
        // No period has begun yet. The first Apply sets both ends from the clock, as
        // SpringPeriodRealignsAfterALateCall shows.
        EXPECT_EQ(s.PeriodEnd, 0u);
    }
}

TEST_F(NodeFXTest, KeysAreReadInOrderAndBadValuesKeepTheDefaults) {
    // Pivot 0 and Torsion 1 read from the keys still give the sign's transfer.
    Props(tip, {{"Type", "Spring"}, {"Torsion", "1"}, {"Pivot", "0"}, {"Damping", "soft"}, {"MovDamp", "2 3 4"},
                {"CBoxMin", "-5 -6 -7"}, {"SystemTimer", "1"}});
    std::unique_ptr<INodeFX> fx(CreateNodeFX(nullptr, tip));
    auto* s = static_cast<CNodeFX_Spring*>(fx.get());
    ASSERT_NE(s, nullptr);
    // No Transfer key was given and tuning 0 starts with 0. The 0.8 comes from the pair Torsion 1
    // and Pivot 0, so it has to be worked out after the keys are read.
    EXPECT_FLOAT_EQ(s->Transfer, 0.8f);
    // "soft" is no number, so the default of tuning 0 stays instead of turning into 0.
    EXPECT_FLOAT_EQ(s->Damping, -0.85f);
    EXPECT_EQ(s->MovDamp, V3D(2, 3, 4));
    EXPECT_EQ(s->CBoxMin, V3D(-5, -6, -7));
    EXPECT_EQ(s->Flags, uint32_t(NODEFX_ENABLED | NODEFX_SYSTEM_TIMER));
    // A transfer of its own is kept.
    Props(tip, {{"Type", "Cartel"}, {"Transfer", "0.3"}, {"MenuTimer", "2"}});
    std::unique_ptr<INodeFX> sign(CreateNodeFX(nullptr, tip));
    EXPECT_FLOAT_EQ(static_cast<CNodeFX_Spring*>(sign.get())->Transfer, 0.3f);
    // The key was "2": a value other than 1 switches the flag on too.
    EXPECT_TRUE(static_cast<CNodeFX_Spring*>(sign.get())->Flags & NODEFX_MENU_TIMER);

    Props(tip, {{"Type", "Wheel"}, {"Radius", "12"}, {"Rotation", "1 0 0"}, {"NoiseAmt", "x"}});
    std::unique_ptr<INodeFX> wheel(CreateNodeFX(nullptr, tip));
    auto* w = static_cast<CNodeFX_Wheel*>(wheel.get());
    EXPECT_FLOAT_EQ(w->Radius, 12.0f);
    EXPECT_EQ(w->Rotation, V3D(1, 0, 0));
    EXPECT_EQ(w->Translation, V3D(1, 1, 1));
    EXPECT_EQ(w->NoiseAmt, V3D(0, 0, 0));
}

TEST_F(NodeFXTest, TimerFlagsChooseTheClock) {
    // The menu clock counts in seconds and GetEffectTimeMs answers in milliseconds, so 2.5 becomes
    // 2500. With both flags set the menu clock wins, and with no clock installed its time is 0.
    SetNodeFXMenuClock([] { return 2.5f; });
    EXPECT_EQ(GetEffectTimeMs(0), 1000u);
    EXPECT_EQ(GetEffectTimeMs(NODEFX_SYSTEM_TIMER), 5000u);
    EXPECT_EQ(GetEffectTimeMs(NODEFX_MENU_TIMER), 2500u);
    EXPECT_EQ(GetEffectTimeMs(NODEFX_MENU_TIMER | NODEFX_SYSTEM_TIMER), 2500u);
    SetNodeFXMenuClock(nullptr);
    EXPECT_EQ(GetEffectTimeMs(NODEFX_MENU_TIMER), 0u);
}

TEST_F(NodeFXTest, CopiesKeepTheParametersAndStartAfresh) {
    CNodeFX_Wheel w(0, nullptr);
    w.Radius = 3;
    w.NoiseVel = V3D(1, 2, 3);
    // LastAngles is running state and not a parameter, so the copy must show zeros here although
    // the source does not. The enabled switch, in contrast, is copied.
    w.LastAngles = V3D(1, 1, 1);
    w.SetEnabled(false);
    std::unique_ptr<INodeFX> wc(CloneNodeFX(&w));
    auto* w2 = static_cast<CNodeFX_Wheel*>(wc.get());
    ASSERT_NE(w2, nullptr);
    EXPECT_EQ(w2->Radius, 3.0f);
    EXPECT_EQ(w2->NoiseVel, V3D(1, 2, 3));
    EXPECT_FALSE(w2->IsEnabled());
    EXPECT_EQ(w2->LastAngles, V3D(0, 0, 0));
    // The copy gets a noise start of its own, from the present game time of 1000 up to, but not
    // including, 20000 ms later.
    EXPECT_GE(w2->NoiseStart, 1000u);
    EXPECT_LT(w2->NoiseStart, 21000u);

    CNodeFX_Spring s(2, nullptr);
    // Position, period end and impulse describe a swing in progress. A copy that took them over
    // would begin in the middle of another node's movement, so they are expected back at zero,
    // while Bounce and Damping carry over.
    s.CurPosition = V3D(4, 5, 6);
    s.PeriodEnd = 77;
    s.Impulse = V3D(1, 0, 0);
    s.Bounce = 0.25f;
    std::unique_ptr<INodeFX> sc(CloneNodeFX(&s));
    auto* s2 = static_cast<CNodeFX_Spring*>(sc.get());
    ASSERT_NE(s2, nullptr);
    EXPECT_EQ(s2->Bounce, 0.25f);
    EXPECT_EQ(s2->Damping, 0.8f);
    EXPECT_EQ(s2->CurPosition, V3D(0, 0, 0));
    EXPECT_EQ(s2->Impulse, V3D(0, 0, 0));
    EXPECT_EQ(s2->PeriodEnd, 0u);

    // An effect that is neither wheel nor spring. It inherits GetType from the base, and
    // CloneNodeFX answers null for a kind it cannot copy, so callers have to expect that.
    struct Other : INodeFX {
        int Apply(M4D*, CNodo3D*, CNodoR*) override { return 0; }
        void SetEnabled(bool) override {}
        bool IsEnabled() const override { return true; }
    } other;
    EXPECT_EQ(CloneNodeFX(&other), nullptr);
}

// ---- the wheel ----

TEST_F(NodeFXTest, WheelAnglesWrapOnceEachWay) {
    // One full turn of 6.2831853 is taken off or added at most once per call. 7 becomes 0.7168,
    // but 13 becomes 6.7168, which is still more than a turn; 6 is within a turn and stays.
    const struct {
        float in, out;
    } rows[] = {{7.0f, 0.7168145f}, {13.0f, 6.7168145f}, {-7.0f, -0.7168145f}, {6.0f, 6.0f}, {-13.0f, -6.7168145f}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.in);
        CNodeFX_Wheel w(0, nullptr);
        // A radius of 0 turns off rolling by distance, so the wrap is the one thing that can
        // change the angle.
        w.Radius = 0;
        tipEntry->SetModifierKind(1)->rotations[0].SetAngles(r.in, 0, 0);
        // One less than the present frame 100: the entry counts as built in the frame before, so
        // Apply neither skips it as done nor finds its place stale.
        tipEntry->matrixFrame = 99;
        M4D W;
        EXPECT_EQ(w.Apply(&W, tip, tipEntry), 0);
        // The wrapped angle must be written back to the modifier as well as to LastAngles, since
        // the next call goes on from the modifier.
        EXPECT_NEAR(tipEntry->modifier->rotations[0].x, r.out, 1e-5f);
        EXPECT_NEAR(w.LastAngles.x, r.out, 1e-5f);
    }
}

TEST_F(NodeFXTest, WheelRollsByTheDistanceAndItsDirection) {
    // The wheel measures its movement in the parent's axes. With an identity parent these are the
    // world's, so the distances below can be read off directly.
    armEntry->world = M4D();
    CNodeFX_Wheel w(0, nullptr);
    w.Radius = 5;
    w.Rotation = V3D(1, 0, 0);
    w.Roll = V3D(0, 0, 2);
    tipEntry->matrixFrame = 99;
    tipEntry->world = At(V3D(0, 0, 0));

    // Not moved: only the roll (2 rad/s for 0.05 s).
    M4D W = At(V3D(0, 0, 0));
    w.Apply(&W, tip, tipEntry);
    ASSERT_NE(tipEntry->modifier, nullptr);
    EXPECT_EQ(tipEntry->modifier->kind, 1u);
    // The modifier did not exist before; Apply made it. The z angle is 2 rad/s times the 0.05 s of
    // scaledElapsed, and x stays 0 because the place did not change.
    ExpectNear(w.LastAngles, V3D(0, 0, 0.1f));
    EXPECT_FALSE(tipEntry->modifier->rotations[0].flags & EulerRotation::kZero);
    EXPECT_EQ(W.GetTranslation(), V3D(0, 0, 0)); // no jitter without noise speeds
    tipEntry->matrixFrame = RenderFrameCounter(); // stored as the scene graph does

    // 10 forward along x: a turn of 10 / 5; 10 back: the same turn undone.
    NextFrame(50);
    W = At(V3D(10, 0, 0));
    w.Apply(&W, tip, tipEntry);
    ExpectNear(w.LastAngles, V3D(2, 0, 0.2f));
    // Apply compares the new matrix with the stored one and does not store it itself. Without this
    // line and the next, the way back would be measured from the old origin and come out as no
    // distance.
    tipEntry->world = W;
    tipEntry->matrixFrame = RenderFrameCounter();
    NextFrame(50);
    W = At(V3D(0, 0, 0));
    w.Apply(&W, tip, tipEntry);
    // The x angle is 2 - 10 / 5 = 0, while z has grown by a third step of 0.1: the steady roll
    // does not depend on the direction of travel.
    ExpectNear(w.LastAngles, V3D(0, 0, 0.3f));

    // Already applied this frame: nothing changes.
    tipEntry->matrixFrame = RenderFrameCounter();
    W = At(V3D(50, 0, 0));
    w.Apply(&W, tip, tipEntry);
    ExpectNear(w.LastAngles, V3D(0, 0, 0.3f));

    // In the parent's axes: a parent turned half round makes +x motion backward.
    armEntry->world.SetRotationY(3.14159265f);
    // Lets the wheel run again in the same frame: Apply skips an entry whose matrixFrame equals
    // the present frame number. Roll and the angles are then cleared so the turn below comes from
    // the distance alone.
    tipEntry->matrixFrame = RenderFrameCounter() - 1;
    w.Roll = V3D(0, 0, 0);
    tipEntry->modifier->rotations[0].SetAngles(0, 0, 0);
    tipEntry->world = At(V3D(0, 0, 0));
    W = At(V3D(10, 0, 0));
    w.Apply(&W, tip, tipEntry);
    // World +10 along x is -10 in the half-turned parent's axes, so the turn is -10 / 5 = -2.
    EXPECT_NEAR(w.LastAngles.x, -2.0f, 1e-4f);

    // Not built in the frame before, its stored place is stale: no rolling.
    tipEntry->matrixFrame = RenderFrameCounter() - 3;
    // Three frames back is more than one, so the 30 units between the two places count as a jump
    // and not as travel; they would otherwise add a turn of 30 / 5 = 6 in size.
    W = At(V3D(30, 0, 0));
    w.Apply(&W, tip, tipEntry);
    EXPECT_NEAR(w.LastAngles.x, -2.0f, 1e-4f);

    // Switched off it changes nothing.
    w.SetEnabled(false);
    tipEntry->matrixFrame = 0;
    W = At(V3D(40, 0, 0));
    w.Apply(&W, tip, tipEntry);
    EXPECT_NEAR(w.LastAngles.x, -2.0f, 1e-4f);
}

TEST_F(NodeFXTest, WheelJitterMovesTheMatrixInItsOwnAxes) {
    CNodeFX_Wheel w(0, nullptr);
    w.Radius = 0;
    w.NoiseVel = V3D(1, 0, 0);
    w.NoiseAmt = V3D(3, 0, 0);
    w.NoiseStart = 1000 + 20000; // phase 0 at the present game time
    // At a speed of 1 rad/s, 1.571 s is about half of pi. The sine is then 1 and the offset is the
    // full NoiseAmt of 3.
    RenderClock().gameTimeMs += 1571; // a quarter period on: sin = 1
    tipEntry->matrixFrame = 99;
    // W itself is left unturned. The offset has to follow the axes of the entry's stored matrix,
    // and the quarter turn makes it appear along the world's z instead of x.
    tipEntry->world.SetRotationY(3.14159265f / 2); // its x axis lies along the world's z
    M4D W = At(V3D(0, 0, 0));
    w.Apply(&W, tip, tipEntry);
    const M4D& own = tipEntry->world;
    ExpectNear(W.GetTranslation(), V3D(3 * own.m[0], 3 * own.m[1], 3 * own.m[2]), 1e-3f);
    // The absolute value leaves open which way the quarter turn sends the x axis; the check before
    // it has fixed the sign from the matrix.
    EXPECT_NEAR(std::fabs(W.GetTranslation().z), 3.0f, 1e-3f);
    // A skipped frame restarts the phase.
    tipEntry->matrixFrame = RenderFrameCounter() - 5;
    w.Apply(&W, tip, tipEntry);
    EXPECT_GE(w.NoiseStart, uint32_t(RenderClock().gameTimeMs));
}

// ---- the spring ----

TEST_F(NodeFXTest, SpringWithoutParentOnlyTurnsByTheXSetting) {
    CNodeFX_Spring s(0, nullptr);
    M4D W = At(V3D(1, 2, 3));
    s.Apply(&W, root, rootEntry);
    EXPECT_EQ(W.GetTranslation(), V3D(1, 2, 3));
    // m[5] is the y part of the matrix's y axis, so 1 means no turn about x. RotX is in degrees:
    // at 90 this part falls to 0 and the z part, m[6], reaches 1 in size, while the position
    // stays.
    EXPECT_EQ(W.m[5], 1.0f);
    GetNodeFXSpringVars().RotX = 90;
    s.Apply(&W, root, rootEntry);
    EXPECT_NEAR(W.m[5], 0.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(W.m[6]), 1.0f, 1e-6f);
    ExpectNear(W.GetTranslation(), V3D(1, 2, 3));
}

TEST_F(NodeFXTest, RestingSpringStaysOnItsTarget) {
    armEntry->world = At(V3D(0, 0, 0));
    CNodeFX_Spring s(1, nullptr);
    // With full damping kept, no pull, and no gravity or wind in tuning 1, nothing may move the
    // node. Any drift over the five frames would come from the stepping itself.
    s.Damping = 1;
    s.Spring = 0;
    for (int i = 0; i < 5; ++i) {
        // Apply writes its result into the matrix, so each frame needs a fresh animated one, as an
        // animation would supply.
        M4D W = At(V3D(0, -10, 0));
        s.Apply(&W, tip, tipEntry);
        ExpectNear(W.GetTranslation(), V3D(0, -10, 0));
        ExpectNear(s.CurPosition, V3D(0, -10, 0));
        // 60 ms is longer than the 50 ms period, so every frame reaches a new step.
        NextFrame(60);
    }
}

// A node held off its animated place turns by the torsion's share of the
// angle between the two, about their common normal, whatever the torsion.
TEST_F(NodeFXTest, SwungSpringTurnsByItsTorsionShareOfTheAngle) {
    armEntry->world = At(V3D(0, 0, 0));
    for (float torsion : {1.0f, 0.5f, 0.8f})
        for (float a : {0.02f, 0.7f, 2.5f}) {
            CNodeFX_Spring s(1, nullptr);
            s.Damping = 1;
            s.Spring = 0;
            s.Torsion = torsion;
            M4D W = At(V3D(0, -10, 0));
            s.Apply(&W, tip, tipEntry);
            // P lies on the circle of radius 10 round the parent, at angle a from straight down.
            // DistMin and DistMax are both 1, so a point at another distance would be moved back
            // to 10 and the check on the position would fail.
            const V3D P(10 * std::sin(a), -10 * std::cos(a), 0);
            // Equal previous and present positions mean no speed, so with Damping 1 and Spring 0
            // the next step leaves the node at P.
            s.PrevPosition = s.CurPosition = P;
            NextFrame(60);
            W = At(V3D(0, -10, 0));
            s.Apply(&W, tip, tipEntry);
            ExpectNear(W.GetTranslation(), P);
            // Pivot halfway: the node's offset from (0, -5, 0) against straight down.
            const V3D u = (P - V3D(0, -5, 0)).Normalized();
            // Half the turn about z, as a quaternion takes it. For a = 0.7, u.y is -0.380, the
            // angle from straight down is 1.181, and a torsion of 0.5 makes a turn of 0.590, so h
            // is -0.295.
            const float h = -torsion * std::acos(-u.y) * 0.5f, z = std::sin(h), w = std::cos(h);
            // The rotation matrix of the quaternion (0, 0, z, w): 1 - 2zz is the cosine of the
            // whole turn and 2zw its sine. Rows are the node's axes, matching W.m[r * 4 + c].
            const float want[3][3] = {{1 - 2 * z * z, -2 * z * w, 0}, {2 * z * w, 1 - 2 * z * z, 0}, {0, 0, 1}};
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(W.m[r * 4 + c], want[r][c], 1e-5f) << "torsion " << torsion << " angle " << a;
        }
}

TEST_F(NodeFXTest, SpringPeriodRealignsAfterALateCall) {
    armEntry->world = At(V3D(0, 0, 0));
    CNodeFX_Spring s(1, nullptr);
    M4D W = At(V3D(0, -10, 0));
    s.Apply(&W, tip, tipEntry); // starts at 1000: period 1000..1050
    EXPECT_EQ(s.PeriodStart, 1000u);
    EXPECT_EQ(s.PeriodEnd, 1050u);
    NextFrame(180); // 130 ms after the period's end
    const uint32_t now = uint32_t(RenderClock().gameTimeMs);
    W = At(V3D(0, -10, 0));
    s.Apply(&W, tip, tipEntry);
    // The call comes at 1180, 130 ms late. Whole periods are dropped, 130 - 2 * 50 = 30, so the
    // new period runs from 1150 to 1200 and still contains the present time.
    EXPECT_EQ(s.PeriodStart, now - 30);
    EXPECT_EQ(s.PeriodEnd, now + 20);
    // A period of 0 or less counts as 1 ms: no division by zero.
    GetNodeFXSpringVars().MSec = 0;
    // 50 ms on, at 1230, the period that ended at 1200 is over, so the next one starts with the
    // new length.
    NextFrame(50);
    s.Apply(&W, tip, tipEntry);
    EXPECT_EQ(s.PeriodEnd - s.PeriodStart, 1u);
    EXPECT_TRUE(std::isfinite(W.GetTranslation().y));
}

TEST_F(NodeFXTest, SpringRestartsAfterAMissedFrameUnlessOnTheMenuClock) {
    armEntry->world = At(V3D(0, 0, 0));
    for (bool menu : {false, true}) {
        SCOPED_TRACE(menu);
        CNodeFX_Spring s(2, nullptr);
        if (menu)
            s.Flags |= NODEFX_MENU_TIMER;
        M4D W = At(V3D(0, -10, 0));
        s.Apply(&W, tip, tipEntry);
        s.CurPosition = V3D(3, -9, 0); // swinging
        // The clock does not move with the frame number, so no period ends in between. Whatever
        // happens to the position comes from the missed frame alone.
        RenderFrameCounter() += 2;     // a frame without it
        W = At(V3D(0, -10, 0));
        s.Apply(&W, tip, tipEntry);
        // Restarted, it steps from rest on its target; on the menu clock it keeps its swing.
        ExpectNear(s.CurPosition, menu ? V3D(3, -9, 0) : V3D(0, -10, 0));
    }
}

TEST_F(NodeFXTest, BoxBouncesAndDistanceLimits) {
    CNodeFX_Spring s(0, nullptr);
    s.Bounce = 0.5f;
    s.CBoxMin = V3D(-1, -1, -1);
    s.CBoxMax = V3D(1, 1, 1);
    s.Velocity = V3D(4, 0, 2);
    M4D W = At(V3D(0, -10, 0));
    V3D x(5, -10, 0.5f);
    // The box lies round the target (0, -10, 0), so x = 5 is cut to 1. The velocity of 4 on that
    // axis, reversed and halved by Bounce, becomes an impulse of -2; z is inside the box, so its
    // velocity of 2 adds nothing.
    s.ConstrainToBox(&x, V3D(0, -10, 0), W, true);
    ExpectNear(x, V3D(1, -10, 0.5f));
    ExpectNear(s.Impulse, V3D(-2, 0, 0)); // only the axis that left the box
    V3D y(5, -10, 0);
    // With the last argument false the place is still limited but there is no bounce, so the
    // impulse keeps the value from the call before.
    s.ConstrainToBox(&y, V3D(0, -10, 0), W, false);
    ExpectNear(s.Impulse, V3D(-2, 0, 0));
    // In the node's own axes: turned a quarter about y, its x runs along -z.
    W.SetRotationY(3.14159265f / 2);
    V3D z(0, 0, -5);
    // The world offset of -5 along z is +5 along the node's own x, which the box cuts to 1; turned
    // back into the world this is z = -1.
    s.ConstrainToBox(&z, V3D(0, 0, 0), W, false);
    ExpectNear(z, V3D(0, 0, -1));

    // The limits are factors of the animated distance from parent Q to target T, here 10: nearer
    // than 5 is pushed out to 5, farther than 20 pulled in to 20, and 12 is left as it is. The
    // direction from Q is kept.
    s.DistMin = 0.5f;
    s.DistMax = 2;
    const V3D T(0, -10, 0), Q(0, 0, 0);
    const struct {
        V3D in, out;
    } rows[] = {{V3D(0, -30, 0), V3D(0, -20, 0)}, {V3D(0, -2, 0), V3D(0, -5, 0)}, {V3D(0, -12, 0), V3D(0, -12, 0)}};
    for (const auto& r : rows) {
        V3D p = r.in;
        s.ConstrainDistance(&p, T, Q);
        ExpectNear(p, r.out);
    }
}

TEST_F(NodeFXTest, ClampedMovesPushASpringParentAndWindPushesTheNode) {
    armEntry->world = At(V3D(0, 0, 0));
    auto* parentSpring = new CNodeFX_Spring(0, nullptr);
    armEntry->nodeEffect = parentSpring; // the entry owns it
    CNodeFX_Spring s(4, nullptr); // the sign: transfer 0.8
    // Gravity and wind would add to the movement, so both are off and the parent's impulse stems
    // from the limits alone.
    s.Gravity = 0;
    s.Wind = 0;
    M4D W = At(V3D(0, -10, 0));
    s.Apply(&W, tip, tipEntry);
    // Pulled out to 20 below: the limits bring it back to 10, the parent feels 10 x 0.8.
    s.CurPosition = V3D(0, -20, 0);
    s.PrevPosition = V3D(0, -20, 0);
    NextFrame(60);
    W = At(V3D(0, -10, 0));
    s.Apply(&W, tip, tipEntry);
    // The push points the way the child was pulling, away from the parent, and not the way it was
    // moved back.
    ExpectNear(parentSpring->Impulse, V3D(0, -8, 0));
    // A parent that is no spring feels nothing.
    CNodeFX_Spring::TransferToParent(rootEntry, V3D(1, 0, 0));
    CNodeFX_Spring::TransferToParent(nullptr, V3D(1, 0, 0));

    CWind& wind = GetWind();
    // The wind is shared by the program and TearDown does not restore it, so the vector is put
    // back at the end of the test.
    const V3D savedVector = wind.vector;
    wind.vector = V3D(2, 0, 0);
    V3D impulse(0, 0, 0);
    const V3D at(10, 0, 20);
    s.AddWind(&impulse, at, 1);
    // The gust depends on the place, so the test asks for it at the same point and expects no
    // fixed number. It scales the push between a quarter and the full amount: for g = 0 the x
    // impulse is 0.75, for g = 1 it is 3.
    const float g = wind.GustAt(at);
    ExpectNear(impulse, V3D((g * 0.75f + 0.25f) * 1.5f * 2, 0, 0));
    impulse = V3D(0, 0, 0);
    s.AddWind(&impulse, at, 0);
    EXPECT_EQ(impulse, V3D(0, 0, 0));
    wind.vector = savedVector;
}

TEST_F(NodeFXTest, OverrideTunesMatchingNodesAndStaysWhenSwitchedOff) {
    armEntry->world = At(V3D(0, 0, 0));
    tip->SetName("BoardLeft");
    CNodeFX_Spring s(1, nullptr);
    CNodeFX_Spring other(1, nullptr);
    NodeFXSpringVars& v = GetNodeFXSpringVars();
    v.Debug = 1;
    v.Damp1 = 0.3f;
    v.Gravity = 2;
    // The casts hold because these two settings are string settings, as the table in the next test
    // lists them.
    auto* mask = static_cast<cSGvar*>(FindGvar("NodeFXSpringMask"));
    auto* box = static_cast<cSGvar*>(FindGvar("NodeFXSpringBoxMin"));
    // The mask matches "BoardLeft" without regard to case but not "Arm", so the spring applied to
    // that node keeps its own damping of 0.7.
    mask->SetValue("board*");
    box->SetValue("-1 -2");
    M4D W = At(V3D(0, -10, 0));
    s.Apply(&W, tip, tipEntry);
    arm->SetName("Arm");
    M4D W2 = At(V3D(0, -10, 0));
    other.Apply(&W2, arm, armEntry);
    EXPECT_FLOAT_EQ(s.Damping, 0.3f);
    EXPECT_FLOAT_EQ(s.Gravity, 2.0f);
    // The text gave two numbers; the missing third reads as 0. CBoxMax was not set here and takes
    // the setting's default of 100, replacing the unlimited box of tuning 1.
    EXPECT_EQ(s.CBoxMin, V3D(-1, -2, 0));
    EXPECT_EQ(s.CBoxMax, V3D(100, 100, 100));
    EXPECT_FLOAT_EQ(other.Damping, 0.7f);
    // The override writes into the spring's own fields. Switching it off stops further writes, so
    // 0.9 is not taken, but it does not bring back the 0.7 from before.
    v.Debug = 0;
    v.Damp1 = 0.9f;
    s.Apply(&W, tip, tipEntry);
    EXPECT_FLOAT_EQ(s.Damping, 0.3f);
    // Both strings go back to their defaults, which the next test checks.
    mask->SetValue("*");
    box->SetValue("-100 -100 -100");
}

TEST_F(NodeFXTest, SpringSettingsAreDeclaredWithTheirDescriptions) {
    const GvarRow rows[] = {
        {"NodeFXSpringBounce", GVAR_TYPE_FLOAT, 0, "0"},
        {"NodeFXSpringGravity", GVAR_TYPE_FLOAT, 0, "0"},
        {"NodeFXSpringMovDamp", GVAR_TYPE_STRING, 0, "1 1 1"},
        {"NodeFXSpringBoxMin", GVAR_TYPE_STRING, 0, "-100 -100 -100"},
        {"NodeFXSpringBoxMax", GVAR_TYPE_STRING, 0, " 100  100  100"},
        {"NodeFXSpringWind", GVAR_TYPE_FLOAT, 0, "1.5"},
        {"NodeFXSpringTransfer", GVAR_TYPE_FLOAT, 0, "1"},
        {"NodeFXSpringDamp2", GVAR_TYPE_FLOAT, 0, "0.6"},
        {"NodeFXSpringDamp1", GVAR_TYPE_FLOAT, 0, "0"},
        {"NodeFXSpringSprng", GVAR_TYPE_FLOAT, 0, "0.6"},
        {"NodeFXSpringRot", GVAR_TYPE_FLOAT, 0, "0.5"},
        {"NodeFXSpringPiv", GVAR_TYPE_FLOAT, 0, "0.5"},
        {"NodeFXSpringRotX", GVAR_TYPE_FLOAT, 0, "0"},
        {"NodeFXSpringMSec", GVAR_TYPE_INT, 0, "50"},
        {"NodeFXSpringDebug", GVAR_TYPE_INT, 0, "0"},
        {"NodeFXSpringMask", GVAR_TYPE_STRING, 0, "*"},
    };
    CheckGvarTable(rows);
    // Matched to the rows by position. A setting added to one table needs its entry at the same
    // place in the other, since the loop runs over the number of rows and would read past a
    // shorter list.
    const char* const descriptions[] = {
        "NodeFX Spring bounce", "NodeFX Spring gravity", "NodeFX Spring move damp", "NodeFX Spring cbox min",
        "NodeFX Spring cbox max", "NodeFX Spring wind factor", "NodeFX Spring transfer factor",
        "NodeFX Spring damp 2 (global damp)", "NodeFX Spring damp 1 (spring elas)",
        "NodeFX Spring coef 1 (spring coef)", "NodeFX Spring rotation coef.", "NodeFX Spring rotation pivot point",
        "NodeFX Spring rotation x (deg)", "NodeFX Spring calc. period (msec)", "NodeFX Spring override (0/1)",
        "NodeFX Spring override filter (ie: Node*)"};
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i)
        EXPECT_STREQ(FindGvar(rows[i].name)->GetDescriptor(), descriptions[i]) << rows[i].name;
}

} // namespace

namespace {

// Kept outside the fixture because the sink is a plain function with no object to write to. Tests
// clear it before each drawing they want to look at.
std::vector<uint32_t> g_drawn;

// Notes one colour for each primitive and ignores its points. The top byte is masked off, so the
// checks do not depend on the alpha value.
void Collect(const V3D*, int, uint32_t colour) {
    g_drawn.push_back(colour & 0xFFFFFF);
}

bool Drew(uint32_t colour) {
    for (uint32_t c : g_drawn)
        if (c == colour)
            return true;
    return false;
}

TEST_F(NodeFXTest, DebugDisplayGrowsWithItsLevel) {
    SetDebugPrimitiveSink(Collect);
    armEntry->world = At(V3D(0, 0, 0));
    tipEntry->world = At(V3D(0, -40, 0));
    CNodeFX_Wheel wheel(0, nullptr);
    CNodeFX_Spring spring(4, nullptr);
    // A reference to the shared setting, so assigning to level changes what DebugDraw sees; it is
    // set back to 0 at the end.
    int& level = GetModelDebugVars().R_ShowNodeFX;
    size_t previous = 0;
    for (int l = 0; l <= 3; ++l) {
        SCOPED_TRACE(l);
        level = l;
        g_drawn.clear();
        wheel.DebugDraw(tipEntry);
        if (l == 0) {
            EXPECT_TRUE(g_drawn.empty());
            continue;
        }
        // previous starts at 0, so level 1 must draw something, and each level after it must draw
        // more than the one below.
        EXPECT_GT(g_drawn.size(), previous);
        previous = g_drawn.size();
        EXPECT_TRUE(Drew(0x98FB98));
        EXPECT_EQ(Drew(0xFF9912), l >= 3); // the rolling radius
    }
    // The spring: blue, yellow while the override applies to its node; its box at level 3 only.
    tip->SetName("Board");
    // The override mask is "*" here, so the debug setting alone decides whether it applies to this
    // node.
    for (int debug : {0, 1}) {
        GetNodeFXSpringVars().Debug = debug;
        level = 3;
        g_drawn.clear();
        spring.DebugDraw(tipEntry);
        EXPECT_EQ(Drew(0xFFFF00), debug == 1);
        EXPECT_TRUE(Drew(0x0000FF)); // its sphere, or the triad's z axis
        EXPECT_TRUE(Drew(0x00FFFF));
        // 0x00FFFF is the box's colour: present at level 3 and gone at level 2. The level is
        // raised again at the top of the loop for the second round.
        level = 2;
        g_drawn.clear();
        spring.DebugDraw(tipEntry);
        EXPECT_FALSE(Drew(0x00FFFF));
    }
    level = 0;
    // Takes Collect out again, so drawing in later tests does not end up in g_drawn.
    SetDebugPrimitiveSink(nullptr);
}

} // namespace

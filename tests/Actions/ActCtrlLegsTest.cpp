// Leg adjustment and angle modifiers of the action controller. The ground is
// a level segment test that records where it was probed and answers a height
// per side of x = 0; the foot lift tables come from the class's own sweep.
#include "ActionsTestUtil.h"

#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/LevelWorld.h"

#include <cmath>

// Read at run time, so the expected follower speeds hold for whatever value the game has set.
extern float g_CharDispFBL;

namespace {

std::vector<V3D> g_probes;
float g_groundLeft = -5.0f, g_groundRight = -8.0f; // heights at x > 0 and x < 0

// The probe is noted before the height test, so misses are counted too. A start at exactly x = 0
// takes the right side's height. A probe from 10.9 down to -10.9 hits ground at -8, while ground
// above the start or below the end gives no hit.
bool Ground(const V3D& start, const V3D& end, V3D* point, sWorldLineHit*, unsigned) {
    g_probes.push_back(start);
    const float y = start.x > 0.0f ? g_groundLeft : g_groundRight;
    if (y > start.y || y < end.y)
        return false;
    *point = V3D(start.x, y, start.z);
    return true;
}

// Stands in for a walking character. The heading of pi/2 is the one at which the foot pairs are
// not turned, so expected points can be read straight from the pairs. Both clocks stand still:
// time moves only through the steps a test passes in.
struct LegOwner : cActCtrlOwner {
    CModeloHandle model;
    V3D position{0, 0, 0}, angles{0, float(M_PI / 2), 0};
    bool falling = false;
    const char* GetActOwnerName() const override { return "Walker"; }
    CModeloHandle* GetActModel() override { return &model; }
    float GetActWorldTime() const override { return 10.0f; }
    float GetActClockTime() const override { return 10.0f; }
    bool IsActWalkChar() const override { return true; }
    V3D GetActPosition() const override { return position; }
    V3D GetActAngles() const override { return angles; }
    bool IsActFalling() const override { return falling; }
    const char* GetActSuffix() const override { return "Walk"; }
};

class ActCtrlLegsTest : public ActionsTest {
protected:
    static constexpr const char* kLegs = "Models/Test/Legs.M3D";

    void SetUp() override {
        ActionsTest::SetUp();
        // Floor at -10; the left foot's table index is 1, the right one's 8 (see the foot lift tests).
        RegisterMemoryModel(kLegs, {{"DC_Root", At(0, 40, 0)},
                                    {"DC_Floor", At(0, 30, 0)},
                                    {"LFoot", At(5, -6.5f, 0)},
                                    {"RFoot", At(-5, 0, 0)},
                                    {"Spine", At(0, 20, 0)}});
        c = GetActClassList()->CreateClass("Legs");
        c->SetModelFilePath(kLegs);
        const char* left = "LFoot";
        const char* right = "RFoot";
        c->AccessLeftFootNode(&left, true);
        c->AccessRightFootNode(&right, true);
        c->FootNodeDist = 2.0f;
        c->FootCheck = 10.9f;
        relax = c->CreateAction("Relax");
        relax->SetAnimFile(kWalk);
        relax->isLoop = true;
        relax->FKMethod = 1;
        c->DefAction = relax;
        // Must come after the foot nodes, the two distances and the animation, because the sweep
        // for the foot lift tables works from them.
        c->PrecalcFK();
        // The key "Walk" is the suffix the owner reports. The pair puts the left foot at x = 10
        // and the right one at x = -10.
        c->GetFootPosCheck().Add("Walk", 10, 0, -10, 0);
        // The owner has a model handle of its own, apart from the class's model.
        owner.model.Load(kLegs);
        // The probes and ground heights are globals, so each test has to start them afresh.
        g_probes.clear();
        g_groundLeft = -5.0f;
        g_groundRight = -8.0f;
        SetWorldLine3DTestHook(Ground);
    }
    void TearDown() override {
        // The controller goes first, since it refers to the class and the owner. Deleting null is
        // harmless if a test made none.
        delete ctrl;
        SetWorldLine3DTestHook(nullptr);
        ActionsTest::TearDown();
    }
    // Does not free an earlier controller; a test that calls it twice must delete the first
    // itself.
    void Make() { ctrl = new cActCtrl(&owner, c); }
    float Height() const { return ctrl->GetLegFollower(cActCtrl::LEG_HEIGHT).value; }
    float HeightTarget() const { return ctrl->GetLegFollower(cActCtrl::LEG_HEIGHT).target; }

    LegOwner owner;
    cActClass* c = nullptr;
    cActionMove* relax = nullptr;
    cActCtrl* ctrl = nullptr;
};

} // namespace

TEST_F(ActCtrlLegsTest, TargetsAreProbedOnlyAfterMoreThanAFifthOfASecond) {
    Make();
    ASSERT_TRUE(ctrl->HasNodeModifiers()); // a walking character with both foot nodes
    // Four steps of 0.05 make 0.2, and the comparison is strict, so the fifth step is the one that
    // probes.
    for (int i = 0; i < 4; ++i)
        ctrl->UpdateLegs(0.05f);
    EXPECT_EQ(ctrl->GetLegTimer(), 0.2f); // exactly 0.2: waits
    EXPECT_TRUE(g_probes.empty());
    EXPECT_EQ(HeightTarget(), 0.0f);
    ctrl->UpdateLegs(0.05f);
    // One probe for each foot, left first, and the timer starts again from 0.
    ASSERT_EQ(g_probes.size(), 2u);
    EXPECT_EQ(ctrl->GetLegTimer(), 0.0f);
    // Heading pi/2: the pairs are not turned; probes span FootCheck above and below the base.
    EXPECT_NEAR(g_probes[0].x, 10.0f, 1e-4f);
    EXPECT_NEAR(g_probes[1].x, -10.0f, 1e-4f);
    EXPECT_NEAR(g_probes[0].y, 10.9f, 1e-4f);
    // The lower foot sets the height; each foot's lift above it picks its table entry.
    EXPECT_EQ(HeightTarget(), -8.0f);
    // The ground is at -5 on the left and -8 on the right. With the body at -8 the left foot needs
    // a lift of 3 and the right one none.
    EXPECT_NEAR(ctrl->GetLegFollower(cActCtrl::LEG_0).target, c->GetLeftFootLift(3.0f), 1e-6f);
    EXPECT_NEAR(ctrl->GetLegFollower(cActCtrl::LEG_1).target, c->GetRightFootLift(0.0f), 1e-6f);
    EXPECT_GT(ctrl->GetLegFollower(cActCtrl::LEG_0).target, 0.9f);
    EXPECT_EQ(ctrl->GetLegFollower(cActCtrl::LEG_1).target, 0.0f);
    // The follower speed is the action's LegsSpeed times CharDispFBL.
    const float speed = relax->LegsSpeed * g_CharDispFBL;
    // A follower moves by (target - value) * speed * step. From 0 towards -8 the first step is
    // therefore -8 * speed * 0.05.
    EXPECT_NEAR(Height(), -8.0f * speed * 0.05f, 1e-4f);
    EXPECT_EQ(ctrl->YModelDisp, Height());
    // Modifier 2 carries the left foot's lift, the only one with a target above 0 here.
    EXPECT_GT(ctrl->GetNodeModifier(2)->time, 0.0f);

    // The ground moves, but the targets wait for the next probe.
    g_groundRight = -3.0f;
    const float before = Height();
    // Taken in full, 0.3 would pass the 0.2 limit and probe at once. The timer reading 0.05 shows
    // the clamp, and the target stays at -8 although the right side has risen.
    ctrl->UpdateLegs(0.3f); // clamped to 0.05
    EXPECT_EQ(HeightTarget(), -8.0f);
    EXPECT_NEAR(ctrl->GetLegTimer(), 0.05f, 1e-6f);
    EXPECT_NEAR(Height(), before + (-8.0f - before) * speed * 0.05f, 1e-4f);
}

TEST_F(ActCtrlLegsTest, FootPointByMethod) {
    owner.position = V3D(100, 0, 50);
    owner.angles = V3D(0, 0, 0); // heading turns the pairs by pi/2
    struct Case {
        int method;
        V3D left, right;
    } cases[] = {
        {1, V3D(100, 0, 60), V3D(100, 0, 40)},
        {2, V3D(105, 0, 50), V3D(95, 0, 50)},
        {3, V3D(105, 0, 10), V3D(95, 0, 10)},
        {9, V3D(100, 0, 50), V3D(100, 0, 50)}, // unknown: the character's own position
    };
    // The owner's position and the model's are separate; points taken from foot nodes need the
    // model moved as well.
    owner.model.SetPosition(owner.position);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.method);
        relax->FKMethod = k.method;
        // A new controller starts its timer at 0, so five steps give exactly one pair of probes
        // for each method.
        delete ctrl;
        Make();
        g_probes.clear();
        for (int i = 0; i < 5; ++i)
            ctrl->UpdateLegs(0.05f);
        ASSERT_EQ(g_probes.size(), 2u);
        EXPECT_NEAR(g_probes[0].x, k.left.x, 1e-3f);
        EXPECT_NEAR(g_probes[0].z, k.left.z, 1e-3f);
        EXPECT_NEAR(g_probes[1].x, k.right.x, 1e-3f);
        EXPECT_NEAR(g_probes[1].z, k.right.z, 1e-3f);
    }
}

TEST_F(ActCtrlLegsTest, MethodZeroAndFallingBringEverythingBackToZero) {
    Make();
    // One second in all, enough for several probes and for the height to come close to its target
    // of -8.
    for (int i = 0; i < 20; ++i)
        ctrl->Update(0.05f); // through the channel step
    ASSERT_LT(ctrl->YModelDisp, -7.0f);
    double left = 0;
    ASSERT_TRUE(ctrl->AccessFloat("ModLeftFootTime", &left, false));
    EXPECT_GT(left, 0.9);
    // Method 0 switches the legs off. The target is 0 one step later, while the height itself
    // returns at the follower's pace.
    relax->FKMethod = 0;
    ctrl->Update(0.05f);
    EXPECT_EQ(HeightTarget(), 0.0f);
    EXPECT_LT(ctrl->YModelDisp, -5.0f); // smoothly, not at once
    for (int i = 0; i < 200; ++i)
        ctrl->Update(0.05f);
    EXPECT_NEAR(ctrl->YModelDisp, 0.0f, 1e-3f);
    double y = -1;
    ASSERT_TRUE(ctrl->AccessFloat("YModelDisp", &y, false));
    EXPECT_EQ(y, double(ctrl->YModelDisp));
    ASSERT_TRUE(ctrl->AccessFloat("ModLeftFootTime", &left, false));
    EXPECT_NEAR(left, 0.0, 1e-3);

    relax->FKMethod = 1;
    // Falling must override a method that would otherwise probe. Ten steps last 0.5 s, long enough
    // for two rounds of probes.
    owner.falling = true;
    for (int i = 0; i < 10; ++i)
        ctrl->UpdateLegs(0.05f);
    EXPECT_EQ(HeightTarget(), 0.0f);

    // Puts the followers at 0 at once instead of letting them glide, and their speed back to 2.
    ctrl->ResetLegs();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ctrl->GetLegFollower(i).value, 0.0f);
        EXPECT_EQ(ctrl->GetLegFollower(i).speed, 2.0f);
    }
}

TEST_F(ActCtrlLegsTest, NoLegsWithoutLiftTablesOrNodeModifiers) {
    cActClass* plain = GetActClassList()->CreateClass("Plain");
    plain->SetModelFilePath(kLegs);
    plain->DefAction = plain->CreateAction("Relax");
    plain->DefAction->FKMethod = 1;
    plain->FootCheck = 10.9f;
    // The method and FootCheck are set as in the other tests, so the missing foot nodes are what
    // keeps the probes away.
    ctrl = new cActCtrl(&owner, plain); // no foot nodes: no node modifiers either
    EXPECT_FALSE(ctrl->HasNodeModifiers());
    for (int i = 0; i < 10; ++i)
        ctrl->UpdateLegs(0.05f);
    EXPECT_TRUE(g_probes.empty());
    EXPECT_EQ(ctrl->YModelDisp, 0.0f);
}

namespace {
// Gives the spine two angle sets with plainly different values, 1 for set 0 and 3 for set 1, so an
// output tells which set is at work and in what share. The leg method is 0, which leaves only the
// modifiers moving.
class AngleModifierTest : public ActCtrlLegsTest {
protected:
    void SetUp() override {
        ActCtrlLegsTest::SetUp();
        cTurnNodeTable& t = c->GetTurnNodes();
        t.GetItem(0)->SetNode("Spine");
        t.GetItem(0)->pairs[0][0] = t.GetItem(0)->pairs[0][1] = 1.0f;
        t.GetItem(0)->pairs[1][0] = t.GetItem(0)->pairs[1][1] = 3.0f;
        relax->FKMethod = 0;
        Make();
    }
    V3D Output() const {
        V3D v;
        EXPECT_TRUE(ctrl->GetModifierOutput(0, &v));
        return v;
    }
    // The smoothing curve applied twice. A blend of 0.1 gives 0.028 and then about 0.0023, while
    // 0, 0.5 and 1 stay as they are.
    static float Smooth2(float b) {
        const float g = b * b * (3 - 2 * b);
        return g * g * (3 - 2 * g);
    }
};
} // namespace

TEST_F(AngleModifierTest, PulseRisesToItsValueAndFallsOnTime) {
    V3D v;
    EXPECT_FALSE(ctrl->GetModifierOutput(0, &v)); // before the first step
    double value = 0;
    EXPECT_FALSE(ctrl->AccessFloat("Ang_00ModTime", &value, false)); // modifiers not made yet
    // A step of zero length creates the modifiers without using up time; until then their names
    // are refused.
    ctrl->UpdateModifiers(0, 0, 0.0f);
    // The time runs from 1 down to 0 at speed 2, so the pulse lasts 0.5 s. It peaks when the time
    // reaches the centre, 0.75, which is (1 - 0.75) / 2 = 0.125 s after the start.
    double t = 1, speed = 2, centre = 0.75, x = 10, y = -20, z = 0;
    ASSERT_TRUE(ctrl->AccessFloat("Ang_00ModTime", &t, true));
    ASSERT_TRUE(ctrl->AccessFloat("Ang_00ModSpeed", &speed, true));
    ASSERT_TRUE(ctrl->AccessFloat("Ang_00ModCenter", &centre, true));
    ASSERT_TRUE(ctrl->AccessVector3("Ang_00ModVal", &x, &y, &z, true));
    EXPECT_FALSE(ctrl->AccessFloat("Ang_06ModTime", &t, false));
    const float deg = float(M_PI / 180.0);
    ctrl->UpdateModifiers(0, 0, 0.0625f);
    const V3D rising = Output();
    EXPECT_GT(rising.x, 0.0f);
    EXPECT_LT(rising.x, 10 * deg);
    ctrl->UpdateModifiers(0, 0, 0.0625f); // 0.125 s: the peak
    EXPECT_NEAR(Output().x, 10 * deg, 1e-5f);
    EXPECT_NEAR(Output().y, -20 * deg, 1e-5f);
    // 0.375 s in, the time is down to 0.25: past the peak but not yet over.
    ctrl->UpdateModifiers(0, 0, 0.25f);
    EXPECT_GT(Output().x, 0.0f);
    ctrl->UpdateModifiers(0, 0, 0.125f); // 0.5 s: over
    EXPECT_EQ(Output().x, 0.0f);
    ASSERT_TRUE(ctrl->AccessFloat("Ang_00ModTime", &value, false));
    EXPECT_EQ(value, 0.0);
}

TEST_F(AngleModifierTest, SetChangeMidBlendReversesFromWhereItStands) {
    cActionMove* aim = c->CreateAction("Aim");
    aim->SetAnimFile(kWalk);
    aim->isLoop = true;
    aim->NodeModifier = 0;
    aim->AngleModifierSpeed = 1.0f;
    cActionMove* lean = c->CreateAction("Lean");
    lean->SetAnimFile(kWalk);
    lean->isLoop = true;
    lean->NodeModifier = 1;
    lean->AngleModifierSpeed = 1.0f;
    cActionMove* odd = c->CreateAction("Odd");
    odd->SetAnimFile(kWalk);
    odd->isLoop = true;
    odd->NodeModifier = 9;

    // The default action chooses no set, so the index is -1 before "Aim" plays.
    ctrl->UpdateModifiers(1, 1, 0.0f);
    EXPECT_EQ(ctrl->GetAngleSet(), -1);
    ASSERT_TRUE(ctrl->PlayAction("Aim", true, 0.0f));
    ctrl->UpdateModifiers(1, 1, 0.1f); // set 0: blend restarts from 0
    EXPECT_EQ(ctrl->GetAngleSet(), 0);
    EXPECT_NEAR(ctrl->GetAngleBlend(), 0.1f, 1e-6f);
    EXPECT_NEAR(Output().x, 1.0f * Smooth2(0.1f), 1e-5f);
    // The result is also written to the model's node, not only kept for GetModifierOutput.
    EXPECT_EQ(owner.model.GetNodeRotation(owner.model.FindNode("Spine")).x, Output().x);

    ASSERT_TRUE(ctrl->PlayAction("Lean", true, 0.0f));
    // Speed 1 had brought the blend to 0.1. Reversed it is 0.9, and the step adds 0.05, giving
    // 0.95. Smoothed, the new set's share is about 0.9998, so the output is already close to 3.
    ctrl->UpdateModifiers(1, 1, 0.05f); // reversed: 1 - 0.1, then stepped
    EXPECT_NEAR(ctrl->GetAngleBlend(), 0.95f, 1e-6f);
    const float w = Smooth2(0.95f);
    EXPECT_NEAR(Output().x, 3.0f * w + 1.0f * (1 - w), 1e-4f);
    // 0.95 + 0.1 would pass the end, so the blend is held at 1 and the old set drops out.
    ctrl->UpdateModifiers(1, 1, 0.1f);
    EXPECT_EQ(ctrl->GetAngleBlend(), 1.0f);
    EXPECT_NEAR(Output().x, 3.0f, 1e-6f);

    // A set beyond the eight pairs selects none.
    ASSERT_TRUE(ctrl->PlayAction("Odd", true, 0.0f));
    // The long step completes the blend at once, so the output is exactly 0 and not on its way
    // there.
    ctrl->UpdateModifiers(1, 1, 10.0f);
    EXPECT_EQ(ctrl->GetAngleSet(), -1);
    EXPECT_EQ(Output().x, 0.0f);
}

TEST_F(AngleModifierTest, NodeModifierNames) {
    // A marker that is not null and must not be dereferenced. It shows that the access really
    // writes null for the names beyond the last modifier.
    cBaseScriptType* o = reinterpret_cast<cBaseScriptType*>(1);
    struct Case {
        const char* name;
        bool some;
    } cases[] = {{"oWeap00", true}, {"oWeap03", true}, {"oWeap04", false}, {"oWeap99", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The name is accepted even for 04 and 99, with null as the answer, whereas the time of a
        // modifier 4 is refused outright below.
        ASSERT_TRUE(ctrl->AccessObject(k.name, &o, false));
        EXPECT_EQ(o != nullptr, k.some);
    }
    double t = 0.4;
    ASSERT_TRUE(ctrl->AccessFloat("Weap3Time", &t, true));
    EXPECT_FLOAT_EQ(ctrl->GetNodeModifier(3)->time, 0.4f);
    double r = 0;
    // The right foot's time is modifier 3 under another name, so it reads the 0.4 just written.
    ASSERT_TRUE(ctrl->AccessFloat("ModRightFootTime", &r, false));
    EXPECT_FLOAT_EQ(float(r), 0.4f);
    EXPECT_FALSE(ctrl->AccessFloat("Weap4Time", &t, true));
}

// The model mover: progress toward a node or a view's camera, end calls and the linked list.
#include "ObjectPartsTestUtil.h"

#include "Entities/Camera/ObjParts/ModMover.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "LuaInterface/Functions/PyFunction.h"

#include <cmath>
#include <vector>

namespace {

// The script callback is a plain function with no access to the fixture, so it records its calls
// in this shared list. SetUp empties it, which lets each test count end calls from zero.
std::vector<std::string>& Ends() {
    static std::vector<std::string> ends;
    return ends;
}
// While this is set, the callback writes ModOnEnd back to that entity. SetUp and TearDown both
// null it, so a later test's callback can't reach an entity of an earlier world.
cObjEntity* g_rearm = nullptr;

void TestMoverEnd(cAbstractFile* args) {
    char name[64] = "";
    args->ReadString(name, sizeof name);
    Ends().push_back(name);
    // A script that sets the end function again from inside the call.
    if (g_rearm) {
        const char* again = "!TestMoverEnd";
        g_rearm->AccessString("ModOnEnd", &again, true);
    }
}

// Only view 1 has a camera. For other views the outputs stay untouched and the result is false.
bool TestViewCamera(int view, V3D* position, V3D* angles) {
    if (view != 1)
        return false;
    *position = V3D(500, 100, 0);
    *angles = V3D(0, 1, 0);
    return true;
}

class ModMoverTest : public ObjPartsTest {
protected:
    void SetUp() override {
        ObjPartsTest::SetUp();
        // Static because the registration is handed its address and lasts beyond one test. The
        // lookup below keeps later tests from registering the same name twice.
        static NativeScriptFuncEntry entry;
        if (!FindNativeScriptFunc("TestMoverEnd"))
            RegisterNativeScriptFunc(&entry, "TestMoverEnd", &TestMoverEnd);
        Ends().clear();
        g_rearm = nullptr;
        chest = MakeObj("Chest", "Models/Box.m3d", V3D(100, 0, 0));
        Step(chest, 0.04f);
        gem = MakeObj("Gem", "Models/Box.m3d");
    }
    void TearDown() override {
        g_rearm = nullptr;
        ObjPartsTest::TearDown();
    }
    // ASSERT_TRUE leaves only this helper when it fails; the calling test is marked failed but
    // runs on.
    void SetS(cObjEntity* o, const char* name, const char* v) { ASSERT_TRUE(o->AccessString(name, &v, true)) << name; }
    void SetF(cObjEntity* o, const char* name, double v) { ASSERT_TRUE(o->AccessFloat(name, &v, true)) << name; }
    // Reads the matrix afresh on each call, so the result follows the chest's current placement.
    // EXPECT_TRUE is used because ASSERT macros can't return from a function with a value.
    V3D LidPosition() {
        M4D m;
        CModeloHandle& model = chest->GetModel();
        EXPECT_TRUE(model.GetNodeMatrix(&m, model.FindNode("Lid"), nullptr));
        return m.GetTranslation();
    }
    cObjEntity* chest = nullptr;
    cObjEntity* gem = nullptr;
};

void ExpectNear(const V3D& a, const V3D& b) {
    EXPECT_NEAR(a.x, b.x, 0.01);
    EXPECT_NEAR(a.y, b.y, 0.01);
    EXPECT_NEAR(a.z, b.z, 0.01);
}

TEST_F(ModMoverTest, RateTwoReachesTheNodeInHalfASecondAndRateMinusOneComesBack) {
    SetS(gem, "ModOnEnd", "!TestMoverEnd");
    SetS(gem, "LinkModel", "Chest,Lid");
    SetF(gem, "DeltaOffMul", 2);
    EXPECT_EQ(chest->GetMover().LinkedCount(), 1);
    const V3D lid = LidPosition();
    // 5 steps of 0.05 s at rate 2 give a progress of 0.5. Half the lid's position is the midpoint
    // only because the gem starts at the origin.
    for (int i = 0; i < 5; ++i)
        Step(gem, 0.05f);
    ExpectNear(gem->GetDrawPosition(), V3D(lid.x * 0.5f, lid.y * 0.5f, lid.z * 0.5f));
    EXPECT_TRUE(Ends().empty());
    // 7 more steps would bring progress to 1.2; it stops at 1, and the extra steps must not call
    // the end function again.
    for (int i = 0; i < 7; ++i)
        Step(gem, 0.05f);
    ExpectNear(gem->GetDrawPosition(), lid);
    ASSERT_EQ(Ends().size(), 1u);
    EXPECT_EQ(Ends()[0], "Gem");
    // The call uses up the end function, so a script must set it again for the way back.
    EXPECT_FALSE(gem->GetMover().HasEndFunction());

    // Back to 0 in one second; the end function runs again once set again.
    SetS(gem, "ModOnEnd", "!TestMoverEnd");
    SetF(gem, "DeltaOffMul", -1);
    // 10 steps at rate -1 only bring progress from 1 to 0.5, so no second end call is due yet.
    for (int i = 0; i < 10; ++i)
        Step(gem, 0.05f);
    EXPECT_EQ(Ends().size(), 1u);
    // 21 steps in all make 1.05 s, just past the start; progress is held at 0 and the gem is drawn
    // at its logic position again.
    for (int i = 0; i < 11; ++i)
        Step(gem, 0.05f);
    EXPECT_FLOAT_EQ(gem->GetMover().GetProgress(), 0.0f);
    EXPECT_EQ(Ends().size(), 2u);
    ExpectNear(gem->GetDrawPosition(), gem->GetLogicPosition());
}

// Once a mover has reached the node it is linked to, the target's own
// placement carries it along.
TEST_F(ModMoverTest, AMoverAtItsNodeFollowsTheTargetsPlacement) {
    SetS(gem, "LinkModel", "Chest,Lid");
    SetF(gem, "DeltaOffMul", 4);
    for (int i = 0; i < 6; ++i)
        Step(gem, 0.05f);
    ASSERT_FLOAT_EQ(gem->GetMover().GetProgress(), 1.0f);
    ExpectNear(gem->GetDrawPosition(), LidPosition());
    // Neither entity is stepped between this move and the check, so the drawn position must be
    // worked out from the chest's present placement.
    chest->SetPosition(V3D(300, 0, 40));
    ExpectNear(gem->GetDrawPosition(), LidPosition());
    chest->SetVelocity(V3D(0, 0, 500));
    // Only the chest is stepped: 3 x 0.04 s at speed 500 is a nominal 60 units on top of z = 40.
    // The gem must follow without an update of its own.
    for (int i = 0; i < 3; ++i)
        Step(chest, 0.04f);
    EXPECT_GT(LidPosition().z, 60.0f);
    ExpectNear(gem->GetDrawPosition(), LidPosition());
}

TEST_F(ModMoverTest, ModelAlignUnknownNodesAndBadLinkTexts) {
    int align = 1;
    ASSERT_TRUE(gem->AccessInt("UseModelAlign", &align, true));
    ASSERT_TRUE(gem->AccessInt("UseLinkAng", &align, true));
    SetS(gem, "LinkModel", "Chest,Lid");
    // Writing OffMul puts the mover at its end directly, so a single step is enough and no rate is
    // needed.
    SetF(gem, "OffMul", 1);
    Step(gem, 0.05f);
    const V3D a = chest->GetDrawAngles();
    // With both flags on, the target angles are the chest's with half a turn added to y, and at
    // full progress the gem is drawn with exactly these.
    ExpectNear(gem->GetMover().GetTargetAngles(), V3D(a.x, a.y + 3.14159265f, a.z));
    ExpectNear(gem->GetDrawAngles(), V3D(a.x, a.y + 3.14159265f, a.z));

    // An unknown node doesn't fail the write: the index becomes -1 and LinkedNode reads as empty.
    // The "x" below makes sure the read really replaces the pointer.
    SetS(gem, "LinkModel", "Chest,Nowhere");
    EXPECT_EQ(gem->GetMover().GetTargetNodeIndex(), -1);
    const char* node = "x";
    ASSERT_TRUE(gem->AccessString("LinkedNode", &node, false));
    EXPECT_STREQ(node, "");

    const size_t before = lines.size();
    // Without a comma the text is refused and a line is logged.
    const char* bad = "ChestLid";
    EXPECT_FALSE(gem->GetMover().AccessString("LinkModel", &bad, true));
    EXPECT_GT(lines.size(), before);
    // An unknown entity name is accepted but clears the target, which also takes the gem off the
    // chest's linked list.
    SetS(gem, "LinkModel", "Nobody,Lid");
    EXPECT_EQ(gem->GetMover().GetTarget(), nullptr);
    EXPECT_EQ(chest->GetMover().LinkedCount(), 0);
}

TEST_F(ModMoverTest, AViewCameraAndTheOffsetAsPosition) {
    ModMoverHooks().viewCamera = &TestViewCamera;
    int view = 1;
    ASSERT_TRUE(gem->AccessInt("TgiCamera", &view, true));
    SetF(gem, "TgiCamYDisp", 20);
    SetF(gem, "OffMul", 1);
    Step(gem, 0.05f);
    // The camera's y of 100 plus the displacement of 20 gives 120.
    ExpectNear(gem->GetDrawPosition(), V3D(500, 120, 0));
    ModMoverHooks().viewCamera = nullptr;

    int asPosition = 1;
    // With this flag OffModPos is the drawn position itself, not an offset from the target.
    ASSERT_TRUE(gem->AccessInt("OffModPosAsPos", &asPosition, true));
    double x = 7, y = 8, z = 9;
    ASSERT_TRUE(gem->AccessVector3("OffModPos", &x, &y, &z, true));
    Step(gem, 0.05f);
    ExpectNear(gem->GetDrawPosition(), V3D(7, 8, 9));
    double bad = INFINITY;
    EXPECT_FALSE(gem->AccessFloat("DeltaOffMul", &bad, true));
}

TEST_F(ModMoverTest, TheTargetsDestructionReleasesItsLinkedMovers) {
    SetS(gem, "LinkModel", "Chest,Lid");
    SetF(gem, "OffMul", 1);
    Step(gem, 0.05f);
    ASSERT_EQ(gem->GetMover().GetTarget(), chest->AsMoverOwner());
    chest->Delete();
    // The entity is gone from the world only after this update, so the chest pointer must not be
    // used from here on.
    world->Update(0.04f);
    ASSERT_EQ(world->FindEntity("Chest"), nullptr);
    EXPECT_EQ(gem->GetMover().GetTarget(), nullptr);
    Step(gem, 0.05f); // reads nothing of the dead chest (the sanitizer build shows it)
}

TEST_F(ModMoverTest, AnEndFunctionSetAgainInsideTheCallIsKept) {
    g_rearm = gem;
    SetS(gem, "ModOnEnd", "!TestMoverEnd");
    SetS(gem, "LinkModel", "Chest,Lid");
    SetF(gem, "DeltaOffMul", 10);
    // Rate 10 over 0.2 s overshoots the end in one step, yet the function runs once, even though
    // it sets itself again.
    Step(gem, 0.2f);
    ASSERT_EQ(Ends().size(), 1u);
    // This holds only if the mover drops the old function before calling it; clearing afterwards
    // would wipe the one set inside the call.
    EXPECT_TRUE(gem->GetMover().HasEndFunction());
}

} // namespace

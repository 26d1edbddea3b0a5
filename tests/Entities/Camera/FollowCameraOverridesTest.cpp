// The follow camera's scripted overrides: the entity-camera link with its
// blends, forced view parameters, and the free mode's flight, object moving,
// exit callback and target cycling.
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Entities/Camera/CameraEntities.h"
#include "Entities/Camera/CameraHooks.h"
#include "Entities/Camera/CameraVars.h"
#include "Entities/ObjEntity.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "Input/IDevice/InputActions.h"
#include "Input/IDevice/InputHandlers.h"
#include "LuaInterface/Functions/PyGvar.h"
#include "World/WorldTestUtil.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// Drives one follow camera entity through scripted calls, named properties and simulated input,
// then checks the view it leaves in its model camera. The fixture creates the camera in a fresh
// test world with a known starting pose, and a test usually issues a call or a press and then
// steps the world timer and the camera together. Script callbacks report back through two globals
// that native functions fill, so these are cleared before each test. Camera variables, hooks,
// callback texts and actions are shared state too, and are put back afterwards.
const float kOverridesPi = 3.14159265358979f;
const float kToRad = kOverridesPi / 180.0f;

std::vector<V3D> g_moves;
int g_exits = 0;
// Takes the three floats off the argument stream in x, y, z order. Each read moves the stream on,
// so the order has to match the order in which the camera writes them.
void RecordMove(cAbstractFile* args) {
    V3D v;
    args->ReadFloat(&v.x);
    args->ReadFloat(&v.y);
    args->ReadFloat(&v.z);
    g_moves.push_back(v);
}
void RecordExit(cAbstractFile*) {
    ++g_exits;
}
// Registers both recorders while globals are being constructed, so the names are known before a
// test body runs. The entries belong to a global object, which keeps the addresses handed to the
// registry valid for the whole run.
struct OverridesNatives {
    NativeScriptFuncEntry move, exit;
    OverridesNatives() {
        RegisterNativeScriptFunc(&move, "TestFreeObjMove", &RecordMove);
        RegisterNativeScriptFunc(&exit, "TestFreeCamExit", &RecordExit);
    }
} g_overridesNatives;

// Stands in for a walking character: it answers to that type's hash and still to those of its
// base, so code that selects by type accepts it without a real character being built.
class OverridesWalker : public cObjEntity {
public:
    using cObjEntity::cObjEntity;
    bool IsTypeHash(uint32_t hash) const override {
        return hash == EntityType::WalkChar || cObjEntity::IsTypeHash(hash);
    }
};

// Compares axis by axis, so the tolerance bounds each component rather than the distance. A
// tolerance of 0 demands equal values.
void ExpectOverridesNear(const V3D& a, const V3D& b, float tolerance, const char* what = "") {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

class OverrideTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Taken before anything here changes the variables, because TearDown copies it back.
        saved = CamV();
        g_moves.clear();
        g_exits = 0;
        ActionsClearAll();
        cam = static_cast<cFollowCamEntity*>(world->CreateEntity("Eye", 0, 0, 0, EntityType::FCam));
        SetOutput(V3D(0, 100, -500), V3D());
    }
    void TearDown() override {
        ActionsClearAll();
        CameraHooks() = sCameraHooks();
        // The two callback texts are reached through pointers, so they are emptied explicitly
        // instead of being left to the struct copy below.
        CamV().FreeObjMoveCallBack->SetValue("");
        CamV().SwitchFreeCameraCallBack->SetValue("");
        CamV() = saved;
        SetInputFreeCamera(false);
        WorldTest::TearDown();
    }
    // Writes the pose through the same named properties a script would use, with angles in
    // degrees, while the model camera reports radians. A failed assertion here leaves only this
    // helper, not the calling test.
    void SetOutput(const V3D& position, const V3D& degrees) {
        double x = position.x, y = position.y, z = position.z;
        ASSERT_TRUE(cam->AccessVector3("Pos", &x, &y, &z, true));
        x = degrees.x, y = degrees.y, z = degrees.z;
        ASSERT_TRUE(cam->AccessVector3("Ang", &x, &y, &z, true));
    }
    // The timer goes first, so that the camera's update sees the new step. Other entities are not
    // updated here; a test that needs that calls the world's own update.
    void Step(float dt) {
        world->GetTimer().Update(dt);
        cam->Update();
    }
    CModelCamera* Model() { return cam->GetCamera(); }
    // A "Walk" action's value for view 0 this frame and the frame before.
    void Press(const char* name, float now, float before = 0.0f) {
        const int i = FindActionIndex(ACTIONSET_WALK, name);
        ASSERT_GE(i, 0) << name;
        // Both values are written by hand: 1 after 0 is a fresh press, 1 after 1 a hold and 0
        // after 1 a release.
        GetAction(ACTIONSET_WALK, i)->current[0] = now;
        GetAction(ACTIONSET_WALK, i)->previous[0] = before;
    }
    CameraVars saved;
    cFollowCamEntity* cam = nullptr;
};

// Entity-camera link ----------------------------------------------------------------------

TEST_F(OverrideTest, LinkBlendsToTheNodeViewAndBackOut) {
    M4D node;
    node.SetIdentity();
    node.SetTranslation(V3D(300, 200, 100));
    RegisterMemoryModel("Models/Test/CamRig.m3d", {{"DC_Root", M4D()}, {"Camera01", node}});
    cObjEntity* rig = static_cast<cObjEntity*>(world->CreateEntity("Rig", 0, 0, 0, EntityType::Obj));
    rig->LoadModel("Models/Test/CamRig.m3d", 1, 1, 1, 1, 0);
    V3D nodePos, nodeAngles;
    float nodeFov = 0;
    // The expected pose is read back through the model, so the checks below don't depend on how a
    // node matrix turns into a camera pose.
    ASSERT_TRUE(rig->GetModel().GetNodeCameraPose("Camera01", &nodePos, &nodeAngles, &nodeFov, false));
    Step(0.02f);
    // The unlinked view, which serves as one end of every blend below.
    const V3D normal = Model()->position;

    // Blend-in 0: the node view at once; the near override applies while linked.
    EXPECT_EQ(Call(cam, "LinkToEntityCamera", "sfff", {"Rig", "0", "0", "7"}), 0);
    Step(0.02f);
    ExpectOverridesNear(Model()->position, nodePos, 1e-3f, "blend-in 0");
    EXPECT_NEAR(Model()->fov, nodeFov, 1e-6);
    EXPECT_EQ(Model()->nearPlane, 7.0f);
    // Blend-out 0: the next step ends the link and the override no longer applies.
    EXPECT_EQ(Call(cam, "UnlinkEntityCamera", "", {}), 0);
    Step(0.02f);
    EXPECT_FALSE(cam->IsEntityCameraLinkRunning());
    Step(0.02f);
    ExpectOverridesNear(Model()->position, normal, 1e-3f, "unlinked");
    EXPECT_NE(Model()->nearPlane, 7.0f);

    // Blend-in 2: half way after 1 s.
    Call(cam, "LinkToEntityCamera", "sfff", {"Rig", "2", "1", "0"});
    Step(1.0f);
    ExpectOverridesNear(Model()->position, (normal + nodePos) * 0.5f, 1e-2f, "half way in");
    // A linked entity that is deleted blends the link out instead of being read.
    rig->Delete();
    // Delete alone is not relied on to remove the rig; the world's update does that, and the
    // lookup below confirms it before the camera steps again.
    world->Update(0.01f);
    ASSERT_EQ(world->FindEntity("Rig"), nullptr);
    // The blend-out runs on its own 1 s: after 0.5 s the view is half way again, not at a quarter,
    // although the blend-in had only got half way.
    Step(0.5f);
    EXPECT_TRUE(cam->IsEntityCameraLinkRunning());
    // The world's own step may have started the blend-out 0.01 s earlier.
    ExpectOverridesNear(Model()->position, (normal + nodePos) * 0.5f, 5.0f, "half way out");
    Step(0.5f);
    Step(0.02f);
    EXPECT_FALSE(cam->IsEntityCameraLinkRunning());
    ExpectOverridesNear(Model()->position, normal, 1e-3f, "out");
}

TEST_F(OverrideTest, LinkToAnEntityWithoutAModelKeepsTheView) {
    world->CreateEntity("Bare", 0, 0, 0, EntityType::Obj);
    Step(0.02f);
    const V3D normal = Model()->position;
    // Other letters and bad numbers do nothing.
    Call(cam, "LinkToEntityCamera", "sff", {"Bare", "0", "0"});
    Call(cam, "LinkToEntityCamera", "sfff", {"Bare", "inf", "0", "0"});
    EXPECT_FALSE(cam->IsEntityCameraLinkRunning());
    EXPECT_GE(CountLines("WARNING : 'Eye' LinkToEntityCamera"), 1);
    // A well-formed call starts the link even though the entity has no model; with no node pose to
    // take, the view stays where it was.
    Call(cam, "LinkToEntityCamera", "sfff", {"Bare", "0", "0", "0"});
    EXPECT_TRUE(cam->IsEntityCameraLinkRunning());
    Step(0.02f);
    ExpectOverridesNear(Model()->position, normal, 1e-4f);
}

// Forced parameters -----------------------------------------------------------------------

TEST_F(OverrideTest, ForcedViewBlendsInHoldsAndBlendsOutTheShortWay) {
    // Yaw starts at -170 so that the way to 170 is 20 degrees across the half turn, against 340
    // through zero.
    SetOutput(V3D(0, 100, -500), V3D(0, -170, 0));
    Step(0.02f);
    const float fov = Model()->fov;
    // Cancelling with nothing forced does nothing.
    EXPECT_EQ(Call(cam, "CancelForcedCameraParams", "", {}), 0);
    EXPECT_FALSE(cam->IsForcedParamsRunning());
    // x y z, pitch yaw roll, fov 0 (keep), total 3, in 1, out 1.
    Call(cam, "ForceCameraParams", "ffffffffff", {"100", "100", "-500", "0", "170", "0", "0", "3", "1", "1"});
    ASSERT_TRUE(cam->IsForcedParamsRunning());
    Step(0.5f);
    // Half way from -170 to 170 through 180, not through 0.
    EXPECT_NEAR(std::fabs(Model()->angles.y), kOverridesPi, 1e-3);
    EXPECT_NEAR(Model()->position.x, 50.0f, 1e-3);
    EXPECT_NEAR(Model()->fov, fov, 1e-6) << "a forced field of view of 0 keeps it";
    // Now 1.5 s in: past the 1 s blend-in and before the blend-out, which would start at 3 - 1 = 2
    // s.
    Step(1.0f); // held
    EXPECT_NEAR(Model()->angles.y, 170 * kToRad, 1e-4);
    EXPECT_NEAR(Model()->position.x, 100.0f, 1e-3);
    // Cancelling jumps to the out phase, which blends back to the normal view.
    Call(cam, "CancelForcedCameraParams", "", {});
    Step(0.5f);
    EXPECT_NEAR(Model()->position.x, 50.0f, 1e-3);
    Step(0.5f);
    EXPECT_NEAR(Model()->position.x, 0.0f, 1e-3);
    Step(0.02f);
    EXPECT_FALSE(cam->IsForcedParamsRunning());
    // A forced field of view is used; bad numbers are refused.
    Call(cam, "ForceCameraParams", "ffffffffff", {"0", "0", "0", "0", "0", "0", "nan", "3", "0", "0"});
    EXPECT_FALSE(cam->IsForcedParamsRunning());
    // With a blend-in of 0 the first step already shows the forced value in full; it is given in
    // degrees and checked in radians.
    Call(cam, "ForceCameraParams", "ffffffffff", {"0", "0", "0", "0", "0", "0", "30", "3", "0", "0"});
    Step(0.1f);
    EXPECT_NEAR(Model()->fov, 30 * kToRad, 1e-5);
}

// Free mode -------------------------------------------------------------------------------

TEST_F(OverrideTest, FreeCamSwitchTakesTheMainTargetOnlyWhenItExists) {
    OverridesWalker* hero = new OverridesWalker("Hero", 0, 0, 0);
    cam->SetTarget(hero);
    bool on = true;
    ASSERT_TRUE(cam->AccessBool("FreeCam", &on, true));
    EXPECT_TRUE(cam->FreeCam);
    // Entering free mode drops the current target; leaving it takes the one named by MainTarget,
    // so that name must resolve first.
    EXPECT_EQ(cam->GetTarget(), nullptr);
    on = false;
    cam->AccessBool("FreeCam", &on, true);
    EXPECT_TRUE(cam->FreeCam) << "no main target: still free";
    const char* name = "Hero";
    cam->AccessString("MainTarget", &name, true);
    cam->AccessBool("FreeCam", &on, true);
    EXPECT_FALSE(cam->FreeCam);
    EXPECT_EQ(cam->GetTarget(), hero);
}

TEST_F(OverrideTest, FreeFlightMovesAndTurnsWithTheViewsActions) {
    // View 0 matches the action slot that Press writes.
    cam->SetViewIndex(0);
    cam->SetFreeCam(true);
    // With collision off, the distance flown depends on speed and time alone.
    CamV().FreeCameraCollide = 0;
    Press("Forward", 1.0f);
    Press("TurnRight", 1.0f);
    Step(0.1f);
    // Turned by 2 × 0.1, then moved 8400 × 0.25 × 0.1 along the new heading.
    EXPECT_NEAR(Model()->angles.y, 0.2f, 1e-5);
    ExpectOverridesNear(Model()->position, V3D(0, 100, -500) + V3D(std::sin(0.2f), 0, std::cos(0.2f)) * 210.0f, 0.05f);
    EXPECT_TRUE(IsInputFreeCamera());
    const int resets = InputHandlerResets();
    // A paused world flies on the application's frame step.
    world->GetTimer().SetSpeed(0.0f);
    // Turning is released so that the next move is a straight line and its length can be checked:
    // 8400 × 0.25 × 0.05 = 105.
    Press("TurnRight", 0.0f);
    const V3D before = Model()->position;
    Step(0.1f);
    ExpectOverridesNear(Model()->position, before, 1e-4f, "no frame step known");
    CameraHooks().appFrameStep = [] { return 0.05f; };
    Step(0.1f);
    EXPECT_NEAR((Model()->position - before).Length(), 105.0f, 0.05f);
    EXPECT_TRUE(std::isfinite(Model()->position.x));
    EXPECT_GT(InputHandlerResets(), resets);
}

TEST_F(OverrideTest, ObjectMovingLeavesTheCameraStillAndCallsTheScript) {
    cam->SetViewIndex(0);
    cam->SetFreeCam(true);
    CameraVars& v = CamV();
    v.FreeObjMoveSpeed = 2.0f;
    v.FreeCameraCycle = 0;
    v.FreeObjWorldCoord = 0;
    v.FreeObjMoveCallBack->SetValue("!TestFreeObjMove");
    // One step before recording the pose, so that any change seen later comes from the presses.
    Step(0.02f);
    const V3D position = Model()->position, angles = Model()->angles;
    // Holding this action sends the movement input to the object instead of the camera.
    Press("RangedAttack", 1.0f);
    Press("Forward", 1.0f);
    Press("TurnRight", 1.0f);
    Step(0.1f);
    ExpectOverridesNear(Model()->position, position, 0, "still");
    ExpectOverridesNear(Model()->angles, angles, 0, "still");
    ASSERT_EQ(g_moves.size(), 1u);
    // x = (t2 × 10 + strafe) × s with t2 = 0.1; z = forward × s.
    ExpectOverridesNear(g_moves[0], V3D(2.0f, 0.0f, 2.0f), 1e-5f);
}

TEST_F(OverrideTest, ExitCallbackOnlyOnTheReleaseOfFreeCamera) {
    cam->SetViewIndex(0);
    cam->SetFreeCam(true);
    CamV().SwitchFreeCameraCallBack->SetValue("!TestFreeCamExit");
    struct Case {
        float now, before;
        int exits;
        bool flag;
    } cases[] = {{1, 0, 0, true}, {1, 1, 0, true}, {0, 1, 1, false}, {0, 0, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.now) + " after " + std::to_string(c.before));
        Press("FreeCamera", c.now, c.before);
        Step(0.02f);
        EXPECT_EQ(g_exits, c.exits);
        EXPECT_EQ(IsInputFreeCamera(), c.flag);
    }
}

TEST_F(OverrideTest, ShotCyclesToTheNextActiveWalkingCharacter) {
    cam->SetViewIndex(0);
    OverridesWalker* a = new OverridesWalker("A", 0, 0, 0);
    // A plain object and an inactive walker sit among the candidates, so both the type test and
    // the active test have to work.
    world->CreateEntity("Prop", 0, 0, 0, EntityType::Obj);
    OverridesWalker* sleeping = new OverridesWalker("Sleeping", 0, 0, 0);
    sleeping->SetActive(false);
    OverridesWalker* b = new OverridesWalker("B", 0, 0, 0);
    cam->SetFreeCam(true);
    std::vector<cEntity*> seen;
    // Three fresh presses for two candidates: the third runs off the end of the list and leaves no
    // target.
    for (int i = 0; i < 3; ++i) {
        Press("Shot", 1.0f, 0.0f);
        Step(0.02f);
        seen.push_back(cam->GetTarget());
        Press("Shot", 1.0f, 1.0f); // held: no new press
        Step(0.02f);
        EXPECT_EQ(cam->GetTarget(), seen.back());
    }
    // In the world's list order, the inactive one and the plain object skipped.
    std::vector<cEntity*> want;
    // The expected order is read from the world's own list, so the test doesn't assume that
    // entities are listed in creation order.
    for (cEntity* e = world->GetFirstEntity(); e; e = e->GetNextEntity())
        if (e == a || e == b)
            want.push_back(e);
    want.push_back(nullptr);
    EXPECT_EQ(seen, want);
    EXPECT_TRUE(cam->FreeCam);
}

} // namespace

// The camera base entity, the camera settings and the follow camera over a
// small map-collision level: a floor and a wall the camera must keep out of.
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Entities/Camera/CameraVars.h"
#include "Entities/ObjEntity.h"
#include "GvarTableCheck.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "PhysX/MapCollisionQueryKit.h"
#include "PhysX/PhysicsScene.h"
#include "PhysX/WorldCollisionQueries.h"
#include "World/WorldTestUtil.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

const float kEntitiesPi = 3.14159265358979f;

// One entry for each OnSwitch call, the camera's name and its view index as in "Eye 0", in the
// order of the calls.
std::vector<std::string> g_switches;
// Reads must follow the order of the arguments: the 4-byte length, the name's bytes, then the view
// as a 4-byte integer. c_str() drops a terminator that the length may include.
void RecordSwitch(cAbstractFile* args) {
    uint32_t n = 0;
    args->Read(&n, 4);
    std::string name(n, '\0');
    args->Read(&name[0], int(n));
    int32_t view = 0;
    args->Read(&view, 4);
    g_switches.push_back(std::string(name.c_str()) + " " + std::to_string(view));
}
// Registration happens while globals are constructed, so the name "TestCamSwitch" can be used by
// all tests below.
struct EntitiesNatives {
    NativeScriptFuncEntry sw;
    EntitiesNatives() { RegisterNativeScriptFunc(&sw, "TestCamSwitch", &RecordSwitch); }
} g_entitiesNatives;

// A follow camera that counts the target's calls.
class CountingCam : public cFollowCamEntity {
public:
    using cFollowCamEntity::cFollowCamEntity;
    // Counts and then forwards, so the camera still moves as an ordinary follow camera while it is
    // watched.
    void StepCamera(float dt) override {
        ++steps;
        cFollowCamEntity::StepCamera(dt);
    }
    void PlaceCamera(float alpha) override {
        ++places;
        cFollowCamEntity::PlaceCamera(alpha);
    }
    int steps = 0, places = 0;
};

class CameraTest : public WorldTest {
protected:
    // The settings are saved before a test can change them. The model registered here lives in
    // memory and has a "Camera01" node 170 above its root, which gives the linking test a rig to
    // load.
    void SetUp() override {
        WorldTest::SetUp();
        saved = CamV();
        g_switches.clear();
        M4D cam;
        cam.SetIdentity();
        cam.SetTranslation(V3D(0, 170, 0));
        RegisterMemoryModel("Models/Test/Rig.m3d", {{"DC_Root", M4D()}, {"Camera01", cam}});
    }
    // Tests below write to the global settings, CamInterp and PulseVector among them; restoring
    // them here keeps the tests independent of their order.
    void TearDown() override {
        CamV() = saved;
        WorldTest::TearDown();
    }
    cCamControl* MakeCam(const char* name) {
        return static_cast<cCamControl*>(world->CreateEntity(name, 1, 2, 3, EntityType::Cam));
    }
    cFollowCamEntity* MakeFollow(const char* name) {
        return static_cast<cFollowCamEntity*>(world->CreateEntity(name, 0, 0, 0, EntityType::FCam));
    }
    cObjEntity* MakeObj(const char* name, const V3D& at = V3D()) {
        cObjEntity* o = static_cast<cObjEntity*>(world->CreateEntity(name, at.x, at.y, at.z, EntityType::Obj));
        o->SetPosition(at);
        return o;
    }
    // Reads a member as a script would. A refused read marks the test as failed and gives 0
    // instead of stopping it.
    double Float(cEntity* e, const char* member) {
        double v = 0;
        EXPECT_TRUE(e->AccessFloat(member, &v, false)) << member;
        return v;
    }
    CameraVars saved;
};

// Camera base ---------------------------------------------------------------------------

TEST_F(CameraTest, CameraMembersConvertAnglesAndRefuseBadNumbers) {
    cCamControl* cam = MakeCam("Cam");
    EXPECT_FLOAT_EQ(cam->GetCamera()->nearPlane, 100.0f);
    EXPECT_FLOAT_EQ(cam->GetCamera()->farPlane, 400000.0f);
    // -1 means that the camera serves no view.
    EXPECT_EQ(cam->GetViewIndex(), -1);
    double fov = 90;
    ASSERT_TRUE(cam->AccessFloat("Fov", &fov, true));
    EXPECT_FLOAT_EQ(cam->GetCamera()->fov, kEntitiesPi / 2);
    // The angle is stored in radians as a float, so 90 does not come back exactly; rounding to
    // four decimals takes the conversion error out.
    EXPECT_DOUBLE_EQ(std::round(Float(cam, "Fov") * 1e4) / 1e4, 90.0);
    double x = 0, y = 90, z = 0;
    ASSERT_TRUE(cam->AccessVector3("camAng", &x, &y, &z, true));
    EXPECT_NEAR(cam->GetCamera()->angles.y, kEntitiesPi / 2, 1e-6);
    // A NaN is refused and the near plane keeps its value of 100.
    double bad = std::nan("");
    EXPECT_FALSE(cam->AccessFloat("clipNear", &bad, true));
    EXPECT_FLOAT_EQ(cam->GetCamera()->nearPlane, 100.0f);
    // Only x is infinite here, yet the whole vector is refused: the position stays (1, 2, 3), with
    // no component written on its own.
    x = INFINITY;
    EXPECT_FALSE(cam->AccessVector3("camPos", &x, &y, &z, true));
    V3D p;
    cam->GetPosition(&p);
    EXPECT_EQ(p, V3D(1, 2, 3));
    // The view index is the camera's own: the world's table stays.
    int view = 2;
    ASSERT_TRUE(cam->AccessInt("UsrControl", &view, true));
    EXPECT_EQ(cam->GetViewIndex(), 2);
    EXPECT_STREQ(world->GetCameraName(2), "");
}

TEST_F(CameraTest, EntityLinkNeedsAnObjectWithAModel) {
    cCamControl* cam = MakeCam("Cam");
    cObjEntity* bare = MakeObj("Bare");
    cObjEntity* rig = MakeObj("Rig");
    rig->LoadModel("Models/Test/Rig.m3d", 1, 1, 1, 1, 0);
    Make("Plain");
    // The names fail for different reasons: no such entity, an entity that is no object, an object
    // without a model, and no name at all. The write is accepted in each case, but the link reads
    // back as empty.
    for (const char* name : {"Nobody", "Plain", "Bare", ""}) {
        SCOPED_TRACE(name);
        const char* text = name;
        ASSERT_TRUE(cam->AccessString("EntityLink", &text, true));
        // Reading replaces the pointer in text, so the check below looks at the camera's link and
        // not at the name just written.
        cam->AccessString("EntityLink", &text, false);
        EXPECT_STREQ(text, "");
        EXPECT_FALSE(cam->IsLockedOnModelCamera());
    }
    EXPECT_TRUE(cam->LinkToEntity("Rig"));
    EXPECT_STREQ(cam->GetEntityLink(), "Rig");
    EXPECT_TRUE(cam->IsLockedOnModelCamera());
    // A null name undoes the link made just above.
    EXPECT_FALSE(cam->LinkToEntity(nullptr));
    EXPECT_STREQ(cam->GetEntityLink(), "");
    EXPECT_FALSE(cam->GetCamera()->IsPerspective());
    (void)bare;
}

TEST_F(CameraTest, DestroyedCameraClearsOnlyTheViewItStillServes) {
    cCamControl* loose = MakeCam("Loose");
    cCamControl* first = MakeCam("First");
    cCamControl* second = MakeCam("Second");
    ASSERT_EQ(world->SetCamera(0, "First"), 0);
    EXPECT_EQ(GetActiveCamera(), first->GetCamera());
    // Second takes view 0 over; First is told it has none, but a script says otherwise.
    ASSERT_EQ(world->SetCamera(0, "Second"), 0);
    EXPECT_EQ(first->GetViewIndex(), -1);
    // First now claims view 0 although the world's table gives it to Second. Deleting First must
    // therefore go by the table and not by its own index, or it would take Second's view away.
    first->SetViewIndex(0);
    // This camera never had a view, so its end must not change anything for the others.
    delete loose;
    delete first;
    EXPECT_STREQ(world->GetCameraName(0), "Second");
    EXPECT_EQ(GetActiveCamera(), second->GetCamera());
    // Second does still own view 0, so this time both the view's name and the active camera are
    // cleared.
    delete second;
    EXPECT_STREQ(world->GetCameraName(0), "");
    EXPECT_EQ(GetActiveCamera(), nullptr);
}

// Settings ------------------------------------------------------------------------------

TEST(CameraVarsTest, EveryCameraVariableHasItsKindDefaultAndFlags) {
    const int cfg = GV_PRG_CFG;
    // Each row gives name, kind, flags and the default as text. Only EditorCameraFOV, CamInterp
    // and CameraFixedMode carry the flag. A new or changed default must be entered here as well.
    const GvarRow rows[] = {
        {"SelSightRadiusOn", GVAR_TYPE_FLOAT, 0, "4500"},
        {"SelSightRadiusOff", GVAR_TYPE_FLOAT, 0, "4700"},
        {"EditorCameraTopModeDistance", GVAR_TYPE_FLOAT, 0, "2500"},
        {"EditorCameraFOV", GVAR_TYPE_INT, cfg, "90"},
        {"EditorCamLightIntensity", GVAR_TYPE_FLOAT, 0, "0.3"},
        {"TestFixedCameraChar", GVAR_TYPE_STRING, 0, ""},
        {"TestFixedCameraPos", GVAR_TYPE_FLOAT, 0, "-1"},
        {"FreeCameraCollide", GVAR_TYPE_INT, 0, "1"},
        {"FreeCameraCycle", GVAR_TYPE_INT, 0, "1"},
        {"WalkCamNear", GVAR_TYPE_FLOAT, 0, "20"},
        {"WalkCamFar", GVAR_TYPE_FLOAT, 0, "200000"},
        {"FPSCamDist", GVAR_TYPE_FLOAT, 0, "20"},
        {"OutWalkCamNear", GVAR_TYPE_FLOAT, 0, "20"},
        {"OutWalkCamFar", GVAR_TYPE_FLOAT, 0, "200000"},
        {"FullCameraTest", GVAR_TYPE_INT, 0, "0"},
        {"CamInterp", GVAR_TYPE_INT, cfg, "0"},
        {"FixedLockSpeed", GVAR_TYPE_FLOAT, 0, "1"},
        {"FixedTgSpeed", GVAR_TYPE_FLOAT, 0, "150"},
        {"FixedTgSpeedOut", GVAR_TYPE_FLOAT, 0, "0.2"},
        {"SwitchCamSpeed", GVAR_TYPE_FLOAT, 0, "1"},
        {"SwitchCamFastSpeed", GVAR_TYPE_FLOAT, 0, "2"},
        {"FreeObjMoveSpeed", GVAR_TYPE_FLOAT, 0, "0"},
        {"FreeObjWorldCoord", GVAR_TYPE_INT, 0, "1"},
        {"FreeObjMoveCallBack", GVAR_TYPE_FUNCTION, 0, nullptr},
        {"SwitchFreeCameraCallBack", GVAR_TYPE_FUNCTION, 0, nullptr},
        {"CameraFixedMode", GVAR_TYPE_INT, cfg, "1"},
        {"CameraAimEntTime", GVAR_TYPE_FLOAT, 0, "10"},
        {"AreEnemiesNear", GVAR_TYPE_BOOL, 0, "false"},
        {"NumEnemiesNear", GVAR_TYPE_INT, 0, "0"},
        {"CurrentCamName", GVAR_TYPE_STRING, 0, ""},
        {"CamBobLRFactor", GVAR_TYPE_FLOAT, 0, "5e-05"},
        {"CamBobRotFactor", GVAR_TYPE_FLOAT, 0, "0.015"},
        {"CamBobLRSpeed", GVAR_TYPE_FLOAT, 0, "0.2"},
        {"CamBobMoveFactorZ", GVAR_TYPE_FLOAT, 0, "0.005"},
        {"CamBobMoveFactorX", GVAR_TYPE_FLOAT, 0, "0.005"},
        {"CamBobMoveSpeed", GVAR_TYPE_FLOAT, 0, "0.02"},
        {"CamBobBackSpeed", GVAR_TYPE_FLOAT, 0, "1"},
        {"PulseVector", GVAR_TYPE_VECTOR, 0, nullptr},
        {"UseFreeCameraCenterTarget", GVAR_TYPE_BOOL, 0, "true"},
        {"CameraFixFocus", GVAR_TYPE_FLOAT, 0, "0"},
        {"CameraFixFocusDist", GVAR_TYPE_FLOAT, 0, "500"},
        {"CameraFixFocusFov", GVAR_TYPE_FLOAT, 0, "50"},
        {"CameraFixFocusNode", GVAR_TYPE_STRING, 0, "Bip Aldric"},
        {"CameraFixFocusNodeB", GVAR_TYPE_STRING, 0, "Bip Aldric"},
        {"CameraFixAtoBFactor", GVAR_TYPE_FLOAT, 0, "0"},
        {"CameraFixFocusPulse", GVAR_TYPE_FLOAT, 0, "0"},
        {"CameraFixFocusRoll", GVAR_TYPE_FLOAT, 0, "0"},
        {"ToNextAutoChooseTime", GVAR_TYPE_FLOAT, 0, "0.5"},
    };
    CheckGvarTable(rows);
    // The row for PulseVector has no text default, so its numbers are checked here. The default
    // has four floats: three of 0.01 and a fourth of 0.
    const float* pulse = static_cast<cVGvar*>(FindGvar("PulseVector"))->GetDefault();
    EXPECT_EQ(V3D(pulse[0], pulse[1], pulse[2]), V3D(0.01f, 0.01f, 0.01f));
    EXPECT_EQ(pulse[3], 0.0f);
    // These descriptions are compared letter for letter, spelling and double spaces included, so a
    // change to the text in the table has to be repeated here.
    const std::pair<const char*, const char*> texts[] = {
        {"WalkCamFar", "default clip far  distance for characters (indoor)"},
        {"FPSCamDist", "Camera distance for Firs Person mode switch"},
        {"FullCameraTest", "Activates/deactivates de camera test."},
        {"SwitchCamFastSpeed", "Time to change the camera view (faster for the quickswitch cases) in 1/sec."},
        {"CameraFixAtoBFactor", "Fixed cam focus on action (0=NodeA .. 1=NodeB )."},
        {"FreeObjMoveCallBack", "If exist a function will be called if the mouse is pressed to move an object in 3D"},
    };
    for (const auto& t : texts)
        EXPECT_STREQ(FindGvar(t.first)->GetDescriptor(), t.second) << t.first;
    // Script classes name their parent as text, and this name must agree with the C++ base class.
    EXPECT_STREQ(cFollowCamEntity::GetScriptClass().GetParentName(), "cCamControl");
    EXPECT_STREQ(cFollowCameraModifier::GetScriptClass().GetParentName(), "cBaseScriptType");
}

// Follow camera -------------------------------------------------------------------------

// The map: a floor at y 0 and a wall across z = 400 (x -1000..1000, 0..600 high).
class FollowCamTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        // This saved holds the world query settings and hides the base fixture's member of the
        // same name, which keeps the camera settings. Both are needed, each restored by its own
        // TearDown.
        saved = GetWorldQueryVars();
        // The grid's bounds must enclose the triangles added after it: the floor reaches 2000 to
        // each side and the wall 600 up.
        map.s.grid.Setup(V3D(-2000, -500, -2000), V3D(2000, 1500, 2000), 1, 200.0f, V3D(-2000, 0, -2000),
                         V3D(2000, 0, 2000));
        map.Add(Floor(-2000, -2000, 2000, 2000, 0));
        map.Add({Tri{V3D(-1000, 0, 400), V3D(-1000, 600, 400), V3D(1000, 0, 400)},
                 Tri{V3D(-1000, 600, 400), V3D(1000, 600, 400), V3D(1000, 0, 400)}});
        CreateWorld3D();
        // The engine's world only points to the map, which remains a member of this fixture.
        GetWorld3D()->mapCollision = &map.s;
        InstallWorldCollisionQueries();
        WorldQueryVars& v = GetWorldQueryVars();
        // With the PhysX variants off, the queries go to the map's triangles, which are the only
        // geometry these tests set up.
        v.PhysxTestLine3D = v.PhysxTestSphere = v.PhysxTestSlideSphere = v.PhysxTestSlide2DSphere = v.PhysxTestBox = 0;
    }
    void TearDown() override {
        // The pointer is cleared before the world is released because the map belongs to the
        // fixture and not to the world.
        GetWorld3D()->mapCollision = nullptr;
        ReleaseWorld3D();
        SetWorldLine3DTestHook(nullptr);
        SetWorldLine3DPhysicsTestHook(nullptr);
        SetWorldShapeQueryHooks(WorldShapeQueryHooks());
        GetWorldQueryVars() = saved;
        CameraTest::TearDown();
    }
    // One world step of dt: the target's update (slots, then the placement), then the camera's.
    void Step(cObjEntity* target, cFollowCamEntity* cam, float dt) {
        // The target must be updated before the camera: its update computes the output that the
        // camera's update then hands on.
        world->GetTimer().Update(dt);
        target->Update();
        cam->Update();
    }
    struct Map : MapQueryFixture {
        // The map helper is itself a test fixture, whose TestBody is pure virtual. This empty body
        // lets it be used as a plain member.
        void TestBody() override {}
    } map;
    WorldQueryVars saved;
};

TEST_F(FollowCamTest, WithoutInterpolationTheCameraLooksAlongTheTargetWhateverAlpha) {
    cObjEntity* hero = MakeObj("Hero", V3D(0, 100, -500));
    cFollowCamEntity* cam = MakeFollow("Eye");
    cam->SetTarget(hero);
    hero->SetAnglesNoInterp(V3D(0.2f, 0.5f, 0.0f));
    for (float alpha : {0.0f, 0.4f, 1.0f}) {
        SCOPED_TRACE(alpha);
        cam->StepCamera(0.02f);
        cam->PlaceCamera(alpha);
        // The camera's yaw is the target's plus half a turn and its pitch is the target's with the
        // sign changed. The same numbers at alpha 0, 0.4 and 1 show that alpha has no effect while
        // CamInterp is off.
        EXPECT_NEAR(cam->GetOutput().angles.y, 0.5f + kEntitiesPi, 1e-5);
        EXPECT_NEAR(cam->GetOutput().angles.x, -0.2f, 1e-5);
    }
    // Behind the target: away from the way it faces, at the full distance from the pivot.
    hero->SetAngles(V3D());
    const V3D pivot = cam->GetTargetPoint();
    // With no rotation the pivot lies 50 above the target and 50 ahead of it toward -z: (0, 100,
    // -500) gives y 150 and z -550.
    EXPECT_NEAR(pivot.z, -550.0f, 1e-3);
    EXPECT_NEAR(pivot.y, 150.0f, 1e-3);
    const V3D off = cam->GetOutput().position - pivot;
    EXPECT_NEAR(off.Length(), 500.0f, 1e-2);
    EXPECT_GT(off.z, 0.0f);
    // The arm of 500 rises by 15 degrees, so the camera is 500 * sin(15°), about 129.4, above the
    // pivot.
    EXPECT_NEAR(off.y, 500.0f * std::sin(15.0f * kEntitiesPi / 180.0f), 1e-2);
}

TEST_F(FollowCamTest, AWallStopsTheCameraWhichThenGrowsBackAtRetSpd) {
    cObjEntity* hero = MakeObj("Hero", V3D(0, 100, 200));
    cFollowCamEntity* cam = MakeFollow("Eye");
    cam->SetTarget(hero);
    Step(hero, cam, 0.02f);
    // The wall at z 400 is 200 behind the target: the camera stops before it.
    const float stopped = cam->GetCurrentDistance();
    // The pivot is at z 150, 250 from the wall. Along an arm rising by 15 degrees that is 250 /
    // cos(15°), about 259, so the stopped distance must be below 300.
    EXPECT_LT(stopped, 300.0f);
    EXPECT_LT(cam->GetOutput().position.z, 400.0f - 20.0f);
    // The wall shortens only the current distance. CamDist stays the wanted one, which is what the
    // camera grows back to.
    EXPECT_EQ(cam->CamDist, 500.0f);
    // Turned round, the way is free: the distance grows by (CamDist - d) × RetSpd × dt.
    hero->SetAngles(V3D(0, kEntitiesPi, 0));
    // Read after the turn, because setting the angles has already placed the camera once and may
    // have changed the distance.
    const float before = cam->GetCurrentDistance();
    const float dt = 0.02f;
    world->GetTimer().Update(dt);
    cam->PlaceCamera(1.0f);
    // With a RetSpd of 6 and a step of 0.02 s, 12 percent of the gap closes at each placement:
    // from 250, for example, to 250 + 250 * 0.12 = 280.
    EXPECT_NEAR(cam->GetCurrentDistance(), before + (500.0f - before) * 6.0f * dt, 0.5f);
    // Each step leaves 0.88 of the gap, so after 200 steps practically nothing of it remains.
    for (int i = 0; i < 200; ++i) {
        world->GetTimer().Update(dt);
        cam->PlaceCamera(1.0f);
    }
    EXPECT_NEAR(cam->GetCurrentDistance(), 500.0f, 1.0f);
    // A script's CamDist moves the camera at once.
    double d = 250;
    ASSERT_TRUE(cam->AccessFloat("CamDist", &d, true));
    EXPECT_EQ(cam->GetCurrentDistance(), 250.0f);
}

TEST_F(FollowCamTest, SmoothingShrinksTheYawErrorFivefoldEveryTenthOfASecond) {
    // Turned on for this test only; the base fixture's TearDown puts the setting back.
    CamV().CamInterp = 1;
    cObjEntity* hero = MakeObj("Hero", V3D(0, 100, -500));
    cFollowCamEntity* cam = MakeFollow("Eye");
    cam->SetTarget(hero);
    // Turns the target without snapping the camera, so the camera starts with a yaw error of 1
    // radian that the loop then works off.
    hero->SetAnglesNoInterp(V3D(0, 1.0f, 0));
    float pitch = 0, yaw = 0;
    for (int i = 0; i < 10; ++i) {
        world->GetTimer().Update(0.01f);
        cam->StepCamera(0.01f);
        cam->PlaceCamera(0.0f);
    }
    cam->GetLookAngles(&pitch, &yaw);
    // Ten slots of 0.01 s make a tenth of a second, in which the error falls from 1 to 0.2. Each
    // slot keeps a factor of 0.2^0.1, about 0.851.
    EXPECT_NEAR(1.0f - yaw, 0.2f, 1e-3);
    // A hitch longer than 1/15 s skips the smoothing for the next slot.
    world->GetTimer().Update(0.1f);
    // The order matters: this placement sees the long step of 0.1 s, and only the slot that
    // follows jumps to the target's yaw. Without it the slot would smooth as before.
    cam->PlaceCamera(0.0f);
    cam->StepCamera(0.01f);
    cam->PlaceCamera(0.0f);
    cam->GetLookAngles(&pitch, &yaw);
    EXPECT_NEAR(yaw, 1.0f, 1e-5);
}

TEST_F(FollowCamTest, SetTargetSetsTheClipPlanesAndTellsOnSwitch) {
    cObjEntity* hero = MakeObj("Hero", V3D(0, 100, 0));
    cFollowCamEntity* cam = MakeFollow("Eye");
    const char* fn = "!TestCamSwitch";
    ASSERT_TRUE(cam->AccessString("OnSwitch", &fn, true));
    // The camera gets its view before its target, so that the callback reports view 0 rather than
    // -1.
    ASSERT_EQ(world->SetCamera(0, "Eye"), 0);
    const char* name = "Hero";
    ASSERT_TRUE(cam->AccessString("Target", &name, true));
    EXPECT_EQ(cam->GetTarget(), hero);
    EXPECT_EQ(hero->GetFollowCamera(), cam);
    // A plain camera starts with planes at 100 and 400000. Taking a target replaces them with 20
    // and 200000, the default values of WalkCamNear and WalkCamFar.
    EXPECT_FLOAT_EQ(Float(cam, "clipNear"), 20.0f);
    EXPECT_FLOAT_EQ(Float(cam, "clipFar"), 200000.0f);
    EXPECT_EQ(world->GetViewPosition(0), V3D(0, 100, 0));
    // The same target again is no change; a name that is no object entity clears it.
    cam->SetTarget(hero);
    Make("Plain");
    name = "Plain";
    cam->AccessString("Target", &name, true);
    EXPECT_EQ(cam->GetTarget(), nullptr);
    EXPECT_EQ(hero->GetFollowCamera(), nullptr);
    // One call for taking Hero and one for losing it; setting Hero a second time must add none.
    EXPECT_EQ(g_switches, (std::vector<std::string>{"Eye 0", "Eye 0"}));
    cam->AccessString("Target", &name, false);
    EXPECT_STREQ(name, "");
}

TEST_F(FollowCamTest, DestroyingEitherSideLeavesNoLinkBehind) {
    cObjEntity* hero = MakeObj("Hero");
    cFollowCamEntity* cam = MakeFollow("Eye");
    const char* fn = "!TestCamSwitch";
    cam->AccessString("OnSwitch", &fn, true);
    cam->SetTarget(hero);
    // Taking the target has already called the script once, so the list is emptied before the
    // deletion is watched.
    g_switches.clear();
    delete cam;
    EXPECT_EQ(hero->GetFollowCamera(), nullptr);
    EXPECT_TRUE(g_switches.empty()); // a dying camera calls no script
    cam = MakeFollow("Eye2");
    cam->SetTarget(hero);
    // The other direction: when the target goes first, the camera must forget it.
    delete hero;
    EXPECT_EQ(cam->GetTarget(), nullptr);
    // A target that is no object entity has no back link, yet leaves no dangling target.
    TestEntity* plain = Make("Plain");
    cam->SetTarget(plain);
    delete plain;
    EXPECT_EQ(cam->GetTarget(), nullptr);
    // Placing a camera that has no target must simply return; nothing is checked beyond that.
    cam->PlaceCamera(1.0f);
}

TEST_F(FollowCamTest, TheTargetStepsTheCameraEachSlotAndPlacesItOncePerUpdate) {
    // With interpolation the placement runs no step of its own: every step is the target's.
    CamV().CamInterp = 1;
    cObjEntity* hero = MakeObj("Hero");
    // Built directly, because the world's CreateEntity would make an ordinary follow camera
    // without counters. The test therefore deletes it itself.
    CountingCam* cam = new CountingCam("Eye", 0, 0, 0);
    cam->SetTarget(hero);
    const float slot = hero->GetSlotController().GetCurrentPeriod();
    // With half a slot left on the countdown, slots fall at 0.5, 1.5 and 2.5 periods. An update of
    // three periods thus runs exactly three of them, the next being due at 3.5.
    hero->GetSlotController().SetCountdown(slot * 0.5f);
    world->GetTimer().Update(slot * 3.0f);
    hero->Update();
    EXPECT_EQ(cam->steps, 3);
    EXPECT_EQ(cam->places, 1);
    // Angles set outright snap the camera.
    hero->SetAngles(V3D(0.1f, 0.2f, 0.0f));
    float pitch = 0, yaw = 0;
    cam->GetLookAngles(&pitch, &yaw);
    EXPECT_FLOAT_EQ(pitch, 0.1f);
    EXPECT_FLOAT_EQ(yaw, 0.2f);
    // The world's step hands the output to the model camera.
    cam->Update();
    // Until its own update the camera holds the new pose only in its output; afterwards both must
    // be equal.
    EXPECT_EQ(cam->GetCamera()->position, cam->GetOutput().position);
    EXPECT_EQ(cam->GetCamera()->angles, cam->GetOutput().angles);
    delete cam;
}

TEST_F(FollowCamTest, QuakeModifierAndKickChangeOnlyWhileTheyRun) {
    cObjEntity* hero = MakeObj("Hero", V3D(0, 100, -500));
    cFollowCamEntity* cam = MakeFollow("Eye");
    cam->SetTarget(hero);
    world->GetTimer().Update(0.02f);
    cam->PlaceCamera(1.0f);
    // The undisturbed angles, against which each effect below is measured.
    const V3D plain = cam->GetOutput().angles;
    // Quake needs both its time and its factor; the time runs down only then.
    for (auto c : {std::pair<float, float>{0.0f, 0.1f}, {0.5f, 0.0f}}) {
        cam->QuakeTime = c.first;
        cam->QuakeFactor = c.second;
        cam->PlaceCamera(1.0f);
        EXPECT_EQ(cam->GetOutput().angles, plain);
        EXPECT_EQ(cam->QuakeTime, c.first);
    }
    cam->QuakeTime = 0.5f;
    cam->QuakeFactor = 0.1f;
    cam->PlaceCamera(1.0f);
    EXPECT_NE(cam->GetOutput().angles, plain);
    // One placement takes the world's step off the quake: 0.5 - 0.02 = 0.48.
    EXPECT_NEAR(cam->QuakeTime, 0.48f, 1e-6);
    // Ends the quake, so that the angles checked next differ from the plain ones by the modifier
    // alone.
    cam->QuakeTime = 0.0f;
    // The modifier: angles added, the field of view divided by zoom + 1.
    cBaseScriptType* modifier = nullptr;
    ASSERT_TRUE(cam->AccessObject("oModif", &modifier, false));
    double pitch = 10, zoom = 1;
    ASSERT_TRUE(ScriptAccessFloat(modifier, "Pitch", &pitch, true));
    ASSERT_TRUE(ScriptAccessFloat(modifier, "Zoom", &zoom, true));
    // Taken after the modifier was written but before the next placement, so it is still the
    // unzoomed value. A zoom of 1 then divides it by 2, and a pitch of 10 degrees adds about
    // 0.1745 radians.
    const float fov = cam->GetOutput().fov;
    cam->PlaceCamera(1.0f);
    EXPECT_NEAR(cam->GetOutput().angles.x, plain.x + 10.0f * kEntitiesPi / 180.0f, 1e-5);
    EXPECT_NEAR(cam->GetOutput().fov, fov / 2.0f, 1e-6);
    // A kick is stored for any target, but only a first-person walking camera plays it.
    EXPECT_EQ(Call(cam, "SetBackMove", "ff", {"0.3", "0.2"}), 0);
    EXPECT_FLOAT_EQ(cam->GetKickTime(), 0.3f);
    // One number instead of two does not match the expected arguments: the call does nothing and
    // the kick time stays 0.3.
    EXPECT_EQ(Call(cam, "SetBackMove", "f", {"0.9"}), 0);
    EXPECT_FLOAT_EQ(cam->GetKickTime(), 0.3f);
}

} // namespace

namespace {

TEST_F(FollowCamTest, ViewZerosCameraDrawsTheFrameUntilItGoes) {
    // Connects the active camera to the engine's world. The fixture does not undo this, so the
    // test removes the hook at its end.
    SetActiveCameraWorldHook(&ActiveCameraToWorld);
    CMundo* w = GetWorld3D();
    cFollowCamEntity* cam = MakeFollow("Eye");
    ASSERT_EQ(world->SetCamera(0, "Eye"), 0);
    EXPECT_EQ(w->GetCurrentCamera(), cam->GetCamera()->GetCamera());
    // The output reaches the frame's camera with the world's step.
    cam->SetPosition(V3D(5, 6, 7));
    cam->Update();
    EXPECT_EQ(GetRenderCamera()->position, V3D(5, 6, 7));
    // A camera gone while the frame draws through it hands the frame back to the default.
    cFollowCamEntity* other = MakeFollow("Other");
    // Other is made active directly and has no entry in the world's view table, so its deletion
    // must notice that the frame is drawn through it without the help of a view index.
    SetActiveCamera(other->GetCamera());
    delete other;
    EXPECT_EQ(w->GetCurrentCamera(), &w->defaultCamera);
    SetActiveCamera(cam->GetCamera());
    EXPECT_EQ(w->GetCurrentCamera(), cam->GetCamera()->GetCamera());
    // Eye has both a view and the frame. With its end the frame returns to the default camera and
    // no active camera remains.
    delete cam;
    EXPECT_EQ(w->GetCurrentCamera(), &w->defaultCamera);
    EXPECT_EQ(GetActiveCamera(), nullptr);
    SetActiveCameraWorldHook(nullptr);
}

} // namespace

namespace {

TEST_F(CameraTest, SetToUserCameraDropsTheFixedCameraOfThatViewOnly) {
    cFollowCamEntity* cam = MakeFollow("Eye");
    world->CreateEntity("Fixed", 0, 0, 0, EntityType::FixCam);
    ASSERT_EQ(world->SetCamera(1, "Eye"), 0);
    cam->SetFixedCameraByName("Fixed");
    ASSERT_NE(cam->GetFixedCamera(), nullptr);
    cPy_Function call;
    // View 0 has to come first: its call must leave the fixed camera of view 1 in place. In the
    // opposite order the fixed camera would be gone already and the check for view 0 would fail.
    for (int view : {0, 1}) {
        ASSERT_TRUE(call.SetFunc("!SetToUserCamera"));
        // The view is read from the second argument, so a string must be pushed before it even
        // though its text has no effect.
        call.PushString("ignored");
        call.PushInt(view);
        call.Call(false);
        EXPECT_EQ(cam->GetFixedCamera() == nullptr, view == 1) << view;
    }
}

} // namespace

namespace {

// The camera treats it as a walking character (the walking character's own class sits above the cameras).
class Walker : public cObjEntity {
public:
    using cObjEntity::cObjEntity;
    // Adds one type hash to those of the object entity, so the camera takes it for a walking
    // character while it still passes as an object.
    bool IsTypeHash(uint32_t hash) const override { return hash == EntityType::WalkChar || cObjEntity::IsTypeHash(hash); }
};

TEST_F(FollowCamTest, OnlyAWalkingTargetRollsPulsesAndPlaysTheFirstPersonKick) {
    // The pulse is set to zero because a walking target would otherwise add it to the angles and
    // disturb the exact values expected below.
    CamV().PulseVector[0] = CamV().PulseVector[1] = CamV().PulseVector[2] = 0.0f;
    Walker* walker = new Walker("Walker", 0, 100, -500);
    walker->SetPosition(V3D(0, 100, -500));
    cObjEntity* plain = MakeObj("Plain", V3D(0, 100, -500));
    cFollowCamEntity* cam = MakeFollow("Eye");
    // 20 equals the default of FPSCamDist, so the camera counts as first person.
    double first = 20;
    ASSERT_TRUE(cam->AccessFloat("CamDist", &first, true)); // the first-person distance
    world->GetTimer().Update(0.02f);
    for (cObjEntity* t : {static_cast<cObjEntity*>(plain), static_cast<cObjEntity*>(walker)}) {
        SCOPED_TRACE(t->GetName());
        cam->SetTarget(t);
        t->SetAngles(V3D(0, 0, 0.1f));
        // The kick starts after the angles are set, because setting them places the camera and
        // would already use up part of the kick's time.
        cam->StartKick(0.5f, 0.2f);
        cam->PlaceCamera(1.0f);
        const bool walking = t == walker;
        // The kick: pitch down by the cube of the remaining time times the amplitude.
        EXPECT_NEAR(cam->GetOutput().angles.x, walking ? -0.125f * 0.2f : 0.0f, 1e-5);
        EXPECT_NEAR(cam->GetOutput().angles.z, walking ? 0.1f : 0.0f, 1e-5);
        EXPECT_NEAR(cam->GetKickTime(), walking ? 0.48f : 0.5f, 1e-5);
    }
    // Beyond the first-person distance the kick is dropped.
    cam->CamDist = 500.0f;
    // The walker is still the target here, so it is the distance alone that ends the kick, at once
    // and not by running down.
    cam->PlaceCamera(1.0f);
    EXPECT_EQ(cam->GetKickTime(), 0.0f);
    // The camera goes before its target. The walker was made with new and is deleted here, while
    // the plain object came from the world's CreateEntity.
    delete cam;
    delete walker;
}

} // namespace

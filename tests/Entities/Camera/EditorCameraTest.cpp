// The editor camera: view 0 only, the axis views and the way back, the orbit
// around the selected helper with Alt from the input layer's key state,
// panning per view, and the editing of a fixed camera's path points.
#include "EditorInterface/EditorSingletons.h"
#include "Entities/Camera/CameraHooks.h"
#include "Entities/Camera/CameraVars.h"
#include "Entities/Camera/EditorCamera.h"
#include "Entities/Camera/FixedCamera.h"
#include "Entities/Camera/SectorPresets.h"
#include "Input/IDevice/InputActions.h"
#include "World/WorldTestUtil.h"
#include "platform/input/PlatformInput.h"

#include <cmath>

namespace {

// The tolerance holds for each axis on its own, not for the distance between the points, and a
// failed axis does not stop the other two from being checked.
void ExpectNearV(const V3D& a, const V3D& b, float tolerance, const char* what = "") {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// Each test starts with the camera "Ed" at (100, 200, 300) as view 0's camera and with no input
// pressed. Input state, view mode, hooks and camera variables live outside the fixture, so SetUp
// and TearDown both have to deal with them.
class EditorCamTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Taken before anything else touches the camera variables, because tests write to them
        // directly and TearDown puts this copy back.
        saved = CamV();
        ActionsClearAll();
        PlatformClearKeyboard();
        InstallEditorHooks();
        ReleaseEditorInterface();
        CEditorHelperManager::DeleteInstance();
        cam = static_cast<CCameraEditor*>(world->CreateEntity("Ed", 0, 0, 0, EntityType::EditorCam));
        ASSERT_NE(cam, nullptr);
        ASSERT_EQ(world->SetCamera(0, "Ed"), 0);
        SetPos(V3D(100, 200, 300));
    }
    void TearDown() override {
        ActionsClearAll();
        PlatformClearKeyboard();
        SetEditorViewMode(0);
        // Assigning a default-constructed set drops whatever InstallEditorHooks put there, so
        // later tests do not run with the editor's hooks.
        CameraHooks() = sCameraHooks();
        CEditorHelperManager::DeleteInstance();
        CamV() = saved;
        WorldTest::TearDown();
    }
    // Goes through the script property, whose accessor takes pointers to doubles; the final true
    // makes the call a write.
    void SetPos(const V3D& p) {
        double x = p.x, y = p.y, z = p.z;
        ASSERT_TRUE(cam->AccessVector3("Pos", &x, &y, &z, true));
    }
    // The timer moves first so that the camera's update sees this frame's dt. Edges are consumed
    // last, so a press written before Step is still there when the camera reads it.
    void Step(float dt) {
        world->GetTimer().Update(dt);
        cam->Update();
        ActionsConsumeEdges();
    }
    // An "EditorIn" action's value for view 0 this frame and the frame before.
    void Press(const char* name, float now, float before = 0.0f) {
        // A misspelt action name would give a negative index, and the ASSERT returns before that
        // index is used. It leaves only Press, so the calling test runs on, already marked as
        // failed.
        const int i = FindActionIndex(ACTIONSET_EDITORIN, name);
        ASSERT_GE(i, 0) << name;
        GetAction(ACTIONSET_EDITORIN, i)->current[0] = now;
        // The pair of values encodes the key's phase: (1, 0) is a fresh press, (1, 1) a held key,
        // (0, 1) a release and (0, 0) a key at rest.
        GetAction(ACTIONSET_EDITORIN, i)->previous[0] = before;
    }
    CameraVars saved;
    CCameraEditor* cam = nullptr;
};

TEST_F(EditorCamTest, ConstructionAndOnlyTheCameraOfViewZeroMoves) {
    EXPECT_NEAR(cam->GetWanted().fov, CamV().EditorCameraFOV * 0.0174533f, 1e-5f);
    EXPECT_EQ(CamV().FreeCameraCollide, 0);
    EXPECT_EQ(CamV().FreeCameraCycle, 0);
    EXPECT_EQ(EditorViewMode(), 0);
    // The script's "Fov" is radians as it stands.
    double fov = 1.0;
    ASSERT_TRUE(cam->AccessFloat("Fov", &fov, true));
    EXPECT_FLOAT_EQ(cam->GetCamera()->fov, 1.0f);

    // The key stays held through both steps below, so the only thing that differs between standing
    // still and moving 62.5 units is whether view 0 uses this camera.
    Press("StrafeUp", 1, 1);
    ASSERT_EQ(world->SetCamera(0, ""), 0);
    Step(0.1f);
    ExpectNearV(cam->GetWanted().position, V3D(100, 200, 300), 1e-4f, "not view 0");
    ASSERT_EQ(world->SetCamera(0, "Ed"), 0);
    Step(0.1f);
    // Forward at 5000 × 0.5 × 0.25 per second.
    ExpectNearV(cam->GetWanted().position, V3D(100, 200, 300 + 62.5f), 1e-2f, "view 0");
    ExpectNearV(cam->GetCamera()->position, cam->GetWanted().position, 1e-4f, "model camera");
}

TEST_F(EditorCamTest, TopViewFliesSlowlyWithANarrowViewAndViewZeroComesBack) {
    // A value other than the 5000 the camera flies with elsewhere, so the check at the end can
    // tell a restored velocity from a reset one.
    cam->velocity = 3000.0f;
    // The script's "Ang" is in degrees while the wanted angles are in radians: 10 comes back below
    // as 10 * 0.0174533.
    double ang[3] = {10, 20, 0};
    ASSERT_TRUE(cam->AccessVector3("Ang", &ang[0], &ang[1], &ang[2], true));
    Step(0.02f);
    SetEditorViewMode(1);
    Step(0.02f);
    // The axis view runs with its own velocity, and the 3000 set above has to survive it unseen
    // until view 0 returns.
    EXPECT_FLOAT_EQ(cam->velocity, 10.0f);
    EXPECT_NEAR(cam->GetCamera()->fov, 0.17453f, 1e-6f);
    EXPECT_FLOAT_EQ(cam->GetWanted().position.y, 90000.0f);
    ExpectNearV(cam->GetWanted().angles, V3D(1.57f, 0, 0), 1e-6f, "looking down");
    // The view centre takes over the camera's x and z, 100 and 300; the height is not part of it,
    // since the top view replaces it with 90000.
    EXPECT_FLOAT_EQ(CEditorInterface::GetInstance()->viewCentre[0], 100.0f);
    EXPECT_FLOAT_EQ(CEditorInterface::GetInstance()->viewCentre[2], 300.0f);
    // "SpeedDown" widens the view distance.
    Press("SpeedDown", 1, 1);
    Step(0.02f);
    EXPECT_FLOAT_EQ(cam->GetViewDistance(), 100000.0f);
    Press("SpeedDown", 0, 1);
    SetEditorViewMode(0);
    Step(0.02f);
    EXPECT_FLOAT_EQ(cam->velocity, 3000.0f);
    // The old height has to be remembered across the axis view, which had moved the camera up to
    // 90000 and beyond.
    EXPECT_FLOAT_EQ(cam->GetWanted().position.y, 200.0f);
    ExpectNearV(cam->GetWanted().angles, V3D(10 * 0.0174533f, 20 * 0.0174533f, 0), 1e-5f, "angles back");
    EXPECT_NEAR(cam->GetCamera()->fov, CamV().EditorCameraFOV * 0.0174533f, 1e-5f);
}

TEST_F(EditorCamTest, AltOrbitsTheSelectedHelperAndNeverPitchesBeyondEightyDegrees) {
    CEditorHelperManager* helpers = CEditorHelperManager::GetInstance();
    // Straight ahead of the camera on z, 1300 - 300 = 1000 units away; that distance becomes the
    // orbit radius checked in the loop.
    const float at[3] = {100, 200, 1300};
    helpers->SetHelperSelected(helpers->CreateHelper("Lamp", "Torch", at));
    // Without Alt the camera only turns.
    Press("Down", 1, 1);
    Step(0.1f);
    EXPECT_FALSE(cam->IsOrbiting());
    // A tenth of a second turns the pitch by 0.2, which is 2 radians per second.
    EXPECT_NEAR(cam->GetWanted().angles.x, 0.2f, 1e-5f);
    ExpectNearV(cam->GetWanted().position, V3D(100, 200, 300), 1e-4f, "turned in place");

    // The right Alt key, injected into the input layer's key state.
    PlatformSetKeyState(0xA5, true);
    const V3D s(100, 200, 1300);
    // Five seconds with the key held, long enough to run into the pitch limit; the check after the
    // loop needs the camera to have arrived there.
    for (int i = 0; i < 10; ++i) {
        Step(0.5f);
        ASSERT_TRUE(cam->IsOrbiting());
        const V3D r = cam->GetWanted().position - s;
        EXPECT_NEAR(r.Length(), 1000.0f, 0.05f) << i;
        // The arcsine of height over radius is the elevation above the helper, and 1.3962634 is 80
        // degrees in radians. The absolute value makes the check hold above and below.
        EXPECT_LE(std::fabs(std::asin(r.y / r.Length())), 1.3962634f + 1e-4f) << i;
    }
    const V3D r = cam->GetWanted().position - s;
    // The loop would also pass if the camera barely moved; this shows that it really came to rest
    // at the limit.
    EXPECT_NEAR(std::fabs(std::asin(r.y / r.Length())), 1.3962634f, 1e-3f);
    ExpectNearV(cam->GetWanted().target, s, 1e-4f, "looks at the helper");
    // The orbit distance follows "SpeedDown" within its limits.
    Press("Down", 0, 0);
    Press("SpeedDown", 1, 1);
    Step(0.1f);
    EXPECT_FLOAT_EQ(cam->GetOrbitDistance(), 1200.0f);
    // Released, the camera flies again and the orbit distance is dropped.
    PlatformSetKeyState(0xA5, false);
    Step(0.1f);
    EXPECT_FALSE(cam->IsOrbiting());
    EXPECT_EQ(cam->GetOrbitDistance(), 0.0f);
}

TEST_F(EditorCamTest, HeldCursorPansEachAxisViewByItsDistance) {
    struct Case {
        int mode;
        V3D shift; // for a mouse move of (10, 20) at view distance 50000
    };
    // World units per pixel of mouse travel: 50000 * 0.0002 = 10, so in the top view a move of
    // (10, 20) shifts the camera by (-100, 0, 200).
    const float k = 50000.0f * 0.0002f;
    const Case cases[] = {
        {1, V3D(-k * 10, 0, k * 20)},
        {2, V3D(0, k * 20, -k * 10)},
        {3, V3D(k * 10, -k * 20, 0)},
    };
    for (const Case& c : cases) {
        SetEditorViewMode(c.mode);
        // The front view looks from the negative side, so its distance is negative; the expected
        // shift still uses the magnitude.
        cam->SetViewDistance(c.mode == 3 ? -50000.0f : 50000.0f);
        cam->SetMousePosition(100, 100);
        Press("Cursor", 1, 0); // just pressed: the first delta is 0
        Step(0.02f);
        // Read after the frame of the press, so that the jump into the new view mode is not
        // counted as panning.
        const V3D before = cam->GetWanted().position;
        cam->SetMousePosition(110, 120);
        Press("Cursor", 1, 1);
        Step(0.02f);
        ExpectNearV(cam->GetWanted().position - before, c.shift, 1e-2f,
                    c.mode == 1   ? "top"
                    : c.mode == 2 ? "right"
                                  : "front");
        // The camera needs a frame that sees the release, or the next view's press would look like
        // a continued drag from (110, 120).
        Press("Cursor", 0, 1);
        Step(0.02f);
    }
}

// A painter that records what the camera reports.
struct RecordingPainter : IGrassBuilder {
    static RecordingPainter*& Last() {
        static RecordingPainter* last = nullptr;
        return last;
    }
    RecordingPainter() { Last() = this; }
    ~RecordingPainter() override { Last() = nullptr; }
    void ShowWindow() override { open = true; }
    void CloseWindow() override { open = false; }
    bool IsWindowOpen() const override { return open; }
    void TrackCursor(int x, int y) override { calls.push_back("track " + std::to_string(x) + " " + std::to_string(y)); }
    void BeginPaint() override { calls.push_back("begin"); }
    void PaintAt(int x, int y, bool erase) override {
        calls.push_back("paint " + std::to_string(x) + " " + std::to_string(y) + (erase ? " erase" : ""));
    }
    bool open = false;
    std::vector<std::string> calls;
};

TEST_F(EditorCamTest, TheCameraReportsTheCursorAndStrokesToTheOpenPainter) {
    // The maker is replaced before the current builder is destroyed, so the next request for a
    // builder yields the recorder.
    SetGrassBuilderMaker([]() -> IGrassBuilder* { return new RecordingPainter; });
    DestroyGrassBuilder();
    cam->SetMousePosition(320, 200);
    Step(0.02f);
    RecordingPainter* painter = RecordingPainter::Last();
    ASSERT_NE(painter, nullptr);
    EXPECT_TRUE(painter->calls.empty()) << "the window is closed";
    GetGrassBuilder()->ShowWindow();
    Step(0.02f);
    Press("Click1", 1, 0);
    Step(0.02f);
    Press("Click1", 1, 1);
    Press("Ctrl", 1, 1);
    Step(0.02f);
    Press("Ctrl", 0, 1);
    Press("Click1", 0, 1);
    Step(0.02f);
    // One frame with the window open and no button gives a lone "track". The click adds a paint,
    // the same button with Ctrl an erasing paint, and the release a "begin", which separates this
    // stroke from the next. The cursor is tracked before any of these.
    const std::vector<std::string> expected = {"track 320 200", "track 320 200", "paint 320 200",
                                               "track 320 200", "paint 320 200 erase", "track 320 200", "begin"};
    EXPECT_EQ(painter->calls, expected);
    // The recorder goes before the regular maker returns, so no later test meets it; painter
    // dangles from here on.
    DestroyGrassBuilder();
    InstallGrassBuilder();
}

// Links "Ed" to a fixed camera whose three path points lie at x = 0, 100 and 200. On the path's 0
// to 1 scale they sit at 0, 0.5 and 1.
class EditorFixedCamTest : public EditorCamTest {
protected:
    void SetUp() override {
        EditorCamTest::SetUp();
        fc = static_cast<cFixedViewCameraEntity*>(world->CreateEntity("Shot", 0, 0, 0, EntityType::FixCam));
        ASSERT_TRUE(fc->SetCameraMode("path"));
        ASSERT_TRUE(fc->SetPathCount(3));
        for (int i = 0; i < 3; ++i)
            fc->SetPathPoint(i, V3D(float(i) * 100, 0, 0));
        // Set before the link below, because linking is what forces the fixed camera's preset name
        // on the sector presets.
        fc->SetSectorPreset("Crypt");
        cam->SetFixedCamera("Shot");
    }
    cFixedViewCameraEntity* fc = nullptr;
};

TEST_F(EditorFixedCamTest, TheEditPositionSnapsToAPointAndThePageKeysWrap) {
    EXPECT_EQ(cam->GetFixedCamera(), fc);
    EXPECT_STREQ(GetSectorPresetManager()->forcedName, "Crypt");
    struct Case {
        float s;
        const char* key;
        float snapped;
    };
    // With three points the spacing is 1 / (3 - 1) = 0.5. So 0.3 is 0.6 of a step and goes up to
    // 0.5, while 0.9 snaps to 1 and PgUp then wraps to 0. For 0.1 it is the other way round: it
    // snaps to 0 and PgDown wraps to 1. Values outside the range, such as -3, end at the nearest
    // end.
    const Case cases[] = {
        {0.3f, nullptr, 0.5f},  {0.25f, nullptr, 0.0f}, // exactly half way goes down
        {0.8f, nullptr, 1.0f},  {0.9f, "PgUp", 0.0f},   // past the last point: the first
        {0.1f, "PgDown", 1.0f}, {0.5f, "PgUp", 1.0f},   {-3.0f, nullptr, 0.0f},
    };
    for (const Case& c : cases) {
        CamV().TestFixedCameraPos = c.s;
        if (c.key)
            Press(c.key, 1, 0);
        EXPECT_TRUE(cam->EditFixedCamera());
        EXPECT_FLOAT_EQ(CamV().TestFixedCameraPos, c.snapped) << c.s << " " << (c.key ? c.key : "");
        // EditFixedCamera is called directly here, not through Step, so no edges are consumed and
        // the key must be cleared by hand before the next row.
        if (c.key)
            Press(c.key, 0, 0);
    }
    // A name that is no fixed camera drops the link and forces "default".
    cam->SetFixedCamera("Nobody");
    EXPECT_EQ(cam->GetFixedCamera(), nullptr);
    EXPECT_STREQ(GetSectorPresetManager()->forcedName, "default");
}

TEST_F(EditorFixedCamTest, TheMoveReachesTheSelectedPointAndAShortPathIsLeftAlone) {
    CamV().TestFixedCameraPos = 0.5f; // point 1
    Press("Elevate", 1, 1);
    Step(0.5f);
    V3D p;
    ASSERT_TRUE(fc->GetPathPoint(1, &p));
    // 0.2 × dt × velocity upwards, whatever the view's turn.
    EXPECT_NEAR((p - V3D(100, 0, 0)).Length(), 0.2f * 0.5f * 5000.0f, 0.5f);
    ASSERT_TRUE(fc->GetPathPoint(0, &p));
    ExpectNearV(p, V3D(0, 0, 0), 1e-4f, "point 0 stays");
    // The editor camera itself did not fly.
    ExpectNearV(cam->GetWanted().position, V3D(100, 200, 300), 1e-4f, "editor camera");

    // One point: no snapping (it would divide by zero), the editor camera flies.
    ASSERT_TRUE(fc->SetPathCount(1));
    // False means that no point was edited. "Elevate" is still held from above, so the next step
    // lifts the editor camera instead of a path point.
    EXPECT_FALSE(cam->EditFixedCamera());
    Step(0.1f);
    EXPECT_GT(cam->GetWanted().position.y, 200.0f);
}

} // namespace

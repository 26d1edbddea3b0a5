// The game frame drawn through OpenGL (EGL, surfaceless) from view 0's
// follow camera: a generated room with red boxes where the target stands.
// The target's projection near the middle of the picture is red and the far
// wall shows above it; with a partition behind the target, where the camera
// would stand, the camera stops before it and the picture still shows the
// target. Skipped where no OpenGL context starts.
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/M3DReader.h"
#include "Engine3d/Engine/ModelCamera.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Engine/tools/M3DWriter.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/RenderDataKit.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Entities/Camera/CamPath.h"
#include "Entities/Camera/CameraEntities.h"
#include "Entities/Camera/FixedCamera.h"
#include "Entities/Camera/ScenePresets.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Entities/WithLifeEntity.h"
#include "Entities/ObjEntity.h"
#include "PhysX/Suelo.h"
#include "PhysX/WorldCollisionQueries.h"
#include "World/World.h"
#include "World/WorldServices.h"
#include "platform/d3d9/Direct3D.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// File axes: z up; the engine's y is the file's z and its z the file's y.
m3dw::Object Quad(const std::string& name, m3dw::Vec3 a, m3dw::Vec3 b, m3dw::Vec3 c, m3dw::Vec3 d, int material,
                  m3dw::Vec3 colour) {
    m3dw::Object o;
    o.name = name;
    o.kind = "Geometria";
    m3dw::Mesh& m = o.mesh;
    m.material = material;
    m.vertices = {a, b, c, d};
    m.faces = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    m.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m.uvFaces = {{0, 1, 2}, {0, 2, 3}};
    m.vertexColors.values = {colour};
    m.vertexColors.faces = {{0, 0, 0}, {0, 0, 0}};
    return o;
}

// A box of half size h standing on the floor at (x, y) (file axes), red.
std::vector<m3dw::Object> RedBox(const std::string& name, float x, float y, float h) {
    const m3dw::Vec3 red{1, 0, 0};
    const float x0 = x - h, x1 = x + h, y0 = y - h, y1 = y + h, top = 2 * h;
    return {Quad(name + " a", {x0, y0, 0}, {x1, y0, 0}, {x1, y0, top}, {x0, y0, top}, 1, red),
            Quad(name + " b", {x1, y1, 0}, {x0, y1, 0}, {x0, y1, top}, {x1, y1, top}, 1, red),
            Quad(name + " c", {x0, y1, 0}, {x0, y0, 0}, {x0, y0, top}, {x0, y1, top}, 1, red),
            Quad(name + " d", {x1, y0, 0}, {x1, y1, 0}, {x1, y1, top}, {x1, y0, top}, 1, red),
            Quad(name + " e", {x0, y0, top}, {x1, y0, top}, {x1, y1, top}, {x0, y1, top}, 1, red)};
}

// A room 4000 by 4000, its walls 600 high; two red boxes, the second with a
// partition 250 behind it (towards +y in the file, +z in the engine).
m3dw::Scene Room() {
    m3dw::Scene s;
    s.sceneName = "camroom.max";
    m3dw::Material grey, white;
    grey.name = "Plaster";
    white.name = "Paint";
    m3dw::Map g, w;
    g.bitmap = "rgb_grey.tga";
    w.bitmap = "rgb_white.tga";
    grey.maps.push_back(g);
    white.maps.push_back(w);
    s.materials = {grey, white};
    const m3dw::Vec3 light{1, 1, 1}, blue{0.2f, 0.3f, 1.0f};
    const float e = 2000, h = 600;
    s.objects.push_back(Quad("floor(+collide)", {-e, -e, 0}, {e, -e, 0}, {e, e, 0}, {-e, e, 0}, 0, light));
    // The far wall (file -y, engine -z) is blue; the others grey.
    s.objects.push_back(Quad("far wall(+collide)", {e, -e, 0}, {-e, -e, 0}, {-e, -e, h}, {e, -e, h}, 1, blue));
    s.objects.push_back(Quad("near wall(+collide)", {-e, e, 0}, {e, e, 0}, {e, e, h}, {-e, e, h}, 0, light));
    s.objects.push_back(Quad("left wall(+collide)", {-e, -e, 0}, {-e, e, 0}, {-e, e, h}, {-e, -e, h}, 0, light));
    s.objects.push_back(Quad("right wall(+collide)", {e, e, 0}, {e, -e, 0}, {e, -e, h}, {e, e, h}, 0, light));
    for (const m3dw::Object& o : RedBox("box one", -800, 0, 50))
        s.objects.push_back(o);
    for (const m3dw::Object& o : RedBox("box two", 800, 0, 50))
        s.objects.push_back(o);
    // The partition behind box two: both faces, so the sweep meets it from either side.
    s.objects.push_back(Quad("partition(+collide)", {500, 250, 0}, {1100, 250, 0}, {1100, 250, 400},
                             {500, 250, 400}, 0, light));
    s.objects.push_back(Quad("partition back(+collide)", {1100, 250, 0}, {500, 250, 0}, {500, 250, 400},
                             {1100, 250, 400}, 0, light));
    return s;
}

struct Picture {
    uint32_t w = 0, h = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[size_t(y) * w + size_t(x)]; }
};

int R(uint32_t c) {
    return int((c >> 16) & 0xFF);
}
int G(uint32_t c) {
    return int((c >> 8) & 0xFF);
}
int B(uint32_t c) {
    return int(c & 0xFF);
}
bool IsRed(uint32_t c) {
    return R(c) > 100 && G(c) < R(c) / 3 && B(c) < R(c) / 3;
}

struct FollowCameraGL : RenderDataTest {
    void SetUp() override {
        RenderDataTest::SetUp();
        std::string cmd = "mkdir -p Levels/Room/Map && cp -r '" + SourceData() + "bmp' .";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        ASSERT_TRUE(m3dw::WriteFile(Room(), m3dw::Options(), "Levels/Room/Map/Map3D.m3d"));
        saved = GetWorldQueryVars();
    }
    void TearDown() override {
        SetActiveCameraWorldHook(nullptr);
        GetWorldQueryVars() = saved;
        SetWorldLine3DTestHook(nullptr);
        SetWorldLine3DPhysicsTestHook(nullptr);
        SetWorldShapeQueryHooks(WorldShapeQueryHooks());
        setenv("DUSKMIRE_RENDER", "recording", 1);
        RenderDataTest::TearDown();
    }
    WorldQueryVars saved;
};

Picture Frame(IDirect3DDevice9* device) {
    GetRenderVars().R_DrawFrame = 1;
    GetMotorApp()->RenderStep();
    Picture p;
    const uint32_t* pixels = nullptr;
    if (device->GetPresentedFrame(&p.w, &p.h, &pixels) && pixels)
        p.pixels.assign(pixels, pixels + size_t(p.w) * p.h);
    return p;
}

// Where the frame's camera puts a point: pixel column and row.
bool Project(const V3D& point, const Picture& p, int* x, int* y) {
    CModelCamera* render = GetRenderCamera();
    CCamara* c = render ? render->GetCamera() : nullptr;
    M4D view, projection;
    if (!c || !c->GetProjection(&projection))
        return false;
    c->GetViewMatrix(&view);
    M4D vp;
    M4DMultiply(view, &vp, projection);
    float cx, cy, cz, cw;
    M4DTransformPointComponents(&cx, &cy, &cz, &cw, point, vp);
    if (cw <= 0)
        return false;
    *x = int((cx / cw * 0.5f + 0.5f) * float(p.w));
    *y = int((0.5f - cy / cw * 0.5f) * float(p.h));
    return *x >= 0 && *y >= 0 && *x < int(p.w) && *y < int(p.h);
}

TEST_F(FollowCameraGL, TheFrameShowsTheTargetThroughViewZerosFollowCamera) {
    setenv("DUSKMIRE_RENDER", "gl", 1);
    GetRenderVars().FullScreen = 0;
    if (!InitEngine3D() || GetDirect3DBackend().kind != RENDER_BACKEND_GL) {
        CloseEngine3D();
        GTEST_SKIP() << "no OpenGL context";
    }
    IDirect3DDevice9* device = GetMotorApp()->GetDevice();
    device->SetKeepPresentedFrame(true);
    SetMapPath("Levels/Room");
    ASSERT_TRUE(LevelInitEngine3D(false));
    // The camera's level queries: the room's map collision.
    CEscena* scene = LoadM3DScene("Levels/Room/Map/Map3D.m3d");
    ASSERT_NE(scene, nullptr);
    for (CNodo3D* n = scene->first; n; n = n->next)
        if (n->GetName() && std::strstr(n->GetName(), "(+collide"))
            n->flags |= 0x1000;
    CSuelo map;
    map.BuildFromScene(scene);
    delete scene;
    GetWorld3D()->mapCollision = &map;
    InstallWorldCollisionQueries();
    WorldQueryVars& v = GetWorldQueryVars();
    v.PhysxTestLine3D = v.PhysxTestSphere = v.PhysxTestSlideSphere = v.PhysxTestSlide2DSphere = v.PhysxTestBox = 0;

    WorldServices() = sWorldServices{};
    RegisterCameraEntities();
    SetActiveCameraWorldHook(&ActiveCameraToWorld);
    cWorld* world = new cWorld;
    SetWorld(world);
    cEntity* target = world->CreateEntity("Target", -800, 50, 0, EntityType::Obj);
    static_cast<cObjEntity*>(target)->SetPosition(V3D(-800, 50, 0));
    cFollowCamEntity* cam = static_cast<cFollowCamEntity*>(world->CreateEntity("Eye", 0, 0, 0, EntityType::FCam));
    cam->SetTarget(target);
    ASSERT_EQ(world->SetCamera(0, "Eye"), 0);

    struct Case {
        const char* what;
        V3D at;
        bool blocked;
    } cases[] = {{"open floor", V3D(-800, 50, 0), false}, {"partition behind", V3D(800, 50, 0), true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        static_cast<cObjEntity*>(target)->SetPosition(k.at);
        world->GetTimer().Update(1.0f / 60.0f);
        static_cast<cObjEntity*>(target)->SetAngles(V3D());
        cam->Update();
        EXPECT_EQ(k.blocked, cam->GetCurrentDistance() < 400.0f) << cam->GetCurrentDistance();
        // Behind the target: the camera stands at +z, before the partition when there is one.
        EXPECT_GT(cam->GetOutput().position.z, k.at.z);
        if (k.blocked) {
            EXPECT_LT(cam->GetOutput().position.z, 250.0f);
        }
        Picture p = Frame(device);
        ASSERT_FALSE(p.pixels.empty());
        // The box's upper half (the camera looks level, so the target's point sits low in the picture).
        int x = 0, y = 0;
        ASSERT_TRUE(Project(k.at + V3D(0, 40, 0), p, &x, &y));
        EXPECT_NEAR(x, int(p.w) / 2, int(p.w) / 8);
        EXPECT_TRUE(IsRed(p.At(x, y))) << std::hex << p.At(x, y);
        // The far wall above the target: blue.
        const uint32_t wall = p.At(x, int(p.h) * 45 / 100);
        EXPECT_GT(B(wall), R(wall)) << std::hex << wall;
        EXPECT_GT(B(wall), 60) << std::hex << wall;
    }

    delete world;
    SetWorld(nullptr);
    WorldServices() = sWorldServices{};
    GetWorld3D()->mapCollision = nullptr;
    LevelEndEngine3D();
    CloseEngine3D();
}

// The player's walking character as the camera sees it.
class FollowGLWalker : public cObjEntity {
public:
    using cObjEntity::cObjEntity;
    bool IsTypeHash(uint32_t hash) const override { return hash == EntityType::WalkChar || cObjEntity::IsTypeHash(hash); }
};

// Through a fixed camera to one side of the red box, the box is where that
// camera's projection puts it; a cut to a camera on the other side shows it
// from there with no blended frame between.
TEST_F(FollowCameraGL, AFixedCameraShowsTheTargetFromItsSideAndACutSwapsSides) {
    setenv("DUSKMIRE_RENDER", "gl", 1);
    GetRenderVars().FullScreen = 0;
    if (!InitEngine3D() || GetDirect3DBackend().kind != RENDER_BACKEND_GL) {
        CloseEngine3D();
        GTEST_SKIP() << "no OpenGL context";
    }
    IDirect3DDevice9* device = GetMotorApp()->GetDevice();
    device->SetKeepPresentedFrame(true);
    SetMapPath("Levels/Room");
    ASSERT_TRUE(LevelInitEngine3D(false));
    WorldServices() = sWorldServices{};
    RegisterCameraEntities();
    WorldServices().playerIndex = [](cEntity*) { return 0; };
    SetActiveCameraWorldHook(&ActiveCameraToWorld);
    cWorld* world = new cWorld;
    SetWorld(world);
    const V3D box(-800, 50, 0);
    FollowGLWalker* hero = new FollowGLWalker("Hero", box.x, box.y, box.z);
    hero->SetPosition(box);
    cFollowCamEntity* cam = static_cast<cFollowCamEntity*>(world->CreateEntity("Eye", 0, 0, 0, EntityType::FCam));
    cam->SetTarget(hero);
    ASSERT_EQ(world->SetCamera(0, "Eye"), 0);
    cam->Update(); // the look point starts on the target
    const V3D right(-100, 300, 0), left(-1500, 300, 0);
    world->CreateEntity("Right", right.x, right.y, right.z, EntityType::FixCam);
    world->CreateEntity("Left", left.x, left.y, left.z, EntityType::FixCam);

    struct Case {
        const char* camera;
        V3D at;
    } cases[] = {{"Right", right}, {"Left", left}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.camera);
        cam->SetFixedCameraByName(c.camera);
        EXPECT_EQ(cam->GetBlendFactor(), 0.0f) << "a cut at the level's start";
        // The target places the camera, then the camera updates: the new view shows on the second frame.
        for (int frame = 0; frame < 2; ++frame) {
            world->GetTimer().Update(1.0f / 120.0f);
            cam->PlaceCamera(1.0f);
            cam->Update();
            const V3D p = GetRenderCamera()->position;
            if (&c != &cases[0]) {
                EXPECT_TRUE((p - right).Length() < 1e-3f || (p - left).Length() < 1e-3f) << "never between the two";
            }
        }
        ASSERT_LT((GetRenderCamera()->position - c.at).Length(), 1e-3f);
        Picture p = Frame(device);
        ASSERT_FALSE(p.pixels.empty());
        int x = 0, y = 0;
        ASSERT_TRUE(Project(box + V3D(0, 40, 0), p, &x, &y));
        EXPECT_NEAR(x, int(p.w) / 2, int(p.w) / 8);
        EXPECT_TRUE(IsRed(p.At(x, y))) << std::hex << p.At(x, y);
        // Beside the box the grey walls show, not red.
        EXPECT_FALSE(IsRed(p.At(int(p.w) / 10, y))) << std::hex << p.At(int(p.w) / 10, y);
    }
    EXPECT_LT(world->GetTimer().GetTime(), 0.1f);

    delete world;
    SetWorld(nullptr);
    WorldServices() = sWorldServices{};
    LevelEndEngine3D();
    CloseEngine3D();
}

// A camera path made view 0's camera: at its first waypoint the red box is
// on the left of the picture, one segment later, where the next waypoint
// stands, on the right.
TEST_F(FollowCameraGL, ACameraPathCarriesTheViewFromWaypointToWaypoint) {
    setenv("DUSKMIRE_RENDER", "gl", 1);
    GetRenderVars().FullScreen = 0;
    if (!InitEngine3D() || GetDirect3DBackend().kind != RENDER_BACKEND_GL) {
        CloseEngine3D();
        GTEST_SKIP() << "no OpenGL context";
    }
    IDirect3DDevice9* device = GetMotorApp()->GetDevice();
    device->SetKeepPresentedFrame(true);
    SetMapPath("Levels/Room");
    ASSERT_TRUE(LevelInitEngine3D(false));
    WorldServices() = sWorldServices{};
    RegisterCameraEntities();
    SetActiveCameraWorldHook(&ActiveCameraToWorld);
    cWorld* world = new cWorld;
    SetWorld(world);
    cCamPathEntity* path = static_cast<cCamPathEntity*>(world->CreateEntity("Fly", 0, 0, 0, kCamPathTypeHash));
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(world->SetCamera(0, "Fly"), 0);
    // Both look down the room (-z) from its near end, 400 to either side of the box.
    const V3D box(-800, 50, 0);
    const V3D from(-1200, 50, 1500), to(-400, 50, 1500);
    ASSERT_TRUE(path->SetCount(3));
    for (int i = 0; i < 3; ++i) {
        sCameraWaypoint* w = path->GetWaypoint(i);
        w->position = i == 0 ? from : to;
        w->angles = V3D(0, 3.14159265f, 0);
        w->time = 1.0f;
    }
    struct Case {
        float step;
        bool left;
    } cases[] = {{0.0f, true}, {1.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left ? "first waypoint" : "one segment later");
        world->GetTimer().Update(c.step);
        path->Update();
        ASSERT_LT((GetRenderCamera()->position - (c.left ? from : to)).Length(), 1e-3f);
        Picture p = Frame(device);
        ASSERT_FALSE(p.pixels.empty());
        int x = 0, y = 0;
        ASSERT_TRUE(Project(box, p, &x, &y));
        EXPECT_EQ(x < int(p.w) / 2, c.left) << x;
        EXPECT_GT(std::abs(x - int(p.w) / 2), int(p.w) / 16) << "well off the middle";
        EXPECT_TRUE(IsRed(p.At(x, y))) << std::hex << p.At(x, y);
        // The middle of the picture shows no box.
        EXPECT_FALSE(IsRed(p.At(int(p.w) / 2, y))) << std::hex << p.At(int(p.w) / 2, y);
    }

    delete world;
    SetWorld(nullptr);
    WorldServices() = sWorldServices{};
    LevelEndEngine3D();
    CloseEngine3D();
}

bool IsGreen(uint32_t c) {
    return G(c) > 100 && R(c) < G(c) / 3 && B(c) < G(c) / 3;
}

// The pixels around a point of the picture that pass a colour test.
int CountAround(const Picture& p, int x, int y, int half, bool (*test)(uint32_t)) {
    int n = 0;
    for (int j = std::max(0, y - half); j < std::min(int(p.h), y + half + 1); ++j)
        for (int i = std::max(0, x - half); i < std::min(int(p.w), x + half + 1); ++i)
            n += test(p.At(i, j));
    return n;
}

// A floating box of half size h around c (file axes) in one vertex colour.
std::vector<m3dw::Object> ColourBox(const std::string& name, m3dw::Vec3 c, float h, m3dw::Vec3 colour) {
    const float x0 = c[0] - h, x1 = c[0] + h, y0 = c[1] - h, y1 = c[1] + h, z0 = c[2] - h, z1 = c[2] + h;
    return {Quad(name + " a", {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, 1, colour),
            Quad(name + " b", {x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, 1, colour),
            Quad(name + " c", {x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, 1, colour),
            Quad(name + " d", {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, 1, colour),
            Quad(name + " e", {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, 1, colour),
            Quad(name + " f", {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {x0, y0, z0}, 1, colour)};
}

// The camera scene of the sample rig: its camera event at frame 25 cuts from
// "Camera01" to "Camera02". The camera the frame draws through stands at the
// rig's Camera01 until the cut and at its Camera02 after it, and shows the red
// marker placed before Camera01, then the green one placed before Camera02.
TEST_F(FollowCameraGL, TheSceneCameraLooksThroughTheRigsCameraOfEachFrame) {
    setenv("DUSKMIRE_RENDER", "gl", 1);
    GetRenderVars().FullScreen = 0;
    if (!InitEngine3D() || GetDirect3DBackend().kind != RENDER_BACKEND_GL) {
        CloseEngine3D();
        GTEST_SKIP() << "no OpenGL context";
    }
    IDirect3DDevice9* device = GetMotorApp()->GetDevice();
    device->SetKeepPresentedFrame(true);
    ASSERT_FALSE(m3dw::WriteSampleData(".").empty());
    // The room with a red marker 200 before the rig's Camera01 and a green one
    // 200 before its Camera02 (both look the same way; checked below).
    const m3dw::Vec3 markAt[2] = {{-300, -586.4f, 77.5f}, {300, -586.4f, 77.5f}};
    m3dw::Scene room = Room();
    for (int i = 0; i < 2; ++i)
        for (const m3dw::Object& o : ColourBox(i == 0 ? "red marker" : "green marker", markAt[i], 30,
                                               i == 0 ? m3dw::Vec3{1, 0, 0} : m3dw::Vec3{0, 1, 0}))
            room.objects.push_back(o);
    ASSERT_TRUE(m3dw::WriteFile(room, m3dw::Options(), "Levels/Room/Map/Map3D.m3d"));
    SetMapPath("Levels/Room");
    ASSERT_TRUE(LevelInitEngine3D(false));

    WorldServices() = sWorldServices{};
    RegisterCameraEntities();
    SetActiveCameraWorldHook(&ActiveCameraToWorld);
    cWorld* world = new cWorld;
    SetWorld(world);
    cActClass* k = RegisterActClass("Rig");
    cActionMove* play = k->CreateAction("Play");
    play->AnmTotalTime = 2.0f;
    play->AnmFPS = 25.0f;
    auto* rig = static_cast<cWithLifeEntity*>(world->CreateEntity("Rig", 0, 0, 0, EntityType::WithLife));
    rig->LoadModel("Models/Cameras/CameraRig/CameraRig.M3D", 1, 1, 1, 1, 0);
    ASSERT_TRUE(rig->GetModel().IsLoaded());
    const char* cls = "Rig";
    ASSERT_TRUE(rig->AccessString("ActCtrl", &cls, true));
    ASSERT_TRUE(rig->GetActCtrl()->PlayAction("Play", true, 0.0f));
    world->CreateEntity("PlayerCam", 0, 300, 1500, EntityType::Cam);
    ASSERT_EQ(world->SetCamera(0, "PlayerCam"), 0);
    CSceneController* scene = CreateSceneController("Rig");
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->SetFrameEvent(25, "Camera02", "none", "none", "default", 0.0f, 0), nullptr);
    V3D poses[2];
    const char* cameras[2] = {"Camera01", "Camera02"};
    for (int i = 0; i < 2; ++i) {
        V3D a;
        float fov = 0;
        ASSERT_TRUE(rig->GetModel().GetNodeCameraPose(cameras[i], &poses[i], &a, &fov, false)) << cameras[i];
    }
    ASSERT_GT((poses[1] - poses[0]).Length(), 100.0f);

    // Both rig cameras look the same way: the markers stand 200 before each.
    rig->GetActCtrl()->SetChannelTime(0, 0.0f, false);
    scene->Frame();
    M4D view;
    GetRenderCamera()->GetViewMatrix(&view);
    const V3D forward = V3D(view.m[2], view.m[6], view.m[10]).Normalized();
    V3D marks[2];
    for (int i = 0; i < 2; ++i) {
        marks[i] = V3D(markAt[i][0], markAt[i][2], markAt[i][1]);
        ASSERT_LT((marks[i] - (poses[i] + forward * 200.0f)).Length(), 1.0f) << cameras[i];
    }

    struct Case {
        int frame;
        int camera;
    } cases[] = {{10, 0}, {24, 0}, {30, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        rig->GetActCtrl()->SetChannelTime(0, float(c.frame) / 25.0f, false);
        ASSERT_EQ(rig->GetActCtrl()->GetFrame(0), c.frame);
        scene->Frame();
        ASSERT_STREQ(world->GetCameraName(0), "SceneCamera");
        Picture p = Frame(device);
        ASSERT_FALSE(p.pixels.empty());
        CModelCamera* drawn = GetRenderCamera();
        ASSERT_NE(drawn, nullptr);
        EXPECT_LT((drawn->position - poses[c.camera]).Length(), 0.5f) << cameras[c.camera];
        // This camera's marker where its projection puts it, in its colour; the other colour nowhere near the middle.
        int x = 0, y = 0;
        ASSERT_TRUE(Project(marks[c.camera], p, &x, &y));
        EXPECT_NEAR(x, int(p.w) / 2, int(p.w) / 8);
        const int half = int(p.h) / 40 + 1, wide = int(p.h) / 5;
        bool (*own)(uint32_t) = c.camera == 0 ? &IsRed : &IsGreen;
        bool (*other)(uint32_t) = c.camera == 0 ? &IsGreen : &IsRed;
        EXPECT_GT(CountAround(p, x, y, half, own), (2 * half + 1) * (2 * half + 1) / 2) << std::hex << p.At(x, y);
        EXPECT_EQ(CountAround(p, int(p.w) / 2, int(p.h) / 2, wide, other), 0);
    }

    DeleteSceneController();
    delete world;
    SetWorld(nullptr);
    UnregisterActClasses();
    WorldServices() = sWorldServices{};
    LevelEndEngine3D();
    CloseEngine3D();
}

} // namespace

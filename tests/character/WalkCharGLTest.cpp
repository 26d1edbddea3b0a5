// The walking character drawn through OpenGL (EGL, surfaceless) under a
// fixed camera: the sample lycanthrope's dark red model, its root at the
// hips and its floor dummy at the feet, dropped 100 units onto a grey floor
// quad. Before it lands its lowest pixels are well above the floor's row at
// its feet, after landing on that row; a crouch blend of -1 draws it higher
// by the class's crouch displacement, and a strafing lean turns it as far as
// the view is off its body. With "CombatDebug" 3 the game frame's
// debug pass draws a whip's curves and spheres along its chain. A player's
// first-person hands cover the lower part of the picture and the torch sits
// where its offset puts it, only while the view flag is on. Skipped where no
// OpenGL context starts.
#include "Engine3d/Render/RenderDataKit.h"

#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/LoadingScreens.h"
#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/M3DReader.h"
#include "Engine3d/Engine/ModelCamera.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Engine/tools/M3DWriter.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/RenderDevice.h"
#include "PhysX/Suelo.h"
#include "PhysX/WorldCollisionQueries.h"
#include "World/World.h"
#include "World/WorldServices.h"
#include "Actions/ActionMove.h"
#include "Actions/ActClass.h"
#include "Actions/NodeModifier.h"
#include "Entities/FPEntity.h"
#include "Global/Gvar/Gvar.h"
#include "character/WalkChar/WalkCharEntity.h"
#include "character/WalkChar/WeaponWhip.h"
#include "platform/d3d9/Direct3D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace walkchar_gl {

// A grey floor 4000 by 4000 with collision (file axes: z up).
m3dw::Scene Floor() {
    m3dw::Scene s;
    s.sceneName = "walkfloor.max";
    m3dw::Material grey;
    grey.name = "Plaster";
    m3dw::Map g;
    g.bitmap = "rgb_grey.tga";
    grey.maps.push_back(g);
    s.materials = {grey};
    m3dw::Object o;
    o.name = "floor(+collide)";
    o.kind = "Geometria";
    const float e = 2000;
    o.mesh.material = 0;
    o.mesh.vertices = {{-e, -e, 0}, {e, -e, 0}, {e, e, 0}, {-e, e, 0}};
    o.mesh.faces = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    o.mesh.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    o.mesh.uvFaces = {{0, 1, 2}, {0, 2, 3}};
    o.mesh.vertexColors.values = {{0.6f, 0.6f, 0.6f}};
    o.mesh.vertexColors.faces = {{0, 0, 0}, {0, 0, 0}};
    s.objects.push_back(o);
    return s;
}

struct Picture {
    uint32_t w = 0, h = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[size_t(y) * w + size_t(x)]; }
};

bool IsModel(uint32_t c) {
    const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
    return r > 40 && g < r / 2 && b < r / 2;
}

// The first and last rows holding a model pixel (-1 when none).
void ModelRows(const Picture& p, int* top, int* bottom) {
    *top = *bottom = -1;
    for (int y = 0; y < int(p.h); ++y)
        for (int x = 0; x < int(p.w); ++x)
            if (IsModel(p.At(x, y))) {
                if (*top < 0)
                    *top = y;
                *bottom = y;
                break;
            }
}

class WalkCharGL : public RenderDataTest {
protected:
    void SetUp() override {
        RenderDataTest::SetUp();
        const std::string data = std::string(ENGINE_TEST_SOURCE_DIR) + "/../../data/";
        ASSERT_EQ(std::system(("mkdir -p Levels/Floor/Map && cp -r '" + data + "bmp' .").c_str()), 0);
        ASSERT_TRUE(m3dw::WriteFile(Floor(), m3dw::Options(), "Levels/Floor/Map/Map3D.m3d"));
        for (const std::string& f : m3dw::WriteSampleData("."))
            ASSERT_FALSE(f.empty());
        saved = GetWorldQueryVars();
        InstallMaterialTextureHooks();
    }
    void TearDown() override {
        SetMaterialTextureHooks(MaterialTextureHooks());
        SetActiveCamera(nullptr);
        SetActiveCameraWorldHook(nullptr);
        GetWorldQueryVars() = saved;
        SetWorldLine3DTestHook(nullptr);
        SetWorldLine3DPhysicsTestHook(nullptr);
        SetWorldShapeQueryHooks(WorldShapeQueryHooks());
        WorldServices() = sWorldServices{};
        UnregisterActClasses();
        setenv("DUSKMIRE_RENDER", "recording", 1);
        RenderDataTest::TearDown();
    }
    Picture Frame() {
        GetRenderVars().R_DrawFrame = 1;
        RenderEngineFrame();
        Picture p;
        const uint32_t* pixels = nullptr;
        if (GetMotorApp()->GetDevice()->GetPresentedFrame(&p.w, &p.h, &pixels) && pixels)
            p.pixels.assign(pixels, pixels + size_t(p.w) * p.h);
        return p;
    }
    // Where the camera puts a point: pixel column and row.
    bool Project(const V3D& point, const Picture& p, float* x, float* y) {
        CCamara* c = camera.GetCamera();
        M4D view, projection, vp;
        if (!c || !c->GetProjection(&projection))
            return false;
        c->GetViewMatrix(&view);
        M4DMultiply(view, &vp, projection);
        float cx, cy, cz, cw;
        M4DTransformPointComponents(&cx, &cy, &cz, &cw, point, vp);
        if (cw <= 0)
            return false;
        *x = (cx / cw * 0.5f + 0.5f) * float(p.w);
        *y = (0.5f - cy / cw * 0.5f) * float(p.h);
        return true;
    }
    bool Row(const V3D& point, const Picture& p, float* y) {
        float x = 0;
        return Project(point, p, &x, y);
    }
    // The level, its floor's map collision for the characters' queries, and
    // the fixed camera before the origin (+z), a little above, looking level along -z.
    void StartLevel(CSuelo* map) {
        GetMotorApp()->GetDevice()->SetKeepPresentedFrame(true);
        SetMapPath("Levels/Floor");
        ASSERT_TRUE(LevelInitEngine3D(false));
        // The game takes the loading screen down; until then no frame lists the models.
        LoadingScreenActive() = false;
        CEscena* scene = LoadM3DScene("Levels/Floor/Map/Map3D.m3d");
        ASSERT_NE(scene, nullptr);
        for (CNodo3D* n = scene->first; n; n = n->next)
            if (n->GetName() && std::strstr(n->GetName(), "(+collide"))
                n->flags |= 0x1000;
        map->BuildFromScene(scene);
        delete scene;
        GetWorld3D()->mapCollision = map;
        InstallWorldCollisionQueries();
        WorldQueryVars& v = GetWorldQueryVars();
        v.PhysxTestLine3D = v.PhysxTestSphere = v.PhysxTestSlideSphere = v.PhysxTestSlide2DSphere = v.PhysxTestBox = 0;
        SetActiveCameraWorldHook(&ActiveCameraToWorld);
        camera.position = V3D(0, 150, 700);
        camera.target = V3D(0, 150, 0);
        camera.angles = V3D(0.0f, 3.14159265f, 0.0f);
        SetActiveCamera(&camera);
        WorldServices() = sWorldServices{};
        InstallWalkCharClass();
        world = new cWorld;
        SetWorld(world);
    }
    void EndLevel() {
        delete world;
        world = nullptr;
        SetWorld(nullptr);
        GetWorld3D()->mapCollision = nullptr;
        LevelEndEngine3D();
        CloseEngine3D();
    }

    WorldQueryVars saved;
    CModelCamera camera;
    cWorld* world = nullptr;
};

TEST_F(WalkCharGL, ADroppedCharacterStandsOnTheFloorAndACrouchBlendDrawsItHigher) {
    setenv("DUSKMIRE_RENDER", "gl", 1);
    GetRenderVars().FullScreen = 0;
    if (!InitEngine3D() || GetDirect3DBackend().kind != RENDER_BACKEND_GL) {
        CloseEngine3D();
        GTEST_SKIP() << "no OpenGL context";
    }
    CSuelo map;
    StartLevel(&map);
    cActClass* cls = RegisterActClass("Lycan");
    cls->DefAction = cls->CreateAction("Relax");
    for (const char* a : {"Fall", "FallInit", "FallEnd"})
        cls->CreateAction(a);
    cls->DispCrouch = 30.0f;
    auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity("Lycan", 0, 228, 0, EntityType::WalkChar));
    w->SetActClass("Lycan");
    w->SetActive(true);
    w->LoadModel("Models/Chars/LycanthropeLesser/LycanthropeLesser.M3D", 1, 1, 1, 1, 0);
    ASSERT_TRUE(w->GetModel().IsLoaded());
    ASSERT_EQ(w->FloorDist, 128.0f);
    auto step = [&](int n) {
        for (int i = 0; i < n; ++i)
            world->Update(1.0f / 60.0f);
    };
    // The legs' front faces stand 9 before the root (towards the camera).
    const V3D foot(0, 0, 9);

    step(1);
    Picture p = Frame();
    ASSERT_FALSE(p.pixels.empty());
    int top = 0, bottom = 0;
    float floorRow = 0;
    ASSERT_TRUE(Row(foot, p, &floorRow));
    ModelRows(p, &top, &bottom);
    ASSERT_GE(bottom, 0) << "the model is drawn";
    EXPECT_LT(float(bottom), floorRow - 20.0f) << "above the floor before landing";

    step(120);
    ASSERT_FALSE(w->IsFalling());
    V3D at;
    w->GetPosition(&at);
    EXPECT_NEAR(at.y, 128.0f, 1.5f);
    p = Frame();
    ModelRows(p, &top, &bottom);
    EXPECT_NEAR(float(bottom), floorRow, 2.0f) << "its feet on the floor";
    const int standingTop = top;

    // Crouch blend -1: the whole model 30 units higher (where the camera puts the top).
    w->CrouchBlend = -1.0f;
    step(1);
    p = Frame();
    ModelRows(p, &top, &bottom);
    float rowNow = 0, rowUp = 0;
    const float head = 186.0f; // the head box's top above the feet
    ASSERT_TRUE(Row(V3D(0, head, -6), p, &rowNow));
    ASSERT_TRUE(Row(V3D(0, head + 30.0f, -6), p, &rowUp));
    EXPECT_NEAR(float(standingTop - top), rowNow - rowUp, 2.0f);
    EXPECT_GT(standingTop - top, 10);

    EndLevel();
}

// The first and last columns holding a model pixel (-1 when none).
void ModelColumns(const Picture& p, int* left, int* right) {
    *left = *right = -1;
    for (int y = 0; y < int(p.h); ++y)
        for (int x = 0; x < int(p.w); ++x)
            if (IsModel(p.At(x, y))) {
                if (*left < 0 || x < *left)
                    *left = x;
                if (x > *right)
                    *right = x;
            }
}

// The strafing lean reaches the drawn model through the class's angle
// modifiers: with the whole model turned by the lean (gain 1), a character
// facing the camera whose view is a quarter turn off its body is drawn side
// on, as one whose body faces the view, and unlike one drawn without the lean.
TEST_F(WalkCharGL, TheStrafingLeanTurnsTheDrawnModelByTheViewsOffset) {
    setenv("DUSKMIRE_RENDER", "gl", 1);
    GetRenderVars().FullScreen = 0;
    if (!InitEngine3D() || GetDirect3DBackend().kind != RENDER_BACKEND_GL) {
        CloseEngine3D();
        GTEST_SKIP() << "no OpenGL context";
    }
    CSuelo map;
    StartLevel(&map);
    cActClass* cls = RegisterActClass("Leaner");
    cls->DefAction = cls->CreateAction("Relax");
    for (const char* a : {"Fall", "FallInit", "FallEnd"})
        cls->CreateAction(a);
    for (const char* a : {"Relax", "Fall", "FallInit", "FallEnd"}) {
        cActionMove* m = cls->FindAction(a);
        m->NodeModifier = 0;
        m->AngleModifierSpeed = 1000.0f;
    }
    CNodeAngleModifier* whole = cls->GetTurnNodes().GetItem(0);
    whole->node = CNodeAngleModifier::WHOLE_MODEL;
    whole->pairs[0][1] = 1.0f;
    auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity("Leaner", 0, 128, 0, EntityType::WalkChar));
    w->SetActClass("Leaner");
    w->SetActive(true);
    w->LoadModel("Models/Chars/LycanthropeLesser/LycanthropeLesser.M3D", 1, 1, 1, 1, 0);
    ASSERT_TRUE(w->GetModel().IsLoaded());
    for (int i = 0; i < 30; ++i)
        world->Update(1.0f / 60.0f);
    ASSERT_FALSE(w->IsFalling());

    // Body yaw, view yaw and strafing blend, drawn at once.
    const float view = 1.5707964f;
    auto drawn = [&](float body, float blend, int* left, int* right) {
        w->SetAngles(V3D(0, body, 0));
        w->InterpolateAngles(false, 0.0f);
        w->ViewAng = w->ViewAngEnd = w->ViewAngDraw = V3D(0, view, 0);
        w->StraferBlend = blend;
        w->PlaceModel(1.0f / 60.0f);
        ModelColumns(Frame(), left, right);
    };
    int facing[2], leaning[2], plain[2];
    drawn(view, 0.0f, &facing[0], &facing[1]);
    drawn(0.0f, 1.0f, &leaning[0], &leaning[1]);
    drawn(0.0f, 0.0f, &plain[0], &plain[1]);
    ASSERT_GE(facing[0], 0) << "the model is drawn";
    EXPECT_NEAR(leaning[0], facing[0], 2);
    EXPECT_NEAR(leaning[1], facing[1], 2);
    // Without the lean the body shows its front, more than twice as wide as its side.
    EXPECT_GT(plain[1] - plain[0], 2 * (facing[1] - facing[0]));

    EndLevel();
}

bool IsYellow(uint32_t c) {
    const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
    return r > 150 && g > 150 && b < 90;
}
bool IsCyan(uint32_t c) {
    const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
    return r < 90 && g > 150 && b > 150;
}

// The colour tests around a point of the picture.
int CountNear(const Picture& p, float x, float y, int half, bool (*test)(uint32_t)) {
    int n = 0;
    for (int j = std::max(0, int(y) - half); j < std::min(int(p.h), int(y) + half + 1); ++j)
        for (int i = std::max(0, int(x) - half); i < std::min(int(p.w), int(x) + half + 1); ++i)
            n += test(p.At(i, j));
    return n;
}

TEST_F(WalkCharGL, CombatDebugThreeDrawsTheWhipsCurvesAndSpheresInTheGameFrame) {
    setenv("DUSKMIRE_RENDER", "gl", 1);
    GetRenderVars().FullScreen = 0;
    if (!InitEngine3D() || GetDirect3DBackend().kind != RENDER_BACKEND_GL) {
        CloseEngine3D();
        GTEST_SKIP() << "no OpenGL context";
    }
    CSuelo map;
    StartLevel(&map);
    // As the program wires it (the HUD declares "CombatDebug"; this test's program has no HUD).
    static int combatDebugValue = 0;
    static cIGvar* const declared =
        FindGvar("CombatDebug") ? nullptr : new cIGvar("CombatDebug", &combatDebugValue, 0, "Shows combat debug data");
    (void)declared;
    auto* level = dynamic_cast<cIGvar*>(FindGvar("CombatDebug"));
    ASSERT_NE(level, nullptr);
    GetEngineSceneHooks().gameDebugShapes = DrawWalkCharWhipsDebug;

    cActClass* cls = RegisterActClass("Whipper");
    cls->DefAction = cls->CreateAction("Relax");
    cls->UseWhip = 1;
    cActionMove* lash = cls->CreateAction("Lash");
    lash->IsWhip = 1;
    lash->AnmTotalTime = 1.0f;
    auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity("W", 0, 128, 0, EntityType::WalkChar));
    w->SetActClass("Whipper");
    ASSERT_TRUE(w->GetActCtrl()->PlayActionPtr(lash, true, 1.0f));
    // The chain held out level to the right at 150 high: 60, 120, 180 and 240 along +x.
    sWhipFrame f;
    f.action = lash;
    f.actionName = lash->GetName();
    for (int k = 0; k < 4; ++k)
        f.animated[k] = V3D(-120.0f + 60.0f * float(k + 1), 150.0f, 0.0f);
    w->GetWhip().Step(f, 0.02f);

    struct Case {
        int level;
        bool drawn;
    } cases[] = {{3, true}, {2, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.level);
        level->SetValue(k.level);
        const Picture p = Frame();
        ASSERT_FALSE(p.pixels.empty());
        // Between the points the curves, at each point the small spheres.
        int along = 0;
        for (int i = 0; i < 4; ++i) {
            float x = 0, y = 0;
            ASSERT_TRUE(Project(f.animated[i], p, &x, &y));
            along += CountNear(p, x, y, 4, IsYellow) + CountNear(p, x, y, 4, IsCyan) > 0;
        }
        EXPECT_EQ(k.drawn ? 4 : 0, along);
        // The large sphere (radius 20) around the chain's last point is drawn in red.
        float x = 0, y = 0, xr = 0, yr = 0;
        ASSERT_TRUE(Project(f.animated[3], p, &x, &y));
        ASSERT_TRUE(Project(f.animated[3] + V3D(0, 20, 0), p, &xr, &yr));
        int red = 0;
        const int radius = int(y - yr);
        for (int j = -2; j <= 2; ++j)
            red += CountNear(p, x, y - float(radius + j), 3, [](uint32_t c) {
                const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
                return r > 150 && g < 90 && b < 90;
            });
        EXPECT_EQ(k.drawn, red > 0) << red;
    }
    level->SetValue(0);
    GetEngineSceneHooks().gameDebugShapes = nullptr;
    EndLevel();
}

sFPPlayerState& HandsPlayer() {
    static sFPPlayerState p;
    return p;
}
bool ReadHandsPlayer(cEntity*, sFPPlayerState* out) {
    *out = HandsPlayer();
    return true;
}

// Changed pixels between two pictures: count and their rows' span.
struct Change {
    int count = 0, top = -1, bottom = -1;
};
Change Compare(const Picture& a, const Picture& b) {
    Change c;
    for (int y = 0; y < int(a.h); ++y)
        for (int x = 0; x < int(a.w); ++x)
            if ((a.At(x, y) & 0xFFFFFF) != (b.At(x, y) & 0xFFFFFF)) {
                ++c.count;
                if (c.top < 0)
                    c.top = y;
                c.bottom = y;
            }
    return c;
}

TEST_F(WalkCharGL, FirstPersonHandsAndTheFlashlightShowOnlyInFirstPersonView) {
    setenv("DUSKMIRE_RENDER", "gl", 1);
    GetRenderVars().FullScreen = 0;
    if (!InitEngine3D() || GetDirect3DBackend().kind != RENDER_BACKEND_GL) {
        CloseEngine3D();
        GTEST_SKIP() << "no OpenGL context";
    }
    CSuelo map;
    StartLevel(&map);
    sFPPlayerHooks hooks;
    hooks.read = &ReadHandsPlayer;
    SetFPPlayerHooks(hooks);
    const Picture empty = Frame();

    cActClass* cls = RegisterActClass("Hands");
    cls->DefAction = cls->CreateAction("Relax");
    auto* player = static_cast<cWalkCharEntity*>(world->CreateEntity("Kestrel", 0, 128, 600, EntityType::WalkChar));
    player->SetPlayerIndex(0);
    world->SetPlayerSlot(0, player);
    auto* hands = static_cast<cFPEntity*>(world->CreateEntity("0Hands", 0, 0, 0, FPEntityTypeHash()));
    ASSERT_NE(hands, nullptr);
    int id = 0;
    ASSERT_TRUE(hands->AccessInt("id", &id, true));
    hands->SetActClass("Hands");
    hands->LoadModel("Models/Chars/Hands/Hands.M3D", 1, 1, 1, 1, 0);
    ASSERT_TRUE(hands->GetModel().IsLoaded());
    sFPPlayerState& p = HandsPlayer();
    p = sFPPlayerState();
    p.hasWeaponCtrl = p.hasWeaponType = p.hasCamera = true;
    p.fpName = "Hands";
    p.viewPos = camera.position;
    p.viewAng = camera.angles;

    // The torch straight ahead of the eye, 80 before it (its offset turns with the view).
    sFPEntityConfig& config = FPEntityConfig();
    const sFPEntityConfig savedConfig = config;
    config.FPSFlashLightAng[0] = config.FPSFlashLightAng[1] = config.FPSFlashLightAng[2] = 0.0f;
    config.FPSFlashLightPos[0] = 0.0f;
    config.FPSFlashLightPos[1] = -80.0f;
    config.FPSFlashLightPos[2] = 0.0f;
    struct Case {
        bool firstPerson;
    } cases[] = {{true}, {false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.firstPerson);
        p.firstPerson = k.firstPerson;
        for (int i = 0; i < 3; ++i) {
            world->Update(1.0f / 60.0f);
            hands->FollowView(player);
        }
        EXPECT_EQ(k.firstPerson, hands->IsActive());
        const Picture pic = Frame();
        ASSERT_FALSE(pic.pixels.empty());
        const Change c = Compare(pic, empty);
        if (!k.firstPerson) {
            EXPECT_EQ(c.count, 0) << "neither the hands nor the torch";
            continue;
        }
        // The arms rise from the bottom edge into the lower part of the picture;
        // above the torch, in the middle, nothing changes.
        EXPECT_GT(c.count, 2000);
        EXPECT_GT(c.top, int(pic.h) / 3);
        EXPECT_EQ(c.bottom, int(pic.h) - 1);
        int low = 0;
        for (int j = int(pic.h) * 3 / 4; j < int(pic.h); ++j)
            for (int i = 0; i < int(pic.w); ++i)
                low += (pic.At(i, j) & 0xFFFFFF) != (empty.At(i, j) & 0xFFFFFF);
        EXPECT_GT(low, int(pic.w) * int(pic.h) / 40);
        const V3D torch = hands->GetFlashlight().GetPosition();
        EXPECT_NEAR((torch - (camera.position + V3D(0, 0, -80))).Length(), 0.0f, 0.01f);
        float x = 0, y = 0;
        ASSERT_TRUE(Project(torch, pic, &x, &y));
        int drawn = 0;
        for (int j = int(y) - 3; j <= int(y) + 3; ++j)
            for (int i = int(x) - 3; i <= int(x) + 3; ++i)
                drawn += (pic.At(i, j) & 0xFFFFFF) != (empty.At(i, j) & 0xFFFFFF);
        EXPECT_GT(drawn, 40) << "the torch where its offset puts it";
    }
    config = savedConfig;
    SetFPPlayerHooks(sFPPlayerHooks());
    EndLevel();
}

} // namespace walkchar_gl

// The rag doll's ball drawn through OpenGL (EGL, surfaceless): after
// "BallTransform" the doll's colours show where its ball rolls, and nothing
// is drawn at the doll's own body, which stays behind hidden. Skipped where
// no OpenGL context starts.
#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/LoadingScreens.h"
#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/ModelCamera.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Engine/tools/M3DWriter.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/RenderDevice.h"
#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/PackArchive.h"
#include "RagDollArena.h"
#include "platform/d3d9/Direct3D.h"

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A dark floor 6000 by 6000 (file axes: z up).
m3dw::Scene RollFloor() {
    m3dw::Scene s;
    s.sceneName = "roll.max";
    m3dw::Material grey;
    grey.name = "Plaster";
    m3dw::Map g;
    g.bitmap = "rgb_grey.tga";
    grey.maps.push_back(g);
    s.materials = {grey};
    m3dw::Object o;
    o.name = "floor";
    o.kind = "Geometria";
    const float e = 3000;
    o.mesh.material = 0;
    o.mesh.vertices = {{-e, -e, 0}, {e, -e, 0}, {e, e, 0}, {-e, e, 0}};
    o.mesh.faces = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    o.mesh.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    o.mesh.uvFaces = {{0, 1, 2}, {0, 2, 3}};
    o.mesh.vertexColors.values = {{0.3f, 0.3f, 0.3f}};
    o.mesh.vertexColors.faces = {{0, 0, 0}, {0, 0, 0}};
    s.objects.push_back(o);
    return s;
}

// The physics floor under the drawn one: a segment crossing y = 0 hits it there.
bool PlaneFloor(const V3D& start, const V3D& end, V3D* point, sPhysicsLineHit* hit, bool, unsigned) {
    if ((start.y > 0.0f) == (end.y > 0.0f))
        return false;
    const float t = start.y / (start.y - end.y);
    *point = start + (end - start) * t;
    point->y = 0.0f;
    hit->plane = V4D(0, 1, 0, 0);
    hit->entity = nullptr;
    hit->material = 0;
    return true;
}

// The same floor for the characters' sphere probes: a sweep reaching it stops
// with the sphere's centre a radius above it.
bool PlaneFloorSphere(const V3D& from, const V3D& to, float radius, V3D* contact, unsigned, sSphereBoxCache*) {
    if (from.y > radius && to.y > radius)
        return false;
    const float t = from.y > radius ? (from.y - radius) / (from.y - to.y) : 0.0f;
    *contact = from + (to - from) * t;
    contact->y = radius;
    return true;
}

class AIRagDollBallGL : public RagDollArena {
protected:
    void SetUp() override {
        char cwd[4096];
        ASSERT_TRUE(getcwd(cwd, sizeof(cwd)));
        oldCwd = cwd;
        char tmpl[] = "/tmp/ragballglXXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
        ASSERT_EQ(chdir(dir.c_str()), 0);
        FlushDiskPathCache();
        UnmountPacks();
        LoadPackFile("NoData", nullptr); // no pack: loose mode
        const std::string data = std::string(ENGINE_TEST_SOURCE_DIR) + "/../../../data/";
        ASSERT_EQ(std::system(("mkdir -p Levels/Roll/Map && cp -r '" + data + "bmp' .").c_str()), 0);
        ASSERT_TRUE(m3dw::WriteFile(RollFloor(), m3dw::Options(), "Levels/Roll/Map/Map3D.m3d"));
        for (const std::string& f : m3dw::WriteSampleData("."))
            ASSERT_FALSE(f.empty());
        SetLevelBoundingBox(V3D(-3000, -100, -3000), V3D(3000, 1500, 3000));
        InstallMaterialTextureHooks();
        RagDollArena::SetUp();
    }
    void TearDown() override {
        SetWorldLine3DPhysicsTestHook(nullptr);
        SetWorldShapeQueryHooks(WorldShapeQueryHooks());
        SetMaterialTextureHooks(MaterialTextureHooks());
        SetActiveCamera(nullptr);
        SetActiveCameraWorldHook(nullptr);
        RagDollArena::TearDown();
        SetLevelBoundingBox(V3D(0, 0, 0), V3D(0, 0, 0));
        setenv("DUSKMIRE_RENDER", "recording", 1);
        UnmountPacks();
        FlushDiskPathCache();
        if (chdir(oldCwd.c_str()) != 0)
            ADD_FAILURE() << "cannot restore the folder";
        if (std::system(("rm -rf '" + dir + "'").c_str()) != 0)
            ADD_FAILURE() << "cannot remove " << dir;
    }
    struct Picture {
        uint32_t w = 0, h = 0;
        std::vector<uint32_t> pixels;
        // The doll's figure draws reddish in this light; the floor and the clear colour are grey.
        bool Figure(int x, int y) const {
            if (x < 0 || y < 0 || x >= int(w) || y >= int(h))
                return false;
            const uint32_t c = pixels[size_t(y) * w + size_t(x)];
            const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
            return r > 40 && g < r / 2 && b < r / 2;
        }
        // Figure pixels within a box of half-size r round (x, y).
        int FigureNear(float x, float y, int r) const {
            int n = 0;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                    n += Figure(int(x) + dx, int(y) + dy);
            return n;
        }
        bool Inside(float x, float y) const { return x >= 0 && y >= 0 && x < float(w) && y < float(h); }
    };
    Picture Frame() {
        GetRenderVars().R_DrawFrame = 1;
        RenderEngineFrame();
        Picture p;
        const uint32_t* pixels = nullptr;
        if (GetMotorApp()->GetDevice()->GetPresentedFrame(&p.w, &p.h, &pixels) && pixels)
            p.pixels.assign(pixels, pixels + size_t(p.w) * p.h);
        return p;
    }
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
    // Figure pixels round a point's place in the picture, a little above it (a figure stands on its origin).
    int FigureAt(const Picture& p, const V3D& at) {
        float x = 0, y = 0;
        EXPECT_TRUE(Project(at + V3D(0, 40, 0), p, &x, &y));
        EXPECT_TRUE(p.Inside(x, y)) << x << "," << y;
        return p.FigureNear(x, y, 14);
    }

    std::string oldCwd, dir;
    CModelCamera camera;
};

TEST_F(AIRagDollBallGL, TheBallShowsWhereItRollsAndTheBodyStaysHidden) {
    setenv("DUSKMIRE_RENDER", "gl", 1);
    GetRenderVars().FullScreen = 0;
    if (!InitEngine3D() || GetDirect3DBackend().kind != RENDER_BACKEND_GL) {
        CloseEngine3D();
        GTEST_SKIP() << "no OpenGL context";
    }
    GetMotorApp()->GetDevice()->SetKeepPresentedFrame(true);
    SetMapPath("Levels/Roll");
    ASSERT_TRUE(LevelInitEngine3D(false));
    LoadingScreenActive() = false;
    SetActiveCameraWorldHook(&ActiveCameraToWorld);
    SetWorldLine3DPhysicsTestHook(&PlaneFloor);
    WorldShapeQueryHooks shapes;
    shapes.sphereTest = &PlaneFloorSphere;
    SetWorldShapeQueryHooks(shapes);
    // From before the floor, level, looking down the z axis.
    camera.position = V3D(-600, 300, 1200);
    camera.target = V3D(-600, 300, 0);
    camera.angles = V3D(0.0f, 3.14159265f, 0.0f);
    SetActiveCamera(&camera);
    // The player off to one side: the ball heads for it, away from the origin
    // where the doll's body is put aside.
    player->SetPosition(V3D(-1400, player->GetFloorDist(), 0));

    cAIRagDoll* doll = Doll("Doll1", -600, 0);
    cWalkCharEntity* w = doll->GetWalkChar();
    w->SetActive(true);
    w->LoadModel("Models/Chars/RagDoll/RagDoll.M3D", 1, 1, 1, 1, 0);
    ASSERT_TRUE(w->GetModel().IsLoaded());
    Steps(1);
    Frame(); // the first frame sets the renderer up
    const Picture before = Frame();
    ASSERT_FALSE(before.pixels.empty());
    const V3D start(-600, 0, 0);
    EXPECT_GT(FigureAt(before, start), 40) << "the doll stands there";
    EXPECT_EQ(FigureAt(before, V3D(0, 0, 0)), 0) << "nothing at the origin yet";

    doll->BallTransform();
    ASSERT_NE(doll->GetBall(), nullptr);
    ASSERT_TRUE(doll->GetBall()->GetModel().IsLoaded());
    // Bouncing, it turns for the player on its third bounce and rolls off.
    V3D at;
    for (int i = 0; i < 600; ++i) {
        Steps(1);
        ASSERT_NE(doll->GetBall(), nullptr);
        doll->GetBall()->GetPosition(&at);
        if (at.x < -1000.0f)
            break;
    }
    ASSERT_LT(at.x, -1000.0f) << "the ball rolled towards the player";
    EXPECT_GT(at.y, 0.0f) << "on the floor, not through it";
    V3D body;
    w->GetPosition(&body);
    EXPECT_LT(body.Length(), 50.0f) << "the body stays where it was put";

    const Picture after = Frame();
    ASSERT_FALSE(after.pixels.empty());
    // The ball's colours where it is now.
    EXPECT_GT(FigureAt(after, at), 40) << "the ball where it rolls";
    // The hidden body draws nothing where it was put, nor is anything left where it stood.
    EXPECT_EQ(FigureAt(after, body), 0) << "nothing at the doll's hidden body";
    EXPECT_EQ(FigureAt(after, start), 0) << "nothing left where the doll stood";

    LevelEndEngine3D();
    CloseEngine3D();
}

} // namespace

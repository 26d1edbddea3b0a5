// The enemy's obstacle probe in the game frame drawn through OpenGL (EGL,
// surfaceless): with "ShowAI" and "ShowAIObstacleCheck" on, the frame's AI
// debug pass shows a green wire sphere where the probe stands, red once the
// enemy's own obstacle search (its one-second clock, run by the world's
// steps) has found a breakable body in front; with "ShowAI" off the pass
// draws nothing. Skipped where no OpenGL context starts.
#include "AI/Generic/AI.h"
#include "EnemyFixture.h"
#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/ModelCamera.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/tools/M3DWriter.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/RenderDevice.h"
#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Global/Gvar/Gvar.h"
#include "PhysX/Physics.h"
#include "PhysX/PhysicsScene.h"
#include "PhysX/RigidBody.h"
#include "PhysX/SurfaceTable.h"
#include "platform/d3d9/Direct3D.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A grey floor 4000 by 4000 (file axes: z up).
m3dw::Scene Floor() {
    m3dw::Scene s;
    s.sceneName = "probe.max";
    m3dw::Material grey;
    grey.name = "Plaster";
    m3dw::Map g;
    g.bitmap = "rgb_grey.tga";
    grey.maps.push_back(g);
    s.materials = {grey};
    m3dw::Object o;
    o.name = "floor";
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
};

// Pure green and pure red pixels inside a square around (x, y).
struct Tally {
    int green = 0, red = 0;
};
Tally CountColours(const Picture& p, int x, int y, int half) {
    Tally t;
    for (int j = std::max(0, y - half); j < std::min(int(p.h), y + half); ++j)
        for (int i = std::max(0, x - half); i < std::min(int(p.w), x + half); ++i) {
            const uint32_t c = p.pixels[size_t(j) * p.w + size_t(i)];
            const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
            t.green += g > 150 && r < 90 && b < 90;
            t.red += r > 150 && g < 90 && b < 90;
        }
    return t;
}

class AIEnemyObstacleGL : public EnemyFixture {
protected:
    void SetUp() override {
        char cwd[4096];
        ASSERT_TRUE(getcwd(cwd, sizeof(cwd)));
        oldCwd = cwd;
        char tmpl[] = "/tmp/probeglXXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
        ASSERT_EQ(chdir(dir.c_str()), 0);
        FlushDiskPathCache();
        UnmountPacks();
        LoadPackFile("NoData", nullptr); // no pack: loose mode
        const std::string data = std::string(ENGINE_TEST_SOURCE_DIR) + "/../../../data/";
        ASSERT_EQ(std::system(("mkdir -p Levels/Probe/Map && cp -r '" + data + "bmp' .").c_str()), 0);
        ASSERT_TRUE(m3dw::WriteFile(Floor(), m3dw::Options(), "Levels/Probe/Map/Map3D.m3d"));

        SetLevelBoundingBox(V3D(-1000, -100, -1000), V3D(1000, 500, 1000));
        ASSERT_TRUE(InitPhysics());
        CreateSurfaceTable();
        WorldServices() = sWorldServices{};
        InstallPhysicsWorldServices();
        RegisterRigidBodyClasses();
        EnemyFixture::SetUp();
        showAI = dynamic_cast<cIGvar*>(FindGvar("ShowAI"));
        ASSERT_NE(showAI, nullptr);
    }
    void TearDown() override {
        if (showAI)
            showAI->SetValue(0);
        ShowAIObstacleCheckValue() = 0;
        GetEngineSceneHooks().gameDebugShapes = nullptr;
        SetActiveCamera(nullptr);
        SetActiveCameraWorldHook(nullptr);
        EnemyFixture::TearDown();
        WorldServices() = sWorldServices{};
        DestroySurfaceTable();
        ShutdownPhysics();
        SetLevelBoundingBox(V3D(0, 0, 0), V3D(0, 0, 0));
        setenv("DUSKMIRE_RENDER", "recording", 1);
        UnmountPacks();
        FlushDiskPathCache();
        if (chdir(oldCwd.c_str()) != 0)
            ADD_FAILURE() << "cannot restore the folder";
        if (std::system(("rm -rf '" + dir + "'").c_str()) != 0)
            ADD_FAILURE() << "cannot remove " << dir;
    }
    // World steps with the ogre held where it stands, facing -z.
    void Hold(int steps) {
        for (int i = 0; i < steps; ++i) {
            world->Update(STEP);
            ogre->SetPosition(V3D(0, 0, 500));
            ogre->SetVelocity(V3D());
            ogre->SetAngles(V3D());
        }
    }
    Picture Frame() {
        GetRenderVars().R_DrawFrame = 1;
        GetMotorApp()->RenderStep();
        Picture p;
        const uint32_t* pixels = nullptr;
        if (GetMotorApp()->GetDevice()->GetPresentedFrame(&p.w, &p.h, &pixels) && pixels)
            p.pixels.assign(pixels, pixels + size_t(p.w) * p.h);
        return p;
    }
    // Where the camera puts a point: pixel column and row.
    bool Project(const V3D& point, const Picture& p, int* x, int* y) {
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
        *x = int((cx / cw * 0.5f + 0.5f) * float(p.w));
        *y = int((0.5f - cy / cw * 0.5f) * float(p.h));
        return *x >= 0 && *y >= 0 && *x < int(p.w) && *y < int(p.h);
    }

    std::string oldCwd, dir;
    cIGvar* showAI = nullptr;
    CModelCamera camera;
    cPxBodyPhysics* crate = nullptr;
};

TEST_F(AIEnemyObstacleGL, TheGameFrameShowsTheProbeGreenThenRedOnceABreakableBodyIsInFront) {
    setenv("DUSKMIRE_RENDER", "gl", 1);
    GetRenderVars().FullScreen = 0;
    if (!InitEngine3D() || GetDirect3DBackend().kind != RENDER_BACKEND_GL) {
        CloseEngine3D();
        GTEST_SKIP() << "no OpenGL context";
    }
    GetMotorApp()->GetDevice()->SetKeepPresentedFrame(true);
    SetMapPath("Levels/Probe");
    ASSERT_TRUE(LevelInitEngine3D(false));
    // As the program wires it.
    GetEngineSceneHooks().gameDebugShapes = DrawWorldAIDebug;
    SetActiveCameraWorldHook(&ActiveCameraToWorld);
    // Behind the ogre, looking down at the probe (the angles too: the world's camera may run in angle mode).
    camera.position = V3D(0, 250, 800);
    camera.target = V3D(0, 0, 400);
    camera.angles = V3D(std::atan2(250.0f, 400.0f), 3.14159265f, 0.0f);
    SetActiveCamera(&camera);

    // The probe: 100 units ahead of the ogre, radius the class's capsule radius (60).
    const V3D probe(0, 0, 400);
    Hold(1);
    ASSERT_FALSE(ai->obstacleFound) << "nothing in front yet";

    struct Case {
        const char* what;
        bool breakable, showAI;
        bool green, red;
    } cases[] = {
        {"nothing in front", false, true, true, false},
        {"a breakable body in front", true, true, false, true},
        {"ShowAI off", true, false, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ShowAIObstacleCheckValue() = 1;
        showAI->SetValue(k.showAI ? 1 : 0);
        if (k.breakable && !crate) {
            crate = static_cast<cPxBodyPhysics*>(world->CreateEntity("Crate", 0, 0, 400, EntityType::PxBoxPhysics));
            static_cast<cPxBodyBox*>(crate)->SetBoxDimensions(V3D(20, 20, 20), 1.0f);
            crate->SetCollisionMask(0x100);
            crate->UpdateInCollisionGrid();
            auto* piece =
                static_cast<cPxBodyPhysics*>(world->CreateEntity("Piece", 0, 0, -900, EntityType::PxBoxPhysics));
            ASSERT_TRUE(crate->LinkPiece(piece));
            crate->SetLife(50);
            // The next search (its clock counts the world's step at each of the AI's thinks).
            for (int i = 0; i < 900 && !ai->obstacleFound; ++i)
                Hold(1);
            ASSERT_TRUE(ai->obstacleFound);
            EXPECT_EQ(crate->GetLife(), 1) << "the next blow breaks it";
        }
        const Picture p = Frame();
        ASSERT_FALSE(p.pixels.empty());
        int x = 0, y = 0;
        ASSERT_TRUE(Project(probe, p, &x, &y));
        int ex = 0, ey = 0;
        ASSERT_TRUE(Project(probe + V3D(60, 0, 0), p, &ex, &ey));
        const int half = std::abs(ex - x) + 12;
        const Tally t = CountColours(p, x, y, half);
        EXPECT_EQ(k.green, t.green > 20) << t.green;
        EXPECT_EQ(k.red, t.red > 20) << t.red;
        // Away from the probe the floor shows neither colour.
        const Tally corner = CountColours(p, int(p.w) / 10, int(p.h) * 9 / 10, 10);
        EXPECT_EQ(corner.green + corner.red, 0);
    }

    LevelEndEngine3D();
    CloseEngine3D();
}

} // namespace

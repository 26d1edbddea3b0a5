// A floating head drawn through OpenGL (EGL, surfaceless): let go high above
// the floor, its steering brings it down to its hover height while it
// wanders, and its figure shows there and nowhere near where it started.
// Skipped where no OpenGL context starts.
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
#include "HeadsArena.h"
#include "platform/d3d9/Direct3D.h"

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A grey floor 6000 by 6000 (file axes: z up).
m3dw::Scene HallFloor() {
    // Built in memory so that SetUp can write it out as a level map. The four corners lie at plus
    // and minus e on x and y with z 0, and the two triangles share the diagonal from corner 0 to
    // corner 2.
    m3dw::Scene s;
    s.sceneName = "hall.max";
    m3dw::Material grey;
    grey.name = "Plaster";
    m3dw::Map g;
    g.bitmap = "rgb_grey.tga";
    grey.maps.push_back(g);
    s.materials = {grey};
    m3dw::Object o;
    o.name = "floor";
    o.kind = "Geometria";
    // Half the side: corners run from -3000 to 3000, the same x and z range as the level bounding
    // box set in SetUp. Change the two together.
    const float e = 3000;
    o.mesh.material = 0;
    o.mesh.vertices = {{-e, -e, 0}, {e, -e, 0}, {e, e, 0}, {-e, e, 0}};
    o.mesh.faces = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    o.mesh.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    o.mesh.uvFaces = {{0, 1, 2}, {0, 2, 3}};
    // One colour serves the whole floor: the colour faces below point all six triangle corners at
    // entry 0.
    o.mesh.vertexColors.values = {{0.3f, 0.3f, 0.3f}};
    o.mesh.vertexColors.faces = {{0, 0, 0}, {0, 0, 0}};
    s.objects.push_back(o);
    return s;
}

// Fixture that gives the engine a throwaway level on disk. The map and model paths are relative,
// so the process works inside a temporary folder from SetUp to TearDown. Its helpers draw one
// frame, copy its pixels and turn world points into pixel positions, so a test can ask whether the
// figure shows at a given place.
class AIFloatingHeadsGL : public HeadsArena {
protected:
    // A fatal check that fails here keeps the test body from running, but TearDown still runs.
    void SetUp() override {
        char cwd[4096];
        ASSERT_TRUE(getcwd(cwd, sizeof(cwd)));
        oldCwd = cwd;
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/fheadsglXXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
        ASSERT_EQ(chdir(dir.c_str()), 0);
        // Flushed once the folder has changed, since the same relative path now means another
        // file.
        FlushDiskPathCache();
        UnmountPacks();
        LoadPackFile("NoData", nullptr); // no pack: loose mode
        const std::string data = std::string(ENGINE_TEST_SOURCE_DIR) + "/../../../data/";
        // The two shell commands are joined with &&, so the status is 0 only when both the folders
        // and the copy succeeded. The quotes keep a source path with spaces in one piece.
        ASSERT_EQ(std::system(("mkdir -p Levels/Hall/Map && cp -r '" + data + "bmp' .").c_str()), 0);
        ASSERT_TRUE(m3dw::WriteFile(HallFloor(), m3dw::Options(), "Levels/Hall/Map/Map3D.m3d"));
        for (const std::string& f : m3dw::WriteSampleData("."))
            ASSERT_FALSE(f.empty());
        // Engine axes here, with y up, unlike the map file's z up. The range -100 to 1500 holds
        // the floor at 0 and the head's start at 700.
        SetLevelBoundingBox(V3D(-3000, -100, -3000), V3D(3000, 1500, 3000));
        InstallMaterialTextureHooks();
        // The base comes up last, with folder, bounds and hooks already in place; TearDown takes
        // it down before it resets the bounds.
        HeadsArena::SetUp();
    }
    // Undoes process-wide state as well as the fixture's own: working folder, environment, hooks,
    // bounds and packs would all reach the next test otherwise.
    void TearDown() override {
        SetMaterialTextureHooks(MaterialTextureHooks());
        // The active camera is this fixture's member, so the pointer has to go before the fixture
        // does.
        SetActiveCamera(nullptr);
        SetActiveCameraWorldHook(nullptr);
        HeadsArena::TearDown();
        SetLevelBoundingBox(V3D(0, 0, 0), V3D(0, 0, 0));
        // The test sets this variable to "gl" for the whole process; the 1 makes setenv overwrite
        // that value.
        setenv("DUSKMIRE_RENDER", "recording", 1);
        UnmountPacks();
        FlushDiskPathCache();
        // Leaves the temporary folder before it is removed. ADD_FAILURE does not return, so the
        // removal is still tried when this fails.
        if (chdir(oldCwd.c_str()) != 0)
            ADD_FAILURE() << "cannot restore the folder";
        if (std::system(("rm -rf '" + dir + "'").c_str()) != 0)
            ADD_FAILURE() << "cannot remove " << dir;
    }
    // Owns a copy of one frame, one 32-bit value a pixel, row after row.
    struct Picture {
        uint32_t w = 0, h = 0;
        std::vector<uint32_t> pixels;
        // Its figure draws reddish in this light; the floor and the clear colour are grey.
        bool Figure(int x, int y) const {
            // Points outside count as no figure, so a search box may hang over the picture's edge.
            if (x < 0 || y < 0 || x >= int(w) || y >= int(h))
                return false;
            const uint32_t c = pixels[size_t(y) * w + size_t(x)];
            const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
            // Red must pass 40 and be more than about twice green and blue. (120, 50, 40) passes,
            // as both are below 60; a grey (120, 120, 120) fails.
            return r > 40 && g < r / 2 && b < r / 2;
        }
        // Figure pixels within a box of half-size r round (x, y).
        int FigureNear(float x, float y, int r) const {
            // The box has 2r + 1 pixels a side: r = 10 looks at 21 by 21, or 441 pixels. Each
            // Figure result adds 0 or 1.
            int n = 0;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                    n += Figure(int(x) + dx, int(y) + dy);
            return n;
        }
    };
    // Draws one frame and copies it at once, so the result does not hang on the device's own
    // buffer. The pixel list stays empty when the device hands out no frame; callers must check
    // that.
    Picture Frame() {
        GetRenderVars().R_DrawFrame = 1;
        RenderEngineFrame();
        Picture p;
        const uint32_t* pixels = nullptr;
        if (GetMotorApp()->GetDevice()->GetPresentedFrame(&p.w, &p.h, &pixels) && pixels)
            p.pixels.assign(pixels, pixels + size_t(p.w) * p.h);
        return p;
    }
    // Takes a world point to pixel coordinates of p. Clip x/w from -1 to 1 maps to 0 to the width,
    // so 0 lands in the middle; y is flipped because picture rows count downwards, so y/w = 1
    // gives row 0. Returns false, with x and y untouched, when there is no projection or the point
    // is not in front of the camera.
    bool Project(const V3D& point, const Picture& p, float* x, float* y) {
        CCamara* c = camera.GetCamera();
        M4D view, projection, vp;
        if (!c || !c->GetProjection(&projection))
            return false;
        c->GetViewMatrix(&view);
        M4DMultiply(view, &vp, projection);
        float cx, cy, cz, cw;
        M4DTransformPointComponents(&cx, &cy, &cz, &cw, point, vp);
        // At or behind the eye the division below would fail or mirror the point into the picture.
        if (cw <= 0)
            return false;
        *x = (cx / cw * 0.5f + 0.5f) * float(p.w);
        *y = (0.5f - cy / cw * 0.5f) * float(p.h);
        return true;
    }

    std::string oldCwd, dir;
    // A member, not a local of the test, because the engine keeps its address until TearDown
    // clears it.
    CModelCamera camera;
};

TEST_F(AIFloatingHeadsGL, AWanderingHeadIsDrawnAtItsHoverHeight) {
    // Must be set before InitEngine3D, whose choice of backend is checked just below.
    setenv("DUSKMIRE_RENDER", "gl", 1);
    GetRenderVars().FullScreen = 0;
    // Either the engine does not start or it starts on another backend; both cases close it again
    // before the skip.
    if (!InitEngine3D() || GetDirect3DBackend().kind != RENDER_BACKEND_GL) {
        CloseEngine3D();
        GTEST_SKIP() << "no OpenGL context";
    }
    // Needed by Frame, which reads the picture back after it has been presented.
    GetMotorApp()->GetDevice()->SetKeepPresentedFrame(true);
    SetMapPath("Levels/Hall");
    ASSERT_TRUE(LevelInitEngine3D(false));
    LoadingScreenActive() = false;
    SetActiveCameraWorldHook(&ActiveCameraToWorld);
    // From before the hall, level, a little above the floor.
    camera.position = V3D(0, 300, 1400);
    camera.target = V3D(0, 300, 0);
    // A yaw of pi faces -z, the same way as the line from position to target.
    camera.angles = V3D(0.0f, 3.14159265f, 0.0f);
    SetActiveCamera(&camera);
    // At z 3000 the player stands behind the camera at z 1400, so it cannot add pixels to the
    // picture.
    player->SetPosition(V3D(0, player->GetFloorDist(), 3000));

    // Its class flies, as the game's does: no fall between the steering's placements.
    cActClass* cls = RegisterActClass("FloatingHeads");
    cls->CanFly = 1;
    cls->FlyFallAccel = 0.0f;
    cAIFloatingHeads* head = Head("Head1", 0, 0);
    cWalkCharEntity* w = head->GetWalkChar();
    // Well above the hover height, so start and end can be told apart on screen.
    const V3D start(0, 700, 0);
    w->SetPosition(start);
    w->SetActive(true);
    w->LoadModel("Models/Chars/FloatingHeads/FloatingHeads.M3D", 1, 1, 1, 1, 0);
    ASSERT_TRUE(w->GetModel().IsLoaded());
    ASSERT_EQ(head->GetSteerCtrl()->mode, cAIFloatingHeadsSteerCtrl::WANDER_PLAYER);
    Steps(10);
    // Wandering also shifts x and z, so the spot is read back and not taken as (0, 0).
    V3D at;
    w->GetPosition(&at);
    EXPECT_NEAR(at.y, w->GetBodyHeight(), 1.0f) << "its height above the floor";

    Picture p = Frame();
    // Without this an empty picture would pass the last check, as it holds no figure pixels
    // anywhere.
    ASSERT_FALSE(p.pixels.empty());
    float hx = 0, hy = 0, sx = 0, sy = 0;
    ASSERT_TRUE(Project(at, p, &hx, &hy));
    // The start height over the head's present x and z, so the two points differ in height alone.
    ASSERT_TRUE(Project(V3D(at.x, start.y, at.z), p, &sx, &sy));
    // Rows grow downwards, so the lower place has the larger y. More than 60 pixels apart, the two
    // boxes of half-size 10 cannot overlap.
    EXPECT_GT(hy - sy, 60.0f) << "the two places lie apart in the picture";
    EXPECT_GT(p.FigureNear(hx, hy, 10), 8) << "its figure at its hover height";
    EXPECT_EQ(p.FigureNear(sx, sy, 10), 0) << "nothing of it up where it started";

    LevelEndEngine3D();
    CloseEngine3D();
}

} // namespace

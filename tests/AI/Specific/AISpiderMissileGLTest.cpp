// The spider's web ball drawn through OpenGL (EGL, surfaceless): with the
// frame's debug shapes on, its "DebugRender" script method draws a red wire
// sphere of the ball's radius where it flies, not the sphere missile's
// radius 10. Skipped where no OpenGL context starts.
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
#include "SpiderArena.h"
#include "platform/d3d9/Direct3D.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A grey floor 4000 by 4000 (file axes: z up).
m3dw::Scene WebFloor() {
    m3dw::Scene s;
    s.sceneName = "web.max";
    m3dw::Material grey;
    grey.name = "Plaster";
    m3dw::Map g;
    g.bitmap = "rgb_grey.tga";
    grey.maps.push_back(g);
    s.materials = {grey};
    m3dw::Object o;
    o.name = "floor";
    o.kind = "Geometria";
    // Half the side: the corners lie at -2000 and 2000 on both axes, at height 0.
    const float e = 2000;
    o.mesh.material = 0;
    o.mesh.vertices = {{-e, -e, 0}, {e, -e, 0}, {e, e, 0}, {-e, e, 0}};
    // The two triangles share the diagonal from corner 0 to corner 2; uvFaces below must follow
    // the same corner order.
    o.mesh.faces = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    o.mesh.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    o.mesh.uvFaces = {{0, 1, 2}, {0, 2, 3}};
    // One colour serves the whole floor: the six corner indices in the next line all point at
    // entry 0.
    o.mesh.vertexColors.values = {{0.6f, 0.6f, 0.6f}};
    o.mesh.vertexColors.faces = {{0, 0, 0}, {0, 0, 0}};
    s.objects.push_back(o);
    return s;
}

// DrawWebDebug takes no arguments, so the ball reaches it through this pointer. The world owns the
// entity; TearDown clears the pointer before the world goes.
CSpiderMissile* g_drawnWeb = nullptr;

// The frame's debug shapes: the web ball's own debug drawing, as a script asks for it.
void DrawWebDebug() {
    if (!g_drawnWeb)
        return;
    sArgCollection none;
    cScriptArgsWriter empty(&none);
    g_drawnWeb->CallFunction("DebugRender", &none, nullptr);
}

class AISpiderMissileGL : public SpiderArena {
protected:
    // The order matters: the relative paths below resolve in the new folder, so chdir comes first,
    // and the level file is in place before the base fixture starts.
    void SetUp() override {
        char cwd[4096];
        ASSERT_TRUE(getcwd(cwd, sizeof(cwd)));
        oldCwd = cwd;
        // mkdtemp writes the unique name over the X letters, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/webglXXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
        ASSERT_EQ(chdir(dir.c_str()), 0);
        FlushDiskPathCache();
        UnmountPacks();
        LoadPackFile("NoData", nullptr); // no pack: loose mode
        const std::string data = std::string(ENGINE_TEST_SOURCE_DIR) + "/../../../data/";
        // This also makes the folder that WriteFile needs in the next step. The quotes keep a
        // source path with spaces in one piece.
        ASSERT_EQ(std::system(("mkdir -p Levels/Web/Map && cp -r '" + data + "bmp' .").c_str()), 0);
        ASSERT_TRUE(m3dw::WriteFile(WebFloor(), m3dw::Options(), "Levels/Web/Map/Map3D.m3d"));
        // The box holds both the ball at (0, 200, 0) and the camera at (0, 200, 600).
        SetLevelBoundingBox(V3D(-1000, -100, -1000), V3D(1000, 500, 1000));
        SpiderArena::SetUp();
    }
    // The ball pointer, the shape hook and the camera are detached first, while what they point at
    // still exists.
    void TearDown() override {
        g_drawnWeb = nullptr;
        GetEngineSceneHooks().gameDebugShapes = nullptr;
        // The active camera is a member of this fixture and would dangle once the fixture is
        // destroyed.
        SetActiveCamera(nullptr);
        SetActiveCameraWorldHook(nullptr);
        SpiderArena::TearDown();
        SetLevelBoundingBox(V3D(0, 0, 0), V3D(0, 0, 0));
        // The environment belongs to the whole process, so the "gl" set by the test would
        // otherwise carry over to tests run after it.
        setenv("DUSKMIRE_RENDER", "recording", 1);
        UnmountPacks();
        FlushDiskPathCache();
        // The process leaves the temporary folder before it is removed. ADD_FAILURE does not
        // return, so the removal is still tried when this step fails.
        if (chdir(oldCwd.c_str()) != 0)
            ADD_FAILURE() << "cannot restore the folder";
        if (std::system(("rm -rf '" + dir + "'").c_str()) != 0)
            ADD_FAILURE() << "cannot remove " << dir;
    }
    struct Picture {
        uint32_t w = 0, h = 0;
        std::vector<uint32_t> pixels;
        // Points off the picture count as not red, so a sampling ring may cross the border without
        // reading outside the vector.
        bool Red(int x, int y) const {
            if (x < 0 || y < 0 || x >= int(w) || y >= int(h))
                return false;
            const uint32_t c = pixels[size_t(y) * w + size_t(x)];
            // Red sits in bits 16 to 23, green in 8 to 15, blue in 0 to 7. The debug colour
            // 0xFFFF0000 gives 255, 0, 0 and passes; an even grey of 153 fails on green and blue.
            return ((c >> 16) & 0xFF) > 150 && ((c >> 8) & 0xFF) < 90 && (c & 0xFF) < 90;
        }
    };
    // Renders one frame and copies its pixels, so the first picture can still be compared after
    // the second is drawn. Without a presented frame the vector stays empty, which the callers
    // must check.
    Picture Frame() {
        GetRenderVars().R_DrawFrame = 1;
        GetMotorApp()->RenderStep();
        Picture p;
        const uint32_t* pixels = nullptr;
        if (GetMotorApp()->GetDevice()->GetPresentedFrame(&p.w, &p.h, &pixels) && pixels)
            p.pixels.assign(pixels, pixels + size_t(p.w) * p.h);
        return p;
    }
    // Gives the pixel where a world point lands in a picture of this size. On false, x and y are
    // left untouched.
    bool Project(const V3D& point, const Picture& p, float* x, float* y) {
        CCamara* c = camera.GetCamera();
        M4D view, projection, vp;
        if (!c || !c->GetProjection(&projection))
            return false;
        c->GetViewMatrix(&view);
        // Points are row vectors here, so the view comes first and the projection second.
        M4DMultiply(view, &vp, projection);
        float cx, cy, cz, cw;
        M4DTransformPointComponents(&cx, &cy, &cz, &cw, point, vp);
        // A point in the camera's plane or behind it has no place in the picture, and the
        // divisions below need a w above zero.
        if (cw <= 0)
            return false;
        *x = (cx / cw * 0.5f + 0.5f) * float(p.w);
        *y = (0.5f - cy / cw * 0.5f) * float(p.h);
        return true;
    }

    std::string oldCwd, dir;
    CModelCamera camera;
};

TEST_F(AISpiderMissileGL, TheWebBallDrawsARedWireSphereOfItsRadius) {
    // Set ahead of InitEngine3D, since the backend is checked straight after it.
    setenv("DUSKMIRE_RENDER", "gl", 1);
    GetRenderVars().FullScreen = 0;
    // Starting with another backend is also a reason to skip, because this test reads back pixels
    // drawn by OpenGL.
    if (!InitEngine3D() || GetDirect3DBackend().kind != RENDER_BACKEND_GL) {
        CloseEngine3D();
        GTEST_SKIP() << "no OpenGL context";
    }
    // Frame reads the picture back after it was presented, so the device has to be told to keep
    // it.
    GetMotorApp()->GetDevice()->SetKeepPresentedFrame(true);
    SetMapPath("Levels/Web");
    ASSERT_TRUE(LevelInitEngine3D(false));
    SetActiveCameraWorldHook(&ActiveCameraToWorld);
    // Straight down the z axis at the ball, 600 away.
    const V3D centre(0, 200, 0);
    camera.position = V3D(0, 200, 600);
    camera.target = centre;
    camera.angles = V3D(0.0f, 3.14159265f, 0.0f);
    SetActiveCamera(&camera);
    g_drawnWeb = dynamic_cast<CSpiderMissile*>(
        world->CreateEntity("Web", centre.x, centre.y, centre.z, EntityType::SpiderMissile));
    ASSERT_NE(g_drawnWeb, nullptr);

    // The first picture is the baseline without the hook: red found in it would not come from the
    // debug shapes.
    GetEngineSceneHooks().gameDebugShapes = nullptr;
    Picture off = Frame();
    ASSERT_FALSE(off.pixels.empty());
    GetEngineSceneHooks().gameDebugShapes = &DrawWebDebug;
    Picture on = Frame();
    ASSERT_FALSE(on.pixels.empty());

    float cx = 0, cy = 0, ex = 0, ey = 0;
    ASSERT_TRUE(Project(centre, on, &cx, &cy));
    // A point 20 units sideways lies on the ball's outline. Seen from 600 away, perspective shifts
    // that outline by far less than a pixel.
    ASSERT_TRUE(Project(centre + V3D(20, 0, 0), on, &ex, &ey));
    const float radius = std::fabs(ex - cx);
    // With more than 6 pixels the two rings stay apart: at 6 the outline band ends at 8 and the
    // outer ring lies at 9.6.
    ASSERT_GT(radius, 6.0f) << "the ball spans some pixels";
    // Red along the ring of its radius 20 (the outline), none well outside it.
    int outline = 0, inner = 0, offRed = 0;
    for (int k = 0; k < 72; ++k) {
        const float a = 6.2831853f * float(k) / 72.0f;
        // Five radii for each of 72 angles, 360 samples in all, absorb rounding and the flat
        // segments of the wire circles.
        for (int d = -2; d <= 2; ++d) {
            const float r = radius + float(d);
            outline += on.Red(int(cx + r * std::cos(a)), int(cy + r * std::sin(a)));
            offRed += off.Red(int(cx + r * std::cos(a)), int(cy + r * std::sin(a)));
        }
        // This ring lies outside the ball, at 32 units for a radius of 20, so inner counts red
        // drawn too far out.
        const float far = radius * 1.6f;
        inner += on.Red(int(cx + far * std::cos(a)), int(cy + far * std::sin(a)));
    }
    // A sphere of radius 10 would end at half this ring's distance and leave the band without its
    // outline.
    EXPECT_GT(outline, 40) << "the outline at the ball's radius";
    EXPECT_EQ(inner, 0) << "nothing beyond it";
    EXPECT_EQ(offRed, 0) << "nothing without the debug shapes";

    LevelEndEngine3D();
    CloseEngine3D();
}

} // namespace

// The crypt built with and without baked ambient occlusion and drawn by the
// game frame through OpenGL (EGL, surfaceless), from a fixed camera in the
// aisle: the floor at the foot of the far wall is darker with occlusion, the
// open floor in the middle of the hall stays as it was. Skipped where no
// OpenGL context starts.
#include "EditorInterface/lightmap/AmbientOcclusion.h"
#include "Engine3d/Engine/MapCollisionHooks.h"
#include "Engine3d/Engine/ModelCamera.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/SampleLevelGLKit.h"
#include "Engine3d/Engine/ViewerCamera.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/Screen2D.h"
#include "PhysX/Suelo.h"

#include <cstdio>
#include <fstream>

namespace {

struct Shot {
    Picture picture;
    ScreenPoint foot, open; // on the virtual screen
    // The mean brightness (r + g + b) of a 21 x 5 window around p.
    double Brightness(const ScreenPoint& p) const {
        int vw = 640, vh = 480;
        GetVirtualScreenSize(&vw, &vh);
        const int cx = int(p.x * float(picture.w) / float(vw)), cy = int(p.y * float(picture.h) / float(vh));
        double sum = 0;
        int n = 0;
        for (int y = cy - 2; y <= cy + 2; ++y)
            for (int x = cx - 10; x <= cx + 10; ++x) {
                if (x < 0 || y < 0 || x >= int(picture.w) || y >= int(picture.h))
                    continue;
                const uint32_t c = picture.pixels[size_t(y) * picture.w + size_t(x)];
                sum += double(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF));
                ++n;
            }
        return n ? sum / n : 0;
    }
};

// The aisle runs from x = 1000 to 2000; its far wall stands at z = 1000.
Shot CryptFrom(IDirect3DDevice9* device, bool occlusion) {
    std::ofstream("Levels/Crypt/Map/BuildMap.ini")
        << "[BuildMap]\nocclusion=" << (occlusion ? 1 : 0)
        << "\nvegetation=1\nshadowmesh=0\nmultitexture=1\nvcolorilum=0\nnumrays=1\ndistrays=800.0\nresolution=0.25\n";
    std::remove("Levels/Crypt/Map/BuildMap.mpc");
    std::remove("Levels/Crypt/Map/Map3D.msh");
    Shot s;
    SetMapPath("Levels/Crypt");
    if (!LevelInitEngine3D(false))
        return s;
    CreateViewerCamera();
    CModelCamera* camera = GetViewerCamera();
    GetWorld3D()->SetViewerCamera(camera);
    camera->position = V3D(1500, 300, -400);
    camera->target = V3D(1500, 0, 1000);
    s.picture = Frame(device);
    float depth = 0;
    ProjectToScreen(V3D(1500, 0, 970), &s.foot, &depth, false);
    ProjectToScreen(V3D(1500, 0, 0), &s.open, &depth, false);
    ReleaseViewerCamera();
    LevelEndEngine3D();
    return s;
}

TEST_F(SampleLevelGL, BakedOcclusionDarkensTheFootOfAWallOnly) {
    setenv("DUSKMIRE_RENDER", "gl", 1);
    GetRenderVars().FullScreen = 0;
    InstallRenderPasses();
    InstallAmbientOcclusionHooks();
    // The sampler casts its rays at the level's map collision.
    InstallMapCollisionLevelHooks();
    if (!InitEngine3D() || GetDirect3DBackend().kind != RENDER_BACKEND_GL) {
        CloseEngine3D();
        SetMapCollisionHooks(MapCollisionHooks());
        GTEST_SKIP() << "no OpenGL context";
    }
    IDirect3DDevice9* device = GetMotorApp()->GetDevice();
    device->SetKeepPresentedFrame(true);
    const Shot plain = CryptFrom(device, false);
    const Shot baked = CryptFrom(device, true);
    CloseEngine3D();
    SetMapCollisionHooks(MapCollisionHooks());
    ASSERT_FALSE(plain.picture.pixels.empty());
    ASSERT_EQ(plain.picture.pixels.size(), baked.picture.pixels.size());
    EXPECT_TRUE(Logged("time (ao): "));
    const double footPlain = plain.Brightness(plain.foot), footBaked = baked.Brightness(baked.foot);
    const double openPlain = plain.Brightness(plain.open), openBaked = baked.Brightness(baked.open);
    EXPECT_GT(footPlain, 20) << "the floor is lit where the test reads it";
    EXPECT_LT(footBaked, footPlain * 0.9) << "the foot of the wall is occluded";
    EXPECT_NEAR(openBaked, openPlain, 3) << "the middle of the hall is open";
}

} // namespace

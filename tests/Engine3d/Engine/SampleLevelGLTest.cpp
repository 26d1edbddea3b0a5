// The sample game's crypt drawn by the game frame through OpenGL (EGL,
// surfaceless), seen from the level's own camera: the flagstone floor shows
// in its lit colours below the brick walls, the night sky above them, and
// the sky turns from one frame to the next while the level stands still;
// the frame's passes are timed (by the GPU, or on a software renderer by
// the CPU waiting for each pass). Skipped where no OpenGL context starts.
#include "Engine3d/Engine/SampleLevelGLKit.h"
#include "Engine3d/Render/PassTiming.h"
#include "platform/d3d9/GLDevice.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

TEST_F(SampleLevelGL, TheCryptShowsFromItsCameraUnderATurningSky) {
    setenv("DUSKMIRE_RENDER", "gl", 1);
    GetRenderVars().FullScreen = 0;
    if (!InitEngine3D() || GetDirect3DBackend().kind != RENDER_BACKEND_GL) {
        CloseEngine3D();
        GTEST_SKIP() << "no OpenGL context";
    }
    IDirect3DDevice9* device = GetMotorApp()->GetDevice();
    device->SetKeepPresentedFrame(true);
    SetMapPath("Levels/Crypt");
    ASSERT_TRUE(LevelInitEngine3D(false));
    SetSectorFloorQuery(CryptFloor);

    Picture first = Frame(device);
    ASSERT_FALSE(first.pixels.empty());
    // The floor below the middle: lit flagstones, brown (more red than blue).
    const uint32_t floor = first.At(0.5f, 0.9f);
    EXPECT_GT(Red(floor), 60) << std::hex << floor;
    EXPECT_GT(Red(floor), Blue(floor)) << std::hex << floor;
    // The sky in the top corners: night blue, not black.
    for (float x : {0.1f, 0.9f}) {
        const uint32_t sky = first.At(x, 0.05f);
        EXPECT_GT(Blue(sky), 60) << std::hex << sky;
        EXPECT_GT(Blue(sky), Red(sky)) << std::hex << sky;
    }
    // Some time later the sky has turned; the floor has not moved.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Picture second = Frame(device);
    ASSERT_EQ(second.pixels.size(), first.pixels.size());
    EXPECT_GT(second.Differences(first, 0.0f, 0.25f), 0);
    EXPECT_EQ(second.Differences(first, 0.85f, 1.0f), 0);

    LevelEndEngine3D();
    CloseEngine3D();
}

TEST_F(SampleLevelGL, TheFramesPassesAreTimed) {
    setenv("DUSKMIRE_RENDER", "gl", 1);
    GetRenderVars().FullScreen = 0;
    if (!InitEngine3D() || GetDirect3DBackend().kind != RENDER_BACKEND_GL) {
        CloseEngine3D();
        GTEST_SKIP() << "no OpenGL context";
    }
    IDirect3DDevice9* device = GetMotorApp()->GetDevice();
    SetMapPath("Levels/Crypt");
    ASSERT_TRUE(LevelInitEngine3D(false));
    SetSectorFloorQuery(CryptFloor);
    PassTimingRequest(true);
    // The answers come a few frames late.
    const uint32_t before = LatestPassTimes().frame;
    for (int i = 0; i < 30 && LatestPassTimes().frame == before; ++i)
        Frame(device);
    const PassTimes& t = LatestPassTimes();
    EXPECT_EQ(t.gpu, !GLIsSoftwareRenderer());
    EXPECT_GT(t.totalMs, 0.0);
    std::vector<std::string> names;
    for (int i = 0; i < t.count; ++i) {
        names.push_back(t.passes[i].name);
        EXPECT_GE(t.passes[i].ms, 0.0) << t.passes[i].name;
    }
    for (const char* pass : {"visibility", "sky", "scene world", "scene models", "hud, overlays", "final copy", "present"})
        EXPECT_NE(std::find(names.begin(), names.end(), pass), names.end()) << pass;
    PassTimingRequest(false);

    LevelEndEngine3D();
    CloseEngine3D();
}

} // namespace

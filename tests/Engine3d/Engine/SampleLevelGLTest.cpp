// The sample game's crypt drawn by the game frame through OpenGL (EGL,
// surfaceless), seen from the level's own camera: the flagstone floor shows
// in its lit colours below the brick walls, the night sky above them, and
// the sky turns from one frame to the next while the level stands still;
// the frame's passes are timed (by the GPU, or on a software renderer by
// the CPU waiting for each pass). Skipped where no OpenGL context starts.
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/ListaVert/VertexFormat.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Render/DeviceObjectHooks.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/PassTiming.h"
#include "Engine3d/Render/RenderDataKit.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "platform/d3d9/Direct3D.h"
#include "platform/d3d9/GLDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// The crypt's halls run along x a thousand units apart from x = -1000.
bool CryptFloor(float x, float, float maxHeight, float* height, int* sector) {
    static const char* const halls[] = {"Nave(+sky_sector)", "Aisle", "Chapel", "Ossuary", "Cloister(+sky_sector)"};
    if (x < -1000 || x >= 5000 || maxHeight < 0)
        return false;
    *height = 0;
    *sector = FindSectorByName(halls[x < 1000 ? 0 : int(x / 1000)]);
    return true;
}

struct Picture {
    uint32_t w = 0, h = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(float fx, float fy) const { return pixels[size_t(fy * float(h)) * w + size_t(fx * float(w))]; }
    // Pixels that differ from other's between the rows from fy0 to fy1.
    int Differences(const Picture& other, float fy0, float fy1) const {
        int n = 0;
        for (size_t y = size_t(fy0 * float(h)); y < size_t(fy1 * float(h)); ++y)
            for (size_t x = 0; x < w; ++x)
                n += (pixels[y * w + x] & 0xFFFFFF) != (other.pixels[y * w + x] & 0xFFFFFF);
        return n;
    }
};

Picture Frame(IDirect3DDevice9* device) {
    GetRenderVars().R_DrawFrame = 1;
    // A whole step: the frame timer moves the clock the sky turns by.
    GetMotorApp()->RenderStep();
    Picture p;
    const uint32_t* pixels = nullptr;
    if (device->GetPresentedFrame(&p.w, &p.h, &pixels) && pixels)
        p.pixels.assign(pixels, pixels + size_t(p.w) * p.h);
    return p;
}

int Red(uint32_t c) {
    return int((c >> 16) & 0xFF);
}
int Blue(uint32_t c) {
    return int(c & 0xFF);
}

struct SampleLevelGL : RenderDataTest {
    void SetUp() override {
        RenderDataTest::SetUp();
        std::string cmd = "cp -r '" + SourceData() + "bmp' .";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        ASSERT_FALSE(m3dw::WriteSampleData(".").empty());
        InstallMaterialTextureHooks();
        InstallVertexDeclarations();
    }
    void TearDown() override {
        SetSectorFloorQuery(nullptr);
        SetVertexDeclarationLookup(nullptr);
        ClearDeviceObjectHooks();
        SetMaterialTextureHooks(MaterialTextureHooks());
        setenv("DUSKMIRE_RENDER", "recording", 1);
        RenderDataTest::TearDown();
    }
};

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

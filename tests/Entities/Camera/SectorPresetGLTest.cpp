// A sector preset drawn by the game frame through OpenGL (EGL, surfaceless):
// in the sample crypt seen from its own camera, the preset "Gate" hides the
// map layer of the hall the camera stands in, and the floor's pixels go
// while it applies and come back, the same as before, under "default".
// Skipped where no OpenGL context starts.
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/RenderDataKit.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Entities/Camera/ScenePresets.h"
#include "platform/d3d9/Direct3D.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* const kHall = "Nave(+sky_sector)";

bool CryptFloor(float x, float, float maxHeight, float* height, int* sector) {
    static const char* const halls[] = {kHall, "Aisle", "Chapel", "Ossuary", "Cloister(+sky_sector)"};
    if (x < -1000 || x >= 5000 || maxHeight < 0)
        return false;
    *height = 0;
    *sector = FindSectorByName(halls[x < 1000 ? 0 : int(x / 1000)]);
    return true;
}

struct Picture {
    uint32_t w = 0, h = 0;
    std::vector<uint32_t> pixels;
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
    GetMotorApp()->RenderStep();
    Picture p;
    const uint32_t* pixels = nullptr;
    if (device->GetPresentedFrame(&p.w, &p.h, &pixels) && pixels)
        p.pixels.assign(pixels, pixels + size_t(p.w) * p.h);
    return p;
}

struct SectorPresetGL : RenderDataTest {
    void SetUp() override {
        RenderDataTest::SetUp();
        std::string cmd = "cp -r '" + SourceData() + "bmp' .";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        ASSERT_FALSE(m3dw::WriteSampleData(".").empty());
        InstallMaterialTextureHooks();
    }
    void TearDown() override {
        DeletePresetManagers();
        SetSectorFloorQuery(nullptr);
        SetMaterialTextureHooks(MaterialTextureHooks());
        setenv("DUSKMIRE_RENDER", "recording", 1);
        RenderDataTest::TearDown();
    }
};

TEST_F(SectorPresetGL, GateHidesTheHallsLayerAndDefaultBringsItBack) {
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

    CSectorPresetManager* sectors = GetSectorPresetManager();
    ASSERT_NE(sectors->CreatePreset("default", false), nullptr);
    CSectorPreset* gate = sectors->CreatePreset("Gate", false);
    ASSERT_NE(gate, nullptr);
    gate->SetAllLayers(true);
    ASSERT_NE(sectors->GetLayer("Gate", kHall, "_MapLayer0_"), nullptr);
    gate->SetLayerProperties(kHall, "_MapLayer0_", false, false);

    sectors->ApplyPreset("default");
    Picture shown = Frame(device);
    ASSERT_FALSE(shown.pixels.empty());
    sectors->ApplyPreset("Gate");
    Picture hidden = Frame(device);
    ASSERT_EQ(hidden.pixels.size(), shown.pixels.size());
    // The hall's floor fills the bottom of the picture: without its layer it is gone.
    EXPECT_GT(hidden.Differences(shown, 0.85f, 1.0f), int(shown.w) * int(shown.h) / 20);
    sectors->ApplyPreset("default");
    Picture back = Frame(device);
    EXPECT_EQ(back.Differences(shown, 0.85f, 1.0f), 0);

    LevelEndEngine3D();
    CloseEngine3D();
}

} // namespace

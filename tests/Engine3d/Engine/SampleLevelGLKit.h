// The sample level drawn by the game frame through OpenGL in a test: the
// sample data written into the test's folder, the crypt's floor query and
// the presented frame read back.
#pragma once

#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/ListaVert/VertexFormat.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Render/DeviceObjectHooks.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/RenderDataKit.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "platform/d3d9/Direct3D.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The crypt's halls run along x a thousand units apart from x = -1000.
inline bool CryptFloor(float x, float, float maxHeight, float* height, int* sector) {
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

inline Picture Frame(IDirect3DDevice9* device) {
    GetRenderVars().R_DrawFrame = 1;
    // A whole step: the frame timer moves the clock the sky turns by.
    GetMotorApp()->RenderStep();
    Picture p;
    const uint32_t* pixels = nullptr;
    if (device->GetPresentedFrame(&p.w, &p.h, &pixels) && pixels)
        p.pixels.assign(pixels, pixels + size_t(p.w) * p.h);
    return p;
}

inline int Red(uint32_t c) {
    return int((c >> 16) & 0xFF);
}
inline int Blue(uint32_t c) {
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

} // namespace

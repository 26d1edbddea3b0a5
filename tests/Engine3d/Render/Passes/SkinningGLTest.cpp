// Skinning on the graphics card through OpenGL (EGL, surfaceless), in the
// game frame over the sample crypt with the render passes and the vertex
// declarations installed, as the game has them: a bone turned by gameplay
// leans the skin it carries, where a rigid draw would leave the body
// standing straight. Skipped where no OpenGL context starts.
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/ListaVert/VertexFormat.h"
#include "Engine3d/Engine/LoadingScreens.h"
#include "Engine3d/Engine/ModelCamera.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/DeviceObjectHooks.h"
#include "Engine3d/Render/RenderDataKit.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/RenderDevice.h"
#include "platform/d3d9/Direct3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool SkinCryptFloor(float x, float, float maxHeight, float* height, int* sector) {
    static const char* const halls[] = {"Nave(+sky_sector)", "Aisle", "Chapel", "Ossuary", "Cloister(+sky_sector)"};
    if (x < -1000 || x >= 5000 || maxHeight < 0)
        return false;
    *height = 0;
    *sector = FindSectorByName(halls[x < 1000 ? 0 : int(x / 1000)]);
    return true;
}

struct SkinPicture {
    uint32_t w = 0, h = 0;
    std::vector<uint32_t> pixels;
};

SkinPicture SkinFrame(IDirect3DDevice9* device) {
    GetRenderVars().R_DrawFrame = 1;
    RenderEngineFrame();
    SkinPicture p;
    const uint32_t* pixels = nullptr;
    if (device->GetPresentedFrame(&p.w, &p.h, &pixels) && pixels)
        p.pixels.assign(pixels, pixels + size_t(p.w) * p.h);
    return p;
}

// The changed pixels and their box in screen fractions.
struct SkinChange {
    int count = 0;
    float x0 = 1, y0 = 1, x1 = 0, y1 = 0;
};

struct SkinningGL : RenderDataTest {
    void SetUp() override {
        RenderDataTest::SetUp();
        std::string cmd = "cp -r '" + SourceData() + "bmp' .";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        ASSERT_FALSE(m3dw::WriteSampleData(".").empty());
        InstallMaterialTextureHooks();
        InstallRenderPasses();
        // Without them the blend weights and indices reach no program.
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

TEST_F(SkinningGL, ATurnedBoneLeansTheSkinItCarries) {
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
    SetSectorFloorQuery(SkinCryptFloor);
    LoadingScreenActive() = false;
    const SkinPicture empty = SkinFrame(device);
    ASSERT_FALSE(empty.pixels.empty());

    CModeloHandle h;
    h.Load("Models/Chars/Walker/Walker.M3D");
    ASSERT_NE(h.GetModel(), nullptr);
    h.SetPivotNode("DC_Root");
    // On the floor, well ahead of the level's camera.
    CModelCamera* camera = GetRenderCamera();
    ASSERT_NE(camera, nullptr);
    V3D ahead = camera->target - camera->position;
    ahead.y = 0;
    ASSERT_GT(ahead.Length(), 0.0f);
    const V3D at = camera->position + ahead.Normalized() * 900.0f;
    h.SetPosition(V3D(at.x, 0, at.z));
    h.GetModel()->UpdateSector();
    h.Show();

    // What moved between two pictures, below the sky band whose shimmer
    // changes from frame to frame: the walker alone. A row counts towards the
    // vertical extent only with a few changed pixels, so a lone flicker of the
    // level elsewhere does not stretch it.
    auto changed = [](const SkinPicture& a, const SkinPicture& b) {
        SkinChange moved;
        if (a.pixels.size() != b.pixels.size())
            return moved;
        for (uint32_t y = a.h * 60 / 100; y < a.h; ++y) {
            int inRow = 0;
            for (uint32_t x = 0; x < a.w; ++x) {
                const uint32_t p = a.pixels[y * a.w + x], q = b.pixels[y * a.w + x];
                int d = 0;
                for (int c = 0; c < 24; c += 8)
                    d = std::max(d, std::abs(int((p >> c) & 0xFF) - int((q >> c) & 0xFF)));
                if (d < 24)
                    continue;
                ++moved.count;
                ++inRow;
                moved.x0 = std::min(moved.x0, float(x) / float(a.w));
                moved.x1 = std::max(moved.x1, float(x) / float(a.w));
            }
            if (inRow >= 3) {
                moved.y0 = std::min(moved.y0, float(y) / float(a.h));
                moved.y1 = std::max(moved.y1, float(y) / float(a.h));
            }
        }
        return moved;
    };
    // Each bone turned alone, the others straight. The skin hangs from the
    // pelvis below 95 and from the spine above it: turning the root or the
    // pelvis sweeps the whole column, turning the spine leaves the legs.
    // Each picture is taken beside the straight one just before it, so the
    // level's own slow changes stay out of the comparison.
    SkinChange turned[3];
    const char* const bones[3] = {"Bip01", "Bip01 Pelvis", "Bip01 Spine"};
    for (int b = 0; b < 3; ++b) {
        SCOPED_TRACE(bones[b]);
        const int bone = h.FindNode(bones[b]);
        ASSERT_GE(bone, 0);
        SkinFrame(device);
        const SkinPicture straight = SkinFrame(device);
        h.SetNodeRotation(bone, 1, V3D(1.2f, 0, 0));
        SkinFrame(device);
        turned[b] = changed(straight, SkinFrame(device));
        h.SetNodeRotation(bone, 1, V3D());
        // The spine carries only the body's top third.
        EXPECT_GT(turned[b].count, b < 2 ? 100 : 30);
    }
    h.Hide();
    h.Release(true);

    // The leaning body sweeps across far more than the upright column's width.
    EXPECT_GT(turned[0].x1 - turned[0].x0, 0.06f);
    // The spine bends the body above the legs, which stand where they stood.
    EXPECT_LT(turned[2].y1, turned[1].y1 - 0.02f);

    LevelEndEngine3D();
    CloseEngine3D();
}

} // namespace

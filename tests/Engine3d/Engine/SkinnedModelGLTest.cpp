// Skinned characters drawn by the game frame through OpenGL (EGL,
// surfaceless) in the sample crypt: the walker and the player's model, whose
// root lies the floor distance above its feet, show where they stand, as a
// plain prop does, the player's model also while its idle plays. Skipped
// where no OpenGL context starts.
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/LoadingScreens.h"
#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/RenderDataKit.h"
#include "Engine3d/Render/RenderDevice.h"
#include "platform/d3d9/Direct3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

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
};

Picture Frame(IDirect3DDevice9* device) {
    GetRenderVars().R_DrawFrame = 1;
    RenderEngineFrame();
    Picture p;
    const uint32_t* pixels = nullptr;
    if (device->GetPresentedFrame(&p.w, &p.h, &pixels) && pixels)
        p.pixels.assign(pixels, pixels + size_t(p.w) * p.h);
    return p;
}

// The changed pixels' count and their box in screen fractions.
struct Change {
    int count = 0;
    float x0 = 1, y0 = 1, x1 = 0, y1 = 0;
};

// Below the middle only: the sky above turns from frame to frame.
Change Compare(const Picture& a, const Picture& b) {
    Change c;
    for (uint32_t y = a.h / 2; y < a.h; ++y)
        for (uint32_t x = 0; x < a.w; ++x) {
            if ((a.pixels[y * a.w + x] & 0xFFFFFF) == (b.pixels[y * a.w + x] & 0xFFFFFF))
                continue;
            ++c.count;
            c.x0 = std::min(c.x0, float(x) / float(a.w));
            c.x1 = std::max(c.x1, float(x) / float(a.w));
            c.y0 = std::min(c.y0, float(y) / float(a.h));
            c.y1 = std::max(c.y1, float(y) / float(a.h));
        }
    return c;
}

struct SkinnedModelGL : RenderDataTest {
    void SetUp() override {
        RenderDataTest::SetUp();
        std::string cmd = "cp -r '" + SourceData() + "bmp' .";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        ASSERT_FALSE(m3dw::WriteSampleData(".").empty());
        InstallMaterialTextureHooks();
    }
    void TearDown() override {
        SetSectorFloorQuery(nullptr);
        SetMaterialTextureHooks(MaterialTextureHooks());
        setenv("DUSKMIRE_RENDER", "recording", 1);
        RenderDataTest::TearDown();
    }
};

TEST_F(SkinnedModelGL, SkinnedCharactersShowWhereTheyStand) {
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
    // The game takes the loading screen down; until then no frame lists the models.
    LoadingScreenActive() = false;
    const Picture empty = Frame(device);
    ASSERT_FALSE(empty.pixels.empty());

    struct Case {
        const char* model;
        V3D at;
        const char* animation;
    } cases[] = {
        {"Models/Props/CryptLift.m3d", V3D(-500, 0, 0), nullptr},
        {"Models/Chars/Walker/Walker.M3D", V3D(-500, 0, 0), nullptr},
        {"Models/Chars/Kestrel/Kestrel.m3d", V3D(-500, 128, 0), nullptr},
        {"Models/Chars/Kestrel/Kestrel.m3d", V3D(-500, 128, 0), "Models/Chars/Kestrel/Relax.M3D"},
    };
    std::vector<Change> changes;
    for (const Case& k : cases) {
        CModeloHandle h;
        h.Load(k.model);
        ASSERT_NE(h.GetModel(), nullptr) << k.model;
        h.SetPivotNode("DC_Root");
        h.SetPosition(k.at);
        if (k.animation) {
            const int a = h.AddAnimation(k.animation);
            ASSERT_TRUE(h.PlayAnimation(a, 0)) << k.animation;
            h.UpdateAnimation(0.1f, nullptr, nullptr, false);
        }
        h.GetModel()->UpdateSector();
        h.Show();
        Frame(device);
        changes.push_back(Compare(Frame(device), empty));
        h.Hide();
        h.Release(true);
    }

    // Each shows, in a narrow column standing on the floor at the bottom of
    // the picture (the camera looks down at the spot from above and behind).
    ASSERT_EQ(changes.size(), 4u);
    for (size_t i = 0; i < changes.size(); ++i) {
        const Change& c = changes[i];
        EXPECT_GT(c.count, 1000) << cases[i].model;
        EXPECT_GT(c.y1, 0.95f) << cases[i].model;
    }
    // The walker rises well above the floor; the player's model, placed by its
    // root at the hips, stands in the walker's place.
    const Change &walker = changes[1], &player = changes[2];
    EXPECT_LT(walker.y0, 0.8f);
    EXPECT_LT(walker.x1 - walker.x0, 0.2f);
    EXPECT_NEAR(player.y0, walker.y0, 0.02f);
    EXPECT_NEAR(player.x0, walker.x0, 0.02f);
    EXPECT_NEAR(player.x1, walker.x1, 0.02f);
    // Its idle playing keeps it there, feet on the floor.
    const Change& idle = changes[3];
    EXPECT_NEAR(idle.y0, player.y0, 0.02f);
    EXPECT_NEAR(idle.y1, player.y1, 0.02f);

    LevelEndEngine3D();
    CloseEngine3D();
}

} // namespace

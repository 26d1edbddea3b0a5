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
#include "Engine3d/Render/D3DApp.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/RenderPipeline.h"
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

// What moved between two pictures, below the sky band whose shimmer
// changes from frame to frame: the walker alone. A row counts towards the
// vertical extent only with a few changed pixels, so a lone flicker of the
// level elsewhere does not stretch it.
SkinChange Changed(const SkinPicture& a, const SkinPicture& b) {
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
}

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
        // Back on the real clock for the next start, as a frame after the
        // setting's change would put it.
        GetEngineAppVars().R_ForceFPS = 0;
        SetFixedFrameRate(0);
        SetSectorFloorQuery(nullptr);
        SetVertexDeclarationLookup(nullptr);
        ClearDeviceObjectHooks();
        SetMaterialTextureHooks(MaterialTextureHooks());
        setenv("DUSKMIRE_RENDER", "recording", 1);
        RenderDataTest::TearDown();
    }
    // The game's device over the crypt, the walker on the floor the given
    // distance ahead of the level's camera. False without an OpenGL context.
    bool StartWithWalker(float distance) {
        setenv("DUSKMIRE_RENDER", "gl", 1);
        GetRenderVars().FullScreen = 0;
        if (!InitEngine3D() || GetDirect3DBackend().kind != RENDER_BACKEND_GL) {
            CloseEngine3D();
            return false;
        }
        device = GetMotorApp()->GetDevice();
        device->SetKeepPresentedFrame(true);
        // Each frame counts the same time however long it takes: the level's
        // own changes between two pictures then do not grow with the load.
        GetEngineAppVars().R_ForceFPS = 30;
        SetMapPath("Levels/Crypt");
        EXPECT_TRUE(LevelInitEngine3D(false));
        SetSectorFloorQuery(SkinCryptFloor);
        LoadingScreenActive() = false;
        EXPECT_FALSE(SkinFrame(device).pixels.empty());
        walker.Load("Models/Chars/Walker/Walker.M3D");
        EXPECT_NE(walker.GetModel(), nullptr);
        CModelCamera* camera = GetRenderCamera();
        EXPECT_NE(camera, nullptr);
        if (!walker.GetModel() || !camera)
            return true;
        walker.SetPivotNode("DC_Root");
        V3D ahead = camera->target - camera->position;
        ahead.y = 0;
        EXPECT_GT(ahead.Length(), 0.0f);
        const V3D at = camera->position + ahead.Normalized() * distance;
        walker.SetPosition(V3D(at.x, 0, at.z));
        walker.GetModel()->UpdateSector();
        walker.Show();
        return true;
    }
    void Stop() {
        walker.Hide();
        walker.Release(true);
        // The passes ask the last drawn model for its facts: a model gone
        // leaves them none to read, rather than its freed record.
        EXPECT_EQ(g_pCurrentModelRecord, nullptr);
        EXPECT_EQ(g_pCurrentMeshNode, nullptr);
        LevelEndEngine3D();
        CloseEngine3D();
        device = nullptr;
    }
    // What turning the bone changes in the picture, next to the straight
    // picture taken just before, so the level's own slow changes stay out.
    SkinChange Turned(int bone, const V3D& angles) {
        SkinFrame(device);
        const SkinPicture straight = SkinFrame(device);
        walker.SetNodeRotation(bone, 1, angles);
        SkinFrame(device);
        const SkinChange moved = Changed(straight, SkinFrame(device));
        walker.SetNodeRotation(bone, 1, V3D());
        return moved;
    }

    IDirect3DDevice9* device = nullptr;
    CModeloHandle walker;
};

TEST_F(SkinningGL, ATurnedBoneLeansTheSkinItCarries) {
    if (!StartWithWalker(900))
        GTEST_SKIP() << "no OpenGL context";
    ASSERT_NE(walker.GetModel(), nullptr);
    CModeloHandle& h = walker;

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
        turned[b] = Turned(bone, V3D(1.2f, 0, 0));
        // The spine carries only the body's top third.
        EXPECT_GT(turned[b].count, b < 2 ? 100 : 30);
    }

    // The leaning body sweeps across far more than the upright column's width.
    EXPECT_GT(turned[0].x1 - turned[0].x0, 0.06f);
    // The spine bends the body above the legs, which stand where they stood.
    EXPECT_LT(turned[2].y1, turned[1].y1 - 0.02f);

    Stop();
}

// The walker's right arm hangs at its side, weighted to the upper arm at the
// shoulder, shared at the elbow and on the forearm alone at the hand. Turned
// forward, the forearm swings out beside the column on the card, the part
// above the elbow staying where it was, where the rigid draw leaves the arm
// hanging straight.
TEST_F(SkinningGL, ATurnedForearmBendsTheArmAtTheElbow) {
    if (!StartWithWalker(500))
        GTEST_SKIP() << "no OpenGL context";
    ASSERT_NE(walker.GetModel(), nullptr);
    const int upper = walker.FindNode("Bip01 R UpperArm"), forearm = walker.FindNode("Bip01 R Forearm");
    ASSERT_GE(upper, 0);
    ASSERT_GE(forearm, 0);
    const V3D forward(1.4f, 0, 0);
    const SkinChange bent = Turned(forearm, forward), raised = Turned(upper, forward);
    GetRenderPipelineVars().R_UseSkin = 0;
    const SkinChange rigid = Turned(forearm, forward);
    GetRenderPipelineVars().R_UseSkin = 2;
    Stop();

    EXPECT_GT(bent.count, 100);
    // A few pixels of the level's own slow changes can differ when a loaded
    // machine spaces the two frames far apart.
    EXPECT_LT(rigid.count, 10) << "drawn rigidly, the arm hangs as it did";
    // The whole arm swings from the shoulder; the forearm only from the elbow down.
    EXPECT_GT(raised.count, bent.count);
    EXPECT_LT(raised.y0, bent.y0 - 0.01f);
}

} // namespace

// The editor view drawn by the game frame through OpenGL (EGL, surfaceless)
// in the sample crypt: with the move tool on, the selected helper's X, Y and
// Z handles show in red, green and blue. Skipped where no OpenGL context starts.
// This folder is two below the repository's root.
#define RENDER_TEST_DATA_DIR (std::string(ENGINE_TEST_SOURCE_DIR) + "/../../data/")
#include "Engine3d/Render/RenderDataKit.h"
#include "RecordingHost.h"

#include "EditorInterface/EditorHelperManager.h"
#include "EditorInterface/EditorServices.h"
#include "EditorInterface/Viewport/EditorViewport.h"
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/LoadingScreens.h"
#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Global/Gvar/Gvar.h"
#include "World/World.h"
#include "World/WorldServices.h"
#include "platform/d3d9/Direct3D.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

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

// Pixels of one pure colour: channel 0 red, 1 green, 2 blue.
int PurePixels(const Picture& p, int channel) {
    int n = 0;
    for (uint32_t c : p.pixels) {
        const int v[3] = {int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)};
        n += v[channel] > 200 && v[(channel + 1) % 3] < 60 && v[(channel + 2) % 3] < 60;
    }
    return n;
}

float NoValue(const char*) {
    return 0.0f;
}
bool NoEdge(const char*) {
    return false;
}
bool NoCursor(float*, float*) {
    return false;
}
bool HasCamera() {
    return true;
}

void SetSwitch(const char* name, int value) {
    if (cGvar* g = FindGvar(name))
        g->AccessInt("Value", &value, true);
}

struct EditorViewportGL : RenderDataTest {
    void SetUp() override {
        RenderDataTest::SetUp();
        std::string cmd = "cp -r '" + SourceData() + "bmp' .";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        ASSERT_FALSE(m3dw::WriteSampleData(".").empty());
        InstallMaterialTextureHooks();
        saved = ViewportInput();
        ViewportInput() = {NoValue, NoEdge, NoEdge, NoCursor, HasCamera};
    }
    void TearDown() override {
        ViewportInput() = saved;
        SetSwitch("ManipulatorTranslate", 0);
        SetEditorHost(nullptr);
        CEditorHelperManager::DeleteInstance();
        GetEngineSceneHooks().gameDebugShapes = nullptr;
        SetMaterialTextureHooks(MaterialTextureHooks());
        setenv("DUSKMIRE_RENDER", "recording", 1);
        RenderDataTest::TearDown();
    }
    SViewportInput saved;
    RecordingHost host;
};

TEST_F(EditorViewportGL, TheMoveToolsHandlesShowInRedGreenAndBlue) {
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
    LoadingScreenActive() = false;
    ASSERT_NE(GetWorld3D(), nullptr);
    WorldServices() = sWorldServices{};
    cWorld* world = new cWorld;
    SetWorld(world);
    GetEngineSceneHooks().gameDebugShapes = EditorSceneStep;
    SetEditorHost(&host);

    const Picture plain = Frame(device);
    ASSERT_FALSE(plain.pixels.empty());
    // A helper 600 units in front of the camera, a little down and left,
    // selected with the move tool on.
    M4D toWorld;
    ASSERT_TRUE(M4DInverseAffine(&toWorld, GetViewMatrix()));
    V3D at;
    M4DTransformPoint(&at, V3D(-60, -60, 600), toWorld);
    const float position[3] = {at.x, at.y, at.z};
    CEditorHelper* helper = CEditorHelperManager::GetInstance()->CreateHelper("Gizmo", "Torch", position);
    ASSERT_NE(helper, nullptr);
    helper->bVisible = true;
    CEditorHelperManager::GetInstance()->SetHelperSelected(helper);
    ASSERT_TRUE(helper->IsHighlighted());
    SetSwitch("ManipulatorTranslate", 1);
    Frame(device);
    const Picture gizmo = Frame(device);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_GT(PurePixels(gizmo, channel), PurePixels(plain, channel) + 20) << "channel " << channel;

    delete world;
    SetWorld(nullptr);
    WorldServices() = sWorldServices{};
    LevelEndEngine3D();
    CloseEngine3D();
}

} // namespace

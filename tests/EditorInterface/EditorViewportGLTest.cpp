// The editor view drawn by the game frame through OpenGL (EGL, surfaceless)
// in the sample crypt: with the move tool on, the selected helper's X, Y and
// Z handles show in red, green and blue; a box helper's orange fill, its
// hovered face in green and its white edges; a tag's text; the drag
// rectangle's one-pixel edges. Skipped where no OpenGL context starts.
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
#include "Engine3d/Render/Screen2D.h"
#include "Global/Gvar/Gvar.h"
#include "World/World.h"
#include "World/WorldServices.h"
#include "platform/d3d9/Direct3D.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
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

// Channel 0 red, 1 green, 2 blue of a pixel.
int Channel(uint32_t c, int channel) {
    return int((c >> (16 - 8 * channel)) & 0xFF);
}

// Pixels whose red rose by 40 over the other picture while green rose at
// least 30 less and blue stayed near: the orange box fill over the scene.
int OrangerPixels(const Picture& p, const Picture& over) {
    int n = 0;
    for (size_t i = 0; i < p.pixels.size() && i < over.pixels.size(); ++i) {
        const int dr = Channel(p.pixels[i], 0) - Channel(over.pixels[i], 0);
        const int dg = Channel(p.pixels[i], 1) - Channel(over.pixels[i], 1);
        const int db = Channel(p.pixels[i], 2) - Channel(over.pixels[i], 2);
        n += dr > 40 && dg < dr - 30 && db < 40;
    }
    return n;
}

// Pixels whose green rose by 30 over the other picture more than red did.
int GreenerPixels(const Picture& p, const Picture& over) {
    int n = 0;
    for (size_t i = 0; i < p.pixels.size() && i < over.pixels.size(); ++i) {
        const int dr = Channel(p.pixels[i], 0) - Channel(over.pixels[i], 0);
        const int dg = Channel(p.pixels[i], 1) - Channel(over.pixels[i], 1);
        n += dg > 30 && dg > dr + 20;
    }
    return n;
}

bool Whitish(uint32_t c) {
    return Channel(c, 0) > 200 && Channel(c, 1) > 200 && Channel(c, 2) > 200;
}

// Pixels that are white here but not in the other picture.
int NewWhitePixels(const Picture& p, const Picture& over) {
    int n = 0;
    for (size_t i = 0; i < p.pixels.size() && i < over.pixels.size(); ++i)
        n += Whitish(p.pixels[i]) && !Whitish(over.pixels[i]);
    return n;
}

std::map<std::string, float> g_glHeld;
bool g_glHasCursor = false;
float g_glCursor[2] = {0, 0};

float HeldValue(const char* action) {
    auto it = g_glHeld.find(action);
    return it == g_glHeld.end() ? 0.0f : it->second;
}
bool NoEdge(const char*) {
    return false;
}
bool CursorItem(float* x, float* y) {
    if (!g_glHasCursor)
        return false;
    *x = g_glCursor[0];
    *y = g_glCursor[1];
    return true;
}
// The raw cursor item position whose corrected position is on the point.
void CursorOn(const V3D& point) {
    float x = 0, y = 0;
    ProjectToHudInFront(point, &x, &y);
    const float k = GetAspectFactor() * 0.75f;
    g_glCursor[0] = k != 0 ? (x - 320.0f) / k + 320.0f : x;
    g_glCursor[1] = y;
    g_glHasCursor = true;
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
        g_glHeld.clear();
        g_glHasCursor = false;
        ViewportInput() = {HeldValue, NoEdge, NoEdge, CursorItem, HasCamera};
    }
    void TearDown() override {
        ViewportInput() = saved;
        for (const char* name : {"ManipulatorTranslate", "ManipulatorScale", "ManipulatorSelect"})
            SetSwitch(name, 0);
        SetSwitch("ShowHelperName", 1);
        VolumeBoxState() = SVolumeBoxState();
        SetEditorHost(nullptr);
        CEditorHelperManager::DeleteInstance();
        GetEngineSceneHooks().gameDebugShapes = nullptr;
        SetMaterialTextureHooks(MaterialTextureHooks());
        setenv("DUSKMIRE_RENDER", "recording", 1);
        RenderDataTest::TearDown();
    }
    SViewportInput saved;
    RecordingHost host;
    // The engine on OpenGL with the sample crypt loaded, a world, the
    // editor's 3D step in the frame and the recording host; false without
    // an OpenGL context.
    bool StartCrypt() {
        setenv("DUSKMIRE_RENDER", "gl", 1);
        GetRenderVars().FullScreen = 0;
        if (!InitEngine3D() || GetDirect3DBackend().kind != RENDER_BACKEND_GL) {
            CloseEngine3D();
            return false;
        }
        device = GetMotorApp()->GetDevice();
        device->SetKeepPresentedFrame(true);
        SetMapPath("Levels/Crypt");
        started = LevelInitEngine3D(false);
        if (!started)
            return true;
        LoadingScreenActive() = false;
        WorldServices() = sWorldServices{};
        world = new cWorld;
        SetWorld(world);
        GetEngineSceneHooks().gameDebugShapes = EditorSceneStep;
        SetEditorHost(&host);
        return true;
    }
    void EndCrypt() {
        delete world;
        world = nullptr;
        SetWorld(nullptr);
        WorldServices() = sWorldServices{};
        if (started)
            LevelEndEngine3D();
        CloseEngine3D();
    }
    // A helper at a camera-space point of the current view.
    CEditorHelper* PlaceHelper(const char* name, const char* type, const V3D& inView) {
        M4D toWorld;
        if (!M4DInverseAffine(&toWorld, GetViewMatrix()))
            return nullptr;
        V3D at;
        M4DTransformPoint(&at, inView, toWorld);
        const float position[3] = {at.x, at.y, at.z};
        CEditorHelper* helper = CEditorHelperManager::GetInstance()->CreateHelper(name, type, position);
        if (helper)
            helper->bVisible = true;
        return helper;
    }
    IDirect3DDevice9* device = nullptr;
    cWorld* world = nullptr;
    bool started = false;
};

TEST_F(EditorViewportGL, TheMoveToolsHandlesShowInRedGreenAndBlue) {
    if (!StartCrypt())
        GTEST_SKIP() << "no OpenGL context";
    ASSERT_TRUE(started);
    const Picture plain = Frame(device);
    ASSERT_FALSE(plain.pixels.empty());
    // A helper 600 units in front of the camera, a little down and left,
    // selected with the move tool on.
    CEditorHelper* helper = PlaceHelper("Gizmo", "Torch", V3D(-60, -60, 600));
    ASSERT_NE(helper, nullptr);
    CEditorHelperManager::GetInstance()->SetHelperSelected(helper);
    ASSERT_TRUE(helper->IsHighlighted());
    SetSwitch("ManipulatorTranslate", 1);
    Frame(device);
    const Picture gizmo = Frame(device);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_GT(PurePixels(gizmo, channel), PurePixels(plain, channel) + 20) << "channel " << channel;
    EndCrypt();
}

TEST_F(EditorViewportGL, ABoxHelperShowsItsFillItsHoveredFaceAndItsEdges) {
    if (!StartCrypt())
        GTEST_SKIP() << "no OpenGL context";
    ASSERT_TRUE(started);
    const Picture plain = Frame(device);
    ASSERT_FALSE(plain.pixels.empty());
    SetSwitch("ShowHelperName", 0);
    CEditorHelper* helper = PlaceHelper("Volume", "Trigger", V3D(-120, -60, 600));
    ASSERT_NE(helper, nullptr);
    helper->Shared().bHasBox = true;
    helper->BoxLeft = helper->BoxTop = helper->BoxNear = -40;
    helper->BoxRight = helper->BoxBottom = helper->BoxFar = 40;
    for (float& half : helper->Shared().size)
        half = 40;
    CEditorHelperManager::GetInstance()->SetHelperSelected(helper);
    SetSwitch("ManipulatorScale", 1);
    // The cursor at the screen's centre, off the box: the fill alone.
    Frame(device);
    const Picture filled = Frame(device);
    EXPECT_GT(OrangerPixels(filled, plain), 200);
    EXPECT_GT(NewWhitePixels(filled, plain), 40);

    // The cursor on the box: its front face turns green.
    CursorOn(V3D(helper->Pos()[0], helper->Pos()[1], helper->Pos()[2]));
    const Picture hovered = Frame(device);
    EXPECT_EQ(std::count(std::begin(VolumeBoxState().hoverFace), std::end(VolumeBoxState().hoverFace), true), 1);
    EXPECT_GT(GreenerPixels(hovered, filled), 200);

    // Without colour the white edges stay and the fill goes.
    g_glHasCursor = false;
    helper->Shared().bBoxNoColor = true;
    const Picture bare = Frame(device);
    EXPECT_LT(OrangerPixels(bare, plain), 20);
    EXPECT_GT(NewWhitePixels(bare, plain), 40);
    EndCrypt();
}

TEST_F(EditorViewportGL, ATagPrintsItsNameAndTheDragRectangleHasOnePixelEdges) {
    const std::string copy = "mkdir -p 2D && cp '" + SourceData() + "2D/white.alpha.tga' 2D/";
    ASSERT_EQ(std::system(copy.c_str()), 0);
    if (!StartCrypt())
        GTEST_SKIP() << "no OpenGL context";
    ASSERT_TRUE(started);
    SetSwitch("ShowHelperName", 0);
    ASSERT_NE(PlaceHelper("Lantern", "Torch", V3D(0, 0, 600)), nullptr);
    Frame(device);
    const Picture nameless = Frame(device);
    SetSwitch("ShowHelperName", 1);
    const Picture named = Frame(device);
    // The name is printed centred on the helper, at the screen's centre.
    int changed = 0, brightest = 0;
    double sumX = 0, sumY = 0;
    for (size_t i = 0; i < named.pixels.size() && i < nameless.pixels.size(); ++i) {
        if (named.pixels[i] == nameless.pixels[i])
            continue;
        changed += 1;
        brightest = std::max(brightest, std::min({Channel(named.pixels[i], 0), Channel(named.pixels[i], 1),
                                                  Channel(named.pixels[i], 2)}));
        sumX += double(i % named.w);
        sumY += double(i / named.w);
    }
    ASSERT_GT(changed, 100);
    // White, faded a little with the distance.
    EXPECT_GT(brightest, 180);
    EXPECT_NEAR(sumX / changed, named.w / 2.0, named.w / 20.0);
    EXPECT_NEAR(sumY / changed, named.h / 2.0, named.h / 20.0);

    // A Ctrl drag with the select tool: anchored on the first held frame,
    // drawn from the second.
    SetSwitch("ShowHelperName", 0);
    SetSwitch("ManipulatorSelect", 1);
    const Picture before = Frame(device);
    g_glHeld["Click1"] = 1;
    g_glHeld["Ctrl"] = 1;
    g_glHasCursor = true;
    g_glCursor[0] = 100;
    g_glCursor[1] = 100;
    Frame(device);
    g_glCursor[0] = 300;
    g_glCursor[1] = 200;
    const Picture dragged = Frame(device);
    ASSERT_EQ(dragged.pixels.size(), before.pixels.size());
    // The rows and columns that gained a long white run: two edges each,
    // each as thin as one virtual pixel.
    const int w = int(dragged.w), h = int(dragged.h);
    const int thick = (h + 479) / 480;
    std::vector<int> rows, columns;
    for (int y = 0; y < h; ++y) {
        int n = 0;
        for (int x = 0; x < w; ++x)
            n += Whitish(dragged.pixels[size_t(y) * w + x]) && !Whitish(before.pixels[size_t(y) * w + x]);
        if (n > w / 8)
            rows.push_back(y);
    }
    for (int x = 0; x < w; ++x) {
        int n = 0;
        for (int y = 0; y < h; ++y)
            n += Whitish(dragged.pixels[size_t(y) * w + x]) && !Whitish(before.pixels[size_t(y) * w + x]);
        if (n > h / 8)
            columns.push_back(x);
    }
    auto edges = [](const std::vector<int>& lines, int thickness) {
        std::vector<int> runs;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i == 0 || lines[i] != lines[i - 1] + 1)
                runs.push_back(0);
            runs.back() += 1;
        }
        for (int r : runs)
            if (r > thickness)
                return -1;
        return int(runs.size());
    };
    EXPECT_EQ(edges(rows, thick), 2);
    EXPECT_EQ(edges(columns, (w + 639) / 640 + 1), 2);
    EndCrypt();
}

} // namespace

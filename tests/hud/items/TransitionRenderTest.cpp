// The scene pictures' fades, mix, pan rectangle and width guard; the render
// item's properties, menu fade and aspect scale; the menu background kept
// over a device reset on the recording device.
#include "../HudFixture.h"

#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Render/D3DApp.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderTarget.h"
#include "Engine3d/Render/ShaderProgram.h"
#include "Input/IDevice/InputActions.h"
#include "hud/items/RenderScorer.h"
#include "hud/items/TransitionScorer.h"
#include "platform/d3d9/D3DX.h"
#include "platform/d3d9/Direct3D.h"
#include "platform/d3d9/GLDevice.h"

#include <cmath>
#include <memory>

namespace {

// Steps scene-picture fades by hand, reads item settings back, and carries a saved menu frame
// across a target that is made again. The transition tests set global vars and an action set
// first, then drive Appear, MixAndAppear, Disappear or Hide and let Run feed small Advance steps.
// Their results are read from two places: the sprite colours and the flags in GetTransitionVars().
// The render item tests go through named properties and then Render, whose scale and alpha come
// from the global camera and menu state. The background tests need a real pixel store, so they
// install the GL backend and are skipped without it.
struct TransitionTest : HudFixture {
    std::unique_ptr<cTransitionScorer> item;
    // An all-zero rectangle asks for no pan: Appear leaves PanActive false with it, while a real
    // rectangle turns it on.
    const float zero[4] = {0, 0, 0, 0};
    void SetUp() override {
        HudFixture::SetUp();
        // The flags and the aspect are globals that outlive a test, so both are put to known
        // values before the item exists.
        GetTransitionVars() = TransitionVars();
        GetRenderVars().CameraAspectRatio = 16.0f / 9.0f;
        // Fades advance under the Walk set and stand still under Menu, so the timing tests depend
        // on this switch having been applied.
        ASSERT_TRUE(SetCurrentActionSet(FindActionSet("Walk")));
        ApplyPendingActionSet();
        item.reset(new cTransitionScorer);
    }
    void TearDown() override {
        // The item goes first, so that its destructor still runs with the fixture's HUD state in
        // place.
        item.reset();
        HudFixture::TearDown();
    }
    // This is the alpha byte of the sprite's packed colour, cut to a whole number;
    // item->MainAlpha() is the fade value itself, with its fraction.
    int MainAlpha() const { return int(item->Main()->colour >> 24); }
    int AuxAlpha() const { return int(item->Aux()->colour >> 24); }
    void Run(float seconds, float step = 0.05f) {
        // The small margin absorbs float error: twenty additions of 0.05 may end just under 1.0
        // and would otherwise cause a 21st step. A time that is no multiple of the step is
        // overshot, so 0.12 s takes three steps.
        for (float t = 0; t < seconds - 1e-4f; t += step)
            item->Advance(step);
    }
};

TEST_F(TransitionTest, AppearWithoutFadeIsFullyShownAfterOneFrame) {
    item->Appear(0, 0, zero, zero, false, 1024);
    EXPECT_TRUE(GetTransitionVars().PicActive);
    item->Advance(1.0f / 30.0f);
    EXPECT_EQ(MainAlpha(), 255);
    EXPECT_EQ(int(item->Bar(0)->colour >> 24), 255);
    EXPECT_FALSE(GetTransitionVars().AppearActive);
    EXPECT_FALSE(GetTransitionVars().PanActive);
}

TEST_F(TransitionTest, MixRaisesTheNewPictureFrom64WhileTheOldFadesOverFiveSeconds) {
    item->MixAndAppear(2, 0, zero, zero, 1024);
    EXPECT_EQ(MainAlpha(), 255); // loaded at full alpha; the first step sets the fade value
    Run(1.0f);
    // The fade value gains 127.5 a second from 64, giving 191.5 after one second.
    EXPECT_NEAR(item->MainAlpha(), 64 + 127.5f, 0.6f);
    // The old picture loses 255 / 5 = 51 a second; the tolerance of 1 covers the cut to a byte.
    EXPECT_NEAR(AuxAlpha(), 255 - 51, 1);
    Run(0.55f);
    // At 1.55 s the sum would be 64 + 197.6 = 261.6, so the alpha is held at 255. The appear flag
    // stays up all the same: it falls between 1.55 s and 2.05 s, not at the moment full alpha is
    // reached.
    EXPECT_EQ(MainAlpha(), 255);
    EXPECT_TRUE(GetTransitionVars().AppearActive);
    Run(0.5f);
    EXPECT_FALSE(GetTransitionVars().AppearActive);
    EXPECT_TRUE(GetTransitionVars().AuxDisappearActive);
    // This brings the total to 5.05 s, just past the old picture's five seconds. Its end must not
    // clear PicActive, since the new picture is still on screen.
    Run(3.0f);
    EXPECT_FALSE(GetTransitionVars().AuxDisappearActive);
    EXPECT_EQ(AuxAlpha(), 0);
    EXPECT_TRUE(GetTransitionVars().PicActive);
}

TEST_F(TransitionTest, QuarterRectangleIsMagnifiedTwiceAndWidthGuardHolds) {
    const float quarter[4] = {0, 0, 0.5f, 0.5f};
    item->Appear(0, 1, quarter, quarter, false, 1024);
    // Start and end rectangles are equal here, yet the pan counts as active.
    EXPECT_TRUE(GetTransitionVars().PanActive);
    EXPECT_FLOAT_EQ(item->Main()->rightU, 0.5f);
    // Half the picture's width fills the same space, so the full picture's scale doubles: 0.46875
    // / 0.5 = 0.9375.
    EXPECT_FLOAT_EQ(item->Main()->scaleX, 0.9375f);
    EXPECT_FLOAT_EQ(item->Main()->scaleY, 0.9375f);
    // A wider camera shrinks the picture to keep 16:9.
    GetRenderVars().CameraAspectRatio = 2.0f * 16.0f / 9.0f;
    // The aspect was changed after Appear, so the scales have to be worked out again. Twice the
    // aspect gives twice the scaleX: 0.9375 * 2 = 1.875.
    item->RecomputeScales();
    EXPECT_NEAR(item->Main()->scaleX, 1.875f, 1e-5f);

    // No width: as if 1024, never infinite.
    EXPECT_FLOAT_EQ(TransitionPictureScale(0), 0.46875f);
    EXPECT_FLOAT_EQ(TransitionPictureScale(-5), 0.46875f);
    // Back to 16:9, because the scaleX expected below holds for that aspect.
    GetRenderVars().CameraAspectRatio = 16.0f / 9.0f;
    item->Appear(0, 0, zero, zero, false, 0);
    EXPECT_TRUE(std::isfinite(item->Main()->scaleX));
    EXPECT_FLOAT_EQ(item->Main()->scaleX, 0.46875f);
}

TEST_F(TransitionTest, MenuSetFreezesAndHideResets) {
    ASSERT_TRUE(SetCurrentActionSet(FindActionSet("Menu")));
    ApplyPendingActionSet();
    item->Appear(1, 0, zero, zero, false, 1024);
    Run(2.0f);
    // Two seconds of steps under the Menu set leave the fade at its start, and the appear is still
    // pending rather than dropped.
    EXPECT_EQ(item->MainAlpha(), 0);
    EXPECT_TRUE(GetTransitionVars().AppearActive);

    // The path and the zoom flag are set by hand so that Hide has them to clear as well.
    GetTransitionVars().PicPath = "2D/a.tga";
    GetTransitionVars().ZoomActive = true;
    item->Disappear(1);
    item->Hide();
    const TransitionVars& v = GetTransitionVars();
    // One flag left standing fails the whole expression, without telling which.
    EXPECT_FALSE(v.PicActive || v.AppearActive || v.DisappearActive || v.AuxDisappearActive || v.PanActive ||
                 v.ZoomActive || v.ZoomIn || v.DebugActive);
    EXPECT_TRUE(v.PicPath.empty());
    EXPECT_FLOAT_EQ(item->Main()->scaleX, 1.0f);
}

TEST_F(TransitionTest, DisappearFadesOutAndEndsThePicture) {
    item->Appear(0, 0, zero, zero, false, 1024);
    // One step brings the picture to full alpha, so the fade out starts from 255.
    item->Advance(0.05f);
    item->Disappear(1);
    Run(0.5f);
    // Half of the one-second fade is over: 255 - 127.5 leaves about 127.
    EXPECT_NEAR(MainAlpha(), 127, 2);
    Run(0.55f);
    EXPECT_EQ(MainAlpha(), 0);
    EXPECT_FALSE(GetTransitionVars().PicActive);
    EXPECT_FALSE(GetTransitionVars().DisappearActive);
}

// Render item --------------------------------------------------------------------------------

struct RenderItemTest : HudFixture {
    // The cast gives null if the layer makes another type, which is why the tests assert on the
    // result before using it.
    cRenderScorer* Make() { return dynamic_cast<cRenderScorer*>(layer->NewItem("Shot", "Render", true, true)); }
    // Writes an integer property and hands back SetProperty's result, which is 3 for the integer
    // properties used here and 1 for the text property File.
    static int Int(cRenderScorer* r, const char* name, int v) {
        return r->SetProperty(name, true, nullptr, nullptr, &v);
    }
};

TEST_F(RenderItemTest, FileKeepsTheBlendingModeSetBeforeIt) {
    cRenderScorer* r = Make();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->x, 320);
    EXPECT_EQ(r->y, 240);
    EXPECT_EQ(Int(r, "BlendingMode", 6), 3);
    const char* file = "2D/Menu/shot.tga";
    EXPECT_EQ(r->SetProperty("File", true, &file, nullptr, nullptr), 1);
    // The mode is taken over when File is set. A later BlendingMode leaves LoadedMode alone, so
    // the order of the two properties matters.
    EXPECT_EQ(r->LoadedMode, 6);
    Int(r, "BlendingMode", 2);
    EXPECT_EQ(r->LoadedMode, 6);
    // Starting from -1 proves that the read writes its output. It yields 0 even though 2 was set
    // last, and the lower-case name is accepted too.
    int read = -1;
    EXPECT_EQ(r->SetProperty("blendingmode", false, nullptr, nullptr, &read), 3);
    EXPECT_EQ(read, 0);
    const char* back = nullptr;
    r->SetProperty("File", false, &back, nullptr, nullptr);
    EXPECT_STREQ(back, "2D/Menu/shot.tga");
    EXPECT_EQ(r->GetSprite()->colour, 0xFFFFFFFFu);
}

TEST_F(RenderItemTest, ColourPacksAndReadsBack) {
    cRenderScorer* r = Make();
    ASSERT_NE(r, nullptr);
    float c[4] = {255, 128, 0, 64};
    ASSERT_TRUE(r->VectorProperty("Color", true, &c[0], &c[1], &c[2], &c[3]));
    // Red, green, blue and alpha go in, and alpha lands in the top byte: 64 is 0x40, 255 is 0xFF,
    // 128 is 0x80. Four different values make a swapped channel show.
    EXPECT_EQ(r->GetSprite()->colour, 0x40FF8000u);
    float o[4] = {};
    ASSERT_TRUE(r->VectorProperty("Color", false, &o[0], &o[1], &o[2], &o[3]));
    EXPECT_EQ(o[0], 255);
    EXPECT_EQ(o[1], 128);
    EXPECT_EQ(o[2], 0);
    EXPECT_EQ(o[3], 64);
}

TEST_F(RenderItemTest, ScaleFromTheCapturedAspectAndAlphaFromTheMenuSlide) {
    cRenderScorer* r = Make();
    ASSERT_NE(r, nullptr);
    EngineAppState().captureCameraAspect = 16.0f / 9.0f;
    GetRenderVars().CameraAspectRatio = 16.0f / 9.0f;
    r->Render(0);
    // The width is 640 times the captured aspect over the camera's, so a camera twice as wide
    // halves it to 320.
    EXPECT_FLOAT_EQ(r->GetSprite()->scaleX, 640.0f);
    GetRenderVars().CameraAspectRatio = 32.0f / 9.0f;
    r->Render(0);
    EXPECT_FLOAT_EQ(r->GetSprite()->scaleX, 320.0f);
    GetRenderVars().CameraAspectRatio = 16.0f / 9.0f;

    EXPECT_EQ(Int(r, "ShaderFilterMask", 4), 3);
    // With the filter mask at 4 Render leaves the scale alone; the 1 put here would become 640
    // otherwise.
    r->GetSprite()->scaleX = 1;
    r->Render(0);
    EXPECT_EQ(r->GetSprite()->colour, 0x00FFFFFFu); // no menu: transparent
    EXPECT_FLOAT_EQ(r->GetSprite()->scaleX, 1.0f);
    HasMenu() = true;
    Menu().slideRate = 0.6f;
    Menu().slideTimeLeft = 0.3f; // r = 0.5, m = 0.25
    r->Render(0);
    // The alpha is (1 - 0.25) * 255 = 191.25, cut to 191.
    EXPECT_EQ(r->GetSprite()->colour >> 24, 191u);
    Menu().slideRate = -0.6f;
    Menu().slideTimeLeft = -0.3f; // 1 - r = 0.5 as well
    r->Render(0);
    EXPECT_EQ(r->GetSprite()->colour >> 24, 191u);
    // With a rate of 0 there is no slide to measure, and the item is opaque whatever time is left
    // over.
    Menu().slideRate = 0;
    r->Render(0);
    EXPECT_EQ(r->GetSprite()->colour >> 24, 255u);
}

// Menu background over a device reset --------------------------------------------------------

// Pixels are kept by the GL backend (EGL surfaceless); skipped without it.
struct MenuBackgroundTest : ::testing::Test {
    IDirect3D9Ex* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    void SetUp() override {
        // The backend has to be installed before the Direct3D object is made. After a skip
        // TearDown still runs, hence its null checks.
        if (!InstallGLBackend(nullptr) || Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d) != D3D_OK)
            GTEST_SKIP() << "no OpenGL context";
        D3DPRESENT_PARAMETERS pp;
        pp.BackBufferWidth = 64;
        pp.BackBufferHeight = 32;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.Windowed = 1;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
                  D3D_OK);
        // Copy is static and reaches the device through this global.
        SetShaderDevice(device);
    }
    void TearDown() override {
        // The saved frame is released while the device is still set, and the global is cleared
        // before the device itself goes.
        ReleaseSavedMenuBackground();
        SetShaderDevice(nullptr);
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
    }
    // Fills (or reads) a target's level 0 through a system-memory copy.
    IDirect3DTexture9* Staging() {
        IDirect3DTexture9* t = nullptr;
        // EXPECT is used because ASSERT cannot return from a function with a result. The caller
        // owns the texture and releases it.
        EXPECT_EQ(device->CreateTexture(64, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &t), D3D_OK);
        return t;
    }
    static void Copy(IDirect3DTexture9* from, IDirect3DTexture9* to) {
        IDirect3DSurface9 *a = nullptr, *b = nullptr;
        // GetSurfaceLevel adds a reference, so both surfaces are released below.
        ASSERT_EQ(from->GetSurfaceLevel(0, &a), D3D_OK);
        ASSERT_EQ(to->GetSurfaceLevel(0, &b), D3D_OK);
        EXPECT_EQ(ShaderDevice()->StretchRect(a, nullptr, b, nullptr, D3DTEXF_POINT), D3D_OK);
        a->Release();
        b->Release();
    }
};

TEST_F(MenuBackgroundTest, SavedFrameComesBackAfterTheTargetIsMadeAgain) {
    auto target = std::make_unique<CRenderTarget>();
    ASSERT_TRUE(target->Create(RTF_ARGB_8, 64, 32, false, nullptr, 0, 0, nullptr, 0));
    IDirect3DTexture9* paint = Staging();
    D3DLOCKED_RECT lr;
    ASSERT_EQ(paint->LockRect(0, &lr, nullptr, 0), D3D_OK);
    // Pitch counts bytes, so it is divided by 4 to index 32-bit pixels; a row may be longer than
    // 64 pixels.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            static_cast<uint32_t*>(lr.pBits)[y * lr.Pitch / 4 + x] = 0xFF204080u;
    paint->UnlockRect(0);
    Copy(paint, target->GetTexture());

    RestoreMenuBackground(target.get()); // nothing saved yet: a no-op
    SaveMenuBackgroundFrom(target.get());
    ASSERT_NE(GetSavedMenuBackground(), nullptr);

    // The reset: the target goes and a blank one replaces it.
    target = std::make_unique<CRenderTarget>();
    ASSERT_TRUE(target->Create(RTF_ARGB_8, 64, 32, false, nullptr, 0, 0, nullptr, 0));
    // The first target is gone by now, so the colour can come back only if the save kept its own
    // copy of the pixels.
    RestoreMenuBackground(target.get());
    IDirect3DSurface9 *rt = nullptr, *mem = nullptr;
    ASSERT_EQ(target->GetTexture()->GetSurfaceLevel(0, &rt), D3D_OK);
    // GetRenderTargetData needs a system-memory surface of the target's size and format.
    ASSERT_EQ(device->CreateOffscreenPlainSurface(64, 32, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &mem), D3D_OK);
    EXPECT_EQ(device->GetRenderTargetData(rt, mem), D3D_OK);
    ASSERT_EQ(mem->LockRect(&lr, nullptr, 0), D3D_OK);
    EXPECT_EQ(static_cast<uint32_t*>(lr.pBits)[16 * lr.Pitch / 4 + 32], 0xFF204080u);
    mem->UnlockRect();
    rt->Release();
    mem->Release();
    paint->Release();
}

TEST_F(MenuBackgroundTest, LostDeviceMakesSaveAndRestoreDoNothing) {
    // Static, because the host keeps the address: it stays valid even if an assertion leaves the
    // test before the pointer is cleared.
    static int lost = 1;
    GetD3DAppHost().isLostDevice = &lost;
    CRenderTarget target;
    ASSERT_TRUE(target.Create(RTF_ARGB_8, 64, 32, false, nullptr, 0, 0, nullptr, 0));
    SaveMenuBackgroundFrom(&target);
    EXPECT_EQ(GetSavedMenuBackground(), nullptr);
    GetD3DAppHost().isLostDevice = nullptr;
}

} // namespace

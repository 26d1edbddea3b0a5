// Render targets: info text and memory accounting, shared textures, multiple
// targets and the two globals.
#include "Engine3d/Render/D3DApp.h"
#include "RenderCoreKit.h"
#include "platform/d3d9/DeviceCommon.h"

// Creates render targets on the recording device and checks what they report, what they add to the
// video memory count, and who owns their textures. Activation and resolving are followed through
// the device bindings and the current and last target globals. The memory count, those globals and
// the preload queue outlive a target, so the tests compare with a value taken at the start,
// restore the back buffer or drain the queue first.
TEST_F(RenderCoreTest, TargetInfoTextAndMemoryAccounting) {
    UseRecording();
    float before = VideoRamUsed();
    CRenderTarget hdr;
    ASSERT_TRUE(hdr.Create(RTF_ARGB_16F, 640, 480, false, nullptr, 0, 0, nullptr, 0));
    char info[128];
    hdr.GetInfoText(info, sizeof(info));
    // Four 16-bit channels make 64 bits, or 8 bytes, a pixel: 640 * 480 * 8 / 1024 = 2400 Kb.
    EXPECT_STREQ(info, "(ARGB_16F) (640x480) (64 bpp) (2400 Kb)");
    EXPECT_FLOAT_EQ(VideoRamUsed() - before, 640.0f * 480 * 8);
    hdr.Release();
    EXPECT_FLOAT_EQ(VideoRamUsed(), before);

    CRenderTarget depth;
    // A depth target has a surface but no texture, and it adds nothing to the memory count. The
    // one sample kind passed in, 2, is reported by both getters.
    ASSERT_TRUE(depth.Create(RTF_D24S8, 1024, 768, false, nullptr, 0, 2, nullptr, 7));
    EXPECT_FLOAT_EQ(VideoRamUsed(), before);
    EXPECT_EQ(depth.GetTexture(), nullptr);
    EXPECT_NE(depth.GetSurface(), nullptr);
    EXPECT_EQ(depth.GetSampleKindA(), 2);
    EXPECT_EQ(depth.GetSampleKindB(), 2);
    depth.Release();
    EXPECT_FLOAT_EQ(VideoRamUsed(), before);

    // DXT1 packs 4 x 4 pixels into 8 bytes, hence half a byte a pixel.
    const struct {
        uint32_t format;
        float bytes;
    } table[] = {{D3DFMT_R8G8B8, 3},        {D3DFMT_A8R8G8B8, 4},       {D3DFMT_D24S8, 4},   {D3DFMT_R32F, 4},
                 {D3DFMT_A16B16G16R16F, 8}, {D3DFMT_A32B32G32R32F, 16}, {D3DFMT_DXT1, 0.5f}, {D3DFMT_L8, 1}};
    for (auto& row : table)
        EXPECT_FLOAT_EQ(GetFormatBytesPerPixel(row.format), row.bytes) << row.format;
}

TEST_F(RenderCoreTest, SharedTexturesOutliveEitherTarget) {
    UseRecording();
    float before = VideoRamUsed();
    // On the heap so that it can be destroyed while b still uses its texture.
    auto* a = new CRenderTarget;
    CRenderTarget b;
    ASSERT_TRUE(a->Create(RTF_ARGB_8, 64, 64, false, nullptr, 0, 0, nullptr, 0));
    ASSERT_TRUE(b.Create(RTF_ARGB_8, 64, 64, true, nullptr, 0, 0, a, 0));
    EXPECT_EQ(a->GetTexture(), b.GetTexture());
    EXPECT_FLOAT_EQ(VideoRamUsed() - before, 64.0f * 64 * 4); // counted once
    IDirect3DTexture9* shared = b.GetTexture();
    // The pair changes nothing; Release just returns the current count. After a is deleted the
    // count is one lower, so the AddRef below brings it back to exactly refs.
    shared->AddRef();
    uint32_t refs = shared->Release();
    delete a;
    EXPECT_EQ(b.GetTexture(), shared);
    EXPECT_EQ(shared->AddRef(), refs); // one reference fewer: a's
    shared->Release();
}

TEST_F(RenderCoreTest, ActivationBindsTargetsAndResolveKeepsTheLastTarget) {
    UseRecording();
    CRenderTarget t0, t1;
    ASSERT_TRUE(t0.Create(RTF_ARGB_8, 32, 16, false, nullptr, 0, 0, nullptr, 0));
    ASSERT_TRUE(t1.Create(RTF_ARGB_8, 32, 16, false, nullptr, 0, 0, nullptr, 0));
    // The second target goes to index 1. Index 2 was given none, so asking the device for it must
    // fail.
    t0.Activate(false, &t1, nullptr, nullptr);
    IDirect3DSurface9* s = nullptr;
    ASSERT_EQ(device->GetRenderTarget(1, &s), D3D_OK);
    ASSERT_NE(s, nullptr);
    D3DSURFACE_DESC desc;
    s->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 32u);
    // GetRenderTarget adds a reference, which has to be given back.
    s->Release();
    s = nullptr;
    EXPECT_NE(device->GetRenderTarget(2, &s), D3D_OK);
    // No depth buffer asked for and no depth target: none bound.
    s = nullptr;
    device->GetDepthStencilSurface(&s);
    EXPECT_EQ(s, nullptr);
    D3DVIEWPORT9 vp;
    // Activation also sets the viewport to the target's size, 32 x 16.
    cache->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 32u);
    EXPECT_EQ(vp.Height, 16u);
    EXPECT_EQ(g_pCurrentRenderTarget, &t0);
    EXPECT_FALSE(t0.IsResolved());
    // Resolving ends the activation: the current target becomes null and t0 is remembered as the
    // last one.
    t0.Resolve();
    EXPECT_TRUE(t0.IsResolved());
    EXPECT_EQ(g_pCurrentRenderTarget, nullptr);
    EXPECT_EQ(g_pLastRenderTarget, &t0);
    // Direct3D 9 has four target slots, 0 to 3, so 4 is the first refused.
    SetDeviceRenderTarget(4, nullptr);
    EXPECT_TRUE(Logged("index 4 out of range"));
    // t0 and t1 are locals, so the device is pointed away from them before they are destroyed.
    cache->RestoreBackBuffer();
}

// Targets wait for their preload oldest first, each once; one released or
// sharing another's texture is never visited.
TEST_F(RenderCoreTest, PreLoadVisitsEachLiveTargetOnceOldestFirst) {
    UseRecording();
    // Drains targets left waiting by earlier tests, which would otherwise be visited first.
    while (PreLoadNextRenderTarget()) {
    }
    // Reads the count kept by the device's own texture class, so it suits only targets that have a
    // texture.
    auto preLoads = [](const CRenderTarget& t) { return dynamic_cast<TextureImpl*>(t.GetTexture())->preLoads; };
    CRenderTarget a, shared, depth, e;
    auto* released = new CRenderTarget;
    ASSERT_TRUE(a.Create(RTF_ARGB_8, 16, 16, false, nullptr, 0, 0, nullptr, 0));
    ASSERT_TRUE(shared.Create(RTF_ARGB_8, 16, 16, false, nullptr, 0, 0, &a, 0));
    ASSERT_TRUE(released->Create(RTF_ARGB_8, 16, 16, false, nullptr, 0, 0, nullptr, 0));
    ASSERT_TRUE(depth.Create(RTF_D24S8, 16, 16, false, nullptr, 0, 0, nullptr, 0));
    ASSERT_TRUE(e.Create(RTF_R_32F, 16, 16, false, nullptr, 0, 0, nullptr, 0));
    // That leaves two of the five waiting: shared uses a's texture, depth has none and this one is
    // gone. a was made before e, so it comes first.
    delete released;

    ASSERT_TRUE(PreLoadNextRenderTarget());
    EXPECT_EQ(preLoads(a), 1u);
    EXPECT_EQ(preLoads(e), 0u);
    ASSERT_TRUE(PreLoadNextRenderTarget());
    EXPECT_EQ(preLoads(e), 1u);
    EXPECT_FALSE(PreLoadNextRenderTarget());
    EXPECT_EQ(preLoads(a), 1u);

    // Made again after a release, it waits again.
    a.Release();
    ASSERT_TRUE(a.Create(RTF_ARGB_8, 16, 16, false, nullptr, 0, 0, nullptr, 0));
    EXPECT_TRUE(PreLoadNextRenderTarget());
    // The count is 1 and not 2 because the release dropped the old texture and this is a new one.
    EXPECT_EQ(preLoads(a), 1u);
    EXPECT_FALSE(PreLoadNextRenderTarget());
}

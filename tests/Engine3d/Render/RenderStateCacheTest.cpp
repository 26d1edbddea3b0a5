// The state cache reaches the device only on a change, translates the
// engine's enumerations, refuses stages and indices beyond its tables, and
// the draw calls stop while R_DrawFrame is 0.
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/VertexBufferD3D.h"
#include "RenderCoreKit.h"

#include <cstring>

namespace {

// One setter call and the device states it must leave behind. The call is a plain function
// pointer, so its lambdas cannot capture anything. States missing from expected are not looked at.
struct StateCase {
    const char* what;
    void (*apply)(CRenderStateCache&);
    std::vector<std::pair<uint32_t, uint32_t>> expected; // render state, value
};

// Reads the device and not the cache, so a test sees what really arrived. A failed read gives 0.
uint32_t State(IDirect3DDevice9* d, uint32_t s) {
    uint32_t v = 0;
    d->GetRenderState(D3DRENDERSTATETYPE(s), &v);
    return v;
}
// Looks at sampler 0, the one the filter cases set.
uint32_t Sampler(IDirect3DDevice9* d, D3DSAMPLERSTATETYPE s) {
    uint32_t v = 0;
    d->GetSamplerState(0, s, &v);
    return v;
}

} // namespace

// Runs small tables of setter calls and reads the translated values back from the device.
TEST_F(RenderCoreTest, StateSettersTranslateTheEngineValues) {
    UseRecording();
    // The keys are Direct3D render state numbers. Blend factors move up by one, so 4 and 5 become
    // 5 and 6; 0x7FFFFFFF for the alpha pair reuses the colour pair and leaves separate alpha
    // (206) off. Alpha references are clamped to 0 to 255. Stencil operations go through a mapping
    // of their own: 2, 3 and 4 become 3, 7 and 8. Red (1) plus blue (4) makes mask 5, written for
    // all four targets.
    const StateCase cases[] = {
        {"blend with the same alpha pair",
         [](CRenderStateCache& c) { c.SetBlendFunc(4, 5, 0x7FFFFFFF, 0x7FFFFFFF); },
         {{19, 5}, {20, 6}, {207, 5}, {208, 6}, {206, 0}}},
        {"separate alpha", [](CRenderStateCache& c) { c.SetBlendFunc(4, 5, 1, 0); }, {{207, 2}, {208, 1}, {206, 1}}},
        {"alpha reference above 254", [](CRenderStateCache& c) { c.SetAlphaTest(5, 300); }, {{25, 5}, {24, 255}}},
        {"alpha reference below 1", [](CRenderStateCache& c) { c.SetAlphaTest(5, -3); }, {{24, 0}}},
        {"cull mode 0 is none", [](CRenderStateCache& c) { c.SetCullMode(0); }, {{22, 1}}},
        {"cull mode 2", [](CRenderStateCache& c) { c.SetCullMode(2); }, {{22, 2}}},
        {"stencil operations", [](CRenderStateCache& c) { c.SetStencilOps(2, 3, 4); }, {{53, 3}, {54, 7}, {55, 8}}},
        {"colour write masks",
         [](CRenderStateCache& c) { c.SetColorWriteMask(true, false, true, false); },
         {{168, 5}, {190, 5}, {191, 5}, {192, 5}}},
        {"wireframe", [](CRenderStateCache& c) { c.SetWireframe(true); }, {{8, 2}}},
    };
    for (const StateCase& k : cases) {
        // Without the reset, a value equal to one left by the previous case would be skipped as a
        // repeat.
        cache->Reset(true);
        k.apply(*cache);
        for (auto& e : k.expected)
            EXPECT_EQ(State(device, e.first), e.second) << k.what << ", state " << e.first;
    }
    // Filter 3 is anisotropic for minifying but falls back to linear (2) for magnifying, and it is
    // the one case here that passes the anisotropy on. Mip mode 0 turns mip filtering off.
    struct FilterCase {
        uint32_t filter, mip, aniso, minF, magF, mipF, anisoOut;
    } filters[] = {{0, 0, 8, 1, 1, 0, 1}, {3, 2, 8, 3, 2, 2, 8}, {2, 1, 8, 2, 2, 1, 1}};
    for (const FilterCase& f : filters) {
        cache->Reset(true);
        // Set directly on the device, so a case that expects 1 proves the 8 it was given was not
        // written.
        device->SetSamplerState(0, D3DSAMP_MAXANISOTROPY, 1);
        cache->SetSamplerFilter(0, f.filter, f.mip, f.aniso);
        EXPECT_EQ(Sampler(device, D3DSAMP_MINFILTER), f.minF) << f.filter;
        EXPECT_EQ(Sampler(device, D3DSAMP_MAGFILTER), f.magF) << f.filter;
        EXPECT_EQ(Sampler(device, D3DSAMP_MIPFILTER), f.mipF) << f.filter;
        EXPECT_EQ(Sampler(device, D3DSAMP_MAXANISOTROPY), f.anisoOut) << f.filter;
    }
}

// The cache skips repeats at two levels, the engine's value and the device state. The test changes
// the device directly to see which calls get through.
TEST_F(RenderCoreTest, RepeatedValuesStayOffTheDeviceUntilTheCacheForgetsThem) {
    UseRecording();
    cache->SetZEnable(true);
    // Change the device behind the cache's back: a repeat must not write it again.
    device->SetRenderState(D3DRS_ZENABLE, 0);
    cache->SetZEnable(true);
    EXPECT_EQ(State(device, D3DRS_ZENABLE), 0u);
    // A soft invalidation forgets the engine value but the device-state level still holds 1.
    cache->Invalidate(false);
    cache->SetZEnable(true);
    EXPECT_EQ(State(device, D3DRS_ZENABLE), 0u);
    // The engine level has learnt the value again although the device write was skipped.
    EXPECT_EQ(cache->GetEngineValue(CRenderStateCache::EV_ZENABLE), 1u);
    // A hard invalidation drops both levels, so the next call is written even though its value is
    // the same.
    cache->Invalidate(true);
    cache->SetZEnable(true);
    EXPECT_EQ(State(device, D3DRS_ZENABLE), 1u);

    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
    // Counters start from zero here, so the numbers below come from these SetTexture calls alone.
    RenderStats() = RenderStatsCounters();
    cache->SetTexture(0, t);
    cache->SetTexture(0, t);
    EXPECT_EQ(RenderStats().textureChanges, 1u);
    // After a clear the cache no longer counts the texture as bound, so setting the same one is a
    // second change.
    ASSERT_TRUE(cache->Clear(D3DCLEAR_TARGET, 0, 1, 0));
    cache->SetTexture(0, t);
    EXPECT_EQ(RenderStats().textureChanges, 2u);
    // Unbound before the test gives up its own reference, so the cache is not left holding the
    // texture.
    cache->UnbindTextures();
    t->Release();
}

TEST_F(RenderCoreTest, TransformsDeriveTheirProductsAndIndicesAreChecked) {
    UseRecording();
    // Must run before g_IdentityMatrix is used on the next line.
    InitRenderCoreMatrices();
    cache->SetTransform(RT_WORLD, g_IdentityMatrix);
    M4D view;
    // The view moves by (1, 2, 3) and the projection doubles x, so the product moves x by 1 * 2 =
    // 2 and y by an unscaled 2.
    view.SetTranslation(V3D(1, 2, 3));
    cache->SetTransform(RT_VIEW, view);
    M4D proj;
    proj.m[0] = 2;
    cache->SetTransform(RT_PROJECTION, proj);
    M4D m;
    ASSERT_TRUE(cache->GetTransform(RT_WORLDVIEWPROJ, &m));
    EXPECT_FLOAT_EQ(m.m[12], 2); // translation x scaled by the projection
    EXPECT_FLOAT_EQ(m.m[13], 2);
    ASSERT_TRUE(cache->GetTransform(RT_INVVIEWPROJ, &m));
    // The inverse undoes the projection first and the view second: x is halved, then moved by -1,
    // so the -1 itself is not halved.
    EXPECT_FLOAT_EQ(m.m[12], -1);
    EXPECT_FLOAT_EQ(m.m[0], 0.5f);
    // Out-of-range indices and stages are refused, not written past the tables.
    M4D before = cache->Transform(RT_WORLD);
    // Index 3 is not one that can be set. The whole world matrix is compared to show that nothing
    // was written over it.
    cache->SetTransform(3, view);
    EXPECT_EQ(std::memcmp(&cache->Transform(RT_WORLD), &before, sizeof(M4D)), 0);
    EXPECT_FALSE(cache->GetTransform(7, &m));
    // Stages run from 0 to 15, so 16 is one past the end and -1 one before it. Neither may raise
    // the highest stage, which stays at -1 for none.
    cache->SetTexture(16, nullptr);
    cache->SetSamplerFilter(-1, 2, 2, 1);
    EXPECT_EQ(cache->GetHighestStage(), -1);
    EXPECT_TRUE(Logged("stage 16 out of range"));
    EXPECT_TRUE(Logged("index 3 out of range"));
}

TEST_F(RenderCoreTest, DrawCallsStopWhileDrawFrameIsOff) {
    UseRecording();
    CVertexBufferD3D vb;
    CIndexBufferD3D ib;
    ASSERT_TRUE(vb.Create(3 * 24, false));
    ASSERT_TRUE(ib.CreateForIndices(3, false));
    // Stops both ways of drawing, from buffers and from memory, before they reach the device.
    GetRenderVars().R_DrawFrame = 0;
    // Emptied after the setup, so anything recorded afterwards comes from the two calls below.
    Control()->ClearDraws();
    DrawIndexedBuffers(2, &vb, &ib, kVertex2DFVF, 24, 0, 0, 3, 0, 1);
    Vertex2D v[3] = {};
    DrawUserPrimitives(2, v, kVertex2DFVF, 24, 1);
    EXPECT_TRUE(Control()->Draws().empty());
    // The switch is global, so it is turned back on for the tests that follow.
    GetRenderVars().R_DrawFrame = 1;
}

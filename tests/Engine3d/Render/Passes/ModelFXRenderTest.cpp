// The model-effect pass on the recording device: its program tables, the
// states of each mode, the keys a material gets, which parts each mode
// draws, the constants read from the drawn model's effects and the
// phantom's extruded copy.
#include "../RenderCoreKit.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Render/MaterialShader.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/ModelFXSet.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/Passes/ModelFXRender.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/TextureFrameAnim.h"
#include "Engine3d/Render/VertexBufferD3D.h"

#include <cmath>
#include <cstring>

using namespace RT;

namespace {

// Runs the pass on the recording device, where states, keys and draw constants can be read back
// without a picture. The current model and mesh part are globals, so TearDown clears them along
// with the pass settings that some tests change.
struct ModelFXRenderTest : RenderCoreTest {
    CModelFXRender* Start() {
        InstallRenderPasses();
        GetRenderPipelineVars() = RenderPipelineVars();
        GetModelFXRenderVars() = ModelFXRenderVars();
        UseRecording(320, 240);
        Restore();
        return g_pRenderFrame ? static_cast<CModelFXRender*>(g_pRenderFrame->GetEffect(34)) : nullptr;
    }
    void TearDown() override {
        g_pCurrentModelRecord = nullptr;
        g_pCurrentMeshNode = nullptr;
        GetModelFXRenderVars() = ModelFXRenderVars();
        RenderCoreTest::TearDown();
    }
    // A model with the given kinds available, drawn as the current model.
    CModelo* Model(uint32_t kinds) {
        // The model and its record are static, so each call gives the same address with a fresh
        // effect set. Effect pointers taken from On before the call are dangling after it. The
        // kinds mask only makes effects available: 0x40 is Glow_A and 0xC0 both glows, and each
        // still has to be switched on.
        static CModelo model;
        static sModelRenderRecord record;
        delete model.modelFX;
        model.modelFX = new CModelFXSet;
        model.modelFX->Init(kinds);
        record.model = &model;
        g_pCurrentModelRecord = &record;
        return &model;
    }
    template <class T> static T* On(CModelo* m, int kind) {
        // Switches the effect on and returns it. The cast is unchecked, so T must be the class
        // that belongs to kind.
        return static_cast<T*>(m->SetModelFXEnabled(kind, true));
    }
    std::vector<float> PixelRegister0() {
        // Constants are seen here only as part of a recorded draw, so one dummy triangle is drawn
        // and its first pixel register returned. It needs an open scene. With no draw recorded the
        // result is empty, which fails the caller's comparison instead of reading a missing entry.
        Vertex2D v[3] = {};
        Control()->ClearDraws();
        DrawUserPrimitives(2, v, kVertex2DFVF, sizeof(Vertex2D), 1);
        if (Control()->Draws().empty())
            return {};
        const float* r = Control()->Draws().back().pixelConstant0;
        return std::vector<float>(r, r + 4);
    }
};

template <class T> void SetParam(CMaterial* m, int index, const T* values, int n) {
    // Copies raw bytes into the parameter, so T and n must fit what it stores. The material needs
    // its shader data first, from CreateModelFXMaterialShader.
    Render::CMatParam* p = m->shaderData->GetParam(index);
    ASSERT_NE(p, nullptr);
    std::memcpy(p->GetData(), values, sizeof(T) * size_t(n));
}
void SetInt(CMaterial* m, int index, int32_t v) {
    SetParam(m, index, &v, 1);
}
void SetBool(CMaterial* m, int index, bool on) {
    // A switch is written as a single byte, where SetInt writes four.
    uint8_t v = on ? 1 : 0;
    SetParam(m, index, &v, 1);
}

} // namespace

TEST_F(ModelFXRenderTest, ProgramTablesHoldTheBuildableKeys) {
    CModelFXRender* s = Start();
    ASSERT_NE(s, nullptr);
    int vertex = 0, pixel = 0;
    // The tables are indexed by key and hold null where a key isn't built, so the non-null entries
    // are counted.
    for (ModelFXProgram* p : s->vertexPrograms)
        vertex += p != nullptr;
    for (ModelFXProgram* p : s->pixelPrograms)
        pixel += p != nullptr;
    EXPECT_EQ(vertex, 13);
    EXPECT_EQ(pixel, 48);
    // Pixel key 0 has no program, while vertex key 0 does and is used by several modes.
    EXPECT_EQ(s->pixelPrograms[0], nullptr);
    // Key 16, the spider bridge, is built alone; 17 would add skinning (1) to it and isn't built.
    EXPECT_NE(s->vertexPrograms[16], nullptr);
    EXPECT_EQ(s->vertexPrograms[17], nullptr);
    EXPECT_EQ(ModelFXPixelDefines(0x800), "DXTNORMAL;BOOKPAPERMASK;");
    // 27 is 16 + 8 + 2 + 1, and each set bit adds one define, lowest first. Bit 4 is clear, so its
    // define is absent.
    EXPECT_EQ(ModelFXVertexDefines(27), "SKINNING;PERPIXEL;EXTRUDE;BLEND_SPIDERBRIDGE;");
    // With NormalDXT off, no built key may carry the DXTNORMAL define. The loop covers the 12-bit
    // key range, leaving out key 0.
    GetTextureVars().NormalDXT = 0;
    for (int k = 1; k < 4096; ++k) {
        if (ModelFXPixelKeyBuilt(k)) {
            EXPECT_EQ(ModelFXPixelDefines(k).find("DXTNORMAL;"), std::string::npos) << k;
        }
    }
    // Start doesn't reset the texture settings, so the value is put back here for the tests that
    // follow.
    GetTextureVars().NormalDXT = 1;
    EXPECT_STREQ(GetModelFXRenderModeName(5), "Phantom_Color");
    // Mode 7 works as a mode but has no name. Looking up a type ignores case, and an unknown name
    // gives 0.
    EXPECT_EQ(GetModelFXRenderModeName(7), nullptr);
    EXPECT_EQ(GetModelFXRenderModeType("phantom_depth"), 4);
    EXPECT_EQ(GetModelFXRenderModeType("Glowing"), 0);
}

TEST_F(ModelFXRenderTest, EachModeSetsItsDepthBlendAndColourWrites) {
    CModelFXRender* s = Start();
    ASSERT_NE(s, nullptr);
    // In writes, 1, 2, 4 and 8 stand for red, green, blue and alpha: 7 leaves alpha alone, 8
    // writes nothing else, and 0 lays depth only. Mode 4 is the one row that writes depth, which
    // mode 5 then matches with EQUAL.
    const struct {
        int mode;
        uint32_t zFunc, zWrite, blend, src, dst, writes;
    } cases[] = {
        {1, D3DCMP_LESSEQUAL, 0, 1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 7},
        {2, D3DCMP_EQUAL, 0, 1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 15},
        {3, D3DCMP_EQUAL, 0, 1, D3DBLEND_ONE, D3DBLEND_ONE, 15},
        {4, D3DCMP_LESSEQUAL, 1, 0, 0, 0, 0},
        {5, D3DCMP_EQUAL, 0, 1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 7},
        {6, D3DCMP_LESSEQUAL, 0, 1, D3DBLEND_ONE, D3DBLEND_INVSRCALPHA, 15},
        {7, D3DCMP_EQUAL, 0, 1, D3DBLEND_ONE, D3DBLEND_ONE, 8},
    };
    for (const auto& c : cases) {
        ModelFxSubPass() = c.mode;
        ASSERT_TRUE(s->IsActive());
        EXPECT_EQ(s->mode, c.mode);
        EXPECT_EQ(GetRenderPipeline(), s);
        EXPECT_EQ(cache->GetDeviceState(D3DRS_ZENABLE), 1u) << c.mode;
        EXPECT_EQ(cache->GetDeviceState(D3DRS_ZFUNC), c.zFunc) << c.mode;
        EXPECT_EQ(cache->GetDeviceState(D3DRS_ZWRITEENABLE), c.zWrite) << c.mode;
        EXPECT_EQ(cache->GetDeviceState(D3DRS_ALPHABLENDENABLE), c.blend) << c.mode;
        // Mode 4 doesn't blend, so the zeros in its row are fillers and aren't compared.
        if (c.blend) {
            EXPECT_EQ(cache->GetDeviceState(D3DRS_SRCBLEND), c.src) << c.mode;
            EXPECT_EQ(cache->GetDeviceState(D3DRS_DESTBLEND), c.dst) << c.mode;
        }
        EXPECT_EQ(cache->GetDeviceState(D3DRS_COLORWRITEENABLE), c.writes) << c.mode;
        EXPECT_TRUE(s->Render());
        // Render closes the mode: the pass returns to mode 0 and the fixed pipeline is current
        // again, so each row starts from the same place.
        EXPECT_EQ(s->mode, 0);
        EXPECT_EQ(GetRenderPipeline(), &GetFixedPipeline());
    }
    // The setting turns the whole pass off, even with a mode still selected; TearDown restores it.
    GetModelFXRenderVars().RT_ModelFXRender = 0;
    EXPECT_FALSE(s->IsActive());
}

TEST_F(ModelFXRenderTest, KeysFollowTheModeTheMaterialAndItsBlendData) {
    CModelFXRender* s = Start();
    ASSERT_NE(s, nullptr);
    CMaterial plain, alpha, glowFlick, blend, blendSpider, phantom;
    alpha.flags = MATF_ALPHA_TEST | MATF_TWO_SIDED;
    glowFlick.flags = 0x4000400u;
    blend.shaderType = blendSpider.shaderType = SHADER_TYPE_BLEND;
    blend.flags = MATF_DECAL;
    phantom.shaderType = SHADER_TYPE_PHANTOM;
    // Only materials that take parameters get shader data; the plain, alpha and glow ones are
    // keyed by their flags and the mode.
    ASSERT_TRUE(CreateModelFXMaterialShader(&blend));
    ASSERT_TRUE(CreateModelFXMaterialShader(&blendSpider));
    ASSERT_TRUE(CreateModelFXMaterialShader(&phantom));
    SetBool(&blend, 5, true); // UVModifier
    SetBool(&blend, 4, true); // UseVertexColor
    SetInt(&blendSpider, 8, 1);
    SetInt(&phantom, 0, 8); // a bump map was found
    static sMeshPieceDraw skinned;
    skinned.skinned = 1;
    // Keys are sums of bits. The alpha-tested, two-sided material gives 3 in modes 2 and 6, to
    // which the mode adds 0x10 or 0x40, making 0x13 and 0x43. Phantom colour is the depth key 0x20
    // plus 0x80. For a skinned part the spider bridge gives way, so the vertex key is 1 and not
    // the unbuilt 17.
    const struct {
        int mode;
        CMaterial* material;
        const sMeshPieceDraw* part;
        int vertexKey, pixelKey;
    } cases[] = {
        {1, &blend, nullptr, 4, 0x100 | 0x200 | 0x400},
        {1, &blendSpider, nullptr, 16, 0x100},
        {1, &blendSpider, &skinned, 1, 0x100}, // the spider bridge stands alone
        {2, &alpha, &skinned, 1, 0x13},
        {3, &plain, nullptr, 0, 4},
        {3, &glowFlick, nullptr, 0, 0xC},
        {4, &phantom, nullptr, 2, 0x20},
        {5, &phantom, nullptr, 2, 0xA0},
        {6, &alpha, nullptr, 2, 0x43},
        {7, &alpha, nullptr, 0, 0x800},
    };
    for (const auto& c : cases) {
        ModelFxSubPass() = c.mode;
        ASSERT_TRUE(s->IsActive());
        // The part has to be current before SetMaterial, which picks the vertex key by whether it
        // is skinned.
        g_pCurrentMeshNode = c.part;
        s->SetMaterial(c.material);
        EXPECT_EQ(s->vertexKey, c.vertexKey) << c.mode;
        EXPECT_EQ(s->pixelKey, c.pixelKey) << c.mode;
        // A key without a program stops the test here, before the table entry is used below.
        ASSERT_NE(s->vertexPrograms[c.vertexKey], nullptr);
        ASSERT_NE(s->pixelPrograms[c.pixelKey], nullptr);
        EXPECT_EQ(cache->GetPixelProgram(), &s->pixelPrograms[c.pixelKey]->program);
        s->Render();
    }
    // Without a spider-bridge distance the default blend shader draws.
    GetModelFXRenderVars().RT_BlendSpiderBridgeDist = 0;
    // The same material that gave vertex key 16 above now gives 0.
    ModelFxSubPass() = 1;
    ASSERT_TRUE(s->IsActive());
    g_pCurrentMeshNode = nullptr;
    s->SetMaterial(&blendSpider);
    EXPECT_EQ(s->vertexKey, 0);
    s->Render();
    // The materials live on the stack, so their shader data is destroyed by hand; this also nulls
    // the pointer.
    for (CMaterial* m : {&blend, &blendSpider, &phantom})
        DestroyModelFXMaterialShader(m);
    EXPECT_EQ(blend.shaderData, nullptr);
}

TEST_F(ModelFXRenderTest, GlowAndPhantomModesChooseTheirParts) {
    CModelFXRender* s = Start();
    ASSERT_NE(s, nullptr);
    CMaterial part, other;
    // An available glow must be on, have an amount above zero and either name no material or name
    // this one. One matching glow is enough: in the last row Glow_A has no amount and names
    // another material, but Glow_B at 0.7 with no filter accepts the part.
    const struct {
        uint32_t kinds;
        bool glowA, glowB;
        float amountA, amountB;
        CMaterial* filterA;
        bool accepted;
    } glow[] = {
        {0, false, false, 0, 0, nullptr, true},             // no glow effects: drawn with amount 1
        {0x40, false, false, 0, 0, nullptr, false},         // Glow_A available but off
        {0x40, true, false, 0.5f, 0, nullptr, true},        //
        {0x40, true, false, 0.0f, 0, nullptr, false},       // no amount
        {0x40, true, false, 0.5f, 0, &other, false},        // another material's glow
        {0xC0, true, true, 0.0f, 0.7f, &other, true},       // Glow_B matches
    };
    ModelFxSubPass() = 3;
    ASSERT_TRUE(s->IsActive());
    for (const auto& c : glow) {
        // A new effect set for each row keeps the amounts and filters of the row before from
        // leaking in.
        CModelo* m = Model(c.kinds);
        if (c.glowA) {
            auto* a = On<CModelFXGlow>(m, MODELFX_GLOW_A);
            a->Amount = c.amountA;
            a->Material = c.filterA;
        }
        if (c.glowB)
            On<CModelFXGlow>(m, MODELFX_GLOW_B)->Amount = c.amountB;
        EXPECT_EQ(s->AcceptMaterial(&part), c.accepted) << c.kinds << " " << c.amountA;
    }
    s->Render();

    // Phantom passes leave out models whose phantom has no amount.
    CModelo* m = Model(0x200);
    auto* ph = On<CModelFXPhantom>(m, MODELFX_PHANTOM);
    for (int mode : {4, 5}) {
        ModelFxSubPass() = mode;
        ASSERT_TRUE(s->IsActive());
        // The amount is changed while the mode stays active, so this also shows that it is read
        // anew for each material.
        ph->Amount = 0;
        EXPECT_FALSE(s->AcceptMaterial(&part));
        ph->Amount = 0.4f;
        EXPECT_TRUE(s->AcceptMaterial(&part));
        s->Render();
    }
    // The book-paper mask takes paper bytes 3 to 6.
    ModelFxSubPass() = 7;
    ASSERT_TRUE(s->IsActive());
    // Tests both edges of the range: 2 and 7 lie just outside, 3 and 6 just inside.
    for (int paper : {2, 3, 6, 7}) {
        part.reserved16 = uint16_t(paper);
        EXPECT_EQ(s->AcceptMaterial(&part), paper >= 3 && paper <= 6) << paper;
    }
    s->Render();
}

TEST_F(ModelFXRenderTest, GlowAmountPrefersGlowA) {
    CModelFXRender* s = Start();
    ASSERT_NE(s, nullptr);
    CModelo* m = Model(0xC0);
    // Both glows are on with different amounts, so the result tells which one was used. The values
    // are exact in binary, so they can be compared for equality.
    On<CModelFXGlow>(m, MODELFX_GLOW_A)->Amount = 0.25f;
    On<CModelFXGlow>(m, MODELFX_GLOW_B)->Amount = 0.75f;
    ModelFxSubPass() = 3;
    ASSERT_TRUE(s->IsActive());
    CMaterial part;
    s->SetMaterial(&part);
    EXPECT_EQ(s->glowAmount, 0.25f);
    // Glow_A off: Glow_B's amount; neither on: nothing glows.
    m->SetModelFXEnabled(MODELFX_GLOW_A, false);
    s->SetMaterial(&part);
    EXPECT_EQ(s->glowAmount, 0.75f);
    m->SetModelFXEnabled(MODELFX_GLOW_B, false);
    // Available glows that are both off give 0, unlike a model with no glow effects at all, which
    // gives 1 below.
    s->SetMaterial(&part);
    EXPECT_EQ(s->glowAmount, 0.0f);
    // A model without glow effects glows whole.
    Model(0);
    s->SetMaterial(&part);
    EXPECT_EQ(s->glowAmount, 1.0f);
    s->Render();
}

TEST_F(ModelFXRenderTest, AnimMatSetsTheFrameAndColorFilterWritesRenderMultOne) {
    CModelFXRender* s = Start();
    ASSERT_NE(s, nullptr);
    CModelo* m = Model(0x8);
    auto* anim = On<CModelFXAnimMat>(m, MODELFX_ANIMMAT);
    CMaterial blend;
    blend.shaderType = SHADER_TYPE_BLEND;
    // The content is no real image; the test needs only the map that SetTexture makes for the
    // slot.
    WriteText("Textures/flame.tga", "x");
    blend.SetTexture(MAT_SLOT_DIFFUSE, "Textures/flame.tga");
    ASSERT_NE(blend.maps[MAT_SLOT_DIFFUSE], nullptr);
    CTextureFrameAnim animator;
    animator.frameCount = 10;
    animator.Start();
    // The animator is a local that the map merely points to, so the pointer is cleared again
    // before the material goes out of use.
    blend.maps[MAT_SLOT_DIFFUSE]->animation = &animator;
    ModelFxSubPass() = 1;
    ASSERT_TRUE(s->IsActive());
    const struct {
        float position;
        int frame;
    } cases[] = {{0.0f, 0}, {0.55f, 5}, {1.0f, 9}, {-0.5f, 0}};
    // The position picks a frame out of ten: 0.55 gives frame 5, 1.0 stays on the last frame, 9,
    // and a negative position is held at 0. The animation is left paused, so that time doesn't
    // move the frame away from the chosen one.
    for (const auto& c : cases) {
        anim->Position = c.position;
        s->SetMaterial(&blend);
        EXPECT_EQ(animator.frame, c.frame) << c.position;
        EXPECT_EQ(animator.state, FRAMEANIM_PAUSA);
    }
    blend.maps[MAT_SLOT_DIFFUSE]->animation = nullptr;
    s->Render();

    // "ColorFilter" draws destination colour by source colour at RenderMult 1.
    ASSERT_TRUE(CreateModelFXMaterialShader(&blend));
    // Parameter 2 is the blend mode, and 2 selects "ColorFilter".
    SetInt(&blend, 2, 2);
    const float saved = RenderMultiplier;
    // A multiplier other than 1 is needed to tell the forced 1 from the global value. It is a
    // global, so it is saved above and put back at the end.
    RenderMultiplier = 2.0f;
    ModelFxSubPass() = 1;
    ASSERT_TRUE(s->IsActive());
    // PixelRegister0 draws, so the scene has to be open.
    ASSERT_TRUE(cache->BeginScene());
    s->SetMaterial(&blend);
    EXPECT_EQ(cache->GetDeviceState(D3DRS_SRCBLEND), uint32_t(D3DBLEND_DESTCOLOR));
    EXPECT_EQ(cache->GetDeviceState(D3DRS_DESTBLEND), uint32_t(D3DBLEND_SRCCOLOR));
    // These factors give source x destination twice over, so a source of 0.5 leaves the picture as
    // it was. A multiplier of 2 in the source would double that result.
    EXPECT_EQ(PixelRegister0(), std::vector<float>({1, 1, 1, 1}));
    // A blend mode outside the table draws one / zero.
    SetInt(&blend, 2, 9);
    s->SetMaterial(&blend);
    EXPECT_EQ(cache->GetDeviceState(D3DRS_SRCBLEND), uint32_t(D3DBLEND_ONE));
    EXPECT_EQ(cache->GetDeviceState(D3DRS_DESTBLEND), uint32_t(D3DBLEND_ZERO));
    // Other blend modes take the global multiplier in red, green and blue, while alpha stays 1.
    EXPECT_EQ(PixelRegister0(), std::vector<float>({2, 2, 2, 1}));
    cache->EndScene();
    RenderMultiplier = saved;
    s->Render();
    DestroyModelFXMaterialShader(&blend);
}

TEST_F(ModelFXRenderTest, PhantomDrawsAnExtrudedCopyOnlyBeyondTheThreshold) {
    CModelFXRender* s = Start();
    ASSERT_NE(s, nullptr);
    CModelo* m = Model(0x200);
    auto* ph = On<CModelFXPhantom>(m, MODELFX_PHANTOM);
    ph->Amount = 1;
    auto* vb = new CVertexBufferD3D;
    // Room for four vertices of 24 bytes, the stride passed to DrawIndexed below.
    ASSERT_TRUE(vb->Create(4 * 24, false));
    auto* ib = new CIndexBufferD3D;
    ASSERT_TRUE(ib->CreateForIndices(64, false));
    CMaterial phantom;
    phantom.shaderType = SHADER_TYPE_PHANTOM;
    ModelFxSubPass() = 5;
    ASSERT_TRUE(s->IsActive());
    ASSERT_TRUE(cache->BeginScene());
    // The phantom's key and states are set once here, and the draws below all build on them.
    s->SetMaterial(&phantom);
    const struct {
        float x;
        size_t draws;
    } cases[] = {{0.005f, 1}, {0.02f, 2}, {-0.02f, 2}};
    // The threshold lies between 0.005 and 0.02 and is compared with the length of Extrude, so
    // -0.02 also draws the copy.
    for (const auto& c : cases) {
        ph->Extrude[0] = c.x;
        // Cleared for each row, so the count covers this one call.
        Control()->ClearDraws();
        s->DrawIndexed(vb, ib, D3DFVF_XYZ, 24, 0, 4, 0, 2);
        ASSERT_EQ(Control()->Draws().size(), c.draws) << c.x;
        if (c.draws == 2) {
            // "VSParams1" is the extruded program's first register: (Extrude, its length).
            const float* v = Control()->Draws()[0].vertexConstant0;
            // The extruded copy is the first of the two draws. For -0.02 the register holds
            // (-0.02, 0, 0, 0.02): the sign stays in the vector, and the length is positive.
            EXPECT_EQ(std::vector<float>(v, v + 4), std::vector<float>({c.x, 0, 0, std::fabs(c.x)}));
        }
        // After the extra draw the plain key and the EQUAL test must be back; otherwise the next
        // part drawn with this material would be extruded too.
        EXPECT_EQ(s->vertexKey, 2);
        EXPECT_EQ(cache->GetDeviceState(D3DRS_ZFUNC), uint32_t(D3DCMP_EQUAL));
    }
    cache->EndScene();
    s->Render();
    delete vb;
    delete ib;
}

// The G-buffer dissolves a model by its enabled dissolve effect's amount.
TEST_F(ModelFXRenderTest, TheGBufferReadsTheDissolveAmount) {
    ASSERT_NE(Start(), nullptr);
    CModelo* m = Model(0x2);
    // The effect is available but not yet on, so the level is 0.
    EXPECT_EQ(CurrentGBufferModelFacts().dissolveLevel, 0.0f);
    On<CModelFXDisolve>(m, MODELFX_DISOLVE)->Amount = 0.4f;
    EXPECT_EQ(CurrentGBufferModelFacts().dissolveLevel, 0.4f);
    float level = 0;
    // GetDisolveFade must agree with the G-buffer's value; the second output isn't wanted here, so
    // null is passed.
    EXPECT_TRUE(GetDisolveFade(&level, nullptr));
    EXPECT_EQ(level, 0.4f);
    // Switching the effect off brings the level back to 0 without touching Amount here.
    m->SetModelFXEnabled(MODELFX_DISOLVE, false);
    EXPECT_EQ(CurrentGBufferModelFacts().dissolveLevel, 0.0f);
}

// The G-buffer on the recording device: its key tables, the fill's states as
// the scene draws see them, the debug views, a keeping reset, and the
// material pipeline's keys, cull, wet classes, cache and masked colours.
#include "../RenderCoreKit.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Render/MaterialShader.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/Passes/SelfIlum.h"

#include <set>
#include <vector>

using namespace RT;

namespace {

// What a scene draw saw of the state the fill set for it.
struct SeenDraw {
    // Recorder tag that becomes the first letter of the strings the fill test compares, so "m2:4"
    // is a models draw in pass 2 with stencil reference 4.
    char what; // 'w' world, 'm' models
    uint32_t pass;
    uint32_t stencilRef;
    // Write masks of colour targets 0 and 1. 0xF lets all four channels through and 0 blocks the
    // target.
    uint32_t colourWrite0, colourWrite1;
    bool masked;
};
// The list is a function-local static and outlives a single test, so SetUp clears it, and tests
// that run several cases clear it again before each one.
std::vector<SeenDraw>& Seen() {
    static std::vector<SeenDraw> seen;
    return seen;
}
// Reads the state cache at the moment the fill calls the scene draw, so each entry holds what was
// in force for that draw and not what the fill left at its end. Without a G-buffer the draw counts
// as unmasked.
void Record(char what) {
    CGBuffer* g = GetGBuffer();
    Seen().push_back({what, GetCurrentRenderPass(), g_pRenderStateCache->GetDeviceState(D3DRS_STENCILREF),
                      g_pRenderStateCache->GetDeviceState(D3DRS_COLORWRITEENABLE),
                      g_pRenderStateCache->GetDeviceState(190), g && g->maskedPass});
}

struct GBufferTest : RenderCoreTest {
    // The variable blocks are globals that other tests change, so each is put back to its defaults
    // before a test adjusts its own. The base set-up runs first. The two scene draws are replaced
    // by recorders, so no real scene is needed, and with a null facts source there are no model
    // facts until a test installs GiveFacts.
    void SetUp() override {
        RenderCoreTest::SetUp();
        InstallRenderPasses();
        ResetGBufferVars();
        GetEngineAppVars() = EngineAppVars();
        GetRenderPipelineVars() = RenderPipelineVars();
        GetMaterialShaderVars() = MaterialShaderVars();
        Seen().clear();
        GetGBufferSceneDraws().world = [] { Record('w'); };
        GetGBufferSceneDraws().models = [] { Record('m'); };
        SetGBufferModelFactsSource(nullptr);
    }
    // Takes down the hooks first, then the materials, then the textures, and calls the base last,
    // the reverse of SetUp. The wet textures are forgotten before the light textures they are
    // loaded after are cleaned up.
    void TearDown() override {
        GetGBufferSceneDraws() = GBufferSceneDraws();
        SetGBufferModelFactsSource(nullptr);
        for (CMaterial* m : owned)
            delete m;
        owned.clear();
        CGBuffer::ForgetWetTextures();
        CleanUpLightTextures(LIGHTS_LEVEL);
        RenderCoreTest::TearDown();
    }
    // Settings that decide which targets exist must be set before this call, as the masked pass
    // test does with RT_GBufferMasked. The null check is an EXPECT because gtest's ASSERT macros
    // can't be used in a function that returns a value, so callers repeat it as an ASSERT.
    CGBuffer* Start() {
        UseRecording(320, 240);
        Restore();
        CGBuffer* g = GetGBuffer();
        EXPECT_NE(g, nullptr);
        return g;
    }
    // The fixture keeps ownership and deletes the material in TearDown, so a test must not delete
    // it. Each call gives a new address, which tests rely on when they need a material the cache
    // hasn't seen.
    CMaterial* Material(uint32_t flags, int kind = 0) {
        CMaterial* m = new CMaterial;
        m->flags = flags;
        m->shaderType = kind;
        owned.push_back(m);
        return m;
    }
    // "Levels" is the pixel programs' first register: a draw records it.
    std::vector<float> Levels() {
        // The vertices can stay zero, since only the constants recorded with the draw are read.
        // Clearing the list first makes the last entry this draw. The result is empty when nothing
        // was recorded, so callers check for four values before they index it.
        Vertex2D v[3] = {};
        Control()->ClearDraws();
        DrawUserPrimitives(2, v, kVertex2DFVF, sizeof(Vertex2D), 1);
        if (Control()->Draws().empty())
            return {};
        const float* r = Control()->Draws().back().pixelConstant0;
        // The four floats are copied because the pointer leads into the draw list, which the next
        // call clears.
        return std::vector<float>(r, r + 4);
    }
    std::vector<CMaterial*> owned;
};

} // namespace

TEST_F(GBufferTest, KeyTablesHoldTheBuildableKeysWithTheirDefineTexts) {
    CGBuffer* g = Start();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->ValidVertexKeys(), 96);
    EXPECT_EQ(g->ValidPixelKeys(), 973);
    // The counter is a running total, so the test compares differences. The first SetMaterial adds
    // 2, one vertex and one pixel program.
    EXPECT_EQ(g->ValidMaskedModes(), 7);
    // A material's programs are compiled when it is first set, once.
    const int before = GetShaderCacheStats().compiles;
    CMaterial* m = Material(0);
    g->SetMaterial(m);
    EXPECT_EQ(GetShaderCacheStats().compiles - before, 2);
    // With the cache marked invalid, the second SetMaterial can't pass simply because the material
    // is unchanged. It has to look its programs up again and still compile nothing.
    RenderPipelineMatCache().valid = false;
    g->SetMaterial(m);
    EXPECT_EQ(GetShaderCacheStats().compiles - before, 2);

    // Some defines come from variables and not from key bits. 0x47 is 0x40 + 0x4 + 0x2 + 0x1,
    // which gives four of the names, while RELIEF follows RT_GBufferRelief and DXTNORMAL follows
    // NormalDXT.
    GetGBufferVars().RT_GBufferRelief = 1;
    EXPECT_EQ(GBufferVertexDefines(0x47), "DXTNORMAL;RELIEF;DISOLVE;SKINNING;SKINNING_ONE;WET;");
    GetGBufferVars().RT_GBufferRelief = 0;
    GetTextureVars().NormalDXT = 0;
    EXPECT_EQ(GBufferVertexDefines(0x38), "PARALLAX;ENVMAP;VS_TEXCOORD2;");
    // Switched back on because all the pixel and masked texts below begin with DXTNORMAL.
    GetTextureVars().NormalDXT = 1;
    // Each set bit adds one name, in an order fixed by the builder. 0xC61 is 0x800 + 0x400 + 0x40
    // + 0x20 + 0x1: wet reflection, wet, translucency, double face and alpha test. DOUBLEFACE_SIGN
    // is there even for key 0.
    const struct {
        uint32_t key;
        const char* defines;
    } pixel[] = {
        {0, "DXTNORMAL;DOUBLEFACE_SIGN;"},
        {0x120, "DXTNORMAL;MULTITEXTURE_2;DOUBLEFACE;DOUBLEFACE_SIGN;"},
        {0xC61, "DXTNORMAL;ALPHATEST;DOUBLEFACE;TRANSLUCENCY;WET;WET_REFLECTION;DOUBLEFACE_SIGN;"},
        {0x1018, "DXTNORMAL;SCATTERING;DISOLVE;WRINKLES;DOUBLEFACE_SIGN;"},
    };
    for (const auto& c : pixel)
        EXPECT_EQ(GBufferPixelDefines(c.key), c.defines) << std::hex << c.key;
    EXPECT_EQ(GBufferMaskedDefines(5), "DXTNORMAL;MASKED_CHECKER;");
    EXPECT_EQ(GBufferMaskedDefines(6), "DXTNORMAL;MASKED_MIPMAP;");
    EXPECT_EQ(GBufferMaskedDefines(1), "DXTNORMAL;MASKED_FIXEDCOLOR;");

    // Every distinct program of the source has a variant hash of its own:
    // they share the compiled-stage cache folder. (Masked modes 1-4 and 7 are
    // one program.)
    std::set<uint32_t> hashes;
    // Identifies a program by its entry points and define text, so programs that differ in any of
    // these count separately whatever their hash is.
    std::set<std::string> programs;
    // Fills both sets from the same input. If two different programs shared a hash, the hash set
    // would end up smaller than the program set and the last check would fail.
    auto add = [&](const char* vs, const char* ps, const std::string& defines) {
        hashes.insert(ShaderVariantHash(vs, ps, SplitShaderList(defines.c_str(), 64)));
        programs.insert(std::string(vs ? vs : "-") + "|" + (ps ? ps : "-") + "|" + defines);
    };
    // Vertex keys have 7 bits and pixel keys 13, so the loops try all 128 and 8192 values and keep
    // those that are built.
    for (uint32_t k = 0; k < 128; ++k)
        if (GBufferVertexKeyBuilt(k))
            add("MainVS", nullptr, GBufferVertexDefines(k));
    for (uint32_t k = 0; k < 8192; ++k)
        if (GBufferPixelKeyBuilt(k))
            add(nullptr, "MainPS", GBufferPixelDefines(k));
    for (int m = 1; m <= 7; ++m)
        add(nullptr, "MaskedPS", GBufferMaskedDefines(m));
    // The seven masked modes add just three programs: the checker, the mipmap view and the fixed
    // colour shared by the other five. That makes 1072 in total.
    EXPECT_EQ(programs.size(), 96u + 973u + 3u);
    EXPECT_EQ(hashes.size(), programs.size());
}

TEST_F(GBufferTest, PixelKeysOutsideTheBuiltSetFallBack) {
    // 0xE0 is 0x80 + 0x40 + 0x20. Dropping 0x40 leaves 0xA0, which is built.
    EXPECT_EQ(GBufferNearestPixelKey(0xE0), 0xA0u);      // two-sided (+trans) (+subsurface)
    EXPECT_EQ(GBufferNearestPixelKey(0x1000), 0u);       // wrinkles without scattering
    // 0x1068 loses 0x1000 and 0x40, which leaves 0x20 + 0x8 = 0x28.
    EXPECT_EQ(GBufferNearestPixelKey(0x1068), 0x28u);    // both bits go
    EXPECT_EQ(GBufferNearestPixelKey(0x1008), 0x1008u);  // built
}

TEST_F(GBufferTest, FillSetsTheStencilReferencePerPass) {
    CGBuffer* g = Start();
    ASSERT_NE(g, nullptr);
    const uint32_t all = RENDERPASS_SELFILUM | RENDERPASS_STANDARD;
    SetScenePassBits(0, all);
    SetScenePassBits(1, all);
    GetRenderCoreVars().R_Anisotropy = 2;
    // Starts at 2 so that the 1 checked after the loop shows the filter was really changed.
    GetRenderCoreVars().R_TexFilter = 2;
    const struct {
        // Bit 1 of the mask lets the world draw and bit 2 the models, so 3 gives both. The
        // expected string also fixes the order: both draws of the first pass come before those of
        // the second.
        int mask;
        const char* expected; // what, pass, reference
    } cases[] = {{3, "w1:1 m1:1 w2:2 m2:4"}, {1, "w1:1 w2:2"}, {2, "m1:1 m2:4"}};
    for (const auto& c : cases) {
        GetGBufferVars().RT_GBufferMask = c.mask;
        Seen().clear();
        ASSERT_TRUE(cache->BeginScene());
        ASSERT_TRUE(g->IsActive());
        g->Fill();
        g->Render();
        cache->EndScene();
        // Joining the draws into one string checks their number, order, pass and stencil reference
        // in a single comparison.
        std::string got;
        for (const SeenDraw& d : Seen()) {
            got += (got.empty() ? "" : " ") + std::string(1, d.what) + std::to_string(d.pass) + ":" +
                   std::to_string(d.stencilRef);
            // The self-illuminated depth goes to target 0 alone.
            EXPECT_EQ(d.colourWrite1, d.pass == RENDERPASS_SELFILUM ? 0u : 0xFu);
            EXPECT_EQ(d.colourWrite0, 0xFu);
        }
        EXPECT_EQ(got, c.expected) << "RT_GBufferMask " << c.mask;
    }
    // The fill ends with linear filtering and queues no transparent nodes.
    EXPECT_EQ(GetRenderCoreVars().R_TexFilter, 1);
    EXPECT_FALSE(g->maskedTarget);
}

TEST_F(GBufferTest, SelfIllumDepthStepFollowsItsVariable) {
    CGBuffer* g = Start();
    ASSERT_NE(g, nullptr);
    SetScenePassBits(0, RENDERPASS_SELFILUM | RENDERPASS_STANDARD);
    // With the second slot empty, only one of the two scene draws has the step to run, which is
    // why the expected count is 1 and not 2.
    SetScenePassBits(1, 0);
    // Any value above 0 runs the step once; 2 does not run it twice.
    for (int rp : {0, 1, 2}) {
        GetEngineAppVars().RP_SelfIlum = rp;
        Seen().clear();
        ASSERT_TRUE(g->IsActive());
        g->Fill();
        g->Render();
        int selfIlum = 0;
        for (const SeenDraw& d : Seen())
            selfIlum += d.pass == RENDERPASS_SELFILUM;
        EXPECT_EQ(selfIlum, rp > 0 ? 1 : 0) << "RP_SelfIlum " << rp;
    }
}

TEST_F(GBufferTest, MaskedPassDrawsOnlyWithItsTarget) {
    // Must come before Start, because the masked target is made with the other targets. With the
    // default setting it doesn't exist, as the fill test checks.
    GetGBufferVars().RT_GBufferMasked = 3;
    CGBuffer* g = Start();
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->maskedTarget, nullptr);
    SetScenePassBits(0, RENDERPASS_STANDARD);
    SetScenePassBits(1, RENDERPASS_STANDARD);
    ASSERT_TRUE(g->IsActive());
    g->Fill();
    g->Render();
    int masked = 0;
    for (const SeenDraw& d : Seen())
        masked += d.masked;
    EXPECT_EQ(masked, 2); // world and models once more, with the masked programs
    // The mark has to be back at 0 after the pass, or later SetMaterial calls would go on picking
    // masked programs.
    EXPECT_EQ(g->maskedPass, 0);
}

TEST_F(GBufferTest, DebugViewsDrawTheAskedTargets) {
    CGBuffer* g = Start();
    ASSERT_NE(g, nullptr);
    RecordingDeviceControl* rc = Control();
    ASSERT_NE(rc, nullptr);
    // Built after Start because it reads the textures of live targets. Views 3 and 4 show colour
    // targets 2 and 1, -1 tiles everything, and both 0 and the unknown number 9 draw nothing.
    const struct {
        int debug;
        size_t draws;
        IDirect3DTexture9* first;
    } cases[] = {{3, 1, g->colourTarget2->GetTexture()},
                 {4, 1, g->colourTarget1->GetTexture()},
                 {-1, 7, g->depthTarget->GetTexture()}, // no masked target: seven tiles
                 {9, 0, nullptr},
                 {0, 0, nullptr}};
    for (const auto& c : cases) {
        GetRenderPipelineVars().RT_GBufferDebug = c.debug;
        ASSERT_TRUE(cache->BeginScene());
        rc->ClearDraws();
        g->DrawDebugViews();
        // The views queue their quads, so the recording device sees them only after the flush.
        FlushQueuedDraws();
        cache->EndScene();
        // An ASSERT, since the next check reads the first draw and must not run on a list of the
        // wrong length.
        ASSERT_EQ(rc->Draws().size(), c.draws) << "RT_GBufferDebug " << c.debug;
        if (c.draws) {
            EXPECT_EQ(rc->Draws()[0].texture0, c.first) << "RT_GBufferDebug " << c.debug;
        }
    }
}

TEST_F(GBufferTest, KeepingResetRebuildsTargetsButKeepsPrograms) {
    CGBuffer* g = Start();
    ASSERT_NE(g, nullptr);
    CMaterial* m = Material(0);
    g->SetMaterial(m);
    // The pointer is compared after the reset, so a program that was rebuilt and not kept would
    // show up as well as an extra compile.
    GBufferVertexProgram* before = g->VertexProgram(0);
    ASSERT_NE(before, nullptr);
    const int compiles = GetShaderCacheStats().compiles;
    // The flag has to cover both Release and Create. The checks between are EXPECTs, which carry
    // on after a failure, so the flag is always cleared again before the ordinary reset below.
    DeviceKeepsObjects() = true;
    EXPECT_TRUE(g->Release());
    EXPECT_EQ(g->depthTarget, nullptr);
    EXPECT_TRUE(g->Create());
    DeviceKeepsObjects() = false;
    EXPECT_NE(g->depthTarget, nullptr);
    EXPECT_EQ(g->VertexProgram(0), before);
    EXPECT_EQ(GetShaderCacheStats().compiles, compiles);
    // Any other reset rebuilds them.
    EXPECT_TRUE(g->Release());
    EXPECT_TRUE(g->Create());
    EXPECT_EQ(g->ValidPixelKeys(), 973);
}

namespace {

// Parameters are reached by position, and the row with a null name ends the table. Moving
// "TextureMask" from 0 or "Layers" from 10 would make the casts in GiveBlock wrong.
const Render::MatParamDesc kBlockTable[] = {
    {"TextureMask", Render::MATPARAM_INT, {}, nullptr, nullptr},
    {"DiffuseMap", Render::MATPARAM_MAPAMAT, {}, nullptr, nullptr},
    {"NormalMap", Render::MATPARAM_MAPAMAT, {}, nullptr, nullptr},
    {"SpecularMap", Render::MATPARAM_MAPAMAT, {}, nullptr, nullptr},
    {"EnvMap", Render::MATPARAM_MAPAMAT, {}, nullptr, nullptr},
    {"GlowMap", Render::MATPARAM_MAPAMAT, {}, nullptr, nullptr},
    {"ScatteringMap", Render::MATPARAM_MAPAMAT, {}, nullptr, nullptr},
    {"DiffuseMap2", Render::MATPARAM_MAPAMAT, {}, nullptr, nullptr},
    {"NormalMap2", Render::MATPARAM_MAPAMAT, {}, nullptr, nullptr},
    {"SpecularMap2", Render::MATPARAM_MAPAMAT, {}, nullptr, nullptr},
    {"Layers", Render::MATPARAM_INT, {}, nullptr, nullptr},
    {nullptr, 0, {}, nullptr, nullptr},
};

// Gives the material a block whose texture mask is set directly, so channels can be switched on
// without loading a texture. Zero bits still make a block, which is not the same case as having
// none.
void GiveBlock(CMaterial* m, uint32_t bits, int layers = 0) {
    m->shaderData = new CMaterialShader(kBlockTable);
    static_cast<Render::CMatParamInt*>(m->shaderData->GetParam(0))->value[0] = int32_t(bits);
    static_cast<Render::CMatParamInt*>(m->shaderData->GetParam(10))->value[0] = layers;
}

// One shared set that tests edit in place. It keeps its values between tests, so each user assigns
// a fresh GBufferModelFacts first.
GBufferModelFacts& Facts() {
    static GBufferModelFacts f;
    return f;
}
// The facts source handed to the G-buffer. Its return value says whether there is a model at all,
// so clearing present acts out a draw without one.
bool GiveFacts(GBufferModelFacts* out) {
    *out = Facts();
    return Facts().present;
}

} // namespace

TEST_F(GBufferTest, SetMaterialMakesKeysFromFlagsAndChannels) {
    CGBuffer* g = Start();
    ASSERT_NE(g, nullptr);
    // With the material cache off, every SetMaterial works out both keys and the cull state anew.
    GetRenderPipelineVars().RP_MatCache = 0;
    enum { TWO = 0x10000, TRANS = 0x8000, ALPHA = 0x20, SCAT = 0x800, SUB = 0x80000 };
    const uint32_t normalHeight = 0x8 | 0x10, env = 0x80, scatMap = 0x200;
    const struct {
        uint32_t flags;
        int kind;
        // Wider than the 32-bit mask so that -1 can't be mistaken for a set of channels.
        int64_t bits; // -1: no shader block
        int layers;
        uint32_t vertexKey, pixelKey;
        // 3 is what one-sided materials get and 1 means no culling. TWO | TRANS, for example,
        // gives pixel key 0x20 + 0x40 = 0x60 and cull 1.
        uint32_t cull; // engine cull code
    } cases[] = {
        {0, 0, -1, 0, 0, 0, 3},
        {ALPHA, 0, -1, 0, 0, 0x1, 3},
        {TWO | TRANS, 0, -1, 0, 0, 0x60, 1},
        {0, 2, normalHeight, 0, 0x8, 0x2, 3},
        {0, 2, env, 0, 0x10, 0x4, 3},
        {SCAT, 2, 0, 0, 0, 0x8, 3},
        {SUB, 2, scatMap, 0, 0, 0x88, 3},
        {TWO | TRANS | SUB, 2, 0, 0, 0, 0xA0, 1}, // outside the built set: 0x40 dropped
        {0, 3, 0x2 | (0x2 << 10), 2, 0, 0x100, 3},
        {SCAT, 5, 0, 0, 0, 0x1008, 3},
        {0, 5, 0, 0, 0, 0x0, 3}, // wrinkles without scattering: 0x1000 dropped
    };
    for (const auto& c : cases) {
        CMaterial* m = Material(c.flags, c.kind);
        if (c.bits >= 0)
            GiveBlock(m, uint32_t(c.bits), c.layers);
        g->SetMaterial(m);
        EXPECT_EQ(g->vertexKey, c.vertexKey) << std::hex << c.flags << " kind " << c.kind;
        EXPECT_EQ(g->pixelKey, c.pixelKey) << std::hex << c.flags << " kind " << c.kind;
        EXPECT_EQ(cache->GetEngineValue(CRenderStateCache::EV_CULL), c.cull) << std::hex << c.flags;
        EXPECT_NE(g->GetProgram(), nullptr);
    }
    EXPECT_TRUE(Logged("asks for pixel program 0xE0, drawn with 0xA0"));

    // A one-sided material with culling 0 is drawn without culling.
    GetGBufferVars().RT_GBufferCull = 0;
    g->SetMaterial(Material(0));
    EXPECT_EQ(cache->GetEngineValue(CRenderStateCache::EV_CULL), 1u);
    // The debug colour replaces the pixel key only.
    GetGBufferVars().RT_GBufferDebugColor = 1;
    // An environment map would normally give pixel key 0x4 and vertex key 0x10. Here the pixel key
    // becomes 0x200 while the vertex key keeps its 0x10.
    CMaterial* e = Material(0, 2);
    GiveBlock(e, env);
    g->SetMaterial(e);
    EXPECT_EQ(g->pixelKey, 0x200u);
    EXPECT_EQ(g->vertexKey, 0x10u);
}

TEST_F(GBufferTest, WetClassesAndTheirReflection) {
    // A level's sections count from 51: textures 90 to 92.
    WriteText("lights.ini", "[Light91]\nTexture = wet0.tga\n[Light92]\nTexture = wet1.tga\n"
                            "[Light93]\nTexture = wet2.tga\n");
    CGBuffer* g = Start();
    ASSERT_NE(g, nullptr);
    // The light textures have to be loaded before LoadWetTextures, which picks the wet ones from
    // them.
    ASSERT_TRUE(LoadLightTextures(LIGHTS_LEVEL, "lights.ini", "", 50));
    GetRenderPipelineVars().RP_MatCache = 0;
    CGBuffer::LoadWetTextures();
    ASSERT_NE(GBufferWetTexture(2), nullptr);
    SetGBufferModelFactsSource(GiveFacts);
    enum { SCAT = 0x800, NO_WET = 0x8000000, DRY = 0x10000000 };
    // A material stays dry with the DRY flag, or with NO_WET while RT_GBufferNoWet is on; NO_WET
    // alone changes nothing. The class is 0 without a character, 1 for a character and 2 for a
    // character with the scattering flag.
    const struct {
        bool character;
        uint32_t flags;
        int noWet;
        bool wet;
        int cls;
        float params2w;
    } cases[] = {
        {false, 0, 0, true, 0, 1.33f},     {true, 0, 0, true, 1, 0},       {true, SCAT, 0, true, 2, 0},
        {false, DRY, 0, false, 0, 1.33f},  {false, NO_WET, 0, true, 0, 1.33f}, {false, NO_WET, 1, false, 0, 1.33f},
    };
    for (const auto& c : cases) {
        Facts() = GBufferModelFacts();
        Facts().present = c.character;
        Facts().character = c.character;
        GetGBufferVars().RT_GBufferNoWet = c.noWet;
        CMaterial* m = Material(c.flags);
        // Starts as true so that the false checked below must have been written by PrepareWet.
        bool reflection = true;
        EXPECT_EQ(g->PrepareWet(m, &reflection), c.wet) << std::hex << c.flags;
        EXPECT_FALSE(reflection); // no reflection effect in the frame
        EXPECT_EQ(GBufferWetClass(m), c.cls);
        g->SetMaterial(m);
        EXPECT_EQ((g->vertexKey & GBVK_WET) != 0, c.wet);
        EXPECT_EQ((g->pixelKey & GBPK_WET) != 0, c.wet);
        EXPECT_EQ(g->pixelKey & GBPK_WET_REFLECTION, 0u);
    }
    EXPECT_FLOAT_EQ(GetGBufferVars().RT_GBufferWetParams2[3], 1.33f);
    EXPECT_FLOAT_EQ(GetGBufferVars().RT_GBufferWetParams2C[3], 0.0f);
    // The masked pass is never wet.
    g->maskedPass = 1;
    EXPECT_FALSE(g->PrepareWet(Material(0), nullptr));
    g->maskedPass = 0;
}

TEST_F(GBufferTest, MaterialCacheKeepsThePixelSideExceptForWrinkles) {
    CGBuffer* g = Start();
    ASSERT_NE(g, nullptr);
    CMaterial* plain = Material(0x20);
    CMaterial* wrinkles = Material(0x800, SHADER_TYPE_WRINKLES);
    GiveBlock(wrinkles, 0);
    g->SetMaterial(plain);
    EXPECT_EQ(g->pixelKey, 1u);
    // A second material with a different key, then back: the cache noticed.
    g->pixelKey = 0x7777; // a marker the cache must leave alone
    // The marker survives, so setting the same material again leaves the pixel side alone.
    g->SetMaterial(plain);
    EXPECT_EQ(g->pixelKey, 0x7777u);
    g->SetMaterial(wrinkles);
    EXPECT_EQ(g->pixelKey, 0x1008u);
    g->pixelKey = 0x7777;
    // The marker is overwritten although the material is the same: wrinkle materials go through
    // the pixel side every time, giving 0x1000 + 0x8 again.
    g->SetMaterial(wrinkles);
    EXPECT_EQ(g->pixelKey, 0x1008u);
}

TEST_F(GBufferTest, LevelsCarryTheCharacterMarkAndTheModelOcclusion) {
    CGBuffer* g = Start();
    ASSERT_NE(g, nullptr);
    SetGBufferModelFactsSource(GiveFacts);
    Facts() = GBufferModelFacts();
    Facts().present = true;
    Facts().character = true;
    Facts().ambientOcclusion = 0.5f;
    Facts().model = &Facts();
    GetMaterialShaderVars().R_ModelAO = 2;
    g->SetMaterial(Material(0));
    // The stencil marks characters with 12.
    EXPECT_EQ(cache->GetDeviceState(D3DRS_STENCILREF), 12u);
    GBufferPixelProgram* p = g->PixelProgram(g->pixelKey);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->levels.stage, 0);
    ASSERT_TRUE(cache->BeginScene());
    std::vector<float> levels = Levels();
    ASSERT_EQ(levels.size(), 4u);
    EXPECT_FLOAT_EQ(levels[1], 128.0f / 255.0f);
    // Only the character fact changes here; the occlusion stays at 0.5. The stencil reference
    // drops from 12 to 4, the value models have in the fill test, and the second level falls from
    // 128/255 to 0.
    Facts().character = false;
    g->SetMaterial(Material(0));
    EXPECT_EQ(cache->GetDeviceState(D3DRS_STENCILREF), 4u);
    EXPECT_FLOAT_EQ(Levels()[1], 0.0f);
    cache->EndScene();
}

TEST_F(GBufferTest, MaskedModesPickTheirProgramsAndColours) {
    CGBuffer* g = Start();
    ASSERT_NE(g, nullptr);
    g->maskedPass = 1;
    // Runs past both ends on purpose: 0 is raised to mode 1, while 8 and 9 are lowered to 7.
    for (int setting = 0; setting <= 9; ++setting) {
        GetGBufferVars().RT_GBufferMasked = setting;
        g->SetMaterial(Material(0));
        const int mode = setting < 1 ? 1 : setting > 7 ? 7 : setting;
        EXPECT_EQ(g->maskedMode, mode);
        EXPECT_EQ(g->pixelKey, 0u);
        GBufferPixelProgram* p = g->MaskedProgram(mode);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(g->GetProgram(), &p->program);
    }
    ASSERT_TRUE(cache->BeginScene());
    GetGBufferVars().RT_GBufferMasked = 7;
    g->SetMaterial(Material(0));
    std::vector<float> levels = Levels();
    ASSERT_EQ(levels.size(), 4u);
    EXPECT_FLOAT_EQ(levels[0], 0.0625f);
    EXPECT_FLOAT_EQ(levels[2], 0.0625f);
    // Mode 3 colours stay the same for one mesh part and differ between two.
    GetGBufferVars().RT_GBufferMasked = 3;
    // Only the addresses matter. Two live objects have different ones, which makes them two mesh
    // parts.
    static sMeshPieceDraw a, b;
    g_pCurrentMeshNode = &a;
    g->SetMaterial(Material(0));
    std::vector<float> first = Levels();
    // A new material on the same mesh part, so an equal colour shows that it follows the part and
    // not the material.
    g->SetMaterial(Material(0));
    std::vector<float> again = Levels();
    g_pCurrentMeshNode = &b;
    g->SetMaterial(Material(0));
    std::vector<float> other = Levels();
    // Cleared before the ASSERTs below, which may leave the test early, so the global never keeps
    // pointing at a part of this test.
    g_pCurrentMeshNode = nullptr;
    cache->EndScene();
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(first[i], 0.1f);
        EXPECT_LT(first[i], 0.9f);
    }
}

TEST_F(GBufferTest, DissolveFadeByFlagAndDistance) {
    SetGBufferModelFactsSource(GiveFacts);
    const struct {
        bool flag;
        float fadeValue, start, end, distance;
        int fadeDist;
        bool expected;
        // The scale is 0.05 whenever the distance fade is on and has a start, even at distance 50
        // where nothing fades yet. In the other rows it is 0.025.
        float level, scale;
    } cases[] = {
        {true, 0.25f, 0, 0, 0, 1, true, 1.5f, 0.025f},   // the instance's own fade
        {false, 1, 100, 300, 200, 1, true, 0.5f, 0.05f}, // half way through the distance fade
        {false, 1, 100, 300, 50, 1, false, 0, 0.05f},    // before the fade starts
        {false, 1, 100, 300, 200, 0, false, 0, 0.025f},  // distance fade switched off
        {false, 1, 0, 300, 200, 1, false, 0, 0.025f},    // no fade start
    };
    for (const auto& c : cases) {
        Facts() = GBufferModelFacts();
        Facts().present = true;
        Facts().fadeFlag = c.flag;
        Facts().fadeValue = c.fadeValue;
        Facts().fadeStart = c.start;
        Facts().fadeEnd = c.end;
        Facts().distance = c.distance;
        GetGBufferVars().RT_GBufferModelFadeDist = c.fadeDist;
        // -1 is not an expected result in any row, so the checks also prove that both outputs are
        // written when the function returns false.
        float level = -1, scale = -1;
        EXPECT_EQ(GetDisolveFade(&level, &scale), c.expected);
        EXPECT_FLOAT_EQ(level, c.level);
        EXPECT_FLOAT_EQ(scale, c.scale);
    }
}

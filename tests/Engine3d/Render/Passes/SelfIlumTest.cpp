// The self-illumination pass on the recording device: its keys, the material
// cache, the bone palette of skinned parts, its material data, and the
// G-buffer's ambient step.
#include "../RenderCoreKit.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Render/MaterialShader.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/Passes/SelfIlum.h"

using namespace RT;

namespace {

// Drives the frame's effect in slot 24 as a mesh draw would: current mesh part and ambient flag
// first, then SetMaterial, then a look at the keys and the programs left bound in the cache. Start
// gives fresh pipeline variables and a recording device, and returns null when no render frame
// exists, so a caller must check it before using the effect. IsActive comes before the first
// SetMaterial, and Render ends the pass.
struct SelfIlumTest : RenderCoreTest {
    CSelfIlum* Start() {
        InstallRenderPasses();
        GetRenderPipelineVars() = RenderPipelineVars();
        UseRecording(320, 240);
        Restore();
        return g_pRenderFrame ? static_cast<CSelfIlum*>(g_pRenderFrame->GetEffect(24)) : nullptr;
    }
};

} // namespace

TEST_F(SelfIlumTest, KeysFollowTheAmbientFlagSkinningAndAlphaTest) {
    CSelfIlum* s = Start();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->IsActive());
    EXPECT_EQ(GetRenderPipeline(), s);
    static sMeshPieceDraw rigid, skinned;
    skinned.skinned = 1;
    CMaterial plain, alpha;
    alpha.flags = MATF_ALPHA_TEST;
    const struct {
        int ambient;
        const sMeshPieceDraw* part;
        CMaterial* material;
        // Ambient adds 1 to both keys; skinning adds 2 to the vertex key only, alpha test 2 to the
        // pixel key only. An ambient, rigid, alpha-tested draw thus gives 1 and 1 + 2 = 3.
        uint32_t vertexKey, pixelKey;
    } cases[] = {{0, &rigid, &plain, 0, 0},
                 {1, &rigid, &plain, 1, 1},
                 {1, &rigid, &alpha, 1, 3},
                 {0, &skinned, &alpha, 2, 2},
                 {1, &skinned, &plain, 3, 1}};
    // With the material cache on, the second row could pass for a repeat of the first, as both use
    // the same material, and keep the programs of ambient 0.
    GetRenderPipelineVars().RP_MatCache = 0;
    for (const auto& c : cases) {
        s->ambient = c.ambient;
        g_pCurrentMeshNode = c.part;
        s->SetMaterial(c.material);
        EXPECT_EQ(s->vertexKey, c.vertexKey);
        EXPECT_EQ(s->pixelKey, c.pixelKey);
        EXPECT_EQ(cache->GetVertexProgram(), &s->vertexPrograms[c.vertexKey]->program);
        EXPECT_EQ(cache->GetPixelProgram(), &s->pixelPrograms[c.pixelKey]->program);
    }
    g_pCurrentMeshNode = nullptr;
    s->ambient = 0;
    EXPECT_TRUE(s->Render());
    EXPECT_EQ(GetRenderPipeline(), &GetFixedPipeline());
    // RT_SelfIlum 0: not active.
    GetSelfIlumVars().RT_SelfIlum = 0;
    EXPECT_FALSE(s->IsActive());
    // Start does not reset this switch, so the test puts it back itself.
    GetSelfIlumVars().RT_SelfIlum = 1;
}

TEST_F(SelfIlumTest, OnePixelSetUpForTwoPartsOfOneMaterial) {
    CSelfIlum* s = Start();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->IsActive());
    CMaterial m;
    // Emptying the cache makes the first SetMaterial a real set-up. A pixel program that is still
    // null after the second call then shows that the call was a cache hit.
    RenderPipelineMatCache().valid = false;
    s->SetMaterial(&m);
    // Another program bound in between is not rebound for the second part.
    cache->SetShaderProgram(nullptr, false, true);
    s->SetMaterial(&m);
    EXPECT_EQ(cache->GetPixelProgram(), nullptr);
    EXPECT_EQ(cache->GetVertexProgram(), &s->vertexPrograms[0]->program);
    s->Render();
}

TEST_F(SelfIlumTest, SkinnedPartsGetTheirBones) {
    CSelfIlum* s = Start();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->IsActive());
    static sMeshPieceDraw skinned;
    skinned.skinned = 1;
    g_pCurrentMeshNode = &skinned;
    CMaterial m;
    s->SetMaterial(&m);
    g_pCurrentMeshNode = nullptr;
    SelfIlumVertexProgram* v = s->vertexPrograms[2];
    ASSERT_NE(v->bones.stage, 0);
    // "Bones" is the skinned programs' first register: a draw records it.
    float palette[12];
    // Twelve floats are one bone as three rows of four, all different, so the first register must
    // read 1, 2, 3, 4.
    for (int i = 0; i < 12; ++i)
        palette[i] = float(i + 1);
    ASSERT_TRUE(cache->BeginScene());
    s->SetObjectConstants(1, palette);
    Vertex2D tri[3] = {};
    Control()->ClearDraws();
    DrawUserPrimitives(2, tri, kVertex2DFVF, sizeof(Vertex2D), 1);
    ASSERT_EQ(Control()->Draws().size(), 1u);
    EXPECT_EQ(std::vector<float>(Control()->Draws()[0].vertexConstant0, Control()->Draws()[0].vertexConstant0 + 4),
              std::vector<float>({1, 2, 3, 4}));
    cache->EndScene();
    s->Render();
}

TEST_F(SelfIlumTest, MaterialDataFollowsItsSwitch) {
    Start();
    WriteText("Textures/rune.tga", "x");
    CMaterial m;
    m.SetTexture(MAT_SLOT_DIFFUSE, "Textures/rune.tga");
    m.shaderType = SHADER_TYPE_SELFILUM;
    EXPECT_TRUE(CreateSelfIlumMaterialShader(&m));
    ASSERT_NE(m.shaderData, nullptr);
    EXPECT_NE(m.shaderData->FindParam("TextureMask"), nullptr);
    EXPECT_NE(m.shaderData->FindParam("DiffuseMap"), nullptr);
    DestroySelfIlumMaterialShader(&m);
    EXPECT_EQ(m.shaderData, nullptr);
    GetSelfIlumVars().RT_SelfIlum = 0;
    // With the switch off, creation still reports success but makes no data, so a true result does
    // not promise a non-null shaderData.
    EXPECT_TRUE(CreateSelfIlumMaterialShader(&m));
    EXPECT_EQ(m.shaderData, nullptr);
    GetSelfIlumVars().RT_SelfIlum = 1;
}

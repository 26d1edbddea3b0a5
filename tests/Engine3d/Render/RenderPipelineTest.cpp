// Pass names, the fixed programs and their material cache, bone clamping and
// the light textures.
#include "RenderCoreKit.h"

// Checks how pass names become bits, how a material's flags choose a fixed program, and how an ini
// file fills the light texture slots. The name lookup needs no device, while the other two tests
// use the fixture's recording device and read results back from the state cache and the log. The
// pipeline's remembered material and the light set are global, so those tests reset or clean them
// up before they end.
TEST(RenderPipeline, PassNames) {
    const struct {
        const char* name;
        uint32_t bits;
    } rows[] = {{"RENDERPASS_GLOW", 0x100},        {"renderpass_glow", 0x100}, {"RENDERPASS_PHANTOM", 0x8000},
                {"RENDERPASS_SHADOWS_OPT", 0x800}, {"RENDERPASS_MIST", 0},     {"", 0}};
    for (auto& r : rows)
        EXPECT_EQ(RenderPassFromName(r.name), r.bits) << r.name;
    // Null answers 0 like the empty name, so a caller cannot tell the two apart.
    EXPECT_EQ(RenderPassFromName(nullptr), 0u);
}

TEST_F(RenderCoreTest, FixedPipelinePicksItsProgramAndSkipsTheSameMaterial) {
    UseRecording();
    Restore();
    CMaterial sprite, decal, plain;
    // With both bits set the sprite program wins; 0x80 alone selects the decal program.
    sprite.flags = 0x40 | 0x80;
    decal.flags = 0x80;
    EXPECT_EQ(FixedProgramFor(&sprite), FIXED_SPRITE);
    EXPECT_EQ(FixedProgramFor(&decal), FIXED_DECAL);
    EXPECT_EQ(FixedProgramFor(&plain), FIXED_PLAIN);

    CRenderPipeline_Fixed& p = GetFixedPipeline();
    // Forgets any material remembered from earlier, so that the first SetMaterial below is applied
    // in full.
    ResetPipelineState();
    p.SetMaterial(&sprite);
    EXPECT_EQ(cache->GetPixelProgram(), GetFixedProgram(FIXED_SPRITE)->program);
    EXPECT_EQ(GetCurrentFixedProgram(), GetFixedProgram(FIXED_SPRITE));
    // The same material again changes nothing, even a state changed behind its back.
    cache->SetZWriteEnable(true);
    p.SetMaterial(&sprite);
    EXPECT_EQ(cache->GetEngineValue(CRenderStateCache::EV_ZWRITE), 1u);
    // After a reset the same material is applied again, so its depthWrite of 0 now overrides the
    // value set behind its back.
    ResetPipelineState();
    cache->SetZWriteEnable(true);
    sprite.depthWrite = 0;
    p.SetMaterial(&sprite);
    EXPECT_EQ(cache->GetEngineValue(CRenderStateCache::EV_ZWRITE), 0u);
    // The materials are locals, so the pipeline is made to forget them before they go out of
    // scope.
    ResetPipelineState();

    // Bone palettes beyond the handle's registers are clamped with a log line.
    const CShaderConstant& bones = GetFixedProgram(FIXED_PLAIN)->handles[CFixedProgram::VS_Bones];
    // Checked only when the program has a bone constant. At 12 floats a bone, 100 bones need 300
    // registers of four floats.
    if (bones.stage) {
        std::vector<float> palette(12 * 100, 1.0f);
        SetShaderBoneConstants(GetFixedProgram(FIXED_PLAIN)->program, bones, 100, palette.data());
        EXPECT_TRUE(Logged("bones do not fit"));
    }
}

TEST_F(RenderCoreTest, LightTexturesStayWithinTheirSet) {
    UseRecording();
    // Section numbers count from 1 and slots from 0, so Light1 fills slot 0 and Light3 would be
    // slot 2. Light51 maps to slot 50, beyond the global set, and is logged instead of stored.
    // Lightning shares the prefix but has no number.
    WriteText("bmp/lights/lights.ini", "[Light1]\nTexture=spot.tga\nTile=yes\n[Light51]\nTexture=far.tga\n"
                                       "[Light3]\nTile=no\n[Lightning]\nTexture=x.tga\n");
    ASSERT_TRUE(LoadLightTextures(LIGHTS_GLOBAL, "bmp/lights/lights.ini", "bmp/lights", 0));
    ASSERT_NE(GetLightTexture(0), nullptr);
    EXPECT_STREQ(GetLightTexture(0)->GetTextureName(MAT_SLOT_DIFFUSE), "bmp/lights/spot.tga");
    EXPECT_EQ(GetLightTexture(0)->maps[MAT_SLOT_DIFFUSE]->tiling, 3);
    // Both bits of the mask must be set; other flags are ignored.
    EXPECT_EQ(GetLightTexture(0)->flags & 0x200008u, 0x200008u);
    EXPECT_EQ(GetLightTexture(2), nullptr);  // no "Texture" key
    EXPECT_EQ(GetLightTexture(50), nullptr); // no level set
    EXPECT_TRUE(Logged("Light51"));
    // One texture is counted: Light3 names none and Light51 was refused.
    EXPECT_TRUE(Logged("Init Light Textures (bmp/lights): 1"));
    // Cleaning up empties the slot as well, so a later lookup gets null rather than a stale
    // pointer.
    ASSERT_TRUE(CleanUpLightTextures(LIGHTS_GLOBAL));
    EXPECT_EQ(GetLightTexture(0), nullptr);
    EXPECT_TRUE(Logged("CleanUp Light Textures: 1"));
}

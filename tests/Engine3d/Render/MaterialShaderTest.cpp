/*
 * Checks the parameter blocks that configure material shaders: loading and saving their presets,
 * deriving a set of texture names from one base name, and the shader type tables behind passes and
 * vertex formats. The block tests build a CMaterialShader from kTable and reach its parameters by
 * the enum indexes, casting each to the kind its row gives. The preset cache, R_LoadStandarMaps
 * and the override name are global, so the fixture resets them around each test. Presets travel
 * from a text written to disk through LoadPreset into the parameters, and through SavePreset back
 * to the file.
 */
#include "MaterialTestKit.h"

#include "Engine3d/Render/MaterialShader.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/RenderEffect.h"
#include "Engine3d/Util/ImageRGBA.h"

#include <cstring>

namespace {

using namespace Render;

// Reads a name or a number. Text that is neither gives 0, the result of atoi.
int ModeFromText(const char* t) {
    return std::strcmp(t, "Additive") == 0 ? 2 : std::atoi(t);
}
// Null means that the value has no name, and saving then writes the number: 7 goes out as "Mode =
// 7".
const char* ModeText(int v) {
    return v == 2 ? "Additive" : nullptr;
}

// The row with the null name ends the table and is not counted, which leaves 13. The MATPARAM_NONE
// row keeps its index but gets no parameter object, so the rows after it do not move up.
const MatParamDesc kTable[] = {
    {"Diffuse", MATPARAM_MAPAMAT, {}, nullptr, nullptr},  {"Bump", MATPARAM_MAPAMAT, {}, nullptr, nullptr},
    {"Specular", MATPARAM_MAPAMAT, {}, nullptr, nullptr}, {"Env", MATPARAM_MAPAMAT, {}, nullptr, nullptr},
    {"Glow", MATPARAM_MAPAMAT, {}, nullptr, nullptr},     {"Scatter", MATPARAM_MAPAMAT, {}, nullptr, nullptr},
    {"TwoSided", MATPARAM_BOOL, {}, nullptr, nullptr},    {"Mode", MATPARAM_INT, {}, ModeFromText, ModeText},
    {"Gloss", MATPARAM_FLOAT, {}, nullptr, nullptr},      {"Tint", MATPARAM_COLOR, {}, nullptr, nullptr},
    {"Label", MATPARAM_STRING, {}, nullptr, nullptr},     {"Unused", MATPARAM_NONE, {}, nullptr, nullptr},
    {"Scale", MATPARAM_V2D, {}, nullptr, nullptr},        {nullptr, 0, {}, nullptr, nullptr},
};
// These are row positions in kTable, so a row added there needs its name at the same place here.
enum { DIFFUSE, BUMP, SPECULAR, ENV, GLOW, SCATTER, TWOSIDED, MODE, GLOSS, TINT, LABEL, UNUSED, SCALE };

// The two sections use both forms of map name: a leading $ stands for bmp/mtl/, and a plain name
// is joined to the folder of the preset file.
const char* kStandardMtl = "[Wood]\nTwoSided = true\nMode = Additive\nGloss = 0.750000\nTint = 1 0.5 0.25 1\n"
                           "Label = oak\nDiffuse = $wood/oak.tga\nScale = 2 3\n"
                           "[Stone]\nGloss = 0.1\nDiffuse = rock.tga\n";

struct MaterialShaderTest : MaterialTest {
    void SetUp() override {
        MaterialTest::SetUp();
        // Several tests write their own Standard.mtl to the same path, so a copy cached by an
        // earlier test could otherwise be served in its place.
        FreePresetCache();
        GetMaterialShaderVars().R_LoadStandarMaps = 1;
        SetOverrideStandarMaps("");
    }
    void TearDown() override {
        FreePresetCache();
        GetMaterialShaderVars().R_LoadStandarMaps = 1;
        SetOverrideStandarMaps("");
        MaterialTest::TearDown();
    }
    // The cast holds for the six map rows, DIFFUSE to SCATTER, and for no other index. The result
    // is null while the map has no name.
    static const char* MapName(const CMaterialShader& s, int i) {
        return static_cast<CMatParamMapaMat*>(s.GetParam(i))->map.name.c_str();
    }
};

TEST_F(MaterialShaderTest, ParameterKinds) {
    CMaterialShader block(kTable);
    EXPECT_EQ(block.count, 13);
    EXPECT_EQ(block.GetParam(UNUSED), nullptr);
    // Sizes follow the stored value: two floats make 8 bytes for the V2D and four make 16 for the
    // colour. A string reports 0, and a map reports the 128 bytes of its name buffer.
    struct Case {
        int index;
        int type;
        const char* name;
        int size;
    } cases[] = {{TWOSIDED, 1, "MATPARAM_BOOL", 1},    {MODE, 2, "MATPARAM_INT", 4},
                 {GLOSS, 3, "MATPARAM_FLOAT", 4},      {SCALE, 4, "MATPARAM_V2D", 8},
                 {TINT, 7, "MATPARAM_COLOR", 16},      {LABEL, 8, "MATPARAM_STRING", 0},
                 {DIFFUSE, 9, "MATPARAM_MAPAMAT", 128}};
    for (const Case& c : cases) {
        CMatParam* p = block.GetParam(c.index);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetType(), c.type);
        EXPECT_STREQ(p->GetTypeName(), c.name);
        EXPECT_EQ(p->GetSize(), c.size);
    }
    // A shader constant reports no data and size 0, even when it is built from a map row.
    CMatParamShaderConstant constant(&kTable[0]);
    EXPECT_EQ(constant.GetData(), nullptr);
    EXPECT_EQ(constant.GetSize(), 0);

    // The map's name goes out through a 128-byte buffer, cut, never overrun.
    std::string longName = "bmp/" + std::string(300, 'x') + ".tga";
    WriteText(longName.substr(0, 200), "x"); // not the file; it stays unresolved
    CMatParamMapaMat* map = static_cast<CMatParamMapaMat*>(block.GetParam(DIFFUSE));
    map->map.name = longName.c_str();
    map->map.path = longName.c_str();
    const char* data = static_cast<const char*>(map->GetData());
    EXPECT_EQ(std::strlen(data), 127u);
    // The name is still set here, so the empty text shows that GetData goes by the path, and that
    // a null path gives an empty text and not a null pointer.
    map->map.path = nullptr;
    EXPECT_STREQ(static_cast<const char*>(map->GetData()), "");
}

// LoadPreset puts the location together from its arguments. "$Wood" selects the folder bmp/mtl/
// and loses its dollar, while "Local" is looked for in the folder of the texture, level/. The file
// name is the shader type plus ".mtl", and the preset is a section in that file.
TEST_F(MaterialShaderTest, PresetsLoadFromTheTypeFileWithDollarNamesAndTheCache) {
    WriteText("bmp/mtl/Standard.mtl", kStandardMtl);
    CMaterialShader block(kTable);
    ASSERT_TRUE(block.LoadPreset("level/crate.tga", "Standard", "$Wood"));
    EXPECT_STREQ(block.folder.c_str(), "bmp/mtl/");
    EXPECT_STREQ(block.file.c_str(), "Standard.mtl");
    EXPECT_STREQ(block.preset.c_str(), "Wood");
    EXPECT_TRUE(Logged("MatParams: File Cache not hit. (bmp/mtl/Standard.mtl)"));
    EXPECT_EQ(static_cast<CMatParamBool*>(block.GetParam(TWOSIDED))->value[0], 1);
    EXPECT_EQ(static_cast<CMatParamInt*>(block.GetParam(MODE))->value[0], 2);
    EXPECT_FLOAT_EQ(static_cast<CMatParamFloat*>(block.GetParam(GLOSS))->value[0], 0.75f);
    EXPECT_FLOAT_EQ(static_cast<CMatParamColor*>(block.GetParam(TINT))->value[2], 0.25f);
    EXPECT_FLOAT_EQ(static_cast<CMatParamV2D*>(block.GetParam(SCALE))->value[1], 3);
    EXPECT_STREQ(static_cast<CMatParamString*>(block.GetParam(LABEL))->text, "oak");
    EXPECT_STREQ(MapName(block, DIFFUSE), "bmp/mtl/wood/oak.tga");

    log.clear();
    CMaterialShader second(kTable);
    ASSERT_TRUE(second.LoadPreset("x.tga", "Standard", "$Stone"));
    // The cache is kept by file and not by preset: Stone was not loaded before, yet its file is
    // already there from Wood.
    EXPECT_TRUE(Logged("MatParams: File Cache hit. (bmp/mtl/Standard.mtl)"));
    EXPECT_STREQ(MapName(second, DIFFUSE), "bmp/mtl/rock.tga"); // joined to the preset folder
    EXPECT_FALSE(second.Equals(&block));
    CMaterialShader third(kTable);
    // Type and preset names are matched without regard to case, and two blocks loaded from the
    // same section are equal.
    ASSERT_TRUE(third.LoadPreset("y.tga", "standard", "$wood"));
    EXPECT_TRUE(third.Equals(&block));

    // A preset beside the texture; a missing one is logged and keeps the values.
    WriteText("level/Standard.mtl", "[Local]\nGloss = 0.5\n");
    CMaterialShader local(kTable);
    ASSERT_TRUE(local.LoadPreset("level/crate.tga", "Standard", "Local"));
    EXPECT_STREQ(local.folder.c_str(), "level/");
    log.clear();
    EXPECT_FALSE(local.LoadPreset("level/crate.tga", "Standard", "Nowhere"));
    EXPECT_TRUE(Logged("Material Shader Preset not found. (Path: level/) (File: Standard.mtl) (Preset: Nowhere)"));
    EXPECT_FLOAT_EQ(static_cast<CMatParamFloat*>(local.GetParam(GLOSS))->value[0], 0.5f);
    CMaterialShader climbing(kTable);
    EXPECT_FALSE(climbing.LoadPreset("../up/crate.tga", "Standard", "Local"));
}

TEST_F(MaterialShaderTest, SaveWritesChangedParametersAndReloads) {
    WriteText("bmp/mtl/Standard.mtl", kStandardMtl);
    CMaterialShader block(kTable);
    ASSERT_TRUE(block.LoadPreset("x.tga", "Standard", "$Wood"));
    // The test writes straight into value, so it has to set changed itself. SavePreset goes by
    // that flag and clears it once the file is written.
    static_cast<CMatParamFloat*>(block.GetParam(GLOSS))->value[0] = 0.25f;
    block.GetParam(GLOSS)->changed = 1;
    static_cast<CMatParamBool*>(block.GetParam(TWOSIDED))->value[0] = 0;
    block.GetParam(TWOSIDED)->changed = 1;
    static_cast<CMatParamInt*>(block.GetParam(MODE))->value[0] = 7;
    block.GetParam(MODE)->changed = 1;
    // The preset folder is recognised in any case and shortened on saving:
    // "BMP/MTL/wood/oak-b.tga" is written as "$wood/oak-b.tga" and comes back as
    // "bmp/mtl/wood/oak-b.tga".
    static_cast<CMatParamMapaMat*>(block.GetParam(BUMP))->map.name = "BMP/MTL/wood/oak-b.tga";
    block.GetParam(BUMP)->changed = 1;
    ASSERT_TRUE(block.SavePreset());
    EXPECT_EQ(block.GetParam(GLOSS)->changed, 0);
    std::string text = ReadText("bmp/mtl/Standard.mtl");
    EXPECT_NE(text.find("Gloss = 0.250000"), std::string::npos) << text;
    EXPECT_NE(text.find("TwoSided = false"), std::string::npos) << text;
    EXPECT_NE(text.find("Mode = 7"), std::string::npos) << text;
    EXPECT_NE(text.find("Bump = $wood/oak-b.tga"), std::string::npos) << text;
    EXPECT_NE(text.find("[Stone]"), std::string::npos); // other sections stay

    CMaterialShader again(kTable);
    ASSERT_TRUE(again.LoadPreset("x.tga", "Standard", "$Wood"));
    // The file was cached with 0.75 before the save, so 0.25 here shows that saving does not leave
    // the old copy in the cache.
    EXPECT_FLOAT_EQ(static_cast<CMatParamFloat*>(again.GetParam(GLOSS))->value[0], 0.25f);
    EXPECT_EQ(static_cast<CMatParamBool*>(again.GetParam(TWOSIDED))->value[0], 0);
    EXPECT_STREQ(MapName(again, BUMP), "bmp/mtl/wood/oak-b.tga");
    EXPECT_TRUE(again.Reload());

    // A save that cannot happen leaves the old file and the flags.
    std::string before = ReadText("bmp/mtl/Standard.mtl");
    block.GetParam(GLOSS)->changed = 1;
    // The folder does not exist, so the file cannot be written. The flag must stay set, or a later
    // save would pass over the value.
    block.folder = "nofolder/";
    EXPECT_FALSE(block.SavePreset());
    EXPECT_EQ(block.GetParam(GLOSS)->changed, 1);
    EXPECT_EQ(ReadText("bmp/mtl/Standard.mtl"), before);
    block.folder = "../";
    EXPECT_FALSE(block.SavePreset());
}

TEST_F(MaterialShaderTest, StandardMapsFollowTheSettings) {
    // The suffix goes before the first dot of the file name and not before the extension, so
    // "oak.wet.tga" with "-D" becomes "oak-D.wet.tga".
    for (const char* s : {"-D", "-O", "-B", "-H", "-S", "-G", "-R.cube", "-A", "-K"})
        WriteText(std::string("art/oak") + s + ".wet.tga", "x");
    WriteText("art/over-D.tga", "x");
    CShaderTexture st;
    st.name = "art/oak.wet.tga";
    // The result is a bit mask in which bit k reports that the file for kind k was found.
    auto build = [&](CMaterialShader& block) {
        return block.BuildTextureNames(&st, DIFFUSE, BUMP, SPECULAR, ENV, GLOW, SCATTER);
    };
    {
        CMaterialShader block(kTable);
        EXPECT_EQ(build(block), 0x3FEu); // kinds 1 to 9
        EXPECT_STREQ(MapName(block, DIFFUSE), "art/oak-D.wet.tga");
        EXPECT_STREQ(MapName(block, ENV), "art/oak-R.cube.wet.tga");
        // The -D picture and its -O picture make one texture, with the second as alpha source, and
        // -B and -H are joined the same way. The key of the fake manager therefore needs both
        // names.
        EXPECT_EQ(textures.Refs("art/oak-D.wet.tga", "art/oak-O.wet.tga"), 1);
        EXPECT_EQ(textures.textures[FakeTextureManager::Key("art/oak-B.wet.tga", "art/oak-H.wet.tga")]->flags &
                      0x10000u,
                  0x10000u);
        // The block's map references are given back explicitly here, and the count of the pair
        // falls from 1 to 0.
        block.ReleaseMaps(DIFFUSE, BUMP, SPECULAR, ENV, GLOW, SCATTER);
        EXPECT_EQ(textures.Refs("art/oak-D.wet.tga", "art/oak-O.wet.tga"), 0);
    }
    GetMaterialShaderVars().R_LoadStandarMaps = 2;
    {
        CMaterialShader block(kTable);
        // Setting 2 leaves out bits 3 to 6: 0x3FE less 0x78 is 0x386. The bump and specular
        // parameters do not even get a name.
        EXPECT_EQ(build(block), 0x386u); // 1, 2, 7, 8, 9
        EXPECT_EQ(MapName(block, BUMP), nullptr);
        EXPECT_EQ(MapName(block, SPECULAR), nullptr);
    }
    GetMaterialShaderVars().R_LoadStandarMaps = 0;
    {
        CMaterialShader block(kTable);
        EXPECT_EQ(build(block), 0u);
    }
    GetMaterialShaderVars().R_LoadStandarMaps = 1;
    // The override takes the place of the base name, so the names below come from art/over.tga
    // although st still names oak.wet.tga.
    SetOverrideStandarMaps("art/over.tga");
    {
        CMaterialShader block(kTable);
        EXPECT_EQ(build(block), 0x2u); // only the diffuse map exists, without alpha
        EXPECT_STREQ(MapName(block, DIFFUSE), "art/over-D.tga");
        // There is no such file: the name is stored all the same, and the missing bit in the mask
        // is what tells that nothing was found.
        EXPECT_STREQ(MapName(block, GLOW), "art/over-A.tga");
    }
}

TEST_F(MaterialShaderTest, ShaderTypes) {
    // The whole name has to match, in any case; an unknown, empty or null name gives type 0.
    struct Case {
        const char* name;
        int type;
    } cases[] = {{"Grass", 9},    {"GRASS", 9},    {"grass", 9}, {"Grassy", 0},
                 {"Standard", 2}, {"phantom", 16}, {"", 0},      {nullptr, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ShaderTypeFromName(c.name), c.type) << (c.name ? c.name : "null");
    EXPECT_STREQ(GetMaterialShaderTypeName(12), "Waves");
    EXPECT_EQ(GetMaterialShaderTypeName(17), nullptr);
    // The range runs one past the last type, 16, so the answer for an unknown number is checked
    // too.
    for (int t = 0; t <= 17; ++t)
        EXPECT_EQ(IsTransparentShaderType(t), t >= 12 && t <= 15) << t;

    CMaterial blend;
    blend.SetShaderType("Blend");
    blend.SetName("Puddle (+blend_models)");
    EXPECT_EQ(GetShaderTypePasses(&blend), 0x40u);
    // The name still carries its "(+blend_models)" tag, so 0x20 shows that the decal flag outranks
    // the tag.
    blend.flags = MATF_DECAL;
    EXPECT_EQ(GetShaderTypePasses(&blend), 0x20u);
    blend.flags = 0;
    blend.SetName("Puddle");
    EXPECT_EQ(GetShaderTypePasses(&blend), 0x10u);
    CMaterial tree;
    tree.SetShaderType("Tree");
    EXPECT_EQ(GetShaderTypePasses(&tree), 0x408u);
    // 19 is 1 + 2 + 16, the channel bits called c0, c1 and c4 in the next test.
    EXPECT_EQ(GetShaderTypeVertexChannels(3), 19);
    EXPECT_EQ(GetShaderTypeVertexChannels(0), 0);
}

TEST_F(MaterialShaderTest, VertexFormatTable) {
    const uint32_t c0 = 1, c1 = 2, c3 = 8, c4 = 16;
    // The format and the success value are separate answers: type 11 with c0 returns false and
    // still hands out format 4. The flag matters as well, as for type 16, which gets 8 with it and
    // 7 without.
    struct Case {
        int type;
        uint32_t channels;
        bool flag;
        int format;
        bool ok;
    } cases[] = {
        {1, 0, false, 4, true},    {16, 0, true, 8, true},    {16, 0, false, 7, true}, {3, c4, false, 13, true},
        {3, c3, false, 13, true},  {3, 0, false, 7, true},    {3, c4, true, 8, true},  {9, c0 | c1, false, 4, true},
        {11, c0, false, 4, false}, {10, c3, true, 13, false}, {10, c0, true, 8, true}, {10, c0, false, 7, true},
        {12, 0, false, 7, true},   {14, c3, false, 7, false}, {15, 0, true, 5, true},  {15, 0, false, 4, true},
        {2, c3, false, 13, true},  {8, 0, false, 7, true},    {5, c3, true, 8, true},  {0, 0, false, -1, true},
        {40, 0, true, -1, true},
    };
    for (const Case& c : cases) {
        // The -1 shows whether a format was handed out. Types 0 and 40 return true and are
        // expected to leave it as it is.
        int format = -1;
        EXPECT_EQ(GetShaderTypeVertexFormat(c.type, c.channels, c.flag, &format), c.ok) << c.type;
        EXPECT_EQ(format, c.format) << c.type << " channels " << c.channels;
    }
}

TEST_F(MaterialShaderTest, ShaderDataComesFromTheRegisteredEffect) {
    // The callbacks are passed as lambdas without captures, so the counters are static to be
    // reachable from them. They are set to 0 separately because a static is initialised once per
    // process.
    static int made = 0, released = 0;
    made = released = 0;
    SetMaterialShaderEffect(
        RT::RENDEREFFECT_GBUFFER,
        [](CMaterial* m) {
            ++made;
            m->shaderData = new CMaterialShader(kTable);
            return true;
        },
        [](CMaterial* m) {
            ++released;
            // The release callback owns the clean-up: it deletes the block made by the first
            // callback and clears the pointer, which the test reads afterwards.
            delete m->shaderData;
            m->shaderData = nullptr;
        });
    CMaterial t;
    t.SetShaderType("Standard");
    CMaterial* m = CreateMaterial(&t, false);
    EXPECT_EQ(made, 1);
    ASSERT_NE(m->shaderData, nullptr);
    t.SetShaderType("Grass"); // the vegetation effect is absent: nothing made
    CMaterial* grass = CreateMaterial(&t, false);
    EXPECT_EQ(grass->shaderData, nullptr);
    GetGlobalMaterialList().ReleaseTexturesAll();
    // There are two materials in the list, but just one has shader data, so the release callback
    // runs once.
    EXPECT_EQ(released, 1);
    EXPECT_EQ(m->shaderData, nullptr);
    // The registration is global, so it is taken back to keep later tests from getting blocks
    // built on kTable.
    SetMaterialShaderEffect(RT::RENDEREFFECT_GBUFFER, nullptr, nullptr);
}

} // namespace

namespace {

// The sample data the render layer ships: pictures that load, the fall-back
// picture in DXT5, and the "Standard" preset file.
TEST_F(MaterialShaderTest, SampleDataLoads) {
    std::string data = SourceData();
    for (const char* name : {"bmp/rgb_white.tga", "bmp/rgb_black.tga", "bmp/rgb_chkbrd.tga", "bmp/rgb_grey.tga",
                             "bmp/rgb_ground.tga", "bmp/normaldxt.tga", "bmp/noise.volume.tga", "bmp/gammaramp.bmp"}) {
        std::string bytes = ReadText(data + name);
        CImageRGBA image;
        // Bytes in memory carry no file name, so the picture kind is worked out from the name and
        // passed along. A result of 0 means success.
        EXPECT_EQ(image.LoadFromMemory(bytes.data(), bytes.size(), CImageRGBA::KindFromName(name), 0), 0) << name;
        EXPECT_GT(image.GetWidth(), 0) << name;
    }
    CImageRGBA ramp;
    std::string rampBytes = ReadText(data + "bmp/gammaramp.bmp");
    ASSERT_EQ(ramp.LoadFromMemory(rampBytes.data(), rampBytes.size(), CImageRGBA::KindFromName("x.bmp"), 0), 0);
    EXPECT_EQ(ramp.GetWidth(), 256);
    // Pixels take four bytes each, so this is the first byte of column 200, where the ramp holds
    // the column number itself.
    EXPECT_EQ(ramp.GetPixels()[200 * 4], 200);

    std::string dds = ReadText(data + "2D/Unknown/dds/Unknown.alpha.dds");
    ASSERT_GT(dds.size(), 128u);
    EXPECT_EQ(dds.substr(0, 4), "DDS ");
    // Byte 84 of a DDS file is where the four-character code of the pixel format stands.
    EXPECT_EQ(dds.substr(84, 4), "DXT5");
    // After the 128 header bytes come 16 bytes for each 4 x 4 block. A 64 x 64 picture has 256
    // blocks, its smaller levels add 64, 16, 4, 1, 1 and 1, and the total of 343 blocks makes 5616
    // bytes.
    EXPECT_EQ(dds.size(), 128u + 16 * (256 + 64 + 16 + 4 + 1 + 1 + 1));

    WriteText("bmp/mtl/Standard.mtl", ReadText(data + "bmp/mtl/Standard.mtl"));
    CMaterialShader block(kTable);
    // A dollar preset does not depend on the folder of a texture, so the texture name may be null.
    EXPECT_TRUE(block.LoadPreset(nullptr, "Standard", "$Default"));
}

} // namespace

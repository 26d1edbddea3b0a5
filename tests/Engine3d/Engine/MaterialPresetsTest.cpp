// Material shader presets: shared presets among loaded materials, parameter
// reads and writes with their size checks, texture paths relative to the
// preset, and preset files kept whole when a save fails.
#include "Engine3d/Engine/MaterialPresets.h"
#include "Engine3d/Engine/SceneKit.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShader.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/RenderEffect.h"
#include "Engine3d/Util/LooseDataFolder.h"
#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/StdFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace Render;

// Copies the float's bit pattern unchanged, because the parameter table stores its numbers as
// 32-bit words: 1.0f becomes 0x3F800000. Using memcpy avoids reading a float through an integer
// pointer.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
// Accepts the one named mode or a plain number; text that is neither gives 0, as atoi does.
int ModeFromText(const char* t) {
    return std::strcmp(t, "Wind") == 0 ? 2 : std::atoi(t);
}
// Reverse of ModeFromText: only 2 has a name, other values give null.
const char* ModeText(int v) {
    return v == 2 ? "Wind" : nullptr;
}

// Each row holds a name, a type, four words and the two text converters. The first word is the
// default and the third the upper limit: Gloss starts at 0.5 and ends at 2. Mode is an integer,
// yet its limits are stored as float bits too. The row with a null name ends the table.
const MatParamDesc kTable[] = {
    {"Diffuse", MATPARAM_MAPAMAT, {}, nullptr, nullptr},
    {"Gloss", MATPARAM_FLOAT, {Bits(0.5f), Bits(0.0f), Bits(2.0f), Bits(0.1f)}, nullptr, nullptr},
    {"Mode", MATPARAM_INT, {0, Bits(0.0f), Bits(3.0f), 0}, ModeFromText, ModeText},
    {"Label", MATPARAM_STRING, {}, nullptr, nullptr},
    {nullptr, 0, {}, nullptr, nullptr},
};
// Must follow the row order of kTable, since GetParam takes these values as indices.
enum { DIFFUSE, GLOSS, MODE, LABEL };
// The preset functions count shader types from zero, while GetShaderTypeEffect takes the constant
// itself.
constexpr int kGrass = SHADER_TYPE_GRASS - 1;

// Installed as the grass effect's callback, so each grass material gets its own parameter block
// when it is created. Materials naming the same preset therefore have separate blocks with equal
// values.
bool CreateBlock(CMaterial* m) {
    m->shaderData = new CMaterialShader(kTable);
    // The texture path matters for preset names without a dollar sign: "Local" with
    // level/crate.tga is read from level/Grass.mtl, while "$Dry" comes from bmp/mtl/Grass.mtl.
    m->shaderData->LoadPreset(m->GetTextureName(MAT_SLOT_DIFFUSE), m->shaderTypeName.c_str(), m->presetName.c_str());
    return true;
}

// A file that can't be opened gives an empty string.
std::string ReadFile(const char* path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class MaterialPresetsTest : public ::testing::Test {
protected:
    // The order matters: the preset files must exist and the callback must be installed before the
    // first Make, because blocks are created and loaded along with the materials.
    void SetUp() override {
        std::filesystem::create_directories("bmp/mtl");
        std::filesystem::create_directories("level");
        std::ofstream("bmp/mtl/Grass.mtl") << "[Meadow]\nGloss = 0.25\nMode = Wind\n[Dry]\nGloss = 1\n";
        std::ofstream("level/Grass.mtl") << "[Local]\nGloss = 0.75\n";
        // Drops presets cached earlier, so the files just written are the ones that get read.
        FreePresetCache();
        SetMaterialShaderEffect(GetShaderTypeEffect(SHADER_TYPE_GRASS), CreateBlock, nullptr);
        // Creation order fixes the preset indices used throughout the tests: Meadow is 0, Dry is 1
        // and Local is 2.
        meadowA = Make("Grass", "$Meadow", "a.tga");
        other = Make("Standard", "$Meadow", "s.tga");
        dry = Make("Grass", "$Dry", "b.tga");
        // Differs from meadowA's preset only in case and must still count as the same one.
        meadowB = Make("Grass", "$meadow", "c.tga");
        local = Make("Grass", "Local", "level/crate.tga");
    }
    void TearDown() override {
        for (CMaterial* m : {meadowA, other, dry, meadowB, local})
            GetGlobalMaterialList().Delete(m);
        SetMaterialShaderEffect(GetShaderTypeEffect(SHADER_TYPE_GRASS), nullptr, nullptr);
        FreePresetCache();
    }
    // The template lives only for this call; the tests work with the material that CreateMaterial
    // returns.
    CMaterial* Make(const char* type, const char* preset, const char* texture) {
        CMaterial t;
        t.SetShaderType(type);
        t.presetName = preset;
        t.SetTexture(MAT_SLOT_DIFFUSE, texture);
        return CreateMaterial(&t, false);
    }
    // The cast relies on the Gloss row being of type FLOAT.
    float Gloss(CMaterial* m) { return static_cast<CMatParamFloat*>(m->shaderData->GetParam(GLOSS))->value[0]; }
    // Returns the resolved path held by the map, not the shorter form that a preset stores.
    const char* MapName(CMaterial* m) {
        return static_cast<CMatParamMapaMat*>(m->shaderData->GetParam(DIFFUSE))->map.name.c_str();
    }

    LooseDataFolder folder;
    LogCapture log;
    CMaterial *meadowA = nullptr, *other = nullptr, *dry = nullptr, *meadowB = nullptr, *local = nullptr;
};

TEST_F(MaterialPresetsTest, TypeNamesAndBlendKindsComeFromTheSharedTables) {
    EXPECT_EQ(GetMaterialShaderTypeCount(), 16);
    char name[32];
    struct Case {
        // Sixteen types give the valid indices 0 to 15; both neighbours of that range must yield
        // an empty name.
        int index;
        const char* name;
    } cases[] = {{0, "SelfIlum"}, {8, "Grass"}, {15, "Phantom"}, {16, ""}, {-1, ""}};
    for (const Case& c : cases) {
        CopyMaterialShaderTypeName(c.index, name, sizeof(name));
        EXPECT_STREQ(name, c.name) << c.index;
    }
    // Six bytes leave room for five characters and the terminator, so the longer type name is cut
    // to fit.
    CopyMaterialShaderTypeName(2, name, 6);
    EXPECT_STREQ(name, "Multi");
    const int pairs[7][2] = {{1, 0}, {1, 1}, {4, 1}, {4, 5}, {5, 4}, {0, 2}, {1, 5}};
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(GetBlendPairFirst(k), pairs[k][0]);
        EXPECT_EQ(GetBlendPairSecond(k), pairs[k][1]);
    }
    // Seven pairs exist, so 7 and -1 lie just outside and fall back to 0.
    EXPECT_EQ(GetBlendPairFirst(7), 0);
    EXPECT_EQ(GetBlendPairSecond(-1), 0);
}

TEST_F(MaterialPresetsTest, MaterialsNamingOnePresetAreEnumeratedTogether) {
    ASSERT_NE(meadowA->shaderData, nullptr);
    EXPECT_EQ(CountPresets(kGrass), 3);                   // Meadow, Dry, Local
    EXPECT_EQ(CountPresets(SHADER_TYPE_STANDARD - 1), 0); // no block without an effect
    std::vector<std::pair<CMaterial*, int>> seen;
    // Returning false asks for the next material, true ends the walk.
    auto collect = [](CMaterial* m, int i, void* u) {
        static_cast<std::vector<std::pair<CMaterial*, int>>*>(u)->push_back({m, i});
        return false;
    };
    // The result counts the presets gone through: finishing preset 0 gives 1, a callback that
    // stops there gives 0, and index 7 matches nothing and runs past all three.
    EXPECT_EQ(ForEachPresetMaterial(kGrass, 0, collect, &seen), 1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(meadowA, 0));
    EXPECT_EQ(seen[1], std::make_pair(meadowB, 1));
    EXPECT_EQ(ForEachPresetMaterial(kGrass, 0, [](CMaterial*, int, void*) { return true; }), 0);
    EXPECT_EQ(ForEachPresetMaterial(kGrass, 7, collect, &seen), 3);

    char text[64];
    GetPresetName(kGrass, 1, text, sizeof(text));
    EXPECT_STREQ(text, "bmp/mtl/Grass.mtl#Dry");
    // An unknown index must overwrite the buffer, which still holds the previous name.
    GetPresetName(kGrass, 9, text, sizeof(text));
    EXPECT_STREQ(text, "");

    EXPECT_EQ(GetPresetParamCount(kGrass, 0), 4);
    uint32_t frame = 0;
    // Preset 0 is represented by the block of the first material that names it. This is checked
    // before the next query asks for a preset that doesn't exist.
    EXPECT_EQ(GetSelectedPreset(&frame), meadowA->shaderData);
    EXPECT_EQ(GetPresetParamCount(kGrass, 5), 0);
    char kind[16];
    GetPresetParamInfo(kGrass, 0, GLOSS, text, sizeof(text), kind, sizeof(kind));
    EXPECT_STREQ(text, "Gloss");
    EXPECT_STREQ(kind, "FLOAT");
    // Both output buffers are emptied for a parameter index out of range, so no stale text
    // remains.
    GetPresetParamInfo(kGrass, 0, 9, text, sizeof(text), kind, sizeof(kind));
    EXPECT_STREQ(text, "");
    EXPECT_STREQ(kind, "");
    // Mode runs from 0 to 3, which makes four choices. Gloss has no text converters and offers
    // none.
    EXPECT_EQ(GetPresetParamChoiceCount(kGrass, 0, MODE), 4);
    EXPECT_EQ(GetPresetParamChoiceCount(kGrass, 0, GLOSS), 0);
    GetPresetParamChoiceText(kGrass, 0, MODE, 2, text, sizeof(text));
    EXPECT_STREQ(text, "Wind");
}

TEST_F(MaterialPresetsTest, ValuesChangeEverySharingMaterialAndSizesMustMatch) {
    float v = 1.5f;
    // Success returns the preset index plus one, so 1 here, and a refusal returns -1.
    EXPECT_EQ(SetPresetParamValue(kGrass, 0, GLOSS, &v, sizeof(v)), 1);
    EXPECT_FLOAT_EQ(Gloss(meadowA), 1.5f);
    EXPECT_FLOAT_EQ(Gloss(meadowB), 1.5f);
    // Dry keeps the 1 from its file: it has the same shader type but another preset.
    EXPECT_FLOAT_EQ(Gloss(dry), 1.0f);
    // The change mark must also be set on the second sharing material, not just on the one that
    // represents the preset.
    EXPECT_EQ(meadowB->shaderData->GetParam(GLOSS)->changed, 1);

    // A script's value of the wrong size changes nothing.
    double wide = 9.0;
    // Eight bytes and two bytes are both wrong for a four-byte float, and each attempt adds one
    // log line.
    EXPECT_EQ(SetPresetParamValue(kGrass, 0, GLOSS, &wide, sizeof(wide)), -1);
    EXPECT_EQ(SetPresetParamValue(kGrass, 0, GLOSS, &v, 2), -1);
    EXPECT_FLOAT_EQ(Gloss(meadowB), 1.5f);
    EXPECT_EQ(log.Count("takes 4 bytes"), 2);
    // Has no terminating zero within the given size, so accepting it would mean reading beyond the
    // buffer.
    const char unterminated[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(SetPresetParamValue(kGrass, 0, LABEL, unterminated, 4), -1);
    // The size of 5 includes the terminator.
    EXPECT_EQ(SetPresetParamValue(kGrass, 0, LABEL, "tall", 5), 1);
    EXPECT_STREQ(static_cast<CMatParamString*>(meadowB->shaderData->GetParam(LABEL))->text, "tall");

    // Reads back three things: the current value 1.5, the table's default 0.5 rather than the
    // file's 0.25, and the range, whose entry 1 is the upper limit.
    float out = 0, description = 0, range[3] = {};
    EXPECT_TRUE(GetPresetParamValue(kGrass, 0, GLOSS, &out, sizeof(out), &description, range));
    EXPECT_FLOAT_EQ(out, 1.5f);
    EXPECT_FLOAT_EQ(description, 0.5f);
    EXPECT_FLOAT_EQ(range[1], 2.0f);
    // Filled beforehand to show that a refused read writes nothing.
    char small[2] = {'x', 'x'};
    EXPECT_FALSE(GetPresetParamValue(kGrass, 0, GLOSS, small, sizeof(small), nullptr, nullptr));
    EXPECT_EQ(small[0], 'x');
    // One byte too small for "tall" with its terminator, so the read fails instead of cutting the
    // text.
    char label[4];
    EXPECT_FALSE(GetPresetParamValue(kGrass, 0, LABEL, label, sizeof(label), nullptr, nullptr));
}

TEST_F(MaterialPresetsTest, TexturePathsAreStoredRelativeOrWithDollar) {
    const int preset = 2; // "Local", whose folder is level/
    char value[128] = "$rock/moss.tga";
    // For text the size may be the whole buffer, as long as a terminator lies within it.
    EXPECT_EQ(SetPresetParamValue(kGrass, preset, DIFFUSE, value, sizeof(value)), preset + 1);
    // The dollar sign stands for the shared folder bmp/mtl/, and reading the value back restores
    // the short form.
    EXPECT_STREQ(MapName(local), "bmp/mtl/rock/moss.tga");
    char back[128];
    ASSERT_TRUE(GetPresetParamValue(kGrass, preset, DIFFUSE, back, sizeof(back), nullptr, nullptr));
    EXPECT_STREQ(back, "$rock/moss.tga");

    std::snprintf(value, sizeof(value), "sub/Bark.TGA");
    EXPECT_EQ(SetPresetParamValue(kGrass, preset, DIFFUSE, value, sizeof(value)), preset + 1);
    // Without a dollar sign the path hangs off the preset's own folder, and the case of the
    // letters is kept.
    EXPECT_STREQ(MapName(local), "level/sub/Bark.TGA");
    ASSERT_TRUE(GetPresetParamValue(kGrass, preset, DIFFUSE, back, sizeof(back), nullptr, nullptr));
    EXPECT_STREQ(back, "sub/Bark.TGA");

    char out[64];
    // The first path shows that the folder is matched regardless of case and slash direction,
    // while the rest keeps its case. The last one lies under neither folder and is refused.
    struct Case {
        const char* path;
        bool ok;
        const char* text;
    } cases[] = {{"LEVEL\\Sub\\x.dds", true, "Sub/x.dds"},
                 {"bmp/mtl/rock/a.tga", true, "$rock/a.tga"},
                 {"other/x.tga", false, ""}};
    for (const Case& c : cases) {
        // Cleared so that text from an earlier case can't pass for this one's result.
        out[0] = 0;
        EXPECT_EQ(MakePresetTexturePath(kGrass, preset, c.path, out, sizeof(out)), c.ok) << c.path;
        if (c.ok) {
            EXPECT_STREQ(out, c.text) << c.path;
        }
    }
    EXPECT_FALSE(MakePresetTexturePath(kGrass, preset, "level/a-long-name.tga", out, 8)); // never cut

    // Paths that climb out of the data root are refused and change nothing.
    for (const char* bad : {"../../etc/passwd", "$../../../x.tga", "sub/../../../x.tga"}) {
        // Each path climbs one level above the data root. From level/, for instance,
        // sub/../../../x.tga goes down one folder and up three.
        std::snprintf(value, sizeof(value), "%s", bad);
        EXPECT_EQ(SetPresetParamValue(kGrass, preset, DIFFUSE, value, sizeof(value)), -1) << bad;
        EXPECT_STREQ(MapName(local), "level/sub/Bark.TGA") << bad;
    }
}

TEST_F(MaterialPresetsTest, SaveReloadAndAFailedSaveKeepsTheFile) {
    float v = 0.125f;
    // Dry shares its file with Meadow, so saving it must rewrite the one section and keep the
    // other.
    SetPresetParamValue(kGrass, 1, GLOSS, &v, sizeof(v));
    ASSERT_TRUE(SavePreset(kGrass, 1));
    std::string saved = ReadFile("bmp/mtl/Grass.mtl");
    EXPECT_NE(saved.find("0.125"), std::string::npos);
    EXPECT_NE(saved.find("Meadow"), std::string::npos);

    // A write that cannot finish leaves the previous file whole.
    std::filesystem::create_directories("bmp/mtl/Grass.mtl.tmp/x");
    // The directory just made occupies the name of the temporary file, and its child keeps it from
    // being removed as an empty folder, so the save can't get as far as replacing the real file.
    v = 0.5f;
    SetPresetParamValue(kGrass, 1, GLOSS, &v, sizeof(v));
    EXPECT_FALSE(SavePreset(kGrass, 1));
    EXPECT_EQ(log.Count("Material Shader Preset can't be saved. (Path: bmp/mtl/) (File: Grass.mtl) (Preset: Dry)"), 1);
    EXPECT_EQ(ReadFile("bmp/mtl/Grass.mtl"), saved);
    std::filesystem::remove_all("bmp/mtl/Grass.mtl.tmp");

    // Reload reads the file again into the first block; re-preparing rebuilds every block.
    ASSERT_TRUE(ReloadPreset(kGrass, 1));
    // The unsaved 0.5 is gone and the value of the last successful save is back.
    EXPECT_FLOAT_EQ(Gloss(dry), 0.125f);
    // Set in memory only and never saved, so rebuilding the blocks has to bring back the 0.25 that
    // the file still holds for Meadow.
    float meadow = 2.0f;
    SetPresetParamValue(kGrass, 0, GLOSS, &meadow, sizeof(meadow));
    EXPECT_TRUE(ReprepareSharingMaterials(kGrass, 0));
    EXPECT_FLOAT_EQ(Gloss(meadowA), 0.25f);
    EXPECT_FLOAT_EQ(Gloss(meadowB), 0.25f);
    ReprepareAllPresets();
    // Rebuilding keeps the grouping: the same three presets are found again.
    EXPECT_EQ(CountPresets(kGrass), 3);

    std::filesystem::remove("level/Grass.mtl");
    // Without this the lookup could still answer from remembered paths and miss that the file has
    // been deleted.
    FlushDiskPathCache();
    EXPECT_FALSE(ReloadPreset(kGrass, 2));
    EXPECT_EQ(log.Count("Material Shader Preset can't be reloaded. (Path: level/)"), 1);
    // No preset has index 9, so there is nothing to save and the call reports failure.
    EXPECT_FALSE(SavePreset(kGrass, 9));
}

} // namespace

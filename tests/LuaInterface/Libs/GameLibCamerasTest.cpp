// Game library from Lua: view cameras, sectors and their layers, and the
// material shader presets' values as text.
#include "LibTestMachine.h"

#include "Engine3d/Engine/MaterialPresets.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShader.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/RenderEffect.h"
#include "Engine3d/Util/LooseDataFolder.h"
#include "Entities/Camera/CameraEntities.h"
#include "World/World.h"
#include "World/WorldServices.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// Checks view cameras, sector calls and material preset values as scripts see them. The base
// fixture installs a new world before the Lua machine starts and deletes it after the machine has
// stopped. A second fixture builds on it: it writes a preset file, hooks a block creator into the
// grass effect and creates a material, and only then runs the base setup. Its tests set a value as
// text and read it back, because a refused value raises no Lua error.
class GameLibCamerasTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts from default services, so hooks left by another test do not reach this world.
        WorldServices() = sWorldServices{};
        RegisterCameraEntities();
        world = new cWorld;
        SetWorld(world);
        m.Start();
        ASSERT_NE(nullptr, m.L);
    }
    void TearDown() override {
        m.Stop();
        delete world;
        SetWorld(nullptr);
        WorldServices() = sWorldServices{};
    }
    std::string E(const std::string& exprs) { return m.Eval(exprs); }
    LibTestMachine m;
    cWorld* world = nullptr;
};

TEST_F(GameLibCamerasTest, SetCamAnswersByViewAndEntityKind) {
    world->CreateEntity("Eye", 10, 0, 0, EntityType::FCam);
    world->CreateEntity("Rock", 0, 0, 0, EntityType::Entity);
    struct Case {
        const char* call;
        const char* result;
        const char* view0;
    } cases[] = {
        {"Game.SetCam(5, 'Eye')", "1", ""},   {"Game.SetCam(0, 'Rock')", "2", ""},
        {"Game.SetCam(0, 'Nobody')", "2", ""}, {"Game.SetCam(0, 'Eye')", "0", "Eye"},
        {"Game.SetCam(5, 'Eye')", "1", "Eye"}, {"Game.SetCam(0, '')", "0", ""},
    };
    // Rows run in order on one world. The answer is 0 when view 0 accepts the name, 2 when the
    // name is no camera or no entity, and 1 for view 5, which leaves view 0 alone: the fifth row
    // still finds Eye there from the fourth. An empty name clears the view.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(E(c.call), c.result);
        EXPECT_EQ(E("Game.GetCam(0)"), c.view0);
    }
    EXPECT_EQ(E("Game.GetCam(7)"), "");
    // The last row cleared the view, so the camera is set again for the distance checks.
    ASSERT_EQ(E("Game.SetCam(0, 'Eye')"), "0");
    // Eye stands at (10, 0, 0), so the offset to the point is (3, 4, 0) and its length 5.
    EXPECT_EQ(E("Game.GetMinCamDist(13, 4, 0)"), "5");
    // 0/0 is NaN in Lua; the call answers with nothing instead of a NaN distance.
    EXPECT_EQ(E("Game.GetMinCamDist(0/0, 4, 0)"), "");
    EXPECT_EQ(m.Number("Game.GetActiveCamDir().z"), 1.0);
}

TEST_F(GameLibCamerasTest, SectorCallsOnALevelWithoutSectorsChangeNothing) {
    // The length operator raises an error on nil, so these lines also show that empty tables are
    // returned.
    EXPECT_EQ(E("#Game.GetSectorLayersList(), #Game.GetSectorList(), #Game.GetPortalList()"), "0,0,0");
    EXPECT_EQ(E("#Game.GetSectorLayersListNames('Hall')"), "0");
    EXPECT_EQ(m.Run("Game.SetSector('Hall', false); Game.SetPortal('Door', false)"), "");
    EXPECT_EQ(m.Run("Game.SetSectorLayerEnable('Hall', 'Roof', true, false)"), "");
    EXPECT_TRUE(m.Logged("SetSectorLayerEnable: sector not found: Hall\n"));
}

// Material presets ------------------------------------------------------------------------

using namespace Render;

uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
// A word other than "Wind" turns into 0 through atoi, so this converter cannot report bad text by
// itself.
int ModeFromText(const char* t) {
    return std::strcmp(t, "Wind") == 0 ? 2 : std::atoi(t);
}
// Only 2 has a name. The empty text for other values makes the library fall back to the number.
const char* ModeText(int v) {
    return v == 2 ? "Wind" : "";
}
// The row order is the parameter index scripts pass, from 0 for Diffuse to 4 for Lit. The row with
// the null name ends the table.
const MatParamDesc kTable[] = {
    {"Diffuse", MATPARAM_MAPAMAT, {}, nullptr, nullptr},
    {"Gloss", MATPARAM_FLOAT, {Bits(0.5f), Bits(0.0f), Bits(2.0f), Bits(0.1f)}, nullptr, nullptr},
    {"Mode", MATPARAM_INT, {0, Bits(0.0f), Bits(3.0f), 0}, ModeFromText, ModeText},
    {"Tint", MATPARAM_COLOR, {}, nullptr, nullptr},
    {"Lit", MATPARAM_BOOL, {}, nullptr, nullptr},
    {nullptr, 0, {}, nullptr, nullptr},
};
// Scripts count shader types from 0, one below the constant.
constexpr int kGrass = SHADER_TYPE_GRASS - 1;

// Called for a grass material to attach a block described by kTable, then fills it from the preset
// the material names.
bool CreateBlock(CMaterial* material) {
    material->shaderData = new CMaterialShader(kTable);
    material->shaderData->LoadPreset(material->GetTextureName(MAT_SLOT_DIFFUSE), material->shaderTypeName.c_str(),
                                     material->presetName.c_str());
    return true;
}

class MatShaderPresetTextTest : public GameLibCamerasTest {
protected:
    // The order matters: the file must exist and the cache be empty before the material loads its
    // preset, and CreateBlock must be hooked in before CreateMaterial.
    void SetUp() override {
        std::filesystem::create_directories("bmp/mtl");
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // anything reads it.
        std::ofstream("bmp/mtl/Grass.mtl") << "[Meadow]\nGloss = 0.25\nMode = Wind\n";
        FreePresetCache();
        SetMaterialShaderEffect(GetShaderTypeEffect(SHADER_TYPE_GRASS), CreateBlock, nullptr);
        CMaterial t;
        t.SetShaderType("Grass");
        t.presetName = "$Meadow";
        t.SetTexture(MAT_SLOT_DIFFUSE, "a.tga");
        grass = CreateMaterial(&t, false);
        GameLibCamerasTest::SetUp();
    }
    void TearDown() override {
        // The machine and the world go first, while the material they may use still exists; the
        // effect hook and the cache follow.
        GameLibCamerasTest::TearDown();
        GetGlobalMaterialList().Delete(grass);
        SetMaterialShaderEffect(GetShaderTypeEffect(SHADER_TYPE_GRASS), nullptr, nullptr);
        FreePresetCache();
    }
    std::string Get(int param) { return E("Game.GetMatShaderPresetParam(" + std::to_string(kGrass) + ", 0, " +
                                          std::to_string(param) + ")"); }
    // Returns the Lua error text, not the outcome: it is empty for a refused value too, so callers
    // read the value back with Get.
    std::string Set(int param, const std::string& text) {
        return m.Run("Game.SetMatShaderPresetParam(" + std::to_string(kGrass) + ", 0, " + std::to_string(param) +
                     ", '" + text + "')");
    }
    LooseDataFolder folder;
    CMaterial* grass = nullptr;
};

TEST_F(MatShaderPresetTextTest, FloatTextureAndNamedValuesRoundTripAsPresetText) {
    EXPECT_EQ(E("Game.GetMatShaderList()[9]"), "Grass");
    EXPECT_EQ(E("#Game.GetMatShaderPresetList(" + std::to_string(kGrass) + ")"), "1");
    // Lua lists start at 1, so entry 2 is parameter 1.
    EXPECT_EQ(E("Game.GetMatShaderPresetParamList(" + std::to_string(kGrass) + ", 0)[2]"), "Gloss#FLOAT");
    EXPECT_EQ(Get(1), "0.250000");
    EXPECT_EQ(Set(1, "1.5"), "");
    EXPECT_EQ(Get(1), "1.500000");
    // This preset lives in the presets' folder: "$" + a path below it reads back relative.
    EXPECT_EQ(Set(0, "$rock/moss.tga"), "");
    EXPECT_EQ(Get(0), "rock/moss.tga");
    // Writing back the text just read must not change it, although it no longer carries the "$".
    EXPECT_EQ(Set(0, Get(0)), "");
    EXPECT_EQ(Get(0), "rock/moss.tga");
    EXPECT_EQ(Get(2), "Wind");
    // 1 has no name in ModeText, so it reads back as a number where 2 reads as "Wind".
    EXPECT_EQ(Set(2, "1"), "");
    EXPECT_EQ(Get(2), "1");
    EXPECT_EQ(Set(2, "Wind"), "");
    EXPECT_EQ(Get(2), "Wind");
    EXPECT_EQ(Set(3, "1 0.5 0.25 1"), "");
    EXPECT_EQ(Get(3), "1.000000 0.500000 0.250000 1.000000");
    EXPECT_EQ(Set(4, "true"), "");
    EXPECT_EQ(Get(4), "true");
}

TEST_F(MatShaderPresetTextTest, TextThatDoesNotParseOrIndicesOutOfRangeChangeNothing) {
    const struct {
        int param;
        const char* text;
    } bad[] = {{1, "fast"}, {1, "1.5 2"}, {3, "1 0.5"}, {4, "yes"}, {2, "Storm"}, {1, ""}};
    for (const auto& b : bad) {
        SCOPED_TRACE(b.text);
        // Compared with the value before the call, so each row holds whatever the preset contains.
        const std::string before = Get(b.param);
        EXPECT_EQ(Set(b.param, b.text), "");
        EXPECT_EQ(Get(b.param), before);
    }
    EXPECT_TRUE(m.Logged("SetMatShaderPresetParam: 'fast' is no FLOAT value"));
    // Longer than the 256-byte value text: refused, not cut.
    const std::string before = Get(0);
    EXPECT_EQ(Set(0, std::string(300, 'a')), "");
    EXPECT_EQ(Get(0), before);
    // Type, preset and parameter outside their ranges (type 0 has no presets here).
    for (const char* args : {"-1, 0, 1", "16, 0, 1", "0, 0, 1"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(E(std::string("Game.GetMatShaderPresetParam(") + args + ")"), "");
    }
    // The file defines one preset, so index 1 is past the end; likewise 5 is past the last
    // parameter, 4.
    EXPECT_EQ(E("Game.GetMatShaderPresetParam(" + std::to_string(kGrass) + ", 1, 1)"), "");
    EXPECT_EQ(E("Game.GetMatShaderPresetParam(" + std::to_string(kGrass) + ", 0, 5)"), "");
    EXPECT_EQ(E("Game.GetMatShaderPresetParamComboList(" + std::to_string(kGrass) + ", 0, 1)"), "");
    // Mode runs from 0 to 3, which makes four choices; Gloss above has no names and gives no list.
    EXPECT_EQ(E("#Game.GetMatShaderPresetParamComboList(" + std::to_string(kGrass) + ", 0, 2)"), "4");
}

} // namespace

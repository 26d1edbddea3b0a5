// Map sector presets over the sample level's sectors and layers: creation
// from the scene graph, applying (with the wide-screen variant), the
// per-frame choice from the follow camera's fixed camera or a forced name,
// the tag stream read back whole and cut, the editor's operations and the
// save that keeps the flags when the scripts cannot save.
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Engine/WorldMesh.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Util/LooseDataFolder.h"
#include "Entities/Camera/FixedCamera.h"
#include "Entities/Camera/ScenePresets.h"
#include "Entities/ObjEntity.h"
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/LuaSingleTable.h"
#include "World/WorldTestUtil.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The names of the sample level's sectors, each looked up by name in the tests, so their order
// here carries no meaning. SetUp asserts that the level holds five sectors.
const char* const kRooms[] = {"Sector1", "Sector2", "Sector3", "Sector4", "Courtyard(+sky_sector)"};

// Each test starts with the sample level loaded and an empty preset manager. The manager is held
// outside the fixture: sectors is only a pointer to it, and DeletePresetManagers frees what it
// points at. A test that calls that function halfway must fetch the pointer again before using it.
class SectorPresetTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The level is loaded below from a relative path, so the sample files have to be in the
        // current folder before Load runs.
        ASSERT_FALSE(m3dw::WriteSampleData(".").empty());
        level = new CMundo;
        ASSERT_TRUE(level->Load("Levels/Menu/Map/Map3D.m3d"));
        ASSERT_EQ(GetSectorCount(), 5);
        // Fetched after the level is loaded, because CreatePreset takes its sectors and layers
        // from the level's scene graph.
        sectors = GetSectorPresetManager();
    }
    void TearDown() override {
        // Undoes SetUp in reverse: presets first, then the level, and the base fixture last.
        DeletePresetManagers();
        delete level;
        WorldTest::TearDown();
    }
    // Reads the flags of the level itself, not those stored in a preset, so it shows what applying
    // has written. It also expects visible and shadow to be equal; a layer with differing flags
    // has to be read through GetSectorLayerFlags directly. An unknown sector or layer records a
    // failure.
    static bool Visible(const char* sector, const char* layer) {
        const int s = FindSectorByName(sector);
        bool visible = false, shadow = false;
        EXPECT_TRUE(GetSectorLayerFlags(s, FindSectorLayer(s, layer), &visible, &shadow)) << sector << layer;
        EXPECT_EQ(visible, shadow);
        return visible;
    }
    LooseDataFolder folder;
    CMundo* level = nullptr;
    CSectorPresetManager* sectors = nullptr;
};

TEST_F(SectorPresetTest, CreationTakesTheLevelsLayersDefaultOnOthersOff) {
    // Both presets are created with the same second argument, so the name "default" alone decides
    // that its layers start on while Gate's start off.
    CSectorPreset* def = sectors->CreatePreset("default", false);
    CSectorPreset* gate = sectors->CreatePreset("Gate", false);
    ASSERT_TRUE(def && gate);
    // Sorted without regard to case, whatever the scene graph's order.
    const std::vector<std::string> sorted = {"Courtyard(+sky_sector)", "Sector1", "Sector2", "Sector3", "Sector4"};
    EXPECT_EQ(gate->GetSectorNames(), sorted);
    for (const char* room : kRooms) {
        SCOPED_TRACE(room);
        CPresetSector* s = gate->GetSector(room);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->GetLayerCount(), 2);
        EXPECT_STREQ(s->GetLayerByIndex(0)->name, "_Elements_");
        EXPECT_STREQ(s->GetLayerByIndex(1)->name, "_MapLayer0_");
        // sectorIndex is the level's own index of the room, not its place in the sorted list. A
        // preset's sector list may therefore be sorted freely and still address the right sector.
        EXPECT_EQ(s->GetLayerByIndex(1)->sectorIndex, FindSectorByName(room));
        EXPECT_EQ(s->GetLayerByIndex(1)->layerIndex, 1);
        for (int l = 0; l < 2; ++l) {
            EXPECT_FALSE(s->GetLayerByIndex(l)->bVisible || s->GetLayerByIndex(l)->bShadow);
            const CPresetSectorLayer* d = def->GetSector(room)->GetLayerByIndex(l);
            EXPECT_TRUE(d->bVisible && d->bShadow);
        }
    }
    // A name that exists, in any case, gives the existing preset unchanged.
    gate->SetLayerProperties("Sector4", "_MapLayer0_", true, false);
    EXPECT_EQ(sectors->CreatePreset("Gate", true), gate);
    EXPECT_EQ(sectors->CreatePreset("GATE", false), gate);
    EXPECT_FALSE(gate->bScenePreset);
    EXPECT_TRUE(sectors->GetLayer("Gate", "Sector4", "_MapLayer0_")->bVisible);
    EXPECT_EQ(sectors->GetPresetCount(), 2);
    // Unknown names give none and change nothing.
    EXPECT_EQ(sectors->GetLayer("Gate", "Sector9", "_MapLayer0_"), nullptr);
    EXPECT_EQ(sectors->GetLayer("Nope", "Sector4", "_MapLayer0_"), nullptr);
    // An unknown layer name under a known sector: the call has nothing to write and must simply
    // return.
    gate->SetLayerProperties("Sector4", "_Nothing_", true, true);
}

TEST_F(SectorPresetTest, ApplyingWritesTheLayersAndTheWideVariantServesWideScreens) {
    sectors->CreatePreset("default", false);
    CSectorPreset* gate = sectors->CreatePreset("Gate", false);
    // With every layer on but one, the test can tell a layer switched off by the preset from one
    // that it leaves visible.
    gate->SetAllLayers(true);
    gate->SetLayerProperties("Sector4", "_MapLayer0_", false, false);
    sectors->ApplyPreset("Gate");
    EXPECT_FALSE(Visible("Sector4", "_MapLayer0_"));
    EXPECT_TRUE(Visible("Sector3", "_MapLayer0_"));
    EXPECT_STREQ(sectors->appliedName, "Gate");
    // Applying writes both ways: "default" switches the layer that Gate has just hidden back on.
    sectors->ApplyPreset("default");
    EXPECT_TRUE(Visible("Sector4", "_MapLayer0_"));

    // The wide variant is tied to its preset by name, "EF_" in front of "Gate". It hides Sector1's
    // layer where Gate hides Sector4's, so the hidden room tells which of the two was applied.
    CSectorPreset* wide = sectors->CreatePreset("EF_Gate", false);
    wide->SetAllLayers(true);
    wide->SetLayerProperties("Sector1", "_MapLayer0_", false, false);
    // The variable may not be registered, in which case only the narrow case runs. Its value
    // outlives this test, so it is saved here and put back at the end.
    cBGvar* eyefinity = static_cast<cBGvar*>(FindGvar("IsEyefinity"));
    const bool saved = eyefinity && eyefinity->GetValue();
    struct Case {
        bool wideScreen;
        bool sector1, sector4;
    } cases[] = {{false, true, false}, {true, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wideScreen);
        if (!eyefinity && c.wideScreen)
            continue;
        if (eyefinity)
            eyefinity->SetValue(c.wideScreen);
        // "default" switches every layer on first, so a layer found hidden afterwards was hidden
        // in this round and is not left over from the previous one.
        sectors->ApplyPreset("default");
        sectors->ApplyPreset("Gate");
        EXPECT_EQ(Visible("Sector1", "_MapLayer0_"), c.sector1);
        EXPECT_EQ(Visible("Sector4", "_MapLayer0_"), c.sector4);
        // The applied name stays the one asked for: even when EF_Gate supplies the flags, "Gate"
        // is recorded.
        EXPECT_STREQ(sectors->appliedName, "Gate");
    }
    if (eyefinity)
        eyefinity->SetValue(saved);
}

// A walker for the follow camera to follow.
class Walker : public cObjEntity {
public:
    using cObjEntity::cObjEntity;
    // Adds WalkChar to the type hashes that the base class already answers for.
    bool IsTypeHash(uint32_t hash) const override {
        return hash == EntityType::WalkChar || cObjEntity::IsTypeHash(hash);
    }
    int GetTeam() const override { return 0; }
};

TEST_F(SectorPresetTest, TheFrameFollowsTheFixedCameraOrTheForcedName) {
    sectors->CreatePreset("default", false);
    sectors->CreatePreset("Gate", false)->SetAllLayers(true);
    // These writes change the preset only. The level's layer follows when Update applies the
    // preset.
    sectors->GetLayer("Gate", "Sector4", "_MapLayer0_")->bVisible = false;
    sectors->GetLayer("Gate", "Sector4", "_MapLayer0_")->bShadow = false;
    // Makes the entity named Hero player 0 and gives -1, no player, for all others. strcmp returns
    // 0 on a match, hence the order of the two results.
    WorldServices().playerIndex = [](cEntity* e) { return std::strcmp(e->GetName(), "Hero") ? -1 : 0; };
    Walker* hero = new Walker("Hero", 0, 0, 0);
    // The cast is unchecked, so the type hash passed to CreateEntity must belong to the class
    // named in the cast.
    auto* cam = static_cast<cFollowCamEntity*>(world->CreateEntity("Eye", 0, 0, 0, EntityType::FCam));
    cam->SetTarget(hero);
    world->SetCamera(0, "Eye");

    // Forced, with no fixed camera: the forced preset.
    sectors->SetForcedPreset("Gate");
    sectors->Update();
    EXPECT_FALSE(Visible("Sector4", "_MapLayer0_"));
    // A fixed camera naming none takes "default", and wins over the forced one.
    auto* fixed = static_cast<cFixedViewCameraEntity*>(world->CreateEntity("GateCam", 0, 0, 0, EntityType::FixCam));
    cam->SetFixedCamera(fixed);
    sectors->Update();
    EXPECT_STREQ(sectors->appliedName, "default");
    EXPECT_TRUE(Visible("Sector4", "_MapLayer0_"));
    // The forced name was Gate too. Replacing it leaves the fixed camera as the only source of
    // "Gate" in the next step.
    sectors->SetForcedPreset("NONE");
    fixed->SetSectorPreset("Gate");
    sectors->Update();
    EXPECT_FALSE(Visible("Sector4", "_MapLayer0_"));
    // The same preset again is no work: a change made meanwhile stays.
    SetSectorLayerFlags(FindSectorByName("Sector4"), 1, true, true);
    sectors->Update();
    EXPECT_TRUE(Visible("Sector4", "_MapLayer0_"));
    // Scene presets effective holds the forced name back.
    cam->SetFixedCamera(nullptr);
    world->SetCamera(0, "");
    // With this flag set, the forced "default" is not applied, so appliedName still holds Gate
    // from the earlier step.
    sectors->scenePresetsEffective = true;
    sectors->SetForcedPreset("default");
    sectors->Update();
    EXPECT_STREQ(sectors->appliedName, "Gate");
}

// Writes two presets to the file in the order LoadPresets expects: name, scene flag, begin tag,
// then sector, layer, visible and shadow for each entry, and an end tag. cutBegin leaves out the
// second begin tag only, so the first preset stays whole. TargetFile keeps the name, which the
// LoadFile calls after it depend on. A failed ASSERT here leaves this function but not the test
// that called it.
void WritePresets(const char* file, bool cutBegin = false) {
    cSingleTable& t = SharedSingleTable();
    t.TargetFile = file;
    ASSERT_TRUE(t.BeginWrite());
    t.WriteString("Gate");
    t.WriteBool(false);
    t.WriteBegin();
    t.WriteString("Sector4");
    t.WriteString("_MapLayer0_");
    t.WriteBool(true);
    t.WriteBool(false);
    t.WriteString("Sector2");
    t.WriteString("_Elements_");
    t.WriteBool(true);
    t.WriteBool(true);
    t.WriteEnd();
    // Longer than a text may be: 400 characters go in and 255 are expected back as the preset's
    // name.
    t.WriteString(std::string(400, 'L').c_str());
    t.WriteBool(true);
    if (!cutBegin)
        t.WriteBegin();
    t.WriteString("Sector1");
    t.WriteString("_MapLayer0_");
    t.WriteBool(true);
    t.WriteBool(true);
    t.WriteEnd();
    ASSERT_TRUE(t.EndWrite());
}

TEST_F(SectorPresetTest, TheTagStreamReadsBackAndStopsAtTheFirstWrongTag) {
    WritePresets("presets.bin");
    cSingleTable& t = SharedSingleTable();
    ASSERT_TRUE(t.LoadFile());
    // The input must be loaded before this call and is freed by the caller afterwards. The file
    // name passed here serves the error message: further down, the same name is reported for data
    // that came from memory.
    EXPECT_TRUE(sectors->LoadPresets(t, "presets.bin"));
    ASSERT_EQ(sectors->GetPresetCount(), 2);
    CPresetSectorLayer* l = sectors->GetLayer("Gate", "Sector4", "_MapLayer0_");
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->bVisible);
    EXPECT_FALSE(l->bShadow);
    EXPECT_TRUE(sectors->GetLayer("Gate", "Sector2", "_Elements_")->bShadow);
    // The stream names this layer only under the second preset, so in Gate it keeps the off state
    // that creation gave it.
    EXPECT_FALSE(sectors->GetLayer("Gate", "Sector1", "_MapLayer0_")->bVisible);
    // Texts are bounded at 255 characters.
    const std::string longName(255, 'L');
    CSectorPreset* second = sectors->GetPresetByIndex(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(std::string(second->name), longName);
    EXPECT_TRUE(second->bScenePreset);
    EXPECT_TRUE(second->GetSector("Sector1")->GetLayer("_MapLayer0_")->bShadow);
    t.FreeInput();

    // Cut in the middle of the second preset, or without its begin tag: the
    // first preset stays, the reading stops with the file's name.
    std::ifstream in("presets.bin", std::ios::binary);
    // The extra parentheses around the first iterator are needed; without them the line would
    // declare a function instead of a vector.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Frees all presets, so l and second point at nothing from here on. The manager fetched next
    // starts with an empty list, which keeps the first reading from passing for the second.
    DeletePresetManagers();
    sectors = GetSectorPresetManager();
    // Emptied so that the count below covers this reading alone.
    lines.clear();
    ASSERT_TRUE(t.LoadMemory(bytes.data(), int(bytes.size()) - 20));
    EXPECT_FALSE(sectors->LoadPresets(t, "presets.bin"));
    EXPECT_EQ(CountLines("Error in presets.bin"), 1);
    EXPECT_NE(sectors->GetLayer("Gate", "Sector4", "_MapLayer0_"), nullptr);
    t.FreeInput();

    WritePresets("nobegin.bin", true);
    DeletePresetManagers();
    sectors = GetSectorPresetManager();
    ASSERT_TRUE(t.LoadFile());
    EXPECT_FALSE(sectors->LoadPresets(t, "nobegin.bin"));
    EXPECT_EQ(CountLines("Error in nobegin.bin"), 1);
    EXPECT_EQ(sectors->GetPresetCount(), 1) << "the preset read before the fault stays, the faulty one is not made";
    EXPECT_TRUE(sectors->GetLayer("Gate", "Sector4", "_MapLayer0_")->bVisible);
    t.FreeInput();
}

TEST_F(SectorPresetTest, EditorOperationsAndAFailedSaveKeepsTheFlags) {
    sectors->CreatePreset("default", false);
    CSectorPreset* gate = sectors->CreatePreset("Gate", false);
    // No preset is called "Made" yet: the manager creates it, sets the one layer and records it as
    // applied.
    sectors->SetLayerProperties("Made", "Sector2", "_MapLayer0_", true, true);
    EXPECT_STREQ(sectors->appliedName, "Made");
    EXPECT_TRUE(sectors->GetLayer("Made", "Sector2", "_MapLayer0_")->bVisible);
    // Writes the preset and the level in one call. The two flags differ, so the level is read
    // directly here, not through Visible.
    sectors->SetWorldAndPresetLayer("Gate", "Sector3", "_MapLayer0_", false, true);
    // Both start as the opposite of what is expected, so a call that wrote nothing would fail the
    // checks.
    bool visible = true, shadow = false;
    GetSectorLayerFlags(FindSectorByName("Sector3"), 1, &visible, &shadow);
    EXPECT_FALSE(visible);
    EXPECT_TRUE(shadow);
    EXPECT_TRUE(gate->GetSector("Sector3")->GetLayer("_MapLayer0_")->bShadow);

    // Nothing counts layer pixels outside a drawn frame: capture clears them.
    sectors->GetLayer("Gate", "Sector1", "_MapLayer0_")->bVisible = true;
    // The capture overwrites Gate, the preset edited last. "Made" and "default" still have the
    // flags checked after the save.
    sectors->CaptureApplied();
    EXPECT_FALSE(sectors->GetLayer("Gate", "Sector1", "_MapLayer0_")->bVisible);
    EXPECT_EQ(sectors->GetDefaultLayerCoverage("Sector1", "_MapLayer0_"), 0.0f);

    // No script machine: the save cannot run and every flag comes back.
    lines.clear();
    EXPECT_FALSE(sectors->Save());
    EXPECT_EQ(CountLines("Error accediendo al objeto lua MapSectorPresets"), 1);
    EXPECT_TRUE(sectors->GetLayer("default", "Sector4", "_Elements_")->bVisible);
    EXPECT_TRUE(sectors->GetLayer("Made", "Sector2", "_MapLayer0_")->bShadow);

    // Level mode purges every preset but "default", which becomes the applied one.
    sectors->PurgeModePresets();
    EXPECT_EQ(sectors->GetPresetCount(), 1);
    EXPECT_STREQ(sectors->appliedName, "default");
    sectors->DeletePreset("default");
    EXPECT_EQ(sectors->GetPresetCount(), 0);
    // Purging an empty list creates "default" anew with its layers on, so a level always has a
    // preset to fall back on after a purge.
    sectors->PurgeModePresets();
    ASSERT_NE(sectors->FindPreset("default"), nullptr);
    EXPECT_TRUE(sectors->GetLayer("default", "Sector1", "_MapLayer0_")->bVisible);
}

TEST_F(SectorPresetTest, TheListHoldsTwoHundredPresets) {
    // Fills the list to its limit with P0 to P199.
    for (int i = 0; i < CSectorPresetManager::kMaxPresets; ++i)
        ASSERT_NE(sectors->CreatePreset(("P" + std::to_string(i)).c_str(), false), nullptr);
    lines.clear();
    // The preset over the limit is refused with null and one warning, so callers have to be ready
    // for a null result.
    EXPECT_EQ(sectors->CreatePreset("OneMore", false), nullptr);
    EXPECT_EQ(CountLines("WARNING : SectorPreset: 200 presets already, 'OneMore' refused"), 1);
    // An existing name is looked up before the limit is checked, so P7 is still returned from a
    // full list.
    EXPECT_NE(sectors->CreatePreset("P7", false), nullptr);
}

TEST_F(SectorPresetTest, ScriptFunctionsOfPresetsAndSectors) {
    CSectorPreset* gate = sectors->CreatePreset("Gate", false);
    sArgCollection args{};
    // The writer appends to args in call order, which must match the parameter order of the
    // function called: sector, layer, visible, shadow. The two flags travel as the integers 1 and
    // 0.
    cScriptArgsWriter w(&args);
    w.WriteString("Sector4");
    w.WriteString("_MapLayer0_");
    w.WriteInt(1);
    w.WriteInt(0);
    // The complete call returns 0. The calls below, given null arguments, return 1 and must not
    // touch the null pointers.
    EXPECT_EQ(gate->CallFunction("SetLayerProperties", &args, nullptr), 0);
    CPresetSectorLayer* l = sectors->GetLayer("Gate", "Sector4", "_MapLayer0_");
    EXPECT_TRUE(l->bVisible);
    EXPECT_FALSE(l->bShadow);
    for (const char* fn : {"GetSector", "SetLayerProperties", "GetSectorNames"})
        EXPECT_EQ(gate->CallFunction(fn, nullptr, nullptr), 1) << fn;
    EXPECT_EQ(gate->GetSector("Sector4")->CallFunction("GetLayer", nullptr, nullptr), 1);
    EXPECT_STREQ(gate->GetDescription(), "Gate preset");
    EXPECT_STREQ(l->GetDescription(), "_MapLayer0_ layer");
    bool b = true;
    // The last argument makes this a write: bShadow was false above and takes the value of b. A
    // read would have left it false.
    EXPECT_TRUE(l->AccessBool("bShadow", &b, true));
    EXPECT_TRUE(l->bShadow);
}

} // namespace

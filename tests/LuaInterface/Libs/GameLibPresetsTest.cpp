// Game library from Lua: environment presets built and read through their
// methods and members, and sector presets read from the shared tag stream
// that the scripts wrote.
#include "LibTestMachine.h"

#include "Engine3d/Util/LooseDataFolder.h"
#include "Entities/Camera/ScenePresets.h"
#include "Global/Gvar/Gvar.h"

namespace {

// The variable carries the name of the preset property EnvLibSky and starts at 1, so the 0.75 read
// at the end can only come from the applied preset.
cFGvar g_sky("EnvLibSky", 1.0f, 0, "environment library test");

// Run executes a Lua chunk and returns its error text, empty on success, while Eval returns the
// results of an expression list as text joined by commas.
class GameLibPresetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m.Start();
        ASSERT_NE(nullptr, m.L);
    }
    // The scripts stop first, because globals such as p still refer to presets that the managers
    // hold.
    void TearDown() override {
        m.Stop();
        DeletePresetManagers();
    }
    std::string E(const std::string& exprs) { return m.Eval(exprs); }
    LooseDataFolder folder;
    LibTestMachine m;
};

TEST_F(GameLibPresetsTest, EnvironmentPresetsFromScripts) {
    ASSERT_EQ(m.Run("Game.InitializeEnviroment()\n"
                    "p = Game.CreateEnviromentPreset('default', false)\n"
                    "p:AddProperty('EnvLibSky', 'EP_FLOAT', 0.25)\n"
                    "p:AddProperty('EnvLibFog', 'EP_COLOR', 1, 2, 3, 4)\n"
                    "p:AddProperty('EnvLibOn', 'EP_BOOL', 0.5)\n"
                    "Game.AddMinMaxStepValues('EnvLibSky', V3D(0, 4, 0.5))"),
              "");
    EXPECT_EQ(E("p.name, p.PropertyCount, Game.GetEnviromentPresetCount(), Game.GetEnviromentPreset(0).name"),
              "default,3,1,default");
    EXPECT_EQ(E("p:GetProperty(0).name, p:GetProperty(0).type, p:GetProperty(0).value"), "EnvLibSky,EP_FLOAT,0.25");
    // A boolean property reads as 0 or 1: the 0.5 given at creation reads as 0, and the 3 assigned
    // later reads as 1.
    EXPECT_EQ(E("p:GetProperty(1).value.z, p:GetProperty(2).value, p:GetProperty(2).bSynch"), "3,0,true");
    // Indices count from 0, so with three properties 3 is the first one past the end; the answer
    // is nil and not a script error.
    EXPECT_EQ(E("p:GetProperty(3), Game.GetEnviromentPreset(4)"), "nil,nil");
    // ModifyProperty names EP_INTEGER while the property is EP_FLOAT, so its 9 is not taken and
    // the assigned 0.75 stays.
    ASSERT_EQ(m.Run("p:GetProperty(0).value = 0.75\n"
                    "p:GetProperty(2).value = 3\n"
                    "p:ModifyProperty('EnvLibSky', 'EP_INTEGER', 9)"),
              "");
    EXPECT_EQ(E("p:GetProperty(0).value, p:GetProperty(2).value"), "0.75,1");
    EXPECT_EQ(GetEnvironmentPresetManager()->GetRange("EnvLibSky")->maximum, 4.0f);
    // Forced at once, the preset reaches its variable through the frame's update
    // (here with no camera of a view: nothing is applied).
    ASSERT_EQ(m.Run("Game.ForceEnviromentPreset('default', 0)"), "");
    EXPECT_STREQ(GetEnvironmentPresetManager()->forcedName, "default");
    // Forcing has only recorded the name so far; this direct call carries the 0.75 into the
    // variable.
    GetEnvironmentPresetManager()->ApplyPreset("default");
    EXPECT_EQ(g_sky.GetValue(), 0.75f);
    ASSERT_EQ(m.Run("Game.ClearForcedEnviromentPreset(0)"), "");
    EXPECT_STREQ(GetEnvironmentPresetManager()->forcedName, "NONE");
}

TEST_F(GameLibPresetsTest, SectorPresetsFromTheSharedTagStream) {
    // LoadSectorPreset takes no file name: it reads the TargetFile of the same single table that
    // wrote the records. A record is a name, the ScenePreset flag and a begin/end pair, empty
    // here.
    ASSERT_EQ(m.Run("local t = Game.GetSingleTable()\n"
                    "t.TargetFile = 'sectors.bin'\n"
                    "t:OpenFileOut()\n"
                    "t:WriteString('Gate') t:WriteBoolean(false) t:WriteBegin() t:WriteEnd()\n"
                    "t:WriteString('Shot') t:WriteBoolean(true) t:WriteBegin() t:WriteEnd()\n"
                    "t:CloseFileOut()\n"
                    "Game.LoadSectorPreset()"),
              "");
    EXPECT_EQ(E("table.concat(Game.GetSectorPresetNames(), ' ')"), "Gate Shot") << LibTestMachine::Log();
    EXPECT_EQ(E("Game.GetSectorPreset('Shot').ScenePreset, Game.GetSectorPreset('Gate').ScenePreset"), "true,false");
    EXPECT_EQ(E("Game.GetSectorPreset('Nope'), Game.GetSectorLayer('Gate', 'S', 'L')"), "nil,nil");
    // Names match without regard to case, so 'gate' finds the existing Gate instead of adding a
    // third preset.
    EXPECT_EQ(E("Game.CreateSectorPreset('gate').name"), "Gate");
    ASSERT_EQ(m.Run("Game.ApplySectorPreset('Shot')"), "");
    EXPECT_STREQ(GetSectorPresetManager()->forcedName, "Shot");
    // A file that is not there ends the reading with its name.
    ASSERT_EQ(m.Run("Game.GetSingleTable().TargetFile = 'missing.bin'\nGame.LoadSectorPreset()"), "");
    // The failed load leaves the two presets read before in place.
    EXPECT_EQ(E("#Game.GetSectorPresetNames()"), "2");
    EXPECT_TRUE(m.Logged("Error in missing.bin"));
}

} // namespace

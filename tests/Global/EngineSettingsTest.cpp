// The settings of the layers below the registry (memory pools, debug output,
// process settings, platform services, save cipher, render device) are
// variables over their owners' storage; the cipher key is write-only.
#include "Engine3d/Render/RenderDevice.h"
#include "Main/Debug/DebugOutput.h"
#include "Main/Debug/DebugVars.h"
#include "platform/crash/ProcessSettings.h"
#include "platform/savecipher/SaveCipher.h"
#include "platform/steam/SteamServices.h"

#include "GvarTableCheck.h"

#include <string>

namespace {

// Short forms of the type codes, to keep the table rows on one line.
const int I = GVAR_TYPE_INT, F = GVAR_TYPE_FLOAT, B = GVAR_TYPE_BOOL, S = GVAR_TYPE_STRING;

// A row holds the name, type code, flags and a value written as text, also for numbers and bools.
// Rows with flags 0 belong to neither configuration file.
const GvarRow kRows[] = {
    {"FixMemBlockTolerance", I, 0, "0"},
    {"debug", I, GV_COMMAND, "0"},
    {"DebugLineArrowL", F, 0, "5"},
    {"DebugLineArrowH", F, 0, "30"},
    {"ProcessPriority", S, 0, "Normal"},
    {"ThreadAffinity", I, 0, "1"},
    {"SaveCipherKey", S, GV_SECRET, ""},
    {"UseSteamCloud", B, GV_COMMAND, "true"},
    {"SteamInitialized", B, 0, "false"},
    {"SteamAchievementsInitialized", B, 0, "false"},
    {"SteamOverlayActivated", B, 0, "false"},
    {"IsSteamOverlayEnabled", B, 0, "true"},
    {"SteamVersion", I, 0, "1"},
    {"ConfigVersion", I, GV_PRG_CFG, "1"},
    {"UnlockedAchievements1", I, GV_CONSOLE, "0"},
    {"UnlockedAchievements2", I, GV_CONSOLE, "0"},
    {"Achievements1Status", I, GV_CONSOLE, "0"},
    {"Achievements2Status", I, GV_CONSOLE, "0"},
    {"R_ShadowMaps", I, GV_PRG_CFG, "1"},
    {"R_ShadowMapsSize", I, GV_PRG_CFG | GV_COMMAND, "587"},
    {"RT_PixelMotionBlur", I, GV_PRG_CFG, "1"},
    {"R_ShadowMapsSelfBias", F, 0, "0"},
    {"RT_AOIntensity", F, 0, "60"},
    {"R_DrawFrame", I, 0, "1"},
    {"RenderGameVersion", S, 0, "0"},
    {"RenderGameVersionInMenu", S, 0, "0"},
};

TEST(EngineSettings, EveryLowerLayerSettingIsAVariable) {
    CheckGvarTable(kRows);
}

TEST(EngineSettings, VariablesWorkThroughTheOwnersStorage) {
    // Guarded values go through the owner's accessors, checks included.
    auto* tolerance = static_cast<cIGvar*>(FindGvar("FixMemBlockTolerance"));
    // A negative tolerance is accepted and stored as 0, not refused: the call returns true, and
    // only the value read back shows the limit.
    ASSERT_TRUE(tolerance->SetValue(-3));
    EXPECT_EQ(tolerance->GetValue(), 0);
    auto* level = static_cast<cIGvar*>(FindGvar("debug"));
    // Checked in both directions, a write by the owner seen through the variable and the reverse,
    // which a variable holding its own copy would fail.
    SetDebugLevel(2);
    EXPECT_EQ(level->GetValue(), 2);
    level->SetValue(0);
    EXPECT_EQ(GetDebugLevel(), 0);
    auto* priority = static_cast<cSGvar*>(FindGvar("ProcessPriority"));
    priority->SetValue("High");
    EXPECT_EQ(GetProcessPriorityVar(), "High");
    // Also puts the shared setting back; the listing test below looks for "Normal".
    SetProcessPriorityVar("Normal");
    EXPECT_STREQ(priority->GetValue(), "Normal");
    auto* cloud = static_cast<cBGvar*>(FindGvar("UseSteamCloud"));
    cloud->SetValue(false);
    EXPECT_FALSE(GetSteamVars().UseSteamCloud.load());
    cloud->SetValue(true);
    // Unsigned masks keep all 32 bits.
    GetSteamVars().UnlockedAchievements2 = 0x80000001u;
    // The mask is 2147483649, above the largest int, and reads back as -2147483647. The bits are
    // the same, with the highest and the lowest still set.
    EXPECT_EQ(static_cast<cIGvar*>(FindGvar("UnlockedAchievements2"))->GetValue(), int(0x80000001u));
    GetSteamVars().UnlockedAchievements2 = 0;
    // Render values and the preset defaults share the render device's structs.
    auto* size = static_cast<cIGvar*>(FindGvar("R_ShadowMapsSize"));
    // The default lives in a second struct of the same type, so setting the value to 800 leaves
    // the 1600 alone.
    GetRenderVarDefaults().R_ShadowMapsSize = 1600;
    size->SetValue(800);
    EXPECT_EQ(GetRenderVars().R_ShadowMapsSize, 800);
    EXPECT_EQ(size->GetDefault(), 1600);
    // Both structs are shared by the whole process; assigning fresh ones undoes the 800 and the
    // 1600.
    GetRenderVars() = RenderVars();
    GetRenderVarDefaults() = RenderVars();
}

std::string g_log;
// Appends to one string, so a later search also finds text that arrived in several pieces.
void Capture(DebugChannel, const char* text, void*) {
    g_log += text;
}

TEST(EngineSettings, CipherKeyIsWriteOnlyAndNeverListed) {
    auto* key = static_cast<cSGvar*>(FindGvar("SaveCipherKey"));
    ASSERT_NE(key, nullptr);
    // Exactly 32 bytes, the only length the cipher takes. Digits and mixed letters make it easy to
    // find in the log.
    const char* newKey = "0123456789abcdef0123456789ABCDEF";
    EXPECT_TRUE(key->SetValue(newKey));
    EXPECT_FALSE(key->SetValue("too short")) << "the cipher refuses a key that is not 32 bytes";
    // The default is filled too, because a key could otherwise leak through that member while the
    // value stays hidden.
    key->SetDefault(newKey);
    const char* value = nullptr;
    // The read is answered, not refused, but nothing of the key comes back.
    ASSERT_TRUE(key->AccessString("Value", &value, false));
    EXPECT_STREQ(value, "");
    ASSERT_TRUE(key->AccessString("Default", &value, false));
    EXPECT_STREQ(value, "");
    SetDebugSink(Capture, nullptr);
    // Null lists without a prefix. The second call uses a prefix that fits the key's own name, and
    // the count of 0 shows that a secret variable is left out of the total as well.
    PrintGvars(nullptr);
    PrintGvars("SaveCipher");
    SetDebugSink(nullptr, nullptr);
    // SetValue above changed the key the cipher really uses, so it is reset before other tests
    // encipher anything.
    ResetSaveCipherKey();
    EXPECT_EQ(g_log.find("SaveCipherKey"), std::string::npos) << g_log;
    EXPECT_EQ(g_log.find(newKey), std::string::npos);
    EXPECT_NE(g_log.find("ProcessPriority = \"Normal\""), std::string::npos) << "the others are listed";
    EXPECT_NE(g_log.find("0 gvars with prefix 'SaveCipher'"), std::string::npos);
}

} // namespace

// The shell's settings, and the sound, world and HUD settings it writes, are
// configuration variables over the shell's storage and defaults.
#include "Main/App/AppVars.h"
#include "Sound/SoundSystem.h"
#include "World/World.h"
#include "hud/ScorerSystem.h"

#include "GvarTableCheck.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

// One-letter names for the variable types keep each table row on a single line.
const int I = GVAR_TYPE_INT, F = GVAR_TYPE_FLOAT, B = GVAR_TYPE_BOOL, S = GVAR_TYPE_STRING, P = GVAR_TYPE_FUNCTION;

// A row holds the name, type, flags and default written as text. Function variables carry null in
// place of a default. The text for iMap is the same "Levels/Menu" that a reset brings back in the
// next test.
const GvarRow kRows[] = {
    {"VideoCardPower", I, GV_READONLY, "5"},
    {"IsEyefinity", B, GV_COMMAND, "false"},
    {"iMap", S, GV_COMMAND, "Levels/Menu"},
    {"ModFileName", S, GV_COMMAND, ""},
    {"ModPathName", S, GV_COMMAND, ""},
    {"Viewer", I, GV_COMMAND, "0"},
    {"PreloadMode", I, 0, "0"},
    {"ToolMode", I, GV_COMMAND, "0"},
    {"LoserMode", I, GV_COMMAND, "1"},
    {"GameRecorder", I, GV_COMMAND, "0"},
    {"LoadSaveVars", B, 0, "false"},
    {"ForceReload", I, 0, "0"},
    {"NumLoadLevels", I, 0, "0"},
    {"iLoadMsgString", I, GV_CONSOLE, "0"},
    {"LoadMsgString", S, 0, ""},
    {"ReRunAtExitParams", S, 0, ""},
    {"Platform", S, 0, "PC"},
    {"InGameMenu", I, 0, "0"},
    {"DisableSkipSlot", I, 0, "0"},
    {"MaxTimeSlotSize", F, 0, "0.1"},
    {"SmoothSlotTime", I, 0, "1"},
    {"WorldTimerSpeed", F, 0, "1"},
    {"TimeOutFunc", P, 0, nullptr},
    {"TimeOutTime", F, 0, "0"},
    {"DrawNextFrame", I, 0, "0"},
    {"FrameCounter", I, GV_READONLY, "0"},
    {"AfterDrawCallback", P, 0, nullptr},
    {"SaveGameAfterDrawCallback", P, 0, nullptr},
    {"IsConsoleDashboard", B, 0, "false"},
    {"IsControllerDisconnected", B, 0, "false"},
    {"MediaCenter", I, GV_COMMAND, "0"},
    {"InactiveBackgroundApp", I, 0, "0"},
    {"FreeAspectRatio", B, GV_COMMAND, "false"},
    {"IsLostDevice", I, 0, "0"},
    {"IsRestoringDevice", I, 0, "0"},
    {"WasLostDevice", I, 0, "0"},
    {"SoundInit", I, 0, "1"},
    {"SplitScreen", I, 0, "0"},
    {"StickGameAActive", I, 0, "0"},
    {"StickGameBActive", I, 0, "0"},
    {"PressTapNowMessage", S, 0, ""},
    {"PressTapNowRemainTime", F, 0, "-1"},
    {"PlayerCharName", S, 0, "Kestrel"},
};

TEST(AppGvars, EveryShellSettingIsAVariable) {
    CheckGvarTable(kRows);
}

// Each check writes on one side, the variable or the shell's structure, and reads on the other, so
// a variable holding its own copy would fail.
TEST(AppGvars, VariablesShareTheShellsStorage) {
    ResetAppVars();
    // Values, defaults and script-function texts are the shell's own.
    auto* map = static_cast<cSGvar*>(FindGvar("iMap"));
    map->SetValue("Levels/Town");
    EXPECT_EQ(GetAppVars().iMap, "Levels/Town");
    // The default is changed after the variable was looked up, so GetDefault has to read the live
    // structure.
    GetAppVarDefaults().iMap = "Levels/Start";
    EXPECT_STREQ(map->GetDefault(), "Levels/Start");
    auto* power = static_cast<cIGvar*>(FindGvar("VideoCardPower"));
    EXPECT_FALSE(power->SetValue(1)) << "read-only";
    // Read-only refuses SetValue but does not freeze the default, which still follows the
    // structure.
    GetAppVarDefaults().VideoCardPower = 3;
    EXPECT_EQ(power->GetDefault(), 3);
    auto* timeOut = FindGvar("TimeOutFunc");
    const char* text = "Lib.OnTimeOut";
    // The last argument picks the direction: true stores the text in the variable, false points
    // text at the stored value.
    ASSERT_TRUE(timeOut->AccessString("Value", &text, true));
    EXPECT_EQ(GetAppVars().TimeOutFunc.name, "Lib.OnTimeOut");
    // Clearing the name behind the variable's back shows that the next read is not cached, since
    // text still points at "Lib.OnTimeOut" until then.
    GetAppVars().TimeOutFunc.name.clear();
    ASSERT_TRUE(timeOut->AccessString("Value", &text, false));
    EXPECT_STREQ(text, "");
    static_cast<cIGvar*>(FindGvar("SplitScreen"))->SetValue(1);
    EXPECT_EQ(SplitScreenVar(), 1);
    static_cast<cSGvar*>(FindGvar("PlayerCharName"))->SetValue("Vyr");
    EXPECT_EQ(GetHudVars().PlayerCharName, "Vyr");
    // The reset must give "Levels/Menu" and not the "Levels/Start" set as default above, so it
    // does not go by the changed default. The map pointer stays usable across it.
    ResetAppVars();
    EXPECT_STREQ(map->GetValue(), "Levels/Menu");
}

} // namespace

namespace {

// With every folder linked in, no two variables share a name (the later
// one would hide the other's storage).
TEST(AppGvars, NoTwoVariablesShareAName) {
    std::vector<std::string> names;
    for (cGvar* v = GetFirstGvar(); v; v = v->GetNext()) {
        // Building a std::string from a null pointer is undefined, so a nameless variable counts
        // as an empty name.
        std::string name = v->GetName() ? v->GetName() : "";
        // Names are compared without regard to case. The cast matters because tolower is undefined
        // for negative char values other than EOF.
        for (char& c : name)
            c = char(std::tolower((unsigned char)c));
        names.push_back(name);
    }
    // adjacent_find sees only neighbours, so equal names must first be sorted next to each other.
    std::sort(names.begin(), names.end());
    // The message after << is evaluated only on failure, so the end iterator is not dereferenced
    // when all names differ.
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end())
        << *std::adjacent_find(names.begin(), names.end());
}

} // namespace

// The input layer's settings as configuration variables, the bound key names
// in the language texts' keyboard tokens, and the binding blocks in the
// configuration files.
#include "InputFixture.h"

#include <cstring>

#include "Global/ConfigFile.h"
#include "Global/Language/Language.h"
#include "Input/IDevice/PcMouse.h"
#include "platform/steam/SteamMemoryBackend.h"
#include "platform/steam/SteamServices.h"

#include "GvarTableCheck.h"
#include "platform/TempUserHome.h"

#include <string>
#include <vector>

namespace {

// One-letter names keep the table below to one row per line; the anonymous namespace limits them
// to this file.
const int I = GVAR_TYPE_INT, F = GVAR_TYPE_FLOAT, S = GVAR_TYPE_STRING, P = GVAR_TYPE_FUNCTION,
          T = GVAR_TYPE_TEXT_BLOCK;

// A row gives a variable's name, type, flags and text value. The script-function and text-block
// rows have a null text instead of a value.
const GvarRow kRows[] = {
    {"DoingStopChat", I, 0, "0"},
    {"OnUsePressed", P, 0, nullptr},
    {"InactivityTime", F, GV_READONLY, "0"},
    {"CheckInactivityTime", F, 0, "0"},
    {"CheckInactivityFunc", P, 0, nullptr},
    {"InputTurnCounter", F, 0, "0"},
    {"BackBtnMissionInfo", I, 0, "1"},
    {"OnPoolDevices", P, 0, nullptr},
    {"ZelvorCodeA", P, 0, nullptr},
    {"ZelvorCodeB", P, 0, nullptr},
    {"MouseExclusive", I, 0, "1"},
    {"MouseButtonPressed", I, GV_READONLY, "0"},
    {"MouseSensitivityH", F, GV_PRG_CFG, "1"},
    {"MouseSensitivityV", F, GV_PRG_CFG, "1"},
    {"InvertMouse", I, GV_PRG_CFG, "0"},
    {"MouseAccel", I, GV_PRG_CFG, "0"},
    {"MouseSmooth", I, GV_PRG_CFG, "0"},
    {"UseUpperCaseChars", I, 0, "1"},
    {"AvoidPadConfig", I, 0, "1"},
    {"UsrMouseButtonConfig", I, 0, "1"},
    {"PadInitInvertSticks", I, GV_CONSOLE, "0"},
    {"ToolKeyCall", P, 0, nullptr},
    {"PCUsingPad", I, 0, "0"},
    {"InputChanged", P, 0, nullptr},
    {"AfterPlayInputFile", P, 0, nullptr},
    {"PCPadDeadZone", F, GV_PRG_CFG, "0.2"},
    {"RumblePow", F, GV_PRG_CFG, "1"},
    {"LogRumble", I, 0, "0"},
    {"PlayerPad", I, 0, "-1"},
    {"DIPcPadDeadZone", F, GV_PRG_CFG, "0"},
    {"DIDev1", S, GV_READONLY, ""},
    {"DIDev4", S, GV_READONLY, ""},
    {"InputFileStatus", I, 0, "0"},
    {"InputFile", S, 0, "InputFile.Input"},
    {"Kb", T, GV_READONLY | GV_PRG_CFG, nullptr},
    {"Mouse", T, GV_READONLY | GV_PRG_CFG, nullptr},
};

TEST_F(InputTest, EveryInputSettingIsAVariable) {
    CheckGvarTable(kRows);
    // A script-function variable is the handle's text, with the handle's check.
    cGvar* onUse = FindGvar("OnUsePressed");
    const char* text = "Lib.OnUse";
    // The last argument picks the direction: true writes text into the variable, false reads the
    // variable into text. The one pointer serves both ways, so it must be set again before each
    // write.
    ASSERT_TRUE(onUse->AccessString("Value", &text, true));
    EXPECT_STREQ(InputGvars().OnUsePressed.GetName(), "Lib.OnUse");
    ASSERT_TRUE(onUse->AccessString("Value", &text, false));
    EXPECT_STREQ(text, "Lib.OnUse");
    text = "NoDot";
    onUse->AccessString("Value", &text, true);
    // A refused name does not leave the earlier "Lib.OnUse" in place: the handle ends up unset.
    EXPECT_FALSE(InputGvars().OnUsePressed.IsSet());
    EXPECT_TRUE(Logged("Incorrect function format"));
    // "!name" holds only a registered native function.
    InputHost host;
    // The callback gets the name without its "!", so "!Known" is looked up as "Known" and
    // "!Unknown" finds nothing.
    host.nativeScriptFunction = [](const char* name) { return std::strcmp(name, "Known") == 0; };
    SetInputHost(host);
    text = "!Unknown";
    onUse->AccessString("Value", &text, true);
    EXPECT_FALSE(InputGvars().OnUsePressed.IsSet());
    text = "!Known";
    onUse->AccessString("Value", &text, true);
    EXPECT_STREQ(InputGvars().OnUsePressed.GetName(), "!Known");
}

TEST_F(InputTest, KeyboardTokensShowTheBoundKey) {
    ASSERT_EQ(AssignControlBinding("Kb", "P", 0, "Walk", "Jump"), 0);
    // The expected key name is asked from the input layer, not spelled out, so the test holds
    // whatever display name the bound key has.
    const std::string name = GetActionControlName(0, "Walk", "Jump", "Kb", false, false).c_str();
    ASSERT_FALSE(name.empty());
    char out[128];
    ExpandKeyboardTokens("Press [[KB:Walk.Jump]] to jump", out, sizeof(out));
    // One pair of the token's brackets stays in the text: with a key shown as "P" the result is
    // "Press [P] to jump".
    EXPECT_EQ(std::string(out), "Press [" + name + "] to jump");
    // Nothing bound on either device: "--".
    ASSERT_EQ(ClearBoundControls(0, ACTIONSET_WALK, WALK_Jump, false, nullptr), 0);
    ExpandKeyboardTokens("[[KB:Walk.Jump]]", out, sizeof(out));
    EXPECT_STREQ(out, "[--]");
}

// Returns a device's binding block as a string of its own, so blocks taken before and after a
// reload can be compared. The text passes through a fixed buffer of 16384 bytes.
std::string ConfigBlock(cAbstractIDevice& device) {
    char buffer[16384];
    device.GetBindingVariable()->WriteText(buffer, sizeof(buffer));
    return buffer;
}

TEST_F(InputTest, BindingBlocksSurviveTheConfigurationFile) {
    TempUserHome home;
    SteamMemoryBackend cloud;
    SetSteamBackend(&cloud);
    GetSteamVars().UseSteamCloud = true;
    ASSERT_TRUE(SteamStartup());

    cPcKeyboard& kb = GetKeyboardDevice();
    // A binding that differs from the defaults is needed here; with default bindings the reset
    // further down would change nothing and the reload would prove nothing.
    ASSERT_EQ(AssignControlBinding("Kb", "P", 0, "Walk", "Jump"), 0);
    const std::string kbBlock = ConfigBlock(kb);
    const std::string mouseBlock = ConfigBlock(GetMouseDevice());
    // The configuration text carries each block byte for byte after its begin line.
    std::vector<char> text(CONFIG_TEXT_SIZE);
    char* end = WriteGvarText(text.data(), text.data() + text.size(), GV_PRG_CFG);
    ASSERT_NE(end, nullptr);
    // The writer hands back the end of what it wrote, or null on failure, so the string is built
    // from that range and not from the whole CONFIG_TEXT_SIZE buffer.
    const std::string written(text.data(), end);
    EXPECT_NE(written.find("Kb                             = <begin> # User Control definition\n" + kbBlock),
              std::string::npos)
        << written;
    EXPECT_NE(written.find(mouseBlock), std::string::npos);

    ASSERT_TRUE(SaveConfig());
    // Wipes the saved binding from memory, so that only reading the file can bring it back.
    ResetAllBindings();
    ASSERT_NE(ConfigBlock(kb), kbBlock) << "the changed binding is not a default";
    LoadConfig(nullptr);
    EXPECT_EQ(ConfigBlock(kb), kbBlock);
    EXPECT_EQ(ConfigBlock(GetMouseDevice()), mouseBlock);
    EXPECT_FALSE(Logged("not found")) << "every line of a block is read by the block";

    // The backend is a local of this test, so Steam is shut down and the pointer taken back before
    // it goes out of scope.
    SteamShutdown();
    SetSteamBackend(nullptr);
}

} // namespace

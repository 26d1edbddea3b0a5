// The configuration variables declared with the world.
#include "World/WorldGvars.h"

#include "GvarTableCheck.h"

namespace {

// Short names for the type and flag constants, so that a table row fits on one line.
const int I = GVAR_TYPE_INT, F = GVAR_TYPE_FLOAT, S = GVAR_TYPE_STRING, P = GVAR_TYPE_FUNCTION;
const int CFG = GV_PRG_CFG, CMD = GV_COMMAND;

// A row gives the name, type, flags and default of one variable. Flags combine with a bitwise or,
// and 0 means none. The default is written as text even for numbers, as in "5e-05", while function
// variables carry nullptr in its place.
const GvarRow kRows[] = {
    {"GridUseTopLimit", I, 0, "0"},
    {"UseCollGrid", I, 0, "1"},
    {"ShowDummy", S, CMD, ""},
    {"GridScaleX", F, 0, "1000"},
    {"GridScaleY", F, 0, "1000"},
    {"GridScaleZ", F, 0, "1000"},
    {"TopLimit", F, 0, "9000"},
    {"AtmosphereLimit", F, 0, "6726"},
    {"Gravity", F, 0, "4900"},
    {"BreakGlasses", I, 0, "1"},
    {"ForceMoveBody", F, CFG, "5e-05"},
    {"PathScriptConfig", S, 0, "Scripts/Config/"},
    {"ListenerAllwaysInCam", I, CFG | GV_CONSOLE, "0"},
    {"GameSkill", I, CFG | CMD, "1"},
    {"Fraglimit", I, CFG | CMD, "20"},
    {"ServerMapList", S, CFG | CMD, "[]"},
    {"ServerType", S, CFG | CMD, "DeathMatch"},
    {"EscapeEvent", P, 0, nullptr},
    {"MainMissionEvent", P, 0, nullptr},
    {"ChangeCamEvent", P, 0, nullptr},
    {"ChatEvent", P, 0, nullptr},
    {"QChatEvent1", P, 0, nullptr},
    {"QChatEvent6", P, 0, nullptr},
    {"TimeStayingInPrevious", F, 0, "15"},
    {"AreaSlotTime", F, 0, "0.2"},
    {"ShowHelperTypePath", I, 0, "0"},
    {"SplitScreen", I, 0, "0"},
};

TEST(WorldGvars, DeclaredWithTheirTypesFlagsAndDefaults) {
    CheckGvarTable(kRows);
    // The descriptors are compared whole, trailing newline included, so a change of wording in the
    // declaration has to be repeated here.
    EXPECT_STREQ(FindGvar("QChatEvent6")->GetDescriptor(),
                 "QChatEvent6(id) only for racer input modes. The quick chat message has been pressed.\n");
    EXPECT_STREQ(FindGvar("GameSkill")->GetDescriptor(), "Game Skill. (0 = Easy,1 = Normal,2 = Hard, 3 = Hardcore).\n");
}

} // namespace

// The walking character's configuration variables that no other file
// declares (scripts, the console and the configuration files use them),
// and the named natives that action events and scripts call with "!".
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "LuaInterface/Functions/PyGvar.h"
#include "character/WalkChar/WeaponWhip.h"

// Here, so that the whip's use links these declarations into the game.
sWhipConfig& WhipConfig() {
    static sWhipConfig config;
    return config;
}

namespace {

// Control and aiming.
cFGvar WeapHitClientResetTimeGvar("WeapHitClientResetTime", 1.0f, GV_PRG_CFG,
                                  "Tolerance to reset the values of the queue of hits to the client\n");
cIGvar DoControlFileGvar("DoControlFile", 0, GV_COMMAND, "0 : do noting, 1: read  2:write");
cPyGvar OnControlFileEndGvar("OnControlFileEnd", "", 0, "after read all the control file");
cIGvar UseMovementSensorGvar("UseMovementSensor", 1, 0, "1 to activate the movement sensor features.");

// Balance and hanging.
cFGvar EquilibriumDistToSlideGvar("EquilibriumDistToSlide", 50.0f, 0, "Distance to start sliding in equilibrium mode");
cSGvar EquilibriumGripPressFuncGvar("EquilibriumGripPressFunc", "", 0,
                                    "Callback function when pressing grip in equilibrium mode");
cPyGvar CheckEquilibriumCallbackGvar("CheckEquilibriumCallback", "", 0,
                                     "Callback function to be called in a change of equilibrium state");
cPyGvar CallAfterShakeFallGvar("CallAfterShakeFall", "", 0, "called after falling in a shake");
cIGvar BlockSideHangGvar("BlockSideHang", 0, 0, "player can only jump for horizontal displacemente when hanging");

// The whip.
cFGvar WhipColOffsetGvar("WhipColOffset", &WhipConfig().ColOffset, 0,
                         "centimeters to add to the wall collision tests so it collides more often (more sparks, "
                         "whip rests in floor better, etc.)");
cFGvar WhipRadiusGvar("WhipRadius", &WhipConfig().Radius, 0,
                      "used to separate the control points from walls when colliding");

// Natives whose moves (turns, balance beams, hanging) the character does not
// have yet: the names resolve and the calls do nothing. A handle names its
// native by the function, so each name gets a function of its own.
template <int N> void NotBuiltNative(cAbstractFile*) {
    static volatile int calls = 0;
    calls = calls + 1;
}

template <int... N> constexpr PyNativeFunc kNotBuilt[] = {&NotBuiltNative<N>...};

const char* const kPendingNatives[] = {
    "CheckUsrActAction", "CharTurn180EventRun", "CharTurnAction", "CharTurn180Event",
    "CharTurnEvent", "RestoreEquilibriumAndTurn", "FP_TurnEvent", "CharXtraAnim",
    "CheckEquilibrium", "RestoreEquilibrium", "EquilibriumHangFallEvent", "PreHit",
    "OverrideControls", "HangRuneDamage", "HangShakeFallEvent",
    "HangJumpSwitchTrack", "BalanceEndTurnEvent", "VazuruStopLoopEvent", "VazuruFarJumpInLine",
};

// Before main, so action events can name them when their classes load.
const bool g_registered = [] {
    const PyNativeFunc* functions = kNotBuilt<0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18>;
    static_assert(sizeof(kPendingNatives) / sizeof(kPendingNatives[0]) == 19, "one function per name");
    static NativeScriptFuncEntry entries[19];
    for (size_t i = 0; i < 19; ++i)
        if (!FindNativeScriptFunc(kPendingNatives[i]))
            RegisterNativeScriptFunc(&entries[i], kPendingNatives[i], functions[i]);
    return true;
}();

} // namespace

// The walking character's configuration variables that no other file
// declares (scripts, the console and the configuration files use them).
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

} // namespace

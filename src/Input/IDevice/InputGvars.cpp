// Storage of the input layer's configuration values (see the table in InputGvars.h).
#include "Input/IDevice/InputGvars.h"

#include "Global/Gvar/Gvar.h"

// Owns the input settings and publishes them as configuration variables. The numeric and
// script-function variables hold addresses into one InputVars, so input code and the configuration
// system work on the same values without copying. That struct is built on the first call, which
// lets initialisers in other files use it whatever order they run in. The input file name and the
// controller names live in string variables of their own and are reached through the accessors
// below. ResetInputGvars restores both groups.
InputVars& InputGvars() {
    static InputVars vars;
    return vars;
}

namespace {
// The numeric settings are configuration variables over the same storage the
// input code reads.
InputVars& V = InputGvars();
// V has to stay declared above these variables: objects in one file are initialised in order, so
// the storage exists before its address is taken here and is destroyed after them. The third
// argument holds flags, not a default; defaults come from the InputVars initialisers.
cIGvar DoingStopChatGvar("DoingStopChat", &V.DoingStopChat, 0,
                         " >0 if doing a stop chatting. (1->slow speed, 2->normal speed, 3->stop, 4->selective entry");
// Read-only applies to access through the variable. Code that writes the field directly, as
// ResetInputGvars does, is not held back by the flag.
cFGvar InactivityTimeGvar("InactivityTime", &V.InactivityTime, GV_READONLY, "Time inactive the controller.");
cFGvar CheckInactivityTimeGvar("CheckInactivityTime", &V.CheckInactivityTime, 0,
                               "Inactivity time in seconds to launch the Function.");
cFGvar InputTurnCounterGvar("InputTurnCounter", &V.InputTurnCounter, 0, "testeo de giro del control a la izquierda.");
cIGvar BackBtnMissionInfoGvar("BackBtnMissionInfo", &V.BackBtnMissionInfo, 0,
                              "Back/Select button mapping (0: FreeCam; 1: MissionInfo)");
cIGvar MouseExclusiveGvar("MouseExclusive", &V.MouseExclusive, 0, "Mouse exclusive mode (0/1)");
cIGvar MouseButtonPressedGvar("MouseButtonPressed", &V.MouseButtonPressed, GV_READONLY,
                              "1 if the primary or the secondary mouse button is pressed");
cFGvar MouseSensitivityHGvar("MouseSensitivityH", &V.MouseSensitivityH, GV_PRG_CFG, "Horizontal Mouse Sensitivity");
cFGvar MouseSensitivityVGvar("MouseSensitivityV", &V.MouseSensitivityV, GV_PRG_CFG, "Vertical Mouse Sensitivity");
cIGvar InvertMouseGvar("InvertMouse", &V.InvertMouse, GV_PRG_CFG, "0 = Mouse normal... 1 = Mouse inverted.");
cIGvar MouseAccelGvar("MouseAccel", &V.MouseAccel, GV_PRG_CFG, "0 = Mouse normal... 1 = Mouse accelerated.");
cIGvar MouseSmoothGvar("MouseSmooth", &V.MouseSmooth, GV_PRG_CFG, "0 = Quick Mouse response... 1 = smoot mouse.");
cIGvar UseUpperCaseCharsGvar("UseUpperCaseChars", &V.UseUpperCaseChars, 0,
                             "If 1 all chars entered by the virtual keyboard are converted to upper case.");
cIGvar AvoidPadConfigGvar("AvoidPadConfig", &V.AvoidPadConfig, 0,
                          "(1) if the user can not modify the pad configuration");
cIGvar UsrMouseButtonConfigGvar("UsrMouseButtonConfig", &V.UsrMouseButtonConfig, 0,
                                "1 if user can configure the mouse.");
cIGvar PadInitInvertSticksGvar("PadInitInvertSticks", &V.PadInitInvertSticks, GV_CONSOLE,
                               "Movement = 0:Left stick - 1:Right stick");
cIGvar PCUsingPadGvar("PCUsingPad", &V.PCUsingPad, 0, "True if the last input was from the Pad.\n");
cFGvar PCPadDeadZoneGvar("PCPadDeadZone", &V.PCPadDeadZone, GV_PRG_CFG, "Dead zone for analog controllers.");
cFGvar RumblePowGvar("RumblePow", &V.RumblePow, GV_PRG_CFG, "[0..1] rumble power of pad.");
cIGvar LogRumbleGvar("LogRumble", &V.LogRumble, 0, "Log the input and output to the rumble interface.");
cIGvar PlayerPadGvar("PlayerPad", &V.PlayerPad, 0, "Index to the pad that will be used in the game");
// Separate from PCPadDeadZone despite the identical description: this one starts at 0, the other
// at 0.2.
cFGvar DIPcPadDeadZoneGvar("DIPcPadDeadZone", &V.DIPcPadDeadZone, GV_PRG_CFG, "Dead zone for analog controllers.");
cIGvar InputFileStatusGvar("InputFileStatus", &V.InputFileStatus, 0, "0 stop,1 play, 2 record");
// Script-function settings: the value is the handle's function text.
const char* HandleText(void* handle) {
    // The cast is unchecked, so this pair of functions may only be given to variables whose
    // address is that of a cInputScriptHandle.
    return static_cast<cInputScriptHandle*>(handle)->GetName();
}
bool SetHandleText(void* handle, const char* text) {
    // The result of SetFunc is passed on, so the caller learns whether the handle took the text.
    return static_cast<cInputScriptHandle*>(handle)->SetFunc(text);
}
// The script-function variables reach their text through the two functions above, so the handle in
// InputVars is the one place where the function is kept.
cBoundFuncGvar OnUsePressedGvar("OnUsePressed", &V.OnUsePressed, HandleText, SetHandleText, 0,
                                "Called when using something (while 'DoingStopChat' is 4)");
cBoundFuncGvar CheckInactivityFuncGvar("CheckInactivityFunc", &V.CheckInactivityFunc, HandleText, SetHandleText, 0,
                                       "Inactivity time function to launch.\n");
cBoundFuncGvar OnPoolDevicesGvar("OnPoolDevices", &V.OnPoolDevices, HandleText, SetHandleText, 0,
                                 "Called to After the pool devices.");
cBoundFuncGvar ZelvorCodeAGvar("ZelvorCodeA", &V.ZelvorCodeA, HandleText, SetHandleText, 0,
                               "Callback for the A key in the Zelvor code");
cBoundFuncGvar ZelvorCodeBGvar("ZelvorCodeB", &V.ZelvorCodeB, HandleText, SetHandleText, 0,
                               "Callback for the B key in the Zelvor code");
cBoundFuncGvar ToolKeyCallGvar("ToolKeyCall", &V.ToolKeyCall, HandleText, SetHandleText, 0,
                               "This function will be called in tool mode every time you press/move a control.");
cBoundFuncGvar InputChangedGvar("InputChanged", &V.InputChanged, HandleText, SetHandleText, 0,
                                "This function will be called when the user uses a different input device.");
cBoundFuncGvar AfterPlayInputFileGvar("AfterPlayInputFile", &V.AfterPlayInputFile, HandleText, SetHandleText, 0,
                                      "Called after play an input file");
// ResetInputGvars repeats this default name; change both together.
cSGvar InputFileGvar("InputFile", "InputFile.Input", 0, "File name to read/write the entry");
// The size 4 is written out again in the range checks of both accessors and in the reset loop, so
// a fifth entry needs all of them changed.
cSGvar DIDevGvars[4] = {
    {"DIDev1", "", GV_READONLY, "Direct Input 1 Device Name"},
    {"DIDev2", "", GV_READONLY, "Direct Input 2 Device Name"},
    {"DIDev3", "", GV_READONLY, "Direct Input 3 Device Name"},
    {"DIDev4", "", GV_READONLY, "Direct Input 4 Device Name"},
};
} // namespace

const char* GetDIDevName(int index) {
    // An index outside 0..3 gives an empty string instead of reading past the array.
    return index >= 0 && index < 4 ? DIDevGvars[index].GetValue() : "";
}

void SetDIDevName(int index, const char* name) {
    if (index < 0 || index >= 4)
        return;
    // Read-only for users; the controller scan is the one writer.
    cSGvar& var = DIDevGvars[index];
    // The flag is lifted for this one write. A return placed between here and the last line would
    // leave the variable open to users.
    var.SetFlag(GV_READONLY, false);
    // A null name is stored as an empty string, the same value a reset gives.
    var.SetValue(name ? name : "");
    var.SetFlag(GV_READONLY, true);
}

const char* GetInputFileName() {
    return InputFileGvar.GetValue();
}

void SetInputFileName(const char* name) {
    InputFileGvar.SetValue(name ? name : "");
}

// Repeats the defaults of the InputVars initialisers, so a new field or a changed default has to
// be entered in both places; the pad dead zone, for example, is 0.2 here and there. Numbers are
// written straight to the storage, and the variables show them at once because they point at it.
void ResetInputGvars() {
    InputVars& v = InputGvars();
    v.DoingStopChat = 0;
    // The handle is emptied in place, since OnUsePressedGvar keeps its address; the other handles
    // below are treated the same way.
    v.OnUsePressed.Clear();
    v.InactivityTime = 0.0f;
    v.CheckInactivityTime = 0.0f;
    v.CheckInactivityFunc.Clear();
    v.InputTurnCounter = 0.0f;
    v.BackBtnMissionInfo = 1;
    v.OnPoolDevices.Clear();
    v.ZelvorCodeA.Clear();
    v.ZelvorCodeB.Clear();
    v.MouseExclusive = 1;
    v.MouseButtonPressed = 0;
    v.MouseSensitivityH = 1.0f;
    v.MouseSensitivityV = 1.0f;
    v.InvertMouse = 0;
    v.MouseAccel = 0;
    v.MouseSmooth = 0;
    v.UseUpperCaseChars = 1;
    v.AvoidPadConfig = 1;
    v.UsrMouseButtonConfig = 1;
    v.PadInitInvertSticks = 0;
    v.ToolKeyCall.Clear();
    v.PCUsingPad = 0;
    v.PCPadDeadZone = 0.2f;
    v.RumblePow = 1.0f;
    v.LogRumble = 0;
    v.InputChanged.Clear();
    v.PlayerPad = -1;
    v.DIPcPadDeadZone = 0.0f;
    v.InputFileStatus = 0;
    v.AfterPlayInputFile.Clear();
    // The text settings are not part of InputVars, so they go through their setters; for the
    // controller names that also takes care of the read-only flag.
    SetInputFileName("InputFile.Input");
    for (int i = 0; i < 4; ++i)
        SetDIDevName(i, "");
}

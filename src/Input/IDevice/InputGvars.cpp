// Storage of the input layer's configuration values (see the table in InputGvars.h).
#include "Input/IDevice/InputGvars.h"

InputVars& InputGvars() {
    static InputVars vars;
    return vars;
}

void ResetInputGvars() {
    InputVars& v = InputGvars();
    v.DoingStopChat = 0;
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
}

// Configuration variables of the input layer.
//
// The values live in one struct behind an accessor and are declared as
// configuration variables over that storage (InputGvars.cpp); the
// script-function ones are variables over the input layer's own handles,
// which carry the typed arguments input code pushes.
//
// Configuration variables:
// | name                 | type    | default | flags | description |
// | DoingStopChat        | int     | 0   | 0 | " >0 if doing a stop chatting. (1->slow speed, 2->normal speed, 3->stop,
// 4->selective entry" | | OnUsePressed         | func    | ""  | 0 | "Called when using something (while
// 'DoingStopChat' is 4)" | | InactivityTime       | float   | 0   | 1 | "Time inactive the controller." | |
// CheckInactivityTime  | float   | 0   | 0 | "Inactivity time in seconds to launch the Function." | |
// CheckInactivityFunc  | func    | ""  | 0 | "Inactivity time function to launch.\n" | | InputTurnCounter     | float
// | 0   | 0 | "testeo de giro del control a la izquierda." | | BackBtnMissionInfo   | int     | 1   | 0 | "Back/Select
// button mapping (0: FreeCam; 1: MissionInfo)" | | OnPoolDevices        | func    | ""  | 0 | "Called to After the pool
// devices." | | ZelvorCodeA          | func    | ""  | 0 | "Callback for the A key in the Zelvor code" | | ZelvorCodeB
// | func    | ""  | 0 | "Callback for the B key in the Zelvor code" | | MouseExclusive       | int     | 1   | 0 |
// "Mouse exclusive mode (0/1)" | | MouseButtonPressed   | int     | 0   | 1 | "1 if the primary or the secondary mouse
// button is pressed" | | MouseSensitivityH    | float   | 1.0 | 2 | "Horizontal Mouse Sensitivity" | |
// MouseSensitivityV    | float   | 1.0 | 2 | "Vertical Mouse Sensitivity" | | InvertMouse          | int     | 0   | 2
// | "0 = Mouse normal... 1 = Mouse inverted." | | MouseAccel           | int     | 0   | 2 | "0 = Mouse normal... 1 =
// Mouse accelerated." | | MouseSmooth          | int     | 0   | 2 | "0 = Quick Mouse response... 1 = smoot mouse." |
// | UseUpperCaseChars    | int     | 1   | 0 | "If 1 all chars entered by the virtual keyboard are converted to upper
// case." | | AvoidPadConfig       | int     | 1   | 0 | "(1) if the user can not modify the pad configuration" | |
// UsrMouseButtonConfig | int     | 1   | 0 | "1 if user can configure the mouse." | | PadInitInvertSticks  | int     |
// 0   | 8 | "Movement = 0:Left stick - 1:Right stick" | | ToolKeyCall          | func    | ""  | 0 | "This function
// will be called in tool mode every time you press/move a control." | | PCUsingPad           | int     | 0   | 0 |
// "True if the last input was from the Pad.\n" | Binding blocks (type 5, flags 3, "User Control definition"): "Kb",
// "Mouse", "DiJoy1".."DiJoy4" — see cFuncGvarDevices in ControlBindings.h.
// | InputChanged         | func    | ""  | 0 | "This function will be called when the user uses a different input
// device." | AfterPlayInputFile   | func    | ""  | 0 | "Called after play an input file" Pads, rumble, other
// controllers and recorded input (numeric and text rows are real variables): PCPadDeadZone float 0.2 (2), RumblePow
// float 1.0 (2), LogRumble int 0, PlayerPad int -1, DIPcPadDeadZone float 0 (2), DIDev1..DIDev4 string "" (1),
// InputFileStatus int 0, InputFile string "InputFile.Input".
#pragma once

#include "Input/IDevice/InputScriptHook.h"

struct InputVars {
    int DoingStopChat = 0;
    cInputScriptHandle OnUsePressed;
    float InactivityTime = 0.0f;
    float CheckInactivityTime = 0.0f;
    cInputScriptHandle CheckInactivityFunc;
    float InputTurnCounter = 0.0f;
    int BackBtnMissionInfo = 1;
    cInputScriptHandle OnPoolDevices;
    cInputScriptHandle ZelvorCodeA;
    cInputScriptHandle ZelvorCodeB;
    int MouseExclusive = 1;
    int MouseButtonPressed = 0;
    float MouseSensitivityH = 1.0f;
    float MouseSensitivityV = 1.0f;
    int InvertMouse = 0;
    int MouseAccel = 0;
    int MouseSmooth = 0;
    int UseUpperCaseChars = 1;
    int AvoidPadConfig = 1;
    int UsrMouseButtonConfig = 1;
    int PadInitInvertSticks = 0;
    cInputScriptHandle ToolKeyCall;
    int PCUsingPad = 0;
    float PCPadDeadZone = 0.2f;
    float RumblePow = 1.0f;
    int LogRumble = 0;
    cInputScriptHandle InputChanged;
    int PlayerPad = -1;
    float DIPcPadDeadZone = 0.0f;
    int InputFileStatus = 0;
    cInputScriptHandle AfterPlayInputFile;
};

InputVars& InputGvars();
// Text settings: the instance names of the other controllers found (index
// 0..3, read-only for users) and the recorded-input file name.
const char* GetDIDevName(int index);
void SetDIDevName(int index, const char* name);
const char* GetInputFileName();
void SetInputFileName(const char* name);
// Every value back to its default, every script function cleared.
void ResetInputGvars();

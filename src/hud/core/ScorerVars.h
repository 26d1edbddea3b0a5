// The HUD-wide configuration variables the layers, the layout and other
// HUD parts read (declared over this storage in ScorerVars.cpp).
//
// | name                     | type   | flags | default              |
// |--------------------------|--------|-------|----------------------|
// | NoHUD                    | int    | 0     | 0                    |
// | CShow                    | int    | 4     | 0                    |
// | PhysXDebugData           | int    | 4     | 1                    |
// | OnFocusSound             | text   | 0     | "menufocus"          |
// | OnFocusSoundVol          | float  | 0     | 1                    |
// | OnAcceptSound            | text   | 0     | "menuclik"           |
// | OnAcceptSoundVol         | float  | 0     | 1                    |
// | ScorerMarginH, ScorerMarginV | int | 0   | 48, 36               |
// | ScorerMarker             | int    | 0     | 1                    |
// | ScorerMarkerColor        | int    | 0     | 0xFFFF00             |
// | ScorerMarkerSpeed        | float  | 0     | 6                    |
// | ScorerWire               | int    | 0     | -1                   |
// | ScorerRender             | int    | 0     | 1                    |
// | ScorerRenderSkipFrames   | int    | 0     | 0                    |
// | DebugShowEntity, DebugShowData, DebugTextLabel | text | 0 | ""     |
// | CombatDebug              | int    | 0     | 0                    |
// | LifeBarWidth             | float  | 0     | 75                   |
// | FastCollisionDebugRender | bool   | 0     | false                |
// | ScorerUseCursor          | int    | 0     | 1                    |
// | MouseCursorLimits        | 4 floats | 0   | (0, 0, 640, 480)     |
// | MouseCursorSpeed         | float  | 0     | 1                    |
// | ForceShowSaveIcon, DebugOptionActivated, CheatActivated | bool | 0 | false |
// | gvExperienceD, gvEnemiesLifeD, gvKestrelLifeD, gvKestrelHitsD, gvKestrelRecover, gvKestrelFocus, gvZelvorCode | bool | 6 | false |
// | CinemaBlackBandHeight    | float  | 0     | 60                   |
// | RenderDebugScorer        | int    | 0     | 0                    |
// | DoLoadingRender          | bool   | 0     | false                |
// | OnRenderEditor, OnRenderDebug, ScorerExecuteFunc, FullScreenConsoleCallback | script function | 0 | none |
// | ScorerExecuteTime        | float  | 0     | 0                    |
// | CameraCloudDistance, CameraCloudPlaneSize, CameraCloudThickness | float | 0 | 4000, 1000, 500 |
// | CameraCloudAlpha, CameraCloudRed, CameraCloudGreen, CameraCloudBlue | int | 0 | 240, 255, 255, 255 |
// | SavingMsg                | float  | 0     | 0                    |
// | SavingMsgStr, PS3NoPadMsg, XBSwapDiscMsg, SaveDLCWarning, ScorerGenericMsg, ScorerGenericMsgSmall | text | 0 | "" |
// | ScorerBlack              | int    | 0     | 0                    |
// | HintAppearsTime          | float  | 0     | 0.5                  |
// | ShowConsoleLog           | int    | 0     | 0                    |
// | ValidViewArea            | float  | 0     | 0.85                 |
// | FadeOutFinalTime         | float  | 0     | 5                    |
// | HUDPath                  | text   | 0     | "2D/HUD/HUD.alpha.tga" |
// | PlayerCharName           | text   | 0     | "Kestrel"            |
// (RenderGameVersion and RenderGameVersionInMenu are the render core's text
// settings; the HUD reads them as numbers.)
#pragma once

#include <string>

class cPy_Function;

struct ScorerVars {
    int NoHUD = 0;
    int CShow = 0;
    int PhysXDebugData = 1;
    int ScorerMarginH = 48;
    int ScorerMarginV = 36;
    int ScorerMarker = 1;
    int ScorerMarkerColor = 0xFFFF00;
    float ScorerMarkerSpeed = 6;
    int ScorerWire = -1;
    int ScorerRender = 1;
    int ScorerRenderSkipFrames = 0;
    int CombatDebug = 0;
    float LifeBarWidth = 75;
    bool FastCollisionDebugRender = false;
    int ScorerUseCursor = 1;
    float MouseCursorLimits[4] = {0, 0, 640, 480};
    float MouseCursorSpeed = 1;
    bool ForceShowSaveIcon = false;
    bool DebugOptionActivated = false;
    bool CheatActivated = false;
    float CinemaBlackBandHeight = 60;
    float CinemaBlackBandHeightDefault = 60;
    int RenderDebugScorer = 0;
    bool DoLoadingRender = false;
    float ScorerExecuteTime = 0;
    float SavingMsg = 0;
    int ScorerBlack = 0;
    float HintAppearsTime = 0.5f;
    int ShowConsoleLog = 0;
    float ValidViewArea = 0.85f;
    float FadeOutFinalTime = 5.0f;
    float OnFocusSoundVol = 1;
    float OnAcceptSoundVol = 1;
};
ScorerVars& GetScorerVars();

// The script-function settings the layers call.
cPy_Function& ScorerExecuteFunction();
cPy_Function& FullScreenConsoleFunction();
const char* HudPathVar();
// The DLC save warning ("" when none): the input layer's modal warning.
const char* SaveDLCWarningText();
void SetSaveDLCWarning(const char* text);
// The player character's name; the application sets it back to its default
// at every level start.
struct HudVars {
    std::string PlayerCharName = "Kestrel";
    std::string PlayerCharNameDefault = "Kestrel";
};
HudVars& GetHudVars();
// The seven camera-cloud settings back to their defaults unless read-only.
void ResetCameraCloudVars();

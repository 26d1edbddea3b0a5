// The HUD-wide configuration variables.
#include "hud/core/ScorerVars.h"

#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyGvar.h"

// Holds the HUD-wide settings and publishes them as named variables for scripts and the console.
// ScorerVars and HudVars live in function-local statics, built on first use, and most variables
// below store their value directly in a field, so code reads the plain struct while the variable
// writes to it. Others have no field and keep the value themselves; those are reached through the
// small functions at the end or by name with FindGvar. The variable objects are private to this
// file and are built before main.
ScorerVars& GetScorerVars() {
    static ScorerVars vars;
    return vars;
}

// Built on first call like the other struct, so a file-level object elsewhere may use it during
// its own set-up.
HudVars& GetHudVars() {
    static HudVars vars;
    return vars;
}

namespace {
// Must stay above the variables, which take field addresses through V and H as they are
// constructed in order of declaration.
ScorerVars& V = GetScorerVars();
HudVars& H = GetHudVars();

// Any value other than 0 also stops DrawSaveIcon, even while a save is running.
cIGvar NoHUDGvar("NoHUD", &V.NoHUD, 0, "Disable HUD");
cIGvar CShowGvar("CShow", &V.CShow, 4, "Shows the colission areas");
cIGvar PhysXDebugDataGvar("PhysXDebugData", &V.PhysXDebugData, 4, "Physics debug data from the SDK (1) or the entities (0)");
// Given a text instead of a field address, this variable holds its own value; no member of V
// mirrors it.
cSGvar OnFocusSoundGvar("OnFocusSound", "menufocus", 0, "Sound played when the focus moves");
cFGvar OnFocusSoundVolGvar("OnFocusSoundVol", &V.OnFocusSoundVol, 0, "Focus sound volume");
cSGvar OnAcceptSoundGvar("OnAcceptSound", "menuclik", 0, "Sound played on accept and cancel");
cFGvar OnAcceptSoundVolGvar("OnAcceptSoundVol", &V.OnAcceptSoundVol, 0, "Accept sound volume");
cIGvar ScorerMarginHGvar("ScorerMarginH", &V.ScorerMarginH, 0, "Horizontal Margin for Scorer");
cIGvar ScorerMarginVGvar("ScorerMarginV", &V.ScorerMarginV, 0, "Vertical Margin for Scorer");
cIGvar ScorerMarkerGvar("ScorerMarker", &V.ScorerMarker, 0, "Show Scorer Focus Marker");
cIGvar ScorerMarkerColorGvar("ScorerMarkerColor", &V.ScorerMarkerColor, 0, "Scorer focus marker colour");
cFGvar ScorerMarkerSpeedGvar("ScorerMarkerSpeed", &V.ScorerMarkerSpeed, 0, "Scorer focus marker speed");
cIGvar ScorerWireGvar("ScorerWire", &V.ScorerWire, 0, "Shows the Scorer at wireframe (-1/0/1)");
cIGvar ScorerRenderGvar("ScorerRender", &V.ScorerRender, 0, "Render the Scorer Items (0/1)");
cIGvar ScorerRenderSkipFramesGvar("ScorerRenderSkipFrames", &V.ScorerRenderSkipFrames, 0,
                                  "Frames whose scorer item drawing is skipped");
cSGvar DebugShowEntityGvar("DebugShowEntity", "", 0, "Entity whose debug information is shown");
// DrawEntityDebugData finds this one by its name text, so renaming it would silently end the debug
// print. The value may be a dotted path that leads through inner objects.
cSGvar DebugShowDataGvar("DebugShowData", "", 0, "Member drawn as entity debug data");
cSGvar DebugTextLabelGvar("DebugTextLabel", "", 0, "Text always on screen for debugging");
cIGvar CombatDebugGvar("CombatDebug", &V.CombatDebug, 0, "Shows combat debug data");
cFGvar LifeBarWidthGvar("LifeBarWidth", &V.LifeBarWidth, 0, "Debug life bar width");
cBGvar FastCollisionDebugRenderGvar("FastCollisionDebugRender", &V.FastCollisionDebugRender, 0,
                                    "Special collision debug drawing");
cIGvar ScorerUseCursorGvar("ScorerUseCursor", &V.ScorerUseCursor, 0, "The menus use the pointer cursor");
// Passed as an array, so the variable works on the elements of V.MouseCursorLimits directly.
cVGvar MouseCursorLimitsGvar("MouseCursorLimits", V.MouseCursorLimits, 0, "Pointer cursor rectangle");
cFGvar MouseCursorSpeedGvar("MouseCursorSpeed", &V.MouseCursorSpeed, 0, "Pointer cursor speed");
// Setting it also moves the icon: SaveIconPlace then uses the position that depends on the aspect
// ratio instead of 550, 200. Without a running save the icon still shows only on menu pages 1 and
// 6.
cBGvar ForceShowSaveIconGvar("ForceShowSaveIcon", &V.ForceShowSaveIcon, 0, "Show the auto-save icon always");
cBGvar DebugOptionActivatedGvar("DebugOptionActivated", &V.DebugOptionActivated, 0, "A debug option was activated");
cBGvar CheatActivatedGvar("CheatActivated", &V.CheatActivated, 0, "A cheat was activated");
// This and the six switches after it start as false and have no field in V, so code that wants
// them has to go through the variable.
cBGvar gvExperienceDGvar("gvExperienceD", false, 6, "Display Combat GVar.");
cBGvar gvEnemiesLifeDGvar("gvEnemiesLifeD", false, 6, "Display Combat GVar.");
cBGvar gvKestrelLifeDGvar("gvKestrelLifeD", false, 6, "Display Combat GVar.");
cBGvar gvKestrelHitsDGvar("gvKestrelHitsD", false, 6, "Display Combat GVar.");
cBGvar gvKestrelRecoverGvar("gvKestrelRecover", false, 6, "Display Combat GVar.");
cBGvar gvKestrelFocusGvar("gvKestrelFocus", false, 6, "Display Combat GVar.");
cBGvar gvZelvorCodeGvar("gvZelvorCode", false, 6, "Display Combat GVar.");
// Bound to two fields, the current height and a separate default. sCinemaBars::Advance reads the
// current one at each step, so a change shows at once, even with the bars already open.
cFGvar CinemaBlackBandHeightGvar("CinemaBlackBandHeight", &V.CinemaBlackBandHeight, &V.CinemaBlackBandHeightDefault, 0,
                                 "Modifies the cinema format");
// Besides its own use it makes EndScorerPosFrame draw the anchor named by ActualScorerPos.
cIGvar RenderDebugScorerGvar("RenderDebugScorer", &V.RenderDebugScorer, 0, "Draw scorer item boxes");
cBGvar DoLoadingRenderGvar("DoLoadingRender", &V.DoLoadingRender, 0, "Overdrows the loading scorer.");
cPyGvar OnRenderEditorGvar("OnRenderEditor", "", 0, "Called to draw debug information stuff in the editor.");
cPyGvar OnRenderDebugGvar("OnRenderDebug", "", 0, "Called to draw debug information stuff.");
cFGvar ScorerExecuteTimeGvar("ScorerExecuteTime", &V.ScorerExecuteTime, 0, "In scorer Execute time.");
// The callable made from this text is handed out by ScorerExecuteFunction, since the variable
// itself is not visible outside the file.
cPyGvar ScorerExecuteFuncGvar("ScorerExecuteFunc", "", 0, "In scorer Execute Fuction.");
// The seven cloud variables hold their own values, starting from the numbers given here, which
// ResetCameraCloudVars brings back through GetDefault. One added to the group must also be listed
// there.
cFGvar CameraCloudDistanceGvar("CameraCloudDistance", 4000.0f, 0, "here start the white fade for de clouds");
cFGvar CameraCloudPlaneSizeGvar("CameraCloudPlaneSize", 1000.0f, 0, "Cloud fade gradient size");
cFGvar CameraCloudThicknessGvar("CameraCloudThickness", 500.0f, 0, "Cloud fade thickness");
cIGvar CameraCloudAlphaGvar("CameraCloudAlpha", 240, 0, "Cloud alpha");
cIGvar CameraCloudRedGvar("CameraCloudRed", 255, 0, "Cloud red");
cIGvar CameraCloudGreenGvar("CameraCloudGreen", 255, 0, "Cloud green");
cIGvar CameraCloudBlueGvar("CameraCloudBlue", 255, 0, "Cloud blue");
cFGvar SavingMsgGvar("SavingMsg", &V.SavingMsg, 0, "Remaining time of the saving message");
cSGvar SavingMsgStrGvar("SavingMsgStr", "", 0, "Saving message");
cSGvar PS3NoPadMsgGvar("PS3NoPadMsg", "", 0, "Insert pad message");
cSGvar XBSwapDiscMsgGvar("XBSwapDiscMsg", "", 0, "Swap disc message");
// While this text is not empty, the forced save icon is held back; the icon of a running save is
// not affected.
cSGvar SaveDLCWarningGvar("SaveDLCWarning", "", 0, "DLC save warning message");
cSGvar ScorerGenericMsgGvar("ScorerGenericMsg", "", 0, "General-purpose message");
cSGvar ScorerGenericMsgSmallGvar("ScorerGenericMsgSmall", "", 0, "General-purpose small message");
cIGvar ScorerBlackGvar("ScorerBlack", &V.ScorerBlack, 0, "scorer black sprite");
cFGvar HintAppearsTimeGvar("HintAppearsTime", &V.HintAppearsTime, 0, "Time to show the hint in the menu");
cPyGvar FullScreenConsoleCallbackGvar("FullScreenConsoleCallback", "", 0, "Full-screen console callback");
cIGvar ShowConsoleLogGvar("ShowConsoleLog", &V.ShowConsoleLog, 0, "1 to show allways the console");
cFGvar ValidViewAreaGvar("ValidViewArea", &V.ValidViewArea, 0, "Valid view area");
cFGvar FadeOutFinalTimeGvar("FadeOutFinalTime", &V.FadeOutFinalTime, 0, "Fade out final time");
// A sheet path stored under its own name; anchors refer to their sheets by variable name, so this
// text is separate from the "HUDmgPath" that most of them use.
cSGvar HUDPathGvar("HUDPath", "2D/HUD/HUD.alpha.tga", 0, "HUD path");
// The only variable here bound to HudVars, with the current name and its default in separate
// fields.
cSGvar PlayerCharNameGvar("PlayerCharName", &H.PlayerCharName, &H.PlayerCharNameDefault, 0, "Player character name");
} // namespace

// Returns a reference to the function object inside the variable, not a copy, so the caller works
// on the one that scripts set. It may be used only after this file's variables have been
// constructed.
cPy_Function& ScorerExecuteFunction() {
    return ScorerExecuteFuncGvar.GetFunction();
}

// Hands out the variable's own function object in the same way, with the same condition on
// start-up order.
cPy_Function& FullScreenConsoleFunction() {
    return FullScreenConsoleCallbackGvar.GetFunction();
}

const char* HudPathVar() {
    return HUDPathGvar.GetValue();
}

// Floats and integers need separate loops because their variable classes differ. Read-only
// variables are skipped and keep their value.
void ResetCameraCloudVars() {
    for (cFGvar* f : {&CameraCloudDistanceGvar, &CameraCloudPlaneSizeGvar, &CameraCloudThicknessGvar})
        if (!f->IsReadOnly())
            f->SetValue(f->GetDefault());
    // Brings alpha back to 240 and the three colour channels to 255.
    for (cIGvar* i : {&CameraCloudAlphaGvar, &CameraCloudRedGvar, &CameraCloudGreenGvar, &CameraCloudBlueGvar})
        if (!i->IsReadOnly())
            i->SetValue(i->GetDefault());
}

// SaveIconPlace tests the first character of this text, so an empty text stands for no warning.
const char* SaveDLCWarningText() {
    return SaveDLCWarningGvar.GetValue();
}

// Null clears the warning, which lets the forced save icon appear again.
void SetSaveDLCWarning(const char* text) {
    SaveDLCWarningGvar.SetValue(text ? text : "");
}

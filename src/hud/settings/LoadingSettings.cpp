// The loading screen's, lua pad's and network statistics' settings.
#include "hud/settings/LoadingSettings.h"

#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "LuaInterface/Functions/PyGvar.h"

// A function-local static is built on the first call, so start-up code in another file can ask for
// the settings before the globals below exist.
LoadingSettings& GetLoadingSettings() {
    static LoadingSettings settings;
    return settings;
}

namespace {
// Must stay above the gvars: globals in one file are initialised from top to bottom, and the field
// addresses below are taken through L.
LoadingSettings& L = GetLoadingSettings();

cIGvar ShowProgressGvar("LoadingScorerShowProgress", &L.LoadingScorerShowProgress, 0, "Render the progress bar");
cIGvar ShowHintsGvar("LoadingScorerShowHints", &L.LoadingScorerShowHints, 0, "Render the tips and hints");
cIGvar ShowLevelGvar("LoadingScorerShowLevel", &L.LoadingScorerShowLevel, 0, "Render the level name");
cIGvar ShowFilesGvar("LoadingScorerShowFiles", &L.LoadingScorerShowFiles, 0, "Render the file names");
cIGvar BarTypeGvar("LoadingScorerBarType", &L.LoadingScorerBarType, 0, "Render the file names");
// Takes the address of a separate default field as well as the live one. Both start at 1, so a new
// starting speed has to be set in both.
cFGvar LineSpeedGvar("LoadingScorerLineSpeed", &L.LoadingScorerLineSpeed, &L.LoadingScorerLineSpeedDefault, 0,
                     "Speed of line appearance");
cBGvar SkipRenderGvar("LoadingScorerSkipRender", &L.LoadingScorerSkipRender, 0, "Skips LoadingScorer render");
cSGvar TitleGvar("LoadingScreenTitle", &L.LoadingScreenTitle, nullptr, 0, "Title of loading to be showed");
cSGvar MessageGvar("LoadingScreenMessage", &L.LoadingScreenMessage, nullptr, 0, "Long Message to be showed");
// No LoadingSettings field backs this one; the gvar itself supplies the function.
cPyGvar EndOfSpeechGvar("EndOfSpeech", "", 0, "This function will be called when the loading speech finishes.");
cIGvar ShowClientPingGvar("ShowClientPing", &L.ShowClientPing, GV_PRG_CFG, "true if show the ping label");
cFGvar ClientPingXGvar("ClientPingX", &L.ClientPingX, GV_PRG_CFG, "X Pos of the ping label");
cFGvar ClientPingYGvar("ClientPingY", &L.ClientPingY, GV_PRG_CFG, "Y Pos of the ping label.\n");
cIGvar ShowNetStatusGvar("ShowNetStatus", &L.ShowNetStatus, GV_PRG_CFG | GV_COMMAND,
                         "true if show the networking status.\n");
} // namespace

// The reference points into a global of this file, so call it only after that global has been
// built.
cPy_Function& EndOfSpeechFunction() {
    return EndOfSpeechGvar.GetFunction();
}

// No gvar stands behind this handler, and it is created on first use.
cPy_Function& LuaPadRenderFunction() {
    static cPy_Function handler;
    return handler;
}

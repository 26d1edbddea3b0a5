// The service hook table and its defaults.
#include "Main/App/AppServices.h"

#include "Global/ConfigFile.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <cstring>

namespace {

// The start-up and level calls, with the name their note shows.
const struct {
    const char* member;
    const char* note;
} kNotedWhenMissing[] = {
    {"buildGvarIndex", "buildGvarIndex"},
    {"allocSaveBlock", "allocSaveBlock"},
    {"deleteSaveVars", "deleteSaveVars"},
    {"freeSaveBlock", "freeSaveBlock"},
    {"mountGamePacks", "MountPacks"},
    {"unmountPacks", "unmountPacks"},
    {"inputReset", "inputReset"},
    {"createInputDevices", "createInputDevices"},
    {"loadConfig", "loadConfig"},
    {"expandRegisteredTexts", "expandRegisteredTexts"},
    {"loadLanguage", "loadLanguage"},
    {"luaStart", "luaStart"},
    {"luaClose", "luaClose"},
    {"clearAllFunctions", "clearAllFunctions"},
    {"shutdownInputDevices", "shutdownInputDevices"},
    {"saveConfig", "saveConfig"},
};

int GvarTypeByName(const char* name) {
    cGvar* gvar = FindGvar(name);
    return gvar ? gvar->GetType() : 0;
}

// Sets value and default, as the video presets need.
bool SetGvarValueAndDefault(const char* name, const char* text) {
    if (!FindGvar(name))
        return false;
    SetGvarFromText(nullptr, nullptr, name, text, true);
    return true;
}

AppServices Defaults() {
    AppServices s = {};
    s.buildGvarIndex = BuildGvarIndex;
    s.gvarType = GvarTypeByName;
    s.setGvarFromText = SetGvarValueAndDefault;
    return s;
}

} // namespace

AppServices& GetAppServices() {
    static AppServices services = Defaults();
    return services;
}

void ResetAppServices() {
    GetAppServices() = Defaults();
}

void NoteMissingAppService(const char* member) {
    for (const auto& call : kNotedWhenMissing) {
        if (std::strcmp(call.member, member) == 0) {
            DebugPrintfCh(DEBUG_CH_DETAIL, "minimal: %s\n", call.note);
            return;
        }
    }
}

void AppServiceCallScriptFunction(const char* name) {
    APP_SERVICE(callScriptFunction, name);
}

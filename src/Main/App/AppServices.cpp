// The service hook table and its defaults.
#include "Main/App/AppServices.h"

#include "Global/ConfigFile.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <cstring>

namespace {

// Type 0 stands for an unknown name, the same answer APP_SERVICE gives for an empty hook.
int GvarTypeByName(const char* name) {
    cGvar* gvar = FindGvar(name);
    return gvar ? gvar->GetType() : 0;
}

// Sets value and default, as the video presets need.
bool SetGvarValueAndDefault(const char* name, const char* text) {
    // The lookup supplies the return value: an unknown name yields false and nothing is written.
    if (!FindGvar(name))
        return false;
    SetGvarFromText(nullptr, nullptr, name, text, true);
    return true;
}

AppServices Defaults() {
    // Value-initialised, so every hook not set below is null, which is what AppServiceCall tests.
    AppServices s = {};
    s.buildGvarIndex = BuildGvarIndex;
    s.gvarType = GvarTypeByName;
    s.setGvarFromText = SetGvarValueAndDefault;
    return s;
}

} // namespace

AppServices& GetAppServices() {
    // Built on the first call, so code running during static initialisation can already use the
    // table.
    static AppServices services = Defaults();
    return services;
}

void ResetAppServices() {
    // Replaces the whole table, so hooks set by InstallLandedServices are dropped too.
    GetAppServices() = Defaults();
}

void NoteMissingAppService(const char* member) {
    for (const NotedAppService& call : kNotedAppServices) {
        // Compares the text, not the pointers: "mountGamePacks" matches its row and logs "minimal:
        // MountPacks".
        if (std::strcmp(call.member, member) == 0) {
            DebugPrintfCh(DEBUG_CH_DETAIL, "minimal: %s\n", call.note);
            return;
        }
    }
}

void AppServiceCallScriptFunction(const char* name) {
    APP_SERVICE(callScriptFunction, name);
}

// The service hook table and its defaults.
#include "Main/App/AppServices.h"

#include "Global/ConfigFile.h"
#include "Global/Gvar/Gvar.h"

namespace {

int TableGvarType(const char* name) {
    cGvar* gvar = FindGvar(name);
    return gvar ? gvar->GetType() : 0;
}

// Sets value and default, as the video presets need.
bool TableSetGvar(const char* name, const char* text) {
    if (!FindGvar(name))
        return false;
    SetGvarFromText(nullptr, nullptr, name, text, true);
    return true;
}

AppServices Defaults() {
    AppServices s = {};
    s.buildGvarIndex = BuildGvarIndex;
    s.gvarType = TableGvarType;
    s.setGvarFromText = TableSetGvar;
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

void AppServiceCallScriptFunction(const char* name) {
    if (GetAppServices().callScriptFunction)
        GetAppServices().callScriptFunction(name);
}

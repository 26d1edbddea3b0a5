// The service hook table and its defaults.
#include "Main/App/AppServices.h"

#include "Global/Gvar/Gvar.h"
#include "Main/App/AppVars.h"

namespace {

int TableGvarType(const char* name)
{
    // The shell's own settings first (they are not variables yet), then
    // every configuration variable the core knows.
    const AppVarRow* row = FindAppVar(name);
    if (row)
        return row->type;
    cGvar* gvar = FindGvar(name);
    return gvar ? gvar->GetType() : 0;
}

bool TableSetGvar(const char* name, const char* text) { return SetAppVarFromText(name, text, true); }

AppServices Defaults()
{
    AppServices s = {};
    s.buildGvarIndex = BuildGvarIndex;
    s.gvarType = TableGvarType;
    s.setGvarFromText = TableSetGvar;
    return s;
}

} // namespace

AppServices& GetAppServices()
{
    static AppServices services = Defaults();
    return services;
}

void ResetAppServices() { GetAppServices() = Defaults(); }

void AppServiceCallScriptFunction(const char* name)
{
    if (GetAppServices().callScriptFunction)
        GetAppServices().callScriptFunction(name);
}

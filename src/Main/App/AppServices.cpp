// The service hook table and its defaults.
#include "Main/App/AppServices.h"

#include "Main/App/AppVars.h"

namespace {

int TableGvarType(const char* name)
{
    const AppVarRow* row = FindAppVar(name);
    return row ? row->type : 0;
}

bool TableSetGvar(const char* name, const char* text) { return SetAppVarFromText(name, text, true); }

AppServices Defaults()
{
    AppServices s = {};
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

// The services of the core that have landed, wired into the shell's hook
// table. Each line is the whole wiring of one service.
#include "Main/App/AppServices.h"

#include "Global/ConfigFile.h"
#include "Global/Language/Language.h"

void InstallLandedServices()
{
    AppServices& s = GetAppServices();
    s.loadConfig = [] {
        bool same = false;
        LoadConfig(&same);
        return true;
    };
    s.saveConfig = SaveConfig;
    s.loadLanguage = [](const char* name) { return LoadLanguage(name, false); };
    s.getLanguageText = [](const char* key) { return GetLanguageText(key, false); };
    s.expandRegisteredTexts = ExpandRegisteredTexts;
    s.freeLanguage = ClearLanguage;
}

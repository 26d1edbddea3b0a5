// The calls the shell makes into the core services, the script machine and
// the input layer, gathered in one table of hooks.
//
// Each member is the one place where a service is wired in: AppWiring.cpp
// sets it to the service's own function. Every call goes through
// APP_SERVICE, which skips an empty member and yields the empty answer of
// its type (nothing, false, 0, null); start-up and level calls are then noted
// in the log as "minimal: <call>" so the order still shows. The settings
// members default to the configuration variables' own lookups.
#pragma once

#include <utility>

struct AppServices {
    // configuration variables
    void (*buildGvarIndex)();
    int (*gvarType)(const char* name);                           // 0 when none
    bool (*setGvarFromText)(const char* name, const char* text); // value and default
    // configuration files
    bool (*loadConfig)();
    bool (*saveConfig)();
    // language texts
    bool (*loadLanguage)(const char* language);
    const char* (*getLanguageText)(const char* key); // null when missing
    // True when the mounted packs or the loose data hold a level script or
    // language texts: without either the data is not the game's.
    bool (*gameDataPresent)();
    void (*expandRegisteredTexts)();
    void (*freeLanguage)();
    // packs: every game pack in the mounting order; true in pack mode
    bool (*mountGamePacks)(const char* modFileName, const char* modPathName);
    void (*unmountPacks)();
    // save block and save variables
    void (*allocSaveBlock)();
    void (*freeSaveBlock)();
    bool (*isHardSavePending)();
    void (*completeHardSave)();
    bool (*saveSlotUsed)();
    void (*loadSaveVarsFromBlock)();
    void (*deleteSaveVars)();
    // script machine
    bool (*luaStart)();
    void (*luaClose)();
    void (*clearAllFunctions)();
    void (*collectGarbageStep)();
    const char* (*lastScriptError)();
    void (*callScriptFunction)(const char* name); // "Library.Function"
    // console runners of a running script machine
    void (*runConsoleLine)(const char* text);
    void (*runQuickConsole)(const char* text);
    // the editor: its host's lines each frame, its frame step after the 3D
    // scene while "ToolMode" is 1, its release at shutdown
    void (*pollEditor)();
    void (*editorFrame)();
    void (*shutdownEditor)();
    // input
    void (*inputReset)();
    void (*createInputDevices)();
    void (*inputUpdate)(float step);
    // The world time this frame advances (0 while paused), before inputUpdate.
    void (*advanceRecordedInput)(float worldStep);
    void (*actionsConsumeEdges)();
    void (*shutdownInputDevices)();
    void (*stopAllRumble)();
    void (*clearKeyboardState)();
    void (*typeCharacter)(int code);
    void (*clearInputScriptCallbacks)();
    // The display name of the control bound to set.action (slot 0) for device.
    bool (*getActionControlName)(char* out, int size, const char* set, const char* action, const char* device);
};

AppServices& GetAppServices();

// The start-up and level calls: an empty one leaves a note in the log, under
// the name the note shows. Decided when the shell is compiled, so a frame's
// empty hooks cost no lookup.
struct NotedAppService {
    const char* member;
    const char* note;
};
inline constexpr NotedAppService kNotedAppServices[] = {
    {"buildGvarIndex", "buildGvarIndex"},
    {"allocSaveBlock", "allocSaveBlock"},
    {"deleteSaveVars", "deleteSaveVars"},
    {"freeSaveBlock", "freeSaveBlock"},
    {"mountGamePacks", "MountPacks"},
    {"unmountPacks", "unmountPacks"},
    {"loadConfig", "loadConfig"},
    {"loadLanguage", "loadLanguage"},
    {"expandRegisteredTexts", "expandRegisteredTexts"},
    {"inputReset", "inputReset"},
    {"createInputDevices", "createInputDevices"},
    {"luaStart", "luaStart"},
    {"luaClose", "luaClose"},
    {"clearAllFunctions", "clearAllFunctions"},
    {"shutdownInputDevices", "shutdownInputDevices"},
    {"saveConfig", "saveConfig"},
};

constexpr bool SameServiceName(const char* a, const char* b) {
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

constexpr bool IsNotedAppService(const char* member) {
    for (const NotedAppService& s : kNotedAppServices)
        if (SameServiceName(s.member, member))
            return true;
    return false;
}

// Writes the note of an empty start-up or level call.
void NoteMissingAppService(const char* member);

template <bool noted, typename R, typename... P, typename... A>
R AppServiceCall(R (*hook)(P...), const char* member, A&&... args) {
    if (hook)
        return hook(std::forward<A>(args)...);
    if (noted)
        NoteMissingAppService(member);
    return R();
}

// APP_SERVICE(member, arguments...): the one way the shell calls a hook.
#define APP_SERVICE(member, ...)                                                                                       \
    AppServiceCall<IsNotedAppService(#member)>(GetAppServices().member, #member, ##__VA_ARGS__)

// Empties every hook and restores the settings defaults (tests).
void ResetAppServices();

// Fills every hook with its service and installs the hooks those services
// take from the application (clocks, pause, script calls); the entry calls
// it before the application starts.
void InstallLandedServices();
// Makes the platform backends the program offers available (the SDL2
// window); the entry calls it before the window system starts.
void InstallPlatformBackends();

// Calls a script function ("Library.Function") through the table.
void AppServiceCallScriptFunction(const char* name);

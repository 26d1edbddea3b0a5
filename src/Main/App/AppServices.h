// The calls the shell makes into the core services, the script machine and
// the input layer, gathered in one table of hooks.
//
// Each member is the one place where a service is wired in: set it to the
// service's own function once that service exists (see the wiring list in
// docs/ARCHITECTURE.md). An empty member is skipped; start-up and level calls
// are then noted in the log as "minimal: <call>" so the order still shows.
// The defaults of the settings members use the shell's own setting table.
#pragma once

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
// Empties every hook and restores the setting-table defaults (tests).
void ResetAppServices();

// Fills every hook with its service and installs the hooks those services
// take from the application (clocks, pause, script calls); the entry calls
// it before the application starts.
void InstallLandedServices();

// Calls through the table (a note in the log when the hook is empty).
void AppServiceCallScriptFunction(const char* name);

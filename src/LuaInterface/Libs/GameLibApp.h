// The application calls of the Game library's application, level, file,
// display and tool functions: the shell (and the tools of the development
// build) above this library install them at start-up. An unset member makes
// its script function do nothing and answer the empty value.
#pragma once

class cBaseScriptType;
struct luaL_Reg;

struct GameAppHooks {
    void (*requestLevelLoad)(const char* path) = nullptr;
    const char* (*levelPath)() = nullptr;
    const char* (*newLevelPath)() = nullptr;
    bool (*quitFlag)() = nullptr;
    int (*netFlags)() = nullptr;
    void (*setPaused)(bool paused) = nullptr;
    void (*quit)() = nullptr;
    bool (*runApp)(const char* program, const char* arguments) = nullptr;
    const char* (*modulePath)() = nullptr;
    void (*resetLoadingProgress)() = nullptr;
    void (*endLoadingScreen)() = nullptr;
    cBaseScriptType* (*menuObject)() = nullptr;
    void (*setDebugWindowLayout)() = nullptr;
    // Model and map tools of the development build.
    void (*listModels)() = nullptr;
    int (*modelInfo)(const char* name, int occurrence) = nullptr; // scenes found
    void (*buildFont)(const char* name, int sizeA, int sizeB) = nullptr;
    void (*buildMap)() = nullptr;
    void (*buildMapBegin)() = nullptr;
    void (*buildMapEnd)() = nullptr;
    // A batch of segments across the level's map collision: hits (-1 without one) and seconds.
    int (*castLineBatch)(int count, int seed, double* seconds) = nullptr;
};
GameAppHooks& GetGameAppHooks();

// The application, level, file, display and tool functions.
const luaL_Reg* GameLibAppFunctions();
// Closes the text output file without keeping it (tests, shutdown).
void GameLibCloseOutFile();

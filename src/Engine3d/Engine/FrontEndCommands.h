// Front-end commands that scripts, the console and tools reach: the music
// command, render-mode toggles, the build-kind name, the per-level memory
// report and the debug text print.
#pragma once

#include <cstdint>

// Commands without regard to case: "play" (the default), "pause", "stop",
// "volume" (value at once), "mainvol" (nothing), "fadeout" (to silence over
// value seconds). False for any other command.
bool MusicPlayerCommand(const char* file, const char* command, float value);

// 256 wireframe on/off, 257 nothing, 258 next texture filter, 259 stencil
// shadows on/off; any other kind is logged and ignored.
void ToggleRenderMode(int kind);
void SetWireframeState(bool on);
void SetDepthTestState(bool on);

// The script services "ScreenShot", "ProcessDVF" and "VideoPlayer" do
// nothing; the video-player service reports false.
void ScreenShotService();
void ProcessDVFService();
bool VideoPlayerService();

// By RetailType: 1 "Review", 2 "Preview", anything else "Retail".
const char* GetBuildKindName();

// What the level memory report reads of modules built elsewhere; unset
// members answer 0. "game_memory_kb" comes from the memory manager itself.
struct FrontEndStatisticsSources {
    uint32_t (*sceneInfoFlags)() = nullptr; // the flags the level's map was built with
    uint32_t (*memoryTypeBytes)(int type) = nullptr; // current bytes of one memory type
    uint32_t (*textureMemoryKb)() = nullptr;
    uint32_t (*soundMemoryBytes)() = nullptr;
    bool (*mapCollisionMemory)(uint32_t* bytes) = nullptr;  // false when there is no map collision
    bool (*collisionGridMemory)(uint32_t* bytes) = nullptr; // false when there is no world object
    void (*dumpTextureUsage)(int kind) = nullptr;
};
FrontEndStatisticsSources& GetFrontEndStatisticsSources();

// The report "LogLevelMemory.ini" in the user's state folder, one section per
// level (written atomically), when LogLevelMemory is non-zero. False when it
// was not written.
bool WriteLevelMemoryLog(float loadSeconds);
// The file's full path (empty when the state folder cannot be made).
const char* LevelMemoryLogPath();

// Formats (256 characters) and draws with style 1 or 2 ("Horatio") or 3
// ("MessageLittle"); index 0 and any index outside 0..3 draw nothing. Flag 1
// draws with a shadow; flag 2 doubles into the print flags.
void DebugPrintfFont(int index, float x, float y, int flags, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 6, 7)));

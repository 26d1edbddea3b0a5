// What the program asks of the system around its window: the clock, sleeps,
// the screen size, the user-interface language, the one-copy lock and
// starting another program.
//
// The clock is monotonic; "timeGetTime" is its millisecond reading as an
// unsigned 32-bit value that wraps like the design's. The language answers
// with the design's primary language numbers so that the game's own tables
// stay as they are. The one-copy lock is a file lock in the user's runtime
// folder, held until the process ends. A program is started with an argument
// vector, never through a shell.
#pragma once

#include <cstdint>
#include <string>

// High-resolution counter: always present here (nanoseconds).
bool PlatformTimerFrequency(int64_t* frequency);
void PlatformTimerCount(int64_t* count);
uint32_t PlatformTimeGetTime();
void PlatformSleepMs(uint32_t ms);

// The primary screen and the virtual screen (all monitors); the headless
// screen is 1920 x 1080 unless DUSKMIRE_SCREEN=WxH says otherwise.
void GetPrimaryScreenSize(int* width, int* height);
void GetDesktopVirtualScreenSize(int* width, int* height);

// The primary language number of the user's locale (LC_ALL, LC_MESSAGES,
// LANG): 3 Catalan, 7 German, 9 English, 10 Spanish, 12 French, 16 Italian,
// 22 Portuguese, 86 Galician; 9 when the locale says nothing.
int GetSystemUILanguage();
int PrimaryLanguageFromLocale(const char* locale);

// The folder for the one-copy lock: the game's state folder (the same for
// every copy of one user), else $XDG_RUNTIME_DIR.
std::string GetRuntimeLockFolder();
// Takes the lock named name in that folder; true when this process now holds
// it, false when another copy holds it. A lock folder that cannot be used
// does not stop the game (true, with an error line).
bool AcquireInstanceLock(const char* name);
void ReleaseInstanceLock();

// Splits a parameter text into words (blanks separate, double quotes group).
int SplitArguments(const char* text, std::string* words, int maxWords);
// Starts program with those arguments without waiting; false when it failed.
bool SpawnProgram(const char* program, const char* arguments);
// The path of the running program (at most size - 1 characters); false when
// it cannot be read.
bool GetProgramPath(char* out, int size);

// How the process ends: the default calls _exit(code) after flushing stdio
// (no destructors of global objects run). Tests install a hook that records.
typedef void (*ProcessExitHook)(int code);
void SetProcessExitHook(ProcessExitHook hook);
void PlatformExitProcess(int code);
// Ends the process the ordinary way (exit: destructors of global objects
// run); the exit hook, when installed, is called instead.
void PlatformExitNormally(int code);

// The process's working folder.
bool SetWorkingFolder(const char* path);
std::string GetWorkingFolder();
bool FolderExists(const char* path);
// True when folder holds a sub-folder called name in any case ("SCRIPTS").
bool HasSubfolderNoCase(const char* folder, const char* name);

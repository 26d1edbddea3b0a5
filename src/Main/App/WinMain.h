// The program entry: one copy only, the graphics adapter's power level and
// its video preset, the platform services, the crash hooks, the language,
// keeping the machine awake, the application object, its start-up, the
// message loop (at most one message, then one frame, per pass) and the end.
#pragma once

#include <string>

class CWinApp;

// The whole run; returns 0 only when start-up fails (otherwise the process
// ends inside the shutdown).
int WinMain(void* instance, void* previousInstance, const char* commandLine, int showCommand);
// The loop: until WM_QUIT, or the quit flag seen in a pass that took a message.
void RunMessageLoop(CWinApp* app);
// DUSKMIRE_FRAME_RATE's clock, when set (before the first timer reading).
void InstallFrameClock();
// Moves the frame clock of a run given DUSKMIRE_FRAME_RATE on by one frame
// (nothing on the real clock): the loop's passes and the frames a wait draws.
void AdvanceFrameClock();
// Moves the movies of such a run on by one frame without the program's time
// (a wait for a movie's next frame outside the frames).
void AdvanceMovieClock();
// Whether DUSKMIRE_FRAME_RATE gave the run its frame clock.
bool FrameClockRunning();

void SingleInstanceCheck();
void ProbeHardware();
// The video and window sizes for the primary screen (the probe ends with it).
void FitVideoToScreen();
// The adapter's power level (0..5) from the render backend's answers;
// software: whether the adapter is a software rasterizer.
int ProbeAdapterLevel(bool* software = nullptr);
void DetectSystemLanguage();
void ApplyVideoCardPreset(int level);
// On a software rasterizer the probe draws a cheaper frame than the card's
// row alone gives (unless DUSKMIRE_SOFTWARE_PRESET is 0): these settings.
void ApplySoftwareRasterizerPreset();
bool SoftwareRasterizerPresetWanted();
bool SoftwareRasterizerPresetApplied();
std::string SoftwareRasterizerPresetText(); // "RT_GBuffer 0, ..."

// The rules behind them, as plain functions.
const char* LanguageFromSteam(const char* steamLanguage); // null: not one of ours
const char* LanguageFromSystem(int primaryLanguage);
const char* AlreadyRunningText(const char* language);
int AdapterLevelFromDxgi(const char* description, unsigned dedicatedVideo, unsigned sharedSystem, bool* usable);
int AdapterLevelFromD3D9(const char* description, unsigned textureMemoryMiB);
bool AdapterIsSoftwareRasterizer(const char* upperCaseDescription);

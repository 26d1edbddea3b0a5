// What the input layer asks of the rest of the program.
//
// The world clock, player 0's balance mode, the HUD's modal warning and input
// delay, the Steam overlay, the render device's lost state, the tool mode and
// the language texts belong to other subsystems. Each is reached through one
// hook here; a hook left unset answers as a program without that subsystem
// would (clock 0, no player, no warning, overlay hidden, key text = its key).
#pragma once

struct InputHost {
    float (*worldTime)() = nullptr;
    // -1 no player 0, 0 present, 1 present and in equilibrium mode.
    int (*playerEquilibrium)() = nullptr;
    // The HUD's modal warning text ("" or null when none) and its clearing.
    const char* (*modalWarning)() = nullptr;
    void (*clearModalWarning)() = nullptr;
    bool (*overlayActive)() = nullptr;
    bool (*lostDevice)() = nullptr;
    void (*scorerInputDelay)(int frames) = nullptr;
    int (*toolMode)() = nullptr;
    // Language text of a key; the key itself when the text is missing.
    const char* (*languageText)(const char* key) = nullptr;
    // The application's total time (stands still while paused); rumble timers run on it.
    float (*appTotalTime)() = nullptr;
    // Non-zero in a split-screen game.
    int (*splitScreen)() = nullptr;
    // Whether a world (and so the world clock) exists; unset: whenever worldTime is set.
    bool (*worldExists)() = nullptr;
    // Whether a native script function is registered under the name; unset: none is.
    bool (*nativeScriptFunction)(const char* name) = nullptr;
};

void SetInputHost(const InputHost& host);
const InputHost& GetInputHost();

float InputWorldTime();
int InputPlayerEquilibrium();
const char* InputModalWarning();
void InputClearModalWarning();
bool InputOverlayActive();
bool InputLostDevice();
void InputScorerInputDelay(int frames);
int InputToolMode();
const char* InputLanguageText(const char* key);
float InputAppTotalTime();
int InputSplitScreen();
bool InputWorldExists();
bool InputNativeScriptFunction(const char* name);

// The screen-saver flag the scripts switch (on by default): while off, the
// inactivity time does not grow.
void SetInputScreenSaverEnabled(bool on);
bool IsInputScreenSaverEnabled();

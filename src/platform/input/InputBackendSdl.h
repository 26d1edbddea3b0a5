// Private contract between the common input store and its SDL backend. Every
// call answers "not handled" when SDL was not built in or is not running.
#pragma once

#include "platform/input/PlatformInput.h"
#include "platform/input/PlatformJoystick.h"

#include <cstdint>

namespace platform_input_sdl {
bool Available();
// Fills the down bits from SDL's own keyboard state; false when SDL's video
// part is not running (the event-fed store is used then).
bool ReadKeyboard(bool down[256]);
// Character from SDL's keymap, -1 when SDL cannot tell (the US table answers).
int VirtualKeyToChar(int virtualKey);
// Layout-aware scan-code translation, -1 when SDL cannot tell.
int ScanCodeToVirtualKey(int scanCode);

// Controllers (PadBackendSdl.cpp). The controller system is SDL's
// game-controller part; pads answer from SDL only while it runs.
bool ControllersOpen();
void ControllersClose();
bool ControllersRunning();
void RefreshPads();
bool GetPadState(int user, PlatformPadState* state);
bool SetPadRumble(int user, uint16_t left, uint16_t right);
int EnumerateJoysticks(PlatformJoystickInfo* out, int max);
bool JoystickOpen(int id);
void JoystickClose(int id);
int JoystickAcquire(int id, bool acquire);
int JoystickPoll(int id);
int JoystickGetState(int id, PlatformJoystickState* state);
bool MouseCreate();
bool MouseAcquire(bool acquire);
void MouseRelease();
} // namespace platform_input_sdl

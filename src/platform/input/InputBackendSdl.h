// Private contract between the common input store and its SDL backend. Every
// call answers "not handled" when SDL was not built in or is not running.
#pragma once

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
} // namespace platform_input_sdl

// Platform input layer: keyboard state, key characters and game pads.
//
// The engine reads the keyboard as 256 bytes in the classic "keyboard state"
// form (bit 7 set = key down) indexed by Windows virtual-key codes, and pads
// as XInput-shaped state records, whatever the backend. The headless backend
// keeps states that tests or recorded input set; the SDL backend fills the same
// store from SDL keyboard events or state, translating SDL scancodes to
// virtual-key codes through one table so bindings keep their meaning.
// The backend is chosen at run time; headless is the default.
#pragma once

#include <cstdint>

enum class PlatformInputBackend { Headless, Sdl };

// False (backend unchanged) when the SDL backend was not built in.
bool PlatformInputSelectBackend(PlatformInputBackend backend);
PlatformInputBackend PlatformInputGetBackend();
bool PlatformInputHasSdl();

// ---- keyboard ----
// Copies the keyboard state (bit 7 = down). The generic shift, control and alt
// codes (16, 17, 18) read down while either of their left/right keys is down.
void PlatformGetKeyboardState(uint8_t state[256]);
// Feeds one key (virtual-key code 1..255); out-of-range codes are ignored.
void PlatformSetKeyState(int virtualKey, bool down);
void PlatformClearKeyboard();
bool PlatformIsKeyDown(int virtualKey);

// Character of a virtual key as a US layout (or the SDL keymap) types it
// unshifted; letters in upper case; 0 when the key types none.
int PlatformVirtualKeyToChar(int virtualKey);
// Set-1 keyboard scan code to the virtual key at that physical place on the
// current layout; 0 when there is none.
int PlatformScanCodeToVirtualKey(int scanCode);

// Whether the program's window has the input focus (the window layer sets it).
void PlatformSetWindowActive(bool active);
bool PlatformIsWindowActive();

// Characters typed (text input, Enter as '\r', Backspace as 8) go to this handler.
typedef void (*PlatformCharHandler)(int ch);
void PlatformSetCharHandler(PlatformCharHandler handler);
void PlatformFeedChar(int ch);

// ---- SDL feeding (the window layer hands its events over) ----
// Virtual-key code of an SDL scancode, 0 when the table has none.
int PlatformSdlScancodeToVirtualKey(int sdlScancode);
// Key press or release by SDL scancode, as the SDL backend's event path takes it.
void PlatformSdlKey(int sdlScancode, bool down);
// Takes one SDL_Event (passed as an opaque pointer so callers need no SDL
// header); true when the event was a keyboard or text event it consumed.
bool PlatformSdlHandleEvent(const void* sdlEvent);

// ---- pads (XInput layout) ----
enum : uint16_t {
    PLATFORM_PAD_DPAD_UP = 0x0001,
    PLATFORM_PAD_DPAD_DOWN = 0x0002,
    PLATFORM_PAD_DPAD_LEFT = 0x0004,
    PLATFORM_PAD_DPAD_RIGHT = 0x0008,
    PLATFORM_PAD_START = 0x0010,
    PLATFORM_PAD_BACK = 0x0020,
    PLATFORM_PAD_LEFT_THUMB = 0x0040,
    PLATFORM_PAD_RIGHT_THUMB = 0x0080,
    PLATFORM_PAD_LEFT_SHOULDER = 0x0100,
    PLATFORM_PAD_RIGHT_SHOULDER = 0x0200,
    PLATFORM_PAD_A = 0x1000,
    PLATFORM_PAD_B = 0x2000,
    PLATFORM_PAD_X = 0x4000,
    PLATFORM_PAD_Y = 0x8000,
};

struct PlatformPadState {
    uint32_t packet = 0;
    uint16_t buttons = 0;
    uint8_t leftTrigger = 0;
    uint8_t rightTrigger = 0;
    int16_t thumbLX = 0, thumbLY = 0, thumbRX = 0, thumbRY = 0;
};

const int PLATFORM_PAD_COUNT = 4;

// Pads are read by user index 0..3 (the controller in that place). With the
// SDL backend and the controller system open (PlatformJoystick.h) SDL answers;
// otherwise the store does, fed by tests and recorded input.
// Takes in controllers plugged in or out since the last call and updates
// their states; once per frame, before the reads.
void PlatformPadsRefresh();
// False and a zeroed state when user is not 0..3 or no controller is there.
bool PlatformGetPadState(int user, PlatformPadState* state);
// Headless feed: connects the controller with this state, or disconnects it (null).
void PlatformSetPadState(int user, const PlatformPadState* state);
// Motor speeds 0..65535 (left the low-frequency one). False when no controller
// is there; the last speeds sent are kept for inspection either way.
bool PlatformSetPadRumble(int user, uint16_t left, uint16_t right);
// The speeds last accepted for that place; false when none is connected.
bool PlatformGetPadRumble(int user, uint16_t* left, uint16_t* right);
// How many times rumble was sent to that place (accepted or not), for tests.
int PlatformGetPadRumbleCount(int user);

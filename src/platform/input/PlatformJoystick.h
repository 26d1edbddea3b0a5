// Game controllers that are not pads, and the system mouse device.
//
// Pads (the XInput-shaped records in PlatformInput.h) cover the controllers a
// game-controller mapping knows; every other attached controller is listed
// here and read as a plain joystick: eight axes in -1000..1000 (X, Y, Z,
// rotation X, Y, Z, two sliders; Y grows downwards), four point-of-view hats
// in hundredths of a degree clockwise from up (0xFFFFFFFF when centred) and
// 128 button bytes (bit 7 = down). A controller must be opened, then acquired
// before it reads; a lost controller answers "lost" until acquired again.
// The headless backend keeps controllers that tests attach and detach.
#pragma once

#include <cstdint>

const int PLATFORM_JOYSTICK_AXES = 8;
const int PLATFORM_JOYSTICK_POVS = 4;
const int PLATFORM_JOYSTICK_BUTTONS = 128;
const int PLATFORM_JOYSTICK_AXIS_RANGE = 1000;
const uint32_t PLATFORM_POV_CENTRED = 0xFFFFFFFFu;

struct PlatformJoystickState {
    int32_t axis[PLATFORM_JOYSTICK_AXES] = {};
    uint32_t pov[PLATFORM_JOYSTICK_POVS] = {PLATFORM_POV_CENTRED, PLATFORM_POV_CENTRED, PLATFORM_POV_CENTRED,
                                            PLATFORM_POV_CENTRED};
    uint8_t buttons[PLATFORM_JOYSTICK_BUTTONS] = {};
};

struct PlatformJoystickInfo {
    int id = 0;               // stable while the controller stays attached
    bool servedAsPad = false; // read through the pad records instead
    char name[128] = {};
};

enum PlatformJoystickResult {
    PLATFORM_JOY_OK = 0,
    PLATFORM_JOY_LOST = 1,         // input lost (unplugged, taken away); acquire again
    PLATFORM_JOY_NOT_ACQUIRED = 2, // opened but not acquired
    PLATFORM_JOY_FAILED = 3,       // not open or no such controller
};

// The controller system (the design's DirectInput object). Open is idempotent.
bool PlatformJoystickSystemOpen();
void PlatformJoystickSystemClose();
bool PlatformJoystickSystemIsOpen();

// Attached controllers in the system's own order; returns how many were
// written (at most max). Nothing while the system is closed.
int PlatformEnumerateJoysticks(PlatformJoystickInfo* out, int max);
bool PlatformJoystickOpen(int id);
// Unacquires and closes; unknown ids are ignored.
void PlatformJoystickClose(int id);
int PlatformJoystickAcquire(int id, bool acquire);
int PlatformJoystickPoll(int id);
// Fills state on success; leaves it untouched on failure.
int PlatformJoystickGetState(int id, PlatformJoystickState* state);

// Headless feed. Attach returns the new id (0 when the table is full).
int PlatformHeadlessAttachJoystick(const char* name, bool servedAsPad);
void PlatformHeadlessDetachJoystick(int id);
void PlatformHeadlessSetJoystickState(int id, const PlatformJoystickState& state);
// Makes the next open of this controller fail (a controller that cannot be created).
void PlatformHeadlessFailJoystickOpen(int id, bool fail);
// Takes the input away: reads answer "lost" until the controller is acquired again.
void PlatformHeadlessLoseJoystick(int id);
bool PlatformHeadlessIsJoystickAcquired(int id);
void PlatformHeadlessClearJoysticks();

// ---- system mouse device ----
// False when there is no mouse device to create (headless: unless refused).
bool PlatformMouseCreate();
bool PlatformMouseAcquire(bool acquire);
void PlatformMouseRelease();
bool PlatformMouseExists();
bool PlatformMouseIsAcquired();
void PlatformHeadlessRefuseMouse(bool refuse);

// What the mouse did since the last read: motion in pixels (x to the right, y
// downwards), wheel notches (up positive) and the buttons down (bit 0 the
// left, 1 the right, 2 the middle, 3 the first side button).
struct PlatformMouseState {
    int dx = 0, dy = 0, wheel = 0;
    uint8_t buttons = 0;
};
const int PLATFORM_MOUSE_BUTTONS = 4;
// Takes the motion and wheel gathered since the last read; a button pressed
// and released since then reads down this once. Only an acquired
// mouse reads: otherwise false, a zeroed state, and what was gathered is dropped.
bool PlatformMouseRead(PlatformMouseState* state);
// The feed, from the SDL backend's events or from tests (headless).
void PlatformMouseFeedMotion(int dx, int dy);
void PlatformMouseFeedButton(int button, bool down);
void PlatformMouseFeedWheel(int notches);

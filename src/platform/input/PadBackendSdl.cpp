// SDL backend of the controllers: pads through SDL_GameController, the rest
// as plain SDL joysticks.
//
// A controller SDL has a game-controller mapping for is a pad: it takes the
// first free user slot 0..3 and is read into the XInput-shaped record (sticks
// keep their range with Y turned so that up is positive, triggers scaled to
// 0..255). Every other joystick is listed for the joystick reader, with axes
// scaled to -1000..1000 and hats turned into point-of-view angles. Events are
// pumped by the window layer; RefreshPads also updates the states itself so
// the pads read while nothing pumps.
#include "platform/input/InputBackendSdl.h"

#include "Main/Debug/DebugOutput.h"

#if defined(PLATFORM_INPUT_HAVE_SDL)
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Size of the open-joystick table, not of the device list: with 16 joysticks open, JoystickOpen
// refuses another until one is closed, while EnumerateJoysticks still lists them all up to its
// caller's max.
const int kMaxJoysticks = 16;
const Uint32 kRumbleMs = 1000; // refreshed every frame while the motors run

// Index is the user number. RefreshPads fills and empties the slots, ControllersClose empties them
// all, and GetPadState and SetPadRumble only look at them, so a controller plugged in stays unseen
// until the next RefreshPads. A slot owns its handle, and null means free.
SDL_GameController* g_pads[PLATFORM_PAD_COUNT];
// A null joystick marks the entry as free, whatever id holds. The id is SDL's instance id, which
// stays with a device while it is connected; device indices shift as others come and go.
struct OpenJoystick {
    SDL_Joystick* joystick = nullptr;
    int id = 0;
    bool acquired = false;
};
OpenJoystick g_joysticks[kMaxJoysticks];
// True exactly while WatchMouse is registered with SDL, so the watch is added once and removed
// once.
bool g_mouseCreated = false;

bool Running() {
    return SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0;
}

int16_t ClampAxis(int v) {
    return static_cast<int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
}

// Scales 0..32767 to 0..255, rounding to nearest by adding half the divisor: 16384 gives (4177920
// + 16383) / 32767 = 128, and 32767 gives 255. Negative readings count as released.
uint8_t Trigger(Sint16 v) {
    int t = v < 0 ? 0 : v;
    return static_cast<uint8_t>((t * 255 + 16383) / 32767);
}

// Tests the handle before the id, because a free entry may still carry an id from a failed open.
OpenJoystick* FindOpen(int id) {
    for (OpenJoystick& j : g_joysticks)
        if (j.joystick && j.id == id)
            return &j;
    return nullptr;
}

// Angles are hundredths of a degree clockwise from up, so right is 9000 and left 27000. Up is 0,
// which is why a centred hat needs a value of its own.
uint32_t HatToPov(Uint8 hat) {
    switch (hat) {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    // Takes the centred hat and any combination that is not one of the eight directions.
    default:
        return PLATFORM_POV_CENTRED;
    }
}

// A test's stand-in for a controller: with DUSKMIRE_VIRTUAL_PAD naming a
// text file, SDL's virtual joystick, shaped as a game controller, is
// attached, and each refresh gives it the file's one line "lx ly rx ry lt rt
// buttons" (axes as SDL has them, -32768..32767 with y down, triggers
// 0..32767; buttons a mask in SDL's button order). The motors it is sent
// are logged.
struct VirtualPad {
    int index = -1;
    SDL_Joystick* joystick = nullptr;
    const char* path = nullptr;
    Uint16 low = 0, high = 0;
};
VirtualPad g_virtual;

int VirtualRumble(void*, Uint16 low, Uint16 high) {
    // Logs only a change of speeds, so the same pair sent again does not fill the log.
    if (low != g_virtual.low || high != g_virtual.high)
        DebugPrintf("INFO: virtual pad: rumble %u / %u\n", unsigned(low), unsigned(high));
    g_virtual.low = low;
    g_virtual.high = high;
    return 0;
}

void AttachVirtualPad() {
    const char* path = std::getenv("DUSKMIRE_VIRTUAL_PAD");
    // An index of 0 or more means a pad is already attached; attaching again would lose the handle
    // needed to detach the first.
    if (!path || !*path || g_virtual.index >= 0)
        return;
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Virtual pad";
    desc.Rumble = VirtualRumble;
    g_virtual.index = SDL_JoystickAttachVirtualEx(&desc);
    // This handle is for feeding the device and is separate from the one RefreshPads opens for the
    // user slot. SDL counts opens, so each side closes its own.
    g_virtual.joystick = g_virtual.index >= 0 ? SDL_JoystickOpen(g_virtual.index) : nullptr;
    if (!g_virtual.joystick) {
        DebugPrintf("WARNING : the virtual pad could not be attached: %s\n", SDL_GetError());
        if (g_virtual.index >= 0)
            SDL_JoystickDetachVirtual(g_virtual.index);
        // Back to index -1, so a later ControllersOpen may try again and FeedVirtualPad and
        // DetachVirtualPad do nothing meanwhile.
        g_virtual = VirtualPad();
        return;
    }
    g_virtual.path = path;
    DebugPrintf("INFO: virtual pad attached, read from '%s'\n", path);
}

void FeedVirtualPad() {
    if (!g_virtual.joystick)
        return;
    FILE* f = std::fopen(g_virtual.path, "r");
    if (!f)
        return;
    long v[6] = {0, 0, 0, 0, 0, 0};
    unsigned long buttons = 0;
    const int n = std::fscanf(f, "%ld %ld %ld %ld %ld %ld %lu", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &buttons);
    std::fclose(f);
    // A file caught half written, or with fewer than seven numbers, is skipped whole, and the pad
    // keeps what it was last fed. The line "0 -32768 0 0 0 0 1" pushes the left stick fully up and
    // presses button 0.
    if (n != 7)
        return;
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX && a < 6; ++a)
        SDL_JoystickSetVirtualAxis(g_virtual.joystick, a, ClampAxis(int(v[a])));
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        SDL_JoystickSetVirtualButton(g_virtual.joystick, b, (buttons >> b) & 1 ? SDL_PRESSED : SDL_RELEASED);
}

void DetachVirtualPad() {
    if (!g_virtual.joystick)
        return;
    // Close before detaching, since the device index is no longer valid for SDL once the device is
    // gone.
    SDL_JoystickClose(g_virtual.joystick);
    SDL_JoystickDetachVirtual(g_virtual.index);
    g_virtual = VirtualPad();
}

} // namespace

namespace platform_input_sdl {

// A call while the system already runs succeeds at once and does not look at the virtual pad
// again.
bool ControllersOpen() {
    if (Running())
        return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return false;
    AttachVirtualPad();
    return true;
}

void ControllersClose() {
    if (!Running())
        return;
    // All handles must be closed while the subsystem still runs, and the pad slots give up the
    // virtual device before DetachVirtualPad removes it. Clearing the slots keeps later calls from
    // touching freed handles.
    for (SDL_GameController*& pad : g_pads) {
        if (pad)
            SDL_GameControllerClose(pad);
        pad = nullptr;
    }
    for (OpenJoystick& j : g_joysticks) {
        if (j.joystick)
            SDL_JoystickClose(j.joystick);
        j = OpenJoystick();
    }
    DetachVirtualPad();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool ControllersRunning() {
    return Running();
}

void RefreshPads() {
    if (!Running())
        return;
    // Values set on a virtual joystick show only after SDL's next update, so feeding must come
    // before it for this frame's reads to see them.
    FeedVirtualPad();
    SDL_GameControllerUpdate();
    // Unplugged pads go first, so a controller found below can take the freed slot in the same
    // call. The other pads keep their user numbers: losing user 1 does not move user 2.
    for (SDL_GameController*& pad : g_pads) {
        if (pad && !SDL_GameControllerGetAttached(pad)) {
            SDL_GameControllerClose(pad);
            pad = nullptr;
        }
    }
    int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (!SDL_IsGameController(i))
            continue;
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        bool taken = false;
        // Compares instance ids, as i is only a position in the device list. Without this check a
        // controller already in a slot would be opened into a second one on the next frame.
        for (SDL_GameController* pad : g_pads)
            if (pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id)
                taken = true;
        if (taken)
            continue;
        // With all four slots filled the controller is passed over, and a failed open leaves the
        // slot null; both are tried again at the next refresh.
        for (SDL_GameController*& pad : g_pads) {
            if (!pad) {
                pad = SDL_GameControllerOpen(i);
                break;
            }
        }
    }
}

bool GetPadState(int user, PlatformPadState* state) {
    // The caller must have checked that user is 0..3, as PlatformGetPadState does. On failure the
    // state is left untouched.
    SDL_GameController* pad = g_pads[user];
    if (!pad || !SDL_GameControllerGetAttached(pad))
        return false;
    static const struct {
        SDL_GameControllerButton button;
        uint16_t bit;
    } kButtons[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, PLATFORM_PAD_DPAD_UP},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PLATFORM_PAD_DPAD_DOWN},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PLATFORM_PAD_DPAD_LEFT},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PLATFORM_PAD_DPAD_RIGHT},
        {SDL_CONTROLLER_BUTTON_START, PLATFORM_PAD_START},
        {SDL_CONTROLLER_BUTTON_BACK, PLATFORM_PAD_BACK},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, PLATFORM_PAD_LEFT_THUMB},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, PLATFORM_PAD_RIGHT_THUMB},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PLATFORM_PAD_LEFT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PLATFORM_PAD_RIGHT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_A, PLATFORM_PAD_A},
        {SDL_CONTROLLER_BUTTON_B, PLATFORM_PAD_B},
        {SDL_CONTROLLER_BUTTON_X, PLATFORM_PAD_X},
        {SDL_CONTROLLER_BUTTON_Y, PLATFORM_PAD_Y},
    };
    PlatformPadState s;
    for (const auto& b : kButtons)
        if (SDL_GameControllerGetButton(pad, b.button))
            s.buttons |= b.bit;
    s.leftTrigger = Trigger(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    s.rightTrigger = Trigger(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    s.thumbLX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    // SDL has Y growing downwards. Negating -32768 gives 32768, which does not fit in 16 bits and
    // would wrap to full down, so it is clamped to 32767.
    s.thumbLY = ClampAxis(-SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
    s.thumbRX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX);
    s.thumbRY = ClampAxis(-SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY));
    *state = s;
    return true;
}

bool SetPadRumble(int user, uint16_t left, uint16_t right) {
    SDL_GameController* pad = g_pads[user];
    if (!pad || !SDL_GameControllerGetAttached(pad))
        return false;
    // A controller without motors still counts as driven, as XInput answers.
    SDL_GameControllerRumble(pad, left, right, left || right ? kRumbleMs : 0);
    return true;
}

// Lists pads too, marked by servedAsPad, and returns how many records were written, at most max.
// The id given here is the one the other joystick calls expect.
int EnumerateJoysticks(PlatformJoystickInfo* out, int max) {
    if (!Running())
        return 0;
    SDL_JoystickUpdate();
    int written = 0;
    int count = SDL_NumJoysticks();
    for (int i = 0; i < count && written < max; ++i) {
        PlatformJoystickInfo& info = out[written++];
        info = PlatformJoystickInfo();
        info.id = SDL_JoystickGetDeviceInstanceID(i);
        info.servedAsPad = SDL_IsGameController(i) == SDL_TRUE;
        const char* name = SDL_JoystickNameForIndex(i);
        SDL_strlcpy(info.name, name ? name : "", sizeof(info.name));
    }
    return written;
}

bool JoystickOpen(int id) {
    if (!Running())
        return false;
    // A second open of the same id shares the entry and takes no further SDL reference, so one
    // JoystickClose ends it for everyone.
    if (FindOpen(id))
        return true;
    int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) != id)
            continue;
        for (OpenJoystick& j : g_joysticks) {
            if (j.joystick)
                continue;
            j.joystick = SDL_JoystickOpen(i);
            j.id = id;
            j.acquired = false;
            // On failure the null handle leaves the entry free, although the id has been written.
            return j.joystick != nullptr;
        }
    }
    return false;
}

void JoystickClose(int id) {
    OpenJoystick* j = FindOpen(id);
    if (!j)
        return;
    SDL_JoystickClose(j->joystick);
    *j = OpenJoystick();
}

int JoystickAcquire(int id, bool acquire) {
    OpenJoystick* j = FindOpen(id);
    if (!j)
        return PLATFORM_JOY_FAILED;
    // Only acquiring needs the device present; giving it up works after it was unplugged as well.
    if (acquire && !SDL_JoystickGetAttached(j->joystick))
        return PLATFORM_JOY_FAILED;
    j->acquired = acquire;
    return PLATFORM_JOY_OK;
}

int JoystickPoll(int id) {
    OpenJoystick* j = FindOpen(id);
    if (!j)
        return PLATFORM_JOY_FAILED;
    // Loss is tested before acquisition, so an unplugged joystick keeps answering LOST rather than
    // NOT_ACQUIRED. The entry stays open until JoystickClose.
    if (!SDL_JoystickGetAttached(j->joystick)) {
        j->acquired = false;
        return PLATFORM_JOY_LOST;
    }
    if (!j->acquired)
        return PLATFORM_JOY_NOT_ACQUIRED;
    SDL_JoystickUpdate();
    return PLATFORM_JOY_OK;
}

int JoystickGetState(int id, PlatformJoystickState* state) {
    int r = JoystickPoll(id);
    if (r != PLATFORM_JOY_OK)
        return r;
    // A successful poll has just found this id, so the lookup cannot return null here.
    SDL_Joystick* js = FindOpen(id)->joystick;
    PlatformJoystickState s;
    int axes = SDL_JoystickNumAxes(js);
    for (int a = 0; a < PLATFORM_JOYSTICK_AXES && a < axes; ++a) {
        int v = SDL_JoystickGetAxis(js, a);
        // The negative side is one step longer, so each side has its own divisor and both ends
        // reach the full range: with a range of 1000, -32768 gives -1000 and 32767 gives 1000.
        s.axis[a] = v * PLATFORM_JOYSTICK_AXIS_RANGE / (v < 0 ? 32768 : 32767);
    }
    int hats = SDL_JoystickNumHats(js);
    for (int h = 0; h < PLATFORM_JOYSTICK_POVS && h < hats; ++h)
        s.pov[h] = HatToPov(SDL_JoystickGetHat(js, h));
    int buttons = SDL_JoystickNumButtons(js);
    // Pressed is bit 7, the same form as the keyboard state bytes.
    for (int b = 0; b < PLATFORM_JOYSTICK_BUTTONS && b < buttons; ++b)
        s.buttons[b] = SDL_JoystickGetButton(js, b) ? 0x80 : 0;
    *state = s;
    return PLATFORM_JOY_OK;
}

// Gathers the mouse's events as SDL queues them, whoever pumps the queue.
int WatchMouse(void*, SDL_Event* e) {
    switch (e->type) {
    case SDL_MOUSEMOTION:
        PlatformMouseFeedMotion(e->motion.xrel, e->motion.yrel);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int b = e->button.button;
        const int index = b == SDL_BUTTON_LEFT     ? 0
                          : b == SDL_BUTTON_RIGHT  ? 1
                          : b == SDL_BUTTON_MIDDLE ? 2
                          : b == SDL_BUTTON_X1     ? 3
                                                   : -1;
        PlatformMouseFeedButton(index, e->type == SDL_MOUSEBUTTONDOWN);
        break;
    }
    case SDL_MOUSEWHEEL:
        // With a flipped wheel SDL reports the opposite sign, so it is turned back and one
        // direction means the same on every system.
        PlatformMouseFeedWheel(e->wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e->wheel.y : e->wheel.y);
        break;
    default:
        break;
    }
    // SDL ignores what an event watch returns; the event still reaches the queue.
    return 1;
}

bool MouseCreate() {
    // Needs SDL's video part, which delivers mouse events. A second watch would count every motion
    // twice.
    if (!g_mouseCreated && SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_AddEventWatch(WatchMouse, nullptr);
        g_mouseCreated = true;
    }
    return g_mouseCreated;
}

bool MouseAcquire(bool acquire) {
    if (!g_mouseCreated)
        return false;
    // Exclusive use while acquired: the pointer is hidden and held in the
    // window, and motion keeps coming at the screen's edge.
    if (SDL_SetRelativeMouseMode(acquire ? SDL_TRUE : SDL_FALSE) != 0 && acquire)
        DebugPrintf("WARNING : the mouse is read without relative mode: %s\n", SDL_GetError());
    // A refused relative mode is only logged: the watch still delivers events, so the mouse counts
    // as acquired.
    return true;
}

void MouseRelease() {
    if (g_mouseCreated) {
        // Gives the pointer back even when the caller never released the mouse.
        SDL_SetRelativeMouseMode(SDL_FALSE);
        SDL_DelEventWatch(WatchMouse, nullptr);
    }
    g_mouseCreated = false;
}

} // namespace platform_input_sdl

#else // no SDL built in

namespace platform_input_sdl {
// Without SDL the same functions exist with failing answers, so callers need no conditional code.
// ControllersRunning being false sends pad reads in PlatformInput.cpp to the common store.
bool ControllersOpen() {
    return false;
}
void ControllersClose() {}
bool ControllersRunning() {
    return false;
}
void RefreshPads() {}
bool GetPadState(int, PlatformPadState*) {
    return false;
}
bool SetPadRumble(int, uint16_t, uint16_t) {
    return false;
}
int EnumerateJoysticks(PlatformJoystickInfo*, int) {
    return 0;
}
bool JoystickOpen(int) {
    return false;
}
void JoystickClose(int) {}
// The same answer the SDL build gives for an id that is not open.
int JoystickAcquire(int, bool) {
    return PLATFORM_JOY_FAILED;
}
int JoystickPoll(int) {
    return PLATFORM_JOY_FAILED;
}
int JoystickGetState(int, PlatformJoystickState*) {
    return PLATFORM_JOY_FAILED;
}
bool MouseCreate() {
    return false;
}
bool MouseAcquire(bool) {
    return false;
}
void MouseRelease() {}
} // namespace platform_input_sdl

#endif

// Controller system, plain joysticks and the system mouse: the headless store
// and the switch to the SDL backend.
//
// The headless store is a small table of attached controllers with their
// states and the open/acquired flags a real system would keep, so the
// joystick reader runs the same code against it as against SDL.
#include "platform/input/PlatformJoystick.h"

#include "platform/input/InputBackendSdl.h"
#include "platform/input/PlatformInput.h"

#include <cstring>

namespace {

// Answers the joystick and mouse calls either from the tables and flags kept here or by passing
// them to the SDL functions, with Sdl() asked again on each call that depends on the backend. A
// controller moves through a fixed order: the system is opened, then the controller, then it is
// acquired, and then Poll and GetState succeed. The mouse has a similar order of create, acquire
// and read. Its motion, wheel and buttons gather in one shared record through the feed functions,
// whichever backend is active, and PlatformMouseRead drains it.
const int kMaxHeadless = 16;

struct HeadlessJoystick {
    // 0 marks a free slot; attached controllers have ids from 1 upwards.
    int id = 0;
    bool servedAsPad = false;
    bool failOpen = false;
    bool open = false;
    bool acquired = false;
    // Stays set through a close and a new open. An acquire clears it, and so does resetting the
    // slot.
    bool lost = false;
    char name[128] = {};
    PlatformJoystickState state;
};

HeadlessJoystick g_table[kMaxHeadless];
// Not wound back when controllers are detached or cleared, so an old id finds nothing instead of
// reaching a later controller in the same slot.
int g_nextId = 1;
bool g_systemOpen = false;
bool g_mouseRefused = false;
bool g_mouseExists = false;
bool g_mouseAcquired = false;
PlatformMouseState g_mouse;
// Buttons that went down since the last read: a click between two reads
// still reads down once.
uint8_t g_mousePressed = 0;

bool Sdl() {
    return PlatformInputGetBackend() == PlatformInputBackend::Sdl;
}

HeadlessJoystick* Find(int id) {
    // Free slots carry id 0, so without this test a search for 0 would return an empty slot as if
    // it were a controller.
    if (id <= 0)
        return nullptr;
    for (HeadlessJoystick& j : g_table)
        if (j.id == id)
            return &j;
    return nullptr;
}

} // namespace

bool PlatformJoystickSystemOpen() {
    if (Sdl())
        g_systemOpen = platform_input_sdl::ControllersOpen();
    else
        g_systemOpen = true;
    return g_systemOpen;
}

void PlatformJoystickSystemClose() {
    if (!g_systemOpen)
        return;
    if (Sdl())
        platform_input_sdl::ControllersClose();
    // The controllers stay attached with their states; just the flags drop, so each must be opened
    // and acquired again after the system reopens.
    for (HeadlessJoystick& j : g_table)
        j.open = j.acquired = false;
    g_systemOpen = false;
}

bool PlatformJoystickSystemIsOpen() {
    return g_systemOpen;
}

int PlatformEnumerateJoysticks(PlatformJoystickInfo* out, int max) {
    if (!g_systemOpen || !out || max <= 0)
        return 0;
    if (Sdl())
        return platform_input_sdl::EnumerateJoysticks(out, max);
    int n = 0;
    for (const HeadlessJoystick& j : g_table) {
        // A detach can leave a gap anywhere in the table, so the whole table is walked. Once out
        // is full the remaining entries are passed over.
        if (j.id == 0 || n >= max)
            continue;
        PlatformJoystickInfo& info = out[n++];
        info = PlatformJoystickInfo();
        info.id = j.id;
        info.servedAsPad = j.servedAsPad;
        std::memcpy(info.name, j.name, sizeof(info.name));
    }
    return n;
}

bool PlatformJoystickOpen(int id) {
    if (!g_systemOpen)
        return false;
    if (Sdl())
        return platform_input_sdl::JoystickOpen(id);
    HeadlessJoystick* j = Find(id);
    if (!j || j->failOpen)
        return false;
    j->open = true;
    // Opening a controller that is already acquired takes the acquisition away, and polls answer
    // "not acquired" until the next acquire.
    j->acquired = false;
    return true;
}

void PlatformJoystickClose(int id) {
    if (Sdl()) {
        platform_input_sdl::JoystickClose(id);
        return;
    }
    if (HeadlessJoystick* j = Find(id))
        j->open = j->acquired = false;
}

int PlatformJoystickAcquire(int id, bool acquire) {
    if (Sdl())
        return platform_input_sdl::JoystickAcquire(id, acquire);
    HeadlessJoystick* j = Find(id);
    if (!j || !j->open)
        return PLATFORM_JOY_FAILED;
    j->acquired = acquire;
    // Releasing leaves a lost controller lost; only a call with acquire set restores it.
    if (acquire)
        j->lost = false;
    return PLATFORM_JOY_OK;
}

int PlatformJoystickPoll(int id) {
    if (Sdl())
        return platform_input_sdl::JoystickPoll(id);
    HeadlessJoystick* j = Find(id);
    if (!j || !j->open)
        return PLATFORM_JOY_FAILED;
    // Tested before the acquired flag because losing a controller clears that flag too. In the
    // other order the caller would be told "not acquired" and would not learn of the loss.
    if (j->lost)
        return PLATFORM_JOY_LOST;
    return j->acquired ? PLATFORM_JOY_OK : PLATFORM_JOY_NOT_ACQUIRED;
}

int PlatformJoystickGetState(int id, PlatformJoystickState* state) {
    if (!state)
        return PLATFORM_JOY_FAILED;
    if (Sdl())
        return platform_input_sdl::JoystickGetState(id, state);
    int r = PlatformJoystickPoll(id);
    // An OK from the poll means the id was found and is open, so the second Find cannot return
    // null here.
    if (r == PLATFORM_JOY_OK)
        *state = Find(id)->state;
    return r;
}

int PlatformHeadlessAttachJoystick(const char* name, bool servedAsPad) {
    for (HeadlessJoystick& j : g_table) {
        if (j.id != 0)
            continue;
        j = HeadlessJoystick();
        j.id = g_nextId++;
        j.servedAsPad = servedAsPad;
        if (name) {
            // strncpy writes no terminator when the name fills the space, so the last byte is set
            // by hand: a name of 200 characters keeps its first 127.
            std::strncpy(j.name, name, sizeof(j.name) - 1);
            j.name[sizeof(j.name) - 1] = 0;
        }
        return j.id;
    }
    return 0;
}

void PlatformHeadlessDetachJoystick(int id) {
    if (HeadlessJoystick* j = Find(id))
        *j = HeadlessJoystick();
}

void PlatformHeadlessSetJoystickState(int id, const PlatformJoystickState& state) {
    if (HeadlessJoystick* j = Find(id))
        j->state = state;
}

void PlatformHeadlessFailJoystickOpen(int id, bool fail) {
    if (HeadlessJoystick* j = Find(id))
        j->failOpen = fail;
}

void PlatformHeadlessLoseJoystick(int id) {
    if (HeadlessJoystick* j = Find(id)) {
        j->lost = true;
        j->acquired = false;
    }
}

bool PlatformHeadlessIsJoystickAcquired(int id) {
    HeadlessJoystick* j = Find(id);
    return j && j->acquired;
}

void PlatformHeadlessClearJoysticks() {
    for (HeadlessJoystick& j : g_table)
        j = HeadlessJoystick();
}

bool PlatformMouseCreate() {
    if (Sdl())
        g_mouseExists = platform_input_sdl::MouseCreate();
    else
        g_mouseExists = !g_mouseRefused;
    // Creating the mouse again also drops an earlier acquisition, so an acquire must follow before
    // it reads.
    g_mouseAcquired = false;
    return g_mouseExists;
}

bool PlatformMouseAcquire(bool acquire) {
    if (!g_mouseExists)
        return false;
    if (Sdl() && !platform_input_sdl::MouseAcquire(acquire))
        return false;
    g_mouseAcquired = acquire;
    // Done on acquire and on release alike, so motion and clicks fed before the change do not
    // appear in the first read after it.
    g_mouse = PlatformMouseState();
    g_mousePressed = 0;
    return true;
}

void PlatformMouseRelease() {
    if (!g_mouseExists)
        return;
    if (Sdl())
        platform_input_sdl::MouseRelease();
    g_mouseExists = false;
    g_mouseAcquired = false;
    g_mouse = PlatformMouseState();
}

bool PlatformMouseExists() {
    return g_mouseExists;
}

bool PlatformMouseIsAcquired() {
    return g_mouseAcquired;
}

void PlatformHeadlessRefuseMouse(bool refuse) {
    g_mouseRefused = refuse;
}

bool PlatformMouseRead(PlatformMouseState* state) {
    const bool reads = g_mouseExists && g_mouseAcquired;
    if (state) {
        *state = reads ? g_mouse : PlatformMouseState();
        // A click that went down and up since the last read has already cleared its bit in buttons
        // but left it in g_mousePressed. For the left button the read gives 1, and the next read
        // gives 0.
        if (reads)
            state->buttons = uint8_t(state->buttons | g_mousePressed);
    }
    // The buttons held stay down; the motion and the clicks are this read's alone.
    g_mouse.dx = g_mouse.dy = g_mouse.wheel = 0;
    g_mousePressed = 0;
    return reads;
}

void PlatformMouseFeedMotion(int dx, int dy) {
    g_mouse.dx += dx;
    g_mouse.dy += dy;
}

void PlatformMouseFeedButton(int button, bool down) {
    if (button < 0 || button >= PLATFORM_MOUSE_BUTTONS)
        return;
    // One bit per button, so button 2 becomes 4. The range check above keeps the shift inside the
    // low four bits.
    const uint8_t bit = uint8_t(1u << button);
    g_mouse.buttons = down ? uint8_t(g_mouse.buttons | bit) : uint8_t(g_mouse.buttons & ~bit);
    if (down)
        g_mousePressed = uint8_t(g_mousePressed | bit);
}

void PlatformMouseFeedWheel(int notches) {
    g_mouse.wheel += notches;
}

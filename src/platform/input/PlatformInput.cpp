// Common input store and the headless backend.
//
// The key-down table and the pad records are the state every backend shares:
// the headless backend is exactly this store, fed by tests and recorded input;
// the SDL backend feeds it from events and may answer reads from SDL itself.
// Character and scan-code tables describe a US layout, the layout the design's
// defaults were written for.
#include "platform/input/PlatformInput.h"

#include "platform/input/InputBackendSdl.h"

#include <cstring>

namespace {

// Decides on every call who answers. Under Sdl, keyboard, character and scan-code reads ask SDL
// first and fall back to the store or US tables when it cannot tell; pads go to SDL only while its
// controller system runs. Switching clears nothing, so keys and pads already stored remain.
PlatformInputBackend g_backend = PlatformInputBackend::Headless;
// Indexed by virtual-key code and holding only what was fed. The generic modifiers are worked out
// at read time, not stored here.
bool g_keyDown[256];
bool g_windowActive = true;
PlatformCharHandler g_charHandler = nullptr;

// The connection and state serve the store's own pads; the rumble fields are kept for SDL pads as
// well.
struct PadSlot {
    bool connected = false;
    PlatformPadState state;
    uint16_t rumbleLeft = 0;
    uint16_t rumbleRight = 0;
    int rumbleCount = 0;
};
PadSlot g_pads[PLATFORM_PAD_COUNT];

int UsVirtualKeyToChar(int vk) {
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return vk;
    // Numeric keypad digits: 101 gives '5'.
    if (vk >= 96 && vk <= 105)
        return '0' + (vk - 96);
    switch (vk) {
    case 8:
        return 8;
    case 9:
        return 9;
    case 13:
        return 13;
    case 27:
        return 27;
    case 32:
        return ' ';
    case 106:
        return '*';
    case 107:
        return '+';
    case 109:
        return '-';
    case 110:
        return '.';
    case 111:
        return '/';
    case 186:
        return ';';
    case 187:
        return '=';
    case 188:
        return ',';
    case 189:
        return '-';
    case 190:
        return '.';
    case 191:
        return '/';
    case 192:
        return '`';
    case 219:
        return '[';
    case 220:
        return '\\';
    case 221:
        return ']';
    case 222:
        return '\'';
    // The extra key of 102-key boards types the same character as 220.
    case 226:
        return '\\';
    default:
        return 0;
    }
}

// Set-1 scan codes 0x00..0x58 of a US keyboard.
const uint8_t kUsScanToVk[0x59] = {
    0,   27,  '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', 189, 187, 8,   9,   // 0x00
    'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', 219, 221, 13,  17,  'A', 'S', // 0x10
    'D', 'F', 'G', 'H', 'J', 'K', 'L', 186, 222, 192, 16,  220, 'Z', 'X', 'C', 'V', // 0x20
    'B', 'N', 'M', 188, 190, 191, 16,  106, 18,  32,  20,  112, 113, 114, 115, 116, // 0x30
    117, 118, 119, 120, 121, 144, 145, 36,  38,  33,  109, 37,  12,  39,  107, 35,  // 0x40
    40,  34,  45,  46,  0,   0,   226, 122, 123,                                    // 0x50
};

} // namespace

bool PlatformInputHasSdl() {
    return platform_input_sdl::Available();
}

bool PlatformInputSelectBackend(PlatformInputBackend backend) {
    if (backend == PlatformInputBackend::Sdl && !platform_input_sdl::Available())
        return false;
    g_backend = backend;
    return true;
}

PlatformInputBackend PlatformInputGetBackend() {
    return g_backend;
}

void PlatformGetKeyboardState(uint8_t state[256]) {
    bool down[256];
    // ReadKeyboard is asked only under the SDL backend; when it declines, the whole table is
    // copied over, so nothing it left in the array is used.
    if (!(g_backend == PlatformInputBackend::Sdl && platform_input_sdl::ReadKeyboard(down)))
        std::memcpy(down, g_keyDown, sizeof(down));
    for (int i = 0; i < 256; ++i)
        state[i] = down[i] ? 0x80 : 0;
    // The generic modifier codes follow either hand's key.
    if (down[160] || down[161])
        state[16] = 0x80;
    if (down[162] || down[163])
        state[17] = 0x80;
    if (down[164] || down[165])
        state[18] = 0x80;
}

void PlatformSetKeyState(int virtualKey, bool down) {
    // Code 0 is no key, and the upper bound keeps the write inside the table.
    if (virtualKey <= 0 || virtualKey > 255)
        return;
    g_keyDown[virtualKey] = down;
}

void PlatformClearKeyboard() {
    std::memset(g_keyDown, 0, sizeof(g_keyDown));
}

bool PlatformIsKeyDown(int virtualKey) {
    if (virtualKey <= 0 || virtualKey > 255)
        return false;
    // Builds the full state for one key so that 16, 17 and 18 follow their left and right keys. To
    // test many keys, one PlatformGetKeyboardState call is cheaper.
    uint8_t state[256];
    PlatformGetKeyboardState(state);
    return (state[virtualKey] & 0x80) != 0;
}

int PlatformVirtualKeyToChar(int virtualKey) {
    if (virtualKey <= 0 || virtualKey > 255)
        return 0;
    if (g_backend == PlatformInputBackend::Sdl) {
        int c = platform_input_sdl::VirtualKeyToChar(virtualKey);
        // Zero is a real answer, a key that types nothing; only a negative one falls through to
        // the US table.
        if (c >= 0)
            return c;
    }
    return UsVirtualKeyToChar(virtualKey);
}

int PlatformScanCodeToVirtualKey(int scanCode) {
    // The range is checked before SDL is asked, so codes above 0x58 give 0 under either backend.
    // On the US table 0x1E gives 'A'.
    if (scanCode <= 0 || scanCode >= static_cast<int>(sizeof(kUsScanToVk)))
        return 0;
    if (g_backend == PlatformInputBackend::Sdl) {
        int vk = platform_input_sdl::ScanCodeToVirtualKey(scanCode);
        if (vk >= 0)
            return vk;
    }
    return kUsScanToVk[scanCode];
}

void PlatformSetWindowActive(bool active) {
    g_windowActive = active;
}

bool PlatformIsWindowActive() {
    return g_windowActive;
}

void PlatformSetCharHandler(PlatformCharHandler handler) {
    g_charHandler = handler;
}

void PlatformFeedChar(int ch) {
    // Characters fed while no handler is set are dropped, not kept for later.
    if (g_charHandler)
        g_charHandler(ch);
}

namespace {

// Chosen afresh on each call: under the SDL backend with controllers closed, pads still come from
// the store.
bool SdlPads() {
    return g_backend == PlatformInputBackend::Sdl && platform_input_sdl::ControllersRunning();
}

} // namespace

void PlatformPadsRefresh() {
    if (SdlPads())
        platform_input_sdl::RefreshPads();
}

bool PlatformGetPadState(int user, PlatformPadState* state) {
    // Cleared before any check, so every failing path leaves a zeroed record. A null state is
    // allowed and just asks whether a pad is there.
    if (state)
        *state = PlatformPadState();
    if (user < 0 || user >= PLATFORM_PAD_COUNT)
        return false;
    // While SDL answers there is no falling back for a single slot: an empty SDL slot is a missing
    // pad even if the store has one there.
    if (SdlPads()) {
        PlatformPadState s;
        if (!platform_input_sdl::GetPadState(user, &s))
            return false;
        if (state)
            *state = s;
        return true;
    }
    if (!g_pads[user].connected)
        return false;
    if (state)
        *state = g_pads[user].state;
    return true;
}

void PlatformSetPadState(int user, const PlatformPadState* state) {
    if (user < 0 || user >= PLATFORM_PAD_COUNT)
        return;
    PadSlot& pad = g_pads[user];
    // Null both disconnects and wipes the state; the recorded rumble speeds and count stay.
    pad.connected = state != nullptr;
    pad.state = state ? *state : PlatformPadState();
}

bool PlatformSetPadRumble(int user, uint16_t left, uint16_t right) {
    if (user < 0 || user >= PLATFORM_PAD_COUNT)
        return false;
    PadSlot& pad = g_pads[user];
    // Counted before the outcome is known, so refused sends are included, whereas the speeds below
    // change only on an accepted one.
    ++pad.rumbleCount;
    bool sent = SdlPads() ? platform_input_sdl::SetPadRumble(user, left, right) : pad.connected;
    if (!sent)
        return false;
    pad.rumbleLeft = left;
    pad.rumbleRight = right;
    return true;
}

bool PlatformGetPadRumble(int user, uint16_t* left, uint16_t* right) {
    if (user < 0 || user >= PLATFORM_PAD_COUNT)
        return false;
    // Speeds are handed out even when the result is false, as the result tells only whether a pad
    // is connected now. A user out of range leaves both outputs untouched.
    if (left)
        *left = g_pads[user].rumbleLeft;
    if (right)
        *right = g_pads[user].rumbleRight;
    PlatformPadState state;
    return PlatformGetPadState(user, &state);
}

int PlatformGetPadRumbleCount(int user) {
    return user >= 0 && user < PLATFORM_PAD_COUNT ? g_pads[user].rumbleCount : 0;
}

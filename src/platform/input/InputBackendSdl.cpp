// SDL backend of the input layer.
//
// SDL reports physical keys as scancodes (USB usage numbers); the engine binds
// Windows virtual-key codes. One table turns each scancode into the code the
// same key has on Windows, so stored bindings and key tokens keep their meaning.
// Letters and digits follow the active keymap where SDL knows it, the way a
// Windows layout moves them. Events come from the window layer, which owns
// SDL's event pump; this file never pumps events itself.
#include "platform/input/InputBackendSdl.h"
#include "platform/input/PlatformInput.h"

#if defined(PLATFORM_INPUT_HAVE_SDL)
#include <SDL.h>

namespace {

// Pairs one physical key with its virtual-key code. It covers the keys whose codes follow no run;
// letters, digits, function keys and keypad 1 to 9 are computed by loops in BuildTable.
struct ScanVk {
    SDL_Scancode scancode;
    uint8_t vk;
};

// Several scancodes may share a code: both Enter keys give 13, and BACKSLASH and NONUSHASH both
// give 220. Going back from code to key is therefore ambiguous, and VirtualKeyToChar settles it by
// taking the lowest scancode.
const ScanVk kScanVk[] = {
    {SDL_SCANCODE_RETURN, 13},
    {SDL_SCANCODE_ESCAPE, 27},
    {SDL_SCANCODE_BACKSPACE, 8},
    {SDL_SCANCODE_TAB, 9},
    {SDL_SCANCODE_SPACE, 32},
    {SDL_SCANCODE_MINUS, 189},
    {SDL_SCANCODE_EQUALS, 187},
    {SDL_SCANCODE_LEFTBRACKET, 219},
    {SDL_SCANCODE_RIGHTBRACKET, 221},
    {SDL_SCANCODE_BACKSLASH, 220},
    {SDL_SCANCODE_NONUSHASH, 220},
    {SDL_SCANCODE_SEMICOLON, 186},
    {SDL_SCANCODE_APOSTROPHE, 222},
    {SDL_SCANCODE_GRAVE, 192},
    {SDL_SCANCODE_COMMA, 188},
    {SDL_SCANCODE_PERIOD, 190},
    {SDL_SCANCODE_SLASH, 191},
    {SDL_SCANCODE_CAPSLOCK, 20},
    {SDL_SCANCODE_PRINTSCREEN, 44},
    {SDL_SCANCODE_SCROLLLOCK, 145},
    {SDL_SCANCODE_PAUSE, 19},
    {SDL_SCANCODE_INSERT, 45},
    {SDL_SCANCODE_HOME, 36},
    {SDL_SCANCODE_PAGEUP, 33},
    {SDL_SCANCODE_DELETE, 46},
    {SDL_SCANCODE_END, 35},
    {SDL_SCANCODE_PAGEDOWN, 34},
    {SDL_SCANCODE_RIGHT, 39},
    {SDL_SCANCODE_LEFT, 37},
    {SDL_SCANCODE_DOWN, 40},
    {SDL_SCANCODE_UP, 38},
    {SDL_SCANCODE_NUMLOCKCLEAR, 144},
    {SDL_SCANCODE_KP_DIVIDE, 111},
    {SDL_SCANCODE_KP_MULTIPLY, 106},
    {SDL_SCANCODE_KP_MINUS, 109},
    {SDL_SCANCODE_KP_PLUS, 107},
    {SDL_SCANCODE_KP_ENTER, 13},
    {SDL_SCANCODE_KP_PERIOD, 110},
    {SDL_SCANCODE_KP_0, 96},
    {SDL_SCANCODE_NONUSBACKSLASH, 226},
    {SDL_SCANCODE_APPLICATION, 93},
    {SDL_SCANCODE_EXECUTE, 43},
    {SDL_SCANCODE_HELP, 47},
    {SDL_SCANCODE_SELECT, 41},
    {SDL_SCANCODE_CLEAR, 12},
    {SDL_SCANCODE_MUTE, 173},
    {SDL_SCANCODE_VOLUMEUP, 175},
    {SDL_SCANCODE_VOLUMEDOWN, 174},
    {SDL_SCANCODE_LCTRL, 162},
    {SDL_SCANCODE_LSHIFT, 160},
    {SDL_SCANCODE_LALT, 164},
    {SDL_SCANCODE_LGUI, 91},
    {SDL_SCANCODE_RCTRL, 163},
    {SDL_SCANCODE_RSHIFT, 161},
    {SDL_SCANCODE_RALT, 165},
    {SDL_SCANCODE_RGUI, 92},
    {SDL_SCANCODE_AUDIONEXT, 176},
    {SDL_SCANCODE_AUDIOPREV, 177},
    {SDL_SCANCODE_AUDIOSTOP, 178},
    {SDL_SCANCODE_AUDIOPLAY, 179},
    {SDL_SCANCODE_AUDIOMUTE, 173},
    {SDL_SCANCODE_MEDIASELECT, 181},
    {SDL_SCANCODE_MAIL, 180},
    {SDL_SCANCODE_CALCULATOR, 183},
    {SDL_SCANCODE_COMPUTER, 182},
    {SDL_SCANCODE_AC_SEARCH, 170},
    {SDL_SCANCODE_AC_HOME, 172},
    {SDL_SCANCODE_AC_BACK, 166},
    {SDL_SCANCODE_AC_FORWARD, 167},
    {SDL_SCANCODE_AC_STOP, 169},
    {SDL_SCANCODE_AC_REFRESH, 168},
    {SDL_SCANCODE_AC_BOOKMARKS, 171},
    {SDL_SCANCODE_SLEEP, 95},
    {SDL_SCANCODE_KP_EQUALS, 187},
};

// Indexed by scancode. Static storage starts zeroed, so 0 means the key has no virtual-key code,
// and readers test for it.
uint8_t g_table[SDL_NUM_SCANCODES];
bool g_tableBuilt = false;

// Fills g_table on the first call and returns at once afterwards. Every function that reads
// g_table has to call this first, or it would see only zeros.
void BuildTable() {
    if (g_tableBuilt)
        return;
    for (int i = SDL_SCANCODE_A; i <= SDL_SCANCODE_Z; ++i)
        g_table[i] = static_cast<uint8_t>('A' + (i - SDL_SCANCODE_A));
    for (int i = SDL_SCANCODE_1; i <= SDL_SCANCODE_9; ++i)
        g_table[i] = static_cast<uint8_t>('1' + (i - SDL_SCANCODE_1));
    // SDL places 0 after 9, while in ASCII '0' comes before '1', so the digit loop can't cover it.
    g_table[SDL_SCANCODE_0] = '0';
    for (int i = SDL_SCANCODE_F1; i <= SDL_SCANCODE_F12; ++i)
        g_table[i] = static_cast<uint8_t>(112 + (i - SDL_SCANCODE_F1));
    // SDL's F13 doesn't directly follow F12, though the virtual-key codes run on from 123 to 124,
    // hence two loops.
    for (int i = SDL_SCANCODE_F13; i <= SDL_SCANCODE_F24; ++i)
        g_table[i] = static_cast<uint8_t>(124 + (i - SDL_SCANCODE_F13));
    for (int i = SDL_SCANCODE_KP_1; i <= SDL_SCANCODE_KP_9; ++i)
        g_table[i] = static_cast<uint8_t>(97 + (i - SDL_SCANCODE_KP_1));
    for (const ScanVk& e : kScanVk)
        g_table[e.scancode] = e.vk;
    g_tableBuilt = true;
}

// The keyboard state and keymap come with SDL's video subsystem, so the functions that query SDL
// check this first and report failure without it.
bool VideoRunning() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

// Set-1 scan codes of the letter and digit rows, as SDL scancodes.
SDL_Scancode ScanCodeToSdl(int scan) {
    static const char* const kRows[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    // First scan code of each row in kRows, in the same order. Row 1 covers 0x10 to 0x19, so 0x15
    // is index 5, 'Y'. Codes in the gaps between rows end as SDL_SCANCODE_UNKNOWN.
    static const int kFirst[] = {0x02, 0x10, 0x1E, 0x2C};
    for (int r = 0; r < 4; ++r) {
        int n = static_cast<int>(SDL_strlen(kRows[r]));
        if (scan >= kFirst[r] && scan < kFirst[r] + n) {
            char c = kRows[r][scan - kFirst[r]];
            if (c >= 'A' && c <= 'Z')
                return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'A'));
            return c == '0' ? SDL_SCANCODE_0 : static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (c - '1'));
        }
    }
    return SDL_SCANCODE_UNKNOWN;
}

// SDL names letter keys by their lowercase character, while virtual-key codes use uppercase: 'z'
// (122) becomes 90. Anything else gives -1, including keypad digits, whose keycodes lie outside
// the ASCII range.
int KeycodeToVirtualKey(SDL_Keycode key) {
    if (key >= 'a' && key <= 'z')
        return static_cast<int>(key - 'a' + 'A');
    if (key >= '0' && key <= '9')
        return static_cast<int>(key);
    return -1;
}

} // namespace

namespace platform_input_sdl {

// Tells only that SDL was compiled in; ReadKeyboard can still return false while video is not
// running.
bool Available() {
    return true;
}

// Takes a snapshot of the whole keyboard, indexed by virtual-key code. On false, the caller's
// array is left untouched.
bool ReadKeyboard(bool down[256]) {
    if (!VideoRunning())
        return false;
    BuildTable();
    int count = 0;
    // The array belongs to SDL and must not be freed. It reflects the events pumped so far.
    const Uint8* keys = SDL_GetKeyboardState(&count);
    if (!keys)
        return false;
    for (int i = 0; i < 256; ++i)
        down[i] = false;
    for (int s = 0; s < count && s < SDL_NUM_SCANCODES; ++s) {
        // Only ever sets true. Assigning the state directly would let a released keypad Enter
        // clear a held Return, since both write entry 13.
        if (keys[s] && g_table[s])
            down[g_table[s]] = true;
    }
    return true;
}

// Finds the key that has this code in the table, then asks the keymap what that key produces. On a
// German layout 89 ('Y') leads to the Y position, which yields 'z', so the result is 90. A result
// of -1 means no letter or digit was found.
int VirtualKeyToChar(int virtualKey) {
    if (!VideoRunning())
        return -1;
    // Only letters and digits move with the layout; the rest keeps the US table.
    BuildTable();
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
        if (g_table[s] != virtualKey)
            continue;
        SDL_Keycode key = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(s));
        int vk = KeycodeToVirtualKey(key);
        return vk >= 0 ? vk : -1;
    }
    return -1;
}

// Goes from a set-1 code to the key position and then through the active keymap: 0x15 is the Y
// position, giving 89 on a US layout and 90 on a German one.
int ScanCodeToVirtualKey(int scanCode) {
    if (!VideoRunning())
        return -1;
    SDL_Scancode s = ScanCodeToSdl(scanCode);
    if (s == SDL_SCANCODE_UNKNOWN)
        return -1;
    return KeycodeToVirtualKey(SDL_GetKeyFromScancode(s));
}

} // namespace platform_input_sdl

// Uses key position alone, without the keymap, so it works before video starts. Returns 0 for
// out-of-range or unmapped scancodes; the range check must precede the table access.
int PlatformSdlScancodeToVirtualKey(int sdlScancode) {
    if (sdlScancode <= 0 || sdlScancode >= SDL_NUM_SCANCODES)
        return 0;
    BuildTable();
    return g_table[sdlScancode];
}

// Keys without a virtual-key code are dropped here, so code 0 never reaches PlatformSetKeyState.
void PlatformSdlKey(int sdlScancode, bool down) {
    int vk = PlatformSdlScancodeToVirtualKey(sdlScancode);
    if (vk)
        PlatformSetKeyState(vk, down);
}

// The pointer must refer to an SDL_Event. True means a key or text event was taken, even if its
// key has no mapping; null and other event types return false.
bool PlatformSdlHandleEvent(const void* sdlEvent) {
    if (!sdlEvent)
        return false;
    const SDL_Event* e = static_cast<const SDL_Event*>(sdlEvent);
    switch (e->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        bool down = e->type == SDL_KEYDOWN;
        PlatformSdlKey(e->key.keysym.scancode, down);
        // Enter and Backspace produce no text event but are typed characters
        // for the text-entry keyboard, as the design's character messages had them.
        if (down) {
            SDL_Scancode s = e->key.keysym.scancode;
            if (s == SDL_SCANCODE_RETURN || s == SDL_SCANCODE_KP_ENTER)
                PlatformFeedChar('\r');
            else if (s == SDL_SCANCODE_BACKSPACE)
                PlatformFeedChar(8);
        }
        return true;
    }
    case SDL_TEXTINPUT: {
        // UTF-8 in, Latin-1 out: the text-entry character sets are Latin-1.
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(e->text.text); *p;) {
            // ASCII bytes are complete characters and pass through unchanged.
            if (*p < 0x80) {
                PlatformFeedChar(*p++);
            } else if ((*p & 0xE0) == 0xC0 && (p[1] & 0xC0) == 0x80) {
                // Joins five bits of the lead byte with six of the next: C3 A9 gives (3 << 6) |
                // 0x29 = 233, é. Two-byte sequences reach beyond Latin-1, so C4 80 (256) is
                // consumed but not fed.
                int cp = ((p[0] & 0x1F) << 6) | (p[1] & 0x3F);
                if (cp < 256)
                    PlatformFeedChar(cp);
                p += 2;
            } else {
                // Skips longer sequences and stray bytes whole, so the three bytes of the euro
                // sign feed nothing. The terminating zero is no continuation byte, which stops the
                // inner loop at the end of the text.
                ++p;
                while ((*p & 0xC0) == 0x80)
                    ++p;
            }
        }
        return true;
    }
    default:
        return false;
    }
}

#else // no SDL built in

namespace platform_input_sdl {
// Without SDL, these stubs return the same failure values as the real functions, so callers need
// no build check of their own.
bool Available() {
    return false;
}
bool ReadKeyboard(bool*) {
    return false;
}
int VirtualKeyToChar(int) {
    return -1;
}
int ScanCodeToVirtualKey(int) {
    return -1;
}
} // namespace platform_input_sdl

// 0 is also the real function's answer for an unmapped key.
int PlatformSdlScancodeToVirtualKey(int) {
    return 0;
}
void PlatformSdlKey(int, bool) {}
bool PlatformSdlHandleEvent(const void*) {
    return false;
}

#endif

// Platform input layer: the headless store and the SDL scancode table.
#include "platform/input/PlatformInput.h"

#include <gtest/gtest.h>

// Checks the shared key and pad store along with the tables that turn scan codes and SDL scancodes
// into virtual keys and virtual keys into characters. Keys enter either directly or through the
// SDL key function, and both end in the same store that the queries read. That store and the
// selected backend outlast a single test, so the tests clear the keyboard around their key checks,
// and the one that selects SDL goes back to headless.
TEST(PlatformInput, HeadlessKeysAndModifiers) {
    ASSERT_EQ(PlatformInputGetBackend(), PlatformInputBackend::Headless);
    PlatformClearKeyboard();
    PlatformSetKeyState('K', true);
    PlatformSetKeyState(161, true); // right shift
    PlatformSetKeyState(0, true);   // ignored
    PlatformSetKeyState(300, true); // ignored
    uint8_t state[256];
    PlatformGetKeyboardState(state);
    EXPECT_EQ(state[int('K')], 0x80);
    EXPECT_EQ(state[161], 0x80);
    EXPECT_EQ(state[16], 0x80) << "generic shift follows either shift key";
    EXPECT_EQ(state[17], 0);
    EXPECT_EQ(state[int('J')], 0);
    PlatformClearKeyboard();
    PlatformGetKeyboardState(state);
    EXPECT_EQ(state[int('K')], 0);
}

TEST(PlatformInput, CharactersAndScanCodes) {
    struct Case {
        // 101 and 107 are the keypad 5 and plus, which give the same characters as the main keys.
        // A key without a character, such as F1 (112), gives 0.
        int vk;
        int ch;
    } cases[] = {{'A', 'A'}, {'7', '7'}, {101, '5'}, {107, '+'}, {186, ';'}, {112, 0}, {255, 0}, {32, ' '}};
    for (const Case& c : cases)
        EXPECT_EQ(PlatformVirtualKeyToChar(c.vk), c.ch) << c.vk;
    // US positions of the letters the default bindings name by scan code.
    EXPECT_EQ(PlatformScanCodeToVirtualKey(0x11), 'W');
    EXPECT_EQ(PlatformScanCodeToVirtualKey(0x1E), 'A');
    EXPECT_EQ(PlatformScanCodeToVirtualKey(0x25), 'K');
    EXPECT_EQ(PlatformScanCodeToVirtualKey(0x18), 'O');
    EXPECT_EQ(PlatformScanCodeToVirtualKey(0x16), 'U');
    EXPECT_EQ(PlatformScanCodeToVirtualKey(0x58), 123);
    // A scan code beyond the known keys gives 0 instead of some key.
    EXPECT_EQ(PlatformScanCodeToVirtualKey(0x200), 0);
}

TEST(PlatformInput, SdlScancodesMapToVirtualKeys) {
    if (!PlatformInputHasSdl())
        GTEST_SKIP() << "SDL backend not built";
    // SDL scancodes are USB usage numbers: 4 = A, 30 = 1, 41 = Escape, 58 = F1,
    // 82 = Up, 89 = keypad 1, 225 = left shift, 230 = right alt.
    struct Case {
        // Letters run in step, so 29 is 25 past A and gives Z. Digits start at 1 and end with 0,
        // hence 39 gives '0' and keypad 98 gives 96. The last two rows are scancodes without a
        // key.
        int scancode;
        int vk;
    } cases[] = {{4, 'A'},  {29, 'Z'}, {30, '1'}, {39, '0'}, {40, 13},   {41, 27},   {42, 8}, {44, 32}, {58, 112},
                 {69, 123}, {82, 38},  {89, 97},  {98, 96},  {225, 160}, {230, 165}, {0, 0},  {9999, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(PlatformSdlScancodeToVirtualKey(c.scancode), c.vk) << c.scancode;
    PlatformClearKeyboard();
    // 14 is ten past the scancode of A, which makes it K.
    PlatformSdlKey(14, true); // K
    EXPECT_TRUE(PlatformIsKeyDown('K'));
    PlatformSdlKey(14, false);
    EXPECT_FALSE(PlatformIsKeyDown('K'));
}

TEST(PlatformInput, SdlBackendWithoutVideoReadsTheFedStore) {
    if (!PlatformInputHasSdl())
        GTEST_SKIP() << "SDL backend not built";
    ASSERT_TRUE(PlatformInputSelectBackend(PlatformInputBackend::Sdl));
    PlatformClearKeyboard();
    PlatformSdlKey(41, true); // Escape
    EXPECT_TRUE(PlatformIsKeyDown(27));
    EXPECT_EQ(PlatformScanCodeToVirtualKey(0x11), 'W');
    PlatformClearKeyboard();
    ASSERT_TRUE(PlatformInputSelectBackend(PlatformInputBackend::Headless));
}

TEST(PlatformInput, PadsKeepStateAndRumble) {
    PlatformPadState state;
    // Needs place 1 to be empty at the start; the test empties it again near its end.
    EXPECT_FALSE(PlatformGetPadState(1, &state));
    EXPECT_FALSE(PlatformSetPadRumble(1, 10, 20));
    PlatformPadState in;
    in.buttons = PLATFORM_PAD_A;
    in.thumbLX = 1234;
    PlatformSetPadState(1, &in);
    ASSERT_TRUE(PlatformGetPadState(1, &state));
    EXPECT_EQ(state.buttons, PLATFORM_PAD_A);
    EXPECT_EQ(state.thumbLX, 1234);
    EXPECT_TRUE(PlatformSetPadRumble(1, 10, 20));
    uint16_t l = 0, r = 0;
    ASSERT_TRUE(PlatformGetPadRumble(1, &l, &r));
    EXPECT_EQ(l, 10);
    EXPECT_EQ(r, 20);
    PlatformSetPadState(1, nullptr);
    EXPECT_FALSE(PlatformGetPadState(1, &state));
    EXPECT_FALSE(PlatformGetPadState(7, &state));
}

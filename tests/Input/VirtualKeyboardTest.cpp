// Text-entry keyboards: typing, wrap-around, accept, limits.
#include "InputFixture.h"

#include <string>

// Feeds typed characters, held presses and cursor moves into the text-entry keyboards and checks
// the stored text, the wrapped cursor and the script callback. Each keyboard has its own text and
// cursor, while the character set is chosen through static calls and so is shared. A press types
// once and counts again only after an update without a press, so the tests must run Frame()
// between characters.
TEST_F(InputTest, PhysicalKeyboardTypesUpperCaseAndBackspaceDeletes) {
    cVirtualKeyboard& vk = GetVirtualKeyboard(0);
    for (char ch : std::string("ab1?")) {
        TypeCharacter(ch);
        // The first Frame() ends the update that saw the character; the second passes without a
        // press, so the next character counts as a new one.
        Frame(); // a release of one update between characters
        Frame();
    }
    EXPECT_STREQ(vk.GetText(), "AB1?");
    TypeCharacter(8);
    Frame();
    Frame();
    EXPECT_STREQ(vk.GetText(), "AB1");
    TypeCharacter('~'); // not in the Standard set
    Frame();
    Frame();
    EXPECT_STREQ(vk.GetText(), "AB1");
    // With the flag set, 'a' was stored as 'A'; once it is cleared, 'z' goes in as typed.
    InputGvars().UseUpperCaseChars = 0;
    TypeCharacter('z');
    EXPECT_STREQ(vk.GetText(), "AB1z");
}

TEST_F(InputTest, HeldPressTypesOnceAndNeedsAReleasedUpdate) {
    cVirtualKeyboard& vk = GetVirtualKeyboard(1);
    vk.SelectChar('Q');
    // Six presses over three updates leave no update without a press, so they add a single Q.
    for (int i = 0; i < 3; ++i) {
        vk.PressKey(1);
        vk.PressKey(1);
        Frame();
    }
    EXPECT_STREQ(vk.GetText(), "Q");
    Frame(); // released for one update
    vk.PressKey(1);
    EXPECT_STREQ(vk.GetText(), "QQ");
    // InputUpdate(0) still moves the typed flags but never the cursor.
    float column = vk.GetColumn();
    InputUpdate(0.0f);
    EXPECT_FLOAT_EQ(vk.GetColumn(), column);
}

TEST_F(InputTest, CursorWrapsAroundTheGrid) {
    ASSERT_TRUE(cVirtualKeyboard::SetCharSet("numbers"));
    EXPECT_EQ(cVirtualKeyboard::GetCharsPerRow(), 3);
    EXPECT_EQ(cVirtualKeyboard::GetRowCount(), 4);
    cVirtualKeyboard& vk = GetVirtualKeyboard(0);
    struct Case {
        float column, row, dx, dy, column2, row2;
    } cases[] = {
        {2.9f, 0.5f, 0.2f, 0.0f, 0.1f, 0.5f},
        {0.1f, 0.5f, -0.2f, 0.0f, 2.9f, 0.5f},
        {1.5f, 3.5f, 0.0f, 0.6f, 1.5f, 0.1f},
        {1.5f, 0.2f, 0.0f, -0.4f, 1.5f, 3.8f},
    };
    // A move past an edge re-enters at the opposite one and keeps the fraction: column 2.9 + 0.2 =
    // 3.1 becomes 0.1 in three columns, and row 0.2 - 0.4 = -0.2 becomes 3.8 in four rows.
    for (const Case& c : cases) {
        vk.SetCursor(c.column, c.row);
        vk.MoveCursor(c.dx, c.dy);
        EXPECT_NEAR(vk.GetColumn(), c.column2, 1e-4f);
        EXPECT_NEAR(vk.GetRow(), c.row2, 1e-4f);
    }
    // An unknown name returns false and leaves the current set in place, still three characters
    // per row.
    EXPECT_FALSE(cVirtualKeyboard::SetCharSet("Klingon"));
    EXPECT_EQ(cVirtualKeyboard::GetCharsPerRow(), 3);
    // The cursor is not moved by a set switch: row 5 of Standard is past Numbers.
    cVirtualKeyboard::SetDefaultCharSet();
    EXPECT_EQ(cVirtualKeyboard::GetCharSetLength(), 78);
    vk.SetCursor(0.5f, 5.5f);
    ASSERT_TRUE(cVirtualKeyboard::SetCharSet("Numbers"));
    // Row 5 lies outside the four rows of Numbers, and a cell outside the grid reads as a line
    // feed.
    EXPECT_EQ(vk.GetSelectedChar(), '\n');
    ASSERT_TRUE(cVirtualKeyboard::SetCharSet("Console"));
    EXPECT_EQ(cVirtualKeyboard::GetCharSetLength(), 104);
    ASSERT_TRUE(cVirtualKeyboard::SetCharSet("BonusCodes"));
    EXPECT_EQ(cVirtualKeyboard::GetCharSetLength(), 39);
}

TEST_F(InputTest, LineFeedAcceptsOncePerCallback) {
    cVirtualKeyboard& vk = GetVirtualKeyboard(0);
    vk.SetText("HELLO");
    vk.SetCallback("Menu.OnName");
    TypeCharacter('\r');
    Frame();
    Frame();
    // A release has passed, so this is a new press, yet the count stays at 1 because the first
    // accept used up the callback.
    TypeCharacter('\r');
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "Menu.OnName");
    ASSERT_EQ(calls[0].args.size(), 2u);
    EXPECT_EQ(calls[0].args[0].i, 0);
    EXPECT_EQ(calls[0].strings[1], "HELLO");
    EXPECT_STREQ(vk.GetText(), "HELLO") << "the line feed is not stored";
    // The level reset clears a pending callback.
    vk.SetCallback("Menu.OnName");
    ClearInputScriptCallbacks();
    Frame();
    Frame();
    TypeCharacter('\n');
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(InputTest, TextStopsAt127Characters) {
    cVirtualKeyboard& vk = GetVirtualKeyboard(2);
    std::string longText(200, 'X');
    vk.SetText(longText.c_str());
    EXPECT_EQ(vk.GetLength(), 127);
    // Filling with Y makes a wrongly stored A visible in the text as well as in the length.
    vk.SetText(std::string(127, 'Y').c_str());
    vk.SelectChar('A');
    vk.PressKey(2);
    EXPECT_EQ(vk.GetLength(), 127);
    EXPECT_EQ(std::string(vk.GetText()), std::string(127, 'Y'));
}

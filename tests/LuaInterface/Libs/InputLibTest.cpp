// Input library from Lua against the headless input backend.
#include "LibTestMachine.h"

#include "Input/IDevice/PcPad.h"
#include "Input/IDevice/RumblePad.h"
#include "Input/InputFixture.h"

// The class keeps its current instance in a static pointer, which needs this one definition
// outside the class; it is null until something sets it.
InputTest* InputTest::s_current = nullptr;

namespace {

// Joins the input fixture to a Lua machine, so a test can act through a script expression and
// check the result from C++, or the other way round.
class InputLibTest : public InputTest {
protected:
    void SetUp() override {
        // The input fixture comes up before the Lua machine, and TearDown undoes the two in
        // reverse, so no script state is left running on a closed input system.
        InputTest::SetUp();
        m.Start();
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use m without checking it again.
        ASSERT_NE(nullptr, m.L);
        SetDebugSink(Sink, nullptr); // the input fixture's log
        // Pads start at rest; the rumble test relies on it when it expects GetLeft() to be 0 after
        // two refused calls.
        for (int p = 0; p < PAD_COUNT; ++p)
            GetRumblePad(p).SetRumble(0, 0, 0);
    }
    void TearDown() override {
        m.Stop();
        InputTest::TearDown();
    }
    LibTestMachine m;
};

TEST_F(InputLibTest, ActionSetsAndStates) {
    // Eval joins the values with commas. The name matches whatever its case and comes back as
    // registered. The refused 'Nope' below leaves the earlier set active.
    EXPECT_EQ("1,Walk", m.Eval("Input.SetActionSet('walk'), Input.GetActionSet()"));
    EXPECT_EQ("0,Walk", m.Eval("Input.SetActionSet('Nope'), Input.GetActionSet()"));
    Walk(WALK_Jump)->current[0] = 1.0f;
    EXPECT_EQ("1", m.Eval("Input.GetInputState('Walk', 'Jump', 0)"));
    // An index out of range or an unknown action gives no value at all, which Eval shows as an
    // empty string, not as a 0 that could pass for a released button.
    EXPECT_EQ("", m.Eval("Input.GetInputState('Walk', 'Jump', 4)"));
    EXPECT_EQ("", m.Eval("Input.GetInputState('Walk', 'Nope', 0)"));
    EXPECT_EQ("0", m.Eval("Input.GetAcceptCancelSwap()"));
    EXPECT_EQ("", m.Eval("Input.ResetToSplit()"));
}

TEST_F(InputLibTest, BindingsThroughTheOptionsFunctions) {
    struct Case {
        const char* expr;
        const char* expected;
    };
    // The rows run in order on one shared state: the list is cleared, K is assigned, and the reads
    // after that expect exactly K. The error codes belong to each function: a bad slot is 1 for
    // GetDefinedList but 3 for AssingEntry, whose 1 is the unknown device.
    const Case cases[] = {
        {"Input.ClearDefinedList(0, 'Walk', 'Jump')", "0"},
        {"Input.AssingEntry('Kb', 'K', 0, 'Walk', 'Jump')", "0"},
        {"Input.GetDefinedList(0, 'Walk', 'Jump')", "Kb:K"},
        {"Input.GetDefinedEntry(0, 'Walk', 'Jump', 'Kb')", "K"},
        {"Input.GetEntry('Kb', 'K', 'Walk')", "Jump"},
        {"Input.GetEntry('Nope', 'K', 'Walk')", ""},
        {"Input.GetDefinedList(4, 'Walk', 'Jump')", "1"},
        {"Input.GetDefinedList(-1, 'Walk', 'Jump')", "1"},
        {"Input.GetDefinedList(0, 'Nope', 'Jump')", "2"},
        {"Input.GetDefinedList(0, 'Walk', 'Nope')", "3"},
        {"Input.ClearDefinedList(0, 'Walk', 'Nope')", "3"},
        {"Input.ClearDefinedList(9, 'Walk', 'Jump', 0, 'Kb')", "1"},
        {"Input.AssingEntry('Nope', 'K', 0, 'Walk', 'Jump')", "1"},
        {"Input.AssingEntry('Kb', 'K', 7, 'Walk', 'Jump')", "3"},
        {"Input.ListenToDefine(0, 'Walk', 'Jump', '')", "0"},
        {"Input.ListenToDefine(5, 'Walk', 'Jump', '')", "1"},
        {"Input.Bind(0, 'Walk', 'Jump', 'T.F')", "0"},
        {"Input.Bind(0, 'Nope', 'Jump', 'T.F')", "2"},
        {"Input.Bind(4, 'Walk', 'Jump', 'T.F')", "1"},
        {"Input.GetEntryStatus('Nope', 0)", "0,0"},
        {"Input.GetEntryStatus('Kb', 99999)", "0,0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, m.Eval(c.expr)) << c.expr;
    // The accepted ListenToDefine row left a request pending, so this abort has something to end.
    // The three variables stay unset, as just the returned flag is tested.
    EXPECT_EQ("", m.Eval("Input.AbortListenToDefine()"));
    int slot, set, action;
    EXPECT_FALSE(GetListenToDefineTarget(&slot, &set, &action));
    EXPECT_EQ("", m.Eval("Input.ResetToDefault()"));
    // The pad's default binding, cleared above, is back.
    EXPECT_EQ("Kb:K, Joy1:But1", m.Eval("Input.GetDefinedList(0, 'Walk', 'Jump')"));
}

TEST_F(InputLibTest, TextEntryKeyboards) {
    struct Case {
        const char* expr;
        const char* expected;
    };
    // The type() row tells the error code 1 from a string "1", which would print alike.
    // SetVirtualKeyboard reports the other way round from SetString: 1 for a known name, 0 for an
    // unknown one.
    const Case cases[] = {
        {"Input.SetString(0, 'abc')", "0"},
        {"Input.GetString(0)", "abc"},
        {"Input.SetString(4, 'x')", "1"},
        {"Input.GetString(-1)", "1"},
        {"type(Input.GetString(-1))", "number"},
        {"Input.GetCursorChar(4)", "1"},
        {"Input.SetInputFunc(1, 'T.Accept')", "0"},
        {"Input.SetInputFunc(-2, 'T.Accept')", "1"},
        {"Input.SetVirtualKeyboard('Numbers')", "1"},
        {"Input.SetVirtualKeyboard('Bogus')", "0"},
    };
    // With the cursor at column 1, row 0, the script must get both numbers and then the character
    // under them.
    GetVirtualKeyboard(2).SetCursor(1.0f, 0.0f);
    EXPECT_EQ(std::string("1,0,") + GetVirtualKeyboard(2).GetSelectedChar(), m.Eval("Input.GetCursorChar(2)"));
    // Setting a string puts the cursor back to 0,0. Eval takes expressions, so the statements are
    // wrapped in a function called on the spot, which drops the character.
    EXPECT_EQ("0,0",
              m.Eval("(function() Input.SetString(2, 'q') local c, r = Input.GetCursorChar(2) return c, r end)()"));
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, m.Eval(c.expr)) << c.expr;
    EXPECT_EQ(std::to_string(cVirtualKeyboard::GetCharsPerRow()) + "," +
                  std::to_string(cVirtualKeyboard::GetRowCount()) + "," + cVirtualKeyboard::GetCharSetText(),
              m.Eval("Input.GetVirtualKeyboard()"));
}

TEST_F(InputLibTest, RumbleAndSelectiveEntries) {
    EXPECT_EQ("0", m.Eval("Input.Rumble(4, 1, 1, 1)"));
    EXPECT_EQ("0", m.Eval("Input.Rumble(-1, 1, 1, 1)"));
    for (int p = 0; p < PAD_COUNT; ++p)
        EXPECT_EQ(0.0f, GetRumblePad(p).GetLeft());
    // The same 0.1 for all three arguments reads back as 0.2 for 0.3 on the left and 0.3 for 0.2
    // on the right, so the stored values are adjusted per motor.
    EXPECT_EQ("1", m.Eval("Input.Rumble(0, 0.1, 0.1, 0.1)"));
    EXPECT_FLOAT_EQ(0.2f, float(m.Number("Input.GetRumble(0).Left")));
    EXPECT_FLOAT_EQ(0.3f, float(m.Number("Input.GetRumble(0).RemainTimeLeft")));
    EXPECT_FLOAT_EQ(0.3f, float(m.Number("Input.GetRumble(0).Right")));
    EXPECT_FLOAT_EQ(0.2f, float(m.Number("Input.GetRumble(0).RemainTimeRight")));
    // The time of 40 is held to 30 while the strength 0.5 is kept. Later GetRumble(2) calls see
    // the change, so the script object acts on the pad itself.
    EXPECT_EQ("", m.Run("Input.GetRumble(2):SetLeft(0.5, 40)"));
    EXPECT_EQ("2,0.5,30", m.Eval("Input.GetRumble(2).id, Input.GetRumble(2).Left, Input.GetRumble(2).RemainTimeLeft"));
    EXPECT_EQ("", m.Eval("Input.GetRumble(4)"));

    const int action = GetSelectiveEntryAction(3);
    EXPECT_EQ("", m.Run("Input.SelectiveEntry_BlockEntry(3)"));
    EXPECT_TRUE(IsSelectiveEntryBlocked(action));
    // Valid entries end at 23. Both bad indices are logged without a script error, and entry 3
    // must stay blocked.
    EXPECT_EQ("", m.Run("Input.SelectiveEntry_UnblockEntry(24); Input.SelectiveEntry_UnblockEntry(-2)"));
    EXPECT_TRUE(IsSelectiveEntryBlocked(action));
    EXPECT_TRUE(Logged("selective entry 24 out of range"));
    EXPECT_TRUE(Logged("selective entry -2 out of range"));
    EXPECT_EQ("", m.Run("Input.SelectiveEntry_UnblockAllEntries()"));
    EXPECT_FALSE(IsSelectiveEntryBlocked(action));
    EXPECT_EQ("", m.Run("Input.SelectiveEntry_BlockAllEntries()"));
    EXPECT_TRUE(IsSelectiveEntryBlocked(GetSelectiveEntryAction(23)));
    // Unlike -2, the index -1 is accepted, and it frees entry 23, which the call before had
    // blocked.
    EXPECT_EQ("", m.Run("Input.SelectiveEntry_UnblockEntry(-1)"));
    EXPECT_FALSE(IsSelectiveEntryBlocked(GetSelectiveEntryAction(23)));
}

TEST_F(InputLibTest, WrongLettersRaiseScriptErrors) {
    struct Case {
        const char* call;
        const char* error;
    };
    // Surplus arguments are refused by count, missing or mistyped ones by position. GetDefinedList
    // takes three arguments and up to two more, so six are too many.
    const Case cases[] = {
        {"Input.SetActionSet('Walk', 2)", "1 parameters need, 2 parameters found"},
        {"Input.GetString('x')", "bad argument #1 to 'GetString' (number expected, got string)"},
        {"Input.AssingEntry('Kb', 'K', 'x', 'Walk', 'Jump')", "bad argument #3 to 'AssingEntry'"},
        {"Input.GetDefinedList(0, 'Walk')", "bad argument #3 to 'GetDefinedList' (string expected, got no value)"},
        {"Input.GetDefinedList(0, 'Walk', 'Jump', 0, 1, 2)", "5 parameters need, 6 parameters found"},
        {"Input.Rumble(0, 1, 1)", "bad argument #4 to 'Rumble' (number expected, got no value)"},
        {"Input.SelectiveEntry_BlockEntry()", "bad argument #1 to 'SelectiveEntry_BlockEntry'"},
    };
    // The error text is searched for as a part of what Run returns. The second Run sits in the
    // failure message, so it is executed just when the check fails.
    for (const Case& c : cases)
        EXPECT_NE(std::string::npos, m.Run(c.call).find(c.error)) << c.call << ": " << m.Run(c.call);
}

} // namespace

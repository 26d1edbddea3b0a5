// Key names, binding text blocks, capture and the binding queries.
#include "InputFixture.h"

#include "Input/IDevice/PcMouse.h"

#include <cstdio>
#include <string>

namespace {

// WriteText's returned length has to stay below the buffer size, so a block that outgrows the
// 16384 bytes fails here instead of being compared in a cut form.
std::string Block(cAbstractIDevice& device) {
    char buffer[16384];
    int length = device.GetBindingVariable()->WriteText(buffer, sizeof(buffer));
    EXPECT_LT(length, static_cast<int>(sizeof(buffer)));
    return buffer;
}

// Language hook for the host. It knows two keys and answers null for the rest. The "Num " text
// keeps its trailing space because the key's own digit is appended to it, so code 101 reads "Num
// 5".
const char* Language(const char* key) {
    if (std::string(key) == "Keyboard_NUMPAD")
        return "Num ";
    if (std::string(key) == "Keyboard_ESCAPE")
        return "Esc";
    // Null means there is no translation; GetControlName then shows the key text itself, as code
    // 13 does with "Keyboard_RETURN".
    return nullptr;
}

} // namespace

// Short names are the identifiers used in binding blocks and queries; GetControlName gives the
// text for display and goes through the host's language hook.
TEST_F(InputTest, KeyboardKeyNames) {
    const cPcKeyboard& kb = GetKeyboardDevice();
    // Codes without a name come out as # and upper-case hex without padding, so 255 is "#FF" and 0
    // is "#0". Codes 8 and 166 share the name BACK, which matters when a block is read back by
    // name. A code outside the table, such as -1, gives "Unknow".
    struct Case {
        int code;
        const char* id;
    } cases[] = {{101, "NUM5"}, {106, "NUM*"}, {112, "F1"},  {135, "F24"}, {255, "#FF"},   {0, "#0"},
                 {8, "BACK"},   {166, "BACK"}, {'K', "K"},   {'7', "7"},   {186, ";"},     {27, "ESC"},
                 {38, "UP"},    {5, "X1"},     {33, "PgUp"}, {92, "WIN"},  {254, "CLEAR"}, {-1, "Unknow"}};
    for (const Case& c : cases)
        EXPECT_STREQ(kb.GetControlShortName(c.code), c.id) << c.code;

    InputHost host;
    host.languageText = Language;
    SetInputHost(host);
    // The numpad name is put together from two parts, the translated prefix "Num " and the "5"
    // left over from NUM5.
    EXPECT_STREQ(kb.GetControlName(101).c_str(), "Num 5");
    EXPECT_STREQ(kb.GetControlName(27).c_str(), "Esc");
    EXPECT_STREQ(kb.GetControlName(13).c_str(), "Keyboard_RETURN");
    // Names such as "#FF" and "F2" come out without a Keyboard_ key in front, although the hook
    // translates neither.
    EXPECT_STREQ(kb.GetControlName(255).c_str(), "#FF");
    EXPECT_STREQ(kb.GetControlName(113).c_str(), "F2");

    // A name handed out stays as it was after later calls.
    const char* f1 = kb.GetControlShortName(112);
    // Two names are held at once, so a buffer shared between calls would already show up as f1
    // changing.
    const char* num5 = kb.GetControlShortName(101);
    // 256 further calls would also run through a small set of rotating buffers and overwrite the
    // two names held above.
    for (int code = 0; code < 256; ++code)
        kb.GetControlShortName(code);
    EXPECT_STREQ(f1, "F1");
    EXPECT_STREQ(num5, "NUM5");

    // Pads are indexed from 0 but named from 1, so index 2 is "Joy3" and control 0 is "But1".
    // Valid pad controls end at 51; 52 already gives "Unknow".
    const cPcPad& pad = GetPadDevice(2);
    EXPECT_STREQ(pad.GetShortName(), "Joy3");
    EXPECT_STREQ(pad.GetControlShortName(0), "But1");
    EXPECT_STREQ(pad.GetControlShortName(31), "But32");
    EXPECT_STREQ(pad.GetControlShortName(35), "YUp");
    EXPECT_STREQ(pad.GetControlShortName(51), "HatDown");
    EXPECT_STREQ(pad.GetControlShortName(52), "Unknow");
    // The display name of the first pad button starts with the byte 22, not with the letters of
    // the short name "But1".
    EXPECT_EQ(pad.GetControlName(0).c_str()[0], 22);
    const cPcMouse& mouse = GetMouseDevice();
    EXPECT_STREQ(mouse.GetControlShortName(3), "But4");
    // The wheel direction at 9 is the last mouse control with a name; 10 is past the end.
    EXPECT_STREQ(mouse.GetControlShortName(9), "WheelDown");
    EXPECT_STREQ(mouse.GetControlShortName(10), "Unknow");
}

// The block is written, the bindings are changed, the block is read back and written again.
// Comparing the two texts catches a binding that was lost, added or reordered on the way.
TEST_F(InputTest, BindingBlockRoundTripsByteForByte) {
    cPcKeyboard& kb = GetKeyboardDevice();
    // Two bindings beyond the defaults, in different action sets, so the block holds more than a
    // reset would restore by itself.
    ASSERT_EQ(AssignControlBinding("Kb", "P", 0, "Walk", "Jump"), 0);
    ASSERT_EQ(AssignControlBinding("Kb", "NUM5", 0, "EditorIn", "Undo"), 0);
    const std::string text = Block(kb);
    // A line is two tabs, then set, action and slot joined by dots and padded so that the equals
    // signs line up, then the short key name.
    EXPECT_NE(text.find("\t\tWalk.Jump.0                              = K\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t\tMenu.Delete.0                            = ESC\n"), std::string::npos);
    // The 13 characters are the 10 of "Kb = <end>" and three newlines: one ends that line and two
    // leave blank lines after the block.
    EXPECT_EQ(text.substr(text.size() - 13), "Kb = <end>\n\n\n");

    // Other bindings in between, then the block read back.
    ASSERT_EQ(ClearBoundControls(0, ACTIONSET_WALK, WALK_Jump, false, nullptr), 0);
    // Z is not in the saved text, so reading must remove this binding as well as bring Jump back.
    kb.Bind('Z', ACTIONSET_RACER, 0, 16, false);
    const char* cursor = text.c_str();
    // ReadText moves the cursor past what it consumed, which lets blocks follow one another in one
    // text.
    ASSERT_TRUE(kb.GetBindingVariable()->ReadText(&cursor));
    // One of the three closing newlines belongs to the end line and is consumed; the other two are
    // left.
    EXPECT_STREQ(cursor, "\n\n") << "read past the end line";
    // Equal text proves that reading replaces the bindings and does not merge with them: the Z
    // binding would otherwise appear as an extra line.
    EXPECT_EQ(Block(kb), text);

    // Through a file as well.
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(kb.GetBindingVariable()->WriteFile(f));
    // The same stream is written and then read, so it has to be repositioned in between.
    std::rewind(f);
    // Bound again so that ReadFile, too, has something to undo.
    kb.Bind('Z', ACTIONSET_RACER, 0, 16, false);
    ASSERT_TRUE(kb.GetBindingVariable()->ReadFile(f));
    std::fclose(f);
    EXPECT_EQ(Block(kb), text);
}

// One block mixes lines that bind, lines that name no binding and a line for the protected Esc
// key. The test then checks the bindings, the log and what is written back.
TEST_F(InputTest, BindingBlockReadingRules) {
    cPcKeyboard& kb = GetKeyboardDevice();
    // The first line combines lower-case names, trailing blanks, a # comment and a carriage
    // return, and still binds P to Jump. The literals join into one text, with a further binding
    // after the end line.
    const char* block = "\t\twalk.jump.0 = p   # lower case works\r\n"
                        "\t\tWalk.Forward.4 = W\n"  // slot out of range
                        "\t\tWalk.Forward.0x = W\n" // not a number
                        "\t\tWalk.Nothing.0 = W\n"  // no such action
                        "\t\tNoSet.Jump.0 = W\n"    // no such set
                        "\t\tWalk.Use.0 = NOKEY\n"  // no such control
                        "no equals sign here\n"
                        "\t\tWalk.Use.0 = BACK\n"     // the lowest code named BACK
                        "\t\tWalk.MainMenu.0 = ESC\n" // Esc cannot be changed
                        "KB = <END>\n"
                        "\t\tWalk.Shot.0 = Q\n";
    const char* cursor = block;
    // Lines that cannot be bound do not make the read fail; the missing end line further down
    // does.
    ASSERT_TRUE(kb.GetBindingVariable()->ReadText(&cursor));
    // The end line matches in any letter case, and the cursor stops right behind it, so the Shot
    // line stays unread.
    EXPECT_STREQ(cursor, "\t\tWalk.Shot.0 = Q\n");
    // GetBinding fills both values; an action of -1 means that the key drives nothing in that set.
    int slot, action;
    kb.GetBinding('P', ACTIONSET_WALK, &slot, &action);
    EXPECT_EQ(action, WALK_Jump);
    EXPECT_EQ(slot, 0);
    kb.GetBinding(8, ACTIONSET_WALK, &slot, &action);
    EXPECT_EQ(action, WALK_Use);
    // BACK names both 8 and 166, but reading it back binds just code 8.
    kb.GetBinding(166, ACTIONSET_WALK, &slot, &action);
    EXPECT_EQ(action, -1);
    // Defaults the block does not list are gone, Esc's are kept.
    kb.GetBinding('K', ACTIONSET_WALK, &slot, &action);
    EXPECT_EQ(action, -1);
    // W checks two things: its default Forward is gone, and none of the malformed lines that name
    // W has bound it.
    kb.GetBinding('W', ACTIONSET_WALK, &slot, &action);
    EXPECT_EQ(action, -1);
    kb.GetBinding(27, ACTIONSET_WALK, &slot, &action);
    EXPECT_EQ(action, WALK_MainMenu);
    kb.GetBinding('Q', ACTIONSET_WALK, &slot, &action);
    EXPECT_EQ(action, -1) << "after the end line";

    // Lines naming no binding go back out as they were read, before the end
    // line, and come back the same from the written block.
    const std::string written = Block(kb);
    // The six lines that bound nothing, in the order they were read, directly followed by the end
    // line. The refused Esc line is not among them.
    const std::string kept = "\t\tWalk.Forward.4 = W\n\t\tWalk.Forward.0x = W\n\t\tWalk.Nothing.0 = W\n"
                             "\t\tNoSet.Jump.0 = W\n\t\tWalk.Use.0 = NOKEY\nno equals sign here\nKb = <end>\n";
    // One search for the joined text also proves that the lines are adjacent and in order.
    EXPECT_NE(written.find(kept), std::string::npos) << written;
    EXPECT_TRUE(Logged("WARNING : Kb: binding line kept as read: '\t\tWalk.Use.0 = NOKEY'"));
    cursor = written.c_str();
    // A second pass over the written block must be stable: kept lines are neither dropped nor
    // doubled, however often a configuration is loaded and saved.
    ASSERT_TRUE(kb.GetBindingVariable()->ReadText(&cursor));
    EXPECT_EQ(Block(kb), written);

    // Without an end line the reader cannot tell where the block stops, so it returns false and
    // logs it, even though the single line is well formed.
    const char* unterminated = "Walk.Jump.0 = K\n";
    cursor = unterminated;
    EXPECT_FALSE(kb.GetBindingVariable()->ReadText(&cursor));
    EXPECT_TRUE(Logged("control block has no end line"));
}

// A capture waits for a fresh press and binds that control to the chosen action. The steps build
// on each other: held key, Esc, Windows key, then an accepted key, with releases in between so
// that each press is a new edge.
TEST_F(InputTest, CaptureRefusesReservedKeysAndTakesTheNextKey) {
    SetCurrentActionSet(ACTIONSET_WALK);
    Key('W', true); // held from before the capture
    Frame();
    // Result codes: 1 for a slot out of range (4 is past the last, 3), 2 for an unknown set, 3 for
    // an unknown action and 0 when the capture has started. Set and action names match in any
    // letter case.
    EXPECT_EQ(BeginListenToDefine(4, "Walk", "Jump", ""), 1);
    EXPECT_EQ(BeginListenToDefine(0, "Nope", "Jump", ""), 2);
    EXPECT_EQ(BeginListenToDefine(0, "Walk", "Nope", ""), 3);
    ASSERT_EQ(BeginListenToDefine(0, "walk", "jump", "Menu.Defined"), 0);
    int delays = 0;
    // The hook's lambda captures nothing, so it reaches the local counter through a static pointer
    // that is set anew on each run.
    static int* s_delays;
    s_delays = &delays;
    InputHost host;
    host.scorerInputDelay = [](int frames) { *s_delays = frames; };
    SetInputHost(host);

    // A held key has no edge: nothing is routed while the capture waits.
    Frame();
    EXPECT_FLOAT_EQ(Walk(WALK_Forward)->current[0], 0.0f);
    // The host's scorer delay hook is given 2 frames while the capture is waiting.
    EXPECT_EQ(delays, 2);
    // Esc: refused always, and routed as usual in that update.
    Key(27, true);
    Frame();
    // A true result means that the capture is still pending; the null arguments skip the details.
    EXPECT_TRUE(GetListenToDefineTarget(nullptr, nullptr, nullptr));
    EXPECT_FLOAT_EQ(Walk(WALK_MainMenu)->current[0], 1.0f);
    Key(27, false);
    // The Windows keys cannot be captured.
    Key(91, true);
    Frame();
    EXPECT_TRUE(GetListenToDefineTarget(nullptr, nullptr, nullptr));
    Key(91, false);
    Key('W', false);
    // A frame with the keys up lets their release register, so the press of P is the sole new edge
    // in the next one.
    Frame();
    // P is taken, its press is not routed, the finish callback runs once.
    Key('P', true);
    Frame();
    EXPECT_FALSE(GetListenToDefineTarget(nullptr, nullptr, nullptr));
    EXPECT_FLOAT_EQ(Walk(WALK_Jump)->current[0], 0.0f);
    // Stops the test if the callback did not run exactly once, since calls[0] is read next.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "Menu.Defined");
    int slot, action;
    GetKeyboardDevice().GetBinding('P', ACTIONSET_WALK, &slot, &action);
    EXPECT_EQ(action, WALK_Jump);
    // The old key keeps its binding: a capture adds one.
    GetKeyboardDevice().GetBinding('K', ACTIONSET_WALK, &slot, &action);
    EXPECT_EQ(action, WALK_Jump);
    // P is still held; from the next frame on it is routed through its new binding, so Jump now
    // reads 1.
    Frame();
    EXPECT_FLOAT_EQ(Walk(WALK_Jump)->current[0], 1.0f);
    Key('P', false);
}

TEST_F(InputTest, CaptureWithPadsAndMouse) {
    SetCurrentActionSet(ACTIONSET_WALK);
    ASSERT_EQ(BeginListenToDefine(0, "Walk", "Jump", ""), 0);
    cPcPad& pad = GetPadDevice(0);
    // AvoidPadConfig 1: refused and routed normally; still pending.
    ActionsBeginFrame();
    // Going from 0 to 1 makes a press edge, which is what a capture reacts to.
    pad.SetControlValue(0, 0.0f);
    pad.SetControlValue(0, 1.0f); // A = Walk Jump for pad 0
    EXPECT_TRUE(GetListenToDefineTarget(nullptr, nullptr, nullptr));
    EXPECT_FLOAT_EQ(Walk(WALK_Jump)->current[0], 1.0f);
    // With the setting at 0 pads may be configured. The same 0 to 1 edge, now on control 3, ends
    // the capture.
    InputGvars().AvoidPadConfig = 0;
    EXPECT_FALSE(pad.Bind(3, ACTIONSET_WALK, 1, WALK_Jump, true)) << "pad 0 binds only slot 0";
    pad.SetControlValue(3, 0.0f);
    pad.SetControlValue(3, 1.0f);
    EXPECT_FALSE(GetListenToDefineTarget(nullptr, nullptr, nullptr));
    CancelListenToDefine();

    cPcMouse& mouse = GetMouseDevice();
    // With the last argument true, the mouse refuses button 0 and movement control 5 but takes
    // button 2. Clearing UsrMouseButtonConfig opens button 0 as well.
    EXPECT_FALSE(mouse.Bind(0, ACTIONSET_WALK, 0, WALK_Jump, true));
    EXPECT_FALSE(mouse.Bind(5, ACTIONSET_WALK, 0, WALK_Jump, true));
    EXPECT_TRUE(mouse.Bind(2, ACTIONSET_WALK, 0, WALK_Jump, true));
    InputGvars().UsrMouseButtonConfig = 0;
    EXPECT_TRUE(mouse.Bind(0, ACTIONSET_WALK, 0, WALK_Jump, true));
}

TEST_F(InputTest, BindingQueriesAndTheirCodes) {
    // Result codes of AssignControlBinding: 1 unknown device, 2 unknown control, 3 slot out of
    // range, 4 unknown set, 5 unknown action, 0 bound. Device and control names must match in
    // letter case here, unlike in a binding block.
    EXPECT_EQ(AssignControlBinding("Kb", "P", 5, "Walk", "Jump"), 3);
    EXPECT_EQ(AssignControlBinding("Kb", "P", 0, "Nope", "Jump"), 4);
    EXPECT_EQ(AssignControlBinding("Kb", "P", 0, "Walk", "Nope"), 5);
    EXPECT_EQ(AssignControlBinding("kb", "P", 0, "Walk", "Jump"), 1) << "device names match exactly";
    EXPECT_EQ(AssignControlBinding("Kb", "p", 0, "Walk", "Jump"), 2);
    ASSERT_EQ(AssignControlBinding("Kb", "P", 0, "Walk", "Jump"), 0);

    CName name;
    // This query numbers its errors differently: 1 is the device, 2 the control and 3 the set.
    EXPECT_EQ(GetControlBinding("Kb", "P", "Nope", &name), 3);
    EXPECT_EQ(GetControlBinding("Xx", "P", "Walk", &name), 1);
    EXPECT_EQ(GetControlBinding("Kb", "Pp", "Walk", &name), 2);
    ASSERT_EQ(GetControlBinding("Kb", "P", "Walk", &name), 0);
    EXPECT_STREQ(name.c_str(), "Jump");
    // A control without a binding is no error: the result is 0 and the name, still "Jump" from the
    // call before, becomes empty.
    ASSERT_EQ(GetControlBinding("Kb", "X", "Walk", &name), 0);
    EXPECT_STREQ(name.c_str(), "");

    // Asked for a pad, an action bound only on the keyboard names the keyboard's key.
    ASSERT_EQ(AssignControlBinding("Kb", "Z", 0, "EditorIn", "Undo"), 0);
    EXPECT_STREQ(GetActionControlName(0, "EditorIn", "Undo", "Joy1", false, true).c_str(), "Z");
    // Jump is on both K and P by now, and K is the one named.
    EXPECT_STREQ(GetActionControlName(0, "Walk", "Jump", "Kb", false, true).c_str(), "K");
    // Slot 1 has no keyboard binding for Jump, so its pad button is named although "Kb" was asked
    // for. A slot out of range or an unknown action gives an empty text.
    EXPECT_STREQ(GetActionControlName(1, "Walk", "Jump", "Kb", false, true).c_str(), "But1");
    EXPECT_STREQ(GetActionControlName(4, "Walk", "Jump", "Kb", false, true).c_str(), "");
    EXPECT_STREQ(GetActionControlName(0, "Walk", "Nope", "Kb", false, true).c_str(), "");
    // MainMenu is on both Esc and Enter by default; with this flag set Enter is named.
    EXPECT_STREQ(GetActionControlName(0, "Walk", "MainMenu", "Kb", true, true).c_str(), "ENTER");

    char list[64];
    EXPECT_EQ(ListBoundControls(0, ACTIONSET_WALK, WALK_Jump, list, sizeof(list), false, true), 0);
    // Entries are device and control joined by a colon, in device list order and by rising key
    // code within the keyboard.
    EXPECT_STREQ(list, "Kb:K, Kb:P, Joy1:But1");
    EXPECT_EQ(ListBoundControls(4, ACTIONSET_WALK, WALK_Jump, list, sizeof(list), false, true), 1);

    // The call reports success even though Esc stays bound; it is the Enter binding that goes.
    EXPECT_EQ(ClearBoundControls(0, ACTIONSET_WALK, WALK_MainMenu, false, "Kb"), 0);
    EXPECT_STREQ(GetActionControlName(0, "Walk", "MainMenu", "Kb", false, true).c_str(), "ESC")
        << "the keyboard keeps Esc";
    EXPECT_EQ(ClearBoundControls(-1, ACTIONSET_WALK, WALK_MainMenu, false, nullptr), 1);

    float cur = -1, prev = -1;
    // Valid keyboard codes are 0 to 255 and valid pad controls end at 51; an unknown device fails
    // as well.
    EXPECT_TRUE(GetControlState("Kb", 'K', &cur, &prev));
    EXPECT_FALSE(GetControlState("Kb", 256, &cur, &prev));
    EXPECT_FALSE(GetControlState("Kb", -3, &cur, &prev));
    EXPECT_FALSE(GetControlState("Joy1", 52, &cur, &prev));
    EXPECT_FALSE(GetControlState("Nope", 0, &cur, &prev));

    // 1 is a slot outside 0 to 3, 2 an unknown set, 3 an unknown action and 0 success.
    EXPECT_EQ(BindActionScriptFunction(4, "Walk", "Jump", "A.B"), 1);
    EXPECT_EQ(BindActionScriptFunction(-1, "Walk", "Jump", "A.B"), 1);
    EXPECT_EQ(BindActionScriptFunction(0, "Nope", "Jump", "A.B"), 2);
    EXPECT_EQ(BindActionScriptFunction(0, "Walk", "Nope", "A.B"), 3);
    EXPECT_EQ(BindActionScriptFunction(3, "Walk", "Jump", "A.B"), 0);

    // Out-of-range numbers are refused by every device.
    EXPECT_FALSE(GetKeyboardDevice().Bind(256, ACTIONSET_WALK, 0, 0, false));
    EXPECT_FALSE(GetKeyboardDevice().Bind('P', 6, 0, 0, false));
    EXPECT_FALSE(GetKeyboardDevice().Bind('P', ACTIONSET_WALK, 4, 0, false));
    EXPECT_FALSE(GetKeyboardDevice().Bind('P', ACTIONSET_WALK, 0, 89, false));
}

TEST_F(InputTest, ResetAllBindingsRestoresDefaultsWithSettings) {
    cPcPad& pad = GetPadDevice(1);
    int slot, action;
    // Pad 1 binds in slot 1, the slot of its own number.
    pad.GetBinding(6, ACTIONSET_WALK, &slot, &action); // Back: entry 19
    EXPECT_EQ(action, WALK_MissionInfo);
    EXPECT_EQ(slot, 1);
    pad.GetBinding(41, ACTIONSET_WALK, &slot, &action);
    EXPECT_EQ(action, -1) << "right stick up drives an entry without control";
    // Both settings are read when the defaults are made, so they have to change before the reset.
    InputGvars().BackBtnMissionInfo = 0;
    InputGvars().PadInitInvertSticks = 1;
    ResetAllBindings();
    GetMouseDevice().ResetBindings();
    GetMouseDevice().SetDefaultMenuBindings();
    GetMouseDevice().SetDefaultGameBindings();
    pad.GetBinding(6, ACTIONSET_WALK, &slot, &action);
    // With BackBtnMissionInfo at 0 the Back button moves from MissionInfo to FreeCamera.
    EXPECT_EQ(action, WALK_FreeCamera);
    pad.GetBinding(41, ACTIONSET_WALK, &slot, &action);
    // Inverted sticks swap roles: control 41 now drives Forward, and control 35 is left without an
    // action.
    EXPECT_EQ(action, WALK_Forward);
    pad.GetBinding(35, ACTIONSET_WALK, &slot, &action);
    EXPECT_EQ(action, -1);
}

TEST_F(InputTest, SettingsAndBindingBlocksAreConfigurationVariables) {
    // The lower-case spelling shows that variables are found in any letter case.
    cGvar* stopChat = FindGvar("doingstopchat");
    ASSERT_NE(stopChat, nullptr);
    // The type is asserted first because the static_cast below is valid for an integer variable
    // alone.
    ASSERT_EQ(stopChat->GetType(), GVAR_TYPE_INT);
    static_cast<cIGvar*>(stopChat)->SetValue(4);
    // The setting's field and the variable share one value, so a configuration change takes effect
    // without a separate update step.
    EXPECT_EQ(InputGvars().DoingStopChat, 4);
    cGvar* inactivity = FindGvar("InactivityTime");
    ASSERT_NE(inactivity, nullptr);
    EXPECT_TRUE(inactivity->IsReadOnly());
    ASSERT_NE(FindGvar("Mouse"), nullptr) << "exists before the mouse is registered";
    cGvar* kb = FindGvar("Kb");
    ASSERT_NE(kb, nullptr);
    EXPECT_EQ(kb->GetType(), GVAR_TYPE_TEXT_BLOCK);
    EXPECT_EQ(kb->GetFlags(), GV_READONLY | GV_PRG_CFG);
    EXPECT_STREQ(kb->GetDescriptor(), "User Control definition");
    // The variable found by name is the very object the keyboard reads and writes its block with.
    EXPECT_EQ(kb, GetKeyboardDevice().GetBindingVariable());
}

// The README's table of default bindings, row by row, against the devices'
// defaults: each key or mouse control the table names for an action drives
// that action, and the table names it in that row.
TEST_F(InputTest, TheReadmesBindingsTableIsTheDefaultBindings) {
    // the defaults as a player's first start makes them (other tests bind keys of their own)
    ResetAllBindings();
    std::FILE* file = std::fopen(ENGINE_TEST_SOURCE_DIR "/../../README.md", "r");
    ASSERT_NE(file, nullptr);
    std::string readme;
    char chunk[4096];
    // Appends the number of bytes actually read and ends when a read gives none.
    for (size_t n; (n = std::fread(chunk, 1, sizeof(chunk), file)) > 0;)
        readme.append(chunk, n);
    std::fclose(file);
    // The keyboard-and-mouse cell of the row whose action cell is label.
    auto cell = [&](const std::string& label) {
        // The label must fill the whole first cell, from the line start to the next bar, so "jump"
        // cannot match inside a longer label.
        const size_t row = readme.find("\n| " + label + " | ");
        if (row == std::string::npos)
            return std::string();
        // Three characters stand before the label, and the start is put on the last blank of the
        // separator after it. For "jump" that is row + 9. An empty cell therefore gives an empty
        // text, the same as a missing row.
        const size_t from = row + label.size() + 5;
        return readme.substr(from, readme.find(" | ", from) - from);
    };
    // The word is searched for in the table cell; the remaining fields say which device, control
    // and set to query and which action must come back. Several entries may share a word, as
    // "mouse wheel" does for controls 8 and 9.
    struct Binding {
        const char* word; // as the table writes it
        bool mouse;
        int control;
        int set;
        int action;
    };
    struct Row {
        const char* label;
        std::vector<Binding> bindings;
    } rows[] = {
        {"walk, run", {{"W", false, 'W', ACTIONSET_WALK, WALK_Forward}, {"S", false, 'S', ACTIONSET_WALK, WALK_Backward}}},
        {"run sideways, the view turning with him",
         {{"A", false, 'A', ACTIONSET_WALK, WALK_StrafeTurnLeft}, {"D", false, 'D', ACTIONSET_WALK, WALK_StrafeTurnRight}}},
        {"turn the view",
         {{"mouse left", true, 5, ACTIONSET_WALK, WALK_TurnLeft}, {"right", true, 4, ACTIONSET_WALK, WALK_TurnRight}}},
        {"look up, down",
         {{"mouse forward", true, 7, ACTIONSET_WALK, WALK_TurnUp}, {"back", true, 6, ACTIONSET_WALK, WALK_TurnDown}}},
        {"jump", {{"K", false, 'K', ACTIONSET_WALK, WALK_Jump}}},
        {"directional attack",
         {{"J", false, 'J', ACTIONSET_WALK, WALK_DirectionalAttack},
          {"right mouse button", true, 1, ACTIONSET_WALK, WALK_DirectionalAttack}}},
        {"area attack",
         {{"L", false, 'L', ACTIONSET_WALK, WALK_AreaAttack},
          {"left mouse button", true, 0, ACTIONSET_WALK, WALK_AreaAttack}}},
        {"ranged attack",
         {{"O", false, 'O', ACTIONSET_WALK, WALK_RangedAttack},
          {"middle mouse button", true, 2, ACTIONSET_WALK, WALK_RangedAttack}}},
        {"special, special +",
         {{"Q", false, 'Q', ACTIONSET_WALK, WALK_Special},
          {"E", false, 'E', ACTIONSET_WALK, WALK_SpecialPlus},
          {"mouse wheel", true, 8, ACTIONSET_WALK, WALK_Special},
          {"mouse wheel", true, 9, ACTIONSET_WALK, WALK_SpecialPlus}}},
        {"parry, grip", {{"I", false, 'I', ACTIONSET_WALK, WALK_Parry}, {"U", false, 'U', ACTIONSET_WALK, WALK_Grip}}},
        {"take special, take special +",
         {{"F", false, 'F', ACTIONSET_WALK, WALK_TakeSpecial}, {"H", false, 'H', ACTIONSET_WALK, WALK_TakeSpecialPlus}}},
        {"digital up, down, left, right",
         {{"1", false, '1', ACTIONSET_WALK, WALK_DigitalUp},
          {"2", false, '2', ACTIONSET_WALK, WALK_DigitalDown},
          {"3", false, '3', ACTIONSET_WALK, WALK_DigitalLeft},
          {"4", false, '4', ACTIONSET_WALK, WALK_DigitalRight}}},
        {"in-game menu", {{"Esc", false, 27, ACTIONSET_WALK, WALK_MainMenu}, {"Enter", false, 13, ACTIONSET_WALK, WALK_MainMenu}}},
        {"mission info", {{"Backspace", false, 8, ACTIONSET_WALK, WALK_MissionInfo}}},
        {"menus: move, accept, back",
         {{"arrows", false, 38, ACTIONSET_MENU, MENU_ItemUp},
          {"arrows", false, 40, ACTIONSET_MENU, MENU_ItemDown},
          {"W, S", false, 'W', ACTIONSET_MENU, MENU_ItemUp},
          {"W, S", false, 'S', ACTIONSET_MENU, MENU_ItemDown},
          {"Enter or Space", false, 13, ACTIONSET_MENU, MENU_Accept},
          {"Enter or Space", false, ' ', ACTIONSET_MENU, MENU_Accept},
          {"Esc or Backspace", false, 27, ACTIONSET_MENU, MENU_Delete},
          {"Esc or Backspace", false, 8, ACTIONSET_MENU, MENU_Cancel}}},
    };
    for (const Row& row : rows) {
        const std::string keys = cell(row.label);
        // Rewording an action cell in the README fails here, so the label has to be changed along
        // with it.
        ASSERT_FALSE(keys.empty()) << "the README has no row \"" << row.label << "\"";
        for (const Binding& b : row.bindings) {
            EXPECT_NE(keys.find(b.word), std::string::npos) << row.label << ": " << b.word << " not in \"" << keys << "\"";
            // Both branches are cast to the common base so that the conditional yields one
            // reference type.
            cAbstractIDevice& device = b.mouse ? static_cast<cAbstractIDevice&>(GetMouseDevice())
                                               : static_cast<cAbstractIDevice&>(GetKeyboardDevice());
            int slot = -1, action = -1;
            device.GetBinding(b.control, b.set, &slot, &action);
            EXPECT_EQ(action, b.action) << row.label << ": " << b.word << " (control " << b.control << ")";
            // Keyboard and mouse defaults in this table belong to slot 0.
            EXPECT_EQ(slot, 0) << row.label << ": " << b.word;
        }
    }
}

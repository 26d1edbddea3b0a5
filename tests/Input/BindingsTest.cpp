// Key names, binding text blocks, capture and the binding queries.
#include "InputFixture.h"

#include "Input/IDevice/PcMouse.h"

#include <cstdio>
#include <string>

namespace {

std::string Block(cAbstractIDevice& device) {
    char buffer[16384];
    int length = device.GetBindingVariable()->WriteText(buffer, sizeof(buffer));
    EXPECT_LT(length, static_cast<int>(sizeof(buffer)));
    return buffer;
}

const char* Language(const char* key) {
    if (std::string(key) == "Keyboard_NUMPAD")
        return "Num ";
    if (std::string(key) == "Keyboard_ESCAPE")
        return "Esc";
    return nullptr;
}

} // namespace

TEST_F(InputTest, KeyboardKeyNames) {
    const cPcKeyboard& kb = GetKeyboardDevice();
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
    EXPECT_STREQ(kb.GetControlName(101).c_str(), "Num 5");
    EXPECT_STREQ(kb.GetControlName(27).c_str(), "Esc");
    EXPECT_STREQ(kb.GetControlName(13).c_str(), "Keyboard_RETURN");
    EXPECT_STREQ(kb.GetControlName(255).c_str(), "#FF");
    EXPECT_STREQ(kb.GetControlName(113).c_str(), "F2");

    // A name handed out stays as it was after later calls.
    const char* f1 = kb.GetControlShortName(112);
    const char* num5 = kb.GetControlShortName(101);
    for (int code = 0; code < 256; ++code)
        kb.GetControlShortName(code);
    EXPECT_STREQ(f1, "F1");
    EXPECT_STREQ(num5, "NUM5");

    const cPcPad& pad = GetPadDevice(2);
    EXPECT_STREQ(pad.GetShortName(), "Joy3");
    EXPECT_STREQ(pad.GetControlShortName(0), "But1");
    EXPECT_STREQ(pad.GetControlShortName(31), "But32");
    EXPECT_STREQ(pad.GetControlShortName(35), "YUp");
    EXPECT_STREQ(pad.GetControlShortName(51), "HatDown");
    EXPECT_STREQ(pad.GetControlShortName(52), "Unknow");
    EXPECT_EQ(pad.GetControlName(0).c_str()[0], 22);
    const cPcMouse& mouse = GetMouseDevice();
    EXPECT_STREQ(mouse.GetControlShortName(3), "But4");
    EXPECT_STREQ(mouse.GetControlShortName(9), "WheelDown");
    EXPECT_STREQ(mouse.GetControlShortName(10), "Unknow");
}

TEST_F(InputTest, BindingBlockRoundTripsByteForByte) {
    cPcKeyboard& kb = GetKeyboardDevice();
    ASSERT_EQ(AssignControlBinding("Kb", "P", 0, "Walk", "Jump"), 0);
    ASSERT_EQ(AssignControlBinding("Kb", "NUM5", 0, "EditorIn", "Undo"), 0);
    const std::string text = Block(kb);
    EXPECT_NE(text.find("\t\tWalk.Jump.0                              = K\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t\tMenu.Delete.0                            = ESC\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 13), "Kb = <end>\n\n\n");

    // Other bindings in between, then the block read back.
    ASSERT_EQ(ClearBoundControls(0, ACTIONSET_WALK, WALK_Jump, false, nullptr), 0);
    kb.Bind('Z', ACTIONSET_RACER, 0, 16, false);
    const char* cursor = text.c_str();
    ASSERT_TRUE(kb.GetBindingVariable()->ReadText(&cursor));
    EXPECT_STREQ(cursor, "\n\n") << "read past the end line";
    EXPECT_EQ(Block(kb), text);

    // Through a file as well.
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(kb.GetBindingVariable()->WriteFile(f));
    std::rewind(f);
    kb.Bind('Z', ACTIONSET_RACER, 0, 16, false);
    ASSERT_TRUE(kb.GetBindingVariable()->ReadFile(f));
    std::fclose(f);
    EXPECT_EQ(Block(kb), text);
}

TEST_F(InputTest, BindingBlockReadingRules) {
    cPcKeyboard& kb = GetKeyboardDevice();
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
    ASSERT_TRUE(kb.GetBindingVariable()->ReadText(&cursor));
    EXPECT_STREQ(cursor, "\t\tWalk.Shot.0 = Q\n");
    int slot, action;
    kb.GetBinding('P', ACTIONSET_WALK, &slot, &action);
    EXPECT_EQ(action, WALK_Jump);
    EXPECT_EQ(slot, 0);
    kb.GetBinding(8, ACTIONSET_WALK, &slot, &action);
    EXPECT_EQ(action, WALK_Use);
    kb.GetBinding(166, ACTIONSET_WALK, &slot, &action);
    EXPECT_EQ(action, -1);
    // Defaults the block does not list are gone, Esc's are kept.
    kb.GetBinding('K', ACTIONSET_WALK, &slot, &action);
    EXPECT_EQ(action, -1);
    kb.GetBinding('W', ACTIONSET_WALK, &slot, &action);
    EXPECT_EQ(action, -1);
    kb.GetBinding(27, ACTIONSET_WALK, &slot, &action);
    EXPECT_EQ(action, WALK_MainMenu);
    kb.GetBinding('Q', ACTIONSET_WALK, &slot, &action);
    EXPECT_EQ(action, -1) << "after the end line";

    // Lines naming no binding go back out as they were read, before the end
    // line, and come back the same from the written block.
    const std::string written = Block(kb);
    const std::string kept = "\t\tWalk.Forward.4 = W\n\t\tWalk.Forward.0x = W\n\t\tWalk.Nothing.0 = W\n"
                             "\t\tNoSet.Jump.0 = W\n\t\tWalk.Use.0 = NOKEY\nno equals sign here\nKb = <end>\n";
    EXPECT_NE(written.find(kept), std::string::npos) << written;
    EXPECT_TRUE(Logged("WARNING : Kb: binding line kept as read: '\t\tWalk.Use.0 = NOKEY'"));
    cursor = written.c_str();
    ASSERT_TRUE(kb.GetBindingVariable()->ReadText(&cursor));
    EXPECT_EQ(Block(kb), written);

    const char* unterminated = "Walk.Jump.0 = K\n";
    cursor = unterminated;
    EXPECT_FALSE(kb.GetBindingVariable()->ReadText(&cursor));
    EXPECT_TRUE(Logged("control block has no end line"));
}

TEST_F(InputTest, CaptureRefusesReservedKeysAndTakesTheNextKey) {
    SetCurrentActionSet(ACTIONSET_WALK);
    Key('W', true); // held from before the capture
    Frame();
    EXPECT_EQ(BeginListenToDefine(4, "Walk", "Jump", ""), 1);
    EXPECT_EQ(BeginListenToDefine(0, "Nope", "Jump", ""), 2);
    EXPECT_EQ(BeginListenToDefine(0, "Walk", "Nope", ""), 3);
    ASSERT_EQ(BeginListenToDefine(0, "walk", "jump", "Menu.Defined"), 0);
    int delays = 0;
    static int* s_delays;
    s_delays = &delays;
    InputHost host;
    host.scorerInputDelay = [](int frames) { *s_delays = frames; };
    SetInputHost(host);

    // A held key has no edge: nothing is routed while the capture waits.
    Frame();
    EXPECT_FLOAT_EQ(Walk(WALK_Forward)->current[0], 0.0f);
    EXPECT_EQ(delays, 2);
    // Esc: refused always, and routed as usual in that update.
    Key(27, true);
    Frame();
    EXPECT_TRUE(GetListenToDefineTarget(nullptr, nullptr, nullptr));
    EXPECT_FLOAT_EQ(Walk(WALK_MainMenu)->current[0], 1.0f);
    Key(27, false);
    // The Windows keys cannot be captured.
    Key(91, true);
    Frame();
    EXPECT_TRUE(GetListenToDefineTarget(nullptr, nullptr, nullptr));
    Key(91, false);
    Key('W', false);
    Frame();
    // P is taken, its press is not routed, the finish callback runs once.
    Key('P', true);
    Frame();
    EXPECT_FALSE(GetListenToDefineTarget(nullptr, nullptr, nullptr));
    EXPECT_FLOAT_EQ(Walk(WALK_Jump)->current[0], 0.0f);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "Menu.Defined");
    int slot, action;
    GetKeyboardDevice().GetBinding('P', ACTIONSET_WALK, &slot, &action);
    EXPECT_EQ(action, WALK_Jump);
    // The old key keeps its binding: a capture adds one.
    GetKeyboardDevice().GetBinding('K', ACTIONSET_WALK, &slot, &action);
    EXPECT_EQ(action, WALK_Jump);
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
    pad.SetControlValue(0, 0.0f);
    pad.SetControlValue(0, 1.0f); // A = Walk Jump for pad 0
    EXPECT_TRUE(GetListenToDefineTarget(nullptr, nullptr, nullptr));
    EXPECT_FLOAT_EQ(Walk(WALK_Jump)->current[0], 1.0f);
    InputGvars().AvoidPadConfig = 0;
    EXPECT_FALSE(pad.Bind(3, ACTIONSET_WALK, 1, WALK_Jump, true)) << "pad 0 binds only slot 0";
    pad.SetControlValue(3, 0.0f);
    pad.SetControlValue(3, 1.0f);
    EXPECT_FALSE(GetListenToDefineTarget(nullptr, nullptr, nullptr));
    CancelListenToDefine();

    cPcMouse& mouse = GetMouseDevice();
    EXPECT_FALSE(mouse.Bind(0, ACTIONSET_WALK, 0, WALK_Jump, true));
    EXPECT_FALSE(mouse.Bind(5, ACTIONSET_WALK, 0, WALK_Jump, true));
    EXPECT_TRUE(mouse.Bind(2, ACTIONSET_WALK, 0, WALK_Jump, true));
    InputGvars().UsrMouseButtonConfig = 0;
    EXPECT_TRUE(mouse.Bind(0, ACTIONSET_WALK, 0, WALK_Jump, true));
}

TEST_F(InputTest, BindingQueriesAndTheirCodes) {
    EXPECT_EQ(AssignControlBinding("Kb", "P", 5, "Walk", "Jump"), 3);
    EXPECT_EQ(AssignControlBinding("Kb", "P", 0, "Nope", "Jump"), 4);
    EXPECT_EQ(AssignControlBinding("Kb", "P", 0, "Walk", "Nope"), 5);
    EXPECT_EQ(AssignControlBinding("kb", "P", 0, "Walk", "Jump"), 1) << "device names match exactly";
    EXPECT_EQ(AssignControlBinding("Kb", "p", 0, "Walk", "Jump"), 2);
    ASSERT_EQ(AssignControlBinding("Kb", "P", 0, "Walk", "Jump"), 0);

    CName name;
    EXPECT_EQ(GetControlBinding("Kb", "P", "Nope", &name), 3);
    EXPECT_EQ(GetControlBinding("Xx", "P", "Walk", &name), 1);
    EXPECT_EQ(GetControlBinding("Kb", "Pp", "Walk", &name), 2);
    ASSERT_EQ(GetControlBinding("Kb", "P", "Walk", &name), 0);
    EXPECT_STREQ(name.c_str(), "Jump");
    ASSERT_EQ(GetControlBinding("Kb", "X", "Walk", &name), 0);
    EXPECT_STREQ(name.c_str(), "");

    // Asked for a pad, an action bound only on the keyboard names the keyboard's key.
    ASSERT_EQ(AssignControlBinding("Kb", "Z", 0, "EditorIn", "Undo"), 0);
    EXPECT_STREQ(GetActionControlName(0, "EditorIn", "Undo", "Joy1", false, true).c_str(), "Z");
    EXPECT_STREQ(GetActionControlName(0, "Walk", "Jump", "Kb", false, true).c_str(), "K");
    EXPECT_STREQ(GetActionControlName(1, "Walk", "Jump", "Kb", false, true).c_str(), "But1");
    EXPECT_STREQ(GetActionControlName(4, "Walk", "Jump", "Kb", false, true).c_str(), "");
    EXPECT_STREQ(GetActionControlName(0, "Walk", "Nope", "Kb", false, true).c_str(), "");
    EXPECT_STREQ(GetActionControlName(0, "Walk", "MainMenu", "Kb", true, true).c_str(), "ENTER");

    char list[64];
    EXPECT_EQ(ListBoundControls(0, ACTIONSET_WALK, WALK_Jump, list, sizeof(list), false, true), 0);
    EXPECT_STREQ(list, "Kb:K, Kb:P, Joy1:But1");
    EXPECT_EQ(ListBoundControls(4, ACTIONSET_WALK, WALK_Jump, list, sizeof(list), false, true), 1);

    EXPECT_EQ(ClearBoundControls(0, ACTIONSET_WALK, WALK_MainMenu, false, "Kb"), 0);
    EXPECT_STREQ(GetActionControlName(0, "Walk", "MainMenu", "Kb", false, true).c_str(), "ESC")
        << "the keyboard keeps Esc";
    EXPECT_EQ(ClearBoundControls(-1, ACTIONSET_WALK, WALK_MainMenu, false, nullptr), 1);

    float cur = -1, prev = -1;
    EXPECT_TRUE(GetControlState("Kb", 'K', &cur, &prev));
    EXPECT_FALSE(GetControlState("Kb", 256, &cur, &prev));
    EXPECT_FALSE(GetControlState("Kb", -3, &cur, &prev));
    EXPECT_FALSE(GetControlState("Joy1", 52, &cur, &prev));
    EXPECT_FALSE(GetControlState("Nope", 0, &cur, &prev));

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
    pad.GetBinding(6, ACTIONSET_WALK, &slot, &action); // Back: entry 19
    EXPECT_EQ(action, WALK_MissionInfo);
    EXPECT_EQ(slot, 1);
    pad.GetBinding(41, ACTIONSET_WALK, &slot, &action);
    EXPECT_EQ(action, -1) << "right stick up drives an entry without control";
    InputGvars().BackBtnMissionInfo = 0;
    InputGvars().PadInitInvertSticks = 1;
    ResetAllBindings();
    pad.GetBinding(6, ACTIONSET_WALK, &slot, &action);
    EXPECT_EQ(action, WALK_FreeCamera);
    pad.GetBinding(41, ACTIONSET_WALK, &slot, &action);
    EXPECT_EQ(action, WALK_Forward);
    pad.GetBinding(35, ACTIONSET_WALK, &slot, &action);
    EXPECT_EQ(action, -1);
}

TEST_F(InputTest, SettingsAndBindingBlocksAreConfigurationVariables) {
    cGvar* stopChat = FindGvar("doingstopchat");
    ASSERT_NE(stopChat, nullptr);
    ASSERT_EQ(stopChat->GetType(), GVAR_TYPE_INT);
    static_cast<cIGvar*>(stopChat)->SetValue(4);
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
    EXPECT_EQ(kb, GetKeyboardDevice().GetBindingVariable());
}

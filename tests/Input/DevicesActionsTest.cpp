// Device list, routing, action edges, latching, re-entrant scripts, the
// stop-chat filter, inactivity and the turn counter.
#include "InputFixture.h"

TEST_F(InputTest, DeviceListOrderIsKeyboardThenPads) {
    // Asserted because the loop below dereferences every entry.
    ASSERT_EQ(InputDeviceList::Count(), 5);
    const char* expected[] = {"Kb", "Joy1", "Joy2", "Joy3", "Joy4"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(InputDeviceList::At(i)->GetShortName(), expected[i]);
    // An index past the end gives null.
    EXPECT_EQ(InputDeviceList::At(5), nullptr);
    EXPECT_EQ(GetCurrentActionSet(), ACTIONSET_MENU);
}

TEST_F(InputTest, RoutingTakesTheLargestValueAndAxesSplit) {
    SetCurrentActionSet(ACTIONSET_WALK);
    Frame();
    cPcPad& pad = GetPadDevice(0);
    // Opens an action frame by hand, since the values below are fed to the pad directly.
    ActionsBeginFrame();
    // Stick up (35) drives Forward; give D-pad up (50) the same action slot.
    ASSERT_TRUE(pad.Bind(50, ACTIONSET_WALK, 0, WALK_Forward, false));
    pad.SetControlValue(35, 0.3f);
    pad.SetControlValue(50, 0.8f);
    // The later, lower value must not win: of 0.3, 0.8 and 0.5 the action keeps 0.8.
    pad.SetControlValue(35, 0.5f);
    EXPECT_FLOAT_EQ(Walk(WALK_Forward)->current[0], 0.8f);
    // An unbound control keeps its own values and moves no action.
    pad.SetControlValue(12, 1.0f);
    EXPECT_FLOAT_EQ(pad.GetControl(12)->current, 1.0f);
    // An axis is a pair of controls that hold no negative values: -0.7 gives 0 on 32 and 0.7 on
    // 33.
    pad.SetAxisValue(32, -0.7f);
    EXPECT_FLOAT_EQ(pad.GetControl(32)->current, 0.0f);
    EXPECT_FLOAT_EQ(pad.GetControl(33)->current, 0.7f);
    // Out-of-range controls are ignored.
    pad.SetControlValue(52, 1.0f);
    pad.SetControlValue(-1, 1.0f);
}

TEST_F(InputTest, KeyPressGivesPressAndReleaseEdgesAcrossFrames) {
    float clock = 5.0f;
    InputHost host;
    // The clock hook captures nothing, so it reads the local through a static pointer.
    static float* s_clock;
    s_clock = &clock;
    host.worldTime = [] { return *s_clock; };
    SetInputHost(host);
    SetCurrentActionSet(ACTIONSET_WALK);
    // Set and action names match in any letter case.
    ASSERT_EQ(BindActionScriptFunction(0, "walk", "JUMP", "Test.OnJump"), 0);
    cInputAction* jump = Walk(WALK_Jump);

    Key('K', true);
    Frame();
    EXPECT_TRUE(ActionJustPressed(jump, 0));
    EXPECT_FLOAT_EQ(jump->pressTime[0], 5.0f);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "Test.OnJump");
    // The script gets a single integer argument, the slot that pressed, here 0.
    ASSERT_EQ(calls[0].args.size(), 1u);
    EXPECT_EQ(calls[0].args[0].letter, 'i');
    EXPECT_EQ(calls[0].args[0].i, 0);

    clock = 6.0f;
    // Still held: the value stays 1 but there is no new edge.
    Frame();
    EXPECT_FALSE(ActionJustPressed(jump, 0));
    EXPECT_FLOAT_EQ(jump->current[0], 1.0f);
    Key('K', false);
    Frame();
    EXPECT_TRUE(ActionJustReleased(jump, 0));
    EXPECT_FLOAT_EQ(jump->releaseTime[0], 6.0f);
    // The release must not call the script; the one call is from the press.
    EXPECT_EQ(calls.size(), 1u);

    // The frame driver's consume step hides the edge from later sub-steps.
    Key('K', true);
    Frame();
    ActionsConsumeEdges();
    EXPECT_FALSE(ActionJustPressed(jump, 0));

    float v = -1;
    // Consuming edges leaves the value alone, so a held action still reads 1. A slot out of range
    // or an unknown name returns false.
    EXPECT_TRUE(GetActionValue("Walk", "Jump", 0, &v));
    EXPECT_FLOAT_EQ(v, 1.0f);
    EXPECT_FALSE(GetActionValue("Walk", "Jump", 4, &v));
    EXPECT_FALSE(GetActionValue("Walk", "Nope", 0, &v));
    EXPECT_FALSE(GetActionValue("Nope", "Jump", 0, &v));
}

// Both comparisons against 0.5 are strict. Resting on 0.5 is no edge, and neither is rising from 0
// to exactly 0.5.
TEST_F(InputTest, ExactlyHalfIsNeitherPressedNorReleased) {
    cInputAction a;
    a.previous[0] = 0.5f;
    a.current[0] = 0.5f;
    EXPECT_FALSE(ActionJustPressed(&a, 0));
    EXPECT_FALSE(ActionJustReleased(&a, 0));
    a.previous[1] = 0.0f;
    a.current[1] = 0.5f;
    EXPECT_FALSE(ActionJustPressed(&a, 1));
}

TEST_F(InputTest, HeldButtonIsLatchedOverASetSwitchAnalogPasses) {
    // Both keys go down while the Menu set is active, so the switch below meets keys that are
    // already held.
    Key('K', true); // Walk Jump (button)
    Key('W', true); // Walk Forward (analog), Menu ItemUp
    Frame();
    EXPECT_FLOAT_EQ(Menu(MENU_ItemUp)->current[0], 1.0f);
    SetCurrentActionSet(ACTIONSET_WALK);
    // The switch feeds held keys to the new set at once. A button is held back at 0 so that the
    // old press does not trigger a jump; the analog Forward takes over its value.
    EXPECT_FLOAT_EQ(Walk(WALK_Jump)->current[0], 0.0f);
    EXPECT_FLOAT_EQ(Walk(WALK_Forward)->current[0], 1.0f);
    Frame();
    EXPECT_FLOAT_EQ(Walk(WALK_Jump)->current[0], 0.0f);
    EXPECT_FALSE(ActionJustPressed(Walk(WALK_Jump), 0));
    // A release seen by one frame lifts the latch, and the next press counts again.
    Key('K', false);
    Frame();
    Key('K', true);
    Frame();
    EXPECT_TRUE(ActionJustPressed(Walk(WALK_Jump), 0));
    // The old set was cleared by the switch.
    EXPECT_FLOAT_EQ(Menu(MENU_ItemUp)->current[0], 0.0f);
    // Sets outside 0 to 5 are refused and leave the current set unchanged.
    EXPECT_FALSE(SetCurrentActionSet(6));
    EXPECT_FALSE(SetCurrentActionSet(-1));
    EXPECT_EQ(GetCurrentActionSet(), ACTIONSET_WALK);
}

TEST_F(InputTest, ScriptSwitchingTheSetDuringAnUpdateWaitsForTheWalk) {
    SetCurrentActionSet(ACTIONSET_WALK);
    Frame();
    // Edge callback and a key hook both switch the set from inside the walk,
    // and one of them also asks for an update of its own.
    ASSERT_EQ(BindActionScriptFunction(0, "Walk", "Jump", "Test.Switch"), 0);
    InputGvars().ZelvorCodeA.SetFunc("Test.ZelvorA");
    // Starts at a value no set has, so the check below fails if the callback never ran.
    int setsSeenInside = -2;
    int zelvorCalls = 0;
    onCall = [&](const ScriptCall& c) {
        if (c.name == "Test.Switch") {
            EXPECT_TRUE(SetCurrentActionSet(ACTIONSET_MENU));
            setsSeenInside = GetCurrentActionSet();
            // A nested update is turned away with a log line instead of starting a second walk.
            InputUpdate(0.016f);
        } else if (c.name == "Test.ZelvorA" && ++zelvorCalls == 1) {
            SetCurrentActionSet(ACTIONSET_INACTIVE);
        }
    };
    Key('A', true);
    Key('K', true);
    // Both requests fall into this one frame. The set is Menu afterwards, so the request made for
    // K came after the one made for A.
    Frame();
    EXPECT_EQ(setsSeenInside, ACTIONSET_WALK) << "the switch waits until the walk is over";
    EXPECT_TRUE(Logged("InputUpdate called during an input update"));
    EXPECT_EQ(GetCurrentActionSet(), ACTIONSET_MENU) << "the last request wins";
    // Every key reached the keyboard in the interrupted walk.
    EXPECT_FLOAT_EQ(GetKeyboardDevice().GetControl('K')->current, 1.0f);
    EXPECT_FLOAT_EQ(GetKeyboardDevice().GetControl('A')->current, 1.0f);
    // Walk Jump kept its press for the scripts of this frame; A (Menu ItemLeft) is latched in Menu.
    onCall = nullptr;
    // A is still held from before the switch, so Menu ItemLeft must stay at 0.
    Frame();
    EXPECT_FLOAT_EQ(Menu(MENU_ItemLeft)->current[0], 0.0f);
}

namespace {
// Kept at namespace scope so that host hooks without captures can read and clear it.
const char* g_warning = "";
}

TEST_F(InputTest, StopChatModes) {
    InstallStopChatFilter();
    SetCurrentActionSet(ACTIONSET_WALK);
    InputVars& vars = InputGvars();

    Key('W', true); // Forward
    // Mode 1 cuts a full Forward to 0.4, mode 3 stops it and mode 0 lets it through unchanged.
    vars.DoingStopChat = 1;
    Frame();
    EXPECT_FLOAT_EQ(Walk(WALK_Forward)->current[0], 0.4f);
    vars.DoingStopChat = 3;
    Frame();
    EXPECT_FLOAT_EQ(Walk(WALK_Forward)->current[0], 0.0f);
    vars.DoingStopChat = 0;
    Frame();
    EXPECT_FLOAT_EQ(Walk(WALK_Forward)->current[0], 1.0f);

    // Reload reaches the game every second update only.
    GetKeyboardDevice().cAbstractIDevice::Bind('R', ACTIONSET_WALK, 0, WALK_Reload, false);
    Key('R', true);
    vars.DoingStopChat = 1;
    int passed = 0;
    // Six updates with the key held let Reload through in three.
    for (int i = 0; i < 6; ++i) {
        Frame();
        passed += Walk(WALK_Reload)->current[0] > 0.5f ? 1 : 0;
    }
    EXPECT_EQ(passed, 3);
    Key('R', false);

    // Mode 2: Forward stops while player 0 balances and holds Grip.
    InputHost host;
    host.playerEquilibrium = [] { return 1; };
    SetInputHost(host);
    vars.DoingStopChat = 2;
    Frame();
    // Balancing alone does not stop Forward; Grip must be held too.
    EXPECT_FLOAT_EQ(Walk(WALK_Forward)->current[0], 1.0f);
    Key('U', true); // Grip
    Frame();
    EXPECT_FLOAT_EQ(Walk(WALK_Forward)->current[0], 0.0f);
    EXPECT_FLOAT_EQ(Walk(WALK_Grip)->current[0], 1.0f);
    host.playerEquilibrium = [] { return 0; };
    SetInputHost(host);
    Frame();
    EXPECT_FLOAT_EQ(Walk(WALK_Grip)->current[0], 0.0f) << "Grip is cleared while player 0 is there and not balancing";
    Key('U', false);

    // Mode 4: blocked entries read 0, the others pass; Grip calls OnUsePressed once per filtered action.
    vars.DoingStopChat = 4;
    SelectiveEntryBlock(10, true); // Jump
    Key('K', true);
    Frame();
    EXPECT_FLOAT_EQ(Walk(WALK_Jump)->current[0], 0.0f);
    EXPECT_FLOAT_EQ(Walk(WALK_Forward)->current[0], 1.0f);
    EXPECT_TRUE(IsSelectiveEntryBlocked(WALK_Jump));
    EXPECT_FALSE(IsSelectiveEntryBlocked(WALK_Reload));
    vars.OnUsePressed.SetFunc("Test.Use");
    Key('U', true);
    // Cleared so that the count covers this single frame, which makes 87 calls.
    calls.clear();
    Frame();
    EXPECT_EQ(calls.size(), 87u);
    Key('U', false);
    SelectiveEntryBlock(-1, false);
    Frame();
    // K was held all along; lifting the block lets its value through without a new press.
    EXPECT_FLOAT_EQ(Walk(WALK_Jump)->current[0], 1.0f);
    Key('K', false);
    Key('W', false);
}

TEST_F(InputTest, ModalWarningPassesFirstTwoActionsAndJumpDismissesIt) {
    InstallStopChatFilter();
    SetCurrentActionSet(ACTIONSET_WALK);
    g_warning = "Save first";
    InputHost host;
    host.modalWarning = [] { return g_warning; };
    host.clearModalWarning = [] { g_warning = ""; };
    SetInputHost(host);
    Key(27, true); // Walk MainMenu (index 0)
    Key('W', true);
    Frame();
    // The warning holds Forward back while MainMenu still gets through.
    EXPECT_FLOAT_EQ(Walk(WALK_MainMenu)->current[0], 1.0f);
    EXPECT_FLOAT_EQ(Walk(WALK_Forward)->current[0], 0.0f);
    Key('K', true);
    Frame();
    EXPECT_STREQ(g_warning, "");
    EXPECT_FLOAT_EQ(Walk(WALK_Jump)->current[0], 1.0f);
    // The press that dismisses the warning keeps its value but loses its edge, so it does not also
    // count as a jump.
    EXPECT_FALSE(ActionJustPressed(Walk(WALK_Jump), 0));
    Frame();
    EXPECT_FLOAT_EQ(Walk(WALK_Forward)->current[0], 1.0f);
}

TEST_F(InputTest, InactivityTimerCallsItsFunctionOnce) {
    InputVars& vars = InputGvars();
    vars.CheckInactivityFunc.SetFunc("Test.Idle");
    // A limit of 0 turns the call off, but the timer still runs: ten frames of one second give 10.
    vars.CheckInactivityTime = 0.0f;
    for (int i = 0; i < 10; ++i)
        Frame(1.0f);
    EXPECT_TRUE(calls.empty());
    EXPECT_FLOAT_EQ(vars.InactivityTime, 10.0f);
    vars.CheckInactivityTime = 2.5f;
    // The timer is already far past 2.5, so one frame is enough to call the function, reset the
    // timer and clear the function.
    Frame(1.0f);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FLOAT_EQ(vars.InactivityTime, 0.0f);
    EXPECT_FALSE(vars.CheckInactivityFunc.IsSet()) << "one-shot";
    Key(13, true); // Menu Accept
    Frame(1.0f);
    EXPECT_FLOAT_EQ(vars.InactivityTime, 0.0f);
    Key(13, false);
    SetInputScreenSaverEnabled(false);
    Frame(1.0f);
    // With the screen saver switched off the timer stays at 0.
    EXPECT_FLOAT_EQ(vars.InactivityTime, 0.0f);
}

TEST_F(InputTest, TurnCounterFollowsTheStickAroundTheQuadrants) {
    SetCurrentActionSet(ACTIONSET_WALK);
    InputVars& vars = InputGvars();
    const int right = 'D', down = 'S', left = 'A', up = 'W';
    // Each key is released before the next is pressed, with no frame in between, so the stick
    // never seems centred. The first direction sets the starting quadrant; the two steps after it
    // add 0.25 each.
    for (int key : {right, down, left}) {
        Key(key, true);
        Frame();
        Key(key, false);
    }
    EXPECT_FLOAT_EQ(vars.InputTurnCounter, 0.5f);
    // Going back from left to down is a step in the other direction and takes 0.25 off.
    Key(down, true);
    Frame();
    Key(down, false);
    EXPECT_FLOAT_EQ(vars.InputTurnCounter, 0.25f);
    Key(up, true); // not next to down: no step
    Frame();
    EXPECT_FLOAT_EQ(vars.InputTurnCounter, 0.25f);
    Key(up, false);
    Frame(); // released: the counter forgets the quadrant
    // Left is next to up and would have counted as a step had the empty frame not cleared the
    // quadrant.
    Key(left, true);
    Frame();
    EXPECT_FLOAT_EQ(vars.InputTurnCounter, 0.25f);
    Key(left, false);
}

TEST_F(InputTest, EmptyDeviceListStillRunsTheActionSteps) {
    ShutdownInputDevices();
    EXPECT_EQ(InputDeviceList::Count(), 0);
    Key(13, true);
    Frame();
    // With no keyboard in the list Enter reaches no action, while the inactivity timer still
    // advances.
    EXPECT_FLOAT_EQ(Menu(MENU_Accept)->current[0], 0.0f);
    EXPECT_GT(InputGvars().InactivityTime, 0.0f);
}

TEST_F(InputTest, KeyboardTellsThePadLayerAndRunsLetterHooks) {
    InputVars& vars = InputGvars();
    vars.PCUsingPad = 1;
    // Mouse button codes pass through the keyboard state but do not count as keyboard use; the A
    // key below does and sets PCUsingPad to 0.
    Key(1, true); // left mouse button code
    Frame();
    EXPECT_EQ(vars.PCUsingPad, 1);
    Key(1, false);
    vars.ZelvorCodeA.SetFunc("Code.A");
    Key('A', true);
    Frame();
    Frame();
    EXPECT_EQ(vars.PCUsingPad, 0);
    EXPECT_EQ(calls.size(), 2u) << "once per update while held";
    // A was down in the frame before as well, so it is no longer new.
    EXPECT_FALSE(KeyboardAnyNewKey());
    // An inactive window is not read.
    Key('A', false);
    PlatformSetWindowActive(false);
    ClearKeyboardState();
    Key('Z', true);
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(GetKeyboardDevice().GetControl('Z')->current, 0.0f);
    // The window state belongs to the platform layer, so it is put back for the tests that follow.
    PlatformSetWindowActive(true);
}

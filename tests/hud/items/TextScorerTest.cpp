// The text items on a small glyph font (every printable character 4 units
// wide and 10 high): properties, label, hint, system message, the text item
// and its editing, the talk item and the big message, and the settings.
#include "../HudFixture.h"

#include "../../Engine3d/Engine/TextKit.h"
#include "../../Engine3d/Util/LooseDataFolder.h"
#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/Fuente3.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Global/Gvar/Gvar.h"
#include "Global/TextWrap.h"
#include "Input/IDevice/InputActions.h"
#include "Input/IDevice/VirtualKeyboard.h"
#include "Net/NetStatus.h"
#include "World/WorldClock.h"
#include "hud/items/TalkScorer.h"
#include "hud/items/TextItemScorer.h"
#include "hud/items/TextScorer.h"
#include "hud/settings/TextSettings.h"

#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Gives the text items a font with known metrics from files written for the test, and records the
// quads drawn. Text width is then 4 times the number of characters, and a test can tell from the
// quad count how much text was printed.
struct TextScorerTest : HudFixture {
    LooseDataFolder folder;
    QuadRecorder* rec = nullptr;

    void SetUp() override {
        // The paths below are relative, so SetUp stops here if the folder was not made.
        ASSERT_FALSE(folder.path.empty());
        mkdir("fnt", 0755);
        mkdir("2d", 0755);
        mkdir("2d/fonts", 0755);
        // 95 glyphs cover the codes 32 to 126, the same range the font file declares.
        ASSERT_TRUE(SaveGlyphSheet("fnt/h.tga", {std::vector<int>(95, 4)}, 10, 480));
        std::string fnt;
        // The names share one sheet, so a text measures the same in whichever of these fonts an
        // item picks.
        for (const char* n : {"MessageBig", "Message", "Horatio", "HoratioTiny", "HoratioBig", "BloodBig"})
            fnt += std::string("[") + n + "]\ntexture = fnt/h.tga\nfirst = 32\nlast = 126\n";
        // The temporary stream closes at the end of this statement, so the file is complete when
        // InitFonts reads it.
        std::ofstream("2d/fonts/Fonts.fnt") << fnt;
        InitFonts();
        SetTextFontHooks({GetFontByName, Font2DTextWidth});
        // The settings are global, so they go back to their defaults before the layer and its
        // items are made.
        GetTextSettings() = TextSettings();
        HudFixture::SetUp();
        rec = new QuadRecorder;
    }
    void TearDown() override {
        // The recorder was made last and goes first, before the fixture beneath it is taken down.
        delete rec;
        HudFixture::TearDown();
        // Unhook before the fonts are closed, so that no text measuring can reach a font that is
        // gone.
        SetTextFontHooks({nullptr, nullptr});
        CloseFonts();
        GetTextSettings() = TextSettings();
    }
    // Makes an item through the layer's factory and checks its class. The check is an EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    template <class T> T* Make(const char* name, const char* kind) {
        T* item = dynamic_cast<T*>(layer->NewItem(name, kind, true, true));
        EXPECT_NE(item, nullptr) << kind;
        return item;
    }
    // Returns 3 when an int property takes the value and 0 when it is refused; the text helper
    // below returns 1 or 0 in the same way.
    static int SetInt(cScorerItem* i, const char* p, int v) { return i->SetProperty(p, true, nullptr, nullptr, &v); }
    static int GetInt(cScorerItem* i, const char* p) {
        // A property that does not answer leaves -999 in place, so a refused read cannot pass for
        // a real value such as 0.
        int v = -999;
        i->SetProperty(p, false, nullptr, nullptr, &v);
        return v;
    }
    static int SetText(cScorerItem* i, const char* p, const char* v) {
        return i->SetProperty(p, true, &v, nullptr, nullptr);
    }
    // Both a refusal and a null text give "(refused)", which keeps a null pointer out of the
    // std::string.
    static std::string GetText(cScorerItem* i, const char* p) {
        const char* v = nullptr;
        return i->SetProperty(p, false, &v, nullptr, nullptr) == 1 && v ? v : "(refused)";
    }
    // The count runs on from SetUp and is not reset between renders, so tests that draw several
    // times compare differences.
    size_t Drawn() const { return rec->quads().size(); }
    // Advances the world clock by dt.
    static void World(float dt) { GetWorldTimer()->Update(dt); }
};

// ---- properties -------------------------------------------------------------

TEST_F(TextScorerTest, TextPropertiesReadWriteAndRefuse) {
    auto* t = Make<cLabelScorer>("T", "Label");
    t->colour = 0x11223344;
    // Names are matched without regard to case and read back in their standard spelling. A name
    // that is not known returns 0 and leaves the old value.
    EXPECT_EQ(SetText(t, "Align", "cEnTeR"), 1);
    EXPECT_EQ(t->align, 4);
    EXPECT_EQ(GetText(t, "Align"), "Center");
    EXPECT_EQ(SetText(t, "Align", "Middle"), 0);
    EXPECT_EQ(t->align, 4);
    // The value 2 has no name, so reading it as text is refused rather than answered with a wrong
    // one.
    t->align = 2;
    EXPECT_EQ(GetText(t, "Align"), "(refused)");

    // An ampersand joins effect names into one value, here 0x300000, and reading splits it back
    // into the same two names.
    EXPECT_EQ(SetText(t, "Effect", "Burn&Darkness"), 1);
    EXPECT_EQ(t->effect, 0x300000);
    EXPECT_EQ(GetText(t, "effect"), "Burn&Darkness");
    EXPECT_EQ(SetText(t, "Effect", "Sparkle"), 0);
    EXPECT_EQ(t->effect, 0x300000);

    CFont2D* before = t->font;
    // An unknown font name is refused and the item keeps the font it had, so its font pointer does
    // not turn null.
    EXPECT_EQ(SetText(t, "Font", "NoSuchFont"), 0);
    EXPECT_EQ(t->font, before);
    EXPECT_STREQ(t->FontName(), "MessageBig");
    EXPECT_EQ(SetText(t, "Font", "Horatio"), 1);
    EXPECT_EQ(t->font, GetFontByName("Horatio"));

    // Just the low byte of the value is taken and just the red byte is replaced: 0x1FF becomes
    // 0xFF, and 0x11223344 becomes 0x11FF3344.
    EXPECT_EQ(SetInt(t, "Red", 0x1FF), 3);
    EXPECT_EQ(t->colour, 0x11FF3344u);
    EXPECT_EQ(GetInt(t, "Alpha"), 0x11);

    // The components go in as r, g, b, a but the packed colour has alpha on top: 64 is 0x40, 255
    // is 0xFF, 128 is 0x80.
    float r = 255, g = 128, b = 0, a = 64;
    EXPECT_TRUE(t->VectorProperty("Color", true, &r, &g, &b, &a));
    EXPECT_EQ(t->colour, 0x40FF8000u);
    // out-of-range and not-a-number components stay in their own byte
    r = 300, g = -5, b = std::nanf(""), a = 255;
    // 300 is held at 255, while -5 and the NaN become 0. Without the limits, an excess in one
    // component could spill into its neighbour's byte.
    EXPECT_TRUE(t->VectorProperty("Color", true, &r, &g, &b, &a));
    EXPECT_EQ(t->colour, 0xFFFF0000u);
}

TEST_F(TextScorerTest, CentralTextMovesTheItemOntoItsMeasuredText) {
    auto* t = Make<cLabelScorer>("T", "Label");
    t->x = 400;
    t->y = 300;
    t->UpdateLocalPos();
    SetText(t, "Text", "0123456789012345678901234"); // 25 glyphs: 100 x 10
    // Writing 0 is accepted but moves nothing; the item moves when 1 is written.
    EXPECT_EQ(SetInt(t, "CentralText", 0), 3);
    EXPECT_EQ(t->x, 400);
    // The item moves back by half the measured size: 400 - 100 / 2 = 350 and 300 - 10 / 2 = 295.
    EXPECT_EQ(SetInt(t, "CentralText", 1), 3);
    EXPECT_FLOAT_EQ(t->w, 100);
    EXPECT_FLOAT_EQ(t->h, 10);
    EXPECT_FLOAT_EQ(t->x, 350);
    EXPECT_FLOAT_EQ(t->y, 295);
    EXPECT_EQ(SetInt(t, "GetExtens", 1), 3); // left-aligned: only the size
    EXPECT_FLOAT_EQ(t->x, 350);
}

TEST_F(TextScorerTest, FactoryRowsMakeTheTextKinds) {
    EXPECT_NE(Make<cHintScorer>("H", "Hint"), nullptr);
    // Lower case on purpose: the factory finds the kind whatever its case.
    EXPECT_NE(Make<cMsgScorer>("M", "msg"), nullptr);
    EXPECT_NE(Make<cTalkScorer>("K", "Talk"), nullptr);
    EXPECT_NE(Make<cTextScorer>("X", "Text"), nullptr);
    auto* l = Make<cLabelScorer>("L", "Label");
    EXPECT_EQ(SetInt(l, "TabBlendingMode", 5), 3);
    EXPECT_EQ(GetInt(l, "TabBlendingMode"), 5);
}

// ---- label -------------------------------------------------------------------

TEST_F(TextScorerTest, LabelShowsUntilItsEndTime) {
    auto* l = Make<cLabelScorer>("L", "Label");
    // 52 letters go in and 49 come back: a text that is too long is cut, not refused.
    SetLabelText("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ", 0);
    EXPECT_EQ(std::string(GetLabelText()).size(), 49u);
    // Moves the clock well past 0. If end time 0 were compared like other times, the label would
    // already have run out here.
    World(100);
    l->Render(0);
    EXPECT_GT(Drawn(), 0u); // end time 0: stays
    const size_t before = Drawn();
    // An end time one second in the past, as opposed to the special value 0.
    SetLabelText("Gone", GetWorldTimer()->GetTime() - 1);
    l->Render(0);
    EXPECT_EQ(Drawn(), before); // passed, and no client: nothing
    // tab index 0 draws no box; 1 draws one (more quads than the text)
    SetLabelText("A", 0);
    // The recorder keeps counting, so each render is measured from a count taken just before it.
    const size_t noBox0 = Drawn();
    l->Render(0);
    const size_t noBox = Drawn() - noBox0;
    SetInt(l, "TabSpriteIndex", 1);
    const size_t box0 = Drawn();
    l->Render(0);
    EXPECT_EQ(Drawn() - box0, noBox); // the box is a sprite, not glyphs
}

// A null text means there is nothing to tell the player: state 1 and the values outside 0 to 4.
TEST(LabelText, ClientConnectionStates) {
    const struct {
        int state;
        const char* text;
    } rows[] = {{-1, nullptr}, {0, "Connecting..."}, {1, nullptr}, {2, "Waiting server response"},
                {3, "Server timeout"}, {4, "Disconnected from server"}, {5, nullptr}};
    for (const auto& r : rows) {
        const char* t = ConnectionStateText(r.state);
        // Null is turned into an empty text on both sides, so the two count as equal here.
        EXPECT_STREQ(t ? t : "", r.text ? r.text : "") << r.state;
    }
}

TEST_F(TextScorerTest, LabelHidesWhileTheMissionItemShows) {
    auto* l = Make<cLabelScorer>("L", "Label");
    // The label looks for a visible item with the name held in MissionScorerName, so a plain item
    // called "Mission" is enough to hide it.
    cScorerItem* mission = Add("Mission");
    SetLabelText("ABC", 0);
    l->Render(0);
    EXPECT_EQ(Drawn(), 0u);
    mission->visible = false;
    l->Render(0);
    EXPECT_GT(Drawn(), 0u);
    EXPECT_TRUE(GetTextSettings().MissionScorerName == "Mission");
    cGvar* g = FindGvar("MissionScorerName");
    ASSERT_NE(g, nullptr);
    // This variable carries flag 1 in the settings table below, and writing it is refused.
    EXPECT_FALSE(static_cast<cSGvar*>(g)->SetValue("Other"));
}

// ---- hint --------------------------------------------------------------------

TEST_F(TextScorerTest, HintWaitsForTheDelayAndCutsToTwoLines) {
    auto* h = Make<cHintScorer>("H", "Hint");
    h->x = 320;
    h->y = 400;
    cScorerItem* f = Add("Field");
    f->hint = "AAAA BBBB CCCC DDDD EEEE FFFF";
    // "AAAA BBBB" takes 9 * 4 = 36 units and fits; a third word would need 14 * 4 = 56. The six
    // words therefore make three lines, one more than the hint shows.
    f->hintWidth = 40; // two words a line
    // The field needs an OnAccept for its hint to appear; the end of the test clears it to show
    // the opposite.
    f->onAccept.SetFunc("!EditText");
    layer->focusedName = "Field";
    layer->focusTime = 5;
    // 0.4 s after the focus came the text is already stored in the layer but not drawn. At 5.6,
    // after 0.6 s, the delay is over.
    layer->time = 5.4f;
    h->Render(0);
    EXPECT_STREQ(layer->hintText.c_str(), "AAAA BBBB CCCC DDDD EEEE FFFF");
    EXPECT_EQ(Drawn(), 0u);
    layer->time = 5.6f;
    h->Render(0);
    const size_t shown = Drawn();
    // Wrapping needs a writable copy, since it hands back char pointers to the lines.
    char copy[64] = "AAAA BBBB CCCC DDDD EEEE FFFF";
    char* lines[8];
    ASSERT_GT(WrapTextToWidth(copy, lines, 40, 8, "MessageBig"), 2);
    // Prints the two expected lines the way the hint does. Nothing had been drawn before the hint,
    // so these prints must add exactly as many quads as it did.
    h->font->PrintfTwoColorsShadow(0, 0, 4, 0xFFFFFFFF, "%s", lines[0]);
    h->font->PrintfTwoColorsShadow(0, 0, 4, 0xFFFFFFFF, "%s", lines[1]);
    EXPECT_EQ(shown, Drawn() - shown); // the first two lines only
    EXPECT_STREQ(Font2DLastPrint().text, lines[1]);
    // a focus without OnAccept clears the hint
    f->onAccept.Clear();
    h->Render(0);
    EXPECT_TRUE(!layer->hintText.c_str() || !*layer->hintText.c_str());
}

// ---- message -------------------------------------------------------------------

struct MsgTest : TextScorerTest {
    cMsgScorer* m = nullptr;
    std::vector<std::string> sounds;
    void SetUp() override {
        TextScorerTest::SetUp();
        // The message reads the application's time through this hook; here it is the test's own
        // clock, moved by Frame.
        GetHudShellHooks().appTime = [] { return Now(); };
        GetMsgState() = sMsgState(); // the message outlives a scorer layer
        m = Make<cMsgScorer>("M", "Msg");
        m->x = 320;
        m->y = 200;
    }
    // Moves the application time, the layer's step and the world clock together, then renders. The
    // item depends on more than one of them: its end time is world time, for example, while the
    // blink runs on application time.
    void Frame(double dt) {
        Now() += dt;
        layer->step = float(dt);
        World(float(dt));
        m->Render(0);
    }
};

TEST_F(MsgTest, NewTextBlinksAndFadesInWhileTheSameTextDoesNot) {
    // An end time of -1 does not count as passed: the message is still drawn in the frames that
    // follow.
    EXPECT_EQ(SetMsgText("HELLO", -1, "MessageBig"), 1);
    EXPECT_TRUE(IsMessageTextActive());
    Frame(0.1); // first reading: step 0
    Frame(0.1); // step above 0: blink, alpha 0
    EXPECT_FLOAT_EQ(GetMsgState().blinkAccumulator, 0);
    EXPECT_EQ(Font2DLastPrint().colour, 0x00FFFFFFu);
    EXPECT_EQ(Font2DLastPrint().mode, 27);
    EXPECT_EQ(Font2DLastPrint().effectBits, 0x300000u);
    Frame(0.5);
    // Half a second after the blink the alpha is 0.5 * 255 = 127.5, cut to 127.
    EXPECT_EQ(Font2DLastPrint().colour >> 24, uint32_t(0.5f * 255));
    // Setting the same text again leaves the accumulator at 0.5, so a script may repeat it without
    // a new blink. Another text sets it to 10, the default of MsgBlinkTime, which makes the next
    // timed frame blink.
    SetMsgText("HELLO", -1, "MessageBig");
    EXPECT_FLOAT_EQ(GetMsgState().blinkAccumulator, 0.5f);
    SetMsgText("OTHER", -1, "MessageBig");
    EXPECT_FLOAT_EQ(GetMsgState().blinkAccumulator, 10);
    // The argument has to contain the whole message, not the other way round: "xx OTHER yy"
    // matches, "OTH" does not.
    EXPECT_TRUE(MatchesCurrentMessageText("xx OTHER yy"));
    EXPECT_FALSE(MatchesCurrentMessageText("OTH"));
    // Counting the lines of some other text must not replace the current message, which the next
    // check confirms.
    EXPECT_EQ(GetMsgTextLinesNumber("", "Message"), 0);
    EXPECT_TRUE(MatchesCurrentMessageText("OTHER")); // unchanged
}

TEST_F(MsgTest, EndTimeInactiveAndNoHud) {
    World(50);
    SetMsgText("HELLO", GetWorldTimer()->GetTime() + 1, "MessageBig");
    GetTextSettings().MsgActive = false;
    // Empties the record of the last print, so a text found there later must come from the frame
    // under test.
    Font2DLastPrint().text[0] = 0;
    const float end = GetTextSettings().TimeToMsg;
    Frame(0.5);
    // While inactive, the end time moves on with the clock. The 0.5 s spent hidden is not taken
    // from the message's one second.
    EXPECT_FLOAT_EQ(GetTextSettings().TimeToMsg, end + 0.5f);
    EXPECT_EQ(Drawn(), 0u);
    GetTextSettings().MsgActive = true;
    GetScorerVars().NoHUD = 1;
    Frame(0.1);
    EXPECT_STREQ(Font2DLastPrint().text, "");
    GetScorerVars().NoHUD = 0;
    Font2DLastPrint().text[0] = 0;
    Frame(0.1);
    EXPECT_STREQ(Font2DLastPrint().text, "HELLO");
    // At most one second was left, so two seconds run it out for sure.
    Frame(2); // expired, no status text: nothing, next message blinks at once
    Font2DLastPrint().text[0] = 0;
    Frame(0.1);
    EXPECT_STREQ(Font2DLastPrint().text, "");
    // Expiry drops the text itself and does not merely stop the drawing, so it no longer matches.
    EXPECT_FALSE(MatchesCurrentMessageText("HELLO"));
    EXPECT_FLOAT_EQ(GetMsgState().blinkAccumulator, 10);
}

TEST_F(MsgTest, StatusBoxOpensBeforeItsLinesShow) {
    SetNetStatusText("SERVER IS FULL");
    Frame(0.1);
    // 0.1 s opens half of the box, so it takes 0.2 s in all. The lines wait until the fraction
    // reaches 1.
    EXPECT_FLOAT_EQ(m->openFraction, 0.5f);
    EXPECT_EQ(Drawn(), 0u); // the box is a sprite; no lines yet
    Frame(0.1);
    EXPECT_FLOAT_EQ(m->openFraction, 1);
    // The text has 14 characters with its spaces, and each one adds two quads.
    EXPECT_EQ(Drawn(), 14u * 2u);
    // The status text is global and would otherwise show up in later tests.
    SetNetStatusText(nullptr);
}

// ---- text item -------------------------------------------------------------------

TEST_F(TextScorerTest, TextItemMaxInputFadeAndMember) {
    auto* t = Make<cTextScorer>("Name", "Text");
    // 256 is too large and is refused, which leaves the default of 16.
    EXPECT_EQ(SetInt(t, "MaxInput", 256), 0);
    EXPECT_EQ(GetInt(t, "MaxInput"), 16);
    // The size follows the input length with a margin of 2. At 0 the margin is all that remains;
    // at 3 it is 3 * 4 + 2 = 14 wide and 10 + 2 = 12 high.
    EXPECT_EQ(SetInt(t, "MaxInput", 0), 3);
    EXPECT_FLOAT_EQ(t->w, 2);
    EXPECT_FLOAT_EQ(t->h, 2);
    EXPECT_EQ(SetInt(t, "MaxInput", 3), 3);
    EXPECT_NEAR(t->w, 14, 1e-3);
    EXPECT_NEAR(t->h, 12, 1e-3);
    // A nonzero value is stored as 1.
    EXPECT_EQ(SetInt(t, "IsBonusCodes", 7), 3);
    EXPECT_EQ(GetInt(t, "IsBonusCodes"), 1);

    SetText(t, "Text", "ABC");
    double d = 1;
    EXPECT_EQ(t->SetProperty("FadeOut", true, nullptr, &d, nullptr), 2);
    // Changed after the fade was started: the fade goes on drawing the three letters it began
    // with, not these seven.
    SetText(t, "Text", "XXXXXXX");
    layer->step = 0.1f;
    t->Render(0);
    EXPECT_EQ(Drawn(), 3u); // the text from when the fade began
    // a line feed names a member of the followed entity: no world, nothing
    SetText(t, "Text", "\nLife");
    // Resets the fade; otherwise the old letters would be drawn again and hide the result for the
    // new text.
    t->fade.Init();
    t->Render(0);
    EXPECT_EQ(Drawn(), 3u);
}

TEST_F(TextScorerTest, FocusedPlainTextPulsesAndNumericAdjustmentNeedsToolMode) {
    auto* t = Make<cTextScorer>("Name", "Text");
    t->colour = 0xFFFFFFFF;
    SetText(t, "Text", "AB");
    layer->focusedName = "Name";
    // p = |floor(480 t) mod 255 - 127|: 127 at t = 0, 0 at 127/480 s
    const struct {
        float time;
        uint32_t channel;
    } rows[] = {{0, (127 + 128) * 255 / 255}, {127.0f / 480 + 0.0001f, 128 * 255 / 255}};
    // Each channel is p + 128, scaled by the item's own channel over 255: 127 + 128 = 255 at time
    // 0 and 0 + 128 = 128 at the low point. The extra 0.0001 s keeps rounding from giving floor
    // 126, which would make it 129.
    for (const auto& r : rows) {
        layer->time = r.time;
        t->Render(0);
        EXPECT_EQ(Font2DLastPrint().colour, 0xFF000000u | r.channel << 16 | r.channel << 8 | r.channel) << r.time;
        EXPECT_EQ(Font2DLastPrint().effectBits, 0x40000u);
    }
    // editing a numeric text: without tool mode nothing adjusts it
    t->onAccept.SetFunc("!EditText");
    // The text is set before the edit starts, because the start copies it into the keyboard.
    SetText(t, "Text", "1.50");
    EditText(0, "Name");
    ASSERT_TRUE(t->editing);
    t->Render(0);
    EXPECT_STREQ(GetVirtualKeyboard(0).GetText(), "1.50");
    EndEdit(0);
}

// The native callback is a plain function pointer and cannot capture, so its counter lives in a
// static.
int& BonusCalls() {
    static int calls = 0;
    return calls;
}

TEST_F(TextScorerTest, BonusCodeFieldStartsEmptyAndCallsBackWhileItHasAText) {
    static NativeScriptFuncEntry entry;
    // Registrations last for the whole process, so a repeated run must not register the static
    // entry a second time.
    if (!FindNativeScriptFunc("BonusTestEntered"))
        RegisterNativeScriptFunc(&entry, "BonusTestEntered", [](cAbstractFile*) { ++BonusCalls(); });
    BonusCalls() = 0;
    OnBonusCodeEnteredFunction().SetFunc("!BonusTestEntered");
    auto* t = Make<cTextScorer>("Code", "Text");
    SetInt(t, "IsBonusCodes", 1);
    SetText(t, "Text", "OLD");
    EditText(0, "Code");
    // A normal field would start with its text in the keyboard; a bonus field starts empty, so
    // "OLD" has to be typed over in full.
    EXPECT_STREQ(GetVirtualKeyboard(0).GetText(), "");
    AcceptEditedText(0, "ZX9");
    EXPECT_EQ(BonusCalls(), 1);
    EXPECT_STREQ(t->Text(), "ZX9");
    // a cancelled edit still reports the text from before
    EditText(0, "Code");
    // Ending the edit without accepting leaves "ZX9" in the item, and as it is not empty the
    // callback runs again. With an empty text it does not, so the count stays at 2 below.
    EndEdit(0);
    EXPECT_EQ(BonusCalls(), 2);
    SetText(t, "Text", "");
    EditText(0, "Code");
    EndEdit(0);
    EXPECT_EQ(BonusCalls(), 2);
    // The callback variable is global and would still be set for the tests that follow.
    OnBonusCodeEnteredFunction().Clear();
}

TEST_F(TextScorerTest, CancelDropsTheTypedTextAndToolModeAdjustsNumbers) {
    auto* t = Make<cTextScorer>("Num", "Text");
    SetInt(t, "MaxInput", 4);
    SetText(t, "Text", "1.50");
    EditText(0, "Num");
    // Stands for typed text. Cancel must leave it in the keyboard and not carry it into the item.
    GetVirtualKeyboard(0).SetText("9");
    cInputAction* cancel = FindAction("Menu", "Cancel");
    ASSERT_NE(cancel, nullptr);
    cancel->current[0] = 1;
    t->Render(0);
    // The action is let go at once, since a Cancel still held would also end the next edit.
    cancel->current[0] = 0;
    EXPECT_FALSE(t->editing);
    EXPECT_STREQ(t->Text(), "1.50");
    // tool mode: holding Accept and CursorUp raises the number, cut to MaxInput
    // The application owns ToolMode; the HUD's tests stand one in.
    static cIGvar* standIn = FindGvar("ToolMode") ? nullptr : new cIGvar("ToolMode", 0, 0, "tool mode");
    (void)standIn;
    cGvar* tool = FindGvar("ToolMode");
    // The type is checked before the static_cast to cIGvar, which makes no check of its own.
    ASSERT_TRUE(tool && tool->GetType() == GVAR_TYPE_INT);
    // Static, so the hook's lambda can use it without a capture.
    static double now = 0;
    GetHudShellHooks().appTime = [] { return now; };
    static_cast<cIGvar*>(tool)->SetValue(1);
    EditText(0, "Num");
    FindAction("Menu", "Accept")->current[0] = 1;
    FindAction("Menu", "CursorUp")->current[0] = 1;
    // The clock moves a full second after the edit began, so the held actions have time to work
    // with.
    now = 1;
    t->Render(0);
    FindAction("Menu", "Accept")->current[0] = 0;
    FindAction("Menu", "CursorUp")->current[0] = 0;
    static_cast<cIGvar*>(tool)->SetValue(0);
    // The raised number is cut to the MaxInput of 4 characters and written to both the keyboard
    // and the item, so the two must agree.
    const std::string typed = GetVirtualKeyboard(0).GetText();
    EXPECT_EQ(typed.size(), 4u) << typed;
    EXPECT_GT(std::atof(typed.c_str()), 1.5) << typed;
    EXPECT_EQ(typed, t->Text());
    EndEdit(0);
}

TEST_F(TextScorerTest, BloodTextConversion) {
    char out[16];
    // The decimal digits of each character code are written lowest first.
    BloodText("AB", out, sizeof(out)); // 65 -> "56", 66 -> "67"
    EXPECT_STREQ(out, "5667");
    const char grouped[] = {1, 1, 2, 3, 4, 9, 0}; // one group: 1+2+3+4 = 10
    // The sum 10 goes out in the same reversed way, as "01".
    BloodText(grouped, out, sizeof(out));
    EXPECT_STREQ(out, "01");
    // The codes 65 to 72 have two digits each, so 16 digits and the terminator need 17 bytes. A
    // result that does not fit is dropped whole, not cut.
    BloodText("ABCDEFGH", out, sizeof(out)); // 16 digits and a zero do not fit
    EXPECT_STREQ(out, "");
}

TEST_F(TextScorerTest, FocusedInputFieldPulsesAndEditingWorks) {
    auto* t = Make<cTextScorer>("Name", "Text");
    t->x = 100;
    t->y = 100;
    SetInt(t, "MaxInput", 4);
    SetText(t, "Text", "AB");
    SetText(t, "EditHint", "TYPE");
    t->onAccept.SetFunc("!EditText");
    // The OnAccept call to EditText is what makes the item an input field.
    ASSERT_TRUE(t->IsInputField());
    cScorerItem* cursor = Add("Cursor");
    layer->cursorItem = cursor;
    layer->focusedName = "Name";
    layer->time = 0;
    t->Render(0);
    EXPECT_EQ(Drawn(), 2u);

    // Starting the edit hides the cursor and takes it off the layer, shows the item's EditHint and
    // loads the current text into the keyboard. Accepting stores the new text and gives the cursor
    // back.
    EditText(0, "Name");
    EXPECT_TRUE(t->editing);
    EXPECT_EQ(layer->cursorItem, nullptr);
    EXPECT_FALSE(cursor->visible);
    EXPECT_STREQ(layer->hintText.c_str(), "TYPE");
    EXPECT_STREQ(GetVirtualKeyboard(0).GetText(), "AB");
    AcceptEditedText(0, "XYZ");
    EXPECT_FALSE(t->editing);
    EXPECT_STREQ(t->Text(), "XYZ");
    EXPECT_EQ(layer->cursorItem, cursor);
    EXPECT_EQ(layer->inputHoldOff, 2);

    // deleting the remembered items clears the edit state
    EditText(0, "Name");
    // The edit state remembers the item and the cursor by pointer. Deleting them during an edit
    // has to null both, or the end of the edit would reach freed items.
    EXPECT_EQ(GetTextEditState(0).cursorItem, cursor);
    // Clear marks the items and DeleteMarkedItems frees them; after that t and cursor must not be
    // used.
    layer->Clear(true);
    layer->DeleteMarkedItems(0);
    EXPECT_EQ(GetTextEditState(0).item, nullptr);
    EXPECT_EQ(GetTextEditState(0).cursorItem, nullptr);
    // Also shows that an edit can be ended after its item is gone.
    EndEdit(0);
}

// ---- talk ----------------------------------------------------------------------

struct TalkTest : TextScorerTest {
    cTalkScorer* k = nullptr;
    static int& Calls() {
        static int calls = 0;
        return calls;
    }
    void SetUp() override {
        TextScorerTest::SetUp();
        k = Make<cTalkScorer>("K", "Talk");
        k->x = 320;
        k->y = 400;
        Calls() = 0;
        static NativeScriptFuncEntry entry;
        if (!FindNativeScriptFunc("TalkTestEnded"))
            RegisterNativeScriptFunc(&entry, "TalkTestEnded", [](cAbstractFile*) { ++Calls(); });
    }
    void TearDown() override {
        // The speech callback is global, so one that has not run yet must not fire in a later
        // test.
        SetSpeechCallback("", nullptr);
        TextScorerTest::TearDown();
    }
    // The talk item takes its time from the layer's step, so the world clock stays where it is.
    void Frame(float dt) {
        layer->step = dt;
        k->Render(0);
    }
};

TEST_F(TalkTest, DotRunsItsTimeWithoutTextAndCallsBackOnce) {
    SetMessageBig(".", 1, 255, 255, 255);
    SetSpeechCallback("!TalkTestEnded", nullptr);
    EXPECT_EQ(GetTextSettings().ActualTakString, "");
    // Twelve frames make 1.2 s for a line of 1 s; the surplus covers the rounding of the summed
    // steps.
    for (int i = 0; i < 12; ++i)
        Frame(0.1f);
    EXPECT_EQ(Drawn(), 0u);
    EXPECT_EQ(Calls(), 1);
    Frame(0.1f);
    EXPECT_EQ(Calls(), 1); // one-shot
    // a key with no language text shows nothing (not an empty box)
    char out[8];
    // The unknown key leaves no lines, and the output buffer is set to an empty text rather than
    // left as it was.
    SetSubtitleFromKey("NoSuchKey", out, sizeof(out));
    EXPECT_EQ(GetBigMessage().lineCount, 0);
    EXPECT_FALSE(IsMessageBigShown());
    EXPECT_STREQ(out, "");
    // a time below 0.01 ends at the next frame without drawing
    SetMessageBig("AB", 0.005f, 255, 0, 0);
    Frame(0.1f);
    EXPECT_EQ(Drawn(), 0u);
    EXPECT_FLOAT_EQ(GetTextSettings().RemainTalkTime, 0);
}

TEST_F(TalkTest, LinesShowAfterTheOpeningPhaseCentredAboveThePoint) {
    SetMessageBig("AB", 2, 255, 0, 0);
    EXPECT_EQ(GetTextSettings().ActualTakString, "AB");
    Font2DLastPrint().text[0] = 0;
    // 0.1 s is half of the 0.2 s default for opening, so nothing is printed yet. The next frame
    // brings it to 0.25 s, where the phase stops at 1 and the lines appear in that same frame.
    Frame(0.1f);
    EXPECT_STREQ(Font2DLastPrint().text, "");
    Frame(0.15f);
    EXPECT_FLOAT_EQ(k->openPhase, 1);
    const sFont2DPrint& p = Font2DLastPrint();
    EXPECT_STREQ(p.text, "AB");
    EXPECT_FLOAT_EQ(p.x, 320);
    // One line takes 12 units and stands above the point, so its centre is half of that higher:
    // 400 - 6 = 394.
    EXPECT_FLOAT_EQ(p.y, 400 - 0.5f * 12);
    EXPECT_EQ(p.colour, 0xFFFF0000u);
    EXPECT_EQ(p.printFlags, 4);
    EXPECT_EQ(p.effectBits, 0x200000u);
}

TEST_F(TalkTest, HoldingUseSkipsTheLineAndReleasingRestartsTheTimer) {
    cInputAction* use = FindAction("Walk", "Use");
    ASSERT_NE(use, nullptr);
    // Ten seconds is far more than the 1.1 s of frames below, so the line can end early only by
    // being skipped.
    SetMessageBig("AB", 10, 255, 255, 255);
    Frame(0.1f); // not held: the timer is TimeToAbortChatText
    use->current[0] = 1;
    // Holding for 0.3 s uses up part of the 0.5 s but not all of it.
    Frame(0.3f);
    use->current[0] = 0;
    Frame(0.1f); // released before 0.5 s: back to 0.5
    EXPECT_FLOAT_EQ(k->abortTimer, 0.5f);
    use->current[0] = 1;
    // Had the release not restarted the timer, 0.3 + 0.3 s would have ended the line here. It
    // takes the next frame, at 0.6 s of one unbroken hold, to do so.
    Frame(0.3f);
    EXPECT_GT(GetTextSettings().RemainTalkTime, 0);
    Frame(0.3f);
    EXPECT_FLOAT_EQ(GetTextSettings().RemainTalkTime, 0);
    use->current[0] = 0;
}

TEST_F(TalkTest, ScrollOffsets) {
    // Ten lines scroll by at most 10 - 3 = 7, and two lines do not scroll. With a full time of 5
    // the offset is fixed for the first and last 0.75 s and straight in between: at 2.5 it is (2.5
    // - 0.75) / 3.5 * 7 = 3.5.
    GetTextSettings().FullTalkTime = 5;
    EXPECT_FLOAT_EQ(k->ScrollOffset(4, 2), 0);
    EXPECT_FLOAT_EQ(k->ScrollOffset(5, 10), 7);
    EXPECT_FLOAT_EQ(k->ScrollOffset(4.25f, 10), 7);
    EXPECT_FLOAT_EQ(k->ScrollOffset(2.5f, 10), 3.5f);
    EXPECT_FLOAT_EQ(k->ScrollOffset(0.75f, 10), 0);
    EXPECT_FLOAT_EQ(k->ScrollOffset(0.2f, 10), 0);
}

// ---- settings ----------------------------------------------------------------------

TEST_F(TextScorerTest, SettingsDefaultsKindsAndFlags) {
    // number holds the default for float, int and bool rows; text is used for string rows alone
    // and is null elsewhere.
    struct Row {
        const char* name;
        int type;
        int flags;
        double number;
        const char* text;
    };
    const Row rows[] = {
        {"MsgBlinkTime", GVAR_TYPE_FLOAT, 0, 10, nullptr},
        {"MsgBlinkSound", GVAR_TYPE_STRING, 0, 0, "Fanfare_03"},
        {"MsgBlinkVolume", GVAR_TYPE_FLOAT, 0, 0.5, nullptr},
        {"TimeToMsg", GVAR_TYPE_FLOAT, 0, 0, nullptr},
        {"MsgFadeDuration", GVAR_TYPE_FLOAT, 0, 0.5, nullptr},
        {"MsgActive", GVAR_TYPE_BOOL, 0, 1, nullptr},
        {"MsgScorerSprite", GVAR_TYPE_STRING, 0, 0, "2D/HUD/HUD.alpha.tga"},
        {"MsgScorerSpriteIndex", GVAR_TYPE_INT, 0, 74, nullptr},
        {"MissionScorerName", GVAR_TYPE_STRING, 1, 0, "Mission"},
        {"BarValue", GVAR_TYPE_FLOAT, 0, 0, nullptr},
        {"IsAutoUpdatable", GVAR_TYPE_INT, 0, 0, nullptr},
        {"AutoUpdateSpeedFactor", GVAR_TYPE_FLOAT, 0, 1, nullptr},
        {"AutoUpdateStopValue", GVAR_TYPE_FLOAT, 0, 0, nullptr},
        {"BlinkTime", GVAR_TYPE_FLOAT, 0, 0.1, nullptr},
        {"RenderThisFrameAldricOnBook", GVAR_TYPE_INT, 0, 0, nullptr},
        {"ChatMsgPersistence", GVAR_TYPE_FLOAT, 2, 1, nullptr},
        {"QuickMessageString1", GVAR_TYPE_STRING, 2, 0, "Die bastard!"},
        {"QuickMessageString4", GVAR_TYPE_STRING, 2, 0, "That\xB4s no fair"},
        {"QuickMessageString6", GVAR_TYPE_STRING, 2, 0, "I\xB4m the one and only"},
        {"CreditsDistance", GVAR_TYPE_FLOAT, 0, 18, nullptr},
        {"CreditsSpeed", GVAR_TYPE_FLOAT, 0, 1, nullptr},
        {"CreditsLines", GVAR_TYPE_INT, 0, 19, nullptr},
        {"CreditsTop", GVAR_TYPE_FLOAT, 0, 150, nullptr},
        {"CheatBrask", GVAR_TYPE_INT, 0, 0, nullptr},
        {"ScorerEnergyLevel", GVAR_TYPE_FLOAT, 0, -1, nullptr},
        {"ScorerMaxEnergyLevel", GVAR_TYPE_FLOAT, 0, 100, nullptr},
        {"ScorerStaminaLevel", GVAR_TYPE_FLOAT, 0, 0, nullptr},
        {"ScorerStaminaMaxLevel", GVAR_TYPE_FLOAT, 0, 100, nullptr},
        {"ScorerStaminaActive", GVAR_TYPE_BOOL, 0, 0, nullptr},
        {"ScorerStaminaActivatedTime", GVAR_TYPE_FLOAT, 0, 0, nullptr},
        {"ScorerStaminaActivatedMaxTime", GVAR_TYPE_FLOAT, 0, 0, nullptr},
        {"HUDPath2", GVAR_TYPE_STRING, 0, 0, "2D/HUD/HUD2.alpha.tga"},
        {"NextMissionFirstLineOffsetPC", GVAR_TYPE_FLOAT, 0, 60, nullptr},
        {"NextMissionSecondLineOffsetPC", GVAR_TYPE_FLOAT, 0, 80, nullptr},
        {"NextMissionFirstLineOffsetXBox", GVAR_TYPE_FLOAT, 0, 4, nullptr},
        {"NextMissionSecondLineOffsetXBox", GVAR_TYPE_FLOAT, 0, 24, nullptr},
        {"ShowSubtitles", GVAR_TYPE_INT, 6, 1, nullptr},
        {"TimeToOpenTalkTime", GVAR_TYPE_FLOAT, 0, 0.2, nullptr},
        {"TimeToAbortChatText", GVAR_TYPE_FLOAT, 0, 0.5, nullptr},
        {"MaxTalkLineSizePix", GVAR_TYPE_FLOAT, 0, 300, nullptr},
        {"UseNamesOnSubtitles", GVAR_TYPE_BOOL, 0, 0, nullptr},
    };
    // SetUp put fresh settings in place, so the values read here are the defaults and not what an
    // earlier test left behind.
    for (const Row& r : rows) {
        cGvar* g = FindGvar(r.name);
        // Stops at a missing variable, since the lines below go through the pointer.
        ASSERT_NE(g, nullptr) << r.name;
        EXPECT_EQ(g->GetType(), r.type) << r.name;
        EXPECT_EQ(g->GetFlags(), r.flags) << r.name;
        if (r.type == GVAR_TYPE_FLOAT)
            EXPECT_FLOAT_EQ(static_cast<cFGvar*>(g)->GetValue(), float(r.number)) << r.name;
        else if (r.type == GVAR_TYPE_INT)
            EXPECT_EQ(static_cast<cIGvar*>(g)->GetValue(), int(r.number)) << r.name;
        else if (r.type == GVAR_TYPE_BOOL)
            EXPECT_EQ(static_cast<cBGvar*>(g)->GetValue(), r.number != 0) << r.name;
        else
            EXPECT_STREQ(static_cast<cSGvar*>(g)->GetValue(), r.text) << r.name;
    }
    // These two hold script functions, so there is no default to compare; it is enough that they
    // can be found by name.
    for (const char* f : {"OnFinishAutoUpdate", "OnBonusCodeEntered"})
        EXPECT_NE(FindGvar(f), nullptr) << f;
    const sChatLine* chat = GetChatLines();
    for (int i = 0; i < CHAT_LINES; ++i) {
        EXPECT_EQ(chat[i].text[0], 0);
        // White with alpha 0, so an unused chat line starts out fully transparent.
        EXPECT_EQ(chat[i].colour, 0x00FFFFFFu);
    }
    // The 80 bytes include the terminator, which leaves room for 79 characters.
    EXPECT_EQ(sizeof(chat[0].text), 80u);
}

} // namespace

// The menu widgets without a device: the bar's shared gauge and its run, the
// button's text layout, alignment, focus pulse and scale smoothing, the
// animated sprite's loop, the gradient's corners, the typing text's reveal
// and clicks, the scroller's load and one-line steps, the slider's drag and
// the tab panel's grid; and the colour packing of lights and scenes.
#include "../HudFixture.h"

#include "Engine3d/Engine/Sprite2D.h"
#include "FileSys/AbstractFile/FileMem.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Language/Language.h"
#include "Input/IDevice/InputActions.h"
#include "World/WorldClock.h"
#include "hud/PackColor/PackColor.h"
#include "hud/items/MenuItems.h"
#include "hud/settings/TextSettings.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The tests drive the widgets by named properties and by hand-fed time, then check their public
// fields and the values read back. Time comes in through call arguments or through the step and
// time of the fixture's layer, so no real clock matters. Script callbacks are replaced by
// CountCall, and g_calls tells how often one fired. The bar's value, the text settings, the finish
// callback, the sound variable and the accept action are shared between items or tests, which is
// why the fixtures and some tests put them back. The button takes its text sizes from a fixed
// measure, and the scroller reads a small language table built in memory.
int g_calls = 0;
void CountCall(cAbstractFile*) {
    ++g_calls;
}

// SetProperty answers with the type it handled: 1 for text, 2 for a number, 3 for an integer, and
// 0 when it refuses. The tests check these codes as well as the values.
struct MenuItemsTest : HudFixture {
    void SetUp() override {
        HudFixture::SetUp();
        GetTextSettings() = TextSettings();
        // One callback serves all bars and outlives them, so it is cleared before and after each
        // test.
        OnFinishAutoUpdateFunction().Clear();
        g_calls = 0;
    }
    void TearDown() override {
        OnFinishAutoUpdateFunction().Clear();
        GetTextSettings() = TextSettings();
        HudFixture::TearDown();
    }
    // The layer creates the item, and the tests do not delete it. A kind that gives another class
    // is recorded as a failure and returns null, without ending the test.
    template <class T> T* Make(const char* name, const char* kind) {
        T* item = dynamic_cast<T*>(layer->NewItem(name, kind, true, true));
        EXPECT_NE(item, nullptr) << kind;
        return item;
    }
    static int SetInt(cScorerItem* i, const char* p, int v) { return i->SetProperty(p, true, nullptr, nullptr, &v); }
    static int GetInt(cScorerItem* i, const char* p) {
        // The value stays at -999 when the item does not write to it, so an unanswered read cannot
        // pass for a 0.
        int v = -999;
        i->SetProperty(p, false, nullptr, nullptr, &v);
        return v;
    }
    static int SetNum(cScorerItem* i, const char* p, double v) { return i->SetProperty(p, true, nullptr, &v, nullptr); }
    static double GetNum(cScorerItem* i, const char* p) {
        double v = -999;
        i->SetProperty(p, false, nullptr, &v, nullptr);
        return v;
    }
    static int SetText(cScorerItem* i, const char* p, const char* v) {
        return i->SetProperty(p, true, &v, nullptr, nullptr);
    }
    static std::string GetText(cScorerItem* i, const char* p) {
        const char* v = nullptr;
        // Both a code other than 1 and a null text give the marker, which keeps them apart from a
        // real empty text.
        return i->SetProperty(p, false, &v, nullptr, nullptr) == 1 && v ? v : "(refused)";
    }
};

// ---- bar ---------------------------------------------------------------------

TEST_F(MenuItemsTest, BarRunsDownToZeroAndCallsOnceOnThatFrame) {
    auto* bar = Make<cBarScorer>("Oil", "Bar");
    ASSERT_TRUE(OnFinishAutoUpdateFunction().SetNative(&CountCall));
    SetNum(bar, "MaxValue", 10);
    SetNum(bar, "Value", 10);
    SetNum(bar, "AutoUpdateSpeedFactor", 2);
    // Mode 1 runs the value down and mode 2 runs it up.
    SetInt(bar, "IsAutoUpdatable", 1);
    // At a speed of 2 a second, four steps of one second take 10 down to 2. The fifth reaches 0
    // and makes the call.
    for (int i = 0; i < 4; ++i)
        bar->Advance(1);
    EXPECT_FLOAT_EQ(GetTextSettings().BarValue, 2);
    EXPECT_EQ(g_calls, 0);
    bar->Advance(1);
    EXPECT_EQ(GetTextSettings().BarValue, 0);
    EXPECT_EQ(g_calls, 1);
    bar->Advance(1);
    bar->Render(0); // the mode stays, nothing moves
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(GetInt(bar, "IsAutoUpdatable"), 1);
}

TEST_F(MenuItemsTest, BarStopValueHoldsWithoutCallAndIsClampedToTheRange) {
    auto* bar = Make<cBarScorer>("Oil", "Bar");
    ASSERT_TRUE(OnFinishAutoUpdateFunction().SetNative(&CountCall));
    SetNum(bar, "MaxValue", 100);
    // The stop value is limited by MaxValue at the moment of writing, so MaxValue has to be set
    // first: 150 becomes 100, and -5 becomes 0.
    EXPECT_EQ(SetNum(bar, "AutoUpdateStopValue", 150), 2);
    EXPECT_EQ(GetNum(bar, "AutoUpdateStopValue"), 100);
    SetNum(bar, "AutoUpdateStopValue", -5);
    EXPECT_EQ(GetNum(bar, "AutoUpdateStopValue"), 0);

    SetNum(bar, "AutoUpdateStopValue", 40);
    SetNum(bar, "Value", 50);
    SetNum(bar, "AutoUpdateSpeedFactor", 8);
    SetInt(bar, "IsAutoUpdatable", 1);
    // The steps go from 50 to 42 and then towards 34, which is past the stop value, so the bar
    // holds at 40. Stopping there makes no call.
    bar->Advance(1);
    bar->Advance(1);
    EXPECT_EQ(GetTextSettings().BarValue, 40);
    EXPECT_EQ(g_calls, 0);

    // Rising with the stop value left at 0: every step lands on it.
    SetNum(bar, "AutoUpdateStopValue", 0);
    SetNum(bar, "Value", 0);
    SetInt(bar, "IsAutoUpdatable", 2);
    // The step would reach 8, which is past the stop value 0, so the bar is put back to 0.
    bar->Advance(1);
    EXPECT_EQ(GetTextSettings().BarValue, 0);
    EXPECT_EQ(g_calls, 0);
}

TEST_F(MenuItemsTest, BarsShareTheValueAndAnEmptyRangeDrawsEmpty) {
    auto* a = Make<cBarScorer>("A", "Bar");
    auto* b = Make<cBarScorer>("B", "Bar");
    SetNum(a, "MaxValue", 100);
    SetNum(b, "MaxValue", 0);
    // The value lives in the text settings and the maximum in each bar. Writing 25 through one bar
    // is therefore seen by the other, while the fractions differ: 25 of 100 is 0.25.
    SetNum(a, "Value", 25);
    EXPECT_EQ(GetNum(b, "Value"), 25);
    EXPECT_FLOAT_EQ(a->FillFraction(), 0.25f);
    EXPECT_EQ(b->FillFraction(), 0); // no division by the zero max
    b->Render(0);
    SetNum(b, "MaxValue", -3);
    EXPECT_EQ(b->FillFraction(), 0);
}

TEST_F(MenuItemsTest, BarBlinkAlternatesEmptyAndFilledByBlinkTime) {
    auto* bar = Make<cBarScorer>("Oil", "Bar");
    SetNum(bar, "MaxValue", 10);
    // The value must not be 0, or the filled phase would look like the empty one in the check
    // below.
    SetNum(bar, "Value", 5);
    EXPECT_EQ(SetInt(bar, "Blink", 1), 3);
    std::vector<bool> empty;
    for (int i = 0; i < 4; ++i) {
        // Every step of 0.1 is enough to switch the phase, and the first switch goes to empty.
        bar->Advance(0.1f);
        empty.push_back(bar->FillFraction() == 0);
    }
    EXPECT_EQ(empty, (std::vector<bool>{true, false, true, false}));
    SetInt(bar, "Blink", 2); // only 1 switches it on
    EXPECT_EQ(GetInt(bar, "Blink"), 0);
}

TEST_F(MenuItemsTest, BarColourBytesKeepToTheirByte) {
    auto* bar = Make<cBarScorer>("Oil", "Bar");
    // Only the low byte of a written integer is kept: 0x1FF gives 0xFF, 0x180 gives 0x80 and -1
    // gives 0xFF. The colours are packed as alpha, red, green, blue from the top byte down, and
    // the black bar's alpha starts at 0.
    SetInt(bar, "MainRed", 0x1FF);
    SetInt(bar, "MainAlpha", 0x180);
    SetInt(bar, "BlackGreen", -1);
    SetInt(bar, "BackBlue", 0x12);
    EXPECT_EQ(bar->mainColour, 0x80FFFFFFu);
    EXPECT_EQ(bar->blackColour, 0x00FFFFFFu);
    EXPECT_EQ(bar->backColour, 0xFFFFFF12u);
    EXPECT_EQ(GetInt(bar, "MainAlpha"), 0x80);
    EXPECT_EQ(GetInt(bar, "BackBlue"), 0x12);
    // Other names reach the sprite item.
    EXPECT_EQ(SetInt(bar, "SpriteIndex", 3), 3);
    EXPECT_EQ(GetInt(bar, "SpriteIndex"), 3);
}

TEST_F(MenuItemsTest, PackColorRGB8RoundsToTheNearestByte) {
    // 0.5 * 255 = 127.5 rounds up to 128, 0.001 gives 0.255 and so 0, and 0.999 gives 254.7 and so
    // 255. Values outside 0 to 1 are clamped, and NaN becomes 0.
    struct Case {
        float c[3];
        uint8_t bytes[4];
    } const cases[] = {
        {{1, 0.5f, 0}, {255, 128, 0, 0}},
        {{0.2f, 0.001f, 0.999f}, {51, 0, 255, 0}},
        {{2, -1, NAN}, {255, 0, 0, 0}},
    };
    for (const Case& k : cases) {
        // The packed form is three colour bytes, a zero byte and then the intensity as a plain
        // float at offset 4. The float is copied out with memcpy, since the byte array promises no
        // float alignment.
        uint8_t out[8];
        PackColorRGB8(out, k.c, 0.75f);
        EXPECT_EQ(0, std::memcmp(out, k.bytes, 4)) << int(out[0]) << " " << int(out[1]) << " " << int(out[2]);
        float intensity = 0;
        std::memcpy(&intensity, out + 4, 4);
        EXPECT_EQ(intensity, 0.75f);
    }
}

// ---- button ------------------------------------------------------------------

// A button whose font is every character `perChar` wide and 16 high.
struct FixedButton : cButtonScorer {
    float perChar = 10;
    // Stands in for the font, so that layouts depend on the character count alone. An empty text
    // has no height, which makes its cell counts differ from those of a one-line text.
    float Measure(const char* text, float* height) override {
        if (height)
            *height = *text ? 16.0f : 0.0f;
        return perChar * float(std::strlen(text));
    }
};

TEST_F(MenuItemsTest, ButtonCellsAndSizesFollowTheLines) {
    // The cells count the middle of the frame without its two border cells, each 10 wide here, so
    // the size is (cells + 2) * 10: 9 cells give 110, 0 give 20, and the -1 of an empty text gives
    // 10.
    struct Case {
        const char* text;
        int cellsW, cellsH, W, H;
        size_t entries;
    } const cases[] = {
        {"abcdefghijklmnopqrs", 9, 0, 110, 20, 1}, // 95 wide at 5 a character
        {"ab\ncd", 0, 2, 20, 40, 2},
        {"ab\ncd\nef", 0, 4, 20, 60, 3},
        {"", -1, -1, 10, 10, 1},
    };
    for (const Case& c : cases) {
        FixedButton b;
        b.perChar = 5;
        // Splitting at the colon is on by default; these cases are about plain lines.
        b.IsNameValuePair = 0;
        EXPECT_EQ(SetText(&b, "Text", c.text), 1);
        EXPECT_EQ(b.cellsW, c.cellsW) << c.text;
        EXPECT_EQ(b.cellsH, c.cellsH) << c.text;
        EXPECT_EQ(b.w, float(c.W)) << c.text;
        EXPECT_EQ(b.h, float(c.H)) << c.text;
        EXPECT_EQ(b.entries.size(), c.entries) << c.text;
        EXPECT_EQ(b.hasText, 1);
    }
}

TEST_F(MenuItemsTest, ButtonNameValuePairsAndTheirReadBack) {
    FixedButton b;
    // The name keeps its colon, and the part behind it becomes an entry of its own, flagged 1 as a
    // value. A pair counts with both widths, 70 + 20 = 90, which is more than the 40 of the second
    // line.
    SetText(&b, "Text", "Volume:10\nQuit");
    ASSERT_EQ(b.entries.size(), 3u);
    EXPECT_EQ(b.entries[0], "Volume:");
    EXPECT_EQ(b.entries[1], "10");
    EXPECT_EQ(b.entries[2], "Quit");
    EXPECT_EQ(b.valueFlags, (std::vector<uint8_t>{0, 1, 0}));
    EXPECT_EQ(b.textWidth, 90); // the pair's two widths
    // Reading joins the entries with spaces, so the result is not the text that was written.
    EXPECT_EQ(GetText(&b, "Text"), "Volume: 10 Quit");
    // SizeY: (line height + 2) for every entry; SizeX with pairs from MaxX.
    EXPECT_EQ(GetNum(&b, "SizeY"), 54);
    SetNum(&b, "X", 100);
    SetNum(&b, "MaxX", 300);
    // With pairs the width reaches from X to MaxX, less the difference between the box's and the
    // text's height. Without pairs it is the measured text width.
    EXPECT_EQ(GetNum(&b, "SizeX"), 300 - 100 - (b.boxHeight - b.textHeight));
    SetInt(&b, "IsNameValuePair", 0);
    EXPECT_EQ(GetNum(&b, "SizeX"), 90);
    EXPECT_EQ(SetNum(&b, "SizeX", 5), 0); // read only
    FixedButton empty;
    EXPECT_EQ(GetText(&empty, "Text"), "");
}

TEST_F(MenuItemsTest, ButtonWrapClosesALineOnlyOnceItIsPastTheLimit) {
    FixedButton b;
    b.IsNameValuePair = 0;
    SetInt(&b, "MaxLineSize", 100);
    // The length is checked after a word has been added, so the word that passes 100 stays on its
    // line and the next one starts a new line.
    SetText(&b, "Text", "one two six ten"); // 'one two' is 70, 'one two six' 110
    ASSERT_EQ(b.entries.size(), 2u);
    EXPECT_EQ(b.entries[0], "one two six");
    EXPECT_EQ(b.entries[1], "ten");
    // A long text is cut to the working copy.
    SetInt(&b, "MaxLineSize", -1);
    // With -1 the text is not wrapped. 4095 characters remain of the 6000, which leaves room for a
    // terminator in a copy of 4096.
    SetText(&b, "Text", std::string(6000, 'x').c_str());
    EXPECT_EQ(b.entries[0].size(), 4095u);
}

TEST_F(MenuItemsTest, ButtonPropertiesAnchorsForcedCellsAndFlags) {
    FixedButton b;
    b.IsNameValuePair = 0;
    b.perChar = 5;
    SetText(&b, "Text", "abcdefghijklmnopqrs"); // 95: W 110
    ASSERT_EQ(b.w, 110);
    // The anchors use the current width of 110: centred on 320 gives 320 - 55 = 265, and
    // right-aligned at 600 gives 490.
    EXPECT_EQ(SetNum(&b, "XAlignCenter", 320), 2);
    EXPECT_EQ(b.x, 265);
    b.x = 0;
    EXPECT_EQ(GetNum(&b, "XAlignCenter"), 320);
    EXPECT_EQ(b.x, 265); // reading places it again
    SetNum(&b, "XAlignRight", 600);
    EXPECT_EQ(b.x, 490);
    SetNum(&b, "XAlignLeft", 12);
    EXPECT_EQ(b.x, 12);

    // Forced sizes become whole 10-pixel cells less the two border cells: 145 gives 14 - 2 = 12,
    // and 5 gives 0 - 2 = -2. The negative count is stored as it is.
    EXPECT_EQ(SetInt(&b, "ForceWidth", 145), 3);
    EXPECT_EQ(b.cellsW, 12);
    EXPECT_EQ(SetInt(&b, "ForceHeight", 5), 3);
    EXPECT_EQ(b.cellsH, -2);
    EXPECT_EQ(b.w, 110); // the size stays until the next text

    // Glow and Highlight exclude each other: switching one on switches the other off. Switching
    // Highlight off again does not touch Glow.
    EXPECT_EQ(SetInt(&b, "Glow", 1), 3);
    EXPECT_EQ(SetInt(&b, "Highlight", 1), 3);
    EXPECT_EQ(GetInt(&b, "Glow"), 0);
    SetInt(&b, "Glow", 1);
    EXPECT_EQ(GetInt(&b, "Highlight"), 0);
    SetInt(&b, "Highlight", 0);
    EXPECT_EQ(GetInt(&b, "Glow"), 1);

    EXPECT_EQ(SetText(&b, "TextAlign", "Right"), 1);
    EXPECT_EQ(b.TextAlign, 2);
    // An unknown alignment word is still answered with 1 but leaves the old alignment, whereas an
    // unknown font style is refused with 0.
    EXPECT_EQ(SetText(&b, "TextAlign", "Middle"), 1);
    EXPECT_EQ(b.TextAlign, 2);
    EXPECT_EQ(SetText(&b, "Font", "NoSuchStyle"), 0);
    SetInt(&b, "TextColorRed", 0x120);
    EXPECT_EQ(b.textColour, 0xFF20FFFFu);
    EXPECT_EQ(GetInt(&b, "IsMultiSprite"), 1);
}

TEST_F(MenuItemsTest, ButtonPulseAndScaleSmoothingOverHalfASecond) {
    // The pulse falls from 255 to about half at 0.1875 s and is back at full by 0.375 s.
    EXPECT_EQ(cButtonScorer::PulseAlpha(0), 255);
    EXPECT_EQ(cButtonScorer::PulseAlpha(0.1875f), 128);
    EXPECT_EQ(cButtonScorer::PulseAlpha(0.375f), 255);

    auto* b = Make<cButtonScorer>("Play", "Button");
    SetNum(b, "ScaleSmoothTime", 0.5);
    SetNum(b, "ScaleSmoothWidth", 1.2);
    SetNum(b, "ScaleSmoothHeight", 0.8); // shrinking toward its target
    // The focused name is matched without regard to case.
    layer->focusedName = "play";
    layer->step = 0.1f;
    // Over 0.5 s the width has to gain 0.2 and the height to lose 0.2, so a step of 0.1 moves each
    // by 0.04. Five frames arrive within rounding, and the next one lands exactly on the target.
    for (int i = 0; i < 5; ++i)
        b->Render(0);
    EXPECT_NEAR(b->GetSprite()->scaleX, 1.2f, 1e-5);
    EXPECT_NEAR(b->GetSprite()->scaleY, 0.8f, 1e-5);
    b->Render(0);
    EXPECT_FLOAT_EQ(b->GetSprite()->scaleX, 1.2f);
    EXPECT_FLOAT_EQ(b->GetSprite()->scaleY, 0.8f);
    layer->focusedName = "Other";
    // Losing the focus runs the same way back, from 1.2 to 1.16 in the first frame.
    b->Render(0);
    EXPECT_NEAR(b->GetSprite()->scaleX, 1.16f, 1e-5);
    for (int i = 0; i < 6; ++i)
        b->Render(0);
    EXPECT_FLOAT_EQ(b->GetSprite()->scaleX, 1.0f);
    EXPECT_FLOAT_EQ(b->GetSprite()->scaleY, 1.0f);
    // Without IsMultiSprite a sprite button draws nothing and does not smooth.
    SetInt(b, "IsMultiSprite", 0);
    layer->focusedName = "Play";
    b->Render(0);
    EXPECT_FLOAT_EQ(b->GetSprite()->scaleX, 1.0f);
}

// ---- animated sprite and gradient -----------------------------------------------

TEST_F(MenuItemsTest, AnimSpriteRangesThatDoNotAnimate) {
    // Reversed ranges and ranges with a zero or negative end do not animate. Index 3 lies inside 0
    // to 4 and -1 to 4, so there it is the range itself that stops the step, not the position.
    struct Case {
        int first, last;
    } const cases[] = {{5, 3}, {0, 4}, {-1, 4}, {2, -1}, {2, 0}};
    for (const Case& c : cases) {
        cAnimSpriteScorer a;
        SetInt(&a, "IsMultiSprite", 1);
        a.FirstAnimIndex = c.first;
        a.LastAnimIndex = c.last;
        a.SpriteIndex = 3;
        a.Animate(1);
        EXPECT_EQ(a.SpriteIndex, 3) << c.first << ".." << c.last;
    }
}

TEST_F(MenuItemsTest, AnimSpriteIntroThenLoopOneFramePerRender) {
    auto* a = Make<cAnimSpriteScorer>("Flame", "AnimSprite");
    SetInt(a, "IsMultiSprite", 1);
    EXPECT_EQ(SetInt(a, "FirstAnimIndex", 1), 3);
    SetInt(a, "LastAnimIndex", 4);
    SetInt(a, "FirstAnimIndexAfterLoop", 3);
    SetNum(a, "TimeBetweenFrames", 0.25);
    std::vector<int> frames;
    for (int i = 0; i < 6; ++i) {
        // Each step equals the frame time, so it advances one frame. After the last frame, 4, the
        // loop returns to 3 and not to 1, so frames 1 and 2 play once as an intro.
        a->Animate(0.25f);
        frames.push_back(a->SpriteIndex);
    }
    EXPECT_EQ(frames, (std::vector<int>{2, 3, 4, 3, 4, 3}));

    // A long step advances one frame; the timer keeps the rest.
    SetInt(a, "Reset", 1);
    EXPECT_EQ(a->SpriteIndex, 1);
    // One frame uses 0.25 of the 0.8, and the remaining 0.55 is enough for the next call to
    // advance without any new time.
    a->Animate(0.8f);
    EXPECT_EQ(a->SpriteIndex, 2);
    a->Animate(0);
    EXPECT_EQ(a->SpriteIndex, 3);

    // Outside the range the loop stops until Reset.
    SetInt(a, "SpriteIndex", 9);
    a->Animate(1);
    EXPECT_EQ(a->SpriteIndex, 9);
    // Only a Reset of 1 takes the animation back to its first frame; 0 does nothing.
    SetInt(a, "Reset", 0);
    EXPECT_EQ(a->SpriteIndex, 9);
    SetInt(a, "Reset", 1);
    layer->step = 0.3f;
    a->Render(0); // the step of layer 0
    EXPECT_EQ(a->SpriteIndex, 2);
}

TEST_F(MenuItemsTest, GradientCornersBySelectionAndRefusedSelection) {
    auto* g = Make<cGradientScorer>("Band", "Gradient");
    // The colour properties act on the selected corner. A selection outside 0 to 3 is refused and
    // the old one stays, so corner 2 is still the one read back afterwards.
    EXPECT_EQ(SetInt(g, "ColorSelected", 2), 3);
    SetInt(g, "Red", 0x10);
    SetInt(g, "Alpha", 0x180);
    EXPECT_EQ(g->corners[2], 0x8010FFFFu);
    EXPECT_EQ(SetInt(g, "ColorSelected", 4), 0);
    EXPECT_EQ(SetInt(g, "ColorSelected", -1), 0);
    EXPECT_EQ(GetInt(g, "ColorSelected"), 2);
    EXPECT_EQ(GetInt(g, "Red"), 0x10);
    for (int i : {0, 1, 3})
        EXPECT_EQ(g->corners[i], 0xFFFFFFFFu);
    // Fades and shadow are accepted and ignored: the sprite is drawn white.
    EXPECT_EQ(SetNum(g, "FadeOut", 1), 2);
    EXPECT_EQ(SetNum(g, "ShadowZ", 100), 2);
    // A colour left on the sprite by someone else must not tint the gradient, so Render has to
    // overwrite it.
    g->GetSprite()->colour = 0x10203040;
    g->Render(0);
    EXPECT_EQ(g->GetSprite()->colour, 0xFFFFFFFFu);
}

// ---- typing text -------------------------------------------------------------

TEST_F(MenuItemsTest, TypingRevealsFiftyCharactersInTwoSecondsAndRestarts) {
    auto* t = Make<cTextTypingScorer>("Line", "TextTyping");
    SetText(t, "Text", std::string(50, 'a').c_str());
    SetInt(t, "TypingSound", 0);
    // The first call only fixes the start time. At 0.04 s a character, one second then shows 25 of
    // the 50.
    t->Typed(10);
    t->Typed(11);
    EXPECT_EQ(t->typedCount, 25);
    // Slightly more than two seconds, so that rounding cannot leave the count at 49.
    t->Typed(12.01f);
    EXPECT_EQ(t->typedCount, 50);
    // Writing TypingTime restarts the text, and the next call to Typed sets the new start. 0.3 s
    // later, 0.3 / 0.04 = 7.5 gives seven characters.
    EXPECT_EQ(SetNum(t, "TypingTime", 0), 2);
    EXPECT_EQ(t->Typed(20), "");
    EXPECT_EQ(t->typedCount, 0);
    EXPECT_EQ(t->Typed(20.3f), "aaaaaaa_"); // the cursor's half second

    // A negative time delays the start: typing begins at 30.5, so 30.6 shows 0.1 / 0.04 = 2.5, cut
    // to two characters.
    SetNum(t, "TypingTime", -0.5);
    t->Typed(30);
    t->Typed(30.4f);
    EXPECT_EQ(t->typedCount, 0);
    t->Typed(30.6f);
    EXPECT_EQ(t->typedCount, 2);
}

TEST_F(MenuItemsTest, TypingClicksEveryThirdCharacterButNeverOnASpace) {
    auto* t = Make<cTextTypingScorer>("Line", "TextTyping");
    SetText(t, "Text", "abc de fgh");
    SetNum(t, "TypingSpeed", 0.25);
    std::vector<int> at;
    float now = 10;
    // TypingSpeed is the time for one character, so each pass reveals one more. Steps of 0.25 are
    // exact in binary, and the counts cannot drift.
    for (int i = 0; i <= 10; ++i, now += 0.25f) {
        const int before = t->clicks;
        t->Typed(now);
        if (t->clicks != before)
            at.push_back(t->typedCount);
    }
    // 3 and 6 fall on spaces.
    EXPECT_EQ(at, (std::vector<int>{0, 9}));
    // Another sound name plays nothing.
    static_cast<cSGvar*>(FindGvar("TextTypingSound"))->SetValue("bell%d");
    SetNum(t, "TypingTime", 0);
    for (int i = 0; i <= 10; ++i, now += 0.25f)
        t->Typed(now);
    // The variable is global, so the keyboard name is put back for the tests that follow.
    static_cast<cSGvar*>(FindGvar("TextTypingSound"))->SetValue("keyboard%d");
    EXPECT_EQ(t->clicks, 2);
}

// ---- text scroller -----------------------------------------------------------

struct ScrollerTest : MenuItemsTest {
    cTextScrollerScorer* s = nullptr;
    void SetUp() override {
        MenuItemsTest::SetUp();
        // A row is a key, a tab and the text, whose first word picks heading or paragraph. Help4
        // has neither word, and its text does not appear among the loaded lines.
        std::string table = "Help0\tBold Moving\nHelp1\tIndent Walk with the stick.\nHelp2\tBold Fighting\n"
                            "Help3\tIndent Strike.\nHelp4\tPlain\n";
        // The memory file works on the string's own buffer, so the string has to live until the
        // table is loaded.
        cFileMem file(&table[0], int(table.size()), 0);
        ASSERT_EQ(file.Open("lang", FILE_MODE_READ), 1);
        ASSERT_TRUE(LoadLanguageFile("Test", &file));
        s = Make<cTextScrollerScorer>("Help", "TextScroller");
    }
};

TEST_F(ScrollerTest, LoadsHeadingsAndParagraphsWithNumberedHeadings) {
    const char* key = "Help";
    ASSERT_TRUE(s->AccessText(&key, true));
    ASSERT_EQ(s->NumLines, 6);
    const std::vector<std::string> expected = {"0 Moving", "i Walk with the stick.", "\n", "1 Fighting", "i Strike.",
                                               "\n"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(s->Line(i), expected[size_t(i)]) << i;
    // An index outside the loaded lines gives an empty text and not null, so drawing code may ask
    // for any row.
    EXPECT_STREQ(s->Line(6), "");
    EXPECT_STREQ(s->Line(-1), "");
}

TEST_F(ScrollerTest, MissingKeyGivesTheEightErrorLines) {
    // The error lines show the key with 0 to 2 appended and then n as the pattern, to tell a
    // translator which entries are looked for. The file name in the first line comes from the
    // language loaded in SetUp.
    const char* key = "Nothing";
    s->AccessText(&key, true);
    ASSERT_EQ(s->NumLines, 8);
    EXPECT_STREQ(s->Line(0), "b ERROR at Test.txt");
    EXPECT_STREQ(s->Line(1), "i Nothing0");
    EXPECT_STREQ(s->Line(3), "i Nothing2");
    EXPECT_STREQ(s->Line(4), "i ...");
    EXPECT_STREQ(s->Line(5), "i Nothingn");
    EXPECT_STREQ(s->Line(7), "i No entry found.");
}

TEST_F(ScrollerTest, ScrollsOneLineAStepAndKeepsFirstLineInTheTable) {
    const char* key = "Help";
    s->AccessText(&key, true);
    s->MaxLines = 3;
    int v = 3;
    s->AccessFirstLine(&v, true);
    std::vector<int> shown;
    // Long frames: each step still moves one line.
    for (float t : {10.0f, 10.3f, 10.6f, 13.0f, 20.0f, 30.0f}) {
        layer->time = t;
        s->Render(0);
        shown.push_back(s->shownFirstLine);
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 3, 3}));
    // The table has room for 512 lines, so a written first line is kept between 0 and 511 even
    // when it lies past the loaded text.
    for (int bad : {-4, 9000}) {
        s->AccessFirstLine(&bad, true);
        s->AccessFirstLine(&v, false);
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 511);
    }
    // Rows past the loaded text are empty: drawing them reads nothing.
    layer->time = 40;
    s->Render(0);
    layer->time = 300;
    s->Render(0);
}

TEST_F(MenuItemsTest, ScrollerKeepsAtMost512LinesDroppingTheRestOfAnEntry) {
    // 300 headings: each after the first brings a separator line and its own.
    std::string table;
    for (int k = 0; k < 300; ++k)
        table += "Long" + std::to_string(k) + "\tBold Heading\n";
    cFileMem file(&table[0], int(table.size()), 0);
    ASSERT_EQ(file.Open("lang", FILE_MODE_READ), 1);
    ASSERT_TRUE(LoadLanguageFile("Test", &file));
    auto* s = Make<cTextScrollerScorer>("Help", "TextScroller");
    const char* key = "Long";
    s->AccessText(&key, true);
    EXPECT_EQ(s->NumLines, 512);
    EXPECT_EQ(s->lines.size(), 512u);
    EXPECT_STREQ(s->Line(510), "b Heading");
    EXPECT_STREQ(s->Line(511), "\n"); // the 257th heading's own line is dropped
    EXPECT_STREQ(s->Line(512), "");
}

// ---- slider ------------------------------------------------------------------

struct SliderTest : MenuItemsTest {
    cSliderScorer* slider = nullptr;
    CountingItem* cursor = nullptr;
    void SetUp() override {
        MenuItemsTest::SetUp();
        slider = Make<cSliderScorer>("Volume", "Slider");
        cursor = Add("Cursor");
        layer->cursorItem = cursor;
        SetNum(slider, "MinValue", 0);
        SetNum(slider, "MaxValue", 10);
        SetNum(slider, "X", 100);
        ASSERT_TRUE(slider->OnChange.SetNative(&CountCall));
        // The action's state is global, so the button is released both before and after each test.
        Accept(0);
    }
    void TearDown() override {
        Accept(0);
        MenuItemsTest::TearDown();
    }
    // Plays the player's accept button by writing the action's current value directly; 1 is held
    // and 0 is released.
    static void Accept(float v) { GetAction(0, MENU_Accept)->current[0] = v; }
    float BarWidth() {
        float w = 0, h = 0;
        // The width is taken from the slider's own back sprite, so the cursor positions in the
        // tests follow whatever size the frame has.
        slider->FrameSize(slider->BackSpriteIndex, &w, &h);
        return w;
    }
};

TEST_F(SliderTest, ValueWritesClampToTheRange) {
    SetNum(slider, "Value", -3);
    EXPECT_EQ(GetNum(slider, "Value"), 0);
    SetNum(slider, "Value", 12);
    EXPECT_EQ(GetNum(slider, "Value"), 10);
    // The second write found the value at 0, since the -3 before it was stored clamped.
    EXPECT_EQ(slider->previousValue, 0);
    float mn = 0, mx = 0, z = 0, w = 0;
    ASSERT_TRUE(slider->VectorProperty("MMValue", false, &mn, &mx, &z, &w));
    EXPECT_EQ(mx, 10);
    mn = 4;
    mx = 4;
    // MMValue carries minimum and maximum in the first two numbers. With both at 4 the knob's
    // fraction is 0, without dividing by the empty range.
    slider->VectorProperty("MMValue", true, &mn, &mx, &z, &w);
    EXPECT_EQ(slider->KnobFraction(), 0); // an empty range
}

TEST_F(SliderTest, DragFollowsTheCursorOnlyForAPressBegunWhileFocused) {
    const float bw = BarWidth();
    ASSERT_GT(bw, 0);
    // The middle of the bar stands for 5 on a range of 0 to 10.
    cursor->x = 100 + bw * 0.5f;
    // A press begun elsewhere: the focus arrives with the button held.
    Accept(1);
    // The button must already be down in a frame without focus, so that the frame with focus sees
    // it held and not newly pressed.
    slider->Render(0);
    layer->focusedName = "Volume";
    slider->Render(0);
    EXPECT_EQ(slider->Value, 0);
    EXPECT_EQ(g_calls, 0);
    // Released and pressed again on the slider: the knob follows.
    Accept(0);
    slider->Render(0);
    Accept(1);
    slider->Render(0);
    EXPECT_FLOAT_EQ(slider->Value, 5);
    EXPECT_EQ(g_calls, 1);
    // The frame of the change drew the start value; the next shows it.
    EXPECT_FLOAT_EQ(slider->KnobFraction(), 0.5f);
    slider->Render(0); // no change, no call
    EXPECT_EQ(g_calls, 1);
    // MaxValueForced limits the drag when positive; beyond the bar is the end.
    SetNum(slider, "MaxValueForced", 7);
    // Three bar widths are taken as the bar's end, which would be 10; the forced maximum then
    // holds the value at 7. The button has stayed down since the drag began, so no new press is
    // needed.
    cursor->x = 100 + bw * 3;
    slider->Render(0);
    EXPECT_FLOAT_EQ(slider->Value, 7);
    // Without a cursor nothing drags.
    layer->cursorItem = nullptr;
    // This position would drag the value to 0 if the slider still followed the item.
    cursor->x = 100;
    slider->Render(0);
    EXPECT_FLOAT_EQ(slider->Value, 7);
}

TEST_F(SliderTest, ChildOfTheFocusedItemIsHighlightedButDoesNotDrag) {
    CountingItem* panel = Add("Panel");
    cScorerItem* child = panel->NewChildItem("Knob", "Slider", true);
    // The cast below relies on the kind Slider giving that class, so the pointer is checked first.
    ASSERT_NE(child, nullptr);
    auto* s = static_cast<cSliderScorer*>(child);
    SetNum(s, "MaxValue", 10);
    SetInt(s, "FocusSpriteIndex", 2);
    layer->focusedName = "Panel";
    // Far beyond the bar, so any drag would show as a value other than 0.
    cursor->x = 1000;
    Accept(0);
    s->Render(0);
    Accept(1);
    EXPECT_FALSE(s->Update(0));
    EXPECT_EQ(s->Value, 0);
    s->Render(0); // the highlight path
}

// ---- tab ---------------------------------------------------------------------

TEST_F(MenuItemsTest, TabGridColumnsDefaultTabAndTypes) {
    auto* tab = Make<cTabScorer>("Panel", "Tab");
    tab->Render(0);
    EXPECT_EQ(tab->tilesDrawn, 0); // no grid yet
    EXPECT_EQ(tab->cell, 14);
    SetNum(tab, "SizeX", 200);
    SetNum(tab, "SizeY", 100);
    // Only whole cells of 14 count: 200 gives 14 columns and 100 gives 7 rows. The tab's end takes
    // the column count as its default.
    EXPECT_EQ(tab->columns, 14);
    EXPECT_EQ(tab->rows, 7);
    EXPECT_EQ(GetInt(tab, "TabInit"), 0);
    EXPECT_EQ(GetInt(tab, "TabEnd"), 14);
    EXPECT_EQ(GetInt(tab, "TabMax"), 14);
    SetInt(tab, "HighRes", 1);
    // HighRes takes effect with the next size written, which is why SizeX is set again: cells of 7
    // make 28 columns. The tab's end already has a value and keeps it.
    SetNum(tab, "SizeX", 200);
    EXPECT_EQ(tab->cell, 7);
    EXPECT_EQ(tab->columns, 28);
    EXPECT_EQ(GetInt(tab, "TabEnd"), 14); // set ones stay
    SetInt(tab, "HighRes", 0);
    SetNum(tab, "SizeX", 200);

    // Type 0 without a tab height: a plain panel, no tab rows.
    SetInt(tab, "Type", 0);
    SetInt(tab, "SizeTabQuad", 0);
    tab->Render(0);
    EXPECT_EQ(GetInt(tab, "TabEnd"), 14);
    // The plain panel's tile count is the measure for the type with the notch below.
    const int plain = tab->tilesDrawn;
    EXPECT_GT(plain, 0);
    // Type 2 without the font's measure: a notch of 4 + 2 cells each side.
    ASSERT_LT(cTabScorer::MenuBackWidth(), 0);
    SetInt(tab, "Type", 2);
    SetInt(tab, "SizeTabQuad", 1);
    SetNum(tab, "SizeX", 420); // 30 columns: n = 9, m = 21
    tab->Render(0);
    EXPECT_GT(tab->tilesDrawn, plain);
    // These types only have to draw without failing; their tile counts are not compared.
    for (int type : {1, 3, 4}) {
        SetInt(tab, "Type", type);
        tab->Render(0);
    }
}

} // namespace

// The credits roll, the mission badge, the script pad, the modal message and
// the network statistics item: layouts, timing, members and bad input.
#include "../HudFixture.h"

#include "Engine3d/Engine/Font2D.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "FileSys/AbstractFile/FileMem.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Language/Language.h"
#include "Global/SaveVars/SaveVars.h"
#include "Net/transport.h"
#include "hud/items/InfoScorers.h"
#include "hud/minigames/MiniGames.h"
#include "hud/minigames/StickPrompt.h"
#include "World/WorldClock.h"
#include "Global/Timer.h"
#include "hud/settings/LoadingSettings.h"
#include "hud/settings/TextSettings.h"

#include <string>

namespace {

// File scope, because SetNative is given a plain function that can capture nothing. SetUp zeroes
// it, so the counts in a test are its own.
int g_calls = 0;
void CountCall(cAbstractFile*) {
    ++g_calls;
}

// Shared ground for the item tests: a table of texts loaded from memory, items made through the
// layer by kind name, and short forms of SetProperty. That call returns the kind of value it
// handled, 1 for text, 2 for a number and 3 for an integer, and 0 when the write is refused.
struct InfoTest : HudFixture {
    void SetUp() override {
        HudFixture::SetUp();
        g_calls = 0;
        // The styles are loaded only when the name is not found yet, so fonts still present from
        // an earlier test are used again.
        if (!GetFontByName("Horatio"))
            LoadFontStyles();
    }
    // The mission state, the script pad's handler and the prompt manager are shared rather than
    // held by an item, so they are put back here, before the base fixture goes.
    void TearDown() override {
        ClearLanguage();
        GetTextSettings() = TextSettings();
        GetLoadingSettings() = LoadingSettings();
        LuaPadRenderFunction().Clear();
        GetMissionState() = sMissionState();
        CPadScorerManager::DestroyInstance();
        HudFixture::TearDown();
    }
    // Takes the table by value because the memory file is given a writable pointer into it. Each
    // entry is a key, a tab, the text and a newline. A failed ASSERT in here ends only this
    // helper, not the calling test.
    void Language(std::string table) {
        cFileMem file(&table[0], int(table.size()), 0);
        ASSERT_EQ(file.Open("lang", FILE_MODE_READ), 1);
        ASSERT_TRUE(LoadLanguageFile("Test", &file));
    }
    // Gives null when the layer makes no such kind or the item is of another class. EXPECT does
    // not stop the test, so callers check the pointer before using it.
    template <class T> T* Make(const char* name, const char* kind) {
        T* item = dynamic_cast<T*>(layer->NewItem(name, kind, true, true));
        EXPECT_NE(item, nullptr) << kind;
        return item;
    }
    static int SetInt(cScorerItem* item, const char* name, int v) {
        return item->SetProperty(name, true, nullptr, nullptr, &v);
    }
    static int GetInt(cScorerItem* item, const char* name) {
        // A value no property should hold: it comes back unchanged if the read wrote nothing.
        int v = -99;
        item->SetProperty(name, false, nullptr, nullptr, &v);
        return v;
    }
    static int SetNum(cScorerItem* item, const char* name, double v) {
        return item->SetProperty(name, true, nullptr, &v, nullptr);
    }
    static int SetText(cScorerItem* item, const char* name, const char* v) {
        return item->SetProperty(name, true, &v, nullptr, nullptr);
    }
};

// Credits ---------------------------------------------------------------------

const char* kCredits = "CREDIT_0\t2>Producer\nCREDIT_1\t1>.\nCREDIT_2\t7>Team\nCREDIT_3\t1>A\n"
                       "CREDIT_4\tStaff\nCREDIT_5\t1>Writer\n";

// Follows one roll through a window of three rows, 18 units apart from y = 150. The digit before
// '>' picks the font and the rest is the text. Layout takes a time step and moves the scroll on,
// so the order of the calls below matters.
TEST_F(InfoTest, CreditsWindowRowsAlphasFontsAndFormatRules) {
    Language(kCredits);
    GetTextSettings().CreditsLines = 3;
    auto* credits = Make<cCreditsScorer>("Roll", "Credits");
    ASSERT_NE(credits, nullptr);
    // The highest number in the table, not the count of six entries.
    EXPECT_EQ(credits->lastCredit, 5);
    std::vector<sCreditRow> rows;
    // At the start only number 0 is in, on the bottom row, transparent.
    ASSERT_TRUE(credits->Layout(0, &rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].row, 2);
    EXPECT_EQ(rows[0].alpha, 0);
    EXPECT_FLOAT_EQ(rows[0].y, 2 * 18 + 150);
    // Two and a half rows on: the top row half faded out, the bottom half in;
    // "1>." keeps its row empty.
    credits->Layout(45.0f / 18.0f, &rows);
    // 2.5 s moved the scroll by 45 units, so number 0 went from 186 to 141, half a row above the
    // window's top. Numbers 0, 1 and 2 are inside, and number 1 gives no row, which makes "Team"
    // the second entry.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text, "Producer");
    EXPECT_STREQ(rows[0].font, "MessageBig");
    EXPECT_EQ(rows[0].alpha, 128);
    // The outline fades faster than the text: 64 against 128 here. ForcedAlpha treats them alike,
    // as the cases below show with 127 for both.
    EXPECT_EQ(rows[0].outlineAlpha, 64);
    EXPECT_FLOAT_EQ(rows[0].y, 150 - 9);
    EXPECT_EQ(rows[1].text, "Team");
    EXPECT_STREQ(rows[1].font, "HoratioSmall");
    EXPECT_EQ(rows[1].alpha, 127);
    EXPECT_FLOAT_EQ(rows[1].x, 320);
    // "1>A" (too short) and "Staff" (no '>') are never drawn.
    credits->Layout(1, &rows);
    // The scroll is now 81 units, 4.5 rows, which brings numbers 3 and 4 into the window. Only the
    // rows of this second call are looked at.
    credits->Layout(1, &rows);
    for (const sCreditRow& r : rows)
        EXPECT_TRUE(r.number != 3 && r.number != 4) << r.number;
    // An opaque middle row under ForcedAlpha, clamped to 1 above it; XOffset moves it.
    credits->scroll = 4 * 18.0f; // numbers 2, 3, 4: "Team" in the middle, opaque
    // 0.5 * 255 = 127.5 is truncated to 127, 3.0 counts as 1 and -1.0 as 0. A row forced to alpha
    // 0 is still listed, so the size stays 1.
    const struct {
        double forced;
        int alpha, outline;
    } cases[] = {{0.5, 127, 127}, {3.0, 255, 255}, {-1.0, 0, 0}};
    for (const auto& c : cases) {
        ASSERT_EQ(SetNum(credits, "ForcedAlpha", c.forced), 2);
        ASSERT_EQ(SetNum(credits, "XOffset", -20), 2);
        // A step of 0 lays the rows out again without moving the scroll set by hand.
        credits->Layout(0, &rows);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].text, "Team");
        EXPECT_EQ(rows[0].alpha, c.alpha) << c.forced;
        EXPECT_EQ(rows[0].outlineAlpha, c.outline) << c.forced;
        // The usual centre of 320 with the offset of -20.
        EXPECT_FLOAT_EQ(rows[0].x, 300);
    }
}

TEST_F(InfoTest, CheatLinesReplaceTheFirstStyleAndTheItemSwitchesTheCheatOff) {
    Language(kCredits);
    GetTextSettings().CreditsLines = 1;
    GetTextSettings().CheatBrask = 1;
    {
        // On the stack in its own block, so that its destructor has run when the switch is read
        // after the block.
        cCreditsScorer credits;
        std::vector<sCreditRow> rows;
        credits.scroll = 5 * 18.0f + 1;
        credits.Layout(0, &rows);
        ASSERT_EQ(rows.size(), 1u);
        // The + 2 skips the "3>" in front of the cheat line, which is a style mark and not part of
        // the drawn text. The loop at the end checks that the 15 lines tried carry it.
        EXPECT_EQ(rows[0].text, std::string(CheatBraskLine(5) + 2));
        EXPECT_STREQ(rows[0].font, "Message");
        credits.scroll = 1 * 18.0f + 1; // "1>." stays empty under the cheat
        credits.Layout(0, &rows);
        EXPECT_TRUE(rows.empty());
    }
    EXPECT_EQ(GetTextSettings().CheatBrask, 0);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(std::string(CheatBraskLine(i)).substr(0, 2), "3>");
}

// The end of the roll is found by time: the handler is called once the last number has passed, and
// is then cleared.
TEST_F(InfoTest, ExitFunctionRunsOnceAfterTheListHasPassed) {
    std::string table;
    for (int n = 0; n < 100; ++n)
        table += "CREDIT_" + std::to_string(n) + "\t3>Name " + std::to_string(n) + "\n";
    Language(table);
    auto* credits = Make<cCreditsScorer>("Roll", "Credits");
    ASSERT_NE(credits, nullptr);
    EXPECT_EQ(SetText(credits, "ExitFunc", "Menu.CreditsDone"), 1);
    EXPECT_STREQ(credits->exitFunc.GetName(), "Menu.CreditsDone");
    // Puts the counting function behind the handler, so the call can be seen without a script.
    ASSERT_TRUE(credits->exitFunc.SetNative(&CountCall));
    layer->step = 0.05f;
    // (99 + 19) / 1 = 118 s of layer time.
    for (int frame = 0; frame < 2350; ++frame)
        credits->Render(0);
    // 2350 frames of 0.05 s make 117.5 s, just short of the 118 s.
    EXPECT_EQ(g_calls, 0);
    for (int frame = 0; frame < 50; ++frame)
        credits->Render(0);
    // The 50 further frames reach 120 s, about 2 s beyond the end. The count stays at 1 because
    // the handler was cleared when it was called.
    EXPECT_EQ(g_calls, 1);
    EXPECT_FALSE(credits->exitFunc.IsSet());

    // No credit text at all: the call comes at the first render.
    ClearLanguage();
    // Made after the texts are cleared, since lastCredit already holds its value once the item is
    // constructed; -1 stands for no credits.
    cCreditsScorer empty;
    EXPECT_EQ(empty.lastCredit, -1);
    ASSERT_TRUE(empty.exitFunc.SetNative(&CountCall));
    empty.Render(0);
    EXPECT_EQ(g_calls, 2);
}

// Mission ---------------------------------------------------------------------

TEST_F(InfoTest, MissionBlinksForItsTimeThenStaysShown) {
    auto* mission = Make<cMissionScorer>("Badge", "Mission");
    ASSERT_NE(mission, nullptr);
    ASSERT_EQ(SetNum(mission, "BlinkTime", 1), 2);
    ASSERT_EQ(SetNum(mission, "SolidTime", 5), 2);
    // The badge is shown on the first step, then hidden and shown for two steps at a time, a cycle
    // of 0.4 s.
    const bool expected[9] = {false, true, true, false, false, true, true, false, false};
    for (int frame = 0; frame < 9; ++frame)
        EXPECT_EQ(mission->Step(0.1f, false).hidden, expected[frame]) << frame;
    // These steps lie around the end of the 1 s blink, where sums of 0.1 in floating point can
    // fall on either side, so their results are not looked at.
    for (int frame = 9; frame < 12; ++frame)
        mission->Step(0.1f, false);
    // From about 1.3 s to 2 s: past the blink and well inside the solid time of 5 s.
    for (int frame = 12; frame < 20; ++frame)
        EXPECT_FALSE(mission->Step(0.1f, false).hidden) << frame;
}

TEST_F(InfoTest, MissionStationTextByMapAndTheNextMissionLines) {
    Language("NextMissionMapText\tNext mission:\nStation_Tower\tThe Tower\nStation_Crypt\tThe Crypt\n");
    // Makes Crypt the current level, whose own station must not be offered as the next one.
    GetHudShellHooks().levelPath = [] { return "Levels/Crypt"; };
    auto* mission = Make<cMissionScorer>("Badge", "Mission");
    ASSERT_NE(mission, nullptr);
    sMissionState& m = GetMissionState();
    ASSERT_TRUE(CreateSaveVar("Mission.Map", "Tower", 's'));
    // Writing a status is what looks the station up: the saved map "Tower" gives the key
    // Station_Tower. Changing the save variable alone is not enough, so the loop below writes the
    // status again after each change.
    ASSERT_EQ(SetInt(mission, "Status0", 1), 3);
    ASSERT_NE(m.stationText, nullptr);
    EXPECT_STREQ(m.stationText, "The Tower");
    // The current level's own station never replaces the text, nor "Orbit".
    for (const char* map : {"Crypt", "Orbit"}) {
        ASSERT_TRUE(SetSaveVar("Mission.Map", map, 's'));
        SetInt(mission, "Status0", 2);
        EXPECT_STREQ(m.stationText, "The Tower") << map;
    }
    // Status 0 drops the text, so the forced map below has to bring it back itself.
    SetInt(mission, "Status0", 0);
    EXPECT_EQ(m.stationText, nullptr);
    // A forced map wins over the save; any name starting "ForceMap" sets it.
    ASSERT_EQ(SetText(mission, "ForceMapXYZ", "Tower"), 1);
    // The save still names "Orbit", which gives no text, so "The Tower" can only come from the
    // forced map.
    SetInt(mission, "Status0", 1);
    EXPECT_STREQ(m.stationText, "The Tower");

    // Solid: full alpha and the two lines at the margin.
    SetNum(mission, "SolidTime", 1);
    mission->y = 100;
    sMissionDraw d = mission->Step(0.1f, true);
    EXPECT_EQ(d.alpha, 255);
    EXPECT_TRUE(d.text);
    EXPECT_FLOAT_EQ(d.textX, 48 + 6);
    // The lines stand 60 and 80 units below the item's y of 100.
    EXPECT_FLOAT_EQ(d.textY1, 160);
    EXPECT_FLOAT_EQ(d.textY2, 180);
    // Solid time 0: half alpha, no text, and the station text is dropped.
    SetNum(mission, "SolidTime", 0);
    // Without solid time the step itself clears the shared station text, so a later step does not
    // find it again.
    d = mission->Step(0.1f, true);
    EXPECT_EQ(d.alpha, 128);
    EXPECT_FALSE(d.text);
    EXPECT_EQ(m.stationText, nullptr);
}

// LastStatus is the index of the status written at the latest layer time, which is why the test
// moves layer->time by hand between writes.
TEST_F(InfoTest, MissionLastStatusDotsAndColourBytes) {
    auto* mission = Make<cMissionScorer>("Badge", "Mission");
    ASSERT_NE(mission, nullptr);
    EXPECT_EQ(GetInt(mission, "LastStatus"), 0);
    layer->time = 3;
    SetInt(mission, "Status2", 1);
    SetInt(mission, "Status1", 1);
    // Status2 was written first, but both carry time 3, so the order of the writes does not
    // decide.
    EXPECT_EQ(GetInt(mission, "LastStatus"), 1); // equal times: the lower index
    layer->time = 4;
    SetInt(mission, "Status2", 5);
    EXPECT_EQ(GetInt(mission, "LastStatus"), 2);
    EXPECT_EQ(SetInt(mission, "LastStatus", 1), 0); // read only
    SetInt(mission, "Status0", 1);
    SetNum(mission, "SolidTime", 1);
    sMissionDraw d = mission->Step(0.1f, false);
    // One dot for each of the three statuses that is not 0; Status2 holds 5 and gets its dot like
    // the others, which hold 1.
    ASSERT_EQ(d.dots, 3);
    EXPECT_EQ(d.dotColours[0], 0xFFFFFF20u);
    EXPECT_EQ(d.dotColours[1], 0xFFFF4020u);
    EXPECT_EQ(d.dotColours[2], 0xFF2577FFu);
    SetInt(mission, "StatusClear", 1);
    EXPECT_EQ(mission->Step(0.1f, false).dots, 0);
    // The shared state outlives the item.
    SetNum(mission, "BlinkTime", 0.5);
    // A second item reads the blink time set through the first, so the timing belongs to the
    // shared state and not to the item.
    cMissionScorer other;
    double blink = 0;
    EXPECT_EQ(other.SetProperty("BlinkTime", false, nullptr, &blink, nullptr), 2);
    EXPECT_DOUBLE_EQ(blink, 0.5);
    // Colour bytes and frames start at 0.
    EXPECT_EQ(GetInt(mission, "TextRed"), 0);
    SetInt(mission, "TextRed", 0x12);
    SetInt(mission, "TextBlue", 0x34);
    // Red goes to bits 16 to 23 and blue to the low byte, 0x12 << 16 | 0x34; green, not written,
    // stays 0.
    EXPECT_EQ(mission->textColour, 0x00120034u);
    EXPECT_EQ(GetInt(mission, "TabAlpha"), 0);
    SetInt(mission, "TabAlpha", 0x80);
    EXPECT_EQ(GetInt(mission, "TabAlpha"), 0x80);
    EXPECT_EQ(GetInt(mission, "PrimaryIndex"), 0);
}

// Script pad ------------------------------------------------------------------

struct Args {
    // Must come before the writer, which keeps a pointer to it. A copy of Args would have a writer
    // that still points at the first one's collection.
    sArgCollection c = {};
    cScriptArgsWriter w{&c};
};

TEST_F(InfoTest, LuaPadMethodsForwardToThePromptManager) {
    auto* pad = Make<cLuaPadScorer>("Pad", "LuaPad");
    ASSERT_NE(pad, nullptr);
    // Removed first, so the read below shows that the item makes the manager on demand.
    CPadScorerManager::DestroyInstance();
    double pos = -1;
    ASSERT_TRUE(pad->AccessFloat("StickXPos", &pos, false));
    EXPECT_NE(CPadScorerManager::PeekInstance(), nullptr);
    EXPECT_EQ(pos, 0);
    CPadScorerManager* manager = CPadScorerManager::GetInstance();
    // A reference into the manager, good only until DestroyInstance; the rest of the test must not
    // call that.
    const CStickDirectionRender& stick = *manager->stickPrompt;
    // A speed of 0 or less follows the real stick; the centre never does.
    const struct {
        const char* method;
        float s;
        int prompt;
        bool real;
    } cases[] = {
        {"DrawStickUp", 0, CStickDirectionRender::PROMPT_UP, true},
        {"DrawStickUp", 0.5f, CStickDirectionRender::PROMPT_UP, false},
        {"DrawStickLeft", -1, CStickDirectionRender::PROMPT_LEFT, true},
        {"DrawStickRight", 2, CStickDirectionRender::PROMPT_RIGHT, false},
        {"DrawStickDown", 2, CStickDirectionRender::PROMPT_DOWN, false},
        {"CenterStick", 0, CStickDirectionRender::PROMPT_CENTRE, false},
    };
    for (const auto& c : cases) {
        // More than a second unshown: each call sets the prompt up afresh.
        GetWorldTimer()->Update(1.5f);
        // Fresh arguments for each case, as a writer adds to what its collection already holds.
        // The order is x, y, speed.
        Args a;
        a.w.WriteFloat(100);
        a.w.WriteFloat(200);
        a.w.WriteFloat(c.s);
        EXPECT_EQ(pad->CallFunction(c.method, &a.c, nullptr), 0);
        EXPECT_EQ(stick.prompt, c.prompt) << c.method;
        // True for speeds of 0 and -1 on the four directions, false for 0.5 and 2, and false for
        // CenterStick in spite of its speed of 0.
        EXPECT_EQ(stick.useRealStick, c.real) << c.method << c.s;
        EXPECT_FLOAT_EQ(stick.centre[0], 100);
        EXPECT_FLOAT_EQ(stick.centre[1], 200);
        EXPECT_FLOAT_EQ(stick.speed, c.s);
    }
    // The pushing button: the third number truncated, through the kit's table.
    Args b;
    for (float v : {1.0f, 2.0f, 3.7f, 0.5f})
        b.w.WriteFloat(v);
    pad->CallFunction("DrawPushingButton", &b.c, nullptr);
    // 3.7 is cut to 3, and that entry of the table is glyph 41. The fourth number goes through
    // unchanged as the alpha.
    EXPECT_EQ(manager->fastPrompt->glyphNumber, 41);
    EXPECT_FLOAT_EQ(manager->fastPrompt->alpha, 0.5f);
    // Asked without arguments: known; other letters: nothing drawn.
    EXPECT_EQ(pad->CallFunction("DrawStickDown", nullptr, nullptr), 1);
    Args wrong;
    wrong.w.WriteString("x");
    // A call with the wrong argument types returns 0, just like one that draws, so the result
    // cannot tell them apart. The prompt still being the centre, left by the last case above,
    // shows that nothing was drawn.
    EXPECT_EQ(pad->CallFunction("DrawStickDown", &wrong.c, nullptr), 0);
    EXPECT_EQ(stick.prompt, CStickDirectionRender::PROMPT_CENTRE);
    // The members read the demonstration stick (set up afresh with the
    // speed after a second unshown).
    GetWorldTimer()->Update(1.5f);
    Args up;
    for (float v : {100.0f, 200.0f, 2.0f})
        up.w.WriteFloat(v);
    pad->CallFunction("DrawStickUp", &up.c, nullptr);
    pad->CallFunction("DrawStickUp", &up.c, nullptr);
    ASSERT_TRUE(pad->AccessFloat("StickYPos", &pos, false));
    EXPECT_GT(pos, 0);
}

// The arguments are x, y, the text, the burn switch and the alpha. The percent signs would be
// taken as conversions if the text were used as a format, and %n would even write to memory.
TEST_F(InfoTest, LuaPadRenderTextPrintsLiterally) {
    auto* pad = Make<cLuaPadScorer>("Pad", "LuaPad");
    ASSERT_NE(pad, nullptr);
    for (float burn : {0.0f, 1.0f}) {
        Args a;
        a.w.WriteFloat(320);
        a.w.WriteFloat(100);
        a.w.WriteString("100%s %d%n done");
        a.w.WriteFloat(burn);
        a.w.WriteFloat(200.7f);
        EXPECT_EQ(pad->CallFunction("RenderText", &a.c, nullptr), 0);
        const sFont2DPrint& p = Font2DLastPrint();
        EXPECT_STREQ(p.text, "100%s %d%n done");
        EXPECT_EQ(p.mode, 27);
        // White with 200.7 cut to 200, 0xC8, in the alpha byte.
        EXPECT_EQ(p.colour, 0xC8FFFFFFu);
        // A burn above 0 adds the bit 0x100000 to the effect bit that is there in both cases.
        EXPECT_EQ(p.effectBits, burn > 0 ? 0x300000u : 0x200000u);
        EXPECT_STREQ(p.style->GetName(), "Horatio");
    }
}

TEST_F(InfoTest, LuaPadHandlerIsSharedAndHeldBackByNoHUD) {
    auto* a = Make<cLuaPadScorer>("PadA", "LuaPad");
    auto* b = Make<cLuaPadScorer>("PadB", "LuaPad");
    ASSERT_TRUE(a && b);
    const char* name = "Tutorial.DrawPad";
    EXPECT_TRUE(a->AccessString("OnRender", &name, true));
    // Set through one item and read through the other, since the handler belongs to neither.
    const char* read = nullptr;
    EXPECT_TRUE(b->AccessString("OnRender", &read, false));
    EXPECT_STREQ(read, "Tutorial.DrawPad");
    ASSERT_TRUE(LuaPadRenderFunction().SetNative(&CountCall));
    a->Render(0);
    b->Render(0);
    EXPECT_EQ(g_calls, 2);
    // Unlike the credits' exit handler, this one stays set after a call, because it draws in each
    // frame.
    EXPECT_TRUE(LuaPadRenderFunction().IsSet());
    GetScorerVars().NoHUD = 1;
    a->Render(0);
    // Still 2: with NoHUD the item's Render returns without calling the handler.
    EXPECT_EQ(g_calls, 2);
}

// Modal message ---------------------------------------------------------------

struct ModalTest : InfoTest {
    CModalMsg* modal = nullptr;
    void SetUp() override {
        InfoTest::SetUp();
        modal = Make<CModalMsg>("Modal", "ModalMsg");
        ASSERT_NE(modal, nullptr);
    }
    void TearDown() override {
        // These are global variables, and a message left in one of them would keep the modal from
        // being drawn in later tests.
        for (const char* n : {"SavingMsgStr", "PS3NoPadMsg", "XBSwapDiscMsg"})
            static_cast<cSGvar*>(FindGvar(n))->SetValue("");
        InfoTest::TearDown();
    }
    // Advances the modal by dt. The result is the number of lines in the whole message, 0 when
    // nothing is drawn; lines gets those shown now, alpha that of the last line, or -1 while it is
    // held back, and sound is true on a frame that starts the sound.
    int Frame(float dt, std::vector<std::string>* lines, int* alpha, bool* sound) {
        return modal->Lines(dt, lines, alpha, sound);
    }
};

TEST_F(ModalTest, AcknowledgementLineHeldBackThenFadesInAndPulses) {
    ASSERT_TRUE(modal->onShow.SetNative(&CountCall));
    Args a;
    a.w.WriteString("Title");
    a.w.WriteFloat(3);
    a.w.WriteString("Press accept");
    EXPECT_EQ(modal->CallFunction("Show", &a.c, nullptr), 0);
    // Show calls the handler itself, before any frame is drawn.
    EXPECT_EQ(g_calls, 1);
    // The 3 is the wait in seconds and not a number of empty lines: title and body are joined by
    // three newlines, which leaves two empty lines between them.
    EXPECT_STREQ(modal->text, "Title\n\n\nPress accept");
    std::vector<std::string> lines;
    int alpha = 0;
    bool sound = false;
    // 3 s: title and the empty lines, no last line.
    int n = 0;
    // 29 steps make 2.9 s, just inside the wait.
    for (int f = 0; f < 29; ++f) {
        n = Frame(0.1f, &lines, &alpha, &sound);
        EXPECT_FALSE(sound);
    }
    // The full four lines are counted even though only three are listed, so a layout by this count
    // does not jump when the last one appears.
    EXPECT_EQ(n, 4);
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_EQ(alpha, -1);
    Frame(0.1f, &lines, &alpha, &sound); // 3.0 s: the time is up
    Frame(0.1f, &lines, &alpha, &sound);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], "Press accept");
    // First shown frame played the sound; the alpha climbs over 0.7 s.
    int soundFrames = sound ? 1 : 0;
    int previous = alpha;
    EXPECT_LT(alpha, 255);
    for (int f = 0; f < 6; ++f) {
        Frame(0.1f, &lines, &alpha, &sound);
        EXPECT_GE(alpha, previous);
        previous = alpha;
    }
    EXPECT_EQ(alpha, 255);
    // One sound a pulse, every 5 s (never twice in a row).
    bool last = false;
    for (int f = 0; f < 100; ++f) {
        Frame(0.1f, &lines, &alpha, &sound);
        soundFrames += sound ? 1 : 0;
        EXPECT_FALSE(sound && last) << f;
        last = sound;
    }
    // One sound from the first shown frame and two from the 100 frames, which last 10 s and so
    // hold two pulses.
    EXPECT_EQ(soundFrames, 3);

    // Accept: hidden, texts cleared, the handler called.
    ASSERT_TRUE(modal->onAcceptMsg.SetNative(&CountCall));
    Args none;
    EXPECT_EQ(modal->CallFunction("Accept", &none.c, nullptr), 0);
    EXPECT_FALSE(modal->shown);
    EXPECT_STREQ(modal->text, "");
    EXPECT_EQ(g_calls, 2);
    // After Accept nothing is shown, and further frames report no lines.
    EXPECT_EQ(Frame(0.1f, &lines, &alpha, &sound), 0);
}

TEST_F(ModalTest, MembersArgumentsAndAcceptBeforeShow) {
    // Accept before any Show still calls the handler.
    const char* handler = "Menu.Accepted";
    EXPECT_EQ(modal->AccessAny("OnAccept", true, &handler, nullptr, nullptr), 1);
    const char* read = nullptr;
    EXPECT_EQ(modal->AccessAny("OnAccept", false, &read, nullptr, nullptr), 1);
    EXPECT_STREQ(read, "Menu.Accepted");
    ASSERT_TRUE(modal->onAcceptMsg.SetNative(&CountCall));
    // No message is up here, yet the handler runs: Accept does not depend on Show.
    modal->Accept();
    EXPECT_EQ(g_calls, 1);
    EXPECT_STREQ(modal->GetTypeName(), "CModalMsg");
    // Method probes, wrong letters and the read-only time.
    EXPECT_EQ(modal->CallFunction("Show", nullptr, nullptr), 1);
    Args wrong;
    wrong.w.WriteString("Title");
    // The lone text does not match the text, number, text that Show takes. The call returns 0 as a
    // good one would, so the shown flag is what tells.
    EXPECT_EQ(modal->CallFunction("Show", &wrong.c, nullptr), 0);
    EXPECT_FALSE(modal->shown);
    double t = 7;
    EXPECT_FALSE(modal->AccessFloat("TimeForAccept", &t, true));
    // NoHUD: shown with -0.1 and nothing drawn.
    GetScorerVars().NoHUD = 1;
    modal->Show("Title", 3, "Body");
    EXPECT_TRUE(modal->AccessFloat("TimeForAccept", &t, false));
    // The wait of 3 s is replaced by -0.1 under NoHUD. The 7 put into t earlier shows that the
    // read really wrote it.
    EXPECT_FLOAT_EQ(float(t), -0.1f);
    std::vector<std::string> lines;
    int alpha = 0;
    bool sound = false;
    EXPECT_EQ(Frame(0.1f, &lines, &alpha, &sound), 0);
    // Long texts are cut to their fields.
    GetScorerVars().NoHUD = 0;
    modal->Show(std::string(3000, 't').c_str(), 0, std::string(900, 'b').c_str());
    EXPECT_EQ(std::strlen(modal->title), 1535u);
    EXPECT_EQ(std::strlen(modal->body), 511u);
    // Title, three newlines and body would make 1535 + 3 + 511 = 2049 characters, so the joined
    // text is cut once more, to its own 2047.
    EXPECT_EQ(std::strlen(modal->text), 2047u);
}

TEST_F(ModalTest, YieldsToTheSystemMessages) {
    modal->Show("Title", 0, "Body");
    std::vector<std::string> lines;
    int alpha = 0;
    bool sound = false;
    // With a wait of 0 there are lines from the first frame, so a later 0 can only come from the
    // system messages.
    ASSERT_GT(Frame(0.1f, &lines, &alpha, &sound), 0);
    auto* saving = static_cast<cSGvar*>(FindGvar("SavingMsgStr"));
    saving->SetValue("Saving...");
    GetScorerVars().SavingMsg = 0; // no time left: the message is not up
    EXPECT_GT(Frame(0.1f, &lines, &alpha, &sound), 0);
    GetScorerVars().SavingMsg = 2;
    EXPECT_EQ(Frame(0.1f, &lines, &alpha, &sound), 0);
    // Emptied so that the disc message alone holds the modal back in the next check; SavingMsg is
    // still 2, but without a text it does not count.
    saving->SetValue("");
    static_cast<cSGvar*>(FindGvar("XBSwapDiscMsg"))->SetValue("Insert disc 2");
    EXPECT_EQ(Frame(0.1f, &lines, &alpha, &sound), 0);
}

// Network statistics ----------------------------------------------------------

TEST_F(InfoTest, NetStatsBarsFromDatagramsAndIgnoredSlots) {
    // The bars are a quarter of the datagram's length: 1024 gives 256 and 40 gives 10.
    auto* stats = Make<cNetStatsScorer>("Net", "NetStats");
    ASSERT_NE(stats, nullptr);
    sNetTransport t;
    t.lastReceiveSlot = 2;
    t.lastReceiveLength = 1024;
    t.lastSendSlot = 3;
    t.lastSendLength = 40;
    stats->TakeDatagrams(t, 5.0f);
    EXPECT_FLOAT_EQ(stats->receivedHeight[2], 256);
    EXPECT_EQ(stats->lastReceivedSize[2], 1024);
    EXPECT_FLOAT_EQ(stats->sentHeight[3], 10);
    // Taking a datagram sets its length to 0, so the same one is not counted again on the next
    // frame.
    EXPECT_EQ(t.lastReceiveLength, 0);
    EXPECT_EQ(t.lastSendLength, 0);
    // Slots outside the table (and -1, a sender that is no peer) are dropped.
    for (int slot : {16, -1, 1000}) {
        t.lastReceiveSlot = t.lastSendSlot = slot;
        t.lastReceiveLength = t.lastSendLength = 500;
        stats->TakeDatagrams(t, 6.0f);
        // A datagram with a bad slot is used up as well, or it would be looked at again on every
        // frame.
        EXPECT_EQ(t.lastReceiveLength, 0) << slot;
        EXPECT_EQ(t.lastSendLength, 0) << slot;
    }
    for (int i = 0; i < 16; ++i) {
        if (i != 2) {
            EXPECT_EQ(stats->receivedHeight[i], 0) << i;
        }
    }
    // Shrinking at 5 units per second while the graph is shown.
    GetLoadingSettings().ShowNetStatus = 1;
    layer->step = 0.1f;
    stats->Render(0);
    // One step of 0.1 s takes 0.5 off each bar: 256 to 255.5 and 10 to 9.5.
    EXPECT_FLOAT_EQ(stats->receivedHeight[2], 255.5f);
    EXPECT_FLOAT_EQ(stats->sentHeight[3], 9.5f);
    // Interval bars: capped at 50 in red, dark red below.
    uint32_t colour = 0;
    // 100 units for a second: 0.8 s would be 80 and is capped at 50, while the 0.3 s below gives
    // 30.
    EXPECT_FLOAT_EQ(cNetStatsScorer::IntervalBar(5.0f, 5.8f, &colour), 50);
    EXPECT_EQ(colour, 0xFFFF0000u);
    EXPECT_NEAR(cNetStatsScorer::IntervalBar(5.0f, 5.3f, &colour), 30, 1e-4);
    EXPECT_EQ(colour, 0xFF800000u);
}

TEST_F(InfoTest, NetStatsPingOnlyInClientMode) {
    auto* stats = Make<cNetStatsScorer>("Net", "NetStats");
    ASSERT_NE(stats, nullptr);
    GetLoadingSettings().ShowClientPing = 1;
    // The last print is global, so it is emptied first; text left by an earlier print would
    // otherwise look like a drawn ping.
    Font2DLastPrint().text[0] = 0;
    stats->Render(0); // no network mode
    EXPECT_STREQ(Font2DLastPrint().text, "");
    GetHudShellHooks().networkMode = [] { return true; };
    stats->Render(0); // network mode, but no client connection
    EXPECT_STREQ(Font2DLastPrint().text, "");
}

} // namespace

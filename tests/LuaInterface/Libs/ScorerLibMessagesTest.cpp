// The "Scorer" library's message, speech, quick-time-event and screen
// functions from Lua.
#include "LibTestMachine.h"

#include "LuaInterface/Libs/ScorerLib.h"
#include "hud/core/Scorer.h"
#include "hud/items/ChatScorer.h"
#include "hud/items/TextScorer.h"
#include "hud/minigames/QTEScorer.h"
#include "hud/settings/TextSettings.h"

#include <string>

namespace {

// Calls the message, speech and quick-time-event functions from Lua, then reads the layers, label,
// chat lines and event item directly to see what arrived. The total-time hook always returns 100,
// so no time passes by itself; fades and cinema move only by the step a test gives to Advance. The
// scorer system must be up before scripts call into it, and it is shut down after the script
// machine. Chat lines are reset separately in TearDown.
class ScorerLibMessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        GetHudShellHooks().appTotalTime = [] { return 100.0; };
        ASSERT_TRUE(InitScorerSystem());
        LuaInstallScorerLibrary();
        m.Start();
        ASSERT_NE(nullptr, m.L);
    }
    void TearDown() override {
        m.Stop();
        ShutdownScorerSystem();
        ResetChatLines();
        GetHudShellHooks() = sHudShellHooks();
    }
    LibTestMachine m;
};

TEST_F(ScorerLibMessagesTest, SpeechTimeAndSplitString) {
    // The three words take 0.6 longer than the minimum of 2 given for empty text.
    EXPECT_EQ("2.6", m.Eval("Scorer.SpeechTime('one two three')"));
    EXPECT_EQ("2", m.Eval("Scorer.SpeechTime('')"));
    EXPECT_EQ("", m.Eval("Scorer.SpeechTime(3)"));
    // Line feeds always end a line; at most 16 come back.
    EXPECT_EQ("16", m.Eval("#Scorer.SplitString(string.rep('word\\n', 20), 'Message', 300)"));
    EXPECT_EQ("a,b", m.Eval("table.concat(Scorer.SplitString('a\\nb', 'Message', 300), ',')"));
    // The text is cut to 1023 characters before the wrap.
    EXPECT_EQ("1023", m.Eval("string.len(Scorer.SplitString(string.rep('x', 2000), 'Message', 300)[1])"));
}

TEST_F(ScorerLibMessagesTest, FadeCinemaAndPopUpReachTheLayer) {
    EXPECT_EQ("", m.Eval("Scorer.Fade(0, Color(0, 0, 0, 0), Color(0, 0, 0, 255), 0)"));
    cScorer* layer = GetScorerLayer(0);
    // Colours are packed with alpha in the top byte, then red, green and blue. The zero duration
    // puts the end colour in place on the first step.
    EXPECT_EQ(layer->fade.Advance(0.02f), 0xFF000000u); // black at once, and kept
    EXPECT_EQ(layer->fade.Advance(10), 0xFF000000u);
    // Out-of-range components are clamped to a byte; a number that is not
    // finite refuses the call.
    m.Eval("Scorer.Fade(1, Color(0, 0, 0, 0), Color(400, -5, 0, 300), 0)");
    // 400 becomes 255, -5 becomes 0 and alpha 300 becomes 255, which packs to 0xFFFF0000.
    EXPECT_EQ(GetScorerLayer(1)->fade.Advance(0), 0xFFFF0000u);
    m.Eval("Scorer.Fade(1, Color(0, 0, 0, 0), Color(0/0, 0, 0, 255), 0)");
    // 0/0 is not a number in Lua. Had the call been accepted, the end colour would no longer be
    // this red, so the same value shows that the earlier fade was left alone.
    EXPECT_EQ(GetScorerLayer(1)->fade.Advance(0), 0xFFFF0000u);
    m.Eval("Scorer.SetCinema(0, 1, 0)");
    EXPECT_FLOAT_EQ(layer->cinema.Advance(0), 60);
    m.Eval("Scorer.PopUpMessage(2, 320, 100, 'Crypt', 3)");
    EXPECT_STREQ(GetScorerLayer(2)->popUp.text.c_str(), "Crypt");
    EXPECT_FLOAT_EQ(GetScorerLayer(2)->popUp.timeLeft, 3);
    // Layer 7 is refused quietly: the script gets no error to handle.
    EXPECT_EQ("", m.Eval("Scorer.PopUpMessage(7, 320, 100, 'Crypt', 3)"));
}

TEST_F(ScorerLibMessagesTest, MessagesLabelsChatAndValidRect) {
    m.Eval("Scorer.SetLabelText('Hello', 0)");
    EXPECT_STREQ(GetLabelText(), "Hello");
    m.Eval("Scorer.SetMsgText('Mind the gap', -1)");
    EXPECT_EQ("true", m.Eval("Scorer.MatchesCurrentMessageText('Mind the gap')"));
    EXPECT_EQ("false", m.Eval("Scorer.MatchesCurrentMessageText('other')"));
    m.Eval("Scorer.AddChatMsg(string.rep('c', 100), 255, 128, 0)");
    // The chat starts out reset, and the newest line goes into slot 15. Its text is cut from 100
    // characters to 79.
    EXPECT_EQ(std::string(GetChatLines()[15].text), std::string(79, 'c'));
    // 255, 128 and 0 pack to FF, 80 and 00; the top byte stays zero, unlike the fade colours.
    EXPECT_EQ(GetChatLines()[15].colour, 0x00FF8000u);
    EXPECT_EQ("4", m.Eval("select('#', Scorer.GetValidRect())"));
    EXPECT_EQ("", m.Eval("Scorer.SetConsole(1)"));
    EXPECT_EQ("", m.Eval("Scorer.ClearDebugLabels()"));
    EXPECT_EQ("1", m.Eval("Scorer.DrawLoadingMessage('.narration')"));
}

// The lookup checks the kind of item as well as its name, so these calls find nothing and must
// return without raising a Lua error.
TEST_F(ScorerLibMessagesTest, QuickTimeEventFunctionsFindNoItem) {
    // An item named "QTE" of another kind is not a quick-time-event item.
    ASSERT_EQ("1", m.Eval("Scorer.Add(0, 'QTE', 'Sprite')"));
    const char* const calls[] = {
        "Scorer.QTEIsSequenceOK()",
        "Scorer.QTEGetErrorsCurrentSequence()",
        "Scorer.QTELaunchSequence('UDLR')",
        "Scorer.QTESetIndicatorsFunctions('a', 'b', 'c', 'd')",
        "Scorer.QTESetOnWrongAction('f')",
    };
    for (const char* c : calls)
        EXPECT_EQ("", m.Eval(c)) << c;
}

TEST_F(ScorerLibMessagesTest, QuickTimeEventFunctionsReachTheItem) {
    ASSERT_EQ("1", m.Eval("Scorer.Add(0, 'QTE', 'QTE')"));
    cQTEScorer* q = FindQTEScorer(0);
    ASSERT_NE(q, nullptr);
    m.Eval("Scorer.QTESetShowTime(0.25)");
    EXPECT_FLOAT_EQ(q->showTime, 0.25f);
    // Cleared by hand so that the true value checked below can only come from the launch.
    q->restartPending = false;
    m.Eval("Scorer.QTELaunchSequence('UDLR')");
    EXPECT_EQ(q->sequence, "UDLR");
    EXPECT_TRUE(q->restartPending);
    EXPECT_EQ("false", m.Eval("Scorer.QTEIsSequenceOK()"));
    // The sequence counts as OK in mode 3 even before the item is complete.
    GetQTEVars().QTEMode = 3;
    EXPECT_EQ("true", m.Eval("Scorer.QTEIsSequenceOK()"));
    GetQTEVars().QTEMode = 1;
    // Outside mode 3 the answer is also true once the item is marked complete.
    q->complete = true;
    EXPECT_EQ("true", m.Eval("Scorer.QTEIsSequenceOK()"));
    // Given up, down, right, left.
    m.Eval("Scorer.QTESetIndicatorsFunctions('Lib.Up', 'Lib.Down', 'Lib.Right', 'Lib.Left')");
    EXPECT_STREQ(q->indicators[cQTEScorer::UP].GetName(), "Lib.Up");
    // Looked up by named index rather than by argument position, so mixing up right and left would
    // fail here.
    EXPECT_STREQ(q->indicators[cQTEScorer::RIGHT].GetName(), "Lib.Right");
    EXPECT_STREQ(q->indicators[cQTEScorer::LEFT].GetName(), "Lib.Left");
    m.Eval("Scorer.QTESetOnWrongAction('Lib.Wrong')");
    m.Eval("Scorer.QTESetOnRightSequence('Lib.Done')");
    EXPECT_STREQ(q->handlers[cQTEScorer::WRONG_ACTION].GetName(), "Lib.Wrong");
    EXPECT_STREQ(q->handlers[cQTEScorer::RIGHT_SEQUENCE].GetName(), "Lib.Done");
    // Set directly, as no keys are played in this test; the script then reads the count and resets
    // it.
    q->errors = 3;
    EXPECT_EQ("3", m.Eval("Scorer.QTEGetErrorsCurrentSequence()"));
    m.Eval("Scorer.QTEResetErrorsCurrentSequence()");
    EXPECT_EQ(q->errors, 0);
    m.Eval("Scorer.QTESequenceFailed()");
    EXPECT_TRUE(q->failed);
    EXPECT_EQ(GetQTEVars().isQTESuccess, 0);
    // Set back to 1 after the failure above, so the clear starts from a successful outcome.
    // Clearing empties the sequence but leaves the complete flag set earlier.
    GetQTEVars().isQTESuccess = 1;
    m.Eval("Scorer.QTEClearSequence()");
    EXPECT_EQ(q->sequence, "");
    EXPECT_TRUE(q->complete) << "the outcome is kept";
}

} // namespace

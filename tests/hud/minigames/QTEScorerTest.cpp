// The quick-time event: prompts in their slots, presses judged against the
// sequence, its handlers, the flash and its settings.
#include "../HudFixture.h"
#include "GvarTableCheck.h"

#include "FileSys/AbstractFile/AbstractFile.h"
#include "Global/Timer.h"
#include "Input/IDevice/InputActions.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/WorldClock.h"
#include "hud/minigames/MiniGames.h"
#include "hud/minigames/QTEScorer.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace qte_test {

// The log is a function-local static because the handlers below are plain functions with no
// fixture to write to; the fixture and each judged case empty it.
std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}
std::string& Indicated() {
    static std::string s;
    return s;
}
std::vector<sMiniGameDraw>& Draws() {
    static std::vector<sMiniGameDraw> draws;
    return draws;
}
void Right(cAbstractFile*) {
    Events().push_back("right");
}
// The argument is a 32-bit length followed by that many characters. A length outside 0 to 7 is not
// read as text, which keeps a byte free for the terminator in the eight-byte buffer; the event is
// then "wrong:" with nothing after it, as for length 0.
void Wrong(cAbstractFile* args) {
    int32_t n = 0;
    char text[8] = "";
    if (args->ReadInt32(&n) == 4 && n >= 0 && n < 8)
        args->Read(text, n);
    text[n >= 0 && n < 8 ? n : 0] = 0;
    Events().push_back(std::string("wrong:") + text);
}
void Done(cAbstractFile*) {
    Events().push_back("done");
}
void Failed(cAbstractFile*) {
    Events().push_back("failed");
}
// The letter is a template argument, so four distinct functions with no state of their own can be
// handed to SetNative.
template <char C> void Indicator(cAbstractFile*) {
    // Consecutive frames of one prompt count once.
    if (Indicated().empty() || Indicated().back() != C)
        Indicated() += C;
}
int& Inits() {
    static int n = 0;
    return n;
}
void Init(cAbstractFile*) {
    ++Inits();
}

// The settings, the press state, the action set and the draw trace are global, so they are saved
// or reset around each test; a value left behind would change how the next test's presses are
// judged.
struct QTETest : HudFixture {
    void SetUp() override {
        HudFixture::SetUp();
        Events().clear();
        Indicated().clear();
        Draws().clear();
        SetMiniGameDrawTrace([](const sMiniGameDraw& d) { Draws().push_back(d); });
        savedSet = GetCurrentActionSet();
        savedVars = GetQTEVars();
        QTEPressState() = sQTEPressState();
        Hold("");
    }
    void TearDown() override {
        Hold("");
        SetCurrentActionSet(savedSet);
        GetQTEVars() = savedVars;
        QTEInitFunc().Clear();
        QTEPressState() = sQTEPressState();
        SetMiniGameDrawTrace(nullptr);
        HudFixture::TearDown();
    }
    // The layer creates the item and keeps it, so the caller holds a plain pointer and removes the
    // item through MarkDelete and DeleteMarkedItems.
    cQTEScorer* Make() {
        auto* q = static_cast<cQTEScorer*>(layer->NewItem("QTE", "QTE", true, true));
        if (!q)
            return nullptr;
        q->handlers[cQTEScorer::RIGHT_ACTION].SetNative(&Right);
        q->handlers[cQTEScorer::WRONG_ACTION].SetNative(&Wrong);
        q->handlers[cQTEScorer::RIGHT_SEQUENCE].SetNative(&Done);
        q->handlers[cQTEScorer::WRONG_SEQUENCE].SetNative(&Failed);
        q->indicators[cQTEScorer::UP].SetNative(&Indicator<'U'>);
        q->indicators[cQTEScorer::DOWN].SetNative(&Indicator<'D'>);
        q->indicators[cQTEScorer::LEFT].SetNative(&Indicator<'L'>);
        q->indicators[cQTEScorer::RIGHT].SetNative(&Indicator<'R'>);
        return q;
    }
    // All four directions are written on each call, so what the string leaves out is released:
    // "UL" holds up and left together, "" lets go of everything. The two arrays must stay in the
    // same order.
    static void Hold(const std::string& held) {
        const char* names[4] = {"QTEUp", "QTEDown", "QTELeft", "QTERight"};
        const char letters[4] = {'U', 'D', 'L', 'R'};
        for (int i = 0; i < 4; ++i)
            FindAction("Inactive", names[i])->current[0] = held.find(letters[i]) != std::string::npos ? 1.0f : 0.0f;
    }
    // The clock moves before the render, so the item sees the new time, and the draws are emptied
    // in between so that they belong to this frame alone.
    void Frame(cQTEScorer* q, float dt) {
        GetWorldTimer()->Update(dt);
        Draws().clear();
        q->Render(0);
    }
    int savedSet = 0;
    QTEVars savedVars;
};

std::string Join(const std::vector<std::string>& v) {
    std::string out;
    for (const std::string& s : v)
        out += (out.empty() ? "" : ",") + s;
    return out;
}

// Six frames of 0.02 s at most make 0.12 s, so a show time of 0.5 s never gets past the first
// letter's slot. That is why "UD" answered at once completes while the indicator log holds just
// "U".
TEST_F(QTETest, SequencesJudgedFrameByFrame) {
    const struct Case {
        const char* name;
        const char* sequence;
        float show;
        int mode, ignorePost, set;
        const char* frames; // one word a frame of 0.02 s: the held directions, "-" none, "F" declare failed
        const char* events;
        int errors;
        bool complete;
        const char* indicated;
    } cases[] = {
        {"up then down early completes", "UD", 0.5f, 1, 1, ACTIONSET_INACTIVE, "U - D - -", "right,right,done", 0, true,
         "U"},
        {"a wrong press keeps the letter", "UD", 0.5f, 1, 1, ACTIONSET_INACTIVE, "L - U -", "wrong:L,right", 1, false,
         "U"},
        {"two held wait", "UD", 0.5f, 1, 1, ACTIONSET_INACTIVE, "UL UL U - -", "right,wrong:L", 1, false, "U"},
        {"holding is one press", "UU", 0.5f, 1, 1, ACTIONSET_INACTIVE, "U U U U -", "right", 0, false, "U"},
        {"a press after completion counts", "U", 0.5f, 1, 0, ACTIONSET_INACTIVE, "U - - D -", "right,done,wrong:", 1,
         true, "U"},
        {"a press after completion is ignored", "U", 0.5f, 1, 1, ACTIONSET_INACTIVE, "U - - D -", "right,done", 0, true,
         "U"},
        {"failed stops all", "UD", 0.5f, 1, 1, ACTIONSET_INACTIVE, "- F U - D", "failed", 0, false, "U"},
        {"other letters never complete", "Ux", 0.5f, 1, 1, ACTIONSET_INACTIVE, "U - D - R -", "right,wrong:D,wrong:R",
         2, false, "U"},
        {"mode 0 does nothing", "UD", 0.5f, 0, 1, ACTIONSET_INACTIVE, "U - D -", "", 0, false, ""},
        {"mode 3 works", "U", 0.5f, 3, 1, ACTIONSET_INACTIVE, "U - -", "right,done", 0, true, "U"},
        {"outside the Inactive set nothing", "UD", 0.5f, 1, 1, ACTIONSET_WALK, "U - D -", "", 0, false, ""},
        {"no show time: no prompt, presses judged", "UD", 0, 1, 1, ACTIONSET_INACTIVE, "U - D - -",
         "right,right,done", 0, true, ""},
        {"a show time not a number", "UD", std::nanf(""), 1, 1, ACTIONSET_INACTIVE, "U - -", "right", 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Events().clear();
        Indicated().clear();
        // The press state lives outside the item, so a new item does not start it afresh; the case
        // that ends with down held could otherwise pass that press on to the next.
        QTEPressState() = sQTEPressState();
        GetQTEVars().QTEMode = c.mode;
        GetQTEVars().QTEIgnorePostOkActions = c.ignorePost;
        GetQTEVars().isQTESuccess = 1;
        ASSERT_TRUE(SetCurrentActionSet(c.set));
        cQTEScorer* q = Make();
        ASSERT_NE(q, nullptr);
        q->showTime = c.show;
        q->QTELaunchSequence(c.sequence);
        std::istringstream words(c.frames);
        std::string w;
        while (words >> w) {
            // The failure is declared before the frame is rendered, and that frame has nothing
            // held, so the "U" and "D" after it are presses on an already failed sequence.
            if (w == "F") {
                q->QTESequenceFailed();
                w = "-";
            }
            Hold(w == "-" ? "" : w);
            Frame(q, 0.02f);
        }
        EXPECT_EQ(Join(Events()), c.events);
        EXPECT_EQ(q->errors, c.errors);
        EXPECT_EQ(q->complete, c.complete);
        EXPECT_EQ(Indicated(), c.indicated);
        // Mode 1 alone demands completion: in mode 0 nothing is judged, yet the answers still
        // count as OK.
        EXPECT_EQ(QTESequenceAnswersOK(q), c.complete || c.mode != 1);
        if (std::string(c.frames).find('F') != std::string::npos) {
            EXPECT_EQ(GetQTEVars().isQTESuccess, 0);
            EXPECT_TRUE(q->failed);
        }
        Hold("");
        q->MarkDelete();
        layer->DeleteMarkedItems(0);
    }
}

// Counted from the first frame, the steps fall at 0.43, 0.46, 0.49, 0.52, 0.93, 0.96 and 1.06 s.
// With slots of half a second a prompt is lit for 0.45 s, so U is gone at 0.46, D runs from 0.5 to
// 0.95 and nothing follows the last slot.
TEST_F(QTETest, PromptsShowInTheFirstNinetyPercentOfTheirSlots) {
    ASSERT_TRUE(SetCurrentActionSet(ACTIONSET_INACTIVE));
    cQTEScorer* q = Make();
    q->QTELaunchSequence("UD");
    Frame(q, 0.01f);
    const struct {
        float dt;
        const char* shown;
    } steps[] = {{0.43f, "U"}, {0.03f, ""}, {0.03f, ""}, {0.03f, "D"}, {0.41f, "D"}, {0.03f, ""}, {0.1f, ""}};
    for (const auto& s : steps) {
        Frame(q, s.dt);
        std::string shown;
        // Other draws such as the flash are passed over by name; a frame that is neither 1 nor 2
        // shows up as "?" and fails the comparison instead of vanishing.
        for (const sMiniGameDraw& d : Draws())
            if (std::string(d.what) == "qte")
                shown += d.frame == 1 ? "U" : d.frame == 2 ? "D" : "?";
        EXPECT_EQ(shown, s.shown) << s.dt;
    }
    // Cleared: nothing more drawn, the outcome kept.
    q->QTEClearSequence();
    Frame(q, 0.02f);
    EXPECT_TRUE(Draws().empty());
}

TEST_F(QTETest, ConstructionCopiesFramesAndCallsTheInitFunction) {
    ASSERT_TRUE(SetCurrentActionSet(ACTIONSET_INACTIVE));
    Inits() = 0;
    QTEInitFunc().SetNative(&Init);
    // Up is 9 when the item is built and 7 afterwards, and the prompt is still drawn with 9, so
    // the item keeps its own copy. The flash frame is changed to 6 after construction and drawn as
    // 6, so it is read late.
    GetQTEVars().QTESpriteUp = 9;
    GetQTEVars().QTEDeltaPosY = 100;
    cQTEScorer* q = Make();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(Inits(), 1);
    GetQTEVars().QTESpriteUp = 7;
    GetQTEVars().QTESpriteFlash = 6;
    q->QTELaunchSequence("U");
    // Cleared after the launch, so the 1 expected at the end was set while rendering.
    GetQTEVars().QTEDebug = 0;
    // The flash's alpha at chosen points of its quarter-second cycle.
    const struct {
        // r is the tick within a cycle of 256, and the alphas follow |r - 128| + 128 cut to eight
        // bits: 64 gives 192, 128 gives 128, 200 gives 200, while 0 gives 256, which wraps to 0.
        int r;
        uint32_t alpha;
    } points[] = {{0, 0}, {1, 255}, {64, 192}, {128, 128}, {200, 200}, {255, 255}};
    bool first = true;
    for (const auto& p : points) {
        // 512 s is a whole number of cycles at 1024 ticks a second, so the phase is r alone; the
        // half tick keeps the value off the border between two ticks.
        GetWorldTimer()->SetTime(512.0f + (float(p.r) + 0.5f) / 1024.0f);
        if (first) {
            Draws().clear();
            q->Render(0); // the launch starts here
            first = false;
        }
        Draws().clear();
        q->Render(0);
        ASSERT_EQ(Draws().size(), 2u) << p.r;
        EXPECT_STREQ(Draws()[0].what, "qteFlash");
        EXPECT_EQ(Draws()[0].colour >> 24, p.alpha) << p.r;
        EXPECT_EQ(Draws()[0].frame, 6);
        EXPECT_EQ(Draws()[0].rotate, 1);
        EXPECT_EQ(Draws()[1].frame, 9);
        EXPECT_EQ(Draws()[1].colour, 0xFFFFFFFFu);
        EXPECT_EQ(Draws()[1].x, 320);
        EXPECT_EQ(Draws()[1].y, 140);
    }
    EXPECT_EQ(GetQTEVars().QTEDebug, 1);
}

TEST_F(QTETest, SettingsTable) {
    const GvarRow rows[] = {
        {"QTEMode", GVAR_TYPE_INT, 0, "1"},
        {"QTEIgnorePostOkActions", GVAR_TYPE_INT, 0, "1"},
        {"QTEDebug", GVAR_TYPE_INT, 0, "1"},
        {"QTEBmpFile", GVAR_TYPE_STRING, 0, "2D/Veldane/PCQTE.alpha.tga"},
        {"QTEBmpFilePlus", GVAR_TYPE_STRING, 0, "2D/Veldane/X360QTE.alpha.tga"},
        {"QTESpriteUp", GVAR_TYPE_INT, 0, "1"},
        {"QTESpriteDown", GVAR_TYPE_INT, 0, "2"},
        {"QTESpriteLeft", GVAR_TYPE_INT, 0, "3"},
        {"QTESpriteRight", GVAR_TYPE_INT, 0, "4"},
        {"QTESpriteFlash", GVAR_TYPE_INT, 0, "5"},
        {"QTEDeltaPosX", GVAR_TYPE_FLOAT, 0, "240"},
        {"QTEDeltaPosY", GVAR_TYPE_FLOAT, 0, "140"},
        {"isQTESuccess", GVAR_TYPE_INT, 0, "1"},
        {"QTEInitFunc", GVAR_TYPE_FUNCTION, 0, nullptr},
    };
    CheckGvarTable(rows);
    EXPECT_STREQ(FindGvar("QTEMode")->GetDescriptor(),
                 "Quick Time Event in cutscenes (0: Inactive, 1:Normal, 3:Can't die)");
}

} // namespace qte_test

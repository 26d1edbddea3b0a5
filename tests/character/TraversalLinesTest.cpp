// Traversal lines: moves along wall lines, runes, jump tracks and shake
// falls, balance beams and the equilibrium natives, on a small network of
// segments the tests lay out.
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Actions/ActionTrack.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "FileSys/AbstractFile/FileMem.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Language/Language.h"
#include "Input/IDevice/ControlBindings.h"
#include "Input/IDevice/IDevice.h"
#include "Input/IDevice/InputActions.h"
#include "Input/IDevice/PcPad.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "LuaInterface/Functions/PyGvar.h"
#include "World/LineHelper.h"
#include "World/WorldTestUtil.h"
#include "character/WalkChar/Traversal.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

const float kLinesPi = 3.14159265f;

// The pad prompt's variables belong to the HUD, which this test does not link.
cSGvar g_prompt("PressTapNowMessage", "", 0, "Show the message desired...");
// The tests read this back after the events: -1 once "Begin" shows the prompt, 2 when the shake
// check finds the grip held, 0.5 after the equilibrium check.
cFGvar g_promptTime("PressTapNowRemainTime", -1.0f, 0, "Time to show de message...");

// One script call caught by the natives below. The recorder decides which fields carry data:
// "rune" fills object and number, "fall" fills object, "text" fills text, and the rest stay zero
// or empty.
struct sCall {
    std::string what;
    uint32_t object = 0;
    int number = 0;
    std::string text;
};
// The list is a function-local static, so it is built on first use and outlives each test. The
// fixture's SetUp empties it, and tests that loop over cases clear it again before each call.
std::vector<sCall>& Calls() {
    static std::vector<sCall> calls;
    return calls;
}
// Arguments come out of the stream in the order they went in, the script object id before the rune
// number. Swapping the two reads would swap the recorded fields without any error.
void RecordRune(cAbstractFile* args) {
    sCall c{"rune", 0, 0, ""};
    int32_t id = 0, n = 0;
    args->ReadInt32(&id);
    args->ReadInt32(&n);
    c.object = uint32_t(id);
    c.number = n;
    Calls().push_back(c);
}
void RecordFall(cAbstractFile* args) {
    int32_t id = 0;
    args->ReadInt32(&id);
    Calls().push_back({"fall", uint32_t(id), 0, ""});
}
// The buffer starts zeroed, so a read that writes nothing still leaves a terminated, empty text to
// record.
void RecordText(cAbstractFile* args) {
    char text[128] = {};
    args->ReadString(text, sizeof(text));
    Calls().push_back({"text", 0, 0, text});
}
// Registers the three natives from the constructor of a namespace-scope object, so the names exist
// before a test body binds them. The entries are handed over by address and therefore live in that
// static object, not on a stack. Scripts refer to the natives with a leading "!", as in
// "!TestFall".
struct LinesNatives {
    NativeScriptFuncEntry entries[3];
    LinesNatives() {
        RegisterNativeScriptFunc(&entries[0], "TestRune", &RecordRune);
        RegisterNativeScriptFunc(&entries[1], "TestFall", &RecordFall);
        RegisterNativeScriptFunc(&entries[2], "TestText", &RecordText);
    }
} g_linesNatives;

// Neither the lookup nor the cast is checked, so the name must belong to an existing variable that
// holds a script function.
cPy_Function& GvarFunction(const char* name) {
    return static_cast<cPyGvar*>(FindGvar(name))->GetFunction();
}

// Floor under the points the test lists (a line test hits when it passes one of them).
std::vector<V3D> g_floor;
// Stands in for the world's line test. Each point of g_floor acts as a patch reaching just under 1
// unit to either side in x and z, hit when the segment starts at or above it and ends at or below
// it. Just the start's x and z are compared, so this suits vertical probes. The first matching
// point in the list wins, not the highest, and the hit record is left unfilled. A miss returns the
// segment's end as the point.
bool FloorHit(const V3D& a, const V3D& b, V3D* point, sWorldLineHit*, unsigned) {
    for (const V3D& f : g_floor)
        if (std::fabs(a.x - f.x) < 1.0f && std::fabs(a.z - f.z) < 1.0f && a.y >= f.y && b.y <= f.y) {
            *point = f;
            return true;
        }
    *point = b;
    return false;
}

// Fixture with one character, "K", of the act class "Liner". A test lays its segments with Lay,
// puts the character on one with Hang, sets the input with Stick or Press, calls the function
// under test and then reads the line link, the playing action and the default loop.
class TraversalLines : public WorldTest {
protected:
    // The character class has to be installed before the world can create a WalkChar, and "Liner"
    // must be registered before SetActClass looks it up by name.
    void SetUp() override {
        WorldTest::SetUp();
        InstallWalkCharClass();
        Calls().clear();
        g_floor.clear();
        // The hook is global, so TearDown takes it out again. Without that, later tests would run
        // their line tests against g_floor.
        SetWorldLine3DTestHook(&FloorHit);
        cls = RegisterActClass("Liner");
        cls->ClimbX = 20.0f;
        // Comes back as a TimeToCheckClimb of 0.7 when the shake check drops the character.
        cls->HangFallTime = 0.7f;
        cls->DefAction = Add("Relax");
        // These actions exist in each test. Side moves, the move down and similar ones are missing
        // on purpose: a test that needs one adds it with its own displacement, so elsewhere a push
        // finds no such action to play.
        for (const char* name : {"HangWall",
                                 "Balance",
                                 "BalanceRun",
                                 "HangWallAttackInit",
                                 "HangWallToBalance",
                                 "BalanceFromHangWall",
                                 "BalanceToHangWall",
                                 "HangWallFromBalance",
                                 "BalanceRunInit",
                                 "BalanceDodge",
                                 "BalanceAttackInit",
                                 "HangWallShakeFall0",
                                 "HangWallShakeFall",
                                 "BalanceShakeFall",
                                 "WhipFallHit",
                                 "HangWallLookRightInit",
                                 "HangWallLookRight",
                                 "BalanceTurn",
                                 "EquilibriumNoise",
                                 "Let",
                                 "Turned",
                                 "Run",
                                 "RunTurn",
                                 "Step",
                                 "StepTurn",
                                 "Other"})
            Add(name);
        cls->FindAction("HangWall")->isLoop = 1;
        cls->FindAction("Balance")->isLoop = 1;
        lines = world->GetLineHelperManager();
        // The event functions find the character by this name, which is why the tests pass "K" to
        // them.
        w = static_cast<cWalkCharEntity*>(world->CreateEntity("K", 0, 200, 0, EntityType::WalkChar));
        w->SetActClass("Liner");
    }
    // Script bindings, the language table, the pad state and the line hook are global and would
    // leak into the next test. The equilibrium callback in particular stays bound after it has
    // been called, so it has to be cleared by hand here.
    void TearDown() override {
        GvarFunction("CallAfterShakeFall").Clear();
        GvarFunction("CheckEquilibriumCallback").Clear();
        SetWorldLine3DTestHook(nullptr);
        WorldTest::TearDown();
        UnregisterActClasses();
        ClearLanguage();
        SetPCPadConnected(0);
    }
    // The displacement runs along the character's own x axis and is zero by default. Only moves
    // whose reach matters to a test are given one.
    cActionMove* Add(const char* name, float dx = 0.0f) {
        cActionMove* a = cls->CreateAction(name);
        a->IgnoreFloor = 1;
        a->Displacement = V3D(dx, 0.0f, 0.0f);
        return a;
    }
    // Segments between pairs of points, each with its kind.
    void Lay(const std::vector<std::pair<V3D, V3D>>& pairs, const std::vector<int>& kinds) {
        lines->Groups().Resize(1);
        cLineHelperNodeGroup* g = lines->Groups().GetItem(0);
        // Shared points share a node, so connected segments meet.
        std::vector<V3D> points;
        // Returns the index of a point already within 0.001 of p, or appends p. It hands out
        // indices because the nodes themselves do not exist until the group is resized below.
        auto node = [&](const V3D& p) {
            for (size_t i = 0; i < points.size(); ++i)
                if ((points[i] - p).Length() < 1e-3f)
                    return int(i);
            points.push_back(p);
            return int(points.size()) - 1;
        };
        std::vector<std::pair<int, int>> ends;
        for (const auto& p : pairs)
            ends.push_back({node(p.first), node(p.second)});
        // The group gets its final size before any segment takes a pointer to one of its nodes.
        // Resizing later could leave those pointers dangling.
        g->Resize(int(points.size()));
        for (size_t i = 0; i < points.size(); ++i)
            g->GetItem(int(i))->position = points[i];
        // Nodes and kind are the only things written per segment. Tests set info, active, prevLine
        // and nextLine themselves after laying the network.
        lines->Segments().Resize(int(pairs.size()));
        for (size_t i = 0; i < pairs.size(); ++i) {
            cLineHelperSegment* s = lines->Segments().GetItem(int(i));
            s->SetNodes(g->GetItem(ends[i].first), g->GetItem(ends[i].second));
            s->type = kinds[i];
        }
    }
    cLineHelperSegment* Seg(int i) { return lines->Segments().GetItem(i); }
    // Puts the character directly on a line with its loop running, skipping the catching moves.
    // LinePos is a fraction of the segment, so 0.5 on a 400-long line is 200 from either end.
    // AddFactor is zeroed so that no blend from an earlier case is left, but DeltaAngle is not
    // touched: a test that depends on the facing must set it after this call.
    void Hang(int index, float pos, const char* loop) {
        cLineLinker& l = w->LineLink;
        l.LineIdx = l.PrevLineIdx = index;
        l.LinePos = pos;
        l.Radius = 20.0f;
        l.AddFactor = 0.0f;
        w->GetActCtrl()->SetDefLoop(loop, true);
        w->GetActCtrl()->PlayAction(loop, true, 1.0f);
    }
    // Positive walk means forward or up and positive str means right. Both values stay in force
    // until the next call, also across a new Hang.
    void Stick(float walk, float str) {
        w->GetControl().Walk = walk;
        w->GetControl().Str = str;
    }
    // Sets the held state of a button and nothing else. Latched presses live in FlagPress, and the
    // tests that need one set its bit directly.
    void Press(int button, bool on = true) { w->GetControl().buttons[button].now = on ? 1 : 0; }
    std::string Playing() const { return w->GetActCtrl()->GetChannelActionName(0); }
    std::string Loop() const { return w->GetActCtrl()->GetDefLoopName(); }

    cActClass* cls = nullptr;
    cLineHelperManager* lines = nullptr;
    cWalkCharEntity* w = nullptr;
};

// Wall lines ---------------------------------------------------------------------------------

TEST_F(TraversalLines, SideMovesNeedRoomBeforeTheLinesEnd) {
    // A 400-long wall line; moves of 100 to the right with the radius 20 kept from its end.
    Lay({{V3D(0, 200, 0), V3D(400, 200, 0)}}, {0});
    // Both moves have the same displacement, so the choice between them can depend on the room
    // alone.
    Add("HangWallRight", 100.0f);
    Add("HangWallSoftRight", 100.0f);
    // The travelled distance is the room less the radius of 20. The cases put the limit for a full
    // move between 30 and 80 units and the limit for the soft move between 9 and 30.
    struct Case {
        float room;
        const char* played;
    } cases[] = {
        {100.0f, "HangWallRight"},    // 80 travelled: a full move
        {50.0f, "HangWallSoftRight"}, // 30 travelled: only the soft one
        {29.0f, "HangWall"},          // 9 travelled: neither
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.room);
        // Turns the room into a line position: 100 gives 1 - 100/400 = 0.75, 50 gives 0.875 and 29
        // gives 0.9275.
        Hang(0, 1.0f - k.room / 400.0f, "HangWall");
        Stick(0.0f, 1.0f);
        UpdateHangWall(w);
        EXPECT_EQ(Playing(), k.played);
        EXPECT_EQ(w->LineLink.LineIdx, 0);
    }
}

// No "HangWallRight" exists here, so the push cannot start a side move. The kind 2 of the second
// segment marks the jump line, and it has to share a node with the first for the two to connect.
TEST_F(TraversalLines, AJumpLineBeyondTheEndOffersTheLook) {
    // The right push runs towards the start node, where a jump line joins.
    Lay({{V3D(0, 200, 0), V3D(400, 200, 0)}, {V3D(-200, 200, 0), V3D(0, 200, 0)}}, {0, 2});
    Hang(0, 0.5f, "HangWall");
    Stick(0.0f, 1.0f);
    UpdateHangWall(w);
    EXPECT_EQ(Loop(), "HangWallLookRight");
    EXPECT_EQ(Playing(), "HangWallLookRightInit");
    // A disabled jump line offers nothing.
    Seg(1)->active = false;
    // Hanging anew puts "HangWall" back as the default loop. Otherwise the look loop chosen in the
    // first half would still be set and hide the result.
    Hang(0, 0.5f, "HangWall");
    UpdateHangWall(w);
    EXPECT_EQ(Loop(), "HangWall");
}

// Position, push and available move are the same in both cases and only the segment's kind
// changes. Kind 0 leads to the side move, while on a jump line, kind 2, the event leaves the hang
// loop playing.
TEST_F(TraversalLines, TheHangEventHandsWallLinesAndBeamsOnAndIgnoresOtherKinds) {
    Lay({{V3D(0, 200, 0), V3D(400, 200, 0)}, {V3D(400, 200, 0), V3D(800, 200, 0)}}, {0, 2});
    Add("HangWallRight", 100.0f);
    struct Case {
        int kind;
        const char* played;
    } cases[] = {{0, "HangWallRight"}, {2, "HangWall"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        Seg(0)->type = k.kind;
        Hang(0, 0.5f, "HangWall");
        Stick(0.0f, 1.0f);
        HangEvent("K", "");
        EXPECT_EQ(Playing(), k.played);
    }
}

// At 0.9 of 400 there are 40 units left, 20 after the radius, which is less than the loop's step
// of 100. At 0.5 the remaining 180 are enough. The parameter "UStop" ends in the action "Stop",
// the name without its first letter.
TEST_F(TraversalLines, ALoopingMoveStopsWhereTheLineRunsOut) {
    Lay({{V3D(0, 200, 0), V3D(400, 200, 0)}}, {0});
    cActionMove* loop = Add("HangWallRun", 100.0f);
    loop->isLoop = 1;
    loop->CheckClimb = 1;
    Add("Stop");
    struct Case {
        float pos;
        bool grip;
        const char* played;
    } cases[] = {
        {0.5f, false, "HangWallRun"}, // room for the next step: the loop goes on
        {0.9f, false, "Stop"},        // 40 left with the radius 20 kept: stopped
        {0.5f, true, "Stop"},         // gripping on a line stops at once
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pos);
        Hang(0, k.pos, "HangWall");
        Press(sWalkCharControl::B_GRIP, k.grip);
        // Hang has just started the plain loop, so the moving loop is played over it to give the
        // event something to stop.
        w->GetActCtrl()->PlayAction("HangWallRun", true, 1.0f);
        StopLoopEvent("K", "UStop");
        EXPECT_EQ(Playing(), k.played);
    }
}

// A latched press has three outcomes here. It is kept while an ordinary action plays, it is used
// up when the hang loop is playing and the attack starts, and it is discarded under an action of
// high priority.
TEST_F(TraversalLines, TheRuneAttackWaitsForThePlainHangLoop) {
    Lay({{V3D(0, 200, 0), V3D(400, 200, 0)}}, {0});
    Seg(0)->info = "RUNE=12";
    Hang(0, 0.5f, "HangWall");
    sWalkCharControl& c = w->GetControl();
    // Bit 15 is the latched attack press. IsFlagBitSet(15) afterwards tells whether it still waits
    // or has been consumed.
    c.FlagPress |= 1u << 15;
    w->GetActCtrl()->PlayAction("Other", true, 1.0f);
    UpdateHangWall(w);
    EXPECT_TRUE(c.IsFlagBitSet(15));
    EXPECT_EQ(Playing(), "Other");
    w->GetActCtrl()->PlayAction("HangWall", true, 1.0f);
    UpdateHangWall(w);
    EXPECT_FALSE(c.IsFlagBitSet(15));
    EXPECT_EQ(Playing(), "HangWallAttackInit");
    // A busy action of high priority drops the press.
    cls->FindAction("Other")->PriorityLevel = 11;
    // The same action let the press wait before its priority was raised to 11, so the priority
    // alone makes the difference.
    w->GetActCtrl()->PlayAction("Other", true, 1.0f);
    c.FlagPress |= 1u << 15;
    UpdateHangWall(w);
    EXPECT_FALSE(c.IsFlagBitSet(15));
}

// prevLine is the index of the line below. The world has segments 0 and 1, so 99 and -5 lie
// outside the list and must be refused before they are used as an index, while 1 is refused only
// as long as that segment is inactive.
TEST_F(TraversalLines, DownToALineBelowOnlyWhenItIsAnEnabledLineOfTheWorld) {
    Lay({{V3D(0, 200, 0), V3D(400, 200, 0)}, {V3D(0, 100, 0), V3D(400, 100, 0)}}, {0, 0});
    Add("HangWallDown");
    struct Case {
        int prev;
        bool active;
        int expected;
    } cases[] = {{1, false, 0}, {99, true, 0}, {-5, true, 0}, {1, true, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.prev);
        Seg(0)->prevLine = k.prev;
        Seg(1)->active = k.active;
        Hang(0, 0.5f, "HangWall");
        Stick(-1.0f, 0.0f);
        UpdateHangWall(w);
        EXPECT_EQ(w->LineLink.LineIdx, k.expected);
        EXPECT_EQ(Playing(), k.expected == 1 ? "HangWallDown" : "HangWall");
    }
}

// The move has two phases. The first switches to the beam with smoothing off, and the second is
// started by the onFactorZero callback, which turns smoothing on.
TEST_F(TraversalLines, UpOntoABeamRisesAndThenSlidesOntoIt) {
    Lay({{V3D(0, 200, 0), V3D(400, 200, 0)}, {V3D(0, 300, 0), V3D(400, 300, 0)}}, {0, 1});
    Seg(0)->nextLine = 1;
    Hang(0, 0.5f, "HangWall");
    // The yaw is 0.3 radians short of a quarter turn. Snapping has to round that remainder away,
    // so DeltaAngle is expected to be 0 and not -0.3.
    w->SetAnglesNoInterp(V3D(0.0f, 1.5707964f - 0.3f, 0.0f));
    Stick(1.0f, 0.0f);
    UpdateHangWall(w);
    cLineLinker& l = w->LineLink;
    EXPECT_EQ(l.LineIdx, 1);
    EXPECT_EQ(Playing(), "BalanceFromHangWall");
    EXPECT_EQ(Loop(), "Balance");
    // The yaw relative to the beam, snapped to a quarter turn.
    EXPECT_NEAR(l.DeltaAngle, 0.0f, 1e-5f);
    EXPECT_FALSE(l.bSmootFactor);
    EXPECT_EQ(l.Radius, 20.0f);
    EXPECT_EQ(l.DeltaPos.y, w->GetFloorDist());
    ASSERT_TRUE(l.onFactorZero.IsSet());
    // Runs the second phase by hand instead of stepping time until the factor reaches zero. The
    // callback takes the character as its argument, so it is pushed before the call.
    l.onFactorZero.PushObject(w);
    l.onFactorZero.Call(true);
    EXPECT_TRUE(l.bSmootFactor);
    EXPECT_EQ(l.AddTime, 0.4f);
    // In the first phase only the height of DeltaPos was checked. Now x and z must be zero too,
    // which centres the character on the beam.
    EXPECT_EQ(l.DeltaPos, V3D(0.0f, w->GetFloorDist(), 0.0f));
}

// The drop depends on JumpAble at the moment of the second kind of call. A value of 2, set by the
// call with (false, true), goes back to 0 without a fall, while a value of 1 lets go of the line.
TEST_F(TraversalLines, AJumpTrackOnlyDropsACharacterThatReachedTheJumpLine) {
    Lay({{V3D(0, 200, 0), V3D(400, 200, 0)}}, {0});
    GvarFunction("CallAfterShakeFall").SetFunc("!TestFall");
    Hang(0, 0.5f, "HangWall");
    HangJumpSwitchTrack(w, false, true);
    EXPECT_EQ(w->LineLink.JumpAble, 2);
    HangJumpSwitchTrack(w, true, false);
    EXPECT_EQ(w->LineLink.JumpAble, 0);
    EXPECT_EQ(w->LineLink.LineIdx, 0);
    EXPECT_TRUE(Calls().empty());
    // State 1 is written directly, so the test needs no jump line and no movement to reach it.
    w->LineLink.JumpAble = 1;
    HangJumpSwitchTrack(w, true, false);
    EXPECT_EQ(w->LineLink.LineIdx, -1);
    EXPECT_EQ(w->LineLink.JumpAble, 0);
    // Holds the climb probe off for a while, so the falling character does not catch the line
    // again at once.
    EXPECT_EQ(w->TimeToCheckClimb, 2.0f);
    EXPECT_EQ(Playing(), "WhipFallHit");
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].object, w->GetScriptObjectId());
    // One-shot: the next fall calls nothing until a script binds it again.
    EXPECT_FALSE(GvarFunction("CallAfterShakeFall").IsSet());
}

// The held case has to come first: the drop takes the character off the line, and the second check
// needs it still hanging there.
TEST_F(TraversalLines, TheShakeCheckKeepsAGrippingCharacter) {
    Lay({{V3D(0, 200, 0), V3D(400, 200, 0)}}, {0});
    Hang(0, 0.5f, "HangWall");
    Press(sWalkCharControl::B_GRIP);
    ShakeFallEvent("K", "Check");
    EXPECT_EQ(g_promptTime.GetValue(), 2.0f);
    EXPECT_EQ(w->LineLink.LineIdx, 0);
    EXPECT_EQ(Playing(), "HangWall");
    Press(sWalkCharControl::B_GRIP, false);
    ShakeFallEvent("K", "Check");
    EXPECT_EQ(w->LineLink.LineIdx, -1);
    EXPECT_EQ(Playing(), "HangWallShakeFall0");
    EXPECT_EQ(Loop(), "WhipFallHit");
    EXPECT_EQ(w->TimeToCheckClimb, 0.7f);
}

// The digits after "RUNE=" are read up to the first other character: "7x" gives 7 and no digits
// give 0, which still counts as a rune. Text without the prefix, or a character on no line, makes
// no call.
TEST_F(TraversalLines, TheRuneNumberIsPassedOnOnlyFromARuneSegment) {
    Lay({{V3D(0, 200, 0), V3D(400, 200, 0)}}, {0});
    struct Case {
        const char* info;
        bool onLine;
        int calls;
        int number;
    } cases[] = {{"RUNE=12", true, 1, 12},
                 {"RUNE=", true, 1, 0},
                 {"RUNE=7x", true, 1, 7},
                 {"chapel wall", true, 0, 0},
                 {"RUNE=12", false, 0, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.info);
        Calls().clear();
        Seg(0)->info = k.info;
        Hang(0, 0.5f, "HangWall");
        if (!k.onLine)
            w->LineLink.LineIdx = -1;
        RuneDamage("K", "!TestRune");
        // A fatal check, because the next lines index the first call and would read past an empty
        // list.
        ASSERT_EQ(int(Calls().size()), k.calls);
        if (k.calls) {
            EXPECT_EQ(Calls()[0].object, w->GetScriptObjectId());
            EXPECT_EQ(Calls()[0].number, k.number);
        }
    }
    // A name that finds no walking character does nothing.
    Calls().clear();
    RuneDamage("Nobody", "!TestRune");
    EXPECT_TRUE(Calls().empty());
}

// In the table a tab separates the key from its text and a newline ends the entry. The file object
// is given the string's own memory, so the string has to stay alive and unchanged while it is
// read.
TEST_F(TraversalLines, ThePromptNamesTheGripKeyOnlyWithoutAPad) {
    std::string table = "Zuvoz_Hold_Trigger\tHold [] on\nLong\t" + std::string(120, 'x') + "[]\nPlain\tHold on\n";
    cFileMem file(&table[0], int(table.size()), 0);
    ASSERT_EQ(file.Open("lang", FILE_MODE_READ), 1);
    ASSERT_TRUE(LoadLanguageFile("Test", &file));
    CreateInputDevices();
    ASSERT_EQ(AssignControlBinding("Kb", "G", 0, "Walk", "Grip"), 0);
    // The key's name is read back from the binding, so the expected text does not depend on how
    // the key is displayed.
    const std::string key = GetActionControlName(0, "Walk", "Grip", "Kb", false, false).c_str();
    // An empty name would give "Hold [] on", the same text as with a pad, and the comparison would
    // prove nothing.
    ASSERT_FALSE(key.empty());
    SetPCPadConnected(0);
    EXPECT_EQ(GripPromptText("Zuvoz_Hold_Trigger"), "Hold [" + key + "] on");
    EXPECT_EQ(GripPromptText("Plain"), "Hold on");
    // Within the prompt's 100 characters.
    EXPECT_EQ(GripPromptText("Long"), std::string(99, 'x'));
    SetPCPadConnected(1);
    EXPECT_EQ(GripPromptText("Zuvoz_Hold_Trigger"), "Hold [] on");
    // "Begin" shows it until changed and forgets an earlier grip press.
    Lay({{V3D(0, 200, 0), V3D(400, 200, 0)}}, {0});
    Hang(0, 0.5f, "HangWall");
    // Bit 17 is the latched grip press. Left set, it would count for the new prompt although it
    // was made before it.
    w->GetControl().FlagPress |= 1u << 17;
    ShakeFallEvent("K", "Begin");
    EXPECT_STREQ(g_prompt.GetValue(), "Hold [] on");
    EXPECT_EQ(g_promptTime.GetValue(), -1.0f);
    EXPECT_FALSE(w->GetControl().IsFlagBitSet(17));
    ResetAllBindings();
    ShutdownInputDevices();
}

// The second argument has 9 + 130 = 139 characters. Cut short it would still begin with a valid
// function name, so the empty call list shows that it is refused whole. The call goes through the
// script function because the length check sits where the native reads its arguments.
TEST_F(TraversalLines, EventTextsLongerThanTheirBufferAreRefused) {
    Lay({{V3D(0, 200, 0), V3D(400, 200, 0)}}, {0});
    Seg(0)->info = "RUNE=12";
    Hang(0, 0.5f, "HangWall");
    cPy_Function f;
    ASSERT_TRUE(f.SetFunc("!HangRuneDamage"));
    f.PushString("K");
    f.PushString(("!TestRune" + std::string(130, ' ')).c_str());
    f.Call(false);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(CountLines("ERROR : ReadString: length"), 1);
    // The arguments are pushed again for the second call. That it succeeds shows that the refused
    // call left nothing behind in the function object.
    f.PushString("K");
    f.PushString("!TestRune");
    f.Call(false);
    EXPECT_EQ(Calls().size(), 1u);
}

// Balance beams ------------------------------------------------------------------------------

class Beam : public TraversalLines {
protected:
    void SetUp() override {
        TraversalLines::SetUp();
        // The beam runs from z 200 to z -200: its end-to-start direction is the view's yaw 0.
        // A wall line parallel below, one perpendicular above.
        Lay({{V3D(0, 100, 200), V3D(0, 100, -200)},
             {V3D(50, 0, 200), V3D(50, 0, -200)},
             {V3D(-200, 200, 0), V3D(200, 200, 0)}},
            {1, 0, 0});
        // Index 1 is the line below and index 2 the line above. The balance moves look for a wall
        // line through these two links.
        Seg(0)->prevLine = 1;
        Seg(0)->nextLine = 2;
        Hang(0, 0.5f, "Balance");
        // The stick is read relative to the view, so the view is fixed at zero angles to give each
        // push a known direction along or across the beam.
        w->SetJustViewAng(V3D());
    }
};

TEST_F(Beam, TheStickIsReadInTheBeamsFrame) {
    Stick(1.0f, 0.0f);
    UpdateBalance(w);
    EXPECT_EQ(w->LineLink.DeltaAngle, 0.0f);
    EXPECT_EQ(Playing(), "BalanceRunInit");
    EXPECT_EQ(Loop(), "BalanceRun");
    // Right: the parallel line below.
    Hang(0, 0.5f, "Balance");
    Stick(0.0f, 1.0f);
    UpdateBalance(w);
    EXPECT_EQ(w->LineLink.LineIdx, 1);
    EXPECT_EQ(Playing(), "HangWallFromBalance");
    EXPECT_EQ(Loop(), "HangWall");
    // On the wall the character no longer looks along the line but is turned a quarter from it.
    EXPECT_NEAR(w->LineLink.DeltaAngle, -kLinesPi / 2, 1e-6f);
    // Left asks for a parallel line above, and the one above is perpendicular.
    Hang(0, 0.5f, "Balance");
    Stick(0.0f, -1.0f);
    UpdateBalance(w);
    EXPECT_EQ(w->LineLink.LineIdx, 0);
    // The camera of view 0 turned by a quarter makes the same right push run along the beam.
    cEntity* cam = world->CreateEntity("ViewCam", 0, 0, 0, EntityType::Cam);
    ASSERT_NE(cam, nullptr);
    world->SetCamera(0, "ViewCam");
    // The character's own view angles are still zero, so the changed meaning of the push comes
    // from the camera.
    static_cast<cCamControl*>(cam)->GetCamera()->angles = V3D(0.0f, -kLinesPi / 2, 0.0f);
    Stick(0.0f, 1.0f);
    UpdateBalance(w);
    EXPECT_EQ(w->LineLink.LineIdx, 0);
    EXPECT_EQ(Playing(), "BalanceRunInit");
}

// Without a "TurnLink" track on the playing action a backward push is ignored. With one, the item
// covering the current time names the turn action, and the push plays it.
TEST_F(Beam, AReversalTurnsOnlyThroughTheTurnLink) {
    Stick(-1.0f, 0.0f);
    UpdateBalance(w);
    EXPECT_EQ(Playing(), "Balance");
    EXPECT_EQ(w->LineLink.DeltaAngle, 0.0f);
    cActionTrack* link = cls->FindAction("Balance")->GetTracks().AddTrack("TurnLink");
    // One item lies between two keys, here from 0 to 1000, so the link is open from the start of
    // the action.
    link->Resize(1);
    link->SetKey(0, 0);
    link->SetKey(1, 1000);
    link->GetItem(0)->Info = "BalanceTurn";
    w->GetActCtrl()->PlayAction("Balance", true, 1.0f);
    UpdateBalance(w);
    EXPECT_EQ(Playing(), "BalanceTurn");
    EXPECT_EQ(Loop(), "BalanceRun");
    // The turn's end flips the facing on the line.
    BalanceEndTurn("K");
    EXPECT_NEAR(w->LineLink.DeltaAngle, kLinesPi, 1e-5f);
    EXPECT_EQ(Playing(), "BalanceRun");
}

// The target facing of 0 is taken over at once in both cases. A quarter turn is carried on as
// DeltaAngleAdd, starting at full weight, so the turn can fade in over 0.25. A difference of about
// 0.147, just under pi/20 = 0.157, is dropped without a blend.
TEST_F(Beam, SmallDifferencesAreBlendedAndTinyOnesLeftAlone) {
    struct Case {
        float facing;
        bool blended;
    } cases[] = {{kLinesPi / 2, true}, {kLinesPi / 20 - 0.01f, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.facing);
        Hang(0, 0.5f, "Balance");
        w->LineLink.DeltaAngle = k.facing;
        Stick(1.0f, 0.0f);
        UpdateBalance(w);
        EXPECT_EQ(w->LineLink.AddFactor, k.blended ? 1.0f : 0.0f);
        if (k.blended) {
            EXPECT_EQ(w->LineLink.AddTime, 0.25f);
            EXPECT_NEAR(w->LineLink.DeltaAngleAdd, k.facing, 1e-6f);
        }
        EXPECT_EQ(w->LineLink.DeltaAngle, 0.0f);
    }
}

// At position 0 there is no beam left to run along, so the forward push looks for a wall line
// across it. This move has its own action, "BalanceToHangWall", while the sideways change to a
// parallel line plays "HangWallFromBalance".
TEST_F(Beam, ABlockedRunTriesThePerpendicularLines) {
    // At the start node, facing it: the run is blocked and the line above crosses the beam.
    Hang(0, 0.0f, "Balance");
    Stick(1.0f, 0.0f);
    UpdateBalance(w);
    EXPECT_EQ(w->LineLink.LineIdx, 2);
    EXPECT_EQ(Playing(), "BalanceToHangWall");
}

// A line at exactly 45 or 135 degrees is neither parallel nor perpendicular, so it is refused
// whichever of the two the last argument asks for. This Lay replaces the network from SetUp.
TEST_F(Beam, SwitchingRefusesExactDiagonals) {
    for (float x : {200.0f, -200.0f}) {
        SCOPED_TRACE(x);
        // 45 and 135 degrees from the beam's yaw.
        Lay({{V3D(0, 100, -200), V3D(0, 100, 200)}, {V3D(0, 0, 0), V3D(x, 0, 200)}}, {1, 0});
        Seg(0)->prevLine = 1;
        Hang(0, 0.5f, "Balance");
        EXPECT_FALSE(SwitchBalanceWall(w, false, true));
        EXPECT_FALSE(SwitchBalanceWall(w, false, false));
        EXPECT_EQ(w->LineLink.LineIdx, 0);
    }
}

// Equilibrium ------------------------------------------------------------------------------

TEST_F(TraversalLines, TheEquilibriumTestReportsTheLeftFirst) {
    GvarFunction("CheckEquilibriumCallback").SetFunc("!TestText");
    // Facing +z at the origin: the left side (+90 degrees) is at x 50.
    struct Case {
        // Floor patches for FloorHit. They lie at x 50 and -50, where the side probes come down,
        // since a patch reaches less than 1 unit around its point.
        std::vector<V3D> floor;
        const char* parameter;
        // Null means that the callback must not be called at all, which differs from a call with
        // an empty text.
        const char* reported;
    } cases[] = {
        {{}, "N", "EquilibriumNoiseLeft"},
        {{V3D(50, 0, 0)}, "N", "EquilibriumNoiseRight"},
        {{V3D(50, 0, 0), V3D(-50, 0, 0)}, "N", nullptr},
        {{V3D(50, 0, 0)}, "L", "EquilibriumNoise"},
        {{V3D(50, 0, 0)}, "R", nullptr},
        {{}, "X", nullptr},
    };
    // Stands 100 above the patches at height 0, so a downward probe starts above them and can
    // cross them.
    w->SetPosition(V3D(0, 100, 0));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.parameter);
        g_floor = k.floor;
        Calls().clear();
        CheckEquilibrium("K", k.parameter);
        ASSERT_EQ(Calls().size(), k.reported ? 1u : 0u);
        if (k.reported) {
            EXPECT_EQ(Calls()[0].text, k.reported);
        }
    }
    // The binding stays.
    EXPECT_TRUE(GvarFunction("CheckEquilibriumCallback").IsSet());
}

// "Begin" puts the scene's function into the grip's slot 0 and remembers the player's, and "Check"
// puts the player's back. The first "Check" has no such memory to restore, so it must leave the
// slot alone.
TEST_F(TraversalLines, TheEquilibriumGripCheckLetsGoBelowHalf) {
    cInputAction* grip = FindAction("Walk", "Grip");
    ASSERT_NE(grip, nullptr);
    grip->slotCallback[0].SetFunc("Player.Grip");
    // "Check" without "Begin" leaves the player's binding.
    EquilibriumHangFall("K", "Check Other");
    EXPECT_STREQ(grip->slotCallback[0].GetName(), "Player.Grip");
    const char* press = "Scene.Press";
    // The text is passed by the address of a pointer, and the last argument selects writing
    // instead of reading.
    FindGvar("EquilibriumGripPressFunc")->AccessString("Value", &press, true);
    EquilibriumHangFall("K", "Begin Plain");
    EXPECT_STREQ(grip->slotCallback[0].GetName(), "Scene.Press");
    grip->current[0] = 0.5f;
    // Restarts the hang loop, so the next expectation can tell that a grip of exactly 0.5 plays
    // nothing new. Only a value below 0.5 plays the action named after "Check".
    w->GetActCtrl()->PlayAction("HangWall", true, 1.0f);
    EquilibriumHangFall("K", "Check Let");
    EXPECT_STREQ(grip->slotCallback[0].GetName(), "Player.Grip");
    EXPECT_EQ(g_promptTime.GetValue(), 0.5f);
    EXPECT_EQ(Playing(), "HangWall");
    grip->current[0] = 0.4f;
    EquilibriumHangFall("K", "Check Let");
    EXPECT_EQ(Playing(), "Let");
    // The input action and the variable are global, so their state is put back for later tests.
    grip->current[0] = 0.0f;
    grip->slotCallback[0].Clear();
    const char* none = "";
    FindGvar("EquilibriumGripPressFunc")->AccessString("Value", &none, true);
}

} // namespace

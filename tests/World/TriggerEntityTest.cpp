// Trigger volumes: the box text, the point test, box members, the order and
// once-only rule of the handlers, deactivation, fixed cameras, the tracked
// slots and bad input.
#include "Entities/Camera/CameraEntities.h"
#include "Entities/Camera/FixedCamera.h"
#include "Entities/TriggerEntity.h"
#include "Entities/TriggerSlots.h"
#include "World/WorldServices.h"
#include "LevelMachineryTestUtil.h"

#include <cstring>
#include <vector>

namespace {

// The vector holds plain pointers and outlives the tests, so TearDown empties it.
std::vector<cEntity*>& SquadMembers() {
    static std::vector<cEntity*> members;
    return members;
}

// The team list as the world reaches it: "SQUAD" holds SquadMembers().
void SquadWalk(const char* team, void (*visit)(cEntity*, void*), void* user) {
    // A team name other than SQUAD visits nobody.
    if (!std::strcmp(team, "SQUAD"))
        for (cEntity* e : SquadMembers())
            visit(e, user);
}

class TriggerTest : public MachineryTest {
protected:
    void SetUp() override {
        MachineryTest::SetUp();
        // The configuration is shared, so a value such as the camera lock set by one test must not
        // reach the next.
        TriggerConfig() = sTriggerConfig();
    }
    void TearDown() override {
        // The service pointer, the squad list and slot 0 are shared state that refers to this
        // test's function and entities, so they are reset before the base fixture tears down.
        WorldServices().forEachAITeamMember = nullptr;
        SquadMembers().clear();
        SetTriggeredEntitySlot(0, nullptr);
        MachineryTest::TearDown();
    }
    // Null for boxes makes a trigger without any, which is not the same as passing a text that is
    // refused.
    cTriggerEntity* Trigger(const char* name, const char* boxes) {
        auto* t = Create<cTriggerEntity>(name, EntityType::Trigger);
        if (boxes) {
            EXPECT_TRUE(t->SetBoxesString(boxes));
        }
        return t;
    }
    // The walker goes into tracked slot 0, the slot that the tests read back and the "0" in the
    // logged handler calls.
    cWalkCharEntity* Player(float x, float y, float z) {
        cWalkCharEntity* p = Walker("Kestrel", x, y, z, 0);
        EXPECT_TRUE(SetTriggeredEntity(0, p));
        return p;
    }
};

TEST_F(TriggerTest, BoxTextRoundTripsAndTruncates) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Numbers are cut towards zero (12.9 becomes 12), spaces and a plus sign are accepted, a
    // negative dimension loses its sign (-10 becomes 10), and a value too large for an int stops
    // at 2147483647.
    const Case cases[] = {
        {"0,100,0#0,90,0#50,100,50\n300,0,0#0,0,0#20,20,20", "0,100,0#0,90,0#50,100,50\n300,0,0#0,0,0#20,20,20"},
        {"12.9,2,3#0,45,0#7.9,10,10", "12,2,3#0,45,0#7,10,10"},
        {" -5, +6,7#0,0,0#-10,10,10", "-5,6,7#0,0,0#10,10,10"},
        {"99999999999,0,0#0,0,0#1,1,1", "2147483647,0,0#0,0,0#1,1,1"},
    };
    for (const Case& c : cases) {
        cTriggerEntity* t = Trigger("T", c.in);
        EXPECT_STREQ(t->GetBoxesString(), c.out) << c.in;
        // The trigger is deleted and the world run on before the next row creates another one with
        // the same name.
        t->Delete();
        world->Update(0.0f);
        Steps(1, 0.01f);
    }
}

TEST_F(TriggerTest, BoxMembersReadBackInDegreesAndTruncated) {
    cTriggerEntity* t = Trigger("T", "1,2,3#0,0,0#10,10,10");
    V3D p;
    // The trigger's position is that of its first box.
    t->GetPosition(&p);
    EXPECT_EQ(p, V3D(1, 2, 3));
    double x = 0, y = 45, z = 0;
    ASSERT_TRUE(t->AccessVector3("Box00Rot", &x, &y, &z, true));
    x = 7.9, y = 10, z = 10;
    // Dimensions are cut to whole numbers on writing, so 7.9 is stored as 7, while the rotation
    // written above keeps its 45 degrees in the text.
    ASSERT_TRUE(t->AccessVector3("Box00Dim", &x, &y, &z, true));
    EXPECT_STREQ(t->GetBoxesString(), "1,2,3#0,45,0#7,10,10");
    // y still holds 10 from the dimension, so the 45 below has to come from this read.
    ASSERT_TRUE(t->AccessVector3("Box00Rot", &x, &y, &z, false));
    EXPECT_NEAR(y, 45.0, 1e-4);
}

TEST_F(TriggerTest, BadBoxTextsAreRefusedOrKeepWhatParsed) {
    cTriggerEntity* t = Trigger("T", "1,2,3#0,0,0#10,10,10");
    // Both refusals log their own line and leave the existing box as it was.
    EXPECT_FALSE(t->SetBoxesString(""));
    EXPECT_FALSE(t->SetBoxesString(nullptr));
    EXPECT_EQ(CountLines("Error in cTriggerEntity::SetBoxesString:\n  invalid string\n"), 2);
    EXPECT_STREQ(t->GetBoxesString(), "1,2,3#0,0,0#10,10,10");

    // As long as the capacity, so there is no room for the terminator. The text is also malformed,
    // but the box survives, which shows that the length is refused before parsing changes
    // something.
    const std::string longText(cTriggerEntity::BOX_TEXT_CAPACITY, '1');
    EXPECT_FALSE(t->SetBoxesString(longText.c_str()));
    EXPECT_STREQ(t->GetBoxesString(), "1,2,3#0,0,0#10,10,10");

    // The second line lacks its separators: the first box stays, the second is zero.
    EXPECT_FALSE(t->SetBoxesString("1,2,3#0,0,0#10,10,10\n5;5;5"));
    // The quote is part of the searched text and sets this message, which repeats the bad input,
    // apart from the two logged earlier.
    EXPECT_EQ(CountLines("Error in cTriggerEntity::SetBoxesString:\n  invalid string: '"), 1);
    // The count follows the lines of the text, even when one of them does not parse.
    EXPECT_EQ(t->GetBoxCount(), 2);
    EXPECT_STREQ(t->GetBoxesString(), "1,2,3#0,0,0#10,10,10\n0,0,0#0,0,0#0,0,0");

    int huge = 0x7FFFFFFF;
    // The captured log is emptied so that the count below covers this write alone.
    lines.clear();
    // The access reports success because the member exists. The impossible count is refused
    // inside, with an error line, and the two boxes stay.
    EXPECT_TRUE(t->AccessInt("nBoxes", &huge, true));
    EXPECT_EQ(CountLines("ERROR : 'T' SetBoxCount(2147483647)"), 1);
    EXPECT_EQ(t->GetBoxCount(), 2);
}

TEST_F(TriggerTest, PointTest) {
    cTriggerEntity* empty = Trigger("Empty", nullptr);
    EXPECT_FALSE(empty->ContainsPoint(V3D()));
    EXPECT_STREQ(empty->GetBoxesString(), "");
    // Boxes added through the count have no size, and a box without size does not contain even its
    // own centre.
    int three = 3;
    ASSERT_TRUE(empty->AccessInt("nBoxes", &three, true));
    EXPECT_FALSE(empty->ContainsPoint(V3D()));

    cTriggerEntity* t = Trigger("T", "0,100,0#0,90,0#50,100,50\n300,0,0#0,0,0#20,20,20");
    struct Case {
        V3D p;
        bool inside;
    };
    // Dimensions reach out from the centre to both sides: the first box is centred at y = 100 with
    // 100 up and down, so y = 200 is inside and -0.5 is outside. Full extent along one axis still
    // counts, but along all three, as at (320, 20, 20), it does not. The point at x = 150 lies
    // between the boxes, so the gap is not covered.
    const Case cases[] = {{V3D(0, 100, 0), true},   {V3D(50, 100, 0), true},   {V3D(0, 200, 0), true},
                          {V3D(0, 100, 50), true},  {V3D(51, 100, 0), false},  {V3D(50, 200, 50), false},
                          {V3D(320, 0, 0), true},   {V3D(320, 20, 20), false}, {V3D(150, 50, 0), false},
                          {V3D(300, 0, 21), false}, {V3D(0, -0.5f, 0), false}};
    for (const Case& c : cases)
        EXPECT_EQ(t->ContainsPoint(c.p), c.inside) << c.p.x << "," << c.p.y << "," << c.p.z;
}

TEST_F(TriggerTest, BoxMemberNames) {
    cTriggerEntity* t = Trigger("T", "0,0,0#0,0,0#1,1,1\n0,0,0#0,0,0#1,1,1\n0,0,0#0,0,0#1,1,1");
    struct Case {
        const char* name;
        bool member;
    };
    // A valid name has two digits below the box count, three here, and then Pos, Rot or Dim. The
    // refused names break one part each: index too high, one digit, letters for digits, no suffix,
    // unknown suffix.
    const Case cases[] = {{"Box02Pos", true}, {"Box00Dim", true},  {"Box01Rot", true}, {"Box05Pos", false},
                          {"Box1Pos", false}, {"BoxabPos", false}, {"Box01", false},   {"Box01Size", false}};
    for (const Case& c : cases) {
        double x = 0, y = 0, z = 0;
        EXPECT_EQ(t->AccessVector3(c.name, &x, &y, &z, false), c.member) << c.name;
    }
    // The starting value -1 shows that the read stores a real 0. The second name is refused
    // because there are just two tracked slots, 0 and 1.
    int v = -1;
    EXPECT_TRUE(t->AccessInt("isPly1", &v, false));
    EXPECT_EQ(v, 0);
    EXPECT_FALSE(t->AccessInt("isPly2", &v, false));
}

TEST_F(TriggerTest, OneEnterPerStayAndCalledFromText) {
    cTriggerEntity* t = Trigger("Gate", "0,0,0#0,0,0#100,100,100");
    SetText(t, "OnEnter", "!TEnter");
    SetText(t, "OnExit", "!TExit");
    SetText(t, "ExtraData", "north");
    cWalkCharEntity* p = Player(500, 0, 0);
    // Run once outside, so that the move below is a change from outside to inside.
    Steps(2, 0.1f);
    p->SetPosition(V3D(0, 0, 0));
    Steps(5, 0.1f);
    // Five steps inside give one call. The logged text holds the trigger, the slot and ExtraData.
    EXPECT_EQ(Take(), std::vector<std::string>{"Enter:Gate,0,north"});
    // By default a handler is cleared once it has fired, so it must be set again to fire a second
    // time.
    EXPECT_EQ(Text(t, "OnEnter"), "");
    // Re-armed, a stay inside does not fire again; leaving fires the one-shot exit.
    SetText(t, "OnEnter", "!TEnter");
    Steps(3, 0.1f);
    p->SetPosition(V3D(500, 0, 0));
    Steps(3, 0.1f);
    EXPECT_EQ(Take(), std::vector<std::string>{"Exit:Gate,0,north"});

    SetText(t, "OnEnter", "!TCalledFrom");
    std::string seen;
    // A static member of a local struct gives a plain function pointer that can be registered
    // without leaving the test body.
    struct Peek {
        static void Run(cAbstractFile*) { MachineryCalls().push_back(CalledFromTrigger()); }
    };
    // The entry must outlast this test because the registration keeps using it, and the lookup
    // avoids registering it twice when the test is repeated in one run.
    static NativeScriptFuncEntry entry;
    if (!FindNativeScriptFunc("TPeek"))
        RegisterNativeScriptFunc(&entry, "TPeek", &Peek::Run);
    SetText(t, "OnEnter", "!TPeek");
    p->SetPosition(V3D());
    Steps(2, 0.1f);
    // While a handler runs, the text names the handler, the trigger and the call. It is blank
    // again once the handler has returned.
    EXPECT_EQ(Take(), std::vector<std::string>{"OnEnter,Gate,!TPeek"});
    EXPECT_STREQ(CalledFromTrigger(), "");
}

TEST_F(TriggerTest, EveryExitComesBeforeAnyEnter) {
    cTriggerEntity* a = Trigger("A", "0,0,0#0,0,0#100,100,100");
    cTriggerEntity* b = Trigger("B", "1000,0,0#0,0,0#100,100,100");
    for (cTriggerEntity* t : {a, b}) {
        // Without clearing, the handlers survive their first call, and the player can go back and
        // forth.
        SetBoolean(t, "bClearOnEnter", false);
        SetBoolean(t, "bClearOnExit", false);
        SetText(t, "OnEnter", "!TEnter");
        SetText(t, "OnExit", "!TExit");
    }
    cWalkCharEntity* p = Player(0, 0, 0);
    Steps(2, 0.1f);
    // A player who is already inside at the first check counts as entering.
    EXPECT_EQ(Take(), std::vector<std::string>{"Enter:A,0,"});
    // B is created after A, so it is updated later and sits at the front of the changed list.
    p->SetPosition(V3D(1000, 0, 0));
    Steps(1, 0.1f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Exit:A,0,", "Enter:B,0,"}));
    // The way back swaps the roles of A and B, so the exit has to come first whichever trigger is
    // ahead in the list.
    p->SetPosition(V3D(0, 0, 0));
    Steps(1, 0.1f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Exit:B,0,", "Enter:A,0,"}));
}

TEST_F(TriggerTest, DeactivatingFiresExitForAPlayerInside) {
    cTriggerEntity* t = Trigger("T", "0,0,0#0,0,0#100,100,100");
    SetText(t, "OnExit", "!TExit");
    Player(0, 0, 0);
    Steps(3, 0.1f);
    // The exit fires inside this call; no step follows before the log is read.
    t->SetActive(false);
    EXPECT_EQ(Take(), std::vector<std::string>{"Exit:T,0,"});
    EXPECT_FALSE(t->IsInside(0));
}

TEST_F(TriggerTest, AllInsideWaitsForTheSquad) {
    cTriggerEntity* t = Trigger("T", "0,0,0#0,0,0#100,100,100");
    SetText(t, "OnAllInside", "!TAll");
    // Any entity can stand in for a squad member. This one is used for its position, far outside
    // T.
    cTriggerEntity* far = Trigger("Far", "5000,0,0#0,0,0#1,1,1");
    WorldServices().forEachAITeamMember = SquadWalk;
    SquadMembers().push_back(far);
    Player(0, 0, 0);
    // The player is inside but the squad member is not, so the handler has to wait.
    Steps(2, 0.1f);
    EXPECT_TRUE(Take().empty());
    // With no members left the player alone fulfils the condition.
    SquadMembers().clear();
    // Edge only: the player must leave and come back.
    GetTriggeredEntity(0)->SetPosition(V3D(900, 0, 0));
    Steps(1, 0.1f);
    GetTriggeredEntity(0)->SetPosition(V3D(0, 0, 0));
    Steps(1, 0.1f);
    EXPECT_EQ(Take(), std::vector<std::string>{"All:T"});
}

TEST_F(TriggerTest, TrackedSlotsTakeOnlyHittableEntities) {
    cWalkCharEntity* p = Walker("P", 0, 0, 0);
    TestEntity* bare = Make("Bare");
    // The valid slots are 0 and 1. A refused call leaves the slots as they were, as the null in
    // slot 0 shows below.
    EXPECT_FALSE(SetTriggeredEntity(2, p));
    EXPECT_FALSE(SetTriggeredEntity(0, bare));
    EXPECT_EQ(GetTriggeredEntity(0), nullptr);
    EXPECT_TRUE(SetTriggeredEntity(1, p));
    EXPECT_EQ(GetTriggeredEntity(1), p);
    // Once the deletion has been carried out by the world update, the slot reads as null and does
    // not keep a dangling pointer.
    p->Delete();
    world->Update(0.0f);
    Steps(1, 0.1f);
    EXPECT_EQ(GetTriggeredEntity(1), nullptr);
}

class TriggerCameraTest : public TriggerTest {
protected:
    void SetUp() override {
        TriggerTest::SetUp();
        follow = Create<cFollowCamEntity>("Follow", EntityType::FCam);
        // The camera is found by name, so it has to be created first. 0 is the success value here,
        // and without a camera the tests below make no sense, hence the assertion.
        ASSERT_EQ(world->SetCamera(0, "Follow"), 0);
    }
    cFixedViewCameraEntity* Fixed(const char* name, int priority) {
        auto* f = Create<cFixedViewCameraEntity>(name, EntityType::FixCam);
        f->Priority = priority;
        return f;
    }
    cTriggerEntity* CameraTrigger(const char* name, const char* fixed) {
        // The camera triggers share one box, so a single move puts the player inside all of them
        // or none.
        cTriggerEntity* t = Trigger(name, "0,0,0#0,0,0#100,100,100");
        SetText(t, "FixedCam", fixed);
        EXPECT_EQ(Text(t, "FixedCam"), fixed);
        return t;
    }
    cFollowCamEntity* follow = nullptr;
};

TEST_F(TriggerCameraTest, HigherPriorityWinsAndEqualKeepsCurrent) {
    Fixed("Low", 1);
    cFixedViewCameraEntity* high = Fixed("High", 2);
    CameraTrigger("T1", "Low");
    CameraTrigger("T2", "High");
    Player(0, 0, 0);
    Steps(2, 0.1f);
    EXPECT_EQ(follow->GetFixedCamera(), high);

    // Equal priorities: whichever is current stays.
    high->Priority = 1;
    follow->SetFixedCamera(world->FindEntity("Low"));
    GetTriggeredEntity(0)->SetPosition(V3D(900, 0, 0));
    Steps(1, 0.1f);
    GetTriggeredEntity(0)->SetPosition(V3D(0, 0, 0));
    Steps(1, 0.1f);
    EXPECT_STREQ(follow->GetFixedCamera()->GetName(), "Low");
}

TEST_F(TriggerCameraTest, LockHoldsTheCameraUntilReleased) {
    cFixedViewCameraEntity* fixed = Fixed("Fix", 1);
    CameraTrigger("T", "Fix");
    // Locked before the player enters, so the change to inside happens while no camera may be
    // selected.
    TriggerConfig().LockFixedCameraTrigger = 1;
    Player(0, 0, 0);
    Steps(3, 0.1f);
    EXPECT_EQ(follow->GetFixedCamera(), nullptr);
    // The counter also reveals a switch that ends on the same camera, which comparing the camera
    // alone would miss.
    const int switches = follow->fixedCameraSwitches;
    // No change of inside state: nothing reselects while locked or after.
    Steps(2, 0.1f);
    EXPECT_EQ(follow->fixedCameraSwitches, switches);
    // The selection was held back, not lost: one step after the release the camera is set,
    // although the player has not moved.
    TriggerConfig().LockFixedCameraTrigger = 0;
    Steps(1, 0.1f);
    EXPECT_EQ(follow->GetFixedCamera(), fixed);
    const int after = follow->fixedCameraSwitches;
    Steps(3, 0.1f);
    EXPECT_EQ(follow->fixedCameraSwitches, after);
}

TEST_F(TriggerCameraTest, CameraPositionFiresEnterAndExitCam) {
    cTriggerEntity* t = Trigger("T", "0,0,0#0,0,0#100,100,100");
    SetText(t, "OnEnterCam", "!TCamIn");
    SetText(t, "OnExitCam", "!TCamOut");
    // No player is tracked here, so these handlers depend on the camera's position alone.
    follow->SetPosition(V3D(0, 0, 0));
    Steps(2, 0.1f);
    follow->SetPosition(V3D(900, 0, 0));
    Steps(2, 0.1f);
    follow->SetPosition(V3D(0, 0, 0));
    Steps(2, 0.1f);
    // CamIn appears twice though its text was set once, so unlike OnEnter this handler is not
    // cleared when it fires.
    EXPECT_EQ(Take(), (std::vector<std::string>{"CamIn:T,0,", "CamOut:T,0,", "CamIn:T,0,"}));
}

TEST_F(TriggerTest, ChecksRunInUnscaledTimeAndStopWhilePaused) {
    cTriggerEntity* t = Trigger("T", "0,0,0#0,0,0#100,100,100");
    SetText(t, "OnEnter", "!TEnter");
    cWalkCharEntity* p = Player(900, 0, 0);
    Steps(1, 0.1f);
    // The timer now runs at half speed, so scaled time would reach only 0.05 s over the two steps
    // below and the check would not be due yet.
    world->GetTimer().SetSpeed(0.5f);
    p->SetPosition(V3D());
    // Half speed: each 0.05 s step counts 0.05 s of real time, not 0.025.
    Steps(1, 0.05f);
    EXPECT_TRUE(Take().empty());
    Steps(1, 0.05f);
    EXPECT_EQ(Take(), std::vector<std::string>{"Enter:T,0,"});
    p->SetPosition(V3D(900, 0, 0));
    // The player has been moved out, but while paused no check runs, so the trigger still reports
    // the slot as inside.
    world->GetTimer().Pause();
    Steps(5, 0.1f);
    EXPECT_TRUE(t->IsInside(0));
    world->GetTimer().Resume();
}

TEST_F(TriggerTest, EntityInsideRunsEachSlotWhileInside) {
    cTriggerEntity* t = Trigger("T", "0,0,0#0,0,0#100,100,100");
    SetText(t, "OnEntityInside", "!TInside");
    Steps(1, 0.1f);
    cWithLifeEntity* w = Create<cWithLifeEntity>("W", EntityType::WithLife);
    SetBoolean(w, "bCheckOnTrigger", true);
    // The handler runs once per call while the entity is inside, not just on entry, and no step is
    // needed in between.
    EXPECT_TRUE(CheckEntityOnTriggers(w));
    EXPECT_TRUE(CheckEntityOnTriggers(w));
    w->SetPosition(V3D(900, 0, 0));
    EXPECT_FALSE(CheckEntityOnTriggers(w));
    EXPECT_EQ(Take(), (std::vector<std::string>{"Inside:obj,obj", "Inside:obj,obj"}));
    // A deactivated trigger no longer counts, even with the entity back inside its box.
    t->SetActive(false);
    Steps(1, 0.1f);
    w->SetPosition(V3D());
    EXPECT_FALSE(CheckEntityOnTriggers(w));
}

TEST_F(TriggerTest, CameraViewFiresWhenThePlayerLooksAwayFromThePoint) {
    cTriggerEntity* t = Trigger("T", "0,0,0#0,0,0#100,100,100");
    // Kept after firing, so the handler runs once for each of the two steps at the end.
    SetBoolean(t, "bClearOnCameraView", false);
    SetText(t, "OnCameraView", "!TView");
    Player(0, 0, 0);
    Steps(1, 0.1f);
    // The angle is measured between the player's view, along +z, and the line from the point to
    // the player. From (1000, 0, 0) that line runs along -x, 90 degrees off and far beyond the 25
    // degrees of CameraAngle. From (0, 0, -1000) it runs along +z, 0 degrees off.
    double x = 1000, y = 0, z = 0;
    ASSERT_TRUE(t->AccessVector3("CameraPoint", &x, &y, &z, true));
    Steps(2, 0.1f);
    EXPECT_TRUE(Take().empty());
    // From behind along +z, the view direction of an unturned character.
    x = 0, z = -1000;
    ASSERT_TRUE(t->AccessVector3("CameraPoint", &x, &y, &z, true));
    Steps(2, 0.1f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"View:T", "View:T"}));
    EXPECT_NEAR(Number(t, "CameraAngle"), 25.0, 1e-4);
}

TEST_F(TriggerTest, MoveMainPosMovesEveryBox) {
    cTriggerEntity* t = Trigger("T", "0,0,0#0,0,0#10,10,10\n50,0,0#0,0,0#10,10,10");
    // By default the boxes stay where they are when the trigger moves.
    t->SetPosition(V3D(500, 0, 0));
    EXPECT_FALSE(t->ContainsPoint(V3D(500, 0, 0)));
    SetBoolean(t, "bMoveMainPos", true);
    // With the flag set, both boxes take the new position itself. The distance of 50 between them
    // is not kept, as the text below shows.
    t->SetPosition(V3D(500, 0, 0));
    EXPECT_TRUE(t->ContainsPoint(V3D(505, 0, 0)));
    EXPECT_STREQ(t->GetBoxesString(), "500,0,0#0,0,0#10,10,10\n500,0,0#0,0,0#10,10,10");
}

} // namespace

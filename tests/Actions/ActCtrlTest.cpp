// The action controller: starting actions by priority, frame events in time
// order, what follows an ended action, secondary channel fades and the
// displacement velocity. Events are bound to natives that record their
// names in firing order.
#include "ActionsTestUtil.h"

#include "Actions/ActCtrl.h"
#include "LuaInterface/Functions/PyFunction.h"

#include <functional>

namespace {

// Names in firing order; the tests compare both content and order. SetUp clears it.
std::vector<std::string> g_fired;
// Work to do from inside the next event, such as changing the action or destroying the controller
// in the middle of a step.
std::function<void()> g_onFire;

// The hook is copied and cleared before it is called, so it runs once even if it causes another
// event to fire. The copy also keeps the function object alive while it runs.
void Record(const char* name) {
    g_fired.push_back(name);
    if (g_onFire) {
        auto f = g_onFire;
        g_onFire = nullptr;
        f();
    }
}
void EvA(cAbstractFile*) {
    Record("A");
}
void EvB(cAbstractFile*) {
    Record("B");
}
// StepL and Step differ by a suffix on purpose: the filter test needs one name that is the
// beginning of another.
void StepL(cAbstractFile*) {
    Record("StepL");
}
void Step(cAbstractFile*) {
    Record("Step");
}
NativeScriptFuncEntry g_entries[4];

// Without a model the controller advances the channel times itself, so the expected values follow
// from the steps alone. Both clocks start at 10 s, past the opening period without blends, and a
// test can move them.
struct TestOwner : cActCtrlOwner {
    float world = 10.0f, clock = 10.0f;
    std::string defLoopAnswer;
    const char* GetActOwnerName() const override { return "Hero"; }
    CModeloHandle* GetActModel() override { return nullptr; }
    float GetActWorldTime() const override { return world; }
    float GetActClockTime() const override { return clock; }
    // Hands the asked name back unless a test has set another answer.
    const char* ValidateDefLoop(const char* name) override {
        return defLoopAnswer.empty() ? name : defLoopAnswer.c_str();
    }
};

class ActCtrlTest : public ActionsTest {
protected:
    void SetUp() override {
        ActionsTest::SetUp();
        // The entries are shared by all tests of the process, so they are registered once and not
        // again for each fixture.
        static bool registered = false;
        if (!registered) {
            RegisterNativeScriptFunc(&g_entries[0], "CtlEvA", EvA);
            RegisterNativeScriptFunc(&g_entries[1], "CtlEvB", EvB);
            RegisterNativeScriptFunc(&g_entries[2], "StepL", StepL);
            RegisterNativeScriptFunc(&g_entries[3], "Step", Step);
            registered = true;
        }
        g_fired.clear();
        g_onFire = nullptr;
        c = NewClass("Hero");
        relax = Act("Relax", kWalk, true);
        c->DefAction = relax;
    }
    // Deletes the controller before the base fixture cleans up. A test whose controller is already
    // gone must set ctrl to null, or it would be deleted twice here.
    void TearDown() override {
        delete ctrl;
        ctrl = nullptr;
        ActionsTest::TearDown();
    }

    // The blend time of 0.2 s gives a weight rate of 1 / 0.2 = 5 a second, which the blend test
    // checks.
    cActionMove* Act(const char* name, const char* file, bool loop, int channel = 0, int priority = 0) {
        cActionMove* a = c->CreateAction(name);
        a->SetAnimFile(file);
        a->isLoop = loop;
        a->Chanel = channel;
        a->PriorityLevel = priority;
        a->InterpTime = 0.2f;
        return a;
    }
    // Passing true places the event after those of equal time, so events fire in the order a test
    // adds them.
    static void Event(cActionMove* a, float time, const char* func, bool discardable = false) {
        sActionEvent* e = a->AddEventAtTime(time, true);
        e->SetFunc(func);
        e->Discardable = discardable;
    }
    // Kept out of SetUp so that a test can change the class, its events or the default action
    // before the constructor starts playing.
    void Make() { ctrl = new cActCtrl(&owner, c); }
    void Steps(int n, float dt) {
        for (int i = 0; i < n; ++i)
            ctrl->Update(dt);
    }

    TestOwner owner;
    cActClass* c = nullptr;
    cActionMove* relax = nullptr;
    cActCtrl* ctrl = nullptr;
};

} // namespace

TEST_F(ActCtrlTest, ConstructionPlaysDefaultActionAndCountsTheClass) {
    Make();
    EXPECT_STREQ(ctrl->GetChannelActionName(0), "Relax");
    EXPECT_STREQ(ctrl->GetDefLoopName(), "Relax");
    EXPECT_EQ(c->GetRefs(), 1);
    delete ctrl;
    ctrl = nullptr;
    // The controller holds one reference to its class while it lives and gives it back on
    // deletion.
    EXPECT_EQ(c->GetRefs(), 0);
}

// An idle channel still answers: an empty name and zero values, with no null string for the caller
// to handle.
TEST_F(ActCtrlTest, ClassWithoutDefaultActionLeavesChannelIdle) {
    c->DefAction = nullptr;
    Make();
    EXPECT_STREQ(ctrl->GetChannelActionName(0), "");
    EXPECT_EQ(ctrl->GetDefLoop(), nullptr);
    Steps(5, 0.1f);
    EXPECT_EQ(ctrl->GetAnimFrame(), 0);
    EXPECT_EQ(ctrl->GetAnimPos(), 0.0f);
    EXPECT_EQ(ctrl->GetAnimDisp().z, 0.0f);
    EXPECT_STREQ(ctrl->GetPrevActionName(), "");
}

TEST_F(ActCtrlTest, PriorityDecidesWhetherAnActionReplacesTheRunningOne) {
    cActionMove* hit = Act("Hit", kWalk, false, 0, 5);
    cActionMove* same = Act("Same", kWalk, false, 0, 5);
    cActionMove* low = Act("Low", kWalk, false, 0, 1);
    Make();
    EXPECT_TRUE(ctrl->PlayAction("Hit", false, 1.0f));
    EXPECT_TRUE(ctrl->PlayActionPtr(same, false, 1.0f)) << "equal priority replaces";
    EXPECT_FALSE(ctrl->PlayActionPtr(low, false, 1.0f)) << "lower priority refused";
    EXPECT_STREQ(ctrl->GetChannelActionName(0), "Same");
    EXPECT_TRUE(ctrl->PlayActionPtr(low, true, 1.0f)) << "forced";
    // Force overrides priority but can't help a name the class doesn't have.
    EXPECT_FALSE(ctrl->PlayAction("Missing", true, 1.0f));
    (void)hit;
    // The same action is not restarted.
    Steps(3, 0.1f);
    // Even a forced call is refused when the action is already running. The time proves that
    // nothing restarted: three steps of 0.1 s still stand.
    EXPECT_FALSE(ctrl->PlayAction("Low", true, 1.0f));
    EXPECT_NEAR(ctrl->GetChannel(0)->time, 0.3f, 1e-4f);
}

TEST_F(ActCtrlTest, NoBlendDuringTheFirstFifthOfASecond) {
    cActionMove* wave = Act("Wave", kWalk, false, 1);
    // At 0.1 s of world time the blend is skipped and the weight is full at once; at 0.3 s the
    // same call starts from zero and rises by 5 a second.
    owner.world = 0.1f;
    Make();
    ctrl->PlayActionPtr(wave, false, 1.0f);
    EXPECT_EQ(ctrl->GetChannel(1)->weight, 1.0f);
    // The channel must be emptied first, since playing the action it already runs would be
    // refused.
    ctrl->ClearChannel(1);
    owner.world = 0.3f;
    ctrl->PlayActionPtr(wave, false, 1.0f);
    EXPECT_EQ(ctrl->GetChannel(1)->weight, 0.0f);
    EXPECT_NEAR(ctrl->GetChannel(1)->weightRate, 5.0f, 1e-4f);
}

TEST_F(ActCtrlTest, EventsFireInTimeOrderOnTheStepThatPassesThem) {
    Event(relax, 0.3f, "!CtlEvA");
    Event(relax, 0.3f, "!CtlEvB");
    Event(relax, 0.5f, "!CtlEvA");
    Make();
    // At 0.2 s neither event at 0.3 is due yet.
    Steps(2, 0.1f);
    EXPECT_TRUE(g_fired.empty());
    ctrl->Update(0.15f); // 0.35
    EXPECT_EQ(g_fired, (std::vector<std::string>{"A", "B"}));
    ctrl->Update(0.15f); // exactly 0.5: waits a step
    EXPECT_EQ(g_fired.size(), 2u);
    // The time before this step is 0.5 and after it 0.51, so the event at 0.5 has now been passed.
    ctrl->Update(0.01f);
    EXPECT_EQ(g_fired.size(), 3u);
}

TEST_F(ActCtrlTest, LoopWrappingWithinAStepFiresTheLapEndThenTheStart) {
    Event(relax, 0.1f, "!CtlEvA");
    Event(relax, 1.9f, "!CtlEvB");
    Make();
    // This step passes the event at 0.1 in the first lap; the list is cleared so that just the
    // wrapping step is judged.
    ctrl->Update(1.5f);
    g_fired.clear();
    ctrl->Update(0.7f); // 1.5 -> 2.2 -> wraps to 0.2
    // B at 1.9 belongs to the end of the old lap and A at 0.1 to the start of the new one, so B
    // must come first although its time is larger.
    EXPECT_EQ(g_fired, (std::vector<std::string>{"B", "A"}));
}

TEST_F(ActCtrlTest, FilterConsumesNamesNotListed) {
    Event(relax, 0.1f, "!StepL");
    Event(relax, 0.2f, "!Step");
    Make();
    // Names are compared whole. "!Step" begins a listed name and "!StepR2" extends one, yet both
    // are filtered out, while an empty name passes.
    ctrl->SetEventFilter("!StepL,!StepR");
    EXPECT_FALSE(ctrl->IsFilteredOut("!StepL"));
    EXPECT_FALSE(ctrl->IsFilteredOut(""));
    EXPECT_TRUE(ctrl->IsFilteredOut("!Step"));
    EXPECT_TRUE(ctrl->IsFilteredOut("!StepR2"));
    Steps(3, 0.1f);
    // Both events are passed by 0.3 s. The filter drops the second without holding it back for
    // later.
    EXPECT_EQ(g_fired, (std::vector<std::string>{"StepL"}));
    EXPECT_EQ(ctrl->GetChannel(0)->nextEvent, nullptr) << "the filtered event is consumed";
}

TEST_F(ActCtrlTest, TurningEventsOffLosesPendingOnesUntilTheNextLap) {
    Event(relax, 0.5f, "!CtlEvA");
    Make();
    // Turning events off forgets which one comes next, and turning them on again doesn't look it
    // up. The step to 1.0 s therefore passes the event at 0.5 silently.
    ctrl->SetExecEvents(false);
    ctrl->SetExecEvents(true);
    ctrl->Update(1.0f);
    EXPECT_TRUE(g_fired.empty());
    ctrl->Update(1.1f); // next lap: 0.1
    // The second lap goes from 0.1 to 0.6 s and passes 0.5 with the events found again, so it
    // fires once.
    ctrl->Update(0.5f);
    EXPECT_EQ(g_fired.size(), 1u);
}

TEST_F(ActCtrlTest, EventChangingTheActionStopsTheLoop) {
    cActionMove* other = Act("Other", kWalk, true);
    Event(relax, 0.1f, "!CtlEvA");
    Event(relax, 0.2f, "!CtlEvB", true); // the new start skips it as discardable
    Make();
    g_onFire = [&] { ctrl->PlayActionPtr(other, true, 1.0f); };
    // The step covers both events. Firing A moves the channel to Other, so the loop over Relax's
    // events must stop there and B must not fire.
    ctrl->Update(0.5f);
    EXPECT_EQ(g_fired, (std::vector<std::string>{"A"}));
    EXPECT_STREQ(ctrl->GetChannelActionName(0), "Other");
}

TEST_F(ActCtrlTest, EndedActionStartsItsFollowerOrTheDefaultLoop) {
    // Run.ANI goes from frame 10 to 30 at 25 frames a second, which is 0.8 s. Each step of 0.85 s
    // below therefore just passes the end of one action.
    cActionMove* jump = Act("Jump", "Models/Test/Run.ANI", false);
    cActionMove* land = Act("Land", "Models/Test/Run.ANI", false);
    jump->NextToLaunch = "Land";
    // Sets where the default loop is entered after Land: 0.25 of its 2 s is 0.5 s. The 0.05 s left
    // over from the step is not added.
    land->DefLoopRunFactor = 0.25f;
    Make();
    owner.clock = 11.0f;
    ctrl->PlayActionPtr(jump, false, 1.0f);
    owner.clock = 12.0f;
    ctrl->Update(0.85f);
    EXPECT_STREQ(ctrl->GetChannelActionName(0), "Land");
    owner.clock = 13.0f;
    ctrl->Update(0.85f);
    EXPECT_STREQ(ctrl->GetChannelActionName(0), "Relax");
    EXPECT_NEAR(ctrl->GetChannel(0)->time, 0.5f, 1e-4f) << "a quarter of the two-second loop";
    EXPECT_STREQ(ctrl->GetPrevActionName(), "Land");
}

// The step of 2.5 s overshoots the 2 s clip. With nothing to follow, the time is held at the end
// and the default action is not started afresh.
TEST_F(ActCtrlTest, DefaultLoopEndingWithoutFollowerStaysOnItsLastFrame) {
    relax->isLoop = false;
    Make();
    ctrl->Update(2.5f);
    EXPECT_STREQ(ctrl->GetChannelActionName(0), "Relax");
    EXPECT_NEAR(ctrl->GetChannel(0)->time, 2.0f, 1e-4f);
}

TEST_F(ActCtrlTest, SecondaryChannelFadesOverChanInterp) {
    cActionMove* wave = Act("Wave", "Models/Test/Run.ANI", false, 2);
    // No fade in, so the fade after the end is the one under test.
    wave->InterpTime = 0.0f;
    // The fade out takes 0.5 s: after 0.25 s it is half done, and after 0.55 s the channel is
    // empty.
    c->ChanInterp = 0.5f;
    Make();
    ctrl->PlayActionPtr(wave, false, 1.0f);
    ctrl->Update(0.85f);
    // Wave's 0.8 s are over, but it counts as playing until its fade has finished.
    EXPECT_EQ(ctrl->GetChannel(2)->fading, 1);
    EXPECT_TRUE(ctrl->IsActionPlaying("Wave"));
    ctrl->Update(0.25f);
    EXPECT_TRUE(ctrl->IsActionPlaying("Wave")) << "half faded";
    ctrl->Update(0.3f);
    EXPECT_FALSE(ctrl->IsActionPlaying("Wave"));
    EXPECT_EQ(ctrl->GetChannel(2)->fading, 0);
}

TEST_F(ActCtrlTest, DisplacementVelocityByTypeAndFromRootMotion) {
    cActionMove* dash = Act("Dash", kWalk, true);
    dash->DispType = 1;
    dash->InitVel = V3D(0, 0, 100);
    dash->EndVel = V3D(0, 0, 300);
    Make();
    Steps(10, 0.1f);
    // The walk moves -200 along z in 2 s, so -100 a second.
    EXPECT_NEAR(ctrl->GetDispVel().z, -100.0f, 0.5f) << "the walk's root motion";
    ctrl->PlayActionPtr(dash, true, 1.0f);
    ctrl->Update(0.1f);
    ctrl->Update(0.9f); // the time before the step (0.1 of 2 s) decides the velocity
    // Type 1 goes from InitVel to EndVel with the action's time: 0.1 / 2 = 0.05, so 100 + 0.05 *
    // 200 = 110. The walk's own -100 is not added.
    EXPECT_NEAR(ctrl->GetDispVel().z, 110.0f, 0.5f);
    dash->DispType = 2; // no model: no turn since the start
    // Starts at 1.0 s, half of the clip, hence 100 + 0.5 * 200 = 200. The step is a little short
    // of 1 s so that the loop does not wrap at 2 s.
    ctrl->Update(1.0f - 1e-3f);
    EXPECT_NEAR(ctrl->GetDispVel().z, 200.0f, 0.5f);
}

TEST_F(ActCtrlTest, SpeedAndDisplacementTracksFollowEditsBetweenSteps) {
    // The walk is 2 s of 25 frames a second; one segment over the whole of it.
    auto segment = [](cActionMove* a, const char* track, const char* text) {
        // Adds a track with a single segment; its two keys, 0 and 100, mark the start and end of
        // the action.
        cActionTrack* t = a->GetTracks().AddTrack(track);
        t->Resize(1);
        t->SetKey(0, 0);
        t->SetKey(1, 100);
        t->GetItem(0)->Info = text;
        return t;
    };
    Make();
    ctrl->Update(0.1f);
    // Times below are measured from here. Steps of 0.1 s at speeds 2, 0.5 and 1 add 0.2, 0.05 and
    // 0.1 s, which gives the sums 0.2, 0.25 and 0.35.
    const float t0 = ctrl->GetChannel(0)->time;
    segment(relax, "AnimSpeed", "2.0");
    ctrl->Update(0.1f);
    EXPECT_NEAR(ctrl->GetChannel(0)->time - t0, 0.2f, 1e-5f) << "a track added after a step";
    // Changes the text in place, with no call that tells the controller. The next step must notice
    // it by itself.
    relax->GetTracks().FindTrack("AnimSpeed")->GetItem(0)->Info = "0.5";
    ctrl->Update(0.1f);
    EXPECT_NEAR(ctrl->GetChannel(0)->time - t0, 0.25f, 1e-5f) << "a segment text changed";
    relax->GetTracks().DeleteTrack("AnimSpeed");
    ctrl->Update(0.1f);
    EXPECT_NEAR(ctrl->GetChannel(0)->time - t0, 0.35f, 1e-5f) << "a deleted track";

    // The displacement track adds its velocity to the root motion (-100 a second along z).
    segment(relax, "AnimDisp", "0,0,400");
    for (int i = 0; i < 20; ++i)
        ctrl->Update(0.1f);
    // A text that isn't a vector adds no velocity, so from here the root motion counts alone.
    relax->GetTracks().FindTrack("AnimDisp")->GetItem(0)->Info = "bad";
    for (int i = 0; i < 20; ++i)
        ctrl->Update(0.1f);
    // 0.45 s of animation in the first 0.4 s, then 2 s with the track (-100 + 400), then 2 s without.
    EXPECT_NEAR(ctrl->GetDispVel().z, (-45.0f + 600.0f - 200.0f) / 4.4f, 0.05f);
}

TEST_F(ActCtrlTest, ScriptChannelNumbersOutsideTheFourAreRefused) {
    Make();
    // Channels run from 0 to 3: one number below the range, the first one past it and one far
    // outside.
    for (int bad : {-1, 4, 99}) {
        // Cleared on each pass, so that a message logged for an earlier number can't satisfy the
        // check for this one.
        Log().clear();
        EXPECT_FALSE(ctrl->ClearChannel(bad));
        EXPECT_EQ(ctrl->SetChannelTime(bad, 1.0f, true), nullptr);
        EXPECT_EQ(ctrl->GetTrackInfoAt(bad, "X", -1.0f), nullptr);
        EXPECT_TRUE(Logged("no channel")) << bad;
    }
    EXPECT_STREQ(ctrl->GetChannelActionName(0), "Relax");
}

TEST_F(ActCtrlTest, DestructionWaitsUntilTheUpdateReturns) {
    Event(relax, 0.1f, "!CtlEvA");
    Make();
    // Runs inside the controller's own Update. Destroy must put the deletion off until that call
    // is about to end, since the event loop still uses the object.
    g_onFire = [&] { cActCtrl::Destroy(ctrl); };
    ctrl->Update(0.2f); // runs under ASan: no use after free
    // The controller has already been deleted; the pointer is cleared so that TearDown doesn't
    // delete it again. The reference count of zero shows that the deletion took place.
    ctrl = nullptr;
    EXPECT_EQ(c->GetRefs(), 0);
}

TEST_F(ActCtrlTest, ScriptMembersDriveTheChannels) {
    cActionMove* walk = Act("Walk", kWalk, true);
    cActionMove* wave = Act("Wave", kWalk, false, 1);
    (void)walk;
    (void)wave;
    Make();
    const char* text = "Walk";
    // The last argument chooses the direction: true writes the value, false reads it.
    EXPECT_TRUE(ctrl->AccessString("Action", &text, true));
    text = "Wave";
    // Writing Action uses the action's own channel, so Wave starts on channel 1 and Walk stays on
    // channel 0. The unknown name that follows changes nothing.
    ctrl->AccessString("Action", &text, true);
    text = "Nothing";
    ctrl->AccessString("Action", &text, true);
    EXPECT_STREQ(ctrl->GetChannelActionName(0), "Walk");
    ctrl->AccessString("ActChan1", &text, false);
    EXPECT_STREQ(text, "Wave");
    ctrl->AccessString("PrevAction", &text, false);
    // Walk replaced Relax on channel 0; starting Wave on a secondary channel did not alter the
    // previous action.
    EXPECT_STREQ(text, "Relax");
    // A channel number outside the four must not stop anything.
    int channel = 7;
    ctrl->AccessInt("StopSecondary", &channel, true);
    EXPECT_TRUE(ctrl->IsActionPlaying("Wave")) << "refused";
    channel = 1;
    ctrl->AccessInt("StopSecondary", &channel, true);
    EXPECT_FALSE(ctrl->IsActionPlaying("Wave"));
    bool events = false;
    ctrl->AccessBool("bExecEvents", &events, true);
    EXPECT_FALSE(ctrl->GetExecEvents());
    double speed = 90.0;
    ctrl->AccessFloat("RotSpeed", &speed, true);
    // Written and read back through the same variable; the tolerance leaves room for rounding on
    // the way.
    ctrl->AccessFloat("RotSpeed", &speed, false);
    EXPECT_NEAR(speed, 90.0, 1e-3);
    // the in-memory model runs no commands: a command that is not run is logged, never dropped silently
    text = "Morph,0,Smile";
    EXPECT_TRUE(ctrl->AccessString("AnimCommand", &text, true));
    EXPECT_TRUE(Logged("AnimCommand 'Morph,0,Smile' not run"));
}

namespace {
// Followers share a class whose actions carry the master's prefix.
class ActCtrlSyncTest : public ActCtrlTest {
protected:
    // The master's class is filled by the base fixture. Each action a follower should mirror needs
    // a partner in Mount named with the prefix: Jump is answered by M_Jump.
    void SetUp() override {
        ActCtrlTest::SetUp();
        Act("Jump", kWalk, false);
        mount = NewClass("Mount");
        for (const char* n : {"M_Relax", "M_Jump"}) {
            cActionMove* a = mount->CreateAction(n);
            a->SetAnimFile(kWalk);
            a->isLoop = std::string(n) == "M_Relax";
            a->InterpTime = 0.2f;
        }
        mount->DefAction = mount->FindAction("M_Relax");
        Make();
        // Set before a test attaches a follower. It is put in front of the master's action name to
        // find the follower's action.
        ctrl->SyncPrefix = "M_";
    }
    // Followers are deleted before the base fixture deletes their master. A test that gives a
    // follower away must take it out of the list first.
    void TearDown() override {
        for (cActCtrl* f : followers)
            delete f;
        followers.clear();
        ActCtrlTest::TearDown();
    }
    // The fixture owns the follower; the returned pointer is for use within the test.
    cActCtrl* Follower(cActCtrl* master) {
        followers.push_back(new cActCtrl(&owner, mount));
        cActCtrl::AttachSlave(master, followers.back());
        return followers.back();
    }

    cActClass* mount = nullptr;
    std::vector<cActCtrl*> followers;
};
} // namespace

TEST_F(ActCtrlSyncTest, FollowerMirrorsItsMasterAndRefusesOthers) {
    cActCtrl* f = Follower(ctrl);
    EXPECT_TRUE(f->IsBlockedBySync());
    // Force doesn't help: while a master is set, direct calls that change the action are refused.
    EXPECT_FALSE(f->PlayAction("M_Jump", true, 1.0f));
    EXPECT_FALSE(f->SetDefLoop("M_Jump", true));
    EXPECT_FALSE(f->RestartAction());

    ASSERT_TRUE(ctrl->PlayAction("Jump", false, 1.0f));
    // The master's calls do pass the block. Action, channel time and default loop all arrive at
    // the follower, with names prefixed.
    EXPECT_STREQ(f->GetChannelActionName(0), "M_Jump");
    EXPECT_TRUE(f->IsBlockedBySync()); // the flag comes back after the call
    ctrl->SetChannelTime(0, 0.5f, true);
    EXPECT_FLOAT_EQ(f->GetChannel(0)->time, 0.5f);
    ASSERT_TRUE(ctrl->SetDefLoop("Jump"));
    EXPECT_STREQ(f->GetDefLoopName(), "M_Jump");

    // The follower's own update is skipped; its master steps it at the master's channel-0 speed.
    const float before = f->GetChannel(0)->time;
    f->Update(0.1f);
    EXPECT_EQ(f->GetChannel(0)->time, before);
    ctrl->Update(0.1f);
    ctrl->Update(0.1f);
    EXPECT_FLOAT_EQ(f->GetChannel(0)->speed, ctrl->GetChannel(0)->speed);
    EXPECT_GT(f->GetChannel(0)->time, before);

    cBaseScriptType* o = nullptr;
    // Reading gives the master, and writing null detaches. Both sides must forget the link: the
    // block ends and the master's list is empty.
    ASSERT_TRUE(f->AccessObject("oParentSync", &o, false));
    EXPECT_EQ(o, ctrl);
    cBaseScriptType* none = nullptr;
    ASSERT_TRUE(f->AccessObject("oParentSync", &none, true));
    EXPECT_FALSE(f->IsBlockedBySync());
    EXPECT_TRUE(ctrl->GetFollowers().empty());
}

TEST_F(ActCtrlSyncTest, EveryFollowerIsSteppedAndCyclesAreRefused) {
    // A large number, to show that no fixed limit leaves some followers without a step.
    for (int i = 0; i < 200; ++i)
        Follower(ctrl);
    // A follower of a follower, so the step has to travel down two levels. The pointer is passed
    // by value, so growth of the vector inside Follower does not matter.
    cActCtrl* grandchild = Follower(followers[150]);
    ctrl->Update(0.1f);
    for (cActCtrl* f : followers)
        EXPECT_GT(f->GetChannel(0)->time, 0.0f);
    EXPECT_GT(grandchild->GetChannel(0)->time, 0.0f);

    cActCtrl::AttachSlave(grandchild, ctrl); // ctrl would follow its own follower
    // The refused call leaves ctrl without a master. A closed ring would have no top controller to
    // begin a step from.
    EXPECT_EQ(ctrl->GetMaster(), nullptr);
    EXPECT_TRUE(Logged("own follower"));
}

TEST_F(ActCtrlSyncTest, FollowerRemovedByAnEventIsDeletedAfterTheStep) {
    // Must exist in Mount before the master plays Shout, because the follower looks its partner up
    // at that moment.
    cActionMove* shout = mount->CreateAction("M_Shout");
    shout->SetAnimFile(kWalk);
    shout->isLoop = true;
    // At 0.05 s, so the step of 0.1 s passes it on whichever follower is stepped.
    Event(shout, 0.05f, "!CtlEvA");
    cActCtrl* f = Follower(ctrl);
    cActCtrl* other = Follower(ctrl);
    Act("Shout", kWalk, true);
    ctrl->PlayAction("Shout", true, 1.0f);
    // f is the first entry. Left in the list, it would be deleted a second time in TearDown.
    followers.erase(followers.begin()); // the event owns f's end now
    g_onFire = [&] { cActCtrl::Destroy(f); };
    ctrl->Update(0.1f); // runs under ASan: no use after free
    // The newer follower steps first and removes f, which is then left alone.
    EXPECT_EQ(g_fired.size(), 1u);
    EXPECT_EQ(ctrl->GetFollowers().size(), 1u);
    EXPECT_EQ(ctrl->GetFollowers()[0], other);
}

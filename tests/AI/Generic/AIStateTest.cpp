// States and the state controller: deferred changes, the change count,
// EVENT_NO_STATE, creation by description and time in state.
#include "AITestUtil.h"

namespace {

typedef std::vector<std::string> Lines;

// R: [controller: [state S0]]
class StateTest : public AITest {
protected:
    // Leaves every test with S0 installed and active, a change count of 1 and an empty record: the
    // pass activates S0, and Take throws away the lines written so far.
    void SetUp() override {
        AITest::SetUp();
        ctrl = new Recording<cAIStateController>("C", entity, nullptr, "STATE CONTROLLER");
        ai->AddLastSubComp(ctrl);
        s0 = new ProbeState("S0", entity);
        ASSERT_TRUE(ctrl->ChangeState(s0));
        ai->Pass();
        Take();
    }
    Recording<cAIStateController>* ctrl = nullptr;
    ProbeState* s0 = nullptr;
};

TEST_F(StateTest, TwoChangesInOneUpdateInstallTheLast) {
    ProbeState* s2 = nullptr;
    int ticks = 0;
    // The counter limits the changes to the first tick. S0 is still running its own callback here,
    // so it cannot be deleted yet and both changes have to wait.
    s0->onTick = [&](ProbeState*) {
        if (ticks++)
            return;
        ctrl->ChangeState(new ProbeState("S1", entity));
        s2 = new ProbeState("S2", entity);
        ctrl->ChangeState(s2);
    };
    ai->Pass();
    // S1 is deleted as soon as S2 takes its place as the pending state, while S0 lives until the
    // controller's own tick is over. S1 was never installed, so the count goes from 1 to 2, not 3.
    EXPECT_EQ(Take(), (Lines{"S0:PeriodicTick", "S1:~", "C:PeriodicTick", "S0:~", "R:PeriodicTick"}));
    EXPECT_EQ(ctrl->GetState(), s2);
    EXPECT_EQ(ctrl->GetChangeCount(), 2);
    EXPECT_EQ(ctrl->GetPendingState(), nullptr);
    ai->Pass();
    EXPECT_EQ(Take(), (Lines{"S2:OnActivate", "S2:PeriodicTick", "C:PeriodicTick", "R:PeriodicTick"}));
}

TEST_F(StateTest, AChangeOutsideAnUpdateReplacesTheStateAtOnce) {
    auto* s1 = new ProbeState("S1", entity);
    EXPECT_TRUE(ctrl->ChangeState(s1));
    EXPECT_EQ(Take(), Lines{"S0:~"}); // no OnTerminate
    EXPECT_EQ(ctrl->GetState(), s1);
    // The new state is installed but not yet active; activation comes with a later pass.
    EXPECT_EQ(s1->GetStatus(), int(AI_STATUS_IDLE));
    EXPECT_EQ(ctrl->GetChangeCount(), 2);
}

TEST_F(StateTest, AChangeLaterInTheTreesPassWaitsForTheControllersNextPass) {
    auto* s1 = new ProbeState("S1", entity);
    int ticks = 0;
    // The root ticks after its children, so the controller has finished its part of this pass when
    // the change arrives.
    ai->onTick = [&](Probe*) {
        if (!ticks++)
            ctrl->ChangeState(s1); // the root is updating: deferred
    };
    ai->Pass();
    EXPECT_EQ(ctrl->GetState(), s0);
    EXPECT_EQ(ctrl->GetPendingState(), s1);
    Take();
    ai->Pass(false); // the step's second pass
    // A pass with false calls OnUpdateLimit where a full one calls PeriodicTick. S0 still gets its
    // call before the controller swaps it out.
    EXPECT_EQ(Take(), (Lines{"S0:OnUpdateLimit", "C:OnUpdateLimit", "S0:~", "R:OnUpdateLimit"}));
    EXPECT_EQ(ctrl->GetState(), s1);
}

TEST_F(StateTest, AnEmptyControllerAsksEveryPassAndTakesTheAnswerAtOnce) {
    s0->onTick = [](ProbeState* self) { self->Terminate(); };
    ai->Pass();
    EXPECT_EQ(ctrl->GetSubComponentCount(), 0);
    EXPECT_EQ(ai->events, std::vector<int>{EVENT_NO_STATE});
    ai->Pass(false);
    ai->Pass();
    // Full or not, each of the three passes asks once. Losing a state is no change, so the count
    // stays at 1.
    EXPECT_EQ(ai->events, (std::vector<int>{EVENT_NO_STATE, EVENT_NO_STATE, EVENT_NO_STATE}));
    EXPECT_EQ(ctrl->GetChangeCount(), 1);

    ProbeState* answer = nullptr;
    // The new state is given from inside the event. It is in place when the pass ends, and the
    // next pass activates it and sends no fourth question beyond the one just answered.
    ai->onEvent = [&](int event, cAIComponent* child) {
        if (event == EVENT_NO_STATE && child == ctrl) {
            answer = new ProbeState("S9", entity);
            EXPECT_TRUE(ctrl->ChangeState(answer));
        }
        return true;
    };
    ai->Pass();
    EXPECT_EQ(ctrl->GetState(), answer);
    EXPECT_EQ(ctrl->GetChangeCount(), 2);
    ai->Pass();
    EXPECT_EQ(ai->events.size(), 4u);
    EXPECT_EQ(answer->GetStatus(), int(AI_STATUS_ACTIVE));
}

TEST_F(StateTest, TheControllerPassesItsStatesEventsOnUnchanged) {
    ai->onEvent = [](int, cAIComponent*) { return true; };
    // The true comes from the root's handler, so the answer travels back down through the
    // controller as well.
    EXPECT_TRUE(s0->SendEventToParent(EVENT_COMPLETED));
    EXPECT_EQ(ai->events, std::vector<int>{EVENT_COMPLETED});
    // The character tells its state's events from the controller's by the child.
    cAIComponent* from = nullptr;
    ai->onEvent = [&](int, cAIComponent* child) {
        from = child;
        return true;
    };
    s0->SendEventToParent(EVENT_FAILED);
    EXPECT_EQ(from, s0);
}

TEST_F(StateTest, PendingStatesGoWithTheController) {
    int ticks = 0;
    ai->onTick = [&](Probe*) {
        if (!ticks++)
            ctrl->ChangeState(new ProbeState("S1", entity));
    };
    ai->Pass();
    Take();
    ai->RemoveSubComp(ctrl);
    // The controller owns the pending state as well as the installed one and deletes the pending
    // one first.
    EXPECT_EQ(Take(), (Lines{"C:~", "S1:~", "S0:~"}));
}

TEST_F(StateTest, TimeInStateGrowsByTheStepOfEveryFullPassAndRestartsOnActivation) {
    // 0.1 s come from the pass in SetUp. The full pass of 0.25 s makes 0.35 s, and the other pass
    // adds nothing.
    EXPECT_FLOAT_EQ(s0->GetTimeInState(), 0.1f); // the pass that activated it
    ai->step = 0.25f;
    ai->Pass();
    ai->Pass(false); // not a full pass
    EXPECT_FLOAT_EQ(s0->GetTimeInState(), 0.35f);
    s0->Activate();
    EXPECT_FLOAT_EQ(s0->GetTimeInState(), 0.0f);
}

TEST_F(StateTest, StateLinesGoToTheTraceChannel) {
    ctrl->ChangeState(new ProbeState("S1", entity));
    // Cleared after the change, so the first line left is the one written when the pass activates
    // S1.
    trace.clear();
    ai->Pass();
    ASSERT_FALSE(trace.empty());
    EXPECT_NE(trace[0].find("] (Guard) STATE: PROBE - ACTIVATED\n"), std::string::npos);
}

TEST_F(AITest, ChangeStateWithoutAnAIObjectKeepsNothing) {
    cEntity* bare = new cEntity("Bare", 0, 0, 0);
    cAIStateController ctrl(bare, nullptr);
    ProbeState state("S", bare);
    // The state lives on the stack, so a refused change must not take ownership: a controller that
    // kept it would later delete an object that was never allocated with new.
    EXPECT_FALSE(ctrl.ChangeState(&state));
    EXPECT_EQ(ctrl.GetSubComponentCount(), 0);
    EXPECT_EQ(ctrl.GetChangeCount(), 0);
}

TEST_F(AITest, RequestComponentAsksTheChainThenItself) {
    // Without parent and creator: only its own CreateComponent.
    const char* desc = "STATIC STATE";
    Probe lone("L", entity);
    EXPECT_EQ(lone.RequestComponent(&desc, nullptr), nullptr);
    EXPECT_EQ(Take(), Lines{"L:CreateComponent STATIC STATE"});

    // A state's request climbs parents, then creators, and stops at the first answer.
    auto* ctrl = new Probe("C", entity);
    ai->AddLastSubComp(ctrl);
    // The controller is given as creator and the parent is null, so the request has to go through
    // the creator to reach the controller and then the root.
    Probe asker("M", entity, ctrl); // created by the controller, not inserted
    ProbeState* answer = nullptr;
    // The requester stays the component that first asked, however far the request has climbed.
    ai->made = [&](const char** d, void*, cAIComponent* requester) -> cAIComponent* {
        EXPECT_EQ(requester, &asker);
        EXPECT_STREQ(*d, "STATIC STATE");
        answer = new ProbeState("S", requester->GetEntity());
        return answer;
    };
    Take();
    EXPECT_EQ(asker.RequestComponent(&desc, nullptr), answer);
    EXPECT_EQ(Take(), (Lines{"C:CreateComponentFor STATIC STATE", "R:CreateComponentFor STATIC STATE"}));
    EXPECT_EQ(answer->GetParent(), nullptr);
    // The answer was not inserted anywhere, as its null parent shows, so the test has to delete
    // it.
    delete answer;
}

TEST(AIStateDesc, ChainsUpToTheComponent) {
    cAIState state(nullptr, nullptr);
    cAIStateController ctrl(nullptr, nullptr);
    for (const char* d : {"STATE", "AI COMPONENT"})
        EXPECT_TRUE(state.IsThisYourDesc(&d)) << d;
    // Descriptions are compared with case, and an empty one matches nothing.
    for (const char* d : {"STATE CONTROLLER", "state", ""})
        EXPECT_FALSE(state.IsThisYourDesc(&d)) << d;
    for (const char* d : {"STATE CONTROLLER", "AI COMPONENT"})
        EXPECT_TRUE(ctrl.IsThisYourDesc(&d)) << d;
    const char* s = "STATE";
    // A controller is a component but not a state, so it does not answer to "STATE".
    EXPECT_FALSE(ctrl.IsThisYourDesc(&s));
}

} // namespace

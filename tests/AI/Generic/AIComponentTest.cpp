// The component tree: the update pass, queries, tree building, events, the
// periodic functor, trace lines and script members.
#include "AITestUtil.h"

#include "Global/Sched/SchedFunctor.h"

#include <functional>
#include <memory>

namespace {

typedef std::vector<std::string> Lines;

struct PassStep {
    bool reset;   // a new step: the update counts go back first
    Lines calls;  // the hook calls the pass makes, in order
};

struct PassCase {
    const char* what;
    // Setup runs before the call log is emptied, so hooks triggered while building the tree never
    // count towards the first pass.
    std::function<void(TestAI* root)> setup;
    std::vector<PassStep> passes;
};

TEST_F(AITest, UpdatePass) {
    const std::vector<PassCase> cases = {
        {"a sub-component added during its parent's PeriodicTick activates on the next pass",
         [](TestAI* root) {
             // In pass 1 A updates its sub-components before it ticks itself, so a B added by the
             // tick comes too late for that pass. Pass 2 then shows the normal order: B activates
             // and ticks, then A, then R.
             auto* a = new Probe("A", root->GetEntity());
             root->AddLastSubComp(a);
             a->onTick = [](Probe* self) {
                 // A ticks in both passes, so without this check pass 2 would hang a second B
                 // under it.
                 if (!self->GetSubComponentCount())
                     self->AddLastSubComp(new Probe("B", self->GetEntity()));
             };
         },
         {{true, {"R:OnActivate", "A:OnActivate", "A:PeriodicTick", "R:PeriodicTick"}},
          {true, {"B:OnActivate", "B:PeriodicTick", "A:PeriodicTick", "R:PeriodicTick"}}}},
        {"one that terminates in its own PeriodicTick goes in the same pass without OnTerminate",
         [](TestAI* root) {
             auto* a = new Probe("A", root->GetEntity());
             root->AddLastSubComp(a);
             // The parent removes A once its tick has returned, which is why "A:~" stands before
             // R's own tick and the second pass lists R alone.
             a->onTick = [](Probe* self) { self->Terminate(); };
         },
         {{true, {"R:OnActivate", "A:OnActivate", "A:PeriodicTick", "A:~", "R:PeriodicTick"}},
          {true, {"R:PeriodicTick"}}}},
        {"a terminated root turns idle and activates again after the next reset",
         [](TestAI* root) {
             // The events list serves as a once-only marker here. The reset before pass 4 puts the
             // update count back to 0, so the count alone would make R terminate a second time and
             // the case would no longer show a lasting reactivation.
             root->onTick = [](Probe* self) {
                 if (self->GetUpdateCount() == 0 && self->events.empty()) {
                     self->events.push_back(-1); // once
                     self->Terminate();
                 }
             };
         },
         {{true, {"R:OnActivate", "R:PeriodicTick"}},
          {false, {"R:OnTerminate"}},
          {false, {}},
          {true, {"R:OnActivate", "R:PeriodicTick"}}}},
        {"with limit 1 the second pass of a step runs only OnUpdateLimit",
         [](TestAI*) {},
         {{true, {"R:OnActivate", "R:PeriodicTick"}}, {false, {"R:OnUpdateLimit"}}, {true, {"R:PeriodicTick"}}}},
        {"with limit 2 the third",
         [](TestAI* root) { root->SetUpdateLimit(2); },
         {{true, {"R:OnActivate", "R:PeriodicTick"}}, {false, {"R:PeriodicTick"}}, {false, {"R:OnUpdateLimit"}}}},
        {"a disabled, inactive sub-component goes at its first pass",
         [](TestAI* root) {
             // The sub-component is created during R's tick, after R has updated its children, so
             // A first meets the update in pass 2. It is deleted there before R ticks, with
             // neither OnActivate nor OnTerminate, because it was never active.
             root->onTick = [](Probe* self) {
                 if (self->GetUpdateCount() == 0 && self->events.empty()) {
                     self->events.push_back(-1);
                     auto* a = new Probe("A", self->GetEntity());
                     // Disabling comes before linking, so the call is recorded as A's own,
                     // directly after R's tick in pass 1.
                     a->SetEnable(false);
                     self->AddLastSubComp(a);
                 }
             };
         },
         {{true, {"R:OnActivate", "R:PeriodicTick", "A:SetEnable(0)"}}, {true, {"A:~", "R:PeriodicTick"}}}},
    };
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own root, so update counts, limits and callbacks set by one case
        // cannot reach the next.
        auto* root = new TestAI(entity);
        entity->SetAIChar(root);
        c.setup(root);
        // Drops what replacing the previous root and running the setup have recorded.
        Take();
        for (size_t i = 0; i < c.passes.size(); ++i) {
            root->Pass(c.passes[i].reset);
            EXPECT_EQ(Take(), c.passes[i].calls) << "pass " << i + 1;
        }
    }
}

TEST_F(AITest, AComponentThatEndedDuringItsSubUpdateAnswersFalseFirst) {
    auto* a = new Probe("A", entity);
    ai->AddLastSubComp(a);
    auto* b = new Probe("B", entity);
    a->AddLastSubComp(b);
    // B ticks inside A's sub-update, so A's status changes while A is still being updated. A must
    // look at its status again afterwards; if it did not, "A:PeriodicTick" would follow B's tick.
    b->onTick = [a](Probe*) { a->SetStatus(AI_STATUS_FAILED); };
    Take();
    EXPECT_FALSE(ai->Pass()); // the root's own hooks do not run
    EXPECT_EQ(Take(), (Lines{"R:OnActivate", "A:OnActivate", "B:OnActivate", "B:PeriodicTick"}));
    EXPECT_TRUE(ai->Pass(false)); // removed on the later pass, without OnTerminate
    // R answers with OnUpdateLimit although its own tick never ran, so the pass that was cut short
    // still counted towards the limit of 1.
    EXPECT_EQ(Take(), (Lines{"A:~", "B:~", "R:OnUpdateLimit"}));
}

TEST_F(AITest, ActivationNeedsAnAIObjectOnTheEntity) {
    cEntity* bare = new cEntity("Bare", 0, 0, 0);
    Probe c("C", bare);
    // With no AI on the entity the update is refused before any hook runs, and the component stays
    // idle instead of failing.
    EXPECT_FALSE(c.Update());
    EXPECT_EQ(c.GetStatus(), int(AI_STATUS_IDLE));
    EXPECT_EQ(Take(), Lines{});
}

// R: [A: [A1 "LEAF", A2], C], [B]
class TreeTest : public AITest {
protected:
    // The base SetUp has to run first, because it provides the entity and the root that the tree
    // is built on.
    void SetUp() override {
        AITest::SetUp();
        // The fourth argument is the description that searches compare. A2 and B are built without
        // one and answer to the default "PROBE".
        a = new Probe("A", entity, nullptr, "NODE A");
        a1 = new Probe("A1", entity, nullptr, "LEAF");
        a2 = new Probe("A2", entity);
        c = new Probe("C", entity, nullptr, "NODE C");
        b = new Probe("B", entity);
        ai->AddLastSubComp(a);
        ai->AddLastSubComp(b);
        a->AddLastSubComp(a1);
        a->AddLastSubComp(a2);
        // C joins A's sequence behind A rather than starting a sequence of its own. It is
        // therefore a direct member of the root, but it waits while A is running.
        ASSERT_TRUE(ai->AddComp(c, a, true));
    }
    // These pointers do not own anything: once linked, a component is deleted with its parent or
    // when it is removed, so a test must not use one after removing its subtree.
    Probe *a, *a1, *a2, *c, *b;
};

TEST_F(TreeTest, FindSubComponentByMaskAndDepth) {
    // The flag limits the search to direct members, and the mask chooses which statuses may match.
    // 15 takes every status, while 1 finds A1 only after a pass has activated it. With the flag
    // set "LEAF" is not found, since it lies one level down, under A.
    EXPECT_EQ(ai->FindSubComponent("LEAF", false, 15), a1);
    EXPECT_EQ(ai->FindSubComponent("LEAF", true, 15), nullptr);
    EXPECT_EQ(ai->FindSubComponent("LEAF", false, 1), nullptr); // all idle
    ai->Pass();
    EXPECT_EQ(ai->FindSubComponent("LEAF", false, 1), a1);
    // C waits behind A in its sequence: idle, found only with every status.
    EXPECT_EQ(ai->FindSubComponent("NODE C", true, 1), nullptr);
    EXPECT_EQ(ai->FindSubComponent("NODE C", true, 15), c);
    // An idle member is skipped but its sub-components are still searched.
    a->SetStatus(AI_STATUS_IDLE);
    EXPECT_EQ(ai->FindSubComponent("NODE A", false, 1), nullptr);
    EXPECT_EQ(ai->FindSubComponent("LEAF", false, 1), a1);
    // Descriptions up the class chain answer too; the first in order wins.
    EXPECT_EQ(ai->FindSubComponent("AI COMPONENT", false, 15), a);
    EXPECT_EQ(ai->FindSubComponent("ai component", false, 15), nullptr);
}

TEST_F(TreeTest, WalkIsPreOrderAndCountTakesEveryMember) {
    std::vector<cAIComponent*> seen;
    // GetNextSubComponent takes no position from the caller, so the walk depends on
    // GetFirstSubComponent having been called on the same component first.
    for (cAIComponent* x = ai->GetFirstSubComponent(); x; x = ai->GetNextSubComponent())
        seen.push_back(x);
    EXPECT_EQ(seen, (std::vector<cAIComponent*>{a, a1, a2, c, b}));
    EXPECT_EQ(ai->GetNextSubComponent(), nullptr);
    // The count covers direct members of all sequences: A, C and B make 3, while A1 and A2 belong
    // to A's own count of 2.
    EXPECT_EQ(ai->GetSubComponentCount(), 3);
    EXPECT_EQ(a->GetSubComponentCount(), 2);
    EXPECT_EQ(b->GetSubComponentCount(), 0);
    // Standing behind A in a sequence does not make A the parent of C.
    EXPECT_EQ(c->GetParent(), ai);
    // The argument is the one tested as the ancestor: the call asks whether the root is A1 itself
    // or lies above it.
    EXPECT_TRUE(a1->IsSelfOrAncestor(ai));
    EXPECT_FALSE(ai->IsSelfOrAncestor(a1));
}

TEST_F(TreeTest, RemovalDeletesTheSubtreeAndEmptiesTheSet) {
    // The destructor trace runs from the parent to its children. C was only queued behind A, so it
    // survives and the root keeps two members, C and B.
    EXPECT_TRUE(ai->RemoveSubComp(a));
    EXPECT_EQ(Take(), (Lines{"A:~", "A1:~", "A2:~"}));
    EXPECT_EQ(ai->GetSubComponentCount(), 2);
    delete b; // a linked component leaves its parent when destroyed
    EXPECT_EQ(ai->GetSubComponentCount(), 1);
    EXPECT_FALSE(ai->RemoveSubComp(nullptr));
    // The stranger lives on the stack, so a refused removal must leave it undeleted.
    Probe stranger("S", entity);
    EXPECT_FALSE(ai->RemoveSubComp(&stranger));
    ai->RemoveAllSubComponents();
    EXPECT_EQ(ai->GetSubComponentCount(), 0);
    // The same refusal has to work when the set is already empty.
    EXPECT_FALSE(ai->RemoveSubComp(&stranger));
    EXPECT_EQ(trace[trace.size() - 2], "ERROR - AIComponent - RemoveSubComp: No existe subcomponente.\n");
    EXPECT_EQ(trace.back(), "Entidad: Guard Comp: TEST AI SubComp: PROBE \n");
}

// A search remembered with the edit count must see every join and leave
// below, however deep, and a sibling's tree keeps its count.
TEST_F(TreeTest, EveryJoinAndLeaveRaisesTheEditsUpTheChain) {
    // The rows share this pointer and build on one another: the first row fills it and the third
    // removes what it points to, so their order matters.
    Probe* added = nullptr;
    const struct {
        const char* what;
        std::function<void()> edit;
    } cases[] = {
        {"a leaf added deep", [&] { a1->AddLastSubComp(added = new Probe("D", entity)); }},
        {"a member put before another", [&] { a->AddComp(new Probe("E", entity), a2, false); }},
        {"the deep leaf removed", [&] { a1->RemoveSubComp(added); }},
        {"a linked member deleted", [&] { delete a2; }},
        {"the whole set emptied", [&] { a->RemoveAllSubComponents(); }},
    };
    for (const auto& c : cases) {
        // The counts are read just before each edit and compared only as greater than, so one edit
        // may raise them by more than one.
        const unsigned root = ai->GetSubtreeEdits(), mid = a->GetSubtreeEdits(), other = b->GetSubtreeEdits();
        c.edit();
        EXPECT_GT(ai->GetSubtreeEdits(), root) << c.what;
        EXPECT_GT(a->GetSubtreeEdits(), mid) << c.what;
        EXPECT_EQ(b->GetSubtreeEdits(), other) << c.what;
    }
}

TEST_F(TreeTest, AddingAComponentThatHasAParentLeavesBothTreesUnchanged) {
    Probe other("O", entity);
    EXPECT_FALSE(other.AddLastSubComp(a1));
    EXPECT_EQ(other.GetSubComponentCount(), 0);
    EXPECT_EQ(a1->GetParent(), a);
    EXPECT_EQ(a->GetSubComponentCount(), 2);
    // A refusal writes two lines, first the error and then the names: the wanted parent is
    // "PROBE", the component "LEAF" and its present parent "NODE A".
    EXPECT_EQ(trace, (Lines{"ERROR - AISetComponents - AddComp: Componente ya insertado como subcomponente de un "
                            "componente.\n",
                            "Entidad: Guard ParentComp: PROBE Comp: LEAF Actual ParentComp: NODE A \n"}));
    trace.clear();
    EXPECT_FALSE(ai->AddLastSubComp(nullptr));
    EXPECT_EQ(trace, (Lines{"ERROR - AIComponent - AddLastSubComp: Componente == NULL.\n",
                            "Entidad: Guard Comp: TEST AI \n"}));
}

TEST_F(TreeTest, AComponentUnderItselfOrItsDescendantIsRefused) {
    // A root has no container, so only the cycle test stops it.
    EXPECT_FALSE(a1->AddLastSubComp(ai));
    EXPECT_FALSE(ai->AddLastSubComp(ai));
    EXPECT_EQ(a1->GetSubComponentCount(), 0);
    EXPECT_EQ(ai->GetParent(), nullptr);
    // Two refused calls with two lines each make four, so neither attempt reported anything
    // further.
    ASSERT_EQ(trace.size(), 4u);
    EXPECT_EQ(trace[0], "ERROR - AISetComponents - AddComp: No es posible añadir componente.\n");
    EXPECT_EQ(trace[1], "Entidad: Guard Comp: TEST AI ParentComp:: LEAF \n");
    EXPECT_TRUE(ai->Pass()); // the pass still ends
}

TEST_F(TreeTest, SetEnableWithThePresentValueTouchesNothing) {
    Take();
    EXPECT_FALSE(ai->SetEnable(true));
    // The call on the root is recorded even though the value stays the same. The missing lines for
    // A and B show that it was not passed down.
    EXPECT_EQ(Take(), (Lines{"R:SetEnable(1)"}));
    EXPECT_TRUE(ai->SetEnable(false));
    // Only the first member of each sequence hears it.
    EXPECT_EQ(Take(), (Lines{"R:SetEnable(0)", "A:SetEnable(0)", "A1:SetEnable(0)", "A2:SetEnable(0)",
                             "B:SetEnable(0)"}));
    EXPECT_TRUE(c->IsEnabled());
}

TEST(AIEvents, Names) {
    const char* names[] = {"EVENT_NULL",           "EVENT_COMPLETED",  "EVENT_FAILED",
                           "EVENT_OBJECTIVE_REACHED", "EVENT_STOPPED", "EVENT_OBJECTIVE_NOT_FOUND",
                           "EVENT_LOST_AGENT",     "EVENT_PROBLEM_MOV", "EVENT_OBJECTIVE_DIED",
                           "EVENT_SOUND",          "EVENT_VIEW_TARGET", "EVENT_NO_VIEW_TARGET"};
    // The event value is the index into the table, so the names must stay in the order of the
    // event numbers, 0 to 11.
    for (int e = 0; e < 12; ++e)
        EXPECT_STREQ(GetAIEventName(e), names[e]);
    // Values outside that range, on either side, get the fallback text instead of an index past
    // the table.
    EXPECT_STREQ(GetAIEventName(EVENT_NO_STATE), "EVENTO SIN DESCRIPCION");
    EXPECT_STREQ(GetAIEventName(-1), "EVENTO SIN DESCRIPCION");
}

TEST_F(AITest, EventsGoToTheParentOnly) {
    auto* a = new Probe("A", entity);
    ai->AddLastSubComp(a);
    Probe made("M", entity, a); // created by A, but no child of it
    // Events follow the parent link, not the creator given at construction, so M has nobody to
    // send to. The root has no parent either.
    EXPECT_FALSE(made.SendEventToParent(EVENT_COMPLETED));
    EXPECT_FALSE(ai->SendEventToParent(EVENT_COMPLETED));
    ai->onEvent = [](int, cAIComponent*) { return true; };
    // EVENT_NULL as the last argument passes the child's event on unchanged, and another value
    // replaces it. The root therefore hears EVENT_FAILED and then EVENT_STOPPED, and its true
    // comes back through A.
    EXPECT_TRUE(a->ForwardChildEvent(EVENT_FAILED, &made, EVENT_NULL));
    EXPECT_TRUE(a->ForwardChildEvent(EVENT_FAILED, &made, EVENT_STOPPED));
    EXPECT_EQ(ai->events, (std::vector<int>{EVENT_FAILED, EVENT_STOPPED}));
    ASSERT_FALSE(trace.empty());
    // The trace line names the event A received, EVENT_FAILED, and not the EVENT_STOPPED that it
    // sent on.
    EXPECT_NE(trace.back().find("(Guard) [COMP: PROBE] - Recibido EVENTO -> EVENT_FAILED de COMP: PROBE"),
              std::string::npos);
}

TEST_F(AITest, LogKeepsTo255CharactersOfMessage) {
    const std::string longText(1000, 'x');
    ai->Log("%s", longText.c_str());
    ASSERT_EQ(trace.size(), 1u);
    const size_t start = trace[0].find("] - ");
    ASSERT_NE(start, std::string::npos);
    // Adding 4 steps over "] - ". The comparison takes the whole rest of the line, so nothing may
    // follow the 255 kept characters.
    EXPECT_EQ(trace[0].substr(start + 4), std::string(255, 'x'));
    EXPECT_EQ(trace[0].find("] (Guard) [COMP: TEST AI] - "), 9u); // after "[hh:mm:ss"
}

TEST_F(AITest, TraceChannelIsSilentUnlessSwitchedOn) {
    SetDebugChannelOn(DEBUG_CH_AI_TRACE, false);
    ai->Log("hidden");
    // A refused add normally writes two error lines, so this shows that errors go through the same
    // switch as Log.
    ai->AddLastSubComp(nullptr);
    EXPECT_TRUE(trace.empty());
}

class Counter {
public:
    void Tick() { ++ticks; }
    int ticks = 0;
};

TEST_F(AITest, PeriodicFunctorRunsOnTheGameClock) {
    auto* a = new Probe("A", entity);
    ai->AddLastSubComp(a);
    EXPECT_FALSE(ai->SetPeriodicFunctor(nullptr, 1.0f));
    // A functor whose target is a child (or a stranger) is refused and stays the caller's.
    auto childTarget = std::make_unique<CSchedFunctor0<cAIComponent>>(a, &cAIComponent::TerminateNow, "x");
    EXPECT_FALSE(ai->SetPeriodicFunctor(childTarget.get(), 1.0f));
    // Its own or an ancestor's is taken.
    EXPECT_TRUE(a->SetPeriodicFunctor(new CSchedFunctor0<TestAI>(ai, &TestAI::Tock, "tock"), 0.5f));
    world->GetTimer().SetTime(0.0f);
    // With a period of 0.5, the pass at time 0 runs nothing, the one at 0.5 runs it once, a second
    // pass at 0.5 adds nothing, and the one at 1.0 runs it again.
    ai->Pass();
    EXPECT_EQ(ai->tocks, 0);
    world->GetTimer().SetTime(0.5f);
    ai->Pass();
    EXPECT_EQ(ai->tocks, 1);
    ai->Pass();
    EXPECT_EQ(ai->tocks, 1);
    world->GetTimer().SetTime(1.0f);
    ai->Pass();
    EXPECT_EQ(ai->tocks, 2);
}

TEST_F(AITest, ScriptMembers) {
    // Records the result letters with one integer read from the argument list, so it only suits
    // calls that push a single bool or int. The returned 1 is the result count that CallFunction
    // hands back.
    ScriptHooks().pushResults = [](lua_State*, const char* letters, va_list values) {
        Calls().push_back(std::string("push ") + letters + " " + std::to_string(va_arg(values, int)));
        return 1;
    };
    auto* a = new Probe("A", entity);
    ai->AddLastSubComp(a);
    Take();
    cBaseScriptType* s = ai->GetScriptObject();
    bool on = false;
    // The last argument chooses the direction: false reads the member into the variable, true
    // writes the variable to the member.
    EXPECT_TRUE(s->AccessBool("bEnable", &on, false));
    EXPECT_TRUE(on);
    on = false;
    EXPECT_TRUE(s->AccessBool("bEnable", &on, true));
    EXPECT_FALSE(ai->IsEnabled());
    EXPECT_FALSE(a->IsEnabled());
    EXPECT_FALSE(s->AccessBool("Enable", &on, false)); // not a "b" name
    const char* text = nullptr;
    EXPECT_TRUE(s->AccessString("GetDesc", &text, false));
    EXPECT_STREQ(text, "TEST AI");
    cBaseScriptType* object = nullptr;
    EXPECT_TRUE(s->AccessObject("oEntity", &object, false));
    EXPECT_EQ(object, entity);
    // The entity can be read but not replaced from a script, so the write is refused.
    EXPECT_FALSE(s->AccessObject("oEntity", &object, true));
    // Unknown names go to the sub-components and end false.
    int value = 7;
    EXPECT_TRUE(s->AccessInt("ProbeA", &value, true));
    EXPECT_EQ(a->probe, 7);
    EXPECT_FALSE(s->AccessInt("probea", &value, false));
    double number = 0;
    EXPECT_FALSE(s->AccessFloat("Nothing", &number, false));
    EXPECT_STREQ(ai->GetTypeName(), "AI__Component");
    // The entity forwards its "AI_" members to the AI's script object.
    Take();
    on = true;
    EXPECT_TRUE(entity->AccessBool("bAI_bEnable", &on, true));
    EXPECT_TRUE(ai->IsEnabled());
    // The write is also offered to the sub-components, which already follow.
    EXPECT_EQ(Take(), (Lines{"R:SetEnable(1)", "A:SetEnable(1)", "A:SetEnable(1)"}));

    // "IsThisYourDesc": exists; one text of at most 63 characters; case matters.
    EXPECT_NE(s->CallFunction("IsThisYourDesc", nullptr, nullptr), 0);
    // 7 characters plus 100 spaces make 107, well over the limit of 63. The call still succeeds,
    // but answers no.
    const std::string longer = std::string("TEST AI") + std::string(100, ' ');
    for (const char* query : {"AI COMPONENT", "ai component", "TEST AI", longer.c_str()}) {
        sArgCollection args{};
        cScriptArgsWriter(&args).WriteString(query);
        // The return value counts the pushed results and is 1 for every query; the yes or no is in
        // the pushed flag.
        EXPECT_EQ(s->CallFunction("IsThisYourDesc", &args, nullptr), 1);
    }
    EXPECT_EQ(Take(), (Lines{"push b 1", "push b 0", "push b 1", "push b 0"}));
    sArgCollection wrong{};
    cScriptArgsWriter(&wrong).WriteInt(3);
    // An argument of the wrong type gives 0 results, the same answer as an unknown method.
    EXPECT_EQ(s->CallFunction("IsThisYourDesc", &wrong, nullptr), 0);
    EXPECT_EQ(s->CallFunction("NoSuchMethod", nullptr, nullptr), 0);
}

TEST_F(AITest, AnAIReplacedDuringItsOwnUpdateGoesAfterIt) {
    auto* a = new Probe("A", entity);
    ai->AddLastSubComp(a);
    TestAI* next = nullptr;
    bool oldAliveInside = false;
    // The swap happens while the old root is still in the middle of its pass, further up the call
    // stack. Deleting it at once would leave that pass running on freed memory, so its destruction
    // must wait until the pass ends.
    a->onTick = [&](Probe* self) {
        next = new TestAI(self->GetEntity(), "N");
        self->GetEntity()->SetAIChar(next); // a handler replacing the AI
        oldAliveInside = Calls().back() != "R:~";
        self->GetEntity()->SetAIChar(next); // the same object again changes nothing
    };
    Take();
    ai->Pass();
    EXPECT_TRUE(oldAliveInside);
    // The old tree finished its pass, then went.
    EXPECT_EQ(Take(), (Lines{"R:OnActivate", "A:OnActivate", "A:PeriodicTick", "R:PeriodicTick", "R:~", "A:~"}));
    EXPECT_EQ(entity->GetAIChar(), next);
    // The fixture's pointer still refers to the deleted root and must be moved before it is used
    // again.
    ai = next;
    ai->Pass();
    EXPECT_EQ(Take(), (Lines{"N:OnActivate", "N:PeriodicTick"}));
}

} // namespace

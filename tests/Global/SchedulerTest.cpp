// Delayed-call scheduler: order, recurrence, cancellation, removal by
// target, and calls that change the schedule while they run.
#include "Global/Sched/SchedFunctorManager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string g_log;
int g_liveFunctors = 0;

// Counts its functors' lives so the tests see destructors run.
template <class Base> class Counted : public Base {
public:
    template <class... A> explicit Counted(A... args) : Base(args...) { ++g_liveFunctors; }
    ~Counted() override { --g_liveFunctors; }
};

class cActor {
public:
    explicit cActor(const char* tag) : m_tag(tag) {}
    void Fire() { g_log += m_tag; }
    void FireWith(int n) { g_log += m_tag + std::to_string(n); }
    void CancelSelf() {
        g_log += m_tag;
        CSchedFunctorManager::GetInstance()->CancelFunctor(m_self);
    }
    void RemoveSelf() {
        g_log += m_tag;
        CSchedFunctorManager::GetInstance()->RemoveTarget(this);
    }
    void ScheduleMore() {
        g_log += m_tag;
        CSchedFunctorManager::GetInstance()->AddFunctor(Make(&cActor::Fire), 0.0f, false, false);
    }
    void DestroyManager() {
        g_log += m_tag;
        CSchedFunctorManager::DestroyInstance();
    }
    ISchedFunctor* Make(void (cActor::*method)()) {
        return new Counted<CSchedFunctor0<cActor>>(this, method, "cActor::Method");
    }

    std::string m_tag;
    ISchedFunctor* m_self = nullptr;
};

void StaticCall() {
    g_log += "S";
}

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override {
        CSchedFunctorManager::SetClock(&Now);
        s_now = 0;
        g_log.clear();
        g_liveFunctors = 0;
    }
    void TearDown() override {
        CSchedFunctorManager::DestroyInstance();
        EXPECT_EQ(g_liveFunctors, 0); // every functor destroyed, destructor run
        CSchedFunctorManager::SetClock(nullptr);
    }
    static float Now() { return s_now; }
    void Step(float dt) {
        s_now += dt;
        Sched()->Update(s_now);
    }
    static CSchedFunctorManager* Sched() { return CSchedFunctorManager::GetInstance(); }
    static float s_now;
};
float SchedulerTest::s_now = 0;

TEST_F(SchedulerTest, DueCallsRunInOrderOfDueTime) {
    cActor a("a"), b("b"), c("c"), d("d");
    Sched()->AddFunctor(a.Make(&cActor::Fire), 0.3f, false, false);
    Sched()->AddFunctor(b.Make(&cActor::Fire), 0.1f, false, false);
    Sched()->AddFunctor(c.Make(&cActor::Fire), 0.1f, false, false);  // same due time: newest first
    Sched()->AddFunctor(d.Make(&cActor::Fire), -5.0f, false, false); // negative: next update
    Sched()->AddFunctor(new Counted<CStaticSchedFunctor0>(&StaticCall, "StaticCall"), 1.0f, false, false);
    Step(0.0f);
    EXPECT_EQ(g_log, "d");
    Step(0.1f);
    EXPECT_EQ(g_log, "dcb");
    Step(0.25f);
    EXPECT_EQ(g_log, "dcba");
    Step(1.0f);
    EXPECT_EQ(g_log, "dcbaS");
    EXPECT_EQ(Sched()->GetPendingCount(), 0);
    EXPECT_EQ(g_liveFunctors, 0);
}

TEST_F(SchedulerTest, RecurringCallsFireOncePerUpdate) {
    cActor a("a"), z("z"), n("n");
    Sched()->AddFunctor(a.Make(&cActor::Fire), 0.5f, true, false);
    Sched()->AddFunctor(z.Make(&cActor::Fire), 0.0f, true, false);  // period 0: once per update
    Sched()->AddFunctor(n.Make(&cActor::Fire), -1.0f, true, false); // negative period: once only
    Step(0.0f);
    EXPECT_EQ(g_log, "nz");
    g_log.clear();
    Step(2.0f); // late: the next due time counts from this update
    EXPECT_EQ(g_log, "za");
    g_log.clear();
    Step(0.4f);
    EXPECT_EQ(g_log, "z");
    Step(0.1f);
    EXPECT_EQ(g_log, "zza");
    EXPECT_EQ(Sched()->GetPendingCount(), 2);
}

TEST_F(SchedulerTest, CancelLetsTheEntryFireOnceMore) {
    cActor a("a");
    ISchedFunctor* f = a.Make(&cActor::Fire);
    Sched()->AddFunctor(f, 1.0f, true, false);
    Step(1.0f);
    Sched()->CancelFunctor(f); // from elsewhere: one more call
    Step(1.0f);
    Step(1.0f);
    EXPECT_EQ(g_log, "aa");
    EXPECT_EQ(Sched()->GetPendingCount(), 0);

    // From inside its own call: that call is the last.
    cActor self("s");
    self.m_self = self.Make(&cActor::CancelSelf);
    Sched()->AddFunctor(self.m_self, 0.5f, true, false);
    Step(0.5f);
    Step(0.5f);
    EXPECT_EQ(g_log, "aas");
}

TEST_F(SchedulerTest, CancelFromAnotherCallInTheSameUpdateIsNotLost) {
    cActor a("a"), c("c");
    ISchedFunctor* fa = a.Make(&cActor::Fire);
    c.m_self = fa; // c cancels a
    Sched()->AddFunctor(c.Make(&cActor::CancelSelf), 0.0f, false, false);
    Sched()->AddFunctor(fa, 0.0f, true, false); // newest: fires before c, then waits for re-queueing
    Step(0.0f);
    Step(0.0f);
    Step(0.0f);
    EXPECT_EQ(g_log, "ac"
                     "a"); // one more call after the cancel, then no more
    EXPECT_EQ(Sched()->GetPendingCount(), 0);
}

TEST_F(SchedulerTest, RemoveTargetCallsForcedEntriesOnce) {
    cActor a("a"), b("b");
    Sched()->AddFunctor(a.Make(&cActor::Fire), 5.0f, false, true); // forced
    Sched()->AddFunctor(a.Make(&cActor::Fire), 5.0f, true, false); // plain
    Sched()->AddFunctor(new Counted<CSchedFunctor1<cActor, int>>(&b, &cActor::FireWith, 7, "cActor::FireWith"), 5.0f,
                        false, false);
    Sched()->RemoveTarget(&a);
    EXPECT_EQ(g_log, "a");
    EXPECT_EQ(Sched()->GetPendingCount(), 1);
    Step(5.0f);
    EXPECT_EQ(g_log, "ab7");
}

TEST_F(SchedulerTest, CallsThatChangeTheScheduleWhileRunning) {
    // Removes itself (forced or not, it is not called again) and recurs no more.
    cActor r("r"), f("f"), m("m"), other("o");
    Sched()->AddFunctor(r.Make(&cActor::RemoveSelf), 0.0f, true, true);
    Sched()->AddFunctor(other.Make(&cActor::Fire), 0.0f, true, false);
    Step(0.0f);
    Step(0.0f);
    EXPECT_EQ(g_log, "or"
                     "o");
    g_log.clear();

    // Schedules a new call that is already due: it runs in the same pass.
    Sched()->AddFunctor(m.Make(&cActor::ScheduleMore), 0.0f, false, false);
    Step(0.0f);
    EXPECT_EQ(g_log, "mmo");
    g_log.clear();

    // Destroys the whole scheduler from inside a call.
    Sched()->AddFunctor(f.Make(&cActor::DestroyManager), 0.0f, false, false);
    Sched()->AddFunctor(f.Make(&cActor::Fire), 9.0f, false, false);
    Step(0.0f);
    EXPECT_EQ(g_log, "f");
    EXPECT_EQ(CSchedFunctorManager::PeekInstance(), nullptr);
    EXPECT_EQ(g_liveFunctors, 0);
}

TEST_F(SchedulerTest, FunctorsCallNothingWithoutAnOwner) {
    CSchedFunctor0<cActor> empty(nullptr, &cActor::Fire, "cActor::Fire");
    empty.Invoke();
    empty.Call();
    EXPECT_EQ(g_log, "");
    EXPECT_EQ(empty.GetTarget(), nullptr);
    cActor a("a");
    ISchedFunctor* made = SCHED_FUNCTOR0(cActor, Fire, &a);
    EXPECT_STREQ(made->GetName(), "cActor::Fire");
    EXPECT_EQ(made->GetTarget(), &a);
    made->Call();
    delete made;
    ISchedFunctor* one = SCHED_FUNCTOR1(cActor, FireWith, int, &a, 3);
    one->Invoke();
    delete one;
    ISchedFunctor* st = SCHED_STATIC_FUNCTOR0(StaticCall);
    EXPECT_STREQ(st->GetName(), "StaticCall");
    st->Invoke();
    delete st;
    EXPECT_EQ(g_log, "aa3S");
}

TEST_F(SchedulerTest, GetInstanceMakesAFreshManagerAfterDestroy) {
    CSchedFunctorManager* first = Sched();
    EXPECT_EQ(Sched(), first);
    cActor a("a");
    Sched()->AddFunctor(a.Make(&cActor::Fire), 1.0f, false, false);
    CSchedFunctorManager::DestroyInstance(); // pending calls discarded
    EXPECT_EQ(g_liveFunctors, 0);
    EXPECT_EQ(CSchedFunctorManager::PeekInstance(), nullptr);
    EXPECT_EQ(Sched()->GetPendingCount(), 0);
}

} // namespace

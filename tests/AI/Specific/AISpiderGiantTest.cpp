// The giant spider: descriptions and states, the shared spit and catch
// stamps, the mini-game settings, "OnEndSpit" and its scheduled request, the
// bites and the long attack, the quick bite, hit kinds, the crystal, the spit
// lock and the team manager, the catch limits, the blocked lane and the
// factory row.
#include "AI/AIWorldManagers.h"
#include "AI/Generic/AIObject/AILineChecks.h"
#include "AI/Specific/AIFactory.h"
#include "SpiderArena.h"
#include "character/WalkChar/WalkCharControl.h"

#include <cmath>

namespace {

// Entity that LaneTrace reports as hit, or null for a clear lane. It sits at file scope because
// the hook is a plain function pointer that carries no fixture, so it would outlive a test unless
// TearDown cleared it.
cEntity* g_laneBlocker = nullptr;

bool LaneTrace(bool, bool, cEntity*, uint32_t, const V3D& start, const V3D&, V3D* point, cEntity** entity, bool, V3D*,
               int) {
    if (!g_laneBlocker)
        return false;
    *point = start;
    *entity = g_laneBlocker;
    return true;
}

class AISpiderGiantTest : public SpiderArena {
protected:
    void SetUp() override {
        SpiderArena::SetUp();
        Param("SpiderGiant", "MinTimeBetweenSpitAttacks", 5.0f);
        Param("SpiderGiant", "MinTimeBetweenCatchAttacks", 5.0f);
        // The percentages are of the spider's full life, 1000 in these tests: crazy below 300,
        // back to 500 after being crazy and to 600 after a catch.
        Param("SpiderGiant", "CrazyThresholdPercent", 30.0f);
        Param("SpiderGiant", "TimeCrazyByPlayer", 4.0f);
        Param("SpiderGiant", "AfterCrazyRestorePercent", 50.0f);
        Param("SpiderGiant", "AfterCatchRestorePercent", 60.0f);
        // The spider 250 in front of the player, facing it.
        spider = Spider("Spider01", 0, 250);
        // Stepping can move the characters or leave them falling, so Settle comes last and each
        // test starts from an exact distance of 250.
        Steps(150);
        Settle();
    }
    // The trace hook and the blocker are global and are cleared before the base tears the arena
    // down. RideTutorialPassed goes back to 0 because the crystal test raises it to 2.
    void TearDown() override {
        SetAIWorldTraceHook(nullptr);
        g_laneBlocker = nullptr;
        Setting("RideTutorialPassed", 0);
        SpiderArena::TearDown();
    }
    // Puts both characters back on their marks, 250 apart along z, and clears falling. Tests call
    // it again after long steps, before they rely on distance. It dereferences the spider, so it
    // can't be used once that pointer is null.
    void Settle() {
        for (cWalkCharEntity* w : {player, spider->GetWalkChar()})
            w->SetFalling(false, false);
        player->SetPosition(V3D(0, 0, 0));
        spider->GetWalkChar()->SetPosition(V3D(0, 0, 250));
    }
    // Puts the spider into its attack turn and finds the state whose parameters the attack setups
    // rewrite. The result is null when no such state is found, so callers assert on it; this
    // helper returns a value and therefore can't use ASSERT itself. The spider keeps ownership of
    // the state.
    cAICharStChaseDoActionEnt* Turn() {
        spider->attackMode = true;
        EXPECT_TRUE(spider->StartChaseDoAction());
        return dynamic_cast<cAICharStChaseDoActionEnt*>(
            spider->FindSubComponent("CHASE DO ACTION ENT ENEMY CHAR STATE", false, 15));
    }
    // Returns a copy of the parameters, so it has to be called again after each attack setup; an
    // earlier copy doesn't follow the change.
    static stChaseDoActionParams Record(cAICharStChaseDoActionEnt* s) {
        stChaseDoActionParams p;
        s->GetParams(&p);
        return p;
    }
    // CanSpit over several draws: whether one of them agreed.
    bool SpitsWithin(int draws) {
        // Stops at the first yes, because a CanSpit that agrees also marks the spider as spitting.
        // A false result means that every draw was refused.
        for (int i = 0; i < draws; ++i)
            if (spider->CanSpit())
                return true;
        return false;
    }
    cAISpiderGiant* spider = nullptr;
};

TEST_F(AISpiderGiantTest, DescriptionsStatesAndBaseValues) {
    for (const char* d : {"SPIDERGIANT CHAR", "ENEMY CHAR", "AI CHAR SPEC"}) {
        // The call takes the address of the description pointer, so a local copy is passed instead
        // of the loop variable.
        const char* desc = d;
        EXPECT_TRUE(spider->IsThisYourDesc(&desc)) << d;
    }
    // The default action is a single space, not an empty string.
    EXPECT_STREQ(spider->GetDoActionParams()->action.c_str(), " ");
    EXPECT_STREQ(spider->extraAttackAction.c_str(), "AirSpitInit");
    EXPECT_EQ(spider->obstaclePeriod, 0.5f);
    EXPECT_EQ(spider->sideStepDistance, 400.0f);
    ASSERT_TRUE(spider->StartChase());
    EXPECT_TRUE(Runs(spider, "CHASE SPIDERGIANT STATE CHAR"));
    stChaseParams p;
    dynamic_cast<cAICharStChase*>(spider->GetStateController()->GetState())->GetParams(&p);
    EXPECT_EQ(p.fMinDist, 500.0f);
    // Checked as a range, 1000 to 1300, where the minimum distance is one exact value.
    EXPECT_GE(p.fMaxDist, 1000.0f);
    EXPECT_LE(p.fMaxDist, 1300.0f);
    for (const char* d : {"DO ACTION ENT SPIDER GIANT", "DO ACTION ENT ENEMY"}) {
        stDoActionParams dp;
        const char* desc = d;
        // The enemy's general description must give the spider's own state type as well. These
        // states are made directly and never handed to a controller, so the test deletes them.
        cAIComponent* state = spider->CreateState(&desc, &dp, spider);
        EXPECT_NE(dynamic_cast<cAICharDoActionEntSpiderGiant*>(state), nullptr) << d;
        delete state;
    }
}

TEST_F(AISpiderGiantTest, ActivationStampsAreSharedByEverySpider) {
    cAISpiderGiant* other = Spider("Spider02", 600, 250);
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    ASSERT_TRUE(spider->OnActivate());
    const float t = GetWorldTime();
    EXPECT_EQ(stats->GetTimeStamp("SpiderLastSpitAttack"), t);
    EXPECT_EQ(stats->GetTimeStamp("SpiderLastCatchAttack"), t);
    // Neither spider spits before t + 5, the other's activation included.
    Steps(int(4.9f / STEP));
    EXPECT_FALSE(SpitsWithin(20));
    other->spitting = false;
    // The same draws as SpitsWithin, written out because that helper asks the fixture's spider and
    // not the other one.
    EXPECT_FALSE([&] {
        for (int i = 0; i < 20; ++i)
            if (other->CanSpit())
                return true;
        return false;
    }());
    // 4.9 s plus 0.2 s makes about 5.1 s since the stamp, just past the 5 s interval.
    Steps(int(0.2f / STEP));
    EXPECT_TRUE(SpitsWithin(20));
    EXPECT_TRUE(spider->spitting);
    // One spider's spit delays every spider's.
    Call(other, "OnPrepareSpit");
    EXPECT_EQ(stats->GetTimeStamp("SpiderLastSpitAttack"), GetWorldTime());
    EXPECT_FALSE(SpitsWithin(20));
}

TEST_F(AISpiderGiantTest, TheMiniGameHoldsSpitsCatchesAndAttacks) {
    // Six seconds outlast both 5 s intervals, so the refusals below come from the mini-game
    // setting and not from a recent stamp.
    Steps(int(6.0f / STEP));
    Settle();
    // Value 1: no spit, no catch.
    Setting("IsSpiderMinigameActive", 1);
    EXPECT_FALSE(SpitsWithin(20));
    EXPECT_FALSE(spider->CanCatch());
    // Value 2: spit and catch are free, the attack waits for the limit.
    Setting("IsSpiderMinigameActive", 2);
    // The limit is a point in world time, not a duration: one second from now still holds the
    // attack back.
    SettingF("SpiderMinigameNoAttackLimit", GetWorldTime() + 1.0f);
    EXPECT_TRUE(SpitsWithin(20));
    EXPECT_TRUE(spider->CanCatch());
    EXPECT_FALSE(spider->CanAttackNow());
    EXPECT_FALSE(cAISpiderGiant::IsSpitLocked()) << "deciding a spit sets no lock";
}

TEST_F(AISpiderGiantTest, OnEndSpitRequestsTheNextAttackAtTheNextUpdate) {
    CSchedFunctorManager* sched = CSchedFunctorManager::GetInstance();
    // Other requests may already be waiting, so the counts are compared with this starting value.
    const int before = sched->GetPendingCount();
    spider->spitting = true;
    cAISpiderGiant::SetSpitLock(true);
    EXPECT_EQ(Call(spider, "OnEndSpit"), 0);
    EXPECT_FALSE(spider->spitting);
    EXPECT_FALSE(cAISpiderGiant::IsSpitLocked());
    EXPECT_EQ(sched->GetPendingCount(), before + 1);
    Steps(1);
    EXPECT_EQ(sched->GetPendingCount(), before) << "called at the next update";

    // A limit 2 s ahead holds the request that long; a spider destroyed first takes it with it.
    SettingF("SpiderMinigameNoAttackLimit", GetWorldTime() + 2.0f);
    Call(spider, "OnEndSpit");
    Steps(int(1.0f / STEP));
    EXPECT_EQ(sched->GetPendingCount(), before + 1);
    spider->GetEntity()->Delete();
    // The entity's deletion takes the spider with it, so the pointer is dropped. The 2 s that
    // follow bring the total to 3 s, past the limit of 2 s.
    spider = nullptr;
    Steps(int(2.0f / STEP));
    EXPECT_EQ(sched->GetPendingCount(), before);
}

TEST_F(AISpiderGiantTest, ScriptMethodsAnswerAndRestoreLife) {
    // Each method runs for real here, so life and the crazy state are set again before their
    // effects are measured.
    for (const char* m : {"CreateHitWindow", "OnPrepareSpit", "OnEndSpit", "OnCrazyEnd", "RecoverFromCatch"})
        EXPECT_EQ(spider->CallFunction(m, nullptr, nullptr), 1) << m;
    Call(spider, "CreateHitWindow");
    EXPECT_EQ(spider->hitPauseStamp, GetWorldTime());
    cWalkCharEntity* w = spider->GetWalkChar();
    w->SetLife(100);
    Call(spider, "OnCrazyEnd");
    EXPECT_EQ(w->GetLife(), 500);
    Call(spider, "OnCrazyEnd");
    EXPECT_EQ(w->GetLife(), 500) << "never lowered";
    // Makes the spider crazy first, so that RecoverFromCatch has a state to clear as well as life
    // to raise from 500 to 600.
    spider->SetSpecialState(true, 0);
    Call(spider, "RecoverFromCatch");
    EXPECT_FALSE(spider->bIsCrazy);
    EXPECT_EQ(w->GetLife(), 600);
    // A number where none is expected goes to the enemy base and changes nothing.
    w->SetLife(100);
    Call(spider, "OnCrazyEnd", {1.0f});
    EXPECT_EQ(w->GetLife(), 100);
}

TEST_F(AISpiderGiantTest, BitesAndLongAttacksAreAlwaysTheirOwn) {
    cAICharStChaseDoActionEnt* turn = Turn();
    ASSERT_NE(turn, nullptr);
    // Alternating the two attacks several times shows that each one rewrites the whole record and
    // leaves nothing of the other behind. Their ranges overlap between 300 and 400.
    for (int i = 0; i < 4; ++i) {
        spider->StartMeleeAttack();
        stChaseDoActionParams r = Record(turn);
        EXPECT_STREQ(r.sAction.c_str(), "Attack");
        EXPECT_EQ(r.fActMinDist, 0.0f);
        EXPECT_EQ(r.fActMaxDist, 400.0f);
        EXPECT_EQ(r.fMaxDist, 400.0f);
        EXPECT_EQ(r.bCheckWay, 1);
        spider->StartLongAttack();
        r = Record(turn);
        EXPECT_STREQ(r.sAction.c_str(), "Attack0");
        EXPECT_EQ(r.fActMinDist, 300.0f);
        EXPECT_EQ(r.fActMaxDist, 600.0f);
        EXPECT_EQ(r.fMinDist, 300.0f);
    }
    spider->SetupSpitAttack();
    const stChaseDoActionParams r = Record(turn);
    EXPECT_STREQ(r.sAction.c_str(), "SpitInit");
    EXPECT_EQ(r.fActMinDist, 400.0f);
    EXPECT_EQ(r.fActMaxDist, 600.0f);
    EXPECT_EQ(r.bCheckWay, 0);
    // The air spit changes the record once; the same again is refused.
    EXPECT_TRUE(spider->TrySpecialAttack());
    EXPECT_STREQ(Record(turn).sAction.c_str(), "AirSpitInit");
    EXPECT_FALSE(spider->TrySpecialAttack());
}

TEST_F(AISpiderGiantTest, ALongAttackAtAPlayerTooCloseBecomesAQuickBiteAfterSevenTenths) {
    cAICharStChaseDoActionEnt* turn = Turn();
    ASSERT_NE(turn, nullptr);
    spider->StartLongAttack();
    spider->candidate = true;
    spider->GetWalkChar()->GetCapsule().VRadius = 120.0f;
    // At 100 the player is well inside the long attack's minimum of 300.
    spider->GetWalkChar()->SetPosition(V3D(0, 0, 100));
    // Walking: the base's idle step leaves the record alone.
    Play(spider->GetWalkChar(), "Walk");
    // The qualified PeriodicTick call runs the base state's version and skips overrides, so time
    // in the state advances without the chase acting. The loop ends at the first time above 0.7,
    // and the next think must bite.
    while (turn->GetTimeInState() <= 0.7f) {
        spider->OnChaseDoActionThink(turn);
        EXPECT_NE(Action(spider), "Attack") << turn->GetTimeInState();
        turn->cAIState::PeriodicTick();
    }
    spider->OnChaseDoActionThink(turn);
    EXPECT_EQ(Action(spider), "Attack");
}

TEST_F(AISpiderGiantTest, HitKindsRidingAndTheCrystal) {
    for (int kind : {-1, -2}) {
        // Restarted for each kind, so a reaction played for -1 couldn't hide in the check for -2.
        spider->GetWalkChar()->GetActCtrl()->PlayAction("Relax", true, 0.0f);
        EXPECT_FALSE(spider->PlayHitReaction(0, kind));
        EXPECT_EQ(Action(spider), "Relax") << kind;
    }
    // While the spider is the mounted entity, kinds 1 and 2 select the riding reactions. The mount
    // is cleared again before the damage checks.
    cAIStatisticsManager::GetInstance()->SetMountedEntity(spider->GetEntity());
    spider->PlayHitReaction(0, 1);
    EXPECT_EQ(Action(spider), "WhipSgRideHitSoft");
    spider->PlayHitReaction(0, 2);
    EXPECT_EQ(Action(spider), "WhipSgRideHitMed");
    cAIStatisticsManager::GetInstance()->ClearMountedEntity();

    Setting("RideTutorialPassed", 2);
    cWalkCharEntity* w = spider->GetWalkChar();
    for (const char* type : {"Crystal", "Sword"}) {
        // Clears the crazy state left by the previous pass, so each weapon type is judged from the
        // same start.
        spider->SetSpecialState(false, 0);
        w->SetLife(100); // below 30 % of 1000
        w->GetHitRecord().SetAttacker("Kestrel");
        w->GetHitRecord().Type = type;
        w->GetHitRecord().Reaction = 1;
        spider->OnDamage(10, "Kestrel");
        const bool crystal = std::string(type) == "Crystal";
        EXPECT_EQ(spider->bIsCrazy, !crystal) << type;
        if (!crystal) {
            EXPECT_EQ(spider->iCrazyState, 0);
            // Equals the TimeCrazyByPlayer value set in SetUp.
            EXPECT_EQ(spider->fMaxTimeCrazy, 4.0f);
        }
    }
}

TEST_F(AISpiderGiantTest, ANewTeamManagerClearsTheSpitLock) {
    // Makes sure a manager exists, so that Destroy and the next GetInstance really build a new
    // one. The lock is static and doesn't belong to any one spider.
    cAITeamManager::GetInstance();
    cAISpiderGiant::SetSpitLock(true);
    // Long enough to pass the spit interval, which leaves the lock as the reason for the refusal.
    Steps(int(6.0f / STEP));
    EXPECT_FALSE(SpitsWithin(20));
    cAITeamManager::Destroy();
    cAITeamManager::GetInstance();
    EXPECT_FALSE(cAISpiderGiant::IsSpitLocked());
    EXPECT_TRUE(SpitsWithin(20));
    // A fairy attack or the death of a spitting spider clears it too.
    cAISpiderGiant::SetSpitLock(true);
    spider->spitting = false;
    spider->FairyAttack(0);
    EXPECT_TRUE(cAISpiderGiant::IsSpitLocked()) << "not spitting: the lock stays";
    spider->spitting = true;
    spider->FairyAttack(0);
    EXPECT_FALSE(cAISpiderGiant::IsSpitLocked());
    EXPECT_FALSE(spider->spitting);
}

TEST_F(AISpiderGiantTest, CatchLimitsAtExactlyThreeHundredAndExactlyTheInterval) {
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    Steps(int(6.0f / STEP));
    Settle();
    spider->GetWalkChar()->SetPosition(V3D(0, 0, 300));
    EXPECT_TRUE(spider->CanCatch()) << "squared distance 90000";
    const float stamp = stats->GetTimeStamp("SpiderLastCatchAttack");
    // A CanCatch that agrees stamps the time itself, so asking is not free of effects: the next
    // catch has to wait from here.
    EXPECT_EQ(stamp, GetWorldTime());
    Steps(30);
    Settle();
    spider->GetWalkChar()->SetPosition(V3D(0, 0, 300));
    const float elapsed = GetWorldTime() - stamp;
    // Setting the interval to the exact time elapsed shows that the wait must be longer than the
    // interval, not equal to it.
    Param("SpiderGiant", "MinTimeBetweenCatchAttacks", elapsed);
    EXPECT_FALSE(spider->CanCatch()) << "exactly the interval";
    // Opens the time limit by 0.01 s, so the refusal at 301 (squared 90601, above 90000) is due to
    // distance alone. The yes at 300 right after it shows that a refusal leaves the stamp alone.
    Param("SpiderGiant", "MinTimeBetweenCatchAttacks", elapsed - 0.01f);
    spider->GetWalkChar()->SetPosition(V3D(0, 0, 301));
    EXPECT_FALSE(spider->CanCatch()) << "beyond 300";
    spider->GetWalkChar()->SetPosition(V3D(0, 0, 300));
    EXPECT_TRUE(spider->CanCatch());
    spider->StartCatch();
    EXPECT_EQ(Action(spider), "WhipSgCatchedInit");
    // The catch links both sides: spider and player each become the other's target.
    EXPECT_EQ(spider->GetWalkChar()->GetTargetEntity(), player);
    EXPECT_EQ(player->GetTargetEntity(), spider->GetEntity());
}

TEST_F(AISpiderGiantTest, ABlockedLaneGivesTheLongAttackUp) {
    cAICharStChaseDoActionEnt* turn = Turn();
    ASSERT_NE(turn, nullptr);
    SetAIWorldTraceHook(&LaneTrace);
    stDoActionParams dp;
    dp.Set(player, 300.0f, 600.0f, "Attack0", false, 0.4f, 0, "", true, 0.0f, 0.0f);
    const char* d = "DO ACTION ENT SPIDER GIANT";
    auto* doAction = dynamic_cast<cAICharDoActionEntSpiderGiant*>(spider->CreateState(&d, &dp, spider));
    ASSERT_NE(doAction, nullptr);
    // The player in the lane does not block it.
    g_laneBlocker = player;
    EXPECT_FALSE(spider->IsLongAttackBlocked());
    cWalkCharEntity* rock = Walker("Rock", nullptr, 0, 0, 100);
    g_laneBlocker = rock;
    EXPECT_TRUE(spider->IsLongAttackBlocked());
    // A nonzero count makes the reset visible. Giving up the blocked attack sets it from 3 to 0
    // and stamps the attack time as though the attack had been made.
    spider->attackCount = 3;
    EXPECT_FALSE(doAction->CanDoAction());
    EXPECT_EQ(spider->attackCount, 0);
    EXPECT_EQ(spider->fLastAttackTimeStamp, GetWorldTime());
    delete doAction;
}

TEST_F(AISpiderGiantTest, FactoryRowMakesTheSpider) {
    cWalkCharEntity* w = Walker("Made", "SpiderGiant", 0, 0, 900);
    sCreateAIRequest request;
    request.behaviour = "SpiderGiant";
    // The factory attaches the new AI to the entity, so the type is checked through GetAIChar.
    ASSERT_EQ(CreateAIFor(w, request), CREATE_AI_CREATED);
    EXPECT_NE(dynamic_cast<cAISpiderGiant*>(w->GetAIChar()), nullptr);
}

} // namespace

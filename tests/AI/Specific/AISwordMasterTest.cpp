// The sword master: its chase, the charge phase and the kind's charge
// counter, the pool, the attack windows, the block breaker, the special
// attack after idling, the crystal, its defences and its script methods.
#include "AI/AIWorldManagers.h"
#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/LevelAIObjects.h"
#include "AI/Generic/SmartObject.h"
#include "AI/Generic/SmartObjectHooks.h"
#include "AI/Generic/SmartObjectManager.h"
#include "AI/Specific/AIEnemyStates.h"
#include "AI/Specific/AIFactory.h"
#include "AI/Specific/AISmartObjectUsers.h"
#include "AI/Specific/AISwordMaster.h"
#include "AI/Specific/AIEnemyDLC.h"
#include "AI/Specific/AISwordMasterDLC.h"
#include "AI/Specific/AITeamManager.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Global/Sched/SchedFunctorManager.h"
#include "EnemyArena.h"
#include "Global/Script/ScriptHooks.h"
#include "World/WorldClock.h"
#include "World/WorldServices.h"
#include "character/WalkChar/WalkCharControl.h"

#include <cstring>
#include <set>
#include <string>

namespace {

// A wall along x = 150 for the line checks while it lives.
struct SwordMasterWall {
    // The line hook is one global slot and the destructor clears it without putting an earlier one
    // back. Two walls alive together would therefore lose their effect as soon as the first of
    // them goes.
    SwordMasterWall() { SetWorldLine3DTestHook(&Hit); }
    ~SwordMasterWall() { SetWorldLine3DTestHook(nullptr); }
    static bool Hit(const V3D& start, const V3D& end, V3D* point, sWorldLineHit*, unsigned) {
        // The wall is the whole plane x = 150, at any height and depth. A line hits it only when
        // its ends lie on different sides, and x = 150 itself counts as the far side: 0 to 149
        // misses, 0 to 150 hits.
        if ((start.x < 150.0f) == (end.x < 150.0f))
            return false;
        // The side check above has ruled out equal x values, so the division never meets a zero.
        // From x = 100 to x = 300 the factor is 50 / 200 = 0.25, a quarter of the way along the
        // line. A caller may pass no point.
        if (point)
            *point = start + (end - start) * ((150.0f - start.x) / (end.x - start.x));
        return true;
    }
};

// Holds one sword master 300 units in front of the player, with the tuning values and action names
// the tests rely on. Nearly everything it sets up is global (managers, hooks, tables), so whatever
// a test installs has to be undone in TearDown or it reaches the next test.
class AISwordMasterTest : public EnemyArena {
protected:
    // The order matters: the action class, the behaviour and the tuning values exist before the
    // sword master is made, and the waiting steps come last. A derived fixture has to set
    // laterMasters before it calls this, since the choice of AI class is made here.
    void SetUp() override {
        EnemyArena::SetUp();
        cActClass* c = RegisterActClass("SwordMaster");
        c->DefAction = c->CreateAction("Relax");
        for (const char* a : {"Attack", "Attack0", "Attack1", "Attack2", "Attackb", "Attack1b", "AttackThrust",
                              "AttackWave", "AttackAir", "BlockBreaker", "Charge", "HitCrazy", "DodgeRight",
                              "DodgeLeft", "DodgeBack", "DodgeRightAttack", "DodgeLeftAttack", "DodgeUpAttack",
                              "Block", "BlockInit", "RelaxCombat", "RelaxCombat0", "RelaxCombat1", "HitSoftFront",
                              "HitSoftLeft", "HitSoftRight", "HitDeath", "Crazy", "CrazyEnd", "Walk", "StrLeft",
                              "StrRight", "AttackGround"})
            c->CreateAction(a)->AnmTotalTime = 10.0f;
        c->DefAction->AnmTotalTime = 10.0f;
        // Life 200 is the base of the percentages set below: 30 % gives 60, 50 % gives 100 and 60
        // % gives 120, the numbers the crystal and rage tests expect.
        c->Life = 200;
        cAIBehaviourManager::GetInstance()->CreateAIBehav("SwordMaster");
        // The name "Kestrel" is player 0 and every other name gets -1, so a test decides who
        // counts as the player just by the name it passes.
        WorldServices().playerIndex = [](cEntity* w) { return std::strcmp(w->GetName(), "Kestrel") ? -1 : 0; };
        InstallEnemyStateRows();
        // Writing out the first entry as a pair settles the element type, which lets the others
        // stay in plain braces. The value 1000 for the water attacks is also the upper limit that
        // Param allows; the pool test lowers it to -1.
        for (const auto& p : {std::make_pair("MinTimeBetweenCharges", 1.0f), {"MinTimeBetweenPoolAttacks", 1.0f},
                              {"TimeBetweenWaterAttacks", 1000.0f}, {"ReactTimeIfPlayerCovering", 2.0f},
                              {"CrazyThresholdPercent", 30.0f}, {"TimeCrazyByPlayer", 4.0f},
                              {"AfterCrazyRestorePercent", 50.0f}, {"AfterCatchRestorePercent", 60.0f}})
            Param(p.first, p.second);
        master = Master("SwordMaster01", 0, 300, laterMasters);
        ai = static_cast<cAISwordMaster*>(master->GetAIChar());
        // At 60 steps to the second this is 2.5 s, well past the 1 s of "MinTimeBetweenCharges".
        // Without the wait the first CanCharge or StartCharge of a test would be refused.
        Steps(150); // past the charge spacing and the pause after the last hit
        Settle();
    }
    // Undoes the global set-up whether or not the test used all of it. The team manager's update
    // hook is cleared before the manager is destroyed, so nothing can step a manager that has
    // gone, and the arena itself is torn down last.
    void TearDown() override {
        AITeamManagerWorldHooks().update = nullptr;
        cAITeamManager::Destroy();
        cAIAttackParamsTable::Destroy();
        CSmartObjectManager::ReleaseInstance();
        SmartObjectHooks() = sSmartObjectHooks{};
        AISmartDataHooks() = sAISmartDataHooks();
        for (int i = 0; i < ENEMY_ROW_COUNT; ++i)
            SetEnemyStateRow(eEnemyStateRow(i), sEnemyStateRow());
        WorldServices().playerIndex = nullptr;
        cAIBehavParamManager::Destroy();
        ReleaseAITeamList();
        EnemyArena::TearDown();
    }
    // Makes a walker of the kind, gives it the first-game AI or, on request, the later one, and
    // enters it in the team "Swords". The default is the first-game AI even when the fixture's own
    // sword master is the later one. The team check is an EXPECT because a fatal assertion can't
    // be used in a function that returns a value.
    cWalkCharEntity* Master(const char* name, float x, float z, bool later = false) {
        cWalkCharEntity* w = Walker(name, "SwordMaster", x, 0, z);
        w->SetLife(200);
        if (later)
            w->SetAIChar(new cAISwordMasterDLC(w, nullptr, "SwordMaster"));
        else
            w->SetAIChar(new cAISwordMaster(w, nullptr, "SwordMaster"));
        EXPECT_TRUE(cAITeamList::GetInstance()->AddMember("Swords", "ENEMIES", name));
        return w;
    }
    // Back on their marks: the arena has no floor to stand on while the world steps.
    void Settle() {
        // Only the player and the fixture's own sword master are put back. A test that adds a
        // second one has to stop its fall and place it itself after stepping the world.
        for (cWalkCharEntity* w : {player, master})
            w->SetFalling(false, false);
        player->SetPosition(V3D(0, 0, 0));
        master->SetPosition(V3D(0, 0, 300));
    }
    void Param(const char* name, float value) {
        cAIBehavParamManager::GetInstance()->SetBehavParamValue("SwordMaster", name, value, -1000.0f, 1000.0f);
    }
    // Without an argument this reads the fixture's sword master. Returning a std::string makes the
    // comparisons in the tests go by content and not by pointer.
    std::string Action(cWalkCharEntity* w = nullptr) const {
        return (w ? w : master)->GetActCtrl()->GetChannelActionName(0);
    }
    // The counter is looked up by the kind's name, so first-game and later sword masters share a
    // single count.
    int Count() { return cAIAttackParamsTable::GetInstance()->GetCountByName("SwordMaster"); }
    // Passes an empty argument list, not a null one. The difference counts: with null arguments
    // the script methods answer 1 and are not taken, with an empty list they answer 0.
    static int Call(cAISwordMaster* a, const char* method) {
        sArgCollection none{};
        return a->CallFunction(method, &none, nullptr);
    }
    // The attack turn's chase do-action and its record.
    cAICharStChaseDoActionEnt* Turn() {
        // Puts the AI in attack mode, starts the do-action and finds the state by its description.
        // The result is null if the state is absent or of another class, so callers check it
        // first.
        ai->attackMode = true;
        EXPECT_TRUE(ai->StartChaseDoAction());
        return dynamic_cast<cAICharStChaseDoActionEnt*>(
            ai->FindSubComponent("CHASE DO ACTION ENT ENEMY CHAR STATE", false, 15));
    }
    // Returns a snapshot of the state's parameters. It does not follow later choices, so the tests
    // call this again after each new choice.
    stChaseDoActionParams Record(cAICharStChaseDoActionEnt* s) {
        stChaseDoActionParams p;
        s->GetParams(&p);
        return p;
    }
    // A charge started at admission: the counter's count, the sword still cold.
    void StartCharge(cAISwordMaster* a) {
        // BeginAttackTurn answers false when it starts a charge and true when it starts an
        // ordinary attack turn, hence the inverted check. A failed assertion here only leaves this
        // helper; the calling test carries on.
        ASSERT_FALSE(a->BeginAttackTurn());
        ASSERT_TRUE(a->HoldsCharge());
        ASSERT_STREQ(a->GetChannel0Action(), "Charge");
    }

    // The two belong together: ai has to be the AI that master carries now. A test that replaces
    // the AI updates this pointer as well, or the later checks would speak to the old one.
    cWalkCharEntity* master = nullptr;
    cAISwordMaster* ai = nullptr;
    // The fixture's own sword master is the later content's.
    bool laterMasters = false;
};

// What the first-game and the later sword master share, run on each.
class AISwordMasterBothTest : public AISwordMasterTest, public ::testing::WithParamInterface<bool> {
protected:
    // The flag has to be set first, because the base SetUp makes the sword master and reads it
    // there.
    void SetUp() override {
        laterMasters = GetParam();
        AISwordMasterTest::SetUp();
    }
};

TEST_F(AISwordMasterTest, DescriptionsAndChase) {
    for (const char* d : {"SWORD MASTER CHAR", "ENEMY CHAR", "AI CHAR SPEC"}) {
        const char* desc = d;
        EXPECT_TRUE(ai->IsThisYourDesc(&desc)) << d;
    }
    // The action starts as a single space, not an empty string. Tests that want a new choice put
    // this same value back before they ask for one.
    EXPECT_STREQ(ai->GetDoActionParams()->action.c_str(), " ");
    EXPECT_STREQ(ai->extraAttackAction.c_str(), "AttackAir");
    ASSERT_TRUE(ai->StartChase());
    auto* chase = dynamic_cast<cAICharStChaseSwordMaster*>(ai->GetStateController()->GetState());
    ASSERT_NE(chase, nullptr);
    for (const char* d : {"CHASE SWORDMASTER STATE CHAR", "CHASE ENEMY STATE CHAR", "CHASE SPECIFIC STATE CHAR",
                          "CHASE CHAR STATE"}) {
        const char* desc = d;
        EXPECT_TRUE(chase->IsThisYourDesc(&desc)) << d;
    }
    stChaseParams p;
    chase->GetParams(&p);
    EXPECT_EQ(p.pTarget, player);
    EXPECT_EQ(p.fMinDist, 500.0f);
    // The far distance varies from chase to chase within 700 to 900, the upper end excluded, so
    // only the range can be checked. The do-action record below must hold the very same value, not
    // a second draw.
    EXPECT_GE(p.fMaxDist, 700.0f);
    EXPECT_LT(p.fMaxDist, 900.0f);
    EXPECT_EQ(p.fSpeed, 1.0f);
    EXPECT_EQ(ai->GetDoActionParams()->minDistance, 500.0f);
    EXPECT_EQ(ai->GetDoActionParams()->distance, p.fMaxDist);
    // The restart ends on a chase of the player.
    ai->targetName = "Nobody";
    // The target name was just set to one that nobody bears, so a chase of the player shows that
    // the restart finds its target anew and does not lean on the old name.
    ASSERT_TRUE(ai->RestartChase());
    ASSERT_TRUE(ai->GetStateController()->GetState());
    auto* again = dynamic_cast<cAICharStChaseSwordMaster*>(ai->GetStateController()->GetState());
    ASSERT_NE(again, nullptr);
    again->GetParams(&p);
    EXPECT_EQ(p.pTarget, player);
}

TEST_F(AISwordMasterTest, ChaseSidestepsAndCombatIdles) {
    // Side 1 is the right and gives a positive sidestep input, side 2 the left with a negative
    // one, and 0 is no side. The timer counts up: at 3.0 the state decides afresh and sets it back
    // to 0, at 1.0 it keeps to its side.
    struct Case {
        const char* what;
        int side;
        float timer;
        bool wall;
        const char* before;
        float input;
        const char* action; // "*idle": any combat pose
        bool decided;
    } cases[] = {
        {"a fresh state decides at its first idle step", 0, 3.0f, false, "Relax", 0, nullptr, true},
        {"room on the right", 1, 1.0f, false, "Relax", 0.7f, "Relax", false},
        {"room on the left", 2, 1.0f, false, "Relax", -0.7f, "Relax", false},
        {"a blocked left: a combat pose, a decision 0 to 1 s later", 2, 1.0f, true, "Relax", 0, "*idle", false},
        {"no side: a combat pose", 0, 1.0f, false, "Relax", 0, "*idle", false},
        {"a running combat pose is not restarted", 0, 1.0f, false, "RelaxCombat1", 0, "RelaxCombat1", false},
    };
    for (const Case& c : cases) {
        SwordMasterWall* wall = c.wall ? new SwordMasterWall : nullptr;
        stChaseParams p;
        // The far distance of 100000 keeps the player from ever being out of range, so approaching
        // can't mix with the sidestep under test.
        p.Set(player, 500.0f, 100000.0f, 1.0f, 3.0f, false);
        const char* desc = "CHASE SWORDMASTER STATE CHAR";
        auto* chase = dynamic_cast<cAICharStChaseSwordMaster*>(ai->CreateState(&desc, &p, ai));
        ASSERT_NE(chase, nullptr);
        ASSERT_TRUE(ai->AddLastSubComp(chase));
        ai->lastStepTime = STEP;
        // The qualified call runs the base class's tick and skips the chase's own logic, so the
        // state grows 0.3 s old without taking a decision. The limit of 100 rounds ends the loop
        // even if the state's time never moves.
        for (int i = 0; i < 100 && chase->GetTimeInState() < 0.3f; ++i)
            chase->cAIState::PeriodicTick();
        master->GetActCtrl()->PlayAction(c.before, true, 0.0f);
        // Standing still with both inputs at zero is the starting point, so whatever is read
        // afterwards comes from the single ChaseStep below. Side and timer are overwritten only
        // now, after the ageing ticks.
        chase->m_moveMode = 0;
        chase->GetControl()->Walk = chase->GetControl()->Str = 0.0f;
        chase->side = c.side;
        chase->sideTimer = c.timer;
        chase->ChaseStep();
        // This case has to be split off first: its row carries a null action, which strcmp must
        // not be given.
        if (c.decided) {
            EXPECT_EQ(chase->sideTimer, 0.0f) << c.what;
        } else {
            EXPECT_FLOAT_EQ(chase->GetControl()->Str, c.input) << c.what;
            if (!std::strcmp(c.action, "*idle")) {
                const std::string a = Action();
                EXPECT_TRUE(a == "RelaxCombat" || a == "RelaxCombat0" || a == "RelaxCombat1") << c.what << ": " << a;
            } else {
                EXPECT_EQ(Action(), c.action) << c.what;
            }
        }
        // With the left blocked the state gives up its side and sets the timer forward to between
        // 2 and 3. A value of 2.4, say, leaves 0.6 s until the next decision at 3.0.
        if (c.wall) {
            EXPECT_EQ(chase->side, 0) << c.what;
            EXPECT_GE(chase->sideTimer, 2.0f) << c.what;
            EXPECT_LE(chase->sideTimer, 3.0f) << c.what;
        }
        // One step could land on the same pose by chance, as there are three to take. Ten more
        // steps without a change show that a running pose is left alone.
        if (!std::strcmp(c.before, "RelaxCombat1"))
            for (int i = 0; i < 10; ++i) {
                chase->ChaseStep();
                EXPECT_EQ(Action(), "RelaxCombat1") << c.what;
            }
        // State and wall both go before the next row, so neither a used side and timer nor the
        // line hook carries over. Most rows have no wall, and deleting a null pointer does
        // nothing.
        delete chase;
        delete wall;
    }
}

// The charge phase, from admission to the third special attack, and the
// kind's counter: one charge at a time, never below 0, given back once.
TEST_P(AISwordMasterBothTest, OneChargeAtATimeAndThePhaseEndsOnTheThirdSpecialAttack) {
    // The second sword master is a first-game one in both runs, so the run with the later kind
    // also checks that the two kinds share the counter. Settle doesn't know it, so it is placed by
    // hand below.
    cWalkCharEntity* second = Master("SwordMaster02", 400, 300);
    auto* other = static_cast<cAISwordMaster*>(second->GetAIChar());
    second->SetFalling(false, false);
    second->SetPosition(V3D(400, 0, 300));
    EXPECT_TRUE(ai->CanCharge());
    StartCharge(ai);
    EXPECT_EQ(Count(), 1);
    // The counter at its limit: the other takes an ordinary attack turn.
    EXPECT_TRUE(other->BeginAttackTurn());
    EXPECT_FALSE(other->HoldsCharge());
    EXPECT_EQ(Count(), 1);
    // The charge's frame events: the sword burns, then the attack turn.
    EXPECT_EQ(Call(ai, "OnCharge"), 0);
    // From here on the burning sword refuses a charge by itself, to its owner as well as to
    // others, in addition to the counter.
    EXPECT_TRUE(ai->bFlamingSword);
    EXPECT_FALSE(other->CanCharge()) << "another sword master's sword burns";
    EXPECT_FALSE(ai->CanCharge()) << "its own sword burns";
    Call(ai, "OnAfterCharge");
    // Two special attacks leave the phase running with the count still held. Only the third, after
    // the loop, puts out the sword and gives the count back.
    for (int i = 1; i <= 2; ++i) {
        Call(ai, "OnAfterSpecialAttack");
        EXPECT_TRUE(ai->bFlamingSword) << i;
        EXPECT_EQ(Count(), 1) << i;
    }
    Call(ai, "OnAfterSpecialAttack");
    EXPECT_FALSE(ai->bFlamingSword);
    EXPECT_FALSE(ai->HoldsCharge());
    EXPECT_EQ(Count(), 0);
    // A fourth special attack and then the death both come after the count was returned. Each
    // could return it again, and the count would then read -1.
    Call(ai, "OnAfterSpecialAttack");
    ai->OnDeath("Kestrel");
    EXPECT_EQ(Count(), 0) << "given back once, never below 0";
    // Right after a charge the spacing holds it back.
    EXPECT_FALSE(ai->CanCharge());
}

// Each row alters one condition of the first, which charges, so every refusal has a single cause.
// A spacing of 0 does not mean "no wait" but switches charging off; 100 is simply longer than the
// time that has passed since SetUp.
TEST_P(AISwordMasterBothTest, ChargeRefusals) {
    struct Case {
        const char* what;
        float spacing;
        bool stopped;
        const char* running;
        bool charges;
    } cases[] = {
        {"spacing passed", 1.0f, false, "Relax", true},
        {"MinTimeBetweenCharges 0 never charges", 0.0f, false, "Relax", false},
        {"spacing not passed", 100.0f, false, "Relax", false},
        {"attackers stopped", 1.0f, true, "Relax", false},
        {"already charging", 1.0f, false, "Charge", false},
    };
    for (const Case& c : cases) {
        Param("MinTimeBetweenCharges", c.spacing);
        if (c.stopped)
            cAITeamManager::GetInstance()->StopAttackers();
        master->GetActCtrl()->PlayAction(c.running, true, 0.0f);
        EXPECT_EQ(ai->CanCharge(), c.charges) << c.what;
        // Stopping and restoring go in pairs within the row. Otherwise the attackers would stay
        // stopped and the next row would be refused for the wrong reason.
        if (c.stopped)
            cAITeamManager::GetInstance()->RestoreAttackers();
    }
    // With 0 the admission takes the attack turn instead.
    Param("MinTimeBetweenCharges", 0.0f);
    master->GetActCtrl()->PlayAction("Relax", true, 0.0f);
    // The answer true stands for an ordinary attack turn. The count stays at 0 and the do-action
    // state is present, so the refused charge didn't cost the sword master its turn.
    EXPECT_TRUE(ai->BeginAttackTurn());
    EXPECT_EQ(Count(), 0);
    EXPECT_NE(ai->FindSubComponent("CHASE DO ACTION ENT ENEMY CHAR STATE", false, 15), nullptr);
}

// A charge cut short before the sword lights gives the counter back; a
// sword master that goes mid-charge gives it back too, and leaves no
// scheduled call aimed at it.
TEST_F(AISwordMasterTest, AbandonedChargesGiveTheCounterBack) {
    StartCharge(ai);
    // Replacing the action ends the charge without any of its frame events. The count is given
    // back only when the next Think finds the charge no longer running; a second Think must not
    // give it back again.
    master->GetActCtrl()->PlayAction("HitSoftFront", true, 0.0f);
    ai->Think(STEP);
    EXPECT_FALSE(ai->HoldsCharge());
    EXPECT_EQ(Count(), 0);
    ai->Think(STEP);
    EXPECT_EQ(Count(), 0);
    // The abandoned charge has started the spacing anew, so the second charge needs the same wait
    // as in SetUp.
    Steps(150);
    Settle();
    StartCharge(ai);
    EXPECT_EQ(Count(), 1);
    // A block that schedules its resolution on this sword master.
    FindActClass("SwordMaster")->CreateAction("BlockAttack");
    Param("MaxTimeWithoutHit", 2.0f);
    CSchedFunctorManager* sched = CSchedFunctorManager::GetInstance();
    // The number is taken beforehand and compared as a difference, because other calls may already
    // be waiting in the scheduler.
    const int pending = sched->GetPendingCount();
    ASSERT_TRUE(ai->StartBlock(AI_SECTOR_FRONT, 0.0f));
    ASSERT_EQ(sched->GetPendingCount(), pending + 1);
    // Its AI replaced, as a level script may do: no count and no scheduled call stays behind.
    ai = new cAISwordMaster(master, nullptr, "SwordMaster");
    // The new AI was made while the old one was still in place and holding the count. Once it is
    // replaced, both the count and the scheduled call have to be gone, and the new AI must not
    // have taken them over.
    master->SetAIChar(ai);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(sched->GetPendingCount(), pending);
}

TEST_F(AISwordMasterTest, CrystalCrazyOnceUntilItEnds) {
    StartCharge(ai);
    Call(ai, "OnCharge");
    // Type and attacker are written to the hit record before OnDamage, which takes the kind of hit
    // from there. The life is set by hand too: OnDamage doesn't subtract the 30, as the second hit
    // shows by leaving 20 at 20. A life of 20 is 10 % of 200 and so below the 30 % threshold.
    master->GetHitRecord().Type = "Crystal";
    master->GetHitRecord().SetAttacker("Kestrel");
    master->SetLife(20);
    ai->OnDamage(30, "Kestrel");
    EXPECT_EQ(master->GetLife(), 60) << "raised to 30 % of 200";
    EXPECT_TRUE(ai->IsCrystalCrazyDone());
    EXPECT_TRUE(ai->bIsCrazy);
    EXPECT_EQ(ai->iCrazyState, 0);
    EXPECT_EQ(ai->fMaxTimeCrazy, 4.0f);
    EXPECT_FALSE(ai->bFlamingSword) << "the crystal ends the charge phase";
    EXPECT_EQ(Count(), 0);
    // A second crystal hit before the crazy state ends is ordinary damage.
    master->SetLife(20);
    // The same hit at the same life would lift it to 60 again if the done flag didn't hold it
    // back.
    ai->OnDamage(30, "Kestrel");
    EXPECT_EQ(master->GetLife(), 20);
    EXPECT_EQ(Count(), 0);
    // Its end clears the flag and restores life; so does the recovery from a catch.
    Call(ai, "OnCrazyEnd");
    EXPECT_FALSE(ai->IsCrystalCrazyDone());
    // From 20 the life goes up to 50 % of 200. The recovery from a catch, further down, uses its
    // own value of 60 % and gives 120.
    EXPECT_EQ(master->GetLife(), 100);
    ai->SetSpecialState(false, 0);
    master->SetLife(20);
    ai->OnDamage(30, "Kestrel");
    EXPECT_EQ(master->GetLife(), 60);
    Call(ai, "RecoverFromCatch");
    EXPECT_FALSE(ai->bIsCrazy);
    EXPECT_FALSE(ai->IsCrystalCrazyDone());
    EXPECT_EQ(master->GetLife(), 120);
    // An attacker that finds no living entity changes nothing at all.
    master->SetLife(20);
    master->GetActCtrl()->PlayAction("Relax", true, 0.0f);
    // The hit record still says "Crystal" and "Kestrel" and the life is below the threshold, so
    // the name passed in is the only thing that can stop the reaction.
    ai->OnDamage(30, "Nobody");
    EXPECT_EQ(master->GetLife(), 20);
    EXPECT_FALSE(ai->bIsCrazy);
    EXPECT_EQ(Action(), "Relax");
}

// Checks first which attacks can be chosen and with which distances, then the cases where no new
// choice may be made, and last the special attack. All parts read the same do-action state, so the
// order of the parts matters.
TEST_P(AISwordMasterBothTest, AttackWindowsBlockBreakerAndSpecialAttack) {
    cAICharStChaseDoActionEnt* turn = Turn();
    ASSERT_NE(turn, nullptr);
    struct Window {
        const char* action;
        float minimum, maximum;
        int mode;
    } windows[] = {{"Attack", 0, 350, 1},     {"Attack0", 0, 300, 1},      {"Attack1", 0, 300, 1},
                   {"Attack2", 0, 250, 1},    {"AttackWave", 300, 700, 0}, {"Attackb", 0, 350, 1},
                   {"Attack1b", 0, 350, 1},   {"AttackThrust", 0, 400, 1}, {"BlockBreaker", 100, 600, 1}};
    // Finds the chosen action in the table, checks its distances and hands back its name. An
    // action outside the table is reported and gives an empty name, which then also spoils the
    // comparison of the sets.
    auto check = [&](const char* what) {
        const stChaseDoActionParams r = Record(turn);
        for (const Window& w : windows)
            if (!std::strcmp(r.sAction.c_str(), w.action)) {
                EXPECT_EQ(r.fActMinDist, w.minimum) << what << " " << w.action;
                EXPECT_EQ(r.fActMaxDist, w.maximum) << what << " " << w.action;
                EXPECT_EQ(r.fMinDist, w.minimum) << what << " " << w.action;
                EXPECT_EQ(r.iMode, w.mode) << what << " " << w.action;
                EXPECT_EQ(r.fActMaxVert, 0.0f) << what << " " << w.action;
                return std::string(w.action);
            }
        ADD_FAILURE() << what << ": " << r.sAction.c_str();
        return std::string();
    };
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    // The threshold is the 2.0 s of "ReactTimeIfPlayerCovering", and it has to be exceeded: 2.5
    // brings the block breaker, exactly 2.0 still gives the ordinary attacks.
    struct Case {
        const char* what;
        bool flaming;
        float blocking;
        std::set<std::string> actions;
    } cases[] = {
        {"cold sword", false, 0.0f, {"Attack", "Attack0", "Attack1", "Attack2"}},
        {"burning sword", true, 0.0f, {"AttackWave", "Attackb", "Attack1b", "AttackThrust"}},
        {"a player blocking too long", false, 2.5f, {"BlockBreaker"}},
        {"a player blocking not long enough", false, 2.0f, {"Attack", "Attack0", "Attack1", "Attack2"}},
    };
    for (const Case& c : cases) {
        ai->bFlamingSword = c.flaming;
        stats->blockTime = c.blocking;
        std::set<std::string> seen;
        // Forty draws are there to make each action of a row turn up. With four equally likely
        // ones the chance of missing any is about 4 * 0.75^40, or 0.00004.
        for (int i = 0; i < 40; ++i) {
            ai->GetDoActionParams()->action = " ";
            // A choice takes two calls: the first only marks that one is due, the second makes it.
            // The action was blanked beforehand because a choice already made may be kept, as the
            // check further down shows.
            ai->EvaluateAttackChoice();
            ASSERT_TRUE(ai->decisionPending) << c.what;
            ai->ChooseNextAction();
            seen.insert(check(c.what));
        }
        // Comparing whole sets works both ways: no action may be missing and none may come from
        // another row, such as a burning attack with a cold sword.
        EXPECT_EQ(seen, c.actions) << c.what;
    }
    // The forced wave comes once.
    stats->blockTime = 0.0f;
    ai->bFlamingSword = true;
    ai->bForceAttackWave = true;
    ai->ChooseAttack();
    EXPECT_STREQ(Record(turn).sAction.c_str(), "AttackWave");
    EXPECT_FALSE(ai->bForceAttackWave);
    // No choice while an attack or the charge runs.
    master->GetActCtrl()->PlayAction("Charge", true, 0.0f);
    // The action is blanked here as well, so the running "Charge" is the only reason left for not
    // asking for a choice.
    ai->GetDoActionParams()->action = " ";
    ai->EvaluateAttackChoice();
    EXPECT_FALSE(ai->decisionPending);
    master->GetActCtrl()->PlayAction("Relax", true, 0.0f);
    // An attack turn closing in from beyond the chase's far distance keeps its choice.
    if (ai->FindSubComponent("CHASE ENEMY STATE CHAR", false, 15)) {
        // At 5000 the sword master is far beyond the chase's greatest distance, which stays below
        // 900. The chosen attack has to survive the approach, or it would change on the way in.
        ai->GetDoActionParams()->action = "Attack1";
        master->SetPosition(V3D(0, 0, 5000));
        ai->EvaluateAttackChoice();
        EXPECT_FALSE(ai->decisionPending);
        EXPECT_STREQ(ai->GetDoActionParams()->action.c_str(), "Attack1");
        master->SetPosition(V3D(0, 0, 300));
    } else {
        EXPECT_TRUE(laterMasters) << "the first game's sword master chases";
    }

    // The special attack after idling.
    struct Special {
        const char* what;
        float playerHeight;
        bool flaming;
        const char* action; // null: none
        int mode;
        float maxVertical;
    } specials[] = {
        {"a player above: the air attack", 600.0f, false, "AttackAir", 1, 500.0f},
        {"level, burning: the wave", 0.0f, true, "AttackWave", 0, 0.0f},
        {"level, cold: nothing", 0.0f, false, nullptr, 0, 0.0f},
    };
    // Every row that starts an attack differs from the choice standing before it, since
    // TrySpecialAttack answers true only when it changes something. The wave gets a reach of 500
    // here, not the 700 it has as an ordinary attack.
    for (const Special& s : specials) {
        player->SetPosition(V3D(0, s.playerHeight, 0));
        ai->bFlamingSword = s.flaming;
        const bool started = ai->TrySpecialAttack();
        EXPECT_EQ(started, s.action != nullptr) << s.what;
        if (!s.action)
            continue;
        const stChaseDoActionParams r = Record(turn);
        EXPECT_STREQ(r.sAction.c_str(), s.action) << s.what;
        EXPECT_EQ(r.iMode, s.mode) << s.what;
        EXPECT_EQ(r.fActMaxDist, 500.0f) << s.what;
        EXPECT_EQ(r.fActMaxVert, s.maxVertical) << s.what;
        EXPECT_FALSE(ai->TrySpecialAttack()) << s.what << ": the same again changes nothing";
    }
}

// With charging switched off, a false answer from BeginAttackTurn can only mean the pool.
// Otherwise a started charge would give the same answer.
TEST_P(AISwordMasterBothTest, PoolAttackWithinItsDistanceBand) {
    InstallSmartObjectUsers();
    Param("TimeBetweenWaterAttacks", -1.0f);
    Param("MinTimeBetweenCharges", 0.0f);
    CSmartObject* pool = CSmartObjectManager::GetInstance()->CreateSmartObject();
    pool->Name = "Pool";
    CSmartData* data = pool->CreateSmartData();
    data->UsableBy = "SwordMaster";
    data->PickAction = "AttackGround";
    CSmartObjectManager::GetInstance()->Activate(pool);
    struct Case {
        float fromPlayer; // the pool's point on the line from the player through the sword master
        bool used;
    } cases[] = {{100.0f, false}, {500.0f, true}, {999.0f, true}, {1000.0f, false}};
    // The distance is measured from the player. The pool lies on his far side, so 500 from him is
    // 800 from the sword master. 999 is still accepted and 1000 is not; the lower limit lies
    // somewhere between 100 and 500.
    for (const Case& c : cases) {
        // Ninety steps are 1.5 s, longer than the 1 s between pool attacks. Without them the third
        // row would be refused because of the second.
        Steps(90); // the pool attacks' spacing
        Settle();
        data->Pos = V3D(0, 0, -c.fromPlayer);
        ai->GetStateController()->ChangeState(nullptr);
        const bool turn = ai->BeginAttackTurn();
        EXPECT_EQ(turn, !c.used) << c.fromPlayer;
        EXPECT_EQ(ai->GetAssignedSmartData() == data, c.used) << c.fromPlayer;
        if (c.used) {
            // The pool stays assigned until this call, and the next row needs it free.
            Call(ai, "OnAfterGroundAttack");
            EXPECT_EQ(ai->GetAssignedSmartData(), nullptr);
        }
    }
}

TEST_P(AISwordMasterBothTest, ScriptMethodsAndTheirArguments) {
    for (const char* m : {"OnCharge", "OnAfterCharge", "OnAfterSpecialAttack", "OnAfterGroundAttack", "OnAfterAttack",
                          "OnCrazyEnd", "RecoverFromCatch"})
        EXPECT_EQ(ai->CallFunction(m, nullptr, nullptr), 1) << m;
    // The same method name with one float is a different signature, so the sword must stay cold.
    // Only the call with no arguments lights it.
    sArgCollection number{};
    cScriptArgsWriter(&number).WriteFloat(1.0f);
    ai->CallFunction("OnCharge", &number, nullptr);
    EXPECT_FALSE(ai->bFlamingSword) << "other argument letters change nothing";
    Call(ai, "OnCharge");
    EXPECT_TRUE(ai->bFlamingSword);
    // The members.
    bool b = false;
    // The last argument gives the direction: false copies the member into the variable, true
    // writes the variable into the member.
    EXPECT_TRUE(ai->AccessBool("bFlamingSword", &b, false));
    EXPECT_TRUE(b);
    b = true;
    EXPECT_TRUE(ai->AccessBool("bForceAttackWave", &b, true));
    EXPECT_TRUE(ai->bForceAttackWave);
    // A missing tuning value reads 0: the life is not raised.
    master->SetLife(20);
    // Without the manager the restore percentage reads 0, which gives a life of 0. The life stays
    // at 20 because the restore only ever raises it.
    cAIBehavParamManager::Destroy();
    Call(ai, "OnCrazyEnd");
    EXPECT_EQ(master->GetLife(), 20);
}

TEST_P(AISwordMasterBothTest, DefenceDodgesOrBlocksAndHitsTurnAside) {
    // A dodge to a free side, else a block.
    struct Case {
        const char* what;
        int sector;
        const char* running;
        bool acts;
    } cases[] = {
        {"a hit from the front", AI_SECTOR_FRONT, "Relax", true},
        {"a hit from the left", AI_SECTOR_LEFT, "Relax", true},
        {"already dodging", AI_SECTOR_FRONT, "DodgeRight", false},
    };
    // The last row shows that the remembered defence belongs to the latest attempt: a refused
    // dodge leaves it empty, although the rows before it had filled it.
    for (const Case& c : cases) {
        master->GetActCtrl()->PlayAction(c.running, true, 0.0f);
        const bool acted = ai->Dodge(c.sector, 0.0f, 1);
        const std::string d = ai->GetLastDefence();
        EXPECT_EQ(!d.empty(), c.acts) << c.what;
        if (c.acts) {
            EXPECT_TRUE(d == "DodgeRight" || d == "DodgeLeft" || d == "Block") << d;
            // The running action is compared for dodges only; after "Block" the name of the action
            // is left open.
            if (acted && d != "Block") {
                EXPECT_EQ(Action(), d) << c.what;
            }
        }
    }
    // The dodge attack never starts from a dodge.
    master->GetActCtrl()->PlayAction("DodgeLeft", true, 0.0f);
    EXPECT_FALSE(ai->DodgeAttack(AI_SECTOR_FRONT, 0.0f, 1));
    // Hits: nothing during the charge, "HitCrazy" while crazy, a front hit may turn aside.
    master->GetActCtrl()->PlayAction("Charge", true, 0.0f);
    EXPECT_FALSE(ai->PlayHitReaction(0, 1));
    EXPECT_EQ(Action(), "Charge");
    master->GetActCtrl()->PlayAction("Relax", true, 0.0f);
    // The crazy flag is set by hand and cleared again below, because while it is set the front hit
    // plays "HitCrazy" and the turned-aside reactions would never show.
    ai->bIsCrazy = true;
    ai->PlayHitReaction(0, 1);
    EXPECT_EQ(Action(), "HitCrazy");
    ai->bIsCrazy = false;
    std::set<std::string> reactions;
    // Each round starts from "Relax", so the action read is this round's answer. All three
    // reactions have to turn up at least once in the thirty rounds.
    for (int i = 0; i < 30; ++i) {
        master->GetActCtrl()->PlayAction("Relax", true, 0.0f);
        ai->PlayHitReaction(0, 1);
        reactions.insert(Action());
    }
    EXPECT_EQ(reactions, (std::set<std::string>{"HitSoftFront", "HitSoftLeft", "HitSoftRight"}));
}

// Runs each shared test twice, with false for the first-game sword master and true for the later
// one.
INSTANTIATE_TEST_SUITE_P(FirstAndLater, AISwordMasterBothTest, ::testing::Bool());

// The request spells the behaviour in lower case while the finished AI reports "SwordMaster", so
// the lookup doesn't depend on the case of the letters.
TEST_F(AISwordMasterTest, FactoryMakesTheLaterOneInTheDownloadableContent) {
    for (bool dlc : {false, true}) {
        cWalkCharEntity* w = Walker(dlc ? "MadeDLC" : "Made", "SwordMaster", 0, 0, 900);
        sCreateAIRequest request;
        request.behaviour = "swordmaster";
        request.playingDLC = dlc;
        EXPECT_EQ(CreateAIFor(w, request), CREATE_AI_CREATED) << dlc;
        auto* made = dynamic_cast<cAISwordMaster*>(w->GetAIChar());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(dynamic_cast<cAISwordMasterDLC*>(made) != nullptr, dlc);
        EXPECT_STREQ(made->GetBehaviour()->GetName(), "SwordMaster");
    }
}

} // namespace

namespace {

// Two sword masters and the team manager for ten seconds of world steps: they
// take attack turns, the counter never passes its limit and only a holder
// keeps a count.
TEST_F(AISwordMasterTest, TwoSwordMastersTakeTurnsThroughTheWorldSteps) {
    cWalkCharEntity* second = Master("SwordMaster02", 400, 300);
    auto* other = static_cast<cAISwordMaster*>(second->GetAIChar());
    // From here on the world steps also run the team manager, which hands out the attack turns.
    // TearDown clears the hook again.
    InstallAITeamManagerHooks();
    // The frame events never come here: the first admission must find the spacing passed.
    Param("MinTimeBetweenCharges", 0.001f);
    for (cAISwordMaster* a : {ai, other})
        ASSERT_TRUE(a->OnActivate());
    Steps(2);
    // Candidates once the charge spacing after activation has passed.
    for (cAISwordMaster* a : {ai, other})
        a->SetEnable(true);
    int attacking = 0;
    // The conditions are checked after every step, not just at the end, since a count that is too
    // high for a single step would otherwise go unseen. Every 30 steps, half a second, the walkers
    // go back to their places so that falling doesn't end the fight.
    for (int i = 0; i < 600; ++i) {
        Steps(1);
        if (i % 30 == 0) {
            Settle();
            second->SetFalling(false, false);
            second->SetPosition(V3D(400, 0, 300));
        }
        ASSERT_LE(Count(), 1) << i;
        ASSERT_EQ(Count(), int(ai->HoldsCharge()) + int(other->HoldsCharge())) << i;
        attacking += ai->bIsAttacking + other->bIsAttacking;
    }
    EXPECT_GT(attacking, 0) << "an attack turn ran";
}

} // namespace

namespace {

class AISwordMasterDLCTest : public AISwordMasterTest {
protected:
    void SetUp() override {
        laterMasters = true;
        AISwordMasterTest::SetUp();
        // Makes sure the fixture really carries the later kind. If it doesn't, the fatal failure
        // in SetUp keeps the test body from running.
        ASSERT_NE(dynamic_cast<cAISwordMasterDLC*>(ai), nullptr);
    }
    void TearDown() override {
        AISwordMasterTest::TearDown();
    }
};

TEST_F(AISwordMasterDLCTest, DescriptionsLaterChaseAndCurrentPlayer) {
    for (const char* d : {"SWORD MASTER DLC CHAR", "AI ENEMY DLC", "ENEMY CHAR"}) {
        const char* desc = d;
        EXPECT_TRUE(ai->IsThisYourDesc(&desc)) << d;
    }
    const char* first = "SWORD MASTER CHAR";
    // The later kind doesn't answer to the first game's own description, although it can be used
    // through the same class pointer. Code that looks for "SWORD MASTER CHAR" will not find it.
    EXPECT_FALSE(ai->IsThisYourDesc(&first));
    ASSERT_TRUE(ai->StartChase());
    auto* chase = dynamic_cast<cAICharStChaseSwordMasterDLC*>(ai->GetStateController()->GetState());
    ASSERT_NE(chase, nullptr);
    EXPECT_FLOAT_EQ(chase->strafePeriod, 3.0f);
    // The timer starts level with its period, so a fresh chase is due for a side decision at once.
    // The block below sets it to 1.0 to prevent just that.
    EXPECT_FLOAT_EQ(chase->strafeTimer, 3.0f);
    const char* later = "CHASE ENEMY STATE CHAR DLC";
    EXPECT_TRUE(chase->IsThisYourDesc(&later));
    // Standing without a side, its chase takes one of the three combat idles.
    {
        stChaseParams p;
        p.Set(player, 500.0f, 100000.0f, 1.0f, 3.0f, false);
        const char* desc = "CHASE ENEMY STATE CHAR DLC";
        auto* idle = dynamic_cast<cAICharStChaseSwordMasterDLC*>(ai->CreateState(&desc, &p, ai));
        ASSERT_NE(idle, nullptr);
        ASSERT_TRUE(ai->AddLastSubComp(idle));
        ai->lastStepTime = STEP;
        for (int i = 0; i < 100 && idle->GetTimeInState() < 0.3f; ++i)
            idle->cAIState::PeriodicTick();
        master->GetActCtrl()->PlayAction("Relax", true, 0.0f);
        idle->m_moveMode = 0;
        idle->GetControl()->Walk = idle->GetControl()->Str = 0.0f;
        idle->strafeSide = 0;
        idle->strafeTimer = 1.0f;
        idle->ChaseStep();
        const std::string a = Action();
        EXPECT_TRUE(a == "RelaxCombat" || a == "RelaxCombat0" || a == "RelaxCombat1") << a;
        EXPECT_FLOAT_EQ(idle->GetControl()->Str, 0.0f);
        delete idle;
    }
    // The player is the current one.
    cWalkCharEntity* hero = Walker("Hero", "SwordMaster", 0, 0, -300);
    // The player's identity comes from the world and is asked for again: once another walker is
    // made current, RulesPlayer returns that one.
    GetWorld()->SetCurrentPlayer(hero);
    EXPECT_EQ(ai->RulesPlayer(), hero);
}

// The rage at the threshold: any hit but a crystal's lifts the life back and
// ends the charge phase; a second hit before "OnCrazyEnd" lifts nothing.
TEST_F(AISwordMasterDLCTest, ThresholdRageUnlessCrystal) {
    // The type is compared with regard to case, so "crystal" counts as an ordinary hit. It is the
    // reverse of the first-game kind, where the crystal is what lifts the life.
    const struct {
        const char* type;
        bool lifts;
    } rows[] = {{"Crystal", false}, {"crystal", true}, {"Sword", true}};
    for (const auto& row : rows) {
        // Clears the done flag that the row before may have left. With it still set, the first hit
        // of this row would lift nothing.
        Call(ai, "RecoverFromCatch");
        StartCharge(ai);
        Call(ai, "OnCharge");
        master->GetHitRecord().Type = row.type;
        master->GetHitRecord().SetAttacker("Kestrel");
        master->SetLife(20);
        ai->OnDamage(30, "Kestrel");
        EXPECT_EQ(master->GetLife(), row.lifts ? 60 : 20) << row.type;
        EXPECT_EQ(ai->IsCrystalCrazyDone(), row.lifts) << row.type;
        // After a crystal hit the charge phase goes on with the sword burning and the count held;
        // after any other hit both are gone.
        EXPECT_EQ(ai->bFlamingSword, !row.lifts) << row.type;
        EXPECT_EQ(Count(), row.lifts ? 0 : 1) << row.type;
        master->SetLife(20);
        ai->OnDamage(30, "Kestrel");
        EXPECT_EQ(master->GetLife(), 20) << row.type << ": the second hit";
        // The phase's end gives the counter back once, never below 0.
        for (int i = 0; i < 4; ++i)
            Call(ai, "OnAfterSpecialAttack");
        EXPECT_EQ(Count(), 0) << row.type;
        ai->SetSpecialState(false, 0);
        master->GetActCtrl()->PlayAction("Relax", true, 0.0f);
        Steps(150);
        Settle();
    }
    Call(ai, "OnCrazyEnd");
    EXPECT_FALSE(ai->IsCrystalCrazyDone());
}

// One charge counter for the kind: beside a first-game sword master only one
// charges; the third special attack brings the normal set back.
TEST_F(AISwordMasterDLCTest, OneChargeBesideAFirstGameSwordMaster) {
    // The last argument asks for a first-game sword master outright, and the check below confirms
    // it, as the test is only worth something with one of each kind.
    cWalkCharEntity* second = Master("SwordMaster02", 400, 300, false);
    auto* other = static_cast<cAISwordMaster*>(second->GetAIChar());
    ASSERT_EQ(dynamic_cast<cAISwordMasterDLC*>(other), nullptr);
    second->SetFalling(false, false);
    second->SetPosition(V3D(400, 0, 300));
    StartCharge(ai);
    EXPECT_TRUE(other->BeginAttackTurn());
    EXPECT_FALSE(other->HoldsCharge());
    Call(ai, "OnCharge");
    EXPECT_FALSE(other->CanCharge()) << "a later sword master's sword burns";
    Call(ai, "OnAfterCharge");
    for (int i = 0; i < 3; ++i)
        Call(ai, "OnAfterSpecialAttack");
    EXPECT_EQ(Count(), 0);
    EXPECT_FALSE(ai->bFlamingSword);
    cAICharStChaseDoActionEnt* turn = Turn();
    ASSERT_NE(turn, nullptr);
    // Eight draws are enough to show that no burning attack slips in; unlike the shared window
    // test, this one doesn't require all four to appear.
    for (int i = 0; i < 8; ++i) {
        ai->ChooseAttack();
        const std::string chosen = Record(turn).sAction.c_str();
        EXPECT_TRUE(chosen == "Attack" || chosen == "Attack0" || chosen == "Attack1" || chosen == "Attack2") << chosen;
    }
    Param("MinTimeBetweenCharges", 0.0f);
    // The wait takes the spacing out of the question, so the refusal comes from the value 0 alone.
    Steps(150);
    EXPECT_FALSE(ai->CanCharge());
}

// The covering player gets the block breaker; covering counts for the player only.
TEST_F(AISwordMasterDLCTest, BlockBreakerOnlyForACoveringPlayer) {
    cAICharStChaseDoActionEnt* turn = Turn();
    ASSERT_NE(turn, nullptr);
    cAIStatisticsManager::GetInstance()->blockTime = 2.5f;
    // Both rounds use the same blocking time of 2.5 s, above the threshold of 2.0, and differ only
    // in the target's name. The time is recorded for the player, so it must not bring the block
    // breaker against anyone else.
    for (const char* target : {"Kestrel", "SwordMaster02"}) {
        ai->GetDoActionParams()->target = target;
        ai->GetDoActionParams()->action = " ";
        ai->EvaluateAttackChoice();
        ASSERT_TRUE(ai->decisionPending) << target;
        ai->ChooseNextAction();
        const stChaseDoActionParams r = Record(turn);
        const bool breaker = !std::strcmp(r.sAction.c_str(), "BlockBreaker");
        EXPECT_EQ(breaker, !std::strcmp(target, "Kestrel")) << target << ": " << r.sAction.c_str();
        if (breaker) {
            EXPECT_EQ(r.fActMinDist, 100.0f);
            EXPECT_EQ(r.fActMaxDist, 600.0f);
        }
    }
    // The statistics manager is shared and TearDown doesn't reset it, so the blocking time is put
    // back here. Left at 2.5 it would bring the block breaker into later tests.
    cAIStatisticsManager::GetInstance()->blockTime = 0.0f;
}

} // namespace

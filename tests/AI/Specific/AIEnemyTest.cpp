// The enemy base: defaults, tuning values with the "AllEnemies" fallback,
// RandomNoRepeat, the state factory's order, the area taken on the first
// enable, the simple slot bodies and the bounded chase-stop key.
#include "AI/Generic/AIBehavParam.h"
#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AITeamManager.h"
#include "EnemyArena.h"

#include <cstring>
#include <set>

namespace {

// Builds one "Ogre" walker driven by a cAIEnemy and lets the tests read and write the enemy's
// members directly. SetUp registers the act class and its actions before creating the walker that
// names the class, then attaches the enemy to it. The tests share nothing on purpose: state rows,
// tuning values and manager singletons outlive a single enemy, so TearDown resets them before the
// arena itself goes. Both pointers are plain references that the fixture never deletes itself.
class AIEnemyTest : public EnemyArena {
protected:
    void SetUp() override {
        EnemyArena::SetUp();
        cActClass* o = RegisterActClass("Ogre");
        o->DefAction = o->CreateAction("Relax");
        // The two "Breaker" names are here as counterexamples: SimpleSlotBodies plays them to show
        // that they count as neither a block nor a dodge.
        for (const char* a : {"BlockHigh", "BlockBreaker", "DodgeLeft", "DodgeBreaker", "HitSoftFront"})
            o->CreateAction(a);
        cAIBehaviourManager::GetInstance()->CreateAIBehav("Ogres");
        ogre = Walker("Ogre", "Ogre", 100, 0, 0);
        ai = new cAIEnemy(ogre, nullptr, "Ogres");
        ogre->SetAIChar(ai);
    }
    void TearDown() override {
        // A default-built row overwrites each entry, so the lambdas that FactoryOrder installs
        // can't answer in a later test.
        for (int i = 0; i < ENEMY_ROW_COUNT; ++i)
            SetEnemyStateRow(eEnemyStateRow(i), sEnemyStateRow());
        // Values set under "AllEnemies" or "Ogres" would otherwise be found by the next test;
        // GetInstance starts again with no sections.
        cAIBehavParamManager::Destroy();
        // An enabled enemy is a candidate: the managers go with the test.
        cAITeamManager::Destroy();
        cAIAttackParamsTable::Destroy();
        EnemyArena::TearDown();
    }
    cWalkCharEntity* ogre = nullptr;
    cAIEnemy* ai = nullptr;
};

TEST_F(AIEnemyTest, Defaults) {
    // The name goes into the failure message, since every row is checked by the same line and the
    // line number alone wouldn't tell which default changed.
    struct F {
        const char* name;
        float value, expected;
    } floats[] = {
        {"return go-to value", ai->returnGoToValue, 1.0f},  {"area tick period", ai->areaTickPeriod, 0.1f},
        {"attack-back range", ai->attackBackRange, 90000}, {"attack-back period", ai->attackBackPeriod, 3.0f},
        {"attack-back chance", ai->attackBackChance, 0.66f}, {"reaction lead", ai->reactionLeadTime, 0.3f},
        {"block-attack range", ai->blockAttackRange, 490000}, {"attack range", ai->attackRange, 490000},
        {"last attack stamp", ai->fLastAttackTimeStamp, -1000}, {"obstacle radius", ai->obstacleRadiusFactor, 1},
        {"obstacle forward", ai->obstacleProbeForward, 100}, {"obstacle period", ai->obstaclePeriod, 1},
        {"react period", ai->reactCheckPeriod, 1}, {"side step", ai->sideStepDistance, 200},
        {"do-action distance", ai->GetDoActionParams()->distance, 200},
        {"do-action minimum", ai->GetDoActionParams()->minDistance, 0},
        {"do-action angle", ai->GetDoActionParams()->angle, 0.19634955f},
    };
    for (const F& f : floats)
        EXPECT_FLOAT_EQ(f.value, f.expected) << f.name;
    // Flags such as canJoinAttacks widen to 0 or 1, so they can share the table with the real
    // integers.
    struct I {
        const char* name;
        int value, expected;
    } ints[] = {{"area state", ai->areaState, -1},          {"enemy level", ai->enemyLevel, -1},
                {"special kind", ai->iCrazyState, -1},      {"obstacle life", ai->obstacleLife, 1},
                {"can join", ai->canJoinAttacks, 1},        {"player not covering", ai->playerNotCovering, 1},
                {"hit reaction crazy", ai->hitReactionWhenCrazy, 1}, {"forced not to attack", ai->bCanBeForcedNotToAttack, 1},
                {"return on timeout", ai->returnToAreaOnTimeout, 1}, {"attack mode", ai->attackMode, 0},
                {"do-action mode", ai->GetDoActionParams()->mode, 3}, {"do-action flag", ai->GetDoActionParams()->flag, 1}};
    for (const I& i : ints)
        EXPECT_EQ(i.value, i.expected) << i.name;
    // The clocks are checked as ranges because they have no fixed start: each begins somewhere
    // between zero and its own period, 0.1 for the area tick and 1 for the obstacle probe.
    EXPECT_GE(ai->areaTickClock, 0.0f);
    EXPECT_LE(ai->areaTickClock, 0.1f);
    EXPECT_GE(ai->obstacleClock, 0.0f);
    EXPECT_LE(ai->obstacleClock, 1.0f);
    EXPECT_STREQ(ai->GetTargetMetaTeam(), "PLAYER_METATEAM");
    EXPECT_STREQ(ai->CrazyStartName(), "Crazy");
    EXPECT_STREQ(ai->CrazyEndName(), "CrazyEnd");
    const char* desc = "AI CHAR SPEC";
    EXPECT_TRUE(ai->IsThisYourDesc(&desc));
    desc = "ENEMY CHAR";
    EXPECT_TRUE(ai->IsThisYourDesc(&desc));
    // The constructor stamped the chase-stop time under the entity's name.
    EXPECT_EQ(cAIStatisticsManager::GetInstance()->GetLastChoice("x").choice, -1);
    // World time has to leave 0 before the read; otherwise a stamp kept from construction would
    // look the same as one that follows the current time.
    Steps(6);
    EXPECT_FLOAT_EQ(ai->GetStoppedInChaseStamp(), 0.0f);
}

TEST_F(AIEnemyTest, TuningValuesFallBackToAllEnemies) {
    cAIBehavParamManager* params = cAIBehavParamManager::GetInstance();
    params->SetBehavParamValue("AllEnemies", "MaxTimeBlocking", 4.0f, 0.0f, 10.0f);
    params->SetBehavParamValue("AllEnemies", "MinTimeBlocking", 1.0f, 0.0f, 10.0f);
    params->SetBehavParamValue("Ogres", "MaxTimeBlocking", 6.0f, 0.0f, 10.0f);
    // The kind's own section wins, so 6 hides the 4 of "AllEnemies". MinTimeBlocking exists only
    // in the fallback and gives 1, and a name found in neither gives 0.
    EXPECT_FLOAT_EQ(ai->GetEnemyParam("MaxTimeBlocking"), 6.0f);
    EXPECT_FLOAT_EQ(ai->GetEnemyParam("MinTimeBlocking"), 1.0f);
    EXPECT_FLOAT_EQ(ai->GetEnemyParam("Undefined"), 0.0f);
    EXPECT_TRUE(ai->HasEnemyParam("MaxTimeBlocking"));
    // HasEnemyParam asks the kind's own section only. A false answer therefore doesn't mean that
    // GetEnemyParam returns 0: here it still returns 1.
    EXPECT_FALSE(ai->HasEnemyParam("MinTimeBlocking"));
}

// A value read through a memo every think: a new value, a value of the kind's
// own declared later, and the sections gone and made again are all seen.
TEST_F(AIEnemyTest, RememberedTuningValueFollowsTheSections) {
    // One memo serves every read below, so each step changes something it may have remembered,
    // starting with the absence of any value.
    cAIEnemy::sParamMemo memo;
    EXPECT_FLOAT_EQ(ai->GetEnemyParam("MinTimeBlocking", &memo), 0.0f) << "nothing declared yet";
    cAIBehavParamManager::GetInstance()->SetBehavParamValue("AllEnemies", "MinTimeBlocking", 1.0f, 0.0f, 10.0f);
    EXPECT_FLOAT_EQ(ai->GetEnemyParam("MinTimeBlocking", &memo), 1.0f);
    cAIBehavParamManager::GetInstance()->SetBehavParamValue("AllEnemies", "MinTimeBlocking", 2.0f, 0.0f, 10.0f);
    EXPECT_FLOAT_EQ(ai->GetEnemyParam("MinTimeBlocking", &memo), 2.0f);
    // By now the memo has been answered from "AllEnemies" twice; the kind's own value must still
    // take over, giving 5 instead of 2.
    cAIBehavParamManager::GetInstance()->SetBehavParamValue("Ogres", "MinTimeBlocking", 5.0f, 0.0f, 10.0f);
    EXPECT_FLOAT_EQ(ai->GetEnemyParam("MinTimeBlocking", &memo), 5.0f);
    // The memo outlives the sections it was filled from, so it must notice that they are gone and
    // not reuse what it found there.
    cAIBehavParamManager::Destroy();
    EXPECT_FLOAT_EQ(ai->GetEnemyParam("MinTimeBlocking", &memo), 0.0f);
    cAIBehavParamManager::GetInstance()->SetBehavParamValue("AllEnemies", "MinTimeBlocking", 7.0f, 0.0f, 10.0f);
    EXPECT_FLOAT_EQ(ai->GetEnemyParam("MinTimeBlocking", &memo), 7.0f);
    EXPECT_FLOAT_EQ(ai->GetEnemyParam("MinTimeBlocking", &memo), ai->GetEnemyParam("MinTimeBlocking"));
}

TEST_F(AIEnemyTest, RandomNoRepeat) {
    // The upper bound is exclusive, so 0 is the only value in this range and has to be allowed to
    // follow itself.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(ai->RandomNoRepeat(0, 1, "One"), 0);
    EXPECT_EQ(ai->RandomNoRepeat(0, 0, "None"), 0) << "an empty range answers first without dividing by zero";

    // In one mode a value never follows itself; after a mode change it may.
    int last = ai->RandomNoRepeat(0, 3, "Attack");
    // The range holds 0, 1 and 2, and each draw has two candidates left. Sixty draws make it very
    // unlikely that one of the three never turns up.
    std::set<int> seen{last};
    for (int i = 0; i < 60; ++i) {
        const int r = ai->RandomNoRepeat(0, 3, "Attack");
        EXPECT_NE(r, last);
        seen.insert(r);
        last = r;
    }
    EXPECT_EQ(seen.size(), 3u);
    // The choice 1 is stored with flag false while playerNotCovering is true, so it belongs to the
    // other mode and 1 may be drawn again.
    cAIStatisticsManager::GetInstance()->SetLastChoice("Two", 1, false);
    ai->playerNotCovering = true;
    bool repeated = false;
    for (int i = 0; i < 20 && !repeated; ++i) {
        // RandomNoRepeat records its own result under the current mode, as the flag check at the
        // end shows. Without storing the choice afresh on each pass, the second draw would already
        // be bound by the first.
        cAIStatisticsManager::GetInstance()->SetLastChoice("Two", 1, false);
        repeated = ai->RandomNoRepeat(0, 2, "Two") == 1;
    }
    EXPECT_TRUE(repeated) << "the other mode's last choice does not count";
    EXPECT_EQ(cAIStatisticsManager::GetInstance()->GetLastChoice("Two").flag, true);
}

// A state class of the factory's rows.
struct RowState : cAIComponent {
    // Only the pointer to the description is kept, so the text must outlive the object; the rows
    // pass string literals.
    RowState(cEntity* e, cAIComponent* r, const char* d) : cAIComponent(e, r), desc(d) {}
    const char* GetDesc() const override { return desc; }
    const char* desc;
};

TEST_F(AIEnemyTest, FactoryOrder) {
    sEnemyStateRow patrol;
    // Both rows accept "MOV STATE", which makes the order visible: the patrol control is made even
    // though the chase row is set first below. The order of the SetEnemyStateRow calls therefore
    // doesn't decide.
    patrol.accepts = [](const char* d) { return !std::strcmp(d, "AI PATROL CONTROL") || !std::strcmp(d, "MOV STATE"); };
    patrol.make = [](cEntity* e, cAIComponent* r, void* p) -> cAIComponent* {
        EXPECT_EQ(p, nullptr) << "the patrol control takes no parameters";
        return new RowState(e, r, "AI PATROL CONTROL");
    };
    sEnemyStateRow chase;
    chase.accepts = [](const char* d) { return !std::strcmp(d, "CHASE CHAR STATE") || !std::strcmp(d, "MOV STATE"); };
    chase.make = [](cEntity* e, cAIComponent* r, void*) -> cAIComponent* { return new RowState(e, r, "CHASE ENEMY"); };
    SetEnemyStateRow(ENEMY_ROW_CHASE, chase);
    SetEnemyStateRow(ENEMY_ROW_PATROL_CONTROL, patrol);

    int parameters = 0;
    struct Case {
        const char* request;
        // "CHASE CHAR STATE" is refused by the patrol row and reaches the chase row. "STATIC
        // STATE" is accepted by neither, so CreateState has to make it without them.
        const char* made;
    } cases[] = {{"MOV STATE", "AI PATROL CONTROL"}, {"CHASE CHAR STATE", "CHASE ENEMY"}, {"STATIC STATE", "STATIC STATE"}};
    for (const Case& c : cases) {
        const char* desc = c.request;
        // A non-null parameter pointer is passed on purpose, so that the null seen by the patrol
        // row's make proves the factory withheld it.
        cAIComponent* made = ai->CreateState(&desc, &parameters, ai);
        ASSERT_NE(made, nullptr) << c.request;
        EXPECT_STREQ(made->GetDesc(), c.made) << c.request;
        // The caller owns what CreateState returns; nothing here attaches it to the enemy.
        delete made;
    }
}

TEST_F(AIEnemyTest, FirstEnableTakesTheAreaPointOnce) {
    ai->SetEnable(false);
    // The walker was created at x = 100, so reading 250 afterwards shows that the point is taken
    // on enabling and not at construction.
    ogre->SetPosition(V3D(250, 0, 40));
    ai->SetEnable(true);
    EXPECT_TRUE(ai->areaSetUp);
    EXPECT_FLOAT_EQ(ai->areaPoint.x, 250.0f);
    EXPECT_EQ(ai->area, nullptr) << "no trigger area holds the point";
    ai->SetEnable(false);
    // A second enable at x = 900 must leave the point at 250, or an enemy switched off and on
    // would move its area to wherever it stood.
    ogre->SetPosition(V3D(900, 0, 0));
    ai->SetEnable(true);
    EXPECT_FLOAT_EQ(ai->areaPoint.x, 250.0f);
}

TEST_F(AIEnemyTest, SimpleSlotBodies) {
    struct Case {
        const char* action;
        bool blocking, dodging, hit;
    } cases[] = {{"BlockHigh", true, false, false},
                 {"BlockBreaker", false, false, false},
                 {"DodgeLeft", false, true, false},
                 {"DodgeBreaker", false, false, false},
                 {"HitSoftFront", false, false, true}};
    for (const Case& c : cases) {
        Play(ogre, c.action);
        EXPECT_EQ(ai->IsBlocking(), c.blocking) << c.action;
        EXPECT_EQ(ai->IsDodging(), c.dodging) << c.action;
        EXPECT_EQ(ai->IsInHitAction(), c.hit) << c.action;
    }
    // The wait must outlast both the 3-second attackBackPeriod and the two seconds of the other
    // check.
    Steps(60 * 4);
    EXPECT_TRUE(ai->IsAttackBackReady());
    EXPECT_TRUE(ai->TwoSecondsSinceStamp());
    // Moving both stamps to the present turns both answers false at once, with no other change:
    // they depend on the time elapsed since the stamp.
    ai->attackBackStamp = GetWorldTime();
    ai->hitPauseStamp = GetWorldTime();
    EXPECT_FALSE(ai->IsAttackBackReady());
    EXPECT_FALSE(ai->TwoSecondsSinceStamp());

    char text[64];
    ai->areaState = cAIEnemy::AREA_ATTACK_OUT;
    ai->outsideTimer = 1.5f;
    EXPECT_STREQ(ai->AreaStateText(text, sizeof(text)), "ATTACK_OUT_OF_AREA (1.50)");
    // outsideTimer still holds 1.5 here, so the bare "NONE" shows that the seconds are not added
    // in this state.
    ai->areaState = cAIEnemy::AREA_NONE;
    EXPECT_STREQ(ai->AreaStateText(text, sizeof(text)), "NONE");
    ai->OnBlockRefused();
    EXPECT_EQ(Count("block so frequently"), 1);
}

TEST_F(AIEnemyTest, ChaseStopKeyIsBoundedForLongNames) {
    const std::string name(120, 'N');
    cWalkCharEntity* w = Walker(name.c_str(), "Ogre", 0, 0, 500);
    ASSERT_NE(w, nullptr);
    auto* longAI = new cAIEnemy(w, nullptr, "Ogres");
    w->SetAIChar(longAI);
    // The prefix has 19 characters and the name 120, 139 in all; the cut at 127 keeps 108 of the
    // name's letters.
    const std::string key = ("TimeStoppedInChase_" + name).substr(0, 127);
    Steps(3);
    const float stamped = cAIStatisticsManager::GetInstance()->GetTimeStamp(key.c_str());
    EXPECT_FLOAT_EQ(stamped, 0.0f) << "stamped at construction under the cut key (world time 0)";
    EXPECT_FLOAT_EQ(longAI->GetStoppedInChaseStamp(), 0.0f);
    // World time is past 0 after the steps, so finding the current time under the cut key proves
    // that this call wrote there, and not only the constructor.
    longAI->StampStoppedInChase();
    EXPECT_FLOAT_EQ(cAIStatisticsManager::GetInstance()->GetTimeStamp(key.c_str()), GetWorldTime());
}

} // namespace

// The lesser lycanthrope: descriptions, its chase, the attack choice and the
// windows it writes, the short run attack, hits from its own team, the
// dodges, the side steps with the combat idle and its tutorial settings.
#include "AI/Generic/AITeam.h"
#include "AI/Generic/LevelAIObjects.h"
#include "AI/Specific/AIEnemyStates.h"
#include "AI/Specific/AILycanthropeLesser.h"
#include "AI/Specific/AITeamManager.h"
#include "EnemyArena.h"
#include "Global/Gvar/Gvar.h"
#include "World/WorldServices.h"

#include <cstring>
#include <string>

namespace {

// Holds one lycanthrope and its AI, and lets each test call the AI's methods directly instead of
// waiting for the arena to reach a situation. Results are read back in two ways: from the running
// state through Running, or from the attack turn's record through Turn and Record. The actions,
// settings and tables the tests depend on are installed in SetUp and put back in TearDown.
class AILycanthropeLesserTest : public EnemyArena {
protected:
    void SetUp() override {
        EnemyArena::SetUp();
        cActClass* c = RegisterActClass("LycanthropeLesser");
        c->DefAction = c->CreateAction("Relax");
        // These are the actions the attack, dodge, idle and jump checks name. Hit reactions are
        // not among them, so the test that needs those adds them itself.
        for (const char* a : {"Attack", "Attack0", "Attack1", "RunAttack", "AttackFail", "Jump", "DodgeRight",
                              "DodgeLeft", "DodgeBack", "RelaxCombat", "RelaxCombat1", "Walk", "Run"})
            c->CreateAction(a);
        cAIBehaviourManager::GetInstance()->CreateAIBehav("LycanthropeLesser");
        // strcmp gives 0 for equal names, so only "Kestrel" gets index 0, and any other walker
        // gets -1 and is not a player.
        WorldServices().playerIndex = [](cEntity* w) { return std::strcmp(w->GetName(), "Kestrel") ? -1 : 0; };
        InstallEnemyStateRows();
        // The lycanthrope 300 in front of the player.
        lycan = Walker("Lycan", "LycanthropeLesser", 0, 0, 300);
        lycan->SetLife(100);
        ai = new cAILycanthropeLesser(lycan, nullptr, "LycanthropeLesser");
        lycan->SetAIChar(ai);
        Steps(1);
    }
    // Google Test calls this even after a failed ASSERT ends a test early, so global settings,
    // singletons and state rows cannot leak into the next test. They are put back before the base
    // fixture is torn down.
    void TearDown() override {
        for (const char* v : {"DoActionInhibition", "SyncBlockPelboAdvisor", "ForceSyncBlock"})
            AIGvarSetBool(v, false);
        cAITeamManager::Destroy();
        cAIAttackParamsTable::Destroy();
        // Writing a default row over each index undoes InstallEnemyStateRows.
        for (int i = 0; i < ENEMY_ROW_COUNT; ++i)
            SetEnemyStateRow(eEnemyStateRow(i), sEnemyStateRow());
        WorldServices().playerIndex = nullptr;
        ReleaseAITeamList();
        EnemyArena::TearDown();
    }
    cAIComponent* Running() { return ai->GetStateController()->GetState(); }
    // The attack turn's chase do-action and its record.
    cAICharStChaseDoActionEnt* Turn() {
        ai->attackMode = true;
        EXPECT_TRUE(ai->StartChaseDoAction());
        return dynamic_cast<cAICharStChaseDoActionEnt*>(
            ai->FindSubComponent("CHASE DO ACTION ENT ENEMY CHAR STATE", false, 15));
    }
    // Gives a copy, not a view: after another attack choice the record has to be read again to see
    // the new values.
    stChaseDoActionParams Record(cAICharStChaseDoActionEnt* s) {
        stChaseDoActionParams p;
        s->GetParams(&p);
        return p;
    }
    cWalkCharEntity* lycan = nullptr;
    cAILycanthropeLesser* ai = nullptr;
};

TEST_F(AILycanthropeLesserTest, DescriptionsAndChase) {
    for (const char* d : {"LYCANTHROPELESSER CHAR", "ENEMY CHAR", "AI CHAR SPEC"}) {
        const char* desc = d;
        EXPECT_TRUE(ai->IsThisYourDesc(&desc)) << d;
    }
    EXPECT_STREQ(ai->GetDoActionParams()->action.c_str(), " ");
    EXPECT_STREQ(ai->jumpAction.c_str(), "Jump");
    ASSERT_TRUE(ai->StartChase());
    auto* chase = dynamic_cast<cAICharStChaseLycanthropeLesser*>(Running());
    ASSERT_NE(chase, nullptr);
    for (const char* d : {"CHASE LYCANTHROPELESSER STATE CHAR", "CHASE ENEMY STATE CHAR", "CHASE CHAR STATE"}) {
        const char* desc = d;
        EXPECT_TRUE(chase->IsThisYourDesc(&desc)) << d;
    }
    stChaseParams p;
    chase->GetParams(&p);
    EXPECT_EQ(p.pTarget, player);
    EXPECT_EQ(p.fMinDist, 500.0f);
    // Any value from 800 to 1100 passes, which leaves at least 300 between the nearest and the
    // farthest chase distance.
    EXPECT_GE(p.fMaxDist, 800.0f);
    EXPECT_LE(p.fMaxDist, 1100.0f);
    EXPECT_EQ(p.fTurnSpeed, 3.0f);
    EXPECT_EQ(chase->m_moveSpeed, 2.0f);
    EXPECT_EQ(chase->side, 0);
    // With no side chosen yet, the timer already stands at 4, so the first side step does not have
    // to wait for a side.
    EXPECT_EQ(chase->sideTimer, 4.0f);
    // The attack turn's chase do-action holds the same speed; its do-action is the kind's.
    ASSERT_TRUE(ai->BeginAttackTurn());
    auto* turn = dynamic_cast<cAICharStMov*>(ai->FindSubComponent("CHASE DO ACTION ENT ENEMY CHAR STATE", false, 15));
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(turn->m_moveSpeed, 2.0f);
    const char* doDesc = "DO ACTION ENT ENEMY";
    stDoActionParams dp;
    dp.pTarget = player;
    // The state is only created here, never entered, so the test deletes it itself after the
    // checks.
    cAIComponent* doAction = ai->CreateState(&doDesc, &dp, ai);
    ASSERT_NE(dynamic_cast<cAICharDoActionEntLycanthropeLesser*>(doAction), nullptr);
    // The first description is the greater lycanthrope's, yet the lesser's do-action answers to it
    // too, so that description alone does not tell the two kinds apart.
    for (const char* d : {"DO ACTION ENT LYCANTHROPE GREATER", "DO ACTION ENT ENEMY", "DO ACTION ENT CHAR"}) {
        const char* desc = d;
        EXPECT_TRUE(doAction->IsThisYourDesc(&desc)) << d;
    }
    delete doAction;
}

TEST_F(AILycanthropeLesserTest, AttackChoiceByDistanceAndTutorialSettings) {
    // Without a setting the choice changes between 549 and 551. At 900, well past that, either of
    // the first two settings still brings the first kind, while ForceSyncBlock leaves the second.
    // No case puts the player in cover: playerNotCovering follows the distance and the settings
    // here.
    struct Case {
        float z; // the lycanthrope's distance from the player
        const char* setting;
        bool firstKind;
    } cases[] = {{300, nullptr, true},   {549, nullptr, true},  {551, nullptr, false},
                 {900, "DoActionInhibition", true}, {900, "SyncBlockPelboAdvisor", true},
                 {900, "ForceSyncBlock", false}};
    for (const Case& c : cases) {
        lycan->SetPosition(V3D(0, 0, c.z));
        if (c.setting)
            AIGvarSetBool(c.setting, true);
        ai->attackMode = true;
        ai->EvaluateAttackChoice();
        EXPECT_TRUE(ai->decisionPending) << c.z;
        EXPECT_EQ(ai->playerNotCovering, c.firstKind) << c.z << " " << (c.setting ? c.setting : "");
        if (c.setting)
            AIGvarSetBool(c.setting, false);
    }
    // No choice outside the attack turn or while an attack runs.
    ai->attackMode = false;
    // The last case left decisionPending true, so finding it false afterwards shows that the
    // evaluation itself clears it.
    ai->EvaluateAttackChoice();
    EXPECT_FALSE(ai->decisionPending);
    ai->attackMode = true;
    // The attack turn is on again, so the running attack is the only thing left that can refuse
    // the choice.
    Play(lycan, "Attack1");
    ai->EvaluateAttackChoice();
    EXPECT_FALSE(ai->decisionPending);
}

TEST_F(AILycanthropeLesserTest, CloseAndRunWindowsAndTheShortRunAttack) {
    cAICharStChaseDoActionEnt* s = Turn();
    ASSERT_NE(s, nullptr);
    // A close attack reaches 200, or 150 under either setting. The run attack covers 200 to 400;
    // only SyncBlockPelboAdvisor lowers its minimum, to 100, and it alone of the two attacks has a
    // vertical limit, 100.
    struct Case {
        const char* setting;
        bool close;
        float minimum, maximum, maxVertical;
    } cases[] = {{nullptr, true, 0, 200, 0},           {"DoActionInhibition", true, 0, 150, 0},
                 {"SyncBlockPelboAdvisor", true, 0, 150, 0}, {nullptr, false, 200, 400, 100},
                 {"SyncBlockPelboAdvisor", false, 100, 400, 100}, {"DoActionInhibition", false, 200, 400, 100}};
    for (const Case& c : cases) {
        if (c.setting)
            AIGvarSetBool(c.setting, true);
        c.close ? ai->ChooseAttack() : ai->ChooseAttackAgainstCover();
        // The record is kept in a named variable because the next line points into its action
        // string, which would be gone with a temporary.
        const stChaseDoActionParams r = Record(s);
        const char* a = r.sAction.c_str();
        if (c.close)
            EXPECT_TRUE(!std::strcmp(a, "Attack") || !std::strcmp(a, "Attack0") || !std::strcmp(a, "Attack1")) << a;
        else
            EXPECT_STREQ(a, "RunAttack");
        // The acting window and the chase window must carry the same numbers, so both pairs are
        // compared with the same case values.
        EXPECT_EQ(r.fActMinDist, c.minimum) << a;
        EXPECT_EQ(r.fActMaxDist, c.maximum) << a;
        EXPECT_EQ(r.fMinDist, c.minimum) << a;
        EXPECT_EQ(r.fMaxDist, c.maximum) << a;
        EXPECT_EQ(r.fActMaxVert, c.maxVertical) << a;
        if (c.setting)
            AIGvarSetBool(c.setting, false);
    }
    // The three close attacks take turns without repeating at once.
    std::string last;
    // Only neighbours are compared: "Attack", "Attack0", "Attack" would pass, the same attack
    // twice running would not.
    for (int i = 0; i < 6; ++i) {
        ai->ChooseAttack();
        const std::string now = Record(s).sAction.c_str();
        EXPECT_NE(now, last);
        last = now;
    }
    // The short run attack starts only when it changes what the turn holds.
    EXPECT_TRUE(ai->TrySpecialAttack());
    // The loop left a close attack in the record, so the first call had something to change. This
    // window ends at 300 instead of the ordinary run attack's 400, and the second call finds it
    // already in place.
    EXPECT_EQ(Record(s).fActMaxDist, 300.0f);
    EXPECT_FALSE(ai->TrySpecialAttack());
}

// The enemy's record clears its turning value and every action start resets
// the character's own turn limit: the attack turn's chase must keep a turning
// value of its own, else it never faces its target and never attacks. A
// value the record holds is kept.
TEST_F(AILycanthropeLesserTest, TheAttackTurnsChaseCanTurn) {
    // A zero here is the precondition: it proves that the turning value checked next does not come
    // from the enemy's own record.
    ASSERT_EQ(ai->GetDoActionParams()->value2, 0.0f);
    cAICharStChaseDoActionEnt* turn = Turn();
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(Record(turn).fTurnSpeed, cAIEnemy::kChaseDoActionTurn);
    ASSERT_NE(turn->GetChase(), nullptr);
    stChaseParams c;
    // The inner chase has parameters of its own, so the value has to reach it as well as the outer
    // state.
    turn->GetChase()->GetParams(&c);
    EXPECT_EQ(c.fTurnSpeed, cAIEnemy::kChaseDoActionTurn);
    ai->GetDoActionParams()->value2 = 1.5f;
    // The turn is started again so that the new value is taken up, and the pointer is fetched
    // again because the restart may have replaced the state.
    turn = Turn();
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(Record(turn).fTurnSpeed, 1.5f);
}

TEST_F(AILycanthropeLesserTest, SameTeamSameWeightHitIsIgnored) {
    cWalkCharEntity* other = Walker("Lycan2", "LycanthropeLesser", 100, 0, 300);
    other->SetLife(100);
    auto* otherAI = new cAILycanthropeLesser(other, nullptr, "LycanthropeLesser");
    other->SetAIChar(otherAI);
    // Both AIs were built with this behaviour name, so one entry gives them the same weight.
    cAIAttackParamsTable::GetInstance()->SetParams("LycanthropeLesser", 2, 1, 3, 3, 2.0f);
    cAITeamList* teams = cAITeamList::GetInstance();
    ASSERT_TRUE(teams->AddMember("Pack", "ENEMIES", "Lycan"));
    ASSERT_TRUE(teams->AddMember("Pack", "ENEMIES", "Lycan2"));
    ASSERT_EQ(ai->GetTeam(), otherAI->GetTeam());
    // Counted after the second walker and the team are set up, so only lines caused by the hit can
    // change it.
    const size_t before = lines.size();
    lycan->GetHitRecord().SetAttacker("Lycan2");
    ai->OnDamage(30, "Lycan2");
    EXPECT_EQ(lycan->GetLife(), 100);
    EXPECT_EQ(lines.size(), before) << "no reaction";
}

// A hit ends a blindness (unless its type is "light"), turns the lycanthrope
// back to the player that struck it, and plays the reaction of the hit's own
// strength (soft, medium, hard; a fall reaction while falling), whatever life it took.
TEST_F(AILycanthropeLesserTest, HitsEndBlindnessTurnToTheAttackerAndReactWithTheHitsStrength) {
    cActClass* c = FindActClass("LycanthropeLesser");
    ASSERT_NE(c, nullptr);
    // Builds twelve names, three strengths by four sides, such as "HitMedLeft".
    for (const char* kind : {"Soft", "Med", "Hard"})
        for (const char* side : {"Front", "Back", "Left", "Right"})
            c->CreateAction((std::string("Hit") + kind + side).c_str());
    for (const char* a : {"HitFall", "HitFallDown", "BlindInit", "Blind", "BlindEnd"})
        c->CreateAction(a);
    cWalkCharEntity* fay = Walker("Fay", "Fairy", 0, 0, 600);
    fay->SetAIChar(new cAIEnemy(fay, nullptr, "SwordMaster"));
    struct Case {
        int strength;
        bool falling;
        const char* reaction; // the start of the action it plays
    } cases[] = {{1, false, "HitSoft"}, {2, false, "HitMed"}, {3, false, "HitHard"},
                 {2, true, "HitFall"},  {4, true, "HitFallDown"}};
    for (const Case& k : cases) {
        // Starting each case from the idle keeps the previous case's reaction from passing as this
        // one's.
        Play(lycan, "RelaxCombat");
        lycan->SetFalling(k.falling, false);
        ai->SetSpecialState(true, 2);
        ASSERT_EQ(ai->iCrazyState, 2);
        // A target other than the player makes the turn back to the attacker visible.
        ai->targetName = "Fay";
        lycan->GetHitRecord().SetAttacker("Kestrel");
        lycan->GetHitRecord().Type = "WhipGauntlet";
        // The damage stays 40 in every case while this value changes, so the reaction can only
        // follow the strength.
        lycan->GetHitRecord().Reaction = k.strength;
        ai->OnDamage(40, "Kestrel");
        EXPECT_EQ(ai->iCrazyState, -1) << k.strength;
        EXPECT_STREQ(ai->targetName.c_str(), "") << "the player struck it";
        const std::string played = lycan->GetActCtrl()->GetChannelActionName(0);
        // A match at position 0 means the name starts with the expected text; the side at its end
        // is left open.
        EXPECT_EQ(played.rfind(k.reaction, 0), 0u) << k.strength << " " << played;
        if (!k.falling) {
            EXPECT_EQ(played.find("Fall"), std::string::npos) << played;
        }
    }
    // A "light" hit keeps the blindness.
    lycan->SetFalling(false, false);
    // The last case ended the blindness, so it has to be set again before the "light" hit.
    ai->SetSpecialState(true, 2);
    lycan->GetHitRecord().Type = "light";
    ai->OnDamage(40, "Kestrel");
    EXPECT_EQ(ai->iCrazyState, 2);
}

TEST_F(AILycanthropeLesserTest, DodgesOnlyAboveLevelOneAndNotTwice) {
    ai->enemyLevel = 1;
    EXPECT_FALSE(ai->Dodge(AI_SECTOR_FRONT, 0.0f, 0));
    EXPECT_FALSE(ai->DodgeAttack(AI_SECTOR_FRONT, 0.0f, 0));
    // Level 2 lifts the level refusal, so the next refusal can only come from the dodge already
    // playing.
    ai->enemyLevel = 2;
    Play(lycan, "DodgeLeft");
    EXPECT_FALSE(ai->Dodge(AI_SECTOR_FRONT, 0.0f, 0)) << "already dodging";
    Play(lycan, "Relax");
    // A dodge may still be declined here, so the checks apply only when one starts: the remembered
    // name must be the action really playing.
    if (ai->Dodge(AI_SECTOR_FRONT, 0.0f, 0)) {
        const std::string d = ai->GetLastDodge();
        EXPECT_TRUE(d == "DodgeRight" || d == "DodgeLeft" || d == "DodgeBack") << d;
        EXPECT_STREQ(lycan->GetActCtrl()->GetChannelActionName(0), d.c_str());
    }
}

TEST_F(AILycanthropeLesserTest, FirstSideAtOnceAndCombatIdleOnlyAtDistance) {
    lycan->SetPosition(V3D(0, 0, 500));
    ASSERT_TRUE(ai->StartChase());
    auto* chase = dynamic_cast<cAICharStChaseLycanthropeLesser*>(Running());
    ASSERT_NE(chase, nullptr);
    chase->m_waiting = false;
    chase->SideStep(STEP);
    // A timer that had merely run on would read 4 plus one step; 0 shows that a side was chosen
    // and the period began again.
    EXPECT_EQ(chase->sideTimer, 0.0f) << "the timer starts at the period: a side at once";
    // No side: the combat idle plays only with the player 400 or more away.
    chase->side = cAICharStChaseLycanthropeLesser::SIDE_NONE;
    // At 0 the next side is a full period away, so this step stays without a side and the idle can
    // play.
    chase->sideTimer = 0.0f;
    chase->SideStep(STEP);
    const std::string idle = lycan->GetActCtrl()->GetChannelActionName(0);
    EXPECT_TRUE(idle == "RelaxCombat" || idle == "RelaxCombat1") << idle;
    // Puts a neutral action back, so that finding it unchanged at 399, one short of the limit,
    // proves no idle was started.
    Play(lycan, "Relax");
    lycan->SetPosition(V3D(0, 0, 399));
    chase->SideStep(STEP);
    EXPECT_STREQ(lycan->GetActCtrl()->GetChannelActionName(0), "Relax");
}

TEST_F(AILycanthropeLesserTest, TutorialSettingsClearedByANewStatisticsManager) {
    for (const char* v : {"DoActionInhibition", "SyncBlockPelboAdvisor", "ForceSyncBlock"})
        AIGvarSetBool(v, true);
    EXPECT_TRUE(LycanDoActionInhibition() && LycanSyncBlockPelboAdvisor() && LycanForceSyncBlock());
    cAIStatisticsManager::Destroy();
    // The old manager has to be destroyed first, or this call would return it; creating the new
    // one is what clears the settings, so the unused result is intended.
    cAIStatisticsManager::GetInstance();
    EXPECT_FALSE(LycanDoActionInhibition() || LycanSyncBlockPelboAdvisor() || LycanForceSyncBlock());
}

} // namespace

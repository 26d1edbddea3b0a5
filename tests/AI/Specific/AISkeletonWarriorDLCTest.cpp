// The later skeleton warrior and the flame skeleton: the factory rows by the
// downloadable content, the later states by description, the rules that hold
// for the player only, the twister's hit check and the flame's differences.
#include "AI/Generic/AIObject/AILineChecks.h"
#include "AI/Generic/TriggerArea.h"
#include "AI/Specific/AIEnemyDLC.h"
#include "AI/Specific/AIFactory.h"
#include "AI/Specific/AISkeletonWarriorDLC.h"
#include "AI/Specific/AISwordMasterDLC.h"
#include "BossArena.h"

#include <string>

namespace {

// The entity the trace hook names on its one blocked line. Null stands for an obstacle that is no
// entity, which the attack's path test treats differently from its target.
cEntity* g_laterPathHit = nullptr;
// Index, from 0, of the trace that is to be blocked. The count never falls below 0, so -1 matches
// no trace and leaves each line clear.
int g_laterBlockedTrace = -1;
// The hook counts on across calls, so a test has to put this back to 0 before each check in which
// a certain line is to be blocked.
int g_laterTraceCount = 0;

// Takes its orders from the three globals above, since the hook's parameters are filled by the
// code under test. At most one trace per count is blocked, the others report a free way.
bool LaterPathTrace(bool, bool, cEntity*, uint32_t, const V3D& start, const V3D&, V3D* point, cEntity** entity, bool, V3D*,
               int) {
    // The count is compared first and raised after. With the blocked index 1 and the count at 0,
    // the first trace compares 0 and passes, the second compares 1 and is blocked, the third
    // compares 2 and passes.
    const bool hit = g_laterTraceCount++ == g_laterBlockedTrace;
    // Both outputs may be null. They are written on a hit alone, so after a free line the caller
    // keeps what it had put there. The hit point is the line's start, a distance of zero.
    if (hit && point)
        *point = start;
    if (hit && entity)
        *entity = g_laterPathHit;
    return hit;
}

// Holds one warrior of each kind, 2000 apart, so that the twister's reach of 300 from one does not
// touch the other until a test moves them together.
class AISkeletonWarriorDLCTest : public BossArena {
protected:
    // The script tables, action classes and parameters come before the enemies that are built on
    // them. The closing steps and clearing give each test two engaged, rested warriors and empty
    // records.
    void SetUp() override {
        BossArena::SetUp();
        // The hit function writes attacker and victim into the call record, where the twister test
        // reads them. The two effect functions do nothing, so special states leave no entry there.
        Lua("SkeletonWarrior = { TwisterHit = function(a, b) calls = calls .. 'Hit(' .. a .. ',' .. b .. ');' end }\n"
            "FXDamage = { StartCrazyFX = function(n, c) end, StopCrazyFX = function(n) end }\n");
        std::initializer_list<const char*> own = {
            "Attack",     "Attack1",    "AttackDash",    "AttackAir",   "BlockBreaker", "TwisterInit", "Twister",
            "TwisterEnd", "Block",      "BlockInit",     "FakeDeathInit", "FakeDeath",  "FakeDeathEnd", "Blind",
            "BlindInit",  "BlindEnd",   "Crazy",         "Disappear",   "StaticLoop",   "Appear",      "RelaxCombat",
            "NsAttackAir"};
        // Both classes get the same actions and the same numbers, so a difference between warrior
        // and flame in a test comes from their code and not from their data.
        for (const char* cls : {"SkeletonWarrior", "SkeletonFlame"}) {
            Class(cls, own);
            RegisterActClass(cls)->Life = 1000;
            cAIBehaviourManager::GetInstance()->CreateAIBehav(cls);
            Param(cls, "ShieldLife", 100);
            Param(cls, "TimeBetweenDashes", 5);
            Param(cls, "TimeBetweenTwisters", 5);
            Param(cls, "MinTimeBetweenAirAttacks", 5);
            Param(cls, "CheckPlayerJumpTime", 10);
            Param(cls, "PlayerJumpRatioToAttack", 50);
            Param(cls, "FakeDeathRecoverPerc", 40);
        }
        warrior = Enemy<cAISkeletonWarriorDLC>("Warrior", "SkeletonWarrior", 0, 500);
        flame = Enemy<cAISkeletonFlame>("Flame", "SkeletonFlame", 2000, 500);
        // The two pointers have different types, and a braced list needs a single one, hence the
        // casts to the common base.
        for (cAISkeletonWarrior* w : {static_cast<cAISkeletonWarrior*>(warrior), static_cast<cAISkeletonWarrior*>(flame)}) {
            SetLife(w, 1000);
            Engaging(w);
        }
        // Six seconds at sixty steps a second outlast the 5 s intervals set above for dashes,
        // twisters and air attacks, so none of them is still waiting when a test begins.
        Steps(6 * 60);
        // Reading the call record empties it, which is why the result can be dropped here.
        Calls();
        lines.clear();
    }
    // The hook and its globals outlive the fixture. Left in place, they would block lines in
    // whatever test runs next.
    void TearDown() override {
        SetAIWorldTraceHook(nullptr);
        g_laterPathHit = nullptr;
        g_laterBlockedTrace = -1;
        g_laterTraceCount = 0;
        BossArena::TearDown();
    }
    // Steps move the bodies, so tests that depend on exact distances put them back: warrior and
    // player 500 apart, the flame 2000 to the side.
    void Level() {
        warrior->GetEntity()->SetPosition(V3D(0, 0, 500));
        flame->GetEntity()->SetPosition(V3D(2000, 0, 500));
        player->SetPosition(V3D());
    }
    // Builds the do-action state by hand, outside the state controller, so its test can be asked
    // once with a chosen window and target and no step in between.
    cAICharDoActionEntSkeletonWarriorDLC Gate(const char* action, float minimum, float maximum, cEntity* target) {
        stDoActionParams p;
        p.Set(target, minimum, maximum, action, false, 3.14f, 0, "", false, 0.0f, 0.0f);
        return cAICharDoActionEntSkeletonWarriorDLC(warrior->GetEntity(), warrior, p);
    }
    cAISkeletonWarriorDLC* warrior = nullptr;
    cAISkeletonFlame* flame = nullptr;
};

TEST_F(AISkeletonWarriorDLCTest, FactoryRowsByTheDownloadableContent) {
    const struct {
        const char* behaviour;
        bool dlc;
        const char* desc;
    } rows[] = {{"SkeletonWarrior", false, "SKELETONWARRIOR CHAR"},
                {"SkeletonWarrior", true, cAISkeletonWarriorDLC::kDesc},
                {"SkeletonFlame", false, cAISkeletonFlame::kDesc},
                {"SkeletonFlame", true, cAISkeletonFlame::kDesc},
                {"SwordMaster", false, "SWORD MASTER CHAR"},
                {"SwordMaster", true, cAISwordMasterDLC::kDesc}};
    // Gives each walker a name of its own, "Made0" to "Made5".
    int n = 0;
    for (const auto& row : rows) {
        // The body's class is the same in each row, so the behaviour name and the content flag of
        // the request are all that can change the AI made.
        cWalkCharEntity* w = Walker(("Made" + std::to_string(n++)).c_str(), "SkeletonWarrior", 900, 0, 500);
        sCreateAIRequest r;
        r.behaviour = row.behaviour;
        r.playingDLC = row.dlc;
        ASSERT_EQ(CreateAIFor(w, r), CREATE_AI_CREATED) << row.behaviour << row.dlc;
        auto* ai = dynamic_cast<cAIEnemy*>(w->GetAIChar());
        ASSERT_NE(ai, nullptr);
        EXPECT_STREQ(ai->GetDesc(), row.desc) << row.behaviour << row.dlc;
        const char* later = "AI ENEMY DLC";
        // Four of the six rows say yes: the three with the content flag and, through its name, the
        // flame without it.
        EXPECT_EQ(ai->IsThisYourDesc(&later), row.dlc || std::string(row.behaviour) == "SkeletonFlame");
    }
}

// The later warrior's own states answer the later and the first texts.
TEST_F(AISkeletonWarriorDLCTest, LaterStatesByDescription) {
    stChaseParams chase;
    chase.Set(player, 800, 1200, 1, 3, true);
    stDoActionParams act;
    act.Set(player, 0, 250, "Attack", false, 0.2f, 0, "", false, 0, 0);
    const struct {
        const char* desc;
        void* parameters;
        const char* made;
    } rows[] = {{"CHASE ENEMY STATE CHAR DLC", &chase, cAICharStChaseSkeletonWarriorDLC::kDesc},
                {"CHASE ENEMY STATE CHAR", &chase, cAICharStChaseSkeletonWarriorDLC::kDesc},
                {"DO ACTION ENT CHAR", &act, cAICharDoActionEntSkeletonWarriorDLC::kDesc},
                {"AI STEERING CONTROL DLC", nullptr, cAISkeletonWarriorSteerCtrlDLC::kDesc},
                {"AI STEERING CONTROL", nullptr, cAISkeletonWarriorSteerCtrlDLC::kDesc}};
    for (cAISkeletonWarrior* w : {static_cast<cAISkeletonWarrior*>(warrior), static_cast<cAISkeletonWarrior*>(flame)})
        for (const auto& row : rows) {
            // The call wants the address of a text pointer, and the row is const, so the pointer
            // is copied into a local first.
            const char* desc = row.desc;
            // The parameters travel as void*, so the compiler cannot check them: a chase text has
            // to come with the chase record and the action text with the action record.
            cAIComponent* made = w->CreateState(&desc, row.parameters, w);
            ASSERT_NE(made, nullptr) << row.desc;
            EXPECT_STREQ(made->GetDesc(), row.made);
            // The caller owns a state made this way. It was never handed to the controller, so it
            // is deleted here.
            delete made;
        }
    // The rows ask for the states directly. This checks that the warrior's own way into a chase
    // ends in the same later class.
    ASSERT_TRUE(warrior->StartChase());
    EXPECT_STREQ(warrior->GetStateController()->GetState()->GetDesc(), cAICharStChaseSkeletonWarriorDLC::kDesc);
}

// Aimed at the player, the covering player meets the block breaker and only
// something else in the way gives "Attack" up; aimed at another target, no
// block breaker, no air attack, no twister, and only something other than
// that target in the way gives "Attack" up. The player is the current one.
TEST_F(AISkeletonWarriorDLCTest, PlayerOnlyRulesFollowTheTarget) {
    cWalkCharEntity* hero = Walker("Hero", "SkeletonWarrior", 0, 0, -200);
    cWalkCharEntity* mark = Walker("Mark", "SkeletonWarrior", 0, 0, 200);
    // Kestrel stays in the world but is no longer the current player. Rules tied to the fixture's
    // player instead of the world's would fail the rows below.
    GetWorld()->SetCurrentPlayer(hero);
    EXPECT_EQ(warrior->RulesPlayer(), hero) << "not Kestrel";
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    SetAIWorldTraceHook(&LaterPathTrace);
    // The breaker column follows the target alone: yes for the hero, no for the mark. The last
    // column is yes whenever the thing in the way is not the target, so the hero blocks an attack
    // on the mark.
    const struct {
        cEntity* target;
        cEntity* inTheWay;
        bool breaker, givesUp;
    } rows[] = {{hero, nullptr, true, true},  {hero, hero, true, false}, {mark, nullptr, false, true},
                {mark, mark, false, false},   {mark, hero, false, true}};
    for (const auto& row : rows) {
        Level();
        // One second of covering is enough for the block breaker. The result of the check is
        // ignored, because the action played afterwards is the answer.
        stats->blockTime = 1.0f;
        warrior->PlayAction("Relax");
        Gate("Attack1", 0, 250, row.target).CanDoAction();
        EXPECT_EQ(Action(warrior) == "BlockBreaker", row.breaker) << row.target->GetName();
        // With no covering left the block breaker has no cause, and the path alone decides the
        // second check.
        stats->blockTime = 0.0f;
        g_laterTraceCount = 0;
        g_laterBlockedTrace = 1;
        g_laterPathHit = row.inTheWay;
        // Giving the attack up stamps the present time here. Starting far in the past makes that
        // stamp visible, whatever the clock says.
        warrior->fLastAttackTimeStamp = -1000.0f;
        warrior->PlayAction("Relax");
        EXPECT_EQ(Gate("Attack", 0, 250, row.target).CanDoAction(), !row.givesUp);
        EXPECT_EQ(warrior->fLastAttackTimeStamp > -1000.0f, row.givesUp) << row.target->GetName();
        g_laterBlockedTrace = -1;
        // The twister runs at the player only.
        warrior->GetDoActionParams()->target = row.target->GetName();
        warrior->PlayAction("Relax");
        // For the hero nothing is claimed, since other conditions decide there too. What is tested
        // is the refusal for any other target.
        if (row.target != hero) {
            EXPECT_FALSE(warrior->CanTwister());
        }
    }
    // Without the shield the air action takes its "Ns" form for the player
    // only; for another target the test ends with a yes.
    warrior->GetWalkChar()->SetActionSet("Ns");
    warrior->PlayAction("Relax");
    EXPECT_TRUE(Gate("AttackAir", 0, 500, mark).CanDoAction());
    EXPECT_EQ(Action(warrior), "Relax");
    // The no comes with an action: the check has played the "Ns" form itself in place of the one
    // asked for. With the mark above it answered yes and left "Relax" running.
    EXPECT_FALSE(Gate("AttackAir", 0, 500, hero).CanDoAction());
    EXPECT_EQ(Action(warrior), "NsAttackAir");
}

// Every 0.1 s the spin hits every walking character within 300 but itself,
// the player too, and goes on; meeting another skeleton warrior it reports
// that check's hits and ends.
TEST_F(AISkeletonWarriorDLCTest, TwisterHitsEveryWalkerAndStopsAtAnotherWarrior) {
    Level();
    warrior->StartTwister();
    warrior->StartTwisterSteering();
    auto* steer = dynamic_cast<cAISkeletonWarriorSteerCtrlDLC*>(warrior->GetStateController()->GetState());
    ASSERT_NE(steer, nullptr);
    // The step sets the spin going but also moves the bodies and may record hits, so positions are
    // restored and the record is emptied before the exact comparison.
    Steps(1);
    Level();
    player->SetPosition(V3D(0, 0, 300));
    Calls();
    // Called directly, the check does not wait for its timer. The player is 200 away and hit, the
    // flame 2000 away and not.
    steer->HitCheck();
    EXPECT_EQ(Calls(), "Hit(Warrior,Kestrel);");
    EXPECT_EQ(Action(warrior), "Twister");
    // 0.05 and 0.06 make 0.11, past the 0.1 s period, so this one call has to run a hit check.
    steer->fHitCheckTimer = 0.05f;
    steer->ApplyVelocity(0.06f);
    EXPECT_NE(Calls().find("Hit(Warrior,Kestrel);"), std::string::npos) << "due after 0.1 s";
    Level();
    player->SetPosition(V3D(0, 0, 300));
    flame->GetEntity()->SetPosition(V3D(100, 0, 500));
    steer->HitCheck();
    const std::string hits = Calls();
    EXPECT_NE(hits.find("Hit(Warrior,Flame);"), std::string::npos) << hits;
    EXPECT_EQ(Action(warrior), "Twister") << "the flame skeleton is no skeleton warrior";
    cAISkeletonWarrior* other = Enemy<cAISkeletonWarriorDLC>("Warrior2", "SkeletonWarrior", 150, 500);
    (void)other;
    steer->HitCheck();
    // Both names have to appear: meeting the other warrior, 150 away, ends the spin but does not
    // cut the running check short.
    const std::string last = Calls();
    EXPECT_NE(last.find("Hit(Warrior,Warrior2);"), std::string::npos) << last;
    EXPECT_NE(last.find("Hit(Warrior,Kestrel);"), std::string::npos) << last;
    EXPECT_EQ(Action(warrior), "TwisterEnd");
    EXPECT_FALSE(warrior->IsTwisterRunning());
    EXPECT_FALSE(cAITeamManager::GetInstance()->IsStopped());
}

// A later warrior that goes mid-twister gives the attackers' stop back, once.
TEST_F(AISkeletonWarriorDLCTest, GoneMidTwisterRestoresTheAttackers) {
    cAITeamManager* teams = cAITeamManager::GetInstance();
    cAISkeletonWarrior* other = Enemy<cAISkeletonWarriorDLC>("Warrior2", "SkeletonWarrior", 600, 500);
    other->StartTwister();
    other->StartTwister();
    // The second start adds no second stop. With a depth of 2 a single release would leave the
    // attackers halted for good.
    EXPECT_EQ(teams->GetStopDepth(), 1);
    cEntity* body = other->GetEntity();
    // The body takes the new AI and lets the old one go, so "other" must not be used after this
    // line. That is why the body was fetched before.
    body->SetAIChar(new cAIEnemy(body, nullptr, "SkeletonWarrior"));
    EXPECT_EQ(teams->GetStopDepth(), 0);
}

// The flame skeleton never spins: far from the target an even draw dashes
// while the dash interval allows, any other choice is a near attack.
TEST_F(AISkeletonWarriorDLCTest, FlameNeverSpins) {
    EXPECT_FALSE(flame->CanTwister());
    flame->GetEntity()->SetPosition(V3D(0, 0, 900));
    player->SetPosition(V3D());
    ASSERT_NE(Turn(flame), nullptr);
    flame->GetDoActionParams()->target = "Kestrel";
    // The pass with the dash due has to come first, because the time stamp set in the second pass
    // is not taken back. No step runs in the loop, so the 5 s cannot pass between draws.
    for (bool dashDue : {true, false}) {
        if (!dashDue)
            cAIStatisticsManager::GetInstance()->SetTimeStamp("SkeletonWarriorLastDashAttack");
        int dashes = 0;
        // With an even draw, forty tries without a dash have a chance of one in 2 to the 40th, so
        // the first pass does not fail by bad luck.
        for (int i = 0; i < 40; ++i) {
            // Kind and action are wiped before each draw, so that no result is left over from the
            // draw before.
            flame->iAttackKind = -1;
            flame->GetDoActionParams()->action = " ";
            flame->PlayAction("Relax");
            flame->EvaluateAttackChoice();
            ASSERT_TRUE(flame->decisionPending);
            EXPECT_NE(flame->iAttackKind, cAISkeletonWarrior::ATTACK_TWISTER);
            dashes += flame->iAttackKind == cAISkeletonWarrior::ATTACK_DASH;
        }
        EXPECT_EQ(dashes > 0, dashDue) << dashes;
    }
}

// In its fake death only its own causes reach it; leaving the area ends any
// special state before it vanishes.
TEST_F(AISkeletonWarriorDLCTest, FlameFakeDeathAndLeavingTheArea) {
    flame->SetSpecialState(true, 0);
    ASSERT_TRUE(flame->bIsCrazy);
    for (int cause : {2, 5, 1, 4})
        EXPECT_FALSE(flame->CanGoCrazy(cause)) << cause;
    EXPECT_TRUE(flame->CanGoCrazy(0));
    // A second cause is turned away without a trace: the running state keeps its number 0.
    flame->SetSpecialState(true, 2);
    EXPECT_EQ(flame->iCrazyState, 0) << "still the fake death";
    flame->SetSpecialState(false, 0);

    auto* zone = static_cast<cTriggerAreaEntity*>(world->CreateEntity("Zone", 0, 0, 500, AreaTypeHash));
    ASSERT_TRUE(zone->SetBoxesString("0,0,500#0,0,0#300,200,300"));
    // Area and area state are written directly, so the flame counts as inside without having gone
    // through an entry.
    flame->area = zone;
    player->SetPosition(V3D(0, 0, -3000));
    // -1 is this loop's mark for no special state and is not passed on as a cause. Cause 4 is one
    // that the first warrior keeps when it leaves its area.
    for (int cause : {-1, 4}) {
        flame->areaState = cAIEnemy::AREA_IN;
        if (cause >= 0) {
            flame->SetSpecialState(true, cause);
            ASSERT_TRUE(flame->bIsCrazy);
            flame->PlayAction("Crazy");
        } else {
            flame->PlayAction("Relax");
        }
        flame->UpdateInArea(0.1f);
        EXPECT_FALSE(flame->bIsCrazy) << cause;
        EXPECT_EQ(flame->areaState, cAIEnemy::AREA_NOT_IN);
        EXPECT_EQ(Action(flame), "Disappear");
    }
}

} // namespace

// The skeleton warrior: its own components by description, the shield's
// block-or-dodge rule, the attack choice and windows, the do-action test,
// the chase's side steps, the twister's run and end, the special states and
// the hit reactions.
#include "AI/Generic/AIObject/AILineChecks.h"
#include "AI/Specific/AIFactory.h"
#include "AI/Specific/AISkeletonWarrior.h"
#include "Global/Script/BaseScriptAccess.h"
#include "Engine3d/Render/CameraState.h"
#include "BossArena.h"
#include "character/WalkChar/WalkCharControl.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// What the blocked line meets. The path test lets the player pass as an obstacle and refuses a hit
// without an entity, so the tests switch between these two.
cEntity* g_pathHit = nullptr;
// Which trace of a check is blocked, from 0 on; -1 for none. The tests set it back to -1 before
// they go on to rules that need a free path.
int g_blockedTrace = -1;
// Traces since the last reset to 0. A forgotten reset would move the blocked line: after a check
// of three traces the next one starts at 3 and index 1 is never met.
int g_traceCount = 0;

// Stands in for the world's line trace, so that a test can block a chosen line without building
// any geometry.
bool PathTrace(bool, bool, cEntity*, uint32_t, const V3D& start, const V3D&, V3D* point, cEntity** entity, bool, V3D*,
               int) {
    const bool hit = g_traceCount++ == g_blockedTrace;
    if (hit && point)
        *point = start;
    if (hit && entity)
        *entity = g_pathHit;
    return hit;
}

// One warrior with its shield at z 500 and the player at the origin. The tests write its fields
// and call its steps directly, and let time run only where an interval has to pass.
class AISkeletonWarriorTest : public BossArena {
protected:
    void SetUp() override {
        BossArena::SetUp();
        // Here the effect functions record too, with name and cause, so the special states can be
        // checked by the effects they start.
        Lua("SkeletonWarrior = { TwisterHit = function(a, b) calls = calls .. 'Hit(' .. a .. ',' .. b .. ');' end }\n"
            "FXDamage = { StartCrazyFX = function(n, c) calls = calls .. 'Start(' .. n .. ',' .. c .. ');' end,\n"
            "             StopCrazyFX = function(n) calls = calls .. 'Stop(' .. n .. ');' end }\n");
        // The names with "Ns" are the forms played without the shield. In this list "Twister" and
        // "Blind" have none while their endings do, which the expected names in the tests below
        // follow.
        std::initializer_list<const char*> own = {
            "Attack",       "Attack1",         "AttackDash",   "AttackAir",      "BlockBreaker",     "TwisterInit",
            "Twister",      "TwisterEnd",      "ShieldBroken", "Block",          "BlockInit",        "FakeDeathInit",
            "FakeDeath",    "FakeDeathEnd",    "Blind",        "BlindInit",      "BlindEnd",         "HitMedLeft",
            "HitHardBack",  "HitUp",           "AttackFail",   "AttackFailSoft", "NsAttack",         "NsAttack1",
            "NsAttackAir",  "NsTwisterEnd",    "NsRelax",      "NsDodgeRight",   "NsDodgeLeft",      "NsDodgeBack",
            "NsHitMedLeft", "NsFakeDeathInit", "NsBlindEnd",   "NsAttackFail",   "NsAttackFailSoft", "Disappear",
            "StaticLoop",   "Appear",          "RelaxCombat",  "NsRelaxCombat"};
        Class("SkeletonWarrior", own);
        RegisterActClass("SkeletonWarrior")->Life = 1000;
        cAIBehaviourManager::GetInstance()->CreateAIBehav("SkeletonWarrior");
        Param("SkeletonWarrior", "ShieldLife", 100);
        Param("SkeletonWarrior", "TimeBetweenDashes", 5);
        Param("SkeletonWarrior", "TimeBetweenTwisters", 5);
        Param("SkeletonWarrior", "MinTimeBetweenAirAttacks", 5);
        Param("SkeletonWarrior", "CheckPlayerJumpTime", 10);
        Param("SkeletonWarrior", "PlayerJumpRatioToAttack", 50);
        // A share of the class's life: 40 % of 1000 makes the 400 that the end of the fake death
        // is tested against.
        Param("SkeletonWarrior", "FakeDeathRecoverPerc", 40);
        warrior = Enemy<cAISkeletonWarrior>("Warrior", "SkeletonWarrior", 0, 500);
        SetLife(warrior, 1000);
        Engaging(warrior);
        // Past the two-second pause after the last hit.
        Steps(150);
        // Drops what activation and the first steps recorded, since several tests compare the
        // whole record or count log lines.
        Calls();
        lines.clear();
    }
    // The hook is taken out before the base class clears the arena, so nothing that runs from here
    // on is traced through this test's function.
    void TearDown() override {
        SetAIWorldTraceHook(nullptr);
        g_pathHit = nullptr;
        g_blockedTrace = -1;
        g_traceCount = 0;
        BossArena::TearDown();
    }
    // Nothing holds the bodies up between steps: each test puts them back.
    void Level(float warriorZ = 500.0f) {
        // The player goes to the origin, so the parameter is also the distance between the two.
        warrior->GetEntity()->SetPosition(V3D(0, 0, warriorZ));
        player->SetPosition(V3D());
    }
    // Starts a spin by the two calls in their order and returns the steering the controller then
    // holds, or null if it holds another state. The controller owns it, so callers fetch it again
    // after a step.
    cAISkeletonWarriorSteerCtrl* Steering() {
        warrior->StartTwister();
        warrior->StartTwisterSteering();
        return dynamic_cast<cAISkeletonWarriorSteerCtrl*>(warrior->GetStateController()->GetState());
    }
    // Asks the do-action test without a controller. With no target named it aims at the fixture's
    // player.
    cAICharDoActionEntSkeletonWarrior Gate(const char* action, float minimum, float maximum,
                                           cEntity* target = nullptr) {
        stDoActionParams p;
        p.Set(target ? target : player, minimum, maximum, action, false, 3.14f, 0, "", false, 0.0f, 0.0f);
        return cAICharDoActionEntSkeletonWarrior(warrior->GetEntity(), warrior, p);
    }
    cAISkeletonWarrior* warrior = nullptr;
};

TEST_F(AISkeletonWarriorTest, FactoryComponentsAndSettings) {
    sCreateAIRequest r;
    r.behaviour = "SkeletonWarrior";
    const char* cls = nullptr;
    cWalkCharEntity* w = Walker("Warrior9", "SkeletonWarrior", 900, 0, 500);
    EXPECT_EQ(CreateAIFor(w, r, &cls), CREATE_AI_CREATED);
    EXPECT_NE(dynamic_cast<cAISkeletonWarrior*>(w->GetAIChar()), nullptr);

    // A single blank, not an empty text, stands for no action. Tests that want a fresh choice
    // write it back first.
    EXPECT_STREQ(warrior->GetDoActionParams()->action.c_str(), " ");
    EXPECT_STREQ(warrior->extraAttackAction.c_str(), "AttackAir");
    EXPECT_FLOAT_EQ(warrior->obstaclePeriod, 0.5f);
    EXPECT_FLOAT_EQ(warrior->fShieldLife, 100.0f);
    // The access still returns true although the value is refused, so the return tells that the
    // name was found and not that anything was written.
    double v = std::nan("");
    EXPECT_TRUE(warrior->AccessFloat("fShieldLife", &v, true));
    EXPECT_FLOAT_EQ(warrior->fShieldLife, 100.0f) << "a non-finite number is refused";
    v = 30.0;
    EXPECT_TRUE(warrior->AccessFloat("fShieldLife", &v, true));
    EXPECT_FLOAT_EQ(warrior->fShieldLife, 30.0f);
    EXPECT_TRUE(warrior->bHasShield) << "the shield's strength alone breaks nothing";
    stChaseParams chase;
    chase.Set(player, 800, 1200, 1, 3, true);
    stDoActionParams act;
    act.Set(player, 0, 250, "Attack", false, 0.2f, 0, "", false, 0, 0);
    const struct {
        const char* desc;
        void* parameters;
        const char* made;
    } rows[] = {{"CHASE ENEMY STATE CHAR", &chase, cAICharStChaseSkeletonWarrior::kDesc},
                {"DO ACTION ENT CHAR", &act, cAICharDoActionEntSkeletonWarrior::kDesc},
                {"AI STEERING CONTROL", nullptr, cAISkeletonWarriorSteerCtrl::kDesc}};
    for (const auto& row : rows) {
        const char* desc = row.desc;
        // The texts asked for are the generic ones. The warrior has to answer each with its own
        // class, or its rules for chase, attack and twister would never come into play.
        cAIComponent* made = warrior->CreateState(&desc, row.parameters, warrior);
        ASSERT_NE(made, nullptr) << row.desc;
        EXPECT_STREQ(made->GetDesc(), row.made);
        delete made;
    }
}

// With the shield a blow can only be blocked; after "LoseShield" only dodged.
TEST_F(AISkeletonWarriorTest, ShieldDecidesBlockOrDodge) {
    EXPECT_FALSE(warrior->CanDodge());
    EXPECT_FALSE(warrior->CanDodgeAttack());
    // The log line shows which defence was tried. Whether the block succeeds is not part of this
    // test.
    warrior->ReactToPreHit("Kestrel", 0.0f, V3D(), 1, 0);
    EXPECT_EQ(Count("Trying to block"), 1);
    EXPECT_EQ(warrior->CallFunction("LoseShield", nullptr, nullptr), 1) << "asked without arguments";
    EXPECT_EQ(Call(warrior, "LoseShield"), 0);
    EXPECT_FALSE(warrior->bHasShield);
    EXPECT_EQ(Action(warrior), "ShieldBroken");
    // Losing the shield changes two things, the flag and the suffix that selects the "Ns" actions.
    // The end of this test shows that they can drift apart.
    EXPECT_STREQ(warrior->GetWalkChar()->GetExtraSufix(), "Ns");
    EXPECT_TRUE(warrior->CanDodge());
    EXPECT_TRUE(warrior->CanDodgeAttack());
    // The earlier blow starts a pause of about two seconds in which no new reaction comes. 200
    // steps are more than three seconds.
    Steps(200);
    // Without this the block logged for the first blow would be counted again below.
    lines.clear();
    warrior->ReactToPreHit("Kestrel", 0.0f, V3D(), 1, 0);
    EXPECT_EQ(Count("Trying to block"), 0);
    EXPECT_EQ(Count("Trying to dodge"), 1);
    // A script writing the flag back changes only the flag.
    bool on = true;
    // Written this way, the flag says shield while the actions stay those without one. Code that
    // gives a shield back has to restore the suffix as well.
    EXPECT_TRUE(warrior->AccessBool("bHasShield", &on, true));
    EXPECT_TRUE(warrior->bHasShield);
    EXPECT_STREQ(warrior->GetWalkChar()->GetExtraSufix(), "Ns");
}

// 650 units away every choice is a near attack; the near variant never repeats.
TEST_F(AISkeletonWarriorTest, AttackChoiceAndWindows) {
    // 650 lies inside the dash window of 500 to 800 checked below, and still the choice has to be
    // a near attack each time.
    Level(650.0f);
    cAICharStChaseDoActionEnt* state = Turn(warrior);
    ASSERT_NE(state, nullptr);
    std::string last;
    for (int i = 0; i < 20; ++i) {
        warrior->iAttackKind = 1;
        warrior->GetDoActionParams()->action = " ";
        warrior->PlayAction("Relax");
        // The choice runs in two stages: this call settles the kind and marks a decision as
        // pending, and ChooseNextAction then picks the action and writes it into the state's
        // record.
        warrior->EvaluateAttackChoice();
        EXPECT_TRUE(warrior->decisionPending);
        EXPECT_EQ(warrior->iAttackKind, cAISkeletonWarrior::ATTACK_NEAR);
        warrior->ChooseNextAction();
        const stChaseDoActionParams p = Record(state);
        const std::string chosen = p.sAction.c_str();
        EXPECT_TRUE(chosen == "Attack" || chosen == "Attack1") << chosen;
        // The first pass compares with an empty text. From then on, with two names to choose from,
        // no repeat means strict alternation between "Attack" and "Attack1".
        EXPECT_NE(chosen, last);
        last = chosen;
        EXPECT_FLOAT_EQ(p.fActMaxDist, 250.0f);
    }
    warrior->StartDashAttack();
    EXPECT_STREQ(Record(state).sAction.c_str(), "AttackDash");
    EXPECT_FLOAT_EQ(Record(state).fActMinDist, 500.0f);
    EXPECT_FLOAT_EQ(Record(state).fActMaxDist, 800.0f);
    // The air attack only for a target above, and only once.
    EXPECT_FALSE(warrior->TrySpecialAttack());
    // 1000 above is far beyond the vertical reach of 350 checked below, so the choice asks only
    // that the target be above. The reach is a matter for the attack itself.
    player->SetPosition(V3D(0, 1000, 0));
    EXPECT_TRUE(warrior->TrySpecialAttack());
    EXPECT_STREQ(Record(state).sAction.c_str(), "AttackAir");
    EXPECT_FLOAT_EQ(Record(state).fActMaxVert, 350.0f);
    // The air attack is already the chosen action, so the second request has nothing to change and
    // says no.
    EXPECT_FALSE(warrior->TrySpecialAttack()) << "nothing changes";
}

// The first dash and twister wait their intervals after activation; a
// spinning enemy bars a second twister and halves every chase.
TEST_F(AISkeletonWarriorTest, IntervalsAndASpinningTeammate) {
    // Activation starts both intervals anew, although the steps in SetUp have already let some
    // time go by.
    ASSERT_TRUE(warrior->OnActivate());
    EXPECT_FALSE(warrior->CanDash());
    EXPECT_FALSE(warrior->CanTwister());
    Steps(6 * 60);
    EXPECT_TRUE(warrior->CanDash());
    cAISkeletonWarrior* other = Enemy<cAISkeletonWarrior>("Warrior2", "SkeletonWarrior", 600, 500);
    // The action is played on the body's control alone, without StartTwister, so the attackers are
    // not stopped. The ban and the slower chase hang on the action's name.
    other->GetWalkChar()->GetActCtrl()->PlayAction("Twister", true, 0.0f);
    EXPECT_FALSE(warrior->CanTwister());
    EXPECT_TRUE(cAISkeletonWarrior::CountEnemiesNamed("Twister"));
    // Asked several times, because a speed that varied from one chase to the next could pass a
    // single try.
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(warrior->StartChase());
        stChaseParams p;
        dynamic_cast<cAICharStChase*>(warrior->GetStateController()->GetState())->GetParams(&p);
        EXPECT_FLOAT_EQ(p.fSpeed, 0.5f);
    }
}

// Each step of the do-action test by the case that decides it.
TEST_F(AISkeletonWarriorTest, DoActionTest) {
    cAITeamManager* teams = cAITeamManager::GetInstance();
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    Steps(6 * 60);
    Level();
    {
        // Stops are counted, so this one has to be given back at the end of the block. Otherwise
        // each later check would fail for this reason and not for its own.
        teams->StopAttackers();
        // The refusal also breaks off the attack already running and returns the warrior to
        // "Relax".
        warrior->PlayAction("Attack");
        EXPECT_FALSE(Gate("Attack", 0, 250).CanDoAction());
        EXPECT_EQ(Action(warrior), "Relax");
        teams->RestoreAttackers();
    }
    // The two values sit on both sides of the limit: 0.99 s of covering is not enough, exactly 1.0
    // s is.
    for (float covering : {0.99f, 1.0f}) {
        stats->blockTime = covering;
        warrior->PlayAction("Relax");
        Gate("Attack1", 0, 250).CanDoAction();
        EXPECT_EQ(Action(warrior) == "BlockBreaker", covering >= 1.0f) << covering;
    }
    // Set back to zero, or the block breaker would go on answering in the path checks that follow.
    stats->blockTime = 0.0f;
    SetAIWorldTraceHook(&PathTrace);
    for (int line : {0, 1, 2}) {
        // Each of the three lines is tried with both obstacles. One line stopped by something
        // other than the player is enough to block the path, and the player on any of them is not.
        for (cEntity* hit : {static_cast<cEntity*>(player), static_cast<cEntity*>(nullptr)}) {
            g_traceCount = 0;
            g_blockedTrace = line;
            g_pathHit = hit;
            EXPECT_EQ(cAICharDoActionEntSkeletonWarrior::IsAttackPathBlocked(warrior->GetEntity()), hit == nullptr)
                << line;
        }
    }
    // The same obstacle now goes through the whole do-action test, on the second line.
    g_blockedTrace = 1;
    g_traceCount = 0;
    g_pathHit = nullptr;
    // The stamp starts far in the past, so any newer value proves that the turn was given up.
    warrior->fLastAttackTimeStamp = -1000.0f;
    EXPECT_FALSE(Gate("Attack", 0, 250).CanDoAction());
    EXPECT_GT(warrior->fLastAttackTimeStamp, -1000.0f) << "a blocked path gives the turn up";
    g_blockedTrace = -1;
    // The air actions follow the action set both ways.
    warrior->PlayAction("Relax");
    // With the shield the plain name passes and the "Ns" name is refused, and the refusal plays
    // "AttackAir" instead. After the set changes to "Ns" the same two questions have the opposite
    // answers.
    EXPECT_TRUE(Gate("AttackAir", 0, 500).CanDoAction());
    EXPECT_FALSE(Gate("NsAttackAir", 0, 500).CanDoAction());
    EXPECT_EQ(Action(warrior), "AttackAir");
    warrior->GetWalkChar()->SetActionSet("Ns");
    EXPECT_FALSE(Gate("AttackAir", 0, 500).CanDoAction());
    EXPECT_EQ(Action(warrior), "NsAttackAir");
    EXPECT_TRUE(Gate("NsAttackAir", 0, 500).CanDoAction());
}

// Off screen, an action whose window starts beyond 100 or ends beyond 400
// gives the turn up; a near one goes on.
TEST_F(AISkeletonWarriorTest, OffScreenGivesFarActionsUp) {
    const V3D away(100000.0f, 0.0f, 0.0f);
    ScreenPoint screen;
    float depth = 0.0f;
    // The whole test rests on this point being out of view. If the camera could see it, the rows
    // would prove nothing, so the test stops here.
    ASSERT_FALSE(ProjectToScreen(away, &screen, &depth, true)) << "the test's point must lie off screen";
    // The target stands 50 from the warrior and just as far off screen, so no large distance
    // between the two plays a part.
    cWalkCharEntity* mark = Walker("Mark", "Kestrel", away.x, 0, 50);
    const struct {
        float minimum, maximum;
        bool givesUp;
    } rows[] = {{0, 100, false}, {0, 400, false}, {100, 400, false}, {101, 400, true}, {0, 401, true}};
    for (const auto& row : rows) {
        warrior->GetEntity()->SetPosition(away);
        mark->SetPosition(V3D(away.x, 0, 50));
        warrior->fLastAttackTimeStamp = -1000.0f;
        warrior->PlayAction("Relax");
        // The answer itself is ignored, as other rules also shape it. The time stamp shows whether
        // the turn was given up.
        Gate("AttackDash", row.minimum, row.maximum, mark).CanDoAction();
        EXPECT_EQ(warrior->fLastAttackTimeStamp > -1000.0f, row.givesUp) << row.minimum << ".." << row.maximum;
    }
}

// A class name of any length gives a key within its 128 bytes.
TEST_F(AISkeletonWarriorTest, AirAttackKeyIsBounded) {
    // 300 letters are more than twice the room in the key.
    const std::string longName(300, 'S');
    RegisterActClass(longName.c_str())->DefAction = RegisterActClass(longName.c_str())->CreateAction("Relax");
    cWalkCharEntity* w = Walker("Long", longName.c_str(), 0, 0, 0);
    char key[128];
    cAISkeletonWarrior::FormatAirAttackKey(w, key, sizeof(key));
    // 127 characters and the closing zero fill the 128 bytes. The prefix takes 13 of them, which
    // leaves 114 letters of the class name.
    EXPECT_EQ(std::string(key), ("LastAirAttack" + longName).substr(0, 127));
}

TEST_F(AISkeletonWarriorTest, ChaseSideStepsAndCombatIdles) {
    ASSERT_TRUE(warrior->StartChase());
    auto* chase = dynamic_cast<cAICharStChaseSkeletonWarrior*>(warrior->GetStateController()->GetState());
    ASSERT_NE(chase, nullptr);
    // The timer starts at its full period, so the choice of a side is due at once and not one
    // period later.
    EXPECT_FLOAT_EQ(chase->fStrafeTimer, chase->fStrafePeriod) << "the first step decides";
    Steps(1);
    // Standing a quarter second, the enemy step hands the chase over.
    for (int i = 0; i < 100 && chase->GetTimeInState() < 0.25f; ++i)
        chase->cAIState::PeriodicTick();
    // A side that turns out blocked is chosen again only after 1.5 to 2.0 s.
    chase->fStrafeTimer = 0.0f;
    // The side is set by hand, so the step has a side to test whatever the random choice would
    // have been.
    chase->iStrafeSide = AI_SIDE_RIGHT;
    warrior->GetEntity()->SetPosition(V3D(0, 0, 500));
    sWalkCharControl* control = chase->GetControl();
    ASSERT_NE(control, nullptr);
    chase->ChaseStep();
    // Whether the way to the right is free depends on the arena, so both results are accepted,
    // each with its own check: a dropped side leaves a timer of 1.5 to 2.0, a kept one gives a
    // sideways input of 0.7.
    if (chase->iStrafeSide == AI_SIDE_NONE) {
        EXPECT_GE(chase->fStrafeTimer, 1.5f);
        EXPECT_LE(chase->fStrafeTimer, 2.0f);
    } else {
        EXPECT_FLOAT_EQ(control->Str, 0.7f);
    }
    // Combat idles only with no forward input and the player beyond 400.
    const struct {
        float walk;
        float playerZ;
        bool idles;
    } rows[] = {{0.0f, -1000.0f, true}, {0.5f, -1000.0f, false}, {0.0f, 200.0f, false}};
    for (const auto& row : rows) {
        chase->iStrafeSide = AI_SIDE_NONE;
        // No side and a timer far from its period keep side steps out of this step, which would
        // otherwise compete with the idle.
        chase->fStrafeTimer = -100.0f;
        warrior->PlayAction("Relax");
        player->SetPosition(V3D(0, 0, row.playerZ));
        control->Walk = row.walk;
        chase->ChaseStep();
        // A search and not an exact match, because the action may be a variant whose name contains
        // "RelaxCombat".
        EXPECT_EQ(Action(warrior).find("RelaxCombat") != std::string::npos, row.idles)
            << row.walk << " " << row.playerZ;
    }
}

TEST_F(AISkeletonWarriorTest, TwisterStartAndEnds) {
    cAITeamManager* teams = cAITeamManager::GetInstance();
    Steps(6 * 60);
    Level();
    cAISkeletonWarriorSteerCtrl* steer = Steering();
    Steps(1);
    // Fetched anew after the step, since the pointer from Steering belongs to the controller and
    // the step may have changed its state.
    steer = dynamic_cast<cAISkeletonWarriorSteerCtrl*>(warrior->GetStateController()->GetState());
    ASSERT_NE(steer, nullptr);
    EXPECT_TRUE(teams->IsStopped());
    EXPECT_TRUE(warrior->GetWalkChar()->IsInvulnerable());
    EXPECT_EQ(Action(warrior), "Twister");
    // Blocked for more than a second it ends.
    steer->fBlockedTime = 1.01f;
    // A direct call with a single step's time. 1.01 s is just over the limit, so this call has to
    // end the spin.
    steer->ApplyVelocity(STEP);
    EXPECT_EQ(Action(warrior), "TwisterEnd");
    // The end has to undo everything the start did. A stop or an invulnerability left behind would
    // halt the other enemies or make the warrior unbeatable.
    EXPECT_FALSE(teams->IsStopped());
    EXPECT_FALSE(warrior->GetWalkChar()->IsInvulnerable());
    EXPECT_FALSE(warrior->bIgnoredByFairy);
    EXPECT_FALSE(warrior->IsTwisterRunning());

    // The player within 300 is hit and the twister ends; another warrior is only reported.
    for (float z : {250.0f, -2000.0f}) {
        // The spin before has ended, so each pass starts a new one. The player is then 250 from
        // the warrior, inside the reach of 300, or 2500 away.
        warrior->PlayAction("Relax");
        steer = Steering();
        Steps(1);
        Level();
        player->SetPosition(V3D(0, 0, z));
        steer = dynamic_cast<cAISkeletonWarriorSteerCtrl*>(warrior->GetStateController()->GetState());
        ASSERT_NE(steer, nullptr);
        Calls();
        steer->HitCheck();
        // The second pass hits nobody and leaves the spin running. The checks after the loop go on
        // with that spin and its steering.
        EXPECT_EQ(Calls(), z > 0 ? "Hit(Warrior,Kestrel);" : "");
        EXPECT_EQ(Action(warrior), z > 0 ? "TwisterEnd" : "Twister");
    }
    cAISkeletonWarrior* other = Enemy<cAISkeletonWarrior>("Warrior2", "SkeletonWarrior", 100, 500);
    (void)other;
    steer->HitCheck();
    const std::string hits = Calls();
    // Both an empty record and a single report are accepted. What matters is the next line: for
    // this class another warrior, 100 away, does not end the spin.
    EXPECT_TRUE(hits.empty() || hits == "Hit(Warrior,Warrior2);") << hits;
    EXPECT_EQ(Action(warrior), "Twister");
    // "MaxTimeDoingTwister" 0 still spins for 10 s; past it the walk input is frozen.
    steer->fTwisterTime = 9.9f;
    // 9.9 and 0.05 make 9.95, still under 10 s. The further 0.1 below brings it to 10.05 and ends
    // the spin.
    steer->ApplyVelocity(0.05f);
    EXPECT_EQ(Action(warrior), "Twister");
    // Zero is written first, so any walk input given by ApplyToControl would show.
    steer->GetControl()->Walk = 0.0f;
    steer->ApplyToControl();
    EXPECT_FLOAT_EQ(steer->GetControl()->Walk, 0.0f);
    steer->ApplyVelocity(0.1f);
    EXPECT_EQ(Action(warrior), "TwisterEnd");
}

TEST_F(AISkeletonWarriorTest, WaypointRules) {
    Level();
    // A steering of its own, outside the controller, so that no step adds or uses up waypoints
    // between the checks.
    cAISkeletonWarriorSteerCtrl steer(warrior->GetEntity(), warrior);
    steer.AddWaypoint(V3D(0, 0, 450));
    // The warrior is at 500, so the first point was 50 away. Adding the second removes it and one
    // point remains.
    steer.AddWaypoint(V3D(0, 0, 300));
    EXPECT_EQ(steer.Waypoints.GetCount(), 1u) << "the first, within 100, dropped";
    // 100 from the last point at 300, less than the 150 required, so the list stays as it was.
    steer.AddWaypoint(V3D(0, 0, 200));
    EXPECT_EQ(steer.Waypoints.GetCount(), 1u) << "within 150 of the last";
    // Points from 100 down to -2100, each 200 from the one before, so the spacing rule refuses
    // none. With the one at 300 that makes 13, of which the list holds 11, the newest at its end.
    for (int i = 1; i <= 12; ++i)
        steer.AddWaypoint(V3D(0, 0, 300.0f - 200.0f * float(i)));
    EXPECT_EQ(steer.Waypoints.GetCount(), 11u);
    EXPECT_FLOAT_EQ(steer.Waypoints.GetLast()->value.z, 300.0f - 2400.0f);
    // The timer refreshes every 0.3 s.
    steer.fWaypointTimer = 0.0f;
    steer.RefreshWaypoints(0.2f);
    EXPECT_FLOAT_EQ(steer.fWaypointTimer, 0.2f);
    steer.RefreshWaypoints(0.2f);
    // The second 0.2 brings the sum to 0.4, past 0.3. The timer goes back to zero and does not
    // keep the 0.1 left over.
    EXPECT_FLOAT_EQ(steer.fWaypointTimer, 0.0f);
}

// A warrior deleted mid-twister gives the attackers' stop back, once.
TEST_F(AISkeletonWarriorTest, DeletedMidTwisterRestoresTheAttackers) {
    cAITeamManager* teams = cAITeamManager::GetInstance();
    cAISkeletonWarrior* other = Enemy<cAISkeletonWarrior>("Warrior2", "SkeletonWarrior", 600, 500);
    other->StartTwister();
    // Starting again while spinning must not count a second stop, because the release gives back
    // just one.
    other->StartTwister();
    EXPECT_EQ(teams->GetStopDepth(), 1);
    // Another AI taken on by the body releases the warrior.
    cEntity* body = other->GetEntity();
    // Replacing the AI skips the regular end of the twister, so the stop has to be given back as
    // the warrior is destroyed. "other" points to nothing usable after this.
    body->SetAIChar(new cAIEnemy(body, nullptr, "SkeletonWarrior"));
    EXPECT_EQ(teams->GetStopDepth(), 0);
    EXPECT_FALSE(teams->IsStopped());
}

TEST_F(AISkeletonWarriorTest, SpecialStates) {
    Steps(6 * 60);
    // A twister running is ended first.
    Steering();
    Steps(1);
    // The spin makes the warrior invulnerable, and the fake death has to come through all the
    // same, ending the spin on its way.
    warrior->SetSpecialState(true, 0);
    EXPECT_FALSE(warrior->IsTwisterRunning());
    EXPECT_TRUE(warrior->bIsCrazy);
    EXPECT_EQ(Action(warrior), "FakeDeathInit");
    // Restarted from the relax loop: "Blind" and "Crazy" without "Ns".
    warrior->BreakShield();
    // Far more than the time this test runs, so the special state does not end by itself during a
    // Think.
    warrior->fMaxTimeCrazy = 100.0f;
    const struct {
        int cause;
        const char* restart;
    } rows[] = {{0, "NsFakeDeathInit"}, {2, "Blind"}, {4, "Crazy"}};
    for (const auto& row : rows) {
        // Cause and flag are written directly. That goes round the admission rules and starts no
        // action, so the restart seen below comes from Think alone.
        warrior->iCrazyState = row.cause;
        warrior->bIsCrazy = true;
        warrior->PlayAction("NsRelax");
        Calls();
        warrior->Think(STEP);
        EXPECT_EQ(Action(warrior), row.restart) << row.cause;
        // Searching backwards from position 0 tests for a beginning: the start of the effect has
        // to be the first call recorded, and others may follow it.
        EXPECT_EQ(Calls().rfind("Start(Warrior," + std::to_string(row.cause) + ");", 0), 0u) << row.cause;
    }
    // Admission by cause: a fairy's or web's crazy waits for the running one.
    warrior->iCrazyState = 2;
    // The flag is still set from the last row, so a special state is running. Cause 1 has to wait
    // for it, cause 3 may replace it.
    EXPECT_FALSE(warrior->CanGoCrazy(1));
    EXPECT_TRUE(warrior->CanGoCrazy(3));
    // The 0 given here does not choose the ending. The running cause 2 does, and with the shield
    // broken it plays "NsBlindEnd".
    warrior->SetSpecialState(false, 0);
    EXPECT_FALSE(warrior->bIsCrazy);
    EXPECT_EQ(Action(warrior), "NsBlindEnd");
    // Invulnerability keeps cause 4 out but not the fake death, which has to be able to start
    // during a twister.
    warrior->GetWalkChar()->SetInvulnerable(true);
    EXPECT_FALSE(warrior->CanGoCrazy(4));
    EXPECT_TRUE(warrior->CanGoCrazy(0));
    warrior->GetWalkChar()->SetInvulnerable(false);
    // While the action class's script table says "IsAditional" no cause is admitted.
    warrior->iCrazyState = -1;
    cActClass* actions = warrior->GetWalkChar()->GetActCtrl()->GetActClass();
    // True comes first, so the loop ends with the flag false and the shared action class is left
    // unmarked.
    for (bool additional : {true, false}) {
        bool flag = additional;
        ASSERT_TRUE(ScriptAccessBool(actions, "uDataIsAditional", &flag, true));
        EXPECT_EQ(warrior->CanGoCrazy(0), !additional);
        EXPECT_EQ(warrior->CanGoCrazy(3), !additional);
    }
    // The fake death's end raises the life to 40 % of 1000, never lowers it.
    for (int life : {100, 700}) {
        SetLife(warrior, life);
        EXPECT_EQ(Call(warrior, "OnFakeDeathEnd"), 0);
        // A life of 100 rises to 400, while 700 is already above that and stays.
        EXPECT_EQ(Life(warrior), std::max(life, 400));
    }
}

// Leaving the area in the fake death ends it; crazy for another cause it stays.
TEST_F(AISkeletonWarriorTest, LeavingTheArea) {
    cTriggerAreaEntity* zone = nullptr;
    {
        auto* a = static_cast<cTriggerAreaEntity*>(world->CreateEntity("Zone", 0, 0, 500, AreaTypeHash));
        ASSERT_TRUE(a->SetBoxesString("0,0,500#0,0,0#300,200,300"));
        zone = a;
    }
    // The warrior counts as inside this area, while the player stands 3500 away from its place at
    // z 500.
    warrior->area = zone;
    player->SetPosition(V3D(0, 0, -3000));
    for (int cause : {0, 4}) {
        // The pass before has left this at AREA_NOT_IN, so it has to be set again for the warrior
        // to leave a second time.
        warrior->areaState = cAIEnemy::AREA_IN;
        warrior->SetSpecialState(true, cause);
        ASSERT_TRUE(warrior->bIsCrazy);
        warrior->PlayAction(cause == 0 ? "FakeDeath" : "Crazy");
        warrior->UpdateInArea(0.1f);
        // Only the fake death is ended by leaving. With cause 4 the warrior vanishes just the same
        // but stays crazy.
        EXPECT_EQ(warrior->bIsCrazy, cause != 0) << cause;
        EXPECT_EQ(warrior->areaState, cAIEnemy::AREA_NOT_IN);
        EXPECT_EQ(Action(warrior), "Disappear");
        // Cleared by hand, because the state with cause 4 is still running at the end of its pass.
        warrior->bIsCrazy = false;
        warrior->iCrazyState = -1;
    }
}

TEST_F(AISkeletonWarriorTest, HitReactionsAndFailedAttacks) {
    // Strength picks the first part of the name and sector the second: 2 and left give
    // "HitMedLeft", 4 and back "HitHardBack". A named reaction replaces the strength, so "HitMed"
    // wins over 1. Strength 5 gives "HitUp" without a direction, and -1 plays nothing.
    const struct {
        int sector;
        int strength;
        const char* anim;
        bool shield;
        const char* played;
    } rows[] = {{AI_SECTOR_LEFT, 2, "", true, "HitMedLeft"},       {AI_SECTOR_BACK, 4, "", true, "HitHardBack"},
                {AI_SECTOR_LEFT, 1, "HitMed", true, "HitMedLeft"}, {AI_SECTOR_FRONT, 5, "", true, "HitUp"},
                {AI_SECTOR_LEFT, 2, "", false, "NsHitMedLeft"},    {AI_SECTOR_LEFT, -1, "", true, "Relax"}};
    for (const auto& row : rows) {
        // Just the flag is changed here, not the action set, and it alone brings the "Ns" in front
        // of the reaction's name.
        warrior->bHasShield = row.shield;
        warrior->GetWalkChar()->GetHitRecord().ReactionAnim = row.anim;
        warrior->PlayAction("Relax");
        warrior->PlayHitReaction(row.sector, row.strength);
        EXPECT_EQ(Action(warrior), row.played) << row.sector << " " << row.strength << " " << row.anim;
    }
    warrior->bHasShield = true;
    warrior->SetSpecialState(true, 0);
    warrior->PlayAction("FakeDeath");
    EXPECT_FALSE(warrior->PlayHitReaction(AI_SECTOR_LEFT, 2)) << "no reaction in the fake death";

    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    // The warrior is still in its fake death from above, which holds back hit reactions but not
    // this one. Short covering gives 2 and the hard failure, long covering 1 and the soft one. The
    // limit between 0.1 and 5.0 is not pinned here.
    stats->blockTime = 0.1f;
    EXPECT_EQ(warrior->AttackFailReaction(), 2);
    EXPECT_EQ(Action(warrior), "AttackFail");
    stats->blockTime = 5.0f;
    EXPECT_EQ(warrior->AttackFailReaction(), 1);
    EXPECT_EQ(Action(warrior), "AttackFailSoft");
}

} // namespace

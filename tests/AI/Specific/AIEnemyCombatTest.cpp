// The enemy's attack decisions and the generic enemy states: engagement over
// area states, one whole attack turn with the team manager, the reaction
// period, the fairy retarget, the counter-attack draw, the is-a chains and
// factory rows of the enemy states, the do-action's stopped and air-attack
// rules, the idle release and the orient-wait side steps inside the area.
#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AICharDoActionEnt.h"
#include "AI/Generic/AIObject/AIActionMove.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/LevelAIObjects.h"
#include "AI/Generic/TriggerArea.h"
#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyStates.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "EnemyArena.h"
#include "World/WorldServices.h"

#include <cmath>
#include <cstring>

namespace {

// Puts one AI-driven ogre in an arena with the player and checks what the enemy and its states
// decide. SetUp builds the action classes, the behaviour, the hooks and the ogre. A test then
// writes fields of the AI or a state directly, moves time with Steps or hand-made ticks, asks one
// question and compares the answer with a table row. The team manager, the attack table, the
// behaviour parameters, the team list and the state rows are shared by the whole process, so
// TearDown clears them before the arena goes. Many tables depend on row order, because time in a
// state only grows.
class AIEnemyCombatTest : public EnemyArena {
protected:
    // The base arena comes first. The action class, the behaviour, the player hook and the state
    // rows must then be in place before the ogre's AI is built and takes its first step.
    void SetUp() override {
        EnemyArena::SetUp();
        cActClass* e = RegisterActClass("Ogre");
        // Relax is the default action, and later tests count on the ogre standing in it without
        // having played anything.
        e->DefAction = e->CreateAction("Relax");
        for (const char* a : {"Attack", "AttackBack", "AirAttack", "BlockBreakerB", "DodgeBreakerB", "Walk"})
            e->CreateAction(a);
        // Both calls have to give the same class: one creates Relax on it, the other stores that
        // action as its default.
        RegisterActClass("Fairy")->DefAction = RegisterActClass("Fairy")->CreateAction("Relax");
        cAIBehaviourManager::GetInstance()->CreateAIBehav("SwordMaster");
        // strcmp gives 0 only on a match, so the entity named Kestrel gets player index 0 and any
        // other name gets -1.
        WorldServices().playerIndex = [](cEntity* w) { return std::strcmp(w->GetName(), "Kestrel") ? -1 : 0; };
        InstallEnemyStateRows();
        InstallTriggerAreaClass();
        // The ogre stands at z = 500 facing -z, the player in front of it at the origin.
        ogre = Walker("Ogre", "Ogre", 0, 0, 500);
        ogre->SetLife(100);
        ai = new cAIEnemy(ogre, nullptr, "SwordMaster");
        ogre->SetAIChar(ai);
        Steps(1);
    }
    // What is dropped here outlives a single test. Left alone, the candidates, attacker counts,
    // parameters and player hook would leak into the next one. The base teardown runs last, the
    // reverse of SetUp.
    void TearDown() override {
        cAITeamManager::Destroy();
        cAIAttackParamsTable::Destroy();
        // Writing an empty row into each slot undoes InstallEnemyStateRows.
        for (int i = 0; i < ENEMY_ROW_COUNT; ++i)
            SetEnemyStateRow(eEnemyStateRow(i), sEnemyStateRow());
        WorldServices().playerIndex = nullptr;
        cAIBehavParamManager::Destroy();
        ReleaseAITeamList();
        EnemyArena::TearDown();
    }
    // Makes an area entity and gives it one box as text. Zone("Zone", 0, 500, 300) builds
    // "0,0,500#0,0,0#300,200,300": the position, three zeros, then the extents with a fixed 200
    // for the height.
    cTriggerAreaEntity* Zone(const char* name, float x, float z, float half) {
        auto* a = static_cast<cTriggerAreaEntity*>(world->CreateEntity(name, x, 0, z, AreaTypeHash));
        // The casts to int drop any fraction and keep the text short, since to_string on a float
        // would print six decimals. Pass whole numbers, or the box will not sit exactly on the
        // entity.
        const std::string box = std::to_string(int(x)) + ",0," + std::to_string(int(z)) + "#0,0,0#" +
                                std::to_string(int(half)) + ",200," + std::to_string(int(half));
        EXPECT_TRUE(a->SetBoxesString(box.c_str()));
        return a;
    }
    cWalkCharEntity* ogre = nullptr;
    cAIEnemy* ai = nullptr;
};

TEST_F(AIEnemyCombatTest, CanEngageOverAreaStates) {
    cAITeamManager::GetInstance()->AddCandidate(ai, false);
    ASSERT_TRUE(ai->candidate);
    cTriggerAreaEntity* zone = Zone("Zone", 0, 500, 300);
    // AREA_IN engages at once. In AREA_NOT_IN without a zone, 1.9 s is refused and 2.0 s accepted,
    // so that bound is inclusive. With a zone, a timeout of 0 refuses at 2.0 s, while a timeout of
    // 5 accepts at 3.0 s. The remaining states refuse even after 9 s.
    struct Case {
        int state;
        float timeInState;
        bool assigned;
        float outsideTimeout;
        bool engage;
    } cases[] = {
        {cAIEnemy::AREA_IN, 0.0f, true, 2.0f, true},         {cAIEnemy::AREA_NOT_IN, 1.9f, false, 2.0f, false},
        {cAIEnemy::AREA_NOT_IN, 2.0f, false, 2.0f, true},    {cAIEnemy::AREA_NOT_IN, 2.0f, true, 0.0f, false},
        {cAIEnemy::AREA_NOT_IN, 3.0f, true, 5.0f, true},     {cAIEnemy::AREA_RETURN, 9.0f, true, 2.0f, false},
        {cAIEnemy::AREA_ATTACK_OUT, 9.0f, true, 2.0f, false}, {cAIEnemy::AREA_NONE, 9.0f, false, 2.0f, false},
    };
    for (const Case& c : cases) {
        // No step runs inside the loop, so the values set by hand reach CanEngage before any area
        // update could overwrite them.
        ai->areaState = c.state;
        ai->timeInAreaState = c.timeInState;
        ai->area = c.assigned ? zone : nullptr;
        zone->enemyOutsideTimeout = c.outsideTimeout;
        EXPECT_EQ(ai->CanEngage(), c.engage) << c.state << " " << c.timeInState << " " << c.assigned;
    }
    // Special state, open sync window, player out of sight.
    ai->areaState = cAIEnemy::AREA_IN;
    ai->bIsCrazy = true;
    EXPECT_FALSE(ai->CanEngage());
    ai->bIsCrazy = false;
    // World time stands still here, so a window that starts now and lasts 1 s is open. A length of
    // 0 closes it at once, and the last check shows that neither refusal leaves anything behind.
    ai->syncWindowStart = GetWorldTime();
    ai->syncWindowLength = 1.0f;
    EXPECT_FALSE(ai->CanEngage());
    ai->syncWindowLength = 0.0f;
    EXPECT_TRUE(ai->CanEngage());
}

// An attack whose action data is flagged non-interruptible keeps the enemy
// out of engagement and out of the manager's interruptions.
TEST_F(AIEnemyCombatTest, NonInterruptibleActionRefusesEngagementAndInterruption) {
    cAITeamManager::GetInstance()->AddCandidate(ai, false);
    ai->areaState = cAIEnemy::AREA_IN;
    cActClass* cls = FindActClass("Ogre");
    // A "DifficultToBlend" track without segments: the attack blends anywhere.
    cls->FindAction("Attack")->GetTracks().AddTrack("DifficultToBlend");
    Play(ogre, "Attack");
    ASSERT_TRUE(ai->IsAttacking());
    // Attack keeps playing while the flag flips on the second pass, so both questions must read
    // the action data when asked, not when the action began.
    for (bool locked : {false, true}) {
        cls->FindAction("Attack")->NonInterruptible = locked;
        EXPECT_EQ(ai->CanEngage(), !locked) << locked;
        EXPECT_EQ(ai->IsAttackInterruptible(), !locked) << locked;
    }
    // The flag belongs to the class's action rather than to this ogre, so it is put back.
    cls->FindAction("Attack")->NonInterruptible = 0;
}

TEST_F(AIEnemyCombatTest, WholeTurnFromChaseToAdmissionCountedAttacksAndRequeue) {
    cAITeamManager* teams = cAITeamManager::GetInstance();
    ai->SetEnable(true);
    ai->areaState = cAIEnemy::AREA_IN;
    // No AddCandidate call comes before this: set-up and SetEnable alone must have queued the
    // enemy.
    ASSERT_TRUE(ai->candidate);
    teams->Update(STEP);
    ASSERT_TRUE(ai->bIsAttacking);
    EXPECT_TRUE(ai->attackMode);
    EXPECT_STREQ(ai->GetDoActionParams()->action.c_str(), " ");
    // The count is kept under the behaviour name, SwordMaster, and not under the action class,
    // Ogre.
    EXPECT_EQ(cAIAttackParamsTable::GetInstance()->GetAttackerCountByName("SwordMaster"), 1);
    // A turn lasts two attacks here. The first report leaves the slot held; the second gives it
    // up, ends attack mode, queues the enemy again and stamps the world time, which starts the
    // wait tested next.
    ai->OnAttackDone();
    EXPECT_TRUE(ai->bIsAttacking);
    ai->OnAttackDone();
    EXPECT_FALSE(ai->bIsAttacking);
    EXPECT_FALSE(ai->attackMode);
    EXPECT_TRUE(ai->candidate) << "requeued";
    EXPECT_FLOAT_EQ(ai->fLastAttackTimeStamp, GetWorldTime());
    // The kind's wait keeps it out until it has passed.
    teams->Update(STEP);
    EXPECT_FALSE(ai->bIsAttacking);
    // Stopped attacks are not counted.
    teams->AddAttacker(ai);
    teams->StopAttackers();
    // Zeroed after the stop, so that a count still at 0 proves the next report added nothing.
    ai->attackCount = 0;
    ai->OnAttackDone();
    EXPECT_EQ(ai->attackCount, 0);
}

TEST_F(AIEnemyCombatTest, ReactionPeriodRetargetAndActionTests) {
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    for (int i = 0; i < 3; ++i)
        stats->PushGauntletFlag(true);
    Steps(90);
    // The question has a side effect: a yes starts the period again, so a second call at the same
    // world time answers no. Ask it once per decision.
    EXPECT_TRUE(ai->ShouldReactNow());
    EXPECT_FALSE(ai->ShouldReactNow()) << "within the period";

    cWalkCharEntity* fairy = Walker("Fay", "Fairy", 0, 0, 300);
    fairy->SetAIChar(new cAIEnemy(fairy, nullptr, "SwordMaster"));
    Steps(150);
    // A "Fairy" of the enemy's own group is no target.
    ai->SetAttackTargetByName("Fay", false);
    EXPECT_EQ(ai->targetName.c_str(), nullptr);
    // The refused call did not start the 2 s pause, because the next one, at the same world time,
    // goes through as soon as the fairy is in another group.
    fairy->SetGroupIndex(2);
    ai->SetAttackTargetByName("Fay", false);
    EXPECT_STREQ(ai->targetName.c_str(), "Fay");
    EXPECT_EQ(ai->GetTargetEntity(), fairy);
    // The name is wiped by hand, so a retarget that wrongly went through would show up as "Fay"
    // again.
    ai->targetName = "";
    ai->SetAttackTargetByName("Fay", false);
    EXPECT_STREQ(ai->targetName.c_str(), "") << "a retarget within 2 s changes nothing";
    ai->targetName = "Fay";
    // This call also falls within the 2 s, yet it takes effect: going back to the player does not
    // wait for the pause.
    ai->SetAttackTargetByName("Kestrel", false);
    EXPECT_STREQ(ai->targetName.c_str(), "");

    // The names mislead: BlockBreakerB counts as an attack but not as blocking, while
    // DodgeBreakerB counts as dodging and attacking at once. Walk and Relax share the
    // idle-or-moving answer.
    struct Case {
        const char* action;
        bool blocking, dodging, attacking, idle;
    } cases[] = {{"BlockBreakerB", false, false, true, false},
                 {"DodgeBreakerB", false, true, true, false},
                 {"Walk", false, false, false, true},
                 {"Relax", false, false, false, true}};
    for (const Case& c : cases) {
        Play(ogre, c.action);
        EXPECT_EQ(ai->IsBlocking(), c.blocking) << c.action;
        EXPECT_EQ(ai->IsDodging(), c.dodging) << c.action;
        EXPECT_EQ(ai->IsAttacking(), c.attacking) << c.action;
        EXPECT_EQ(ai->IsIdleOrMoving(), c.idle) << c.action;
    }
    // The ogre is at z = 500 and faces -z, so z = 1000 lies behind it and the origin in front.
    EXPECT_TRUE(ai->IsBackPosition(V3D(0, 0, 1000)));
    EXPECT_FALSE(ai->IsBackPosition(V3D(0, 0, 0)));
}

TEST_F(AIEnemyCombatTest, AttackBackDrawAtExactlyTheChance) {
    cAITeamList::GetInstance()->AddMember("Pack", "ENEMIES", "Ogre");
    Steps(200);
    // Behind, within 300 (placed after the steps: nothing holds the characters up).
    player->SetPosition(V3D(0, 0, 700));
    ogre->SetPosition(V3D(0, 0, 500));
    ogre->SetVelocity(V3D(0, 0, -100)); // moving towards -z, away from the player
    // The player is 700 - 500 = 200 units behind, inside the 300 limit. These asserts settle the
    // surrounding conditions first, so a failure further down points at the draw itself.
    ASSERT_EQ(ai->GetSectorOfPointByMoveDirection(V3D(0, 0, 700)), AI_SECTOR_BACK);
    ASSERT_TRUE(ai->IsPlayerBehindAndAlone());
    ASSERT_TRUE(ai->IsAttackBackReady());
    ASSERT_FALSE(ai->IsDifficultToBlendDefense());
    // Seeding, drawing and seeding again with the same number makes AttackBack draw the very value
    // stored in u. With the chance equal to the draw the attack still goes ahead, so the
    // comparison includes equality.
    SRand(77);
    const float u = RandRange(0.0f, 1.0f);
    SRand(77);
    ai->attackBackChance = u;
    ai->AttackBack();
    EXPECT_STREQ(ai->GetDoActionParams()->action.c_str(), "AttackBack");
    EXPECT_FLOAT_EQ(ai->attackBackStamp, GetWorldTime());
    // The held AttackBack is not restarted and the stamp stays.
    ai->attackBackStamp -= 4.0f;
    const float stamp = ai->attackBackStamp;
    ai->attackBackChance = 1.0f;
    ai->AttackBack();
    EXPECT_FLOAT_EQ(ai->attackBackStamp, stamp);
}

TEST_F(AIEnemyCombatTest, StateChainsAndFactoryRows) {
    // A class accepts its own descriptor and those of its bases, never that of a derived class:
    // the specific chase refuses the enemy one. The orient-wait rows show a side branch, which
    // accepts the generic orient state but refuses the enemy orient state.
    struct Case {
        bool (*test)(const char*);
        const char* desc;
        bool expected;
    } cases[] = {
        {&cAICharStChaseEnemy::IsClassDesc, "CHASE SPECIFIC STATE CHAR", true},
        {&cAICharStChaseEnemy::IsClassDesc, "CHASE CHAR STATE", true},
        {&cAICharStChaseSpec::IsClassDesc, "CHASE ENEMY STATE CHAR", false},
        {&cAICharStChaseDoActEnemy::IsClassDesc, "CHASE DO ACTION ENT CHAR STATE", true},
        {&cAICharDoActionEntEnemy::IsClassDesc, "DO ACTION ENT CHAR", true},
        {&cAICharDoActionEntEnemy::IsClassDesc, "MOV STATE", false},
        {&cAICharStGoToEnemy::IsClassDesc, "GO TO CHAR STATE", true},
        {&cAICharStLostPathChaseEnemy::IsClassDesc, "LOST PATH CHASE CHAR STATE", true},
        {&cAICharStOrientWaitEnemy::IsClassDesc, "ORIENT ENT CHAR STATE", true},
        {&cAICharStOrientWaitEnemy::IsClassDesc, "ORIENT ENT ENEMY STATE CHAR", false},
        {&cAICharStOrientPointEnemy::IsClassDesc, "ORIENT POINT CHAR STATE", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.test(c.desc), c.expected) << c.desc;

    stChaseParams chase;
    chase.pTarget = player;
    const char* desc = "CHASE ENEMY STATE CHAR";
    // The factory picks the class from the descriptor text, through the rows installed in SetUp;
    // the dynamic_cast proves that the enemy class came out. The state is not put into the AI's
    // tree, so the test owns it and deletes it.
    cAIComponent* made = ai->CreateState(&desc, &chase, ai);
    ASSERT_NE(dynamic_cast<cAICharStChaseEnemy*>(made), nullptr);
    const char* specific = "CHASE SPECIFIC STATE CHAR";
    EXPECT_TRUE(made->IsThisYourDesc(&specific));
    delete made;
    cAICharStChase plain(ogre, ai, chase);
    const char* enemyChase = "CHASE ENEMY STATE CHAR";
    EXPECT_FALSE(plain.IsThisYourDesc(&enemyChase));

    // A duration of 0 is raised to 0.1, while 0.5 passes unchanged. The placement test further
    // down meets the same 0.1.
    EXPECT_FLOAT_EQ(cAICharStGoToEnemy::PlacementDuration(0.0f), 0.1f);
    EXPECT_FLOAT_EQ(cAICharStGoToEnemy::PlacementDuration(0.5f), 0.5f);
}

TEST_F(AIEnemyCombatTest, DoActionRefusedWhileStoppedAndAirAttackSpacing) {
    stDoActionParams p;
    p.Set(player, 0.0f, 50.0f, "Attack", false, float(M_PI), 0, "", false, 0.0f, 0.0f);
    cAICharDoActionEntEnemy doAction(ogre, ai, p);
    cAITeamManager::GetInstance()->StopAttackers();
    // Attack is started after the stop, so the refusal's side effect can be seen: CanDoAction also
    // puts channel 0 back to Relax.
    Play(ogre, "Attack");
    EXPECT_FALSE(doAction.CanDoAction());
    EXPECT_STREQ(ai->GetChannel0Action(), "Relax");
    cAITeamManager::GetInstance()->RestoreAttackers();
    // The player is 500 units away and the action reaches only 50, yet the answer is yes, so this
    // test does not judge the distance.
    EXPECT_TRUE(doAction.CanDoAction());
}

TEST_F(AIEnemyCombatTest, OffScreenGivesUpLongActionsOnly) {
    cAITeamManager* teams = cAITeamManager::GetInstance();
    teams->AddCandidate(ai, false);
    ogre->SetPosition(V3D(5000, 0, 0)); // far outside the view
    // The two distances are judged separately. A maximum of 500 is refused even with a minimum of
    // 0, and a minimum of 150 even with a maximum of 300, while 100 and 400 are still allowed.
    struct Case {
        float minDist, maxDist;
        bool allowed;
    } cases[] = {{0.0f, 500.0f, false}, {150.0f, 300.0f, false}, {0.0f, 300.0f, true}, {100.0f, 400.0f, true}};
    for (const Case& c : cases) {
        // A refusal takes the slot away and clears the count, so both are set up afresh for each
        // row. Starting the count at 1 makes the clearing visible.
        teams->AddAttacker(ai);
        ai->attackCount = 1;
        stDoActionParams p;
        p.Set(player, c.minDist, c.maxDist, "Attack", false, float(M_PI), 0, "", false, 0.0f, 0.0f);
        cAICharDoActionEntEnemy doAction(ogre, ai, p);
        EXPECT_EQ(doAction.CanDoAction(), c.allowed) << c.minDist << ".." << c.maxDist;
        EXPECT_EQ(ai->bIsAttacking, c.allowed) << c.minDist << ".." << c.maxDist;
        EXPECT_EQ(ai->attackCount, c.allowed ? 1 : 0);
        teams->RemoveAttacker(ai);
    }
}

TEST_F(AIEnemyCombatTest, AirAttackSpacedPerClassAndLimitedTo800Units) {
    cAIBehavParamManager* params = cAIBehavParamManager::GetInstance();
    params->SetBehavParamValue("SwordMaster", "MinTimeBetweenAirAttacks", 5.0f, 0.0f, 100.0f);
    params->SetBehavParamValue("SwordMaster", "CheckPlayerJumpTime", 3.0f, 0.0f, 100.0f);
    params->SetBehavParamValue("SwordMaster", "PlayerJumpRatioToAttack", 50.0f, 0.0f, 100.0f);
    cWalkCharEntity* other = Walker("Ogre2", "Ogre", 0, 0, -500);
    auto* ai2 = new cAIEnemy(other, nullptr, "SwordMaster");
    other->SetAIChar(ai2);
    ai->extraAttackAction = "AirAttack";
    ai2->extraAttackAction = "AirAttack";
    // Nothing holds the player up: it falls, and the samples say it is airborne.
    Steps(400);
    ASSERT_TRUE(player->IsFalling());
    // Ten updates of 0.2 s hand the statistics 2 s of a falling player, which is enough here for
    // the air attack below to go ahead.
    for (int i = 0; i < 10; ++i)
        cAIStatisticsManager::GetInstance()->Update(0.2f);
    // The player keeps falling, so positions are taken from where it is now. With y and z copied,
    // the distance is exactly dx, and the second ogre stands 300 units off on the other side.
    auto place = [&](float dx) {
        V3D p;
        player->GetPosition(&p);
        ogre->SetPosition(V3D(p.x + dx, p.y, p.z));
        other->SetPosition(V3D(p.x - 300.0f, p.y, p.z));
    };
    stDoActionParams p;
    p.Set(player, 0.0f, 50.0f, "AirAttack", false, float(M_PI), 0, "", false, 0.0f, 0.0f);
    cAICharDoActionEntEnemy first(ogre, ai, p);
    cAICharDoActionEntEnemy second(other, ai2, p);
    place(800.0f);
    EXPECT_TRUE(first.CanDoAction()) << "exactly 800 units away";
    EXPECT_STRNE(ai->GetChannel0Action(), "AirAttack");
    // The first look at the class's stamp starts it: the spacing runs from there.
    Steps(360);
    // The 360 steps outlast the 5 s spacing, but the bodies have moved meanwhile, so they are
    // placed again before the question.
    place(700.0f);
    // False does not mean that nothing happens: the extra attack has taken the place of the asked
    // action and is already playing. True, as at 800 units, lets the ordinary action go on.
    EXPECT_FALSE(first.CanDoAction());
    EXPECT_STREQ(ai->GetChannel0Action(), "AirAttack");
    // Another enemy of the class must wait for the spacing.
    EXPECT_TRUE(second.CanDoAction());
    // This ogre is 300 units away, well inside the limit, so it is the stamp shared by the class
    // that holds it back.
    EXPECT_STRNE(ai2->GetChannel0Action(), "AirAttack");
}

// Holds what the placement hook was last given. The time starts at -1, so a hook that never ran
// cannot pass for the expected 0.1. The angles are fresh only while hasAngles is true, since a
// null pointer leaves the old ones in place.
struct Placed {
    V3D point, angles;
    bool hasAngles = false;
    float time = -1.0f;
};
Placed g_placed;

TEST_F(AIEnemyCombatTest, PlacementTakesTheSmartDataPoseAndAZeroLengthAction) {
    // Static, so that the lambda can return its address without capturing anything.
    static cBaseScriptType object;
    static cBaseScriptType data;
    sAISmartDataHooks& h = AISmartDataHooks();
    h.objectOf = [](cBaseScriptType*) { return &object; };
    h.place = [](cBaseScriptType*, V3D* p, V3D* a) {
        *p = V3D(10, 0, 20);
        *a = V3D(0.0f, 1.25f, 0.0f);
        return true;
    };
    SetAIPlacementHook([](cWalkCharEntity*, const V3D& point, const V3D* angles, float time) {
        g_placed.point = point;
        g_placed.hasAngles = angles != nullptr;
        if (angles)
            g_placed.angles = *angles;
        g_placed.time = time;
    });
    stGoToParams p;
    p.Set(V3D(10, 0, 20), 1.0f, true, false, -1.0f);
    cAICharStGoToEnemy goTo(ogre, ai, p);
    // No smart data is assigned yet, so this arrival shows the plain placement; the second one,
    // after the assignment, must take the pose from the hook.
    goTo.OnArrive();
    EXPECT_FLOAT_EQ(g_placed.time, 0.1f) << "a zero-length action";
    ASSERT_TRUE(g_placed.hasAngles);
    cBaseScriptType* assigned = &data;
    ASSERT_TRUE(ai->AccessObject("oAssignedSmartData", &assigned, true));
    goTo.OnArrive();
    // The hook's point equals the go-to's own point, so it is the yaw of 1.25 that shows the pose
    // came from the smart data.
    EXPECT_FLOAT_EQ(g_placed.angles.y, 1.25f);
    EXPECT_FLOAT_EQ(g_placed.point.z, 20.0f);
    // The assignment yields the variable itself, so its address points at a pointer that is now
    // null, and writing that clears the AI's reference. The hooks are process-wide and are reset
    // after it.
    ai->AccessObject("oAssignedSmartData", &(assigned = nullptr), true);
    SetAIPlacementHook(nullptr);
    AISmartDataHooks() = sAISmartDataHooks();
}

TEST_F(AIEnemyCombatTest, EnemyChaseKeepsLateralControlOnlyWhileAvoiding) {
    stChaseParams p;
    p.pTarget = player;
    cAICharStChaseEnemy chase(ogre, ai, p);
    ASSERT_TRUE(chase.GetControl());
    struct Case {
        // Sides 1 and 2 keep the lateral value and side 0 zeroes it, with the same move mode
        // throughout. The value is set to 0.5 again for each row, because a step may have cleared
        // it.
        int avoidSide, moveMode;
        bool kept;
    } cases[] = {{1, 1, true}, {2, 1, true}, {0, 1, false}};
    for (const Case& c : cases) {
        chase.m_strafeSide = c.avoidSide;
        chase.m_moveMode = c.moveMode;
        chase.GetControl()->Str = 0.5f;
        chase.ChaseStep();
        EXPECT_EQ(chase.GetControl()->Str != 0.0f, c.kept) << c.avoidSide;
    }
}

TEST_F(AIEnemyCombatTest, OrientWaitStepsOnlyTowardsItsArea) {
    // Yaw 0: the left step goes to +x. The area covers only that side.
    ai->area = Zone("Left", 150, 500, 200);
    stOrientEntParams p;
    p.pTarget = player;
    cAICharStOrientWaitEnemy wait(ogre, ai, p);
    // From x = 0 a left step of 200 ends at x = 200, inside the area centred on 150; a right step
    // ends at -200, outside it.
    EXPECT_TRUE(wait.CanStepLeft(200.0f));
    EXPECT_FALSE(wait.CanStepRight(200.0f));
    for (int i = 0; i < 400; ++i) {
        wait.StepSides(0.5f);
        EXPECT_NE(wait.GetStepSide(), cAICharStOrientWaitEnemy::SIDE_RIGHT);
    }
}

} // namespace

namespace {

// Counts the chase steps a path step runs, without changing them.
class CountingChase : public cAICharStChaseEnemy {
public:
    using cAICharStChaseEnemy::cAICharStChaseEnemy;
    // PathStep reaches this through the virtual call. The base's answer is handed on unchanged, so
    // the path step behaves as it would with the plain enemy chase.
    bool ChaseStep() override {
        ++chaseSteps;
        return cAICharStChaseEnemy::ChaseStep();
    }
    int chaseSteps = 0;
};

// An attacker standing still in "Relax" through its chase-and-act turn gives
// its slot back once 50 s have passed, not a step before; moving or another
// action starts the count again.
TEST_F(AIEnemyCombatTest, IdleAttackerGivesItsSlotBackAfterFiftySecondsStill) {
    cAITeamManager* teams = cAITeamManager::GetInstance();
    ai->SetEnable(true);
    teams->AddAttacker(ai);
    ASSERT_TRUE(ai->bIsAttacking);
    stChaseDoActionParams p;
    p.Set(player, 50, 100, 1, 1, 0, 0, "", false, 0.2f, 3, "", true, 0, 0);
    auto* state = new cAICharStChaseDoActEnemy(ogre, ai, p);
    ASSERT_TRUE(ai->AddLastSubComp(state));
    // With a step time of 1 s, each tick adds exactly one second, so the loop counts below read as
    // seconds.
    ai->lastStepTime = 1.0f;
    ASSERT_STREQ(ogre->GetActCtrl()->GetChannelActionName(0), "Relax");
    state->PeriodicTick(); // the first step only notes where the ogre stands
    for (int i = 0; i < 30; ++i)
        state->PeriodicTick();
    ASSERT_FLOAT_EQ(state->GetStillTime(), 30.0f);
    Play(ogre, "Walk");
    state->PeriodicTick();
    EXPECT_EQ(state->GetStillTime(), 0.0f);
    Play(ogre, "Relax");
    // The tick during Walk set the count to 0, so 49 ticks make 49 s and the slot is kept; the
    // next one reaches 50 s and gives it back.
    for (int i = 0; i < 49; ++i)
        state->PeriodicTick();
    EXPECT_TRUE(ai->bIsAttacking) << state->GetStillTime();
    state->PeriodicTick();
    EXPECT_FALSE(ai->bIsAttacking) << state->GetStillTime();
}

TEST_F(AIEnemyCombatTest, StandingChaseMovesByItsChaseStepAfterOneSecond) {
    stChaseParams p;
    p.pTarget = player;
    auto* chase = new CountingChase(ogre, ai, p);
    ASSERT_TRUE(ai->AddLastSubComp(chase)); // the tree's step times the state
    ai->lastStepTime = STEP;
    // The chase step runs only when three things hold together: over 1 s in the state, standing in
    // Relax, and not waiting. The early row must come first, as the time in the state cannot be
    // turned back.
    struct Case {
        bool pastOneSecond;
        const char* action;
        bool waiting;
        int chaseSteps;
    } cases[] = {
        {false, "Relax", false, 0},
        {true, "Relax", false, 1},
        {true, "Walk", false, 0},
        {true, "Relax", true, 0},
    };
    for (const Case& c : cases) {
        CountingChase* s = chase;
        // Calling the base tick by its qualified name ages the state without running the chase's
        // own tick. The cap of 1000 ends the loop if time fails to advance, and the assert after
        // it reports that.
        if (c.pastOneSecond)
            for (int i = 0; i < 1000 && s->GetTimeInState() <= 1.0f; ++i)
                s->cAIState::PeriodicTick();
        ASSERT_EQ(s->GetTimeInState() > 1.0f, c.pastOneSecond);
        // The name may be null when nothing plays, so that is tested before strcmp. An action
        // already running is left alone instead of being restarted.
        const char* playing = ogre->GetActCtrl()->GetChannelActionName(0);
        if (!playing || std::strcmp(playing, c.action))
            Play(ogre, c.action);
        s->m_waiting = c.waiting;
        s->chaseSteps = 0;
        s->PathStep();
        // Exactly one: the chase step never comes back through the path step.
        EXPECT_EQ(s->chaseSteps, c.chaseSteps) << c.action << " " << c.waiting;
    }
}

// The enemy chase step answers false only while the chase stands idle, which
// is when the kinds run their strafes and poses; anything under way answers true.
TEST_F(AIEnemyCombatTest, EnemyChaseStepAnswersFalseOnlyWhileStandingIdle) {
    // A kind of its own with the turn and strafe actions.
    cActClass* cls = RegisterActClass("Brute");
    cls->DefAction = cls->CreateAction("Relax");
    for (const char* a : {"Walk", "Turn90Left", "StrLeft", "StrLeftEnd"})
        cls->CreateAction(a);
    cWalkCharEntity* brute = Walker("Brute", "Brute", 300, 0, 500);
    auto* enemy = new cAIEnemy(brute, nullptr, "SwordMaster");
    brute->SetAIChar(enemy);
    Steps(1);
    stChaseParams p;
    p.pTarget = player;
    auto* chase = new cAICharStChaseEnemy(brute, enemy, p);
    ASSERT_TRUE(enemy->AddLastSubComp(chase)); // the tree's step times the state
    enemy->lastStepTime = STEP;
    ASSERT_TRUE(chase->GetControl());
    // Standing in Relax and strafing are the two rows that answer false. The row before the
    // quarter second has to stay first, since later rows share the same ageing chase.
    struct Case {
        const char* what;
        bool pastQuarterSecond;
        int moveMode;
        float walk;
        const char* action;
        bool doAction;
        bool moving;
        bool inGait = false;
    } cases[] = {
        {"too soon after the start", false, 0, 0.0f, "Relax", false, true},
        {"standing idle", true, 0, 0.0f, "Relax", false, false},
        {"strafing while idle", true, 0, 0.0f, "StrLeft", false, false},
        {"a movement request under way", true, 1, 0.0f, "Relax", false, true},
        {"walking", true, 0, 1.0f, "Walk", false, true},
        {"turning in place", true, 0, 0.0f, "Turn90Left", false, true},
        {"ending a strafe", true, 0, 0.0f, "StrLeftEnd", false, true},
        {"a do-action under the enemy", true, 0, 0.0f, "Relax", true, true},
        // no request, but the gait's stop would play over a pose
        {"the body's gait not yet stopped", true, 0, 0.0f, "Relax", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.pastQuarterSecond)
            for (int i = 0; i < 100 && chase->GetTimeInState() < 0.25f; ++i)
                chase->cAIState::PeriodicTick();
        ASSERT_EQ(chase->GetTimeInState() >= 0.25f, c.pastQuarterSecond);
        const char* playing = brute->GetActCtrl()->GetChannelActionName(0);
        if (!playing || std::strcmp(playing, c.action))
            Play(brute, c.action);
        ASSERT_STREQ(brute->GetActCtrl()->GetChannelActionName(0), c.action) << (playing ? playing : "(none)");
        // The do-action is only attached and marked active, never stepped. It must leave the tree
        // before the next row, or that row would answer true because of it and not because of the
        // gait.
        cAIComponent* act = nullptr;
        if (c.doAction) {
            stDoActionParams d;
            d.pTarget = player;
            act = new cAICharDoActionEnt(brute, enemy, d);
            ASSERT_TRUE(enemy->AddLastSubComp(act));
            act->SetStatus(AI_STATUS_ACTIVE);
        }
        chase->m_moveMode = c.moveMode;
        chase->GetControl()->Walk = c.walk;
        brute->isWalking = c.inGait;
        EXPECT_EQ(chase->ChaseStep(), c.moving);
        if (act) {
            ASSERT_TRUE(enemy->RemoveSubComp(act)); // which deletes it
        }
    }
}

TEST_F(AIEnemyCombatTest, LostPathChaseInModeOneSteersTowardsTheChasedEntity) {
    // The player stands to the ogre's side, so facing it needs a turn.
    player->SetPosition(V3D(500, 0, 500));
    // The player is at x = 500 on the ogre's own z while the ogre faces -z, a quarter turn away.
    // Mode 0 leaves HRot at 0 and mode 1 writes a turn into it.
    for (int mode : {0, 1}) {
        stLostPathChaseParams p;
        p.Set(player, 1.0f, 100.0f, mode);
        cAICharStLostPathChaseEnemy lost(ogre, ai, p);
        ASSERT_TRUE(lost.GetControl());
        lost.GetControl()->HRot = 0.0f;
        lost.RecoverStep();
        EXPECT_EQ(lost.GetControl()->HRot != 0.0f, mode == 1) << mode;
    }
}

// The chase hands the target over only when it has run over 2 s, sees its
// target near (direct mode) and the bodies almost touch.
TEST_F(AIEnemyCombatTest, ChaseTargetInReachNeedsTimeNearFlagAndBodyGap) {
    Steps(150); // past the pause after the last hit
    cAITeamManager::GetInstance()->AddCandidate(ai, false);
    const float r = ogre->GetRadius();
    struct Case {
        const char* what;
        bool pastTwoSeconds, near;
        float gapInRadii;
        bool inReach;
    } cases[] = {
        {"all hold", true, true, 1.0f, true},
        {"too soon", false, true, 1.0f, false},
        {"not near", true, false, 1.0f, false},
        {"bodies too far apart", true, true, 1.6f, false},
    };
    for (const Case& c : cases) {
        stChaseParams p;
        p.pTarget = player;
        p.fMaxDist = 100000.0f;
        // Each row needs a new chase: the first has aged past 2 s, so reusing it would make "too
        // soon" impossible to set up.
        auto* chase = new cAICharStChaseEnemy(ogre, ai, p);
        ASSERT_TRUE(ai->AddLastSubComp(chase));
        ai->lastStepTime = STEP;
        if (c.pastTwoSeconds)
            for (int i = 0; i < 1000 && chase->GetTimeInState() <= 2.0f; ++i)
                chase->cAIState::PeriodicTick();
        // bodies of one radius each: the centres lie two radii beyond the gap
        ogre->SetPosition(V3D(0, 0, 500));
        // With a gap of 1.0 the centres are 3 radii apart and the target is in reach; with 1.6
        // they are 3.6 radii apart and it is not.
        player->SetPosition(V3D(0, 0, 500.0f - (2.0f + c.gapInRadii) * r));
        if (c.near) {
            chase->SetDirectObjective(V3D(0, 0, 500.0f - (2.0f + c.gapInRadii) * r), false);
            // Direct mode is entered inside ChaseUpdate, so the objective and this timer have to
            // be set before that call. The assert below then confirms the switch.
            chase->Timer(cAICharStChase::T_ENTER_DIRECT).Trigger();
            chase->Timer(cAICharStChase::T_NEAR_REPLAN).SetCountdown(1.0f); // no graph to plan on
        chase->Timer(cAICharStChase::T_NEAR_REPLAN).SetCountdown(1.0f); // no graph to plan on
            chase->ChaseUpdate();
        }
        ASSERT_EQ(chase->IsDirectMode(), c.near) << c.what;
        EXPECT_EQ(ai->IsChaseTargetInReach(chase), c.inReach) << c.what;
        delete chase; // leaves the AI's tree
    }
}

// The type of the last hit feeds the gauntlet history; an own action with a
// "DeadlyCone" property counts as a deadly attack.
TEST_F(AIEnemyCombatTest, GauntletHitTypeAndDeadlyConeProperty) {
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    stats->ResetGauntletHistory();
    stChaseDoActionParams p;
    p.Set(player, 0, 100, 0, 100, 1, 1, " ", false, 0.2f, 3, "", false, 0, 0);
    const char* desc = "CHASE DO ACTION ENT ENEMY CHAR STATE";
    cAIComponent* state = ai->CreateState(&desc, &p, ai);
    ASSERT_TRUE(ai->GetStateController()->ChangeState(state));
    ogre->GetHitRecord().Type = "WhipHard";
    EXPECT_EQ(ai->UpdateGauntletFlag(), nullptr);
    // Read after the whip hit, so the rise measured below comes from the gauntlet hit alone. That
    // hit also returns the running state, where the whip hit returned null.
    const float before = stats->GetGauntletRatio();
    ogre->GetHitRecord().Type = "GauntletPunch";
    EXPECT_EQ(ai->UpdateGauntletFlag(), state);
    EXPECT_GT(stats->GetGauntletRatio(), before);

    EXPECT_FALSE(ai->IsPlayerInDeadlyAttack());
    FindActClass("Ogre")->FindAction("Attack")->GetTracks().AddTrack("DeadlyCone");
    Play(ogre, "Attack");
    EXPECT_TRUE(ai->IsPlayerInDeadlyAttack());
}

// An action that turns the body holds the enemy's steering unless it is a
// turn step or lets the control orient it.
TEST_F(AIEnemyCombatTest, TurnRequestOfTheRunningActionHoldsTheSteer) {
    cActClass* cls = FindActClass("Ogre");
    cls->CreateAction("TurnLeft");
    player->SetPosition(V3D(500, 0, 500));
    // A plain action steers, and setting bRot stops it. Either bForceEnableCtrlOrient or an action
    // such as TurnLeft lifts the hold again.
    struct Case {
        const char* action;
        bool rot, forceOrient, steers;
    } cases[] = {
        {"Attack", false, false, true},
        {"Attack", true, false, false},
        {"Attack", true, true, true},
        {"TurnLeft", true, false, true},
    };
    for (const Case& c : cases) {
        // The settings belong to the class's action, and Play is skipped when Attack is already
        // running. The second and third rows therefore change them under a running action, and the
        // change must count at once.
        cAIActionMove* settings = cls->FindAction(c.action)->GetAI();
        settings->bRot = c.rot;
        settings->bForceEnableCtrlOrient = c.forceOrient;
        if (std::strcmp(ogre->GetActCtrl()->GetChannelActionName(0), c.action) != 0)
            Play(ogre, c.action);
        stLostPathChaseParams p;
        // Mode 1 is the one that steers; in mode 0 HRot would stay 0 in every row and the hold
        // could not be seen.
        p.Set(player, 1.0f, 100.0f, 1);
        cAICharStLostPathChaseEnemy lost(ogre, ai, p);
        ASSERT_TRUE(lost.GetControl());
        lost.GetControl()->HRot = 0.0f;
        lost.RecoverStep();
        EXPECT_EQ(lost.GetControl()->HRot != 0.0f, c.steers) << c.action << c.rot << c.forceOrient;
        EXPECT_EQ(AIEnemyTurnRequestHolds(&lost), !c.steers) << c.action << c.rot << c.forceOrient;
    }
}

} // namespace

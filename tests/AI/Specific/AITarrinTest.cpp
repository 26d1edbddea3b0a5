// The ally: attack bookkeeping and retargeting in a fight, dodges and hit
// reactions, following the pushing player, the strafing chase, the stick
// behind the player, the go-to points and the arrival pose, script methods.
#include "AI/Generic/SmartObject.h"
#include "AI/Generic/SmartObjectHooks.h"
#include "AI/Generic/SmartObjectManager.h"
#include "AI/Specific/AIKestrel.h"
#include "AI/Specific/AISmartObjectUsers.h"
#include "AI/Specific/AITarrin.h"
#include "EnemyFixture.h"
#include "Global/Math/Matrix.h"
#include "Global/Script/ScriptHooks.h"
#include "character/WalkChar/WalkCharControl.h"

#include <cmath>
#include <set>
#include <string>

namespace {

// Puts three characters on the z axis for each test: the player at 0 with a cAIKestrel record, the
// ally at 100 and the base fixture's ogre at 500. The tests mostly set fields, positions and
// playing actions by hand and call one method of the ally directly, so distances and timers are
// known exactly; few of them run whole steps. Hooks and the smart object manager are global, so
// SetUp installs them and TearDown takes them away again.
class AITarrinTest : public EnemyFixture {
protected:
    void SetUp() override {
        EnemyFixture::SetUp();
        // The action class has to be filled before the walker named after it is made. "Relax" is
        // the default action, which is why Channel0() reports it whenever the ally falls back to
        // idling.
        cActClass* t = RegisterActClass("Tarrin");
        t->DefAction = t->CreateAction("Relax");
        t->DefAction->AnmTotalTime = 10.0f;
        // These all get the length of 10 s that "Relax" has, so the arrival test can expect 10
        // whichever of them plays on channel 0.
        for (const char* a : {"Walk", "Attack", "Attack0", "Attack1", "Attack2", "DodgeLeft", "DodgeRight",
                              "HitSoftFront", "HitMedFront", "HitHardFront", "Stunned", "StunnedInit", "StunnedEnd",
                              "PushRelax", "PushRelaxInit", "PushRelaxEnd", "Search", "SearchEnd"})
            t->CreateAction(a)->AnmTotalTime = 10.0f;
        // The result is used without a null check: the base SetUp must already have registered
        // "Kestrel".
        FindActClass("Kestrel")->CreateAction("PushRelax");
        cAIBehaviourManager::GetInstance()->CreateAIBehav("Tarrin");
        record = new cAIKestrel(player, nullptr, "Kestrel");
        player->SetAIChar(record);
        cAITeamList::GetInstance()->AddMember("Pack", "ENEMIES", "Ogre");
        ogre->SetPosition(V3D(0, 0, 500));
        player->SetPosition(V3D(0, 0, 0)); // both back from their fall through the floorless arena
        InstallSmartObjectUsers();
        body = Walker("Tarrin", "Tarrin", 0, 0, 100);
        body->SetLife(100);
        ally = new cAITarrin(body, nullptr, "Tarrin");
        body->SetAIChar(ally);
    }
    // The hooks are global state that outlives a test. Resetting them to default values keeps one
    // test's callbacks, such as the placement lambda, from being called in the next.
    void TearDown() override {
        CSmartObjectManager::ReleaseInstance();
        SmartObjectHooks() = sSmartObjectHooks{};
        AISmartDataHooks() = sAISmartDataHooks();
        SetAIPlacementHook(nullptr);
        EnemyFixture::TearDown();
    }
    // Returns the AI; its body is reached through GetEntity(). The team list takes the name, not
    // the pointer, so a caller that reuses a name first deletes the old entity and runs a step.
    cAIEnemy* Enemy(const char* name, float x, float z) {
        cWalkCharEntity* w = Walker(name, "Ogre", x, 0, z);
        w->SetLife(100);
        auto* e = new cAIEnemy(w, nullptr, "Ogres");
        w->SetAIChar(e);
        cAITeamList::GetInstance()->AddMember("Pack", "ENEMIES", name);
        return e;
    }
    std::string Channel0() const { return body->GetActCtrl()->GetChannelActionName(0); }
    // The methods get an argument list that exists but holds no values. This differs from passing
    // nullptr: a handled call gives 0 here, while the last test gets 1 for a null list.
    static int Call(cAITarrin* t, const char* method) {
        sArgCollection none;
        cScriptArgsWriter w(&none);
        return t->CallFunction(method, &none, nullptr);
    }
    // A "tarrin_point" with one use point at (x, 0, z).
    CSmartData* Point(const char* name, float x, float z) {
        CSmartObject* o = CSmartObjectManager::GetInstance()->CreateSmartObject();
        o->Name = name;
        o->RawType = "tarrin_point";
        CSmartData* d = o->CreateSmartData();
        d->UsableBy = "Tarrin";
        d->Pos = V3D(x, 0, z);
        d->Ang = V3D(0, 0.5f, 0);
        CSmartObjectManager::GetInstance()->Activate(o);
        return d;
    }

    cAIKestrel* record = nullptr;
    cWalkCharEntity* body = nullptr;
    cAITarrin* ally = nullptr;
};

// Runs in three stages on the same ally: engaging the ogre, a table of blows against short-lived
// victims, and a table of retargeting cases that needs those victims gone.
TEST_F(AITarrinTest, AttacksCountOnlyWhenTheyHurtAndLongFightsRetarget) {
    EXPECT_EQ(body->GetTeam(), 2);
    EXPECT_FLOAT_EQ(ally->maxWait, 2.0f);
    ai->candidate = true;
    Steps(2);
    ASSERT_EQ(ally->GetTarget(), ogre);
    ASSERT_TRUE(ally->engaged) << "ready with a target: it engages";
    auto* chase = dynamic_cast<cAICharStChaseTarrin*>(ally->FindSubComponent("CHASE CHAR STATE", false, 15));
    ASSERT_NE(chase, nullptr) << "a chase of an enemy strafes";

    // The blow that leaves the life as it was keeps the ally ready at once.
    struct Blow {
        const char* what;
        int lifeAfter;
        // A target that no longer exists counts as hurt, although its row leaves the life at 100.
        bool deleteTarget, counted;
    } blows[] = {
        {"life unchanged", 100, false, false},
        {"life changed", 60, false, true},
        {"target gone", 100, true, true},
    };
    for (const Blow& b : blows) {
        cAIEnemy* e = Enemy("Victim", 300, 0);
        ally->SetTarget(e->GetEntity());
        EXPECT_EQ(Call(ally, "OnBeforeAttack"), 0);
        EXPECT_STREQ(ally->attackTargetName.c_str(), "Victim");
        // Both values are marks that cannot come out of OnAfterAttack by chance. A counted attack
        // must replace -50 with the current time and 9 with a wait from 0 to maxWait, which is 2;
        // an uncounted one must keep -50 and still bring the wait down to 0.
        ally->lastAttackTime = -50.0f;
        ally->wait = 9.0f;
        static_cast<cWalkCharEntity*>(e->GetEntity())->SetLife(b.lifeAfter);
        // The ally lets go of the target before it is deleted, and the step lets the deletion take
        // effect. OnAfterAttack is then left with just the name that OnBeforeAttack stored.
        if (b.deleteTarget) {
            ally->SetTarget(nullptr);
            e->GetEntity()->Delete();
            Steps(1);
        }
        ally->OnAfterAttack();
        if (b.counted) {
            EXPECT_NEAR(ally->lastAttackTime, GetWorldTime(), 1e-5f) << b.what;
            EXPECT_GE(ally->wait, 0.0f) << b.what;
            EXPECT_LE(ally->wait, 2.0f) << b.what;
        } else {
            EXPECT_EQ(ally->lastAttackTime, -50.0f) << b.what;
            EXPECT_EQ(ally->wait, 0.0f) << b.what;
        }
        EXPECT_TRUE(ally->DoActionParams().sAction == " ") << b.what;
        // In the other case the entity is already gone and e must not be touched again. Clearing
        // up here lets the next row use the name "Victim" and leaves no extra enemy near the ally
        // for the retargeting cases.
        if (!b.deleteTarget) {
            ally->SetTarget(nullptr);
            e->GetEntity()->Delete();
            Steps(1);
        }
    }

    // Retargeting to the enemy nearest the ally within 400 units. (The arena
    // has no navigation graph to start the chase: it is marked running.)
    cAIEnemy* near = Enemy("Near", 150, 100);
    // The distances in the table are measured from here: the ogre at z 500 is 400 units away and
    // at z 900 it is 800 away, while Near is at 150 or 3000.
    body->SetPosition(V3D(0, 0, 100));
    ally->FindSubComponent("CHASE CHAR STATE", false, 15)->SetStatus(AI_STATUS_ACTIVE);
    struct Case {
        const char* what;
        // The first three rows keep the ogre within 700, so the two times decide: 3.5 s with the
        // target switches when the last counted attack is 4 s old, but not when it is 1 s old. The
        // last two rows have both times at 0, so distance alone sets off the search.
        float withTarget, sinceAttack, ogreZ;
        bool nearInReach;
        const char* after;
    } cases[] = {
        {"a fight that drags on", 3.5f, 4.0f, 500, true, "Near"},
        {"dragging, none in reach", 3.5f, 4.0f, 500, false, "Ogre"},
        {"an attack counted lately", 3.5f, 1.0f, 500, true, "Ogre"},
        {"target beyond 700", 0.0f, 0.0f, 900, true, "Near"},
        {"beyond 700, none in reach", 0.0f, 0.0f, 900, false, "Ogre"},
    };
    for (const Case& c : cases) {
        ogre->SetPosition(V3D(0, 0, c.ogreZ));
        near->GetEntity()->SetPosition(c.nearInReach ? V3D(150, 0, 100) : V3D(3000, 0, 100));
        ally->SetTarget(ogre);
        // Written after SetTarget, so that UpdateEngaged reads the table's values whatever
        // SetTarget does to these fields. lastAttackTime is a point in world time, hence the
        // subtraction: 4.0 means an attack counted four seconds ago.
        ally->timeWithTarget = c.withTarget;
        ally->lastAttackTime = GetWorldTime() - c.sinceAttack;
        ally->UpdateEngaged();
        EXPECT_STREQ(ally->GetTarget() ? ally->GetTarget()->GetName() : "", c.after) << c.what;
    }
    // Not while one of its attacks plays.
    ally->SetTarget(ogre);
    ally->timeWithTarget = 5.0f;
    ally->lastAttackTime = -50.0f;
    Play(body, "Attack2");
    ally->UpdateEngaged();
    EXPECT_EQ(ally->GetTarget(), ogre);
    EXPECT_FALSE(ally->attackRequested);
}

TEST_F(AITarrinTest, HitsDodgesAndStuns) {
    // The dodge picks a free side with the help of the movement component, so it has to be
    // attached before the first hit reaction.
    auto* mov = new cAICharStMov(body, ally);
    ASSERT_TRUE(ally->AddLastSubComp(mov));
    Play(body, "Stunned");
    ally->PlayHitReaction(AI_SECTOR_FRONT, 2);
    EXPECT_EQ(Channel0(), "Stunned") << "a hit during a stun plays nothing";
    EXPECT_FALSE(ally->IsReadyToAttack());
    Play(body, "StunnedEnd");
    EXPECT_FALSE(ally->IsReadyToAttack()) << "contains Stunned";
    ally->GoToPickStick();
    EXPECT_EQ(ally->GetStick(), nullptr) << "ignored while stunned";

    std::set<std::string> seen;
    // The choice is random, so the loop only has to make a miss unlikely. If the two dodges and
    // the hit each come up one time in three, the chance that a given one never shows in 60 tries
    // is (2/3)^60, about 3 in 100 billion. Going back to "Walk" each time keeps the previous
    // reaction from affecting the next.
    for (int i = 0; i < 60; ++i) {
        Play(body, "Walk");
        ally->PlayHitReaction(AI_SECTOR_FRONT, 2);
        seen.insert(Channel0());
    }
    EXPECT_TRUE(seen.count("DodgeLeft") && seen.count("DodgeRight") && seen.count("HitMedFront"))
        << "two in three dodge to a free side, the rest is the hit reaction";

    // With a smart data: always the hit reaction.
    CSmartData* d = Point("P", 600, 100);
    ally->GoToSmartData(d, 1.0f, true);
    ASSERT_EQ(ally->GetAssignedSmartData(), d);
    // Were dodges still possible two times in three, twenty hit reactions in a row would have a
    // chance of (1/3)^20, about 3 in 10 billion. Strength 1 selects the soft reaction, where
    // strength 2 above gave the medium one.
    for (int i = 0; i < 20; ++i) {
        Play(body, "Walk");
        ally->PlayHitReaction(AI_SECTOR_FRONT, 1);
        EXPECT_EQ(Channel0(), "HitSoftFront");
    }
    EXPECT_FALSE(ally->IsReadyToAttack());
}

// Follows one chase through its changes: OnActivate creates it, and OnChaseThink then rewrites its
// distances and speed in place. GetParams fills the local copy p, so it has to be called again
// after each think.
TEST_F(AITarrinTest, FollowsThePlayerAndKeepsAwayWhileHePushes) {
    ally->OnActivate();
    EXPECT_FALSE(ally->engaged);
    auto* chase = dynamic_cast<cAICharStChase*>(ally->GetStateController()->GetState());
    ASSERT_NE(chase, nullptr);
    EXPECT_EQ(dynamic_cast<cAICharStChaseTarrin*>(chase), nullptr) << "a chase of the player is plain";
    stChaseParams p;
    chase->GetParams(&p);
    EXPECT_EQ(p.pTarget, player);
    EXPECT_FLOAT_EQ(p.fMinDist, 100.0f);
    // At the start the outer distance is only known to lie in a range of 100 units; after a think
    // the exact values 800 and 399 are expected.
    EXPECT_GE(p.fMaxDist, 399.0f);
    EXPECT_LE(p.fMaxDist, 499.0f);
    EXPECT_FLOAT_EQ(p.fSpeed, 0.4f) << "within 800 units";
    // Activating the ally has also entered it as a friend in the player's record.
    EXPECT_EQ(record->GetFriends().GetCount(), 1u);

    Play(player, "PushRelax");
    EXPECT_TRUE(ally->OnChaseThink(chase));
    chase->GetParams(&p);
    EXPECT_FLOAT_EQ(p.fMinDist, 700.0f);
    EXPECT_FLOAT_EQ(p.fMaxDist, 800.0f);
    EXPECT_FLOAT_EQ(p.fSpeed, 0.4f);
    Play(player, "Idle");
    // The player is still at the origin, so this is 2000 units away, well past the 800 that limits
    // the slow speed.
    body->SetPosition(V3D(0, 0, 2000));
    ally->OnChaseThink(chase);
    chase->GetParams(&p);
    EXPECT_FLOAT_EQ(p.fMaxDist, 399.0f);
    EXPECT_FLOAT_EQ(p.fSpeed, 1.0f) << "far away: full speed";

    // Relaxing for more than 5 s starts the follow again.
    ally->engaged = false;
    ASSERT_EQ(Channel0(), "Relax");
    // Each static think adds the step time to recoveryTime. Five steps of 1 s give exactly 5,
    // which is not yet more than the limit; the sixth passes it, and the restart sets the timer
    // back to 0.
    ally->lastStepTime = 1.0f;
    for (int i = 0; i < 5; ++i)
        ally->OnStaticThink();
    EXPECT_FLOAT_EQ(ally->recoveryTime, 5.0f);
    ally->OnStaticThink();
    EXPECT_FLOAT_EQ(ally->recoveryTime, 0.0f);
}

// Side tests answered by the test.
class StrafeProbe : public cAICharStChaseTarrin {
public:
    using cAICharStChaseTarrin::cAICharStChaseTarrin;
    // The distance asked for is ignored, so the answers depend on the two flags alone and not on
    // what stands in the arena.
    bool IsLeftClear(float) override { return left; }
    bool IsRightClear(float) override { return right; }
    bool left = true, right = true;
};

TEST_F(AITarrinTest, StrafeSwitchesSidesAndRetriesWhenBothAreBlocked) {
    stChaseParams p;
    p.Set(ogre, 150.0f, 300.0f, 1.0f, 3.0f, true);
    // The probe lives on the stack and is never attached to the ally, so it advances only when the
    // test calls ChaseStep. It takes its time step from the ally's lastStepTime.
    StrafeProbe chase(body, ally, p);
    ASSERT_TRUE(ally->AddLastSubComp(new cAICharStMov(body, ally))) << "for the free-side choice";
    ally->lastStepTime = 0.1f;
    chase.ChaseStep();
    EXPECT_NE(chase.strafeSide, 0) << "the first step picks a side at once";
    EXPECT_FLOAT_EQ(chase.strafeTime, 0.0f);

    struct Case {
        // Side 1 goes with a lateral control of 0.7 and gives way when the right is blocked; side
        // 2 goes with -0.7 and gives way when the left is blocked. Thus {1, true, false} turns to
        // side 2. Side 0 stands for no strafing.
        int side;
        bool left, right;
        int sideAfter;
        float factor;
    } cases[] = {
        {1, true, true, 1, 0.7f},   {1, true, false, 2, -0.7f}, {2, true, true, 2, -0.7f},
        {2, false, true, 1, 0.7f},  {0, true, true, 0, 0.0f},
    };
    for (const Case& c : cases) {
        chase.strafeSide = c.side;
        // With the timer at 0, a single step of 0.1 s is too short for a timed choice. What
        // changes the side in a row is therefore the blocked test, and side 0 stays 0 in the last
        // row.
        chase.strafeTime = 0.0f;
        chase.left = c.left;
        chase.right = c.right;
        chase.ChaseStep();
        EXPECT_EQ(chase.strafeSide, c.sideAfter) << c.side << c.left << c.right;
        EXPECT_FLOAT_EQ(chase.GetControl()->Str, c.factor) << c.side << c.left << c.right;
    }
    // Both sides blocked: stop, and choose again within half a second.
    chase.strafeSide = 1;
    chase.left = chase.right = false;
    chase.ChaseStep();
    EXPECT_EQ(chase.strafeSide, 0);
    EXPECT_FLOAT_EQ(chase.GetControl()->Str, 0.0f);
    // The timer counts up, so setting it between 2.5 and 3 leaves at most half a second to wait.
    // At 0.1 s a step that is five steps, plus one for passing the limit.
    EXPECT_GE(chase.strafeTime, 2.5f);
    EXPECT_LE(chase.strafeTime, 3.0f);
    chase.left = chase.right = true;
    int steps = 0;
    // The bound of 20 ends the loop if no side is ever chosen, so the test fails on the
    // expectations below instead of hanging.
    while (chase.strafeSide == 0 && steps < 20) {
        chase.ChaseStep();
        ++steps;
    }
    EXPECT_NE(chase.strafeSide, 0);
    EXPECT_LE(steps, 6) << "0.1 s steps";
    // Avoiding an obstacle: the lateral control is the avoidance's.
    chase.m_strafeSide = 1;
    chase.GetControl()->Str = 0.25f;
    chase.ChaseStep();
    EXPECT_FLOAT_EQ(chase.GetControl()->Str, 0.25f);
}

TEST_F(AITarrinTest, StickPointsAndArrivalPose) {
    player->SetPosition(V3D(0, 0, 0));
    ally->GoToPickStick();
    CSmartObject* stick = ally->GetStick();
    ASSERT_NE(stick, nullptr);
    EXPECT_EQ(stick->Name, "Smart_Tarrin");
    EXPECT_STREQ(stick->GetModelName(), "tarrinstick");
    CSmartData* d = stick->GetSmartDataAt(0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->PickAction, "PushRelaxInit");
    EXPECT_EQ(ally->GetAssignedSmartData(), d);
    EXPECT_NEAR(d->Pos.x, 0.0f, 1e-3f);
    // With a yaw of 0 the player faces +z, so a place 185 units behind him has a negative z.
    EXPECT_NEAR(d->Pos.z, -185.0f, 1e-3f) << "behind the player";
    EXPECT_NEAR(d->Ang.y, WrapAngle(-3.14f), 1e-5f);
    EXPECT_EQ(Channel0(), "Relax");
    // Twice: the same stick, its data behind the player's new place.
    player->SetPosition(V3D(400, 0, 0));
    // A quarter turn makes the player face +x, so behind him is now 400 - 185 = 215 on x, with z
    // at 0. The pointer d from the first call is still used: the existing smart data is moved, not
    // replaced.
    player->SetAngles(V3D(0, 1.5707963f, 0));
    ally->GoToPickStick();
    EXPECT_EQ(ally->GetStick(), stick);
    EXPECT_EQ(CSmartObjectManager::GetInstance()->GetAll().size(), 1u);
    EXPECT_NEAR(d->Pos.x, 400.0f - 185.0f, 1e-2f);
    EXPECT_NEAR(d->Pos.z, 0.0f, 1e-2f);

    // The player stopped pushing: on arrival the ally leaves the stick.
    ally->BeforeSmartDataAction();
    EXPECT_EQ(ally->GetAssignedSmartData(), nullptr);
    // LeaveStick while neither pushing nor searching.
    ally->GoToPickStick();
    // Gives the body the suffix "Duck", so that the empty suffix expected below proves that
    // LeaveStick cleared it.
    body->SetActionSet("Duck");
    EXPECT_EQ(Call(ally, "LeaveStick"), 0);
    EXPECT_STREQ(body->GetExtraSufix(), "");
    EXPECT_EQ(ally->GetAssignedSmartData(), nullptr);
    EXPECT_EQ(Channel0(), "Relax");
    EXPECT_FALSE(ally->engaged);

    // The nearest point between 100 and 5000; "GoGoGo" ducks.
    Point("TooNear", 50, 100);
    CSmartData* statue = Point("Statue", 600, 100);
    Point("Farther", 1600, 100);
    EXPECT_EQ(Call(ally, "GoGoGo"), 0);
    EXPECT_EQ(ally->GetAssignedSmartData(), statue);
    EXPECT_STREQ(body->GetExtraSufix(), "Duck");
    // A point is never picked up.
    EXPECT_EQ(Call(ally, "OnSmartObjectPicked"), 0);
    EXPECT_FALSE(statue->oSmartObject->IsPicked());
    // A dropped way keeps the data; only a statue search gives it up.
    ally->DropSmartData();
    EXPECT_EQ(ally->GetAssignedSmartData(), statue);
    Play(body, "Search");
    ally->DropSmartData();
    EXPECT_EQ(ally->GetAssignedSmartData(), statue) << "Search alone is not a statue search";
    EXPECT_EQ(Call(ally, "GoToLibrary"), 0);
    EXPECT_TRUE(body->IsInvulnerable());
    EXPECT_NE(ally->GetAssignedSmartData(), nullptr);

    // Arrival: the smart data's pose, else facing from the point to the entity.
    static float placedTime;
    static V3D placedAngles;
    SetAIPlacementHook([](cWalkCharEntity*, const V3D&, const V3D* angles, float time) {
        placedTime = time;
        // A null orientation is recorded as 9, 9, 9, so a missing pose cannot pass for one of the
        // expected angles.
        placedAngles = angles ? *angles : V3D(9, 9, 9);
    });
    stGoToParams g;
    g.Set(V3D(600, 0, 100), 1.0f, true, false, -1.0f);
    const char* desc = "GO TO CHAR STATE";
    cAIComponent* made = ally->CreateState(&desc, &g, ally);
    auto* goTo = dynamic_cast<cAICharStGoToTarrin*>(made);
    ASSERT_NE(goTo, nullptr);
    goTo->OnArrive();
    EXPECT_FLOAT_EQ(placedAngles.y, 0.5f) << "the smart data's orientation";
    EXPECT_FLOAT_EQ(placedTime, 10.0f) << "the channel-0 action's length";
    // Without an assigned smart data OnArrive has to work out the facing itself. The body at z 300
    // less the point at z 100 gives the direction (0, 0, 200) used for the expected angle.
    ally->ReleaseSmartData();
    body->SetPosition(V3D(600, 0, 300));
    goTo->OnArrive();
    V3D expected;
    V3DToAngles(&expected, V3D(0, 0, 200));
    EXPECT_FLOAT_EQ(placedAngles.y, expected.y);
    // The state was made through CreateState but never attached to the ally, so the test has to
    // free it.
    delete made;
}

TEST_F(AITarrinTest, ScriptMethodsAndTheStunnedNotice) {
    for (const char* m : {"GoToPickStick", "LeaveStick", "GoGoGo", "GoToStatue", "GoToLibrary", "FollowMe",
                          "OnWallHold", "NotifyEnemiesIAmStunned", "OnSmartObjectPicked", "OnRespawn",
                          "OnBeforeAttack", "OnAfterAttack"})
        EXPECT_EQ(ally->CallFunction(m, nullptr, nullptr), 1) << m;
    sArgCollection number;
    cScriptArgsWriter w(&number);
    ASSERT_TRUE(w.WriteFloat(1.0f));
    ally->CallFunction("FollowMe", &number, nullptr); // wrong letters: the base's business
    EXPECT_FALSE(ally->engaged);
    const char* desc = "TARRIN CHAR";
    EXPECT_TRUE(ally->IsThisYourDesc(&desc));
    desc = "FRIEND CHAR";
    EXPECT_TRUE(ally->IsThisYourDesc(&desc));

    // Enemies after the stunned ally turn back to the player.
    ai->targetName = "Tarrin";
    cAIEnemy* other = Enemy("Other", 300, 300);
    other->targetName = "Kestrel2";
    EXPECT_EQ(Call(ally, "NotifyEnemiesIAmStunned"), 0);
    EXPECT_STREQ(ai->targetName.c_str(), "") << "no name: the player";
    EXPECT_STREQ(other->targetName.c_str(), "Kestrel2");

    // Death drops the stick.
    ally->GoToPickStick();
    // The pointer is kept from before the death, because the ally forgets its stick while the
    // object itself lives on in the manager, marked as dropped.
    CSmartObject* stick = ally->GetStick();
    ASSERT_NE(stick, nullptr);
    ally->OnDeath("Ogre");
    EXPECT_EQ(ally->GetStick(), nullptr);
    EXPECT_TRUE(stick->IsDropped());
    // A stick the level's manager took away with it is never used again.
    ally->GoToPickStick();
    ASSERT_NE(ally->GetStick(), nullptr);
    // This destroys the stick while the ally still has it, so GetStick must notice the loss and
    // not return a dangling pointer. TearDown releases the manager once more, so a second release
    // has to be harmless.
    CSmartObjectManager::ReleaseInstance();
    EXPECT_EQ(ally->GetStick(), nullptr);
}

} // namespace

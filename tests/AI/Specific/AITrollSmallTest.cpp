// The small troll: its states' turns, side steps and combat idles; the escape
// test and search over a floor of boxes, the end of an escape and the
// standing in front of the player; pushes and hits by attack weight; the
// attack choice and picks; its script methods.
#include "../Generic/NavGraph/NavGraphWorld.h"
#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/LevelAIObjects.h"
#include "AI/Generic/TriggerArea.h"
#include "AI/Specific/AIEnemyStates.h"
#include "AI/Specific/AIFactory.h"
#include "AI/Specific/AITeamManager.h"
#include "AI/Specific/AITrollBig.h"
#include "AI/Specific/AITrollSmall.h"
#include "AI/Generic/AIObject/AIActionMove.h"
#include "EnemyArena.h"
#include "Global/Script/ScriptHooks.h"
#include "World/WorldServices.h"
#include "character/WalkChar/WalkCharControl.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

// These are 3/8 and 3/4 of pi, 67.5 and 135 degrees. The turn test expects a quarter turn from the
// first angle on, a half turn from the second on, and no turn below the first.
constexpr float kQuarter = 1.1780972f;
constexpr float kHalf = 2.356194490192345f;

// Fixture for one small troll at z -400 in a world made only of the boxes a test adds. States can
// be made loose through Make, or run on the troll's own state controller and read back with
// Running.
class AITrollSmallTest : public EnemyArena {
protected:
    void SetUp() override {
        EnemyArena::SetUp();
        WorldBoxes().clear();
        // Line and sphere queries are answered by the box helpers from here on, so walls and
        // floors exist only where a test calls Box or Floor. Both hooks are global and have to be
        // undone in TearDown.
        SetWorldLine3DTestHook(&BoxLine);
        WorldShapeQueryHooks hooks;
        hooks.sphereTest = &BoxSphere;
        SetWorldShapeQueryHooks(hooks);
        GetNavGraphVars() = sNavGraphVars();
        cActClass* c = RegisterActClass("TrollSmall");
        c->DefAction = c->CreateAction("Relax");
        // A trailing digit marks a variant of the name before it: EscapeTurn1800 is variant 0 of
        // EscapeTurn180, not an angle of 1800. Tests that allow for variants compare by prefix or
        // list the names they accept.
        for (const char* a :
             {"Walk", "Run", "Attack", "Attack1", "Attack2", "AttackTrollBig", "RunAttack", "Turn180", "Turn90Left",
              "Turn90Right", "EscapeTurn180", "EscapeTurn1800", "EscapeTurn90Left", "TurnLeft", "Panic", "PanicInit",
              "RelaxCombat", "RelaxCombat0", "RelaxCombat1", "RelaxCombat2", "ThrowRockNoneLeft", "ThrowRockNoneLeft0",
              "ThrowRockNoneRight", "ThrowRockNoneRight0", "ThrowRockNoneBack", "HitTrollBig", "HitTrollBig0",
              "HitTrollBig1", "HitTrollBigSoft"})
            c->CreateAction(a)->AnmTotalTime = 2.0f;
        // Builds the twelve directional hit actions, HitSoftFront to HitHardRight. Unlike the
        // actions above they are given no length.
        for (const char* kind : {"Soft", "Med", "Hard"})
            for (const char* side : {"Front", "Back", "Left", "Right"})
                c->CreateAction((std::string("Hit") + kind + side).c_str());
        for (const char* b : {"TrollSmall", "TrollBig"})
            cAIBehaviourManager::GetInstance()->CreateAIBehav(b);
        cActClass* big = RegisterActClass("TrollBig");
        big->DefAction = big->CreateAction("Relax");
        // strcmp gives zero only for equal names, so Kestrel is player 0 and every other entity
        // gets -1, meaning no player.
        WorldServices().playerIndex = [](cEntity* w) { return std::strcmp(w->GetName(), "Kestrel") ? -1 : 0; };
        InstallEnemyStateRows();
        InstallTriggerAreaClass();
        // The escape tests lean on this 600: the troll gets away from z -400 but does not try from
        // z -700.
        cAIBehavParamManager::GetInstance()->SetBehavParamValue("TrollSmall", "EscapeDistance", 600.0f, 0, 5000);
        troll = Walker("TrollSmall01", "TrollSmall", 0, 100, -400);
        troll->SetLife(100);
        ai = new cAITrollSmall(troll, nullptr, "TrollSmall");
        // The walker gets the AI here and the fixture never deletes it. The ai pointer is only for
        // looking in and must not be used once the world is torn down.
        troll->SetAIChar(ai);
    }
    // The global tables and services are reset before the base class tears the arena down. The
    // world query hooks and the boxes go last, so whatever the base teardown runs still meets the
    // box world.
    void TearDown() override {
        cAITeamManager::Destroy();
        cAIAttackParamsTable::Destroy();
        // Overwrites every state row with a default one, so that the rows installed in SetUp do
        // not carry over into the next test.
        for (int i = 0; i < ENEMY_ROW_COUNT; ++i)
            SetEnemyStateRow(eEnemyStateRow(i), sEnemyStateRow());
        WorldServices().playerIndex = nullptr;
        cAIBehavParamManager::Destroy();
        ReleaseAITeamList();
        EnemyArena::TearDown();
        SetWorldLine3DTestHook(nullptr);
        SetWorldShapeQueryHooks(WorldShapeQueryHooks());
        WorldBoxes().clear();
    }
    static void Box(const V3D& a, const V3D& b) { WorldBoxes().push_back(WorldBox{a, b}); }
    void Floor() { Box(V3D(-5000, -100, -5000), V3D(5000, 0, 5000)); }
    std::string Action() const { return troll->GetActCtrl()->GetChannelActionName(0); }
    // Back to the troll's rest action.
    void Rest() {
        // Play is skipped when Relax is already running, so calling this repeatedly does not
        // restart it.
        if (Action() != "Relax")
            Play(troll, "Relax");
    }
    cAIComponent* Running() { return ai->GetStateController()->GetState(); }
    // Creates a state through the troll's own CreateState and checks its type. The fixture keeps
    // the result in owned, so a second call deletes the state made before and any pointer to it
    // dangles. On a wrong type the return is null, though the object is still owned; callers
    // assert on that before use.
    template <class S> S* Make(const char* desc, void* params) {
        cAIComponent* c = ai->CreateState(&desc, params, ai);
        S* s = dynamic_cast<S*>(c);
        EXPECT_NE(s, nullptr) << desc;
        owned.reset(c);
        return s;
    }
    cAICharStChaseTrollSmall* Chase() {
        stChaseParams p;
        // A chase between 200 and 700 from the player, the plain counterpart of the 800 to 1300
        // chase expected after an escape.
        p.Set(player, 200.0f, 700.0f, 1.0f, 3.0f, true);
        return Make<cAICharStChaseTrollSmall>("CHASE TROLL SMALL STATE CHAR", &p);
    }
    // Calls a script method with the numbers packed as floats in the given order. An empty list
    // still passes an argument collection, which is a different case from the null one that some
    // tests pass directly.
    int Call(const char* name, std::initializer_list<float> numbers) {
        sArgCollection args;
        cScriptArgsWriter w(&args);
        for (float f : numbers)
            w.WriteFloat(f);
        return ai->CallFunction(name, &args, nullptr);
    }
    // A direction at the angle from the troll's facing (yaw 0 faces -z; a
    // positive angle turns towards +x, its left).
    static V3D Turned(float angle) { return V3D(std::sin(angle), 0.0f, -std::cos(angle)); }
    // Finds the first seed whose first draw gives the wanted number of search passes, by the
    // formula 1 + Rand() % 3. The argument must be 1, 2 or 3, or the loop never ends. The trial
    // draw uses up a number, so callers seed again with the result before they search.
    static unsigned SeedFor(int passes) {
        for (unsigned s = 1;; ++s) {
            SRand(s);
            if (1 + Rand() % 3 == passes)
                return s;
        }
    }

    cWalkCharEntity* troll = nullptr;
    cAITrollSmall* ai = nullptr;
    // Holds the state made last by Make, and only that one.
    std::unique_ptr<cAIComponent> owned;
};

TEST_F(AITrollSmallTest, DescriptionsFactoryAndStateRows) {
    for (const char* d : {"TROLL SMALL CHAR", "ENEMY CHAR", "AI CHAR SPEC"}) {
        // IsThisYourDesc takes the address of a string pointer, so each description needs a
        // variable of its own.
        const char* desc = d;
        EXPECT_TRUE(ai->IsThisYourDesc(&desc)) << d;
    }
    EXPECT_STREQ(ai->jumpAction.c_str(), "Jump");
    EXPECT_EQ(ai->sideStepDistance, 400.0f);
    // Pairs a requested description with the one the created state reports. General requests must
    // also give the troll's own states: MOV STATE, for example, gives its chase.
    struct Row {
        const char* desc;
        const char* made; // the state's own description
    } rows[] = {{"CHASE TROLL SMALL STATE CHAR", "CHASE TROLL SMALL STATE CHAR"},
                {"CHASE ENEMY STATE CHAR", "CHASE TROLL SMALL STATE CHAR"},
                {"MOV STATE", "CHASE TROLL SMALL STATE CHAR"},
                {"GO TO CHAR STATE", "GO TO TROLL SMALL STATE CHAR"},
                {"GO TO ENEMY STATE CHAR", "GO TO TROLL SMALL STATE CHAR"},
                {"ORIENT POINT CHAR STATE", "ORIENT POINT TROLL SMALL STATE CHAR"}};
    stChaseParams chase;
    chase.Set(player, 200, 700, 1, 3, true);
    stGoToParams goTo;
    goTo.Set(V3D(0, 0, -900), 1.0f, false, false, -1.0f);
    stOrientPointParams orient;
    orient.Set(V3D(0, 0, -900), false, 3.0f);
    for (const Row& r : rows) {
        // CreateState takes an untyped pointer, so the block must match the state that gets made.
        // The first letter of the expected description picks it: C for chase, G for go to,
        // otherwise orient.
        void* params = r.made[0] == 'C' ? static_cast<void*>(&chase)
                                        : r.made[0] == 'G' ? static_cast<void*>(&goTo) : static_cast<void*>(&orient);
        const char* desc = r.desc;
        std::unique_ptr<cAIComponent> s(ai->CreateState(&desc, params, ai));
        ASSERT_NE(s, nullptr) << r.desc;
        EXPECT_STREQ(s->GetDesc(), r.made) << r.desc;
        const char* own = r.made;
        EXPECT_TRUE(s->IsThisYourDesc(&own));
    }
    // The factory's row makes the troll.
    cWalkCharEntity* other = Walker("TrollSmall02", "TrollSmall", 800, 100, 0);
    sCreateAIRequest request;
    request.behaviour = "TrollSmall";
    ASSERT_EQ(CreateAIFor(other, request), CREATE_AI_CREATED);
    EXPECT_NE(dynamic_cast<cAITrollSmall*>(other->GetAIChar()), nullptr);
}

// Each limit is probed on it and 0.001 below it, which shows that the limits belong to the larger
// turn. The sign picks the side of a quarter turn only; a half turn has no side.
TEST_F(AITrollSmallTest, TurnThresholdsAndSides) {
    cAICharStChaseTrollSmall* s = Chase();
    ASSERT_NE(s, nullptr);
    struct Case {
        float angle;
        const char* action; // nullptr: no turn
    } cases[] = {{kQuarter - 0.001f, nullptr},     {kQuarter, "Turn90Left"},   {-kQuarter, "Turn90Right"},
                 {kHalf - 0.001f, "Turn90Left"},   {-(kHalf - 0.001f), "Turn90Right"},
                 {kHalf, "Turn180"},               {3.1f, "Turn180"}};
    for (const Case& c : cases) {
        // Starting from Relax makes the action read below the result of this call alone. Otherwise
        // the Turn180 left by the kHalf case would let the 3.1 case pass without a turn.
        Rest();
        const bool turned = s->ChooseTurn(Turned(c.angle), 3.0f);
        EXPECT_EQ(turned, c.action != nullptr) << c.angle;
        EXPECT_EQ(Action(), c.action ? c.action : "Relax") << c.angle;
    }
}

TEST_F(AITrollSmallTest, EscapeTurnsHalfAndHalfAndNoTurnWhileTheBodyTurns) {
    cAICharStChaseTrollSmall* s = Chase();
    ASSERT_NE(s, nullptr);
    ai->escaping = true;
    // With this set active the troll's action names get Escape in front, so a half turn plays
    // EscapeTurn180 or its variant.
    troll->SetActionSet("Escape");
    for (const char* a : {"EscapeTurn1800", "EscapeTurn180", "EscapeTurn90Left"})
        EXPECT_TRUE(s->IsTurnInPlaceAnim(a)) << a;
    EXPECT_FALSE(s->IsTurnInPlaceAnim("Turn180")) << "the action set is the prefix";
    int plain = 0, second = 0;
    for (int i = 0; i < 200; ++i) {
        Rest();
        ASSERT_TRUE(s->ChooseTurn(Turned(3.0f), 3.0f));
        plain += Action() == "EscapeTurn180";
        second += Action() == "EscapeTurn1800";
    }
    // The sum shows that nothing but the two half turns was played. An even split gives about 100
    // each with a deviation near 7, so the bound of 70 lies more than four deviations away and
    // chance will hardly break it.
    EXPECT_EQ(plain + second, 200);
    EXPECT_GT(plain, 70);
    EXPECT_GT(second, 70);
    // Any action that turns or moves the body holds the turn, a turn step too.
    ai->escaping = false;
    troll->SetActionSet("");
    cActClass* c = FindActClass("TrollSmall");
    for (const char* a : {"Attack", "TurnLeft"}) {
        // The flag sits on the action of the shared class, not on this one playback. It is cleared
        // at the end of each round, so the displacement check further down tests displacement
        // alone.
        c->FindAction(a)->GetAI()->bRot = true;
        Play(troll, a);
        EXPECT_FALSE(s->TryTurnInPlace(Turned(3.0f), 3.0f)) << a;
        EXPECT_EQ(Action(), a);
        c->FindAction(a)->GetAI()->bRot = false;
    }
    c->FindAction("Attack")->GetAI()->bDisplacement = true;
    Play(troll, "Attack");
    EXPECT_FALSE(s->TryTurnInPlace(Turned(3.0f), 3.0f));
    c->FindAction("Attack")->GetAI()->bDisplacement = false;
    // Attack is still playing, now with both flags clear, and the turn starts. So it is the flags
    // that hold a turn back, not the mere fact that another action runs.
    EXPECT_TRUE(s->TryTurnInPlace(Turned(3.0f), 3.0f));
    EXPECT_EQ(Action(), "Turn180");
}

TEST_F(AITrollSmallTest, BlockedStrafeFallsBackSoonAndIdlesOnlyStanding) {
    Floor();
    // Walls on both sides.
    Box(V3D(100, 0, -600), V3D(120, 400, -200));
    // The walls leave about 100 units on each side of the troll, far less than its side step
    // distance of 400, so neither side can be taken.
    Box(V3D(-120, 0, -600), V3D(-100, 400, -200));
    cAICharStChaseTrollSmall* s = Chase();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->strafeTimer, 1.5f);
    EXPECT_EQ(s->strafePeriod, 1.5f);
    for (int side : {1, 2}) {
        Rest();
        s->strafeSide = side;
        // An expired timer makes ChaseStep decide anew. With the side blocked it must drop to side
        // 0, wait 1.25 to 1.5 before the next try, and play an idle meanwhile.
        s->strafeTimer = 0.0f;
        // Combat idles start only when the troll is not walking, so Walk has to be zero for the
        // idle check at the end of the round.
        s->GetControl()->Walk = 0.0f;
        EXPECT_TRUE(s->ChaseStep());
        EXPECT_EQ(s->strafeSide, 0) << side;
        EXPECT_GE(s->strafeTimer, 1.25f) << side;
        EXPECT_LE(s->strafeTimer, 1.5f) << side;
        EXPECT_EQ(s->GetControl()->Str, 0.0f);
        EXPECT_TRUE(s->IsRelaxAction(Action().c_str())) << Action();
    }
    // Walking: no idle. A running idle is never restarted.
    Rest();
    s->GetControl()->Walk = 1.0f;
    s->PlayCombatIdle();
    EXPECT_EQ(Action(), "Relax");
    s->GetControl()->Walk = 0.0f;
    Play(troll, "ThrowRockNoneBack");
    // The back idle counts as a relax action, which is why PlayCombatIdle leaves it running
    // instead of picking another.
    EXPECT_TRUE(s->IsRelaxAction("ThrowRockNoneBack"));
    s->PlayCombatIdle();
    EXPECT_EQ(Action(), "ThrowRockNoneBack");
    // The back idles are known but never chosen.
    WorldBoxes().clear();
    Floor();
    // The idle is picked at random, so many rounds are needed before the absence of the back idle
    // means something. The second check shows that each round did start one.
    for (int i = 0; i < 300; ++i) {
        Rest();
        s->PlayCombatIdle();
        EXPECT_EQ(Action().find("ThrowRockNoneBack"), std::string::npos);
        EXPECT_NE(Action(), "Relax");
    }
}

// The reasons to refuse are tried one at a time, each undone before the next, so a refusal can
// come only from the condition just set. The same troll escapes once none is left.
TEST_F(AITrollSmallTest, AdmittedOrCrowdedTrollsNeverEscape) {
    Floor();
    ai->areaState = cAIEnemy::AREA_IN;
    ai->attackMode = true;
    EXPECT_FALSE(ai->TryEscape());
    ai->attackMode = false;
    // The team has a single member. With 1 as the next to last value that is already a big group;
    // with 5, set further down, it is not.
    cAIAttackParamsTable::GetInstance()->SetParams("TrollSmall", 2, 1, 3, 1, 0.0f);
    ASSERT_TRUE(cAITeamList::GetInstance()->AddMember("Trolls", "ENEMIES", "TrollSmall01"));
    ASSERT_TRUE(ai->IsInBigGroup());
    EXPECT_FALSE(ai->TryEscape());
    cAIAttackParamsTable::GetInstance()->SetParams("TrollSmall", 2, 1, 3, 5, 0.0f);
    ASSERT_FALSE(ai->IsInBigGroup());
    // Outside the player's wedge, or outside the escape distance: no escape.
    player->SetAngles(V3D(0, 3.14159f, 0));
    EXPECT_FALSE(ai->TryEscape());
    player->SetAngles(V3D(0, 0, 0));
    troll->SetPosition(V3D(0, 100, -700));
    EXPECT_FALSE(ai->TryEscape());
    // In front of the player and close: the escape run with the "Escape" set.
    troll->SetPosition(V3D(0, 100, -400));
    ASSERT_TRUE(ai->TryEscape());
    EXPECT_TRUE(ai->IsEscaping());
    EXPECT_STREQ(troll->GetExtraSufix(), "Escape");
    const char* desc = "GO TO ORIENT CHAR STATE";
    ASSERT_NE(Running(), nullptr);
    EXPECT_TRUE(Running()->IsThisYourDesc(&desc));
    EXPECT_FALSE(ai->CanAttackNow()) << "never while escaping";
}

// A wall across the way straight back hems in the first two passes' angles
// and pulls their candidates back under the minimum run; the third pass's
// side is open.
TEST_F(AITrollSmallTest, EscapeSearchPassesAndPulledBackCandidates) {
    Floor();
    // The wall starts 180 behind the troll, at z -580, and covers x -150 to 600. A run must be
    // longer than 300, so candidates stopped at the wall are too short, while the way past x -150
    // stays free.
    Box(V3D(-150, 0, -600), V3D(600, 400, -580));
    const V3D threat(0, 100, 0);
    V3D point;
    SRand(SeedFor(1));
    EXPECT_FALSE(ai->FindEscapePoint(threat, &point));
    const V3D here(0, 100, -400);
    // Reads the candidates left by the failed search. Distances are compared squared and on the
    // ground plane only, so height plays no part.
    for (const V3D& q : ai->escapeCandidates) {
        const V3D d = q - here;
        EXPECT_LT(d.x * d.x + d.z * d.z, 300.0f * 300.0f) << "pulled back: " << q.x << " " << q.z;
    }
    // The first candidate of a single pass is at -0.5 rad: on the +x side.
    EXPECT_GT(ai->escapeCandidates[0].x, 0.0f);
    SRand(SeedFor(2));
    EXPECT_FALSE(ai->FindEscapePoint(threat, &point));
    // Same floor, wall and threat as before; only the number of passes differs, so the success
    // comes from the third pass.
    SRand(SeedFor(3));
    ASSERT_TRUE(ai->FindEscapePoint(threat, &point));
    EXPECT_LT(point.x, -150.0f) << "the open side";
    EXPECT_NEAR(point.y, 60.0f, 0.01f) << "the floor raised by 60";
    const V3D d = point - here;
    EXPECT_GT(d.x * d.x + d.z * d.z, 300.0f * 300.0f);
    // A teammate standing on the point makes it no escape.
    cWalkCharEntity* mate = Walker("TrollSmall02", "TrollSmall", point.x, 100, point.z);
    mate->SetAIChar(new cAITrollSmall(mate, nullptr, "TrollSmall"));
    ASSERT_TRUE(cAITeamList::GetInstance()->AddMember("Trolls", "ENEMIES", "TrollSmall01"));
    ASSERT_TRUE(cAITeamList::GetInstance()->AddMember("Trolls", "ENEMIES", "TrollSmall02"));
    EXPECT_TRUE(ai->TeammateNearPoint(point));
    EXPECT_FALSE(ai->TeammateNearPoint(V3D(2000, 60, 2000)));
}

TEST_F(AITrollSmallTest, TheEndOfAnEscapeLeavesTheWideChase) {
    Floor();
    auto* zone = static_cast<cTriggerAreaEntity*>(world->CreateEntity("Yard", 0, 0, 0, AreaTypeHash));
    ASSERT_TRUE(zone->SetBoxesString("0,0,0#0,0,0#3000,500,3000"));
    ai->area = zone;
    ai->areaState = cAIEnemy::AREA_IN;
    // The escape is set up by hand, flag and action set together as StartEscape would leave them,
    // so its end can be tested without a run.
    ai->escaping = true;
    troll->SetActionSet("Escape");
    player->SetAngles(V3D(0, 3.14159f, 0)); // looking away: no new escape
    EXPECT_EQ(Call("OnAfterEscape", {}), 0);
    EXPECT_FALSE(ai->IsEscaping());
    EXPECT_STREQ(troll->GetExtraSufix(), "");
    auto* chase = dynamic_cast<cAICharStChaseTrollSmall*>(Running());
    ASSERT_NE(chase, nullptr);
    stChaseParams p;
    // GetParams fills a copy, so the values are those the running chase holds and not the ones a
    // caller handed in.
    chase->GetParams(&p);
    EXPECT_EQ(p.pTarget, player);
    EXPECT_EQ(p.fMinDist, 800.0f);
    EXPECT_EQ(p.fMaxDist, 1300.0f);
}

// Without a way out the troll stands facing the player and cowers while the
// player looks at it; when the player looks away it attacks.
TEST_F(AITrollSmallTest, FacesAndPanicsUntilThePlayerLooksAway) {
    ai->areaState = cAIEnemy::AREA_IN;
    ai->StartEscape(); // no floor: no point
    EXPECT_FALSE(ai->IsEscaping());
    ASSERT_TRUE(ai->IsFacingPlayer());
    const char* desc = "ORIENT ENT CHAR STATE";
    ASSERT_NE(Running(), nullptr);
    ASSERT_TRUE(Running()->IsThisYourDesc(&desc));
    // Turns the troll off its target so that the next think has to bring it back. The player is on
    // its +z side and yaw 0 faces -z, so the right yaw is half a turn.
    troll->SetAngles(V3D(0, 1.0f, 0));
    ai->OnOrientEntThink(Running());
    EXPECT_EQ(Action(), "Panic");
    // The remainder folds whole turns away and fabs joins the two signs, so pi, -pi and 3 pi all
    // count as the same heading.
    EXPECT_NEAR(std::fabs(std::remainder(troll->GetAngles().y, 6.2831853f)), 3.14159f, 0.01f) << "faces the player";
    // A second think while the player still looks must keep the troll cowering and not leave the
    // state.
    ai->OnOrientEntThink(Running());
    EXPECT_EQ(Action(), "Panic");
    // The player looks away: the attack turn starts.
    ai->candidate = true;
    cAIAttackParamsTable::GetInstance()->SetParams("TrollSmall", 2, 1, 3, 5, 0.0f);
    player->SetAngles(V3D(0, 3.14159f, 0));
    // The same call now returns true, since the facing has been given up and an attack state has
    // replaced the one passed in. After that the old state pointer must not be used, so Running is
    // asked again.
    EXPECT_TRUE(ai->OnOrientEntThink(Running()));
    EXPECT_FALSE(ai->IsFacingPlayer());
    EXPECT_TRUE(ai->attackMode);
    desc = "CHASE DO ACTION ENT ENEMY CHAR STATE";
    EXPECT_TRUE(Running()->IsThisYourDesc(&desc));
    // Far beyond 800: no facing either.
    ai->facingPlayer = false;
    troll->SetPosition(V3D(0, 100, -900));
    ai->StartEscape();
    EXPECT_FALSE(ai->IsFacingPlayer());
}

TEST_F(AITrollSmallTest, HeavierTeammatesPushEqualOrLighterOnesHurt) {
    cWalkCharEntity* big = Walker("TrollBig01", "TrollBig", 0, 100, -200);
    auto* bigAI = new cAITrollBig(big, nullptr, "TrollBig");
    big->SetAIChar(bigAI);
    cWalkCharEntity* mate = Walker("TrollSmall02", "TrollSmall", 300, 100, -400);
    mate->SetAIChar(new cAITrollSmall(mate, nullptr, "TrollSmall"));
    // Both small trolls share this row, which makes them equals in attack weight, while the big
    // troll gets a row of its own.
    cAIAttackParamsTable::GetInstance()->SetParams("TrollSmall", 2, 1, 3, 5, 0.0f);
    cAIAttackParamsTable::GetInstance()->SetParams("TrollBig", 1, 3, 3, 5, 0.0f);
    for (const char* name : {"TrollSmall01", "TrollSmall02", "TrollBig01"})
        ASSERT_TRUE(cAITeamList::GetInstance()->AddMember("Trolls", "ENEMIES", name));
    ai->SetEnable(true);
    troll->GetHitRecord().Reaction = 2;
    ai->OnDamage(30, "TrollBig01");
    // rfind with position 0 is a test for the prefix, because the push may play HitTrollBig or one
    // of its numbered variants.
    EXPECT_EQ(Action().rfind("HitTrollBig", 0), 0u) << Action();
    EXPECT_GT(troll->GetGhostTime(), 0.0f);
    // It faces away from the pusher (the pusher stands at +z of it).
    EXPECT_NEAR(troll->GetAngles().y, -std::atan2(-200.0f, 0.0f) - 1.57f, 1e-4f);
    // An equal one hurts: the plain hit reaction.
    Rest();
    troll->SetFalling(false, false);
    ai->OnDamage(30, "TrollSmall02");
    EXPECT_EQ(Action().rfind("Hit", 0), 0u) << Action();
    // The prefix Hit also fits HitTrollBig, so only this second check tells a hurt from a push.
    EXPECT_EQ(Action().find("TrollBig"), std::string::npos) << Action();
    // The script push: a non-finite position is refused, other letters go to the enemy base.
    Rest();
    const V3D angles = troll->GetAngles();
    lines.clear();
    // A NaN position would spoil the yaw worked out from it, so the call is accepted but must
    // change neither action nor angles.
    EXPECT_EQ(Call("OnPushed", {std::nanf(""), 0, 0}), 0);
    EXPECT_EQ(Action(), "Relax");
    EXPECT_EQ(troll->GetAngles().y, angles.y);
    EXPECT_EQ(Call("OnPushed", {1, 2}), 0);
    EXPECT_EQ(Action(), "Relax");
    EXPECT_EQ(ai->CallFunction("OnPushed", nullptr, nullptr), 1);
    EXPECT_EQ(Call("OnPushed", {0, 100, -200}), 0);
    EXPECT_EQ(Action().rfind("HitTrollBig", 0), 0u) << Action();
}

TEST_F(AITrollSmallTest, AttackChoiceMeleeWhenMountedAndAlternatingPicks) {
    ai->attackMode = true;
    ASSERT_TRUE(ai->StartChaseDoAction());
    auto* doAction = dynamic_cast<cAICharStChaseDoActionEnt*>(
        ai->FindSubComponent("CHASE DO ACTION ENT ENEMY CHAR STATE", false, 15));
    ASSERT_NE(doAction, nullptr);
    // Close or far without a rock: melee only at 50 or less.
    struct Case {
        float z;
        bool melee;
    } cases[] = {{-400, false}, {-50, true}};
    for (const Case& c : cases) {
        troll->SetPosition(V3D(0, 100, c.z));
        // A single space stands for no pending action. It is put back for each case because
        // EvaluateAttackChoice makes no choice while a real name is there, as the check after the
        // loop shows.
        ai->GetDoActionParams()->action = " ";
        ai->EvaluateAttackChoice();
        EXPECT_TRUE(ai->decisionPending);
        EXPECT_EQ(ai->playerNotCovering, c.melee) << ai->GetLastTargetDistance();
    }
    // A pending action or a running attack: no choice.
    ai->GetDoActionParams()->action = "Attack";
    ai->EvaluateAttackChoice();
    EXPECT_FALSE(ai->decisionPending);
    // With the player mounted every attack is a melee blow in [0, 150].
    cAIStatisticsManager::GetInstance()->SetMountedEntity(troll);
    for (int i = 0; i < 6; ++i) {
        // Even rounds ask for melee and odd rounds for a ranged attack; both must end in the same
        // melee blows while the player is mounted.
        i % 2 ? ai->StartRangedAttack() : ai->StartMeleeAttack();
        stChaseDoActionParams r;
        // The picks are read from the do-action state's parameters, not from the playing
        // animation, so a picked name need not be an action created in SetUp.
        doAction->GetParams(&r);
        const std::string a = r.sAction.c_str();
        EXPECT_TRUE(a == "Attack" || a == "AttackTrollBig") << a;
        EXPECT_EQ(r.fActMinDist, 0.0f);
        EXPECT_EQ(r.fActMaxDist, 150.0f);
        EXPECT_EQ(r.bCheckWay, 1);
    }
    // The mounted entity lives in a global manager; left set, it would force melee blows on the
    // picks below too.
    cAIStatisticsManager::GetInstance()->ClearMountedEntity();
    // Two melee choices alternate.
    std::string last;
    for (int i = 0; i < 6; ++i) {
        ai->StartMeleeAttack();
        stChaseDoActionParams r;
        doAction->GetParams(&r);
        const std::string a = r.sAction.c_str();
        EXPECT_TRUE((a == "Attack" && r.fActMaxDist == 200.0f) || (a == "Attack2" && r.fActMaxDist == 50.0f)) << a;
        // last starts out empty, so the first round always passes; from the second on, each pick
        // must differ from the one before.
        EXPECT_NE(a, last);
        last = a;
    }
    // The run attacks without a rock.
    for (int i = 0; i < 8; ++i) {
        ai->StartRangedAttack();
        stChaseDoActionParams r;
        doAction->GetParams(&r);
        const std::string a = r.sAction.c_str();
        EXPECT_TRUE(a == "RunAttack" || a == "RunAttack0" || a == "Attack1" || a == "RunAttack1") << a;
        // RunAttack1 has a shorter reach, 250 against 300 for the other three, so the distance is
        // checked along with the name.
        EXPECT_EQ(r.fActMaxDist, a == "RunAttack1" ? 250.0f : 300.0f) << a;
    }
}

TEST_F(AITrollSmallTest, ScriptMethodsAndMediumHits) {
    // With null arguments each of the script methods answers 1 and needs no parameters, which
    // tells it apart from the real calls that return 0.
    for (const char* m : {"OnAfterThrowRock", "OnThrowRock", "OnAfterEscape", "OnPushed", "OnAfterPush"})
        EXPECT_EQ(ai->CallFunction(m, nullptr, nullptr), 1) << m;
    // Without the chase do-action the throw's end releases the troll.
    EXPECT_EQ(Call("OnAfterThrowRock", {}), 0);
    ai->attackMode = true;
    ASSERT_TRUE(ai->StartChaseDoAction());
    ai->GetDoActionParams()->action = "ThrowRock";
    EXPECT_EQ(Call("OnAfterThrowRock", {}), 0);
    // The throw's end has to put the single space back, or the finished throw would still count as
    // pending and hold up the next attack choice.
    EXPECT_STREQ(ai->GetDoActionParams()->action.c_str(), " ");
    // A medium hit is hard about half of the time.
    int hard = 0;
    for (int i = 0; i < 200; ++i) {
        Rest();
        ai->PlayHitReaction(AI_SECTOR_FRONT, 2);
        hard += Action() == "HitHardFront";
    }
    // Of 200 even draws about 100 are hard, with a deviation near 7, so the window from 70 to 130
    // leaves over four deviations on each side.
    EXPECT_GT(hard, 70);
    EXPECT_LT(hard, 130);
}

} // namespace

// The stone idol: its turn choice by angle and side, a missing turn action,
// its turn-in-place names, the throw decision's distances and pause, the
// walk cycle's stop window, the range control that never backs off and the
// script methods that switch its mode.
#include "AI/Generic/AIBehavParam.h"
#include "AI/Specific/AIFactory.h"
#include "SinkArena.h"
#include "World/WorldClock.h"

#include <cmath>
#include <string>

namespace {

constexpr float kPi = 3.14159265f;

class AIStoneIdolTest : public SinkArena {
protected:
    void SetUp() override {
        SinkArena::SetUp();
        Param("StoneIdol", "MinDistToStomp", 0.0f);
        Param("StoneIdol", "MaxDistToStomp", 300.0f);
        Param("StoneIdol", "MinDistToThrowRock", 1000.0f);
        Param("StoneIdol", "MaxDistToThrowRock", 3000.0f);
        Param("StoneIdol", "DoNothingRadius", 300.0f);
        Param("StoneIdol", "MinTimeBetweenThrowRocks", 5.0f);
        Param("StoneIdol", "MinTimeBetweenAttacks", 1.0f);
        Param("StoneIdol", "MinStopFrame", 2.9f);
        Param("StoneIdol", "MaxStopFrame", 7.9f);
        idol = Idol("Idol1", 0, 2000);
        Engaging(idol);
        Steps(1);
    }
    cAICharStChaseStoneIdol* Chase() {
        return dynamic_cast<cAICharStChaseStoneIdol*>(idol->FindSubComponent("CHASE STONE IDOL STATE CHAR", false, 15));
    }
    void Place(cEntity* e, float x, float y, float z) { e->SetPosition(V3D(x, y, z)); }
    // The walk cycle on a fixed frame.
    void WalkOnFrame(int frame) {
        cActionMove* walk = idol->GetWalkChar()->FindActionByName("Walk");
        walk->AnmFPS = 0.0f;
        walk->FirstFrame = frame;
        Put(idol, "Walk");
    }
    cAIStoneIdol* idol = nullptr;
};

TEST_F(AIStoneIdolTest, DescriptionsStatesAndFactory) {
    for (const char* d : {"STONE IDOL CHAR", "ENEMY CHAR"}) {
        const char* desc = d;
        EXPECT_TRUE(idol->IsThisYourDesc(&desc)) << d;
    }
    EXPECT_FALSE(idol->canJoinAttacks);
    EXPECT_TRUE(idol->bInvulnerableToFairy && idol->bInvulnerableToBerserkFairy);
    stChaseParams chase;
    chase.Set(player, 0, 300, 1, 3, true);
    stGoToParams goTo;
    stOrientPointParams orient;
    const struct {
        const char* desc;
        void* params;
        const char* made;
    } rows[] = {{"GO TO STONEIDOL STATE CHAR", &goTo, "GO TO STONEIDOL STATE CHAR"},
                {"GO TO ENEMY STATE CHAR", &goTo, "GO TO STONEIDOL STATE CHAR"},
                {"GO TO CHAR STATE", &goTo, "GO TO STONEIDOL STATE CHAR"},
                {"CHASE ENEMY STATE CHAR", &chase, "CHASE STONE IDOL STATE CHAR"},
                {"CHASE STONE IDOL STATE CHAR", &chase, "CHASE STONE IDOL STATE CHAR"},
                {"ORIENT POINT ENEMY STATE CHAR", &orient, "ORIENT POINT STONE IDOL STATE CHAR"}};
    for (const auto& r : rows) {
        const char* desc = r.desc;
        cAIComponent* s = idol->CreateState(&desc, r.params, idol);
        ASSERT_NE(s, nullptr) << r.desc;
        EXPECT_STREQ(s->GetDesc(), r.made) << r.desc;
        delete s;
    }
    const char* cls = nullptr;
    sCreateAIRequest req;
    req.behaviour = "StoneIdol";
    cWalkCharEntity* w = Walker("Idol9", "StoneIdol", 300, 0, 500);
    EXPECT_EQ(CreateAIFor(w, req, &cls), CREATE_AI_CREATED);
    EXPECT_NE(dynamic_cast<cAIStoneIdol*>(w->GetAIChar()), nullptr);
}

// Facing -z, a direction turned by a towards +x has the side "Left".
TEST_F(AIStoneIdolTest, TurnChoiceByAngleAndSide) {
    idol->ChaseToStomp();
    cAICharStChaseStoneIdol* chase = Chase();
    ASSERT_NE(chase, nullptr);
    const struct {
        V3D direction;
        const char* turn; // "" none
    } cases[] = {
        {V3D(std::sin(3 * kPi / 8), 0, -std::cos(3 * kPi / 8)), "Turn45Left"},
        {V3D(-std::sin(3 * kPi / 8), 0, -std::cos(3 * kPi / 8)), "Turn45Right"},
        {V3D(std::sin(3 * kPi / 8 - 0.001f), 0, -std::cos(3 * kPi / 8 - 0.001f)), ""},
        {V3D(1, 0, 0), "Turn90Left"},
        {V3D(-1, 5, 0), "Turn90Right"}, // the height is dropped after normalising
        {V3D(std::sin(2 * kPi / 3), 0, -std::cos(2 * kPi / 3)), "Turn180"},
        {V3D(0, 0, 1), "Turn180"},
        {V3D(0, 1, 0), ""},
        {V3D(0, -1, 0), ""},
    };
    for (const auto& c : cases) {
        Put(idol, "Relax");
        sWalkCharControl* control = chase->GetControl();
        control->HRot = 0.4f;
        const bool turned = chase->ChooseTurn(c.direction, 0.0f);
        EXPECT_EQ(turned, *c.turn != 0) << c.turn << " " << c.direction.x << "," << c.direction.z;
        if (*c.turn) {
            EXPECT_EQ(Action(idol), c.turn);
            EXPECT_EQ(control->HRot, 0.0f);
        } else {
            EXPECT_EQ(Action(idol), "Relax");
        }
    }
    // Ignoring the animation's rotation: no turn.
    chase->m_ignoreAnimRot = true;
    EXPECT_FALSE(chase->ChooseTurn(V3D(1, 0, 0), 0.0f));
}

TEST_F(AIStoneIdolTest, AMissingTurnChangesNothingAndTurnNamesFollowTheSet) {
    cActClass* bare = RegisterActClass("BareIdol");
    bare->DefAction = bare->CreateAction("Relax");
    bare->CreateAction("Walk");
    cWalkCharEntity* w = Walker("Idol2", "BareIdol", 500, 0, 2000);
    auto* other = new cAIStoneIdol(w, nullptr, "StoneIdol");
    w->SetAIChar(other);
    stChaseParams p;
    p.Set(player, 0, 300, 1, 3, true);
    const char* desc = "CHASE STONE IDOL STATE CHAR";
    cAIComponent* s = other->CreateState(&desc, &p, other);
    auto* chase = dynamic_cast<cAICharStChaseStoneIdol*>(s);
    ASSERT_NE(chase, nullptr);
    chase->GetControl()->HRot = 0.4f;
    chase->GetControl()->VRot = 0.2f;
    EXPECT_FALSE(chase->ChooseTurn(V3D(1, 0, 0), 0.0f));
    EXPECT_EQ(chase->GetControl()->HRot, 0.4f);
    EXPECT_EQ(chase->GetControl()->VRot, 0.2f);
    EXPECT_EQ(Action(other), "Relax");
    // The five names count as turns in place after the action set's name only.
    for (const char* n : {"Turn180", "Turn90Left", "Turn90Right", "Turn45Left", "Turn45Right"})
        EXPECT_TRUE(chase->IsTurnInPlaceAnim(n)) << n;
    EXPECT_FALSE(chase->IsTurnInPlaceAnim("Turn45"));
    w->SetActionSet("Heavy");
    EXPECT_TRUE(chase->IsTurnInPlaceAnim("HeavyTurn45Left"));
    EXPECT_FALSE(chase->IsTurnInPlaceAnim("Turn45Left"));
    delete s;
}

// Throw mode: inside "DoNothingRadius" nothing; between it and
// "MinDistToThrowRock", or too soon after a throw, back to stomp mode; far
// enough and rested, a throw. Heights play no part.
TEST_F(AIStoneIdolTest, ThrowDecisionByGroundDistanceAndPause) {
    const struct {
        float z, playerY, sinceThrow;
        int mode;
        const char* action;
    } cases[] = {
        {200, 0, 100, cAIStoneIdol::MODE_THROW, "Relax"},   {200, 3000, 100, cAIStoneIdol::MODE_THROW, "Relax"},
        {600, 0, 100, cAIStoneIdol::MODE_STOMP, "Relax"},   {600, 3000, 100, cAIStoneIdol::MODE_STOMP, "Relax"},
        {2000, 0, 1, cAIStoneIdol::MODE_STOMP, "Relax"},    {2000, 0, 100, cAIStoneIdol::MODE_THROW, "Throw"},
        {1000, 0, 5, cAIStoneIdol::MODE_THROW, "Throw"},
    };
    Steps(600); // enough game time for the pauses
    for (const auto& c : cases) {
        Put(idol, "Relax");
        idol->ChaseToThrowRock();
        ASSERT_EQ(idol->attackModeKind, cAIStoneIdol::MODE_THROW);
        Place(idol->GetEntity(), 0, 0, c.z);
        Place(player, 0, c.playerY, 0);
        idol->lastThrowTime = GetWorldTime() - c.sinceThrow;
        idol->AttackStep();
        EXPECT_EQ(idol->attackModeKind, c.mode) << c.z << " " << c.playerY << " " << c.sinceThrow;
        EXPECT_EQ(Action(idol), c.action) << c.z << " " << c.playerY << " " << c.sinceThrow;
    }
    // Stomp mode stomps, wherever the player stands.
    idol->ChaseToStomp();
    Put(idol, "Relax");
    idol->AttackStep();
    EXPECT_EQ(Action(idol), "Stomp");
}

// The decision itself: only from "Relax", only with the player dead ahead,
// only after the pause; always answering true.
TEST_F(AIStoneIdolTest, AttackDecisionGates) {
    Steps(120);
    idol->ChaseToStomp();
    Place(idol->GetEntity(), 0, 0, 500);
    idol->GetWalkChar()->SetAngles(V3D(0, 0, 0)); // facing -z, the player ahead
    Put(idol, "Walk");
    EXPECT_TRUE(idol->OnChaseThink(nullptr));
    EXPECT_EQ(Action(idol), "Walk");
    Put(idol, "Relax");
    idol->GetWalkChar()->SetAngles(V3D(0, 0.01f, 0));
    EXPECT_TRUE(idol->OnChaseThink(nullptr));
    EXPECT_EQ(Action(idol), "Relax");
    idol->GetWalkChar()->SetAngles(V3D(0, 0, 0));
    idol->fLastAttackTimeStamp = GetWorldTime() - 0.5f;
    EXPECT_TRUE(idol->OnChaseThink(nullptr));
    EXPECT_EQ(Action(idol), "Relax");
    idol->fLastAttackTimeStamp = GetWorldTime() - 2.0f;
    EXPECT_TRUE(idol->OnChaseThink(nullptr));
    EXPECT_EQ(Action(idol), "Stomp");
    EXPECT_EQ(idol->fLastAttackTimeStamp, GetWorldTime());
}

TEST_F(AIStoneIdolTest, StopsOnlyInTheWalkCyclesWindow) {
    idol->ChaseToStomp();
    cAICharStChaseStoneIdol* chase = Chase();
    ASSERT_NE(chase, nullptr);
    for (int frame = 0; frame <= 10; ++frame) {
        WalkOnFrame(frame);
        EXPECT_EQ(chase->CanStopNow(), frame >= 2 && frame <= 7) << frame;
    }
    Put(idol, "Relax");
    EXPECT_FALSE(chase->CanStopNow());
}

// Approaching with the gap below mid it walks on until the window; it never
// backs off, and the gap counts heights.
TEST_F(AIStoneIdolTest, RangeControlNeverBacksOff) {
    idol->ChaseToStomp(); // window 0..300, mid 150
    cAICharStChaseStoneIdol* chase = Chase();
    ASSERT_NE(chase, nullptr);
    chase->m_moveSpeed = 0.7f;
    Place(idol->GetEntity(), 0, 0, 100);
    chase->m_moveMode = 1;
    Put(idol, "Relax");
    chase->KeepDistance();
    EXPECT_EQ(chase->m_moveMode, 1);
    EXPECT_EQ(chase->GetControl()->Walk, 0.7f);
    WalkOnFrame(4);
    chase->KeepDistance();
    EXPECT_EQ(chase->m_moveMode, 0);
    EXPECT_EQ(chase->GetControl()->Walk, 0.0f);
    // Closer than the near distance: still no backing off.
    Place(idol->GetEntity(), 0, 0, 10);
    chase->KeepDistance();
    EXPECT_EQ(chase->m_moveMode, 0);
    EXPECT_GE(chase->GetControl()->Walk, 0.0f);
    // Right above the player but 2000 higher: far, so it walks.
    Place(idol->GetEntity(), 0, 2000, 100);
    chase->KeepDistance();
    EXPECT_EQ(chase->m_moveMode, 1);
    // A mode 2 set elsewhere is left for mode 0 inside the window only.
    Place(idol->GetEntity(), 0, 0, 330); // a body gap between mid and far
    chase->m_moveMode = 2;
    Put(idol, "Relax");
    chase->KeepDistance();
    EXPECT_EQ(chase->m_moveMode, 2);
    WalkOnFrame(5);
    chase->KeepDistance();
    EXPECT_EQ(chase->m_moveMode, 0);
}

TEST_F(AIStoneIdolTest, ScriptMethodsSwitchTheMode) {
    for (const char* m : {"OnAfterThrow", "OnAfterStomp", "Recover"})
        EXPECT_EQ(idol->CallFunction(m, nullptr, nullptr), 1) << m;
    EXPECT_EQ(Call(idol, "OnAfterStomp"), 0);
    EXPECT_EQ(idol->attackModeKind, cAIStoneIdol::MODE_THROW);
    ASSERT_NE(Chase(), nullptr);
    stChaseParams p;
    Chase()->GetParams(&p);
    EXPECT_EQ(p.fMinDist, 1000.0f);
    EXPECT_EQ(p.fMaxDist, 3000.0f);
    // "Recover" with arguments is not the idol's.
    Call(idol, "Recover", {1.0f});
    EXPECT_EQ(idol->attackModeKind, cAIStoneIdol::MODE_THROW);
    EXPECT_EQ(Call(idol, "Recover"), 0);
    EXPECT_EQ(idol->attackModeKind, cAIStoneIdol::MODE_STOMP);
    Steps(60);
    EXPECT_EQ(Call(idol, "OnAfterThrow"), 0);
    EXPECT_EQ(idol->lastThrowTime, GetWorldTime());
    EXPECT_EQ(idol->attackModeKind, cAIStoneIdol::MODE_STOMP);
}

} // namespace

// The reaper: its chase without collision, `iColor`, the counter-attack's
// gates, the half of its turns that start at once and the strafe that
// stands after a blocked side.
#include "AI/Specific/AIFactory.h"
#include "CrewArena.h"

#include <cfloat>

namespace {

class AIReaperTest : public CrewArena {
protected:
    void SetUp() override {
        CrewArena::SetUp();
        reaper = Reaper("Reaper1", 0, 150);
        Steps(1);
    }
    cAIReaper* reaper = nullptr;
};

TEST_F(AIReaperTest, ChaseWithoutCollisionAndFactory) {
    ASSERT_TRUE(reaper->StartChase());
    EXPECT_TRUE(Runs(reaper, "CHASE REAPER STATE CHAR"));
    EXPECT_EQ(reaper->GetWalkChar()->GetGhostTime(), FLT_MAX);
    stChaseParams p;
    dynamic_cast<cAICharStChase*>(reaper->GetStateController()->GetState())->GetParams(&p);
    EXPECT_EQ(p.fMinDist, 400.0f);
    EXPECT_GE(p.fMaxDist, 700.0f);
    EXPECT_LE(p.fMaxDist, 1200.0f);
    EXPECT_EQ(reaper->GetChaseRange(), 50.0f + 700.0f);
    int color = 0;
    EXPECT_TRUE(reaper->AccessInt("iColor", &color, false));
    EXPECT_EQ(color, 0);
    // The factory makes it while the later content is off.
    const char* cls = nullptr;
    sCreateAIRequest r;
    r.behaviour = "Reaper";
    cWalkCharEntity* w = Walker("Reaper9", "Reaper", 900, 0, 500);
    EXPECT_EQ(CreateAIFor(w, r, &cls), CREATE_AI_CREATED);
    EXPECT_NE(dynamic_cast<cAIReaper*>(w->GetAIChar()), nullptr);
}

// A non-zero iColor attacks whatever the attack table and its state say.
TEST_F(AIReaperTest, ColorAttacksWhateverTheTableSays) {
    cAIAttackParamsTable::GetInstance()->SetParams("Reaper", 0, 1, 1, 1, 100.0f);
    EXPECT_FALSE(reaper->CanAttackNow());
    int color = 3;
    reaper->AccessInt("iColor", &color, true);
    EXPECT_TRUE(reaper->CanAttackNow());
}

// The counter ("Attackb") needs an engaged reaper that is not attacking, a
// close approach and attackers not held back.
TEST_F(AIReaperTest, CounterAttackGates) {
    Engaging(reaper);
    ASSERT_TRUE(reaper->StartChase());
    cAIComponent* chase = reaper->GetStateController()->GetState();
    ASSERT_NE(chase, nullptr);
    Steps(2);
    chase = reaper->GetStateController()->GetState();
    ASSERT_EQ(chase->GetStatus(), AI_STATUS_ACTIVE);
    reaper->GetEntity()->SetPosition(V3D(0, 0, 150));
    player->SetPosition(V3D(0, 0, 0));
    EXPECT_FALSE(reaper->OnChaseThink(nullptr));
    reaper->bIsAttacking = true;
    EXPECT_TRUE(reaper->OnChaseThink(chase));
    EXPECT_NE(Action(reaper), "Attackb");
    reaper->bIsAttacking = false;
    cAITeamManager::GetInstance()->StopAttackers();
    EXPECT_TRUE(reaper->OnChaseThink(chase));
    EXPECT_NE(Action(reaper), "Attackb");
    cAITeamManager::GetInstance()->RestoreAttackers();
    player->SetPosition(V3D(0, 0, -2000));
    EXPECT_TRUE(reaper->OnChaseThink(chase)) << "too far";
    player->SetPosition(V3D(0, 0, 0));
    EXPECT_FALSE(reaper->OnChaseThink(chase));
    EXPECT_EQ(Action(reaper), "Attackb");
}

// Half of the granted turns start the chase do-action at once.
TEST_F(AIReaperTest, HalfOfTheTurnsStartAtOnce) {
    Engaging(reaper);
    int started = 0;
    for (int i = 0; i < 200; ++i) {
        reaper->attackMode = false;
        started += reaper->BeginAttackTurn();
    }
    EXPECT_GT(started, 70);
    EXPECT_LT(started, 130);
}

// A side found blocked stands the reaper still; the next draw comes after a
// redraw timer of 2.8 to 3.0 s. A free side strafes at full speed.
TEST_F(AIReaperTest, FailedStrafeStands) {
    ASSERT_TRUE(reaper->StartChase());
    auto* chase = dynamic_cast<cAICharStChaseReaper*>(reaper->GetStateController()->GetState());
    ASSERT_NE(chase, nullptr);
    EXPECT_EQ(chase->redrawPeriod, 4.0f);
    for (int i = 0; i < 10; ++i) {
        crew::Solid() = true;
        crew::Wall() = true;
        chase->strafeMode = AI_SIDE_RIGHT;
        chase->redrawTimer = 0.0f;
        chase->m_moveMode = 0;
        chase->ChaseStep();
        EXPECT_EQ(chase->strafeMode, 0);
        EXPECT_GE(chase->redrawTimer, 2.8f);
        EXPECT_LE(chase->redrawTimer, 3.0f);
        EXPECT_EQ(chase->GetControl()->Str, 0.0f);
    }
    crew::Solid() = false;
    crew::Wall() = false;
    chase->strafeMode = AI_SIDE_LEFT;
    chase->redrawTimer = 0.0f;
    chase->ChaseStep();
    EXPECT_EQ(chase->GetControl()->Str, -1.0f);
}

} // namespace

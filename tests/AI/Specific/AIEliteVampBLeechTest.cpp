// The second elite vampire's scripted phases: the leech's absorbed damage,
// its two thresholds with and without lycanthropes, the final hit, the
// player's fixed spot and the return of the player's control, its recovery,
// its crazy refusals and where it comes back after a leech.
#include "EliteVampArena.h"

#include "Global/Sched/SchedFunctorManager.h"

#include <cmath>

namespace {

class AIEliteVampBLeechTest : public EliteVampArena {
protected:
    void SetUp() override {
        EliteVampArena::SetUp();
        Param("EliteVampB", "NeedToDrainThresholdPercent", 50.0f);
        Param("EliteVampB", "CrazyThresholdPercent", 20.0f);
        Param("EliteVampB", "LeechDamageTolerance", 10.0f);
        Param("EliteVampB", "TimeCrazyByPlayer", 5.0f);
        Param("EliteVampB", "AfterCrazyRestorePercent", 40.0f);
        v = VampB(0, 700);
        Engaging(v);
    }
    // A blow of the player: the life falls by n, then the vampire hears of it.
    void Hit(int n) {
        cWalkCharEntity* w = v->GetWalkChar();
        w->SetLife(w->GetLife() - n);
        v->OnDamage(n, "Kestrel");
    }
    static V3D PosOf(const cEntity* e) {
        V3D p;
        e->GetPosition(&p);
        return p;
    }
    cAIEliteVampB* v = nullptr;
};

TEST_F(AIEliteVampBLeechTest, WhileLeechingHitsAreAbsorbed) {
    v->Leeching = true;
    v->leechTolerance = 20.0f;
    Hit(30);
    EXPECT_EQ(Life(v), 1000);
    EXPECT_EQ(v->leechTolerance, -10.0f);
    EXPECT_EQ(Action(v), "LeechHit");
    Play(v->GetWalkChar(), "Relax");
    Hit(5);
    EXPECT_EQ(Life(v), 1000);
    EXPECT_EQ(Action(v), "LeechHit") << "every further hit plays it again";
}

TEST_F(AIEliteVampBLeechTest, ThresholdsWithAndWithoutLycanthropes) {
    // None alive, between the crazy (200) and the drain (500) thresholds: ordinary damage.
    SetLife(v, 520);
    Hit(120);
    EXPECT_EQ(Life(v), 400);
    EXPECT_FALSE(v->FirstLeechDone);
    EXPECT_EQ(Calls(), "EliteVampB.UpdateAliveLycans(EVB);");
    // With lycanthropes: clamped to the drain threshold, and the first trip to one of them.
    v->AliveLycans = 2;
    SetLife(v, 520);
    Hit(70);
    EXPECT_EQ(Life(v), 500);
    EXPECT_TRUE(v->FirstLeechDone);
    EXPECT_EQ(Action(v), "FirstLeech");
    EXPECT_EQ(Calls(), "EliteVampB.UpdateAliveLycans(EVB);EliteVampB.TeleportToLycanPos(EVB);"
                       "Kestrel.IgnoreUsrControl();");
    EXPECT_EQ(PosOf(player), cAIEliteVampB::kPlayerSpot);
    ASSERT_NE(v->GetReturnControlFunctor(), nullptr);
    ISchedFunctor* pending = v->GetReturnControlFunctor();
    // The next threshold leeches: the player is held, the budget is 10 % of the full life.
    Hit(10);
    EXPECT_EQ(Life(v), 500);
    EXPECT_TRUE(v->Leeching);
    EXPECT_EQ(v->leechTolerance, 100.0f);
    EXPECT_FALSE(player->IsActive());
    EXPECT_EQ(Action(v), "LeechDisappear");
    EXPECT_EQ(v->GetReturnControlFunctor(), pending) << "one return of the control at a time";
    // Below the crazy threshold with none left: the final hit at the centre.
    v->Leeching = false;
    v->AliveLycans = 0;
    SetLife(v, 250);
    Calls();
    Hit(100);
    const int crazyLevel = int(1000.0f * (20.0f * 0.01f));
    EXPECT_EQ(Life(v), crazyLevel) << "single precision, truncated";
    EXPECT_TRUE(player->IsActive());
    EXPECT_TRUE(v->bIsCrazy);
    EXPECT_EQ(v->iCrazyState, 0);
    EXPECT_EQ(GetInt("ScorerBossInvulnerable"), 1);
    EXPECT_EQ(PosOf(v->GetEntity()), v->arenaCentre);
    EXPECT_NEAR(std::sqrt(PosOf(player).x * PosOf(player).x + PosOf(player).z * PosOf(player).z), 800.0f, 0.5f);
    // Crazy by the player's hand, the damage is ordinary: the player may finish it.
    v->GetWalkChar()->SetInvulnerable(false);
    Hit(150);
    EXPECT_EQ(Life(v), crazyLevel - 150);
}

TEST_F(AIEliteVampBLeechTest, ThePlayersFixedSpotAndTheReturnOfTheControl) {
    EXPECT_EQ(Call(v, "TeleportPlayerToCenter", {0.0f}), 0);
    EXPECT_EQ(PosOf(player), cAIEliteVampB::kPlayerSpot);
    EXPECT_EQ(v->GetReturnControlFunctor(), nullptr) << "0 schedules nothing";
    EXPECT_EQ(Calls(), "Kestrel.IgnoreUsrControl();");
    const int before = CSchedFunctorManager::GetInstance()->GetPendingCount();
    Call(v, "TeleportPlayerToCenter", {std::nanf("")});
    EXPECT_EQ(Calls(), "") << "a non-finite number moves nobody";
    // Scheduled: the control comes back on the first call once the player's control listens again.
    player->GetControl().SetIgnoreUserControl(true);
    Call(v, "TeleportPlayerToCenter", {1.0f});
    ASSERT_NE(v->GetReturnControlFunctor(), nullptr);
    EXPECT_EQ(CSchedFunctorManager::GetInstance()->GetPendingCount(), before + 1);
    // Out of view and still ignoring the user: it waits.
    v->ReturnControlToPlayer();
    EXPECT_TRUE(player->GetControl().IgnoreUserControl);
    ASSERT_NE(v->GetReturnControlFunctor(), nullptr);
    // Once the player's control listens again it ends itself.
    player->GetControl().SetIgnoreUserControl(false);
    Steps(31);
    EXPECT_EQ(v->GetReturnControlFunctor(), nullptr);
    EXPECT_EQ(CSchedFunctorManager::GetInstance()->GetPendingCount(), before);
}

TEST_F(AIEliteVampBLeechTest, RecoveryAndTheEndOfTheCrazyState) {
    SetLife(v, 600);
    Call(v, "RecoverFromCatch");
    EXPECT_EQ(Life(v), 600) << "above the restore level nothing changes";
    SetLife(v, 100);
    Call(v, "RecoverFromCatch");
    EXPECT_EQ(Life(v), 400);
    v->GetWalkChar()->SetInvulnerable(true);
    VampireArena::SetInt("ScorerBossInvulnerable", 1);
    Call(v, "OnCrazyEnd");
    EXPECT_FALSE(v->GetWalkChar()->IsInvulnerable());
    EXPECT_EQ(GetInt("ScorerBossInvulnerable"), 0);
}

TEST_F(AIEliteVampBLeechTest, CrazyRefusalsByCauseAndAction) {
    struct Case {
        const char* action;
        bool active, invulnerable;
        int cause;
        const char* refusal; // null: accepted
    } cases[] = {
        {"Relax", false, false, 2, "se esta teleportando"},
        {"AttackBoomInit", true, false, 2, "esta con el boomerang"},
        {"LeechHit", true, false, 2, "esta en morematicas"},
        {"FinalHit", true, false, 2, "un cansino con la holy cross"},
        {"FinalHit", true, false, 0, nullptr},
        {"Relax", true, true, 0, "esta invulnerable"},
        {"Relax", true, false, 2, nullptr},
    };
    for (const Case& c : cases) {
        cWalkCharEntity* w = v->GetWalkChar();
        w->SetActive(true);
        Force(w, c.action);
        w->SetActive(c.active);
        w->SetInvulnerable(c.invulnerable);
        lines.clear();
        EXPECT_EQ(v->CanGoCrazy(c.cause), c.refusal == nullptr) << c.action << " " << c.cause;
        if (c.refusal) {
            EXPECT_EQ(Count(c.refusal), 1) << c.action;
        }
    }
    // At the arena centre itself the protection does not refuse.
    cWalkCharEntity* w = v->GetWalkChar();
    w->SetActive(true);
    w->SetPosition(v->arenaCentre);
    EXPECT_TRUE(v->CanGoCrazy(0));
}

TEST_F(AIEliteVampBLeechTest, ComingBackBesideThePlayerOrAtTheCentre) {
    const float m = player->GetRadius() + v->GetWalkChar()->GetRadius() + 350.0f;
    // The centre far along +x: the first candidate (towards it) lies past the view's right edge.
    const float edge = ScreenEdgeX(player->GetFloorDist());
    v->arenaCentre = V3D(100000, 0, 0);
    Place(player, edge - 100.0f, 0);
    const V3D chosen = v->ChooseAppearPoint();
    EXPECT_NEAR(chosen.x, edge - 100.0f - m, 0.01f);
    EXPECT_NEAR(chosen.z, 0.0f, 0.01f);
    // In view: the first candidate.
    Place(player, 0, 0);
    EXPECT_NEAR(v->ChooseAppearPoint().x, m, 0.01f);
    // Walls everywhere: the arena centre.
    crew::Wall() = true;
    EXPECT_EQ(v->ChooseAppearPoint(), v->arenaCentre);
    crew::Wall() = false;
    // Vanishing after the leech, then the two steps of the return.
    v->arenaCentre = V3D(0, 0, 1000);
    v->Leeching = true;
    Calls();
    Call(v, "OnLeechingDisappear");
    cWalkCharEntity* w = v->GetWalkChar();
    EXPECT_FALSE(w->IsActive());
    EXPECT_FALSE(v->Leeching);
    EXPECT_EQ(v->catchStamp, GetWorldTime() + 5.0f);
    EXPECT_EQ(Calls(), "EliteVampB.MakeLycanVulnerable(EVB);EliteVampB.SetupOurMomentCam(EVB);");
    w->SetInvulnerable(true);
    Steps(301);
    EXPECT_TRUE(w->IsActive());
    EXPECT_FALSE(w->IsInvulnerable()) << "it rejoins the fight";
    EXPECT_NEAR(PosOf(w).z, m, 1.0f);
    Steps(7);
    EXPECT_EQ(Action(v), "Appear2");
    EXPECT_EQ(Calls(), "EliteVampB.CloseIronMaiden(EVB);EliteVampB.RestoreFreeCam(EVB);");
}

} // namespace

// The grave digger: the platforms broken once (never when born from a
// checkpoint), the close or far choice, the invocation's spacing, berserk
// and the crazy phase at the hall's spots, the refusals while invulnerable,
// the oven door and the key, and the tentacle at a hanging player.
#include "AI/Specific/AIEnemyShared.h"
#include "GraveArena.h"

#include <cmath>
#include <string>

namespace {

class AIGraveDiggerTest : public GraveArena {
protected:
    void SetUp() override {
        GraveArena::SetUp();
        // No boss of an earlier test (whose fixture made the HUD's boss name) is named.
        SetBossName("");
        player->SetPosition(V3D(0, 0, 0));
        for (auto [name, value] : {std::pair<const char*, float>{"FarAttackDistance", 500}, {"AttackRevaluationTime", 2},
                                   {"InvokeFrequency", 5}, {"DoorTime", 1}, {"BerserkLifeThreshold", 50},
                                   {"FirstCrazyThreshold", 40}, {"FirstCrazyTime", 2}, {"FirstCrazyRecoverLife", 60},
                                   {"AttackBackProb", 0.5f}, {"AttackBackFreq", 3}})
            Param("GraveDigger", name, value);
        digger = Digger("Gd", 0, 3000);
        // A new body takes its class's life at its first update.
        Steps(1);
    }
    void Relax() { Set(digger->GetWalkChar(), "Relax"); }
    // A blow as the game deals it: the body's update reports the damage.
    void Hit(int life) {
        cWalkCharEntity* w = digger->GetWalkChar();
        w->GetHitRecord().SetAttacker("Kestrel");
        w->SetLife(life);
        Steps(1);
    }
    cAIGraveDigger* digger = nullptr;
};

// The construction's settings, and "FirstAttack3" at the first free moment:
// once, the repeating call gone after it.
TEST_F(AIGraveDiggerTest, PlatformsBrokenOnce) {
    const char* d = "GRAVEDIGGER CHAR";
    EXPECT_TRUE(digger->IsThisYourDesc(&d));
    EXPECT_EQ(digger->attackBackRange, 250000.0f);
    EXPECT_EQ(digger->attackBackChance, 0.5f);
    EXPECT_STREQ(digger->extraAttackAction.c_str(), "Attack4");
    EXPECT_EQ(digger->GetEntityPosition().y, 100.0f);
    CSchedFunctorManager* sched = CSchedFunctorManager::GetInstance();
    const int pending = sched->GetPendingCount();
    // While it attacks the call waits for the next half second.
    Set(digger->GetWalkChar(), "Attack2");
    Steps(int(0.6f / STEP));
    EXPECT_EQ(Action(digger), "Attack2");
    Relax();
    Steps(int(0.5f / STEP));
    EXPECT_EQ(Action(digger), "FirstAttack3");
    EXPECT_EQ(sched->GetPendingCount(), pending - 1);
    Relax();
    Steps(int(1.0f / STEP));
    EXPECT_NE(Action(digger), "FirstAttack3");
}

// Born from a checkpoint within the first half second: never "FirstAttack3".
TEST_F(AIGraveDiggerTest, BornFromCheckPointNeverBreaks) {
    CSchedFunctorManager* sched = CSchedFunctorManager::GetInstance();
    const int pending = sched->GetPendingCount();
    EXPECT_EQ(Call(digger, "BornFromCheckPoint"), 0);
    EXPECT_TRUE(digger->bornFromCheckPoint);
    Steps(int(2.0f / STEP));
    EXPECT_NE(Action(digger), "FirstAttack3");
    EXPECT_EQ(sched->GetPendingCount(), pending - 1);
}

// A grave digger that goes takes its pending platform call with it.
TEST_F(AIGraveDiggerTest, GoneLeavesNoCall) {
    CSchedFunctorManager* sched = CSchedFunctorManager::GetInstance();
    const int pending = sched->GetPendingCount();
    digger->GetEntity()->Delete();
    Steps(1);
    EXPECT_EQ(sched->GetPendingCount(), pending - 1);
    Steps(int(1.0f / STEP));
}

// Close attacks only nearer than FarAttackDistance; exactly there, far ones.
TEST_F(AIGraveDiggerTest, FarAttackDistanceIsStrict) {
    for (auto [z, close] : {std::pair<float, bool>{500.0f, false}, {499.0f, true}}) {
        digger->GetEntity()->SetPosition(V3D(0, 0, z));
        digger->attackMode = true;
        digger->GetDoActionParams()->action = " ";
        Relax();
        digger->EvaluateAttackChoice();
        EXPECT_TRUE(digger->decisionPending) << z;
        EXPECT_EQ(digger->playerNotCovering, close) << z;
    }
    for (const char* busy : {"Attack3", "Invoke", "HitSoftFront", "FirstAttack3"}) {
        Set(digger->GetWalkChar(), busy);
        digger->EvaluateAttackChoice();
        EXPECT_FALSE(digger->decisionPending) << busy;
    }
}

// InvokeFrequency exactly elapsed since the last invocation allows the next;
// room must be free beside it.
TEST_F(AIGraveDiggerTest, InvokeFrequencyExactlyElapsed) {
    // Past the platforms' "FirstAttack3", which stamps the invocation too.
    Steps(60);
    Relax();
    const float since = GetWorldTime() - cAIStatisticsManager::GetInstance()->GetTimeStamp("LastInvoke");
    Param("GraveDigger", "InvokeFrequency", since + 0.01f);
    EXPECT_FALSE(digger->CanInvoke());
    Param("GraveDigger", "InvokeFrequency", since);
    EXPECT_TRUE(digger->CanInvoke());
    crew::Solid() = true;
    EXPECT_FALSE(digger->CanInvoke()) << "the level in the way";
    crew::Solid() = false;
    Set(digger->GetWalkChar(), "Attack");
    EXPECT_FALSE(digger->CanInvoke());
    // The invocation: the row of any reach, stamped.
    Relax();
    Engaging(digger);
    cAICharStChaseDoActionEnt* turn = Turn(digger);
    ASSERT_NE(turn, nullptr);
    digger->StartInvoke();
    stChaseDoActionParams r = Record(turn);
    EXPECT_STREQ(r.sAction.c_str(), "Invoke");
    EXPECT_FALSE(digger->CanInvoke());
}

// Berserk at exactly its threshold; the crazy phase only below its own: the
// life pinned there, both placed at the hall's spots facing away from the
// oven, the boss invulnerable; only hits during "WhipGdCatchWin2" hurt; the
// phase ends with "Actions.OnCrazySwitch" and "OnCrazyEnd" gives life back.
TEST_F(AIGraveDiggerTest, BerserkAndCrazyPhase) {
    Walker("Horno", "Horno", 1000, 0, 1920);
    digger->SetEnable(true);
    Hit(500);
    EXPECT_TRUE(digger->berserk);
    EXPECT_FALSE(digger->bIsCrazy);
    Hit(400);
    EXPECT_FALSE(digger->bIsCrazy);
    Hit(399);
    ASSERT_TRUE(digger->bIsCrazy);
    EXPECT_EQ(digger->iCrazyState, 0);
    EXPECT_EQ(Life(digger), 400);
    EXPECT_EQ(GetInt("ScorerBossInvulnerable"), 1);
    V3D at, p;
    digger->GetEntity()->GetPosition(&at);
    player->GetPosition(&p);
    EXPECT_EQ(at.x, 0.0f);
    EXPECT_EQ(at.z, 1920.0f);
    EXPECT_EQ(p.z, 1015.0f);
    const float yaw = std::atan2(0.0f - 1000.0f, 1920.0f - 1920.0f) - 3.1416f;
    const float turn = 2.0f * 3.14159265f;
    // Both are placed by their timed placements over a hundredth of a second,
    // which turn them as they land.
    for (cWalkCharEntity* w : {digger->GetWalkChar(), player}) {
        const sCharObjMove& move = w->GetCharObjMove();
        EXPECT_TRUE(move.Active) << w->GetName();
        EXPECT_FLOAT_EQ(move.Duration, 0.01f) << w->GetName();
        EXPECT_NEAR(std::remainder(move.TargetAng.y - yaw, turn), 0.0f, 1e-4f) << w->GetName();
    }
    Hit(380);
    EXPECT_EQ(Life(digger), 400) << "no harm outside the catch window";
    Set(digger->GetWalkChar(), "WhipGdCatchWin2");
    Hit(380);
    EXPECT_EQ(Life(digger), 380);
    EXPECT_FALSE(digger->PlayHitReaction(0, 1));
    Relax();
    Calls();
    Steps(int(2.2f / STEP));
    EXPECT_FALSE(digger->bIsCrazy);
    EXPECT_EQ(Life(digger), 380);
    EXPECT_EQ(Calls(), "Actions.OnCrazySwitch(Gd,0.0,0.0);");
    EXPECT_EQ(Call(digger, "OnCrazyEnd"), 0);
    EXPECT_EQ(Life(digger), 600);
    EXPECT_EQ(GetInt("ScorerBossInvulnerable"), 0);
}

// While the boss is invulnerable blindness and the metal goddess cannot make it crazy.
TEST_F(AIGraveDiggerTest, InvulnerableBossRefusesBlindness) {
    SetInt("ScorerBossInvulnerable", 1);
    EXPECT_FALSE(digger->CanGoCrazy(2));
    EXPECT_FALSE(digger->CanGoCrazy(5));
    EXPECT_EQ(Count("no se puede poner en crazy pq esta invulnerable"), 2);
    EXPECT_TRUE(digger->CanGoCrazy(1));
    SetInt("ScorerBossInvulnerable", 0);
    EXPECT_TRUE(digger->CanGoCrazy(2));
}

// The door stays open while a catch runs when its time is out, and closes on
// the first update after: the oven plays "Close", the key is released.
TEST_F(AIGraveDiggerTest, DoorWaitsForTheCatch) {
    cWalkCharEntity* oven = Walker("Horno", "Horno", 1000, 0, 1920);
    auto* key = static_cast<cObjEntity*>(world->CreateEntity("GraveDiggerKey", 0, 0, 1500, EntityType::Obj));
    key->SetAngles(V3D(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(Call(digger, "NotifyDoorOpening"), 0);
    bool open = false;
    EXPECT_TRUE(digger->AccessBool("doorIsOpened", &open, false));
    EXPECT_TRUE(open);
    Set(digger->GetWalkChar(), "WhipCatchGd");
    digger->SetStep(0.6f);
    digger->SetStep(0.6f);
    EXPECT_TRUE(digger->doorIsOpened);
    EXPECT_LT(digger->doorTime, 0.0f);
    Relax();
    digger->SetStep(0.01f);
    EXPECT_FALSE(digger->doorIsOpened);
    EXPECT_EQ(std::string(oven->GetActCtrl()->GetChannelActionName(0)), "Close");
    EXPECT_EQ(key->graveDiggerKey, 1);
    EXPECT_FLOAT_EQ(key->GetAngles().z, 0.0f);
    EXPECT_FLOAT_EQ(key->GetAngles().y, 0.2f);
    int flag = 0;
    EXPECT_TRUE(key->AccessInt("GraveDiggerKey", &flag, false));
    EXPECT_EQ(flag, 1);
}

// A player hanging from a wall gets "Attack4" with reach 1000 instead of a
// counter; a close player standing gets a counter.
TEST_F(AIGraveDiggerTest, TentacleAtAHangingPlayer) {
    Engaging(digger);
    digger->GetEntity()->SetPosition(V3D(0, 0, 250));
    Relax();
    cAICharStChaseDoActionEnt* turn = Turn(digger);
    ASSERT_NE(turn, nullptr);
    Set(player, "WallHang");
    digger->OnChaseDoActionThink(turn);
    stChaseDoActionParams r = Record(turn);
    EXPECT_STREQ(r.sAction.c_str(), "Attack4");
    EXPECT_EQ(r.fActMaxDist, 1000.0f);
    EXPECT_EQ(Action(digger), "Relax");
    Set(player, "Relax");
    digger->OnChaseDoActionThink(turn);
    EXPECT_TRUE(Action(digger) == "Attack" || Action(digger) == "Attack1") << Action(digger);
    // Stamina in use forbids the counter.
    Relax();
    SetInt("IsKestrelUsingStamina", 1);
    digger->CounterAttack();
    digger->FastTentacleAttack();
    EXPECT_EQ(Action(digger), "Relax");
}

} // namespace

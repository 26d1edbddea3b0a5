// The first elite vampire: its wave thresholds, its far-attack cycle and the
// close attack that replaces a far attack kept waiting, its boomerang cone,
// no dodges in the second wave, and its catch on the player's hard whip attack.
#include "EliteVampArena.h"

namespace {

// Fixture for tests that drive one vampire by setting its state directly, then calling its
// decision methods or script hooks and reading back the life, the action, the turn's record or the
// logged calls.
class AIEliteVampATest : public EliteVampArena {
protected:
    void SetUp() override {
        EliteVampArena::SetUp();
        // With a full life of 1000, these two percentages put the first wave's threshold at 500
        // and the second's near 200.
        Param("EliteVampA", "ToWave2ThresholdPercent", 50.0f);
        Param("EliteVampA", "ToKillThresholdPercent", 20.0f);
        Param("EliteVampA", "MinTimeBetweenBoomerang", 3.0f);
        Param("EliteVampA", "ReactTimeIfPlayerCovering", 2.0f);
        v = VampA(0, 700);
        Engaging(v);
    }
    // The life falls before OnDamage runs, so the handler sees the reduced life and has to raise
    // it again when a threshold must hold. The type goes into the hit record first because the
    // outcome depends on it.
    void Hit(int n, const char* type) {
        cWalkCharEntity* w = v->GetWalkChar();
        w->GetHitRecord().Type = type;
        w->SetLife(w->GetLife() - n);
        v->OnDamage(n, "Kestrel");
    }
    cAIEliteVampA* v = nullptr;
};

TEST_F(AIEliteVampATest, WaveThresholdsProtectAndCallTheWaveScripts) {
    // In wave 1, 520 - 100 = 420 lies under 500: a "Crystal" hit keeps the 420, while a "Sword"
    // hit is raised to 500. In wave 2 even the crystal's 150 is raised to the threshold. The last
    // row lands exactly on 500 and triggers nothing, so a threshold must be passed, not just
    // reached.
    struct Case {
        int wave, life, damage;
        const char* type;
        int expected;
        const char* call; // null: ordinary damage
    } cases[] = {
        {1, 520, 100, "Crystal", 420, "EliteVampA.LaunchWave1Morematic(EVA);"},
        {1, 520, 100, "Sword", 500, "EliteVampA.LaunchWave1Morematic(EVA);"},
        // single precision, truncated: 1000 x (20 x 0.01)
        {2, 250, 100, "Crystal", int(1000.0f * (20.0f * 0.01f)), "EliteVampA.LaunchWave2Morematic(EVA);"},
        {1, 600, 100, "Sword", 500, nullptr},
    };
    for (const Case& c : cases) {
        v->iWave = c.wave;
        SetLife(v, c.life);
        // The cases share one vampire: the flag and the call log are cleared so that no row reads
        // what the row before it left.
        SetInt("ScorerBossInvulnerable", 0);
        Calls();
        Hit(c.damage, c.type);
        EXPECT_EQ(Life(v), c.expected) << c.wave << " " << c.type;
        EXPECT_EQ(Calls(), c.call ? c.call : "") << c.wave << " " << c.type;
        EXPECT_EQ(v->GetWalkChar()->IsInvulnerable(), c.call != nullptr);
        EXPECT_EQ(GetInt("ScorerBossInvulnerable"), c.call ? 1 : 0);
    }
}

TEST_F(AIEliteVampATest, TheFarAttackCycleAdvancesEvenWhenAFarAttackGivesWay) {
    cAICharStChaseDoActionEnt* turn = Turn(v);
    ASSERT_NE(turn, nullptr);
    // The cycle has four steps; the fifth row is the first one again, which proves the wrap.
    const struct {
        const char* action;
        float minimum, maximum;
    } cycle[] = {{"AttackBoomInit", 1000, 1200}, {"AttackBoomInit", 1000, 1200}, {"AttackDash", 500, 800},
                 {"AttackBat", 1000, 5000},      {"AttackBoomInit", 1000, 1200}};
    for (const auto& c : cycle) {
        v->ChooseAttackAgainstCover();
        const stChaseDoActionParams r = Record(turn);
        EXPECT_STREQ(r.sAction.c_str(), c.action);
        EXPECT_EQ(r.fActMinDist, c.minimum);
        EXPECT_EQ(r.fActMaxDist, c.maximum);
    }
    // Five choices from index 0 over four steps leave 5 - 4 = 1.
    EXPECT_EQ(v->farAttackIndex, 1);
    // A queued boomerang that has not started within 5 s of think time gives way to a close attack.
    ASSERT_STREQ(v->GetDoActionParams()->action.c_str(), "AttackBoomInit");
    // One think step takes the wait to 4.95 + 0.1 = 5.05 s, just over the limit.
    v->farAttackWait = 4.95f;
    v->thinkStep = 0.1f;
    v->EvaluateAttackChoice();
    EXPECT_TRUE(v->decisionPending);
    EXPECT_TRUE(v->playerNotCovering) << "the close attack is forced";
    // EvaluateAttackChoice only marks the decision; the turn's record is read after this call,
    // which makes the choice.
    v->ChooseNextAction();
    const std::string close = Record(turn).sAction.c_str();
    EXPECT_TRUE(close == "Attack" || close == "Attack1") << close;
    EXPECT_EQ(v->farAttackIndex, 1) << "the cycle stays where the replaced attack left it";
}

TEST_F(AIEliteVampATest, TheConeIsTheOneHeldBeforeAnyThrow) {
    // The first point is the origin the radius is measured from: z = -3999 is 4999 units away from
    // z = 1000, and z = -4001 is 5001 away.
    v->SetWedge(V3D(0, 0, 1000), V3D(500, 0, 0), V3D(-500, 0, 0));
    EXPECT_EQ(Call(v, "IsBoomerangOutOfRange", {0.0f, 0.0f, 500.0f}), 0);
    EXPECT_FALSE(v->IsBoomerangOutOfRange(V3D(0, 0, 500)));
    EXPECT_FALSE(v->IsBoomerangOutOfRange(V3D(0, 0, -3999))) << "radius 5000 from the origin";
    EXPECT_TRUE(v->IsBoomerangOutOfRange(V3D(0, 0, -4001)));
}

TEST_F(AIEliteVampATest, NoDodgeInTheSecondWave) {
    v->iWave = 2;
    EXPECT_FALSE(v->Dodge(AI_SECTOR_FRONT, 0.0f, 0));
    EXPECT_FALSE(v->DodgeAttack(AI_SECTOR_FRONT, 0.0f, 0));
    EXPECT_EQ(Action(v), "Relax");
    // A refused dodge can still change the action: a running block is ended although the result is
    // false.
    Play(v->GetWalkChar(), "Block");
    EXPECT_FALSE(v->Dodge(AI_SECTOR_FRONT, 0.0f, 0));
    EXPECT_EQ(Action(v), "BlockEnd");
    // Back in the first wave, only the jump boomerang is left as a reason to refuse.
    v->iWave = 1;
    Play(v->GetWalkChar(), "AttackJumpBoom");
    EXPECT_FALSE(v->Dodge(AI_SECTOR_FRONT, 0.0f, 0)) << "nor during a jump boomerang";
}

TEST_F(AIEliteVampATest, TheCatchNeedsTheWhipAttackPastFrame37) {
    Place(v->GetEntity(), 0, 500);
    Play(player, "WhipHitHardFw");
    cActionMove* whip = RegisterActClass("Kestrel")->FindAction("WhipHitHardFw");
    // Only the action's first frame changes between the two checks, so 37 is still refused and 38
    // is the first value accepted.
    whip->FirstFrame = 37;
    EXPECT_FALSE(v->CanCatch());
    whip->FirstFrame = 38;
    EXPECT_TRUE(v->CanCatch());
    Place(v->GetEntity(), 0, 801);
    EXPECT_FALSE(v->CanCatch()) << "800 units at most";
    // Back in range, so the refusal that follows can only come from the player's action.
    Place(v->GetEntity(), 0, 500);
    Play(player, "Relax");
    EXPECT_FALSE(v->CanCatch()) << "only on the hard whip attack";
}

TEST_F(AIEliteVampATest, ScriptMembersAndTheJumpBoomerang) {
    int wave = 0;
    EXPECT_TRUE(v->AccessInt("iWave", &wave, false));
    EXPECT_EQ(wave, 1);
    bool used = true;
    EXPECT_TRUE(v->AccessBool("bHasUsedBoomerang", &used, true));
    Param("EliteVampA", "MinTimeBetweenJumpBoom", 2.0f);
    // A stamp 3 s old is past the 2 s wait, so the first call jumps and renews it; the second call
    // finds it fresh and leaves "Relax" alone.
    StampAged("EVALastBoomerangAttackOnAir", 3.0f);
    Call(v, "OnDuringDodge");
    EXPECT_EQ(Action(v), "AttackJumpBoomInit");
    Play(v->GetWalkChar(), "Relax");
    Call(v, "OnDuringDodge");
    EXPECT_EQ(Action(v), "Relax") << "the stamp was renewed";
    Call(v, "StartWave2");
    EXPECT_EQ(v->iWave, 2);
    // Called without an argument collection, each of these methods returns 1, where
    // IsBoomerangOutOfRange called with its three numbers returned 0.
    for (const char* m : {"OnBeforeThrowBoom", "OnAfterBoomAttack", "OnAfterDodge", "StartWave2", "OnDuringDodge",
                          "OnThrowBoomerang", "IsBoomerangOutOfRange", "OnCrazyEnd"})
        EXPECT_EQ(v->CallFunction(m, nullptr, nullptr), 1) << m;
}

} // namespace

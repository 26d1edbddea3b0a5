// The mechanical monster: the electric phase's segments and recharges, the
// crazy episode of the telekinesis phase, the attack kinds, and its pieces
// (the pull from the level's list, the wait, the throw and the report of a
// piece floating above it).
#include "AI/Specific/AIFactory.h"
#include "BossArena.h"

#include <lua.hpp>

#include <limits>
#include <string>
#include <vector>

namespace {

class AIMechanicalMTest : public BossArena {
protected:
    void SetUp() override {
        BossArena::SetUp();
        Param("MechanicalM", "NumRestEnergyElectPhase", 4);
        Param("MechanicalM", "PercRestEnergyElectPhase", 40);
        Param("MechanicalM", "CrazyPercTelekPhase", 30);
        Param("MechanicalM", "TimeCrazyTelekPhase", 5);
        Param("MechanicalM", "AfterCrazyPercTelekPhase", 50);
        Param("MechanicalM", "MaxNumObjToMagnet", 3);
        Param("MechanicalM", "DistObjToMagnet", 2000);
        mech = Enemy<cAIMechanicalM>("Mech", "MechanicalM", 0, 500);
        SetLife(mech, 1000);
        Engaging(mech);
        mech->OnActivate();
        Calls();
    }
    void Clear() {
        while (SteeringEntMechanicalMList().GetFirst())
            SteeringEntMechanicalMList().PopFront();
    }
    CSmartData* RechargePoint() {
        return Spot("Smart_PosRechargeMech", "recharge", "MechanicalM", 0, 1500, "Recharge");
    }
    cAIMechanicalM* mech = nullptr;
};

TEST_F(AIMechanicalMTest, DescriptionsStatesAndFactory) {
    for (const char* d : {"MECHANICAL_M CHAR", "ENEMY CHAR"}) {
        const char* desc = d;
        EXPECT_TRUE(mech->IsThisYourDesc(&desc)) << d;
    }
    EXPECT_EQ(mech->iRechargesTotal, 4);
    EXPECT_STREQ(mech->jumpAction.c_str(), "AttackAir");
    // Its chase and its attack turn both take the movement value 0.5, the
    // turning value of a turn in place (the chase's record gives 3.0).
    ASSERT_TRUE(mech->StartChase());
    EXPECT_TRUE(Runs(mech, "CHASE MECHANICALM STATE CHAR"));
    auto* chase = dynamic_cast<cAICharStMov*>(mech->FindSubComponent("CHASE MECHANICALM STATE CHAR", false, 15));
    ASSERT_NE(chase, nullptr);
    EXPECT_FLOAT_EQ(chase->m_defaultTurn, 0.5f);
    ASSERT_TRUE(mech->StartChase());
    for (const char* m : {"OnCrazyEnd", "OnPhase2", "GetPhase", "OnAfterAttack", "RecoverFromCatchLose",
                          "OnRechargeEnd", "OnElectrocutedEnd", "GetSmartDataRecharge", "ForceNearTypeAttack",
                          "SetVelNextAttack", "RemoveTelekObj", "InsertTelekObj", "OnAfterCreatePieceToThrow"})
        EXPECT_EQ(mech->CallFunction(m, nullptr, nullptr), 1) << m;
    const char* cls = nullptr;
    sCreateAIRequest r;
    r.behaviour = "MechanicalM";
    cWalkCharEntity* w = Walker("Mech9", "MechanicalM", 900, 0, 500);
    EXPECT_EQ(CreateAIFor(w, r, &cls), CREATE_AI_CREATED);
    EXPECT_NE(dynamic_cast<cAIMechanicalM*>(w->GetAIChar()), nullptr);
}

// In its attack turn the chase under the turn, which moves the body, turns
// it in place at the movement value 0.5, not at the record's 3.0.
TEST_F(AIMechanicalMTest, AttackTurnTurnsTheBodyAtItsMovementValue) {
    ASSERT_TRUE(mech->StartChaseDoAction());
    auto* turn = EnemyChaseDoAction(mech);
    ASSERT_NE(turn, nullptr);
    cAICharStChase* body = turn->GetChase();
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(turn->Activate());
    // Kestrel stands at its side, a quarter turn away.
    RegisterActClass("MechanicalM")->CreateAction("Turn90Left");
    mech->GetWalkChar()->SetAngles(V3D(0.0f, 1.5707964f, 0.0f));
    Play(mech->GetWalkChar(), "Turn90Left");
    body->SteerToTarget();
    EXPECT_FLOAT_EQ(std::fabs(body->GetControl()->HRot), 0.5f);
}

// Four segments of 250 through a fight: the first boundary launches the scene,
// later ones send the boss recharging; an electrocution spends a segment.
TEST_F(AIMechanicalMTest, SegmentsAndRecharges) {
    RechargePoint();
    struct Step {
        const char* what; // "hit", "electrocuted", "recharged"
        int lifeBefore;
        int lifeAfter;
        bool protectedAfter;
        int left;
        const char* calls;
    } steps[] = {
        {"hit", 700, 750, false, 4, "MechanicalM.LaunchFirstRechargeScene(Mech,100);"},
        {"hit", 740, 750, true, 4, "MechanicalM.OnGoToRechargeElectPhase(Mech);"},
        {"electrocuted", 0, 750, false, 3, ""},
        {"hit", 740, 740, false, 3, ""},
        {"hit", 490, 500, true, 3, "MechanicalM.OnGoToRechargeElectPhase(Mech);"},
        {"recharged", 0, 500, false, 3, ""},
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(n++);
        if (std::string(s.what) == "hit") {
            SetLife(mech, s.lifeBefore);
            mech->OnDamage(1000 - s.lifeBefore, "Kestrel");
        } else {
            EXPECT_EQ(Call(mech, std::string(s.what) == "electrocuted" ? "OnElectrocutedEnd" : "OnRechargeEnd"), 0);
            EXPECT_EQ(mech->GetAssignedSmartData(), nullptr);
            EXPECT_TRUE(mech->canJoinAttacks);
        }
        EXPECT_EQ(Life(mech), s.lifeAfter);
        EXPECT_EQ(mech->GetWalkChar()->IsInvulnerable(), s.protectedAfter);
        EXPECT_EQ(BossInvulnerable(), s.protectedAfter ? 1 : 0);
        EXPECT_EQ(mech->iRechargesLeft, s.left);
        EXPECT_EQ(Calls(), s.calls);
        if (s.protectedAfter) {
            EXPECT_NE(mech->GetAssignedSmartData(), nullptr);
            EXPECT_FALSE(mech->canJoinAttacks);
            EXPECT_STREQ(mech->GetWalkChar()->GetExtraSufix(), "Recharge");
            EXPECT_FALSE(mech->CanGoCrazy(0)) << "never crazy while recharging";
        }
    }
    int v = 0;
    EXPECT_TRUE(mech->AccessInt("NumPhaseGoToRestEnergy", &v, false));
    EXPECT_EQ(v, 3);
    EXPECT_TRUE(mech->AccessInt("TargetLifeToRestore", &v, false));
    EXPECT_EQ(v, (500 + 100) * 100 / 1000);
    EXPECT_TRUE(mech->AccessInt("TargetDeathLife", &v, false));
    EXPECT_EQ(v, 1);
}

// Life 1 counts every hit as a boundary; a run under way is not restarted;
// without a recharge point the boss is protected but stays where it is.
TEST_F(AIMechanicalMTest, LastLifeAndNoRechargePoint) {
    mech->bFirstRechargePending = false;
    SetLife(mech, 0);
    mech->OnDamage(50, "Kestrel");
    EXPECT_EQ(Life(mech), 1) << "it cannot die in the electric phase";
    EXPECT_TRUE(mech->GetWalkChar()->IsInvulnerable());
    EXPECT_EQ(mech->GetAssignedSmartData(), nullptr);
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(Result(mech, "GetSmartDataRecharge"), -1000) << "no value without a recharge point";
    RechargePoint();
    mech->OnDamage(50, "Kestrel");
    EXPECT_EQ(Life(mech), 1);
    cBaseScriptType* run = mech->GetAssignedSmartData();
    EXPECT_NE(run, nullptr);
    EXPECT_EQ(Calls(), "MechanicalM.OnGoToRechargeElectPhase(Mech);");
    mech->OnDamage(50, "Kestrel");
    EXPECT_EQ(mech->GetAssignedSmartData(), run);
    EXPECT_EQ(Calls(), "");
    // No segments at all: an ordinary hit, and the shares answer 0.
    Param("MechanicalM", "NumRestEnergyElectPhase", 0);
    mech->OnActivate();
    Call(mech, "OnRechargeEnd");
    SetLife(mech, 600);
    mech->OnDamage(50, "Kestrel");
    EXPECT_EQ(Life(mech), 600);
    int v = -1;
    EXPECT_TRUE(mech->AccessInt("TargetLifeToDecrease", &v, false));
    EXPECT_EQ(v, 0);
}

// The telekinesis phase: the crazy episode at 30 % runs once until the scripts end it.
TEST_F(AIMechanicalMTest, CrazyEpisodeOnce) {
    EXPECT_EQ(Result(mech, "GetPhase"), 0);
    Call(mech, "OnPhase2");
    EXPECT_EQ(Result(mech, "GetPhase"), 1);
    CSteeringEntMechanicalM* p = Piece("P0", 0, 0, 600);
    mech->HeldPieces().PushBack(p);
    SetLife(mech, 250);
    mech->OnDamage(50, "Kestrel");
    EXPECT_EQ(Life(mech), 300);
    EXPECT_TRUE(mech->bIsCrazy);
    EXPECT_TRUE(mech->bCrazyEpisodeDone);
    EXPECT_EQ(BossInvulnerable(), 1);
    EXPECT_TRUE(mech->HeldPieces().IsEmpty());
    EXPECT_EQ(Calls(), "MechanicalM.OnUnmagnetObject(Mech,P0,0,0,0);");
    SetLife(mech, 200);
    mech->OnDamage(50, "Kestrel");
    EXPECT_EQ(Life(mech), 200) << "no second episode";
    EXPECT_EQ(Call(mech, "OnCrazyEnd"), 0);
    EXPECT_FALSE(mech->bCrazyEpisodeDone);
    EXPECT_FALSE(mech->GetWalkChar()->IsInvulnerable());
    EXPECT_EQ(BossInvulnerable(), 0);
    EXPECT_EQ(Life(mech), 500);
}

// Close or far: the share thresholds, a forced close attack, the far attack
// after a magnet attack, and the block-break blow against a long block.
TEST_F(AIMechanicalMTest, AttackKinds) {
    Param("MechanicalM", "PercSpecialAttackElectPhase", 100);
    int close = 0;
    for (int i = 0; i < 200; ++i) {
        mech->ChooseAttackKind();
        close += mech->iFarAttackKind == cAIMechanicalM::FAR_NONE;
    }
    EXPECT_EQ(close, 0);
    mech->iForcedCloseAttack = 1;
    mech->ChooseAttackKind();
    EXPECT_EQ(mech->iFarAttackKind, cAIMechanicalM::FAR_NONE);
    mech->iForcedCloseAttack = -1;
    Param("MechanicalM", "PercSpecialAttackElectPhase", 0);
    int far = 0;
    for (int i = 0; i < 505; ++i) {
        mech->ChooseAttackKind();
        far += mech->iFarAttackKind == cAIMechanicalM::FAR_ELECTRIC;
    }
    EXPECT_GT(far, 0);
    EXPECT_LT(far, 20) << "far only when the draw is 0";
    // After a magnet attack with pieces held, the telekinesis kind throws.
    Call(mech, "OnPhase2");
    Param("MechanicalM", "PercElectVSTelekAttackTelekPhase", -1);
    mech->HeldPieces().PushBack(Piece("Held", 0, 0, 600));
    mech->bMagnetDone = true;
    mech->ChooseAttackKind();
    EXPECT_EQ(mech->iFarAttackKind, cAIMechanicalM::FAR_TELEKINESIS);
    EXPECT_FALSE(mech->bMagnetDone);
    EXPECT_FALSE(mech->bPiecesFound) << "no new pull with pieces held";
    EXPECT_EQ(mech->HeldPieces().GetCount(), 1u);
    cAICharStChaseDoActionEnt* s = Turn(mech);
    ASSERT_NE(s, nullptr);
    mech->ChooseAttackAgainstCover();
    EXPECT_STREQ(Record(s).sAction.c_str(), "AttackThrowInit");
    EXPECT_EQ(Record(s).fActMaxDist, 1250.0f);
    // Blocking for 2.5 s draws the block-break blow whatever the flag says.
    cAIStatisticsManager::GetInstance()->blockTime = 2.5f;
    mech->playerNotCovering = false;
    mech->iForcedCloseAttack = 2;
    mech->ChooseNextAction();
    EXPECT_STREQ(Record(s).sAction.c_str(), "Attack1");
    EXPECT_EQ(Record(s).fActMaxDist, 100.0f);
    EXPECT_EQ(mech->iForcedCloseAttack, -1);
    // A forced close attack by script; out of range or not finite, refused.
    EXPECT_EQ(Result(mech, "ForceNearTypeAttack", {3}), -1);
    EXPECT_EQ(Result(mech, "ForceNearTypeAttack", {-1}), -1);
    EXPECT_EQ(Result(mech, "ForceNearTypeAttack", {std::numeric_limits<float>::quiet_NaN()}), -1);
    EXPECT_EQ(Result(mech, "SetVelNextAttack", {std::numeric_limits<float>::infinity()}), -1000);
    EXPECT_EQ(mech->fNextAttackSpeed, -1.0f);
}

// The pull: three of five listed pieces from a random entry, wrapping.
TEST_F(AIMechanicalMTest, PullTakesListedPiecesInOrderFromARandomEntry) {
    Clear();
    std::vector<cEntity*> pieces;
    for (int i = 0; i < 5; ++i)
        pieces.push_back(Piece(("P" + std::to_string(i)).c_str(), 100.0f * float(i), 0, 600));
    SRand(77);
    const int start = int(unsigned(Rand()) % 5u);
    SRand(77);
    EXPECT_EQ(mech->MagnetObjectsInRange(2000.0f), 3);
    int k = 0;
    for (auto* node = mech->HeldPieces().GetFirst(); node; node = node->next, ++k)
        EXPECT_EQ(node->value, pieces[size_t((start + k) % 5)]) << k;
    // Nothing listed: nothing pulled.
    Clear();
    while (!mech->HeldPieces().IsEmpty())
        mech->HeldPieces().PopFront();
    EXPECT_EQ(mech->MagnetObjectsInRange(2000.0f), 0);
}

// A throw of two pieces throws both in order, empties the list and still ends
// the throw; the report of a piece above the boss is made once per change.
TEST_F(AIMechanicalMTest, ThrowAndReportAbove) {
    Call(mech, "OnPhase2");
    Clear();
    CSteeringEntMechanicalM* a = Piece("A", 0, 0, 700);
    CSteeringEntMechanicalM* b = Piece("B", 100, 0, 700);
    mech->MagnetObjectsInRange(2000.0f);
    ASSERT_EQ(mech->HeldPieces().GetCount(), 2u);
    mech->StartMagnetAttack();
    EXPECT_TRUE(a->IsActivated());
    EXPECT_TRUE(mech->bMagnetDone);
    EXPECT_EQ(Calls().find("MechanicalM.OnMagnetObject(Mech,"), 0u);
    mech->playerNotCovering = false;
    EXPECT_FALSE(mech->ArePiecesReady()) << "the boss waits for its pieces";
    // Bring the first held piece to its point above the boss.
    cEntity* first = mech->HeldPieces().GetFirst()->value;
    auto* held = static_cast<CSteeringEntMechanicalM*>(first);
    V3D at;
    mech->GetEntity()->GetPosition(&at);
    at.Add(held->GetOffset());
    first->SetPosition(at);
    held->ComputeSteeringForce(STEP);
    held->ComputeSteeringForce(STEP);
    ASSERT_TRUE(held->IsNear());
    mech->Think(STEP);
    mech->Think(STEP);
    EXPECT_EQ(Calls(), "MechanicalM.HasTelekObjAbove(Mech,1);");
    mech->ThrowObjects(nullptr);
    EXPECT_TRUE(mech->HeldPieces().IsEmpty());
    EXPECT_FALSE(a->IsActivated());
    EXPECT_TRUE(SteeringEntMechanicalMList().IsEmpty());
    EXPECT_EQ(Action(mech), "AttackThrowEnd");
    const std::string thrown = Calls();
    EXPECT_NE(thrown.find("MechanicalM.OnThrowObject(Mech," + std::string(first->GetName()) + ",nil,0);"),
              std::string::npos)
        << thrown;
    EXPECT_NE(thrown.find(",1);"), std::string::npos) << thrown;
    mech->Think(STEP);
    mech->Think(STEP);
    EXPECT_EQ(Calls(), "MechanicalM.HasTelekObjAbove(Mech,0);");
    // A script puts a piece back; a piece destroyed while held leaves the held list.
    sArgCollection args;
    cScriptArgsWriter(&args).WriteObject(b);
    EXPECT_EQ(mech->CallFunction("InsertTelekObj", &args, nullptr), 0);
    EXPECT_EQ(SteeringEntMechanicalMList().GetCount(), 1u);
    mech->MagnetObjectsInRange(2000.0f);
    ASSERT_EQ(mech->HeldPieces().GetCount(), 1u);
    delete b;
    EXPECT_TRUE(mech->HeldPieces().IsEmpty());
}

} // namespace

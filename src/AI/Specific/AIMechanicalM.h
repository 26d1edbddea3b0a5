// The mechanical monster ("MECHANICAL_M CHAR"): a boss fought in two phases.
// In the electric phase its life is cut into equal segments; each boundary
// it reaches holds its life there, protects it and sends it to its recharge
// point, and the level scripts decide whether the player electrocutes it
// meanwhile. In the telekinesis phase (switched on by "OnPhase2") it pulls
// the level's loose mechanical pieces to float above it and hurls them, and
// below its crazy threshold drops them all and goes crazy until the scripts
// let it recover. The piece handling lives in AIMechanicalMPieces.cpp.
#pragma once

#include "AI/AIMechanicalM.h"
#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyStates.h"

class cAICharStChaseDoActionEnt;

// The level's telekinesis object list: appends the mechanically steered
// entity of that name (any other name is ignored), or takes one piece out.
void AIInsertTelekObjMech(const char* name);
void AIRemoveTelekObj(cEntity* piece);

class cAIMechanicalM : public cAIEnemy, public cAIMechanicalMOwner {
public:
    static constexpr const char* kDesc = "MECHANICAL_M CHAR";
    enum { FAR_NONE = 0, FAR_ELECTRIC = 1, FAR_TELEKINESIS = 2 };

    cAIMechanicalM(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIMechanicalM() override;

    static bool IsClassDesc(const char* desc) { return desc && AIDescEquals(desc, kDesc); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && IsClassDesc(*desc)) || cAIEnemy::IsThisYourDesc(desc);
    }
    bool AccessInt(const char* name, int* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    bool OnActivate() override;
    void ReactToPreHit(const char* attacker, float time, const V3D& point, int dodgeValue, int extra) override;
    void OnDamage(int damage, const char* attacker) override;
    void OnDeath(const char* attacker) override;
    bool Think(float step) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    void DropSmartData() override {}
    void OnGoToOrientThink() override;
    void OnChaseDoActionThink(cAIComponent* state) override;
    cEntity* GetAttackTarget(void* parameters) override;
    bool StartChaseDoAction() override;
    bool StartBlock(int sector, float time) override;
    void EvaluateAttackChoice() override;
    void ChooseNextAction() override;
    void ChooseAttack() override;
    void ChooseAttackAgainstCover() override;
    bool IsChaseTargetInReach(cAIComponent* chaseState) override;
    const char* CrazyStartName() override { return "HitCrazyInit"; }
    const char* CrazyEndName() override { return bRecoveringFromCatch ? "Relax" : "HitCrazyEnd"; }
    bool CanGoCrazy(int kind) override;
    void SetSpecialState(bool on, int kind) override;
    bool CanEngage() override;
    bool CanAttackNow() override;
    bool BeginAttackTurn() override;
    bool StartChase() override;

    // What the pieces read.
    cEntity* GetPieceOwnerEntity() const override { return GetEntity(); }
    cBaseScriptType* GetPieceOwnerScriptObject() override { return this; }

    void ChooseAttackKind();
    void StartThrowAttack();
    bool StartBlockBreakAttack();
    cBaseScriptType* GetSmartDataRecharge() const;
    void FinishRecharge();
    void FinishElectrocuted();
    void RestoreAfterCrazy();
    bool ForceNearAttackType(int index);

    // The pieces (AIMechanicalMPieces.cpp).
    bool ArePiecesReady();
    int MagnetObjectsInRange(float distance);
    void StartMagnetAttack();
    void ThrowObjects(cAICharStChaseDoActionEnt* state);
    void UnmagnetAll();
    void ReleasePieceToThrow(cEntity* piece);
    void ReportHasTelekObjAbove(bool value);
    bool IsAnyHeldPieceAtBoss() const;
    CRntDList<cEntity*>& HeldPieces() { return GetGroup(); }

    // The life the entity's action class gives it (100 without one).
    int FullLife() const;
    // The electric phase's segment, 0 when the phase has no boundaries.
    int Segment() const;

    bool bCrazyEpisodeDone = false;
    bool bMagnetDone = false;
    int iForcedCloseAttack = -1;
    int iPhase = 0;
    bool bPiecesFound = false;
    bool bPiecesArrived = false;
    bool bRecoveringFromCatch = false;
    float fRechargeTimer = 0.0f;
    int iRechargesLeft = 0;
    int iRechargesTotal = 0;
    float fNextAttackSpeed = -1.0f;
    int iFarAttackKind = FAR_NONE;
    bool bHasPieceAbove = false;
    bool bFirstRechargePending = true;

private:
    // The movement value of the named state it just installed.
    void SetStateMoveValue(const char* desc);
    void WriteRow(const char* action, float maximum, bool clearsForced, float minimum = 0.0f);
    void FinishRechargeSteps();
    void DamageElectric(int damage, const char* attacker);
    bool IsProtected() const;
    void SetProtection(bool on);
};

class cAICharStChaseMechanicalM : public cAICharStChaseEnemy {
public:
    static constexpr const char* kDesc = "CHASE MECHANICALM STATE CHAR";
    cAICharStChaseMechanicalM(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseEnemy(entity, creator, params) {}
    ~cAICharStChaseMechanicalM() override = default;
    static bool IsClassDesc(const char* desc) { return desc && (AIDescEquals(desc, kDesc) || AIEnemyChaseDesc(desc)); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharStChaseEnemy::IsThisYourDesc(desc);
    }
    // The approach margin: the body radius plus 50.
    float GetShirkCheckDistance() const override;
    bool ChaseStep() override;
    void ChooseStrafeSide();
    void PlayRelaxCombat();

    int strafeSide = 0;
    float strafeTimer = 1.0f;
    float strafePeriod = 1.0f;
    float spareFactor = 0.5f;
};

// The butcher ("BUTCHER CHAR"): a heavy boss with three blows and whatever
// lies around its kitchen. It walks to bottles, knives and hams (smart
// objects named by their models), drinks from or throws the bottles, throws
// the knives, eats ham to heal and throws what is left, and wears up to three
// pieces of a broken cauldron as armour that frontal blows knock off. Below
// its helmet threshold it walks to its scene point and puts on a helmet;
// helmeted it ignores the player's attacks and only an airborne whip stuns it.
#pragma once

#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyStates.h"

class cObjEntity;

class cAIButcher : public cAIEnemy {
public:
    static constexpr const char* kDesc = "BUTCHER CHAR";

    cAIButcher(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIButcher() override;

    static bool IsClassDesc(const char* desc) { return desc && AIDescEquals(desc, kDesc); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && IsClassDesc(*desc)) || cAIEnemy::IsThisYourDesc(desc);
    }
    bool AccessBool(const char* name, bool* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    bool OnActivate() override;
    void ReactToPreHit(const char* attacker, float time, const V3D& point, int dodgeValue, int extra) override;
    void OnDamage(int damage, const char* attacker) override;
    void OnDeath(const char* attacker) override;
    bool Think(float step) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    bool TiredReaction() override;
    void DropSmartData() override;
    void BeforeSmartDataAction() override;
    void OnGoToOrientThink() override;
    float GetSmartDataActionLength() override { return 0.0f; }
    bool AttackBack() override;
    bool StartBlock(int sector, float time) override;
    void EvaluateAttackChoice() override;
    void ChooseAttack() override;
    void ChooseAttackAgainstCover() override;
    bool IsChaseTargetInReach(cAIComponent* chaseState) override;
    const char* CrazyStartName() override { return "HitCam"; }
    const char* CrazyEndName() override { return bRecoveringFromCatch ? "Relax" : "StunnedEnd"; }
    bool CanGoCrazy(int kind) override;
    bool CanAttackNow() override;
    bool BeginAttackTurn() override;
    bool StartChase() override;

    // The model names of what it carries.
    bool IsCarrying(const char* model) const;
    bool IsCarryingBottle() const { return IsCarrying("butcherbotella") || IsCarrying("butcherbotellab"); }
    bool IsCarryingKnife() const { return IsCarrying("butcherknife") || IsCarrying("butcherknifeb"); }
    bool IsCarryingHam() const { return IsCarrying("butcherjamon"); }
    bool IsGoingToUnpickedSmartData();
    void SetAttack0();
    void PutOnHelmet();
    void DropCarried();
    void PutOnArmourPiece();
    bool TakeOffArmourPiece();
    void KnockOffArmour(int count);
    int ModifyDamage(cEntity* attacker, float damage);
    void CauldronCrash();
    void RenderHam(cObjEntity* ham);
    void EatHam();
    cBaseScriptType* FindHam() const;
    void CrazyReposition();
    void OnButcherHitted(const char* attacker, const char* hitType);
    void HelmetTaunt(float step);
    // The life the entity's action class gives it (100 without one).
    int FullLife() const;

    bool bStunnedByWhip = false;
    bool bWithHelmet = false;
    bool bWantsHam = false;
    int iBottleDrinks = 0;
    int iHamStage = 0;
    int iPreviousHamStage = 0;
    bool bEatingRequested = false;
    int iMissingArmour[3] = {0, 1, 2};
    int iWornArmour[3] = {0, 1, 2};
    int iMissingCount = 0;
    int iWornCount = 3;
    int iArmourIndex = 2;
    bool bRecoveringFromCatch = false;
    int iArmourDamage = 0;
    bool bHamEatenUp = false;
    float fHelmetTauntTimer = 0.0f;

private:
    void WriteRow(const char* action, float maximum);
    void WearCode(int code);
    bool IsAtHelmetScenePoint() const;
};

class cAICharStChaseButcher : public cAICharStChaseEnemy {
public:
    static constexpr const char* kDesc = "CHASE BUTCHER STATE CHAR";
    cAICharStChaseButcher(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseEnemy(entity, creator, params) {}
    ~cAICharStChaseButcher() override = default;
    static bool IsClassDesc(const char* desc) { return desc && (AIDescEquals(desc, kDesc) || AIEnemyChaseDesc(desc)); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharStChaseEnemy::IsThisYourDesc(desc);
    }
    bool ChaseStep() override;
    void PlayRelaxCombat();

    int strafeSide = 0;
    float strafeTimer = 1.0f;
    float strafePeriod = 1.0f;
    float spareFactor = 0.5f;
};

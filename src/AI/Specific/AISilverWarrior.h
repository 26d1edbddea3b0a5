// The silver warrior ("SILVERWARRIOR CHAR"): a boss fought in four waves. It
// fights with combos, a whip chain swung from its right hand, dodges, a
// "BlockBreaker" counter and two long-range special attacks, and switches its
// own magic (none, light, dark) in answer to the power the player uses. The
// level scripts advance its waves and end the catch after each of the first
// two wave thresholds; it tells them when a wave starts, when its magic
// changes and when its chain touches a character.
#pragma once

#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyStates.h"

#include <vector>

class cAISilverWarrior : public cAIEnemy {
public:
    static constexpr const char* kDesc = "SILVERWARRIOR CHAR";
    static constexpr const char* kHandNode = "Bip SWarrior R Hand";
    static constexpr const char* kTipNode = "CH_SWarrior_Latigo_Punta";

    cAISilverWarrior(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAISilverWarrior() override;

    static bool IsClassDesc(const char* desc) { return desc && AIDescEquals(desc, kDesc); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && IsClassDesc(*desc)) || cAIEnemy::IsThisYourDesc(desc);
    }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    bool OnActivate() override;
    void DebugDraw() override;
    void ReactToPreHit(const char* attacker, float time, const V3D& point, int dodgeValue, int extra) override;
    void OnDamage(int damage, const char* attacker) override;
    bool Think(float step) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    bool IsAttacking() override;
    bool Dodge(int sector, float time, int dodgeValue) override;
    bool DodgeAttack(int sector, float time, int dodgeValue) override;
    bool CanDodge() override { return true; }
    cEntity* GetAttackTarget(void* parameters) override;
    void EvaluateAttackChoice() override;
    void ChooseNextAction() override;
    void ChooseAttack() override;
    void ChooseAttackAgainstCover() override;
    bool CanEngage() override;
    bool BeginAttackTurn() override;
    bool StartChase() override;

    // The life restored at the end of a catch (no change in wave 4).
    void RestoreLife();
    void SetMagic(int magic);
    bool IsSpecialAttackReady();
    // The dodge-breaker rush when due; true when it was due (it ran or was cancelled).
    bool TryDodgeBreaker();
    // One chain test: the swept triangle of the hand, the tip and the tip's last place.
    void TestChain();
    // "OnAfterBlock": the counter or a dodge by the player's distance.
    void OnAfterBlock();

    CName counterAction;
    float dodgeBreakerTimer = 0.0f;
    int iCurrentMagic = 0;
    int iWave = 1;
    V3D lastChainTip;
    bool bEnableChainCollision = false;
    int specialToggle = 0;

private:
    // Writes a choice into the do-action record and restarts the state with it.
    void WriteChoice(const char* action, float minimum, float maximum);
    bool PlayAt(const char* name, bool forced);
};

class cAICharStChaseSilverWarrior : public cAICharStChaseEnemy {
public:
    static constexpr const char* kDesc = "CHASE SILVERWARRIOR STATE CHAR";
    cAICharStChaseSilverWarrior(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseEnemy(entity, creator, params) {}
    ~cAICharStChaseSilverWarrior() override = default;
    static bool IsClassDesc(const char* desc) { return desc && (AIDescEquals(desc, kDesc) || AIEnemyChaseDesc(desc)); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharStChaseEnemy::IsThisYourDesc(desc);
    }
    bool ChaseStep() override;

    int strafeMode = 0;
    float redrawTimer = 1.0f;
    float redrawPeriod = 1.0f;
};

// The chain's swept triangle against every walking character the world's
// grid returns around the centre (half size 400); the names hit, in order,
// skipping one only when it follows itself. Also the plain form that tests
// every walking character, for comparison.
void SilverWarriorChainHits(cEntity* self, const V3D& centre, const V3D triangle[3], std::vector<cEntity*>* out);
void SilverWarriorChainHitsAll(cEntity* self, const V3D triangle[3], std::vector<cEntity*>* out);

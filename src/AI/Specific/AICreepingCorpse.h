// The creeping corpse ("CREEPINGCORPSE CHAR"): a short-lived crawler. It
// attacks close or, when the player is near and the catch spacing allows,
// catches the player ("WhipCoCatchedInit"); every few seconds one corpse of
// the group sets off for a free "creepingcoffin" smart object to crawl into
// ("JumpInside"); and when its age passes the life time it tells the level
// ("CreepingCorpse.FXBeforeDeathAdvise") and dies ("DeathTime"). Ages start
// spread over ten seconds so a group does not die at once.
#pragma once

#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyStates.h"

class cAICreepingCorpse : public cAIEnemy {
public:
    static constexpr const char* kDesc = "CREEPINGCORPSE CHAR";

    cAICreepingCorpse(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAICreepingCorpse() override;

    static bool IsClassDesc(const char* desc) { return desc && AIDescEquals(desc, kDesc); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && IsClassDesc(*desc)) || cAIEnemy::IsThisYourDesc(desc);
    }
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    bool OnActivate() override;
    // Ageing, the death advice, death and the coffin search, every step.
    void SetStep(float step) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    void ReleaseSmartData() override;
    bool PlayHitReaction(int direction, int strength) override;
    void EvaluateAttackChoice() override;
    void ChooseAttack() override;
    void ChooseAttackAgainstCover() override;
    bool CanEngage() override;
    bool BeginAttackTurn() override;
    bool StartChase() override;

    bool CanCatch();
    bool CanApproachForCatch();
    bool GoToCoffin();
    bool CheckCoffin();
    // The group's last coffin time back to 0 (the statistics manager's reset).
    static void ResetStatics();
    static float GetLastCoffinTime() { return s_lastCoffinTime; }

    float age = 0.0f;
    bool dying = false;

private:
    bool CatchTimeAllows();
    static float s_lastCoffinTime;
};

class cAICharStChaseCreepingCorpse : public cAICharStChaseEnemy {
public:
    static constexpr const char* kDesc = "CHASE CREEPINGCORPSE STATE CHAR";
    cAICharStChaseCreepingCorpse(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseEnemy(entity, creator, params) {}
    ~cAICharStChaseCreepingCorpse() override = default;
    static bool IsClassDesc(const char* desc) { return desc && (AIDescEquals(desc, kDesc) || AIEnemyChaseDesc(desc)); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharStChaseEnemy::IsThisYourDesc(desc);
    }
    // Wide open when the way to the target point is clear.
    float GetShirkCheckDistance() const override;
    bool ChaseStep() override;
    void ChooseStrafeSide();
    void PlayRelaxCombat();

    int strafeSide = 0;
    float strafeTimer = 1.0f;
    float strafePeriod = 1.0f;
};

class cAICharDoActionEntCreepingCorpse : public cAICharDoActionEntEnemy {
public:
    static constexpr const char* kDesc = "DO ACTION ENT CREEPING CORPSE";
    cAICharDoActionEntCreepingCorpse(cEntity* entity, cAIComponent* creator, const stDoActionParams& params)
        : cAICharDoActionEntEnemy(entity, creator, params) {}
    ~cAICharDoActionEntCreepingCorpse() override = default;
    static bool IsClassDesc(const char* desc) {
        return desc && (AIDescEquals(desc, kDesc) || AIEnemyDoActionDesc(desc));
    }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && (AIDescEquals(*desc, kDesc) || AIDescEquals(*desc, "DO ACTION ENT ENEMY"))) ||
               cAICharDoActionEnt::IsThisYourDesc(desc);
    }
    // A catch that is no longer possible becomes the close attack.
    bool CanDoAction() override;
    const stDoActionParams& GetDoParams() const { return m_params; }
};

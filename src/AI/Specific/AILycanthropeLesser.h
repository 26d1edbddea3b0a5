// The lesser lycanthrope ("LYCANTHROPELESSER CHAR"): an agile melee enemy
// that circles the player, sidesteps and idles in combat poses, attacks with
// three close attacks or a running attack, and dodges instead of blocking.
// Three settings turn it into the tutorial fights' enemy (the catch and the
// synchronised block), whose do-action calls the tutorial hooks.
#pragma once

#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyStates.h"

class cAILycanthropeLesser : public cAIEnemy {
public:
    // The body gap beyond which the run attack is chosen (550 units, squared).
    static constexpr float kRunAttackDistanceSq = 302500.0f;

    cAILycanthropeLesser(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAILycanthropeLesser() override = default;

    const char* GetDesc() const override { return "LYCANTHROPELESSER CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "LYCANTHROPELESSER CHAR")) || cAIEnemy::IsThisYourDesc(desc);
    }
    bool OnActivate() override;
    void OnDamage(int damage, const char* attacker) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    // The walking character's view, which the movement states' turns drive.
    V3D GetFacingDirection() const override;
    // The defence: dodges, never blocks.
    bool Dodge(int sector, float time, int dodgeValue) override;
    bool DodgeAttack(int sector, float time, int dodgeValue) override;
    bool CanDodge() override { return true; }
    bool TrySpecialAttack() override;
    // The attack choice, then the close attacks (first kind) and the run attack (second kind).
    void EvaluateAttackChoice() override;
    void ChooseAttack() override { StartFirstKindAttack(); }
    void ChooseAttackAgainstCover() override { StartSecondKindAttack(); }
    bool BeginAttackTurn() override;
    bool StartChase() override;

    void StartFirstKindAttack();
    void StartSecondKindAttack();
    // The action the last Dodge played ("" for none).
    const char* GetLastDodge() const { return m_lastDodge; }

private:
    const char* m_lastDodge = "";
};

class cAICharStChaseLycanthropeLesser : public cAICharStChaseEnemy {
public:
    enum { SIDE_NONE = 0, SIDE_RIGHT = 1, SIDE_LEFT = 2 };
    cAICharStChaseLycanthropeLesser(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseEnemy(entity, creator, params) {}
    const char* GetDesc() const override { return "CHASE LYCANTHROPELESSER STATE CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "CHASE LYCANTHROPELESSER STATE CHAR")) ||
               cAICharStChaseEnemy::IsThisYourDesc(desc);
    }
    bool ChaseStep() override;
    // The side steps and the combat idle after the plain chase step.
    void SideStep(float dt);

    int side = SIDE_NONE;
    float sideTimer = 4.0f;
    float sidePeriod = 4.0f;

private:
    void CombatIdle();
};

class cAICharDoActionEntLycanthropeLesser : public cAICharDoActionEntEnemy {
public:
    cAICharDoActionEntLycanthropeLesser(cEntity* entity, cAIComponent* creator, const stDoActionParams& params)
        : cAICharDoActionEntEnemy(entity, creator, params) {}
    const char* GetDesc() const override { return "DO ACTION ENT LYCANTHROPE GREATER"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "DO ACTION ENT LYCANTHROPE GREATER")) ||
               cAICharDoActionEntEnemy::IsThisYourDesc(desc);
    }
    // The tutorial gate after the enemy do-action's test.
    bool CanDoAction() override;
};

// The tutorial settings.
bool LycanDoActionInhibition();
bool LycanSyncBlockPelboAdvisor();
bool LycanForceSyncBlock();

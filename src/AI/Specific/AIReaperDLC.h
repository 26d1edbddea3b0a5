// The later content's reaper ("REAPER DLC CHAR"): the reaper's collision-free
// chase with wide full-speed side steps, its single "Attack" through the
// chase do-action and its "Attackb" counter against a target that comes
// close during a chase. The fairies cannot touch it.
#pragma once

#include "AI/Specific/AIEnemyDLC.h"
#include "AI/Specific/AIEnemyStates.h"

class cAIReaperDLC : public cAIEnemyDLC {
public:
    static constexpr const char* kDesc = "REAPER DLC CHAR";

    cAIReaperDLC(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIReaperDLC() override;

    static bool IsClassDesc(const char* desc) { return desc && AIDescEquals(desc, kDesc); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && IsClassDesc(*desc)) || cAIEnemyDLC::IsThisYourDesc(desc);
    }
    bool AccessInt(const char* name, int* value, bool set) override;
    bool OnActivate() override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    bool OnChaseThink(cAIComponent* state) override;
    void EvaluateAttackChoice() override;
    // Straight to its attack, whether blocking or not.
    void ChooseNextAction() override { ChooseAttack(); }
    void ChooseAttack() override;
    bool CanAttackNow() override;
    bool BeginAttackTurn() override;
    bool StartChase() override;
    // The body radius and 700 more: the room its side steps need.
    float GetPathRadius() const;

    int iColor = 0;
};

class cAICharStChaseReaperDLC : public cAICharStChaseEnemyDLC {
public:
    static constexpr const char* kDesc = "CHASE REAPER DLC STATE CHAR";
    cAICharStChaseReaperDLC(cEntity* entity, cAIComponent* creator, const stChaseParams& params);
    ~cAICharStChaseReaperDLC() override = default;
    static bool IsClassDesc(const char* desc) { return desc && (AIDescEquals(desc, kDesc) || IsChainDesc(desc)); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharStChaseEnemyDLC::IsThisYourDesc(desc);
    }
    bool ChaseStep() override;
};

// cAIEnemyDLC ("AI ENEMY DLC"): the base of the later content's enemy kinds.
// There the character the player controls need not be the main player
// character, so every rule of the enemy base that consults the player
// consults the current player instead; beyond that it changes when an enemy
// turns from the player to a fairy and back, when it turns from a chase
// target back to the player, and what its chase do-action does when the
// player steps between it and its target.
#pragma once

#include "AI/Specific/AIEnemy.h"

// The later base's rules over any enemy, for a later kind that keeps a
// first-content kind's rules and takes these on top.
bool LaterEnemySetAttackTargetByName(cAIEnemy& enemy, const char* name, bool requestAttack);
bool LaterEnemyIsChaseTargetInReach(cAIEnemy& enemy, cAIComponent* chaseState);
bool LaterEnemyChaseDoActionTargetTest(cAIEnemy& enemy, cAIComponent* state);
// After the enemy base's chase do-action think: the target test, and the
// current player as the do-action's target when it passes.
void LaterEnemyTurnChaseDoActionToPlayer(cAIEnemy& enemy, cAIComponent* state);

class cAIEnemyDLC : public cAIEnemy {
public:
    using cAIEnemy::cAIEnemy;

    const char* GetDesc() const override { return "AI ENEMY DLC"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "AI ENEMY DLC")) || cAIEnemy::IsThisYourDesc(desc);
    }

    // The world's current player, else "Kestrel", else null.
    static cEntity* GetCurrentPlayerEntity();
    // Members of "ENEMIES" that are active, AI-enabled, in group 0, alive and without a target name.
    static int CountFreeEnemies();
    bool ChaseDoActionTargetTest(cAIComponent* state);

    cEntity* RulesPlayer() override { return GetCurrentPlayerEntity(); }
    void OnChaseDoActionThink(cAIComponent* state) override;
    bool SetAttackTargetByName(const char* name, bool requestAttack) override;
    bool IsChaseTargetInReach(cAIComponent* chaseState) override;
    bool FindJumpTarget(V3D* point, float minDistance, float maxDistance) override {
        (void)point;
        (void)minDistance;
        (void)maxDistance;
        return false;
    }
};

// What every enemy kind does with the attack it chose: the choice written
// into its attack record and handed to its running chase do-action, and the
// special attack that is started only when it changes what already runs.
#pragma once

#include "AI/Generic/AICharStChaseDoAction.h"

class cAIComponent;

struct sEnemyAttackChoice {
    const char* action = " ";
    // The body gap at which the action starts; the chase keeps to it too.
    float minimum = 0.0f;
    float maximum = 0.0f;
    float minimumVertical = 0.0f;
    float maximumVertical = 0.0f;
};

// Writes the choice into the record and hands the record to the enemy's
// "CHASE DO ACTION ENT ENEMY CHAR STATE". Without that state nothing is
// written and the answer is false.
bool WriteEnemyAttackChoice(cAIComponent* enemy, stChaseDoActionParams* record, const sEnemyAttackChoice& choice);

// The special attack: written into a copy of the record, which becomes the
// record and is handed on only when it differs from what the chase
// do-action already holds. False without that state or without a change.
bool TryEnemySpecialAttack(cAIComponent* enemy, stChaseDoActionParams* record, const sEnemyAttackChoice& choice);

/*
 * Passes a chosen attack on to an enemy's running chase do-action, always as a whole parameter
 * record, so the caller's record and the state hold the same values after a successful call.
 */
#include "AI/Specific/AIEnemyAttackChoice.h"

#include "AI/Generic/AIComponent.h"

namespace {

cAICharStChaseDoActionEnt* ChaseDoActionOf(cAIComponent* enemy) {
    cAIComponent* c = enemy ? enemy->FindSubComponent("CHASE DO ACTION ENT ENEMY CHAR STATE", false, 15) : nullptr;
    return dynamic_cast<cAICharStChaseDoActionEnt*>(c);
}

void Write(stChaseDoActionParams* record, const sEnemyAttackChoice& choice) {
    // A null action becomes a single blank, the same name the enemy base uses for no action.
    record->sAction = choice.action ? choice.action : " ";
    record->fActMinDist = choice.minimum;
    record->fActMaxDist = choice.maximum;
    record->fActMinVert = choice.minimumVertical;
    record->fActMaxVert = choice.maximumVertical;
    record->fMinDist = choice.minimum;
    record->fMaxDist = choice.maximum;
    record->bActionStopped = false;
}

} // namespace

bool WriteEnemyAttackChoice(cAIComponent* enemy, stChaseDoActionParams* record, const sEnemyAttackChoice& choice) {
    cAICharStChaseDoActionEnt* state = ChaseDoActionOf(enemy);
    if (!state || !record)
        return false;
    Write(record, choice);
    state->SetParams(*record);
    return true;
}

bool TryEnemySpecialAttack(cAIComponent* enemy, stChaseDoActionParams* record, const sEnemyAttackChoice& choice) {
    cAICharStChaseDoActionEnt* state = ChaseDoActionOf(enemy);
    if (!state || !record)
        return false;
    stChaseDoActionParams copy = *record;
    Write(&copy, choice);
    stChaseDoActionParams held;
    state->GetParams(&held);
    // The comparison is with what the state holds, not with the caller's old record, so a repeated
    // choice does not set the running action's parameters again.
    if (copy == held)
        return false;
    *record = copy;
    state->SetParams(*record);
    return true;
}

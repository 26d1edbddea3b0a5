/*
 * Lays the later enemies' rules over the sword master. Choosing a target, judging reach and
 * turning the chase's do-action go to the shared LaterEnemy helpers, while damage and state
 * creation pass over cAISwordMaster and end in cAIEnemy. CreateState supplies the strafing chase,
 * which in turn asks its AI for a free side.
 */
#include "AI/Specific/AISwordMasterDLC.h"

#include "AI/Specific/AIEnemyDLC.h"
#include "AI/Specific/AIEnemyShared.h"
#include "Global/Math/Random.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"

// The later sword master --------------------------------------------------------------------------------

cEntity* cAISwordMasterDLC::RulesPlayer() {
    return cAIEnemyDLC::GetCurrentPlayerEntity();
}

// The base runs first, so the helper works on the state the base has left.
void cAISwordMasterDLC::OnChaseDoActionThink(cAIComponent* state) {
    cAISwordMaster::OnChaseDoActionThink(state);
    LaterEnemyTurnChaseDoActionToPlayer(*this, state);
}

bool cAISwordMasterDLC::SetAttackTargetByName(const char* name, bool requestAttack) {
    return LaterEnemySetAttackTargetByName(*this, name, requestAttack);
}

bool cAISwordMasterDLC::IsChaseTargetInReach(cAIComponent* chaseState) {
    return LaterEnemyIsChaseTargetInReach(*this, chaseState);
}

// Refuses without writing the point, so a caller must test the result before reading it.
bool cAISwordMasterDLC::FindJumpTarget(V3D* point, float minDistance, float maxDistance) {
    (void)point;
    (void)minDistance;
    (void)maxDistance;
    return false;
}

// The record is cast unchecked: whoever asks for a matching description must pass stChaseParams.
cAIComponent* cAISwordMasterDLC::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    if (desc && *desc && parameters && cAICharStChaseSwordMasterDLC::IsClassDesc(*desc))
        return new cAICharStChaseSwordMasterDLC(GetEntity(), owner, *static_cast<const stChaseParams*>(parameters));
    return cAIEnemy::CreateState(desc, parameters, owner);
}

void cAISwordMasterDLC::OnDamage(int damage, const char* attacker) {
    if (!FindUsableEntity(attacker))
        return;
    cWalkCharEntity* w = GetWalkChar();
    // The order matters: ThresholdCrazy changes state when it fires, so the crystal test must come
    // before it.
    if (w && !EnemyNameIs(w->GetHitRecord().Type.c_str(), "Crystal") && ThresholdCrazy())
        return;
    cAIEnemy::OnDamage(damage, attacker);
}

// Without such a chase the answer is false and the choice is kept.
bool cAISwordMasterDLC::ChaseDropsChoice() {
    auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent(cAICharStChaseEnemyDLC::kDesc, false, 15));
    return chase && !chase->IsLineClear();
}

bool cAISwordMasterDLC::CoverCounts() {
    const char* target = GetDoActionParams()->target.c_str();
    cEntity* player = RulesPlayer();
    return player && EnemyNameIs(target, player->GetName());
}

// The later chase ---------------------------------------------------------------------------------------------

namespace {
const sEnemyStrafeRow kSwordMasterStrafe{200.0f, 0.7f, 2.0f, 3.0f};
}

bool cAICharStChaseSwordMasterDLC::ChaseStep() {
    // It sidesteps and takes its poses only while the chase stands.
    if (!cAICharStChaseEnemyDLC::ChaseStep())
        StrafeStep(kSwordMasterStrafe);
    return true;
}

int cAICharStChaseSwordMasterDLC::ChooseStrafeSide() {
    auto* specialised = dynamic_cast<cAICharSpec*>(GetAI());
    // An odd roll gives no side, so about half the choices stand still even with room.
    return (Rand() % 2 == 0 && specialised) ? specialised->FindFreeDirection(200.0f, strafeSide) : AI_SIDE_NONE;
}

void cAICharStChaseSwordMasterDLC::StrafeIdle() {
    EnemyCombatIdle(this, false);
}

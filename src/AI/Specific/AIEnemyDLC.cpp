/*
 * Decides when an enemy swaps its target between the current player and a fairy, and when a chase
 * is turned back to the player. The rules are free functions that take any cAIEnemy, and the
 * cAIEnemyDLC methods pass themselves in. Their state sits on the enemy: targetName, where empty
 * text stands for no named target, and lastRetargetTime. The chase tests go back to the player
 * through the enemy's virtual SetAttackTargetByName, so an override of it applies to them too.
 */
#include "AI/Specific/AIEnemyDLC.h"

#include "AI/Generic/AICharStChase.h"
#include "AI/Generic/AICharStChaseDoAction.h"
#include "AI/Generic/AITeam.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Entities/WithLifeEntity.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cstring>

namespace {

// Goes by the name of the action class, not by a C++ type; an entity that is null, no walk
// character or without a controller is no fairy.
bool IsFairy(const cEntity* e) {
    const auto* w = dynamic_cast<const cWalkCharEntity*>(e);
    const cActClass* cls = w && w->GetActCtrl() ? w->GetActCtrl()->GetActClass() : nullptr;
    return cls && std::strcmp(cls->GetName(), "Fairy") == 0;
}

// Compare the result with a squared limit; both entities must be non-null.
float Squared(const cEntity* a, const cEntity* b) {
    V3D pa, pb;
    a->GetPosition(&pa);
    b->GetPosition(&pb);
    return (pa - pb).LengthSq();
}

bool HasText(const CName& name) {
    return name.c_str() && *name.c_str();
}

cAITeamManager* Teams() {
    return cAITeamManager::GetInstance();
}

} // namespace

cEntity* cAIEnemyDLC::GetCurrentPlayerEntity() {
    cWorld* world = GetWorld();
    if (!world)
        return nullptr;
    if (cEntity* e = world->GetCurrentPlayer())
        return e;
    return world->FindEntity("Kestrel");
}

int cAIEnemyDLC::CountFreeEnemies() {
    std::vector<cAIInfoMemberTeam*> members;
    cAITeamList::GetInstance()->GetMetaTeamMembers("ENEMIES", &members);
    int n = 0;
    for (cAIInfoMemberTeam* m : members) {
        cEntity* e = m ? m->GetEntity() : nullptr;
        // The cast of a null e gives null, so the null test can wait for the combined condition
        // below.
        const auto* life = dynamic_cast<const cWithLifeEntity*>(e);
        const cAIObject* ai = e ? e->GetAIChar() : nullptr;
        if (!e || !e->IsActive() || !ai || !ai->IsEnabled() || e->GetGroupIndex() != 0 || !life || life->GetLife() <= 0)
            continue;
        // An AI that is not a cAIEnemy has no target name to look at and counts as free.
        const auto* enemy = dynamic_cast<const cAIEnemy*>(ai);
        if (enemy && HasText(enemy->targetName))
            continue;
        ++n;
    }
    return n;
}

// The later base's rules, written over any enemy so that a later kind built
// on a first-content kind's rules (the later skeleton warrior) shares them.
bool LaterEnemySetAttackTargetByName(cAIEnemy& enemy, const char* name, bool requestAttack) {
    cWorld* world = GetWorld();
    cEntity* e = world && name ? world->FindEntity(name) : nullptr;
    if (!e)
        return false;
    cEntity* player = cAIEnemyDLC::GetCurrentPlayerEntity();
    // Apart from the current player, only a fairy of another group that has an AI is accepted.
    if (e != player) {
        if (!dynamic_cast<cWalkCharEntity*>(e) || !enemy.GetEntity() ||
            e->GetGroupIndex() == enemy.GetEntity()->GetGroupIndex() || !e->GetAIChar() || !IsFairy(e))
            return false;
        // Fairy requests need more than two seconds since the last change; going back to the
        // player, further down, has no such wait.
        if (GetWorldTime() - enemy.lastRetargetTime <= 2.0f)
            return false;
        const int n = cAIEnemyDLC::CountFreeEnemies();
        const bool hasTarget = HasText(enemy.targetName);
        // A free enemy asking is normally in the count itself, so n > 1 keeps another one free for
        // the player; one with a target is not counted, so n > 0 is enough. With two free enemies
        // the first gets the fairy (n = 2) and the second is refused (n = 1).
        if ((!hasTarget && n > 1) || (hasTarget && n > 0)) {
            enemy.lastRetargetTime = GetWorldTime();
            enemy.targetName = name;
        } else if (hasTarget && n == 0 && player) {
            // No enemy is free, so this one leaves its fairy. The player's name is stored, not an
            // empty one, so CountFreeEnemies still skips this enemy until a request naming the
            // player clears it.
            enemy.lastRetargetTime = GetWorldTime();
            enemy.targetName = player->GetName();
        } else {
            return false;
        }
        if (requestAttack)
            enemy.RequestAttack();
        return true;
    }
    // The player is the target when no name is set, so choosing the player means clearing the
    // name; false tells the caller that nothing changed.
    if (HasText(enemy.targetName)) {
        enemy.targetName = "";
        if (requestAttack)
            enemy.RequestAttack();
        return true;
    }
    return false;
}

bool LaterEnemyIsChaseTargetInReach(cAIEnemy& enemy, cAIComponent* chaseState) {
    auto* chase = dynamic_cast<cAICharStChase*>(chaseState);
    cEntity* player = cAIEnemyDLC::GetCurrentPlayerEntity();
    if (!chase || !player)
        return false;
    cEntity* target = chase->GetTargetEntity();
    const cWalkCharEntity* w = enemy.GetWalkChar();
    if (!target || target == player || !w)
        return false;
    const float dP = enemy.GetDistanceTo(player), dT = enemy.GetDistanceTo(target);
    if (!enemy.candidate || Teams()->IsStopped() || enemy.bIsAttacking || chase->GetTimeInState() <= 2.0f ||
        !chase->IsDirectMode())
        return false;
    // With a radius of 40 the player has to be nearer than 60 and also nearer than the chase
    // target.
    if (!(dP < 1.5f * w->GetRadius() && dP < dT) || !enemy.TwoSecondsSinceStamp() || enemy.IsAttacking())
        return false;
    // 90000 is 300 squared. The name changes only within that distance, but the answer is true
    // either way.
    if (!Teams()->IsStopped() && Squared(player, enemy.GetEntity()) < 90000.0f)
        enemy.SetAttackTargetByName(player->GetName(), false);
    return true;
}

bool LaterEnemyChaseDoActionTargetTest(cAIEnemy& enemy, cAIComponent* state) {
    auto* chase = dynamic_cast<cAICharStChaseDoActionEnt*>(state);
    cEntity* player = cAIEnemyDLC::GetCurrentPlayerEntity();
    if (!chase || !player)
        return false;
    stChaseDoActionParams params;
    chase->GetParams(&params);
    // The do-action keeps its target in its parameters, so it is read from a copy of them.
    cEntity* target = params.pTarget;
    const cWalkCharEntity* w = enemy.GetWalkChar();
    if (!target || target == player || !w)
        return false;
    const float dP = enemy.GetDistanceTo(player), dT = enemy.GetDistanceTo(target);
    if (!enemy.candidate || Teams()->IsStopped() || chase->GetTimeInState() <= 2.0f)
        return false;
    if (!(dP < 1.5f * w->GetRadius() && dP < dT) || !enemy.TwoSecondsSinceStamp() || enemy.IsAttacking())
        return false;
    enemy.SetAttackTargetByName(player->GetName(), false);
    return true;
}

void LaterEnemyTurnChaseDoActionToPlayer(cAIEnemy& enemy, cAIComponent* state) {
    if (!LaterEnemyChaseDoActionTargetTest(enemy, state))
        return;
    // The test passes only when this same cast succeeds, so chase is not null here. The parameters
    // are read afresh and only pTarget is replaced, which keeps the other settings.
    auto* chase = dynamic_cast<cAICharStChaseDoActionEnt*>(state);
    stChaseDoActionParams params;
    chase->GetParams(&params);
    params.pTarget = cAIEnemyDLC::GetCurrentPlayerEntity();
    chase->SetParams(params);
}

bool cAIEnemyDLC::SetAttackTargetByName(const char* name, bool requestAttack) {
    return LaterEnemySetAttackTargetByName(*this, name, requestAttack);
}

bool cAIEnemyDLC::IsChaseTargetInReach(cAIComponent* chaseState) {
    return LaterEnemyIsChaseTargetInReach(*this, chaseState);
}

bool cAIEnemyDLC::ChaseDoActionTargetTest(cAIComponent* state) {
    return LaterEnemyChaseDoActionTargetTest(*this, state);
}

void cAIEnemyDLC::OnChaseDoActionThink(cAIComponent* state) {
    // The base think comes first and still works on the old target; the turn to the player follows
    // it.
    cAIEnemy::OnChaseDoActionThink(state);
    LaterEnemyTurnChaseDoActionToPlayer(*this, state);
}

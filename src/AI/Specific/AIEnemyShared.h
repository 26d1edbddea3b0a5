// What the warg and the sword master share: a life raised to a share of the
// action class's "Life", the test whether their chase stands idle (the only
// time they sidestep or take a combat pose), the combat pose itself and the
// "IgnoreAI" test of the running action. And what every enemy kind's source
// needs: name tests and the action running on channel 0.
#pragma once

#include "Global/Math/Vector.h"

#include <cstring>
#include <initializer_list>

class cAIEnemy;
class cAICharStChaseEnemy;
class cEntity;

// Percent of the entity's action-class "Life" (100 without a class), truncated.
int EnemyLifePercent(const cEntity* entity, float percent);

// Raises the enemy's life to at least percent of its "Life"; never lowers it.
void RaiseLifeToPercent(cAIEnemy* enemy, float percent);

// True while the chase stands idle: no walk under way, no turn in place, no
// strafe end, no do-action under the enemy, and at least 0.25 s in the state.
bool EnemyChaseStandsIdle(cAICharStChaseEnemy* chase);

// The running channel-0 action has its "IgnoreAI" flag set.
bool EnemyActionIgnoresAI(const cEntity* entity);

// The combat pose: no sideways input, and one of "RelaxCombat",
// "RelaxCombat0", "RelaxCombat1" unless one already runs.
void EnemyCombatIdle(cAICharStChaseEnemy* chase, bool forced);
bool EnemyIsCombatIdle(const cEntity* entity);

// Action and model names compared whole; a missing name matches nothing.
// Inline, first letters first: the thinks test the running action against a
// few names every step, and most differ at once.
inline bool EnemyNameIs(const char* name, const char* wanted) {
    return name && wanted && name[0] == wanted[0] && std::strcmp(name, wanted) == 0;
}
inline bool EnemyNameIsOneOf(const char* name, std::initializer_list<const char*> wanted) {
    for (const char* w : wanted)
        if (EnemyNameIs(name, w))
            return true;
    return false;
}
// Whether the name holds part; a missing name holds nothing.
bool EnemyNameContains(const char* name, const char* part);

// The name of the enemy's behaviour, "" without one.
const char* EnemyBehaviourKey(const cAIEnemy* enemy);

// The entity's position; the origin without an entity.
V3D EnemyEntityPosition(const cEntity* entity);

// The name of the action on channel 0 of the entity's action controller; ""
// without an entity, a controller or an action there.
const char* EnemyChannel0(const cEntity* entity);
// Whether the entity's channel-0 action carries the "NoTaunt" property (a
// track of that name) that keeps the entity from taunting.
bool EnemyActionForbidsTaunts(const cEntity* entity);

// The HUD's boss settings: the name over the boss's bar ("ScorerBossName")
// and whether blows reach it ("ScorerBossInvulnerable").
void SetBossName(const char* name);
void SetBossInvulnerable(int value);

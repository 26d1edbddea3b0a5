/*
 * Reads what an enemy's body is doing and applies small reactions to it, such as combat poses, a
 * minimum life and the boss variables. The pose logic rests on the action name of channel 0, which
 * EnemyChannel0 gives as an empty string when there is none, so callers can compare it without a
 * null test. EnemyCombatIdle uses that name to leave a combat pose alone once it plays.
 */
#include "AI/Specific/AIEnemyShared.h"

#include "AI/Generic/AIBehaviour.h"
#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyStates.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstring>

namespace {

const cWalkCharEntity* WalkOf(const cEntity* e) { return dynamic_cast<const cWalkCharEntity*>(e); }

// EnemyCombatIdle draws from this list with a fixed count of 3, so a change in its length must be
// matched there.
const char* const kCombatIdles[] = {"RelaxCombat", "RelaxCombat0", "RelaxCombat1"};

} // namespace

bool EnemyNameContains(const char* name, const char* part) { return name && part && std::strstr(name, part); }

const char* EnemyBehaviourKey(const cAIEnemy* enemy) {
    const cAIBehaviour* b = enemy ? enemy->GetBehaviour() : nullptr;
    return b && b->GetName() ? b->GetName() : "";
}

V3D EnemyEntityPosition(const cEntity* entity) {
    V3D p;
    if (entity)
        entity->GetPosition(&p);
    return p;
}

const char* EnemyChannel0(const cEntity* entity) {
    const cWalkCharEntity* w = WalkOf(entity);
    // A walking character supplies its own action controller, and any other entity is looked up
    // through GetEntityActCtrl.
    const cActCtrl* ctrl = w ? w->GetActCtrl() : (entity ? GetEntityActCtrl(entity) : nullptr);
    const char* n = ctrl ? ctrl->GetChannelActionName(0) : nullptr;
    return n ? n : "";
}

bool EnemyActionForbidsTaunts(const cEntity* entity) {
    const cWalkCharEntity* w = WalkOf(entity);
    const cActCtrl* ctrl = w ? w->GetActCtrl() : (entity ? GetEntityActCtrl(entity) : nullptr);
    return ctrl && ctrl->HasTrack(0, "NoTaunt");
}

int EnemyLifePercent(const cEntity* entity, float percent) {
    const cWithLifeEntity* life = dynamic_cast<const cWithLifeEntity*>(entity);
    const cActClass* cls = life ? life->GetActClass() : nullptr;
    const float full = cls ? float(cls->Life) : 100.0f;
    // The result is cut to a whole number: with a Life of 250, 30 percent gives 75 and 33 percent
    // gives 82 instead of 82.5. EnemyLifeShare keeps the fraction.
    const float value = percent * full * 0.01f;
    // A tuning value out of all measure gives no life rather than an undefined one.
    if (!std::isfinite(value) || value < 0.0f || value > 1.0e9f) {
        // A negative value also gives 0, but without a log line.
        if (!std::isfinite(value) || value > 1.0e9f)
            DebugPrintf("WARNING : %s: a life of %g %% of %g refused\n", entity ? entity->GetName() : "(none)",
                        double(percent), double(full));
        return 0;
    }
    return int(value);
}

void RaiseLifeToPercent(cAIEnemy* enemy, float percent) {
    cWithLifeEntity* life = enemy ? dynamic_cast<cWithLifeEntity*>(enemy->GetEntity()) : nullptr;
    if (!life)
        return;
    const int floor = EnemyLifePercent(life, percent);
    // Life is only ever raised here: with a floor of 75, a life of 40 becomes 75 and a life of 90
    // stays.
    if (floor > life->GetLife())
        life->SetLife(floor);
}

bool EnemyActionIgnoresAI(const cEntity* entity) {
    const cWalkCharEntity* w = WalkOf(entity);
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    const cActChannel* ch = ctrl ? ctrl->GetChannel(0) : nullptr;
    return ch && ch->action && ch->action->IgnoreAI;
}

bool EnemyChaseStandsIdle(cAICharStChaseEnemy* chase) {
    if (!chase)
        return false;
    const sWalkCharControl* control = chase->GetControl();
    const char* action = EnemyChannel0(chase->GetEntity());
    // Both tests must hold, so the end animation of some other move does not count as the end of a
    // strafe.
    const bool strafeEnd = chase->IsEndAnim(action) && chase->IsStrafeAnim(action);
    cAIEnemy* enemy = dynamic_cast<cAIEnemy*>(chase->GetAI());
    const bool doAction = enemy && enemy->FindSubComponent("DO ACTION ENT CHAR", false, AI_STATUS_ACTIVE);
    // A body whose gait has not stopped yet is still moving: the gait's stop
    // would play over any pose chosen now.
    const cWalkCharEntity* w = chase->GetWalkChar();
    const bool moving = w && w->isWalking;
    // The chase must also have run for a quarter of a second, so one entered 0.2 seconds ago does
    // not yet count as idle, even with its controls at rest.
    return control && chase->m_moveMode == 0 && control->Walk == 0.0f && !moving && !chase->IsTurnInPlaceAnim(action) &&
           !strafeEnd && !doAction && chase->GetTimeInState() >= 0.25f;
}

bool EnemyIsCombatIdle(const cEntity* entity) {
    const char* running = EnemyChannel0(entity);
    for (const char* idle : kCombatIdles)
        if (!std::strcmp(running, idle))
            return true;
    return false;
}

void EnemyCombatIdle(cAICharStChaseEnemy* chase, bool forced) {
    if (!chase)
        return;
    // The strafe value is cleared before the pose test, so a side step ends even when a combat
    // pose is already playing.
    if (sWalkCharControl* control = chase->GetControl())
        control->Str = 0.0f;
    // Callers such as EnemyStrafeStep come here repeatedly. Without this test a new random pose
    // would be requested each time.
    if (EnemyIsCombatIdle(chase->GetEntity()))
        return;
    cWalkCharEntity* w = chase->GetWalkChar();
    if (cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr)
        ctrl->PlayAction(kCombatIdles[Rand() % 3], forced, 1.0f);
}

void SetBossName(const char* name) {
    // A variable that is missing or of another type fails the cast, and the call then does
    // nothing.
    if (cSGvar* v = dynamic_cast<cSGvar*>(FindGvar("ScorerBossName")))
        v->SetValue(name);
}

void SetBossInvulnerable(int value) {
    if (cIGvar* v = dynamic_cast<cIGvar*>(FindGvar("ScorerBossInvulnerable")))
        v->SetValue(value);
}

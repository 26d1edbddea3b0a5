/*
 * Supplies the steps that enemy kinds share for choosing attacks, side-stepping in an idle chase
 * and calling scripts. An attack choice travels from a row into a record, and EnemyApplyRecord
 * then writes it to the chase state and to the enemy's own parameters, so the two describe the
 * same action. EnemyStrafeStep decides when to draw a side and keeps its timer and side in the
 * caller's variables. EnemyTryStrafe turns that side into a control value, and the combat idle
 * fills in when no side is free.
 */
#include "AI/Specific/AIEnemyKindRules.h"

#include "AI/Generic/AIComponent.h"
#include "AI/Generic/AIState.h"
#include "AI/Generic/SmartObject.h"
#include "AI/Specific/AICharSpec.h"
#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIEnemyStates.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Entities/WithLifeEntity.h"
#include "Global/Math/Random.h"
#include "Global/Sched/SchedFunctorManager.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>

cAICharStChaseDoActionEnt* EnemyChaseDoAction(cAIComponent* enemy) {
    cAIComponent* c = enemy ? enemy->FindSubComponent("CHASE DO ACTION ENT ENEMY CHAR STATE", false, 15) : nullptr;
    return dynamic_cast<cAICharStChaseDoActionEnt*>(c);
}

// The state waiting in the controller is tried first, and it counts only if it answers to desc.
// Otherwise the enemy's sub-components are searched. A state that is found but is not a movement
// state gives false, like a missing one.
bool EnemySetMoveValue(cAIEnemy* enemy, const char* desc, float value) {
    cAIStateController* states = enemy ? enemy->GetStateController() : nullptr;
    cAIComponent* state = states ? states->GetPendingState() : nullptr;
    // IsThisYourDesc takes the address of a pointer, so it gets a local copy and desc stays intact
    // for the search that follows.
    const char* d = desc;
    if (!state || !state->IsThisYourDesc(&d))
        state = enemy ? enemy->FindSubComponent(desc, false, 15) : nullptr;
    auto* mov = dynamic_cast<cAICharStMov*>(state);
    if (!mov)
        return false;
    mov->SetTurnSpeed(value);
    return true;
}

void EnemyAttackRow(stChaseDoActionParams* record, const sEnemyAttackRow& row) {
    record->sAction = row.action ? row.action : " ";
    record->fActMinDist = row.minimum;
    record->fActMaxDist = row.maximum;
    // A negative chaseMaximum means that no separate chase window is given. With minimum 100,
    // maximum 300 and the default -1, the chase window is also 100..300. With chaseMinimum 0 and
    // chaseMaximum 800 it becomes 0..800, while the action window stays 100..300.
    if (row.chaseMaximum >= 0.0f) {
        record->fMinDist = row.chaseMinimum;
        record->fMaxDist = row.chaseMaximum;
    } else {
        record->fMinDist = row.minimum;
        record->fMaxDist = row.maximum;
    }
    // With setVertical or setApproach off, the record keeps the values it arrived with, so the
    // caller must fill it, normally from the running state, before writing the row.
    if (row.setVertical) {
        record->fActMinVert = row.minimumVertical;
        record->fActMaxVert = row.maximumVertical;
    }
    if (row.setApproach)
        record->bCheckWay = row.approach;
    record->bActionStopped = false;
}

bool EnemyApplyRecord(cAIEnemy* enemy, cAICharStChaseDoActionEnt* state, const stChaseDoActionParams& record) {
    if (!enemy || !state)
        return false;
    state->SetParams(record);
    sEnemyDoActionParams* own = enemy->GetDoActionParams();
    own->action = record.sAction.c_str() ? record.sAction.c_str() : " ";
    // The mirrored window is the chase window (fMinDist, fMaxDist), not the action window.
    own->minDistance = record.fMinDist;
    own->distance = record.fMaxDist;
    return true;
}

bool EnemyApplyIfChanged(cAIEnemy* enemy, const stChaseDoActionParams& record) {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(enemy);
    if (!state)
        return false;
    stChaseDoActionParams held;
    state->GetParams(&held);
    if (record == held)
        return false;
    return EnemyApplyRecord(enemy, state, record);
}

namespace {

// A null pointer means that the argument is not passed. The number comes by address for that
// reason: 0 is a valid value and must still be pushed. The text goes first, so the script receives
// (text, number).
void CallWith(const char* function, const char* text, const int* number) {
    cPy_Function f;
    if (!f.SetFunc(function))
        return;
    if (text)
        f.PushString(text);
    if (number)
        f.PushInt(*number);
    f.Call(true);
}

} // namespace

void EnemyCallScript(const char* function, const char* text) { CallWith(function, text, nullptr); }

void EnemyCallScript(const char* function, const char* text, int number) { CallWith(function, text, &number); }

bool EnemyTryStrafe(cAICharStChaseEnemy* chase, int side, float distance, float axis) {
    if (!chase || (side != AI_SIDE_RIGHT && side != AI_SIDE_LEFT))
        return false;
    const bool right = side == AI_SIDE_RIGHT;
    if (!(right ? chase->IsRightClear(distance) : chase->IsLeftClear(distance)))
        return false;
    // The sign of Str carries the direction: an axis of 0.7 gives 0.7 to the right and -0.7 to the
    // left.
    if (sWalkCharControl* control = chase->GetControl())
        control->Str = right ? axis : -axis;
    EnemyNoteIdleStrafe(chase, side);
    return true;
}

void EnemyNoteIdleStrafe(cAICharStChaseEnemy* chase, int side) {
    cEntity* self = chase ? chase->GetEntity() : nullptr;
    if (!self)
        return;
    // A line as a side step starts and every few seconds of a long one, not on each step.
    const float now = chase->GetTimeInState();
    // A side logged at 2.0 seconds stays quiet at 4.5 and is logged again at 5.0. A change of side
    // is logged at once.
    if (side == chase->idleStrafeLogged && now - chase->idleStrafeLoggedAt < 3.0f)
        return;
    chase->idleStrafeLogged = side;
    chase->idleStrafeLoggedAt = now;
    DebugPrintf("AI: %s side-steps %s in its idle chase\n", self->GetName(), side == AI_SIDE_RIGHT ? "right" : "left");
}

bool EnemyPlayIdlePose(cAICharStChaseEnemy* chase, const char* pose) {
    auto* w = chase ? dynamic_cast<cWalkCharEntity*>(chase->GetEntity()) : nullptr;
    if (!w || !w->GetActCtrl() || !w->GetActCtrl()->PlayAction(pose, false, 1.0f))
        return false;
    DebugPrintf("AI: %s takes its idle pose %s in its idle chase\n", w->GetName(), pose);
    return true;
}

int EnemyFreeStrafeSide(cAIChar* ai, int preferred) {
    auto* character = dynamic_cast<cAICharSpec*>(ai);
    return character ? character->FindFreeDirection(200.0f, preferred) : AI_SIDE_NONE;
}

// timer and side must outlive the call, since each call continues from the last one. chase must
// not be null, and noneOneIn must not be zero because it is used as a divisor.
void EnemyStrafeStep(cAICharStChaseEnemy* chase, float* timer, float period, int* side, int noneOneIn,
                     float retryMin, float retryMax) {
    cAIChar* ai = chase->GetAI();
    *timer += ai ? ai->GetStep() : 0.0f;
    // With noneOneIn 4, about one draw in four picks no side, and a value of 1 picks none each
    // time. Otherwise the current side is passed on as the preferred one.
    if (*timer > period) {
        *timer = 0.0f;
        *side = Rand() % noneOneIn == 0 ? AI_SIDE_NONE : EnemyFreeStrafeSide(ai, *side);
    }
    if (*side == AI_SIDE_NONE) {
        EnemyCombatIdle(chase, false);
        return;
    }
    if (*side != AI_SIDE_RIGHT && *side != AI_SIDE_LEFT)
        return;
    // When the side is blocked, the timer restarts partway instead of at zero. With a period of 3
    // and a drawn value of 1, the next draw comes after about 2 more seconds.
    if (EnemyTryStrafe(chase, *side, 200.0f))
        return;
    *side = AI_SIDE_NONE;
    *timer = RandRange(retryMin, retryMax);
    EnemyCombatIdle(chase, false);
}

void EnemyRemoveScheduledCalls(const void* target) {
    if (CSchedFunctorManager* sched = CSchedFunctorManager::PeekInstance())
        sched->RemoveTarget(target);
}

bool EnemyFiniteArgument(const cAIEnemy* enemy, const char* method, float value) {
    if (std::isfinite(value))
        return true;
    const cEntity* e = enemy ? enemy->GetEntity() : nullptr;
    DebugPrintf("WARNING : %s: %s refused a non-finite number\n", e ? e->GetName() : "(none)", method);
    return false;
}

const char* EnemySmartObjectModel(cBaseScriptType* smartData) {
    auto* data = dynamic_cast<CSmartData*>(smartData);
    CSmartObject* object = data ? data->oSmartObject : nullptr;
    const char* name = object ? object->GetModelName() : nullptr;
    return name ? name : "";
}

// A missing entity gives 0, the same answer as two entities on one spot, so a caller testing for
// nearness must check its pointers first. An offset of (3, 4, 0) gives 25, to be compared with a
// squared range.
float EnemyDistanceSq(const cEntity* a, const cEntity* b) {
    if (!a || !b)
        return 0.0f;
    V3D pa, pb;
    a->GetPosition(&pa);
    b->GetPosition(&pb);
    const V3D d = pa - pb;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// A class Life of 250 and 30 percent give 75. An entity without an action class counts as having a
// full life of 100, which gives 30.
float EnemyLifeShare(const cEntity* entity, float percent) {
    const cWithLifeEntity* life = dynamic_cast<const cWithLifeEntity*>(entity);
    const cActClass* cls = life ? life->GetActClass() : nullptr;
    return percent * 0.01f * (cls ? float(cls->Life) : 100.0f);
}

bool AIEnemyChaseDesc(const char* desc) {
    // The call passes no count, so the null entry marks the end and new descriptions must go
    // before it.
    static const char* const chain[] = {"CHASE ENEMY STATE CHAR", "CHASE SPECIFIC STATE CHAR", "CHASE CHAR STATE",
                                        nullptr};
    return AIDescInChain(desc, chain);
}

bool AIEnemyDoActionDesc(const char* desc) {
    static const char* const chain[] = {"DO ACTION ENT ENEMY", "DO ACTION ENT CHAR", nullptr};
    return AIDescInChain(desc, chain);
}

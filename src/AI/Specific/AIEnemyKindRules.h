// The rules the kinds of the second enemy set (ghoul, gremlin, greater
// lycanthrope and the kinds after them) share, so each kind's source keeps
// only its own decisions:
//
// - Attack records: a kind reads the running "CHASE DO ACTION ENT ENEMY CHAR
//   STATE"'s record, writes its row (EnemyAttackRow) and hands it back with
//   EnemyApplyRecord, which also keeps the enemy's own record (action and
//   window) in step, so that the base's choice tests read the same action.
//   Without that state a choice does nothing.
// - Special attacks go through EnemyApplyIfChanged: only a record that
//   differs from the running one is applied (true), else nothing (false).
// - Script functions: "Kind.Event" with the entity's name (EnemyCallScript);
//   a missing function is logged by the script interface and ignored.
// - Strafing chase step: when the enemy chase step answers false (the chase
//   stands idle, EnemyChaseStandsIdle), a side from FindFreeDirection is taken only
//   when the movement state's free-side test agrees (EnemyTryStrafe: +0.7
//   right, -0.7 left), else a combat idle plays.
// - Scheduled calls: a kind that schedules calls on itself removes every call
//   aimed at it in its destructor (EnemyRemoveScheduledCalls), before its
//   fields go.
// - Script numbers: a non-finite number a script passes changes nothing and
//   logs one line (EnemyFiniteArgument).
#pragma once

#include "AI/Generic/AICharStChaseDoAction.h"

class cAIChar;
class cAIComponent;
class cAIEnemy;
class cAICharStChaseEnemy;
class cBaseScriptType;
class cEntity;

// The attack row of a choice: the chase and action windows (both a..b unless
// the chase window is given apart), the height window, the name, the
// approach flag. The record's flag byte is cleared.
struct sEnemyAttackRow {
    const char* action = " ";
    float minimum = 0.0f;
    float maximum = 0.0f;
    float minimumVertical = 0.0f;
    float maximumVertical = 0.0f;
    bool setVertical = true;
    int approach = 0;
    bool setApproach = true;
    // A chase window of its own (when chaseMaximum >= 0).
    float chaseMinimum = 0.0f;
    float chaseMaximum = -1.0f;
};

cAICharStChaseDoActionEnt* EnemyChaseDoAction(cAIComponent* enemy);
void EnemyAttackRow(stChaseDoActionParams* record, const sEnemyAttackRow& row);
// Hands the record to the state and mirrors its action and window into the enemy's own record.
bool EnemyApplyRecord(cAIEnemy* enemy, cAICharStChaseDoActionEnt* state, const stChaseDoActionParams& record);
// The special-attack rule: false without the state or when nothing would change.
bool EnemyApplyIfChanged(cAIEnemy* enemy, const stChaseDoActionParams& record);
// The movement value (the turning value of turn actions) of the state the
// enemy has just handed its state controller (installed, or waiting for the
// end of the update) and of every movement state under it, such as the
// chase that moves the body in an attack turn. False without that state.
bool EnemySetMoveValue(cAIEnemy* enemy, const char* desc, float value);

// "Library.Function"(text) or, with a null text, without arguments.
void EnemyCallScript(const char* function, const char* text);
void EnemyCallScript(const char* function, const char* text, int number);

// The side taken when free (true): +axis right, -axis left on the chase's control.
bool EnemyTryStrafe(cAICharStChaseEnemy* chase, int side, float distance, float axis = 0.7f);
// The side FindFreeDirection offers 200 units out, nearest the preferred one;
// AI_SIDE_NONE for a character that is not a specialised one.
int EnemyFreeStrafeSide(cAIChar* ai, int preferred);
// Logs the side step of an idle chase as it starts (and every few seconds of a long one).
void EnemyNoteIdleStrafe(cAICharStChaseEnemy* chase, int side);
// Plays a pose of the idle chase (not forced, blend 1.0) and, when it starts, logs it.
bool EnemyPlayIdlePose(cAICharStChaseEnemy* chase, const char* pose);

// The idle chase's side steps: every `period` a side is drawn afresh (none one
// time in `noneOneIn`, else the free direction); no side plays the combat
// pose, and a side found blocked waits a random retryMin..retryMax first.
void EnemyStrafeStep(cAICharStChaseEnemy* chase, float* timer, float period, int* side, int noneOneIn,
                     float retryMin, float retryMax);

void EnemyRemoveScheduledCalls(const void* target);

// False (and one log line naming the method) for a NaN or an infinity.
bool EnemyFiniteArgument(const cAIEnemy* enemy, const char* method, float value);

// The model name of a smart data's object ("" without one).
const char* EnemySmartObjectModel(cBaseScriptType* smartData);
// Squared distance between the two entities' positions.
float EnemyDistanceSq(const cEntity* a, const cEntity* b);
// The life below which a share (percent) of the action class's "Life" lies, not truncated.
float EnemyLifeShare(const cEntity* entity, float percent);

// State factories: a kind's chase state is made for its own description and
// for the enemy chase's chase descriptions ("CHASE ENEMY STATE CHAR", "CHASE
// SPECIFIC STATE CHAR", "CHASE CHAR STATE"); its do-action for its own,
// "DO ACTION ENT ENEMY" and "DO ACTION ENT CHAR". The generic "MOV STATE",
// "STATE" and "AI COMPONENT" stay with the base: their requests carry other
// parameter records.
bool AIEnemyChaseDesc(const char* desc);
bool AIEnemyDoActionDesc(const char* desc);

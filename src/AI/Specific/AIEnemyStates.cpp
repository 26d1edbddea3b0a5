/*
 * Adapts the generic movement and attack states to enemies and gives the enemy state factory the
 * rows that build them. The attack state creates its chase and its do-action as children, and the
 * do-action decides through the team manager, the screen and the player's jumps whether a blow may
 * start. Chase, go-to and lost-path states consult the same two checks before they turn the
 * entity, so that patrol turns and actions that control rotation are not overridden. Most
 * decisions compare the name of the action on channel 0, so renaming an action changes behaviour
 * here.
 */
#include "AI/Specific/AIEnemyStates.h"

#include "AI/Generic/AICharStOrient.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIObject/AIActionMove.h"
#include "AI/Generic/AIPatrolControl.h"
#include "AI/Generic/TriggerArea.h"
#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Engine3d/Render/CameraState.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// The chain must end in a null pointer, which is what stops the loop. A null description matches
// nothing.
bool AIDescInChain(const char* desc, const char* const* chain) {
    if (!desc)
        return false;
    for (; *chain; ++chain)
        if (AIDescEquals(desc, *chain))
            return true;
    return false;
}

namespace {

V3D PosOf(const cEntity* e) {
    V3D p;
    if (e)
        e->GetPosition(&p);
    return p;
}

// Never returns null, so callers can pass the result straight to strcmp or strstr.
const char* Channel0(const cEntity* entity) {
    const cWalkCharEntity* w = dynamic_cast<const cWalkCharEntity*>(entity);
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    const char* n = ctrl ? ctrl->GetChannelActionName(0) : nullptr;
    return n ? n : "";
}

// Plays whatever action it is given, not just a relax: the callers also use it for strafes and for
// the air attack. False when there is no controller or the action does not start.
bool PlayRelax(cEntity* entity, const char* name) {
    cWalkCharEntity* w = dynamic_cast<cWalkCharEntity*>(entity);
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    return ctrl && ctrl->PlayAction(name, true, 1.0f);
}

// Null for an entity without an AI and for one whose AI is not an enemy; callers treat both alike.
cAIEnemy* EnemyOfEntity(const cEntity* entity) {
    return entity ? dynamic_cast<cAIEnemy*>(entity->GetAIChar()) : nullptr;
}

float WorldTime() { return GetWorldTime(); }

} // namespace

// Each list starts with the class's own name and goes on to more general ones, so a request for
// the general state also accepts the enemy version: "CHASE CHAR STATE" matches
// cAICharStChaseEnemy. The macro adds the null that AIDescInChain needs.
#define CHAIN(Class, ...)                                                                                              \
    bool Class::IsClassDesc(const char* desc) {                                                                        \
        static const char* const chain[] = {__VA_ARGS__, nullptr};                                                     \
        return AIDescInChain(desc, chain);                                                                             \
    }
// Broad names such as "MOV STATE" or "STATE" stand in many of these lists and so match many
// classes. Code that must get one particular class has to ask by its specific name.
CHAIN(cAICharStChaseSpec, "CHASE SPECIFIC STATE CHAR", "CHASE CHAR STATE", "MOV STATE", "STATE", "AI COMPONENT")
CHAIN(cAICharDoActionEntEnemy, "DO ACTION ENT ENEMY", "DO ACTION ENT CHAR", "AI COMPONENT")
CHAIN(cAICharStChaseDoActEnemy, "CHASE DO ACTION ENT ENEMY CHAR STATE", "CHASE DO ACTION ENT CHAR STATE", "MOV STATE",
      "STATE", "AI COMPONENT")
CHAIN(cAICharStChaseEnemy, "CHASE ENEMY STATE CHAR", "CHASE SPECIFIC STATE CHAR", "CHASE CHAR STATE", "MOV STATE",
      "STATE", "AI COMPONENT")
CHAIN(cAICharStGoToEnemy, "GO TO ENEMY STATE CHAR", "GO TO CHAR STATE", "MOV STATE", "STATE", "AI COMPONENT")
CHAIN(cAICharStLostPathChaseEnemy, "LOST PATH CHASE CHAR ENEMY STATE", "LOST PATH CHASE CHAR STATE", "MOV STATE",
      "STATE", "AI COMPONENT")
CHAIN(cAICharStOrientEntEnemy, "ORIENT ENT ENEMY STATE CHAR", "ORIENT ENT CHAR STATE", "MOV STATE", "STATE",
      "AI COMPONENT")
CHAIN(cAICharStOrientPointEnemy, "ORIENT POINT ENEMY STATE CHAR", "ORIENT POINT CHAR STATE", "MOV STATE", "STATE",
      "AI COMPONENT")
CHAIN(cAICharStOrientWaitEnemy, "ORIENT WAIT ENEMY CHAR STATE", "ORIENT ENT CHAR STATE", "MOV STATE", "STATE",
      "AI COMPONENT")
#undef CHAIN

// The specialised chase ---------------------------------------------------------------------

bool cAICharStChaseSpec::PreUpdate() {
    // Taken before the update moves on, so that PostUpdate can tell whether the action changed in
    // between.
    m_rememberedAction = Channel0(GetEntity());
    return true;
}

bool cAICharStChaseSpec::PostUpdate() {
    const char* now = Channel0(GetEntity());
    const char* before = m_rememberedAction.c_str() ? m_rememberedAction.c_str() : "";
    // The base movement drops a strafe for a relax: keep the strafe going.
    if (std::strcmp(now, before) != 0 && IsRelaxAction(now) && IsStrafeAnim(before)) {
        // Restarts the interrupted strafe and clears the sideways input. Both happen before the
        // base's PostUpdate, which therefore sees the restored action.
        PlayRelax(GetEntity(), before);
        if (GetControl())
            GetControl()->Str = 0.0f;
    }
    return cAICharStChase::PostUpdate();
}

// Matches part of the name, so "RelaxCombat0" counts as a relax as well as "Relax".
bool cAICharStChaseSpec::IsRelaxAction(const char* name) const { return name && std::strstr(name, "Relax"); }

// The enemy do-action -------------------------------------------------------------------------

cAIEnemy* cAICharDoActionEntEnemy::Enemy() const { return EnemyOfEntity(GetEntity()); }

// A false answer can carry side effects: the attack turn is given up, a relax starts, or the air
// attack is played from here. The base's refusal comes first, so none of these happen when the
// base already said no.
bool cAICharDoActionEntEnemy::CanDoAction() {
    if (!cAICharDoActionEnt::CanDoAction())
        return false;
    cAIEnemy* enemy = Enemy();
    cEntity* entity = GetEntity();
    if (!enemy || !entity)
        return true;
    // Ranged actions are given up from off screen.
    bool offScreenApplies = m_params.fMinDist > 100.0f || m_params.fMaxDist > 400.0f;
    // Some kinds limit the rule to attacks on the player; another target, or none, then switches
    // it off. The distances choose the ranged actions: a minimum of 120 counts, while 50 to 300
    // does not.
    if (offScreenApplies && OffScreenOnlyForPlayer())
        offScreenApplies = GetTargetEntity() && GetTargetEntity() == cAICharSpec::GetPlayerEntity();
    if (offScreenApplies) {
        ScreenPoint screen;
        float depth = 0.0f;
        // Besides refusing, this resets the attack count, stamps the time as if an attack had just
        // been made and takes the enemy off the attackers, so an unseen enemy does not hold a
        // turn.
        if (!ProjectToScreen(PosOf(entity), &screen, &depth, true)) {
            enemy->fLastAttackTimeStamp = WorldTime();
            enemy->attackCount = 0;
            cAITeamManager::GetInstance()->RemoveAttacker(enemy);
            return false;
        }
    }
    if (cAITeamManager::GetInstance()->IsStopped()) {
        PlayRelax(entity, "Relax");
        return false;
    }
    const char* extra = enemy->extraAttackAction.c_str();
    if (!extra || !*extra)
        return true;
    // The rest concerns only the extra attack; every other action has passed by now.
    if (!(m_params.sAction == extra))
        return true;
    // The air attack against a jumping player, spaced per action class.
    const cWalkCharEntity* w = dynamic_cast<const cWalkCharEntity*>(entity);
    const cActClass* cls = w && w->GetActCtrl() ? w->GetActCtrl()->GetActClass() : nullptr;
    char key[160];
    // The key holds the action class's name, not the entity's, so all enemies of one class share a
    // single waiting time: a class called "Archer" uses "LastAirAttackArcher".
    std::snprintf(key, sizeof(key), "LastAirAttack%s", cls ? cls->GetName() : "");
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    const cWalkCharEntity* player = dynamic_cast<const cWalkCharEntity*>(cAICharSpec::GetPlayerEntity());
    const cEntity* target = GetTargetEntity();
    // The target only has to exist here; the falling test is made on the player.
    if (target && player && WorldTime() - stats->GetTimeStamp(key) > enemy->GetEnemyParam("MinTimeBetweenAirAttacks") &&
        player->IsFalling()) {
        // Only the ground distance counts, and it must be below 800, compared as squares: offsets
        // of 600 and 500 give 610000, which is under 640000. The jump ratio is a fraction and the
        // parameter a percentage, so 30 asks for more than 0.3.
        const V3D d = PosOf(target) - PosOf(entity);
        if (d.x * d.x + d.z * d.z < 640000.0f &&
            stats->GetRecentRatio(enemy->GetEnemyParam("CheckPlayerJumpTime")) >
                enemy->GetEnemyParam("PlayerJumpRatioToAttack") * 0.01f) {
            // The attack is started right here, so the answer is false to keep the caller from
            // starting it a second time. The stamp begins the wait for the whole class.
            stats->SetTimeStamp(key);
            PlayRelax(entity, extra);
            return false;
        }
    }
    // If the air attack was not triggered, the extra action may still go ahead as an ordinary one,
    // unless it is already running.
    return std::strcmp(Channel0(entity), extra) != 0;
}

// The enemy chase do-action --------------------------------------------------------------------

cAIComponent* cAICharStChaseDoActEnemy::CreateComponent(const char** desc, void* parameters) {
    if (desc && *desc && parameters) {
        // The chase is tested first, so general names that its chain shares with others end here.
        // The parameters arrive untyped and are cast by the description alone; a description
        // paired with the wrong struct would be read as garbage.
        if (cAICharStChaseEnemy::IsClassDesc(*desc))
            return new cAICharStChaseEnemy(GetEntity(), this, *static_cast<const stChaseParams*>(parameters));
        static const char* const doActionChain[] = {"DO ACTION ENT CHAR", "AI COMPONENT", nullptr};
        if (AIDescEquals(*desc, "DO ACTION ENT ENEMY") || AIDescInChain(*desc, doActionChain)) {
            // A kind with a do-action of its own makes it through its state factory.
            const char* own = "DO ACTION ENT ENEMY";
            if (cAIEnemy* enemy = EnemyOfEntity(GetEntity()))
                if (cAIComponent* state = enemy->CreateState(&own, parameters, this))
                    return state;
            // The plain enemy do-action is used only when the enemy's own factory returns nothing.
            // Either way this state is passed on as the requester.
            return new cAICharDoActionEntEnemy(GetEntity(), this, *static_cast<const stDoActionParams*>(parameters));
        }
    }
    return cAICharStChaseDoActionEnt::CreateComponent(desc, parameters);
}

bool cAICharStChaseDoActEnemy::PeriodicTick() {
    // The base runs first and its result is returned unchanged; the idle watch below only touches
    // the team's attack turn.
    const bool result = cAICharStChaseDoActionEnt::PeriodicTick();
    cEntity* entity = GetEntity();
    cAIEnemy* enemy = EnemyOfEntity(entity);
    if (!entity || !enemy)
        return result;
    const V3D p = PosOf(entity);
    const V3D d = p - m_lastPosition;
    // Still means less than 10 units from the position at the previous tick, height included, and
    // exactly "Relax" on channel 0. A shift of 6 and 7 gives 85 and counts as still; 8 and 7 gives
    // 113 and resets the time. Slow drift also counts as still, since the position is renewed
    // every tick.
    if (d.x * d.x + d.y * d.y + d.z * d.z < 100.0f && std::strcmp(Channel0(entity), "Relax") == 0) {
        m_stillTime += enemy->GetStep();
        // Standing idle in an attack turn gives the slot back.
        if (m_stillTime >= 50.0f)
            cAITeamManager::GetInstance()->ReleaseAttacker(enemy);
    } else {
        m_stillTime = 0.0f;
    }
    m_lastPosition = p;
    return result;
}

// The enemy chase ------------------------------------------------------------------------------

bool cAICharStChaseEnemy::ChaseStep() {
    cAICharStChaseSpec::ChaseStep();
    sWalkCharControl* control = GetControl();
    // While side-stepping an obstacle the lateral control is the avoidance's.
    if (!control || m_strafeSide != 0)
        return true;
    cAIEnemy* enemy = EnemyOfEntity(GetEntity());
    const char* action = Channel0(GetEntity());
    // An active do-action, a walk under way or an end or turn animation must not be mixed with
    // sideways motion, so the strafe input is cleared. In other cases the base's value stays.
    if (enemy && enemy->FindSubComponent("DO ACTION ENT CHAR", false, AI_STATUS_ACTIVE))
        control->Str = 0.0f;
    else if (m_moveMode != 0 || IsEndAnim(action) || IsTurnInPlaceAnim(action))
        control->Str = 0.0f;
    // False hands the idle chase over to the kind's own strafes and poses.
    return !EnemyChaseStandsIdle(this);
}

void cAICharStChaseEnemy::PathStep() {
    // After more than one second in the state, an enemy that stands or strafes without waiting
    // does the chase step even though a path step was asked for. Otherwise the base follows the
    // path.
    const char* action = Channel0(GetEntity());
    const bool standing =
        action && (std::strstr(action, "Relax") || std::strstr(action, "StrLeft") || std::strstr(action, "StrRight"));
    // The chase step moves by the base's own step, never by this one.
    if (GetTimeInState() > 1.0f && !m_waiting && standing)
        ChaseStep();
    else
        cAICharStChaseSpec::PathStep();
}

// True means that the turn in place has taken over and the caller must not steer. An enemy without
// patrol control gets false and steers normally.
bool AIEnemyPatrolTurn(cAICharStMov* state, const V3D& point) {
    cAIEnemy* enemy = state ? EnemyOfEntity(state->GetEntity()) : nullptr;
    if (!enemy || !enemy->HasPatrolControl())
        return false;
    V3D from;
    cAI::GetAIPosition(&from, state->GetEntity());
    // TryTurnInPlace takes a direction, not a point, hence the difference from the enemy's AI
    // position.
    return state->TryTurnInPlace(point - from, state->m_defaultTurn);
}

// An action with bRot set holds off steering, with two exceptions: a turn-step animation is
// playing, or the action forces orientation control on. Without action settings nothing is held.
bool AIEnemyTurnRequestHolds(cAICharStMov* state) {
    const cAIActionMove* settings = AICurrentActionAI(state);
    if (!settings || !settings->bRot)
        return false;
    return !state->IsTurnStepAnim(Channel0(state->GetEntity())) && !settings->bForceEnableCtrlOrient;
}

void cAICharStChaseEnemy::SteerToTarget() {
    // The order matters: the first call may start a turn, and the second is asked only if it did
    // not. If either is true the base must not steer, or two sources would turn the entity at
    // once.
    if (AIEnemyPatrolTurn(this, TargetPosition()) || AIEnemyTurnRequestHolds(this))
        return;
    cAICharStChaseSpec::SteerToTarget();
}

// The enemy go-to ------------------------------------------------------------------------------

bool cAICharStGoToEnemy::PlacementAngles(const V3D& destination, V3D* angles) const {
    cAIEnemy* enemy = EnemyOfEntity(GetEntity());
    cBaseScriptType* data = enemy ? enemy->GetAssignedSmartData() : nullptr;
    // Smart data decides first. The position it returns is dropped and only its angles are used,
    // because the destination stays the one of the go-to.
    if (data && AISmartDataHooks().place) {
        V3D position;
        if (AISmartDataHooks().place(data, &position, angles))
            return true;
    }
    if (!GetEntity())
        return false;
    // Without smart data the angles come from the vector that leads from the destination back to
    // where the entity now stands.
    V3DToAngles(angles, PosOf(GetEntity()) - destination);
    return true;
}

void cAICharStGoToEnemy::OnArrive() {
    cAIObject* aiObject = GetEntity() ? GetEntity()->GetAIChar() : nullptr;
    cWalkCharEntity* w = GetWalkChar();
    // The entity's timers are advanced by hand and entityStepped is then set, marking this step as
    // already done for the entity. Both belong together.
    if (w)
        w->UpdateTimers(aiObject ? aiObject->GetStep() : 0.0f);
    if (aiObject)
        aiObject->entityStepped = true;
    // Done before the early return, so it also applies to an entity that is not a walking
    // character.
    SetUseDisp(false);
    if (!w)
        return;
    const cActClass* cls = w->GetActClass();
    const cActionMove* move = cls ? cls->FindAction(Channel0(w)) : nullptr;
    // Zero stands for an unknown length: no class, no such action or no positive time.
    // PlacementDuration gets that zero and has to cope with it.
    const float length = move && move->AnmTotalTime > 0.0f ? move->AnmTotalTime : 0.0f;
    w->SetGhostTime(0.25f);
    V3D angles;
    PlacementAngles(m_params.vDest, &angles);
    // The entity is brought to the exact destination over a duration derived from the running
    // action. The angles were filled just above from smart data or from the approach.
    GetAIPlacementHook()(w, m_params.vDest, &angles, PlacementDuration(length));
}

void cAICharStGoToEnemy::SteerAlongPath() {
    if (AIEnemyPatrolTurn(this, m_params.vDest) || AIEnemyTurnRequestHolds(this))
        return;
    cAICharStGoTo::SteerAlongPath();
}

// The enemy lost-path chase ---------------------------------------------------------------------

void cAICharStLostPathChaseEnemy::RecoverStep() {
    cEntity* target = GetTargetEntity();
    // Only recover mode 1 turns towards the target. The base's recovery runs in every case, also
    // without a target.
    if (m_params.iRecoverMode == 1 && target && GetEntity()) {
        V3D from, to;
        cAI::GetAIPosition(&from, GetEntity());
        cAI::GetAIPosition(&to, target);
        const V3D v = to - from;
        // A turn in place is tried first; the gradual turn follows only if none started and the
        // running action does not hold the rotation.
        if (!TryTurnInPlace(v, m_defaultTurn) && !AIEnemyTurnRequestHolds(this)) {
            // An in-place turn that plays keeps the movement state's turn rate.
            const bool turning = IsTurnInPlaceAnim(Channel0(GetEntity()));
            TurnTowards(v, turning ? m_defaultTurn : 3.0f);
        }
    }
    cAICharStLostPathChase::RecoverStep();
}

// The orient-wait enemy ------------------------------------------------------------------------

bool cAICharStOrientWaitEnemy::CanStepTo(const V3D& offset) {
    // The answer is no without an enemy, so ChooseSide then ends with no side at all.
    cEntity* entity = GetEntity();
    cAIEnemy* enemy = EnemyOfEntity(entity);
    if (!entity || !enemy)
        return false;
    const V3D point = PosOf(entity) + offset;
    // The step must stay in the enemy's own area (outside every area without one).
    if (FindTriggerAreaAt(point) != enemy->area)
        return false;
    // Being in the right area is not enough: the way there must be free too.
    return !IsSegmentBlocked(point);
}

bool cAICharStOrientWaitEnemy::CanStepLeft(float distance) {
    const cObjEntity* o = dynamic_cast<const cObjEntity*>(GetEntity());
    // The yaw is wrapped into the range from -pi to pi before use. At yaw 0 and distance 200 the
    // left step is (200, 0, 0); at a quarter turn it is (0, 0, -200).
    const float yaw = o ? std::remainder(o->GetAngles().y, 2.0f * float(M_PI)) : 0.0f;
    return CanStepTo(V3D(std::cos(yaw), 0.0f, -std::sin(yaw)) * distance);
}

bool cAICharStOrientWaitEnemy::CanStepRight(float distance) {
    const cObjEntity* o = dynamic_cast<const cObjEntity*>(GetEntity());
    const float yaw = o ? std::remainder(o->GetAngles().y, 2.0f * float(M_PI)) : 0.0f;
    // The same axis as the left step with the distance negated, so the two must be changed
    // together.
    return CanStepTo(V3D(std::cos(yaw), 0.0f, -std::sin(yaw)) * -distance);
}

void cAICharStOrientWaitEnemy::ChooseSide(float distance) {
    if (cWalkCharEntity* w = GetWalkChar())
        w->SetActionSet("");
    // Half of the choices are to stand. The other half is split evenly between trying right first
    // and left first, each falling back to the other side. With both sides free that gives a
    // quarter each; with only the left free, half of the choices go left.
    if (Rand() & 1) {
        m_stepSide = SIDE_NONE;
    } else if ((Rand() & 1) == 0) {
        m_stepSide = CanStepRight(distance) ? SIDE_RIGHT : (CanStepLeft(distance) ? SIDE_LEFT : SIDE_NONE);
    } else {
        m_stepSide = CanStepLeft(distance) ? SIDE_LEFT : (CanStepRight(distance) ? SIDE_RIGHT : SIDE_NONE);
    }
}

void cAICharStOrientWaitEnemy::StepSides(float dt) {
    cAIEnemy* enemy = EnemyOfEntity(GetEntity());
    const float d = enemy ? enemy->sideStepDistance : 200.0f;
    // The timer runs during a step as well as while standing, so a side is kept until the interval
    // has passed or the way is blocked.
    m_stepTimer += dt;
    if (m_stepTimer > m_stepInterval) {
        m_stepTimer = 0.0f;
        ChooseSide(d);
    }
    float lateral = 0.0f;
    if (m_stepSide != SIDE_NONE) {
        // Checked again at every step, because the enemy moves and the room that was free at the
        // choice may be gone.
        const bool free = m_stepSide == SIDE_RIGHT ? CanStepRight(d) : CanStepLeft(d);
        if (free) {
            lateral = m_stepSide == SIDE_RIGHT ? 0.7f : -0.7f;
        } else {
            // A blocked step ends at once; the next choice comes sooner.
            m_stepSide = SIDE_NONE;
            // Starts the timer part of the way along: with an interval of 4 and a draw of 3, the
            // next choice comes after a little more than 1 instead of 4.
            m_stepTimer = RandRange(1.0f, m_stepInterval);
        }
    }
    // Written on every call, also as zero, so an ended step leaves no sideways input behind.
    // Positive values go right.
    if (sWalkCharControl* control = GetControl())
        control->Str = lateral;
}

void cAICharStOrientWaitEnemy::SteerToTarget() {
    if (sWalkCharControl* control = GetControl()) {
        // Forward and upward input are cleared first, which leaves the side step as the only
        // motion while the base turns the entity to its target.
        control->Walk = 0.0f;
        control->Up = 0.0f;
    }
    cAIEnemy* enemy = EnemyOfEntity(GetEntity());
    StepSides(enemy ? enemy->GetStep() : 0.0f);
    cAICharStOrientEnt::SteerToTarget();
}

// The enemy state factory's rows ---------------------------------------------------------------

namespace {
// The parameters come in untyped, so Params must be the struct that callers pass for this state.
// Null parameters give no state rather than one with defaults.
template <class State, class Params> cAIComponent* Make(cEntity* entity, cAIComponent* requester, void* parameters) {
    if (!parameters)
        return nullptr;
    return new State(entity, requester, *static_cast<const Params*>(parameters));
}
cAIComponent* MakePatrolControl(cEntity* entity, cAIComponent* requester, void* parameters) {
    (void)parameters;
    // Patrol control takes no parameters, so unlike the rows built by Make this one also works
    // when they are null.
    return new cAIPatrolControl(entity, requester);
}
} // namespace

// Each row pairs a description test with the function that builds the matching state. The test and
// the maker must name the same class, or a request would yield another state than the one it asked
// for.
void InstallEnemyStateRows() {
    SetEnemyStateRow(ENEMY_ROW_PATROL_CONTROL, {&cAIPatrolControl::IsClassDesc, &MakePatrolControl});
    SetEnemyStateRow(ENEMY_ROW_CHASE_DO_ACTION, {&cAICharStChaseDoActEnemy::IsClassDesc,
                                                 &Make<cAICharStChaseDoActEnemy, stChaseDoActionParams>});
    SetEnemyStateRow(ENEMY_ROW_CHASE, {&cAICharStChaseEnemy::IsClassDesc, &Make<cAICharStChaseEnemy, stChaseParams>});
    SetEnemyStateRow(ENEMY_ROW_GO_TO, {&cAICharStGoToEnemy::IsClassDesc, &Make<cAICharStGoToEnemy, stGoToParams>});
    SetEnemyStateRow(ENEMY_ROW_ORIENT_POINT,
                     {&cAICharStOrientPointEnemy::IsClassDesc, &Make<cAICharStOrientPointEnemy, stOrientPointParams>});
    SetEnemyStateRow(ENEMY_ROW_DO_ACTION_ENT,
                     {&cAICharDoActionEntEnemy::IsClassDesc, &Make<cAICharDoActionEntEnemy, stDoActionParams>});
    SetEnemyStateRow(ENEMY_ROW_ORIENT_ENT,
                     {&cAICharStOrientEntEnemy::IsClassDesc, &Make<cAICharStOrientEntEnemy, stOrientEntParams>});
    // Uses the same parameter struct as the orient-entity row, because the waiting state builds on
    // that state and only adds the side steps.
    SetEnemyStateRow(ENEMY_ROW_ORIENT_WAIT,
                     {&cAICharStOrientWaitEnemy::IsClassDesc, &Make<cAICharStOrientWaitEnemy, stOrientEntParams>});
    SetEnemyStateRow(ENEMY_ROW_LOST_PATH_CHASE, {&cAICharStLostPathChaseEnemy::IsClassDesc,
                                                 &Make<cAICharStLostPathChaseEnemy, stLostPathChaseParams>});
}

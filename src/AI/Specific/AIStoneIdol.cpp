/*
 * Drives an enemy that alternates between a stomp chase and a throw chase. ChaseToStomp and
 * ChaseToThrowRock set attackModeKind and request the chase state with that attack's distances;
 * OnChaseThink then paces the attacks and lets AttackStep choose what to play. Script calls after
 * each attack switch to the other chase. The three movement states share the turn rules of
 * sStoneIdolTurns, and the chase state ends its walk only on suitable frames.
 */
#include "AI/Specific/AIStoneIdol.h"

#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AIObject/AIActionMove.h"
#include "AI/Generic/AIObject/AIGeometry.h"
#include "AI/Generic/AIState.h"
#include "AI/Specific/AIEnemyShared.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Global/Math/Matrix.h"
#include "Global/Script/ScriptHooks.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

} // namespace

// The idol ------------------------------------------------------------------------------------------

cAIStoneIdol::cAIStoneIdol(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    canJoinAttacks = false;
    bInvulnerableToFairy = true;
    bInvulnerableToBerserkFairy = true;
}

cAIStoneIdol::~cAIStoneIdol() { EnemyRemoveScheduledCalls(this); }

// Handled calls return 0, and one of the three names with null args returns 1. A stomp leads to a
// throw chase; a throw or Recover leads to a stomp chase.
int cAIStoneIdol::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    if (!EnemyNameIsOneOf(name, {"OnAfterThrow", "OnAfterStomp", "Recover"}))
        return cAIEnemy::CallFunction(name, args, state);
    if (!args)
        return 1;
    if (!cScriptArgs(args).Match(""))
        return cAIEnemy::CallFunction(name, args, state);
    if (EnemyNameIs(name, "OnAfterThrow")) {
        // The wait between throws counts from this call, not from the moment AttackStep starts the
        // action.
        lastThrowTime = GetWorldTime();
        ChaseToStomp();
    } else if (EnemyNameIs(name, "OnAfterStomp")) {
        ChaseToThrowRock();
    } else {
        ChaseToStomp();
    }
    return 0;
}

bool cAIStoneIdol::OnActivate() {
    if (!cAIChar::OnActivate())
        return false;
    ChaseToStomp();
    return true;
}

// Each IsClassDesc also accepts more general descriptions, so a request for the ordinary enemy
// state yields the idol's version. The cast is unchecked: parameters must be the struct that
// belongs to the description.
cAIComponent* cAIStoneIdol::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    if (desc && *desc && parameters) {
        if (cAICharStGoToStoneIdol::IsClassDesc(*desc))
            return new cAICharStGoToStoneIdol(GetEntity(), owner, *static_cast<const stGoToParams*>(parameters));
        if (cAICharStChaseStoneIdol::IsClassDesc(*desc))
            return new cAICharStChaseStoneIdol(GetEntity(), owner, *static_cast<const stChaseParams*>(parameters));
        if (cAICharStOrientPointStoneIdol::IsClassDesc(*desc))
            return new cAICharStOrientPointStoneIdol(GetEntity(), owner,
                                                     *static_cast<const stOrientPointParams*>(parameters));
    }
    return cAIEnemy::CreateState(desc, parameters, owner);
}

void cAIStoneIdol::ChaseWithin(float nearDistance, float farDistance) {
    cEntity* player = GetPlayerEntity();
    if (!player)
        return;
    stChaseParams p;
    p.Set(player, nearDistance, farDistance, 1.0f, 3.0f, true);
    EnterRequestedState(cAICharStChaseStoneIdol::kDesc, &p);
}

void cAIStoneIdol::ChaseToStomp() {
    attackModeKind = MODE_STOMP;
    ChaseWithin(GetEnemyParam("MinDistToStomp"), GetEnemyParam("MaxDistToStomp"));
}

void cAIStoneIdol::ChaseToThrowRock() {
    attackModeKind = MODE_THROW;
    ChaseWithin(GetEnemyParam("MinDistToThrowRock"), GetEnemyParam("MaxDistToThrowRock"));
}

bool cAIStoneIdol::OnChaseThink(cAIComponent* state) {
    (void)state;
    // Attacks start only from Relax, so a running attack, turn or walk is not interrupted here.
    if (!EnemyNameIs(GetChannel0Action(), "Relax"))
        return true;
    if (!IsInViewAngleXZ(GetPlayerEntity(), 0.001f))
        return true;
    const float now = GetWorldTime();
    if (now - fLastAttackTimeStamp > GetEnemyParam("MinTimeBetweenAttacks")) {
        // Stamped before the decision, so a step that plays nothing still uses up the wait. With a
        // minimum of 2, a decision at time 10 allows the next only after 12.
        fLastAttackTimeStamp = now;
        AttackStep();
    }
    return true;
}

// A stomp relies on the chase window for its distance; a throw measures it in the horizontal
// plane. With DoNothingRadius 3 and MinDistToThrowRock 8, a gap of 5 gives 25, above 9 but below
// 64, so the idol changes to the stomp chase. It does the same at 10 while the throw wait is still
// running.
void cAIStoneIdol::AttackStep() {
    cWalkCharEntity* self = GetWalkChar();
    cActCtrl* ctrl = self ? self->GetActCtrl() : nullptr;
    if (attackModeKind == MODE_STOMP) {
        if (ctrl)
            ctrl->PlayAction("Stomp", false, 1.0f);
        return;
    }
    V3D d = EnemyEntityPosition(GetPlayerEntity()) - EnemyEntityPosition(self);
    d.y = 0.0f;
    const float d2 = d.LengthSq();
    const float idle = GetEnemyParam("DoNothingRadius");
    if (d2 <= idle * idle)
        return;
    const float least = GetEnemyParam("MinDistToThrowRock");
    if (d2 >= least * least && GetWorldTime() - lastThrowTime >= GetEnemyParam("MinTimeBetweenThrowRocks")) {
        if (ctrl)
            ctrl->PlayAction("Throw", false, 1.0f);
        return;
    }
    ChaseToStomp();
}

// The turns of the three states ----------------------------------------------------------------------

bool sStoneIdolTurns::IsTurnInPlaceAnim(const cAICharStMov* state, const char* action) {
    const cWalkCharEntity* w = state ? state->GetWalkChar() : nullptr;
    if (!action)
        return false;
    // Despite its name, this text is matched at the front of the action and skipped; without a
    // character the whole name is compared.
    const char* set = w ? w->GetExtraSufix() : "";
    const size_t n = std::strlen(set);
    if (std::strncmp(action, set, n) != 0)
        return false;
    return EnemyNameIsOneOf(action + n, {"Turn180", "Turn90Left", "Turn90Right", "Turn45Left", "Turn45Right"});
}

bool sStoneIdolTurns::TryTurnInPlace(cAICharStMov* state, const V3D& direction, float value) {
    if (const cAIActionMove* settings = AICurrentActionAI(state))
        if (settings->bDisplacement || settings->bRot)
            return false;
    return ChooseTurn(state, direction, value);
}

bool sStoneIdolTurns::ChooseTurn(cAICharStMov* state, const V3D& direction, float value) {
    (void)value;
    sWalkCharControl* control = state ? state->GetControl() : nullptr;
    cWalkCharEntity* w = state ? state->GetWalkChar() : nullptr;
    if (!control || !w || state->m_ignoreAnimRot)
        return false;
    if (!(direction.LengthSq() > 0.0f) || !std::isfinite(direction.LengthSq()))
        return false;
    V3D dir = direction.Normalized();
    dir.y = 0.0f;
    V3D facing;
    V3DRotateEuler(&facing, V3D(0.0f, 0.0f, -1.0f), w->GetAngles());
    facing.y = 0.0f;
    // A direction straight up or down has nothing left once y is dropped, so there is no heading
    // to compare.
    if (!(dir.LengthSq() > 0.0f) || !(facing.LengthSq() > 0.0f))
        return false;
    // In degrees the limits are 67.5, 90 and 120: an angle of 60 starts no turn, 80 picks Turn45,
    // 100 picks Turn90 and 150 picks Turn180, which needs no side.
    const float a = AngleBetweenV3D(facing, dir);
    if (a < 1.1780972f)
        return false;
    char name[32];
    if (a < 2.0943952f) {
        V3D cross;
        V3DCross(&cross, facing, dir);
        if (cross.y == 0.0f)
            return false;
        std::snprintf(name, sizeof(name), "%s%s", a < 1.5707964f ? "Turn45" : "Turn90",
                      cross.y < 0.0f ? "Left" : "Right");
    } else {
        std::snprintf(name, sizeof(name), "Turn180");
    }
    const cActClass* cls = w->GetActClass();
    cActCtrl* ctrl = w->GetActCtrl();
    if (!cls || !cls->FindAction(name) || !ctrl)
        return false;
    ctrl->PlayAction(name, false, 1.0f);
    // The steering rotation is zeroed so that it is not added to the turn the action makes.
    control->HRot = control->VRot = 0.0f;
    return true;
}

bool sStoneIdolTurns::OrientGateHolds(cAICharStMov* state) { return AIEnemyTurnRequestHolds(state); }

// The states -----------------------------------------------------------------------------------------

bool cAICharStGoToStoneIdol::IsClassDesc(const char* desc) {
    static const char* const chain[] = {kDesc, "GO TO ENEMY STATE CHAR", "GO TO CHAR STATE", nullptr};
    return AIDescInChain(desc, chain);
}

bool cAICharStOrientPointStoneIdol::IsClassDesc(const char* desc) {
    static const char* const chain[] = {kDesc, "ORIENT POINT ENEMY STATE CHAR", "ORIENT POINT CHAR STATE", nullptr};
    return AIDescInChain(desc, chain);
}

// While an action turns the body, steering is skipped so that the two do not both rotate it; the
// other two states apply the same gate.
void cAICharStChaseStoneIdol::SteerToTarget() {
    if (sStoneIdolTurns::OrientGateHolds(this))
        return;
    cAICharStChaseEnemy::SteerToTarget();
}

void cAICharStGoToStoneIdol::SteerAlongPath() {
    if (sStoneIdolTurns::OrientGateHolds(this))
        return;
    cAICharStGoToEnemy::SteerAlongPath();
}

void cAICharStOrientPointStoneIdol::SteerToPoint() {
    if (sStoneIdolTurns::OrientGateHolds(this))
        return;
    cAICharStOrientPointEnemy::SteerToPoint();
}

bool cAICharStChaseStoneIdol::CanStopNow() const {
    const cWalkCharEntity* w = GetWalkChar();
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    if (!ctrl || !EnemyNameIs(ctrl->GetChannelActionName(0), "Walk"))
        return false;
    const cAIBehavParamManager* params = cAIBehavParamManager::GetInstance();
    // Fractions are cut, then both ends count: limits of 10.8 and 14.2 allow frames 10 to 14.
    const int first = int(params->GetFloat("StoneIdol", "MinStopFrame"));
    const int last = int(params->GetFloat("StoneIdol", "MaxStopFrame"));
    const int frame = ctrl->GetFrame(0);
    return frame >= first && frame <= last;
}

// Uses two thresholds so that the idol does not flicker between walking and standing. With
// distances 4 and 8 it starts walking past 8 and stops only below 6, on a frame CanStopNow allows.
// Mode 2 is never entered here, only left.
void cAICharStChaseStoneIdol::KeepDistance() {
    const float g = BodyGap();
    const float mid = (m_params.fMinDist + m_params.fMaxDist) * 0.5f;
    switch (m_moveMode) {
    case 0:
        if (g > m_params.fMaxDist)
            m_moveMode = 1;
        break;
    case 1:
        m_mayBackOff = true;
        if (g < mid && CanStopNow())
            m_moveMode = 0;
        break;
    case 2:
        if (g > mid && CanStopNow())
            m_moveMode = 0;
        // Comes after the mid test so that a gap past the maximum ends in mode 1 even when that
        // test chose 0.
        if (g > m_params.fMaxDist)
            m_moveMode = 1;
        break;
    default: break;
    }
    sWalkCharControl* control = GetControl();
    if (!control)
        return;
    if (m_moveMode == 0)
        control->Walk = 0.0f;
    else if (m_moveMode == 1)
        control->Walk = m_moveSpeed;
    // Only the speed is dropped; m_moveMode stays, so walking can resume once both flags are
    // clear.
    if ((m_waiting || m_direct) && CanStopNow())
        control->Walk = 0.0f;
}

/*
 * Adapts the big troll into a boss that crystals can drive crazy again and again. Activation and
 * death set and clear the boss name around the base class's own handling. Crystal hits go to the
 * crazy test and other hits to the base class. The life thresholds for crazy and rage are
 * percentages of the life in the action class. A timed probe ahead of the troll finds breakable
 * physics bodies, changes their life and may start a breaking attack.
 */
#include "AI/Specific/AITrollBigSwamp.h"

#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Global/Math/Matrix.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/RigidBody.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"

namespace {

// Yields 0 without an entity or class, so the percentage thresholds built on it become 0 too.
int FullLife(const cWalkCharEntity* w) {
    const cActClass* c = w ? w->GetActClass() : nullptr;
    return c ? c->Life : 0;
}

} // namespace

bool cAITrollBigSwamp::OnActivate() {
    if (cWalkCharEntity* w = GetWalkChar())
        SetBossName(w->GetName());
    SetBossInvulnerable(0);
    return cAITrollBig::OnActivate();
}

void cAITrollBigSwamp::OnDeath(const char* killer) {
    SetBossName("");
    cAITrollBig::OnDeath(killer);
}

bool cAITrollBigSwamp::CrazyThresholdReached() {
    const cWalkCharEntity* w = GetWalkChar();
    if (!w || PlayerRidesEnemy() || AIGvarInt("ChainModelInUse", 0) <= 1)
        return false;
    // The product is truncated and the comparison is strict: with 1000 full life and 25 percent
    // the threshold is 250, so 249 passes and 250 does not.
    const int threshold = int(GetEnemyParam("CrazyThresholdPercent") * 0.01f * float(FullLife(w)));
    return w->GetLife() < threshold;
}

void cAITrollBigSwamp::GoCrazy() {
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return;
    if (IsAssignedSmartObjectPicked()) {
        cPy_Function hook;
        if (hook.SetFunc("TrollBigSwamp.CrashIntoPieces")) {
            hook.PushObject(w);
            hook.Call(true);
        }
    }
    SetBossInvulnerable(1);
    const int threshold = int(GetEnemyParam("CrazyThresholdPercent") * 0.01f * float(FullLife(w)));
    // Lifts the life back to the threshold; as the test is strict, the troll must lose life again
    // before it can go crazy once more.
    if (w->GetLife() < threshold)
        w->SetLife(threshold);
    StartSpecialStateFor(GetEnemyParam("TimeCrazyByPlayer"), 0);
}

// Unlike the big troll's, this test neither reads nor sets the crazy-once
// flag, so the troll can be made crazy again after each recovery.
bool cAITrollBigSwamp::TryCrazyByPlayer() {
    if (!CrazyThresholdReached())
        return false;
    GoCrazy();
    return true;
}

void cAITrollBigSwamp::OnDamage(int damage, const char* attacker) {
    cWalkCharEntity* w = GetWalkChar();
    if (w && EnemyNameIs(w->GetHitRecord().Type.c_str(), "Crystal")) {
        // No hit reaction to a crystal: it only counts towards the crazy state.
        TryCrazyByPlayer();
        return;
    }
    cAITrollBig::OnDamage(damage, attacker);
}

bool cAITrollBigSwamp::IsBreakableBody(const cEntity* entity) {
    // A null entity is accepted: the cast gives null and the test stops before using it.
    const auto* body = dynamic_cast<const cPxBodyPhysics*>(entity);
    return body && entity->IsTypeHash(EntityType::PxBodyPhysics) && body->GetActor() && !body->IsInvulnerable() &&
           body->GetLife() > 0;
}

void cAITrollBigSwamp::CheckObstacles() {
    cWalkCharEntity* w = GetWalkChar();
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    if (!cls || !cls->FindAction("ObstacleBreaker") || IsPlayingSmartDataAction())
        return;
    cWorld* world = GetWorld();
    obstacleClock += world ? world->GetTimer().GetDelta() : 0.0f;
    // Between probes obstacleFound keeps the last result. The clock stands still while a smart
    // data action plays.
    if (!(obstacleClock > obstaclePeriod))
        return;
    obstacleClock = 0.0f;
    V3D at, turned;
    w->GetPosition(&at);
    // The offset is in the troll's own space, so turning it by the entity's angles keeps the probe
    // in front.
    V3DRotateEuler(&turned, V3D(0.0f, obstacleProbeUp, -obstacleProbeForward), w->GetAngles());
    const float half = cls->Radius;
    cEntity* found = nullptr;
    if (!world || !world->FindEntitiesInBox(w, 0xf00, at + turned, V3D(half, half, half), &found, true) ||
        !IsBreakableBody(found)) {
        obstacleFound = false;
        return;
    }
    // The cast holds because IsBreakableBody has already checked the dynamic type. The life
    // changes even during an attack; only the new action is held back.
    static_cast<cPxBodyPhysics*>(found)->SetLife(obstacleLife);
    DebugPrintfCh(DEBUG_CH_AI_TRACE, "Trying to broke obstacle %s\n", found->GetName());
    obstacleFound = true;
    if (!IsAttacking())
        PlayObstacleBreaker();
}

bool cAITrollBigSwamp::PlayObstacleBreaker() {
    cWalkCharEntity* w = GetWalkChar();
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    return ctrl && ctrl->PlayAction(IsAssignedSmartObjectPicked() ? "PickAttack" : "ObstacleBreaker", true, 1.0f);
}

bool cAITrollBigSwamp::IsInRage() {
    const cWalkCharEntity* w = GetWalkChar();
    if (!w || !(float(FullLife(w)) * GetEnemyParam("RageThresholdPercent") * 0.01f > float(w->GetLife())))
        return false;
    if (!bRageStarted) {
        // Set before the script call, so later queries don't start the effect again, even if the
        // function was not found.
        bRageStarted = true;
        cPy_Function hook;
        if (hook.SetFunc("TrollBigSwamp.OnStartRageFX")) {
            hook.PushString(w->GetName());
            hook.Call(true);
        }
    }
    return true;
}

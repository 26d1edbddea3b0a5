/*
 * Throws a trap along a curve to the floor, lets it crawl after the player and catch them, and
 * removes it once its time is up. Launch sets the path, OnLanded switches from flight to floor,
 * and from then on UpdateTimers drives steering, lifetime, growth and CheckCatch on every step.
 * One static flag tells all traps that the player is held. Script hooks under "Archfiend" are told
 * of landing, catch and destruction. The boss pointer lives both in the trap and in its steering.
 */
#include "AI/Specific/AIArchfiendTrap.h"

#include "AI/Generic/AIEntityQueries.h"
#include "AI/Specific/AIArchfiend.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "Actions/ActClass.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Global/Math/Random.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstring>

// Shared by all traps: while it is set, none of them crawls, expires or makes another catch.
bool CArchfiendTrap::TrapHoldsPlayer = false;

namespace {

// Zero vectors stay zero.
V3D Unit(const V3D& v) {
    const float l = v.Length();
    return l > 0.0f ? v * (1.0f / l) : V3D();
}

// Null when there is no world or the entity is missing or of another type, so callers test the
// result.
cWalkCharEntity* Kestrel() {
    const cWorld* world = GetWorld();
    return dynamic_cast<cWalkCharEntity*>(world ? world->FindEntity("Kestrel") : nullptr);
}

float BodyRadius(const cWalkCharEntity* w) {
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    return cls ? cls->Radius : 0.0f;
}

// A force pushing away along d: full below `near`, fading to 0 at 2000.
void Repel(V3D* force, const V3D& d, float nearDistance) {
    const float u = d.Length();
    const V3D n = Unit(d);
    // Both terms add up: with nearDistance 1000, a gap of 500 gives 1500 + 1500 = 3000, while a
    // gap of 1500 gives only 500. A zero gap has no direction and gives no force.
    if (u < nearDistance)
        *force = *force + n * 1500.0f;
    if (u < 2000.0f)
        *force = *force + n * (2000.0f - u);
}

} // namespace

cEntity* MakeArchfiendTrap(const char* name, float x, float y, float z) { return new CArchfiendTrap(name, x, y, z); }

void InstallArchfiendTrapClass() { cWorld::RegisterEntityClass(EntityType::ArchfiendTrap, &MakeArchfiendTrap); }

CArchfiendTrap::CArchfiendTrap(const char* name, float x, float y, float z) : CBezierEntity(name, x, y, z) {
    // The trap must outlive its path, because its work on the floor starts where the flight ends.
    // It stays disabled until Launch.
    SetDeleteAtEnd(false);
    SetEnabled(false);
}

CArchfiendTrap::~CArchfiendTrap() {
    if (owner)
        owner->OnTrapDestroyed(this);
    // Only a trap that made a catch clears the shared flag, so destroying an idle one leaves
    // another trap's hold alone.
    if (holdingPlayer)
        TrapHoldsPlayer = false;
    delete steering;
}

bool CArchfiendTrap::Launch(cAIArchfiend* boss, const V3D& start, const V3D& direction, float length) {
    owner = boss;
    cEntity* bossEntity = boss ? boss->GetEntity() : nullptr;
    V3D target = start + direction * length;
    V3D floor;
    // The landing point must have a floor. Without one the trap deletes itself, so on false the
    // caller should not go on using it.
    if (!AIProbeFloorForEntity(bossEntity, target, &floor, 10.0f, 5000.0f)) {
        Delete();
        return false;
    }
    target = floor;
    AddControlPoint(start);
    // The middle point sits halfway across and 500 above the landing floor: from (0, 300, 0) to
    // (1000, 20, 0) it is (500, 520, 0).
    AddControlPoint(V3D((start.x + target.x) * 0.5f, target.y + 500.0f, (start.z + target.z) * 0.5f));
    AddControlPoint(target);
    SetTotalTime(3.0f);
    SetEnabled(true);
    SetEndFunctor(new CParamFunctor<CBezierEntity*, CArchfiendTrap>(this, &CArchfiendTrap::OnLanded));
    timeOnFloor = 0.0f;
    radius = 0.0f;
    growing = landed = false;
    DarkTrap = (Rand() & 1) == 0;
    TrapHoldsPlayer = false;
    destroyed = false;
    flying = true;
    holdingPlayer = false;
    LoadModel("Models/FX/NeutralEnergy/EmptyModel.M3D", 1, 1, 1, 1, 0);
    delete steering;
    steering = new CArchfiendTrapSteerCtrl(this, boss);
    V3D angles = GetAngles();
    angles.y = 0.0f;
    SetAngles(angles);
    spinSpeed = 0.35f;
    return true;
}

// The steering keeps its own copy of the pointer and reads the boss's trap list through it, so
// both copies must be cleared before the boss goes.
void CArchfiendTrap::ClearOwner() {
    owner = nullptr;
    if (steering)
        steering->owner = nullptr;
}

bool CArchfiendTrap::AccessBool(const char* name, bool* value, bool set) {
    if (EnemyNameIs(name, "DarkTrap")) {
        if (set)
            DarkTrap = *value;
        else
            *value = DarkTrap;
        return true;
    }
    return CBezierEntity::AccessBool(name, value, set);
}

bool CArchfiendTrap::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (EnemyNameIs(name, "oSataAI")) {
        if (set)
            return false;
        *value = owner;
        return true;
    }
    return CBezierEntity::AccessObject(name, value, set);
}

bool CArchfiendTrap::Delete() {
    // Once: later calls find the deletion queued.
    if (destroyed)
        return true;
    cPy_Function f;
    if (f.SetFunc("Archfiend.OnDestroyArchfiendTrap")) {
        f.PushString(GetName());
        f.PushInt(TrapHoldsPlayer ? 1 : 0);
        f.Call(true);
    }
    destroyed = true;
    return CBezierEntity::Delete();
}

// A trap that holds the player stays, so the hold is not cut short.
void CArchfiendTrap::Dismiss() {
    if (!holdingPlayer)
        Delete();
}

void CArchfiendTrap::OnPathEnd() {
    // The flight ends here, parent or not.
    OnLanded(this);
}

void CArchfiendTrap::OnLanded(CBezierEntity*) {
    // Both the end functor and OnPathEnd lead here; this test lets only the first call land the
    // trap.
    if (!flying)
        return;
    timeOnFloor = 0.0f;
    flying = false;
    landed = growing = true;
    cPy_Function f;
    if (f.SetFunc("Archfiend.OnDestinyArchfiendTrap")) {
        f.PushString(GetName());
        f.Call(true);
    }
}

void CArchfiendTrap::UpdateTimers(float step) {
    if (destroyed) {
        CBezierEntity::UpdateTimers(step);
        return;
    }
    V3D angles = GetAngles();
    angles.y += spinSpeed * step;
    SetAngles(angles);
    V3D at;
    GetPosition(&at);
    if (landed) {
        timeOnFloor += step;
        cWalkCharEntity* player = Kestrel();
        if (TrapHoldsPlayer) {
            if (player) {
                const char* a = EnemyChannel0(player);
                if (EnemyNameIs(a, "WhipComboADLhEnd") && player->GetActCtrl())
                    player->GetActCtrl()->PlayAction("TrapRelaxInit", true, 1.0f);
                const float reach = BodyRadius(player) + radius;
                // Channel 0 is read again because PlayAction just above may have changed it.
                if ((EnemyEntityPosition(player) - at).Length() < reach &&
                    !EnemyNameIsOneOf(EnemyChannel0(player), {"TrapRelaxInit", "TrapRelax", "TrapDestroy"}) &&
                    !player->IsFalling()) {
                    // The player broke free.
                    Delete();
                    // Cleared after Delete, which passes the flag to the destruction hook.
                    TrapHoldsPlayer = false;
                }
            }
        } else if (steering) {
            steering->Update(step);
        }
        if (!destroyed) {
            // The limit is drawn anew on each step, between 18 and 22 seconds, so a trap can
            // expire at any step after 18.
            const float life = 20.0f + (4.0f * (float(Rand() & 0x7FFF) / 32767.0f) - 2.0f);
            if (timeOnFloor > life && !TrapHoldsPlayer)
                Delete();
            else if (radius > 0.0f)
                CheckCatch();
        }
    }
    if (growing) {
        // Growth takes about 1.5 seconds and may overshoot by one step: with steps of 0.1 the
        // radius stops at 532.8. CheckCatch waits until it is above zero.
        radius += 333.0f * step;
        if (radius > 500.0f)
            growing = false;
    }
    // Read again, since the steering may have moved the trap in this step.
    GetPosition(&at);
    if (at.y < 10.0f && !destroyed)
        Delete();
    CBezierEntity::UpdateTimers(step);
}

void CArchfiendTrap::CheckCatch() {
    if (TrapHoldsPlayer || destroyed)
        return;
    cWalkCharEntity* player = Kestrel();
    if (!player || player->IsFalling())
        return;
    V3D at;
    GetPosition(&at);
    const V3D p = EnemyEntityPosition(player);
    if (!((p - at).Length() < BodyRadius(player) + radius))
        return;
    const int d = AIGvarInt("ScorerDarkPowerUse", -1), l = AIGvarInt("ScorerLightPowerUse", -1);
    // With both powers at 0 either kind catches; otherwise a trap catches only a player using the
    // opposite power. With dark at 1 and light at 0, a dark trap lets the player pass. Unset
    // variables read as -1 and match nothing.
    const bool catches = (d == 0 && l == 0) || (d == 1 && !DarkTrap) || (l == 1 && DarkTrap);
    if (!catches)
        return;
    TrapHoldsPlayer = holdingPlayer = true;
    player->GetControl().SetIgnoreUserControl(true);
    player->SetInvulnerable(true);
    V3D v = at - p;
    v.y = 0.0f;
    const float r = 2.0f * BodyRadius(player), length = v.Length();
    const V3D u = Unit(v);
    cPy_Function f;
    if (f.SetFunc("Archfiend.LaunchTrapGame")) {
        f.PushObject(this);
        // The script gets a direction and a goal only if the player is farther than two body
        // radii. With a body radius of 50 and a distance of 500, the goal lies 400 towards the
        // trap, leaving 100. Nearer players need no move, so the trap alone is passed.
        if (length > r) {
            const V3D to = p + u * (length - r);
            f.PushInt(1);
            f.PushFloat(u.x);
            f.PushFloat(u.y);
            f.PushFloat(u.z);
            f.PushFloat(to.x);
            f.PushFloat(to.y);
            f.PushFloat(to.z);
        }
        f.Call(true);
    }
}

// The crawl ------------------------------------------------------------------------------------------

void CArchfiendTrapSteerCtrl::Update(float dt) {
    if (!trap)
        return;
    V3D at;
    trap->GetPosition(&at);
    V3D force;
    cEntity* bossEntity = owner ? owner->GetEntity() : nullptr;
    if (owner) {
        for (CArchfiendTrap* other : owner->Traps()) {
            if (other == trap)
                continue;
            V3D there;
            other->GetPosition(&there);
            Repel(&force, at - there, 1000.0f);
        }
    }
    // An ownerless trap tests the wall with its own mask.
    const unsigned mask = AIEntityMoveMask(bossEntity ? bossEntity : static_cast<cEntity*>(trap));
    const V3D raised(at.x, at.y + 100.0f, at.z);
    // Extends the line from the world origin through the trap far outwards, so the hit is the wall
    // behind it and the push points back inwards.
    const V3D far(at.x * 99999.9f + at.x, raised.y, at.z * 99999.9f + at.z);
    V3D hit;
    if (WorldLine3DTest(raised, far, &hit, nullptr, mask))
        Repel(&force, raised - hit, 500.0f);
    if (cWalkCharEntity* player = Kestrel()) {
        V3D d = EnemyEntityPosition(player) - at;
        d.y = 0.0f;
        const float u = d.Length();
        // The pull grows as the player gets nearer: 500 at a distance of 1500, 1500 at 500, and
        // none from 2000 on.
        if (u < 2000.0f)
            force = force + Unit(d) * (2000.0f - u);
    }
    velocity = velocity + force * (dt / mass);
    const float speed = velocity.Length();
    if (speed > maxSpeed)
        velocity = velocity * (maxSpeed / speed);
    else if (speed < minSpeed)
        velocity = speed > 0.0f ? velocity * (maxSpeed / speed) : heading * maxSpeed;
    velocity.y = 0.0f;
    heading = Unit(velocity);
    trap->SetPosition(at + velocity);
}

/*
 * Steps the rings and rain balls through their phases and turns contact with the player into
 * script calls; no damage amount is worked out here. A ring runs on its own: its constructor puts
 * Update on the scheduler and its destructor takes it off again. A ball has no timer, so its
 * holder calls Launch, then NotifyCreated to announce it, and feeds time to Update. When a ball is
 * finished it clears its active flag and tells the owner. Ring effects go through one shared set
 * of hooks, which must be installed before a ring is built for that ring to get an effect.
 */
#include "AI/Specific/ArchfiendRing.h"

#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Specific/AIArchfiend.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyShared.h"
#include "Actions/ActClass.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Global/Math/Random.h"
#include "Global/Sched/SchedFunctor.h"
#include "Global/Sched/SchedFunctorManager.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Goes up and down with the rings, so its values are used again; g_ballIndex only counts up, which
// gives each ball its own name.
int g_liveRings = 0;
int g_ballIndex = 0;
sArchfiendRingEffectHooks g_ringHooks;

// Both ends can occur: the mask keeps 0 to 32767, and 32767 / 32767 is exactly 1.
float Rand01() { return float(Rand() & 0x7FFF) / 32767.0f; }

// The player as the rings and balls see it: the entity named "Kestrel".
cEntity* Kestrel() {
    const cWorld* world = GetWorld();
    return world ? world->FindEntity("Kestrel") : nullptr;
}

float BodyRadius(const cEntity* e) {
    const auto* w = dynamic_cast<const cWalkCharEntity*>(e);
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    return cls ? cls->Radius : 0.0f;
}

// Shared by the script accessors: set picks the direction, script to field or field to script. The
// answer is true in both cases, meaning the name was handled and the base class need not be asked.
bool Vector(V3D* field, double* x, double* y, double* z, bool set) {
    if (set)
        *field = V3D(float(*x), float(*y), float(*z));
    else {
        *x = field->x;
        *y = field->y;
        *z = field->z;
    }
    return true;
}

bool Flag(bool* field, bool* value, bool set) {
    if (set)
        *field = *value;
    else
        *value = *field;
    return true;
}

cEntity* BossEntity(const cAIArchfiend* boss) { return boss ? boss->GetEntity() : nullptr; }

} // namespace

void SetArchfiendRingEffectHooks(const sArchfiendRingEffectHooks& hooks) { g_ringHooks = hooks; }
const sArchfiendRingEffectHooks& ArchfiendRingEffectHooks() { return g_ringHooks; }

// The ring ------------------------------------------------------------------------------------------

int CArchfiendRing::LiveCount() { return g_liveRings; }

// The growth rate scales with the target, so a ring of any positive size is full after 0.1 s: a
// target of 200 grows at 2000 units a second.
CArchfiendRing::CArchfiendRing(cAIArchfiend* boss, const V3D& at, float target, bool dark, int kind,
                               const V3D& orbitAt, bool direction)
    : growthRate(10.0f * target), targetRadius(target), DarkRing(dark), centre(at), owner(boss) {
    // Taken before the count goes up, so the first ring is 0. The %2d below pads with a blank,
    // which makes its effect name "ArchfiendRing_ 0"; lookups must use that exact text.
    number = g_liveRings;
    // Gives 0.3 to 0.7 radians a second.
    angularSpeed = 0.5f + 0.4f * Rand01() - 0.2f;
    if (kind == 1) {
        orbiting = true;
        orbitCentre = orbitAt;
        orbitDirection = direction;
        orbitAngle = 0.0f;
    }
    CSchedFunctorManager::GetInstance()->AddFunctor(SCHED_FUNCTOR0(CArchfiendRing, Update, this), 0.01f, true, false);
    cEntity* player = cAICharSpec::GetPlayerEntity();
    // The crossing test needs a starting side, so the player's position is recorded before the
    // first DamageTest.
    LastPlayerPos = player ? EnemyEntityPosition(player) : V3D();
    std::snprintf(m_effectName, sizeof(m_effectName), "ArchfiendRing_%2d", number);
    if (g_ringHooks.begin)
        m_effectBegun = g_ringHooks.begin(PoolKey(), m_effectName);
    if (m_effectBegun && g_ringHooks.bind)
        g_ringHooks.bind(m_effectName, this);
    ++g_liveRings;
}

CArchfiendRing::~CArchfiendRing() {
    if (g_ringHooks.end)
        g_ringHooks.end(PoolKey(), m_effectName, this);
    --g_liveRings;
    // The scheduled Update holds a bare pointer to this ring, so it must not outlive the object.
    EnemyRemoveScheduledCalls(this);
}

const char* CArchfiendRing::PoolKey() const {
    // The second literal is split on purpose: a hex escape takes in all hex digits that follow,
    // and the B of BLUE is one. The R of RED is not, so that literal can stay whole.
    return DarkRing ? "EFFECT_ARCHFIEND_RING\xB7RED" : "EFFECT_ARCHFIEND_RING\xB7" "BLUE";
}

bool CArchfiendRing::AccessBool(const char* name, bool* value, bool set) {
    if (EnemyNameIs(name, "DarkRing"))
        return Flag(&DarkRing, value, set);
    return cBaseScriptType::AccessBool(name, value, set);
}

bool CArchfiendRing::AccessInt(const char* name, int* value, bool set) {
    // Scripts can read the number but not write it; a write falls through to the base class.
    if (EnemyNameIs(name, "Number") && !set) {
        *value = number;
        return true;
    }
    return cBaseScriptType::AccessInt(name, value, set);
}

bool CArchfiendRing::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    if (EnemyNameIs(name, "LastPlayerPos"))
        return Vector(&LastPlayerPos, x, y, z, set);
    return cBaseScriptType::AccessVector3(name, x, y, z, set);
}

void CArchfiendRing::Update() {
    const cTimer* timer = GetWorldTimer();
    const float dt = timer ? timer->GetDelta() : 0.0f;
    if (growing) {
        radius += dt * growthRate;
        if (radius >= targetRadius) {
            radius = targetRadius;
            growing = false;
        }
    }
    if (orbiting) {
        orbitAngle += orbitDirection ? dt * angularSpeed : -dt * angularSpeed;
        // The distance is measured again from the current centre at each step, so the orbit radius
        // is not stored anywhere. The height comes from the orbit centre.
        const float r = (centre - orbitCentre).Length();
        centre = orbitCentre + V3D(r * std::cos(orbitAngle), 0.0f, r * std::sin(orbitAngle));
    }
    // No damage while growing. The step that reaches the target radius already tests, because the
    // flag was cleared above.
    if (!growing)
        DamageTest();
}

void CArchfiendRing::DamageTest() {
    cEntity* player = Kestrel();
    if (fading || !player)
        return;
    const V3D p = EnemyEntityPosition(player);
    const float b = BodyRadius(player);
    auto flat = [this](const V3D& at) {
        const float dx = at.x - centre.x, dz = at.z - centre.z;
        return dx * dx + dz * dz;
    };
    const float d2 = flat(p);
    // The line is as wide as the player's body: radius 200 and body radius 20 give a band from 190
    // to 210, compared as squares to avoid a root.
    const float inner = radius - b * 0.5f, outer = radius + b * 0.5f;
    bool hit = d2 > inner * inner && d2 < outer * outer;
    if (!hit) {
        // Catches a player fast enough to jump the band between two tests, say from 180 to 215
        // with radius 200. Both positions are measured against the ring's present centre.
        const bool wasInside = flat(LastPlayerPos) < radius * radius, isInside = d2 < radius * radius;
        hit = wasInside != isInside;
    }
    if (hit) {
        cPy_Function f;
        if (f.SetFunc("Archfiend.ResolvePlayerRingDamage")) {
            f.PushObject(BossEntity(owner));
            f.PushObject(this);
            f.Call(true);
        }
    }
    LastPlayerPos = p;
}

void CArchfiendRing::FadeInit(float duration) {
    // This alone ends the ring's damage, since DamageTest returns early on it; growth and orbit go
    // on in Update.
    fading = true;
    cPy_Function f;
    if (f.SetFunc("Archfiend.FXRingFadeInit")) {
        f.PushObject(this);
        f.PushFloat(duration);
        f.PushString(m_effectName);
        f.Call(true);
    }
}

// The rain ball -------------------------------------------------------------------------------------

CRainBall::CRainBall(cAIArchfiend* boss) : owner(boss) {
    maxFloorRadius = cAIBehavParamManager::Exists()
                         ? cAIBehavParamManager::GetInstance()->GetFloat("Archfiend", "RainBallRadius")
                         : 0.0f;
    // A NaN or infinite parameter would spread into the growth rate and the reach test, so it
    // counts as 0.
    if (!std::isfinite(maxFloorRadius))
        maxFloorRadius = 0.0f;
    index = g_ballIndex++;
    std::snprintf(m_name, sizeof(m_name), "RainBall_%2d", index);
}

bool CRainBall::AccessBool(const char* name, bool* value, bool set) {
    if (EnemyNameIs(name, "DarkRain"))
        return Flag(&DarkRain, value, set);
    return cBaseScriptType::AccessBool(name, value, set);
}

bool CRainBall::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    if (EnemyNameIs(name, "Pos"))
        return Vector(&position, x, y, z, set);
    return cBaseScriptType::AccessVector3(name, x, y, z, set);
}

void CRainBall::Launch(const V3D& from, float wait) {
    position = start = from;
    delay = startDelay = wait;
    cEntity* player = Kestrel();
    V3D hit;
    const bool floor =
        WorldLine3DTest(start, start - V3D(0.0f, 10000.0f, 0.0f), &hit, nullptr, player ? AIEntityMoveMask(player) : 0u);
    floorPoint = floor ? hit : V3D(0.0f, -10000.0f, 0.0f);
    floorRadius = 0.0f;
    fallSpeed = 4000.0f;
    exploded = false;
    fresh = true;
    secondFallDone = false;
    sinceExplosion = 0.0f;
    DarkRain = (Rand() & 1) == 0;
    const float drop = start.y - floorPoint.y;
    // Timed so that the circle is full just as the ball lands: a drop of 2000 at speed 4000 takes
    // 0.5 s, so a maximum radius of 100 grows at 200 a second. A drop of 0 or less gives rate 0
    // and avoids the division.
    floorGrowthRate = drop > 0.0f ? maxFloorRadius / (drop / fallSpeed) : 0.0f;
    // With no floor within 10000 units the ball could never explode. It is reported as done from
    // inside Launch, so the owner must be ready for that call before Launch returns.
    if (!floor) {
        active = false;
        if (owner)
            owner->OnRainBallDone();
        return;
    }
    active = true;
    floorGrowing = true;
}

void CRainBall::NotifyCreated() {
    if (!active)
        return;
    cPy_Function f;
    if (f.SetFunc("Archfiend.OnCreateRainBall")) {
        f.PushString(m_name);
        f.PushFloat(start.x);
        f.PushFloat(start.y);
        f.PushFloat(start.z);
        f.PushFloat(floorPoint.y);
        f.PushInt(DarkRain ? 1 : 0);
        f.Call(true);
    }
}

void CRainBall::TurnOff() {
    // Keeps a second TurnOff, or one after the ball has finished, from reporting to the owner
    // again.
    if (!active)
        return;
    active = false;
    if (owner)
        owner->OnRainBallDone();
    for (const char* hook : {"Archfiend.FXRedRainBallOff", "Archfiend.FXRedRainBallFloorOff"}) {
        cPy_Function f;
        if (f.SetFunc(hook)) {
            f.PushString(m_name);
            f.Call(true);
        }
    }
}

void CRainBall::Update(float dt) {
    if (!active)
        return;
    if (delay > 0.0f) {
        delay -= dt;
        // Reached once per wait, on the step where the delay runs out; the ball starts to fall in
        // that same step. A launch with no delay skips this hook.
        if (delay <= 0.0f) {
            cPy_Function f;
            if (f.SetFunc("Archfiend.RainFallBegin")) {
                f.PushObject(this);
                f.PushInt(index);
                f.Call(true);
            }
        }
    }
    if (exploded) {
        FloorDamageTest();
        sinceExplosion += dt;
        if (sinceExplosion > 0.5f) {
            // The flag is set when the second fall starts, not when it ends. The first time the
            // 0.5 s run out the ball is reset, the next time it is finished.
            if (secondFallDone) {
                active = false;
                if (owner)
                    owner->OnRainBallDone();
                return;
            }
            delay = startDelay;
            position = start;
            sinceExplosion = 0.0f;
            floorRadius = 0.0f;
            exploded = false;
            secondFallDone = true;
            floorGrowing = true;
            NotifyCreated();
        }
    }
    if (delay <= 0.0f) {
        if (floorGrowing) {
            floorRadius += dt * floorGrowthRate;
            if (floorRadius >= maxFloorRadius) {
                floorRadius = maxFloorRadius;
                floorGrowing = false;
            }
        }
        Fall(dt);
    }
}

void CRainBall::Fall(float dt) {
    position.y -= fallSpeed * dt;
    BallDamageTest();
    // The exploded flag lets the hook fire once per fall, although the height stays at or below
    // the floor afterwards.
    if (!exploded && floorPoint.y >= position.y) {
        exploded = true;
        cPy_Function f;
        if (f.SetFunc("Archfiend.RainBallExplode")) {
            f.PushString(m_name);
            f.PushFloat(floorPoint.x);
            f.PushFloat(floorPoint.y);
            f.PushFloat(floorPoint.z);
            f.PushInt(DarkRain ? 1 : 0);
            f.Call(true);
        }
    }
    // Sent after the explosion hook, so on the landing step the scripts see RainBallExplode first.
    cPy_Function f;
    if (f.SetFunc("Archfiend.RainBallUpdate")) {
        f.PushString(m_name);
        f.PushFloat(position.x);
        f.PushFloat(position.y);
        f.PushFloat(position.z);
        f.PushInt(DarkRain ? 1 : 0);
        f.Call(true);
    }
}

void CRainBall::Damage(float reach) {
    cEntity* player = Kestrel();
    if (!player)
        return;
    // A full 3D distance from the ball's current position: with body radius 20 and reach 30 the
    // player is hit closer than 50.
    if ((EnemyEntityPosition(player) - position).Length() < BodyRadius(player) + reach) {
        cPy_Function f;
        if (f.SetFunc("Archfiend.ResolvePlayerRainDamage")) {
            f.PushObject(BossEntity(owner));
            f.PushObject(this);
            f.Call(true);
        }
    }
}

void CRainBall::BallDamageTest() { Damage(ballRadius); }
void CRainBall::FloorDamageTest() { Damage(floorRadius); }

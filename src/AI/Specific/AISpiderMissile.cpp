// The spider's web ball (see AISpiderMissile.h): its sweep, the hit rules
// that pick the "SpiderGiant" hook, the time-out and its registration.
#include "AI/Specific/AISpiderMissile.h"

#include "AI/Generic/AIObject/AILineChecks.h"
#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Matrix.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldServices.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// The player is recognised by exact, case-sensitive entity name; a null entity simply counts as
// not the player.
bool IsPlayerEntity(const cEntity* e) {
    return e && std::strcmp(e->GetName(), "Kestrel") == 0;
}

// Any numeric or bool setting read as a number (0 when it does not exist).
int SettingValue(const char* name) {
    // The casts below also cope with a null pointer: dynamic_cast of null gives null, so the
    // function falls through to 0.
    cGvar* g = FindGvar(name);
    if (const auto* i = dynamic_cast<const cIGvar*>(g))
        return i->GetValue();
    if (const auto* b = dynamic_cast<const cBGvar*>(g))
        return b->GetValue() ? 1 : 0;
    // A float is reduced to 0 or 1, not truncated, so 0.4 reads as 1.
    if (const auto* f = dynamic_cast<const cFGvar*>(g))
        return f->GetValue() != 0.0f ? 1 : 0;
    return 0;
}

// Does nothing when the hook can't be found. The missile is the first argument; withOther is
// separate from the pointer so that a null other can still be passed as a second argument, as a
// door search does when it hits plain geometry.
void CallHook(const char* hook, cBaseScriptType* missile, cBaseScriptType* other, bool withOther) {
    cPy_Function f;
    if (!f.SetFunc(hook))
        return;
    f.PushObject(missile);
    if (withOther)
        f.PushObject(other);
    f.Call(true);
}

cEntity* MountedEntity() {
    return cAIStatisticsManager::GetInstance()->GetMountedEntity();
}

// The arctangent of y / x in (-pi, pi], within 3e-7 of the library's: a ball's
// two angles each step were a good part of its flight's cost. The octant is
// reduced to [0, tan(pi/8)] for a short odd polynomial; an axis gives the
// library's exact answers, and two zeros, infinities and NaN go to it.
float DirectionAtan2(float y, float x) {
    const float ax = std::fabs(x), ay = std::fabs(y);
    // The comparison is negated because NaN fails every <=, which sends it to the library along
    // with the infinities.
    if (!(ax <= FLT_MAX && ay <= FLT_MAX) || (ax == 0.0f && ay == 0.0f))
        return std::atan2(y, x);
    constexpr float kPi = 3.14159265f, kHalfPi = 1.57079633f;
    if (ax == 0.0f)
        return y < 0.0f ? -kHalfPi : kHalfPi;
    // The sign of a zero y matters here: with x below 0, +0 gives pi and -0 gives -pi.
    if (ay == 0.0f)
        return x < 0.0f ? std::copysign(kPi, y) : y;
    const bool steep = ay > ax;
    const float num = steep ? ax : ay, den = steep ? ay : ax;
    float a = 0.0f, t;
    // Example: y = 3, x = -4 gives num 3, den 4. As 3 > 1.657, a starts at pi/4 and t = -1/7, so a
    // becomes about 0.6435; the negative x then turns it into pi - 0.6435 = 2.498.
    if (num > 0.41421356f * den) {
        a = 0.78539816f;
        t = (num - den) / (num + den);
    } else {
        t = num / den;
    }
    const float z = t * t;
    a += (((8.05374449538e-2f * z - 1.38776856032e-1f) * z + 1.99777106478e-1f) * z - 3.33329491539e-1f) * z * t + t;
    if (steep)
        a = kHalfPi - a;
    if (x < 0.0f)
        a = kPi - a;
    return y < 0.0f ? -a : a;
}

} // namespace

CSpiderMissile::CSpiderMissile(const char* name, float x, float y, float z) : CSphereMissileEntity(name, x, y, z) {
    LoadModel(kModel, 1, 1, 1, 1, 0);
    double radius = 20.0, restitution = 0.000001;
    AccessFloat("SphereRadius", &radius, true);
    AccessFloat("Restitution", &restitution, true);
    // Any colour but -1 keeps hits enabled, since TestCollision stops testing at -1.
    int colour = 0, rebounds = 0;
    AccessInt("ColorToIgnore", &colour, true);
    AccessInt("ReboundLimit", &rebounds, true);
    bool orient = true;
    AccessBool("bOrientToDir", &orient, true);
    SetLife(500);
    SetMass(500.0f);
}

cEntity* MakeSpiderMissile(const char* name, float x, float y, float z) {
    return new CSpiderMissile(name, x, y, z);
}

void InstallSpiderMissileClass() {
    cWorld::RegisterEntityClass(EntityType::SpiderMissile, &MakeSpiderMissile);
}

// Handles its own flag in both directions and leaves all other names, null included, to the base
// class.
bool CSpiderMissile::AccessBool(const char* name, bool* value, bool set) {
    if (name && std::strcmp(name, "SearchForDoor") == 0) {
        if (set)
            SearchForDoor = *value;
        else
            *value = SearchForDoor;
        return true;
    }
    return CSphereMissileEntity::AccessBool(name, value, set);
}

void CSpiderMissile::DebugRender() {
    V3D p;
    GetPosition(&p);
    DrawDebugSphere(p, GetSphereRadius(), 0xFFFF0000, 10, 10);
}

void CSpiderMissile::Remove(bool timedOut) {
    // Time-out and hit can both lead here; this check keeps the script from being told twice.
    if (IsQueuedForDeletion())
        return;
    Delete();
    cPy_Function f;
    if (!f.SetFunc("SpiderGiant.MissileDeleted"))
        return;
    // The script receives 1 for a time-out and 0 for a hit, followed by the missile.
    f.PushInt(timedOut ? 1 : 0);
    f.PushObject(this);
    f.Call(true);
}

void CSpiderMissile::UpdateTimers(float step) {
    if (IsQueuedForDeletion())
        return;
    CSphereMissileEntity::UpdateTimers(step);
    // The base update may itself have queued the missile, so the state is tested again before
    // ageing it.
    if (IsQueuedForDeletion())
        return;
    age += step;
    // The limit is strict: with steps of 0.5 the ball survives at exactly 10.0 and goes at 10.5.
    if (age > kLifeTime)
        Remove(true);
}

bool CSpiderMissile::TestCollision(float dt, V3D* point, V3D* normal) {
    V3D P;
    GetPosition(&P);
    const V3D velocity = GetSphereVelocity();
    const V3D next = P + velocity * dt;
    const V3D v = next - P;
    // Pitch comes from the rise over the horizontal length, yaw from x and z less a quarter turn;
    // roll is kept. A step of (3, 4, 0) gives a pitch of about 0.927 and a yaw of -1.57.
    V3D angles(-DirectionAtan2(-v.y, std::sqrt(v.x * v.x + v.z * v.z)), -DirectionAtan2(v.z, v.x) - 1.57f,
               GetDirectionAngles().z);
    V3DWrapAngles(&angles, angles);
    SetStepDirection(v, angles);

    const V3D d = velocity.Normalized();
    const float radius = GetSphereRadius();
    // The tested line runs one radius behind the old centre to one radius ahead of the new one:
    // with radius 20 and a step of 10 it is 50 long.
    const V3D A = P - d * radius;
    const V3D E = next + d * radius;
    *point = V3D();
    *normal = V3D();
    if (GetColorToIgnore() == -1)
        return false;

    if (SearchForDoor) {
        V3D at;
        sMapLineHit hit{};
        // The ridden entity is not accepted as a door; the step then goes on to the physics test
        // below.
        if (CheckMapLine(false, A, E, &at, &hit, false, false, false) && hit.entity && hit.entity != MountedEntity()) {
            NotifyHit(at, at, hit.entity, "");
            return true;
        }
    } else {
        V3D at, n = d;
        cEntity* struck = nullptr;
        if (AITraceWithWorldFlags(true, true, this, 0xF11, A, E, &at, &struck, true, &n, 0) && struck) {
            *point = at;
            *normal = n;
            // Without a thrower, or at the thrower itself, the step passes entirely.
            cEntity* parent = GetParent();
            if (!parent || struck == parent)
                return false;
            if (IsPlayerEntity(struck)) {
                const auto* ai = dynamic_cast<const cAICharSpec*>(struck->GetAIChar());
                // A player in mud lets the ball through, and returning here skips the physics test
                // for this step as well.
                if (ai && ai->bInMud)
                    return false;
            }
            NotifyHit(at, n, struck, "");
            return true;
        }
    }

    // Reached only when the entity tests above settled nothing. A hit here is reported with a null
    // entity and the surface name, or an empty name when no lookup is installed.
    sPhysicsLineHit hit{};
    if (!WorldLine3DPhysicsTest(A, E, point, &hit, false, 6))
        return false;
    *normal = hit.plane.XYZ();
    sWorldServices& s = WorldServices();
    const char* surface = s.surfaceName ? s.surfaceName(hit.material) : nullptr;
    NotifyHit(*point, *normal, nullptr, surface ? surface : "");
    return true;
}

void CSpiderMissile::NotifyHit(const V3D& point, const V3D& normal, cEntity* entity, const char* surface) {
    if (IsQueuedForDeletion())
        return;
    cEntity* mounted = MountedEntity();
    // The null test is needed because nobody may be mounted: a geometry hit would otherwise match
    // null against null and never reach the hooks.
    if (entity && entity == mounted) {
        // The ridden enemy's own web passes it; another's vanishes silently.
        if (mounted != GetParent())
            Remove(false);
        return;
    }
    // While this setting is non-zero the script hooks and the web count are skipped, but the ball
    // is still used up by the hit.
    if (SettingValue("IsKestrelUsingPowerCrystal") == 0) {
        // A null entity counts as a door candidate, so geometry hits reach this hook too. Without
        // a door search they call neither this hook nor the ones below.
        if (SearchForDoor && (!entity || entity->GetTeam() == 0)) {
            CallHook("SpiderGiant.SetupDoorForMG", this, entity, true);
        } else if (entity && (entity->GetTeam() == 0 || entity->GetTeam() == 2)) {
            if (IsPlayerEntity(entity)) {
                CallHook("SpiderGiant.OnWebHitsKestrel", this, nullptr, false);
            } else if (cAIObject* ai = entity->GetAIChar()) {
                auto* enemy = dynamic_cast<cAIEnemy*>(ai);
                if (enemy)
                    ++enemy->spiderWebHits;
                // The count lives on the enemy, so hits from different balls add up. With a
                // threshold of 3, the first two hits call the damage hook; the third resets the
                // count and starts the timed state instead of doing damage.
                if (enemy && enemy->GetEnemyParam("NumSpiderHitsForCrazy") <= float(enemy->spiderWebHits)) {
                    enemy->spiderWebHits = 0;
                    enemy->StartSpecialStateFor(enemy->GetEnemyParam("TimeCrazyBySpiderWeb"), 3);
                } else {
                    CallHook("SpiderGiant.DoDamage", this, entity, true);
                }
            }
        }
    }
    // The base handling comes before removal and also runs for hits that matched no hook.
    CSphereMissileEntity::NotifyHit(point, normal, entity, surface);
    Remove(false);
}

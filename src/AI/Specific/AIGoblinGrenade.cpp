// The goblin grenade (see AIGoblinGrenade.h): its sweep, fuse, warning and
// explosion, and its registration with the world.
#include "AI/Specific/AIGoblinGrenade.h"

#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AIObject/AILineChecks.h"
#include "AI/Generic/SmartObject.h"
#include "AI/Generic/SmartObjectManager.h"
#include "AI/Specific/AIGoblin.h"
#include "AI/Specific/AIGrenadeController.h"
#include "AI/Specific/AISpiderMissile.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "World/WorldServices.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

bool IsPlayerEntity(const cEntity* e) { return e && std::strcmp(e->GetName(), "Kestrel") == 0; }

// The comparison ignores case, so "Mud" matches "MUD", but the whole name must match. A null
// surface counts as valid ground.
bool IsInvalidSurface(const char* surface) {
    for (const char* s : {"QUICKSANDS", "MUDFOG", "MUD", "WATER"})
        if (surface && strcasecmp(surface, s) == 0)
            return true;
    return false;
}

// If the script function can't be set, the hook is skipped silently and the grenade carries on.
// The grenade itself is the only argument.
void CallGrenadeHook(const char* hook, CGoblinGrenade* grenade) {
    cPy_Function f;
    if (!f.SetFunc(hook))
        return;
    f.PushObject(grenade);
    f.Call(true);
}

} // namespace

CGoblinGrenade::CGoblinGrenade(const char* name, float x, float y, float z) : CSphereMissileEntity(name, x, y, z) {
    // The "goblingrenade" smart object binds itself later, through the name.
    SetSmartObject(nullptr);
    SetLife(90000000);
}

CGoblinGrenade::~CGoblinGrenade() {
    // Leaving the controller's list here keeps it from holding a pointer to a destroyed grenade,
    // whichever way the entity is deleted.
    if (cAIGrenadeController* list = cAIGrenadeController::Peek())
        list->RemoveGrenade(this);
}

cEntity* MakeGoblinGrenade(const char* name, float x, float y, float z) { return new CGoblinGrenade(name, x, y, z); }

void InstallGoblinGrenadeClass() {
    cWorld::RegisterEntityClass(EntityType::GoblinGrenade, &MakeGoblinGrenade);
    // The enemies' other missile shares the row set-up.
    InstallSpiderMissileClass();
}

bool CGoblinGrenade::IsTypeName(const char* typeName) const {
    return (typeName && std::strcmp(typeName, "GoblinGrenade") == 0) || CSphereMissileEntity::IsTypeName(typeName);
}

bool CGoblinGrenade::AccessBool(const char* name, bool* value, bool set) {
    if (name && std::strcmp(name, "bCanExplode") == 0) {
        if (set)
            bCanExplode = *value;
        else
            *value = bCanExplode;
        return true;
    }
    // The missile's own members stay reachable: the script that launches the grenade sets them.
    return CSphereMissileEntity::AccessBool(name, value, set);
}

bool CGoblinGrenade::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    // Names that don't start with 'o' are refused here, before the missile's own lookup sees them.
    if (!name || name[0] != 'o')
        return false;
    return CSphereMissileEntity::AccessObject(name, value, set);
}

// Gives null when nothing is bound or the bound object is of another type, so callers test the
// result before asking for an owner.
CSmartObject* CGoblinGrenade::GetBoundSmartObject() const { return dynamic_cast<CSmartObject*>(GetSmartObject()); }

void CGoblinGrenade::Remove() {
    // Several paths can end the grenade within one step, so a repeated call must do nothing.
    if (!IsQueuedForDeletion())
        Delete();
}

bool CGoblinGrenade::TestCollision(float dt, V3D* point, V3D* normal) {
    V3D P;
    GetPosition(&P);
    const V3D velocity = GetSphereVelocity();
    const V3D next = P + velocity * dt;
    const V3D d = velocity.Normalized();
    const float radius = GetSphereRadius();
    // The sweep runs from one radius behind the centre to one radius past its next position. With
    // radius 5 and a move of 20, the traced line is 30 long.
    const V3D A = P - d * radius;
    const V3D E = next + d * radius;

    sPhysicsLineHit hit{};
    // World geometry is tested first, and a hit on it settles the step: entities are not traced at
    // all then.
    if (WorldLine3DPhysicsTest(A, E, point, &hit, false, 6)) {
        sWorldServices& s = WorldServices();
        const char* surface = s.surfaceName ? s.surfaceName(hit.material) : nullptr;
        if (IsInvalidSurface(surface)) {
            DebugPrintf("GoblinGrenade: %s landed on %s: removed\n", GetName(), surface);
            cPy_Function f;
            if (f.SetFunc("Goblin.NotifyInvalidGrenade")) {
                f.PushString(GetName());
                f.PushString("IN_WATER");
                f.Call(true);
            }
            // A grenade landing on such a surface goes without exploding. The script has been
            // given its name by now, and false tells the caller there was no collision to handle.
            Remove();
            return false;
        }
        *normal = hit.plane.XYZ();
        NotifyHit(*point, *normal, hit.entity, surface ? surface : "NONE");
        return true;
    }
    // With the ignore colour at -1 the grenade collides with world geometry only.
    if (GetColorToIgnore() == -1)
        return false;
    cEntity* struck = nullptr;
    V3D n = d;
    if (!AITraceWithWorldFlags(true, true, this, 0xF11, A, E, point, &struck, true, &n, 0) || !struck)
        return false;
    *normal = d;
    const bool walker = struck->IsTypeHash(EntityType::WalkChar);
    if (walker) {
        cActCtrl* ctrl = GetEntityActCtrl(struck);
        // For a walker whose animation isn't held by the ragdoll, the normal points from the
        // walker's position to the grenade's position at the start of the step, replacing the
        // travel direction.
        if (ctrl && !ctrl->animHeldByRagdoll) {
            V3D q;
            struck->GetPosition(&q);
            *normal = (P - q).Normalized();
        }
        if (struck->GetTeam() == GetColorToIgnore())
            return false;
    }
    // The stamp comes after the team test, so passing through an ignored team's walker doesn't use
    // it. A refused stamp drops the hit.
    if (!StampEntityHit(GetWorldTime()))
        return false;
    if (IsPlayerEntity(struck)) {
        const cAICharSpec* ai = dynamic_cast<const cAICharSpec*>(struck->GetAIChar());
        // A player in mud still counts as a collision, but NotifyHit is not called.
        if (ai && ai->bInMud)
            return true;
    }
    NotifyHit(*point, *normal, struck, "");
    return true;
}

void CGoblinGrenade::CallOnZeroSpeed() {
    CSphereMissileEntity::CallOnZeroSpeed();
    if (bCanExplode) {
        const float timeOut = cAIBehavParamManager::Exists()
                                  ? cAIBehavParamManager::GetInstance()->GetFloat("Goblin", "GrenadeTimeOut")
                                  : 0.0f;
        // The parameter can only lengthen the fuse: 2 becomes 3, 5 stays 5, and without a
        // parameter manager it is 3.
        fuse = std::max(timeOut, 3.0f);
    } else {
        fuse = 0.5f;
    }
    // The warning falls in the last third of the fuse: a fuse of 3 warns once 0.99 or less is
    // left.
    warningTime = fuse * 0.33f;
}

void CGoblinGrenade::UpdateTimers(float step) {
    if (IsQueuedForDeletion())
        return;
    CSmartObject* object = GetBoundSmartObject();
    cEntity* owner = object ? object->FindOwnerEntity() : nullptr;
    // A grenade owned by the player lasts only while channel 0 plays "KickGrenade". A missing
    // controller or action name also removes it.
    if (IsPlayerEntity(owner)) {
        cActCtrl* ctrl = GetEntityActCtrl(owner);
        const char* action = ctrl ? ctrl->GetChannelActionName(0) : nullptr;
        if (!action || std::strcmp(action, "KickGrenade") != 0) {
            Remove();
            return;
        }
    }
    CSphereMissileEntity::UpdateTimers(step);
    if (IsQueuedForDeletion())
        return;
    // While enabled, only the flight time runs down; the fuse starts counting once the grenade is
    // disabled.
    if (IsEnabled()) {
        flightTime -= step;
        if (flightTime <= 0.0f)
            Explode();
        return;
    }
    // Holding the fuse stops the countdown only; the warning and expiry tests below still run.
    if (!fuseHeld)
        fuse -= step;
    // The owner is looked up again: the missile step may run scripts.
    object = GetBoundSmartObject();
    owner = object ? object->FindOwnerEntity() : nullptr;
    if (warningTime >= fuse && !warned && bCanExplode) {
        // At the warning, an owner other than the player loses the grenade, because Explode does
        // nothing while such an owner remains.
        if (owner && !IsPlayerEntity(owner)) {
            object->SetOwner(nullptr);
            if (CSmartObjectManager* manager = CSmartObjectManager::Existing())
                manager->DeActivateSmartObject(object->Name.c_str());
            owner = nullptr;
        }
        warned = true;
        CallGrenadeHook("Goblin.OnGrenadeAboutToExplode", this);
    }
    if (fuse <= 0.0f) {
        // The owner is fetched again because the warning hook may have run a script that changed
        // it.
        object = GetBoundSmartObject();
        owner = object ? object->FindOwnerEntity() : nullptr;
        if (owner && !IsPlayerEntity(owner))
            if (auto* goblin = dynamic_cast<cAIGoblin*>(owner->GetAIChar()))
                goblin->CancelGrenade();
        Explode();
    }
}

void CGoblinGrenade::Explode() {
    if (IsQueuedForDeletion())
        return;
    // A grenade that can't explode just disappears, without the script's explosion.
    if (!bCanExplode) {
        Remove();
        return;
    }
    CSmartObject* object = GetBoundSmartObject();
    if (cEntity* owner = object ? object->FindOwnerEntity() : nullptr) {
        // Held by the player it vanishes; a goblin's hands keep it as it is.
        if (IsPlayerEntity(owner))
            Remove();
        return;
    }
    // The hook must run before Remove, as the script is handed this grenade.
    CallGrenadeHook("Goblin.ExplodeGrenade", this);
    Remove();
}

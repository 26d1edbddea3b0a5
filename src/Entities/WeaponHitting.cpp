// The hit record (see WeaponHitting.h).
#include "Entities/WeaponHitting.h"

#include "Actions/ActCtrl.h"
#include "Entities/ScriptMemberAccess.h"
#include "Entities/WithLifeEntity.h"
#include "World/World.h"
#include "World/WorldServices.h"

#include <cstring>

using namespace EntityMembers;

namespace {

cEntity* Find(const char* name) {
    cWorld* world = GetWorld();
    return world && name ? world->FindEntity(name) : nullptr;
}

// Without the playerIndex service nobody counts as a player, so SetAttacker then lets every later
// attacker through.
bool IsPlayerCharacter(cEntity* e) {
    const sWorldServices& s = WorldServices();
    return e && e->IsTypeHash(EntityType::WalkChar) && s.playerIndex && s.playerIndex(e) >= 0;
}

const char* Text(const CName& n) {
    return n.c_str() ? n.c_str() : "";
}

} // namespace

void sWeaponHitting::SetPos(const V3D& point) {
    Pos = point;
    Target.Reset();
}

// An entity that cannot be hit still gives its position to Pos and is returned, but Target ends up
// empty. For a living target, the owner is also entered as attacker in the target's own record, so
// both sides of the blow agree.
cEntity* sWeaponHitting::SetTarget(const char* name) {
    cEntity* e = Find(name);
    if (!e)
        return nullptr;
    V3D p;
    e->GetPosition(&p);
    if (!e->IsHittable()) {
        SetPos(p);
        return e;
    }
    LinkEntityRefByName(&Target, e->GetName());
    if (e->IsTypeHash(EntityType::WithLife) && Owner)
        static_cast<cWithLifeEntity*>(e)->GetHitRecord().SetAttacker(Owner->GetName());
    // Assigned directly, because SetPos would drop the target linked just above.
    Pos = p;
    return e;
}

bool sWeaponHitting::SetAttacker(const char* name) {
    if (!name)
        name = "";
    const float now = Owner ? Owner->GetClock().GetTime() : 0.0f;
    cEntity* current = Attacker.Get();
    // A player's hit keeps its credit against others in the same instant of the owner's clock. If
    // player A hits at 12.5, B is refused at 12.5 but accepted at 12.6, while A may repeat at
    // once. An attacker who is not a player can be replaced at any time.
    if (now == AttackerTime && current && std::strcmp(current->GetName(), name) && IsPlayerCharacter(current))
        return false;
    // The struck piece belongs to the previous hit, so it is dropped even when the same attacker
    // is set again.
    BodyPiece.Reset();
    // An owner that hurts itself is recorded as having no attacker.
    if (Owner && !std::strcmp(Owner->GetName(), name))
        Attacker.Reset();
    else
        LinkEntityRefByName(&Attacker, name);
    AttackerTime = now;
    return true;
}

void sWeaponHitting::SetLastBodyPiece(cEntity* attacker) {
    // A null attacker keeps the recorded one and only refreshes the body piece. A refused attacker
    // leaves the whole record as it was.
    if (attacker && !SetAttacker(attacker->GetName()))
        return;
    // SetAttacker has not run for a null attacker, so the old piece must be cleared here as well.
    BodyPiece.Reset();
    cWorld* world = GetWorld();
    V3D position, normal;
    const char* hit = nullptr;
    int surface = 0, flag = 0;
    if (!world || world->GetLastWeaponHitInfo(&position, &normal, &hit, &surface, &flag) != 2)
        return;
    cEntity* body = world->GetLastHitBody().Get();
    // The last line may have struck someone else's ragdoll or a loose body, so only a physics body
    // whose ragdoll owner is this record's owner is kept.
    if (body && Owner && body->IsTypeHash(EntityType::PxBodyPhysics) && FindRagdollOwner(body) == Owner)
        LinkEntityRefByName(&BodyPiece, body->GetName());
}

bool sWeaponHitting::AccessInt(const char* name, int* value, bool set) {
    int32_t* field = Is(name, "Reaction")           ? &Reaction
                     : Is(name, "Unblockable")      ? &Unblockable
                     : Is(name, "Dodgeable")        ? &Dodgeable
                     : Is(name, "Jumpable")         ? &Jumpable
                     : Is(name, "ForceOrientation") ? &ForceOrientation
                     : Is(name, "BreakObjects")     ? &BreakObjects
                     : Is(name, "GiveMagic")        ? &GiveMagic
                     : Is(name, "GiveMagicOnHit")   ? &GiveMagicOnHit
                     : Is(name, "RemoveNow")        ? &RemoveNow
                                                    : nullptr;
    if (!field)
        return cBaseScriptType::AccessInt(name, value, set);
    return Field(field, value, set);
}

bool sWeaponHitting::AccessString(const char* name, const char** value, bool set) {
    if (Is(name, "BodyPiece")) {
        if (set)
            LinkEntityRefByName(&BodyPiece, *value);
        else
            *value = BodyPiece.GetName();
        return true;
    }
    if (Is(name, "Attacker")) {
        // The script sees the refusal when a player's hit in the same instant keeps its place.
        if (set)
            return SetAttacker(*value);
        *value = Attacker.GetName();
        return true;
    }
    if (Is(name, "Target")) {
        if (!set)
            *value = Target.GetName();
        else if (*value && **value)
            SetTarget(*value);
        return true;
    }
    CName* text = Is(name, "ReactionAnim") ? &ReactionAnim : Is(name, "Type") ? &Type : nullptr;
    if (!text)
        return cBaseScriptType::AccessString(name, value, set);
    if (set)
        *text = *value ? *value : "";
    else
        *value = Text(*text);
    return true;
}

bool sWeaponHitting::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    if (Is(name, "Pos")) {
        // Works on a copy so that the target is dropped only after a successful write. Reading Pos
        // leaves the target linked.
        V3D p = Pos;
        if (!VectorField("WeaponHitting", name, &p, x, y, z, set))
            return false;
        if (set)
            SetPos(p);
        return true;
    }
    if (Is(name, "Direction"))
        return VectorField("WeaponHitting", name, &Direction, x, y, z, set);
    return cBaseScriptType::AccessVector3(name, x, y, z, set);
}

bool sWeaponHitting::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    // Read only: a write goes to the base class.
    if (!set && Is(name, "oBodyPiece")) {
        *value = BodyPiece.Get();
        return true;
    }
    return cBaseScriptType::AccessObject(name, value, set);
}

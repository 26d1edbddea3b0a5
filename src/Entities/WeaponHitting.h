// sWeaponHitting: the record of the hit a living entity is dealing or took
// last, embedded in every living entity ("oWeapHit").
//
// Weapons and scripts fill it before the damage; the victim's handlers, its
// AI and its scripts read it. The record gives the reaction code and action
// no meaning of its own. The attacker, the target and the ragdoll body that
// took the blow are references that empty themselves when the entity dies.
// It lives with the world's entities because its references are theirs.
#pragma once

#include "Entities/Entity.h"
#include "Global/Math/Vector.h"
#include "Global/Name.h"
#include "Global/Script/BaseScriptType.h"

#include <cstdint>

class cWithLifeEntity;

struct sWeaponHitting : public cBaseScriptType {
    explicit sWeaponHitting(cWithLifeEntity* owner) : Owner(owner) {}
    sWeaponHitting(const sWeaponHitting&) = delete;
    sWeaponHitting& operator=(const sWeaponHitting&) = delete;

    const char* GetTypeName() const override { return "WeaponHitting"; }
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;

    // Aims at a point: the target is dropped.
    void SetPos(const V3D& point);
    // Aims at the named entity; null (nothing changed) when there is none.
    cEntity* SetTarget(const char* name);
    // False when a player already hit the owner in this same instant.
    bool SetAttacker(const char* name);
    // Records the attacker and the owner's ragdoll body the world's last weapon line struck.
    void SetLastBodyPiece(cEntity* attacker);
    const char* GetAttackerName() const { return Attacker.GetName(); }

    EntityRef Target;
    V3D Pos;
    V3D Direction;
    int32_t Reaction = 1;
    int32_t ForceOrientation = 0;
    CName ReactionAnim;
    int32_t Unblockable = 0;
    int32_t Dodgeable = 0;
    int32_t Jumpable = 0;
    int32_t BreakObjects = 1;
    int32_t GiveMagic = 1;
    int32_t GiveMagicOnHit = 1;
    int32_t RemoveNow = 0;
    CName Type;
    cWithLifeEntity* Owner;
    EntityRef Attacker;
    EntityRef BodyPiece;
    float AttackerTime = 0.0f;
};

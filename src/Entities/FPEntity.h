// cFPEntity ("FP"): the first-person view of a walking character, linked
// through the character's FPSEntity. The weapon controller hands its
// animation work to it while it is linked.
//
// Minimal until the first-person hands are built: every operation does the
// least (nothing shown, no reload or melee started, never aiming, no action,
// no follow of its character).
#pragma once

#include "Entities/Entity.h"

class cActionMove;

inline uint32_t FPEntityTypeHash() {
    static const uint32_t hash = EntityTypeHash("FP");
    return hash;
}

class cFPEntity : public cEntity {
public:
    cFPEntity(const char* name, float x, float y, float z) : cEntity(name, x, y, z) {}

    const char* GetEntityTypeName() const override { return "FP"; }
    bool IsTypeHash(uint32_t hash) const override { return hash == FPEntityTypeHash() || cEntity::IsTypeHash(hash); }

    int GetPlayerIndex() const { return playerIndex; }

    virtual void ShowWeapon() {}
    virtual void HideWeapon() {}
    virtual void Shot(bool waitConfirm) { (void)waitConfirm; }
    virtual void ShotEnd() {}
    virtual bool StartReload() { return false; }
    virtual float GetReloadTime() const { return 0.0f; }
    virtual bool StartMelee() { return false; }
    virtual float GetMeleeTime() const { return 0.0f; }
    virtual bool IsAiming() const { return false; }
    virtual float GetAimTime() const { return 0.0f; }
    // The name of the weapon type it shows.
    virtual const char* GetShownWeapon() const { return ""; }
    // Its current action (priority level, first-person data), or none.
    virtual cActionMove* GetCurrentAction() const { return nullptr; }
    // A secondary weapon's reload was done at once.
    virtual void OnSecondaryReload() {}
    // The per-step follow of its character, an action of its own and the reset after a turn.
    virtual void UpdateFromCharacter(cEntity* character) { (void)character; }
    virtual bool PlayAction(const char* name, bool force, float blend) {
        (void)name, (void)force, (void)blend;
        return false;
    }
    virtual void ResetAfterTurn() {}

    int playerIndex = 0;
};

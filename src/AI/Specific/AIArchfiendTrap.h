// The final boss's traps ("Trap"): thrown from its left hand along a Bezier
// arc, they land, grow a catching radius and crawl over the floor, kept
// apart, away from the arena wall and drawn to the player. A trap catches a
// player whose power its colour does not match and holds him until he
// breaks free; the scripts run the mini-game. A trap lives 18 to 22 s on
// the floor unless it holds the player.
//
// The boss keeps a list of its traps; a trap tells the boss when it goes,
// and a boss that goes first clears the trap's owner.
#pragma once

#include "Entities/BezierEntity.h"

class cAIArchfiend;
class CArchfiendTrap;

namespace EntityType {
// 32-bit FNV-1a of "ArchfiendTrap".
const uint32_t ArchfiendTrap = 0xC3D44DD6u;
} // namespace EntityType

class CArchfiendTrapSteerCtrl {
public:
    CArchfiendTrapSteerCtrl(CArchfiendTrap* trap, cAIArchfiend* owner) : trap(trap), owner(owner) {}
    virtual ~CArchfiendTrapSteerCtrl() = default;

    // One move a call (not scaled by time, as the traps crawl per update).
    void Update(float dt);

    CArchfiendTrap* trap;
    cAIArchfiend* owner;
    V3D heading = V3D(0.0f, 0.0f, -1.0f);
    V3D velocity;
    float mass = 100.0f;
    float minSpeed = 1.0f;
    float maxSpeed = 5.0f;
};

class CArchfiendTrap : public CBezierEntity {
public:
    CArchfiendTrap(const char* name, float x, float y, float z);
    ~CArchfiendTrap() override;

    // Sets the trap flying from start towards start + direction × length;
    // false (and the trap deleted) without a floor there.
    bool Launch(cAIArchfiend* boss, const V3D& start, const V3D& direction, float length);

    const char* GetTypeName() const override { return "CArchfiendTrap"; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    bool Delete() override;
    void UpdateTimers(float step) override;
    void OnPathEnd() override;
    virtual void Dismiss();
    virtual void OnLanded(CBezierEntity* self);

    void CheckCatch();
    cAIArchfiend* GetOwner() const { return owner; }
    // The boss going first.
    void ClearOwner();
    CArchfiendTrapSteerCtrl* GetSteering() const { return steering; }

    // Some trap holds the player.
    static bool TrapHoldsPlayer;

    bool destroyed = false;
    bool landed = false;
    bool growing = false;
    float radius = 0.0f;
    float timeOnFloor = 0.0f;
    bool DarkTrap = false;
    cAIArchfiend* owner = nullptr;
    CArchfiendTrapSteerCtrl* steering = nullptr; // owned
    bool holdingPlayer = false;
    bool flying = true;
    float spinSpeed = 0.35f;
};

cEntity* MakeArchfiendTrap(const char* name, float x, float y, float z);
// Registers the trap for the world's create-by-type.
void InstallArchfiendTrapClass();

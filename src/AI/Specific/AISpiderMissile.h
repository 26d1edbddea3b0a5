// CSpiderMissile: the web ball the giant spider spits. A sphere missile that
// flies for at most 10 s without bouncing, passes through entities when it
// has no thrower, and on its first hit calls the "SpiderGiant" script module:
// web on the player, damage to another character (or crazy after
// "NumSpiderHitsForCrazy" web hits), or a mini-game door when it is looking
// for one. Every end of the missile is reported by "SpiderGiant.MissileDeleted".
// It keeps the sphere missile's script type and type tests: only the world's
// create-by-type row knows its own hash.
#pragma once

#include "Entities/SphereMissileEntity.h"

namespace EntityType {
// 32-bit FNV-1a of "SpiderMissile".
const uint32_t SpiderMissile = 0x9E6E17B0;
} // namespace EntityType

class CSpiderMissile : public CSphereMissileEntity {
public:
    static constexpr const char* kModel = "Models/Chars/SpiderGiant/SpiderGiantAttackA/SpiderGiantAttackA.m3d";
    static constexpr float kLifeTime = 10.0f;

    CSpiderMissile(const char* name, float x, float y, float z);
    ~CSpiderMissile() override = default;

    bool AccessBool(const char* name, bool* value, bool set) override;
    void DebugRender() override;
    void UpdateTimers(float step) override;
    void NotifyHit(const V3D& point, const V3D& normal, cEntity* entity, const char* surface) override;
    bool TestCollision(float step, V3D* point, V3D* normal) override;

    // Fields, in declaration order.
    float age = 0.0f;
    bool SearchForDoor = false;

private:
    // Deletes the missile once and tells the script.
    void Remove(bool timedOut);
};

cEntity* MakeSpiderMissile(const char* name, float x, float y, float z);
// Registers the missile with the world's create-by-type operation.
void InstallSpiderMissileClass();

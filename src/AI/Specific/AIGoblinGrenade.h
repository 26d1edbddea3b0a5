// CGoblinGrenade ("GoblinGrenade"): the grenade goblins throw and pick up.
// A sphere missile that flies and bounces under the missile physics, starts
// its fuse when it comes to rest, warns once shortly before the end and then
// explodes through the "Goblin" script module. It refuses to lie in water or
// mud, a goblin picking it up holds its fuse, and the player may kick it back.
#pragma once

#include "Entities/SphereMissileEntity.h"

#include <cfloat>

namespace EntityType {
// 32-bit FNV-1a of "GoblinGrenade".
const uint32_t GoblinGrenade = 0xEAFC0B44;
} // namespace EntityType

class CSmartObject;

class CGoblinGrenade : public CSphereMissileEntity {
public:
    CGoblinGrenade(const char* name, float x, float y, float z);
    ~CGoblinGrenade() override;

    const char* GetTypeName() const override { return "GoblinGrenade"; }
    const char* GetEntityTypeName() const override { return "GoblinGrenade"; }
    bool IsTypeHash(uint32_t hash) const override {
        return hash == EntityType::GoblinGrenade || CSphereMissileEntity::IsTypeHash(hash);
    }
    bool IsTypeName(const char* typeName) const override;
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;

    void UpdateTimers(float step) override;
    // The grenade's own sweep: water and mud remove it, characters of the
    // thrower's team pass, a player in mud stops it without a hit notice.
    bool TestCollision(float step, V3D* point, V3D* normal) override;
    // Coming to rest starts the fuse.
    void CallOnZeroSpeed() override;
    void Explode();

    // The smart object bound to the grenade, or null.
    CSmartObject* GetBoundSmartObject() const;
    void HoldFuse(bool held) { fuseHeld = held; }

    // Fields, in declaration order.
    float fuse = FLT_MAX;
    bool fuseHeld = false;
    float warningTime = 0.0f;
    bool warned = false;
    float flightTime = 20.0f;
    bool bCanExplode = true;

private:
    // Deletes the grenade once; later calls do nothing.
    void Remove();
};

cEntity* MakeGoblinGrenade(const char* name, float x, float y, float z);
// Registers the grenade and the spider missile with the world's create-by-type operation.
void InstallGoblinGrenadeClass();

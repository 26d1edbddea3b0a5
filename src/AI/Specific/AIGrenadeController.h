// cAIGrenadeController: the level's loose grenades, which scripts add and
// remove and goblins look for. A script object made on first use; the level
// reset deletes it (ReleaseGrenadeController).
#pragma once

#include "Global/Math/Vector.h"
#include "Global/Script/BaseScriptType.h"

#include <list>
#include <memory>

class cEntity;
class EntityRef;

class cAIGrenadeController : public cBaseScriptType {
public:
    const char* GetTypeName() const override { return "AIGrenadeController"; }
    static cAIGrenadeController* GetInstance();
    // Null when none was made since the last reset.
    static cAIGrenadeController* Peek();
    ~cAIGrenadeController() override;

    // At the front, unless already listed.
    void AddGrenade(cEntity* grenade);
    // The first node holding it; nothing when it is not listed.
    void RemoveGrenade(cEntity* grenade);
    // Every listed grenade goes inactive (its smart object leaves the manager,
    // "Goblin.HideGrenadeFX" is told) and stays listed; every other active
    // goblin grenade of the world is deleted.
    void HideGrenades();
    // The active listed grenade nearest to the point (the first wins a tie).
    cEntity* FindNearestGrenade(const V3D& point) const;
    int GetCount() const;

private:
    // References, so a grenade destroyed without leaving reads as gone.
    std::list<std::unique_ptr<EntityRef>> m_grenades;
};

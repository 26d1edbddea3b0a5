// cAIGrenadeController: the level's loose grenades, which scripts add and
// remove and goblins look for. A script object made on first use; the level
// reset deletes it (ReleaseGrenadeController), which empties the list and
// clears the instance.
//
// The list holds entity references, not owners: a grenade deleted without
// leaving the list reads as an empty node, which the walks skip and drop.
// A hook called from HideGrenades may add or remove grenades; removals made
// during that walk only empty their node, so the walk never meets a freed one.
#pragma once

#include "Entities/Entity.h"
#include "Global/Math/Vector.h"
#include "Global/Script/BaseScriptType.h"

#include <list>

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
    // Every listed grenade goes inactive, leaves the smart-object manager and
    // gets "Goblin.HideGrenadeFX"; then every active "GoblinGrenade" entity of
    // the world is queued for deletion. The listed ones stay listed.
    void HideGrenades();
    // The active listed grenade nearest to the point (the first wins a tie).
    cEntity* FindNearestGrenade(const V3D& point) const;
    // Listed grenades that still exist.
    int GetCount() const;

private:
    void DropEmptyNodes();

    // The references live in the nodes: one hop per grenade in a search.
    std::list<EntityRef> m_grenades;
    int m_walking = 0;
};

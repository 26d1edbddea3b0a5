// cActCtrl: the action controller of a walking character, as far as the
// ragdolls go: its plain and dynamic ragdoll containers and the switch to
// ragdoll.
//
// Minimal until the actions and the physics ragdolls are built: a container
// is a list of part entities with its owner; controllers are attached to
// entities by whoever makes them (tests, until the walking character exists).
// Starting a ragdoll is counted.
#pragma once

#include <cstddef>
#include <vector>

class cEntity;

struct cRagdollContainer {
    cEntity* owner = nullptr;
    std::vector<cEntity*> parts;
    int GetCount() const { return int(parts.size()); }
    cEntity* GetPart(int i) const { return i >= 0 && i < GetCount() ? parts[size_t(i)] : nullptr; }
};

class cActCtrl {
public:
    // Null when the character has no ragdoll of that kind.
    cRagdollContainer* GetRagdoll() { return ragdoll.parts.empty() ? nullptr : &ragdoll; }
    cRagdollContainer* GetDynamicRagdoll() { return dynamicRagdoll.parts.empty() ? nullptr : &dynamicRagdoll; }
    void StartRagdoll() { ++ragdollStarts; }

    cRagdollContainer ragdoll, dynamicRagdoll;
    int ragdollStarts = 0;
};

// The controller of an entity, null when it has none.
cActCtrl* GetEntityActCtrl(const cEntity* entity);
// Null detaches. The entity's owner must detach it before the entity dies.
void SetEntityActCtrl(const cEntity* entity, cActCtrl* controller);
// The entity whose ragdoll holds the part, or null.
cEntity* FindRagdollOwner(const cEntity* part);

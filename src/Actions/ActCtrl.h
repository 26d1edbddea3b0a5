// cActCtrl: the action controller of a walking character, as far as the
// ragdolls go: its plain and dynamic ragdoll containers and the switch to
// ragdoll.
//
// Minimal until the actions and the physics ragdolls are built: a container
// is a list of part entities with its owner; controllers are attached to
// entities by whoever makes them (tests, until the walking character exists).
// Starting a ragdoll is counted.
#pragma once

#include "Actions/ActClass.h"
#include "Global/Math/Vector.h"

#include <cstddef>
#include <string>
#include <vector>

class cEntity;

// Finds the class in the global list, creating the list and the class when
// missing (for entities and tests that set a class up by hand).
cActClass* RegisterActClass(const char* name);
// Deletes the global list (and every class) when one exists.
void UnregisterActClasses();

struct cRagdollContainer {
    cEntity* owner = nullptr;
    std::vector<cEntity*> parts;
    int GetCount() const { return int(parts.size()); }
    cEntity* GetPart(int i) const { return i >= 0 && i < GetCount() ? parts[size_t(i)] : nullptr; }
};

class cActCtrl {
public:
    cActCtrl() = default;
    ~cActCtrl() { SetActClass(nullptr); }
    cActCtrl(const cActCtrl&) = delete;
    cActCtrl& operator=(const cActCtrl&) = delete;
    // The class the controller plays; its reference counter counts the controller.
    void SetActClass(cActClass* c) {
        if (cActClass* old = GetActClass())
            old->Release();
        m_class = c;
        if (c)
            c->AddRef();
    }
    // Null once the class is gone.
    cActClass* GetActClass() const { return static_cast<cActClass*>(m_class.Get()); }

    // Null when the character has no ragdoll of that kind.
    cRagdollContainer* GetRagdoll() { return ragdoll.parts.empty() ? nullptr : &ragdoll; }
    cRagdollContainer* GetDynamicRagdoll() { return dynamicRagdoll.parts.empty() ? nullptr : &dynamicRagdoll; }
    void StartRagdoll() {
        ++ragdollStarts;
        ragdollBuilt = true;
    }
    void StartDeathRagdoll() { ++deathRagdollStarts; }
    void DetachRagdoll() { ++ragdollDetaches; }
    void Update(float step) {
        ++updates;
        advanced += step;
    }

    // Actions on the controller's channels: the names playing (one per play),
    // the default loop, and channel 0's track information and take permission.
    // Minimal: a play replaces what plays; nothing ends on its own.
    bool IsActionPlaying(const char* action) const;
    void PlayAction(const char* action, bool forced, float blend);
    void SetDefLoop(const char* action) { defLoop = action ? action : ""; }
    // Channel 0's track information at a time (-1: now); null when it has none.
    const char* GetTrackInfoAt(int channel, const char* key, float time) const;
    std::vector<std::string> playing;
    std::string defLoop;
    std::vector<std::pair<std::string, std::string>> trackInfo;
    bool actionAllowsTake = false;
    int plays = 0;

    cRagdollContainer ragdoll, dynamicRagdoll;
    bool ragdollBuilt = false;
    bool ragdollActive = true;
    // The ragdoll holds the animation (the body follows the physics, not the clips).
    bool animHeldByRagdoll = false;
    int ragdollStarts = 0, deathRagdollStarts = 0, ragdollDetaches = 0, updates = 0;
    float advanced = 0.0f;

private:
    cWeakRef m_class;
};

// The controller of an entity, null when it has none.
cActCtrl* GetEntityActCtrl(const cEntity* entity);
// Null detaches. The entity's owner must detach it before the entity dies.
void SetEntityActCtrl(const cEntity* entity, cActCtrl* controller);
// The entity whose ragdoll holds the part, or null.
cEntity* FindRagdollOwner(const cEntity* part);

// Positional sounds and the sound interface of an entity.
//
// A cPositionalSound ("PosSound") is an ambient sound that plays one of its
// sounds at random intervals at a position; an object entity owns the ones
// attached to it in an intrusive list whose head names the owner. A
// cSndInterface is the set of named sound emitters that belongs to one
// entity and follows it.
//
// Minimal until the sound system is built: nothing plays; steps, stops and
// debug draws are counted, and the last position and velocity given are
// kept. The sound interface has no emitters and knows no members.
#pragma once

#include "Global/LinkNode.h"
#include "Global/Math/Vector.h"
#include "Global/Script/BaseScriptType.h"

class cPositionalSound : public cBaseScriptType {
public:
    cPositionalSound() { m_link.element = this; }
    ~cPositionalSound() override { m_link.Unlink(); }

    const char* GetTypeName() const override { return "PosSound"; }

    // Leaves its current list (and the global table of named sounds), joins
    // the owner's list and is flagged as owned.
    void AttachTo(cLinkNode* ownerList) {
        ownerList->AddTail(&m_link);
        m_owned = true;
    }
    bool IsOwned() const { return m_owned; }
    // The owner recorded in the list head it is linked into.
    void* GetOwner() const { return m_link.owner; }
    cLinkNode* GetLink() { return &m_link; }

    void Step(float step, const V3D& position, const V3D& velocity) {
        (void)step;
        lastPosition = position;
        lastVelocity = velocity;
        ++steps;
    }
    void StopEmitters() { ++stops; }
    void DrawDebug() { ++debugDraws; }

    V3D lastPosition, lastVelocity;
    int steps = 0, stops = 0, debugDraws = 0;

private:
    cLinkNode m_link;
    bool m_owned = false;
};

// Removes the sound from the name table and deletes it.
void DeletePositionalSound(cPositionalSound* sound);

class cSndInterface {
public:
    explicit cSndInterface(void* owner) : m_owner(owner) {}
    void Update(float step) {
        (void)step;
        ++updates;
    }
    void StopAll() { ++stops; }
    void* GetOwner() const { return m_owner; }
    // Named emitter parameters; none exist yet.
    bool AccessInt(const char*, int*, bool) { return false; }
    bool AccessFloat(const char*, double*, bool) { return false; }
    bool AccessString(const char*, const char**, bool) { return false; }
    bool AccessVector3(const char*, double*, double*, double*, bool) { return false; }

    int updates = 0, stops = 0;

private:
    void* m_owner;
};

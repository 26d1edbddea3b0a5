// cAIChar: the AI object an entity may carry.
//
// The entity owns it, forwards "AI_" members to its typed access, enables
// and disables it with the entity's active state and tells it when the
// entity is queued for deletion. The AI classes derive from it.
//
// Minimal until the AI framework is built: the enable flag is kept and the
// notices are counted; it knows no members. The object entity drives its
// step (think), its per-slot and its inactive updates; the think of the
// minimal AI does nothing, so it never holds the object's timers.
#pragma once

#include "Global/Script/BaseScriptType.h"

#include <cstring>

class cEntity;

// One state of the AI's state controller. Minimal: the is-a test by state
// name and the entity the state acts on; tests derive their own states.
class cAIState {
public:
    virtual ~cAIState() = default;
    virtual const char* GetStateName() const { return ""; }
    bool IsA(const char* stateName) const { return stateName && !std::strcmp(GetStateName(), stateName); }
    virtual cEntity* GetTargetEntity() const { return nullptr; }
};

class cAIChar : public cBaseScriptType {
public:
    const char* GetTypeName() const override { return "AI"; }
    virtual void SetEnable(bool on) { enabled = on; }
    virtual void OnAssignToEnt(cEntity* entity) {
        owner = entity;
        ++assignments;
    }
    virtual void OnEntityDeleted() { ++deletedNotices; }
    // The entity the AI is after (none while minimal).
    virtual cEntity* GetTarget() const { return nullptr; }
    // The current state: the first sub-component of the state controller (none while minimal).
    virtual cAIState* GetCurrentState() const { return currentState; }
    // One logic step: records the time, clears the holds-timers flag and thinks while enabled.
    void Step(float time) {
        lastStepTime = time;
        holdsTimers = false;
        if (enabled)
            Think(time);
    }
    virtual void Think(float time) { (void)time; }
    // After the object's timers in the same logic slot (accumulated time of the update).
    virtual void SlotUpdate(float accumulated) { (void)accumulated; }
    virtual void InactiveUpdate(float step) { (void)step; }
    // Notices of the owner's life (counted, last values kept).
    virtual void PreDamage(int damage, const char* attacker) {
        (void)damage;
        (void)attacker;
        ++preDamageNotices;
    }
    virtual void OnDamage(int damage, const char* attacker) {
        (void)attacker;
        ++damageNotices;
        lastDamage = damage;
    }
    virtual void OnDeath(const char* attacker) {
        (void)attacker;
        ++deathNotices;
    }

    // Set by a think that takes over the object's timers for this slot.
    bool holdsTimers = false;
    float lastStepTime = 0.0f;

    bool enabled = true;
    cAIState* currentState = nullptr;
    cEntity* owner = nullptr;
    int assignments = 0;
    int deletedNotices = 0;
    int preDamageNotices = 0, damageNotices = 0, deathNotices = 0, lastDamage = 0;
};

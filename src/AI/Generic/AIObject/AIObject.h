// cAIObject: the AI object an entity may carry, as the entity and the world
// see it.
//
// The entity owns it, forwards "AI_" members to its script object, enables
// and disables it with the entity's active state, tells it when the entity
// is queued for deletion, drives its steps and passes on damage and death.
// The AI framework's root classes implement it; the entity never deletes it
// directly but releases it, so an AI replaced from inside its own update
// goes only once that update has returned.
//
// The AI framework's root (cAI) implements it. This plain object keeps its
// enable flag and counts the notices; it has no script object and no
// target, and its steps do nothing but record the time.
#pragma once

#include "Global/LinkEnd.h"
#include "Global/Math/Vector.h"

#include <cstring>

class cEntity;
class cBaseScriptType;

// The AI's running state as the world asks about it: a test by state name
// and the entity the state acts on. The AI's state machine publishes its
// running state (cAIObject::SetCurrentState); a published state that dies
// takes itself back out, and an AI that dies first forgets it.
class cAIObject;
class cAIStateView {
public:
    cAIStateView() = default;
    cAIStateView(const cAIStateView&) = delete;
    cAIStateView& operator=(const cAIStateView&) = delete;
    virtual ~cAIStateView();
    virtual const char* GetStateName() const { return ""; }
    virtual bool IsA(const char* stateName) const { return stateName && !std::strcmp(GetStateName(), stateName); }
    virtual cEntity* GetTargetEntity() const { return nullptr; }

private:
    friend class cAIObject;
    cAIObject* m_publishedBy = nullptr;
};

class cAIObject {
public:
    cAIObject() { userLink.SetOwner(this); }
    cAIObject(const cAIObject&) = delete;
    cAIObject& operator=(const cAIObject&) = delete;
    virtual ~cAIObject() { SetCurrentState(nullptr); }

    // Deletes the object, or marks it to go when its running update returns.
    virtual void Release() { delete this; }
    // The object that answers the entity's "AI_" members and "oAI" (none while minimal).
    virtual cBaseScriptType* GetScriptObject() { return nullptr; }

    // True when the value changed.
    virtual bool SetEnable(bool on) {
        const bool changed = on != enabled;
        enabled = on;
        return changed;
    }
    virtual bool IsEnabled() const { return enabled; }
    virtual void OnAssignToEnt(cEntity* entity) {
        owner = entity;
        ++assignments;
    }
    virtual void OnEntityDeleted() { ++deletedNotices; }
    // The entity the AI is after (none while minimal).
    virtual cEntity* GetTarget() const { return nullptr; }
    // The running state: what the AI's state machine published (a plain
    // object has none unless a test sets one).
    virtual cAIStateView* GetCurrentState() const { return currentState; }
    void SetCurrentState(cAIStateView* state) {
        if (currentState && currentState->m_publishedBy == this)
            currentState->m_publishedBy = nullptr;
        currentState = state;
        if (state)
            state->m_publishedBy = this;
    }
    // True while the AI's component tree runs its update pass.
    virtual bool IsTreeUpdating() const { return false; }
    // The time step of the AI's current update, seconds.
    virtual float GetStep() const { return lastStepTime; }

    // The first, full pass of one simulation step; a state that runs the
    // entity's own per-step update itself sets entityStepped.
    virtual void StepAndUpdate(float step) {
        lastStepTime = step;
        entityStepped = false;
    }
    // The second pass of the same step, after the entity's own update.
    virtual void SetStep(float step) { (void)step; }
    // Notices of the owner's life (counted, last values kept).
    virtual void OnBeforeDamage(int damage, const char* attacker) {
        (void)damage;
        (void)attacker;
        ++preDamageNotices;
    }
    virtual void OnDamage(int damage, const char* attacker) {
        (void)attacker;
        ++damageNotices;
        lastDamage = damage;
    }
    // A hit on its way: the attacker, a time, a point, the victim's size choice and a last number.
    virtual void OnPreHit(const char* attacker, float time, const V3D& point, int sized, int last) {
        (void)attacker, (void)time, (void)point, (void)sized, (void)last;
        ++preHitNotices;
    }
    virtual void OnDeath(const char* attacker) {
        (void)attacker;
        ++deathNotices;
    }

    // The entity the AI drives (what a helper point it uses reports as its user).
    virtual cEntity* GetUserEntity() const { return owner; }

    // This AI's end of the two-way link with the helper point it uses; the
    // owner value is this object. Either side dying releases both ends.
    LinkEnd userLink;

    // Set when the AI already ran the entity's own per-step update.
    bool entityStepped = false;
    float lastStepTime = 0.0f;

    bool enabled = true;
    cAIStateView* currentState = nullptr;
    cEntity* owner = nullptr;
    int assignments = 0;
    int deletedNotices = 0;
    int preDamageNotices = 0, damageNotices = 0, deathNotices = 0, lastDamage = 0;
    int preHitNotices = 0;
};

inline cAIStateView::~cAIStateView() {
    if (m_publishedBy && m_publishedBy->currentState == this)
        m_publishedBy->currentState = nullptr;
}

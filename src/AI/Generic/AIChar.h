// cAIChar: the AI object an entity may carry.
//
// The entity owns it, forwards "AI_" members to its typed access, enables
// and disables it with the entity's active state and tells it when the
// entity is queued for deletion. The AI classes derive from it.
//
// Minimal until the AI framework is built: the enable flag is kept and the
// notices are counted; it knows no members.
#pragma once

#include "Global/Script/BaseScriptType.h"

class cEntity;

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

    bool enabled = true;
    cEntity* owner = nullptr;
    int assignments = 0;
    int deletedNotices = 0;
};

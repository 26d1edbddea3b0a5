// cEntityList: a named group of entities with script callbacks for the group.
//
// The world keeps its lists in a table by name; an entity belongs to at most
// one list and joins or leaves through its own member "EntityList". Members
// form a ring after the list's head, newest first, and share one counter.
// The list tells scripts when a member switches on or off, is damaged or
// dies, and when every living member is dead (a one-shot call); scripts raise
// the generation and mount events themselves. Members are compared by floor
// first: an entity on another floor counts as 4e8 squared units away.
#pragma once

#include "Global/LinkNode.h"
#include "Global/Math/Vector.h"
#include "Global/Name.h"
#include "Global/Script/BaseScriptType.h"
#include "LuaInterface/Functions/PyFunction.h"

class cEntity;

class cEntityList : public cBaseScriptType {
public:
    explicit cEntityList(const char* name);
    ~cEntityList() override;

    const char* GetTypeName() const override { return "EList"; }
    const char* GetDescription() const override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    int AccessAny(const char* name, bool set, const char** text, double* number, int* integer) override;

    const char* GetName() const { return m_name.c_str() ? m_name.c_str() : ""; }
    int GetCount() const { return m_count; }
    cEntity* GetFirst() const { return static_cast<cEntity*>(m_members.FirstElement()); }
    // The member with the lowest floor-weighted squared distance to the point
    // (the earlier member on a tie), null when none; *distance gets the root
    // of the best score.
    cEntity* FindNearest(const V3D& point, const cEntity* excluded, float* distance) const;
    // Members that are living entities with life 1 or more.
    int GetEntitiesLeft() const;

    // Notices from the members (after the member's own handlers).
    void OnMemberSwitchActive(cEntity* member, bool active);
    void OnMemberDamage(cEntity* member, int amount, const char* damager);
    void OnMemberDeath(cEntity* member, const char* killer);
    void OnMemberAttacked(cEntity* member);
    // An AI team of a member is under attack: "OnAttackAI"(member, team).
    void OnTeamUnderAttack(const char* memberName, const char* teamName);

private:
    friend class cEntity;
    void TestAllDead();
    cPy_Function* Handler(const char* member);

    CName m_name;
    cPy_Function m_onDeath, m_onDamage, m_onAllDeath, m_onAttackAI, m_onSwitchActive, m_onGenerate, m_onMount,
        m_onUnmount;
    cLinkNode m_members;
    int m_count;
};

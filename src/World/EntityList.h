// cEntityList: a named ring of entities that scripts keep together.
//
// Minimal until the entity lists are built: a list has its name, its member
// ring (an entity's list link) and the member count; switching a member's
// active state tells the list nothing yet.
#pragma once

#include "Global/LinkNode.h"
#include "Global/Name.h"
#include "Global/Script/BaseScriptType.h"

class cEntity;

class cEntityList : public cBaseScriptType {
public:
    explicit cEntityList(const char* name);
    ~cEntityList() override;

    const char* GetTypeName() const override { return "EntityList"; }
    const char* GetName() const { return m_name.c_str() ? m_name.c_str() : ""; }
    int GetCount() const { return m_count; }
    cEntity* GetFirst() const { return static_cast<cEntity*>(m_members.FirstElement()); }
    void OnMemberSwitchActive(cEntity* member) { (void)member; }

private:
    friend class cEntity;
    CName m_name;
    cLinkNode m_members;
    int m_count;
};

// cAIMechanicalM: the mechanical monster's AI as the objects it throws see
// it: the entity it runs in (the centre the objects circle) and its group of
// mechanically steered objects.
//
// Minimal until the mechanical monster is built: the owner entity is the one
// the AI was assigned to and the group is whatever its maker puts in it.
#pragma once

#include "AI/Generic/AIObject/AIObject.h"
#include "Global/Array/RntList.h"
#include "Global/Script/BaseScriptType.h"

// A script object, so the objects it throws can keep a weak reference to it.
class cAIMechanicalM : public cBaseScriptType, public cAIObject {
public:
    const char* GetTypeName() const override { return "AI"; }
    cBaseScriptType* GetScriptObject() override { return this; }
    cEntity* GetOwnerEntity() const { return owner; }
    CRntDList<cEntity*>& GetGroup() { return m_group; }

private:
    CRntDList<cEntity*> m_group;
};

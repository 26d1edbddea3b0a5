// cAIMechanicalM: the mechanical monster's AI as the objects it throws see
// it: the entity it runs in (the centre the objects circle) and its group of
// mechanically steered objects.
//
// Minimal until the mechanical monster is built: the owner entity is the one
// the AI was assigned to and the group is whatever its maker puts in it.
#pragma once

#include "AI/Generic/AIChar.h"
#include "Global/Array/RntList.h"

class cAIMechanicalM : public cAIChar {
public:
    cEntity* GetOwnerEntity() const { return owner; }
    CRntDList<cEntity*>& GetGroup() { return m_group; }

private:
    CRntDList<cEntity*> m_group;
};

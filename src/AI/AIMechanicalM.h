// What the mechanically steered pieces read of the mechanical monster that
// pulls them: the entity they float above, the group they keep apart within
// and the script object they hold a weak reference to. The monster's AI
// (AI/Specific/AIMechanicalM.h) implements it; the pieces live in the world,
// below the enemy classes, and see only this.
//
// Every owner is listed while it lives, so a piece that is destroyed leaves
// the group of every owner that still holds it (ForgetMechanicalMPiece).
#pragma once

#include "Global/Array/RntList.h"

#include <algorithm>
#include <vector>

class cBaseScriptType;
class cEntity;

class cAIMechanicalMOwner {
public:
    cAIMechanicalMOwner() { Owners().push_back(this); }
    cAIMechanicalMOwner(const cAIMechanicalMOwner&) = delete;
    cAIMechanicalMOwner& operator=(const cAIMechanicalMOwner&) = delete;
    virtual ~cAIMechanicalMOwner() {
        std::vector<cAIMechanicalMOwner*>& all = Owners();
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
    }

    // The entity the pieces float above; null once it is gone.
    virtual cEntity* GetPieceOwnerEntity() const = 0;
    // The script object the pieces keep a weak reference to.
    virtual cBaseScriptType* GetPieceOwnerScriptObject() = 0;
    // The pieces held, in the order they were pulled.
    CRntDList<cEntity*>& GetGroup() { return m_group; }
    const CRntDList<cEntity*>& GetGroup() const { return m_group; }

    // Takes a destroyed piece out of every owner's group.
    static void ForgetPiece(cEntity* piece) {
        for (cAIMechanicalMOwner* o : Owners())
            for (unsigned before = 0; before != o->m_group.GetCount();) {
                before = o->m_group.GetCount();
                o->m_group.Remove(piece);
            }
    }

private:
    static std::vector<cAIMechanicalMOwner*>& Owners() {
        static std::vector<cAIMechanicalMOwner*> owners;
        return owners;
    }
    CRntDList<cEntity*> m_group;
};

// cAIFairy ("FAIRY"): the AI of a fairy that holds an enemy. Only what the
// enemies ask of it so far: its index, its owner's and its target's names,
// and the target clearing an enemy does when it lets its fairies go.
#pragma once

#include "AI/Specific/AICharSpec.h"
#include "Global/Name.h"

class cAIFairy : public cAICharSpec {
public:
    cAIFairy(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    const char* GetDesc() const override { return "FAIRY"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "FAIRY")) || cAICharSpec::IsThisYourDesc(desc);
    }
    // Forgets the target, except while the world is being cleared.
    void ClearTarget();

    int index = 0;
    CName ownerName;
    CName targetName;
};

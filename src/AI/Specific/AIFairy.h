// cAIFairy ("FAIRY CHAR"): the AI of one of the player's fairies. Only what
// the enemies and the player's record ask of it so far: its index, its owner
// and target, the target clearing an enemy does when it lets its fairies go,
// and the record's launch, light-mode, return and destroy calls, counted.
#pragma once

#include "AI/Specific/AICharSpec.h"
#include "Global/Name.h"

class cAIFairy : public cAICharSpec {
public:
    cAIFairy(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIFairy() override;

    const char* GetDesc() const override { return "FAIRY CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "FAIRY CHAR")) || cAICharSpec::IsThisYourDesc(desc);
    }
    // Forgets the target, except while the world is being cleared.
    void ClearTarget();

    // The fairy flies out towards the player's target.
    void Launch() { ++launches; }
    // Light (true) or dark power while it is out.
    void ConsumeLightPower(bool light) {
        ++lightModeCalls;
        lightMode = light;
    }
    // Leaves the enemy it attacks and flies back to its owner.
    void ForceReturn() { ++returns; }
    // The fairy goes: its owner's record forgets it.
    void DestroyFairy();

    int index = 0;
    CName ownerName;
    CName targetName;
    cEntity* owner = nullptr; // the player's entity, owned by the world
    int launches = 0;
    int lightModeCalls = 0;
    bool lightMode = false;
    int returns = 0;
    int destroys = 0;
};

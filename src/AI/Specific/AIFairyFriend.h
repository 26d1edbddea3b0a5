// The player's fairies and friends as the player's AI record reaches them.
// Their own behaviour (flight, light, fighting beside the player) is not
// built yet: each keeps what it was asked, so the record's calls show.
#pragma once

#include "AI/Specific/AICharSpec.h"

class cAIKestrel;

class cAIFairy : public cAICharSpec {
public:
    cAIFairy(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIFairy() override;

    const char* GetDesc() const override { return "FAIRY CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "FAIRY CHAR")) || cAICharSpec::IsThisYourDesc(desc);
    }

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
    cEntity* owner = nullptr; // the player's entity, owned by the world
    int launches = 0;
    int lightModeCalls = 0;
    bool lightMode = false;
    int returns = 0;
    int destroys = 0;
};

class cAIFriend : public cAICharSpec {
public:
    cAIFriend(cEntity* entity, cAIComponent* creator, const char* behaviourName)
        : cAICharSpec(entity, creator, behaviourName) {}

    const char* GetDesc() const override { return "FRIEND CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "FRIEND CHAR")) || cAICharSpec::IsThisYourDesc(desc);
    }
    // Activation registers the friend with the player's record.
    bool OnActivate() override;

    void StopFighting() { ++stops; }
    void ResumeFighting() { ++resumes; }
    void DropTarget(cEntity* entity) {
        ++drops;
        lastDropped = entity;
    }

    int stops = 0;
    int resumes = 0;
    int drops = 0;
    cEntity* lastDropped = nullptr;
};

// The player's record: the AI of the player's entity when it is a cAIKestrel.
cAIKestrel* PlayerAIRecord();

// The player's friends as the player's AI record reaches them (the fairies
// are in AIFairy.h). Their own behaviour (fighting beside the player) is not
// built yet: each keeps what it was asked, so the record's calls show.
#pragma once

#include "AI/Specific/AIFairy.h"

class cAIKestrel;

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

// The swamp troll ("TROLLBIGSWAMP CHAR"): the boss variant of the big troll.
// It is the big troll but for these points: it names itself on the boss bar,
// its crazy threshold is gated by the player's chain weapon
// ("ChainModelInUse" above 1) and also answers crystal hits, it crashes what
// it carries when it goes crazy, it breaks breakable physics bodies found in
// a box ahead of it, and its rage calls its own effect hook. Its is-a test
// skips the big troll's description: scripts looking for big trolls do not
// find it.
#pragma once

#include "AI/Specific/AITrollBig.h"

class cAITrollBigSwamp : public cAITrollBig {
public:
    static constexpr const char* kDesc = "TROLLBIGSWAMP CHAR";

    cAITrollBigSwamp(cEntity* entity, cAIComponent* creator, const char* behaviourName)
        : cAITrollBig(entity, creator, behaviourName) {}
    ~cAITrollBigSwamp() override = default;

    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAIEnemy::IsThisYourDesc(desc);
    }
    bool OnActivate() override;
    void OnDamage(int damage, const char* attacker) override;
    void OnDeath(const char* killer) override;
    void CheckObstacles() override;
    bool PlayObstacleBreaker() override;
    bool IsInRage() override;
    bool TryCrazyByPlayer() override;

    // Whether a body may be broken: a physics body with an actor, unprotected and alive.
    static bool IsBreakableBody(const cEntity* entity);

private:
    bool CrazyThresholdReached();
    void GoCrazy();
};

/*
 * Builds the fairy's AI on its base and drops the target's name unless the world is clearing.
 */
#include "AI/Specific/AIFairy.h"

#include "World/World.h"

cAIFairy::cAIFairy(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAICharSpec(entity, creator, behaviourName) {}

void cAIFairy::ClearTarget() {
    const cWorld* world = GetWorld();
    if (world && world->IsClearing())
        return;
    targetName = "";
}

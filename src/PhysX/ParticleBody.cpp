/*
 * Hands out no particle bodies: requests yield null, and releasing does nothing.
 */
#include "PhysX/ParticleBody.h"

void* RequestParticleBody() {
    return nullptr;
}

void ReleaseParticleBody(void*) {}

// Rigid bodies for particles: this build hands none out, so a particle's
// physics record never holds a body; the release is there for the day one does.
#pragma once

void* RequestParticleBody();
void ReleaseParticleBody(void* body);

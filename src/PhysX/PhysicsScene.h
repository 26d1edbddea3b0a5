// cPhysicsScene: the level's physics scene as the world steps it, and the
// surface table with the hit sounds of each surface.
//
// Bodies' velocities, sleep and actors are kept per entity (BodyMotion);
// the scene's twisters are stepped after the bodies.
//
// Minimal until the physics layer is built: no simulation; the scene counts
// its fetches and services and its Step gives UpdatePhysics to every active
// physics body, dynamic element, cloth and walking character of the world.
// The surface table has 22 slots; only surface 0 is named ("NONE") and no
// slot has hit sounds until SetSurfaceHitSound gives it some.
// InstallPhysicsWorldServices hands all of it to the world.
#pragma once

#include "Global/Math/Vector.h"
#include "World/WorldServices.h"

#include <vector>

class cPhysicsScene {
public:
    void FetchSimulation() { ++fetches; }
    void Step(float step);
    void StartSimulation(float step) {
        lastSimulationStep = step;
        ++simulations;
    }
    int fetches = 0;
    int beginSteps = 0;
    int contactUpdates = 0;
    int steps = 0;
    int simulations = 0;
    float lastSimulationStep = 0.0f;
    // Twisters run their step after the bodies' (removed when deleted).
    std::vector<cEntity*> twisters;
};

// Motion state of a physics body as the minimal scene keeps it (per entity,
// made on first use, forgotten by ForgetBodyMotion).
struct sBodyMotion {
    V3D velocity;
    bool asleep = false;
    bool hasActor = true;
    bool kinematic = false;
    int wakes = 0;
};
sBodyMotion& BodyMotion(const cEntity* body);
void ForgetBodyMotion(const cEntity* body);

enum { SURFACE_COUNT = 22, HIT_SOUND_KINDS = 4 };
void SetSurfaceHitSound(int surface, int kind, const sHitSoundInfo& info);
bool GetSurfaceHitSound(int surface, int kind, sHitSoundInfo* out);
const char* GetSurfaceName(int surface);
// -1 when no surface has the name (case-insensitive).
int FindSurfaceIndex(const char* name);

void InstallPhysicsWorldServices();

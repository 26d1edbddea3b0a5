// What the world reaches in the layers above it.
//
// Cameras, walking characters and physics sit above the world (their classes
// derive from cEntity), so the world calls them only through these services,
// which their folders install at start-up (src/Main/App/AppWiring.cpp, or a
// test), and through the factory rows they register with
// cWorld::RegisterEntityClass. A service left null answers "nothing there":
// no physics scene, no camera data, no player.
#pragma once

#include "Global/Math/Vector.h"

class cAreaManager;
class cBaseScriptType;
class cEntity;
struct cLinkNode;
class cPhysicsScene;
class CModelCamera;

// One hit sound of a surface: the sample is the base name followed by the
// variant number (1..variants).
struct sHitSoundInfo {
    char baseName[64];
    int variants;
    float volumeMin, volumeMax;
    float pitchMin, pitchMax; // semitones
    float distance[2];
};

// What a follow camera reads of the walking character it follows.
struct sWalkCharCameraInputs {
    float turnSpeed = 0.0f;
    float sideInput = 0.0f, forwardInput = 0.0f;
    bool moving = false;
    // "WalkCameraCenter" is on: the camera leans toward the character's centre target.
    bool centring = false;
    // Fixed cameras do not frame the character while this is set.
    bool fixedExcluded = false;
    // The current action is a combo: its class's camera speeds replace the camera's.
    bool combo = false;
    float comboHSpeed = 0.0f, comboVSpeed = 0.0f;
    // Where the idle character looks (x, y), turned by the camera's view.
    float idleLookX = 0.0f, idleLookY = 0.0f;
    // The world time at which its aim entity was last set.
    float aimTime = 0.0f;
    // Its target entity ("TgtEntity"), none when unset.
    cEntity* targetEntity = nullptr;
    // The player's camera turn and tilt inputs (per second) and the character's radius.
    float cameraTurn = 0.0f, cameraTilt = 0.0f;
    float radius = 0.0f;
};

struct sWorldServices {
    // The level's physics scene (made and deleted with the world).
    cPhysicsScene* (*createPhysicsScene)();
    void (*deletePhysicsScene)(cPhysicsScene* scene);
    void (*physicsFetch)(cPhysicsScene* scene);
    // The two scene services that run at the start of every world step.
    void (*physicsBeginStep)(cPhysicsScene* scene);
    void (*physicsUpdateContacts)(cPhysicsScene* scene);
    void (*physicsStep)(cPhysicsScene* scene, float step);
    void (*physicsSimulate)(cPhysicsScene* scene, float step);
    // Surface table: hit sound of a kind, name and lookup (-1 when unknown).
    bool (*surfaceHitSound)(int surface, int kind, sHitSoundInfo* out);
    const char* (*surfaceName)(int surface);
    int (*findSurfaceIndex)(const char* name);

    // Camera entities ("Cam" and derived).
    void (*cameraSetView)(cEntity* camera, int view);
    void (*cameraPlacement)(cEntity* camera, V3D* position, V3D* direction);
    CModelCamera* (*cameraObject)(cEntity* camera);
    // The followed entity of a follow camera that is not locked onto a model camera.
    cEntity* (*cameraListenerTarget)(cEntity* camera);
    void (*cameraUnlinkFollow)(cEntity* camera);
    // Scene controller and environment and sector presets (the world's clearing).
    void (*releaseCameraManagers)();
    void (*releaseArrowIndicators)();

    // The links of living entities in the world's living and walking lists.
    cLinkNode* (*livingLink)(cEntity* withLife);
    cLinkNode* (*walkingLink)(cEntity* walkChar);
    // The life of a living entity (entity lists count the living members).
    float (*entityLife)(cEntity* withLife);
    // A walking character's weapon hit test along a segment (point and normal of the hit).
    bool (*walkCharWeaponHit)(cEntity* walkChar, const V3D& start, const V3D& end, V3D* point, V3D* normal);
    // Walking characters: the player slot 0..3, -1 when not a player.
    int (*playerIndex)(cEntity* walkChar);
    // The rendered position and velocity of an object (follow-camera listeners).
    void (*renderedPlacement)(cEntity* entity, V3D* position, V3D* velocity);

    // The front-end menu: up (open and not capturing), busy.
    bool (*menuUp)();
    bool (*menuBusy)();
    // The application clock in seconds (a time source of the value modifiers; 0 without one).
    double (*appTime)();

    // Follow cameras ("FCam") and the fixed camera ("FxCm") each may use.
    cEntity* (*followCamFixedCamera)(cEntity* followCam);
    void (*followCamSetFixedCamera)(cEntity* followCam, cEntity* fixedCam);
    void (*followCamSetFixedCameraByName)(cEntity* followCam, const char* name);
    // The walking character a follow camera follows (false: not one, nothing filled).
    bool (*walkCharCameraInputs)(cEntity* walkChar, sWalkCharCameraInputs* out);
    // An object's camera hook, run by its follow camera after each output.
    void (*objCameraHook)(cEntity* object);
    // Physics bodies ("PxBodyPhysics"): linear velocity, wake and sleep, actor presence.
    V3D (*bodyVelocity)(cEntity* body);
    void (*bodySetVelocity)(cEntity* body, const V3D& velocity);
    void (*bodyWake)(cEntity* body);
    void (*bodySleep)(cEntity* body);
    bool (*bodyHasActor)(cEntity* body);
    // A living entity comes to stand on the body (its standing reference names it).
    void (*bodyAddStandingEntity)(cEntity* body, cEntity* entity);
    // The physics scene's list of twisters, stepped with the scene.
    void (*physicsAddTwister)(cPhysicsScene* scene, cEntity* twister);
    void (*physicsRemoveTwister)(cPhysicsScene* scene, cEntity* twister);
    // The impact sound of a physics body hitting another entity (or none: the level).
    void (*playBodyCollisionSound)(cEntity* entity, cEntity* other, const V3D& point);

    // The HUD above the world: layer 0's clock (0 without the layers), layer
    // 0's input step, and the war game's step (nothing unless one runs).
    float (*hudLayerTime)();
    void (*hudInputStep)(float step);
    void (*warGameStep)(float step);
    // The HUD's debug print of an entity's member (DebugShowData).
    void (*hudEntityDebugData)(cEntity* entity);
    // The member entities of the AI team of that name ("SQUAD"), one visit
    // each; no visit without the team. The visitor must not change teams.
    void (*forEachAITeamMember)(const char* team, void (*visit)(cEntity* member, void* user), void* user);

    // The world's area manager: made when the world is, stepped once per
    // world step and deleted with it (none without the service).
    cAreaManager* (*createAreaManager)();
    void (*updateAreaManager)(cAreaManager* manager, float step);
    void (*deleteAreaManager)(cAreaManager* manager);

    // The AI framework's level objects: the convex triggers and the smart
    // objects stepped once per world step (nothing while none exists), and
    // an object entity's smart-object link (found by name, dropped by name).
    void (*updateConvexTriggers)(float step);
    void (*updateSmartObjects)(float step);
    cBaseScriptType* (*findSmartObject)(const char* name);
    void (*dropSmartObjectByName)(const char* name);
};

sWorldServices& WorldServices();

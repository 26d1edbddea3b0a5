// Trails left behind moving things: ribbons swept behind two nodes of a
// blade or the four whip nodes (quads emitted from a point-list emitter, one
// per sub-step of the motion between frames), a particle a frame at a point
// fixed to a node, the missile trail that carries a head system and lays its
// trail system along the flight in fixed steps, and the grenade's variant
// that blinks and beeps faster as the fuse runs down. Every system and
// handle is made in Init; a frame allocates nothing.
#pragma once

#include "Fx/Engine/EffectBase.h"
#include "Fx/Engine/Effects/EffectLinks.h"
#include "Fx/Engine/Spline.h"

class IParticleSystem;
class CParticleEmitterHandle;
class CParticleHandle;
class CParticleInstanceHandle;
class CParticleLineDistributionHandle;
class CParticlePointListEmitterHandle;
class CParticlePointListHandle;
struct sSoundEmitter;

namespace Effects {

enum TrailEffectType {
    EFFECT_MISSILETRAIL = 14,
    EFFECT_GRENADETRAIL = 15,
    EFFECT_EDGETRAIL = 18,
    EFFECT_SMOOTHTRAIL = 19,
    EFFECT_SPLINETRAIL = 20,
};

// What the two ribbons share: the system with its point-list emitter 0 of
// batch 0 and that emitter's seed.
class CEffectRibbon : public CEffectBase {
public:
    ~CEffectRibbon() override;
    bool Init() override;
    bool End() override;
    void Release() override;

    IParticleSystem* GetParticles() const { return particles; }
    CParticlePointListEmitterHandle* GetEmitter() const { return emitter; }
    int GetParticleCount() const;
    bool IsEmitting() const { return emitting; }
    // The quads emitted since Begin.
    int GetEmitted() const { return emitted; }

protected:
    // Adds the four corners to the seed and emits one quad aged by age.
    void EmitQuad(const V3D corners[4], const float u[4], const float v[4], float age);
    float SeedLifeTime() const;

    IParticleSystem* particles = nullptr;
    CParticlePointListEmitterHandle* emitter = nullptr;
    CParticlePointListHandle* seed = nullptr;
    bool emitting = false;
    int emitted = 0;
};

class CEffectSmoothTrail : public CEffectRibbon {
public:
    enum { kNodeNameLimit = 127 };
    int GetType() const override { return EFFECT_SMOOTHTRAIL; }
    const char* GetTypeName() const override { return "EFFECT_SMOOTHTRAIL"; }
    bool Begin(const char* params) override;
    bool UpdateFrame(float dt) override;
    bool SetParam(const char* command) override;

private:
    V3D previous[2], current[2];
    V3D previousDir[2], currentDir[2];
    int nodes[2] = {-1, -1};
    bool skipFirst = false;
    char entity[kEntityNameLimit + 1] = "";
};

class CEffectSplineTrail : public CEffectRibbon {
public:
    enum { kNameLimit = 127 };
    int GetType() const override { return EFFECT_SPLINETRAIL; }
    const char* GetTypeName() const override { return "EFFECT_SPLINETRAIL"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool UpdateFrame(float dt) override;
    bool SetParam(const char* command) override;

    bool IsPending() const { return pending; }

private:
    V3D previous[4], current[4];
    V3D previousDir[4], currentDir[4];
    int nodes[4] = {-1, -1, -1, -1};
    bool pending = false;
    bool recorded = false;
    CSpline older, newer;
    char entity[kNameLimit + 1] = "";
};

class CEffectEdgeTrail : public CEffectBase {
public:
    enum { kNameLimit = 127, kEdgeNodeLimit = 79 };
    ~CEffectEdgeTrail() override;
    int GetType() const override { return EFFECT_EDGETRAIL; }
    const char* GetTypeName() const override { return "EFFECT_EDGETRAIL"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool UpdateFrame(float dt) override;
    bool End() override;
    bool SetParam(const char* command) override;
    void Release() override;

    IParticleSystem* GetParticles() const { return particles; }
    CParticleHandle* GetSeed() const { return seed; }
    bool IsExtinguished() const { return extinguished; }
    float GetDuration() const { return duration; }
    const V3D& GetOffset() const { return offset; }

private:
    IParticleSystem* particles = nullptr;
    CParticleEmitterHandle* emitter = nullptr;
    CParticleHandle* seed = nullptr;
    char entity[kNameLimit + 1] = "";
    int node = -1;
    bool extinguished = false;
    V3D offset;
    float duration = 0;
};

class CEffectMissileTrail : public CEffectBase {
public:
    enum { kNameLimit = 127 };
    ~CEffectMissileTrail() override;
    int GetType() const override { return EFFECT_MISSILETRAIL; }
    const char* GetTypeName() const override { return "EFFECT_MISSILETRAIL"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool UpdateFrame(float dt) override;
    bool End() override;
    bool SetParam(const char* command) override;
    void Release() override;

    IParticleSystem* GetHead() const { return head; }
    IParticleSystem* GetTrail() const { return trail; }
    int GetEmitterCount() const { return emitterCount; }
    bool IsExtinguished() const { return extinguished; }
    float GetStep() const { return step; }
    const V3D& GetPosition() const { return position; }
    // The sub-steps of the last frame and the time of each.
    int GetLastSubSteps() const { return lastSubSteps; }
    float GetLastSubStepTime() const { return lastSubStepTime; }

private:
    void Extinguish();

    IParticleSystem* head = nullptr;
    CParticleInstanceHandle* headInstance = nullptr;
    IParticleSystem* trail = nullptr;
    CParticleEmitterHandle** emitters = nullptr;
    CParticleLineDistributionHandle** lines = nullptr;
    int emitterCount = 0;
    char entity[kNameLimit + 1] = "";
    char node[kNameLimit + 1] = "";
    V3D lastPosition;
    float lastTime = 0;
    bool extinguished = false;
    float step = 0.02f;
    V3D position, angles;
    int lastSubSteps = 0;
    float lastSubStepTime = 0;
};

class CEffectGrenadeTrail : public CEffectBase {
public:
    enum { kNameLimit = 127 };
    static constexpr const char* kLinkFile = "FX/Dree/GrenadeTrail/Grenade_link.PS.xml";
    static constexpr const char* kFreeFile = "FX/Dree/GrenadeTrail/Grenade_free.PS.xml";

    ~CEffectGrenadeTrail() override;
    int GetType() const override { return EFFECT_GRENADETRAIL; }
    const char* GetTypeName() const override { return "EFFECT_GRENADETRAIL"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool UpdateFrame(float dt) override;
    bool End() override;
    bool SetParam(const char* command) override;
    void Release() override;

    const char* GetEntityName() const { return entity; }
    float GetStep() const { return step; }
    float GetBlinkFactor() const { return blinkFactor; }
    bool IsGone() const { return gone; }
    bool IsLinkOn() const { return linkOn; }
    bool IsTrailActive() const { return trailActive; }
    bool IsExtinguished() const { return extinguished; }
    // Blinks (and beeps) since Begin, and the sub-steps of the last frame.
    int GetBlinks() const { return blinks; }
    int GetLastSubSteps() const { return lastSubSteps; }
    sSoundEmitter* GetSound() const { return sound; }
    IParticleSystem* GetLink() const { return link; }
    IParticleSystem* GetFree() const { return freeSystem; }

private:
    void StopTrailBirths();

    IParticleSystem* link = nullptr;
    CParticleInstanceHandle* linkInstance = nullptr;
    CParticleEmitterHandle* blinkEmitter = nullptr;
    CParticleHandle* blinkSeed = nullptr;
    IParticleSystem* freeSystem = nullptr;
    CParticleEmitterHandle* trailEmitter = nullptr;
    char entity[kNameLimit + 1] = "";
    V3D lastPosition;
    float lastTime = 0;
    bool extinguished = false, trailActive = false;
    float step = 0.02f;
    V3D position, angles;
    float maxAlpha = 1.0f;
    bool gone = false;
    float blinkFactor = 1.0f;
    float lastBlinkTime = 0;
    float blinkStart = 4.0f, blinkFloor = 0.4f;
    float blinkBirthRate = 0, blinkLife = 0;
    bool maxBlink = false;
    sSoundEmitter* sound = nullptr;
    bool linkOn = true;
    int blinks = 0;
    int lastSubSteps = 0;
};

} // namespace Effects

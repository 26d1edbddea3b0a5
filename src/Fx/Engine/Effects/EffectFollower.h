// Particle effects that move particles towards a target: the follower, whose
// placement travels to an entity or a point under one of four steering modes
// and calls a script function on arrival, and the attractor, whose first
// emitter sits on a source node while its attractor motion pulls the
// particles towards a destination node or point.
#pragma once

#include "Fx/Engine/Effects/EffectParticles.h"

namespace PS {
class CParticleMotion;
}

namespace Effects {

class CEffectFollower : public CEffectBase {
public:
    enum Mode { MODE_DIRECT, MODE_ATRACTOR, MODE_REPULSOR, MODE_SUCKER };
    enum { kNameLimit = 127 };
    ~CEffectFollower() override;
    int GetType() const override { return EFFECT_FOLLOWER; }
    const char* GetTypeName() const override { return "EFFECT_FOLLOWER"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool UpdateFrame(float dt) override;
    bool End() override;
    bool SetParam(const char* command) override;
    void Release() override;

    // One step of the travel towards target: false once arrived or inside the arrive sphere.
    bool Move(const V3D& target, float dt);

    IParticleSystem* GetParticles() const { return particles; }
    V3D position, velocity;
    float accelerationStep = 0;
    V3D destination;
    bool fixedDestination = false;
    float influenceRadius = 0, arriveRadius = 0, directSpeed = 0, acceleration = 0;
    int mode = MODE_DIRECT;
    bool moveInstance = true;

private:
    void Arrive();

    IParticleSystem* particles = nullptr;
    char target[kNameLimit + 1] = "";
    char callback[kNameLimit + 1] = "";
    char callbackArgument[kNameLimit + 1] = "";
    bool started = false;
};

class CEffectAttractor : public CEffectBase {
public:
    enum { kNameLimit = 127 };
    ~CEffectAttractor() override;
    int GetType() const override { return EFFECT_ATTRACTOR; }
    const char* GetTypeName() const override { return "EFFECT_ATTRACTOR"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool UpdateFrame(float dt) override;
    bool End() override;
    bool SetParam(const char* command) override;
    void Release() override;

    IParticleSystem* GetParticles() const { return particles; }
    PS::CParticleMotion* GetAttractorMotion() const { return motion; }
    int GetDestinationNode() const { return destinationNode; }

private:
    IParticleSystem* particles = nullptr;
    PS::CParticleMotion* motion = nullptr;
    char source[kNameLimit + 1] = "";
    char destination[kNameLimit + 1] = "";
    int destinationNode = -1;
    bool started = false;
};

} // namespace Effects

// Effects that move a model of their own through the world: one glued to a
// node of another entity's model, and the soul that flies with a particle
// trail from a launch point to a node of its destination, calls a script
// function when it arrives and ends when its last particle has died.
#pragma once

#include "Fx/Engine/EffectBase.h"
#include "Global/Math/Vector.h"

#include <cstddef>

class CModeloHandle;
class IParticleSystem;

namespace Effects {

enum MovingModelEffectType {
    EFFECT_MODELLINK = 6,
    EFFECT_SOULSUCKER = 37,
};

extern const char* const kSoulModelFile;

class CEffectModelLink : public CEffectBase {
public:
    ~CEffectModelLink() override;
    int GetType() const override { return EFFECT_MODELLINK; }
    const char* GetTypeName() const override { return "EFFECT_MODELLINK"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool UpdateFrame(float dt) override;
    bool End() override;
    bool SetParam(const char* command) override;
    void Release() override {}

    CModeloHandle* GetModel() const { return model; }
    char entity[128] = "";
    char node[128] = "";

private:
    void Drop();
    CModeloHandle* model = nullptr;
};

class CEffectSoulSucker : public CEffectBase {
public:
    ~CEffectSoulSucker() override;
    int GetType() const override { return EFFECT_SOULSUCKER; }
    const char* GetTypeName() const override { return "EFFECT_SOULSUCKER"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool UpdateFrame(float dt) override;
    bool End() override;
    bool SetParam(const char* command) override;
    void Release() override;

    // One frame of flight towards t; false when the soul arrived before any
    // particle was alive.
    bool Move(const V3D& t, float dt);
    // The node of the soul model emitter j (from 0) of a batch follows.
    static void LinkNodeName(int emitter, char* out, size_t size);
    IParticleSystem* GetParticles() const { return particles; }
    CModeloHandle* GetSoul() const { return soul; }
    int GetArrivals() const { return arrivals; }

    V3D position, velocity, launch;
    float homingTime = 0, arriveDistance = 0;
    char destination[131] = "";
    int destinationNode = -1;
    char callback[128] = "";
    bool seen = false, finished = false;

private:
    bool Arrive();
    void Launch();

    IParticleSystem* particles = nullptr;
    CModeloHandle* soul = nullptr;
    int arrivals = 0;
};

} // namespace Effects

// Blood that follows a node of an entity's model and flows by how fast the
// entity moves: the puddle drips from the node while the entity stands
// nearly still, each of its two emitters on and off at random; the inertia
// trails tentacles behind a node that moves fast, sweeping the emitters'
// birth lines along the node's path in fixed sub-steps, with a splash
// emitter kept on the floor under the model.
#pragma once

#include "Fx/Engine/EffectBase.h"
#include "Global/Math/Vector.h"

class IParticleSystem;
class CParticleEmitterHandle;
class CParticleInstanceHandle;
class CParticleConeDirectionHandle;
class CParticleLineDistributionHandle;

namespace Effects {

enum InertiaEffectType {
    EFFECT_INERTIA = 33,
    EFFECT_BLOODPUDDLE = 34,
};

class CEffectBloodPuddle : public CEffectBase {
public:
    enum { kNameLimit = 127 };
    static constexpr const char* kDefaultFile = "FX/Murkling/blood_child.PS.xml";
    static constexpr float kStillSpeed = 0.5f;
    struct Phase {
        bool births = false;
        float duration = 0, start = 0;
    };

    ~CEffectBloodPuddle() override;
    int GetType() const override { return EFFECT_BLOODPUDDLE; }
    const char* GetTypeName() const override { return "EFFECT_BLOODPUDDLE"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool UpdateFrame(float dt) override;
    bool End() override;
    bool SetParam(const char* command) override;
    void Release() override;

    IParticleSystem* GetParticles() const { return particles; }
    CParticleEmitterHandle* GetEmitter(int i) const { return emitters[i]; }
    const Phase& GetPhase(int i) const { return phases[i]; }
    bool WasStill() const { return wasStill; }
    bool IsLinked() const { return linked; }

private:
    void Toggle(Phase* phase);

    IParticleSystem* particles = nullptr;
    CParticleEmitterHandle* emitters[2] = {};
    char entity[kNameLimit + 1] = "";
    bool linked = false;
    Phase phases[2];
    bool wasStill = false;
    V3D previous;
};

class CEffectInertia : public CEffectBase {
public:
    enum { kNameLimit = 127 };
    static constexpr const char* kFile = "FX/Murkling/blood_tentacles.PS.xml";
    static constexpr float kNearSq = 2250000.0f;

    ~CEffectInertia() override;
    int GetType() const override { return EFFECT_INERTIA; }
    const char* GetTypeName() const override { return "EFFECT_INERTIA"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool UpdateFrame(float dt) override;
    bool End() override;
    bool SetParam(const char* command) override;
    void Release() override;

    IParticleSystem* GetParticles() const { return particles; }
    CParticleEmitterHandle* GetEmitter(int i) const { return emitters[i]; }
    CParticleConeDirectionHandle* GetCone(int i) const { return cones[i]; }
    CParticleLineDistributionHandle* GetLine(int i) const { return lines[i]; }
    V3D GetLastMovement() const { return lastMovement; }
    float GetBirthRate() const { return birthRate; }
    float GetSpeedThreshold() const { return speedThreshold; }
    bool IsLinked() const { return linked; }
    // The system steps taken by this effect since it began.
    int GetParticleUpdates() const { return updates; }

private:
    IParticleSystem* particles = nullptr;
    CParticleEmitterHandle* emitters[3] = {}; // two tentacle emitters, then the floor
    CParticleInstanceHandle* instance = nullptr;
    CParticleConeDirectionHandle* cones[2] = {};
    CParticleLineDistributionHandle* lines[2] = {};
    char entity[kNameLimit + 1] = "";
    int node = -1;
    bool linked = false;
    float subStep = 0.03f;
    float birthRate = 0, speedThreshold = 0, unread = 0;
    float lastUpdate = 0;
    V3D lastUpdateNode, previousNode, lastMovement;
    int updates = 0;
};

} // namespace Effects

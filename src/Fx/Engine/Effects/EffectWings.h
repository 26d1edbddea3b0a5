// A pair of particle wings on a character: twelve systems, each stretched
// along one bone of a wing skeleton of fourteen dummy nodes of the model and
// placed anew every frame as the model animates.
#pragma once

#include "Fx/Engine/EffectBase.h"
#include "Global/Math/Matrix.h"

class IParticleSystem;
class CParticleEmitterHandle;
class CParticleInstanceHandle;
class CParticleLineDistributionHandle;

namespace Effects {

enum WingsEffectType {
    EFFECT_WINGS = 36,
};

class CEffectWings : public CEffectBase {
public:
    enum { kSystems = 12, kNodes = 14, kNameLimit = 127 };
    static constexpr const char* kFileA = "FX/Kestrel/wings.PS.xml";
    static constexpr const char* kFileB = "FX/Kestrel/wings2.PS.xml";
    struct Bone {
        int from, to, system;
    };
    static const char* const kNodeNames[kNodes];
    static const Bone kBones[kSystems];

    ~CEffectWings() override;
    int GetType() const override { return EFFECT_WINGS; }
    const char* GetTypeName() const override { return "EFFECT_WINGS"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool UpdateFrame(float dt) override;
    bool End() override;
    void Release() override;

    IParticleSystem* GetParticles(int system) const { return particles[system]; }
    CParticleInstanceHandle* GetInstance(int system) const { return instances[system]; }
    CParticleLineDistributionHandle* GetLine(int system) const { return lines[system]; }
    int GetNodeIndex(int node) const { return nodes[node]; }
    // Whether the bone of the system has both its nodes (and so is placed).
    bool IsBonePlaced(int system) const;

private:
    IParticleSystem* particles[kSystems] = {};
    CParticleEmitterHandle* emitters[kSystems] = {};
    CParticleInstanceHandle* instances[kSystems] = {};
    CParticleLineDistributionHandle* lines[kSystems] = {};
    char entity[kNameLimit + 1] = "";
    bool hasModel = false;
    int nodes[kNodes] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    M4D matrices[kNodes];
};

} // namespace Effects

// One-shot bursts where something happened: at the last weapon hit, the
// last footstep, a fixed point, a model node once, or following a node or a
// point on an entity while the particles live. Scripts keep pools of them,
// one pair of particle files per pool; an impact ends once its particles
// have shown and all died.
#pragma once

#include "Fx/Engine/EffectBase.h"
#include "Fx/Engine/Effects/EffectLinks.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"

#include <vector>

class IParticleSystem;
class CParticleEmitterHandle;
class CParticleInstanceHandle;
class cEntity;

namespace Effects {

enum ImpactEffectType {
    EFFECT_IMPACT = 13,
};

class CEffectImpact : public CEffectBase {
public:
    enum { kEntityNameMax = 79, kNodeNameMax = 127 };

    ~CEffectImpact() override;
    int GetType() const override { return EFFECT_IMPACT; }
    const char* GetTypeName() const override { return "EFFECT_IMPACT"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool UpdateFrame(float dt) override;
    bool End() override;
    bool SetParam(const char* command) override;
    void Release() override;

    IParticleSystem* GetSystemA() const { return a.particles; }
    IParticleSystem* GetSystemB() const { return b.particles; }
    CParticleInstanceHandle* GetInstanceA() const { return instanceA; }
    bool IsLinked() const { return linked; }
    const char* GetLinkedEntity() const { return entity; }
    int GetLinkedNode() const { return node; }
    bool IsSeen() const { return seen; }

private:
    struct System {
        IParticleSystem* particles = nullptr;
        std::vector<CParticleEmitterHandle*> emitters; // null where not dynamic
        std::vector<float> lifeTimes;
    };
    void Load(System* s, const char* file, size_t length);
    void Free(System* s);
    void RestoreLifeTimes(System* s);
    void ScaleLifeTimes(System* s, float k);
    void Place(const M4D& m);
    void PlaceFixed(const V3D& point, const V3D& direction);
    bool Follow(const char* name, size_t length, const char* nodeName, size_t nodeLength);
    bool FollowPoint(const char* name, const V3D& point);
    bool FromNode(const char* name, size_t length, const char* nodeName, size_t nodeLength);
    bool Place(const char* text);

    System a, b;
    CParticleInstanceHandle* instanceA = nullptr;
    bool linked = false;
    char entity[kEntityNameLimit + 1] = "";
    int node = -1;
    V3D offset;
    bool fixedNormal = false;
    V3D normal;
    bool seen = false;
};

// The entity's own position and angles (zero angles for an entity without a model frame).
void EntityFrame(cEntity* e, V3D* position, V3D* angles);

} // namespace Effects

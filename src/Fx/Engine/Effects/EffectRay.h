// A jagged ray (a lightning bolt) between two points, each a fixed position
// or a node of an entity's model: a polyline of 82 points built by splitting
// the span into thirds and pushing the inner points sideways by amounts that
// shrink with depth, one particle at each point, rebuilt at a set period.
#pragma once

#include "Fx/Engine/EffectBase.h"
#include "Global/Math/Vector.h"

class IParticleSystem;
class CParticleEmitterHandle;
class CParticleHandle;
class CParticleInstanceHandle;

namespace Effects {

enum RayEffectType {
    EFFECT_RAY = 22,
};

class CEffectRay : public CEffectBase {
public:
    enum { kRayPoints = 82, kPointSlots = 84, kIniSlot = 82, kEndSlot = 83, kNameLimit = 127 };
    struct Link {
        char entity[kNameLimit + 1] = "";
        int node = -1;
    };

    ~CEffectRay() override;
    int GetType() const override { return EFFECT_RAY; }
    const char* GetTypeName() const override { return "EFFECT_RAY"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool UpdateFrame(float dt) override;
    bool End() override;
    bool SetParam(const char* command) override;
    void Release() override;

    IParticleSystem* GetParticles() const { return particles; }
    CParticleEmitterHandle* GetEmitter() const { return emitter; }
    const V3D& GetPoint(int i) const { return points[i]; }
    int GetPointCount() const { return pointCount; }
    V3D GetSphereCentre() const { return sphereCentre; }
    float GetSphereRadius() const { return sphereRadius; }
    float GetCountdown() const { return countdown; }
    float GetMinDisplacement() const { return minDisplacement; }
    float GetMaxDisplacement() const { return maxDisplacement; }
    const Link& GetIniLink() const { return ini; }
    const Link& GetEndLink() const { return end; }
    bool IsSpecialHidden() const { return specialHide; }
    int GetRebuildCount() const { return rebuilds; }

    // Builds points 0..81 between the two ends (allocation-free).
    void Rebuild();

private:
    void Subdivide(int i, int k, int depth);
    void EmitPoints();
    bool Visible() const;
    V3D EndPoint(const Link& link, int slot) const;
    bool LinkTo(Link* link, const char* value, bool randomNode);

    IParticleSystem* particles = nullptr;
    CParticleInstanceHandle* instance = nullptr;
    CParticleEmitterHandle* emitter = nullptr;
    CParticleHandle* seed = nullptr;
    V3D points[kPointSlots];
    int pointCount = 0;
    V3D sphereCentre;
    float sphereRadius = 0;
    float period = 0, countdown = 0, size = 0, minDisplacement = 0, maxDisplacement = 0;
    Link ini, end;
    bool specialHide = false;
    int rebuilds = 0;
};

} // namespace Effects

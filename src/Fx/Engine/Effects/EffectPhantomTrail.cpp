/*
 * Keeps the entity's last position from frame to frame and turns each move into a phantom
 * direction for its model. Begin must find the entity and store its position before UpdateFrame
 * calls Track, which measures from that point. The entity is looked up by name every frame, and
 * the update returns false once it is gone.
 */
#include "Fx/Engine/Effects/EffectPhantomTrail.h"

#include "Engine3d/Engine/ModeloHandle.h"
#include "Entities/Entity.h"
#include "Fx/Engine/Effects/EffectLinks.h"
#include "Fx/Engine/Effects/EffectParticles.h"

#include <cstdio>

namespace Effects {

bool CEffectPhantomTrail::Init() {
    SlotTimeStep = 0.05f;
    LifeTime = kEffectForever;
    return true;
}

bool CEffectPhantomTrail::Begin(const char* params) {
    CEffectBase::Begin(params);
    entity[0] = 0;
    if (params)
        std::sscanf(params, "%127s", entity);
    cEntity* e = FindLiveEntity(entity);
    if (!e)
        return false;
    e->GetPosition(&last);
    // These defaults replace whatever SetParam set earlier, so commands have to follow Begin.
    velocity = V3D();
    multiplier = intensity = 1;
    smoothing = 0;
    return true;
}

// With smoothing 0.5, velocity 0 and a move of 2 units in 0.1 s, velocity becomes 0.5 * 0 + 0.5 *
// 20 = 10, and multiplier 2 returns -20.
V3D CEffectPhantomTrail::Track(const V3D& p, float dt) {
    // A step of no time measures nothing: the last velocity stands.
    if (dt > 0)
        velocity = smoothing * velocity + (1 - smoothing) * ((1 / dt) * (p - last));
    last = p;
    return -multiplier * velocity;
}

bool CEffectPhantomTrail::UpdateFrame(float dt) {
    cEntity* e = FindLiveEntity(entity);
    if (!e)
        return false;
    V3D p;
    e->GetPosition(&p);
    const V3D d = Track(p, dt);
    if (CModeloHandle* model = e->GetModelHandle()) {
        const float direction[3] = {d.x, d.y, d.z};
        model->SetPhantom(true, intensity, 0, direction);
    }
    return true;
}

bool CEffectPhantomTrail::SetParam(const char* command) {
    size_t wl = 0;
    const char* arg = nullptr;
    if (!SplitEffectCommand(command, &wl, &arg) || !arg)
        return true;
    if (EffectCommandIs(command, wl, "Multiplier"))
        std::sscanf(arg, "%f", &multiplier);
    else if (EffectCommandIs(command, wl, "Intensity"))
        std::sscanf(arg, "%f", &intensity);
    else if (EffectCommandIs(command, wl, "Smooth"))
        std::sscanf(arg, "%f", &smoothing);
    return true;
}

} // namespace Effects

/*
 * Runs two effects, with one particle system for each, loaded in Init from the pool's InitText and
 * kept until Release; Begin and End only reset it and switch it on or off. Commands given to
 * SetParam fill in targets, speeds and radii that Begin clears, so they have to follow Begin. The
 * follower steers a position of its own in Move and copies it to the system's instance or
 * emitters. The attractor leaves its source to the emitter's node link and only moves the centre
 * of its motion. Both UpdateFrame methods return false once particles have been seen alive and
 * none is left.
 */
#include "Fx/Engine/Effects/EffectFollower.h"

#include "Engine3d/Engine/ModeloHandle.h"
#include "Entities/Entity.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Fx/Engine/ParticleSystem/ParticleMotion.h"
#include "Fx/Engine/ParticleSystem/ParticleMotionKinds.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace Effects {
namespace {

// The system's getters return handles that their caller has to free. Freeing one leaves the
// emitter or instance it stands for in the system, so it can be asked for again at the next
// update.
typedef std::unique_ptr<CParticleEmitterHandle> EmitterPtr;
typedef std::unique_ptr<CParticleInstanceHandle> InstancePtr;

// The callback is a lambda without captures plus a context pointer, so the flag travels by address
// and is read back through the cast.
void SetBirths(IParticleSystem* ps, bool on) {
    ps->ForEachDynamicEmitter(&on, [](void* c, CParticleEmitterHandle* h) {
        h->SetBirthEnable(*static_cast<bool*>(c));
    });
}

void PlaceEmitters(IParticleSystem* ps, const V3D& p) {
    // A copy, because the context pointer is not const while p is.
    V3D at = p;
    ps->ForEachDynamicEmitter(&at, [](void* c, CParticleEmitterHandle* h) {
        h->SetTranslation(*static_cast<V3D*>(c));
        h->SetRotation(V3D());
    });
}

// Returns a system whether or not the load worked: a missing name or a failed parse is only
// logged, which lets Begin and UpdateFrame use particles without a null check. The caller owns the
// result.
IParticleSystem* LoadSystem(CEffectBase* effect) {
    const char* file = effect->Pool ? effect->Pool->InitText.c_str() : "";
    IParticleSystem* ps = new IParticleSystem;
    if (!*file || !ps->ParseFromXML(file))
        DebugPrintf("Effects %s::Init - %s could not be loaded\n", effect->GetTypeName(), file);
    EnsureInstance(ps);
    return ps;
}

} // namespace

CEffectFollower::~CEffectFollower() {
    CEffectFollower::Release();
}

bool CEffectFollower::Init() {
    SlotTimeStep = kEffectForever;
    LifeTime = kEffectForever;
    delete particles;
    particles = LoadSystem(this);
    return true;
}

// Init must have run, since particles is used unchecked. params names the entity to follow, and
// null gives an empty name. The radii and speeds go back to zero, and with an influenceRadius of 0
// Move changes no position, so Setup has to be sent again after Begin.
bool CEffectFollower::Begin(const char* params) {
    CEffectBase::Begin(params);
    particles->SetActive(true);
    particles->ResetDynamicEmitters();
    position = velocity = destination = V3D();
    accelerationStep = influenceRadius = arriveRadius = directSpeed = acceleration = 0;
    moveInstance = true;
    mode = MODE_DIRECT;
    started = fixedDestination = false;
    SetBirths(particles, true);
    callback[0] = callbackArgument[0] = 0;
    CopyBounded(target, kNameLimit, params, params ? std::strlen(params) : 0);
    return true;
}

void CEffectFollower::Arrive() {
    if (!callback[0])
        return;
    // Once a use: the follower keeps arriving while its last particles die.
    char name[kNameLimit + 1];
    // The name is copied and cleared before the call, so a new callback set while the script
    // function runs is kept and not wiped afterwards.
    std::memcpy(name, callback, sizeof(name));
    callback[0] = 0;
    const char* texts[1] = {callbackArgument};
    CallScriptFunction(name, nullptr, 0, texts, 1);
}

// Distance and speed are taken before the step, so arrival depends on whether the speed held on
// entry covers the rest of the way. With arriveRadius 10, directSpeed 15 and a target 50 away
// within the influence radius, Direct mode from rest leaves 35, then 20. The third step finds 20 -
// 10 < 15, moves to 5 away, calls Arrive and returns false. A further step finds 5 < 10 and
// returns false without the call.
bool CEffectFollower::Move(const V3D& t, float dt) {
    const V3D delta = t - position;
    const float d = delta.Length();
    if (d < 1e-6f) {
        Arrive();
        return false;
    }
    const V3D dir = (1.0f / d) * delta;
    const float speed = velocity.Length();
    if (d < arriveRadius)
        return false;
    // Outside the influence radius neither velocity nor position changes: the follower waits where
    // it is until the target comes within reach.
    if (d < influenceRadius) {
        accelerationStep = acceleration * dt;
        switch (mode) {
        case MODE_DIRECT:
            velocity = directSpeed * dir;
            break;
        case MODE_ATRACTOR:
            velocity = velocity + accelerationStep * dir;
            break;
        case MODE_REPULSOR:
            velocity = velocity - accelerationStep * dir;
            break;
        default: {
            // The heading turns while the speed is kept. The weight grows with FrameTime: 2.5
            // gives f = 0.5, an even blend of the old heading and the direction to the target, and
            // from 5 on the follower heads straight for it.
            float f = FrameTime / 5.0f;
            f = f < 0 ? 0 : (f > 1 ? 1 : f);
            // A zero velocity normalises to zero: the follower stays still.
            velocity = ((1 - f) * velocity.Normalized() + f * dir).Normalized() * speed;
            break;
        }
        }
        // Velocity is a distance per update; dt enters only through accelerationStep.
        position = position + velocity;
    }
    if (d - arriveRadius < speed) {
        Arrive();
        return false;
    }
    return true;
}

bool CEffectFollower::UpdateFrame(float dt) {
    cEntity* entity = nullptr;
    if (!fixedDestination) {
        entity = FindLiveEntity(target);
        if (!entity)
            return false;
    }
    // An empty system ends the effect only after live particles have been seen; without started it
    // would end on its first update, before anything was born.
    const int live = particles->GetActiveParticleCount();
    if (live > 0)
        started = true;
    else if (started)
        return false;
    V3D t = destination;
    if (entity)
        entity->GetPosition(&t);
    // Nothing here switches births on again, so after arrival the remaining particles die out and
    // the live count above ends the effect. Until then the follower is still moved and placed.
    if (!Move(t, dt))
        SetBirths(particles, false);
    if (moveInstance) {
        if (InstancePtr h = InstancePtr(particles->GetInstance(0))) {
            h->SetTranslation(position);
            h->SetRotation(0, 0, 0);
        }
    } else {
        PlaceEmitters(particles, position);
    }
    return true;
}

bool CEffectFollower::End() {
    CEffectBase::End();
    target[0] = 0;
    particles->ResetDynamicEmitters();
    particles->DetachInstances();
    particles->SetActive(false);
    return true;
}

// Unknown commands and those without an argument are ignored and still give true. Numbers are
// stored only when sscanf converted all of them, so a half-read vector changes nothing.
bool CEffectFollower::SetParam(const char* command) {
    size_t wl = 0;
    const char* arg = nullptr;
    if (!SplitEffectCommand(command, &wl, &arg) || !arg)
        return true;
    auto is = [&](const char* name) { return EffectCommandIs(command, wl, name); };
    V3D v;
    if (is("MatrixTranslation")) {
        if (std::sscanf(arg, "(%f,%f,%f)", &v.x, &v.y, &v.z) == 3) {
            if (InstancePtr h = InstancePtr(particles->GetInstance(0)))
                h->SetTranslation(v);
            position = v;
            moveInstance = true;
        }
    } else if (is("MatrixEuler")) {
        if (std::sscanf(arg, "(%f,%f,%f)", &v.x, &v.y, &v.z) == 3)
            if (InstancePtr h = InstancePtr(particles->GetInstance(0)))
                h->SetRotation(v.x, v.y, v.z);
    } else if (is("MatrixVector")) {
        if (std::sscanf(arg, "(%f,%f,%f)", &v.x, &v.y, &v.z) == 3)
            if (InstancePtr h = InstancePtr(particles->GetInstance(0)))
                h->SetMatrix(DirectionMatrix(v));
    } else if (is("EmitterMatrixTranslation")) {
        if (std::sscanf(arg, "(%f,%f,%f)", &v.x, &v.y, &v.z) == 3) {
            V3D at = v;
            particles->ForEachDynamicEmitter(&at, [](void* c, CParticleEmitterHandle* h) {
                h->SetTranslation(*static_cast<V3D*>(c));
            });
            position = v;
            moveInstance = false;
        }
    } else if (is("SetMode")) {
        // The index found becomes the mode, so these names must keep the order of the Mode enum.
        // An unknown name leaves the mode as it was.
        static const char* const kModes[] = {"Direct", "Atractor", "Repulsor", "Sucker"};
        for (int i = 0; i < 4; ++i)
            if (std::strcmp(arg, kModes[i]) == 0)
                mode = i;
    } else if (is("DestPosition")) {
        if (std::sscanf(arg, "(%f,%f,%f)", &v.x, &v.y, &v.z) == 3) {
            destination = v;
            // From now until the next Begin, UpdateFrame skips the entity lookup, so the effect no
            // longer depends on that entity being alive.
            fixedDestination = true;
        }
    } else if (is("SetInitSpeed")) {
        if (std::sscanf(arg, "(%f,%f,%f)", &v.x, &v.y, &v.z) == 3)
            velocity = v;
    } else if (is("Setup")) {
        float a = 0, b = 0, c = 0, d = 0;
        if (std::sscanf(arg, "(%f,%f,%f,%f)", &a, &b, &c, &d) == 4) {
            influenceRadius = a;
            arriveRadius = b;
            directSpeed = c;
            acceleration = d;
        }
    } else if (is("OnArriveCallback")) {
        // Splits at the first blank only: "OnDone door 3" calls OnDone with the single argument
        // "door 3".
        const char* blank = std::strchr(arg, ' ');
        const size_t nameLength = blank ? size_t(blank - arg) : std::strlen(arg);
        CopyBounded(callback, kNameLimit, arg, nameLength);
        CopyBounded(callbackArgument, kNameLimit, blank ? blank + 1 : "", blank ? std::strlen(blank + 1) : 0);
    }
    return true;
}

void CEffectFollower::Release() {
    delete particles;
    particles = nullptr;
}

// The attractor.

CEffectAttractor::~CEffectAttractor() {
    CEffectAttractor::Release();
}

bool CEffectAttractor::Init() {
    SlotTimeStep = kEffectForever;
    LifeTime = kEffectForever;
    delete particles;
    particles = LoadSystem(this);
    // The motion belongs to the system and not to the handle it is found through, so it outlives e
    // but goes with particles. It must be looked up again whenever the system is replaced, and
    // stays null if the first emitter has no attractor motion.
    motion = nullptr;
    if (EmitterPtr e = EmitterPtr(particles->GetDynamicEmitter(0, 0)))
        for (int i = 0; i < e->GetMotionCount() && !motion; ++i) {
            PS::CParticleMotion* m = e->GetMotion(i);
            if (m && m->GetType() == PS::PARTICLE_MOTION_ATTRACTOR)
                motion = m;
        }
    return true;
}

bool CEffectAttractor::Begin(const char* params) {
    CEffectBase::Begin(params);
    particles->DetachInstances();
    particles->ResetDynamicEmitters();
    particles->SetActive(true);
    source[0] = destination[0] = 0;
    started = false;
    destinationNode = -1;
    return true;
}

// The source needs only a check that its entity lives, as the emitter itself is attached to the
// node. The destination is handed to the motion as a plain point, so the node's position is read
// anew at every update.
bool CEffectAttractor::UpdateFrame(float) {
    if (particles->GetActiveParticleCount() > 0)
        started = true;
    else if (started)
        return false;
    const char* pool = Pool ? Pool->Name.c_str() : "";
    if (source[0] && !FindLiveEntity(source)) {
        DebugPrintf("Object linked to FX System has been removed. Ending FX : %s:%s\n", GetTypeName(), pool);
        return false;
    }
    if (destination[0]) {
        cEntity* e = FindLiveEntity(destination);
        if (!e) {
            DebugPrintf("Object linked to FX System has been removed. Ending FX : %s:%s\n", GetTypeName(), pool);
            return false;
        }
        M4D m;
        if (motion && NodeWorldMatrix(e->GetModelHandle(), destinationNode, &m)) {
            const V3D centre = m.GetTranslation();
            motion->SetParameter("Center", &centre);
        }
    }
    return true;
}

bool CEffectAttractor::End() {
    CEffectBase::End();
    particles->ResetDynamicEmitters();
    particles->DetachInstances();
    particles->SetActive(false);
    return true;
}

// A link command whose node cannot be resolved returns false and leaves the former link in place.
// arg is tested command by command because SrcUnlink and DstUnlink take none.
bool CEffectAttractor::SetParam(const char* command) {
    size_t wl = 0;
    const char* arg = nullptr;
    if (!SplitEffectCommand(command, &wl, &arg))
        return true;
    auto is = [&](const char* name) { return EffectCommandIs(command, wl, name); };
    EmitterPtr emitter(particles->GetDynamicEmitter(0, 0));
    V3D v;
    if (arg && is("SrcLinkToNode")) {
        NodeRef ref;
        if (!ResolveNodeRef(arg, &ref))
            return false;
        CopyBounded(source, kNameLimit, ref.entity, std::strlen(ref.entity));
        if (emitter)
            emitter->AttachToNode(ref.model, ref.index);
    } else if (arg && is("DstLinkToNode")) {
        NodeRef ref;
        if (!ResolveNodeRef(arg, &ref))
            return false;
        CopyBounded(destination, kNameLimit, ref.entity, std::strlen(ref.entity));
        destinationNode = ref.index;
    } else if (is("SrcUnlink")) {
        if (emitter)
            emitter->Detach();
        source[0] = 0;
    } else if (is("DstUnlink")) {
        destination[0] = 0;
        destinationNode = -1;
    } else if (arg && is("SrcMatrixTranslation")) {
        if (std::sscanf(arg, "(%f,%f,%f)", &v.x, &v.y, &v.z) == 3 && emitter)
            emitter->SetTranslation(v);
    } else if (arg && is("SrcMatrixEuler")) {
        if (std::sscanf(arg, "(%f,%f,%f)", &v.x, &v.y, &v.z) == 3 && emitter)
            emitter->SetRotation(v);
    } else if (arg && is("DstMatrixTranslation")) {
        // While a destination node is linked, UpdateFrame writes the node's position over this
        // point, so DstUnlink has to come first if the point is to last.
        if (std::sscanf(arg, "(%f,%f,%f)", &v.x, &v.y, &v.z) == 3 && motion)
            motion->SetParameter("Center", &v);
    } else if (arg && is("BirthEnabled")) {
        int n = 0;
        if (std::sscanf(arg, "%d", &n) == 1 && emitter)
            emitter->SetBirthEnable(n != 0);
    } else if (arg && is("AlphaFadeOutEmitterSpeed")) {
        float f = 0;
        if (std::sscanf(arg, "%f", &f) == 1 && emitter)
            emitter->SetAlphaFadeOutEmitterSpeed(f);
    }
    return true;
}

void CEffectAttractor::Release() {
    delete particles;
    particles = nullptr;
    motion = nullptr;
}

} // namespace Effects

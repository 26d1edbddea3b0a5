/*
 * Runs two effects that carry their own model. The linked model copies the placement of a named
 * entity's node each frame. The soul is driven by script commands: DestLink picks the goal, Launch
 * sets position and velocity and hangs the particle emitters on the soul's nodes, then UpdateFrame
 * steers it through Move until Arrive. After arrival the effect lives on only until the remaining
 * particles are gone. UpdateFrame returns false to stop in both effects.
 */
#include "Fx/Engine/Effects/EffectSoulSucker.h"

#include "Engine3d/Engine/ModeloHandle.h"
#include "Entities/Entity.h"
#include "Fx/Engine/Effects/EffectLinks.h"
#include "Fx/Engine/Effects/EffectParticles.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Fx/Engine/Spline.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace Effects {

const char* const kSoulModelFile = "models/fx/powercrystal/soul.m3d";

namespace {

// "Entity#Node" split; false without '#'.
bool SplitLink(const char* text, char* entity, size_t entitySize, char* node, size_t nodeSize) {
    // Cuts at the first '#', so "Gate#Top" gives "Gate" and "Top". Without one, the output buffers
    // are left untouched.
    const char* hash = text ? std::strchr(text, '#') : nullptr;
    if (!hash)
        return false;
    CopyBounded(entity, entitySize - 1, text, size_t(hash - text));
    std::snprintf(node, nodeSize, "%s", hash + 1);
    return true;
}

} // namespace

// ---- the model link ----

CEffectModelLink::~CEffectModelLink() {
    Drop();
}

// Can be called repeatedly, as Begin, End and the destructor do, because the pointer is cleared
// after the delete.
void CEffectModelLink::Drop() {
    if (!model)
        return;
    model->Unload();
    delete model;
    model = nullptr;
}

bool CEffectModelLink::Init() {
    SlotTimeStep = kEffectForever;
    LifeTime = kEffectForever;
    return true;
}

// The parameters are the model's file name. The link is cleared here, so LinkToNode has to come
// after Begin and before the first UpdateFrame, which returns false without a live entity.
bool CEffectModelLink::Begin(const char* params) {
    CEffectBase::Begin(params);
    Drop();
    entity[0] = node[0] = 0;
    model = new CModeloHandle;
    model->Load(params ? params : "");
    return true;
}

bool CEffectModelLink::UpdateFrame(float) {
    // The entity is looked up by name each frame rather than kept as a pointer, so its removal is
    // noticed here.
    cEntity* e = FindLiveEntity(entity);
    CModeloHandle* m = e ? e->GetModelHandle() : nullptr;
    if (!m || !model)
        return false;
    const int index = m->FindNode(node);
    M4D world;
    if (index < 0 || !m->GetNodeMatrix(&world, index, nullptr))
        return false;
    model->SetPlacement(world.GetTranslation(), world.GetEuler());
    return true;
}

bool CEffectModelLink::End() {
    CEffectBase::End();
    Drop();
    return true;
}

bool CEffectModelLink::SetParam(const char* command) {
    size_t wl = 0;
    const char* arg = nullptr;
    if (!SplitEffectCommand(command, &wl, &arg) || !arg)
        return true;
    if (EffectCommandIs(command, wl, "LinkToNode")) {
        char e[128], n[128];
        // Parsing into local buffers of the same size as the members keeps the old link when the
        // text has no '#'.
        if (SplitLink(arg, e, sizeof(e), n, sizeof(n))) {
            std::memcpy(entity, e, sizeof(entity));
            std::memcpy(node, n, sizeof(node));
        }
    }
    return true;
}

// ---- the soul sucker ----

CEffectSoulSucker::~CEffectSoulSucker() {
    CEffectSoulSucker::Release();
}

bool CEffectSoulSucker::Init() {
    SlotTimeStep = kEffectForever;
    LifeTime = kEffectForever;
    // Frees what an earlier Init created, so that Init can be repeated without leaking the soul or
    // the system.
    Release();
    const char* file = Pool ? Pool->InitText.c_str() : "";
    // The object stays even when loading fails, which is why Begin and UpdateFrame use it without
    // a null test.
    particles = new IParticleSystem;
    if (!*file || !particles->ParseFromXML(file))
        DebugPrintf("Effects %s::Init - %s could not be loaded\n", GetTypeName(), file);
    EnsureInstance(particles);
    soul = new CModeloHandle;
    soul->Load(kSoulModelFile);
    soul->Hide();
    return true;
}

// Resets the flight and the destination but keeps the Setup values. DestLink must follow before
// the first UpdateFrame, because an empty destination returns false there.
bool CEffectSoulSucker::Begin(const char* params) {
    CEffectBase::Begin(params);
    particles->SetActive(true);
    particles->ResetDynamicEmitters();
    destinationNode = -1;
    velocity = V3D();
    seen = finished = false;
    destination[0] = callback[0] = 0;
    arrivals = 0;
    return true;
}

void CEffectSoulSucker::LinkNodeName(int emitter, char* out, size_t size) {
    // Emitter 0 follows "DC_Link_01", emitter 1 "DC_Link_02"; the zero is fixed text, so emitter 9
    // gives "DC_Link_010".
    std::snprintf(out, size, "%s%d", "DC_Link_0", emitter + 1);
}

void CEffectSoulSucker::Launch() {
    position = launch;
    soul->SetPosition(position);
    soul->Show();
    finished = false;
    // An argument of -1 asks for the number of batches. The index j restarts in each batch, so
    // emitters with the same j share a node.
    const int batches = particles->GetEmitterCount(-1);
    for (int b = 0; b < batches; ++b)
        for (int j = 0; j < particles->GetEmitterCount(b); ++j) {
            std::unique_ptr<CParticleEmitterHandle> h(particles->GetDynamicEmitter(b, j));
            if (!h)
                continue;
            char name[32];
            LinkNodeName(j, name, sizeof(name));
            const int node = soul->FindNode(name);
            if (node >= 0)
                h->AttachToNode(soul, node);
        }
}

// Reaching the goal before a live particle has been seen returns false, which ends the effect
// without the callback.
bool CEffectSoulSucker::Arrive() {
    if (!seen)
        return false;
    finished = true;
    ++arrivals;
    if (callback[0]) {
        // The script function receives the destination entity's name as its only text.
        const char* texts[1] = {destination};
        CallScriptFunction(callback, nullptr, 0, texts, 1);
    }
    // Only new births stop; particles already alive fade out by themselves, and UpdateFrame waits
    // for the last one.
    bool off = false;
    particles->ForEachDynamicEmitter(
        &off, [](void* c, CParticleEmitterHandle* h) { h->SetBirthEnable(*static_cast<bool*>(c)); });
    return true;
}

bool CEffectSoulSucker::Move(const V3D& t, float dt) {
    const V3D toward = t - position;
    const float dist = toward.Length();
    const V3D u = toward.Normalized();
    if (dist < arriveDistance)
        // Arrived already: the soul stops here, arriving once.
        return Arrive();
    // Full homing is the starting value and holds if RangeFraction leaves h alone.
    float h = 1;
    RangeFraction(FrameTime, 0, homingTime, &h);
    const float s = velocity.Length();
    // Only the direction is blended; the speed stays as launched. With speed 10 along x, a goal
    // along z and h 0.5, the new velocity is about (7.07, 0, 7.07).
    velocity = (h * u + (1 - h) * velocity.Normalized()).Normalized() * s;
    position = position + dt * velocity;
    // Compares the step with the gap measured before moving, so a fast soul cannot fly past the
    // goal. At distance 12 with arriveDistance 2, a step of 12 exceeds the gap of 10 and arrives.
    if (dist - arriveDistance < dt * velocity.Length())
        return Arrive();
    return true;
}

bool CEffectSoulSucker::UpdateFrame(float dt) {
    cEntity* e = FindLiveEntity(destination);
    if (!e)
        return false;
    // No live particles means the end only after some were seen; before that the trail has simply
    // not started.
    if (particles->GetActiveParticleCount() > 0)
        seen = true;
    else if (seen)
        return false;
    if (finished)
        return true;
    M4D m;
    // A destination whose node was not found has nowhere to go.
    if (destinationNode < 0 || !NodeWorldMatrix(e->GetModelHandle(), destinationNode, &m))
        return false;
    if (!Move(m.GetTranslation(), dt))
        return false;
    soul->SetPosition(position);
    return true;
}

bool CEffectSoulSucker::End() {
    CEffectBase::End();
    finished = false;
    soul->Hide();
    particles->ResetDynamicEmitters();
    particles->DetachInstances();
    particles->SetActive(false);
    return true;
}

void CEffectSoulSucker::Release() {
    if (soul) {
        soul->Hide();
        soul->Release(false);
        soul->Unload();
        delete soul;
        soul = nullptr;
    }
    delete particles;
    particles = nullptr;
}

bool CEffectSoulSucker::SetParam(const char* command) {
    size_t wl = 0;
    const char* arg = nullptr;
    if (!particles || !SplitEffectCommand(command, &wl, &arg) || !arg)
        return true;
    auto is = [&](const char* name) { return EffectCommandIs(command, wl, name); };
    if (is("Setup")) {
        std::sscanf(arg, "%f,%f", &homingTime, &arriveDistance);
    } else if (is("Launch")) {
        V3D p, v;
        // All six numbers must parse, or the launch is ignored. The length of the second vector
        // becomes the speed for the whole flight.
        if (std::sscanf(arg, "(%f,%f,%f),(%f,%f,%f)", &p.x, &p.y, &p.z, &v.x, &v.y, &v.z) == 6) {
            launch = p;
            velocity = v;
            Launch();
        }
    } else if (is("DestLink")) {
        char name[131], node[128];
        if (!SplitLink(arg, name, sizeof(name), node, sizeof(node)))
            return false;
        std::memcpy(destination, name, sizeof(destination));
        cEntity* e = FindLiveEntity(destination);
        CModeloHandle* m = e ? e->GetModelHandle() : nullptr;
        if (!m)
            return false;
        // The index is resolved once here and reused by each UpdateFrame, while the entity itself
        // is looked up again.
        destinationNode = m->FindNode(node);
        return destinationNode >= 0;
    } else if (is("OnArrive")) {
        std::snprintf(callback, sizeof(callback), "%s", arg);
    }
    return true;
}

} // namespace Effects

/*
 * Plays a particle spurt that sticks to a character's body. Init loads up to two systems from the
 * pool text and records the cone lengths of the second. Begin finds the ragdoll part nearest the
 * hit and attaches the emitters of both systems to its node, and a Direction command turns the
 * first system and aims and scales the cones of the second. UpdateFrame reports the end when the
 * particles have come and gone or the entity is no longer live, and End detaches the systems for
 * reuse.
 */
#include "Fx/Engine/Effects/EffectBlood.h"

#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Entities/WithLifeEntity.h"
#include "Fx/Engine/Effects/EffectLinks.h"
#include "Fx/Engine/FXRagDoll.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace Effects {

namespace {

constexpr float kPull = 0.8f;

IParticleSystem* LoadSystem(const std::string& file, const char* type) {
    // An empty name gives null, so either system may be missing and users must check; a failed
    // parse still gives a system, owned by the caller.
    if (file.empty())
        return nullptr;
    IParticleSystem* s = new IParticleSystem;
    if (!s->ParseFromXML(file.c_str()))
        DebugPrintf("Effects %s::Init - %s could not be loaded\n", type, file.c_str());
    s->ResetDynamicEmitters();
    return s;
}

// Every dynamic emitter of a system in batch and emitter order.
template <class F> void EachEmitter(IParticleSystem* s, F f) {
    if (!s)
        return;
    for (int bi = 0, batches = s->GetEmitterCount(-1); bi < batches; ++bi)
        for (int e = 0, n = s->GetEmitterCount(bi); e < n; ++e)
            if (std::unique_ptr<CParticleEmitterHandle> h{s->GetDynamicEmitter(bi, e)})
                f(h.get());
}

} // namespace

// The entity is handed out even when the result is null.
cFXRagDoll* EntityEffectRagdoll(const char* name, cEntity** entity) {
    cEntity* e = FindLiveEntity(name);
    if (entity)
        *entity = e;
    // A living entity holds its controller; other bodies are given one by the action layer.
    auto* living = dynamic_cast<cWithLifeEntity*>(e);
    cActCtrl* ctrl = living ? living->GetActCtrl() : nullptr;
    if (!ctrl && e)
        ctrl = GetEntityActCtrl(e);
    cActClass* cls = ctrl ? ctrl->GetActClass() : nullptr;
    return cls ? &cls->GetEffectRagdoll() : nullptr;
}

V3D PullOntoPart(const cFXRagDollPart& part, const V3D& p) {
    switch (part.GetKind()) {
    case cFXRagDollPart::BOX: {
        // Clamps to 0.8 of the half size: for a size of 10 the limit is 4, so 7 becomes 4 while 2
        // stays.
        const V3D h = static_cast<const cFXRagDollPartBox&>(part).size * (0.5f * kPull);
        return V3D(std::max(-h.x, std::min(h.x, p.x)), std::max(-h.y, std::min(h.y, p.y)),
                   std::max(-h.z, std::min(h.z, p.z)));
    }
    // Unlike the box, a sphere moves inner points too: the result lies at 0.8 of the radius in the
    // point's direction.
    case cFXRagDollPart::SPHERE:
        return p.Normalized() * (kPull * static_cast<const cFXRagDollPartSphere&>(part).radius);
    case cFXRagDollPart::CAPSULE: {
        const auto& c = static_cast<const cFXRagDollPartCapsule&>(part);
        // Works on the upper half and mirrors at the end. With height 10, radius 5 and point (0,
        // 9, 3), k is 5, the rest (0, 4, 3) is scaled to (0, 3.2, 2.4), and the result is (0, 8.2,
        // 2.4).
        const float k = std::min(c.height * 0.5f, std::fabs(p.y));
        V3D q = V3D(p.x, std::fabs(p.y) - k, p.z).Normalized() * (kPull * c.radius);
        q.y += k;
        if (p.y < 0)
            q.y = -q.y;
        return q;
    }
    default:
        return V3D();
    }
}

CEffectBlood::~CEffectBlood() {
    CEffectBlood::Release();
}

void CEffectBlood::Forget() {
    entity[0] = 0;
    node = -1;
    model = nullptr;
}

bool CEffectBlood::Init() {
    SlotTimeStep = kEffectForever;
    LifeTime = kEffectForever;
    Release();
    const std::string text = Pool ? Pool->InitText : "";
    // Without '#' the whole text is A and there is no B.
    const size_t hash = text.find('#');
    a = LoadSystem(text.substr(0, hash), GetTypeName());
    b = hash == std::string::npos ? nullptr : LoadSystem(text.substr(hash + 1), GetTypeName());
    coneCount = 0;
    // The lengths are kept because SetParam overwrites those in the cones; scaling the current
    // values would compound with each command. Emitters without a cone take no slot.
    EachEmitter(b, [this](CParticleEmitterHandle* h) {
        std::unique_ptr<CParticleConeDirectionHandle> cone(h->GetConeDirection());
        if (!cone || coneCount >= kCones)
            return;
        lengthMin[coneCount] = cone->GetLengthMin();
        lengthMax[coneCount] = cone->GetLengthMax();
        ++coneCount;
    });
    Forget();
    started = false;
    return true;
}

bool CEffectBlood::Begin(const char* params) {
    CEffectBase::Begin(params);
    const char* text = params ? params : "";
    const char* comma = std::strchr(text, ',');
    V3D hit;
    // Expects text such as "Hero,(10,20,5)", with the bracket straight after the comma.
    if (!comma || std::sscanf(comma + 1, "(%f,%f,%f)", &hit.x, &hit.y, &hit.z) != 3) {
        DebugPrintf("Effects %s::Begin - \"%s\" is not an entity, a comma and a hit point\n", GetTypeName(), text);
        return false;
    }
    CopyBounded(entity, kNameMax, text, size_t(comma - text));
    cEntity* e = nullptr;
    cFXRagDoll* parts = EntityEffectRagdoll(entity, &e);
    model = e ? e->GetModelHandle() : nullptr;
    if (!parts || !model) {
        Forget();
        return false;
    }
    // The nearest part by |d|² − radius²; ties keep the first.
    const cFXRagDollPart* best = nullptr;
    M4D bestWorld;
    float bestScore = 0;
    for (int i = 0; i < parts->count; ++i) {
        const cFXRagDollPart* part = parts->GetPart(i);
        M4D nodeWorld;
        if (!part || !NodeWorldMatrix(model, part->node, &nodeWorld))
            continue;
        const V3D d = nodeWorld.GetTranslation() - hit;
        const float r = part->GetRadius();
        // Large parts win over small ones at like distance: a centre 5 away with radius 4 scores
        // 9, one 4 away with radius 1 scores 15.
        const float score = d.x * d.x + d.y * d.y + d.z * d.z - r * r;
        if (!best || score < bestScore) {
            best = part;
            bestScore = score;
            M4DMultiply(part->local, &bestWorld, nodeWorld);
        }
    }
    if (!best) {
        Forget();
        return false;
    }
    M4D inverse;
    V3D local;
    if (M4DInverseAffine(&inverse, bestWorld))
        M4DTransformPoint(&local, hit, inverse);
    // Transformed as a vector, the offset gets the part's world orientation but not its position.
    M4DTransformVector(&offset, PullOntoPart(*best, local), bestWorld);
    node = best->node;
    for (IParticleSystem* s : {a, b})
        if (s) {
            // A pooled instance may still carry its last use, so old attachments and particles go
            // before the emitters are attached below.
            s->DetachInstances();
            s->ResetDynamicEmitters();
            s->SetActive(true);
        }
    started = false;
    for (IParticleSystem* s : {a, b})
        EachEmitter(s, [this](CParticleEmitterHandle* h) {
            h->AttachToNode(model, node);
            h->SetTranslation(offset);
        });
    return true;
}

bool CEffectBlood::UpdateFrame(float dt) {
    (void)dt;
    if (entity[0] && !FindLiveEntity(entity)) {
        Forget();
        return false;
    }
    // Either system with particles counts as live. Before any have appeared, started is false and
    // the effect goes on; counts of 0, 12, 0 end it at the third update, not the first.
    const bool live = (a && a->GetActiveParticleCount() > 0) || (b && b->GetActiveParticleCount() > 0);
    if (live)
        started = true;
    return !(started && !live);
}

bool CEffectBlood::End() {
    CEffectBase::End();
    // The model pointer is not owned and is dropped here, so it cannot outlast the effect's use of
    // it.
    Forget();
    started = false;
    for (IParticleSystem* s : {a, b})
        if (s) {
            s->ResetDynamicEmitters();
            s->DetachInstances();
            s->SetActive(false);
        }
    return true;
}

bool CEffectBlood::SetParam(const char* command) {
    size_t wl = 0;
    const char* arg = nullptr;
    const char* blank = command ? std::strchr(command, ' ') : nullptr;
    wl = blank ? size_t(blank - command) : (command ? std::strlen(command) : 0);
    arg = blank ? blank + 1 : nullptr;
    V3D v;
    if (!arg || !EffectCommandIs(command, wl, "Direction") || std::sscanf(arg, "(%f,%f,%f)", &v.x, &v.y, &v.z) != 3)
        return true;
    strength = v.Length();
    // The direction is the reversed unit vector: "Direction (0,0,2)" gives strength 2 and
    // (0,0,-1). A zero vector skips the division and gives strength 0.
    direction = strength > 0 ? v * (-1.0f / strength) : V3D();
    V3D angles;
    V3DToAngles(&angles, direction);
    EachEmitter(a, [&](CParticleEmitterHandle* h) { h->SetRotation(angles); });
    int counter = 0;
    EachEmitter(b, [&](CParticleEmitterHandle* h) {
        if (counter > kCones - 1)
            return;
        std::unique_ptr<CParticleConeDirectionHandle> cone(h->GetConeDirection());
        if (!cone)
            return;
        cone->SetVector(direction);
        // Recorded lengths of 3 to 6 become 6 to 12 at strength 2. The counter advances for
        // emitters with a cone, as in Init, so each cone finds its own slot.
        cone->SetLengthMin(lengthMin[counter] * strength);
        cone->SetLengthMax(lengthMax[counter] * strength);
        ++counter;
    });
    return true;
}

void CEffectBlood::Release() {
    delete a;
    delete b;
    a = b = nullptr;
}

} // namespace Effects

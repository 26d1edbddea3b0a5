/*
 * Fits copies of one particle system to the parts of an entity's effect ragdoll. Init loads the
 * copies once from the pool's text and keeps their emitter and instance handles. Begin then claims
 * one slot per usable part, shapes that slot's emitter to the part and attaches it to the part's
 * node. Slot i always goes with systems[i], emitters[i] and instances[i], while its part number
 * may differ from i. End takes the shapes and attachments off again, so the loaded systems can
 * serve another Begin.
 */
#include "Fx/Engine/Effects/EffectRagdoll.h"

#include "Engine3d/Engine/ModeloHandle.h"
#include "Entities/Entity.h"
#include "Fx/Engine/Effects/EffectBlood.h"
#include "Fx/Engine/Effects/EffectLinks.h"
#include "Fx/Engine/FXRagDoll.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace Effects {

CEffectRagdoll::~CEffectRagdoll() {
    CEffectRagdoll::Release();
}

void CEffectRagdoll::ClearSlots() {
    for (Slot& s : slots)
        s = Slot();
    used = 0;
}

bool CEffectRagdoll::Init() {
    SlotTimeStep = kEffectForever;
    LifeTime = kEffectForever;
    Release();
    ClearSlots();
    // The text is a file name with an optional life after a comma: "a.xml,3" loads a.xml and sets
    // LifeTime to 3. An empty text still succeeds here but leaves systems[0] null, which makes
    // Begin return false.
    const std::string text = Pool ? Pool->InitText : "";
    if (text.empty())
        return true;
    const size_t comma = text.find(',');
    const std::string file = text.substr(0, comma);
    float life = 0;
    if (comma != std::string::npos && std::sscanf(text.c_str() + comma + 1, "%f", &life) == 1)
        LifeTime = life;
    bool reported = false;
    for (int i = 0; i < kSlots; ++i) {
        systems[i] = new IParticleSystem;
        if (!systems[i]->ParseFromXML(file.c_str()) && !reported) {
            DebugPrintf("Effects %s::Init - %s could not be loaded\n", GetTypeName(), file.c_str());
            reported = true;
        }
        EnsureInstance(systems[i]);
        instances[i] = systems[i]->GetInstance(0);
        emitters[i] = systems[i]->GetDynamicEmitter(0, 0);
        // Remembered because Begin may overwrite the birth rate with one worked out from density.
        fileRates[i] = emitters[i] ? emitters[i]->GetBirthRate() : 0.0f;
        systems[i]->ResetDynamicEmitters();
    }
    return true;
}

// The model is written in every case, and parts are returned only when there is a model too, so
// callers need to test the result alone.
cFXRagDoll* CEffectRagdoll::Parts(CModeloHandle** model) const {
    cEntity* e = nullptr;
    cFXRagDoll* parts = EntityEffectRagdoll(entity, &e);
    *model = e ? e->GetModelHandle() : nullptr;
    return *model ? parts : nullptr;
}

bool CEffectRagdoll::Begin(const char* params) {
    CEffectBase::Begin(params);
    density = 0;
    ClearSlots();
    // A pooled copy starts from its file's birth rate, not the density of its last body.
    for (int i = 0; i < kSlots; ++i) {
        if (emitters[i])
            emitters[i]->SetBirthRate(fileRates[i]);
        if (systems[i])
            systems[i]->ResetDynamicEmitters();
    }
    const char* text = params ? params : "";
    const char* comma = std::strchr(text, ',');
    CopyBounded(entity, kNameMax, text, comma ? size_t(comma - text) : std::strlen(text));
    if (comma && std::sscanf(comma + 1, "%f", &density) != 1)
        density = 0;
    CModeloHandle* model = nullptr;
    cFXRagDoll* parts = Parts(&model);
    if (!parts || !systems[0])
        return false;
    // Beyond twenty usable parts the first twenty are kept.
    for (int i = 0; i < parts->count && used < kSlots; ++i) {
        // A skipped part uses up no slot: with a box, a part of another kind and a sphere, slot 0
        // holds part 0 and slot 1 holds part 2. Hence slots[].part has to be used to get back to
        // the part.
        const cFXRagDollPart* part = parts->GetPart(i);
        CParticleEmitterHandle* h = emitters[used];
        if (!part || !h)
            continue;
        float rate = -1;
        switch (part->GetKind()) {
        case cFXRagDollPart::BOX: {
            const V3D size = static_cast<const cFXRagDollPartBox*>(part)->size;
            // The distribution handle belongs to the caller and is deleted when the case ends; the
            // shape stays on the emitter.
            std::unique_ptr<CParticleBoxDistributionHandle> d(h->SetBoxDistribution());
            if (d)
                d->SetSize(size * -0.5f, size * 0.5f);
            // The rate grows with the part's volume, so large parts do not look thinner than small
            // ones: a 2 x 3 x 4 box gives 24, and density 0.5 makes that 12.
            rate = size.x * size.y * size.z;
            break;
        }
        case cFXRagDollPart::SPHERE: {
            const float r = static_cast<const cFXRagDollPartSphere*>(part)->radius;
            std::unique_ptr<CParticleSphereDistributionHandle> d(h->SetSphereDistribution());
            if (d)
                d->SetRadius(r);
            rate = r * r * r * 2.3562f;
            break;
        }
        case cFXRagDollPart::CAPSULE: {
            const auto* c = static_cast<const cFXRagDollPartCapsule*>(part);
            std::unique_ptr<CParticleCylinderDistributionHandle> d(h->SetCylinderDistribution());
            if (d) {
                d->SetRadius(c->radius);
                d->SetLength(c->radius + c->height * 0.5f);
            }
            // This is the volume of the shaft without its round ends: height 4 and radius 1 give
            // about 12.57.
            rate = c->height * c->radius * c->radius * 3.1416f;
            break;
        }
        default:
            continue;
        }
        // Density 0, also the result of a missing or unreadable number, keeps the file's own birth
        // rate.
        if (density != 0)
            h->SetBirthRate(density * rate);
        slots[used].active = true;
        slots[used].part = i;
        ++used;
    }
    for (int i = 0; i < used; ++i) {
        systems[i]->SetActive(true);
        systems[i]->ResetDynamicEmitters();
        const cFXRagDollPart* part = parts->GetPart(slots[i].part);
        // The instance follows the node and the emitter's matrix places the shape within it. The
        // emitter needs no null test, as a slot is claimed only with an emitter present.
        if (slots[i].active && part) {
            if (instances[i])
                instances[i]->AttachToNode(model, part->node);
            emitters[i]->SetMatrix(part->local);
        }
    }
    return true;
}

bool CEffectRagdoll::UpdateFrame(float) {
    return FindLiveEntity(entity) != nullptr;
}

bool CEffectRagdoll::End() {
    CEffectBase::End();
    // Only the claimed slots were changed by Begin. The distribution has to go because the next
    // body may put a different shape on the same emitter.
    for (int i = 0; i < used; ++i) {
        if (emitters[i])
            emitters[i]->RemoveDistribution();
        systems[i]->SetActive(false);
        systems[i]->ResetDynamicEmitters();
        systems[i]->DetachInstances();
    }
    return true;
}

// Finds the first claimed slot whose part sits on the named node and switches its births. A node
// without a slot counts as success; only a missing entity, model or part set returns false.
bool CEffectRagdoll::SwitchNode(const char* node, bool on) {
    CModeloHandle* model = nullptr;
    cFXRagDoll* parts = Parts(&model);
    if (!parts)
        return false;
    const int index = model->FindNode(node);
    // The model's first node is its root, never a body part's.
    if (index <= 0)
        return true;
    for (int i = 0; i < used; ++i) {
        const cFXRagDollPart* part = parts->GetPart(slots[i].part);
        if (part && part->node == index) {
            slots[i].active = on;
            if (emitters[i])
                emitters[i]->SetBirthEnable(on);
            break;
        }
    }
    return true;
}

bool CEffectRagdoll::SetParam(const char* command) {
    if (!command)
        return true;
    if (std::strcmp(command, "LinkToEmitter") == 0) {
        CModeloHandle* model = nullptr;
        cFXRagDoll* parts = Parts(&model);
        if (!parts)
            return false;
        // Begin attached the instances; here they are detached first and the emitters are tied to
        // the nodes instead, so a part's motion is not applied through both. Slots switched off
        // are left unattached.
        for (int i = 0; i < used; ++i)
            systems[i]->DetachInstances();
        for (int i = 0; i < used; ++i) {
            const cFXRagDollPart* part = parts->GetPart(slots[i].part);
            if (slots[i].active && part && emitters[i]) {
                emitters[i]->AttachToNode(model, part->node);
                emitters[i]->SetMatrix(part->local);
            }
        }
        return true;
    }
    if (std::strcmp(command, "DeActiveAll") == 0) {
        // Runs over all twenty slots, not just the claimed ones, and a later Begin marks its
        // claimed slots active again.
        for (int i = 0; i < kSlots; ++i) {
            slots[i].active = false;
            if (emitters[i])
                emitters[i]->SetBirthEnable(false);
        }
        return true;
    }
    const char* blank = std::strchr(command, ' ');
    if (!blank)
        return true;
    const size_t wl = size_t(blank - command);
    const char* arg = blank + 1;
    auto is = [&](const char* name) { return EffectCommandIs(command, wl, name); };
    int n = 0;
    float f = 0;
    if (is("SetEntity"))
        return true;
    if (is("ActiveEmitter"))
        return SwitchNode(arg, true);
    if (is("DeActiveEmitter"))
        return SwitchNode(arg, false);
    if (is("BirthEnabled")) {
        if (std::sscanf(command, "BirthEnabled %d", &n) == 1)
            for (int i = 0; i < used; ++i)
                if (emitters[i])
                    emitters[i]->SetBirthEnable(n != 0);
    } else if (is("BirthFadeOutSpeed")) {
        if (std::sscanf(arg, "%f", &f) == 1)
            for (int i = 0; i < used; ++i)
                if (emitters[i])
                    emitters[i]->SetBirthFadeOutSpeed(f);
    } else if (is("AlphaFadeOutEmitterSpeed")) {
        if (std::sscanf(arg, "%f", &f) == 1)
            for (int i = 0; i < used; ++i)
                if (emitters[i])
                    emitters[i]->SetAlphaFadeOutEmitterSpeed(f);
    } else if (is("LifeTimeRemain")) {
        // The life is counted from now: at FrameTime 10, an argument of 2 sets LifeTime to 12.
        if (std::sscanf(arg, "%f", &f) == 1)
            LifeTime = FrameTime + f;
    }
    return true;
}

// Handles go before the systems they refer to. Nulling each pointer lets Init, the destructor and
// outside callers run this repeatedly without a double delete.
void CEffectRagdoll::Release() {
    for (int i = 0; i < kSlots; ++i) {
        delete emitters[i];
        delete instances[i];
        delete systems[i];
        emitters[i] = nullptr;
        instances[i] = nullptr;
        systems[i] = nullptr;
    }
}

} // namespace Effects

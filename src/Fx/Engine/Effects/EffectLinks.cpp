/*
 * Turns the text references that effects carry into live world objects. An "Entity#Node" text is
 * cut at its first '#': the left part goes through FindLiveEntity, the right part is looked up in
 * that entity's model. The helpers keep no state of their own, so each call asks the world again.
 */
#include "Fx/Engine/Effects/EffectLinks.h"

#include "Engine3d/Engine/ModeloHandle.h"
#include "Entities/Camera/CameraEntities.h"
#include "Entities/Entity.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/World.h"

#include <cstring>

namespace Effects {

// The buffer needs limit + 1 characters, as the terminator comes after the text. With limit 4, a
// length of 6 is cut to 4 and out[4] becomes 0; null text gives an empty string.
void CopyBounded(char* out, size_t limit, const char* text, size_t length) {
    if (!text)
        length = 0;
    if (length > limit)
        length = limit;
    if (length)
        std::memcpy(out, text, length);
    out[length] = 0;
}

cEntity* FindLiveEntity(const char* name) {
    cWorld* world = GetWorld();
    if (!world || !name || !*name)
        return nullptr;
    cEntity* e = world->FindEntity(name);
    return e && !e->IsQueuedForDeletion() ? e : nullptr;
}

// The result is filled step by step, so after false the names, and perhaps the entity and model,
// may already be set.
bool ResolveNodeRef(const char* text, NodeRef* out) {
    if (!text)
        return false;
    const char* hash = std::strchr(text, '#');
    if (!hash)
        return false;
    CopyBounded(out->entity, kEntityNameLimit, text, size_t(hash - text));
    CopyBounded(out->node, kNodeNameLimit, hash + 1, std::strlen(hash + 1));
    out->found = FindLiveEntity(out->entity);
    if (!out->found)
        return false;
    out->model = out->found->GetModelHandle();
    if (!out->model)
        return false;
    out->index = out->model->FindNode(out->node);
    return out->index >= 0;
}

// Without a '#' the name is left untouched, while model and node have already been reset to null
// and -1.
bool ResolveEntityNode(const char* text, char* name, size_t limit, CModeloHandle** model, int* node) {
    *model = nullptr;
    *node = -1;
    const char* hash = text ? std::strchr(text, '#') : nullptr;
    if (!hash)
        return false;
    CopyBounded(name, limit, text, size_t(hash - text));
    cEntity* e = FindLiveEntity(name);
    *model = e ? e->GetModelHandle() : nullptr;
    if (!*model)
        return false;
    *node = (*model)->FindNode(hash + 1);
    return *node >= 0;
}

bool NodeWorldMatrix(CModeloHandle* model, int node, M4D* out) {
    return model && node >= 0 && model->GetNodeMatrix(out, node, nullptr);
}

bool CurrentCamera(V3D* position, V3D* angles) {
    cWorld* world = GetWorld();
    if (!world)
        return false;
    const int view = world->GetCurrentView();
    *position = world->GetCurrentViewPosition();
    *angles = V3D();
    // The view position and zero angles stand unless the view's named entity is a camera control
    // that has a camera.
    if (auto* cam = dynamic_cast<cCamControl*>(world->FindEntity(world->GetCameraName(view)))) {
        if (CModelCamera* c = cam->GetCamera()) {
            *position = c->position;
            *angles = c->angles;
        }
    }
    return true;
}

void CallScriptFunction(const char* name, const float* floats, int floatCount, const char* const* texts,
                        int textCount) {
    if (!name || !*name)
        return;
    cPy_Function f;
    if (!f.SetFunc(name))
        return;
    for (int i = 0; i < floatCount; ++i)
        f.PushFloat(floats[i]);
    for (int i = 0; i < textCount; ++i)
        f.PushString(texts[i] ? texts[i] : "");
    f.Call(true);
}

void EnsureInstance(IParticleSystem* particles) {
    if (!particles)
        return;
    // The handle belongs to the caller, hence the delete; deleting null does nothing.
    CParticleInstanceHandle* first = particles->GetInstance(0);
    if (!first)
        particles->AddInstance();
    delete first;
}

M4D DirectionMatrix(const V3D& direction) {
    V3D angles;
    V3DToAngles(&angles, direction);
    angles.x += 1.5707964f;
    M4D m;
    M4DFromEuler(&m, angles);
    m.SetTranslation(V3D());
    return m;
}

} // namespace Effects

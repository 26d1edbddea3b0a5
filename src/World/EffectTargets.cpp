// The world side of the model effects: an entity's model handle as the
// effects' target.
#include "World/EffectTargets.h"

#include "Engine3d/Engine/ModeloHandle.h"
#include "Entities/Entity.h"
#include "Fx/Engine/ModelEffects.h"
#include "World/ValueModifier.h"
#include "World/World.h"

namespace {

Effects::IModelFXTarget* EntityModel(const char* name) {
    // One object serves every lookup, so a later call that finds an entity repoints the target an
    // earlier call returned. Use a result before asking for the next one.
    static CModelHandleFXTarget target;
    cWorld* world = GetWorld();
    cEntity* entity = world ? world->FindEntity(name) : nullptr;
    // An entity queued for deletion counts as not found, so its handle is never passed on.
    if (!entity || entity->IsQueuedForDeletion())
        return nullptr;
    target.h = entity->GetModelHandle();
    return target.h ? &target : nullptr;
}

// Turns the interface's untyped material back into the engine type. The cast checks nothing, so
// only pointers obtained from FindMaterial belong here; null stays null.
CMaterial* Mat(void* material) {
    return static_cast<CMaterial*>(material);
}

} // namespace

// None of these forwarding methods tests h, so it must be set before the first call. EntityModel
// ensures this by returning null instead of a target with no handle.
void CModelHandleFXTarget::Show() {
    h->Show();
}
void CModelHandleFXTarget::Hide() {
    h->Hide();
}
void* CModelHandleFXTarget::FindMaterial(const char* name) {
    const void* material = nullptr;
    // The output pointer counts only when the search reports success. The const is dropped because
    // the interface carries materials as plain void pointers.
    return h->FindMaterial(name, &material) ? const_cast<void*>(material) : nullptr;
}
void CModelHandleFXTarget::SetPhantom(bool on, float amount) {
    h->SetPhantom(on, amount, 0, nullptr);
}
void CModelHandleFXTarget::SetDisolve(bool on, float amount) {
    h->SetDisolve(on, amount);
}
void CModelHandleFXTarget::SetBurn(bool on, float amount, uint32_t rgb) {
    h->SetBurn(on, amount, rgb);
}
void CModelHandleFXTarget::SetGlowA(bool on, float amount, void* material) {
    h->SetGlowA(on, amount, Mat(material));
}
void CModelHandleFXTarget::SetGlowB(bool on, float amount, void* material) {
    h->SetGlowB(on, amount, Mat(material));
}
// No dual-map texture, and zeros for its further values.
void CModelHandleFXTarget::SetDualMap(bool on, float amount) {
    h->SetDualMap(on, amount, nullptr, 0.0f, 0.0f, 0);
}
void CModelHandleFXTarget::SetAnimMat(bool on, float position) {
    h->SetAnimMat(on, position);
}
void CModelHandleFXTarget::SetSilhouette(bool on, uint32_t rgb, void* material) {
    h->SetSilhouette(on, rgb, Mat(material));
}
void CModelHandleFXTarget::SetBlend(bool on, uint32_t argb) {
    h->SetBlend(on, argb);
}
void CModelHandleFXTarget::SetSelected(bool on, uint32_t argb) {
    static const float params[4] = {1.0f, 8.0f, 2.0f, 2.5f};
    h->SetSelected(on, argb, 0.0f, nullptr, params);
}

void InstallEffectWorldHooks() {
    // Must be a reference: filling a copy would leave the effect layer's own hooks unchanged.
    Effects::ModelEffectHooks& hooks = Effects::GetModelEffectHooks();
    hooks.entityModel = EntityModel;
    hooks.evalCurve = EvalModifierCurve;
}

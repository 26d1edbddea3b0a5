// The world side of the model effects: an entity's model handle as the
// effects' target.
#include "World/EffectTargets.h"

#include "Engine3d/Engine/ModeloHandle.h"
#include "Entities/Entity.h"
#include "Fx/Engine/ModelEffects.h"
#include "World/ValueModifier.h"
#include "World/World.h"

namespace {

CMaterial* Mat(void* material) {
    return static_cast<CMaterial*>(material);
}

class ModelHandleTarget : public Effects::IModelFXTarget {
public:
    CModeloHandle* h = nullptr;
    void Show() override { h->Show(); }
    void Hide() override { h->Hide(); }
    void* FindMaterial(const char* name) override {
        const void* material = nullptr;
        return h->FindMaterial(name, &material) ? const_cast<void*>(material) : nullptr;
    }
    void SetPhantom(bool on, float amount) override { h->SetPhantom(on, amount, 0, nullptr); }
    void SetDisolve(bool on, float amount) override { h->SetDisolve(on, amount); }
    void SetBurn(bool on, float amount, uint32_t rgb) override { h->SetBurn(on, amount, rgb); }
    void SetGlowA(bool on, float amount, void* material) override { h->SetGlowA(on, amount, Mat(material)); }
    void SetGlowB(bool on, float amount, void* material) override { h->SetGlowB(on, amount, Mat(material)); }
    // No dual-map texture: the further values stay at their plain defaults.
    void SetDualMap(bool on, float amount) override { h->SetDualMap(on, amount, nullptr, 0.0f, 1.0f, 0); }
    void SetAnimMat(bool on, float position) override { h->SetAnimMat(on, position); }
    void SetSilhouette(bool on, uint32_t rgb, void* material) override { h->SetSilhouette(on, rgb, Mat(material)); }
    void SetBlend(bool on, uint32_t argb) override { h->SetBlend(on, argb); }
    void SetSelected(bool on, uint32_t argb) override {
        static const float params[4] = {1.0f, 8.0f, 2.0f, 2.5f};
        h->SetSelected(on, argb, 0.0f, nullptr, params);
    }
};

Effects::IModelFXTarget* EntityModel(const char* name) {
    static ModelHandleTarget target;
    cWorld* world = GetWorld();
    cEntity* entity = world ? world->FindEntity(name) : nullptr;
    if (!entity || entity->IsQueuedForDeletion())
        return nullptr;
    target.h = entity->GetModelHandle();
    return target.h ? &target : nullptr;
}

} // namespace

void InstallEffectWorldHooks() {
    Effects::ModelEffectHooks& hooks = Effects::GetModelEffectHooks();
    hooks.entityModel = EntityModel;
    hooks.evalCurve = EvalModifierCurve;
}

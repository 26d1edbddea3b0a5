// The effect system's model effects reach entities' models through the world.
#pragma once

#include "Fx/Engine/ModelEffects.h"

class CModeloHandle;

// One model handle as the model effects' target (the effects' own models and
// entities' models alike).
class CModelHandleFXTarget : public Effects::IModelFXTarget {
public:
    CModelHandleFXTarget() = default;
    explicit CModelHandleFXTarget(CModeloHandle* handle) : h(handle) {}
    CModeloHandle* h = nullptr;
    void Show() override;
    void Hide() override;
    void* FindMaterial(const char* name) override;
    void SetPhantom(bool on, float amount) override;
    void SetDisolve(bool on, float amount) override;
    void SetBurn(bool on, float amount, uint32_t rgb) override;
    void SetGlowA(bool on, float amount, void* material) override;
    void SetGlowB(bool on, float amount, void* material) override;
    void SetDualMap(bool on, float amount) override;
    void SetAnimMat(bool on, float position) override;
    void SetSilhouette(bool on, uint32_t rgb, void* material) override;
    void SetBlend(bool on, uint32_t argb) override;
    void SetSelected(bool on, uint32_t argb) override;
};

// Installs the entity-model lookup and the value modifiers' curves into the
// effect layer's hooks.
void InstallEffectWorldHooks();

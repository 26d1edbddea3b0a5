// The model renderer: a fixed number of instances of one model, loaded when
// the renderer's attributes are read, shown at the particles (one instance a
// particle, in list order), turned to each particle's orientation or physics
// quaternion, optionally dissolved by the particle's alpha; the instances
// left over are hidden. The scene graph draws the models; this renderer
// writes nothing into the particle buffers and runs on the render thread.
#pragma once

#include "Fx/Engine/ParticleSystem/ParticleRender.h"
#include "Global/Math/Vector.h"

#include <cstdint>
#include <string>

class CModelo;

namespace PS {

class CParticlePoint;

class CParticleRenderModel : public CParticleRender, public PSI::IParticleRenderModel {
public:
    static constexpr int kPropertyCount = 29;
    // The model manager's load flags, and those while preloading.
    static constexpr uint32_t kLoadFlags = 55;
    static constexpr uint32_t kPreloadFlags = 63;

    CParticleRenderModel() = default;
    ~CParticleRenderModel() override;

    int GetType() const override { return PARTICLE_RENDER_MODEL; }
    const char* GetTypeName() const override { return "PARTICLE_RENDER_MODEL"; }
    bool SupportsParticleType(int kind) const override { return kind == 3; }
    bool CanDefer() const override { return false; }
    void Render(float dt, PtrList& particles, const M4D* placement) override;
    void OnHide() override;
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    int GetPropertyCount() const override { return kPropertyCount; }
    void GetPropertyInfo(int index, char* name, char* typeName) const override;
    void SetProperty(const char* name, const void* value) override;
    void GetProperty(const char* name, void* value) const override;
    CParticleRender* Clone() const override;

    // Releases the cache, then loads ModelCache instances of ModelFile.
    void LoadCache();
    void ReleaseCache();
    int GetLoadedCount() const { return m_loaded; }
    CModelo* GetCachedModel(int i) const { return i >= 0 && i < m_loaded ? m_cache[i] : nullptr; }
    // Takes the given models as the cache (tests and tools); the renderer
    // releases them through the model manager.
    void AdoptCache(CModelo** models, int count);

    // Where one particle puts its model: position, Euler angles (offsets
    // added) and the dissolve amount (negative: the effect off).
    struct Placement {
        V3D position;
        V3D angles;
        float dissolve;
    };
    Placement PlaceOf(const CParticlePoint& particle, const M4D* placement) const;

    std::string ModelFile;
    std::string RootNode;
    int32_t ModelCache = 0;
    V3D PositionOffset;
    V3D RotationOffset;
    bool UseAlpha = false;

private:
    CModelo** m_cache = nullptr;
    int m_loaded = 0;
};

} // namespace PS

// The renderers that tie particle passes to the frame's lighting and post
// effects. The lighting renderer turns every particle into a short-lived point
// light (the shared particle light) drawn as one deferred light pass; the
// blobs and reduction renderers draw nothing themselves and, at their End,
// compose the target that their pass's renderers drew into.
#pragma once

#include "Fx/Engine/ParticleSystem/ParticleRender.h"

namespace PS {

class CParticleRenderLighting : public CParticleRender, public PSI::IParticleRenderLighting {
public:
    static constexpr int kPropertyCount = 6;
    // The deferred light pass kind of particle lights.
    static constexpr int kLightPassKind = 999;

    CParticleRenderLighting() { m_pass = PSI::PARTICLE_PASS_LIGHTING; }

    int GetType() const override { return PARTICLE_RENDER_LIGHTING; }
    const char* GetTypeName() const override { return "PARTICLE_RENDER_LIGHTING"; }
    bool SupportsParticleType(int kind) const override { return kind == 3; }
    bool CanDefer() const override { return false; }
    void Render(float dt, PtrList& particles, const M4D* placement) override;
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    int GetPropertyCount() const override { return kPropertyCount; }
    void GetPropertyInfo(int index, char* name, char* typeName) const override;
    void SetProperty(const char* name, const void* value) override;
    void GetProperty(const char* name, void* value) const override;
    CParticleRender* Clone() const override;

    // The light one particle gives: position, colour bytes (red, green, blue,
    // 1), intensity and range.
    struct ParticleLight {
        V3D position;
        uint8_t rgba[4];
        float intensity;
        float range;
    };
    ParticleLight LightOf(const class CParticlePoint& particle, const M4D* placement) const;
    // Light passes drawn by Render so far (tests).
    static int LightPassesDrawn();

    // The stencil number as the property table reaches it.
    int32_t& StencilField() { return m_stencil; }

    float ZBias = 0;
    float Scale = 1.0f;
    float LightDotAtt = 0;
    float LightAttStart = 0;
    float Intensity = 1.0f;
};

class CParticleRenderBlobs : public CParticleRender, public PSI::IParticleRenderBlobs {
public:
    CParticleRenderBlobs() { m_pass = PSI::PARTICLE_PASS_BLOBS; }

    int GetType() const override { return PARTICLE_RENDER_BLOBS; }
    const char* GetTypeName() const override { return "PARTICLE_RENDER_BLOBS"; }
    bool SupportsParticleType(int) const override { return false; }
    bool CanDefer() const override { return false; }
    bool Begin(const M4D*) override { return true; }
    void End() override;
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    int GetPropertyCount() const override { return 0; }
    void GetPropertyInfo(int, char*, char*) const override {}
    void SetProperty(const char*, const void*) override {}
    void GetProperty(const char*, void*) const override {}
    CParticleRender* Clone() const override;

    virtual void SetDiffuseColor(float r, float g, float b, float a);
    virtual void GetDiffuseColor(float* r, float* g, float* b, float* a) const;
    virtual void SetEnvColor(float r, float g, float b, float a);
    virtual void GetEnvColor(float* r, float* g, float* b, float* a) const;

    float DiffuseColor[4] = {1, 1, 1, 1};
    float EnvColor[4] = {1, 1, 1, 1};
};

class CParticleRenderReduction : public CParticleRender, public PSI::IParticleRenderReduction {
public:
    CParticleRenderReduction() { m_pass = PSI::PARTICLE_PASS_REDUCTION; }

    int GetType() const override { return PARTICLE_RENDER_REDUCTION; }
    const char* GetTypeName() const override { return "PARTICLE_RENDER_REDUCTION"; }
    bool SupportsParticleType(int) const override { return false; }
    bool CanDefer() const override { return false; }
    bool Begin(const M4D*) override { return true; }
    void End() override;
    void ReadAttributes(XML::Element& element) override;
    int GetPropertyCount() const override { return 0; }
    void GetPropertyInfo(int, char*, char*) const override {}
    void SetProperty(const char*, const void*) override {}
    void GetProperty(const char*, void*) const override {}
    CParticleRender* Clone() const override;
};

} // namespace PS

// Screen-space sprite renderers. The scorer takes each particle's position as
// a point on the screen (units -1..1) and draws a sized, rotated quad there,
// nothing while the HUD is off; on a screen wider than 16:9 its points spread
// with the screen unless the menu is up or the display spans several
// monitors. The corona projects each particle's world position to the screen
// and draws the quad there, fading with distance and shifted along the line
// through the screen centre by the particle's orientation (lens flares).
#pragma once

#include "Fx/Engine/ParticleSystem/ParticleRender.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderBuffers.h"

namespace PS {

class CParticlePoint;

// What the screen renderers ask of the front end and the shell; unset, the
// menu is not in use and the display is a single monitor.
struct ParticleScreenHooks {
    // The front-end menu open, turning a page or opening.
    bool (*menuInUse)() = nullptr;
    bool (*multiMonitor)() = nullptr;
};
ParticleScreenHooks& GetParticleScreenHooks();

class CParticleRenderScreen : public CParticleRender, public PSI::IParticleRenderScorer {
public:
    bool SupportsParticleType(int kind) const override { return kind >= 1 && kind <= 3; }
    void Render(float dt, PtrList& particles, const M4D* placement) override;
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    int GetPropertyCount() const override { return kBasePropertyCount + 9; }
    void GetPropertyInfo(int index, char* name, char* typeName) const override;
    void SetProperty(const char* name, const void* value) override;
    void GetProperty(const char* name, void* value) const override;
    CParticleRender* Clone() const override;

    // The particle's four corners in vertex order; false when it is not drawn.
    bool BuildQuad(const CParticlePoint& particle, const M4D* placement, ParticleVertex out[4]) const;

    float Scale[2] = {1, 1};
    float Pivot[2] = {0.5f, 0.5f};
    bool ParticleScale = true;
    float TileUV[2] = {1, 1};
    float PivotUV[2] = {0.5f, 0.5f};
    float StripSize[2] = {0, 0};
    float AspectRatioPosition = 0;
    float AspectRatioSize = 0;
    // The base alpha as the property table reaches it.
    float* AlphaAddress() { return &m_alpha; }

protected:
    // The screen point and alpha of a particle; false drops it.
    virtual bool ScreenPoint(const CParticlePoint& particle, const M4D* placement, V3D* s, float* alpha) const = 0;
    // The last word on the point once the axes are made.
    virtual void AfterAxes(V3D* s) const { (void)s; }
};

class CParticleRenderScorer : public CParticleRenderScreen {
public:
    int GetType() const override { return PARTICLE_RENDER_SCORER; }
    const char* GetTypeName() const override { return "PARTICLE_RENDER_SCORER"; }
    bool CanDefer() const override { return true; }
    void Render(float dt, PtrList& particles, const M4D* placement) override;

protected:
    bool ScreenPoint(const CParticlePoint& particle, const M4D* placement, V3D* s, float* alpha) const override;
    void AfterAxes(V3D* s) const override;
};

class CParticleRenderCorona : public CParticleRenderScreen {
public:
    int GetType() const override { return PARTICLE_RENDER_CORONA; }
    const char* GetTypeName() const override { return "PARTICLE_RENDER_CORONA"; }
    // Always drawn on the render thread, with the frame's camera.
    bool CanDefer() const override { return false; }
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;

    float AlphaDistanceFade = 0;

protected:
    bool ScreenPoint(const CParticlePoint& particle, const M4D* placement, V3D* s, float* alpha) const override;
};

} // namespace PS

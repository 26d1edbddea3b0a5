// The decal renderer: every particle projects the renderer's texture onto the
// geometry already drawn around it. The particle gets an oriented box (the
// projector volume) whose projection matrix and texture rectangle go to the
// renderer's decal shader, which reads the scene depth; the box is drawn, or
// a full-screen quad when the box covers the screen or reaches behind the
// camera. One draw per particle, always on the render thread.
#pragma once

#include "Fx/Engine/ParticleSystem/ParticleRender.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderBuffers.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderPoint.h"
#include "Global/Math/Vector.h"

#include <cstdint>

namespace PS {

class CParticlePoint;

class CParticleRenderDecal : public CParticleRender, public PSI::IParticleRenderDecal {
public:
    static constexpr int kPropertyCount = 40;

    int GetType() const override { return PARTICLE_RENDER_DECAL; }
    const char* GetTypeName() const override { return "PARTICLE_RENDER_DECAL"; }
    bool SupportsParticleType(int kind) const override { return kind >= 1 && kind <= 3; }
    bool CanDefer() const override { return false; }
    void Render(float dt, PtrList& particles, const M4D* placement) override;
    void End() override;
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    int GetPropertyCount() const override { return kPropertyCount; }
    void GetPropertyInfo(int index, char* name, char* typeName) const override;
    void SetProperty(const char* name, const void* value) override;
    void GetProperty(const char* name, void* value) const override;
    CParticleRender* Clone() const override;

    // One particle's projector.
    struct Projector {
        M4D box;        // rows X', D', O and the position
        float size[3];  // width, height, depth
        M4D projector;  // inverse(box) x the orthographic projection
        float uvMin[2], uvMax[2];
        uint32_t colour;
        bool fullScreen;
        int vertexCount, indexCount;
        ParticleVertex vertices[8];
    };
    // False when the particle draws nothing: the box lies behind the camera,
    // or its size is 0 or its axes are degenerate (no finite projector).
    bool BuildProjector(const CParticlePoint& particle, const M4D* placement, Projector* out) const;
    static const uint16_t kBoxIndices[36];
    static const uint16_t kScreenIndices[6];

    // The base alpha as the property table reaches it.
    float& AlphaField() { return m_alpha; }

    int32_t Orientation = PARTICLE_ORIENTATION_VIEW;
    V3D OrientationVector;
    bool OrientationTransform = false;
    bool OrientationFromParticle = false;
    V3D DirectionVector;
    float Scale[2] = {1, 1};
    float Pivot[2] = {0.5f, 0.5f};
    bool ParticleScale = true;
    float TileUV[2] = {1, 1};
    float PivotUV[2] = {0.5f, 0.5f};
    float StripSize[2] = {0, 0};
    float ZBias = 0;
    float AlphaDistance = 0;
    float AlphaDot = 0;
    float ProjectorFar = 50.0f;
};

} // namespace PS

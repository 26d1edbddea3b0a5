// The renderers that join particles into connected geometry. The beam draws
// one strip per emitter through its particles in list order, textured per
// segment (head, body, tail) or continuously along its length with a time
// scroll and animated strips, fading where seen edge-on. The fan draws the
// particles as one triangle fan around the first one. The point trail draws a
// camera-facing ribbon behind every particle along its recorded trail.
// Each builds the whole call into one run of the shared buffers; the Build
// functions write into caller memory so the geometry can be checked alone.
#pragma once

#include "Fx/Engine/ParticleSystem/ParticleRender.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderBuffers.h"
#include "Global/Math/Vector.h"

#include <cstdint>

namespace PS {

class CParticleRenderBeam : public CParticleRender, public PSI::IParticleRenderBeam {
public:
    static constexpr int kPropertyCount = 40;

    int GetType() const override { return PARTICLE_RENDER_BEAM; }
    const char* GetTypeName() const override { return "PARTICLE_RENDER_BEAM"; }
    bool SupportsParticleType(int kind) const override { return kind >= 1 && kind <= 3; }
    bool CanDefer() const override { return true; }
    void Render(float dt, PtrList& particles, const M4D* placement) override;
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    int GetPropertyCount() const override { return kPropertyCount; }
    void GetPropertyInfo(int index, char* name, char* typeName) const override;
    void SetProperty(const char* name, const void* value) override;
    void GetProperty(const char* name, void* value) const override;
    CParticleRender* Clone() const override;

    // Writes the strip of the list (at most count - 1 segments: 4 vertices and
    // 6 indices, or 8 line indices with wire, each) for the game clock in ms;
    // gives the segments written (skipped particles write nothing).
    int Build(PtrList& particles, const M4D* placement, uint32_t gameTimeMs, bool wire, ParticleVertex* vertices,
              uint16_t* indices) const;

    bool OrientationFromParticle = false;
    bool RotationFromParticle = false;
    float HeadUVMin[2] = {0, 0}, HeadUVMax[2] = {1, 1};
    float BodyUVMin[2] = {0, 0}, BodyUVMax[2] = {1, 1};
    float TailUVMin[2] = {0, 0}, TailUVMax[2] = {1, 1};
    float AlphaDot = 0;
    float MinSegment = 0;
    float Scale = 1.0f;
    float SpaceMapULength = 0;
    float SpaceMapUDisplaceSpeed = 0;
    int32_t SpaceMapVStripCount = 0;
    float SpaceMapVStripTime = 0;
};

class CParticleRenderFan : public CParticleRender, public PSI::IParticleRenderFan {
public:
    int GetType() const override { return PARTICLE_RENDER_FAN; }
    const char* GetTypeName() const override { return "PARTICLE_RENDER_FAN"; }
    bool SupportsParticleType(int kind) const override { return kind >= 1 && kind <= 3; }
    bool CanDefer() const override { return true; }
    void Render(float dt, PtrList& particles, const M4D* placement) override;
    int GetPropertyCount() const override { return kBasePropertyCount; }
    void GetPropertyInfo(int index, char* name, char* typeName) const override {
        CParticleRender::GetPropertyInfo(index, name, typeName);
    }
    void SetProperty(const char* name, const void* value) override { CParticleRender::SetProperty(name, value); }
    void GetProperty(const char* name, void* value) const override { CParticleRender::GetProperty(name, value); }

    // One vertex per particle and the fan's indices (wire: the closed outline
    // as line pairs, 2 per particle); gives the vertices written.
    int Build(PtrList& particles, const M4D* placement, bool wire, ParticleVertex* vertices,
              uint16_t* indices) const;
};

class CParticleRenderPointTrail : public CParticleRender, public PSI::IParticleRenderPointTrail {
public:
    static constexpr int kPropertyCount = 33;

    int GetType() const override { return PARTICLE_RENDER_POINTTRAIL; }
    const char* GetTypeName() const override { return "PARTICLE_RENDER_POINTTRAIL"; }
    bool SupportsParticleType(int kind) const override { return kind == 3; }
    bool CanDefer() const override { return true; }
    void Render(float dt, PtrList& particles, const M4D* placement) override;
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    int GetPropertyCount() const override { return kPropertyCount; }
    void GetPropertyInfo(int index, char* name, char* typeName) const override;
    void SetProperty(const char* name, const void* value) override;
    void GetProperty(const char* name, void* value) const override;
    CParticleRender* Clone() const override;

    // The segments of the whole list: the sum of the trail counts.
    int CountSegments(PtrList& particles) const;
    // Writes every ribbon (4 vertices and 6, or 8 wire, indices a segment);
    // gives the segments written.
    int Build(PtrList& particles, const M4D* placement, bool wire, ParticleVertex* vertices,
              uint16_t* indices) const;

    float HeadUVMin[2] = {0, 0}, HeadUVMax[2] = {1, 1};
    float BodyUVMin[2] = {0, 0}, BodyUVMax[2] = {1, 1};
    float TailUVMin[2] = {0, 0}, TailUVMax[2] = {1, 1};
    float HeadScale = 1.0f;
    float TailScale = 1.0f;
};

} // namespace PS

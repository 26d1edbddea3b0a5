// Renderers of the polygon particles. The point-list renderer draws each
// point strip as a flat fan around its first point, in the strip's colour.
// The glass renderer draws each shard at its own matrix: flat, or as a slab of
// the renderer's thickness whose camera side is a fan and whose rim is one
// quad per edge, with normals and a rim/face tag in the colour for the glass
// shader. Each draws an emitter's particles as one run, or skips the whole
// list for the frame when it does not fit the shared buffers.
#pragma once

#include "Fx/Engine/ParticleSystem/ParticleRender.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderBuffers.h"

#include <cstdint>

namespace PS {

class CParticleRenderPointList : public CParticleRender, public PSI::IParticleRenderPointList {
public:
    int GetType() const override { return PARTICLE_RENDER_POINTLIST; }
    const char* GetTypeName() const override { return "PARTICLE_RENDER_POINTLIST"; }
    bool SupportsParticleType(int kind) const override { return kind == 5; }
    bool CanDefer() const override { return true; }
    void Render(float dt, PtrList& particles, const M4D* placement) override;
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    int GetPropertyCount() const override { return kBasePropertyCount + 1; }
    void GetPropertyInfo(int index, char* name, char* typeName) const override;
    void SetProperty(const char* name, const void* value) override;
    void GetProperty(const char* name, void* value) const override;
    CParticleRender* Clone() const override;

    // The run of the list (particles of fewer than three points left out),
    // and its vertices and indices written in drawing order.
    void Count(PtrList& particles, bool wire, uint32_t* vertices, uint32_t* indices) const;
    void Fill(PtrList& particles, const M4D* placement, bool wire, ParticleVertex* vertices, uint16_t* indices) const;

    bool ScrollUV = false;
};

// The glass vertex (format 0x40252, 48 bytes).
constexpr uint32_t kGlassVertexFVF = 0x40252;
struct GlassVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
    float t[3];
};
static_assert(sizeof(GlassVertex) == 48, "the glass vertex is 48 bytes");
// Colour tags of the thick slab's vertices below the alpha byte.
constexpr uint32_t kGlassFaceTag = 0x400000;
constexpr uint32_t kGlassRimTag = 0x004020;

class CParticleRenderGlass : public CParticleRender, public PSI::IParticleRenderGlass {
public:
    int GetType() const override { return PARTICLE_RENDER_GLASS; }
    const char* GetTypeName() const override { return "PARTICLE_RENDER_GLASS"; }
    bool SupportsParticleType(int kind) const override { return kind == 6; }
    bool CanDefer() const override { return true; }
    bool Begin(const M4D* placement) override;
    void End() override;
    // The placement is not used: each shard is placed by its own matrix.
    void Render(float dt, PtrList& particles, const M4D* placement) override;
    void DebugDraw(int level, PtrList& particles, const ParticleBox* bounds, const M4D* placement) override;
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    int GetPropertyCount() const override { return kBasePropertyCount + 2; }
    void GetPropertyInfo(int index, char* name, char* typeName) const override;
    void SetProperty(const char* name, const void* value) override;
    void GetProperty(const char* name, void* value) const override;
    CParticleRender* Clone() const override;
    // As for the point list; forward is the camera's viewing direction.
    void Count(PtrList& particles, bool wire, uint32_t* vertices, uint32_t* indices) const;
    void Fill(PtrList& particles, bool wire, const V3D& forward, GlassVertex* vertices, uint16_t* indices) const;
    void SetColor(uint32_t argb) { Color = argb; }
    uint32_t GetColor() const { return Color; }

    // "(r,g,b,a)" to an ARGB word (integer parts of component x 255); null
    // or empty text leaves the word as it was.
    static void ParseColorWord(uint32_t* word, const char* text);

    float Thickness = 0;
    uint32_t Color = 0;
};

} // namespace PS

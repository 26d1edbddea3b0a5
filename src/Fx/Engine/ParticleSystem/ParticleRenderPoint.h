// The sprite renderers. The point renderer draws every particle as one flat
// quad (or triangle) placed by a pivot, turned by one of eight orientation
// modes and the particle's rotation, sized by the particle and the renderer,
// textured by a rectangle, a strip cell or a sprite-sheet frame, coloured by
// the particle with fades by distance and angle and an optional light tint;
// it can sort by camera distance. The light renderer builds the same sprites
// with a 48-byte vertex that carries corner normals and a tangent for its
// lighting shader, and asks the shader for the light nearest the system.
// Point quads are cut to their texture's seen bounds where that keeps the
// picture, so fully transparent margins cost no fragments; those that
// magnify their texture at every pixel go in runs of their own, drawn
// without the mip filter.
#pragma once

#include "Fx/Engine/ParticleSystem/ParticleRender.h"
#include "Global/Math/Vector.h"

#include <cstdint>
#include <vector>

class CTextura;

namespace PS {

class CParticlePoint;

enum ParticlePointMode {
    PARTICLE_POINTMODE_QUAD = 1,
    PARTICLE_POINTMODE_TRIANGLE = 2,
};

enum ParticleSortMode {
    PARTICLE_SORT_NONE = 0,
    PARTICLE_SORT_Z = 1,
};

enum ParticleOrientation {
    PARTICLE_ORIENTATION_VIEW = 1,
    PARTICLE_ORIENTATION_Y = 2,
    PARTICLE_ORIENTATION_AIMED = 3,
    PARTICLE_ORIENTATION_VECTOR = 4,
    PARTICLE_ORIENTATION_ALIGN = 5,
    PARTICLE_ORIENTATION_VECTORFIXED = 6,
    PARTICLE_ORIENTATION_VECTORALIGNED = 7,
    PARTICLE_ORIENTATION_PHYSICS = 8,
};

// Names compared whole, case ignored; unknown text gives QUAD, NONE, VIEW.
// Orientation names are longer than other particle names: their buffers
// hold kParticleOrientationNameSize bytes.
constexpr int kParticleOrientationNameSize = 40;
int ParsePointMode(const char* name);
void GetPointModeName(int mode, char* out);
int ParseSortMode(const char* name);
void GetSortModeName(int mode, char* out);
int ParseOrientation(const char* name);
void GetOrientationName(int mode, char* out);
// Whether a sprite renderer of that pass may be recorded ahead of it.
bool CanDefer(int pass);

// The light renderer's vertex (format 0x40252, 48 bytes).
constexpr uint32_t kParticleLightVertexFVF = 0x40252;
struct ParticleLightVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
    float tx, ty, tz;
    ParticleLightVertex() = default;
    ParticleLightVertex(const V3D& p, const V3D& n, uint32_t c, float tu, float tv, const V3D& t)
        : x(p.x), y(p.y), z(p.z), nx(n.x), ny(n.y), nz(n.z), colour(c), u(tu), v(tv), tx(t.x), ty(t.y), tz(t.z) {}
};
static_assert(sizeof(ParticleLightVertex) == 48, "the light particle vertex is 48 bytes");

class CParticleRenderPoint : public CParticleRender, public PSI::IParticleRenderPoint {
public:
    static constexpr int kPropertyCount = 44;

    CParticleRenderPoint() = default;
    // The soft-depth shaders' source: a point renderer's own SoftZDistance.
    static bool SoftZSource(const CParticleRender* renderer, float* distance);

    int GetType() const override { return PARTICLE_RENDER_POINT; }
    const char* GetTypeName() const override { return "PARTICLE_RENDER_POINT"; }
    bool SupportsParticleType(int kind) const override { return kind >= 1 && kind <= 3; }
    bool CanDefer() const override { return PS::CanDefer(m_pass); }
    bool Begin(const M4D* placement) override;
    void Render(float dt, PtrList& particles, const M4D* placement) override;
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    int GetPropertyCount() const override { return kPropertyCount; }
    void GetPropertyInfo(int index, char* name, char* typeName) const override;
    void SetProperty(const char* name, const void* value) override;
    void GetProperty(const char* name, void* value) const override;
    CParticleRender* Clone() const override;

    // The input in camera-distance order into output (emptied first): sixteen
    // buckets from nearest to farthest, each keeping the input's order.
    void SortParticles(const PtrList& input, PtrList& output, const M4D* placement) const;

    int32_t PointMode = PARTICLE_POINTMODE_QUAD;
    int32_t Sort = PARTICLE_SORT_NONE;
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
    float SoftZDistance = 100;
    float LightColor = 0;

    // One sprite as both renderers build it.
    struct Sprite {
        V3D position;
        V3D corner[4]; // quad order: top-left, top-right, bottom-left, bottom-right
        float u[4], v[4];
        V3D right, up; // unrotated axes
        V3D orientation; // the orientation vector after the mode's transform
        float alpha;
    };
    // The sprite of one particle; false when it is skipped (the view test).
    bool BuildSprite(const CParticlePoint& particle, const M4D* placement, bool light, Sprite* out) const;
    // The vertex colour word of a built sprite (light tint, fake-light bytes).
    uint32_t SpriteColour(const CParticlePoint& particle, const Sprite& sprite) const;
    // The VIEW / Y axes of the last Begin.
    static void GetFrameAxes(V3D* right, V3D* up);
    // The diffuse texture's seen bounds when cutting a sprite to them draws
    // the same picture (a view-facing quad, alpha-weighted blend, no depth
    // write, a program that multiplies by the texel's alpha), else null.
    const CTextura* SeenBoundsSource() const;
    // Cuts the quad to the part where its texels can weigh anything at the
    // mip levels its size on screen may sample; one with nothing seen
    // collapses to a point. Quads whose texture coordinates leave the
    // texture or that are not flat on screen stay as they are. With
    // fragmentAlpha (the largest alpha the vertex brings, 255 for 1; below
    // zero when the target keeps more than 8 bits) a quad magnifying the
    // largest level also loses the rim where the seen box's outer texels
    // weigh under half an 8-bit step.
    static void CutToSeenBounds(const CTextura& texture, Sprite* sprite, float fragmentAlpha = -1);
    // Texels of the texture's largest level per pixel on screen for a quad
    // flat on screen (the same over all of it); below zero where the quad
    // has a corner behind the eye or no area.
    static float TexelsPerPixel(const CTextura& texture, const Sprite& sprite);
    // Whether every pixel of the quad magnifies the texture by a margin the
    // rasteriser's own estimate of the level cannot cross: it then samples
    // only the largest level.
    static bool MagnifiesTexture(const CTextura& texture, const Sprite& sprite);

protected:
    // The VIEW and Y axes into the pair (per Begin).
    void ComputeFrameAxes(V3D* right, V3D* up) const;
    void CopyPointFields(CParticleRenderPoint* to) const;
    // Walks the list in runs of the given vertex; write fills one particle's.
    // largest tells the sprites that magnify their texture everywhere: a run
    // holds only such sprites or none, in the list's order, or with anyOrder
    // (drawn in any order to the same pixels) those after all the others.
    template <class Largest, class Writer>
    void RenderRuns(PtrList& particles, const M4D* placement, uint32_t fvf, int stride, bool light, bool anyOrder,
                    Largest largest, Writer write);
    // The material's draws leave the same pixels of the scene in any order.
    bool DrawsInAnyOrder() const;
    // Drawn onto the scene, or the screen without one, in 8 bits a channel.
    bool DrawsOntoEightBits() const;

private:
    struct LaterSprite {
        const CParticlePoint* point;
        Sprite sprite;
    };
    std::vector<LaterSprite> m_later; // kept between frames for its storage
};

class CParticleRenderLight : public CParticleRenderPoint, public PSI::IParticleRenderLight {
public:
    int GetType() const override { return PARTICLE_RENDER_LIGHT; }
    const char* GetTypeName() const override { return "PARTICLE_RENDER_LIGHT"; }
    bool Begin(const M4D* placement) override;
    void Render(float dt, PtrList& particles, const M4D* placement) override;
    void WriteAttributes(XML::Writer& writer) override;
    void ReadAttributes(XML::Element& element) override;
    int GetPropertyCount() const override { return kPropertyCount; }
    void GetPropertyInfo(int index, char* name, char* typeName) const override {
        CParticleRenderPoint::GetPropertyInfo(index, name, typeName);
    }
    void SetProperty(const char* name, const void* value) override { CParticleRenderPoint::SetProperty(name, value); }
    void GetProperty(const char* name, void* value) const override { CParticleRenderPoint::GetProperty(name, value); }

    // The four corner normals and the tangent of a built sprite, around the
    // given system centre.
    void LightFrame(const Sprite& sprite, const V3D& centre, V3D normals[4], V3D* tangent) const;

    bool VolumeNormal = false;
};

} // namespace PS

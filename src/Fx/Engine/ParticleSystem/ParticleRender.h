// The renderer base every particle renderer derives from: the interface the
// batch and the editor hold (PSI::IParticleRender), the per-kind property
// interfaces, the base class with its material (a shared CMaterial from the
// global list, one reference held), its pass, shader variant, alpha test and
// stencil, the ".ps.xml" attributes, the editor's properties by name, the
// per-pass set-up of Begin and End, and the vocabularies of renderer types,
// passes, blend modes, compare functions and stencil modes. Names are
// compared whole and case-insensitively; an unknown name takes the default.
#pragma once

#include "Fx/Engine/ParticleSystem/PtrList.h"
#include "Global/Malloc2/Malloc2.h"
#include "Global/Math/Matrix.h"

#include <cstdint>

class CMaterial;

namespace XML {
class Element;
class Writer;
} // namespace XML

namespace PS {
class CParticleRender;
struct ParticleBox;
} // namespace PS

namespace PSI {

enum PARTICLE_RENDER_PASS {
    PARTICLE_PASS_NONE = 0,
    PARTICLE_PASS_LIGHTING = 1,
    PARTICLE_PASS_SKY = 2,
    PARTICLE_PASS_WORLD = 3,
    PARTICLE_PASS_POSTDOF = 4,
    PARTICLE_PASS_MODELS = 5,
    PARTICLE_PASS_DUDV = 6,
    PARTICLE_PASS_BLOBS = 7,
    PARTICLE_PASS_REDUCTION = 8,
    PARTICLE_PASS_SCORER = 9,
    PARTICLE_PASS_BLOOM = 10,
    PARTICLE_PASS_GODRAYS = 11,
    PARTICLE_PASS_SCORER2D = 12,
};

class IParticleRender {
public:
    virtual ~IParticleRender() = default;
    virtual int GetType() const = 0;
    virtual int GetShaderType() const = 0;
    virtual void SetActive(bool active) = 0;
    virtual bool IsActive() const = 0;
    virtual PS::CParticleRender* Clone() const = 0;
};

// The editor's property access of one renderer kind: properties by index
// (name and type-name buffers of kPropertyNameSize bytes) and by exact name.
class IParticleRenderProperties {
public:
    static constexpr int kPropertyNameSize = 128;
    virtual ~IParticleRenderProperties() = default;
    virtual int GetPropertyCount() const = 0;
    virtual void GetPropertyInfo(int index, char* name, char* typeName) const = 0;
    virtual void SetProperty(const char* name, const void* value) = 0;
    virtual void GetProperty(const char* name, void* value) const = 0;
};
class IParticleRenderPoint : public IParticleRenderProperties {};
class IParticleRenderLight : public IParticleRenderProperties {};
class IParticleRenderDecal : public IParticleRenderProperties {};
class IParticleRenderBeam : public IParticleRenderProperties {};
class IParticleRenderFan : public IParticleRenderProperties {};
class IParticleRenderPointTrail : public IParticleRenderProperties {};
class IParticleRenderModel : public IParticleRenderProperties {};
class IParticleRenderPointList : public IParticleRenderProperties {};
class IParticleRenderGlass : public IParticleRenderProperties {};
class IParticleRenderScorer : public IParticleRenderProperties {};
class IParticleRenderLighting : public IParticleRenderProperties {};
class IParticleRenderBlobs : public IParticleRenderProperties {};
class IParticleRenderReduction : public IParticleRenderProperties {};

} // namespace PSI

namespace PS {

enum ParticleRenderType {
    PARTICLE_RENDER_NONE = 0,
    PARTICLE_RENDER_POINT = 1,
    PARTICLE_RENDER_BEAM = 2,
    PARTICLE_RENDER_FAN = 3,
    PARTICLE_RENDER_POINTTRAIL = 4,
    PARTICLE_RENDER_MODEL = 5,
    PARTICLE_RENDER_POINTLIST = 6,
    PARTICLE_RENDER_GLASS = 7,
    PARTICLE_RENDER_SCORER = 8,
    PARTICLE_RENDER_CORONA = 9,
    PARTICLE_RENDER_LIGHT = 10,
    PARTICLE_RENDER_DECAL = 11,
    PARTICLE_RENDER_LIGHTING = 12,
    PARTICLE_RENDER_BLOBS = 13,
    PARTICLE_RENDER_REDUCTION = 14,
};

enum ParticleBlendMode {
    BLEND_ZERO = 0,
    BLEND_ONE = 1,
    BLEND_SRCCOLOR = 2,
    BLEND_INVSRCCOLOR = 3,
    BLEND_SRCALPHA = 4,
    BLEND_INVSRCALPHA = 5,
    BLEND_DESTALPHA = 6,
    BLEND_INVDESTALPHA = 7,
    BLEND_DESTCOLOR = 8,
    BLEND_INVDESTCOLOR = 9,
    BLEND_SRCALPHASAT = 10,
};

enum ParticleCompareFunc {
    CMP_NEVER = 1,
    CMP_LESS = 2,
    CMP_EQUAL = 3,
    CMP_LESSEQUAL = 4,
    CMP_GREATER = 5,
    CMP_NOTEQUAL = 6,
    CMP_GREATEREQUAL = 7,
    CMP_ALWAYS = 8,
};

enum ParticleStencil {
    PARTICLE_STENCIL_NONE = 0,
    PARTICLE_STENCIL_SKY = 1,
    PARTICLE_STENCIL_WORLD = 2,
    PARTICLE_STENCIL_MODELS = 3,
    PARTICLE_STENCIL_WORLDMODELS = 4,
    PARTICLE_STENCIL_WORLDSKY = 5,
};

// Name buffers of the Get*Name calls hold at least this many bytes.
constexpr int kParticleNameSize = 32;
// Material flags the renderers set: read from a file, made by the editor,
// the diffuse texture's alpha used.
constexpr uint32_t kParticleMaterialFromFile = 0x4;
constexpr uint32_t kParticleMaterialEdited = 0x8;
constexpr uint32_t kParticleMaterialDiffuseAlpha = 0x20000;

int ParseParticlePass(const char* name);
void GetParticlePassName(int pass, char* out);
int ParseBlendMode(const char* name);
void GetBlendModeName(int mode, char* out);
int ParseCompareFunc(const char* name);
void GetCompareFuncName(int func, char* out);
int ParseParticleStencil(const char* name);
void GetParticleStencilName(int stencil, char* out);
// The fixed type names (1..14); null for any other number.
const char* GetParticleRenderTypeName(int type);

class CParticleRender : public PSI::IParticleRender, public CMemAlloc<MEMORY_TYPE_PS_Systems> {
public:
    static constexpr int kBasePropertyCount = 25;

    CParticleRender() = default;
    ~CParticleRender() override;
    CParticleRender(const CParticleRender&) = delete;
    CParticleRender& operator=(const CParticleRender&) = delete;

    int GetType() const override { return PARTICLE_RENDER_NONE; }
    int GetShaderType() const override { return m_shader; }
    void SetActive(bool active) override { m_active = active; }
    bool IsActive() const override { return m_active; }
    CParticleRender* Clone() const override;

    virtual const char* GetTypeName() const { return "PARTICLE_RENDER_NONE"; }
    // Particle kinds (1..6) this class can draw.
    virtual bool SupportsParticleType(int kind) const {
        (void)kind;
        return false;
    }
    // Whether the worker may record this renderer's draws ahead of the pass.
    virtual bool CanDefer() const { return false; }
    virtual CMaterial* GetMaterial() const { return m_material; }
    // The pass set-up and binding for one placement (null: identity); false
    // skips the renderer for it and End is not called.
    virtual bool Begin(const M4D* placement);
    // Draws an emitter's live particles under the placement (null: identity).
    virtual void Render(float dt, PtrList& particles, const M4D* placement) {
        (void)dt, (void)particles, (void)placement;
    }
    virtual void End();
    virtual void DebugDraw(int level, PtrList& particles, const ParticleBox* bounds, const M4D* placement);
    // The system stopped drawing (switched off).
    virtual void OnHide() {}
    virtual void WriteXML(const char* name, XML::Writer& writer);
    virtual void WriteAttributes(XML::Writer& writer);
    virtual void ReadXML(XML::Element& element);
    virtual void ReadAttributes(XML::Element& element);
    virtual int GetPropertyCount() const { return kBasePropertyCount; }
    virtual void GetPropertyInfo(int index, char* name, char* typeName) const;
    virtual void SetProperty(const char* name, const void* value);
    virtual void GetProperty(const char* name, void* value) const;

    // One material setting as text (see the .cpp); the buffer is left as it
    // was for an unknown name. Reads the plain material without one.
    void GetMaterialProperty(const char* name, char* out, int outSize) const;
    // Rebuilds the material with one setting changed (the editor's path):
    // the result is an editor material, "PS_" in front and "_E" in its name.
    void SetMaterialProperty(const char* name, const char* value);
    // The map path from its "FX" on, with '/' separators; a path without
    // "FX" changes nothing.
    void SetMapPath(const char* mapName, const char* path);
    void SetMaterial(const CMaterial* templ, bool resolveTexture, bool share);
    void ApplyStencil() const;
    // The diffuse picture whose frame table was asked for ("MultiSprite"), or null.
    const char* GetSpriteSheetPicture() const;

    bool GetAlphaTest() const { return m_alphaTest; }
    void SetAlphaTest(bool on) { m_alphaTest = on; }
    int GetAlphaTestCmp() const { return m_alphaTestCmp; }
    void SetAlphaTestCmp(int func) { m_alphaTestCmp = func; }
    int GetAlphaTestRef() const { return m_alphaTestRef; }
    void SetAlphaTestRef(int ref) { m_alphaTestRef = uint8_t(ref <= 0 ? 0 : ref > 254 ? 255 : ref); }

    int GetPass() const { return m_pass; }
    void SetPass(int pass) { m_pass = pass; }
    void SetShaderType(int shader) { m_shader = shader; }
    bool IsReverse() const { return m_reverse; }
    float GetAlpha() const { return m_alpha; }
    void SetAlpha(float alpha) { m_alpha = alpha; }
    int GetStencil() const { return m_stencil; }
    void SetStencil(int stencil) { m_stencil = stencil; }

    void AttachToList(PtrList& list);
    void InsertIntoList(PtrList& list, PtrList::Node* after);
    void DetachFromList();
    // Detaches from the given list (the one the renderer was attached to).
    void DetachFromList(PtrList& list);
    PtrList* GetOwnerList() const { return m_ownerList; }

protected:
    // Drops the material reference; an editor material nobody else holds
    // leaves the global list.
    void ReleaseMaterial();

    PtrList* m_ownerList = nullptr;
    PtrList::Node* m_ownerNode = nullptr;
    bool m_active = true;
    CMaterial* m_material = nullptr;
    int32_t m_pass = PSI::PARTICLE_PASS_MODELS;
    bool m_reverse = false;
    int32_t m_shader = 0;
    float m_alpha = 1.0f;
    bool m_alphaTest = false;
    int32_t m_alphaTestCmp = CMP_GREATER;
    uint8_t m_alphaTestRef = 0;
    int32_t m_stencil = PARTICLE_STENCIL_NONE;
};

// Destroys the renderer the pointer points to (when any); the pointer stays.
void DeleteParticleRender(CParticleRender** renderer);

// Whether the application is preloading (installed by the program; unset: no).
void SetParticlePreloadQuery(bool (*query)());
bool ParticlePreloading();
// The frame's blobs and reduction targets once begun, until their renderers
// end them (forget: the next renderer of the pass begins them again).
bool ParticleBlobsBegun();
void ParticleForgetBlobs();
bool ParticleReductionBegun();
void ParticleForgetReduction();
// A new frame: neither target is begun.
void ParticleRender_ResetFrameTargets();

} // namespace PS

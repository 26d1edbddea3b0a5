// The renderer base. Material settings live in the shared CMaterial only;
// the editor's name-based operations rebuild it, the drawing path reads the
// fields directly.
#include "Fx/Engine/ParticleSystem/ParticleRender.h"

#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Engine3d/Render/DebugFont.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/Passes/LightPasses.h"
#include "Engine3d/Render/Passes/MotionEffects.h"
#include "Engine3d/Render/Passes/PostEffects.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleElements.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderBuffers.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/Engine/ParticleSystem/ParticleShader.h"
#include "Fx/Engine/ParticleSystem/ParticleSystem.h"
#include "Fx/xmlio/xmlinput/XmlParser.h"
#include "Fx/xmlio/xmlinput/XmlWriter.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// The renderers' draw settings, read at each use.
ParticleVars& DV = GetParticleVars();

// Each variable is bound to a field of the shared ParticleVars, so a change by name is seen at the
// next read of the field. DV has to be defined above them: objects in one source file are
// constructed in order, and these take addresses through it.
cIGvar g_psDraw("ps_draw", &DV.ps_draw, 0, "Particle System Draw (0/1)");
cIGvar g_psDrawWire("ps_drawwire", &DV.ps_drawwire, 0, "Particle System Draw Wire (0/1)");
cIGvar g_psCheckParticle("ps_checkparticle", &DV.ps_checkparticle, 0,
                         "Particle System Check Particle Sphere Visibility (0/1)");
cIGvar g_psZBias("ps_zbias", &DV.ps_zbias, 0, "Particle System ZBias (0/1)");
cIGvar g_psAlphaDistance("ps_alphadistance", &DV.ps_alphadistance, 0, "Particle System Alpha Distance (0/1)");
cIGvar g_psAlphaDot("ps_alphadot", &DV.ps_alphadot, 0, "Particle System Alpha Dot (0/1)");
cIGvar g_psLightColor("ps_lightcolor", &DV.ps_lightcolor, 0, "Particle System Light Color (0/1)");
cIGvar g_psForceMipMap("ps_forcemipmap", &DV.ps_forcemipmap, 0, "Particle System Force MipMap (-1/0/1)");
cFGvar g_psColorMod("ps_colormod", &DV.ps_colormod, 0, "Particle System Color Modulate");
cFGvar g_psGodRaysMult("ps_GodRaysMult", &DV.ps_GodRaysMult, 0, "Particle System GodRays Mult");
cIGvar g_psFlush("ps_flush", &DV.ps_flush, 0, "Flush the particle render buffers when overflows(0/1)");

} // namespace

namespace PS {

namespace {

// The order is the numbering: pass n has its name at index n - 1, so a new pass must be added at
// the matching place. ParseParticlePass and GetParticlePassName both depend on it.
const char* const kPassNames[] = {"PARTICLE_PASS_LIGHTING", "PARTICLE_PASS_SKY",       "PARTICLE_PASS_WORLD",
                                  "PARTICLE_PASS_POSTDOF",  "PARTICLE_PASS_MODELS",    "PARTICLE_PASS_DUDV",
                                  "PARTICLE_PASS_BLOBS",    "PARTICLE_PASS_REDUCTION", "PARTICLE_PASS_SCORER",
                                  "PARTICLE_PASS_BLOOM",    "PARTICLE_PASS_GODRAYS",   "PARTICLE_PASS_SCORER2D"};
// Here the index is the value itself, 0 to 10.
const char* const kBlendNames[] = {"BLEND_ZERO",      "BLEND_ONE",          "BLEND_SRCCOLOR",   "BLEND_INVSRCCOLOR",
                                   "BLEND_SRCALPHA",  "BLEND_INVSRCALPHA",  "BLEND_DESTALPHA",  "BLEND_INVDESTALPHA",
                                   "BLEND_DESTCOLOR", "BLEND_INVDESTCOLOR", "BLEND_SRCALPHASAT"};
// Compare functions count from 1, so the parser adds one to the index and the name look-up takes
// it off again.
const char* const kCompareNames[] = {"CMP_NEVER",   "CMP_LESS",     "CMP_EQUAL",        "CMP_LESSEQUAL",
                                     "CMP_GREATER", "CMP_NOTEQUAL", "CMP_GREATEREQUAL", "CMP_ALWAYS"};
const char* const kStencilNames[] = {"PARTICLE_STENCIL_NONE",        "PARTICLE_STENCIL_SKY",
                                     "PARTICLE_STENCIL_WORLD",       "PARTICLE_STENCIL_MODELS",
                                     "PARTICLE_STENCIL_WORLDMODELS", "PARTICLE_STENCIL_WORLDSKY"};
const char* const kRenderTypeNames[] = {
    "PARTICLE_RENDER_NONE",       "PARTICLE_RENDER_POINT",  "PARTICLE_RENDER_BEAM",      "PARTICLE_RENDER_FAN",
    "PARTICLE_RENDER_POINTTRAIL", "PARTICLE_RENDER_MODEL",  "PARTICLE_RENDER_POINTLIST", "PARTICLE_RENDER_GLASS",
    "PARTICLE_RENDER_SCORER",     "PARTICLE_RENDER_CORONA", "PARTICLE_RENDER_LIGHT",     "PARTICLE_RENDER_DECAL",
    "PARTICLE_RENDER_LIGHTING",   "PARTICLE_RENDER_BLOBS",  "PARTICLE_RENDER_REDUCTION"};

// Letter case is ignored. The table's length comes from its type, so a longer table needs no
// change here; a null or unknown name gives -1, and each caller picks its own default.
template <size_t N> int Find(const char* const (&names)[N], const char* name) {
    if (!name)
        return -1;
    for (size_t i = 0; i < N; ++i)
        if (strcasecmp(names[i], name) == 0)
            return int(i);
    return -1;
}

// The buffer must have room for kParticleNameSize characters; longer text is cut and still
// terminated. A null text leaves an empty string, which WriteNamed takes as "no name".
void Copy(char* out, const char* text) {
    if (out)
        std::snprintf(out, kParticleNameSize, "%s", text ? text : "");
}

// typeName tells the caller what the value pointer of SetProperty and GetProperty refers to. The
// text "bool" also has a meaning inside: both methods search for it to find the flags they pass on
// to the material.
struct PropertyRow {
    const char* name;
    const char* typeName;
};
const PropertyRow kProperties[CParticleRender::kBasePropertyCount] = {
    {"Shader", "PARTICLE_SHADER_TYPE"},
    {"Reverse", "bool"},
    {"Pass", "PSI::PARTICLE_RENDER_PASS"},
    {"DiffuseMap", "FXString"},
    {"DiffuseTileU", "bool"},
    {"DiffuseTileV", "bool"},
    {"DiffuseMipMap", "bool"},
    {"EnvironmentMap", "FXString"},
    {"EnvironmentTileU", "bool"},
    {"EnvironmentTileV", "bool"},
    {"EnvironmentMipMap", "bool"},
    {"BumpMap", "FXString"},
    {"BumpTileU", "bool"},
    {"BumpTileV", "bool"},
    {"BumpMipMap", "bool"},
    {"ZWrite", "bool"},
    {"ZCmp", "CMP_TYPE"},
    {"DiffuseAlpha", "bool"},
    {"AlphaTest", "bool"},
    {"AlphaTestCmp", "CMP_TYPE"},
    {"AlphaTestRef", "int"},
    {"BlendSrc", "BLEND_TYPE"},
    {"BlendDest", "BLEND_TYPE"},
    {"MultiSprite", "bool"},
    {"Stencil", "PARTICLE_STENCIL_TYPE"},
};

// The three texture slots a renderer uses and their attribute names.
struct SlotNames {
    // The index into CMaterial's maps array.
    int slot;
    const char* map;
    // This name and the two after it are the ones used in the XML attributes and by the material
    // property methods. For the diffuse slot they have no prefix (TileU), while the editor's
    // property is called DiffuseTileU; SetProperty and GetProperty translate between the two.
    const char* tileU;
    const char* tileV;
    const char* mipMap;
    const char* propTileU;
    const char* propTileV;
    const char* propMipMap;
};
const SlotNames kSlots[3] = {
    {MAT_SLOT_DIFFUSE, "DiffuseMap", "TileU", "TileV", "MipMap", "DiffuseTileU", "DiffuseTileV", "DiffuseMipMap"},
    {MAT_SLOT_ENV, "EnvironmentMap", "EnvironmentTileU", "EnvironmentTileV", "EnvironmentMipMap", "EnvironmentTileU",
     "EnvironmentTileV", "EnvironmentMipMap"},
    {MAT_SLOT_BUMP, "BumpMap", "BumpTileU", "BumpTileV", "BumpMipMap", "BumpTileU", "BumpTileV", "BumpMipMap"},
};

// Null until SetParticlePreloadQuery is called, which counts as not preloading.
bool (*g_preloadQuery)() = nullptr;
// Set by the first renderer of the blobs pass that finds its effect active, so later renderers
// skip the check and the state changes. It has to be cleared for the next frame, by
// ParticleForgetBlobs or ParticleRender_ResetFrameTargets.
bool g_blobsBegun = false;
bool g_reductionBegun = false;
// Tells End that a Begin in this file started the occlusion and that the result has yet to be
// composed. God rays already active from elsewhere leave it false.
bool g_godRaysBegun = false;
bool g_colormodLogged = false;
// Renderers whose diffuse sprite sheet was asked for at load ("MultiSprite").
constexpr uint32_t kMultiSpriteKey = 0x4D53;

// Null when there is no usable cache, so each state change must be guarded by a test.
CRenderStateCache* Cache() {
    return g_pRenderStateCache && g_pRenderStateCache->IsValid() ? g_pRenderStateCache : nullptr;
}

// A compare value: a CMP_ name, an obsolete number (logged), else the default.
int ReadCompare(XML::Element& e, const char* attr, int fallback) {
    const char* v = e.GetAttribute(attr, "");
    if (!v || !*v)
        return fallback;
    // A text with the CMP_ prefix is final: an unknown name behind it becomes CMP_NEVER through
    // ParseCompareFunc, not the fallback. Without the prefix the text is read as a number, so "4"
    // is CMP_LESSEQUAL, while "9" or a word (read as 0) gives the fallback.
    if (std::strncmp(v, "CMP_", 4) == 0)
        return ParseCompareFunc(v);
    DebugPrintfCh(DEBUG_CH_WARNING, "PS: Render %s obsolete: \"%s\"\n", attr, v);
    const int n = std::atoi(v);
    if (n < CMP_NEVER || n > CMP_ALWAYS) {
        // The device knows no other compare: the attribute's default is kept.
        DebugPrintfCh(DEBUG_CH_WARNING, "PS: Render %s %d is no compare function; %d used\n", attr, n, fallback);
        return fallback;
    }
    return n;
}

int ReadBlend(XML::Element& e, const char* attr, int fallback) {
    const char* v = e.GetAttribute(attr, "");
    if (!v || !*v)
        return fallback;
    if (std::strncmp(v, "BLEND_", 6) == 0)
        return ParseBlendMode(v);
    DebugPrintfCh(DEBUG_CH_WARNING, "PS: Render %s obsolete: \"%s\"\n", attr, v);
    const int n = std::atoi(v);
    // Blend modes start at 0, so "4" gives BLEND_SRCALPHA, 10 is the last number accepted and 11
    // gives the fallback.
    if (n < BLEND_ZERO || n > BLEND_SRCALPHASAT) {
        DebugPrintfCh(DEBUG_CH_WARNING, "PS: Render %s %d is no blend mode; %d used\n", attr, n, fallback);
        return fallback;
    }
    return n;
}

void WriteNamed(XML::Writer& w, const char* attr, int value, void (*name)(int, char*)) {
    char text[kParticleNameSize] = {};
    name(value, text);
    // A value outside the name table is written as a plain number, so the attribute still shows
    // what was set.
    if (text[0])
        w.WriteAttribute(attr, text);
    else
        w.WriteAttributeInt(attr, value);
}

float ColourScale(const CMaterial* material, int pass) {
    if (pass == PSI::PARTICLE_PASS_DUDV)
        return 1.0f;
    float mod = GetParticleVars().ps_colormod;
    // Negated on purpose: a NaN fails every comparison and is therefore caught here as well.
    if (!(mod > 0.0f)) {
        // 0 or less would make the scale infinite or turn colours negative.
        if (!g_colormodLogged) {
            g_colormodLogged = true;
            DebugPrintfCh(DEBUG_CH_WARNING, "PS: ps_colormod %f used as 1\n", double(mod));
        }
        mod = 1.0f;
    }
    // With ps_colormod 2 and RenderMultiplier 3 the scale is 0.5 x 3 = 1.5. The blend DESTCOLOR
    // with SRCCOLOR yields 2 x source x destination, where a source of 0.5 changes nothing; the
    // multiplier would shift that neutral grey, so it is left out.
    float scale = 1.0f / mod;
    if (!(material && material->srcBlend == BLEND_DESTCOLOR && material->dstBlend == BLEND_SRCCOLOR))
        scale *= RenderMultiplier;
    return scale;
}

// The engine's plain white material (the neutral one before the device's
// default materials exist).
CMaterial* PlainMaterial() {
    CMaterial* white = GetDefaultMaterial(0);
    return white ? white : GetStaticMaterial(0);
}

RT::CRenderEffect* FrameEffect(int slot) {
    return g_pRenderFrame ? g_pRenderFrame->GetEffect(slot) : nullptr;
}

} // namespace

int ParseParticlePass(const char* name) {
    const int i = Find(kPassNames, name);
    // An unknown or missing name means the models pass, which is also what ReadAttributes gets for
    // a renderer without a "Pass" attribute.
    return i < 0 ? PSI::PARTICLE_PASS_MODELS : i + 1;
}

void GetParticlePassName(int pass, char* out) {
    Copy(out, pass >= 1 && pass <= 12 ? kPassNames[pass - 1] : "PARTICLE_PASS_MODELS");
}

int ParseBlendMode(const char* name) {
    const int i = Find(kBlendNames, name);
    return i < 0 ? BLEND_ZERO : i;
}

void GetBlendModeName(int mode, char* out) {
    Copy(out, mode >= 0 && mode <= 10 ? kBlendNames[mode] : "");
}

int ParseCompareFunc(const char* name) {
    const int i = Find(kCompareNames, name);
    return i < 0 ? CMP_NEVER : i + 1;
}

void GetCompareFuncName(int func, char* out) {
    Copy(out, func >= 1 && func <= 8 ? kCompareNames[func - 1] : "");
}

int ParseParticleStencil(const char* name) {
    const int i = Find(kStencilNames, name);
    return i < 0 ? PARTICLE_STENCIL_NONE : i;
}

void GetParticleStencilName(int stencil, char* out) {
    // A number outside 1 to 5 uses entry 0, so the answer is never empty, unlike the blend and
    // compare names.
    Copy(out, kStencilNames[stencil >= 1 && stencil <= 5 ? stencil : 0]);
}

const char* GetParticleRenderTypeName(int type) {
    // Type 0 has a table entry but still gives null, so a caller can tell "no renderer" from a
    // real kind.
    return type >= 1 && type <= 14 ? kRenderTypeNames[type] : nullptr;
}

void SetParticlePreloadQuery(bool (*query)()) {
    g_preloadQuery = query;
}

bool ParticlePreloading() {
    return g_preloadQuery && g_preloadQuery();
}

bool ParticleBlobsBegun() {
    return g_blobsBegun;
}
void ParticleForgetBlobs() {
    g_blobsBegun = false;
}
bool ParticleReductionBegun() {
    return g_reductionBegun;
}
void ParticleForgetReduction() {
    g_reductionBegun = false;
}
void ParticleRender_ResetFrameTargets() {
    // God rays have no place here because End clears their flag itself.
    g_blobsBegun = g_reductionBegun = false;
}

void DeleteParticleRender(CParticleRender** renderer) {
    if (renderer && *renderer)
        delete *renderer;
}

// Base ------------------------------------------------------------------------

CParticleRender::~CParticleRender() {
    ReleaseMaterial();
}

void CParticleRender::ReleaseMaterial() {
    // The member is cleared before anything else, so a second call finds nothing to release. The
    // count taken away below is the one SetMaterial added for this renderer.
    CMaterial* m = m_material;
    m_material = nullptr;
    if (!m)
        return;
    --m->refCount;
    // Editor-made materials go with their last renderer; file materials stay for reuse.
    if (m->refCount <= 1 && (m->flags & kParticleMaterialEdited))
        GetGlobalMaterialList().Delete(m);
}

void CParticleRender::AttachToList(PtrList& list) {
    // The node is remembered so that DetachFromList can unlink without a search. List and node
    // belong together: both are set here and both are cleared on detaching.
    m_ownerNode = list.Append(this);
    m_ownerList = &list;
}

void CParticleRender::InsertIntoList(PtrList& list, PtrList::Node* after) {
    m_ownerNode = list.InsertAfter(after, this);
    m_ownerList = &list;
}

void CParticleRender::DetachFromList() {
    if (m_ownerList && m_ownerNode)
        m_ownerList->Remove(m_ownerNode);
    m_ownerList = nullptr;
    m_ownerNode = nullptr;
}

void CParticleRender::DetachFromList(PtrList& list) {
    // The remembered node can be used only with the list it came from; for another list the
    // renderer is looked up by its pointer.
    if (m_ownerList == &list && m_ownerNode) {
        DetachFromList();
        return;
    }
    list.Remove(list.Find(this));
    m_ownerList = nullptr;
    m_ownerNode = nullptr;
}

void CParticleRender::SetMaterial(const CMaterial* templ, bool resolveTexture, bool share) {
    // The new material is made before the old one is released, because the template might refer to
    // data the old one owns. A null result leaves the renderer without a material, and drawing
    // then uses the plain white one.
    CMaterial* made = CreateMaterial(templ, share);
    ReleaseMaterial();
    m_material = made;
    if (!made)
        return;
    ++made->refCount;
    // The returned texture is not needed; the call is made so that the diffuse texture is asked
    // for now.
    if (resolveTexture)
        made->GetTextureObject(MAT_SLOT_DIFFUSE);
}

const char* CParticleRender::GetSpriteSheetPicture() const {
    // A sheet needs both a diffuse map and the key in reserved32. The returned text belongs to the
    // map and ends with it.
    const CMapaMat* map = m_material ? m_material->maps[MAT_SLOT_DIFFUSE] : nullptr;
    if (!map || m_material->reserved32 != int32_t(kMultiSpriteKey))
        return nullptr;
    return map->name.c_str();
}

void CParticleRender::ApplyStencil() const {
    // Modes 1..5 are the render core's stencil tests of the same numbers.
    SetLightStencilTest(m_stencil >= 1 && m_stencil <= 5 ? m_stencil : 0);
}

bool CParticleRender::Begin(const M4D* placement) {
    // Prepares pass, material and shader for one renderer. The steps depend on their order: the
    // pass effect comes first and may refuse with false, before any drawing context has been
    // changed; then the material is settled, since the colour scale depends on its blend; last
    // come either the recorded context or the real device states.
    ParticleVars& V = GetParticleVars();
    const bool recording = ParticleRecording();
    CRenderStateCache* c = Cache();
    // The frame's effects are begun on the render thread only.
    if (!recording && m_pass == PSI::PARTICLE_PASS_BLOBS && !g_blobsBegun) {
        RT::CRenderEffect* blobs = FrameEffect(41);
        // No flag is set on failure, so the next renderer of the pass tries again.
        if (!blobs || !blobs->IsActive())
            return false;
        g_blobsBegun = true;
        if (c) {
            c->SetZEnable(true);
            c->SetStencilEnable(false);
        }
    }
    if (!recording && m_pass == PSI::PARTICLE_PASS_REDUCTION && !g_reductionBegun) {
        RT::CRenderEffect* reduction = FrameEffect(42);
        if (!reduction || !reduction->IsActive())
            return false;
        g_reductionBegun = true;
    }
    // Tested per renderer, not per frame: End composes and closes the rays, so a later renderer
    // can start them anew. The placement's translation is used as their position, or the origin
    // without a placement.
    if (!recording && m_pass == PSI::PARTICLE_PASS_GODRAYS && !RT::ActiveGodRays()) {
        const V3D at = placement ? placement->GetTranslation() : V3D(0, 0, 0);
        if (!RT::CGodRays::BeginOcclusion(at.x, at.y, at.z, V.ps_GodRaysMult, 0.7f, true))
            return false;
        g_godRaysBegun = true;
        if (c) {
            c->SetZEnable(true);
            c->SetStencilEnable(false);
        }
    }
    CMaterial* material = GetMaterial();
    // Wire drawing replaces the material before the scale is computed, so the scale suits the
    // blend that is really used.
    if (!material || V.ps_drawwire)
        material = PlainMaterial();
    CParticleShader* shader = GetParticleShader(m_shader);
    ParticleRender_SetColorScale(ColourScale(material, m_pass));
    // While recording, the choice is only noted in the context and the device states below are not
    // touched. End must run in the same mode, since it picks its clean-up by the same test.
    if (recording) {
        ParticleRender_SetContextShader(shader);
        ParticleRender_SetContextMaterial(material);
        ParticleRender_SetContextRenderer(this);
        return true;
    }
    ParticleRender_SetContextRenderer(this);
    if (shader)
        shader->Apply(this, material);
    else if (material)
        ApplyMaterialStates(material);
    // Has to follow the shader's Apply, so that the material's own blend and the disabled depth
    // test are the states left standing.
    if (m_pass == PSI::PARTICLE_PASS_REDUCTION && g_reductionBegun && c && material) {
        c->SetBlendFunc(uint32_t(material->srcBlend), uint32_t(material->dstBlend));
        c->SetZEnable(false);
    }
    if (V.ps_drawwire && c)
        c->SetTexture(0, nullptr);
    return true;
}

void CParticleRender::End() {
    // The counterpart of the recording branch in Begin: the three context entries are emptied so
    // that nothing recorded later picks up this renderer.
    if (ParticleRecording()) {
        ParticleRender_SetContextMaterial(nullptr);
        ParticleRender_SetContextRenderer(nullptr);
        ParticleRender_SetContextShader(nullptr);
        return;
    }
    if (CParticleShader* shader = GetParticleShader(m_shader))
        shader->End();
    // Composed only when Begin started the occlusion and it is still active; clearing the flag
    // keeps a second End from composing again.
    if (m_pass == PSI::PARTICLE_PASS_GODRAYS && g_godRaysBegun && RT::ActiveGodRays()) {
        RT::CGodRays::Compose(0, 0, 1, 1);
        g_godRaysBegun = false;
    }
}

void CParticleRender::DebugDraw(int level, PtrList& particles, const ParticleBox* bounds, const M4D* placement) {
    // The levels add up: 1 draws the box, 2 adds the axes and the particle count, 3 adds a number
    // at each visible particle. Without bounds just the numbers of level 3 can appear.
    if (level <= 0)
        return;
    const M4D identity;
    const M4D& m = placement ? *placement : identity;
    if (level > 2) {
        int number = 0;
        for (PtrList::Node* n = particles.First(); n; n = n->next) {
            const CParticle* p = static_cast<const CParticle*>(n->value);
            if (!p || !p->IsType(1))
                continue;
            // A copy, because the transform writes its result into the same variable and the
            // particle itself must not move.
            V3D at = static_cast<const CParticlePoint*>(p)->Position;
            if (placement)
                M4DTransformPoint(&at, at, m);
            // Only the particles that land on the screen are numbered.
            if (IsSphereInView(at, 0.0f, nullptr))
                DebugFontPrint3D(at, 0x0000FFu, "%d", number++);
        }
    }
    if (!bounds)
        return;
    if (level > 1) {
        const V3D centre((bounds->min.x + bounds->max.x) * 0.5f, (bounds->min.y + bounds->max.y) * 0.5f,
                         (bounds->min.z + bounds->max.z) * 0.5f);
        const float dx = bounds->max.x - bounds->min.x, dy = bounds->max.y - bounds->min.y,
                    dz = bounds->max.z - bounds->min.z;
        // The axes are half the box's diagonal long: a 2 x 3 x 6 box has a diagonal of 7 and gets
        // axes of 3.5. The centre goes in untransformed because the matrix is passed along, while
        // the text below needs the finished world position.
        DrawAxesColoured(m, centre, 0.5f * std::sqrt(dx * dx + dy * dy + dz * dz), 0x405C805Cu);
        V3D at = centre;
        if (placement)
            M4DTransformPoint(&at, centre, m);
        DebugFontPrint3D(at, 0x00FF00u, "%d", int(particles.Count()));
    }
    DrawWireBox(m, bounds->min, bounds->max, 0x40404040u);
}

// Attributes --------------------------------------------------------------------

void CParticleRender::ReadXML(XML::Element& element) {
    // Attributes come first; the children are parsed with a table holding one empty entry.
    ReadAttributes(element);
    // No child element is understood.
    XML::HandlerEntry table[1] = {};
    element.ParseChildren(table, this);
}

void CParticleRender::WriteXML(const char* name, XML::Writer& writer) {
    writer.BeginElement(name);
    WriteAttributes(writer);
    writer.CloseStartTag(0);
    writer.EndElement(0);
}

void CParticleRender::ReadAttributes(XML::Element& e) {
    ParticleVars& V = GetParticleVars();
    m_active = e.GetAttributeBool("Active", nullptr, true);
    m_pass = ParseParticlePass(e.GetAttribute("Pass", ""));
    m_alphaTestCmp = CMP_GREATER;
    // Reading starts without a material, so an element lacking "MaterialName" ends with none,
    // whatever the renderer held before.
    ReleaseMaterial();
    const char* materialName = e.GetAttribute("MaterialName", "");
    if (materialName && *materialName) {
        CMaterial templ;
        char name[256];
        // The prefix is added once: "Smoke" becomes "PS_Smoke", and "PS_Smoke" stays as it is.
        // Names written by WriteAttributes can therefore be read back without growing.
        std::snprintf(name, sizeof(name), "%s%s", std::strncmp(materialName, "PS_", 3) == 0 ? "" : "PS_", materialName);
        templ.SetName(name);
        for (const SlotNames& s : kSlots) {
            const char* file = e.GetAttribute(s.map, "");
            if (!file || !*file)
                continue;
            CMapaMat* map = templ.SetTexture(s.slot, ResolveParticlePath(file));
            if (!map)
                continue;
            // Bit 1 tiles along U and bit 2 along V, so both together give 3. WriteAttributes and
            // the property methods take the same bits apart.
            map->tiling = uint8_t((e.GetAttributeBool(s.tileU, nullptr, false) ? 1 : 0) |
                                  (e.GetAttributeBool(s.tileV, nullptr, false) ? 2 : 0));
            bool mip = e.GetAttributeBool(s.mipMap, nullptr, true);
            // The setting overrules the file only with 1 (on) or 0 (off); another value, such as
            // -1, lets the attribute decide.
            if (V.ps_forcemipmap == 1)
                mip = true;
            else if (V.ps_forcemipmap == 0)
                mip = false;
            map->filter = mip ? 1 : 0;
        }
        templ.depthWrite = e.GetAttributeBool("ZWrite", nullptr, false) ? 1 : 0;
        templ.depthFunc = ReadCompare(e, "ZCmp", CMP_LESS);
        templ.flags = 0;
        if (e.GetAttributeBool("DiffuseAlpha", nullptr, true))
            templ.flags |= kParticleMaterialDiffuseAlpha;
        m_alphaTest = e.GetAttributeBool("AlphaTest", nullptr, false);
        m_alphaTestCmp = ReadCompare(e, "AlphaTestCmp", CMP_GREATER);
        const unsigned ref = e.GetAttributeUInt("AlphaTestRef", nullptr, 0);
        // Clamped before the value is narrowed to a byte: 300 becomes 255, where a bare cast would
        // give 44.
        m_alphaTestRef = uint8_t(ref > 255 ? 255 : ref);
        templ.srcBlend = ReadBlend(e, "BlendSrc", BLEND_SRCALPHA);
        templ.dstBlend = ReadBlend(e, "BlendDest", BLEND_ONE);
        const bool multiSprite = e.GetAttributeBool("MultiSprite", nullptr, false);
        templ.flags |= kParticleMaterialFromFile;
        if (g_preloadQuery && g_preloadQuery()) {
            templ.poolKey = 0;
            templ.reprepare = 1;
        }
        // The key goes on the template before SetMaterial makes the material from it. The same
        // flag is passed on as the request to fetch the diffuse texture at once.
        if (multiSprite)
            templ.reserved32 = int32_t(kMultiSpriteKey);
        SetMaterial(&templ, multiSprite, true);
    } else {
        // The alpha test belongs to the renderer, not to the material, so it is read even when no
        // material is named.
        m_alphaTest = e.GetAttributeBool("AlphaTest", nullptr, false);
        m_alphaTestCmp = ReadCompare(e, "AlphaTestCmp", CMP_GREATER);
        const unsigned ref = e.GetAttributeUInt("AlphaTestRef", nullptr, 0);
        m_alphaTestRef = uint8_t(ref > 255 ? 255 : ref);
    }
    m_reverse = e.GetAttributeBool("Reverse", nullptr, false);
    const char* shader = e.GetAttribute("Shader", nullptr);
    if (shader)
        m_shader = ParseParticleShaderType(shader);
    // Reached with 0 when no shader was chosen. The pass must have been read by now because it
    // decides the default.
    if (m_shader == 0)
        m_shader = m_pass == PSI::PARTICLE_PASS_DUDV ? PARTICLE_SHADER_DEFORMATION : PARTICLE_SHADER_DEFAULT;
    // This only warns; the blend modes stay as the file gave them.
    if (m_pass == PSI::PARTICLE_PASS_DUDV && m_shader == PARTICLE_SHADER_DEFORMATION && m_material &&
        (m_material->srcBlend != BLEND_ONE || m_material->dstBlend != BLEND_ONE)) {
        CParticleSystem* s = SystemBeingRead();
        DebugPrintfCh(DEBUG_CH_WARNING,
                      "PS: Render BlendMode for DuDv Pass and Deformation Shader must be ONE+ONE. \"%s\"\n",
                      s && s->GetName() ? s->GetName() : "");
    }
    m_alpha = e.GetAttributeFloat("Alpha", nullptr, 1.0f);
    m_stencil = ParseParticleStencil(e.GetAttribute("Stencil", ""));
}

void CParticleRender::WriteAttributes(XML::Writer& w) {
    char text[kParticleNameSize];
    w.WriteAttribute("Type", GetTypeName());
    w.WriteAttributeBool("Active", m_active);
    GetParticlePassName(m_pass, text);
    w.WriteAttribute("Pass", text);
    CMaterial* m = m_material;
    // Written in two blocks around the alpha test, both skipped without a material; ReadAttributes
    // then finds no "MaterialName" and makes none.
    if (m) {
        w.WriteAttribute("MaterialName", m->GetName());
        for (const SlotNames& s : kSlots) {
            const CMapaMat* map = m->maps[s.slot];
            if (!map)
                continue;
            w.WriteAttribute(s.map, map->name.c_str() ? map->name.c_str() : "");
            w.WriteAttributeBool(s.tileU, (map->tiling & 1) != 0);
            w.WriteAttributeBool(s.tileV, (map->tiling & 2) != 0);
            w.WriteAttributeBool(s.mipMap, map->filter != 0);
        }
        w.WriteAttributeBool("ZWrite", m->depthWrite != 0);
        WriteNamed(w, "ZCmp", m->depthFunc, GetCompareFuncName);
        w.WriteAttributeBool("DiffuseAlpha", (m->flags & kParticleMaterialDiffuseAlpha) != 0);
    }
    // The alpha test settings are written only when they differ from what ReadAttributes assumes
    // for a missing attribute: off, CMP_GREATER and 0.
    if (m_alphaTest)
        w.WriteAttributeBool("AlphaTest", true);
    if (m_alphaTestCmp != CMP_GREATER)
        WriteNamed(w, "AlphaTestCmp", m_alphaTestCmp, GetCompareFuncName);
    if (m_alphaTestRef != 0)
        w.WriteAttributeInt("AlphaTestRef", m_alphaTestRef);
    if (m) {
        WriteNamed(w, "BlendSrc", m->srcBlend, GetBlendModeName);
        WriteNamed(w, "BlendDest", m->dstBlend, GetBlendModeName);
        w.WriteAttributeBool("MultiSprite", m->maps[MAT_SLOT_DIFFUSE] && m->reserved32 == int32_t(kMultiSpriteKey));
    }
    w.WriteAttributeBool("Reverse", m_reverse);
    if (m_shader != 0 && m_shader != PARTICLE_SHADER_DEFAULT && GetParticleShaderTypeName(m_shader))
        w.WriteAttribute("Shader", GetParticleShaderTypeName(m_shader));
    w.WriteAttributeFloat("Alpha", m_alpha);
    if (m_stencil != 0) {
        GetParticleStencilName(m_stencil, text);
        w.WriteAttribute("Stencil", text);
    }
}

// Material settings by name ------------------------------------------------------

void CParticleRender::GetMaterialProperty(const char* name, char* out, int outSize) const {
    if (!name || !out || outSize <= 0)
        return;
    // Without a material the plain white one answers, so the settings read are those that drawing
    // would use.
    const CMaterial* m = m_material ? m_material : PlainMaterial();
    if (!m)
        return;
    auto put = [&](const char* text) { std::snprintf(out, size_t(outSize), "%s", text ? text : ""); };
    auto putInt = [&](int v) { std::snprintf(out, size_t(outSize), "%d", v); };
    if (std::strcmp(name, "MaterialName") == 0)
        return put(m->GetName());
    for (const SlotNames& s : kSlots) {
        const CMapaMat* map = m->maps[s.slot];
        if (std::strcmp(name, s.map) == 0) {
            // A slot without a map leaves the output as it was, and so does an unknown name.
            // Callers therefore empty their buffer first and take empty text as "not set".
            if (map)
                put(map->name.c_str());
            return;
        }
        if (std::strcmp(name, s.tileU) == 0) {
            if (map)
                putInt((map->tiling & 1) ? 1 : 0);
            return;
        }
        if (std::strcmp(name, s.tileV) == 0) {
            if (map)
                putInt((map->tiling & 2) ? 1 : 0);
            return;
        }
        if (std::strcmp(name, s.mipMap) == 0) {
            if (map)
                putInt(map->filter ? 1 : 0);
            return;
        }
    }
    if (std::strcmp(name, "ZWrite") == 0)
        putInt(m->depthWrite ? 1 : 0);
    else if (std::strcmp(name, "DiffuseAlpha") == 0)
        putInt((m->flags & kParticleMaterialDiffuseAlpha) ? 1 : 0);
    else if (std::strcmp(name, "MultiSprite") == 0)
        putInt(m->maps[MAT_SLOT_DIFFUSE] && m->reserved32 == int32_t(kMultiSpriteKey) ? 1 : 0);
    else if (std::strcmp(name, "ZCmp") == 0)
        putInt(m->depthFunc);
    else if (std::strcmp(name, "BlendSrc") == 0)
        putInt(m->srcBlend);
    else if (std::strcmp(name, "BlendDest") == 0)
        putInt(m->dstBlend);
}

void CParticleRender::SetMaterialProperty(const char* name, const char* value) {
    if (!name)
        return;
    if (!value)
        value = "";
    // The material is not altered in place, since other renderers may hold it. Its settings are
    // copied out, the renderer lets go of it, and a new one is built from a template with the one
    // setting changed. Each call therefore replaces the material, and a pointer kept from before
    // may no longer be valid.
    const CMaterial* old = m_material ? m_material : PlainMaterial();
    if (!old)
        return;
    // 1. What the current material holds.
    char oldName[128];
    // Everything needed is copied into local variables because releasing can delete an editor-made
    // material along with its strings and maps.
    std::snprintf(oldName, sizeof(oldName), "%s", old->GetName() ? old->GetName() : "");
    char files[3][128];
    uint8_t tiling[3], mip[3];
    for (int i = 0; i < 3; ++i) {
        const CMapaMat* map = old->maps[kSlots[i].slot];
        std::snprintf(files[i], sizeof(files[i]), "%s", map && map->name.c_str() ? map->name.c_str() : "");
        tiling[i] = map ? map->tiling : 0;
        mip[i] = map ? map->filter : 0;
    }
    const uint8_t depthWrite = old->depthWrite;
    const int32_t depthFunc = old->depthFunc, srcBlend = old->srcBlend, dstBlend = old->dstBlend;
    const uint32_t flags = old->flags;
    const bool multiSprite = old->maps[MAT_SLOT_DIFFUSE] && old->reserved32 == int32_t(kMultiSpriteKey);
    // 2.
    ReleaseMaterial();
    // 3.
    CMaterial templ;
    templ.depthWrite = depthWrite;
    templ.depthFunc = depthFunc;
    templ.srcBlend = srcBlend;
    templ.dstBlend = dstBlend;
    templ.flags = flags;
    // Flags arrive as numbers in text: "1" is on, "0" is off, and a word such as "true" reads as 0
    // and so is off.
    const bool on = std::atoi(value) != 0;
    for (int i = 0; i < 3; ++i) {
        const SlotNames& s = kSlots[i];
        char file[128];
        // An empty file name leaves the slot without a map, and the tiling or mipmap change for
        // that slot then has nothing to act on. A new picture takes over the tiling and filter of
        // the one it replaces, or zeros when there was none.
        std::snprintf(file, sizeof(file), "%s", std::strcmp(name, s.map) == 0 ? ResolveParticlePath(value) : files[i]);
        if (!file[0])
            continue;
        CMapaMat* map = templ.SetTexture(s.slot, file);
        if (!map)
            continue;
        map->tiling = tiling[i];
        map->filter = mip[i];
        // One bit is set or cleared and the other axis keeps its value: tiling 3 with U turned off
        // becomes 2.
        if (std::strcmp(name, s.tileU) == 0)
            map->tiling = uint8_t(on ? (map->tiling | 1) : (map->tiling & ~1));
        else if (std::strcmp(name, s.tileV) == 0)
            map->tiling = uint8_t(on ? (map->tiling | 2) : (map->tiling & ~2));
        else if (std::strcmp(name, s.mipMap) == 0)
            map->filter = on ? 1 : 0;
    }
    char newName[128];
    std::snprintf(newName, sizeof(newName), "%s", oldName);
    if (std::strcmp(name, "ZWrite") == 0)
        templ.depthWrite = on ? 1 : 0;
    else if (std::strcmp(name, "ZCmp") == 0)
        templ.depthFunc = std::atoi(value);
    else if (std::strcmp(name, "DiffuseAlpha") == 0)
        templ.flags = std::atoi(value) == 1 ? (templ.flags | kParticleMaterialDiffuseAlpha)
                                            : (templ.flags & ~kParticleMaterialDiffuseAlpha);
    else if (std::strcmp(name, "BlendSrc") == 0)
        templ.srcBlend = std::atoi(value);
    else if (std::strcmp(name, "BlendDest") == 0)
        templ.dstBlend = std::atoi(value);
    else if (std::strcmp(name, "MaterialName") == 0)
        std::snprintf(newName, sizeof(newName), "%s", value);
    // 4.
    templ.flags |= kParticleMaterialEdited;
    char full[128];
    size_t used = 0;
    // Builds the name of the edited material with its prefix and ending: "Smoke" becomes
    // "PS_Smoke_E", and "PS_Smoke_E" passes through unchanged, so repeated edits do not lengthen
    // it. The ending sets it apart from the file material it came from.
    if (std::strncmp(newName, "PS_", 3) != 0) {
        std::memcpy(full, "PS_", 3);
        used = 3;
    }
    // One byte is held back for the terminator, so after a 3-character prefix 124 characters of
    // the name fit.
    const size_t room = sizeof(full) - 1 - used;
    const size_t length = std::min(std::strlen(newName), room);
    std::memcpy(full + used, newName, length);
    full[used + length] = 0;
    if (!std::strstr(full, "_E")) {
        const size_t n = std::strlen(full);
        // The three bytes copied are the ending and its terminator. A name of 125 characters still
        // has room for them; from 126 on the last characters are overwritten instead.
        if (n + 2 < sizeof(full))
            std::memcpy(full + n, "_E", 3);
        else
            std::memcpy(full + sizeof(full) - 3, "_E", 3);
    }
    templ.SetName(full);
    // 5.
    const bool sprite = std::strcmp(name, "MultiSprite") == 0 ? on : multiSprite;
    // The key is set anew each time because the template starts from its defaults; without this, a
    // change to some other setting would lose the sprite sheet. The material is then asked for
    // with share false, whereas ReadAttributes asks with true.
    templ.reserved32 = sprite ? int32_t(kMultiSpriteKey) : 0;
    // 6.
    SetMaterial(&templ, sprite, false);
}

void CParticleRender::SetMapPath(const char* mapName, const char* path) {
    if (!mapName || !path)
        return;
    // Whatever stands before the first "FX" is dropped, so "C:\Game\FX\smoke.dds" is stored as
    // "FX/smoke.dds". The search minds letter case, and a path without "FX", an empty one
    // included, changes nothing.
    const char* fx = std::strstr(path, "FX");
    if (!fx)
        return;
    char copy[128];
    std::snprintf(copy, sizeof(copy), "%s", fx);
    for (char* p = copy; *p; ++p)
        if (*p == '\\')
            *p = '/';
    SetMaterialProperty(mapName, copy);
}

// Properties ------------------------------------------------------------------------

void CParticleRender::GetPropertyInfo(int index, char* name, char* typeName) const {
    // An index out of range leaves both buffers untouched, so a caller should stay below
    // kBasePropertyCount. Each buffer needs kPropertyNameSize characters.
    if (index < 0 || index >= kBasePropertyCount)
        return;
    if (name)
        std::snprintf(name, PSI::IParticleRenderProperties::kPropertyNameSize, "%s", kProperties[index].name);
    if (typeName)
        std::snprintf(typeName, PSI::IParticleRenderProperties::kPropertyNameSize, "%s", kProperties[index].typeName);
}

void CParticleRender::SetProperty(const char* name, const void* value) {
    if (!name || !value)
        return;
    // The value's type follows the property: read only what it holds.
    auto i32 = [value] {
        int32_t v;
        // Copied byte by byte because the pointer need not be aligned for an int. The lambda runs
        // only for properties that hold one, so a one-byte bool is not read past its end.
        std::memcpy(&v, value, sizeof(v));
        return v;
    };
    // Taken from the first byte before the property is known; it is used for the bool properties
    // alone.
    const char* flag = *static_cast<const uint8_t*>(value) ? "1" : "0";
    if (std::strcmp(name, "Shader") == 0)
        m_shader = i32();
    else if (std::strcmp(name, "Pass") == 0)
        m_pass = i32();
    else if (std::strcmp(name, "AlphaTestCmp") == 0)
        m_alphaTestCmp = i32();
    else if (std::strcmp(name, "Stencil") == 0)
        m_stencil = i32();
    else if (std::strcmp(name, "Reverse") == 0)
        m_reverse = flag[0] == '1';
    else if (std::strcmp(name, "AlphaTest") == 0)
        m_alphaTest = flag[0] == '1';
    else if (std::strcmp(name, "AlphaTestRef") == 0) {
        // Held to 0..255 before narrowing, so -5 gives 0 and 300 gives 255.
        const int32_t v = i32();
        m_alphaTestRef = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
    } else if (std::strcmp(name, "DiffuseMap") == 0 || std::strcmp(name, "EnvironmentMap") == 0 ||
               std::strcmp(name, "BumpMap") == 0)
        SetMapPath(name, static_cast<const char*>(value));
    else if (std::strcmp(name, "DiffuseTileU") == 0)
        SetMaterialProperty("TileU", flag);
    else if (std::strcmp(name, "DiffuseTileV") == 0)
        SetMaterialProperty("TileV", flag);
    else if (std::strcmp(name, "DiffuseMipMap") == 0)
        SetMaterialProperty("MipMap", flag);
    else if (std::strcmp(name, "ZCmp") == 0 || std::strcmp(name, "BlendSrc") == 0 ||
             std::strcmp(name, "BlendDest") == 0) {
        // The material methods work on text, so the number makes a short trip through a string and
        // is read back with atoi.
        char text[16];
        std::snprintf(text, sizeof(text), "%i", int(i32()));
        SetMaterialProperty(name, text);
    } else {
        // Catches the remaining flags, whose property and material names are the same, such as
        // "ZWrite" or "BumpTileU". The check for "bool" keeps other types away from the one-byte
        // reading; an unknown name is ignored.
        for (int k = 0; k < kBasePropertyCount; ++k)
            if (std::strcmp(name, kProperties[k].name) == 0 && std::strcmp(kProperties[k].typeName, "bool") == 0) {
                SetMaterialProperty(name, flag);
                return;
            }
    }
}

void CParticleRender::GetProperty(const char* name, void* value) const {
    if (!name || !value)
        return;
    // Two views of the caller's variable. Which one is written depends on the property, so the
    // variable must have the type GetPropertyInfo reports: four bytes for numbers and
    // enumerations, one for flags.
    int32_t* i32 = static_cast<int32_t*>(value);
    uint8_t* byte = static_cast<uint8_t*>(value);
    char text[128] = {};
    auto materialInt = [&](const char* materialName) {
        // Emptied before each query because a missing map writes nothing; atoi then gives 0 and
        // the flag reads as off.
        text[0] = 0;
        GetMaterialProperty(materialName, text, sizeof(text));
        return std::atoi(text);
    };
    if (std::strcmp(name, "Shader") == 0)
        *i32 = m_shader;
    else if (std::strcmp(name, "Pass") == 0)
        *i32 = m_pass;
    else if (std::strcmp(name, "AlphaTestCmp") == 0)
        *i32 = m_alphaTestCmp;
    else if (std::strcmp(name, "Stencil") == 0)
        *i32 = m_stencil;
    else if (std::strcmp(name, "AlphaTestRef") == 0)
        *i32 = m_alphaTestRef;
    else if (std::strcmp(name, "Reverse") == 0)
        *byte = m_reverse ? 1 : 0;
    else if (std::strcmp(name, "AlphaTest") == 0)
        *byte = m_alphaTest ? 1 : 0;
    else if (std::strcmp(name, "DiffuseMap") == 0 || std::strcmp(name, "EnvironmentMap") == 0 ||
             std::strcmp(name, "BumpMap") == 0) {
        GetMaterialProperty(name, text, sizeof(text));
        // The whole 128-byte buffer is copied however short the text is, so the caller's variable
        // must be at least that large.
        std::memcpy(value, text, sizeof(text));
    } else if (std::strcmp(name, "DiffuseTileU") == 0)
        *byte = materialInt("TileU") != 0;
    else if (std::strcmp(name, "DiffuseTileV") == 0)
        *byte = materialInt("TileV") != 0;
    else if (std::strcmp(name, "DiffuseMipMap") == 0)
        *byte = materialInt("MipMap") != 0;
    else if (std::strcmp(name, "ZCmp") == 0 || std::strcmp(name, "BlendSrc") == 0 ||
             std::strcmp(name, "BlendDest") == 0)
        *i32 = materialInt(name);
    else {
        for (int k = 0; k < kBasePropertyCount; ++k)
            if (std::strcmp(name, kProperties[k].name) == 0 && std::strcmp(kProperties[k].typeName, "bool") == 0) {
                *byte = materialInt(name) != 0;
                return;
            }
    }
}

CParticleRender* CParticleRender::Clone() const {
    // The copy is made from the type number and then filled through the property methods. Its
    // material is therefore built anew as an editor-made one, and later edits of either renderer
    // do not reach the other.
    CParticleRender* r = CreateParticleRender(GetType());
    if (!r)
        return nullptr;
    r->m_shader = m_shader;
    r->m_reverse = m_reverse;
    r->m_pass = m_pass;
    char text[128];
    for (const SlotNames& s : kSlots) {
        text[0] = 0;
        GetMaterialProperty(s.map, text, sizeof(text));
        // The map has to be in place before its flags, because SetMaterialProperty applies tiling
        // and mipmap only to a slot that has a picture.
        r->SetMapPath(s.map, text);
        for (const char* flag : {s.tileU, s.tileV, s.mipMap}) {
            text[0] = 0;
            GetMaterialProperty(flag, text, sizeof(text));
            // Empty text means the source has no map in this slot; passing it on would read as
            // "off" and rebuild the material for nothing.
            if (text[0])
                r->SetMaterialProperty(flag, text);
        }
    }
    for (const char* setting : {"ZWrite", "ZCmp", "DiffuseAlpha"}) {
        text[0] = 0;
        GetMaterialProperty(setting, text, sizeof(text));
        r->SetMaterialProperty(setting, text);
    }
    r->m_alphaTest = m_alphaTest;
    r->m_alphaTestCmp = m_alphaTestCmp;
    r->m_alphaTestRef = m_alphaTestRef;
    // "MultiSprite" comes after the maps because SetMaterialProperty carries the key over only
    // while a diffuse map exists; set earlier, it would be lost at the next change.
    for (const char* setting : {"BlendSrc", "BlendDest", "MultiSprite"}) {
        text[0] = 0;
        GetMaterialProperty(setting, text, sizeof(text));
        r->SetMaterialProperty(setting, text);
    }
    r->m_stencil = m_stencil;
    r->SetActive(IsActive());
    return r;
}

} // namespace PS

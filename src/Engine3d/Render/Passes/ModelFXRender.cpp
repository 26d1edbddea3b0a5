/*
 * Redraws models over the lit scene for special effects: blended materials, burn, glow, phantom,
 * selection and a book-paper mask, one mode per pass. IsActive takes the mode, saves the current
 * pipeline and light kind and sets the render states; Render, called after the drawing, puts them
 * back and clears the mode. In between, AcceptMaterial filters materials, SetMaterial turns
 * material and mode into vertexKey and pixelKey and binds the matching programs, and the object,
 * transform and draw calls go on using vertexKey. Create must have built the programs beforehand,
 * one for each key the two KeyBuilt rules allow. The functions at the end build and free the
 * parameter block that blend and phantom materials read here.
 */
#include "Engine3d/Render/Passes/ModelFXRender.h"

#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/MovieQueue.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/SceneHelpers.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShader.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/ModelFXSet.h"
#include "Engine3d/Render/Passes/BlendCodes.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/TextureFrameAnim.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Matrix.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

using RT::ModelFXProgram;

ModelFXRenderVars MV;
ModelFXRenderVars MVD;
cIGvar RT_ModelFXRenderGvar("RT_ModelFXRender", &MV.RT_ModelFXRender, &MVD.RT_ModelFXRender, 0,
                            "Init ModelFXRender (0/1)");
cFGvar RT_BlendSpiderBridgeDistGvar("RT_BlendSpiderBridgeDist", &MV.RT_BlendSpiderBridgeDist,
                                    &MVD.RT_BlendSpiderBridgeDist, 0, "Blend Spider Distance");
cVGvar RT_GlowFlickParamsGvar("RT_GlowFlickParams", MV.RT_GlowFlickParams, 0, "Glow Flick Params");
cVGvar RT_GlowFlickParamsCGvar("RT_GlowFlickParamsC", MV.RT_GlowFlickParamsC, 0, "Glow Flick Params Characeter");

// Two flag bits that count as one: SetMaterial compares against the whole mask, so a material with
// just one of them set does not flicker.
constexpr uint32_t kGlowFlicker = 0x4000400u;
// Index of the default material whose diffuse map serves as noise on texture stage 2, for burn and
// for flickering glow.
constexpr int kNoiseVolume = 6;

// Indexed by mode. Entry 0 is null because mode 0 means no pass, and mode 7, the book-paper mask,
// has no entry, so code that loops or indexes here must stay within 1..6.
const char* const kModeNames[] = {nullptr, "Blend", "Burn", "Glow", "Phantom_Depth", "Phantom_Color", "Selected"};

// The position in the list is the stored BlendMode value, which SetMaterial switches on: 0 adds, 1
// blends by alpha, 2 multiplies. Case is ignored; null or an unknown word gives -1.
int BlendModeText(const char* text) {
    static const char* const names[] = {"Add", "Filter", "ColorFilter"};
    for (int i = 0; text && i < 3; ++i)
        if (strcasecmp(text, names[i]) == 0)
            return i;
    return -1;
}
const char* BlendModeName(int value) {
    static const char* const names[] = {"Add", "Filter", "ColorFilter"};
    return value >= 0 && value < 3 ? names[value] : nullptr;
}
// Value 1 is the one SetMaterial tests for the spider-bridge vertex program, so the order of the
// names is part of the stored data's meaning.
int BlendShaderText(const char* text) {
    static const char* const names[] = {"Default", "SpiderBridge"};
    for (int i = 0; text && i < 2; ++i)
        if (strcasecmp(text, names[i]) == 0)
            return i;
    return -1;
}
const char* BlendShaderName(int value) {
    static const char* const names[] = {"Default", "SpiderBridge"};
    return value >= 0 && value < 2 ? names[value] : nullptr;
}

// Copies the bits rather than converting the number, so a float limit can travel in an integer
// word: FloatWord(10) is 0x41200000, not 10.
uint32_t FloatWord(float f) {
    uint32_t w;
    std::memcpy(&w, &f, sizeof(w));
    return w;
}

// The editing limits ride in the description's words: minimum, maximum, step, visible.
const Render::MatParamDesc kBlendParams[] = {
    {"TextureMask", Render::MATPARAM_INT, {0, 0, 0, 0}, nullptr, nullptr},
    {"DiffuseMap", Render::MATPARAM_MAPAMAT, {0, 0, 0, 0}, nullptr, nullptr},
    {"BlendMode", Render::MATPARAM_INT, {0, 2, 1, 1}, BlendModeText, BlendModeName},
    {"Color", Render::MATPARAM_COLOR, {0, 0, 0, 1}, nullptr, nullptr},
    {"UseVertexColor", Render::MATPARAM_BOOL, {0, 0, 0, 1}, nullptr, nullptr},
    {"UVModifier", Render::MATPARAM_BOOL, {0, 0, 0, 1}, nullptr, nullptr},
    {"UVScroll", Render::MATPARAM_V2D, {FloatWord(-50), FloatWord(50), FloatWord(0.01f), 1}, nullptr, nullptr},
    {"UVScale", Render::MATPARAM_V2D, {FloatWord(0), FloatWord(10), FloatWord(0.1f), 1}, nullptr, nullptr},
    {"BlendShader", Render::MATPARAM_INT, {0, 1, 1, 1}, BlendShaderText, BlendShaderName},
    {nullptr, 0, {}, nullptr, nullptr},
};

// Entries are found by position through the PHANTOM_ constants, so a new one needs a matching
// constant in the same place. The entry with a null name ends the table.
const Render::MatParamDesc kPhantomParams[] = {
    {"TextureMask", Render::MATPARAM_INT, {0, 0, 0, 0}, nullptr, nullptr},
    {"DiffuseMap", Render::MATPARAM_MAPAMAT, {0, 0, 0, 0}, nullptr, nullptr},
    {"BumpMap", Render::MATPARAM_MAPAMAT, {0, 0, 0, 0}, nullptr, nullptr},
    {"Color", Render::MATPARAM_COLOR, {0, 0, 0, 1}, nullptr, nullptr},
    {"PhantomInnerColor", Render::MATPARAM_COLOR, {0, 0, 0, 1}, nullptr, nullptr},
    {"PhantomInnerExp", Render::MATPARAM_FLOAT, {FloatWord(0), FloatWord(10), FloatWord(0.1f), 1}, nullptr, nullptr},
    {"PhantomEdgeColor", Render::MATPARAM_COLOR, {0, 0, 0, 1}, nullptr, nullptr},
    {"PhantomEdgeExp", Render::MATPARAM_FLOAT, {FloatWord(0), FloatWord(10), FloatWord(0.1f), 1}, nullptr, nullptr},
    {nullptr, 0, {}, nullptr, nullptr},
};

// Positions in kBlendParams. Both tables keep the texture mask at 0 and the diffuse map at 1,
// which the create and destroy functions at the end of the file rely on for either type.
enum { BLEND_MASK, BLEND_DIFFUSE, BLEND_MODE, BLEND_COLOR, BLEND_VERTEXCOLOR, BLEND_UVMOD, BLEND_UVSCROLL, BLEND_UVSCALE,
       BLEND_SHADER };
enum { PHANTOM_MASK, PHANTOM_DIFFUSE, PHANTOM_BUMP, PHANTOM_COLOR, PHANTOM_INNER, PHANTOM_INNEREXP, PHANTOM_EDGE,
       PHANTOM_EDGEEXP };

// Create stores the handle of name h in handles[h], so the order of these two lists must agree
// with the MFX_ constants used to write them.
const char* const kVertexHandles[7] = {"World", "WorldView", "WorldViewProj", "CameraPos",
                                       "Bones", "UVModifier", "VSParams1"};
const char* const kPixelHandles[7] = {"CameraPosPS", "DepthPlanes", "RenderMult", "Alpha",
                                      "Color",       "Params1",     "Params2"};

CRenderStateCache* Cache() {
    return g_pRenderStateCache;
}

// The type check is what makes the casts in the helpers below valid. Null comes back for a missing
// material, a missing block, an absent parameter or one of another type, and each helper turns
// that into its own default.
Render::CMatParam* Param(const CMaterial* m, int index, int kind) {
    Render::CMatParam* p = m && m->shaderData ? m->shaderData->GetParam(index) : nullptr;
    return p && p->GetType() == kind ? p : nullptr;
}
int IntParam(const CMaterial* m, int index) {
    auto* p = static_cast<Render::CMatParamInt*>(Param(m, index, Render::MATPARAM_INT));
    return p ? p->value[0] : 0;
}
bool BoolParam(const CMaterial* m, int index) {
    auto* p = static_cast<Render::CMatParamBool*>(Param(m, index, Render::MATPARAM_BOOL));
    return p && p->value[0] != 0;
}
float FloatParam(const CMaterial* m, int index) {
    auto* p = static_cast<Render::CMatParamFloat*>(Param(m, index, Render::MATPARAM_FLOAT));
    return p ? p->value[0] : 0.0f;
}
// Points into the parameter's own storage. The caller must read no more floats than the kind
// holds: the code here takes four from a colour and two from a V2D.
const float* Floats(const CMaterial* m, int index, int kind) {
    Render::CMatParam* p = Param(m, index, kind);
    return p ? static_cast<const float*>(p->GetData()) : nullptr;
}
// A shader map that found no file leaves the material's own picture in place.
CMapaMat* MapParam(const CMaterial* m, int index) {
    auto* p = static_cast<Render::CMatParamMapaMat*>(Param(m, index, Render::MATPARAM_MAPAMAT));
    if (!p)
        return nullptr;
    CMapaMat* map = &p->map;
    return map->name.c_str() && *map->name.c_str() && map->state != CMapaMat::STATE_NOT_FOUND ? map : nullptr;
}
// Falls back to the material's own slot when the parameter gives no usable map, so the result can
// still be null. Unlike MapParam it reads the material without checking it for null.
CMapaMat* MapOr(const CMaterial* m, int index, int slot) {
    CMapaMat* map = MapParam(m, index);
    return map ? map : m->maps[slot];
}

CModelo* DrawnModel() {
    const sModelRenderRecord* r = g_pCurrentModelRecord;
    return r ? static_cast<CModelo*>(r->model) : nullptr;
}
// The cast is unchecked: T has to be the class that belongs to this kind.
template <class T> T* Enabled(CModelo* model, int kind) {
    return model ? static_cast<T*>(model->GetModelFX(kind)) : nullptr;
}
// Looks in the model's effect set itself, not through GetModelFX. The glow code uses the
// difference: a model that has a glow in its set but gets none from GetModelFX is treated as
// glowing with amount 0, not as a model without glow effects.
bool HasAvailable(CModelo* model, int kind) {
    CModelFXSet* set = model ? model->ModelFXSource() : nullptr;
    return set && set->Get(kind);
}
// A glow that applies to this material: its filter empty or this material.
const CModelFXGlow* MatchingGlow(CModelo* model, int kind, const CMaterial* material) {
    auto* g = Enabled<CModelFXGlow>(model, kind);
    return g && (!g->Material || g->Material == material) ? g : nullptr;
}

// A missing program or a handle with no stage is skipped, so SetMaterial can write constants
// without asking which ones the current variant uses.
void Write(const ModelFXProgram* p, int handle, const float v[4]) {
    if (p && p->handles[handle].stage)
        SetShaderConstantVector(p->handles[handle], v);
}
// Takes the colour as alpha, red, green, blue from the high byte down and returns red, green,
// blue, alpha in 0..1. For example 0x80FF0000 gives 1, 0, 0 and about 0.502.
void Unpack(uint32_t c, float out[4]) {
    out[0] = float((c >> 16) & 0xFF) / 255.0f;
    out[1] = float((c >> 8) & 0xFF) / 255.0f;
    out[2] = float(c & 0xFF) / 255.0f;
    out[3] = float((c >> 24) & 0xFF) / 255.0f;
}
double Now() {
    return RenderClock().timeSeconds;
}

// Depends on the order of the SHADER_TYPE_ constants: every type from standard to leaf counts.
bool IsGBufferKind(int type) {
    return type >= SHADER_TYPE_STANDARD && type <= SHADER_TYPE_LEAF;
}

// The instance that last ran Create. It is not owned here; the destructor clears it if it still
// points to the object being destroyed.
RT::CModelFXRender* g_modelFX = nullptr;

} // namespace

ModelFXRenderVars& GetModelFXRenderVars() {
    return MV;
}

// Gives null for 0 and for 7 as well, so a caller that prints the name needs its own text for the
// book-paper mask, as Render has.
const char* GetModelFXRenderModeName(int mode) {
    return mode > 0 && mode < 7 ? kModeNames[mode] : nullptr;
}

// Starts at 1 because entry 0 is null and cannot be compared. Null or an unknown name gives 0, the
// value for no mode.
int GetModelFXRenderModeType(const char* name) {
    for (int m = 1; name && m < 7; ++m)
        if (strcasecmp(kModeNames[m], name) == 0)
            return m;
    return 0;
}

namespace RT {

// Bits: 1 skinning, 2 per pixel, 4 UV modifier, 8 extrude, 16 spider bridge. Extrude needs per
// pixel, so 10 is built and 8 is not, and the spider bridge stands alone. That leaves 13 of the 32
// keys; any new combination made by SetMaterial must be allowed here or its program is null.
bool ModelFXVertexKeyBuilt(int key) {
    if (key < 0 || key > 31)
        return false;
    if ((key & 8) && !(key & 2))
        return false;
    return !(key & 16) || key == 16;
}

// The low bits 1 and 2 (alpha test, double face) go with glow, burn, phantom, selected and blend,
// and those five exclude one another. The rules let 48 of the 4095 keys through; for example 0x103
// is built, while 0x110, blend with burn, is not.
bool ModelFXPixelKeyBuilt(int k) {
    if (k < 1 || k > 4095)
        return false;
    auto only = [k](int allowed) { return (k & ~allowed) == 0; };
    // Glow may be joined by the bits below 16 alone, which are alpha test, double face and
    // flicker.
    if ((k & 0x4) && k >= 16)
        return false;
    if ((k & 0x8) && !(k & 0x4))
        return false;
    if ((k & 0x10) && !only(0x13))
        return false;
    if ((k & 0x20) && !only(0xA3))
        return false;
    if ((k & 0x40) && !only(0xC3))
        return false;
    // Bump belongs to phantom or selected, so 0xA0 and 0xC0 pass while 0x80 alone fails.
    if ((k & 0x80) && !(k & 0x60))
        return false;
    if ((k & 0x100) && !only(0x703))
        return false;
    if ((k & 0x200) && !(k & 0x100))
        return false;
    if ((k & 0x400) && !(k & 0x100))
        return false;
    // The book-paper mask takes no other bit, which is why SetMaterial leaves out the material's
    // flags in that mode.
    return !(k & 0x800) || k == 0x800;
}

// Name b belongs to bit b of the key, in the numbering of ModelFXVertexKeyBuilt. Key 3 gives
// "SKINNING;PERPIXEL;".
std::string ModelFXVertexDefines(int key) {
    static const char* const names[] = {"SKINNING;", "PERPIXEL;", "UVMODIFIER;", "EXTRUDE;", "BLEND_SPIDERBRIDGE;"};
    std::string d;
    for (int b = 0; b < 5; ++b)
        if (key & (1 << b))
            d += names[b];
    return d;
}

// Key 0x103 gives "ALPHATEST;DOUBLEFACE;BLEND;". The normal-map format is read while the programs
// are being built and is not part of the key, so a change to it has no effect on programs already
// made.
std::string ModelFXPixelDefines(int key) {
    static const char* const names[] = {"ALPHATEST;", "DOUBLEFACE;", "GLOW;",  "GLOW_FLICK;",
                                        "BURN;",      "PHANTOM;",    "SELECTED;", "USE_BUMP;",
                                        "BLEND;",     "BLEND_VERTEXCOLORMULT;", "BLEND_DECAL;", "BOOKPAPERMASK;"};
    std::string d = GetTextureVars().NormalDXT != 0 ? "DXTNORMAL;" : "";
    for (int b = 0; b < 12; ++b)
        if (key & (1 << b))
            d += names[b];
    return d;
}

CModelFXRender* GetModelFXRender() {
    return g_modelFX;
}

CModelFXRender::~CModelFXRender() {
    FreePrograms();
    if (GetRenderPipeline() == this)
        SetRenderPipeline(nullptr);
    if (g_modelFX == this)
        g_modelFX = nullptr;
}

// Leaves every entry null, so it may run repeatedly and on a partly filled table.
void CModelFXRender::FreePrograms() {
    CRenderStateCache* c = Cache();
    auto drop = [c](ModelFXProgram*& p) {
        if (!p)
            return;
        // The state cache may still hold a pointer to the program about to be deleted, so both
        // stages are unbound first.
        if (c && (c->GetVertexProgram() == &p->program || c->GetPixelProgram() == &p->program))
            c->SetShaderProgram(nullptr, true, true);
        delete p;
        p = nullptr;
    };
    for (ModelFXProgram*& p : vertexPrograms)
        drop(p);
    for (ModelFXProgram*& p : pixelPrograms)
        drop(p);
}

// Returns true even when single programs fail to build; those are logged and their objects stay in
// the tables.
bool CModelFXRender::Create() {
    g_modelFX = this;
    mode = 0;
    // Vertex key 0 is among the built keys, so its entry tells whether the tables are already
    // filled. This goes with Release, which keeps the programs when the device keeps its objects.
    if (DeviceKeepsObjects() && vertexPrograms[0])
        return true;
    FreePrograms();
    // The member itself is the loop counter here, and pixelKey likewise below. Both are set back
    // to 0 at the end, since later calls use them as the current selection.
    for (vertexKey = 0; vertexKey < 32; ++vertexKey) {
        if (!ModelFXVertexKeyBuilt(vertexKey))
            continue;
        // Building all the programs is a long run, so movies are updated before each one instead
        // of waiting for the loop to end.
        UpdateMovies(false);
        auto* v = new ModelFXProgram;
        if (!v->program.CreateShader("RenderEffect/ModelFX", ModelFXVertexDefines(vertexKey).c_str(), "MainVS",
                                     nullptr, nullptr, nullptr))
            DebugPrintf("ERROR : RTModelFXRender: vertex program %d does not build\n", vertexKey);
        for (int h = 0; h < 7; ++h)
            v->program.GetVSConstant(kVertexHandles[h], &v->handles[h]);
        // The handles must be looked up before this, because the lookup goes by name and the
        // tables are released here.
        v->program.ReleaseConstantTables();
        vertexPrograms[vertexKey] = v;
    }
    for (pixelKey = 1; pixelKey < 4096; ++pixelKey) {
        if (!ModelFXPixelKeyBuilt(pixelKey))
            continue;
        UpdateMovies(false);
        auto* p = new ModelFXProgram;
        if (!p->program.CreateShader("RenderEffect/ModelFX", ModelFXPixelDefines(pixelKey).c_str(), nullptr,
                                     "MainPS", nullptr, nullptr))
            DebugPrintf("ERROR : RTModelFXRender: pixel program %d does not build\n", pixelKey);
        for (int h = 0; h < 7; ++h)
            p->program.GetPSConstant(kPixelHandles[h], &p->handles[h]);
        p->program.ReleaseConstantTables();
        pixelPrograms[pixelKey] = p;
    }
    vertexKey = pixelKey = 0;
    return true;
}

// Frees nothing when the device keeps its objects; the next Create then finds the programs and
// returns early.
bool CModelFXRender::Release() {
    if (!DeviceKeepsObjects())
        FreePrograms();
    return true;
}

// More than a question: when it returns true it has switched the pipeline and changed states, and
// Render must follow to undo that. When it returns false nothing has been saved, though the mode
// may already have been taken over.
bool CModelFXRender::IsActive() {
    // The frame drivers hand the mode over through their sub-pass number.
    if (ModelFxSubPass() != 0)
        mode = ModelFxSubPass();
    if (MV.RT_ModelFXRender == 0 || GetRenderFrameVars().RT == 0)
        return false;
    LogName();
    m_previous = SetRenderPipeline(this);
    // Render subtracts this copy from the counters to get the draws and triangles of this pass
    // alone.
    m_snapshot = RenderStats();
    m_savedLightKind = CurrentLightPass().kind;
    // These draws are not part of a light's pass, so the kind is set to none and Render restores
    // it.
    CurrentLightPass().kind = 0;
    // Materials applied under another pipeline do not count here, so the cached one is dropped and
    // the first material of the pass is set in full. Render does the same for the pipeline that
    // follows.
    RenderPipelineMatCache().valid = false;
    CRenderStateCache* c = Cache();
    if (!c)
        return true;
    // Common ground for the modes: test depth, leave it unwritten, blend. The switch sets the
    // differences, and phantom depth turns two of these round.
    c->SetZEnable(true);
    c->SetZWriteEnable(false);
    c->SetAlphaBlendEnable(true);
    switch (mode) {
    case MODELFXRENDER_BLEND:
        c->SetZFunc(D3DCMP_LESSEQUAL);
        c->SetBlendFunc(BLEND_SRCALPHA, BLEND_INVSRCALPHA);
        c->SetColorWriteMask(true, true, true, false);
        break;
    case MODELFXRENDER_BURN:
        // Equal depth limits the burn to pixels whose stored depth comes from this same surface,
        // so the geometry must already be in the depth buffer.
        c->SetZFunc(D3DCMP_EQUAL);
        c->SetBlendFunc(BLEND_SRCALPHA, BLEND_INVSRCALPHA);
        c->SetColorWriteMask(true, true, true, true);
        break;
    case MODELFXRENDER_GLOW:
        c->SetZFunc(D3DCMP_EQUAL);
        c->SetBlendFunc(BLEND_ONE, BLEND_ONE);
        c->SetColorWriteMask(true, true, true, true);
        break;
    // Writes depth and no colour. The phantom colour pass then tests for equal depth, so just the
    // nearest layer of the model is shaded and inner faces do not show through; this pass
    // therefore has to come first.
    case MODELFXRENDER_PHANTOM_DEPTH:
        c->SetZFunc(D3DCMP_LESSEQUAL);
        c->SetAlphaBlendEnable(false);
        c->SetColorWriteMask(false, false, false, false);
        c->SetZWriteEnable(true);
        break;
    case MODELFXRENDER_PHANTOM_COLOR:
        c->SetZFunc(D3DCMP_EQUAL);
        c->SetBlendFunc(BLEND_SRCALPHA, BLEND_INVSRCALPHA);
        c->SetColorWriteMask(true, true, true, false);
        break;
    case MODELFXRENDER_SELECTED:
        c->SetZFunc(D3DCMP_LESSEQUAL);
        // The source colour is added unscaled and alpha alone decides how much of the background
        // remains.
        c->SetBlendFunc(BLEND_ONE, BLEND_INVSRCALPHA);
        c->SetColorWriteMask(true, true, true, true);
        break;
    case MODELFXRENDER_BOOKPAPERMASK:
        c->SetZFunc(D3DCMP_EQUAL);
        c->SetBlendFunc(BLEND_ONE, BLEND_ONE);
        // Just the alpha channel is written, so the colours of the picture stay as they are while
        // the mask is added up.
        c->SetColorWriteMask(false, false, false, true);
        break;
    default:
        break;
    }
    return true;
}

// Closes the pass that IsActive opened: the drawing has already happened by now. It reports, then
// restores the pipeline, the light kind and the default states.
bool CModelFXRender::Render() {
    // The pass's own statistics (handed to the debug text, which prints nothing).
    RenderStatsCounters pass = RenderStats();
    pass.drawCalls -= m_snapshot.drawCalls;
    pass.triangles -= m_snapshot.triangles;
    // Each mode's first drawing is logged once, so a run shows which modes drew.
    static uint32_t s_reported = 0;
    // One bit per mode, kept for the whole run of the program. The test for 1..7 also keeps the
    // shift within the word.
    if (pass.drawCalls > 0 && mode > 0 && mode < 8 && !(s_reported & (1u << mode))) {
        s_reported |= 1u << mode;
        const char* name = GetModelFXRenderModeName(mode);
        DebugPrintf("RTModelFXRender: first %s pass drawn (%u draws)\n", name ? name : "BookPaperMask",
                    pass.drawCalls);
    }
    // If this object was already the current pipeline when the pass began, null is set instead, so
    // it does not remain installed after its own pass.
    SetRenderPipeline(m_previous == this ? nullptr : m_previous);
    m_previous = nullptr;
    CurrentLightPass().kind = m_savedLightKind;
    // The states go back to fixed defaults, opaque with depth written and less-or-equal, not to
    // the values from before the pass.
    if (CRenderStateCache* c = Cache()) {
        c->SetTexture(0, nullptr);
        c->SetTexture(1, nullptr);
        c->SetColorWriteMask(true, true, true, true);
        c->SetAlphaBlendEnable(false);
        c->SetZWriteEnable(true);
        c->SetZFunc(D3DCMP_LESSEQUAL);
    }
    RenderPipelineMatCache().valid = false;
    // Mode and sub-pass number are cleared together, so a mode lasts for one pass and the next
    // IsActive does not pick up an old one.
    mode = 0;
    ModelFxSubPass() = 0;
    return true;
}

// With no current mesh piece the material is null, which the other overload accepts as input.
bool CModelFXRender::AcceptMaterial() {
    const sMeshPieceDraw* part = g_pCurrentMeshNode;
    return AcceptMaterial(part ? part->material : nullptr);
}

// Decides by mode whether a piece is drawn. An effect that is missing altogether mostly means yes:
// SetMaterial then uses neutral values, such as alpha 1 for a phantom.
bool CModelFXRender::AcceptMaterial(CMaterial* material) {
    CModelo* model = DrawnModel();
    switch (mode) {
    case MODELFXRENDER_GLOW:
        // If the set holds neither glow, the material glows by itself and passes. If it holds one,
        // a glow must be enabled, apply to this material and have an amount above zero.
        if (HasAvailable(model, MODELFX_GLOW_A) || HasAvailable(model, MODELFX_GLOW_B)) {
            for (int kind : {MODELFX_GLOW_B, MODELFX_GLOW_A}) {
                const CModelFXGlow* g = MatchingGlow(model, kind, material);
                if (g && g->Amount > 0)
                    return true;
            }
            return false;
        }
        return true;
    case MODELFXRENDER_PHANTOM_DEPTH:
    case MODELFXRENDER_PHANTOM_COLOR: {
        auto* p = Enabled<CModelFXPhantom>(model, MODELFX_PHANTOM);
        // Rejects when the effect is there and has faded to zero or below; a model without the
        // effect passes.
        return !(p && p->Amount <= 0);
    }
    case MODELFXRENDER_SELECTED: {
        auto* s = Enabled<CModelFXSelected>(model, MODELFX_SELECTED);
        return !(s && s->Material && s->Material != material);
    }
    case MODELFXRENDER_BOOKPAPERMASK: {
        // The paper-mask byte is the low byte of the material's spare word.
        const int paper = material ? (material->reserved16 & 0xFF) : 0;
        return paper >= 3 && paper <= 6;
    }
    default:
        return true;
    }
}

// Works in a fixed order: keys first, since the programs are looked up by them, then the programs,
// then the constants and textures written for those programs. The keys stay set afterwards for the
// transform and draw calls.
void CModelFXRender::SetMaterial(CMaterial* material) {
    if (!material)
        return;
    CRenderStateCache* c = Cache();
    ApplyGBufferCullAndStencil(material);
    CModelo* model = DrawnModel();
    auto* animMat = Enabled<CModelFXAnimMat>(model, MODELFX_ANIMMAT);
    // Parameter positions mean something different for each shader type, so a block is read with
    // the BLEND_ or PHANTOM_ positions only under these flags.
    const bool blendData = material->shaderType == SHADER_TYPE_BLEND && material->shaderData;
    const bool phantomData = material->shaderType == SHADER_TYPE_PHANTOM && material->shaderData;

    // 3: the vertex key
    const sMeshPieceDraw* part = g_pCurrentMeshNode;
    int vk = GetRenderPipelineVars().R_UseSkin == 2 && part && part->skinned ? 1 : 0;
    bool uvModifier = false, spider = false;
    if (mode == MODELFXRENDER_BLEND && blendData) {
        uvModifier = BoolParam(material, BLEND_UVMOD);
        spider = IntParam(material, BLEND_SHADER) == 1 && MV.RT_BlendSpiderBridgeDist > 0;
        vk += (uvModifier ? 4 : 0) + (spider ? 16 : 0);
    }
    // Adds the per-pixel bit, which the extruded phantom variant also requires: DrawIndexed adds 8
    // to this key.
    if (mode == MODELFXRENDER_PHANTOM_DEPTH || mode == MODELFXRENDER_PHANTOM_COLOR || mode == MODELFXRENDER_SELECTED)
        vk += 2;
    // The spider-bridge variant stands alone: other bits fall back to the default shader.
    if (spider && vk != 16) {
        // A skinned bridge piece arrives with 17, which is not built. Taking off 16 leaves 1,
        // which is, and clearing the flag also skips the bridge constants below. A UV modifier
        // stays in force.
        vk &= ~16;
        spider = false;
    }
    vertexKey = vk;

    // 4: the pixel key
    int pk = 0;
    if (mode == MODELFXRENDER_BOOKPAPERMASK) {
        pk = 0x800;
    } else {
        if (material->flags & MATF_ALPHA_TEST)
            pk |= 1;
        if (material->flags & MATF_TWO_SIDED)
            pk |= 2;
        switch (mode) {
        case MODELFXRENDER_BLEND:
            pk |= 0x100;
            if (material->flags & MATF_DECAL)
                pk |= 0x400;
            if (blendData && BoolParam(material, BLEND_VERTEXCOLOR))
                pk |= 0x200;
            break;
        case MODELFXRENDER_BURN:
            pk |= 0x10;
            break;
        case MODELFXRENDER_GLOW:
            pk |= 4;
            if ((material->flags & kGlowFlicker) == kGlowFlicker)
                pk |= 8;
            break;
        case MODELFXRENDER_PHANTOM_DEPTH:
            pk |= 0x20;
            break;
        case MODELFXRENDER_PHANTOM_COLOR:
            pk |= 0x20;
            // Bit 8 of the texture mask says that a bump map was found when the block was created.
            if (phantomData && (IntParam(material, PHANTOM_MASK) & 8))
                pk |= 0x80;
            break;
        case MODELFXRENDER_SELECTED: {
            pk |= 0x40;
            // With a parameter block the texture mask decides, and just for the G-buffer types;
            // without one it is enough that the bump slot holds a map.
            const bool bump = material->shaderData ? IsGBufferKind(material->shaderType) &&
                                                         (IntParam(material, 0) & 8) != 0
                                                   : material->maps[MAT_SLOT_BUMP] != nullptr;
            if (bump)
                pk |= 0x80;
            break;
        }
        default:
            break;
        }
    }
    pixelKey = pk;

    // 5: the vertex program and its constants
    ModelFXProgram* vp = vertexPrograms[vertexKey];
    // Binds the vertex stage alone. A key without a program gives null here, and the writes that
    // follow are then skipped.
    if (vp && c)
        c->SetShaderProgram(&vp->program, true, false);
    if (mode == MODELFXRENDER_BLEND && uvModifier) {
        // The offset is time multiplied by the scroll rate: a rate of 0.5 after 10 seconds gives
        // 5. Without the parameters the offset is 0 and the scale 1, which leaves the coordinates
        // unchanged.
        const float* scroll = Floats(material, BLEND_UVSCROLL, Render::MATPARAM_V2D);
        const float* scale = Floats(material, BLEND_UVSCALE, Render::MATPARAM_V2D);
        const float t = float(Now());
        float v[4] = {scroll ? t * scroll[0] : 0, scroll ? t * scroll[1] : 0, scale ? scale[0] : 1,
                      scale ? scale[1] : 1};
        Write(vp, MFX_UVMODIFIER, v);
    }
    if (spider) {
        const float* cp = GetSceneSettingVars().VegetationCharPos;
        // The point is taken 112 units below the character position in y.
        V3D p(cp[0], cp[1] - 112.0f, cp[2]);
        if (model && c) {
            M4D inverse;
            V3D q;
            // Brings the point from world space into the model's own space. If the matrix has no
            // inverse, the world position is used as it is.
            if (M4DInverseAffine(&inverse, c->Transform(RT_WORLD)) && M4DTransformPoint(&q, p, inverse))
                p = q;
        }
        float v[4] = {p.x, p.y, p.z, MV.RT_BlendSpiderBridgeDist};
        Write(vp, MFX_VSPARAMS1, v);
    }

    // 6: the pixel program
    ModelFXProgram* pp = pixelPrograms[pixelKey];
    if (pp && c)
        c->SetShaderProgram(&pp->program, false, true);
    {
        const V3D cam = GetCameraPosition();
        float v[4] = {cam.x, cam.y, cam.z, 1};
        Write(pp, MFX_CAMERAPOSPS, v);
    }
    // Blend mode 2 replaces this value with 1 further down, so the constant is written after the
    // switch.
    float renderMult = RenderMultiplier;

    // 7: per mode
    switch (mode) {
    case MODELFXRENDER_BLEND: {
        CMapaMat* diffuse = blendData ? MapOr(material, BLEND_DIFFUSE, MAT_SLOT_DIFFUSE) : material->maps[MAT_SLOT_DIFFUSE];
        if (diffuse && diffuse->animation && animMat) {
            CTextureFrameAnim* a = diffuse->animation;
            const int count = a->frameCount;
            // Position selects the frame as a fraction of the whole: with 8 frames, 0.5 gives
            // frame 4, and 1.0 gives 8, which is held to 7. An empty animation yields frame 0.
            float f = std::floor(float(count) * animMat->Position);
            f = std::min(std::max(f, 0.0f), float(std::max(count - 1, 0)));
            // Paused so that the frame set here stays and the animation does not run on by its own
            // clock.
            a->Pause();
            a->SetFrame(int(f));
        }
        float color[4] = {1, 1, 1, 1};
        if (const float* mc = Floats(material, BLEND_COLOR, Render::MATPARAM_COLOR))
            std::copy(mc, mc + 4, color);
        if (auto* b = Enabled<CModelFXBlend>(model, MODELFX_BLEND)) {
            float tint[4];
            Unpack(b->Color, tint);
            // The effect's colour multiplies the material's, alpha included, so white at full
            // alpha changes nothing.
            for (int i = 0; i < 4; ++i)
                color[i] *= tint[i];
        }
        Write(pp, MFX_COLOR, color);
        SetMaterialTextureStage(0, diffuse);
        // Scrolling carries the coordinates beyond 0..1, so the addressing of stage 0 is set for
        // this case, after the texture is bound.
        if (uvModifier && c)
            c->SetSamplerAddressUV(0, 1, 1);
        if (c) {
            // A mode outside the table draws opaque: nothing indexes with it.
            switch (blendData ? IntParam(material, BLEND_MODE) : 1) {
            case 0:
                c->SetBlendFunc(BLEND_SRCALPHA, BLEND_ONE);
                break;
            case 1:
                c->SetBlendFunc(BLEND_SRCALPHA, BLEND_INVSRCALPHA);
                break;
            case 2:
                // These factors give source x target + target x source, that is 2 x source x
                // target: a source of 0.5 leaves the picture alone and 1 doubles it. The target
                // already carries the render multiplier, so it is set to 1 here and not applied
                // again.
                c->SetBlendFunc(BLEND_DESTCOLOR, BLEND_SRCCOLOR);
                renderMult = 1;
                break;
            default:
                c->SetBlendFunc(BLEND_ONE, BLEND_ZERO);
                break;
            }
        } else if (blendData && IntParam(material, BLEND_MODE) == 2) {
            renderMult = 1;
        }
        break;
    }
    case MODELFXRENDER_BURN: {
        auto* burn = Enabled<CModelFXBurn>(model, MODELFX_BURN);
        if (!burn)
            break;
        float color[4] = {float((burn->Color >> 16) & 0xFF) * RenderMultiplier / 255.0f,
                          float((burn->Color >> 8) & 0xFF) * RenderMultiplier / 255.0f,
                          float(burn->Color & 0xFF) * RenderMultiplier / 255.0f, 1};
        Write(pp, MFX_COLOR, color);
        float alpha[4] = {burn->Amount, burn->Amount, burn->Amount, burn->Amount};
        Write(pp, MFX_ALPHA, alpha);
        // The block need not be checked: MapOr copes with a missing one and takes the material's
        // own diffuse map.
        const bool g = material->shaderType >= SHADER_TYPE_STANDARD && material->shaderType <= SHADER_TYPE_WRINKLES;
        SetMaterialTextureStage(0, g ? MapOr(material, 1, MAT_SLOT_DIFFUSE) : material->maps[MAT_SLOT_DIFFUSE]);
        CMaterial* noise = GetDefaultMaterial(kNoiseVolume);
        SetMaterialTextureStage(2, noise ? noise->maps[MAT_SLOT_DIFFUSE] : nullptr);
        break;
    }
    case MODELFXRENDER_GLOW: {
        const bool withParams = (material->shaderType == SHADER_TYPE_STANDARD ||
                                 material->shaderType == SHADER_TYPE_MULTITEXTURE) &&
                                material->shaderData;
        CMapaMat* glow = withParams ? MapOr(material, 5, MAT_SLOT_GLOW) : material->maps[MAT_SLOT_GLOW];
        float amount = 1;
        if (HasAvailable(model, MODELFX_GLOW_A) || HasAvailable(model, MODELFX_GLOW_B)) {
            // Once the model's set has a glow, nothing shines unless an enabled one matches this
            // material. The first kind is read last and so wins: with 0.3 from B and 0.8 from A
            // the amount is 0.8.
            amount = 0;
            if (const CModelFXGlow* b = MatchingGlow(model, MODELFX_GLOW_B, material))
                amount = b->Amount;
            if (const CModelFXGlow* a = MatchingGlow(model, MODELFX_GLOW_A, material))
                amount = a->Amount;
        }
        float color[4] = {0, 0, 0, 1};
        if (material->shaderType == SHADER_TYPE_MULTITEXTURE) {
            color[0] = 1;
            color[3] = 0;
        }
        Write(pp, MFX_COLOR, color);
        const MaterialShaderVars& sv = GetMaterialShaderVars();
        // Kept as the plain effect amount; the limit, the glow setting and the render multiplier
        // go into the shader's value alone.
        glowAmount = amount;
        const float a = amount * sv.R_GlowLimit * sv.R_Glow * RenderMultiplier;
        float alpha[4] = {a, a, a, a};
        Write(pp, MFX_ALPHA, alpha);
        SetMaterialTextureStage(0, glow);
        if (pixelKey & 8) {
            CMaterial* noise = GetDefaultMaterial(kNoiseVolume);
            SetMaterialTextureStage(2, noise ? noise->maps[MAT_SLOT_DIFFUSE] : nullptr);
            const float* f = model && model->modelGroup == MODEL_GROUP_CHARACTER ? MV.RT_GlowFlickParamsC
                                                                                 : MV.RT_GlowFlickParams;
            // The first value is a speed multiplied by time, so 2 after 10 seconds gives 20. The
            // last two are capped at 0.25 and 2, whatever the variable holds.
            float params[4] = {f[0] * float(Now()), f[1], std::min(f[2], 0.25f), std::min(f[3], 2.0f)};
            Write(pp, MFX_PARAMS1, params);
        }
        break;
    }
    case MODELFXRENDER_PHANTOM_DEPTH:
    case MODELFXRENDER_PHANTOM_COLOR: {
        CMapaMat* diffuse = phantomData ? MapOr(material, PHANTOM_DIFFUSE, MAT_SLOT_DIFFUSE) : material->maps[MAT_SLOT_DIFFUSE];
        CMapaMat* bump = phantomData ? MapOr(material, PHANTOM_BUMP, MAT_SLOT_BUMP) : material->maps[MAT_SLOT_BUMP];
        auto* ph = Enabled<CModelFXPhantom>(model, MODELFX_PHANTOM);
        const float a = ph ? ph->Amount : 1.0f;
        float alpha[4] = {a, a, a, a};
        Write(pp, MFX_ALPHA, alpha);
        // Inner and edge colours carry their exponent in the fourth place, hence the copies of
        // three floats below. The values here serve materials without phantom data and match the
        // defaults of CreateModelFXMaterialShader.
        float color[4] = {0, 0, 0, 1}, inner[4] = {1, 1, 1, 4}, edge[4] = {2, 2, 2, 3};
        if (const float* mc = Floats(material, PHANTOM_COLOR, Render::MATPARAM_COLOR))
            std::copy(mc, mc + 4, color);
        if (const float* ic = Floats(material, PHANTOM_INNER, Render::MATPARAM_COLOR))
            std::copy(ic, ic + 3, inner);
        if (const float* ec = Floats(material, PHANTOM_EDGE, Render::MATPARAM_COLOR))
            std::copy(ec, ec + 3, edge);
        if (phantomData) {
            inner[3] = FloatParam(material, PHANTOM_INNEREXP);
            edge[3] = FloatParam(material, PHANTOM_EDGEEXP);
        }
        Write(pp, MFX_COLOR, color);
        Write(pp, MFX_PARAMS1, inner);
        Write(pp, MFX_PARAMS2, edge);
        SetMaterialTextureStage(0, diffuse);
        SetMaterialTextureStage(1, bump);
        break;
    }
    case MODELFXRENDER_SELECTED: {
        const bool g = IsGBufferKind(material->shaderType) && material->shaderData;
        CMapaMat* diffuse = g ? MapOr(material, 1, MAT_SLOT_DIFFUSE) : material->maps[MAT_SLOT_DIFFUSE];
        CMapaMat* bump = g ? MapOr(material, 2, MAT_SLOT_BUMP) : material->maps[MAT_SLOT_BUMP];
        auto* s = Enabled<CModelFXSelected>(model, MODELFX_SELECTED);
        if (s) {
            float color[4] = {0, 0, 0, 1};
            if (!s->Material || s->Material == material) {
                Unpack(s->Color, color);
                // The colour's alpha byte travels in the second value of the first parameter
                // vector, so alpha here is simply 1. The angle is passed as cosine and sine.
                color[3] = 1;
            }
            Write(pp, MFX_COLOR, color);
            float params1[4] = {float(Now()), float((s->Color >> 24) & 0xFF) / 255.0f, std::cos(s->Angle),
                                std::sin(s->Angle)};
            Write(pp, MFX_PARAMS1, params1);
            Write(pp, MFX_PARAMS2, s->Params);
        }
        SetMaterialTextureStage(0, diffuse);
        if (pixelKey & 0x80)
            SetMaterialTextureStage(1, bump);
        break;
    }
    default:
        break;
    }

    // 8
    float mult[4] = {renderMult, renderMult, renderMult, 1};
    Write(pp, MFX_RENDERMULT, mult);
}

void CModelFXRender::SetObjectConstants(int boneCount, const float* bones) {
    // The mask keeps the index inside the 32 entries; an unbuilt key still gives null and is
    // skipped.
    ModelFXProgram* v = vertexPrograms[vertexKey & 31];
    if (v && bones && boneCount > 0)
        SetShaderBoneConstants(&v->program, v->handles[MFX_BONES], boneCount, bones);
}

// Writes to the program of the current vertexKey, so whoever switches programs must change the key
// before calling this, as DrawIndexed does.
void CModelFXRender::ApplyTransforms() {
    ModelFXProgram* v = vertexPrograms[vertexKey & 31];
    if (v)
        SetShaderTransformConstants(&v->program, &v->handles[MFX_WORLD], nullptr, &v->handles[MFX_WORLDVIEW],
                                    &v->handles[MFX_WORLDVIEWPROJ], &v->handles[MFX_CAMERAPOS]);
}

// A phantom with an extrusion is drawn twice in the colour pass: first the displaced copy, then
// the model itself. Everything else goes straight to the base class.
void CModelFXRender::DrawIndexed(CVertexBufferD3D* vertexBuffer, CIndexBufferD3D* indexBuffer, uint32_t vertexFormat,
                                 uint32_t stride, int32_t baseVertex, uint32_t vertexCount, uint32_t startIndex,
                                 uint32_t primitiveCount) {
    auto* ph = mode == MODELFXRENDER_PHANTOM_COLOR ? Enabled<CModelFXPhantom>(DrawnModel(), MODELFX_PHANTOM) : nullptr;
    CRenderStateCache* c = Cache();
    // Adds the extrude bit: phantom key 2 becomes 10, and the skinned 3 becomes 11, both of which
    // are built.
    const int extruded = vertexKey + 8;
    if (ph && c && extruded < 32 && vertexPrograms[extruded] &&
        (std::fabs(ph->Extrude[0]) > 0.01f || std::fabs(ph->Extrude[1]) > 0.01f || std::fabs(ph->Extrude[2]) > 0.01f)) {
        const int saved = vertexKey;
        ModelFXProgram* v = vertexPrograms[extruded];
        // The displaced copy does not lie at the depth the phantom depth pass wrote, so an equal
        // test would reject it.
        c->SetZFunc(D3DCMP_LESSEQUAL);
        c->SetShaderProgram(&v->program, true, false);
        // Changed before ApplyTransforms, which would otherwise write the matrices through the
        // handles of the plain program.
        vertexKey = extruded;
        ApplyTransforms();
        const float* e = ph->Extrude;
        // The fourth value is the length of the displacement: 3, 4, 0 gives 5.
        float params[4] = {e[0], e[1], e[2], std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2])};
        Write(v, MFX_VSPARAMS1, params);
        CRenderPipeline::DrawIndexed(vertexBuffer, indexBuffer, vertexFormat, stride, baseVertex, vertexCount,
                                     startIndex, primitiveCount);
        // Key, program, transforms and the equal depth test all go back before the plain draw
        // below, which needs the states of the phantom colour pass.
        vertexKey = saved;
        if (vertexPrograms[saved])
            c->SetShaderProgram(&vertexPrograms[saved]->program, true, false);
        ApplyTransforms();
        c->SetZFunc(D3DCMP_EQUAL);
    }
    CRenderPipeline::DrawIndexed(vertexBuffer, indexBuffer, vertexFormat, stride, baseVertex, vertexCount, startIndex,
                                 primitiveCount);
}

} // namespace RT

// Any type other than phantom gets the blend table. An existing block is deleted and built again,
// so pointers into the old one become invalid. True is also returned when there is nothing to do.
bool CreateModelFXMaterialShader(CMaterial* material) {
    if (!material || MV.RT_ModelFXRender == 0)
        return true;
    const bool phantom = material->shaderType == SHADER_TYPE_PHANTOM;
    delete material->shaderData;
    material->shaderData = new CMaterialShader(phantom ? kPhantomParams : kBlendParams);
    CMaterialShader* block = material->shaderData;
    if (phantom) {
        auto color = [block](int i, float r, float g, float b, float a) {
            if (auto* p = static_cast<Render::CMatParamColor*>(block->GetParam(i)))
                p->Set(r, g, b, a);
        };
        // Defaults are set before the preset is loaded, so values from the preset replace them.
        // The alpha of the inner and edge colours is not used by SetMaterial, which puts the
        // exponents there.
        color(PHANTOM_COLOR, 0, 0, 0, 1);
        color(PHANTOM_INNER, 1, 1, 1, 0);
        color(PHANTOM_EDGE, 2, 2, 2, 0);
        if (auto* p = static_cast<Render::CMatParamFloat*>(block->GetParam(PHANTOM_INNEREXP)))
            p->value[0] = 4.0f;
        if (auto* p = static_cast<Render::CMatParamFloat*>(block->GetParam(PHANTOM_EDGEEXP)))
            p->value[0] = 3.0f;
    }
    const char* preset = material->presetName.c_str();
    if (preset && *preset)
        block->LoadPreset(material->GetTextureName(MAT_SLOT_DIFFUSE), material->shaderTypeName.c_str(), preset);
    CShaderTexture base;
    base.CopyFrom(material->shaderTextures[0]);
    // Without a shader texture name of its own the material's diffuse texture serves as the base
    // for the map names.
    if (!base.name.c_str() || !*base.name.c_str()) {
        const char* diffuse = material->GetTextureName(MAT_SLOT_DIFFUSE);
        if (diffuse)
            base.name = diffuse;
    }
    // The numbers are positions in the parameter table: diffuse at 1 and, for a phantom, bump at
    // 2; -1 stands for a map this type does not have. The returned mask is stored in parameter 0,
    // where SetMaterial looks for the bump bit.
    const uint32_t mask = block->BuildTextureNames(&base, 1, phantom ? 2 : -1, -1, -1, -1, -1);
    if (auto* p = static_cast<Render::CMatParamInt*>(Param(material, 0, Render::MATPARAM_INT)))
        p->value[0] = int32_t(mask);
    return true;
}

// The maps are released before the block that holds them is deleted. Position 2 is a map for
// phantoms only; in the blend table it is the blend mode. The pointer is cleared, so a second call
// does nothing.
void DestroyModelFXMaterialShader(CMaterial* material) {
    if (!material || MV.RT_ModelFXRender == 0 || !material->shaderData)
        return;
    material->shaderData->ReleaseMap(1);
    if (material->shaderType == SHADER_TYPE_PHANTOM)
        material->shaderData->ReleaseMap(2);
    delete material->shaderData;
    material->shaderData = nullptr;
}

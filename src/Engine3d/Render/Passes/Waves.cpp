/*
 * Draws water, glass and mist surfaces as a render pipeline that takes over from the one installed
 * before it. IsActive installs it, BeginPass prepares the targets, samplers and shadow mode of a
 * pass, SetMaterial picks programs by feature key and fills their constants, and Render puts back
 * the former pipeline and shadow mode. Vertex programs are built in Create, pixel programs on
 * first use. The material side builds a parameter block from one of three name tables, and
 * SetMaterial later looks the values up by those same names. The vertex key, the shared material
 * cache and the shadow map's index carry state between the calls.
 */
#include "Engine3d/Render/Passes/Waves.h"

#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/D3DApp.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShader.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/Passes/BlendCodes.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/Passes/LightPasses.h"
#include "Engine3d/Render/Passes/Reflection.h"
#include "Engine3d/Render/Passes/ShadowMap.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/RenderTarget.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The code here reads its settings from WV; WVD is touched just by the two registrations below, as
// their second pointer.
WavesVars WV;
WavesVars WVD;
cIGvar RT_WavesGvar("RT_Waves", &WV.RT_Waves, &WVD.RT_Waves, 0, "Init Waves (0/1)");
cIGvar RT_WavesDebugColorGvar("RT_WavesDebugColor", &WV.RT_WavesDebugColor, &WVD.RT_WavesDebugColor, 0,
                              "Waves Debug Color (0/1)");

uint32_t FloatWord(float f) {
    uint32_t w;
    std::memcpy(&w, &f, sizeof(w));
    return w;
}

#define MAP(name) {name, Render::MATPARAM_MAPAMAT, {0, 0, 0, 1}, nullptr, nullptr}
#define COLOR(name) {name, Render::MATPARAM_COLOR, {0, 0, 0, 1}, nullptr, nullptr}
#define BOOL(name) {name, Render::MATPARAM_BOOL, {0, 1, 1, 1}, nullptr, nullptr}
// Low bound, high bound and step are stored as float bits in that order. Integer arguments are
// first converted by FloatWord's float parameter, so -50 is stored as 0xC2480000.
#define NUM(name, kind, lo, hi, step)                                                                                 \
    {name, kind, {FloatWord(lo), FloatWord(hi), FloatWord(step), 1}, nullptr, nullptr}

// SetMaterial and LoadMap find these entries by string. A name changed here but not there raises
// no error: the value reads as zero and the map is taken as missing. The entry with a null name
// ends the table.
const Render::MatParamDesc kWavesParams[] = {
    MAP("BumpMap"),
    MAP("EnvMap"),
    NUM("UVScroll", Render::MATPARAM_V2D, -50, 50, 0.01f),
    NUM("UVScale", Render::MATPARAM_V2D, 0, 50, 0.1f),
    MAP("FoamMap"),
    MAP("FallMap"),
    COLOR("DeepColor"),
    COLOR("ShallowColor"),
    COLOR("ReflectionColor"),
    NUM("ReflectionGloss", Render::MATPARAM_FLOAT, 0, 4096, 1),
    COLOR("EnvColor"),
    NUM("FresnelBias", Render::MATPARAM_FLOAT, 0, 10, 0.05f),
    NUM("FresnelPower", Render::MATPARAM_FLOAT, 0, 128, 0.05f),
    NUM("RippleScale", Render::MATPARAM_FLOAT4, 0, 100, 0.1f),
    NUM("BumpFPS", Render::MATPARAM_FLOAT, 0, 100, 1),
    NUM("BumpSpeed", Render::MATPARAM_V3D, -8, 8, 0.01f),
    NUM("BumpScale", Render::MATPARAM_V3D, -8, 8, 0.01f),
    NUM("DeformationScale", Render::MATPARAM_FLOAT, 0, 1, 0.01f),
    NUM("NormalScale", Render::MATPARAM_FLOAT, 0, 1, 0.01f),
    NUM("Alpha", Render::MATPARAM_FLOAT, 0, 1, 0.02f),
    BOOL("VColorMask"),
    NUM("ReflectionPlane", Render::MATPARAM_FLOAT4, -100000, 100000, 1),
    NUM("GradientDist", Render::MATPARAM_FLOAT, 0, 5000, 1),
    {nullptr, 0, {}, nullptr, nullptr},
};

// Glass has one Color where the water table has a deep and a shallow one, and lacks the foam,
// ripple and bump animation entries, so SetMaterial must not count on those for glass.
const Render::MatParamDesc kGlassParams[] = {
    MAP("BumpMap"),
    MAP("EnvMap"),
    NUM("UVScroll", Render::MATPARAM_V2D, -50, 50, 0.01f),
    NUM("UVScale", Render::MATPARAM_V2D, 0, 50, 0.1f),
    COLOR("Color"),
    COLOR("ReflectionColor"),
    NUM("ReflectionGloss", Render::MATPARAM_FLOAT, 0, 4096, 1),
    COLOR("EnvColor"),
    NUM("DeformationScale", Render::MATPARAM_FLOAT, 0, 1, 0.01f),
    NUM("NormalScale", Render::MATPARAM_FLOAT, 0, 1, 0.01f),
    NUM("Alpha", Render::MATPARAM_FLOAT, 0, 1, 0.02f),
    BOOL("VColorMask"),
    NUM("ReflectionPlane", Render::MATPARAM_FLOAT4, -100000, 100000, 1),
    NUM("GradientDist", Render::MATPARAM_FLOAT, 0, 500, 1),
    {nullptr, 0, {}, nullptr, nullptr},
};

// Mist has no reflection entries, in line with the key rules, which refuse mist together with
// reflection.
const Render::MatParamDesc kMistParams[] = {
    MAP("MistMap"),
    MAP("DeformationMap"),
    NUM("UVScroll", Render::MATPARAM_V2D, -50, 50, 0.01f),
    NUM("UVScale", Render::MATPARAM_V2D, 0, 50, 0.1f),
    COLOR("Color"),
    NUM("BumpSpeed", Render::MATPARAM_V3D, -4, 4, 0.01f),
    NUM("BumpScale", Render::MATPARAM_V3D, -4, 4, 0.01f),
    NUM("DeformationScale", Render::MATPARAM_FLOAT, 0, 5, 0.01f),
    NUM("Alpha", Render::MATPARAM_FLOAT, 0, 1, 0.02f),
    BOOL("VColorMask"),
    NUM("GradientDist", Render::MATPARAM_FLOAT, 0, 500, 1),
    {nullptr, 0, {}, nullptr, nullptr},
};

#undef MAP
#undef COLOR
#undef BOOL
#undef NUM

// Indices for GetDefaultMaterial, whose diffuse map stands in for a missing one.
enum { kWhite = 0, kBlack = 1, kNormal = 5 };

CRenderStateCache* Cache() {
    return g_pRenderStateCache;
}

// Null for a null material, a material without a parameter block or an unknown name, so the
// readers below need no checks of their own.
Render::CMatParam* Param(const CMaterial* m, const char* name) {
    return m && m->shaderData ? m->shaderData->FindParam(name) : nullptr;
}

// The parameter's first n floats, zeros where it is missing or shorter.
void Floats(const CMaterial* m, const char* name, float out[4], int n = 4) {
    // All four floats are cleared whatever n is, so the caller's array must hold four even when it
    // asks for one.
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    Render::CMatParam* p = Param(m, name);
    // Maps and booleans do not hold float data, so they read as zeros too.
    if (!p || !p->GetData() || p->GetType() == Render::MATPARAM_MAPAMAT || p->GetType() == Render::MATPARAM_BOOL)
        return;
    // The copy is held to the smallest of n, the parameter's own size and four. A 12-byte
    // parameter read with n = 4 gives three floats and leaves out[3] at 0.
    const int have = p->GetSize() / int(sizeof(float));
    std::memcpy(out, p->GetData(), sizeof(float) * size_t(std::min(n, std::min(have, 4))));
}

float Float(const CMaterial* m, const char* name) {
    float v[4];
    Floats(m, name, v, 1);
    return v[0];
}

bool Bool(const CMaterial* m, const char* name) {
    Render::CMatParam* p = Param(m, name);
    // The type test comes before the byte is read, so a parameter of another type counts as false.
    return p && p->GetType() == Render::MATPARAM_BOOL && *static_cast<const uint8_t*>(p->GetData()) != 0;
}

CMapaMat* Map(const CMaterial* m, const char* name) {
    Render::CMatParam* p = Param(m, name);
    if (!p || p->GetType() != Render::MATPARAM_MAPAMAT)
        return nullptr;
    CMapaMat* map = &static_cast<Render::CMatParamMapaMat*>(p)->map;
    // An unset name or a file already known to be missing counts as no map, which lets BindMap
    // fall back to the default.
    return map->name.c_str() && *map->name.c_str() && map->state != CMapaMat::STATE_NOT_FOUND ? map : nullptr;
}

CMapaMat* DefaultMap(int index) {
    CMaterial* m = GetDefaultMaterial(index);
    return m ? m->maps[MAT_SLOT_DIFFUSE] : nullptr;
}

// A missing map binds its slot's stand-in.
void BindMap(int slot, CMapaMat* map, int fallback) {
    SetMaterialTextureStage(slot, map ? map : DefaultMap(fallback));
}

void SetVector(const CShaderConstant& h, float x, float y, float z, float w) {
    // A handle with a zero stage is skipped, so SetMaterial can set constants without testing
    // which of them a given program has.
    if (!h.stage)
        return;
    const float v[4] = {x, y, z, w};
    SetShaderConstantVector(h, v);
}

void SetVector(const CShaderConstant& h, const float v[4]) {
    if (h.stage)
        SetShaderConstantVector(h, v);
}

float EngineTime() {
    CD3DApplication* app = GetD3DApplication();
    return app ? app->Time() : 0.0f;
}

const char* KindDefine(uint32_t kindBit) {
    // Whatever is neither waves nor glass is treated as mist, the same rule SetMaterial uses.
    return kindBit == RT::WPK_WAVES ? "WAVES;" : kindBit == RT::WPK_GLASS ? "GLASS;" : "MIST;";
}

// Loads the file already named in the block's map parameter. It stops at the first match, and an
// empty name loads nothing.
void LoadMap(CMaterialShader* block, const char* name, int kind) {
    for (int i = 0; i < block->count; ++i) {
        Render::CMatParam* p = block->GetParam(i);
        if (!p || !p->desc || std::strcmp(p->desc->name, name) != 0 || p->GetType() != Render::MATPARAM_MAPAMAT)
            continue;
        CMapaMat& map = static_cast<Render::CMatParamMapaMat*>(p)->map;
        // The text is copied so that the pointer given to SetMapParam does not depend on map.name,
        // which belongs to the very parameter being set.
        const std::string file = map.name.c_str() ? map.name.c_str() : "";
        if (!file.empty())
            block->SetMapParam(i, nullptr, file.c_str(), kind, nullptr, 0);
        return;
    }
}

// A name the block does not have is passed over, so the caller can hand in the names of all three
// kinds.
void ReleaseMapNamed(CMaterialShader* block, const char* name) {
    for (int i = 0; i < block->count; ++i) {
        Render::CMatParam* p = block->GetParam(i);
        if (p && p->desc && std::strcmp(p->desc->name, name) == 0)
            block->ReleaseMap(i);
    }
}

} // namespace

WavesVars& GetWavesVars() {
    return WV;
}

namespace RT {

// States which feature combinations may be built. Create stores the answers in m_valid, and
// PixelProgram refuses the rest, so a new feature bit needs its rule here as well as its define in
// WavesPixelDefines.
bool WavesPixelKeyBuilt(uint32_t key) {
    if (key == 0 || key > 255)
        return false;
    const uint32_t kind = key & 7;
    // Debug colour is valid alone and not with a kind or feature bit, which is why SetMaterial
    // replaces the whole key for it instead of adding the bit.
    if (key & WPK_DEBUGCOLOR)
        return key == WPK_DEBUGCOLOR;
    // The comparison is with whole values, so a key with two kinds set fails just as one with none
    // does.
    if (kind != WPK_WAVES && kind != WPK_GLASS && kind != WPK_MIST)
        return false;
    if ((key & WPK_NORMAL_SHADOWMAP) && (key & WPK_SPLIT_SHADOWMAP))
        return false;
    if ((key & WPK_MIST) && (key & WPK_REFLECTION))
        return false;
    return true;
}

// The text depends on the current shadow-map settings as well as the key. A program already built
// keeps the settings it was built with until FreePrograms drops it. A water key with split
// shadows, three cascades and a depth setting other than 1 gives
// WAVES;SPLIT_SHADOWMAP;SPLIT_SHADOWMAP_3;.
std::string WavesPixelDefines(uint32_t key) {
    std::string d;
    if (key & WPK_WAVES)
        d += "WAVES;";
    if (key & WPK_GLASS)
        d += "GLASS;";
    if (key & WPK_MIST)
        d += "MIST;";
    if (GetShadowMapVars().R_ShadowMapsDepth == 1)
        d += "DEPTH_SHADOWMAP;";
    if (key & WPK_NORMAL_SHADOWMAP)
        d += "NORMAL_SHADOWMAP;";
    if (key & WPK_SPLIT_SHADOWMAP) {
        d += "SPLIT_SHADOWMAP;";
        d += "SPLIT_SHADOWMAP_" + std::to_string(GetShadowMapVars().R_ShadowMapsCascades) + ";";
    }
    if (key & WPK_VCOLOR_MASK)
        d += "VCOLOR_MASK;";
    if (key & WPK_REFLECTION)
        d += "REFLECTION;";
    if (key & WPK_DEBUGCOLOR)
        d += "DEBUGCOLOR;";
    return d;
}

// Turns a fade distance into its reciprocal: 200 gives 0.005. Zero or a negative value, which
// includes a missing parameter, gives 0.05, the same as a distance of 20, and avoids the division
// by zero.
float WavesGradientDist(float distance) {
    return distance > 0.0f ? 1.0f / distance : 0.05f;
}

// Splits time into a frame index and the fraction towards the next frame. With t = 2.35, 10 frames
// a second and 16 frames, N is 23.5, the remainder 7.5, so the frame is 7 and the phase 0.5. A
// rate of zero or less runs at 10, and a frame count below 1 counts as 1.
void WavesBumpFrame(float t, float bumpFPS, int frameCount, int* frame, float* phase) {
    const float n = float(frameCount < 1 ? 1 : frameCount);
    const float N = t * (bumpFPS > 0.0f ? bumpFPS : 10.0f);
    // Truncation goes towards zero, so a negative time leaves a negative remainder. That, and a
    // result that is not finite, becomes 0 below, before the conversion to int, which would be
    // undefined for NaN.
    float r = N - n * std::trunc(N / n);
    if (!std::isfinite(r) || r < 0.0f)
        r = 0.0f;
    int f = int(r);
    // Guards the array end in case float rounding brings the remainder up to n itself.
    if (f >= int(n))
        f = int(n) - 1;
    *frame = f;
    *phase = r - float(f);
}

CWaves* GetWaves() {
    // The cast is unchecked: frame slot 62 must hold a CWaves or nothing.
    return g_pRenderFrame ? static_cast<CWaves*>(g_pRenderFrame->GetEffect(62)) : nullptr;
}

CWaves::~CWaves() {
    FreePrograms();
    // Without this the global pipeline pointer would still name the destroyed object if it dies
    // between IsActive and Render.
    if (GetRenderPipeline() == this)
        SetRenderPipeline(nullptr);
}

// Drops all programs and forgets which pixel keys were tried, so that keys whose build failed get
// another attempt after the next Create.
void CWaves::FreePrograms() {
    CRenderStateCache* c = Cache();
    auto unbind = [&](CShaderProgram* p) {
        // The state cache remembers programs by pointer, so one that is still bound has to be
        // unbound before it is deleted. The call clears the vertex and the pixel program together.
        if (c && (c->GetVertexProgram() == p || c->GetPixelProgram() == p))
            c->SetShaderProgram(nullptr, true, true);
    };
    for (WavesVertexProgram*& p : vertexPrograms) {
        if (p)
            unbind(&p->program);
        delete p;
        p = nullptr;
    }
    for (WavesPixelProgram*& p : pixelPrograms) {
        if (p)
            unbind(&p->program);
        delete p;
        p = nullptr;
    }
    std::memset(m_tried, 0, sizeof(m_tried));
}

bool CWaves::Create() {
    // When the device keeps its objects, Release has freed nothing, and a filled slot 1 stands for
    // the whole set. Otherwise everything is dropped and built again.
    if (DeviceKeepsObjects() && vertexPrograms[1])
        return true;
    FreePrograms();
    for (uint32_t key : {WPK_WAVES, WPK_GLASS, WPK_MIST}) {
        auto* v = new WavesVertexProgram;
        if (!v->program.CreateShader("RenderEffect/Waves", KindDefine(key), "MainVS", nullptr, nullptr, nullptr))
            DebugPrintf("ERROR : RTWaves: vertex program %u does not build\n", key);
        v->program.GetVSConstant("World", &v->world);
        v->program.GetVSConstant("WorldView", &v->worldView);
        v->program.GetVSConstant("WorldViewProj", &v->worldViewProj);
        v->program.GetVSConstant("CameraPos", &v->cameraPos);
        v->program.GetVSConstant("Bones", &v->bones);
        v->program.GetVSConstant("WaveDuDv", &v->waveDuDv);
        v->program.GetVSConstant("FrameTime", &v->frameTime);
        v->program.GetVSConstant("BumpSpeed", &v->bumpSpeed);
        v->program.GetVSConstant("BumpScale", &v->bumpScale);
        // The constant tables go only after the last handle has been looked up; a new
        // GetVSConstant belongs above this line.
        v->program.ReleaseConstantTables();
        vertexPrograms[key] = v;
    }
    // Pixel keys are only marked here. Their programs are compiled by PixelProgram when a surface
    // first needs them.
    for (uint32_t key = 0; key < 256; ++key)
        m_valid[key] = WavesPixelKeyBuilt(key);
    return true;
}

bool CWaves::Release() {
    if (!DeviceKeepsObjects())
        FreePrograms();
    return true;
}

int CWaves::ValidVertexKeys() const {
    int n = 0;
    for (const WavesVertexProgram* p : vertexPrograms)
        n += p ? 1 : 0;
    return n;
}

// Counts the keys that may be built, not the programs that exist so far.
int CWaves::ValidPixelKeys() const {
    int n = 0;
    for (bool v : m_valid)
        n += v ? 1 : 0;
    return n;
}

// Returns the program of a key, building it on first use. Null means the key is outside the
// allowed set or its build failed, and the caller must then skip the pixel setup.
WavesPixelProgram* CWaves::PixelProgram(uint32_t key) {
    if (key > 255 || !m_valid[key])
        return nullptr;
    if (m_tried[key])
        return pixelPrograms[key];
    // Set before the build, so a key that fails is not compiled again for each surface: later
    // calls return the null left in its slot.
    m_tried[key] = true;
    auto* p = new WavesPixelProgram;
    if (!p->program.CreateShader("RenderEffect/Waves", WavesPixelDefines(key).c_str(), nullptr, "MainPS", nullptr,
                                 nullptr)) {
        DebugPrintf("ERROR : RTWaves: pixel program 0x%X does not build\n", key);
        delete p;
        return nullptr;
    }
    // Names and handles are paired by position and the loop runs over the length of the names, so
    // an entry must be added to both lists at the same place.
    static const char* const names[] = {
        "CameraPosPS",   "DepthPlanes",     "RenderMult",   "ShadowMap_Mat",   "ShadowMap_Size",
        "ShadowMap_Params", "ShadowMap_SplitDist", "ShadowMap_MatSplit", "LightPos", "FramePhase",
        "deepColor",     "shallowColor",    "reflectionColor", "reflectionGloss", "envColor",
        "Fresnel",       "RippleScale",     "DeformationScale", "NormalScale", "Alpha",
        "GradientDist"};
    CShaderConstant* handles[] = {&p->cameraPosPS,     &p->depthPlanes,     &p->renderMult,     &p->shadowMat,
                                  &p->shadowSize,      &p->shadowParams,    &p->shadowSplitDist, &p->shadowMatSplit,
                                  &p->lightPos,        &p->framePhase,      &p->deepColor,      &p->shallowColor,
                                  &p->reflectionColor, &p->reflectionGloss, &p->envColor,       &p->fresnel,
                                  &p->rippleScale,     &p->deformationScale, &p->normalScale,   &p->alpha,
                                  &p->gradientDist};
    for (size_t i = 0; i < sizeof(names) / sizeof(names[0]); ++i)
        p->program.GetPSConstant(names[i], handles[i]);
    p->program.ReleaseConstantTables();
    pixelPrograms[key] = p;
    return p;
}

// More than a query: when it returns true it has also installed this object as the render
// pipeline, and Render must follow to put the former one back. On false nothing has changed.
bool CWaves::IsActive() {
    const RenderFrameVars& fv = GetRenderFrameVars();
    if (WV.RT_Waves == 0 || fv.RT == 0 || fv.RT_HDR == 0 || !g_pRenderFrame || !g_pRenderFrame->GetTarget(8))
        return false;
    LogName();
    refractionSource = nullptr;
    sceneTarget = nullptr;
    ++RenderStats().pipelineInstalls;
    m_previous = SetRenderPipeline(this);
    // The cache is shared with the other pipelines and may name a material whose constants were
    // set for their programs.
    RenderPipelineMatCache().valid = false;
    return true;
}

// Sets the state shared by the surfaces of a pass. It may run several times between IsActive and
// Render.
bool CWaves::BeginPass(uint32_t passBits) {
    CRenderStateCache* c = Cache();
    if (passBits & RENDERPASS_DEFORMATION) {
        sceneTarget = g_pRenderFrame ? g_pRenderFrame->GetTarget(8) : nullptr;
        refractionSource = g_pRenderFrame ? g_pRenderFrame->GetTarget(9) : nullptr;
        // The scene is copied before it becomes the target again, because Direct3D 9 does not
        // allow sampling a texture that is being drawn into. The surfaces read the copy through
        // sampler 8.
        if (g_pRenderFrame && sceneTarget && refractionSource)
            g_pRenderFrame->CopyTarget(sceneTarget, refractionSource, true, false);
        if (sceneTarget)
            sceneTarget->Activate();
    }
    if (c) {
        c->SetZEnable(true);
        // Surfaces are tested against the scene's depth but do not write their own, so they do not
        // hide one another through the depth buffer.
        c->SetZWriteEnable(false);
        c->SetZFunc(D3DCMP_LESSEQUAL);
        if (passBits & RENDERPASS_DEFORMATION) {
            // With blending off a surface's output replaces the scene's pixel, so what lies behind
            // it has to come from the copy in sampler 8.
            c->SetAlphaBlendEnable(false);
            c->SetColorWriteMask(true, true, true, true);
            c->SetTexture(8, refractionSource ? refractionSource->GetTexture() : nullptr);
            c->SetSamplerAddressUV(8, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
            c->SetSamplerFilter(8, D3DTEXF_POINT, D3DTEXF_NONE, 1);
        } else if (passBits & RENDERPASS_MIST) {
            c->SetAlphaBlendEnable(true);
            c->SetBlendFunc(BLEND_SRCALPHA, BLEND_INVSRCALPHA);
            // Mist is blended over the scene by its alpha, while the target's own alpha channel is
            // left as it was.
            c->SetColorWriteMask(true, true, true, false);
        }
        CGBuffer* g = GetGBuffer();
        c->SetTexture(9, g && g->depthTarget ? g->depthTarget->GetTexture() : nullptr);
        c->SetSamplerAddressUV(9, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
        // Point filtering keeps depth values from being averaged across an edge.
        c->SetSamplerFilter(9, D3DTEXF_POINT, D3DTEXF_NONE, 1);
    }
    if (CShadowMap* s = GetShadowMap()) {
        // Saved on the first pass only. A second pass would otherwise save the value forced below,
        // and Render would restore the wrong mode.
        if (!m_receiveSaved) {
            m_savedReceiveMode = s->indexInUse;
            m_receiveSaved = true;
        }
        // SetMaterial reads this index as its shadow mode: 1 selects the split shadow map, and -1
        // selects no shadows.
        s->indexInUse = s->hasShadow[1] ? 1 : -1;
    }
    RenderPipelineMatCache().valid = false;
    return true;
}

// Draws nothing itself; it closes what IsActive and BeginPass opened.
bool CWaves::Render() {
    // If IsActive ran twice without a Render between, the saved pipeline is this object, and null
    // is installed instead of leaving it in place.
    SetRenderPipeline(m_previous == this ? nullptr : m_previous);
    m_previous = nullptr;
    if (m_receiveSaved) {
        if (CShadowMap* s = GetShadowMap())
            s->indexInUse = m_savedReceiveMode;
        m_receiveSaved = false;
    }
    if (CRenderStateCache* c = Cache()) {
        c->SetZEnable(true);
        c->SetZWriteEnable(false);
        c->SetAlphaBlendEnable(true);
        c->SetColorWriteMask(true, true, true, false);
        // Samplers 8, 9 and 12 hold textures of render targets, which must not stay bound when
        // those targets are next drawn into. The loop clears the material maps along with them.
        for (int s = 0; s <= 12; ++s)
            c->SetTexture(s, nullptr);
    }
    refractionSource = nullptr;
    sceneTarget = nullptr;
    return true;
}

// Uses the vertexKey left by SetMaterial, so it has to run after SetMaterial for the same surface,
// or the matrices go to another kind's program.
void CWaves::ApplyTransforms() {
    WavesVertexProgram* v = vertexPrograms[vertexKey & 7];
    if (v)
        SetShaderTransformConstants(&v->program, &v->world, nullptr, &v->worldView, &v->worldViewProj, &v->cameraPos);
}

// Has a vertex half that runs on each call and a pixel half that is skipped when the material is
// the one set last.
void CWaves::SetMaterial(CMaterial* material) {
    if (!material)
        return;
    CRenderStateCache* c = Cache();
    // 1
    ApplyGBufferCullAndStencil(material);
    // A shader type that is neither waves nor glass is drawn as mist.
    const int kind = material->shaderType;
    const bool waves = kind == SHADER_TYPE_WAVES, glass = kind == SHADER_TYPE_GLASS;
    const uint32_t kindBit = waves ? WPK_WAVES : glass ? WPK_GLASS : WPK_MIST;
    // 2
    CShadowMap* shadow = GetShadowMap();
    const int mode = shadow ? shadow->indexInUse : -1;
    // 3
    bool reflection = false;
    CReflection* mirror = GetReflection();
    // Mist stays without the reflection bit: PixelProgram would refuse such a key and the surface
    // would get no pixel program.
    if ((waves || glass) && mirror) {
        float plane[4];
        Floats(material, "ReflectionPlane", plane);
        if (HandReflectionPlane(plane)) {
            const bool hudView = GetGBufferHooks().hudItemDrawing && GetGBufferHooks().hudItemDrawing();
            reflection = hudView || mirror->IsValid();
        }
    }
    // 4
    vertexKey = kindBit;
    WavesVertexProgram* v = vertexPrograms[vertexKey];
    // Bound and filled before the cache test below, so time and scroll move on even when the pixel
    // half is skipped.
    if (v && c)
        c->SetShaderProgram(&v->program, true, false);
    const float t = EngineTime();
    if (v) {
        float speed[4], scale[4], scroll[4], uvScale[4];
        // The glass path sets no time or bump motion; its only vertex animation constant is the
        // scroll below.
        if (!glass) {
            SetVector(v->frameTime, t, t, t, t);
            Floats(material, "BumpSpeed", speed, 3);
            Floats(material, "BumpScale", scale, 3);
            SetVector(v->bumpSpeed, speed[0], speed[1], speed[2], 0);
            SetVector(v->bumpScale, scale[0], scale[1], scale[2], 0);
        }
        Floats(material, "UVScroll", scroll, 2);
        Floats(material, "UVScale", uvScale, 2);
        // The first pair is the scroll offset, the second the scale. At t = 10 a UVScroll of
        // (0.05, 0) gives the offset (0.5, 0).
        SetVector(v->waveDuDv, t * scroll[0], t * scroll[1], uvScale[0], uvScale[1]);
    }
    // 5
    RenderPipelineMatCacheState& cache = RenderPipelineMatCache();
    // Correct only while nobody has changed the pixel program, its constants or the samplers
    // since. Code that does must clear valid, as IsActive and BeginPass do.
    if (GetRenderPipelineVars().RP_MatCache != 0 && cache.valid && cache.lastMaterial == material)
        return;
    cache.lastMaterial = material;
    cache.valid = true;
    // 6
    if (WV.RT_WavesDebugColor != 0)
        pixelKey = WPK_DEBUGCOLOR;
    else
        pixelKey = kindBit | (reflection ? WPK_REFLECTION : 0) | (Bool(material, "VColorMask") ? WPK_VCOLOR_MASK : 0) |
                   (mode == 1 ? WPK_SPLIT_SHADOWMAP : 0) | (mode == 0 ? WPK_NORMAL_SHADOWMAP : 0);
    WavesPixelProgram* p = PixelProgram(pixelKey);
    if (!p) {
        // The material was entered in the cache above, but its pixel state was not set. Left
        // valid, the next call with this material would return early as if it had been.
        cache.valid = false;
        return;
    }
    if (c)
        c->SetShaderProgram(&p->program, false, true);
    const int logIndex = waves ? 0 : glass ? 1 : 2;
    if (!m_kindLogged[logIndex]) {
        m_kindLogged[logIndex] = true;
        DebugPrintf("RTWaves: first %s surface drawn (%s)\n", waves ? "water" : glass ? "glass" : "mist",
                    reflection ? "with the reflection" : "without a reflection");
    }
    // 7
    if (shadow && mode != -1) {
        shadow->SetShadowConstants(&p->program, &p->shadowMat, &p->shadowSize, &p->shadowParams, &p->shadowSplitDist,
                                   &p->shadowMatSplit);
        shadow->BindShadowMap(mode, true);
    }
    // 8
    if (CGBuffer* g = GetGBuffer())
        SetVector(p->depthPlanes, g->depthPlanes);
    const V3D eye = GetCameraPosition();
    SetVector(p->cameraPosPS, eye.x, eye.y, eye.z, 1);
    if (CLuz* sky = FindSkyLight()) {
        const V3D at = sky->GetWorldPosition();
        SetVector(p->lightPos, at.x, at.y, at.z, 1);
    }
    float value[4];
    if (waves) {
        // 9
        BindMap(5, Map(material, "EnvMap"), kBlack);
        CMapaMat* bump = Map(material, "BumpMap");
        int frame = 0;
        float phase = 0;
        // At least 1 even for a missing or still map, so the modulo below cannot divide by zero.
        const int frames = bump && bump->animation && bump->frameCount > 0 ? bump->frameCount : 1;
        WavesBumpFrame(t, Float(material, "BumpFPS"), frames, &frame, &phase);
        if (bump && bump->animation && bump->frameCount > 0) {
            // One map object serves both samplers, so each SetFrame must come directly before its
            // bind. Pausing stops the animation from running on its own clock. After the last
            // frame the pair wraps: with 16 frames, frame 15 is bound beside frame 0.
            bump->animation->Pause();
            bump->animation->SetFrame(frame);
            SetMaterialTextureStage(2, bump);
            bump->animation->SetFrame((frame + 1) % frames);
            SetMaterialTextureStage(3, bump);
        } else {
            // A still map goes to both samplers, so the shader can treat it like an animated one
            // whose two frames are equal.
            BindMap(2, bump, kNormal);
            BindMap(3, bump, kNormal);
        }
        if (!m_bumpLogged) {
            m_bumpLogged = true;
            DebugPrintf("RTWaves: the water's bump map runs %d frame(s)\n", frames);
        }
        SetVector(p->framePhase, phase, phase, phase, phase);
        BindMap(6, Map(material, "FoamMap"), kBlack);
        BindMap(7, Map(material, "FallMap"), kBlack);
        Floats(material, "DeepColor", value);
        SetVector(p->deepColor, value);
        Floats(material, "ShallowColor", value);
        SetVector(p->shallowColor, value);
        Floats(material, "ReflectionColor", value);
        SetVector(p->reflectionColor, value);
        const float gloss = Float(material, "ReflectionGloss");
        SetVector(p->reflectionGloss, gloss, gloss, gloss, gloss);
        Floats(material, "EnvColor", value);
        SetVector(p->envColor, value);
        // Bias and power share one constant, in x and y.
        SetVector(p->fresnel, Float(material, "FresnelBias"), Float(material, "FresnelPower"), 0, 0);
        Floats(material, "RippleScale", value);
        SetVector(p->rippleScale, value);
    } else if (glass) {
        // 10
        BindMap(5, Map(material, "EnvMap"), kBlack);
        BindMap(2, Map(material, "BumpMap"), kNormal);
        Floats(material, "Color", value);
        // Glass and mist put their single Color in the constant that water uses for its deep
        // colour.
        SetVector(p->deepColor, value);
        Floats(material, "ReflectionColor", value);
        SetVector(p->reflectionColor, value);
        const float gloss = Float(material, "ReflectionGloss");
        SetVector(p->reflectionGloss, gloss, gloss, gloss, gloss);
        Floats(material, "EnvColor", value);
        SetVector(p->envColor, value);
    } else {
        // 11
        BindMap(2, Map(material, "MistMap"), kWhite);
        BindMap(3, Map(material, "DeformationMap"), kNormal);
        Floats(material, "Color", value);
        SetVector(p->deepColor, value);
    }
    if (waves || glass) {
        const float n = Float(material, "NormalScale");
        SetVector(p->normalScale, n, n, n, n);
    }
    const float deformation = Float(material, "DeformationScale");
    SetVector(p->deformationScale, deformation, deformation, deformation, deformation);
    const float alpha = Float(material, "Alpha");
    SetVector(p->alpha, alpha, alpha, alpha, alpha);
    // 12
    const float gradient = Float(material, "GradientDist");
    // The shader gets the reciprocal distance, not the material's value.
    const float g = WavesGradientDist(gradient);
    SetVector(p->gradientDist, g, g, g, g);
    SetVector(p->renderMult, RenderMultiplier, RenderMultiplier, RenderMultiplier, 1);
    // 13
    if (c) {
        // No HUD item draws a 3D view of its own yet, so there is no view target to show.
        const bool hudView = GetGBufferHooks().hudItemDrawing && GetGBufferHooks().hudItemDrawing();
        IDirect3DTexture9* view = nullptr;
        if (!hudView && reflection && mirror && mirror->GetTarget())
            view = mirror->GetTarget()->GetTexture();
        // Set even when there is no reflection, so that the mirror texture of an earlier surface
        // does not stay bound.
        c->SetTexture(12, view);
        c->SetSamplerAddressUV(12, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
        c->SetSamplerFilter(12, D3DTEXF_LINEAR, D3DTEXF_NONE, 1);
    }
}

} // namespace RT

// Builds the parameter block SetMaterial reads and loads its maps. With the effect off or no
// material it does nothing and still reports success.
bool CreateWavesMaterialShader(CMaterial* material) {
    if (!material || WV.RT_Waves == 0)
        return true;
    const int kind = material->shaderType;
    const bool waves = kind == SHADER_TYPE_WAVES, glass = kind == SHADER_TYPE_GLASS;
    // A material set up before loses its old block here; deleting null is harmless for a new one.
    delete material->shaderData;
    material->shaderData = new CMaterialShader(waves ? kWavesParams : glass ? kGlassParams : kMistParams);
    CMaterialShader* block = material->shaderData;
    const char* preset = material->presetName.c_str();
    // The preset has to be read before the LoadMap calls, since they load whatever file names the
    // block holds at that moment.
    if (preset && *preset)
        block->LoadPreset(material->GetTextureName(MAT_SLOT_DIFFUSE), material->shaderTypeName.c_str(), preset);
    if (waves || glass) {
        LoadMap(block, "BumpMap", 3);
        LoadMap(block, "EnvMap", 7);
    }
    if (waves) {
        LoadMap(block, "FoamMap", 1);
        LoadMap(block, "FallMap", 1);
    }
    if (!waves && !glass) {
        LoadMap(block, "MistMap", 1);
        LoadMap(block, "DeformationMap", 1);
    }
    return true;
}

void DestroyWavesMaterialShader(CMaterial* material) {
    if (!material || WV.RT_Waves == 0 || !material->shaderData)
        return;
    // The maps are released while the block still exists, because they are found through its
    // parameters. The list covers all three kinds, so a new map parameter must be added here too.
    for (const char* name : {"BumpMap", "EnvMap", "FoamMap", "FallMap", "MistMap", "DeformationMap"})
        ReleaseMapNamed(material->shaderData, name);
    delete material->shaderData;
    // Cleared so that Param finds no block and a second call returns early instead of deleting it
    // twice.
    material->shaderData = nullptr;
}

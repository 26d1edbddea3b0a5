/*
 * Draws the snow, moss and ice ground materials through a pipeline that installs itself in
 * IsActive and hands the pipeline back in Render. In between, SetMaterial turns a material's
 * flags, parameters and maps into a vertex key and a pixel key, has the matching programs compiled
 * on first use, and uploads their textures and constants. SetObjectConstants and ApplyTransforms
 * then read those two keys, so they rely on SetMaterial having run first. The free functions at
 * the end build and free a material's parameter block and split off triangles that carry no red.
 */
#include "Engine3d/Render/Passes/Terrain.h"

#include "Engine3d/Engine/M3DReader.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/MapParts.h"
#include "Engine3d/Engine/MovieQueue.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShader.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/Passes/Reflection.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/RenderTarget.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

TerrainVars TV;
TerrainVars TVD;
// TV holds the live value and TVD the default. Both are defined above this registration in the
// same file, so they exist by the time its constructor takes their addresses.
cIGvar RT_TerrainUseStandardGvar("RT_TerrainUseStandard", &TV.RT_TerrainUseStandard, &TVD.RT_TerrainUseStandard, 0,
                                 "Use Standard Shader for Terrain (0/1)");

// Copies the bits of a float into a word, because the parameter descriptions store their limits as
// uint32_t. 1.0f becomes 0x3F800000; a plain conversion would turn a step of 0.05f into 0.
uint32_t FloatWord(float f) {
    uint32_t w;
    std::memcpy(&w, &f, sizeof(w));
    return w;
}

// The four words are minimum, maximum, step and visible, so a last word of 0 keeps the map out of
// the editor.
#define HIDDEN_MAP(name) {name, Render::MATPARAM_MAPAMAT, {0, 0, 0, 0}, nullptr, nullptr}
#define NUM(name, kind, lo, hi, step)                                                                                 \
    {name, kind, {FloatWord(lo), FloatWord(hi), FloatWord(step), 1}, nullptr, nullptr}
// These eight entries open each of the three tables and take indices 0 to 7. The P_ constants
// address parameters by position, so an entry added or moved here shifts everything behind it.
#define COMMON                                                                                                       \
    {"TextureMask", Render::MATPARAM_INT, {0, 0, 0, 0}, nullptr, nullptr}, HIDDEN_MAP("DiffuseMap"),                \
        HIDDEN_MAP("BumpMap"), HIDDEN_MAP("SpecularMap"), HIDDEN_MAP("DiffuseMap2"), HIDDEN_MAP("BumpMap2"),         \
        HIDDEN_MAP("SpecularMap2"), NUM("DetailRepeatRate", Render::MATPARAM_FLOAT, 0, 10, 0.05f)

// The entry with a null name ends the table. The table's own entries start at index 8, which makes
// SnowLocalAccumVector index 13.
const Render::MatParamDesc kSnowParams[] = {
    COMMON,
    NUM("SnowAccumBaseStartStop", Render::MATPARAM_V2D, 0, 1, 0.01f),
    NUM("SnowAccumRockStartStop", Render::MATPARAM_V2D, 0, 1, 0.01f),
    NUM("SnowNormalPlain", Render::MATPARAM_FLOAT, 0, 1, 0.01f),
    NUM("SnowNormalBase", Render::MATPARAM_FLOAT, 0, 1, 0.01f),
    NUM("SnowNormalDetail", Render::MATPARAM_FLOAT, 0, 1, 0.01f),
    {"SnowLocalAccumVector", Render::MATPARAM_BOOL, {0, 1, 1, 1}, nullptr, nullptr},
    {nullptr, 0, {}, nullptr, nullptr},
};

// Shares indices 8 to 12 with the snow table, but index 13 is a vector here and a bool there.
// MossNoise is 14 and MossNoiseScale 15.
const Render::MatParamDesc kMossParams[] = {
    COMMON,
    NUM("MossAccumBaseStartStop", Render::MATPARAM_V2D, 0, 1, 0.01f),
    NUM("MossAccumRockStartStop", Render::MATPARAM_V2D, 0, 1, 0.01f),
    NUM("MossNormalPlain", Render::MATPARAM_FLOAT, 0, 1, 0.01f),
    NUM("MossNormalBase", Render::MATPARAM_FLOAT, 0, 1, 0.01f),
    NUM("MossNormalDetail", Render::MATPARAM_FLOAT, 0, 1, 0.01f),
    NUM("MossAccumVector", Render::MATPARAM_V3D, -1, 1, 0.01f),
    NUM("MossNoise", Render::MATPARAM_FLOAT, 0, 1, 0.05f),
    NUM("MossNoiseScale", Render::MATPARAM_FLOAT, 0, 100, 0.0005f),
    {nullptr, 0, {}, nullptr, nullptr},
};

// From index 10 on the layout differs from snow and moss: 10 and 11 are maps, 12 the reflection
// plane, 13 a colour, 14 to 16 the depth floats and 17 the IceWorldUV switch.
const Render::MatParamDesc kIceParams[] = {
    COMMON,
    NUM("IceAccumBaseStartStop", Render::MATPARAM_V2D, 0, 1, 0.01f),
    NUM("IceAccumRockStartStop", Render::MATPARAM_V2D, 0, 1, 0.01f),
    HIDDEN_MAP("IceAccumMaskMap"),
    {"IceEnvMap", Render::MATPARAM_MAPAMAT, {0, 0, 0, 1}, nullptr, nullptr},
    NUM("IceReflectionPlane", Render::MATPARAM_FLOAT4, -100000, 100000, 1),
    {"IceEnvColor", Render::MATPARAM_COLOR, {0, 0, 0, 1}, nullptr, nullptr},
    NUM("IceDepthScale", Render::MATPARAM_FLOAT, -1, 1, 0.00025f),
    NUM("IceDepthWeightStart", Render::MATPARAM_FLOAT, 0, 10, 0.05f),
    NUM("IceDepthWeightStep", Render::MATPARAM_FLOAT, -1, 1, 0.05f),
    {"IceWorldUV", Render::MATPARAM_BOOL, {0, 1, 1, 1}, nullptr, nullptr},
    {nullptr, 0, {}, nullptr, nullptr},
};

#undef COMMON
#undef NUM
#undef HIDDEN_MAP

// Positions in the tables above. P_10 and up have no descriptive name because their meaning
// depends on the material kind; test the kind before using one.
enum { P_MASK = 0, P_DIFFUSE = 1, P_BUMP = 2, P_SPECULAR = 3, P_DIFFUSE2 = 4, P_BUMP2 = 5, P_SPECULAR2 = 6,
       P_DETAIL = 7, P_BASE = 8, P_ROCK = 9, P_10 = 10, P_11 = 11, P_12 = 12, P_13 = 13, P_14 = 14, P_15 = 15,
       P_16 = 16, P_17 = 17 };
// Found-map bits of "TextureMask" (layer 2 shifted left by 10).
enum : uint32_t { MASK_BUMP = 0x8, MASK_HEIGHT = 0x10, MASK_SPECULAR = 0x20 };

CRenderStateCache* Cache() {
    return g_pRenderStateCache;
}

bool IsAccumulation(int kind) {
    return kind == SHADER_TYPE_SNOW || kind == SHADER_TYPE_MOSS || kind == SHADER_TYPE_ICE;
}

// Answers null unless the parameter exists and has the type asked for. The check matters because
// one index holds different types in different tables, and the callers cast the data without
// looking again.
Render::CMatParam* Param(const CMaterial* m, int index, int type) {
    if (!m || !m->shaderData)
        return nullptr;
    Render::CMatParam* p = m->shaderData->GetParam(index);
    return p && p->GetType() == type ? p : nullptr;
}

const float* Floats(const CMaterial* m, int index, int type) {
    Render::CMatParam* p = Param(m, index, type);
    return p ? static_cast<const float*>(p->GetData()) : nullptr;
}

// A missing parameter or one of another type reads as 0, so callers can upload the result without
// a test.
float Float(const CMaterial* m, int index) {
    const float* v = Floats(m, index, Render::MATPARAM_FLOAT);
    return v ? v[0] : 0.0f;
}

bool Bool(const CMaterial* m, int index) {
    Render::CMatParam* p = Param(m, index, Render::MATPARAM_BOOL);
    return p && *static_cast<const uint8_t*>(p->GetData()) != 0;
}

// A map counts only if it has a name and was not marked as not found. Null tells the caller to use
// its fallback or the stage's default.
CMapaMat* Map(const CMaterial* m, int index) {
    Render::CMatParam* p = Param(m, index, Render::MATPARAM_MAPAMAT);
    if (!p)
        return nullptr;
    CMapaMat* map = &static_cast<Render::CMatParamMapaMat*>(p)->map;
    return map->name.c_str() && *map->name.c_str() && map->state != CMapaMat::STATE_NOT_FOUND ? map : nullptr;
}

CMapaMat* DefaultMap(int index) {
    CMaterial* m = GetDefaultMaterial(index);
    return m ? m->maps[MAT_SLOT_DIFFUSE] : nullptr;
}

// Skips a constant whose handle has no stage. SetMaterial can therefore send the same constants
// for every key without asking which of them the selected program declares.
void SetVector(const CShaderConstant& h, float x, float y, float z, float w) {
    if (!h.stage)
        return;
    const float v[4] = {x, y, z, w};
    SetShaderConstantVector(h, v);
}

void Append(std::string* d, bool on, const char* text) {
    if (on)
        *d += text;
}

} // namespace

TerrainVars& GetTerrainVars() {
    return TV;
}

bool TerrainOn() {
    return GetM3DVars().RT_Terrain != 0;
}

// Searches from the end, so only the last "-D." is replaced. For "rock-D.dds" the match is at 4:
// "rock" + "-ICEMASK." + "dds" gives "rock-ICEMASK.dds".
std::string IceMaskName(const char* diffuseName) {
    if (!diffuseName)
        return std::string();
    const std::string name(diffuseName);
    const size_t at = name.rfind("-D.");
    if (at == std::string::npos)
        return std::string();
    return name.substr(0, at) + "-ICEMASK." + name.substr(at + 3);
}

namespace RT {

// Decides which of the 2048 bit combinations may be compiled. It has to accept what SetMaterial
// can compose, since PixelProgram answers null for a rejected key. For example 0x440 (moss with
// accumulation vector) passes, while 0x40 (moss without it) and 0x60 (snow and moss) fail.
bool TerrainPixelKeyBuilt(uint32_t key) {
    if (key >= uint32_t(kTerrainPixelKeys))
        return false;
    // The debug colour replaces all other shading, so its bit is accepted only on its own.
    if (key & TPK_DEBUGCOLOR)
        return key == TPK_DEBUGCOLOR;
    const int layers = ((key & TPK_SNOW) ? 1 : 0) + ((key & TPK_MOSS) ? 1 : 0) + ((key & TPK_ICE) ? 1 : 0);
    if (layers > 1)
        return false;
    // SetMaterial sets the accumulation vector bit for moss always, for snow only when its
    // parameter asks for it, and for ice not at all. This test and the next one mirror that.
    if ((key & TPK_ICE) && (key & TPK_ACCUMVECTOR))
        return false;
    if ((key & TPK_MOSS) && !(key & TPK_ACCUMVECTOR))
        return false;
    if ((key & (TPK_ICE_REFLECTION | TPK_ICE_WORLDUV)) && !(key & TPK_ICE))
        return false;
    return true;
}

// The first two defines come from global settings and not from the key. A program already compiled
// keeps the values they had then, until FreePrograms drops it.
std::string TerrainVertexDefines(uint32_t key) {
    std::string d;
    Append(&d, GetTextureVars().NormalDXT != 0, "DXTNORMAL;");
    Append(&d, GetGBufferVars().RT_GBufferRelief != 0, "RELIEF;");
    Append(&d, key & 1, "DISOLVE;");
    Append(&d, key & 2, "SKINNING;");
    Append(&d, key & 4, "PARALLAX;");
    Append(&d, key & 8, "VS_TEXCOORD2;");
    Append(&d, key & 0x10, "VS_POSW;");
    return d;
}

std::string TerrainPixelDefines(uint32_t key) {
    std::string d;
    Append(&d, GetTextureVars().NormalDXT != 0, "DXTNORMAL;");
    Append(&d, key & TPK_ALPHATEST, "ALPHATEST;");
    Append(&d, key & TPK_PARALLAX, "PARALLAX;");
    Append(&d, key & TPK_DISOLVE, "DISOLVE;");
    Append(&d, key & TPK_DOUBLEFACE, "DOUBLEFACE;");
    Append(&d, key & TPK_DEBUGCOLOR, "DEBUGCOLOR;");
    Append(&d, key & TPK_SNOW, "SNOW;");
    Append(&d, key & TPK_MOSS, "MOSS;");
    Append(&d, key & TPK_ICE, "ICE;");
    Append(&d, key & TPK_ICE_REFLECTION, "ICE_REFLECTION;");
    Append(&d, key & TPK_ICE_WORLDUV, "ICE_WORLDUV;");
    Append(&d, key & TPK_ACCUMVECTOR, "ACCUMVECTOR;");
    d += "DOUBLEFACE_SIGN;";
    return d;
}

CTerrain::~CTerrain() {
    FreePrograms();
    if (GetRenderPipeline() == this)
        SetRenderPipeline(nullptr);
}

// Unbinds each program before deleting it, because the state cache holds plain pointers and would
// otherwise keep one to freed memory. Clearing the tried flags lets every key compile again later.
void CTerrain::FreePrograms() {
    CRenderStateCache* c = Cache();
    auto unbind = [&](CShaderProgram* p) {
        if (c && (c->GetVertexProgram() == p || c->GetPixelProgram() == p))
            c->SetShaderProgram(nullptr, true, true);
    };
    for (TerrainVertexProgram*& p : vertexPrograms) {
        if (p)
            unbind(&p->program);
        delete p;
        p = nullptr;
    }
    for (TerrainPixelProgram*& p : pixelPrograms) {
        if (p)
            unbind(&p->program);
        delete p;
        p = nullptr;
    }
    std::memset(m_vertexTried, 0, sizeof(m_vertexTried));
    std::memset(m_pixelTried, 0, sizeof(m_pixelTried));
}

// Compiles nothing: it drops old programs and records which pixel keys are allowed. Until
// m_created is set here, VertexProgram and PixelProgram answer null.
bool CTerrain::Create() {
    FreePrograms();
    for (uint32_t key = 0; key < uint32_t(kTerrainPixelKeys); ++key)
        m_pixelValid[key] = TerrainPixelKeyBuilt(key);
    m_created = true;
    return true;
}

bool CTerrain::Release() {
    FreePrograms();
    m_created = false;
    return true;
}

int CTerrain::ValidVertexKeys() const {
    return m_created ? kTerrainVertexKeys : 0;
}

int CTerrain::ValidPixelKeys() const {
    int n = 0;
    for (bool v : m_pixelValid)
        n += v ? 1 : 0;
    return n;
}

// Compiles on the first request and answers from the array afterwards. The returned record stays
// owned by this object and lives until FreePrograms.
TerrainVertexProgram* CTerrain::VertexProgram(uint32_t key) {
    if (!m_created || key >= uint32_t(kTerrainVertexKeys))
        return nullptr;
    if (m_vertexTried[key])
        return vertexPrograms[key];
    // Set before the build, so a key that fails is tried and logged once; later calls find the
    // null entry and return it instead of compiling again on each draw.
    m_vertexTried[key] = true;
    UpdateMovies(false);
    auto* v = new TerrainVertexProgram;
    if (!v->program.CreateShader("GBuffer/Terrain", TerrainVertexDefines(key).c_str(), "MainVS", nullptr, nullptr,
                                 nullptr)) {
        DebugPrintf("ERROR : RTTerrain: vertex program %u does not build\n", key);
        delete v;
        return nullptr;
    }
    v->program.GetVSConstant("World", &v->world);
    v->program.GetVSConstant("WorldView", &v->worldView);
    v->program.GetVSConstant("WorldViewProj", &v->worldViewProj);
    v->program.GetVSConstant("CameraPos", &v->cameraPos);
    v->program.GetVSConstant("Bones", &v->bones);
    v->program.GetVSConstant("DisolveLevels", &v->disolveLevels);
    // Comes after the last GetVSConstant, as the handles are looked up by name while the tables
    // still exist.
    v->program.ReleaseConstantTables();
    vertexPrograms[key] = v;
    return v;
}

// Works as VertexProgram does, with the extra condition that Create marked the key as valid.
// SetMaterial treats null as "leave the pixel stage alone".
TerrainPixelProgram* CTerrain::PixelProgram(uint32_t key) {
    if (!m_created || key >= uint32_t(kTerrainPixelKeys) || !m_pixelValid[key])
        return nullptr;
    if (m_pixelTried[key])
        return pixelPrograms[key];
    m_pixelTried[key] = true;
    UpdateMovies(false);
    auto* p = new TerrainPixelProgram;
    if (!p->program.CreateShader("GBuffer/Terrain", TerrainPixelDefines(key).c_str(), nullptr, "MainPS", nullptr,
                                 nullptr)) {
        DebugPrintf("ERROR : RTTerrain: pixel program 0x%X does not build\n", key);
        delete p;
        return nullptr;
    }
    p->program.GetPSConstant("CameraPosPS", &p->cameraPosPS);
    p->program.GetPSConstant("Levels2", &p->levels2);
    p->program.GetPSConstant("fDetailRepeatRate", &p->detailRepeatRate);
    p->program.GetPSConstant("AccumVector", &p->accumVector);
    p->program.GetPSConstant("vSnowAccumStartStop", &p->accumStartStop);
    p->program.GetPSConstant("vSnowNormalFactor", &p->normalFactor);
    p->program.GetPSConstant("MossParams", &p->mossParams);
    p->program.GetPSConstant("IceEnvColor", &p->iceEnvColor);
    p->program.GetPSConstant("IceParams", &p->iceParams);
    p->program.GetPSConstant("DoubleFace_Sign", &p->doubleFaceSign);
    p->program.ReleaseConstantTables();
    pixelPrograms[key] = p;
    return p;
}

// On false nothing has been installed. On true the earlier pipeline waits in m_previous until
// Render puts it back, so the two calls have to come in pairs around the drawing.
bool CTerrain::IsActive() {
    if (!TerrainOn() || GetRenderFrameVars().RT == 0)
        return false;
    LogName();
    CGBuffer* g = GetGBuffer();
    // With the setting on, or during the masked pass, the G-buffer's own pipeline draws these
    // materials and this class's SetMaterial is not the one installed.
    const bool standard = TV.RT_TerrainUseStandard != 0 || (g && g->maskedPass != 0);
    CRenderPipeline* mine = standard ? static_cast<CRenderPipeline*>(g) : this;
    m_previous = SetRenderPipeline(mine);
    ++RenderStats().pipelineInstalls;
    // The cached material describes pixel state set through an earlier pipeline. Left valid, a
    // matching first material would skip its program and textures here.
    RenderPipelineMatCache().valid = false;
    return true;
}

bool CTerrain::Render() {
    // If this object was already installed when IsActive ran, restoring it would leave the pass
    // active for good, so null is installed instead.
    SetRenderPipeline(m_previous == this ? nullptr : m_previous);
    m_previous = nullptr;
    return true;
}

// Works in two halves. The vertex program and dissolve constants are set on every call; the pixel
// program, textures and pixel constants are skipped when the material cache shows they are still
// in place.
void CTerrain::SetMaterial(CMaterial* material) {
    if (!material)
        return;
    CRenderStateCache* c = Cache();
    const GBufferVars& gv = GetGBufferVars();
    const MaterialShaderVars& mv = GetMaterialShaderVars();
    const GBufferModelFacts facts = CurrentGBufferModelFacts();
    const int kind = material->shaderType;
    const bool snow = kind == SHADER_TYPE_SNOW, moss = kind == SHADER_TYPE_MOSS, ice = kind == SHADER_TYPE_ICE;
    // 1
    ApplyGBufferCullAndStencil(material);
    // 2
    const sMeshPieceDraw* node = g_pCurrentMeshNode;
    const bool skinned = GetRenderPipelineVars().R_UseSkin == 2 && node && node->skinned;
    float level = 0, scale = 1;
    // GetDisolveFade runs only when a model is present. Otherwise level and scale keep 0 and 1 and
    // the key gets no dissolve bit.
    const bool dissolve = facts.present && GetDisolveFade(&level, &scale);
    const bool alphaTest = gv.RT_GBufferAlphaTest != 0 && (material->flags & MATF_ALPHA_TEST);
    const bool doubleSided = (material->flags & MATF_TWO_SIDED) != 0;
    const bool block = material->shaderData && IsAccumulation(kind);
    bool bump, height, specular, bump2, height2;
    // With a parameter block, the found maps are read from the mask that
    // CreateTerrainMaterialShader stored. The second layer's bits sit ten places higher: bump is
    // 0x8 for layer one and 0x2000 for layer two. Without a block the material's own slots decide,
    // and there is no second layer.
    if (block) {
        Render::CMatParam* p = Param(material, P_MASK, Render::MATPARAM_INT);
        const uint32_t mask = p ? uint32_t(*static_cast<const int32_t*>(p->GetData())) : 0u;
        bump = (mask & MASK_BUMP) != 0;
        height = (mask & MASK_HEIGHT) != 0;
        specular = (mask & MASK_SPECULAR) != 0;
        bump2 = (mask & (MASK_BUMP << 10)) != 0;
        height2 = (mask & (MASK_HEIGHT << 10)) != 0;
    } else {
        bump = material->maps[MAT_SLOT_BUMP] != nullptr;
        height = material->maps[MAT_SLOT_HEIGHT] != nullptr;
        specular = material->maps[MAT_SLOT_SPECULAR] != nullptr;
        bump2 = height2 = false;
    }
    // Needs a bump map in the first layer plus a height map, either in the first layer or,
    // together with its own bump map, in the second. A height map alone does not switch parallax
    // on.
    const bool parallax = mv.R_Parallax != 0 && bump && (height || (bump2 && height2));
    // 3
    bool iceReflection = false;
    CReflection* mirror = GetReflection();
    if (ice && mirror) {
        // The plane is handed over before IsValid is asked, and a material without a plane
        // parameter gets no reflection. iceReflection can only become true with a non-null mirror,
        // which the texture step further down relies on.
        const float* plane = Floats(material, P_12, Render::MATPARAM_FLOAT4);
        if (plane && HandReflectionPlane(plane))
            iceReflection = mirror->IsValid();
    }
    // 4
    vertexKey = (parallax ? 4u : 0u) + (dissolve ? 1u : 0u) + (skinned ? 2u : 0u) + ((moss || ice) ? 0x10u : 0u);
    // The terms are separate bits, so adding them equals combining them: a skinned, dissolving
    // moss part gives 1 + 2 + 0x10 = 0x13.
    TerrainVertexProgram* v = VertexProgram(vertexKey);
    // Binds the vertex stage only; the pixel stage follows separately, so a cache hit can leave it
    // untouched.
    if (v && c)
        c->SetShaderProgram(&v->program, true, false);
    if (v && dissolve)
        SetDisolveConstants(&v->program, &v->disolveLevels, level, scale);
    // 5
    CGBuffer* g = GetGBuffer();
    // In the masked pass the G-buffer supplies the pixel program. Returning here keeps the
    // material cache from recording a material whose own pixel state was never set.
    if (g && g->maskedPass != 0) {
        pixelKey = 0;
        g->SetMaskedProgram(material);
        return;
    }
    RenderPipelineMatCacheState& cache = RenderPipelineMatCache();
    const void* model = facts.present ? facts.model : nullptr;
    // The model is part of the comparison because Levels2 carries per-model values, and the
    // dissolve state because it selects another pixel program. Setting RP_MatCache to 0 forces the
    // full path.
    if (GetRenderPipelineVars().RP_MatCache != 0 && cache.valid && cache.lastMaterial == material &&
        cache.lastDissolve == dissolve && cache.lastModel == model)
        return;
    cache.lastMaterial = material;
    cache.lastDissolve = dissolve;
    cache.lastModel = const_cast<void*>(model);
    cache.valid = true;
    // 6
    const bool localAccum = snow && Bool(material, P_13);
    if (gv.RT_GBufferDebugColor != 0) {
        pixelKey = TPK_DEBUGCOLOR;
    } else {
        pixelKey = (ice ? TPK_ICE : 0) | (moss ? TPK_MOSS : 0) | (snow ? TPK_SNOW : 0) | (parallax ? TPK_PARALLAX : 0) |
                   (doubleSided ? TPK_DOUBLEFACE : 0) | (alphaTest ? TPK_ALPHATEST : 0) |
                   (dissolve ? TPK_DISOLVE : 0) | ((ice && Bool(material, P_17)) ? TPK_ICE_WORLDUV : 0) |
                   (iceReflection ? TPK_ICE_REFLECTION : 0) | ((moss || localAccum) ? TPK_ACCUMVECTOR : 0);
    }
    // A two-sided moss material with parallax arrives here as 0x40 | 0x2 | 0x8 | 0x400 = 0x44A.
    TerrainPixelProgram* p = PixelProgram(pixelKey);
    if (!p) {
        // The entry was marked valid above, before the program was known to exist. Withdrawing it
        // stops the next call with this material from returning early as if its state were bound.
        cache.valid = false;
        return;
    }
    if (c)
        c->SetShaderProgram(&p->program, false, true);
    // 7
    CMapaMat* diffuse = block ? Map(material, P_DIFFUSE) : nullptr;
    if (!diffuse)
        diffuse = material->maps[MAT_SLOT_DIFFUSE];
    CMapaMat* normal = block ? Map(material, P_BUMP) : material->maps[MAT_SLOT_BUMP];
    CMapaMat* specularMap = block ? Map(material, P_SPECULAR) : material->maps[MAT_SLOT_SPECULAR];
    // The programs read every stage: a map the material lacks takes its slot's
    // default (flat normal, black specular), never what an earlier draw left bound.
    BindGBufferTextures(0, diffuse, 1, bump ? normal : nullptr, 2, specular ? specularMap : nullptr);
    BindGBufferTextures(3, block ? Map(material, P_DIFFUSE2) : nullptr, 4,
                        block && bump2 ? Map(material, P_BUMP2) : nullptr, 5,
                        block ? Map(material, P_SPECULAR2) : nullptr);
    // 8
    const float limit = mv.R_ParallaxLimit * mv.R_Parallax;
    SetVector(p->levels2, parallax && height ? limit : 0.0f, parallax && height2 ? limit : 0.0f,
              facts.present && facts.character ? 0.5019608f : 0.0f,
              facts.present ? facts.ambientOcclusion * mv.R_ModelAO : 0.0f);
    // 9
    const float detail = Float(material, P_DETAIL);
    SetVector(p->detailRepeatRate, detail, detail, detail, detail);
    // The base pair goes into x and y, the rock pair into z and w. A missing pair is sent as
    // zeros.
    const float* base = Floats(material, P_BASE, Render::MATPARAM_V2D);
    const float* rock = Floats(material, P_ROCK, Render::MATPARAM_V2D);
    SetVector(p->accumStartStop, base ? base[0] : 0.0f, base ? base[1] : 0.0f, rock ? rock[0] : 0.0f,
              rock ? rock[1] : 0.0f);
    // 10
    V3D accum(0, 1, 0);
    if (moss) {
        const float* mv3 = Floats(material, P_13, Render::MATPARAM_V3D);
        const V3D raw = mv3 ? V3D(mv3[0], mv3[1], mv3[2]) : V3D(0, 1, 0);
        // Normalises the material's vector, so (0, 2, 0) becomes (0, 1, 0). A vector of almost no
        // length would mean dividing by nearly zero and is replaced by straight up.
        accum = raw.Length() > 1e-6f ? raw.Normalized() : V3D(0, 1, 0);
    } else if (localAccum) {
        // Takes the second row of the world matrix, the object's own up axis, so that the snow
        // direction turns with the object. It is not normalised, so a scale in the matrix stays in
        // the vector.
        const M4D& world = c ? c->Transform(RT_WORLD) : M4D();
        accum = V3D(world.m[4], world.m[5], world.m[6]);
    }
    accumVector[0] = accum.x;
    accumVector[1] = accum.y;
    accumVector[2] = accum.z;
    accumVector[3] = 0.0f;
    SetVector(p->accumVector, accum.x, accum.y, accum.z, 0);
    // 11
    if (snow || moss)
        SetVector(p->normalFactor, Float(material, P_10), Float(material, P_11), Float(material, P_12), 0);
    // 12
    if (moss) {
        SetMaterialTextureStage(6, DefaultMap(6));
        // The noise scale is edited in units a hundred times larger than the program uses: 50 in
        // the material is sent as 0.5.
        SetVector(p->mossParams, Float(material, P_14), Float(material, P_15) * 0.01f, 0, 0);
    }
    // 13
    if (ice) {
        // Indices 10 and 11 are maps only in the ice table. A missing environment or mask map is
        // replaced by default picture 1, so stages 6 and 7 don't keep what an earlier draw bound.
        CMapaMat* env = Map(material, P_11);
        CMapaMat* mask = Map(material, P_10);
        SetMaterialTextureStage(6, env ? env : DefaultMap(1));
        SetMaterialTextureStage(7, mask ? mask : DefaultMap(1));
        if (iceReflection && c && mirror->GetTarget()) {
            c->SetTexture(12, mirror->GetTarget()->GetTexture());
            // Clamped addressing keeps lookups just outside the reflection from wrapping to its
            // opposite edge; filtering is linear without mip levels.
            c->SetSamplerAddressUV(12, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
            c->SetSamplerFilter(12, D3DTEXF_LINEAR, D3DTEXF_NONE, 1);
        }
        const float* colour = Floats(material, P_13, Render::MATPARAM_COLOR);
        SetVector(p->iceEnvColor, colour ? colour[0] : 0.0f, colour ? colour[1] : 0.0f, colour ? colour[2] : 0.0f,
                  colour ? colour[3] : 0.0f);
        SetVector(p->iceParams, Float(material, P_14), Float(material, P_15), Float(material, P_16), 0);
    }
    // 14
    if (p->doubleFaceSign.stage)
        SetShaderConstantFloat(p->doubleFaceSign, gv.RT_GBufferDoubleFaceSign);
}

// Reads the program array directly, so it never starts a compile. If the key's program failed to
// build, the bones are not sent.
void CTerrain::SetObjectConstants(int boneCount, const float* bones) {
    TerrainVertexProgram* v = vertexKey < uint32_t(kTerrainVertexKeys) ? vertexPrograms[vertexKey] : nullptr;
    if (v && bones && boneCount > 0)
        SetBoneConstants(&v->program, &v->bones, boneCount, bones);
}

// Without a vertex program nothing is sent, not even the pixel camera position. Without a pixel
// program the vertex constants still go out.
void CTerrain::ApplyTransforms() {
    TerrainVertexProgram* v = vertexKey < uint32_t(kTerrainVertexKeys) ? vertexPrograms[vertexKey] : nullptr;
    TerrainPixelProgram* p = pixelKey < uint32_t(kTerrainPixelKeys) ? pixelPrograms[pixelKey] : nullptr;
    if (v)
        SetGBufferTransformConstants(&v->program, p ? &p->program : nullptr, &v->world, &v->worldView,
                                     &v->worldViewProj, &v->cameraPos, p ? &p->cameraPosPS : nullptr);
}

} // namespace RT

// Builds the parameter block in a fixed order: defaults, then preset, then texture names, then the
// mask, then the ice maps. It answers true even when it does nothing. A kind that is neither ice
// nor moss gets the snow table.
bool CreateTerrainMaterialShader(CMaterial* material) {
    if (!material || !TerrainOn())
        return true;
    const int kind = material->shaderType;
    // The material owns its block, so the old one is freed before it is replaced.
    delete material->shaderData;
    material->shaderData = new CMaterialShader(kind == SHADER_TYPE_ICE    ? kIceParams
                                               : kind == SHADER_TYPE_MOSS ? kMossParams
                                                                          : kSnowParams);
    CMaterialShader* block = material->shaderData;
    const char* preset = material->presetName.c_str();
    if (preset && *preset)
        block->LoadPreset(material->GetTextureName(MAT_SLOT_DIFFUSE), material->shaderTypeName.c_str(), preset);
    CShaderTexture base;
    // The shader's own base texture wins; the name in the diffuse slot is used only when that one
    // is empty.
    base.CopyFrom(material->shaderTextures[0]);
    if (!base.name.c_str() || !*base.name.c_str()) {
        const char* diffuse = material->GetTextureName(MAT_SLOT_DIFFUSE);
        if (diffuse)
            base.name = diffuse;
    }
    const uint32_t maskA = block->BuildTextureNames(&base, P_DIFFUSE, P_BUMP, P_SPECULAR, -1, -1, -1);
    uint32_t maskB = 0;
    // Read after LoadPreset, so a second diffuse map named by the preset is seen. Without a name
    // the second layer's mask stays 0.
    Render::CMatParam* d2 = block->GetParam(P_DIFFUSE2);
    const char* second = d2 && d2->GetType() == Render::MATPARAM_MAPAMAT
                             ? static_cast<Render::CMatParamMapaMat*>(d2)->map.name.c_str()
                             : nullptr;
    if (second && *second)
        maskB = block->BuildTextureNames(nullptr, P_DIFFUSE2, P_BUMP2, P_SPECULAR2, -1, -1, -1);
    // Packs both masks into one integer, layer two shifted by ten bits. With 0x18 for layer one
    // and 0x8 for layer two the value is 0x2000 + 0x18 = 0x2018, which SetMaterial takes apart
    // again.
    if (Render::CMatParam* p = block->GetParam(P_MASK))
        if (p->GetType() == Render::MATPARAM_INT)
            static_cast<Render::CMatParamInt*>(p)->value[0] = int32_t(maskB * 1024u + maskA);
    if (kind == SHADER_TYPE_ICE) {
        auto* maskParam = static_cast<Render::CMatParamMapaMat*>(block->GetParam(P_10));
        std::string maskName = maskParam->map.name.c_str() ? maskParam->map.name.c_str() : "";
        // A mask name already in the block is kept. Otherwise it is derived from the diffuse map's
        // name, which is why this runs after BuildTextureNames.
        if (maskName.empty()) {
            auto* d = static_cast<Render::CMatParamMapaMat*>(block->GetParam(P_DIFFUSE));
            const char* diffuseName = d->map.name.c_str();
            maskName = IceMaskName(diffuseName);
            if (maskName.empty())
                DebugPrintf("WARNING : RTTerrain: material '%s': no ice mask (the diffuse map '%s' has no \"-D.\")\n",
                            material->GetName() ? material->GetName() : "", diffuseName ? diffuseName : "");
        }
        if (!maskName.empty()) {
            block->SetMapParam(P_10, nullptr, maskName.c_str(), 1, nullptr, 0);
            DebugPrintf("RTTerrain: material '%s': ice mask '%s'\n", material->GetName() ? material->GetName() : "",
                        maskName.c_str());
        }
        auto* env = static_cast<Render::CMatParamMapaMat*>(block->GetParam(P_11));
        // Copied into a string first, because SetMapParam is about to write the same parameter
        // this name is read from.
        const std::string envName = env->map.name.c_str() ? env->map.name.c_str() : "";
        if (!envName.empty())
            block->SetMapParam(P_11, nullptr, envName.c_str(), 7, nullptr, 0);
    }
    return true;
}

// Uses the same TerrainOn gate as the creation. The maps are released before the block that refers
// to them is deleted, and the pointer is cleared so that a second call does nothing.
void DestroyTerrainMaterialShader(CMaterial* material) {
    if (!material || !TerrainOn() || !material->shaderData)
        return;
    material->shaderData->ReleaseMaps(P_DIFFUSE, P_BUMP, P_SPECULAR, P_DIFFUSE2, P_BUMP2, P_SPECULAR2);
    // Indices 10 and 11 hold maps only for ice; in the snow and moss tables they are floats. The
    // -1 entries fill unused places.
    if (material->shaderType == SHADER_TYPE_ICE)
        material->shaderData->ReleaseMaps(P_10, P_11, -1, -1, -1, -1);
    delete material->shaderData;
    material->shaderData = nullptr;
}

// The copies are allocated here and passed to the caller through the vector, which is resized to
// match materials even when the mesh is null.
int SplitBlackAccumulationMaterials(CMallaTri* mesh, const std::vector<CMaterial*>& materials,
                                    std::vector<CMaterial*>& copies) {
    copies.assign(materials.size(), nullptr);
    if (!mesh)
        return 0;
    const CornerChannel* colours = mesh->GetChannel(0);
    int made = 0;
    for (int t = 0; t < mesh->GetTriangleCount(); ++t) {
        TriangleRecord& tri = mesh->GetTriangle(t);
        CMaterial* source = tri.material;
        if (!source || (source->shaderType != SHADER_TYPE_SNOW && source->shaderType != SHADER_TYPE_MOSS))
            continue;
        // One corner with any red keeps the triangle: reds of 0, 0 and 0.2 stay, three zeros move.
        // A triangle beyond the channel's capacity counts as having no red.
        bool red = false;
        if (colours && colours->entries && t < colours->capacity)
            for (int k = 0; k < 3; ++k)
                red = red || colours->entries[t][k].x > 0.0f;
        if (red)
            continue;
        // The position in the list links a source to its copy. A triangle whose material is not in
        // the list keeps that material.
        const auto it = std::find(materials.begin(), materials.end(), source);
        if (it == materials.end())
            continue;
        CMaterial*& copy = copies[size_t(it - materials.begin())];
        if (!copy) {
            copy = new CMaterial;
            copy->CopyFrom(*source);
            char name[512];
            std::snprintf(name, sizeof(name), "%s [BLACKRED]", source->GetName() ? source->GetName() : "");
            copy->SetName(name);
            // CopyFrom brought over the source's type and preset, so the type's name and number
            // are both changed and the preset is emptied. The copy then no longer selects a
            // two-layer material.
            copy->SetShaderType("Standard");
            copy->shaderType = SHADER_TYPE_STANDARD;
            copy->presetName = "";
            ++made;
        }
        tri.material = copy;
    }
    return made;
}

// Collects each distinct material once, since the split makes one copy per list entry. Answers
// true only if at least one copy was made, that is, if the mesh changed.
bool SplitTerrainEntry(sMapPart* entry) {
    if (!entry || !entry->mesh)
        return false;
    std::vector<CMaterial*> materials;
    for (int t = 0; t < entry->mesh->GetTriangleCount(); ++t) {
        CMaterial* m = entry->mesh->GetTriangle(t).material;
        if (m && std::find(materials.begin(), materials.end(), m) == materials.end())
            materials.push_back(m);
    }
    std::vector<CMaterial*> copies;
    const int made = SplitBlackAccumulationMaterials(entry->mesh, materials, copies);
    for (CMaterial* copy : copies) {
        if (!copy)
            continue;
        DebugPrintf("RTTerrain: triangles without snow or moss moved to '%s'\n", copy->GetName());
        // Hands the copy to the global list; the local vector that held it goes out of scope at
        // the end of this function.
        GetGlobalMaterialList().Add(copy);
    }
    return made > 0;
}

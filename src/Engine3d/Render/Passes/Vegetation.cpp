/*
 * Draws grass, tree and leaf-card materials with wind sway, and with bending around a character
 * where the material's wind preset allows it. The effect installs itself as the pipeline in
 * IsActive and restores the previous one in Render; between them SetMaterial picks programs by
 * key, and draws whose program did not build are dropped. Programs sit in slots that Create marks
 * as valid and first use compiles. A global pointer to the current effect lets the free functions
 * reach its wind clock and presets, and the last section builds each material's parameter block.
 */
#include "Engine3d/Render/Passes/Vegetation.h"

#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/MovieQueue.h"
#include "Engine3d/Engine/SceneHelpers.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Engine/Wind.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShader.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/ShaderProgram.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Matrix.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Set by Create or SetVegetationEffect and cleared when that effect is released or destroyed. It
// does not own the effect, and it can be null, so every reader tests it.
RT::CVegetation* g_effect = nullptr;
const char* const kSource = "GBuffer/Vegetation";

// Indices into kVegetationHandleNames and into the handle arrays of the vertex programs. The order
// has to stay the same as in the name table.
enum {
    H_TIME,
    H_RIGHT,
    H_UP,
    H_LOOK,
    H_IMPULSE,
    H_FACTOR,
    H_GRASS1,
    H_GRASS2,
    H_GRASS3,
    H_CHARPOS,
    H_CHARDIR,
};

// Vegetation setting vars the scene does not declare.
struct VegetationPassVars {
    float R_GrassBend = 0.75f;
    float R_GrassFacing = 0.95f;
};
VegetationPassVars g_vars;
VegetationPassVars g_varDefaults;
cFGvar GrassBendGvar("R_GrassBend", &g_vars.R_GrassBend, &g_varDefaults.R_GrassBend, 0, "Grass Bend (0/1)");
cFGvar GrassFacingGvar("R_GrassFacing", &g_vars.R_GrassFacing, &g_varDefaults.R_GrassFacing, 0, "Grass Facing (0/1)");

Render::CMatParam* Param(const CMaterial* m, const char* name) {
    return m && m->shaderData ? m->shaderData->FindParam(name) : nullptr;
}

// Checks the stored size before reading component i: i = 1 needs at least 8 bytes. A missing or
// shorter parameter reads as 0.
float ParamFloat(const CMaterial* m, const char* name, int i = 0) {
    Render::CMatParam* p = Param(m, name);
    if (!p || !p->GetData() || p->GetSize() < int(sizeof(float)) * (i + 1))
        return 0.0f;
    return static_cast<const float*>(p->GetData())[i];
}

// Converts by stored type. A bool occupies a single byte, so reading it as an int32_t would take
// in bytes beyond it; a float is truncated. A missing parameter reads as 0.
int ParamInt(const CMaterial* m, const char* name) {
    Render::CMatParam* p = Param(m, name);
    if (!p || !p->GetData())
        return 0;
    if (p->GetType() == Render::MATPARAM_BOOL)
        return *static_cast<const uint8_t*>(p->GetData());
    if (p->GetType() == Render::MATPARAM_FLOAT)
        return int(*static_cast<const float*>(p->GetData()));
    return *static_cast<const int32_t*>(p->GetData());
}

CMapaMat* MapOf(const CMaterial* m, const char* name) {
    Render::CMatParam* p = Param(m, name);
    if (!p || p->GetType() != Render::MATPARAM_MAPAMAT)
        return nullptr;
    CMapaMat* map = &static_cast<Render::CMatParamMapaMat*>(p)->map;
    // A shader map that found no file leaves the material's own picture in place.
    return map->name.c_str() && *map->name.c_str() && map->state != CMapaMat::STATE_NOT_FOUND ? map : nullptr;
}

void AppendIf(std::string* out, bool on, const char* text) {
    if (on)
        *out += text;
}

// A material without the parameter reads index 0 and so gets the first preset. The result is null
// if there is no effect or the slot is empty.
const CWindPreset* MaterialPreset(const CMaterial* m) {
    return g_effect ? g_effect->GetWindPreset(ParamInt(m, "WindPreset")) : nullptr;
}

// A null entry means the program does not declare that constant. Skipping it lets one routine feed
// every vertex key.
void Set(const CShaderConstant* const* handles, int which, float x, float y, float z, float w) {
    if (!handles || !handles[which])
        return;
    const float v[4] = {x, y, z, w};
    SetShaderConstantVector(*handles[which], v);
}

V3D Row(const M4D& m, int r) {
    return V3D(m.m[r * 4], m.m[r * 4 + 1], m.m[r * 4 + 2]);
}

// Into the drawn object's space by the inverse rotation of M.
V3D IntoModel(const M4D& m, const V3D& v) {
    // If the matrix has no inverse the vector is returned unchanged, still in world space.
    M4D inv;
    if (!M4DInverseAffine(&inv, m))
        return v;
    V3D out;
    M4DTransformVector(&out, v, inv);
    return out;
}

// M for the object drawn now: identity for a skinned part.
bool DrawnObjectMatrix(M4D* out) {
    // On false the output is left unset, so callers read the matrix only after a true answer.
    const sModelRenderRecord* record = g_pCurrentModelRecord;
    if (!record || !record->model)
        return false;
    const sMeshPieceDraw* part = g_pCurrentMeshNode;
    if (part && part->skinned)
        out->SetIdentity();
    else
        *out = record->world;
    return true;
}

} // namespace

namespace RT {

const char* const kVegetationHandleNames[kVegetationHandleCount] = {
    "VegetationTime",       "VegetationvRight", "VegetationvUp", "VegetationvLook", "VegetationWindImpulse",
    "VegetationWindFactor", "GrassVector",      "GrassVector2",  "GrassVector3",    "CharPos",
    "CharDir"};

// Clearing the lowest bit leaves something over only if two kinds are set, as in 0xC & 0xB = 8, so
// at most one of grass, tree and leaf passes. Character movement needs grass or tree, matching how
// SetMaterial composes the key.
bool VegetationVertexKeyBuilt(uint32_t key) {
    if (key >= uint32_t(kVegetationVertexKeys))
        return false;
    const uint32_t kinds = key & (VGVK_GRASS | VGVK_TREE | VGVK_LEAF);
    if (kinds & (kinds - 1))
        return false;
    return !(key & VGVK_CHARMOV) || (key & (VGVK_GRASS | VGVK_TREE));
}

// A wet reflection makes sense only on a wet surface, and the debug colour is accepted only as the
// sole bit, the way SetMaterial sets it.
bool VegetationPixelKeyBuilt(uint32_t key) {
    if (key >= uint32_t(kVegetationPixelKeys))
        return false;
    if ((key & VGPK_WET_REFLECTION) && !(key & VGPK_WET))
        return false;
    return !(key & VGPK_DEBUGCOLOR) || key == VGPK_DEBUGCOLOR;
}

std::string VegetationVertexDefines(uint32_t key) {
    std::string d;
    AppendIf(&d, GetTextureVars().NormalDXT != 0, "DXTNORMAL;");
    // Entry i belongs to key bit i, so the order is tied to the VGVK values. Key 0x24 has bits 2
    // and 5 set and gives "GRASS;CHARMOV;".
    static const char* const names[8] = {"DISOLVE;", "SKINNING;", "GRASS;",      "TREE;",
                                         "LEAF;",    "CHARMOV;",  "DEBUGCOLOR;", "WET;"};
    for (int i = 0; i < 8; ++i)
        AppendIf(&d, (key >> i) & 1, names[i]);
    return d;
}

// The forward choice is not part of the key; it adds a define here, and PixelProgram keeps forward
// programs in a set of their own. Key 0x11 gives "ALPHATEST;WET;" before the trailing defines.
std::string VegetationPixelDefines(uint32_t key, bool forward) {
    std::string d;
    AppendIf(&d, GetTextureVars().NormalDXT != 0, "DXTNORMAL;");
    static const char* const names[6] = {"ALPHATEST;", "DOUBLEFACE;", "DISOLVE;",
                                         "DEBUGCOLOR;", "WET;",       "WET_REFLECTION;"};
    for (int i = 0; i < 6; ++i)
        AppendIf(&d, (key >> i) & 1, names[i]);
    AppendIf(&d, forward, "FORWARD;");
    d += "DOUBLEFACE_SIGN;";
    return d;
}

CVegetation* GetVegetationEffect() {
    return g_effect;
}

void SetVegetationEffect(CVegetation* effect) {
    g_effect = effect;
}

CVegetation::CVegetation() {
    LoadWindPresets("bmp/WindPresets.ini");
}

// Takes itself out of both the installed pipeline and the global pointer, so neither is left
// pointing at a destroyed object.
CVegetation::~CVegetation() {
    FreePrograms();
    if (GetRenderPipeline() == this)
        SetRenderPipeline(nullptr);
    FreeWindPresets();
    if (g_effect == this)
        g_effect = nullptr;
}

bool VegetationOn() {
    return GetSceneSettingVars().RT_Vegetation != 0;
}

bool CVegetation::Create() {
    // Slots survive a Release and Create pair when the device keeps its objects. Otherwise all of
    // them are emptied and marked afresh.
    if (!(DeviceKeepsObjects() && m_programsTried)) {
        FreePrograms();
        // The keys are recorded now; each program is compiled when a material
        // first selects it.
        for (int k = 0; k < kVegetationVertexKeys; ++k) {
            if (!VegetationVertexKeyBuilt(uint32_t(k)))
                continue;
            UpdateMovies(false);
            m_vertex[k].valid = true;
        }
        for (int k = 0; k < kVegetationPixelKeys; ++k) {
            if (!VegetationPixelKeyBuilt(uint32_t(k)))
                continue;
            UpdateMovies(false);
            m_pixel[k].valid = true;
            // Both pixel sets accept the same keys, because validity does not depend on forward
            // drawing.
            m_forwardPixel[k].valid = true;
        }
        m_programsTried = true;
    }
    g_effect = this;
    return true;
}

// The effect stops being the current one in either case, but its programs are freed only if the
// device does not keep them. A later Create then finds them ready.
bool CVegetation::Release() {
    if (g_effect == this)
        g_effect = nullptr;
    if (DeviceKeepsObjects())
        return true;
    FreePrograms();
    return true;
}

// False means nothing was installed. On true, Render has to follow to put the previous pipeline
// back.
bool CVegetation::IsActive() {
    if (!VegetationOn() || GetRenderFrameVars().RT == 0)
        return false;
    LogName();
    CGBuffer* gbuffer = GetGBuffer();
    // The masked view draws every part with the G-buffer's flat programs.
    CRenderPipeline* mine = gbuffer && gbuffer->maskedPass ? static_cast<CRenderPipeline*>(gbuffer) : this;
    m_previous = SetRenderPipeline(mine);
    RenderStats().pipelineInstalls += 1;
    // Render subtracts this copy from the running totals to get the draws of this pass alone.
    m_snapshot = RenderStats();
    m_materialsThisPass = 0;
    m_leafDraws = 0;
    m_leafOpen = false;
    return true;
}

// Adds the draws made since the last leaf material was set: opened at 100 with the counter now at
// 107, it adds 7. It closes the count, so a second call adds nothing.
void CVegetation::CloseLeafCount() {
    if (m_leafOpen)
        m_leafDraws += RenderStats().drawCalls - m_leafDrawStart;
    m_leafOpen = false;
}

// Each message appears once in the life of the object, guarded by its own flag.
bool CVegetation::Render() {
    const uint32_t draws = RenderStats().drawCalls - m_snapshot.drawCalls;
    if (draws > 0 && !m_firstDrawLogged) {
        m_firstDrawLogged = true;
        DebugPrintf("RTVegetation: first pass drawn (%d materials, %u draws, vertex key 0x%X, pixel key 0x%X)\n",
                    m_materialsThisPass, draws, vertexKey, pixelKey);
    }
    // Once, when drawn blades move with a running wind clock.
    if (draws > 0 && !m_swayLogged && windTime > 0.0f) {
        m_swayLogged = true;
        DebugPrintf("RTVegetation: the wind sways the drawn blades (wind %.2f %.2f %.2f, clock %.2f)\n", wind.x, wind.y,
                    wind.z, windTime);
    }
    // The last leaf material of the pass has no successor to close its count, so it is closed here
    // before the total is read.
    CloseLeafCount();
    if (m_leafDraws > 0 && !m_leafLogged) {
        m_leafLogged = true;
        DebugPrintf("RTVegetation: first leaf cards drawn (%u draws)\n", m_leafDraws);
    }
    // Installing itself again would keep the pass active after its end, so that case installs
    // null.
    SetRenderPipeline(m_previous == this ? nullptr : m_previous);
    m_previous = nullptr;
    return true;
}

// Programs are unbound before they are deleted, since the state cache would otherwise hold a
// pointer to freed memory. Resetting a slot also clears its valid flag, so no program can be
// requested until Create marks the keys again.
void CVegetation::FreePrograms() {
    CRenderStateCache* c = g_pRenderStateCache;
    auto unbind = [&](CShaderProgram* p) {
        if (p && c && (c->GetVertexProgram() == p || c->GetPixelProgram() == p))
            c->SetShaderProgram(nullptr, true, true);
    };
    for (Slot& s : m_vertex) {
        // Vertex and pixel slots have the same type, so each loop casts the record back to its own
        // program type before deleting it.
        if (auto* r = static_cast<VegetationVertexProgram*>(s.record)) {
            unbind(&r->program);
            delete r;
        }
        s = Slot();
    }
    for (Slot* set : {m_pixel, m_forwardPixel})
        for (int k = 0; k < kVegetationPixelKeys; ++k) {
            Slot& s = set[k];
            if (auto* r = static_cast<VegetationPixelProgram*>(s.record)) {
                unbind(&r->program);
                delete r;
            }
            s = Slot();
        }
    m_programsTried = false;
}

// Counts the keys that may be requested, not the programs compiled so far.
int CVegetation::ValidVertexKeys() const {
    int n = 0;
    for (const Slot& s : m_vertex)
        n += s.valid;
    return n;
}

int CVegetation::ValidPixelKeys() const {
    int n = 0;
    for (const Slot& s : m_pixel)
        n += s.valid;
    return n;
}

// Answers null for a key Create did not mark. Otherwise the first call compiles and later calls
// return the stored record, which the slot owns.
VegetationVertexProgram* CVegetation::VertexProgram(uint32_t key) {
    if (key >= uint32_t(kVegetationVertexKeys) || !m_vertex[key].valid)
        return nullptr;
    Slot& s = m_vertex[key];
    if (!s.tried) {
        // Marked before the build, so a failing key is compiled and reported once. Its record
        // stays null, and later calls return that.
        s.tried = true;
        auto* r = new VegetationVertexProgram;
        if (!r->program.CreateShader(kSource, VegetationVertexDefines(key).c_str(), "MainVS", nullptr, nullptr,
                                     nullptr) ||
            !r->program.GetVertexShader()) {
            DebugPrintf("ERROR : RTVegetation: vertex program 0x%X does not build; its parts draw nothing\n", key);
            delete r;
            return nullptr;
        }
        r->program.GetVSConstant("World", &r->world);
        r->program.GetVSConstant("WorldView", &r->worldView);
        r->program.GetVSConstant("WorldViewProj", &r->worldViewProj);
        r->program.GetVSConstant("CameraPos", &r->cameraPos);
        r->program.GetVSConstant("Bones", &r->bones);
        r->program.GetVSConstant("DisolveLevels", &r->disolveLevels);
        for (int i = 0; i < kVegetationHandleCount; ++i) {
            r->program.GetVSConstant(kVegetationHandleNames[i], &r->vegetation[i]);
            // Points into the same record, so a record must stay where it was allocated; a copy
            // would carry pointers to the original. Constants the program lacks get null, which
            // Set skips.
            r->handles[i] = r->vegetation[i].stage ? &r->vegetation[i] : nullptr;
        }
        r->program.ReleaseConstantTables();
        s.record = r;
    }
    return static_cast<VegetationVertexProgram*>(s.record);
}

VegetationPixelProgram* CVegetation::PixelProgram(uint32_t key) {
    // The same key can be built in one set and still untried in the other, so the forward flag has
    // to be right before this is called.
    Slot* set = forward ? m_forwardPixel : m_pixel;
    if (key >= uint32_t(kVegetationPixelKeys) || !set[key].valid)
        return nullptr;
    Slot& s = set[key];
    if (!s.tried) {
        s.tried = true;
        auto* r = new VegetationPixelProgram;
        if (!r->program.CreateShader(kSource, VegetationPixelDefines(key, forward).c_str(), nullptr, "MainPS",
                                     nullptr, nullptr) ||
            !r->program.GetPixelShader()) {
            DebugPrintf("ERROR : RTVegetation: pixel program 0x%X%s does not build; its parts draw nothing\n", key,
                        forward ? " (forward)" : "");
            delete r;
            return nullptr;
        }
        r->program.GetPSConstant("CameraPosPS", &r->cameraPosPS);
        r->program.GetPSConstant("Levels", &r->levels);
        r->program.GetPSConstant("WetUV", &r->wetUV);
        r->program.GetPSConstant("WetParams", &r->wetParams);
        r->program.GetPSConstant("WetParams2", &r->wetParams2);
        r->program.GetPSConstant("DoubleFace_Sign", &r->doubleFaceSign);
        r->program.ReleaseConstantTables();
        s.record = r;
    }
    return static_cast<VegetationPixelProgram*>(s.record);
}

// Chooses both programs for a material. The vertex side and its wind constants are refreshed on
// every call; the pixel side is skipped when the material cache matches. Two flags record whether
// each program exists, and DrawIndexed obeys them.
void CVegetation::SetMaterial(CMaterial* material) {
    if (!material)
        return;
    ++m_materialsThisPass;
    // Ends the draw count of a preceding leaf material before this one starts drawing.
    CloseLeafCount();
    CRenderStateCache* c = g_pRenderStateCache;
    const GBufferVars& gv = GetGBufferVars();
    const RenderPipelineVars& pv = GetRenderPipelineVars();
    const MaterialShaderVars& mv = GetMaterialShaderVars();
    const GBufferModelFacts facts = CurrentGBufferModelFacts();
    CGBuffer* gbuffer = GetGBuffer();
    // 1
    ApplyGBufferCullAndStencil(material);
    // 2
    const sMeshPieceDraw* node = g_pCurrentMeshNode;
    const bool skinned = pv.R_UseSkin == 2 && node && node->skinned;
    const bool grass = material->shaderType == SHADER_TYPE_GRASS;
    const bool tree = material->shaderType == SHADER_TYPE_TREE;
    const bool leaf = material->shaderType == SHADER_TYPE_LEAF;
    // Leaf cards never take part in character movement, which agrees with the keys
    // VegetationVertexKeyBuilt accepts.
    const bool charMove = (grass || tree) && UsesCharMovement(material);
    float level = 0, scale = 1;
    const bool dissolve = facts.present && GetDisolveFade(&level, &scale);
    const bool alphaTest = gv.RT_GBufferAlphaTest != 0 && (material->flags & MATF_ALPHA_TEST);
    const bool doubleFace = (material->flags & MATF_TWO_SIDED) != 0;
    bool bump, specular;
    // With a parameter block the bits of TextureMask tell which maps were found; otherwise the
    // material's own slots do.
    if (material->shaderData) {
        const int mask = ParamInt(material, "TextureMask");
        bump = (mask & 0x8) != 0;
        specular = (mask & 0x20) != 0;
    } else {
        bump = material->maps[MAT_SLOT_BUMP] != nullptr;
        specular = material->maps[MAT_SLOT_SPECULAR] != nullptr;
    }
    bool reflection = false;
    // PrepareWet also fills in reflection. The call is skipped for leaves and without a G-buffer,
    // and reflection then stays false.
    const bool wet = (grass || tree) && gbuffer && gbuffer->PrepareWet(material, &reflection);
    // 3
    vertexKey = (gv.RT_GBufferDebugColor != 0 ? VGVK_DEBUGCOLOR : 0) | (wet ? VGVK_WET : 0) |
                (dissolve ? VGVK_DISOLVE : 0) | (charMove ? VGVK_CHARMOV : 0) | (leaf ? VGVK_LEAF : 0) |
                (tree ? VGVK_TREE : 0) | (grass ? VGVK_GRASS : 0) | (skinned ? VGVK_SKINNING : 0);
    VegetationVertexProgram* vp = VertexProgram(vertexKey);
    // Without a vertex program the method ends here, and the flag makes DrawIndexed drop the
    // part's draws.
    m_drawable = vp != nullptr;
    if (!vp)
        return;
    // Opened only after the program is known to exist, so leaves that cannot be drawn are not
    // counted.
    if (leaf) {
        m_leafOpen = true;
        m_leafDrawStart = RenderStats().drawCalls;
    }
    if (c)
        c->SetShaderProgram(&vp->program, true, false);
    if (vertexKey & VGVK_DISOLVE)
        SetDisolveConstants(&vp->program, &vp->disolveLevels, level, scale);
    // Sent before the cache test, because wind, camera and object can change while the material
    // stays the same.
    SetVegetationConstants(&vp->program, vp->handles, material);
    // 4
    if (gbuffer && gbuffer->maskedPass) {
        pixelKey = 0;
        gbuffer->SetMaskedProgram(material);
        return;
    }
    // 5
    RenderPipelineMatCacheState& cache = RenderPipelineMatCache();
    const void* model = facts.present ? facts.model : nullptr;
    // Two tests go beyond material, dissolve state and model: the last pixel program must have
    // been built, and the forward mode must be unchanged, since the same material uses a different
    // program in each mode.
    if (pv.RP_MatCache != 0 && cache.valid && cache.lastMaterial == material && cache.lastDissolve == dissolve &&
        cache.lastModel == model && m_pixelDrawable && m_cachedForward == forward)
        return;
    m_cachedForward = forward;
    cache.lastMaterial = material;
    cache.lastDissolve = dissolve;
    cache.lastModel = const_cast<void*>(model);
    cache.valid = true;
    // 6
    if (gv.RT_GBufferDebugColor != 0)
        pixelKey = VGPK_DEBUGCOLOR;
    else
        pixelKey = (wet ? VGPK_WET : 0) | (wet && reflection ? VGPK_WET_REFLECTION : 0) |
                   (dissolve ? VGPK_DISOLVE : 0) | (alphaTest ? VGPK_ALPHATEST : 0) |
                   (grass || doubleFace ? VGPK_DOUBLEFACE : 0);
    // Grass always gets the double-face bit, whatever the material's flag says. The debug colour
    // replaces the whole key, as VegetationPixelKeyBuilt demands.
    VegetationPixelProgram* pp = PixelProgram(pixelKey);
    m_pixelDrawable = pp != nullptr;
    if (!pp) {
        // The cache was marked valid a few lines up. Taking that back forces the full path next
        // time.
        cache.valid = false;
        return;
    }
    if (c)
        c->SetShaderProgram(&pp->program, false, true);
    CMapaMat* diffuse = MapOf(material, "DiffuseMap");
    if (!diffuse)
        diffuse = material->maps[MAT_SLOT_DIFFUSE];
    // When a parameter block exists, only its own map counts; the material's slot is not a
    // fallback as it is for the diffuse map.
    CMapaMat* normal = bump ? (material->shaderData ? MapOf(material, "BumpMap") : material->maps[MAT_SLOT_BUMP])
                            : nullptr;
    CMapaMat* shine = specular ? (material->shaderData ? MapOf(material, "SpecularMap")
                                                       : material->maps[MAT_SLOT_SPECULAR])
                               : nullptr;
    BindGBufferTextures(0, diffuse, 1, normal, 2, shine);
    // 7
    if (pp->levels.stage) {
        // Only the scene setting is limited to 0..1; the multiplier R_Subsurface is applied
        // afterwards. A setting of 1.7 with a multiplier of 0.5 ends as 0.5.
        const float subsurface = std::min(std::max(GetSceneSettingVars().R_VegetationSubsurface, 0.0f), 1.0f);
        // Ambient occlusion comes first and the character value second here, unlike Levels2 of the
        // terrain programs, which has them in w and z. Without a model both are 0.
        const float levels[4] = {facts.present ? facts.ambientOcclusion * mv.R_ModelAO : 0.0f,
                                 facts.present && facts.character ? 0.5019608f : 0.0f, 0.0f,
                                 subsurface * mv.R_Subsurface};
        SetShaderConstantVector(pp->levels, levels);
    }
    // 8
    if (wet)
        SetWetConstants(material, &pp->wetUV, &pp->wetParams, &pp->wetParams2);
    if (pp->doubleFaceSign.stage)
        SetShaderConstantFloat(pp->doubleFaceSign, gv.RT_GBufferDoubleFaceSign);
}

// Uses the key left by the last SetMaterial. If that program did not build, the bones are not
// sent.
void CVegetation::SetObjectConstants(int boneCount, const float* bones) {
    if (VegetationVertexProgram* vp = VertexProgram(vertexKey))
        SetBoneConstants(&vp->program, &vp->bones, boneCount, bones);
}

// Sends the matrices to the programs actually bound: in the masked view the pixel program is the
// G-buffer's, and no pixel camera handle is passed for it. Missing programs are passed on as null.
void CVegetation::ApplyTransforms() {
    VegetationVertexProgram* vp = VertexProgram(vertexKey);
    CGBuffer* gbuffer = GetGBuffer();
    const bool masked = gbuffer && gbuffer->maskedPass;
    VegetationPixelProgram* pp = masked ? nullptr : PixelProgram(pixelKey);
    CShaderProgram* pixel = masked ? gbuffer->GetProgram() : pp ? &pp->program : nullptr;
    SetGBufferTransformConstants(vp ? &vp->program : nullptr, pixel, vp ? &vp->world : nullptr,
                                 vp ? &vp->worldView : nullptr, vp ? &vp->worldViewProj : nullptr,
                                 vp ? &vp->cameraPos : nullptr, pp ? &pp->cameraPosPS : nullptr);
}

void CVegetation::DrawIndexed(CVertexBufferD3D* vertexBuffer, CIndexBufferD3D* indexBuffer, uint32_t vertexFormat,
                              uint32_t stride, int32_t baseVertex, uint32_t vertexCount, uint32_t startIndex,
                              uint32_t primitiveCount) {
    // A key whose program did not build draws nothing rather than whatever
    // program was bound before.
    CGBuffer* gbuffer = GetGBuffer();
    // The vertex program is needed in both views. The pixel flag is ignored in the masked view,
    // where the pixel program is not one of this class's.
    if (!m_drawable || (!(gbuffer && gbuffer->maskedPass) && !m_pixelDrawable))
        return;
    CRenderPipeline::DrawIndexed(vertexBuffer, indexBuffer, vertexFormat, stride, baseVertex, vertexCount,
                                 startIndex, primitiveCount);
}

void CVegetation::FreeWindPresets() {
    for (CWindPreset*& p : presets) {
        delete p;
        p = nullptr;
    }
}

// Replaces all presets. If the file does not load, the slots stay empty and the answer is still
// true, so the return value does not tell whether presets exist.
bool CVegetation::LoadWindPresets(const char* fileName, bool fromDataFiles) {
    FreeWindPresets();
    CIniFile ini;
    if (ini.Load(fileName, nullptr, fromDataFiles) != 0)
        return true;
    int used = 0;
    bool dropped = false;
    char section[256];
    for (int line = 0; line < ini.GetEntryCount(); ++line) {
        // Accepts any section whose name starts with "Preset". Slots are filled in file order and
        // the number in the name is not read: a "Preset7" that comes first lands in slot 0.
        if (!ini.GetSectionName(line, section, int(sizeof(section))) || std::strncmp(section, "Preset", 6) != 0)
            continue;
        // Sections beyond the last slot are skipped, with a single warning that names the first
        // one left out.
        if (used == kWindPresetSlots) {
            if (!dropped)
                DebugPrintf("WARNING : %s: only %d wind presets are kept; '%s' and later are left out\n", fileName,
                            kWindPresetSlots, section);
            dropped = true;
            continue;
        }
        // The slot array owns the object from here on; FreeWindPresets deletes it.
        CWindPreset* p = new CWindPreset();
        ini.GetStringCopy(section, "Name", p->Name, int(sizeof(p->Name)), "");
        p->WindDirection = ini.GetFloat(section, "WindDirection", 0.0f);
        p->WindWave = ini.GetFloat(section, "WindWave", 0.0f);
        p->WindOscilation = ini.GetFloat(section, "WindOscilation", 0.0f);
        p->WindQuickMove = ini.GetFloat(section, "WindQuickMove", 0.0f);
        p->CharMov = ini.GetBool(section, "CharMov", false) ? 1 : 0;
        presets[used++] = p;
    }
    return true;
}

// Compares the exact name, including case. A null or unknown name answers 0, which cannot be told
// apart from a match in the first slot.
int CVegetation::GetWindPresetIndex(const char* name) const {
    for (int i = 0; name && i < kWindPresetSlots; ++i)
        if (presets[i] && std::strcmp(presets[i]->Name, name) == 0)
            return i;
    return 0;
}

const CWindPreset* CVegetation::GetWindPreset(int index) const {
    // Indices out of range are pulled to the nearest end: -3 reads slot 0, and one too large reads
    // the last slot. An empty slot gives null.
    return presets[std::min(std::max(index, 0), kWindPresetSlots - 1)];
}

void CVegetation::UpdateWind(float dt) {
    // A value of 0 here stills the vegetation: vector and clock are both cleared, and the clock
    // later starts again from zero.
    if (GetSceneSettingVars().VegetationNoWind == 0) {
        wind = V3D(0.0f, 0.0f, 0.0f);
        windTime = 0.0f;
        return;
    }
    wind = GetWind().vector;
    // The clock runs faster in stronger wind, and the added 0.5 keeps it moving in calm air. With
    // a wind length of 1.5 and dt of 0.1 it advances by 0.2.
    windTime += (wind.Length() + 0.5f) * dt;
}

} // namespace RT

// True only if the setting is on, the character is near the object drawn now, and the material's
// preset has CharMov. It reads the current draw globals, so the answer holds only for the object
// being drawn.
bool UsesCharMovement(const CMaterial* material) {
    const SceneSettingVars& s = GetSceneSettingVars();
    if (!material || s.RT_VegetationCharMov == 0)
        return false;
    const V3D ch(s.VegetationCharPos[0], s.VegetationCharPos[1], s.VegetationCharPos[2]);
    V3D centre;
    float radius = 0.0f;
    const sModelRenderRecord* record = g_pCurrentModelRecord;
    const sMeshPieceDraw* part = g_pCurrentMeshNode;
    if (record && record->model) {
        // With a model, the test uses its bounding sphere, the centre moved into the world. The
        // radius is taken unscaled.
        const CModelo* mo = static_cast<const CModelo*>(record->model);
        M4DTransformPoint(&centre, mo->boundCentre, record->world);
        radius = mo->boundRadius;
    } else if (part) {
        M4DTransformPoint(&centre, (part->boxMin + part->boxMax) * 0.5f, part->nodeMatrix);
        // Without a model the part's box stands in, with half its diagonal as radius: a box of 6
        // by 8 by 0 has a diagonal of 10 and a radius of 5.
        radius = (part->boxMax - part->boxMin).Length() * 0.5f;
    } else {
        return false;
    }
    // Leaves a margin of 200 units around the sphere: with a radius of 300 the character counts up
    // to a distance of 500.
    if ((ch - centre).Length() > radius + 200.0f)
        return false;
    const CWindPreset* p = MaterialPreset(material);
    return p && p->CharMov != 0;
}

// Uploads wind, camera axes, preset factors and the grass or leaf settings for one draw. It works
// without an effect too, with wind, clock and preset factors then sent as zero.
void SetVegetationConstants(CShaderProgram* program, const CShaderConstant* const* handles,
                            const CMaterial* material) {
    if (!program || !handles || !material)
        return;
    const RT::CVegetation* v = g_effect;
    const float windTime = v ? v->windTime : 0.0f;
    const V3D wind = v ? v->wind : V3D(0.0f, 0.0f, 0.0f);
    Set(handles, H_TIME, windTime, 0, 0, 0);

    const bool grass = material->shaderType == SHADER_TYPE_GRASS;
    const bool tree = material->shaderType == SHADER_TYPE_TREE;
    const bool leaf = material->shaderType == SHADER_TYPE_LEAF;
    const M4D& cam = GetCameraMatrix();
    const V3D right = Row(cam, 0), look = Row(cam, 2);
    V3D up = Row(cam, 1);
    if (grass && ParamInt(material, "GrassBend")) {
        // The steeper the camera looks down, the larger h, up to 1 - R_GrassBend. With the default
        // of 0.75 a camera looking straight down (look.y = -1) gets h = 0.25, and one looking
        // level or upward gets 0.
        const float h = std::min(std::max(-look.y, 0.0f), 1.0f - g_vars.R_GrassBend);
        up = (look * h - up * (1.0f - h)).Normalized();
    }
    Set(handles, H_RIGHT, right.x, right.y, right.z, 0);
    Set(handles, H_UP, up.x, up.y, up.z, 0);
    Set(handles, H_LOOK, look.x, look.y, look.z, 0);

    M4D m;
    const bool model = DrawnObjectMatrix(&m);
    V3D impulse = wind;
    if (model) {
        const V3D t = m.GetTranslation();
        // The object's position shifts the phase, so neighbours do not gust together: 100 units
        // along x move n by 500.
        const float n = (t.x + t.z) * 5.0f + GetWind().time * 1000.0f;
        // The product of cosines lies in -1..1. Adding 1 and scaling by 0.5 * 0.75 gives 0..0.75,
        // and the final 0.25 makes it 0.25..1, so a gust weakens the wind but never stops it.
        const float gust = (std::cos(n / 1700.0f) * std::cos(n / 1550.0f) * std::cos(n / 550.0f) + 1.0f) * 0.5f * 0.75f +
                           0.25f;
        // Turned into the object's space, so a rotated object still bends along the world wind.
        // For a skinned part the matrix is identity and the wind stays as it is.
        impulse = IntoModel(m, wind) * gust;
    }
    Set(handles, H_IMPULSE, impulse.x, impulse.y, impulse.z, GetWind().vector.Length());

    // Without a preset the factors are sent as zeros, so that values from an earlier draw don't
    // remain in the constant.
    const CWindPreset* p = MaterialPreset(material);
    if (p)
        Set(handles, H_FACTOR, p->WindDirection, p->WindWave, p->WindOscilation, p->WindQuickMove);
    else
        Set(handles, H_FACTOR, 0, 0, 0, 0);

    // Grass and leaves share the GrassVector constants but pack them differently, so the layout
    // here has to match the kind bit in the vertex key. Trees set none of them.
    if (grass) {
        Set(handles, H_GRASS1, ParamFloat(material, "GrassSize", 0), ParamFloat(material, "GrassSize", 1),
            ParamInt(material, "GrassInvert") ? 1.0f : 0.0f,
            ParamInt(material, "GrassFacing") ? g_vars.R_GrassFacing : 0.0f);
        Set(handles, H_GRASS2, ParamFloat(material, "GrassYOffset"), ParamFloat(material, "GrassSizeVariance"), 0,
            float(ParamInt(material, "GrassFrames")));
        // Splits the distance into two thirds and one third: 9000 is sent as 6000 and 3000.
        const float distance = ParamFloat(material, "GrassDistance");
        Set(handles, H_GRASS3, distance * 2.0f / 3.0f, distance / 3.0f, ParamInt(material, "GrassBend") ? 1.0f : 0.0f,
            0);
    } else if (leaf) {
        Set(handles, H_GRASS1, ParamFloat(material, "LeafSize", 0), ParamFloat(material, "LeafSize", 1),
            ParamFloat(material, "LeafSizeVariance"), float(ParamInt(material, "LeafFrames")));
        Set(handles, H_GRASS2, ParamInt(material, "LeafBillboard") ? 1.0f : 0.0f, 0, 0, 0);
    }

    // The same test decides the character bit in SetMaterial, so these constants are sent for the
    // programs built to read them.
    if ((grass || tree) && UsesCharMovement(material)) {
        const SceneSettingVars& s = GetSceneSettingVars();
        V3D pos(s.VegetationCharPos[0], s.VegetationCharPos[1], s.VegetationCharPos[2]);
        V3D dir(s.VegetationCharDir[0], s.VegetationCharDir[1], s.VegetationCharDir[2]);
        // Position and direction go into the object's space, the position as a point and the
        // direction as a vector. If the matrix has no inverse both stay in world space.
        if (model) {
            M4D inv;
            if (M4DInverseAffine(&inv, m)) {
                V3D local;
                M4DTransformPoint(&local, pos, inv);
                pos = local;
            }
            dir = IntoModel(m, dir);
        }
        Set(handles, H_CHARPOS, pos.x, pos.y, pos.z, s.VegetationCharPos[3]);
        Set(handles, H_CHARDIR, dir.x, dir.y, dir.z, 0);
    }
}

// Material data --------------------------------------------------------------

namespace {

// Keeps the bit pattern of a float, since the description words are uint32_t; a plain conversion
// would turn the step 0.1f into 0.
uint32_t FloatWord(float f) {
    uint32_t w;
    std::memcpy(&w, &f, sizeof(w));
    return w;
}

// Preset names in the editor: the effect's slots.
int PresetFromText(const char* text) {
    // Without a current effect every name maps to 0. A material created before the effect exists
    // therefore starts with the first slot.
    return g_effect ? g_effect->GetWindPresetIndex(text) : 0;
}
const char* PresetText(int value) {
    const CWindPreset* p = g_effect ? g_effect->GetWindPreset(value) : nullptr;
    return p ? p->Name : "";
}

// The editing limits ride in the description's words: minimum, maximum, step, visible.
#define VEGETATION_COMMON                                                                                            \
    {"TextureMask", Render::MATPARAM_INT, {0, 0, 0, 0}, nullptr, nullptr},                                           \
        {"DiffuseMap", Render::MATPARAM_MAPAMAT, {0, 0, 0, 0}, nullptr, nullptr},                                    \
        {"BumpMap", Render::MATPARAM_MAPAMAT, {0, 0, 0, 0}, nullptr, nullptr},                                       \
        {"SpecularMap", Render::MATPARAM_MAPAMAT, {0, 0, 0, 0}, nullptr, nullptr},                                   \
        {"WindPreset", Render::MATPARAM_INT, {0, 15, 1, 1}, PresetFromText, PresetText}

// The five shared entries take indices 0 to 4, so GrassBend falls on 8 and GrassDistance on 12.
// The enum below repeats these positions; the null name ends the table.
const Render::MatParamDesc kGrassParams[] = {
    VEGETATION_COMMON,
    {"GrassSize", Render::MATPARAM_V2D, {FloatWord(0), FloatWord(50000), FloatWord(5), 1}, nullptr, nullptr},
    {"GrassInvert", Render::MATPARAM_BOOL, {0, 0, 0, 1}, nullptr, nullptr},
    {"GrassFacing", Render::MATPARAM_BOOL, {0, 0, 0, 1}, nullptr, nullptr},
    {"GrassBend", Render::MATPARAM_BOOL, {0, 0, 0, 1}, nullptr, nullptr},
    {"GrassYOffset", Render::MATPARAM_FLOAT, {FloatWord(-2500), FloatWord(2500), FloatWord(5), 1}, nullptr, nullptr},
    {"GrassSizeVariance", Render::MATPARAM_FLOAT, {FloatWord(0), FloatWord(100), FloatWord(0.1f), 1}, nullptr,
     nullptr},
    {"GrassFrames", Render::MATPARAM_INT, {0, 8, 1, 1}, nullptr, nullptr},
    {"GrassDistance", Render::MATPARAM_FLOAT, {FloatWord(0), FloatWord(500000), FloatWord(1000), 1}, nullptr,
     nullptr},
    {nullptr, 0, {}, nullptr, nullptr},
};
// Trees have no settings beyond the shared ones.
const Render::MatParamDesc kTreeParams[] = {
    VEGETATION_COMMON,
    {nullptr, 0, {}, nullptr, nullptr},
};
const Render::MatParamDesc kLeafParams[] = {
    VEGETATION_COMMON,
    {"LeafSize", Render::MATPARAM_V2D, {FloatWord(0), FloatWord(500), FloatWord(5), 1}, nullptr, nullptr},
    {"LeafSizeVariance", Render::MATPARAM_FLOAT, {FloatWord(0), FloatWord(5), FloatWord(0.1f), 1}, nullptr, nullptr},
    {"LeafFrames", Render::MATPARAM_INT, {0, 8, 1, 1}, nullptr, nullptr},
    {"LeafBillboard", Render::MATPARAM_BOOL, {0, 0, 0, 1}, nullptr, nullptr},
    {nullptr, 0, {}, nullptr, nullptr},
};
#undef VEGETATION_COMMON

// Positions in the tables above. The first five hold for all three kinds, the GRASS_ ones only for
// the grass table.
enum { VEG_MASK, VEG_DIFFUSE, VEG_BUMP, VEG_SPECULAR, VEG_PRESET, GRASS_BEND = 8, GRASS_DISTANCE = 12 };

bool IsVegetationKind(int kind) {
    return kind == SHADER_TYPE_GRASS || kind == SHADER_TYPE_TREE || kind == SHADER_TYPE_LEAF;
}

} // namespace

// Also answers true when it does nothing, as for a material of another kind. The steps build on
// each other: defaults, then the preset that may replace them, then the texture names and their
// mask.
bool CreateVegetationMaterialShader(CMaterial* material) {
    if (!material || !RT::VegetationOn() || !IsVegetationKind(material->shaderType))
        return true;
    const int kind = material->shaderType;
    delete material->shaderData;
    CMaterialShader* block = new CMaterialShader(kind == SHADER_TYPE_GRASS  ? kGrassParams
                                                 : kind == SHADER_TYPE_TREE ? kTreeParams
                                                                            : kLeafParams);
    material->shaderData = block;
    // These defaults are written before LoadPreset, so a preset can still change them. The type
    // tests guard the casts if the table is reordered.
    if (kind == SHADER_TYPE_GRASS) {
        if (auto* p = block->GetParam(GRASS_BEND); p && p->GetType() == Render::MATPARAM_BOOL)
            static_cast<Render::CMatParamBool*>(p)->value[0] = 1;
        if (auto* p = block->GetParam(GRASS_DISTANCE); p && p->GetType() == Render::MATPARAM_FLOAT)
            static_cast<Render::CMatParamFloat*>(p)->value[0] = 8000.0f;
    }
    // Looks for a wind preset named like the material's shader type. Without one the index is 0.
    if (auto* p = block->GetParam(VEG_PRESET); p && p->GetType() == Render::MATPARAM_INT)
        static_cast<Render::CMatParamInt*>(p)->value[0] = PresetFromText(material->shaderTypeName.c_str());
    const char* preset = material->presetName.c_str();
    if (preset && *preset)
        block->LoadPreset(material->GetTextureName(MAT_SLOT_DIFFUSE), material->shaderTypeName.c_str(), preset);
    CShaderTexture base;
    base.CopyFrom(material->shaderTextures[0]);
    // The diffuse slot's name is used only when the shader's base texture has none.
    if (!base.name.c_str() || !*base.name.c_str()) {
        const char* diffuse = material->GetTextureName(MAT_SLOT_DIFFUSE);
        if (diffuse)
            base.name = diffuse;
    }
    const uint32_t mask = block->BuildTextureNames(&base, VEG_DIFFUSE, VEG_BUMP, VEG_SPECULAR, -1, -1, -1);
    // Stores which maps were found, written after the preset so that a value loaded from it does
    // not remain. SetMaterial reads bump and specular from here.
    if (auto* p = block->GetParam(VEG_MASK); p && p->GetType() == Render::MATPARAM_INT)
        static_cast<Render::CMatParamInt*>(p)->value[0] = int32_t(mask);
    return true;
}

// Releases the maps before deleting the block that names them, and clears the pointer so that a
// repeated call does nothing.
void DestroyVegetationMaterialShader(CMaterial* material) {
    if (!material || !RT::VegetationOn() || !material->shaderData)
        return;
    material->shaderData->ReleaseMaps(VEG_DIFFUSE, VEG_BUMP, VEG_SPECULAR, -1, -1, -1);
    delete material->shaderData;
    material->shaderData = nullptr;
}

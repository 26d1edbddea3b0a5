// The fixed pipeline, the pass state and the light textures.
//
// The three fixed programs come from "FixedTexture"; a material picks the
// sprite program for flag 0x40, the decal program for 0x80, else the plain
// one. The material cache skips re-applying the material set last while
// RP_MatCache is on; ResetPipelineState forgets it.
#include "Engine3d/Render/RenderPipeline.h"

#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/SceneFrameState.h"
#include "Engine3d/Render/VertexBufferD3D.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Must stay above the variables below: each takes the address of one of its fields while these
// globals are constructed in order. The settings live in a function-local static, so they exist
// whenever they are first asked for.
RenderPipelineVars& PV = GetRenderPipelineVars();
cIGvar RP_MatCacheGvar("RP_MatCache", &PV.RP_MatCache, 0, "Render Pipeline Material Cache");
cIGvar FastGetYSectorGvar("FastGetYSector", &PV.FastGetYSector, 0, "Fast GetYSector (0/1)");
cIGvar RT_GBufferGvar("RT_GBuffer", &PV.RT_GBuffer, 0, "Init GBuffer (0/1)");
cIGvar RT_GBufferDebugGvar("RT_GBufferDebug", &PV.RT_GBufferDebug, 0, "GBuffer Debug");
cIGvar R_UseSkinGvar("R_UseSkin", &PV.R_UseSkin, 0, "Use skinning (0/1)");
cIGvar R_UseSkinCacheGvar("R_UseSkinCache", &PV.R_UseSkinCache, 0, "Use skinning matrix palette cache (0/1)");
cIGvar R_ShowSkinGvar("R_ShowSkin", &PV.R_ShowSkin, 0, "Show skinning (0/1)");
cIGvar R_UseEVAGvar("R_UseEVA", &PV.R_UseEVA, 0, "Use vertex anim. (0/1)");
cIGvar R_ShowEVAGvar("R_ShowEVA", &PV.R_ShowEVA, 0, "Show vertex anim. (0/1)");
cIGvar R_SkinOneBoneGvar("R_SkinOneBone", &PV.R_SkinOneBone, 0, "Use optimized Skinning Shader for One Bone (0/1)");

// Indexed by CFixedProgram's handle enum, so both lists must keep the same order; Create would
// otherwise fill a handle from another constant.
const char* const kHandleNames[CFixedProgram::HANDLE_COUNT] = {"World",
                                                               "WorldView",
                                                               "WorldViewProj",
                                                               "CameraPos",
                                                               "ShadowMap_ParamsVS",
                                                               "ClipPlane",
                                                               "Camera",
                                                               "LightPos",
                                                               "LightColor",
                                                               "LightRange",
                                                               "LightMTr",
                                                               "Levels",
                                                               "LightAtt",
                                                               "DirVector",
                                                               "SpotLight_MatProjector",
                                                               "ShadowMap_Params",
                                                               "ShadowMap_Mat",
                                                               "ShadowMap_MatZoom",
                                                               "EnableSkinning",
                                                               "Bones"};
// Relies on the pixel-shader handles being one unbroken run of the enum; those before and after
// it, such as the bones at the end, are looked up in the vertex shader.
bool HandleIsPixel(int i) {
    return i >= CFixedProgram::PS_Camera && i <= CFixedProgram::PS_ShadowMap_MatZoom;
}

const struct {
    const char* name;
    uint32_t bits;
} kPassNames[] = {
    {"RENDERPASS_SELFILUM", 0x1},      {"RENDERPASS_STANDARD", 0x2},      {"RENDERPASS_TERRAIN", 0x4},
    {"RENDERPASS_VEGETATION", 0x8},    {"RENDERPASS_BLEND", 0x10},        {"RENDERPASS_DECAL", 0x20},
    {"RENDERPASS_BLEND_MODELS", 0x40}, {"RENDERPASS_GLOW", 0x100},        {"RENDERPASS_LIGHTMAP", 0x200},
    {"RENDERPASS_SHADOWS", 0x400},     {"RENDERPASS_SHADOWS_OPT", 0x800}, {"RENDERPASS_DEFORMATION", 0x2000},
    {"RENDERPASS_PHANTOM", 0x8000}};

CRenderPipeline_Fixed g_fixedPipeline;
// Never null: SetRenderPipeline puts the fixed pipeline back when given null.
CRenderPipeline* g_pipeline = &g_fixedPipeline;
CFixedProgram g_fixedPrograms[3];
CFixedProgram* g_currentFixed = nullptr;
uint32_t g_currentPass = 0;
bool g_fixedDrawsWorld = false;
uint32_t g_modelFXMask = 0;
uint32_t g_scenePassBits[3] = {0, 0, 0};
float g_cameraPos[4] = {0, 0, 0, 1};
CMaterial* g_lightTextures[2][50] = {};

} // namespace

RenderPipelineVars& GetRenderPipelineVars() {
    static RenderPipelineVars vars;
    return vars;
}

// Matching ignores case; a null or unknown name gives 0, which selects no pass.
uint32_t RenderPassFromName(const char* name) {
    if (!name)
        return 0;
    for (const auto& p : kPassNames)
        if (strcasecmp(name, p.name) == 0)
            return p.bits;
    return 0;
}

void CRenderPipeline::DrawIndexed(CVertexBufferD3D* vertexBuffer, CIndexBufferD3D* indexBuffer, uint32_t vertexFormat,
                                  uint32_t stride, int32_t baseVertex, uint32_t vertexCount, uint32_t startIndex,
                                  uint32_t primitiveCount) {
    DrawIndexedBuffers(2, vertexBuffer, indexBuffer, vertexFormat, stride, 0, baseVertex, vertexCount, startIndex,
                       primitiveCount);
}

CFixedProgram::~CFixedProgram() {
    Destroy();
}

void CFixedProgram::Destroy() {
    // The handles were looked up in this program, so they are cleared along with it. The null
    // pointer afterwards lets Create and the destructor call this repeatedly.
    for (CShaderConstant& h : handles)
        h.Clear();
    delete program;
    program = nullptr;
}

bool CFixedProgram::Create(const char* name, const char* defines, const char* vertexEntry, const char* pixelEntry,
                           int hint) {
    Destroy();
    hasVertex = vertexEntry && *vertexEntry;
    hasPixel = pixelEntry && *pixelEntry;
    program = new CShaderProgram;
    if (!program->CreateShader(name, defines, vertexEntry, pixelEntry, nullptr, nullptr))
        return false;
    if (hint)
        program->Hint(hint);
    for (int i = 0; i < HANDLE_COUNT; ++i) {
        if (HandleIsPixel(i))
            program->GetPSConstant(kHandleNames[i], &handles[i]);
        else
            program->GetVSConstant(kHandleNames[i], &handles[i]);
    }
    return true;
}

CRenderPipeline_Fixed& GetFixedPipeline() {
    return g_fixedPipeline;
}

CFixedProgram* GetFixedProgram(int index) {
    return index >= 0 && index < 3 ? &g_fixedPrograms[index] : nullptr;
}

CFixedProgram* GetCurrentFixedProgram() {
    return g_currentFixed;
}

// 0x40 is tested first, so a material with both bits (0xC0) gets the sprite program.
int FixedProgramFor(const CMaterial* m) {
    if (m->flags & 0x40)
        return FIXED_SPRITE;
    if (m->flags & 0x80)
        return FIXED_DECAL;
    return FIXED_PLAIN;
}

// Applies a material's states, binds its fixed program and uploads its Levels, in that order. A
// forced material replaces the argument, even a null one; with neither, state and cache stay as
// they were.
void CRenderPipeline_Fixed::SetMaterial(CMaterial* material) {
    CMaterial* over = ForcedMaterial;
    if (over)
        material = over;
    if (!material)
        return;
    RenderPipelineMatCacheState& cache = RenderPipelineMatCache();
    // Tested after the forced material is substituted, so switching the override is noticed. The
    // comparison is by pointer: changes inside the same material go unseen until valid is cleared.
    if (PV.RP_MatCache && cache.valid && cache.lastMaterial == material)
        return;
    cache.lastMaterial = material;
    cache.valid = true;
    ApplyMaterialStates(material);
    CFixedProgram* fp = &g_fixedPrograms[FixedProgramFor(material)];
    // ApplyTransforms reads this, so it must follow SetMaterial; a cache hit leaves it at the
    // program chosen before.
    g_currentFixed = fp;
    if (g_pRenderStateCache && fp->program)
        g_pRenderStateCache->SetShaderProgram(fp->program, fp->hasVertex, fp->hasPixel);
    if (fp->handles[CFixedProgram::PS_Levels].stage) {
        // The multiplier counts only inside a pass: flags 0x80 in pass 0x2 with RenderMultiplier
        // 0.5 give (0, 1, 0.5, 0) while world drawing is off, and (0, 1, 1, 0) when the pass is 0.
        float levels[4] = {(material->flags & 0x20000) ? 1.0f : 0.0f, (material->flags & 0x80) ? 1.0f : 0.0f,
                           g_currentPass ? RenderMultiplier : 1.0f,
                           g_fixedDrawsWorld && ShaderTypeAlphaIsOpenness(material->shaderType) ? 1.0f : 0.0f};
        SetShaderConstantVector(fp->handles[CFixedProgram::PS_Levels], levels);
    }
}

void SetFixedPipelineDrawsWorld(bool on) {
    // The material cache must not carry the openness switch across.
    if (on != g_fixedDrawsWorld)
        RenderPipelineMatCache().valid = false;
    g_fixedDrawsWorld = on;
}

// Call after SetMaterial and after the transforms are set: it uploads for the program chosen there
// and does nothing before one exists. The fixed programs have no handle for a separate view
// matrix, hence the null.
void CRenderPipeline_Fixed::ApplyTransforms() {
    CFixedProgram* fp = g_currentFixed;
    if (!fp || !fp->program)
        return;
    SetShaderTransformConstants(
        fp->program, &fp->handles[CFixedProgram::VS_World], nullptr, &fp->handles[CFixedProgram::VS_WorldView],
        &fp->handles[CFixedProgram::VS_WorldViewProj], &fp->handles[CFixedProgram::VS_CameraPos]);
}

CRenderPipeline* GetRenderPipeline() {
    return g_pipeline;
}

// Returns the previous pipeline so that a caller can put it back. Each call is counted, even if
// nothing changes.
CRenderPipeline* SetRenderPipeline(CRenderPipeline* pipeline) {
    CRenderPipeline* old = g_pipeline;
    g_pipeline = pipeline ? pipeline : &g_fixedPipeline;
    ++RenderStats().pipelineInstalls;
    return old;
}

RenderPipelineMatCacheState& RenderPipelineMatCache() {
    static RenderPipelineMatCacheState state;
    return state;
}

void SetCurrentRenderPass(uint32_t bits) {
    g_currentPass = bits;
    // The scene graph and the mesh drawing read the pass through this one.
    CurrentPassMask = bits;
}
uint32_t GetCurrentRenderPass() {
    return g_currentPass;
}
void SetModelFXPassMask(uint32_t mask) {
    g_modelFXMask = mask;
}
uint32_t GetModelFXPassMask() {
    return g_modelFXMask;
}
// A group outside 0 to 2 is ignored here and reads back as 0, so TestRenderPassBits answers false
// for it.
void SetScenePassBits(int group, uint32_t bits) {
    if (group >= 0 && group < 3)
        g_scenePassBits[group] = bits;
}
uint32_t GetScenePassBits(int group) {
    return group >= 0 && group < 3 ? g_scenePassBits[group] : 0;
}
bool TestRenderPassBits(int group, uint32_t bits) {
    // One shared bit is enough: testing 0x6 against a stored 0x2 is true.
    return (GetScenePassBits(group) & bits) != 0;
}

void SetRenderCameraPosition(float x, float y, float z) {
    g_cameraPos[0] = x;
    g_cameraPos[1] = y;
    g_cameraPos[2] = z;
}

// Uploads the matrices the state cache holds at this moment, so a later change of transform needs
// another call. A null handle, or one with stage 0, is skipped, so a program may use just some of
// the constants.
void SetShaderTransformConstants(CShaderProgram*, const CShaderConstant* world, const CShaderConstant* view,
                                 const CShaderConstant* worldView, const CShaderConstant* worldViewProj,
                                 const CShaderConstant* cameraPos) {
    if (!g_pRenderStateCache)
        return;
    const CRenderStateCache& c = *g_pRenderStateCache;
    if (world && world->stage)
        SetShaderConstantMatrix(*world, c.Transform(RT_WORLD).m);
    if (view && view->stage)
        SetShaderConstantMatrix(*view, c.Transform(RT_VIEW).m);
    if (worldView && worldView->stage)
        SetShaderConstantMatrix(*worldView, c.Transform(RT_WORLDVIEW).m);
    if (worldViewProj && worldViewProj->stage)
        SetShaderConstantMatrix(*worldViewProj, c.Transform(RT_WORLDVIEWPROJ).m);
    if (cameraPos && cameraPos->stage)
        SetShaderConstantVector(*cameraPos, g_cameraPos);
}

// Each bone takes three registers, so bones must hold three vectors per bone. With 75 registers,
// 26 bones would need 78 and are cut to 25, which keeps the upload inside the array's own
// registers.
void SetShaderBoneConstants(CShaderProgram*, const CShaderConstant& bonesHandle, int boneCount, const float* bones) {
    if (!bonesHandle.stage || !bones || boneCount <= 0)
        return;
    int registers = bonesHandle.desc ? bonesHandle.desc->registerCount : boneCount * 3;
    if (boneCount * 3 > registers) {
        DebugPrintf("WARNING : %d bones do not fit %d registers; clamped to %d\n", boneCount, registers, registers / 3);
        boneCount = registers / 3;
    }
    // Tested again because fewer than three registers clamp the count to 0.
    if (boneCount > 0)
        SetShaderConstantVectors(bonesHandle, bones, boneCount * 3);
}

// Numbers 0 to 49 address the first set, 50 to 99 the second: 73 is slot 23 of set 1. An empty
// slot gives null too.
CMaterial* GetLightTexture(int number) {
    if (number < 0 || number >= 100)
        return nullptr;
    return g_lightTextures[number >= 50 ? 1 : 0][number % 50];
}

namespace {

// The material is described in a local template and made by CreateMaterial. Without a name the
// path serves as one, and a null map just skips the tiling.
CMaterial* CreateTextureMaterial(const char* name, const char* path, bool tiled, int poolKey, bool resident) {
    CMaterial templ;
    templ.SetName(name ? name : path);
    CMapaMat* map = templ.SetTexture(MAT_SLOT_DIFFUSE, path);
    if (map)
        map->tiling = tiled ? 3 : 0;
    templ.flags |= 8;
    if (resident)
        templ.flags |= 0x200000;
    templ.poolKey = uint8_t(poolKey);
    return CreateMaterial(&templ, false);
}

} // namespace

// Replaces a whole set from the ini sections named Light plus a number. False means a bad set
// index; unusable sections are skipped, and the call succeeds even if nothing was loaded.
bool LoadLightTextures(int set, const char* iniPath, const char* folder, int firstNumber) {
    if (set < 0 || set > 1)
        return false;
    // Empties the set first, so lights missing from the new ini don't keep their old texture.
    CleanUpLightTextures(set);
    CIniFile ini;
    ini.Load(iniPath, nullptr, true);
    int loaded = 0;
    char section[128];
    for (int i = 1; i <= ini.GetEntryCount(); ++i) {
        if (!ini.GetSectionName(i, section, sizeof(section)) || strncasecmp(section, "Light", 5) != 0)
            continue;
        const char* digits = section + 5;
        // atoi would turn a missing number into 0. The cast matters because isdigit is undefined
        // for most negative char values.
        if (!std::isdigit(uint8_t(*digits))) {
            DebugPrintf("WARNING : Light texture section [%s] has no number; ignored\n", section);
            continue;
        }
        int n = std::atoi(digits);
        // Section numbers start at 1 and slots at 0: with firstNumber 0, Light7 fills slot 6; with
        // 50, Light51 fills slot 0.
        int slot = n - firstNumber - 1;
        // A number outside the set would write past its 50 slots.
        if (slot < 0 || slot >= 50) {
            DebugPrintf("WARNING : Light texture section [%s] is outside its set (%d to %d); ignored\n", section,
                        firstNumber + 1, firstNumber + 50);
            continue;
        }
        char name[256];
        if (!ini.GetStringCopy(section, "Texture", name, sizeof(name), nullptr) || !*name)
            continue;
        char path[512];
        // Adds a slash only when a non-empty folder lacks one: bmp/lights becomes bmp/lights/
        // before the name. Testing for an empty folder also keeps the index strlen - 1 from going
        // below 0.
        std::snprintf(path, sizeof(path), "%s%s%s", folder ? folder : "",
                      folder && *folder && folder[std::strlen(folder) - 1] != '/' ? "/" : "", name);
        bool tile = ini.GetBool(section, "Tile", false);
        // Two sections can name one slot, such as Light5 and Light05; the later one wins and the
        // earlier material is deleted rather than lost.
        if (g_lightTextures[set][slot])
            GetGlobalMaterialList().Delete(g_lightTextures[set][slot]);
        g_lightTextures[set][slot] =
            CreateTextureMaterial(nullptr, path, tile, set == LIGHTS_GLOBAL ? 1 : 0, set == LIGHTS_GLOBAL);
        if (g_lightTextures[set][slot])
            ++loaded;
    }
    DebugPrintf("Init Light Textures (%s): %d\n", folder ? folder : "", loaded);
    return true;
}

bool CleanUpLightTextures(int set) {
    if (set < 0 || set > 1)
        return false;
    int deleted = 0;
    for (CMaterial*& m : g_lightTextures[set]) {
        if (m) {
            GetGlobalMaterialList().Delete(m);
            ++deleted;
        }
        // Cleared so that a second clean-up deletes nothing twice.
        m = nullptr;
    }
    DebugPrintf("CleanUp Light Textures: %d\n", deleted);
    return true;
}

// The three programs share one source and the same entry points and differ by their defines and
// the decal's hint; their indices must match what FixedProgramFor returns.
void InitFixedPrograms() {
    g_fixedPrograms[FIXED_PLAIN].Create("FixedTexture", nullptr, "vstest20", "pstest20", 0);
    g_fixedPrograms[FIXED_SPRITE].Create("FixedTexture", "SPRITE2D;", "vstest20", "pstest20", 0);
    g_fixedPrograms[FIXED_DECAL].Create("FixedTexture", "DECAL;", "vstest20", "pstest20", 7);
    LoadLightTextures(LIGHTS_GLOBAL, "bmp/lights/lights.ini", "bmp/lights", 0);
}

void FreeFixedPrograms() {
    if (g_pRenderStateCache) {
        // Unbind before deleting: the state cache would otherwise keep the address of a freed
        // program. If either stage uses it, both are unbound.
        for (CFixedProgram& p : g_fixedPrograms)
            if (p.program && (g_pRenderStateCache->GetVertexProgram() == p.program ||
                              g_pRenderStateCache->GetPixelProgram() == p.program))
                g_pRenderStateCache->SetShaderProgram(nullptr, true, true);
    }
    for (CFixedProgram& p : g_fixedPrograms)
        p.Destroy();
    // Without a current program ApplyTransforms returns early, and the invalid cache makes the
    // next SetMaterial bind again even for the same material.
    g_currentFixed = nullptr;
    RenderPipelineMatCache().valid = false;
    CleanUpLightTextures(LIGHTS_GLOBAL);
}

// Puts the depth, blend, colour-write and decal-bias states at known values. The material cache is
// forgotten even when there is no state cache, so the next SetMaterial applies its states in full.
void ResetPipelineState() {
    if (g_pRenderStateCache) {
        g_pRenderStateCache->SetZEnable(true);
        g_pRenderStateCache->SetZWriteEnable(true);
        g_pRenderStateCache->SetZFunc(D3DCMP_LESSEQUAL);
        g_pRenderStateCache->SetColorWriteMask(true, true, true, false);
        g_pRenderStateCache->SetAlphaBlendEnable(false);
        g_pRenderStateCache->SetDecalBias(false);
    }
    RenderPipelineMatCache().valid = false;
    RenderPipelineMatCache().lastMaterial = nullptr;
}

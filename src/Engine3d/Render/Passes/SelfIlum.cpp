/*
 * Draws self-lit materials with four vertex and four pixel programs, each picked by a two-bit key.
 * IsActive installs the object as the render pipeline and Render takes it out again, so a true
 * answer from the first has to be followed by the second. In between, SetMaterial chooses the
 * programs and stores the keys; SetObjectConstants and ApplyTransforms write to the vertex program
 * of the stored key, so they must come after it. The two functions at the end build and drop a
 * material's parameter block, from which DiffuseOf takes its texture.
 */
#include "Engine3d/Render/Passes/SelfIlum.h"

#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/MovieQueue.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShader.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

namespace {

SelfIlumVars SV;
SelfIlumVars SVD;
cIGvar RT_SelfIlumGvar("RT_SelfIlum", &SV.RT_SelfIlum, &SVD.RT_SelfIlum, 0, "Init SelfIlum (0/1)");
cFGvar NodeFXWheelRadiusGvar("NodeFXWheelRadius", &SV.NodeFXWheelRadius, &SVD.NodeFXWheelRadius, 0,
                             "NodeFX Wheel radius multiplier");
cFGvar NodeFXWheelSlideGvar("NodeFXWheelSlide", &SV.NodeFXWheelSlide, &SVD.NodeFXWheelSlide, 0,
                            "NodeFX Wheel sliding factor");
cIGvar R_ShowPreIllumVtxGvar("R_ShowPreIllumVtx", &SV.R_ShowPreIllumVtx, &SVD.R_ShowPreIllumVtx, 0,
                             "Show preilluminated vertex objects (0|1|2)");

// Parameters are reached by position: 0 receives the texture mask, 1 the diffuse map. Reordering
// the entries means changing the GetParam and ReleaseMap indices below as well.
const Render::MatParamDesc kSelfIlumParams[] = {
    {"TextureMask", Render::MATPARAM_INT, {0, 0, 0, 1}, nullptr, nullptr},
    {"DiffuseMap", Render::MATPARAM_MAPAMAT, {0, 0, 0, 1}, nullptr, nullptr},
    {nullptr, 0, {}, nullptr, nullptr},
};

CRenderStateCache* Cache() {
    return g_pRenderStateCache;
}

// The block's own map is used only if it has a name and is not marked as not found. Otherwise the
// material's diffuse slot is the answer, so a material without a block still draws with its
// texture.
CMapaMat* DiffuseOf(CMaterial* m) {
    if (m->shaderType == SHADER_TYPE_SELFILUM && m->shaderData) {
        Render::CMatParam* p = m->shaderData->GetParam(1);
        if (p && p->GetType() == Render::MATPARAM_MAPAMAT) {
            CMapaMat* map = &static_cast<Render::CMatParamMapaMat*>(p)->map;
            if (map->name.c_str() && *map->name.c_str() && map->state != CMapaMat::STATE_NOT_FOUND)
                return map;
        }
    }
    return m->maps[MAT_SLOT_DIFFUSE];
}

} // namespace

SelfIlumVars& GetSelfIlumVars() {
    return SV;
}

namespace RT {

CSelfIlum::~CSelfIlum() {
    FreePrograms();
    if (GetRenderPipeline() == this)
        SetRenderPipeline(nullptr);
}

// A program still bound in the state cache is unbound before its delete; the cache would otherwise
// hold a pointer to freed memory. The entries are set to null, so a second call finds nothing to
// do.
void CSelfIlum::FreePrograms() {
    CRenderStateCache* c = Cache();
    auto unbind = [&](CShaderProgram* p) {
        if (c && (c->GetVertexProgram() == p || c->GetPixelProgram() == p))
            c->SetShaderProgram(nullptr, true, true);
    };
    for (SelfIlumVertexProgram*& p : vertexPrograms) {
        if (p)
            unbind(&p->program);
        delete p;
        p = nullptr;
    }
    for (SelfIlumPixelProgram*& p : pixelPrograms) {
        if (p)
            unbind(&p->program);
        delete p;
        p = nullptr;
    }
}

bool CSelfIlum::Create() {
    // The first entry stands for the whole set, because the loops below fill both tables without
    // leaving early.
    if (DeviceKeepsObjects() && vertexPrograms[0])
        return true;
    FreePrograms();
    // Bit 0 is ambient and bit 1 skinning, matching vertexKey in SetMaterial: key 3 builds with
    // "AMBIENT;SKINNING;".
    for (int key = 0; key < 4; ++key) {
        UpdateMovies(false);
        std::string defines = std::string(key & 1 ? "AMBIENT;" : "") + (key & 2 ? "SKINNING;" : "");
        auto* v = new SelfIlumVertexProgram;
        if (!v->program.CreateShader("GBuffer/SelfIlum", defines.c_str(), "MainVS", nullptr, nullptr, nullptr))
            DebugPrintf("ERROR : RTSelfIlum: vertex program %d does not build\n", key);
        v->program.GetVSConstant("World", &v->world);
        v->program.GetVSConstant("WorldView", &v->worldView);
        v->program.GetVSConstant("WorldViewProj", &v->worldViewProj);
        v->program.GetVSConstant("CameraPos", &v->cameraPos);
        v->program.GetVSConstant("Bones", &v->bones);
        v->program.ReleaseConstantTables();
        vertexPrograms[key] = v;
    }
    // Here bit 1 means alpha test instead of skinning, matching pixelKey: key 2 builds with
    // "ALPHATEST;".
    for (int key = 0; key < 4; ++key) {
        UpdateMovies(false);
        std::string defines = std::string(key & 1 ? "AMBIENT;" : "") + (key & 2 ? "ALPHATEST;" : "");
        auto* p = new SelfIlumPixelProgram;
        if (!p->program.CreateShader("GBuffer/SelfIlum", defines.c_str(), nullptr, "MainPS", nullptr, nullptr))
            DebugPrintf("ERROR : RTSelfIlum: pixel program %d does not build\n", key);
        p->program.GetPSConstant("RenderMult", &p->renderMult);
        p->program.ReleaseConstantTables();
        pixelPrograms[key] = p;
    }
    return true;
}

// Mirrors the test in Create: where the device keeps its objects the programs stay, and the next
// Create returns at once.
bool CSelfIlum::Release() {
    if (!DeviceKeepsObjects())
        FreePrograms();
    return true;
}

// A false answer leaves the pipeline and the light pass untouched, so there is nothing for Render
// to put back then.
bool CSelfIlum::IsActive() {
    if (SV.RT_SelfIlum == 0 || GetRenderFrameVars().RT == 0)
        return false;
    LogName();
    m_previous = SetRenderPipeline(this);
    m_statsAtStart = RenderStats().drawCalls;
    m_savedLightKind = CurrentLightPass().kind;
    CurrentLightPass().kind = 0;
    return true;
}

bool CSelfIlum::Render() {
    // If the effect was installed while it already was the pipeline, m_previous is the object
    // itself. Null is set in that case, so that it does not stay installed.
    SetRenderPipeline(m_previous == this ? nullptr : m_previous);
    m_previous = nullptr;
    CurrentLightPass().kind = m_savedLightKind;
    return true;
}

void CSelfIlum::SetMaterial(CMaterial* material) {
    if (!material)
        return;
    CRenderStateCache* c = Cache();
    const sMeshPieceDraw* node = g_pCurrentMeshNode;
    const bool skinned = GetRenderPipelineVars().R_UseSkin == 2 && node && node->skinned;
    // The vertex program is chosen on every call, ahead of the material cache test: skinning
    // depends on the mesh piece and can change while the material stays the same.
    vertexKey = (ambient ? 1u : 0u) + (skinned ? 2u : 0u);
    pixelKey = (ambient ? 1u : 0u) + ((material->flags & MATF_ALPHA_TEST) ? 2u : 0u);
    if (c) {
        c->SetDecalBias((material->flags & MATF_ZBIAS) != 0);
        if (vertexPrograms[vertexKey])
            c->SetShaderProgram(&vertexPrograms[vertexKey]->program, true, false);
    }
    RenderPipelineMatCacheState& cache = RenderPipelineMatCache();
    // For a repeated material the pixel program, its multiplier and the texture are left as the
    // previous call set them.
    if (GetRenderPipelineVars().RP_MatCache != 0 && cache.valid && cache.lastMaterial == material)
        return;
    cache.lastMaterial = material;
    cache.valid = true;
    SelfIlumPixelProgram* p = pixelPrograms[pixelKey];
    if (p && c)
        c->SetShaderProgram(&p->program, false, true);
    if (p && p->renderMult.stage) {
        // The multiplier scales red, green and blue alike; the fourth component stays 1.
        const float m = RenderMultiplier;
        float v[4] = {m, m, m, 1};
        SetShaderConstantVector(p->renderMult, v);
    }
    SetMaterialTextureStage(0, DiffuseOf(material));
}

// Writes to the program the last SetMaterial chose. The mask keeps the index within the four
// entries, and a program without bones, or an empty palette, is passed over.
void CSelfIlum::SetObjectConstants(int boneCount, const float* bones) {
    SelfIlumVertexProgram* v = vertexPrograms[vertexKey & 3];
    if (v && v->bones.stage && bones && boneCount > 0)
        SetShaderBoneConstants(&v->program, v->bones, boneCount, bones);
}

void CSelfIlum::ApplyTransforms() {
    SelfIlumVertexProgram* v = vertexPrograms[vertexKey & 3];
    if (v)
        SetShaderTransformConstants(&v->program, &v->world, nullptr, &v->worldView, &v->worldViewProj, &v->cameraPos);
}

} // namespace RT

bool CreateSelfIlumMaterialShader(CMaterial* material) {
    // Nothing to build counts as success; false is not returned by this function.
    if (!material || SV.RT_SelfIlum == 0)
        return true;
    delete material->shaderData;
    material->shaderData = new CMaterialShader(kSelfIlumParams);
    CMaterialShader* block = material->shaderData;
    const char* preset = material->presetName.c_str();
    if (preset && *preset)
        block->LoadPreset(material->GetTextureName(MAT_SLOT_DIFFUSE), material->shaderTypeName.c_str(), preset);
    // The material's first shader texture is the base. If it has no name, the name in the diffuse
    // slot is taken for it.
    CShaderTexture base;
    base.CopyFrom(material->shaderTextures[0]);
    if (!base.name.c_str() || !*base.name.c_str()) {
        const char* diffuse = material->GetTextureName(MAT_SLOT_DIFFUSE);
        if (diffuse)
            base.name = diffuse;
    }
    const uint32_t mask = block->BuildTextureNames(&base, 1, -1, -1, -1, -1, -1);
    Render::CMatParam* p = block->GetParam(0);
    if (p && p->GetType() == Render::MATPARAM_INT)
        static_cast<Render::CMatParamInt*>(p)->value[0] = int32_t(mask);
    return true;
}

void DestroySelfIlumMaterialShader(CMaterial* material) {
    if (!material || SV.RT_SelfIlum == 0 || !material->shaderData)
        return;
    // Index 1 is the DiffuseMap entry of kSelfIlumParams; its map has to be released while the
    // block still exists.
    material->shaderData->ReleaseMap(1);
    delete material->shaderData;
    material->shaderData = nullptr;
}

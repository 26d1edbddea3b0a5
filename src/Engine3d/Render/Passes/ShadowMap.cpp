#include "Engine3d/Render/Passes/ShadowMap.h"

#include "Engine3d/Engine/MovieQueue.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/RenderTarget.h"
#include "Engine3d/Render/ShadowFitting.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cfloat>

namespace {

ShadowMapVars V;
ShadowMapVars VD;
#define SM_INT(name, flags, text) cIGvar name##Gvar(#name, &V.name, &VD.name, flags, text)
#define SM_FLOAT(name, text) cFGvar name##Gvar(#name, &V.name, &VD.name, 0, text)
#define SM_VEC(name, text) cVGvar name##Gvar(#name, V.name, 0, text)
SM_INT(RT_ShadowMapHQ, 0, "ShadowMap High Quality (0/1)");
SM_INT(R_ShadowMapsCascades, 0, "Shadow maps size");
SM_INT(R_ShadowMapsDepth, 0, "Enable shadow maps depth (req. reset3d) (0/1)");
SM_INT(R_ShadowMapsCullWorld, 0, "Shadow maps cull face World (0/1/2)");
SM_INT(R_ShadowMapsCullModels, 0, "Shadow maps cull face Models (0/1/2)");
SM_INT(R_ShadowMapsMask, 0, "Shadow maps mask (Bit1-World Bit2-Models)");
SM_INT(R_ShadowMapsAttDist, 0, "Shadow maps force attenuation distance");
SM_FLOAT(R_ShadowMapsEpsilon, "Normal shadow maps bias");
SM_INT(R_ShadowMapsOpt, 0, "Shadow maps Opt mask (Bit1-Normal Bit2-Opt)");
SM_INT(R_ShadowMapsModelsOpt, 0, "Shadow maps use models Opt mesh (if exists)");
SM_INT(R_ShadowModelTest, 0, "Shadow maps Test Model shadow line (0/1/2)");
cSGvar R_ShadowModelTestDbgGvar("R_ShadowModelTestDbg", &V.R_ShadowModelTestDbg, &VD.R_ShadowModelTestDbg, 0,
                                "Shadow maps Test Model shadow line debug model name");
SM_FLOAT(R_ShadowMapsBiasWorld, "Shadow maps Bias World");
SM_FLOAT(R_ShadowMapsBiasWorldDF, "Shadow maps Bias World");
SM_FLOAT(R_ShadowMapsBiasModels, "Shadow maps Bias Models");
SM_FLOAT(R_ShadowMapsBiasModelsDF, "Shadow maps Bias Models Double Face");
SM_FLOAT(R_ShadowMapsOrthoBiasMult, "Shadow maps Orthogonal Bias Multiplier");
SM_FLOAT(R_ShadowMapsSplitFade, "Shadow maps Split Fade");
SM_INT(R_ShadowMapsSplitDrawModels, 0, "Shadow maps draw models levels (0-3)");
SM_VEC(R_ShadowMapsSplitBiasWorld, "Shadow maps Parallel Split Bias World");
SM_VEC(R_ShadowMapsSplitBiasWorldDF, "Shadow maps Parallel Split Bias World Double Face");
SM_VEC(R_ShadowMapsSplitBiasModels, "Shadow maps Parallel Split Bias Models");
SM_VEC(R_ShadowMapsSplitBiasModelsDF, "Shadow maps Parallel Split Bias Models Double Face");
SM_VEC(R_ShadowMapsSplitDists, "Shadow maps Parallel Split Distances");
SM_FLOAT(R_ShadowMapsSplitMaxDist, "Shadow maps Parallel Split Max Distance");
SM_FLOAT(R_ShadowMapsSplitLambda, "Shadow maps Parallel Split Lambda");
SM_FLOAT(R_ShadowMapsSplitAxisAlignClamp, "Shadow maps Split axis align bounding box Clamp");
SM_FLOAT(R_ShadowFixes, "");
SM_INT(R_ShadowMapsSplitAspect, 0, "Shadow maps Split retain aspect ratio (0/1)");
SM_INT(R_ShadowMapsSelfCullModels, 0, "Self Shadow maps cull face Models (0/1/2)");
SM_FLOAT(R_ShadowMapsSelfBiasDF, "Self Shadow shadow maps bias Double Face");
SM_FLOAT(R_ShadowMapsSelfEpsilon, "Self Shadow shadow maps epsilon");
SM_FLOAT(R_ShadowMapsSelfEpsilonDF, "Self Shadow shadow maps epsilon Double Face");
SM_FLOAT(R_ShadowMapsSelfAddBias, "Self Shadow shadow maps add bias to normal shadowmap");
SM_INT(R_ShadowMapsSelfCameraClamp, 0, "Self Shadow maps clamp model to camera frustum (0/1)");
SM_INT(R_ShadowMapsSelfAspect, 0, "Self Shadow maps retain aspect ratio (0/1)");
SM_FLOAT(R_ShadowMapsClampMult, "Shadow maps projection adjust clamp multiplier");
SM_FLOAT(R_ShadowMapsOccluderRay, "Shadow maps Occluder Raycast multiplier");
SM_INT(R_ShadowMapsLeafDepthReplace, 0, "Shadow maps Leaf Depth Replace");
#undef SM_INT
#undef SM_FLOAT
#undef SM_VEC

RT::CShadowMap* g_shadowMap = nullptr;

CRenderStateCache* Cache() {
    return g_pRenderStateCache;
}

} // namespace

ShadowMapVars& GetShadowMapVars() {
    return V;
}

int ShadowCascadeCount() {
    int n = V.R_ShadowMapsCascades;
    if (n < 1 || n > 4) {
        static bool logged = false;
        if (!logged)
            DebugPrintf("WARNING : RTShadowMap: R_ShadowMapsCascades %d used as %d\n", n, n < 1 ? 1 : 4);
        logged = true;
        return n < 1 ? 1 : 4;
    }
    return n;
}

namespace RT {

bool ShadowVertexKeyValid(uint32_t key) {
    if (key >= 512)
        return false;
    int kinds = ((key & SMV_GRASS) ? 1 : 0) + ((key & SMV_TREE) ? 1 : 0) + ((key & SMV_LEAF) ? 1 : 0);
    if (kinds > 1)
        return false;
    if ((key & SMV_CHARMOV) && !(key & (SMV_GRASS | SMV_TREE)))
        return false;
    return !((key & SMV_SKINNING_ONE) && !(key & SMV_SKINNING));
}

bool ShadowPixelKeyValid(uint32_t key) {
    return key < 8 && !((key & SMP_LEAF_DEPTHREPLACE) && !(key & SMP_ALPHATEST));
}

std::string ShadowVertexDefines(uint32_t key, bool depthMode) {
    std::string d = depthMode ? "DEPTH_SHADOWMAP;" : "";
    const struct {
        uint32_t bit;
        const char* text;
    } order[] = {{SMV_SKINNING, "SKINNING;"}, {SMV_SKINNING_ONE, "SKINNING_ONE;"}, {SMV_TEXCOORD, "VS_TEXCOORD;"},
                 {SMV_POSITION2, "VS_POSITION2;"}, {SMV_DISOLVE, "DISOLVE;"},        {SMV_GRASS, "GRASS;"},
                 {SMV_TREE, "TREE;"},               {SMV_LEAF, "LEAF;"},              {SMV_CHARMOV, "CHARMOV;"}};
    for (const auto& o : order)
        if (key & o.bit)
            d += o.text;
    return d;
}

std::string ShadowPixelDefines(uint32_t key, bool depthMode, bool normalDxt) {
    std::string d = depthMode ? "DEPTH_SHADOWMAP;" : "";
    if (normalDxt)
        d += "DXTNORMAL;";
    if (key & SMP_ALPHATEST)
        d += "ALPHATEST;";
    if (key & SMP_DISOLVE)
        d += "DISOLVE;";
    if (key & SMP_LEAF_DEPTHREPLACE)
        d += "LEAF_DEPTHREPLACE;";
    return d;
}

int SnapShadowMapSize(int requested) {
    if (requested < 537)
        return 391;
    if (requested <= 732)
        return 587;
    if (requested <= 1465)
        return 783;
    return 1566;
}

CShadowMap* GetShadowMap() {
    return g_shadowMap;
}

CShadowMap::~CShadowMap() {
    FreePrograms();
    FreeTargets();
    if (GetRenderPipeline() == this)
        SetRenderPipeline(nullptr);
    if (g_shadowMap == this)
        g_shadowMap = nullptr;
}

void CShadowMap::FreePrograms() {
    CRenderStateCache* c = Cache();
    auto unbind = [&](CShaderProgram* p) {
        if (c && (c->GetVertexProgram() == p || c->GetPixelProgram() == p))
            c->SetShaderProgram(nullptr, true, true);
    };
    for (ShadowMapVertexProgram*& p : vertexPrograms) {
        if (p)
            unbind(&p->program);
        delete p;
        p = nullptr;
    }
    for (ShadowMapPixelProgram*& p : pixelPrograms) {
        if (p)
            unbind(&p->program);
        delete p;
        p = nullptr;
    }
}

void CShadowMap::FreeTargets() {
    for (int i = 0; i < 2; ++i) {
        for (CRenderTarget*& t : depthTargets[i]) {
            delete t;
            t = nullptr;
        }
        delete colourTargets[i];
        colourTargets[i] = nullptr;
    }
}

bool CShadowMap::Create() {
    g_shadowMap = this;
    RenderVars& rv = GetRenderVars();
    rv.R_ShadowMapsSize = SnapShadowMapSize(rv.R_ShadowMapsSize);
    const int cascades = ShadowCascadeCount();
    size = rv.R_ShadowMapsSize;
    if (CRenderStateCache* c = Cache()) {
        uint32_t maxWidth = c->GetDeviceCaps().MaxTextureWidth;
        if (maxWidth > 0)
            size = std::min<int>(size, int(maxWidth) / cascades);
    }
    FreeTargets();
    const bool depthMode = V.R_ShadowMapsDepth != 0;
    for (int index = 0; index < 2; ++index) {
        uint32_t height = uint32_t(index == 0 ? size : size * cascades);
        auto* depth = new CRenderTarget;
        if (!depth->Create(RTF_D24S8, uint32_t(size), height, false, nullptr, 0, 0, nullptr, 0)) {
            delete depth;
            return false;
        }
        depthTargets[index][0] = depth;
        if (!depthMode) {
            auto* colour = new CRenderTarget;
            if (!colour->Create(RTF_R_32F, uint32_t(size), height, false, depth, 0, 0, nullptr, 0)) {
                delete colour;
                return false;
            }
            colourTargets[index] = colour;
        }
    }
    if (!DeviceKeepsObjects() || !clearProgram.GetVertexShader()) {
        FreePrograms();
        for (uint32_t key = 0; key < 512; ++key) {
            if (!ShadowVertexKeyValid(key))
                continue;
            UpdateMovies(false);
            auto* v = new ShadowMapVertexProgram;
            v->program.CreateShader("ShadowMap", ShadowVertexDefines(key, depthMode).c_str(), "MainVS", nullptr,
                                    nullptr, nullptr);
            CShaderConstant* handles[] = {&v->world,           &v->worldViewProj,       &v->bones,
                                          &v->disolveLevels,   &v->bias,                &v->vegetationTime,
                                          &v->vegetationRight, &v->vegetationUp,        &v->vegetationLook,
                                          &v->vegetationWindImpulse, &v->vegetationWindFactor, &v->grassVector,
                                          &v->grassVector2,    &v->grassVector3,        &v->charPos,
                                          &v->charDir};
            const char* names[] = {"World",          "WorldViewProj",   "Bones",           "DisolveLevels",
                                   "Bias",           "VegetationTime",  "VegetationvRight", "VegetationvUp",
                                   "VegetationvLook", "VegetationWindImpulse", "VegetationWindFactor",
                                   "GrassVector",    "GrassVector2",    "GrassVector3",    "CharPos",
                                   "CharDir"};
            for (size_t i = 0; i < 16; ++i)
                v->program.GetVSConstant(names[i], handles[i]);
            v->program.ReleaseConstantTables();
            vertexPrograms[key] = v;
        }
        const bool normalDxt = GetTextureVars().NormalDXT != 0;
        for (uint32_t key = 0; key < 8; ++key) {
            if (!ShadowPixelKeyValid(key))
                continue;
            UpdateMovies(false);
            auto* p = new ShadowMapPixelProgram;
            p->program.CreateShader("ShadowMap", ShadowPixelDefines(key, depthMode, normalDxt).c_str(), nullptr,
                                    "MainPS", nullptr, nullptr);
            p->program.GetPSConstant("LightPlanes", &p->lightPlanes);
            p->program.ReleaseConstantTables();
            pixelPrograms[key] = p;
        }
        clearProgram.Release();
        if (!clearProgram.CreateShader("ShadowMap", "", "ClearVS", "ClearPS", nullptr, nullptr)) {
            DebugPrintf("ERROR : RTShadowMap: the clear program does not build\n");
            return false;
        }
    }
    noiseMaterial = CreateDefaultMaterial("ShadowMap_Noise", "bmp/shadowmap_noise.bmp", true, 0, true);
    return true;
}

bool CShadowMap::Release() {
    FreeTargets();
    clearProgram.Release();
    if (!DeviceKeepsObjects())
        FreePrograms();
    noiseMaterial = nullptr;
    return true;
}

bool CShadowMap::IsActive() {
    if (GetRenderFrameVars().RT == 0)
        return false;
    LogName();
    if (CRenderStateCache* c = Cache()) {
        c->SetAlphaBlendEnable(false);
        c->SetAlphaTestEnable(false);
        c->SetStencilEnable(false);
        c->SetZEnable(true);
        c->SetZWriteEnable(true);
        c->SetZFunc(D3DCMP_LESSEQUAL);
        c->SetDecalBias(false);
        bool colour = V.R_ShadowMapsDepth == 0;
        c->SetColorWriteMask(colour, colour, colour, colour);
    }
    m_previous = SetRenderPipeline(this);
    ++RenderStats().pipelineInstalls;
    SetCurrentRenderPass(0);
    return true;
}

bool CShadowMap::Render() {
    SetRenderPipeline(m_previous == this ? nullptr : m_previous);
    m_previous = nullptr;
    SetCurrentRenderPass(0);
    return true;
}

uint32_t CShadowMap::ChooseVertexKey(const CMaterial& material, bool skinned, bool oneBone, bool disolve) const {
    const RenderPipelineVars& pv = GetRenderPipelineVars();
    uint32_t key = 0;
    if (pv.R_UseSkin == 2 && skinned) {
        key |= SMV_SKINNING;
        if (oneBone && pv.R_SkinOneBone != 0)
            key |= SMV_SKINNING_ONE;
    }
    if (disolve)
        key |= SMV_DISOLVE;
    const bool alpha = (material.flags & MATF_ALPHA_TEST) != 0;
    if (alpha)
        key |= SMV_TEXCOORD;
    const bool leafReplace = material.shaderType == SHADER_TYPE_LEAF && alpha && V.R_ShadowMapsLeafDepthReplace != 0 &&
                             V.R_ShadowMapsLeafDepthReplace >= currentSplit;
    if (V.R_ShadowMapsDepth == 0 || leafReplace)
        key |= SMV_POSITION2;
    if (material.shaderType == SHADER_TYPE_GRASS)
        key |= SMV_GRASS;
    else if (material.shaderType == SHADER_TYPE_TREE)
        key |= SMV_TREE;
    else if (material.shaderType == SHADER_TYPE_LEAF)
        key |= SMV_LEAF;
    return key;
}

void CShadowMap::SetMaterial(CMaterial* material) {
    if (!material)
        return;
    CRenderStateCache* c = Cache();
    const sMeshPieceDraw* node = g_pCurrentMeshNode;
    const bool world = g_pCurrentModelRecord == nullptr;
    const bool doubleFaced = (material->flags & 0x10000) != 0;
    const bool alpha = (material->flags & MATF_ALPHA_TEST) != 0;
    const bool skinned = node && node->skinned;
    vertexKey = ChooseVertexKey(*material, skinned, skinned && node->boneCount == 1, false);
    ShadowMapVertexProgram* v = vertexPrograms[vertexKey];
    if (v && c)
        c->SetShaderProgram(&v->program, true, false);
    if (v && v->bias.stage) {
        float b[4] = {world ? (doubleFaced ? biasInUse.y : biasInUse.x) : (doubleFaced ? biasInUse.w : biasInUse.z),
                      0, 0, 0};
        SetShaderConstantVector(v->bias, b);
    }
    if (c) {
        uint32_t cull = doubleFaced || material->shaderType == SHADER_TYPE_GRASS
                            ? 0u
                            : uint32_t(world ? cullWorld : cullModels);
        c->SetCullMode(cull + 1);
    }
    RenderPipelineMatCacheState& cache = RenderPipelineMatCache();
    if (GetRenderPipelineVars().RP_MatCache != 0 && cache.valid && cache.lastMaterial == material)
        return;
    cache.lastMaterial = material;
    cache.valid = true;
    const bool leafReplace = (vertexKey & SMV_LEAF) && alpha && (vertexKey & SMV_POSITION2) &&
                             V.R_ShadowMapsDepth != 0;
    pixelKey = (leafReplace ? SMP_LEAF_DEPTHREPLACE : 0u) | (alpha ? SMP_ALPHATEST : 0u);
    ShadowMapPixelProgram* p = pixelPrograms[pixelKey];
    if (p && c)
        c->SetShaderProgram(&p->program, false, true);
    if (alpha)
        SetMaterialTextureStage(0, material->maps[MAT_SLOT_DIFFUSE]);
    if (p && leafReplace && p->lightPlanes.stage) {
        float range = depthRange.y - depthRange.x;
        float planes[4] = {depthRange.x, depthRange.y, range, 0};
        SetShaderConstantVector(p->lightPlanes, planes);
    }
}

void CShadowMap::SetObjectConstants(int boneCount, const float* bones) {
    ShadowMapVertexProgram* v = vertexPrograms[vertexKey & 511];
    if (v && v->bones.stage && bones && boneCount > 0)
        SetShaderBoneConstants(&v->program, v->bones, boneCount, bones);
}

void CShadowMap::ApplyTransforms() {
    ShadowMapVertexProgram* v = vertexPrograms[vertexKey & 511];
    if (v)
        SetShaderTransformConstants(&v->program, &v->world, nullptr, nullptr, &v->worldViewProj, nullptr);
}

bool CShadowMap::SetShadowSettings(int mode) {
    cullWorld = V.R_ShadowMapsCullWorld;
    cullModels = V.R_ShadowMapsCullModels;
    modelsOpt = V.R_ShadowMapsModelsOpt;
    splitDrawModels = 0;
    if (mode == 0) {
        biasWorld[0][0] = V.R_ShadowMapsBiasWorld;
        biasWorld[0][1] = V.R_ShadowMapsBiasWorldDF;
        biasModels[0][0] = V.R_ShadowMapsBiasModels;
        biasModels[0][1] = V.R_ShadowMapsBiasModelsDF;
    } else if (mode == 1) {
        for (int s = 0; s < 4; ++s) {
            biasWorld[s][0] = V.R_ShadowMapsSplitBiasWorld[s];
            biasWorld[s][1] = V.R_ShadowMapsSplitBiasWorldDF[s];
            biasModels[s][0] = V.R_ShadowMapsSplitBiasModels[s];
            biasModels[s][1] = V.R_ShadowMapsSplitBiasModelsDF[s];
            splitDists[s] = V.R_ShadowMapsSplitDists[s];
        }
        splitDrawModels = V.R_ShadowMapsSplitDrawModels;
    }
    return true;
}

bool CShadowMap::ComputeShadowFade(int index, float lightAttDist, float distance) {
    if (index < 0 || index > 1)
        return false;
    float limit = V.R_ShadowMapsAttDist >= 1 ? float(V.R_ShadowMapsAttDist) : lightAttDist;
    if (limit > 0 && distance > limit)
        return false;
    params[index].w = limit > 0 ? std::clamp((distance - 0.75f * limit) / (0.25f * limit), 0.0f, 1.0f) : 0.0f;
    return true;
}

bool CShadowMap::AcceptModelAt(bool levelModel) const {
    if (levelModel || currentSplit == -1)
        return true;
    return V.R_ShadowMapsSplitDrawModels >= ShadowCascadeCount() - currentSplit;
}

void CShadowMap::ResetFrameState() {
    hasShadow[0] = hasShadow[1] = 0;
    indexInUse = -1;
}

void CShadowMap::BindShadowMap(int index, bool on) {
    CRenderStateCache* c = Cache();
    if (!c || index < 0 || index > 1)
        return;
    CRenderTarget* t = V.R_ShadowMapsDepth != 0 ? depthTargets[index][0] : colourTargets[index];
    c->SetTexture(10, on && t ? t->GetTexture() : nullptr);
    if (on) {
        c->SetSamplerFilter(10, V.R_ShadowMapsDepth == 1 ? D3DTEXF_LINEAR : D3DTEXF_POINT, D3DTEXF_NONE, 0);
        c->SetSamplerAddressUV(10, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
    }
    CMapaMat* noise = noiseMaterial ? noiseMaterial->maps[MAT_SLOT_DIFFUSE] : nullptr;
    if (!noise)
        return;
    if (on)
        SetMaterialTextureStage(11, noise);
    else
        c->SetTexture(11, nullptr);
    if (on) {
        c->SetSamplerFilter(11, D3DTEXF_POINT, D3DTEXF_NONE, 0);
        c->SetSamplerAddressUV(11, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP);
    }
}

void CShadowMap::PrepareShadowSamplers() {
    BindShadowMap(currentIndex, true);
    if (CRenderStateCache* c = Cache()) {
        c->SetTexture(10, nullptr);
        c->SetTexture(11, nullptr);
    }
}

void CShadowMap::SetShadowConstants(CShaderProgram*, CShaderConstant* matrix, CShaderConstant* sizeHandle,
                                    CShaderConstant* paramsHandle, CShaderConstant* splitDist,
                                    CShaderConstant* splitMatricesHandle) {
    int i = indexInUse;
    if (i < 0 || i > 1)
        return;
    if (matrix && matrix->stage)
        SetShaderConstantMatrix(*matrix, indexViewProj[i].m);
    if (sizeHandle && sizeHandle->stage)
        SetShaderConstantVector(*sizeHandle, &sizeVec[i].x);
    if (paramsHandle && paramsHandle->stage)
        SetShaderConstantVector(*paramsHandle, &params[i].x);
    if (i == 1) {
        if (splitDist && splitDist->stage)
            SetShaderConstantVector(*splitDist, &splitFar[1].x);
        if (splitMatricesHandle && splitMatricesHandle->stage)
            SetShaderConstantArray(*splitMatricesHandle, splitMatrices[1][0].m, ShadowCascadeCount(), 4, 4);
    }
}

int CShadowMap::FitCascades(int index, const ShadowCamera& camera, const M4D& view, const M4D& projection,
                            bool orthographic, bool fitted[4]) {
    for (int s = 0; s < 4; ++s)
        fitted[s] = false;
    if (index < 0 || index > 1 || size <= 0)
        return 0;
    const int n = ShadowCascadeCount();
    float dists[5] = {};
    ComputeSplitDistances(dists, V.R_ShadowMapsSplitLambda, n, camera.nearDist,
                          std::min(camera.farDist, V.R_ShadowMapsSplitMaxDist));
    int count = 0;
    for (int s = 0; s < n; ++s) {
        M4D crop;
        if (!FitSplitCrop(camera.position, camera.right.Normalized(), camera.up.Normalized(),
                          camera.look.Normalized(), dists[n - 1 - s], dists[n - s], camera.fovY, camera.aspect, view,
                          projection, &crop, float(size), orthographic, V.R_ShadowMapsSplitAspect != 0))
            break;
        MatrixMultiply(&splitMatrices[index][s], view, crop);
        fitted[s] = true;
        ++count;
    }
    if (count == 0) {
        static bool logged = false;
        if (!logged)
            DebugPrintf("WARNING : RTShadowMap: the light's farthest split cannot be fitted; no shadow\n");
        logged = true;
        return 0;
    }
    float far[4] = {};
    for (int s = 0; s < n; ++s)
        far[s] = dists[n - s];
    splitFar[index] = V4D(far[0], far[1], far[2], far[3]);
    return count;
}

bool CShadowMap::BeginIndex(int index) {
    CRenderStateCache* c = Cache();
    if (!c || index < 0 || index > 1)
        return false;
    ResetDrawState();
    const bool depthMode = V.R_ShadowMapsDepth != 0;
    CRenderTarget* t = depthMode ? depthTargets[index][0] : colourTargets[index];
    if (!t)
        return false;
    t->Activate();
    // Depth is cleared in both modes: a depth map keeps last frame's depth otherwise.
    c->Clear(D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    c->Clear(D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
    c->SetZEnable(true);
    c->SetZWriteEnable(true);
    c->SetZFunc(D3DCMP_LESS);
    c->SetColorWriteMask(true, false, false, false);
    return true;
}

} // namespace RT

/*
 * Draws the scene's depth as a light sees it and hands the result to the passes that shade with
 * it. Index 0 is a single square map for a light or one model; index 1 is a strip of squares, one
 * per camera-distance split. RenderShadow leads through RenderCascades, which saves and restores
 * the camera, targets and pass state, to RenderLightShadow, which fits the projections, and
 * DrawSplits, which draws. SetShadowSettings must have copied the bias values first. During the
 * draws the object is the pipeline, and its Accept functions filter by currentSplit and
 * currentLight.
 */
#include "Engine3d/Render/Passes/ShadowMap.h"

#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/MovieQueue.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/Passes/LightPasses.h"
#include "Engine3d/Render/Passes/Vegetation.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/RenderTarget.h"
#include "Engine3d/Render/SceneFrameState.h"
#include "Engine3d/Render/ShadowFitting.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

ShadowMapVars V;
ShadowMapVars VD;
// The macro argument serves both as the console name and as the field name in ShadowMapVars, so
// the two cannot drift apart.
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

// The object whose Create ran last; its destructor clears the pointer, so GetShadowMap answers
// null before the first Create and after the end.
RT::CShadowMap* g_shadowMap = nullptr;

CRenderStateCache* Cache() {
    return g_pRenderStateCache;
}

// The camera as RenderShadow found it: the sky light's slab and the shadow
// line test read it while the light's matrices are installed.
V3D g_cameraPos;
V3D g_cameraLook(0, 0, 1);
sFrustum g_cameraFrustum;

// One list serves every split in turn: DrawSplits fills it again each time, so its content holds
// only for the split being drawn.
RT::ShadowCasterList g_casters;

bool IsLevelModel(const CModelo* model) {
    CMundo* world = GetWorld3D();
    return model && world && world->levelModel == model;
}

// Leaf depth replacement: alpha-tested leaves, for the splits the variable reaches.
bool LeafReplaces(const CMaterial& material, int split) {
    // A setting of 2 reaches splits 0 to 2 and also the map without splits, whose index is -1.
    // ChooseVertexKey repeats this condition, and the two must agree, as it decides both the
    // vertex and the pixel variant.
    return material.shaderType == SHADER_TYPE_LEAF && (material.flags & MATF_ALPHA_TEST) != 0 &&
           V.R_ShadowMapsLeafDepthReplace != 0 && V.R_ShadowMapsLeafDepthReplace >= split;
}

// The models the shadow pass draws: those the light's frustum (installed
// as the current one) reaches.
// A caster the camera did not see was never made ready this frame: its pass
// test (against the light's sectors and frustum) prepares its pose.
void DrawCasterModel(CModelo* model) {
    if (!model)
        return;
    V3D centre;
    model->GetBoundCenter(&centre);
    // The sphere test comes first so that TestPass, which prepares the pose, runs only for models
    // inside the light's frustum.
    if (IsSphereInView(centre, model->GetBoundRadius(), nullptr) && model->TestPass())
        model->Draw();
}

// Uses the bounding spheres alone, without TestPass, so a true answer means that a model may cast,
// not that one will draw. DrawSplits uses it to skip the model half of a split.
bool AnyCasterModel() {
    for (int i = 0; i < VisibleModelCount(); ++i) {
        CModelo* m = VisibleModel(i);
        if (!m)
            continue;
        V3D centre;
        m->GetBoundCenter(&centre);
        if (IsSphereInView(centre, m->GetBoundRadius(), nullptr))
            return true;
    }
    return false;
}

} // namespace

ShadowMapVars& GetShadowMapVars() {
    return V;
}

// Arrays and constants hold four splits at most, so the setting is brought into 1 to 4: 0 counts
// as 1 and 7 as 4. The warning is logged once, though the function is called many times a frame.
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

// Excludes combinations ChooseVertexKey cannot produce: more than one plant kind, character
// movement without grass or tree, and the one-bone flag without skinning. That leaves 3 skinning
// states x 8 for the free flags x 6 plant states = 144 of the 512 keys, and no others are
// compiled.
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

// Leaf depth replacement occurs only on alpha-tested leaves, so the two keys that have it without
// alpha test are ruled out and six remain.
bool ShadowPixelKeyValid(uint32_t key) {
    return key < 8 && !((key & SMP_LEAF_DEPTHREPLACE) && !(key & SMP_ALPHATEST));
}

std::string ShadowVertexDefines(uint32_t key, bool depthMode) {
    std::string d = depthMode ? "DEPTH_SHADOWMAP;" : "";
    // The order of this list fixes the order of the text, whatever the bit values are. Skinning
    // plus tree in depth mode gives "DEPTH_SHADOWMAP;SKINNING;TREE;".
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

// Brings a requested size to one of four: 512 gives 391, 600 gives 587, 1024 gives 783 and 2048
// gives 1566. Each result maps to itself, which matters because Create writes it back to the
// setting and snaps it again next time.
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

// Both pointers to this object, the installed pipeline and g_shadowMap, are cleared if they still
// refer to it, so neither outlives it.
CShadowMap::~CShadowMap() {
    FreePrograms();
    FreeTargets();
    if (GetRenderPipeline() == this)
        SetRenderPipeline(nullptr);
    if (g_shadowMap == this)
        g_shadowMap = nullptr;
}

// Unbinds a program from the state cache before deleting it, so the cache keeps no dangling
// pointer. Entries of invalid keys are null and pass through unharmed.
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
        // The split map stacks its squares, so its long side has to stay within the device limit:
        // with a limit of 4096 and three splits, 1566 is cut to 1365, which makes a strip 4095
        // high.
        if (maxWidth > 0)
            size = std::min<int>(size, int(maxWidth) / cascades);
    }
    FreeTargets();
    const bool depthMode = V.R_ShadowMapsDepth != 0;
    for (int index = 0; index < 2; ++index) {
        // Index 0 is one square; index 1 has a square for each split below one another, so 783
        // with four splits is 783 x 3132.
        uint32_t height = uint32_t(index == 0 ? size : size * cascades);
        auto* depth = new CRenderTarget;
        if (!depth->Create(RTF_D24S8, uint32_t(size), height, false, nullptr, 0, 0, nullptr, 0)) {
            delete depth;
            return false;
        }
        // Stored before the colour target is tried, so that if that one fails, FreeTargets still
        // finds and frees the depth.
        depthTargets[index][0] = depth;
        // Without depth mode the distance goes to a 32-bit float colour target that shares this
        // depth target; in depth mode the depth texture itself is the map.
        if (!depthMode) {
            auto* colour = new CRenderTarget;
            if (!colour->Create(RTF_R_32F, uint32_t(size), height, false, depth, 0, 0, nullptr, 0)) {
                delete colour;
                return false;
            }
            colourTargets[index] = colour;
        }
    }
    // The clear program is built last, so its vertex shader being there shows that the programs
    // before it were built too.
    if (!DeviceKeepsObjects() || !clearProgram.GetVertexShader()) {
        FreePrograms();
        for (uint32_t key = 0; key < 512; ++key) {
            // Entries of invalid keys stay null, which is why the users of the table test the
            // pointer first.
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
            // Runs parallel to handles: entry i names the constant that handle i receives. Both
            // lists and the count of 16 have to change together.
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
        // Compiled into the pixel programs, so a change of this setting shows only after they are
        // built again.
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
    // The targets go in either case, while the programs stay if the device keeps its objects.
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
        // In depth mode the depth buffer is the map and colour writes are off; otherwise they are
        // on, as the map is a colour target.
        bool colour = V.R_ShadowMapsDepth == 0;
        c->SetColorWriteMask(colour, colour, colour, colour);
    }
    // The pipeline found here is kept for Render to put back, so the two calls have to come in
    // pairs.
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
        // Set only inside the skinning branch, because a key with the one-bone flag alone has no
        // program.
        if (oneBone && pv.R_SkinOneBone != 0)
            key |= SMV_SKINNING_ONE;
    }
    if (disolve)
        key |= SMV_DISOLVE;
    const bool alpha = (material.flags & MATF_ALPHA_TEST) != 0;
    // Only alpha-tested materials sample a texture here; the others do without texture
    // coordinates.
    if (alpha)
        key |= SMV_TEXCOORD;
    const bool leafReplace = material.shaderType == SHADER_TYPE_LEAF && alpha && V.R_ShadowMapsLeafDepthReplace != 0 &&
                             V.R_ShadowMapsLeafDepthReplace >= currentSplit;
    // The second position goes to the pixel program where it has to work out the depth itself: for
    // the colour map, and for leaves that replace their depth.
    if (V.R_ShadowMapsDepth == 0 || leafReplace)
        key |= SMV_POSITION2;
    if (material.shaderType == SHADER_TYPE_GRASS)
        key |= SMV_GRASS;
    else if (material.shaderType == SHADER_TYPE_TREE)
        key |= SMV_TREE;
    else if (material.shaderType == SHADER_TYPE_LEAF)
        key |= SMV_LEAF;
    // Limited to grass and tree, since leaf keys with character movement are not valid and have no
    // program.
    if ((key & (SMV_GRASS | SMV_TREE)) && UsesCharMovement(&material))
        key |= SMV_CHARMOV;
    return key;
}

void CShadowMap::SetMaterial(CMaterial* material) {
    if (!material)
        return;
    CRenderStateCache* c = Cache();
    const sMeshPieceDraw* node = g_pCurrentMeshNode;
    const sModelRenderRecord* record = g_pCurrentModelRecord;
    // Draws without a model record count as world, just like the level model, and take the world's
    // bias and cull mode.
    const bool world = !record || IsLevelModel(static_cast<const CModelo*>(record->model));
    const bool doubleFaced = (material->flags & 0x10000) != 0;
    const bool alpha = (material->flags & MATF_ALPHA_TEST) != 0;
    const bool skinned = node && node->skinned;
    float disolveLevel = 0, disolveScale = 0;
    const bool disolve = record && GetDisolveFade(&disolveLevel, &disolveScale);
    // The vertex side is set before the cache test: skinning and dissolve can differ between two
    // pieces with the same material, and so can the bias between world and model.
    vertexKey = ChooseVertexKey(*material, skinned, skinned && node->boneCount == 1, disolve);
    ShadowMapVertexProgram* v = vertexPrograms[vertexKey];
    if (v && c)
        c->SetShaderProgram(&v->program, true, false);
    if (v && disolve)
        SetDisolveConstants(&v->program, &v->disolveLevels, disolveLevel, disolveScale);
    if (v && v->bias.stage) {
        // The components of biasInUse are world, world double-faced, models, models double-faced,
        // in the order DrawSplits fills them.
        float b[4] = {world ? (doubleFaced ? biasInUse.y : biasInUse.x) : (doubleFaced ? biasInUse.w : biasInUse.z),
                      0, 0, 0};
        SetShaderConstantVector(v->bias, b);
    }
    if (v && (vertexKey & (SMV_GRASS | SMV_TREE | SMV_LEAF))) {
        // SetVegetationConstants takes the handles by position, so their order here must be kept.
        const CShaderConstant* handles[] = {&v->vegetationTime,        &v->vegetationRight,      &v->vegetationUp,
                                            &v->vegetationLook,        &v->vegetationWindImpulse, &v->vegetationWindFactor,
                                            &v->grassVector,           &v->grassVector2,          &v->grassVector3,
                                            &v->charPos,               &v->charDir};
        SetVegetationConstants(&v->program, handles, material);
    }
    if (c) {
        uint32_t cull = doubleFaced || material->shaderType == SHADER_TYPE_GRASS
                            ? 0u
                            : uint32_t(world ? cullWorld : cullModels);
        // Adding 1 turns the setting into the Direct3D value: 0 becomes no culling (1), 1
        // clockwise (2), 2 counter-clockwise (3). Double-faced and grass materials use 0, as both
        // their sides must cast.
        c->SetCullMode(cull + 1);
    }
    RenderPipelineMatCacheState& cache = RenderPipelineMatCache();
    // Dissolve is part of the comparison because it selects the pixel program together with the
    // material.
    if (GetRenderPipelineVars().RP_MatCache != 0 && cache.valid && cache.lastMaterial == material &&
        cache.lastDissolve == disolve)
        return;
    cache.lastMaterial = material;
    cache.lastDissolve = disolve;
    cache.valid = true;
    const bool leafReplace = LeafReplaces(*material, currentSplit);
    pixelKey = (leafReplace ? SMP_LEAF_DEPTHREPLACE : 0u) | (disolve ? SMP_DISOLVE : 0u) | (alpha ? SMP_ALPHATEST : 0u);
    ShadowMapPixelProgram* p = pixelPrograms[pixelKey];
    if (p && c)
        c->SetShaderProgram(&p->program, false, true);
    if (alpha)
        SetMaterialTextureStage(0, material->maps[MAT_SLOT_DIFFUSE]);
    if (p && leafReplace && p->lightPlanes.stage) {
        // The leaf program writes its own depth and needs the light's near and far distance and
        // their difference, which DrawSplits put into depthRange.
        float range = depthRange.y - depthRange.x;
        float planes[4] = {depthRange.x, depthRange.y, range, 0};
        SetShaderConstantVector(p->lightPlanes, planes);
    }
}

void CShadowMap::SetObjectConstants(int boneCount, const float* bones) {
    // The key comes from the last SetMaterial, so bones and transforms go to the program bound
    // then; the mask keeps the index within the table.
    ShadowMapVertexProgram* v = vertexPrograms[vertexKey & 511];
    if (v && v->bones.stage && bones && boneCount > 0)
        SetShaderBoneConstants(&v->program, v->bones, boneCount, bones);
}

void CShadowMap::ApplyTransforms() {
    ShadowMapVertexProgram* v = vertexPrograms[vertexKey & 511];
    if (v)
        SetShaderTransformConstants(&v->program, &v->world, nullptr, nullptr, &v->worldViewProj, nullptr);
}

// Copies the bias settings to the tables DrawSplits reads: mode 0 fills row 0 for the single map,
// mode 1 all four rows for the splits. Row 0 is shared, so the call has to be repeated when
// changing from one kind of map to the other. Other modes touch only the culling and model
// choices.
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
    // A forced distance of 1 or more takes the place of the light's own. A limit of zero or less
    // means no limit: the shadow is accepted at any distance without fading.
    float limit = V.R_ShadowMapsAttDist >= 1 ? float(V.R_ShadowMapsAttDist) : lightAttDist;
    if (limit > 0 && distance > limit)
        return false;
    // Fades over the last quarter of the limit: with 40, a light 35 away gives (35 - 30) / 10 =
    // 0.5, 30 gives 0 and 40 gives 1. Beyond it the function has already answered false and left w
    // unchanged.
    params[index].w = limit > 0 ? std::clamp((distance - 0.75f * limit) / (0.25f * limit), 0.0f, 1.0f) : 0.0f;
    return true;
}

bool CShadowMap::AcceptModelAt(bool levelModel) const {
    if (levelModel || currentSplit == -1)
        return true;
    // Split count - 1 is the nearest split, so the setting counts from the camera outwards: with
    // four splits, 2 accepts models in splits 3 and 2 only. Outside a split, and for the level
    // model, there is no such limit.
    return V.R_ShadowMapsSplitDrawModels >= ShadowCascadeCount() - currentSplit;
}

void CShadowMap::ResetFrameState() {
    hasShadow[0] = hasShadow[1] = 0;
    // With -1, SetShadowConstants sets nothing until an index is chosen again.
    indexInUse = -1;
}

void CShadowMap::BindShadowMap(int index, bool on) {
    CRenderStateCache* c = Cache();
    if (!c || index < 0 || index > 1)
        return;
    // Any depth mode other than 0 reads the depth target, but only mode 1 filters linearly; the
    // others and the colour map are sampled by point.
    CRenderTarget* t = V.R_ShadowMapsDepth != 0 ? depthTargets[index][0] : colourTargets[index];
    c->SetTexture(10, on && t ? t->GetTexture() : nullptr);
    if (on) {
        c->SetSamplerFilter(10, V.R_ShadowMapsDepth == 1 ? D3DTEXF_LINEAR : D3DTEXF_POINT, D3DTEXF_NONE, 0);
        c->SetSamplerAddressUV(10, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
    }
    CMapaMat* noise = noiseMaterial ? noiseMaterial->maps[MAT_SLOT_DIFFUSE] : nullptr;
    if (!noise)
        return;
    // The noise is clamped nowhere: it wraps, so it tiles over the picture, whereas the shadow map
    // above clamps at its border.
    if (on)
        SetMaterialTextureStage(11, noise);
    else
        c->SetTexture(11, nullptr);
    if (on) {
        c->SetSamplerFilter(11, D3DTEXF_POINT, D3DTEXF_NONE, 0);
        c->SetSamplerAddressUV(11, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP);
    }
}

// Binding and then removing the textures leaves the filter and address states of samplers 10 and
// 11 set up, without the map staying bound as a texture while it may be drawn to.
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
    // The index is indexInUse, not currentIndex: a caller that wants another map's values has to
    // change it for the call, as the self-shadow pass does.
    int i = indexInUse;
    if (i < 0 || i > 1)
        return;
    if (matrix && matrix->stage)
        SetShaderConstantMatrix(*matrix, indexViewProj[i].m);
    if (sizeHandle && sizeHandle->stage)
        SetShaderConstantVector(*sizeHandle, &sizeVec[i].x);
    if (paramsHandle && paramsHandle->stage)
        SetShaderConstantVector(*paramsHandle, &params[i].x);
    // Split distances and matrices exist only for index 1. Null handles are accepted, so programs
    // without these constants can use the function too.
    if (i == 1) {
        if (splitDist && splitDist->stage)
            SetShaderConstantVector(*splitDist, &splitFar[1].x);
        if (splitMatricesHandle && splitMatricesHandle->stage)
            SetShaderConstantArray(*splitMatricesHandle, splitMatrices[1][0].m, ShadowCascadeCount(), 4, 4);
    }
}

// Cuts the camera's view by distance and fits a light projection to each part. Split s covers
// dists[n - 1 - s] to dists[n - s]; with four splits, split 3 lies nearest to the camera and split
// 0 farthest away. Returns how many were fitted and marks them in fitted.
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
        // Stops at the first split that cannot be fitted. As split 0 is tried first, a result of 0
        // means that the farthest one failed, and the nearer ones are not tried after a failure.
        if (!FitSplitCrop(camera.position, camera.right.Normalized(), camera.up.Normalized(),
                          camera.look.Normalized(), dists[n - 1 - s], dists[n - s], camera.fovY, camera.aspect, view,
                          projection, &crop, float(size), orthographic, V.R_ShadowMapsSplitAspect != 0))
            break;
        MatrixMultiply(&splitMatrices[index][s], view, crop);
        // The crop is kept apart from the product because DrawSplits installs it as the projection
        // next to the unchanged light view.
        m_crops[s] = crop;
        m_splitNear[s] = dists[n - 1 - s];
        m_splitFarDist[s] = dists[n - s];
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
    // Far ends in split order, farthest first; the places of splits not in use stay 0.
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
    // Has to come before the clears, which act on the target bound at that moment.
    t->Activate();
    // Depth is cleared in both modes: a depth map keeps last frame's depth otherwise.
    c->Clear(D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    // White is 1 in the float target, the farthest value, so places where nothing is drawn do not
    // shadow.
    c->Clear(D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
    c->SetZEnable(true);
    c->SetZWriteEnable(true);
    c->SetZFunc(D3DCMP_LESS);
    c->SetColorWriteMask(true, false, false, false);
    return true;
}


bool CShadowMap::ComputeShadowFade(int index, CLuz* light) {
    return light && ComputeShadowFade(index, light->shadowAttDist, light->cameraDistance);
}

bool CShadowMap::AcceptModel(void* model) {
    return AcceptModelAt(IsLevelModel(static_cast<const CModelo*>(model)));
}

// Tests whether the shadow a model throws can reach the camera's view in this split. It applies
// only while a split is being drawn and the test is switched on. The pointer must be a CModelo, as
// it is cast without a check.
bool CShadowMap::AcceptPart(void* part) {
    if (V.R_ShadowModelTest == 0 || !part || !currentLight || currentSplit == -1)
        return true;
    const auto* model = static_cast<const CModelo*>(part);
    V3D centre;
    model->GetBoundCenter(&centre);
    ShadowLineQuery q;
    q.lightPos = currentLight->GetWorldPosition();
    q.lightDir = currentLight->GetWorldDirection();
    q.lightRange = currentLight->range;
    q.orthographic = currentLight->ortho != 0;
    q.sky = currentLight->sky != 0;
    // The camera values saved by RenderCascades are used, because the current matrices are the
    // light's at this point.
    q.cameraPos = g_cameraPos;
    q.cameraLook = g_cameraLook;
    q.sliceNear = currentNear;
    q.sliceFar = currentFar;
    return ShadowLineInView(centre, model->GetBoundRadius(), q, g_cameraFrustum);
}

bool CShadowMap::AcceptMaterial() {
    const sModelRenderRecord* record = g_pCurrentModelRecord;
    const sMeshPieceDraw* part = g_pCurrentMeshNode;
    // Only the scene knows whether a model has an optimised shadow mesh; the
    // record says so through its render flags.
    if (!record || !(record->renderFlags & RENDERPASS_SHADOWS_OPT) || !part)
        return true;
    const bool optPart = (part->passMask & RENDERPASS_SHADOWS_OPT) != 0;
    // A model with an optimised shadow mesh has two sets of parts, and exactly one of them is
    // accepted: the optimised one if modelsOpt is set, otherwise the normal one. Drawing both
    // would cast the shadow twice.
    return optPart == (modelsOpt != 0);
}

// Kind 0 draws the single map, for the light or for one model; kind 1 draws the splits. hasShadow
// tells the later passes whether the map has content, so it is updated on failure too.
bool CShadowMap::RenderShadow(int kind, CLuz* light, CModelo* model) {
    currentIndex = kind;
    int result = 0;
    if (kind == 0) {
        // Kind 0 gives up if the light is too far away; ComputeShadowFade writes the fade to
        // params[0].w on the way.
        if (!CurrentLightPass().currentLight || !light || !ComputeShadowFade(0, light)) {
            hasShadow[0] = 0;
            return false;
        }
        sizeVec[0] = V4D(float(size), float(size), 1.0f / float(size), 1.0f / float(size));
        // Carries over w, the fade just computed, while the other three come from the settings.
        params[0] = V4D(V.R_ShadowMapsEpsilon, V.R_ShadowMapsSelfAddBias, V.R_ShadowMapsSplitFade, params[0].w);
        result = RenderCascades(0, light, false, false, model);
    } else if (kind == 1) {
        result = RenderCascades(1, light, true, true, model);
    } else {
        return false;
    }
    if (result > 0)
        ++shadowMapsDrawn;
    hasShadow[kind] = result > 0;
    return result > 0;
}

int CShadowMap::RenderCascades(int index, CLuz* light, bool split, bool force, CModelo* model) {
    if (index < 0 || index > 1 || !light || !CurrentLightPass().currentLight)
        return 0;
    CRenderStateCache* c = Cache();
    if (index == 1) {
        // The strip's height covers all splits; the reciprocals beside the sizes give the width
        // and height of one texel.
        const float h = float(size * ShadowCascadeCount());
        sizeVec[1] = V4D(float(size), h, 1.0f / float(size), 1.0f / h);
        params[1] = V4D(V.R_ShadowMapsEpsilon, V.R_ShadowMapsSelfAddBias, V.R_ShadowMapsSplitFade, 0);
    }
    CRenderTarget* previousTarget = g_pCurrentRenderTarget;
    // The surfaces bound now are handed back as they are: the current target
    // may be bound with the main depth, or bound by the frame with no target
    // object at all (then the map's target would stay bound after it).
    IDirect3DDevice9* device = c ? c->GetDevice() : nullptr;
    IDirect3DSurface9* boundColour = nullptr;
    IDirect3DSurface9* boundDepth = nullptr;
    if (device) {
        // Both calls add a reference to the surface they return, which the Release calls near the
        // end give back.
        device->GetRenderTarget(0, &boundColour);
        device->GetDepthStencilSurface(&boundDepth);
    }
    if (previousTarget && !previousTarget->IsResolved())
        previousTarget->Deactivate();
    ResetDrawState();
    const M4D& camera = GetCameraMatrix();
    // Taken before the light's matrices are installed, since the tests made during the draws need
    // the real camera.
    g_cameraPos = camera.GetTranslation();
    g_cameraLook = V3D(camera.m[8], camera.m[9], camera.m[10]).Normalized();
    g_cameraFrustum = CurrentFrustum;
    const M4D savedView = GetViewMatrix();
    const M4D savedProjection = GetProjectionMatrix();
    D3DVIEWPORT9 savedViewport;
    if (c)
        c->GetViewport(&savedViewport);
    LightPassState& pass = CurrentLightPass();
    // The whole state is copied and put back later; in between there is no current light, so the
    // caster draws are not treated as part of a lighting pass.
    const LightPassState savedPass = pass;
    pass.currentLight = nullptr;
    pass.kind = 0;
    if (c) {
        D3DVIEWPORT9 vp;
        vp.Width = uint32_t(size);
        vp.Height = uint32_t(size);
        c->SetViewport(vp);
    }
    const int drawn = RenderLightShadow(index, light, split, force, model);
    pass = savedPass;
    SetViewMatrix(savedView);
    SetProjectionMatrix(savedProjection);
    // The frustum is not saved as such but built again from the two saved matrices.
    SetFrustumFromMatrices(savedView, savedProjection);
    // The surfaces are set after Activate because they have the last word: Activate may bind
    // another depth surface than the one found on entry.
    if (previousTarget)
        previousTarget->Activate();
    if (device) {
        if (boundColour)
            device->SetRenderTarget(0, boundColour);
        device->SetDepthStencilSurface(boundDepth);
    }
    if (boundColour)
        boundColour->Release();
    if (boundDepth)
        boundDepth->Release();
    // Comes after the targets, as Direct3D 9 resets the viewport to the full size whenever a
    // render target is set.
    if (c) {
        c->SetScissorTestEnable(false);
        c->SetViewport(savedViewport);
    }
    return drawn;
}

// Chooses the projection in one of three ways: fitted around a model, fitted per split to the
// camera's view, or, with neither, the light's own. A model takes precedence over split. Returns 0
// before anything is bound if the fit fails.
int CShadowMap::RenderLightShadow(int index, CLuz* light, bool split, bool force, CModelo* model) {
    if (index < 0 || index > 1 || !light || size <= 0)
        return 0;
    const M4D view = light->spotView;
    const M4D projection = light->spotProjection;
    const bool orthographic = light->ortho != 0;
    bool fitted[4] = {false, false, false, false};
    int n = 1;
    M4D modelProjection;
    bool haveModelProjection = false;
    if (model) {
        // Self-shadow: a cube around the model's bounds, aligned with the light.
        V3D centre;
        model->GetBoundCenter(&centre);
        const float r = model->GetBoundRadius();
        // The columns of the view matrix are the light's axes in world space, which turns the cube
        // to face along the light.
        const V3D ax(view.m[0], view.m[4], view.m[8]), ay(view.m[1], view.m[5], view.m[9]),
            az(view.m[2], view.m[6], view.m[10]);
        V3D corners[8];
        // The three bits of i choose the sign along each axis: i = 5 gives +ax, -ay, +az.
        for (int i = 0; i < 8; ++i)
            corners[i] = centre + ax * ((i & 1) ? r : -r) + ay * ((i & 2) ? r : -r) + az * ((i & 4) ? r : -r);
        if (V.R_ShadowMapsSelfCameraClamp != 0) {
            M4D vp;
            // The current matrices are still the camera's here; DrawSplits installs the light's
            // later.
            MatrixMultiply(&vp, GetViewMatrix(), GetProjectionMatrix());
            if (!ClampPointsToView(corners, 8, vp))
                return 0;
        }
        if (!FitShadowCrop(corners, 8, view, projection, &modelProjection, float(size), orthographic,
                           V.R_ShadowMapsSelfAspect != 0))
            return 0;
        haveModelProjection = true;
    } else if (split) {
        n = ShadowCascadeCount();
        ShadowCamera cam;
        const M4D& camera = GetCameraMatrix();
        cam.position = camera.GetTranslation();
        cam.right = V3D(camera.m[0], camera.m[1], camera.m[2]);
        cam.up = V3D(camera.m[4], camera.m[5], camera.m[6]);
        cam.look = V3D(camera.m[8], camera.m[9], camera.m[10]);
        GetNearFar(&cam.nearDist, &cam.farDist);
        const M4D& p = GetProjectionMatrix();
        if (p.m[5] != 0 && p.m[0] != 0) {
            // Recovers the lens from the projection: m[5] = 1 and m[0] = 0.5 give a vertical angle
            // of 90 degrees and an aspect of 2. The test above avoids dividing by zero.
            cam.fovY = 2.0f * std::atan(1.0f / p.m[5]);
            cam.aspect = p.m[5] / p.m[0];
        }
        if (FitCascades(index, cam, view, projection, orthographic, fitted) == 0)
            return 0;
    }
    return DrawSplits(index, light, split && !model, force, model, n, fitted, view, projection,
                      haveModelProjection ? &modelProjection : nullptr);
}

int CShadowMap::DrawSplits(int index, CLuz* light, bool split, bool force, CModelo* model, int n,
                           const bool fitted[4], const M4D& view, const M4D& projection,
                           const M4D* modelProjection) {
    if (!BeginIndex(index))
        return 0;
    CRenderStateCache* c = Cache();
    MatrixMultiply(&lightViewProj, view, projection);
    indexViewProj[index] = lightViewProj;
    const float lightNear = light->attenuationStart, lightFar = light->range;
    int drawn = 0;
    // Splits run from the nearest, n - 1, down to 0. Without splits the loop runs once with s =
    // -1, the value the accept functions take as no split.
    const int first = split ? n - 1 : -1;
    const int last = split ? 0 : -1;
    for (int s = first; s >= last; --s) {
        if (split && !fitted[s])
            continue;
        // Bit 0 stands for the world and bit 1 for models; both the light and the setting must
        // allow a caster.
        int mask = int(light->castsShadow) & V.R_ShadowMapsMask;
        currentSplit = s;
        currentLight = light;
        if (split) {
            currentNear = m_splitNear[s];
            currentFar = m_splitFarDist[s];
        } else {
            currentNear = lightNear;
            currentFar = lightFar;
        }
        M4D proj = projection;
        if (modelProjection) {
            proj = *modelProjection;
            // Replaces the light's full matrix for this index, so the passes that read the map use
            // the same fitted projection it was drawn with.
            MatrixMultiply(&indexViewProj[index], view, proj);
        } else if (split) {
            // splitMatrices already holds view x crop; the crop alone is what the camera state takes.
            proj = m_crops[s];
        }
        if (s >= 0)
            MatrixMultiply(&splitMatrices[index][s], view, proj);
        SetViewMatrix(view);
        SetProjectionMatrix(proj);
        if (!SetFrustumFromMatrices(view, proj))
            continue;
        // The sector set matters for world and model lists; a single model is drawn directly and
        // needs none.
        if (!model) {
            g_casters.nearDist = currentNear;
            g_casters.farDist = currentFar;
            g_casters.Collect(light, force);
            g_casters.MakeCurrent(LightPrecalcSlot(light));
        }
        // Moves the two option bits up to the pass bits: 1 gives 0x400, the bit
        // TestShadowCasterTriangle tests, 2 gives 0x800 and 3 gives both.
        SetCurrentRenderPass(uint32_t(V.R_ShadowMapsOpt & 3) << 10);
        CurrentPassMask = GetCurrentRenderPass();
        CurrentLightPass().shadowPassFlags = 1u | (force ? 2u : 0u);
        ShadowCasterPass = 1;
        // One model casts only on itself, so the world bit is dropped. Otherwise the model bit
        // goes if no model is in reach and no replacement draw is set, which can leave the split
        // empty.
        if (model)
            mask &= 2;
        else if ((mask & 2) && !GetShadowSceneDraws().models && !AnyCasterModel())
            mask &= ~2;
        if (mask) {
            if (split && c) {
                D3DVIEWPORT9 vp;
                vp.X = 0;
                // The nearest split is at the top: with four splits of 783, split 3 starts at 0
                // and split 0 at 2349. The scissor is set to the same square, so nothing spills
                // into a neighbour.
                vp.Y = uint32_t((n - 1 - s) * size);
                vp.Width = uint32_t(size);
                vp.Height = uint32_t(size);
                c->SetViewport(vp);
                D3DRECT r{0, int32_t((n - 1 - s) * size), int32_t(size), int32_t((n - s) * size)};
                c->SetScissorRect(r);
                c->SetScissorTestEnable(true);
            }
            depthRange = V4D(lightNear, lightFar, lightFar - lightNear, 0);
            // The single map has split -1 and uses row 0 of the bias tables.
            const int b = s < 0 ? 0 : s;
            const float table[4] = {biasWorld[b][0], biasWorld[b][1], biasModels[b][0], biasModels[b][1]};
            float out[4];
            for (int i = 0; i < 4; ++i) {
                float v = table[i] * light->shadowMapBias;
                // Negative or undefined products become 0, and an infinite one the largest float,
                // before the factor for orthographic lights is applied.
                v = v > 0 ? std::min(v, FLT_MAX) : 0.0f;
                if (light->ortho != 0)
                    v *= V.R_ShadowMapsOrthoBiasMult;
                out[i] = v;
            }
            biasInUse = V4D(out[0], out[1], out[2], out[3]);
            const ShadowSceneDraws& draws = GetShadowSceneDraws();
            if (mask & 1)
                (draws.world ? draws.world : DrawWorldForLight)(light);
            if (mask & 2) {
                // A replacement draw goes before the single model, and that before the visible
                // models.
                if (draws.models)
                    draws.models();
                else if (model)
                    model->Draw();
                else
                    DrawVisibleModels(DrawCasterModel);
            }
            // Queued draws have to go out now; after this the viewport, matrices and bias change
            // to the next split's.
            FlushQueuedDraws();
            ++drawn;
        }
        g_casters.ClearCurrent();
        CurrentLightPass().shadowPassFlags = 0;
        ShadowCasterPass = 0;
    }
    currentSplit = -1;
    currentLight = nullptr;
    if (CRenderTarget* t = V.R_ShadowMapsDepth != 0 ? depthTargets[index][0] : colourTargets[index]) {
        // With nothing drawn there is no content to resolve, so the target is only taken off.
        if (drawn == 0)
            t->Deactivate();
        else
            t->Resolve();
    }
    if (c)
        c->SetColorWriteMask(true, true, true, true);
    return drawn;
}

// Follows the line of a model's shadow, from just before the model away from the light, and tests
// it against the camera's frustum with a thickness t.
bool ShadowLineInView(const V3D& centre, float radius, const ShadowLineQuery& q, const sFrustum& cameraFrustum) {
    V3D d = centre - q.lightPos;
    const float dist = d.Length();
    // A model at the light's own position has no direction to follow and is accepted.
    if (!(dist > 0))
        return true;
    const V3D u = q.orthographic ? q.lightDir.Normalized() : d * (1.0f / dist);
    // Widens the radius to what the shadow has at the end of the light's range: radius 2 at
    // distance 50 with range 200 gives (150 / 50 + 1) x 2 = 8. Beyond the range it stays at the
    // radius.
    const float t = (std::max(0.0f, q.lightRange - dist) / dist + 1.0f) * radius;
    V3D S = centre - u * t;
    V3D E = centre + u * (dist + t);
    if (q.sky) {
        const V3D& look = q.cameraLook;
        // For the sky light the line is also held against the current split's slab of camera
        // distance, widened by t at both ends.
        const V3D nearPoint = q.cameraPos + look * (q.sliceNear - t);
        const V3D farPoint = q.cameraPos + look * (q.sliceFar + t);
        auto side = [&](const V3D& p, const V3D& plane) { return V3DDot(p - plane, look); };
        const float sn = side(S, nearPoint), en = side(E, nearPoint);
        const float sf = side(S, farPoint), ef = side(E, farPoint);
        const int nearCount = (sn < 0 ? 1 : 0) + (en < 0 ? 1 : 0);
        const int farCount = (sf < 0 ? 1 : 0) + (ef < 0 ? 1 : 0);
        // Point where the line crosses a plane, from the signed distances of its ends: 3 and -1
        // give 3 / 4 of the way from S to E.
        auto cut = [&](float a, float b) { return S + (E - S) * (a / (a - b)); };
        // If the line crosses neither plane, both ends lie in the same zone. The counts differ
        // only between the planes (0 and 2); they are equal before the near plane (2 and 2) and
        // past the far one (0 and 0).
        if (nearCount != 1 && farCount != 1)
            return nearCount != farCount;
        if (nearCount == 1 && farCount == 1) {
            const V3D a = cut(sn, en), b = cut(sf, ef);
            S = a;
            E = b;
        } else if (nearCount == 1) {
            E = cut(sn, en);
        } else {
            E = cut(sf, ef);
        }
    }
    return IsSegmentInView(S, E, t, 0, &cameraFrustum);
}

// Replacement draws for world and models; an entry left null makes DrawSplits use its own way of
// drawing.
ShadowSceneDraws& GetShadowSceneDraws() {
    static ShadowSceneDraws draws;
    return draws;
}

ShadowCasterList& ShadowCasterCollector() {
    return g_casters;
}

void ShadowCasterList::Collect(CLuz* l, bool forced) {
    light = l;
    force = forced;
    // A forced light, one without sector restriction or a world without sectors takes every sector
    // as visible, and no portals are followed.
    if (forced || !l || !l->HasSectorRestriction() || GetSectorCount() == 0) {
        sectors.SetAll(true);
        sectors.defaultVisible = 1;
        return;
    }
    // The light's own matrices are installed: the portals are clipped as it sees them.
    sectors.nearDistance = std::max(1.0f, l->attenuationStart) * 0.00390625f * GetFrontEndVars().R_PortalDist * 128.0f;
    sectors.Compute(l->GetWorldPosition(), l->sector, true);
}

void ShadowCasterList::MakeCurrent(int slot) {
    precalcSlot = slot;
    current = true;
    // Hands out a pointer to this list's own set, so the list has to stay alive until
    // ClearCurrent. A slot of 0 selects the shared caster set.
    SetAltSectorVisibility(&sectors, slot > 0 ? slot : kShadowCasterSet);
}

void ShadowCasterList::ClearCurrent() {
    // Withdraws the set only if it is still this one, so a set installed by someone else in the
    // meantime stays.
    if (current && GetAltSectorVisibility() == &sectors)
        SetAltSectorVisibility(nullptr, 0);
    current = false;
    precalcSlot = 0;
}

// A result of 0 means no slot, and MakeCurrent then falls back to the shared set.
int LightPrecalcSlot(const CLuz* light) {
    // The light holds a slot of the table while its stored description matches.
    if (!light || GetLightPassVars().R_LightPrecalc == 0)
        return 0;
    return FindCurrentLightSlot(light);
}
} // namespace RT

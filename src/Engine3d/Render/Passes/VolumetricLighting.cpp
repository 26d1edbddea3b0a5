/*
 * Prepares the render state and shader programs for drawing light volumes. Create compiles one
 * shared vertex program and a pixel program for each feature key that VolumetricKeyBuilt accepts.
 * In a frame, IsActive sets the common state, SetupLight then turns a light into a key, binds that
 * key's pixel program and uploads its constants, and Render unbinds everything at the end.
 * VolumetricSliceSetup is the way in for code that holds a light but not the effect. No draw call
 * is made here: SetupLight only readies the state for one.
 */
#include "Engine3d/Render/Passes/VolumetricLighting.h"

#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/MovieQueue.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/Passes/DeferredLighting.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/Passes/LightPasses.h"
#include "Engine3d/Render/Passes/ShadowMap.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/RenderTarget.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/d3d9/Direct3D.h"

#include <cmath>
#include <cstdio>

namespace {

// V holds the live settings, read directly throughout; VD only supplies the defaults for
// registration.
VolumetricLightingVars V;
VolumetricLightingVars VD;
cIGvar RT_VolumetricLightingGvar("RT_VolumetricLighting", &V.RT_VolumetricLighting, &VD.RT_VolumetricLighting, 0,
                                 "Init Volumetric Lighting (0/1)");
// Compiled into the programs as a define, so a change shows only after Create runs again. The show
// and mult settings are read for each light and act at once.
cIGvar RT_VolumetricHQGvar("RT_VolumetricHQ", &V.RT_VolumetricHQ, &VD.RT_VolumetricHQ, 0,
                           "Volumetric Lighting High Quality (0...3) (-1 for step)");
cIGvar RT_VolumetricShowGvar("RT_VolumetricShow", &V.RT_VolumetricShow, &VD.RT_VolumetricShow, 0,
                             "Volumetric Lighting Show (0/1)");
cFGvar RT_VolumetricMultGvar("RT_VolumetricMult", &V.RT_VolumetricMult, &VD.RT_VolumetricMult, 0,
                             "Volumetric Lighting Mult");
// The light pass reads the slice distances; they live in its settings.
LightPassVars LD;
cFGvar RT_VolumetricSkyNearGvar("RT_VolumetricSkyNear", &GetLightPassVars().volumetricSkyNear, &LD.volumetricSkyNear,
                                0, "Volumetric Lighting Sky Near");
cFGvar RT_VolumetricSkyFarGvar("RT_VolumetricSkyFar", &GetLightPassVars().volumetricSkyFar, &LD.volumetricSkyFar, 0,
                               "Volumetric Lighting Sky Far");
cFGvar RT_VolumetricStepGvar("RT_VolumetricStep", &GetLightPassVars().volumetricStep, &LD.volumetricStep, 0,
                             "Volumetric Lighting Step (use with HQ -1)");

// Entry b is the define for key bit 1 << b, which is how VolumetricDefines walks it, so the order
// must follow the key bits.
const char* const kKeyDefines[11] = {"BOX_LIGHT;",      "SPOT_LIGHT;",       "OVERSHOOT;",    "PROJECT_LIGHT;",
                                     "SKY_LIGHT;",      "NORMAL_SHADOWMAP;", "SPLIT_SHADOWMAP;",
                                     "SPLIT_FADEBLACK;", "DIRECT_LIGHT;",    "COLOREND;",     "DEBUG;"};

CRenderStateCache* Cache() {
    return g_pRenderStateCache;
}

// True when any of the bits is set, not only when all are. A test for all of them needs a masked
// comparison, as in the SPLIT_FADEBLACK rule.
bool Has(uint32_t key, uint32_t bits) {
    return (key & bits) != 0;
}

// Lights number their textures from one; zero and negative numbers mean no texture.
CMaterial* LightTexture(int number) {
    return number >= 1 ? GetLightTexture(number - 1) : nullptr;
}

// Handles without a stage are skipped, so SetupLight can send a constant without first asking
// whether the chosen program has it.
void SetVec(CShaderConstant& h, float x, float y, float z, float w) {
    if (!h.stage)
        return;
    const float v[4] = {x, y, z, w};
    SetShaderConstantVector(h, v);
}

double RunningSeconds() {
    int64_t count = 0, frequency = 0;
    GetEngineTimerCount(&count);
    GetEngineTimerFrequency(&frequency);
    return frequency > 0 ? double(count) / double(frequency) : 0.0;
}

} // namespace

VolumetricLightingVars& GetVolumetricLightingVars() {
    return V;
}

// Does nothing when there is no frame or the effect is not there. The type is compared before the
// cast because the lookup goes by number and returns the base class.
void VolumetricSliceSetup(CLuz* light, bool fullScreen, float multiplier, float nearDist, float farDist) {
    RT::CRenderEffect* e = g_pRenderFrame ? g_pRenderFrame->GetEffect(23 + RT::RENDEREFFECT_VOLUMETRICLIGHTING)
                                          : nullptr;
    if (e && e->GetType() == RT::RENDEREFFECT_VOLUMETRICLIGHTING)
        static_cast<RT::CVolumetricLighting*>(e)->SetupLight(light, fullScreen, multiplier, nearDist, farDist);
}

namespace RT {

// Decides which feature combinations exist. Create compiles exactly these and NearestVolumetricKey
// searches among them, so a rule changed here changes both.
bool VolumetricKeyBuilt(uint32_t key) {
    if (key >= uint32_t(kVolumetricKeys))
        return false;
    // The debug program stands alone; combined with any other bit it is refused.
    if (Has(key, VLK_DEBUG))
        return key == VLK_DEBUG;
    if (Has(key, VLK_BOX_LIGHT) && Has(key, VLK_SPOT_LIGHT | VLK_OVERSHOOT))
        return false;
    // Overshoot and the normal shadow map belong to spot shapes. Since sky excludes the spot bit
    // further down, this also keeps the normal shadow map away from sky lights.
    if (Has(key, VLK_OVERSHOOT | VLK_NORMAL_SHADOWMAP) && !Has(key, VLK_SPOT_LIGHT))
        return false;
    if (Has(key, VLK_NORMAL_SHADOWMAP) && Has(key, VLK_SPLIT_SHADOWMAP))
        return false;
    if (Has(key, VLK_SPLIT_SHADOWMAP) && !Has(key, VLK_SKY_LIGHT))
        return false;
    // Needs sky, split shadow map and direct light together, hence the comparison with the whole
    // mask.
    if (Has(key, VLK_SPLIT_FADEBLACK) &&
        (key & (VLK_SKY_LIGHT | VLK_SPLIT_SHADOWMAP | VLK_DIRECT_LIGHT)) !=
            (VLK_SKY_LIGHT | VLK_SPLIT_SHADOWMAP | VLK_DIRECT_LIGHT))
        return false;
    if (Has(key, VLK_SKY_LIGHT) && Has(key, VLK_BOX_LIGHT | VLK_SPOT_LIGHT | VLK_OVERSHOOT | VLK_COLOREND))
        return false;
    if (Has(key, VLK_DIRECT_LIGHT) && !Has(key, VLK_SKY_LIGHT))
        return false;
    return true;
}

// Builds the define string from the settings and the key. With HQ at 2, both shadow settings at 1
// and a spot light with a normal shadow map, it is
// HQ_2;DEPTH_SHADOWMAP;HQ_SHADOWMAP;SPOT_LIGHT;NORMAL_SHADOWMAP;
std::string VolumetricDefines(uint32_t key) {
    const ShadowMapVars& sv = GetShadowMapVars();
    std::string d;
    char n[32];
    // A negative value leaves the HQ define out altogether.
    if (V.RT_VolumetricHQ >= 0) {
        std::snprintf(n, sizeof n, "HQ_%d;", V.RT_VolumetricHQ);
        d += n;
    }
    if (sv.R_ShadowMapsDepth == 1)
        d += "DEPTH_SHADOWMAP;";
    if (sv.RT_ShadowMapHQ == 1)
        d += "HQ_SHADOWMAP;";
    for (int b = 0; b < 11; ++b) {
        if (!(key & (1u << b)))
            continue;
        d += kKeyDefines[b];
        // The split shadow map carries its cascade count as a second define: three cascades add
        // SPLIT_SHADOWMAP;SPLIT_SHADOWMAP_3;
        if ((1u << b) == VLK_SPLIT_SHADOWMAP) {
            std::snprintf(n, sizeof n, "SPLIT_SHADOWMAP_%d;", sv.R_ShadowMapsCascades);
            d += n;
        }
    }
    return d;
}

// The shape and shadow bits are the deferred lights' own.
static_assert(uint32_t(VLK_BOX_LIGHT) == DLK_BOX_LIGHT && uint32_t(VLK_SPOT_LIGHT) == DLK_SPOT_LIGHT &&
                  uint32_t(VLK_OVERSHOOT) == DLK_OVERSHOOT && uint32_t(VLK_PROJECT_LIGHT) == DLK_PROJECT_LIGHT &&
                  uint32_t(VLK_SKY_LIGHT) == DLK_SKY_LIGHT && uint32_t(VLK_NORMAL_SHADOWMAP) == DLK_NORMAL_SHADOWMAP &&
                  uint32_t(VLK_SPLIT_SHADOWMAP) == DLK_SPLIT_SHADOWMAP &&
                  uint32_t(VLK_SPLIT_FADEBLACK) == DLK_SPLIT_FADEBLACK,
              "volumetric and deferred light keys share their low bits");

// The result may be a combination nobody compiled; SetupLight passes it through
// NearestVolumetricKey before using it as an index.
uint32_t ComputeVolumetricKey(const CLuz* l, int shadowKind) {
    if (V.RT_VolumetricShow != 0)
        return VLK_DEBUG;
    const bool sky = l->kind == CLuz::KIND_SPOT && l->sky;
    // Shape and shadow bits come straight from the deferred lights' key, which works only while
    // the bits match as asserted above.
    uint32_t key = LightShapeKey(l, shadowKind);
    if (sky && SkyLightMultiplier() > 0)
        key |= VLK_DIRECT_LIGHT;
    // One positive component is enough. Sky lights are left out because no sky key with COLOREND
    // is built.
    if (!sky && (l->colourEnd[0] > 0 || l->colourEnd[1] > 0 || l->colourEnd[2] > 0))
        key |= VLK_COLOREND;
    return key;
}

// Drops features step by step until a built key remains, and returns 0xFFFFFFFF when none does.
// Box wins over spot, so box, spot and project becomes box and project. Sky with a split shadow
// map and fade but no direct light loses only the fade.
uint32_t NearestVolumetricKey(uint32_t key) {
    if (VolumetricKeyBuilt(key))
        return key;
    if (key & VLK_BOX_LIGHT)
        key &= ~uint32_t(VLK_SPOT_LIGHT | VLK_OVERSHOOT);
    if (VolumetricKeyBuilt(key))
        return key;
    key &= ~uint32_t(VLK_SPLIT_FADEBLACK);
    return VolumetricKeyBuilt(key) ? key : 0xFFFFFFFFu;
}

CVolumetricLighting::~CVolumetricLighting() {
    FreePrograms();
}

// Unbinds each program from the state cache before destroying it; otherwise the cache would go on
// holding a pointer to freed memory. Slots are set to null, so repeated calls from Create, Release
// and the destructor do no harm.
void CVolumetricLighting::FreePrograms() {
    CRenderStateCache* c = Cache();
    // Taken by reference to the pointer so that the null assignment reaches the array.
    for (VolumetricPixelProgram*& p : pixelPrograms) {
        if (p && c && c->GetPixelProgram() == &p->program)
            c->SetShaderProgram(nullptr, true, true);
        delete p;
        p = nullptr;
    }
    if (c && c->GetVertexProgram() == &vertexProgram)
        c->SetShaderProgram(nullptr, true, true);
    vertexProgram.Release();
}

// Counts the filled slots: zero before Create and after FreePrograms.
int CVolumetricLighting::BuiltPrograms() const {
    int n = 0;
    for (const VolumetricPixelProgram* p : pixelPrograms)
        n += p ? 1 : 0;
    return n;
}

bool CVolumetricLighting::Create() {
    // Rebuilt after every reset: the defines follow the current settings.
    FreePrograms();
    // Called again before each pixel program, so movies get updated between the compiles of this
    // long loop.
    UpdateMovies(false);
    if (!vertexProgram.CreateShader("VolumetricLighting", "", "MainVS", nullptr, nullptr, nullptr))
        DebugPrintf("ERROR : RTVolumetricLighting: the vertex program does not build\n");
    vertexProgram.GetVSConstant("WorldViewProj", &worldViewProj);
    vertexProgram.GetVSConstant("VolumeViewProjInv", &vertexViewProjInv);
    vertexProgram.GetVSConstant("VolumeEye", &vertexEye);
    vertexProgram.GetVSConstant("VolumeSplitMat", &vertexSplitMat);
    vertexProgramIndex = 0;
    // Slots of refused keys stay null from FreePrograms, and SetupLight relies on that to
    // recognise them.
    for (uint32_t key = 0; key < uint32_t(kVolumetricKeys); ++key) {
        if (!VolumetricKeyBuilt(key))
            continue;
        UpdateMovies(false);
        auto* p = new VolumetricPixelProgram;
        const std::string defines = VolumetricDefines(key);
        // Only a pixel entry point is given; every key is paired with the one vertex program built
        // above.
        if (!p->program.CreateShader("VolumetricLighting", defines.c_str(), nullptr, "MainPS", nullptr, nullptr))
            DebugPrintf("ERROR : RTVolumetricLighting: light program 0x%03X does not build\n", key);
        CShaderProgram& g = p->program;
        g.GetPSConstant("CameraPos", &p->cameraPos);
        g.GetPSConstant("CameraDir", &p->cameraDir);
        g.GetPSConstant("DepthPlanes", &p->depthPlanes);
        g.GetPSConstant("matViewProjectionInv", &p->viewProjInv);
        g.GetPSConstant("LightMTr", &p->lightMTr);
        g.GetPSConstant("LightPos", &p->lightPos);
        g.GetPSConstant("LightRange", &p->lightRange);
        g.GetPSConstant("LightColor", &p->lightColor);
        g.GetPSConstant("LightColorEnd", &p->lightColorEnd);
        g.GetPSConstant("LightAtt", &p->lightAtt);
        g.GetPSConstant("DirVector", &p->dirVector);
        g.GetPSConstant("SpotLight_MatProjector", &p->matProjector);
        g.GetPSConstant("ShadowMap_Mat", &p->shadowMat);
        g.GetPSConstant("ShadowMap_Size", &p->shadowSize);
        g.GetPSConstant("ShadowMap_Params", &p->shadowParams);
        g.GetPSConstant("ShadowMap_SplitDist", &p->shadowSplitDist);
        g.GetPSConstant("ProjUV", &p->projUV);
        g.GetPSConstant("LightPlanes", &p->lightPlanes);
        g.GetPSConstant("Value", &p->value);
        // Must follow the lookups above, which are what the tables are for; from here on only the
        // stored handles are used.
        g.ReleaseConstantTables();
        pixelPrograms[key] = p;
    }
    return true;
}

bool CVolumetricLighting::Release() {
    FreePrograms();
    return true;
}

// More than a question: when it answers true it has also set the blending, vertex program and
// depth texture that the lights rely on. The early returns leave the state untouched.
bool CVolumetricLighting::IsActive() {
    if (V.RT_VolumetricLighting == 0 || GetRenderFrameVars().RT == 0 || !LogName())
        return false;
    CRenderStateCache* c = Cache();
    if (!c)
        return false;
    c->SetAlphaBlendEnable(true);
    // Engine blend factors: 1 one (additive).
    c->SetBlendFunc(1, 1);
    c->SetAlphaTestEnable(false);
    c->SetDecalBias(false);
    c->SetColorWriteMask(true, true, true, true);
    // Binds the vertex stage only; SetupLight binds the pixel stage for each light.
    c->SetShaderProgram(&vertexProgram, true, false);
    CGBuffer* g = GetGBuffer();
    // The programs read scene depth from stage 0. Point sampling below keeps the depths of
    // neighbouring pixels from being blended into one that belongs to no surface.
    c->SetTexture(0, g && g->depthTarget ? g->depthTarget->GetTexture() : nullptr);
    c->SetSamplerAddressUV(0, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
    c->SetSamplerFilter(0, D3DTEXF_POINT, D3DTEXF_NONE, 0);
    return true;
}

// Call it after IsActive and before drawing the light's volume. Without a light, a state cache or
// a positive volumetricMult it returns early and leaves the previous light's state in place.
void CVolumetricLighting::SetupLight(CLuz* l, bool fullScreen, float intensity, float planeNear, float planeFar) {
    CRenderStateCache* c = Cache();
    if (!l || !c || l->volumetricMult <= 0)
        return;
    if (worldViewProj.stage) {
        const M4D m = fullScreen ? M4D() : c->Transform(RT_WORLDVIEWPROJ);
        SetShaderConstantMatrix(worldViewProj, m.m);
    }
    CShadowMap* shadowMap = GetShadowMap();
    const int shadowKind = shadowMap ? shadowMap->indexInUse : -1;
    // The wanted key is kept beside the one really used, so that the warning names the features
    // the light asked for.
    const uint32_t wanted = ComputeVolumetricKey(l, shadowKind);
    const uint32_t key = NearestVolumetricKey(wanted);
    VolumetricPixelProgram* p = key != 0xFFFFFFFFu ? pixelPrograms[key] : nullptr;
    if (!p) {
        // A light whose features have no program draws no volume; said once per key.
        static bool s_logged[kVolumetricKeys] = {};
        // The range test guards the table, as the wanted key has not been checked against the
        // number of keys.
        if (wanted < uint32_t(kVolumetricKeys) && !s_logged[wanted]) {
            s_logged[wanted] = true;
            DebugPrintf("WARNING : RTVolumetricLighting: no program for key 0x%03X; the light draws no volume\n",
                        wanted);
        }
        // With colour writes off, a draw that follows this call adds nothing to the target. The
        // next light with a program turns them on again, and so does Render.
        c->SetColorWriteMask(false, false, false, false);
        lightKey = wanted;
        return;
    }
    lightKey = key;
    c->SetColorWriteMask(true, true, true, true);
    c->SetShaderProgram(&p->program, false, true);

    const M4D& cam = GetCameraMatrix();
    SetVec(p->cameraPos, cam.m[12], cam.m[13], cam.m[14], 0);
    SetVec(vertexEye, cam.m[12], cam.m[13], cam.m[14], 0);
    V3D look(cam(0, 2), cam(1, 2), cam(2, 2));
    // The length test avoids dividing by zero; a zero vector is sent as it is.
    const float lookLength = look.Length();
    if (lookLength > 0)
        look = look * (1.0f / lookLength);
    SetVec(p->cameraDir, look.x, look.y, look.z, 0);
    if (CGBuffer* g = GetGBuffer())
        SetVec(p->depthPlanes, g->depthPlanes[0], g->depthPlanes[1], g->depthPlanes[2], g->depthPlanes[3]);
    if (p->viewProjInv.stage)
        SetShaderConstantMatrix(p->viewProjInv, c->Transform(RT_INVVIEWPROJ).m);
    // The same inverse matrix goes to both stages, each through its own handle.
    if (vertexViewProjInv.stage)
        SetShaderConstantMatrix(vertexViewProjInv, c->Transform(RT_INVVIEWPROJ).m);
    if (p->lightMTr.stage)
        SetShaderConstantMatrix(p->lightMTr, l->world.m);
    if (l->kind == CLuz::KIND_SPOT && p->matProjector.stage)
        SetShaderConstantMatrix(p->matProjector, l->spotViewProjection.m);
    // The cascades' matrices go to the vertex program, which carries them along the pixel's ray.
    if (shadowMap && shadowKind != -1)
        shadowMap->SetShadowConstants(&p->program, &p->shadowMat, &p->shadowSize, &p->shadowParams,
                                      &p->shadowSplitDist, &vertexSplitMat);
    const V3D pos = l->GetWorldPosition();
    SetVec(p->lightPos, pos.x, pos.y, pos.z, 1);
    // Box lights send half their size: 400 x 200 x 100 becomes (200, 100, 50). Others send the
    // attenuation start and the range, where a range of 0 is replaced by 1000000, so it acts as
    // practically unlimited.
    if (l->boxLight)
        SetVec(p->lightRange, l->boxSize.x * 0.5f, l->boxSize.y * 0.5f, l->boxSize.z * 0.5f, 1);
    else
        SetVec(p->lightRange, l->attenuationStart, l->range == 0 ? 1000000.0f : l->range, 0, 1);
    // One factor scales start and end colour alike, so the blend between them keeps its hue as the
    // intensity changes.
    const float k = intensity * RenderMultiplier;
    const float* col = l->device.diffuse;
    SetVec(p->lightColor, col[0] * k, col[1] * k, col[2] * k, col[3] * k);
    const float* end = l->colourEnd;
    SetVec(p->lightColorEnd, end[0] * k, end[1] * k, end[2] * k, end[3] * k);
    V3D dir = l->GetWorldDirection();
    // A vector counts as a direction if any component reaches 0.001. This keeps the normalising
    // below from dividing by almost nothing.
    auto big = [](const V3D& v) {
        return std::fabs(v.x) >= 0.001f || std::fabs(v.y) >= 0.001f || std::fabs(v.z) >= 0.001f;
    };
    if (big(dir))
        dir = dir * (1.0f / dir.Length());
    else if (l->fixedDirection)
        dir = l->fixedDir * -1.0f;
    else
        dir = V3D(0, 0, 0);
    // The last component tells the program whether there is a direction: 1 with one, 0 without.
    if (big(dir))
        SetVec(p->dirVector, dir.x, dir.y, dir.z, 1);
    else
        SetVec(p->dirVector, 0, 0, 0, 0);
    SetVec(p->lightAtt, l->dotAtt, l->attStart, 0, 0);
    // Time scrolls the projected texture: a rate of 0.5 in renderValues[2] gives an offset of 5
    // after 10 seconds. The timer is read only if the program has this constant.
    if (p->projUV.stage) {
        const float t = float(RunningSeconds());
        SetVec(p->projUV, t * l->renderValues[2], t * l->renderValues[3], l->renderValues[0], l->renderValues[1]);
    }
    SetVec(p->lightPlanes, planeNear, planeFar, 0, 0);
    // The light's own strength times the global setting, so 0.5 with a setting of 2 sends 1.
    SetVec(p->value, l->volumetricMult * V.RT_VolumetricMult, 0, 0, 0);
    // Tests the key in use, not the wanted one, so stage 7 is set up only for programs compiled
    // with PROJECT_LIGHT.
    if (key & VLK_PROJECT_LIGHT) {
        CMaterial* m = LightTexture(l->projectionId);
        if (m && m->maps[MAT_SLOT_DIFFUSE])
            SetMaterialTextureStage(7, m->maps[MAT_SLOT_DIFFUSE]);
        c->SetSamplerFilter(7, D3DTEXF_LINEAR, D3DTEXF_NONE, 0);
    }
}

// Draws nothing; it closes the pass. Clearing stages 0 to 9 releases the depth texture on 0 and
// the projected one on 7, so that later passes can render to the depth target without it still
// being bound for reading.
bool CVolumetricLighting::Render() {
    CRenderStateCache* c = Cache();
    if (!c)
        return true;
    c->SetDecalBias(false);
    for (int s = 0; s <= 9; ++s)
        c->SetTexture(s, nullptr);
    c->SetShaderProgram(nullptr, true, true);
    // Needed because the last light may have left colour writes off.
    c->SetColorWriteMask(true, true, true, true);
    return true;
}

} // namespace RT

/*
 * Adds up the light of a deferred renderer, using for each light a pixel program specialised to
 * its features. IsActive sets additive blending and binds the G-buffer, SetupLight then prepares
 * one light at a time for the geometry its caller draws, and Render undoes the bindings at the
 * end. A light's features become a bit key, the key is moved to a combination that has a program,
 * and that program is built on first use and kept in a slot until FreePrograms. One vertex program
 * is shared by all of them.
 */
#include "Engine3d/Render/Passes/DeferredLighting.h"

#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/MovieQueue.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShader.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/Passes/BlendCodes.h"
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

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

DeferredLightingVars V;
DeferredLightingVars VD;
cIGvar RT_DeferredLightingGvar("RT_DeferredLighting", &V.RT_DeferredLighting, &VD.RT_DeferredLighting, 0,
                               "Init Deferred Lighting(0/1)");
cIGvar RT_DeferredScatteringGvar("RT_DeferredScattering", &V.RT_DeferredScattering, &VD.RT_DeferredScattering, 0,
                                 "Deferred Scattering(0/1)");
cIGvar RT_DeferredShowGvar("RT_DeferredShow", &V.RT_DeferredShow, &VD.RT_DeferredShow, 0,
                           "Deferred Show Lighting(0/1)");
cIGvar RT_DeferredEnvGvar("RT_DeferredEnv", &V.RT_DeferredEnv, &VD.RT_DeferredEnv, 0, "Deferred Env Lighting (0/1)");
cIGvar RT_DeferredFresnelGvar("RT_DeferredFresnel", &V.RT_DeferredFresnel, &VD.RT_DeferredFresnel, 0,
                              "Deferred Fresnel Lighting (0/1)");
cFGvar EnvMultGvar("EnvMult", &V.EnvMult, &VD.EnvMult, 0, "Environment map multiplier");

// Entry b is the define for key bit 1 << b, so the order must stay that of the DLK_ values. Each
// ends in a semicolon because DeferredLightDefines simply joins them.
const char* const kKeyDefines[16] = {"BOX_LIGHT;",        "SPOT_LIGHT;",       "OVERSHOOT;",
                                     "PROJECT_LIGHT;",    "SKY_LIGHT;",        "NORMAL_SHADOWMAP;",
                                     "SPLIT_SHADOWMAP;",  "SPLIT_FADEBLACK;",  "SELFSHADOW;",
                                     "DIRECT_LIGHT;",     "SCATTERING;",       "ENV;",
                                     "FRESNEL;",          "COLOREND;",         "SKY_AMBIENT;",
                                     "DEBUG;"};

CRenderStateCache* Cache() {
    return g_pRenderStateCache;
}

// True if any of the given bits is set, not just when all are. A rule that needs several bits
// together has to compare the masked key instead.
bool Has(uint32_t key, uint32_t bits) {
    return (key & bits) != 0;
}

// The light texture of a 1-based number, or null.
CMaterial* LightTexture(int number) {
    return number >= 1 ? GetLightTexture(number - 1) : nullptr;
}

// The environment feature samples a diffuse and a specular texture, so one missing texture turns
// the whole feature off.
bool EnvTexturesExist(const CLuz* l) {
    return LightTexture(l->environment.diffuseCount) && LightTexture(l->environment.specularCount);
}

// Alpha is ignored, and a negative component counts as no colour.
bool AnyRGB(const float c[4]) {
    return c[0] > 0 || c[1] > 0 || c[2] > 0;
}

// Skipping constants without a stage lets SetupLight set nearly everything for any program,
// whether or not that variant uses the value.
void SetVec(CShaderConstant& h, float x, float y, float z, float w) {
    if (!h.stage)
        return;
    const float v[4] = {x, y, z, w};
    SetShaderConstantVector(h, v);
}

// Bytes become fractions of 1 before scaling, and the result is not clamped: a component of 255
// with intensity 2 and scale 1 gives 2.
V4D ScaledColour(const sColorIntensity& c, float scale) {
    const float k = c.intensity / 255.0f * scale;
    return V4D(c.rgba[0] * k, c.rgba[1] * k, c.rgba[2] * k, c.rgba[3] * k);
}

void SetColour(CShaderConstant& h, const sColorIntensity& c, float scale) {
    const V4D v = ScaledColour(c, scale);
    SetVec(h, v.x, v.y, v.z, v.w);
}

// A null target clears the stage, so a texture left there earlier is not read as this one.
void BindTarget(CRenderStateCache* c, int stage, CRenderTarget* t, uint32_t filter) {
    c->SetTexture(stage, t ? t->GetTexture() : nullptr);
    c->SetSamplerAddressUV(stage, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
    c->SetSamplerFilter(stage, filter, D3DTEXF_NONE, 0);
}

void BindLightTexture(CRenderStateCache* c, int stage, CMaterial* m) {
    if (m && m->maps[MAT_SLOT_DIFFUSE])
        SetMaterialTextureStage(stage, m->maps[MAT_SLOT_DIFFUSE]);
    c->SetSamplerFilter(stage, D3DTEXF_LINEAR, D3DTEXF_NONE, 0);
}

// Gives 0 when the timer has no frequency; projected textures then stand still instead of dividing
// by zero.
double RunningSeconds() {
    int64_t count = 0, frequency = 0;
    GetEngineTimerCount(&count);
    GetEngineTimerFrequency(&frequency);
    return frequency > 0 ? double(count) / double(frequency) : 0.0;
}

} // namespace

DeferredLightingVars& GetDeferredLightingVars() {
    return V;
}

namespace RT {

// Decides which feature combinations get a program. Each test refuses a conflict or a missing
// partner, and what passes them all is built. Spot light, normal shadow map and self-shadow
// together pass; without the spot bit they fail. Key 0, a light with no extras, passes too.
bool DeferredLightKeyBuilt(uint32_t key) {
    if (key >= uint32_t(kDeferredLightKeys))
        return false;
    // The debug program shows one fixed view, so its bit is accepted alone and with no other.
    if (Has(key, DLK_DEBUG))
        return key == DLK_DEBUG;
    if (Has(key, DLK_BOX_LIGHT) && Has(key, DLK_SPOT_LIGHT | DLK_OVERSHOOT))
        return false;
    if (Has(key, DLK_OVERSHOOT | DLK_NORMAL_SHADOWMAP) && !Has(key, DLK_SPOT_LIGHT))
        return false;
    // One light reads one kind of shadow map. The tests around this one tie the normal kind to
    // spot lights and the split kind to sky lights.
    if (Has(key, DLK_NORMAL_SHADOWMAP) && Has(key, DLK_SPLIT_SHADOWMAP))
        return false;
    if (Has(key, DLK_SPLIT_SHADOWMAP) && !Has(key, DLK_SKY_LIGHT))
        return false;
    // Fading needs all three partners at once, which Has cannot test, so the masked key is
    // compared with the full set.
    if (Has(key, DLK_SPLIT_FADEBLACK) &&
        (key & (DLK_SKY_LIGHT | DLK_SPLIT_SHADOWMAP | DLK_DIRECT_LIGHT)) !=
            (DLK_SKY_LIGHT | DLK_SPLIT_SHADOWMAP | DLK_DIRECT_LIGHT))
        return false;
    if (Has(key, DLK_SELFSHADOW) && !Has(key, DLK_NORMAL_SHADOWMAP | DLK_SPLIT_SHADOWMAP))
        return false;
    // A sky light has its own shape, so the box and spot bits are refused with it, and so is the
    // end colour, which ComputeDeferredLightKey leaves out for sky lights.
    if (Has(key, DLK_SKY_LIGHT) && Has(key, DLK_BOX_LIGHT | DLK_SPOT_LIGHT | DLK_OVERSHOOT | DLK_COLOREND))
        return false;
    if (Has(key, DLK_DIRECT_LIGHT | DLK_SKY_AMBIENT) && !Has(key, DLK_SKY_LIGHT))
        return false;
    return true;
}

// Turns a key into the define list for the compiler. The shadow settings put in front are not part
// of the key, so a program already built keeps the settings it was built with until FreePrograms
// drops it.
std::string DeferredLightDefines(uint32_t key) {
    const ShadowMapVars& sv = GetShadowMapVars();
    std::string d;
    if (sv.R_ShadowMapsDepth == 1)
        d += "DEPTH_SHADOWMAP;";
    if (sv.RT_ShadowMapHQ == 1)
        d += "HQ_SHADOWMAP;";
    for (int b = 0; b < 16; ++b) {
        if (!(key & (1u << b)))
            continue;
        d += kKeyDefines[b];
        // The split shadow map also needs its cascade count in the name: with three cascades the
        // list gets SPLIT_SHADOWMAP; and then SPLIT_SHADOWMAP_3; after it.
        if ((1u << b) == DLK_SPLIT_SHADOWMAP) {
            char n[32];
            std::snprintf(n, sizeof n, "SPLIT_SHADOWMAP_%d;", sv.R_ShadowMapsCascades);
            d += n;
        }
    }
    return d;
}

// Gives the bits that follow from the light's shape and shadow. A shadowKind of 0 is the normal
// map, 1 the split one and -1 none. The result may be a combination that has no program;
// NearestDeferredLightKey sorts that out later.
uint32_t LightShapeKey(const CLuz* l, int shadowKind) {
    const bool spotKind = l->kind == CLuz::KIND_SPOT;
    const bool sky = spotKind && l->sky;
    uint32_t key = 0;
    if (l->boxLight)
        key |= DLK_BOX_LIGHT;
    // A sky light is a spot-kind light with the sky flag set, and it takes the sky bit in place of
    // the spot bit.
    if (spotKind && !sky)
        key |= DLK_SPOT_LIGHT;
    if (l->overshoot)
        key |= DLK_OVERSHOOT;
    // The texture must exist, not just the flag, because SetupLight binds it whenever this bit is
    // in the key.
    if (l->useProjection && LightTexture(l->projectionId))
        key |= DLK_PROJECT_LIGHT;
    if (sky)
        key |= DLK_SKY_LIGHT;
    if (spotKind && shadowKind == 0)
        key |= DLK_NORMAL_SHADOWMAP;
    if (spotKind && shadowKind == 1)
        key |= DLK_SPLIT_SHADOWMAP;
    // The multiplier test is the one that gives the direct-light bit in ComputeDeferredLightKey,
    // so fading does not turn up there without the partner that DeferredLightKeyBuilt demands.
    if (sky && l->fadeBlack && shadowKind == 1 && SkyLightMultiplier() > 0)
        key |= DLK_SPLIT_FADEBLACK;
    return key;
}

// Adds to the shape bits those that depend on switches and colours. A feature needs both its
// console variable and the light's own setting, so turning a variable off moves the lights to
// simpler programs. The debug switch overrides everything else.
uint32_t ComputeDeferredLightKey(const CLuz* l, bool selfShadow, int shadowKind) {
    if (V.RT_DeferredShow != 0)
        return DLK_DEBUG;
    const bool sky = l->kind == CLuz::KIND_SPOT && l->sky;
    const float skyMult = SkyLightMultiplier();
    uint32_t key = LightShapeKey(l, shadowKind);
    // This asks just whether some shadow map is in use, not whether this light can use it. A light
    // that is not of the spot kind may get the bit with no shadow-map bit beside it;
    // NearestDeferredLightKey then removes it.
    if (selfShadow && shadowKind != -1)
        key |= DLK_SELFSHADOW;
    if (sky && skyMult > 0)
        key |= DLK_DIRECT_LIGHT;
    if (V.RT_DeferredScattering != 0)
        key |= DLK_SCATTERING;
    if (l->environment.enabled && V.RT_DeferredEnv != 0 && EnvTexturesExist(l))
        key |= DLK_ENV;
    if (l->fresnel.enabled && V.RT_DeferredFresnel != 0)
        key |= DLK_FRESNEL;
    if (!sky && AnyRGB(l->colourEnd))
        key |= DLK_COLOREND;
    if (sky && l->ambientColour.intensity > 0)
        key |= DLK_SKY_AMBIENT;
    return key;
}

// Drops features until a program exists, giving up as little as it can. A point light asking for
// self-shadow alone is refused at first, loses that bit in the last step and ends as key 0, the
// plain light. The result 0xFFFFFFFF means that nothing fits; it lies outside the key range, so it
// cannot be taken for a key.
uint32_t NearestDeferredLightKey(uint32_t key) {
    if (DeferredLightKeyBuilt(key))
        return key;
    // Box wins over spot when a light has both, since the two shapes exclude each other.
    if (key & DLK_BOX_LIGHT)
        key &= ~uint32_t(DLK_SPOT_LIGHT | DLK_OVERSHOOT);
    if (DeferredLightKeyBuilt(key))
        return key;
    key &= ~uint32_t(DLK_SELFSHADOW | DLK_SPLIT_FADEBLACK);
    return DeferredLightKeyBuilt(key) ? key : 0xFFFFFFFFu;
}

CDeferredLighting::~CDeferredLighting() {
    FreePrograms();
    delete[] m_slots;
}

// Drops the programs but keeps the slot array and its valid flags, so Create can fill it again;
// the array itself goes in the destructor.
void CDeferredLighting::FreePrograms() {
    CRenderStateCache* c = Cache();
    if (m_slots) {
        for (int k = 0; k < kDeferredLightKeys; ++k) {
            Slot& s = m_slots[k];
            // The state cache may still have this program bound from the last light, so it is
            // unbound before its memory goes.
            if (s.program && c && c->GetPixelProgram() == &s.program->program)
                c->SetShaderProgram(nullptr, true, true);
            delete s.program;
            s.program = nullptr;
            // Without this reset PixelProgram would take the slot as already tried and keep
            // returning null.
            s.tried = false;
        }
    }
    if (c && c->GetVertexProgram() == &vertexProgram)
        c->SetShaderProgram(nullptr, true, true);
    vertexProgram.Release();
    m_vertexBuilt = false;
}

bool CDeferredLighting::Create() {
    // Where the device keeps its objects, programs built earlier are still good, and just the
    // material below is made anew. Otherwise everything is dropped first and built again.
    if (!(DeviceKeepsObjects() && m_vertexBuilt)) {
        FreePrograms();
        if (!vertexProgram.CreateShader("DeferredLighting", "", "MainVS", nullptr, nullptr, nullptr))
            DebugPrintf("ERROR : RTDeferredLighting: the vertex program does not build\n");
        vertexProgram.GetVSConstant("WorldViewProj", &worldViewProj);
        vertexProgram.GetVSConstant("LightViewProjInv", &vertexViewProjInv);
        vertexProgram.GetVSConstant("LightEye", &vertexEye);
        vertexProgram.GetVSConstant("LightSplitMat", &vertexSplitMat);
        m_vertexBuilt = true;
        if (!m_slots)
            m_slots = new Slot[kDeferredLightKeys];
        // The rules are worked out once here, so PixelProgram needs just a flag test for each
        // light. No pixel program is built yet.
        for (int k = 0; k < kDeferredLightKeys; ++k)
            m_slots[k].valid = DeferredLightKeyBuilt(uint32_t(k));
        UpdateMovies(false);
    }
    // The local material is a description; the one returned by CreateMaterial is what this class
    // holds and what Release deletes from the global list.
    CMaterial templ;
    templ.SetName("Light_Scattering");
    templ.SetTexture(0, "bmp/light_scattering2.bmp");
    templ.flags |= 0x200008;
    scatteringMaterial = CreateMaterial(&templ, false);
    return true;
}

// Mirrors Create: programs survive if the device keeps its objects, while the material is deleted
// each time because Create makes a new one.
bool CDeferredLighting::Release() {
    if (!DeviceKeepsObjects())
        FreePrograms();
    if (scatteringMaterial)
        GetGlobalMaterialList().Delete(scatteringMaterial);
    scatteringMaterial = nullptr;
    return true;
}

int CDeferredLighting::ValidKeys() const {
    int n = 0;
    // The array is tested in the loop condition, so the count is 0 before the first Create.
    for (int k = 0; m_slots && k < kDeferredLightKeys; ++k)
        n += m_slots[k].valid ? 1 : 0;
    return n;
}

// Returns the program for a key, building it at the first request, so the cost of a new feature
// combination falls on the frame that first needs it. Null means a key out of range, a combination
// that is not built, or a build that failed.
DeferredLightingPixelProgram* CDeferredLighting::PixelProgram(uint32_t key) {
    if (!m_slots || key >= uint32_t(kDeferredLightKeys) || !m_slots[key].valid)
        return nullptr;
    Slot& s = m_slots[key];
    if (s.tried)
        return s.program;
    // Set before the build, so a failed program is not compiled again for each light and frame;
    // later calls return the null left in the slot.
    s.tried = true;
    auto* p = new DeferredLightingPixelProgram;
    const std::string defines = DeferredLightDefines(key);
    // Just a pixel entry is given, because the vertex side is the shared vertexProgram that
    // IsActive sets.
    if (!p->program.CreateShader("DeferredLighting", defines.c_str(), nullptr, "MainPS", nullptr, nullptr)) {
        DebugPrintf("ERROR : RTDeferredLighting: light program 0x%04X does not build\n", key);
        delete p;
        return nullptr;
    }
    CShaderProgram& g = p->program;
    g.GetPSConstant("CameraPos", &p->cameraPos);
    g.GetPSConstant("CameraDir", &p->cameraDir);
    g.GetPSConstant("DepthPlanes", &p->depthPlanes);
    g.GetPSConstant("matViewProjectionInv", &p->viewProjInv);
    g.GetPSConstant("LightMTr", &p->lightMTr);
    g.GetPSConstant("LightPos", &p->lightPos);
    g.GetPSConstant("LightRange", &p->lightRange);
    g.GetPSConstant("Levels", &p->levels);
    g.GetPSConstant("LightColor", &p->lightColor);
    g.GetPSConstant("LightColorEnd", &p->lightColorEnd);
    g.GetPSConstant("DirVector", &p->dirVector);
    g.GetPSConstant("LightAtt", &p->lightAtt);
    g.GetPSConstant("AmbientDirVector", &p->ambientDirVector);
    g.GetPSConstant("AmbientLightAtt", &p->ambientLightAtt);
    g.GetPSConstant("AmbientLightColor", &p->ambientLightColor);
    g.GetPSConstant("FixedLightColor", &p->fixedLightColor);
    g.GetPSConstant("FixedLightColorC", &p->fixedLightColorC);
    g.GetPSConstant("SpotLight_MatProjector", &p->matProjector);
    g.GetPSConstant("ShadowMap_Mat", &p->shadowMat);
    g.GetPSConstant("ShadowMap_Size", &p->shadowSize);
    g.GetPSConstant("ShadowMap_Params", &p->shadowParams);
    g.GetPSConstant("ShadowMap_SplitDist", &p->shadowSplitDist);
    g.GetPSConstant("ProjUV", &p->projUV);
    g.GetPSConstant("EnvDiffuseColor", &p->envDiffuseColor);
    g.GetPSConstant("EnvSpecularColor", &p->envSpecularColor);
    g.GetPSConstant("EnvMult", &p->envMult);
    g.GetPSConstant("FresnelInner", &p->fresnelInner);
    g.GetPSConstant("FresnelEdge", &p->fresnelEdge);
    g.GetPSConstant("FresnelMult", &p->fresnelMult);
    g.GetPSConstant("LightDir", &p->lightDir);
    g.GetPSConstant("LightScales", &p->lightScales);
    g.GetPSConstant("AmbientDir", &p->ambientDir);
    g.GetPSConstant("FixedLightSum", &p->fixedLightSum);
    g.GetPSConstant("ShadowMap_Splits", &p->shadowSplits);
    // Has to follow the last lookup, since the names are found through these tables. From here on
    // the stored handles are used.
    g.ReleaseConstantTables();
    s.program = p;
    return p;
}

// More than a test: when it returns true, the state shared by the coming lights is set, and Render
// must later clear it.
bool CDeferredLighting::IsActive() {
    if (V.RT_DeferredLighting == 0 || GetRenderFrameVars().RT == 0 || !LogName())
        return false;
    CRenderStateCache* c = Cache();
    if (!c)
        return false;
    // One and one sum the lights in the target: 0.3 and then 0.5 on the same pixel give 0.8,
    // whatever order they are drawn in.
    c->SetAlphaBlendEnable(true);
    c->SetBlendFunc(BLEND_ONE, BLEND_ONE);
    c->SetAlphaTestEnable(false);
    c->SetDecalBias(false);
    c->SetColorWriteMask(true, true, true, true);
    // Sets the vertex side alone; SetupLight later sets the pixel side alone, so changing lights
    // does not disturb this one.
    c->SetShaderProgram(&vertexProgram, true, false);
    CGBuffer* g = GetGBuffer();
    // The stages do not follow the target numbers: colour target 2 is on stage 1 and colour target
    // 1 on stage 2. Point filtering gives a pixel its own stored values, unmixed with its
    // neighbours'.
    BindTarget(c, 0, g ? g->depthTarget : nullptr, D3DTEXF_POINT);
    BindTarget(c, 1, g ? g->colourTarget2 : nullptr, D3DTEXF_POINT);
    BindTarget(c, 2, g ? g->colourTarget1 : nullptr, D3DTEXF_POINT);
    BindTarget(c, 3, g ? g->colourTarget3 : nullptr, D3DTEXF_POINT);
    if (scatteringMaterial && scatteringMaterial->maps[MAT_SLOT_DIFFUSE])
        SetMaterialTextureStage(4, scatteringMaterial->maps[MAT_SLOT_DIFFUSE]);
    c->SetSamplerFilter(4, D3DTEXF_LINEAR, D3DTEXF_NONE, 0);
    c->SetSamplerAddressUV(4, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
    BindTarget(c, 5, g_pRenderFrame ? g_pRenderFrame->GetTarget(10) : nullptr, D3DTEXF_POINT);
    return true;
}

// Prepares the pixel program, constants and textures for one light; the caller draws the geometry
// afterwards. It expects the state set by IsActive. The current world-view-projection is used
// unless fullScreen is set.
void CDeferredLighting::SetupLight(CLuz* l, bool fullScreen, float intensity, bool selfShadow) {
    CRenderStateCache* c = Cache();
    if (!l || !c)
        return;
    if (worldViewProj.stage) {
        const M4D m = fullScreen ? M4D() : c->Transform(RT_WORLDVIEWPROJ);
        SetShaderConstantMatrix(worldViewProj, m.m);
    }
    CShadowMap* shadowMap = GetShadowMap();
    const int shadowKind = shadowMap ? shadowMap->indexInUse : -1;
    const uint32_t wanted = ComputeDeferredLightKey(l, selfShadow, shadowKind);
    // From here on the key that was found counts, not the one wanted, so constants and textures
    // match what the program was built with.
    const uint32_t key = NearestDeferredLightKey(wanted);
    DeferredLightingPixelProgram* p = key != 0xFFFFFFFFu ? PixelProgram(key) : nullptr;
    if (!p) {
        // A light whose features have no program adds nothing; said once per key.
        static bool s_logged[kDeferredLightKeys] = {};
        if (wanted < uint32_t(kDeferredLightKeys) && !s_logged[wanted]) {
            s_logged[wanted] = true;
            DebugPrintf("WARNING : RTDeferredLighting: no light program for key 0x%04X; the light is skipped\n",
                        wanted);
        }
        // The caller's draw still goes ahead, but with the four channels masked it changes no
        // colour. Render opens the mask again. lightKey then holds the key that was wanted, not
        // one in use.
        c->SetColorWriteMask(false, false, false, false);
        lightKey = wanted;
        return;
    }
    lightKey = key;
    c->SetShaderProgram(&p->program, false, true);

    const M4D& cam = GetCameraMatrix();
    SetVec(p->cameraPos, cam.m[12], cam.m[13], cam.m[14], 0);
    SetVec(vertexEye, cam.m[12], cam.m[13], cam.m[14], 0);
    SetVec(p->cameraDir, cam(0, 2), cam(1, 2), cam(2, 2), 0);
    if (CGBuffer* g = GetGBuffer())
        SetVec(p->depthPlanes, g->depthPlanes[0], g->depthPlanes[1], g->depthPlanes[2], g->depthPlanes[3]);
    if (p->viewProjInv.stage)
        SetShaderConstantMatrix(p->viewProjInv, c->Transform(RT_INVVIEWPROJ).m);
    if (vertexViewProjInv.stage)
        SetShaderConstantMatrix(vertexViewProjInv, c->Transform(RT_INVVIEWPROJ).m);
    if (p->lightMTr.stage)
        SetShaderConstantMatrix(p->lightMTr, l->world.m);
    if (l->kind == CLuz::KIND_SPOT && p->matProjector.stage)
        SetShaderConstantMatrix(p->matProjector, l->spotViewProjection.m);
    const bool env = (key & DLK_ENV) != 0;
    if (env) {
        const sLightEnvironment& e = l->environment;
        SetVec(p->envDiffuseColor, e.diffuse.rgba[0] / 255.0f, e.diffuse.rgba[1] / 255.0f, e.diffuse.rgba[2] / 255.0f,
               0);
        SetVec(p->envSpecularColor, e.specular.rgba[0] / 255.0f, e.specular.rgba[1] / 255.0f,
               e.specular.rgba[2] / 255.0f, 0);
        // The extra multiplier applies just while ambient occlusion is on: with EnvMult 0.5 a
        // diffuse factor of 2 becomes 1, and with occlusion off it stays 2.
        const float k = GetRenderVars().RT_AmbientOcclusion > 0 ? V.EnvMult : 1.0f;
        SetVec(p->envMult, e.diffuseMult * k, e.diffuseMultC * k, e.specularMult * k, e.specularMultC * k);
    }
    if (key & DLK_FRESNEL) {
        const sLightFresnel& f = l->fresnel;
        // With scattering on, the exponent is sent as a fraction of 15 held to 0 to 1: 7.5 gives
        // 0.5 and 30 gives 1. With scattering off it goes through unchanged.
        auto expo = [](float e) {
            if (V.RT_DeferredScattering == 0)
                return e;
            return std::fmin(1.0f, std::fmax(0.0f, e / 15.0f));
        };
        SetVec(p->fresnelInner, f.inner.rgba[0] / 255.0f, f.inner.rgba[1] / 255.0f, f.inner.rgba[2] / 255.0f,
               expo(f.innerExp));
        SetVec(p->fresnelEdge, f.edge.rgba[0] / 255.0f, f.edge.rgba[1] / 255.0f, f.edge.rgba[2] / 255.0f,
               expo(f.edgeExp));
        SetVec(p->fresnelMult, f.innerMult, f.innerMultC, f.edgeMult, f.edgeMultC);
    }
    float shadowBias = 0;
    if (shadowMap && shadowKind != -1) {
        // The cascades' matrices go to the vertex program, which carries them along the pixel's ray.
        shadowMap->SetShadowConstants(&p->program, &p->shadowMat, &p->shadowSize, &p->shadowParams,
                                      &p->shadowSplitDist, &vertexSplitMat);
        const V4D& size = shadowMap->sizeVec[shadowKind];
        // Counts the square maps lying side by side from the size's ratio: 3072 over 1024 gives 3.
        // The divisor is at least 1 so a zero size cannot divide, and the count is held to 1 to 4.
        const float squares = std::floor(size.y / std::max(size.x, 1.0f) + 0.5f);
        SetVec(p->shadowSplits, std::min(4.0f, std::max(1.0f, squares)), 0, 0, 0);
        shadowBias = shadowMap->params[shadowKind].x * 0.001f;
    }
    const V3D pos = l->GetWorldPosition();
    SetVec(p->lightPos, pos.x, pos.y, pos.z, 1);
    // A box sends half its size, the reach from its centre: 4 x 2 x 6 gives 2, 1, 3. Other lights
    // send where the falloff starts and ends, and a range of 0 means no limit, stood for by a very
    // large distance.
    if (l->boxLight)
        SetVec(p->lightRange, l->boxSize.x * 0.5f, l->boxSize.y * 0.5f, l->boxSize.z * 0.5f, 1);
    else
        SetVec(p->lightRange, l->attenuationStart, l->range == 0 ? 1000000.0f : l->range, 0, 1);
    const MaterialShaderVars& mv = GetMaterialShaderVars();
    const float levels[4] = {mv.R_LightAOAmbient * mv.R_LightAO, mv.R_LightAO * mv.R_LightAODirect,
                             mv.R_GlossLimit * mv.R_Gloss, mv.R_SpecularLimit * mv.R_Specular};
    SetVec(p->levels, levels[0], levels[1], levels[2], levels[3]);
    auto unit = [](float v) { return std::min(1.0f, std::max(0.0f, v)); };
    // The limits are applied here once, so the program need not do it per pixel: an ambient level
    // of 1.4 is sent as 1. The unused fourth place carries the shadow bias, which stays 0 without
    // a shadow map.
    SetVec(p->lightScales, unit(levels[0]), unit(levels[1]), std::min(levels[3], 2.5f), shadowBias);
    const float frame = RenderMultiplier;
    const float* col = l->device.diffuse;
    // The caller's intensity scales the light's main and end colours; the ambient and fixed
    // colours further down get the frame multiplier alone.
    SetVec(p->lightColor, intensity * col[0] * frame, intensity * col[1] * frame, intensity * col[2] * frame,
           intensity * col[3] * frame);
    const float* end = l->colourEnd;
    SetVec(p->lightColorEnd, intensity * end[0] * frame, intensity * end[1] * frame, intensity * end[2] * frame,
           intensity * end[3] * frame);
    V3D dir = l->GetWorldDirection();
    // A vector counts as a direction if any component reaches 0.001. This keeps a nearly zero
    // vector from being divided by its tiny length.
    auto big = [](const V3D& v) { return std::fabs(v.x) >= 0.001f || std::fabs(v.y) >= 0.001f || std::fabs(v.z) >= 0.001f; };
    // The light's own direction comes first, scaled to length 1; failing that the fixed one,
    // turned round; failing that zero, which the next test takes as no direction.
    if (big(dir))
        dir = dir * (1.0f / dir.Length());
    else if (l->fixedDirection)
        dir = l->fixedDir * -1.0f;
    else
        dir = V3D(0, 0, 0);
    if (big(dir)) {
        // The last component tells the program whether there is a direction, 1 or 0. lightDir is
        // the same vector reversed.
        SetVec(p->dirVector, dir.x, dir.y, dir.z, 1);
        SetVec(p->lightDir, -dir.x, -dir.y, -dir.z, 0);
    } else {
        SetVec(p->dirVector, 0, 0, 0, 0);
        SetVec(p->lightDir, 0, 1, 0, 0); // from straight above
    }
    SetVec(p->lightAtt, l->dotAtt, l->attStart, 0, 0);
    const V3D& a = l->handleVector2;
    const bool ambientDir = a.x != 0 || a.y != 0 || a.z != 0;
    SetVec(p->ambientDirVector, a.x, a.y, a.z, ambientDir ? 1.0f : 0.0f);
    SetVec(p->ambientLightAtt, l->ambientDotAtt, 0, 0, 0);
    // As the program's normalize: times one over the root of the sum of squares.
    const float r = ambientDir ? 1.0f / std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z) : 0.0f;
    // The vector (3, 0, 4) has r = 0.2 and is sent as (0.6, 0, 0.8). With no ambient direction r
    // is 0, so zeros are sent rather than the result of a division by zero.
    SetVec(p->ambientDir, a.x * r, a.y * r, a.z * r, unit(l->ambientDotAtt));
    SetColour(p->ambientLightColor, l->ambientColour, frame);
    SetColour(p->fixedLightColor, l->fixedColour, frame);
    SetColour(p->fixedLightColorC, l->fourthColour, frame);
    const V4D fixed = ScaledColour(l->fixedColour, frame), fourth = ScaledColour(l->fourthColour, frame);
    // Added up beforehand so a program can use one vector where the two colours above would take
    // two.
    SetVec(p->fixedLightSum, fixed.x + fourth.x, fixed.y + fourth.y, fixed.z + fourth.z, 0);
    // The timer is read just for programs that use the projection. The offset grows with time: a
    // speed of 0.02 has moved the texture by 0.2 after ten seconds.
    if (p->projUV.stage) {
        const float t = float(RunningSeconds());
        SetVec(p->projUV, t * l->renderValues[2], t * l->renderValues[3], l->renderValues[0], l->renderValues[1]);
    }
    // The bit is set just when the texture was found, and NearestDeferredLightKey removes bits but
    // adds none, so the lookup repeats one that succeeded.
    if (key & DLK_PROJECT_LIGHT)
        BindLightTexture(c, 7, LightTexture(l->projectionId));
    if (env) {
        BindLightTexture(c, 8, LightTexture(l->environment.diffuseCount));
        BindLightTexture(c, 9, LightTexture(l->environment.specularCount));
    }
}

// Draws nothing itself; it ends the pass after the last light.
bool CDeferredLighting::Render() {
    CRenderStateCache* c = Cache();
    if (!c)
        return true;
    c->SetDecalBias(false);
    // Covers the stages bound by IsActive and SetupLight. A G-buffer target left bound as a
    // texture could not properly be drawn into by a later pass.
    for (int s = 0; s <= 9; ++s)
        c->SetTexture(s, nullptr);
    c->SetShaderProgram(nullptr, true, true);
    // Needed after a skipped light, which leaves the four channels closed.
    c->SetColorWriteMask(true, true, true, true);
    return true;
}

} // namespace RT

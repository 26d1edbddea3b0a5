/*
 * Draws the scene a second time, mirrored about one plane, into a reduced off-screen target. The
 * plane comes from a console variable or, failing that, from HandReflectionPlane. IsActive picks
 * it, saves the camera and pipeline state, swaps in a mirrored view and installs the object as the
 * render pipeline. Parts drawn from then on pass through SetMaterial, SetObjectConstants and
 * ApplyTransforms, which share the program keys that SetMaterial chose. Render ends the pass, puts
 * the saved state back and marks the image valid. Create has to succeed first, since without a
 * target IsActive refuses to start.
 */
#include "Engine3d/Render/Passes/Reflection.h"

#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/MovieQueue.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShader.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/Passes/LightAtPoint.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/RenderTarget.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Live settings. They stand above the registrations below, which take the addresses of their
// fields.
ReflectionVars RV;
ReflectionVars RVD;
cIGvar RT_ReflectionGvar("RT_Reflection", &RV.RT_Reflection, &RVD.RT_Reflection, 0, "Init Reflection(0/1)");
cIGvar RT_ReflectionLightGvar("RT_ReflectionLight", &RV.RT_ReflectionLight, &RVD.RT_ReflectionLight, 0,
                              "Reflection Light");
cFGvar RT_ReflectionSizePGvar("RT_ReflectionSizeP", &RV.RT_ReflectionSizeP, &RVD.RT_ReflectionSizeP, 0,
                              "Reflection size percentage over frame buffer (0...1)");
cVGvar RT_ReflectionPlaneGvar("RT_ReflectionPlane", RV.RT_ReflectionPlane, 0, "Reflecion Plane");
cVGvar RT_ReflectionPlaneShaderGvar("RT_ReflectionPlaneShader", RV.RT_ReflectionPlaneShader, 0,
                                    "Reflecion Plane (modified by shaders)");

CRenderStateCache* Cache() {
    return g_pRenderStateCache;
}

// A handle whose stage is 0 is skipped, so callers need not test each constant.
void SetVector(const CShaderConstant& h, const float v[4]) {
    if (h.stage)
        SetShaderConstantVector(h, v);
}

// Turns a map that is null, unnamed or marked as not found into null, so that the caller can fall
// back.
CMapaMat* Usable(CMapaMat* map) {
    return map && map->name.c_str() && *map->name.c_str() && map->state != CMapaMat::STATE_NOT_FOUND ? map : nullptr;
}

// "DiffuseMap" of the shader data for the kinds that have one, else the material's own.
CMapaMat* DiffuseOf(CMaterial* m) {
    // The range test depends on the order of the shader type enum: a type inserted between these
    // two is treated as having shader data with a possible "DiffuseMap".
    if (m->shaderType >= SHADER_TYPE_SELFILUM && m->shaderType <= SHADER_TYPE_ICE && m->shaderData) {
        Render::CMatParam* p = m->shaderData->FindParam("DiffuseMap");
        if (p && p->GetType() == Render::MATPARAM_MAPAMAT)
            if (CMapaMat* map = Usable(&static_cast<Render::CMatParamMapaMat*>(p)->map))
                return map;
    }
    // The fallback slot is returned as it is, so the result can be null or a map that was not
    // found.
    return m->maps[MAT_SLOT_DIFFUSE];
}

} // namespace

ReflectionVars& GetReflectionVars() {
    return RV;
}

// Restores the defaults for all settings, which also replaces any plane handed in and not yet
// used.
void ResetReflectionVars() {
    RV = ReflectionVars();
}

// Looks only at the normal, within 0.01 on each axis; the distance in plane[3] does not count. (0,
// 0, 0, 500) is therefore "no plane". A NaN component fails the comparison and counts as non-zero,
// which leaves it to NormaliseReflectionPlane to reject.
bool ReflectionPlaneIsZero(const float plane[4]) {
    return std::fabs(plane[0]) <= 0.01f && std::fabs(plane[1]) <= 0.01f && std::fabs(plane[2]) <= 0.01f;
}

// Stores a plane for the next IsActive that needs it. A later call replaces an earlier one, and a
// zero plane is refused without disturbing what is stored.
bool HandReflectionPlane(const float plane[4]) {
    if (ReflectionPlaneIsZero(plane))
        return false;
    std::copy(plane, plane + 4, RV.RT_ReflectionPlaneShader);
    return true;
}

namespace RT {

// Scales the frame by sizeP, then limits the result to between 1 x 1 and 640 x 360. A 1920 x 1080
// frame at 0.25 gives 480 x 270; at 0.5 it would be 960 x 540 and is cut to 640 x 360. Each side
// is limited on its own, so the frame's proportions can be lost.
void ReflectionTargetSize(int frameWidth, int frameHeight, float sizeP, uint32_t* width, uint32_t* height) {
    // A NaN or a share outside 0..1 would give an empty target or one larger than the frame.
    if (!(sizeP > 0.0f))
        sizeP = 0.0f;
    sizeP = std::min(sizeP, 1.0f);
    const int w = std::max(1, std::min(640, int(float(std::max(frameWidth, 1)) * sizeP)));
    const int h = std::max(1, std::min(360, int(float(std::max(frameHeight, 1)) * sizeP)));
    *width = uint32_t(w);
    *height = uint32_t(h);
}

// Divides all four components by the normal's length, so the distance scales along and the plane
// stays in the same place: (0, 0, 2, -200) becomes (0, 0, 1, -100). On false, out is not written.
bool NormaliseReflectionPlane(const float in[4], float out[4]) {
    if (ReflectionPlaneIsZero(in))
        return false;
    const float length = std::sqrt(in[0] * in[0] + in[1] * in[1] + in[2] * in[2]);
    // Written as a negated test so that a NaN length is rejected too; the second test catches
    // infinity.
    if (!(length > 0.0f) || !std::isfinite(length))
        return false;
    for (int i = 0; i < 4; ++i)
        out[i] = in[i] / length;
    return true;
}

// Builds x' = x - 2(n.x + d)n for row vectors, with the translation in the last row. The normal
// must have unit length, otherwise the result also scales. For the plane (0, 0, 1, -100) the z
// terms are -1 and 200, so a point at z = 130 lands at -130 + 200 = 70, as far below the plane as
// it was above.
M4D ReflectionMirrorMatrix(const float p[4]) {
    const float a = p[0], b = p[1], c = p[2], d = p[3];
    M4D m;
    const float rows[16] = {1 - 2 * a * a, -2 * a * b,    -2 * a * c,    0, //
                            -2 * a * b,    1 - 2 * b * b, -2 * b * c,    0, //
                            -2 * a * c,    -2 * b * c,    1 - 2 * c * c, 0, //
                            -2 * a * d,    -2 * b * d,    -2 * c * d,    1};
    std::copy(rows, rows + 16, m.m);
    return m;
}

// The cast is unchecked: effect slot 33 must hold a CReflection. Gives null while there is no
// render frame.
CReflection* GetReflection() {
    return g_pRenderFrame ? static_cast<CReflection*>(g_pRenderFrame->GetEffect(33)) : nullptr;
}

CReflection::~CReflection() {
    FreeAll();
    // If destroyed while still installed, the object takes itself out so that no later draw calls
    // into it.
    if (GetRenderPipeline() == this)
        SetRenderPipeline(nullptr);
}

// Frees everything Create makes and nulls each pointer, so it can run repeatedly and on a
// half-built object.
void CReflection::FreeAll() {
    CRenderStateCache* c = Cache();
    // The state cache holds plain pointers to the bound programs, so a program must be unbound
    // before it is deleted.
    auto unbind = [&](CShaderProgram* p) {
        if (c && (c->GetVertexProgram() == p || c->GetPixelProgram() == p))
            c->SetShaderProgram(nullptr, true, true);
    };
    for (ReflectionVertexProgram*& p : vertexPrograms) {
        if (p)
            unbind(&p->program);
        delete p;
        p = nullptr;
    }
    for (ReflectionPixelProgram*& p : pixelPrograms) {
        if (p)
            unbind(&p->program);
        delete p;
        p = nullptr;
    }
    if (clipMask)
        unbind(&clipMask->program);
    delete clipMask;
    clipMask = nullptr;
    delete target;
    target = nullptr;
    delete fullSizeTarget;
    fullSizeTarget = nullptr;
    valid = 0;
}

// Only a failed reflection target makes this return false. A program that does not build is logged
// and its object kept, and the full-size target is optional.
bool CReflection::Create() {
    FreeAll();
    const int fw = g_pRenderFrame ? g_pRenderFrame->width : 640;
    const int fh = g_pRenderFrame ? g_pRenderFrame->height : 480;
    uint32_t w = 1, h = 1;
    // Size and shader defines are read here, so later changes to those settings take effect only
    // at the next Create.
    ReflectionTargetSize(fw, fh, RV.RT_ReflectionSizeP, &w, &h);
    target = new CRenderTarget;
    if (!target->Create(1, w, h, true, nullptr, 8, 0, nullptr, 0)) {
        DebugPrintf("ERROR : RTReflection: the %u x %u reflection target could not be made\n", w, h);
        delete target;
        target = nullptr;
        return false;
    }
    const bool dxt = GetTextureVars().NormalDXT != 0;
    for (int key = 0; key < 4; ++key) {
        UpdateMovies(false);
        // Bit 0 of the key is skinning and bit 1 dissolve, so key 3 builds "SKINNING;DISOLVE;".
        // SetMaterial composes vertexKey with the same bits; change both together.
        const std::string defines = std::string(key & 1 ? "SKINNING;" : "") + (key & 2 ? "DISOLVE;" : "");
        auto* v = new ReflectionVertexProgram;
        if (!v->program.CreateShader("Reflection", defines.c_str(), "MainVS", nullptr, nullptr, nullptr))
            DebugPrintf("ERROR : RTReflection: vertex program %d does not build\n", key);
        v->program.GetVSConstant("World", &v->world);
        v->program.GetVSConstant("WorldView", &v->worldView);
        v->program.GetVSConstant("WorldViewProj", &v->worldViewProj);
        v->program.GetVSConstant("Bones", &v->bones);
        v->program.GetVSConstant("DisolveLevels", &v->disolveLevels);
        v->program.GetVSConstant("ClipPlane", &v->clipPlane);
        v->program.ReleaseConstantTables();
        vertexPrograms[key] = v;
    }
    for (int key = 0; key < 4; ++key) {
        UpdateMovies(false);
        // Here bit 0 is alpha test and bit 1 dissolve, matching pixelKey in SetMaterial. DXTNORMAL
        // is common to all four programs and is not part of the key.
        const std::string defines =
            std::string(dxt ? "DXTNORMAL;" : "") + (key & 1 ? "ALPHATEST;" : "") + (key & 2 ? "DISOLVE;" : "");
        auto* p = new ReflectionPixelProgram;
        if (!p->program.CreateShader("Reflection", defines.c_str(), nullptr, "MainPS", nullptr, nullptr))
            DebugPrintf("ERROR : RTReflection: pixel program %d does not build\n", key);
        p->program.GetPSConstant("ClipPlane", &p->clipPlane);
        p->program.GetPSConstant("ColorMult", &p->colorMult);
        p->program.ReleaseConstantTables();
        pixelPrograms[key] = p;
    }
    if (GetEngineAppVars().RP_ReflectionHQ != 0) {
        fullSizeTarget = new CRenderTarget;
        if (!fullSizeTarget->Create(1, uint32_t(std::max(fw, 1)), uint32_t(std::max(fh, 1)), false, nullptr, 0, 0,
                                    nullptr, 0)) {
            delete fullSizeTarget;
            fullSizeTarget = nullptr;
        }
    }
    clipMask = new ReflectionClipMaskProgram;
    if (!clipMask->program.CreateShader("Reflection", "", "ClipPlaneVS", "ClipPlanePS", nullptr, nullptr))
        DebugPrintf("ERROR : RTReflection: the clip-mask program does not build\n");
    clipMask->program.GetPSConstant("DepthPlanes", &clipMask->depthPlanes);
    clipMask->program.GetPSConstant("matViewProjectionInv", &clipMask->viewProjInv);
    clipMask->program.GetPSConstant("ReflectionClipPlane", &clipMask->clipPlane);
    clipMask->program.ReleaseConstantTables();
    return true;
}

bool CReflection::Release() {
    FreeAll();
    return true;
}

// More than a test: returning true means the pass has begun, with the view, pipeline and forced
// material replaced. Render must follow to put them back. Every false return comes before any of
// that state is touched, but the previous image is already marked invalid.
bool CReflection::IsActive() {
    valid = 0;
    if (RV.RT_Reflection == 0 || GetRenderFrameVars().RT == 0 || !target)
        return false;
    float chosen[4];
    // The console variable's plane wins over a handed one. If it is set but cannot be normalised,
    // the pass is off and the handed plane is not tried.
    if (!ReflectionPlaneIsZero(RV.RT_ReflectionPlane)) {
        if (!NormaliseReflectionPlane(RV.RT_ReflectionPlane, chosen))
            return false;
    } else {
        if (ReflectionPlaneIsZero(RV.RT_ReflectionPlaneShader))
            return false;
        const bool usable = NormaliseReflectionPlane(RV.RT_ReflectionPlaneShader, chosen);
        // A handed plane is used up once, even if unusable, so it must be handed in again for each
        // further image.
        std::fill(RV.RT_ReflectionPlaneShader, RV.RT_ReflectionPlaneShader + 4, 0.0f);
        if (!usable)
            return false;
    }
    std::copy(chosen, chosen + 4, plane);
    LogName();
    CRenderStateCache* c = Cache();
    if (c) {
        c->SetAlphaBlendEnable(false);
        c->SetAlphaTestEnable(false);
        c->SetStencilEnable(false);
        c->SetZEnable(true);
        c->SetZWriteEnable(true);
        c->SetZFunc(D3DCMP_LESSEQUAL);
        c->SetDecalBias(false);
        c->SetColorWriteMask(true, true, true, true);
        // Mirrored triangles turn round: clockwise culling keeps their front faces.
        c->SetCullMode(2);
    }
    // From here the object receives the pipeline calls; the state saved below is what Render
    // restores.
    m_previous = SetRenderPipeline(this);
    ++RenderStats().pipelineInstalls;
    m_savedView = GetViewMatrix();
    m_savedProjection = GetProjectionMatrix();
    m_savedLightKind = CurrentLightPass().kind;
    CurrentLightPass().kind = 0;
    m_savedForced = ForcedMaterial;
    // A forced material would replace the parts' own materials, so it is set aside for the length
    // of the pass.
    ForcedMaterial = nullptr;
    target->Activate(false);
    // Clears after Activate so that the reflection target is the one cleared. Depth 1.0 is the far
    // end, which suits the LESSEQUAL test.
    if (c)
        c->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
    ResetDrawState();
    mirror = ReflectionMirrorMatrix(plane);
    // The mirror goes in front of the view: world points are reflected first and then seen by the
    // unchanged camera.
    M4DMultiply(mirror, &mirroredView, m_savedView);
    SetViewMatrix(mirroredView);
    SetProjectionMatrix(m_savedProjection);
    if (GetRenderModuleHooks().clearForcedMaterial)
        GetRenderModuleHooks().clearForcedMaterial();
    // The remembered material was set up for another pipeline's programs, so the first part here
    // must do its full setup.
    RenderPipelineMatCache().valid = false;
    m_drawing = true;
    return true;
}

bool CReflection::Render() {
    // Without a begun pass there is nothing to restore, and the saved fields must not be used.
    if (!m_drawing)
        return true;
    m_drawing = false;
    if (CRenderStateCache* c = Cache())
        c->SetCullMode(3);
    if (GetRenderModuleHooks().clearForcedMaterial)
        GetRenderModuleHooks().clearForcedMaterial();
    if (target)
        target->Resolve();
    ForcedMaterial = m_savedForced;
    m_savedForced = nullptr;
    CurrentLightPass().kind = m_savedLightKind;
    SetViewMatrix(m_savedView);
    SetProjectionMatrix(m_savedProjection);
    // If the object was already installed when the pass began, restoring it would leave it
    // catching ordinary draws, so nothing is installed instead.
    SetRenderPipeline(m_previous == this ? nullptr : m_previous);
    m_previous = nullptr;
    // Makes the next pipeline bind its own pixel program and textures even for the material drawn
    // last here.
    RenderPipelineMatCache().valid = false;
    valid = 1;
    if (!m_firstLogged) {
        m_firstLogged = true;
        DebugPrintf("RTReflection: first image about the plane (%.3f, %.3f, %.3f, %.3f)\n", double(plane[0]),
                    double(plane[1]), double(plane[2]), double(plane[3]));
    }
    return true;
}

// Limits the image to models with their reflection flag set. The pointer is cast unchecked and
// must be a CModelo.
bool CReflection::AcceptModel(void* model) {
    return model && static_cast<const CModelo*>(model)->reflection;
}

// Works in two halves. The vertex program and its constants are set on every call; the pixel
// program, colour and texture are skipped when material and dissolve state match the last call.
void CReflection::SetMaterial(CMaterial* material) {
    if (!material)
        return;
    CRenderStateCache* c = Cache();
    const GBufferModelFacts facts = CurrentGBufferModelFacts();
    const sMeshPieceDraw* node = g_pCurrentMeshNode;
    const bool alphaTest = (material->flags & MATF_ALPHA_TEST) != 0;
    const bool skinned = GetRenderPipelineVars().R_UseSkin == 2 && node && node->skinned;
    // The level and scale are used only when dissolve is true, so their starting values do not
    // reach a shader.
    float level = 0, scale = 1;
    const bool dissolve = facts.present && GetDisolveFade(&level, &scale);
    vertexKey = (skinned ? 1u : 0u) + (dissolve ? 2u : 0u);
    ReflectionVertexProgram* v = vertexPrograms[vertexKey];
    if (v && c)
        c->SetShaderProgram(&v->program, true, false);
    if (v && dissolve)
        SetDisolveConstants(&v->program, &v->disolveLevels, level, scale);
    if (v)
        SetVector(v->clipPlane, plane);
    RenderPipelineMatCacheState& cache = RenderPipelineMatCache();
    // Skinning is not compared because the vertex half above has already dealt with it. Dissolve
    // is, since it selects a different pixel program for the same material.
    if (GetRenderPipelineVars().RP_MatCache != 0 && cache.valid && cache.lastMaterial == material &&
        cache.lastDissolve == dissolve)
        return;
    cache.lastMaterial = material;
    cache.lastDissolve = dissolve;
    cache.valid = true;
    pixelKey = (alphaTest ? 1u : 0u) + (dissolve ? 2u : 0u);
    ReflectionPixelProgram* p = pixelPrograms[pixelKey];
    if (p && c)
        c->SetShaderProgram(&p->program, false, true);
    if (p) {
        SetVector(p->clipPlane, plane);
        // Stays at plain white when there is no model or RT_ReflectionLight is 0. Otherwise lights
        // are gathered once, at the model's origin, so the whole part gets one colour.
        float colour[4] = {1, 1, 1, 1};
        const sModelRenderRecord* record = g_pCurrentModelRecord;
        if (facts.present && RV.RT_ReflectionLight != 0 && record) {
            const V3D at = record->world.GetTranslation();
            colour[3] = 0.0f;
            AccumulateLightsAtPoint(colour, at.x, at.y, at.z, true, false, false);
        }
        std::copy(colour, colour + 4, colorMult);
        SetVector(p->colorMult, colour);
    }
    SetMaterialTextureStage(0, DiffuseOf(material));
}

// Uses the vertex program chosen by the last SetMaterial, which therefore has to run first for the
// part. The mask keeps the index within the four programs. Programs without a bone constant are
// skipped.
void CReflection::SetObjectConstants(int boneCount, const float* bones) {
    ReflectionVertexProgram* v = vertexPrograms[vertexKey & 3];
    if (v && v->bones.stage && bones && boneCount > 0)
        SetShaderBoneConstants(&v->program, v->bones, boneCount, bones);
}

void CReflection::ApplyTransforms() {
    ReflectionVertexProgram* v = vertexPrograms[vertexKey & 3];
    if (v)
        SetShaderTransformConstants(&v->program, &v->world, nullptr, &v->worldView, &v->worldViewProj, nullptr);
}

// Shows the image on screen when RT_Reflection is 2 or more, and only after Render has completed
// one.
void CReflection::DrawDebug() {
    if (RV.RT_Reflection < 2 || !valid || !target || !g_pRenderFrame)
        return;
    g_pRenderFrame->DrawTarget(target, 2, true);
}

// Runs a full-screen quad over the stencilled pixels, giving the shader the G-buffer depth, the
// inverse view-projection and the clip plane. Only the alpha channel is written, so the colours in
// the bound target survive.
void CReflection::DrawClipMask(const float clip[4]) {
    CRenderStateCache* c = Cache();
    if (!c || !clipMask || !g_pRenderFrame)
        return;
    c->SetStencilEnable(true);
    // Passes only where the stencil value is not 0.
    c->SetStencilFunc(D3DCMP_NOTEQUAL, 0, 255);
    c->SetZEnable(false);
    c->SetZWriteEnable(false);
    c->SetZFunc(D3DCMP_ALWAYS);
    c->SetAlphaTestEnable(false);
    c->SetAlphaBlendEnable(false);
    c->SetColorWriteMask(false, false, false, true);
    c->SetShaderProgram(&clipMask->program, true, true);
    CGBuffer* g = GetGBuffer();
    if (g)
        SetVector(clipMask->depthPlanes, g->depthPlanes);
    if (clipMask->viewProjInv.stage)
        SetShaderConstantMatrix(clipMask->viewProjInv, c->Transform(RT_INVVIEWPROJ).m);
    SetVector(clipMask->clipPlane, clip);
    c->SetTexture(0, g && g->depthTarget ? g->depthTarget->GetTexture() : nullptr);
    c->SetSamplerAddressUV(0, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
    // Point sampling, because blending the depths of neighbouring pixels would give a depth that
    // belongs to neither surface.
    c->SetSamplerFilter(0, D3DTEXF_POINT, D3DTEXF_NONE, 1);
    g_pRenderFrame->DrawScreenQuadUV(0, 0, 1, 1, false);
    // Unbinds the program and the depth texture so that later draws do not inherit them.
    c->SetShaderProgram(nullptr, true, true);
    c->SetTexture(0, nullptr);
    c->SetColorWriteMask(true, true, true, true);
    c->SetStencilEnable(false);
    c->SetZEnable(true);
}

} // namespace RT

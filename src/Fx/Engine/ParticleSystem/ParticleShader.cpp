// The particle shader variants and their table.
#include "Fx/Engine/ParticleSystem/ParticleShader.h"

#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/Passes/LightPasses.h"
#include "Engine3d/Render/Passes/MotionEffects.h"
#include "Engine3d/Render/Passes/SceneDepth.h"
#include "Engine3d/Render/Passes/ShadowMap.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/RenderTarget.h"
#include "Fx/Engine/ParticleSystem/ParticleRender.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

namespace PS {

namespace {

// Bound before the two gvars below, because they take addresses inside the same object. The
// function-local static behind GetParticleShaderVars is built on first use, so this also holds if
// another source file asks for it earlier.
ParticleShaderVars& SV = GetParticleShaderVars();
cIGvar g_psShaders("ps_shaders", &SV.ps_shaders, 0, "Particle Shaders (0/1)");
cIGvar g_psAlphaTest("ps_alphatest", &SV.ps_alphatest, 0, "Particle Alpha Test (0/1)");

struct Variant {
    const char* name;
    const char* source;
    const char* defines;
};
// The row number is the ParticleShaderType value, so rows and enum must be changed together. Row 0
// holds only nulls, and lookups must start at 1 because strcasecmp cannot take its null name.
const Variant kVariants[PARTICLE_SHADER_COUNT] = {
    {nullptr, nullptr, nullptr},
    {"PARTICLE_SHADER_DEFAULT", "ParticleRender/Default", nullptr},
    {"PARTICLE_SHADER_DEFAULT_SCORER", "ParticleRender/Default", "SCORER"},
    {"PARTICLE_SHADER_DEFAULT_SCORER_Z", "ParticleRender/Default", "SCORER;SCORER_Z"},
    {"PARTICLE_SHADER_DEFORMATION", "ParticleRender/Default", "DUDV"},
    {"PARTICLE_SHADER_DEFORMATION_SCORER", "ParticleRender/Default", "DUDV;SCORER"},
    {"PARTICLE_SHADER_SOFTZ", "ParticleRender/Default", "SOFTZ"},
    {"PARTICLE_SHADER_SOFTZSHADOW", "ParticleRender/Default", "SOFTZSHADOW"},
    {"PARTICLE_SHADER_GLASS", "ParticleRender/Glass", nullptr},
    {"PARTICLE_SHADER_DECAL", "ParticleRender/Decal", nullptr},
    {"PARTICLE_SHADER_DECALGREYALPHA", "ParticleRender/Decal", "GREYALPHA"},
    {"PARTICLE_SHADER_DECALALPHARAMP", "ParticleRender/Decal", "ALPHARAMP"},
    {"PARTICLE_SHADER_BLOODSPLAT", "ParticleRender/BloodSplat", nullptr},
    {"PARTICLE_SHADER_BLOODALPHA", "ParticleRender/BloodAlpha", nullptr},
    {"PARTICLE_SHADER_BLOODALPHA_SCORER", "ParticleRender/BloodAlpha", "SCORER"},
    {"PARTICLE_SHADER_LIGHT", "ParticleRender/Light", nullptr},
    {"PARTICLE_SHADER_SKYLIGHT", "ParticleRender/SkyLight", nullptr},
    {"PARTICLE_SHADER_VFOG", "ParticleRender/VFog", nullptr},
    {"PARTICLE_SHADER_BLOBS", "ParticleRender/Blobs", nullptr},
    {"PARTICLE_SHADER_FAKELIGHT", "ParticleRender/FakeLight", nullptr},
    {"PARTICLE_SHADER_WATERFALL", "ParticleRender/Waterfall", nullptr},
};

// Indexed by ParticleShaderConstant, in the same order. Create looks these strings up in the
// compiled program, so each spelling must match the one declared in the shader source.
const char* const kConstantNames[PSC_COUNT] = {"World",
                                               "View",
                                               "WorldView",
                                               "WorldViewProj",
                                               "CameraPos",
                                               "ColorMult",
                                               "DepthPlanes",
                                               "matViewProjectionInv",
                                               "matProjector",
                                               "TexCoord",
                                               "LightPos",
                                               "LightColor",
                                               "LightRange",
                                               "SoftZDistance",
                                               "ShadowMap_Mat",
                                               "ShadowMap_Size",
                                               "ShadowMap_Params",
                                               "ShadowMap_SplitDist",
                                               "ShadowMap_MatSplit"};

// Owns the variants. Slot 0 stays null, and another slot is null before Init, after CleanUp, or
// when its allocation failed.
CParticleShader* g_table[PARTICLE_SHADER_COUNT] = {};
bool (*g_softZ)(const CParticleRender*, float*) = nullptr;

// Gives null both when there is no state cache and when it is not valid, so callers need one test
// before touching device state.
CRenderStateCache* Cache() {
    return g_pRenderStateCache && g_pRenderStateCache->IsValid() ? g_pRenderStateCache : nullptr;
}

// Prefers the matrix held by the state cache and falls back to the camera's view or projection.
// Without a cache the world matrix, or another index, comes out as identity.
M4D Transform(int index) {
    if (CRenderStateCache* c = Cache())
        return c->Transform(index);
    if (index == RT_VIEW)
        return GetViewMatrix();
    if (index == RT_PROJECTION)
        return GetProjectionMatrix();
    return M4D();
}

M4D Multiply(const M4D& a, const M4D& b) {
    M4D out;
    M4DMultiply(a, &out, b);
    return out;
}

// The cascade count the shadow-map effect works with.
int ShadowCascades() {
    // Held to 1..4 because the number becomes part of a define name: a setting of 0 gives
    // SPLIT_SHADOWMAP_1 and a setting of 6 gives SPLIT_SHADOWMAP_4.
    const int n = GetShadowMapVars().R_ShadowMapsCascades;
    return n < 1 ? 1 : n > 4 ? 4 : n;
}

} // namespace

ParticleShaderVars& GetParticleShaderVars() {
    static ParticleShaderVars v;
    return v;
}

const char* ParticleShaderConstantName(int index) {
    return index >= 0 && index < PSC_COUNT ? kConstantNames[index] : nullptr;
}

void SetParticleSoftZSource(bool (*source)(const CParticleRender*, float*)) {
    g_softZ = source;
}

// Case does not matter in the match. A null or unknown name gives 0, PARTICLE_SHADER_NONE, for
// which GetParticleShader returns null.
int ParseParticleShaderType(const char* name) {
    for (int i = 1; name && i < PARTICLE_SHADER_COUNT; ++i)
        if (strcasecmp(kVariants[i].name, name) == 0)
            return i;
    return 0;
}

const char* GetParticleShaderTypeName(int type) {
    return type >= 1 && type < PARTICLE_SHADER_COUNT ? kVariants[type].name : nullptr;
}

const char* GetParticleShaderSource(int type) {
    return type >= 1 && type < PARTICLE_SHADER_COUNT ? kVariants[type].source : nullptr;
}

const char* GetParticleShaderDefines(int type) {
    return type >= 1 && type < PARTICLE_SHADER_COUNT ? kVariants[type].defines : nullptr;
}

// The switch is read on each call, so turning ps_shaders off hides the variants without freeing
// them. Turning it on after an Init that ran with 0 still gives null, as the table was left empty.
CParticleShader* GetParticleShader(int type) {
    if (!SV.ps_shaders || type < 1 || type >= PARTICLE_SHADER_COUNT)
        return nullptr;
    // Soft particles fade by the G-buffer's depth: a frame without one
    // (RT_GBuffer 0) draws them plain rather than read a depth it never wrote.
    if (type == PARTICLE_SHADER_SOFTZ || type == PARTICLE_SHADER_SOFTZSHADOW) {
        RT::CGBuffer* g = RT::GetGBuffer();
        if (!g || !g->depthTarget)
            type = PARTICLE_SHADER_DEFAULT;
    }
    return g_table[type];
}

bool ParticleShader_Init() {
    DebugPrintf("ParticleShader_Init\n");
    // The slots are cleared without deleting, so variants from an earlier Init must already have
    // gone through ParticleShader_CleanUp.
    for (CParticleShader*& s : g_table)
        s = nullptr;
    if (!SV.ps_shaders)
        return true;
    for (int i = 1; i < PARTICLE_SHADER_COUNT; ++i) {
        CParticleShader* s = new (std::nothrow) CParticleShader(i);
        g_table[i] = s;
        // A variant that fails to compile is reported but kept in its slot, and start-up goes on.
        // Its handles have no stage, so Write drops each constant sent to it. A failed allocation
        // leaves the slot null instead.
        if (s && !s->Create(kVariants[i].source, kVariants[i].defines))
            DebugPrintfCh(DEBUG_CH_ERROR, "PS: particle shader %s (%s) did not compile; it draws without constants\n",
                          kVariants[i].source, s->GetDefineList());
    }
    return true;
}

bool ParticleShader_CleanUp() {
    DebugPrintf("ParticleShader_CleanUp\n");
    for (CParticleShader*& s : g_table) {
        delete s;
        // Nulling the slot makes later lookups return null and lets the clean-up run twice without
        // deleting anything again.
        s = nullptr;
    }
    return true;
}

// Variant -----------------------------------------------------------------------

CParticleShader::~CParticleShader() {
    if (m_program) {
        m_program->Release();
        delete m_program;
    }
}

// Builds the define list, compiles both entry points and then collects the constant handles. The
// cascade count is fixed into the program here, so a later change of R_ShadowMapsCascades reaches
// it only through another Create. The program object is reused if one exists.
bool CParticleShader::Create(const char* source, const char* defines) {
    if (!m_program)
        m_program = new (std::nothrow) CShaderProgram;
    if (!m_program)
        return false;
    // The cascade define is appended to the variant's own list: "SCORER;SCORER_Z" with three
    // cascades becomes "SCORER;SCORER_Z;SPLIT_SHADOWMAP_3;". Without defines it stands alone.
    if (defines && *defines)
        std::snprintf(m_defineList, sizeof(m_defineList), "%s;SPLIT_SHADOWMAP_%d;", defines, ShadowCascades());
    else
        std::snprintf(m_defineList, sizeof(m_defineList), "SPLIT_SHADOWMAP_%d;", ShadowCascades());
    if (!m_program->CreateShader(source, m_defineList, "mainVS", "mainPS", nullptr, nullptr))
        return false;
    // Each constant sits in exactly one of the two lists, which decides whether it is looked up in
    // the vertex or the pixel program. A new PSC_ value needs an entry in one of them, or its
    // handle stays empty and writes to it are dropped.
    static const int kVertex[] = {PSC_World, PSC_View, PSC_WorldViewProj, PSC_WorldView, PSC_CameraPos, PSC_ColorMult};
    static const int kPixel[] = {
        PSC_SoftZDistance,    PSC_DepthPlanes,         PSC_matViewProjectionInv, PSC_matProjector,  PSC_TexCoord,
        PSC_LightPos,         PSC_LightColor,          PSC_LightRange,           PSC_ShadowMap_Mat, PSC_ShadowMap_Size,
        PSC_ShadowMap_Params, PSC_ShadowMap_SplitDist, PSC_ShadowMap_MatSplit};
    for (int i : kVertex)
        m_program->GetVSConstant(kConstantNames[i], &m_handles[i]);
    for (int i : kPixel)
        m_program->GetPSConstant(kConstantNames[i], &m_handles[i]);
    // Must follow the last lookup; from here on only the stored handles are used.
    m_program->ReleaseConstantTables();
    return true;
}

// The gate for constants that Apply, SunStep, SetNearestLight and SetProjector send. A constant
// the program does not have has no stage and is skipped, so callers may write without knowing what
// a variant reads. The count must be 4 or 16: a row of m_written holds 16 floats, and 16 selects
// the matrix setter.
void CParticleShader::Write(int index, const float* values, int count) {
    const CShaderConstant& h = m_handles[index];
    if (!h.stage)
        return;
    std::memcpy(m_written[index], values, sizeof(float) * size_t(count));
    m_wasWritten[index] = true;
    if (count == 16)
        SetShaderConstantMatrix(h, values);
    else
        SetShaderConstantVector(h, values);
}

void CParticleShader::WriteVector(int index, float x, float y, float z, float w) {
    const float v[4] = {x, y, z, w};
    Write(index, v, 4);
}

void CParticleShader::WriteMatrix(int index, const M4D& m) {
    Write(index, m.m, 16);
}

// With a G-buffer but no depth target the sampler is set to no texture; with neither, it is left
// as it was. Point filtering without mips matters because blending neighbouring depths would
// produce values between two surfaces.
void CParticleShader::BindDepthTexture(CRenderTarget* depth) {
    CRenderStateCache* c = Cache();
    if (!c || (!depth && !RT::GetGBuffer()))
        return;
    c->SetTexture(10, depth ? depth->GetTexture() : nullptr);
    c->SetSamplerAddressUV(10, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
    c->SetSamplerFilter(10, D3DTEXF_POINT, D3DTEXF_NONE, 1);
}

// Does nothing while no shadow map is in use, which an index of -1 marks. The constants go
// straight through the handles and not through Write, so LastWritten and WasWritten do not reflect
// them.
void CParticleShader::ShadowStep() {
    RT::CShadowMap* shadow = RT::GetShadowMap();
    if (!shadow || shadow->indexInUse == -1 || !m_program)
        return;
    shadow->SetShadowConstants(m_program, &m_handles[PSC_ShadowMap_Mat], &m_handles[PSC_ShadowMap_Size],
                               &m_handles[PSC_ShadowMap_Params], &m_handles[PSC_ShadowMap_SplitDist],
                               &m_handles[PSC_ShadowMap_MatSplit]);
    shadow->BindShadowMap(shadow->indexInUse, true);
}

void CParticleShader::SunStep() {
    // Variants that do not read LightPos return here and save the search for the sky light.
    if (!m_handles[PSC_LightPos].stage)
        return;
    V3D d(0, -1, 0);
    if (CLuz* sky = FindSkyLight())
        d = sky->GetWorldDirection();
    // The direction is negated so that it points towards the light, and w is 0 for a direction
    // where SetNearestLight writes 1 for a position. Without a sky light the default gives (0, 1,
    // 0, 0), light from straight above.
    WriteVector(PSC_LightPos, -d.x, -d.y, -d.z, 0);
}

// Sets the shared states and constants first and then what the variant's kind needs. It writes
// WorldViewProj itself, so SetProjector has to be called afterwards or its matrix is overwritten.
// Both renderer and material may be null.
void CParticleShader::Apply(CParticleRender* renderer, CMaterial* material) {
    CRenderStateCache* c = Cache();
    RT::CGBuffer* g = RT::GetGBuffer();
    const float* planes = g ? g->depthPlanes : nullptr;
    CRenderTarget* depth = g ? g->depthTarget : nullptr;
    // A decal projects onto the scene's depth: a frame without a G-buffer
    // draws it now, before this draw's states are set.
    if (!g && (m_kind == PARTICLE_SHADER_DECAL || m_kind == PARTICLE_SHADER_DECALGREYALPHA ||
               m_kind == PARTICLE_SHADER_DECALALPHARAMP))
        depth = RT::SceneDepthTarget(&planes);
    if (material)
        ApplyMaterialStates(material);
    // Set after the material's states so that the renderer's choice is the one that stands. The
    // global switch can only turn the test off, not force it on.
    const bool alphaTest = SV.ps_alphatest != 0 && renderer && renderer->GetAlphaTest();
    if (c) {
        c->SetAlphaTestEnable(alphaTest);
        if (alphaTest) {
            // A compare value outside the CMP_ range falls back to CMP_GREATER and is never passed
            // on to the device.
            const int cmp = renderer->GetAlphaTestCmp();
            c->SetAlphaTest(uint32_t(cmp >= CMP_NEVER && cmp <= CMP_ALWAYS ? cmp : CMP_GREATER),
                            renderer->GetAlphaTestRef());
        }
    }
    if (renderer)
        renderer->ApplyStencil();
    if (c)
        c->SetShaderProgram(m_program, true, true);
    const M4D world = Transform(RT_WORLD), view = Transform(RT_VIEW), projection = Transform(RT_PROJECTION);
    // Kept separately because the decal and fog cases below need the inverse of this same product.
    const M4D viewProjection = Multiply(view, projection);
    WriteMatrix(PSC_World, world);
    WriteMatrix(PSC_View, view);
    WriteMatrix(PSC_WorldViewProj, Multiply(world, viewProjection));
    const V3D eye = GetCameraPosition();
    WriteVector(PSC_CameraPos, eye.x, eye.y, eye.z, 1);
    // A colour modifier of zero or less counts as 1, so an unset value does not turn particles
    // black. The renderer's alpha travels in w and is not scaled.
    const float mod = GetParticleVars().ps_colormod > 0 ? GetParticleVars().ps_colormod : 1.0f;
    WriteVector(PSC_ColorMult, mod, mod, mod, renderer ? renderer->GetAlpha() : 1.0f);
    auto depthPlanes = [&] {
        // Without planes the constant is not written and keeps its earlier value.
        if (planes)
            Write(PSC_DepthPlanes, planes, 4);
    };
    CMapaMat* env = material ? material->maps[MAT_SLOT_ENV] : nullptr;
    CMapaMat* bump = material ? material->maps[MAT_SLOT_BUMP] : nullptr;
    switch (m_kind) {
    case PARTICLE_SHADER_DEFORMATION: {
        depthPlanes();
        const MotionEffectVars& mv = GetMotionEffectVars();
        // This kind carries its distortion strength in the soft-depth constant. A scale of 0.5 and
        // a blur value of 0.5 give 0.5 * 0.5 * 4 = 1.
        const float s = mv.RT_DeformationScale * mv.RT_PixelMotionBlurValue * 4.0f;
        WriteVector(PSC_SoftZDistance, s, s, s, s);
        BindDepthTexture(depth);
        break;
    }
    case PARTICLE_SHADER_SOFTZ:
    case PARTICLE_SHADER_SOFTZSHADOW: {
        depthPlanes();
        float d = 100.0f;
        // Only point renderers ask the installed source. The distance is set back to 100 on
        // failure because the source may have changed it before returning false.
        if (!(renderer && renderer->GetType() == PARTICLE_RENDER_POINT && g_softZ && g_softZ(renderer, &d)))
            d = 100.0f;
        WriteVector(PSC_SoftZDistance, d, d, d, d);
        BindDepthTexture(depth);
        break;
    }
    case PARTICLE_SHADER_GLASS:
        if (material)
            SetMaterialTextureStage(1, env);
        break;
    case PARTICLE_SHADER_DECAL:
    case PARTICLE_SHADER_DECALGREYALPHA:
    case PARTICLE_SHADER_DECALALPHARAMP:
    case PARTICLE_SHADER_VFOG: {
        depthPlanes();
        M4D inverse;
        // A matrix that cannot be inverted is replaced by identity, so the shader gets defined
        // values.
        if (!MatrixInverse4x4(&inverse, viewProjection))
            inverse = M4D();
        WriteMatrix(PSC_matViewProjectionInv, inverse);
        WriteMatrix(PSC_WorldView, Multiply(world, view));
        BindDepthTexture(depth);
        break;
    }
    case PARTICLE_SHADER_BLOODSPLAT:
        if (material) {
            SetMaterialTextureStage(1, bump);
            SetMaterialTextureStage(2, env);
        }
        break;
    case PARTICLE_SHADER_LIGHT:
        // The stages are the other way round from the blood splat, fake light and waterfall cases:
        // here env is on 1 and bump on 2.
        if (material) {
            SetMaterialTextureStage(1, env);
            SetMaterialTextureStage(2, bump);
        }
        ShadowStep();
        break;
    case PARTICLE_SHADER_SKYLIGHT:
        ShadowStep();
        break;
    case PARTICLE_SHADER_BLOBS:
        if (c)
            c->SetColorWriteMask(true, true, true, true);
        break;
    case PARTICLE_SHADER_FAKELIGHT: {
        if (material) {
            SetMaterialTextureStage(1, bump);
            SetMaterialTextureStage(2, env);
        }
        M4D inverse;
        // For this kind the constant holds the inverse of the view alone, despite its name; the
        // projection is not part of it.
        if (!MatrixInverse4x4(&inverse, view))
            inverse = M4D();
        WriteMatrix(PSC_matViewProjectionInv, inverse);
        SunStep();
        break;
    }
    case PARTICLE_SHADER_WATERFALL: {
        if (material) {
            SetMaterialTextureStage(1, bump);
            SetMaterialTextureStage(2, env);
        }
        const M4D& camera = GetCameraMatrix();
        // The vertical part of the camera's forward axis (third row, second column).
        const float f = camera.m[9];
        M4D tilt;
        // The tilt grows with the camera's pitch: a level camera gives atan2(0, 1) = 0, and an
        // axis pointing straight up gives atan2(1, 1), 45 degrees. It is multiplied in before the
        // camera matrix, so it turns about the camera's own x axis.
        M4DRotationX(&tilt, std::atan2(f, 1.0f));
        WriteMatrix(PSC_matViewProjectionInv, Multiply(tilt, camera));
        SunStep();
        break;
    }
    default:
        break;
    }
}

// Walks the active lights and sends the closest one whose lowest enable bit is set. The test is
// strict, so with distances 5, 3, 3 the second light wins and the third does not replace it. If no
// light qualifies, the light constants keep their earlier values.
void CParticleShader::SetNearestLight(const V3D& point) {
    float best = 3.4028235e38f;
    CLuz* chosen = nullptr;
    const int n = GetActiveLightCount();
    for (int i = 0; i < n; ++i) {
        CLuz* light = GetActiveLight(i);
        if (!light || !(light->enableBits & 0x1))
            continue;
        const V3D p = light->GetWorldPosition();
        const float dx = point.x - p.x, dy = point.y - p.y, dz = point.z - p.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (best > d) {
            best = d;
            chosen = light;
        }
    }
    if (!chosen)
        return;
    const V3D p = chosen->GetWorldPosition();
    WriteVector(PSC_LightPos, p.x, p.y, p.z, 1.0f);
    // The multiplier scales all four components of the diffuse colour, alpha included.
    const float k = RenderMultiplier;
    const float* colour = chosen->device.diffuse;
    WriteVector(PSC_LightColor, colour[0] * k, colour[1] * k, colour[2] * k, colour[3] * k);
    const float r = chosen->range;
    WriteVector(PSC_LightRange, r, r, r, r);
}

// Call after Apply, whose WorldViewProj it replaces. A full-screen draw turns culling and the
// depth test off and uses an identity transform, so its vertices must already be in clip space.
// The two pairs share one constant, A in xy and B in zw.
void CParticleShader::SetProjector(const M4D& matrix, const float pairA[2], const float pairB[2], bool fullScreen) {
    if (CRenderStateCache* c = Cache()) {
        c->SetCullMode(fullScreen ? D3DCULL_NONE : D3DCULL_CCW);
        c->SetZEnable(!fullScreen);
    }
    WriteMatrix(PSC_matProjector, matrix);
    WriteVector(PSC_TexCoord, pairA[0], pairA[1], pairB[0], pairB[1]);
    if (fullScreen) {
        WriteMatrix(PSC_WorldViewProj, M4D());
    } else {
        // Worked out again because an earlier full-screen call may have left identity in the
        // constant.
        const M4D world = Transform(RT_WORLD), view = Transform(RT_VIEW), projection = Transform(RT_PROJECTION);
        WriteMatrix(PSC_WorldViewProj, Multiply(Multiply(world, view), projection));
    }
}

} // namespace PS

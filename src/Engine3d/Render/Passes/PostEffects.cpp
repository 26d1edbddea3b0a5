/*
 * Draws full-screen effects over the scene picture: antialias, god rays, depth of field, focus,
 * fog, scene blur, radial blur and eagle view. IsActive decides whether an effect runs and also
 * picks its source and destination, so it has to come before Render, which reads those members.
 * Passes that rewrite the picture swap between two frame targets, 8 and 9 or 6 and 7, and write
 * the one that is not the source. God rays and focus work in two halves: activation installs the
 * effect as the render pipeline over a mask target, geometry is drawn through it, and Render
 * restores the pipeline and composes. Scene blur has to run before depth of field and focus, which
 * sample its quarter-size copy.
 */
#include "Engine3d/Render/Passes/PostEffects.h"

#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/MovieQueue.h"
#include "Engine3d/Engine/SceneHelpers.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShader.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/Passes/HDR.h"
#include "Engine3d/Render/Passes/LightPasses.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/RenderTarget.h"
#include "Engine3d/Render/ScreenEffectValues.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cmath>

namespace {

// V holds the live values the passes work from. VD is a second struct with the same initial
// values, handed next to V to the int and float variables below.
PostEffectVars V;
PostEffectVars VD;

// The name is used as text, as a field and as part of an identifier: PE_INT(RT_Fog, ...) defines
// RT_FogGvar, called "RT_Fog" and bound to V.RT_Fog. The argument must therefore be spelled
// exactly like a field of PostEffectVars.
#define PE_INT(name, desc) cIGvar name##Gvar(#name, &V.name, &VD.name, 0, desc)
#define PE_FLOAT(name, desc) cFGvar name##Gvar(#name, &V.name, &VD.name, 0, desc)
// Vector fields are arrays, so V.name decays to a pointer to the live values; no VD entry goes
// with it.
#define PE_VEC(name, desc) cVGvar name##Gvar(#name, V.name, 0, desc)

PE_INT(RT_Antialias, "Init Antialias Render target (0/1)");
PE_INT(RT_GodRays, "Init God Rays Post Processing render target (0/1)");
PE_INT(RT_GodRaysHQ, "God Rays High Quality (0/1)");
PE_FLOAT(RT_GodRaysValue, "God Rays Value");
PE_FLOAT(RT_GodRaysExtrude, "God Rays Extrude Multiplier (0/1)");
PE_VEC(RT_GodRaysSun, "GodRays Sun Position");
PE_FLOAT(RT_GodRaysFixAngle, "God Rays Fix Angle");
PE_INT(RT_DOF, "Init Depth Of Field Render target (0/1)");
PE_INT(RT_DOFHQ, "Depth Of Field High Quality (0/1)");
PE_FLOAT(RT_DOFValue, "Depth Of Field Value");
PE_FLOAT(RT_DOFNearDist, "Depth Of Field Near Distance");
PE_FLOAT(RT_DOFNearDistTo, "Depth Of Field Near Distance Interpolator");
PE_FLOAT(RT_DOFNearDistStep, "Depth Of Field Near Distance Interpolator");
PE_FLOAT(RT_DOFNearRange, "Depth Of Field Near Range");
PE_FLOAT(RT_DOFNearRangeTo, "Depth Of Field Near Range Interpolator");
PE_FLOAT(RT_DOFNearRangeStep, "Depth Of Field Near Range Interpolator");
PE_FLOAT(RT_DOFFarDist, "Depth Of Field Far Distance");
PE_FLOAT(RT_DOFFarDistTo, "Depth Of Field Far Distance Interpolator");
PE_FLOAT(RT_DOFFarDistStep, "Depth Of Field Far Distance Interpolator");
PE_FLOAT(RT_DOFFarRange, "Depth Of Field Far Range");
PE_FLOAT(RT_DOFFarRangeTo, "Depth Of Field Far Range Interpolator");
PE_FLOAT(RT_DOFFarRangeStep, "Depth Of Field Far Range Interpolator");
PE_FLOAT(RT_DOFAutoFocus, "Depth Of Field Auto Focus Speed (units/s)");
PE_FLOAT(RT_DOFAutoFocusField, "Depth Of Field Auto Focus Field (percentage 0 to 1)");
PE_INT(RT_DOFAutoFocusNear, "Depth Of Field Auto Focus Near");
PE_INT(RT_DOFAutoFocusFar, "Depth Of Field Auto Focus Far");
PE_INT(RT_Focus, "Init Focus (0/1)");
PE_FLOAT(RT_FocusValue, "Focus Value");
PE_FLOAT(RT_FocusMovRand, "Focus Camera Movement Rand");
PE_VEC(RT_FocusPoint, "Focus Point & Radius");
PE_INT(RT_Fog, "Init Fog Render target (0/1)");
PE_FLOAT(RT_VFogDistance, "Fog Density");
PE_FLOAT(RT_VFogRange, "Fog Range");
PE_FLOAT(RT_VFogHorizon, "Fog Horizon");
PE_FLOAT(RT_VFogOffset, "Fog Offset");
PE_FLOAT(RT_VFogValue, "Fog Density Value");
PE_VEC(RT_VFogColor, "Fog Color");
PE_VEC(RT_VFogHorizonColor, "Fog Horizon Color");
PE_INT(RT_SceneBlur, "Init Scene Blur Render target (0/1)");
PE_FLOAT(RT_SceneBlurScale, "Scene Blur Scale");
// Not a PE_INT line because its fourth argument is 2, where the macro fixes 0.
cIGvar RT_RadialBlurGvar("RT_RadialBlur", &V.RT_RadialBlur, &VD.RT_RadialBlur, 2,
                         "Init RadialBlur Render target (0/1)");
PE_FLOAT(RT_RadialBlurOff, "RadialBlur Offset");
PE_FLOAT(RT_RadialBlurScale, "RadialBlur Scale");
PE_VEC(RT_RadialBlurColor, "RadialBlur Color");
PE_VEC(RT_EagleViewColor, "EagleView Color");

CRenderStateCache* Cache() {
    return g_pRenderStateCache;
}

// Gives null when there is no frame, so callers test the returned target and need no separate test
// of the frame.
CRenderTarget* FrameTarget(int slot) {
    return g_pRenderFrame ? g_pRenderFrame->GetTarget(slot) : nullptr;
}

// Between passes no target may be bound; the picture is then the last one drawn.
CRenderTarget* CurrentTarget() {
    return g_pCurrentRenderTarget ? g_pCurrentRenderTarget : g_pLastRenderTarget;
}

// The other target of a ping-pong pair.
CRenderTarget* Other(CRenderTarget* source, int a, int b) {
    // With the pair 8 and 9, source 8 gives 9 and source 9 gives 8. A source outside the pair,
    // such as 6, gives the first, 8. A null result makes the calling effect inactive.
    CRenderTarget* t = FrameTarget(a);
    return t == source ? FrameTarget(b) : t;
}

// A target has to be resolved before a shader samples it. Null is accepted, so callers can resolve
// first and test the pointer afterwards.
void ResolveIfBound(CRenderTarget* t) {
    if (t && !t->IsResolved())
        t->Resolve();
}

// The common switch for the god rays, depth of field, focus, fog and scene blur; antialias and the
// two late effects do not ask it.
bool PostFX() {
    return GetSceneSettingVars().RT_HDRPostFX > 0;
}

// Frame slot 25 holds the G-buffer effect. Depth of field and fog need its depth, so they stay
// inactive when the slot is empty.
bool HasGBuffer() {
    return g_pRenderFrame && g_pRenderFrame->GetEffect(25);
}

// A handle without a stage is skipped, so a program that lacks the constant can still be drawn
// with.
void Vec(const CShaderConstant& h, float x, float y = 0, float z = 0, float w = 0) {
    if (!h.stage)
        return;
    const float v[4] = {x, y, z, w};
    SetShaderConstantVector(h, v);
}

// The state for a screen quad: no depth, stencil or alpha test may reject a pixel and nothing is
// blended. Depth testing is left off, which is why the passes that call this turn it back on when
// they finish.
void PlainStates(CRenderStateCache* c) {
    c->SetStencilEnable(false);
    c->SetZEnable(false);
    c->SetZWriteEnable(false);
    c->SetZFunc(D3DCMP_ALWAYS);
    c->SetAlphaTestEnable(false);
    c->SetAlphaBlendEnable(false);
    c->SetColorWriteMask(true, true, true, true);
}

// One address mode serves both U and V, and mip filtering is off. A null target clears the stage
// instead of leaving the previous texture there.
void Sampler(CRenderStateCache* c, int stage, CRenderTarget* t, uint32_t address, uint32_t filter) {
    c->SetTexture(stage, t ? t->GetTexture() : nullptr);
    c->SetSamplerAddressUV(stage, address, address);
    c->SetSamplerFilter(stage, filter, D3DTEXF_NONE, 1);
}

// Unbind(c, 3) clears stages 0, 1 and 2. A source left bound could be the next pass's destination,
// and Direct3D does not define drawing into a surface that is also being sampled.
void Unbind(CRenderStateCache* c, int stages) {
    for (int s = 0; s < stages; ++s)
        c->SetTexture(s, nullptr);
}

// The state cache keeps a pointer to the bound program, so the program is unbound first; otherwise
// the cache would go on holding a released one.
void ReleaseProgram(CShaderProgram& p) {
    CRenderStateCache* c = Cache();
    if (c && (c->GetVertexProgram() == &p || c->GetPixelProgram() == &p))
        c->SetShaderProgram(nullptr, true, true);
    p.Release();
}

// A failed build is logged under its pixel entry point, or its vertex one when there is no pixel
// entry. Nothing is returned, so the Create methods carry on.
void Build(CShaderProgram& p, const char* file, const char* defines, const char* vs, const char* ps) {
    if (!p.CreateShader(file, defines, vs, ps, nullptr, nullptr))
        DebugPrintf("ERROR : %s %s does not build\n", file, ps ? ps : vs);
}

// Each side is at least one texel: a frame 6 wide divided by 8 gives 0, which becomes 1. The
// caller owns the result and gets null when creation fails.
CRenderTarget* MakeTarget(int format, uint32_t w, uint32_t h, bool depth, CRenderTarget* split) {
    auto* t = new CRenderTarget;
    if (!t->Create(format, w > 0 ? w : 1, h > 0 ? h : 1, depth, nullptr, 0, 0, split, 0)) {
        delete t;
        return nullptr;
    }
    return t;
}

// Takes the pointer by reference and nulls it, so Release can run again, as it does from the
// destructors, without deleting twice.
void DeleteTarget(CRenderTarget*& t) {
    delete t;
    t = nullptr;
}

// RT_HDR 2 keeps the picture in 8 bits per channel; other values use 16-bit float.
int SceneFormat() {
    return GetRenderFrameVars().RT_HDR == 2 ? RTF_ARGB_8 : RTF_ARGB_16F;
}

// The fallback lets a shader constant be set without a G-buffer. The returned pointer is borrowed,
// either from the G-buffer or from the static array.
const float* DepthPlanesVector() {
    static const float none[4] = {1, 1000, 1, 1};
    RT::CGBuffer* g = RT::GetGBuffer();
    return g ? g->depthPlanes : none;
}

CRenderTarget* GBufferDepth() {
    RT::CGBuffer* g = RT::GetGBuffer();
    return g ? g->depthTarget : nullptr;
}

// Moves value towards to by step units per second without overshooting. With value 10, to 14, step
// 2 and t 0.5 it becomes 11. A negative to or a step of zero or less means there is nothing to do,
// so a target below zero cannot be reached this way.
void Step(float& value, float& to, float& step, float t) {
    if (step <= 0 || to < 0)
        return;
    const float move = t * std::fabs(step);
    if (value < to) {
        value += move;
        if (value >= to)
            value = to;
    } else {
        value -= move;
        if (value <= to)
            value = to;
    }
    // The exact comparison works because both branches assign to itself on arrival. Setting to to
    // -1 and step to 0 ends the move, so later changes to value are not pulled back.
    if (value == to) {
        to = -1;
        step = 0;
    }
}

// True while the frame stamped as the last menu frame is the one being rendered.
bool MenuFrame() {
    return EngineAppState().lastMenuFrame == RenderFrameCounter();
}

// A missing variable, or one that is not an int, counts as 5, which passes each of the power
// limits tested here.
int GetAppVideoCardPower() {
    cGvar* g = FindGvar("VideoCardPower");
    if (g && g->GetType() == GVAR_TYPE_INT)
        return static_cast<cIGvar*>(g)->GetValue();
    return 5;
}

} // namespace

// The order is a contract: CFog stores the handle of entry i in handles[i], and Render fills them
// by number. Entry 11 is also looked up by index for the vertex stage. Moving an entry means
// renumbering both.
const char* const kFogConstants[13] = {"RenderMult", "DepthPlanes",  "VFogDistance",     "VFogDistanceInv",
                                       "VFogRange",  "VFogRangeInv", "VFogDensity",      "VFogHorizon",
                                       "VFogOffset", "VFogColor",    "VFogHorizonColor", "matViewProjectionInv",
                                       "CameraPos"};
// CDepthOfField::Render addresses these by position too: 3 to 5 describe the far side, 6 to 8 the
// near side and 9 the texel size.
const char* const kDOFConstants[10] = {"RenderMult",      "DepthPlanes",    "g_Value",     "g_ZDistFar",
                                       "g_ZRangeFar",     "g_ZRangeFarInv", "g_ZDistNear", "g_ZRangeNear",
                                       "g_ZRangeNearInv", "g_avPixelSize"};

// Returns the live struct itself, so a caller's write is seen the next time a pass reads the
// field.
PostEffectVars& GetPostEffectVars() {
    return V;
}

namespace RT {

// On-screen points come out within -1 to 1, with y pointing up. A point behind the camera with X 2
// and W -3 has W raised to 0.0001 and gives x 20000: far off screen, but finite and on the side X
// pointed to.
void ProjectToClip(const float p[3], float* x, float* y) {
    M4D vp;
    M4DMultiply(GetViewMatrix(), &vp, GetProjectionMatrix());
    float X, Y, Z, W;
    M4DTransformPointComponents(&X, &Y, &Z, &W, V3D(p[0], p[1], p[2]), vp);
    // A point on or behind the camera plane would divide by zero or flip.
    if (W < 0.0001f)
        W = 0.0001f;
    *x = std::max(-1e6f, std::min(1e6f, X / W));
    *y = std::max(-1e6f, std::min(1e6f, Y / W));
}

// ---- antialias -----------------------------------------------------------

bool& AntialiasLowFrameRate() {
    // The latch is static, so it outlasts a frame and also the effect object. Callers change it
    // through the returned reference.
    static bool low = false;
    return low;
}

CAntialias::~CAntialias() {
    Release();
}

// The two programs share one entry point and differ in their define. Constants are looked up per
// program, so each needs its own handle.
bool CAntialias::Create() {
    UpdateMovies(false);
    Build(gameProgram, "RenderTarget/FXAA_Win32", "INGAME;", nullptr, "FxaaPS");
    gameProgram.GetPSConstant("g_fxaaQualityRcpFrame", &gameHandle);
    Build(menuProgram, "RenderTarget/FXAA_Win32", "INMENU;", nullptr, "FxaaPS");
    menuProgram.GetPSConstant("g_fxaaQualityRcpFrame", &menuHandle);
    return true;
}

bool CAntialias::Release() {
    ReleaseProgram(gameProgram);
    ReleaseProgram(menuProgram);
    return true;
}

// Besides deciding, this records the menu flag and both targets for UsesMenuProgram and Render.
bool CAntialias::IsActive() {
    // The menu pictures' pre-pass owns this frame; the game frame is never it.
    menuFlag = MenuFrame();
    const int power = GetAppVideoCardPower();
    // A card power below 3 gives up antialiasing while the loading screen is shown.
    if (V.RT_Antialias < 1 || (power < 3 && LoadingScreenActive()))
        return false;
    // Two limits keep the effect from flickering on and off around one frame rate: 19 fps switches
    // it off, 23 leaves it off, and 26 brings it back. A menu frame clears the latch and ignores
    // the rate.
    const float fps = RenderClock().measuredFps;
    bool& low = AntialiasLowFrameRate();
    if (menuFlag) {
        low = false;
    } else if (low) {
        if (fps > 25)
            low = false;
        else
            return false;
    } else if (fps < 20) {
        low = true;
        return false;
    }
    if (!LogName())
        return false;
    source = CurrentTarget();
    destination = Other(source, 8, 9);
    ResolveIfBound(source);
    return source && destination;
}

// RP_Antialias 2 picks the menu program on any frame and 0 rules it out. Other values pick it in a
// menu frame when the card power is 4 or more, or is 3 with no loading screen up.
bool CAntialias::UsesMenuProgram() const {
    const int rp = GetRenderVars().RP_Antialias;
    const int power = GetAppVideoCardPower();
    return rp == 2 || (menuFlag && rp != 0 && (power > 3 || (power > 2 && !LoadingScreenActive())));
}

bool CAntialias::Render() {
    CRenderStateCache* c = Cache();
    if (!c || !g_pRenderFrame || !source || !destination)
        return true;
    destination->Activate(false);
    PlainStates(c);
    Sampler(c, 0, source, D3DTADDRESS_WRAP, D3DTEXF_LINEAR);
    const bool menu = UsesMenuProgram();
    c->SetShaderProgram(menu ? &menuProgram : &gameProgram, true, true);
    // The constant is the size of one source texel: 1/1280 and 1/720 for a 1280 by 720 picture.
    // The handle has to belong to the program just bound, hence the same menu test again.
    Vec(menu ? menuHandle : gameHandle, 1.0f / float(std::max(1u, source->GetWidth())),
        1.0f / float(std::max(1u, source->GetHeight())), 0, 0);
    g_pRenderFrame->DrawScreenQuadUV(0, 0, 1, 1, true);
    c->SetShaderProgram(nullptr, true, true);
    c->SetTexture(0, nullptr);
    c->SetZEnable(true);
    return true;
}

// ---- god rays ------------------------------------------------------------

CGodRays*& ActiveGodRays() {
    // Set from a successful BeginOcclusion until Compose or Release. A non-null pointer means an
    // occlusion pass is open.
    static CGodRays* active = nullptr;
    return active;
}

CGodRays::~CGodRays() {
    Release();
}

// Creates the full-size occlusion target and two smaller ones. For 1280 by 720 these are 640x360
// and 320x180 in high quality, else 320x180 and 160x90, so the names half and quarter match just
// the first case. The quality setting is read here for the sizes and the radial shader's define;
// changing either takes a new Create.
bool CGodRays::Create() {
    const uint32_t w = g_pRenderFrame ? uint32_t(std::max(1, g_pRenderFrame->width)) : 1;
    const uint32_t h = g_pRenderFrame ? uint32_t(std::max(1, g_pRenderFrame->height)) : 1;
    const uint32_t d1 = V.RT_GodRaysHQ ? 2 : 4, d2 = V.RT_GodRaysHQ ? 4 : 8;
    occlusion = MakeTarget(RTF_ARGB_8, w, h, true, FrameTarget(3));
    half = occlusion ? MakeTarget(RTF_ARGB_8, w / d1, h / d1, false, nullptr) : nullptr;
    quarter = half ? MakeTarget(RTF_ARGB_8, w / d2, h / d2, false, nullptr) : nullptr;
    // Each target is attempted only if the one before it was made, so testing the last covers all
    // three. Release then frees whatever did succeed.
    if (!quarter) {
        DebugPrintf("ERROR : RTGodRays: the targets cannot be made\n");
        Release();
        return false;
    }
    Build(fill, "RenderTarget/GodRays", "", "FillVS", "FillPS");
    fill.GetVSConstant("World", &fillWorld);
    fill.GetVSConstant("WorldViewProj", &fillWVP);
    fill.GetVSConstant("CameraPos", &fillCamera);
    Build(occluder, "RenderTarget/GodRays", "", nullptr, "OccluderPS");
    Build(downSample, "RenderTarget/GodRays", "", nullptr, "DownSample");
    downSample.GetPSConstant("tcDownSampleOffsets", &dsOffsets);
    Build(blur, "RenderTarget/GodRays", "", nullptr, "GaussBlur5x5");
    blur.GetPSConstant("g_avSampleWeights", &blurWeights);
    blur.GetPSConstant("g_avSampleOffsets", &blurOffsets);
    Build(radial, "RenderTarget/GodRays", V.RT_GodRaysHQ ? "HQ;" : "", nullptr, "RadialBlur");
    radial.GetPSConstant("RadialBlurParams", &radialParams);
    Build(finalPass, "RenderTarget/GodRays", "", nullptr, "FinalPass");
    Build(finalMenu, "RenderTarget/GodRays", "MENU;", nullptr, "FinalPass");
    return true;
}

bool CGodRays::Release() {
    // Drops the open pass if it is this object's, so BindOccluder and Compose cannot reach a
    // deleted effect.
    if (ActiveGodRays() == this)
        ActiveGodRays() = nullptr;
    ReleaseProgram(fill);
    DeleteTarget(occlusion);
    DeleteTarget(half);
    DeleteTarget(quarter);
    for (CShaderProgram* p : {&occluder, &downSample, &blur, &radial, &finalPass, &finalMenu})
        ReleaseProgram(*p);
    return true;
}

// Chooses the sun position and opens the occlusion pass. The configured position is used unless
// all three of its coordinates are zero, in which case the sky light's own position stands in.
// Without an enabled sky light there are no rays, even with a configured position.
bool CGodRays::IsActive() {
    const M4D& cam = GetCameraMatrix();
    const V3D P = GetCameraPosition();
    const V3D F(cam.m[8], cam.m[9], cam.m[10]);
    CLuz* sky = FindSkyLight();
    if (!sky || !sky->environment.enabled)
        return false;
    float sun[3] = {V.RT_GodRaysSun[0], V.RT_GodRaysSun[1], V.RT_GodRaysSun[2]};
    if (sun[0] == 0 && sun[1] == 0 && sun[2] == 0) {
        const V3D s = sky->GetWorldPosition();
        sun[0] = s.x;
        sun[1] = s.y;
        sun[2] = s.z;
    }
    bool facing = true;
    // A nonzero angle, in radians, overrides the position with a point near the camera that
    // follows its heading. With forward (0, 0, 1) and angle 0.5 the sun sits at the camera plus
    // (0, 0.48, 0.88). The facing fade is switched off, so the rays keep their full value.
    if (V.RT_GodRaysFixAngle != 0) {
        const float a = V.RT_GodRaysFixAngle;
        sun[0] = P.x + F.x * std::cos(a);
        sun[1] = P.y + std::sin(a);
        sun[2] = P.z + F.z * std::cos(a);
        facing = false;
    }
    return BeginOcclusion(sun[0], sun[1], sun[2], V.RT_GodRaysValue, V.RT_GodRaysExtrude, facing);
}

// Works on the effect in frame slot 48. A true return leaves the occlusion target bound and the
// effect installed as pipeline, so it has to be followed by Compose, which undoes both. The false
// returns come before the pipeline is touched.
bool CGodRays::BeginOcclusion(float x, float y, float z, float value, float extrude, bool facingTest) {
    if (GetRenderFrameVars().RT == 0 || V.RT_GodRays < 1 || !PostFX() || !g_pRenderFrame)
        return false;
    auto* g = static_cast<CGodRays*>(g_pRenderFrame->GetEffect(48));
    CRenderStateCache* c = Cache();
    if (!g || !c || !g->occlusion)
        return false;
    const float sun[3] = {x, y, z};
    ProjectToClip(sun, &g->sunX, &g->sunY);
    g->value = value;
    if (facingTest) {
        const V3D P = GetCameraPosition();
        const M4D& cam = GetCameraMatrix();
        float dx = x - P.x, dy = y - P.y, dz = z - P.z;
        const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
        float dot = 0;
        if (len > 0)
            dot = (dx * cam.m[8] + dy * cam.m[9] + dz * cam.m[10]) / len;
        // Fades the rays as the camera turns from the sun. A cosine of 1 gives the full value,
        // 0.75 gives half, and 0.5 (60 degrees) or less gives 0, which the test below turns into
        // no pass at all. A sun exactly at the camera has cosine 0 here.
        g->value = value * std::max(0.0f, std::min(1.0f, (dot - 0.5f) * 2));
    }
    g->extrude = extrude;
    if (g->value <= 0 || !g->LogName())
        return false;
    g->source = g_pLastRenderTarget;
    // The menu composes within the pair 8 and 9, other frames within 6 and 7.
    g->destination = MenuFrame() ? Other(g->source, 8, 9) : Other(g->source, 6, 7);
    // The rays are added over a picture in a target: a frame drawn straight
    // into the back buffer (no frame targets) has none to read or write.
    if (!g->source || !g->destination)
        return false;
    ResolveIfBound(g->source);
    c->SetDecalBias(false);
    PlainStates(c);
    g->occlusion->Activate(false);
    // Clears the colour alone; depth is not part of this clear.
    c->Clear(D3DCLEAR_TARGET, 0, 1.0f, 0);
    // The previous pipeline is kept so that Compose can put it back.
    g->saved = SetRenderPipeline(g);
    ++RenderStats().pipelineInstalls;
    g->occluderDraws = 0;
    ActiveGodRays() = g;
    return true;
}

void CGodRays::RadialParams(bool menu, float out[4]) const {
    const float m = menu ? 1.0f : GetRenderCoreVars().R_GlobalMult;
    out[0] = (sunX + 1) / 2;
    out[1] = 1 - (sunY + 1) / 2;
    out[2] = m != 0 ? value / m : value;
    out[3] = extrude * (V.RT_GodRaysHQ ? 0.0125f : 0.05f);
}

// Has an effect only while an occlusion pass is open; otherwise the bound program stays as it was.
void CGodRays::BindOccluder() {
    if (CGodRays* g = ActiveGodRays())
        if (Cache())
            Cache()->SetShaderProgram(&g->occluder, true, true);
}

// Closes the pass that BeginOcclusion opened and adds the rays to the picture. The rectangle
// serves as both screen area and texture area in each step. Returns false when no pass is open, so
// a stray call draws nothing.
bool CGodRays::Compose(float x0, float y0, float x1, float y1) {
    CGodRays* g = ActiveGodRays();
    CRenderStateCache* c = Cache();
    if (!g || !c || !g_pRenderFrame)
        return false;
    // The pipeline goes back first, so that nothing drawn from here on is taken for an occluder.
    SetRenderPipeline(g->saved);
    ActiveGodRays() = nullptr;
    g->occlusion->Resolve();
    c->SetStencilEnable(false);
    c->SetDecalBias(false);
    PlainStates(c);
    const bool menu = MenuFrame();
    // Clamping repeats the edge texel for taps beyond the picture, while border addressing returns
    // the border colour there.
    const uint32_t address = menu ? D3DTADDRESS_CLAMP : D3DTADDRESS_BORDER;
    auto quad = [&] { g_pRenderFrame->DrawScreenQuad(x0, y0, x1, y1, x0, y0, x1, y1, true, 0xFFFFFFFFu); };
    // Room for 16 vectors in each array; the down-sample sends 4 offsets and the Gaussian 13
    // offsets and 13 weights.
    float offsets[16 * 4] = {};
    float weights[16 * 4] = {};
    // Down-sample.
    g->half->Activate(false);
    Sampler(c, 0, g->occlusion, address, D3DTEXF_POINT);
    c->SetShaderProgram(&g->downSample, true, true);
    GetSampleOffsets2x2(float(g->occlusion->GetWidth()), float(g->occlusion->GetHeight()), offsets);
    if (g->dsOffsets.stage)
        SetShaderConstantVectors(g->dsOffsets, offsets, 4);
    quad();
    g->half->Resolve();
    // Blur.
    g->quarter->Activate(false);
    Sampler(c, 0, g->half, address, D3DTEXF_POINT);
    c->SetShaderProgram(&g->blur, true, true);
    GetGaussianKernel(13, float(g->half->GetWidth()), float(g->half->GetHeight()), offsets, weights,
                      GetHDRVars().RT_HDRGaussMultiplier, GetHDRVars().RT_HDRGaussMean);
    if (g->blurOffsets.stage)
        SetShaderConstantVectors(g->blurOffsets, offsets, 13);
    if (g->blurWeights.stage)
        SetShaderConstantVectors(g->blurWeights, weights, 13);
    quad();
    g->quarter->Resolve();
    // Radial.
    g->half->Activate(false);
    // The half target is drawn a second time here. Its first content is no longer needed, since
    // the quarter target now holds the blurred copy being read.
    Sampler(c, 0, g->quarter, address, D3DTEXF_LINEAR);
    c->SetShaderProgram(&g->radial, true, true);
    float params[4];
    g->RadialParams(menu, params);
    if (g->radialParams.stage)
        SetShaderConstantVector(g->radialParams, params);
    quad();
    g->half->Resolve();
    // Final.
    if (g->destination)
        g->destination->Activate(false);
    // The final pass reads the untouched picture on stage 1 and the rays on stage 0. The source is
    // sampled by point and the smaller ray target is filtered as it is enlarged.
    Sampler(c, 1, g->source, D3DTADDRESS_CLAMP, D3DTEXF_POINT);
    Sampler(c, 0, g->half, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR);
    c->SetShaderProgram(menu ? &g->finalMenu : &g->finalPass, true, true);
    quad();
    Unbind(c, 2);
    c->SetShaderProgram(nullptr, true, true);
    c->SetZEnable(true);
    // The menu's rays and the level's are told apart: the menu composes first.
    static bool s_logged[2] = {false, false};
    if (!s_logged[menu ? 1 : 0]) {
        s_logged[menu ? 1 : 0] = true;
        DebugPrintf("RTGodRays: first %srays composed from the sun at (%.2f, %.2f), value %.2f\n", menu ? "menu " : "",
                    double(params[0]), double(params[1]), double(g->value));
    }
    // An empty occlusion target composes no rays: the first pass that drew
    // into it is worth telling apart.
    static bool s_occluded = false;
    if (!menu && !s_occluded && g->occluderDraws > 0) {
        s_occluded = true;
        DebugPrintf("RTGodRays: first occluders drawn (%d draws)\n", g->occluderDraws);
    }
    return true;
}

// Composes over the whole screen the pass that IsActive opened. Compose itself takes a rectangle,
// for callers that cover less.
bool CGodRays::Render() {
    return Compose(0, 0, 1, 1);
}

void CGodRays::SetMaterial(CMaterial* material) {
    if (Cache())
        Cache()->SetShaderProgram(&fill, true, true);
    // The shining geometry shines in its own picture's colour: a dim night
    // sky must not flood the frame as if it were a white one.
    CMapaMat* diffuse = nullptr;
    if (material) {
        diffuse = material->maps[MAT_SLOT_DIFFUSE];
        // For self-illuminating materials the map in parameter 1 replaces the diffuse one,
        // provided the parameter is a map, has a name and its texture was not reported missing.
        // Otherwise the diffuse map stays.
        if (material->shaderType == SHADER_TYPE_SELFILUM && material->shaderData) {
            Render::CMatParam* p = material->shaderData->GetParam(1);
            if (p && p->GetType() == Render::MATPARAM_MAPAMAT) {
                CMapaMat* map = &static_cast<Render::CMatParamMapaMat*>(p)->map;
                if (map->name.c_str() && *map->name.c_str() && map->state != CMapaMat::STATE_NOT_FOUND)
                    diffuse = map;
            }
        }
    }
    SetMaterialTextureStage(0, diffuse);
}

void CGodRays::ApplyTransforms() {
    // Counted per transform setup, so Compose can log the first pass that had occluders.
    ++occluderDraws;
    SetShaderTransformConstants(&fill, &fillWorld, nullptr, nullptr, &fillWVP, &fillCamera);
}

// ---- depth of field ------------------------------------------------------

void StepDOFInterpolators(float t) {
    // The bounds limit one call to at most a second's worth of movement after a stall, and let a
    // move advance even when the elapsed time is 0.
    t = std::max(0.0001f, std::min(1.0f, t));
    Step(V.RT_DOFNearDist, V.RT_DOFNearDistTo, V.RT_DOFNearDistStep, t);
    Step(V.RT_DOFNearRange, V.RT_DOFNearRangeTo, V.RT_DOFNearRangeStep, t);
    Step(V.RT_DOFFarDist, V.RT_DOFFarDistTo, V.RT_DOFFarDistStep, t);
    Step(V.RT_DOFFarRange, V.RT_DOFFarRangeTo, V.RT_DOFFarRangeStep, t);
}

// Gives the far range, its inverse, the near range and its inverse. The near range cannot exceed
// the near distance: distance 3 and range 5 give 3 and 0.333. The floor of 0.001 keeps the
// inverses at 1000 or below.
void DOFRanges(float out[4]) {
    const float far = V.RT_DOFFarRange > 0.001f ? V.RT_DOFFarRange : 0.001f;
    const float near = std::max(0.001f, std::min(V.RT_DOFNearDist, V.RT_DOFNearRange));
    out[0] = far;
    out[1] = 1 / far;
    out[2] = near;
    out[3] = 1 / near;
}

CDepthOfField::~CDepthOfField() {
    Release();
}

bool CDepthOfField::Create() {
    // Release tests the same condition. While the device keeps its objects the program is neither
    // released nor rebuilt, so the two tests have to stay in step.
    if (DeviceKeepsObjects())
        return true;
    Build(program, "RenderTarget/DepthOfField", "", "mainVS", "mainPS");
    for (int i = 0; i < 10; ++i)
        program.GetPSConstant(kDOFConstants[i], &handles[i]);
    return true;
}

bool CDepthOfField::Release() {
    if (!DeviceKeepsObjects())
        ReleaseProgram(program);
    return true;
}

// Like the other passes here, stores its targets for Render. An amount of 0 counts as off, which
// saves a full-screen copy that would change nothing.
bool CDepthOfField::IsActive() {
    if (V.RT_DOF == 0 || V.RT_DOFValue <= 0 || !HasGBuffer() || !PostFX() || !LogName())
        return false;
    source = CurrentTarget();
    destination = Other(source, 8, 9);
    ResolveIfBound(source);
    return source && destination;
}

bool CDepthOfField::Render() {
    CRenderStateCache* c = Cache();
    if (!c || !g_pRenderFrame || !destination)
        return true;
    ResetDrawState();
    PlainStates(c);
    // The interpolators move as part of drawing, before any distance is read, so the constants
    // below already hold this frame's values. On a frame where the pass is inactive this call does
    // not happen.
    StepDOFInterpolators(RenderClock().elapsed);
    destination->Activate(false);
    c->SetShaderProgram(&program, true, true);
    float r[4];
    DOFRanges(r);
    Vec(handles[0], RenderMultiplier, RenderMultiplier, RenderMultiplier, RenderMultiplier);
    if (handles[1].stage)
        SetShaderConstantVector(handles[1], DepthPlanesVector());
    Vec(handles[2], V.RT_DOFValue, V.RT_DOFValue, V.RT_DOFValue, V.RT_DOFValue);
    Vec(handles[3], V.RT_DOFFarDist, V.RT_DOFFarDist, V.RT_DOFFarDist, V.RT_DOFFarDist);
    Vec(handles[4], r[0], r[0], r[0], r[0]);
    Vec(handles[5], r[1], r[1], r[1], r[1]);
    Vec(handles[6], V.RT_DOFNearDist, V.RT_DOFNearDist, V.RT_DOFNearDist, V.RT_DOFNearDist);
    Vec(handles[7], r[2], r[2], r[2], r[2]);
    Vec(handles[8], r[3], r[3], r[3], r[3]);
    Vec(handles[9], 1.0f / float(std::max(1u, source->GetWidth())), 1.0f / float(std::max(1u, source->GetHeight())));
    // Stage 1 takes the blurred copy that CSceneBlur::Render made earlier in the frame. Without
    // that effect the stage is cleared.
    CSceneBlur* blur = GetSceneBlur();
    Sampler(c, 0, source, D3DTADDRESS_CLAMP, D3DTEXF_POINT);
    Sampler(c, 1, blur ? blur->quarter : nullptr, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR);
    Sampler(c, 2, GBufferDepth(), D3DTADDRESS_CLAMP, D3DTEXF_POINT);
    g_pRenderFrame->DrawScreenQuadUV(0, 0, 1, 1, false);
    c->SetShaderProgram(nullptr, true, true);
    ResetDrawState();
    UpdateTextureFilters();
    c->SetZEnable(true);
    Unbind(c, 3);
    return true;
}

// ---- focus ---------------------------------------------------------------

void FocusPoint(float out[4]) {
    // A point within 0.01 of the origin on all three axes counts as unset and the player's
    // position takes its place. The fourth value, the radius, is kept in both cases.
    out[0] = V.RT_FocusPoint[0];
    out[1] = V.RT_FocusPoint[1];
    out[2] = V.RT_FocusPoint[2];
    out[3] = V.RT_FocusPoint[3];
    if (std::fabs(out[0]) < 0.01f && std::fabs(out[1]) < 0.01f && std::fabs(out[2]) < 0.01f) {
        const float* player = GetSceneSettingVars().VegetationCharPos;
        out[0] = player[0];
        out[1] = player[1];
        out[2] = player[2];
    }
}

CFocus::~CFocus() {
    Release();
}

// Three vertex programs share one pixel program. The indexes of wvp (0 plain, 1 skinned, 2 fixed)
// are the ones ApplyTransforms selects by.
bool CFocus::Create() {
    Build(fillPlain, "RenderTarget/Focus", "", "FillVS", nullptr);
    Build(fillSkinned, "RenderTarget/Focus", "SKINNING;", "FillVS", nullptr);
    Build(fillFixed, "RenderTarget/Focus", "FIXED;", "FillVS", nullptr);
    fillPlain.GetVSConstant("WorldViewProj", &wvp[0]);
    fillSkinned.GetVSConstant("WorldViewProj", &wvp[1]);
    fillFixed.GetVSConstant("WorldViewProj", &wvp[2]);
    fillSkinned.GetVSConstant("Bones", &bonesHandle);
    Build(fillPixel, "RenderTarget/Focus", "", nullptr, "FillPS");
    Build(composite, "RenderTarget/Focus", "", "FocusVS", "FocusPS");
    composite.GetPSConstant("DepthPlanes", &depthPlanes);
    composite.GetPSConstant("matViewProjectionInv", &viewProjInv);
    composite.GetPSConstant("CurrentViewProj", &currentViewProj);
    composite.GetPSConstant("LastViewProj", &lastViewProj);
    composite.GetPSConstant("g_Value", &gValue);
    composite.GetPSConstant("FocusPoint", &focusPoint);
    composite.GetPSConstant("RenderMult", &renderMult);
    return true;
}

bool CFocus::Release() {
    // Ends a mask pass that is still open, so the renderer does not keep calling into this effect.
    // Testing current as well covers a pass whose previous pipeline was null.
    if (saved || current) {
        SetRenderPipeline(saved);
        saved = nullptr;
    }
    current = nullptr;
    for (CShaderProgram* p : {&fillPlain, &fillSkinned, &fillFixed, &fillPixel, &composite})
        ReleaseProgram(*p);
    return true;
}

// A true return opens the mask pass: the mask is bound and this object is the pipeline. The
// focused models are drawn next, and Render then closes the pass.
bool CFocus::IsActive() {
    CRenderStateCache* c = Cache();
    if (V.RT_Focus == 0 || GetRenderFrameVars().RT == 0 || V.RT_FocusValue <= 0 || !PostFX() || !c || !LogName())
        return false;
    CRenderTarget* mask = FrameTarget(10);
    source = CurrentTarget();
    destination = Other(source, 8, 9);
    ResolveIfBound(source);
    // The composite blurs by the G-buffer's depth: without one (RT_GBuffer 0)
    // every pixel would read depth zero and blur.
    if (!mask || !source || !destination || !GBufferDepth())
        return false;
    mask->Activate(true);
    c->Clear(D3DCLEAR_TARGET, 0, 1.0f, 0);
    c->SetZEnable(true);
    // With EQUAL and depth writes off, a pixel is marked only where its depth matches what the
    // depth surface already holds, so hidden parts of a focused model leave no mark. That is also
    // why the clear above leaves depth alone.
    c->SetZFunc(D3DCMP_EQUAL);
    c->SetZWriteEnable(false);
    c->SetAlphaTestEnable(false);
    c->SetAlphaBlendEnable(false);
    c->SetColorWriteMask(true, true, true, true);
    // Both faces are drawn into the mask; Render sets the cull mode back.
    c->SetCullMode(D3DCULL_NONE);
    saved = SetRenderPipeline(this);
    ++RenderStats().pipelineInstalls;
    maskParts = 0;
    return true;
}

// Filters the mask pass: a model is let through only if it carries model effect 11. The accepted
// parts are counted for the log line in Render.
bool CFocus::AcceptMaterial() {
    const sModelRenderRecord* r = g_pCurrentModelRecord;
    auto* model = r ? static_cast<CModelo*>(r->model) : nullptr;
    const bool focused = model && model->GetModelFX(11) != nullptr;
    if (focused)
        ++maskParts;
    return focused;
}

// Flag 0x40000 selects the plain vertex program and its absence the fixed one; flag 0x1000 turns
// the decal bias on. The stages are bound separately because the pixel program is shared.
void CFocus::SetMaterial(CMaterial* material) {
    CRenderStateCache* c = Cache();
    if (!c || !material)
        return;
    current = (material->flags & 0x40000) ? &fillPlain : &fillFixed;
    c->SetDecalBias((material->flags & 0x1000) != 0);
    c->SetShaderProgram(current, true, false);
    c->SetShaderProgram(&fillPixel, false, true);
}

// Has to run between SetMaterial and ApplyTransforms. It replaces the plain program with the
// skinned one when there are bones and R_UseSkin is 2; a material on the fixed program stays
// there, whatever bones are passed.
void CFocus::SetObjectConstants(int boneCount, const float* bones) {
    if (boneCount <= 0 || !bones || current != &fillPlain || GetRenderPipelineVars().R_UseSkin != 2)
        return;
    current = &fillSkinned;
    if (Cache())
        Cache()->SetShaderProgram(current, true, false);
    SetShaderBoneConstants(current, bonesHandle, boneCount, bones);
}

void CFocus::ApplyTransforms() {
    if (!current)
        return;
    // The handle has to match the program in use, because each variant was looked up separately.
    const CShaderConstant* h = current == &fillPlain ? &wvp[0] : current == &fillSkinned ? &wvp[1] : &wvp[2];
    SetShaderTransformConstants(current, nullptr, nullptr, nullptr, h, nullptr);
}

bool CFocus::Render() {
    CRenderStateCache* c = Cache();
    CRenderTarget* mask = FrameTarget(10);
    // The pipeline is restored before the early return, so a pass opened by IsActive is closed
    // even when nothing can be composed.
    SetRenderPipeline(saved);
    saved = nullptr;
    current = nullptr;
    if (!c || !g_pRenderFrame || !mask || !destination)
        return true;
    mask->Resolve();
    destination->Activate(false);
    c->SetDecalBias(false);
    PlainStates(c);
    CSceneBlur* blur = GetSceneBlur();
    Sampler(c, 0, mask, D3DTADDRESS_CLAMP, D3DTEXF_POINT);
    Sampler(c, 1, source, D3DTADDRESS_CLAMP, D3DTEXF_POINT);
    Sampler(c, 2, GBufferDepth(), D3DTADDRESS_CLAMP, D3DTEXF_POINT);
    Sampler(c, 3, blur ? blur->quarter : nullptr, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR);
    c->SetShaderProgram(&composite, true, true);
    if (depthPlanes.stage)
        SetShaderConstantVector(depthPlanes, DepthPlanesVector());
    if (viewProjInv.stage)
        SetShaderConstantMatrix(viewProjInv, c->Transform(RT_INVVIEWPROJ).m);
    // Works on a copy of the projection with its x and y scales set to 1, which takes the field of
    // view and aspect ratio out of both matrices below. The real projection is not changed.
    M4D proj = GetProjectionMatrix();
    proj.m[0] = 1;
    proj.m[5] = 1;
    M4D view = GetViewMatrix();
    M4D cur;
    M4DMultiply(view, &cur, proj);
    // The current matrix is already built, so the shake affects the last one alone and the two
    // differ by nothing else. Each translation moves by up to r either way: r 0.1 and a NextUnit
    // of 0.75 add 0.05. With r 0 the matrices are equal.
    const float r = V.RT_FocusMovRand;
    for (int i = 12; i < 15; ++i)
        view.m[i] += -r + jitter.NextUnit() * 2 * r;
    M4D last;
    M4DMultiply(view, &last, proj);
    std::copy(cur.m, cur.m + 16, currentView);
    std::copy(last.m, last.m + 16, lastView);
    if (currentViewProj.stage)
        SetShaderConstantMatrix(currentViewProj, cur.m);
    if (lastViewProj.stage)
        SetShaderConstantMatrix(lastViewProj, last.m);
    Vec(gValue, V.RT_FocusValue, V.RT_FocusValue, V.RT_FocusValue, V.RT_FocusValue);
    float fp[4];
    FocusPoint(fp);
    Vec(focusPoint, fp[0], fp[1], fp[2], fp[3]);
    Vec(renderMult, RenderMultiplier, RenderMultiplier, RenderMultiplier, RenderMultiplier);
    g_pRenderFrame->DrawScreenQuadUV(0, 0, 1, 1, true);
    static bool s_logged = false;
    if (!s_logged) {
        s_logged = true;
        DebugPrintf("RTFocus: first composite, value %.2f, %d focus part(s) in the mask\n", double(V.RT_FocusValue),
                    maskParts);
    }
    Unbind(c, 4);
    c->SetShaderProgram(nullptr, true, true);
    c->SetZEnable(true);
    c->SetCullMode(D3DCULL_CCW);
    return true;
}

// ---- fog -----------------------------------------------------------------

CFog::~CFog() {
    Release();
}

bool CFog::Create() {
    Build(program, "RenderTarget/Fog", "", "mainVS", "mainPS");
    for (int i = 0; i < 13; ++i)
        program.GetPSConstant(kFogConstants[i], &handles[i]);
    // The inverse view-projection is wanted by both stages, so it has a second handle beside
    // handles[11].
    program.GetVSConstant(kFogConstants[11], &cornerMatrix);
    return true;
}

bool CFog::Release() {
    ReleaseProgram(program);
    return true;
}

// Needs the G-buffer, since the fog is computed from its depth. A density value of 0 or less
// counts as off.
bool CFog::IsActive() {
    if (V.RT_Fog == 0 || V.RT_VFogValue <= 0 || !HasGBuffer() || !PostFX() || !LogName())
        return false;
    source = CurrentTarget();
    destination = Other(source, 8, 9);
    ResolveIfBound(source);
    return source && destination;
}

bool CFog::Render() {
    CRenderStateCache* c = Cache();
    if (!c || !g_pRenderFrame || !destination)
        return true;
    ResetDrawState();
    PlainStates(c);
    destination->Activate(false);
    c->SetShaderProgram(&program, true, true);
    Vec(handles[0], RenderMultiplier, RenderMultiplier, RenderMultiplier, RenderMultiplier);
    if (handles[1].stage)
        SetShaderConstantVector(handles[1], DepthPlanesVector());
    // The fourth component is zeroed in the shared settings themselves, so a value given there
    // through the variables is lost once the fog draws.
    V.RT_VFogColor[3] = 0;
    V.RT_VFogHorizonColor[3] = 0;
    // The floor keeps the inverses finite: a distance of 200 gives 0.005, while 0 is raised to
    // 0.001 and gives 1000.
    const float d = V.RT_VFogDistance > 0.001f ? V.RT_VFogDistance : 0.001f;
    const float r = V.RT_VFogRange > 0.001f ? V.RT_VFogRange : 0.001f;
    Vec(handles[2], d, d, d, d);
    Vec(handles[3], 1 / d, 1 / d, 1 / d, 1 / d);
    Vec(handles[4], r, r, r, r);
    Vec(handles[5], 1 / r, 1 / r, 1 / r, 1 / r);
    Vec(handles[6], V.RT_VFogValue, V.RT_VFogValue, V.RT_VFogValue, V.RT_VFogValue);
    Vec(handles[7], V.RT_VFogHorizon, V.RT_VFogHorizon, V.RT_VFogHorizon, V.RT_VFogHorizon);
    Vec(handles[8], V.RT_VFogOffset, V.RT_VFogOffset, V.RT_VFogOffset, V.RT_VFogOffset);
    if (handles[9].stage)
        SetShaderConstantVector(handles[9], V.RT_VFogColor);
    if (handles[10].stage)
        SetShaderConstantVector(handles[10], V.RT_VFogHorizonColor);
    if (handles[11].stage)
        SetShaderConstantMatrix(handles[11], c->Transform(RT_INVVIEWPROJ).m);
    if (cornerMatrix.stage)
        SetShaderConstantMatrix(cornerMatrix, c->Transform(RT_INVVIEWPROJ).m);
    const V3D cam = GetCameraPosition();
    Vec(handles[12], cam.x, cam.y, cam.z, 0);
    Sampler(c, 0, source, D3DTADDRESS_CLAMP, D3DTEXF_POINT);
    // Depth goes on stage 2 and stage 1 is not set here; the closing Unbind clears stages 0 to 2.
    Sampler(c, 2, GBufferDepth(), D3DTADDRESS_CLAMP, D3DTEXF_POINT);
    g_pRenderFrame->DrawScreenQuadUV(0, 0, 1, 1, false);
    c->SetShaderProgram(nullptr, true, true);
    ResetDrawState();
    UpdateTextureFilters();
    c->SetZEnable(true);
    Unbind(c, 3);
    return true;
}

// ---- scene blur ----------------------------------------------------------

void SceneBlurBase(int width, int height, int* w, int* h) {
    *w = std::min(1280, width / 8 * 8);
    *h = std::min(720, height / 8 * 8);
}

// Returns null when there is no frame or slot 37 is empty, so the passes that sample the quarter
// copy test for it.
CSceneBlur* GetSceneBlur() {
    return g_pRenderFrame ? static_cast<CSceneBlur*>(g_pRenderFrame->GetEffect(37)) : nullptr;
}

CSceneBlur::~CSceneBlur() {
    Release();
}

bool CSceneBlur::Create() {
    Build(downScale, "RenderTarget/SceneBlur", "", nullptr, "DownScale2x2");
    downScale.GetPSConstant("g_vTexelSize", &dsTexel);
    Build(blur, "RenderTarget/SceneBlur", "", nullptr, "GaussBlur5x5");
    blur.GetPSConstant("g_avSampleWeights", &blurWeights);
    CRenderTarget* t8 = FrameTarget(8);
    // The base is the target size rounded down to a multiple of 8 and capped at 1280 by 720. A
    // 1366 by 768 target gives 1280 by 720, hence copies of 640x360 and 320x180. With no target 8
    // the base is 8 by 8.
    SceneBlurBase(t8 ? int(t8->GetWidth()) : 8, t8 ? int(t8->GetHeight()) : 8, &baseWidth, &baseHeight);
    half = MakeTarget(SceneFormat(), uint32_t(baseWidth / 2), uint32_t(baseHeight / 2), false, nullptr);
    quarter =
        half ? MakeTarget(SceneFormat(), uint32_t(baseWidth / 4), uint32_t(baseHeight / 4), false, nullptr) : nullptr;
    if (!quarter) {
        DebugPrintf("ERROR : RTSceneBlur: the blur targets cannot be made\n");
        DeleteTarget(half);
        return false;
    }
    return true;
}

bool CSceneBlur::Release() {
    DeleteTarget(half);
    DeleteTarget(quarter);
    ReleaseProgram(downScale);
    ReleaseProgram(blur);
    return true;
}

// Runs only if depth of field or focus is switched on with a value above 0, as those are the
// passes here that read the result. It needs a source but no destination, because it does not
// replace the picture.
bool CSceneBlur::IsActive() {
    const bool dof = V.RT_DOF != 0 && V.RT_DOFValue > 0;
    const bool focus = V.RT_Focus != 0 && V.RT_FocusValue > 0;
    if (V.RT_SceneBlur == 0 || GetRenderFrameVars().RT == 0 || !PostFX() || !(dof || focus) || !LogName())
        return false;
    source = CurrentTarget();
    ResolveIfBound(source);
    return source != nullptr;
}

bool CSceneBlur::Render() {
    CRenderStateCache* c = Cache();
    if (!c || !g_pRenderFrame || !source || !half || !quarter)
        return true;
    // Queued draws still belong to the picture, so they are issued before the target changes and
    // the picture is read.
    FlushQueuedDraws();
    ResetDrawState();
    PlainStates(c);
    float uv[4];
    float weights[16 * 4] = {};
    c->SetShaderProgram(&downScale, true, true);
    ComputeCopyUVRect(source, nullptr, half, nullptr, uv);
    // The programs place their taps in texels of the picture they read.
    Vec(dsTexel, 1 / float(source->GetWidth()), 1 / float(source->GetHeight()));
    half->Activate(false);
    Sampler(c, 0, source, D3DTADDRESS_CLAMP, D3DTEXF_POINT);
    g_pRenderFrame->DrawScreenQuadUV(uv[0], uv[1], uv[2], uv[3], true);
    half->Resolve();
    quarter->Activate(false);
    ComputeCopyUVRect(half, nullptr, quarter, nullptr, uv);
    c->SetShaderProgram(&blur, true, true);
    // Its taps are whole texels of the half-size copy apart: a base size a
    // multiple of 8 leaves the copy's sides even.
    GetGaussianKernel(13, float(half->GetWidth()) / 2, float(half->GetHeight()) / 2, nullptr, weights, 1,
                      V.RT_SceneBlurScale);
    // The offsets argument above was null, so weights are all that is computed and sent.
    if (blurWeights.stage)
        SetShaderConstantVectors(blurWeights, weights, 13);
    Sampler(c, 0, half, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR);
    g_pRenderFrame->DrawScreenQuadUV(uv[0], uv[1], uv[2], uv[3], true);
    quarter->Resolve();
    ResetDrawState();
    UpdateTextureFilters();
    c->SetZEnable(true);
    c->SetShaderProgram(nullptr, true, true);
    c->SetTexture(0, nullptr);
    // The blurred copies are side pictures for the depth of field and the
    // focus: the frame's picture is still the source, also for a frame
    // without those passes (no G-buffer) that goes on to the HDR chain.
    g_pCurrentRenderTarget = g_pLastRenderTarget = source;
    return true;
}

// ---- radial blur and eagle view ------------------------------------------

void RadialBlurPivot(float out[2]) {
    // A screen pivot with both coordinates at 0 or more is used as given. If either is negative
    // the world pivot is projected instead: clip (0.5, 0.5) becomes (0.75, 0.25). Pivots off the
    // screen are held at its edge.
    const ScreenEffectValues& s = GetScreenEffectValues();
    out[0] = s.RT_RadialBlurPivot2D[0];
    out[1] = s.RT_RadialBlurPivot2D[1];
    if (out[0] < 0 || out[1] < 0) {
        float x, y;
        ProjectToClip(s.RT_RadialBlurPivot, &x, &y);
        out[0] = std::max(0.0f, std::min(1.0f, (x + 1) * 0.5f));
        out[1] = std::max(0.0f, std::min(1.0f, 1 - (y + 1) * 0.5f));
    }
}

namespace {
// Late passes read the last target and write the other of 6 and 7.
bool LateSources(CRenderTarget** source, CRenderTarget** destination) {
    *source = g_pLastRenderTarget;
    *destination = Other(*source, 6, 7);
    // Both must exist; a frame drawn without targets has no picture to read, and the effect stays
    // inactive.
    return *source && *destination;
}
// Common start of the two late passes. The flush comes first so that pending draws land in the
// source before it is resolved and read. The program is left bound for the caller, which sets the
// constants, draws and unbinds it.
void LateBegin(CRenderStateCache* c, CRenderTarget* source, CRenderTarget* destination, CShaderProgram* p) {
    FlushQueuedDraws();
    ResetDrawState();
    ResolveIfBound(source);
    destination->Activate(false);
    c->SetZEnable(false);
    c->SetZWriteEnable(false);
    c->SetZFunc(D3DCMP_ALWAYS);
    c->SetAlphaTestEnable(false);
    c->SetAlphaBlendEnable(false);
    c->SetColorWriteMask(true, true, true, true);
    Sampler(c, 0, source, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR);
    c->SetShaderProgram(p, true, true);
}
} // namespace

CRadialBlur::~CRadialBlur() {
    Release();
}

bool CRadialBlur::Create() {
    Build(program, "RenderTarget/RadialBlur", "", nullptr, "RadialBlur");
    program.GetPSConstant("g_Value", &gValue);
    program.GetPSConstant("g_Off", &gOff);
    program.GetPSConstant("g_Scale", &gScale);
    program.GetPSConstant("Pivot", &pivot);
    program.GetPSConstant("Color", &colour);
    return true;
}

bool CRadialBlur::Release() {
    ReleaseProgram(program);
    return true;
}

// Two switches have to agree: the setting enables the effect, and the strength in the screen
// effect values starts it when above 0.
bool CRadialBlur::IsActive() {
    if (V.RT_RadialBlur < 1 || GetScreenEffectValues().RT_RadialBlurValue <= 0)
        return false;
    return LateSources(&source, &destination);
}

bool CRadialBlur::Render() {
    CRenderStateCache* c = Cache();
    if (!c || !g_pRenderFrame || !source || !destination)
        return true;
    LateBegin(c, source, destination, &program);
    const ScreenEffectValues& s = GetScreenEffectValues();
    SetShaderConstantFloat(gValue, s.RT_RadialBlurValue);
    SetShaderConstantFloat(gOff, V.RT_RadialBlurOff);
    SetShaderConstantFloat(gScale, V.RT_RadialBlurScale);
    if (colour.stage)
        SetShaderConstantVector(colour, V.RT_RadialBlurColor);
    // The pivot used is kept in a member, and the world pivot is recorded beside it only when it
    // was the one projected.
    RadialBlurPivot(screenPivot);
    if (s.RT_RadialBlurPivot2D[0] < 0 || s.RT_RadialBlurPivot2D[1] < 0)
        std::copy(s.RT_RadialBlurPivot, s.RT_RadialBlurPivot + 3, worldPivot);
    Vec(pivot, screenPivot[0], screenPivot[1]);
    g_pRenderFrame->DrawScreenQuadUV(0, 0, 1, 1, true);
    c->SetShaderProgram(nullptr, true, true);
    static bool s_logged = false;
    if (!s_logged) {
        s_logged = true;
        DebugPrintf("RTRadialBlur: first blur about (%.2f, %.2f), value %.2f\n", double(screenPivot[0]),
                    double(screenPivot[1]), double(s.RT_RadialBlurValue));
    }
    return true;
}

CEagleView::~CEagleView() {
    Release();
}

bool CEagleView::Create() {
    Build(program, "RenderTarget/EagleView", "", nullptr, "mainPS");
    program.GetPSConstant("g_Value", &gValue);
    program.GetPSConstant("g_Color", &gColour);
    return true;
}

bool CEagleView::Release() {
    ReleaseProgram(program);
    return true;
}

bool CEagleView::IsActive() {
    // The on switch is in the scene settings and the strength in the screen effect values; the
    // colour alone comes from this file's settings.
    if (GetSceneSettingVars().RT_EagleView < 1 || GetScreenEffectValues().RT_EagleViewValue <= 0)
        return false;
    return LateSources(&source, &destination);
}

bool CEagleView::Render() {
    CRenderStateCache* c = Cache();
    if (!c || !g_pRenderFrame || !source || !destination)
        return true;
    // Binds the program before the constants are set and leaves the source on stage 0, where the
    // quad below reads it.
    LateBegin(c, source, destination, &program);
    SetShaderConstantFloat(gValue, GetScreenEffectValues().RT_EagleViewValue);
    if (gColour.stage)
        SetShaderConstantVector(gColour, V.RT_EagleViewColor);
    g_pRenderFrame->DrawScreenQuadUV(0, 0, 1, 1, true);
    c->SetShaderProgram(nullptr, true, true);
    return true;
}

} // namespace RT

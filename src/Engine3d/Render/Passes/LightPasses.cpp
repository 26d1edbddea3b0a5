/*
 * Draws the active lights of a frame one after another. RenderSkyLights resets the shadow effects
 * and draws the sky light's shadow into slot 1; RenderLightPasses then calls RenderLightPass for
 * each selected light, which draws the self-shadows, the light's own shadow in slot 0, the
 * deferred lighting and the volumetric slices. The sky shadow is only bound there, not drawn, so
 * RenderSkyLights has to come first. The light being drawn is published in CurrentLightPass, where
 * RenderModelSelfShadow finds it again, and is cleared after each light. The query functions at
 * the end keep one GPU query per light index.
 */
#include "Engine3d/Render/Passes/LightPasses.h"

#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/GpuQuery.h"
#include "Engine3d/Render/MapBuildServices.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/Passes/BlendCodes.h"
#include "Engine3d/Render/Passes/DeferredLighting.h"
#include "Engine3d/Render/Passes/ShadowMap.h"
#include "Engine3d/Render/Passes/ShadowVolume.h"
#include "Engine3d/Render/Passes/VolumetricLighting.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderEffect.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/RenderTarget.h"
#include "Engine3d/Render/SceneFrameState.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/d3d9/Direct3D.h"

#include <algorithm>
#include <cmath>

namespace {

LightPassVars V;
// V holds the live values and VD the initial ones that each variable is registered with. Both must
// stay above the registrations, whose constructors take their addresses.
LightPassVars VD;
#define LP_INT(name, flags, text) cIGvar name##Gvar(#name, &V.name, &VD.name, flags, text)
#define LP_FLOAT(name, flags, text) cFGvar name##Gvar(#name, &V.name, &VD.name, flags, text)
LP_INT(R_SkyLightOnly, 0, "Select Sky Light Only");
LP_INT(R_LightScissor, 0, "Light Scissor");
LP_INT(R_LightDepthBounds, 0, "Light Depth Bounds");
LP_INT(R_LightClip, 0, "Light Clip Planes (0-None / 1-Only Depth / 2-BBox)");
LP_INT(R_LightCull, 0, "Light cull face (0/1/2)");
LP_INT(R_LightConditional, 0, "Light Conditional Rendering");
LP_INT(R_LightStencil, 0, "Light Stencil Mask");
LP_INT(R_LightSphereDiv, 0, "Light Sphere Divisions (4...15)");
LP_INT(R_Deferred, 0, "Render Deferred");
LP_INT(R_LightSelfShadow, 0, "Render Light self shadows (0/1/2)");
LP_INT(R_ShadowVolumes, 0, "Enable shadow volumes");
LP_INT(R_SkyLight, 0, "Sky Light");
LP_INT(R_SkyLightSelf, 0, "Sky Light Self Projected Shadows");
LP_FLOAT(R_SkyLightMult, 0, "Sky Light Mult");
LP_FLOAT(R_SkyLightMultCustom, 0, "SkyLightMult custom mult");
LP_INT(R_LightPrecalc, 0, "Use Light Precalc (0/1)");
LP_INT(R_LightAttDist, 0, "Force Light attenuation distance");
#undef LP_INT
#undef LP_FLOAT
LightPassSelection kSelectionDefaults;
cIGvar OneLightGvar("R_OneLight", &GetLightPassSelection().R_OneLight, &kSelectionDefaults.R_OneLight, 0,
                    "Select one light pass #n");
cIGvar SkipLightGvar("R_SkipLight", &GetLightPassSelection().R_SkipLight, &kSelectionDefaults.R_SkipLight, 0,
                     "Skip light pass #n");

// Owned here: null until CreateLightQueries builds kLightQueryCount entries, and null again after
// DestroyLightQueries.
CGpuQuery** g_queries = nullptr;
// Called before each volumetric slice when set; while it is null the slices are drawn without it.
VolumetricLightSetup g_volumetricSetup = nullptr;
// Whether the self-shadow pre-pass of the light being drawn drew a model.
bool g_selfShadowDrawn = false;
int g_lightCount = 0;

constexpr double kDegToRad = 0.017453292519943295;

CRenderStateCache* Cache() {
    return g_pRenderStateCache;
}

// Gives null when there is no render frame, so callers test the result before use. Effects are
// looked up at 23 plus their type.
RT::CRenderEffect* Slot(int slot) {
    return g_pRenderFrame ? g_pRenderFrame->GetEffect(slot) : nullptr;
}

RT::CShadowMap* ShadowMapEffect() {
    return static_cast<RT::CShadowMap*>(Slot(23 + RT::RENDEREFFECT_SHADOWMAP));
}

bool IsSpot(const CLuz* l) {
    return l->kind == CLuz::KIND_SPOT;
}
// The sky flag counts only on a spot light; on another kind it is ignored here.
bool IsSky(const CLuz* l) {
    return IsSpot(l) && l->sky;
}

// The selections every loop over the active lights shares.
bool Selected(int i) {
    const LightPassSelection& s = GetLightPassSelection();
    // An R_OneLight of -1 means no single light is chosen. Both tests apply: with R_OneLight and
    // R_SkipLight both 3, no light is left.
    if (s.R_OneLight != -1 && i != s.R_OneLight)
        return false;
    return i != s.R_SkipLight;
}

// The shadow-pass flags: the light pass state's and the scene's caster-pass
// flag, which tells the nodes that shadow casters are being drawn.
void ClearShadowPassFlags() {
    CurrentLightPass().shadowPassFlags = 0;
    ShadowCasterPass = 0;
}

// Run after each light so that later draws don't take the previous light for the current one.
void ClearLightState() {
    LightPassState& lp = CurrentLightPass();
    lp.currentLight = nullptr;
    lp.lightIndex = -1;
    lp.kind = kLightPassNone;
    ClearShadowPassFlags();
}

// Without a state cache all four values are 0, so code that divides by the size has to guard
// against it.
void Viewport(int vp[4]) {
    D3DVIEWPORT9 v{};
    if (Cache())
        Cache()->GetViewport(&v);
    vp[0] = int(v.X);
    vp[1] = int(v.Y);
    vp[2] = int(v.Width);
    vp[3] = int(v.Height);
}

Vertex2D LightVertex(const V3D& p) {
    return Vertex2D{p.x, p.y, p.z, 0xFFFFFFFFu, 0.0f, 0.0f};
}

void DrawBoxTriangles(const V3D corners[8]) {
    for (int face = 0; face < 6; ++face) {
        Vertex2D v[6];
        for (int k = 0; k < 6; ++k)
            v[k] = LightVertex(corners[kLightBoxFaceIndices[face * 6 + k]]);
        DrawVertexPrimitives(2, v, 2);
    }
}

// What gets drawn for one light. With fullViewport set only rect is used; corners and depth are
// filled only when ComputeLightScreenBounds has run, which it doesn't for a sky light.
struct LightGeometry {
    bool fullViewport = false;
    LightScreenRect rect;
    V3D corners[8];
    LightDepthRange depth;
};

// Covers the pixels a light may touch, either with a quad over its rectangle or with its volume, a
// sphere or a box. Shaders and blending must be set up by the caller; this sets only depth and
// cull state and leaves it changed.
void DrawLightGeometry(CLuz* light, const LightGeometry& g) {
    CRenderStateCache* c = Cache();
    if (!c)
        return;
    if (g.fullViewport) {
        int vp[4];
        Viewport(vp);
        const float w = float(vp[2] > 0 ? vp[2] : 1), h = float(vp[3] > 0 ? vp[3] : 1);
        c->SetZEnable(false);
        c->SetCullMode(D3DCULL_NONE);
        // The quad is in clip space: identity transforms for the fixed pipeline.
        const float x0 = float(g.rect.left) / w * 2 - 1, x1 = float(g.rect.right) / w * 2 - 1;
        // Pixel rows grow downwards and clip space y grows upwards, hence the flip: in a viewport
        // 600 high, row 150 becomes 0.5 and row 600 becomes -1.
        const float y0 = 1 - float(g.rect.top) / h * 2, y1 = 1 - float(g.rect.bottom) / h * 2;
        Vertex2D v[4] = {LightVertex(V3D(x0, y0, 0)), LightVertex(V3D(x1, y0, 0)), LightVertex(V3D(x0, y1, 0)),
                         LightVertex(V3D(x1, y1, 0))};
        DrawVertexPrimitives(3, v, 2);
        return;
    }
    // The volume is tested against the scene's depth but must not write its own, or later lights
    // would be tested against this one's hull.
    c->SetZEnable(true);
    c->SetZWriteEnable(false);
    c->SetZFunc(D3DCMP_LESSEQUAL);
    // Direct3D numbers its cull modes from 1, so settings 0, 1 and 2 become none, clockwise and
    // counter-clockwise.
    c->SetCullMode(uint32_t(V.R_LightCull + 1));
    const int div = LightSphereDivisions();
    // A division count of 4, the lowest that LightSphereDivisions returns, means no sphere: the
    // light is then drawn as the box of its corners. ComputeLightScreenBounds uses the same limit
    // when it widens the cube, so the two conditions must change together.
    const bool sphere = div > 4 && ((light->kind == CLuz::KIND_OMNI && !light->boxLight) ||
                                    (IsSpot(light) && light->sphereVolume));
    if (sphere)
        light->DrawVolumeSphere(div);
    else
        DrawBoxTriangles(g.corners);
}

} // namespace

// Six indices, two triangles, for each face of a box whose corner number is made of bits, as
// TransformedBoxCorners builds it. The first six use corners 0 to 3, the side where bit 2 is
// clear.
const uint16_t kLightBoxFaceIndices[36] = {0, 2, 1, 1, 2, 3, 5, 6, 4, 7, 6, 5, 0, 4, 2, 2, 4, 6,
                                           3, 5, 1, 7, 5, 3, 2, 6, 3, 3, 6, 7, 1, 4, 0, 5, 4, 1};

LightPassVars& GetLightPassVars() {
    return V;
}

float SkyLightMultiplier() {
    return V.R_SkyLightMultCustom * V.R_SkyLightMult;
}

int LightSphereDivisions() {
    return std::min(15, std::max(4, V.R_LightSphereDiv));
}

void SetVolumetricLightSetup(VolumetricLightSetup setup) {
    g_volumetricSetup = setup;
}

int& LightPassLightCount() {
    return g_lightCount;
}

// The result is a row of the table in SetLightStencilTest. Group 1 gives kind 2, which tests
// stencil bit 2; group 2 gives kind 3 and bit 4; group 4 gives kind 6 and bit 8. Other groups get
// kind 4, which passes when either bit 2 or bit 4 is set.
int LightStencilKindForGroup(int group) {
    switch (group) {
    case 1:
        return 2;
    case 2:
        return 3;
    case 4:
        return 6;
    default:
        return 4;
    }
}

void SetLightStencilTest(int kind) {
    CRenderStateCache* c = Cache();
    if (!c)
        return;
    // Direct3D compares the masked reference with the masked stencil value, in that order.
    // NOTEQUAL with reference 0 therefore passes where a bit of the mask is set, and row 5 passes
    // where the stencil value is at most 2. Row 0 is never used, because kind 0 switches the test
    // off below.
    static const struct {
        uint32_t compare, reference, mask;
    } kKinds[7] = {{0, 0, 0},
                   {D3DCMP_EQUAL, 0, 0xFF},
                   {D3DCMP_NOTEQUAL, 0, 2},
                   {D3DCMP_NOTEQUAL, 0, 4},
                   {D3DCMP_NOTEQUAL, 0, 6},
                   {D3DCMP_GREATEREQUAL, 2, 0xFF},
                   {D3DCMP_NOTEQUAL, 0, 8}};
    if (kind <= 0 || kind > 6) {
        c->SetStencilEnable(false);
        return;
    }
    c->SetStencilEnable(true);
    c->SetStencilFunc(kKinds[kind].compare, kKinds[kind].reference, kKinds[kind].mask & 0xFF);
}

// Returns false when the light is beyond its distance limit and should be dropped. The fade is 0
// up to half the limit and rises to 1 at the limit: with a limit of 100, distance 75 gives 0.5. A
// limit of 0 or less means the light neither fades nor drops out. An R_LightAttDist of 1 or more
// replaces the limit of every light. The output is left untouched on false.
bool ComputeLightFade(CLuz* light, float* fade) {
    const float limit = V.R_LightAttDist >= 1 ? float(V.R_LightAttDist) : light->lightAttDist;
    const float d = light->cameraDistance;
    if (limit > 0 && d > limit)
        return false;
    float f = 0;
    if (limit > 0)
        f = std::min(1.0f, std::max(0.0f, (d - limit / 2) / (limit / 2)));
    if (fade)
        *fade = f;
    return true;
}

// Bit 0 of the corner number picks the side in x, bit 1 in y and bit 2 in z, so corner 5 is at +x,
// -y, +z. The face index table and the plane triples rely on this order.
void TransformedBoxCorners(V3D out[8], const V3D& half, const M4D& m) {
    for (int i = 0; i < 8; ++i) {
        V3D p(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
        M4DTransformPoint(&out[i], p, m);
    }
}

void OrientedCubeCorners(V3D out[8], const V3D& centre, float h, const M4D& m) {
    for (int i = 0; i < 8; ++i) {
        V3D p(i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h);
        V3D r;
        M4DTransformVector(&r, p, m);
        out[i] = centre + r;
    }
}

void CubeCorners(V3D out[8], const V3D& centre, float h, bool alongCamera) {
    if (alongCamera) {
        OrientedCubeCorners(out, centre, h, GetCameraMatrix());
        return;
    }
    BoxCornersFromCentre(out, centre, V3D(h, h, h));
}

// The light looks along its local negative y axis, and angle is the full opening in radians. At 90
// degrees and a far distance of 10 the far half-width is about 10. An orthographic light uses the
// far half-width at both ends, which makes a box. Bit 2 of the corner number marks the far side.
void SpotFrustumCorners(V3D out[8], const M4D& m, float nearDist, float farDist, float angle, bool orthographic) {
    const float a = angle / 2;
    const float hf = farDist * std::tan(a);
    const float hn = orthographic ? hf : nearDist * std::tan(a);
    for (int i = 0; i < 8; ++i) {
        const bool farSide = (i & 4) != 0;
        const float h = farSide ? hf : hn;
        V3D p(i & 1 ? h : -h, farSide ? -farDist : -nearDist, i & 2 ? h : -h);
        M4DTransformPoint(&out[i], p, m);
    }
}

// Projects the points and returns their pixel rectangle, clamped to the viewport's size. False
// means that the points could not be bounded and the rectangle covers the whole viewport. The
// depth range is written in both cases as long as there are points.
bool ProjectPointsToPixelRect(const V3D* points, int count, LightScreenRect* rect, const int vp[4],
                              LightDepthRange* depth) {
    float nearPlane = 1, farPlane = 1000;
    GetNearFar(&nearPlane, &farPlane);
    const M4D& vpm = Cache() ? Cache()->Transform(RT_VIEWPROJ) : M4D();
    M4D viewProj = vpm;
    // Without a state cache the matrix is built from the current view and projection.
    if (!Cache())
        M4DMultiply(GetViewMatrix(), &viewProj, GetProjectionMatrix());
    const float width = float(vp[2]), height = float(vp[3]);
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f, minW = 1e30f, maxW = -1e30f;
    bool clipped = false;
    for (int i = 0; i < count; ++i) {
        float x, y, z, w;
        M4DTransformPointComponents(&x, &y, &z, &w, points[i], viewProj);
        // Dividing by a w at or behind the near plane would give a useless or mirrored position,
        // so such a point adds nothing to the rectangle. Its w is raised to the near plane, which
        // keeps the nearest depth from falling below it.
        if (w <= nearPlane) {
            clipped = true;
            w = nearPlane;
        } else {
            const float sx = (x / w + 1) * width / 2, sy = (1 - y / w) * height / 2;
            minX = std::min(minX, sx);
            maxX = std::max(maxX, sx);
            minY = std::min(minY, sy);
            maxY = std::max(maxY, sy);
        }
        minW = std::min(minW, w);
        maxW = std::max(maxW, w);
    }
    if (depth && count > 0) {
        depth->nearest = minW;
        depth->farthest = maxW;
    }
    auto clampX = [&](float v) { return int(std::min(width, std::max(0.0f, v))); };
    auto clampY = [&](float v) { return int(std::min(height, std::max(0.0f, v))); };
    // One point behind the near plane is enough to give up: the volume then reaches the camera,
    // and the remaining points no longer bound what it covers.
    if (clipped || count <= 0) {
        rect->left = 0;
        rect->top = 0;
        rect->right = int(width);
        rect->bottom = int(height);
        return false;
    }
    // Rounded outwards so that partly covered pixels stay in: 10.4 to 20.2 becomes 10 to 21.
    rect->left = clampX(std::floor(minX));
    rect->top = clampY(minY);
    rect->right = clampX(maxX + 1);
    rect->bottom = clampY(maxY + 1);
    return true;
}

// Builds the eight corners of the light's volume and their screen rectangle. The result is the
// reverse of ProjectPointsToPixelRect: true means the rectangle is the full viewport and the
// volume can't be drawn as a hull. Clip planes are made only when both plane pointers are given,
// and then planes needs room for six.
bool ComputeLightScreenBounds(CLuz* light, LightScreenRect* rect, const int vp[4], V3D corners[8], int* cornerCount,
                              LightDepthRange* depth, int* planeCount, float (*planes)[4]) {
    if (IsSpot(light) && !light->sky && !light->sphereVolume) {
        SpotFrustumCorners(corners, light->world, light->attenuationStart, light->range,
                           float(double(light->falloff) * kDegToRad), light->ortho != 0);
    } else if (light->boxLight) {
        TransformedBoxCorners(corners, light->boxSize * 0.5f, light->world);
    } else {
        float half = light->range;
        const int d = V.R_LightSphereDiv;
        // A light drawn as a sphere gets a wider cube, by a factor that shrinks as the divisions
        // grow: 6 divisions give 1.25 and 15 give about 1.10.
        if (d > 4 && (light->kind == CLuz::KIND_OMNI || (IsSpot(light) && light->sphereVolume)))
            half *= std::sin(3.14159265358979f / float(LightSphereDivisions())) * 0.5f + 1.0f;
        CubeCorners(corners, light->GetWorldPosition(), half, false);
    }
    if (cornerCount)
        *cornerCount = 8;
    if (planeCount && planes) {
        *planeCount = 0;
        const M4D& view = GetViewMatrix();
        if (V.R_LightClip == 2) {
            V3D vc[8];
            for (int i = 0; i < 8; ++i)
                M4DTransformPoint(&vc[i], corners[i], view);
            // Three corners of each face, enough to span its plane. The order within a triple sets
            // which way the normal points.
            static const int kTriples[6][3] = {{0, 1, 2}, {4, 6, 5}, {0, 2, 4}, {1, 5, 3}, {0, 5, 1}, {2, 3, 6}};
            for (int p = 0; p < 6; ++p) {
                const V3D a = vc[kTriples[p][0]], b = vc[kTriples[p][1]], c = vc[kTriples[p][2]];
                V3D n;
                V3DCross(&n, b - a, c - a);
                const float len = n.Length();
                // A flat volume can have a face without area; its normal then stays zero instead
                // of being divided by zero.
                if (len > 0)
                    n = n * (1.0f / len);
                planes[p][0] = n.x;
                planes[p][1] = n.y;
                planes[p][2] = n.z;
                planes[p][3] = -(n.x * a.x + n.y * a.y + n.z * a.z);
            }
            *planeCount = 6;
        } else if (V.R_LightClip == 1) {
            // Two planes that keep the view depth between the nearest and farthest corner. With
            // corners from 3 to 9, a point at 5 gives 2 and 4, both positive. Corners behind the
            // camera count as depth 0.
            float zmin = 1e30f, zmax = 0;
            for (int i = 0; i < 8; ++i) {
                V3D v;
                M4DTransformPoint(&v, corners[i], view);
                const float z = std::max(0.0f, v.z);
                zmin = std::min(zmin, z);
                zmax = std::max(zmax, z);
            }
            const float p0[4] = {0, 0, 1, -zmin}, p1[4] = {0, 0, -1, zmax};
            std::copy(p0, p0 + 4, planes[0]);
            std::copy(p1, p1 + 4, planes[1]);
            *planeCount = 2;
        }
    }
    return !ProjectPointsToPixelRect(corners, 8, rect, vp, depth);
}

// Draws one light in a fixed order: self-shadows, its shadow map or shadow volumes, the lit
// surface, then the volumetric slices. The caller has to set the current light first, since the
// self-shadow pre-pass reads it from CurrentLightPass, and clear it afterwards.
void RenderLightPass(int /*index*/, CLuz* light, int stencilKind, CGpuQuery* /*query*/, bool mainPass) {
    CRenderStateCache* c = Cache();
    if (!light || !c)
        return;
    const bool sky = IsSky(light);
    float fade = 0;
    // A light past its distance limit ends here, before it costs a shadow. A sky light has no
    // distance and doesn't fade.
    if (!sky && !ComputeLightFade(light, &fade))
        return;
    RT::CShadowMap* shadowMap = ShadowMapEffect();
    RT::CRenderEffect* deferred = Slot(23 + RT::RENDEREFFECT_DEFERREDLIGHTING);
    RT::CRenderEffect* volumetric = Slot(23 + RT::RENDEREFFECT_VOLUMETRICLIGHTING);
    RT::CRenderEffect* volumes = Slot(23 + RT::RENDEREFFECT_SHADOWVOLUME);
    RT::CRenderEffect* selfShadowEffect = Slot(23 + RT::RENDEREFFECT_SELFSHADOW);
    // In the main pass a light also needs shadowActive to cast a shadow; a call from outside it
    // only needs HasShadow.
    const bool shadowable = light->HasShadow() && (!mainPass || light->shadowActive);
    bool selfShadow = selfShadowEffect && shadowable && GetRenderVars().R_ShadowMaps != 0 && shadowMap && IsSpot(light) &&
                      (light->handleByte & 2) && V.R_LightSelfShadow != 0 && light->selfShadow &&
                      (!sky || SkyLightMultiplier() > 0);
    // The pre-pass draws each visible model's self-shadow into target 10;
    // with none drawn the light reads no self-shadow.
    if (selfShadow && g_pRenderFrame && g_pRenderFrame->GetTarget(10)) {
        CRenderTarget* previous = g_pCurrentRenderTarget;
        // The target in use is resolved before target 10 replaces it and activated again
        // afterwards, so the light itself still lands where the caller was drawing.
        if (previous)
            previous->Resolve();
        CRenderTarget* target = g_pRenderFrame->GetTarget(10);
        target->Activate(true);
        c->SetColorWriteMask(true, true, true, true);
        c->Clear(D3DCLEAR_TARGET, 0x00FFFFFF, 1.0f, 0);
        g_selfShadowDrawn = false;
        // Each model renders its shadow into slot 0 and reports through g_selfShadowDrawn. The
        // light's own shadow map uses the same slot, so it has to be drawn after this.
        DrawVisibleModels(RenderModelSelfShadow);
        target->Resolve();
        if (previous)
            previous->Activate();
        selfShadow = g_selfShadowDrawn;
        static bool s_selfShadowLogged = false;
        if (selfShadow && !s_selfShadowLogged) {
            s_selfShadowLogged = true;
            DebugPrintf("Light passes: first self-shadow of the visible models drawn for '%s'\n",
                        light->node && light->node->GetName() ? light->node->GetName() : "");
        }
    } else {
        selfShadow = false;
    }
    bool useShadowMap = shadowable && !sky && GetRenderVars().R_ShadowMaps != 0 && shadowMap && IsSpot(light);
    bool useVolumes = shadowable && !sky && V.R_ShadowVolumes != 0 && volumes;

    ClearShadowPassFlags();
    LightGeometry g;
    int vp[4];
    Viewport(vp);
    if (V.R_Deferred != 0) {
        if (sky) {
            g.fullViewport = true;
            g.rect = LightScreenRect{vp[0], vp[1], vp[0] + vp[2], vp[1] + vp[3]};
        } else {
            int count = 0;
            // True when the volume reaches the near plane; a hull would be cut open there, so a
            // quad over the viewport is drawn instead.
            g.fullViewport = ComputeLightScreenBounds(light, &g.rect, vp, g.corners, &count, &g.depth, nullptr,
                                                      nullptr);
        }
    } else {
        g.fullViewport = true;
        g.rect = LightScreenRect{vp[0], vp[1], vp[0] + vp[2], vp[1] + vp[3]};
    }
    auto scissorOn = [&]() {
        D3DRECT r{g.rect.left, g.rect.top, g.rect.right, g.rect.bottom};
        c->SetScissorRect(r);
        c->SetScissorTestEnable(true);
    };

    if (useShadowMap) {
        if (shadowMap->IsActive()) {
            shadowMap->SetShadowSettings(0);
            shadowMap->RenderShadow(0, light, nullptr);
            shadowMap->Render();
        } else {
            // Cleared so that whatever slot 0 holds from earlier isn't taken for this light's
            // shadow further down.
            useShadowMap = false;
        }
    }
    if (useVolumes) {
        // The scissor goes on before the clear because Direct3D 9 limits Clear to the scissor
        // rectangle too, so only the light's part of the stencil is wiped and filled.
        if (V.R_LightScissor != 0)
            scissorOn();
        if (volumes->IsActive()) {
            c->Clear(D3DCLEAR_STENCIL, 0, 1.0f, 0);
            if (volumes->GetType() == RT::RENDEREFFECT_SHADOWVOLUME)
                static_cast<RT::CShadowVolume*>(volumes)->RenderShadow(0, light);
            volumes->Render();
        } else {
            useVolumes = false;
        }
    }
    // Slot 1 is the sky shadow made by RenderSkyLights, slot 0 the shadow just drawn for this
    // light, and -1 means the light is drawn without a shadow map.
    int shadowIndex = -1;
    if (shadowMap) {
        if (IsSky(light) && shadowable && shadowMap->hasShadow[1])
            shadowIndex = 1;
        else if (useShadowMap && shadowMap->hasShadow[0])
            shadowIndex = 0;
        shadowMap->indexInUse = shadowIndex;
    }
    RT::CShadowVolume* volumeEffect =
        volumes && volumes->GetType() == RT::RENDEREFFECT_SHADOWVOLUME ? static_cast<RT::CShadowVolume*>(volumes)
                                                                         : nullptr;
    const int volumeIndex = useVolumes && volumeEffect && volumeEffect->drawn[0] ? 0 : -1;
    if (volumeEffect)
        volumeEffect->volumeIndex = volumeIndex;
    if (V.R_LightScissor != 0)
        scissorOn();
    if (shadowIndex != -1)
        shadowMap->BindShadowMap(shadowIndex, true);
    if (V.R_ShadowVolumes != 0) {
        c->SetStencilEnable(true);
        if (volumeIndex == 0) {
            // Passes where 1 is greater than the stencil value, that is, where the count is still
            // 0 and the pixel lies outside the shadow volumes.
            c->SetStencilFunc(D3DCMP_GREATER, 1, 0xFF);
            c->SetStencilOps(D3DSTENCILOP_KEEP, D3DSTENCILOP_KEEP, D3DSTENCILOP_KEEP);
        } else {
            c->SetStencilFunc(D3DCMP_NOTEQUAL, 0, 0xFF);
        }
    }
    // The volumes' count took the stencil (cleared for it, the groups' marks
    // gone): the group test would switch it off or replace it and undo the shadow.
    if (volumeIndex != 0)
        SetLightStencilTest(stencilKind);
    c->SetStencilOps(D3DSTENCILOP_KEEP, D3DSTENCILOP_KEEP, D3DSTENCILOP_KEEP);
    CurrentLightPass().kind = kLightPassDrawing;
    ResetDrawState();
    SetWorldIdentity();

    if (deferred && deferred->IsActive()) {
        ++g_lightCount;
        const float mult = sky ? SkyLightMultiplier() : 1.0f;
        // The fade is taken off the strength here: a fade of 0.25 leaves 0.75 of the light.
        if (deferred->GetType() == RT::RENDEREFFECT_DEFERREDLIGHTING)
            static_cast<RT::CDeferredLighting*>(deferred)->SetupLight(light, g.fullViewport, mult * (1 - fade),
                                                                      selfShadow);
        // A sky light has no corners and so no distances to bound it with.
        const bool bounds = V.R_LightDepthBounds != 0 && !sky;
        if (bounds)
            SetDepthBoundsFromDistances(true, g.depth.nearest, g.depth.farthest);
        DrawLightGeometry(light, g);
        // Switched off again at once, or the next draws would be cut to this light's depth range.
        if (bounds)
            c->SetDepthBounds(false, 0, 1);
        deferred->Render();
    }
    if (light->volumetricMult > 0 && volumetric && volumetric->IsActive()) {
        // The shafts hang in the air in front of the surfaces, so the stencil test that picked
        // surface pixels must not cut them.
        c->SetStencilEnable(false);
        const float nearDist = sky ? V.volumetricSkyNear : g.depth.nearest;
        const float farDist = sky ? V.volumetricSkyFar : g.depth.farthest;
        float step = V.volumetricStep;
        // A range of 10 with a step of 0.5 wants 20 slices, while a step of 0 draws a single one
        // that reaches the far distance. Fractions are dropped, so a range shorter than one step
        // draws nothing.
        const float wanted = step > 0 ? (farDist - nearDist) / step : 1.0f;
        // Compared as a float first, because converting a float beyond the range of int is
        // undefined; one above the maximum stands for any excess.
        int slices = wanted > float(kMaxVolumetricSlices) ? kMaxVolumetricSlices + 1 : int(wanted);
        if (slices > kMaxVolumetricSlices) {
            // A tiny step over a long range would stall the frame on one light.
            static bool s_logged = false;
            if (!s_logged) {
                s_logged = true;
                DebugPrintf("WARNING : RT_VolumetricStep %g gives %g slices; one light draws at most %d\n",
                            double(step), double(wanted), kMaxVolumetricSlices);
            }
            slices = kMaxVolumetricSlices;
            // The step is stretched so that the capped number of slices still spans the whole
            // range.
            step = (farDist - nearDist) / float(slices);
        }
        for (int i = 0; i < slices; ++i) {
            const float sliceFar = step > 0 ? nearDist + step * float(i) : farDist;
            // Each slice carries an equal share, so the total strength doesn't depend on the slice
            // count: 20 slices get 0.05 each.
            const float mult = (sky ? SkyLightMultiplier() : 1.0f) * (1 - fade) / float(slices);
            if (g_volumetricSetup)
                g_volumetricSetup(light, g.fullViewport, mult, nearDist, sliceFar);
            DrawLightGeometry(light, g);
        }
        volumetric->Render();
        static bool s_volumeLogged[2] = {false, false};
        if (slices > 0 && !s_volumeLogged[sky ? 1 : 0]) {
            s_volumeLogged[sky ? 1 : 0] = true;
            DebugPrintf("Light passes: first %s volumetric light drawn in %d slices\n", sky ? "sky" : light->KindName(),
                        slices);
        }
        // A light's shafts cut by its own shadow map: the chapel's tomb light in the crypt.
        static bool s_shadowedLogged = false;
        if (slices > 0 && !sky && shadowIndex == 0 && !s_shadowedLogged) {
            s_shadowedLogged = true;
            DebugPrintf("Light passes: first shadowed %s volumetric light '%s' drawn in %d slices\n",
                        light->KindName(), light->node && light->node->GetName() ? light->node->GetName() : "",
                        slices);
        }
    }

    if (V.R_LightScissor != 0)
        c->SetScissorTestEnable(false);
    c->SetStencilEnable(false);
    if (V.R_LightSelfShadow == 2 && selfShadow && g_pRenderFrame && g_pRenderFrame->GetTarget(10))
        g_pRenderFrame->DrawTarget(g_pRenderFrame->GetTarget(10), D3DTEXF_POINT, true);
    if (shadowMap && GetRenderVars().R_ShadowMaps == 2 && useShadowMap && shadowMap->hasShadow[0])
        shadowMap->PrepareShadowSamplers();
    // The binding and both indices are undone before returning, so the next light can't read this
    // one's shadow.
    if (shadowMap && shadowIndex != -1) {
        shadowMap->BindShadowMap(shadowIndex, false);
        shadowMap->indexInUse = -1;
    }
    if (volumeEffect)
        volumeEffect->volumeIndex = -1;
}

void RenderSingleLightPass(int index, CLuz* light, int stencilKind, CGpuQuery* query, bool mainPass) {
    RenderLightPass(index, light, stencilKind, query, mainPass);
    ClearLightState();
}

// Draws the selected, visible lights in table order, setting the current light before each one and
// clearing it after.
void RenderLightPasses() {
    ResetDrawState();
    RT::CShadowMap* shadowMap = ShadowMapEffect();
    if (GetRenderVars().R_ShadowMaps == 2 && shadowMap && shadowMap->hasShadow[1])
        shadowMap->PrepareShadowSamplers();
    for (int i = 0; i < GetActiveLightCount(); ++i) {
        if (!Selected(i))
            continue;
        CLuz* light = GetActiveLight(i);
        if (!light || !light->visible || (V.R_SkyLightOnly != 0 && !IsSky(light)))
            continue;
        LightPassState& lp = CurrentLightPass();
        lp.currentLight = light;
        lp.lightIndex = i;
        // An R_LightStencil of -1 lets each light's group choose the test; another value forces
        // that kind on all lights.
        const int kind = V.R_LightStencil != -1 ? V.R_LightStencil : LightStencilKindForGroup(light->stencilGroup);
        // Only the first kLightQueryCount lights have a query, and only once CreateLightQueries
        // has run.
        CGpuQuery* query = (V.R_LightConditional != 0 && i < kLightQueryCount && g_queries) ? g_queries[i] : nullptr;
        RenderLightPass(i, light, kind, query, true);
        ClearLightState();
    }
}

// When several sky lights match, the last one in the table wins. The visible flag isn't tested.
CLuz* FindSkyLight() {
    CLuz* found = nullptr;
    for (int i = 0; i < GetActiveLightCount(); ++i) {
        if (!Selected(i))
            continue;
        CLuz* l = GetActiveLight(i);
        if (l && (l->enableBits & 3) == 3 && IsSky(l)) {
            (void)l->HasShadow();
            found = l;
        }
    }
    return found;
}

void RenderSkyLights() {
    ResetDrawState();
    RT::CShadowMap* shadowMap = ShadowMapEffect();
    // Both resets come before the early return, so they also happen in frames without a sky light
    // to draw.
    if (shadowMap)
        shadowMap->ResetFrameState();
    RT::CRenderEffect* volumeEffect = Slot(23 + RT::RENDEREFFECT_SHADOWVOLUME);
    if (volumeEffect && volumeEffect->GetType() == RT::RENDEREFFECT_SHADOWVOLUME)
        static_cast<RT::CShadowVolume*>(volumeEffect)->ResetFrameState();
    CLuz* light = FindSkyLight();
    if (V.R_SkyLight == 0 || !light || !light->HasShadow() || SkyLightMultiplier() <= 0)
        return;
    // The light is published by pointer only; the index stays -1 while its shadow is drawn.
    LightPassState& lp = CurrentLightPass();
    lp.lightIndex = -1;
    lp.currentLight = light;
    if (GetRenderVars().R_ShadowMaps != 0 && shadowMap && shadowMap->IsActive()) {
        shadowMap->SetShadowSettings(1);
        static bool s_skyShadowLogged = false;
        if (shadowMap->RenderShadow(1, light, nullptr) && !s_skyShadowLogged) {
            s_skyShadowLogged = true;
            DebugPrintf("Light passes: the sky light's shadow drawn into %d cascades\n", ShadowCascadeCount());
        }
        shadowMap->Render();
    }
    RT::CRenderEffect* volumes = Slot(23 + RT::RENDEREFFECT_SHADOWVOLUME);
    if (V.R_ShadowVolumes != 0 && volumes && volumes->IsActive()) {
        if (Cache())
            Cache()->Clear(D3DCLEAR_STENCIL, 0, 1.0f, 0);
        if (volumes->GetType() == RT::RENDEREFFECT_SHADOWVOLUME)
            static_cast<RT::CShadowVolume*>(volumes)->RenderShadow(1, light);
        volumes->Render();
    }
    lp.currentLight = nullptr;
    lp.lightIndex = -1;
}

// Does nothing while R_LightConditional is 0 or when the queries exist, so it can be called
// repeatedly without leaking them.
void CreateLightQueries() {
    if (V.R_LightConditional == 0 || g_queries)
        return;
    g_queries = new CGpuQuery*[kLightQueryCount];
    for (int i = 0; i < kLightQueryCount; ++i) {
        g_queries[i] = new CGpuQuery;
        g_queries[i]->Create(1);
    }
}

void DestroyLightQueries() {
    if (!g_queries)
        return;
    for (int i = 0; i < kLightQueryCount; ++i) {
        g_queries[i]->Release();
        delete g_queries[i];
    }
    delete[] g_queries;
    // Set to null so that a second call does nothing and CreateLightQueries can build the array
    // again.
    g_queries = nullptr;
}

CGpuQuery** GetLightQueries() {
    return g_queries;
}

// Draws each light's box inside its own query, against the scene's depth and stencil. With
// R_LightConditional at 2 the boxes are blended visibly onto the picture; with other positive
// values colour writes are off and only the queries see them.
void DrawLightQueryDebug() {
    CRenderStateCache* c = Cache();
    if (V.R_LightConditional <= 0 || !g_queries || !c)
        return;
    // The installed pipeline is taken out for these plain boxes and put back at the end.
    CRenderPipeline* previous = SetRenderPipeline(nullptr);
    ++RenderStats().pipelineInstalls;
    SetWorldIdentity();
    c->SetZEnable(true);
    c->SetZFunc(D3DCMP_LESSEQUAL);
    c->SetCullMode(D3DCULL_CCW);
    if (V.R_LightConditional == 2) {
        c->SetAlphaBlendEnable(true);
        c->SetBlendFunc(BLEND_SRCALPHA, BLEND_ONE);
        c->SetColorWriteMask(true, true, true, true);
    } else {
        c->SetAlphaBlendEnable(false);
        c->SetColorWriteMask(false, false, false, false);
    }
    c->SetZWriteEnable(false);
    c->SetStencilEnable(true);
    // Passes where stencil bit 2 or 4 is set, the same test as kind 4 in SetLightStencilTest.
    c->SetStencilFunc(D3DCMP_NOTEQUAL, 0, 6);
    int vp[4];
    Viewport(vp);
    // Keeps the index inside the query array when there are more active lights than queries.
    const int n = std::min(int(kLightQueryCount), GetActiveLightCount());
    for (int i = 0; i < n; ++i) {
        if (!Selected(i))
            continue;
        CLuz* light = GetActiveLight(i);
        if (!light || !light->visible || (V.R_SkyLightOnly != 0 && !IsSky(light)))
            continue;
        LightPassState& lp = CurrentLightPass();
        lp.currentLight = light;
        lp.lightIndex = i;
        ClearShadowPassFlags();
        LightGeometry g;
        int count = 0;
        // A light whose volume reaches the near plane gets no query here, as its box would be cut
        // open. With R_Deferred at 0 no light gets one.
        if (V.R_Deferred != 0 &&
            !ComputeLightScreenBounds(light, &g.rect, vp, g.corners, &count, &g.depth, nullptr, nullptr)) {
            g_queries[i]->Begin();
            DrawBoxTriangles(g.corners);
            g_queries[i]->End();
        }
    }
    ClearLightState();
    c->SetStencilEnable(false);
    // Depth is left on an equal test and colour writes on; code that draws next inherits this
    // state.
    c->SetZFunc(D3DCMP_EQUAL);
    c->SetCullMode(D3DCULL_CCW);
    c->SetColorWriteMask(true, true, true, true);
    SetRenderPipeline(previous);
}

// Called for each visible model by the pre-pass in RenderLightPass. It renders the model's shadow
// into slot 0 and then draws the model with the self-shadow effect into the target the pre-pass
// has bound. It returns early unless the model asks for self-shadows and a current light is set.
void RenderModelSelfShadow(CModelo* model) {
    RT::CShadowMap* shadowMap = ShadowMapEffect();
    LightPassState& lp = CurrentLightPass();
    CLuz* light = static_cast<CLuz*>(lp.currentLight);
    if (!model || !model->selfShadow || !shadowMap || !light || !shadowMap->IsActive())
        return;
    const ShadowMapVars& sv = GetShadowMapVars();
    shadowMap->SetShadowSettings(0);
    // These overrides follow SetShadowSettings so that they have the last word before
    // RenderShadow. RenderLightPass calls SetShadowSettings again before drawing the light's own
    // shadow.
    shadowMap->modelsOpt = 0;
    shadowMap->cullWorld = shadowMap->cullModels = sv.R_ShadowMapsSelfCullModels;
    shadowMap->biasWorld[0][1] = shadowMap->biasModels[0][1] = sv.R_ShadowMapsSelfBiasDF;
    const bool drew = shadowMap->RenderShadow(0, light, model);
    shadowMap->Render();
    if (drew) {
        g_selfShadowDrawn = true;
        shadowMap->indexInUse = 0;
        if (GetRenderVars().R_ShadowMaps == 2)
            shadowMap->PrepareShadowSamplers();
        RT::CRenderEffect* effect = Slot(23 + RT::RENDEREFFECT_SELFSHADOW);
        if (effect && effect->IsActive()) {
            SetCurrentRenderPass(14);
            void* saved = lp.currentLight;
            // The model is drawn with no current light. The pointer must be put back afterwards,
            // because the next model in the pre-pass reads it and would otherwise be skipped.
            lp.currentLight = nullptr;
            model->Draw();
            // Queued draws have to go out now, while the self-shadow pass is current and the light
            // is hidden; later they would run under other state.
            FlushQueuedDraws();
            effect->Render();
            lp.currentLight = saved;
            SetCurrentRenderPass(0);
        }
    }
    shadowMap->indexInUse = -1;
}

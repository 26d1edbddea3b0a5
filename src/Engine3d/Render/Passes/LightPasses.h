// The light passes: after the G-buffer is filled the scene is lit one active
// light at a time. Each pass draws the light's shadow (a shadow map for a spot
// light, the sky light's cascades once per frame), limits drawing to the
// light's screen rectangle and stencil group, and hands the light to the
// deferred lighting and volumetric effects over its volume or its rectangle.
//
// While a light is drawn, CurrentLightPass() holds the light, its index and
// kLightPassDrawing; passes that draw geometry of their own save the kind, set
// it to kLightPassNone and restore it afterwards.
#pragma once

#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"

#include <cstdint>

class CLuz;
class CModelo;
class CGpuQuery;

// The values of CurrentLightPass().kind.
enum : int {
    kLightPassNone = 0,
    kLightPassDrawing = 2,
};

enum : int { kLightQueryCount = 32 };

struct LightScreenRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};
struct LightDepthRange {
    float nearest = 0.0f, farthest = 0.0f;
};

struct LightPassVars {
    int R_SkyLightOnly = 0;
    int R_LightScissor = 1;
    int R_LightDepthBounds = 1;
    int R_LightClip = 0;
    int R_LightCull = 2;
    int R_LightConditional = 0;
    int R_LightStencil = -1;
    int R_LightSphereDiv = 6;
    int R_Deferred = 1;
    int R_LightSelfShadow = 0;
    int R_ShadowVolumes = 0;
    int R_SkyLight = 1;
    int R_SkyLightSelf = 0;
    float R_SkyLightMult = 1.0f;
    float R_SkyLightMultCustom = 1.0f;
    int R_LightPrecalc = 1;
    int R_LightAttDist = 0;
    // RT_VolumetricSkyNear, RT_VolumetricSkyFar and RT_VolumetricStep, which
    // the volumetric effect registers and keeps here.
    float volumetricSkyNear = 25.0f;
    float volumetricSkyFar = 3000.0f;
    float volumetricStep = 0.0f;
};
LightPassVars& GetLightPassVars();
// R_SkyLightMultCustom x R_SkyLightMult.
float SkyLightMultiplier();
// R_LightSphereDiv kept within 4..15.
int LightSphereDivisions();

void RenderLightPasses();
void RenderLightPass(int index, CLuz* light, int stencilKind, CGpuQuery* query, bool mainPass);
void RenderSingleLightPass(int index, CLuz* light, int stencilKind, CGpuQuery* query, bool mainPass);
void RenderSkyLights();
CLuz* FindSkyLight();

void CreateLightQueries();
void DestroyLightQueries();
void DrawLightQueryDebug();
CGpuQuery** GetLightQueries();

bool ComputeLightFade(CLuz* light, float* fade);
void SetLightStencilTest(int kind);
// The stencil kind of a light's stencil group (R_LightStencil aside).
int LightStencilKindForGroup(int group);
// True when the light must be drawn over the whole viewport.
bool ComputeLightScreenBounds(CLuz* light, LightScreenRect* rect, const int viewport[4], V3D corners[8],
                              int* cornerCount, LightDepthRange* depth, int* planeCount, float (*planes)[4]);
bool ProjectPointsToPixelRect(const V3D* points, int count, LightScreenRect* rect, const int viewport[4],
                              LightDepthRange* depth);
void TransformedBoxCorners(V3D out[8], const V3D& halfSizes, const M4D& matrix);
void OrientedCubeCorners(V3D out[8], const V3D& centre, float halfSide, const M4D& matrix);
void CubeCorners(V3D out[8], const V3D& centre, float halfSide, bool alongCamera);
void SpotFrustumCorners(V3D out[8], const M4D& matrix, float nearDist, float farDist, float coneAngle,
                        bool orthographic);
void RenderModelSelfShadow(CModelo* model);

// The volumetric lighting effect (frame slot 30) takes each slice of a light
// through this call; unset, the volumetric step draws nothing.
typedef void (*VolumetricLightSetup)(CLuz* light, bool fullScreen, float multiplier, float nearDist, float farDist);
void SetVolumetricLightSetup(VolumetricLightSetup setup);

// Lights the deferred lighting effect drew this frame (statistics).
int& LightPassLightCount();

// The box's twelve triangles over the unit-cube corner order.
extern const uint16_t kLightBoxFaceIndices[36];

// Stencil shadow volumes: their settings, working storage and device
// buffers, their on/off state and their statistics lines.
//
// The storage is sized for silhouette extrusion (one quad per silhouette
// segment, one triangle per cap triangle); it is made with the device objects
// when R_StencilShadowsInit asks and the depth format has at least 4 stencil
// bits, and released with them. No frame step draws shadow volumes yet, so the
// tables stay empty and the counters 0. Main thread only.
#pragma once

#include <cstdint>

class CIndexBufferD3D;
class CVertexBufferD3D;

constexpr int kStencilGroups = 1024;
constexpr int kStencilSegments = 8192;
constexpr int kStencilTriangles = 24576;
constexpr int kStencilQuadIndices = 49152;
constexpr int kStencilExtrusionVertices = 32768;
constexpr int kStencilCapVertices = 73728;

struct StencilShadowVars {
    int R_StencilShadows = 0;
    int R_StencilShadowsInit = 0;
    int R_ShowStencil = 0;
    int R_StencilSelf = 1;
    int R_StencilTog = 0;
    float R_StencilMult = 1.0f;
    int R_StencilBBox = 1;
    int R_StencilFisq = 0;
    float R_StencilLDir = 2000.0f;
    int R_StencilDraw = 1;
    float R_StencilRange = 1.0f;
};
StencilShadowVars& GetStencilShadowVars();

struct sStencilGroup {
    void* object;
    int firstSegment;
    int segmentCount;
};
struct sStencilSegment {
    float a[3];
    float b[3];
};
struct sStencilTriangle {
    float p[3][3];
};

struct StencilShadowState {
    int enabled = 0;
    sStencilGroup* groups = nullptr;
    int groupCount = 0;
    sStencilSegment* segments = nullptr;
    int segmentCount = 0;
    sStencilTriangle* triangles = nullptr;
    int triangleCount = 0;
    int passMode = 0;
    CIndexBufferD3D* quadIndices = nullptr;
    CVertexBufferD3D* extrusion = nullptr;
    CVertexBufferD3D* caps[2] = {nullptr, nullptr};
    // calls; groups (largest, total); segments (largest, total); "inv" (largest, total)
    int32_t stats[7] = {};
};
StencilShadowState& GetStencilShadowState();

// The depth format's stencil bits; tests may install another answer.
void SetStencilBitsSource(int (*source)());

void InitStencilShadows();
void ReleaseStencilShadows();
void EnableStencilShadows(bool on);
void DrawStencilShadowStats();
// Puts Init and Release into the render core's device set-up and release.
void InstallStencilShadowHooks();

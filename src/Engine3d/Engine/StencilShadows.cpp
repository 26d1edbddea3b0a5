// Stencil shadow storage over the render core's device set-up: the tables
// and buffers come and go with the device objects, so a change of
// R_StencilShadowsInit takes effect at the next device reset.
#include "Engine3d/Engine/StencilShadows.h"

#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Render/DebugFont.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/VertexBufferD3D.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <vector>

namespace {

// Registers the stencil shadow settings as variables and manages the tables and buffers that go
// with them. The restore hook runs InitStencilShadows, which checks the setting and the stencil
// depth, sets the enabled state and then makes whatever storage is still null. The invalidate hook
// runs ReleaseStencilShadows, which frees that storage and nulls the pointers so the next restore
// rebuilds it. Both work on one shared state object, as does the statistics printer, which clears
// the counters after use.
StencilShadowVars& V = GetStencilShadowVars();
// Stays default-constructed, so the second address each variable receives holds the setting's
// initial value.
StencilShadowVars VD;
#define ST_INT(name, flags, text) cIGvar name##Gvar(#name, &V.name, &VD.name, flags, text)
#define ST_FLOAT(name, flags, text) cFGvar name##Gvar(#name, &V.name, &VD.name, flags, text)
ST_INT(R_StencilShadows, 0, "Enable stencil shadows (req. reset3d) (-1/0/1)");
ST_INT(R_StencilShadowsInit, 0, "Init stencil shadows buffers (0/1)");
ST_INT(R_ShowStencil, 0, "Show stencil shadows (0/1/2/3/4)");
ST_INT(R_StencilSelf, GV_PRG_CFG, "Self-proyected stencil shadows (0/1)");
ST_INT(R_StencilTog, 0, "Toggle stencil shadows");
ST_FLOAT(R_StencilMult, GV_PRG_CFG, "Stencil shadows distance mult");
ST_INT(R_StencilBBox, 0, "Discard by approx. object bbox (0/1)");
ST_INT(R_StencilFisq, 0, "Use fast inverse sqrt (0/1)");
ST_FLOAT(R_StencilLDir, 0, "Dir light shadow distance");
ST_INT(R_StencilDraw, 0, "Draw Stencil Shadows");
ST_FLOAT(R_StencilRange, 0, "Stencil Shadows extrusion scale");
#undef ST_INT
#undef ST_FLOAT

// Called at each check and not cached, so a depth format changed by a device reset is noticed.
int (*g_stencilBits)() = GetDepthStencilBits;

// Whether the depth format carries enough stencil bits; logs why not.
bool StencilBitsEnough() {
    // Zero or fewer bits and 1 to 3 bits both fail, with different warnings; 4 is the lowest count
    // accepted.
    int bits = g_stencilBits();
    if (bits <= 0) {
        DebugPrintfCh(DEBUG_CH_WARNING, "No stencil bits\n");
        return false;
    }
    if (bits < 4) {
        DebugPrintfCh(DEBUG_CH_WARNING, "Not enought stencil bits\n");
        return false;
    }
    return true;
}

template <typename T> void Free(T*& p) {
    delete[] p;
    p = nullptr;
}

// The device buffer is released before its wrapper is deleted, and the null pointer lets
// InitStencilShadows create it again.
template <typename T> void ReleaseBuffer(T*& b) {
    if (!b)
        return;
    b->ReleaseBuffer();
    delete b;
    b = nullptr;
}

} // namespace

// A function-local static is constructed on first use, so the reference V binds to a finished
// object whatever the order of static initialisation.
StencilShadowVars& GetStencilShadowVars() {
    static StencilShadowVars v;
    return v;
}

StencilShadowState& GetStencilShadowState() {
    static StencilShadowState s;
    return s;
}

// Null restores the device's own answer. The enabled state is not recomputed until the next Init
// or Enable call.
void SetStencilBitsSource(int (*source)()) {
    g_stencilBits = source ? source : GetDepthStencilBits;
}

// Each allocation is guarded by a null test, so repeated calls fill only what is missing. When
// shadows are not possible, R_StencilShadows is forced to 0 and nothing is allocated.
void InitStencilShadows() {
    bool possible = V.R_StencilShadowsInit != 0 && StencilBitsEnough();
    if (!possible)
        V.R_StencilShadows = 0;
    EnableStencilShadows(possible);
    if (!possible)
        return;
    StencilShadowState& s = GetStencilShadowState();
    // The trailing parentheses zero the new elements; without them the tables would start with
    // indeterminate values.
    if (!s.groups)
        s.groups = new sStencilGroup[kStencilGroups]();
    if (!s.segments)
        s.segments = new sStencilSegment[kStencilSegments]();
    if (!s.triangles)
        s.triangles = new sStencilTriangle[kStencilTriangles]();
    if (!s.quadIndices) {
        std::vector<uint16_t> list(kStencilQuadIndices);
        // Two triangles share four vertices, so quad 1 becomes 4, 5, 6, 5, 7, 6. 49152 / 6 gives
        // 8192 quads, one per segment, and the highest index, 4 * 8191 + 3 = 32767, fits 16 bits
        // and matches the 32768 extrusion vertices.
        for (int q = 0; q < kStencilQuadIndices / 6; ++q) {
            uint16_t base = uint16_t(4 * q);
            const uint16_t quad[6] = {0, 1, 2, 1, 3, 2};
            for (int i = 0; i < 6; ++i)
                list[size_t(6 * q + i)] = uint16_t(base + quad[i]);
        }
        s.quadIndices = new CIndexBufferD3D;
        s.quadIndices->CreateFromIndexList(list.data(), uint32_t(list.size()), false);
    }
    if (!s.extrusion) {
        s.extrusion = new CVertexBufferD3D;
        s.extrusion->CreateForVertices(D3DPT_TRIANGLELIST, 12, kStencilExtrusionVertices, true);
    }
    // Taking the pointer by reference stores the new buffer in the state. Each cap holds 24576
    // triangles of 3 vertices, 73728 in all.
    for (CVertexBufferD3D*& cap : s.caps) {
        if (cap)
            continue;
        cap = new CVertexBufferD3D;
        cap->CreateForVertices(D3DPT_TRIANGLELIST, 12, kStencilCapVertices, true);
    }
}

void ReleaseStencilShadows() {
    StencilShadowState& s = GetStencilShadowState();
    s.groupCount = 0;
    Free(s.groups);
    Free(s.segments);
    Free(s.triangles);
    ReleaseBuffer(s.extrusion);
    ReleaseBuffer(s.caps[0]);
    ReleaseBuffer(s.caps[1]);
    ReleaseBuffer(s.quadIndices);
}

// A request to enable is granted only if the setting and the stencil bits allow it. The counts are
// cleared either way, so entries from before the switch are not reused.
void EnableStencilShadows(bool on) {
    if (V.R_StencilShadowsInit == 0)
        on = false;
    else if (!StencilBitsEnough())
        on = false;
    StencilShadowState& s = GetStencilShadowState();
    s.groupCount = 0;
    s.segmentCount = 0;
    s.triangleCount = 0;
    s.passMode = 0;
    s.enabled = on ? 1 : 0;
}

void DrawStencilShadowStats() {
    StencilShadowState& s = GetStencilShadowState();
    if (GetEngineAppVars().R_ShowInfo == 3 && V.R_StencilShadowsInit != 0) {
        DebugFontPrint(10, 120, 0xFFFFFFFFu, "grupos: %d / %d", s.stats[1], s.stats[2]);
        DebugFontPrint(10, 140, 0xFFFFFFFFu, "segs: %d / %d", s.stats[3], s.stats[4]);
        DebugFontPrint(10, 160, 0xFFFFFFFFu, "inv: %d / %d", s.stats[5], s.stats[6]);
        DebugFontPrint(10, 180, 0xFFFFFFFFu, "calls: %d", s.stats[0]);
    }
    // Cleared even when nothing was printed, so the figures cover only the time since the previous
    // call.
    for (int32_t& v : s.stats)
        v = 0;
}

// Only stores the two function pointers; no storage is made until the restore hook is called.
void InstallStencilShadowHooks() {
    RenderModuleHooks& h = GetRenderModuleHooks();
    h.restoreStencilCheck = InitStencilShadows;
    h.invalidateStencilCheck = ReleaseStencilShadows;
}

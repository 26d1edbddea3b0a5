// The render statistics overlay and its frame-time graph.
//
// Every line goes through one print helper that also hands it to the
// sources' text observer, so what a page shows can be checked without
// reading pixels. The graph keeps three rings of 30 samples (frame delta,
// decaying peak, smoothed world step) and rescales at most every 2 s.
#include "Engine3d/Engine/RenderStatistics.h"

#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/FrontEndCommands.h"
#include "Engine3d/Engine/Fuente3.h"
#include "Engine3d/Engine/LoadingScreens.h"
#include "Engine3d/Engine/ModelCamera.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/D3DApp.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/PassTiming.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/SceneFrameState.h"
#include "Engine3d/Render/VertexBufferD3D.h"
#include "Global/Malloc2/Malloc2.h"
#include "platform/video/VideoPlayer.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Draws the on-screen statistics pages, chosen by one number that is read afresh on each call.
// DrawRenderStatistics picks the layout from the screen's aspect, then adds the page's own lines;
// the figures come from engine counters and from a shared table of callbacks, where an empty entry
// reads as 0 or skips its part. The text made here passes through Line, apart from the bare frame
// rate figure. The frame-time graph keeps its state between calls and stores one sample per call,
// so calling it twice in a frame would record that frame twice.
constexpr float kWideAspect = 1.3343333f;
constexpr float kDegrees = 57.29577951308232f;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGrey = 0xC0C0C0;

RenderStatisticsSources& S() {
    return GetRenderStatisticsSources();
}

FrameTimeGraph g_graph;
// Written from outside through FrameTimeGraphWorldStep and sampled once per graph call.
float g_worldStep = 0;

enum PrintKind { PRINT_PLAIN, PRINT_SHADOW, PRINT_TAB };

// Declared apart from its body to carry the attribute: the compiler checks the arguments from the
// sixth on against the format in fifth place.
void Line(PrintKind kind, float x, float y, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
void Line(PrintKind kind, float x, float y, uint32_t colour, const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // The observer comes before the font check, so it gets the text even when there is no font to
    // draw with.
    if (S().text)
        S().text(x, y, colour, text);
    CFuente3* font = DefaultFont(2);
    if (!font)
        return;
    switch (kind) {
    case PRINT_PLAIN:
        font->PrintColor(x, y, colour, text);
        break;
    case PRINT_SHADOW:
        font->SetColor(colour);
        // The text is already formatted; passing it through %s keeps a percent sign in it from
        // being read as a format again.
        font->PrintfShadow(x, y, 2 | 8, "%s", text);
        break;
    case PRINT_TAB:
        font->PrintfTab(x, y, colour, "%s", text);
        break;
    }
}

uint32_t U(uint32_t (*f)()) {
    return f ? f() : 0;
}

bool WorldExists() {
    return S().worldExists ? S().worldExists() : GetWorld3D() != nullptr;
}

bool Wide() {
    // The limit lies just above 4:3 (1.3333), so such a screen counts as narrow, while 16:9
    // (1.7778) counts as wide.
    return GetRenderVars().PhysicalAspectRatio > kWideAspect;
}

void LightCounts(int out[6]) {
    for (int i = 0; i < 6; ++i)
        out[i] = 0;
    if (S().lightCounts)
        S().lightCounts(out);
}

// The camera the frame renders with: its rotation in degrees, position, near,
// far and field of view in degrees.
struct CameraView {
    V3D angles, position;
    float nearPlane = 0, farPlane = 0, fov = 0;
};

CameraView RenderCamera() {
    CameraView v;
    CMundo* world = GetWorld3D();
    // The world's own camera wins over the active one; with neither, the field of view stays 0.
    CModelCamera* camera = world && world->GetCamera() ? world->GetCamera() : GetActiveCamera();
    if (camera) {
        v.angles = camera->angles * kDegrees;
        v.position = camera->position;
        v.fov = camera->fov * kDegrees;
    }
    GetNearFar(&v.nearPlane, &v.farPlane);
    return v;
}

void WidePanel(float fps) {
    const sFrameStats& st = FrameStats();
    DrawScreenRect(650, 0, 132, 480, 1, 1, 0x80000000u, 0xFF000000u);
    float y = 29.5f;
    const float x = 700;
    // Hands out the current row and steps down 7.5, so rows land at 29.5, 37 and 44.5. Each call
    // uses up a row, and lines after a skipped block move up.
    auto next = [&y]() {
        float at = y;
        y += 7.5f;
        return at;
    };
    auto sep = [&]() { Line(PRINT_TAB, x, next(), kGrey, "\t"); };
    Line(PRINT_TAB, x, next(), kWhite, "%.2f \tms (1 sec)", fps > 0 ? 1000.0f / fps : 0.0f);
    sep();
    Line(PRINT_TAB, x, next(), kWhite, "%d \ttri", int(TriangleCount));
    Line(PRINT_TAB, x, next(), kWhite, "%d \tvert", int(VertexCount));
    Line(PRINT_TAB, x, next(), kWhite, "%d \ttex", st.textures);
    Line(PRINT_TAB, x, next(), kWhite, "%d \tmat", st.materials);
    Line(PRINT_TAB, x, next(), kWhite, "%d \tmodelr", st.modelsDrawn);
    Line(PRINT_TAB, x, next(), kWhite, "%d \tmodelt", st.modelsConsidered);
    Line(PRINT_TAB, x, next(), kWhite, "%d \tnodor", st.drawnNodes);
    Line(PRINT_TAB, x, next(), kWhite, "%d \tnodot", st.transformedNodes);
    Line(PRINT_TAB, x, next(), kWhite, "%d \tMTrSkin", st.skinTransforms);
    Line(PRINT_TAB, x, next(), kWhite, "%d \tMatList", GetGlobalMaterialList().Count(true));
    if (WorldExists()) {
        CameraView c = RenderCamera();
        sep();
        Line(PRINT_TAB, x, next(), kGrey, "Cam (Pos) \t(Rot)");
        Line(PRINT_TAB, x, next(), kWhite, "%.2f X\t %.1f", double(c.position.x), double(c.angles.x));
        Line(PRINT_TAB, x, next(), kWhite, "%.2f Y\t %.1f", double(c.position.y), double(c.angles.y));
        Line(PRINT_TAB, x, next(), kWhite, "%.2f Z\t %.1f", double(c.position.z), double(c.angles.z));
        Line(PRINT_TAB, x, next(), kWhite, "%.2f \tNear", double(c.nearPlane));
        Line(PRINT_TAB, x, next(), kWhite, "%.2f \tFar", double(c.farPlane));
        Line(PRINT_TAB, x, next(), kWhite, "%.2f \tFOV", double(c.fov));
        Line(PRINT_TAB, x, next(), kWhite, "%.2f \tPhysAspect", double(GetRenderVars().PhysicalAspectRatio));
    }
    int lights[6];
    LightCounts(lights);
    sep();
    Line(PRINT_TAB, x, next(), kGrey, "Lights \t");
    Line(PRINT_TAB, x, next(), kWhite, "%d %d \ttotal/active", lights[0], lights[1]);
    Line(PRINT_TAB, x, next(), kWhite, "%d %d \tvisible/shadow", lights[2], lights[3]);
    Line(PRINT_TAB, x, next(), kWhite, "%d %d \trender/shadow", lights[4], lights[5]);
    sep();
    Line(PRINT_TAB, x, next(), kGrey, "MemStat \t");
    Line(PRINT_TAB, x, next(), kWhite, "%d \tBytesUsed", int(U(S().memoryBytesUsed)));
    Line(PRINT_TAB, x, next(), kWhite, "%d \tBlocks", int(U(S().memoryBlocks)));
    Line(PRINT_TAB, x, next(), kWhite, "%d \tNumAlloc", int(U(S().memoryAllocations)));
    sep();
    Line(PRINT_TAB, x, next(), kGrey, "TexMem \t");
    Line(PRINT_TAB, x, next(), kWhite, "%d \tKb used", int(U(S().textureMemoryBytes) / 1024));
    uint32_t free = g_pRenderStateCache ? g_pRenderStateCache->GetAvailableTextureMemory() : 0;
    Line(PRINT_TAB, x, next(), kWhite, "%d \tKb free", int(free / 1024));
    sep();
    Line(PRINT_TAB, x, next(), kGrey, "VRAM \t");
    Line(PRINT_TAB, x, next(), kWhite, "%.03f \tMb used", double(VideoRamUsed() / 1048576.0f));
}

// These lines take rows 0, 16 and 64; rows 32, 48 and 80 are left for the camera and light lines
// that page 2 adds.
void NarrowLines(float fps) {
    const sFrameStats& st = FrameStats();
    Line(PRINT_SHADOW, 10, 0, kWhite, "fps: %.2f (%.2f ms)", double(fps), fps > 0 ? 1000.0 / fps : 0.0);
    Line(PRINT_SHADOW, 10, 16, kWhite, "tri: %d vert: %d tex:%d mat:%d mod(r:%d t:%d) nodo(r:%d t:%d) mtp:%d",
         int(TriangleCount), int(VertexCount), st.textures, st.materials, st.modelsDrawn, st.modelsConsidered,
         st.drawnNodes, st.transformedNodes, st.skinTransforms);
    Line(PRINT_SHADOW, 10, 64, kWhite, "mem: %d %d  dev:%d  mtl:%d", int(U(S().memoryBytesUsed)),
         int(U(S().memoryAllocations)), int(EngineAppState().deviceCreations), GetGlobalMaterialList().Count(false));
}

void BufferLine(const char* kind, float y, const BufferStats& b) {
    const BufferStatsHalf& d = b.dynamicHalf;
    const BufferStatsHalf& s = b.staticHalf;
    // The total is summed in bytes before dividing, so it can exceed the two printed parts: 1536
    // and 1536 bytes show as 1 and 1 Kb but add up to 3 Kb.
    Line(PRINT_SHADOW, 10, y, kWhite, "%s  Dynamic:(%d/%dKb P%dKb)  Static:(%d/%d Kb P%dKb)  Tot:(%d/%dKb)", kind,
         int(d.count), int(d.bytes / 1024), int(d.largest / 1024), int(s.count), int(s.bytes / 1024),
         int(s.largest / 1024), int(d.count + s.count), int((d.bytes + s.bytes) / 1024));
}

void MemoryTypesPage() {
    DrawScreenRect(6, 92, 592, 384, 1, 1, 0xA0000000u, 0xFF000000u);
    Line(PRINT_PLAIN, 110, 96, kWhite, "BytesUsed  MaxBytesUsed  Blocks  MaxBlocks  NumAlloc  NumFree");
    int row = 0;
    for (int type = 0; type <= MEMORY_TYPE_FX; ++type) {
        const char* name = MemoryTypeName(type);
        if (!name || !*name)
            continue;
        uint32_t v[6] = {0, 0, 0, 0, 0, 0};
        uint32_t classes[32] = {};
        if (S().memoryType)
            S().memoryType(type, v, classes);
        // The integer division fills thirty rows before starting a new column: row 31 goes to x =
        // 10 + 320 = 330 and y = 112 + 12 = 124.
        float x = 10.0f + 320.0f * float(row / 30);
        float y = 112.0f + 12.0f * float(row % 30);
        // Drops the first twelve characters of the name; a name no longer than that prints as
        // empty.
        Line(PRINT_PLAIN, x, y, kWhite, "%s:", std::strlen(name) > 12 ? name + 12 : "");
        Line(PRINT_PLAIN, x + 100, y, kWhite, "%10d %10d %8d %8d %8d %8d", int(v[0]), int(v[1]), int(v[2]), int(v[3]),
             int(v[4]), int(v[5]));
        for (int k = 0; k < 32; ++k) {
            float r = v[2] ? float(classes[k]) / float(v[2]) : 0.0f;
            // The bar shifts from blue to red as the class's share of the blocks grows: red rises
            // from 0 to 160 while blue falls from 255 to 96.
            uint8_t red = uint8_t(std::lround(255.0f * 0.627451f * r));
            uint8_t blue = uint8_t(std::lround(255.0f * (1.0f - 0.6235294f * r)));
            uint32_t fill = 0x60000000u | (uint32_t(red) << 16) | blue;
            // A class in use has a lighter background than an empty one, and odd classes are
            // darkened by 8 per channel so that neighbouring columns can be told apart.
            uint32_t back = classes[k] ? 0x80808080u : 0x80606060u;
            if (k & 1)
                back -= 0x00080808u;
            DrawScreenRect(x + 520 + 2.0f * k, y, 2, 10, 1, r, fill, back);
        }
        ++row;
    }
}

void MapTriCachePage() {
    DrawScreenRect(6, 76, 626, 398, 1, 1, 0xA0000000u, 0xFF000000u);
    Line(PRINT_PLAIN, 330, 450, kWhite, "TSC Mhz: %.3f", 0.0);
    int zero[5] = {0, 0, 0, 0, 0};
    // Either the live counters or local zeros, so the printing and the reset at the end need no
    // null check. c[0] is printed but not reset.
    int* c = S().mapTriCache ? S().mapTriCache : zero;
    Line(PRINT_PLAIN, 330, 460, kWhite, "MapTriCache ncomp: %-5d  hit: %-5d  miss: %-5d  peak: %-5d  total: %-5d", c[0],
         c[1], c[2], c[3], c[4]);
    if (GetEngineAppVars().ShowTSCMode > 1) {
        int seeks[4] = {0, 0, 0, 0};
        if (S().packSeekCounters)
            S().packSeekCounters(seeks);
        Line(PRINT_PLAIN, 330, 470, kWhite, "seek: %d %d %d %d", seeks[0], seeks[1], seeks[2], seeks[3]);
        if (S().drawPackFileBars)
            S().drawPackFileBars(430, 400);
    }
    // total, peak, miss and hit restart every frame
    c[4] = c[3] = c[2] = c[1] = 0;
}

void DrawRing(const float* ring, int, float scale, uint32_t colour) {
    // Flips the alpha byte and keeps the colour: 0xC00000FF becomes 0x3F0000FF.
    uint32_t inverted = colour ^ 0xFF000000u;
    for (int i = 0; i < 30; ++i) {
        // A 16 ms sample at scale 200 is 0.016 * 10 * 200 = 32 units high, standing on 460. The
        // column follows the ring slot and not the sample's age, so the newest bar wanders across
        // the graph.
        float h = ring[i] * 10.0f * scale;
        if (h <= 0)
            continue;
        DrawScreenRect(10.0f + 4.0f * float(i), 460.0f - h, 1, h, 1, 1, inverted, 0xFF000000u);
    }
}

} // namespace

RenderStatisticsSources& GetRenderStatisticsSources() {
    // Built on first use, so whoever fills in a callback gets the same table the pages read,
    // whatever the start-up order.
    static RenderStatisticsSources s;
    return s;
}

FrameTimeGraph& GetFrameTimeGraph() {
    return g_graph;
}

float& FrameTimeGraphWorldStep() {
    return g_worldStep;
}

void DrawStatisticsText(float x, float y, const char* text) {
    char line[256];
    std::snprintf(line, sizeof(line), "%s", text ? text : "");
    const size_t n = std::strlen(line);
    // One trailing newline is dropped; the length check keeps empty or null text from indexing
    // before the buffer.
    if (n && line[n - 1] == '\n')
        line[n - 1] = 0;
    Line(PRINT_PLAIN, x, y, kWhite, "%s", line);
}

void DrawFrameTimeGraph(float y) {
    FrameTimeGraph& g = g_graph;
    const sRenderClock& clock = RenderClock();
    float d = clock.frameDelta;
    float f = clock.measuredFps;
    uint32_t now = LoadingMilliseconds();
    float rate = 1.0f / (d + 0.00001f);
    // A frame is noted when its own rate is more than a quarter off the measured one: at 60 fps, a
    // 25 ms frame gives about 40, and the difference of 20 is above 15.
    if (std::fabs(rate - f) > 0.25f * f) {
        // The last figure is the time since the previous outlier, so the stamp may be updated only
        // afterwards.
        std::snprintf(g.outlier, sizeof(g.outlier), "%d: %.2f %.2f  %.1f ms", int(RenderFrameCounter()), double(rate),
                      double(f), double(now - g.outlierTimeMs));
        g.outlierTimeMs = now;
    }
    Line(PRINT_PLAIN, 10, y, kWhite, "%s", g.outlier);
    // scaleSet forces a scale on the first call. The unsigned difference stays right when the
    // millisecond counter wraps.
    if (!g.scaleSet || now - g.scaleTimeMs > 2000) {
        // Steps of 200: 60 fps gives 200 and 250 fps gives 400, so the shorter frames are
        // magnified.
        g.scale = 200.0f * (1.0f + std::floor(f / 200.0f));
        g.scaleTimeMs = now;
        g.scaleSet = true;
    }
    int i = g.writePosition;
    // The slot before i; adding 29 makes slot 0 wrap to 29 without a negative remainder.
    int previous = (i + 29) % 30;
    // The peak loses a twentieth of itself and a fifth of the current delta each frame: 0.05 with
    // a delta of 0.016 gives 0.0475 - 0.0032 = 0.0443. A longer frame replaces it at once.
    float peak = 0.95f * g.peak[previous] - 0.2f * d;
    g.frameDelta[i] = d;
    g.peak[i] = d > peak ? d : peak;
    g.worldStep[i] = g_worldStep;
    g.writePosition = (i + 1) % 30;
    DrawRing(g.peak, i, g.scale, 0xFF800000u);
    DrawRing(g.frameDelta, i, g.scale, 0xFFFFFFFFu);
    DrawRing(g.worldStep, i, g.scale, 0xC00000FFu);
    Line(PRINT_PLAIN, 10, 460, kWhite, "x%.1f", double(g.scale));
}

// The frame's passes, timed while this page is up.
void PassTimesLines(float x, float y) {
    const PassTimes& t = LatestPassTimes();
    if (t.count == 0)
        return;
    Line(PRINT_SHADOW, x, y, kWhite, "passes (%s): %.2f ms", t.gpu ? "gpu" : "cpu", t.totalMs);
    for (int i = 0; i < t.count; ++i) {
        y += 12;
        Line(PRINT_SHADOW, x, y, kGrey, "%6.2f ms  %s", t.passes[i].ms, t.passes[i].name);
    }
}

void DrawRenderStatistics() {
    EngineAppVars& v = GetEngineAppVars();
    static bool s_timing = false;
    // Timing is requested only when page 4 is entered or left. Leaving is noticed here, so this
    // function has to go on being called after the page changes, or the timing stays on.
    if ((v.R_ShowInfo == 4) != s_timing) {
        s_timing = !s_timing;
        PassTimingRequest(s_timing);
    }
    const sRenderClock& clock = RenderClock();
    float fps = clock.measuredFps;
    bool wide = Wide();
    // The wide panel prints only milliseconds, so the rate is added on every page there; the
    // narrow lines already carry it, so in that layout only page 1 needs it.
    if (v.R_ShowInfo == 1 || (wide && v.R_ShowInfo != 0)) {
        bool red = S().antialiasSuspended && S().antialiasSuspended();
        DebugPrintfFont(1, 10, 2, 1, red ? 0xFF0000u : 0xFFFFFFu, "%.2f", double(fps));
        // This print does not go through Line, so the observer is told by hand with the same text
        // and colour.
        if (S().text) {
            char text[32];
            std::snprintf(text, sizeof(text), "%.2f", double(fps));
            S().text(10, 2, red ? 0xFF0000u : 0xFFFFFFu, text);
        }
    }
    if (v.R_ShowFrame) {
        const sEngineAppState& s = EngineAppState();
        Line(PRINT_SHADOW, 200, 0, kWhite, "(frame3d:%d) (game:%d) (menu:%d) (video:%d)", int(RenderFrameCounter()),
             int(s.lastGameFrame), int(s.lastMenuFrame), int(s.lastVideoFrame));
    }
    if (v.R_ShowInfo > 1) {
        if (wide)
            WidePanel(fps);
        else
            NarrowLines(fps);
    }
    if (v.R_ShowInfo == 2 && WorldExists() && !wide) {
        CameraView c = RenderCamera();
        char rotation[64];
        std::snprintf(rotation, sizeof(rotation), "%.1f %.1f %.1f", double(c.angles.x), double(c.angles.y),
                      double(c.angles.z));
        Line(PRINT_SHADOW, 10, 32, kWhite, "cam: %s  %.2f %.2f  %.2f", rotation, double(c.nearPlane),
             double(c.farPlane), double(c.fov));
        int l[6];
        LightCounts(l);
        Line(PRINT_SHADOW, 10, 48, kWhite,
             "luz: (%d total / %d active)  (%d visible / %d shadow)  (%d render / %d shadow)", l[0], l[1], l[2], l[3],
             l[4], l[5]);
        Line(PRINT_SHADOW, 10, 80, kWhite, "poscam: %.1f %.1f %.1f", double(c.position.x), double(c.position.y),
             double(c.position.z));
    }
    if (v.R_ShowInfo == 3) {
        BufferLine("VB", 224, VertexBufferStats());
        BufferLine("IB", 240, IndexBufferStats());
    }
    if (v.R_ShowInfo == 4) {
        DrawFrameTimeGraph(160);
        // Per-frame counts times the frame rate: 500000 triangles at 60 fps print as 30.00 MTri/s.
        Line(PRINT_SHADOW, 10, 32, kWhite, "%.2f MTri/s  %.2f MVert/s", double(fps) * TriangleCount * 0.000001,
             double(fps) * VertexCount * 0.000001);
        PassTimesLines(380, 48);
    }
    if (v.R_ShowInfo == 5)
        MapTriCachePage();
    if (v.R_ShowInfo == 6)
        MemoryTypesPage();
    if (v.R_ShowInfo == 7) {
        DrawScreenRect(6, 92, 626, 372, 1, 1, 0xA0000000u, 0xFF000000u);
        uint32_t free = g_pRenderStateCache ? g_pRenderStateCache->GetAvailableTextureMemory() : 0;
        Line(PRINT_PLAIN, 10, 32, kWhite, "Texture Memory   (used: %d Mb)   (free: %d Mb)",
             int(U(S().textureMemoryBytes) >> 20), int(free >> 20));
        if (S().drawTextureList) {
            int which = v.ShowTextureUsage;
            // 1 to 3 picks a single list; other values show lists 1 and 2 side by side.
            if (which >= 1 && which <= 3) {
                S().drawTextureList(which, 10, 96);
            } else {
                S().drawTextureList(1, 10, 96);
                S().drawTextureList(2, 320, 96);
            }
        }
    }
    if (VideoIsOpen())
        VideoDrawStats();
    if (S().drawSoundDebug)
        S().drawSoundDebug(10, 120);
    if (v.R_ShowInfo == 4 && S().textureLoadCounters) {
        int* t = S().textureLoadCounters;
        // Shown only when t[0] has counted something; the reset then leaves t[2] as it is.
        if (t[0]) {
            Line(PRINT_PLAIN, 10, 192, kWhite, "%d %d %d  %.1f Kb", t[0], t[1], t[2], double(t[3]) / 1024.0);
            t[0] = t[1] = t[3] = 0;
        }
    }
}

// The render statistics overlay: the frame rate, the frame-kind counters and
// the pages chosen by R_ShowInfo (draw counts, camera, buffers, frame-time
// graph, caches, memory per type, texture lists).
//
// It draws inside the 2D layer of every frame kind, on the 640 x 480 virtual
// screen, through the default glyph fonts and DrawScreenRect. A display
// whose physical aspect ratio is above 1.3343333 is wide: its pages go in a
// panel at the right. Counters of modules built elsewhere come through
// RenderStatisticsSources; an unset source shows 0.
#pragma once

#include <cstdint>

struct RenderStatisticsSources {
    bool (*antialiasSuspended)() = nullptr; // the frame-rate line turns red
    bool (*worldExists)() = nullptr;
    // Light counts: total, active, visible, shadow, render, render shadow.
    void (*lightCounts)(int out[6]) = nullptr;
    uint32_t (*memoryBytesUsed)() = nullptr;
    uint32_t (*memoryBlocks)() = nullptr;
    uint32_t (*memoryAllocations)() = nullptr;
    // Per memory type: bytes, peak bytes, blocks, peak blocks, allocations,
    // frees and the 32 block-size classes' counts; false when not kept.
    bool (*memoryType)(int type, uint32_t out[6], uint32_t classes[32]) = nullptr;
    uint32_t (*textureMemoryBytes)() = nullptr;
    // The map-triangle cache: compares, hits, misses, peak, total (reset by page 5).
    int* mapTriCache = nullptr;
    void (*packSeekCounters)(int out[4]) = nullptr;
    void (*drawPackFileBars)(float x, float y) = nullptr; // their lines go to text too
    void (*drawTextureList)(int list, float x, float y) = nullptr;
    void (*drawSoundDebug)(float x, float y) = nullptr;
    // The texture loader's counters for page 4: loads, first uses this frame,
    // loads this frame, their texels (reset after the line).
    int* textureLoadCounters = nullptr;
    // Sees every text line the overlay draws (tests, tracing).
    void (*text)(float x, float y, uint32_t colour, const char* line) = nullptr;
};
RenderStatisticsSources& GetRenderStatisticsSources();

void DrawRenderStatistics();
void DrawFrameTimeGraph(float y);
// One white line of a page that another module lays out (the texture lists),
// drawn and observed like the overlay's own; a final newline is dropped.
void DrawStatisticsText(float x, float y, const char* text);

// The frame-time graph's state.
struct FrameTimeGraph {
    float frameDelta[30] = {};
    float peak[30] = {};
    float worldStep[30] = {};
    int writePosition = 0;
    char outlier[64] = "";
    uint32_t outlierTimeMs = 0;
    float scale = 0;
    uint32_t scaleTimeMs = 0;
    bool scaleSet = false;
};
FrameTimeGraph& GetFrameTimeGraph();
// The smoothed world step the graph's third ring shows (the shell's).
float& FrameTimeGraphWorldStep();

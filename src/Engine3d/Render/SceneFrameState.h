// Per-frame render state that the scene graph reads and the frame statistics
// it adds to: the pass being drawn, the shadow-caster flag, the motion-blur
// frame count and the debug material. Plain globals that their passes set.
#pragma once

#include <cstdint>

class CMaterial;

// RENDERPASS_ bits of the pass being drawn.
extern uint32_t CurrentPassMask;
// 1 while the light passes draw shadow casters.
extern uint32_t ShadowCasterPass;
// Advanced once per drawn frame by the motion-blur effect.
extern uint32_t MotionBlurFrameCounter;
// Set by the reflection and shadow passes; the model pass test reads them.
extern uint32_t RenderModeFlags[2];
// The material the debug shapes are drawn with, or null.
extern CMaterial* CurrentDebugMaterial;

struct sFrameStats {
    int transformedNodes = 0;
    int drawnNodes = 0;
    int drawCalls = 0;
    // What the statistics overlay shows; the draws that know them add to them.
    int triangles = 0;
    int vertices = 0;
    int textures = 0;
    int materials = 0;
    int modelsDrawn = 0;
    int modelsConsidered = 0;
    int skinTransforms = 0;
};
sFrameStats& FrameStats();


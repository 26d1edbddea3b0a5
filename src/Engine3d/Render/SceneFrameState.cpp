// Per-frame render state (see SceneFrameState.h).
#include "Engine3d/Render/SceneFrameState.h"

// Defines the render-state globals, initially zero or null, and one statistics object that callers
// change through the reference from FrameStats.
uint32_t CurrentPassMask = 0;
uint32_t ShadowCasterPass = 0;
uint32_t MotionBlurFrameCounter = 0;
uint32_t RenderModeFlags[2] = {0, 0};
CMaterial* CurrentDebugMaterial = nullptr;

namespace {
sFrameStats g_stats;
} // namespace

sFrameStats& FrameStats() {
    return g_stats;
}

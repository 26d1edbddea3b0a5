// Small services of the renderer that belong to no one pass: the video frame
// lock and colour packing.
//
// The video lock keeps the processor at most about one frame ahead of the
// device: the frame issues an event marker right after its scene begins and
// the application polls it (boundedly) before it presents.
#pragma once

#include <cstdint>

struct VideoLockVars {
    // 1 and 2 issue the marker; 0 and 3 do not.
    int R_VideoLockMode = 1;
    // 0: neither issue nor wait.
    int EnableVideoLock = 1;
};
VideoLockVars& GetVideoLockVars();

// At device-object creation, unless the engine was started with no clear.
void CreateVideoLockQuery();
// When the device state is reset.
void ReleaseVideoLockQuery();
bool HasVideoLockQuery();
void IssueVideoLockForMode();
void IssueVideoLock();
void WaitVideoLock();
// How long WaitVideoLock polls at most (milliseconds).
uint32_t& VideoLockWaitLimitMs();

// Floats 0..1 to ARGB, each channel truncated and, when any is outside
// 0..255, clamped.
uint32_t PackColorClamped(float r, float g, float b, float a);
uint32_t ColorToARGB(const float colour[4]);
// Colour bytes with an intensity (1 packs the bytes as they are).
struct ScaledColor {
    uint8_t red, green, blue, alpha;
    float intensity;
};
uint32_t ScaledColorToARGB(const ScaledColor& colour);

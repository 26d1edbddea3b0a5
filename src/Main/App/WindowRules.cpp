// The window's rules.
#include "Main/App/WindowRules.h"

#include <algorithm>
#include <cmath>

// The tests are strict, so a product that only equals a step drops to the one below. A 1920 screen
// gives 1728 and so 1280, while a 2560 screen gives 2304 and so 1920.
int DefaultWindowWidthFor(int screenWidth) {
    float w = 0.9f * float(screenWidth);
    if (w > 1920)
        return 1920;
    if (w > 1280)
        return 1280;
    if (w > 1024)
        return 1024;
    if (w > 800)
        return 800;
    return 640;
}

// Adding half before the cast rounds to the nearest pixel: 1366 / (16/9) is 768.375, which gives
// 768.
int WindowHeightForWidth(int width) {
    return int(float(width) / kReferenceAspect + 0.5f);
}

DisplayAspect ComputeDisplayAspect(float ratio) {
    if (!std::isfinite(ratio) || ratio <= 0)
        ratio = kReferenceAspect;
    DisplayAspect a;
    a.eyefinity = ratio >= 3.0f;
    // Only the camera aspect may go wider than 16:9. A ratio of 2.33 gives camera 2.33 and
    // physical 1.78, with eyefinity still false.
    a.camera = std::min(std::max(ratio, kMinCameraAspect), kMaxCameraAspect);
    a.physical = std::min(a.camera, kReferenceAspect);
    return a;
}

WindowPlacement FixWindowPlacement(WindowPlacement p, int screenW, int screenH, int virtualW, int virtualH) {
    // An empty size, or a corner past the right or bottom of the virtual area, discards the whole
    // saved placement. On a 1920 x 1080 screen the replacement is 1280 x 720 at (320, 180).
    if (p.width <= 0 || p.height <= 0 || p.x >= virtualW || p.y >= virtualH) {
        p.width = DefaultWindowWidthFor(screenW);
        p.height = WindowHeightForWidth(p.width);
        p.x = (screenW - p.width) >> 1;
        p.y = (screenH - p.height) >> 1;
    }
    // The minimum is applied last, so it wins even when the virtual area is smaller.
    p.width = std::max(kMinClientWidth, std::min(p.width, virtualW));
    p.height = std::max(kMinClientHeight, std::min(p.height, virtualH));
    p.x = std::max(0, std::min(p.x, virtualW));
    p.y = std::max(0, std::min(p.y, virtualH));
    return p;
}

Rect SizingRect(Rect r, int edge, FrameWidths f, bool freeAspect) {
    const int H = f.left + f.right, V = f.top + f.bottom;
    bool left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
    bool right = edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT;
    bool top = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
    bool bottom = edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT;
    if (left)
        r.left = std::min(r.left, r.right - kMinClientWidth - H);
    if (right)
        r.right = std::max(r.right, r.left + kMinClientWidth + H);
    if (top)
        r.top = std::min(r.top, r.bottom - kMinClientHeight - V);
    if (bottom)
        r.bottom = std::max(r.bottom, r.top + kMinClientHeight + V);
    if (freeAspect)
        return r;
    float cw = float(r.right - r.left - H);
    float ch = float(r.bottom - r.top - V);
    if (ch <= 0)
        return r; // the minimum above makes this unreachable; never divide by zero
    float ratio = cw / ch;
    if (ratio >= kMinDragAspect && ratio <= kMaxDragAspect)
        return r;
    float k = std::min(std::max(ratio, kMinDragAspect), kMaxDragAspect);
    // The side being dragged decides which size is kept. Top and bottom keep the height and move
    // the right side: a 1280 x 500 client becomes 1050 wide at 2.1. The top corners keep the width
    // and move the top, so the bottom stays put.
    switch (edge) {
    case WMSZ_TOP:
    case WMSZ_BOTTOM:
        r.right = r.left + int(std::lround(ch * k)) + H;
        break;
    case WMSZ_TOPLEFT:
    case WMSZ_TOPRIGHT:
        r.top = r.bottom - (int(std::lround(cw / k)) + V);
        break;
    default:
        r.bottom = r.top + int(std::lround(cw / k)) + V;
        break;
    }
    return r;
}

void BackBufferSizeFor(int clientW, int clientH, int* width, int* height) {
    *width = std::max(1024, (clientW + 15) & ~15);
    *height = std::max(576, (clientH + 15) & ~15);
}

PlacementState TrackPlacement(PlacementState s, ShowKind show) {
    if (show == SHOWKIND_MINIMIZED) {
        // Only the first minimise saves the pause state; a repeat would save the forced pause, and
        // the restore would then stay paused.
        if (s.minimized == 0) {
            s.savedPaused = s.paused;
            s.active = false;
            s.paused = true;
            s.soundPaused = true;
            s.minimized = 1;
        }
        return s;
    }
    if (s.minimized) {
        s.active = true;
        s.paused = s.savedPaused;
        s.soundPaused = false;
        s.minimized = 0;
    }
    s.maximized = show == SHOWKIND_MAXIMIZED ? 1 : 0;
    return s;
}

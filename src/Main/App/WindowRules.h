// The window's rules as plain functions: the default window size, the
// display aspect, the placement a saved window gets back, dragging a frame
// edge, the back-buffer size after a resize and the minimise/restore state.
// They touch nothing but their arguments, so tests check them directly.
#pragma once

const float kReferenceAspect = 16.0f / 9.0f;
const float kMinCameraAspect = 4.0f / 3.0f;
const float kMaxCameraAspect = 16.0f / 3.0f;
const float kMinDragAspect = 4.0f / 3.0f;
const float kMaxDragAspect = 2.1f;
const int kMinClientWidth = 640;
const int kMinClientHeight = 360; // (int)(640 / (16/9) + 0.5)

// 0.9 of the screen width, stepped down to 1920, 1280, 1024, 800 or 640.
int DefaultWindowWidthFor(int screenWidth);
int WindowHeightForWidth(int width);

struct DisplayAspect {
    bool eyefinity;
    float camera;
    float physical;
};
// A zero or non-finite ratio (a minimised window) keeps the reference aspect.
DisplayAspect ComputeDisplayAspect(float ratio);

struct WindowPlacement {
    int x, y, width, height;
};
// The saved placement made usable on this screen.
WindowPlacement FixWindowPlacement(WindowPlacement saved, int screenW, int screenH, int virtualW, int virtualH);

enum DragEdge {
    WMSZ_LEFT = 1,
    WMSZ_RIGHT = 2,
    WMSZ_TOP = 3,
    WMSZ_TOPLEFT = 4,
    WMSZ_TOPRIGHT = 5,
    WMSZ_BOTTOM = 6,
    WMSZ_BOTTOMLEFT = 7,
    WMSZ_BOTTOMRIGHT = 8
};
struct Rect {
    int left, top, right, bottom;
};
struct FrameWidths {
    int left, top, right, bottom;
};
// The outer rectangle while an edge is dragged: minimum client size, then
// (unless freeAspect) the aspect kept inside [4/3, 2.1].
Rect SizingRect(Rect outer, int edge, FrameWidths frame, bool freeAspect);

// The back buffer for a client: rounded up to multiples of 16, at least 1024 x 576.
void BackBufferSizeFor(int clientW, int clientH, int* width, int* height);

// Minimise / restore bookkeeping.
struct PlacementState {
    bool active;
    bool paused;
    bool savedPaused;
    bool soundPaused;
    int minimized;
    int maximized;
};
enum ShowKind { SHOWKIND_NORMAL, SHOWKIND_MAXIMIZED, SHOWKIND_MINIMIZED };
PlacementState TrackPlacement(PlacementState state, ShowKind show);

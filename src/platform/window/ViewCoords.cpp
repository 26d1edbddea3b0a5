// Window-to-view conversion.
#include "platform/window/ViewCoords.h"

#include "platform/window/Window.h"

void WindowToView(float x, float y, float* vx, float* vy) {
    int cx = 0, cy = 0, w = 0, h = 0;
    GetMainWindowClientRect(&cx, &cy, &w, &h);
    // In a 1280-wide client x = 320 gives 160. A minimised client has no width, so the test keeps
    // the division from running on zero.
    if (vx)
        *vx = w > 0 ? x * 640.0f / float(w) : 0.0f;
    if (vy)
        *vy = h > 0 ? y * 480.0f / float(h) : 0.0f;
}

bool CursorPosToView(float* out) {
    int x = 0, y = 0;
    GetMainWindowCursorPos(&x, &y);
    WindowToView(float(x), float(y), out ? &out[0] : nullptr, out ? &out[1] : nullptr);
    return true;
}

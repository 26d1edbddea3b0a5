// The 2D and HUD layers work in a 640 x 480 view space whatever the size of
// the window; these turn client coordinates of the main window into it.
#pragma once

// vx = x * 640 / client width, vy = y * 480 / client height; each out may be
// null. A zero-sized (minimised) client gives 0.
void WindowToView(float x, float y, float* vx, float* vy);
// The mouse in view space (out[0], out[1]); true.
bool CursorPosToView(float* out);

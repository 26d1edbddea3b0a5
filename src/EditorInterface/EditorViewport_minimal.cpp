// Minimal viewport services (see EditorViewport.h).
#include "EditorInterface/EditorViewport.h"

#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Screen2D.h"
#include "Global/Gvar/Gvar.h"

namespace {
cIGvar ManipulatorTranslate("ManipulatorTranslate", 0, 0, "Manipulator Translate On/Off");
cIGvar ManipulatorRotate("ManipulatorRotate", 0, 0, "Manipulator Rotate On/Off");
} // namespace

// Both outputs are written even when the result is false. With an aspect factor of 1, a screen x
// of 640 becomes 0.75 * 320 + 320 = 560, while the centre, 320, stays where it is.
bool ProjectToHudInFront(const V3D& point, float* x, float* y) {
    ScreenPoint screen;
    float inverseDepth = 0.0f;
    const bool inside = ProjectToScreen(point, &screen, &inverseDepth, false);
    *x = GetAspectFactor() * 0.75f * (screen.x - 320.0f) + 320.0f;
    *y = screen.y;
    return inside;
}

CFont2D* GetEditorTagFont() {
    return GetDebugFontStyle();
}

void RecentreVolumeBox(CEditorHelper*) {}

// A non-zero value of either sign counts as on.
bool ManipulatorTranslateOn() {
    return ManipulatorTranslate.GetValue() != 0;
}

bool ManipulatorRotateOn() {
    return ManipulatorRotate.GetValue() != 0;
}

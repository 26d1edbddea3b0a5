// What the cameras ask of the layers above them: the HUD's tool cursor, the
// navigation graph's path search and the application's own frame step. Each
// is installed by the program; unset, a camera acts as a program without
// that subsystem would (no cursor, no path, no frame step).
#pragma once

#include "Global/Math/Vector.h"

#include <vector>

struct sCameraHooks {
    // Free mode's cursor toggle on the HUD layer of a view.
    void (*toggleHudCursor)(int view) = nullptr;
    // Whether the HUD layer of a view has an active cursor item.
    bool (*hudCursorActive)(int view) = nullptr;
    // Makes the layer's "Cursor" item the active cursor (the editor's axis views).
    void (*useHudCursor)(int view) = nullptr;
    // A path over the 3D navigation graph from start to end (its points,
    // without the two ends); false when there is none.
    bool (*findPath3D)(const V3D& start, const V3D& end, std::vector<V3D>* points) = nullptr;
    // The application's last frame step, unscaled by the world's clock.
    float (*appFrameStep)() = nullptr;
};
sCameraHooks& CameraHooks();

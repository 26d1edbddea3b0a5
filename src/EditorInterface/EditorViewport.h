// What the editor's viewport tools offer the helpers: the projection of a
// point onto the editor's 640 x 480 screen, the font the helper tags are
// measured with, the volume box's re-centring, and the move and turn tools'
// switches the undo history reads.
//
// Minimal until the viewport tools are built: the projection is the front
// end's with the display's x correction, the tag font is the debug font,
// and re-centring does nothing.
#pragma once

#include "Global/Math/Vector.h"

class CEditorHelper;
class CFont2D;

// Whether the point lies inside the view's side planes; x and y get the
// projected point, x corrected as k * 0.75 * (x - 320) + 320.
bool ProjectToHudInFront(const V3D& point, float* x, float* y);
// The tag font (null when no font is loaded).
CFont2D* GetEditorTagFont();
// Re-centres a duplicated helper's volume box on the helper.
void RecentreVolumeBox(CEditorHelper* helper);
// The move and turn tools are on ("ManipulatorTranslate", "ManipulatorRotate").
bool ManipulatorTranslateOn();
bool ManipulatorRotateOn();

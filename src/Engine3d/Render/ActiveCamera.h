// The renderer's active camera and the projection of world points onto it.
//
// Minimal until the render frame is built: the camera is only kept; every
// point counts as on screen while a camera is active (at screen position 0, 0).
#pragma once

#include "Global/Math/Vector.h"

class CModelCamera;

void SetActiveCamera(CModelCamera* camera);
CModelCamera* GetActiveCamera();
// True when the point lies on screen; x and y (may be null) get the screen position.
bool ProjectToScreen(const V3D& point, float* x, float* y);

// Debug shapes of the 3D debug layer (counted, not drawn).
void DrawWireSphere(const V3D& centre, float radius, int rings, int segments, unsigned colour);
void DrawLine3D(const V3D& from, const V3D& to, unsigned colour);
int GetDebugShapeCount();

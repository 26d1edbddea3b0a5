// The renderer's active camera and the debug shapes of the 3D debug layer.
//
// SetActiveCamera keeps the camera and hands it to the level's 3D world
// (which sits above this library) through the hook the program installs,
// so the frame draws through it. The camera state, the visibility tests and
// the projections onto the screen are in CameraState.h.
#pragma once

#include "Engine3d/Render/CameraState.h"

#include <cstdint>

class CModelCamera;

// Null when already null does nothing.
void SetActiveCamera(CModelCamera* camera);
CModelCamera* GetActiveCamera();
// Called with each new active camera (null included).
void SetActiveCameraWorldHook(void (*hook)(CModelCamera* camera));

// Debug shapes of the 3D debug layer (counted; DebugDraw.h has the whole set).
void DrawWireSphere(const V3D& centre, float radius, int rings, int segments, unsigned colour);
// One coloured line through the line material; a shared vertex batch that is
// open stays open with its material afterwards.
void DrawLine3D(const V3D& from, const V3D& to, unsigned colour);
void DebugDrawLineTo(const M4D& matrix, const V3D& from, const V3D& to, uint32_t colour);
void DebugDrawBoxTo(const M4D& matrix, const V3D& minimum, const V3D& maximum, uint32_t colour);
int GetDebugShapeCount();
// Colour of the last shape, for tests.
uint32_t GetLastDebugShapeColour();

// The renderer's active camera, the camera state of the view being drawn, its
// visibility tests and the debug shapes.
//
// SetActiveCamera keeps the camera and hands it to the level's 3D world
// (which sits above this library) through the hook the program installs,
// so the frame draws through it. Minimal until the render frame is built:
// ProjectToScreen puts every point on screen (at 0, 0) while a camera is
// active. The camera state is real: view, camera and projection matrices,
// near and far, and the six outward planes of the view volume (far, near,
// left, right, top, bottom) that the sphere and box tests use. Debug shapes
// are counted, not drawn.
#pragma once

#include "Global/Math/Geometry.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"

#include <cstdint>

class CModelCamera;

// Null when already null does nothing.
void SetActiveCamera(CModelCamera* camera);
CModelCamera* GetActiveCamera();
// Called with each new active camera (null included).
void SetActiveCameraWorldHook(void (*hook)(CModelCamera* camera));
// True when the point lies on screen; x and y (may be null) get the screen position.
bool ProjectToScreen(const V3D& point, float* x, float* y);

// Camera state. A point p is outside a plane when its distance is above 0.
struct sFrustum {
    Plane planes[6];
};
extern sFrustum CurrentFrustum;

// False for a singular view × projection; the frustum is then built from the
// identity volume and CurrentFrustum still takes it.
bool SetCameraMatrices(const M4D& view, const M4D& projection);
void SetNearFar(float nearPlane, float farPlane);
void GetNearFar(float* nearPlane, float* farPlane);
const M4D& GetViewMatrix();
const M4D& GetCameraMatrix();
V3D GetCameraPosition();
const M4D& GetProjectionMatrix();
// Whether SetCameraMatrices has run (the render core then takes its projection).
bool CameraMatricesSet();
bool BuildFrustum(sFrustum* out, const M4D& view, const M4D& projection);
// A null frustum means CurrentFrustum.
bool IsSphereInView(const V3D& centre, float radius, const sFrustum* frustum);
// False when all eight corners lie outside one plane.
bool IsBoxInView(const V3D corners[8], const sFrustum* frustum);
// The clip-volume corners (x, y ±1, z 0 or 1) in the order the frustum is built from.
extern const V3D UnitCubeCorners[8];
// General 4×4 inverse; false (out untouched) for a singular matrix.
bool MatrixInverse4x4(M4D* out, const M4D& m);

// Debug shapes of the 3D debug layer (counted; DebugDraw.h has the whole set).
void DrawWireSphere(const V3D& centre, float radius, int rings, int segments, unsigned colour);
void DrawLine3D(const V3D& from, const V3D& to, unsigned colour);
void DebugDrawLineTo(const M4D& matrix, const V3D& from, const V3D& to, uint32_t colour);
void DebugDrawBoxTo(const M4D& matrix, const V3D& minimum, const V3D& maximum, uint32_t colour);
int GetDebugShapeCount();
// Colour of the last shape, for tests.
uint32_t GetLastDebugShapeColour();

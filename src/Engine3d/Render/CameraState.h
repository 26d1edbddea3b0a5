// The camera state of the view being drawn and the visibility tests.
//
// One view, camera and projection matrix, near and far, and the six planes of
// the view volume (far, near, left, right, top, bottom; normals point out, so
// a point is outside a plane when its distance is above 0). Everything that
// decides whether something is worth drawing asks the tests here, against
// CurrentFrustum unless it passes a frustum of its own (a light's, a
// reflection's). The camera object lives above this layer: SetCamera reads it
// through the source the program installs.
#pragma once

#include "Global/Math/Geometry.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"

#include <cstdint>

class CCamara;

struct sFrustum {
    Plane planes[6];
};
extern sFrustum CurrentFrustum;

// A rectangle in clip space (x and y in -1..1).
struct ClipRect {
    float x0, y0, z0, x1, y1, z1;
};
struct PixelRect;

// 0, or a failure code without a state cache (the matrices are stored all the same).
int SetViewMatrix(const M4D& view);
int SetProjectionMatrix(const M4D& projection);
const M4D& GetViewMatrix();
const M4D& GetCameraMatrix();
V3D GetCameraPosition();
const M4D& GetProjectionMatrix();
void SetNearFar(float nearPlane, float farPlane);
void GetNearFar(float* nearPlane, float* farPlane);
void SetWorldMatrix(const M4D& matrix);
void SetWorldMatrix2(const M4D& matrix);
void SetWorldIdentity();

// False for a singular view x projection; CurrentFrustum still takes the work frustum.
bool SetCameraMatrices(const M4D& view, const M4D& projection);
// The camera object's matrices, near and far; false without a source or when it has no projection.
bool SetCamera(CCamara* camera);
struct CameraObjectView {
    M4D view, projection;
    float nearPlane = 1, farPlane = 1000;
};
void SetCameraObjectSource(bool (*source)(CCamara* camera, CameraObjectView* out));
// Whether a camera or matrices were set (the render core then takes this projection).
bool CameraMatricesSet();

bool BuildFrustum(sFrustum* out, const M4D& view, const M4D& projection);
bool SetFrustumFromMatrices(const M4D& view, const M4D& projection);

// code[i] = 1 + the first plane the sphere lies wholly outside, else 0.
void CullSpheresByFrustum(const sFrustum& frustum, const V3D* centres, const float* radii, int count,
                          uint8_t* codes);
bool SphereFrustumTest(const sFrustum& frustum, const V3D& centre, float radius, bool* fullyInside);
int PointOutsidePlaneIndex(const sFrustum& frustum, const V3D& point, uint32_t skipMask, float margin);
// 0 visible, 1..6 both ends outside that plane, 10 outside across planes.
int SegmentFrustumTest(const sFrustum& frustum, const V3D& p0, const V3D& p1, float margin);
bool BoxCornersInFrustum(const sFrustum& frustum, const V3D corners[8]);

// A null frustum means CurrentFrustum.
bool IsSphereInView(const V3D& centre, float radius, const sFrustum* frustum);
bool IsSphereInViewEx(const V3D& centre, float radius, bool* fullyInside, int reserved, const sFrustum* frustum);
bool IsSegmentInView(const V3D& p0, const V3D& p1, float margin, int reserved, const sFrustum* frustum);
bool IsBoxInView(const V3D corners[8], const sFrustum* frustum);
bool IsAABBInView(const V3D& minimum, const V3D& maximum, int reserved, const sFrustum* frustum);

// Number of points in front of the eye; the whole screen when any lies behind.
int ProjectPointsBounds(const V3D* points, int count, ClipRect* out, const M4D& matrix);
// A null matrix means the state cache's view x projection.
bool ProjectPointsToScreenRect(const V3D* points, int count, ClipRect* out, const M4D* matrix);
bool ClampPointsToView(V3D* points, int count, const M4D& matrix);
void ClipRectToViewportPixels(PixelRect* out, const ClipRect& r, int x, int y, int width, int height);
void ClipRectToCurrentViewport(PixelRect* out, const ClipRect& r);
void SetDepthBoundsFromDistances(bool enable, float nearDistance, float farDistance);

// The clip-volume corners (x, y +-1, z 0 or 1) in the order the frustum is built from.
extern const V3D UnitCubeCorners[8];
// General 4x4 inverse; false (out untouched) for a singular matrix.
bool MatrixInverse4x4(M4D* out, const M4D& m);

// Projection through the current camera onto the virtual screen. A point is
// outside when w <= |x| or w <= |y|; an outside point gives its border position.
struct ScreenPoint {
    float x = 0, y = 0;
};
bool ProjectToScreen(const V3D& point, ScreenPoint* screen, float* inverseDepth, bool aspect);
bool ProjectToScreenClamped(const V3D& point, ScreenPoint* screen, float* inverseDepth);
void ProjectToScreenUnclipped(const V3D& point, ScreenPoint* screen);
// Whether the point lies in front of the current camera's plane.
bool IsInFrontOfCamera(const V3D& point);

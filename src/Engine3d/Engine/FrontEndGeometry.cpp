// Picking, sub-viewports, boxes, point tests and sector look-ups.
#include "Engine3d/Engine/FrontEndGeometry.h"

#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/MatrixOps.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/Screen2D.h"
#include "Engine3d/Util/Cadenas/PathText.h"
#include "platform/d3d9/D3D9.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Gives left, top, right and bottom as fractions of the screen, not a width and height: (320, 240,
// 320, 240) becomes (0.5, 0.5, 1, 1). Nothing is clamped.
NormRect Rect640(float x, float y, float width, float height) {
    return {x / 640.0f, y / 480.0f, (x + width) / 640.0f, (y + height) / 480.0f};
}

} // namespace

// Undoes the projection at depth 1, then turns the result by the camera's first three rows. The
// screen centre (320, 240) gives (0, 0, 1), hence the camera's third row. The direction is not
// normalised and grows longer towards the edges; either output may be null.
void ScreenToWorldRay(float x, float y, V3D* origin, V3D* direction) {
    const M4D& cam = GetCameraMatrix();
    const M4D& proj = GetProjectionMatrix();
    // A zero scale in the projection is taken as 1 so that the divisions below stay finite.
    float p00 = proj.m[0] != 0 ? proj.m[0] : 1.0f;
    float p11 = proj.m[5] != 0 ? proj.m[5] : 1.0f;
    V3D d((x / 320.0f - 1) / p00, -(y / 240.0f - 1) / p11, 1.0f);
    const float* c = cam.m;
    if (direction)
        *direction = V3D(d.x * c[0] + d.y * c[4] + d.z * c[8], d.x * c[1] + d.y * c[5] + d.z * c[9],
                         d.x * c[2] + d.y * c[6] + d.z * c[10]);
    if (origin)
        *origin = cam.GetTranslation();
}

void SetViewportRect640(float x, float y, float width, float height) {
    NormRect r = Rect640(x, y, width, height);
    SetViewportRect(&r, true);
}

void ResetViewport() {
    SetViewportRect(nullptr, true);
}

void ClearRect640(float x, float y, float width, float height, bool withColour, uint32_t colour) {
    NormRect r = Rect640(x, y, width, height);
    // Depth is cleared to 1 with or without colour. The stencil flag is not passed, so the final 0
    // has no effect.
    ClearViewport(&r, withColour ? (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER) : D3DCLEAR_ZBUFFER, colour, 1.0f, 0);
}

void EngineDrawLine3D(const V3D& from, const V3D& to, uint32_t colour) {
    DrawLine3D(from, to, colour);
}

void EngineDrawTriangle3D(const V3D& a, const V3D& b, const V3D& c, uint32_t colour) {
    DrawTriangle3D(a, b, c, colour);
}

void EngineSetWorldMatrix(const M4D& matrix, int) {
    SetWorldMatrix(matrix);
}

// Boxes --------------------------------------------------------------------

CBox3D& CBox3D::Clear() {
    // Leaves a point at the origin, not an inverted box, so merging into a cleared box also takes
    // in the origin. Start a union from its first box instead.
    min = max = V3D(0, 0, 0);
    return *this;
}

void CBox3D::ClearNoResult() {
    Clear();
}

void CBox3D::Set(const V3D& minimum, const V3D& maximum) {
    min = minimum;
    max = maximum;
}

void CBox3D::Merge(const CBox3D& o) {
    min = V3D(std::min(min.x, o.min.x), std::min(min.y, o.min.y), std::min(min.z, o.min.z));
    max = V3D(std::max(max.x, o.max.x), std::max(max.y, o.max.y), std::max(max.z, o.max.z));
}

void CBox3D::Intersect(const CBox3D& o) {
    min = V3D(std::max(min.x, o.min.x), std::max(min.y, o.min.y), std::max(min.z, o.min.z));
    max = V3D(std::min(max.x, o.max.x), std::min(max.y, o.max.y), std::min(max.z, o.max.z));
}

// Components turn negative if Intersect has left the minimum above the maximum.
V3D CBox3D::Size() const {
    return V3D(max.x - min.x, max.y - min.y, max.z - min.z);
}

V3D CBox3D::GetCenter() const {
    return V3D((min.x + max.x) / 2, (min.y + max.y) / 2, (min.z + max.z) / 2);
}

bool CBox3D::Overlaps(const CBox3D& a, const CBox3D& b) {
    return !(b.max.x < a.min.x || b.min.x > a.max.x || b.max.y < a.min.y || b.min.y > a.max.y || b.max.z < a.min.z ||
             b.min.z > a.max.z);
}

bool CBox3D::TouchesSphere(const V3D& p, float r, const CBox3D& b) {
    // Tests the box grown by r on each side, so corners are generous: with a maximum of (1, 1, 1)
    // and r = 1, the centre (1.9, 1.9, 1.9) passes although the corner is about 1.56 away.
    return !(p.x < b.min.x - r || p.x > b.max.x + r || p.y < b.min.y - r || p.y > b.max.y + r || p.z < b.min.z - r ||
             p.z > b.max.z + r);
}

// The matrix must take world points into the box's space, where the box is centred on the origin
// and size holds full edge lengths. The margin is measured in that space.
bool PointInOrientedBox(const V3D& point, float margin, const M4D& matrix, const V3D& size) {
    V3D local;
    TransformCoord(&local, point, matrix);
    return std::fabs(local.x) <= size.x / 2 + margin && std::fabs(local.y) <= size.y / 2 + margin &&
           std::fabs(local.z) <= size.z / 2 + margin;
}

// Here frame leads from the box to the world, the opposite of PointInOrientedBox. The dot products
// undo it correctly while its rows are at right angles and of unit length.
bool PointInLocalBox(const V3D& point, float margin, const M4D& frame, const CBox3D& box) {
    const float* f = frame.m;
    V3D d(point.x - f[12], point.y - f[13], point.z - f[14]);
    V3D l(d.x * f[0] + d.y * f[1] + d.z * f[2], d.x * f[4] + d.y * f[5] + d.z * f[6],
          d.x * f[8] + d.y * f[9] + d.z * f[10]);
    return l.x >= box.min.x - margin && l.x <= box.max.x + margin && l.y >= box.min.y - margin &&
           l.y <= box.max.y + margin && l.z >= box.min.z - margin && l.z <= box.max.z + margin;
}

void SetPortalDistance(sPortalClip* record, float value, float) {
    if (record)
        record->distance = value * GetFrontEndVars().R_PortalDist / 2;
}

bool MatchWildcard(const char* pattern, const char* text, bool ignoreCase) {
    return pattern && text && WildcardMatch(pattern, text, ignoreCase);
}

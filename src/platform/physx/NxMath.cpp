// The layer's small value types: vectors, quaternions, column-vector
// matrices, bounds, the checks of the descriptions and the contact stream
// iterator. Nothing here touches Bullet.
#include "platform/physx/NxPhysics.h"

#include <algorithm>

// The axis is not normalised here: its length scales x, y and z, so a non-unit axis gives a
// non-unit quaternion. A quarter turn about Z gives about (0, 0, 0.707, 0.707).
void NxQuat::fromAngleAxisFast(NxReal angle, const NxVec3& axis) {
    NxReal s = std::sin(angle * 0.5f);
    x = axis.x * s, y = axis.y * s, z = axis.z * s, w = std::cos(angle * 0.5f);
}

// Builds a whole matrix for each call; to turn many vectors by one quaternion, build the NxMat33
// once and multiply by it.
NxVec3 NxQuat::rot(const NxVec3& v) const {
    return NxMat33(*this) * v;
}

// Hamilton product: for unit quaternions the right operand turns first, so (a * b).rot(v) equals
// a.rot(b.rot(v)), the same order as the matrix product.
NxQuat NxQuat::operator*(const NxQuat& q) const {
    return NxQuat(w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
                  w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z);
}

void NxMat33::id() {
    zero();
    m[0][0] = m[1][1] = m[2][2] = 1;
}

void NxMat33::zero() {
    for (auto& row : m)
        row[0] = row[1] = row[2] = 0;
}

// Expects a unit quaternion. Every term is a product of two components, so q and -q give the same
// matrix.
void NxMat33::fromQuat(const NxQuat& q) {
    const NxReal x = q.x, y = q.y, z = q.z, w = q.w;
    m[0][0] = 1 - 2 * (y * y + z * z), m[0][1] = 2 * (x * y - w * z), m[0][2] = 2 * (x * z + w * y);
    m[1][0] = 2 * (x * y + w * z), m[1][1] = 1 - 2 * (x * x + z * z), m[1][2] = 2 * (y * z - w * x);
    m[2][0] = 2 * (x * z - w * y), m[2][1] = 2 * (y * z + w * x), m[2][2] = 1 - 2 * (x * x + y * y);
}

// Expects a pure rotation. Each branch takes one component from the diagonal, with s four times
// that component, and divides by s to get the others. The branch is chosen so that s stays well
// away from zero: a half turn about X has the diagonal (1, -1, -1) and trace -1, so the second
// branch gets s = 4, x = 1 and w = 0.
void NxMat33::toQuat(NxQuat& q) const {
    NxReal trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0) {
        NxReal s = std::sqrt(trace + 1) * 2;
        q.w = 0.25f * s;
        q.x = (m[2][1] - m[1][2]) / s, q.y = (m[0][2] - m[2][0]) / s, q.z = (m[1][0] - m[0][1]) / s;
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        NxReal s = std::sqrt(1 + m[0][0] - m[1][1] - m[2][2]) * 2;
        q.w = (m[2][1] - m[1][2]) / s;
        q.x = 0.25f * s, q.y = (m[0][1] + m[1][0]) / s, q.z = (m[0][2] + m[2][0]) / s;
    } else if (m[1][1] > m[2][2]) {
        NxReal s = std::sqrt(1 + m[1][1] - m[0][0] - m[2][2]) * 2;
        q.w = (m[0][2] - m[2][0]) / s;
        q.x = (m[0][1] + m[1][0]) / s, q.y = 0.25f * s, q.z = (m[1][2] + m[2][1]) / s;
    } else {
        // Also takes a tie of all three diagonal elements: a third of a turn about (1, 1, 1) has a
        // zero diagonal, so s = 2 and all four components come out as 0.5.
        NxReal s = std::sqrt(1 + m[2][2] - m[0][0] - m[1][1]) * 2;
        q.w = (m[1][0] - m[0][1]) / s;
        q.x = (m[0][2] + m[2][0]) / s, q.y = (m[1][2] + m[2][1]) / s, q.z = 0.25f * s;
    }
}

NxMat33 NxMat33::getTransposed() const {
    NxMat33 t;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            t.m[r][c] = m[c][r];
    return t;
}

NxVec3 NxMat33::operator*(const NxVec3& v) const {
    return NxVec3(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                  m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
}

NxMat33 NxMat33::operator*(const NxMat33& b) const {
    NxMat33 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = m[i][0] * b.m[0][j] + m[i][1] * b.m[1][j] + m[i][2] * b.m[2][j];
    return r;
}

void NxMat33::rotX(NxReal a) {
    // The reset makes this replace the old matrix rather than add a turn to it.
    id();
    m[1][1] = m[2][2] = std::cos(a);
    m[2][1] = std::sin(a), m[1][2] = -m[2][1];
}

void NxMat33::rotY(NxReal a) {
    id();
    m[0][0] = m[2][2] = std::cos(a);
    // The sine sits above the diagonal here, unlike in rotX and rotZ, because a positive turn
    // about Y takes Z towards X.
    m[0][2] = std::sin(a), m[2][0] = -m[0][2];
}

void NxMat33::rotZ(NxReal a) {
    id();
    m[0][0] = m[1][1] = std::cos(a);
    m[1][0] = std::sin(a), m[0][1] = -m[1][0];
}

// Solves p' = M * p + t for p. The transpose is the inverse only while M is a pure rotation; scale
// or shear would give a wrong result. With a quarter turn about Z and t = (1, 0, 0), the new
// translation is (0, 1, 0).
NxMat34 NxMat34::getInverseRT() const {
    NxMat33 r = M.getTransposed();
    return NxMat34(r, -(r * t));
}

// On an empty box the first point becomes both corners, since setEmpty leaves min at the largest
// float and max at its negative. A NaN coordinate compares false and leaves its bounds as they
// were.
void NxBounds3::include(const NxVec3& p) {
    min.set(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
    max.set(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
}

// Boxes that only touch count as meeting: max.x = 5 against min.x = 5 is no gap.
bool NxBounds3::intersects(const NxBounds3& b) const {
    return !(b.min.x > max.x || min.x > b.max.x || b.min.y > max.y || min.y > b.max.y || b.min.z > max.z ||
             min.z > b.max.z);
}

// ---------------------------------------------------------------- descriptions

namespace {
bool PoseFinite(const NxMat34& p) {
    for (int r = 0; r < 3; ++r)
        if (!p.M.getRow(r).isFinite())
            return false;
    return p.t.isFinite();
}
bool Finite(NxReal v) {
    return std::isfinite(v);
}
} // namespace

bool NxSceneDesc::isValid() const {
    return gravity.isFinite() && Finite(maxTimestep) && maxTimestep >= 0 && maxIter > 0 && maxIter <= 1024;
}

bool NxMaterialDesc::isValid() const {
    return Finite(dynamicFriction) && Finite(staticFriction) && Finite(restitution) && dynamicFriction >= 0 &&
           staticFriction >= 0 && restitution >= 0 && restitution <= 1;
}

// Either a positive density or a positive mass is enough, so the defaults 1 and -1 pass. The group
// must fit a 32-bit group mask.
bool NxShapeDesc::isValid() const {
    return PoseFinite(localPose) && group < 32 && Finite(density) && Finite(mass) && !(density <= 0 && mass <= 0);
}

bool NxSphereShapeDesc::isValid() const {
    // The qualified call runs the shared checks; an unqualified one would call this override again
    // without end.
    return NxShapeDesc::isValid() && Finite(radius) && radius > 0;
}

bool NxBoxShapeDesc::isValid() const {
    return NxShapeDesc::isValid() && dimensions.isFinite() && dimensions.x > 0 && dimensions.y > 0 && dimensions.z > 0;
}

bool NxCapsuleShapeDesc::isValid() const {
    // A height of 0 is accepted: both sphere centres coincide.
    return NxShapeDesc::isValid() && Finite(radius) && Finite(height) && radius > 0 && height >= 0;
}

bool NxConvexShapeDesc::isValid() const {
    return NxShapeDesc::isValid() && meshData != nullptr;
}

bool NxTriangleMeshShapeDesc::isValid() const {
    return NxShapeDesc::isValid() && meshData != nullptr;
}

bool NxBodyDesc::isValid() const {
    return Finite(mass) && mass >= 0 && massSpaceInertia.isFinite() && linearVelocity.isFinite() &&
           angularVelocity.isFinite() && Finite(wakeUpCounter) && wakeUpCounter >= 0 && Finite(linearDamping) &&
           linearDamping >= 0 && Finite(angularDamping) && angularDamping >= 0 && PoseFinite(massLocalPose) &&
           Finite(CCDMotionThreshold) && CCDMotionThreshold >= 0;
}

bool NxActorDesc::isValid() const {
    if (!PoseFinite(globalPose) || !Finite(density) || density < 0)
        return false;
    // The virtual call runs the check of the shape's own type.
    for (const NxShapeDesc* s : shapes)
        if (!s || !s->isValid())
            return false;
    if (body) {
        if (!body->isValid())
            return false;
        // a moving body needs something to take its mass from
        if (shapes.empty() && body->mass <= 0)
            return false;
    }
    return true;
}

bool NxSimpleTriangleMesh::isValid() const {
    if (numVertices == 0 || numTriangles == 0 || !points || !triangles || pointStrideBytes < 12)
        return false;
    // Three packed indices set the smallest stride: 6 bytes for 16-bit, 12 for 32-bit.
    NxU32 indexBytes = (flags & NX_MF_16_BIT_INDICES) ? 2 : 4;
    return triangleStrideBytes >= 3 * indexBytes && numVertices <= 0x00FFFFFFu && numTriangles <= 0x00FFFFFFu;
}

// Hides the base check rather than overriding it, so a call through NxSimpleTriangleMesh skips the
// material test.
bool NxTriangleMeshDesc::isValid() const {
    return NxSimpleTriangleMesh::isValid() && (!materialIndices || materialIndexStride >= 2);
}

bool NxConvexMeshDesc::isValid() const {
    if (numVertices < 4 || !points || pointStrideBytes < 12 || numVertices > 0x00FFFFFFu)
        return false;
    // Triangle fields are not looked at when the hull comes from the points.
    if (flags & NX_CF_COMPUTE_CONVEX)
        return true;
    NxU32 indexBytes = (flags & NX_CF_16_BIT_INDICES) ? 2 : 4;
    return triangles && numTriangles > 0 && triangleStrideBytes >= 3 * indexBytes;
}

// ---------------------------------------------------------------- contact stream

bool NxContactStreamIterator::goNextPair() {
    // Adding 1 before the cast turns the starting -1 into index 0. On failure the iterator stays
    // on its current pair.
    if (!m_stream || size_t(m_pair + 1) >= m_stream->pairs.size())
        return false;
    ++m_pair;
    // Makes the caller enter the new pair's patch before reading its points.
    m_patch = -1, m_point = -1;
    return true;
}

bool NxContactStreamIterator::goNextPatch() {
    // A pair has a single patch, so a second call answers false until goNextPair moves on.
    if (m_pair < 0 || m_patch >= 0)
        return false;
    m_patch = 0, m_point = -1;
    return true;
}

bool NxContactStreamIterator::goNextPoint() {
    // A patch is entered only after a pair, so this test also keeps Pair() from being indexed with
    // -1.
    if (m_patch < 0 || size_t(m_point + 1) >= Pair().points.size())
        return false;
    ++m_point;
    return true;
}

// Capsule tests (see CollisionCapsule.h).
#include "character/HitParts/CollisionCapsule.h"

#include "Global/Math/Geometry.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// First t in [0, 1] where a + t (b - a) lies within r of c, over the first
// `dims` coordinates of the arrays; a start inside gives 0.
bool FirstEntry(const float* a, const float* b, const float* c, int dims, float r, float* t) {
    // These sums form the quadratic dd t² + 2 md t + k. With dims 2 it describes a circle, with 3
    // a sphere.
    float dd = 0.0f, md = 0.0f, mm = 0.0f;
    for (int i = 0; i < dims; ++i) {
        const float d = b[i] - a[i], m = a[i] - c[i];
        dd += d * d;
        md += m * d;
        mm += m * m;
    }
    const float k = mm - r * r;
    if (k <= 0.0f) {
        *t = 0.0f;
        return true;
    }
    // A path that stands still, leads away or runs at a right angle to the centre line cannot
    // enter from outside. The test also keeps dd from being a zero divisor.
    if (dd <= 0.0f || md >= 0.0f)
        return false;
    const float disc = md * md - dd * k;
    if (disc < 0.0f)
        return false;
    const float s = (-md - std::sqrt(disc)) / dd;
    // Written as a negated range so that a NaN also counts as a miss.
    if (!(s >= 0.0f && s <= 1.0f))
        return false;
    *t = s;
    return true;
}

inline V3D AxisPoint(const V3D& point, float hi, float lo, const V3D& centre) {
    V3D a = centre;
    if (hi == lo)
        return a;
    const float top = centre.y + hi, bottom = centre.y - lo;
    // With centre.y 100, hi 50 and lo 20 the axis spans 80 to 150: a point at 170 gives 150, one
    // at 60 gives 80, and one at 120 keeps its height.
    a.y = point.y > top ? top : (point.y < bottom ? bottom : point.y);
    return a;
}

// One set of hooks serves all capsules. They start null, so each use checks its hook first.
sCollisionCapsuleHooks g_collisionCapsuleHooks;

} // namespace

sCollisionCapsuleHooks& CollisionCapsuleHooks() {
    return g_collisionCapsuleHooks;
}

// Set the radius before the lengths, because lengths set earlier are lost here. A negative radius
// sets Enabled, yet HasBody still answers false.
void sCollisionCapsule::SetRadius(float r) {
    VRadius = r;
    Enabled = r != 0.0f;
    HiCapsule = 0.0f;
    LoCapsule = 0.0f;
}

V3D sCollisionCapsule::OwnerPosition() const {
    const sCollisionCapsuleHooks& h = g_collisionCapsuleHooks;
    return h.ownerPosition && Owner ? h.ownerPosition(Owner) : V3D();
}

V3D sCollisionCapsule::ClosestAxisPoint(const V3D& point, float hi, float lo, const V3D& centre) {
    return AxisPoint(point, hi, lo, centre);
}

bool sCollisionCapsule::TouchTest(cEntity* other, const V3D& point, float extraRadius, const V3D* sweepEnd) const {
    if (!Enabled || !(VRadius > 0.0f))
        return false;
    // The axis point is picked for the start of the sweep, and the swept distance is then measured
    // to that one point.
    const V3D a = AxisPoint(point, HiCapsule, LoCapsule, OwnerPosition());
    const float tx = point.x - a.x, ty = point.y - a.y, tz = point.z - a.z;
    const float l2 = tx * tx + ty * ty + tz * tz;
    const float d2 = sweepEnd ? PointToSegmentDistanceSq(point, *sweepEnd, a, nullptr) : l2;
    const float reach = VRadius + extraRadius;
    // Squared values avoid a root: radii 20 and 5 touch up to a squared distance of 625. The
    // negated form turns a NaN distance into a miss.
    if (!(d2 <= reach * reach))
        return false;
    const sCollisionCapsuleHooks& h = CollisionCapsuleHooks();
    // The notice is optional; without a receiver, a hook or a notifying query the contact still
    // counts as a touch.
    if (!other || !h.collide || (h.queryNotifies && !h.queryNotifies()))
        return true;
    // Within one unit of the axis point the direction is too short to normalise reliably, so the
    // normal points straight up. A sweep also takes its normal from its start.
    const V3D n = l2 <= 1.0f ? V3D(0.0f, 1.0f, 0.0f) : V3D(tx, ty, tz) * (1.0f / std::sqrt(l2));
    h.collide(other, Owner, OwnerPosition() + n * VRadius, n);
    return true;
}

void sCollisionCapsule::TouchBounds(V3D* min, V3D* max) const {
    // The inverted box fails any overlap test and leaves another box unchanged when merged into it
    // by min and max.
    if (!Enabled || !(VRadius > 0.0f)) {
        *min = V3D(FLT_MAX, FLT_MAX, FLT_MAX);
        *max = V3D(-FLT_MAX, -FLT_MAX, -FLT_MAX);
        return;
    }
    // The axis point lies on the owner's vertical between its two ends.
    const V3D c = OwnerPosition();
    // A negative length can put an end on the far side of the centre, and equal lengths make the
    // axis point the centre itself. The box therefore spans both ends and the centre's height.
    const float top = c.y + HiCapsule, bottom = c.y - LoCapsule;
    const float r = VRadius;
    *min = V3D(c.x - r, std::fmin(c.y, std::fmin(top, bottom)) - r, c.z - r);
    *max = V3D(c.x + r, std::fmax(c.y, std::fmax(top, bottom)) + r, c.z + r);
}

bool sCollisionCapsule::ClipSegment(const V3D& from, V3D* to) const {
    if (!HasBody())
        return false;
    const V3D p = OwnerPosition();
    if (HiCapsule == 0.0f && LoCapsule == 0.0f)
        return ClipSegmentSphere(p, from, to);
    const float a[2] = {from.x, from.z}, b[2] = {to->x, to->z}, c[2] = {p.x, p.z};
    float t;
    // A purely vertical movement never crosses the side wall, so it goes straight to the end
    // spheres.
    if ((a[0] != b[0] || a[1] != b[1]) && FirstEntry(a, b, c, 2, VRadius, &t)) {
        // The height where the path crosses the wall, measured along the
        // horizontal path, so a sloped movement meets the wall where it is.
        const float h = from.y + (to->y - from.y) * t;
        if (p.y - LoCapsule < h && h < p.y + HiCapsule) {
            *to = V3D(from.x + (to->x - from.x) * t, h, from.z + (to->z - from.z) * t);
            return true;
        }
    }
    // The path missed the wall between the end heights but may still enter through a rounded end.
    // The spheres sit at the axis ends.
    if (ClipSegmentSphere(p + V3D(0.0f, HiCapsule, 0.0f), from, to))
        return true;
    return ClipSegmentSphere(p - V3D(0.0f, LoCapsule, 0.0f), from, to);
}

bool sCollisionCapsule::ClipSegmentSphere(const V3D& centre, const V3D& from, V3D* to) const {
    if (!Enabled)
        return false;
    const V3D d = *to - from;
    // Movements shorter than 0.0001 units are left unclipped. For longer ones, a start already
    // inside gives t = 0 and pulls *to back to the start.
    if (V3DDot(d, d) < 1e-8f)
        return false;
    const float a[3] = {from.x, from.y, from.z}, b[3] = {to->x, to->y, to->z}, c[3] = {centre.x, centre.y, centre.z};
    float t;
    if (!FirstEntry(a, b, c, 3, VRadius, &t))
        return false;
    *to = from + d * t;
    return true;
}

void sCollisionCapsule::Separate(V3D* position, const V3D& otherPosition, const sCollisionCapsule& other,
                                 bool horizontalOnly) const {
    if (!Enabled)
        return;
    V3D& P = *position;
    const V3D& Q = otherPosition;
    const float aTop = P.y + HiCapsule, aBottom = P.y - LoCapsule;
    const float bTop = Q.y + other.HiCapsule, bBottom = Q.y - other.LoCapsule;
    // ha and hb are the heights at which the two bodies face each other. If their vertical spans
    // overlap both stay at P.y, so d.y is 0 and the bodies part sideways only.
    float ha = P.y, hb = P.y;
    if (bBottom > aTop) {
        ha = aTop;
        hb = bBottom;
    } else if (aBottom > bTop) {
        ha = aBottom;
        hb = bTop;
    }
    if (VRadius <= 0.0f || other.VRadius <= 0.0f)
        return;
    // With radii 10 and 9, D is 20. If this top is at 50 straight below the other's bottom at 80,
    // the gap of 30 is scaled to 20: T.y is 60 and P.y rises by 10.
    const float D = VRadius + other.VRadius + 1.0f;
    const V3D d(P.x - Q.x, ha - hb, P.z - Q.z);
    V3D T;
    // The flag matters only where the spans overlap; bodies one above the other go through the
    // full branch.
    if (horizontalOnly && d.y == 0.0f) {
        // Two bodies on one spot have no direction to part along; they stay.
        const float l = std::sqrt(d.x * d.x + d.z * d.z);
        const float k = l > 0.0f ? D / l : 0.0f;
        T = V3D(Q.x + d.x * k, ha, Q.z + d.z * k);
    } else {
        const float l = std::sqrt(V3DDot(d, d));
        // Facing points that coincide give no direction, so the body is moved out along x.
        T = l > 0.0f ? V3D(Q.x, hb, Q.z) + d * (D / l) : V3D(Q.x + D, hb, Q.z);
    }
    P.x = T.x;
    P.z = T.z;
    // T.y is the new height of the facing point, not of the position, so only the difference is
    // added.
    P.y += T.y - ha;
}

bool sCollisionCapsule::AccessFloat(const char* name, double* value, bool set) {
    if (!std::strcmp(name, "VRadius")) {
        // Writing goes through SetRadius, which updates Enabled and resets both lengths; write
        // VRadius before them.
        if (set)
            SetRadius(float(*value));
        else
            *value = VRadius;
        return true;
    }
    float* field = !std::strcmp(name, "HiCapsule")   ? &HiCapsule
                   : !std::strcmp(name, "LoCapsule") ? &LoCapsule
                                                     : nullptr;
    if (!field)
        return false;
    if (set)
        *field = float(*value);
    else
        *value = *field;
    return true;
}

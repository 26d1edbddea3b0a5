#include "AI/Generic/AIObject/AIGeometry.h"
#include "AI/Generic/AIObject/AILineChecks.h"

#include <cmath>

bool AILineCheck(const V3D& from, const V3D& to, unsigned mask, V3D* point, sWorldLineHit* hit) {
    if (!AIIsFinite(from) || !AIIsFinite(to))
        return false;
    V3D at;
    sWorldLineHit record{};
    const bool struck = WorldLine3DTest(from, to, &at, &record, mask);
    if (point)
        *point = at;
    if (hit)
        *hit = record;
    return struck;
}

bool AILineCheckFlyerMask(const V3D& from, const V3D& to, V3D* point, sWorldLineHit* hit) {
    return AILineCheck(from, to, AI_FLYER_MASK, point, hit);
}

bool AILineCheckWalkerMask(const V3D& from, const V3D& to, V3D* point, sWorldLineHit* hit) {
    return AILineCheck(from, to, AI_WALKER_MASK, point, hit);
}

bool AIBoxCheck(const V3D& centre, const V3D& lower, const V3D& upper, unsigned mask) {
    if (!AIIsFinite(centre) || !AIIsFinite(lower) || !AIIsFinite(upper))
        return false;
    return WorldBoxTest(centre, lower, upper, mask);
}

bool AIBoxCheckFlyerMask(const V3D& centre, const V3D& lower, const V3D& upper) {
    return AIBoxCheck(centre, lower, upper, AI_FLYER_MASK);
}

bool AILineCheckBothWays(const V3D& a, const V3D& b, float radius, unsigned mask, bool bothWays, V3D* point) {
    if (!AIIsFinite(a) || !AIIsFinite(b) || !std::isfinite(radius))
        return false;
    V3D contact;
    bool struck = WorldSphereTest(a, b, radius, &contact, mask);
    if (!struck && bothWays && a != b)
        struck = WorldSphereTest(b, a, radius, &contact, mask);
    if (struck && point)
        *point = contact;
    return struck;
}

bool AILineCheckBothWaysFixedMask(const V3D& a, const V3D& b, float radius, bool bothWays, V3D* point) {
    return AILineCheckBothWays(a, b, radius, AI_WALKER_MASK, bothWays, point);
}

bool AIProbeFloor(unsigned mask, const V3D& point, V3D* out, float raise, float depth) {
    V3D hit;
    if (AILineCheck(point, point - V3D(0.0f, depth, 0.0f), mask, &hit, nullptr)) {
        *out = hit + V3D(0.0f, raise, 0.0f);
        return true;
    }
    *out = point;
    return false;
}

bool AIProbeFloorWithMask(unsigned mask, const V3D& point, V3D* out, float raise, float depth) {
    const V3D tries[3] = {point, point + V3D(15.0f, 0.0f, 0.0f), point + V3D(0.0f, 0.0f, 15.0f)};
    for (const V3D& from : tries) {
        if (AIProbeFloor(mask, from, out, raise, depth))
            return true;
    }
    *out = point;
    return false;
}

// The floor graph's walk tests and jump tests: the all-tests walk that
// decides every build and check question, the stepped walk over the floor,
// the jump body, the arc sweep of a jump and the search of its factor.
#include "AI/Generic/AIObject/AILineChecks.h"
#include "AI/Generic/NodesWorld2D.h"
#include "AI/Generic/NodesWorldConfig.h"
#include "Actions/ActClass.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cmath>

namespace {

// Both floor probes for sight lines and those for jump points pass this depth. It is far larger
// than the walk depth of twice the root height, because these probes only ask where the floor is,
// not whether it can be walked.
const float kProbeDepth = 5000.0f;
const float kStepLength = 30.0f;
// Shortest floor distance a walk test is expected to have; a smaller one is logged but still
// stored as given.
const float kFloorDistMin = 5.0f;
const float kDefaultSlope = 0.6109f;
// A walk that keeps finding progress still ends: no floor is that long.
const int kMaxSteps = 100000;

bool Finite(const V3D& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float HorizontalLength(const V3D& v) {
    return std::sqrt(v.x * v.x + v.z * v.z);
}

float SquaredDistance(const V3D& a, const V3D& b) {
    const V3D d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

} // namespace

// ---------------------------------------------------------------------------
// Walk tests

void CNodesWorld2D::InsertListTestWalk(float radius, float probeRadius, int32_t mask, float rootHeight,
                                       float floorDist) {
    // Passing -1 asks for a derived distance: radius over the cosine of the steepest slope, the
    // vertical height at which a sphere's centre stands when it just touches such a slope. With
    // slope 0.6109 and radius 30 that is 30 / 0.819, about 36.6. m_maxSlope must therefore be set
    // before this call.
    if (floorDist == -1.0f) {
        floorDist = radius / std::sin(3.14159265f / 2.0f - m_maxSlope);
    } else if (floorDist < kFloorDistMin) {
        GraphLog("Param. floorDistTestWalkMin ERROR : floorDistTestWalkMin < floorDistTestWalkMinPosible -> %f < %f",
                 double(floorDist), double(kFloorDistMin));
    }
    PathQueryParams test;
    test.radius = radius;
    test.mask = mask;
    test.rootHeight = rootHeight;
    test.sphereHeight = floorDist;
    test.probeRadius = probeRadius;
    test.mode = 0;
    m_walkTests.push_front(test);
    // The shared variable only grows here, so after several inserts it is at least the largest
    // radius in the list.
    float& next = GetNavGraphVars().DistNextPosGoTarget2DAI;
    if (next < radius)
        next = radius;
}

void CNodesWorld2D::ClearListTestWalk() {
    m_walkTests.clear();
    // Inserts can only raise this distance, so it goes back to its default here; otherwise a wide
    // character of an earlier list would keep it high.
    GetNavGraphVars().DistNextPosGoTarget2DAI = sNavGraphVars().DistNextPosGoTarget2DAI;
}

// Rebuilds the whole walk list from the named types. With no types it returns early and leaves the
// old list in place; an unknown type is skipped, and the rest are still inserted although the
// result is false.
bool CNodesWorld2D::SetWalkTestsOfEntities(const GraphInfo& info) {
    if (info.types.empty()) {
        ReportGraphError("ERROR CREACION GRAFO 2D: NO ESPECIFICADOS ENTIDADES CALCULO GRAFO 2D");
        return false;
    }
    m_maxSlope = kDefaultSlope;
    ClearListTestWalk();
    bool all = true;
    for (const GraphCharType& type : info.types) {
        cActClass* actClass = FindActClass(type.name.c_str());
        if (!actClass) {
            // The type is left out; during a build the report abandons the graph.
            ReportGraphError("ERROR - Creaci\xC3\xB3n GRAFO 2D para ENTIDAD: %s NO CARGADA", type.name.c_str());
            all = false;
            continue;
        }
        const float height = actClass->GetRootToFloorHeight();
        const int32_t mask = MeasureCharacterType(type.name.c_str());
        // The measured height serves as both root height and floor distance, so the slope formula
        // for -1 is not used on this path.
        InsertListTestWalk(actClass->Radius, actClass->SRadius, mask, height, height);
    }
    return all;
}

// Passes only if every walk test can go between the points in both directions; an empty list
// passes. It also leaves the tallest root height in m_testRootHeight, which TestWalkSingle and
// ArePointsVisibleAtRoot read later, so their answers depend on the last call made here.
bool CNodesWorld2D::TestWalkAll(const V3D& a, const V3D& b) {
    float root = 0.0f;
    for (const PathQueryParams& t : m_walkTests)
        root = std::max(root, t.rootHeight);
    m_testRootHeight = root;
    const std::list<PathQueryParams> tests = m_walkTests;
    for (const PathQueryParams& t : tests)
        if (!TestWalkSingle(a, b, 2.0f * t.rootHeight, t, true))
            return false;
    return true;
}

bool CNodesWorld2D::WalkBothWays(const V3D& a, const V3D& b, float depth, const PathQueryParams& t, bool atRoot,
                                 float rootRaise) const {
    V3D fa, fb;
    if (!GetPointPerpNearFloor(a, &fa, depth, t) || !GetPointPerpNearFloor(b, &fb, depth, t))
        return false;
    const unsigned mask = unsigned(t.mask);
    // The sight lines are tried before the stepped walks, which need many more queries. Each
    // direction is asked separately, as a check from one side need not agree with the other.
    if (atRoot && (!VisibleAtHeight(fa, fb, mask, rootRaise) || !VisibleAtHeight(fb, fa, mask, rootRaise)))
        return false;
    return TestWalkSteps(fa, fb, depth, t) && TestWalkSteps(fb, fa, depth, t);
}

bool CNodesWorld2D::TestWalkSingle(const V3D& a, const V3D& b, float depth, const PathQueryParams& t,
                                   bool atRoot) const {
    return WalkBothWays(a, b, depth, t, atRoot, m_testRootHeight);
}

bool CNodesWorld2D::TestWalkStraight(const V3D& a, const V3D& b, const PathQueryParams& t, bool flag,
                                     float limit) const {
    (void)flag;
    (void)limit;
    // The build's root height is that of its last all-tests walk, 0 on a
    // loaded graph: a line raised by 0 lies on the floor and grazes it.
    return WalkBothWays(a, b, 2.0f * t.rootHeight, t, true, t.rootHeight);
}

bool CNodesWorld2D::ArePointsVisibleAtRoot(const V3D& p, const V3D& q, const PathQueryParams& t) const {
    return VisibleAtHeight(p, q, unsigned(t.mask), m_testRootHeight);
}

// Fails if either point has no floor under it. AILineCheck returns true for a blocked line, hence
// the negation.
bool CNodesWorld2D::VisibleAtHeight(const V3D& p, const V3D& q, unsigned mask, float raise) const {
    V3D pr, qr;
    if (!AIProbeFloor(mask, p, &pr, raise, kProbeDepth) || !AIProbeFloor(mask, q, &qr, raise, kProbeDepth))
        return false;
    return !AILineCheck(pr, qr, mask, nullptr, nullptr);
}

bool CNodesWorld2D::TestWalkSteps(const V3D& a, const V3D& b, float depth, const PathQueryParams& t) const {
    // A NaN would make the distance comparisons below false, so the walk could never recognise its
    // last step.
    if (!Finite(a) || !Finite(b) || !std::isfinite(depth))
        return false;
    // The direction is flat; height comes only from the floor found at each step.
    V3D d(b.x - a.x, 0.0f, b.z - a.z);
    const float length = HorizontalLength(d);
    if (length > 0.0f)
        d = d * (1.0f / length);
    else
        d = V3D();
    const bool still = length <= 0.0f;
    float travelled = 0.0f;
    V3D k = a;
    for (int n = 0; n < kMaxSteps; ++n) {
        V3D s = k + d * kStepLength;
        bool last = false;
        // The final step is cut to land on b. For a length of 70 the walk goes to 30, then 60, and
        // the third step would reach 90, so it is aimed at b's x and z while keeping the current
        // height.
        if (still || (s - k).Length() + travelled >= length) {
            s = V3D(b.x, k.y, b.z);
            last = true;
        }
        V3D hit;
        const bool struck = AILineCheckBothWays(k, s, t.radius, unsigned(t.mask), true, &hit);
        if (struck) {
            s = hit;
            // A struck step stops at the hit, not at b, so the walk must go on from there and
            // cannot end on this step.
            last = false;
        }
        V3D next;
        if (!GetPointPerpFloor(s, &next, depth, t))
            return false;
        // 0.25 is the square of half a unit: after a hit, a floor point that close to the previous
        // one means the walk is stuck against the obstacle.
        if (struck && SquaredDistance(next, k) <= 0.25f)
            return false;
        travelled += HorizontalLength(next - k);
        k = next;
        if (last || still)
            return SquaredDistance(k, b) <= 0.25f;
    }
    return false;
}

// Finds one floor point that suits all walk tests: the first test's point is the reference and
// each later one must lie within one unit of it. Only a failure of the first test is reported. An
// empty list fails, and out may be null and is written only on success.
bool CNodesWorld2D::GetPointPerpNearFloorSave(const V3D& p, V3D* out, float depth) {
    bool first = true;
    V3D found;
    for (const PathQueryParams& t : m_walkTests) {
        V3D x;
        if (!GetPointPerpNearFloor(p, &x, depth, t)) {
            if (first)
                ReportGraphError("ERROR CREACION GRAFO 2D: GetPointPerpNearFloorSave: Point: %f %f %f", double(p.x),
                                 double(p.y), double(p.z));
            return false;
        }
        if (first) {
            found = x;
            first = false;
        } else if (SquaredDistance(found, x) > 1.0f) {
            return false;
        }
    }
    if (first)
        return false;
    if (out)
        *out = found;
    return true;
}

// ---------------------------------------------------------------------------
// Jump tests

void CNodesWorld2D::IniParamTestJump(bool enable, float distMin, float distMax, float factorMax) {
    m_jumpsEnabled = enable ? 1 : 0;
    m_jumpDistMin = distMin;
    m_jumpDistMax = distMax;
    m_jumpFactorMax = factorMax;
}

void CNodesWorld2D::InsertListTestJump(float radius, float centreHeight, float third) {
    m_jumpTests.push_front(TestJump{CName(), radius, centreHeight, third, kJumpTestMask});
}

// Merges all jump tests into one vertical span. Tests with radius 30 at height 40 and radius 50 at
// height 60 cover 10 to 70 and 10 to 110, giving centre 60 and half extent 50. The masks are
// combined, so the body collides with whatever any test does.
void CNodesWorld2D::GetJumpBody(float* centre, float* halfExtent, int32_t* mask) const {
    float bottom = 3.4028235e38f, top = -3.4028235e38f;
    int32_t bits = 0;
    for (const TestJump& j : m_jumpTests) {
        bottom = std::min(bottom, j.centreHeight - j.radius);
        top = std::max(top, j.centreHeight + j.radius);
        bits |= j.mask;
    }
    *mask = bits;
    // The starting limits are inverted, so this holds when there are no tests.
    if (top < bottom) {
        *centre = 0.0f;
        *halfExtent = 0.0f;
        return;
    }
    *centre = (top + bottom) * 0.5f;
    *halfExtent = *centre - bottom;
}

// Keeps x and z of p and takes the highest floor any jump test finds, so no test starts below its
// own floor. One failed probe fails the point; without tests p is returned unchanged.
bool CNodesWorld2D::JumpFloorPoint(const V3D& p, V3D* out) const {
    float centre, half;
    int32_t mask;
    GetJumpBody(&centre, &half, &mask);
    V3D result = p;
    bool any = false;
    for (const TestJump& j : m_jumpTests) {
        V3D floor;
        if (!AIProbeFloorWithMask(unsigned(j.mask), p, &floor, centre, kProbeDepth))
            return false;
        if (!any || floor.y > result.y)
            result.y = floor.y;
        any = true;
    }
    *out = result;
    return true;
}

bool CNodesWorld2D::JumpFloorPointOfWalkTests(const V3D& p, V3D* out) const {
    V3D result = p;
    bool any = false;
    for (const PathQueryParams& t : m_walkTests) {
        V3D floor;
        // Unlike JumpFloorPoint, each test probes with its own sphere height rather than the
        // merged body's centre.
        if (!AIProbeFloorWithMask(unsigned(t.mask), p, &floor, t.sphereHeight, kProbeDepth))
            return false;
        if (!any || floor.y > result.y)
            result.y = floor.y;
        any = true;
    }
    *out = result;
    return true;
}

// Flies the merged jump body from f to g and fails on the first blocked sample. The factor k is
// flight time per unit of distance: 0.0015 over 400 units gives 0.6 seconds.
bool CNodesWorld2D::ArcTestJump(const V3D& f, const V3D& g, float k) const {
    const float distance = (g - f).Length();
    // Written as a negated comparison so that a NaN distance is rejected too.
    if (!(distance >= 5.0f))
        return false;
    const float total = k * distance;
    const V3D v = JumpLaunchVelocity(f, g, k);
    const float arc = JumpArcLength(f, g, v);
    const float spacing = GetNavGraphVars().DistTestJumpCharAI;
    if (!(total > 0.0f) || !(arc > 0.0f) || !(spacing > 0.0f))
        return false;
    // Divides the flight time so that samples lie about one spacing apart along the arc: an arc of
    // 500 with spacing 5 gives 100 intervals.
    const float dt = total / (arc / spacing);
    if (!(dt > 0.0f) || !std::isfinite(dt))
        return false;
    float centre, half;
    int32_t mask;
    GetJumpBody(&centre, &half, &mask);
    const sNavGraphVars& vars = GetNavGraphVars();
    const float e = vars.RadiusErrorParabTestJumpCharAI + half;
    auto boxFree = [&](float t, bool raised) {
        // The drop is half of an acceleration of 981 times the time squared, which must match the
        // gravity behind JumpLaunchVelocity for the arc to end at g.
        const V3D at = f + v * t - V3D(0.0f, 490.5f * t * t, 0.0f);
        // At take-off and landing the box bottom is lifted by the margin, so that contact with the
        // floor there does not block the jump.
        const V3D lower(-e, -centre + (raised ? vars.MarginCollMapAI : 0.0f), -e);
        return !AIBoxCheck(at, lower, V3D(e, half, e), unsigned(mask));
    };
    const long long samples = (long long)std::ceil(double(total) / double(dt));
    if (samples > 1000000)
        return false;
    for (long long i = 0;; ++i) {
        // Time is computed from the index instead of summed, so rounding errors do not build up;
        // the loop stops short of the end, which is tested separately below.
        const float t = float(i) * dt;
        if (!(t < total))
            break;
        const bool edge = i == 0 || total - t < dt;
        if (!boxFree(t, edge))
            return false;
    }
    return boxFree(total, true);
}

// Lists the factors in the order they are tried: upwards from 0.0015 to the maximum, then
// downwards from 0.0014 towards zero. Since FindJumpFactor takes the first that works, this order
// decides which jump is stored.
std::vector<float> CNodesWorld2D::JumpFactorSequence(float factorMax) {
    std::vector<float> out;
    for (float k = 0.0015f; k <= factorMax && out.size() < 100000; k += 0.0001f)
        out.push_back(k);
    for (float k = 0.0014f; k > 0.0f; k -= 0.0001f)
        out.push_back(k);
    return out;
}

bool CNodesWorld2D::FindJumpFactor(const V3D& f, const V3D& g, float* k) const {
    float& spacing = GetNavGraphVars().DistTestJumpCharAI;
    const float kept = spacing;
    // ArcTestJump reads its sample spacing from this shared variable, so it is set to 5 for the
    // search and put back afterwards. The loop leaves by break, not return, so that the old value
    // is always restored.
    spacing = 5.0f;
    bool found = false;
    // One factor must clear the arc in both directions, because the caller stores it for both
    // links. If none does, k is left unset.
    for (float factor : JumpFactorSequence(m_jumpFactorMax))
        if (ArcTestJump(f, g, factor) && ArcTestJump(g, f, factor)) {
            *k = factor;
            found = true;
            break;
        }
    spacing = kept;
    return found;
}

void CNodesWorld2D::LinkPointsCanJump() {
    DebugPrintfCh(DEBUG_CH_AI_TRACE, "Getting Pairs Points Visibility to Jump...\n");
    for (auto a = m_buildPoints.begin(); a != m_buildPoints.end(); ++a) {
        V3D f1;
        if (!JumpFloorPoint((*a)->position, &f1)) {
            const V3D& p = (*a)->position;
            GraphLog("ERROR AI - PROBLEMA PUNTO INVALIDO GRAFO 2D (LinkPointsCanJump): %f %f %f\n", double(p.x),
                     double(p.y), double(p.z));
            continue;
        }
        // Starting after a visits each pair once, so four points give six pairs.
        for (auto b = std::next(a); b != m_buildPoints.end(); ++b) {
            V3D f2;
            if (!JumpFloorPoint((*b)->position, &f2)) {
                const V3D& p = (*b)->position;
                GraphLog("ERROR AI - PROBLEMA PUNTO INVALIDO GRAFO 2D (LinkPointsCanJump): %f %f %f\n", double(p.x),
                         double(p.y), double(p.z));
                continue;
            }
            const float d = (f1 - f2).Length();
            // Both distance limits are exclusive. Pairs that already have a link are skipped,
            // which also saves the costly factor search.
            if (!(d > m_jumpDistMin && d < m_jumpDistMax) || AreLinked(*a, *b))
                continue;
            float k;
            if (!FindJumpFactor(f1, f2, &k))
                continue;
            AddBuildLink(*a, *b, k, false);
            AddBuildLink(*b, *a, k, false);
            // Counts the pair once although two directed links were added.
            ++m_linkCounter;
        }
    }
}

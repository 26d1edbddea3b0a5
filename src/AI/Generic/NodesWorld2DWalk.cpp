// The floor graph's probes and walk queries: each is a short run of ray,
// sphere and line tests that answers false at the first one that fails.
#include "AI/Generic/AIObject/AILineChecks.h"
#include "AI/Generic/NodesWorld2D.h"
#include "AI/Generic/NodesWorldConfig.h"
#include "AI/Generic/NodesWorldSearch.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Global/Math/VectorInline.h"
#include "World/MapElements.h"
#include "World/WorldGvars.h"

#include <algorithm>
#include <cmath>

namespace {

// Depth used when a caller gives none; IsPassable passes its own from a game variable instead.
const float kProbeDepth = 5000.0f;
const V3D kUp(0.0f, 1.0f, 0.0f);

V3D Unit(const V3D& v) {
    return V3DNormalizedInline(v);
}

// V3D::Length inline, computed alike (in double).
float Len(const V3D& v) {
    // The products are made in double, so large coordinates neither overflow nor lose small
    // components before the root is cut back to float.
    return static_cast<float>(std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z));
}

bool Finite(const V3D& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

unsigned Mask(const PathQueryParams& t) {
    return unsigned(t.mask);
}

// AILineCheck answers true on a hit, so the result is turned round: true here means nothing in the
// mask lies between the two points.
bool LineFree(const V3D& a, const V3D& b, const PathQueryParams& t) {
    return !AILineCheck(a, b, Mask(t), nullptr, nullptr);
}

// The body's point (sphere centre) and bottom above the floor under p.
bool BodyPoint(const V3D& p, const PathQueryParams& t, V3D* out, float depth = kProbeDepth) {
    return AIProbeFloorWithMask(Mask(t), p, out, t.sphereHeight, depth);
}

bool BodyBottom(const V3D& p, const PathQueryParams& t, V3D* out, float depth = kProbeDepth) {
    // Lower than BodyPoint by exactly one radius over the same floor, which is why callers may
    // also get this point by taking the radius off a body centre.
    return AIProbeFloorWithMask(Mask(t), p, out, t.sphereHeight - t.radius, depth);
}

// A sweep from p to p has no length, so it tests only whether a sphere resting at p overlaps
// something.
bool SphereFits(const V3D& p, float radius, const PathQueryParams& t) {
    return !AILineCheckBothWays(p, p, radius, Mask(t), true, nullptr);
}

bool Recording(const GraphSegmentList* debug) {
    return debug && GetNavGraphVars().ShowTestCanGoAI != 0;
}

V3D Horizontal(const V3D& v) {
    return V3D(v.x, 0.0f, v.z);
}

} // namespace

// ---------------------------------------------------------------------------
// Floor probes

bool CNodesWorld2D::GetPointPerpFloor(const V3D& p, V3D* out, float depth, const PathQueryParams& t) {
    if (!Finite(p) || !std::isfinite(depth))
        return false;
    V3D contact;
    // A small sphere is dropped rather than a line, so the contact is taken as the sphere's centre
    // and the floor lies one probeRadius lower. With probeRadius 10, a contact at y 110 puts the
    // floor at 100; a sphereHeight of 90 then puts the body at 190.
    if (!AILineCheckBothWays(p, p - V3D(0.0f, depth, 0.0f), t.probeRadius, Mask(t), false, &contact))
        return false;
    const V3D floor = contact - V3D(0.0f, t.probeRadius, 0.0f);
    const V3D body = floor + V3D(0.0f, t.sphereHeight, 0.0f);
    // Having floor is not enough: the full-radius body is swept from rootHeight up to its standing
    // height, so a low ceiling or a close wall makes the answer false.
    const bool struck =
        AILineCheckBothWays(floor + V3D(0.0f, t.rootHeight, 0.0f), body, t.radius, Mask(t), false, nullptr);
    // The point is written even when the body is struck, so a caller can get false together with a
    // filled point. Only a missing floor or a non-finite input leaves out untouched.
    if (out)
        *out = body;
    return !struck;
}

bool CNodesWorld2D::GetPointPerpNearFloor(const V3D& p, V3D* out, float depth, const PathQueryParams& t) {
    if (!Finite(p))
        return false;
    const float reach = t.probeRadius + 5.0f;
    V3D start;
    AIProbeFloor(Mask(t), p, &start, reach, reach);
    // The probe sphere has to fit at the start point before the drop; otherwise the sweep in
    // GetPointPerpFloor would begin already inside something.
    if (!SphereFits(start, t.probeRadius, t))
        return false;
    return GetPointPerpFloor(start, out, depth, t);
}

// ---------------------------------------------------------------------------
// Straight-walk queries

bool CNodesWorld2D::CanWalkBetween(const V3D& from, const V3D& to, const PathQueryParams& t, GraphSegmentList* debug) {
    if (!Finite(from) || !Finite(to))
        return false;
    V3D p1, g;
    if (!BodyPoint(from, t, &p1))
        return false;
    // f is the body's bottom at the start and g the bottom at the goal, so the first and cheapest
    // test runs between points of equal height above their floors. With sphereHeight 90 and radius
    // 40 both are 50 up.
    const V3D f = p1 - V3D(0.0f, t.radius, 0.0f);
    if (!BodyBottom(to, t, &g))
        return false;
    if (!LineFree(f, g, t))
        return false;
    bool degenerate = false;
    if (!IsBodyLinesSweepFree(p1, g - f, Len(g - f), t, &degenerate, debug))
        return false;
    // A purely vertical move has no sideways direction, so the sweep tested no lines and there is
    // no horizontal step to try.
    if (degenerate)
        return true;
    const V3D q = g + V3D(0.0f, t.sphereHeight, 0.0f);
    // Steps are tried from both ends, because a ledge that passes in one direction can fail in the
    // other.
    return CanStepToward(p1, q, t) && CanStepToward(q, p1, t);
}

bool CNodesWorld2D::IsPassable(const V3D& a, const V3D& b, const PathQueryParams& t) {
    if (!Finite(a) || !Finite(b))
        return false;
    const float depth = GetNavGraphVars().AltPerpFloorAI;
    V3D ac, bb;
    if (!BodyPoint(a, t, &ac, depth) || !BodyBottom(b, t, &bb, depth))
        return false;
    const V3D ab = ac - V3D(0.0f, t.radius, 0.0f);
    if (!LineFree(ab, bb, t))
        return false;
    const float r = t.radius;
    const float distance = Len(bb - ab);
    // The seven lines cover only the first part of the way, a multiple of the radius, and are cut
    // to the real distance so that they do not strike things beyond the goal.
    const float length = std::min(r * GetNavGraphVars().FactorDistTestColCharAI, distance);
    const V3D d = Unit(bb - ab);
    V3D s(-d.z, 0.0f, d.x);
    if (!(s.LengthSq() > 0.0f))
        return true;
    s = Unit(s);
    // s is level and square to the travel, so u and w are the diagonals between it and the
    // vertical. Together with s and kUp they ring the body at 45 degree steps; the bottom of the
    // ring was already covered by the line from ab to bb.
    const V3D u = Unit(kUp - s), w = Unit(-1.0f * s - kUp);
    const V3D starts[7] = {ac + s * r, ac - s * r, ac + kUp * r, ac + u * r, ac - u * r, ac + w * r, ac - w * r};
    for (const V3D& start : starts)
        if (!LineFree(start, start + Unit(b - start) * length, t))
            return false;
    if (t.mode == 1) {
        bool degenerate = false;
        if (!IsBodyLinesSweepFree(ac, bb - ab, std::min(r + 5.0f, distance), t, &degenerate, nullptr))
            return false;
    }
    return CanStepToward(a, b, t);
}

bool CNodesWorld2D::CanStepToward(const V3D& p, const V3D& q, const PathQueryParams& t) {
    if (!Finite(p) || !Finite(q))
        return false;
    V3D a;
    if (!BodyBottom(p, t, &a))
        return false;
    const V3D flat = Horizontal(q - a);
    const float d = Len(flat);
    const V3D dir = Unit(flat);
    V3D hit;
    // The line runs level at the height of the body's bottom. If it meets nothing there is no
    // obstacle to step over, and the costlier tests below are skipped.
    if (!AILineCheck(a, a + dir * d, Mask(t), &hit, nullptr))
        return true;
    float l = t.probeRadius + 5.0f;
    const float toHit = Len(hit - a);
    // Backing off by the full length could pass behind the start when the obstacle is near, so
    // half the distance is used. With probeRadius 10 the back-off is 15, but a hit 8 away gives 4.
    if (toHit < l)
        l = toHit * 0.5f;
    V3D body;
    // The body must have floor and room just in front of the obstacle before StepIsFree decides on
    // the original, unflattened move.
    if (!BodyPoint(hit - dir * l, t, &body) || !SphereFits(body, t.radius, t))
        return false;
    return StepIsFree(p, q - p, Len(q - p), t);
}

bool CNodesWorld2D::IsBodySweepFree(const V3D& a, const V3D& b, const PathQueryParams& t) {
    V3D pa, pb;
    if (!Finite(a) || !Finite(b) || !BodyPoint(a, t, &pa) || !BodyPoint(b, t, &pb))
        return false;
    return !AILineCheckBothWays(pa, pb, t.radius, Mask(t), true, nullptr);
}

bool CNodesWorld2D::IsLineToFloorPointFree(const V3D& p, const V3D& b, const PathQueryParams& t) {
    V3D pb;
    if (!Finite(p) || !Finite(b) || !BodyPoint(b, t, &pb))
        return false;
    // Only b is moved to body height over its floor; p is used as given. Swapping the arguments
    // therefore tests a different line.
    return LineFree(p, pb, t);
}

bool CNodesWorld2D::IsPhysicsLineToFloorPointFree(const V3D& a, const V3D& b, const PathQueryParams& t) {
    V3D pb, hit;
    if (!Finite(a) || !Finite(b) || !BodyPoint(b, t, &pb))
        return false;
    // The mask in t serves only the floor probe above; the line itself goes through the world's
    // physics test. The hit point is not used.
    return !WorldLine3DPhysicsTest(a, pb, &hit, nullptr, false, 6);
}

bool CNodesWorld2D::IsBodyLinesSweepFree(const V3D& start, const V3D& direction, float length,
                                         const PathQueryParams& t, bool* degenerate, GraphSegmentList* debug) {
    if (!Finite(start) || !Finite(direction) || !std::isfinite(length))
        return false;
    const V3D d = Unit(direction);
    V3D s(-d.z, 0.0f, d.x);
    if (!(s.LengthSq() > 0.0f)) {
        // The flag is only ever set, not cleared, so callers must start it at false. The true
        // result here means that no line was tested.
        if (degenerate)
            *degenerate = true;
        return true;
    }
    s = Unit(s);
    const float r = t.radius;
    // These diagonals lie in the vertical plane of travel, so they add points ahead of and behind
    // the centre, not to its sides as in IsPassable.
    const V3D n1 = Unit(d + kUp), n2 = Unit(d - kUp);
    const V3D starts[7] = {start + s * r, start - s * r, start + kUp * r, start + n1 * r,
                           start - n1 * r, start + n2 * r, start - n2 * r};
    const bool record = Recording(debug);
    for (const V3D& from : starts) {
        const V3D to = from + d * length;
        // The segment is stored before its test, so when the sweep fails the last one recorded is
        // the line that was blocked.
        if (record)
            debug->push_back(GraphSegment{from, to});
        if (!LineFree(from, to, t))
            return false;
    }
    return true;
}

// Tests whether the body can swing round b on the way from a to n. Three short chords, level,
// raised and lowered, join its flank on the way in to its flank on the way out. Going along +x and
// then +z with radius r, a nonzero side joins (0,0,r) to (-r,0,0) about b, the inner corner; side
// 0 joins (0,0,-r) to (r,0,0), the outer one.
bool CNodesWorld2D::CanTurnCorner(const V3D& a, const V3D& b, const V3D& n, const PathQueryParams& t, int side,
                                  GraphSegmentList* debug) {
    if (!Finite(a) || !Finite(b) || !Finite(n))
        return false;
    V3D bc, ab, bb, nb;
    if (!BodyPoint(b, t, &bc) || !BodyBottom(a, t, &ab) || !BodyBottom(b, t, &bb) || !BodyBottom(n, t, &nb))
        return false;
    const V3D e = Unit(nb - bb), f = Unit(bb - ab);
    V3D u(-e.z, 0.0f, e.x), o(-f.z, 0.0f, f.x);
    // A vertical leg has no flank to swing, so the turn counts as free.
    if (!(u.LengthSq() > 0.0f) || !(o.LengthSq() > 0.0f))
        return true;
    u = Unit(u);
    o = Unit(o);
    if (side == 0) {
        u = -u;
        o = -o;
    }
    const float r = t.radius;
    const V3D from[3] = {bc + o * r, bc + Unit(o + kUp) * r, bc + Unit(o - kUp) * r};
    const V3D to[3] = {bc + u * r, bc + Unit(u + kUp) * r, bc + Unit(u - kUp) * r};
    const bool record = Recording(debug);
    for (int i = 0; i < 3; ++i) {
        if (record)
            debug->push_back(GraphSegment{from[i], to[i]});
        if (!LineFree(from[i], to[i], t))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Adjacency, path points and the oriented walk

int CNodesWorld2D::GetPointsVisPointAdyacent(const V3D& point, PointVis** out, int max, int* count,
                                             const PathQueryParams& t, float distMin, float distMax, bool stop,
                                             int kind, bool reverse) {
    // Cleared before any early return, so the caller reads 0 whenever the search does not run.
    if (count)
        *count = 0;
    // Written as a negated comparison so that NaN is reported too. The report does not stop the
    // search.
    if (!(distMin <= distMax))
        ReportGraphError(
            "ERROR CNodesWorld2D::GetPointsVisPointAdyacent: !(distMin <= distMax): DistMin: %f DitsMax: %f\n",
            double(distMin), double(distMax));
    if (!Finite(point) || !m_grid || !out)
        return 0;
    if (!m_grid->IsInside(point)) {
        m_grid->NoteOutside(point);
        return 0;
    }
    // Read once here so that the variable is not looked up again for each candidate.
    const bool outdoor = ReadIntGvar("IsMapOutDoor") != 0;
    auto test = [&](PointVis* candidate) {
        // The direction matters because some tests treat their two ends differently; reverse asks
        // whether the candidate can reach the point.
        const V3D& a = reverse ? candidate->position : point;
        const V3D& b = reverse ? point : candidate->position;
        switch (kind) {
        case ADJ_VISIBLE:
            return CanWalkBetween(a, b, t, nullptr);
        case ADJ_PASSABLE:
            return IsPassable(a, b, t);
        case ADJ_SEGMENT:
            return IsLineToFloorPointFree(a, b, t);
        case ADJ_PHYSICS_SEGMENT:
            return IsPhysicsLineToFloorPointFree(a, b, t);
        case ADJ_SAME_FLOOR:
            return outdoor || GetFloorIndex(a.y) == GetFloorIndex(b.y);
        default:
            return true;
        }
    };
    const GraphShellSearch search{m_grid, distMin, distMax, stop, m_settings.adjacencyLimit};
    const int found = SearchAdjacentPoints(search, point, out, max, test);
    if (count)
        *count = found;
    return found;
}

bool CNodesWorld2D::HasPathPoints(const V3D& point, const PathQueryParams& t, int kind) {
    PointVis* found[1];
    int count = 0;
    // One point is enough for the answer. The reach is 1500 until sphereHeight passes 749; at 800
    // it becomes 1551.
    GetPointsVisPointAdyacent(point, found, 1, &count, t, 0.0f, std::max(t.sphereHeight + 751.0f, 1500.0f), false,
                              kind, false);
    return count > 0;
}

namespace {

// Adapter from the walk's untyped callback to CanUseJumpLink; user must point to a JumpCapability
// that outlives the walk.
bool JumpUsable(void* user, float value, const PointVis* from, const PointVis* to) {
    return CNodesWorld2D::CanUseJumpLink(value, *static_cast<const JumpCapability*>(user), from->position,
                                         to->position);
}

} // namespace

bool CNodesWorld2D::GetPathOrient(PathList* path, const JumpCapability& capability, int depth, const V3D& direction,
                                  const V3D& start, bool useCurrent, PointVis** current, const PathQueryParams& t,
                                  bool follow) {
    if (depth > MAX_POINTS_PATH) {
        ReportGraphError("ERROR CNodesWorld2D::GetPathOrient: !(depthPath <= MAX_POINTS_PATH): DepthPath: %d "
                         "MAX_POINTS_PATH: %d\n",
                         depth, int(MAX_POINTS_PATH));
        depth = MAX_POINTS_PATH;
    }
    if (!path)
        return false;
    // Emptied before the remaining checks, so a failed call does not leave an old route in the
    // list.
    path->clear();
    if (!Finite(start) || !Finite(direction))
        return false;
    PointVis* candidates[7];
    int count = 0;
    // The order of these tests matters: the current point's position is read only after IndexOf
    // has found it in the graph. If it cannot be walked to, the search below takes over.
    if (useCurrent && current && IndexOf(*current) >= 0 && CanWalkBetween(start, (*current)->position, t, nullptr)) {
        candidates[0] = *current;
        count = 1;
    } else {
        GetPointsVisPointAdyacent(start, candidates, 7, &count, t, 0.0f, m_settings.orientSearchDistance, true,
                                  ADJ_VISIBLE, false);
    }
    if (count == 0)
        return false;
    // A local copy gives the walk the non-const address its user pointer needs; it lives until the
    // walk returns.
    JumpCapability jump = capability;
    const GraphOrientWalk walk{this, true, &JumpUsable, &jump};
    return WalkGraphOriented(walk, path, depth, direction, start, candidates, count, current, follow);
}

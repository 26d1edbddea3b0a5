// The movement state's avoidance of other characters: gathering the nearby
// walking characters at each re-plan, judging which one blocks the way,
// testing a side route around it, and keeping that choice while the same
// character is avoided.
#include "AI/Generic/AICharStMov.h"
#include "AI/Generic/AIChar.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIObject/AILineChecks.h"
#include "AI/Generic/NodesWorld2D.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <algorithm>
#include <cfloat>
#include <cstddef>
#include <cmath>
#include <cstring>

namespace {

const float kPi = 3.14159265358979f;
enum { GATHER_MAX = 20 };

// One buffer for every movement state, filled and read within one
// gathering; references so that a character deleted meanwhile reads as none.
struct GatherBuffer {
    EntityRef entries[GATHER_MAX];
    int count = 0;
    // Compared by address only and never followed. It keeps the asking character out of its own
    // list.
    const cEntity* asking = nullptr;
};

GatherBuffer& Buffer() {
    static GatherBuffer buffer;
    return buffer;
}

void GatherCallback(cAbstractFile* args) {
    char name[cEntity::MAX_NAME + 4];
    name[0] = '\0';
    if (!args || !args->ReadString(name, sizeof(name)))
        return;
    GatherBuffer& b = Buffer();
    cWorld* world = GetWorld();
    cEntity* e = world ? world->FindEntity(name) : nullptr;
    // Everything past the twentieth accepted character is dropped silently. The entries are
    // therefore the first ones reported, not the nearest, and FindNearestBlocker has to measure
    // the distances itself.
    if (!e || e == b.asking || !e->IsTypeHash(EntityType::WalkChar) || b.count >= GATHER_MAX)
        return;
    // The entity was just found by this name: no second look-up.
    b.entries[b.count].Reset();
    e->AttachRef(&b.entries[b.count]);
    ++b.count;
}

// Must stay above g_gatherRegistration: objects in one source file are constructed in order of
// definition, and that constructor hands this entry to the registry. FindShirkTarget asks for the
// same name with a leading "!".
NativeScriptFuncEntry g_gatherEntry;
struct GatherRegistration {
    GatherRegistration() { RegisterNativeScriptFunc(&g_gatherEntry, "AIShirkGather", &GatherCallback); }
} g_gatherRegistration;

cSGvar NameDebugShirkAIGvar("NameDebugShirkAI", "", GV_COMMAND, "Name of the character whose avoidance is shown.\n");

// The side route test's points, kept between calls (AI updates run one at a time).
struct RoomPoints {
    std::vector<V3D> points, floors, graph;
};

RoomPoints& RoomScratch() {
    static RoomPoints scratch;
    return scratch;
}

V3D Pos(const cEntity* e) {
    V3D p;
    if (e)
        e->GetPosition(&p);
    return p;
}

V3D Flat(const V3D& v) {
    return V3D(v.x, 0.0f, v.z);
}

// -FLT_MAX in all three coordinates marks a point that was never set. The exact comparison works
// because the marker is assigned, not calculated.
bool IsUnset(const V3D& p) {
    return p.x == -FLT_MAX && p.y == -FLT_MAX && p.z == -FLT_MAX;
}

// Projects p on the line and clamps the result to the segment. With a = (0,0,0), b = (10,0,0) and
// p = (4,0,3), t is 40 / 100 = 0.4 and the result is (4,0,0); with p.x = -5, t is -0.5, clamped to
// 0, which gives a. A segment of zero length returns a before the division.
V3D NearestOnSegment(const V3D& a, const V3D& b, const V3D& p) {
    const V3D ab = b - a;
    const float len2 = ab.LengthSq();
    if (len2 <= 0.0f)
        return a;
    float t = V3DDot(p - a, ab) / len2;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return a + ab * t;
}

// v turned by angle about the unit axis.
V3D Rotate(const V3D& v, const V3D& axis, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    V3D cross;
    V3DCross(&cross, axis, v);
    return v * c + cross * s + axis * (V3DDot(axis, v) * (1.0f - c));
}

} // namespace

const char* NameDebugShirkAIText() {
    return NameDebugShirkAIGvar.GetValue();
}

int cAICharStMov::GatheredCount() {
    return Buffer().count;
}

// Null has two meanings here, an index out of range or a character deleted since the gathering, so
// callers check each entry even below GatheredCount.
cEntity* cAICharStMov::Gathered(int i) {
    return i >= 0 && i < Buffer().count ? Buffer().entries[i].Get() : nullptr;
}

// Resets every slot, not just those below count, so no reference to a character outlives the
// gathering.
void cAICharStMov::ClearGathered() {
    GatherBuffer& b = Buffer();
    for (EntityRef& r : b.entries)
        r.Reset();
    b.count = 0;
    b.asking = nullptr;
}

// The distance to keep from the other character while passing it. With own size 40, own radius 45
// and other radius 50, the first term is 1.1 * 90 = 99 and the second 95 + 9 = 104, so 104 is
// used. The second term wins whenever the body radius exceeds the entity size.
float cAICharStMov::GetPassClearance(cEntity* other) const {
    const float own = AIEntitySize(m_owner);
    const float otherRadius = AIBodyOf(other).radius;
    const float ownRadius = AIBodyOf(m_owner).radius;
    float c = std::fmax(1.1f * (own + otherRadius), ownRadius + otherRadius + 0.1f * (own + otherRadius));
    // A flying character may pass closer where the vertical gap is small: a gap of 30 caps the
    // distance at 40.
    if (FlyingChar())
        c = std::fmin(c, AIBodyVerticalGap(m_owner, other, Pos(m_owner), Pos(other)) + 10.0f);
    return c;
}

// Finds the point on the way to the next point that lies nearest to the other character, and calls
// it in the way when the two bodies would touch or overlap with the owner standing there.
bool cAICharStMov::IsEntityInWay(cEntity* other) {
    if (!other || IsUnset(m_nextPoint))
        return false;
    // The floor under the next point is probed once per gathering.
    if (!m_wayEndValid || m_wayEndFor != m_nextPoint) {
        m_wayEnd = m_nextPoint;
        m_wayEndFor = m_nextPoint;
        m_wayEndValid = true;
        V3D floor;
        const cWalkCharEntity* w = GetWalkChar();
        if (!FlyingChar() && AIProbeFloorForEntity(m_owner, m_nextPoint, &floor, 0.0f, 5000.0f))
            m_wayEnd = floor + V3D(0.0f, w ? w->GetBodyHeight() : 0.0f, 0.0f);
    }
    const V3D next = m_wayEnd;
    const V3D at = NearestOnSegment(Pos(m_owner), next, Pos(other));
    return AIBodyDistanceAt(m_owner, other, at, Pos(other)) <= 0.0f;
}

bool cAICharStMov::FindNearestBlocker() {
    m_nearestBlocker = nullptr;
    float best = FLT_MAX;
    for (int i = 0; i < GatheredCount(); ++i) {
        cEntity* e = Gathered(i);
        if (!e || !IsEntityInWay(e))
            continue;
        const float d = AIBodyDistance(m_owner, e);
        // The strict comparison keeps the earlier entry when two are equally near.
        if (d < best) {
            best = d;
            m_nearestBlocker = e;
        }
    }
    return m_nearestBlocker != nullptr;
}

// Three outcomes matter to UpdateShirk. With nobody in the way the list is emptied, so nobody new
// is taken up. With a single character the result is false but the list stays, and UpdateShirk
// picks that character itself. With several, one is chosen here.
bool cAICharStMov::FindShirkTarget() {
    m_wayEndValid = false;
    // Clearing also nulls asking, so it has to come before the assignment below.
    ClearGathered();
    Buffer().asking = m_owner;
    cPy_Function callback;
    if (callback.SetFunc("!AIShirkGather"))
        AIIsPointOccupied(m_owner, nullptr, m_ai ? m_ai->GetShirkMargin() : 500.0f, nullptr, &callback);
    if (!FindNearestBlocker()) {
        ClearGathered();
        return false;
    }
    if (GatheredCount() <= 1)
        return false;
    m_debugCandidates.clear();
    m_debugCollisions.clear();
    m_shirkOffset = V3D();
    cEntity* best = nullptr;
    cEntity* chosen = nullptr;
    for (int i = 0; i < GatheredCount() && !chosen; ++i) {
        cEntity* e = Gathered(i);
        // Both flags need their start values here, because IsBlockingCandidate can return early
        // without writing them. Its return value is not used.
        bool blocking = false, wait = false;
        IsBlockingCandidate(e, &blocking, best, &wait);
        if (!blocking)
            continue;
        // A character that must be waited for, or the nearest blocker, ends the search. Others
        // only become best, which later candidates are compared with.
        if (wait || e == m_nearestBlocker)
            chosen = e;
        best = e;
    }
    if (!chosen)
        chosen = best;
    // True still comes back here: it says that several characters were gathered and judged, not
    // that one of them is being avoided.
    if (!chosen) {
        m_strafeSide = 0;
        m_waiting = false;
        m_shirked.Reset();
        m_blockerFound = false;
        return true;
    }
    SetShirked(chosen);
    m_blockerFound = true;
    return true;
}

// The other character's movement state holds a strafe side of its own.
bool cAICharStMov::IsAvoidingItself(cEntity* other) const {
    cAIComponent* ai = other ? dynamic_cast<cAIComponent*>(other->GetAIChar()) : nullptr;
    cAIComponent* state = ai ? ai->FindSubComponent("MOV STATE", false, 15) : nullptr;
    const auto* mov = dynamic_cast<const cAICharStMov*>(state);
    return mov && mov->m_strafeSide != 0;
}

// Picks the side by the vertical part of the cross product. From the origin, a candidate at
// (1,0,0) and a pass point at (2,0,1) give y = -1 and so side 2. A pass point exactly in line
// gives 0, which also means side 2.
int cAICharStMov::FirstSideFor(cEntity* candidate) const {
    const V3D me = Pos(m_owner);
    V3D cross;
    V3DCross(&cross, Pos(candidate) - me, m_passPoint - me);
    return cross.y > 0.0f ? 1 : 2;
}

// Looks for a place to aim at beyond the blocker, where the owner's body would not touch it: first
// the next point, then later path points. If even the objective touches the blocker there is no
// such place, and the search ends early.
bool cAICharStMov::PassPointFor(cEntity* blocker, V3D* out) {
    const V3D b = Pos(blocker);
    if (AIBodyDistanceAt(m_owner, blocker, m_nextPoint, b) > 0.0f) {
        *out = m_nextPoint;
        return true;
    }
    if (AIBodyDistanceAt(m_owner, blocker, m_objective, b) <= 0.0f)
        return false;
    const int saved = m_cursor;
    for (int i = m_cursor + 1; i < int(m_path.size()); ++i)
        if (AIBodyDistanceAt(m_owner, blocker, m_path[size_t(i)].position, b) > 0.0f) {
            // A success moves the path cursor forward, so the points between are skipped. With the
            // cursor at 2, point 3 covered and point 4 free, the cursor becomes 4.
            m_cursor = i;
            *out = m_path[size_t(i)].position;
            return true;
        }
    m_cursor = saved;
    return false;
}

// Judges one gathered character and, when it blocks, tries both sides around it. The outcome lies
// in the two flags and in the strafe, offset and waiting members.
bool cAICharStMov::IsBlockingCandidate(cEntity* candidate, bool* blocking, cEntity* best, bool* wait) {
    if (!candidate)
        return false;
    // A candidate farther away than the best so far is not worth the route tests, unless it is the
    // nearest blocker.
    if (best && candidate != m_nearestBlocker && AIBodyDistance(m_owner, best) < AIBodyDistance(m_owner, candidate))
        return false;
    *blocking = false;
    *wait = false;
    const float clearance = GetPassClearance(candidate);
    const float gap = AIBodyDistance(m_owner, candidate);
    auto waitNow = [&]() {
        *wait = true;
        m_strafeSide = 0;
        m_waiting = true;
        return true;
    };
    const bool usable = PassPointFor(candidate, &m_passPoint);
    // No place to pass, or an objective so near the blocker that going round would not help while
    // the gap is already small. The character then waits, but only if it has no move target.
    if (!usable || (CanShirkEntity(candidate) &&
                    AIMoveDistance(m_owner, m_objective, Pos(candidate)) <= clearance && gap < GetReferenceSpeed())) {
        if (!GetMoveTarget())
            return waitNow();
        return false;
    }
    const V3D me = Pos(m_owner);
    V3D toCandidate = Pos(candidate) - me;
    V3D toPass = m_passPoint - me;
    // In mode 2 the direction is reversed before the angle test, so the half space that counts is
    // the opposite one.
    if (m_moveMode == 2)
        toPass = -toPass;
    if (FlyingChar()) {
        toCandidate = Flat(toCandidate);
        toPass = Flat(toPass);
    }
    const float size = AIEntitySize(m_owner);
    // The candidate matters only within 90 degrees of the pass direction and when both legs, to it
    // and on from it, are passable.
    if (!(AngleBetweenV3D(toCandidate, toPass) < kPi * 0.5f) || !IsPassable(me, Pos(candidate), size) ||
        !IsPassable(Pos(candidate), m_passPoint, size))
        return false;
    *blocking = true;
    if (m_moveMode == 2) {
        if (gap < GetReferenceSpeed())
            return waitNow();
        return false;
    }
    if (IsAvoidingItself(candidate))
        return waitNow();
    const int first = FirstSideFor(candidate);
    const V3D offset = candidate == m_nearestBlocker ? V3D() : V3D(-toCandidate.x, 0.0f, -toCandidate.z);
    for (int k = 0; k < 2; ++k) {
        // Sides are 1 and 2, so 3 - first is the other one.
        const int side = k == 0 ? first : 3 - first;
        if (IsSideRouteFree(candidate, side, k == 0, true)) {
            m_strafeSide = side;
            m_shirkOffset = offset;
            m_waiting = false;
            return true;
        }
    }
    // With both sides closed, waiting starts only within 20 units. Farther off, blocking stays
    // true and the caller can still keep this candidate as best.
    if (gap < 20.0f)
        return waitNow();
    return false;
}

// Returns true only when a free side was found; waiting and having nobody to avoid both give
// false.
bool cAICharStMov::UpdateShirk() {
    m_shirkOffset = V3D();
    cEntity* shirked = m_shirked.Get();
    if (!shirked) {
        m_strafeSide = 0;
        m_waiting = false;
    }
    const bool avoiding = m_strafeSide != 0 || m_waiting;
    // The extra unit stops the choice from flickering at the border: with a clearance of 104,
    // avoidance ends only beyond 105.
    if (avoiding && shirked && AIMoveDistance(m_owner, Pos(m_owner), Pos(shirked)) > GetPassClearance(shirked) + 1.0f) {
        m_strafeSide = 0;
        m_waiting = false;
        m_blockerFound = false;
    }
    // A new character is taken up only while no avoidance is running, so a side once chosen stays
    // tied to the same character.
    if (m_strafeSide == 0 && !m_waiting) {
        if (GatheredCount() == 1 && Gathered(0))
            SetShirked(Gathered(0));
        else
            m_shirked.Reset();
    }
    shirked = m_shirked.Get();
    if (!shirked)
        return false;
    const float clearance = GetPassClearance(shirked);
    const float gap = AIBodyDistance(m_owner, shirked);
    const bool usable = PassPointFor(shirked, &m_passPoint);
    if (!usable || (CanShirkEntity(shirked) &&
                    AIMoveDistance(m_owner, m_objective, Pos(shirked)) <= clearance && gap < GetReferenceSpeed())) {
        if (!GetMoveTarget()) {
            m_strafeSide = 0;
            m_waiting = true;
        }
        return false;
    }
    const V3D me = Pos(m_owner);
    V3D toCandidate = Pos(shirked) - me;
    V3D toPass = m_passPoint - me;
    if (m_moveMode == 2)
        toPass = -toPass;
    const float size = AIEntitySize(m_owner);
    if (!(AngleBetweenV3D(toCandidate, toPass) < kPi * 0.5f) || !IsPassable(me, Pos(shirked), size) ||
        !IsPassable(Pos(shirked), m_passPoint, size)) {
        m_strafeSide = 0;
        m_waiting = false;
        return false;
    }
    if (m_moveMode == 2) {
        if (gap < GetReferenceSpeed()) {
            m_strafeSide = 0;
            m_waiting = true;
        }
        return false;
    }
    if (IsAvoidingItself(shirked)) {
        m_strafeSide = 0;
        m_waiting = true;
        return false;
    }
    const int first = FirstSideFor(shirked);
    m_debugCandidates.clear();
    m_debugCollisions.clear();
    // The room test, the costlier part of the check, runs only while m_blockerFound is set; the
    // graph tests run either way.
    if (IsSideRouteFree(shirked, first, true, m_blockerFound)) {
        m_strafeSide = first;
        return true;
    }
    m_shirkOffset = V3D(-toCandidate.x, 0.0f, -toCandidate.z);
    if (IsSideRouteFree(shirked, 3 - first, false, m_blockerFound)) {
        m_strafeSide = 3 - first;
        return true;
    }
    m_strafeSide = 0;
    m_shirkOffset = V3D();
    if (gap < std::fmin(AIBodyOf(m_owner).radius, AIBodyOf(shirked).radius))
        m_waiting = true;
    return false;
}

// Samples an arc around the blocker, from the owner's bearing to that of the pass point, at the
// pass clearance. The optional room test checks that the body fits at each sample, then the graph
// tests check that the samples can be joined.
bool cAICharStMov::IsSideRouteFree(cEntity* blocker, int side, bool first, bool roomTest) {
    const bool flying = FlyingChar();
    const V3D b = Pos(blocker);
    const V3D me = Pos(m_owner);
    V3D toMe = me - b, toPass = m_passPoint - b;
    if (!flying) {
        toMe = Flat(toMe);
        toPass = Flat(toPass);
    }
    if (toMe.LengthSq() <= 0.0f || toPass.LengthSq() <= 0.0f)
        return false;
    const float between = AngleBetweenV3D(toMe, toPass);
    // The first side takes the angle between the bearings, the second the rest of the circle: 2.0
    // radians leaves about 4.28.
    const float arc = first ? between : 2.0f * kPi - between;
    const float clearance = GetPassClearance(blocker);
    const float size = AIEntitySize(m_owner);
    V3D axis(0.0f, 1.0f, 0.0f);
    if (flying) {
        V3D d = m_nextPoint - me, dUp, ax;
        d = d.LengthSq() > 0.0f ? d.Normalized() : V3D(1.0f, 0.0f, 0.0f);
        V3DCross(&dUp, d, V3D(0.0f, 1.0f, 0.0f));
        V3DCross(&ax, d, dUp);
        // Flying straight up or down makes the cross product vanish, and normalizing it would
        // fail, so the x axis stands in.
        axis = dUp.LengthSq() > 0.0f && ax.LengthSq() > 0.0f ? ax.Normalized() : V3D(1.0f, 0.0f, 0.0f);
    }
    const float sign = side == 2 ? 1.0f : -1.0f;
    const V3D radial = toMe.Normalized() * clearance;
    auto arcPoint = [&](float angle) { return b + Rotate(radial, axis, sign * angle); };
    const bool draw = ShowShirkAIValue() == 1;
    // The level stays as it is through both tests: each floor point is probed once.
    AIFloorProbeMemo probes;
    // Room around each arc point.
    if (roomTest && size > 0.0f) {
        // Size 50 at clearance 100 gives a step of about 0.23 radians. The size check above keeps
        // the step positive, without which the loop would never reach the end of the arc.
        const float step = 0.5f * std::atan2(size, clearance);
        std::vector<V3D>& arcPoints = RoomScratch().points;
        arcPoints.clear();
        for (float a = 0.0f;; a += step) {
            // The last sample is clamped to the arc's end, so the end is tested even when the step
            // does not divide the arc evenly.
            const float angle = a > arc ? arc : a;
            arcPoints.push_back(arcPoint(angle));
            if (angle >= arc)
                break;
        }
        // The first point that fails decides; a floor character's points are
        // all probed first, so the entity test walks the world's grid once.
        size_t failed = arcPoints.size();
        if (!flying) {
            const cWalkCharEntity* w = GetWalkChar();
            const float height = w ? w->GetBodyHeight() : 0.0f;
            std::vector<V3D>& floors = RoomScratch().floors;
            floors.clear();
            for (size_t i = 0; i < arcPoints.size(); ++i) {
                V3D floor;
                if (!AIProbeFloorForEntity(m_owner, arcPoints[i], &floor, 0.0f, 5000.0f)) {
                    failed = i;
                    break;
                }
                floor.y += height;
                floors.push_back(floor);
            }
            const float half = AIBodyOf(m_owner).radius + 1.0f - MarginCollCharAIValue();
            cWorld* world = GetWorld();
            if (world && half > 0.0f && !floors.empty()) {
                // Floors hold only the points before a failed probe and share their indexes with
                // arcPoints. If the probe failed at 5 and a box is occupied at 2, the earlier
                // index 2 replaces it.
                const int hit = world->FindFirstOccupiedBox(m_owner, 16u, floors.data(), int(floors.size()),
                                                            V3D(half, half, half));
                if (hit >= 0)
                    failed = size_t(hit);
            }
        } else {
            for (size_t i = 0; i < arcPoints.size() && failed == arcPoints.size(); ++i)
                if (AIIsPointOccupied(m_owner, &arcPoints[i], MarginCollCharAIValue(), nullptr, nullptr))
                    failed = i;
        }
        if (draw)
            m_debugCollisions.insert(m_debugCollisions.end(), arcPoints.begin(),
                                     arcPoints.begin() + std::ptrdiff_t(std::min(failed + 1, arcPoints.size())));
        if (failed < arcPoints.size())
            return false;
    }
    // The graph's walk and corner tests along the arc.
    m_debugCanGo.clear();
    const PathQueryParams t = DescribeBody();
    GraphSegmentList* rec = draw ? &m_debugCanGo : nullptr;
    // Twice the step of the room test. A size of zero gives the whole arc as one step, so just its
    // two ends are used.
    const float step = size > 0.0f ? std::atan2(size, clearance) : arc;
    std::vector<V3D>& points = RoomScratch().graph;
    points.clear();
    for (float a = 0.0f;; a += step) {
        const float angle = a > arc || step <= 0.0f ? arc : a;
        points.push_back(arcPoint(angle));
        if (angle >= arc)
            break;
    }
    if (draw) {
        m_debugCandidates.push_back(me);
        m_debugCandidates.insert(m_debugCandidates.end(), points.begin(), points.end());
    }
    auto walk = [&](const V3D& from, const V3D& to) {
        return flying ? CNodesWorld::ArePointsVisible(from, to, t, rec, false)
                      : CNodesWorld2D::CanWalkBetween(from, to, t, rec);
    };
    auto corner = [&](const V3D& a, const V3D& c, const V3D& n) {
        return flying ? CNodesWorld::CanTurnCorner(a, c, n, t, side, rec)
                      : CNodesWorld2D::CanTurnCorner(a, c, n, t, side, rec);
    };
    if (!walk(me, points[0]))
        return false;
    for (size_t i = 1; i < points.size(); ++i) {
        // The last point has no successor and so no corner to test.
        if (i + 1 < points.size() && !corner(points[i - 1], points[i], points[i + 1]))
            return false;
        if (!walk(points[i - 1], points[i]))
            return false;
    }
    return true;
}

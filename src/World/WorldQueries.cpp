// The world's spatial queries about entities and the level's static collision.
//
// Every entity query takes its candidates from the collision grid (boxes
// widened by "Max_Rad_Obj", since entities are filed by position only),
// filters them by collision mask and the ignore rules, and asks the entity
// for the precise test. The grid walk always ends before anything outside
// runs (script functions, actions, predicates), because the grid keeps one
// running query: a called function may then run queries of its own. Entities
// are destroyed only at the end of a world step, so the collected pointers
// stay valid while the calls run. A non-finite point or radius finds nothing.
#include "World/World.h"

#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Entities/WithLifeEntity.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Geometry.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/WorldServices.h"

#include <cmath>
#include <vector>

namespace {

// The address of this float goes to the variable declared below and MaxRadObj() hands out a
// reference to it, so queries read the margin through Margin() at the time they run and do not
// keep a copy.
float g_maxRadObj = 1000.0f;
int g_lineTestOpt = 1;
cFGvar MaxRadObjGvar("Max_Rad_Obj", &g_maxRadObj, 0, "Max radius of an object for the grid queries");
cIGvar LineTestOptGvar("LineTestOpt", &g_lineTestOpt, 0, "Line Test Opt");

bool Finite(float v) {
    return std::isfinite(v);
}

// A NaN, infinite, zero or negative setting gives 0, so the margin can widen a query box but never
// shrink it or spoil its corners. A setting of -50 therefore behaves as 0.
float Margin() {
    return Finite(g_maxRadObj) && g_maxRadObj > 0.0f ? g_maxRadObj : 0.0f;
}

V3D PositionOf(const cEntity* e) {
    V3D p;
    e->GetPosition(&p);
    return p;
}

// Candidates of a grid box, mask filtered, in grid order.
void CollectBox(cCollisionGrid& grid, const V3D& lo, const V3D& hi, uint32_t mask, std::vector<cEntity*>* out) {
    // One shared bit between the two masks is enough to keep an entity; a mask of 0 collects
    // nothing.
    for (cEntity* e = grid.BeginQuery(lo, hi); e; e = grid.NextQueryEntity())
        if (mask & e->GetCollisionMask())
            out->push_back(e);
    // Ends the running query before the caller tests what was collected, so those tests may start
    // grid queries of their own.
    grid.ClearCursor();
}

void CollectMarch(cCollisionGrid& grid, const V3D& start, const V3D& end, float perSide, uint32_t mask,
                  std::vector<cEntity*>* out) {
    // The march takes full edge lengths, while the callers pass the reach on each side. A radius
    // of 50 with a margin of 1000 gives perSide 1050 and an edge of 2100.
    const float size = 2.0f * perSide;
    for (cEntity* e = grid.BeginMarchQuery(start, end, V3D(size, size, size)); e; e = grid.NextMarchQueryEntity())
        if (mask & e->GetCollisionMask())
            out->push_back(e);
    grid.ClearCursor();
}

bool IsRagdollBody(const cEntity* e) {
    return e->IsTypeHash(EntityType::PxBodyPhysics) || e->IsTypeHash(EntityType::PxDynamicElement);
}

// Closest point of the segment to the point.
V3D ClosestOnSegment(const V3D& a, const V3D& b, const V3D& p) {
    V3D closest;
    PointToSegmentDistanceSq(a, b, p, &closest);
    return closest;
}

// Every sphere of radius r centred in [lo, hi] misses the box [min, max] by
// more than rounding could account for: the entity's sphere test cannot
// answer true for any of them.
bool SpheresMissBounds(const V3D& lo, const V3D& hi, float r, const V3D& min, const V3D& max) {
    // One separating axis is enough to prove a miss, so the loop returns at the first it finds.
    // Answering false proves nothing; the candidate is merely kept for the precise test.
    for (int a = 0; a < 3; ++a) {
        // The slack is at least 1: within that of the box the axis cannot
        // miss, and the full slack is not worked out.
        const float below = min[a] - r, above = max[a] + r;
        // Written as negated comparisons so that a NaN bound counts as "may touch" and the
        // candidate is kept.
        if (!(hi[a] < below - 1.0f) && !(lo[a] > above + 1.0f))
            continue;
        // The slack grows with the size of the coordinates, as float rounding does. With lo and hi
        // at 9000, a box from 10000 to 10200 and r 100, it is 1 + 0.0001 * 38300 = 4.83; below is
        // 9900, and 9000 < 9895.17 means a miss.
        const float slack =
            1.0f + 1e-4f * (std::fabs(lo[a]) + std::fabs(hi[a]) + std::fabs(min[a]) + std::fabs(max[a]) + r);
        if (hi[a] < below - slack || lo[a] > above + slack)
            return true;
    }
    return false;
}

// A candidate of the first occupied box: its cell (or outside: -1 on every
// axis) and whether the ignore list names it.
struct OccupiedBoxCandidate {
    cEntity* entity;
    int cell[3];
    bool listed;
    // Set when the entity supplied overlap bounds. Without it min and max hold nothing usable, and
    // the candidate is never rejected by distance.
    bool bounded;
    V3D min, max;
};

struct OccupiedBoxScratch {
    std::vector<cEntity*> found;
    std::vector<OccupiedBoxCandidate> candidates;
    bool busy = false;
};

// Marks the scratch in use and leaves it empty for the next query.
struct ScratchUse {
    explicit ScratchUse(OccupiedBoxScratch* s) : scratch(s) { scratch->busy = true; }
    // Runs on every way out of the query. Clearing a vector keeps its capacity, which is what lets
    // the next query reuse the memory.
    ~ScratchUse() {
        scratch->found.clear();
        scratch->candidates.clear();
        scratch->busy = false;
    }
    // Copying is barred because the first copy destroyed would empty the vectors and drop the busy
    // mark while the query still uses them.
    ScratchUse(const ScratchUse&) = delete;
    ScratchUse& operator=(const ScratchUse&) = delete;
    OccupiedBoxScratch* scratch;
};

// A null or empty name is refused before any lookup. The callers that take a function by name
// return false on failure without running the query at all.
bool MakeHandle(cPy_Function* f, const char* name) {
    if (!name || !*name)
        return false;
    return f->SetFunc(name) && f->IsSet();
}

} // namespace

float& MaxRadObj() {
    return g_maxRadObj;
}
int& LineTestOpt() {
    return g_lineTestOpt;
}

// Ignore list.

void cWorld::AddToIgnoreList(cEntity* entity) {
    // Takes the first free slot. When all slots are taken the entity is not added, and an entity
    // added twice occupies two slots.
    for (auto& slot : m_ignoreList)
        if (!slot) {
            slot = entity;
            return;
        }
}

void cWorld::ClearIgnoreList() {
    for (auto& slot : m_ignoreList)
        slot = nullptr;
}

// An entity is ignored either because the list names it or because it says so itself. The entity
// must not be null, since it is asked directly once the list has no match.
bool cWorld::IsIgnored(cEntity* entity) const {
    for (cEntity* slot : m_ignoreList)
        if (slot && slot == entity)
            return true;
    return entity->IgnoresCollision();
}

// Box.

bool cWorld::FindEntitiesInBox(cEntity* ignored, uint32_t mask, const V3D& centre, const V3D& halfSize, cEntity** out,
                               bool stopAtFirst, const V3D* second, float reachUp, float reachDown,
                               cPy_Function* function) {
    m_firstHit = stopAtFirst;
    if (out)
        *out = nullptr;
    bool result = false;
    // Bad input skips the search but still reaches the clearing of the ignore list at the end, so
    // entries meant for this query cannot leak into the next one.
    if (V3DIsFinite(centre) && V3DIsFinite(halfSize) && (!second || V3DIsFinite(*second)) && Finite(reachUp) &&
        Finite(reachDown)) {
        const float m = Margin();
        const V3D widen(halfSize.x + m, halfSize.y + m, halfSize.z + m);
        std::vector<cEntity*> found;
        CollectBox(m_grid, centre - widen, centre + widen, mask, &found);
        // The precise test uses a sphere, not the box: its radius is the largest half extent. A
        // half size of (50, 100, 30) is tested as a sphere of radius 100.
        const float size = std::fmax(std::fabs(halfSize.x), std::fmax(std::fabs(halfSize.y), std::fabs(halfSize.z)));
        for (cEntity* e : found) {
            // When the caller names an entity to ignore, every physics body that belongs to a
            // ragdoll is passed over, whoever its owner is.
            if (ignored && e->IsTypeHash(EntityType::PxBodyPhysics) && FindRagdollOwner(e))
                continue;
            if (e == ignored || IsIgnored(e))
                continue;
            V3D probe = centre;
            V3D probe2 = second ? *second : V3D();
            // Unequal reaches let the probe slide vertically toward the entity; equal ones,
            // including both 0, leave it at the given height.
            if (reachUp != reachDown) {
                const float y = PositionOf(e).y;
                // Clamps the entity's height to the range from base - reachDown to base + reachUp.
                // With base 100, reachDown 50 and reachUp 80, an entity at 300 is probed at 180
                // and one at 120 at 120.
                auto limit = [&](float base) { return std::fmin(std::fmax(y, base - reachDown), base + reachUp); };
                probe.y = limit(centre.y);
                if (second)
                    probe2.y = limit(second->y);
            }
            if (!e->TestSphereOverlap(ignored, probe, size, second ? &probe2 : nullptr))
                continue;
            // Overwritten by each match, so without stopAtFirst the caller receives the last match
            // in grid order.
            if (out)
                *out = e;
            result = true;
            if (function && function->IsSet()) {
                function->PushString(e->GetName());
                function->Call(false);
            }
            if (stopAtFirst)
                break;
        }
    }
    // The ignore list lasts for one query: callers must fill it again before the next.
    ClearIgnoreList();
    return result;
}

// Returns the index of the first box that holds an entity, or -1. It walks the grid once over the
// union of all boxes, then replays each box in order against the collected candidates, keeping the
// rules a separate query per box would have.
int cWorld::FindFirstOccupiedBox(cEntity* ignored, uint32_t mask, const V3D* centres, int count, const V3D& halfSize) {
    m_firstHit = true;
    int first = -1;
    if (centres && count > 0 && V3DIsFinite(halfSize)) {
        const float m = Margin();
        const V3D widen(halfSize.x + m, halfSize.y + m, halfSize.z + m);
        // Two unions are kept: lo and hi span the widened boxes for the grid walk, centreLo and
        // centreHi span the bare centres for the early distance test. They mean nothing until a
        // finite centre has set any.
        V3D lo, hi, centreLo, centreHi;
        bool any = false;
        for (int i = 0; i < count; ++i) {
            // A non-finite centre is skipped but keeps its place, so the returned index still
            // refers to the caller's array.
            if (!V3DIsFinite(centres[i]))
                continue;
            const V3D& c = centres[i];
            const V3D a = c - widen, b = c + widen;
            lo = any ? V3D(std::fmin(lo.x, a.x), std::fmin(lo.y, a.y), std::fmin(lo.z, a.z)) : a;
            hi = any ? V3D(std::fmax(hi.x, b.x), std::fmax(hi.y, b.y), std::fmax(hi.z, b.z)) : b;
            centreLo = any ? V3D(std::fmin(centreLo.x, c.x), std::fmin(centreLo.y, c.y), std::fmin(centreLo.z, c.z)) : c;
            centreHi = any ? V3D(std::fmax(centreHi.x, c.x), std::fmax(centreHi.y, c.y), std::fmax(centreHi.z, c.z)) : c;
            any = true;
        }
        // Kept between calls so that a query allocates nothing once warm; a
        // query made from within one (an entity's own test) takes fresh ones.
        static OccupiedBoxScratch kept;
        OccupiedBoxScratch fresh;
        OccupiedBoxScratch& scratch = kept.busy ? fresh : kept;
        // Must be declared after the scratch it guards: locals are destroyed in reverse order, so
        // the guard clears the scratch while it still exists.
        const ScratchUse use(&scratch);
        std::vector<OccupiedBoxCandidate>& candidates = scratch.candidates;
        const float size = std::fmax(std::fabs(halfSize.x), std::fmax(std::fabs(halfSize.y), std::fabs(halfSize.z)));
        if (any) {
            std::vector<cEntity*>& found = scratch.found;
            CollectBox(m_grid, lo, hi, mask, &found);
            const int nx = m_grid.GetDim(0), ny = m_grid.GetDim(1);
            for (cEntity* e : found) {
                // Only the rules that hold for every box reject here. Membership of the ignore
                // list is recorded in the candidate instead, because it matters to the first box
                // alone.
                if (e == ignored || e->IgnoresCollision() ||
                    (ignored && e->IsTypeHash(EntityType::PxBodyPhysics) && FindRagdollOwner(e)))
                    continue;
                OccupiedBoxCandidate k{e, {-1, -1, -1}, false, false, V3D(), V3D()};
                k.bounded = e->GetSphereOverlapBounds(&k.min, &k.max);
                // Out of reach of every box: never tested.
                if (k.bounded && SpheresMissBounds(centreLo, centreHi, size, k.min, k.max))
                    continue;
                for (cEntity* slot : m_ignoreList)
                    k.listed = k.listed || slot == e;
                // Turns the flat cell index, x + nx * (y + ny * z), back into three coordinates.
                // With nx 10 and ny 8, index 257 gives x 7, y 25 % 8 = 1 and z 257 / 80 = 3. A
                // negative index leaves -1 on each axis.
                const int list = m_grid.GetCellOf(e);
                if (list >= 0) {
                    k.cell[0] = list % nx;
                    k.cell[1] = (list / nx) % ny;
                    k.cell[2] = list / (nx * ny);
                }
                candidates.push_back(k);
            }
        }
        for (int i = 0; i < count && first < 0 && !candidates.empty(); ++i) {
            const V3D& c = centres[i];
            if (!V3DIsFinite(c))
                continue;
            // The box's cells are worked out once a candidate's bounds reach it.
            int start[3] = {}, end[3] = {};
            int cells = 0; // 0 not yet, 1 known, -1 refused
            bool outside = false;
            // Each box is a query of its own, so the ignore list holds for the first only.
            for (const OccupiedBoxCandidate& k : candidates) {
                // The test uses index 0, not the first finite centre: if the first centre was
                // skipped, the ignore list applies to no box.
                if ((i == 0 && k.listed) || (k.bounded && SpheresMissBounds(c, c, size, k.min, k.max)))
                    continue;
                if (cells == 0) {
                    cells = m_grid.GetBoxCells(c - widen, c + widen, start, end) ? 1 : -1;
                    // A box that sticks out of the grid on some axis also has to consider the
                    // entities filed outside it.
                    for (int a = 0; a < 3 && cells > 0; ++a)
                        outside = outside || start[a] < 0 || end[a] >= m_grid.GetDim(a);
                }
                // A box the grid refuses counts as empty, and the search goes on with the next
                // one.
                if (cells < 0)
                    break;
                // The union also covers cells between the boxes, so each candidate is checked
                // against this box's own cells. With boxes over x cells 0 to 2 and 8 to 10, an
                // entity in cell 5 was collected but belongs to neither.
                const bool walked = k.cell[0] < 0 ? outside
                                                  : k.cell[0] >= start[0] && k.cell[0] <= end[0] &&
                                                        k.cell[1] >= start[1] && k.cell[1] <= end[1] &&
                                                        k.cell[2] >= start[2] && k.cell[2] <= end[2];
                if (walked && k.entity->TestSphereOverlap(ignored, c, size, nullptr)) {
                    first = i;
                    break;
                }
            }
        }
    }
    ClearIgnoreList();
    return first;
}

// Near segment.

bool cWorld::FindEntityNearSegment(cEntity* ignored, uint32_t mask, const V3D& start, const V3D& end, float radius,
                                   cEntity** out) {
    m_firstHit = true;
    if (out)
        *out = nullptr;
    // This query leaves the ignore list alone, neither reading nor clearing it; the one exclusion
    // is the ignored argument.
    if (!V3DIsFinite(start) || !V3DIsFinite(end) || !Finite(radius))
        return false;
    std::vector<cEntity*> found;
    CollectMarch(m_grid, start, end, radius + Margin(), mask, &found);
    for (cEntity* e : found) {
        if (e == ignored)
            continue;
        // Reduces the capsule to one sphere per entity, placed where the segment passes closest to
        // the entity's position.
        const V3D closest = ClosestOnSegment(start, end, PositionOf(e));
        if (e->TestSphereOverlap(nullptr, closest, radius, nullptr)) {
            if (out)
                *out = e;
            // The first match in grid order ends the search, which need not be the one nearest to
            // start.
            return true;
        }
    }
    return false;
}

// Nearest line hit.

bool cWorld::CheckLineEntities(cEntity* ignore, uint32_t mask, const V3D& start, const V3D& end, V3D* hitPoint,
                               cEntity** hitEntity, bool stopAtFirst, V3D* normal, int bodyFlags, bool includeIgnored) {
    (void)stopAtFirst;
    (void)bodyFlags;
    m_firstHit = true;
    if (hitEntity)
        *hitEntity = nullptr;
    ++m_lineTestCounter;
    // Set before anything is tested, so on a miss or with non-finite input the caller gets the end
    // of the segment.
    if (hitPoint)
        *hitPoint = end;
    bool result = false;
    if (V3DIsFinite(start) && V3DIsFinite(end)) {
        const V3D seg = end - start;
        const float length = seg.Length();
        const V3D dir = length > 0.0f ? seg * (1.0f / length) : V3D();
        // Holds the squared distance of the nearest hit so far. Starting from the full length
        // rejects hits beyond the end; a zero-length segment starts at 0 with a zero direction.
        float best = length * length;
        std::vector<cEntity*> found;
        CollectMarch(m_grid, start, end, 2.0f * Margin(), mask, &found);
        auto skipped = [&](cEntity* e) { return e == ignore || (!includeIgnored && IsIgnored(e)); };
        for (cEntity* e : found) {
            if (skipped(e) || !e->IsHittable())
                continue;
            V3D point;
            // The normal defaults to the segment's direction; only the weapon hit service is given
            // the chance to replace it.
            V3D n = dir;
            bool hit = false;
            bool body = false;
            cEntity* reported = e;
            if (IsRagdollBody(e)) {
                if (cEntity* owner = FindRagdollOwner(e)) {
                    // A ragdoll body shares its owner's fate: if the owner is inactive, is the
                    // ignored entity or is on the ignore list, the body is skipped too.
                    if (!owner->IsActive() || skipped(owner))
                        continue;
                    // A hit on the ragdoll of an owner with life left is reported as a hit on the
                    // owner; otherwise the body itself is reported.
                    if (owner->IsTypeHash(EntityType::WithLife) && static_cast<cWithLifeEntity*>(owner)->GetLife() > 0)
                        reported = owner;
                }
                // The segment is cut at the nearest hit so far: with best at 250000, later tests
                // end 500 units from start. CollideSegment receives that end in point and returns
                // the hit in the same variable.
                point = start + dir * std::sqrt(best);
                hit = e->CollideSegment(start, &point);
                body = true;
            } else if (e->IsTypeHash(EntityType::WalkChar)) {
                cWithLifeEntity* w = static_cast<cWithLifeEntity*>(e);
                const V3D far = start + dir * std::sqrt(best);
                // Hit box mode takes precedence when both modes are on. In weapon mode a service
                // that is not installed means no hit.
                if (m_hitBoxMode) {
                    hit = w->HitSelectionBox(start, far, &point);
                } else if (m_weaponLineMode) {
                    sWorldServices& s = WorldServices();
                    hit = s.walkCharWeaponHit && s.walkCharWeaponHit(e, start, far, &point, &n);
                } else {
                    cActCtrl* ctrl = GetEntityActCtrl(e);
                    if (m_skipRagdolls && ctrl && ctrl->GetRagdoll())
                        continue;
                    point = far;
                    hit = e->CollideSegment(start, &point);
                }
            } else {
                // Only ragdoll bodies, dynamic elements and walking characters can be hit by this
                // line; other types are passed over even when hittable.
                continue;
            }
            if (!hit)
                continue;
            const float d = (point - start).LengthSq();
            // On equal distances the later candidate replaces the earlier one, because only a
            // strictly greater distance is refused.
            if (d > best)
                continue;
            best = d;
            if (hitPoint)
                *hitPoint = point;
            // Written on a hit only: after a miss the caller's normal keeps its old value.
            if (normal)
                *normal = n;
            if (hitEntity)
                *hitEntity = reported;
            result = true;
            if (body) {
                // The old reference is dropped before the new one is attached. It names the body
                // that was struck, even where the owner is the entity reported.
                m_lastHitBody->Reset();
                e->AttachRef(m_lastHitBody);
            }
        }
    }
    ClearIgnoreList();
    return result;
}

// Spheres.

static bool SphereAccepts(cEntity* e, const V3D& centre, float radius, bool noLineCheck, int lineFlags) {
    bool overlap = e->TestSphereOverlap(nullptr, centre, radius, nullptr);
    // A dynamic element that fails its own sphere test gets a second chance with its bounding box.
    if (!overlap && e->IsTypeHash(EntityType::PxDynamicElement)) {
        V3D lo, hi;
        overlap = e->GetBoundingBox(&lo, &hi) && SphereBoxOverlap(centre, radius, lo, hi);
    }
    if (!overlap)
        return false;
    if (noLineCheck)
        return true;
    V3D point;
    sMapLineHit hit;
    // Any non-zero value selects the physics line; the individual bits are not looked at.
    const bool physics = lineFlags != 0;
    if (!CheckMapLine(physics, centre, PositionOf(e), &point, &hit, false, true, false))
        return true;
    // A line stopped by the entity itself still reaches it. Only the physics line reports
    // entities, so with the geometry line any obstruction rejects the candidate.
    return hit.entity == e;
}

bool cWorld::CallForEntitiesInSphere(uint32_t mask, const V3D& centre, float radius, cPy_Function* function,
                                     bool noLineCheck, int lineFlags) {
    m_firstHit = true;
    if (!V3DIsFinite(centre) || !Finite(radius))
        return false;
    const float m = radius + Margin();
    std::vector<cEntity*> found;
    CollectBox(m_grid, centre - V3D(m, m, m), centre + V3D(m, m, m), mask, &found);
    // Acceptance is settled for all entities before the first call, so nothing a script function
    // does can change who is called in this query.
    std::vector<cEntity*> accepted;
    for (cEntity* e : found)
        if (SphereAccepts(e, centre, radius, noLineCheck, lineFlags))
            accepted.push_back(e);
    // The calls run newest first, after the walk.
    if (function && function->IsSet())
        for (auto it = accepted.rbegin(); it != accepted.rend(); ++it) {
            cEntity* e = *it;
            function->PushString(e->GetName());
            function->Call(false);
        }
    // The result tells whether anything was accepted, so the query is useful without a function
    // too.
    return !accepted.empty();
}

bool cWorld::SphereCall(uint32_t mask, const V3D& centre, float radius, const char* function, bool noLineCheck,
                        int lineFlags) {
    cPy_Function f;
    if (!MakeHandle(&f, function))
        return false;
    return CallForEntitiesInSphere(mask, centre, radius, &f, noLineCheck, lineFlags);
}

bool cWorld::ForEntitiesInSphere(uint32_t mask, const V3D& centre, float radius,
                                 IUnaryPredicateFunctor<cEntity*>* predicate, IParamFunctor<cEntity*>* action,
                                 bool noLineCheck, int lineFlags) {
    m_firstHit = true;
    if (!V3DIsFinite(centre) || !Finite(radius))
        return false;
    const float m = radius + Margin();
    std::vector<cEntity*> found;
    CollectBox(m_grid, centre - V3D(m, m, m), centre + V3D(m, m, m), mask, &found);
    bool any = false;
    for (cEntity* e : found) {
        // Unlike the script version, test, predicate and action run entity by entity in grid
        // order, so an action can affect the tests of the entities after it. A null predicate
        // accepts everyone.
        if (!SphereAccepts(e, centre, radius, noLineCheck, lineFlags))
            continue;
        if (predicate && !(*predicate)(e))
            continue;
        any = true;
        if (action)
            (*action)(e);
    }
    return any;
}

// Capsule.

bool cWorld::CapsuleCall(uint32_t mask, const V3D& start, const V3D& end, float radius, cPy_Function* function,
                         bool physicsLine) {
    m_firstHit = true;
    if (!V3DIsFinite(start) || !V3DIsFinite(end) || !Finite(radius))
        return false;
    std::vector<cEntity*> found;
    CollectMarch(m_grid, start, end, radius + Margin(), mask, &found);
    struct Record {
        cEntity* entity;
        V3D point;
        float distance;
    };
    std::vector<Record> records;
    for (cEntity* e : found) {
        const V3D position = PositionOf(e);
        const V3D closest = ClosestOnSegment(start, end, position);
        if (!e->TestSphereOverlap(nullptr, closest, radius, nullptr))
            continue;
        V3D point;
        sMapLineHit hit;
        // The entity's position must be in clear view of the nearest point of the segment.
        if (CheckMapLine(physicsLine, closest, position, &point, &hit, false, true, false))
            continue;
        // The distance runs from the segment to the entity's position, not its surface, so it can
        // exceed the radius for a large entity.
        records.push_back({e, closest, (position - closest).Length()});
    }
    if (function && function->IsSet())
        for (auto it = records.rbegin(); it != records.rend(); ++it) {
            const Record& r = *it;
            // The script function receives five arguments in this order: name, the x, y and z of
            // the closest point on the segment, and the distance.
            function->PushString(r.entity->GetName());
            function->PushFloat(r.point.x);
            function->PushFloat(r.point.y);
            function->PushFloat(r.point.z);
            function->PushFloat(r.distance);
            function->Call(false);
        }
    return !records.empty();
}

bool cWorld::CallForEntitiesInCapsule(uint32_t mask, const V3D& start, const V3D& end, float radius,
                                      const char* function, bool physicsLine) {
    cPy_Function f;
    if (!MakeHandle(&f, function))
        return false;
    return CapsuleCall(mask, start, end, radius, &f, physicsLine);
}

// Triangle.

bool cWorld::TriangleCall(const V3D& a, const V3D& b, const V3D& c, cPy_Function* function) {
    if (!V3DIsFinite(a) || !V3DIsFinite(b) || !V3DIsFinite(c))
        return false;
    const V3D tri[3] = {a, b, c};
    std::vector<cEntity*> touched;
    // Walks the world's list of living entities instead of the grid, so no margin, mask or ignore
    // list plays a part.
    for (cEntity* e = GetFirstWithLifeEntity(); e; e = static_cast<cWithLifeEntity*>(e)->GetNextWithLife()) {
        if (!e->IsHittable())
            continue;
        V3D half;
        if (e->IsTypeHash(EntityType::PxBodyPhysics)) {
            V3D lo, hi;
            if (!e->GetBoundingBox(&lo, &hi))
                continue;
            half = (hi - lo) * 0.5f;
        } else if (const cActClass* k = static_cast<cWithLifeEntity*>(e)->GetActClass()) {
            // Characters take their half extents from their action class; an entity without one
            // has no box and is skipped.
            half = k->bodyExtents;
        } else {
            continue;
        }
        // Skipped only when all three half extents are tiny; a box that is flat on one axis is
        // still tested.
        if (half.x < 0.001f && half.y < 0.001f && half.z < 0.001f)
            continue;
        if (TriangleBoxOverlap(PositionOf(e), half, tri))
            touched.push_back(e);
    }
    // The calls come after the list walk and follow list order, unlike the reversed order of the
    // sphere and capsule calls.
    if (function && function->IsSet())
        for (cEntity* e : touched) {
            function->PushString(e->GetName());
            function->Call(false);
        }
    return !touched.empty();
}

bool cWorld::TriangleCallByName(const V3D& a, const V3D& b, const V3D& c, const char* function) {
    cPy_Function f;
    if (!MakeHandle(&f, function))
        return false;
    return TriangleCall(a, b, c, &f);
}

// Level.

bool CheckMapLine(bool physics, const V3D& start, const V3D& end, V3D* hitPoint, sMapLineHit* hit, bool player,
                  bool wide, bool extra) {
    V3D point = end;
    bool result = false;
    if (!V3DIsFinite(start) || !V3DIsFinite(end)) {
        // Non-finite input gives the end point and no hit, and leaves the hit record untouched.
        if (hitPoint)
            *hitPoint = end;
        return false;
    }
    if (!physics) {
        // wide and extra matter to the geometry line only: wide raises the base value by 8 and
        // extra adds 4, so both together give 1038. The player argument matters to the physics
        // line only.
        const unsigned flags = (wide ? 1034u : 1026u) | (extra ? 4u : 0u);
        sWorldLineHit h{};
        result = WorldLine3DTest(start, end, &point, &h, flags);
        if (hit) {
            hit->plane = h.plane;
            hit->material = h.surface;
            hit->entity = nullptr;
        }
    } else {
        // Reset first, so that after a physics miss the caller reads a default record and not the
        // data of an earlier hit.
        if (hit)
            *hit = sMapLineHit();
        sPhysicsLineHit h{};
        result = WorldLine3DPhysicsTest(start, end, &point, &h, player, 6);
        if (hit && result) {
            hit->plane = h.plane;
            hit->material = h.material;
            hit->entity = h.entity;
        }
    }
    if (hitPoint)
        *hitPoint = point;
    return result;
}

bool TraceWithWorldFlags(bool hitBoxMode, bool weaponMode, cEntity* ignored, uint32_t mask, const V3D& start,
                         const V3D& end, V3D* point, cEntity** entity, bool stopAtFirst, V3D* normal, int bodyFlags) {
    cWorld* world = GetWorld();
    if (!world) {
        if (entity)
            *entity = nullptr;
        return false;
    }
    // The modes are members of the world that CheckLineEntities reads, so they are saved here and
    // put back afterwards; otherwise this trace would change the behaviour of later line queries.
    const bool keptHitBox = world->GetHitBoxMode(), keptWeapon = world->GetWeaponLineMode();
    world->SetHitBoxMode(hitBoxMode);
    world->SetWeaponLineMode(weaponMode);
    const bool hit =
        world->CheckLineEntities(ignored, mask, start, end, point, entity, stopAtFirst, normal, bodyFlags, false);
    world->SetHitBoxMode(keptHitBox);
    world->SetWeaponLineMode(keptWeapon);
    return hit;
}

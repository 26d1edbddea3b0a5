/*
 * Answers the AI's questions about entities: their life, size and distance, what they see, who
 * stands near a point, and whether a path or a jump is open. Small helpers first narrow an entity
 * to the type that has the data, and a missing or unsuitable entity mostly yields a neutral value
 * such as 0, false or an empty text. Floor, path and jump tests share the collision mask from
 * AIEntityMoveMask, so they agree on what blocks the entity. AIIsPointReachable joins the path
 * test with the search for nearby entities. The jump debug list and the search's scratch lists
 * outlive a call, and no lock guards them.
 */
#include "AI/Generic/AIEntityQueries.h"

#include "AI/Generic/AI.h"
#include "AI/Generic/AIChar.h"
#include "AI/Generic/AIObject/AILineChecks.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/NodesWorld2D.h"
#include "AI/Generic/NodesWorldConfig.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Entities/WithLifeEntity.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Matrix.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Segments tried by the latest AICanJump that got as far as clearing the list.
std::vector<AISegment> g_jumpDebug;

// The type hash must be tested first: static_cast checks nothing itself.
const cWithLifeEntity* Living(const cEntity* e) {
    return e && e->IsTypeHash(EntityType::WithLife) ? static_cast<const cWithLifeEntity*>(e) : nullptr;
}

const cWalkCharEntity* Walker(const cEntity* e) {
    return e && e->IsTypeHash(EntityType::WalkChar) ? static_cast<const cWalkCharEntity*>(e) : nullptr;
}

V3D PositionOf(const cEntity* e) {
    V3D p;
    if (e)
        e->GetPosition(&p);
    return p;
}

// Null both for an entity without an AI and for one whose AI is not a cAIChar, since dynamic_cast
// passes null through.
const cAIChar* AICharOf(const cEntity* e) {
    return e ? dynamic_cast<const cAIChar*>(e->GetAIChar()) : nullptr;
}

} // namespace

// Zero also stands for no entity or one without life, so it does not prove a death; IsEntityGone
// keeps these cases apart.
int AIEntityLife(const cEntity* entity) {
    const cWithLifeEntity* w = Living(entity);
    return w ? w->GetLife() : 0;
}

// Any missing link gives an empty text, so callers can compare the result without a null test.
const char* AIEntityChannel0Action(const cEntity* entity) {
    const cWithLifeEntity* w = Living(entity);
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    const char* n = ctrl ? ctrl->GetChannelActionName(0) : nullptr;
    return n ? n : "";
}

bool AIEntityHasSynced(const cEntity* entity) {
    const cWithLifeEntity* w = Living(entity);
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    // True on either side of the link: for a master with followers and for a follower with a
    // master.
    return ctrl && (!ctrl->GetFollowers().empty() || ctrl->GetMaster());
}

// Life decides only for entities that have it; any other active entity is never gone.
bool IsEntityGone(const cEntity* entity) {
    if (!entity || !entity->IsActive())
        return true;
    return entity->IsTypeHash(EntityType::WithLife) && static_cast<const cWithLifeEntity*>(entity)->GetLife() <= 0;
}

bool AIIsWithinDistanceRange(const cEntity* e1, const cEntity* e2, float min, float max) {
    if (!e1 || !e2)
        return false;
    const float d2 = (PositionOf(e2) - PositionOf(e1)).LengthSq();
    // Both limits are included, and squares avoid a root: limits 3 and 5 accept a distance of
    // exactly 5, as 9 <= 25 <= 25. The limits must not be negative, since -3 would act like 3.
    return min * min <= d2 && d2 <= max * max;
}

// An entity without life becomes a body of zero size, so the distance functions treat it as a
// point.
AIBody AIBodyOf(const cEntity* entity) {
    AIBody body{0.0f, 0.0f, 0.0f};
    if (const cWithLifeEntity* w = Living(entity)) {
        body.radius = w->GetRadius();
        body.above = w->GetCapsule().HiCapsule;
        body.below = w->GetCapsule().LoCapsule;
    }
    return body;
}

float AIEntitySize(const cEntity* entity) {
    const cWithLifeEntity* w = Living(entity);
    return w ? w->GetRadius() : 0.0f;
}

// Takes the places separately from the entities, so a caller can ask about a spot where an entity
// does not stand yet.
float AIBodyDistanceAt(const cEntity* e1, const cEntity* e2, const V3D& p1, const V3D& p2) {
    return AIBodyDistanceAt(AIBodyOf(e1), AIBodyOf(e2), p1, p2);
}

float AIBodyDistance(const cEntity* e1, const cEntity* e2) {
    return AIBodyDistanceAt(e1, e2, PositionOf(e1), PositionOf(e2));
}

float AIBodyHorizontalGap(const cEntity* e1, const cEntity* e2, const V3D& p1, const V3D& p2) {
    return AIBodyHorizontalGap(AIBodyOf(e1), AIBodyOf(e2), p1, p2);
}

float AIBodyVerticalGap(const cEntity* e1, const cEntity* e2, const V3D& p1, const V3D& p2) {
    return AIBodyVerticalGap(AIBodyOf(e1), AIBodyOf(e2), p1, p2);
}

float AIBodyMaxExtent(const cEntity* entity) {
    return AIBodyMaxExtent(AIBodyOf(entity));
}

unsigned AIEntityMoveMask(const cEntity* entity) {
    const cWalkCharEntity* w = Walker(entity);
    // Anything but a walking character gets the fixed mask 6.
    return w ? unsigned(w->GetMoveCollisionFlags()) : 6u;
}

bool AIEntityCanFly(const cEntity* entity) {
    if (!entity)
        return false;
    // An AI of type cAI has the last word, even when it says no. The class and the current action
    // count only for walking characters without one.
    if (const cAI* ai = dynamic_cast<const cAI*>(entity->GetAIChar()))
        return ai->CanFly();
    const cWalkCharEntity* w = Walker(entity);
    if (!w)
        return false;
    if (const cActClass* c = w->GetActClass())
        if (c->CanFly)
            return true;
    const cActCtrl* ctrl = w->GetActCtrl();
    const cActChannel* channel = ctrl ? ctrl->GetChannel(0) : nullptr;
    // An action that flies makes the character a flyer only while it occupies channel 0.
    return channel && channel->action && channel->action->CanFly;
}

// Height counts only for flyers. From (0,0,0) to (3,10,4) a walker gets 9 + 16 = 25, a flyer 125.
float AIMoveDistanceSq(const cEntity* entity, const V3D& p1, const V3D& p2) {
    V3D d = p2 - p1;
    if (!AIEntityCanFly(entity))
        d.y = 0.0f;
    return d.LengthSq();
}

float AIMoveDistance(const cEntity* entity, const V3D& p1, const V3D& p2) {
    return std::sqrt(AIMoveDistanceSq(entity, p1, p2));
}

bool AIProbeFloorForEntity(const cEntity* entity, const V3D& point, V3D* out, float raise, float depth) {
    return AIProbeFloorWithMask(AIEntityMoveMask(entity), point, out, raise, depth);
}

// Measures between the floors under the two points, so their heights above ground drop out: on a
// flat floor, points 3 apart sideways and 50 apart in height give 9, not 2509.
float AIFloorDistanceSq(const cEntity* entity, const V3D& p1, const V3D& p2) {
    V3D f1, f2;
    const bool hit1 = AIProbeFloorForEntity(entity, p1, &f1, 100.0f, 5000.0f);
    const bool hit2 = AIProbeFloorForEntity(entity, p2, &f2, 100.0f, 5000.0f);
    // Both probes must hit. Mixing a floor point with a raw one would bring back the height
    // difference this function removes.
    if (hit1 && hit2)
        return (f2 - f1).LengthSq();
    return (p2 - p1).LengthSq();
}

float AIFloorDistance(const cEntity* entity, const V3D& p1, const V3D& p2) {
    return std::sqrt(AIFloorDistanceSq(entity, p1, p2));
}

bool AILineCheckForEntity(const cEntity* entity, const V3D& from, const V3D& to, V3D* point, sWorldLineHit* hit) {
    return AILineCheck(from, to, AIEntityMoveMask(entity), point, hit);
}

bool AILineCheckBothWaysForEntity(const cEntity* entity, const V3D& a, const V3D& b, float radius, bool bothWays,
                                  V3D* point) {
    return AILineCheckBothWays(a, b, radius, AIEntityMoveMask(entity), bothWays, point);
}

// Falls back to the entity's position when no cAIChar supplies an eye. The result is both returned
// and written to out, which may be null.
V3D AIGetEyePoint(V3D* out, const cEntity* entity) {
    V3D eye = PositionOf(entity);
    if (const cAIChar* ai = AICharOf(entity))
        eye = ai->GetEyePoint();
    if (out)
        *out = eye;
    return eye;
}

bool AIIsPointInViewCone(const cEntity* entity, const V3D& point, float angle, float maxDistance) {
    const cAIChar* ai = AICharOf(entity);
    // The direction of view comes from the AI, so an entity without one sees nothing.
    if (!ai || !AIIsFinite(point))
        return false;
    const V3D eye = AIGetEyePoint(nullptr, entity);
    // A negative maximum switches the range limit off; zero does not.
    if (maxDistance >= 0.0f && (point - eye).LengthSq() > maxDistance * maxDistance)
        return false;
    // The angle is measured from the axis of view to one side, so a limit of 30 degrees describes
    // a cone 60 degrees wide.
    if (AngleBetweenV3D(ai->GetEyeDirection(), point - eye) > angle)
        return false;
    V3D hit;
    sPhysicsLineHit record{};
    // The line test comes last, so it runs only for points within range and angle. The hit details
    // are discarded; only whether something blocks the line matters.
    return !WorldLine3DPhysicsTest(eye, point, &hit, &record, false, 6);
}

bool AIIsInViewCone(const cEntity* entity, const cEntity* target, float angle, float maxDistance) {
    if (!target)
        return false;
    V3D p;
    // Aims at the target's AI position, which need not be the entity position the distance
    // functions use.
    cAI::GetAIPosition(&p, target);
    return AIIsPointInViewCone(entity, p, angle, maxDistance);
}

V3D AIGetModelForward(V3D* out, const cEntity* entity) {
    // The cast is needed to call GetModelHandle through a const pointer; only the rotation is read
    // from the model.
    CModeloHandle* model = entity ? const_cast<cEntity*>(entity)->GetModelHandle() : nullptr;
    V3D angles, forward;
    V3DWrapAngles(&angles, model ? model->GetRotation() : V3D());
    // Forward at zero angles is -Z, and the model's wrapped rotation turns it from there.
    V3DRotateEuler(&forward, V3D(0.0f, 0.0f, -1.0f), angles);
    if (out)
        *out = forward;
    return forward;
}

bool AIIsEnemyInAction(const char* text) {
    if (!cAITeamList::Exists() || !text)
        return false;
    cAITeamList* teams = cAITeamList::GetInstance();
    cAITeam* team = nullptr;
    cAIInfoMemberTeam* member = nullptr;
    // The team and member just returned serve as the cursor for the next call, so the body must
    // leave both untouched.
    for (bool more = teams->GetFirstMemberOfTeam("ENEMIES", &team, &member); more;
         more = teams->GetNextMemberOfTeam("ENEMIES", team, member, &team, &member)) {
        const cWithLifeEntity* w = Living(member->GetEntity());
        const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
        const cActChannel* channel = ctrl ? ctrl->GetChannel(0) : nullptr;
        // Matches part of the name and minds case: "Att" finds "AttackLeft" but not "attack". An
        // empty text matches any action.
        if (channel && channel->action && std::strstr(channel->action->GetName(), text))
            return true;
    }
    return false;
}

namespace {

struct NearScratch {
    std::vector<cEntity*> counted;
    std::vector<std::string> names;
    bool busy = false;
};

// Marks the lists in use and leaves them empty for the next query.
struct NearScratchUse {
    // Claims the lists for one query. The destructor runs on every return path, and clear keeps
    // the vectors' capacity, which is what spares later allocations.
    explicit NearScratchUse(NearScratch* s) : scratch(s) { scratch->busy = true; }
    ~NearScratchUse() {
        scratch->counted.clear();
        scratch->names.clear();
        scratch->busy = false;
    }
    // A copy would empty the lists and drop the busy mark while the first user still needs them.
    NearScratchUse(const NearScratchUse&) = delete;
    NearScratchUse& operator=(const NearScratchUse&) = delete;
    NearScratch* scratch;
};

} // namespace

// Finds living-type entities whose body comes within distance of this entity's body, imagined at
// point. Without a script function the first match ends the search; with one, all matches are
// gathered and each name is passed on. On false, found is left as it was.
bool AIFindEntitiesNearPoint(const cEntity* entity, unsigned mask, const V3D& point, float distance, cEntity** found,
                             cPy_Function* function) {
    cWorld* world = GetWorld();
    // NaN fails every comparison, so a bad point or distance would slip past the box and distance
    // filters below.
    if (!entity || !world || !AIIsFinite(point) || !std::isfinite(distance))
        return false;
    const AIBody body = AIBodyOf(entity);
    // The box covers the body plus the distance. With radius 40, distance 10, 50 below and 60
    // above, reach is 50, so around a point at height 0 it spans 50 to each side and -100 to 110
    // in height.
    const float reach = body.radius + distance;
    const V3D boxMin(point.x - reach, point.y - (reach + body.below), point.z - reach);
    const V3D boxMax(point.x + reach, point.y + (reach + body.above), point.z + reach);
    const V3D lo =
        point - V3D(distance + body.below + 1500.0f, distance + body.below + 1500.0f, distance + body.below + 1500.0f);
    const V3D hi =
        point + V3D(distance + body.above + 1500.0f, distance + body.above + 1500.0f, distance + body.above + 1500.0f);
    const unsigned moveMask = AIEntityMoveMask(entity);
    // Kept between calls so that a query allocates nothing once warm; a
    // query the script function makes meanwhile takes fresh lists.
    static NearScratch kept;
    NearScratch fresh;
    // A nested query finds kept busy and uses its own lists; sharing would wipe the names the
    // outer call is still walking through.
    NearScratch& scratch = kept.busy ? fresh : kept;
    const NearScratchUse use(&scratch);
    // The grid runs one query at a time: the script function, which may
    // create, move or delete entities, runs only after the walk has ended.
    std::vector<cEntity*>& counted = scratch.counted;
    cCollisionGrid& grid = world->GetCollisionGrid();
    for (cEntity* e = grid.BeginQuery(lo, hi); e; e = grid.NextQueryEntity()) {
        if (e == entity || !(e->GetCollisionMask() & mask))
            continue;
        const V3D p = PositionOf(e);
        // The grid's box filter first (the query's box is wide, so most
        // entities leave here): the entity's box must overlap the query box.
        V3D eMin = p, eMax = p;
        e->GetBoundingBox(&eMin, &eMax);
        // The boxes are apart as soon as one axis separates them. Strict comparisons let boxes
        // that merely touch go on to the exact test.
        if (eMax.x < boxMin.x || eMin.x > boxMax.x || eMax.y < boxMin.y || eMin.y > boxMax.y || eMax.z < boxMin.z ||
            eMin.z > boxMax.z)
            continue;
        // The search in counted stops an entity handed out twice by the grid from being reported
        // twice.
        if (!e->IsTypeHash(EntityType::WithLife) || std::find(counted.begin(), counted.end(), e) != counted.end())
            continue;
        // Measures body to body, with this entity's body at the asked point and the other where it
        // stands.
        if (AIBodyDistanceAt(body, AIBodyOf(e), point, p) > distance)
            continue;
        // An entity behind something that blocks this entity's movement does not count as near.
        if (AILineCheck(p, point, moveMask, nullptr, nullptr))
            continue;
        counted.push_back(e);
        if (!function)
            break;
    }
    // Also ends a walk left early by the break, and must come before the script calls, which may
    // start grid queries of their own.
    grid.ClearCursor();
    if (counted.empty())
        return false;
    if (found)
        *found = counted.back();
    if (function) {
        // Names first: a call may delete an entity counted after it.
        std::vector<std::string>& names = scratch.names;
        for (cEntity* e : counted)
            names.emplace_back(e->GetName());
        for (const std::string& name : names) {
            function->PushString(name.c_str());
            function->Call(false);
        }
    }
    return true;
}

bool AIIsPointOccupied(const cEntity* entity, const V3D* point, float distance, cEntity** found,
                       cPy_Function* function) {
    // Without a point the entity's own place is searched.
    const V3D at = point ? *point : PositionOf(entity);
    return AIFindEntitiesNearPoint(entity, 16, at, distance, found, function);
}

namespace {

// Describes the entity for the node graphs. The reset clears whatever a previous use left behind,
// and floor adds the heights and probe radius passed on for the 2D graph only.
void FillGraphDesc(const cEntity* entity, PathQueryParams* desc, bool floor) {
    *desc = PathQueryParams();
    const cWithLifeEntity* w = Living(entity);
    desc->name = w ? w->GetActClassName() : "";
    desc->mask = int32_t(AIEntityMoveMask(entity));
    desc->radius = AIEntitySize(entity);
    if (floor) {
        const cWalkCharEntity* walker = Walker(entity);
        desc->rootHeight = desc->sphereHeight = walker ? walker->GetBodyHeight() : 0.0f;
        const cActClass* actClass = w ? w->GetActClass() : nullptr;
        desc->probeRadius = actClass ? actClass->SRadius : 0.0f;
    }
}

} // namespace

// Checks from cheap to costly: first whether the entity fits at the destination, then the straight
// line, then the node graph. Without a start point the first check is the whole answer.
bool AIIsPathClear(const cEntity* entity, const V3D& destination, const V3D* from) {
    if (!entity || !AIIsFinite(destination) || (from && !AIIsFinite(*from)))
        return false;
    // Both ends are the destination, so this tests the space around that spot for a body of the
    // entity's radius.
    if (AILineCheckBothWaysForEntity(entity, destination, destination, AIEntitySize(entity), true, nullptr))
        return false;
    if (!from)
        return true;
    if (AILineCheckForEntity(entity, *from, destination, nullptr, nullptr))
        return false;
    PathQueryParams desc;
    // Flyers ask the spatial graph and the others the floor graph, which needs the additional
    // floor measurements.
    if (AIEntityCanFly(entity)) {
        FillGraphDesc(entity, &desc, false);
        return CNodesWorld::IsPassable(destination, *from, desc);
    }
    FillGraphDesc(entity, &desc, true);
    return CNodesWorld2D::IsPassable(destination, *from, desc);
}

bool AIIsPointReachable(const cEntity* entity, const V3D& destination, const V3D* from) {
    // With distance 0 only a body touching or overlapping this entity's body at the destination
    // blocks it. The search is skipped when the path is already closed.
    return AIIsPathClear(entity, destination, from) && !AIIsPointOccupied(entity, &destination, 0.0f, nullptr, nullptr);
}

const std::vector<AISegment>& AIJumpDebugList() {
    return g_jumpDebug;
}

// Returns the live variable itself, so writing through the reference changes the step of later
// AICanJump calls.
float& DistTestJumpCharAIValue() {
    return GetNavGraphVars().DistTestJumpCharAI;
}

// Gathers start, gravity, size and mask, then lets AIJumpArcClear judge the arc through the two
// tests defined below. Flyers are refused before the debug list is cleared, so asking about one
// keeps the segments of the earlier query.
bool AICanJump(const cEntity* entity, const V3D& destination, float speed) {
    if (!entity || AIEntityCanFly(entity))
        return false;
    g_jumpDebug.clear();
    if (!AIIsFinite(destination) || !std::isfinite(speed))
        return false;
    const cWithLifeEntity* w = Living(entity);
    const cActClass* c = w ? w->GetActClass() : nullptr;
    const float gravity = c ? c->Gravity : 0.0f;
    const V3D start = PositionOf(entity);
    // Targets closer than 5 units are refused as jumps.
    if ((destination - start).Length() < 5.0f)
        return false;
    const cWalkCharEntity* walker = Walker(entity);
    const float size = AIEntitySize(entity);
    const float height = walker ? walker->GetBodyHeight() : 0.0f;
    // Widens the obstacle filter by up to 25, but by no more than the body height leaves over the
    // radius. Height 180 and radius 40 give 135, cut to 25; height 60 gives 15; an entity without
    // body height gives 0.
    const float margin = std::min(25.0f, std::max(0.0f, height - size - 5.0f));
    AIObstacleFilter filter;
    AIWalkCharObstacleFilter(&filter, entity, entity->GetName(), size + margin);
    const unsigned mask = AIEntityMoveMask(entity);
    auto visible = [&](const V3D& a, const V3D& b) {
        // Recorded before the test, so a blocked segment shows in the debug list too.
        g_jumpDebug.push_back(AISegment{a, b});
        return AIGraphArePointsVisible(a, b, filter);
    };
    // True when nothing blocks the drop of one body height below the point. With height 0 the line
    // shrinks to the point itself.
    auto clearBelow = [&](const V3D& q) {
        return !AILineCheck(q, q - V3D(0.0f, height, 0.0f), mask, nullptr, nullptr);
    };
    const float step = GetNavGraphVars().DistTestJumpCharAI;
    return AIJumpArcClear(start, destination, speed, gravity, step, visible, clearBelow);
}

void AIScriptDebugLine(const V3D& from, const V3D& to, float value) {
    cPy_Function f;
    // When the script function cannot be set, no line is drawn and nothing else happens.
    if (!f.SetFunc("AIGen.DebugLine"))
        return;
    const float numbers[7] = {from.x, from.y, from.z, to.x, to.y, to.z, value};
    // Pushed in the order the script receives them: start, end, then the value.
    for (float n : numbers)
        f.PushFloat(n);
    f.Call(false);
}

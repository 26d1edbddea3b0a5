/*
 * Shared movement base for character states: it plans a path, picks the point to steer to, and
 * tests whether the body can get there. CreatePath or SetDirectObjective fills m_path, and
 * AdvanceAlongPath then pushes m_nextPoint as far along it as the character can reach.
 * CheckNextPoint and RecoverNextPoint keep that point usable as the character moves, while
 * MoveStep handles avoidance and writes the strafe and climb controls. Flying characters use the
 * 3D graph and the others the 2D one. OnActivate must succeed first, since it clears the path, the
 * flags and the unset markers the rest relies on.
 */
#include "AI/Generic/AICharStMov.h"
#include "AI/Generic/AIChar.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/AStar.h"
#include "AI/Generic/NodesWorld2D.h"
#include "AI/Generic/NodesWorldConfig.h"
#include "Actions/ActClass.h"
#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// The console variables below are bound to these by address, and the accessors return references
// to the same storage, so a change made by either route is seen at the next read.
float g_distBrakeObjChar = -1.0f;
// Only the value 1 makes CreatePath refuse a path over a foreign graph; with other values it logs
// the problem and goes on.
int g_enableCheckGraphAI = 0;
// Limits the successful halvings in AdvanceAlongPath. Halvings that end on an unreachable point
// are not counted.
int g_depthSearchPosGoAI = 10;
float g_marginCollCharAI = 5.0f;
float g_factorDistTestColBackCharAI = 1.5f;
int g_showShirkAI = 0;
int g_showPathAI = 0;
int g_showMovCtrlAI = 0;
int g_showTestStrafeAI = 0;

cFGvar DistBrakeObjCharGvar("DistBrakeObjChar", &g_distBrakeObjChar, GV_COMMAND,
                            "Distance to objective to brake to reach it.\n");
cIGvar EnableCheckGraphAIGvar("EnableCheckGraphAI", &g_enableCheckGraphAI, GV_COMMAND,
                              "Refuse paths over graphs not computed for the character.\n");
cIGvar DepthSearchPosGoAIGvar("DepthSearchPosGoAI", &g_depthSearchPosGoAI, GV_COMMAND,
                              "Depth of the search of the point to go.\n");
cFGvar MarginCollCharAIGvar("MarginCollCharAI", &g_marginCollCharAI, GV_COMMAND,
                            "Margin of collision between characters.\n");
cFGvar FactorDistTestColBackCharAIGvar("FactorDistTestColBackCharAI", &g_factorDistTestColBackCharAI, GV_COMMAND,
                                       "Factor distance to check collision back.\n");
cIGvar ShowShirkAIGvar("ShowShirkAI", &g_showShirkAI, GV_COMMAND, "Show the avoidance of characters.\n");
cIGvar ShowPathAIGvar("ShowPathAI", &g_showPathAI, GV_COMMAND, "Show the paths of the characters.\n");
cIGvar ShowMovCtrlAIGvar("ShowMovCtrlAI", &g_showMovCtrlAI, GV_COMMAND, "Show the movement controls.\n");
cIGvar ShowTestStrafeAIGvar("ShowTestStrafeAI", &g_showTestStrafeAI, GV_COMMAND,
                            "Enable visualization test strafe AI.\n");
cSGvar ShowCharAIGvar("ShowCharAI", "", GV_COMMAND, "Name of the character whose controls are shown.\n");
cSGvar EventActionLabelLinkPathGvar("EventActionLabelLinkPath", "", GV_COMMAND,
                                    "Execute function asociated to label of link of a path.");

// Marks a point as not set. The origin is an ordinary position, so zero could not serve for this.
const float kUnset = -FLT_MAX;
const V3D kUnsetPoint(kUnset, kUnset, kUnset);

bool IsSet(const V3D& p) {
    // One differing coordinate is enough to count as set.
    return p.x != kUnset || p.y != kUnset || p.z != kUnset;
}

} // namespace

float& DistBrakeObjCharValue() {
    return g_distBrakeObjChar;
}
int& EnableCheckGraphAIValue() {
    return g_enableCheckGraphAI;
}
int& DepthSearchPosGoAIValue() {
    return g_depthSearchPosGoAI;
}
float& MarginCollCharAIValue() {
    return g_marginCollCharAI;
}
float& FactorDistTestColBackCharAIValue() {
    return g_factorDistTestColBackCharAI;
}
int& ShowShirkAIValue() {
    return g_showShirkAI;
}
int& ShowPathAIValue() {
    return g_showPathAI;
}
int& ShowMovCtrlAIValue() {
    return g_showMovCtrlAI;
}
int& ShowTestStrafeAIValue() {
    return g_showTestStrafeAI;
}

cAICharStMov::cAICharStMov(cEntity* entity, cAIComponent* creator)
    : cAIState(entity, creator), m_arrivalRadius(0.0f), m_moveSpeed(0.0f), m_moveMode(0), m_waiting(false),
      m_direct(false), m_checkTimer(0.5f), m_nextReselected(false), m_nextUnreachable(false), m_firstStep(false),
      m_brakeSpeed(0.0f), m_ignoreAnimRot(false), m_defaultTurn(0.0f), m_strafeSide(0), m_replanAccum(0.0f),
      m_replanTimer(0.25f), m_blockerFound(false), m_braking(false), m_prevWalk(0.0f), m_prevStr(0.0f),
      m_passPoint(), m_fallbackTimer(0.0f), m_owner(entity), m_control(nullptr), m_objective(kUnsetPoint),
      m_nextPoint(kUnsetPoint), m_cursor(0), m_current(-1), m_ai(nullptr), m_nearestBlocker(nullptr) {
    ResetSpares();
    // m_control stays null for an entity that is not a walking character, so each use of it has to
    // be guarded.
    if (cWalkCharEntity* w = GetWalkChar())
        m_control = &w->GetControl();
    // Also null when the entity's AI is of another class. MoveStep then does nothing beyond
    // clearing the avoidance offset.
    if (entity)
        m_ai = dynamic_cast<cAIChar*>(entity->GetAIChar());
}

cAICharStMov::~cAICharStMov() = default;

void cAICharStMov::ResetSpares() {
    m_spare[0] = kUnsetPoint;
    m_spare[1] = kUnsetPoint;
}

cWalkCharEntity* cAICharStMov::GetWalkChar() const {
    // The type test is what makes the static_cast below valid.
    if (!m_owner || !m_owner->IsTypeHash(EntityType::WalkChar))
        return nullptr;
    return static_cast<cWalkCharEntity*>(m_owner);
}

V3D cAICharStMov::Position() const {
    V3D p;
    if (m_owner)
        m_owner->GetPosition(&p);
    return p;
}

bool cAICharStMov::IsObjective(const V3D& p) const {
    // Exact comparison works because the objective is copied unchanged into m_nextPoint. A point
    // computed to lie near it does not match.
    return p == m_objective;
}

bool cAICharStMov::FlyingChar() const {
    // The AI's answer takes precedence; the entity itself is asked only when there is no AI.
    return m_ai ? m_ai->CanFly() : AIEntityCanFly(m_owner);
}

void cAICharStMov::SetShirked(cEntity* e) {
    // Cleared before linking, so passing null simply forgets the previous character.
    m_shirked.Reset();
    if (e)
        LinkEntityRefByName(&m_shirked, e->GetName());
}

bool cAICharStMov::SetEnable(bool enable) {
    const bool r = cAIState::SetEnable(enable);
    // Without this the last walk or turn command would remain set while the state is disabled.
    if (!enable)
        StopControls();
    return r;
}

void cAICharStMov::SetTurnSpeed(float value) {
    m_defaultTurn = value;
    for (cAIComponent* c = GetFirstSubComponent(); c; c = GetNextSubComponent()) {
        const char* desc = "MOV STATE";
        // The cast relies on the "MOV STATE" answer. Each child passes the value on in turn, so
        // the whole branch of movement states below this one gets it.
        if (c->IsThisYourDesc(&desc))
            static_cast<cAICharStMov*>(c)->SetTurnSpeed(value);
    }
}

// Returns the state to its starting values, so that nothing from an earlier run steers the new
// one. If the base refuses activation, the old values are left as they were.
bool cAICharStMov::OnActivate() {
    if (!cAIState::OnActivate())
        return false;
    m_current = -1;
    m_nearestBlocker = nullptr;
    m_arrivalRadius = 100.0f;
    m_nextPoint = kUnsetPoint;
    m_objective = kUnsetPoint;
    // Starts at the threshold used in MoveStep, which adds the step before comparing. With a step
    // of 0.02 the sum is 0.27, above 0.25, so avoidance is worked out the first time the timer
    // lets the call through.
    m_replanAccum = 0.25f;
    m_waiting = m_direct = m_nextReselected = m_nextUnreachable = m_blockerFound = false;
    m_braking = m_firstStep = true;
    m_moveMode = 0;
    m_strafeSide = 0;
    m_shirkOffset = V3D();
    m_shirked.Reset();
    m_path.clear();
    m_cursor = 0;
    m_debugCandidates.clear();
    m_debugCollisions.clear();
    m_debugCanGo.clear();
    ResetSpares();
    StopControls();
    ClearGathered();
    return true;
}

// False means the base tick refused and the caller must stop. out may be null; otherwise it is
// cleared before anything else, so it holds a defined value even on failure.
bool cAICharStMov::MovementTick(bool* out) {
    if (out)
        *out = false;
    if (!cAIState::PeriodicTick())
        return false;
    if (m_ai && m_ai->GetIgnoreAnimRot() != m_ignoreAnimRot)
        m_ignoreAnimRot = m_ai->GetIgnoreAnimRot();
    return true;
}

float cAICharStMov::GetShirkCheckDistance() const {
    // Size plus a fixed 400: a character of size 50 checks up to 450. CheckNextPoint uses this as
    // the range within which the following point must be reachable.
    return (m_owner ? AIEntitySize(m_owner) : 0.0f) + 400.0f;
}

// The character's description for the graphs.
PathQueryParams cAICharStMov::DescribeBody() const {
    PathQueryParams t;
    const cWalkCharEntity* w = GetWalkChar();
    t.radius = m_owner ? AIEntitySize(m_owner) : 0.0f;
    t.mask = int32_t(AIEntityMoveMask(m_owner));
    t.mode = m_moveMode;
    // For an entity that is not a walking character, the name, heights and probe radius keep the
    // defaults of PathQueryParams.
    if (w) {
        t.name = CName(w->GetActClassName());
        t.rootHeight = w->GetBodyHeight();
        t.sphereHeight = w->GetBodyHeight();
        if (const cActClass* c = w->GetActClass())
            t.probeRadius = c->SRadius;
    }
    return t;
}

// Paths.

bool cAICharStMov::CreatePath(const V3D& objective) {
    // Stored before the search, so a failed call still changes the objective, while m_path and the
    // cursor keep their old contents.
    m_objective = objective;
    const V3D start = Position();
    const bool flying = FlyingChar();
    // The two graph searches are different types, so one is cast to the common base to give the
    // conditional a single type.
    CAStarSup* search = flying ? static_cast<CAStarSup*>(CAStar::GetInstance()) : CAStar2D::GetInstance();
    if (!search)
        return false;
    const PathQueryParams params = DescribeBody();
    JumpCapability jump{0, -1.0f};
    if (const cWalkCharEntity* w = GetWalkChar())
        if (const cActClass* c = w->GetActClass())
            jump.canJump = c->CanJump;
    PathList found;
    bool moverOnGraph = true, targetFound = true;
    int pass = 0;
    // Only characters that do not fly pass a jump capability.
    const bool ok = search->FindPath(&found, flying ? nullptr : &jump, start, objective, params, &moverOnGraph,
                                     &targetFound, &pass);
    const char* typeName = params.name.c_str() ? params.name.c_str() : "";
    for (const PathPoint& p : found)
        if (p.point && !search->IsNodeOnGraphOfType(p.point, typeName)) {
            // Leaves before the result is examined, so neither of the failure events below is
            // raised in this case.
            if (g_enableCheckGraphAI == 1)
                return false;
            DebugPrintf("ERROR CreatePath: GRAFO UTILIZADO NO CALCULADO para ENTIDAD: %s TIPO: %s\n",
                        m_owner ? m_owner->GetName() : "", typeName);
            break;
        }
    if (!ok) {
        // The failure goes through the virtual OnChildEvent with this state as the child, which
        // lets a derived state react to it as to any other event. The mover is tested first: if
        // both ends are off the graph, only EVENT_LOST_AGENT is raised.
        if (!moverOnGraph) {
            OnChildEvent(EVENT_LOST_AGENT, this);
            return false;
        }
        if (!targetFound) {
            OnChildEvent(EVENT_OBJECTIVE_NOT_FOUND, this);
            return false;
        }
        return false;
    }
    // The search lists the goal first. Reversed, index 0 is the start and a growing cursor moves
    // towards the objective.
    m_path.assign(found.rbegin(), found.rend());
    m_cursor = 0;
    m_current = m_path.empty() ? -1 : 0;
    // Two points beginning exactly at the character mean there is nothing in between, so it can
    // head for the objective at once.
    if (m_path.size() == 2 && m_path[0].position == start)
        m_nextPoint = m_objective;
    else if (!m_path.empty())
        m_nextPoint = m_path[0].position;
    else
        m_nextPoint = m_objective;
    m_nextReselected = false;
    if (!IsObjective(m_nextPoint))
        AdvanceAlongPath();
    return true;
}

// Replaces the path with the single segment from the character to the objective. No graph search
// is made, and the result is true even when the way is blocked.
bool cAICharStMov::SetDirectObjective(const V3D& objective, bool check) {
    m_objective = objective;
    const V3D start = Position();
    m_path.clear();
    m_path.push_back(PathPoint{start, nullptr, 0.0f});
    m_path.push_back(PathPoint{objective, nullptr, 0.0f});
    m_cursor = 0;
    m_current = 0;
    m_nextPoint = objective;
    if (check && !CanReachPoint(start, objective, AIEntitySize(m_owner))) {
        V3D d = objective - start;
        const float len = d.Length();
        // When blocked, the character is sent just one body radius along the line. From x = 0
        // towards x = 1000 with a radius of 40, the next point is x = 40. The length test above
        // avoids dividing by zero when it already stands on the objective.
        if (len > 0.0f)
            m_nextPoint = start + d * (AIBodyOf(m_owner).radius / len);
    }
    return true;
}

void cAICharStMov::AdvanceAlongPath() {
    const V3D from = Position();
    const float radius = AIEntitySize(m_owner);
    // Skips ahead over each consecutive point that can be reached from here, which cuts corners,
    // and stops at the first that cannot. A reachable point beyond a blocked one is not
    // considered.
    int i = m_cursor + 1;
    for (; i < int(m_path.size()); ++i) {
        const V3D& p = m_path[size_t(i)].position;
        if (!CanReachPoint(from, p, radius))
            break;
        m_current = i;
        m_nextPoint = p;
        m_cursor = i;
    }
    // The whole remaining path was reachable, or there was none, so aim for the objective itself.
    if (i >= int(m_path.size())) {
        m_nextPoint = m_objective;
        return;
    }
    // Halve the blocked segment towards the first unreachable point.
    V3D reach = m_nextPoint;
    V3D far = m_path[size_t(i)].position;
    if ((far - reach).Length() < 5.0f)
        return;
    int steps = 0;
    // With reach at 0, far at 100 and an obstacle at 30: 50 fails, 25 succeeds, 37.5 and 31.25
    // fail, then 28.125 lies within 5 of 25 and the result is 25. Failures do not raise steps, but
    // each one halves the gap, so the 5-unit test ends the loop.
    while (steps < g_depthSearchPosGoAI) {
        const V3D middle = (reach + far) * 0.5f;
        m_nextPoint = middle;
        if ((middle - reach).Length() < 5.0f) {
            m_nextPoint = reach;
            return;
        }
        if (CanReachPoint(from, middle, radius)) {
            reach = middle;
            ++steps;
        } else {
            far = middle;
        }
    }
}

// Repairs a next point that can no longer be reached, trying the cheapest remedy first: the
// current path point, then the two after the cursor, then a new search. m_nextUnreachable records
// that the old point failed, and m_nextReselected that a path point took its place.
bool cAICharStMov::RecoverNextPoint() {
    m_nextReselected = m_nextUnreachable = m_direct = false;
    const V3D from = Position();
    const float radius = AIEntitySize(m_owner);
    if (CanReachPoint(from, m_nextPoint, radius))
        return true;
    m_nextUnreachable = true;
    // m_current is -1 when there is no path, hence the range test before indexing.
    if (m_current >= 0 && m_current < int(m_path.size()) && CanReachPoint(from, m_path[size_t(m_current)].position, radius)) {
        m_nextPoint = m_path[size_t(m_current)].position;
        m_nextReselected = true;
        return true;
    }
    // With the cursor at 3 this tries points 4 and 5, or fewer if the path ends sooner.
    for (int k = 1; k <= 2; ++k) {
        const int i = m_cursor + k;
        if (i >= int(m_path.size()))
            break;
        if (CanReachPoint(from, m_path[size_t(i)].position, radius)) {
            m_current = i;
            m_nextPoint = m_path[size_t(i)].position;
            m_nextReselected = true;
            return true;
        }
    }
    // One fresh path per call: a graph that answers nothing must not recurse.
    return CreatePath(m_objective);
}

// Returns true while the present route can be kept. False means the path has just been replaced by
// a direct one, so pointers into the old path are no longer valid.
bool cAICharStMov::CheckNextPoint() {
    const PathPoint* after = GetNextPathPoint();
    if (!after)
        return true;
    const V3D from = Position();
    // A blocked line between the next point and the one after it is tolerated if the character can
    // still walk to the next point. With a clear line, the route is kept when the next point is
    // still far off or the one after is reachable from here.
    if (AILineCheckForEntity(m_owner, after->position, m_nextPoint, nullptr, nullptr)) {
        if (CanContinueToNext())
            return true;
    } else if ((from - m_nextPoint).Length() > GetShirkCheckDistance() ||
               CanReachPoint(from, after->position, AIEntitySize(m_owner))) {
        return true;
    }
    // Set only on the change to direct movement, so that repeated failures do not keep restarting
    // the countdown.
    if (!m_direct)
        m_fallbackTimer = 1.0f;
    m_direct = true;
    SetDirectObjective(m_objective, true);
    return false;
}

// Returns true only for a flying character, on a step where the timer fires and it does not start
// to rise. A character that does not fly gets false each time.
bool cAICharStMov::MoveStep() {
    if (!m_ai || m_ai->IsFrozen()) {
        m_shirkOffset = V3D();
        return false;
    }
    const float step = m_ai->GetStep();
    // Accumulates on each call, including those the timer turns away, so no elapsed time is lost.
    m_replanAccum += step;
    if (!m_replanTimer.Tick(step))
        return false;
    if (m_replanAccum > 0.25f) {
        m_replanAccum = 0.0f;
        m_shirkOffset = V3D();
        if (m_moveMode != 0) {
            // UpdateShirk runs only when FindShirkTarget returns false.
            if (!FindShirkTarget())
                UpdateShirk();
            if (m_waiting)
                m_replanAccum = 0.0f;
        } else {
            m_shirked.Reset();
            m_strafeSide = 0;
            m_waiting = false;
        }
        if (m_control) {
            const float f = GetSpeedFactor();
            // Side 1 strafes with the positive speed factor, side 2 with the negative, and any
            // other value cancels the strafe.
            m_control->Str = m_strafeSide == 1 ? f : (m_strafeSide == 2 ? -f : 0.0f);
        }
    }
    const bool flying = FlyingChar();
    // A flying character that must wait and has no side to strafe to tries to pass above. If the
    // space over it is blocked, climbing stops and the call returns true.
    if (flying && m_waiting && m_strafeSide == 0) {
        const bool blocked = IsSideBlocked(SIDE_UP);
        if (!blocked) {
            if (m_control)
                m_control->Up = m_moveSpeed;
            return false;
        }
        if (m_control)
            m_control->Up = 0.0f;
        return blocked;
    }
    // Cancels a climb begun on an earlier step; otherwise the character would go on rising after
    // the wait is over.
    if (m_control)
        m_control->Up = 0.0f;
    return flying;
}

const PathPoint* cAICharStMov::GetNextPathPoint() const {
    if (m_path.empty())
        return nullptr;
    const int i = m_cursor + 1;
    // After the last point this wraps round to the first: with four points and the cursor at 3,
    // index 4 is out of range and point 0 is returned. Null means only that the path is empty. The
    // pointer refers into m_path, so it must not be kept across a change of path.
    return i < int(m_path.size()) ? &m_path[size_t(i)] : &m_path[0];
}

const PathPoint* cAICharStMov::GetSecondPathPoint() const {
    // Fixed at index 1 whatever the cursor is.
    return m_path.size() >= 2 ? &m_path[1] : nullptr;
}

// Calls the script function named by the console variable when the current point carries a
// positive link value. True means that the call was made and says nothing about its result.
bool cAICharStMov::RunLinkLabelEvent() {
    if (FlyingChar() || m_current < 0 || m_current >= int(m_path.size()))
        return false;
    const PathPoint& p = m_path[size_t(m_current)];
    if (p.linkValue <= 0.0f)
        return false;
    const char* name = EventActionLabelLinkPathGvar.GetValue();
    cPy_Function f;
    if (!name || !*name || !f.SetFunc(name) || !f.IsSet())
        return false;
    // A labelled last point has no follower: its own position stands in.
    const V3D following = m_current + 1 < int(m_path.size()) ? m_path[size_t(m_current + 1)].position : p.position;
    // The order is a contract with the script: owner name, position of this point, position of the
    // following one, move speed, link value. That makes one string and eight numbers.
    f.PushString(m_owner ? m_owner->GetName() : "");
    for (float v : {p.position.x, p.position.y, p.position.z, following.x, following.y, following.z})
        f.PushFloat(v);
    f.PushFloat(m_moveSpeed);
    f.PushFloat(p.linkValue);
    f.Call(false);
    return true;
}

// Gives the first member in team order within 5 units, which need not be the nearest. out must not
// be null, and is cleared first so that it holds null on failure.
bool cAICharStMov::FindNearbyTeamMate(cEntity** out) {
    *out = nullptr;
    const char* teamName = GetAvoidTeamName();
    cAITeam* team = teamName && *teamName && cAITeamList::Exists() ? cAITeamList::GetInstance()->FindTeam(teamName)
                                                                    : nullptr;
    if (!team || !m_owner)
        return false;
    for (int i = 0; cAIInfoMemberTeam* m = team->GetMemberAt(i); ++i) {
        cEntity* e = m->GetEntity();
        // The owner is told apart by name, not by pointer, so a member sharing its name is skipped
        // too.
        if (e && std::strcmp(e->GetName(), m_owner->GetName()) != 0 && AIBodyDistance(e, m_owner) <= 5.0f) {
            *out = e;
            return true;
        }
    }
    return false;
}

// Reachability.

bool cAICharStMov::IsPassable(const V3D& from, const V3D& to, float radius) {
    PathQueryParams t = DescribeBody();
    // The caller's radius replaces the one from the body description, so a different clearance can
    // be tested.
    t.radius = radius;
    return FlyingChar() ? CNodesWorld::IsPassable(from, to, t) : CNodesWorld2D::IsPassable(from, to, t);
}

bool cAICharStMov::IsBodyPathClear(const V3D& point, const V3D& direction, float length) {
    const V3D d = direction.Normalized();
    // At most 10 units are tested however long the way is: a length of 250 is checked as 10. This
    // covers the immediate surroundings, not the whole route.
    const float len = std::min(length, 10.0f);
    V3D hit;
    return !AILineCheckBothWaysForEntity(m_owner, point, point + d * len, DescribeBody().radius, true, &hit);
}

// The main reachability test, ordered so that a cheap check can refuse before a costlier one runs.
// Each call in this file passes the character's current position as from, and the flying branch
// depends on that because its last check starts at Position().
bool cAICharStMov::CanReachPoint(const V3D& from, const V3D& to, float radius) {
    if (!AIIsFinite(from) || !AIIsFinite(to))
        return false;
    // The objective is judged by the graph's passability alone. This is also the one branch where
    // the radius argument counts; the others use the entity's size.
    if (IsObjective(to))
        return IsPassable(from, to, radius);
    const PathQueryParams t = DescribeBody();
    const float size = AIEntitySize(m_owner);
    const float factor = GetNavGraphVars().FactorDistTestColCharAI;
    if (!FlyingChar()) {
        const cWalkCharEntity* w = GetWalkChar();
        const float height = w ? w->GetBodyHeight() : 0.0f;
        const float depth = GetNavGraphVars().AltPerpFloorAI;
        V3D a, b;
        // Both ends need a floor within the probe depth, so a point over a deep drop is
        // unreachable on foot.
        if (!AIProbeFloorForEntity(m_owner, from, &a, 0.0f, depth) || !AIProbeFloorForEntity(m_owner, to, &b, 0.0f, depth))
            return false;
        // Raises the line so that a sphere of the entity's size would just touch the top of the
        // body. With a height of 180 and a size of 40, it runs 140 above the floor.
        a.y += height - size;
        b.y += height - size;
        if (AILineCheckForEntity(m_owner, a, b, nullptr, nullptr))
            return false;
        const V3D dir = b - a;
        const float dist = dir.Length();
        if (dist <= 0.0f)
            return true;
        bool settled = false;
        const V3D sweepStart = a + V3D(0.0f, size, 0.0f);
        // The sweep covers only the first part of the way, size times factor, and is shortened to
        // the real distance so that it does not test beyond the destination.
        if (!CNodesWorld2D::IsBodyLinesSweepFree(sweepStart, dir * (1.0f / dist), std::min(size * factor, dist), t,
                                                 &settled, nullptr))
            return false;
        // The sweep may already have decided the matter, in which case the straight-walk test is
        // skipped.
        if (settled)
            return true;
        const CNodesWorld2D* g = CNodesWorld2D::GetInstance();
        // With no graph loaded there is nothing left to object, so the earlier checks decide.
        return !g || g->TestWalkStraight(from, to, t, false, -1.0f);
    }
    if (AILineCheckForEntity(m_owner, from, to, nullptr, nullptr))
        return false;
    const V3D dir = to - from;
    const float dist = dir.Length();
    if (dist <= 0.0f)
        return true;
    const float len = std::min(size * factor, dist);
    const V3D unit = dir * (1.0f / dist);
    if (!CNodesWorld::ArePointsVisible(from, from + unit * len, t, nullptr, false))
        return false;
    return IsBodyPathClear(Position(), unit, len);
}

bool cAICharStMov::CanContinueToNext() {
    if (FlyingChar())
        return true;
    const CNodesWorld2D* g = CNodesWorld2D::GetInstance();
    if (!g)
        return true;
    // The AI can set its own limit for this walk test; without an AI, -1 is passed, as in the
    // other calls.
    return g->TestWalkStraight(Position(), m_nextPoint, DescribeBody(), false, m_ai ? m_ai->GetWalkTestLimit() : -1.0f);
}

// A lighter test than CanReachPoint: it has no floor probes and no body sweep, and the objective
// gets no special treatment.
bool cAICharStMov::CanReachDirect(const V3D& from, const V3D& to) {
    if (AILineCheckForEntity(m_owner, from, to, nullptr, nullptr))
        return false;
    if (!FlyingChar()) {
        const CNodesWorld2D* g = CNodesWorld2D::GetInstance();
        return !g || g->TestWalkStraight(from, to, DescribeBody(), false, -1.0f);
    }
    return IsBodyPathClear(Position(), to - from, (to - from).Length());
}

bool cAICharStMov::CanMoveBodyBetween(const V3D& from, const V3D& to) {
    const float depth = GetNavGraphVars().AltPerpFloorAI;
    // Starting from the given points means that a failed floor probe leaves them in use instead of
    // rejecting the move.
    V3D a = from, b = to;
    AIProbeFloorForEntity(m_owner, from, &a, 0.0f, depth);
    AIProbeFloorForEntity(m_owner, to, &b, 0.0f, depth);
    const float r = AIBodyOf(m_owner).radius;
    // The body's centre stands on the floor points, a little clear of them:
    // a sphere centred on the floor always touches it, so no back step or
    // side step would ever find room.
    const V3D lift(0.0f, r + 1.0f, 0.0f);
    a = a + lift;
    b = b + lift;
    V3D d = b - a;
    const float dist = d.Length();
    if (dist <= 0.0f)
        return true;
    d = d * (1.0f / dist);
    V3D side;
    V3DCross(&side, d, V3D(0.0f, 1.0f, 0.0f));
    // For a vertical move the cross product is zero and cannot be normalised, so the X axis stands
    // in as the side.
    side = side.LengthSq() > 0.0f ? side.Normalized() : V3D(1.0f, 0.0f, 0.0f);
    const V3D up(0.0f, 1.0f, 0.0f);
    // Rays along both sides, the top and the two upper diagonals outline the body. None runs below
    // the centre, where the floor would be hit.
    const V3D offsets[5] = {side * r, side * -r, up * r, (side + up).Normalized() * r, (up - side).Normalized() * r};
    // The rays run past the destination by the factor: with the default 1.5, a move of 100 is
    // checked over 150.
    const V3D end = a + d * (dist * g_factorDistTestColBackCharAI);
    for (const V3D& o : offsets)
        if (AILineCheckForEntity(m_owner, a + o, end + o, nullptr, nullptr))
            return false;
    return IsBodyPathClear(a, d, dist);
}

bool cAICharStMov::IsSideBlocked(int side) {
    // Up and down have no meaning for a character that does not fly, so they are reported as not
    // blocked.
    if (!FlyingChar() && (side == SIDE_UP || side == SIDE_DOWN))
        return false;
    const V3D dir = GetSideDirectionToNext(side);
    const V3D from = Position();
    // Looks two body sizes away: a character of size 50 tests a point 100 units to that side.
    return !CanReachPoint(from, from + dir * (2.0f * AIEntitySize(m_owner)), AIEntitySize(m_owner));
}

// Drawing.

void cAICharStMov::DebugDraw() {
    cEntity* e = m_owner;
    // These figures need both the switch and an exact match with the name in ShowCharAI.
    if (e && m_control && g_showMovCtrlAI != 0 && std::strcmp(e->GetName(), ShowCharAIGvar.GetValue()) == 0)
        if (CFont2D* font = GetDebugFontStyle()) {
            const V3D vel = e->GetMoveVelocity();
            font->colour = 0xFFFFFFu;
            font->Printf(10, 120, 0, "ENTIDAD: %s", e->GetName());
            font->colour = 0xFFFF00u;
            font->Printf(10, 140, 0, "Velocity (Km/h): %.5f", double(vel.Length() * 0.036f));
            font->Printf(10, 160, 0, "Control Turn Horizontal: %.5f", double(m_control->HRot));
            font->Printf(10, 180, 0, "Control Turn Vertical: %.5f", double(m_control->VRot));
            font->Printf(10, 200, 0, "Control Strafe Horizontal: %.5f", double(m_control->Str));
            font->Printf(10, 220, 0, "Control Strafe Vertical: %.5f", double(m_control->Up));
            font->Printf(10, 240, 0, "Control Walk: %.5f", double(m_control->Walk));
        }
    if (e && g_showPathAI == 1) {
        V3D pos, angles;
        e->GetPositionAndVelocity(&pos, &angles);
        const V3D vel = e->GetMoveVelocity();
        if (m_ai)
            DrawLine3D(pos, pos + m_ai->GetViewDirection().Normalized() * 200.0f, 0xFF00FFu);
        // Until a path is made, the next point holds the unset marker, and a line to it would
        // stretch across the world.
        if (IsSet(m_nextPoint))
            DrawLine3D(pos, m_nextPoint, 0x00FFFFu);
        // Compares the squared length, so the velocity line appears above a speed of about 31.6
        // and is left out for a character that is nearly still.
        if (vel.LengthSq() > 1000.0f)
            DrawLine3D(pos, pos + vel.Normalized() * 200.0f, 0xFFFF00u);
        for (size_t i = 0; i < m_path.size(); ++i) {
            DebugDrawSphere(m_path[i].position, 50.0f, 0x0000FFu, 2, 2);
            if (i > 0)
                DrawLine3D(m_path[i - 1].position, m_path[i].position, 0x0000FFu);
        }
    }
    if (GetNavGraphVars().ShowTestCanGoAI != 0)
        for (const GraphSegment& s : m_debugCanGo)
            DrawLine3D(s.from, s.to, 0xFF0000u);
    if (e && g_showShirkAI == 1) {
        const char* only = NameDebugShirkAIText();
        // An empty filter shows every character; otherwise only the named one is drawn.
        if (!only || !*only || std::strcmp(only, e->GetName()) == 0) {
            const float r = AIEntitySize(e);
            for (size_t i = 0; i < m_debugCandidates.size(); ++i)
                DebugDrawSphere(m_debugCandidates[i], r, i == 0 ? 0xFFFFFFu : 0x0000FFu, 20, 20);
            // Shrunk by the collision margin plus 5, so with the default margin a radius of 40 is
            // drawn as 30.
            const float rc = AIBodyOf(e).radius - (g_marginCollCharAI + 5.0f);
            for (const V3D& p : m_debugCollisions)
                DebugDrawSphere(p, rc, 0x00FF00u, 20, 20);
        }
    }
    cAIState::DebugDraw();
}

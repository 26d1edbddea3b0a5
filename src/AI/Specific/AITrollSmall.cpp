/*
 * Drives a small enemy that takes turns at attacking, flees when the player faces it from nearby,
 * and picks its attack by whether it holds an object. Chasing can lead through TryEscape to
 * StartEscape; EndEscape closes the run, on the go-to state's completion or on a script call, and
 * installs a chase again. Attacks pass through one record: EvaluateAttackChoice acts only while
 * its action is a single space, and WriteAttack fills both that record and the running state's
 * copy. The flags escaping and facingPlayer keep flight and attack apart, so both are cleared
 * before an attack state is started. The movement states at the end let a turn-in-place animation
 * take over steering before their base classes steer.
 */
#include "AI/Specific/AITrollSmall.h"

#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIObject/AIActionMove.h"
#include "AI/Generic/AIObject/AIGeometry.h"
#include "AI/Generic/AIState.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/NodesWorld2D.h"
#include "AI/Generic/SmartObjectManager.h"
#include "AI/Specific/AIEnemyAttackChoice.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
#include "Global/Script/ScriptHooks.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// A null entity gives back a default-built V3D, so the result alone does not tell a missing entity
// from a real position.
V3D PosOf(const cEntity* e) {
    V3D p;
    if (e)
        e->GetPosition(&p);
    return p;
}

// Stays squared to spare the root, so limits compared with it must be squared too: 800 units is
// 640000 and 300 units is 90000.
float DistSq(const V3D& a, const V3D& b) {
    const V3D d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// False means that nothing was started, either because the entity is no walking character, it has
// no action controller, or the controller refused. ChooseTurn relies on this to give steering
// back.
bool PlayOn(cEntity* entity, const char* action, bool force, float blend) {
    auto* w = dynamic_cast<cWalkCharEntity*>(entity);
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    return ctrl && ctrl->PlayAction(action, force, blend);
}

// Null when the component is absent or of another type. The attack writers use that as their test
// for whether there is a state to write an attack into.
cAICharStChaseDoActionEnt* ChaseDoActionOf(cAIComponent* ai) {
    return dynamic_cast<cAICharStChaseDoActionEnt*>(
        ai ? ai->FindSubComponent("CHASE DO ACTION ENT ENEMY CHAR STATE", false, 15) : nullptr);
}

// Goes through the entity's AI, so a state run by a different kind of AI gets null; the states
// below must cope with that.
cAITrollSmall* TrollOf(const cAICharStMov* state) {
    cEntity* e = state ? state->GetEntity() : nullptr;
    return e ? dynamic_cast<cAITrollSmall*>(e->GetAIChar()) : nullptr;
}

void SetActionSet(cEntity* entity, const char* set) {
    if (auto* w = dynamic_cast<cWalkCharEntity*>(entity))
        w->SetActionSet(set);
}

// The walking description the floor graph's walk test takes for a walking character.
PathQueryParams WalkDescription(const cEntity* entity) {
    PathQueryParams t;
    t.radius = entity ? AIEntitySize(entity) : 0.0f;
    t.mask = int32_t(AIEntityMoveMask(entity));
    // An entity that is no walking character gets only radius and mask; its name, heights and
    // probe radius stay at the defaults of PathQueryParams.
    if (const auto* w = dynamic_cast<const cWalkCharEntity*>(entity)) {
        t.name = CName(w->GetActClassName());
        t.rootHeight = w->GetBodyHeight();
        t.sphereHeight = w->GetBodyHeight();
        if (const cActClass* c = w->GetActClass())
            t.probeRadius = c->SRadius;
    }
    return t;
}

// Zero for anything that is not a walking character. IsNearAny then has a reach of zero and finds
// nothing near.
float Radius(const cEntity* e) {
    const auto* w = dynamic_cast<const cWalkCharEntity*>(e);
    return w ? w->GetRadius() : 0.0f;
}

} // namespace

// The troll ------------------------------------------------------------------------------------------

cAITrollSmall::cAITrollSmall(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    jumpAction = "Jump";
    sideStepDistance = 400.0f;
}

// Key for RandomNoRepeat. Trolls that run a behaviour of the same name hand over the same key.
const char* cAITrollSmall::PickKey() const {
    const cAIBehaviour* b = GetBehaviour();
    return b ? b->GetName() : "";
}

// Calls cAIChar's version by name, so whatever cAIEnemy may do on activation is skipped. A chase
// that fails to start does not fail the activation.
bool cAITrollSmall::OnActivate() {
    if (!cAIChar::OnActivate())
        return false;
    if (!bIsAttacking)
        StartChase();
    return true;
}

void cAITrollSmall::OnPreHit(const char* attacker, float time, const V3D& point, int sized, int last) {
    (void)attacker, (void)time, (void)point, (void)sized, (void)last;
}

// True only once the controller has accepted the state. A state that is refused, or that finds no
// controller, is deleted here. The description is the one CreateState answers with
// cAICharStChaseTrollSmall.
bool cAITrollSmall::InstallChase(cEntity* target, float nearDistance, float farDistance) {
    if (!target)
        return false;
    stChaseParams p;
    p.Set(target, nearDistance, farDistance, 1.0f, 3.0f, true);
    const char* desc = "CHASE TROLL SMALL STATE CHAR";
    cAIComponent* state = RequestComponent(&desc, &p);
    cAIStateController* states = GetStateController();
    if (!state)
        return false;
    if (!states || !states->ChangeState(state)) {
        delete state;
        return false;
    }
    return true;
}

// True means the base allowed the chase, not that a chase state is running: the troll may have
// gone for its object or fled instead, and the result of InstallChase is not looked at. The random
// part adds 0 to 399, so the far distance is 600 to 999 in a big group and 500 to 899 otherwise.
bool cAITrollSmall::StartChase() {
    if (!cAIEnemy::StartChase())
        return false;
    float farDistance;
    if (IsInBigGroup()) {
        SetActionSet(GetEntity(), "");
        farDistance = 600.0f + float(Rand() % 400);
    } else {
        // An object is assigned but not yet picked up: leave before InstallChase, which would
        // replace the state the troll is in.
        if (GetAssignedSmartData() && !IsAssignedSmartObjectPicked())
            return true;
        if (TryEscape())
            return true;
        SetActionSet(GetEntity(), "");
        farDistance = 500.0f + float(Rand() % 400);
    }
    InstallChase(GetTargetEntity(), 200.0f, farDistance);
    return true;
}

bool cAITrollSmall::RestartChase() {
    if (!IsEnabled())
        return false;
    return cAIEnemy::RestartChase();
}

// True once StartEscape has been called, even if that found no way out and only turned the troll
// to the player. Callers must then leave movement alone. Trolls in a big group or in attack mode
// do not flee.
bool cAITrollSmall::TryEscape() {
    cEntity* player = GetPlayerEntity();
    if (!player || areaState != AREA_IN || IsInBigGroup() || attackMode)
        return false;
    // The cone belongs to the player, not the troll: flight starts when the troll stands in front
    // of the player within EscapeDistance. It must be set before IsPointInCone, which tests
    // against it.
    SetConeFromFacing(player, 0.7f);
    if (!IsPointInCone(PosOf(GetEntity()), GetEnemyParam("EscapeDistance")))
        return false;
    StartEscape();
    return true;
}

void cAITrollSmall::StartEscape() {
    cEntity* player = GetPlayerEntity();
    if (!player)
        return;
    // A single space is this code's mark for "no action chosen", so a pending attack is dropped
    // before the run.
    if (cAICharStChaseDoActionEnt* doAction = ChaseDoActionOf(this))
        doAction->SetActionName(" ");
    const V3D threat = PosOf(player);
    V3D point;
    cAIStateController* states = GetStateController();
    if (FindEscapePoint(threat, &point)) {
        escaping = true;
        stGoToOrientParams p;
        p.Set(point, threat, 1.0f, false, true);
        const char* desc = "GO TO ORIENT CHAR STATE";
        cAIComponent* state = RequestComponent(&desc, &p);
        if (state && (!states || !states->ChangeState(state)))
            delete state;
        SetActionSet(GetEntity(), "Escape");
        return;
    }
    SetActionSet(GetEntity(), "");
    escaping = false;
    // No escape point was found. From 800 units (640000 squared) outwards the troll does nothing
    // more; nearer, it turns to the player, and facingPlayer makes OnOrientEntThink choose between
    // attacking and panicking.
    if (DistSq(threat, PosOf(GetEntity())) >= 640000.0f)
        return;
    facingPlayer = true;
    GetDoActionParams()->target = player->GetName();
    stOrientEntParams p;
    p.Set(player, 3.0f);
    const char* desc = "ORIENT ENT CHAR STATE";
    cAIComponent* state = RequestComponent(&desc, &p);
    if (state && (!states || !states->ChangeState(state)))
        delete state;
}

// Tries points at EscapeDistance from the troll, fanned around the direction straight away from
// the threat, and returns the valid one with the longest run. False leaves *out untouched.
bool cAITrollSmall::FindEscapePoint(const V3D& threat, V3D* out) {
    cEntity* self = GetEntity();
    if (!self || !out)
        return false;
    const V3D t = PosOf(self);
    V3D p = threat;
    // The threat is brought to the troll's height so that the flight direction is level.
    p.y = t.y;
    V3D d = t - p;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A troll exactly above or below the threat has no direction away from it, and dividing by
    // that length would spoil every candidate. Written as a negated test, it also catches NaN.
    if (!(length > 0.0f) || !std::isfinite(length))
        return false;
    d = d * (1.0f / length);
    const float escape = GetEnemyParam("EscapeDistance");
    const V3D a = t + d * escape;
    const float radius = Radius(self);
    const float selfToThreat = DistSq(t, p);
    const PathQueryParams walk = WalkDescription(self);
    // The team's places and destinations are read once for the fifteen candidates.
    GatherTeammatePoints(&m_teamPoints);
    static const float starts[3] = {-0.5f, -0.8f, 0.8f};
    // One to three fans of five candidates. The first start, -0.5, gives -0.5, -0.25, 0, 0.25 and
    // 0.5, centred on straight away; later fans lean to either side and are tried only if the
    // earlier ones gave nothing valid. With a single pass the search can fail although another fan
    // would have succeeded.
    const int passes = 1 + Rand() % 3;
    for (int pass = 0; pass < passes; ++pass) {
        int best = -1;
        float bestDistance = -1.0f;
        for (int i = 0; i < 5; ++i) {
            const float angle = starts[pass] + 0.25f * float(i);
            V3D q = RotateAroundY(t, a, angle);
            escapeCandidates[i] = q;
            V3D hit;
            // If something blocks the line, the goal becomes the hit point moved two body radii
            // against d, so with a radius of 40 it shifts by 80.
            if (AILineCheckForEntity(self, t, q, &hit, nullptr))
                q = hit - d * (2.0f * radius);
            V3D floor;
            // The goal is put 60 above the floor found below it. Without a floor it keeps its
            // height and is left to the walk test.
            if (AIProbeFloorForEntity(self, q, &floor, 0.0f, 5000.0f))
                q = floor + V3D(0.0f, 60.0f, 0.0f);
            // Replaces the raw point stored above, so the point returned is the very one that is
            // tested next.
            escapeCandidates[i] = q;
            const float run = DistSq(q, t);
            // A goal must lie farther from the threat than the troll does now, lie beyond
            // safeDistance, be worth the run, and be clear of teammates. The walk test stands last
            // because && stops at the first failure, so it runs only for goals that passed the
            // simpler checks.
            const bool valid = DistSq(q, p) > selfToThreat && DistSq(q, p) > safeDistance * safeDistance &&
                               run > minEscapeRun * minEscapeRun && !IsNearAny(m_teamPoints, q) &&
                               CNodesWorld2D::CanWalkBetween(t, q, walk, nullptr);
            if (valid && run > bestDistance) {
                best = i;
                bestDistance = run;
            }
        }
        if (best >= 0) {
            *out = escapeCandidates[best];
            return true;
        }
    }
    return false;
}

// Adds each teammate's position and, if it is in a movement state, its objective as well, so that
// two trolls do not pick the same goal. The list is emptied first; without a team it stays empty
// and blocks nothing.
void cAITrollSmall::GatherTeammatePoints(std::vector<V3D>* points) {
    points->clear();
    cAITeam* team = GetTeam();
    cEntity* self = GetEntity();
    if (!team || !self)
        return;
    for (int i = 0; i < team->GetNumMembers(); ++i) {
        const cAIInfoMemberTeam* m = team->GetMemberAt(i);
        cEntity* e = m ? m->GetEntity() : nullptr;
        if (!e || e == self)
            continue;
        points->push_back(PosOf(e));
        const auto* ai = dynamic_cast<const cAIChar*>(m->GetAI());
        cAIStateController* states = ai ? ai->GetStateController() : nullptr;
        if (const auto* mov = dynamic_cast<const cAICharStMov*>(states ? states->GetState() : nullptr))
            points->push_back(mov->GetObjective());
    }
}

// Near means closer than two of this troll's radii: with a radius of 40, a squared distance below
// 6400.
bool cAITrollSmall::IsNearAny(const std::vector<V3D>& points, const V3D& point) const {
    const float reach = 2.0f * Radius(GetEntity());
    for (const V3D& p : points)
        if (DistSq(p, point) < reach * reach)
            return true;
    return false;
}

// Works on a list of its own, so m_teamPoints is left as it was.
bool cAITrollSmall::TeammateNearPoint(const V3D& point) {
    std::vector<V3D> points;
    GatherTeammatePoints(&points);
    return IsNearAny(points, point);
}

// Starts a new escape when the run is nearly over and the player is still close. The base runs
// first and may change the state, so the state is fetched and tested after it.
void cAITrollSmall::OnGoToOrientThink() {
    cAIEnemy::OnGoToOrientThink();
    cEntity* player = GetPlayerEntity();
    if (!player || !escaping)
        return;
    cAIStateController* states = GetStateController();
    auto* state = dynamic_cast<cAICharStGoToOrient*>(states ? states->GetState() : nullptr);
    if (!state)
        return;
    stGoToOrientParams p;
    state->GetParams(&p);
    const V3D here = PosOf(GetEntity());
    if (DistSq(p.vDest, here) < minEscapeRun * minEscapeRun && DistSq(PosOf(player), here) < safeDistance * safeDistance)
        StartEscape();
}

// The end of the go-to state counts as the end of a flight only while escaping is set; otherwise
// the base class handles the event.
bool cAITrollSmall::OnChildEvent(int event, cAIComponent* child) {
    const char* desc = "GO TO ORIENT CHAR STATE";
    if (escaping && event == EVENT_COMPLETED && child && child->IsThisYourDesc(&desc)) {
        EndEscape();
        return true;
    }
    return cAIEnemy::OnChildEvent(event, child);
}

void cAITrollSmall::EndEscape() {
    escaping = false;
    SetActionSet(GetEntity(), "");
    PlayOn(GetEntity(), "Relax", true, 1.0f);
    // With fairies present, the troll stops after the Relax animation: it neither gives up its
    // attacker place here nor starts a chase.
    if (!fairies.empty())
        return;
    if (cAITeamManager* teams = cAITeamManager::GetInstance())
        teams->RemoveAttacker(this);
    if (IsInOwnTriggerArea())
        StartChase();
    else if (area)
        SetAreaState(AREA_RETURN);
    // Comes after StartChase so that these distances replace the ones set there. They lie beyond
    // EscapeDistance, so the troll does not walk straight back into the range that sets off
    // TryEscape: with 600 they are 800 and 1300.
    if (cEntity* player = GetPlayerEntity()) {
        const float e = GetEnemyParam("EscapeDistance");
        InstallChase(player, e + 200.0f, e + 700.0f);
    }
}

// While facingPlayer is set, a troll outside the player's wedge tries to attack and one inside it
// panics. The base's answer is returned unless an attack starts, which gives true.
bool cAITrollSmall::OnOrientEntThink(cAIComponent* state) {
    const bool answer = cAIEnemy::OnOrientEntThink(state);
    escaping = false;
    cEntity* player = GetPlayerEntity();
    if (facingPlayer) {
        if (areaState == AREA_IN && player) {
            SetConeFromFacing(player, 0.7f);
            const V3D here = PosOf(GetEntity());
            if (!IsPointInWedge(here)) {
                if (TryStartAttack())
                    return true;
            } else if (!EnemyNameIs(GetChannel0Action(), "Panic") && !EnemyNameIs(GetChannel0Action(), "PanicInit")) {
                // Reached only when neither Panic nor PanicInit is playing, so the animation is
                // not restarted on each think.
                V3D angles;
                V3DToAngles(&angles, here - PosOf(player));
                if (cWalkCharEntity* w = GetWalkChar())
                    w->SetAngles(angles);
                PlayOn(GetEntity(), "Panic", true, 1.0f);
            }
        } else {
            // The player is gone or the area state has changed, so the standoff ends; later thinks
            // take the lower branch.
            facingPlayer = false;
            PlayOn(GetEntity(), "RelaxCombat", true, 2.0f);
        }
    } else if (areaState == AREA_IN) {
        PlayOn(GetEntity(), "RelaxCombat", true, 2.0f);
    }
    return answer;
}

// Both flags are cleared first because CanAttackNow refuses while either is set. If the attack is
// not allowed, facingPlayer is set again so that the next orient think can retry. The troll is
// registered as an attacker only after the state has started.
bool cAITrollSmall::TryStartAttack() {
    escaping = false;
    facingPlayer = false;
    if (CanAttackNow()) {
        if (!StartChaseDoAction())
            return false;
        if (cAITeamManager* teams = cAITeamManager::GetInstance())
            teams->AddAttacker(this);
        attackMode = true;
        return true;
    }
    facingPlayer = true;
    PlayOn(GetEntity(), "RelaxCombat", true, 2.0f);
    LeaveEngagement();
    return false;
}

bool cAITrollSmall::CanAttackNow() { return cAIEnemy::CanAttackNow() && !escaping && !facingPlayer; }

// A troll without an assigned object spends about half of its turns looking for one. It goes only
// if the hook can place the object and the spot is more than 300 units (90000 squared) from the
// target. It then returns false, as the turn goes into fetching; otherwise a normal attack
// follows.
bool cAITrollSmall::BeginAttackTurn() {
    if (!GetAssignedSmartData() && (Rand() & 1) == 0) {
        CSmartObjectManager* manager = CSmartObjectManager::GetInstance();
        CSmartData* data = manager ? manager->FindSmartDataForEnemy(this, 200.0f, 2000.0f, false) : nullptr;
        cEntity* target = GetTargetEntity();
        V3D where, at;
        if (data && AISmartDataHooks().place && AISmartDataHooks().place(data, &where, &at) &&
            (!target || DistSq(where, PosOf(target)) > 90000.0f)) {
            GoToSmartData(data, 1.0f, true);
            return false;
        }
    }
    if (!cAIEnemy::BeginAttackTurn())
        return false;
    escaping = false;
    facingPlayer = false;
    return StartChaseDoAction();
}

// Beyond 1000 units teammates are not checked. EvaluateAttackChoice calls this before it measures
// again, so the distance used there is the one from its previous pass.
bool cAITrollSmall::IsPathBlockedByTeammate() {
    if (lastTargetDistance > 1000.0f)
        return false;
    return cAIEnemy::IsPathBlockedByTeammate();
}

// Strength 2 is raised to 3 about half of the time; other strengths pass unchanged.
bool cAITrollSmall::PlayHitReaction(int direction, int strength) {
    if (strength == 2 && (Rand() & 1))
        strength = 3;
    return cAIEnemy::PlayHitReaction(direction, strength);
}

// Leaves decisionPending false unless the troll is in attack mode, has no action chosen and is not
// still playing one of its attacks. That keeps a new choice from cutting into a running attack.
void cAITrollSmall::EvaluateAttackChoice() {
    decisionPending = false;
    sEnemyDoActionParams* record = GetDoActionParams();
    if (!attackMode || !(record->action == " "))
        return;
    if (EnemyNameIsOneOf(GetChannel0Action(), {"ThrowRock", "ThrowRockLeft", "ThrowRockRight", "ThrowRockBack", "RunAttack",
                                      "RunAttack0", "RunAttack1", "Attack", "Attack1", "Attack2", "AttackTrollBig"}))
        return;
    const bool teammatesMoving = IsPathBlockedByTeammate();
    const cWorld* world = GetWorld();
    // The target is looked up by name on each pass, so no pointer to it is kept. If none is found
    // the distance is 0, which passes the 50-unit test below.
    cEntity* target = world && record->target.c_str() ? world->FindEntity(record->target.c_str()) : nullptr;
    lastTargetDistance = target ? GetDistanceTo(target) : 0.0f;
    decisionPending = true;
    // Goes by more than its name says: false whenever an object is held, otherwise true if the
    // target is within 50 units or a teammate blocks the path.
    playerNotCovering = !IsAssignedSmartObjectPicked() && (lastTargetDistance <= 50.0f || teammatesMoving);
}

// Starts from the state's current parameters so that fields not set here keep their values. The
// troll's own record is written only after the state's was accepted, so a refusal leaves it
// unchanged. The new action also stops EvaluateAttackChoice until it is reset to a single space.
bool cAITrollSmall::WriteAttack(const char* action, float minimum, float maximum, float maxVertical, bool chase) {
    cAICharStChaseDoActionEnt* state = ChaseDoActionOf(this);
    if (!state)
        return false;
    stChaseDoActionParams record;
    state->GetParams(&record);
    record.bCheckWay = chase ? 1 : 0;
    sEnemyAttackChoice choice;
    choice.action = action;
    choice.minimum = minimum;
    choice.maximum = maximum;
    choice.maximumVertical = maxVertical;
    if (!WriteEnemyAttackChoice(this, &record, choice))
        return false;
    sEnemyDoActionParams* own = GetDoActionParams();
    own->action = action;
    own->minDistance = minimum;
    own->distance = maximum;
    return true;
}

void cAITrollSmall::StartMeleeAttack() {
    if (!ChaseDoActionOf(this))
        return;
    // While something is mounted, the choice is between AttackTrollBig and Attack at up to 150
    // units; otherwise it is Attack2 up to 50 or Attack up to 200.
    if (cAIStatisticsManager::GetInstance()->GetMountedEntity()) {
        const int pick = RandomNoRepeat(0, 2, PickKey());
        WriteAttack(pick == 1 ? "AttackTrollBig" : "Attack", 0.0f, 150.0f, 0.0f, true);
        return;
    }
    if (RandomNoRepeat(0, 2, PickKey()) == 1)
        WriteAttack("Attack2", 0.0f, 50.0f, 0.0f, true);
    else
        WriteAttack("Attack", 0.0f, 200.0f, 0.0f, true);
}

// Checks 300 units of space behind the troll. An entity without angles to read counts as blocked,
// which leads to the plain throw.
bool cAITrollSmall::IsBackFree() {
    cEntity* self = GetEntity();
    const auto* o = dynamic_cast<const cObjEntity*>(self);
    if (!o)
        return false;
    const float yaw = std::remainder(o->GetAngles().y, 2.0f * float(M_PI));
    const V3D here = PosOf(self);
    // The bracket is the facing direction. At yaw 0 it is (0, 0, -1), so the point behind is the
    // position plus 300 in z.
    const V3D back = here - V3D(-std::sin(yaw), 0.0f, -std::cos(yaw)) * 300.0f;
    return !AILineCheckForEntity(self, here, back, nullptr, nullptr);
}

// With an object in hand the troll throws, within the parameters' range and without a way check.
// Empty-handed, it uses running or close attacks that do check the way.
void cAITrollSmall::StartRangedAttack() {
    if (!ChaseDoActionOf(this))
        return;
    if (IsAssignedSmartObjectPicked()) {
        const char* action = "ThrowRock";
        switch (RandomNoRepeat(0, 3, PickKey())) {
        case 0: action = IsBackFree() ? "ThrowRockBack" : "ThrowRock"; break;
        case 2: {
            // The sideways throws are used only when that side is free; any other answer falls
            // back to ThrowRock.
            const int side = FindFreeDirection(300.0f, AI_SIDE_NONE);
            action = side == AI_SIDE_LEFT ? "ThrowRockLeft" : side == AI_SIDE_RIGHT ? "ThrowRockRight" : "ThrowRock";
            break;
        }
        default: break;
        }
        WriteAttack(action, GetEnemyParam("MinThrowRockDist"), GetEnemyParam("MaxThrowRockDist"), 800.0f, false);
        return;
    }
    // Tested after the held object, so an object in hand is still thrown while something is
    // mounted.
    if (cAIStatisticsManager::GetInstance()->GetMountedEntity()) {
        StartMeleeAttack();
        return;
    }
    switch (RandomNoRepeat(0, 4, PickKey())) {
    case 0: WriteAttack("RunAttack", 0.0f, 300.0f, 0.0f, true); break;
    case 1: WriteAttack("RunAttack0", 0.0f, 300.0f, 0.0f, true); break;
    case 2: WriteAttack("Attack1", 0.0f, 300.0f, 0.0f, true); break;
    default: WriteAttack("RunAttack1", 0.0f, 250.0f, 0.0f, true); break;
    }
}

// Plays a random hit, gives up the attacker place and goes back to chasing or to its area. If the
// class lacks the chosen action, only the animation and ghost time are left out.
void cAITrollSmall::OnPushed(const V3D& pusher) {
    if (!IsEnabled())
        return;
    // The position can come from a script. A NaN or infinite value would end up in the troll's
    // angles.
    if (!std::isfinite(pusher.x) || !std::isfinite(pusher.y) || !std::isfinite(pusher.z)) {
        DebugPrintf("WARNING : cAITrollSmall::OnPushed: %s refused a non-finite pusher position\n",
                    GetEntity() ? GetEntity()->GetName() : "?");
        return;
    }
    cWalkCharEntity* w = GetWalkChar();
    const V3D here = PosOf(GetEntity());
    const float dx = here.x - pusher.x, dz = here.z - pusher.z;
    static const char* const hits[4] = {"HitTrollBig", "HitTrollBig0", "HitTrollBig1", "HitTrollBigSoft"};
    const char* hit = hits[Rand() % 4];
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    if (const cActionMove* a = cls ? cls->FindAction(hit) : nullptr) {
        // The ghost time equals the animation's length, so the two run out together.
        w->SetGhostTime(a->AnmTotalTime);
        PlayOn(w, hit, true, 1.0f);
    }
    if (cAITeamManager* teams = cAITeamManager::GetInstance())
        teams->RemoveAttacker(this);
    if (IsInOwnTriggerArea())
        StartChase();
    else if (area)
        SetAreaState(AREA_RETURN);
    // Turns the troll's face away from the pusher. If the pusher is 100 units towards -x, dx is
    // 100 and dz is 0, so yaw is -1.57, which by the formula in IsBackFree faces +x. Set last, so
    // it overrides any angle the calls above may set.
    if (w)
        w->SetAngles(V3D(0.0f, -std::atan2(dz, dx) - 1.57f, 0.0f));
}

// A hit from an enemy on the ENEMIES team with a greater weight in the attack table becomes a push
// and costs no damage, even when the troll is disabled and the push is skipped. Equal or lower
// weights, and attackers that cannot be found, go the normal way.
void cAITrollSmall::OnDamage(int damage, const char* attacker) {
    const cWorld* world = GetWorld();
    cEntity* from = world && attacker && *attacker ? world->FindEntity(attacker) : nullptr;
    const auto* enemy = from ? dynamic_cast<const cAIEnemy*>(from->GetAIChar()) : nullptr;
    const cAITeam* team = enemy ? enemy->GetTeam() : nullptr;
    if (team && (EnemyNameIs(team->GetMetaTeamName(), "ENEMIES") || EnemyNameIs(team->GetName(), "ENEMIES"))) {
        cAIAttackParamsTable* table = cAIAttackParamsTable::GetInstance();
        if (table->GetWeight(enemy) > table->GetWeight(this)) {
            if (IsEnabled())
                OnPushed(PosOf(from));
            return;
        }
    }
    cAIEnemy::OnDamage(damage, attacker);
}

// The parameters are cast by description alone, so the caller must pass the struct that belongs to
// it. The description chains list base names too: a request for "GO TO CHAR STATE" also gets the
// troll's class. Null parameters go to the base.
cAIComponent* cAITrollSmall::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    if (desc && *desc && parameters) {
        if (cAICharStChaseTrollSmall::IsClassDesc(*desc))
            return new cAICharStChaseTrollSmall(GetEntity(), owner, *static_cast<const stChaseParams*>(parameters));
        if (cAICharStGoToTrollSmall::IsClassDesc(*desc))
            return new cAICharStGoToTrollSmall(GetEntity(), owner, *static_cast<const stGoToParams*>(parameters));
        if (cAICharStOrientPointTrollSmall::IsClassDesc(*desc))
            return new cAICharStOrientPointTrollSmall(GetEntity(), owner,
                                                      *static_cast<const stOrientPointParams*>(parameters));
    }
    return cAIEnemy::CreateState(desc, parameters, owner);
}

// Answers five script calls; other names, and known names with the wrong arguments, go to the base
// class. A known name without any argument collection returns 1, a handled call 0.
int cAITrollSmall::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    if (!EnemyNameIsOneOf(name, {"OnAfterThrowRock", "OnThrowRock", "OnAfterEscape", "OnPushed", "OnAfterPush"}))
        return cAIEnemy::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    if (EnemyNameIs(name, "OnPushed")) {
        if (!in.Match("fff"))
            return cAIEnemy::CallFunction(name, args, state);
        float x = 0.0f, y = 0.0f, z = 0.0f;
        if (in.ReadFloat(&x) && in.ReadFloat(&y) && in.ReadFloat(&z))
            OnPushed(V3D(x, y, z));
        return 0;
    }
    if (!in.Match(""))
        return cAIEnemy::CallFunction(name, args, state);
    cAITeamManager* teams = cAITeamManager::GetInstance();
    if (EnemyNameIs(name, "OnAfterThrowRock")) {
        if (cAICharStChaseDoActionEnt* doAction = ChaseDoActionOf(this)) {
            // The action must be reset in both records: the troll's own, so that
            // EvaluateAttackChoice can choose again, and the state's, so that it does not repeat
            // the throw.
            GetDoActionParams()->action = " ";
            stChaseDoActionParams record;
            doAction->GetParams(&record);
            record.sAction = " ";
            doAction->SetParams(record);
            teams->CountAttack(this);
        } else {
            teams->ReleaseAttacker(this);
        }
    } else if (EnemyNameIs(name, "OnThrowRock")) {
        // The object is fetched and handed to the hook before ClearAssignment, which drops the
        // link used to find it.
        if (cBaseScriptType* object = GetAssignedSmartData() ? AssignedObject() : nullptr) {
            if (AISmartDataHooks().returnObject)
                AISmartDataHooks().returnObject(object);
            ClearAssignment();
        }
    } else if (EnemyNameIs(name, "OnAfterEscape")) {
        EndEscape();
    } else {
        // Only OnAfterPush gets here. About half of the time the push is followed by a flight.
        SetActionSet(GetEntity(), "");
        teams->ReleaseAttacker(this);
        if ((Rand() & 1) == 0)
            StartEscape();
    }
    return 0;
}

// The turns of the three states ----------------------------------------------------------------------

bool sTrollSmallTurns::IsTurnInPlaceAnim(const cAICharStMov* state, const char* action) {
    const cWalkCharEntity* w = state ? state->GetWalkChar() : nullptr;
    if (!action)
        return false;
    // The action set's name is taken off the front before comparing: with "Escape" set,
    // "EscapeTurn180" is matched as "Turn180", while a bare "Turn180" does not count.
    const char* set = w ? w->GetExtraSufix() : "";
    const size_t n = std::strlen(set);
    if (std::strncmp(action, set, n) != 0)
        return false;
    return EnemyNameIsOneOf(action + n, {"Turn180", "Turn90Left", "Turn90Right", "Turn1800"});
}

// Refuses while the current action has displacement or rotation in its settings, since a turn
// would cut off a movement the animation itself makes.
bool sTrollSmallTurns::TryTurnInPlace(cAICharStMov* state, const V3D& direction, float value) {
    if (const cAIActionMove* settings = AICurrentActionAI(state))
        if (settings->bDisplacement || settings->bRot)
            return false;
    return ChooseTurn(state, direction, value);
}

// Picks a turn animation from the level angle between view and wanted direction. False means that
// nothing was played and the caller should steer as usual.
bool sTrollSmallTurns::ChooseTurn(cAICharStMov* state, const V3D& direction, float value) {
    (void)value;
    sWalkCharControl* control = state ? state->GetControl() : nullptr;
    if (!control || state->m_ignoreAnimRot)
        return false;
    cAITrollSmall* troll = TrollOf(state);
    const char* prefix = troll && troll->IsEscaping() ? "Escape" : "";
    cAIChar* ai = state->GetAI();
    V3D view = ai ? ai->GetViewDirection() : V3D(0.0f, 0.0f, -1.0f);
    V3D asked = direction;
    view.y = 0.0f;
    asked.y = 0.0f;
    // A direction pointing straight up or down has no level part and so gives no angle; the
    // negated tests also catch NaN.
    if (!(view.LengthSq() > 0.0f) || !(asked.LengthSq() > 0.0f) || !std::isfinite(asked.LengthSq()))
        return false;
    const float a = AngleBetweenV3D(view.Normalized(), asked.Normalized());
    // Turns under 67.5 degrees are left to normal steering, those up to 135 use a Turn90 and wider
    // ones a Turn180. So 90 degrees plays Turn90Left or Turn90Right, and 170 plays Turn180.
    if (a < 1.1780972f)
        return false;
    char name[64];
    if (a < 2.356194490192345f) {
        V3D cross;
        V3DCross(&cross, view, asked);
        if (cross.y == 0.0f)
            return false;
        std::snprintf(name, sizeof(name), "%sTurn90%s", prefix, cross.y < 0.0f ? "Left" : "Right");
    } else {
        std::snprintf(name, sizeof(name), "%sTurn180", prefix);
        // Escaping trolls have a second half-turn animation, used about half of the time.
        if (EnemyNameIs(name, "EscapeTurn180") && (Rand() & 1) == 0)
            std::snprintf(name, sizeof(name), "EscapeTurn1800");
    }
    cWalkCharEntity* w = state->GetWalkChar();
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    if (!cls || !cls->FindAction(name) || !PlayOn(w, name, true, 1.0f))
        return false;
    // The animation does the turning, so steering left in the control would add to it.
    control->HRot = control->VRot = 0.0f;
    return true;
}

// True tells the caller to skip its own steering for this step. Only a troll that is escaping or
// under patrol control tries a turn here; for others the shared turn request decides alone.
bool sTrollSmallTurns::SteeringHolds(cAICharStMov* state, const V3D& target) {
    cAITrollSmall* troll = TrollOf(state);
    if (troll && (troll->IsEscaping() || troll->HasPatrolControl())) {
        V3D from;
        cAI::GetAIPosition(&from, state->GetEntity());
        if (state->TryTurnInPlace(target - from, state->m_defaultTurn))
            return true;
    }
    return AIEnemyTurnRequestHolds(state);
}

// The states -----------------------------------------------------------------------------------------

bool cAICharStChaseTrollSmall::IsClassDesc(const char* desc) {
    static const char* const chain[] = {"CHASE TROLL SMALL STATE CHAR", "CHASE ENEMY STATE CHAR",
                                        "CHASE SPECIFIC STATE CHAR", "CHASE CHAR STATE", "MOV STATE", "STATE",
                                        "AI COMPONENT", nullptr};
    return AIDescInChain(desc, chain);
}

bool cAICharStGoToTrollSmall::IsClassDesc(const char* desc) {
    static const char* const chain[] = {"GO TO TROLL SMALL STATE CHAR", "GO TO ENEMY STATE CHAR", "GO TO CHAR STATE",
                                        nullptr};
    return AIDescInChain(desc, chain);
}

bool cAICharStOrientPointTrollSmall::IsClassDesc(const char* desc) {
    static const char* const chain[] = {"ORIENT POINT TROLL SMALL STATE CHAR", "ORIENT POINT ENEMY STATE CHAR",
                                        "ORIENT POINT CHAR STATE", nullptr};
    return AIDescInChain(desc, chain);
}

void cAICharStChaseTrollSmall::SteerToTarget() {
    if (sTrollSmallTurns::SteeringHolds(this, TargetPosition()))
        return;
    cAICharStChaseEnemy::SteerToTarget();
}

void cAICharStGoToTrollSmall::SteerAlongPath() {
    if (sTrollSmallTurns::SteeringHolds(this, m_params.vDest))
        return;
    cAICharStGoToEnemy::SteerAlongPath();
}

// This state holds a direction, not a place. Adding it to the current position makes a target,
// from which SteeringHolds subtracts the position again.
void cAICharStOrientPointTrollSmall::SteerToPoint() {
    V3D from;
    cAI::GetAIPosition(&from, GetEntity());
    if (sTrollSmallTurns::SteeringHolds(this, from + m_direction))
        return;
    cAICharStOrientPointEnemy::SteerToPoint();
}

// Matches parts of names, so RelaxCombat1 and ThrowRockNoneLeft0 both count; null does not.
bool cAICharStChaseTrollSmall::IsRelaxAction(const char* name) const {
    return name && (std::strstr(name, "Relax") || std::strstr(name, "ThrowRockNone"));
}

// Adds sideways steps to the base chase. False means the troll is fleeing and the step was given
// up before the base ran, so the chase does not steer against the escape.
bool cAICharStChaseTrollSmall::ChaseStep() {
    cAITrollSmall* troll = TrollOf(this);
    cWalkCharEntity* w = GetWalkChar();
    if ((troll && troll->TryEscape()) || (w && EnemyNameIs(w->GetExtraSufix(), "Escape")))
        return false;
    cAICharStChase::ChaseStep();
    sWalkCharControl* control = GetControl();
    if (!control)
        return true;
    // An action in progress must not slide sideways, so strafing is held at zero.
    if (troll && troll->FindSubComponent("DO ACTION ENT CHAR", false, AI_STATUS_ACTIVE)) {
        control->Str = 0.0f;
        return true;
    }
    // A side already set in m_strafeSide takes precedence; the random strafing below would
    // overwrite its control value.
    if (m_strafeSide != 0)
        return true;
    const char* running = EnemyChannel0(GetEntity());
    if (IsLocomotionEndAnim(running) || (IsStrafeAnim(running) && IsEndAnim(running))) {
        control->Str = 0.0f;
        return true;
    }
    // Without an AI the step counts as 0, so the timer stands still and no new side is chosen.
    strafeTimer += GetAI() ? GetAI()->GetStep() : 0.0f;
    if (strafeTimer > strafePeriod) {
        strafeTimer = 0.0f;
        ChooseStrafeSide();
    }
    bool blocked = false;
    switch (strafeSide) {
    case 0: PlayCombatIdle(); break;
    case 1:
        if (IsRightClear(200.0f))
            control->Str = 0.7f;
        else
            blocked = true;
        break;
    case 2:
        if (IsLeftClear(200.0f))
            control->Str = -0.7f;
        else
            blocked = true;
        break;
    default: break;
    }
    // The way to the side is closed: stand still and restart the timer at 1.25 to 1.5 instead of
    // 0, so the next choice comes sooner. With a period of 2 it would come after 0.5 to 0.75.
    if (blocked) {
        strafeSide = 0;
        strafeTimer = RandRange(1.25f, 1.5f);
        PlayCombatIdle();
    }
    return true;
}

void cAICharStChaseTrollSmall::ChooseStrafeSide() {
    auto* troll = TrollOf(this);
    if ((Rand() & 1) == 0 && troll) {
        // The answer is stored as it is, so the side constants must agree with the switch in
        // ChaseStep: 0 stands, 1 goes right, 2 goes left.
        strafeSide = troll->FindFreeDirection(200.0f, strafeSide);
        return;
    }
    strafeSide = 0;
    PlayCombatIdle();
}

// Stops the sideways motion in any case, but starts an idle only when the troll is not walking
// either.
void cAICharStChaseTrollSmall::PlayCombatIdle() {
    sWalkCharControl* control = GetControl();
    if (!control)
        return;
    control->Str = 0.0f;
    if (control->Walk != 0.0f)
        return;
    // ChaseStep calls this on each step while standing, so an idle that is already playing is left
    // to finish.
    if (EnemyNameIsOneOf(EnemyChannel0(GetEntity()),
                {"RelaxCombat", "RelaxCombat0", "RelaxCombat1", "RelaxCombat2", "ThrowRockNoneBack",
                 "ThrowRockNoneBack0", "ThrowRockNoneLeft", "ThrowRockNoneLeft0", "ThrowRockNoneRight",
                 "ThrowRockNoneRight0"}))
        return;
    const char* idle = "RelaxCombat";
    // About half of the time the idle depends on a free side within 200 units, and stays
    // RelaxCombat if neither is found; otherwise it is one of the four RelaxCombat variants at
    // random.
    if ((Rand() & 1) == 0) {
        auto* troll = TrollOf(this);
        const int side = troll ? troll->FindFreeDirection(200.0f, AI_SIDE_NONE) : AI_SIDE_NONE;
        if (side == AI_SIDE_LEFT)
            idle = (Rand() & 1) == 0 ? "ThrowRockNoneLeft" : "ThrowRockNoneLeft0";
        else if (side == AI_SIDE_RIGHT)
            idle = (Rand() & 1) == 0 ? "ThrowRockNoneRight" : "ThrowRockNoneRight0";
    } else {
        static const char* const idles[4] = {"RelaxCombat", "RelaxCombat0", "RelaxCombat1", "RelaxCombat2"};
        idle = idles[Rand() % 4];
    }
    PlayOn(GetEntity(), idle, false, 1.0f);
}

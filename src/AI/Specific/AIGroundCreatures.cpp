/*
 * Makes three small creatures flee from the player, from whatever the scare scan finds and from
 * damage. The think callbacks and OnDamage decide when to flee, a picker tests floor points, and a
 * go-to state carries the creature there. The rat's and toad's pickers return the creature's own
 * position to say that no point was found, so their callers compare before moving. Time stamps
 * limit how often an attempt is made. The partridge can also hand itself to a Bezier modifier,
 * which disables its AI until OnFlightEnd restores it.
 */
#include "AI/Specific/AIGroundCreatures.h"

#include "AI/Generic/AICharStGoTo.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIState.h"
#include "Actions/ActCtrl.h"
#include "Entities/ObjEntity.h"
#include "Global/Math/Matrix.h"
#include "Global/ParamFunctor.h"
#include "World/BezierModifier.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>

namespace {

// Seconds the character's current state has run.
float StateTime(const cAIChar* ai) {
    // A missing AI, controller or state reads as 0 seconds, so the "longer than" tests of the
    // callers fail.
    cAIStateController* controller = ai ? ai->GetStateController() : nullptr;
    const cAIState* state = controller ? dynamic_cast<const cAIState*>(controller->GetState()) : nullptr;
    return state ? state->GetTimeInState() : 0.0f;
}

// Steps d units horizontally from the position and keeps its height. An angle of 0 leads towards
// negative z.
V3D Ray(const V3D& position, float d, float a) { return position - V3D(d * std::sin(a), 0.0f, d * std::cos(a)); }

V3D PlayerPosition() { return CreaturePosition(cAICharSpec::GetPlayerEntity()); }

void SetIgnoreCollision(cEntity* e, bool on) {
    if (e)
        e->AccessBool("bIgnoreCollision", &on, true);
}

} // namespace

// Rat ---------------------------------------------------------------------------------

cAIRat::cAIRat(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAICharSpec(entity, creator, behaviourName), wait(1.0f + 4.0f * CreatureRand01()) {
    CreatureSetUp(entity, {true, true, true, false});
}

V3D cAIRat::PickFleePoint() {
    cEntity* e = GetEntity();
    const V3D position = CreaturePosition(e);
    float a = CreatureWrapAngle(CreatureRand01() * 6.28f);
    float d = 1200.0f;
    // Tries 16 directions, 0.2 radians apart, from a random start, so the rat does not aim away
    // from the player. The distance shrinks before every fourth try: 1200 for tries 1 to 3, 1000
    // for 4 to 7, and 400 for the last.
    for (int i = 1; i <= 16; ++i, a += 0.2f) {
        if (i % 4 == 0)
            d -= 200.0f;
        V3D floor;
        // Called before the height test because it fills in floor. A height difference of 50 or
        // more rules a point out.
        const bool walkable = CreatureWalkableCandidate(e, Ray(position, d, a), &floor);
        if (std::fabs(floor.y - position.y) < 50.0f && walkable)
            return floor;
    }
    return position;
}

void cAIRat::RunAway() {
    const float now = CreatureGameTime();
    if (now - lastRunTime < 0.8f)
        return;
    // Stamped before the remaining checks, so an attempt that finds no point also uses up the 0.8
    // seconds.
    lastRunTime = now;
    if (!GetPlayerEntity())
        return;
    const V3D point = PickFleePoint();
    if (!(point == CreaturePosition(GetEntity())))
        CreatureGoToOrient(this, point, PlayerPosition());
}

bool cAIRat::ScanNearby() {
    const float now = CreatureGameTime();
    if (now - lastScanTime < 0.5f)
        return false;
    lastScanTime = now;
    if (!CreatureScareScan(GetEntity(), "Rat"))
        return false;
    // A scare restarts the idle wait, and true tells OnStaticThink to stop there, even if RunAway
    // was held back by its own time limit.
    idleTimer = 0.0f;
    RunAway();
    return true;
}

void cAIRat::OnGoToOrientThink() {
    if (StateTime(this) > 0.5f && CreaturePlayerWithin(GetEntity(), 500.0f))
        RunAway();
}

void cAIRat::OnStaticThink() {
    idleTimer += GetStep();
    if (GetPlayerEntity()) {
        if (CreaturePlayerWithin(GetEntity(), 500.0f)) {
            RunAway();
            return;
        }
        if (ScanNearby())
            return;
    }
    // With nothing near, the rat still moves after its own wait of 1 to 5 seconds, drawn once in
    // the constructor.
    if (idleTimer > wait) {
        idleTimer = 0.0f;
        RunAway();
    }
}

void cAIRat::OnDamage(int damage, const char* attacker) {
    cAICharSpec::OnDamage(damage, attacker);
    RunAway();
}

// Toad --------------------------------------------------------------------------------

cAISapo::cAISapo(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAICharSpec(entity, creator, behaviourName), wait(1.0f + 4.0f * CreatureRand01()) {
    CreatureSetUp(entity, {true, true, true, false});
}

V3D cAISapo::PickHopPoint() {
    cEntity* e = GetEntity();
    const V3D position = CreaturePosition(e);
    const V3D player = PlayerPosition();
    const float own = CreatureDistanceSq(position, player);
    float a = CreatureWrapAngle(CreatureRand01() * 6.28f);
    float d = 800.0f;
    // Tries 20 directions and shortens the hop before every fifth: 800 for tries 1 to 4, 700 for 5
    // to 9, down to 400 for the last. Unlike the rat's, a point must also lie farther from the
    // player than the toad does now; squared distances are enough for that.
    for (int i = 1; i <= 20; ++i, a += 0.2f) {
        if (i % 5 == 0)
            d -= 100.0f;
        V3D floor;
        if (CreatureWalkableCandidate(e, Ray(position, d, a), &floor) && CreatureDistanceSq(floor, player) > own)
            return floor;
    }
    return position;
}

void cAISapo::HopAway() {
    const float now = CreatureGameTime();
    if (now - lastHopTime < 1.0f)
        return;
    lastHopTime = now;
    cWalkCharEntity* w = GetWalkChar();
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    // No new hop begins during the first 15 frames of the action on channel 0. The time stamp is
    // already set, so the next attempt still waits a second.
    if ((ctrl && ctrl->GetFrame(0) < 15) || !GetPlayerEntity())
        return;
    const V3D point = PickHopPoint();
    if (point == CreaturePosition(GetEntity()))
        return;
    cAIStateController* controller = GetStateController();
    if (!controller)
        return;
    stGoToParams params;
    params.Set(point, 1.0f, false, false, -1.0f);
    const char* desc = "GO TO CHAR STATE";
    if (cAIComponent* state = RequestComponent(&desc, &params))
        if (!controller->ChangeState(state))
            delete state;
}

void cAISapo::OnGoToOrientThink() {
    if (StateTime(this) > 2.0f && CreaturePlayerWithin(GetEntity(), 500.0f))
        HopAway();
}

void cAISapo::OnStaticThink() {
    idleTimer += GetStep();
    if (CreaturePlayerWithin(GetEntity(), 300.0f)) {
        idleTimer = 0.0f;
        HopAway();
    }
    // Cannot fire right after the branch above, which sets the timer to 0 while wait is at least
    // 1.
    if (idleTimer > wait) {
        idleTimer = 0.0f;
        HopAway();
    }
}

void cAISapo::OnDamage(int damage, const char* attacker) {
    cAICharSpec::OnDamage(damage, attacker);
    HopAway();
}

// Partridge ---------------------------------------------------------------------------

cAIPartridge::cAIPartridge(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAICharSpec(entity, creator, behaviourName), wait(1.0f + 4.0f * CreatureRand01()) {
    CreatureSetUp(entity, {true, true, true, false});
}

cAIPartridge::~cAIPartridge() {
    // A flight outlives its AI: the modifier must never call this object, and
    // the entity gets its collision back.
    if (CBezierModifier* flight = GetFlight()) {
        flight->SetEndCallback(nullptr);
        SetIgnoreCollision(flight->GetEntity(), false);
    }
}

CBezierModifier* cAIPartridge::GetFlight() const { return static_cast<CBezierModifier*>(m_flight.Get()); }

V3D cAIPartridge::PickFarPoint(const V3D& scarePoint) {
    return CreatureFarthestFloorPoint(GetEntity(), scarePoint, 40);
}

void cAIPartridge::RunFrom(const V3D& scarePoint) {
    // Counts the scare before any check, so one that leads to no run still brings the first flight
    // closer.
    ++scareCount;
    if (!GetPlayerEntity())
        return;
    const V3D position = CreaturePosition(GetEntity());
    const V3D point = PickFarPoint(scarePoint);
    if (point == position)
        return;
    const V3D away = point - position;
    CreatureGoToOrient(this, point, point + away.Normalized());
}

bool cAIPartridge::TryFly(const V3D& scarePoint) {
    const float now = CreatureGameTime();
    if (now - lastFlightTime < 1.0f)
        return false;
    // Stamped before the flight is known to work, so a blocked curve is not tried again for a
    // second. Scared runs instead whenever this method answers false.
    lastFlightTime = now;
    CBezierModifierManager* manager = GetBezierModifierManager();
    CBezierModifier* modifier = manager ? manager->CreateModifier() : nullptr;
    cEntity* e = GetEntity();
    if (!modifier || !e)
        return false;
    const V3D position = CreaturePosition(e);
    V3D dir = position - scarePoint;
    dir.y = 0.0f;
    // A scare point straight above, below or on the bird leaves no horizontal direction, and the
    // test keeps a zero vector from being normalized.
    dir = dir.LengthSq() > 0.0f ? dir.Normalized() : V3D();
    V3D end = position + dir * 1500.0f;
    // Worked out from the level end point, before that drops to the floor. From (0, 0, 0) with the
    // scare at (-100, 0, 0), the end is (1500, 0, 0), the middle (750, 800, 0), and the floor
    // probe starts at (1500, 200, 0).
    const V3D middle = (position + end) * 0.5f + V3D(0.0f, 800.0f, 0.0f);
    V3D floor = end + V3D(0.0f, 200.0f, 0.0f);
    AIProbeFloorForEntity(e, end + V3D(0.0f, 200.0f, 0.0f), &floor, CreatureFloorHeight(e), 5000.0f);
    end = floor;
    modifier->AddControlPoint(position);
    modifier->AddControlPoint(middle);
    modifier->AddControlPoint(end);
    modifier->SetDuration(1.5f);
    if (modifier->IsCurveBlocked(0.07f, AIEntitySize(e), e, false)) {
        // Neither used nor kept: the manager drops it at once.
        manager->QueueForDeletion(modifier);
        return false;
    }
    PlayAction("Fly0");
    if (e->IsTypeHash(EntityType::Obj)) {
        cObjEntity* obj = static_cast<cObjEntity*>(e);
        V3D toward;
        V3DToAngles(&toward, scarePoint - position);
        // Only the heading is replaced; the other two angles stay as they were.
        V3D angles = obj->GetAngles();
        angles.y = toward.y;
        obj->SetAngles(angles);
    }
    modifier->SetEntity(e);
    modifier->SetEndCallback(new CParamFunctor<CBezierModifier*, cAIPartridge>(this, &cAIPartridge::OnFlightEnd));
    // Remembered so that the destructor can detach the callback if this AI goes first. The
    // disabled AI, ghost time and ignored collision that follow are undone in OnFlightEnd.
    m_flight = modifier;
    SetEnable(false);
    if (cWalkCharEntity* w = GetWalkChar())
        w->SetGhostTime(1.0f);
    SetIgnoreCollision(e, true);
    return true;
}

void cAIPartridge::Scared(const V3D& scarePoint) {
    // Counts 0 to 5 run, so after six runs the next scare tries to fly.
    if (scareCount <= 5) {
        RunFrom(scarePoint);
        return;
    }
    if (!TryFly(scarePoint))
        RunFrom(scarePoint);
}

void cAIPartridge::ScanNearby() {
    if (cEntity* found = CreatureScareScan(GetEntity(), "Partridge"))
        Scared(CreaturePosition(found));
}

void cAIPartridge::OnGoToOrientThink() {
    if (StateTime(this) > 0.5f && CreaturePlayerWithin(GetEntity(), 500.0f))
        Scared(PlayerPosition());
}

void cAIPartridge::OnStaticThink() {
    if (GetPlayerEntity()) {
        if (CreaturePlayerWithin(GetEntity(), 500.0f))
            Scared(PlayerPosition());
        else
            ScanNearby();
    }
    // The wait is measured by the current state's own running time, so the partridge keeps no idle
    // timer.
    if (StateTime(this) > wait && GetPlayerEntity())
        Scared(PlayerPosition());
}

void cAIPartridge::OnDamage(int damage, const char* attacker) {
    cAICharSpec::OnDamage(damage, attacker);
    Scared(CreaturePosition(GetEntity()));
}

void cAIPartridge::OnFlightEnd(CBezierModifier* modifier) {
    (void)modifier;
    m_flight = nullptr;
    cEntity* e = GetEntity();
    PlayAction("Relax");
    if (cWalkCharEntity* w = GetWalkChar())
        w->ClearGhostTime();
    SetEnable(true);
    SetIgnoreCollision(e, false);
    if (e) {
        V3D floor;
        // Probes from 300 above, so the floor is found even if the flight ended slightly below it.
        // If the probe fails, the bird stays where it landed.
        const V3D from = CreaturePosition(e) + V3D(0.0f, 300.0f, 0.0f);
        if (AIProbeFloorForEntity(e, from, &floor, CreatureFloorHeight(e), 5000.0f))
            e->SetPosition(floor);
    }
    if (GetPlayerEntity())
        RunFrom(PlayerPosition());
    // Reset last, because RunFrom above has just raised the count; the landing run must not count
    // towards the next flight.
    scareCount = 0;
}

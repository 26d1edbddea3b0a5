/*
 * Runs an enemy that travels by sinking and surfacing. Think calls TeleportStep, which picks a
 * surfacing point once the target is out of range or out of sight, stands a hidden joker entity
 * there and calls StartDisappear. From then on control lies with CallFunction: AfterDisappear
 * leads to Resurface, which moves the body to respawnPoint, and AfterAppear clears bDisappearing.
 * That flag spans the whole trip and blocks attacks and further teleports. DamageStep hands damage
 * over to a script function while the attack action plays.
 */
#include "AI/Specific/AIMandrake.h"

#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIObject/AILineChecks.h"
#include "AI/Generic/AIState.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
#include "Global/Script/ScriptHooks.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/SurfaceTable.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstring>

namespace {

int g_showMandrake = 0;
cIGvar ShowMandrakeAIGvar("ShowMandrakeAI", &g_showMandrake, GV_COMMAND, "Show info Mandrake AI.\n");

// Both ends are included: the mask leaves 0 to 32767, so the result runs from 0.0 to exactly 1.0.
float Fraction() { return float(Rand() & 0x7FFF) / 32767.0f; }

// The type hash answers along the class chain: cheaper than a dynamic cast,
// which the teleport check would make several times a step.
V3D AnglesOf(const cEntity* e) {
    return e && e->IsTypeHash(EntityType::Obj) ? static_cast<const cObjEntity*>(e)->GetAngles() : V3D();
}

const cWalkCharEntity* WalkCharOf(const cEntity* e) {
    return e && e->IsTypeHash(EntityType::WalkChar) ? static_cast<const cWalkCharEntity*>(e) : nullptr;
}

// Returns false, without playing anything, for a null entity, one that is not a walking character,
// or one without an action controller.
bool PlayOn(cEntity* entity, const char* action, bool force, float blend) {
    auto* w = dynamic_cast<cWalkCharEntity*>(entity);
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    return ctrl && ctrl->PlayAction(action, force, blend);
}

cAICharStChaseDoActionEnt* ChaseDoActionOf(cAIComponent* ai) {
    return dynamic_cast<cAICharStChaseDoActionEnt*>(
        ai ? ai->FindSubComponent("CHASE DO ACTION ENT ENEMY CHAR STATE", false, 15) : nullptr);
}

// The player balances on a rope or beam: no attack lands and no point is sought.
bool InEquilibrium(const cEntity* player) {
    const cWalkCharEntity* w = WalkCharOf(player);
    return w && EnemyNameIs(w->GetExtraSufix(), "Equilibrium");
}

} // namespace

int& ShowMandrakeAIValue() { return g_showMandrake; }

cAIMandrake::cAIMandrake(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    // Starting the timer part way through its interval keeps mandrakes created together from
    // checking in the same step. With fractions 0.5 and 0.5 the interval is 2.5 and the timer
    // starts at 1.25, so the first check is due after another 1.25 of step time.
    const float r = Fraction();
    teleportInterval = 1.0f + 3.0f * Fraction();
    teleportTimer = r * teleportInterval;
    // A single blank, not the empty string, is the mark for "no attack chosen" that
    // EvaluateAttackChoice looks for.
    GetDoActionParams()->action = " ";
    GetDoActionParams()->action2 = "";
    m_doDamage.SetFunc("Mandrake.DoDamage");
    m_jokerCreated.SetFunc("Mandrake.MandrakeJokerCreated");
}

cAIMandrake::~cAIMandrake() {
    EnemyRemoveScheduledCalls(this);
    DeleteJoker();
}

void cAIMandrake::DeleteJoker() {
    cEntity* j = joker.Get();
    // Reset first: the entity's deletion must never find this reference again.
    joker.Reset();
    if (!j)
        return;
    // While the world is clearing, only the reference is dropped and the entity is not deleted
    // from here.
    cWorld* world = GetWorld();
    if (world && world->IsClearing())
        return;
    j->Delete();
}

bool cAIMandrake::AccessBool(const char* name, bool* value, bool set) {
    if (!EnemyNameIs(name, "bDisappearing"))
        return cAIEnemy::AccessBool(name, value, set);
    // Writing true from outside has the same blocking effect as a real trip: no teleport check and
    // no attack until something clears the flag again.
    if (set)
        bDisappearing = *value;
    else
        *value = bDisappearing;
    return true;
}

bool cAIMandrake::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    if (!EnemyNameIs(name, "NewPosRespawn"))
        return cAIEnemy::AccessVector3(name, x, y, z, set);
    // The point can be read but not written. Before the first teleport it still holds kUnset in
    // all three coordinates.
    if (set)
        return false;
    *x = respawnPoint.x;
    *y = respawnPoint.y;
    *z = respawnPoint.z;
    return true;
}

int cAIMandrake::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    // This list is what gives the last else below its meaning: ForceDisappearing is the one name
    // left over. A name added here without its own branch would also start a disappearance.
    if (!EnemyNameIsOneOf(name, {"AfterAppear", "AfterDisappear", "OnEntityDeactivated", "ForceDisappearing"}))
        return cAIEnemy::CallFunction(name, args, state);
    if (!args)
        return 1;
    if (!cScriptArgs(args).Match(""))
        return cAIEnemy::CallFunction(name, args, state);
    if (EnemyNameIs(name, "AfterAppear"))
        bDisappearing = false;
    else if (EnemyNameIs(name, "AfterDisappear"))
        Resurface();
    else if (EnemyNameIs(name, "OnEntityDeactivated"))
        DeleteJoker();
    else
        StartDisappear();
    return 0;
}

bool cAIMandrake::OnActivate() {
    // Goes straight to the cAIChar version, not through cAIEnemy. A mandrake that is already
    // attacking keeps its state and is not sent back to the chase.
    if (!cAIChar::OnActivate())
        return false;
    if (!bIsAttacking)
        StartChase();
    return true;
}

void cAIMandrake::DebugDraw() {
    if (g_showMandrake == 1 && HasRespawnPoint())
        DrawDebugSphere(respawnPoint, AIEntitySize(GetEntity()), 0xFF00FF, 10, 10);
    cAIEnemy::DebugDraw();
}

bool cAIMandrake::Think(float step) {
    // The teleport check comes first, so if it starts a disappearance the base step already runs
    // with bDisappearing set, and CanEngage and CanAttackNow refuse.
    TeleportStep(step);
    DamageStep();
    return cAIEnemy::Think(step);
}

cAIComponent* cAIMandrake::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    if (desc && *desc && parameters && cAICharDoActionEntMandrake::IsClassDesc(*desc))
        return new cAICharDoActionEntMandrake(GetEntity(), owner, *static_cast<const stDoActionParams*>(parameters));
    return cAIEnemy::CreateState(desc, parameters, owner);
}

cEntity* cAIMandrake::GetAttackTarget(void* parameters) {
    cEntity* target = cAIEnemy::GetAttackTarget(parameters);
    if (target) {
        // The cast is unchecked, so callers must pass an sEnemyDoActionParams. It is written only
        // when the base found a target. The angle is pi / 8, or 22.5 degrees.
        auto* record = static_cast<sEnemyDoActionParams*>(parameters);
        record->value2 = 3.0f;
        record->angle = 0.3926991f;
    }
    return target;
}

bool cAIMandrake::PlayHitReaction(int direction, int strength) {
    // Strengths 1 and 2 are raised to 3 before the base sees them. The crazy reaction ignores both
    // direction and strength.
    if (strength == 1 || strength == 2)
        strength = 3;
    if (bIsCrazy)
        return PlayOn(GetEntity(), "HitCrazy", true, 1.0f);
    return cAIEnemy::PlayHitReaction(direction, strength);
}

void cAIMandrake::EvaluateAttackChoice() {
    // Cleared before the first exit, so each early return below leaves no decision pending.
    decisionPending = false;
    if (!attackMode)
        return;
    sEnemyDoActionParams* record = GetDoActionParams();
    auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15));
    // A blocked line withdraws an attack chosen earlier, which lets the test below treat the
    // mandrake as undecided again.
    if (chase && !chase->IsLineClear())
        record->action = " ";
    if (!(record->action == " "))
        return;
    if (EnemyNameIsOneOf(GetChannel0Action(), {"Attack", "AttackEnd", "AttackInit", "FairyAttack"}))
        return;
    decisionPending = true;
    playerNotCovering = false;
}

// Writes the attack twice, into the state's parameters and into this behaviour's own record, so
// the two agree on actions and distances. Without the chase do-action state neither is touched.
// The minimum is 0, so no target is too close, and the maximum is MaxDistAttack.
void cAIMandrake::WriteAttackRecord() {
    cAICharStChaseDoActionEnt* state = ChaseDoActionOf(this);
    if (!state)
        return;
    const float reach = GetEnemyParam("MaxDistAttack");
    stChaseDoActionParams record;
    state->GetParams(&record);
    record.fMinDist = record.fActMinDist = record.fActMinVert = 0.0f;
    record.fMaxDist = record.fActMaxDist = record.fActMaxVert = reach;
    record.sAction = "Attack";
    record.sActionEndLoop = "AttackEnd";
    record.bActionStopped = true;
    record.bCheckWay = 0;
    state->SetParams(record);
    sEnemyDoActionParams* own = GetDoActionParams();
    own->action = "Attack";
    own->action2 = "AttackEnd";
    own->minDistance = 0.0f;
    own->distance = reach;
}

void cAIMandrake::ChooseAttack() {
    if (cAICharStChaseDoActionEnt* state = ChaseDoActionOf(this)) {
        stChaseDoActionParams record;
        state->GetParams(&record);
        state->SetParams(record);
    }
}

// Of the two choice methods here, this is the one that fills in the attack.
void cAIMandrake::ChooseAttackAgainstCover() { WriteAttackRecord(); }

bool cAIMandrake::CanEngage() { return !bDisappearing && cAIEnemy::CanEngage(); }

bool cAIMandrake::CanAttackNow() { return !bDisappearing && cAIEnemy::CanAttackNow(); }

bool cAIMandrake::BeginAttackTurn() {
    if (!cAIEnemy::BeginAttackTurn())
        return false;
    sEnemyDoActionParams* record = GetDoActionParams();
    // Empty and blank both count as no action. A leftover second action is dropped when there is
    // no first one to precede it: " " with "AttackEnd" becomes " " with "". This happens before
    // the state is started.
    const bool blank = record->action == "" || record->action == " ";
    const bool second = !(record->action2 == "") && !(record->action2 == " ");
    if (blank && second)
        record->action2 = "";
    StartChaseDoAction();
    return EnemySetMoveValue(this, "CHASE DO ACTION ENT ENEMY CHAR STATE", 0.5f);
}

bool cAIMandrake::StartChase() {
    if (!cAIEnemy::StartChase())
        return false;
    cEntity* player = GetPlayerEntity();
    if (!player)
        return false;
    stChaseParams p;
    // The second distance is drawn anew at each chase start, between 200 and 400, so several
    // mandrakes do not all use the same one.
    p.Set(player, 100.0f, 200.0f + 200.0f * Fraction(), 1.0f, 3.0f, true);
    if (!EnterRequestedState("CHASE ENEMY STATE CHAR", &p))
        return false;
    EnemySetMoveValue(this, "CHASE ENEMY STATE CHAR", 0.5f);
    return true;
}

// Thinking -------------------------------------------------------------------------------------------

void cAIMandrake::DamageStep() {
    // The script function is called on each step for as long as "Attack" plays, not once per
    // attack, so the script side has to cope with repeated calls.
    if (!EnemyNameIs(GetChannel0Action(), "Attack"))
        return;
    cEntity* player = GetPlayerEntity();
    if (!player)
        return;
    // Going back to the chase abandons the attack as soon as the player is balancing, before any
    // damage call for this step.
    if (InEquilibrium(player)) {
        StartChase();
        return;
    }
    const cWorld* world = GetWorld();
    cEntity* target = world ? world->FindEntity(GetDoActionParams()->target.c_str()) : nullptr;
    m_doDamage.PushObject(GetEntity());
    m_doDamage.PushObject(target);
    m_doDamage.Call(false);
}

float cAIMandrake::ChaseLimit(const cEntity* target) const {
    return ChaseLimit(target, EnemyEntityPosition(GetEntity()), EnemyEntityPosition(target));
}

// Compares the target's heading with the direction from the mandrake to the target, on the ground
// plane. If they agree within facingAngle (45 degrees), the target is heading away and may get 500
// + 1500 = 2000 off. Otherwise the limit is sideLimit, 700.
float cAIMandrake::ChaseLimit(const cEntity* target, const V3D& me, const V3D& at) const {
    V3D d = at - me;
    d.y = 0.0f;
    V3D toTarget;
    V3DToAngles(&toTarget, d);
    V3D diff(0.0f, AnglesOf(target).y - toTarget.y, 0.0f), wrapped;
    // Without wrapping, headings of 179 and -179 degrees would differ by 358 instead of 2.
    V3DWrapAngles(&wrapped, diff);
    if (std::fabs(wrapped.y) <= facingAngle)
        return spread + farTeleportDistance;
    return sideLimit;
}

// The faster the target moves, the further ahead the mandrake comes up. Standing still gives 300
// to 800. A Walk of 0.5 gives s = 0.25 and 600 to 1100. From s = 1 on it is 1500 to 2000. A target
// that is not a walking character counts as standing.
float cAIMandrake::SurfacingDistance(const cEntity* target) const {
    float s = 0.0f;
    if (const cWalkCharEntity* w = WalkCharOf(target)) {
        const sWalkCharControl& c = w->GetControl();
        s = c.Str * c.Str + c.Walk * c.Walk;
    }
    if (s > 1.0f)
        s = 1.0f;
    return nearTeleportDistance + s * (farTeleportDistance - nearTeleportDistance) + spread * Fraction();
}

bool cAIMandrake::FindRespawnPoint(cAICharStChase* chase, V3D* out) {
    cEntity* player = GetPlayerEntity();
    if (!chase || !player || InEquilibrium(player))
        return false;
    cEntity* target = chase->GetTargetEntity();
    cWalkCharEntity* self = GetWalkChar();
    if (!target || !self)
        return false;
    V3D v;
    // The unit vector along -z, turned by the target's angles, is its forward direction. It is
    // flattened and then swung by a random turn of up to 45 degrees either way.
    V3DRotateEuler(&v, V3D(0.0f, 0.0f, -1.0f), AnglesOf(target));
    v.y = 0.0f;
    const float turn = (2.0f * Fraction() - 1.0f) * facingAngle;
    const float c = std::cos(turn), s = std::sin(turn);
    v = V3D(v.x * c + v.z * s, 0.0f, -v.x * s + v.z * c);
    const float length = std::sqrt(v.x * v.x + v.z * v.z);
    // A target looking straight up or down has no direction left after flattening. The negated
    // test also rejects NaN, and the division below needs a length above zero.
    if (!(length > 0.0f))
        return false;
    const V3D at = EnemyEntityPosition(target);
    const V3D candidate = at + v * (SurfacingDistance(target) / length);
    const float height = self->GetBodyHeight();
    // Height comes from the floor found by the probe, not from the target, so the point may lie
    // above or below it.
    if (!AIProbeFloor(unsigned(self->GetMoveCollisionFlags()), candidate, out, height, 5000.0f))
        return false;
    V3D hitPoint;
    sPhysicsLineHit hit{};
    hit.material = -1;
    // The line runs two body heights past the floor point so that it really meets the surface,
    // whose material then decides. A miss leaves the material unused and the point allowed.
    if (WorldLine3DPhysicsTest(candidate, V3D(out->x, out->y - 2.0f * height, out->z), &hitPoint, &hit, true, 6) &&
        EnemyNameIs(GetSurfaceName(hit.material), "WEB_EQ")) {
        DebugPrintf("Mandrake %s: no surfacing on WEB_EQ at (%.0f, %.0f, %.0f)\n", EntityName(), double(out->x),
                    double(out->y), double(out->z));
        return false;
    }
    // The last test, made from the surfacing point to the target: a spot the mandrake could not go
    // on from is refused.
    return AIIsPointReachable(self, *out, &at);
}

cAICharStChase* cAIMandrake::ChaseState() {
    // Every status passes the mask, so only a component joining or leaving can change the answer.
    if (!m_chaseKnown || m_chaseEdits != GetSubtreeEdits()) {
        m_chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE CHAR STATE", false, 15));
        m_chaseEdits = GetSubtreeEdits();
        m_chaseKnown = true;
    }
    return m_chase;
}

void cAIMandrake::TeleportStep(float step) {
    const char* running = GetChannel0Action();
    if (bDisappearing || EnemyNameIsOneOf(running, {"Appear", "Disappear"}) || bIsCrazy)
        return;
    // The timer is not reset when a later test fails, so a check that comes due during an
    // unsuitable animation is tried again in the next step.
    teleportTimer += step;
    if (teleportTimer < teleportInterval)
        return;
    cAICharStChase* chase = ChaseState();
    if (!chase)
        return;
    // The idle names first: the cheapest test, and the common case of a waiting mandrake.
    if (!EnemyNameIsOneOf(running, {"Relax", "RelaxCombat", "RelaxCombat0"}) && !chase->IsTurnStepAnim(running) &&
        !chase->IsTurnInPlaceAnim(running) && !chase->IsLocomotionAnim(running))
        return;
    cEntity* target = chase->GetTargetEntity();
    if (!target)
        return;
    const V3D me = EnemyEntityPosition(GetEntity()), at = EnemyEntityPosition(target);
    const float limit = ChaseLimit(target, me, at);
    const V3D d = at - me;
    V3D hitPoint;
    sWorldLineHit hit{};
    // The squared comparison saves a root. The line check runs only when the target is still
    // within the limit.
    const bool wanted = limit * limit < d.LengthSq() || AILineCheckForEntity(GetEntity(), me, at, &hitPoint, &hit);
    V3D point;
    if (wanted && FindRespawnPoint(chase, &point)) {
        cWorld* world = GetWorld();
        cEntity* made = world ? world->CreateEntity("Joker", point.x, point.y, point.z, kJokerType) : nullptr;
        if (!made)
            return;
        // The old joker goes before the new one is attached, because both use the same reference
        // and DeleteJoker would otherwise remove the new one.
        DeleteJoker();
        made->AttachRef(&joker);
        if (auto* living = dynamic_cast<cWithLifeEntity*>(made)) {
            // The joker takes the mandrake's action class but cannot be hurt, seen or marked by an
            // arrow.
            living->SetActClass("Mandrake");
            living->SetInvulnerable(true);
            living->SetNodeVisibleByName("DC_Root", false);
            living->GetArrowIndicator().bArrowCanUse = false;
        }
        m_jokerCreated.PushString(made->GetName());
        m_jokerCreated.Call(false);
        respawnPoint = point;
        teleportInterval = 1.0f + 3.0f * Fraction();
        StartDisappear();
        return;
    }
    teleportInterval = 0.25f;
}

// Also reached through ForceDisappearing, in which case no new point or joker is made and
// Resurface uses the last respawnPoint, if any. Leaving the team's attackers gives up its place
// while it is under ground, and both fairy flags stay set until Resurface.
void cAIMandrake::StartDisappear() {
    teleportTimer = 0.0f;
    bDisappearing = true;
    PlayOn(GetEntity(), "Disappear", true, 1.0f);
    fLastAttackTimeStamp = GetWorldTime();
    attackCount = 0;
    if (cAITeamManager* teams = cAITeamManager::GetInstance())
        teams->RemoveAttacker(this);
    bIgnoredByBerserkFairy = true;
    bIgnoredByFairy = true;
}

void cAIMandrake::Resurface() {
    // The joker stands on the very point where the body is about to be placed, so it is removed
    // first.
    DeleteJoker();
    cWalkCharEntity* self = GetWalkChar();
    if (!self)
        return;
    if (cEntity* target = GetTargetEntity()) {
        V3D d = EnemyEntityPosition(target) - EnemyEntityPosition(self);
        // Only the heading is wanted. Height is dropped here and pitch and roll below, so the
        // mandrake stays upright when the target is higher or lower.
        d.y = 0.0f;
        V3D angles, wrapped;
        V3DToAngles(&angles, d);
        angles.x = angles.z = 0.0f;
        V3DWrapAngles(&wrapped, angles);
        self->SetAngles(wrapped);
    }
    // Without a point chosen so far, it comes up where it went down.
    if (HasRespawnPoint())
        self->PlaceAt(respawnPoint);
    // bDisappearing stays set while "Appear" plays. AfterAppear clears it.
    PlayOn(self, "Appear", true, 1.0f);
    bIgnoredByBerserkFairy = false;
    bIgnoredByFairy = false;
}

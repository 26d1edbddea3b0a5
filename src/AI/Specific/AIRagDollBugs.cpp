/*
 * Runs the small creatures tied to rag dolls: each bug is an enemy whose movement comes from a
 * steering control that it installs as its state on activation. On each step the control advances
 * the shared timers, picks or ends an attack, and works out a steering output; from the resulting
 * velocity it then sets the entity's velocity and facing, and the walk input is built from that
 * facing. Scripts can read and change the state, the life time and the steering values by name.
 * The live count, the two timers and the matching flag are static, so every bug reads and changes
 * the same values, and one bug's attack or match holds back the others.
 */
#include "AI/Specific/AIRagDollBugs.h"
#include "AI/Specific/AIEnemyShared.h"

#include "AI/Generic/AITeam.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AITeamManager.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/TextOutput.h"
#include "Entities/ObjEntity.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
#include "Global/Script/ScriptHooks.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <climits>
#include <cmath>
#include <cstring>

int cAIRagDollBugs::LiveBugCount = 0;
// Raised from outside through AccessBool; entering MATCH_PLAYER does not raise it. While it is
// true, ComputeSteering starts no attack.
bool cAIRagDollBugs::AlreadyMatching = false;
// Both timers are advanced by each bug that steers, not once per frame. With two bugs steering, a
// threshold of 20 is reached after about 10 units of step time.
float cAIRagDollBugs::AttackTimer = 0.0f;
float cAIRagDollBugs::MatchCooldown = 0.0f;

namespace {

bool AttackersStopped() { return cAITeamManager::GetInstance()->IsStopped(); }

// World traces use the player's own collision flags, so they test against what the player's
// movement does. A null entity, or one that is not a walking character, gives 0.
unsigned PlayerMask(const cEntity* player) {
    const auto* w = dynamic_cast<const cWalkCharEntity*>(player);
    return w ? unsigned(w->GetMoveCollisionFlags()) : 0u;
}

} // namespace

// The bug ------------------------------------------------------------------------------------------

cAIRagDollBugs::cAIRagDollBugs(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    bIgnoredByFairy = true;
    bIgnoredByBerserkFairy = true;
    SetEnable(true);
    if (cWalkCharEntity* w = GetWalkChar())
        w->GetArrowIndicator().TgType = 0;
    // The first bug of a new group clears a matching flag left over from an earlier one.
    if (LiveBugCount++ == 0)
        AlreadyMatching = false;
}

// A bug that dies while matching must release the flag, or the remaining bugs would start no
// attack of their own.
cAIRagDollBugs::~cAIRagDollBugs() {
    --LiveBugCount;
    cAIRagDollBugsSteerCtrl* steer = GetSteerCtrl();
    if (steer && steer->state == cAIRagDollBugsSteerCtrl::MATCH_PLAYER)
        AlreadyMatching = false;
}

// Run this only while no bug is alive: destructors still count down afterwards and would take the
// count below zero.
void cAIRagDollBugs::ResetShared() {
    LiveBugCount = 0;
    AlreadyMatching = false;
    AttackTimer = 0.0f;
    MatchCooldown = 0.0f;
}

// Searched for on every call, not cached. The result is null until StartSteeringState has
// succeeded, so callers check it.
cAIRagDollBugsSteerCtrl* cAIRagDollBugs::GetSteerCtrl() {
    return dynamic_cast<cAIRagDollBugsSteerCtrl*>(FindSubComponent(cAIRagDollBugsSteerCtrl::kDesc, false, 15));
}

void cAIRagDollBugs::SetParent(cEntity* parent) {
    m_parent.Reset();
    if (parent)
        parent->AttachRef(&m_parent);
}

bool cAIRagDollBugs::AccessBool(const char* name, bool* value, bool set) {
    if (!EnemyNameIs(name, "AlreadyMatching"))
        return cAIEnemy::AccessBool(name, value, set);
    if (set)
        AlreadyMatching = *value;
    else
        *value = AlreadyMatching;
    return true;
}

// The three steering names reach straight into the live control, so a value written here lasts
// only until the code sets that field again; ChangeState, for example, rewrites the mass.
bool cAIRagDollBugs::AccessFloat(const char* name, double* value, bool set) {
    cAIRagDollBugsSteerCtrl* steer = GetSteerCtrl();
    float* field = nullptr;
    if (EnemyNameIs(name, "LifeTime")) {
        field = &lifeTime;
    } else if (EnemyNameIs(name, "SteeringSpeed") || EnemyNameIs(name, "SteeringMass") ||
               EnemyNameIs(name, "SteeringRadius")) {
        if (!steer) {
            // No control yet: reads give 0 and writes are dropped.
            if (!set)
                *value = 0.0;
            return true;
        }
        field = EnemyNameIs(name, "SteeringSpeed")  ? &steer->maxSpeed
                : EnemyNameIs(name, "SteeringMass") ? &steer->mass
                                                    : &steer->radius;
    }
    if (!field)
        return cAIChar::AccessFloat(name, value, set);
    if (set)
        *field = float(*value);
    else
        *value = *field;
    return true;
}

// An argument list that does not fit the expected format goes on to the base class. GetState
// answers 0 when there is no control, the same number as WANDER_FATHER.
int cAIRagDollBugs::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    const bool change = EnemyNameIs(name, "ChangeState"), get = EnemyNameIs(name, "GetState"),
               parent = EnemyNameIs(name, "SetParent");
    if (!change && !get && !parent)
        return cAIEnemy::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    if (!in.Match(change ? "f" : get ? "" : "o"))
        return cAIEnemy::CallFunction(name, args, state);
    cAIRagDollBugsSteerCtrl* steer = GetSteerCtrl();
    if (get)
        return ScriptPushResults(state, "i", steer ? steer->state : 0);
    if (parent) {
        cBaseScriptType* object = nullptr;
        in.ReadObject(&object);
        SetParent(dynamic_cast<cEntity*>(object));
        return 0;
    }
    float number = 0.0f;
    in.ReadFloat(&number);
    if (!EnemyFiniteArgument(this, name, number))
        return ScriptPushResults(state, "b", 0);
    // Clamped into the integer range before the cut.
    const double clamped = std::fmax(double(INT_MIN), std::fmin(double(INT_MAX), double(number)));
    // The cut drops the fraction, so 3.9 asks for state 3. The pushed result is ChangeState's
    // answer, which can be true although the state stayed as it was.
    return ScriptPushResults(state, "b", int(steer && steer->ChangeState(int(clamped))));
}

bool cAIRagDollBugs::OnActivate() {
    if (!cAICharSpec::OnActivate())
        return false;
    // A repeated activation keeps the control it finds, along with its state and timers.
    if (!GetSteerCtrl())
        StartSteeringState();
    return true;
}

// OnStart has to come before the control goes live, since it finds the owning bug that ChangeState
// depends on. The parent is copied here, so a later SetParent on the bug does not reach the
// control. If the state controller refuses the control, it is still ours and is deleted.
void cAIRagDollBugs::StartSteeringState() {
    const char* desc = cAIRagDollBugsSteerCtrl::kDesc;
    auto* steer = dynamic_cast<cAIRagDollBugsSteerCtrl*>(RequestComponent(&desc, nullptr));
    if (!steer)
        return;
    steer->OnStart();
    steer->SetParent(GetParent());
    cAIStateController* states = GetStateController();
    if (!states || !states->ChangeState(steer))
        delete steer;
}

cAIComponent* cAIRagDollBugs::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    // The generic steering name is answered too, so a request for either name yields the bug's own
    // control.
    if (desc && *desc && (AIDescEquals(*desc, cAIRagDollBugsSteerCtrl::kDesc) ||
                          AIDescEquals(*desc, "AI STEERING CONTROL")))
        return new cAIRagDollBugsSteerCtrl(GetEntity(), owner ? owner : this);
    return cAIChar::CreateState(desc, parameters, owner);
}

bool cAIRagDollBugs::Think(float step) {
    lifeTimer += step;
    // Written as a negated test so that a NaN life time counts as expired. A matching bug outlives
    // its time.
    if (!(lifeTimer < lifeTime)) {
        cAIRagDollBugsSteerCtrl* steer = GetSteerCtrl();
        cEntity* e = GetEntity();
        if (e && !(steer && steer->state == cAIRagDollBugsSteerCtrl::MATCH_PLAYER) && !m_timedOut) {
            // Once: the entity goes at the world's next step.
            m_timedOut = true;
            // The script is told first, while the entity and its name are still there to pass on.
            EnemyCallScript("RagDollBugs.TimeDeath", e->GetName());
            e->Delete();
        }
    }
    return cAIEnemy::Think(step);
}

void cAIRagDollBugs::DebugDraw() {
    cAIRagDollBugsSteerCtrl* steer = GetSteerCtrl();
    cEntity* e = GetEntity();
    if (steer && e) {
        const V3D p = EnemyEntityPosition(e);
        if (const char* name = cAIRagDollBugsSteerCtrl::StateName(steer->state))
            TextPrintf3D(p + V3D(0.0f, 90.0f, 0.0f), "%s", name);
        TextPrintf3D(p + V3D(0.0f, 60.0f, 0.0f), "%.02f", double(p.y));
    }
    cAIEnemy::DebugDraw();
}

// The steering control -------------------------------------------------------------------------

const char* cAIRagDollBugsSteerCtrl::StateName(int state) {
    static const char* const kNames[] = {"WANDER_FATHER", "WANDER_PLAYER", "WANDER_NEAR_PLAYER", "ATTACK_PLAYER",
                                         "MATCH_PLAYER"};
    // Null for a number outside 0 to 4; DebugDraw tests for it before printing.
    return state >= 0 && state <= 4 ? kNames[state] : nullptr;
}

cAIRagDollBugsSteerCtrl::cAIRagDollBugsSteerCtrl(cEntity* entity, cAIComponent* creator)
    : cAISteeringControl(entity, creator), home(EnemyEntityPosition(entity)) {
    // Both slots run the same step. The two kinds of bug differ through the functorIndex tests
    // inside the steering code.
    m_step[0] = new CParamFunctor<float, cAIRagDollBugsSteerCtrl>(this, &cAIRagDollBugsSteerCtrl::SteerStep);
    m_step[1] = new CParamFunctor<float, cAIRagDollBugsSteerCtrl>(this, &cAIRagDollBugsSteerCtrl::SteerStep);
    // Each new control restarts the shared cooldown, so no bug can begin matching until it has
    // built up to 2 again.
    cAIRagDollBugs::MatchCooldown = 0.0f;
}

cAIRagDollBugsSteerCtrl::~cAIRagDollBugsSteerCtrl() {
    delete m_step[0];
    delete m_step[1];
}

void cAIRagDollBugsSteerCtrl::SetParent(cEntity* parent) {
    m_parent.Reset();
    if (parent)
        parent->AttachRef(&m_parent);
}

// Needs the player entity to exist: without it nothing here is set, including the bug pointer.
void cAIRagDollBugsSteerCtrl::OnStart() {
    if (!cAICharSpec::GetPlayerEntity())
        return;
    maxSpeed = 300.0f;
    radius = 200.0f;
    mass = 10.0f;
    cEntity* e = GetMovedEntity();
    ai = e ? dynamic_cast<cAIRagDollBugs*>(e->GetAIChar()) : nullptr;
    // The entity's name selects the kind. Names containing "BlackNight" get index 0 and keep speed
    // 300 and mass 10; the others are slowed to 50 and given a long ghost time.
    if (e && std::strstr(e->GetName(), "BlackNight")) {
        functorIndex = 0;
    } else {
        maxSpeed = 50.0f;
        radius = 200.0f;
        mass = 4.0f;
        if (auto* w = dynamic_cast<cWalkCharEntity*>(e))
            w->SetGhostTime(999999.875f);
    }
    if (ai)
        ai->SetEnable(true);
}

// Returns false for some refusals but true for others, so true does not prove that the state
// changed; compare the state itself. The order of the tests matters: the match cooldown comes
// first, so even a bug already matching gets false when asked to match again within 2.
bool cAIRagDollBugsSteerCtrl::ChangeState(int next) {
    if (next == MATCH_PLAYER && cAIRagDollBugs::MatchCooldown < 2.0f)
        return false;
    if (next == state)
        return true;
    const bool stopped = AttackersStopped();
    if ((next == ATTACK_PLAYER || next == MATCH_PLAYER) && stopped)
        return false;
    // A matching bug never leaves the player.
    if (state == MATCH_PLAYER)
        return true;
    // ComputeSteering asks only above 10 or 20, so this limit of 5 affects requests from
    // elsewhere, such as a script.
    if (next == ATTACK_PLAYER && (cAIRagDollBugs::AttackTimer < 5.0f || stopped))
        return true;
    if (!ai)
        return false;
    cEntity* e = ai->GetEntity();
    if (!e)
        return true;
    timeInState = 0.0f;
    state = next;
    if (state == ATTACK_PLAYER) {
        if (cAITeamList::Exists()) {
            cAIEntityList list;
            // Only one bug attacks at a time: the others are sent back to wandering, except a
            // matching one, which stays as it is. The nested calls ask for WANDER_PLAYER and never
            // enter this branch, so the recursion stops at one level.
            cAITeamList::GetInstance()->GetMembersByBehaviour("ENEMIES", cAIRagDollBugs::kKind, &list, false);
            for (cAI* other : list.ais) {
                auto* bug = dynamic_cast<cAIRagDollBugs*>(other);
                cAIRagDollBugsSteerCtrl* steer = bug && bug != ai ? bug->GetSteerCtrl() : nullptr;
                if (steer)
                    steer->ChangeState(WANDER_PLAYER);
            }
        }
        cAIRagDollBugs::AttackTimer = 0.0f;
    } else if (state != MATCH_PLAYER) {
        bool off = false;
        e->AccessBool("bIgnoreCollision", &off, true);
    }
    // The attack output is at most one unit long, while wandering produces 1000 or more, so the
    // mass and the output sizes should be changed together.
    mass = state == ATTACK_PLAYER ? 0.001f : 10.0f;
    return true;
}

V3D cAIRagDollBugsSteerCtrl::ComputeSteering(float step) {
    // After 20 in one state a wandering bug is sent to WANDER_FATHER, which SteerStep turns back
    // into WANDER_PLAYER. The effect is a step with zero output, then wandering afresh. A matching
    // bug ignores the request.
    if (timeInState > 20.0f) {
        timeInState = 0.0f;
        ChangeState(state == WANDER_PLAYER ? WANDER_FATHER : WANDER_PLAYER);
    }
    cAIRagDollBugs::AttackTimer += step;
    cAIRagDollBugs::MatchCooldown += step;
    // A lone bug of the second kind attacks after 10, otherwise the wait is 20.
    const float threshold = functorIndex != 0 && cAIRagDollBugs::LiveBugCount == 1 ? 10.0f : 20.0f;
    if (cAIRagDollBugs::AttackTimer > threshold && !cAIRagDollBugs::AlreadyMatching) {
        if (functorIndex == 1)
            maxSpeed = 10.0f;
        ChangeState(ATTACK_PLAYER);
    }
    // An attack begun just above has reset the timer to 0, so it cannot end in the same step. It
    // lasts until the shared timer passes 2 or 3, which comes sooner when more bugs steer.
    if (cAIRagDollBugs::AttackTimer > (functorIndex == 1 ? 2.0f : 3.0f) && state == ATTACK_PLAYER) {
        if (functorIndex == 1)
            maxSpeed = 50.0f;
        ChangeState(WANDER_PLAYER);
    }
    totalTime += step;
    timeInState += step;
    m_step[functorIndex == 0 ? 0 : 1]->Call(step);
    return output;
}

void cAIRagDollBugsSteerCtrl::SteerStep(float step) {
    (void)step;
    output = V3D();
    cEntity* player = cAICharSpec::GetPlayerEntity();
    if (!player)
        return;
    cEntity* e = GetMovedEntity();
    switch (state) {
    case WANDER_FATHER:
    case WANDER_NEAR_PLAYER: ChangeState(WANDER_PLAYER); break;
    case WANDER_PLAYER: WanderPlayer(); break;
    case ATTACK_PLAYER:
        output = (EnemyEntityPosition(player) - EnemyEntityPosition(e)).Normalized();
        output.y = 0.0f;
        break;
    case MATCH_PLAYER: {
        const V3D at = EnemyEntityPosition(e);
        const V3D target = EnemyEntityPosition(player);
        // Held at 0 on every matching step, so other bugs can start matching only once this has
        // stopped for a while.
        cAIRagDollBugs::MatchCooldown = 0.0f;
        const V3D flat(target.x - at.x, 0.0f, target.z - at.z);
        const float d = flat.Length();
        // Steers while each step brings the bug nearer than ever before. Once it fails to gain,
        // for example at 80 after a closest 75, it is placed at the player's x and z instead.
        if (d < closestDistance) {
            closestDistance = d;
            output = flat.Normalized() * 100.0f;
            velocity = output;
            break;
        }
        V3D ground;
        sWorldLineHit hit{};
        const bool found = WorldLine3DTest(target, target - V3D(0.0f, 1000.0f, 0.0f), &ground, &hit, PlayerMask(player));
        const V3D place = found ? ground : target;
        // The height comes from where the control was created, not from the ground that was hit.
        if (e)
            e->SetPosition(V3D(place.x, home.y, place.z));
        break;
    }
    default: break;
    }
}

// Casts a ray towards the player from 50 above the bug and steers by the free distance along it,
// up to whatever it hits first.
void cAIRagDollBugsSteerCtrl::WanderPlayer() {
    const cWorld* world = GetWorld();
    cEntity* player = world ? world->FindEntity("Kestrel") : nullptr;
    if (!player)
        return;
    const float r = float(Rand() & 0x7FFF) / 32767.0f;
    const float factor = functorIndex == 0 ? 1.1f + 0.3f * r : 0.9f + 0.2f * r;
    const V3D seek = GetSteeringHelper()->SteerSeekXZ(*this, EnemyEntityPosition(player)) * factor;
    const V3D d = V3D(seek.x, 0.0f, seek.z).Normalized();
    output = V3D();
    const V3D start = EnemyEntityPosition(GetMovedEntity()) + V3D(0.0f, 50.0f, 0.0f);
    const V3D end = start + d * 99999.9f;
    V3D hitPoint = end;
    sWorldLineHit hit{};
    if (!WorldLine3DTest(start, end, &hitPoint, &hit, PlayerMask(player)))
        hitPoint = end;
    const float D = (hitPoint - start).Length();
    const V3D v = (start - hitPoint).Normalized();
    const float push = functorIndex == 0 ? 2000.0f : 1000.0f;
    // Below 500 the old velocity is dropped so that momentum cannot carry the bug on, and it is
    // pushed back. Up to 1500 the push back weakens with distance: 1500 at a distance of 1000,
    // about 1000 near 1500. Beyond that it heads for the player.
    if (D < 500.0f) {
        velocity = V3D();
        output = v * push;
    } else if (D < 1500.0f) {
        output = v * (2500.0f - D);
    } else {
        output = d * push;
    }
    output.y = 0.0f;
}

// Scales the walk input from minWalkFactor at rest to 1 at maxSpeed. With a factor of 0.2 and a
// maxSpeed of 50, a speed of 25 gives 0.2 + 25 * 0.8 / 50 = 0.6. While attackers are stopped the
// input is zero.
void cAIRagDollBugsSteerCtrl::ApplyToControl() {
    sWalkCharControl* control = GetControl();
    if (!control)
        return;
    float a = 0.0f;
    // No speed set: the slowest walk rather than a division by zero.
    if (!AttackersStopped())
        a = maxSpeed > 0.0f ? minWalkFactor + velocity.Length() * (1.0f - minWalkFactor) / maxSpeed : minWalkFactor;
    control->Walk = -a * facing.z;
    control->Str = -a * facing.x;
}

// Updates the facing that ApplyToControl reads. While attackers are stopped it returns early, so
// the last facing is kept.
void cAIRagDollBugsSteerCtrl::ApplyVelocity(float step) {
    (void)step;
    cEntity* e = GetMovedEntity();
    auto* obj = e && e->IsTypeHash(EntityType::Obj) ? static_cast<cObjEntity*>(e) : nullptr;
    if (AttackersStopped()) {
        if (obj)
            obj->SetVelocity(V3D());
        return;
    }
    if (obj)
        obj->SetVelocity(velocity);
    direction = velocity.Normalized();
    // Pitch and yaw are taken from the velocity, with the yaw shifted by about a quarter turn
    // because the vector rotated below points along negative z, while atan2 measures from the x
    // axis.
    V3D angles(-std::atan2(-direction.y, std::sqrt(direction.x * direction.x + direction.z * direction.z)),
               -std::atan2(direction.z, direction.x) - 1.57f, 0.0f);
    V3DWrapAngles(&angles, angles);
    V3D turned;
    V3DRotateEuler(&turned, V3D(0.0f, 0.0f, -1.0f), angles);
    facing = turned.Normalized();
}

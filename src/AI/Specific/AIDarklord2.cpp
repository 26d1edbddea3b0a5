/*
 * Drives a flying boss through a small steering cycle shared by two objects: cAIDarklord2 holds
 * the current SteerState and its steering control reads it each step. StartChase sets the standard
 * state, in which the boss climbs and then hovers; BeginAttackTurn sets the prepare state, in
 * which it descends and then fires its ray until time runs out and the chase restarts. The vampire
 * warriors are attack candidates during the chase and are withdrawn for the boss's own turn. The
 * steering control must exist before either step, so OnActivate creates it first.
 */
#include "AI/Specific/AIDarklord2.h"
#include "AI/Specific/AIEnemyShared.h"

#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AIObject/AIGeometry.h"
#include "AI/Generic/AIState.h"
#include "AI/Generic/AITeam.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActCtrl.h"
#include "Global/Math/Matrix.h"
#include "Global/Script/ScriptHooks.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The enabled vampire warriors of the meta-team.
std::vector<cAIEnemy*> Warriors() {
    std::vector<cAIEnemy*> out;
    // Asks whether the team list exists before using it, so an empty result covers both no list
    // and no warriors.
    if (!cAITeamList::Exists())
        return out;
    cAIEntityList list;
    cAITeamList::GetInstance()->GetMembersByBehaviour("ENEMIES", "VampireWarrior", &list, true);
    for (cAI* ai : list.ais)
        if (auto* e = dynamic_cast<cAIEnemy*>(ai))
            out.push_back(e);
    list.ais.clear();
    return out;
}

void Play(cEntity* e, const char* action, bool forced) {
    auto* w = dynamic_cast<cWalkCharEntity*>(e);
    if (w && w->GetActCtrl())
        w->GetActCtrl()->PlayAction(action, forced, 1.0f);
}

} // namespace

cAIDarklord2::cAIDarklord2(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {}

// Boss and steering control point at each other. Clearing the control's side here keeps its
// destructor, should it run later, from calling into a boss that is gone.
cAIDarklord2::~cAIDarklord2() {
    EnemyRemoveScheduledCalls(this);
    if (m_steer)
        m_steer->ForgetOwner();
}

bool cAIDarklord2::InGrace() const { return GetWorldTime() - activationTime < kGrace; }

// Setting the state also restarts the state timer, and the length of the ray depends on that.
// Assigning SteerState directly would leave the time of the previous state running.
void cAIDarklord2::SetSteerState(int state) {
    SteerState = state;
    if (m_steer)
        m_steer->stateTimer = 0.0f;
}

// Script members and methods -------------------------------------------------------------------------------

bool cAIDarklord2::AccessBool(const char* name, bool* value, bool set) {
    // Names that do not begin with "b" are refused at once, without asking the base class.
    if (!name || name[0] != 'b')
        return false;
    return cAIEnemy::AccessBool(name, value, set);
}

bool cAIDarklord2::AccessInt(const char* name, int* value, bool set) {
    // Scripts can only read the state here; to change it they call "SetSteerState", which also
    // resets the timer.
    if (!set && EnemyNameIs(name, "SteerState")) {
        *value = SteerState;
        return true;
    }
    return cAIEnemy::AccessInt(name, value, set);
}

bool cAIDarklord2::AccessFloat(const char* name, double* value, bool set) {
    const bool speed = EnemyNameIs(name, "SteeringSpeed"), mass = EnemyNameIs(name, "SteeringMass"),
               radius = EnemyNameIs(name, "SteeringRadius");
    if (!speed && !mass && !radius)
        return cAIEnemy::AccessFloat(name, value, set);
    // Before the first activation there is no control: reads give 0, writes are dropped.
    if (!m_steer) {
        if (!set)
            *value = 0.0;
        return true;
    }
    float* field = speed ? &m_steer->maxSpeed : mass ? &m_steer->mass : &m_steer->radius;
    if (set)
        *field = float(*value);
    else
        *value = *field;
    return true;
}

bool cAIDarklord2::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    return cAIChar::AccessVector3(name, x, y, z, set);
}

int cAIDarklord2::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    if (!EnemyNameIs(name, "SetSteerState"))
        return cAIEnemy::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    if (!in.Match("f"))
        return cAIEnemy::CallFunction(name, args, state);
    float number = 0.0f;
    // An unreadable or non-finite number leaves the state as it is, though the call counts as
    // handled.
    if (!in.ReadFloat(&number) || !EnemyFiniteArgument(this, name, number))
        return 0;
    // The number is not limited to the known states: with another value ComputeSteering falls to
    // its default case and the boss stays still.
    SetSteerState(ScriptNumberToInt(double(number)));
    return 0;
}

// Activation, states and attack turns -----------------------------------------------------------------------

bool cAIDarklord2::OnActivate() {
    if (!cAIChar::OnActivate())
        return false;
    // Created once and kept for later activations. It has to come before StartChase, which refuses
    // to run without it.
    if (!m_steer)
        CreateSteeringControl();
    // Each activation begins a new grace period, during which CanAttackNow and CanSayTaunt both
    // refuse.
    activationTime = GetWorldTime();
    bInvulnerableToBerserkFairy = true;
    bInvulnerableToFairy = true;
    StartChase();
    return true;
}

cAIComponent* cAIDarklord2::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    // The general steering description is accepted too, so either request yields this boss's own
    // control. The parameters are not used.
    if (desc && *desc && (AIDescEquals(*desc, cAIDarklord2SteerCtrl::kDesc) || AIDescEquals(*desc, "AI STEERING CONTROL")))
        return new cAIDarklord2SteerCtrl(GetEntity(), owner ? owner : this);
    return cAIEnemy::CreateState(desc, parameters, owner);
}

void cAIDarklord2::CreateSteeringControl() {
    const char* desc = cAIDarklord2SteerCtrl::kDesc;
    auto* made = dynamic_cast<cAIDarklord2SteerCtrl*>(RequestComponent(&desc, nullptr));
    if (!made)
        return;
    m_steer = made;
    cAIStateController* states = GetStateController();
    if (!states || !states->ChangeState(made)) {
        delete made; // its destructor forgets it
        return;
    }
    // OnStart looks up the owner; until that is done the control computes no steering and applies
    // no velocity.
    made->OnStart();
}

bool cAIDarklord2::CanSayTaunt() { return m_steer && !InGrace() && cAIEnemy::CanSayTaunt(); }

// Has an empty body, so a request for a special state changes nothing on this boss.
void cAIDarklord2::StartSpecialStateFor(float duration, int kind) { (void)duration, (void)kind; }

bool cAIDarklord2::CanAttackNow() { return !InGrace() && cAIEnemy::CanAttackNow(); }

bool cAIDarklord2::BeginAttackTurn() {
    if (!m_steer || !cAIEnemy::BeginAttackTurn())
        return false;
    // Set only once the base class has granted the turn, so a refused turn does not interrupt the
    // hover.
    SetSteerState(STEER_PREPARE);
    cAITeamManager* teams = cAITeamManager::GetInstance();
    for (cAIEnemy* warrior : Warriors()) {
        // Warriors in the middle of something go back to chasing and then lose their candidacy,
        // leaving the turn to the boss. StartChase makes them candidates again.
        warrior->RestartChase();
        teams->RemoveCandidate(warrior);
    }
    EnemyCallScript("Darklord2.SetPrepareAttackCamera", EntityName());
    return true;
}

bool cAIDarklord2::StartChase() {
    if (!m_steer || !cAIEnemy::StartChase())
        return false;
    SetSteerState(STEER_STANDARD);
    cAITeamManager* teams = cAITeamManager::GetInstance();
    for (cAIEnemy* warrior : Warriors())
        teams->AddCandidate(warrior, false);
    EnemyCallScript("Darklord2.SetStandardCamera", EntityName());
    return true;
}

// The steering control ------------------------------------------------------------------------------------------

cAIDarklord2SteerCtrl::cAIDarklord2SteerCtrl(cEntity* entity, cAIComponent* creator)
    : cAISteeringControl(entity, creator) {
    // The place where the control is created becomes the reference for both heights, hover and
    // ray, so they do not depend on where the boss is later.
    if (entity)
        entity->GetPosition(&startPoint);
    maxSpeed = 400.0f;
}

cAIDarklord2SteerCtrl::~cAIDarklord2SteerCtrl() {
    // The back pointer is cleared only if the boss still refers to this control, so destroying an
    // old one does not disconnect its replacement.
    if (owner && owner->GetSteerCtrl() == this)
        owner->ForgetSteerCtrl();
}

void cAIDarklord2SteerCtrl::OnStart() {
    cEntity* e = GetMovedEntity();
    owner = e ? dynamic_cast<cAIDarklord2*>(e->GetAIChar()) : nullptr;
}

V3D cAIDarklord2SteerCtrl::ComputeSteering(float step) {
    // Counts even without an owner; SetSteerState brings it back to 0 at each change of state.
    stateTimer += step;
    cEntity* e = GetMovedEntity();
    if (!owner || !e)
        return V3D();
    V3D at;
    e->GetPosition(&at);
    switch (owner->SteerState) {
    case cAIDarklord2::STEER_STANDARD:
        maxSpeed = 400.0f;
        mass = 0.1f;
        // Climbs until the hover height is reached, then changes state once. Hover has no case of
        // its own: the default returns no steering.
        if (at.y < startPoint.y + kHoverHeight) {
            Play(e, "Invoke", false);
            return V3D(0.0f, 100.0f, 0.0f);
        }
        owner->SetSteerState(cAIDarklord2::STEER_HOVER);
        Play(e, "Fly", false);
        return V3D();
    case cAIDarklord2::STEER_PREPARE:
        maxSpeed = 400.0f;
        mass = 0.1f;
        // Sinks until the ray height is reached; the ray, its camera and the new state then start
        // together in the same step.
        if (at.y > startPoint.y + kRayHeight)
            return V3D(0.0f, -100.0f, 0.0f);
        Play(e, "ThrowRayInit", true);
        EnemyCallScript("Darklord2.SetAttackCamera", e->GetName());
        owner->SetSteerState(cAIDarklord2::STEER_RAY);
        return V3D();
    case cAIDarklord2::STEER_RAY:
        // The timer was reset on entering this state, so it measures the ray alone. The chase is
        // restarted once the parameter's time is exceeded.
        if (cAIBehavParamManager::GetInstance()->GetFloat("Darklord2", "MaxTimeWithRay") < stateTimer) {
            Play(e, "ThrowRayEnd", true);
            owner->RestartChase();
        }
        return V3D();
    default:
        return V3D();
    }
}

void cAIDarklord2SteerCtrl::ApplyVelocity(float step) {
    cEntity* e = GetMovedEntity();
    auto* obj = dynamic_cast<cObjEntity*>(e);
    if (!obj || !owner)
        return;
    const int state = owner->SteerState;
    const bool moving = state == cAIDarklord2::STEER_STANDARD || state == cAIDarklord2::STEER_PREPARE;
    // Velocity is used only while climbing or sinking. In the other states it is set to zero, so
    // speed left from the climb does not carry the boss away.
    obj->SetVelocity(moving ? velocity : V3D());
    cEntity* player = GetPlayerEntity();
    if (!player)
        return;
    V3D here, there;
    e->GetPosition(&here);
    player->GetPosition(&there);
    V3D heading = (there - here).Normalized();
    // Adding two unit vectors gives the direction halfway between them, so a gap of 40 degrees
    // becomes 20 and then 10. Within 0.05 radians, about 3 degrees, the boss takes the exact
    // heading.
    if (AngleBetweenV3D(heading, direction) > 0.05f)
        heading = ((heading + direction) * step).Normalized();
    direction = heading;
    // Positive when the player is higher: a heading with y 0.6 and horizontal length 0.8 gives
    // about 0.64 radians.
    const float pitch =
        WrapAngle(-std::atan2(-heading.y, std::sqrt(heading.x * heading.x + heading.z * heading.z)));
    // Yaw 0 faces along negative z: there atan2 gives -1.57, which is negated and then cancelled
    // by the 1.57 taken away.
    const float yaw = WrapAngle(-std::atan2(heading.z, heading.x) - 1.57f);
    // The body turns only around the vertical axis; the pitch goes to the view angle alone, so the
    // boss looks up or down without tilting.
    obj->SetAngles(V3D(0.0f, yaw, 0.0f));
    if (auto* w = dynamic_cast<cWalkCharEntity*>(e))
        w->SetJustViewAng(V3D(pitch, yaw, 0.0f));
}

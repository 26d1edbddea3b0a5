/*
 * Runs a doll that chases, strafes and attacks, can bring forth bugs and can give way to a
 * bouncing ball. EvaluateAttackChoice decides whether a choice is due, ChooseNextAction makes it,
 * and HandOver passes the chosen range and action to the chase-and-act state, which may have it
 * revised periodically. The bug timer and the creature budget are static, so all dolls draw on the
 * same two values. BallTransform disables and hides the doll and puts a ball in its place. The
 * ball moves by summed forces, and a bounce is queued as forces for its next step.
 */
#include "AI/Specific/AIRagDoll.h"

#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AICharStChase.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIRagDollBugs.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Render/CameraState.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
#include "Global/Sched/SchedFunctor.h"
#include "Global/Sched/SchedFunctorManager.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldServices.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Think of each doll adds its step here, so with two dolls thinking the timer gains two steps a
// frame.
float cAIRagDoll::BugGenerationTimer = 0.0f;
// Each living doll takes one from the budget, and CanGenerateBug subtracts the live bugs. One doll
// leaves 2, so a third creature of either sort is possible but no fourth by way of a bug.
int cAIRagDoll::CreatureBudget = 3;

namespace {

void Play(cEntity* e, const char* action, bool force) {
    if (cActCtrl* ctrl = GetEntityActCtrl(e))
        ctrl->PlayAction(action, force, 1.0f);
}

// A window: the approach and the action range both min..max.
void Window(stChaseDoActionParams* record, const char* action, float minimum, float maximum) {
    record->sAction = action;
    record->fMinDist = record->fActMinDist = minimum;
    record->fMaxDist = record->fActMaxDist = maximum;
    record->bActionStopped = false;
}

constexpr float kPiOver16 = 0.19634955f;

} // namespace

// The rag doll --------------------------------------------------------------------------------------

cAIRagDoll::cAIRagDoll(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    bInvulnerableToFairy = true;
    // A single space stands for no action chosen; EvaluateAttackChoice compares with exactly this
    // text.
    GetDoActionParams()->action = " ";
    extraAttackAction = "Attack1";
    --CreatureBudget;
}

cAIRagDoll::~cAIRagDoll() {
    // HandOver schedules calls that hold this doll's pointer, so they must go before the doll
    // does.
    EnemyRemoveScheduledCalls(this);
    ++CreatureBudget;
    // The end of one doll restarts the wait for the next bug for all the others.
    BugGenerationTimer = 0.0f;
}

// Puts the statics back to their starting values; it must not run while dolls live, since their
// destructors still add to the budget.
void cAIRagDoll::ResetShared() {
    BugGenerationTimer = 0.0f;
    CreatureBudget = 3;
}

// The plain cast holds because BallTransform attaches this reference only to a CRagdollBall.
CRagdollBall* cAIRagDoll::GetBall() const { return static_cast<CRagdollBall*>(m_ball.Get()); }

int cAIRagDoll::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    const bool known =
        EnemyNameIs(name, "RecoverFromCatch") || EnemyNameIs(name, "OnCrazyEnd") || EnemyNameIs(name, "BallTransform");
    if (!known)
        return cAIEnemy::CallFunction(name, args, state);
    if (!args)
        return 1;
    // The three functions take no arguments; a call with some is left to cAIEnemy.
    if (!cScriptArgs(args).Match(""))
        return cAIEnemy::CallFunction(name, args, state);
    if (EnemyNameIs(name, "RecoverFromCatch"))
        RecoverFromCatch();
    else if (EnemyNameIs(name, "OnCrazyEnd"))
        OnCrazyEnd();
    else
        BallTransform();
    return 0;
}

void cAIRagDoll::RestoreLife(float percent) { RaiseLifeToPercent(this, percent); }

void cAIRagDoll::RecoverFromCatch() {
    SetSpecialState(false, 0);
    RestoreLife(GetEnemyParam("AfterCatchRestorePercent"));
}

void cAIRagDoll::OnCrazyEnd() { RestoreLife(GetEnemyParam("AfterCrazyRestorePercent")); }

// Bugs and the ball -----------------------------------------------------------------------------------

bool cAIRagDoll::CanGenerateBug() {
    cEntity* player = GetPlayerEntity();
    // With the bugs already matching, a player within 700 units rules out another bug.
    if (cAIRagDollBugs::AlreadyMatching && player && GetEntity()) {
        const float d = (EnemyEntityPosition(player) - EnemyEntityPosition(GetEntity())).Length();
        if (d >= 0.0f && d <= 700.0f)
            return false;
    }
    if (!IsBallSpaceFree())
        return false;
    if (CreatureBudget - cAIRagDollBugs::LiveBugCount <= 0)
        return false;
    if (!(GetEnemyParam("TimeBetweenBugGeneration") < BugGenerationTimer))
        return false;
    // A true answer uses up the shared wait. Call this only when the bug will really be made, as
    // asking out of curiosity would delay the next one for all dolls.
    BugGenerationTimer = 0.0f;
    return true;
}

bool cAIRagDoll::IsBallSpaceFree() {
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return false;
    V3D at = EnemyEntityPosition(w);
    // Subtracting the floor distance gives the height of the floor. The centre then lies 155 above
    // it, so a sphere of radius 150 clears flat ground by 5 units.
    at.y = at.y - w->GetFloorDist() + 155.0f;
    V3D facing;
    // Only the yaw is used, so a tilted doll still tests the space level in front of it.
    V3DRotateEuler(&facing, V3D(0.0f, 0.0f, -1.0f), V3D(0.0f, w->GetAngles().y, 0.0f));
    const V3D point = at + facing.Normalized() * 250.0f;
    V3D contact;
    // Start and end are the same point: this tests whether a resting sphere fits there, not a
    // movement.
    return !WorldSphereTest(point, point, 150.0f, &contact, 0x5FEu);
}

void cAIRagDoll::BallTransform() {
    cEntity* e = GetEntity();
    cWorld* world = GetWorld();
    if (!e || !world)
        return;
    // The old ball goes first because the new one is created under the same name.
    if (CRagdollBall* old = GetBall())
        old->Delete();
    m_ball.Reset();
    char name[160];
    std::snprintf(name, sizeof(name), "%s%s", e->GetName(), "Ball");
    // Read before the doll is moved to the origin below; otherwise the ball would appear there.
    const V3D at = EnemyEntityPosition(e) + V3D(0.0f, 100.0f, 0.0f);
    auto* ball = dynamic_cast<CRagdollBall*>(world->CreateEntity(name, at.x, at.y, at.z, EntityType::RagdollBall));
    // Leaving here keeps the doll visible, enabled and in its place when no ball could be made.
    if (!ball) {
        DebugPrintf("WARNING : %s: no ball made (the ball's entity class is not installed)\n", e->GetName());
        return;
    }
    ball->SetParent(e);
    // Ties m_ball to the new ball, which GetBall then returns to DebugDraw and to the next
    // transformation.
    ball->AttachRef(&m_ball);
    if (auto* obj = dynamic_cast<cObjEntity*>(e))
        obj->SetNodeVisibleByName("DC_Root", false);
    SetEnable(false);
    e->SetPosition(V3D(0.0f, 0.0f, 0.0f));
}

// Think, activation and damage ----------------------------------------------------------------------

bool cAIRagDoll::Think(float step) {
    BugGenerationTimer += step;
    if (cAIRagDollBugs::AlreadyMatching && !attackMode && !IsBlocking())
        RequestAttack();
    return cAIEnemy::Think(step);
}

bool cAIRagDoll::OnActivate() {
    // Goes directly to cAICharSpec, so cAIEnemy's own activation is passed over. A chase that
    // cannot start does not make the activation fail.
    if (!cAICharSpec::OnActivate())
        return false;
    if (!bIsAttacking)
        StartChase();
    return true;
}

void cAIRagDoll::DebugDraw() {
    if (CRagdollBall* ball = GetBall())
        ball->DebugRender();
    cAIEnemy::DebugDraw();
}

void cAIRagDoll::OnDamage(int damage, const char* attacker) {
    cWalkCharEntity* w = GetWalkChar();
    const char* type = w ? w->GetHitRecord().Type.c_str() : nullptr;
    // Crystal hits count without a look at who dealt them; other hits need an attacker that can
    // still be found.
    if (EnemyNameIs(type, "Crystal")) {
        cAIEnemy::OnDamage(damage, attacker);
        return;
    }
    cEntity* by = FindUsableEntity(attacker);
    if (!by)
        return;
    if (w && by->IsTypeHash(EntityType::WalkChar) && by->GetTeam() == w->GetTeam()) {
        const auto* living = dynamic_cast<const cWithLifeEntity*>(by);
        // Another doll's "Attack3" is let through even within the team, with no comparison of
        // weights.
        const bool ballAttack =
            living && EnemyNameIs(living->GetActClassName(), "RagDoll") && EnemyNameIs(EnemyChannel0(by), "Attack3");
        if (!ballAttack) {
            auto* other = dynamic_cast<cAIEnemy*>(by->GetAIChar());
            cAIAttackParamsTable* table = cAIAttackParamsTable::GetInstance();
            // A friend's blow counts only when it weighs more than the doll.
            if (!other || table->GetWeight(other) <= table->GetWeight(this))
                return;
        }
    }
    if (w) {
        const float threshold = EnemyLifeShare(w, GetEnemyParam("CrazyThresholdPercent"));
        // Kind 0 is not started again while it lasts, so repeated hits below the threshold neither
        // restore life again nor extend the state.
        if (threshold > float(w->GetLife()) && iCrazyState != 0) {
            // The life is lifted back to the threshold before the state begins, and the hit then
            // still goes to cAIEnemy.
            RestoreLife(GetEnemyParam("CrazyThresholdPercent"));
            StartSpecialStateFor(GetEnemyParam("TimeCrazyByPlayer"), 0);
        }
    }
    cAIEnemy::OnDamage(damage, attacker);
}

cAIComponent* cAIRagDoll::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    // The ordinary enemy chase names match too, so a request for the common chase yields the
    // doll's own. The parameters are cast unchecked, so under these names they must be an
    // stChaseParams.
    if (desc && *desc && parameters && cAICharStChaseRagDoll::IsClassDesc(*desc))
        return new cAICharStChaseRagDoll(GetEntity(), owner, *static_cast<const stChaseParams*>(parameters));
    return cAIEnemy::CreateState(desc, parameters, owner);
}

// The attack choice ----------------------------------------------------------------------------------

cEntity* cAIRagDoll::GetAttackTarget(void* parameters) {
    cEntity* target = cAIEnemy::GetAttackTarget(parameters);
    // The record is written only when cAIEnemy found a target.
    if (target)
        static_cast<sEnemyDoActionParams*>(parameters)->value2 = 0.7f;
    return target;
}

bool cAIRagDoll::BeginAttackTurn() {
    if (!cAIEnemy::BeginAttackTurn())
        return false;
    return StartChaseDoAction();
}

bool cAIRagDoll::StartChase() {
    if (!cAIEnemy::StartChase())
        return false;
    cEntity* target = GetTargetEntity();
    if (!target)
        return false;
    stChaseParams p;
    // The second distance is drawn anew for each chase, from 1500 to 1800. The doll's own chase is
    // entered only after cAIEnemy has started its chase successfully.
    p.Set(target, 450.0f, 1500.0f + 300.0f * float(Rand() & 0x7FFF) / 32767.0f, 1.0f, 0.7f, true);
    return EnterRequestedState(cAICharStChaseRagDoll::kDesc, &p);
}

void cAIRagDoll::EvaluateAttackChoice() {
    // Cleared first, so each early return below means that no choice is due.
    decisionPending = false;
    if (!attackMode)
        return;
    sEnemyDoActionParams* record = GetDoActionParams();
    auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15));
    // A blocked line drops the action chosen before, which lets the test below open the way for a
    // new choice.
    if (chase && !chase->IsLineClear())
        record->action = " ";
    if (!(record->action == " "))
        return;
    // No choice is made while an attack or the vomiting plays. The extra attack is tested by its
    // own name because that field can hold another action.
    if (EnemyNameIsOneOf(GetChannel0Action(), {"Attack", "Attack0", "Attack1", "Attack2", "Attack3", "Vomit"}) ||
        EnemyNameIs(GetChannel0Action(), extraAttackAction.c_str()))
        return;
    // A coin toss fills this flag; the player is not looked at. ChooseNextAction uses it to pick
    // between the near attacks and those meant for a greater distance.
    playerNotCovering = (Rand() & 1) == 0;
    decisionPending = true;
}

void cAIRagDoll::ChooseNextAction() {
    // The bug comes before any attack, and since a true answer has already reset the timer, the
    // action is forced.
    if (CanGenerateBug()) {
        Play(GetEntity(), "Vomit", true);
        return;
    }
    if (playerNotCovering)
        ChooseAttack();
    else
        ChooseAttackAgainstCover();
}

void cAIRagDoll::HandOver(cAICharStChaseDoActionEnt* state, stChaseDoActionParams& record, bool reevaluate) {
    EnemyApplyRecord(this, state, record);
    auto* enemyState = dynamic_cast<cAICharStChaseDoActEnemy*>(state);
    if (!reevaluate || !enemyState)
        return;
    // The scheduled call carries the state's pointer and runs RevaluateAttack on it at intervals
    // of 5 seconds.
    state->SetPeriodicFunctor(new CSchedFunctor1<cAIRagDoll, cAICharStChaseDoActEnemy*>(
                                  this, &cAIRagDoll::RevaluateAttack, enemyState, "cAIRagDoll::RevaluateAttack"),
                              5.0f);
}

void cAIRagDoll::ChooseAttack() {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return;
    stChaseDoActionParams record;
    state->GetParams(&record);
    record.fActAngle = kPiOver16;
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    // The parameter is a percentage and the recorded value a share: 30 becomes 0.3, and a recent
    // share of 0.4 passes. The extra attack then reaches out to 400 and is not revised later.
    if (GetEnemyParam("PlayerJumpRatioToAttack") * 0.01f < stats->GetRecentRatio(GetEnemyParam("CheckPlayerJumpTime"))) {
        Window(&record, extraAttackAction.c_str(), 0.0f, 400.0f);
        HandOver(state, record, false);
        return;
    }
    // Only 1 gives "Attack0"; other picks give "Attack".
    const int pick = RandomNoRepeat(0, 2, EnemyBehaviourKey(this));
    Window(&record, pick == 1 ? "Attack0" : "Attack", 0.0f, 200.0f);
    HandOver(state, record, true);
}

void cAIRagDoll::ChooseAttackAgainstCover() {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return;
    stChaseDoActionParams record;
    state->GetParams(&record);
    record.fActAngle = kPiOver16;
    // "Attack1" and "Attack2" need 400 to 800 units, "Attack3" 200 to 500, so these choices begin
    // where the near attacks of ChooseAttack have ended.
    switch (RandomNoRepeat(0, 3, EnemyBehaviourKey(this))) {
    case 1: Window(&record, "Attack2", 400.0f, 800.0f); break;
    case 2: Window(&record, "Attack3", 200.0f, 500.0f); break;
    default: Window(&record, "Attack1", 400.0f, 800.0f); break;
    }
    HandOver(state, record, true);
}

void cAIRagDoll::RevaluateAttack(cAICharStChaseDoActEnemy* state) {
    // An attack under way is left alone, so its range and action do not change halfway.
    if (!state || IsAttacking() || !GetPlayerEntity())
        return;
    stChaseDoActionParams record;
    state->GetParams(&record);
    if (CanGenerateBug())
        Play(GetEntity(), "Vomit", true);
    else
        record.sAction = "Attack3";
    // Opens the action range and the angle completely, so the doll can act from where it stands
    // without closing in first.
    record.fActMinDist = 0.0f;
    record.fActMaxDist = 99999.9f;
    record.fActAngle = 6.2831855f;
    ScreenPoint screen;
    float depth = 0.0f;
    // A doll off the screen gets a limit of 300, so it has to come near before it acts.
    if (!ProjectToScreen(EnemyEntityPosition(GetEntity()), &screen, &depth, true))
        record.fActMaxDist = 300.0f;
    state->SetParams(record);
}

// The chase -------------------------------------------------------------------------------------------

bool cAICharStChaseRagDoll::IsClassDesc(const char* desc) {
    return desc && (AIDescEquals(desc, kDesc) || AIEnemyChaseDesc(desc));
}

void cAICharStChaseRagDoll::PlayRelaxPose() {
    if (sWalkCharControl* control = GetControl())
        control->Str = 0.0f;
    cEntity* e = GetEntity();
    // A pose already playing is left to run; otherwise each step would start it over.
    if (EnemyNameIsOneOf(EnemyChannel0(e), {"RelaxCombat", "RelaxCombat0"}))
        return;
    Play(e, (Rand() & 1) == 0 ? "RelaxCombat" : "RelaxCombat0", false);
}

bool cAICharStChaseRagDoll::ChaseStep() {
    // The common enemy chase has the first say, and strafing and posing happen only when it leaves
    // the step unused.
    if (cAICharStChaseEnemy::ChaseStep())
        return true;
    cAIChar* ai = GetAI();
    strafeTimer += ai ? ai->GetStep() : 0.0f;
    if (strafeTimer > strafePeriod) {
        strafeTimer = 0.0f;
        // One draw in four means no strafing until the next change; otherwise a free side is
        // sought, given the current one.
        strafeSide = (Rand() & 3) == 0 ? AI_SIDE_NONE : EnemyFreeStrafeSide(ai, strafeSide);
    }
    if (strafeSide == AI_SIDE_RIGHT || strafeSide == AI_SIDE_LEFT) {
        if (EnemyTryStrafe(this, strafeSide, 200.0f))
            return true;
        // Blocked: a new side within a second.
        strafeSide = AI_SIDE_NONE;
        strafeTimer = RandRange(4.0f, 5.0f);
    } else if (strafeSide != AI_SIDE_NONE) {
        // A side other than left, right or none uses up the step without movement or pose.
        return true;
    }
    PlayRelaxPose();
    return true;
}

// The ball --------------------------------------------------------------------------------------------

CRagdollBall::CRagdollBall(const char* name, float x, float y, float z) : CSphereMissileEntity(name, x, y, z) {
    LoadModel(kModel, 1, 1, 1, 1, 0);
    // The same radius that IsBallSpaceFree tests with; change both together, or the ball may be
    // made where it does not fit.
    m_sphereRadius = 150.0f;
    m_colorToIgnore = 3;
    m_bOrientToDir = false;
    SetLife(500);
    // Settling is considered only beyond this many rebounds, so in practice the ball goes on
    // bouncing.
    m_reboundLimit = 999999;
    cWithLifeEntity::SetMass(20.0f);
    bouncesSinceSteer = 0;
    m_spinAxis = 1;
    m_gravityAcc = V3D(0.0f, -2000.0f, 0.0f);
    m_restitution = 1.0f;
    m_velocity = V3D();
    m_spinFactor = 0.002f;
}

CRagdollBall::~CRagdollBall() { EnemyRemoveScheduledCalls(this); }

cEntity* MakeRagdollBall(const char* name, float x, float y, float z) { return new CRagdollBall(name, x, y, z); }

// Must run before the first BallTransform, which otherwise gets no ball from the world.
void InstallRagdollBallClass() { cWorld::RegisterEntityClass(EntityType::RagdollBall, &MakeRagdollBall); }

bool CRagdollBall::AccessBool(const char* name, bool* value, bool set) {
    return cWithLifeEntity::AccessBool(name, value, set);
}

int CRagdollBall::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    return cObjEntity::CallFunction(name, args, state);
}

void CRagdollBall::UpdateTimers(float step) {
    if (!m_bEnabled)
        return;
    // A long frame is cut to a fifteenth of a second: 0.2 becomes about 0.067, which limits how
    // far the ball travels between two collision tests.
    const float dt = std::fmin(step, 1.0f / 15.0f);
    // A step of nothing moves nothing and queues no bounce (the bounce divides by it).
    if (!(dt > 0.0f))
        return;
    m_forces.PushPoint(m_gravityAcc * m_mass);
    // The sum also holds the forces queued by the last bounce, so this is where that bounce turns
    // into movement.
    m_acceleration = m_forces.Sum() * (1.0f / m_mass);
    m_velocity.Add(m_acceleration * dt);
    if (m_velocity.LengthSq() > kMaxSpeed * kMaxSpeed)
        m_velocity = m_velocity.Normalized() * kMaxSpeed;
    V3D H, N;
    const bool hit = TestCollision(dt, &H, &N);
    if (hit) {
        ++m_reboundCounter;
        // Moves the ball off the contact by 150.075 units along the normal, a trace more than its
        // radius, so it does not start the next step touching.
        cEntity::SetPosition(H + N * (m_sphereRadius * 1.0005f));
        if (m_reboundCounter > m_reboundLimit && TrySettle())
            return;
    } else {
        V3D p;
        GetPosition(&p);
        cEntity::SetPosition(p + m_velocity * dt);
    }
    // The forces of this step are spent. They are freed before the bounce queues its own, which
    // have to survive until the next step.
    while (m_forces.GetHead())
        m_forces.FreeFirst();
    if (hit && m_bCanRebound) {
        // Two bounces pass and the third steers at the player. Steering empties the force list, so
        // it has to come before the two pushes below.
        if (++bouncesSinceSteer > 2) {
            SteerAtPlayer();
            bouncesSinceSteer = 0;
        }
        // On flat ground this cancels the gravity of the next step: 20 times 2000 upward against
        // the same downward.
        m_forces.PushPoint(N * (m_gravityAcc.Length() * m_mass));
        const V3D r = ReflectDirection(m_velocity, N);
        // Dividing by dt makes a force that restores the speed within one step of equal length.
        // Speed 1000, mass 20 and dt 0.02 give about 999500, and the next step turns that into
        // 999.5.
        m_forces.PushPoint(r * (m_velocity.Length() * m_restitution * m_mass / dt * 0.9995003f));
        // The queued force now carries the whole rebound; keeping the old velocity would add it on
        // top.
        m_velocity = V3D();
    }
    TurnStep(dt);
    // Passes on the shortened step, and goes to cWithLifeEntity directly because the movement has
    // already been done here.
    cWithLifeEntity::UpdateTimers(dt);
}

void CRagdollBall::SteerAtPlayer() {
    const cWorld* world = GetWorld();
    cEntity* player = world ? world->FindEntity("Kestrel") : nullptr;
    if (!player)
        return;
    V3D at, target;
    GetPosition(&at);
    player->GetPosition(&target);
    m_dirVector = target - at;
    // Forces are dropped only once the player has been found; without one the bounce goes on
    // unchanged.
    while (m_forces.GetHead())
        m_forces.FreeFirst();
    const V3D n = m_dirVector.Normalized();
    const V3D& v = m_velocity;
    // On x and z the present velocity is subtracted, so sideways drift is corrected, while y aims
    // without regard to it. With n.x 1 and v.x 500 the x force is 50 million.
    m_forces.PushPoint(V3D((1500.0f * n.x - v.x) * 50000.0f, 1500.0f * n.y * 50000.0f, (1500.0f * n.z - v.z) * 50000.0f));
}

bool CRagdollBall::TestCollision(float dt, V3D* point, V3D* normal) {
    V3D P;
    GetPosition(&P);
    const V3D M = P + m_velocity * dt;
    m_dirVector = M - P;
    const V3D& mv = m_dirVector;
    V3D ang(-std::atan2(-mv.y, std::sqrt(mv.x * mv.x + mv.z * mv.z)), -std::atan2(mv.z, mv.x) - 1.57f, 0.0f);
    V3DWrapAngles(&m_dirAng, ang);
    const V3D u = m_velocity.Normalized();
    // The line starts one radius behind the centre and ends one radius beyond the next position,
    // so it covers the ball's back and front as well as its path.
    const V3D A = P - u * m_sphereRadius;
    const V3D E = M + u * m_sphereRadius;
    sPhysicsLineHit hit{};
    // The level is tested first, and a hit there ends the search, so no entity is struck in the
    // same step.
    if (WorldLine3DPhysicsTest(A, E, point, &hit, false, 6)) {
        *normal = hit.plane.XYZ();
        sWorldServices& s = WorldServices();
        const char* surface = s.surfaceName ? s.surfaceName(hit.material) : nullptr;
        NotifyHit(*point, *normal, nullptr, surface ? surface : "NONE");
        return true;
    }
    if (m_colorToIgnore == -1)
        return false;
    cWorld* world = GetWorld();
    cEntity* found = nullptr;
    const V3D half(m_sphereRadius, m_sphereRadius, m_sphereRadius);
    if (!world || !world->FindEntitiesInBox(this, 0xF11u, M, half, &found, true) || !found)
        return false;
    *point = M;
    *normal = u;
    const bool walker = found->IsTypeHash(EntityType::WalkChar);
    if (walker) {
        // The normal points from the walker to the ball, so the ball bounces away from it. While
        // animHeldByRagdoll is set on its controller, the direction of travel is kept instead.
        cActCtrl* ctrl = GetEntityActCtrl(found);
        if (!ctrl || !ctrl->animHeldByRagdoll)
            *normal = (P - EnemyEntityPosition(found)).Normalized();
        // The point and normal have been written by now although no hit is reported, so callers
        // must go by the return value.
        if (found->GetTeam() == m_colorToIgnore)
            return false;
    }
    // A refused stamp means neither damage nor a bounce for this contact.
    if (!StampEntityHit(world->GetTimer().GetTime()))
        return false;
    NotifyHit(*point, *normal, found, "");
    return true;
}

void CRagdollBall::NotifyHit(const V3D& point, const V3D& normal, cEntity* entity, const char* surface) {
    // Damage needs a struck entity, while the effect runs for hits on the level too.
    if (entity) {
        cPy_Function damage;
        if (damage.SetFunc("RagDoll.DoBallDamage")) {
            damage.PushObject(this);
            damage.PushObject(entity);
            damage.Call(true);
        }
    }
    cPy_Function fx;
    if (fx.SetFunc("RagDoll.HitBallFX")) {
        fx.PushObject(this);
        // The script receives the point and then the normal, three numbers each; the order is part
        // of the agreement with "RagDoll.HitBallFX".
        for (float f : {point.x, point.y, point.z, normal.x, normal.y, normal.z})
            fx.PushFloat(f);
        fx.Call(true);
    }
    CSphereMissileEntity::NotifyHit(point, normal, entity, surface);
}

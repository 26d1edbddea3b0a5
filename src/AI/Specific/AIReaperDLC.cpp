/*
 * Runs the later reaper on top of cAIEnemyDLC: activation leads into a chase, and the chase
 * alternates side steps with a single attack or a close counter. StartChase asks for the chase
 * state by descriptor and CreateState builds it. EvaluateAttackChoice raises decisionPending when
 * nothing is waiting or playing, and ChooseAttack writes the attack into the running chase
 * do-action. The side steps themselves are left to the inherited StrafeStep, fed from one constant
 * row.
 */
#include "AI/Specific/AIReaperDLC.h"

#include "AI/Generic/AIState.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AITeamManager.h"
#include "Global/Math/Random.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cfloat>

namespace {

// The same four numbers that cAICharStChaseReaper::ChaseStep uses in its own strafe code, so a
// change to one reaper's strafe does not reach the other.
const sEnemyStrafeRow kReaperStrafe = {200.0f, 1.0f, 2.8f, 3.0f};

} // namespace

cAIReaperDLC::cAIReaperDLC(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemyDLC(entity, creator, behaviourName) {
    // The single space means "no action chosen" and is compared literally in EvaluateAttackChoice;
    // an empty string would not match it.
    GetDoActionParams()->action = " ";
    bInvulnerableToFairy = true;
    bInvulnerableToBerserkFairy = true;
}

cAIReaperDLC::~cAIReaperDLC() { EnemyRemoveScheduledCalls(this); }

bool cAIReaperDLC::AccessInt(const char* name, int* value, bool set) {
    if (!EnemyNameIs(name, "iColor"))
        return cAIEnemyDLC::AccessInt(name, value, set);
    if (set)
        iColor = *value;
    else
        *value = iColor;
    return true;
}

bool cAIReaperDLC::OnActivate() {
    const bool activated = cAIChar::OnActivate();
    // An attack already under way is left alone; a chase that fails to start does not change the
    // activation result.
    if (activated && !bIsAttacking)
        StartChase();
    return activated;
}

float cAIReaperDLC::GetPathRadius() const {
    const cWalkCharEntity* w = GetWalkChar();
    // A body radius of 40 gives 740; without a walk character the result is 700.
    return (w ? w->GetRadius() : 0.0f) + 700.0f;
}

cAIComponent* cAIReaperDLC::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    // The descriptor is the sole guide to what the void pointer holds, so a matching request must
    // carry stChaseParams. Names accepted by IsChainDesc are served here as well.
    if (desc && *desc && parameters && cAICharStChaseReaperDLC::IsClassDesc(*desc))
        return new cAICharStChaseReaperDLC(GetEntity(), owner, *static_cast<const stChaseParams*>(parameters));
    return cAIEnemyDLC::CreateState(desc, parameters, owner);
}

bool cAIReaperDLC::StartChase() {
    if (!cAIEnemyDLC::StartChase())
        return false;
    cEntity* target = GetTargetEntity();
    if (!target)
        return false;
    // From its first chase on it passes through other bodies.
    if (cWalkCharEntity* w = GetWalkChar())
        w->SetGhostTime(FLT_MAX);
    stChaseParams p;
    // The random share lies between 0 and 1, so this argument falls between 700 and 1200.
    p.Set(target, 400.0f, 700.0f + float(Rand() & 0x7FFF) / 32767.0f * 500.0f, 1.0f, 3.0f, true);
    return EnterRequestedState(cAICharStChaseReaperDLC::kDesc, &p);
}

// A non-zero iColor short-circuits the test, so the base class's conditions are not even asked.
bool cAIReaperDLC::CanAttackNow() { return iColor != 0 || cAIEnemyDLC::CanAttackNow(); }

bool cAIReaperDLC::BeginAttackTurn() {
    if (!cAIEnemyDLC::BeginAttackTurn())
        return false;
    // Half of the turns start the attack at once.
    return (Rand() & 1) && StartChaseDoAction();
}

bool cAIReaperDLC::OnChaseThink(cAIComponent* state) {
    auto* chase = dynamic_cast<cAICharStChase*>(state);
    if (!chase)
        return false;
    cEntity* target = chase->GetTargetEntity();
    const cWalkCharEntity* self = GetWalkChar();
    if (!target || !self || !candidate || bIsAttacking || chase->GetStatus() != AI_STATUS_ACTIVE)
        return true;
    // With a clear line the counter needs the chase target nearer than 200 and more than 3 seconds
    // since the last attack stamp; a blocked line goes straight to the radius test. The distance
    // here is to the chase target, not to the player.
    if (chase->IsLineClear() &&
        !(EnemyDistanceSq(target, self) < 40000.0f && GetWorldTime() - fLastAttackTimeStamp > 3.0f))
        return true;
    if (!(GetDistanceTo(target) < 4.0f * self->GetRadius()) || cAITeamManager::GetInstance()->IsStopped())
        return true;
    PlayAction("Attackb");
    RequestAttack();
    return false;
}

void cAIReaperDLC::EvaluateAttackChoice() {
    // Cleared first, so every early return below leaves no decision pending.
    decisionPending = false;
    if (!attackMode)
        return;
    sEnemyDoActionParams* record = GetDoActionParams();
    auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15));
    if (chase && !chase->IsLineClear())
        record->action = " ";
    if (!(record->action == " "))
        return;
    if (EnemyNameIsOneOf(GetChannel0Action(), {"Attack", "Attackb"}))
        return;
    playerNotCovering = true;
    decisionPending = true;
}

void cAIReaperDLC::ChooseAttack() {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return;
    stChaseDoActionParams record;
    // The record starts from the running state's own values, and the row is then written over
    // them.
    state->GetParams(&record);
    sEnemyAttackRow row;
    row.action = "Attack";
    row.minimum = 200.0f;
    row.maximum = 500.0f;
    row.setVertical = false;
    row.setApproach = false;
    EnemyAttackRow(&record, row);
    record.bActionStopped = true;
    EnemyApplyRecord(this, state, record);
}

// The chase: the plain chase step, then the wide side steps round the target.
cAICharStChaseReaperDLC::cAICharStChaseReaperDLC(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
    : cAICharStChaseEnemyDLC(entity, creator, params) {
    // These fields belong to the base class, so they are assigned here, after its constructor has
    // run.
    strafeSide = 0;
    strafePeriod = 4.0f;
    strafeTimer = 4.0f;
}

bool cAICharStChaseReaperDLC::ChaseStep() {
    cAICharStChase::ChaseStep();
    sWalkCharControl* control = GetControl();
    cAIChar* ai = GetAI();
    const bool doAction = ai && ai->FindSubComponent("DO ACTION ENT CHAR", false, AI_STATUS_ACTIVE);
    if (doAction || EnemyNameIsOneOf(EnemyChannel0(GetEntity()), {"StrLeftEnd", "StrRightEnd", "StrUpEnd",
                                                                   "StrDownEnd", "WalkEnd", "RunEnd", "BackEnd"})) {
        if (control)
            control->Str = 0.0f;
        return true;
    }
    // In other move modes the strafe value stays as the plain chase step left it.
    if (m_moveMode != 0)
        return true;
    StrafeStep(kReaperStrafe);
    return true;
}

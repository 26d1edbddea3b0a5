/*
 * Runs an enemy that chases its target, strafes between attacks and hits back at close range.
 * Activation starts the chase, which CreateState builds as the class's own chase state, and that
 * state's ChaseStep writes the sideways motion into the walk control. EvaluateAttackChoice decides
 * whether a new attack may be picked, and ChooseAttack then fills in the record of the running
 * chase do-action. OnChaseThink can cut in with the counter-attack while the chase is active.
 */
#include "AI/Specific/AIReaper.h"

#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIState.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActCtrl.h"
#include "Global/Math/Random.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cfloat>
#include <cstring>

namespace {

} // namespace

cAIReaper::cAIReaper(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    // A single space stands for "no action chosen"; EvaluateAttackChoice goes on to a decision
    // just when it finds this value.
    GetDoActionParams()->action = " ";
    bInvulnerableToFairy = true;
    bInvulnerableToBerserkFairy = true;
}

cAIReaper::~cAIReaper() { EnemyRemoveScheduledCalls(this); }

bool cAIReaper::AccessInt(const char* name, int* value, bool set) {
    if (!EnemyNameIs(name, "iColor"))
        return cAIEnemy::AccessInt(name, value, set);
    if (set)
        iColor = *value;
    else
        *value = iColor;
    return true;
}

bool cAIReaper::OnActivate() {
    // Calls the cAIChar version by name, so an activation step in cAIEnemy would not run here. The
    // result reports the activation, not whether the chase started.
    const bool activated = cAIChar::OnActivate();
    if (activated && !bIsAttacking)
        StartChase();
    return activated;
}

float cAIReaper::GetChaseRange() const {
    const cWalkCharEntity* w = GetWalkChar();
    return (w ? w->GetRadius() : 0.0f) + 700.0f;
}

cAIComponent* cAIReaper::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    // The void pointer is cast on the strength of the descriptor alone, so whoever asks for a
    // chase must pass stChaseParams. IsClassDesc also accepts the names AIEnemyChaseDesc knows, so
    // those requests get the reaper's chase too.
    if (desc && *desc && parameters && cAICharStChaseReaper::IsClassDesc(*desc))
        return new cAICharStChaseReaper(GetEntity(), owner, *static_cast<const stChaseParams*>(parameters));
    return cAIEnemy::CreateState(desc, parameters, owner);
}

bool cAIReaper::StartChase() {
    if (!cAIEnemy::StartChase())
        return false;
    cEntity* target = GetTargetEntity();
    if (!target)
        return false;
    // From its first chase on it moves without collision.
    if (cWalkCharEntity* w = GetWalkChar())
        w->SetGhostTime(FLT_MAX);
    stChaseParams p;
    // The masked draw runs from 0 to 32767, which makes this argument 700 to 1200; a draw of 16384
    // gives about 950.
    p.Set(target, 400.0f, 700.0f + float(Rand() & 0x7FFF) / 32767.0f * 500.0f, 1.0f, 3.0f, true);
    return EnterRequestedState(cAICharStChaseReaper::kDesc, &p);
}

bool cAIReaper::CanAttackNow() { return iColor != 0 || cAIEnemy::CanAttackNow(); }

bool cAIReaper::BeginAttackTurn() {
    if (!cAIEnemy::BeginAttackTurn())
        return false;
    // Half of the turns start the attack at once.
    if (Rand() & 1)
        return StartChaseDoAction();
    return false;
}

bool cAIReaper::OnChaseThink(cAIComponent* state) {
    auto* chase = dynamic_cast<cAICharStChase*>(state);
    if (!chase)
        return false;
    cEntity* target = chase->GetTargetEntity();
    const cWalkCharEntity* self = GetWalkChar();
    cEntity* player = GetPlayerEntity();
    // From here on true means no counter-attack was thrown; false is kept for a foreign state and
    // for the counter itself.
    if (!target || !self || !candidate || bIsAttacking || chase->GetStatus() != AI_STATUS_ACTIVE)
        return true;
    // A clear line adds two conditions: the player nearer than 200 (40000 is its square) and over
    // 3 seconds since the last attack stamp. A blocked line skips both.
    if (chase->IsLineClear()) {
        V3D a, b;
        self->GetPosition(&a);
        if (player)
            player->GetPosition(&b);
        const V3D d = b - a;
        if (!player || !(d.x * d.x + d.y * d.y + d.z * d.z < 40000.0f) ||
            !(GetWorldTime() - fLastAttackTimeStamp > 3.0f))
            return true;
    }
    if (!(GetDistanceTo(target) < 4.0f * self->GetRadius()) || cAITeamManager::GetInstance()->IsStopped())
        return true;
    PlayAction("Attackb");
    RequestAttack();
    return false;
}

void cAIReaper::EvaluateAttackChoice() {
    decisionPending = false;
    if (!attackMode)
        return;
    sEnemyDoActionParams* record = GetDoActionParams();
    auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15));
    // A blocked line drops the waiting action, so a fresh choice becomes possible below.
    if (chase && !chase->IsLineClear())
        record->action = " ";
    if (!(record->action == " "))
        return;
    if (EnemyNameIsOneOf(GetChannel0Action(), {"Attack", "Attackb"}))
        return;
    playerNotCovering = true;
    decisionPending = true;
}

void cAIReaper::ChooseAttack() {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return;
    RandomNoRepeat(0, 1, EnemyBehaviourKey(this));
    stChaseDoActionParams record;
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

// The chase: the plain chase step, then the full-speed strafe round the player.
bool cAICharStChaseReaper::ChaseStep() {
    // The base result is ignored: the strafe below runs whatever it was.
    cAICharStChase::ChaseStep();
    sWalkCharControl* control = GetControl();
    const char* action = EnemyChannel0(GetEntity());
    cAIChar* ai = GetAI();
    const bool doAction = ai && ai->FindSubComponent("DO ACTION ENT CHAR", false, AI_STATUS_ACTIVE);
    if (doAction || (IsEndAnim(action) && IsStrafeAnim(action))) {
        if (control)
            control->Str = 0.0f;
        return true;
    }
    if (m_moveMode != 0)
        return true;
    redrawTimer += Step();
    // Timer and period both start at 4, so the first step of positive length already looks for a
    // side.
    if (redrawTimer > redrawPeriod) {
        redrawTimer = 0.0f;
        if (auto* specialised = dynamic_cast<cAICharSpec*>(ai))
            strafeMode = specialised->FindFreeDirection(200.0f, strafeMode);
    }
    float side = 0.0f;
    if (strafeMode == AI_SIDE_RIGHT || strafeMode == AI_SIDE_LEFT) {
        const bool right = strafeMode == AI_SIDE_RIGHT;
        // The room is tested again on every step, because a side that was free at the draw can
        // close before the next one.
        if (right ? IsRightClear(200.0f) : IsLeftClear(200.0f)) {
            side = right ? 1.0f : -1.0f;
        } else {
            strafeMode = AI_SIDE_NONE;
            // Restarting near 3 instead of 0 brings the next draw after about 1 to 1.2 seconds
            // rather than 4.
            redrawTimer = RandRange(2.8f, 3.0f);
        }
    } else {
        strafeMode = AI_SIDE_NONE;
    }
    if (control)
        control->Str = side;
    return true;
}

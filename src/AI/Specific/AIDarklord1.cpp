/*
 * Drives a boss whose fight turns on a charge. Starting a chase may play "Charge" under
 * invulnerability; the script call OnAfterCharge then ends that protection and raises the charged
 * flag, which switches the attack rows to their "b" actions until an attack finishes late enough
 * to drop it. Cooldowns are named time stamps in the shared statistics manager, so the names used
 * when setting and when reading a stamp must agree. The chase state at the end fills the steps the
 * base chase leaves free with strafes, poses and side dashes.
 */
#include "AI/Specific/AIDarklord1.h"

#include "AI/Generic/AIState.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "Actions/ActCtrl.h"
#include "Global/Math/Random.h"
#include "Global/Script/ScriptHooks.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cstring>

namespace {

bool Has(const char* a, const char* part) { return EnemyNameContains(a, part); }

// Returns false for a null entity, one that is not a walking character, or one without an action
// controller, so callers may pass an unchecked pointer.
bool Play(cEntity* e, const char* action, bool forced) {
    auto* w = dynamic_cast<cWalkCharEntity*>(e);
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    return ctrl && ctrl->PlayAction(action, forced, 1.0f);
}

cAIStatisticsManager* Stats() { return cAIStatisticsManager::GetInstance(); }

float Since(const char* stamp) { return GetWorldTime() - Stats()->GetTimeStamp(stamp); }

} // namespace

cAIDarklord1::cAIDarklord1(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    // A single space means "no action chosen". EvaluateAttackChoice compares with exactly this
    // string, so an empty one would not count.
    GetDoActionParams()->action = " ";
    bInvulnerableToFairy = true;
    bInvulnerableToBerserkFairy = true;
    extraAttackAction = "AttackAir";
    // Stamped at creation, so the first charge also has to wait for MinTimeBetweenCharges.
    Stats()->SetTimeStamp("Darklord1LastCharge");
}

// Script methods -------------------------------------------------------------------------------------------

int cAIDarklord1::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    // The last branch below handles OnAfterCharge by elimination, so a name added to this list
    // needs its own branch before it.
    if (!EnemyNameIsOneOf(name, {"OnAfterBlock", "CreateHitWindow", "OnAfterCharge"}))
        return cAIEnemy::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    if (!in.Match(""))
        return cAIEnemy::CallFunction(name, args, state);
    if (EnemyNameIs(name, "OnAfterBlock")) {
        if (CanDash())
            Play(GetEntity(), "DashFront", true);
    } else if (EnemyNameIs(name, "CreateHitWindow")) {
        hitPauseStamp = GetWorldTime();
    } else {
        if (cWalkCharEntity* w = GetWalkChar())
            w->SetInvulnerable(false);
        Stats()->SetTimeStamp("Darklord1ChargedInit");
        charged = true;
        RequestAttack();
    }
    return 0;
}

// Activation, damage and the think step ---------------------------------------------------------------------

bool cAIDarklord1::OnActivate() {
    lastTauntTime = GetWorldTime();
    // Calls the cAIChar version directly, not cAIEnemy's; the rest of this method does the enemy
    // setup itself.
    if (!cAIChar::OnActivate())
        return false;
    if (!bIsAttacking)
        StartChase();
    EnemyCallScript("AIEnemy.Say", "Lycan_Dark_Lord_Human_Taunt_0");
    SetBossName(EntityName());
    // Starts the wait of 5 that TryForwardDash checks before its first dash.
    Stats()->SetTimeStamp("PlayerAttackedByDarklord1");
    bInvulnerableToFairy = true;
    SetupDarkFairyValues();
    return true;
}

void cAIDarklord1::OnDamage(int damage, const char* attacker) {
    cWalkCharEntity* w = GetWalkChar();
    // A crystal hit only plays a reaction. Returning here keeps it from the base damage handling.
    if (w && EnemyNameIs(w->GetHitRecord().Type.c_str(), "Crystal")) {
        PlayHitReaction(0, 3);
        return;
    }
    cAIEnemy::OnDamage(damage, attacker);
}

bool cAIDarklord1::Think(float step) {
    const bool result = cAIEnemy::Think(step);
    cWalkCharEntity* w = GetWalkChar();
    // The protection lasts exactly as long as the charge plays, also when it is cut short.
    if (w && w->IsInvulnerable() && !EnemyNameIs(GetChannel0Action(), "Charge"))
        w->SetInvulnerable(false);
    TryForwardDash();
    return result;
}

// A dash that closes distance on a far player. It has its own timer and does not go through
// CanDash, so MinTimeBetweenDashes neither delays it nor is restarted by it.
void cAIDarklord1::TryForwardDash() {
    if (!attackMode || !(Since("PlayerAttackedByDarklord1") > 5.0f))
        return;
    cEntity* player = GetPlayerEntity();
    // The limit is 400 squared: at distance 500 the value is 250000 and the dash may start, at
    // exactly 400 it may not.
    if (!player || !(EnemyDistanceSq(GetEntity(), player) > 160000.0f))
        return;
    const char* a = GetChannel0Action();
    if (EnemyNameIs(a, "Charge") || Has(a, "HitHard") || Has(a, "Dash") || Has(a, "Attack"))
        return;
    Play(GetEntity(), "DashFront2", false);
    // Stamped whether or not the action started, so a refused dash is not retried on the next
    // step.
    Stats()->SetTimeStamp("PlayerAttackedByDarklord1");
}

cAIComponent* cAIDarklord1::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    // The cast is unchecked: whoever asks for this state must pass stChaseParams. Null parameters
    // fall through to the base.
    if (desc && *desc && parameters && cAICharStChaseDarklord1::IsClassDesc(*desc))
        return new cAICharStChaseDarklord1(GetEntity(), owner, *static_cast<const stChaseParams*>(parameters));
    return cAIEnemy::CreateState(desc, parameters, owner);
}

// Charge and dashes ----------------------------------------------------------------------------------------

bool cAIDarklord1::CanCharge() {
    if (charged || bIsCrazy || Has(GetChannel0Action(), "Hit"))
        return false;
    return Since("Darklord1LastCharge") > GetEnemyParam("MinTimeBetweenCharges");
}

// Not a pure query: a true result restarts the dash cooldown, so ask only when a dash will follow
// at once.
bool cAIDarklord1::CanDash() {
    const char* a = GetChannel0Action();
    if (EnemyNameIs(a, "Charge") || (extraAttackAction.c_str() && EnemyNameIs(a, extraAttackAction.c_str())) ||
        Has(a, "HitHard"))
        return false;
    if (!(Since("Darklord1LastDash") > GetEnemyParam("MinTimeBetweenDashes")))
        return false;
    Stats()->SetTimeStamp("Darklord1LastDash");
    return true;
}

bool cAIDarklord1::Dodge(int sector, float time, int dodgeValue) {
    (void)time;
    const char* a = GetChannel0Action();
    if (EnemyNameIsOneOf(a, {"DodgeBack", "DodgeLeft", "DodgeRight", "DashLeft", "DashRight", "Charge"}) ||
        (extraAttackAction.c_str() && EnemyNameIs(a, extraAttackAction.c_str())) || Has(a, "Attack"))
        return false;
    // The side is settled first, so the cooldown is spent only on a left or right move. While it
    // runs, the plain dodge is played instead.
    switch (MoveForHitReaction(300.0f, sector, dodgeValue)) {
    case AI_SIDE_RIGHT: return Play(GetEntity(), CanDash() ? "DashRight" : "DodgeRight", false);
    case AI_SIDE_LEFT: return Play(GetEntity(), CanDash() ? "DashLeft" : "DodgeLeft", false);
    case AI_SIDE_BACK: return Play(GetEntity(), "DodgeBack", false);
    default: return false;
    }
}

bool cAIDarklord1::StartChase() {
    if (!cAIEnemy::StartChase())
        return false;
    cEntity* target = GetTargetEntity();
    if (!target)
        return false;
    if (CanCharge() && !IsBlocking()) {
        if (cWalkCharEntity* w = GetWalkChar())
            w->SetInvulnerable(true);
        Play(GetEntity(), "Charge", true);
    }
    stChaseParams p;
    // The mask keeps the random number within 0 to 32767, so the third argument lies between 400
    // and 800; a draw of 16384 gives about 600.
    p.Set(target, 200.0f, 400.0f + 400.0f * (float(Rand() & 0x7FFF) / 32767.0f), 1.0f, 3.0f, true);
    return EnterRequestedState(cAICharStChaseDarklord1::kDesc, &p);
}

void cAIDarklord1::OnAttackDone() {
    // Checked only when an attack ends, so the charged state can outlast MaxTimeCharged: with a
    // limit of 10 and attacks ending at 9 and 12, it drops at 12. The charge cooldown counts from
    // that moment.
    if (charged && Since("Darklord1ChargedInit") > GetEnemyParam("MaxTimeCharged")) {
        charged = false;
        EnemyCallScript("Darklord1.EndChargeFX", EntityName());
        Stats()->SetTimeStamp("Darklord1LastCharge");
    }
    cAIEnemy::OnAttackDone();
}

// Attack choice --------------------------------------------------------------------------------------------

void cAIDarklord1::EvaluateAttackChoice() {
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
    const char* a = GetChannel0Action();
    if (EnemyNameIsOneOf(a, {"Attack", "Attack1", "Attack2", "Attackb", "Attack1b", "Attack2b", "BlockAttack"}) ||
        (extraAttackAction.c_str() && EnemyNameIs(a, extraAttackAction.c_str())))
        return;
    decisionPending = true;
    playerNotCovering = (Rand() & 1) != 0;
    // Overrides the coin toss once blockTime passes 2.
    if (Stats()->blockTime > 2.0f)
        playerNotCovering = false;
}

void cAIDarklord1::WriteRow(const char* action, float maximum) {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return;
    // Starts from the state's current parameters, so whatever the row does not change is kept when
    // the record is applied.
    stChaseDoActionParams record;
    state->GetParams(&record);
    sEnemyAttackRow row;
    row.action = action;
    row.minimum = 0.0f;
    row.maximum = maximum;
    row.setVertical = false;
    row.setApproach = false;
    EnemyAttackRow(&record, row);
    EnemyApplyRecord(this, state, record);
}

void cAIDarklord1::ChooseAttack() {
    if (!EnemyChaseDoAction(this))
        return;
    if (RandomNoRepeat(0, 2, EnemyBehaviourKey(this)) == 1)
        WriteRow(charged ? "Attack2b" : "Attack2", 250.0f);
    else
        WriteRow(charged ? "Attack1b" : "Attack1", 150.0f);
}

void cAIDarklord1::ChooseAttackAgainstCover() {
    if (!EnemyChaseDoAction(this))
        return;
    (void)RandomNoRepeat(0, 1, EnemyBehaviourKey(this));
    WriteRow(charged ? "Attackb" : "Attack", 400.0f);
}

// The action chase starts only if the base accepts the turn.
bool cAIDarklord1::BeginAttackTurn() { return cAIEnemy::BeginAttackTurn() && StartChaseDoAction(); }

// The chase ------------------------------------------------------------------------------------------------

bool cAICharStChaseDarklord1::ChaseStep() {
    // The enemy step has taken over: an action runs or the chase moves.
    cAIChar* ai = GetAI();
    if (cAICharStChaseEnemy::ChaseStep() || !ai)
        return true;
    strafeTimer += ai->GetStep();
    if (strafeTimer > strafePeriod) {
        strafeTimer = 0.0f;
        // About half the time no side is picked, and the boss poses instead until the next period.
        strafeSide = (Rand() & 1) ? EnemyFreeStrafeSide(ai, strafeSide) : AI_SIDE_NONE;
    }
    if (strafeSide == AI_SIDE_RIGHT || strafeSide == AI_SIDE_LEFT) {
        if (EnemyTryStrafe(this, strafeSide, 200.0f))
            return true;
        strafeSide = AI_SIDE_NONE;
        // Starting the timer above zero shortens the wait for a new side after a failed strafe.
        strafeTimer = RandRange(0.5f, 1.0f);
    }
    PlayPose();
    return true;
}

void cAICharStChaseDarklord1::PlayPose() {
    if (sWalkCharControl* control = GetControl())
        control->Str = 0.0f;
    cWalkCharEntity* w = GetWalkChar();
    const char* a = EnemyChannel0(w);
    // Without this check a running pose or dash could be replaced on each step.
    if (EnemyNameIsOneOf(a, {"RelaxCombat", "RelaxCombat0", "DashLeft", "DashRight", "Charge"}))
        return;
    switch (Rand() % 4) {
    case 0: Play(w, "RelaxCombat", false); break;
    case 1: Play(w, "RelaxCombat0", false); break;
    // Side dashes need 300 of clear room, otherwise a pose is played. They leave the CanDash
    // cooldown untouched.
    case 2: Play(w, IsLeftClear(300.0f) ? "DashLeft" : "RelaxCombat0", false); break;
    default: Play(w, IsRightClear(300.0f) ? "DashRight" : "RelaxCombat", false); break;
    }
}

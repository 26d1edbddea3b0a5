/*
 * Runs a boss-like enemy that picks among close, air, wheel, block-breaking and catching attacks
 * and goes through an invulnerable crazy phase when its life runs low. EvaluateAttackChoice opens
 * a decision, ChooseNextAction ranks the options, and the chosen row is written into the running
 * chase do-action. Think and OnChaseDoActionThink then watch the playing action and call a script
 * to deal the damage, with damageArmed shared between them and the choice. Scripts come back in
 * through CallFunction, mainly to end the crazy phase or to mark the stages of a catch.
 */
#include "AI/Specific/AIScarecrow.h"

#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActChannelEvents.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Global/Math/Random.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cctype>
#include <cmath>
#include <initializer_list>
#include <cstring>
#include <string>

namespace {

// Compares without regard to case; a null on either side counts as different.
bool SameLetters(const char* a, const char* b) {
    if (!a || !b)
        return false;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // The loop stops at the shorter text's end, so this is true only if both ended together:
    // "Whip" against "WhipSc" compares a null with 'S' and fails.
    return *a == *b;
}

bool ContainsAny(const char* text, std::initializer_list<const char*> parts) {
    for (const char* p : parts)
        if (EnemyNameContains(text, p))
            return true;
    return false;
}

// Does nothing when the script function cannot be set. The push order is the argument order the
// script sees.
void CallWithTwoNames(const char* function, const char* first, const char* second) {
    cPy_Function f;
    if (!f.SetFunc(function))
        return;
    f.PushString(first);
    f.PushString(second);
    f.Call(false);
}

// One row of the do-action record: distance a..b for the chase and the action,
// the name, and the approach flag (-1 leaves it).
struct sRow {
    const char* action;
    float maximum;
    int approach;
};

// ChooseAttack copies this row and replaces the name with extraAttackAction, so the distance and
// the approach flag are what count here.
const sRow kAirRow = {"AttackAir", 200.0f, 1};
// Indexed by the draw in ChooseAttack; adding or removing a row means changing the bounds there
// too.
const sRow kCloseRows[5] = {{"Attack", 200.0f, 1},
                            {"Attack1", 400.0f, 1},
                            {"Attack2", 400.0f, 1},
                            {"Attack3", 400.0f, 1},
                            {"Attack4", 600.0f, 1}};
const sRow kWheelRow = {"AttackWheel", 100.0f, 1};
const sRow kBlockBreakerRow = {"BlockBreaker", 300.0f, -1};
// CanDoAction compares against this same action name to make the two fighters target each other,
// so both must be renamed together. CanCatch asks for a distance of 1000 or more, so the gap has
// to shrink before the maximum of 800 is met.
const sRow kCatchRow = {"WhipScCatchedInit", 800.0f, -1};
const sRow kAttack0Row = {"Attack0", 100000.0f, -1};
const sRow kSpecialRow = {"DodgeBreaker", 700.0f, 0};

void WriteRow(stChaseDoActionParams* record, const sRow& row) {
    sEnemyAttackRow r;
    r.action = row.action;
    r.maximum = row.maximum;
    r.setVertical = false;
    // An approach of 1 or 0 is written as it is; -1 turns setApproach off, and the 0 stored below
    // is just a filler. The row's minimum keeps the default of sEnemyAttackRow.
    r.setApproach = row.approach >= 0;
    r.approach = row.approach >= 0 ? row.approach : 0;
    EnemyAttackRow(record, r);
}

// The row handed to the running chase do-action (nothing without one).
void ApplyRow(cAIEnemy* enemy, const sRow& row) {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(enemy);
    if (!state)
        return;
    // Reading the current parameters first keeps the values the row does not set.
    stChaseDoActionParams record;
    state->GetParams(&record);
    WriteRow(&record, row);
    EnemyApplyRecord(enemy, state, record);
}

// A per-cent share of the action class's "Life": life x percent / 100, so
// whole shares stay whole (x 0.01 in single precision makes 30 % of 1000 299.99998).
float FullLifeShare(const cWalkCharEntity* w, float percent) {
    // Without an action class the full life counts as 100, so the share equals the per cent
    // itself.
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    return (cls ? float(cls->Life) : 100.0f) * percent / 100.0f;
}

} // namespace

cAIScarecrow::cAIScarecrow(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    // The single space marks an empty choice; EvaluateAttackChoice refuses to decide while any
    // other name stands here.
    GetDoActionParams()->action = " ";
    bInvulnerableToFairy = true;
    bInvulnerableToBerserkFairy = false;
    // Used twice: as the name of the air attack in ChooseAttack and as an action that blocks a new
    // decision in EvaluateAttackChoice. Changing it alters both.
    extraAttackAction = "AttackAir";
}

cAIScarecrow::~cAIScarecrow() { EnemyRemoveScheduledCalls(this); }

// Plays directly on the action controller, past the do-action record. False means no walk
// character, no controller or a refused action.
bool cAIScarecrow::PlayForced(const char* name) {
    cWalkCharEntity* w = GetWalkChar();
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    return ctrl && ctrl->PlayAction(name, true, 1.0f);
}

// Script methods -----------------------------------------------------------------------------------------

int cAIScarecrow::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    // A new script method needs its name in this list as well as a branch below; a listed name
    // without a branch would end up in the last else. Handled calls return 0, and a missing
    // argument collection returns 1.
    if (!EnemyNameIsOneOf(name, {"SetAttack0", "CreateStakes", "OnCrazyEnd", "RecoverFromCatchLose",
                                 "OnWhipScCatchedInit", "OnWhipScCatchedEnd"}))
        return cAIEnemy::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    // Arguments that Match refuses send the call to the base class, even under one of these names.
    if (!in.Match(""))
        return cAIEnemy::CallFunction(name, args, state);
    if (EnemyNameIs(name, "SetAttack0")) {
        SetAttack0Row();
    } else if (EnemyNameIs(name, "CreateStakes")) {
        CreateStakes();
    } else if (EnemyNameIs(name, "OnCrazyEnd")) {
        RestAfterCrazy();
    } else if (EnemyNameIs(name, "RecoverFromCatchLose")) {
        // The flag is up just while SetSpecialState runs, so whatever that call triggers can tell
        // a lost catch from an ordinary end. RestAfterCrazy runs after the flag is down again.
        recoveringFromLostCatch = true;
        SetSpecialState(false, 0);
        recoveringFromLostCatch = false;
        RestAfterCrazy();
    } else if (EnemyNameIs(name, "OnWhipScCatchedInit")) {
        TargetEachOther();
    } else {
        // Starts the 10 second wait that CanCatch checks, counted from the end of the catch.
        lastCatchTime = GetWorldTime();
    }
    return 0;
}

// Links the pair by entity name, and only when both exist, so neither is left targeting alone.
// Runs from the script call and again when the catch action is admitted.
void cAIScarecrow::TargetEachOther() {
    auto* player = dynamic_cast<cWalkCharEntity*>(GetPlayerEntity());
    cWalkCharEntity* w = GetWalkChar();
    if (!player || !w)
        return;
    w->SetTargetEntity(player->GetName());
    player->SetTargetEntity(w->GetName());
}

// Activation, states and chase ------------------------------------------------------------------------------

bool cAIScarecrow::OnActivate() {
    if (!cAIChar::OnActivate())
        return false;
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    // Both stamps are set at activation, so the quiet time tested in ChooseNextAction counts from
    // here and not from an earlier value.
    stats->SetTimeStamp("PlayerAttackedByScareCrowStakes");
    stats->SetTimeStamp("PlayerAttackedByScarecrow");
    if (!bIsAttacking)
        StartChase();
    // The first catch therefore becomes possible 10 seconds after activation at the earliest.
    lastCatchTime = GetWorldTime();
    return true;
}

bool cAIScarecrow::StartChase() {
    if (!cAIEnemy::StartChase())
        return false;
    cEntity* target = GetTargetEntity();
    if (!target)
        return false;
    const float r = float(Rand() & 0x7FFF) / 32767.0f;
    stChaseParams p;
    // With r between 0 and 1 this argument runs from 1000 to 1500.
    p.Set(target, 200.0f, 1000.0f + 500.0f * r, 0.5f, 3.0f, true);
    if (!EnterRequestedState(cAICharStChaseScarecrow::kDesc, &p))
        return false;
    cWalkCharEntity* w = GetWalkChar();
    // A suffix still set when the chase begins means a special action set is in use; the relaxed
    // pose is forced first and the set is changed after it.
    if (w && *w->GetExtraSufix()) {
        PlayForced("Relax");
        w->SetActionSet("");
    }
    return true;
}

// The do-action starts only if the base class grants the turn; the result is true when both
// succeed.
bool cAIScarecrow::BeginAttackTurn() { return cAIEnemy::BeginAttackTurn() && StartChaseDoAction(); }

cAIComponent* cAIScarecrow::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    // The descriptor decides which parameter type the void pointer is cast to, so a chase request
    // must bring stChaseParams and a do-action request stDoActionParams. Without parameters the
    // base class gets the request.
    if (desc && *desc && parameters) {
        if (cAICharStChaseScarecrow::IsClassDesc(*desc))
            return new cAICharStChaseScarecrow(GetEntity(), owner, *static_cast<const stChaseParams*>(parameters));
        if (cAICharDoActionEntScarecrow::IsClassDesc(*desc))
            return new cAICharDoActionEntScarecrow(GetEntity(), owner,
                                                   *static_cast<const stDoActionParams*>(parameters));
    }
    return cAIEnemy::CreateState(desc, parameters, owner);
}

// The attack choice -------------------------------------------------------------------------------------------

void cAIScarecrow::EvaluateAttackChoice() {
    decisionPending = false;
    if (!attackMode)
        return;
    sEnemyDoActionParams* record = GetDoActionParams();
    auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15));
    // Losing the clear line throws away the waiting action, which lets a new one be chosen.
    if (chase && !chase->IsLineClear())
        record->action = " ";
    if (!(record->action == " "))
        return;
    const char* a = GetChannel0Action();
    // "AttackWheelRelax" is excepted because its name contains "Attack" and would otherwise hold
    // back the next decision. The extra action is compared by full name, which still works if it
    // is set to a name without "Attack".
    if (EnemyNameIs(a, extraAttackAction.c_str()) ||
        (EnemyNameContains(a, "Attack") && !EnemyNameIs(a, "AttackWheelRelax")) || EnemyNameContains(a, "Whip") ||
        EnemyNameIsOneOf(a, {"BlockBreaker", "DodgeBreaker"}) || IsBlocking() || IsDodging())
        return;
    decisionPending = true;
    cEntity* target = GetTargetEntity();
    // Within 500 of the target this is true at once; at 900 it is an even draw, unless a block
    // action is playing, which makes it true as well. ChooseNextAction takes the wheel attack when
    // it is false.
    playerNotCovering = (target && GetDistanceTo(target) < 500.0f) || Rand() % 2 == 0 || EnemyNameContains(a, "Block");
}

// Tries the options in a fixed order and stops at the first that fits: block breaker, dodge
// breaker, catch, then a normal or wheel attack. Moving a test changes which attack wins when
// several conditions hold.
void cAIScarecrow::ChooseNextAction() {
    if (cWalkCharEntity* w = GetWalkChar())
        w->SetActionSet("");
    // Rearmed once per choice, which limits the dash and wheel checks to one damage call for each.
    damageArmed = true;
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    if (stats->blockTime > 2.0f) {
        SetBlockBreakerRow();
        return;
    }
    const float now = GetWorldTime();
    const float quiet = GetEnemyParam("ReactTimeIfPlayerNotAttacked");
    // Both stamps must be older than the quiet time. With a quiet time of 5 and stamps at 10 and
    // 12, the dodge breaker comes after 17; stamping again then holds the next one back for
    // another 5.
    if (!bIsCrazy && now - stats->GetTimeStamp("PlayerAttackedByScarecrow") > quiet &&
        now - stats->GetTimeStamp("PlayerAttackedByScareCrowStakes") > quiet) {
        stats->SetTimeStamp("PlayerAttackedByScareCrowStakes");
        PlayForced("DodgeBreaker");
        return;
    }
    if (CanCatch()) {
        SetCatchRow();
        return;
    }
    if (playerNotCovering)
        ChooseAttack();
    else
        ChooseAttackAgainstCover();
}

void cAIScarecrow::ChooseAttack() {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return;
    stChaseDoActionParams record;
    state->GetParams(&record);
    const float ratio = cAIStatisticsManager::GetInstance()->GetRecentRatio(GetEnemyParam("CheckPlayerJumpTime"));
    // The parameter is a percentage while the ratio is a fraction: 40 means a recent jump ratio
    // above 0.4.
    if (ratio > GetEnemyParam("PlayerJumpRatioToAttack") * 0.01f) {
        sRow air = kAirRow;
        // The row borrows the string's buffer, so extraAttackAction must not change until WriteRow
        // has finished.
        air.action = extraAttackAction.c_str();
        WriteRow(&record, air);
    } else {
        const int draw = RandomNoRepeat(0, 5, EnemyBehaviourKey(this));
        // A draw outside 0 to 4 falls back to row 0, which keeps the index inside the table.
        WriteRow(&record, kCloseRows[draw >= 0 && draw < 5 ? draw : 0]);
    }
    EnemyApplyRecord(this, state, record);
}

void cAIScarecrow::ChooseAttackAgainstCover() {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    auto* doAction = dynamic_cast<cAICharDoActionEnt*>(FindSubComponent("DO ACTION ENT ENEMY", false, 15));
    // Both states are checked before anything is played, so a failed choice leaves the pose and
    // action set untouched.
    if (!state || !doAction)
        return;
    PlayForced("Relax");
    if (cWalkCharEntity* w = GetWalkChar())
        w->SetActionSet("AttackWheel");
    stChaseDoActionParams record;
    state->GetParams(&record);
    WriteRow(&record, kWheelRow);
    // The handler is set before the record is applied, so it is already in place when the wheel
    // action begins.
    doAction->SetActionHandler("Scarecrow.OnAttackWheel");
    EnemyApplyRecord(this, state, record);
}

void cAIScarecrow::SetCatchRow() { ApplyRow(this, kCatchRow); }
void cAIScarecrow::SetBlockBreakerRow() { ApplyRow(this, kBlockBreakerRow); }
void cAIScarecrow::SetAttack0Row() { ApplyRow(this, kAttack0Row); }

bool cAIScarecrow::CanCatch() {
    auto* player = dynamic_cast<cWalkCharEntity*>(GetPlayerEntity());
    cWalkCharEntity* w = GetWalkChar();
    // Without a player there is no one to catch.
    if (!player || !w)
        return false;
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    cAITeamManager* teams = cAITeamManager::GetInstance();
    // The last catch must be at least 10 seconds old and the player at least 1000 away (1000000 is
    // the square); both limits count as passed when met exactly. The list of names keeps a catch
    // from cutting into an attack, dodge, block or hit reaction.
    return AIGvarInt("VialProtection", 0) != 1 && !player->IsFalling() && GetWorldTime() - lastCatchTime >= 10.0f &&
           !(EnemyDistanceSq(player, w) < 1000000.0f) && !bIsCrazy && !(teams && teams->IsStopped()) &&
           !stats->GetMountedEntity() && IsInViewAngleXZ(player, float(M_PI) / 2.0f) &&
           AIGvarInt("IsKestrelUsingStamina", 0) != 1 &&
           !ContainsAny(GetChannel0Action(), {"Attack", "Whip", "Hit", "Dodge", "Block", "Crazy"});
}

bool cAIScarecrow::TrySpecialAttack() {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return false;
    stChaseDoActionParams record;
    state->GetParams(&record);
    WriteRow(&record, kSpecialRow);
    // Unlike ApplyRow, this goes through EnemyApplyIfChanged and hands its answer to the caller.
    return EnemyApplyIfChanged(this, record);
}

bool cAIScarecrow::IsChaseTargetInReach(cAIComponent* chaseState) {
    auto* chase = dynamic_cast<cAICharStChase*>(chaseState);
    const cWalkCharEntity* w = GetWalkChar();
    if (!chase || !w || !candidate || bIsAttacking || !chase->IsDirectMode())
        return false;
    // Reach here is the scarecrow's own radius, and the chase must have lasted over 2 seconds, so
    // a chase that begins in contact does not count straight away.
    cEntity* target = chase->GetTargetEntity();
    return target && GetDistanceTo(target) < w->GetRadius() && chase->GetTimeInState() > 2.0f && !IsBlocking() &&
           TwoSecondsSinceStamp();
}

// Reactions ------------------------------------------------------------------------------------------------

bool cAIScarecrow::Dodge(int sector, float time, int dodgeValue) {
    (void)time;
    // These actions may not be broken off by a dodge.
    if (ContainsAny(GetChannel0Action(), {"Attack", "Whip", "Dodge", "Crazy"}))
        return false;
    const int side = MoveForHitReaction(300.0f, sector, dodgeValue);
    const char* name = nullptr;
    switch (side) {
    case AI_SIDE_NONE: name = "DodgeDown"; break;
    case AI_SIDE_RIGHT: name = "DodgeRight"; break;
    case AI_SIDE_LEFT: name = "DodgeLeft"; break;
    // The condition groups as a whole before the question mark: with dodgeValue 0 or 1 it is
    // "DodgeBack", with any other value an even draw between "DodgeDown" and "DodgeBack".
    case AI_SIDE_BACK: name = Rand() % 2 == 0 && dodgeValue != 0 && dodgeValue != 1 ? "DodgeDown" : "DodgeBack"; break;
    default: break;
    }
    // A side without a case leaves the name null, and the dodge is reported as not done.
    return name && PlayForced(name);
}

bool cAIScarecrow::BlockAttack() {
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return false;
    ResetChannelEventCursor(w->GetActCtrl(), 0);
    // The suffix goes in front, so the block matches the action set in use: a suffix "X" asks for
    // "XAttackBlock".
    const std::string name = std::string(w->GetExtraSufix()) + "AttackBlock";
    return PlayForced(name.c_str());
}

// Returns the target only when it is nearer than twice its own size and inside the view angle; a
// size of 50 gives a limit of 100. Both damage checks share this test.
cEntity* cAIScarecrow::ReachedTarget() {
    cEntity* target = GetTargetEntity();
    if (!target)
        return nullptr;
    return GetDistanceTo(target) < 2.0f * AIEntitySize(target) && IsInViewAngleXZ(target, float(M_PI)) ? target
                                                                                                        : nullptr;
}

bool cAIScarecrow::Think(float step) {
    if (damageArmed && EnemyNameIs(GetChannel0Action(), "AttackDash"))
        if (cEntity* target = ReachedTarget()) {
            // Disarmed before the script runs, so the later steps of the same dash cannot deal the
            // damage again.
            damageArmed = false;
            CallWithTwoNames("Scarecrow.PerformDamageOnAttackDash", EntityName(), target->GetName());
        }
    return cAIEnemy::Think(step);
}

void cAIScarecrow::OnChaseDoActionThink(cAIComponent* state) {
    if (!state)
        return;
    // Once the hit has been dealt damageArmed is false, this block is skipped and the base class's
    // check runs even without a target.
    if (damageArmed && EnemyNameContains(GetChannel0Action(), "AttackWheel")) {
        // Without a target the wheel keeps turning: the idle check waits.
        if (!GetTargetEntity())
            return;
        if (cEntity* target = ReachedTarget()) {
            damageArmed = false;
            CallWithTwoNames("Scarecrow.PerformDamageOnAttackWheel", EntityName(), target->GetName());
        }
    }
    cAIEnemy::OnChaseDoActionThink(state);
}

void cAIScarecrow::CreateStakes() {
    cEntity* target = GetTargetEntity();
    cWalkCharEntity* w = GetWalkChar();
    V3D floor;
    // Stakes are created only where the probe finds a floor for the target's position; otherwise
    // the call ends without effect.
    if (!target || !w || !AIProbeFloorForEntity(w, EnemyEntityPosition(target), &floor, 0.0f, 5000.0f))
        return;
    cPy_Function f;
    if (!f.SetFunc("ScareCrowStakes.Create"))
        return;
    f.PushFloat(floor.x);
    f.PushFloat(floor.y);
    f.PushFloat(floor.z);
    f.Call(false);
}

// The crazy phase ---------------------------------------------------------------------------------------------

void cAIScarecrow::OnDamage(int damage, const char* attacker) {
    cWalkCharEntity* w = GetWalkChar();
    if (w && !crazyDone) {
        // With a class life of 1000 and a threshold of 30 per cent this is 300. A life of 250 is
        // raised back to 300 and the crazy phase starts; exactly 300 does not start it.
        const float threshold = FullLifeShare(w, GetEnemyParam("CrazyThresholdPerc"));
        if (float(w->GetLife()) < threshold) {
            w->SetLife(int(threshold));
            w->SetInvulnerable(true);
            SetBossInvulnerable(1);
            // Keeps later damage from starting the phase again until RestAfterCrazy clears it. It
            // is set before the special state starts, so damage reported from inside that call
            // does not enter here twice.
            crazyDone = true;
            StartSpecialStateFor(GetEnemyParam("TimeCrazyByPlayer"), 0);
            // The hit that starts the phase is not passed on to the base class.
            return;
        }
    }
    cAIEnemy::OnDamage(damage, attacker);
}

// Undoes what OnDamage set up: both invulnerability switches and the latch. With the latch
// cleared, the phase can start again if life drops under the threshold once more.
void cAIScarecrow::RestAfterCrazy() {
    cWalkCharEntity* w = GetWalkChar();
    if (w) {
        w->SetInvulnerable(false);
        w->SetLife(EnemyLifePercent(w, GetEnemyParam("AfterCrazyRestPerc")));
    }
    // Done even without a walk character, so the boss flag and the latch do not stay set.
    SetBossInvulnerable(0);
    crazyDone = false;
}

void cAIScarecrow::OnDeath(const char* attacker) {
    cAIEnemy::OnDeath(attacker);
    SetBossName("");
}

// The chase step ------------------------------------------------------------------------------------------------

bool cAICharStChaseScarecrow::ChaseStep() {
    // True from the base step means it has already dealt with this step, and no strafe is added.
    if (cAICharStChaseEnemy::ChaseStep())
        return true;
    cAIChar* ai = GetAI();
    strafeTimer += ai ? ai->GetStep() : 0.0f;
    if (strafeTimer > strafePeriod) {
        strafeTimer = 0.0f;
        ChooseStrafeSide();
        // With no side chosen the timer restarts between 2 and 3 instead of 0, so the next draw
        // comes sooner; with a period of 4, a restart at 2.5 leaves 1.5 seconds.
        if (strafeSide == AI_SIDE_NONE)
            strafeTimer = 2.0f + float(Rand() & 0x7FFF) / 32767.0f;
    }
    if (strafeSide == AI_SIDE_RIGHT || strafeSide == AI_SIDE_LEFT) {
        if (EnemyTryStrafe(this, strafeSide, 200.0f))
            return true;
        // The side was free when drawn but the strafe failed now, so it is dropped and the idle
        // pose fills the time until the next draw.
        strafeSide = AI_SIDE_NONE;
        strafeTimer = RandRange(2.0f, 3.0f);
        PlayRelaxCombat();
    } else if (strafeSide == AI_SIDE_NONE) {
        PlayRelaxCombat();
    }
    return true;
}

void cAICharStChaseScarecrow::ChooseStrafeSide() {
    // Half of the draws choose to stand still; the other half look for a free side, starting from
    // the present one.
    strafeSide = Rand() % 2 == 0 ? EnemyFreeStrafeSide(GetAI(), strafeSide) : AI_SIDE_NONE;
}

void cAICharStChaseScarecrow::PlayRelaxCombat() {
    auto* w = dynamic_cast<cWalkCharEntity*>(GetEntity());
    // The test also matches "RelaxCombat0", so either pose plays on instead of being restarted at
    // every step.
    if (!w || !w->GetActCtrl() || EnemyNameContains(EnemyChannel0(w), "RelaxCombat"))
        return;
    // The sideways motion is stopped before the pose starts, or the body would go on sliding while
    // it idles.
    if (sWalkCharControl* control = GetControl())
        control->Str = 0.0f;
    EnemyPlayIdlePose(this, Rand() % 2 == 0 ? "RelaxCombat" : "RelaxCombat0");
}

// The do-action admission ----------------------------------------------------------------------------------------

bool cAICharDoActionEntScarecrow::CanDoAction() {
    if (!cAICharDoActionEntEnemy::CanDoAction())
        return false;
    // Runs after the base class has admitted the action, so a refused catch changes no targets.
    // The comparison ignores case, and the admission stands even if no player is found to target.
    if (SameLetters(m_params.sAction.c_str(), "WhipScCatchedInit"))
        if (auto* scarecrow = dynamic_cast<cAIScarecrow*>(Enemy()))
            scarecrow->TargetEachOther();
    return true;
}

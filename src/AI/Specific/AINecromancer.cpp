/*
 * Drives a boss from thinking to attacking. Think tops up the zombie pool, keeps the protection
 * flag in step with the crazy phase and decides when a crew is renewed or drained.
 * EvaluateAttackChoice sets the decision flags, ChooseNextAction turns them into a special or a
 * row of kRows, WriteChoice puts that row into the chase do-action state, and CanDoAction can
 * still refuse it or swap in another action. Named calls come back through CallFunction, where the
 * end of a charge sets bCharged and the end of a web attack closes the turn. Timing rests on named
 * stamps in cAIStatisticsManager, so a stamp has to be set before anything measures from it.
 */
#include "AI/Specific/AINecromancer.h"

#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIState.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Render/CameraState.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Random.h"
#include "Global/Script/ScriptHooks.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The stamp names carry no entity name and live in one shared manager, so two necromancers alive
// together would read and reset the same timers.
float Elapsed(const char* stamp) { return GetWorldTime() - cAIStatisticsManager::GetInstance()->GetTimeStamp(stamp); }
void Stamp(const char* stamp) { cAIStatisticsManager::GetInstance()->SetTimeStamp(stamp); }

// The attack rows: window not charged, window charged, names.
struct sNecroRow {
    float minimum, maximum, chargedMinimum, chargedMaximum;
    const char* name;
    const char* charged;
};
// These values index kRows, so both lists must keep the same order. The three CLOSE rows must also
// stay adjacent, because ChooseAttack adds a random offset to ROW_CLOSE0.
enum { ROW_AIR, ROW_CLOSE0, ROW_CLOSE1, ROW_CLOSE2, ROW_FAR0, ROW_FAR1_TYPE1, ROW_FAR1_OTHER };
const sNecroRow kRows[] = {
    {0, 400, 0, 400, "AttackAir", "AttackAirb"},        {0, 250, 0, 350, "Attack", "Attackb"},
    {0, 250, 0, 350, "Attack1", "Attack1b"},            {100, 400, 100, 650, "Attack2", "Attack2b"},
    {100, 400, 100, 700, "BlockBreaker", "BlockBreakerb"}, {100, 400, 100, 700, "BlockBreaker", "BlockBreakerb"},
    {300, 900, 100, 700, "AttackWeb", "BlockBreakerb"},
};

} // namespace

// The enemy ------------------------------------------------------------------------------------------

cAINecromancer::cAINecromancer(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    // A single space means that no action is waiting; EvaluateAttackChoice compares against
    // exactly this text before it allows a new choice.
    GetDoActionParams()->action = " ";
    FillZombiePool(kPoolSize);
}

// Its crews die with it, its pool's bodies go, and no call aimed at it stays.
cAINecromancer::~cAINecromancer() {
    // Done before the early return below, so the scheduled calls go even while the world is being
    // cleared.
    EnemyRemoveScheduledCalls(this);
    cWorld* world = GetWorld();
    if (!world || world->IsClearing())
        return;
    KillAllInvoked();
    // The pool holds names rather than pointers, so a body that has already gone is not found and
    // is skipped.
    for (const std::string& name : lZombiePool)
        if (cEntity* e = world->FindEntity(name.c_str()))
            e->Delete();
    lZombiePool.clear();
}

int cAINecromancer::FullLife() const {
    const cWalkCharEntity* w = GetWalkChar();
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    return cls ? cls->Life : 100;
}

void cAINecromancer::SetProtection(bool on) {
    if (cWalkCharEntity* w = GetWalkChar())
        w->SetInvulnerable(on);
}

bool cAINecromancer::IsProtected() const {
    const cWalkCharEntity* w = GetWalkChar();
    return w && w->IsInvulnerable();
}

// The entity ends up invulnerable even if it was not before the call, so a caller that wants it
// open to damage must clear the flag afterwards.
void cAINecromancer::ChangeLifeProtected(int life) {
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return;
    w->SetInvulnerable(false);
    w->SetLife(life);
    w->SetInvulnerable(true);
}

// True means the name was handled here. With `set` the value is read from the pointer, otherwise
// it is written there. No range is checked: 1 is one type and every other number counts as the
// other.
bool cAINecromancer::AccessInt(const char* name, int* value, bool set) {
    if (!EnemyNameIs(name, "iNecroType"))
        return cAIEnemy::AccessInt(name, value, set);
    if (set)
        iNecroType = *value;
    else
        *value = iNecroType;
    return true;
}

// A handled name must stand both in kMethods and in the chain of comparisons; one missing from the
// list goes straight to the base class. With null args a known name answers 1 and nothing runs,
// while a call that was carried out returns 0.
int cAINecromancer::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    static const char* const kMethods[] = {"OnAfterCharge",   "OnAfterWave",    "OnInvokeZombies",
                                           "OnInvokeReapers", "OnAfterLeech",   "OnAfterAttackWeb",
                                           "KillAllInvoked",  "OnCrazyEnd",     "RecoverFromCatch"};
    bool known = false;
    for (const char* m : kMethods)
        known = known || EnemyNameIs(name, m);
    if (!known)
        return cAIEnemy::CallFunction(name, args, state);
    if (!args)
        return 1;
    if (!cScriptArgs(args).Match(""))
        return cAIEnemy::CallFunction(name, args, state);
    if (EnemyNameIs(name, "OnAfterCharge")) {
        // Starts the 10 seconds that IsChargeOver measures. From here bCharged selects the second
        // set of windows and names in kRows.
        Stamp("NecromancerChargeInit");
        bCharged = true;
        RequestAttack();
    } else if (EnemyNameIs(name, "OnAfterWave")) {
        Stamp("NecromancerLastSpecialAttack");
    } else if (EnemyNameIs(name, "OnInvokeZombies")) {
        InvokeZombies();
    } else if (EnemyNameIs(name, "OnInvokeReapers")) {
        InvokeReapers();
    } else if (EnemyNameIs(name, "OnAfterAttackWeb")) {
        // The stamp comes before OnAttackDone, which looks at its age: a charged necromancer
        // therefore pays its 10 life for this attack.
        Stamp("PlayerAttackedByNecromancer");
        OnAttackDone();
    } else if (EnemyNameIs(name, "KillAllInvoked")) {
        KillAllInvoked();
    } else if (EnemyNameIs(name, "OnCrazyEnd")) {
        OnCrazyEnd();
    } else if (EnemyNameIs(name, "RecoverFromCatch")) {
        SetBossInvulnerable(0);
        RecoverFromCatch();
    }
    return 0;
}

bool cAINecromancer::OnActivate() {
    // Calls cAIChar directly instead of the immediate base cAIEnemy, and starts the chase itself
    // unless an attack is already under way.
    if (!cAIChar::OnActivate())
        return false;
    if (!bIsAttacking)
        StartChase();
    SetBossInvulnerable(0);
    SetBossName(EntityName());
    // Fresh stamps make the timed special wait more than 10 seconds from activation and start the
    // count for AttackRevaluationTime. The first special of type 1 ignores the timer.
    Stamp("NecromancerLastSpecialAttack");
    Stamp("PlayerAttackedByNecromancer");
    bInvulnerableToFairy = true;
    SetupDarkFairyValues();
    return true;
}

void cAINecromancer::OnDeath(const char* attacker) {
    SetBossName("");
    cAIEnemy::OnDeath(attacker);
}

// The descriptor decides what the untyped pointer is cast to, so a chase text must come with
// stChaseParams and a do-action text with stDoActionParams. The general enemy texts are accepted
// too, which makes the base class's own requests yield the necromancer's states.
cAIComponent* cAINecromancer::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    if (desc && *desc && parameters) {
        if (cAICharStChaseNecromancer::IsClassDesc(*desc))
            return new cAICharStChaseNecromancer(GetEntity(), owner, *static_cast<const stChaseParams*>(parameters));
        if (cAICharDoActionEntNecromancer::IsClassDesc(*desc))
            return new cAICharDoActionEntNecromancer(GetEntity(), owner,
                                                     *static_cast<const stDoActionParams*>(parameters));
    }
    return cAIEnemy::CreateState(desc, parameters, owner);
}

// The charge and the attack gates --------------------------------------------------------------------

bool cAINecromancer::IsChargeOver() {
    // Low life ends the charge whatever the timer says: with a full life of 100, a life of 15 is
    // below the limit of 20.
    const cWalkCharEntity* w = GetWalkChar();
    if (w && float(w->GetLife()) < 0.2f * float(FullLife()))
        return true;
    return Elapsed("NecromancerChargeInit") > 10.0f;
}

// A standing crew fights in its place. StartChase tests the same two crews to keep the necromancer
// further away meanwhile.
bool cAINecromancer::CanAttackNow() {
    if (HasZombieCrew() || HasReaperCrew())
        return false;
    return cAIEnemy::CanAttackNow();
}

bool cAINecromancer::BeginAttackTurn() {
    if (!cAIEnemy::BeginAttackTurn())
        return false;
    return StartChaseDoAction();
}

void cAINecromancer::OnAttackDone() {
    // The life is paid before the charge is tested, so the payment itself can end the charge: with
    // a full life of 100, 25 drops to 15, below the 20 percent limit. Ending it also restarts the
    // wait for the next special.
    if (bCharged) {
        cWalkCharEntity* w = GetWalkChar();
        if (w && Elapsed("PlayerAttackedByNecromancer") < 1.0f)
            w->SetLife(w->GetLife() - 10);
        if (IsChargeOver()) {
            bCharged = false;
            EnemyCallScript("Necromancer.EndChargeFX", EntityName());
            Stamp("NecromancerLastSpecialAttack");
        }
    }
    cAIEnemy::OnAttackDone();
}

bool cAINecromancer::StartChase() {
    if (!cAIEnemy::StartChase())
        return false;
    cEntity* target = GetTargetEntity();
    if (!target)
        return false;
    // Without a crew the distances are 450 and 850 to 1150; with one they are 850 and 1250 to
    // 1550. The random part is added to the far distance alone.
    const float extra = HasZombieCrew() || HasReaperCrew() ? 400.0f : 0.0f;
    const float r = float(Rand() & 0x7FFF) / 32767.0f * 300.0f;
    stChaseParams p;
    p.Set(target, 450.0f + extra, 850.0f + extra + r, 1.0f, 3.0f, true);
    return EnterRequestedState(cAICharStChaseNecromancer::kDesc, &p);
}

// Defence ----------------------------------------------------------------------------------------------

bool cAINecromancer::BlockAttack() {
    // In charged form the base class's block is bypassed and the "b" animation is played directly.
    if (!bCharged)
        return cAIEnemy::BlockAttack();
    return PlayAction("BlockAttackb");
}

bool cAINecromancer::Dodge(int sector, float time, int dodgeValue) {
    (void)time;
    const char* running = GetChannel0Action();
    // "Dodge" is matched as a part of the name, so a running dodge attack such as DodgeLeftAttack
    // also prevents a plain dodge.
    if (EnemyNameIs(running, "HitCenter") || EnemyNameContains(running, "Dodge") ||
        EnemyNameIsOneOf(running, {"Charge", "AttackAir", "AttackAirb"}))
        return false;
    const char* dodge = nullptr;
    switch (MoveForHitReaction(300.0f, sector, dodgeValue)) {
    case AI_SIDE_RIGHT: dodge = "DodgeRight"; break;
    case AI_SIDE_LEFT: dodge = "DodgeLeft"; break;
    case AI_SIDE_BACK: dodge = "DodgeBack"; break;
    default: return false;
    }
    cWalkCharEntity* w = GetWalkChar();
    return w && w->GetActCtrl() && w->GetActCtrl()->PlayAction(dodge, false, 1.0f);
}

bool cAINecromancer::DodgeAttack(int sector, float time, int dodgeValue) {
    (void)time;
    // Plain dodges are absent from this list, so DodgeLeft may be followed by a dodge attack,
    // while a dodge attack cannot interrupt another.
    if (EnemyNameIsOneOf(GetChannel0Action(), {"DodgeLeftAttack", "DodgeRightAttack", "Leech", "Charge",
                                                "InvokeZombies", "AttackAir", "AttackAirb", "HitCenter",
                                                "InvokeReapers"}))
        return false;
    const char* dodge = nullptr;
    switch (MoveForHitReaction(300.0f, sector, dodgeValue)) {
    case AI_SIDE_RIGHT: dodge = "DodgeRightAttack"; break;
    case AI_SIDE_LEFT: dodge = "DodgeLeftAttack"; break;
    // There is no backward dodge attack here, so a free back side is answered with a random left
    // or right one.
    case AI_SIDE_BACK: dodge = (Rand() & 1) ? "DodgeLeftAttack" : "DodgeRightAttack"; break;
    default: return false;
    }
    cWalkCharEntity* w = GetWalkChar();
    return w && w->GetActCtrl() && w->GetActCtrl()->PlayAction(dodge, false, 1.0f);
}

bool cAINecromancer::OnChaseThink(cAIComponent* state) {
    auto* chase = dynamic_cast<cAICharStChase*>(state);
    const cWalkCharEntity* w = GetWalkChar();
    cEntity* target = chase ? chase->GetTargetEntity() : nullptr;
    // Catches a candidate that has ended up almost touching its target: with a radius of 50,
    // anything nearer than 200 minus 100 units qualifies after a second in the state. It then asks
    // for an attack and skips the base class's chase thinking.
    if (chase && w && target && candidate && !bIsAttacking && chase->IsDirectMode() &&
        GetDistanceTo(target) < 2.0f * w->GetRadius() && chase->GetTimeInState() > 1.0f && !IsBlocking()) {
        RequestAttack();
        return false;
    }
    return cAIEnemy::OnChaseThink(state);
}

// Damage and the crazy phase -----------------------------------------------------------------------------

void cAINecromancer::OnDamage(int damage, const char* attacker) {
    cWalkCharEntity* w = GetWalkChar();
    // The parameter is a percentage: a full life of 1000 and a value of 30 give 300. The life
    // compared with it already has this hit taken off, which is why the failure path below adds
    // the damage back.
    const float threshold = float(FullLife()) * GetEnemyParam("CrazyThresholdPercent") / 100.0f;
    if (!w || iCrazyState == 0 || !(float(w->GetLife()) < threshold)) {
        cAIEnemy::OnDamage(damage, attacker);
        return;
    }
    // A hit during the phase ends it and starts it again, so its time runs anew. bIsCrazy is read
    // again afterwards because the start may not succeed.
    if (bIsCrazy)
        SetSpecialState(false, 0);
    StartSpecialStateFor(GetEnemyParam("TimeCrazyByPlayer"), 0);
    if (!bIsCrazy) {
        // It could not turn crazy: the hit is given back.
        w->SetLife(w->GetLife() + damage);
        return;
    }
    // Life is lifted to the threshold and never lowered to it. The cast drops the fraction, so a
    // threshold of 333.3 restores 333.
    if (w->GetLife() < int(threshold))
        ChangeLifeProtected(int(threshold));
    SetBossInvulnerable(1);
    SetProtection(true);
    EnemyCallScript("Necromancer.DoHitCenter", EntityName());
}

void cAINecromancer::OnCrazyEnd() {
    // Protection comes off before the life is raised, the same order that ChangeLifeProtected
    // keeps.
    SetBossInvulnerable(0);
    SetProtection(false);
    RaiseLifeToPercent(this, GetEnemyParam("AfterCrazyRestorePercent"));
}

void cAINecromancer::RecoverFromCatch() {
    RaiseLifeToPercent(this, GetEnemyParam("AfterCatchRestorePercent"));
    SetSpecialState(false, 0);
    cAITeamManager* teams = cAITeamManager::GetInstance();
    // It rejoins the team as a candidate and gives up any attacker's place. Then it chases if
    // inside its trigger area, or walks back if it has an area; with neither, no new state is
    // requested.
    teams->AddCandidate(this, false);
    teams->RemoveAttacker(this);
    if (IsInOwnTriggerArea())
        StartChase();
    else if (area)
        SetAreaState(AREA_RETURN);
}

// Thinking -----------------------------------------------------------------------------------------------

bool cAINecromancer::Think(float step) {
    fPoolTimer += step;
    // The timer returns to zero instead of losing one period, so any overshoot is dropped. This
    // runs before the base class thinks and does not depend on its result.
    if (fPoolTimer > kPoolPeriod) {
        fPoolTimer = 0.0f;
        FillZombiePool(kPoolTopUp);
    }
    const bool thought = cAIEnemy::Think(step);
    const char* running = GetChannel0Action();
    // Protection outside the crazy phase is tolerated only while an Invoke action runs. The
    // correction stands before the early return, so it happens even when the base class reports
    // false.
    if (IsProtected() && !bIsCrazy && !EnemyNameContains(running, "Invoke"))
        SetProtection(false);
    else if (!IsProtected() && bIsCrazy && iCrazyState == 0)
        SetProtection(true);
    if (!thought)
        return false;
    if (bIsCrazy)
        return true;
    running = GetChannel0Action();
    // The partial matches cover whole families: "Attack" also catches Attack1b, AttackAir,
    // BlockAttackb and the dodge attacks, and "Hit" catches HitCenter.
    const bool usable = !EnemyNameContains(running, "Hit") && !EnemyNameContains(running, "Invoke") &&
                        !EnemyNameContains(running, "Attack") && !EnemyNameIs(running, "Charge") &&
                        !EnemyNameIs(running, "Leech") && !IsBlocking();
    if (HasZombieCrew() && usable) {
        // At least four zombies must be affordable for a new crew. If not, or if the player is
        // still inside the circle, the present crew is drained once the zombie stamp is over 5
        // seconds old.
        if (IsPlayerOutsideInvokeCircle() && CountAffordableZombies() > 3)
            PlayAction("InvokeZombies");
        else if (Elapsed("PlayerAttackedByZombie") > 5.0f)
            LeechZombies();
    }
    if (HasReaperCrew() && usable && Elapsed("PlayerAttackedByReaper") > 10.0f)
        LeechReapers();
    return true;
}

// The attack choice --------------------------------------------------------------------------------------

bool cAINecromancer::IsBusy(const char* action) const {
    return EnemyNameIsOneOf(action, {"Attack", "Attack0", "Attack1", "Attack2", "Attackb", "Attack0b", "Attack1b",
                                     "Attack2b", "AttackWeb", "BlockBreaker", "BlockBreakerb", "Charge", "Leech",
                                     "InvokeZombies", "InvokeReapers", "AttackAir", "AttackAirb"});
}

void cAINecromancer::EvaluateAttackChoice() {
    decisionPending = false;
    if (!attackMode)
        return;
    sEnemyDoActionParams* record = GetDoActionParams();
    // Once a chase is past its first step the waiting action is blanked, so an old choice cannot
    // block a new one at the test below.
    auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15));
    if (chase && !chase->m_firstStep)
        record->action = " ";
    // After too long without an attack, ReevaluateAttack plays one directly. decisionPending stays
    // false, so no second choice is announced.
    if (Elapsed("PlayerAttackedByNecromancer") > GetEnemyParam("AttackRevaluationTime")) {
        ReevaluateAttack();
        return;
    }
    if (!(record->action == " ") || IsBusy(GetChannel0Action()) || IsBlocking())
        return;
    decisionPending = true;
    // True for three draws in four (1, 2 and 3). A block time above one second overrides the draw
    // and sends ChooseNextAction to the attacks against cover.
    playerNotCovering = (Rand() % 4) != 0;
    if (cAIStatisticsManager::GetInstance()->blockTime > 1.0f)
        playerNotCovering = false;
}

void cAINecromancer::ReevaluateAttack() {
    const CName& pending = GetDoActionParams()->action;
    if (pending == "BlockBreaker" || pending == "BlockBreakerb" || pending == "AttackWeb" ||
        IsBusy(GetChannel0Action()) || IsBlocking() || HasZombieCrew())
        return;
    const char* attack2 = bCharged ? "Attack2b" : "Attack2";
    // Type 1 always gets the Attack2 form; other types get AttackWeb in about half the cases.
    if (iNecroType == 1 || (Rand() & 1) == 0)
        PlayAction(attack2);
    else
        PlayAction("AttackWeb");
}

void cAINecromancer::ChooseNextAction() {
    if (IsSpecialAttackDue())
        DoSpecialAttack();
    else if (playerNotCovering)
        ChooseAttack();
    else
        ChooseAttackAgainstCover();
}

bool cAINecromancer::IsSpecialAttackDue() {
    if (bIsCrazy)
        return false;
    // Asking has a side effect: the first call for type 1 uses up bFirstSpecial, so a second call
    // in the same step may answer differently. Call it once per decision.
    if (iNecroType == 1 && bFirstSpecial) {
        bFirstSpecial = false;
        return true;
    }
    return Elapsed("NecromancerLastSpecialAttack") > 10.0f;
}

void cAINecromancer::WriteChoice(int index) {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return;
    const sNecroRow& row = kRows[index];
    stChaseDoActionParams record;
    // The current parameters are copied first and the row is laid over them, so the whole record
    // can be applied again. The index is not checked and must be a ROW_ value.
    state->GetParams(&record);
    sEnemyAttackRow r;
    r.action = bCharged ? row.charged : row.name;
    r.minimum = bCharged ? row.chargedMinimum : row.minimum;
    r.maximum = bCharged ? row.chargedMaximum : row.maximum;
    r.setVertical = false;
    r.setApproach = false;
    EnemyAttackRow(&record, r);
    EnemyApplyRecord(this, state, record);
}

void cAINecromancer::ChooseAttack() {
    if (!EnemyChaseDoAction(this))
        return;
    const float ratio = cAIStatisticsManager::GetInstance()->GetRecentRatio(GetEnemyParam("CheckPlayerJumpTime"));
    // The parameter is in percent and the ratio a fraction: 30 means the air attack is chosen
    // above 0.3.
    if (ratio > GetEnemyParam("PlayerJumpRatioToAttack") * 0.01f) {
        WriteChoice(ROW_AIR);
        return;
    }
    WriteChoice(ROW_CLOSE0 + RandomNoRepeat(0, 3, EnemyBehaviourKey(this)));
}

void cAINecromancer::ChooseAttackAgainstCover() {
    if (!EnemyChaseDoAction(this))
        return;
    const int far = RandomNoRepeat(0, 2, EnemyBehaviourKey(this));
    // For type 1 both draws lead to the same windows and names, since the two rows are equal; the
    // draw matters for other types.
    WriteChoice(far == 0 ? ROW_FAR0 : iNecroType == 1 ? ROW_FAR1_TYPE1 : ROW_FAR1_OTHER);
}

// Steps through a cycle of three. Type 1, uncharged and able to pay, plays Charge at step 0 and
// InvokeZombies at step 1. Other types try reapers first, then zombies, then Charge, or a crew if
// already charged. An action left null means nothing is affordable and the charge is already on.
void cAINecromancer::DoSpecialAttack() {
    const bool zombies = CountAffordableZombies() > 3;
    const bool reapers = iNecroType != 1 && CountAffordableReapers() > 0;
    const char* action = nullptr;
    auto chargeOr = [&](const char* charged) { return bCharged ? charged : "Charge"; };
    if (iNecroType == 1) {
        if (iSpecialStep == 0)
            action = chargeOr(zombies ? "InvokeZombies" : nullptr);
        else
            action = zombies ? "InvokeZombies" : (!bCharged ? "Charge" : nullptr);
    } else if (iSpecialStep == 0) {
        action = reapers ? "InvokeReapers" : (!bCharged ? "Charge" : nullptr);
    } else if (iSpecialStep == 1) {
        action = zombies ? "InvokeZombies" : (!bCharged ? "Charge" : nullptr);
    } else {
        action = chargeOr(zombies ? "InvokeZombies" : reapers ? "InvokeReapers" : nullptr);
    }
    if (action)
        PlayAction(action);
    // The step advances even when nothing was played, so an unaffordable summon does not hold up
    // the cycle. The test below reads the running animation, so a Charge that failed to start also
    // leaves the engagement.
    iSpecialStep = (iSpecialStep + 1) % 3;
    if (!EnemyNameIs(GetChannel0Action(), "Charge"))
        LeaveEngagement();
}

// The chase ------------------------------------------------------------------------------------------------

bool cAICharStChaseNecromancer::ChaseStep() {
    cAICharStChaseEnemy::ChaseStep();
    sWalkCharControl* control = GetControl();
    const char* action = EnemyChannel0(GetEntity());
    cAIChar* ai = GetAI();
    if ((ai && ai->FindSubComponent("DO ACTION ENT CHAR", false, AI_STATUS_ACTIVE)) ||
        (IsEndAnim(action) && IsStrafeAnim(action))) {
        if (control)
            control->Str = 0.0f;
        return true;
    }
    if (m_moveMode != 0)
        return true;
    strafeTimer += Step();
    // Timer and period both start at 2.5, so the first step with any time in it picks a side at
    // once.
    if (strafeTimer > strafePeriod) {
        strafeTimer = 0.0f;
        ChooseStrafeSide();
    }
    if (strafeSide == AI_SIDE_RIGHT || strafeSide == AI_SIDE_LEFT) {
        if (EnemyTryStrafe(this, strafeSide, 200.0f))
            return true;
        strafeSide = AI_SIDE_NONE;
        // A blocked strafe is retried early: a timer of 2.2 leaves 0.3 seconds to the next choice
        // instead of the full 2.5.
        strafeTimer = RandRange(2.0f, 2.5f);
        PlayRelaxPose();
    } else if (strafeSide == AI_SIDE_NONE) {
        PlayRelaxPose();
    }
    return true;
}

void cAICharStChaseNecromancer::ChooseStrafeSide() {
    auto* specialised = dynamic_cast<cAICharSpec*>(GetAI());
    if ((Rand() & 1) == 0 && specialised)
        strafeSide = specialised->FindFreeDirection(200.0f, strafeSide);
    else
        strafeSide = AI_SIDE_NONE;
}

void cAICharStChaseNecromancer::PlayRelaxPose() {
    sWalkCharControl* control = GetControl();
    if (control)
        control->Str = 0.0f;
    cWalkCharEntity* w = dynamic_cast<cWalkCharEntity*>(GetEntity());
    const char* action = EnemyChannel0(w);
    // A pose already running is not restarted, and a character that is still walking keeps its
    // animation; the sideways control has been zeroed by then in either case.
    if (!control || control->Walk != 0.0f || !w || !w->GetActCtrl() || EnemyNameIs(action, "RelaxCombat") ||
        EnemyNameIs(action, "RelaxCombat1"))
        return;
    w->GetActCtrl()->PlayAction((Rand() & 1) ? "RelaxCombat1" : "RelaxCombat", false, 1.0f);
}

// The do-action --------------------------------------------------------------------------------------------

bool cAICharDoActionEntNecromancer::CanDoAction() {
    if (!cAICharDoActionEnt::CanDoAction())
        return false;
    auto* necro = dynamic_cast<cAINecromancer*>(Enemy());
    cEntity* entity = GetEntity();
    if (!necro || !entity)
        return true;
    V3D at;
    entity->GetPosition(&at);
    ScreenPoint screen;
    float depth = 0.0f;
    // Away from the screen, long-reaching attacks are given up along with the attacker's place. A
    // window of 100 to 400 passes, since both tests are strict, while 300 to 900 or 100 to 650 is
    // refused.
    if (!ProjectToScreen(at, &screen, &depth, true) && (m_params.fMinDist > 100.0f || m_params.fMaxDist > 400.0f)) {
        necro->fLastAttackTimeStamp = GetWorldTime();
        necro->attackCount = 0;
        cAITeamManager::GetInstance()->RemoveAttacker(necro);
        return false;
    }
    const char* air = necro->bCharged ? "AttackAirb" : "AttackAir";
    if (!(m_params.sAction == "AttackAir") && !(m_params.sAction == "AttackAirb")) {
        const cWalkCharEntity* w = dynamic_cast<const cWalkCharEntity*>(entity);
        const cActClass* cls = w ? w->GetActClass() : nullptr;
        char key[160];
        // The key holds the action class's name, so the wait between air attacks is shared by
        // those who use that class.
        std::snprintf(key, sizeof(key), "LastAirAttack%s", cls ? cls->GetName() : "");
        cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
        cEntity* player = cAICharSpec::GetPlayerEntity();
        bool near = false;
        if (player) {
            V3D p;
            player->GetPosition(&p);
            const float dx = p.x - at.x, dz = p.z - at.z;
            // The limit is 500 squared and height is ignored: offsets of 300 and 400 give exactly
            // 250000, which is not near.
            near = dx * dx + dz * dz < 250000.0f;
        }
        if (!(GetWorldTime() - stats->GetTimeStamp(key) > necro->GetEnemyParam("MinTimeBetweenAirAttacks")) || !near)
            return !EnemyNameContains(EnemyChannel0(entity), "AttackAir");
        if (!(stats->GetRecentRatio(necro->GetEnemyParam("CheckPlayerJumpTime")) >
              necro->GetEnemyParam("PlayerJumpRatioToAttack") * 0.01f))
            return true;
        // The stamp is set before the air attack replaces the chosen action; false then keeps the
        // original one from playing as well.
        stats->SetTimeStamp(key);
        necro->PlayAction(air);
        return false;
    }
    // The charge may have begun or ended since the action was written, so an air attack in the
    // wrong form is replaced by the matching one.
    if (m_params.sAction == "AttackAir" && necro->bCharged) {
        necro->PlayAction("AttackAirb");
        return false;
    }
    if (m_params.sAction == "AttackAirb" && !necro->bCharged) {
        necro->PlayAction("AttackAir");
        return false;
    }
    return true;
}

/*
 * Runs a four-legged enemy that loses legs as its life falls, lies down to be caught and grows
 * them back if no catch comes. OnDamage drives this through legsLost (0, 1, 2); WaitForCatch
 * switches the AI off and schedules CheckRegrowth, and Regrowth restores legs, life and AI. For
 * attacks, EvaluateAttackChoice decides whether a new one is due, the two ChooseAttack methods
 * write it into the chase-and-act state's record, and RevaluateAttack may later replace it. The
 * chase state at the end adds random sidesteps to the shared enemy chase.
 */
#include "AI/Specific/AICreepingCoffin.h"

#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIState.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Global/Math/Random.h"
#include "Global/Sched/SchedFunctorManager.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cstring>

// The three tables share one leg index, in the order front right, front left, rear left, rear
// right; reordering one means reordering the others and the LEG_ constants.
const char* const cAICreepingCoffin::kLegPieces[LEG_COUNT] = {"XT_Piece_00", "XT_Piece_01", "XT_Piece_02",
                                                              "XT_Piece_03"};
const char* const cAICreepingCoffin::kLegEnds[LEG_COUNT] = {
    "BoB_CreepingCoffin_Pata_Skin_F_R_03", "BoB_CreepingCoffin_Pata_Skin_F_L_03",
    "BoB_CreepingCoffin_Pata_Skin_B_L_03", "BoB_CreepingCoffin_Pata_Skin_B_R_03"};
const char* const cAICreepingCoffin::kLegHits[LEG_COUNT] = {"HitHardFR", "HitHardFL", "HitHardRL", "HitHardRR"};

namespace {

// The fallback of 100 keeps the life thresholds above zero for a character without an action
// class.
int FullLife(const cWalkCharEntity* w) {
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    return cls ? cls->Life : 100;
}

} // namespace

cAICreepingCoffin::cAICreepingCoffin(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    // A single space means "no attack chosen"; EvaluateAttackChoice tests for exactly this text.
    GetDoActionParams()->action = " ";
    bInvulnerableToFairy = true;
    bInvulnerableToBerserkFairy = false;
    extraAttackAction = "AttackAir";
}

// The scheduled functors hold a bare pointer to this object, so they have to go before it does.
cAICreepingCoffin::~cAICreepingCoffin() { EnemyRemoveScheduledCalls(this); }

// A substring test: an action on channel 0 counts as soon as its name contains "Catch".
bool cAICreepingCoffin::PlaysCatch() const {
    return EnemyNameContains(GetChannel0Action(), "Catch");
}

bool cAICreepingCoffin::AccessBool(const char* name, bool* value, bool set) {
    bool* field = EnemyNameIs(name, "WithOutLegs")    ? &WithOutLegs
                  : EnemyNameIs(name, "DeathByCatch") ? &DeathByCatch
                                                      : nullptr;
    if (!field)
        return cAIEnemy::AccessBool(name, value, set);
    if (set)
        *field = *value;
    else
        *value = *field;
    return true;
}

int cAICreepingCoffin::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    if (!EnemyNameIs(name, "Regrowth"))
        return cAIEnemy::CallFunction(name, args, state);
    // Returns 1 without arguments and 0 once the legs are back; a call with a different argument
    // list goes on to the base class.
    if (!args)
        return 1;
    if (!cScriptArgs(args).Match(""))
        return cAIEnemy::CallFunction(name, args, state);
    Regrowth();
    return 0;
}

bool cAICreepingCoffin::OnActivate() {
    // Calls cAIChar's version by name, passing over the cAIEnemy level; the chase is started here
    // instead, unless an attack is already under way.
    const bool activated = cAIChar::OnActivate();
    if (activated && !bIsAttacking)
        StartChase();
    return activated;
}

cAIComponent* cAICreepingCoffin::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    // The description decides how the untyped parameters are read, so whoever requests this state
    // must pass stChaseParams.
    if (desc && *desc && parameters && cAICharStChaseCreepingCoffin::IsClassDesc(*desc))
        return new cAICharStChaseCreepingCoffin(GetEntity(), owner, *static_cast<const stChaseParams*>(parameters));
    return cAIEnemy::CreateState(desc, parameters, owner);
}

bool cAICreepingCoffin::StartChase() {
    if (!cAIEnemy::StartChase())
        return false;
    cEntity* target = GetTargetEntity();
    if (!target)
        return false;
    stChaseParams p;
    // The random part makes the second distance vary from 500 to 600 between chases. The
    // description requested below is the one CreateState answers with the coffin's own chase.
    p.Set(target, 300.0f, 500.0f + 100.0f * (float(Rand() & 0x7FFF) / 32767.0f), 1.0f, 0.7f, true);
    return EnterRequestedState(cAICharStChaseCreepingCoffin::kDesc, &p);
}

bool cAICreepingCoffin::BeginAttackTurn() {
    if (!cAIEnemy::BeginAttackTurn())
        return false;
    return StartChaseDoAction();
}

cEntity* cAICreepingCoffin::GetAttackTarget(void* parameters) {
    cEntity* target = cAIEnemy::GetAttackTarget(parameters);
    // The cast requires callers to pass sEnemyDoActionParams; the value is written only when the
    // base class found a target.
    if (target)
        static_cast<sEnemyDoActionParams*>(parameters)->value2 = 0.7f;
    return target;
}

// The attack choice ------------------------------------------------------------------------------------

void cAICreepingCoffin::EvaluateAttackChoice() {
    // Lowered first and raised again only after the checks below pass, so an early return leaves
    // no decision pending.
    decisionPending = false;
    if (!attackMode)
        return;
    sEnemyDoActionParams* record = GetDoActionParams();
    // A blocked line to the target throws away the chosen attack, which opens the way for a new
    // choice below.
    auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15));
    if (chase && !chase->IsLineClear())
        record->action = " ";
    if (!(record->action == " "))
        return;
    // While one of its own attacks still plays on channel 0, no new decision is asked for.
    if (EnemyNameIsOneOf(GetChannel0Action(), {"Attack", "Attack1", "Attack2", "BlockAttack", "AttackBack"}) ||
        (extraAttackAction == GetChannel0Action()))
        return;
    decisionPending = true;
    playerNotCovering = true;
    cEntity* player = GetPlayerEntity();
    // 1000000 is 1000 squared. Despite the flag's name, distance alone sets it here: a player 1200
    // away gives 1440000 and clears it, one 900 away gives 810000 and leaves it true.
    if (player && GetEntity() && EnemyDistanceSq(player, GetEntity()) > 1000000.0f)
        playerNotCovering = false;
}

// Starts from a copy of the state's current record, so fields the row does not touch survive.
// Index 0 takes the first action of the pair and other values the second; the key passed to
// RandomNoRepeat belongs to this behaviour. The near pair reaches 700, the far pair 1300 or 1500.
void cAICreepingCoffin::WriteChoice(bool far) {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return;
    stChaseDoActionParams record;
    state->GetParams(&record);
    sEnemyAttackRow row;
    row.approach = far ? 1 : 0;
    const int index = RandomNoRepeat(0, 2, EnemyBehaviourKey(this));
    if (!far) {
        row.action = index == 0 ? "Attack" : "Attack1";
        row.maximum = 700.0f;
    } else {
        row.action = index == 0 ? "Attack2" : "AttackBack";
        row.maximum = index == 0 ? 1300.0f : 1500.0f;
    }
    EnemyAttackRow(&record, row);
    EnemyApplyRecord(this, state, record);
    auto* enemyState = dynamic_cast<cAICharStChaseDoActEnemy*>(state);
    // Has RevaluateAttack called again and again while the attack is being approached, so a choice
    // that no longer suits can be replaced.
    if (enemyState)
        enemyState->SetPeriodicFunctor(SCHED_FUNCTOR1(cAICreepingCoffin, RevaluateAttack, cAICharStChaseDoActEnemy*,
                                                      this, enemyState),
                                       GetEnemyParam("AttackRevaluationTime"));
}

void cAICreepingCoffin::ChooseAttack() { WriteChoice(false); }
void cAICreepingCoffin::ChooseAttackAgainstCover() { WriteChoice(true); }

// Runs from the periodic functor set in WriteChoice. It leaves the record alone once the attack
// has begun.
void cAICreepingCoffin::RevaluateAttack(cAICharStChaseDoActEnemy* state) {
    cEntity* player = GetPlayerEntity();
    if (!state || IsAttacking() || !player || !GetEntity())
        return;
    stChaseDoActionParams record;
    state->GetParams(&record);
    // A record with a vertical limit above zero keeps its action.
    if (record.fActMaxVert > 0.0f)
        return;
    V3D a, b;
    player->GetPosition(&a);
    GetEntity()->GetPosition(&b);
    const float dx = a.x - b.x, dz = a.z - b.z;
    // 2250000 is 1500 squared, the reach WriteChoice gives "AttackBack"; height is ignored. The
    // negated test also returns when the distance is not a number.
    if (!(dx * dx + dz * dz < 2250000.0f))
        return;
    record.sAction = "AttackBack";
    // From 0 to 99999.9 is in effect no distance limit, so "AttackBack" is not held back by range
    // once it has been swapped in.
    record.fActMinDist = 0.0f;
    record.fActMaxDist = 99999.9f;
    record.fActMinVert = 0.0f;
    record.fActMaxVert = 0.0f;
    record.bCheckWay = 1;
    EnemyApplyRecord(this, state, record);
}

bool cAICreepingCoffin::TrySpecialAttack() {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return false;
    stChaseDoActionParams record;
    state->GetParams(&record);
    sEnemyAttackRow row;
    row.action = "AttackBack";
    row.maximum = 1500.0f;
    row.setVertical = false;
    row.approach = 0;
    EnemyAttackRow(&record, row);
    return EnemyApplyIfChanged(this, record);
}

// Damage and legs --------------------------------------------------------------------------------------

void cAICreepingCoffin::OnDamage(int damage, const char* attacker) {
    cWalkCharEntity* w = GetWalkChar();
    if (w && EnemyNameIs(w->GetHitRecord().Type.c_str(), "Crystal")) {
        // Kills at any life, the legless coffin's protection included.
        w->SetInvulnerable(false);
        w->SetLife(0);
        // Set before the base class handles the hit; it also makes the check below return, so a
        // crystal hit never reaches the leg stages.
        DeathByCatch = true;
    }
    cAIEnemy::OnDamage(damage, attacker);
    if (!w || PlaysCatch() || DeathByCatch)
        return;
    const float full = float(FullLife(w));
    // With a full life of 200 the first leg goes below 120 and the second below 60. Each hit moves
    // one stage at most: a blow from 200 down to 40 finds legsLost at 0 and costs only the first
    // leg, and the next hit brings the coffin down.
    if (float(w->GetLife()) < 0.3f * full && legsLost == 1) {
        // The pick does not look at which leg went first; WaitForCatch hides all four straight
        // after.
        const int leg = (Rand() & 1) ? LEG_REAR_RIGHT : LEG_REAR_LEFT;
        w->SetNodeVisibleByName(kLegPieces[leg], false);
        legPresent[leg] = false;
        legsLost = 2;
        if (!PlaysCatch())
            WaitForCatch();
        if (!PlaysCatch()) {
            // The protection would keep the life up: it is lifted for the pin.
            const bool protectedNow = w->IsInvulnerable();
            // Life is pinned at 30 percent, so a coffin of 200 that was struck down to 10 waits
            // with 60. WaitForCatch has just switched the protection on, which is why it is saved
            // and put back round the change.
            w->SetInvulnerable(false);
            w->SetLife(int(full * 0.3f));
            w->SetInvulnerable(protectedNow);
        }
    } else if (float(w->GetLife()) < 0.6f * full && legsLost == 0) {
        const cWorld* world = GetWorld();
        // An attacker naming nobody costs no leg; the next hit tries again.
        if (attacker && world && world->FindEntity(attacker)) {
            LoseNearestLeg(attacker);
            legsLost = 1;
        }
    }
}

// Squared distances are enough to find the nearest leg. Legs already lost and nodes without a
// position are passed over; if none qualifies, the front right leg is taken.
void cAICreepingCoffin::LoseNearestLeg(const char* attacker) {
    const cWorld* world = GetWorld();
    cEntity* hitter = world && attacker ? world->FindEntity(attacker) : nullptr;
    cWalkCharEntity* w = GetWalkChar();
    if (!hitter || !w)
        return;
    V3D from;
    hitter->GetPosition(&from);
    int chosen = LEG_FRONT_RIGHT;
    float best = 99999.9f;
    for (int leg = 0; leg < LEG_COUNT; ++leg) {
        V3D end;
        if (!legPresent[leg] || !w->GetNodeWorldPosition(kLegEnds[leg], &end))
            continue;
        const V3D d = end - from;
        const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
        if (distance < best) {
            best = distance;
            chosen = leg;
        }
    }
    w->SetNodeVisibleByName(kLegPieces[chosen], false);
    legPresent[chosen] = false;
    // The attack under way would take the channel back from the stagger.
    if (w->GetActCtrl() && w->GetActCtrl()->PlayAction(kLegHits[chosen], true, 1.0f))
        ClearChaseAction();
}

// Leaves the coffin legless, with its AI off, protected and lying in "HitDeath". Without a walking
// character it stops after disabling the AI, and no regrowth is scheduled.
void cAICreepingCoffin::WaitForCatch() {
    cWalkCharEntity* w = GetWalkChar();
    WithOutLegs = true;
    for (int leg = 0; leg < LEG_COUNT; ++leg)
        if (w)
            w->SetNodeVisibleByName(kLegPieces[leg], false);
    SetEnable(false);
    if (!w)
        return;
    w->SetInvulnerable(true);
    PlayAction("HitDeath");
    w->CallOnCrazySwitch(true, 0);
    // The functor leads to CheckRegrowth and not straight to Regrowth, because by then a catch may
    // be playing or a script may already have restored the legs.
    CSchedFunctorManager::GetInstance()->AddFunctor(SCHED_FUNCTOR0(cAICreepingCoffin, CheckRegrowth, this),
                                                    GetEnemyParam("TimeWaitingForCatch"), false, false);
}

// A catch under way leaves the coffin legless, and no further check is scheduled from here; the
// script function "Regrowth" is another way back.
void cAICreepingCoffin::CheckRegrowth() {
    if (WithOutLegs && !PlaysCatch())
        Regrowth();
}

// Undoes WaitForCatch and sets the leg count back to 0, so the whole cycle can start again.
void cAICreepingCoffin::Regrowth() {
    cWalkCharEntity* w = GetWalkChar();
    WithOutLegs = false;
    for (int leg = 0; leg < LEG_COUNT; ++leg) {
        if (w)
            w->SetNodeVisibleByName(kLegPieces[leg], true);
        legPresent[leg] = true;
    }
    legsLost = 0;
    if (w) {
        // Protection comes off before life is written, the same order as in OnDamage.
        w->SetInvulnerable(false);
        // The parameter is a percentage: 50 with a full life of 200 gives 100. A value below 60
        // puts life under the first threshold at once, so the next hit from a known attacker costs
        // a leg again.
        w->SetLife(int(float(FullLife(w)) * GetEnemyParam("OnRegrowthLifePercentage") * 0.01f));
    }
    SetEnable(true);
    // A catch that is still playing keeps the channel instead of being cut off by "Appear".
    if (!PlaysCatch())
        PlayAction("Appear");
    if (w)
        w->CallOnCrazySwitch(false, 0);
}

const char* cAICreepingCoffin::SpecialStateEndName(int kind) {
    // While legless, asking for the name also calls the glow script, so this is not a plain query;
    // the coffin then goes on lying in "HitDeathLoop".
    if (!WithOutLegs)
        return cAIEnemy::SpecialStateEndName(kind);
    EnemyCallScript("CreepingCoffin.FakeGlow", EntityName());
    return "HitDeathLoop";
}

void cAICreepingCoffin::StartSpecialStateFor(float duration, int kind) {
    // A legless coffin refuses new special states, so they cannot disturb the wait for the catch.
    if (WithOutLegs)
        return;
    cAIEnemy::StartSpecialStateFor(duration, kind);
}

// The chase --------------------------------------------------------------------------------------------

bool cAICharStChaseCreepingCoffin::ChaseStep() {
    // When the shared chase has already dealt with the step, the strafe timer does not advance
    // either.
    if (cAICharStChaseEnemy::ChaseStep())
        return true;
    strafeTimer += Step();
    if (strafeTimer > strafePeriod) {
        strafeTimer = 0.0f;
        ChooseStrafeSide();
    }
    sWalkCharControl* control = GetControl();
    if (strafeSide == AI_SIDE_NONE) {
        if (control)
            control->Str = 0.0f;
    } else if (strafeSide == AI_SIDE_RIGHT || strafeSide == AI_SIDE_LEFT) {
        // The side is tried anew on each step, so an obstacle met half way ends the sidestep at
        // once.
        if (!EnemyTryStrafe(this, strafeSide, 200.0f)) {
            strafeSide = AI_SIDE_NONE;
            // The timer restarts at 2.0 to 2.5 instead of 0, which shortens the wait for the next
            // pick by that much.
            strafeTimer = RandRange(2.0f, 2.5f);
            if (control)
                control->Str = 0.0f;
        }
    }
    return true;
}

// Half the draws choose no sidestep. The other half ask for a free side, over the same 200 that
// ChaseStep tries, and need an AI derived from cAICharSpec.
void cAICharStChaseCreepingCoffin::ChooseStrafeSide() {
    auto* specialised = dynamic_cast<cAICharSpec*>(GetAI());
    if ((Rand() & 1) == 0 && specialised)
        strafeSide = specialised->FindFreeDirection(200.0f, strafeSide);
    else
        strafeSide = AI_SIDE_NONE;
}

/*
 * Runs an enemy whose actions depend on its shield: without it, most action names take their "Ns"
 * form. Every change of shield life after construction passes through SetShieldLife, which handles
 * the break, the action set and the script callback. StartChase enters the armour's own chase
 * state. The attack choosers read the chase-and-act state's record, change it and apply it again,
 * so fields they leave alone keep their values. Before an action starts, CanDoAction has the last
 * word and may refuse it, give up the turn or play an air attack instead.
 */
#include "AI/Specific/AIAnimArmour.h"

#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIObject/AILineChecks.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Engine3d/Render/CameraState.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Random.h"
#include "Global/Sched/SchedFunctor.h"
#include "Global/Script/ScriptHooks.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Height is left out and the square root is never taken, so callers compare with squares: 250000
// stands for 500 units.
float FlatDistanceSq(const cEntity* a, const cEntity* b) {
    const V3D p = EnemyEntityPosition(a), q = EnemyEntityPosition(b);
    return (p.x - q.x) * (p.x - q.x) + (p.z - q.z) * (p.z - q.z);
}

// Holds the names with and without "Ns", so an attack is recognised whether or not the shield was
// there when it began.
const char* const kArmourAttacks[] = {"Attack",   "Attack0",   "Attack1",   "Attack2",     "Attack3",
                                      "NsAttack", "NsAttack0", "NsAttack1", "NsAttack2",   "NsAttack3",
                                      "AttackBack", "NsAttackBack", "NsAttackAir", "AttackAir"};

bool IsArmourAttack(const char* action) {
    for (const char* a : kArmourAttacks)
        if (EnemyNameIs(action, a))
            return true;
    return false;
}

// A per-cent share of the action class's "Life": life x percent / 100, so
// whole shares stay whole (x 0.01 in single precision makes 30 % of 1000 299.99998).
float FullLifeShare(const cWalkCharEntity* w, float percent) {
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    // Without an action class the full life counts as 100, so the share equals the percentage
    // itself.
    return (cls ? float(cls->Life) : 100.0f) * percent / 100.0f;
}

} // namespace

// The armour ------------------------------------------------------------------------------------------

cAIAnimArmour::cAIAnimArmour(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    fShieldLife = GetEnemyParam("ShieldLife");
    // The parameter is a percentage and is kept as a fraction: 30 becomes 0.3.
    catchThreshold = GetEnemyParam("CanCatchForShieldLifeThreshold") * 0.01f;
    shieldSwitch.SetFunc("AnimArmour.OnCanCatchForShieldSwitch");
    // A single space means that no attack is chosen; EvaluateAttackChoice compares with exactly
    // this string.
    GetDoActionParams()->action = " ";
    bInvulnerableToFairy = true;
    bInvulnerableToBerserkFairy = false;
    attackBackRange = 250000.0f;
    attackBackChance = GetEnemyParam("AttackBackProb");
    attackBackPeriod = GetEnemyParam("AttackBackFreq");
    extraAttackAction = "AttackAir";
    obstacleLife = 7;
}

// A pending block resolution and every other call aimed at the armour go with it.
cAIAnimArmour::~cAIAnimArmour() { EnemyRemoveScheduledCalls(this); }

bool cAIAnimArmour::PlayForced(const char* name) {
    cWalkCharEntity* w = GetWalkChar();
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    return ctrl && ctrl->PlayAction(name, true, 1.0f);
}

// Binds the script function again if it is not set and gives up quietly if that fails. The
// entity's name is pushed before the call because it is the call's argument.
void cAIAnimArmour::TellShieldSwitch() {
    if (!shieldSwitch.IsSet() && !shieldSwitch.SetFunc("AnimArmour.OnCanCatchForShieldSwitch"))
        return;
    shieldSwitch.PushString(EntityName());
    shieldSwitch.Call(false);
}

// Script members and methods ------------------------------------------------------------------------

bool cAIAnimArmour::AccessBool(const char* name, bool* value, bool set) {
    const bool hasShield = EnemyNameIs(name, "bHasShield");
    if (!value || (!hasShield && !EnemyNameIs(name, "bCanCatchForShield")))
        return cAIEnemy::AccessBool(name, value, set);
    // Both flags are read-only for scripts, since they follow from the shield's own bookkeeping.
    if (set)
        return false;
    *value = hasShield ? HasShield() : bCanCatchForShield;
    return true;
}

bool cAIAnimArmour::AccessFloat(const char* name, double* value, bool set) {
    if (!value || !EnemyNameIs(name, "fShieldLife"))
        return cAIEnemy::AccessFloat(name, value, set);
    if (!set) {
        *value = fShieldLife;
        return true;
    }
    // The refusal still returns true because the name belongs to this class, so the base is not
    // asked about it.
    if (!std::isfinite(*value)) {
        DebugPrintf("WARNING : %s: fShieldLife refused a non-finite number\n", EntityName());
        return true;
    }
    // Goes through the setter, so a script that writes 0 sets off the same break as a blow does.
    SetShieldLife(float(*value));
    return true;
}

int cAIAnimArmour::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    if (!EnemyNameIsOneOf(name, {"SetAttack0", "RecoverFromCatch", "OnCrazyEnd"}))
        return cAIEnemy::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    // The three functions take no arguments; a call that passes some is left to the base class.
    if (!in.Match(""))
        return cAIEnemy::CallFunction(name, args, state);
    if (EnemyNameIs(name, "SetAttack0"))
        ChooseAttack0();
    else if (EnemyNameIs(name, "RecoverFromCatch"))
        RecoverFromCatch();
    else
        OnCrazyEnd();
    return 0;
}

void cAIAnimArmour::RecoverFromCatch() {
    // Names the base version on purpose: the armour's own override, with its end animation and
    // team calls, is bypassed.
    cAIEnemy::SetSpecialState(false, 0);
    RaiseLifeToPercent(this, GetEnemyParam("AfterCatchRestorePercent"));
}

// Life is restored first, then the script is told again if the armour can still be caught for its
// shield.
void cAIAnimArmour::OnCrazyEnd() {
    RaiseLifeToPercent(this, GetEnemyParam("AfterCrazyRestorePercent"));
    if (bCanCatchForShield)
        TellShieldSwitch();
}

// The shield ------------------------------------------------------------------------------------------

void cAIAnimArmour::SetShieldLife(float value) {
    // std::max would let a NaN through, because comparisons with it are false, and the shield life
    // would then stay NaN.
    if (!std::isfinite(value)) {
        DebugPrintf("WARNING : %s: a shield life that is not a number refused\n", EntityName());
        return;
    }
    // Taken before the write, so that only the step from shield to no shield goes on below.
    // Raising the value, or setting 0 twice, ends at the return and the break is not played again.
    const bool had = HasShield();
    fShieldLife = std::max(value, 0.0f);
    if (!had || HasShield())
        return;
    cWalkCharEntity* w = GetWalkChar();
    // The attack under way would take the channel back from the break.
    if (!EnemyNameIs(GetChannel0Action(), "WhipAaCatchShieldWin") && PlayForced("ShieldBroken"))
        ClearChaseAction();
    // The shield model is hidden and the "Ns" action set chosen even when the break animation was
    // skipped or could not play.
    if (w) {
        w->SetNodeVisibleByName("OB_AniArmour_Escudo", false);
        w->SetActionSet("Ns");
    }
    if (bCanCatchForShield) {
        // Cleared before the call, so a script that reads bCanCatchForShield from the callback
        // sees the new value.
        bCanCatchForShield = false;
        TellShieldSwitch();
    }
}

void cAIAnimArmour::OnBlocked(const char* actionName, float value) {
    (void)actionName;
    if (!HasShield())
        return;
    if (!std::isfinite(value)) {
        DebugPrintf("WARNING : %s: OnBlocked refused a non-finite amount\n", EntityName());
        return;
    }
    DebugPrintfCh(DEBUG_CH_ERROR, "Bloqueando %f\n", double(value));
    // With 10 left, a blow of 15 gives -5. If the hit's Reaction is below 2 this becomes 1 and the
    // shield holds; otherwise SetShieldLife clamps it to 0 and the shield breaks.
    float next = fShieldLife - value;
    cWalkCharEntity* w = GetWalkChar();
    // A weak blow never breaks the shield.
    if (next <= 0.0f && w && w->GetHitRecord().Reaction < 2)
        next = 1.0f;
    SetShieldLife(next);
    // The limit is a share of the "ShieldLife" parameter, not of what is left: with 200 and a
    // fraction of 0.3 it is 60, so a shield at 59 sets the flag. Testing the flag itself keeps
    // later blocks from calling the script again.
    if (HasShield() && GetEnemyParam("ShieldLife") * catchThreshold > fShieldLife && !bCanCatchForShield) {
        bCanCatchForShield = true;
        TellShieldSwitch();
    }
}

// Activation, states and chase ----------------------------------------------------------------------

bool cAIAnimArmour::OnActivate() {
    // Calls cAIChar's version directly and so passes over cAIEnemy in between; the chase is
    // started here, unless an attack is already running.
    if (!cAIChar::OnActivate())
        return false;
    if (!bIsAttacking)
        StartChase();
    return true;
}

void cAIAnimArmour::OnDeath(const char* attacker) {
    Die(attacker, "NsHitDeath");
    if (cWalkCharEntity* w = GetWalkChar())
        w->SetGhostTime(0.1f);
}

// The descriptor decides what the untyped parameters are cast to, with no further check: the
// caller must pass stChaseParams with the chase descriptor and stDoActionParams with the action
// one. A null or different descriptor goes to the base.
cAIComponent* cAIAnimArmour::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    if (desc && *desc && parameters) {
        if (cAICharStChaseAnimArmour::IsClassDesc(*desc))
            return new cAICharStChaseAnimArmour(GetEntity(), owner, *static_cast<const stChaseParams*>(parameters));
        if (cAICharDoActionEntAnimArmour::IsClassDesc(*desc))
            return new cAICharDoActionEntAnimArmour(GetEntity(), owner,
                                                    *static_cast<const stDoActionParams*>(parameters));
    }
    return cAIEnemy::CreateState(desc, parameters, owner);
}

bool cAIAnimArmour::StartChase() {
    if (!cAIEnemy::StartChase())
        return false;
    cEntity* player = GetPlayerEntity();
    if (!player)
        return false;
    // The mask keeps 0 to 32767, so r runs from 0 to 1 and the distance below from 500 to 700,
    // drawn anew at each start.
    const float r = float(Rand() & 0x7FFF) / 32767.0f;
    stChaseParams p;
    p.Set(player, 350.0f, 500.0f + r * 200.0f, 1.0f, 0.7f, true);
    return EnterRequestedState(cAICharStChaseAnimArmour::kDesc, &p);
}

bool cAIAnimArmour::BeginAttackTurn() { return cAIEnemy::BeginAttackTurn() && StartChaseDoAction(); }

// The parameters must point to an sEnemyDoActionParams; they are written only when the base has
// found a target.
cEntity* cAIAnimArmour::GetAttackTarget(void* parameters) {
    cEntity* target = cAIEnemy::GetAttackTarget(parameters);
    if (target)
        static_cast<sEnemyDoActionParams*>(parameters)->value2 = 0.7f;
    return target;
}

// Reactions ---------------------------------------------------------------------------------------------

void cAIAnimArmour::ReactToPreHit(const char* attacker, float time, const V3D& point, int dodgeValue, int extra) {
    // The base draws against "ReactionAgainstHitProb"; without the shield the armour's own chance stands in.
    if (HasShield() || !HasEnemyParam("NSReactionAgainstHitProb")) {
        cAIEnemy::ReactToPreHit(attacker, time, point, dodgeValue, extra);
        return;
    }
    // A draw above the chance means no reaction, so 0.3 reacts about three times in ten. With
    // alwaysReact set, the draw does not matter.
    if (RandRange(0.0f, 1.0f) > GetEnemyParam("NSReactionAgainstHitProb") && !alwaysReact)
        return;
    // The armour has made its own draw by now, so alwaysReact is raised for the base call to keep
    // a second draw from thinning out the reactions. The old value is put back afterwards.
    const bool kept = alwaysReact;
    alwaysReact = true;
    cAIEnemy::ReactToPreHit(attacker, time, point, dodgeValue, extra);
    alwaysReact = kept;
}

bool cAIAnimArmour::PlayHitReaction(int direction, int strength) {
    if (!TiredReaction())
        return false;
    // This only plays the animation: the shield life does not change, and the tests below still
    // apply.
    if (AIGvarInt("IsKestrelUsingStamina", 0) != 0 && HasShield())
        PlayForced("ShieldBroken");
    // With a shield only a hit from behind gets a reaction, and strength 1 gets none with or
    // without one.
    if ((HasShield() && direction != AI_SECTOR_BACK) || strength == 1)
        return false;
    return PlayDirectionalHit(direction, strength, Prefix());
}

bool cAIAnimArmour::PlayDirectionalHit(int sector, int strength, const char* prefix) {
    if (!TiredReaction() || strength == -1)
        return false;
    const std::string pre = prefix ? prefix : "";
    cWalkCharEntity* w = GetWalkChar();
    // The relax action is played first, before the kind of hit is even looked at, so it plays also
    // when the function then returns false.
    PlayForced((pre + "Relax").c_str());
    if (strength == 0) {
        // Strength 0 asks for the animation named in the hit record. If there is none, or the
        // class does not know it, the hit is treated as strength 3.
        const char* anim = w ? w->GetHitRecord().ReactionAnim.c_str() : "";
        const cActClass* cls = w ? w->GetActClass() : nullptr;
        if (anim && *anim && cls && cls->FindAction(anim))
            return PlayForced((pre + anim).c_str());
        strength = 3;
    }
    if (strength == 5)
        return DoRandomActionVariant((pre + "HitUp").c_str());
    // Rows follow the sector numbers 0 to 3, so their order must not change. The second column is
    // for strength 3, the first for 1 and 2.
    static const char* const names[4][2] = {{"HitMedFront", "HitHardFront"},
                                            {"HitMedBack", "HitHardBack"},
                                            {"HitMedLeft", "HitHardLeft"},
                                            {"HitMedRight", "HitHardRight"}};
    // Keeps the table index in range; strength 4 has no animation and ends here.
    if (sector < 0 || sector > 3 || strength < 1 || strength > 3)
        return false;
    // Sector 1 with strength 3 and the prefix "Ns" gives "NsHitHardBack".
    return DoRandomActionVariant((pre + names[sector][strength == 3 ? 1 : 0]).c_str());
}

bool cAIAnimArmour::StartBlock(int sector, float time) {
    (void)sector, (void)time;
    cWalkCharEntity* w = GetWalkChar();
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    const cActChannel* ch = ctrl ? ctrl->GetChannel(0) : nullptr;
    // A block can start only out of an action that allows it, so the action on channel 0 decides,
    // and having none means no block.
    if (!ch || !ch->action || !ch->action->Block)
        return false;
    // Measured from lastBlockChange; a block that comes too soon is reported through
    // OnBlockRefused before it is turned down.
    if (GetWorldTime() - lastBlockChange < GetEnemyParam("MinTimeBetweenBlock")) {
        OnBlockRefused();
        return false;
    }
    PlayForced(HasShield() ? "BlockInit" : "NsBlockInit");
    cAICharSpec::OnHitted("", 0.0f);
    StartBlockResolution(0.25f);
    return true;
}

// Returns 2 for a well-timed block by the player and 1 for any other. With the default threshold
// of 0.3, a blockTime of 0.1 gives 2, unless the statistics report rapid blocking.
int cAIAnimArmour::AttackFailReaction() {
    const cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    if (AIGvarFloat("SyncBlockThreshold", 0.3f) > stats->blockTime && !stats->rapidBlock) {
        PlayForced(Prefixed("AttackFail").c_str());
        cEntity* player = GetPlayerEntity();
        cWorld* world = GetWorld();
        // The sphere is centred on the player, not on this enemy, and reaches 500 units unless the
        // variable says otherwise.
        if (AIGvarInt("ScorerLightPowerUse", -1) == 1 && player && world)
            world->CallForEntitiesInSphere(0x10, EnemyEntityPosition(player),
                                           AIGvarFloat("KestrelBlindDistance", 500.0f), BlindEntityByBlockFunc(), true,
                                           0);
        return 2;
    }
    PlayForced(Prefixed("AttackFailSoft").c_str());
    return 1;
}

// Crazy and damage ---------------------------------------------------------------------------------------

const char* cAIAnimArmour::SpecialStateEndName(int kind) {
    // Kinds above 5 give an empty name, which SetSpecialState takes as no end animation. Negative
    // kinds are left to the base.
    switch (kind) {
    case 0: return CrazyEndName();
    case 2:
    case 5: return HasShield() ? "BlindEnd" : "NsBlindEnd";
    case 1:
    case 3:
    case 4: return "CrazyEnd";
    default: return kind > 5 ? "" : cAIEnemy::SpecialStateEndName(kind);
    }
}

bool cAIAnimArmour::PlayObstacleBreaker() { return PlayForced(HasShield() ? "ObstacleBreaker" : "NsObstacleBreaker"); }

void cAIAnimArmour::SetSpecialState(bool on, int kind) {
    // The same kind again only restarts the timer, so the start animation is not replayed and the
    // script is not told.
    if (on && bIsCrazy && kind == iCrazyState) {
        specialElapsed = 0.0f;
        return;
    }
    cWalkCharEntity* w = GetWalkChar();
    // A dead character neither enters nor leaves a state.
    if (!w || w->GetLife() <= 0)
        return;
    bIsCrazy = on;
    if (!on) {
        fairyPoints = 0.0f;
        canJoinAttacks = true;
        // Kept because the end animation is looked up by kind, and the member is reset on the next
        // line.
        const int old = iCrazyState;
        iCrazyState = -1;
        const char* end = SpecialStateEndName(old);
        if (end && *end) {
            // Undoes the random clock speed that kinds 2 and 5 set on entry.
            w->GetClock().SetSpeed(1.0f);
            PlayAction(end);
        }
        // The enemy goes back among the candidates and gives up its place as attacker, so the team
        // can choose afresh.
        if (cAITeamManager* teams = cAITeamManager::GetInstance()) {
            teams->AddCandidate(this, false);
            teams->ReleaseAttacker(this);
        }
    } else {
        // A different kind may take over from a running one directly; the end animation of the
        // first is not played then.
        iCrazyState = kind;
        if (kind == 0) {
            PlayAction(CrazyStartName());
        } else if (kind == 2 || kind == 5) {
            // Speeds from 0.7 to 1.3 keep enemies that were blinded together from moving in step.
            w->GetClock().SetSpeed(0.7f + RandRange(0.0f, 0.6f));
            PlayForced(HasShield() ? "BlindInit" : "NsBlindInit");
            fMaxTimeCrazy += RandRange(0.5f, 1.5f);
        } else if (kind == 1 || kind == 3 || kind == 4) {
            PlayForced("Crazy");
        }
    }
    // On leaving, iCrazyState is already -1, so that is the kind the script receives.
    w->CallOnCrazySwitch(on, iCrazyState);
    specialElapsed = 0.0f;
}

void cAIAnimArmour::OnDamage(int damage, const char* attacker) {
    cWalkCharEntity* w = GetWalkChar();
    // Applies only without a shield, to a living character that is not in kind 0 already, so blows
    // during that state do not start it again.
    if (w && !EnemyNameIs(w->GetHitRecord().Type.c_str(), "Crystal") && !HasShield() && iCrazyState != 0 &&
        AIGvarInt("ChainModelInUse", 0) > 2 && w->GetLife() > 0) {
        const float threshold = FullLifeShare(w, GetEnemyParam("CrazyThresholdPercent"));
        // With a Life of 1000 and 30 per cent the threshold is 300: a character at 250 is lifted
        // to 300 and enters kind 0.
        if (threshold > float(w->GetLife())) {
            w->SetLife(std::max(w->GetLife(), int(threshold)));
            StartSpecialStateFor(GetEnemyParam("TimeCrazyByPlayer"), 0);
        }
    }
    // Runs in every case, and after the life may have been raised, so the base sees the new value.
    cAIEnemy::OnDamage(damage, attacker);
}

// The attack choice ----------------------------------------------------------------------------------------

void cAIAnimArmour::EvaluateAttackChoice() {
    decisionPending = false;
    if (!attackMode)
        return;
    sEnemyDoActionParams* record = GetDoActionParams();
    auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15));
    // A blocked line to the target throws away the attack already chosen, so a new one can be
    // asked for below.
    if (chase && !chase->IsLineClear())
        record->action = " ";
    // A decision is due only when nothing is chosen and no attack is still playing, so a running
    // attack is not replaced.
    if (record->action == " " && !IsArmourAttack(GetChannel0Action()))
        decisionPending = true;
}

void cAIAnimArmour::ChooseAttack() {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return;
    stChaseDoActionParams record;
    state->GetParams(&record);
    static const struct {
        const char* action;
        float maximum;
    } kRows[] = {{"Attack", 250.0f}, {"Attack1", 300.0f}, {"Attack2", 150.0f}, {"Attack3", 300.0f}};
    // The key ties the draw to this enemy's behaviour. A result outside the table falls back to
    // the first row, which keeps the index valid.
    const int draw = RandomNoRepeat(0, 4, EnemyBehaviourKey(this));
    const auto& row = kRows[draw >= 0 && draw < 4 ? draw : 0];
    // The row below holds a bare pointer into this string, so the string must live until
    // EnemyAttackRow has read it.
    const std::string action = Prefixed(row.action);
    sEnemyAttackRow r;
    r.action = action.c_str();
    r.maximum = row.maximum;
    r.setApproach = false;
    EnemyAttackRow(&record, r);
    record.bActionStopped = false;
    EnemyApplyRecord(this, state, record);
    // Only this type of state takes the periodic call; through it RevaluateAttack keeps checking
    // the choice at the interval the parameter gives.
    if (auto* enemyState = dynamic_cast<cAICharStChaseDoActEnemy*>(state))
        enemyState->SetPeriodicFunctor(
            SCHED_FUNCTOR1(cAIAnimArmour, RevaluateAttack, cAICharStChaseDoActEnemy*, this, enemyState),
            GetEnemyParam("AttackRevaluationTime"));
}

void cAIAnimArmour::ChooseAttackAgainstCover() {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return;
    stChaseDoActionParams record;
    state->GetParams(&record);
    // A fActMaxVert of 0 is also what lets RevaluateAttack go on and change the record later.
    record.fActMinVert = 0.0f;
    record.fActMaxVert = 0.0f;
    EnemyApplyRecord(this, state, record);
}

void cAIAnimArmour::RevaluateAttack(cAICharStChaseDoActEnemy* state) {
    cEntity* player = GetPlayerEntity();
    if (!state || IsAttacking() || !player || !GetEntity())
        return;
    stChaseDoActionParams record;
    state->GetParams(&record);
    // A record with a vertical range is left as it is.
    if (record.fActMaxVert > 0.0f)
        return;
    record.sAction = Prefixed("Attack3").c_str();
    record.fActMinDist = 0.0f;
    // 2250000 is 1500 squared. A player 1000 units away on the ground lifts the limit to 99999.9,
    // one 2000 away leaves it at 1500.
    record.fActMaxDist = FlatDistanceSq(player, GetEntity()) < 2250000.0f ? 99999.9f : 1500.0f;
    EnemyApplyRecord(this, state, record);
}

void cAIAnimArmour::ChooseAttack0() {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return;
    stChaseDoActionParams record;
    state->GetParams(&record);
    const std::string action = Prefixed("Attack0");
    sEnemyAttackRow r;
    r.action = action.c_str();
    r.maximum = 100000.0f;
    r.setApproach = false;
    EnemyAttackRow(&record, r);
    record.bActionStopped = false;
    EnemyApplyRecord(this, state, record);
}

bool cAIAnimArmour::TrySpecialAttack() {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return false;
    stChaseDoActionParams record;
    state->GetParams(&record);
    sEnemyAttackRow r;
    // Named without a prefix: CanDoAction plays "NsAttackAir" in its place when the shield is
    // gone.
    r.action = "AttackAir";
    r.maximum = 500.0f;
    r.maximumVertical = 400.0f;
    r.setApproach = false;
    EnemyAttackRow(&record, r);
    record.bActionStopped = false;
    return EnemyApplyIfChanged(this, record);
}

// The chase ---------------------------------------------------------------------------------------------------

bool cAICharStChaseAnimArmour::ChaseStep() {
    // The base step goes first because the code below overrides the movement values in the
    // control.
    cAICharStChase::ChaseStep();
    sWalkCharControl* control = GetControl();
    cAIEnemy* enemy = dynamic_cast<cAIEnemy*>(GetAI());
    if (!control || !enemy)
        return true;
    // While an action runs, sideways movement is held at 0 and the strafe timer stands still.
    if (enemy->FindSubComponent("DO ACTION ENT CHAR", false, AI_STATUS_ACTIVE)) {
        control->Str = 0.0f;
        return true;
    }
    if (m_moveMode != 0)
        return true;
    if (IsEndAnim(EnemyChannel0(GetEntity()))) {
        control->Str = 0.0f;
        return true;
    }
    strafeTimer += enemy->GetStep();
    if (strafeTimer > strafePeriod) {
        strafeTimer = 0.0f;
        // One time in four the armour takes no side and rests; otherwise it looks for a free one,
        // with the current side passed in.
        strafeSide = Rand() % 4 != 0 ? enemy->FindFreeDirection(350.0f, strafeSide) : AI_SIDE_NONE;
    }
    if (strafeSide == AI_SIDE_RIGHT || strafeSide == AI_SIDE_LEFT) {
        if (EnemyTryStrafe(this, strafeSide, 350.0f))
            return true;
        // The strafe failed, so the side is dropped. The timer counts upwards, so starting it at
        // 0.5 to 1 brings the next choice forward by that much.
        strafeSide = AI_SIDE_NONE;
        strafeTimer = RandRange(0.5f, 1.0f);
        PlayRelaxCombat();
    } else if (strafeSide == AI_SIDE_NONE) {
        PlayRelaxCombat();
    }
    return true;
}

void cAICharStChaseAnimArmour::PlayRelaxCombat() {
    if (sWalkCharControl* control = GetControl())
        control->Str = 0.0f;
    auto* w = dynamic_cast<cWalkCharEntity*>(GetEntity());
    auto* armour = dynamic_cast<cAIAnimArmour*>(GetAI());
    if (!w || !armour || !w->GetActCtrl())
        return;
    // Any of the four already playing is left to run, since this is called on every step without a
    // side.
    if (EnemyNameIsOneOf(EnemyChannel0(w), {"RelaxCombat", "RelaxCombat0", "NsRelaxCombat", "NsRelaxCombat0"}))
        return;
    cEntity* player = cAICharSpec::GetPlayerEntity();
    if (player) {
        const V3D at = EnemyEntityPosition(player);
        // No relaxing with the player behind or closer than 500 units (250000 squared); sideways
        // movement has been stopped all the same.
        if (armour->IsBackPosition(at) || EnemyDistanceSq(player, w) < 250000.0f)
            return;
    }
    const std::string name = armour->Prefixed(Rand() % 2 == 0 ? "RelaxCombat" : "RelaxCombat0");
    w->GetActCtrl()->PlayAction(name.c_str(), false, 1.0f);
}

void cAICharStChaseAnimArmour::KeepDistance() {
    cAIChar* ai = GetAI();
    // During a hold the base is not called, so it cannot start the walk back again; after more
    // than 1.0 of step time the hold ends.
    if (holding) {
        holdTimer += ai ? ai->GetStep() : 0.0f;
        if (holdTimer > 1.0f) {
            holding = false;
            holdTimer = 0.0f;
        }
        return;
    }
    sWalkCharControl* control = GetControl();
    // Walking backwards with something within 300 units behind stops the walk and begins the hold.
    if (control && control->Walk == -1.0f && !IsBackClear(300.0f)) {
        control->Walk = 0.0f;
        holding = true;
        return;
    }
    cAICharStChaseEnemy::KeepDistance();
}

// The do-action gate ---------------------------------------------------------------------------------------------

bool cAICharDoActionEntAnimArmour::IsChargeLaneBlocked(cEntity* armour) {
    auto* w = dynamic_cast<cWalkCharEntity*>(armour);
    if (!w)
        return false;
    const float yaw = w->GetLogicAngles().y;
    // At yaw 0 forward is -z, and side comes out as +x, the same vector turned by a right angle.
    const V3D f(-std::sin(yaw), 0.0f, -std::cos(yaw));
    const V3D side(-f.z, 0.0f, f.x);
    const V3D at = EnemyEntityPosition(w);
    const cEntity* player = cAICharSpec::GetPlayerEntity();
    // Three parallel lines, one in the middle and one 150 units to each side, test a lane 300 wide
    // and 600 long. One blocked line is enough.
    for (float shift : {0.0f, 150.0f, -150.0f}) {
        const V3D start(at.x + side.x * shift, at.y, at.z + side.z * shift);
        const V3D end(start.x + f.x * 600.0f, start.y, start.z + f.z * 600.0f);
        V3D point, normal;
        cEntity* hit = nullptr;
        // Reaching the player does not count as blocked; a hit without an entity does.
        if (AITraceWithWorldFlags(false, false, w, 0xFFFFFFFFu, start, end, &point, &hit, true, &normal, 0) &&
            (!hit || hit != player))
            return true;
    }
    return false;
}

bool cAICharDoActionEntAnimArmour::CanDoAction() {
    if (!cAICharDoActionEnt::CanDoAction())
        return false;
    cAIEnemy* enemy = Enemy();
    auto* armour = dynamic_cast<cAIAnimArmour*>(enemy);
    auto* w = dynamic_cast<cWalkCharEntity*>(GetEntity());
    if (!armour || !w)
        return true;
    cAITeamManager* teams = cAITeamManager::GetInstance();
    // While the team is stopped no action may start, and the character is put into "Relax"
    // instead.
    if (teams->IsStopped()) {
        if (w->GetActCtrl())
            w->GetActCtrl()->PlayAction("Relax", true, 1.0f);
        return false;
    }
    // Gives the turn back: the time is stamped, the count cleared and the place as attacker freed.
    // It returns false so that the checks below can return it directly.
    auto giveUp = [&]() {
        enemy->fLastAttackTimeStamp = GetWorldTime();
        enemy->attackCount = 0;
        teams->RemoveAttacker(enemy);
        return false;
    };
    // Only actions with a long reach must start from a place that projects onto the screen; closer
    // ones skip the test.
    if (m_params.fMinDist > 100.0f || m_params.fMaxDist > 400.0f) {
        ScreenPoint screen;
        float depth = 0.0f;
        if (!ProjectToScreen(EnemyEntityPosition(w), &screen, &depth, true))
            return giveUp();
    }
    const char* action = m_params.sAction.c_str();
    if (EnemyNameIs(action, "Attack0") && IsChargeLaneBlocked(w))
        return giveUp();
    cActCtrl* ctrl = w->GetActCtrl();
    // Either sign is enough, the "Ns" suffix or the lost shield, so the two need not change at the
    // same moment.
    const bool noShieldSet = EnemyNameIs(w->GetExtraSufix(), "Ns") || !armour->HasShield();
    if (!EnemyNameIsOneOf(action, {"AttackAir", "NsAttackAir"}) && !EnemyNameContains(action, "AttackBack")) {
        cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
        const cActClass* cls = w->GetActClass();
        // The key uses the class name, so all characters of one class share the waiting time
        // between these air attacks.
        const std::string key = std::string("LastAirAttack") + (cls ? cls->GetName() : "");
        cEntity* player = cAICharSpec::GetPlayerEntity();
        if (player && GetWorldTime() - stats->GetTimeStamp(key.c_str()) > enemy->GetEnemyParam("MinTimeBetweenAirAttacks") &&
            FlatDistanceSq(player, w) < 250000.0f) {
            // The parameter is a percentage and the ratio a fraction: 40 means that more than 0.4
            // is needed.
            if (enemy->GetEnemyParam("PlayerJumpRatioToAttack") * 0.01f <
                stats->GetRecentRatio(enemy->GetEnemyParam("CheckPlayerJumpTime"))) {
                stats->SetTimeStamp(key.c_str());
                if (ctrl)
                    ctrl->PlayAction(noShieldSet ? "NsAttackAir" : "AttackAir", true, 1.0f);
                // The air attack has taken the place of the requested action, which must not start
                // on top of it.
                return false;
            }
            return true;
        }
        // Too soon or too far for an air attack, the requested action may start unless one is
        // still playing on channel 0.
        return !EnemyNameContains(EnemyChannel0(w), "AttackAir");
    }
    // The request may have been made before the shield changed, so this test and the next play the
    // form that fits now and refuse the one asked for.
    if (EnemyNameIs(action, "AttackAir") && noShieldSet) {
        if (ctrl)
            ctrl->PlayAction("NsAttackAir", true, 1.0f);
        return false;
    }
    if (EnemyNameIs(action, "NsAttackAir") && !noShieldSet) {
        if (ctrl)
            ctrl->PlayAction("AttackAir", true, 1.0f);
        return false;
    }
    return true;
}

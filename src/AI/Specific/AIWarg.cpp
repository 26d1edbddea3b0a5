/*
 * Drives the warg on top of the enemy AI with its own chase and do-action states, three bites, a
 * defence and a scripted catch. StartChase installs the chase whose ChaseStep does the idle
 * sidestepping, and OnChaseThink watches that chase for a catch. An attack turn starts the
 * chase-do-action state; EvaluateAttackChoice opens a decision, and ChooseAttack writes the bite
 * into that state and into the warg's own record. The action " " in that record means that no bite
 * is chosen. The catch spacing is a named time stamp on the shared statistics manager.
 */
#include "AI/Specific/AIWarg.h"

#include "AI/Generic/AI.h"
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIState.h"
#include "AI/Specific/AIEnemyAttackChoice.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActCtrl.h"
#include "Global/Math/Random.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cstring>

namespace {

// The great warg stamps its catches under this same name on the same manager, so a catch by either
// kind delays the next one by both. A different name here would split the two spacings.
constexpr const char* kLastCatch = "WargGreatLastCatch";

// The AI team the game put the entity in (none for a character outside every team).
const cAITeam* TeamOf(const cEntity* entity) {
    const cAI* ai = entity ? dynamic_cast<const cAI*>(entity->GetAIChar()) : nullptr;
    return ai ? ai->GetTeam() : nullptr;
}

bool Playing(const char* running, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (EnemyNameIs(running, n))
            return true;
    return false;
}

cAICharStChaseDoActionEnt* ChaseDoActionOf(cAIComponent* ai) {
    return dynamic_cast<cAICharStChaseDoActionEnt*>(
        ai ? ai->FindSubComponent("CHASE DO ACTION ENT ENEMY CHAR STATE", false, 15) : nullptr);
}

bool IsChaseDesc(const char* desc) {
    return AIDescEquals(desc, "CHASE WARG STATE CHAR") || cAICharStChaseEnemy::IsClassDesc(desc);
}

bool IsDoActionDesc(const char* desc) {
    return AIDescEquals(desc, "DO ACTION ENT WARG") || cAICharDoActionEntEnemy::IsClassDesc(desc);
}

} // namespace

// The warg ---------------------------------------------------------------------------------------

cAIWarg::cAIWarg(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    // A single space, not an empty string, marks the record as free. EvaluateAttackChoice compares
    // against exactly this value before it opens a new decision.
    GetDoActionParams()->action = " ";
    sideStepDistance = 400.0f;
}

// The behaviour's name doubles as the key of RandomNoRepeat in ChooseAttack. kKind stands in while
// there is no behaviour, so the key is not null for want of one.
const char* cAIWarg::Kind() const {
    const cAIBehaviour* b = GetBehaviour();
    return b ? b->GetName() : kKind;
}

bool cAIWarg::IsHarmless() const { return GetEnemyParam("Asshole") == 1.0f; }

bool cAIWarg::IsRidden() const {
    cEntity* mounted = cAIStatisticsManager::GetInstance()->GetMountedEntity();
    return mounted && mounted == GetEntity();
}

bool cAIWarg::OnActivate() {
    if (!cAICharSpec::OnActivate())
        return false;
    if (!bIsAttacking)
        StartChase();
    // The first catch waits its full spacing.
    cAIStatisticsManager::GetInstance()->SetTimeStamp(kLastCatch);
    return true;
}

bool cAIWarg::StartChase() {
    if (!cAIEnemy::StartChase())
        return false;
    cEntity* target = GetTargetEntity();
    if (!target)
        return false;
    // Masking to 15 bits and dividing by 32767 gives 0 to 1 with both ends included: a draw of 0
    // makes 1500, 16383 about 2000 and 32767 makes 2500.
    const float reach = 1500.0f + 1000.0f * (float(Rand() & 0x7FFF) / 32767.0f);
    const float speed = Rand() % 2 == 0 ? 1.0f : 0.5f;
    stChaseParams p;
    p.Set(target, 500.0f, reach, speed, 3.0f, true);
    const char* desc = "CHASE WARG STATE CHAR";
    cAIComponent* state = CreateState(&desc, &p, this);
    cAIStateController* states = GetStateController();
    if (!state)
        return false;
    // The state belongs to the controller once ChangeState accepts it. When it is refused, or
    // there is no controller, it is still ours and has to be deleted here.
    if (!states || !states->ChangeState(state)) {
        delete state;
        return false;
    }
    return true;
}

cAIComponent* cAIWarg::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    // The name alone decides how the untyped parameters are cast, so a chase name must come with
    // stChaseParams and a do-action name with stDoActionParams. The general enemy names match too,
    // which turns states requested under those names into the warg's own classes.
    if (desc && *desc && parameters) {
        if (IsChaseDesc(*desc))
            return new cAICharStChaseWarg(GetEntity(), owner, *static_cast<const stChaseParams*>(parameters));
        if (IsDoActionDesc(*desc))
            return new cAICharDoActionEntWarg(GetEntity(), owner, *static_cast<const stDoActionParams*>(parameters));
    }
    return cAIEnemy::CreateState(desc, parameters, owner);
}

bool cAIWarg::CanEngage() { return !IsHarmless() && cAIEnemy::CanEngage(); }

bool cAIWarg::CanAttackNow() { return !IsHarmless() && cAIEnemy::CanAttackNow(); }

bool cAIWarg::BeginAttackTurn() {
    if (!cAIEnemy::BeginAttackTurn())
        return false;
    return StartChaseDoAction();
}

cEntity* cAIWarg::GetAttackTarget(void* parameters) {
    cEntity* target = cAIEnemy::GetAttackTarget(parameters);
    // Written after the base call, so these values stand whatever the base put there. The angle is
    // an eighth of pi, 22.5 degrees. The caller must pass an sEnemyDoActionParams or null.
    if (auto* record = static_cast<sEnemyDoActionParams*>(parameters)) {
        record->value1 = 3.0f;
        record->angle = 0.39269909f;
    }
    return target;
}

// The bites ----------------------------------------------------------------------------------------

void cAIWarg::EvaluateAttackChoice() {
    // Cleared first, so each early return below leaves no decision open. One is opened only in
    // attack mode, with a free record and no bite still playing on channel 0.
    decisionPending = false;
    if (!attackMode)
        return;
    sEnemyDoActionParams* record = GetDoActionParams();
    // The chase's reach flag (its periodic line test to the target): a turn
    // that closes in from afar keeps its bite, a chase that lost it draws again.
    if (auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15))) {
        stChaseParams p;
        chase->GetParams(&p);
        if (!p.pTarget || !chase->IsLineClear())
            record->action = " ";
    }
    if (!(record->action == " "))
        return;
    if (Playing(GetChannel0Action(), {"Attack", "Attack1", "Attack2"}))
        return;
    decisionPending = true;
    // Sampled only when a decision opens, so ChooseAttack works from the blocking time as it was
    // at that moment. Exactly 2 seconds already counts.
    playerKeptBlocking = cAIStatisticsManager::GetInstance()->blockTime >= 2.0f;
}

void cAIWarg::ChooseAttack() {
    cAICharStChaseDoActionEnt* state = ChaseDoActionOf(this);
    if (!state)
        return;
    // A player who kept blocking gets the third bite without a draw. Otherwise 0 and 1 name the
    // first two bites and any other value falls to the default case.
    const int pick = playerKeptBlocking ? 2 : RandomNoRepeat(0, 3, Kind());
    sEnemyAttackChoice choice;
    switch (pick) {
    case 0:
        choice.action = "Attack";
        choice.maximum = 300.0f;
        break;
    case 1:
        choice.action = "Attack1";
        choice.maximum = 200.0f;
        break;
    default:
        choice.action = "Attack2";
        choice.maximum = 200.0f;
        playerKeptBlocking = false;
        break;
    }
    stChaseDoActionParams r;
    state->GetParams(&r);
    // The own record is filled only after the state has taken the choice. If the write fails, the
    // record keeps its " " and a later evaluation can open the decision again.
    if (!WriteEnemyAttackChoice(this, &r, choice))
        return;
    sEnemyDoActionParams* own = GetDoActionParams();
    own->action = choice.action;
    own->minDistance = choice.minimum;
    own->distance = choice.maximum;
}

// The catch ----------------------------------------------------------------------------------------

bool cAIWarg::CanCatch() {
    // A true result has already used up the spacing, because the stamp is renewed on the way out.
    // Ask only when the catch will follow at once. The cheap refusals come first and leave the
    // stamp alone.
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    const cWalkCharEntity* player = GetPlayerWalkChar();
    if (AIGvarInt("VialProtection", 0) == 1 || (player && player->IsFalling()) || stats->GetMountedEntity() ||
        EnemyActionIgnoresAI(GetEntity()) || cAITeamManager::GetInstance()->IsStopped())
        return false;
    // The comparison is strict: with a spacing of 10 and a stamp of 100, time 110 is still refused
    // and the first later time passes.
    if (!(GetWorldTime() - stats->GetTimeStamp(kLastCatch) > GetEnemyParam("MinTimeBetweenCatches")))
        return false;
    stats->SetTimeStamp(kLastCatch);
    return true;
}

bool cAIWarg::OnChaseThink(cAIComponent* state) {
    auto* chase = dynamic_cast<cAICharStChase*>(state);
    if (!state || IsHarmless())
        return false;
    stChaseParams p;
    if (chase)
        chase->GetParams(&p);
    const cWalkCharEntity* w = GetWalkChar();
    // The target must be nearer than the warg's own radius, and the chase must have run for more
    // than 2 seconds, so a chase that has just begun cannot catch at once.
    if (chase && p.pTarget && w && candidate && !bIsAttacking && chase->IsDirectMode() &&
        GetDistanceTo(p.pTarget) < w->GetRadius() && chase->GetTimeInState() > 2.0f) {
        if (CanCatch()) {
            cEntity* player = GetPlayerEntity();
            cPy_Function hook;
            if (hook.SetFunc("WargGreat.CatchPlayer")) {
                hook.PushString(EntityName());
                hook.PushString(player ? player->GetName() : "");
                hook.Call(true);
            }
            return false;
        }
        // A refused catch becomes a request for an ordinary attack. The stopped teams are tested
        // again because they are one of the reasons for which CanCatch says no.
        if (!cAITeamManager::GetInstance()->IsStopped())
            RequestAttack();
        return false;
    }
    return cAIEnemy::OnChaseThink(state);
}

// Defence, hits, damage and death -------------------------------------------------------------------

bool cAIWarg::Dodge(int sector, float time, int dodgeValue) {
    (void)time;
    // Emptied before the tests, so after a refused defence GetLastDefence gives "" and not the
    // move of an earlier one. The member only points at string literals, so nothing has to be
    // freed.
    m_lastDefence = "";
    if (attackMode || bIsCrazy || !TwoSecondsSinceStamp())
        return false;
    if (Playing(GetChannel0Action(), {"DodgeBack", "DodgeLeft", "DodgeRight", "Block", "Attack", "Attack1", "Attack2",
                                      "HitHardFront", "HitHardBack", "HitHardLeft", "HitHardRight", "AttackFail"}))
        return false;
    switch (MoveForHitReaction(300.0f, sector, dodgeValue)) {
    // No side to move to means standing and blocking here, whereas the great warg's Dodge gives up
    // in that case.
    case AI_SIDE_NONE: m_lastDefence = "Block"; break;
    case AI_SIDE_RIGHT: m_lastDefence = "DodgeRight"; break;
    case AI_SIDE_LEFT: m_lastDefence = "DodgeLeft"; break;
    case AI_SIDE_BACK: m_lastDefence = "DodgeBack"; break;
    default: return false;
    }
    return PlayAction(m_lastDefence);
}

bool cAIWarg::PlayHitReaction(int direction, int strength) {
    // A strength of -1 plays nothing. Being ridden is tested before being crazy, so a ridden warg
    // uses the rider's actions in both conditions: strengths 0 and 1 the soft one, 2 and above the
    // medium one.
    if (strength == -1)
        return false;
    if (IsRidden())
        return PlayAction(strength < 2 ? "WhipWgRideHitSoft" : "WhipWgRideHitMed");
    if (bIsCrazy)
        return PlayAction("HitCrazy");
    return cAIEnemy::PlayHitReaction(direction, strength);
}

void cAIWarg::OnDamage(int damage, const char* attacker) {
    if (damage <= 0)
        return;
    cWalkCharEntity* w = GetWalkChar();
    const char* type = w ? w->GetHitRecord().Type.c_str() : "";
    // Hits of other types go straight to the enemy's handling. Only crystal hits pass the source
    // and craziness tests below.
    if (!EnemyNameIs(type, "Crystal")) {
        cAIEnemy::OnDamage(damage, attacker);
        return;
    }
    cWorld* world = GetWorld();
    cEntity* from = world && attacker ? world->FindEntity(attacker) : nullptr;
    if (!from)
        return;
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    cEntity* player = GetPlayerEntity();
    const auto* fromWalker = dynamic_cast<const cWalkCharEntity*>(from);
    // Another enemy's crystal counts only for the rider or the skeleton warrior.
    if (fromWalker && from != player && TeamOf(from) != TeamOf(player) && !IsRidden() &&
        !EnemyNameIs(fromWalker->GetActClassName(), "SkeletonWarrior"))
        return;
    const int threshold = EnemyLifePercent(w, GetEnemyParam("CrazyThresholdPercent"));
    if (!stats->GetMountedEntity() && AIGvarInt("RideTutorialPassed", 0) == 4 && iCrazyState != 0 &&
        w->GetLife() < threshold) {
        UpdateGauntletFlag();
        // Life goes back up to the percentage that opened this branch before the special state
        // starts. The base handler is skipped, so this hit gets no ordinary reaction from it.
        RaiseLifeToPercent(this, GetEnemyParam("CrazyThresholdPercent"));
        StartSpecialStateFor(GetEnemyParam("TimeCrazyByPlayer"), 0);
        return;
    }
    cAIEnemy::OnDamage(damage, attacker);
}

void cAIWarg::OnDeath(const char* attacker) {
    cWorld* world = GetWorld();
    cEntity* killer = world && attacker && *attacker ? world->FindEntity(attacker) : nullptr;
    if (killer && killer != GetPlayerEntity() && IsRidden()) {
        Die(attacker, "WhipWgRideHitDeath");
        return;
    }
    cAIEnemy::OnDeath(attacker);
}

// Script methods -------------------------------------------------------------------------------------

int cAIWarg::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    const bool crazyEnd = EnemyNameIs(name, "OnCrazyEnd"), recover = EnemyNameIs(name, "RecoverFromCatch");
    if (!crazyEnd && !recover)
        return cAIEnemy::CallFunction(name, args, state);
    // Without an argument list the call returns 1, and a handled call returns 0. A call with
    // unexpected arguments is passed to the base instead.
    if (!args)
        return 1;
    if (!cScriptArgs(args).Match(""))
        return cAIEnemy::CallFunction(name, args, state);
    if (recover)
        SetSpecialState(false, 0);
    RaiseLifeToPercent(this, GetEnemyParam(recover ? "AfterCatchRestorePercent" : "AfterCrazyRestorePercent"));
    return 0;
}

// The chase ------------------------------------------------------------------------------------------

void cAICharStChaseWarg::TurnToTarget() {
    // The base steering runs first and may set the pitch, so the zero has to be written after it.
    cAICharStChaseEnemy::SteerToTarget();
    if (sWalkCharControl* control = GetControl())
        control->VRot = 0.0f;
}

void cAICharStChaseWarg::SetSpeedFactor(float factor) {
    cAICharStChaseEnemy::SetSpeed(factor);
    // The base call comes first, so the turn speed of 2 stands whatever factor was passed.
    m_params.fTurnSpeed = 2.0f;
}

void cAICharStChaseWarg::ChooseSide() {
    auto* specialised = dynamic_cast<cAICharSpec*>(GetAI());
    side = (Rand() % 3 == 0 && specialised) ? specialised->FindFreeDirection(200.0f, side) : SIDE_NONE;
}

bool cAICharStChaseWarg::IsCombatIdle() const { return EnemyIsCombatIdle(GetEntity()); }

void cAICharStChaseWarg::CombatIdle() { EnemyCombatIdle(this, true); }

bool cAICharStChaseWarg::ChaseStep() {
    if (cAICharStChaseEnemy::ChaseStep())
        return true;
    cAIChar* ai = GetAI();
    // The timer starts equal to the period, so the first idle step with a positive length chooses
    // a side at once. With no side found it is set back to the period, which makes the next idle
    // step choose again.
    sideTimer += ai ? ai->GetStep() : 0.0f;
    if (sideTimer > sidePeriod) {
        sideTimer = 0.0f;
        ChooseSide();
    }
    sWalkCharControl* control = GetControl();
    switch (side) {
    case SIDE_NONE:
        sideTimer = sidePeriod;
        CombatIdle();
        return true;
    case SIDE_RIGHT:
    case SIDE_LEFT: {
        const bool right = side == SIDE_RIGHT;
        if (right ? IsRightClear(500.0f) : IsLeftClear(500.0f)) {
            if (control)
                control->Str = right ? 1.0f : -1.0f;
            return true;
        }
        side = SIDE_NONE;
        // A blocked sidestep restarts the timer between 3 and 4 seconds of the 4, so a new side is
        // looked for within about a second and not on the very next step.
        sideTimer = RandRange(minRedecision, sidePeriod);
        CombatIdle();
        return true;
    }
    default: return true;
    }
}

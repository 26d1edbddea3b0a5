/*
 * Runs a boss with two waves: it picks attacks, answers hits and hands over to level scripts at
 * life thresholds. EvaluateAttackChoice either starts a catch or sets flags, ChooseNextAction
 * turns the flags into one attack, and WriteRow stores that attack with its distance range in the
 * chase state. CanDoAction can still refuse it at the last moment. Scripts steer the rest through
 * CallFunction and the exposed members, such as iWave and the boomerang flags. Cooldowns are named
 * time stamps in the shared statistics manager.
 */
#include "AI/Specific/AIEliteVampA.h"

#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AICharStMov.h"
#include "AI/Generic/AIState.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Global/Math/Random.h"
#include "Global/Script/ScriptHooks.h"
#include "Main/Debug/DebugOutput.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <algorithm>
#include <cstring>

namespace {

V3D PosOf(const cEntity* e) {
    V3D p;
    if (e)
        e->GetPosition(&p);
    return p;
}

void Refuse(const char* format, const char* name) { DebugPrintfCh(DEBUG_CH_AI_TRACE, format, name); }

} // namespace

cAIEliteVampA::cAIEliteVampA(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    // A single space means that no action is queued. EvaluateAttackChoice compares with exactly
    // this text, so an empty string would count as a queued action.
    GetDoActionParams()->action = " ";
    extraAttackAction = "AttackAir";
    bInvulnerableToFairy = true;
    bInvulnerableToBerserkFairy = true;
}

cAIEliteVampA::~cAIEliteVampA() { EnemyRemoveScheduledCalls(this); }

// Full life comes from the action class. Without a body or class 100 is used, so the percentage
// rules still have a base.
float cAIEliteVampA::FullLife() const {
    const cWalkCharEntity* w = GetWalkChar();
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    return float(cls ? cls->Life : 100);
}

bool cAIEliteVampA::PlayOn(const char* action, bool forced, float blend) {
    cWalkCharEntity* w = GetWalkChar();
    return w && w->GetActCtrl() && w->GetActCtrl()->PlayAction(action, forced, blend);
}

bool cAIEliteVampA::CanFly() const {
    const cWalkCharEntity* w = GetWalkChar();
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    return cls && cls->CanFly;
}

// Script members and methods --------------------------------------------------------------------------------

bool cAIEliteVampA::AccessBool(const char* name, bool* value, bool set) {
    // Scripts read and write these two flags by name; CanThrowBoomerang and CanJumpBoom depend on
    // them. Other names go on to cAIEnemy.
    bool* field = EnemyNameIs(name, "bHasUsedBoomerang") ? &bHasUsedBoomerang
                  : EnemyNameIs(name, "bBoomThrown")     ? &bBoomThrown
                                                         : nullptr;
    if (!field)
        return cAIEnemy::AccessBool(name, value, set);
    if (set)
        *field = *value;
    else
        *value = *field;
    return true;
}

bool cAIEliteVampA::AccessInt(const char* name, int* value, bool set) {
    if (!EnemyNameIs(name, "iWave"))
        return cAIEnemy::AccessInt(name, value, set);
    if (set)
        iWave = *value;
    else
        *value = iWave;
    return true;
}

int cAIEliteVampA::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    // Script methods with the argument letters each expects, f being a float. A name not listed,
    // or arguments that do not match, goes to cAIEnemy, so a new method needs an entry here as
    // well as a branch below.
    static const struct {
        const char* name;
        const char* letters;
    } kMethods[] = {{"OnBeforeThrowBoom", ""}, {"OnAfterBoomAttack", ""},  {"OnAfterDodge", ""},
                    {"StartWave2", ""},        {"OnDuringDodge", ""},      {"OnThrowBoomerang", "fff"},
                    {"IsBoomerangOutOfRange", "fff"}, {"OnCrazyEnd", ""}};
    const char* letters = nullptr;
    for (const auto& m : kMethods)
        if (EnemyNameIs(name, m.name))
            letters = m.letters;
    if (!letters)
        return cAIEnemy::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    if (!in.Match(letters))
        return cAIEnemy::CallFunction(name, args, state);
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    if (EnemyNameIs(name, "OnBeforeThrowBoom")) {
        if (auto* chase = dynamic_cast<cAICharStChaseDoActionEnt*>(
                FindSubComponent("CHASE DO ACTION ENT CHAR STATE", false, 15))) {
            // The queued action is held both in the chase state and in this object's record. Both
            // are cleared, or the two would disagree about whether an attack is still waiting.
            chase->SetActionName(" ");
            GetDoActionParams()->action = " ";
        }
        stats->SetTimeStamp("EVALastBoomerangAttack");
    } else if (EnemyNameIs(name, "OnAfterBoomAttack")) {
        OnAttackDone();
        stats->SetTimeStamp("EVALastBoomerangAttack");
    } else if (EnemyNameIs(name, "OnAfterDodge")) {
        CheckPlayerAttacked();
    } else if (EnemyNameIs(name, "StartWave2")) {
        // From here OnDamage uses the second threshold, and Dodge and DodgeAttack stop evading.
        iWave = 2;
        SetSpecialState(false, 0);
    } else if (EnemyNameIs(name, "OnDuringDodge")) {
        // CanJumpBoom starts its cooldown when it agrees, so it is asked only when the jump attack
        // would follow at once.
        if (CanJumpBoom())
            PlayOn("AttackJumpBoomInit", true);
    } else if (EnemyNameIs(name, "OnThrowBoomerang") || EnemyNameIs(name, "IsBoomerangOutOfRange")) {
        float x = 0, y = 0, z = 0;
        in.ReadFloat(&x), in.ReadFloat(&y), in.ReadFloat(&z);
        // A coordinate that is not finite ends the call here, before it can reach the wedge or the
        // range test.
        if (!EnemyFiniteArgument(this, name, x) || !EnemyFiniteArgument(this, name, y) ||
            !EnemyFiniteArgument(this, name, z))
            return 0;
        const V3D q(x, y, z);
        if (EnemyNameIs(name, "IsBoomerangOutOfRange")) {
            const bool out = IsBoomerangOutOfRange(q);
            // Without a script state (a native caller) there is nowhere to push the answer.
            return state ? ScriptPushResults(state, "b", int(out)) : 0;
        }
        if (auto* mov = dynamic_cast<cAICharStMov*>(FindSubComponent("MOV STATE", false, 15))) {
            const V3D v = PosOf(GetEntity());
            // One corner lies 20 units from the given point along side 5, the other two 500 units
            // from the body along sides 2 and 1. The wedge is set once for the throw; later range
            // queries do not move it.
            SetWedge(q + mov->GetSideDirection(5) * 20.0f, v + mov->GetSideDirection(2) * 500.0f,
                     v + mov->GetSideDirection(1) * 500.0f);
        }
    } else if (EnemyNameIs(name, "OnCrazyEnd")) {
        SetSpecialState(false, 0);
        const float r = GetEnemyParam(iWave == 1 ? "AfterCrazyRestorePercent" : "AfterCrazyRestoreWave2");
        // The maximum means life is raised but never lowered. With a full life of 100 and a
        // restore value of 50, a boss at 30 goes up to 50, while one at 70 stays at 70.
        if (cWalkCharEntity* w = GetWalkChar())
            w->SetLife(std::max(w->GetLife(), int(FullLife() * r * 0.01f)));
    }
    return 0;
}

// Activation, states and the chase ---------------------------------------------------------------------------

bool cAIEliteVampA::OnActivate() {
    // Calls cAIChar's version by name, so an override in cAIEnemy would not run.
    if (!cAIChar::OnActivate())
        return false;
    if (!bIsAttacking)
        StartChase();
    SetBossName(EntityName());
    SetBossInvulnerable(0);
    // Starts the boomerang wait at activation, so CanThrowBoomerang refuses until
    // MinTimeBetweenBoomerang has passed.
    cAIStatisticsManager::GetInstance()->SetTimeStamp("EVALastBoomerangAttack");
    bInvulnerableToFairy = true;
    SetupDarkFairyValues();
    return true;
}

cAIComponent* cAIEliteVampA::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    if (desc && *desc && parameters) {
        // IsClassDesc also accepts the general enemy chase descriptions, so a request for a plain
        // chase gets this boss's strafing one. The cast relies on the description alone: the
        // caller must pass the parameter type that belongs to it.
        if (cAICharStChaseEliteVampA::IsClassDesc(*desc))
            return new cAICharStChaseEliteVampA(GetEntity(), owner, *static_cast<const stChaseParams*>(parameters));
        if (cAICharDoActionEntEliteVampA::IsClassDesc(*desc))
            return new cAICharDoActionEntEliteVampA(GetEntity(), owner,
                                                    *static_cast<const stDoActionParams*>(parameters));
    }
    return cAIEnemy::CreateState(desc, parameters, owner);
}

// The base class has its say first. Without a player there are no chase parameters, and the
// strafing chase is not entered.
bool cAIEliteVampA::StartChase() {
    if (!cAIEnemy::StartChase())
        return false;
    stChaseParams p;
    if (!EliteVampChaseParams(this, &p))
        return false;
    return EnterRequestedState(cAICharStChaseEliteVampA::kDesc, &p);
}

bool cAIEliteVampA::BeginAttackTurn() { return cAIEnemy::BeginAttackTurn() && StartChaseDoAction(); }

void cAIEliteVampA::ReactToPreHit(const char* attacker, float time, const V3D& point, int dodgeValue, int extra) {
    // During these two attacks an incoming hit is ignored, so the boss does not break them off to
    // dodge or block.
    if (EnemyNameIsOneOf(GetChannel0Action(), {"Attack0", "Attack2"}))
        return;
    cAIEnemy::ReactToPreHit(attacker, time, point, dodgeValue, extra);
}

// Attack choice ----------------------------------------------------------------------------------------------

void cAIEliteVampA::EvaluateAttackChoice() {
    // Cleared on each pass, so an early return below leaves no decision pending from the pass
    // before.
    decisionPending = false;
    blockBreakerChoice = false;
    forceCloseAttack = false;
    if (!attackMode || IsBlocking() || IsDodging())
        return;
    // A catch goes ahead of everything else, even an attack that is already queued.
    if (CanCatch()) {
        StartCatch();
        return;
    }
    sEnemyDoActionParams* record = GetDoActionParams();
    if (!(record->action == " ")) {
        // Any other queued attack is left to run its course. Only the boomerang and the bats,
        // which need a long distance, are timed.
        if (!(record->action == "AttackBoomInit") && !(record->action == "AttackBat"))
            return;
        // Adds up think time over the passes in which a far attack is still queued. With a step of
        // 0.1 it takes about 50 passes to reach kFarAttackWait; then a close attack is forced.
        // ChooseAttackAgainstCover sets the count back to zero.
        farAttackWait += thinkStep;
        if (farAttackWait < kFarAttackWait)
            return;
        forceCloseAttack = true;
    }
    if (!forceCloseAttack) {
        auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15));
        if (chase && !chase->IsLineClear())
            record->action = " ";
        const char* running = GetChannel0Action();
        // No new choice is made while an attack is playing. The extra attack is compared
        // separately because its name is a member, and its text may be null.
        if (EnemyNameIsOneOf(running, {"Attack", "Attack0", "Attack1", "Attack2", "AttackBat", "AttackBoomInit",
                                       "AttackBoom", "AttackBoomEnd", "AttackJumpBoomInit", "AttackJumpBoom",
                                       "AttackJumpBoomEnd", "AttackDash", "BlockBreaker", "BlockAttack"}) ||
            (extraAttackAction.c_str() && EnemyNameIs(running, extraAttackAction.c_str())))
            return;
    }
    decisionPending = true;
    // A block held longer than the allowed time is answered with the block breaker, even when a
    // close attack is being forced.
    if (GetEnemyParam("ReactTimeIfPlayerCovering") < cAIStatisticsManager::GetInstance()->blockTime)
        blockBreakerChoice = true;
    else
        playerNotCovering = forceCloseAttack || !CanThrowBoomerang();
}

void cAIEliteVampA::ChooseNextAction() {
    // The block breaker is tested first because EvaluateAttackChoice does not update
    // playerNotCovering in that case, and its value may be old.
    if (blockBreakerChoice)
        ChooseBlockBreaker();
    else if (playerNotCovering)
        ChooseAttack();
    else
        ChooseAttackAgainstCover();
}

// Works on a copy of the state's parameters and applies it as a whole, so fields that the row does
// not set keep their values. Nothing is queued when the chase state is missing.
void cAIEliteVampA::WriteRow(const char* action, float minimum, float maximum) {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return;
    stChaseDoActionParams record;
    state->GetParams(&record);
    sEnemyAttackRow row;
    row.action = action;
    row.minimum = minimum;
    row.maximum = maximum;
    row.setApproach = false;
    EnemyAttackRow(&record, row);
    record.bActionStopped = false;
    EnemyApplyRecord(this, state, record);
}

void cAIEliteVampA::ChooseBlockBreaker() { WriteRow("BlockBreaker", 0.0f, 300.0f); }

void cAIEliteVampA::ChooseAttack() {
    if (!EnemyChaseDoAction(this))
        return;
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    // The air attack needs both its own cooldown and a player who jumps often. The parameter is a
    // percentage: at 40, the recent jump ratio must be above 0.4.
    if (GetWorldTime() - stats->GetTimeStamp("LastAirAttackEliteVampA") > GetEnemyParam("MinTimeBetweenAirAttacks") &&
        GetEnemyParam("PlayerJumpRatioToAttack") * 0.01f < stats->GetRecentRatio(GetEnemyParam("CheckPlayerJumpTime"))) {
        WriteRow(extraAttackAction.c_str(), 0.0f, 1000.0f);
        return;
    }
    // A draw of 1 gives Attack1 and any other value gives Attack. The key ties the no-repeat
    // memory to this behaviour.
    WriteRow(RandomNoRepeat(0, 2, EnemyBehaviourKey(this)) == 1 ? "Attack1" : "Attack", 0.0f, 150.0f);
}

void cAIEliteVampA::ChooseAttackAgainstCover() {
    if (!EnemyChaseDoAction(this))
        return;
    // The index runs 0, 1, 2, 3 and starts over, which gives boomerang, boomerang, dash, bats. It
    // moves on when an attack is queued, whether or not that attack is later carried out.
    switch (farAttackIndex) {
    case 2: WriteRow("AttackDash", 500.0f, 800.0f); break;
    case 3: WriteRow("AttackBat", 1000.0f, 5000.0f); break;
    default: WriteRow("AttackBoomInit", 1000.0f, 1200.0f); break;
    }
    farAttackIndex = (farAttackIndex + 1) % 4;
    // The five-second wait in EvaluateAttackChoice counts from this moment.
    farAttackWait = 0.0f;
}

// Needs the boomerang in hand, the cooldown over and the player more than 600 units away (360000
// is 600 squared). A boss that is dodging, blocking or reeling from a hard hit does not throw.
bool cAIEliteVampA::CanThrowBoomerang() {
    if (bBoomThrown)
        return false;
    cEntity* player = GetPlayerEntity();
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    if (!player ||
        !(GetWorldTime() - stats->GetTimeStamp("EVALastBoomerangAttack") > GetEnemyParam("MinTimeBetweenBoomerang")) ||
        !(EnemyDistanceSq(player, GetEntity()) > 360000.0f))
        return false;
    return !IsDodging() && !IsBlocking() && !EnemyNameContains(GetChannel0Action(), "HitHard");
}

// A yes also stamps the time, so calling this merely to look would use up the cooldown. The air
// throw has its own stamp, apart from the one for the ground throw.
bool cAIEliteVampA::CanJumpBoom() {
    if (bBoomThrown || !bHasUsedBoomerang)
        return false;
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    if (!(GetWorldTime() - stats->GetTimeStamp("EVALastBoomerangAttackOnAir") > GetEnemyParam("MinTimeBetweenJumpBoom")))
        return false;
    stats->SetTimeStamp("EVALastBoomerangAttackOnAir");
    return true;
}

bool cAICharDoActionEntEliteVampA::CanDoAction() {
    if (!cAICharDoActionEntEnemy::CanDoAction())
        return false;
    stDoActionParams own;
    GetParams(&own);
    auto* w = dynamic_cast<cWalkCharEntity*>(GetEntity());
    if (own.sAction == "AttackBoomInit") {
        cEntity* player = cAICharSpec::GetPlayerEntity();
        // A player who has come within 400 units since the throw was queued gets a block breaker
        // instead, and the throw is refused.
        if (player && w && EnemyDistanceSq(player, w) < 160000.0f) {
            if (w->GetActCtrl())
                w->GetActCtrl()->PlayAction("BlockBreaker", true, 1.0f);
            return false;
        }
        return true;
    }
    // Other actions wait until the boomerang attack is over. Both texts are needed, since
    // AttackJumpBoom does not contain AttackBoom.
    const char* running = EnemyChannel0(w);
    return !EnemyNameContains(running, "AttackBoom") && !EnemyNameContains(running, "AttackJumpBoom");
}

// Catch ----------------------------------------------------------------------------------------------------------

bool cAIEliteVampA::CanCatch() {
    cWalkCharEntity* player = GetPlayerWalkChar();
    cWalkCharEntity* w = GetWalkChar();
    if (!player || !w || AIGvarInt("VialProtection", 0) == 1 || bIsCrazy || player->IsFalling())
        return false;
    // A boss below a twentieth of its full life no longer catches: with 1000 full life, 49 is too
    // low.
    if (FullLife() * 0.05f > float(w->GetLife()) || cAITeamManager::GetInstance()->IsStopped() ||
        cAIStatisticsManager::GetInstance()->GetMountedEntity())
        return false;
    if (!IsInViewAngleXZ(player, 0.78f) || AIGvarInt("IsKestrelUsingStamina", 0) == 1 || IsDodging() || IsBlocking())
        return false;
    // 640000 is 800 squared, so the player must be within 800 units.
    if (EnemyDistanceSq(player, w) > 640000.0f)
        return false;
    const char* running = GetChannel0Action();
    if (EnemyNameContains(running, "Hit") || EnemyNameContains(running, "Jump") || EnemyNameIs(running, "BlockBreaker"))
        return false;
    // The catch answers one particular player attack, and only past its frame 37. Earlier in that
    // swing the answer is no, and a later pass may still agree.
    const cActCtrl* ctrl = player->GetActCtrl();
    if (!ctrl || !EnemyNameIs(EnemyChannel0(player), "WhipHitHardFw"))
        return false;
    return ctrl->GetFrame(0) > 37;
}

void cAIEliteVampA::StartCatch() {
    cWalkCharEntity* player = GetPlayerWalkChar();
    cWalkCharEntity* w = GetWalkChar();
    if (!player || !w)
        return;
    // Each is made the other's target before the action starts, so the catch begins with the pair
    // already linked.
    w->SetTargetEntity(player->GetName());
    player->SetTargetEntity(w->GetName());
    PlayOn("WhipEvaCatchedInit", true, 0.5f);
}

// Does nothing if the player was hit within the last six seconds. Otherwise the boss gives up its
// place as attacker and goes back to chasing, or returns to its area when it is outside its
// trigger.
void cAIEliteVampA::CheckPlayerAttacked() {
    if (!(GetWorldTime() - cAIStatisticsManager::GetInstance()->GetTimeStamp("PlayerAttackedByEliteVampA") > 6.0f))
        return;
    cAITeamManager::GetInstance()->RemoveAttacker(this);
    if (IsInOwnTriggerArea())
        StartChase();
    else if (area)
        SetAreaState(AREA_RETURN);
    cEntity* player = GetPlayerEntity();
    // A player within 400 units is struck at once, on top of the new state.
    if (player && EnemyDistanceSq(player, GetEntity()) < 160000.0f)
        PlayOn("BlockBreaker", true);
}

// Defence, damage and waves ------------------------------------------------------------------------------------------

bool cAIEliteVampA::Dodge(int sector, float time, int dodgeValue) {
    (void)time;
    // The second wave does not dodge. A block still up is ended here, and the false answer tells
    // the caller that no dodge was played.
    if (iWave == 2) {
        if (IsBlocking())
            PlayOn("BlockEnd", true);
        return false;
    }
    if (EnemyNameIsOneOf(GetChannel0Action(), {"DodgeBack", "DodgeLeft", "DodgeRight", "AttackBoomInit", "AttackBoom",
                                               "AttackBoomEnd", "AttackJumpBoomInit", "AttackJumpBoom",
                                               "AttackJumpBoomEnd"}))
        return false;
    // MoveForHitReaction picks the side, and a result with no matching side means no dodge. The
    // actions are not forced, so PlayOn may still refuse and its answer is passed on.
    switch (MoveForHitReaction(300.0f, sector, dodgeValue)) {
    case AI_SIDE_RIGHT: return PlayOn("DodgeRight", false);
    case AI_SIDE_LEFT: return PlayOn("DodgeLeft", false);
    case AI_SIDE_BACK: return PlayOn("DodgeBack", false);
    default: return false;
    }
}

bool cAIEliteVampA::DodgeAttack(int sector, float time, int dodgeValue) {
    if (iWave == 2) {
        if (IsBlocking())
            PlayOn("BlockEnd", true);
        return false;
    }
    return cAIEnemy::DodgeAttack(sector, time, dodgeValue);
}

bool cAIEliteVampA::PlayHitReaction(int direction, int strength) {
    const char* running = GetChannel0Action();
    // Strength 1 gets a reaction only while the boss is crazy, and the three listed reactions are
    // not interrupted by another.
    if (strength == -1 || (strength == 1 && !bIsCrazy) || EnemyNameIsOneOf(running, {"HitCrazy", "HitBoom", "HitSoftThrow"}))
        return false;
    // While crazy, about half of the hits play HitCrazy and the rest get the normal reaction.
    if (bIsCrazy && (Rand() & 1))
        return PlayOn("HitCrazy", true);
    return cAIEnemy::PlayHitReaction(direction, strength);
}

bool cAIEliteVampA::CanGoCrazy(int kind) {
    if (!cAIEnemy::CanGoCrazy(kind))
        return false;
    const cWalkCharEntity* w = GetWalkChar();
    // An inactive body is one that is teleporting, as the trace message says, and it cannot enter
    // the crazy state.
    if (w && !w->IsActive()) {
        Refuse("%s no se puede poner en crazy pq se esta teleportando\n", EntityName());
        return false;
    }
    if (EnemyNameContains(GetChannel0Action(), "AttackBoom")) {
        Refuse("%s no se puede poner en crazy pq esta con el boomerang\n", EntityName());
        return false;
    }
    return true;
}

void cAIEliteVampA::OnDamage(int damage, const char* attacker) {
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return;
    // The parameter is a percentage of full life, and each wave has its own.
    const float t = GetEnemyParam(iWave == 1 ? "ToWave2ThresholdPercent" : "ToKillThresholdPercent") * 0.01f;
    const float full = FullLife();
    // At or above the threshold the damage takes the normal path. So does damage in crazy state 0,
    // even below the threshold, which puts off the change of wave.
    if (!(full * t > float(w->GetLife())) || (bIsCrazy && iCrazyState == 0)) {
        cAIEnemy::OnDamage(damage, attacker);
        return;
    }
    // Life is lifted back to the threshold: with 1000 full life and 50 percent, a boss hit down to
    // 430 returns to 500. In the first wave a Crystal hit is the exception and leaves life where
    // it fell.
    if (!EnemyNameIs(w->GetHitRecord().Type.c_str(), "Crystal") || iWave == 2)
        w->SetLife(std::max(w->GetLife(), int(full * t)));
    // Protection is set before the script starts, so no further hit counts while it takes over.
    w->SetInvulnerable(true);
    SetBossInvulnerable(1);
    LaunchWaveScript();
}

// iWave is not changed here. It still names the wave just ended, and the script moves it on by
// calling StartWave2.
void cAIEliteVampA::LaunchWaveScript() {
    SetSpecialState(false, 0);
    EnemyCallScript(iWave == 1 ? "EliteVampA.LaunchWave1Morematic" : "EliteVampA.LaunchWave2Morematic", EntityName());
}

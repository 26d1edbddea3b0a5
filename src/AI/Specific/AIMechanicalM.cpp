/*
 * Drives a boss with two phases: iPhase 0 uses electric attacks, iPhase 1 adds telekinesis with
 * held pieces. In phase 0 its life is divided into segments, and a hit that crosses a segment
 * boundary sends it to a recharge point. In phase 1 low life starts a crazy episode instead.
 * Attacks pass from EvaluateAttackChoice through ChooseAttackKind and ChooseNextAction to
 * WriteRow, which fills the state's record. CallFunction reports the end of recharges and
 * episodes, and those calls undo the protection set when they began.
 */
#include "AI/Specific/AIMechanicalM.h"

#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIState.h"
#include "AI/Generic/SmartObject.h"
#include "AI/Generic/SmartObjectManager.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Random.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

bool Is(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}
bool Contains(const char* text, const char* part) {
    return text && std::strstr(text, part) != nullptr;
}

// Answers 0 when the variable does not exist, so a missing variable never blocks CanGoCrazy.
int BossInvulnerable() {
    const cIGvar* v = dynamic_cast<cIGvar*>(FindGvar("ScorerBossInvulnerable"));
    return v ? v->GetValue() : 0;
}

// A per-cent share of a life: percent x life / 100, so whole shares stay whole
// (x 0.01 in single precision makes 30 % of 1000 come out as 299).
float Share(float percent, float life) {
    return life * percent / 100.0f;
}

bool Blocking(const char* action) {
    return EnemyNameIsOneOf(action, {"Block", "BlockInit", "BlockEnd"});
}

} // namespace

cAIMechanicalM::cAIMechanicalM(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    jumpAction = "AttackAir";
    // The walk to the recharge point never runs out of time.
    SetSmartDataTimeLimit(FLT_MAX);
}

cAIMechanicalM::~cAIMechanicalM() {
    EnemyRemoveScheduledCalls(this);
    while (!HeldPieces().IsEmpty())
        HeldPieces().PopFront();
}

// The maximum comes from the action class, not from the current life. 100 stands in when there is
// no body or class.
int cAIMechanicalM::FullLife() const {
    const cWalkCharEntity* w = GetWalkChar();
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    return cls ? cls->Life : 100;
}

// Whole-number division, so a remainder is lost: 1000 in 3 parts gives 333. A result of 0 means
// "no segments", and callers must test for it before dividing.
int cAIMechanicalM::Segment() const {
    return iRechargesTotal >= 1 ? FullLife() / iRechargesTotal : 0;
}

bool cAIMechanicalM::IsProtected() const {
    const cWalkCharEntity* w = GetWalkChar();
    return w && w->IsInvulnerable();
}

void cAIMechanicalM::SetProtection(bool on) {
    if (cWalkCharEntity* w = GetWalkChar())
        w->SetInvulnerable(on);
}

// Script members and methods ------------------------------------------------------------------------

bool cAIMechanicalM::AccessInt(const char* name, int* value, bool set) {
    // These names are read-only. A write, or a null value pointer, goes on to the base.
    const bool ours = Is(name, "NumPhaseGoToRestEnergy") || Is(name, "TotalNumPhaseGoToRestEnergy") ||
                      Is(name, "TargetLifeToRestore") || Is(name, "TargetLifeToDecrease") ||
                      Is(name, "TargetDeathLife");
    if (!ours || set || !value)
        return cAIEnemy::AccessInt(name, value, set);
    const int full = FullLife();
    const cWalkCharEntity* w = GetWalkChar();
    const int life = w ? w->GetLife() : 0;
    // Without segments (or without a life) the shares answer 0 rather than divide by zero.
    const bool segments = iRechargesTotal >= 1 && full > 0;
    // Both shares are answered as per cent of the full life, cut to whole numbers. Take 1000 life,
    // 4 recharges with 3 left, and a current life of 400. Restoring 50 per cent of a segment gives
    // (400 + 125) * 100 / 1000 = 52. Decreasing by 20 per cent of a segment gives (250 * 2 - 50) *
    // 100 / 1000 = 45.
    if (Is(name, "NumPhaseGoToRestEnergy"))
        *value = iRechargesLeft;
    else if (Is(name, "TotalNumPhaseGoToRestEnergy"))
        *value = iRechargesTotal;
    else if (Is(name, "TargetDeathLife"))
        *value = 1;
    else if (!segments)
        *value = 0;
    else if (Is(name, "TargetLifeToRestore"))
        *value = (life + int(Share(GetEnemyParam("PercRestEnergyElectPhase"), float(full) / float(iRechargesTotal)))) *
                 100 / full;
    else
        *value = int((float((full / iRechargesTotal) * (iRechargesLeft - 1)) -
                      Share(GetEnemyParam("PercDamageEnergyElectPhase"), float(full) / float(iRechargesTotal))) *
                     100.0f / float(full));
    return true;
}

int cAIMechanicalM::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    static const char* const kNone[] = {
        "OnCrazyEnd",           "OnPhase2",      "GetPhase",          "OnAfterAttack",
        "RecoverFromCatchLose", "OnRechargeEnd", "OnElectrocutedEnd", "GetSmartDataRecharge"};
    static const char* const kFloat[] = {"ForceNearTypeAttack", "SetVelNextAttack"};
    static const char* const kObject[] = {"RemoveTelekObj", "InsertTelekObj", "OnAfterCreatePieceToThrow"};
    // Stays null for a name that is not handled here. Otherwise it holds the argument pattern the
    // call must match, empty for none, and a call that does not match falls through to the base.
    const char* letters = nullptr;
    for (const char* m : kNone)
        letters = Is(name, m) ? "" : letters;
    for (const char* m : kFloat)
        letters = Is(name, m) ? "f" : letters;
    for (const char* m : kObject)
        letters = Is(name, m) ? "o" : letters;
    if (!letters)
        return cAIEnemy::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    if (!in.Match(letters))
        return cAIEnemy::CallFunction(name, args, state);
    if (Is(name, "OnCrazyEnd")) {
        RestoreAfterCrazy();
    } else if (Is(name, "OnPhase2")) {
        iPhase = 1;
    } else if (Is(name, "GetPhase")) {
        return ScriptPushResults(state, "i", iPhase);
    } else if (Is(name, "OnAfterAttack")) {
        OnAttackDone();
    } else if (Is(name, "RecoverFromCatchLose")) {
        // Raised only for the duration of the SetSpecialState call, so code reached from there can
        // recognise this way out of the special state.
        bRecoveringFromCatch = true;
        SetSpecialState(false, 0);
        bRecoveringFromCatch = false;
        RestoreAfterCrazy();
    } else if (Is(name, "OnRechargeEnd")) {
        FinishRecharge();
    } else if (Is(name, "OnElectrocutedEnd")) {
        FinishElectrocuted();
    } else if (Is(name, "GetSmartDataRecharge")) {
        cBaseScriptType* data = GetSmartDataRecharge();
        return data ? ScriptPushResults(state, "o", data) : 0;
    } else if (Is(name, "ForceNearTypeAttack")) {
        float f = 0.0f;
        // A missing or non-finite number and an index outside 0 to 2 all answer -1, while success
        // returns nothing. The cast cuts the fraction: 2.9 selects attack 2 and 3.0 is refused.
        if (!in.ReadFloat(&f) || !EnemyFiniteArgument(this, name, f))
            return ScriptPushResults(state, "i", -1);
        UpdateArea(0.0f);
        if (!ForceNearAttackType(int(f)))
            return ScriptPushResults(state, "i", -1);
    } else if (Is(name, "SetVelNextAttack")) {
        float f = 0.0f;
        if (in.ReadFloat(&f) && EnemyFiniteArgument(this, name, f))
            fNextAttackSpeed = f;
    } else {
        cBaseScriptType* object = nullptr;
        in.ReadObject(&object);
        cEntity* piece = dynamic_cast<cEntity*>(object);
        // Anything but an entity of this exact type name is ignored without an error.
        if (!piece || !Is(object->GetTypeName(), "SteeringEntMechanicalM"))
            return 0;
        if (Is(name, "RemoveTelekObj"))
            AIRemoveTelekObj(piece);
        else if (Is(name, "InsertTelekObj"))
            AIInsertTelekObjMech(piece->GetName());
        else
            ReleasePieceToThrow(piece);
    }
    return 0;
}

// Activation and states -------------------------------------------------------------------------------

bool cAIMechanicalM::OnActivate() {
    if (!cAIChar::OnActivate())
        return false;
    SetBossName(EntityName());
    bMagnetDone = false;
    // Empties the list of held pieces so that a new activation does not start with entries from an
    // earlier one.
    while (!HeldPieces().IsEmpty())
        HeldPieces().PopFront();
    GetDoActionParams()->action = " ";
    bPiecesFound = false;
    const float n = GetEnemyParam("NumRestEnergyElectPhase");
    // A NaN or infinite setting becomes 0, because converting it to int would be undefined. 3.7
    // becomes 3. With 0 there are no segments, and DamageElectric treats each hit as an ordinary
    // one.
    iRechargesTotal = std::isfinite(n) ? int(std::floor(n)) : 0;
    iRechargesLeft = iRechargesTotal;
    if (!bIsAttacking)
        StartChase();
    bInvulnerableToFairy = true;
    SetupDarkFairyValues();
    return true;
}

void cAIMechanicalM::OnDeath(const char* attacker) {
    SetBossName("");
    cAIEnemy::OnDeath(attacker);
}

// Supplies this boss's own chase state for the descriptions that class accepts and leaves the
// other states to the base. The parameters must be stChaseParams in that case.
cAIComponent* cAIMechanicalM::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    if (desc && *desc && parameters && cAICharStChaseMechanicalM::IsClassDesc(*desc))
        return new cAICharStChaseMechanicalM(GetEntity(), owner, *static_cast<const stChaseParams*>(parameters));
    return cAIEnemy::CreateState(desc, parameters, owner);
}

bool cAIMechanicalM::StartChase() {
    if (!cAIEnemy::StartChase())
        return false;
    cEntity* target = GetTargetEntity();
    if (!target)
        return false;
    // Each chase start forgets a forced close attack, which is why ForceNearAttackType sets its
    // index only after restarting the chase.
    iForcedCloseAttack = -1;
    const float r = float(Rand() & 0x7FFF) / 32767.0f;
    stChaseParams p;
    p.Set(target, 200.0f, 1000.0f + 500.0f * r, 0.5f, 3.0f, true);
    if (!EnterRequestedState(cAICharStChaseMechanicalM::kDesc, &p))
        return false;
    SetStateMoveValue(cAICharStChaseMechanicalM::kDesc);
    return true;
}

bool cAIMechanicalM::StartChaseDoAction() {
    if (!cAIEnemy::StartChaseDoAction())
        return false;
    SetStateMoveValue("CHASE DO ACTION ENT ENEMY CHAR STATE");
    return true;
}

void cAIMechanicalM::SetStateMoveValue(const char* desc) {
    // Its chase and its attack turn both move at the value 0.5.
    EnemySetMoveValue(this, desc, 0.5f);
}

bool cAIMechanicalM::BeginAttackTurn() {
    if (!cAIEnemy::BeginAttackTurn())
        return false;
    return StartChaseDoAction();
}

cEntity* cAIMechanicalM::GetAttackTarget(void* parameters) {
    cEntity* target = cAIEnemy::GetAttackTarget(parameters);
    if (!target)
        return nullptr;
    // A speed set through SetVelNextAttack serves one attack. Negative means none is set, so 0 is
    // a valid speed. It is used up only when a target was found, and otherwise waits for the next
    // attempt.
    if (fNextAttackSpeed >= 0.0f) {
        static_cast<sEnemyDoActionParams*>(parameters)->value1 = fNextAttackSpeed;
        fNextAttackSpeed = -1.0f;
    }
    return target;
}

// An assigned smart object means the boss is on its way to recharge or busy there, so it takes no
// part in the fight.
bool cAIMechanicalM::CanEngage() {
    return !GetAssignedSmartData() && cAIEnemy::CanEngage();
}

bool cAIMechanicalM::CanAttackNow() {
    if (Blocking(GetChannel0Action()) || GetAssignedSmartData())
        return false;
    return cAIEnemy::CanAttackNow();
}

// The attack choice -----------------------------------------------------------------------------------

void cAIMechanicalM::WriteRow(const char* action, float maximum, bool clearsForced, float minimum) {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return;
    // Starts from the state's current parameters, so whatever the row does not set keeps its
    // value.
    stChaseDoActionParams record;
    state->GetParams(&record);
    sEnemyAttackRow r;
    r.action = action;
    r.minimum = minimum;
    r.maximum = maximum;
    r.setVertical = false;
    r.setApproach = false;
    EnemyAttackRow(&record, r);
    // Callers pass false to let a forced index outlive the choice. OnChaseDoActionThink then
    // clears it once an attack is really playing.
    if (clearsForced)
        iForcedCloseAttack = -1;
    EnemyApplyRecord(this, state, record);
}

void cAIMechanicalM::EvaluateAttackChoice() {
    // Cleared first, so each early return below means that no decision is waiting.
    decisionPending = false;
    if (!attackMode)
        return;
    sEnemyDoActionParams* record = GetDoActionParams();
    auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15));
    if (chase && !chase->IsLineClear())
        record->action = " ";
    // A new choice needs a blank record, no action with "Attack" anywhere in its name, pieces that
    // are ready, and no block under way.
    if (!(record->action == " ") || Contains(GetChannel0Action(), "Attack") || !ArePiecesReady() || IsBlocking())
        return;
    decisionPending = true;
    ChooseAttackKind();
}

void cAIMechanicalM::ChooseAttackKind() {
    // The roll has 101 values, 0 to 100, compared strictly. With a setting of 30 the rolls 31 to
    // 100 favour a close attack, and with 100 none does.
    const int n = int(Rand() % 101);
    playerNotCovering =
        float(n) > GetEnemyParam(iPhase == 1 ? "PercSpecialAttackTelekPhase" : "PercSpecialAttackElectPhase");
    // A forced index wins outright. Otherwise bMagnetDone, left by the ten-second limit in
    // OnChaseDoActionThink, turns this one choice into a far attack. It is cleared right after
    // being read, so it counts once.
    const bool close = iForcedCloseAttack >= 0 || (playerNotCovering && !bMagnetDone);
    bMagnetDone = false;
    if (close) {
        iFarAttackKind = FAR_NONE;
    } else if (iPhase == 0) {
        iFarAttackKind = FAR_ELECTRIC;
    } else {
        const int m = int(Rand() % 101);
        // The setting is the share of electric attacks: at 40, the rolls 41 to 100 choose
        // telekinesis.
        iFarAttackKind = float(m) > GetEnemyParam("PercElectVSTelekAttackTelekPhase") ? FAR_TELEKINESIS : FAR_ELECTRIC;
    }
    // Telekinesis needs something to throw. With nothing held it looks for objects within
    // DistObjToMagnet, and if there are none the attack falls back to electric.
    if (iFarAttackKind == FAR_TELEKINESIS && HeldPieces().IsEmpty()) {
        bPiecesFound = MagnetObjectsInRange(GetEnemyParam("DistObjToMagnet")) > 0;
        if (!bPiecesFound)
            iFarAttackKind = FAR_ELECTRIC;
    }
    // The decision the next step takes follows the kind: a forced or close
    // choice is the main action, a far one the alternative.
    playerNotCovering = iFarAttackKind == FAR_NONE;
}

void cAIMechanicalM::ChooseNextAction() {
    // Long blocking by the player comes before the choice already made: beyond 2.0 of block time
    // the block-breaking attack is used whatever kind was picked.
    if (cAIStatisticsManager::GetInstance()->blockTime > 2.0f)
        StartBlockBreakAttack();
    else if (playerNotCovering)
        ChooseAttack();
    else
        ChooseAttackAgainstCover();
}

bool cAIMechanicalM::StartBlockBreakAttack() {
    if (!EnemyChaseDoAction(this))
        return false;
    WriteRow("Attack1", 100.0f, true);
    return true;
}

void cAIMechanicalM::ChooseAttack() {
    if (!EnemyChaseDoAction(this))
        return;
    // The setting is in per cent and the ratio is a fraction, so 25 is compared as 0.25. A player
    // who has jumped more often than that lately gets a throw instead of a close attack, provided
    // the boss is in phase 1 and holds pieces.
    const float ratio = cAIStatisticsManager::GetInstance()->GetRecentRatio(GetEnemyParam("CheckPlayerJumpTime"));
    if (GetEnemyParam("PlayerJumpRatioToAttack") * 0.01f < ratio && !HeldPieces().IsEmpty() && iPhase == 1) {
        StartThrowAttack();
        return;
    }
    static const char* const kClose[] = {"Attack", "Attack0", "Attack1"};
    // The range test keeps the array index valid. Without a forced index one of the three is
    // drawn, with the behaviour's key passed along to avoid repeats.
    const int index = iForcedCloseAttack >= 0 && iForcedCloseAttack <= 2
                          ? iForcedCloseAttack
                          : RandomNoRepeat(0, 3, EnemyBehaviourKey(this));
    // The forced index is kept here, so if the choice is made again before the attack starts, it
    // still gives the same attack.
    WriteRow(kClose[index], 150.0f, false);
}

void cAIMechanicalM::ChooseAttackAgainstCover() {
    if (!EnemyChaseDoAction(this))
        return;
    // In phase 1 the kind decides between pieces and electricity. In phase 0 the electric attack
    // is used whatever the kind.
    if (iPhase == 1 && iFarAttackKind != FAR_ELECTRIC) {
        if (bPiecesFound)
            StartMagnetAttack();
        else
            StartThrowAttack();
    } else {
        WriteRow("Attack2", 800.0f, true);
    }
}

void cAIMechanicalM::StartThrowAttack() {
    WriteRow("AttackThrowInit", 1250.0f, true);
}

bool cAIMechanicalM::IsChaseTargetInReach(cAIComponent* chaseState) {
    // A null or foreign state leaves chase null, and the target with it, so the final test answers
    // false. Besides being closer than its own radius, the boss must have chased directly for more
    // than 1.0 of state time.
    auto* chase = dynamic_cast<cAICharStChase*>(chaseState);
    const cWalkCharEntity* w = GetWalkChar();
    cEntity* target = chase ? chase->GetTargetEntity() : nullptr;
    return chase && w && target && candidate && !IsBlocking() && !bIsAttacking && chase->IsDirectMode() &&
           GetDistanceTo(target) < w->GetRadius() && chase->GetTimeInState() > 1.0f && !Blocking(GetChannel0Action());
}

void cAIMechanicalM::OnChaseDoActionThink(cAIComponent* state) {
    const char* running = GetChannel0Action();
    // Once an attack plays, the forced index has done its work and must not influence the next
    // choice.
    if (Contains(running, "Attack"))
        iForcedCloseAttack = -1;
    if (!state)
        return;
    // While the throw plays, the pieces are handled here and the base step is skipped.
    if (Is(running, "AttackThrow")) {
        ThrowObjects(dynamic_cast<cAICharStChaseDoActionEnt*>(state));
        return;
    }
    // Ends an approach that has lasted more than 10.0 without an attack. Setting bMagnetDone makes
    // the next unforced choice a far one, and also keeps this branch from firing again before that
    // choice is made.
    if (!bMagnetDone && !Contains(running, "Attack") && !IsBlocking()) {
        auto* s = dynamic_cast<cAIState*>(state);
        if (s && s->GetTimeInState() > 10.0f) {
            bMagnetDone = true;
            RestartChase();
            RequestAttack();
            return;
        }
    }
    cAIEnemy::OnChaseDoActionThink(state);
}

bool cAIMechanicalM::ForceNearAttackType(int index) {
    // The unsigned cast rejects negative numbers in the same test, since -1 becomes a very large
    // value.
    if (unsigned(index) > 2u)
        return false;
    RestartChase();
    iForcedCloseAttack = index;
    RequestAttack();
    return true;
}

// Damage, recharges and the crazy episode -------------------------------------------------------------

void cAIMechanicalM::OnDamage(int damage, const char* attacker) {
    if (iPhase == 0) {
        DamageElectric(damage, attacker);
        return;
    }
    cWalkCharEntity* w = GetWalkChar();
    const float full = float(FullLife());
    // With 30 per cent of 1000 the threshold is 300. A life of exactly 300 is still an ordinary
    // hit, while 280 starts the episode.
    const float threshold = Share(GetEnemyParam("CrazyPercTelekPhase"), full);
    if (!w || bCrazyEpisodeDone || !(threshold > float(w->GetLife()))) {
        cAIEnemy::OnDamage(damage, attacker);
        return;
    }
    // Life is lifted back to the threshold, 280 to 300 in that case, and is written before
    // protection goes on. bCrazyEpisodeDone then sends further hits to the base until
    // RestoreAfterCrazy clears it.
    w->SetLife(std::max(w->GetLife(), int(threshold)));
    SetProtection(true);
    UnmagnetAll();
    bCrazyEpisodeDone = true;
    StartSpecialStateFor(GetEnemyParam("TimeCrazyTelekPhase"), 0);
    SetBossInvulnerable(1);
}

void cAIMechanicalM::DamageElectric(int damage, const char* attacker) {
    cWalkCharEntity* w = GetWalkChar();
    if (!w || Contains(GetChannel0Action(), "Electrocuted")) {
        cAIEnemy::OnDamage(damage, attacker);
        return;
    }
    // A killing hit in this phase leaves a life of 1 instead. Invulnerability is lifted for the
    // write and then put back as it was.
    if (w->GetLife() <= 0) {
        const bool wasProtected = w->IsInvulnerable();
        w->SetInvulnerable(false);
        w->SetLife(1);
        w->SetInvulnerable(wasProtected);
    }
    const int segment = Segment();
    if (segment <= 0) {
        // No boundaries without segments: the hit is an ordinary one.
        cAIEnemy::OnDamage(damage, attacker);
        return;
    }
    const int life = w->GetLife();
    // Finds the segment the life lies in, counted from 1 at the bottom. With 1000 life, 4 segments
    // and 4 recharges left, 750 gives 750 / 250 + 1 = 4 and is an ordinary hit. 740 gives 3, so
    // the boundary has been crossed.
    const int m = std::min(life / segment + 1, iRechargesLeft);
    if (m >= iRechargesLeft && life > 1) {
        cAIEnemy::OnDamage(damage, attacker);
        return;
    }
    // Puts life back on the boundary just crossed, 740 to 750, so one heavy hit cannot carry
    // damage into the next segment. A life of 1 is not raised.
    if (life > 1)
        w->SetLife(m * segment);
    // The first crossing only launches a scene, with the boss's name and the life to restore: 50
    // per cent of a 250 segment is 125. The flag is cleared before the call, so the next crossing
    // takes the normal way below.
    if (bFirstRechargePending) {
        bFirstRechargePending = false;
        cPy_Function f;
        if (f.SetFunc("MechanicalM.LaunchFirstRechargeScene")) {
            f.PushString(EntityName());
            f.PushFloat(Share(GetEnemyParam("PercRestEnergyElectPhase"), float(segment)));
            f.Call(false);
        }
        return;
    }
    // Takes the boss out of the fight: protected, out of any special state, and neither a
    // candidate nor able to join attacks. FinishRechargeSteps reverses the protection and the team
    // changes, so the two must stay in step.
    SetProtection(true);
    SetSpecialState(false, 0);
    SetBossInvulnerable(1);
    cAITeamManager::GetInstance()->RemoveCandidate(this);
    canJoinAttacks = false;
    // A hit during the walk must not assign the recharge point a second time.
    if (GetAssignedSmartData())
        return;
    cBaseScriptType* recharge = GetSmartDataRecharge();
    if (!recharge)
        return;
    PlayAction("Relax");
    w->SetActionSet("Recharge");
    GoToSmartData(recharge, 1.0f, true);
    EnemyCallScript("MechanicalM.OnGoToRechargeElectPhase", EntityName());
}

// Returns the first data entry of the named smart object, or null when there is no manager or no
// such object.
cBaseScriptType* cAIMechanicalM::GetSmartDataRecharge() const {
    CSmartObjectManager* manager = CSmartObjectManager::Existing();
    CSmartObject* object = manager ? manager->FindSmartObject("Smart_PosRechargeMech") : nullptr;
    return object ? object->GetSmartDataAt(0) : nullptr;
}

// Shared ending of both recharge outcomes. The assigned object is released through the hooks, each
// of which may be unset, before ClearAssignment. After that the boss becomes vulnerable again and
// returns to the team's candidates.
void cAIMechanicalM::FinishRechargeSteps() {
    if (cWalkCharEntity* w = GetWalkChar())
        w->SetActionSet("");
    if (GetAssignedSmartData()) {
        if (cBaseScriptType* object = AssignedObject()) {
            if (AISmartDataHooks().unpick)
                AISmartDataHooks().unpick(object);
            if (AISmartDataHooks().setOwner)
                AISmartDataHooks().setOwner(object, nullptr);
        }
        ClearAssignment();
    }
    SetProtection(false);
    SetBossInvulnerable(0);
    canJoinAttacks = true;
    cAITeamManager::GetInstance()->AddCandidate(this, false);
}

// A completed recharge does not lower iRechargesLeft, so the same boundary can send the boss back
// again.
void cAIMechanicalM::FinishRecharge() {
    FinishRechargeSteps();
    OnAttackDone();
}

void cAIMechanicalM::FinishElectrocuted() {
    // An electrocution uses up one recharge and thereby opens the next segment. With 4 segments of
    // 250, going from 4 left to 3 moves the active boundary from 750 down to 500.
    --iRechargesLeft;
    FinishRechargeSteps();
    RequestAttack();
}

void cAIMechanicalM::RestoreAfterCrazy() {
    SetProtection(false);
    SetBossInvulnerable(0);
    if (cWalkCharEntity* w = GetWalkChar()) {
        // The boss comes out of the episode with at least this share of its full life: at 50 per
        // cent of 1000, a life of 300 becomes 500 and 600 stays. Protection is already off when
        // the life is written.
        const int floor = int(Share(GetEnemyParam("AfterCrazyPercTelekPhase"), float(FullLife())));
        if (w->GetLife() < floor)
            w->SetLife(floor);
    }
    // Allows another episode once life falls below the threshold again.
    bCrazyEpisodeDone = false;
}

void cAIMechanicalM::SetSpecialState(bool on, int kind) {
    cAIEnemy::SetSpecialState(on, kind);
    // Read after the base call, so it reflects the state the base actually settled on, not the one
    // requested.
    if (bIsCrazy)
        UnmagnetAll();
}

bool cAIMechanicalM::CanGoCrazy(int kind) {
    // No crazy state while the global variable is 1. The Spanish message says that the boss cannot
    // go crazy because it is recharging.
    if (BossInvulnerable() == 1) {
        DebugPrintf("%s no se puede poner crazy (recargando)\n", EntityName());
        return false;
    }
    return cAIEnemy::CanGoCrazy(kind);
}

void cAIMechanicalM::ReactToPreHit(const char* attacker, float time, const V3D& point, int dodgeValue, int extra) {
    const char* running = GetChannel0Action();
    // Matches parts of names, so "RechargeRun" and "RechargeEnd" are covered too. During these
    // actions the boss does not react to a coming hit.
    if (Contains(running, "Recharge") || Contains(running, "Electrocuted") || Contains(running, "Death"))
        return;
    cAIEnemy::ReactToPreHit(attacker, time, point, dodgeValue, extra);
}

bool cAIMechanicalM::StartBlock(int sector, float time) {
    // Hits from behind are not blocked, and a protected boss has no need to block.
    if (sector == AI_SECTOR_BACK) {
        DebugPrintfCh(DEBUG_CH_AI_TRACE, "Cancel blocking because of back direction\n");
        return false;
    }
    if (IsProtected()) {
        DebugPrintfCh(DEBUG_CH_AI_TRACE, "Cancel blocking because of Invulnerability\n");
        return false;
    }
    return cAIEnemy::StartBlock(sector, time);
}

// Thinking ---------------------------------------------------------------------------------------------

bool cAIMechanicalM::Think(float step) {
    ReportHasTelekObjAbove(iPhase == 1 && IsAnyHeldPieceAtBoss());
    // Only the exact action "Recharge" counts. The run and the relax before it leave the timer at
    // 0, and any other action resets it, so an interrupted recharge starts over.
    if (Is(GetChannel0Action(), "Recharge")) {
        fRechargeTimer += step;
        if (fRechargeTimer >= GetEnemyParam("TimeRestEnergyElectPhase")) {
            // Zeroed together with the change of action, so "RechargeEnd" is not requested again
            // in the next step.
            fRechargeTimer = 0.0f;
            PlayAction("RechargeEnd");
        }
    } else {
        fRechargeTimer = 0.0f;
    }
    return cAIEnemy::Think(step);
}

// The recharge run pushes the player out of its way.
void cAIMechanicalM::OnGoToOrientThink() {
    cEntity* player = GetPlayerEntity();
    if (!player)
        return;
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    const float radius = AIEntitySize(player);
    // Near means within two player radii. The time stamp limits the push to once every 0.25 of
    // world time, however many steps fall in between.
    if (GetDistanceTo(player) < 2.0f * radius && IsInViewAngleXZ(player, float(M_PI)) &&
        EnemyNameIsOneOf(GetChannel0Action(), {"RechargeRelax", "RechargeRun", "RechargeRunEnd"}) &&
        GetWorldTime() - stats->GetTimeStamp("PlayerPushedByMechM") > 0.25f) {
        // Stamped before the script call, so the pause applies even if the function is not found.
        stats->SetTimeStamp("PlayerPushedByMechM");
        cPy_Function f;
        if (f.SetFunc("MechanicalM.PerformDamageOnSeekingSmartObject")) {
            f.PushString(EntityName());
            f.PushString(player->GetName());
            f.Call(false);
        }
    }
    cAIEnemy::OnGoToOrientThink();
}

// The chase ----------------------------------------------------------------------------------------------

float cAICharStChaseMechanicalM::GetShirkCheckDistance() const {
    return AIEntitySize(GetEntity()) + 50.0f;
}

bool cAICharStChaseMechanicalM::ChaseStep() {
    // When the base step has handled the chase, the strafe timer stands still.
    if (cAICharStChaseEnemy::ChaseStep())
        return true;
    strafeTimer += Step();
    if (strafeTimer > strafePeriod) {
        strafeTimer = 0.0f;
        ChooseStrafeSide();
    }
    if (strafeSide == AI_SIDE_NONE) {
        PlayRelaxCombat();
    } else if (strafeSide == AI_SIDE_RIGHT || strafeSide == AI_SIDE_LEFT) {
        // If the strafe is not possible, the boss stands instead. The timer restarts at 0.5 to 1.0
        // rather than 0, so the next choice comes sooner: with a period of 2.0, after 1.0 to 1.5.
        if (EnemyTryStrafe(this, strafeSide, 200.0f))
            return true;
        strafeSide = AI_SIDE_NONE;
        strafeTimer = RandRange(0.5f, 1.0f);
        PlayRelaxCombat();
    }
    return true;
}

void cAICharStChaseMechanicalM::ChooseStrafeSide() {
    auto* specialised = dynamic_cast<cAICharSpec*>(GetAI());
    // Half of the choices mean standing still. The others ask for a side with 200 units free,
    // passing the current side along, and without a cAICharSpec the result is standing too.
    if (Rand() % 2 == 0 && specialised)
        strafeSide = specialised->FindFreeDirection(200.0f, strafeSide);
    else
        strafeSide = AI_SIDE_NONE;
}

void cAICharStChaseMechanicalM::PlayRelaxCombat() {
    // The sideways control is cleared even when a relax action is already playing, otherwise the
    // boss would go on sliding after a strafe.
    if (sWalkCharControl* control = GetControl())
        control->Str = 0.0f;
    cWalkCharEntity* w = dynamic_cast<cWalkCharEntity*>(GetEntity());
    const char* action = EnemyChannel0(w);
    // A relax action that is already running is left alone, since asking each step would keep
    // switching between the two variants.
    if (!w || !w->GetActCtrl() || EnemyNameIsOneOf(action, {"RelaxCombat", "RelaxCombat0"}))
        return;
    w->GetActCtrl()->PlayAction(Rand() % 2 ? "RelaxCombat0" : "RelaxCombat", false, 1.0f);
}

/*
 * Drives a small enemy that chases the player and mixes ordinary strikes with a limited charge.
 * CanAttackNow and BeginAttackTurn decide whether a turn becomes a charge or the usual chase with
 * an action; EvaluateAttackChoice and ChooseAttack settle which action that chase performs.
 * Starting a charge raises a count in the attack parameter table; the script callbacks
 * OnAfterCharge and OnAfterSpecialAttack then light the wings, put them out and lower the count. A
 * single space as the action in the do-action record means that nothing is chosen yet.
 */
#include "AI/Specific/AIWitchChild.h"
#include "AI/Specific/AIEnemyShared.h"

#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AICharStChase.h"
#include "AI/Generic/AICharStOrient.h"
#include "AI/Generic/AIState.h"
#include "AI/Specific/AICrowFlocks.h"
#include "AI/Specific/AIEnemyAttackChoice.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "AI/Specific/AIWitch.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Global/Math/Random.h"
#include "Global/Script/ScriptHooks.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cstring>

namespace {

// Null for a null entity as well, since dynamic_cast passes null through, so the helpers below
// need a single test.
cActCtrl* ActCtrlOf(cEntity* e) {
    auto* w = dynamic_cast<cWalkCharEntity*>(e);
    return w ? w->GetActCtrl() : nullptr;
}

const char* ActionOf(cEntity* e) {
    const cActCtrl* ctrl = ActCtrlOf(e);
    const char* n = ctrl ? ctrl->GetChannelActionName(0) : nullptr;
    return n ? n : "";
}

void Play(cEntity* e, const char* action, bool force) {
    if (cActCtrl* ctrl = ActCtrlOf(e))
        ctrl->PlayAction(action, force, 1.0f);
}

cAICharStChaseDoActionEnt* ChaseDoActionOf(cAIComponent* ai) {
    return dynamic_cast<cAICharStChaseDoActionEnt*>(
        ai ? ai->FindSubComponent("CHASE DO ACTION ENT ENEMY CHAR STATE", false, 15) : nullptr);
}

// The new state belongs to this function until ChangeState accepts it. On a refusal, or without a
// controller, it is deleted here.
bool Install(cAIChar* ai, const char* desc, void* parameters) {
    cAIComponent* state = ai->RequestComponent(&desc, parameters);
    if (!state)
        return false;
    cAIStateController* states = ai->GetStateController();
    if (!states || !states->ChangeState(state)) {
        delete state;
        return false;
    }
    return true;
}

} // namespace

cAIWitchChild::cAIWitchChild(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    GetDoActionParams()->action = " ";
    extraAttackAction = kAirAttack;
}

// Static so that the do-action class at the end can ask too. A null second name leaves one
// comparison.
bool cAIWitchChild::WitchPlays(const char* action, const char* other) {
    const cWorld* world = GetWorld();
    cEntity* witch = world ? world->FindEntity(kWitchName) : nullptr;
    if (!witch)
        return false;
    const char* a = ActionOf(witch);
    return EnemyNameIs(a, action) || (other && EnemyNameIs(a, other));
}

// Script members and methods --------------------------------------------------------------------------

bool cAIWitchChild::AccessBool(const char* name, bool* value, bool set) {
    bool* field = EnemyNameIs(name, "bFlamingWings") ? &flamingWings
                  : EnemyNameIs(name, "bInDarkSide") ? &inDarkSide
                                                     : nullptr;
    if (!field)
        return cAIEnemy::AccessBool(name, value, set);
    if (set)
        *field = *value;
    else
        *value = *field;
    return true;
}

// The three callbacks take no arguments, so a list that does not match the empty signature goes to
// the base class. The result is 1 for a null list and 0 once a callback has been called.
int cAIWitchChild::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    const bool known = EnemyNameIs(name, "OnAfterCharge") || EnemyNameIs(name, "OnAfterSpecialAttack") ||
                       EnemyNameIs(name, "OnCrazyEnd");
    if (!known)
        return cAIEnemy::CallFunction(name, args, state);
    if (!args)
        return 1;
    if (!cScriptArgs(args).Match(""))
        return cAIEnemy::CallFunction(name, args, state);
    if (EnemyNameIs(name, "OnAfterCharge"))
        OnAfterCharge();
    else if (EnemyNameIs(name, "OnAfterSpecialAttack"))
        OnAfterSpecialAttack();
    else
        OnCrazyEnd();
    return 0;
}

// Without a player neither the counter nor the wings change. The counter restarts at zero because
// OnAfterSpecialAttack ends the winged phase when it reaches 2.
void cAIWitchChild::OnAfterCharge() {
    if (!GetPlayerEntity())
        return;
    specialAttackCount = 0;
    flamingWings = true;
    if (!cAITeamManager::GetInstance()->IsStopped())
        RequestAttack();
}

// Clears the finished action in both places that hold it, the own record and the running chase, so
// that EvaluateAttackChoice can ask for a new one.
void cAIWitchChild::OnAfterSpecialAttack() {
    GetDoActionParams()->action = " ";
    if (cAICharStChaseDoActionEnt* state = ChaseDoActionOf(this))
        state->SetActionName(" ");
    // Tests for exactly 2: the second call after a charge ends the phase, while a third before the
    // next OnAfterCharge stops here again and does not lower the count twice.
    if (++specialAttackCount != 2)
        return;
    // Stamping again here makes the wait for the next charge run from the end of the winged phase,
    // not from the start of the last charge.
    cAIStatisticsManager::GetInstance()->SetTimeStamp(kChargeStamp);
    cAIAttackParamsTable::GetInstance()->DecrementCount(this);
    flamingWings = false;
    cAITeamManager::GetInstance()->ReleaseAttacker(this);
}

void cAIWitchChild::OnCrazyEnd() {
    cWalkCharEntity* w = GetWalkChar();
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    if (!w)
        return;
    // With Life 200 and a parameter of 25 the floor is 50: a child at 30 is raised to 50, one at
    // 80 keeps its 80.
    const int floor = int(GetEnemyParam("AfterCrazyRestorePercent") * float(cls ? cls->Life : 100) * 0.01f);
    if (w->GetLife() < floor)
        w->SetLife(floor);
}

// Activation and the chase ------------------------------------------------------------------------------

bool cAIWitchChild::OnActivate() {
    if (cAICharSpec::OnActivate() && !bIsAttacking)
        StartChase();
    // Set even if no chase was started, so a charge has to wait its interval after activation. The
    // stamp is shared, so waking one child also delays the others.
    cAIStatisticsManager::GetInstance()->SetTimeStamp(kChargeStamp);
    return true;
}

// Takes its distances from the record, so callers set them first.
bool cAIWitchChild::InstallChase() {
    sEnemyDoActionParams* record = GetDoActionParams();
    cEntity* player = GetPlayerEntity();
    if (!player)
        return false;
    record->target = player->GetName();
    stChaseParams p;
    p.Set(player, record->minDistance, record->distance, 1.0f, 3.0f, true);
    return Install(this, "CHASE ENEMY STATE CHAR", &p);
}

bool cAIWitchChild::StartChase() {
    if (!cAIEnemy::StartChase())
        return false;
    // A chase installed now would replace the orientation state that BeginAttackTurn set up for
    // the charge.
    if (EnemyNameIs(GetChannel0Action(), "Charge"))
        return false;
    sEnemyDoActionParams* record = GetDoActionParams();
    record->minDistance = 400.0f;
    // The remainder adds 0 to 199, so the far distance lies between 900 and 1099 and children need
    // not share one range.
    record->distance = 900.0f + float(Rand() % 200);
    record->value1 = 1.0f;
    InstallChase();
    return true;
}

// Uses a wider ring than StartChase, from 800 out to between 1000 and 1199, and clears the action
// so that it is chosen anew.
bool cAIWitchChild::RestartChase() {
    if (!IsEnabled())
        return false;
    cAIEnemy::RestartChase();
    sEnemyDoActionParams* record = GetDoActionParams();
    record->minDistance = 800.0f;
    record->distance = 1000.0f + float(Rand() % 200);
    record->value1 = 1.0f;
    record->action = " ";
    InstallChase();
    return true;
}

// Attack turns ------------------------------------------------------------------------------------------

bool cAIWitchChild::CanAttackNow() {
    if (inDarkSide)
        return cAIEnemy::CanAttackNow();
    if (!cAIEnemy::CanAttackNow())
        return false;
    if (flamingWings)
        return true;
    // About two draws in three pass. A failed draw is stamped as if an attack had just been made,
    // which is why the base class is asked first: its refusal must not move the stamp.
    if (Rand() % 3 != 0)
        return true;
    fLastAttackTimeStamp = GetWorldTime();
    return false;
}

bool cAIWitchChild::BeginAttackTurn() {
    if (!cAIEnemy::BeginAttackTurn())
        return false;
    // Copied because Play may change the running action while the tests below need the earlier
    // one. A child found in CoverCover therefore does not charge on the turn that ends its cover.
    const std::string before = GetChannel0Action();
    if (before == "CoverCover")
        Play(GetEntity(), "CoverEnd", false);
    if (before == "Charge")
        return false;
    cAIAttackParamsTable* table = cAIAttackParamsTable::GetInstance();
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    cEntity* player = GetPlayerEntity();
    // Every condition must hold, including a draw of one in three and a free place in the table.
    // With a limit of 1 and a count of 1 the test 1 < 1 fails, and the turn becomes an ordinary
    // chase with an action.
    const bool charge = !inDarkSide && Rand() % 3 == 0 && before != "CoverCover" && before != "CoverEnd" &&
                        GetWorldTime() - stats->GetTimeStamp(kChargeStamp) > GetEnemyParam("MinTimeBetweenCharges") &&
                        table->GetCount(this) < table->GetCountLimit(this) && player;
    if (charge) {
        // Stamp and count are taken before the action plays, so the next child to ask already
        // finds the charge claimed.
        stats->SetTimeStamp(kChargeStamp);
        table->IncrementCount(this);
        sEnemyDoActionParams* record = GetDoActionParams();
        record->target = player->GetName();
        record->value1 = 0.0f;
        stOrientEntParams p;
        p.Set(player, 3.0f);
        Install(this, "ORIENT ENT CHAR STATE", &p);
        Play(GetEntity(), "Charge", true);
        // False here means that no chase do-action was started; the charge itself has been set
        // going.
        return false;
    }
    return StartChaseDoAction();
}

// The attack choice -------------------------------------------------------------------------------------

void cAIWitchChild::EvaluateAttackChoice() {
    // Lowered first so that each early return leaves no decision pending.
    decisionPending = false;
    if (!attackMode)
        return;
    sEnemyDoActionParams* record = GetDoActionParams();
    auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15));
    // Without a clear line to its target the child chooses afresh.
    if (chase && !chase->IsLineClear())
        record->action = " ";
    // An action still in the record is kept; without this test a new one would be drawn before the
    // last was used.
    if (!(record->action == " "))
        return;
    const char* running = GetChannel0Action();
    for (const char* a : {"Attack", "Attack0", "Attack1", "AttackWing", "AttackWing0", "AttackWing1", "Breath",
                          "Kamikaze", kAirAttack})
        if (EnemyNameIs(running, a))
            return;
    if (IsDodging())
        return;
    decisionPending = true;
    playerNotCovering = cAIStatisticsManager::GetInstance()->blockTime < 2.0f;
}

// Two records have to agree: the one in the chase state and the child's own. The own record is
// written last, so a missing state or a refused choice leaves it unchanged.
bool cAIWitchChild::WriteChoice(const char* action, float minimum, float maximum, int intFlag) {
    cAICharStChaseDoActionEnt* state = ChaseDoActionOf(this);
    if (!state)
        return false;
    stChaseDoActionParams record;
    state->GetParams(&record);
    record.bCheckWay = intFlag;
    sEnemyAttackChoice choice;
    choice.action = action;
    choice.minimum = minimum;
    choice.maximum = maximum;
    if (!WriteEnemyAttackChoice(this, &record, choice))
        return false;
    sEnemyDoActionParams* own = GetDoActionParams();
    own->action = action;
    own->minDistance = minimum;
    own->distance = maximum;
    return true;
}

void cAIWitchChild::ChooseAttack() {
    if (!ChaseDoActionOf(this))
        return;
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    // The parameter is a percentage and the ratio a fraction: 30 becomes 0.3, so a recent ratio of
    // 0.4 picks the air attack and 0.2 does not.
    if (GetEnemyParam("PlayerJumpRatioToAttack") * 0.01f < stats->GetRecentRatio(GetEnemyParam("CheckPlayerJumpTime"))) {
        WriteChoice(kAirAttack, 0.0f, 200.0f, 1);
        return;
    }
    const char* key = GetBehaviour() ? GetBehaviour()->GetName() : "WitchChild";
    struct sRow {
        const char* action;
        float minimum, maximum;
        int intFlag;
    };
    static const sRow wings[] = {{"AttackWing", 0, 400, 1}, {"AttackWing0", 0, 500, 1}, {"AttackWing1", 0, 800, 1}};
    static const sRow dark[] = {{"Attack", 0, 400, 1}, {"Attack0", 0, 300, 1}, {"Attack1", 0, 250, 1}};
    // Repeated rows are weights: Kamikaze and Breath fill four of the eleven rows each, the other
    // three attacks one each. The bound given to RandomNoRepeat must follow the number of rows.
    static const sRow plain[] = {{"Attack", 0, 400, 1},   {"Attack0", 0, 300, 1},   {"Attack1", 0, 250, 1},
                                 {"Kamikaze", 0, 250, 1}, {"Kamikaze", 0, 250, 1},  {"Kamikaze", 0, 250, 1},
                                 {"Kamikaze", 0, 250, 1}, {"Breath", 100, 400, 0}, {"Breath", 100, 400, 0},
                                 {"Breath", 100, 400, 0}, {"Breath", 100, 400, 0}};
    const sRow* row = nullptr;
    if (flamingWings) {
        row = &wings[RandomNoRepeat(0, 3, key)];
    } else if (inDarkSide) {
        const int pick = RandomNoRepeat(0, 5, key);
        // Draws 3 and 4 keep what the record holds.
        if (pick < 3)
            row = &dark[pick];
    } else {
        row = &plain[RandomNoRepeat(0, 11, key)];
    }
    if (row)
        WriteChoice(row->action, row->minimum, row->maximum, row->intFlag);
}

void cAIWitchChild::ChooseAttackAgainstCover() {
    if (ChaseDoActionOf(this))
        WriteChoice("Breath", 100.0f, 400.0f, 0);
}

// Compares the wanted record with the one the state holds. If they are equal the attack is already
// set up, and false is returned without setting it again.
bool cAIWitchChild::TrySpecialAttack() {
    cAICharStChaseDoActionEnt* state = ChaseDoActionOf(this);
    if (!state)
        return false;
    stChaseDoActionParams copy;
    state->GetParams(&copy);
    copy.fMinDist = 0.0f;
    copy.fMaxDist = 500.0f;
    copy.fActMinDist = 0.0f;
    copy.fActMaxDist = 800.0f;
    copy.fActMinVert = 0.0f;
    copy.fActMaxVert = 500.0f;
    copy.sAction = "Breath";
    copy.bActionStopped = false;
    copy.bCheckWay = 0;
    stChaseDoActionParams held;
    state->GetParams(&held);
    if (copy == held)
        return false;
    state->SetParams(copy);
    sEnemyDoActionParams* own = GetDoActionParams();
    own->action = "Breath";
    own->minDistance = 0.0f;
    own->distance = 800.0f;
    return true;
}

// Damage, death and defence -----------------------------------------------------------------------------

void cAIWitchChild::OnDamage(int damage, const char* attacker) {
    cWalkCharEntity* w = GetWalkChar();
    if (w && !bIsCrazy) {
        const char* type = w->GetHitRecord().Type.c_str();
        const cActClass* cls = w->GetActClass();
        // With Life 200 and a parameter of 30 the threshold is 60. A child at 45 is raised to 60
        // and goes crazy, and the base class does not see the damage. A Crystal hit, or a hit
        // while already crazy, takes the ordinary way.
        const float threshold = GetEnemyParam("CrazyThresholdPercent") * float(cls ? cls->Life : 100) * 0.01f;
        if (!EnemyNameIs(type ? type : "", "Crystal") && float(w->GetLife()) < threshold) {
            if (w->GetLife() < int(threshold))
                w->SetLife(int(threshold));
            StartSpecialStateFor(GetEnemyParam("TimeCrazyByPlayer"), 0);
            return;
        }
    }
    cAIEnemy::OnDamage(damage, attacker);
}

void cAIWitchChild::OnDeath(const char* attacker) {
    if (flamingWings) {
        // Only once: a child without its wings lit holds no charge.
        flamingWings = false;
        // Gives back the place taken in BeginAttackTurn, as the second special attack that would
        // do so can no longer come.
        cAIAttackParamsTable::GetInstance()->DecrementCount(this);
        cAIStatisticsManager::GetInstance()->SetTimeStamp(kChargeStamp);
    }
    cAIEnemy::OnDeath(attacker);
    // The witch's crows forget their children.
    cWorld* world = GetWorld();
    cEntity* witch = world ? world->FindEntity("Witchie") : nullptr;
    auto* owner = witch ? dynamic_cast<cAIWitch*>(witch->GetAIChar()) : nullptr;
    if (cAICrowB* flock = owner ? owner->CrowFlock() : nullptr)
        flock->witchChildren.clear();
}

// In the dark side the call goes straight to cAICharSpec, leaving out what cAIEnemy adds.
void cAIWitchChild::OnPreHit(const char* attacker, float time, const V3D& point, int sized, int last) {
    if (inDarkSide) {
        cAICharSpec::OnPreHit(attacker, time, point, sized, last);
        return;
    }
    cAIEnemy::OnPreHit(attacker, time, point, sized, last);
}

bool cAIWitchChild::Dodge(int sector, float time, int dodgeValue) {
    // Emptied first so that GetLastDodge names nothing after a refusal or a block.
    m_lastDodge = "";
    if (inDarkSide || flamingWings || bIsCrazy || !TiredReaction())
        return false;
    const char* running = GetChannel0Action();
    if (EnemyNameIs(running, "DodgeBack") || EnemyNameIs(running, "DodgeLeft") || EnemyNameIs(running, "DodgeRight"))
        return false;
    switch (MoveForHitReaction(100.0f, sector, dodgeValue)) {
    case AI_SIDE_BACK: m_lastDodge = "DodgeBack"; break;
    case AI_SIDE_RIGHT: m_lastDodge = "DodgeRight"; break;
    case AI_SIDE_LEFT: m_lastDodge = "DodgeLeft"; break;
    default: return StartBlock(sector, time);
    }
    Play(GetEntity(), m_lastDodge, false);
    return true;
}

// The witch's scream ------------------------------------------------------------------------------------

bool cAIWitchChild::IsChaseTargetInReach(cAIComponent* chaseState) {
    if (!chaseState)
        return false;
    // While she screams, or starts to, no target counts as in reach, whatever its distance.
    if (WitchPlays("Scream", "ScreamInit"))
        return false;
    return cAIEnemy::IsChaseTargetInReach(chaseState);
}

bool cAIWitchChild::CancelAttackDuringGrab() {
    if (WitchPlays("Scream"))
        return false;
    return cAIEnemy::CancelAttackDuringGrab();
}

// Three descriptions lead to one class, so requests for the more general do-actions also get the
// CanDoAction below. The parameters are read as stDoActionParams; null ones go to the base class.
cAIComponent* cAIWitchChild::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    if (desc && *desc && parameters &&
        (AIDescEquals(*desc, "DO ACTION ENT WITCHCHILD") || AIDescEquals(*desc, "DO ACTION ENT ENEMY") ||
         AIDescEquals(*desc, "DO ACTION ENT CHAR")))
        return new cAICharDoActionEntWitchChild(GetEntity(), owner, *static_cast<const stDoActionParams*>(parameters));
    return cAIEnemy::CreateState(desc, parameters, owner);
}

bool cAICharDoActionEntWitchChild::CanDoAction() {
    cEntity* player = cAICharSpec::GetPlayerEntity();
    if (!player)
        return false;
    // Tested before the player's control flag, so the scream permits an action even while that
    // flag is set.
    if (cAIWitchChild::WitchPlays("Scream"))
        return true;
    int ignore = 0;
    if (player->AccessInt("IgnoreUsrControl", &ignore, false) && ignore != 0) {
        Play(GetEntity(), "Relax", true);
        return false;
    }
    return cAICharDoActionEntEnemy::CanDoAction();
}

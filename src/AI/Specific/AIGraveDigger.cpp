/*
 * Drives a boss that alternates between a strafing chase and attack turns, with counters,
 * invocations and a timed crazy phase on top. Think requests turns and starts invocations. Once a
 * turn's chase do-action is running, the Choose methods write an action and its distance limits
 * into that state's record through WriteRow, and RevaluateAttack may rewrite them later. Writers
 * do nothing unless that state exists, so a turn has to begin before a choice can take effect.
 * Named time stamps in the statistics manager pace the invocations and repeated attack requests,
 * while OnDamage moves the boss into berserk or the crazy phase, where Think runs nothing but the
 * area update and a timeout.
 */
#include "AI/Specific/AIGraveDigger.h"

#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIState.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Render/CameraState.h"
#include "Entities/Camera/SceneController.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Random.h"
#include "Global/Sched/SchedFunctorManager.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cfloat>
#include <cmath>
#include <cstring>

// The two spots share x and y and lie 905 apart along z (1920 - 1015), with the player on the
// lower z side. The y of 500 is where the floor probe starts, not the final height.
const V3D cAIGraveDigger::kCrazySpot(0.0f, 500.0f, 1920.0f);
const V3D cAIGraveDigger::kPlayerCrazySpot(0.0f, 500.0f, 1015.0f);

namespace {

constexpr float kPi = 3.14159265f;
// A sixteenth of pi is 11.25 degrees, the facing tolerance given to ordinary attack rows.
constexpr float kFacing = kPi / 16.0f;
constexpr const char* kChaseDoAction = "CHASE DO ACTION ENT ENEMY CHAR STATE";

// Stamps are looked up by name in the shared manager, so a name must match exactly between the
// place that writes it and the place that reads it.
float Elapsed(const char* stamp) { return GetWorldTime() - cAIStatisticsManager::GetInstance()->GetTimeStamp(stamp); }
void Stamp(const char* stamp) { cAIStatisticsManager::GetInstance()->SetTimeStamp(stamp); }

cAITeamManager* Teams() { return cAITeamManager::GetInstance(); }

cEntity* FindNamed(const char* name) {
    const cWorld* world = GetWorld();
    return world ? world->FindEntity(name) : nullptr;
}

const char* Channel0Of(const cEntity* entity) { return EnemyChannel0(entity); }

// Places a walking character on the floor below the spot, turned to the angles when given.
void PlaceAt(cEntity* entity, const V3D& spot, const V3D* angles) {
    // Entities that are not walking characters are left where they are.
    auto* w = dynamic_cast<cWalkCharEntity*>(entity);
    if (!w)
        return;
    // If the probe finds no floor, the raw spot is used as it stands, at its full height.
    V3D at = spot;
    V3D floor;
    // The body's centre stands its floor distance above the floor found.
    if (AIProbeFloorForEntity(w, spot, &floor, w->GetFloorDist(), 5000.0f))
        at = floor + V3D(0.0f, w->GetFloorDist(), 0.0f);
    w->SetGhostTime(1.0f);
    // Its timed placement over a hundredth of a second turns it as it lands.
    w->GetCharObjMove().StartMoveAng(1, 0.01f, at, angles ? *angles : w->GetAngles());
    // The position is also set directly, so the character is at the spot at once instead of after
    // the timed move.
    w->SetPosition(at);
}

} // namespace

cAIGraveDigger::cAIGraveDigger(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    // A single space means that no action is chosen. EvaluateAttackChoice compares against exactly
    // this text, so an empty string would not serve.
    GetDoActionParams()->action = " ";
    if (cWalkCharEntity* w = GetWalkChar())
        w->SetMoveCollisionFlags(0x4FA, 0x20);
    attackBackChance = GetEnemyParam("AttackBackProb");
    attackBackPeriod = GetEnemyParam("AttackBackFreq");
    attackBackRange = 250000.0f;
    extraAttackAction = "Attack4";
    bInvulnerableToFairy = true;
    bInvulnerableToBerserkFairy = true;
    // Counts as an invocation, so the first real one has to wait a full "InvokeFrequency" from
    // creation.
    Stamp("LastInvoke");
    // The scheduled call stays registered until BrokeAllPlatforms cancels it, which lets it try
    // again when an attack is running.
    platformFunctor = SCHED_FUNCTOR0(cAIGraveDigger, BrokeAllPlatforms, this);
    CSchedFunctorManager::GetInstance()->AddFunctor(platformFunctor, 0.5f, true, false);
}

cAIGraveDigger::~cAIGraveDigger() { EnemyRemoveScheduledCalls(this); }

// Base for every percentage threshold below. Without a character or an action class it falls back
// to 100.
int cAIGraveDigger::FullLife() const {
    const cWalkCharEntity* w = GetWalkChar();
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    return cls ? cls->Life : 100;
}

V3D cAIGraveDigger::GetEntityPosition() const {
    V3D at;
    if (const cEntity* e = GetEntity())
        e->GetPosition(&at);
    at.y += 100.0f;
    return at;
}

// Script members and methods ----------------------------------------------------------------------------

bool cAIGraveDigger::AccessBool(const char* name, bool* value, bool set) {
    if (!EnemyNameIs(name, "doorIsOpened"))
        return cAIEnemy::AccessBool(name, value, set);
    // Writing the flag leaves doorTime alone. NotifyDoorOpening is the path that also loads the
    // countdown; with the flag alone and a countdown already at zero or below, the next free
    // SetStep closes the door.
    if (set)
        doorIsOpened = *value;
    else
        *value = doorIsOpened;
    return true;
}

// Handled calls return 0. Unknown names, and known names called with arguments, go to the base
// class.
int cAIGraveDigger::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    static const char* const kMethods[] = {"NotifyDoorOpening", "SetAttack0",           "OnCrazyEnd",
                                           "CancelCrazy",       "MakeInvulnerable",     "IgnoreLogicCollisions",
                                           "MakeVulnerable",    "BornFromCheckPoint"};
    bool known = false;
    for (const char* m : kMethods)
        known = known || EnemyNameIs(name, m);
    if (!known)
        return cAIEnemy::CallFunction(name, args, state);
    // A known name without an argument collection is answered with 1 and has no side effect.
    if (!args)
        return 1;
    if (!cScriptArgs(args).Match(""))
        return cAIEnemy::CallFunction(name, args, state);
    cWalkCharEntity* w = GetWalkChar();
    if (EnemyNameIs(name, "NotifyDoorOpening")) {
        // A repeated notice reloads the countdown that SetStep runs down, so the door stays open
        // longer.
        doorIsOpened = true;
        doorTime = GetEnemyParam("DoorTime");
    } else if (EnemyNameIs(name, "SetAttack0")) {
        SetAttack0();
    } else if (EnemyNameIs(name, "OnCrazyEnd")) {
        // Unlike "CancelCrazy", this does not leave the special state itself; it restores life and
        // lifts the boss protection.
        RecoverLifeAfterCrazy();
        SetBossInvulnerable(0);
    } else if (EnemyNameIs(name, "CancelCrazy")) {
        SetSpecialState(false, 0);
        RaiseLifeToPercent(this, GetEnemyParam("FirstCrazyRecoverLife"));
        SetBossInvulnerable(0);
    } else if (EnemyNameIs(name, "MakeInvulnerable")) {
        if (w)
            w->SetInvulnerable(true);
    } else if (EnemyNameIs(name, "IgnoreLogicCollisions")) {
        // Replaces the collision flags set in the constructor. No method of this class puts those
        // back.
        if (w)
            w->SetMoveCollisionFlags(6, 6);
    } else if (EnemyNameIs(name, "MakeVulnerable")) {
        if (w)
            w->SetInvulnerable(false);
    } else {
        // Makes BrokeAllPlatforms drop its call without playing the opening attack. The base class
        // still receives the call for its own handling.
        bornFromCheckPoint = true;
        return cAIEnemy::CallFunction(name, args, state);
    }
    return 0;
}

bool cAIGraveDigger::OnActivate() {
    // Calls the cAIChar version directly, so an activation step in cAIEnemy would not run from
    // here.
    if (!cAIChar::OnActivate())
        return false;
    // An attack already under way is not replaced by a chase.
    if (!bIsAttacking)
        StartChase();
    SetBossName(EntityName());
    bInvulnerableToFairy = true;
    SetupDarkFairyValues();
    return true;
}

cAIComponent* cAIGraveDigger::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    // IsClassDesc also accepts the general enemy chase descriptions, so those requests get this
    // boss's chase as well. The parameters are cast unchecked: with such a description they must
    // point to stChaseParams.
    if (desc && *desc && parameters && cAICharStChaseGraveDigger::IsClassDesc(*desc))
        return new cAICharStChaseGraveDigger(GetEntity(), owner, *static_cast<const stChaseParams*>(parameters));
    return cAIEnemy::CreateState(desc, parameters, owner);
}

// Engagement and the chase ------------------------------------------------------------------------------

bool cAIGraveDigger::CanEngage() {
    // The boss has to be inside the view frustum before the base rules are even asked, so it does
    // not engage from off screen.
    const cEntity* e = GetEntity();
    return e && e->IsInFrustum() && cAIEnemy::CanEngage();
}

bool cAIGraveDigger::CanAttackNow() {
    const cEntity* e = GetEntity();
    if (!e || !e->IsInFrustum())
        return false;
    // Berserk skips the base class's attack test and needs no more than CanEngage.
    return berserk ? CanEngage() : cAIEnemy::CanAttackNow();
}

bool cAIGraveDigger::StartChase() {
    if (!cAIEnemy::StartChase())
        return false;
    cEntity* target = GetTargetEntity();
    if (!target)
        return false;
    // Turns off EvaluateAttackChoice, which returns early while attackMode is false.
    attackMode = false;
    stChaseParams p;
    // The second distance is random between 800 and 1000: a masked draw of 0 gives 800 and 32767
    // gives 1000.
    p.Set(target, 350.0f, 800.0f + 200.0f * (float(Rand() & 0x7FFF) / 32767.0f), 1.0f, 0.7f, true);
    return EnterRequestedState(cAICharStChaseGraveDigger::kDesc, &p);
}

bool cAIGraveDigger::BeginAttackTurn() {
    if (!cAIEnemy::BeginAttackTurn())
        return false;
    cEntity* target = GetTargetEntity();
    // The limit is a squared distance, so the target must be within 10000 units for the turn to
    // enter the chase do-action.
    if (!target || !GetEntity() || EnemyDistanceSq(target, GetEntity()) > 100000000.0f)
        return false;
    return StartChaseDoAction();
}

cEntity* cAIGraveDigger::GetAttackTarget(void* parameters) {
    cEntity* target = cAIEnemy::GetAttackTarget(parameters);
    // The parameters must really be sEnemyDoActionParams, as the cast is not checked. They are
    // left untouched when there is no target.
    if (target)
        static_cast<sEnemyDoActionParams*>(parameters)->value2 = 1.5f;
    return target;
}

// The attack choice ------------------------------------------------------------------------------------

void cAIGraveDigger::EvaluateAttackChoice() {
    // Cleared first and set again only past every test below: attack mode on, no action chosen
    // yet, and no attack or hit animation running.
    decisionPending = false;
    if (!attackMode)
        return;
    sEnemyDoActionParams* record = GetDoActionParams();
    auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15));
    // A blocked line to the target discards the chosen action, which opens the way for a new
    // choice in this same call.
    if (chase && !chase->IsLineClear())
        record->action = " ";
    if (!(record->action == " "))
        return;
    const char* running = GetChannel0Action();
    if (EnemyNameIsOneOf(running,
                         {"Attack", "Attack0", "Attack1", "Attack2", "Attack3", "Attack4", "Invoke", "BlockAttack"}) ||
        EnemyNameContains(running, "Hit") || EnemyNameContains(running, "AttackBack") ||
        EnemyNameContains(running, "FirstAttack3"))
        return;
    decisionPending = true;
    cEntity* player = GetPlayerEntity();
    // Without a player the distance becomes 999999, which normally selects the far attacks.
    const float distance = player && GetEntity() ? std::sqrt(EnemyDistanceSq(player, GetEntity())) : 999999.0f;
    // The flag comes from distance alone. With a "FarAttackDistance" of 600, a player at 450 sets
    // it and gets the close attacks, while one at 700 gets those of ChooseAttackAgainstCover.
    playerNotCovering = GetEnemyParam("FarAttackDistance") > distance;
}

void cAIGraveDigger::ChooseNextAction() {
    // A stopped team sends the boss back to the chase, and the order stamp is not renewed.
    if (Teams()->IsStopped()) {
        StartChase();
        return;
    }
    if (playerNotCovering)
        ChooseAttack();
    else
        ChooseAttackAgainstCover();
    // OnChaseDoActionThink measures its six-second wait from here.
    Stamp("LastAttackOrder");
}

// Copies the running state's record, edits the copy and applies it back, so fields the row does
// not touch keep their values. Without such a state nothing changes and the result is false.
bool cAIGraveDigger::WriteRow(const char* action, float maximum, bool clearFlag, bool revalue) {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return false;
    stChaseDoActionParams record;
    state->GetParams(&record);
    const bool flag = record.bActionStopped;
    sEnemyAttackRow row;
    row.action = action;
    row.maximum = maximum;
    row.setVertical = false;
    row.setApproach = false;
    EnemyAttackRow(&record, row);
    // The flag is saved before the row is written, so with clearFlag false it ends as it was,
    // whatever EnemyAttackRow did to it.
    record.bActionStopped = clearFlag ? false : flag;
    record.fActAngle = kFacing;
    EnemyApplyRecord(this, state, record);
    auto* enemyState = dynamic_cast<cAICharStChaseDoActEnemy*>(state);
    // The periodic call is given to the same state it carries as its argument. Actions that must
    // not be swapped for another attack pass revalue as false.
    if (revalue && enemyState)
        enemyState->SetPeriodicFunctor(
            SCHED_FUNCTOR1(cAIGraveDigger, RevaluateAttack, cAICharStChaseDoActEnemy*, this, enemyState),
            GetEnemyParam("AttackRevaluationTime"));
    return true;
}

void cAIGraveDigger::ChooseAttack() {
    // Tested before the draw, so a call without a running do-action does not use up a turn of the
    // no-repeat choice.
    if (!EnemyChaseDoAction(this))
        return;
    if (RandomNoRepeat(0, 2, EnemyBehaviourKey(this)) == 0)
        WriteRow("Attack", 300.0f, true, true);
    else
        WriteRow("Attack1", 400.0f, true, true);
}

void cAIGraveDigger::ChooseAttackAgainstCover() {
    if (!EnemyChaseDoAction(this))
        return;
    // Draws under the same behaviour key as ChooseAttack and CounterAttack.
    switch (RandomNoRepeat(0, 3, EnemyBehaviourKey(this))) {
    case 0: WriteRow("Attack2", 1200.0f, true, true); break;
    case 1:
        WriteRow("Attack3", 1200.0f, true, true);
        Stamp("LastBroke");
        break;
    default: WriteRow("Attack4", 900.0f, true, true); break;
    }
}

// Rewrites the choice while the boss has not yet begun its attack. The distance limits are opened
// to 0 and 99999.9, so the player's range no longer holds the attack back.
void cAIGraveDigger::RevaluateAttack(cAICharStChaseDoActEnemy* state) {
    cEntity* player = GetPlayerEntity();
    cEntity* self = GetEntity();
    if (!state || IsAttacking() || !player || !self)
        return;
    stChaseDoActionParams record;
    state->GetParams(&record);
    record.fActMinDist = 0.0f;
    record.fActMaxDist = 99999.9f;
    // The angle tested is the one in the record, left by WriteRow or by the previous revaluation.
    // A player outside it gets "Attack2" with a full circle, so the boss need not turn first.
    if (!IsInViewAngleXZ(player, record.fActAngle)) {
        record.fActAngle = 2.0f * kPi;
        record.sAction = "Attack2";
    } else {
        record.fActAngle = kFacing;
        V3D a, b;
        player->GetPosition(&a);
        self->GetPosition(&b);
        const float dx = a.x - b.x, dz = a.z - b.z;
        // Within 1000 units "Attack4" has one chance in two, leaving a quarter each for "Attack3"
        // and "Attack2". Farther away those two share the choice equally, and the first random
        // draw is not made.
        if (dx * dx + dz * dz < 1000000.0f && (Rand() & 1))
            record.sAction = "Attack4";
        else
            record.sAction = (Rand() & 1) ? "Attack3" : "Attack2";
        ScreenPoint screen;
        float depth = 0.0f;
        // The projected point is the boss's own position. If it is not on screen, the attack is
        // held to 400 units.
        if (!ProjectToScreen(b, &screen, &depth, true))
            record.fActMaxDist = 400.0f;
    }
    EnemyApplyRecord(this, state, record);
}

void cAIGraveDigger::StartInvoke() {
    if (!EnemyChaseDoAction(this))
        return;
    decisionPending = true;
    // Not revalued, since RevaluateAttack would replace "Invoke" with one of the far attacks.
    // FLT_MAX removes the distance limit in practice.
    WriteRow("Invoke", FLT_MAX, true, false);
    Stamp("LastInvoke");
}

void cAIGraveDigger::SetAttack0() {
    if (!EnemyChaseDoAction(this) || Teams()->IsStopped())
        return;
    WriteRow("Attack0", 100000.0f, true, false);
}

void cAIGraveDigger::AttackHangingPlayer() {
    if (!EnemyChaseDoAction(this) || Teams()->IsStopped())
        return;
    // Keeps bActionStopped as it stands, because this can be written again on each think while the
    // player hangs.
    WriteRow("Attack4", 1000.0f, false, false);
}

bool cAIGraveDigger::CanInvoke() {
    if (IsAttacking())
        return false;
    // The cheap tests come first; the world queries below run once the waiting time has passed.
    if (Elapsed("LastInvoke") < GetEnemyParam("InvokeFrequency"))
        return false;
    cWalkCharEntity* w = GetWalkChar();
    cWorld* world = GetWorld();
    if (!w || !world)
        return false;
    V3D at;
    w->GetPosition(&at);
    const float yaw = w->GetAngles().y;
    const V3D forward(-std::sin(yaw), 0.0f, -std::cos(yaw));
    const V3D right(-std::cos(yaw), 0.0f, std::sin(yaw));
    // Tests a place ahead and to one side. At yaw 0 the vectors are (0, 0, -1) and (-1, 0, 0), so
    // the centre lies at -150 in x and -250 in z from the boss.
    V3D point = at + forward * 250.0f + right * 150.0f;
    // Height is measured from the feet. With a radius of 400, a centre at 405 leaves the sphere 5
    // above the floor, so level ground does not count as an obstacle.
    point.y = at.y - w->GetFloorDist() + 405.0f;
    V3D hit;
    // Start and end are the same point, which makes this a test of a standing sphere against the
    // world. The box query then looks for entities in that place.
    if (WorldSphereTest(point, point, 400.0f, &hit, 0x54E))
        return false;
    cEntity* found = nullptr;
    return !world->FindEntitiesInBox(w, 16, point, V3D(400.0f, 400.0f, 400.0f), &found, true);
}

// Think, the door and the platforms -------------------------------------------------------------------

bool cAIGraveDigger::Think(float step) {
    if (!IsEnabled())
        return false;
    UpdateArea(step);
    // The crazy phase returns before the attack, invocation and base think code, so none of it
    // runs until the phase ends.
    if (bIsCrazy) {
        specialElapsed += step;
        const cWalkCharEntity* w = GetWalkChar();
        // The timeout does not apply to a boss with no life left, so its special state is not
        // ended here.
        if (IsEnabled() && specialElapsed > fMaxTimeCrazy && w && w->GetLife() > 0) {
            SetSpecialState(false, 0);
            cPy_Function hook;
            if (hook.SetFunc("Actions.OnCrazySwitch")) {
                hook.PushString(EntityName());
                hook.PushInt(0);
                hook.PushInt(0);
                hook.Call(true);
            }
        }
        return true;
    }
    cAITeamManager* teams = Teams();
    // The presence of this sub-component is what marks a turn in progress; it prevents a second
    // request and tells a stopped team that there is something to break off.
    const bool inTurn = FindSubComponent(kChaseDoAction, false, 15) != nullptr;
    if (cAIAttackParamsTable::GetInstance()->CanAttackAgain(this) && !teams->IsStopped() && !inTurn)
        RequestAttack();
    if (teams->IsStopped() && inTurn)
        RestartChase();
    AttackBack();
    if (CanInvoke())
        StartInvoke();
    UpdatePendingReaction();
    DecideAction();
    return cAICharSpec::Think(step);
}

void cAIGraveDigger::SetStep(float step) {
    cAIEnemy::SetStep(step);
    if (!doorIsOpened)
        return;
    // The countdown goes on below zero while a catch or a scene holds the door, which then closes
    // on the first free step. With a "DoorTime" of 3 and steps of 0.5 it reaches 0 and closes on
    // the sixth.
    doorTime -= step;
    if (EnemyNameContains(GetChannel0Action(), "Catch") || GetActiveSceneController() || doorTime > 0.0f)
        return;
    if (auto* oven = dynamic_cast<cWalkCharEntity*>(FindNamed("Horno"))) {
        if (oven->GetActCtrl())
            oven->GetActCtrl()->PlayAction("Close", true, 1.0f);
    } else if (cEntity* other = FindNamed("Horno")) {
        (void)other;
        DebugPrintf("GraveDigger: the oven \"Horno\" has no actions: the door closes without them\n");
    } else {
        DebugPrintf("GraveDigger: no oven \"Horno\": the door closes without it\n");
    }
    // Cleared whether or not an oven was found, so a hall without one still releases the key, and
    // does so once per opening.
    doorIsOpened = false;
    if (auto* key = dynamic_cast<cObjEntity*>(FindNamed("GraveDiggerKey"))) {
        key->graveDiggerKey = 1;
        const V3D angles = key->GetAngles();
        // Removes the key's z rotation and keeps the other two angles.
        key->SetAngles(V3D(angles.x, angles.y, 0.0f));
    }
}

// Runs from the scheduler until it has done its work once, then cancels itself. The pointer is
// cleared each time because the scheduler owns the functor.
void cAIGraveDigger::BrokeAllPlatforms() {
    if (bornFromCheckPoint) {
        CSchedFunctorManager::GetInstance()->CancelFunctor(platformFunctor);
        platformFunctor = nullptr;
        return;
    }
    // Returns without cancelling, so the opening attack is put off and not lost.
    if (IsAttacking())
        return;
    if (cWalkCharEntity* w = GetWalkChar())
        if (w->GetActCtrl())
            w->GetActCtrl()->PlayAction("FirstAttack3", false, 1.0f);
    CSchedFunctorManager::GetInstance()->CancelFunctor(platformFunctor);
    platformFunctor = nullptr;
    // Restarts the invocation wait, so "Invoke" does not follow straight after the opening attack.
    Stamp("LastInvoke");
}

// Reactions ----------------------------------------------------------------------------------------------

bool cAIGraveDigger::OnChaseThink(cAIComponent* state) {
    if (!state)
        return false;
    const char* running = GetChannel0Action();
    // False while an attack or invocation plays, true in every other case with a valid state, even
    // when no player exists.
    if (EnemyNameContains(running, "Attack") || EnemyNameIs(running, "Invoke"))
        return false;
    cEntity* player = GetPlayerEntity();
    if (!player)
        return true;
    // 90000 is 300 squared: a player nearer than that provokes a counter.
    if (GetEntity() && EnemyDistanceSq(player, GetEntity()) < 90000.0f && !IsBlocking())
        CounterAttack();
    return true;
}

void cAIGraveDigger::OnChaseDoActionThink(cAIComponent* state) {
    cAIEnemy::OnChaseDoActionThink(state);
    const char* running = GetChannel0Action();
    if (!state || EnemyNameContains(running, "Attack") || EnemyNameIs(running, "Invoke") || Teams()->IsStopped())
        return;
    cEntity* player = GetPlayerEntity();
    // A hanging player takes precedence: the attack is written into the record, and the close
    // counter and the timed request are skipped.
    if (player && EnemyNameContains(Channel0Of(player), "Hang") && !IsBlocking()) {
        AttackHangingPlayer();
        return;
    }
    if (player && GetEntity() && EnemyDistanceSq(player, GetEntity()) < 90000.0f && !IsBlocking())
        CounterAttack();
    // Asks again if no choice was made for six seconds, so a turn that produces no attack does not
    // leave the boss idle.
    if (Elapsed("LastAttackOrder") > 6.0f && !IsBlocking())
        RequestAttack();
}

void cAIGraveDigger::OnBlockRefused() {
    cEntity* player = GetPlayerEntity();
    // 160000 is 400 squared, a slightly wider reach than the 300 of the ordinary counter.
    if (player && GetEntity() && EnemyDistanceSq(player, GetEntity()) < 160000.0f && !IsBlocking() &&
        !IsAttacking())
        FastTentacleAttack();
}

// Plays the animation directly instead of writing a row, so it needs no attack turn. It gives way
// to running attacks, invocations and combat actions, to a player in a catch and to a stopped
// team.
void cAIGraveDigger::CounterAttack() {
    const char* running = GetChannel0Action();
    cEntity* player = GetPlayerEntity();
    if (EnemyNameContains(running, "Attack") || EnemyNameContains(running, "Invoke") ||
        EnemyNameContains(running, "Combat") || (player && EnemyNameContains(Channel0Of(player), "Catch")) ||
        AIGvarInt("IsKestrelUsingStamina", 0) == 1 || Teams()->IsStopped())
        return;
    PlayAction(RandomNoRepeat(0, 2, EnemyBehaviourKey(this)) == 0 ? "Attack" : "Attack1");
}

// Same conditions as CounterAttack, except that a player in a catch does not prevent it.
void cAIGraveDigger::FastTentacleAttack() {
    const char* running = GetChannel0Action();
    if (EnemyNameContains(running, "Attack") || EnemyNameContains(running, "Invoke") ||
        EnemyNameContains(running, "Combat") || AIGvarInt("IsKestrelUsingStamina", 0) == 1 || Teams()->IsStopped())
        return;
    PlayAction("FastAttack4");
}

bool cAIGraveDigger::PlayHitReaction(int direction, int strength) {
    // Hits do not interrupt the crazy phase with a reaction animation.
    if (bIsCrazy)
        return false;
    return cAIEnemy::PlayHitReaction(direction, strength);
}

bool cAIGraveDigger::CanGoCrazy(int kind) {
    // Kinds 2 and 5 alone are refused while the variable is 1; other kinds go straight to the base
    // rules.
    if ((kind == 2 || kind == 5) && AIGvarInt("ScorerBossInvulnerable", 0) == 1) {
        DebugPrintfCh(DEBUG_CH_AI_TRACE, "%s no se puede poner en crazy pq esta invulnerable\n", EntityName());
        return false;
    }
    return cAIEnemy::CanGoCrazy(kind);
}

// Damage, berserk and the crazy phase ----------------------------------------------------------------------

void cAIGraveDigger::OnDamage(int damage, const char* attacker) {
    cWalkCharEntity* w = GetWalkChar();
    if (w) {
        const float full = float(FullLife());
        // Judged on the life as it stands on entry, before any is given back or pinned below. With
        // 200 full life and a threshold of 30, berserk starts at 60 or less, and no method here
        // ends it.
        if (float(w->GetLife()) <= GetEnemyParam("BerserkLifeThreshold") * 0.01f * full && !berserk)
            berserk = true;
        // Gives the hit's damage back during crazy state 0. If a hit of 20 left 80 life, this
        // returns it to 100; during "WhipGdCatchWin2" the loss stands.
        if (bIsCrazy && iCrazyState == 0 && !EnemyNameIs(GetChannel0Action(), "WhipGdCatchWin2"))
            w->SetLife(w->GetLife() + damage);
        // Being in crazy state 0 already blocks a restart; otherwise each later hit below the
        // threshold would place everyone again.
        if (!(bIsCrazy && iCrazyState == 0) &&
            float(w->GetLife()) < GetEnemyParam("FirstCrazyThreshold") * 0.01f * full)
            StartCrazyPhase();
    }
    cAIEnemy::OnDamage(damage, attacker);
}

void cAIGraveDigger::StartCrazyPhase() {
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return;
    // Life is put at the threshold itself, so a heavy hit cannot carry the boss past this phase.
    w->SetLife(int(float(FullLife()) * GetEnemyParam("FirstCrazyThreshold") * 0.01f));
    StartSpecialStateFor(GetEnemyParam("FirstCrazyTime"), 0);
    SetBossInvulnerable(1);
    cEntity* oven = FindNamed("Horno");
    // This probed spot serves to work out the angle; PlaceAt does its own probe for the final
    // position.
    V3D spot = kCrazySpot;
    V3D floor;
    if (AIProbeFloorForEntity(w, kCrazySpot, &floor, w->GetFloorDist(), 5000.0f))
        spot = floor;
    V3D angles;
    const V3D* turn = nullptr;
    if (oven) {
        V3D o;
        oven->GetPosition(&o);
        // The yaw points away from the oven. With the oven straight behind at a higher z, atan2
        // gives pi and the yaw is about 0, which faces lower z, towards the player's spot.
        angles = V3D(0.0f, std::atan2(spot.x - o.x, spot.z - o.z) - 3.1416f, 0.0f);
        // Left null without an oven, in which case both characters keep their own angles.
        turn = &angles;
    } else {
        DebugPrintf("GraveDigger: no oven \"Horno\": the crazy phase places %s without turning\n", EntityName());
    }
    PlaceAt(w, kCrazySpot, turn);
    // Brings world time back to normal speed in case it was altered when the hit landed.
    if (cTimer* timer = GetWorldTimer())
        timer->SetSpeed(1.0f);
    PlayAction("Relax");
    PlayAction("CrazyWalk");
    // The player is given the same angles as the boss, not a turn towards it.
    if (cEntity* player = GetPlayerEntity())
        PlaceAt(player, kPlayerCrazySpot, turn);
}

void cAIGraveDigger::RecoverLifeAfterCrazy() {
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return;
    // Invulnerability is lifted around the life change and then restored, so the caller decides
    // whether the protection ends.
    const bool protectedNow = w->IsInvulnerable();
    w->SetInvulnerable(false);
    const int floor = int(float(FullLife()) * GetEnemyParam("FirstCrazyRecoverLife") * 0.01f);
    // Life is raised but not lowered. With 500 full life and 40 percent the mark is 200: 120
    // becomes 200, while 260 stays.
    if (w->GetLife() < floor)
        w->SetLife(floor);
    w->SetInvulnerable(protectedNow);
}

// The chase --------------------------------------------------------------------------------------------

bool cAICharStChaseGraveDigger::ChaseStep() {
    // While the base chase handles the step, the strafe timer stands still.
    if (cAICharStChaseEnemy::ChaseStep())
        return true;
    strafeTimer += Step();
    // Timer and period both start at 5, so the first step that gets here picks a side at once.
    // With a stopped team and no side, the search is repeated every step.
    if (strafeTimer > strafePeriod || (strafeSide == AI_SIDE_NONE && cAITeamManager::GetInstance()->IsStopped())) {
        strafeTimer = 0.0f;
        if (auto* specialised = dynamic_cast<cAICharSpec*>(GetAI()))
            strafeSide = specialised->FindFreeDirection(500.0f, strafeSide);
    }
    if (strafeSide == AI_SIDE_RIGHT || strafeSide == AI_SIDE_LEFT) {
        if (EnemyTryStrafe(this, strafeSide, 500.0f))
            return true;
        strafeSide = AI_SIDE_NONE;
        // After a failed strafe the timer restarts at 0.5 to 1, so with a period of 5 the next
        // search comes after 4 to 4.5 seconds, or on the next step if the team is stopped.
        strafeTimer = RandRange(0.5f, 1.0f);
        PlayRelaxCombat();
    } else if (strafeSide == AI_SIDE_NONE) {
        PlayRelaxCombat();
    }
    return true;
}

void cAICharStChaseGraveDigger::PlayRelaxCombat() {
    // Zeroed before the tests below, so it takes effect even when no new animation is started.
    if (sWalkCharControl* control = GetControl())
        control->Str = 0.0f;
    cWalkCharEntity* w = dynamic_cast<cWalkCharEntity*>(GetEntity());
    const char* running = EnemyChannel0(w);
    // Leaves invocations and attacks to finish, and does not restart "RelaxCombat" on every step
    // while it is playing.
    if (!w || !w->GetActCtrl() || EnemyNameIs(running, "RelaxCombat") || EnemyNameIs(running, "Invoke") ||
        EnemyNameContains(running, "Attack"))
        return;
    w->GetActCtrl()->PlayAction("RelaxCombat", false, 1.0f);
}

/*
 * Runs the big troll: its attack turns, blocks, hit reactions and death, with the chase, go-to and
 * orient states it uses in place of the general enemy ones. The team manager asks CanAttackNow and
 * then BeginAttackTurn, which either sends the troll to fetch an object or starts the do-action
 * chase. EvaluateAttackChoice decides whether a new attack is due, and the Choose methods write an
 * action and its distance band into both the running state and the troll's own record. A block is
 * watched by a scheduled functor that ends it with a counterattack or a closing animation and then
 * restarts the chase. Carrying an object, rage, the crazy state and a riding player change the
 * branch taken in many of these methods.
 */
#include "AI/Specific/AITrollBig.h"

#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIObject/AIActionMove.h"
#include "AI/Generic/AIState.h"
#include "AI/Generic/SmartObjectManager.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "AI/Specific/AIEnemyAttackChoice.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "AI/Specific/AITrollSmall.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Random.h"
#include "Global/Sched/SchedFunctor.h"
#include "Global/Sched/SchedFunctorManager.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstring>

namespace {

V3D PosOf(const cEntity* e) {
    V3D p;
    if (e)
        e->GetPosition(&p);
    return p;
}

// Squared to save the root, so limits compared with it are squares too: 90000 stands for 300 and
// 160000 for 400.
float DistSq(const V3D& a, const V3D& b) {
    const V3D d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

bool PlayOn(cEntity* entity, const char* action, bool force, float blend) {
    auto* w = dynamic_cast<cWalkCharEntity*>(entity);
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    return ctrl && ctrl->PlayAction(action, force, blend);
}

// Null when the troll has no such state among its components. WriteAttack and TrySpecialAttack
// refuse in that case.
cAICharStChaseDoActionEnt* ChaseDoActionOf(cAIComponent* ai) {
    return dynamic_cast<cAICharStChaseDoActionEnt*>(
        ai ? ai->FindSubComponent("CHASE DO ACTION ENT ENEMY CHAR STATE", false, 15) : nullptr);
}

void SetActionSet(cEntity* entity, const char* set) {
    if (auto* w = dynamic_cast<cWalkCharEntity*>(entity))
        w->SetActionSet(set ? set : "");
}

// Brings the yaw into the range from -pi to pi: 1.5 pi becomes -0.5 pi. An entity without angles
// gives 0.
float WrappedYaw(const cEntity* e) {
    const auto* o = dynamic_cast<const cObjEntity*>(e);
    return o ? std::remainder(o->GetAngles().y, 2.0f * float(M_PI)) : 0.0f;
}

// The yaw that faces from one point towards another.
float YawTowards(const V3D& from, const V3D& to) {
    // Yaw 0 looks along negative z. A target straight that way gives atan2(-1, 0) = -1.5708, and
    // 1.5708 - 1.57 is about 0; a target along positive x gives -1.57.
    return std::remainder(-std::atan2(to.z - from.z, to.x - from.x) - 1.57f, 2.0f * float(M_PI));
}

// A name that is unknown or belongs to a variable of another type is ignored.
void SetGvarInt(const char* name, int value) {
    if (cIGvar* v = dynamic_cast<cIGvar*>(FindGvar(name)))
        v->SetValue(value);
}

// The push: the big troll's position kept for the sphere walk's callback.
V3D g_pusher;

// Receives the name of an entity found by the sphere walk and hands the pusher's position to the
// small troll behind it. PushSmallTrolls must have filled g_pusher first.
void PushCallback(cAbstractFile* args) {
    char name[128];
    if (!args || args->ReadString(name, sizeof(name)) < 0)
        return;
    cWorld* world = GetWorld();
    cEntity* e = world ? world->FindEntity(name) : nullptr;
    if (!e || !e->IsTypeHash(EntityType::WalkChar))
        return;
    auto* troll = dynamic_cast<cAITrollSmall*>(e->GetAIChar());
    const cAIBehaviour* behaviour = troll ? troll->GetBehaviour() : nullptr;
    // The class alone is not enough: the behaviour name must match as well, and a disabled troll
    // is not pushed.
    if (!troll || !troll->IsEnabled() || !behaviour || !EnemyNameIs(behaviour->GetName(), "TrollSmall"))
        return;
    troll->OnPushed(g_pusher);
}

} // namespace

// The troll ------------------------------------------------------------------------------------------

cAITrollBig::~cAITrollBig() {
    // The block resolution is bound to this troll: it goes with it.
    if (CSchedFunctorManager* sched = CSchedFunctorManager::PeekInstance())
        sched->RemoveTarget(static_cast<void*>(this));
    blockResolution = nullptr;
}

cAITrollBig::cAITrollBig(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    // A single space means that no attack is chosen. EvaluateAttackChoice tests for exactly this
    // text.
    GetDoActionParams()->action = " ";
    attackBackChance = GetEnemyParam("AttackBackProb");
    attackBackPeriod = GetEnemyParam("AttackBackFreq");
    // The same action that TrySpecialAttack writes. EvaluateAttackChoice uses this field to see
    // that it is still running.
    extraAttackAction = "AttackAir";
    obstacleProbeForward = 150.0f;
    obstaclePeriod = 0.1f;
    sideStepDistance = 400.0f;
}

const char* cAITrollBig::PickKey() const {
    const cAIBehaviour* b = GetBehaviour();
    return b ? b->GetName() : "";
}

// Without a class the answer is 0, and the rage and crazy thresholds derived from it cannot be met
// by a life of 0 or more.
int cAITrollBig::MaxLife() const {
    const cWalkCharEntity* w = GetWalkChar();
    const cActClass* c = w ? w->GetActClass() : nullptr;
    return c ? c->Life : 0;
}

bool cAITrollBig::IsCarrying() { return IsAssignedSmartObjectPicked(); }

// True for whatever the player is mounted on, this troll included. PlayerRidesMe narrows it to
// this one.
bool cAITrollBig::PlayerRidesEnemy() { return cAIStatisticsManager::GetInstance()->GetMountedEntity() != nullptr; }

bool cAITrollBig::PlayerRidesMe() {
    cEntity* mounted = cAIStatisticsManager::GetInstance()->GetMountedEntity();
    return mounted && mounted == GetEntity();
}

void cAITrollBig::RestoreLife(float percent) {
    // A NaN or infinite percentage leaves the life as it is.
    if (std::isfinite(percent))
        RaiseLifeToPercent(this, percent);
}

bool cAITrollBig::AccessBool(const char* name, bool* value, bool set) {
    if (!name || name[0] != 'b')
        return false;
    if (EnemyNameIs(name, "bInRage")) {
        // The value can be read but not set. Reading goes through IsInRage, so a script's question
        // can itself be what starts the rage effect.
        if (set || !value)
            return false;
        *value = IsInRage();
        return true;
    }
    return cAIEnemy::AccessBool(name, value, set);
}

int cAITrollBig::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    // Names outside this list go to the base class, which also gets calls whose arguments do not
    // match below. Listed calls that are handled return 0, and a missing argument collection
    // returns 1.
    if (!EnemyNameIsOneOf(name, {"PushEvent", "OnAfterBlock", "CreateHitWindow", "OnCrazyEnd", "RecoverFromCatch",
                        "OnBeamCrash"}))
        return cAIEnemy::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    if (!in.Match(""))
        return cAIEnemy::CallFunction(name, args, state);
    if (EnemyNameIs(name, "PushEvent")) {
        const float yaw = WrappedYaw(GetEntity());
        // The centre lies 200 ahead of the troll and 100 lower in y: at yaw 0 that is its position
        // plus (0, -100, -200). It is subtracted because the troll faces against the sine and
        // cosine of its yaw.
        PushSmallTrolls(PosOf(GetEntity()) - V3D(std::sin(yaw) * 200.0f, 100.0f, std::cos(yaw) * 200.0f), 300.0f);
    } else if (EnemyNameIs(name, "OnAfterBlock")) {
        SetActionSet(GetEntity(), "");
        if (cAITeamManager* teams = cAITeamManager::GetInstance())
            teams->ReleaseAttacker(this);
    } else if (EnemyNameIs(name, "CreateHitWindow")) {
        hitPauseStamp = GetWorldTime();
    } else if (EnemyNameIs(name, "OnCrazyEnd")) {
        // Cleared only from 1, so another value in the variable is left alone.
        if (AIGvarInt("ScorerBossInvulnerable", 0) == 1)
            SetGvarInt("ScorerBossInvulnerable", 0);
        RestoreLife(GetEnemyParam("AfterCrazyRestorePercent"));
        // Lets TryCrazyByPlayer work again. RecoverFromCatch does the same.
        bCrazyByPlayerDone = false;
    } else if (EnemyNameIs(name, "RecoverFromCatch")) {
        SetSpecialState(false, 0);
        RestoreLife(GetEnemyParam("AfterCatchRestorePercent"));
        bCrazyByPlayerDone = false;
    } else {
        SetActionSet(GetEntity(), "");
        // The object has to be handed back before ClearAssignment, since AssignedObject finds it
        // through the assignment.
        if (cBaseScriptType* object = GetAssignedSmartData() ? AssignedObject() : nullptr) {
            if (AISmartDataHooks().returnObject)
                AISmartDataHooks().returnObject(object);
            ClearAssignment();
            PlayOn(GetEntity(), "RelaxCombat0", true, 0.5f);
        }
    }
    return 0;
}

bool cAITrollBig::OnActivate() {
    // Calls the cAIChar version directly and so passes over the one of cAIEnemy.
    if (!cAIChar::OnActivate())
        return false;
    if (!bIsAttacking) {
        // Starts the waiting time that BeginAttackTurn measures. With an old stamp the first turn
        // could open with AttackGround at once.
        cAIStatisticsManager::GetInstance()->SetTimeStamp("PlayerAttackedByTrollBig");
        StartChase();
    }
    return true;
}

bool cAITrollBig::Think(float step) {
    if (!IsEnabled())
        return false;
    // StartBlock has put on the Block set, which must stay until the block ends. Otherwise the set
    // is renewed at each think, so it follows an object being picked up or lost.
    if (!IsBlocking()) {
        const char* set = "";
        if (IsCarrying()) {
            const char* anim = AISmartDataHooks().actionName ? AISmartDataHooks().actionName(GetAssignedSmartData()) : "";
            set = anim ? anim : "";
        }
        SetActionSet(GetEntity(), set);
    }
    return cAIEnemy::Think(step);
}

cAIComponent* cAITrollBig::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    // The parameter block is cast by description without a check, so the caller must pass the
    // matching struct. Requests without parameters, such as the static state in OnDeath, go to the
    // base class.
    if (desc && *desc && parameters) {
        // The test also accepts the names of the base states. InstallChase asks for the enemy
        // chase and gets the troll's own one this way.
        if (cAICharStChaseTrollBig::IsClassDesc(*desc))
            return new cAICharStChaseTrollBig(GetEntity(), owner, *static_cast<const stChaseParams*>(parameters));
        if (cAICharStGoToTrollBig::IsClassDesc(*desc))
            return new cAICharStGoToTrollBig(GetEntity(), owner, *static_cast<const stGoToParams*>(parameters));
        if (cAICharStOrientPointTrollBig::IsClassDesc(*desc))
            return new cAICharStOrientPointTrollBig(GetEntity(), owner,
                                                    *static_cast<const stOrientPointParams*>(parameters));
    }
    return cAIEnemy::CreateState(desc, parameters, owner);
}

// Rage, engagement and the catch ---------------------------------------------------------------------

bool cAITrollBig::IsInRage() {
    const cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return false;
    // With a maximum of 1000 and a threshold of 30 the limit is 300: a life of 299 is rage, 300 is
    // not yet.
    const bool rage = float(MaxLife()) * GetEnemyParam("RageThresholdPercent") * 0.01f > float(w->GetLife());
    if (rage && !bRageStarted) {
        // Set before the script runs. A hook that reads bInRage comes back into this method and
        // must not start the effect a second time.
        bRageStarted = true;
        cPy_Function hook;
        if (hook.SetFunc("TrollBig.OnStartRageFX")) {
            hook.PushString(w->GetName());
            hook.Call(true);
        }
    }
    return rage;
}

bool cAITrollBig::CanEngage() {
    // Rage skips the base class's conditions, except when the troll is crazy or the player is
    // mounted.
    if (IsInRage() && !bIsCrazy && !PlayerRidesEnemy())
        return true;
    return cAIEnemy::CanEngage();
}

bool cAITrollBig::CanAttackNow() {
    if (IsBlocking())
        return false;
    // A carrying troll needs only CanEngage; the base class's attack test is not asked.
    if (IsCarrying())
        return CanEngage();
    if (!cAIEnemy::CanAttackNow())
        return false;
    // While the player rides some other enemy, half of the questions are refused. The team manager
    // asks again in later passes, so this delays the attack rather than ruling it out.
    if (PlayerRidesEnemy() && !PlayerRidesMe() && (Rand() & 1))
        return false;
    return true;
}

bool cAITrollBig::TryCatchPlayer() {
    if (AIGvarInt("VialProtection", 0) == 1)
        return false;
    cEntity* player = GetPlayerEntity();
    const cWalkCharEntity* w = GetWalkChar();
    if (!player || !w || IsSyncBlockWindowOpen() || IsBlocking())
        return false;
    // Within 300 units and inside a view angle of 0.78, about 45 degrees in radians.
    if (DistSq(PosOf(GetEntity()), PosOf(player)) >= 90000.0f || !IsInViewAngle(player, 0.78f))
        return false;
    if (w->GetLife() <= 0 || IsCarrying() || AIGvarInt("IsKestrelUsingStamina", 0) != 0 || PlayerRidesEnemy())
        return false;
    cAITeamManager* teams = cAITeamManager::GetInstance();
    if (teams && teams->IsStopped())
        return false;
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    // Written as a negated comparison so that a NaN on either side also refuses the catch. The
    // other conditions come first, so a player out of reach does not use up the waiting time.
    if (!(GetWorldTime() - stats->GetTimeStamp("TrollBigLastCatch") > GetEnemyParam("TimeBetweenCatches")))
        return false;
    // Stamped before the coin, so that a failed draw spaces the catches too.
    stats->SetTimeStamp("TrollBigLastCatch");
    return (Rand() & 1) != 0;
}

// The attack turn ------------------------------------------------------------------------------------

bool cAITrollBig::BeginAttackTurn() {
    if (!IsEnabled())
        return false;
    if (!GetAssignedSmartData()) {
        const int r = Rand() % 100 + 1;
        // The draw runs from 1 to 100 and must be below the parameter: at 30 the values 1 to 29
        // pass, at 0 none does, and above 100 all do.
        if (GetEnemyParam("PickSmartObjectProbability") > float(r)) {
            CSmartObjectManager* manager = CSmartObjectManager::GetInstance();
            if (CSmartData* data = manager ? manager->FindSmartDataForEnemy(this, 200.0f, 2000.0f, false) : nullptr) {
                GoToSmartData(data, 1.0f, true);
                // With false the team manager does not count the troll as an attacker. It remains
                // a candidate while it walks to the object.
                return false;
            }
        }
    }
    if (!cAIEnemy::BeginAttackTurn())
        return false;
    cAITeamManager* teams = cAITeamManager::GetInstance();
    if (!(teams && teams->IsStopped())) {
        cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
        // The stamp lives in the statistics manager and not in the troll, so an attack by one big
        // troll also holds back this opening for the others.
        const float since = GetWorldTime() - stats->GetTimeStamp("PlayerAttackedByTrollBig");
        if (!IsCarrying() && !bIsCrazy && !EnemyNameIs(GetChannel0Action(), "FairyAttack") &&
            since > GetEnemyParam("ReactTimeIfPlayerNotAttacked")) {
            PlayOn(GetEntity(), "AttackGround", true, 1.0f);
            // Stamped when the action is started, whether or not it hits, so the next forced
            // attack needs the full waiting time again.
            stats->SetTimeStamp("PlayerAttackedByTrollBig");
        } else if (IsCarrying() && since > 10.0f) {
            PlayOn(GetEntity(), "PickAttack1", true, 1.0f);
            stats->SetTimeStamp("PlayerAttackedByTrollBig");
        }
    }
    // The do-action chase begins even when an opening attack was just played.
    return StartChaseDoAction();
}

void cAITrollBig::EvaluateAttackChoice() {
    if (!attackMode)
        return;
    // Cleared before the early returns, so that none of them leaves an old decision pending.
    decisionPending = false;
    // An attack or the end of a block is still on channel 0, and a new choice must not cut into
    // it.
    if (EnemyNameIsOneOf(GetChannel0Action(),
                {"RunAttack", "RunAttack0", "RunRage", "Attack", "Attack0", "Attack1", "AttackTrollBig",
                 "AttackTrollBig0", "PickAttack", "PickAttack0", "PickAttack1", "BlockFrontAttack",
                 "BlockFrontAttack0", "AttackGround", "AttackGroundTuto", "BlockFrontEnd", "AttackBack"}) ||
        (extraAttackAction.c_str() && EnemyNameIs(GetChannel0Action(), extraAttackAction.c_str())))
        return;
    sEnemyDoActionParams* record = GetDoActionParams();
    const cWorld* world = GetWorld();
    cEntity* target = world && record->target.c_str() ? world->FindEntity(record->target.c_str()) : nullptr;
    // Without a target the distance is 0, which counts as near further down.
    distanceToTarget = target ? GetDistanceTo(target) : 0.0f;
    if (TryCatchPlayer()) {
        if (cWalkCharEntity* w = GetWalkChar())
            w->SetTargetEntity("Kestrel");
        PlayOn(GetEntity(), "TbCatchedInit", true, 1.0f);
        return;
    }
    // The troll's own chase answers to this general name too, since it is part of its class chain.
    auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15));
    if (chase && !chase->MayBackOff()) {
        // A chase that may not back off gives up the planned action. It is wiped in the record and
        // in the running state, so the test below sees that a new choice is due.
        record->action = " ";
        if (cAICharStChaseDoActionEnt* doAction = ChaseDoActionOf(this))
            doAction->SetActionName(" ");
    }
    // An action still written here has yet to be carried out, so no second one is picked.
    if (!(record->action == " "))
        return;
    decisionPending = true;
    // The limit of 800 is also where the run attacks of ChooseAttackAgainstCover begin. A carrying
    // troll, or a mounted player, counts as not covering at longer distances too.
    playerNotCovering = distanceToTarget < 800.0f || IsCarrying() || PlayerRidesEnemy();
}

bool cAITrollBig::WriteAttack(const char* action, float minimum, float maximum) {
    cAICharStChaseDoActionEnt* state = ChaseDoActionOf(this);
    if (!state)
        return false;
    stChaseDoActionParams record;
    // Starts from the state's current parameters, so that what the choice does not set is kept.
    state->GetParams(&record);
    sEnemyAttackChoice choice;
    choice.action = action;
    choice.minimum = minimum;
    choice.maximum = maximum;
    if (!WriteEnemyAttackChoice(this, &record, choice))
        return false;
    // The troll's record is changed only after the state has accepted the choice. The two must
    // agree, because EvaluateAttackChoice judges by the record whether an attack is planned.
    sEnemyDoActionParams* own = GetDoActionParams();
    own->action = action;
    own->minDistance = minimum;
    own->distance = maximum;
    return true;
}

void cAITrollBig::ChooseAttack() {
    // Covers a player on another enemy as well as on this one. A carried object takes precedence
    // and leads to the next branch.
    if (PlayerRidesEnemy() && !IsCarrying()) {
        if (Rand() & 1)
            WriteAttack("AttackTrollBig0", 100.0f, 250.0f);
        else
            WriteAttack("AttackTrollBig", 100.0f, 250.0f);
        return;
    }
    // The band starts at 0 here, while the attacks without an object ask for at least 100.
    if (IsCarrying()) {
        if (Rand() & 1)
            WriteAttack("PickAttack0", 0.0f, 350.0f);
        else
            WriteAttack("PickAttack", 0.0f, 300.0f);
        return;
    }
    // Results other than 1 and 2 fall to the plain Attack. Attack1 has the longest reach of the
    // three, 400 instead of 300.
    switch (RandomNoRepeat(0, 3, PickKey())) {
    case 1: WriteAttack("Attack0", 100.0f, 300.0f); break;
    case 2: WriteAttack("Attack1", 100.0f, 400.0f); break;
    default: WriteAttack("Attack", 100.0f, 300.0f); break;
    }
}

// The three run attacks share the lower limit of 800 and differ in their reach: 1500 in rage,
// otherwise 1000 or 1200 by an even draw.
void cAITrollBig::ChooseAttackAgainstCover() {
    if (IsInRage())
        WriteAttack("RunRage", 800.0f, 1500.0f);
    else if (Rand() & 1)
        WriteAttack("RunAttack0", 800.0f, 1000.0f);
    else
        WriteAttack("RunAttack", 800.0f, 1200.0f);
}

// Offers an attack on targets up to 400 away and 300 in height. As in WriteAttack, the own record
// follows only when the state has taken the choice.
bool cAITrollBig::TrySpecialAttack() {
    cAICharStChaseDoActionEnt* state = ChaseDoActionOf(this);
    if (!state)
        return false;
    stChaseDoActionParams record;
    state->GetParams(&record);
    sEnemyAttackChoice choice;
    choice.action = "AttackAir";
    choice.maximum = 400.0f;
    choice.maximumVertical = 300.0f;
    if (!TryEnemySpecialAttack(this, &record, choice))
        return false;
    sEnemyDoActionParams* own = GetDoActionParams();
    own->action = "AttackAir";
    own->minDistance = 0.0f;
    own->distance = 400.0f;
    return true;
}

// The chase ------------------------------------------------------------------------------------------

bool cAITrollBig::InstallChase(cEntity* target, float minimum, float maximum) {
    if (!target)
        return false;
    // Filled before the state is requested, so the band and the target remain in the record even
    // if the change of state fails.
    sEnemyDoActionParams* record = GetDoActionParams();
    record->minDistance = minimum;
    record->distance = maximum;
    record->target = target->GetName();
    record->value1 = 1.0f;
    stChaseParams p;
    p.Set(target, minimum, maximum, 1.0f, 3.0f, true);
    const char* desc = "CHASE ENEMY STATE CHAR";
    cAIComponent* state = RequestComponent(&desc, &p);
    cAIStateController* states = GetStateController();
    if (!state)
        return false;
    // The state belongs to this method until the controller accepts it. After a refusal, or
    // without a controller, it must be deleted here.
    if (!states || !states->ChangeState(state)) {
        delete state;
        return false;
    }
    return true;
}

bool cAITrollBig::StartChase() {
    if (!IsEnabled() || !cAIEnemy::StartChase())
        return false;
    // With a mounted player the band is 400 to 700. Otherwise the outer limit is drawn from 800 to
    // 1099, so that trolls chasing the same target do not all stop at one distance.
    if (PlayerRidesEnemy())
        InstallChase(GetTargetEntity(), 400.0f, 700.0f);
    else
        InstallChase(GetTargetEntity(), 500.0f, 800.0f + float(Rand() % 300));
    return true;
}

bool cAITrollBig::RestartChase() {
    if (!IsEnabled())
        return false;
    cAIEnemy::RestartChase();
    // Goes for the player directly, where StartChase takes the current target.
    InstallChase(GetPlayerEntity(), 500.0f, 800.0f + float(Rand() % 300));
    // Comes last because for a living attacker RemoveAttacker calls StartChase, which installs a
    // chase of its own. It does not call RestartChase, so the two cannot go round in a circle.
    if (cAITeamManager* teams = cAITeamManager::GetInstance())
        teams->RemoveAttacker(this);
    return true;
}

void cAITrollBig::OnChaseDoActionThink(cAIComponent* state) {
    cAIEnemy::OnChaseDoActionThink(state);
    // Small trolls are pushed aside while it walks, runs or does a run attack. The sphere is
    // nearer and smaller than that of PushEvent: 100 ahead with a radius of 180 instead of 200 and
    // 300.
    if (!EnemyNameIsOneOf(GetChannel0Action(), {"Walk", "Run", "RunAttack", "RunAttack0", "RunRage"}))
        return;
    const float yaw = WrappedYaw(GetEntity());
    PushSmallTrolls(PosOf(GetEntity()) - V3D(std::sin(yaw) * 100.0f, 100.0f, std::cos(yaw) * 100.0f), 180.0f);
}

void cAITrollBig::PushSmallTrolls(const V3D& point, float radius) {
    cWorld* world = GetWorld();
    if (!world || !GetEntity())
        return;
    // A level reset empties every handle: the callback is bound again on each push.
    static cPy_Function* handle = new cPy_Function;
    handle->SetNative(&PushCallback);
    // The callback receives nothing but a name, so the position travels through this variable and
    // has to be set before the sphere call.
    g_pusher = PosOf(GetEntity());
    world->CallForEntitiesInSphere(16, point, radius, handle, true, 1);
}

// Blocks ---------------------------------------------------------------------------------------------

bool cAITrollBig::StartBlock(int sector, float time) {
    (void)time;
    // These refusals come without a reaction. The one for blocking again too soon below also calls
    // OnBlockRefused.
    if (!IsEnabled() || bIsCrazy || IsCarrying() || PlayerRidesEnemy() || !TiredReaction())
        return false;
    const float now = GetWorldTime();
    // lastBlockChange is stamped when the watching functor starts and again when it ends, so the
    // pause is counted from the end of a watched block.
    if (GetEnemyParam("MinTimeBetweenBlock") > now - lastBlockChange) {
        OnBlockRefused();
        return false;
    }
    if (sector == AI_SECTOR_BACK)
        return false;
    PlayOn(GetEntity(), "BlockFrontInit", true, 1.0f);
    SetActionSet(GetEntity(), "Block");
    cEntity* player = GetPlayerEntity();
    if (!player)
        return true;
    stOrientEntParams p;
    p.Set(player, 3.0f);
    const char* desc = "ORIENT ENT CHAR STATE";
    cAIComponent* orient = RequestComponent(&desc, &p);
    cAIStateController* states = GetStateController();
    // As in InstallChase, a state the controller does not take has to be deleted by its requester.
    if (orient && (!states || !states->ChangeState(orient)))
        delete orient;
    // The block turns it on the spot to face the player over half a second.
    if (cWalkCharEntity* w = GetWalkChar())
        w->GetCharObjMove().StartMoveAng(4, 0.5f, PosOf(w), V3D(0.0f, YawTowards(PosOf(w), PosOf(player)), 0.0f));
    // The functor is started only if the troll may counterattack and the time limit is defined for
    // its kind.
    if (CanBlockAttack() && HasEnemyParam("MaxTimeWithoutHit")) {
        blockStart = now;
        ScheduleBlockResolution(0.25f);
    }
    // A blocking troll gives its turn back, which frees its weight in the budget for other
    // enemies.
    if (cAITeamManager* teams = cAITeamManager::GetInstance())
        teams->RemoveAttacker(this);
    return true;
}

void cAITrollBig::ScheduleBlockResolution(float period) {
    // One functor at a time: a second would run BlockResolution twice and lose the pointer needed
    // to cancel the first.
    if (blockResolution)
        return;
    BlockTiming();
    blockResolution =
        new CSchedFunctor0<cAITrollBig>(this, &cAITrollBig::BlockResolution, "cAIEnemy::BlockResolution");
    CSchedFunctorManager::GetInstance()->AddFunctor(blockResolution, period, true, false);
    // From here maxTimeBlocking is measured.
    lastBlockChange = GetWorldTime();
}

void cAITrollBig::EndBlockResolution() {
    // Cancelled before the pointer is dropped. The pointer must be null afterwards or the next
    // block could not schedule its own functor.
    if (blockResolution)
        CSchedFunctorManager::GetInstance()->CancelFunctor(blockResolution);
    blockResolution = nullptr;
    lastBlockChange = GetWorldTime();
}

void cAITrollBig::BlockResolution() {
    const char* action = GetChannel0Action();
    const float now = GetWorldTime();
    // A search within the name, so that BlockFrontInit and BlockTurnLeft both count as blocking.
    // Another action, such as a hit reaction, has already broken the block, and no closing
    // animation is played.
    if (!std::strstr(action, "Block")) {
        SetActionSet(GetEntity(), "");
        DebugPrintfCh(DEBUG_CH_AI_TRACE, "BlockSlot exited because action is different from block: '%s'\n", action);
        EndBlockResolution();
        RestartChase();
        return;
    }
    if (now - blockStart > maxTimeWithoutHit) {
        SetActionSet(GetEntity(), "");
        PlayOn(GetEntity(), "BlockFrontEnd", true, 1.0f);
        DebugPrintfCh(DEBUG_CH_AI_TRACE, "BlockSlot exited because 'MaxTimeWithoutHit' has expired: '%f'\n",
                      double(now - blockStart));
        EndBlockResolution();
        RestartChase();
        return;
    }
    // Nothing is due yet and the functor keeps running. With a maximum of 2 and calls every 0.25,
    // the call at 2.0 still waits and the one at 2.25 goes on.
    if (!(now - lastBlockChange > maxTimeBlocking))
        return;
    cEntity* player = GetPlayerEntity();
    // The distance is squared, so blockAttackRange has to hold a squared range as well.
    if (player && GetSectorOfPoint(PosOf(player)) == AI_SECTOR_FRONT &&
        DistSq(PosOf(player), PosOf(GetEntity())) < blockAttackRange) {
        BlockAttack();
        DebugPrintfCh(DEBUG_CH_AI_TRACE, "BlockSlot exited with 'BlockAttack'\n");
    } else {
        PlayOn(GetEntity(), "BlockFrontEnd", true, 1.0f);
        DebugPrintfCh(DEBUG_CH_AI_TRACE, "Launching Block end instead of BlockAttack\n");
    }
    // Both outcomes meet here. The functor must be gone before the chase restarts, or it would go
    // on judging a block that is over.
    if (blockResolution)
        CSchedFunctorManager::GetInstance()->CancelFunctor(blockResolution);
    blockResolution = nullptr;
    SetActionSet(GetEntity(), "");
    RestartChase();
    lastBlockChange = GetWorldTime();
}

bool cAITrollBig::BlockAttack() {
    cWalkCharEntity* w = GetWalkChar();
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    if (!ctrl)
        return false;
    int zero = 0;
    ctrl->AccessInt("AnimPriority", &zero, true);
    // An even draw between two variants. StartBlock has already given the turn back, so this
    // attack runs outside the team manager's count.
    return ctrl->PlayAction((Rand() & 1) ? "BlockFrontAttack" : "BlockFrontAttack0", true, 1.0f);
}

// Hits and death -------------------------------------------------------------------------------------

void cAITrollBig::OnDamage(int damage, const char* attacker) {
    cWalkCharEntity* w = GetWalkChar();
    // A Crystal hit is dropped before the attacker becomes a target and before a reaction is
    // chosen.
    if (w && EnemyNameIs(w->GetHitRecord().Type.c_str(), "Crystal"))
        return;
    CancelBlindnessOnHit();
    SetAttackTargetByName(attacker, true);
    // Tested ahead of IsEnabled, so a ridden troll reacts even when its AI is switched off. The
    // damage handling below is skipped for it.
    if (PlayerRidesMe()) {
        OnRiddenHit(attacker);
        return;
    }
    if (!IsEnabled() || !w)
        return;
    UpdateGauntletFlag();
    cEntity* from = FindUsableEntity(attacker);
    if (!from)
        return;
    cAICharSpec::OnDamage(damage, attacker);
    const int sector = GetSectorOfPoint(PosOf(from));
    // TryCrazyByPlayer stands first because it acts as well as tests: it can heal the troll and
    // start the crazy state. The hit goes without a reaction only if that did not happen, there
    // are no fairies, it did not come from behind and TiredReaction says no.
    if (!TryCrazyByPlayer() && fairies.empty() && sector != AI_SECTOR_BACK && !TiredReaction())
        return;
    const int strength = w->GetHitRecord().Reaction;
    const bool staminaHit = from == GetPlayerEntity() && AIGvarInt("IsKestrelUsingStamina", 0) != 0;
    // Half of the hits of strength 3 are played as strength 2. A stamina hit by the player is
    // exempt and keeps its full strength.
    if (strength == 3 && (Rand() & 1) && !staminaHit)
        PlayHitReaction(sector, 2);
    else if (sector == AI_SECTOR_BACK && strength == 3)
        PlayOn(GetEntity(), "HitBackTurn180", true, 1.0f);
    else
        PlayHitReaction(sector, strength);
}

bool cAITrollBig::TryCrazyByPlayer() {
    const cWalkCharEntity* w = GetWalkChar();
    const float crazyShare = GetEnemyParam("CrazyThresholdPercent");
    // With a maximum of 1000 and a share of 20 the life must be below 200. The done flag prevents
    // a repeat until OnCrazyEnd or RecoverFromCatch clears it.
    if (!w || bCrazyByPlayerDone || IsCarrying() || !(float(MaxLife()) * crazyShare * 0.01f > float(w->GetLife())) ||
        AIGvarInt("RideTutorialPassed", 0) < 3)
        return false;
    RestoreLife(crazyShare);
    bCrazyByPlayerDone = true;
    StartSpecialStateFor(GetEnemyParam("TimeCrazyByPlayer"), 0);
    return true;
}

bool cAITrollBig::PlayHitReaction(int direction, int strength) {
    if (strength == -1)
        return false;
    cWalkCharEntity* w = GetWalkChar();
    cEntity* player = GetPlayerEntity();
    const cEntity* hitter = w ? w->GetHitRecord().Attacker.Get() : nullptr;
    const bool staminaHit = hitter && hitter == player && AIGvarInt("IsKestrelUsingStamina", 0) != 0;
    // Stamina hits go to the base class before the crazy and carrying cases, so neither state
    // changes their reaction.
    if (staminaHit)
        return cAIEnemy::PlayHitReaction(direction, strength);
    if (bIsCrazy)
        return PlayOn(GetEntity(), "HitCrazy", true, 1.0f);
    // A soft hit is swallowed in this case and leaves the running action alone.
    if (strength == 1 && TwoSecondsSinceStamp())
        return false;
    if (IsCarrying()) {
        // The player must be within 400 units and a view angle of 0.5 for a counter.
        if (player && DistSq(PosOf(player), PosOf(GetEntity())) < 160000.0f && IsInViewAngle(player, 0.5f)) {
            // The draw misses the counter when the remainder is 0: one time in two normally, one
            // in five if a counter is already running. A troll that is countering thus tends to go
            // on.
            const int n = EnemyNameIs(GetChannel0Action(), "PickHitCounter") ? 5 : 2;
            return PlayOn(GetEntity(), Rand() % n != 0 ? "PickHitCounter" : "PickHit", true, 1.0f);
        }
        return PlayOn(GetEntity(), "PickHit", true, 1.0f);
    }
    // Only hits from behind have reactions of their own here.
    if (direction != AI_SECTOR_BACK)
        return cAIEnemy::PlayHitReaction(direction, strength);
    if (strength == 1 || strength == 2) {
        // A soft or medium hit from behind: one of three reactions, then the
        // hard-hit choice, which replaces it on channel 0.
        switch (Rand() % 3) {
        case 0: DoRandomActionVariant("HitMedBack"); break;
        case 1: DoRandomActionVariant("HitSoftBack"); break;
        default: PlayOn(GetEntity(), "HitMedBackTurn180", true, 1.0f); break;
        }
        strength = 3;
    }
    if (strength == 3)
        return (Rand() & 1) ? DoRandomActionVariant("HitMedBack") : PlayOn(GetEntity(), "HitMedBackTurn180", true, 1.0f);
    // Reached for a hit from behind with a strength outside 1 to 3, such as 0.
    return false;
}

void cAITrollBig::OnRiddenHit(const char* attacker) {
    if (!TiredReaction())
        return;
    cEntity* from = FindUsableEntity(attacker);
    if (!from)
        return;
    const auto* ai = dynamic_cast<const cAI*>(from->GetAIChar());
    const cAIBehaviour* behaviour = ai ? ai->GetBehaviour() : nullptr;
    // A hitter without a behaviour does not count as another kind and gets the same reaction as a
    // big troll.
    const bool otherKind = behaviour && !EnemyNameIs(behaviour->GetName(), "TrollBig");
    PlayOn(GetEntity(), otherKind ? "WhipTbRideHitSoft" : "WhipTbRideHitTb", true, 1.0f);
}

void cAITrollBig::OnDeath(const char* killer) {
    // The rest of the method is for dying under the player and does not run the cAIEnemy version.
    if (!PlayerRidesMe()) {
        cAIEnemy::OnDeath(killer);
        return;
    }
    if (cAITeamManager* teams = cAITeamManager::GetInstance())
        teams->RemoveCandidate(this);
    // RemoveCandidate returns early while the world clears or a level resets, so the flag is
    // cleared here in any case.
    candidate = false;
    cWalkCharEntity* w = GetWalkChar();
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    const cActChannel* ch = ctrl ? ctrl->GetChannel(0) : nullptr;
    // The death animation is left out when the running action or its track at this moment asks for
    // it, or when there is no action control.
    const bool skip = !ctrl || (ch && ch->action && ch->action->IgnoreDeathAnim) ||
                      ctrl->GetTrackInfoAt(0, "IgnoreDeathAnim", -1.0f) != nullptr;
    const cWorld* world = GetWorld();
    cEntity* k = world && killer && *killer ? world->FindEntity(killer) : nullptr;
    if (!skip && k && w) {
        const cActClass* cls = w->GetActClass();
        // The ghost time is set to the length of the death animation, so it lasts until the
        // animation has played out.
        if (const cActionMove* death = cls ? cls->FindAction("WhipTbRideHitTbDeath") : nullptr)
            w->SetGhostTime(death->AnmTotalTime);
        w->SetAngles(V3D(0.0f, YawTowards(PosOf(w), PosOf(k)), 0.0f));
        PlayOn(w, "WhipTbRideHitTbDeath", true, 1.0f);
    }
    if (cBaseScriptType* object = GetAssignedSmartData() ? AssignedObject() : nullptr) {
        // The owner is taken off while the object can still be reached; ClearAssignment drops the
        // link to it.
        if (AISmartDataHooks().setOwner)
            AISmartDataHooks().setOwner(object, nullptr);
    }
    ClearAssignment();
    const char* desc = "STATIC STATE";
    cAIComponent* still = CreateState(&desc, nullptr, this);
    cAIStateController* states = GetStateController();
    if (still && (!states || !states->ChangeState(still)))
        delete still;
    cAICharSpec::OnDeath(killer);
    // Comes last. From here Think, StartChase, RestartChase and BeginAttackTurn refuse, so nothing
    // restarts the dead troll.
    SetEnable(false);
}

// The states -----------------------------------------------------------------------------------------

bool sTrollBigTurns::IsTurnStepAnim(const char* action) {
    return EnemyNameIsOneOf(action, {"TurnLeft", "TurnRight", "BlockTurnLeft", "BlockTurnRight", "PickTurnLeft", "PickTurnRight"});
}

bool sTrollBigTurns::TryTurnInPlace(cAICharStMov* state, const V3D& direction, float value) {
    const char* running = EnemyChannel0(state ? state->GetEntity() : nullptr);
    // A running turn may be followed by another one. Any other action that moves or rotates the
    // body blocks the turn, since both would steer it at once.
    if (!EnemyNameIs(running, "TurnLeft") && !EnemyNameIs(running, "TurnRight"))
        if (const cAIActionMove* settings = AICurrentActionAI(state))
            if (settings->bDisplacement || settings->bRot)
                return false;
    return state && state->ChooseTurn(direction, value);
}

bool cAICharStChaseTrollBig::IsClassDesc(const char* desc) {
    // Runs from the troll's own name through its base states and ends with null. The general names
    // let code that knows only the base class obtain this one.
    static const char* const chain[] = {"CHASE TROLL BIG STATE CHAR", "CHASE ENEMY STATE CHAR",
                                        "CHASE SPECIFIC STATE CHAR", "CHASE CHAR STATE", "MOV STATE", "STATE",
                                        "AI COMPONENT", nullptr};
    return AIDescInChain(desc, chain);
}

bool cAICharStGoToTrollBig::IsClassDesc(const char* desc) {
    // Stops at the go-to level, so a request for a more general name is not answered by this
    // state.
    static const char* const chain[] = {"GO TO TROLL BIG STATE CHAR", "GO TO ENEMY STATE CHAR", "GO TO CHAR STATE",
                                        nullptr};
    return AIDescInChain(desc, chain);
}

bool cAICharStOrientPointTrollBig::IsClassDesc(const char* desc) {
    static const char* const chain[] = {"ORIENT POINT TROLL BIG STATE CHAR", "ORIENT POINT ENEMY STATE CHAR",
                                        "ORIENT POINT CHAR STATE", nullptr};
    return AIDescInChain(desc, chain);
}

cAICharStChaseTrollBig::cAICharStChaseTrollBig(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
    : cAICharStChaseEnemy(entity, creator, params) {
    SetSpeed(params.fSpeed);
}

void cAICharStChaseTrollBig::SetSpeed(float speed) {
    cAICharStChaseEnemy::SetSpeed(speed);
    cAIChar* ai = GetAI();
    cAIStateController* states = ai ? ai->GetStateController() : nullptr;
    cAIComponent* current = states ? states->GetState() : nullptr;
    const char* desc = "CHASE DO ACTION ENT ENEMY CHAR STATE";
    // Turns at 3.0 while the controller's current state is the do-action one and at 2.5 otherwise.
    // The test looks at the state running at the time of the call, so the rate changes only when
    // SetSpeed is called again.
    const float rate = current && current->IsThisYourDesc(&desc) ? 3.0f : 2.5f;
    m_params.fTurnSpeed = rate;
    SetTurnSpeed(rate);
}

bool cAICharStChaseTrollBig::ChaseStep() {
    // The enemy step has acted when it moves in the band, steps around an
    // obstacle or an action of the attack turn runs.
    if (cAICharStChaseEnemy::ChaseStep())
        return true;
    cAIChar* ai = GetAI();
    sWalkCharControl* control = GetControl();
    auto* troll = dynamic_cast<cAITrollBig*>(ai);
    sideTimer += ai ? ai->GetStep() : 0.0f;
    // A new side is picked when the period has run out: 0 stands, 1 goes right, 2 goes left.
    // Without a troll behind the state it stands.
    if (sideTimer > sidePeriod) {
        sideTimer = 0.0f;
        side = troll ? troll->FindFreeDirection(200.0f, side) : 0;
    }
    bool failed = false;
    switch (side) {
    case 0: PlayCombatIdle(); break;
    case 1:
        // Tested at each step and not just when the side is picked, because something may come
        // into the way in between.
        if (IsRightClear(200.0f)) {
            if (control)
                control->Str = 0.7f;
        } else {
            failed = true;
        }
        break;
    case 2:
        if (IsLeftClear(200.0f)) {
            if (control)
                control->Str = -0.7f;
        } else {
            failed = true;
        }
        break;
    default: break;
    }
    if (failed) {
        side = 0;
        // Starts the timer part of the way, so a blocked troll looks for a new side sooner: if
        // sidePeriod were 3, it would wait 0.5 to 1 instead of 3.
        sideTimer = RandRange(2.0f, 2.5f);
        PlayCombatIdle();
    }
    return true;
}

void cAICharStChaseTrollBig::PlayCombatIdle() {
    auto* troll = dynamic_cast<cAITrollBig*>(GetAI());
    // Half of the calls do nothing, and a carrying troll keeps its carrying animation.
    if ((Rand() & 1) != 0 || (troll && troll->IsCarrying()))
        return;
    if (sWalkCharControl* control = GetControl())
        control->Str = 0.0f;
    const char* running = EnemyChannel0(GetEntity());
    // Either idle may play on to its end; starting the other would cut it short.
    if (EnemyNameIs(running, "RelaxCombat") || EnemyNameIs(running, "RelaxCombat0"))
        return;
    PlayOn(GetEntity(), (Rand() & 1) ? "RelaxCombat0" : "RelaxCombat", false, 1.0f);
}

void cAICharStChaseTrollBig::KeepDistance() {
    // After backing into something the troll holds for a little over 1 before the base class
    // controls the distance again.
    if (backingPause) {
        backingPauseTimer += GetAI() ? GetAI()->GetStep() : 0.0f;
        if (backingPauseTimer > 1.0f) {
            backingPause = false;
            backingPauseTimer = 0.0f;
        }
        return;
    }
    sWalkCharControl* control = GetControl();
    // The check applies only to full backward walking, where the way behind must be clear for 300
    // units.
    if (control && control->Walk == -1.0f && !IsBackClear(300.0f)) {
        control->Walk = 0.0f;
        backingPause = true;
        return;
    }
    cAICharStChaseEnemy::KeepDistance();
}

cAICharStGoToTrollBig::cAICharStGoToTrollBig(cEntity* entity, cAIComponent* creator, const stGoToParams& params)
    : cAICharStGoToEnemy(entity, creator, params) {
    // Sets m_goToTurn, which the next line passes on, so the two calls must stay in this order.
    UpdateTurnSpeed(params.fSpeed);
    SetTurnSpeed(m_goToTurn);
}

// A walk speed up to 0.5 turns at 2.5, a faster one at 3.0: 0.5 itself still counts as slow.
void cAICharStGoToTrollBig::UpdateTurnSpeed(float walk) { m_goToTurn = walk <= 0.5f ? 2.5f : 3.0f; }

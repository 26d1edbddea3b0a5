// The giant spider (see AISpiderGiant.h): activation, the attack choice with
// the catch and the spit, the air spit, dodges, the crazy and ridden rules,
// the strafing chase and the do-action tests.
#include "AI/Specific/AISpiderGiant.h"

#include "AI/AIManagers.h"
#include "AI/AIWorldManagers.h"
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIObject/AILineChecks.h"
#include "AI/Generic/AIState.h"
#include "AI/Generic/AITeam.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActCtrl.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
#include "Global/Sched/SchedFunctor.h"
#include "Global/Sched/SchedFunctorManager.h"
#include "Global/Script/ScriptHooks.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

// These two are backing storage for the script variables below, so their values can change without
// an assignment in this code. The limit is a point in world time, not a duration.
int g_minigameActive = 0;
float g_minigameNoAttackLimit = 0.0f;
// The string is split after \xF1 because a hex escape takes in as many hex digits as follow, and
// the next letter, "a", is one.
cIGvar IsSpiderMinigameActiveGvar("IsSpiderMinigameActive", &g_minigameActive, 0,
                                  "Indicamos si Kestrel esta en el juego de la telara\xF1"
                                  "a");
cFGvar SpiderMinigameNoAttackLimitGvar("SpiderMinigameNoAttackLimit", &g_minigameNoAttackLimit, 0,
                                       "Tiempo hasta el que las ara\xF1"
                                       "as no pueden atacar una vez comenzado el minijuego de tela de ara\xF1"
                                       "a");

// Nothing sets it: a spit whose script never ended it would stop every spider.
bool g_spitLock = false;

// Keys into the statistics manager, which is one shared instance: a spit or catch by one spider
// delays those of the others.
constexpr const char* kLastSpit = "SpiderLastSpitAttack";
constexpr const char* kLastCatch = "SpiderLastCatchAttack";

bool Is(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}
// Looks for a substring, so "Spit" matches both "SpitInit" and "AirSpitEnd".
bool Contains(const char* text, const char* part) {
    return text && part && std::strstr(text, part) != nullptr;
}

bool Playing(const char* running, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (Is(running, n))
            return true;
    return false;
}

// Turns a missing controller or action into an empty string, so callers can compare without a null
// test.
const char* Channel0(const cEntity* e) {
    const cActCtrl* ctrl = GetEntityActCtrl(e);
    const char* n = ctrl ? ctrl->GetChannelActionName(0) : nullptr;
    return n ? n : "";
}

// Null while no such state is found; the attack writers below then leave everything unchanged.
cAICharStChaseDoActionEnt* ChaseDoActionOf(cAIComponent* ai) {
    return dynamic_cast<cAICharStChaseDoActionEnt*>(
        ai ? ai->FindSubComponent("CHASE DO ACTION ENT ENEMY CHAR STATE", false, 15) : nullptr);
}

// Also accepts the descriptions of the general enemy chase, so a request for that one yields the
// spider's chase as well.
bool IsChaseDesc(const char* desc) {
    return AIDescEquals(desc, "CHASE SPIDERGIANT STATE CHAR") || cAICharStChaseEnemy::IsClassDesc(desc);
}

bool IsDoActionDesc(const char* desc) {
    return AIDescEquals(desc, "DO ACTION ENT SPIDER GIANT") || cAICharDoActionEntEnemy::IsClassDesc(desc);
}

// Some member of "ENEMIES" plays, on channel 0, an action whose name contains the text.
bool IsEnemyPlayingAction(const char* part) {
    if (!cAITeamList::Exists())
        return false;
    std::vector<cAIInfoMemberTeam*> members;
    cAITeamList::GetInstance()->GetMetaTeamMembers("ENEMIES", &members);
    for (cAIInfoMemberTeam* m : members)
        if (m && Contains(Channel0(m->GetEntity()), part))
            return true;
    return false;
}

// True for a ride on whichever enemy, while IsRidden asks about this spider alone.
bool PlayerRidesEnemy() {
    return cAIStatisticsManager::GetInstance()->GetMountedEntity() != nullptr;
}

float MaxLife(const cEntity* e) {
    return float(EnemyLifePercent(e, 100.0f));
}

// The lock is a global of this module and would otherwise carry over from one team manager to the
// next.
void ClearSpitLockOnNewTeamManager() {
    g_spitLock = false;
}

} // namespace

bool cAISpiderGiant::IsSpitLocked() {
    return g_spitLock;
}
void cAISpiderGiant::SetSpitLock(bool on) {
    g_spitLock = on;
}

void InstallSpiderGiantHooks() {
    static bool installed = false;
    // The static flag keeps a second call from adding the hook twice.
    if (!installed)
        AddAITeamManagerCreateHook(&ClearSpitLockOnNewTeamManager);
    installed = true;
}

// The spider ------------------------------------------------------------------------------------------

cAISpiderGiant::cAISpiderGiant(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    // A single space means that no attack is chosen. EvaluateAttackChoice compares with exactly
    // this text, so an empty string wouldn't do.
    GetDoActionParams()->action = " ";
    // A name here also switches on the air attack branch in the do-action's CanDoAction.
    extraAttackAction = "AirSpitInit";
    obstaclePeriod = 0.5f;
    sideStepDistance = 400.0f;
}

cAISpiderGiant::~cAISpiderGiant() {
    // OnEndSpit schedules a call that holds a bare pointer to this spider; removing it here keeps
    // it from firing on a deleted object.
    if (CSchedFunctorManager* sched = CSchedFunctorManager::PeekInstance())
        sched->RemoveTarget(this);
}

// Also serves as the key for RandomNoRepeat, so spiders with the same behaviour name use the same
// key.
const char* cAISpiderGiant::Kind() const {
    const cAIBehaviour* b = GetBehaviour();
    return b ? b->GetName() : "";
}

bool cAISpiderGiant::IsRidden() const {
    cEntity* mounted = cAIStatisticsManager::GetInstance()->GetMountedEntity();
    return mounted && mounted == GetEntity();
}

bool cAISpiderGiant::OnActivate() {
    // Calls the activation of cAICharSpec by name rather than that of cAIEnemy, then starts the
    // spider's own chase.
    if (!cAICharSpec::OnActivate())
        return false;
    if (!bIsAttacking)
        StartChase();
    // A fresh spider waits the full spacing before its first spit or catch.
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    stats->SetTimeStamp(kLastSpit);
    stats->SetTimeStamp(kLastCatch);
    return true;
}

// Lets the base start its chase first, as a gate, then puts the spider's own chase state in place
// with a random reach and speed.
bool cAISpiderGiant::StartChase() {
    if (!cAIEnemy::StartChase())
        return false;
    cEntity* target = GetTargetEntity();
    if (!target)
        return false;
    // The low 15 bits of the draw become a fraction from 0 to 1, so the reach lies between 1000
    // and 1300: a draw of 16384 gives about 1150.
    const float reach = 1000.0f + 300.0f * (float(Rand() & 0x7FFF) / 32767.0f);
    const float speed = (Rand() & 1) ? 1.0f : 0.5f;
    stChaseParams p;
    p.Set(target, 500.0f, reach, speed, 3.0f, true);
    const char* desc = "CHASE SPIDERGIANT STATE CHAR";
    cAIComponent* state = CreateState(&desc, &p, this);
    cAIStateController* states = GetStateController();
    if (!state)
        return false;
    // A state the controller didn't take has no owner, so it is deleted here.
    if (!states || !states->ChangeState(state)) {
        delete state;
        return false;
    }
    return true;
}

cAIComponent* cAISpiderGiant::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    // Both states read their parameters through a reference, so a request without them goes to the
    // base. The cast trusts the description: the caller has to pass the struct that belongs to it.
    if (desc && *desc && parameters) {
        if (IsChaseDesc(*desc))
            return new cAICharStChaseSpiderGiant(GetEntity(), owner, *static_cast<const stChaseParams*>(parameters));
        if (IsDoActionDesc(*desc))
            return new cAICharDoActionEntSpiderGiant(GetEntity(), owner,
                                                     *static_cast<const stDoActionParams*>(parameters));
    }
    return cAIEnemy::CreateState(desc, parameters, owner);
}

bool cAISpiderGiant::CanAttackNow() {
    // In the minigame attacks wait for the limit: with a limit of 120, time 118 refuses and time
    // 121 leaves the answer to the base.
    const bool allowed = g_minigameActive == 0 || GetWorldTime() > g_minigameNoAttackLimit;
    return cAIEnemy::CanAttackNow() && allowed;
}

bool cAISpiderGiant::BeginAttackTurn() {
    if (!cAIEnemy::BeginAttackTurn())
        return false;
    return StartChaseDoAction();
}

void cAISpiderGiant::ReactToPreHit(const char* attacker, float time, const V3D& point, int dodgeValue, int extra) {
    // During a spit the warning of a coming hit is dropped, so the base can't answer it with a
    // reaction that breaks the spit.
    if (spitting)
        return;
    cAIEnemy::ReactToPreHit(attacker, time, point, dodgeValue, extra);
}

// The attack choice ------------------------------------------------------------------------------------

void cAISpiderGiant::EvaluateAttackChoice() {
    // Cleared first, so each early return below leaves no decision pending. The steps then are:
    // drop a stale attack, keep a chosen or running one, try the catch, and at last ask for a
    // choice.
    decisionPending = false;
    if (!attackMode)
        return;
    sEnemyDoActionParams* record = GetDoActionParams();
    if (auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15)))
        if (!chase->IsDirectMode())
            record->action = " ";
    // Something other than a space is an attack already chosen and still waiting to be carried
    // out.
    if (!(record->action == " "))
        return;
    const char* running = GetChannel0Action();
    if (Playing(running, {"Attack", "Attack0", "SpitInit", "SpitLoop", "SpitEnd", "BlockAttack", "AirSpitEnd"}) ||
        (extraAttackAction.c_str() && *extraAttackAction.c_str() && Is(running, extraAttackAction.c_str())))
        return;
    // The catch comes first and starts at once, without passing through ChooseNextAction.
    if (CanCatch()) {
        StartCatch();
        return;
    }
    if (IsBlocking())
        return;
    decisionPending = true;
    // ChooseNextAction reads this as a choice of melee: true with a teammate in the path,
    // otherwise by a coin flip. The long attack is thus left for half of the cases with a free
    // path.
    playerNotCovering = IsPathBlockedByTeammate() || (Rand() & 1) != 0;
}

// CanSpit has to be asked just here, where a yes is acted on, because it marks the spider as
// spitting.
void cAISpiderGiant::ChooseNextAction() {
    if (CanSpit())
        SetupSpitAttack();
    else if (playerNotCovering)
        StartMeleeAttack();
    else
        StartLongAttack();
}

// Refuses during a whip action, a block, craziness, a ride, the minigame or stamina use, then
// checks the shared spacing and flips a coin. A yes sets spitting, which turns off ReactToPreHit
// until EndSpit.
bool cAISpiderGiant::CanSpit() {
    if (IsEnemyPlayingAction("Whip") || IsBlocking() || bIsCrazy || g_spitLock || PlayerRidesEnemy() ||
        g_minigameActive == 1 || AIGvarInt("IsKestrelUsingStamina", 0) == 1)
        return false;
    const float since = GetWorldTime() - cAIStatisticsManager::GetInstance()->GetTimeStamp(kLastSpit);
    if (!(since > GetEnemyParam("MinTimeBetweenSpitAttacks")))
        return false;
    // A lost flip leaves the time stamp alone, so the next decision may try again.
    if ((Rand() & 1) == 0)
        return false;
    spitting = true;
    return true;
}

// Puts an attack into two places that have to agree: the running state's parameters, and the
// spider's own record, which EvaluateAttackChoice reads to see whether an attack is chosen.
// Without a running state neither is touched.
void cAISpiderGiant::WriteAttack(const char* action, float minimum, float maximum, bool melee) {
    cAICharStChaseDoActionEnt* state = ChaseDoActionOf(this);
    if (!state)
        return;
    stChaseDoActionParams record;
    // Reads the current parameters first, so fields not set below, such as the target, keep their
    // values.
    state->GetParams(&record);
    record.fActMinDist = minimum;
    record.fActMaxDist = maximum;
    record.fActMinVert = 0.0f;
    record.fActMaxVert = 0.0f;
    record.fMinDist = minimum;
    record.fMaxDist = maximum;
    record.bCheckWay = melee ? 1 : 0;
    record.sAction = action;
    record.bActionStopped = false;
    state->SetParams(record);
    sEnemyDoActionParams* own = GetDoActionParams();
    own->action = action;
    own->minDistance = minimum;
    own->distance = maximum;
}

void cAISpiderGiant::SetupSpitAttack() {
    WriteAttack("SpitInit", 400.0f, 600.0f, false);
}

void cAISpiderGiant::StartMeleeAttack() {
    if (!ChaseDoActionOf(this) || IsBlocking())
        return;
    // The draw is kept for the no-repeat memory; there is one bite either way.
    RandomNoRepeat(0, 1, Kind());
    // The ranges overlap on purpose of choice, not of distance: the bite covers 0 to 400, the long
    // attack 300 to 600 and the spit 400 to 600.
    WriteAttack("Attack", 0.0f, 400.0f, true);
}

void cAISpiderGiant::StartLongAttack() {
    if (!ChaseDoActionOf(this))
        return;
    RandomNoRepeat(0, 1, Kind());
    WriteAttack("Attack0", 300.0f, 600.0f, true);
}

// Swaps the pending attack for the air spit, with a reach of 1000 both along the ground and
// upwards and no check of the way.
bool cAISpiderGiant::TrySpecialAttack() {
    cAICharStChaseDoActionEnt* state = ChaseDoActionOf(this);
    if (!state)
        return false;
    stChaseDoActionParams held;
    state->GetParams(&held);
    stChaseDoActionParams copy = held;
    copy.fActMinDist = 0.0f;
    copy.fActMaxDist = 1000.0f;
    copy.fMinDist = 0.0f;
    copy.fMaxDist = 1000.0f;
    copy.fActMinVert = 0.0f;
    copy.fActMaxVert = 1000.0f;
    copy.bCheckWay = 0;
    copy.sAction = "AirSpitInit";
    copy.bActionStopped = false;
    // Equal records mean the air spit is already pending; false then tells the caller that nothing
    // changed.
    if (copy == held)
        return false;
    state->SetParams(copy);
    sEnemyDoActionParams* own = GetDoActionParams();
    own->action = "AirSpitInit";
    own->minDistance = 0.0f;
    own->distance = 1000.0f;
    return true;
}

// Casts three parallel rays of 600 along the facing direction, one from the centre and one from
// 150 to either side. An entity other than the player on one of them blocks the attack; a hit that
// names no entity doesn't.
bool cAISpiderGiant::IsLongAttackBlocked() {
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return false;
    const float a = WrapAngle(w->GetAngles().y);
    const V3D f(-std::sin(a), 0.0f, -std::cos(a));
    const V3D n = f.Normalized();
    // A quarter turn of the facing direction on the floor plane: yaw 0 faces (0,0,-1), which gives
    // (-150,0,0) here.
    const V3D side = V3D(n.z, n.y, -n.x) * 150.0f;
    const V3D origin = EnemyEntityPosition(w);
    cEntity* player = GetPlayerEntity();
    for (const V3D& start : {origin, origin + side, origin - side}) {
        V3D point, normal;
        cEntity* hit = nullptr;
        if (AITraceWithWorldFlags(true, false, w, 16, start, start + f * 600.0f, &point, &hit, true, &normal, 0) &&
            hit && hit != player)
            return true;
    }
    return false;
}

// The catch ----------------------------------------------------------------------------------------------

bool cAISpiderGiant::CanCatch() {
    cWalkCharEntity* self = GetWalkChar();
    cEntity* player = GetPlayerEntity();
    const auto* playerWalker = dynamic_cast<const cWalkCharEntity*>(player);
    if (!self || !player || AIGvarInt("VialProtection", 0) == 1 || bIsCrazy || IsBlocking())
        return false;
    // Below 5 percent of full life there is no catch: with 1000 that is under 50.
    if ((playerWalker && playerWalker->IsFalling()) || float(self->GetLife()) < MaxLife(self) * 0.05f)
        return false;
    if (cAITeamManager::GetInstance()->IsStopped() || g_minigameActive == 1 || PlayerRidesEnemy())
        return false;
    if (!IsInViewAngleXZ(player, 0.78f) || AIGvarInt("IsKestrelUsingStamina", 0) == 1 || IsSyncBlockWindowOpen())
        return false;
    // Squared distance: 90000 stands for 300 units.
    if ((EnemyEntityPosition(player) - EnemyEntityPosition(self)).LengthSq() > 90000.0f)
        return false;
    const char* running = GetChannel0Action();
    // Covers this spider's own spit or hard hit as well as a spit, in the air or not, by a member
    // of the enemy team.
    if (Contains(running, "Spit") || Contains(running, "HitHard") || IsEnemyPlayingAction("Spit"))
        return false;
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    if (!(GetWorldTime() - stats->GetTimeStamp(kLastCatch) > GetEnemyParam("MinTimeBetweenCatchAttacks")))
        return false;
    // A yes uses up the spacing for all spiders, so the caller has to follow it with StartCatch
    // and not use this as a mere query.
    stats->SetTimeStamp(kLastCatch);
    return true;
}

void cAISpiderGiant::StartCatch() {
    cWalkCharEntity* self = GetWalkChar();
    if (!self)
        return;
    // Both sides are made each other's target before the catch action starts. If the player isn't
    // found by name, just the spider's target is set.
    self->SetTargetEntity("Kestrel");
    cWorld* world = GetWorld();
    if (auto* player = dynamic_cast<cWalkCharEntity*>(world ? world->FindEntity("Kestrel") : nullptr))
        player->SetTargetEntity(self->GetName());
    if (cActCtrl* ctrl = self->GetActCtrl())
        ctrl->PlayAction("WhipSgCatchedInit", false, 1.0f);
}

// Defence, damage and death ---------------------------------------------------------------------------------

bool cAISpiderGiant::OnChaseThink(cAIComponent* state) {
    auto* chase = dynamic_cast<cAICharStChase*>(state);
    if (!state)
        return false;
    stChaseParams p;
    if (chase)
        chase->GetParams(&p);
    const cWalkCharEntity* w = GetWalkChar();
    if (!chase || !w || IsBlocking() || IsPlayerSyncing() || !candidate || bIsAttacking || !chase->IsDirectMode())
        return true;
    // Dodges when the chase target has come closer than the spider's own radius, but not in the
    // first 0.7 s of the chase.
    if (!p.pTarget || !(GetDistanceTo(p.pTarget) < w->GetRadius()) || !(chase->GetTimeInState() > 0.7f))
        return true;
    cEntity* player = GetPlayerEntity();
    // The sector tells Dodge where the threat stands; without a player it is taken to be in front.
    Dodge(player ? GetSectorOfPoint(EnemyEntityPosition(player)) : AI_SECTOR_FRONT, 0.0f, 1);
    return false;
}

bool cAISpiderGiant::Dodge(int sector, float time, int dodgeValue) {
    (void)time;
    // A dodge or long attack that is already playing is left to finish.
    if (Playing(GetChannel0Action(), {"DodgeBack", "DodgeLeft", "DodgeRight", "Attack0"}))
        return false;
    // The base picks the side from the threat's sector; a result other than right, left or back
    // means no dodge.
    switch (MoveForHitReaction(300.0f, sector, dodgeValue)) {
    case AI_SIDE_RIGHT:
        return PlayAction("DodgeRight");
    case AI_SIDE_LEFT:
        return PlayAction("DodgeLeft");
    case AI_SIDE_BACK:
        return PlayAction("DodgeBack");
    default:
        return false;
    }
}

void cAISpiderGiant::OnChaseDoActionThink(cAIComponent* state) {
    cAIEnemy::OnChaseDoActionThink(state);
    auto* doAction = dynamic_cast<cAICharStChaseDoActionEnt*>(state);
    const cWalkCharEntity* w = GetWalkChar();
    cEntity* player = GetPlayerEntity();
    if (!doAction || !w || !player || !candidate)
        return;
    stChaseDoActionParams p;
    doAction->GetParams(&p);
    // Goes on just while the long attack is the pending one and neither it nor a ground spit is
    // playing yet.
    if (!Is(p.sAction.c_str(), "Attack0") ||
        Playing(GetChannel0Action(), {"Attack0", "SpitInit", "SpitLoop", "SpitEnd"}))
        return;
    // The player has come too close for the long attack, whose range starts at 300, so the bite is
    // played directly.
    if (GetDistanceTo(player) < w->GetRadius() && doAction->GetTimeInState() > 0.7f)
        PlayAction("Attack");
}

bool cAISpiderGiant::PlayHitReaction(int direction, int strength) {
    // These two strengths get no reaction, ridden or not.
    if (strength == -1 || strength == -2)
        return false;
    // Under a rider the direction is ignored: strength 1 plays the soft reaction and other
    // strengths the medium one.
    if (IsRidden())
        return PlayAction(strength == 1 ? "WhipSgRideHitSoft" : "WhipSgRideHitMed");
    return cAIEnemy::PlayHitReaction(direction, strength);
}

void cAISpiderGiant::OnDamage(int damage, const char* attacker) {
    cAIEnemy::OnDamage(damage, attacker);
    cWalkCharEntity* w = GetWalkChar();
    // Damage of type "Crystal" still counts in the base call above but can't make the spider
    // crazy.
    if (!w || Is(w->GetHitRecord().Type.c_str(), "Crystal"))
        return;
    // The parameter is a percentage: 30 on a full life of 500 puts the limit at 150, so 149 passes
    // and 150 doesn't.
    const float threshold = GetEnemyParam("CrazyThresholdPercent") * 0.01f;
    if (PlayerRidesEnemy() || !(float(w->GetLife()) < MaxLife(w) * threshold))
        return;
    const cActCtrl* ctrl = w->GetActCtrl();
    // Craziness also waits until the spider's actions have no master and the tutorial variable has
    // reached 2.
    if ((ctrl && ctrl->GetMaster()) || iCrazyState == 0 || AIGvarInt("RideTutorialPassed", 0) < 2)
        return;
    StartSpecialStateFor(GetEnemyParam("TimeCrazyByPlayer"), 0);
}

// Clears the spider's own flag and the lock shared by all spiders together, so the reactions to
// coming hits work again.
void cAISpiderGiant::EndSpit() {
    spitting = false;
    g_spitLock = false;
}

void cAISpiderGiant::OnDeath(const char* attacker) {
    // Ended before either way of dying, so the shared lock can't outlast this spider.
    if (spitting)
        EndSpit();
    // A ridden spider dies with its own action and skips the base's OnDeath.
    if (IsRidden()) {
        Die(attacker, "WhipSgRideHitDeath");
        return;
    }
    cAIEnemy::OnDeath(attacker);
}

void cAISpiderGiant::FairyAttack(int ignored) {
    cAIEnemy::FairyAttack(ignored);
    if (spitting)
        EndSpit();
}

// Script methods ------------------------------------------------------------------------------------------------

int cAISpiderGiant::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    // A name listed here also needs a branch below: the last else handles whatever is left, so a
    // new name without one would run the recovery from the catch.
    static const char* const kOwn[] = {"CreateHitWindow", "OnPrepareSpit", "OnEndSpit", "OnCrazyEnd",
                                       "RecoverFromCatch"};
    bool own = false;
    for (const char* n : kOwn)
        own = own || Is(name, n);
    if (!own)
        return cAIEnemy::CallFunction(name, args, state);
    if (!args)
        return 1;
    // The spider's own methods take no arguments; a call with some goes to the base instead.
    if (!cScriptArgs(args).Match(""))
        return cAIEnemy::CallFunction(name, args, state);
    if (Is(name, "CreateHitWindow")) {
        hitPauseStamp = GetWorldTime();
    } else if (Is(name, "OnPrepareSpit")) {
        // The spacing between spits runs from this script call, not from the moment the spit was
        // chosen.
        cAIStatisticsManager::GetInstance()->SetTimeStamp(kLastSpit);
    } else if (Is(name, "OnEndSpit")) {
        EndSpit();
        // Holds the next attack request back until the minigame's limit: limit 120 at time 112
        // gives 8 s, and a limit already past gives 0.
        const float delay = std::fmax(g_minigameNoAttackLimit - GetWorldTime(), 0.0f);
        CSchedFunctorManager::GetInstance()->AddFunctor(
            new CSchedFunctor0<cAISpiderGiant, bool>(this, &cAISpiderGiant::RequestAttack, "Unknown"), delay, false,
            false);
    } else if (Is(name, "OnCrazyEnd")) {
        RaiseLifeToPercent(this, GetEnemyParam("AfterCrazyRestorePercent"));
    } else {
        // The special state ends before life is raised.
        SetSpecialState(false, 0);
        RaiseLifeToPercent(this, GetEnemyParam("AfterCatchRestorePercent"));
    }
    return 0;
}

// The chase ------------------------------------------------------------------------------------------------------

void cAICharStChaseSpiderGiant::ChooseStrafeSide() {
    auto* specialised = dynamic_cast<cAICharSpec*>(GetAI());
    if (!specialised) {
        strafeSide = SIDE_NONE;
        return;
    }
    // Asks for the side opposite to the last one, or right if there was none, with 400 of room. An
    // answer that is neither left nor right means no strafing for now.
    strafeSide = specialised->FindFreeDirection(400.0f, strafeSide == SIDE_RIGHT ? SIDE_LEFT : SIDE_RIGHT);
    if (strafeSide != SIDE_RIGHT && strafeSide != SIDE_LEFT)
        strafeSide = SIDE_NONE;
}

// Runs the base chase first and then overwrites its sideways control, where 1 is right and -1 is
// left. The order matters, because the base step would otherwise have the last word.
bool cAICharStChaseSpiderGiant::ChaseStep() {
    cAICharStChase::ChaseStep();
    sWalkCharControl* control = GetControl();
    cAIChar* ai = GetAI();
    if (!control || !ai)
        return true;
    // While a do-action is active the spider holds its line.
    if (ai->FindSubComponent("DO ACTION ENT CHAR", false, AI_STATUS_ACTIVE)) {
        control->Str = 0.0f;
        return true;
    }
    // This is a different member from strafeSide below; when it isn't 0, the control stays as the
    // base step left it.
    if (m_strafeSide != 0)
        return true;
    if (IsTurnInPlaceAnim(Channel0(GetEntity()))) {
        control->Str = 0.0f;
        return true;
    }
    strafeTimer += ai->GetStep();
    if (strafeTimer > strafePeriod) {
        strafeTimer = 0.0f;
        ChooseStrafeSide();
    }
    if (strafeSide == SIDE_NONE)
        return true;
    const bool right = strafeSide == SIDE_RIGHT;
    // The side is tested again at each step. When it is blocked, a new side is picked at once and
    // the timer restarts, but the new direction is applied from the next step on.
    if (right ? IsRightClear(400.0f) : IsLeftClear(400.0f)) {
        control->Str = right ? 1.0f : -1.0f;
    } else {
        strafeTimer = 0.0f;
        ChooseStrafeSide();
    }
    return true;
}

// The do-action -----------------------------------------------------------------------------------------------------

bool cAICharDoActionEntSpiderGiant::CanDoAction() {
    // The base is asked first in each case; the spider's rules below can turn its answer into
    // false but not into true.
    const bool answer = cAICharDoActionEntEnemy::CanDoAction();
    auto* spider = dynamic_cast<cAISpiderGiant*>(GetEntity() ? GetEntity()->GetAIChar() : nullptr);
    if (!spider)
        return answer;
    stDoActionParams p;
    GetParams(&p);
    const char* air = spider->extraAttackAction.c_str();
    if (air && *air) {
        auto* w = dynamic_cast<cWithLifeEntity*>(GetEntity());
        char key[160];
        // The key holds the action class name, so spiders of one class share the spacing between
        // air attacks.
        std::snprintf(key, sizeof key, "LastAirAttack%s", w && w->GetActClassName() ? w->GetActClassName() : "");
        cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
        const float now = GetWorldTime();
        if (Is(p.sAction.c_str(), air)) {
            // With the air attack itself pending, each check renews the stamp, so the spacing
            // counts from the last of them.
            stats->SetTimeStamp(key);
        } else if (now - stats->GetTimeStamp(key) > spider->GetEnemyParam("MinTimeBetweenAirAttacks")) {
            const V3D gap = EnemyEntityPosition(p.pTarget) - EnemyEntityPosition(GetEntity());
            const float ratio = stats->GetRecentRatio(float(int(spider->GetEnemyParam("CheckPlayerJumpTime"))));
            // 2250000 is 1500 squared, measured on the floor plane so that a jump doesn't add to
            // the distance. The parameter is a percentage: 40 asks for a ratio above 0.4.
            if (p.pTarget && gap.x * gap.x + gap.z * gap.z < 2250000.0f &&
                ratio > spider->GetEnemyParam("PlayerJumpRatioToAttack") * 0.01f) {
                stats->SetTimeStamp(key);
                spider->PlayAction(air);
                // The air attack is already playing, so the pending action must not start as well.
                return false;
            }
        }
    }
    if (Is(p.sAction.c_str(), "Attack0") && spider->IsLongAttackBlocked()) {
        // A blocked long attack is given up as if it had been made: the time is stamped, the count
        // cleared and the spider taken off the team manager's attackers.
        spider->fLastAttackTimeStamp = GetWorldTime();
        spider->attackCount = 0;
        cAITeamManager::GetInstance()->RemoveAttacker(spider);
        return false;
    }
    return answer;
}

/*
 * Runs an enemy on its own clock: each step adds to its age, which first sends a warning to script
 * and later plays the death action. Attack turns go through BeginAttackTurn into a chase-and-act
 * state; ChooseAttack fills that state's record with a strike or a catch, and CanDoAction tests
 * the catch once more before it plays. An assigned smart object blocks chases, turns, attack
 * choices and catches until it is cleared. Two clocks are shared by the whole group rather than
 * kept per corpse: the static coffin time and the catch stamp in the statistics manager.
 */
#include "AI/Specific/AICreepingCorpse.h"

#include "AI/AIWorldManagers.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIState.h"
#include "AI/Generic/SmartObject.h"
#include "AI/Generic/SmartObjectManager.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Global/Math/Random.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstring>

// World time of the last coffin trip that really started. One value serves all corpses, so a
// corpse that sets off holds back the others for "TimeBetweenCoffinCheck".
float cAICreepingCorpse::s_lastCoffinTime = 0.0f;

namespace {

constexpr const char* kLastCatch = "LastCreepingAttack";
constexpr const char* kChaseDoAction = "CHASE DO ACTION ENT ENEMY CHAR STATE";

// A missing character, action control, channel or action counts as not locked.
bool ActionLocked(const cWalkCharEntity* w) {
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    const cActChannel* ch = ctrl ? ctrl->GetChannel(0) : nullptr;
    return ch && ch->action && ch->action->NonInterruptible;
}

// The player's position, false without a player.
bool PlayerPosition(V3D* out) {
    cEntity* player = cAICharSpec::GetPlayerEntity();
    if (!player)
        return false;
    player->GetPosition(out);
    return true;
}

bool PlayerInAir() {
    const cWalkCharEntity* p = GetPlayerWalkChar();
    return p && p->IsFalling();
}

} // namespace

cAICreepingCorpse::cAICreepingCorpse(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    // The reset hook is a static function, so it is registered once, by the first corpse built,
    // and not once per corpse.
    static bool installed = false;
    if (!installed) {
        installed = true;
        AddAIStatsResetHook(AI_STATS_RESET_KINDS, &cAICreepingCorpse::ResetStatics);
    }
    // Maps 0..32767 onto -5..+5 seconds. With a life time of 30, a corpse starting at -5 reaches
    // it after 35 seconds and one starting at +5 after 25.
    age = -5.0f + 10.0f * (float(Rand() & 0x7FFF) / 32767.0f);
    // A single space is the mark for "no action chosen"; EvaluateAttackChoice compares against
    // exactly this string.
    GetDoActionParams()->action = " ";
    bInvulnerableToFairy = true;
    bInvulnerableToBerserkFairy = false;
    if (cWalkCharEntity* w = GetWalkChar())
        w->SetMoveCollisionFlags(0x4FA, 0x20);
}

cAICreepingCorpse::~cAICreepingCorpse() { EnemyRemoveScheduledCalls(this); }

void cAICreepingCorpse::ResetStatics() { s_lastCoffinTime = 0.0f; }

// Names outside the list go to the base class. A listed name with null args returns 1 and runs
// nothing; listed names take no arguments, so any other signature is also passed to the base. Only
// "CanCatch" pushes a result.
int cAICreepingCorpse::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    static const char* const kMethods[] = {"OnAfterCatch", "CancelSmartObjectAtAll", "ResetCatchTimeStamp",
                                           "CanCatch"};
    bool known = false;
    for (const char* m : kMethods)
        known = known || EnemyNameIs(name, m);
    if (!known)
        return cAIEnemy::CallFunction(name, args, state);
    if (!args)
        return 1;
    if (!cScriptArgs(args).Match(""))
        return cAIEnemy::CallFunction(name, args, state);
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    // Restarts the catch spacing for the whole group and gives up this corpse's place as attacker;
    // "ResetCatchTimeStamp" does only the first half.
    if (EnemyNameIs(name, "OnAfterCatch")) {
        stats->SetTimeStamp(kLastCatch);
        cAITeamManager::GetInstance()->ReleaseAttacker(this);
    } else if (EnemyNameIs(name, "CancelSmartObjectAtAll")) {
        ClearAssignment();
    } else if (EnemyNameIs(name, "ResetCatchTimeStamp")) {
        stats->SetTimeStamp(kLastCatch);
    } else {
        return ScriptPushResults(state, "b", CanCatch() ? 1 : 0);
    }
    return 0;
}

// Calls cAIChar's version by name, so an override in cAIEnemy would be bypassed. The chase starts
// only after a successful activation and when no attack is already running.
bool cAICreepingCorpse::OnActivate() {
    const bool activated = cAIChar::OnActivate();
    if (activated && !bIsAttacking)
        StartChase();
    return activated;
}

cAIComponent* cAICreepingCorpse::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    // The parameters are cast without a type check: the caller must pass the struct that belongs
    // to the description. Null parameters fall through to the base class.
    if (desc && *desc && parameters) {
        if (cAICharDoActionEntCreepingCorpse::IsClassDesc(*desc))
            return new cAICharDoActionEntCreepingCorpse(GetEntity(), owner,
                                                        *static_cast<const stDoActionParams*>(parameters));
        if (cAICharStChaseCreepingCorpse::IsClassDesc(*desc))
            return new cAICharStChaseCreepingCorpse(GetEntity(), owner,
                                                    *static_cast<const stChaseParams*>(parameters));
    }
    return cAIEnemy::CreateState(desc, parameters, owner);
}

// The base call comes before the target lookup and can refuse the chase. A corpse with an assigned
// smart object never gets that far, so a trip to a coffin is not replaced by a chase.
bool cAICreepingCorpse::StartChase() {
    if (GetAssignedSmartData() || !cAIEnemy::StartChase())
        return false;
    cEntity* target = GetTargetEntity();
    if (!target)
        return false;
    stChaseParams p;
    p.Set(target, 200.0f, 600.0f, 1.0f, 3.0f, true);
    return EnterRequestedState(cAICharStChaseCreepingCorpse::kDesc, &p);
}

bool cAICreepingCorpse::CanEngage() {
    // The hit pause stands for the chase cooldown: no new turn right after a hit.
    return !GetAssignedSmartData() && cAIEnemy::CanEngage() && TwoSecondsSinceStamp();
}

// CheckCoffin is more than a test: when it returns true the corpse has already entered the state
// that leads to the coffin, so the attack turn has to be dropped here. A dying corpse takes no new
// turns.
bool cAICreepingCorpse::BeginAttackTurn() {
    if (GetAssignedSmartData() || dying || CheckCoffin())
        return false;
    if (!cAIEnemy::BeginAttackTurn())
        return false;
    return StartChaseDoAction();
}

// Catching --------------------------------------------------------------------------------------------

bool cAICreepingCorpse::CatchTimeAllows() {
    // The comparison is strict: with a stamp at 100 and a minimum of 5, a catch is refused at 105
    // and allowed at 106.
    const float since = GetWorldTime() - cAIStatisticsManager::GetInstance()->GetTimeStamp(kLastCatch);
    return GetEnemyParam("MinTimeBetweenCatch") < since;
}

// The wider of the two catch tests, used while choosing an attack: it asks whether walking up for
// a catch makes sense. CanCatch is the closer one and also looks at the player's protection, a
// running attack and hit reactions.
bool cAICreepingCorpse::CanApproachForCatch() {
    const cWalkCharEntity* w = GetWalkChar();
    V3D player, self;
    if (!w || !PlayerPosition(&player))
        return false;
    w->GetPosition(&self);
    const V3D d = player - self;
    // Compares squares, 600 * 600, to avoid a root. Written as a negated "less than", it also
    // refuses a distance that is not a number.
    if (!(d.x * d.x + d.y * d.y + d.z * d.z < 360000.0f))
        return false;
    return !cAITeamManager::GetInstance()->IsStopped() && !PlayerInAir() &&
           !EnemyNameContains(GetChannel0Action(), "Death") && !dying && AIGvarInt("IsKestrelUsingStamina", 0) == 0 &&
           w->GetLife() > 0 && !GetAssignedSmartData() && !ActionLocked(w) && CatchTimeAllows();
}

// Decides whether a catch may happen right now. Scripts ask it through CallFunction, and
// CanDoAction asks it before the catch action is played.
bool cAICreepingCorpse::CanCatch() {
    const cWalkCharEntity* w = GetWalkChar();
    V3D player, self;
    // Without a player there is nobody to catch.
    if (!w || !PlayerPosition(&player))
        return false;
    if (AIGvarInt("VialProtection", 0) == 1 || IsPlayerInDeadlyAttack())
        return false;
    w->GetPosition(&self);
    const V3D d = player - self;
    // The limit is 300 * 300: an offset of (200, 0, 200) gives 80000 and passes, while (300, 0, 0)
    // gives exactly 90000 and is refused.
    if (!(d.x * d.x + d.y * d.y + d.z * d.z < 90000.0f))
        return false;
    const char* running = GetChannel0Action();
    return !cAITeamManager::GetInstance()->IsStopped() && !PlayerInAir() && !IsAttacking() &&
           !EnemyNameContains(running, "Death") && !EnemyNameContains(running, "Hit") && w->GetLife() > 0 && !dying &&
           AIGvarInt("IsKestrelUsingStamina", 0) == 0 && !GetAssignedSmartData() && CatchTimeAllows();
}

// The attack choice ------------------------------------------------------------------------------------

void cAICreepingCorpse::EvaluateAttackChoice() {
    // Cleared first, so both early exits leave no decision pending. After that a blocked line to
    // the target wipes the chosen action, and a blank action asks for a new decision. Without a
    // chase state the stored action is judged as it stands.
    decisionPending = false;
    if (GetAssignedSmartData() || !attackMode)
        return;
    sEnemyDoActionParams* record = GetDoActionParams();
    auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15));
    if (chase && !chase->IsLineClear())
        record->action = " ";
    if (record->action == " ")
        decisionPending = true;
}

void cAICreepingCorpse::ChooseAttack() {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return;
    // Starts from a copy of the state's present parameters, changes it through the row and applies
    // it again, so the row only has to describe what this attack sets.
    stChaseDoActionParams record;
    state->GetParams(&record);
    sEnemyAttackRow row;
    row.action = "Attack";
    row.minimum = 0.0f;
    row.maximum = 200.0f;
    row.setVertical = false;
    row.setApproach = false;
    // The catch shrinks the action's maximum from 200 to 50 and gives the chase a range of its
    // own, 0 to 200. This choice can be made from almost 600 units away, which is why CanDoAction
    // tests again on arrival.
    if (CanApproachForCatch()) {
        row.action = "WhipCoCatchedInit";
        row.maximum = 50.0f;
        row.chaseMinimum = 0.0f;
        row.chaseMaximum = 200.0f;
    }
    EnemyAttackRow(&record, row);
    EnemyApplyRecord(this, state, record);
}

// Applies the current record again unchanged: cover does not make this enemy pick another action.
void cAICreepingCorpse::ChooseAttackAgainstCover() {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return;
    stChaseDoActionParams record;
    state->GetParams(&record);
    EnemyApplyRecord(this, state, record);
}

// Life time and coffins --------------------------------------------------------------------------------

void cAICreepingCorpse::SetStep(float step) {
    cAIEnemy::SetStep(step);
    age += step;
    const float lifeTime = GetEnemyParam("LifeTime");
    cWalkCharEntity* w = GetWalkChar();
    // With "LifeTime" 30 and "FXBeforeDeathAdvise" 5 the warning is due once the age passes 25. A
    // running attack delays it, and the script gets the time really left: 2 seconds if the attack
    // ends at age 28.
    if (!IsAttacking() && lifeTime - GetEnemyParam("FXBeforeDeathAdvise") < age && !dying) {
        cPy_Function advise;
        if (advise.SetFunc("CreepingCorpse.FXBeforeDeathAdvise")) {
            advise.PushObject(GetEntity());
            advise.PushFloat(lifeTime - age);
            advise.Call(true);
        }
        // Set even when the script function does not exist. It keeps the warning from repeating,
        // and from now on it blocks attack turns, both catch tests and coffin trips.
        dying = true;
    }
    const char* running = GetChannel0Action();
    // The name tests keep "DeathTime" from being restarted on every step and let a running catch
    // finish first; the death then follows on a later step.
    if (lifeTime < age && w && w->GetLife() > 0 && !EnemyNameContains(running, "Death") &&
        !EnemyNameContains(running, "Catch"))
        PlayAction("DeathTime");
    CheckCoffin();
}

bool cAICreepingCorpse::CheckCoffin() {
    if (GetAssignedSmartData() || dying)
        return false;
    // The cheap time test stands before the search. As the time moves only when a trip starts,
    // once the interval is over every step of every eligible corpse searches until one finds a
    // coffin.
    return GetEnemyParam("TimeBetweenCoffinCheck") < GetWorldTime() - s_lastCoffinTime && GoToCoffin();
}

bool cAICreepingCorpse::GoToCoffin() {
    CSmartData* data =
        CSmartObjectManager::GetInstance()->FindNearestSmartData(this, "creepingcoffin", 0.0f, 1500.0f, true, false);
    CSmartObject* object = data ? data->oSmartObject : nullptr;
    const cWorld* world = GetWorld();
    cEntity* coffin = object && world ? world->FindEntity(object->GetObjectEntityName()) : nullptr;
    // The smart object only names its entity, so the entity itself must be found in the world and
    // be active before anything is claimed.
    if (!coffin || !coffin->IsActive())
        return false;
    object->SetOwner(nullptr);
    object->SetOwner(GetEntity());
    // The assignment is made before the state change, because the other entry points look at it to
    // leave the corpse alone during the trip.
    cBaseScriptType* assigned = data;
    AccessObject("oAssignedSmartData", &assigned, true);
    sEnemyDoActionParams* record = GetDoActionParams();
    record->minDistance = 0.0f;
    record->distance = 200.0f;
    record->action = "JumpInside";
    record->target = coffin->GetName();
    record->value1 = 1.0f;
    record->flag = 0;
    // Takes the corpse out of the attack round; with attackMode off EvaluateAttackChoice returns
    // early and does not replace "JumpInside".
    candidate = false;
    attackMode = false;
    stChaseDoActionParams p;
    p.Set(coffin, 0.0f, 200.0f, 0.0f, 200.0f, 1.0f, record->value2 > 0.0f ? record->value2 : kChaseDoActionTurn,
          "JumpInside", false, record->angle, record->mode, "", false, 0.0f, 0.0f);
    const char* desc = kChaseDoAction;
    cAIStateController* states = GetStateController();
    cAIComponent* state = states ? RequestComponent(&desc, &p) : nullptr;
    // A state the controller did not accept still belongs to this method and is deleted here;
    // deleting null does nothing. The assignment and the coffin's owner are then undone, or the
    // coffin would stay claimed by a corpse that is not coming.
    if (!state || !states->ChangeState(state)) {
        delete state;
        ClearAssignment();
        object->SetOwner(nullptr);
        return false;
    }
    // Stamped only on success, so a failed try does not use up the group's interval.
    s_lastCoffinTime = GetWorldTime();
    return true;
}

// Ends the use of a smart object and puts the corpse back to work: it chases inside its own
// trigger area, and outside it walks back if returnToAreaOnTimeout is set.
void cAICreepingCorpse::ReleaseSmartData() {
    if (GetAssignedSmartData()) {
        // The object has to be fetched before ClearAssignment drops the link to it, and the link
        // has to be gone before StartChase below, which refuses while one is assigned.
        if (auto* object = dynamic_cast<CSmartObject*>(AssignedObject())) {
            object->SetPicked(false);
            object->SetOwner(nullptr);
        }
        ClearAssignment();
    }
    cAITeamManager::GetInstance()->RemoveAttacker(this);
    if (IsInOwnTriggerArea())
        StartChase();
    else if (returnToAreaOnTimeout)
        SetAreaState(AREA_RETURN);
}

// Hit reactions ----------------------------------------------------------------------------------------

bool cAICreepingCorpse::PlayHitReaction(int direction, int strength) {
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return false;
    // The animation named by the hit outranks the strength: the three generic names set level 1 to
    // 3, and another name the action class knows is played directly. Only otherwise does strength
    // count, where -1 means no reaction, 4 is treated as 3 and 5 throws the corpse up.
    const char* name = w->GetHitRecord().ReactionAnim.c_str();
    int level = strength;
    if (EnemyNameIs(name, "HitSoft")) {
        level = 1;
    } else if (EnemyNameIs(name, "HitMed")) {
        level = 2;
    } else if (EnemyNameIs(name, "HitHard")) {
        level = 3;
    } else {
        const cActClass* cls = w->GetActClass();
        if (name && *name && cls && cls->FindAction(name))
            return PlayAction(name);
        if (level == -1)
            return false;
        if (level == 4)
            level = 3;
    }
    PlayAction("Relax");
    if (level == 5)
        return DoRandomActionVariant("HitUp");
    static const char* const kTable[4][3] = {{"HitSoftFront", "HitMedFront", "HitHardFront"},
                                             {"HitSoftBack", "HitMedBack", "HitHardBack"},
                                             {"HitSoftLeft", "HitMedLeft", "HitHardLeft"},
                                             {"HitSoftRight", "HitMedRight", "HitHardRight"}};
    // Values outside the table count as handled, with only "Relax" played. Inside it, direction 1
    // and level 2 read kTable[1][1], "HitMedBack".
    if (direction < 0 || direction > 3 || level < 1 || level > 3)
        return true;
    return DoRandomActionVariant(kTable[direction][level - 1]);
}

// The chase --------------------------------------------------------------------------------------------

float cAICharStChaseCreepingCorpse::GetShirkCheckDistance() const {
    const cEntity* entity = m_owner;
    if (entity) {
        V3D from;
        entity->GetPosition(&from);
        const V3D& point = GetObjective();
        // A target point that is not finite never reaches the line test; it falls back to the base
        // distance, as does a blocked line.
        if (std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z) &&
            !WorldLine3DTest(from, point, nullptr, nullptr, AIEntityMoveMask(entity)))
            return 100000.0f;
    }
    return cAICharStChaseEnemy::GetShirkCheckDistance();
}

// The base step goes first and ends the method if it handled the step. Otherwise a new side is
// drawn each strafePeriod, and the corpse either strafes or stands in its combat pose.
bool cAICharStChaseCreepingCorpse::ChaseStep() {
    if (cAICharStChaseEnemy::ChaseStep())
        return true;
    strafeTimer += Step();
    if (strafeTimer > strafePeriod) {
        strafeTimer = 0.0f;
        ChooseStrafeSide();
    }
    if (strafeSide == AI_SIDE_RIGHT || strafeSide == AI_SIDE_LEFT) {
        if (EnemyTryStrafe(this, strafeSide, 200.0f))
            return true;
        strafeSide = AI_SIDE_NONE;
        // A blocked strafe starts the timer part way: with a period of 1 second the next draw
        // comes within about half a second instead of a full one.
        strafeTimer = RandRange(0.5f, 1.0f);
        PlayRelaxCombat();
    } else if (strafeSide == AI_SIDE_NONE) {
        PlayRelaxCombat();
    }
    return true;
}

void cAICharStChaseCreepingCorpse::ChooseStrafeSide() {
    auto* specialised = dynamic_cast<cAICharSpec*>(GetAI());
    // Half of the draws choose standing still. The other half ask for a free side and pass in the
    // current one.
    if ((Rand() & 1) == 0 && specialised)
        strafeSide = specialised->FindFreeDirection(200.0f, strafeSide);
    else
        strafeSide = AI_SIDE_NONE;
}

void cAICharStChaseCreepingCorpse::PlayRelaxCombat() {
    // Zeroed on every call, before the pose test, so it also happens when "RelaxCombat" is already
    // playing and the method returns early.
    if (sWalkCharControl* control = GetControl())
        control->Str = 0.0f;
    cWalkCharEntity* w = dynamic_cast<cWalkCharEntity*>(GetEntity());
    if (!w || !w->GetActCtrl() || EnemyNameIs(EnemyChannel0(w), "RelaxCombat"))
        return;
    EnemyPlayIdlePose(this, "RelaxCombat");
}

// The do-action ----------------------------------------------------------------------------------------

bool cAICharDoActionEntCreepingCorpse::CanDoAction() {
    if (!cAICharDoActionEnt::CanDoAction())
        return false;
    auto* corpse = dynamic_cast<cAICreepingCorpse*>(Enemy());
    // A catch chosen from afar may have become impossible by now. Changing the action in place
    // lets the turn go on as a strike, and returning here, like "JumpInside" below, skips the
    // enemy class's own check.
    if (m_params.sAction == "WhipCoCatchedInit" && corpse && !corpse->CanCatch()) {
        m_params.sAction = "Attack";
        return true;
    }
    if (m_params.sAction == "JumpInside")
        return true;
    return cAICharDoActionEntEnemy::CanDoAction();
}

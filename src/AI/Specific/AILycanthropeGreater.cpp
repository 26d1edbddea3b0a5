/*
 * Drives a pack enemy that chases and strafes around the player, picks attacks by whether the pack
 * has him surrounded, and can be sent by script to a point to play an action. EvaluateAttackChoice
 * marks a decision as due, and the choosing methods then lay a row of name and distances over the
 * record of the chase-and-attack state. The surround result and the preferred strafe side are
 * static, so the pack shares them. A scripted walk blocks attacks from GoAndAction until
 * ClearGoAndAction, which runs on a failure or once the action's length has passed. The chase
 * state at the end does the strafing, after the base step.
 */
#include "AI/Specific/AILycanthropeGreater.h"

#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AICharStGoTo.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIObject/AIGeometry.h"
#include "AI/Generic/AITeam.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
#include "Global/Sched/SchedFunctor.h"
#include "Global/Sched/SchedFunctorManager.h"
#include "Global/Script/ScriptHooks.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstring>
#include <vector>

// These three belong to the class, not to one enemy: a side picked or a surround result computed
// by one member is what the next member sees.
int cAILycanthropeGreater::s_preferredSide = 2;
bool cAILycanthropeGreater::s_surrounded = false;
int cAILycanthropeGreater::s_computations = 0;

namespace {

// Gives the members of the ENEMIES team with this behaviour, or an empty list while no team list
// exists. The pointers are borrowed and must not be deleted.
std::vector<cAI*> Pack() {
    cAIEntityList list;
    if (cAITeamList::Exists())
        cAITeamList::GetInstance()->GetMembersByBehaviour("ENEMIES", "LycanthropeGreater", &list, false);
    return list.ais;
}

const cWithLifeEntity* LifeOf(const cAI* ai) {
    return ai ? dynamic_cast<const cWithLifeEntity*>(ai->GetEntity()) : nullptr;
}

// Sets name and distance bounds and turns setApproach off; all else keeps the defaults of the row
// type. Callers that need other vertical rules change the returned row before writing it.
sEnemyAttackRow Row(const char* action, float minimum, float maximum) {
    sEnemyAttackRow row;
    row.action = action;
    row.minimum = minimum;
    row.maximum = maximum;
    row.setApproach = false;
    return row;
}

} // namespace

// The enemy ------------------------------------------------------------------------------------------

cAILycanthropeGreater::cAILycanthropeGreater(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    // A single blank means that no attack is set. EvaluateAttackChoice compares with exactly this
    // string, so an empty one would not do.
    GetDoActionParams()->action = " ";
    extraAttackAction = "AttackAir";
    // Each new member restarts the shared period, so the pack goes on using the last surround
    // result until kSurroundPeriod has passed from here.
    cAIStatisticsManager::GetInstance()->SetTimeStamp(kSurroundStamp);
}

// A walk-and-action's clearing may still be due: no call stays aimed at a
// lycanthrope that is gone.
cAILycanthropeGreater::~cAILycanthropeGreater() { EnemyRemoveScheduledCalls(this); }

bool cAILycanthropeGreater::OnActivate() {
    if (!cAICharSpec::OnActivate())
        return false;
    // The result of StartChase is not looked at: activation succeeds even if there is no target to
    // chase yet.
    if (!bIsAttacking)
        StartChase();
    return true;
}

cAIComponent* cAILycanthropeGreater::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    // The description decides which type the untyped parameters are cast to, so a caller must pass
    // the struct that belongs to it. A null or any other description goes to the base class.
    if (desc && *desc && parameters) {
        if (cAICharStChaseLycanthropeGreater::IsClassDesc(*desc))
            return new cAICharStChaseLycanthropeGreater(GetEntity(), owner,
                                                        *static_cast<const stChaseParams*>(parameters));
        if (cAICharDoActionEntLycanthropeGreater::IsClassDesc(*desc))
            return new cAICharDoActionEntLycanthropeGreater(GetEntity(), owner,
                                                            *static_cast<const stDoActionParams*>(parameters));
    }
    return cAIEnemy::CreateState(desc, parameters, owner);
}

bool cAILycanthropeGreater::StartChase() {
    if (!cAIEnemy::StartChase())
        return false;
    cEntity* target = GetTargetEntity();
    if (!target)
        return false;
    stChaseParams p;
    // Chases between 600 units and an outer distance drawn from 900 to 1250, so members keep
    // different distances. The mask leaves 0 to 32767: a draw of 16384 gives about 900 + 175 =
    // 1075.
    p.Set(target, 600.0f, 900.0f + 350.0f * (float(Rand() & 0x7FFF) / 32767.0f), 1.0f, 3.0f, true);
    const char* desc = cAICharStChaseLycanthropeGreater::kDesc;
    cAIComponent* state = CreateState(&desc, &p, this);
    cAIStateController* states = GetStateController();
    if (!state)
        return false;
    // The new state belongs to this method until the controller accepts it. If there is no
    // controller or it refuses, the state has to be deleted here or it would leak.
    if (!states || !states->ChangeState(state)) {
        delete state;
        return false;
    }
    return true;
}

// The base class must grant the turn first; without that the chase-and-attack state is not
// started.
bool cAILycanthropeGreater::BeginAttackTurn() { return cAIEnemy::BeginAttackTurn() && StartChaseDoAction(); }

// A scripted walk keeps the enemy out of the attack turns until ClearGoAndAction resets the flag.
bool cAILycanthropeGreater::CanAttackNow() { return !goAndActionActive && cAIEnemy::CanAttackNow(); }

// The surround test ------------------------------------------------------------------------------------

bool cAILycanthropeGreater::IsPlayerSurrounded() {
    // The first member to ask after the period has run out computes the answer, and the others
    // reuse it until the next period. The cost of the hull and line tests is thus paid once for
    // the whole pack.
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    if (GetWorldTime() - stats->GetTimeStamp(kSurroundStamp) > kSurroundPeriod) {
        stats->SetTimeStamp(kSurroundStamp);
        s_surrounded = ComputeSurround();
    }
    return s_surrounded;
}

// Builds a convex hull on the ground plane from the pack and the walls near the player and tests
// whether he stands inside it. A pack of one or two never surrounds him, whatever the walls.
bool cAILycanthropeGreater::ComputeSurround() {
    ++s_computations;
    const std::vector<cAI*> pack = Pack();
    cEntity* player = GetPlayerEntity();
    if (pack.size() <= 2 || !player)
        return false;
    std::vector<V3D> points;
    // Only enabled members with an entity add a point, so there may be fewer points than the pack
    // has members.
    for (cAI* ai : pack)
        if (ai->IsEnabled() && ai->GetEntity()) {
            V3D at;
            ai->GetEntity()->GetPosition(&at);
            points.push_back(at);
        }
    V3D p;
    player->GetPosition(&p);
    const cObjEntity* body = dynamic_cast<const cObjEntity*>(player);
    const float yaw = WrapAngle(body ? body->GetAngles().y : 0.0f);
    const float s = std::sin(yaw), c = std::cos(yaw);
    // Four directions at right angles, turned with the player: at yaw 0 they are -z, -x, +x and
    // +z. A hit within 500 units adds a point to the hull, so a wall can close a side on which no
    // enemy stands.
    const V3D probes[] = {V3D(-s, 0.0f, -c), V3D(-c, 0.0f, s), V3D(c, 0.0f, -s), V3D(s, 0.0f, c)};
    for (const V3D& d : probes) {
        V3D hit;
        sWorldLineHit info;
        if (AILineCheckForEntity(player, p, p + d * 500.0f, &hit, &info))
            points.push_back(hit);
    }
    // Fewer than three points make no hull: nothing surrounds the player then.
    if (points.size() < 3)
        return false;
    std::vector<AISegment> edges;
    AIConvexHullEdgesXZ(points, &edges, true);
    return !edges.empty() && AIIsPointInsideEdges(p, edges);
}

// The attack choice ------------------------------------------------------------------------------------

cEntity* cAILycanthropeGreater::GetAttackTarget(void* parameters) {
    cEntity* target = cAIEnemy::GetAttackTarget(parameters);
    // The caller must pass an sEnemyDoActionParams here, as the cast does not check it. value1 is
    // halved while the player is surrounded.
    if (target && parameters)
        static_cast<sEnemyDoActionParams*>(parameters)->value1 = IsPlayerSurrounded() ? 0.5f : 1.0f;
    return target;
}

void cAILycanthropeGreater::EvaluateAttackChoice() {
    decisionPending = false;
    if (!attackMode)
        return;
    sEnemyDoActionParams* record = GetDoActionParams();
    auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15));
    // A chase whose line is blocked gives up the waiting attack, which lets a new choice through
    // the test below.
    if (chase && !chase->IsLineClear())
        record->action = " ";
    // No decision is made while an attack is waiting in the record or one is playing. The extra
    // attack is compared by its full name, the ordinary ones by the word "Attack" in theirs.
    const char* running = GetChannel0Action();
    if (!(record->action == " ") || EnemyNameContains(running, "Attack") || EnemyNameIs(running, "BlockBreaker") ||
        (extraAttackAction.c_str() && EnemyNameIs(running, extraAttackAction.c_str())))
        return;
    decisionPending = true;
    playerNotCovering = true;
    // The player counts as covering once his block time passes the enemy's reaction time; up to
    // that moment the flag stays true.
    if (cAIStatisticsManager::GetInstance()->blockTime > GetEnemyParam("ReactTimeIfPlayerCovering"))
        playerNotCovering = false;
}

void cAILycanthropeGreater::WriteRow(const sEnemyAttackRow& row) {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return;
    stChaseDoActionParams record;
    // Reads the record, lays the row over it and applies it, so the fields that a row does not
    // cover keep their present values.
    state->GetParams(&record);
    EnemyAttackRow(&record, row);
    EnemyApplyRecord(this, state, record);
}

void cAILycanthropeGreater::ChooseAttack() {
    if (!EnemyChaseDoAction(this))
        return;
    // The surround test goes first, so a surrounded player gets the short slap (0 to 150 units)
    // even from a raging enemy.
    if (IsPlayerSurrounded()) {
        WriteRow(Row("AttackSlap", 0.0f, 150.0f));
        return;
    }
    // IsRaging stands before the draw on purpose of order: its script effect starts at the first
    // check below the threshold, whatever the draw says. On a remainder of 0 the enemy falls
    // through to the ordinary attacks.
    if (IsRaging() && Rand() % 3 != 0) {
        RageAttack();
        return;
    }
    const bool second = RandomNoRepeat(0, 2, EnemyBehaviourKey(this)) == 1;
    WriteRow(second ? Row("Attack0", 50.0f, 350.0f) : Row("Attack", 50.0f, 250.0f));
}

void cAILycanthropeGreater::RageAttack() {
    // While blocking no row is written, and since ChooseAttack returns after this call, the old
    // record stays in place.
    if (!EnemyChaseDoAction(this) || IsBlocking())
        return;
    WriteRow((Rand() % 2) ? Row("RunAttack", 200.0f, 500.0f) : Row("Attack1", 0.0f, 200.0f));
}

bool cAILycanthropeGreater::IsRaging() {
    cWalkCharEntity* w = GetWalkChar();
    // The answer follows the current life, so an enemy healed above the threshold stops raging. A
    // missing walk character counts as not raging.
    if (!w || !(float(w->GetLife()) < EnemyLifeShare(w, GetEnemyParam("RageThresholdPercent"))))
        return false;
    // The flag is set before the script call and lets the effect start once, even though the rage
    // may end and come back.
    if (!rageStarted) {
        rageStarted = true;
        EnemyCallScript("LycanthropeGreater.OnStartRageFX", w->GetName());
    }
    return true;
}

void cAILycanthropeGreater::ChooseAttackAgainstCover() {
    if (!EnemyChaseDoAction(this))
        return;
    RandomNoRepeat(0, 1, EnemyBehaviourKey(this));
    sEnemyAttackRow row = Row("BlockBreaker", 0.0f, 200.0f);
    // Turning setVertical off marks the row as one that brings no vertical limits of its own.
    row.setVertical = false;
    WriteRow(row);
}

bool cAILycanthropeGreater::CounterGauntletAttacks() {
    // Gives false, without touching the record, when there is no state for it, an attack is
    // running or the team is stopped. True means the row was handed over.
    if (!EnemyChaseDoAction(this) || IsAttacking() || cAITeamManager::GetInstance()->IsStopped())
        return false;
    sEnemyAttackRow row = Row("Attack2", 0.0f, 900.0f);
    row.setVertical = false;
    WriteRow(row);
    return true;
}

bool cAILycanthropeGreater::TrySpecialAttack() {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return false;
    stChaseDoActionParams record;
    state->GetParams(&record);
    sEnemyAttackRow row = Row("AttackAir", 0.0f, 400.0f);
    // An air attack has to reach up, so the height limit is raised to 500 units. The answer is
    // that of EnemyApplyIfChanged, not a plain true as in CounterGauntletAttacks.
    row.maximumVertical = 500.0f;
    EnemyAttackRow(&record, row);
    return EnemyApplyIfChanged(this, record);
}

bool cAILycanthropeGreater::OnChaseThink(cAIComponent* state) {
    if (!state || cAITeamManager::GetInstance()->IsStopped())
        return false;
    auto* chase = dynamic_cast<cAICharStChase*>(state);
    cEntity* player = GetPlayerEntity();
    if (chase && player) {
        stChaseParams p;
        chase->GetParams(&p);
        // A chase slowed below speed 1 is set back to 1 once the enemy neither blocks nor has the
        // player surrounded. The distances are carried over, so the outer one drawn in StartChase
        // survives.
        if (p.fSpeed < 1.0f && !IsBlocking() && !IsPlayerSurrounded()) {
            stChaseParams again;
            again.Set(player, p.fMinDist, p.fMaxDist, 1.0f, 3.0f, true);
            chase->SetParams(again);
        }
    }
    return cAIEnemy::OnChaseThink(state);
}

// Hits, craziness and death ------------------------------------------------------------------------------

bool cAILycanthropeGreater::Dodge(int sector, float time, int dodgeValue) {
    (void)time;
    const char* running = GetChannel0Action();
    // A running dodge or attack is not cut short by another dodge.
    if (EnemyNameIs(running, "DodgeBack") || EnemyNameIs(running, "DodgeLeft") || EnemyNameIs(running, "DodgeRight") ||
        EnemyNameContains(running, "Attack"))
        return false;
    const char* dodge = nullptr;
    // The hit sector is turned into a side to move to, with 300 units as the distance. If no side
    // comes back, no dodge is played and the caller gets false.
    switch (MoveForHitReaction(300.0f, sector, dodgeValue)) {
    case AI_SIDE_RIGHT: dodge = "DodgeRight"; break;
    case AI_SIDE_LEFT: dodge = "DodgeLeft"; break;
    case AI_SIDE_BACK: dodge = "DodgeBack"; break;
    default: return false;
    }
    cWalkCharEntity* w = GetWalkChar();
    return w && w->GetActCtrl() && w->GetActCtrl()->PlayAction(dodge, false, 1.0f);
}

void cAILycanthropeGreater::OnDamage(int damage, const char* attacker) {
    cWalkCharEntity* w = GetWalkChar();
    // Hits of type "Crystal" skip the whole question of craziness and go straight to the common
    // handling.
    if (!w || EnemyNameIs(w->GetHitRecord().Type.c_str(), "Crystal")) {
        cAIEnemy::OnDamage(damage, attacker);
        return;
    }
    cWorld* world = GetWorld();
    cEntity* from = world && attacker ? world->FindEntity(attacker) : nullptr;
    cEntity* player = GetPlayerEntity();
    // The attacker is found by name. When no such entity is in the world, the handling ends here,
    // before cAIEnemy::OnDamage.
    if (!from)
        return;
    // A character of another side than the player's makes it no crazier.
    if (dynamic_cast<const cWalkCharEntity*>(from) && from != player &&
        !(player && from->GetGroupIndex() == player->GetGroupIndex()))
        return;
    // The common handling applies while someone is mounted, while this enemy is already crazy by
    // the player, or when it cannot go crazy. crazyByPlayer thus stops a second start until
    // OnCrazyEnd or RecoverFromCatch clears it.
    if (cAIStatisticsManager::GetInstance()->GetMountedEntity() || crazyByPlayer || !CanGoCrazy(0)) {
        cAIEnemy::OnDamage(damage, attacker);
        return;
    }
    // Below the threshold the hit turns into craziness instead of common damage: life is lifted
    // back to the threshold, the flag is set and the timed special state begins.
    // cAIEnemy::OnDamage is not called for this hit.
    if (float(w->GetLife()) < EnemyLifeShare(w, GetEnemyParam("CrazyThresholdPercent"))) {
        RaiseLifeToPercent(this, GetEnemyParam("CrazyThresholdPercent"));
        crazyByPlayer = true;
        StartSpecialStateFor(GetEnemyParam("TimeCrazyByPlayer"), 0);
        return;
    }
    cAIEnemy::OnDamage(damage, attacker);
}

void cAILycanthropeGreater::OnDeath(const char* attacker) {
    const std::vector<cAI*> pack = Pack();
    const int threshold = cAIAttackParamsTable::GetInstance()->GetBigGroupThreshold(this);
    bool self = false;
    for (cAI* ai : pack)
        self = self || ai == this;
    // The dying one counts among the pack even when its team has let it go already.
    const int count = int(pack.size()) + (self ? 0 : 1);
    // Compares the number left after this death with the threshold. With a threshold of 3 and four
    // in the pack, three remain and shout. The test is for equality, so a later death that leaves
    // two does not set it off again.
    if (count - 1 == threshold) {
        int index = 0;
        for (cAI* ai : pack) {
            const cWithLifeEntity* life = LifeOf(ai);
            // The index rises only for living members, so the scripts get 0, 1, 2 without gaps and
            // the dying one takes no number.
            if (life && life->GetLife() > 0)
                EnemyCallScript("LycanthropeGreater.ScheduleShout", life->GetName(), index++);
        }
    }
    cAIEnemy::OnDeath(attacker);
}

// Script methods and the walk-and-action ----------------------------------------------------------------

int cAILycanthropeGreater::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    const bool goAndAction = EnemyNameIs(name, "GoAndAction");
    if (!goAndAction && !EnemyNameIs(name, "DoShout") && !EnemyNameIs(name, "OnCrazyEnd") &&
        !EnemyNameIs(name, "RecoverFromCatch"))
        return cAIEnemy::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    // GoAndAction takes six numbers, a string and a number; the other three take nothing.
    // Arguments of another shape are passed on to the base class, which may know a method of the
    // same name.
    if (!in.Match(goAndAction ? "ffffffsf" : ""))
        return cAIEnemy::CallFunction(name, args, state);
    if (EnemyNameIs(name, "DoShout")) {
        if (CanEngage() && !IsBlocking())
            PlayAction("Shout");
    } else if (EnemyNameIs(name, "OnCrazyEnd") || EnemyNameIs(name, "RecoverFromCatch")) {
        const bool recover = EnemyNameIs(name, "RecoverFromCatch");
        // After a catch the special state has to be ended here, and a different percentage is used
        // to restore life. Both paths clear crazyByPlayer, so the enemy can go crazy again.
        if (recover)
            SetSpecialState(false, 0);
        RaiseLifeToPercent(this, GetEnemyParam(recover ? "AfterCatchRestorePercent" : "AfterCrazyRestorePercent"));
        crazyByPlayer = false;
    } else {
        float v[6] = {0, 0, 0, 0, 0, 0};
        float after = 0.0f;
        // Read wider than kept, so that a longer name is known to be cut.
        char action[512] = {0};
        bool read = true;
        // Arguments are read in order, three for the point, three for the angles, then the name
        // and the last flag. After the first failure the && stops further reading and nothing is
        // carried out.
        for (float& f : v)
            read = read && in.ReadFloat(&f);
        read = read && in.ReadString(action, sizeof(action)) && in.ReadFloat(&after);
        if (!read)
            return 0;
        for (float f : v)
            if (!EnemyFiniteArgument(this, name, f))
                return 0;
        // The kept size includes the closing zero, so a name of exactly GO_ACTION_NAME_SIZE
        // characters is already one too long and loses its last character.
        if (std::strlen(action) >= GO_ACTION_NAME_SIZE) {
            action[GO_ACTION_NAME_SIZE - 1] = 0;
            DebugPrintf("WARNING : %s: GoAndAction cut its action name to \"%s\"\n", GetEntity()->GetName(), action);
        }
        // Converting NaN or infinity to int is undefined, so the finite test must come first. The
        // value is truncated: 1.9 counts as 1, 0.9 does not.
        const bool afterFacing = std::isfinite(after) && int(after) == 1;
        GoAndAction(V3D(v[0], v[1], v[2]), V3D(v[3], v[4], v[5]), action, afterFacing);
    }
    return 0;
}

void cAILycanthropeGreater::GoAndAction(const V3D& point, const V3D& angles, const char* action, bool afterFacing) {
    cWalkCharEntity* w = GetWalkChar();
    V3D destination = point;
    // The point from the script is replaced by the floor found there. If the action is locked or
    // no floor is found, the point is used as given.
    if (w && !IsEntityActionLocked()) {
        V3D floor;
        if (AIProbeFloorForEntity(w, point, &floor, w->GetFloorDist(), 5000.0f))
            destination = floor;
    }
    // All this is stored before the state changes, because the events of the walk read it and
    // CanAttackNow must already refuse by then.
    goAndActionPoint = destination;
    goAndActionAngles = angles;
    goAndActionName = action ? action : "";
    actAfterFacing = afterFacing;
    goAndActionActive = true;
    V3D facing;
    V3DRotateEuler(&facing, V3D(0.0f, 0.0f, -1.0f), angles);
    // The walk state takes a point to look at, not angles, so one is placed very far ahead.
    // Stopping 100 units beside the goal then turns the final heading by only 100 / 200000 =
    // 0.0005 radians.
    const V3D face(destination.x + 200000.0f * facing.x, destination.y, destination.z + 200000.0f * facing.z);
    stGoToOrientParams params;
    params.Set(destination, face, 1.0f, true, true);
    const char* desc = "GO TO ORIENT CHAR STATE";
    cAIComponent* state = RequestComponent(&desc, &params);
    cAIStateController* controller = GetStateController();
    if (state && controller && controller->ChangeState(state))
        return;
    // A state that the controller did not take is still owned here; deleting null does nothing.
    // Clearing afterwards lets the enemy attack again.
    delete state;
    DebugPrintf("WARNING : %s: GoAndAction found no way to its point\n", GetEntity() ? GetEntity()->GetName() : "");
    ClearGoAndAction();
}

bool cAILycanthropeGreater::OnChildEvent(int event, cAIComponent* child) {
    const char* desc = "GO TO ORIENT CHAR STATE";
    // Worked out before the base class handles the event, since that may change the flag or the
    // child that is being asked for its description.
    const bool failed = goAndActionActive && child && child->IsThisYourDesc(&desc) &&
                        (event == EVENT_FAILED || event == EVENT_OBJECTIVE_NOT_FOUND);
    const bool answer = cAIEnemy::OnChildEvent(event, child);
    // Last: giving the attack place back may replace the state the child belongs to.
    if (failed)
        ClearGoAndAction();
    return answer;
}

void cAILycanthropeGreater::OnSmartDataReached(int event) {
    cAIEnemy::OnSmartDataReached(event);
    if (!goAndActionActive)
        return;
    // Without actAfterFacing the enemy is set to the exact point and angles on arrival and acts at
    // once. With it, arrival does nothing and the action waits for EVENT_COMPLETED.
    if (event == EVENT_OBJECTIVE_REACHED) {
        if (!actAfterFacing) {
            if (cWalkCharEntity* w = GetWalkChar())
                GetAIPlacementHook()(w, goAndActionPoint, &goAndActionAngles, 0.3f);
            PlayGoAction();
        }
    } else if (event == EVENT_COMPLETED) {
        PlayGoAction();
    }
}

void cAILycanthropeGreater::PlayGoAction() {
    const char* name = goAndActionName.c_str() ? goAndActionName.c_str() : "";
    PlayAction(name);
    cWalkCharEntity* w = GetWalkChar();
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    const cActionMove* move = cls ? cls->FindAction(name) : nullptr;
    // An action that the class does not know has length 0, so the clearing is scheduled without
    // any delay rather than not at all.
    const float length = move && move->AnmTotalTime > 0.0f ? move->AnmTotalTime : 0.0f;
    // Attacks stay blocked for the length of the action. The call holds a bare pointer to this
    // enemy, which is why the destructor removes scheduled calls.
    CSchedFunctorManager::GetInstance()->AddFunctor(
        new CSchedFunctor0<cAILycanthropeGreater>(this, &cAILycanthropeGreater::ClearGoAndAction,
                                                  "cAILycanthropeGreater::ClearGoAndAction"),
        length, false, false);
}

void cAILycanthropeGreater::ClearGoAndAction() {
    goAndActionActive = false;
    actAfterFacing = false;
    goAndActionName = "";
    goAndActionPoint = V3D();
    goAndActionAngles = V3D();
    // Runs after the fields are reset, so anything it starts finds the walk already over.
    LeaveEngagement();
}

// The chase ------------------------------------------------------------------------------------------

bool cAICharStChaseLycanthropeGreater::ChaseStep() {
    // The base step goes first, so that the strafe value written afterwards is the one that stands
    // for this step.
    cAICharStChase::ChaseStep();
    cAIChar* ai = GetAI();
    StrafeStep(ai ? ai->GetStep() : 0.0f);
    return true;
}

void cAICharStChaseLycanthropeGreater::StrafeStep(float dt) {
    sWalkCharControl* control = GetControl();
    cAIChar* ai = GetAI();
    if (!control || !ai)
        return;
    // No sideways movement during an action; the strafe timer stands still as well, since the
    // method returns before adding to it.
    if (ai->FindSubComponent("DO ACTION ENT CHAR", false, AI_STATUS_ACTIVE)) {
        control->Str = 0.0f;
        return;
    }
    // A side set in the base chase has priority, and the control is then left exactly as that step
    // wrote it.
    if (m_strafeSide != 0)
        return;
    const cWalkCharEntity* w = GetWalkChar();
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    const char* running = ctrl && ctrl->GetChannelActionName(0) ? ctrl->GetChannelActionName(0) : "";
    if (m_moveMode == 2 || (IsEndAnim(running) && IsStrafeAnim(running))) {
        control->Str = 0.0f;
        return;
    }
    strafeTimer += dt;
    if (strafeTimer > strafePeriod) {
        strafeTimer = 0.0f;
        ChooseSide();
    }
    // With no side chosen there is nothing to try; the enemy waits until the timer brings the next
    // ChooseSide.
    if (strafeSide != AI_SIDE_RIGHT && strafeSide != AI_SIDE_LEFT)
        return;
    if (EnemyTryStrafe(this, strafeSide, 200.0f))
        return;
    auto* enemy = dynamic_cast<cAIEnemy*>(ai);
    // A blocked member of a big group looks for another side at once and tries it in the same
    // step, without falling back to idling.
    if (enemy && enemy->IsInBigGroup()) {
        strafeTimer = 0.0f;
        ChooseSide();
        EnemyTryStrafe(this, strafeSide, 200.0f);
        return;
    }
    strafeSide = AI_SIDE_NONE;
    // Outside a big group the enemy stops instead. Starting the timer at 2.5 to 3 rather than 0
    // brings the next choice of a side forward by that much.
    strafeTimer = RandRange(2.5f, 3.0f);
    CombatIdle();
}

void cAICharStChaseLycanthropeGreater::ChooseSide() {
    auto* enemy = dynamic_cast<cAIEnemy*>(GetAI());
    if (!enemy)
        return;
    // Outside a big group, a remainder of 0 out of three means standing still for this period;
    // members of a big group go straight to looking for a free side.
    if (!enemy->IsInBigGroup() && Rand() % 3 == 0) {
        strafeSide = AI_SIDE_NONE;
        return;
    }
    // The preferred side is handed to the search. If neither right nor left comes back, the shared
    // preference stays as it was.
    strafeSide = enemy->FindFreeDirection(200.0f, cAILycanthropeGreater::GetPreferredSide());
    // The next one of the pack tries the other side first.
    if (strafeSide == AI_SIDE_RIGHT)
        cAILycanthropeGreater::SetPreferredSide(AI_SIDE_LEFT);
    else if (strafeSide == AI_SIDE_LEFT)
        cAILycanthropeGreater::SetPreferredSide(AI_SIDE_RIGHT);
}

void cAICharStChaseLycanthropeGreater::CombatIdle() {
    if (sWalkCharControl* control = GetControl())
        control->Str = 0.0f;
    // An idle that is already playing is not started again, but the strafe value above is still
    // reset.
    if (EnemyIsCombatIdle(GetEntity()))
        return;
    cWalkCharEntity* w = GetWalkChar();
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    auto* enemy = dynamic_cast<cAIEnemy*>(GetAI());
    if (!ctrl || !enemy)
        return;
    const char* idle = nullptr;
    if (enemy->IsInBigGroup()) {
        idle = (Rand() % 2) == 1 ? "RelaxCombat0" : nullptr;
    } else {
        // Five values for two idles: 0 and 1 play one, while 2 to 4 leave the current action
        // running.
        const int draw = Rand() % 5;
        idle = draw == 0 ? "RelaxCombat" : draw == 1 ? "RelaxCombat1" : nullptr;
    }
    if (idle)
        ctrl->PlayAction(idle, false, 1.0f);
}

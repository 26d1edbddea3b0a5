// The enemy base's attack turn with the team manager and the tests of its
// own action that the team manager and the kinds ask.
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AICharStChaseDoAction.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/TriggerArea.h"
#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AITeamManager.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Actions/ActionTrack.h"
#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// The "DifficultToBlend" segment of the channel-0 action at its current frame.
const cActionTrackSegment* BlendSegment(const cWalkCharEntity* w, bool* hasTrack) {
    *hasTrack = false;
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    const cActChannel* ch = ctrl ? ctrl->GetChannel(0) : nullptr;
    // No action and no track both return null with hasTrack false. A track with no filled segment
    // at this frame also returns null, but with hasTrack true, and CanBlendIntoDefence and
    // IsAttackInterruptible depend on that difference.
    if (!ch || !ch->action)
        return nullptr;
    cTrackContainer& tracks = ch->action->GetTracks();
    if (!tracks.FindTrack("DifficultToBlend"))
        return nullptr;
    *hasTrack = true;
    const cActionTrackSegment* s = GetSegmentAt(&tracks, "DifficultToBlend", float(ctrl->GetFrame(0)));
    return s && !s->bEmpty ? s : nullptr;
}

// The action on channel 0 carries the action data's non-interruptible flag.
bool Channel0ActionLocked(const cWalkCharEntity* w) {
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    const cActChannel* ch = ctrl ? ctrl->GetChannel(0) : nullptr;
    return ch && ch->action && ch->action->NonInterruptible;
}

cAITeamManager* Teams() { return cAITeamManager::GetInstance(); }

} // namespace

// Tests of the enemy's own action -------------------------------------------------------------

bool cAIEnemy::IsAttacking() {
    const char* a = GetChannel0Action();
    // These are parts of names, so actions with a character prefix are found as well, such as a
    // prefixed "AttackBack".
    static const char* const parts[] = {"Attack", "Invoke",   "Spit",   "BlockBreaker", "Charge",
                                        "Combo",  "Kamikaze", "Breath", "DodgeBreaker"};
    for (const char* p : parts)
        if (EnemyNameContains(a, p))
            return true;
    // The extra action must match the whole name, and it is skipped while no name has been set.
    return extraAttackAction.c_str() && *extraAttackAction.c_str() && extraAttackAction == a;
}

// True only inside a filled segment whose Info is something other than "Defense". In a segment
// marked "Attack" this answers true and IsDifficultToBlendAttack false; outside any segment both
// answer false.
bool cAIEnemy::IsDifficultToBlendDefense() {
    bool track = false;
    const cActionTrackSegment* s = BlendSegment(GetWalkChar(), &track);
    return s && !(s->Info == "Defense");
}

bool cAIEnemy::IsDifficultToBlendAttack() {
    bool track = false;
    const cActionTrackSegment* s = BlendSegment(GetWalkChar(), &track);
    return s && !(s->Info == "Attack");
}

bool cAIEnemy::CanBlendIntoDefence() {
    bool track = false;
    BlendSegment(GetWalkChar(), &track);
    // If the action has the track, its current segment decides, so even an attack can be left at
    // the frames where the segment allows it. Without the track, any attack rules the defence out.
    return track ? !IsDifficultToBlendAttack() : !IsAttacking();
}

bool cAIEnemy::IsAttackInterruptible() {
    if (!IsAttacking() || Channel0ActionLocked(GetWalkChar()))
        return false;
    bool track = false;
    BlendSegment(GetWalkChar(), &track);
    // An attack without the track is never interruptible, since nothing marks the frames at which
    // it may be left.
    return track && !IsDifficultToBlendAttack();
}

// The attack turn -------------------------------------------------------------------------------

bool cAIEnemy::CanEngage() {
    // More than a test: when it reaches the last part, it may give up the enemy's assigned smart
    // object, so it should be called only when an attack is really being considered.
    if (!IsEnabled())
        return false;
    if (GetWorldTime() - syncWindowStart < syncWindowLength)
        return false;
    if (Channel0ActionLocked(GetWalkChar()))
        return false;
    if (!candidate || bIsCrazy)
        return false;
    // Outside its area the enemy must have waited two seconds, and the area's timeout must not be
    // zero. Of the other states only AREA_IN passes, so an enemy walking home or already attacking
    // outside is refused.
    if (areaState == AREA_NOT_IN) {
        if (timeInAreaState < 2.0f || (area && area->enemyOutsideTimeout == 0.0f))
            return false;
    } else if (areaState != AREA_IN) {
        return false;
    }
    cEntity* player = RulesPlayer();
    if (!IsPlayerInMyArea() && !(player && AIIsInViewCone(GetEntity(), player, float(M_PI), -1.0f)))
        return false;
    if (!GetAssignedSmartData())
        return true;
    cAIStateController* states = GetStateController();
    cAIComponent* running = states ? states->GetState() : nullptr;
    const char* goToOrient = "GO TO ORIENT CHAR STATE";
    // On its way to a smart object the enemy may engage only if there is no object to fetch or it
    // already has it. The walk is not broken off halfway.
    if (running && running->IsThisYourDesc(&goToOrient)) {
        cBaseScriptType* object = AssignedObject();
        return !object || IsAssignedSmartObjectPicked();
    }
    if (IsPlayingSmartDataAction())
        return false;
    // An object that was assigned but never picked is handed back: unpicked, left without an owner
    // and dropped from the assignment, so it is not kept reserved by an enemy that goes off to
    // fight. A picked one stays with the enemy.
    if (!IsAssignedSmartObjectPicked()) {
        if (cBaseScriptType* object = AssignedObject()) {
            if (AISmartDataHooks().unpick)
                AISmartDataHooks().unpick(object);
            if (AISmartDataHooks().setOwner)
                AISmartDataHooks().setOwner(object, nullptr);
        }
        ClearAssignment();
    }
    return true;
}

bool cAIEnemy::CanAttackNow() {
    // CanEngage comes first, so an unpicked object may be given up even when a later test, such as
    // blocking or dodging, turns the attack down.
    return CanEngage() && cAIAttackParamsTable::GetInstance()->CanAttackAgain(this) && !IsBlocking() &&
           !IsDodging() && !(GetWorldTime() - syncWindowStart < syncWindowLength);
}

void cAIEnemy::ClearChaseAction() {
    if (auto* chase = dynamic_cast<cAICharStChaseDoActionEnt*>(
            FindSubComponent("CHASE DO ACTION ENT CHAR STATE", false, AI_STATUS_ACTIVE | AI_STATUS_IDLE |
                                                                            AI_STATUS_TERMINATE | AI_STATUS_FAILED)))
        chase->SetActionName(" ");
    // The record is blanked along with the state. StartChaseDoAction fills new parameters from the
    // record, so an old name left there could be started again.
    m_doAction.action = " ";
}

// Gives the enemy its turn but starts no state: it blanks the old action and raises attackMode,
// which the area states and IsPlayerInAttackRange read. A blocking or crazy enemy is refused with
// nothing changed.
bool cAIEnemy::BeginAttackTurn() {
    if (IsBlocking() || bIsCrazy)
        return false;
    ClearChaseAction();
    attackMode = true;
    return true;
}

bool cAIEnemy::StartChase() {
    // The turn is given up before the answer is worked out, so attackMode is false even when the
    // method returns false.
    attackMode = false;
    return IsBlocking() || !bIsCrazy;
}

bool cAIEnemy::RestartChase() {
    if (!IsEnabled())
        return false;
    ClearChaseAction();
    attackMode = false;
    return StartChase();
}

void cAIEnemy::OnAttackDone() {
    ClearChaseAction();
    cAITeamManager* teams = Teams();
    // An attack that ends while the manager is stopped or the enemy is crazy does not count
    // towards the manager's tally, though its action is still cleared.
    if (!teams->IsStopped() && !bIsCrazy)
        teams->CountAttack(this);
}

bool cAIEnemy::RequestAttack() {
    // The attack state has to be entered first. If that fails, the enemy is not listed as an
    // attacker and keeps its old attackMode.
    if (!CanEngage() || !StartChaseDoAction())
        return false;
    Teams()->AddAttacker(this);
    attackMode = true;
    return true;
}

bool cAIEnemy::IsInBigGroup() {
    const cAITeam* team = GetTeam();
    return team && team->GetNumMembers() >= cAIAttackParamsTable::GetInstance()->GetBigGroupThreshold(this);
}

// Targets and the chase -------------------------------------------------------------------------

namespace {

bool SameGroup(const cEntity* a, const cEntity* b) { return a && b && a->GetGroupIndex() == b->GetGroupIndex(); }

// The result stays squared, so limits compared with it must be squared too: 90000 stands for 300
// units, and attackRange and attackBackRange are read the same way. Neither entity may be null.
float SquaredDistance(const cEntity* a, const cEntity* b) {
    V3D pa, pb;
    a->GetPosition(&pa);
    b->GetPosition(&pb);
    const V3D d = pa - pb;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

const char* PlayerAction(const cEntity* player) {
    const cWalkCharEntity* w = dynamic_cast<const cWalkCharEntity*>(player);
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    const char* n = ctrl ? ctrl->GetChannelActionName(0) : nullptr;
    // An empty name replaces null, so callers can hand the result straight to strcmp or strstr
    // even when there is no player.
    return n ? n : "";
}

} // namespace

bool cAIEnemy::IsSyncBlockWindowOpen() const { return GetWorldTime() - syncWindowStart < syncWindowLength; }

cEntity* cAIEnemy::GetTargetEntity() {
    cEntity* player = RulesPlayer();
    if (bOnlyAttackPlayer)
        return player;
    if (targetName.c_str() && *targetName.c_str()) {
        cEntity* e = FindUsableEntity(targetName.c_str());
        const cWithLifeEntity* life = dynamic_cast<const cWithLifeEntity*>(e);
        // The named target is checked on every call, so the enemy falls back to the player as soon
        // as that target is dead, gone or in the enemy's own group. The name itself stays stored.
        if (e && life && life->GetLife() > 0 && !SameGroup(e, GetEntity()))
            return e;
    }
    return player;
}

cEntity* cAIEnemy::GetAttackTarget(void* parameters) {
    // The untyped pointer must point to an sEnemyDoActionParams, as the cast does not check it.
    // The record is reset only if a target is found; its distances, mode and flag are left as they
    // were.
    auto* record = static_cast<sEnemyDoActionParams*>(parameters);
    cEntity* target = record ? GetTargetEntity() : nullptr;
    if (!target)
        return nullptr;
    record->value1 = 1.0f;
    record->target = target->GetName();
    record->action = " ";
    record->action2 = "";
    // This is pi/16 radians, or 11.25 degrees.
    record->angle = 0.19634955f;
    return target;
}

bool cAIEnemy::StartChaseDoAction() {
    cEntity* target = GetAttackTarget(&m_doAction);
    if (!target)
        return false;
    // The record's turning value is cleared, and every action start resets the
    // character's own turn limit: a chase with no turning value of its own could
    // never face its target, and an attack that wants the target ahead would
    // never start. It keeps the record's first turning value then.
    const float turn = m_doAction.value2 > 0.0f ? m_doAction.value2 : kChaseDoActionTurn;
    stChaseDoActionParams p;
    // The record's distance pair is passed twice, so the range in which the action may start and
    // the range the chase keeps to are the same.
    p.Set(target, m_doAction.minDistance, m_doAction.distance, m_doAction.minDistance, m_doAction.distance,
          m_doAction.value1, turn, m_doAction.action.c_str(), m_doAction.flag != 0, m_doAction.angle, m_doAction.mode,
          m_doAction.action2.c_str(), false, 0.0f, 0.0f);
    const char* desc = "CHASE DO ACTION ENT ENEMY CHAR STATE";
    cAIComponent* state = CreateState(&desc, &p, this);
    cAIStateController* states = GetStateController();
    if (!state)
        return false;
    // As long as ChangeState has not accepted the state, it belongs to this method, so a refusal
    // must delete it.
    if (!states || !states->ChangeState(state)) {
        delete state;
        return false;
    }
    return true;
}

bool cAIEnemy::EnterRequestedState(const char* desc, void* parameters) {
    cAIStateController* states = GetStateController();
    // Nothing is requested without a controller, so there is no component left over to delete in
    // that case.
    cAIComponent* state = states ? RequestComponent(&desc, parameters) : nullptr;
    if (!state)
        return false;
    if (!states->ChangeState(state)) {
        delete state;
        return false;
    }
    return true;
}

bool cAIEnemy::SetAttackTargetByName(const char* name, bool requestAttack) {
    const cWorld* world = GetWorld();
    cEntity* e = world && name ? world->FindEntity(name) : nullptr;
    if (!e)
        return false;
    cEntity* player = GetPlayerEntity();
    if (e != player) {
        const cWalkCharEntity* w = dynamic_cast<const cWalkCharEntity*>(e);
        const cActClass* cls = w && w->GetActCtrl() ? w->GetActCtrl()->GetActClass() : nullptr;
        // Apart from the player, only a "Fairy" with an AI character, in another group than the
        // enemy, can become the target, and at most one such change is made every two seconds.
        if (w && !SameGroup(e, GetEntity()) && e->GetAIChar() && cls && std::strcmp(cls->GetName(), "Fairy") == 0 &&
            GetWorldTime() - lastRetargetTime > 2.0f) {
            lastRetargetTime = GetWorldTime();
            targetName = name;
            if (requestAttack)
                RequestAttack();
            return true;
        }
        return false;
    }
    if (targetName.c_str() && *targetName.c_str()) {
        // Choosing the player means clearing the stored name, since GetTargetEntity then falls
        // back to the player. If no name was stored, nothing changes and the answer is false.
        targetName = "";
        if (requestAttack)
            RequestAttack();
        return true;
    }
    return false;
}

bool cAIEnemy::OnChaseThink(cAIComponent* state) {
    if (!state)
        return false;
    if (IsChaseTargetInReach(state)) {
        // The request's result is not looked at: once the target is in reach the answer is false
        // even if CanEngage refused the attack.
        RequestAttack();
        return false;
    }
    return true;
}

// The chase's near-target flag is its direct mode: the target is near and in
// sight or straight reach.
bool cAIEnemy::IsChaseTargetInReach(cAIComponent* chaseState) {
    auto* chase = dynamic_cast<cAICharStChase*>(chaseState);
    if (!chase)
        return false;
    cEntity* target = chase->GetTargetEntity();
    cAITeamManager* teams = Teams();
    const cWalkCharEntity* w = GetWalkChar();
    if (!target || !w || !candidate || teams->IsStopped() || bIsAttacking)
        return false;
    // The chase must have run for more than two seconds, so an enemy that starts out next to its
    // target does not attack at once.
    if (!(chase->GetTimeInState() > 2.0f) || !chase->IsDirectMode())
        return false;
    // The distance must be under one and a half body radii: with a radius of 40, a target at 59 is
    // in reach and one at 60 is not.
    if (GetDistanceTo(target) >= 1.5f * w->GetRadius() || !TwoSecondsSinceStamp() || IsAttacking())
        return false;
    cEntity* player = GetPlayerEntity();
    // This test can change the target: if the one being chased is not the player and the player is
    // within 300 units, a new one is set by name. No attack is requested here because OnChaseThink
    // does so on a true answer.
    if (target != player && player && !teams->IsStopped() && SquaredDistance(player, GetEntity()) < 90000.0f)
        SetAttackTargetByName("Kestrel", false);
    return true;
}

void cAIEnemy::OnChaseDoActionThink(cAIComponent* state) {
    auto* mov = dynamic_cast<cAICharStMov*>(state);
    // The stamp is renewed for as long as the enemy is waiting, acting or walking. Its age
    // therefore tells how long the enemy has stood in Relax although its movement state is not
    // waiting.
    if (!state || !mov || mov->m_waiting || !IsIdleOrMoving() || std::strstr(GetChannel0Action(), "Relax") == nullptr) {
        StampStoppedInChase();
        return;
    }
    // After more than two seconds of standing still, a special attack is tried if the target
    // passes the view test. Otherwise the turn is closed as done, so a stuck enemy does not hold
    // on to it. The new stamp leaves two seconds before the next try.
    if (GetWorldTime() - GetStoppedInChaseStamp() > 2.0f) {
        StampStoppedInChase();
        cEntity* target = mov->GetMoveTarget();
        if (target && AIIsInViewCone(GetEntity(), target, float(M_PI), -1.0f) && TrySpecialAttack())
            return;
        OnAttackDone();
    }
}

// Decisions ---------------------------------------------------------------------------------------

void cAIEnemy::DecideAction() {
    if (!FindSubComponent("DO ACTION ENT CHAR", false, AI_STATUS_ACTIVE))
        return;
    if (ShouldReactNow() && CounterGauntletAttacks()) {
        // The history is cleared after a counter so that the same run of gauntlet hits does not
        // set off another one at the next check.
        cAIStatisticsManager::GetInstance()->ResetGauntletHistory();
        return;
    }
    // The evaluation comes first so that the choice below works with the current situation.
    EvaluateAttackChoice();
    if (decisionPending)
        ChooseNextAction();
}

void cAIEnemy::ChooseNextAction() {
    if (IsBlocking())
        return;
    if (playerNotCovering)
        ChooseAttack();
    else
        ChooseAttackAgainstCover();
}

bool cAIEnemy::ShouldReactNow() {
    const float now = GetWorldTime();
    if (now - reactCheckStamp <= reactCheckPeriod)
        return false;
    // Asking uses up the period whatever the answer, so a second call in the same update gets
    // false.
    reactCheckStamp = now;
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    if (stats->GetGauntletRatio() > 0.5f)
        return true;
    if (stats->whipComboTime > 2.5f)
        return (Rand() & 1) == 0;
    return false;
}

cAIComponent* cAIEnemy::UpdateGauntletFlag() {
    cWalkCharEntity* w = GetWalkChar();
    const bool gauntlet = w && EnemyNameContains(w->GetHitRecord().Type.c_str(), "Gauntlet");
    // Hits of other kinds are recorded as false, as the ratio read by ShouldReactNow would
    // otherwise never fall.
    cAIStatisticsManager::GetInstance()->PushGauntletFlag(gauntlet);
    if (!gauntlet)
        return nullptr;
    return FindSubComponent("CHASE DO ACTION ENT CHAR STATE", false,
                            AI_STATUS_ACTIVE | AI_STATUS_IDLE | AI_STATUS_TERMINATE | AI_STATUS_FAILED);
}

// The counter-attack from behind ------------------------------------------------------------------

bool cAIEnemy::AttackBack() {
    cWalkCharEntity* w = GetWalkChar();
    const cActClass* cls = w && w->GetActCtrl() ? w->GetActCtrl()->GetActClass() : nullptr;
    cEntity* player = RulesPlayer();
    if (!cls || !cls->FindAction("AttackBack") || !player)
        return false;
    if (Teams()->IsStopped() || bIsCrazy || IsDifficultToBlendDefense() || !IsAttackBackReady() ||
        !(IsPlayerBehindAndAlone() || IsPlayerSomersaultingBehind()))
        return false;
    if (!(SquaredDistance(player, GetEntity()) < attackBackRange) || GetAssignedSmartData())
        return false;
    const float u = RandRange(0.0f, 1.0f);
    bool started = false;
    if (u <= attackBackChance) {
        const std::string name = std::string(w->GetActionPrefix()) + "AttackBack";
        // This return comes before the stamp at the end, so finding the same counter already in
        // the record does not restart the waiting time.
        if (m_doAction.action == name.c_str())
            return false;
        // The limits are opened wide, from 0 to 100000 with an angle of pi, because the player
        // stands behind and the usual distance and facing limits would hold the action back.
        m_doAction.distance = 100000.0f;
        m_doAction.minDistance = 0.0f;
        m_doAction.value1 = 0.0f;
        m_doAction.value2 = 0.0f;
        m_doAction.flag = 1;
        m_doAction.action = name.c_str();
        m_doAction.angle = float(M_PI);
        stChaseDoActionParams p;
        p.Set(player, 0.0f, 100000.0f, 0.0f, 100000.0f, 0.0f, 0.0f, name.c_str(), true, float(M_PI), m_doAction.mode,
              "", false, 0.0f, 0.0f);
        const char* desc = "CHASE DO ACTION ENT ENEMY CHAR STATE";
        if (cAIComponent* state = CreateState(&desc, &p, this)) {
            cAIStateController* states = GetStateController();
            if (states && states->ChangeState(state))
                started = true;
            else
                delete state;
        }
    }
    // Stamped after a lost draw or a refused state as well, so the chance is not drawn again on
    // every update until it succeeds.
    attackBackStamp = GetWorldTime();
    return started;
}

bool cAIEnemy::IsPlayerBehindAndAlone() {
    cEntity* player = RulesPlayer();
    if (!player)
        return false;
    V3D p;
    player->GetPosition(&p);
    if (GetSectorOfPointByMoveDirection(p) != AI_SECTOR_BACK)
        return false;
    const cAIBehaviour* b = GetBehaviour();
    cAITeamList* teams = cAITeamList::GetInstance();
    // A count of one is the enemy itself, so "alone" means that no other member of "ENEMIES" has
    // the same behaviour; enemies of other kinds do not matter.
    return teams && teams->CountMembersByBehaviour("ENEMIES", b ? b->GetName() : "", false) == 1;
}

bool cAIEnemy::IsPlayerSomersaultingBehind() {
    const cWalkCharEntity* w = dynamic_cast<const cWalkCharEntity*>(RulesPlayer());
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    const cActChannel* ch = ctrl ? ctrl->GetChannel(0) : nullptr;
    if (!ch || !ch->action || std::strcmp(PlayerAction(RulesPlayer()), "WhipBlockSommerJump") != 0)
        return false;
    // An action without a length gets -1, which avoids a division by zero and makes the ratio
    // negative, so the test fails. With a length of 1.0, a time of 0.8 passes and 0.7 does not.
    const float length = ch->action->AnmTotalTime > 0.0f ? ch->action->AnmTotalTime : -1.0f;
    if (!(ch->time / length > 0.7f))
        return false;
    V3D p;
    w->GetPosition(&p);
    return GetSectorOfPointByMoveDirection(p) == AI_SECTOR_BACK;
}

bool cAIEnemy::IsBackPosition(const V3D& point) const {
    const cEntity* e = GetEntity();
    const cObjEntity* o = dynamic_cast<const cObjEntity*>(e);
    if (!e || !o)
        return false;
    V3D at;
    e->GetPosition(&at);
    // The vector runs from the point to the enemy, so it agrees with the forward direction when
    // the point is behind. For an enemy at the origin with yaw 0, forward is (0, -1) in x and z; a
    // point at z 5 gives (0, -5), a dot of 1 and an angle of 0, which is behind.
    V3D toEnemy(at.x - point.x, 0.0f, at.z - point.z);
    const V3D angles = o->GetAngles();
    V3D forward(-std::sin(angles.y), 0.0f, -std::cos(angles.y));
    const float a = std::sqrt(toEnemy.x * toEnemy.x + toEnemy.z * toEnemy.z);
    if (a <= 0.0f)
        return false;
    const float dot = (toEnemy.x * forward.x + toEnemy.z * forward.z) / a;
    // The clamp keeps rounding from pushing the value outside the range acos accepts. The limit of
    // 1.57 is just under a quarter turn, so points exactly to the side do not count as behind.
    return std::acos(std::max(-1.0f, std::min(1.0f, dot))) < 1.57f;
}

// Tests of the player ---------------------------------------------------------------------------

bool cAIEnemy::IsIdleOrMoving() {
    const char* a = GetChannel0Action();
    for (const char* n : {"Relax", "Relax0", "Relax1", "Walk", "Run"})
        if (std::strcmp(a, n) == 0)
            return true;
    return false;
}

bool cAIEnemy::IsPlayerInDeadlyAttack() {
    if (cEntity* player = RulesPlayer()) {
        const char* a = PlayerAction(player);
        if (!std::strcmp(a, "WhipComboADLhInit") || !std::strcmp(a, "WhipComboADLhEnd") ||
            !std::strcmp(a, "WhipComboADLh"))
            return true;
    }
    const cWalkCharEntity* w = GetWalkChar();
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    return ctrl && ctrl->HasTrack(0, "DeadlyCone");
}

bool cAIEnemy::IsPlayerInAttackRange() {
    cEntity* player = RulesPlayer();
    if (!player)
        return attackMode;
    // attackRange is compared with a squared distance, so it must hold the square of the range in
    // units.
    return attackMode && SquaredDistance(player, GetEntity()) < attackRange;
}

bool cAIEnemy::IsPlayerSyncing() { return IsSyncBlockWindowOpen() && std::strstr(PlayerAction(RulesPlayer()), "Sync") != nullptr; }

bool cAIEnemy::IsPathBlockedByTeammate() {
    cAITeam* team = GetTeam();
    if (!team)
        return false;
    auto* mov = dynamic_cast<cAICharStMov*>(FindSubComponent("MOV STATE", false, 15));
    if (!mov)
        return false;
    cEntity* mounted = cAIStatisticsManager::GetInstance()->GetMountedEntity();
    for (int i = 0; i < team->GetNumMembers(); ++i) {
        const cAIInfoMemberTeam* m = team->GetMemberAt(i);
        cEntity* e = m ? m->GetEntity() : nullptr;
        // The enemy itself and the mounted entity are left out, since neither should count as a
        // teammate in the way.
        if (e && e != GetEntity() && e != mounted && mov->IsEntityInWay(e))
            return true;
    }
    return false;
}

bool cAIEnemy::CancelAttackDuringGrab() {
    if (!bCanBeForcedNotToAttack || !Teams()->IsStopped() || !IsAttacking())
        return false;
    cWalkCharEntity* w = GetWalkChar();
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    const cWalkCharEntity* player = dynamic_cast<const cWalkCharEntity*>(RulesPlayer());
    const cActCtrl* playerCtrl = player ? player->GetActCtrl() : nullptr;
    // An enemy held in a synchronised action is left alone, as playing Relax over it would break
    // the pair apart.
    if (!ctrl || ctrl->IsBlockedBySync())
        return false;
    // If the player is bound to this enemy's own controller as master, the grab is this enemy's,
    // and its action must go on.
    if (playerCtrl && playerCtrl->IsBlockedBySync() && playerCtrl->GetMaster() == ctrl)
        return false;
    DebugPrintf("Un enemigo estaba intentando atacar durante un agarre!\n");
    ctrl->PlayAction("Relax", true, 3.0f);
    return true;
}

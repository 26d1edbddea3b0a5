// The enemy base's attack turn with the team manager and the tests of its
// own action that the team manager and the kinds ask.
#include "AI/Generic/AICharStChaseDoAction.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/TriggerArea.h"
#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Actions/ActionTrack.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstring>

namespace {

bool Contains(const char* text, const char* part) { return text && std::strstr(text, part) != nullptr; }

// The "DifficultToBlend" segment of the channel-0 action at its current frame.
const cActionTrackSegment* BlendSegment(const cWalkCharEntity* w, bool* hasTrack) {
    *hasTrack = false;
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    const cActChannel* ch = ctrl ? ctrl->GetChannel(0) : nullptr;
    if (!ch || !ch->action)
        return nullptr;
    cTrackContainer& tracks = ch->action->GetTracks();
    if (!tracks.FindTrack("DifficultToBlend"))
        return nullptr;
    *hasTrack = true;
    const cActionTrackSegment* s = GetSegmentAt(&tracks, "DifficultToBlend", float(ctrl->GetFrame(0)));
    return s && !s->bEmpty ? s : nullptr;
}

cAITeamManager* Teams() { return cAITeamManager::GetInstance(); }

} // namespace

// Tests of the enemy's own action -------------------------------------------------------------

bool cAIEnemy::IsAttacking() {
    const char* a = GetChannel0Action();
    static const char* const parts[] = {"Attack", "Invoke",   "Spit",   "BlockBreaker", "Charge",
                                        "Combo",  "Kamikaze", "Breath", "DodgeBreaker"};
    for (const char* p : parts)
        if (Contains(a, p))
            return true;
    return extraAttackAction.c_str() && *extraAttackAction.c_str() && extraAttackAction == a;
}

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
    return track ? !IsDifficultToBlendAttack() : !IsAttacking();
}

// The action data carries no non-interruptible flag yet, so every action is
// interruptible as far as that flag goes.
bool cAIEnemy::IsAttackInterruptible() {
    if (!IsAttacking())
        return false;
    bool track = false;
    BlendSegment(GetWalkChar(), &track);
    return track && !IsDifficultToBlendAttack();
}

// Area questions of the team manager ----------------------------------------------------------

bool cAIEnemy::IsInOwnTriggerArea() {
    if (!area)
        return false;
    V3D at;
    GetAIPosition(&at, GetEntity());
    return FindTriggerAreaAt(at) == area;
}

void cAIEnemy::SetAreaState(int state) {
    if (!UsesAreaStates() && state != AREA_IN)
        return;
    areaState = state;
    timeInAreaState = 0.0f;
}

// The attack turn -------------------------------------------------------------------------------

bool cAIEnemy::CanEngage() {
    if (!IsEnabled())
        return false;
    if (GetWorldTime() - syncWindowStart < syncWindowLength)
        return false;
    if (!candidate || bIsCrazy)
        return false;
    if (areaState == AREA_NOT_IN) {
        if (timeInAreaState < 2.0f || (area && area->enemyOutsideTimeout == 0.0f))
            return false;
    } else if (areaState != AREA_IN) {
        return false;
    }
    cEntity* player = GetPlayerEntity();
    if (!IsPlayerInMyArea() && !(player && AIIsInViewCone(GetEntity(), player, float(M_PI), -1.0f)))
        return false;
    if (!GetAssignedSmartData())
        return true;
    cAIStateController* states = GetStateController();
    cAIComponent* running = states ? states->GetState() : nullptr;
    const char* goToOrient = "GO TO ORIENT CHAR STATE";
    if (running && running->IsThisYourDesc(&goToOrient)) {
        cBaseScriptType* object = AssignedObject();
        return !object || IsAssignedSmartObjectPicked();
    }
    if (IsPlayingSmartDataAction())
        return false;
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
    return CanEngage() && cAIAttackParamsTable::GetInstance()->CanAttackAgain(this) && !IsBlocking() &&
           !IsDodging() && !(GetWorldTime() - syncWindowStart < syncWindowLength);
}

void cAIEnemy::ClearChaseAction() {
    if (auto* chase = dynamic_cast<cAICharStChaseDoActionEnt*>(
            FindSubComponent("CHASE DO ACTION ENT CHAR STATE", false, AI_STATUS_ACTIVE | AI_STATUS_IDLE |
                                                                            AI_STATUS_TERMINATE | AI_STATUS_FAILED)))
        chase->SetActionName(" ");
    m_doAction.action = " ";
}

bool cAIEnemy::BeginAttackTurn() {
    if (IsBlocking() || bIsCrazy)
        return false;
    ClearChaseAction();
    attackMode = true;
    return true;
}

bool cAIEnemy::StartChase() {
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
    if (!teams->IsStopped() && !bIsCrazy)
        teams->CountAttack(this);
}

bool cAIEnemy::RequestAttack() {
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

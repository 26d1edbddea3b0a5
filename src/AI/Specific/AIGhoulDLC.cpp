/*
 * Runs a second kind of pack ghoul that feeds, rages and claws, and can also be electrocuted, go
 * crazy and shrug off blows dealt from another trigger area. OnActivate and Think send it to
 * spots; a picked object stamps feedingStartTime, and ReleaseSmartData turns the stamp into
 * berserker mode. While electrocution runs, CanEngage and CanAttackNow answer false, which also
 * keeps the ghoul from setting off to a corpse. Pack-wide calls go by entity name and look each
 * ghoul up again, since one call can remove another ghoul. The berserker count is shared by all
 * instances and paired through berserkerCounted.
 */
#include "AI/Specific/AIGhoulDLC.h"

#include "AI/AIWorldManagers.h"
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/SmartObjectManager.h"
#include "AI/Generic/TriggerArea.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIMirela.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Engine3d/Engine/TextOutput.h"
#include "Global/Math/Random.h"
#include "Global/Sched/SchedFunctor.h"
#include "Global/Sched/SchedFunctorManager.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <string>
#include <vector>

// Compared with MaxBerserkGhouls in TryGoEatCorpse. Count and Uncount move it by one per ghoul,
// and the statistics reset sets it back.
int cAIGhoulDLC::s_berserkers = 0;

namespace {

const sEnemyStrafeRow kGhoulStrafe = {200.0f, 0.7f, 2.0f, 3.0f};

// The result must be tested first: on null or foreign data point is not written.
bool SmartDataPoint(cBaseScriptType* data, V3D* point) {
    auto* d = dynamic_cast<CSmartData*>(data);
    if (!d)
        return false;
    *point = d->Pos;
    return true;
}

// Yields 0 when the character or its action class is absent, so the tests that use it shrink to a
// point.
float ActionClassRadius(const cWalkCharEntity* w) {
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    return cls ? cls->Radius : 0.0f;
}

// The names of the living "GhoulDLC" members of "ENEMIES": a call into one
// ghoul may release another's smart data, move it out of its team or kill
// it, so each is looked up again by name before its own call.
std::vector<std::string> GhoulNames(bool enabledOnly) {
    std::vector<std::string> out;
    if (!cAITeamList::Exists())
        return out;
    cAIEntityList list;
    cAITeamList::GetInstance()->GetMembersByBehaviour("ENEMIES", "GhoulDLC", &list, enabledOnly);
    // Entries that aren't of this class or have no entity are left out, so each name returned
    // belonged to a ghoul at the time of the call.
    for (cAI* ai : list.ais)
        if (auto* g = dynamic_cast<cAIGhoulDLC*>(ai))
            if (const cEntity* e = g->GetEntity())
                out.emplace_back(e->GetName());
    return out;
}

// Answers null for a name that is gone, isn't a walking character, has no life left or is now run
// by another AI. The pointer is good for the next call only; look the name up again after anything
// that may release or kill.
cAIGhoulDLC* LiveGhoul(const std::string& name) {
    cWorld* world = GetWorld();
    cEntity* e = world ? world->FindEntity(name.c_str()) : nullptr;
    auto* w = dynamic_cast<cWalkCharEntity*>(e);
    if (!w || w->GetLife() <= 0)
        return nullptr;
    return dynamic_cast<cAIGhoulDLC*>(w->GetAIChar());
}

// The attacker by name when it is a walking character playing "AttackDhL".
bool IsElectrocutingBlow(const char* attacker) {
    // A null attacker or one that can't be found counts as an ordinary blow.
    cWorld* world = GetWorld();
    cEntity* e = world && attacker ? world->FindEntity(attacker) : nullptr;
    return e && e->IsTypeHash(EntityType::WalkChar) && EnemyNameContains(EnemyChannel0(e), "AttackDhL");
}

void ResetGhoulCount() { cAIGhoulDLC::ResetBerserkerCount(); }

} // namespace

// The enemy ------------------------------------------------------------------------------------------

cAIGhoulDLC::cAIGhoulDLC(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemyDLC(entity, creator, behaviourName) {
    // The flag is static, so the first ghoul built installs the hook and later ones add no second
    // copy.
    static bool resetInstalled = false;
    if (!resetInstalled) {
        resetInstalled = true;
        AddAIStatsResetHook(AI_STATS_RESET_KINDS, &ResetGhoulCount);
    }
    enterBerserker.SetFunc("GhoulDLC.OnEnterBerserker");
    exitBerserker.SetFunc("GhoulDLC.OnExitBerserker");
    GetDoActionParams()->action = " ";
    reactWithSmartData = true;
}

// A ghoul going away gives its spot and its count back and takes every call
// scheduled on it along; it tells no pack and plays nothing on its way out.
cAIGhoulDLC::~cAIGhoulDLC() {
    // Calls scheduled by ReactToPreHit hold a plain pointer to this object; they must go first, or
    // one could fire after the ghoul is destroyed.
    EnemyRemoveScheduledCalls(this);
    feedingStartTime = 0.0f;
    if (GetAssignedSmartData() && AssignedObject()) {
        // Names the base version directly, because this class's override would notify the pack and
        // might start a chase during destruction.
        cAICharSpec::ReleaseSmartData();
        ClearAssignment();
    }
    Uncount();
}

bool cAIGhoulDLC::AccessBool(const char* name, bool* value, bool set) {
    if (!EnemyNameIs(name, "bInBerserkerMode"))
        return cAIEnemyDLC::AccessBool(name, value, set);
    // Writing through here sets the flag alone; life, count and script calls stay with
    // EnterBerserker and ExitBerserker.
    if (set)
        bInBerserkerMode = *value;
    else
        *value = bInBerserkerMode;
    return true;
}

int cAIGhoulDLC::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    // Splits the handled names by signature so one check below serves them all. Some handlers end
    // with 0, while others run their part and then pass the same call on to the base class, so the
    // return value depends on the name.
    static const char* const kNone[] = {"ForceAllGhoulsToAttack", "OnAfterVomit", "NotifyCorpseToGhouls",
                                        "OnCrazyEnd", "RecoverFromCatch"};
    static const char* const kNumber[] = {"ForceBerserker", "DoBerserkerDamage"};
    bool none = false, number = false;
    for (const char* m : kNone)
        none = none || EnemyNameIs(name, m);
    for (const char* m : kNumber)
        number = number || EnemyNameIs(name, m);
    if (!none && !number)
        return cAIEnemyDLC::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    // "" expects no arguments and "f" one float; a call that doesn't fit is left to the base
    // class.
    if (!in.Match(none ? "" : "f"))
        return cAIEnemyDLC::CallFunction(name, args, state);
    if (EnemyNameIs(name, "ForceAllGhoulsToAttack")) {
        ForceAllGhoulsToAttack();
        return cAIEnemyDLC::CallFunction(name, args, state);
    }
    if (EnemyNameIs(name, "OnAfterVomit")) {
        OnAttackDone();
        return cAIEnemyDLC::CallFunction(name, args, state);
    }
    if (EnemyNameIs(name, "NotifyCorpseToGhouls")) {
        NotifyCorpseToGhouls();
        return 0;
    }
    if (EnemyNameIs(name, "OnCrazyEnd") || EnemyNameIs(name, "RecoverFromCatch")) {
        // After a catch the special state is ended before the life is raised; OnCrazyEnd only
        // needs the life, so it skips that step.
        if (EnemyNameIs(name, "RecoverFromCatch"))
            SetSpecialState(false, 0);
        RaiseLifeToPercent(this, GetEnemyParam("AfterCrazyRestorePercent"));
        return 0;
    }
    float value = 0.0f;
    // Refused values stop here, before they can enter the life pool or the time stamp.
    if (!in.ReadFloat(&value) || !EnemyFiniteArgument(this, name, value))
        return 0;
    if (EnemyNameIs(name, "DoBerserkerDamage")) {
        if (bInBerserkerMode)
            DoBerserkerDamage(value);
        return 0;
    }
    if (!bInBerserkerMode) {
        // The stamp is moved back by the given value and EnterBerserker accepts it only above 0:
        // at world time 20 a value of 5 gives 15 and starts the mode, a value of 25 gives -5 and
        // doesn't.
        feedingStartTime = GetWorldTime() - value;
        EnterBerserker();
    }
    return cAIEnemyDLC::CallFunction(name, args, state);
}

bool cAIGhoulDLC::OnActivate() {
    if (!cAICharSpec::OnActivate())
        return false;
    CSmartData* spot =
        CSmartObjectManager::GetInstance()->FindNearestSmartData(this, "hungerpoint", 0.0f, 200000.0f, true, false);
    // Feeding wins over fighting for a calm ghoul. The attack place is given back before it walks
    // off, so that it doesn't hold one while it eats.
    if (spot && !bInBerserkerMode) {
        GiveUpAttackPlace();
        GoToSmartData(spot, 1.0f, true);
    } else if (!bIsAttacking) {
        StartChase();
    }
    return true;
}

void cAIGhoulDLC::DebugDraw() {
    if (cWalkCharEntity* w = GetWalkChar()) {
        if (feedingStartTime > 0.0f || bInBerserkerMode) {
            V3D p;
            w->GetPosition(&p);
            p.y -= 120.0f;
            TextPrintf3D(p, "Grr(%.02f)", double(berserkerLife));
        }
    }
    cAIEnemyDLC::DebugDraw();
}

void cAIGhoulDLC::GiveUpAttackPlace() {
    // A ghoul without a place returns at once, so LeaveEngagement isn't run for a place it never
    // had.
    if (!attackMode)
        return;
    attackMode = false;
    LeaveEngagement();
}

bool cAIGhoulDLC::PlaysEatCorpse() const {
    return EnemyNameContains(GetChannel0Action(), "EatCorpse");
}

bool cAIGhoulDLC::FoughtFromAnotherArea() {
    cEntity* player = GetCurrentPlayerEntity();
    cWalkCharEntity* w = GetWalkChar();
    // A player named "Kestrel" is exempt and can hurt the ghoul from any area; a missing player or
    // character also counts as an ordinary fight.
    if (!player || !w || EnemyNameIs(player->GetName(), "Kestrel"))
        return false;
    V3D a, b;
    w->GetPosition(&a);
    player->GetPosition(&b);
    // The areas found at the two positions are compared, so two positions that give the same
    // answer count as one area.
    return FindTriggerAreaAt(a) != FindTriggerAreaAt(b);
}

// The chase hooks ------------------------------------------------------------------------------------

bool cAIGhoulDLC::CanEngage() { return cAIEnemyDLC::CanEngage() && electrocution <= 0.0f; }

bool cAIGhoulDLC::CanAttackNow() { return cAIEnemyDLC::CanAttackNow() && electrocution <= 0.0f; }

bool cAIGhoulDLC::BeginAttackTurn() {
    // The base turn runs first; a ghoul with an assigned spot then stops short of the do-action
    // state.
    if (!cAIEnemyDLC::BeginAttackTurn() || GetAssignedSmartData())
        return false;
    return StartChaseDoAction();
}

// Shared by StartChase and CancelSmartData, so both chase with the same numbers. The random part
// puts the distance between 550 and 700, which keeps a pack from closing in on one ring.
bool cAIGhoulDLC::StartOwnChase(cEntity* target) {
    stChaseParams p;
    p.Set(target, 150.0f, 550.0f + RandRange(0.0f, 150.0f), 1.0f, 3.0f, true);
    return EnterRequestedState(cAICharStChaseGhoulDLC::kDesc, &p);
}

bool cAIGhoulDLC::StartChase() {
    if (!cAIEnemyDLC::StartChase() || GetAssignedSmartData())
        return false;
    cEntity* target = GetTargetEntity();
    return target && StartOwnChase(target);
}

// The parameters carry no type of their own: the description picks the cast, so a description
// paired with the wrong record would be read as garbage. Descriptions unknown here go to the base
// class.
cAIComponent* cAIGhoulDLC::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    if (desc && *desc && parameters) {
        if (cAICharStChaseGhoulDLC::IsClassDesc(*desc))
            return new cAICharStChaseGhoulDLC(GetEntity(), owner, *static_cast<const stChaseParams*>(parameters));
        if (cAICharDoActionEntGhoulDLC::IsClassDesc(*desc))
            return new cAICharDoActionEntGhoulDLC(GetEntity(), owner,
                                                  *static_cast<const stDoActionParams*>(parameters));
    }
    return cAIEnemyDLC::CreateState(desc, parameters, owner);
}

// The attack choice ----------------------------------------------------------------------------------

void cAIGhoulDLC::EvaluateAttackChoice() {
    decisionPending = false;
    // Outside an attack turn nothing is decided and the flag stays false.
    if (!attackMode)
        return;
    sEnemyDoActionParams* record = GetDoActionParams();
    auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15));
    // A blocked line discards the attack picked earlier; the blank then lets a new decision be
    // requested.
    if (chase && !chase->IsLineClear())
        record->action = " ";
    if (!(record->action == " "))
        return;
    if (EnemyNameIsOneOf(GetChannel0Action(), {"Attack", "Attack0", "Attack1", "Vomit"}))
        return;
    decisionPending = true;
}

void cAIGhoulDLC::ChooseAttack() {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return;
    stChaseDoActionParams record;
    state->GetParams(&record);
    sEnemyAttackRow row;
    row.setVertical = false;
    // The claws serve a calm ghoul and also a berserker while the team manager is stopped; vomit
    // is left for a berserker with the manager running.
    if (cAITeamManager::GetInstance()->IsStopped() || !bInBerserkerMode) {
        static const struct {
            const char* name;
            float reach;
        } kClaws[] = {{"Attack", 250.0f}, {"Attack0", 100.0f}, {"Attack1", 100.0f}};
        const int pick = RandomNoRepeat(0, 3, EnemyBehaviourKey(this));
        // Only 0 to 2 are used as an index; any other pick takes row 0, "Attack" with reach 250.
        const auto& claw = kClaws[pick >= 0 && pick < 3 ? pick : 0];
        row.action = claw.name;
        row.maximum = claw.reach;
        row.approach = 1;
    } else {
        row.action = "Vomit";
        row.maximum = 500.0f;
        // The vertical limit was switched off above for the claws, so vomit has to switch it on
        // again for its 300 to count.
        row.setVertical = true;
        row.maximumVertical = 300.0f;
        row.approach = 0;
    }
    EnemyAttackRow(&record, row);
    EnemyApplyRecord(this, state, record);
}

void cAIGhoulDLC::ChooseAttackAgainstCover() {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return;
    stChaseDoActionParams record;
    state->GetParams(&record);
    // Leaves the chosen action alone and demands distance 0 with the way checked.
    record.fMinDist = record.fMaxDist = 0.0f;
    record.bCheckWay = 1;
    EnemyApplyRecord(this, state, record);
}

bool cAIGhoulDLC::TrySpecialAttack() {
    if (!EnemyChaseDoAction(this))
        return false;
    stChaseDoActionParams record;
    EnemyChaseDoAction(this)->GetParams(&record);
    sEnemyAttackRow row;
    // Unlike ChooseAttack, this falls back to the plain "Attack" and keeps the 500 limits for both
    // actions, so a calm ghoul can get a special attack as well.
    row.action = cAITeamManager::GetInstance()->IsStopped() || !bInBerserkerMode ? "Attack" : "Vomit";
    row.maximum = 500.0f;
    row.maximumVertical = 500.0f;
    row.approach = 0;
    EnemyAttackRow(&record, row);
    return EnemyApplyIfChanged(this, record);
}

// Think ----------------------------------------------------------------------------------------------

bool cAIGhoulDLC::Think(float step) {
    if (electrocution > 0.0f) {
        electrocution -= step;
        // While the shock lasts, an attack turn that is still held is ended at the next think.
        if (attackMode)
            OnAttackDone();
        // With 0.02 left and a step of 0.05 the timer reaches -0.03, is set to 0, and the end
        // action plays if the shock action is still running.
        if (electrocution < 0.0f) {
            electrocution = 0.0f;
            if (EnemyNameContains(GetChannel0Action(), "Electrocute"))
                PlayAction("Electrocute_end");
        }
    }
    cWalkCharEntity* w = GetWalkChar();
    cEntity* player = GetCurrentPlayerEntity();
    // Only a free, calm and hurt ghoul looks for a corpse; TryGoEatCorpse tests again because the
    // pack notice calls it too.
    if (w && !GetAssignedSmartData() && !bInBerserkerMode &&
        float(w->GetLife()) < EnemyLifeShare(w, GetEnemyParam("LifeThresholdForDinner"))) {
        // The dinner interval is compared with the stamp itself, not with the time since it.
        if (GetEnemyParam("TimeBetweenDinner") < berserkerEndTime)
            TryGoEatCorpse();
        else if (player && std::sqrt(EnemyDistanceSq(player, w)) > GetEnemyParam("DistanceToForceDinner"))
            TryGoEatCorpse();
    }
    // 160000 is 400 squared, so no root is needed: a player at 300 units gives 90000 and the
    // feeding pack breaks up.
    if (IsAtHungerPoint() && player && EnemyDistanceSq(player, GetEntity()) < 160000.0f)
        ForceAllGhoulsToAttack();
    return cAIEnemyDLC::Think(step);
}

// Feeding --------------------------------------------------------------------------------------------

bool cAIGhoulDLC::IsAtHungerPoint() const {
    return EnemyNameIs(EnemySmartObjectModel(GetAssignedSmartData()), "hungerpoint");
}

// Works through the cheap refusals before it searches, and counts the ghoul only once a corpse is
// found and it is on its way. A false return therefore leaves the ghoul and the shared count as
// they were.
bool cAIGhoulDLC::TryGoEatCorpse() {
    cWalkCharEntity* w = GetWalkChar();
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    // berserkerEndTime is stamped when a meal is settled as well as when the mode ends, so the 5
    // seconds run from whichever came last.
    if (GetWorldTime() - berserkerEndTime < 5.0f || bInBerserkerMode || GetAssignedSmartData())
        return false;
    // Strictly above: with a limit of 3, counts of 0 to 2 pass and a count of 3 refuses.
    if (!(GetEnemyParam("MaxBerserkGhouls") > float(s_berserkers)) || !CanEngage())
        return false;
    if (!w || !cls || w->GetLife() >= cls->Life)
        return false;
    CSmartData* corpse =
        CSmartObjectManager::GetInstance()->FindNearestSmartData(this, "ghouldlcdeath", 200.0f, 20000.0f, true, false);
    if (!corpse)
        return false;
    GiveUpAttackPlace();
    GoToSmartData(corpse, 1.0f, true);
    Count();
    return true;
}

void cAIGhoulDLC::BeforeSmartDataAction() {
    V3D point;
    if (!SmartDataPoint(GetAssignedSmartData(), &point))
        return;
    cWorld* world = GetWorld();
    // The action class radius is used as half the box size on each axis, so the box spans twice
    // the radius.
    const float half = ActionClassRadius(GetWalkChar());
    cEntity* found = nullptr;
    // The ghoul itself stands on the spot when it arrives: it never counts as the occupant.
    if (world && world->FindEntitiesInBox(GetEntity(), 16u, point, V3D(half, half, half), &found, true))
        ReleaseSmartData();
}

void cAIGhoulDLC::OnGoToOrientThink() {
    cAIEnemyDLC::OnGoToOrientThink();
    V3D point;
    cWalkCharEntity* w = GetWalkChar();
    if (!w || !SmartDataPoint(GetAssignedSmartData(), &point))
        return;
    V3D at;
    w->GetPosition(&at);
    // The offset includes height. At 250 units the square is 62500, under 90000 (300 squared), and
    // the ghost time is renewed on each such think.
    const V3D d = at - point;
    // No collisions while squeezing in.
    if (d.x * d.x + d.y * d.y + d.z * d.z < 90000.0f)
        w->SetGhostTime(1.0f);
}

void cAIGhoulDLC::DropSmartData() {
    V3D point, contact;
    cBaseScriptType* data = GetAssignedSmartData();
    // The sphere doesn't move, so this asks whether the ghoul's body fits on the spot. A blocked
    // spot is removed altogether, so no other ghoul is sent there, and that needs the data before
    // it is released.
    if (data && SmartDataPoint(data, &point) &&
        WorldSphereTest(point, point, ActionClassRadius(GetWalkChar()), &contact, 0x5FAu))
        if (auto* d = dynamic_cast<CSmartData*>(data))
            CSmartObjectManager::GetInstance()->RemoveSmartObject(d->oSmartObject);
    ReleaseSmartData();
    LeaveEngagement();
}

void cAIGhoulDLC::OnSmartObjectPicked() {
    cAIEnemyDLC::OnSmartObjectPicked();
    // A value above 0 marks the meal as begun. ReleaseSmartData uses it up, and OnDamage counts
    // hits while it is set.
    feedingStartTime = GetWorldTime();
}

// Ends a meal or, without a spot, puts the ghoul back into the fight or its area. A stamp left
// from a meal then leads into berserker mode, and the count is given back only if the mode is off
// at the end.
void cAIGhoulDLC::ReleaseSmartData() {
    if (cBaseScriptType* data = GetAssignedSmartData()) {
        // Only spots other than a corpse get the closing action; a meal at a corpse is left
        // without it.
        if (!EnemyNameIs(EnemySmartObjectModel(data), "ghouldlcdeath") && PlaysEatCorpse())
            PlayAction("EatCorpseEnd");
        cAICharSpec::ReleaseSmartData();
    } else {
        if (cAITeamManager* teams = cAITeamManager::PeekInstance())
            teams->RemoveAttacker(this);
        if (IsInOwnTriggerArea())
            StartChase();
        else if (area)
            SetAreaState(AREA_RETURN);
    }
    if (feedingStartTime > 0.0f) {
        // Runs before the count is given back, so the others are measured against a limit that
        // still includes this ghoul if it was counted.
        NotifyCorpseToGhouls();
        berserkerEndTime = GetWorldTime();
        if (bInBerserkerMode) {
            // Life left means the running mode goes on and only the stamp is dropped. At 0 the
            // mode is cleared, and EnterBerserker below starts it anew with full life and a new
            // script call.
            if (berserkerLife > 0.0f) {
                feedingStartTime = 0.0f;
            } else {
                berserkerLife = 0.0f;
                bInBerserkerMode = false;
            }
        }
        EnterBerserker();
    }
    // Covers a ghoul called off on its way to a corpse: it was counted when it set off but never
    // turned berserk.
    if (!bInBerserkerMode)
        Uncount();
}

void cAIGhoulDLC::ReleaseSmartObjectUse() {
    if (GetAssignedSmartData() && AssignedObject()) {
        ReleaseSmartData();
        ClearAssignment();
    }
}

void cAIGhoulDLC::CancelSmartData() {
    cWalkCharEntity* w = GetWalkChar();
    // The dead keep their assignment here and start nothing.
    if (!w || w->GetLife() <= 0)
        return;
    ClearAssignment();
    if (PlaysEatCorpse()) {
        PlayAction("EatCorpseEnd");
        ReleaseSmartData();
    }
    cEntity* player = GetCurrentPlayerEntity();
    // A ghoul in its attack turn is left to finish it; any other one chases the current player at
    // once.
    if (player && !attackMode)
        StartOwnChase(player);
}

void cAIGhoulDLC::CancelSmartDataNow() {
    cBaseScriptType* data = GetAssignedSmartData();
    if (!data) {
        cAIEnemyDLC::CancelSmartDataNow();
        return;
    }
    // Other spots go through the full release with its berserker step, while a corpse is just
    // unassigned by the lines below.
    if (!EnemyNameIs(EnemySmartObjectModel(data), "ghouldlcdeath")) {
        if (PlaysEatCorpse())
            PlayAction("EatCorpseEnd");
        ReleaseSmartData();
    }
    if (cBaseScriptType* object = AssignedObject())
        if (AISmartDataHooks().setOwner)
            AISmartDataHooks().setOwner(object, nullptr);
    ClearAssignment();
    if (cAITeamManager* teams = cAITeamManager::PeekInstance())
        teams->RemoveAttacker(this);
    if (IsInOwnTriggerArea())
        StartChase();
    else if (area)
        SetAreaState(AREA_RETURN);
}

void cAIGhoulDLC::ForceAllGhoulsToAttack() {
    // Takes in disabled ghouls too. The list holds names, so a ghoul lost during the loop is
    // simply skipped.
    for (const std::string& name : GhoulNames(false)) {
        cAIGhoulDLC* g = LiveGhoul(name);
        if (!g)
            continue;
        g->ReleaseSmartData();
        // The release can run scripts and pack calls, so the ghoul is looked up once more and the
        // request is dropped if it is gone.
        if ((g = LiveGhoul(name)) != nullptr)
            g->RequestAttack();
    }
    EnemyCallScript("GhoulDLC.OnStopEating", nullptr);
}

void cAIGhoulDLC::NotifyCorpseToGhouls() {
    // The name is copied before the loop so that the ghoul can leave itself out; only enabled
    // ghouls are asked.
    const std::string self = GetEntity() ? GetEntity()->GetName() : "";
    for (const std::string& name : GhoulNames(true)) {
        cAIGhoulDLC* g = name == self ? nullptr : LiveGhoul(name);
        if (g && !g->TryGoEatCorpse())
            LeaveEngagement();
    }
}

void cAIGhoulDLC::QuitInvulnerable() {
    if (cWalkCharEntity* w = GetWalkChar())
        w->SetInvulnerable(false);
}

// Berserker mode --------------------------------------------------------------------------------------

void cAIGhoulDLC::Count() {
    // Keeps the count at one per ghoul however often this is called.
    if (berserkerCounted)
        return;
    berserkerCounted = true;
    ++s_berserkers;
}

void cAIGhoulDLC::Uncount() {
    if (!berserkerCounted)
        return;
    berserkerCounted = false;
    // A statistics reset may have zeroed the count while this ghoul was still marked; then 0 stays
    // 0.
    if (s_berserkers > 0)
        --s_berserkers;
}

void cAIGhoulDLC::EnterBerserker() {
    if (!(feedingStartTime > 0.0f) || bInBerserkerMode)
        return;
    // Life and flag are set before the script hears of it, and the stamp and hit count are cleared
    // afterwards, so the next meal starts from zero.
    berserkerLife = GetEnemyParam("BerserkLife");
    bInBerserkerMode = true;
    enterBerserker.PushString(GetEntity() ? GetEntity()->GetName() : "");
    enterBerserker.Call(false);
    feedingStartTime = 0.0f;
    hitsWhileFeeding = 0;
}

void cAIGhoulDLC::DoBerserkerDamage(float amount) {
    if (!bInBerserkerMode)
        return;
    // From 15, an amount of 15 gives exactly 0 and already ends the mode; overshoot is cut to 0 as
    // well.
    berserkerLife -= amount;
    if (berserkerLife <= 0.0f) {
        berserkerLife = 0.0f;
        ExitBerserker();
    }
}

void cAIGhoulDLC::ExitBerserker() {
    if (!bInBerserkerMode)
        return;
    bInBerserkerMode = false;
    exitBerserker.PushString(GetEntity() ? GetEntity()->GetName() : "");
    exitBerserker.Call(false);
    Uncount();
    // Starts the 5 second wait before another corpse can be tried.
    berserkerEndTime = GetWorldTime();
}

// Hits and defence ------------------------------------------------------------------------------------

float cAIGhoulDLC::DodgeAway(int sector, int dodgeValue) {
    if (GetAssignedSmartData())
        ReleaseSmartData();
    // A dodge value of 0, as OnDamage passes it, is replaced by 5. Any side other than right or
    // left ends in "DodgeBack", so a move is always requested.
    const int side = MoveForHitReaction(300.0f, sector, dodgeValue == 0 ? 5 : dodgeValue);
    const char* dodge = side == AI_SIDE_RIGHT ? "DodgeRight" : side == AI_SIDE_LEFT ? "DodgeLeft" : "DodgeBack";
    cWalkCharEntity* w = GetWalkChar();
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    if (!ctrl)
        return -1.0f;
    ctrl->PlayAction(dodge, false, 1.0f);
    const cActChannel* channel = ctrl->GetChannel(0);
    return channel && channel->action ? channel->action->AnmTotalTime : -1.0f;
}

void cAIGhoulDLC::ReactToPreHit(const char* attacker, float time, const V3D& point, int dodgeValue, int extra) {
    if (!IsEnabled())
        SetEnable(true);
    if (FoughtFromAnotherArea()) {
        cWalkCharEntity* w = GetWalkChar();
        const float length = DodgeAway(GetSectorOfPoint(point), dodgeValue);
        // Invulnerability is switched on only together with a scheduled end: without a positive
        // length there would be no moment to switch it off again.
        if (length > 0.0f && w) {
            w->SetInvulnerable(true);
            CSchedFunctorManager::GetInstance()->AddFunctor(SCHED_FUNCTOR0(cAIGhoulDLC, QuitInvulnerable, this),
                                                            length, false, false);
        }
        return;
    }
    if (IsElectrocutingBlow(attacker))
        return;
    const bool force = hitsWhileFeeding > 2;
    // The flag is raised for the base call only and then set back to what it was, so a ghoul that
    // always reacts keeps doing so.
    const bool was = alwaysReact;
    if (force)
        alwaysReact = true;
    cAIEnemyDLC::ReactToPreHit(attacker, time, point, dodgeValue, extra);
    if (force)
        alwaysReact = was;
}

void cAIGhoulDLC::OnDamage(int damage, const char* attacker) {
    if (!IsEnabled())
        SetEnable(true);
    cWalkCharEntity* w = GetWalkChar();
    if (feedingStartTime > 0.0f) {
        // The release below normally leads into EnterBerserker, which zeroes this count. Hits by
        // "Kestrel" skip the release, so they can add up to the three that force a reaction or
        // allow a dodge.
        ++hitsWhileFeeding;
        if (!EnemyNameIs(attacker, "Kestrel"))
            ReleaseSmartData();
    }
    if (FoughtFromAnotherArea()) {
        V3D at;
        cWorld* world = GetWorld();
        cEntity* from = world && attacker ? world->FindEntity(attacker) : nullptr;
        if (from)
            from->GetPosition(&at);
        // An attacker that can't be found gives sector 0, so the position is never read unset.
        DodgeAway(from ? GetSectorOfPoint(at) : 0, 0);
        // The hit is undone.
        if (w)
            w->SetLife(w->GetLife() + damage);
        return;
    }
    const bool tired = TiredReaction();
    const char* weapon = w ? w->GetHitRecord().Type.c_str() : "";
    const bool crystal = EnemyNameIs(weapon, "Crystal");
    // IsAtHungerPoint needs the assigned spot, so the pack is woken before this ghoul's own
    // release below.
    if (!crystal && IsAtHungerPoint() && tired)
        ForceAllGhoulsToAttack();
    if (tired && GetAssignedSmartData())
        ReleaseSmartData();
    else if (EnemyNameIsOneOf(GetChannel0Action(), {"EatCorpse", "EatCorpse0"}) && EnemyNameIs(attacker, "Tarrin"))
        ReleaseSmartData();
    const bool crazyByPlayer = bIsCrazy && iCrazyState == 0;
    // A hurt ghoul goes crazy unless the hit was a crystal, the statistics manager reports a
    // mounted entity, or this same crazy state is already running; that last test keeps later hits
    // from restarting the timer.
    if (!crystal && w && !cAIStatisticsManager::GetInstance()->GetMountedEntity() && !crazyByPlayer &&
        float(w->GetLife()) < EnemyLifeShare(w, GetEnemyParam("CrazyThresholdPercent"))) {
        // The spot has to be free before the special state begins, or the ghoul would stay tied to
        // it.
        if (GetAssignedSmartData())
            ReleaseSmartData();
        StartSpecialStateFor(GetEnemyParam("TimeCrazyByPlayer"), 0);
        if (EnemyNameIs(attacker, "MirelaPlayer") && cAIMirela::FirstCrazy()) {
            // The shared flag is cleared before the script call, so the scene plays for the first
            // ghoul only.
            cAIMirela::FirstCrazy() = false;
            EnemyCallScript("Mirela.FirstCrazyGhoulZoom", GetEntity() ? GetEntity()->GetName() : "");
        }
    }
    if (IsElectrocutingBlow(attacker))
        electrocution = kElectrocution;
    cAIEnemyDLC::OnDamage(damage, attacker);
}

bool cAIGhoulDLC::Dodge(int sector, float time, int dodgeValue) {
    (void)time;
    if (GetAssignedSmartData()) {
        // Two hits during a meal are borne; at the third the spot is given up and the dodge goes
        // ahead.
        if (hitsWhileFeeding < 3)
            return false;
        ReleaseSmartData();
    }
    // A dodge in progress isn't started over.
    if (EnemyNameIsOneOf(GetChannel0Action(), {"DodgeBack", "DodgeLeft", "DodgeRight"}))
        return false;
    const char* dodge = nullptr;
    switch (MoveForHitReaction(300.0f, sector, dodgeValue)) {
    case AI_SIDE_RIGHT: dodge = "DodgeRight"; break;
    case AI_SIDE_LEFT: dodge = "DodgeLeft"; break;
    case AI_SIDE_BACK: dodge = "DodgeBack"; break;
    default: return false;
    }
    cWalkCharEntity* w = GetWalkChar();
    return w && w->GetActCtrl() && w->GetActCtrl()->PlayAction(dodge, false, 1.0f);
}

bool cAIGhoulDLC::PlayHitReaction(int direction, int strength) {
    if (!IsElectrocuted())
        return cAIEnemyDLC::PlayHitReaction(direction, strength);
    // Further hits during the shock leave the running action alone; only the first one frees the
    // spot and plays the start. The answer is true in both cases, so no ordinary reaction is asked
    // for.
    if (!EnemyNameContains(GetChannel0Action(), "Electrocute")) {
        if (GetAssignedSmartData())
            ReleaseSmartData();
        PlayAction("Electrocute_init");
    }
    return true;
}

const char* cAIGhoulDLC::SpecialStateStartName(int kind) {
    // Electrocuted, the crazy state by the player starts without its action.
    if (kind == 0 && IsElectrocuted())
        return nullptr;
    return cAIEnemyDLC::SpecialStateStartName(kind);
}

bool cAIGhoulDLC::CanGoCrazy(int kind) {
    // The crazy state of kind 0 can't be replaced by kind 2 while it runs; other requests are
    // judged by the base class.
    if (kind == 2 && bIsCrazy && iCrazyState == 0)
        return false;
    return cAIEnemyDLC::CanGoCrazy(kind);
}

// The chase ------------------------------------------------------------------------------------------

cAICharStChaseGhoulDLC::cAICharStChaseGhoulDLC(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
    : cAICharStChaseEnemyDLC(entity, creator, params) {
    // Set in the body, after the base constructor, so these values replace whatever it stored: no
    // side yet and a full period of 6 before the first change.
    strafeSide = 0;
    strafePeriod = 6.0f;
    strafeTimer = 6.0f;
}

bool cAICharStChaseGhoulDLC::ChaseStep() {
    // Calls the general enemy chase by name, past the direct base class, and strafes by this
    // kind's own row whenever that step reports nothing done.
    if (!cAICharStChaseEnemy::ChaseStep())
        StrafeStep(kGhoulStrafe);
    return true;
}

int cAICharStChaseGhoulDLC::ChooseStrafeSide() {
    // Three times in four a free side, else none.
    return Rand() % 4 != 0 ? cAICharStChaseEnemyDLC::ChooseStrafeSide() : AI_SIDE_NONE;
}

void cAICharStChaseGhoulDLC::StrafeIdle() { EnemyCombatIdle(this, false); }

// The do-action ----------------------------------------------------------------------------------------

bool cAICharDoActionEntGhoulDLC::CanDoAction() {
    const bool answer = cAICharDoActionEntEnemyDLC::CanDoAction();
    const auto* ghoul = dynamic_cast<const cAIGhoulDLC*>(Enemy());
    // The mode may end between choosing the vomit and performing it. The record is turned into a
    // claw with reach 0 to 250 and refused this time, so the next call tests the claw by its own
    // range; the base answer was computed for the vomit and no longer applies.
    if (ghoul && !ghoul->bInBerserkerMode && m_params.sAction == "Vomit") {
        m_params.sAction = "Attack";
        m_params.fMinDist = 0.0f;
        m_params.fMaxDist = 250.0f;
        return false;
    }
    return answer;
}

/*
 * Runs a pack enemy that claws at the player, feeds at spots, and comes out of a meal in a
 * stronger mode with a life pool of its own. OnActivate and Think send it to a spot; picking the
 * object stamps berserkerPendingTime, and ReleaseSmartData turns that stamp into the mode through
 * EnterBerserker. StartChase and BeginAttackTurn refuse while a spot is assigned, so the spot must
 * be released before the ghoul can fight. The static slot count is shared by all instances, so
 * each slot taken must be given back once. CreateState swaps in the ghoul's own chase and
 * do-action states.
 */
#include "AI/Specific/AIGhoul.h"

#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/SmartObjectManager.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/TextOutput.h"
#include "Global/Math/Random.h"
#include "Global/Script/ScriptHooks.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstring>

// Apart from the reset, only TakeBerserkerSlot and ReleaseBerserkerSlot change this count, and
// holdsBerserkerSlot keeps one ghoul from being counted twice.
int cAIGhoul::s_berserkerSlots = 0;

namespace {

bool IsFeedingSpot(const char* model) {
    return EnemyNameIs(model, "hungerpoint") || EnemyNameIs(model, "ghouldeath");
}

// Returns false for null or for data of another type and then leaves point untouched, so callers
// must test the result before they read the position.
bool SmartDataPoint(cBaseScriptType* data, V3D* point) {
    auto* d = dynamic_cast<CSmartData*>(data);
    if (!d)
        return false;
    *point = d->Pos;
    return true;
}

// Without a character or an action class the radius is 0, which shrinks the callers' box and
// sphere tests to a single point.
float ActionClassRadius(const cWalkCharEntity* w) {
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    return cls ? cls->Radius : 0.0f;
}

// The living ghouls of the enemies' teams (enabled or not).
std::vector<cAIGhoul*> Ghouls(bool enabledOnly) {
    // The result is a snapshot of pointers it does not own. Callers still test life themselves
    // before they act on an entry.
    std::vector<cAIGhoul*> out;
    if (!cAITeamList::Exists())
        return out;
    cAIEntityList list;
    cAITeamList::GetInstance()->GetMembersByBehaviour("ENEMIES", "Ghoul", &list, enabledOnly);
    for (cAI* ai : list.ais)
        if (auto* g = dynamic_cast<cAIGhoul*>(ai))
            out.push_back(g);
    return out;
}

} // namespace

// The enemy ------------------------------------------------------------------------------------------

cAIGhoul::cAIGhoul(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    enterBerserker.SetFunc("Ghoul.OnEnterBerserker");
    exitBerserker.SetFunc("Ghoul.OnExitBerserker");
    // A single blank is the marker for "no attack chosen"; EvaluateAttackChoice compares with
    // exactly this string.
    GetDoActionParams()->action = " ";
    reactWithSmartData = true;
}

// A ghoul going away gives its spot and its slot back; it turns no
// berserker, tells no pack and plays nothing on its way out.
cAIGhoul::~cAIGhoul() {
    // With the stamp at 0 nothing can start the mode any more. The release below names the
    // cAICharSpec version on purpose: this class's own override would notify the pack and start a
    // chase from a dying object.
    berserkerPendingTime = 0.0f;
    if (GetAssignedSmartData() && AssignedObject())
        cAICharSpec::ReleaseSmartData();
    ReleaseBerserkerSlot();
}

bool cAIGhoul::AccessBool(const char* name, bool* value, bool set) {
    if (!EnemyNameIs(name, "bInBerserkerMode"))
        return cAIEnemy::AccessBool(name, value, set);
    // A script write changes the bare flag only: berserkLife, the slot and the enter and exit
    // script calls are left as they are.
    if (set)
        bInBerserkerMode = *value;
    else
        *value = bInBerserkerMode;
    return true;
}

int cAIGhoul::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    // The names are sorted by signature first, so that the argument check can run once for all of
    // them. A name in neither list goes straight to the base class.
    static const char* const kNone[] = {"ForceAllGhoulsToAttack", "OnAfterVomit", "NotifyCorpseToGhouls"};
    static const char* const kNumber[] = {"ForceBerserker", "DoBerserkerDamage"};
    bool none = false, number = false;
    for (const char* m : kNone)
        none = none || EnemyNameIs(name, m);
    for (const char* m : kNumber)
        number = number || EnemyNameIs(name, m);
    if (!none && !number)
        return cAIEnemy::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    // "" stands for no arguments and "f" for one float; a call whose arguments don't fit is passed
    // on to the base class instead of being run here.
    if (!in.Match(none ? "" : "f"))
        return cAIEnemy::CallFunction(name, args, state);
    if (EnemyNameIs(name, "ForceAllGhoulsToAttack")) {
        ForceAllGhoulsToAttack();
    } else if (EnemyNameIs(name, "OnAfterVomit")) {
        OnAttackDone();
    } else if (EnemyNameIs(name, "NotifyCorpseToGhouls")) {
        NotifyCorpseToGhouls();
    } else {
        float value = 0.0f;
        // A value that can't be read or is refused by the finite check ends the call with 0, so it
        // never reaches the life or time arithmetic below.
        if (!in.ReadFloat(&value) || !EnemyFiniteArgument(this, name, value))
            return 0;
        if (EnemyNameIs(name, "ForceBerserker"))
            ForceBerserker(value);
        else if (bInBerserkerMode)
            DoBerserkerDamage(value);
    }
    return 0;
}

bool cAIGhoul::OnActivate() {
    if (!cAICharSpec::OnActivate())
        return false;
    CSmartObjectManager* manager = CSmartObjectManager::GetInstance();
    CSmartData* spot = manager->FindNearestSmartData(this, "hungerpoint", 0.0f, 200000.0f, true, false);
    // A free hunger spot comes before fighting: the attack place is given up first, because a
    // ghoul on its way to a spot takes no attack turn. Without a spot, or when already berserk, it
    // chases unless an attack is under way.
    if (spot && !bInBerserkerMode) {
        GiveUpAttackPlace();
        GoToSmartData(spot, 1.0f, true);
    } else if (!bIsAttacking) {
        StartChase();
    }
    return true;
}

void cAIGhoul::DebugDraw() {
    if (cWalkCharEntity* w = GetWalkChar()) {
        if (berserkerPendingTime > 0.0f || bInBerserkerMode) {
            V3D p;
            w->GetPosition(&p);
            p.y -= 120.0f;
            TextPrintf3D(p, "Grr(%.02f)", double(berserkLife));
        }
        TextPrintfAt(100, 100, "BerserkerSlot -> %d", s_berserkerSlots);
    }
    cAIEnemy::DebugDraw();
}

void cAIGhoul::GiveUpAttackPlace() {
    // Callable at any time: a ghoul without a place returns here, so LeaveEngagement runs once for
    // each place given up.
    if (!attackMode)
        return;
    attackMode = false;
    LeaveEngagement();
}

// Matches by part of the name, so variants such as "EatCorpse0" count as eating too.
bool cAIGhoul::PlaysEatCorpse() const {
    return EnemyNameContains(GetChannel0Action(), "EatCorpse");
}

// The chase and the attack turn ----------------------------------------------------------------------

bool cAIGhoul::StartChase() {
    // The base chase runs first even when a spot is assigned; the spot only stops the ghoul's own
    // chase state from being set up on top of it.
    if (!cAIEnemy::StartChase() || GetAssignedSmartData())
        return false;
    cEntity* target = GetTargetEntity();
    if (!target)
        return false;
    stChaseParams p;
    // The random part spreads the pack out: the masked number runs from 0 to 32767, so the
    // distance runs from 550 (0) to 700 (32767), and 16384 gives about 625.
    p.Set(target, 150.0f, 550.0f + 150.0f * (float(Rand() & 0x7FFF) / 32767.0f), 1.0f, 3.0f, true);
    const char* desc = cAICharStChaseGhoul::kDesc;
    cAIComponent* state = CreateState(&desc, &p, this);
    cAIStateController* states = GetStateController();
    if (!state)
        return false;
    // The state belongs to this method until ChangeState accepts it; when there is no controller
    // or it refuses, the state has to be deleted here or it leaks.
    if (!states || !states->ChangeState(state)) {
        delete state;
        return false;
    }
    return true;
}

bool cAIGhoul::BeginAttackTurn() {
    if (!cAIEnemy::BeginAttackTurn() || GetAssignedSmartData())
        return false;
    return StartChaseDoAction();
}

// The description decides which type the untyped parameters are cast to, so a caller must pair a
// chase description with stChaseParams and a do-action description with stDoActionParams. The
// class tests also accept the general enemy descriptions, so requests made under those names yield
// ghoul states as well.
cAIComponent* cAIGhoul::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    if (desc && *desc && parameters) {
        if (cAICharStChaseGhoul::IsClassDesc(*desc))
            return new cAICharStChaseGhoul(GetEntity(), owner, *static_cast<const stChaseParams*>(parameters));
        if (cAICharDoActionEntGhoul::IsClassDesc(*desc))
            return new cAICharDoActionEntGhoul(GetEntity(), owner, *static_cast<const stDoActionParams*>(parameters));
    }
    return cAIEnemy::CreateState(desc, parameters, owner);
}

void cAIGhoul::EvaluateAttackChoice() {
    decisionPending = false;
    sEnemyDoActionParams* record = GetDoActionParams();
    if (attackMode) {
        // An attack chosen earlier is thrown away when the line to the target is blocked, which
        // makes room for a new decision below.
        auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15));
        if (chase && !chase->IsLineClear())
            record->action = " ";
    }
    if (!(record->action == " "))
        return;
    const char* running = GetChannel0Action();
    // While one of these four still plays, no new choice is asked for; decisionPending stays false
    // until a later evaluation finds the action over.
    for (const char* a : {"Attack", "Attack0", "Attack1", "Vomit"})
        if (EnemyNameIs(running, a))
            return;
    decisionPending = true;
}

void cAIGhoul::ChooseAttack() {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return;
    stChaseDoActionParams record;
    state->GetParams(&record);
    sEnemyAttackRow row;
    cAITeamManager* teams = cAITeamManager::GetInstance();
    // Vomit needs both the berserker mode and a team manager that isn't stopped; otherwise one of
    // the three claws is drawn, even for a berserker.
    if (!teams->IsStopped() && bInBerserkerMode) {
        row.action = "Vomit";
        row.maximum = 500.0f;
        row.maximumVertical = 300.0f;
    } else {
        static const struct {
            const char* name;
            float maximum;
        } kClaws[] = {{"Attack", 250.0f}, {"Attack0", 100.0f}, {"Attack1", 100.0f}};
        const int pick = RandomNoRepeat(0, 3, EnemyBehaviourKey(this));
        // The index is checked before use: a pick of 0 to 2 selects its row, anything else, such
        // as 3, falls back to "Attack" with its reach of 250.
        const auto& claw = kClaws[pick >= 0 && pick < 3 ? pick : 0];
        row.action = claw.name;
        row.maximum = claw.maximum;
        row.setVertical = false;
        row.approach = 1;
    }
    EnemyAttackRow(&record, row);
    EnemyApplyRecord(this, state, record);
}

void cAIGhoul::ChooseAttackAgainstCover() {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return;
    stChaseDoActionParams record;
    state->GetParams(&record);
    // Only the distances and the way check change; the action already in the record is kept, but
    // it must now be delivered from distance 0.
    record.fMinDist = record.fMaxDist = 0.0f;
    record.bCheckWay = 1;
    EnemyApplyRecord(this, state, record);
}

bool cAIGhoul::TrySpecialAttack() {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (cAITeamManager::GetInstance()->IsStopped() || !bInBerserkerMode || !state)
        return false;
    stChaseDoActionParams record;
    state->GetParams(&record);
    sEnemyAttackRow row;
    // The reach here is 700 against the 500 of ChooseAttack. The result tells whether the new
    // record was applied as a change.
    row.action = "Vomit";
    row.maximum = 700.0f;
    row.chaseMaximum = 500.0f;
    row.maximumVertical = 500.0f;
    EnemyAttackRow(&record, row);
    return EnemyApplyIfChanged(this, record);
}

// Feeding spots and corpses --------------------------------------------------------------------------

bool cAIGhoul::Think(float step) {
    cWalkCharEntity* w = GetWalkChar();
    cEntity* player = GetPlayerEntity();
    // Hunger needs a free, calm ghoul below the life threshold. TryEatCorpse repeats the
    // assignment and mode tests because NotifyCorpseToGhouls also calls it directly.
    if (w && !GetAssignedSmartData() && !bInBerserkerMode &&
        float(w->GetLife()) < EnemyLifeShare(w, GetEnemyParam("LifeThresholdForDinner"))) {
        // The dinner interval is compared with the stamp itself, not with the time since it.
        if (GetEnemyParam("TimeBetweenDinner") < lastDinnerTime)
            TryEatCorpse();
        else if (player && std::sqrt(EnemyDistanceSq(player, w)) > GetEnemyParam("DistanceToForceDinner"))
            TryEatCorpse();
    }
    // The distance stays squared to match kWakeDistanceSq: a player 390 units away gives 152100,
    // below 160000, and wakes the pack, while 410 gives 168100 and does not.
    if (IsAtHungerPoint() && player && EnemyDistanceSq(player, GetEntity()) < kWakeDistanceSq)
        ForceAllGhoulsToAttack();
    return cAIEnemy::Think(step);
}

bool cAIGhoul::IsAtHungerPoint() const {
    return EnemyNameIs(EnemySmartObjectModel(GetAssignedSmartData()), "hungerpoint");
}

// Sends a hurt ghoul to a corpse and returns true only when it has really set off. The tests come
// before the search and the slot is taken last, so a refused try changes nothing.
bool cAIGhoul::TryEatCorpse() {
    cWalkCharEntity* w = GetWalkChar();
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    // The stamp starts at 0, so the wait also covers the first 5 seconds of world time: at time 3
    // with no meal yet, 3 - 0 is below 5 and the try is refused.
    if (GetWorldTime() - lastDinnerTime < 5.0f || bInBerserkerMode || GetAssignedSmartData())
        return false;
    // The limit must lie strictly above the count: with a limit of 2 and one slot taken, 2 > 1
    // lets this ghoul go; the next one finds 2 > 2 and stays.
    if (!(GetEnemyParam("MaxBerserkGhouls") > float(s_berserkerSlots)) || !CanEngage())
        return false;
    if (!w || !cls || w->GetLife() >= cls->Life)
        return false;
    CSmartData* corpse =
        CSmartObjectManager::GetInstance()->FindNearestSmartData(this, "ghouldeath", 200.0f, 20000.0f, true, false);
    if (!corpse)
        return false;
    GiveUpAttackPlace();
    GoToSmartData(corpse, 1.0f, true);
    TakeBerserkerSlot();
    return true;
}

void cAIGhoul::BeforeSmartDataAction() {
    V3D point;
    if (!SmartDataPoint(GetAssignedSmartData(), &point))
        return;
    cWorld* world = GetWorld();
    const float half = ActionClassRadius(GetWalkChar());
    cEntity* found = nullptr;
    // The ghoul itself stands on the spot when it arrives: it never counts as the occupant.
    if (world && world->FindEntitiesInBox(GetEntity(), 16u, point, V3D(half, half, half), &found, true))
        ReleaseSmartData();
}

void cAIGhoul::OnGoToOrientThink() {
    cAIEnemy::OnGoToOrientThink();
    V3D point;
    cWalkCharEntity* w = GetWalkChar();
    if (!w || !SmartDataPoint(GetAssignedSmartData(), &point))
        return;
    V3D at;
    w->GetPosition(&at);
    const V3D d = at - point;
    // 90000 is 300 squared, measured in all three axes. An offset of 200 by 200 on the ground
    // gives 80000 and counts as near. Each think within range sets the ghost time to 1 again, so
    // it lasts for the whole approach.
    if (d.x * d.x + d.y * d.y + d.z * d.z < 90000.0f)
        w->SetGhostTime(1.0f);
}

void cAIGhoul::DropSmartData() {
    V3D point, contact;
    cBaseScriptType* data = GetAssignedSmartData();
    // Start and end of the sphere test are the same point, so it asks whether a body of the
    // ghoul's radius fits on the spot at all. The object must be removed while the data is still
    // assigned, before the release below.
    if (data && SmartDataPoint(data, &point) &&
        WorldSphereTest(point, point, ActionClassRadius(GetWalkChar()), &contact, 0x5FAu))
        if (auto* d = dynamic_cast<CSmartData*>(data))
            CSmartObjectManager::GetInstance()->RemoveSmartObject(d->oSmartObject);
    ReleaseSmartData();
    LeaveEngagement();
}

void cAIGhoul::OnSmartObjectPicked() {
    cAIEnemy::OnSmartObjectPicked();
    // The world time only serves as a mark above 0 that a meal has begun; ReleaseSmartData and
    // OnDamage test it that way.
    berserkerPendingTime = GetWorldTime();
}

// The central way out of a meal. With a spot it ends the eating action and gives the spot back;
// without one it takes the ghoul off the attackers and sends it chasing or back to its area. Then
// it settles a pending meal and finally the slot.
void cAIGhoul::ReleaseSmartData() {
    if (cBaseScriptType* data = GetAssignedSmartData()) {
        if (IsFeedingSpot(EnemySmartObjectModel(data)) && PlaysEatCorpse())
            PlayAction("EatCorpseEnd");
        cAICharSpec::ReleaseSmartData();
    } else {
        if (cAITeamManager* teams = cAITeamManager::PeekInstance())
            teams->RemoveAttacker(this);
        if (IsInOwnTriggerArea())
            StartChase();
        else if (returnToAreaOnTimeout)
            SetAreaState(AREA_RETURN);
    }
    // A calm ghoul enters the mode below. A berserker with life left just loses the stamp, so
    // EnterBerserker does nothing and its life stays as it is. A berserker whose life is used up
    // drops the mode and enters it again with a full BerserkLife.
    if (berserkerPendingTime > 0.0f) {
        NotifyCorpseToGhouls();
        lastDinnerTime = GetWorldTime();
        if (bInBerserkerMode) {
            if (berserkLife > 0.0f) {
                berserkerPendingTime = 0.0f;
            } else {
                berserkLife = 0.0f;
                bInBerserkerMode = false;
            }
        }
        EnterBerserker();
    }
    // A ghoul called off before it picked the corpse has no stamp and no mode, so the slot taken
    // in TryEatCorpse goes back here. A berserker keeps its slot until ExitBerserker.
    if (!bInBerserkerMode)
        ReleaseBerserkerSlot();
}

void cAIGhoul::ReleaseSmartObjectUse() {
    if (GetAssignedSmartData() && AssignedObject()) {
        ReleaseSmartData();
        ClearAssignment();
    }
}

void cAIGhoul::CancelSmartData() {
    cWalkCharEntity* w = GetWalkChar();
    // A dead ghoul must neither play an action nor start a chase, so it leaves before anything is
    // touched.
    if (!w || w->GetLife() <= 0)
        return;
    // Called as the spot's owner changes: the assignment goes, the spot is the changer's.
    ClearAssignment();
    if (PlaysEatCorpse()) {
        PlayAction("EatCorpseEnd");
        ReleaseSmartData();
    }
    cEntity* player = GetPlayerEntity();
    if (!player || attackMode)
        return;
    stChaseParams p;
    p.Set(player, 150.0f, 550.0f + RandRange(0.0f, 150.0f), 1.0f, 3.0f, true);
    const char* desc = cAICharStChaseGhoul::kDesc;
    cAIComponent* state = CreateState(&desc, &p, this);
    cAIStateController* states = GetStateController();
    // The chase is set up directly, without the checks of StartChase, and so are the ownership
    // rules: a state that no controller took is deleted here.
    if (state && (!states || !states->ChangeState(state)))
        delete state;
}

void cAIGhoul::CancelSmartDataNow() {
    cBaseScriptType* data = GetAssignedSmartData();
    if (!data) {
        cAIEnemy::CancelSmartDataNow();
        return;
    }
    if (IsFeedingSpot(EnemySmartObjectModel(data)) && PlaysEatCorpse()) {
        PlayAction("EatCorpseEnd");
        ReleaseSmartData();
    } else {
        // A ghoul that isn't eating yet has no meal to settle, so the object's owner is merely
        // cleared, through a hook that may not be installed, and the assignment dropped.
        if (cBaseScriptType* object = AssignedObject())
            if (AISmartDataHooks().setOwner)
                AISmartDataHooks().setOwner(object, nullptr);
        ClearAssignment();
    }
    if (cAITeamManager* teams = cAITeamManager::PeekInstance())
        teams->RemoveAttacker(this);
    if (IsInOwnTriggerArea())
        StartChase();
    else if (returnToAreaOnTimeout)
        SetAreaState(AREA_RETURN);
}

// Wakes disabled ghouls' behaviour as well, since the list is asked for without the enabled
// filter. The script call comes once after the loop, even when no ghoul was alive.
void cAIGhoul::ForceAllGhoulsToAttack() {
    for (cAIGhoul* g : Ghouls(false)) {
        const cWalkCharEntity* w = g->GetWalkChar();
        if (!w || w->GetLife() <= 0)
            continue;
        // The release has to come before the request, because BeginAttackTurn refuses as long as a
        // spot is assigned.
        g->ReleaseSmartData();
        g->RequestAttack();
    }
    EnemyCallScript("Ghoul.OnStopEating", nullptr);
}

void cAIGhoul::NotifyCorpseToGhouls() {
    for (cAIGhoul* g : Ghouls(true)) {
        const cWalkCharEntity* w = g->GetWalkChar();
        if (g == this || !w || w->GetLife() <= 0)
            continue;
        if (!g->TryEatCorpse())
            LeaveEngagement();
    }
}

// Berserker mode --------------------------------------------------------------------------------------

void cAIGhoul::TakeBerserkerSlot() {
    // The flag makes a second call harmless, so a ghoul adds at most 1 to the shared count.
    if (holdsBerserkerSlot)
        return;
    holdsBerserkerSlot = true;
    ++s_berserkerSlots;
}

void cAIGhoul::ReleaseBerserkerSlot() {
    if (!holdsBerserkerSlot)
        return;
    holdsBerserkerSlot = false;
    // ResetBerserkerSlots can zero the count while a ghoul still holds its flag; the test keeps
    // the late release from taking it to -1.
    if (s_berserkerSlots > 0)
        --s_berserkerSlots;
}

void cAIGhoul::EnterBerserker() {
    // Needs a stamp above 0. The life is loaded before the script is called, so the script already
    // finds a complete berserker.
    if (!(berserkerPendingTime > 0.0f) || bInBerserkerMode)
        return;
    berserkLife = GetEnemyParam("BerserkLife");
    bInBerserkerMode = true;
    enterBerserker.PushString(GetEntity() ? GetEntity()->GetName() : "");
    enterBerserker.Call(false);
    berserkerPendingTime = 0.0f;
    hitsWhilePending = 0;
}

void cAIGhoul::DoBerserkerDamage(float damage) {
    if (!bInBerserkerMode)
        return;
    // With 30 left, a damage of 10 leaves 20 and the mode goes on; a further 25 gives -5, which is
    // set to 0 and ends the mode.
    berserkLife -= damage;
    if (berserkLife <= 0.0f) {
        berserkLife = 0.0f;
        ExitBerserker();
    }
}

void cAIGhoul::ExitBerserker() {
    if (!bInBerserkerMode)
        return;
    bInBerserkerMode = false;
    exitBerserker.PushString(GetEntity() ? GetEntity()->GetName() : "");
    exitBerserker.Call(false);
    ReleaseBerserkerSlot();
    // The new stamp makes TryEatCorpse refuse for the next 5 seconds, so the ghoul can't go from
    // one rage straight to the next corpse.
    lastDinnerTime = GetWorldTime();
}

void cAIGhoul::ForceBerserker(float delay) {
    if (bInBerserkerMode)
        return;
    // The stamp is set back by the delay and must still be above 0: at world time 10 a delay of 4
    // gives 6 and the mode starts, a delay of 12 gives -2 and it doesn't.
    berserkerPendingTime = GetWorldTime() - delay;
    EnterBerserker();
}

// Hits and defence ------------------------------------------------------------------------------------

void cAIGhoul::OnDamage(int damage, const char* attacker) {
    if (!IsEnabled())
        SetEnable(true);
    if (berserkerPendingTime > 0.0f)
        ++hitsWhilePending;
    cWalkCharEntity* w = GetWalkChar();
    bool released = false;
    if (TiredReaction()) {
        const char* type = w ? w->GetHitRecord().Type.c_str() : "";
        // This test reads the assigned spot, so it must come before the release below. A "Crystal"
        // hit frees only the ghoul that was struck, not the whole pack.
        if (!EnemyNameIs(type, "Crystal") && IsAtHungerPoint())
            ForceAllGhoulsToAttack();
        if (GetAssignedSmartData()) {
            ReleaseSmartData();
            released = true;
        }
    }
    if (!released) {
        const char* running = GetChannel0Action();
        if ((EnemyNameIs(running, "EatCorpse") || EnemyNameIs(running, "EatCorpse0")) &&
            EnemyNameIs(attacker, "Tarrin"))
            ReleaseSmartData();
    }
    cAIEnemy::OnDamage(damage, attacker);
}

void cAIGhoul::ReactToPreHit(const char* attacker, float time, const V3D& point, int dodgeValue, int extra) {
    if (!IsEnabled())
        SetEnable(true);
    // From the third hit during a pending meal the reaction is forced, for the length of the base
    // call only.
    const bool force = hitsWhilePending >= 3;
    if (force)
        alwaysReact = true;
    cAIEnemy::ReactToPreHit(attacker, time, point, dodgeValue, extra);
    if (force)
        alwaysReact = false;
}

bool cAIGhoul::Dodge(int sector, float time, int dodgeValue) {
    (void)time;
    if (GetAssignedSmartData()) {
        // A feeding ghoul ignores the first two hits. From the third it gives up the spot first
        // and then dodges.
        if (hitsWhilePending < 3)
            return false;
        ReleaseSmartData();
    }
    const char* running = GetChannel0Action();
    if (EnemyNameIs(running, "DodgeBack") || EnemyNameIs(running, "DodgeLeft") || EnemyNameIs(running, "DodgeRight"))
        return false;
    const char* dodge = nullptr;
    switch (MoveForHitReaction(300.0f, sector, dodgeValue)) {
    case AI_SIDE_RIGHT: dodge = "DodgeRight"; break;
    case AI_SIDE_LEFT: dodge = "DodgeLeft"; break;
    case AI_SIDE_BACK: dodge = "DodgeBack"; break;
    // No usable side means no dodge, and the caller gets false.
    default: return false;
    }
    cWalkCharEntity* w = GetWalkChar();
    return w && w->GetActCtrl() && w->GetActCtrl()->PlayAction(dodge, false, 1.0f);
}

// The chase ------------------------------------------------------------------------------------------

bool cAICharStChaseGhoul::ChaseStep() {
    // The base step has priority; only when it has nothing to do does the ghoul strafe. The answer
    // is true either way.
    if (cAICharStChaseEnemy::ChaseStep())
        return true;
    EnemyStrafeStep(this, &strafeTimer, strafePeriod, &strafeSide, 4, 2.0f, 3.0f);
    return true;
}

// The do-action ----------------------------------------------------------------------------------------

bool cAICharDoActionEntGhoul::CanDoAction() {
    const bool answer = cAICharDoActionEntEnemy::CanDoAction();
    const auto* ghoul = dynamic_cast<const cAIGhoul*>(Enemy());
    // Catches a vomit that was chosen while berserk and comes due after the mode has ended. The
    // refusal gives the caller a chance to judge the claw's own range of 0 to 250 before it
    // strikes.
    if (ghoul && !ghoul->bInBerserkerMode && m_params.sAction == "Vomit") {
        m_params.sAction = "Attack";
        m_params.fMinDist = 0.0f;
        m_params.fMaxDist = 250.0f;
        return false;
    }
    return answer;
}

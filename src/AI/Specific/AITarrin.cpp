/*
 * Runs an ally that switches between following, fighting and scripted errands. Engage and
 * Disengage flip the engaged flag and install the matching chase; UpdateEngaged then raises the
 * attack request, and ChooseAttack fills the shared do-action record. Script calls enter through
 * CallFunction, which sends the ally to smart data or back to following. While a smart data is
 * assigned, neither Engage nor Disengage installs a chase, so an errand must release it before the
 * ally can follow again. The two state classes below add sidestepping to chases of anyone but the
 * player, and a posed arrival to walks.
 */
#include "AI/Specific/AITarrin.h"
#include "AI/Specific/AIEnemyShared.h"

#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIState.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/SmartObject.h"
#include "AI/Generic/SmartObjectManager.h"
#include "AI/Generic/TriggerArea.h"
#include "AI/Specific/AIEnemy.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
#include "Global/Script/ScriptHooks.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

cWithLifeEntity* Living(cEntity* e) { return dynamic_cast<cWithLifeEntity*>(e); }

V3D PosOf(const cEntity* e) {
    V3D p;
    if (e)
        e->GetPosition(&p);
    return p;
}

// Squared, so thresholds in this code are squares too: 640000 stands for a distance of 800 and
// 490000 for 700.
float DistSq(const cEntity* a, const cEntity* b) { return (PosOf(a) - PosOf(b)).LengthSq(); }

// An empty or null name gives null, which lets UpdateEngaged pass on an empty answer from the team
// list without a test of its own.
cEntity* FindNamed(const char* name) {
    cWorld* world = GetWorld();
    return world && name && *name ? world->FindEntity(name) : nullptr;
}

// Takes ownership of the state: it goes to the controller, or is deleted here when there is no
// controller or the change is refused. Callers must not touch the pointer afterwards.
void Install(cAIChar* ai, cAIComponent* state) {
    if (!state)
        return;
    cAIStateController* states = ai->GetStateController();
    if (!states || !states->ChangeState(state))
        delete state;
}

const char* const kStickModel = "tarrinstick";
const char* const kStickName = "Smart_Tarrin";
const char* const kPointModel = "tarrin_point";

} // namespace

// cAITarrin ---------------------------------------------------------------------------------------

cAITarrin::cAITarrin(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIFriend(entity, creator, behaviourName) {
    minWait = 0.0f;
    maxWait = 2.0f;
}

cAITarrin::~cAITarrin() { attackTargetName = ""; }

CSmartObject* cAITarrin::GetStick() const {
    // The manager may have been released with the level: never keep a freed stick.
    const CSmartObjectManager* manager = CSmartObjectManager::Existing();
    if (!m_stick || !manager)
        return nullptr;
    const std::vector<CSmartObject*>& all = manager->GetAll();
    // The pointer is only compared here, not followed, because the stick may already be freed. The
    // name is read once the manager's list has proved the object alive, and it also rules out
    // another object that took the same address.
    const bool held = std::find(all.begin(), all.end(), m_stick) != all.end();
    return held && m_stick->Name == kStickName ? m_stick : nullptr;
}

// Whole names only. IsReadyToAttack is wider: there, any action whose name contains "Stunned"
// holds the attack back.
bool cAITarrin::IsStunnedExactly() const {
    const char* a = GetChannel0Action();
    return EnemyNameIs(a, "Stunned") || EnemyNameIs(a, "StunnedInit") || EnemyNameIs(a, "StunnedEnd");
}

bool cAITarrin::OnActivate() {
    ForceOrderNotToAttack();
    return cAIFriend::OnActivate();
}

void cAITarrin::OnDeath(const char* attacker) {
    // GetStick checks the pointer against the manager first, so a stick that went with the level
    // is not dropped a second time.
    if (CSmartObject* stick = GetStick())
        CSmartObjectManager::GetInstance()->DropSmartObjectByName(stick->Name.c_str());
    m_stick = nullptr;
    cAIFriend::OnDeath(attacker);
}

bool cAITarrin::IsReadyToAttack() {
    return cAIFriend::IsReadyToAttack() && !GetAssignedSmartData() && !std::strstr(GetChannel0Action(), "Stunned");
}

void cAITarrin::ForceOrderNotToAttack() {
    // Disengage returns at once for an ally that is not engaged. Setting the flag first gets past
    // that test, so the follow chase is installed even when the ally was already following.
    engaged = true;
    Disengage();
}

void cAITarrin::Disengage() {
    cEntity* player = GetPlayerEntity();
    cEntity* self = GetEntity();
    if (!engaged || !player || !self)
        return;
    cEntity* target = GetTarget();
    cEntity* chased = player;
    float speed = 1.0f;
    // A live, active target in the same trigger area as the ally is shadowed at 150 to 300;
    // otherwise the ally goes back to the player. For the player the pace depends on distance: at
    // 900 it runs at 1.0, at 500 it walks at 0.4.
    if (target && target->IsActive() && AIEntityLife(target) > 0 &&
        FindTriggerAreaAt(PosOf(target)) == FindTriggerAreaAt(PosOf(self))) {
        chased = target;
        followMin = 150.0f;
        followMax = 300.0f;
    } else {
        followMin = 100.0f;
        followMax = 399.0f;
        speed = DistSq(player, self) > 640000.0f ? 1.0f : 0.4f;
    }
    // Cleared before the smart data test, so an ally on an errand still counts as disengaged
    // although no chase is installed for it.
    engaged = false;
    if (GetAssignedSmartData())
        return;
    stChaseParams p;
    // The random extra goes into this chase only and is not stored. With followMax 399 and a roll
    // of 60 the chase starts with 459, while OnChaseThink later sets it from the plain 399.
    p.Set(chased, followMin, followMax + RandRange(0.0f, 100.0f), speed, 3.0f, true);
    const char* desc = "CHASE CHAR STATE";
    Install(this, RequestComponent(&desc, &p));
}

void cAITarrin::Engage() {
    cEntity* target = GetTarget();
    if (GetAssignedSmartData() || !target)
        return;
    engaged = true;
    stChaseDoActionParams& p = DoActionParams();
    p.pTarget = target;
    p.fSpeed = 1.0f;
    // A single blank marks "no attack chosen yet". UpdateEngaged compares with exactly this text
    // before it asks for an attack, so the two must stay the same.
    p.sAction = " ";
    const char* desc = "CHASE DO ACTION ENT CHAR STATE";
    Install(this, RequestComponent(&desc, &p));
}

void cAITarrin::UpdateEngaged() {
    // Withdrawn at the start of each update and raised again only on the last line, so the early
    // returns for a missing chase or a running attack leave no request standing.
    attackRequested = false;
    auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE CHAR STATE", false, AI_STATUS_ACTIVE));
    if (!chase)
        return;
    if (!chase->MayBackOff())
        DoActionParams().sAction = " ";
    const char* now = GetChannel0Action();
    if (EnemyNameIs(now, "Attack") || EnemyNameIs(now, "Attack0") || EnemyNameIs(now, "Attack1") ||
        EnemyNameIs(now, "Attack2"))
        return;
    cEntity* target = GetTarget();
    cEntity* self = GetEntity();
    if (target && self && target->GetAIChar()) {
        // The target is reconsidered when the ally has spent over 3 seconds on it and its last
        // attack is also over 3 seconds old. Being synced, or more than 700 away, is enough alone.
        // If no other enemy is found, the old target stays.
        const bool dragging = timeWithTarget > 3.0f && GetWorldTime() - lastAttackTime > 3.0f;
        if (dragging || AIEntityHasSynced(target) || DistSq(target, self) > 490000.0f) {
            const char* name = cAITeamList::Exists() ? cAITeamList::GetInstance()->GetNearestMemberToEntity(
                                                           "ENEMIES", AI_ANY_BEHAVIOUR, 400.0f, self)
                                                     : "";
            if (cEntity* nearest = FindNamed(name))
                SetTarget(nearest);
        }
    }
    attackRequested = DoActionParams().sAction == " " && GetTarget();
}

void cAITarrin::ChooseAttack() {
    // The attack is handed to a running do-action chase. Without one nothing is written, so the
    // record keeps its blank action and the request can be raised again.
    auto* state = dynamic_cast<cAICharStChaseDoActionEnt*>(
        FindSubComponent("CHASE DO ACTION ENT CHAR STATE", false, AI_STATUS_ACTIVE));
    if (!state)
        return;
    static const char* const attacks[] = {"Attack", "Attack0", "Attack1", "Attack2"};
    static const float ranges[] = {250.0f, 200.0f, 350.0f, 200.0f};
    // One roll indexes both tables, so they must keep the same length and order. A roll of 2 gives
    // "Attack1" with a reach of 350, used for both the action and the chase distance.
    const int k = Rand() % 4;
    stChaseDoActionParams& p = DoActionParams();
    p.fActMinDist = 0.0f;
    p.fActMaxDist = ranges[k];
    p.fMinDist = 0.0f;
    p.fMaxDist = ranges[k];
    p.sAction = attacks[k];
    p.bActionStopped = false;
    state->SetParams(p);
}

void cAITarrin::OnAfterAttack() {
    cEntity* hit = FindNamed(attackTargetName.c_str());
    // Compares with the life noted by "OnBeforeAttack". A target noted at 80 and still at 80 was
    // not hurt; one that can no longer be found counts as changed.
    const bool changed = !hit || AIEntityLife(hit) != attackTargetLife;
    // Read before the base call so that the old time can be put back after it.
    const float kept = lastAttackTime;
    cAIFriend::OnAfterAttack();
    if (!changed) {
        // A blow that did nothing leaves the ally ready at once.
        lastAttackTime = kept;
        wait = 0.0f;
    }
}

void cAITarrin::PlayHitReaction(int side, int strength) {
    if (IsStunnedExactly())
        return;
    // Remainders 1 and 2 dodge, 0 falls through to the base reaction. A dodge roll with no free
    // side ends here too, with no reaction played. An ally on a smart data does not dodge.
    if (Rand() % 3 > 0 && !GetAssignedSmartData()) {
        const int d = FindFreeDirection(200.0f, AI_SIDE_NONE);
        if (d == AI_SIDE_LEFT)
            PlayAction("DodgeLeft");
        else if (d == AI_SIDE_RIGHT)
            PlayAction("DodgeRight");
        return;
    }
    cAIFriend::PlayHitReaction(side, strength);
}

bool cAITarrin::OnChaseThink(cAIComponent* state) {
    cEntity* player = GetPlayerEntity();
    if (!state || !player)
        return false;
    // With a target the chase parameters are left alone; the rest only steers the following of the
    // player.
    if (GetTarget())
        return true;
    auto* chase = dynamic_cast<cAICharStChase*>(state);
    if (!chase)
        return true;
    stChaseParams p;
    // While the player pushes, the ally keeps well back, at 700 to 800, and walks.
    if (std::strstr(AIEntityChannel0Action(player), "Push")) {
        p.Set(player, 700.0f, 800.0f, 0.4f, 3.0f, true);
    } else {
        const bool onPath = !chase->GetPath().empty();
        const bool near = GetEntity() && DistSq(player, GetEntity()) <= 640000.0f;
        // The slow pace needs both a path and a player within 800. At 500 with a path it is 0.4;
        // at 900, or without a path, it is 1.0.
        p.Set(player, followMin, followMax, onPath && near ? 0.4f : 1.0f, 3.0f, true);
    }
    chase->SetParams(p);
    return true;
}

cAIComponent* cAITarrin::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    // Without a record the base answers (the static state, the controller).
    if (desc && *desc && parameters) {
        // The chain holds the general "CHASE CHAR STATE" too, so the request made by Disengage
        // gives the strafing chase for an enemy. For the player it falls to the base. The record
        // is cast by description alone, so description and record type must agree.
        if (cAICharStChaseTarrin::IsClassDesc(*desc)) {
            const stChaseParams& p = *static_cast<const stChaseParams*>(parameters);
            if (p.pTarget != GetPlayerEntity())
                return new cAICharStChaseTarrin(GetEntity(), owner, p);
        } else if (cAICharStGoToTarrin::IsClassDesc(*desc)) {
            return new cAICharStGoToTarrin(GetEntity(), owner, *static_cast<const stGoToParams*>(parameters));
        }
    }
    return cAIFriend::CreateState(desc, parameters, owner);
}

void cAITarrin::Recover() {
    if (GetAssignedSmartData() || AIEntityLife(GetEntity()) <= 1)
        return;
    // The time runs on whatever the action is, and only the order resets it. An ally that leaves
    // another action after 7 seconds is therefore sent following as soon as it plays "Relax".
    recoveryTime += GetStep();
    if (recoveryTime > 5.0f && EnemyNameIs(GetChannel0Action(), "Relax")) {
        recoveryTime = 0.0f;
        ForceOrderNotToAttack();
    }
}

void cAITarrin::DropSmartData() {
    const char* a = GetChannel0Action();
    if (std::strstr(a, "Statue") && std::strstr(a, "Search"))
        ReleaseSmartData();
    else
        ResetIdleTime();
}

void cAITarrin::BeforeSmartDataAction() {
    CSmartObject* object = dynamic_cast<CSmartObject*>(AssignedObject());
    if (!object || !EnemyNameIs(object->GetModelName(), kStickModel))
        return;
    // The stick makes sense only while the player stands in "PushRelax". If the player has let go
    // meanwhile, the errand is dropped before its action starts.
    if (!EnemyNameIs(AIEntityChannel0Action(GetPlayerEntity()), "PushRelax")) {
        ReleaseSmartData();
        Disengage();
    }
}

void cAITarrin::GoToPickStick() {
    if (IsStunnedExactly())
        return;
    PlayAction("Relax");
    ReleaseSmartData();
    CSmartObjectManager* manager = CSmartObjectManager::GetInstance();
    // One stick is made and then reused: later calls only move its data. A null answer also covers
    // a stick lost with its manager, and then the old pointer is overwritten unread.
    if (!GetStick()) {
        m_stick = manager->CreateSmartObject();
        m_stick->RawType = kStickModel;
        m_stick->Name = kStickName;
        CSmartData* data = m_stick->CreateSmartData();
        data->UsableBy = "Tarrin";
        data->PickAction = "PushRelaxInit";
    }
    CSmartData* data = m_stick->GetSmartDataAt(0);
    cEntity* player = GetPlayerEntity();
    if (!data || !player)
        return;
    const cObjEntity* body = dynamic_cast<const cObjEntity*>(player);
    const float a = WrapAngle(body ? body->GetAngles().y : 0.0f);
    // Places the stick 185 from the player, against the direction of the yaw, and turns it half
    // round. With a yaw of 0 the point is the player's position less 185 in z, and the angle is
    // -3.14 wrapped.
    V3D point = PosOf(player) - V3D(185.0f * std::sin(a), 0.0f, 185.0f * std::cos(a));
    data->Ang = V3D(0.0f, WrapAngle(a - 3.14f), 0.0f);
    cWalkCharEntity* w = GetWalkChar();
    V3D floor;
    // If the probe finds no floor, the point keeps the player's height.
    if (w && AIProbeFloorForEntity(w, point, &floor, w->GetBodyHeight(), 5000.0f))
        point = floor;
    data->Pos = point + V3D(0.0f, 10.0f, 0.0f);
    // Position and angles are written before the object is activated and the walk begins, so the
    // ally sets out for the new place.
    manager->ActivateSmartObject(m_stick->Name.c_str());
    GoToSmartData(data, 1.0f, true);
}

void cAITarrin::LeaveStick() {
    if (cWalkCharEntity* w = GetWalkChar())
        w->SetActionSet("");
    ReleaseSmartData();
    // Read after the release, so the closing action fits whatever the ally is playing at that
    // moment.
    const char* a = GetChannel0Action();
    if (EnemyNameIs(a, "PushRelax"))
        PlayAction("PushRelaxEnd");
    else if (EnemyNameIs(a, "Search"))
        PlayAction("SearchEnd");
    ForceOrderNotToAttack();
}

void cAITarrin::GoToPoint(bool duck) {
    if (IsStunnedExactly())
        return;
    // The old errand is released before the search, so if no point is found the ally is left with
    // neither.
    if (GetAssignedSmartData())
        ReleaseSmartData();
    if (duck)
        if (cWalkCharEntity* w = GetWalkChar())
            w->SetActionSet("Duck");
    if (CSmartData* d =
            CSmartObjectManager::GetInstance()->FindNearestSmartData(this, kPointModel, 100.0f, 5000.0f, false, false))
        GoToSmartData(d, 1.0f, true);
}

// Unlike GoToPoint this does not refuse when stunned, and it picks a random point instead of the
// nearest.
void cAITarrin::GoToLibrary() {
    if (cWithLifeEntity* w = Living(GetEntity()))
        w->SetInvulnerable(true);
    if (GetAssignedSmartData())
        ReleaseSmartData();
    if (CSmartData* d =
            CSmartObjectManager::GetInstance()->FindRandomSmartData(this, kPointModel, 100.0f, 2000.0f, false, false))
        GoToSmartData(d, 1.0f, true);
}

void cAITarrin::NotifyEnemiesIAmStunned() {
    cEntity* self = GetEntity();
    cEntity* player = GetPlayerEntity();
    if (!self || !player || !cAITeamList::Exists())
        return;
    std::vector<cAIInfoMemberTeam*> members;
    cAITeamList::GetInstance()->GetMetaTeamMembers("ENEMIES", &members);
    for (cAIInfoMemberTeam* m : members) {
        cEntity* e = m ? m->GetEntity() : nullptr;
        cAIEnemy* enemy = e ? dynamic_cast<cAIEnemy*>(e->GetAIChar()) : nullptr;
        if (!e || !e->IsActive() || !enemy || e == self || e->GetTeam() == self->GetTeam() || AIEntityLife(e) <= 0)
            continue;
        // Only enemies now after this ally are turned on the player; those with another target
        // keep it. Inactive, dead and same-team members were passed over above.
        if (EnemyNameIs(enemy->targetName.c_str(), self->GetName()))
            enemy->SetAttackTargetByName(player->GetName(), true);
    }
}

int cAITarrin::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    // The position in this table is the case number below, so the two must change together. A name
    // added at the end without a case of its own would fall into the default, which notes the
    // target for "OnBeforeAttack".
    static const char* const methods[] = {"GoToPickStick", "LeaveStick",  "GoGoGo",    "GoToStatue",
                                          "GoToLibrary",   "FollowMe",    "OnWallHold", "NotifyEnemiesIAmStunned",
                                          "OnSmartObjectPicked", "OnRespawn", "OnBeforeAttack"};
    int found = -1;
    for (int i = 0; i < int(sizeof(methods) / sizeof(methods[0])); ++i)
        if (EnemyNameIs(name, methods[i]))
            found = i;
    if (found < 0)
        return cAIFriend::CallFunction(name, args, state);
    if (!args)
        return 1;
    // These methods take no arguments. A call that brings some is left to the base, even when the
    // name is in the table.
    if (!cScriptArgs(args).Match(""))
        return cAIFriend::CallFunction(name, args, state);
    switch (found) {
    case 0: GoToPickStick(); break;
    case 1: LeaveStick(); break;
    case 2: GoToPoint(true); break;
    case 3: GoToPoint(false); break;
    case 4: GoToLibrary(); break;
    case 5: ForceOrderNotToAttack(); break;
    case 6: break;
    case 7: NotifyEnemiesIAmStunned(); break;
    case 8: {
        auto* data = dynamic_cast<CSmartData*>(GetAssignedSmartData());
        CSmartObject* object = data ? data->oSmartObject : nullptr;
        const char* model = object ? object->GetModelName() : "";
        // Points that are merely walked to have nothing to pick up, so only other models, such as
        // the stick, are picked.
        if (data && !EnemyNameIs(model, "Tarrin_Point") && !EnemyNameIs(model, kPointModel))
            data->PickObject();
        break;
    }
    case 9:
        // The target is chosen first because Disengage reads it to decide between shadowing an
        // enemy and following the player.
        SetTarget(ChooseTarget());
        ForceOrderNotToAttack();
        break;
    default:
        if (cEntity* target = GetTarget()) {
            attackTargetName = target->GetName();
            attackTargetLife = AIEntityLife(target);
        }
        break;
    }
    return 0;
}

// cAICharStChaseTarrin ------------------------------------------------------------------------------

bool cAICharStChaseTarrin::IsClassDesc(const char* desc) {
    static const char* const chain[] = {"CHASE TARRIN STATE CHAR", "CHASE SPECIFIC STATE CHAR", "CHASE CHAR STATE",
                                        "MOV STATE", "STATE", "AI COMPONENT", nullptr};
    return AIDescInChain(desc, chain);
}

bool cAICharStChaseTarrin::ChaseStep() {
    const bool result = cAICharStChaseSpec::ChaseStep();
    auto* ai = dynamic_cast<cAICharSpec*>(GetEntity() ? GetEntity()->GetAIChar() : nullptr);
    sWalkCharControl* control = GetControl();
    // During an action the sidestep is set to zero and written out, so that the last lateral push
    // does not carry on into the blow.
    if (ai && ai->FindSubComponent("DO ACTION ENT CHAR", false, AI_STATUS_ACTIVE)) {
        strafeFactor = 0.0f;
        if (control)
            control->Str = strafeFactor;
        return result;
    }
    // The base chase is already strafing, so its control is left as it is.
    if (m_strafeSide != 0)
        return result;
    strafeTime += ai ? ai->GetStep() : 0.0f;
    // Time and period both start at 3 seconds, so the first step of any length already picks a
    // side.
    if (strafeTime > strafePeriod) {
        strafeTime = 0.0f;
        strafeSide = ai ? ai->FindFreeDirection(200.0f, AI_SIDE_NONE) : AI_SIDE_NONE;
    }
    bool blocked = false;
    switch (strafeSide) {
    case AI_SIDE_NONE: strafeFactor = 0.0f; break;
    case AI_SIDE_RIGHT:
        if (IsRightClear(200.0f)) {
            strafeFactor = 0.7f;
        } else if (IsLeftClear(200.0f)) {
            // The wanted side is blocked and the other is free: the ally swaps over, and the
            // restarted time gives the new side a full period.
            strafeTime = 0.0f;
            strafeFactor = -0.7f;
            strafeSide = AI_SIDE_LEFT;
        } else {
            blocked = true;
        }
        break;
    case AI_SIDE_LEFT:
        if (IsLeftClear(200.0f)) {
            strafeFactor = -0.7f;
        } else if (IsRightClear(200.0f)) {
            strafeTime = 0.0f;
            strafeFactor = 0.7f;
            strafeSide = AI_SIDE_RIGHT;
        } else {
            blocked = true;
        }
        break;
    default: return result;
    }
    if (blocked) {
        // The next choice comes within half a second.
        strafeSide = AI_SIDE_NONE;
        strafeTime = RandRange(2.5f, 3.0f);
        strafeFactor = 0.0f;
    }
    if (control)
        control->Str = strafeFactor;
    return result;
}

// cAICharStGoToTarrin -------------------------------------------------------------------------------

bool cAICharStGoToTarrin::IsClassDesc(const char* desc) {
    static const char* const chain[] = {"GO TO TARRIN STATE CHAR", "GO TO CHAR STATE", "MOV STATE", "STATE",
                                        "AI COMPONENT", nullptr};
    return AIDescInChain(desc, chain);
}

V3D cAICharStGoToTarrin::PlacementAngles() const {
    auto* ai = dynamic_cast<cAICharSpec*>(m_owner ? m_owner->GetAIChar() : nullptr);
    // For the stick these are the angles written by GoToPickStick, so the ally ends up turned as
    // the push scene needs.
    if (auto* data = dynamic_cast<CSmartData*>(ai ? ai->GetAssignedSmartData() : nullptr))
        return data->Ang;
    V3D angles;
    V3DToAngles(&angles, Position() - m_params.vDest);
    return angles;
}

void cAICharStGoToTarrin::OnArrive() {
    cAIObject* aiObject = m_owner ? m_owner->GetAIChar() : nullptr;
    cWalkCharEntity* w = GetWalkChar();
    if (w)
        w->UpdateTimers(aiObject ? aiObject->GetStep() : 0.0f);
    if (aiObject)
        aiObject->entityStepped = true;
    SetUseDisp(false);
    if (!w)
        return;
    const cActClass* cls = w->GetActClass();
    const cActionMove* move = cls ? cls->FindAction(AIEntityChannel0Action(w)) : nullptr;
    const float length = move && move->AnmTotalTime > 0.0f ? move->AnmTotalTime : 0.0f;
    w->SetGhostTime(0.25f);
    // The character is moved to the exact point over the length of its current animation, for
    // instance 0.8 seconds for an action that long. With no action, or one without length, 0.1 is
    // used so that the time is not zero.
    const V3D angles = PlacementAngles();
    GetAIPlacementHook()(w, m_params.vDest, &angles, length == 0.0f ? 0.1f : length);
}

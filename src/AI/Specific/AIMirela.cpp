/*
 * Drives a friendly fighter who follows the player, picks enemies to attack and obeys level
 * scripts. ChooseTarget supplies the target, Engage installs the state that approaches and
 * strikes, and Disengage goes back to following or just facing the player. The attack methods
 * share one DoActionParams record, in which an action name of a single space means that no attack
 * has been chosen yet. OnBeforeAttack and OnAfterAttack bracket a strike and work as a pair.
 * Scripts enter through CallFunction, and CreateState swaps in the Mirela versions of the movement
 * states at the end of the file.
 */
#include "AI/Specific/AIMirela.h"

#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIState.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/TriggerArea.h"
#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Engine3d/Engine/Font2D.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Random.h"
#include "Global/Sched/SchedFunctorManager.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

int g_showInfMirelaTelep = 0;
cIGvar ShowInfMirelaTelepAIGvar("ShowInfMirelaTelepAI", &g_showInfMirelaTelep, GV_COMMAND,
                                "0 = No Show, 1 = Show info. to teleport Mirela");
cIGvar ExtraGameNumPlayersGvar("ExtraGameNumPlayers", 1, GV_PRG_CFG, "Number of players for extra chess game");
cIGvar ExtraGameSkillLevelGvar("ExtraGameSkillLevel", 1, GV_PRG_CFG, "AI skill level for extra chess game");

// Null on either side counts as different, even when both are null, so action names can be passed
// in without a check.
bool Is(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}
// A case-sensitive substring test: "Stunned" also matches "StunnedInit" and "StunnedEnd". Null
// text gives false, but part must not be null.
bool Contains(const char* text, const char* part) {
    return text && std::strstr(text, part) != nullptr;
}

cWithLifeEntity* Living(cEntity* e) {
    return dynamic_cast<cWithLifeEntity*>(e);
}

// The entity must not be null; callers check it first.
V3D PositionOf(const cEntity* e) {
    V3D p;
    e->GetPosition(&p);
    return p;
}

// Squared, so callers compare it with squared limits: 640000 stands for a distance of 800 and
// 490000 for 700.
float DistanceSq(const cEntity* a, const cEntity* b) {
    return (PositionOf(a) - PositionOf(b)).LengthSq();
}

// Gathers the entities of the "ENEMIES" meta team into a fresh list, empty when there is no team
// list. Members without an entity are dropped, so callers may use each entry unchecked.
std::vector<cEntity*> EnemyMembers() {
    std::vector<cEntity*> out;
    if (!cAITeamList::Exists())
        return out;
    std::vector<cAIInfoMemberTeam*> members;
    cAITeamList::GetInstance()->GetMetaTeamMembers("ENEMIES", &members);
    for (cAIInfoMemberTeam* m : members)
        if (cEntity* e = m ? m->GetEntity() : nullptr)
            out.push_back(e);
    return out;
}

// A script flag passed as a number (clamped into int first: NaN reads as 0).
bool FlagOf(float value) {
    // The converted number must be exactly 1: both 0 and 2 read as off. Other script flags below
    // are tested with > 0.5f instead.
    return ScriptNumberToInt(value) == 1;
}

} // namespace

// Returns a reference to the variable behind the console setting, so a write through it changes
// the setting too.
int& ShowInfMirelaTelepAIValue() {
    return g_showInfMirelaTelep;
}

SCRIPT_CLASS_DEFINE(cAIMirela, "cAIFriendDLC") {
    SCRIPT_FIELD("bStunned", SCRIPT_KIND_BOOL, bStunned);
    SCRIPT_FIELD("bAIControlled", SCRIPT_KIND_BOOL, bAIControlled);
    SCRIPT_FIELD("bAppearZoom", SCRIPT_KIND_BOOL, bAppearZoom);
    SCRIPT_FIELD("bCanTeleport", SCRIPT_KIND_BOOL, bCanTeleport);
}

// The functors ------------------------------------------------------------------------------------

bool cMirelaEnemyTest::operator()(cEntity* entity) {
    return m_owner && m_owner->IsEnemyOfMine(entity);
}

// The entity is not needed here, because the enemy test has already filtered what the sphere
// search passes on.
void cMirelaEnemyCounter::Call(cEntity* entity) {
    (void)entity;
    if (m_owner)
        m_owner->CountOne();
}

// cAIMirela ---------------------------------------------------------------------------------------

bool& cAIMirela::FirstCrazy() {
    // One flag for the whole program, not one per object: it outlives any single cAIMirela, and
    // callers change it through the returned reference.
    static bool flag = true;
    return flag;
}

// The two functors point back at this object and belong to it; the destructor deletes them.
// CountEnemiesAround lends them to the world's sphere search.
cAIMirela::cAIMirela(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIFriendDLC(entity, creator, behaviourName), m_countCallback(new cMirelaEnemyCounter(this)),
      m_enemyTest(new cMirelaEnemyTest(this)) {
    SetScriptClass(GetScriptClass());
    SetTargetDirectly(nullptr);
    engaged = false;
    attackRequested = false;
    if (cWithLifeEntity* w = Living(entity))
        w->GetArrowIndicator().TgType = 2;
    if (entity)
        entity->SetGroupIndex(2);
    lastAttackTime = 0.0f;
    wait = 0.0f;
    minWait = 1.0f;
    maxWait = 3.0f;
    move.Clear();
}

cAIMirela::~cAIMirela() {
    // Its three scheduled calls are bound to it: none may run after it.
    if (CSchedFunctorManager* sched = CSchedFunctorManager::PeekInstance())
        sched->RemoveTarget(this);
    delete m_countCallback;
    delete m_enemyTest;
}

void cAIMirela::SetTargetDirectly(cEntity* entity) {
    AssignTarget(entity);
}

// Needs an entity with life and on another team, which also rules out the character herself.
bool cAIMirela::IsEnemyOfMine(cEntity* entity) const {
    const cEntity* self = GetEntity();
    return entity && self && Living(entity) && entity->GetTeam() != self->GetTeam();
}

bool cAIMirela::PlayOwnAction(const char* name) {
    return PlayAction(name);
}

// The description decides which record params must point to, because CreateState casts it without
// any check. A local copy of the pointer is passed by address, so the caller's own pointer stays
// as it was.
cAIComponent* cAIMirela::Request(const char* desc, void* params) {
    const char* d = desc;
    return RequestComponent(&d, params);
}

// Takes ownership of the state. If there is no controller or it refuses the change, the state is
// deleted here, so callers must not touch it after a false result. Null is accepted, which lets a
// failed Request be passed straight in.
bool cAIMirela::Install(cAIComponent* state) {
    if (!state)
        return false;
    cAIStateController* states = GetStateController();
    if (!states || !states->ChangeState(state)) {
        delete state;
        return false;
    }
    return true;
}

void cAIMirela::ClearMove() {
    move.Clear();
    SetIgnoreAnimRot(false);
}

bool cAIMirela::OnActivate() {
    // Starting the clock now means the first area attack has to wait its full 15 seconds after
    // activation.
    lastAreaAttackTime = GetWorldTime();
    ForceOrderNotToAttack();
    return cAIFriend::OnActivate();
}

void cAIMirela::OnDamage(int damage, const char* attacker) {
    // Stored before the base class handles the hit, so that a hit reaction started from there
    // gives back this damage and not that of an earlier hit.
    lastDamage = damage;
    cAIFriendDLC::OnDamage(damage, attacker);
}

// Drops a target that is faking death, appearing or in a static loop before the base class thinks,
// so the rest of the step does not work with it.
bool cAIMirela::Think(float step) {
    DisappearCheck(step);
    cEntity* target = GetTarget();
    if (target) {
        const char* a = AIEntityChannel0Action(target);
        if (Contains(a, "FakeDeath") || Contains(a, "Appear") || Contains(a, "StaticLoop"))
            SetTargetDirectly(nullptr);
    }
    return cAIFriend::Think(step);
}

// Scores living, enabled enemies of another team within 1500 units and returns the best, or null
// when none qualifies. Candidates score higher the closer they are, while the others share a flat
// -1000 and are picked only when no candidate is there. On a tie the earlier member wins.
cEntity* cAIMirela::ChooseTarget() {
    cEntity* self = GetEntity();
    if (!self)
        return nullptr;
    cEntity* best = nullptr;
    // Lower than any score given below, so the first enemy that passes the filters is always
    // accepted.
    float bestScore = -50000.0f;
    for (cEntity* e : EnemyMembers()) {
        auto* ai = dynamic_cast<cAICharSpec*>(e->GetAIChar());
        const cWithLifeEntity* w = Living(e);
        const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
        if (!e->IsActive() || !ai || !ai->IsEnabled() || e == self || e->GetTeam() == self->GetTeam() || !ctrl ||
            AIEntityHasSynced(e) || AIEntityLife(e) <= 0)
            continue;
        const char* a = AIEntityChannel0Action(e);
        if (Contains(a, "FakeDeath") || Contains(a, "StaticLoop") || !ai->bCanBeAttackedByAI)
            continue;
        const float d = std::sqrt(DistanceSq(self, e));
        if (d > 1500.0f)
            continue;
        const cAIEnemy* enemy = dynamic_cast<const cAIEnemy*>(ai);
        float score = -1000.0f;
        if (enemy && enemy->candidate) {
            // At distance 500 this gives 3000, and at 1500 it gives 1000. The deduction below for
            // an attacker with no target name turns these into 2000 and 0, still above the -1000
            // of an enemy that is no candidate.
            score = 1500000.0f / d;
            if (enemy->bIsAttacking && enemy->targetName.Length() == 0)
                score -= 1000.0f;
        }
        if (score > bestScore) {
            bestScore = score;
            best = e;
        }
    }
    return best;
}

// Picks a new target and hands it to the attack state if there is one. When no target is found,
// the state keeps the parameters it had.
void cAIMirela::UpdateObjetiveDin() {
    SetTargetDirectly(ChooseTarget());
    auto* state =
        dynamic_cast<cAICharStChaseDoActionEnt*>(FindSubComponent("CHASE DO ACTION ENT CHAR STATE", false, 15));
    if (state && GetTarget()) {
        DoActionParams().pTarget = GetTarget();
        state->SetParams(DoActionParams());
    }
}

// The count is rebuilt on each call: the search runs the enemy test and then the counting
// callback, which reports back through CountOne. The field must be cleared first, or the last
// result would be added in. Without a world or an entity the result is 0.
uint8_t cAIMirela::CountEnemiesAround(float radius) {
    enemyCount = 0;
    cWorld* world = GetWorld();
    cEntity* self = GetEntity();
    if (world && self)
        world->ForEntitiesInSphere(16, PositionOf(self), radius, m_enemyTest, m_countCallback, true, 0);
    return enemyCount;
}

// Follows a living target in the same trigger area at 400 to 800 units, or else the player at 50
// to 500. For the player the speed is 1.0 beyond 800 units and 0.4 when nearer.
void cAIMirela::NormalNonAttackBehaviour() {
    ClearMove();
    cEntity* self = GetEntity();
    cEntity* target = GetTarget();
    cEntity* player = GetPlayerEntity();
    cEntity* chase = nullptr;
    float lo, hi, speed = 1.0f;
    if (self && target && target->IsActive() && AIEntityLife(target) > 0 &&
        FindTriggerAreaAt(PositionOf(target)) == FindTriggerAreaAt(PositionOf(self))) {
        chase = target;
        lo = 400.0f;
        hi = 800.0f;
    } else {
        chase = player;
        lo = 50.0f;
        hi = 500.0f;
        if (self && player)
            speed = DistanceSq(player, self) > 640000.0f ? 1.0f : 0.4f;
    }
    // Kept because OnChaseThink builds its own parameters from these limits while the chase runs.
    followMin = lo;
    followMax = hi;
    if (!chase)
        return;
    // Cleared before the smart data test, so she counts as disengaged even when assigned smart
    // data keeps the chase from being installed.
    engaged = false;
    if (GetAssignedSmartData())
        return;
    // Adds up to 100 units to the far limit, so following the player ends up with a maximum
    // between 500 and 600.
    const float r = float(Rand() & 0x7FFF) / 32767.0f;
    stChaseParams p;
    p.Set(chase, lo, hi + r * 100.0f, speed, 3.0f, chase != player);
    Install(Request("CHASE CHAR STATE", &p));
}

void cAIMirela::OrientToPlayer() {
    cEntity* player = GetPlayerEntity();
    if (!player)
        return;
    stOrientEntParams p;
    p.Set(player, 3.0f);
    Install(Request("ORIENT ENT MIRELA STATE CHAR", &p));
    engaged = false;
}

// Does nothing unless she is engaged and a player exists. In platform mode without
// followAfterTeleport she turns towards the player and does not walk after them.
void cAIMirela::Disengage() {
    if (!engaged || !GetPlayerEntity())
        return;
    if (!platformMode || followAfterTeleport)
        NormalNonAttackBehaviour();
    else
        OrientToPlayer();
}

void cAIMirela::ForceOrderNotToAttack() {
    // Set just so that Disengage does not return early; this forces the change even when she was
    // not attacking.
    engaged = true;
    Disengage();
}

void cAIMirela::Engage() {
    cEntity* target = GetTarget();
    if (GetAssignedSmartData() || !target)
        return;
    engaged = true;
    stChaseDoActionParams& p = DoActionParams();
    p.pTarget = target;
    p.fSpeed = 1.0f;
    // The single space marks the action as not chosen. UpdateEngaged looks for it before asking
    // for an attack, and ChooseAttack replaces it with a real name.
    p.sAction = " ";
    Install(Request("CHASE DO ACTION ENT CHAR STATE", &p));
}

// Raises attackRequested when an active chase exists, no attack is playing, a target is set and
// the action is still the single space. It is cleared at the top, so each early return leaves no
// request behind.
void cAIMirela::UpdateEngaged() {
    attackRequested = false;
    auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE CHAR STATE", false, AI_STATUS_ACTIVE));
    if (!chase)
        return;
    if (!chase->MayBackOff())
        DoActionParams().sAction = " ";
    const char* now = AIEntityChannel0Action(GetEntity());
    if (Contains(now, "AttackD") || Is(now, "AttackAreaAI"))
        return;
    cEntity* target = GetTarget();
    if (target && target->GetAIChar()) {
        const float t = GetWorldTime();
        // Looks for another target after more than 3 seconds with this one and more than 3 since
        // lastAttackTime, or at once when the target is synced or over 700 units away.
        if ((timeWithTarget > 3.0f && t - lastAttackTime > 3.0f) || AIEntityHasSynced(target) ||
            DistanceSq(target, GetEntity()) > 490000.0f)
            SetTarget(ChooseTarget());
    }
    const char* action = DoActionParams().sAction.c_str();
    attackRequested = Is(action ? action : "", " ") && GetTarget();
}

void cAIMirela::ChooseAttack() {
    auto* state = dynamic_cast<cAICharStChaseDoActionEnt*>(
        FindSubComponent("CHASE DO ACTION ENT CHAR STATE", false, AI_STATUS_ACTIVE));
    if (!state)
        return;
    // With the stamp at 100, a choice made at 112 gives "AttackD" within 350 units, and one made
    // at 116 gives "AttackAreaAI" within 250. The stamp is not moved here; the script call
    // LastAreaAttackStamp does that.
    const bool area = GetWorldTime() - lastAreaAttackTime > 15.0f;
    const float range = area ? 250.0f : 350.0f;
    stChaseDoActionParams& p = DoActionParams();
    p.fActMinDist = 0.0f;
    p.fActMaxDist = range;
    p.fMinDist = 0.0f;
    p.fMaxDist = range;
    p.sAction = area ? "AttackAreaAI" : "AttackD";
    p.bActionStopped = false;
    state->SetParams(p);
}

// Remembers the target by name and not by pointer, so OnAfterAttack can look it up again even if
// the entity has gone in the meantime. Its life is kept for comparison.
void cAIMirela::OnBeforeAttack() {
    cEntity* target = GetTarget();
    if (!target)
        return;
    attackTargetName = target->GetName();
    attackTargetLife = AIEntityLife(target);
}

void cAIMirela::OnAfterAttack() {
    cWorld* world = GetWorld();
    const char* name = attackTargetName.c_str() ? attackTargetName.c_str() : "";
    cEntity* last = world && *name ? world->FindEntity(name) : nullptr;
    // The attack counts when the target is gone or its life has changed. A strike without effect
    // leaves the old time, which lets UpdateEngaged give up on this target sooner.
    if (!last || AIEntityLife(last) != attackTargetLife)
        lastAttackTime = GetWorldTime();
    wait = 0.0f;
    auto* state =
        dynamic_cast<cAICharStChaseDoActionEnt*>(FindSubComponent("CHASE DO ACTION ENT CHAR STATE", false, 15));
    if (!state)
        return;
    // With two or more enemies within 200 units she stays engaged and goes on to the area attack;
    // otherwise the action is reset to the single space and she disengages.
    if (CountEnemiesAround(200.0f) < 2) {
        state->SetActionName(" ");
        DoActionParams().sAction = " ";
        Disengage();
    } else {
        state->SetActionName("AttackAreaAI");
    }
}

// A move in progress, a turn waiting to finish, disabled attacking or assigned smart data each
// block an attack. The substring test covers the start and end of the stun as well.
bool cAIMirela::IsReadyToAttack() {
    return !move.active && !pending && attackEnabled && cAIFriend::IsReadyToAttack() && !GetAssignedSmartData() &&
           !Contains(AIEntityChannel0Action(GetEntity()), "Stunned");
}

void cAIMirela::PlayHitReaction(int side, int strength) {
    const char* now = AIEntityChannel0Action(GetEntity());
    if (Is(now, "Stunned") || Is(now, "StunnedInit") || Is(now, "StunnedEnd"))
        return;
    cWithLifeEntity* w = Living(GetEntity());
    // Remainders 1 and 2 pass, so about two hits in three become a dodge unless smart data is
    // assigned. The damage is then given back: life brought from 100 to 80 by a hit of 20 returns
    // to 100.
    if (Rand() % 3 > 0 && !GetAssignedSmartData()) {
        if (w)
            w->SetLife(w->GetLife() + lastDamage);
        // MoveForHitReaction picks the side and the matching dodge is played. For any other result
        // no dodge plays, but the life stays restored.
        switch (MoveForHitReaction(300.0f, side, 1)) {
        case AI_SIDE_NONE:
            PlayOwnAction("WhipDodgeFront");
            break;
        case AI_SIDE_RIGHT:
            PlayOwnAction("WhipDodgeRight");
            break;
        case AI_SIDE_LEFT:
            PlayOwnAction("WhipDodgeLeft");
            break;
        case AI_SIDE_BACK:
            PlayOwnAction("WhipDodgeBack");
            break;
        default:
            break;
        }
        return;
    }
    // At 1 life or less the script stuns her, and the normal hit reaction is skipped.
    if (w && w->GetLife() <= 1) {
        cPy_Function fn;
        if (fn.SetFunc("Mirela.StunMirela")) {
            fn.PushString(GetEntity()->GetName());
            fn.Call(true);
        }
        return;
    }
    cAIFriend::PlayHitReaction(side, strength);
}

// Retunes a running chase while there is no target; with one, the parameters are left alone.
// During a player's push action she keeps 700 to 800 units away. Otherwise she moves at 0.4 when
// she has a path and is within 800 units, and at 1.0 in the remaining cases.
bool cAIMirela::OnChaseThink(cAIComponent* state) {
    auto* chase = dynamic_cast<cAICharStChase*>(state);
    cEntity* player = GetPlayerEntity();
    if (!chase || !player)
        return false;
    if (GetTarget())
        return true;
    stChaseParams p;
    if (Contains(AIEntityChannel0Action(player), "Push"))
        p.Set(player, 700.0f, 800.0f, 0.4f, 3.0f, false);
    else if (!chase->GetPath().empty() && DistanceSq(player, GetEntity()) <= 640000.0f)
        p.Set(player, followMin, followMax, 0.4f, 3.0f, false);
    else
        p.Set(player, followMin, followMax, 1.0f, 3.0f, false);
    chase->SetParams(p);
    return true;
}

// Enemies that are aiming at her, matched by name, are turned to the player instead. Without a
// player they are given an empty target name.
void cAIMirela::NotifyEnemiesIAmStunned() {
    cEntity* self = GetEntity();
    cEntity* player = GetPlayerEntity();
    if (!self)
        return;
    for (cEntity* e : EnemyMembers()) {
        auto* enemy = dynamic_cast<cAIEnemy*>(e->GetAIChar());
        if (!e->IsActive() || !e->GetAIChar() || e == self || e->GetTeam() == self->GetTeam() || AIEntityLife(e) <= 0 ||
            !enemy)
            continue;
        const char* t = enemy->targetName.c_str();
        if (Is(t ? t : "", self->GetName()))
            enemy->SetAttackTargetByName(player ? player->GetName() : "", true);
    }
}

void cAIMirela::SetStatic() {
    Install(Request("STATIC STATE", nullptr));
}

// Answers to both the Mirela and the general description, so a request for "CHASE CHAR STATE", as
// in NormalNonAttackBehaviour, yields cAICharStChaseMirela. The parameters must be the record that
// belongs to the description. Null parameters and unlisted names go to the base class.
cAIComponent* cAIMirela::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    // Only the named descriptions: a general one ("MOV STATE", "STATE") says
    // nothing of the record its parameters point to.
    if (desc && *desc && parameters) {
        const char* d = *desc;
        if (Is(d, "DO ACTION ENT MIRELA") || Is(d, "DO ACTION ENT CHAR"))
            return new cAICharDoActionEntMirela(GetEntity(), owner, *static_cast<const stDoActionParams*>(parameters));
        if (Is(d, "ORIENT ENT MIRELA STATE CHAR") || Is(d, "ORIENT ENT CHAR STATE"))
            return new cAICharStOrientEntMirela(GetEntity(), owner, *static_cast<const stOrientEntParams*>(parameters));
        if (Is(d, "ORIENT POINT CHAR STATE"))
            return new cAICharStOrientPoint(GetEntity(), owner, *static_cast<const stOrientPointParams*>(parameters));
        if (Is(d, "LOST PATH CHASE MIRELA CHAR STATE") || Is(d, "LOST PATH CHASE CHAR STATE"))
            return new cAICharStLostPathChaseMirela(GetEntity(), owner,
                                                    *static_cast<const stLostPathChaseParams*>(parameters));
        if (Is(d, "CHASE MIRELA CHAR STATE") || Is(d, "CHASE CHAR STATE"))
            return new cAICharStChaseMirela(GetEntity(), owner, *static_cast<const stChaseParams*>(parameters));
    }
    return cAIFriendDLC::CreateState(desc, parameters, owner);
}

bool cAIMirela::SetScriptEnable(bool enable) {
    const cWithLifeEntity* w = Living(GetEntity());
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    const cActChannel* channel = ctrl ? ctrl->GetChannel(0) : nullptr;
    // No channel or no action counts as free. Enabling goes through only while she is free, and
    // disabling only while an action with IgnoreAI is playing; any other request returns false.
    const bool free = !(channel && channel->action && channel->action->IgnoreAI);
    if (enable != free)
        return false;
    return cAIFriendDLC::SetScriptEnable(enable);
}

void cAIMirela::DebugDraw() {
    if (platformMode)
        if (CFont2D* font = GetDebugFontStyle())
            font->Printf(100.0f, 400.0f, 3, "%s", "MIRELA in platformMode");
    cAIFriendDLC::DebugDraw();
}

bool cAIMirela::OnChildEvent(int event, cAIComponent* child) {
    const char* desc = "ORIENT POINT CHAR STATE";
    // The end of the turn triggers the waiting action. Completions that arrive with nothing
    // pending go to the base class.
    if (child && child->IsThisYourDesc(&desc) && event == EVENT_COMPLETED && pending) {
        // Must come before pendingAction is emptied below, and before the channel is read for the
        // length of the ray action.
        PlayOwnAction(pendingAction.c_str());
        pending = false;
        pendingAction = "";
        orientPoint = V3D();
        if (launchRay) {
            const cWithLifeEntity* w = Living(GetEntity());
            const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
            const cActChannel* channel = ctrl ? ctrl->GetChannel(0) : nullptr;
            // Total time of the action now on channel 0, so that EndLaunchRayToBlade is scheduled
            // for its end; -1 when no action is found there.
            const float delay = channel && channel->action ? channel->action->AnmTotalTime : -1.0f;
            CSchedFunctorManager::GetInstance()->AddFunctor(
                new CSchedFunctor0<cAIMirela>(this, &cAIMirela::EndLaunchRayToBlade, "cAIMirela::EndLaunchRayToBlade"),
                delay, false, false);
        }
        return true;
    }
    return cAIFriend::OnChildEvent(event, child);
}

// The script interface ----------------------------------------------------------------------------

int cAIMirela::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    // The position in this table is the case number in the switch below, so the two must be
    // changed together. The last name has no case of its own and is handled by default.
    static const char* const plain[] = {"OrientToPlayer",  "NormalNonAttackBehaviour", "StartPlatformMode",
                                        "EndPlatformMode", "NotifyEnemiesIAmStunned",  "OnRespawn",
                                        "OnBeforeAttack",  "LastAreaAttackStamp",      "UpdateObjetiveDin",
                                        "FirstAppear",     "DoPlatformTeleport",       "SetStatic",
                                        "EnableAttacking", "DisableAttacking",         "FirstCrazyReset"};
    static const char* const withArgs[] = {"PlatformTeleportTo", "OrientAndAction", "LaunchRayToBlade", "GoAndAction"};
    int index = -1;
    for (int i = 0; i < int(sizeof(plain) / sizeof(plain[0])); ++i)
        if (Is(name, plain[i]))
            index = i;
    bool other = false;
    for (const char* m : withArgs)
        other = other || Is(name, m);
    // A known name without an argument collection returns 1, while handled calls return 0. A known
    // name whose arguments fit no pattern falls through to the base class.
    if ((index >= 0 || other) && !args)
        return 1;
    cScriptArgs in(args);
    if (index >= 0 && in.Match("")) {
        switch (index) {
        case 0:
            OrientToPlayer();
            break;
        case 1:
            NormalNonAttackBehaviour();
            break;
        case 2:
            platformMode = true;
            followAfterTeleport = false;
            break;
        case 3:
            platformMode = false;
            followAfterTeleport = true;
            NormalNonAttackBehaviour();
            break;
        case 4:
            NotifyEnemiesIAmStunned();
            break;
        case 5:
            // The target is chosen first because the order below reads it: a living target in her
            // trigger area is followed in place of the player.
            SetTarget(ChooseTarget());
            ForceOrderNotToAttack();
            break;
        case 6:
            OnBeforeAttack();
            break;
        case 7:
            lastAreaAttackTime = GetWorldTime();
            break;
        case 8:
            UpdateObjetiveDin();
            break;
        case 9:
            FirstAppear();
            break;
        case 10:
            DoPlatformTeleport();
            break;
        case 11:
            SetStatic();
            break;
        case 12:
            attackEnabled = true;
            UpdateObjetiveDin();
            break;
        case 13:
            attackEnabled = false;
            // Cleared before Disengage, so that she goes back to the player and does not keep
            // following the old target.
            SetTargetDirectly(nullptr);
            Disengage();
            break;
        default:
            FirstCrazyReset();
            break;
        }
        return 0;
    }
    if (other) {
        char text[MAX_TEXT + 1] = {0};
        char text2[MAX_TEXT + 1] = {0};
        float f[6] = {0, 0, 0, 0, 0, 0};
        if (Is(name, "PlatformTeleportTo")) {
            // The forms are tried in turn: a named place with or without the two extra numbers,
            // then a plain point. If a value cannot be read after a match, nothing is done and the
            // call still returns 0.
            if (in.Match("sfsff")) {
                if (in.ReadString(text, sizeof(text)) && in.ReadFloat(&f[0]) && in.ReadString(text2, sizeof(text2)) &&
                    in.ReadFloat(&f[1]) && in.ReadFloat(&f[2]))
                    PlatformTeleportTo(text, FlagOf(f[0]), text2, f[1] > 0.5f, f[2]);
                return 0;
            }
            if (in.Match("sfs")) {
                if (in.ReadString(text, sizeof(text)) && in.ReadFloat(&f[0]) && in.ReadString(text2, sizeof(text2)))
                    PlatformTeleportTo(text, FlagOf(f[0]), text2, false, 0.0f);
                return 0;
            }
            if (in.Match("ffffsf")) {
                if (in.ReadFloat(&f[0]) && in.ReadFloat(&f[1]) && in.ReadFloat(&f[2]) && in.ReadFloat(&f[3]) &&
                    in.ReadString(text, sizeof(text)) && in.ReadFloat(&f[4])) {
                    const V3D at(f[0], f[1], f[2]);
                    // NaN or infinite coordinates from a script are stopped here and reported, so
                    // they never reach the teleport.
                    if (V3DIsFinite(at))
                        PlatformTeleportTo(at, FlagOf(f[3]), text, f[4] > 0.5f);
                    else
                        DebugPrintf("cAIMirela: PlatformTeleportTo refused a point that is not finite\n");
                }
                return 0;
            }
        } else if (Is(name, "OrientAndAction") && in.Match("sffff")) {
            if (in.ReadString(text, MAX_MOVE_TEXT + 1) && in.ReadFloat(&f[0]) && in.ReadFloat(&f[1]) &&
                in.ReadFloat(&f[2]) && in.ReadFloat(&f[3])) {
                const V3D at(f[0], f[1], f[2]);
                if (V3DIsFinite(at) && std::isfinite(f[3]))
                    OrientAndAction(text, at, f[3]);
                else
                    DebugPrintf("cAIMirela: OrientAndAction refused a point that is not finite\n");
            }
            return 0;
        } else if (Is(name, "LaunchRayToBlade") && in.Match("sfff")) {
            if (in.ReadString(text, MAX_MOVE_TEXT + 1) && in.ReadFloat(&f[0]) && in.ReadFloat(&f[1]) &&
                in.ReadFloat(&f[2])) {
                const V3D at(f[0], f[1], f[2]);
                if (V3DIsFinite(at))
                    LaunchRayToBlade(text, at);
                else
                    DebugPrintf("cAIMirela: LaunchRayToBlade refused a point that is not finite\n");
            }
            return 0;
        } else if (Is(name, "GoAndAction") && in.Match("ffffffsfs")) {
            // A local that hides the member of the same name. It is needed because the point and
            // the angles fill all six slots of f.
            float wait = 0.0f;
            if (in.ReadFloat(&f[0]) && in.ReadFloat(&f[1]) && in.ReadFloat(&f[2]) && in.ReadFloat(&f[3]) &&
                in.ReadFloat(&f[4]) && in.ReadFloat(&f[5]) && in.ReadString(text, MAX_MOVE_TEXT + 1) &&
                in.ReadFloat(&wait) && in.ReadString(text2, MAX_MOVE_TEXT + 1)) {
                const V3D at(f[0], f[1], f[2]), angles(f[3], f[4], f[5]);
                if (V3DIsFinite(at) && V3DIsFinite(angles))
                    GoAndAction(at, angles, text, FlagOf(wait), text2);
                else
                    DebugPrintf("cAIMirela: GoAndAction refused a point or angles that are not finite\n");
            }
            return 0;
        }
    }
    return cAIFriendDLC::CallFunction(name, args, state);
}

// The states --------------------------------------------------------------------------------------

bool cAICharDoActionEntMirela::CanDoAction() {
    const bool a = cAICharDoActionEnt::CanDoAction();
    cEntity* owner = GetEntity();
    auto* mirela = owner ? dynamic_cast<cAIMirela*>(owner->GetAIChar()) : nullptr;
    // With more than one enemy within 250 units the action is switched to the area attack. The
    // base check runs first, so nothing is changed when the action is not allowed anyway.
    if (a && mirela && mirela->CountEnemiesAround(250.0f) > 1 && !Is(GetActionName(), "AttackAreaAI"))
        m_params.sAction = "AttackAreaAI";
    // A playing "AttackD" holds back the next action until it has finished.
    return a && !Contains(AIEntityChannel0Action(owner), "AttackD");
}

bool cAICharStChaseMirela::SetParams(const stChaseParams& params) {
    if (!cAICharStChase::SetParams(params))
        return false;
    auto* lost =
        dynamic_cast<cAICharStLostPathChaseMirela*>(FindSubComponent("LOST PATH CHASE MIRELA CHAR STATE", true, 15));
    // The lost path state holds its own copy of the target, speed and distance, so new values are
    // passed on. Its record is read first to keep the remaining fields unchanged.
    if (lost) {
        stLostPathChaseParams p;
        lost->GetParams(&p);
        p.fSpeed = params.fSpeed;
        p.fMaxDist = params.fMaxDist;
        p.pTarget = params.pTarget;
        lost->SetParams(p);
    }
    return true;
}

cAICharStLostPathChaseMirela::cAICharStLostPathChaseMirela(cEntity* entity, cAIComponent* creator,
                                                           const stLostPathChaseParams& params)
    : cAICharStLostPathChase(entity, creator, params) {
    stOrientEntParams p;
    p.Set(params.pTarget, 3.0f);
    const char* desc = "ORIENT ENT MIRELA STATE CHAR";
    // The turning state runs beside the path search to keep her facing the target. If it cannot be
    // added, it is still owned here and is deleted.
    if (cAIComponent* orient = RequestComponent(&desc, &p))
        if (!AddLastSubComp(orient))
            delete orient;
}

bool cAICharStLostPathChaseMirela::SetParams(const stLostPathChaseParams& params) {
    // Written as negated comparisons so that NaN is refused along with negative values. On refusal
    // nothing has been changed yet.
    if (!params.pTarget || !(params.fSpeed >= 0.0f) || !(params.fMaxDist >= 0.0f))
        return false;
    // Compared before the reference is reset, so the link by name is rebuilt only for a different
    // target.
    const bool changed = params.pTarget != m_target.Get();
    m_params = params;
    if (changed) {
        m_target.Reset();
        LinkEntityRefByName(&m_target, params.pTarget->GetName());
    }
    // The turning child has its own target, which must follow the new one, or she would run to one
    // entity while facing another.
    if (auto* orient = dynamic_cast<cAICharStOrientEnt*>(FindSubComponent("ORIENT ENT MIRELA STATE CHAR", true, 15))) {
        stOrientEntParams p;
        orient->GetParams(&p);
        p.pTarget = params.pTarget;
        orient->SetParams(p);
    }
    return true;
}

/*
 * Moves a group of floating heads around the player, lets one at a time try to catch the player,
 * and runs the separate heads that chase and attack. Think first tries to claim the single
 * selection, then carries it through signal and catch, and then may start an appearance. Movement
 * follows the steering control's mode: SetMode decides which changes are allowed and the steering
 * methods act on the result. The group shares static counters and flags, and cAIHeads lowers the
 * active count too when one with a body goes. cAIHeads itself works through its own chase and
 * do-action states.
 */
#include "AI/Specific/AIFloatingHeads.h"
#include "AI/Specific/AIEnemyShared.h"

#include "AI/AIWorldManagers.h"
#include "AI/Generic/AICharStChase.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AITeam.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/TextOutput.h"
#include "Entities/ObjEntity.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Random.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstring>
#include <vector>

// Raised by the script calls OnInitAppear and AloneHeadsStartUp, lowered by destructors and never
// below zero. CanAppear opens a new batch when it falls under 1.
int cAIFloatingHeads::ActiveHeads = 0;
int cAIFloatingHeads::CreatedHeads = 0;
// True while one head holds the selection. The holder must clear it, in SetSelected or in its
// destructor, or no other head could be selected.
bool cAIFloatingHeads::HeadSelected = false;
bool cAIFloatingHeads::CreationEnabled = false;

namespace {

// The debug drawing's switches, read by name where it draws; commands only, never saved.
cIGvar ShowAIFloatingHeadsGvar("ShowAIFloatingHeads", 0, GV_COMMAND, "0 = No Show, 1 = Show Inf. AI");
cIGvar ShowAIFHeadsSelToAttackGvar("ShowAIFHeadsSelToAttack", 0, GV_COMMAND, "0 = No Show, 1 = Show Inf. AI");

// Raised whenever a head is made or goes.
unsigned g_headsVersion = 1;

bool Has(const char* a, const char* part) {
    return EnemyNameContains(a, part);
}
bool AttackersStopped() { return cAITeamManager::GetInstance()->IsStopped(); }

// The mask leaves 0 to 32767, so both 0 and 1 can come out.
float Uniform01() { return float(Rand() & 0x7FFF) / 32767.0f; }

// Does nothing for an entity that is no walking character or has no action control, so callers
// need not test first.
void Play(cEntity* e, const char* action, bool force, float blend = 1.0f) {
    auto* w = dynamic_cast<cWalkCharEntity*>(e);
    if (cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr)
        ctrl->PlayAction(action, force, blend);
}

float RadiusOf(const cEntity* e) {
    // The type hash is what makes the static_cast valid. Other entities, and null, count as radius
    // 0.
    const auto* o = e && e->IsTypeHash(EntityType::Obj) ? static_cast<const cObjEntity*>(e) : nullptr;
    return o ? o->GetRadius() : 0.0f;
}

// By type hash, as the radius: the selection asks it for every head of the group.
float BodyHeightOf(const cEntity* e) {
    const auto* w = e && e->IsTypeHash(EntityType::WalkChar) ? static_cast<const cWalkCharEntity*>(e) : nullptr;
    return w ? w->GetBodyHeight() : 0.0f;
}

bool PlayerAirborne() {
    const cWalkCharEntity* p = GetPlayerWalkChar();
    return p && p->IsFalling();
}

// Tells the script that a head signals its attack (1) or is no longer selected (0). Without an
// entity or the script function the call is skipped.
void CallSelect(cEntity* e, int on) {
    cPy_Function f;
    if (!e || !f.SetFunc("FloatingHeads.OnSelectToAttack"))
        return;
    f.PushObject(e);
    f.PushInt(on);
    f.Call(true);
}

void CallCatchInit(cEntity* e) {
    cPy_Function f;
    if (!e || !f.SetFunc("FloatingHeads.OnWhipFhCathInit"))
        return;
    f.PushObject(e);
    f.Call(true);
}

// Where the player was first seen standing and when.
struct sInPlace {
    // One record for the whole group. It has no tick of its own and moves on only when
    // PlayerInPlaceTime is called.
    bool known = false;
    V3D at;
    float since = 0.0f;
} g_inPlace;

// Sets life to a percentage of the class's full life, or of 100 when there is no class. The cast
// drops the fraction: 33 percent of 150 is 49.5 and gives 49.
void SetLifeToPercent(cAIEnemy* ai, float percent) {
    cWalkCharEntity* w = ai->GetWalkChar();
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    if (w)
        w->SetLife(int(float(cls ? cls->Life : 100) * percent / 100.0f));
}

void SetProtected(cAIEnemy* ai, bool on) {
    if (cWalkCharEntity* w = ai->GetWalkChar())
        w->SetInvulnerable(on);
}

} // namespace

// Shared values ------------------------------------------------------------------------------------

void cAIFloatingHeads::ResetShared() {
    // The in-place record goes with the counters, so standing time from before the reset cannot
    // count towards a selection after it.
    ActiveHeads = 0;
    CreatedHeads = 0;
    HeadSelected = false;
    CreationEnabled = false;
    g_inPlace = sInPlace();
}

float cAIFloatingHeads::PlayerInPlaceTime() {
    return PlayerInPlaceTime(GetPlayerEntity());
}

float cAIFloatingHeads::PlayerInPlaceTime(cEntity* player) {
    const float now = GetWorldTime();
    // Without a player the record is dropped, so a player who comes back starts from zero.
    if (!player) {
        g_inPlace.known = false;
        return 0.0f;
    }
    // The distance is measured from the stored spot, not from the last call, so slow drift adds up
    // and restarts the time once it passes 25 units. A clock that has gone back restarts it as
    // well, which keeps the result from being negative. With the spot stored at 10.0, a call at
    // 13.5 within range gives 3.5.
    const V3D p = EnemyEntityPosition(player);
    // A few units of sway still count as standing.
    if (!g_inPlace.known || (p - g_inPlace.at).LengthSq() > 25.0f * 25.0f || now < g_inPlace.since) {
        g_inPlace.known = true;
        g_inPlace.at = p;
        g_inPlace.since = now;
    }
    return now - g_inPlace.since;
}

// The head -----------------------------------------------------------------------------------------

cAIFloatingHeads::cAIFloatingHeads(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    // The reset hook is registered by the first head only. Later heads would otherwise add the
    // same hook again.
    static bool installed = false;
    if (!installed) {
        installed = true;
        AddAIStatsResetHook(AI_STATS_RESET_KINDS, &cAIFloatingHeads::ResetShared);
    }
    // Makes the cached group stale, so the next walk gathers this head too.
    ++g_headsVersion;
    SetEnable(true);
    if (cWalkCharEntity* w = GetWalkChar())
        w->GetArrowIndicator().TgType = 0;
    // The head leaves the team manager's candidates because its attacks are handed out by
    // TrySelect instead.
    cAITeamManager::GetInstance()->RemoveCandidate(this);
    canJoinAttacks = false;
    candidate = false;
    SetSelected(false);
}

cAIFloatingHeads::~cAIFloatingHeads() {
    // The cached group holds plain pointers. Raising the version makes the next HeadGroup call
    // gather again rather than return this head.
    ++g_headsVersion;
    // Only a head that started an appearance takes one off, and OnCreateHead clears the flag
    // again.
    if (counted)
        ActiveHeads = ActiveHeads > 0 ? ActiveHeads - 1 : 0;
    if (selected)
        HeadSelected = false;
}

void cAIFloatingHeads::SetParent(cEntity* parent) {
    // The old reference is let go before the new one is attached, so a null parent simply clears
    // it.
    m_parent.Reset();
    if (parent)
        parent->AttachRef(&m_parent);
}

cAIFloatingHeadsSteerCtrl* cAIFloatingHeads::GetSteerCtrl() {
    // Looked up afresh at each call, since CreateSteering replaces the control during play. Null
    // when there is none.
    return dynamic_cast<cAIFloatingHeadsSteerCtrl*>(FindSubComponent(cAIFloatingHeadsSteerCtrl::kDesc, false, 15));
}

bool cAIFloatingHeads::AccessInt(const char* name, int* value, bool set) {
    // Read only: an attempt to set the value falls through to the base.
    if (!EnemyNameIs(name, "NumActiveHeads") || set)
        return cAIEnemy::AccessInt(name, value, set);
    *value = ActiveHeads;
    return true;
}

int cAIFloatingHeads::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    static const char* const kPlain[] = {"OnCrazyEnd",       "OnCrazyInit",     "OnWhipFhCatchEnd", "OnWhipFhCatchWin",
                                         "OnWhipFhCatchWinEnd", "EnableStatic", "ForceStatic",      "DisableStatic",
                                         "OnCreateHead",     "OnInitAppear",    "AloneHeadsStartUp"};
    // The names fall into three groups by signature: SetParent takes an object,
    // OnWhipFhCatchLoseEnd a number, and the rest take nothing. An unknown name or arguments that
    // do not match go to the base.
    const bool parent = EnemyNameIs(name, "SetParent"), lose = EnemyNameIs(name, "OnWhipFhCatchLoseEnd");
    bool plain = false;
    for (const char* m : kPlain)
        plain = plain || EnemyNameIs(name, m);
    if (!parent && !lose && !plain)
        return cAIEnemy::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    if (!in.Match(parent ? "o" : lose ? "f" : ""))
        return cAIEnemy::CallFunction(name, args, state);
    cEntity* e = GetEntity();
    if (parent) {
        cBaseScriptType* object = nullptr;
        in.ReadObject(&object);
        // A null object or one that is no entity casts to null and so clears the parent.
        SetParent(dynamic_cast<cEntity*>(object));
    } else if (lose) {
        float hit = 0.0f;
        in.ReadFloat(&hit);
        // A number that is no number counts as no hit.
        if (!std::isfinite(hit))
            hit = 0.0f;
        Play(e, "Relax", false);
        Play(e, hit != 0.0f ? "WhipFhCatchLoseEndHit" : "WhipFhCatchLoseEnd", false);
    } else if (EnemyNameIs(name, "OnCrazyEnd")) {
        EndCrazyPhase();
    } else if (EnemyNameIs(name, "OnCrazyInit")) {
        // Puts the head at the same life as OnDamage does at the threshold, so the script and a
        // hit enter the phase alike.
        SetLifeToPercent(this, GetEnemyParam("CrazyThresholdPerc"));
        StartCrazyByPlayer();
    } else if (EnemyNameIs(name, "OnWhipFhCatchEnd")) {
        // A control in MATCH_PLAYER can leave that mode only for STATIC, so after the catch it is
        // replaced by a new one instead of being switched.
        CreateSteering();
        cAIStatisticsManager::GetInstance()->SetTimeStamp("TimeLastPlayerAttackByFHead");
        ScheduleAppearance();
        SetSelected(false);
    } else if (EnemyNameIs(name, "OnWhipFhCatchWin")) {
        cAIStatisticsManager::GetInstance()->SetTimeStamp("TimeLastPlayerAttackByFHead");
    } else if (EnemyNameIs(name, "OnWhipFhCatchWinEnd")) {
        Play(e, "Relax", false);
        Play(e, "WhipFhCatchLoseEndHit", false);
    } else if (EnemyNameIs(name, "EnableStatic") || EnemyNameIs(name, "ForceStatic")) {
        cAIFloatingHeadsSteerCtrl* steer = GetSteerCtrl();
        if (!steer)
            steer = CreateSteering();
        if (steer)
            steer->SetMode(cAIFloatingHeadsSteerCtrl::STATIC);
    } else if (EnemyNameIs(name, "DisableStatic")) {
        // Replacing the control leaves static mode. A head that has no control is left without
        // one.
        if (GetSteerCtrl())
            CreateSteering();
    } else if (EnemyNameIs(name, "OnCreateHead")) {
        // From here this head's destructor no longer lowers ActiveHeads. A cAIHeads with bHasBody
        // set lowers it in its own.
        counted = false;
        ScheduleAppearance();
    } else if (EnemyNameIs(name, "OnInitAppear")) {
        // The count rises here, not in StartAppearance, so between the two calls ActiveHeads does
        // not yet include the head.
        ++ActiveHeads;
    } else {
        // Starts as a batch that is already full: with creation off and five active, CanAppear
        // refuses until ActiveHeads has dropped to zero.
        ActiveHeads = 5;
        CreatedHeads = 5;
        CreationEnabled = false;
    }
    return 0;
}

// Makes a new control and hands it to the state controller; also the way to leave a mode that
// SetMode will not leave. Returns null when no control could be made or entered.
cAIFloatingHeadsSteerCtrl* cAIFloatingHeads::CreateSteering() {
    // The old control must stop its inputs while it can still be found, or the last walk value
    // would stay set on the character.
    if (cAIFloatingHeadsSteerCtrl* old = GetSteerCtrl())
        old->StopInputs();
    const char* desc = cAIFloatingHeadsSteerCtrl::kDesc;
    auto* steer = dynamic_cast<cAIFloatingHeadsSteerCtrl*>(RequestComponent(&desc, nullptr));
    if (!steer)
        return nullptr;
    steer->OnStart();
    steer->SetParent(GetParent());
    cAIStateController* states = GetStateController();
    if (!states || !states->ChangeState(steer)) {
        // A control the state controller did not take still belongs to this method, so it is
        // deleted here.
        delete steer;
        return nullptr;
    }
    return steer;
}

cAIComponent* cAIFloatingHeads::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    // The general steering description is answered too, so a request for plain steering also gets
    // the heads' control. The cases below rely on owner falling back to this head.
    if (desc && *desc &&
        (AIDescEquals(*desc, cAIFloatingHeadsSteerCtrl::kDesc) || AIDescEquals(*desc, "AI STEERING CONTROL")))
        return new cAIFloatingHeadsSteerCtrl(GetEntity(), owner ? owner : this);
    return cAIEnemy::CreateState(desc, parameters, owner);
}

bool cAIFloatingHeads::OnActivate() {
    // Calls cAIChar's version by name, passing over the one of cAIEnemy.
    if (!cAIChar::OnActivate())
        return false;
    if (!GetSteerCtrl())
        CreateSteering();
    ScheduleAppearance();
    return true;
}

// Hits show a reaction only while the "Crazy" action itself runs; in other actions the head
// refuses it.
bool cAIFloatingHeads::PlayHitReaction(int direction, int strength) {
    if (!EnemyNameIs(GetChannel0Action(), "Crazy"))
        return false;
    return cAIEnemy::PlayHitReaction(direction, strength);
}

const char* cAIFloatingHeads::CrazyStartName() {
    // From rest the phase begins with its opening action. From anything else it goes straight to
    // "Crazy".
    return EnemyNameIs(GetChannel0Action(), "Relax") ? "CrazyInit" : "Crazy";
}

void cAIFloatingHeads::GoStatic(float time, int cause) {
    fMaxTimeCrazy = time;
    SetSpecialState(true, cause);
    canJoinAttacks = false;
    cAITeamManager::GetInstance()->RemoveCandidate(this);
}

// Appearances --------------------------------------------------------------------------------------

void cAIFloatingHeads::ScheduleAppearance() {
    const float lo = GetEnemyParam("MinTimeBetwCreateHead"), hi = GetEnemyParam("MaxTimeBetwCreateHead");
    // Spreads the heads' appearances over time. With limits 2 and 6 and a draw of 0.25 the next
    // one is due 2 + 0.25 * 4 = 3 seconds from now.
    nextAppearance = GetWorldTime() + lo + Uniform01() * (hi - lo);
}

// Appearances come in batches. A batch opens when no head is active, closes when CreatedHeads
// reaches the total, and cannot open again until the active ones are gone.
bool cAIFloatingHeads::CanAppear() {
    // While creation is off the time is drawn again at each call, so when it comes on the heads
    // still have a wait ahead of them.
    if (!CreationEnabled)
        ScheduleAppearance();
    const bool none = ActiveHeads < 1;
    if (none) {
        CreatedHeads = 0;
        CreationEnabled = true;
    }
    // The parameter is rounded down, so 4.7 allows 4 heads.
    if (float(CreatedHeads) >= std::floor(GetEnemyParam("NumTotalHeads"))) {
        CreationEnabled = false;
        return false;
    }
    // Only a resting head may appear, and while others are active the selected one may not, since
    // an appearance would break off its attack.
    if (!CreationEnabled || (!none && selected) || !EnemyNameIs(GetChannel0Action(), "Relax"))
        return false;
    const float now = GetWorldTime();
    // With none active the first head goes at once. If one is already appearing but not yet
    // counted, the others keep to their own time.
    if (!none || AnyHeadAppearing())
        return now >= nextAppearance;
    nextAppearance = now;
    return true;
}

void cAIFloatingHeads::StartAppearance() {
    counted = true;
    ++CreatedHeads;
    // The first appearance of a head has its own action; later ones use "Appear0".
    if (appearedOnce) {
        Play(GetEntity(), "Appear0", false);
    } else {
        appearedOnce = true;
        Play(GetEntity(), "Appear", false);
    }
}

namespace {

// The group ("ENEMIES" members with the heads' behaviour), gathered once a
// world step: every head walks it in its selection test. A head made or gone
// gathers it again.
struct sHeadGroup {
    std::vector<cAIFloatingHeads*> heads;
    float time = -1.0f;
    // Starts at 0 while g_headsVersion starts at 1, so the first call gathers.
    unsigned version = 0;
    const cAITeamList* teams = nullptr;
};
sHeadGroup g_group;

const std::vector<cAIFloatingHeads*>& HeadGroup() {
    const cAITeamList* teams = cAITeamList::Exists() ? cAITeamList::GetInstance() : nullptr;
    const float now = GetWorldTime();
    // Time, version and team list together form the cache's key, and a change in one of them
    // gathers again. The pointers are not owned.
    if (g_group.time != now || g_group.version != g_headsVersion || g_group.teams != teams) {
        g_group.heads.clear();
        g_group.time = now;
        g_group.version = g_headsVersion;
        g_group.teams = teams;
        if (teams) {
            cAIEntityList list;
            cAITeamList::GetInstance()->GetMembersByBehaviour("ENEMIES", cAIFloatingHeads::kKind, &list, false);
            for (cAI* ai : list.ais)
                if (auto* head = dynamic_cast<cAIFloatingHeads*>(ai))
                    g_group.heads.push_back(head);
        }
    }
    return g_group.heads;
}

// Walks the shared vector itself. The callback must not make or remove a head and then ask for the
// group again, as that would rebuild the vector under the loop.
template <class F> void ForEachHead(F f) {
    for (cAIFloatingHeads* head : HeadGroup())
        if (head->IsEnabled())
            f(head);
}

} // namespace

bool cAIFloatingHeads::AnyHeadAppearing() {
    bool any = false;
    ForEachHead([&any](cAIFloatingHeads* h) { any = any || EnemyNameIsOneOf(h->GetChannel0Action(), {"Appear", "Appear0"}); });
    return any;
}

// The nearest resting head that has a free way to the player, or null.
cAIFloatingHeads* cAIFloatingHeads::FindBestHead() {
    return FindBestHead(GetPlayerEntity());
}

cAIFloatingHeads* cAIFloatingHeads::FindBestHead(cEntity* player) {
    if (!player)
        return nullptr;
    const V3D p = EnemyEntityPosition(player);
    cAIFloatingHeads* best = nullptr;
    float bestSq = 0.0f;
    ForEachHead([&](cAIFloatingHeads* h) {
        cEntity* e = h->GetEntity();
        const V3D at = EnemyEntityPosition(e);
        const float d = (at - p).LengthSq();
        // Distance and action are tested before CanReachFrom because its floor probes and line
        // check cost far more. At equal distance the head found first stays.
        if ((best && !(d < bestSq)) || !EnemyNameIs(h->GetChannel0Action(), "Relax"))
            return;
        if (e && h->CanReachFrom(e, at, p)) {
            best = h;
            bestSq = d;
        }
    });
    return best;
}

bool cAIFloatingHeads::CanReachPlayer() { return CanReachPlayer(GetPlayerEntity()); }

bool cAIFloatingHeads::CanReachPlayer(cEntity* player) {
    cEntity* e = GetEntity();
    return e && player && CanReachFrom(e, EnemyEntityPosition(e), EnemyEntityPosition(player));
}

bool cAIFloatingHeads::CanReachFrom(cEntity* e, const V3D& at, const V3D& player) {
    V3D mine, theirs;
    const float raise = BodyHeightOf(e);
    // No floor within the probe's range, under the head or under the player, means the player
    // cannot be reached.
    if (!AIProbeFloorForEntity(e, at, &mine, raise, 5000.0f))
        return false;
    if (!AIProbeFloorForEntity(e, player, &theirs, raise, 5000.0f))
        return false;
    // Both floor points come raised by the head's height, so the line runs over the floor.
    V3D hitPoint;
    sWorldLineHit hit{};
    return !AILineCheckForEntity(e, mine, theirs, &hitPoint, &hit);
}

// Near enough to signal and to catch. A head already in MATCH_PLAYER, stopped attackers or a
// falling player all give false.
bool cAIFloatingHeads::IsPlayerInReach() {
    cAIFloatingHeadsSteerCtrl* steer = GetSteerCtrl();
    cEntity* player = GetPlayerEntity();
    cEntity* e = GetEntity();
    if (!steer || steer->mode == cAIFloatingHeadsSteerCtrl::MATCH_PLAYER || AttackersStopped() || !player || !e ||
        PlayerAirborne())
        return false;
    const V3D a = EnemyEntityPosition(e), b = EnemyEntityPosition(player);
    const float dx = a.x - b.x, dz = a.z - b.z;
    // Radii of 40 and 30 give a reach of 90, measured on the ground plane. Height is tested apart:
    // bodies 60 and 180 high allow less than 120 + 50 = 170 between the two positions.
    const float reach = RadiusOf(e) + RadiusOf(player) + 20.0f;
    return dx * dx + dz * dz <= reach * reach &&
           std::fabs(a.y - b.y) < std::fabs(BodyHeightOf(e) - BodyHeightOf(player)) + 50.0f;
}

// Selection ----------------------------------------------------------------------------------------

void cAIFloatingHeads::TrySelect() {
    // Ends the test early for the whole group while one head is selected, before any probing is
    // done.
    if (selected || HeadSelected)
        return;
    cEntity* player = GetPlayerEntity();
    if (!player || AttackersStopped() || ActiveHeads < 1 || !EnemyNameIs(GetChannel0Action(), "Relax"))
        return;
    // The player must have stood still long enough. UpdateSelection asks the same again later and
    // drops the head when the player moves.
    if (GetEnemyParam("TimePlayerInPlaceToCatch", &m_catchTime) > PlayerInPlaceTime(player))
        return;
    // Each head asks for itself and only the best one gets past here.
    if (FindBestHead(player) != this)
        return;
    // The flags are set only after the control has accepted the attack mode, so a refusal leaves
    // the selection free for the group.
    cAIFloatingHeadsSteerCtrl* steer = GetSteerCtrl();
    if (!steer || steer->mode < 0 || steer->mode > 2 || !steer->SetMode(cAIFloatingHeadsSteerCtrl::ATTACK_PLAYER))
        return;
    if (!selected) {
        selected = true;
        HeadSelected = true;
    }
}

// Takes a selected head from approach to signal to catch, and sends it back to wandering when a
// condition fails. It runs right after TrySelect, so a new selection is acted on in the same step.
void cAIFloatingHeads::UpdateSelection() {
    reachTimer += GetStep();
    cAIFloatingHeadsSteerCtrl* steer = GetSteerCtrl();
    auto setMode = [&steer](int m) {
        if (steer)
            steer->SetMode(m);
    };
    // Without a player, or while disappearing, the head gives up the selection and stands still.
    if (!GetPlayerEntity() || EnemyNameIs(GetChannel0Action(), "Disappear")) {
        SetSelected(false);
        setMode(cAIFloatingHeadsSteerCtrl::STATIC);
        return;
    }
    // The way to the player is probed only about twice a second, and only for the selected head.
    if (reachTimer > 0.5f) {
        reachTimer = 0.0f;
        if (selected && !CanReachPlayer()) {
            SetSelected(false);
            setMode(cAIFloatingHeadsSteerCtrl::WANDER_PLAYER);
            return;
        }
    }
    const bool close = IsPlayerInReach();
    const int mode = steer ? steer->mode : 0;
    if (!signalled) {
        if (!selected) {
            setMode(cAIFloatingHeadsSteerCtrl::WANDER_PLAYER);
            return;
        }
        // The signal is given once, on first coming within reach, and its time stamp starts the
        // wait before the catch.
        if (mode == cAIFloatingHeadsSteerCtrl::ATTACK_PLAYER && close) {
            signalled = true;
            CallSelect(GetEntity(), 1);
            cAIStatisticsManager::GetInstance()->SetTimeStamp("TimeInSignal");
        }
    }
    if (signalled && !selected) {
        setMode(cAIFloatingHeadsSteerCtrl::WANDER_PLAYER);
        return;
    }
    // A selected head that has signalled must stay at rest. Another action, such as a hit, ends
    // the attempt.
    if (!EnemyNameIs(GetChannel0Action(), "Relax")) {
        SetSelected(false);
        setMode(cAIFloatingHeadsSteerCtrl::STATIC);
        return;
    }
    // As long as the player keeps still the head holds its selection, even when not in reach;
    // otherwise control falls to the end and it wanders again.
    if (!AttackersStopped() && ActiveHeads >= 1 &&
        !(GetEnemyParam("TimePlayerInPlaceToCatch") > PlayerInPlaceTime())) {
        cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
        // Signalled at 20.0 with a wait of 1.5, the catch can begin after 21.5 if the player is
        // still close.
        if (close && GetWorldTime() - stats->GetTimeStamp("TimeInSignal") > GetEnemyParam("TimeInSignalToCatch") &&
            signalled) {
            // The script starts the catch only if the mode change was accepted. If it was refused
            // the head stays selected but loses its signal, so it must signal and wait again.
            if (steer && steer->SetMode(cAIFloatingHeadsSteerCtrl::MATCH_PLAYER)) {
                CallCatchInit(GetEntity());
                SetSelected(false);
            }
            signalled = false;
        }
        return;
    }
    SetSelected(false);
    setMode(cAIFloatingHeadsSteerCtrl::WANDER_PLAYER);
}

void cAIFloatingHeads::SetSelected(bool on) {
    // A repeated call does nothing, which keeps the script from being told twice.
    if (selected == on)
        return;
    if (on) {
        selected = true;
        HeadSelected = true;
        return;
    }
    // Sent whenever a selection ends, also when the head never signalled, so the script can get a
    // 0 without an earlier 1.
    CallSelect(GetEntity(), 0);
    selected = false;
    signalled = false;
    HeadSelected = false;
}

bool cAIFloatingHeads::Think(float step) {
    TrySelect();
    // Must follow TrySelect, and both come before the appearance test, which looks at selected.
    UpdateSelection();
    if (CanAppear())
        StartAppearance();
    return cAIEnemy::Think(step);
}

// Damage and the crazy phase -----------------------------------------------------------------------

void cAIFloatingHeads::OnDamage(int damage, const char* attacker) {
    cWalkCharEntity* w = GetWalkChar();
    // Crystal hits and hits during the phase go straight to the base, so they can take life below
    // the threshold.
    if (w && !bCrazyByPlayer && !EnemyNameIs(w->GetHitRecord().Type.c_str(), "Crystal")) {
        const cActClass* cls = w->GetActClass();
        // With 200 life and 30 percent the threshold is 60: a hit that leaves 45 puts life back to
        // 60 and starts the phase.
        const float threshold = float(cls ? cls->Life : 100) * GetEnemyParam("CrazyThresholdPerc") / 100.0f;
        if (float(w->GetLife()) < threshold) {
            w->SetLife(int(threshold));
            StartCrazyByPlayer();
            return;
        }
    }
    cAIEnemy::OnDamage(damage, attacker);
}

void cAIFloatingHeads::StartCrazyByPlayer() {
    // The selection is released first, so another head can be chosen while this one is out of
    // action.
    SetSelected(false);
    // The head cannot be hurt until EndCrazyPhase takes this off again.
    SetProtected(this, true);
    cAIFloatingHeadsSteerCtrl* steer = GetSteerCtrl();
    if (!steer)
        steer = CreateSteering();
    if (steer)
        steer->SetMode(cAIFloatingHeadsSteerCtrl::STATIC);
    bCrazyByPlayer = true;
    GoStatic(GetEnemyParam("TimeCrazyByPlayer"), 0);
}

// Undoes StartCrazyByPlayer: the head can be hurt again, gets its rest life, and a new control
// replaces the static one.
void cAIFloatingHeads::EndCrazyPhase() {
    bCrazyByPlayer = false;
    SetProtected(this, false);
    SetLifeToPercent(this, GetEnemyParam("AfterCrazyRestPerc"));
    if (GetSteerCtrl())
        CreateSteering();
    ScheduleAppearance();
}

void cAIFloatingHeads::DebugDraw() {
    cEntity* e = GetEntity();
    if (e) {
        const char* action = GetChannel0Action();
        const V3D p = EnemyEntityPosition(e);
        const bool appearing = EnemyNameIsOneOf(action, {"Appear", "Appear0"});
        if (AIGvarInt("ShowAIFHeadsSelToAttack", 0) && (appearing || Has(action, "Hit") || (selected && !Has(action, "Crazy"))))
            TextPrintf3D(p, "(%.0f)", double(RadiusOf(e)));
        if (AIGvarInt("ShowAIFloatingHeads", 0)) {
            if (EnemyNameIs(action, "Relax"))
                TextPrintf3D(p, "(%.0f)", double(RadiusOf(e)));
            if (cAIFloatingHeadsSteerCtrl* steer = GetSteerCtrl())
                if (const char* name = cAIFloatingHeadsSteerCtrl::ModeName(steer->mode))
                    TextPrintf3D(p + V3D(0.0f, 90.0f, 0.0f), "%s", name);
        }
    }
    cAIEnemy::DebugDraw();
}

// The steering control -----------------------------------------------------------------------------

const char* cAIFloatingHeadsSteerCtrl::ModeName(int mode) {
    switch (mode) {
    case STATIC: return "STATIC";
    case WANDER_PLAYER: return "WANDER_PLAYER";
    case ATTACK_PLAYER: return "ATTACK_PLAYER";
    case MATCH_PLAYER: return "MATCH_PLAYER";
    // DebugDraw shows no label for a mode without a name.
    default: return nullptr;
    }
}

cAIFloatingHeadsSteerCtrl::cAIFloatingHeadsSteerCtrl(cEntity* entity, cAIComponent* creator)
    : cAISteeringControl(entity, creator) {}

// The speed inputs are stopped by the head when it replaces its control (the
// walking character's control may be gone when a dying head's control goes).
cAIFloatingHeadsSteerCtrl::~cAIFloatingHeadsSteerCtrl() = default;

void cAIFloatingHeadsSteerCtrl::StopInputs() {
    if (sWalkCharControl* control = GetControl()) {
        control->Walk = 0.0f;
        control->Str = 0.0f;
    }
}

void cAIFloatingHeadsSteerCtrl::SetParent(cEntity* parent) {
    m_parent.Reset();
    if (parent)
        parent->AttachRef(&m_parent);
}

void cAIFloatingHeadsSteerCtrl::OnStart() {
    // Without a player the limits keep the values they had from construction.
    if (!cAICharSpec::GetPlayerEntity())
        return;
    maxSpeed = 100.0f;
    radius = 200.0f;
    mass = 10.0f;
}

// Returns true only when the mode really changed, so asking for the current mode gives false.
// TrySelect and the catch rely on this answer before they go on.
bool cAIFloatingHeadsSteerCtrl::SetMode(int next) {
    if (next == mode)
        return false;
    const char* action = EnemyChannel0(GetMovedEntity());
    // Matched as parts of the name, so "CrazyInit" counts as well as "Crazy". In these actions
    // only standing still and the catch are allowed.
    const bool busy = Has(action, "Crazy") || Has(action, "Catch") || Has(action, "Hit") || Has(action, "Disappear");
    if (busy && next != STATIC && next != MATCH_PLAYER)
        return false;
    if ((next == ATTACK_PLAYER || next == MATCH_PLAYER) && AttackersStopped())
        return false;
    // A catch is not broken off by the wander requests that UpdateSelection goes on making.
    if (mode == MATCH_PLAYER && next != STATIC)
        return false;
    mode = next;
    if (mode == ATTACK_PLAYER)
        cAIStatisticsManager::GetInstance()->SetTimeStamp("TimeAttackByFHead");
    // While attacking, the mass is ten thousand times smaller than otherwise.
    mass = mode == ATTACK_PLAYER ? 0.001f : 10.0f;
    if (mode == STATIC || mode == MATCH_PLAYER)
        StopInputs();
    return true;
}

V3D cAIFloatingHeadsSteerCtrl::ComputeSteering(float) {
    cEntity* player = cAICharSpec::GetPlayerEntity();
    if (!player)
        return V3D();
    // The player is sought only while wandering or attacking; the other modes give no force.
    const V3D target = EnemyEntityPosition(player);
    switch (mode) {
    case WANDER_PLAYER: {
        // The factor is drawn before the vector: in one expression the two
        // draws' order would be the compiler's, and so would the heads' play.
        const float factor = RandRange(1.1f, 1.3f);
        V3D force = GetSteeringHelper()->SteerSeekXZ(*this, target) * factor +
                    GetSteeringHelper()->RandomV3DInRange(5000.0f);
        force.y = 0.0f;
        return force;
    }
    case ATTACK_PLAYER: {
        const V3D at = EnemyEntityPosition(GetMovedEntity());
        // Straight at the player on the ground plane at a length of maxSpeed, with none of the
        // wandering's randomness.
        return V3D(target.x - at.x, 0.0f, target.z - at.z).Normalized() * maxSpeed;
    }
    default: return V3D();
    }
}

void cAIFloatingHeadsSteerCtrl::ApplyToControl() {
    if (mode == STATIC) {
        StopInputs();
        return;
    }
    cEntity* e = GetMovedEntity();
    if (!e)
        return;
    const V3D at = EnemyEntityPosition(e);
    const float s = RadiusOf(e);
    V3D hitPoint;
    sWorldLineHit hit{};
    // Looks three radii ahead along the movement and turns the head round when something is in the
    // way. The length stays the same, so the walk value below is not changed by it.
    if (AILineCheckForEntity(e, at, at + velocity.Normalized() * (3.0f * s), &hitPoint, &hit))
        velocity = velocity * -1.0f;
    if (sWalkCharControl* control = GetControl()) {
        // Maps speed 0 to minWalkFactor and maxSpeed to 1. With a factor of 0.4, speed 50 of 100
        // gives 0.4 + 50 * 0.6 / 100 = 0.7. Without a top speed the division is avoided.
        const float a = maxSpeed > 0.0f ? minWalkFactor + velocity.Length() * (1.0f - minWalkFactor) / maxSpeed
                                        : minWalkFactor;
        control->Walk = a;
        control->Str = 0.0f;
    }
    V3D floor;
    // Keeps the head at its body height over the floor. Where no floor is found its height is left
    // alone.
    if (AIProbeFloorForEntity(e, at, &floor, BodyHeightOf(e), 5000.0f))
        e->SetPosition(V3D(at.x, floor.y, at.z));
}

void cAIFloatingHeadsSteerCtrl::ApplyVelocity(float step) {
    // A static head has its velocity cleared instead of being moved by the base.
    if (mode == STATIC) {
        cEntity* e = GetMovedEntity();
        if (e && e->IsTypeHash(EntityType::Obj))
            static_cast<cObjEntity*>(e)->SetVelocity(V3D());
        return;
    }
    cAISteeringControl::ApplyVelocity(step);
}

// The heads ----------------------------------------------------------------------------------------

cAIHeads::cAIHeads(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    // A single space stands for "no action chosen"; EvaluateAttackChoice compares against exactly
    // this.
    GetDoActionParams()->action = " ";
    if (cWalkCharEntity* w = GetWalkChar())
        w->GetArrowIndicator().AimScoreBonus = -1.0f;
}

cAIHeads::~cAIHeads() {
    // Only a head with a body takes one off the floating heads' count, again not below zero.
    if (bHasBody)
        cAIFloatingHeads::ActiveHeads = cAIFloatingHeads::ActiveHeads > 0 ? cAIFloatingHeads::ActiveHeads - 1 : 0;
}

bool cAIHeads::AccessBool(const char* name, bool* value, bool set) {
    if (!EnemyNameIs(name, "bHasBody"))
        return cAIEnemy::AccessBool(name, value, set);
    if (set)
        bHasBody = *value;
    else
        *value = bHasBody;
    return true;
}

int cAIHeads::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    if (!EnemyNameIs(name, "ForceOrderToAttack"))
        return cAIEnemy::CallFunction(name, args, state);
    if (!args)
        return 1;
    if (!cScriptArgs(args).Match(""))
        return cAIEnemy::CallFunction(name, args, state);
    RequestAttack();
    return 0;
}

bool cAIHeads::OnActivate() {
    const bool ok = cAIChar::OnActivate();
    // A head made to attack before activation keeps its attack; others begin with the chase.
    if (ok && !bIsAttacking)
        StartChase();
    return ok;
}

cAIComponent* cAIHeads::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    // The parameters are cast without a check, so they must be of the type that belongs to the
    // description. The general enemy descriptions are answered too, which gives base requests the
    // heads' own states.
    if (desc && *desc && parameters) {
        if (AIDescEquals(*desc, "CHASE HEADS STATE CHAR") || AIEnemyChaseDesc(*desc))
            return new cAICharStChaseHeads(GetEntity(), owner, *static_cast<const stChaseParams*>(parameters));
        if (AIDescEquals(*desc, "DO ACTION ENT HEADS") || AIEnemyDoActionDesc(*desc))
            return new cAICharDoActionEntHeads(GetEntity(), owner, *static_cast<const stDoActionParams*>(parameters));
    }
    return cAIEnemy::CreateState(desc, parameters, owner);
}

// True while the target plays "WhipFhCatchWin"; CanEngage and CanAttackNow both hold the head back
// for that time.
bool cAIHeads::TargetInCatchWin() {
    return EnemyNameIs(EnemyChannel0(GetTargetEntity()), "WhipFhCatchWin");
}

bool cAIHeads::CanEngage() { return !TargetInCatchWin() && cAIEnemy::CanEngage(); }

bool cAIHeads::CanAttackNow() { return !TargetInCatchWin() && cAIEnemy::CanAttackNow(); }

cEntity* cAIHeads::GetAttackTarget(void* parameters) {
    cEntity* target = cAIEnemy::GetAttackTarget(parameters);
    // The parameters must be a sEnemyDoActionParams. They are changed only when there is a target.
    if (target && parameters)
        static_cast<sEnemyDoActionParams*>(parameters)->value1 = 0.5f;
    return target;
}

bool cAIHeads::BeginAttackTurn() {
    // The script hears of the order only when both the turn and the state have started.
    if (!cAIEnemy::BeginAttackTurn() || !StartChaseDoAction())
        return false;
    if (cEntity* e = GetEntity())
        EnemyCallScript("Heads.OnOrderToAttack", e->GetName());
    return true;
}

bool cAIHeads::StartChase() {
    if (!cAIEnemy::StartChase())
        return false;
    cEntity* target = GetTargetEntity();
    if (!target)
        return false;
    stChaseParams p;
    // The third value is drawn between 1200 and 1700, so heads chasing together do not all use the
    // same one.
    p.Set(target, 700.0f, 1200.0f + Uniform01() * 500.0f, 0.5f, 15.0f, true);
    if (!EnterRequestedState("CHASE HEADS STATE CHAR", &p))
        return false;
    if (cEntity* e = GetEntity())
        EnemyCallScript("Heads.OnOrderNotToAttack", e->GetName());
    return true;
}

void cAIHeads::EvaluateAttackChoice() {
    decisionPending = false;
    if (!attackMode)
        return;
    sEnemyDoActionParams* record = GetDoActionParams();
    auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15));
    // Once the chase is past its first step the earlier action is forgotten, which opens the way
    // for a new choice.
    if (chase && !chase->m_firstStep)
        record->action = " ";
    const char* running = GetChannel0Action();
    // No new decision while an action is still chosen or an attack or howl is running.
    if (!(record->action == " ") || EnemyNameIsOneOf(running, {"Attack", "Inmolation"}) || Has(running, "Howl"))
        return;
    decisionPending = true;
    playerNotCovering = true;
}

void cAIHeads::ChooseAttack() {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return;
    stChaseDoActionParams record;
    state->GetParams(&record);
    // One row only: "Inmolation", with both ranges running from 0 to 200.
    sEnemyAttackRow row;
    row.action = "Inmolation";
    row.minimum = 0.0f;
    row.maximum = 200.0f;
    row.chaseMinimum = 0.0f;
    row.chaseMaximum = 200.0f;
    row.setVertical = false;
    EnemyAttackRow(&record, row);
    EnemyApplyRecord(this, state, record);
}

void cAIHeads::ChooseAttackAgainstCover() {
    if (cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this)) {
        stChaseDoActionParams record;
        state->GetParams(&record);
        // The record is applied as it was read, with no attack row added.
        EnemyApplyRecord(this, state, record);
    }
}

bool cAIHeads::IsChaseTargetInReach(cAIComponent* chaseState) {
    auto* chase = dynamic_cast<cAICharStChase*>(chaseState);
    const cWalkCharEntity* w = GetWalkChar();
    if (!chase || !w)
        return false;
    cEntity* target = chase->GetTargetEntity();
    // The target must be closer than the head's own radius, and the direct chase must have lasted
    // over 2 seconds.
    return candidate && !bIsAttacking && chase->IsDirectMode() && target && GetDistanceTo(target) < w->GetRadius() &&
           chase->GetTimeInState() > 2.0f && !Has(GetChannel0Action(), "Block") && !AttackersStopped();
}

// The heads' chase and do-action ---------------------------------------------------------------------

bool cAICharStChaseHeads::ChaseStep() {
    const bool base = cAICharStChaseEnemy::ChaseStep();
    // Renewed on each step that has a move target, also when the base has already dealt with the
    // step.
    if (GetMoveTarget())
        if (auto* w = dynamic_cast<cWalkCharEntity*>(GetEntity()))
            w->SetGhostTime(1.0f);
    if (base)
        return true;
    cAIChar* ai = GetAI();
    strafeTimer += ai ? ai->GetStep() : 0.0f;
    // The side is chosen again once per strafePeriod, not at each step.
    if (strafeTimer > strafePeriod) {
        strafeTimer = 0.0f;
        ChooseStrafeSide();
    }
    sWalkCharControl* control = GetControl();
    if (strafeSide == 1 || strafeSide == 2) {
        const bool right = strafeSide == 1;
        // The side is tested again while strafing, so a wall coming within 200 units ends it and
        // the head takes its relaxed pose.
        if (right ? IsRightClear(200.0f) : IsLeftClear(200.0f)) {
            EnemyNoteIdleStrafe(this, strafeSide);
            sideways = right ? 0.25f : -0.25f;
            if (control)
                control->Str = sideways;
            return true;
        }
        strafeSide = 0;
    } else if (strafeSide != 0) {
        return true;
    }
    PlayRelaxPose();
    return true;
}

void cAICharStChaseHeads::ChooseStrafeSide() {
    auto* specialised = dynamic_cast<cAICharSpec*>(GetAI());
    // About one time in four the head stands instead of looking for a free side. An AI that is no
    // cAICharSpec always stands.
    strafeSide = (Rand() % 4 != 0 && specialised) ? specialised->FindFreeDirection(200.0f, strafeSide) : 0;
}

void cAICharStChaseHeads::PlayRelaxPose() {
    sideways = 0.0f;
    if (sWalkCharControl* control = GetControl())
        control->Str = 0.0f;
    cEntity* e = GetEntity();
    if (!EnemyNameIs(EnemyChannel0(e), "RelaxCombat")) {
        EnemyPlayIdlePose(this, "RelaxCombat");
        // A pose that has just begun leaves 0.1 seconds on the timer: with a period of 3 it is set
        // to 2.9. A pose already running leaves the timer alone.
        strafeTimer = strafePeriod - 0.1f;
    }
}

void cAICharStChaseHeads::KeepDistance() {
    // The base sets the movement first; only its vertical part is replaced below.
    cAICharStChaseEnemy::KeepDistance();
    cEntity* e = GetEntity();
    cEntity* target = GetTargetEntity();
    auto* obj = e && e->IsTypeHash(EntityType::Obj) ? static_cast<cObjEntity*>(e) : nullptr;
    const auto* flyer = dynamic_cast<const cWalkCharEntity*>(target);
    // A falling target is not followed in height.
    if (!obj || !target || (flyer && flyer->IsFalling()))
        return;
    const float r = RadiusOf(e);
    const float mine = EnemyEntityPosition(e).y, theirs = EnemyEntityPosition(target).y;
    V3D move = obj->GetVelocity();
    // With radius 50 at height 300, a target below 250 makes the head sink and one above 350 makes
    // it rise. In between the base's vertical speed stays.
    if (theirs + r < mine)
        move.y = -200.0f;
    else if (theirs - r > mine)
        move.y = 200.0f;
    obj->SetVelocity(move);
}

bool cAICharDoActionEntHeads::CanDoAction() {
    if (!cAICharDoActionEntEnemy::CanDoAction())
        return false;
    const char* action = m_params.sAction.c_str();
    // Only these actions need the target at the head's height; others pass once the base agrees.
    const bool tested = strcasecmp(action, "Attack") == 0 || strcasecmp(action, "Inmolation") == 0 || Has(action, "Howl");
    if (!tested)
        return true;
    cEntity* e = GetEntity();
    cEntity* target = GetTargetEntity();
    if (!e || !target)
        return true;
    const float r = RadiusOf(e);
    const float mine = EnemyEntityPosition(e).y, theirs = EnemyEntityPosition(target).y;
    // The same band of one radius up and down that KeepDistance steers into, so the chase brings
    // the head to where these actions are allowed.
    return !(theirs + r < mine) && !(theirs - r > mine);
}

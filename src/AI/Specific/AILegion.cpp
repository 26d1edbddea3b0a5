// The later content's boss: its body, pustules, jump and special attacks and
// its script interface. The attack choice and its states are in
// AILegionChoice.cpp.
#include "AI/Specific/AILegion.h"

#include "AI/Generic/AIEntityQueries.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Global/Math/Random.h"
#include "Global/Sched/SchedFunctor.h"
#include "Global/Sched/SchedFunctorManager.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugDraw.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <algorithm>
#include <climits>
#include <cmath>

// These limits are the squares of 800, 1750 and 2500. They are static, so a script that writes one
// through AccessFloat changes it for each boss of this class.
float cAILegion::s_nearDistance = 640000.0f;
float cAILegion::s_middleDistance = 3062500.0f;
float cAILegion::s_farDistance = 6250000.0f;

namespace {

bool Is(const char* a, const char* b) {
    return EnemyNameIs(a, b);
}
bool Has(const char* a, const char* part) {
    return EnemyNameContains(a, part);
}

cAIStatisticsManager* Stats() {
    return cAIStatisticsManager::GetInstance();
}

// Looked up by name on each call; null without a world or without that entity, so callers must
// test the result.
cEntity* ArenaCentre() {
    cWorld* world = GetWorld();
    return world ? world->FindEntity("oArenaCenter") : nullptr;
}

// Life set even on an invulnerable body (the floors and the last pustule lower it).
void ForceLife(cWalkCharEntity* w, int life) {
    if (!w)
        return;
    // The earlier flag is put back afterwards, so changing the life never opens or closes a
    // vulnerable stage.
    const bool kept = w->IsInvulnerable();
    w->SetInvulnerable(false);
    w->SetLife(life);
    w->SetInvulnerable(kept);
}

// A script number cut to an int: clamped first, so an out-of-range value never overflows.
int ClampToInt(float value) {
    // float(INT_MAX) rounds up to 2147483648, which does not fit an int, so the test must include
    // equality. NaN passes both tests, and callers have to refuse it first.
    if (value >= float(INT_MAX))
        return INT_MAX;
    if (value <= float(INT_MIN))
        return INT_MIN;
    return int(value);
}

void CallHook(const char* function, std::initializer_list<int> numbers) {
    cPy_Function hook;
    // A hook the scripts do not define is skipped silently; otherwise the numbers are pushed in
    // the order given.
    if (!hook.SetFunc(function))
        return;
    for (int n : numbers)
        hook.PushInt(n);
    hook.Call(true);
}

// The time left in the action on channel 0; 0 without one.
float Channel0TimeLeft(const cWalkCharEntity* w) {
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    const cActChannel* ch = ctrl ? ctrl->GetChannel(0) : nullptr;
    if (!ch || !ch->action)
        return 0.0f;
    return ch->action->AnmTotalTime - ch->time;
}

// Turns a vector about the vertical axis and keeps its height. (0, 0, -2000) turned by a quarter
// turn becomes (-2000, 0, 0).
V3D Turned(const V3D& v, float yaw) {
    const float c = std::cos(yaw), s = std::sin(yaw);
    return V3D(v.x * c + v.z * s, v.y, -v.x * s + v.z * c);
}

// An entity without a radius of its own counts as a point, with radius 0.
float BodyRadius(const cEntity* e) {
    auto* o = dynamic_cast<const cObjEntity*>(e);
    return o ? o->GetRadius() : 0.0f;
}

// Think looks for these as parts of an action's name, so one word covers its left, right and
// numbered variants.
const char* const kAttackWords[] = {"Blade",      "Claw",     "Crusher", "Dash",  "DeathArc", "DoubleSwing",
                                    "FrontFlail", "JumpInit", "Spear",   "Stomp", "Swing"};

} // namespace

cAILegion::cAILegion(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemyDLC(entity, creator, behaviourName) {
    bInvulnerableToFairy = true;
    bInvulnerableToBerserkFairy = true;
    GetDoActionParams()->action = " ";
    SetDefLoop("RelaxL");
    // Invulnerability is held twice, on the AI and on the entity. MakeBodyPartVulnerable lifts
    // both and PustuleBroken sets both; changing only one leaves them in disagreement.
    SetBossInvulnerable(1);
    if (cWalkCharEntity* w = GetWalkChar())
        w->SetInvulnerable(true);
}

// Every call scheduled on the boss (regeneration, the jump clock, a delayed
// regeneration start) goes with it; the marker is only forgotten.
cAILegion::~cAILegion() {
    EnemyRemoveScheduledCalls(this);
    regeneration = nullptr;
    jumpClock = nullptr;
    groundMarker = nullptr;
}

bool cAILegion::Play(const char* action, bool forced) {
    cWalkCharEntity* w = GetWalkChar();
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    return ctrl && ctrl->PlayAction(action, forced, 1.0f);
}

void cAILegion::SetDefLoop(const char* loop) {
    cWalkCharEntity* w = GetWalkChar();
    if (cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr)
        ctrl->SetDefLoop(loop);
}

void cAILegion::ResetTauntCounts() {
    attacksSinceTaunt = 0;
    playerDamages = 0;
    Stats()->SetTimeStamp("LegionLastTaunt");
}

int cAILegion::FullLife() const {
    // The action class gives the full life, not the body's present life. Without a class it is 0,
    // and the pustule floors and ceilings become 0 with it.
    const cWalkCharEntity* w = GetWalkChar();
    const cActClass* c = w ? w->GetActClass() : nullptr;
    return c ? c->Life : 0;
}

// Pustule 3 reads the parameter Pustule3Perc, a fraction of full life that marks where this
// pustule breaks.
float cAILegion::PustuleShare(int pustule) const {
    char name[32];
    std::snprintf(name, sizeof(name), "Pustule%iPerc", pustule);
    return GetEnemyParam(name);
}

// Script members -------------------------------------------------------------------------------------

bool cAILegion::AccessBool(const char* name, bool* value, bool set) {
    if (!value || !Is(name, "bEnableSpearsAttack"))
        return cAIEnemyDLC::AccessBool(name, value, set);
    if (set)
        bEnableSpearsAttack = *value;
    else
        *value = bEnableSpearsAttack;
    return true;
}

bool cAILegion::AccessInt(const char* name, int* value, bool set) {
    if (!value)
        return cAIEnemyDLC::AccessInt(name, value, set);
    // Both fields can be read and written by scripts through the same path below.
    int* field = Is(name, "LastPustuleBroken") ? &LastPustuleBroken : Is(name, "Frezzed") ? &Frezzed : nullptr;
    if (field) {
        if (set)
            *field = *value;
        else
            *value = *field;
        return true;
    }
    // Scripts can read this number but not set it: a write is accepted and has no effect.
    if (Is(name, "CurrentSpecialAttack")) {
        if (!set)
            *value = CurrentSpecialAttack;
        return true;
    }
    return cAIEnemyDLC::AccessInt(name, value, set);
}

bool cAILegion::AccessFloat(const char* name, double* value, bool set) {
    float* field = Is(name, "NEAR_DISTANCE")     ? &s_nearDistance
                   : Is(name, "MIDDLE_DISTANCE") ? &s_middleDistance
                   : Is(name, "FAR_DISTANCE")    ? &s_farDistance
                                                 : nullptr;
    if (!field || !value)
        return cAIEnemyDLC::AccessFloat(name, value, set);
    if (set) {
        // A refused number still returns true, because the name belongs here and the base class
        // need not be asked. The old limit stays in force.
        if (!std::isfinite(*value)) {
            DebugPrintf("WARNING : cAILegion: %s refused a non-finite %s\n", EntityName(), name);
            return true;
        }
        *field = float(*value);
    } else {
        *value = *field;
    }
    return true;
}

// Script methods -------------------------------------------------------------------------------------

int cAILegion::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    static const char* const kNone[] = {"OnAfterAttack",
                                        "OnAttackBackFinished",
                                        "OnJumpInit",
                                        "ShowShadow",
                                        "HideShadow",
                                        "CancelJumpByCrystal",
                                        "SetSpecialAttack",
                                        "StartSpecialAttack",
                                        "EndSpecialAttack",
                                        "EndSpecialAttackNoRegenerating",
                                        "ReposPlayerAndLegion",
                                        "OnLaunchSpecialJumpAppear",
                                        "OnProjectileSyncBlock",
                                        "OnCrazyEnd",
                                        "OnPlayerHit",
                                        "RegenerateLastPustule",
                                        "DoEffectivePustuleRegeneration",
                                        "CheckCapsuleCollision",
                                        "OneHitToBreakPustule",
                                        "DoTauntDodge"};
    // The expected argument letters: empty for no arguments, "f" for one number, "fff" for three.
    // Null means the name is not handled here.
    const char* letters = nullptr;
    for (const char* m : kNone)
        if (Is(name, m))
            letters = "";
    if (Is(name, "MakeBodyPartVulnerable") || Is(name, "InitLegionVulnerablePustule"))
        letters = "f";
    else if (Is(name, "CheckPlayerCollision"))
        letters = "fff";
    if (!letters)
        return cAIEnemyDLC::CallFunction(name, args, state);
    // A name handled here gives 1 without an argument collection, and none of the work below is
    // done.
    if (!args)
        return 1;
    cScriptArgs in(args);
    if (!in.Match(letters))
        return cAIEnemyDLC::CallFunction(name, args, state);
    cWalkCharEntity* w = GetWalkChar();
    if (Is(name, "MakeBodyPartVulnerable") || Is(name, "InitLegionVulnerablePustule")) {
        float value = 0.0f;
        // The finite test has to come before ClampToInt, which lets NaN through to the cast.
        if (!in.ReadFloat(&value) || !EnemyFiniteArgument(this, name, value))
            return 0;
        if (Is(name, "MakeBodyPartVulnerable")) {
            MakeBodyPartVulnerable(ClampToInt(value));
            return 0;
        }
        // This call goes on to the base handler after its own work, as OneHitToBreakPustule does;
        // MakeBodyPartVulnerable ends here.
        InitVulnerablePustule(ClampToInt(value));
        return cAIEnemyDLC::CallFunction(name, args, state);
    }
    if (Is(name, "CheckPlayerCollision")) {
        float radius = 0.0f, x = 0.0f, z = 0.0f;
        in.ReadFloat(&radius);
        in.ReadFloat(&x);
        in.ReadFloat(&z);
        V3D hit;
        if (!std::isfinite(radius) || !std::isfinite(x) || !std::isfinite(z)) {
            DebugPrintf("WARNING : cAILegion::CheckPlayerCollision: %s refused a non-finite number\n", EntityName());
            // Results are pushed only when there is a script state to receive them; without one
            // the count is 0.
            return state ? ScriptPushResults(state, "b", 0) : 0;
        }
        if (!CheckPlayerCollision(radius, x, z, &hit))
            return state ? ScriptPushResults(state, "b", 0) : 0;
        // On a hit the script gets true and the three coordinates; on a miss it gets a single
        // false.
        return state ? ScriptPushResults(state, "bfff", 1, double(hit.x), double(hit.y), double(hit.z)) : 0;
    }
    if (Is(name, "CheckCapsuleCollision")) {
        cEntity* player = GetCurrentPlayerEntity();
        bool touching = false;
        if (player && w) {
            // The gap between the two bodies is the centre distance less both radii. At 900 units
            // with radii 600 and 300 it is 0, which already counts as touching.
            const float d = std::sqrt(EnemyDistanceSq(w, player)) - w->GetRadius() - BodyRadius(player);
            touching = d <= 0.0f;
        }
        return state ? ScriptPushResults(state, "b", int(touching)) : 0;
    }
    if (Is(name, "OneHitToBreakPustule")) {
        // For pustules 1 to 4 the next pustule's ceiling equals this one's floor, so life ends one
        // point above the breaking point. With full life 1000 and Pustule1Perc 0.75 that is 751,
        // and a single point of damage is enough.
        ForceLife(w, GetPustuleLifeCeiling(vulnerablePustule + 1) + 1);
        return cAIEnemyDLC::CallFunction(name, args, state);
    }
    if (Is(name, "OnAfterAttack"))
        RequestAttack();
    else if (Is(name, "OnAttackBackFinished")) {
        if (w) {
            V3D a = w->GetLogicAngles();
            // The half turn is written straight to the angles. The relax pose is then forced with
            // no blend, so the heading and the pose change together.
            a.y += 3.14159265f;
            w->SetLogicAngles(a);
        }
        const char* action = GetChannel0Action();
        // R180 alone gives RelaxR and Mid alone gives RelaxR too; both together, or neither, give
        // RelaxL.
        const bool r180 = Has(action, "R180");
        const char* relax = Has(action, "Mid") ? (r180 ? "RelaxL" : "RelaxR") : (r180 ? "RelaxR" : "RelaxL");
        cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
        if (ctrl)
            ctrl->PlayAction(relax, true, 0.0f);
    } else if (Is(name, "OnJumpInit"))
        OnJumpInit();
    else if (Is(name, "ShowShadow")) {
        // The debug draw service may hand out no primitive: then there is no marker.
        if (cDebugPrimtive* marker = NewDebugPrimitive("Sphere"))
            groundMarker = marker;
    } else if (Is(name, "HideShadow"))
        groundMarker = nullptr;
    else if (Is(name, "CancelJumpByCrystal"))
        CancelJumpByCrystal();
    else if (Is(name, "SetSpecialAttack"))
        SetSpecialAttack();
    else if (Is(name, "StartSpecialAttack"))
        StartSpecialAttack();
    else if (Is(name, "EndSpecialAttack"))
        EndSpecialAttack();
    else if (Is(name, "EndSpecialAttackNoRegenerating"))
        EndSpecialAttackNoRegenerating();
    else if (Is(name, "ReposPlayerAndLegion"))
        ReposPlayerAndLegion();
    else if (Is(name, "OnLaunchSpecialJumpAppear"))
        OnLaunchSpecialJumpAppear();
    else if (Is(name, "OnProjectileSyncBlock")) {
        cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
        if (ctrl)
            ctrl->PlayAction("SpecialBlindHit", false, 1.0f);
    } else if (Is(name, "OnCrazyEnd"))
        OnCrazyEnd();
    else if (Is(name, "OnPlayerHit"))
        attacksSinceTaunt = 0;
    else if (Is(name, "RegenerateLastPustule"))
        RegenerateLastPustule();
    else if (Is(name, "DoEffectivePustuleRegeneration"))
        DoEffectivePustuleRegeneration();
    else if (Is(name, "DoTauntDodge"))
        TauntDodge();
    return 0;
}

// Tests the player against a circle around (x, z) and writes hit only when it returns true.
bool cAILegion::CheckPlayerCollision(float radius, float x, float z, V3D* hit) {
    cEntity* player = GetCurrentPlayerEntity();
    if (!player)
        return false;
    V3D p;
    player->GetPosition(&p);
    // The centre is taken at the player's height, so the distance is measured on the ground plane.
    const V3D p0(x, p.y, z);
    const V3D d = p - p0;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const float reach = BodyRadius(player) + radius;
    // Equal centres give no direction to push in and would divide by zero below, so they count as
    // no collision.
    if (!(reach > length) || length <= 0.0f)
        return false;
    // q is the spot just outside the circle in the player's own direction. With radius 500, a
    // player radius of 100 and the player 300 from the centre, reach is 600 and q lies 600 out.
    // The line from q back to the player must then hit something for a collision to be reported.
    const V3D q = p0 + d * (reach / length);
    V3D point;
    if (!AILineCheckBothWaysForEntity(player, q, p, BodyRadius(player), true, &point))
        return false;
    *hit = point;
    return true;
}

// Activation, stepping and damage --------------------------------------------------------------------

bool cAILegion::SetEnable(bool enable) {
    // The stamp is renewed on each enabling call, so the time since the last approach never
    // includes a disabled spell.
    if (enable)
        Stats()->SetTimeStamp("LegionLastApproach");
    return cAIEnemyDLC::SetEnable(enable);
}

bool cAILegion::OnActivate() {
    // This calls cAICharSpec directly, so an OnActivate in the enemy classes between would not
    // run.
    if (!cAICharSpec::OnActivate())
        return false;
    if (!bIsAttacking)
        StartChase();
    SetBossName(EntityName());
    (void)Stats()->GetTimeStamp("LegionLastTaunt");
    // The constructor leaves the boss invulnerable. The script is told here that the fight begins,
    // and MakeBodyPartVulnerable is what lifts the protection.
    EnemyCallScript("Vizavo.MakeFirstPustuleVulnerable", EntityName());
    TauntDodge();
    return true;
}

void cAILegion::StepAndUpdate(float step) {
    // A script-set value above 0 skips the base step altogether; 0 or less lets it run.
    if (Frezzed > 0)
        return;
    cAIEnemyDLC::StepAndUpdate(step);
}

void cAILegion::SetStep(float step) {
    // This moves the jump while the body is being stepped; JumpClockTick takes over while it is
    // inactive.
    if (jumping)
        JumpStep(step);
    cAIEnemyDLC::SetStep(step);
}

void cAILegion::OnDamage(int damage, const char* attacker) {
    cWalkCharEntity* w = GetWalkChar();
    // The first hit has its own reaction and moves the boss to its right-hand stance: side and the
    // default loop must change together, as later action names are picked from side.
    if (firstPustuleHitPending) {
        firstPustuleHitPending = false;
        Play("PustuleHitFirst", true);
        side = 1;
        SetDefLoop("RelaxR");
        ResetTauntCounts();
    }
    const int floor = GetPustuleLifeFloor();
    // Life at or under the floor is set back to it, so one heavy blow breaks one pustule only:
    // with a floor of 750, a life of 600 becomes 750. This has to come before PustuleBroken, which
    // sets life to 1 for the fifth pustule; the other way round that value would be lost.
    if (w && floor >= w->GetLife()) {
        ForceLife(w, floor);
        PustuleBroken();
        ResetTauntCounts();
    }
    cAIEnemyDLC::OnDamage(damage, attacker);
}

bool cAILegion::Think(float step) {
    const char* action = GetChannel0Action();
    // The speed is worked out only when the action changes. A pustule that breaks in the middle of
    // an action therefore affects the speed from the next action on.
    if (lastActionSeen != action) {
        lastActionSeen = action;
        float speed = 1.0f;
        // From the fourth broken pustule on, an action with one of the attack words runs at
        // LastPhaseSpeed. Names with Special or Air keep speed 1, as do actions without such a
        // word, which also restores normal speed after an attack.
        if (LastPustuleBroken >= 4 && !Has(action, "Special") && !Has(action, "Air"))
            for (const char* word : kAttackWords)
                if (Has(action, word)) {
                    speed = GetEnemyParam("LastPhaseSpeed");
                    break;
                }
        if (cWalkCharEntity* w = GetWalkChar())
            w->GetClock().SetSpeed(speed);
    }
    return cAIEnemyDLC::Think(step);
}

// The chase ---------------------------------------------------------------------------------------

bool cAILegion::OnChaseThink(cAIComponent* state) {
    // Two seconds into its chase it asks for its attack whatever the distance.
    const auto* chase = dynamic_cast<const cAIState*>(state);
    if (chase && chase->GetTimeInState() > 2.0f) {
        RequestAttack();
        return false;
    }
    return cAIEnemyDLC::OnChaseThink(state);
}

bool cAILegion::StartChase() {
    if (!cAIEnemyDLC::StartChase())
        return false;
    cEntity* target = GetTargetEntity();
    if (!target)
        return false;
    stChaseParams p;
    // The upper distance is drawn anew for each chase, between 1000 and 1500.
    p.Set(target, 0.0f, 1000.0f + RandRange(0.0f, 500.0f), 1.0f, 3.0f, true);
    EnterRequestedState("CHASE ENEMY STATE CHAR DLC", &p);
    return true;
}

bool cAILegion::BeginAttackTurn() {
    // The base call runs first, so whatever it does has already happened when a running special or
    // a missing target refuses the turn.
    if (!cAIEnemyDLC::BeginAttackTurn() || specialActive || !GetTargetEntity())
        return false;
    return StartChaseDoAction();
}

cAIComponent* cAILegion::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    // The description alone decides what the parameters are cast to, so a caller must pass the
    // structure that belongs to the name. Null parameters go to the base class.
    if (desc && *desc && parameters) {
        if (cAICharStChaseLegion::IsClassDesc(*desc))
            return new cAICharStChaseLegion(GetEntity(), owner, *static_cast<const stChaseParams*>(parameters));
        if (cAICharDoActionEntLegion::IsClassDesc(*desc))
            return new cAICharDoActionEntLegion(GetEntity(), owner, *static_cast<const stDoActionParams*>(parameters));
    }
    return cAIEnemyDLC::CreateState(desc, parameters, owner);
}

bool cAILegion::IsDifficultToBlendDefense() {
    const cWalkCharEntity* w = GetWalkChar();
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    const char* text = ctrl ? ctrl->GetTrackInfoAt(0, "DifficultToBlend", -1.0f) : nullptr;
    // A track without this entry, or one that says Defense, gives false; other text gives true.
    return text && !Is(text, "Defense");
}

cEntity* cAILegion::GetAttackTarget(void* parameters) {
    cEntity* target = cAIEnemyDLC::GetAttackTarget(parameters);
    // The parameters are cast unchecked and must be an sEnemyDoActionParams; they are left alone
    // when there is no target.
    if (target && parameters)
        static_cast<sEnemyDoActionParams*>(parameters)->value2 = 4.0f;
    return target;
}

// Special states -------------------------------------------------------------------------------------

const char* cAILegion::SpecialStateName(int kind) {
    // Kinds 2 and 5 are the blind states and follow the side the boss stands on, right when side
    // is not 0. Kinds 0, 1, 3 and 4 share one name, and numbers outside 0 to 5 give an empty one.
    if (kind == 2 || kind == 5)
        return side ? "BlindR" : "BlindL";
    return kind >= 0 && kind <= 4 ? "Crazy" : "";
}

const char* cAILegion::SpecialStateEndName(int kind) {
    // Kind 0 has its end name chosen by CrazyEndName, just as its start name below comes from
    // CrazyStartName.
    if (kind == 0)
        return CrazyEndName();
    if (kind == 2 || kind == 5)
        return side ? "BlindEndR" : "BlindEndL";
    return kind > 5 ? "" : "CrazyEnd";
}

const char* cAILegion::SpecialStateStartName(int kind) {
    if (kind == 0)
        return CrazyStartName();
    if (kind == 2 || kind == 5)
        return side ? "BlindInitR" : "BlindInitL";
    return kind > 5 ? "" : "Crazy";
}

void cAILegion::SetSpecialState(bool on, int kind) {
    if (!on) {
        cAIEnemyDLC::SetSpecialState(false, kind);
        return;
    }
    // Blindness during a kind 0 state only restarts its clock; the state stays kind 0 and no new
    // animation starts.
    if (kind == 5 && bIsCrazy && iCrazyState == 0) {
        specialElapsed = 0.0f;
        return;
    }
    // Kinds 1 to 4 cannot be switched on here, although the name methods know them. Switching off
    // has already gone to the base class above.
    if (kind >= 1 && kind <= 4)
        return;
    if (!CanGoCrazy(kind))
        return;
    bIsCrazy = true;
    // The kind is stored before the entity is told of the switch, because that call passes the
    // stored value on.
    iCrazyState = kind;
    Play(SpecialStateStartName(kind), true);
    if (cWalkCharEntity* w = GetWalkChar())
        w->CallOnCrazySwitch(true, iCrazyState);
    specialElapsed = 0.0f;
}

// Pustules -------------------------------------------------------------------------------------------

void cAILegion::MakeBodyPartVulnerable(int part) {
    // A part outside 1 to 5 is stored as -1, for which the life floor is 0. The protection is
    // lifted in either case.
    vulnerablePustule = part >= 1 && part <= 5 ? part : -1;
    SetBossInvulnerable(0);
    if (cWalkCharEntity* w = GetWalkChar())
        w->SetInvulnerable(false);
}

int cAILegion::GetPustuleLifeFloor() {
    if (vulnerablePustule < 1 || vulnerablePustule > 5)
        return 0;
    // The life at which the open pustule breaks, cut to a whole number: a share of 0.5 with full
    // life 1200 gives 600.
    return int(PustuleShare(vulnerablePustule) * float(FullLife()));
}

int cAILegion::GetPustuleLifeCeiling(int pustule) {
    // A pustule starts where the one before it broke, so the ceiling of 3 is the floor of 2. The
    // first pustule and numbers outside the range start from full life.
    if (pustule >= 2 && pustule <= 5)
        return int(PustuleShare(pustule - 1) * float(FullLife()));
    return FullLife();
}

void cAILegion::InitVulnerablePustule(int pustule) {
    vulnerablePustule = pustule;
    // Starting at pustule 3 marks 2 as the last one broken and sets life to the point where 2
    // breaks.
    LastPustuleBroken = pustule - 1;
    if (pustule > 1) {
        // These two events belong to the first pustule, so a start at a later one must not play
        // them.
        firstTauntCamPending = false;
        firstPustuleHitPending = false;
    }
    // ForceLife puts the invulnerable flag back, so this prepares the pustule without opening it.
    ForceLife(GetWalkChar(), GetPustuleLifeCeiling(pustule));
}

void cAILegion::PustuleBroken() {
    cWalkCharEntity* w = GetWalkChar();
    // The number is copied because vulnerablePustule is reset below, before the hook and the
    // animation name need it.
    const int k = vulnerablePustule;
    // The last pustule leaves the boss alive with 1 life and invulnerable. It returns early, so no
    // stage switch is sent and no further attack or special is asked for.
    if (k == 5) {
        ForceLife(w, 1);
        if (w)
            w->SetInvulnerable(true);
        Play("PustuleHit5", true);
        return;
    }
    LastPustuleBroken = k;
    vulnerablePustule = -1;
    SetBossInvulnerable(1);
    if (w)
        w->SetInvulnerable(true);
    CallHook("Vizavo.SwitchVulnerableStage", {k, 0});
    char action[32];
    // Breaking pustule 3 plays PustuleHit3, so each number from 1 to 4 needs an action of that
    // name.
    std::snprintf(action, sizeof(action), "PustuleHit%i", k);
    Play(action, true);
    RequestAttack();
    specialPending = true;
}

// The jump and the specials --------------------------------------------------------------------------

void cAILegion::SetSpecialAttack() {
    specialActive = true;
    attacksSinceTaunt = 0;
    Play(side ? "SpecialJumpInitR" : "SpecialJumpInitL", true);
    // The number of broken pustules picks the special, and StartSpecialAttack uses the result as a
    // position in its table. After two pustules it is 3, which starts SpecialMonolithInit; after
    // three it is 2, SpecialRocksInit. Counts other than 2, 3 and 4 give 1.
    switch (LastPustuleBroken) {
    case 2:
        CurrentSpecialAttack = 3;
        break;
    case 3:
        CurrentSpecialAttack = 2;
        break;
    case 4:
        CurrentSpecialAttack = 4;
        break;
    default:
        CurrentSpecialAttack = 1;
        break;
    }
}

void cAILegion::OnJumpInit() {
    if (cWalkCharEntity* w = GetWalkChar())
        w->SetActive(false);
    // The time is reset on each start, even when a clock from an earlier jump is still running and
    // is used again.
    jumpTime = 0.0f;
    jumping = true;
    // An inactive body is not stepped: the jump keeps its own clock until it lands.
    if (!jumpClock) {
        // The stamp is taken before the first tick, so that tick measures only the time since the
        // jump began.
        jumpClockStamp = GetWorldTime();
        jumpClock = new CSchedFunctor0<cAILegion>(this, &cAILegion::JumpClockTick, "::LegionJumpStep");
        CSchedFunctorManager::GetInstance()->AddFunctor(jumpClock, 0.05f, true, false);
    }
}

void cAILegion::JumpClockTick() {
    const float now = GetWorldTime();
    const float step = now - jumpClockStamp;
    // The stamp moves on at each tick, even when the step is not used. Otherwise time the body's
    // own step has already counted would be added a second time once the body is inactive.
    jumpClockStamp = now;
    const cWalkCharEntity* w = GetWalkChar();
    // While the body is active its own step moves the jump on.
    if (jumping && !(w && w->IsActive()))
        JumpStep(step);
    // The clock stops itself at the first tick after the jump ends, by landing or by cancelling.
    // Clearing the pointer lets the next OnJumpInit create a new one.
    if (!jumping && jumpClock) {
        CSchedFunctorManager::GetInstance()->CancelFunctor(jumpClock);
        jumpClock = nullptr;
    }
}

float cAILegion::GroundMarkerRadius(float t, float length, float base, float growth) {
    // The marker is wide at both ends of the jump and narrow between. With length 6, base 100 and
    // growth 300 it is 400 at time 0, 250 at 0.75, 100 from 1.5 to just past the middle, and 400
    // again at 6. The minimum holds it there when the time runs over the length.
    float h = 0.0f;
    if (t < 1.5f)
        h = (1.0f - t / 1.5f) * growth;
    if (t >= length - 1.5f)
        h = std::min((1.0f - (length - t) / 1.5f) * growth, growth);
    return base + h;
}

void cAILegion::JumpStep(float step) {
    cWalkCharEntity* w = GetWalkChar();
    // Both SetStep and JumpClockTick can call this, so a step that comes after the landing must do
    // nothing.
    if (!w || !jumping)
        return;
    jumpTime += step;
    const float length = GetEnemyParam("JumpingTime");
    // No debug primitive is handed out in this configuration: the marker, when
    // there is one, is where the radius would be used.
    (void)GroundMarkerRadius(jumpTime, length, markerBaseRadius, markerGrowth);
    if (jumpTime < length)
        return;
    // Cleared before the body becomes active again, so that its own step does not go on with a
    // finished jump.
    jumping = false;
    w->SetActive(true);
    V3D at;
    w->GetPosition(&at);
    // Without a current player the boss lands where it stands.
    if (cEntity* player = GetCurrentPlayerEntity()) {
        V3D p;
        player->GetPosition(&p);
        // The boss comes down on the player's ground position but keeps its own height.
        V3D landing(p.x, at.y, p.z);
        if (cEntity* centre = ArenaCentre()) {
            V3D c;
            centre->GetPosition(&c);
            // The centre is raised or lowered to the body's height so that the check runs level.
            c.y = at.y;
            V3D hit;
            // The way from the arena centre to the landing spot must be free for the body's
            // radius. If something blocks it, the boss lands at the point of the hit, on the
            // centre's side of the obstacle.
            if (AILineCheckBothWaysForEntity(w, c, landing, w->GetRadius(), true, &hit))
                landing = V3D(hit.x, at.y, hit.z);
        }
        w->PlaceAt(landing);
    }
    Play(side ? "JumpEndMoveR" : "JumpEndMoveL", true);
}

void cAILegion::CancelJumpByCrystal() {
    if (specialActive)
        return;
    // The crystal also works just after the landing, while a JumpEnd action is still playing.
    if (!jumping && !Has(GetChannel0Action(), "JumpEnd"))
        return;
    cWalkCharEntity* w = GetWalkChar();
    jumpTime = 0.0f;
    jumping = false;
    if (!w)
        return;
    // OnJumpInit made the body inactive, and with the jump cancelled JumpStep will no longer bring
    // it back.
    w->SetActive(true);
    cEntity* player = GetCurrentPlayerEntity();
    if (!player)
        return;
    V3D b, p;
    w->GetPosition(&b);
    player->GetPosition(&p);
    const float dx = p.x - b.x, dz = p.z - b.z;
    // Only a boss closer than 2000 units to the player is moved; 4000000 is the square of that.
    if (!(dx * dx + dz * dz < 4000000.0f))
        return;
    // Tries spots 2000 units from the player at one nth of a full turn: 45 degrees first, then
    // wider angles up to 180 and a full 360. The first offset is about (-1414, -1414) on the
    // ground. The first spot the body can reach on a free line is taken, and if none is free the
    // boss stays where it is.
    for (int n = 8; n >= 1; --n) {
        const V3D offset = Turned(V3D(0.0f, 0.0f, -2000.0f), 2.0f * 3.14159265f / float(n));
        const V3D candidate(p.x + offset.x, b.y, p.z + offset.z);
        V3D hit;
        if (AILineCheckBothWaysForEntity(w, b, candidate, w->GetRadius(), true, &hit))
            continue;
        w->PlaceAt(candidate);
        V3D a = w->GetLogicAngles();
        // atan2 gives the yaw that points the +z axis at the player. Taking off half a turn points
        // the -z axis there instead, the side on which ReposPlayerAndLegion also places the
        // player.
        a.y = std::atan2(p.x - candidate.x, p.z - candidate.z) - 3.1416f;
        w->SetLogicAngles(a);
        return;
    }
}

void cAILegion::ReposPlayerAndLegion() {
    cEntity* centre = ArenaCentre();
    cWalkCharEntity* w = GetWalkChar();
    // Without the centre entity or the body neither of the two is moved, so they are never left
    // half arranged.
    if (!centre || !w)
        return;
    V3D a;
    centre->GetPosition(&a);
    auto* c = dynamic_cast<cObjEntity*>(centre);
    const V3D r = c ? c->GetLogicAngles() : V3D();
    if (auto* player = dynamic_cast<cWalkCharEntity*>(GetCurrentPlayerEntity())) {
        V3D p;
        player->GetPosition(&p);
        // The player goes 2500 units from the centre on the boss's -z side, and the extra half
        // turn below makes the two face each other.
        const V3D offset = Turned(V3D(0.0f, 0.0f, -2500.0f), r.y);
        player->PlaceAt(V3D(a.x + offset.x, p.y, a.z + offset.z));
        player->SetLogicAngles(V3D(r.x, r.y + 3.14159265f, r.z));
        if (cActCtrl* ctrl = player->GetActCtrl())
            ctrl->PlayAction("Relax", true, 1.0f);
        // The player was placed at the old height, which may not suit the new spot, so it is
        // dropped to the floor.
        player->DropToFloor(false, 10000.0f);
    }
    V3D b;
    w->GetPosition(&b);
    w->PlaceAt(V3D(a.x, b.y, a.z));
    w->SetLogicAngles(r);
    // The velocity is replaced so that movement from before the relocation does not carry on.
    w->SetVelocity(V3D());
}

void cAILegion::OnLaunchSpecialJumpAppear() {
    ReposPlayerAndLegion();
    // Specials 2, 3 and 4 have a camera hook and appear on the right; the others have none and
    // appear on the left. The side is stored with the animation so that later action names match
    // the stance.
    const char* hook = CurrentSpecialAttack == 2                                  ? "Vizavo.OnInitChocoPlastasCamera"
                       : (CurrentSpecialAttack == 3 || CurrentSpecialAttack == 4) ? "Vizavo.OnInitCylinderCamera"
                                                                                  : nullptr;
    if (hook) {
        Play("SpecialCenterAppearR", true);
        side = 1;
        CallHook(hook, {});
    } else {
        Play("SpecialCenterAppearL", true);
        side = 0;
    }
}

void cAILegion::StartSpecialAttack() {
    static const char* const kSpecials[] = {"SpecialBlindInit", "SpecialRocksInit", "SpecialMonolithInit",
                                            "SpecialSpearsInit"};
    // The range test matters because 0 stands for no special and would read before the start of
    // the table.
    if (CurrentSpecialAttack >= 1 && CurrentSpecialAttack <= 4)
        Play(kSpecials[CurrentSpecialAttack - 1], false);
}

void cAILegion::EndSpecialAttackNoRegenerating() {
    specialActive = false;
    CurrentSpecialAttack = 0;
    sameRangeCount = 0;
    Stats()->SetTimeStamp("LegionLastApproach");
    ResetTauntCounts();
}

void cAILegion::EndSpecialAttack() {
    specialActive = false;
    CurrentSpecialAttack = 0;
    sameRangeCount = 0;
    Stats()->SetTimeStamp("LegionLastApproach");
    // This call is the one difference from EndSpecialAttackNoRegenerating, so a change to the
    // shared resets belongs in both methods.
    RegenerateLastPustule();
    ResetTauntCounts();
}

void cAILegion::OnCrazyEnd() {
    if (specialActive) {
        specialActive = false;
        const char* action = GetChannel0Action();
        // A plain blind state that ends during a special, such as BlindEndR, leads back into that
        // special; one with Special in its name finishes it. CurrentSpecialAttack has not been
        // cleared at this point, so StartSpecialAttack still knows which one to play.
        if (Has(action, "BlindEnd") && !Has(action, "Special")) {
            specialActive = true;
            StartSpecialAttack();
        }
    }
    ResetTauntCounts();
}

// Regeneration ---------------------------------------------------------------------------------------

void cAILegion::RegenerateLastPustule() {
    auto* player = dynamic_cast<cWalkCharEntity*>(GetCurrentPlayerEntity());
    if (!player)
        return;
    // While the player uses the crystal whip or the boss is in a crazy state, the method schedules
    // itself again in 0.2 seconds and repeats this until both are over. The pending call is not
    // kept in a member; the destructor removes it with the others.
    if (Has(EnemyChannel0(player), "WhipCrystalPower") || bIsCrazy) {
        CSchedFunctorManager::GetInstance()->AddFunctor(
            new CSchedFunctor0<cAILegion>(this, &cAILegion::RegenerateLastPustule, "::LaunchPustuleregenerationAnim"),
            0.2f, false, false);
        return;
    }
    // Only the animation and the stance change here; the pustule count and the life are restored
    // by DoEffectivePustuleRegeneration.
    if (LastPustuleBroken > 0) {
        Play("PustuleRegeneration", true);
        side = 1;
        SetDefLoop("RelaxR");
    }
}

void cAILegion::DoEffectivePustuleRegeneration() {
    cWalkCharEntity* w = GetWalkChar();
    if (LastPustuleBroken < 1 || !w)
        return;
    --LastPustuleBroken;
    EnemyCallScript("Vizavo.SetNextPustuleVulnerable", nullptr);
    const int life = w->GetLife();
    // The target closes part of the gap to the ceiling: life 400, ceiling 800 and a share of 0.5
    // give 600.
    const float target = float(life) + GetEnemyParam("PustuleRegenerationPerc") * float(GetPustuleLifeCeiling() - life);
    // The target is bound to the call when it is created. A regeneration already running keeps its
    // own target, and only the rate below is renewed.
    if (!regeneration) {
        regeneration = new CSchedFunctor1<cAILegion, float>(this, &cAILegion::PustuleRegenerationSlot, target,
                                                            "::PustuleRegenerationSlot");
        CSchedFunctorManager::GetInstance()->AddFunctor(regeneration, 0.5f, true, false);
    }
    // With no action or no time left the whole gain comes at the first slot.
    const float left = Channel0TimeLeft(w);
    // The rate is life per second, and each slot adds half a second of it. A gain of 200 with 2
    // seconds left gives 100, or 50 in each of four slots. Doubling the gain makes the first slot
    // add the full 200.
    regenerationRate = left > 0.0f ? (target - float(life)) / left : (target - float(life)) * 2.0f;
}

void cAILegion::PustuleRegenerationSlot(float target) {
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return;
    // An invulnerable boss gains nothing in this slot, but the call stays scheduled and goes on
    // once the flag is lifted.
    if (!w->IsInvulnerable())
        w->SetLife(w->GetLife() + int(std::lround(regenerationRate * 0.5f)));
    // Reaching or passing the target ends the regeneration. Life is then set to the target itself,
    // so a last slot that went to 620 for a target of 600 is brought back to 600.
    if (!(target > float(w->GetLife()))) {
        ForceLife(w, int(target));
        if (regeneration) {
            CSchedFunctorManager::GetInstance()->CancelFunctor(regeneration);
            regeneration = nullptr;
        }
    }
}

/*
 * Runs a boss fight whose first stage ends when the boss's life reaches a percentage of its full
 * life. OnDamage and Dodge hold the life at that threshold through Protect, and Think starts the
 * "Invoke" action while iWave is 1; script calls then move iWave to 2 and announce the monoliths.
 * Between those moments the chase state moves the boss around, EvaluateAttackChoice opens a
 * decision, and ChooseAttack or ChooseAttackAgainstCover writes the chosen action and its
 * distances into the running attack state. Dash and missile timing lives in named time stamps of
 * the shared statistics manager.
 */
#include "AI/Specific/AIDarklord1L.h"

#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIState.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Entities/WithLifeEntity.h"
#include "Global/Math/Random.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <algorithm>
#include <cmath>

namespace {

bool Has(const char* a, const char* part) { return EnemyNameContains(a, part); }

// Gives false when the entity is not a walking character or has no action control, so Dodge and
// DodgeAwayFromSide can return its result directly as "a reaction was started".
bool Play(cEntity* e, const char* action, bool forced) {
    auto* w = dynamic_cast<cWalkCharEntity*>(e);
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    return ctrl && ctrl->PlayAction(action, forced, 1.0f);
}

cAIStatisticsManager* Stats() { return cAIStatisticsManager::GetInstance(); }

// World time elapsed since the named stamp. The stamps belong to the statistics manager singleton
// and are found by name, so they are not kept per boss.
float Since(const char* stamp) { return GetWorldTime() - Stats()->GetTimeStamp(stamp); }

} // namespace

cAIDarklord1L::cAIDarklord1L(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    extraAttackAction = "Attack0";
    attackBackRange = 250000.0f;
    bInvulnerableToFairy = true;
    bInvulnerableToBerserkFairy = true;
    attackBackChance = GetEnemyParam("AttackBackProb");
    attackBackPeriod = GetEnemyParam("AttackBackFreq");
    // A single space stands for "no action chosen"; EvaluateAttackChoice compares against exactly
    // this text before it opens a new decision.
    GetDoActionParams()->action = " ";
    // Stamping here makes the first dash wait too: CanDash refuses until "MinTimeBetweenDashes"
    // has passed since construction.
    Stats()->SetTimeStamp("DarkLord1LLastDash");
}

cAIDarklord1L::~cAIDarklord1L() { m_monoliths.clear(); }

// The full life comes from the action class, not from the entity's current life. Without a
// character or class it is 0, which also makes the threshold 0.
int cAIDarklord1L::FullLife() const {
    const cWalkCharEntity* w = GetWalkChar();
    const cActClass* c = w ? w->GetActClass() : nullptr;
    return c ? c->Life : 0;
}

// The percentage is scaled by 0.01 and the result cut to a whole number: a full life of 1001 at 25
// percent is 250.25, so the threshold is 250. OnDamage and Dodge compare with the uncut 250.25, so
// a life of 250 still counts as having reached it.
int cAIDarklord1L::InvokeThreshold() const {
    return int(float(FullLife()) * GetEnemyParam("InvokeThresholdPercent") * 0.01f);
}

// Script members and methods ---------------------------------------------------------------------------

bool cAIDarklord1L::AccessBool(const char* name, bool* value, bool set) {
    // Another name, or a null value pointer, is left to the base class, so the lines below can
    // dereference value.
    if (!EnemyNameIs(name, "bLetMeDie") || !value)
        return cAIEnemy::AccessBool(name, value, set);
    if (set)
        bLetMeDie = *value;
    else
        *value = bLetMeDie;
    return true;
}

bool cAIDarklord1L::AccessInt(const char* name, int* value, bool set) {
    if (!value)
        return cAIEnemy::AccessInt(name, value, set);
    // These two counters can be both read and written by scripts. Writing iWave matters to Think,
    // which starts the invocation only while it is 1.
    int* field = EnemyNameIs(name, "BrokenMonoliths") ? &BrokenMonoliths
                 : EnemyNameIs(name, "iWave")         ? &iWave
                                                      : nullptr;
    if (field) {
        if (set)
            *field = *value;
        else
            *value = *field;
        return true;
    }
    // Read only: the number is worked out from the live list, so an attempt to set it goes on to
    // the base class.
    if (EnemyNameIs(name, "iMonolithsLeft") && !set) {
        *value = MonolithsLeft();
        return true;
    }
    return cAIEnemy::AccessInt(name, value, set);
}

// Works in two steps: the name first selects the expected argument letters (none, one object or
// one number), and only a call whose arguments match them is carried out. A known name with other
// arguments goes to the base class. Null arguments return 1 before anything has run, and a handled
// call returns 0.
int cAIDarklord1L::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    const char* letters = nullptr;
    if (EnemyNameIsOneOf(name, {"OnAfterBlock", "OnInvoke", "OnGripFailed", "FleeALittle", "MonolithStart",
                                "SetNewEnergyToMonoliths"}))
        letters = "";
    else if (EnemyNameIsOneOf(name, {"AddMonolith", "RemoveMonolith"}))
        letters = "o";
    else if (EnemyNameIs(name, "FakeHit"))
        letters = "f";
    else
        return cAIEnemy::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    if (!in.Match(letters))
        return cAIEnemy::CallFunction(name, args, state);
    if (EnemyNameIs(name, "OnAfterBlock")) {
        cEntity* player = GetPlayerEntity();
        // The limit is a squared distance: 160000 is 400 units. Closer than that the boss strikes
        // at once with "Attack0".
        if (player && EnemyDistanceSq(GetEntity(), player) < 160000.0f)
            Play(GetEntity(), "Attack0", true);
        else if (daggerCount > 3 || CanDash())
            Play(GetEntity(), "AttackDash", true);
        else
            RequestAttack();
    } else if (EnemyNameIs(name, "AddMonolith") || EnemyNameIs(name, "RemoveMonolith")) {
        cBaseScriptType* object = nullptr;
        // If no object can be read the lists stay unchanged, though the call still counts as
        // handled.
        if (in.ReadObject(&object)) {
            if (EnemyNameIs(name, "AddMonolith"))
                AddMonolith(object);
            else
                RemoveMonolith(object);
        }
    } else if (EnemyNameIs(name, "OnInvoke")) {
        // Leaving wave 1 stops Think from starting "Invoke" again once the announcement has been
        // made.
        iWave = 2;
        AnnounceMonolithsChosen();
    } else if (EnemyNameIs(name, "OnGripFailed")) {
        StartInvoke();
    } else if (EnemyNameIs(name, "FleeALittle")) {
        FleeALittle();
    } else if (EnemyNameIs(name, "MonolithStart")) {
        StartMonolithWave();
    } else if (EnemyNameIs(name, "FakeHit")) {
        float ignored = 0.0f;
        (void)in.ReadFloat(&ignored);
        // The name test matches a part of the action name, so it covers both "HitVoodoo" and
        // "HitVoodoo0": a reaction already playing is not restarted by further fake hits.
        if (!Has(GetChannel0Action(), "HitVoodoo"))
            Play(GetEntity(), (Rand() & 1) ? "HitVoodoo0" : "HitVoodoo", true);
    } else {
        SetNewEnergyToMonoliths();
    }
    return 0;
}

// Monoliths --------------------------------------------------------------------------------------------

bool cAIDarklord1L::AddMonolith(cBaseScriptType* object) {
    // Only objects that carry life are accepted. There is no check for duplicates: an object added
    // twice is counted twice, and one RemoveMonolith call takes out just its first entry.
    if (!dynamic_cast<cWithLifeEntity*>(object))
        return false;
    m_monoliths.emplace_back(object);
    return true;
}

bool cAIDarklord1L::RemoveMonolith(cBaseScriptType* object) {
    if (!object)
        return false;
    // Matches by object identity, comparing the pointer behind each weak reference, so a monolith
    // that was never added gives false and changes nothing.
    const auto it =
        std::find_if(m_monoliths.begin(), m_monoliths.end(), [object](const cWeakRef& r) { return r.Get() == object; });
    if (it == m_monoliths.end())
        return false;
    m_monoliths.erase(it);
    return true;
}

std::list<cWithLifeEntity*> cAIDarklord1L::Monoliths() {
    // A monolith the level has deleted leaves the list here.
    m_monoliths.remove_if([](const cWeakRef& r) { return !r.IsAlive(); });
    // The result is a separate list of plain pointers that do not keep the monoliths alive. Use it
    // at once and ask again next time rather than storing it.
    std::list<cWithLifeEntity*> out;
    for (const cWeakRef& r : m_monoliths)
        if (auto* e = dynamic_cast<cWithLifeEntity*>(r.Get()))
            out.push_back(e);
    return out;
}

void cAIDarklord1L::SetNewEnergyToMonoliths() {
    // The increment is cut to a whole number and added to the life each monolith has now, so
    // damage already done is kept: with 50.9, a monolith at 120 goes to 170.
    const int increment = int(GetEnemyParam("MonolithLifeIncrement"));
    for (cWithLifeEntity* m : Monoliths())
        m->SetLife(m->GetLife() + increment);
}

void cAIDarklord1L::AnnounceMonolithsChosen() {
    // The broken count restarts with each announcement, before the first script call, so a script
    // reading "BrokenMonoliths" from its hook sees 0.
    BrokenMonoliths = 0;
    // The loop walks the copy returned by Monoliths, so a script that calls "RemoveMonolith" from
    // the hook does not disturb the iteration. The hook gets the boss's name first and the
    // monolith's second.
    for (cWithLifeEntity* m : Monoliths()) {
        cPy_Function hook;
        if (hook.SetFunc("Darklord1L.OnMonolithChosen")) {
            hook.PushString(EntityName());
            hook.PushString(m->GetName());
            hook.Call(true);
        }
    }
}

// The threshold and the invocation ---------------------------------------------------------------------

bool cAIDarklord1L::Protect() {
    // Protect does not set the character's own invulnerability; its callers do that themselves
    // after it. False means there is no walking character and nothing was changed.
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return false;
    SetBossInvulnerable(1);
    // Taking the larger value means life is raised to the threshold but never lowered: with a
    // threshold of 250, a life of 180 becomes 250 and a life of 400 stays 400.
    w->SetLife(std::max(w->GetLife(), InvokeThreshold()));
    return true;
}

// A hit that leaves life under the threshold is absorbed here and the base class does not hear of
// it. No action is played at this point: life now equals the threshold exactly, which is the
// condition Think looks for in wave 1. Once bLetMeDie is set, damage takes the ordinary route.
void cAIDarklord1L::OnDamage(int damage, const char* attacker) {
    cWalkCharEntity* w = GetWalkChar();
    if (w && !bLetMeDie &&
        float(FullLife()) * GetEnemyParam("InvokeThresholdPercent") * 0.01f > float(w->GetLife())) {
        Protect();
        w->SetInvulnerable(true);
        return;
    }
    cAIEnemy::OnDamage(damage, attacker);
}

bool cAIDarklord1L::Dodge(int sector, float time, int dodgeValue) {
    (void)time;
    cWalkCharEntity* w = GetWalkChar();
    // The threshold is tested before any dodging, so reaching it answers the hit with "Invoke"
    // instead of a side step. The variable must still be 0, otherwise a boss already marked
    // invulnerable would begin again at each hit.
    if (w && AIGvarInt("ScorerBossInvulnerable", 0) == 0 &&
        float(w->GetLife()) <= float(FullLife()) * GetEnemyParam("InvokeThresholdPercent") * 0.01f) {
        Protect();
        Play(w, "Invoke", true);
        w->SetInvulnerable(true);
        return true;
    }
    // A dodge in progress is left to finish; a second hit does not start another one over it.
    if (EnemyNameIsOneOf(GetChannel0Action(), {"DodgeBack", "DodgeLeft", "DodgeRight"}))
        return false;
    // The side comes from a check of the room around the boss. With no side to go to it falls back
    // on "BlockEnd", which is forced, whereas the three dodges are only requested and may be
    // turned down.
    switch (MoveForHitReaction(300.0f, sector, dodgeValue)) {
    case AI_SIDE_NONE: return Play(w, "BlockEnd", true);
    case AI_SIDE_RIGHT: return Play(w, "DodgeRight", false);
    case AI_SIDE_LEFT: return Play(w, "DodgeLeft", false);
    case AI_SIDE_BACK: return Play(w, "DodgeBack", false);
    default: return false;
    }
}

bool cAIDarklord1L::Think(float step) {
    const bool result = cAIEnemy::Think(step);
    cWalkCharEntity* w = GetWalkChar();
    // A running invocation is left to run: started again each step it would
    // never reach its middle, where the monoliths are announced.
    const char* a = GetChannel0Action();
    // The equality works because Protect lifts life to precisely InvokeThreshold, using the same
    // cut number. A life merely near the threshold does not trigger the invocation here.
    if (w && iWave == 1 && w->GetLife() == InvokeThreshold() && !Has(a, "Hit") && !EnemyNameIs(a, "Invoke") &&
        !bIsCrazy) {
        // An attack turn still running would start its blow again over the invocation: it ends here.
        if (FindSubComponent("DO ACTION ENT CHAR", false, AI_STATUS_ACTIVE))
            RestartChase();
        Play(w, "Invoke", true);
    }
    return result;
}

void cAIDarklord1L::StartInvoke() {
    // Ends the flight begun by FleeALittle, since CanAttackNow refuses every attack while this
    // flag is set.
    fleeing = false;
    cWalkCharEntity* w = GetWalkChar();
    if (!Protect())
        return;
    Play(w, "Invoke", true);
    w->SetInvulnerable(true);
    BrokenMonoliths = 0;
}

void cAIDarklord1L::StartMonolithWave() {
    // The wave changes even if there is no character to protect, and the announcement below is
    // made in that case as well.
    iWave = 2;
    if (Protect())
        GetWalkChar()->SetInvulnerable(true);
    AnnounceMonolithsChosen();
}

// Dashes, daggers and flight ---------------------------------------------------------------------------

bool cAIDarklord1L::CanDash() {
    // Not a plain question: once the state, time and distance tests pass, it restarts the dash
    // wait. Call it only when a dash will really follow a true answer.
    cWalkCharEntity* w = GetWalkChar();
    if (!w || w->IsInvulnerable())
        return false;
    const char* a = GetChannel0Action();
    if (Has(a, "HitHard") || Has(a, "Attack") || EnemyNameIs(a, "Invoke") || EnemyNameIs(a, "AttackDash") ||
        w->GetVelocity().y != 0.0f)
        return false;
    cEntity* player = GetPlayerEntity();
    // The distance is compared squared: 640000 is 800 units, so a player 700 away (490000) is
    // refused and one 900 away (810000) passes.
    if (!player || !(Since("DarkLord1LLastDash") > GetEnemyParam("MinTimeBetweenDashes")) ||
        !(EnemyDistanceSq(w, player) > 640000.0f))
        return false;
    // Stamped before the line test: a blocked line also restarts the wait.
    Stats()->SetTimeStamp("DarkLord1LLastDash");
    V3D from, to, point;
    w->GetPosition(&from);
    player->GetPosition(&to);
    // The line check reports an obstacle between the two, so the dash is granted when it finds
    // none.
    return !AILineCheckForEntity(w, from, to, &point, nullptr);
}

void cAIDarklord1L::CountDagger() {
    // The old stamp has to be read before the next line overwrites it. Missiles at 10.0, 10.3 and
    // 10.6 count 1, 2, 3; another at 11.5 starts again from 1. OnAfterBlock needs a count of at
    // least 4.
    daggerCount = Since("LastDaggerToDarkLord1L") < 0.5f ? daggerCount + 1 : 1;
    Stats()->SetTimeStamp("LastDaggerToDarkLord1L");
}

void cAIDarklord1L::ReactToPreHit(const char* attacker, float time, const V3D& point, int dodgeValue, int extra) {
    cWalkCharEntity* w = GetWalkChar();
    // An invulnerable boss ignores the warning altogether, and missiles arriving then are not
    // counted either.
    if (!w || w->IsInvulnerable())
        return;
    const cWorld* world = GetWorld();
    cEntity* from = world && attacker && *attacker ? world->FindEntity(attacker) : nullptr;
    // Missiles are only counted; the base class's reaction is skipped for them. Other attackers,
    // including a name that finds no entity, get the ordinary reaction.
    if (from && from->IsTypeName("Missile")) {
        CountDagger();
        return;
    }
    cAIEnemy::ReactToPreHit(attacker, time, point, dodgeValue, extra);
}

void cAIDarklord1L::FleeALittle() {
    cAIEnemy::RestartChase();
    Play(GetEntity(), "Relax", true);
    fleeing = true;
    // Asked for last, so that it follows the restarted chase. Its far distance is 1000, against
    // the 600 to 800 that StartChase uses.
    InstallChase(400.0f, 1000.0f);
}

bool cAIDarklord1L::InstallChase(float nearDistance, float farDistance) {
    cEntity* player = GetPlayerEntity();
    if (!player)
        return false;
    stChaseParams p;
    // The player must exist here, because the chase is built around it as target.
    p.Set(player, nearDistance, farDistance, 1.0f, 3.0f, true);
    return EnterRequestedState(cAICharStChaseDarklord1L::kDesc, &p);
}

bool cAIDarklord1L::StartChase() {
    if (!cAIEnemy::StartChase() || !GetPlayerEntity())
        return false;
    // The far distance is drawn afresh for each chase: the random part runs from 0 to 1, giving
    // 600 to 800, with 16384 landing near 700. Its result is not passed on, so StartChase reports
    // true even if the state was not entered.
    InstallChase(400.0f, 600.0f + 200.0f * (float(Rand() & 0x7FFF) / 32767.0f));
    return true;
}

// Activation and the other enemy operations ----------------------------------------------------------

bool cAIDarklord1L::OnActivate() {
    lastTauntTime = GetWorldTime();
    // Goes straight to cAIChar, past cAIEnemy's own activation; the steps below are what this boss
    // does in addition.
    if (!cAIChar::OnActivate())
        return false;
    // The level script is called before the chase begins, so it can register its monoliths through
    // "AddMonolith" first.
    EnemyCallScript("Darklord1L.SetupMonoliths", EntityName());
    if (!bIsAttacking)
        StartChase();
    SetBossName(EntityName());
    bInvulnerableToFairy = true;
    SetupDarkFairyValues();
    return true;
}

// Asks for an attack when a candidate boss has ended up almost against the player. False is
// returned only for a state that is not a chase; a condition that fails still gives true.
bool cAIDarklord1L::OnChaseThink(cAIComponent* state) {
    auto* chase = dynamic_cast<cAICharStChase*>(state);
    if (!chase)
        return false;
    if (!candidate || bIsAttacking)
        return true;
    cEntity* player = GetPlayerEntity();
    if (!player || !IsInViewAngle(player, 0.78f) || !chase->IsDirectMode() || !(chase->GetTimeInState() > 0.7f))
        return true;
    stChaseParams p;
    chase->GetParams(&p);
    const cWalkCharEntity* w = GetWalkChar();
    // Close means within one and a half times the boss's radius: for a radius of 60 the player
    // must be nearer than 90.
    if (!p.pTarget || !w || !(std::sqrt(EnemyDistanceSq(w, p.pTarget)) < 1.5f * w->GetRadius()))
        return true;
    const char* a = GetChannel0Action();
    if (!Has(a, "HitHard") && !Has(a, "Attack") && !Has(a, "Dodge") && !Has(a, "Block") && !EnemyNameIs(a, "Invoke"))
        RequestAttack();
    return true;
}

cEntity* cAIDarklord1L::GetAttackTarget(void* parameters) {
    cEntity* target = cAIEnemy::GetAttackTarget(parameters);
    const cWalkCharEntity* w = GetWalkChar();
    // The parameters must really be an sEnemyDoActionParams, since the cast is unchecked. Half of
    // the time value1 is 0.5, but an invulnerable boss gets 1.0 every time.
    if (target && parameters)
        static_cast<sEnemyDoActionParams*>(parameters)->value1 =
            ((Rand() & 1) && w && !w->IsInvulnerable()) ? 0.5f : 1.0f;
    return target;
}

bool cAIDarklord1L::CancelAttackDuringGrab() {
    if (EnemyNameIs(GetChannel0Action(), "Invoke") || !bCanBeForcedNotToAttack)
        return false;
    return cAIEnemy::CancelAttackDuringGrab();
}

bool cAIDarklord1L::CanAttackNow() { return !fleeing && cAIEnemy::CanAttackNow(); }

// StartChaseDoAction runs only after the base class has accepted the turn.
bool cAIDarklord1L::BeginAttackTurn() { return cAIEnemy::BeginAttackTurn() && StartChaseDoAction(); }

bool cAIDarklord1L::CanGoCrazy(int kind) {
    cWalkCharEntity* w = GetWalkChar();
    const char* name = EntityName();
    if (IsAditionalIn(RunningAction())) {
        DebugPrintf("%s no se puede poner en crazy pq esta en una animacion de aparicion (marcada como adicional)\n",
                    name);
        return false;
    }
    // A kind of -1 skips this test.
    if (kind != -1 && IsInvulnerableToCrazy(kind)) {
        DebugPrintf("%s no se puede poner en crazy pq tiene track de invulnerabilidad al crazy\n", name);
        return false;
    }
    // Kind 5 is decided here alone, by whether the character is synchronised with another: it
    // needs an action control with no followers and no master. The priority and life tests below
    // are not reached.
    if (kind == 5) {
        const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
        if (ctrl && !ctrl->GetFollowers().empty()) {
            DebugPrintf("%s no se puede poner en crazy en modo METAL GODNESS pq esta sincronizado\n", name);
            return false;
        }
        const bool free = ctrl && !ctrl->GetMaster();
        if (free)
            DebugPrintf("%s se puede poner en crazy\n", name);
        return free;
    }
    // Kinds 1 to 3 do not replace a state already running, with one exception: kind 3 may take
    // over from state 2, while kind 1 arriving during state 2 is refused.
    if ((kind == 1 || kind == 2 || kind == 3) && iCrazyState != -1 && !(kind == 3 && iCrazyState == 2)) {
        DebugPrintf("%s no se puede poner en crazy por prioridades\n", name);
        return false;
    }
    if (!w || w->GetLife() <= 0) {
        DebugPrintf("%s no se puede ponen en crazy pq va a morir\n", name);
        return false;
    }
    DebugPrintf("%s se puede poner en crazy\n", name);
    return true;
}

cAIComponent* cAIDarklord1L::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    // Null parameters are left to the base class because both constructions below dereference
    // them. IsClassDesc also accepts the general enemy descriptions, so ordinary requests receive
    // this boss's own states.
    if (desc && *desc && parameters) {
        if (cAICharStChaseDarklord1L::IsClassDesc(*desc))
            return new cAICharStChaseDarklord1L(GetEntity(), owner, *static_cast<const stChaseParams*>(parameters));
        if (cAICharDoActionEntDarkLord1L::IsClassDesc(*desc))
            return new cAICharDoActionEntDarkLord1L(GetEntity(), owner,
                                                    *static_cast<const stDoActionParams*>(parameters));
    }
    return cAIEnemy::CreateState(desc, parameters, owner);
}

// Attack choice ----------------------------------------------------------------------------------------

void cAIDarklord1L::EvaluateAttackChoice() {
    decisionPending = false;
    if (!attackMode)
        return;
    sEnemyDoActionParams* record = GetDoActionParams();
    auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15));
    // A choice made earlier is dropped when the way to the player is no longer clear, which lets a
    // new one be made below.
    if (chase && !chase->IsLineClear())
        record->action = " ";
    const char* a = GetChannel0Action();
    const bool air = extraAttackAction.c_str() && EnemyNameIs(a, extraAttackAction.c_str());
    // CanDash stands last because it restarts the dash wait; it must not be asked while an attack
    // or dodge would prevent the dash anyway.
    if (!EnemyNameIsOneOf(a, {"Attack", "Attack0", "Attack1", "Attack2", "RunAttack", "DodgeLeft", "DodgeRight",
                              "DodgeBack", "AttackDash", "AttackBack", "BlockAttack"}) &&
        !air && CanDash()) {
        if (auto* doAction =
                dynamic_cast<cAICharStChaseDoActionEnt*>(FindSubComponent("CHASE DO ACTION ENT CHAR STATE", false, 15))) {
            // Both the running state and the record are blanked, so the attack chosen before does
            // not remain set behind the dash.
            doAction->SetActionName(" ");
            record->action = " ";
        }
        Play(GetEntity(), "AttackDash", true);
        return;
    }
    if (record->action == "Dash" && Stats()->GetTimeStamp("PlayerAttackedByDarklord1L") > 3.0f)
        record->action = " ";
    if (!(record->action == " "))
        return;
    // The record is empty, but a blow is still playing: the decision waits until it is over.
    if (EnemyNameIsOneOf(a, {"Attack", "Attack0", "Attack1", "Attack2", "RunAttack", "AttackDash"}) ||
        Has(a, "AttackBack"))
        return;
    if (!air) {
        decisionPending = true;
        playerNotCovering = true;
    }
}

void cAIDarklord1L::WriteRow(const char* action, float minimum, float maximum) {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return;
    // The current record is read first and the new row laid over it, before the result is handed
    // back to the state.
    stChaseDoActionParams record;
    state->GetParams(&record);
    sEnemyAttackRow row;
    row.action = action;
    row.minimum = minimum;
    row.maximum = maximum;
    row.setVertical = false;
    row.setApproach = false;
    EnemyAttackRow(&record, row);
    EnemyApplyRecord(this, state, record);
}

void cAIDarklord1L::ChooseAttack() {
    if (!EnemyChaseDoAction(this))
        return;
    // The parameter is a percentage and the ratio a fraction, so 40 means more than 0.4. A player
    // above it meets the extra attack and the random choice is skipped.
    if (Stats()->GetRecentRatio(GetEnemyParam("CheckPlayerJumpTime")) >
        GetEnemyParam("PlayerJumpRatioToAttack") * 0.01f) {
        WriteRow(extraAttackAction.c_str(), 0.0f, 200.0f);
        return;
    }
    // Values other than 1 to 4 give "Attack". "RunAttack" is the only row with a minimum above 0,
    // as it needs room to run.
    switch (RandomNoRepeat(0, 5, EnemyBehaviourKey(this))) {
    case 1: WriteRow("Attack0", 0.0f, 200.0f); break;
    case 2: WriteRow("Attack1", 0.0f, 300.0f); break;
    case 3: WriteRow("Attack2", 0.0f, 300.0f); break;
    case 4: WriteRow("RunAttack", 100.0f, 500.0f); break;
    default: WriteRow("Attack", 0.0f, 200.0f); break;
    }
}

void cAIDarklord1L::ChooseAttackAgainstCover() {
    if (!EnemyChaseDoAction(this))
        return;
    (void)RandomNoRepeat(0, 1, EnemyBehaviourKey(this));
    // The range starts at 800, the same distance beyond which CanDash grants a dash.
    WriteRow("AttackDash", 800.0f, 1000.0f);
}

// The do-action and the chase --------------------------------------------------------------------------

bool cAICharDoActionEntDarkLord1L::CanDoAction() {
    if (!cAICharDoActionEntEnemy::CanDoAction())
        return false;
    // "Attack0" is exempt, otherwise the answer to blocking would itself be refused. For another
    // action it is played right here, and false tells the caller not to start its own.
    if (!(Stats()->blockTime > 0.5f) || EnemyNameIs(m_params.sAction.c_str(), "Attack0"))
        return true;
    Play(GetEntity(), "Attack0", true);
    return false;
}

bool cAICharStChaseDarklord1L::ChaseStep() {
    // Calls the general chase step directly, passing over cAICharStChaseEnemy's version, and
    // ignores its result: this method returns true on every path.
    cAICharStChase::ChaseStep();
    sWalkCharControl* control = GetControl();
    cAIChar* ai = GetAI();
    if (!control || !ai)
        return true;
    const char* a = EnemyChannel0(GetEntity());
    // An invocation is not cut short by a side step or a pose.
    if (ai->FindSubComponent("DO ACTION ENT CHAR", false, AI_STATUS_ACTIVE) || m_moveMode != 0 ||
        (IsEndAnim(a) && IsStrafeAnim(a)) || EnemyNameIs(a, "Invoke")) {
        control->Str = 0.0f;
        return true;
    }
    stChaseParams p;
    GetParams(&p);
    // Nothing is added during the first quarter of a second, nor for a chase slower than 1.
    if (GetTimeInState() < 0.25f || p.fSpeed < 1.0f)
        return true;
    strafeTimer += ai->GetStep();
    // Timer and period both start at 4, so the first step that gets here already picks a side.
    // Half of the picks are no side at all, which leads to a pose.
    if (strafeTimer > strafePeriod) {
        strafeTimer = 0.0f;
        strafeSide = (Rand() & 1) ? EnemyFreeStrafeSide(ai, strafeSide) : AI_SIDE_NONE;
    }
    if (strafeSide == AI_SIDE_RIGHT || strafeSide == AI_SIDE_LEFT) {
        if (EnemyTryStrafe(this, strafeSide, 200.0f))
            return true;
        strafeSide = AI_SIDE_NONE;
        // After a failed side step the timer is set close to the period of 4, so the next pick
        // comes within about half a second instead of a full period.
        strafeTimer = RandRange(3.5f, 4.0f);
    }
    PlayRelaxPose();
    return true;
}

void cAICharStChaseDarklord1L::PlayRelaxPose() {
    if (sWalkCharControl* control = GetControl())
        control->Str = 0.0f;
    if (GetTimeInState() < 0.5f)
        return;
    // A pose, dodge or block already playing is left alone; without this a new pose would be
    // requested at each step.
    if (EnemyNameIsOneOf(EnemyChannel0(GetEntity()), {"RelaxCombat", "RelaxCombat0", "RelaxCombat1", "RelaxCombat2",
                                                      "DodgeLeft", "DodgeRight", "Block", "BlockInit", "BlockEnd"}))
        return;
    // A dodge that was really started takes the place of the pose.
    if (DodgeAwayFromSide())
        return;
    static const char* const kPoses[] = {"RelaxCombat", "RelaxCombat0", "RelaxCombat1", "RelaxCombat2"};
    Play(GetEntity(), kPoses[Rand() % 4], false);
}

// Turns the player's sector into a dodge: 2 goes left and 3 goes right, each needing 300 units
// free on that side. Any other sector, or a blocked side, gives false and the caller plays a pose.
bool cAICharStChaseDarklord1L::DodgeAwayFromSide() {
    auto* owner = dynamic_cast<cAICharSpec*>(GetAI());
    cEntity* player = owner ? owner->GetPlayerEntity() : nullptr;
    if (!player)
        return false;
    V3D at;
    player->GetPosition(&at);
    const int sector = owner->GetSectorOfPoint(at);
    if (sector == 2 && IsLeftClear(300.0f))
        return Play(GetEntity(), "DodgeLeft", false);
    if (sector == 3 && IsRightClear(300.0f))
        return Play(GetEntity(), "DodgeRight", false);
    return false;
}

// The enemy base as scripts see it: its members and methods, the taunt
// phrases and the patrol point.
#include "AI/Generic/AIPatrolControl.h"
#include "AI/Generic/AIState.h"
#include "AI/Generic/GameHelper.h"
#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActCtrl.h"
#include "Global/Math/Random.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstring>

namespace {

// The longest text a script method reads.
constexpr int kTextSize = 257;

// One helper serves both directions: set copies the script's value into the field, otherwise the
// field is copied out. It returns true so that the callers can pass the result on as "name
// handled".
template <class T> bool Access(T* field, T* value, bool set) {
    if (set)
        *field = *value;
    else
        *value = *field;
    return true;
}

bool Finite(float v) { return std::isfinite(v); }

} // namespace

// Members --------------------------------------------------------------------------------------

bool cAIEnemy::AccessBool(const char* name, bool* value, bool set) {
    // The first letter of a member name stands for its type. A name with another letter is turned
    // away here without asking the base class, and AccessInt, AccessFloat and AccessObject do the
    // same with their own letters.
    if (!name || name[0] != 'b')
        return false;
    // These two can be read but not written, and a write answers false. The group test is worked
    // out at each read, while bIsAttacking is a stored flag.
    if (EnemyNameIs(name, "bIsInBigGroup") || EnemyNameIs(name, "bIsAttacking")) {
        if (set)
            return false;
        *value = EnemyNameIs(name, "bIsInBigGroup") ? IsInBigGroup() : bIsAttacking;
        return true;
    }
    // The name is resolved to a field address once, so reading and writing share one path. To
    // expose another plain flag, add it to this chain; a name not found here goes on to the base
    // class.
    bool* field = EnemyNameIs(name, "bIsCrazy")                      ? &bIsCrazy
                  : EnemyNameIs(name, "bIncomingBlindess")           ? &bIncomingBlindess
                  : EnemyNameIs(name, "bOnlyAttackPlayer")           ? &bOnlyAttackPlayer
                  : EnemyNameIs(name, "bInvulnerableToFairy")        ? &bInvulnerableToFairy
                  : EnemyNameIs(name, "bInvulnerableToBerserkFairy") ? &bInvulnerableToBerserkFairy
                  : EnemyNameIs(name, "bCanBeForcedNotToAttack")     ? &bCanBeForcedNotToAttack
                  : EnemyNameIs(name, "bIgnoredByBerserkFairy")      ? &bIgnoredByBerserkFairy
                  : EnemyNameIs(name, "bIgnoredByFairy")             ? &bIgnoredByFairy
                                                                     : nullptr;
    if (field)
        return Access(field, value, set);
    return cAICharSpec::AccessBool(name, value, set);
}

bool cAIEnemy::AccessInt(const char* name, int* value, bool set) {
    if (!name || name[0] != 'i')
        return false;
    if (EnemyNameIs(name, "iCrazyState")) {
        if (set)
            return false;
        *value = iCrazyState;
        return true;
    }
    return cAICharSpec::AccessInt(name, value, set);
}

bool cAIEnemy::AccessFloat(const char* name, double* value, bool set) {
    if (!name || name[0] != 'f')
        return false;
    const bool maxFairy = EnemyNameIs(name, "fMaxFairyPoints"), fairyTime = EnemyNameIs(name, "fCrazyByFairyTime");
    if (maxFairy || fairyTime) {
        // Both values come from the enemy's parameters instead of fields, so there is nothing for
        // a script to write to.
        if (set)
            return false;
        *value = GetEnemyParam(maxFairy ? "TimeToSetCrazyByFairy" : "TimeCrazyByFairy");
        return true;
    }
    float* field = EnemyNameIs(name, "fMaxTimeCrazy")          ? &fMaxTimeCrazy
                   : EnemyNameIs(name, "fLastAttackTimeStamp") ? &fLastAttackTimeStamp
                                                               : nullptr;
    if (field) {
        if (!set) {
            *value = *field;
            return true;
        }
        // A refused number leaves the field as it was but still answers true, because the name was
        // recognised. False would say that no such member could be set.
        if (!std::isfinite(*value)) {
            DebugPrintf("WARNING : %s: %s refused a non-finite value\n", EntityName(), name);
            return true;
        }
        *field = float(*value);
        return true;
    }
    return cAICharSpec::AccessFloat(name, value, set);
}

bool cAIEnemy::AccessString(const char* name, const char** value, bool set) {
    if (EnemyNameIs(name, "OnMountCallBack")) {
        // The script gets a pointer into mountCallback's own buffer. It holds only until the
        // string is next changed or the enemy is destroyed, so a longer-lived use needs a copy.
        if (!set) {
            *value = mountCallback.c_str();
            return true;
        }
        // The terminator counts towards kTextSize, so 256 characters are accepted and 257 are
        // refused. The null test must come first, since strlen cannot take a null pointer.
        if (!*value || std::strlen(*value) >= size_t(kTextSize)) {
            DebugPrintf("WARNING : %s: OnMountCallBack refused a missing or too long name\n", EntityName());
            return true;
        }
        mountCallback = *value;
        return true;
    }
    return cAICharSpec::AccessString(name, value, set);
}

bool cAIEnemy::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (!name || name[0] != 'o')
        return false;
    if (!EnemyNameIs(name, "oPatrolPoint"))
        return cAICharSpec::AccessObject(name, value, set);
    if (!set) {
        // The point belongs to the patrol state, not to the enemy. Without such a state *value
        // stays as the caller left it, and the answer is still true.
        if (auto* patrol = dynamic_cast<cAIPatrolControl*>(FindSubComponent("AI PATROL CONTROL", false, 15)))
            *value = patrol->GetCurrentPoint();
        return true;
    }
    // A null object fails the cast, so a script cannot clear the patrol point this way. The type
    // name is tested as well, which also refuses a derived object that reports another name.
    cHelperFPS* point = dynamic_cast<cHelperFPS*>(*value);
    if (!point || !EnemyNameIs(point->GetTypeName(), "HelperFPS")) {
        DebugPrintf("WARNING : %s: oPatrolPoint takes only a path point object\n", EntityName());
        return true;
    }
    cAIStateController* states = GetStateController();
    if (!states)
        return true;
    // An enemy already on patrol is only given the new point, and its running state is kept.
    if (auto* running = dynamic_cast<cAIPatrolControl*>(states->GetState())) {
        running->SetCurrentPoint(point);
        return true;
    }
    const char* desc = "AI PATROL CONTROL";
    auto* patrol = dynamic_cast<cAIPatrolControl*>(CreateState(&desc, nullptr, this));
    if (!patrol)
        return true;
    // The point is set before the state is handed over, so the patrol already has its destination
    // when the controller takes it.
    patrol->SetCurrentPoint(point);
    // A refused state still belongs to this function and must be deleted here. Once accepted it is
    // the controller's, and must not be touched as if it were owned here.
    if (!states->ChangeState(patrol))
        delete patrol;
    return true;
}

// Methods --------------------------------------------------------------------------------------

namespace {

// This list is the gate for CallFunction: a name missing from it goes straight to the base class.
// A new method therefore needs an entry here as well as a branch below.
const char* const kMethods[] = {"GetRelativePositionTo", "IsBackPosition", "CanSayTaunt", "CheckAttacker",
                                "OnAfterAttack", "Lobotomize", "SetCrazyFor", "SetCrazyFalse", "OnWeirdState",
                                "ForceOrderToAttack", "ForceOrderNotToAttack", "GetEntityToAttack", "OnAttackFail",
                                "OnMountedByPlayer", "TryToJumpToPlayer", "SetEnemyLevel", "CreateSyncBlockWindow",
                                "SyncBlockWindowActive", "AddPhrase", "ClearPhrases", "RemovePhrase", "SaySomething",
                                "SaySpecific"};

// The reads run in the order x, y, z and stop at the first failure, so p may be partly filled when
// the answer is false and must then not be used.
bool ReadPoint(cScriptArgs& in, V3D* p) {
    return in.ReadFloat(&p->x) && in.ReadFloat(&p->y) && in.ReadFloat(&p->z) && Finite(p->x) && Finite(p->y) &&
           Finite(p->z);
}

} // namespace

// Each branch needs both the method name and the argument pattern to match. Branches with a result
// return what ScriptPushResults gives, and the others return 0.
int cAIEnemy::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    bool known = false;
    for (const char* m : kMethods)
        known = known || EnemyNameIs(name, m);
    if (!known)
        return cAICharSpec::CallFunction(name, args, state);
    // Without arguments the call only asks whether the name is known: the enemy's own methods
    // answer 1 and nothing runs.
    if (!args)
        return 1;
    cScriptArgs in(args);
    char text[kTextSize];
    float f = 0.0f, g = 0.0f;
    V3D p;
    if (EnemyNameIs(name, "GetRelativePositionTo") && in.Match("fff")) {
        if (!ReadPoint(in, &p))
            return 0;
        return ScriptPushResults(state, "i", GetSectorOfPoint(p));
    }
    if (EnemyNameIs(name, "IsBackPosition") && in.Match("fff")) {
        if (!ReadPoint(in, &p))
            return 0;
        return ScriptPushResults(state, "b", int(IsBackPosition(p)));
    }
    if (EnemyNameIs(name, "CanSayTaunt") && in.Match(""))
        return ScriptPushResults(state, "b", int(CanSayTaunt()));
    if (EnemyNameIs(name, "CheckAttacker") && in.Match("s")) {
        if (in.ReadString(text, sizeof(text)))
            SetAttackTargetByName(text, true);
        return 0;
    }
    if (EnemyNameIs(name, "OnAfterAttack") && in.Match("")) {
        OnAttackDone();
        return 0;
    }
    if (EnemyNameIs(name, "Lobotomize") && in.Match("f")) {
        if (!in.ReadFloat(&f) || !Finite(f))
            return 0;
        // The number is truncated, so 1 and 1.7 both switch the flag on, while 0 and 2 switch it
        // off. Switching it off clears only the flag and leaves the current state running.
        lobotomized = int(f) == 1;
        cAIStateController* states = GetStateController();
        if (lobotomized && states) {
            const char* desc = "STATIC STATE";
            cAIComponent* s = CreateState(&desc, nullptr, this);
            // As with the patrol state, a state the controller does not take has to be deleted
            // here.
            if (s && !states->ChangeState(s))
                delete s;
        }
        return 0;
    }
    if (EnemyNameIs(name, "SetCrazyFor") && (in.Match("f") || in.Match("ff"))) {
        const bool withKind = in.Match("ff");
        // g keeps its starting 0 in the one-number form, so its finite test passes. SetCrazyFor(5)
        // starts kind 0 for 5, and SetCrazyFor(5, 2) starts kind 2.
        if (!in.ReadFloat(&f) || (withKind && !in.ReadFloat(&g)) || !Finite(f) || !Finite(g)) {
            DebugPrintf("WARNING : %s: SetCrazyFor refused a non-finite number\n", EntityName());
            return 0;
        }
        StartSpecialStateFor(f, withKind ? int(g) : 0);
        return 0;
    }
    if (EnemyNameIs(name, "SetCrazyFalse") && in.Match("f")) {
        if (in.ReadFloat(&f) && Finite(f))
            SetSpecialState(false, int(f));
        return 0;
    }
    if (EnemyNameIs(name, "OnWeirdState") && in.Match("")) {
        if (cAITeamManager* teams = cAITeamManager::GetInstance())
            teams->ReleaseAttacker(this);
        return 0;
    }
    if (EnemyNameIs(name, "ForceOrderToAttack") && in.Match("")) {
        RequestAttack();
        return 0;
    }
    if (EnemyNameIs(name, "ForceOrderNotToAttack") && in.Match("")) {
        RestartChase();
        return 0;
    }
    if (EnemyNameIs(name, "GetEntityToAttack") && in.Match(""))
        return ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(GetTargetEntity()));
    // The call is accepted and does nothing, and it does not reach the base class.
    if (EnemyNameIs(name, "OnAttackFail") && in.Match(""))
        return 0;
    if (EnemyNameIs(name, "OnMountedByPlayer") && in.Match("")) {
        OnMount();
        return 0;
    }
    if (EnemyNameIs(name, "TryToJumpToPlayer") && in.Match("")) {
        TryJumpToPlayer(50.0f, 600.0f);
        return 0;
    }
    if (EnemyNameIs(name, "SetEnemyLevel") && in.Match("f")) {
        // The bound keeps the conversion to int defined, since an int ends at 2147483647 and a
        // level of 3.0e9 would not fit. A refused level leaves the old one in place.
        if (in.ReadFloat(&f) && Finite(f) && std::fabs(f) < 2.0e9f)
            enemyLevel = int(f);
        else
            DebugPrintf("WARNING : %s: SetEnemyLevel refused a level out of range\n", EntityName());
        return 0;
    }
    if (EnemyNameIs(name, "CreateSyncBlockWindow") && in.Match("f")) {
        // The window is stored as a length and a start time, so a second call replaces a window
        // still running instead of extending it. A non-finite length leaves the earlier window
        // alone.
        if (in.ReadFloat(&f) && Finite(f)) {
            syncWindowLength = f;
            syncWindowStart = GetWorldTime();
        } else {
            DebugPrintf("WARNING : %s: CreateSyncBlockWindow refused a non-finite length\n", EntityName());
        }
        return 0;
    }
    if (EnemyNameIs(name, "SyncBlockWindowActive") && in.Match(""))
        return ScriptPushResults(state, "b", int(IsPlayerSyncing()));
    if ((EnemyNameIs(name, "AddPhrase") || EnemyNameIs(name, "RemovePhrase")) && in.Match("s")) {
        if (in.ReadString(text, sizeof(text))) {
            if (EnemyNameIs(name, "AddPhrase"))
                AddPhrase(text);
            else
                RemovePhrase(text);
        }
        return 0;
    }
    if (EnemyNameIs(name, "ClearPhrases") && in.Match("")) {
        ClearPhrases();
        return 0;
    }
    if (EnemyNameIs(name, "SaySomething") && in.Match("")) {
        SaySomething();
        return 0;
    }
    if (EnemyNameIs(name, "SaySpecific") && (in.Match("s") || in.Match("sf"))) {
        const bool withInterval = in.Match("sf");
        // The interval is read only in the two-argument form. SaySpecific with a name alone passes
        // an interval of 0 to Say.
        if (!in.ReadString(text, sizeof(text)) || (withInterval && (!in.ReadFloat(&f) || !Finite(f))))
            return 0;
        Say(text, withInterval ? f : 0.0f);
        return 0;
    }
    // A method from kMethods called with arguments that match no branch also ends up here, and the
    // base class decides the result.
    return cAICharSpec::CallFunction(name, args, state);
}

// Phrases --------------------------------------------------------------------------------------

void cAIEnemy::AddPhrase(const char* name) { AIPhrases::Add(Phrases(), name); }

void cAIEnemy::RemovePhrase(const char* name) { AIPhrases::Remove(Phrases(), name); }

void cAIEnemy::Say(const char* name, float interval) { AIPhrases::Say(Phrases(), name, interval); }

void cAIEnemy::SaySomething() { AIPhrases::SaySomething(Phrases()); }

// This only asks and does not record a taunt. With TimeToSayTaunts at 10 and the last taunt at
// time 100, it refuses at 109 and passes the time test at 110. The running action can still forbid
// the taunt.
bool cAIEnemy::CanSayTaunt() {
    if (GetWorldTime() - lastTauntTime < GetEnemyParam("TimeToSayTaunts"))
        return false;
    return !EnemyActionForbidsTaunts(GetEntity());
}

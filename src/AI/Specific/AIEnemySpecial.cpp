// The enemy base's special states (crazy, blind, caught), the fairies that
// hold it, the fairy attack and the player's climb onto the enemy.
#include "AI/Generic/AIState.h"
#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIFairy.h"
#include "AI/Specific/AIFairyFriend.h"
#include "AI/Specific/AIKestrel.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Global/Math/Random.h"
#include "Global/Script/BaseScriptAccess.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Indexed by kind, so the order must match the kind numbers used in the switches below.
// IsInvulnerableToCrazy looks for these words inside the track's text, spelling included.
const char* const kKindWords[6] = {"ByPlayer", "ByFary", "ByBlindness", "BySpiderWeb", "ByLight", "ByMetalGodness"};

cAITeamManager* Teams() { return cAITeamManager::GetInstance(); }

bool HasAction(const cWalkCharEntity* w, const char* name) {
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    return cls && cls->FindAction(name);
}

void Refuse(const char* format, const char* name) { DebugPrintfCh(DEBUG_CH_AI_TRACE, format, name); }

} // namespace

// Names ----------------------------------------------------------------------------------------

const char* cAIEnemy::SpecialStateName(int kind) {
    switch (kind) {
    case 0: case 1: case 3: case 4: return "Crazy";
    case 2: case 5: return "Blind";
    default: return "";
    }
}

// SetSpecialState plays this name when the state ends. An unknown kind, such as the -1 of no
// state, gives an empty name and so no closing action.
const char* cAIEnemy::SpecialStateEndName(int kind) {
    switch (kind) {
    case 0: return CrazyEndName();
    case 1: case 3: case 4: return "CrazyEnd";
    case 2: case 5: return "BlindEnd";
    default: return "";
    }
}

const char* cAIEnemy::SpecialStateStartName(int kind) {
    switch (kind) {
    case 0: return CrazyStartName();
    case 1: return "Crazy";
    // Kind 2 tests the action class first and starts directly in "Blind" when there is no opening
    // action. Kind 5 names "BlindInit" without that test.
    case 2: return HasAction(GetWalkChar(), "BlindInit") ? "BlindInit" : "Blind";
    case 3: case 4: return "Crazy";
    case 5: return "BlindInit";
    default: return "";
    }
}

// Entering and leaving -------------------------------------------------------------------------

bool cAIEnemy::IsInvulnerableToCrazy(int kind) {
    // The protection lives in a track of the channel-0 action, so it lasts only while such an
    // action runs. Without the track the answer is no, even for an invulnerable entity. A text
    // holding "ByPlayer" and "ByLight" stops kinds 0 and 4 and lets kind 1 through, while "All"
    // stops every kind.
    const cWalkCharEntity* w = GetWalkChar();
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    const char* info = ctrl ? ctrl->GetTrackInfoAt(0, "InvulnerableToCrazy", -1.0f) : nullptr;
    if (!info)
        return false;
    if (EnemyNameContains(info, "All"))
        return true;
    // With the track present, plain invulnerability is enough to stop every kind but 0. The entity
    // pointer needs no test here, because the text was reached through it.
    if (w->IsInvulnerable() && kind != 0)
        return true;
    return kind >= 0 && kind <= 5 && EnemyNameContains(info, kKindWords[kind]);
}

// A null object, a failed access or a false field all count as not additional.
bool cAIEnemy::IsAditionalIn(cBaseScriptType* object) {
    bool value = false;
    return object && ScriptAccessBool(object, "uDataIsAditional", &value, false) && value;
}

cBaseScriptType* cAIEnemy::RunningAction() const {
    const cWalkCharEntity* w = GetWalkChar();
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    const cActChannel* channel = ctrl ? ctrl->GetChannel(0) : nullptr;
    return channel ? channel->action : nullptr;
}

// Not a pure test: a refusal may also wind back the timer of a running state or break off
// "FairyAttack". The gates run in order and the first that applies decides, so moving one changes
// which kinds reach those side effects.
bool cAIEnemy::CanGoCrazy(int kind) {
    cWalkCharEntity* w = GetWalkChar();
    const char* name = EntityName();
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    if (IsAditionalIn(RunningAction())) {
        Refuse("%s no se puede poner en crazy pq esta en una animacion de aparicion (marcada como adicional)\n", name);
        return false;
    }
    if (cAIStatisticsManager::GetInstance()->GetMountedEntity() && kind != 3) {
        Refuse("%s no se puede poner en crazy pq el player est\xE1 montado sobre alguien\n", name);
        return false;
    }
    if (kind != -1 && IsInvulnerableToCrazy(kind)) {
        Refuse("%s no se puede poner en crazy pq tiene track de invulnerabilidad al crazy\n", name);
        return false;
    }
    if (kind != 0 && IsInvulnerable()) {
        if ((kind == 2 || kind == 5) && bIsCrazy && iCrazyState == 0) {
            Refuse("%s: est\xE1 crazy by player y se va a alargar su tiempo de crazy\n", name);
            // An invulnerable enemy already in kind 0 does not change to blindness but has its
            // elapsed time wound back by 2, never below zero: 5.0 becomes 3.0 and 1.5 becomes 0.
            specialElapsed = std::max(specialElapsed - 2.0f, 0.0f);
            return false;
        }
        Refuse("%s no se puede poner en crazy pq est\xE1 invulnerable y el crazy q queremos no es CRAZY BY PLAYER\n",
               name);
        // Kind 1 has failed on an invulnerable enemy, so the fairy attack is ended here instead of
        // being left to run.
        if (kind == 1 && !std::strcmp(GetChannel0Action(), "FairyAttack")) {
            Refuse("%s: cancelando accion 'FairyAttack'\n", name);
            PlayAction("Relax");
        }
        return false;
    }
    if (kind == 2 || kind == 5) {
        // An action synchronised with another entity, as master or follower, must not be broken by
        // a blind start. Kinds 2 and 5 are settled in this block and never reach the priority and
        // life tests below.
        if (ctrl && (ctrl->GetMaster() || !ctrl->GetFollowers().empty())) {
            Refuse("%s no se puede poner en crazy en modo METAL GODNESS pq esta sincronizado\n", name);
            return false;
        }
        Refuse("%s se puede poner en crazy\n", name);
        return true;
    }
    // Kind 1 needs an enemy with no special state at all, and kind 3 may also replace kind 2. With
    // state 0 running, both are refused; with state 2 running, only kind 1 is. A repeated kind 1
    // is refused too, so it never restarts its own timer.
    if ((kind == 1 || kind == 3) && iCrazyState != -1 && !(kind == 3 && iCrazyState == 2)) {
        Refuse("%s no se puede poner en crazy por prioridades\n", name);
        return false;
    }
    if (!w || w->GetLife() <= 0) {
        Refuse("%s no se puede ponen en crazy pq va a morir\n", name);
        return false;
    }
    Refuse("%s se puede poner en crazy\n", name);
    return true;
}

// Only entering is gated by CanGoCrazy; leaving always goes through. When on is false the kind is
// ignored, and the closing action follows from the state that was running.
void cAIEnemy::SetSpecialState(bool on, int kind) {
    if (on && !CanGoCrazy(kind))
        return;
    // The same kind again only restarts the clock: the start action is not replayed and the entity
    // gets no second switch call.
    if (on && bIsCrazy && kind == iCrazyState) {
        specialElapsed = 0.0f;
        return;
    }
    cWalkCharEntity* w = GetWalkChar();
    bIsCrazy = on;
    if (!on) {
        DebugPrintfCh(DEBUG_CH_AI_TRACE, "%s ya no est\xE1 crazy\n", EntityName());
        fairyPoints = 0.0f;
        bIncomingBlindess = false;
        canJoinAttacks = true;
        // The old kind is kept because iCrazyState is reset before the closing action is looked
        // up.
        const int old = iCrazyState;
        iCrazyState = -1;
        const char* end = SpecialStateEndName(old);
        if (end && *end) {
            // The clock returns to normal speed before the closing action starts, so that action
            // does not inherit a changed speed.
            if (w)
                w->GetClock().SetSpeed(1.0f);
            PlayAction(end);
        }
        // Makes the enemy available to the team again and gives up an attack turn it may still
        // hold. StartSpecialStateFor and FairyAttack take it off the candidates.
        if (cAITeamManager* teams = Teams()) {
            teams->AddCandidate(this, false);
            teams->ReleaseAttacker(this);
        }
    } else {
        iCrazyState = kind;
        const char* name = SpecialStateStartName(kind);
        switch (kind) {
        case 0:
            // In this case a hit reaction, aimed at the sector the target stands in, takes the
            // place of the start action. Without a target neither is played, though the state is
            // still entered.
            if (AIGvarInt("IsKestrelUsingStamina", 0) == 1 && hitReactionWhenCrazy) {
                if (cEntity* target = w ? w->GetTargetEntity() : nullptr) {
                    V3D at;
                    target->GetPosition(&at);
                    PlayHitReaction(GetSectorOfPoint(at), w->GetHitRecord().Reaction);
                }
            } else {
                PlayAction(name);
            }
            break;
        case 1: PlayAction(name); break;
        case 2:
            PlayAction(name);
            // Adds to the current limit rather than setting it. StartSpecialStateFor writes its
            // own duration afterwards, so a timed blindness does not keep this extra.
            fMaxTimeCrazy += RandRange(0.5f, 1.5f);
            break;
        case 3: case 4: case 5: PlayAction("BlindInit"); break;
        default: break;
        }
    }
    // Runs after iCrazyState is updated, so on leaving the entity is told -1 and not the old kind.
    if (w)
        w->CallOnCrazySwitch(on, iCrazyState);
    specialElapsed = 0.0f;
}

void cAIEnemy::StartSpecialStateFor(float duration, int kind) {
    // A NaN or infinite limit is turned away before anything changes, since it could not be
    // compared sensibly with elapsed time.
    if (!std::isfinite(duration)) {
        DebugPrintf("WARNING : cAIEnemy::StartSpecialStateFor: %s refused a non-finite duration\n", EntityName());
        return;
    }
    const cWalkCharEntity* w = GetWalkChar();
    // The life test is repeated here because CanGoCrazy accepts kinds 2 and 5 without looking at
    // life.
    if ((kind != -1 && IsInvulnerableToCrazy(kind)) || !w || w->GetLife() <= 0)
        return;
    SetSpecialState(true, kind);
    // SetSpecialState reports no result, so success is read from the state itself. An enemy
    // already in this kind passes even if the new request was refused, and takes the new duration.
    if (!bIsCrazy || iCrazyState != kind)
        return;
    fMaxTimeCrazy = duration;
    const char* desc = "STATIC STATE";
    cAIComponent* state = CreateState(&desc, nullptr, this);
    cAIStateController* states = GetStateController();
    // A successful ChangeState takes over the new state. If there is no controller or it refuses,
    // the state still belongs to this method and is deleted here.
    if (state && !(states && states->ChangeState(state)))
        delete state;
    canJoinAttacks = false;
    if (cAITeamManager* teams = Teams())
        teams->RemoveCandidate(this);
}

void cAIEnemy::CancelBlindnessOnHit() {
    cWalkCharEntity* w = GetWalkChar();
    const char* type = w ? w->GetHitRecord().Type.c_str() : "";
    // Any blow whose type is not "light" ends kind 2; a missing type counts as such a blow. Kind 5
    // is not affected.
    if (iCrazyState == 2 && std::strcmp(type ? type : "", "light") != 0)
        SetSpecialState(false, 0);
    if (bIncomingBlindess) {
        char entity[32];
        std::snprintf(entity, sizeof(entity), "%s", EntityName());
        char tag[48];
        // The tag must equal the name under which the blindness was scheduled: "Guard1" gives
        // "Guard1Blindness". The entity name is cut to 31 characters first, so with the 9 of the
        // suffix the tag fits its buffer.
        std::snprintf(tag, sizeof(tag), "%sBlindness", entity);
        if (cWorld* world = GetWorld())
            world->GetScheduledFuncs().RemoveByName(tag);
        bIncomingBlindess = false;
    }
}

void cAIEnemy::OnEntityDeleted() {
    if (bIsCrazy)
        SetSpecialState(false, 0);
    ReleaseAllFairies();
    cAICharSpec::OnEntityDeleted();
}

// Fairies --------------------------------------------------------------------------------------

void cAIEnemy::AddFairy(cAIFairy* fairy) {
    // Null and duplicates are skipped, so each fairy is in the list once and is told once on
    // release.
    if (fairy && std::find(fairies.begin(), fairies.end(), fairy) == fairies.end())
        fairies.push_back(fairy);
}

void cAIEnemy::RemoveFairy(cAIFairy* fairy) { fairies.remove(fairy); }

void cAIEnemy::ReleaseAllFairies() {
    // While the world clears, the fairies may be gone before this enemy.
    const cWorld* world = GetWorld();
    const bool clearing = world && world->IsClearing();
    if (!clearing)
        for (cAIFairy* fairy : fairies)
            if (fairy)
                fairy->ClearTarget();
    // Emptied in both cases. The list only refers to the fairies and deletes none of them.
    fairies.clear();
    // The player's friends drop this enemy as their target (nobody is left to tell while the world clears).
    if (!clearing)
        if (cAIKestrel* player = PlayerAIRecord())
            player->ClearFriendsTarget(GetEntity());
}

void cAIEnemy::FairyAttack(int ignored) {
    (void)ignored;
    cWalkCharEntity* w = GetWalkChar();
    // HasAction is false for a null entity, so this return also covers the use of w below.
    if (!HasAction(w, "FairyAttack"))
        return;
    const char* desc = "STATIC STATE";
    cAIComponent* state = CreateState(&desc, nullptr, this);
    cAIStateController* states = GetStateController();
    if (state && !(states && states->ChangeState(state)))
        delete state;
    canJoinAttacks = false;
    if (cAITeamManager* teams = Teams())
        teams->RemoveCandidate(this);
    if (cActCtrl* ctrl = w->GetActCtrl())
        ctrl->PlayAction("FairyAttack", false, 1.0f);
}

void cAIEnemy::RelaxOrCrazy(int ignored) {
    (void)ignored;
    // As long as one fairy still holds the enemy nothing changes; only the call that finds the
    // list empty lets it go.
    if (!fairies.empty())
        return;
    fairyPoints = 0.0f;
    // Undoes what FairyAttack set up: the enemy may join attacks again and is back among the
    // candidates. A crazy enemy skips this and resumes its "Crazy" action, staying out until
    // SetSpecialState ends the state.
    if (!bIsCrazy) {
        PlayAction("Relax");
        canJoinAttacks = true;
        if (cAITeamManager* teams = Teams()) {
            teams->AddCandidate(this, false);
            teams->ReleaseAttacker(this);
        }
        return;
    }
    cWalkCharEntity* w = GetWalkChar();
    if (cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr)
        ctrl->PlayAction("Crazy", false, 1.0f);
}

// The mount ------------------------------------------------------------------------------------

void cAIEnemy::OnMount() {
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return;
    // Only the entity is told that the craziness is over; bIsCrazy and iCrazyState keep their
    // values.
    w->CallOnCrazySwitch(false, 0);
    w->GetClock().SetSpeed(1.0f);
    cAIStatisticsManager::GetInstance()->SetMountedEntity(w);
    const float p = GetEnemyParam("OnMountLifeRestorePerc") * 0.01f;
    if (p != 0.0f) {
        const bool invulnerable = w->IsInvulnerable();
        // The invulnerability is lifted for the write and then put back as it was. With "Life" 200
        // and a parameter of 50, a life of 80 becomes 180. The sum is not capped here, and without
        // an action class nothing is added.
        w->SetInvulnerable(false);
        const cActClass* cls = w->GetActClass();
        const float maxLife = cls ? float(cls->Life) : 0.0f;
        w->SetLife(int(float(w->GetLife()) + maxLife * p));
        w->SetInvulnerable(invulnerable);
    }
    const char* callback = mountCallback.c_str();
    if (callback && *callback) {
        cPy_Function fn;
        // The script function runs only if its name resolves, and receives the enemy's entity name
        // as its one argument.
        if (fn.SetFunc(callback)) {
            fn.PushString(EntityName());
            fn.Call(true);
        }
    }
}

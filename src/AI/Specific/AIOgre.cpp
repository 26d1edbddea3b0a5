/*
 * Each think step publishes the scorer's invulnerability flag, hands the time to the update of the
 * current wave and then lets the common enemy step run. Waves 1, 2 and 22 share one rhythm: wait
 * while a listed action plays, let attackTimer reach attackPause, then start one action once the
 * player is in front. Wave 3 only times its smelling. SetWave changes the default loop, the action
 * set and the timers together, and scripts reach it through CallFunction. The blinding works
 * beside the waves and forces its actions over whatever is playing.
 */
#include "AI/Specific/AIOgre.h"
#include "AI/Specific/AIEnemyShared.h"

#include "AI/Generic/AICharStOrient.h"
#include "AI/Generic/AIState.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "Actions/ActCtrl.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Random.h"
#include "Global/Script/ScriptHooks.h"
#include "Main/Debug/DebugOutput.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {

bool IsOneOf(const char* name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (EnemyNameIs(name, n))
            return true;
    return false;
}

// Both ends can occur: 0 gives 0.0 and 32767 gives 1.0.
float Rand01() { return float(Rand() & 0x7FFF) / 32767.0f; }

// A variable that is missing or not of the integer kind makes the cast null, and the call then
// does nothing.
void SetGvarInt(const char* name, int value) {
    if (cIGvar* v = dynamic_cast<cIGvar*>(FindGvar(name)))
        v->SetValue(value);
}

constexpr int kByMetalGodness = 5;

} // namespace

cAIOgre::cAIOgre(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    attackPause = Rand01() * 1.5f;
    // The first relax interval lies between 10 and 20 seconds.
    relaxInterval = (Rand01() + 1.0f) * 10.0f;
    bInvulnerableToFairy = true;
    bInvulnerableToBerserkFairy = true;
    canJoinAttacks = false;
    // Matches the default currentWave of 1, so the loop and action set agree with the update that
    // Think will choose.
    EnterWave("Wave1Relax", "Wave1");
}

const char* cAIOgre::Running() const {
    const char* a = GetChannel0Action();
    return a ? a : "";
}

void cAIOgre::Play(const char* action, bool force) {
    cWalkCharEntity* w = GetWalkChar();
    if (cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr)
        ctrl->PlayAction(action, force, 1.0f);
}

void cAIOgre::EnterWave(const char* loop, const char* set) {
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return;
    if (cActCtrl* ctrl = w->GetActCtrl())
        ctrl->SetDefLoop(loop, true);
    w->SetActionSet(set);
}

// Gives 0 when either side is missing, which would read as very near; the wave updates therefore
// check for the player first.
float cAIOgre::PlayerDistance() const {
    const cEntity* player = GetPlayerEntity();
    const cEntity* self = GetEntity();
    if (!player || !self)
        return 0.0f;
    V3D a, b;
    player->GetPosition(&a);
    self->GetPosition(&b);
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Script members and "SetWave" ------------------------------------------------------------------

bool cAIOgre::AccessInt(const char* name, int* value, bool set) {
    if (EnemyNameIs(name, "iNumHits") && value) {
        if (set)
            iNumHits = *value;
        else
            *value = iNumHits;
        return true;
    }
    return cAIEnemy::AccessInt(name, value, set);
}

bool cAIOgre::AccessFloat(const char* name, double* value, bool set) {
    // These three can be read and written by scripts. "CurrentWave" below can only be read, and an
    // attempt to set it goes on to cAIEnemy; the wave has to be changed through "SetWave", which
    // also switches the animations.
    float* field = EnemyNameIs(name, "LifeToWave2")       ? &LifeToWave2
                   : EnemyNameIs(name, "LifeToWave3")     ? &LifeToWave3
                   : EnemyNameIs(name, "TimeBeforeSmell") ? &TimeBeforeSmell
                                                          : nullptr;
    if (field && value) {
        if (set)
            *field = float(*value);
        else
            *value = *field;
        return true;
    }
    if (EnemyNameIs(name, "CurrentWave") && value && !set) {
        *value = currentWave;
        return true;
    }
    return cAIEnemy::AccessFloat(name, value, set);
}

int cAIOgre::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    if (!EnemyNameIs(name, "SetWave"))
        return cAIEnemy::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    // A call with other arguments is passed on to cAIEnemy, while a refused number ends here with
    // 0 and leaves the wave as it was.
    if (!in.Match("f"))
        return cAIEnemy::CallFunction(name, args, state);
    float f = 0.0f;
    if (!in.ReadFloat(&f))
        return 0;
    if (!std::isfinite(f)) {
        DebugPrintf("WARNING : cAIOgre::SetWave: %s refused a wave that is not a number\n", EntityName());
        return 0;
    }
    // Clamped into the integer range before the cut.
    SetWave(ScriptNumberToInt(f));
    return 0;
}

void cAIOgre::SetWave(int wave) {
    // A number without a case is stored all the same. Think then finds no update for it, and the
    // loop and action set of the wave before stay on.
    currentWave = wave;
    switch (wave) {
    case 1:
        EnterWave("Wave1Relax", "Wave1");
        pauseMin = 0.0f;
        pauseMax = 1.5f;
        attackTimer = 0.0f;
        // The first pause is drawn here; later ones are drawn by UpdateWave1 after each attack.
        attackPause = Rand01() * 1.5f;
        break;
    case 2:
    case 22:
        EnterWave(wave == 2 ? "Wave2Relax" : "Wave22Relax", wave == 2 ? "Wave2" : "Wave22");
        pauseMin = pauseMax = attackTimer = 0.0f;
        break;
    case 3:
        pauseMin = pauseMax = TimeBeforeSmell = 0.0f;
        EnterWave("Wave3Relax", "Wave3");
        break;
    default: break;
    }
}

// Activation and the think step ------------------------------------------------------------------

bool cAIOgre::OnActivate() {
    // Calls the step of cAIChar directly, so activation code of cAIEnemy does not run for the
    // ogre.
    if (!cAIChar::OnActivate())
        return false;
    // Only the timer restarts. Once firstAttackPending has been cleared, a new activation brings
    // no second opening delay.
    firstAttackTimer = 0.0f;
    cEntity* player = GetPlayerEntity();
    if (!player)
        return false;
    GetDoActionParams()->target = player->GetName();
    stOrientEntParams p;
    p.Set(player, 3.0f);
    const char* desc = "ORIENT ENT CHAR STATE";
    cAIComponent* orient = RequestComponent(&desc, &p);
    cAIStateController* states = GetStateController();
    // A state that was not accepted still belongs to this method and is deleted here. Activation
    // succeeds either way.
    if (orient && (!states || !states->ChangeState(orient)))
        delete orient;
    return true;
}

bool cAIOgre::IsPlayerInFront() {
    cEntity* player = GetPlayerEntity();
    // The angle is pi/16, or 11.25 degrees.
    return player && IsInViewAngle(player, 0.19634955f);
}

bool cAIOgre::Think(float step) {
    const char* a = Running();
    const bool special =
        IsOneOf(a, {"Wave1SpecialLeft", "Wave1SpecialRight", "Wave2SpecialLeft", "Wave2SpecialRight"});
    // The condition reads as (wave 3 or special) ? 1 : 0. It uses the action found at the start of
    // the step, so a special that starts later shows in the next step.
    SetGvarInt("ScorerBossInvulnerable", currentWave == 3 || special ? 1 : 0);
    switch (currentWave) {
    case 1: UpdateWave1(step); break;
    case 2: UpdateWave2(step); break;
    case 22: UpdateWave22(step); break;
    case 3: UpdateWave3(step); break;
    default: break;
    }
    return cAIEnemy::Think(step);
}

void cAIOgre::UpdateWave1(float dt) {
    if (!GetPlayerEntity())
        return;
    // Attacks are held back for the first three seconds of wave 1. Time without a player does not
    // count, as the method has already returned.
    if (firstAttackPending) {
        firstAttackTimer += dt;
        if (firstAttackTimer <= 3.0f)
            return;
        firstAttackPending = false;
    }
    // Returning before the timer is advanced means that the pause is counted only between these
    // actions, not during them.
    if (IsOneOf(Running(), {"Wave1PalmLeft", "Wave1PalmRight", "Wave1PunchLeft", "Wave1PunchRight",
                            "Wave1DoublePalm", "Wave1DoublePunch", "Wave1HitLeft", "Wave1HitRight", "Wave1HitCenter",
                            "Wave1SpecialLeft", "Wave1SpecialRight", "Wave1HitCenterToSpecial"}))
        return;
    attackTimer += dt;
    // The timer keeps growing while the player is out of view, so the attack comes as soon as the
    // player is in front again.
    if (attackTimer < attackPause || !IsPlayerInFront())
        return;
    attackTimer = 0.0f;
    // Half of the draws give no pause at all. The others lie between pauseMin and pauseMax: with 0
    // and 1.5, a draw of 0.5 gives 0.75 seconds.
    attackPause = Rand() % 2 == 0 ? 0.0f : pauseMin + Rand01() * (pauseMax - pauseMin);
    iNumHits = 0;
    static const char* const palms[3] = {"Wave1PalmLeft", "Wave1PalmRight", "Wave1DoublePalm"};
    static const char* const punches[3] = {"Wave1PunchLeft", "Wave1PunchRight", "Wave1DoublePunch"};
    const int pick = Rand() % 3;
    // One pick serves both tables because their entries correspond: left, right, double. A
    // distance of exactly 2000 still gives a punch.
    Play(PlayerDistance() > 2000.0f ? palms[pick] : punches[pick], false);
}

void cAIOgre::UpdateWave2(float dt) {
    if (!GetPlayerEntity())
        return;
    if (IsOneOf(Running(), {"Wave2PalmLeft", "Wave2PalmRight", "Wave2PunchLeft", "Wave2PunchRight",
                            "Wave2DoublePalm", "Wave2DoublePunch", "Wave2Relax0", "Wave2Relax1", "Wave2PickRock",
                            "Wave2HitLeft", "Wave2HitRight", "Wave2HitCenter", "Wave2SpecialLeft",
                            "Wave2SpecialRight", "Wave2HitCenterToSpecial", "Wave22HitLeftToSpecialLeft"}))
        return;
    attackTimer += dt;
    if (attackTimer < attackPause || !IsPlayerInFront())
        return;
    attackTimer = 0.0f;
    const float distance = PlayerDistance();
    const float now = GetWorldTime();
    // A due relax action takes the place of the attack. With the last one at 100 and an interval
    // of 10, a step at 110.5 is due.
    if (now - lastRelaxTime > relaxInterval) {
        // The first break is certain to be the rock; after that it comes up in one of four draws.
        if (Rand() % 4 == 0 || firstRock) {
            firstRock = false;
            Play("Wave2PickRock", false);
        } else {
            Play(Rand() % 2 == 0 ? "Wave2Relax1" : "Wave2Relax0", false);
        }
        // The next break falls due after 8 to 15 seconds.
        relaxInterval = 8.0f + Rand01() * 7.0f;
        lastRelaxTime = now;
        return;
    }
    iNumHits = 0;
    static const char* const palms[3] = {"Wave2PalmLeft", "Wave2PalmRight", "Wave2DoublePalm"};
    static const char* const punches[3] = {"Wave2PunchLeft", "Wave2PunchRight", "Wave2DoublePunch"};
    const int pick = Rand() % 3;
    Play(distance > 2000.0f ? palms[pick] : punches[pick], false);
}

void cAIOgre::UpdateWave22(float dt) {
    if (!GetPlayerEntity())
        return;
    if (IsOneOf(Running(), {"Wave22Relax0", "Wave22Relax1", "Wave22Smash", "Wave22HitLeft", "Wave22Smash0",
                            "Wave22HitLeftToSpecialLeft"}))
        return;
    attackTimer += dt;
    if (attackTimer < attackPause || !IsPlayerInFront())
        return;
    attackTimer = 0.0f;
    const float now = GetWorldTime();
    // The time and interval are shared with wave 2, so a break taken there also delays the first
    // one here.
    if (now - lastRelaxTime > relaxInterval) {
        Play(Rand() % 2 == 0 ? "Wave22Relax1" : "Wave22Relax0", false);
        relaxInterval = (Rand01() + 1.0f) * 10.0f;
        lastRelaxTime = now;
        return;
    }
    iNumHits = 0;
    Play(Rand() % 2 == 0 ? "Wave22Smash0" : "Wave22Smash", false);
}

void cAIOgre::UpdateWave3(float dt) {
    // Time counts only while the wave's own loop is running, so the smelling does not run into
    // itself.
    if (!EnemyNameIs(Running(), "Wave3Relax"))
        return;
    // Despite its name this counts up, and the smelling starts once it exceeds half a second.
    TimeBeforeSmell += dt;
    if (TimeBeforeSmell > 0.5f) {
        TimeBeforeSmell = 0.0f;
        Play("Wave3Smell", false);
    }
}

// The blinding ------------------------------------------------------------------------------------

bool cAIOgre::CanGoCrazy(int kind) { return kind == kByMetalGodness && cAIEnemy::CanGoCrazy(kind); }

void cAIOgre::StartSpecialStateFor(float duration, int kind) {
    // Stops NaN and infinity before they can reach fMaxTimeCrazy.
    if (!std::isfinite(duration)) {
        DebugPrintf("WARNING : cAIOgre::StartSpecialStateFor: %s refused a non-finite duration\n", EntityName());
        return;
    }
    const cWalkCharEntity* w = GetWalkChar();
    // Kind -1 skips the invulnerability test here, but SetSpecialState still refuses it, since
    // CanGoCrazy accepts a single kind.
    if ((kind != -1 && IsInvulnerableToCrazy(kind)) || !w || w->GetLife() <= 0)
        return;
    fMaxTimeCrazy = duration;
    SetSpecialState(true, kind);
}

void cAIOgre::SetSpecialState(bool on, int kind) {
    if (on && !CanGoCrazy(kind))
        return;
    // Blinding again with the same kind plays nothing and reports nothing; it only restarts the
    // elapsed time below.
    if (!(on && bIsCrazy && kind == iCrazyState)) {
        cWalkCharEntity* w = GetWalkChar();
        bIsCrazy = on;
        if (!on) {
            // Cleared before CallOnCrazySwitch, which therefore receives -1 when the state ends.
            iCrazyState = -1;
            if (cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr)
                ctrl->PlayAction("BlindEnd", true, 1.0f);
        } else {
            iCrazyState = kind;
            if (kind == kByMetalGodness && w) {
                // The stone it holds is knocked away; a model without the stone counts as holding it.
                const char* hit = w->IsNodeVisibleByName(kStoneNode) ? "Wave22HitLeft" : "BlindInit";
                if (cActCtrl* ctrl = w->GetActCtrl())
                    ctrl->PlayAction(hit, true, 1.0f);
                // Hidden only after the test above, so the next blinding finds no stone and plays
                // "BlindInit".
                w->SetNodeVisibleByName(kStoneNode, false);
            }
        }
        if (w)
            w->CallOnCrazySwitch(bIsCrazy, iCrazyState);
    }
    specialElapsed = 0.0f;
}

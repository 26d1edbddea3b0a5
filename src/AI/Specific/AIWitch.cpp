/*
 * Drives a flying boss fight by joining three parties: the team manager that grants attack turns,
 * a steering state that flies her, and level scripts that end attacks and phases. A granted turn
 * passes from CanAttackNow to BeginAttackTurn, which puts the steering control in attack mode; the
 * control then steers, launches an action and waits for a script call such as OnAfterWitchAttack
 * to send her circling again. Damage runs beside this: low life makes her crazy, StartStunning
 * grounds her, and Recover puts her back among the attack candidates. The witch and her control
 * point at each other, so each clears the other's pointer when it is destroyed. The control can be
 * gone while she is in another state, which is why its pointer is tested before use.
 */
#include "AI/Specific/AIWitch.h"
#include "AI/Specific/AIEnemyShared.h"

#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIObject/AIGeometry.h"
#include "AI/Generic/AIState.h"
#include "AI/Generic/AITeam.h"
#include "AI/Specific/AICrowFlocks.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
#include "Global/Timer.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Leaves out the square root, so callers must compare the result with a squared radius: 800 units
// come back as 640000.
float DistanceSq(const V3D& a, const V3D& b) {
    const V3D d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// A "Witch." hook, with the entity's name when asked.
void WitchHook(const char* hook, const cEntity* entity) {
    // A hook the level does not define makes SetFunc fail, and the call is then dropped without a
    // message.
    cPy_Function f;
    if (!f.SetFunc(hook))
        return;
    if (entity)
        f.PushString(entity->GetName());
    f.Call(true);
}

// Null for a null entity or one that is not a walking character, since the cast fails in both
// cases; callers test the result.
cActCtrl* ActCtrlOf(cEntity* e) {
    auto* w = dynamic_cast<cWalkCharEntity*>(e);
    return w ? w->GetActCtrl() : nullptr;
}

// Gives an empty string where there is no control or no action on channel 0, so the result can be
// compared as a name without a null test.
const char* ActionOf(cEntity* e) {
    const cActCtrl* ctrl = ActCtrlOf(e);
    const char* n = ctrl ? ctrl->GetChannelActionName(0) : nullptr;
    return n ? n : "";
}

void Play(cEntity* e, const char* action, bool force) {
    if (cActCtrl* ctrl = ActCtrlOf(e))
        ctrl->PlayAction(action, force, 1.0f);
}

// The AIs of the witch children, enabled or not.
std::vector<cAIEnemy*> Children() {
    std::vector<cAIEnemy*> out;
    cAIEntityList list;
    // The query works on behaviour names, so the cast below drops any member whose AI is not an
    // enemy.
    cAITeamList::GetInstance()->GetMembersByBehaviour("ENEMIES", "WitchChild", &list, false);
    for (cAI* ai : list.ais)
        if (auto* child = dynamic_cast<cAIEnemy*>(ai))
            out.push_back(child);
    return out;
}

} // namespace

const V3D cAIWitch::kStunPoint(-2443.4f, 8421.258f, 1632.0f);

// The witch -----------------------------------------------------------------------------------------

cAIWitch::cAIWitch(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    // The steering control is not made here but in OnActivate, so m_steer stays null until then.
    bInvulnerableToFairy = true;
    bInvulnerableToBerserkFairy = true;
}

cAIWitch::~cAIWitch() {
    // The leader is released first, then the control is told to forget her. Without that, a
    // control destroyed later by the state controller would call ClearSteerCtrl on a witch that is
    // already gone.
    m_crowLeader.Set(nullptr);
    // The control outlives her part of the object while the bases tear the states down.
    if (m_steer)
        m_steer->ForgetOwner();
    m_steer = nullptr;
}

// Falls back to 100 when the entity has no life or no action class, so the percentage thresholds
// still have a base to work from.
int cAIWitch::MaxLife() const {
    const auto* life = dynamic_cast<const cWithLifeEntity*>(GetEntity());
    const cActClass* cls = life ? life->GetActClass() : nullptr;
    return cls ? cls->Life : 100;
}

cAICrowB* cAIWitch::CrowFlock() const {
    cEntity* leader = m_crowLeader.Get();
    return leader ? dynamic_cast<cAICrowB*>(leader->GetAIChar()) : nullptr;
}

void cAIWitch::SetCrowLeader(cEntity* leader) { m_crowLeader.Set(leader); }

// The comparison is strict, so the default radius of 0 describes an empty area, even for a witch
// exactly on its centre.
bool cAIWitch::IsInForbiddenArea() const {
    return DistanceSq(EnemyEntityPosition(GetEntity()), forbiddenCentre) < forbiddenRadius * forbiddenRadius;
}

int cAIWitch::CountChildren(float step) {
    // The clock starts at a full period, so the first timed call counts at once. After that, steps
    // of 0.5 s give -1 five times and a count on the sixth, when the clock reaches 3. A negative
    // step leaves the clock untouched, so an immediate count does not delay the timed one.
    if (step >= 0.0f) {
        childClock += step;
        if (childClock < kCountPeriod)
            return -1;
        childClock = 0.0f;
    }
    return cAITeamList::GetInstance()->CountMembersByBehaviour("ENEMIES", "WitchChild", true);
}

// Script members and methods --------------------------------------------------------------------------

bool cAIWitch::AccessBool(const char* name, bool* value, bool set) {
    // Each known script name is mapped to the address of its field, so one read and write path
    // serves all three; other names go on to the enemy base.
    bool* field = EnemyNameIs(name, "bMiniGameFight") ? &miniGameFight
                  : EnemyNameIs(name, "bDamaged")     ? &damaged
                  : EnemyNameIs(name, "bStunned")     ? &stunned
                                                      : nullptr;
    if (!field)
        return cAIEnemy::AccessBool(name, value, set);
    if (set)
        *field = *value;
    else
        *value = *field;
    return true;
}

// The three steering names are known while a control exists; without one they fall through to the
// enemy base. Values written to them last until the next flight step, because SteerCircle and both
// kamikaze steps set speed, radius and mass themselves.
bool cAIWitch::AccessFloat(const char* name, double* value, bool set) {
    float* field = nullptr;
    if (EnemyNameIs(name, "fActionRadius"))
        field = &actionRadius;
    else if (EnemyNameIs(name, "fMaxTimePreparingAttack"))
        field = &maxTimePreparingAttack;
    else if (m_steer && EnemyNameIs(name, "SteeringSpeed"))
        field = &m_steer->maxSpeed;
    else if (m_steer && EnemyNameIs(name, "SteeringMass"))
        field = &m_steer->mass;
    else if (m_steer && EnemyNameIs(name, "SteeringRadius"))
        field = &m_steer->radius;
    if (!field)
        return cAIEnemy::AccessFloat(name, value, set);
    if (!set) {
        *value = *field;
        return true;
    }
    // A refused value still returns true: the name was recognised, and the field keeps its old
    // value. This also keeps infinities and NaN out of the clocks and distances that use these
    // fields.
    if (!std::isfinite(*value)) {
        DebugPrintf("WARNING : %s: %s refused a non-finite value\n", EntityName(), name);
        return true;
    }
    *field = float(*value);
    return true;
}

// The pivot is the point she circles and dives through, and the centre for the distance tests in
// CanAttackNow and the steering steps, so moving it moves the whole fight.
bool cAIWitch::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    if (!EnemyNameIs(name, "v3PivotPos"))
        return cAIEnemy::AccessVector3(name, x, y, z, set);
    if (!set) {
        *x = pivot.x;
        *y = pivot.y;
        *z = pivot.z;
        return true;
    }
    if (!std::isfinite(*x) || !std::isfinite(*y) || !std::isfinite(*z)) {
        DebugPrintf("WARNING : %s: v3PivotPos refused a non-finite point\n", EntityName());
        return true;
    }
    pivot = V3D(float(*x), float(*y), float(*z));
    return true;
}

bool cAIWitch::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (!EnemyNameIs(name, "oCrowLeader"))
        return cAIEnemy::AccessObject(name, value, set);
    if (!set) {
        *value = m_crowLeader.Get();
        return true;
    }
    // A null value is a valid request and clears the leader; an object that is not an entity is
    // refused and leaves the present leader in place.
    if (!*value) {
        SetCrowLeader(nullptr);
        return true;
    }
    cEntity* leader = dynamic_cast<cEntity*>(*value);
    if (!leader) {
        DebugPrintf("WARNING : %s: oCrowLeader takes only an entity\n", EntityName());
        return false;
    }
    SetCrowLeader(leader);
    return true;
}

int cAIWitch::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    static const char* const kMethods[] = {"OnAfterWitchAttack", "OnAfterHit", "CoverChildren", "SetForbiddenArea",
                                           "ChangeWave",         "StartStunning", "Recover"};
    // The name is checked before the arguments, so foreign methods reach the enemy base untouched.
    // A known name whose arguments do not fit its signature is passed to the base as well.
    bool known = false;
    for (const char* m : kMethods)
        known = known || EnemyNameIs(name, m);
    if (!known)
        return cAIEnemy::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    if (EnemyNameIs(name, "SetForbiddenArea")) {
        if (!in.Match("ffff"))
            return cAIEnemy::CallFunction(name, args, state);
        float v[4] = {};
        bool ok = true;
        // The running result stands last in the condition, so all four numbers are read even after
        // one has failed. The area changes after the loop, either as a whole or not at all.
        for (float& f : v)
            ok = in.ReadFloat(&f) && std::isfinite(f) && ok;
        if (!ok) {
            DebugPrintf("WARNING : %s: SetForbiddenArea refused a non-finite number\n", EntityName());
            return 0;
        }
        forbiddenCentre = V3D(v[0], v[1], v[2]);
        forbiddenRadius = v[3];
        // Unlike the other methods here, this one still goes on to the base after its own work is
        // done.
        return cAIEnemy::CallFunction(name, args, state);
    }
    if (EnemyNameIs(name, "ChangeWave")) {
        if (!in.Match("f"))
            return cAIEnemy::CallFunction(name, args, state);
        float f = 0.0f;
        if (!in.ReadFloat(&f) || !std::isfinite(f)) {
            DebugPrintf("WARNING : %s: ChangeWave refused a non-finite number\n", EntityName());
            return 0;
        }
        // The number is the steering mode as SetMode takes it: 1 circles and 2 starts an attack.
        ChangeWave(ScriptNumberToInt(f));
        return 0;
    }
    if (!in.Match(""))
        return cAIEnemy::CallFunction(name, args, state);
    if (EnemyNameIs(name, "OnAfterWitchAttack"))
        OnAfterWitchAttack();
    else if (EnemyNameIs(name, "OnAfterHit"))
        OnAfterHit();
    else if (EnemyNameIs(name, "CoverChildren"))
        CoverAllChildren();
    else if (EnemyNameIs(name, "StartStunning"))
        StartStunning(kStunPoint);
    else if (EnemyNameIs(name, "Recover"))
        Recover();
    return 0;
}

// Activation and think ----------------------------------------------------------------------------------

bool cAIWitch::OnActivate() {
    // Names cAICharSpec directly, so the activation of cAIEnemy itself is skipped.
    if (!cAICharSpec::OnActivate())
        return false;
    if (!m_steer)
        CreateSteerCtrl();
    // Her turn is asked for without the enemies' chase: her flight is her state.
    if (CanEngage())
        cAITeamManager::GetInstance()->AddAttacker(this);
    return true;
}

// While the mini game fight is on, the base think is not reached, and the false result is handed
// to the caller.
bool cAIWitch::Think(float step) {
    if (miniGameFight)
        return false;
    return cAIEnemy::Think(step);
}

void cAIWitch::OnPreHit(const char* attacker, float time, const V3D& point, int sized, int last) {
    cAICharSpec::OnPreHit(attacker, time, point, sized, last);
}

cAIComponent* cAIWitch::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    // The general steering description is answered with her own control too, so a request by
    // either name gives the type that CreateSteerCtrl casts to.
    if (desc && *desc && (AIDescEquals(*desc, "WITCH STEERING CONTROL CHAR") || AIDescEquals(*desc, "AI STEERING CONTROL")))
        return new cAIWitchSteerCtrl(GetEntity(), owner ? owner : this, this);
    return cAIEnemy::CreateState(desc, parameters, owner);
}

void cAIWitch::CreateSteerCtrl() {
    const char* desc = "WITCH STEERING CONTROL CHAR";
    auto* made = dynamic_cast<cAIWitchSteerCtrl*>(RequestComponent(&desc, nullptr));
    if (!made)
        return;
    // The pointer must be stored before the state change. If the controller refuses the state, the
    // control is deleted, and its destructor clears m_steer because it still finds itself there.
    m_steer = made;
    cAIStateController* states = GetStateController();
    if (!states || !states->ChangeState(made))
        delete made; // its destructor forgets it
}

// Attack turns ------------------------------------------------------------------------------------------

bool cAIWitch::CanAttackNow() {
    if (!m_steer || bIsCrazy)
        return false;
    // The factor 0.64 is 0.8 squared: with an action radius of 1000 she gets no turn within 800
    // units of the pivot, so attack runs start from the outer part of her circle.
    if (DistanceSq(EnemyEntityPosition(GetEntity()), pivot) < 0.64f * actionRadius * actionRadius)
        return false;
    if (!engaged)
        return true;
    // Asked on every world step while the manager hands out turns: the count keeps the world's clock.
    const cTimer* clock = GetWorldTimer();
    // A count of 0 grants the turn at once and marks it as an egg turn, in the witch for
    // OnAfterHit and in the control for LaunchAttack. Living children, or -1 while the timed count
    // waits, clear both marks and leave the decision to the enemy base.
    if (CountChildren(clock ? clock->GetDelta() : GetStep()) == 0) {
        eggMode = true;
        m_steer->eggFlag = true;
        return true;
    }
    eggMode = false;
    m_steer->eggFlag = false;
    return cAIEnemy::CanAttackNow();
}

bool cAIWitch::BeginAttackTurn() {
    if (!cAIEnemy::BeginAttackTurn())
        return false;
    // She may not be talked out of the turn from here on; OnAfterWitchAttack and OnCrowsReturned
    // lift this again.
    bCanBeForcedNotToAttack = false;
    if (m_steer)
        m_steer->SetMode(cAIWitchSteerCtrl::MODE_ATTACK);
    return true;
}

bool cAIWitch::StartChase() {
    // A stun takes her out of the attack turns: that must not send her circling
    // again (a fly-start over "Stunned", and the circle's protection back on).
    if (!m_steer || stunned)
        return false;
    m_steer->SetMode(cAIWitchSteerCtrl::MODE_CIRCLE);
    return true;
}

bool cAIWitch::RestartChase() {
    if (m_steer && !stunned)
        m_steer->SetMode(cAIWitchSteerCtrl::MODE_CIRCLE);
    return true;
}

// Damage, crazy and stun --------------------------------------------------------------------------------

void cAIWitch::OnDamage(int damage, const char* attacker) {
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return;
    if (!stunned) {
        damaged = true;
        // The tuning values are percentages of the maximum life. With 400 life and a threshold of
        // 70, a hit that leaves 250 is raised back to 280 and starts the crazy phase, so one heavy
        // hit cannot carry her past it.
        const float threshold = LifePercent(GetEnemyParam(firstCycleDone ? "CrazyThreshold" : "FirstCrazyThreshold"));
        if (float(w->GetLife()) < threshold && !bIsCrazy) {
            w->SetLife(int(threshold));
            Play(w, "CrazyInit", false);
            StartSpecialStateFor(GetEnemyParam("TimeCrazy"), CRAZY_BY_PLAYER);
        }
        cAIChar::OnDamage(damage, attacker);
        return;
    }
    // The first stun has a floor: life is held at the threshold, the recovery scene starts, and
    // the return skips both the hit animation and the base's damage handling. The flag is set
    // before the hook, so a Recover called from inside it already uses the later cycles'
    // percentage.
    if (!firstCycleDone) {
        const float threshold = LifePercent(GetEnemyParam("FirstStunnedThreshold"));
        if (float(w->GetLife()) < threshold) {
            w->SetLife(int(threshold));
            firstCycleDone = true;
            WitchHook("Witch.LaunchRecoverScene", nullptr);
            return;
        }
    }
    Play(w, "StunnedHit", true);
    // With a maximum life of 400 this applies below 40: a hit of 25 that leaves 30 is undone to
    // 55. She is made invulnerable in the same step, before the hooks run.
    if (0.1f * float(MaxLife()) > float(w->GetLife())) {
        // Phase 3: the level takes the fight over and the hit is given back.
        w->SetLife(w->GetLife() + damage);
        w->SetInvulnerable(true);
        WitchHook("Witch.UpdateScorer", nullptr);
        if (cAICrowB* flock = CrowFlock())
            flock->SetSteerState(6);
        WitchHook("Witch.OnPhase3StartHook", w);
    }
    cAIChar::OnDamage(damage, attacker);
}

// Blindness never affects her, and during a stun no cause does, so a crazy state cannot replace
// the stun.
bool cAIWitch::CanGoCrazy(int kind) { return kind != CRAZY_BY_BLINDNESS && !stunned; }

void cAIWitch::StartSpecialStateFor(float duration, int kind) {
    if (!std::isfinite(duration)) {
        DebugPrintf("WARNING : cAIWitch::StartSpecialStateFor: %s refused a non-finite duration\n", EntityName());
        return;
    }
    cWalkCharEntity* w = GetWalkChar();
    if (!w || w->GetLife() <= 0)
        return;
    cAITeamManager* teams = cAITeamManager::GetInstance();
    // She leaves the turn queue and its flag is cleared with it, which lets Recover enter her
    // again. The other attackers are restored, because a prepared attack may have stopped them.
    if (kind == CRAZY_BY_PLAYER) {
        fMaxTimeCrazy = duration;
        teams->RemoveCandidate(this);
        candidate = false;
        teams->RestoreAttackers();
        SetSpecialState(true, CRAZY_BY_PLAYER);
        w->SetInvulnerable(true);
        return;
    }
    if (kind != CRAZY_BY_METAL_GODNESS)
        return;
    SetSpecialState(true, CRAZY_BY_METAL_GODNESS);
    // The request may have been turned down, so the outcome is read back from her state before she
    // is stopped and taken out of the fight.
    if (!bIsCrazy || iCrazyState != CRAZY_BY_METAL_GODNESS)
        return;
    w->SetVelocity(V3D());
    fMaxTimeCrazy = duration;
    const char* desc = "STATIC STATE";
    cAIComponent* s = RequestComponent(&desc, nullptr);
    cAIStateController* states = GetStateController();
    // A state the controller does not accept still belongs to this method and has to be deleted
    // here.
    if (s && !(states && states->ChangeState(s)))
        delete s;
    candidate = false;
    teams->RemoveCandidate(this);
}

void cAIWitch::StartStunning(const V3D& point) {
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return;
    // Each stun starts with a full timer, whatever an earlier one left on the clock.
    stunClock = 0.0f;
    bCanBeForcedNotToAttack = false;
    // A timed placement still running from an attack run would drag her off the point.
    w->GetCharObjMove().Active = false;
    w->SetPosition(point);
    w->SetAngles(V3D());
    // The crazy phase and the circling protect her; this opens her to the hits that OnDamage
    // handles in its stunned part.
    w->SetInvulnerable(false);
    // The crazy state is ended by hand, fields first, so that the entity's switch callback finds
    // her already out of it.
    bIsCrazy = false;
    iCrazyState = -1;
    w->CallOnCrazySwitch(false, -1);
    specialElapsed = 0.0f;
    Play(w, "Stunned", true);
    if (cAICrowB* flock = CrowFlock())
        flock->SetSteerState(3);
    // Set before she leaves the candidates: removal can ask for a new chase, and StartChase
    // refuses that while this flag is up.
    stunned = true;
    cAITeamManager::GetInstance()->RemoveCandidate(this);
    candidate = false;
    const char* desc = "STATIC STATE";
    cAIComponent* s = RequestComponent(&desc, nullptr);
    cAIStateController* states = GetStateController();
    if (s && !(states && states->ChangeState(s)))
        delete s;
    WitchHook("Witch.UpdateScorer", nullptr);
}

void cAIWitch::UpdateStun() {
    stunClock += GetStep();
    // The recovery scene is held back during the mini game fight even when the time has run out.
    // The cycle flag is raised after the hook here, so a Recover called from inside the hook in
    // the first cycle still takes the first percentage.
    if (GetEnemyParam("TimeStunned") < stunClock && !miniGameFight) {
        WitchHook("Witch.LaunchRecoverScene", nullptr);
        firstCycleDone = true;
    }
}

void cAIWitch::Recover() {
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return;
    w->SetInvulnerable(false);
    // In the first cycle she comes back five points above the crazy threshold: with 70 percent and
    // 400 life that is 75 percent, or 300, against a threshold of 280. Starting at or below the
    // threshold would let the next hit make her crazy again at once.
    const float percent =
        firstCycleDone ? GetEnemyParam("AfterCrazyRecoverPerc") : GetEnemyParam("FirstCrazyThreshold") + 5.0f;
    w->SetLife(int(LifePercent(percent)));
    // Must be cleared before she becomes a candidate again, since StartChase and RestartChase do
    // not set her circling while it is up.
    stunned = false;
    // The manager admits only an enemy not yet marked as candidate.
    cAITeamManager::GetInstance()->AddCandidate(this, false);
    candidate = true;
    // Ends in SetMode, whose circling mode makes her invulnerable again, so the vulnerability set
    // above lasts until then.
    ChangeWave(cAIWitchSteerCtrl::MODE_CIRCLE);
}

void cAIWitch::ChangeWave(int mode) {
    // A static state may have replaced the flight, in which case the control's destructor cleared
    // m_steer and a new one is needed before a mode can be set.
    if (!m_steer)
        CreateSteerCtrl();
    SetSpecialState(false, CRAZY_BY_PLAYER);
    bCanBeForcedNotToAttack = false;
    SetEnable(true);
    if (m_steer)
        m_steer->SetMode(mode);
}

// Attack ends -------------------------------------------------------------------------------------------

void cAIWitch::OnAfterWitchAttack() {
    bCanBeForcedNotToAttack = true;
    cAITeamManager::GetInstance()->CountAttack(this);
    if (m_steer)
        m_steer->SetMode(cAIWitchSteerCtrl::MODE_CIRCLE);
    WitchHook("Witch.RestoreCam", nullptr);
}

void cAIWitch::OnAfterHit() {
    if (bIsCrazy || !eggMode)
        return;
    // The count is taken at once, because the timed one could answer -1. With two children or
    // fewer she throws again; from three on the egg attack ends like any other.
    if (CountChildren(-1.0f) > 2) {
        eggMode = false;
        OnAfterWitchAttack();
        return;
    }
    cEntity* e = GetEntity();
    Play(e, "ThrowEgg", true);
    // The egg events up to 1.7 s fire again.
    if (cActCtrl* ctrl = ActCtrlOf(e))
        ctrl->SetChannelTime(0, 1.7f, true);
}

void cAIWitch::OnCrowsReturned() {
    bCanBeForcedNotToAttack = true;
    WitchHook("Witch.RestoreCam", nullptr);
    cAITeamManager* teams = cAITeamManager::GetInstance();
    // The other attackers are released even when she is crazy, but her own attack is counted and
    // her flight rebuilt only when she is not.
    teams->RestoreAttackers();
    if (bIsCrazy)
        return;
    teams->CountAttack(this);
    if (m_steer)
        return;
    CreateSteerCtrl();
    if (m_steer)
        m_steer->SetMode(cAIWitchSteerCtrl::MODE_CIRCLE);
}

// The children ------------------------------------------------------------------------------------------

void CoverAllChildren() {
    // Crazy children are left out, and the cover start is not forced, unlike the cover end below.
    for (cAIEnemy* child : Children())
        if (!child->bIsCrazy)
            Play(child->GetEntity(), "CoverInit", false);
}

void EndAllCoverAnimations() {
    for (cAIEnemy* child : Children()) {
        // The current action decides, so children busy with something else are not interrupted by
        // the forced end animation.
        const char* a = ActionOf(child->GetEntity());
        if (EnemyNameIs(a, "CoverCover") || EnemyNameIs(a, "CoverInit"))
            Play(child->GetEntity(), "CoverEnd", true);
    }
}

// The steering control ----------------------------------------------------------------------------------

cAIWitchSteerCtrl::cAIWitchSteerCtrl(cEntity* entity, cAIComponent* creator, cAIWitch* witch)
    : cAISteeringControl(entity, creator), owner(witch) {
    // Without an entity or a witch the mode stays 0, for which ComputeSteering gives no force.
    if (!entity || !witch)
        return;
    const cWalkCharEntity* w = dynamic_cast<const cWalkCharEntity*>(entity);
    direction = V3D(0.0f, WrapAngle(w ? w->GetViewAng().y : 0.0f), 0.0f);
    SetMode(MODE_CIRCLE);
    // The first prepared attack goes on the first step.
    prepareClock = witch->maxTimePreparingAttack;
}

cAIWitchSteerCtrl::~cAIWitchSteerCtrl() {
    // The comparison protects a successor: if the witch already holds a newer control, the old
    // one's end must not clear it.
    if (owner && owner->GetSteerCtrl() == this)
        owner->ClearSteerCtrl();
}

V3D cAIWitchSteerCtrl::Position() const {
    return EnemyEntityPosition(GetMovedEntity());
}

float cAIWitchSteerCtrl::PivotDistanceSq() const { return owner ? DistanceSq(Position(), owner->pivot) : 0.0f; }

void cAIWitchSteerCtrl::CallHook(const char* hook, bool withName) const {
    WitchHook(hook, withName ? GetMovedEntity() : nullptr);
}

void cAIWitchSteerCtrl::DebugDraw() { DebugDrawSphere(debugCentre, 500.0f, 0xffff00ffu, 10, 10); }

void cAIWitchSteerCtrl::SetMode(int newMode) {
    // Restarting the clock also restarts the roll and pitch easing in ApplyVelocity, and dropping
    // the launch mark gives the flight back to the steering. Modes other than circle and attack do
    // no more than this reset.
    modeClock = 0.0f;
    mode = newMode;
    launched = false;
    cEntity* e = GetMovedEntity();
    auto* life = dynamic_cast<cWithLifeEntity*>(e);
    if (mode == MODE_CIRCLE) {
        EndAllCoverAnimations();
        if (life)
            life->SetInvulnerable(true);
        // The side chosen here also selects the steering direction and the sign of the bank, so it
        // has to agree with the animation played.
        if (Rand() % 2 == 0) {
            side = SIDE_LEFT;
            Play(e, "FlyInitLeft", true);
        } else {
            side = SIDE_RIGHT;
            Play(e, "FlyInitRight", true);
        }
        if (cAICrowB* flock = owner ? owner->CrowFlock() : nullptr) {
            flock->SetSteerState(0);
            flock->ReleaseAll();
            flock->CatchByState();
        }
        CallHook("Witch.UpdateScorer", false);
        return;
    }
    if (mode != MODE_ATTACK)
        return;
    // Half of the ordinary turns become a kamikaze run, flown invulnerable. An egg turn is always
    // a prepared attack, because LaunchAttack is where the egg is thrown.
    if (Rand() % 2 == 0 && !eggFlag) {
        if (life)
            life->SetInvulnerable(true);
        subMode = SUB_APPROACH;
        CallHook("Witch.UpdateScorer", false);
        CallHook("Witch.SetKamikazeCamera", true);
        return;
    }
    subMode = SUB_PREPARED;
    CallHook("Witch.SetPrepareAttackCamera", true);
    // The other enemies hold back during a prepared attack but not during an egg turn;
    // OnCrowsReturned, a scream or the crazy phase restores them.
    if (!eggFlag)
        cAITeamManager::GetInstance()->StopAttackers();
}

V3D cAIWitchSteerCtrl::ComputeSteering(float step) {
    modeClock += step;
    if (!owner)
        return V3D();
    // Until her first launch she prepares an attack in whatever mode she is in; LaunchAttack then
    // sets the engaged mark and the modes take over.
    if (!owner->engaged)
        return SteerPrepare(step);
    if (mode == MODE_CIRCLE)
        return SteerCircle(step);
    if (mode != MODE_ATTACK)
        return V3D();
    switch (subMode) {
    case SUB_PREPARED: return SteerPrepare(step);
    case SUB_APPROACH: return SteerKamikazeApproach(step);
    case SUB_DIVE: return SteerKamikazeDive(step);
    default: return V3D();
    }
}

V3D cAIWitchSteerCtrl::SteerCircle(float step) {
    (void)step;
    maxSpeed = 3000.0f;
    radius = 200.0f;
    mass = 0.5f;
    if (!owner)
        return V3D();
    const cAISteeringHelper* helper = GetSteeringHelper();
    V3D force = side == SIDE_LEFT ? helper->SteerCircleLeft(*this, owner->pivot)
                                  : helper->SteerCircleRight(*this, owner->pivot);
    // Keeps her in a ring around the pivot. With an action radius of 1000 she is pushed out below
    // 1000 and drawn in beyond 1500, as 2.25 is 1.5 squared; in between the circling force acts
    // alone.
    const float d2 = PivotDistanceSq();
    const float r2 = owner->actionRadius * owner->actionRadius;
    if (d2 < r2)
        force = force + helper->SteerFlee(*this, owner->pivot);
    else if (d2 > 2.25f * r2)
        force = force + helper->SteerSeek(*this, owner->pivot);
    return force;
}

V3D cAIWitchSteerCtrl::SteerPrepare(float step) {
    if (!launched)
        prepareClock += step;
    const V3D force = SteerCircle(step);
    // The comparison is strict: from an empty clock, with a limit of 2 s and steps of 0.5 s, the
    // launch comes on the fifth step. The launch mark then stops the clock and keeps the attack
    // from starting twice until SetMode clears it.
    if (!launched && owner && owner->maxTimePreparingAttack < prepareClock) {
        launched = true;
        LaunchAttack();
        prepareClock = 0.0f;
    }
    return force;
}

void cAIWitchSteerCtrl::LaunchAttack() {
    cEntity* e = GetMovedEntity();
    if (!owner || !e)
        return;
    // The protection of the circle ends here, which makes a prepared attack the moment when she
    // can be hurt.
    if (auto* life = dynamic_cast<cWithLifeEntity*>(e))
        life->SetInvulnerable(false);
    CallHook("Witch.UpdateScorer", false);
    const V3D at = Position();
    V3D angles;
    V3DToAngles(&angles, at - owner->pivot);
    if (auto* w = dynamic_cast<cWalkCharEntity*>(e))
        w->GetCharObjMove().StartMoveAng(4, 2.0f, at, angles);
    if (eggFlag && owner->engaged) {
        lastLaunch = "ThrowEgg";
        Play(e, lastLaunch, false);
        // The control's mark is used up by one throw, while the witch's eggMode stays set so that
        // OnAfterHit can repeat it.
        eggFlag = false;
        return;
    }
    owner->engaged = true;
    bool scream = false;
    // The first three launches are fixed: crows, crows, scream. The counter then stays at 3 and
    // each later launch is a scream with a chance of one in five.
    if (attackCount < 3) {
        scream = attackCount == 2;
        ++attackCount;
    } else {
        scream = Rand() % 5 == 4;
    }
    lastLaunch = scream ? "ScreamInit" : "AttackCrow";
    Play(e, lastLaunch, false);
    if (scream)
        cAITeamManager::GetInstance()->RestoreAttackers();
}

V3D cAIWitchSteerCtrl::SteerKamikazeApproach(float step) {
    (void)step;
    maxSpeed = 2500.0f;
    radius = 200.0f;
    mass = 0.5f;
    if (!owner)
        return V3D();
    // 40000 is 200 squared. The dive begins on the next step, as this one still returns the force
    // towards the pivot.
    const bool near = PivotDistanceSq() < 40000.0f;
    const V3D force = GetSteeringHelper()->SteerSeek(*this, owner->pivot);
    if (near)
        subMode = SUB_DIVE;
    return force;
}

V3D cAIWitchSteerCtrl::SteerKamikazeDive(float step) {
    (void)step;
    maxSpeed = 2000.0f;
    radius = 200.0f;
    mass = 0.5f;
    if (!owner)
        return V3D();
    const float d2 = PivotDistanceSq();
    const cWalkCharEntity* w = dynamic_cast<const cWalkCharEntity*>(GetMovedEntity());
    const float yaw = WrapAngle(w ? w->GetViewAng().y : 0.0f);
    // The target lies 2000 units ahead along her view and moves with her, so she flies on past the
    // pivot instead of turning back to it. At yaw 0 it is 2000 units down the z axis.
    const V3D target = Position() - V3D(2000.0f * std::sin(yaw), 0.0f, 2000.0f * std::cos(yaw));
    V3D force = GetSteeringHelper()->SteerSeek(*this, target);
    force.y += 200.0f;
    // The run is over once she has left the action radius on the far side; the attack is counted
    // before the circling mode starts again.
    if (d2 > owner->actionRadius * owner->actionRadius) {
        cAITeamManager::GetInstance()->CountAttack(owner);
        if (owner->CountChildren(-1.0f) > 0)
            CallHook("Witch.RestoreCam", false);
        SetMode(MODE_CIRCLE);
    }
    return force;
}

void cAIWitchSteerCtrl::ApplyVelocity(float step) {
    cEntity* e = GetMovedEntity();
    auto* obj = dynamic_cast<cObjEntity*>(e);
    auto* w = dynamic_cast<cWalkCharEntity*>(e);
    if (!obj || !owner)
        return;
    // While crazy she hangs still and level: the velocity is zeroed and pitch and roll are
    // removed, but the yaw is kept.
    if (owner->bIsCrazy) {
        obj->SetVelocity(V3D());
        obj->SetAngles(V3D(0.0f, obj->GetAngles().y, 0.0f));
        if (w)
            w->SetJustViewAng(V3D(0.0f, w->GetViewAng().y, 0.0f));
        return;
    }
    if (launched) {
        // The timed placement turns her while the attack runs.
        const V3D body = w ? w->GetViewAng() : obj->GetAngles();
        direction = V3D(0.0f, body.y, body.z);
        return;
    }
    obj->SetVelocity(velocity);
    const V3D previous = direction;
    V3D heading = velocity.Normalized();
    // Smooths how she is turned, not how she moves, since the velocity is already set. Adding two
    // unit directions and normalizing gives the one halfway, so a turn of 0.4 radians shows as
    // 0.2; turns up to 0.05 are taken directly.
    if (AngleBetweenV3D(heading, previous) > 0.05f)
        heading = ((heading + previous) * step).Normalized();
    direction = heading;
    // Turns the direction into the model's angles. The quarter turn of 1.57 makes yaw 0 face down
    // the z axis, which is the convention SteerKamikazeDive relies on when it places its target.
    V3D angles(-std::atan2(-heading.y, std::sqrt(heading.x * heading.x + heading.z * heading.z)),
               -std::atan2(heading.z, heading.x) - 1.57f, 0.0f);
    V3DWrapAngles(&angles, angles);
    if (mode == MODE_CIRCLE) {
        // For the first second of circling the pitch follows the line from the pivot instead of
        // the flight direction.
        if (modeClock < 1.0f) {
            V3D fromPivot;
            V3DToAngles(&fromPivot, Position() - owner->pivot);
            angles.x = WrapAngle(fromPivot.x);
        }
        // The roll grows from level by 0.5 radians a second and stops at 0.8, reached after 1.6 s,
        // so she leans into the circle gradually.
        const float bank = std::min(0.5f * modeClock, 0.8f);
        angles.z = side == SIDE_LEFT ? bank : -bank;
    }
    obj->SetAngles(angles);
    if (w)
        w->SetJustViewAng(angles);
}

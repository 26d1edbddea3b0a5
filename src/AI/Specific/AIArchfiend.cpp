/*
 * Runs a boss fight in which timed checks and per-update decisions choose attacks, while script
 * calls launch them. The chosen action name is written to the do-action record and to the chase
 * state; the script then calls back by name to start rain, traps, spheres or reapers. Rain balls,
 * traps and spheres report their end to the boss, and those reports drive the live counts and time
 * stamps that the next choice depends on. Damage past a phase's life threshold clears the arena,
 * protects the boss and schedules the rings; OnCrazyEnd undoes this. Scheduled calls, traps and
 * spheres hold a pointer to the boss, so the destructor has to cut each of those ties.
 */
#include "AI/Specific/AIArchfiend.h"

#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AICharStChase.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIState.h"
#include "AI/Generic/AITeam.h"
#include "AI/Specific/AIArchfiendTrap.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIReaper.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AISwampThing.h"
#include "AI/Specific/AITeamManager.h"
#include "AI/Specific/ArchfiendRing.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
#include "Global/Sched/SchedFunctor.h"
#include "Global/Sched/SchedFunctorManager.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Reapers are added to the team list under this group and later counted, searched and killed
// through it, so all these uses must agree.
constexpr const char* kMeta = "ENEMIES";
constexpr float kPi = 3.1416f;

bool Has(const char* a, const char* part) {
    return EnemyNameContains(a, part);
}
// The mask keeps 15 bits, so both ends can come up: 0 gives 0 and 32767 gives exactly 1.
float Rand01() { return float(Rand() & 0x7FFF) / 32767.0f; }

cAIStatisticsManager* Stats() { return cAIStatisticsManager::GetInstance(); }
// A stamp from an object that goes while the level goes would make the manager again: none then.
void Stamp(const char* name) {
    if (cAIStatisticsManager* stats = cAIStatisticsManager::PeekInstance())
        stats->SetTimeStamp(name);
}
// World time elapsed since the named stamp; the cooldown tests compare it with the tuning values.
float Since(const char* stamp) { return GetWorldTime() - Stats()->GetTimeStamp(stamp); }

// Zero vectors stay zero.
V3D Unit(const V3D& v) {
    const float l = v.Length();
    return l > 0.0f ? v * (1.0f / l) : V3D();
}

// Takes a copy, so the caller's vector keeps its height.
V3D Flat(V3D v) {
    v.y = 0.0f;
    return v;
}

// The facing of a yaw: (0, 0, -1) turned about the vertical.
V3D Facing(float yaw) { return V3D(-std::sin(yaw), 0.0f, -std::cos(yaw)); }

// An entity that is no cObjEntity, or a null one, counts as having zero angles.
V3D AnglesOf(const cEntity* e) {
    const auto* obj = dynamic_cast<const cObjEntity*>(e);
    return obj ? obj->GetAngles() : V3D();
}

// The object angles and a walking character's view angles are set apart, so both must be written
// here to agree. The pitch and roll in the argument are applied too.
void SetFacing(cEntity* e, const V3D& angles) {
    if (auto* obj = dynamic_cast<cObjEntity*>(e))
        obj->SetAngles(angles);
    if (auto* w = dynamic_cast<cWalkCharEntity*>(e))
        w->SetViewAng(angles);
}

// False for a null entity, for one that is no walking character, for one with no action
// controller, and when the controller refuses the action.
bool Play(cEntity* e, const char* action) {
    auto* w = dynamic_cast<cWalkCharEntity*>(e);
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    return ctrl && ctrl->PlayAction(action, true, 1.0f);
}

// StartCrazySequence switches this on for the player and the ring creators switch it off again, so
// a change to one side needs the other.
void IgnoreUser(cEntity* player, bool on) {
    if (auto* w = dynamic_cast<cWalkCharEntity*>(player))
        w->GetControl().SetIgnoreUserControl(on);
}

// A count of the tuning values, 0..64; a bad one logs once and counts 0 or 64.
unsigned VolleySize(const cAIArchfiend* boss, const char* name) {
    // The range is tested before the cast, since turning a NaN or a negative float into an
    // unsigned is undefined. A fraction is cut off: 12.7 counts as 12.
    const float v = boss->GetEnemyParam(name);
    if (std::isfinite(v) && v >= 0.0f && v <= float(cAIArchfiend::kMaxVolley))
        return unsigned(v);
    DebugPrintf("WARNING : %s: \"%s\" %g is outside 0..%d: clamped\n", boss->EntityName(), name, double(v),
                cAIArchfiend::kMaxVolley);
    // With the limit of 64, a value of 200 gives 64, while -3, NaN and infinity give 0.
    return std::isfinite(v) && v > 0.0f ? unsigned(cAIArchfiend::kMaxVolley) : 0u;
}

void CallName(const char* function, const char* name) { EnemyCallScript(function, name); }

} // namespace

// Construction and destruction ------------------------------------------------------------------------

cAIArchfiend::cAIArchfiend(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName), airAttackAction("AttackAir") {
    // The pool size is read once, here. Later loops run to m_rainCount, so a tuning value changed
    // during the fight does not resize the pool.
    m_rainCount = VolleySize(this, "MaxRainBalls");
    // With a count of 0 one slot is still allocated but never filled; the loops bounded by
    // m_rainCount do not reach it.
    m_rainBalls = new CRainBall*[m_rainCount ? m_rainCount : 1];
    for (unsigned i = 0; i < m_rainCount; ++i)
        m_rainBalls[i] = new CRainBall(this);
    // The index is the result of PlayerPowerState: 0 and 1 for the two powers, 2 when neither is
    // in use. Reordering one without the other would pick the wrong decider.
    m_deciders[0] = new CParamFunctor<MAGIC_TYPE&, cAIArchfiend>(this, &cAIArchfiend::DecideDark);
    m_deciders[1] = new CParamFunctor<MAGIC_TYPE&, cAIArchfiend>(this, &cAIArchfiend::DecideLight);
    m_deciders[2] = new CParamFunctor<MAGIC_TYPE&, cAIArchfiend>(this, &cAIArchfiend::DecideRandom);
    bInvulnerableToFairy = true;
    bInvulnerableToBerserkFairy = true;
    // A single space marks a record with no attack chosen; EvaluateAttackChoice compares against
    // exactly this text.
    GetDoActionParams()->action = " ";
    CSchedFunctorManager* sched = CSchedFunctorManager::GetInstance();
    // The tuning value is passed as the interval between checks, not as a rate. Both scheduled
    // calls keep a pointer to this boss.
    sched->AddFunctor(SCHED_FUNCTOR0(cAIArchfiend, CheckMagicPower, this), GetEnemyParam("MagicCheckFrequency"), true,
                      false);
    sched->AddFunctor(SCHED_FUNCTOR0(cAIArchfiend, CameraControlUpdate, this), 0.5f, true, false);
    // Called last to load the first phase's phrases; with phase 0 it leaves the life alone.
    SetCombatPhase(0);
}

cAIArchfiend::~cAIArchfiend() {
    // The balls belong to the boss. The count is zeroed afterwards so that a later loop over the
    // pool does nothing.
    for (unsigned i = 0; i < m_rainCount; ++i)
        delete m_rainBalls[i];
    delete[] m_rainBalls;
    m_rainBalls = nullptr;
    m_rainCount = 0;
    // The traps outlive the boss without calling back.
    for (CArchfiendTrap* t : m_traps)
        t->ClearOwner();
    m_traps.clear();
    // The reapers are killed off only while the level goes on; when the world is clearing, its
    // entities are already being taken down.
    const cWorld* world = GetWorld();
    if (world && !world->IsClearing())
        KillReapers();
    // The spheres are the AI of their own entities, so they are not deleted here; they just lose
    // the pointer through which they would report their end.
    for (cAISwampThing* s : m_spheres)
        s->SetOwner(nullptr);
    m_spheres.clear();
    // Rings belong to the boss and are deleted at once, with no fade, since nobody would be left
    // to finish one.
    for (CArchfiendRing* r : m_rings)
        delete r;
    m_rings.clear();
    // A ring creation or ring clearing may still be pending here and would otherwise run on a
    // destroyed boss.
    EnemyRemoveScheduledCalls(this);
    for (auto*& d : m_deciders) {
        delete d;
        d = nullptr;
    }
}

// The life given by the action class, not the present life. Without a class it is 0, which makes
// every percentage threshold 0 as well.
int cAIArchfiend::FullLife() const {
    const cWalkCharEntity* w = GetWalkChar();
    const cActClass* c = w ? w->GetActClass() : nullptr;
    return c ? c->Life : 0;
}

// Starts from the body position and replaces it only when the node is found and yields a matrix,
// so a model without that node still has a place to throw from.
V3D cAIArchfiend::HandPosition() const {
    cWalkCharEntity* w = GetWalkChar();
    V3D hand = EnemyEntityPosition(w);
    CModeloHandle* model = w ? w->GetModelHandle() : nullptr;
    const int index = model ? model->FindNode("Bip Archfiend L Hand") : -1;
    M4D matrix;
    if (index >= 0 && model->GetNodeMatrix(&matrix, index, nullptr))
        hand = matrix.GetTranslation();
    else if (w)
        DebugPrintf("WARNING : %s: no hand node \"Bip Archfiend L Hand\": it throws from its body\n", EntityName());
    return hand;
}

// Script members and methods -------------------------------------------------------------------------

bool cAIArchfiend::AccessBool(const char* name, bool* value, bool set) {
    // The name is resolved to a field first, so reading and writing share one path. An unknown
    // name or a null value pointer goes on to the base class.
    bool* field = EnemyNameIs(name, "bIsCatcheable")            ? &bIsCatcheable
                  : EnemyNameIs(name, "bRecoverLifeAfterCrazy") ? &bRecoverLifeAfterCrazy
                                                                : nullptr;
    if (!field || !value)
        return cAIEnemy::AccessBool(name, value, set);
    if (set)
        *field = *value;
    else
        *value = *field;
    return true;
}

// The two members differ on writing: MagicPower is stored directly without the script notice that
// SetMagicPower sends, while CombatPhase goes through SetCombatPhase and so changes phrases and
// perhaps life.
bool cAIArchfiend::AccessInt(const char* name, int* value, bool set) {
    if (value && EnemyNameIs(name, "MagicPower")) {
        if (set)
            MagicPower = *value;
        else
            *value = MagicPower;
        return true;
    }
    if (value && EnemyNameIs(name, "CombatPhase")) {
        if (set)
            SetCombatPhase(*value);
        else
            *value = CombatPhase;
        return true;
    }
    return cAIEnemy::AccessInt(name, value, set);
}

int cAIArchfiend::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    // This list is the gate for the chain below, whose last branch has no test of its own. A name
    // added here without a branch would run OnCrazyEnd.
    if (!EnemyNameIsOneOf(name, {"AttackRain", "ClearRings", "TrapAttack", "SphereAttack", "InvokeReapers",
                                 "ForceNearAttack", "ForcedMeleeAttack", "OnPowerCrystalBegin",
                                 "LaunchTrapSpecificAttack", "OnCrazyEnd"}))
        return cAIEnemy::CallFunction(name, args, state);
    // 1 is returned for a known name with no argument collection and 0 once the function has run.
    if (!args)
        return 1;
    if (!cScriptArgs(args).Match(""))
        return cAIEnemy::CallFunction(name, args, state);
    // The script name "ClearRings" leads to FadeRings, which lets the rings fade and then
    // schedules the method called ClearRings to delete them.
    if (EnemyNameIs(name, "AttackRain"))
        AttackRain();
    else if (EnemyNameIs(name, "ClearRings"))
        FadeRings();
    else if (EnemyNameIs(name, "TrapAttack"))
        TrapAttack();
    else if (EnemyNameIs(name, "SphereAttack"))
        SphereAttack();
    else if (EnemyNameIs(name, "InvokeReapers"))
        InvokeReapers();
    else if (EnemyNameIs(name, "ForceNearAttack") || EnemyNameIs(name, "ForcedMeleeAttack"))
        ChooseAttack();
    else if (EnemyNameIs(name, "OnPowerCrystalBegin")) {
        // Traps and rain are ended here; spheres, rings and reapers are left as they are.
        ClearTraps();
        for (unsigned i = 0; i < m_rainCount; ++i)
            m_rainBalls[i]->TurnOff();
    } else if (EnemyNameIs(name, "LaunchTrapSpecificAttack"))
        LaunchTrapSpecificAttack();
    else
        OnCrazyEnd();
    return 0;
}

// Activation, chase and state factory -----------------------------------------------------------------

bool cAIArchfiend::OnActivate() {
    // The running voice is cut before the base class is asked, so it stops even when the
    // activation is then refused.
    EnemyCallScript("TeamTalk.AbortInGameVoice", nullptr);
    if (!cAIEnemy::OnActivate())
        return false;
    // An activation that already led into an attack must not be replaced by a chase.
    if (!bIsAttacking)
        StartChase();
    SetBossName(EntityName());
    return true;
}

bool cAIArchfiend::StartChase() {
    if (!cAIEnemy::StartChase())
        return false;
    cEntity* target = GetTargetEntity();
    if (!target)
        return false;
    stChaseParams p;
    // The second distance is drawn anew for each chase, between 500 and 600.
    p.Set(target, 300.0f, 500.0f + 100.0f * Rand01(), 1.0f, 3.0f, true);
    EnterRequestedState(cAICharStChaseArchfiend::kDesc, &p);
    return true;
}

cAIComponent* cAIArchfiend::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    // The parameters arrive untyped and are read as stChaseParams, so whoever requests this state
    // must pass that type, as StartChase does. A request with no parameters is left to the base
    // class.
    if (desc && *desc && parameters && cAICharStChaseArchfiend::IsClassDesc(*desc))
        return new cAICharStChaseArchfiend(GetEntity(), owner, *static_cast<const stChaseParams*>(parameters));
    return cAIEnemy::CreateState(desc, parameters, owner);
}

// When the attack state cannot be started attackMode is taken back; left on, it would keep the
// choice of magic and the attack evaluation acting as if an attack were under way.
bool cAIArchfiend::BeginAttackTurn() {
    if (!cAIEnemy::BeginAttackTurn())
        return false;
    if (StartChaseDoAction())
        return true;
    attackMode = false;
    return false;
}

bool cAIArchfiend::CanAttackNow() {
    cAIAttackParamsTable::sEntry* row = cAIAttackParamsTable::GetInstance()->Find(EnemyBehaviourKey(this));
    // Without a table row the wait is -1, which elapsed time exceeds, so the timer never holds the
    // boss back.
    const float wait = row ? row->TimeToWaitUntilNextAttack : -1.0f;
    // forcedFarMode is first set by TryForcedFarAttack, so attacks through this test wait for the
    // opening far attack. They also pause while TrapAttack has the team manager stopped.
    return wait < GetWorldTime() - fLastAttackTimeStamp && !IsSyncBlockWindowOpen() && forcedFarMode &&
           !cAITeamManager::GetInstance()->IsStopped();
}

// A coin toss, not a measurement: two calls in the same update may differ.
bool cAIArchfiend::IsPlayerInAttackRange() { return (Rand() & 1) != 0; }

bool cAIArchfiend::IsChaseTargetInReach(cAIComponent* chaseState) {
    auto* chase = dynamic_cast<cAICharStChase*>(chaseState);
    cEntity* target = chase ? chase->GetTargetEntity() : nullptr;
    const cWalkCharEntity* w = GetWalkChar();
    if (!target || !w || !IsEnabled() || IsAttacking())
        return false;
    // The reach is the boss's own radius, so the target has to be almost touching it, and a
    // running block action rules it out.
    return GetDistanceTo(target) < w->GetRadius() && !Has(GetChannel0Action(), "Block");
}

// True means that the step has been dealt with. The base class goes first, and strafing is tried
// only when it leaves the step open.
bool cAICharStChaseArchfiend::ChaseStep() {
    if (cAICharStChaseEnemy::ChaseStep())
        return true;
    cAIChar* ai = GetAI();
    sWalkCharControl* control = GetControl();
    if (!ai || !control)
        return true;
    sideTimer += ai->GetStep();
    // Each time the period runs out a new side is drawn: half the draws ask for a free side and
    // half choose to stand.
    if (sideTimer > sidePeriod) {
        sideTimer = 0.0f;
        strafeSide = (Rand() & 1) == 0 ? EnemyFreeStrafeSide(ai, strafeSide) : AI_SIDE_NONE;
    }
    if (strafeSide == AI_SIDE_RIGHT || strafeSide == AI_SIDE_LEFT) {
        if (EnemyTryStrafe(this, strafeSide, 200.0f))
            return true;
        strafeSide = AI_SIDE_NONE;
        // After a failed strafe the timer starts at 0.5 to 1 instead of 0, which brings the next
        // draw forward by that much.
        sideTimer = RandRange(0.5f, 1.0f);
    }
    // Reached when no strafe is running; a value left from an earlier one would otherwise stay in
    // the control.
    control->Str = 0.0f;
    return true;
}

// Magic and camera ---------------------------------------------------------------------------------------

int cAIArchfiend::PlayerPowerState() {
    // The result indexes m_deciders. The dark power is tested first and wins if both variables are
    // 1; the default of -1 counts as not in use.
    if (AIGvarInt("ScorerDarkPowerUse", -1) == 1)
        return 0;
    if (AIGvarInt("ScorerLightPowerUse", -1) == 1)
        return 1;
    return 2;
}

bool cAIArchfiend::PlayerActionHasCombo() const { return Has(EnemyChannel0(GetPlayerEntity()), "Combo"); }

// Gives 1 only while the boss is in attack mode and the player's action is no combo, otherwise 0.
// DecideLight has the same cases with the numbers swapped.
void cAIArchfiend::DecideDark(MAGIC_TYPE& magic) { magic = PlayerActionHasCombo() ? 0 : attackMode ? 1 : 0; }
void cAIArchfiend::DecideLight(MAGIC_TYPE& magic) { magic = PlayerActionHasCombo() ? 1 : attackMode ? 0 : 1; }
void cAIArchfiend::DecideRandom(MAGIC_TYPE& magic) { magic = Rand() & 1; }

cAIArchfiend::MAGIC_TYPE cAIArchfiend::DecideMagic(int state) {
    // The answer for a state outside 0..2, and what a decider finds in the variable before writing
    // its own.
    MAGIC_TYPE magic = MAGIC_NEUTRAL;
    if (state >= 0 && state < 3 && m_deciders[state])
        m_deciders[state]->Call(magic);
    return magic;
}

void cAIArchfiend::CheckMagicPower() {
    if (!IsEnabled())
        return;
    // Tested before the current action, so a crazy boss turns neutral even in the middle of an
    // attack.
    if (bIsCrazy) {
        SetMagicPower(MAGIC_NEUTRAL);
        return;
    }
    // The magic is frozen while one of these actions plays, so it does not switch halfway through
    // a blow or a block; the next check tries again.
    const char* a = GetChannel0Action();
    if (Has(a, "Attack") || Has(a, "Invoke") || Has(a, "Block"))
        return;
    SetMagicPower(DecideMagic(PlayerPowerState()));
}

void cAIArchfiend::SetMagicPower(MAGIC_TYPE magic) {
    // The script hears of changes only, so the repeated checks stay silent while the answer is the
    // same.
    if (magic != MagicPower) {
        cPy_Function f;
        if (f.SetFunc("Archfiend.OnChangeMagic")) {
            f.PushInt(magic);
            f.PushString(EntityName());
            f.Call(true);
        }
    }
    // Stored after the call: a script that reads MagicPower from inside the notice still sees the
    // previous value.
    MagicPower = magic;
}

void cAIArchfiend::CameraControlUpdate() {
    // The mode is remembered so that a script hook is called on a change of camera, not on each
    // update. Rain or live traps hold the special camera through the empty branch below, and rings
    // block the two later ones.
    const bool busy = liveRainBalls > 0 || !m_traps.empty() || !m_rings.empty() ||
                      GetDoActionParams()->action == "AttackWave";
    if (busy && cameraMode != CAM_SPECIAL) {
        cameraMode = CAM_SPECIAL;
        EnemyCallScript("MapInit.OnSpecialAttackCam", nullptr);
    } else if (liveRainBalls > 0 || !m_traps.empty()) {
    } else if (m_rings.empty() && liveSpheres > 0 && cameraMode != CAM_SPHERES) {
        cameraMode = CAM_SPHERES;
        EnemyCallScript("MapInit.OnFlyingSpheresCam", nullptr);
    } else if (m_rings.empty() && liveSpheres == 0 && cameraMode != CAM_MELEE) {
        cameraMode = CAM_MELEE;
        EnemyCallScript("MapInit.OnMeleeCam", nullptr);
    }
}

// Phases and thresholds ---------------------------------------------------------------------------------

void cAIArchfiend::SetCombatPhase(int phase) {
    CombatPhase = phase;
    cWalkCharEntity* w = GetWalkChar();
    // A phase set from outside, with the boss not in crazy state 0, also puts the life where the
    // first threshold would have left it: 40 percent of a full life of 1000 gives 400.
    if (phase == 1 && iCrazyState != 0 && w)
        w->SetLife(int(GetEnemyParam("Phase1CrazyLifeThreshold") * float(FullLife()) * 0.01f));
    // The old phase's phrases go first so that the lists do not mix. Phases other than 0 and 1 end
    // up with none; taunts 7 and 12a to 12c are kept for StartCrazySequence.
    ClearPhrases();
    char name[32];
    if (phase == 0)
        for (int i = 1; i <= 6; ++i) {
            std::snprintf(name, sizeof(name), "Archfiend_Taunt_%d", i);
            AddPhrase(name);
        }
    else if (phase == 1)
        for (int i = 8; i <= 11; ++i) {
            std::snprintf(name, sizeof(name), "Archfiend_Taunt_%d", i);
            AddPhrase(name);
        }
}

void cAIArchfiend::OnDamage(int damage, const char* attacker) {
    // The base class goes first, so the life compared below is the one left after its handling of
    // the blow.
    cAIEnemy::OnDamage(damage, attacker);
    cWalkCharEntity* w = GetWalkChar();
    if (!w || (CombatPhase != 0 && CombatPhase != 1))
        return;
    // The tuning value is a percentage of the full life: 30 with a full life of 2000 puts the
    // threshold at 600.
    const float t = GetEnemyParam(CombatPhase == 0 ? "Phase1CrazyLifeThreshold" : "Phase2CrazyLifeThreshold") *
                    float(FullLife()) * 0.01f;
    // The test is strict, so a life exactly at the threshold does not trigger. Once
    // SetSpecialState has set iCrazyState to 0, further hits cannot start the sequence again.
    if (float(w->GetLife()) < t && iCrazyState != 0) {
        // The life is raised to the threshold even while protected.
        const bool kept = w->IsInvulnerable();
        w->SetInvulnerable(false);
        w->SetLife(int(t));
        w->SetInvulnerable(kept);
        if (CombatPhase == 0)
            StartPhase1Crazy();
        else
            StartPhase2Crazy();
    }
}

void cAIArchfiend::StartPhase1Crazy() { StartCrazySequence(1); }
void cAIArchfiend::StartPhase2Crazy() { StartCrazySequence(2); }

void cAIArchfiend::StartCrazySequence(int which) {
    cEntity* player = GetPlayerEntity();
    cWalkCharEntity* w = GetWalkChar();
    if (!player || !w)
        return;
    // What is left of earlier attacks is removed before the two are moved, so neither is set down
    // among live traps or rain.
    ClearTraps();
    KillReapers();
    for (unsigned i = 0; i < m_rainCount; ++i)
        m_rainBalls[i]->TurnOff();
    // Both protections are set here and both are lifted in OnCrazyEnd.
    SetBossInvulnerable(1);
    w->SetInvulnerable(true);
    SetMagicPower(MAGIC_NEUTRAL);
    const V3D at = EnemyEntityPosition(w), playerAt = EnemyEntityPosition(player);
    // Points from the boss through the origin. A boss at x 600, z 0 gives (-1, 0, 0), so it lands
    // at x -1200 and the player at x 1200: opposite sides, 2400 apart, each keeping its own
    // height.
    const V3D d = Unit(V3D(-at.x, 0.0f, -at.z));
    w->SetPosition(V3D(d.x * 1200.0f, at.y, d.z * 1200.0f));
    V3D bossAngles = AnglesOf(player);
    // Half a turn from the player's yaw, so the two end up facing opposite ways.
    bossAngles.y -= kPi;
    SetFacing(w, bossAngles);
    player->SetPosition(V3D(-d.x * 1200.0f, playerAt.y, -d.z * 1200.0f));
    V3D playerAngles = bossAngles;
    playerAngles.y -= kPi;
    SetFacing(player, playerAngles);
    // Kind 0 is the one that SetSpecialState handles itself; the time comes from the tuning value
    // of the phase.
    StartSpecialStateFor(GetEnemyParam(which == 1 ? "Phase1CrazyTime" : "Phase2CrazyTime"), 0);
    static const char* const kTwelve[] = {"Archfiend_Taunt_12a", "Archfiend_Taunt_12b", "Archfiend_Taunt_12c"};
    EnemyCallScript("AIEnemy.Say", which == 1 ? "Archfiend_Taunt_7" : kTwelve[Rand() % 3]);
    // The rings come 1.5 after the move. That same call gives the player control again and makes
    // the boss catchable.
    CSchedFunctorManager::GetInstance()->AddFunctor(which == 1
                                                        ? SCHED_FUNCTOR0(cAIArchfiend, CreatePhase1Rings, this)
                                                        : SCHED_FUNCTOR0(cAIArchfiend, CreatePhase2Rings, this),
                                                    1.5f, false, false);
    // Input is ignored only for the pause before the rings; the ring call scheduled above ends it.
    IgnoreUser(player, true);
}

const char* cAIArchfiend::SpecialStateStartName(int kind) {
    return kind == 0 || kind == 1 || kind == 2 ? CrazyStartName() : cAIEnemy::SpecialStateStartName(kind);
}

void cAIArchfiend::SetSpecialState(bool on, int kind) {
    cWalkCharEntity* w = GetWalkChar();
    // Only the switching on of kind 0 is handled here. Switching off, other kinds and a missing
    // character go to the base class.
    if (!on || kind != 0 || !w) {
        cAIEnemy::SetSpecialState(on, kind);
        return;
    }
    if (!CanGoCrazy(kind))
        return;
    // Already in this state: the time starts over, but the action, the clock speed and the switch
    // notice are not repeated.
    if (bIsCrazy && iCrazyState == 0) {
        specialElapsed = 0.0f;
        return;
    }
    bIsCrazy = true;
    // This value is what OnDamage looks at, so from here on the life thresholds are disarmed.
    iCrazyState = 0;
    Play(w, CrazyStartName());
    // The speed falls between 0.7 and 1.3, so the action does not run at the same pace each time.
    w->GetClock().SetSpeed(0.7f + RandRange(0.0f, 0.6f));
    w->CallOnCrazySwitch(true, 0);
    specialElapsed = 0.0f;
}

void cAIArchfiend::CreatePhase1Rings() {
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return;
    V3D centre = EnemyEntityPosition(w);
    // Lowers the centre from the body position by the body height, which brings the rings down to
    // the feet.
    centre.y -= w->GetBodyHeight();
    bool dark = (Rand() & 1) != 0;
    // The rings share one centre and lie 300 apart: 500, 800, 1100 and so on. The first colour is
    // random and then alternates, so neighbours differ.
    float radius = 500.0f;
    for (int i = 0; i < phase1RingCount; ++i) {
        m_rings.push_back(new CArchfiendRing(this, centre, radius, dark, 0, V3D(), false));
        radius += 300.0f;
        dark = !dark;
    }
    // Set only now, so the boss cannot be caught during the pause before the rings.
    bIsCatcheable = true;
    IgnoreUser(GetPlayerEntity(), false);
}

void cAIArchfiend::CreatePhase2Rings() {
    cWalkCharEntity* w = GetWalkChar();
    cEntity* player = GetPlayerEntity();
    if (w && player) {
        bool dark = (Rand() & 1) != 0, direction = (Rand() & 1) != 0;
        float radius = 1000.0f;
        // The first three rings are laid about the boss and the last two about the player, with
        // radii from 1000 to 1400. Colour and direction both alternate from a random start.
        for (int i = 0; i < 5; ++i) {
            const cEntity* about = i < 3 ? static_cast<const cEntity*>(w) : player;
            V3D centre = EnemyEntityPosition(about);
            if (const auto* wc = dynamic_cast<const cWalkCharEntity*>(about))
                centre.y -= wc->GetBodyHeight();
            // The draws are apart, z first: as arguments their order would be the compiler's.
            const float uz = RandRange(-1.0f, 1.0f);
            const V3D u = Unit(V3D(RandRange(-1.0f, 1.0f), 0.0f, uz));
            const float h = RandRange(-100.0f, 100.0f);
            // The ring is set off from its centre in a random flat direction: 300 to 500 away for
            // the first, whose radius is 1000, and 460 to 660 for the last, whose radius is 1400.
            const V3D at = centre + u * (0.4f * radius + h);
            m_rings.push_back(new CArchfiendRing(this, at, radius, dark, 1, centre, direction));
            radius += 100.0f;
            dark = !dark;
            direction = !direction;
        }
    }
    // Outside the test above, so the player gets control back even when no ring could be made.
    bIsCatcheable = true;
    IgnoreUser(player, false);
}

void cAIArchfiend::FadeRings() {
    for (CArchfiendRing* r : m_rings)
        r->FadeInit(1.0f);
    // The delay equals the fade time passed above; a shorter one would delete the rings while
    // still visible.
    CSchedFunctorManager::GetInstance()->AddFunctor(SCHED_FUNCTOR0(cAIArchfiend, ClearRings, this), 1.0f, false,
                                                    false);
}

void cAIArchfiend::ClearRings() {
    // The member list is emptied before the deletes, so anything that looks at m_rings meanwhile
    // finds no half-deleted ring.
    std::vector<CArchfiendRing*> rings;
    rings.swap(m_rings);
    for (CArchfiendRing* r : rings)
        delete r;
}

void cAIArchfiend::OnCrazyEnd() {
    SetBossInvulnerable(0);
    cWalkCharEntity* w = GetWalkChar();
    if (w)
        w->SetInvulnerable(false);
    FadeRings();
    // The life is raised and never lowered: with 50 percent of 1000 a boss at 300 goes to 500,
    // while one at 600 stays there.
    if (bRecoverLifeAfterCrazy && w) {
        const float p = GetEnemyParam(CombatPhase == 1 ? "Phase2RestorePercent" : "Phase1RestorePercent");
        w->SetLife(std::max(w->GetLife(), int(p * float(FullLife()) * 0.01f)));
    }
    // The flag works once: a script that clears it skips the recovery for this end alone, and the
    // next one recovers again.
    bRecoverLifeAfterCrazy = true;
    // Picks the magic at once instead of leaving it neutral until the next scheduled check.
    CheckMagicPower();
}

// The attack choice ---------------------------------------------------------------------------------------

bool cAIArchfiend::CanSpecialAttack() {
    // The stamp is set when the last rain ball or the last trap is gone, so the rest counts from
    // the end of a special, not from its launch.
    const bool timeOk = Since("LastSpecialAttack") > GetEnemyParam("TimeBetweenSpecial");
    if (CombatPhase == 0)
        return m_traps.empty() && timeOk;
    if (CombatPhase == 1)
        return liveRainBalls == 0 && m_traps.empty() && timeOk;
    // Phases other than 0 and 1 have neither a rest time nor a limit on what is still live.
    return true;
}

bool cAIArchfiend::CanSphereAttack() {
    // The live count bars a second volley while one is flying; the stamp is set when its last
    // sphere ends.
    return liveSpheres == 0 && Since("LastSphereAttack") > GetEnemyParam("TimeBetweenSpheres") && CombatPhase == 1;
}

bool cAIArchfiend::CanInvokeReapers() {
    cAITeamList* teams = cAITeamList::Exists() ? cAITeamList::GetInstance() : nullptr;
    // One listed reaper of either colour is enough to refuse. The list is asked for only if it
    // exists, so the question does not create it.
    if (teams && (teams->CountMembersByBehaviour(kMeta, "RedReaper", false) > 0 ||
                  teams->CountMembersByBehaviour(kMeta, "BlueReaper", false) > 0))
        return false;
    return Since("LastReapersAttack") > GetEnemyParam("TimeBetweenReapers");
}

bool cAIArchfiend::WantsFarAttack() {
    cEntity* player = GetPlayerEntity();
    if (!player)
        return false;
    // The squared distance saves a root: 490000 is 700 times 700.
    const bool far = EnemyDistanceSq(GetEntity(), player) > 490000.0f;
    if (CombatPhase == 0)
        return CanSpecialAttack() || CanInvokeReapers() || far;
    if (CombatPhase == 1)
        return CanSpecialAttack() || CanSphereAttack() || CanInvokeReapers() || far;
    return false;
}

// Decides whether a new attack is needed and whether it is a near or a far one; the attack itself
// is picked by ChooseAttack or ChooseAttackAgainstCover.
void cAIArchfiend::EvaluateAttackChoice() {
    decisionPending = false;
    sEnemyDoActionParams* record = GetDoActionParams();
    // In attack mode a recorded action stands until it has been used. If the chase state has not
    // started the record is wiped, which opens the way for a new choice.
    if (attackMode) {
        auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15));
        if (chase && !chase->HasStarted())
            record->action = " ";
        if (!(record->action == " "))
            return;
    }
    const char* a = GetChannel0Action();
    if (EnemyNameIsOneOf(a, {"Attack", "Attack0", "Attack1", "Attack2", "Attack3", "AttackRain", "AttackTrap"}) ||
        (airAttackAction.c_str() && EnemyNameIs(a, airAttackAction.c_str())))
        return;
    decisionPending = true;
    // The flag carries the near or far decision here: it is the reverse of WantsFarAttack and
    // involves no test of cover.
    playerNotCovering = !WantsFarAttack();
}

bool cAIArchfiend::SetAttack(const char* action, float maximum) {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    // The choice is written twice, to the boss's own record and to the chase state's parameters.
    // Without a state the result is false, but the own record already holds the new action.
    sEnemyDoActionParams* own = GetDoActionParams();
    own->minDistance = 0.0f;
    own->distance = maximum;
    own->action = action;
    own->flag = 0;
    if (!state)
        return false;
    stChaseDoActionParams record;
    state->GetParams(&record);
    sEnemyAttackRow row;
    row.action = action;
    row.minimum = 0.0f;
    row.maximum = maximum;
    row.setVertical = false;
    row.setApproach = false;
    EnemyAttackRow(&record, row);
    return EnemyApplyRecord(this, state, record);
}

void cAIArchfiend::ChooseAttack() {
    if (!EnemyChaseDoAction(this))
        return;
    static const char* const kMelee[] = {"Attack", "Attack0", "Attack1", "Attack2", "Attack3"};
    // The draw avoids a repeat under the behaviour key, which TryMeleeAttack uses as well. The
    // bounds test below guards the table against a result outside it.
    const int k = RandomNoRepeat(0, 5, EnemyBehaviourKey(this));
    if (k >= 0 && k < 5)
        SetAttack(kMelee[k], 200.0f);
}

void cAIArchfiend::ChooseAttackAgainstCover() {
    if (!EnemyChaseDoAction(this))
        return;
    // While the specials rest the wave fills in, so a far decision still leads to an attack.
    if (!CanSpecialAttack()) {
        SetAttack("AttackWave", 1500.0f);
        return;
    }
    // A draw of two covers rain and trap; the third entry is added only when reapers may be
    // called.
    const int n = CanInvokeReapers() ? 3 : 2;
    int k = RandomNoRepeat(0, n, EnemyBehaviourKey(this));
    // The rain waits for the second phase.
    if (CombatPhase == 0 && k == 0)
        k = 1 + (Rand() & 1);
    // The order is part of the logic: index 0 must stay the rain, which the first phase swaps out,
    // and index 2 the reapers.
    static const char* const kSpecial[] = {"AttackRain", "AttackTrap", "InvokeReapers"};
    // A maximum of 1e8 lets these start from practically any distance.
    if (k >= 0 && k < 3)
        SetAttack(kSpecial[k], 1e8f);
}

// Per update: the forced far attack, the melee trigger and the rain ---------------------------------------

void cAIArchfiend::StepAndUpdate(float step) {
    // The far attack comes first, and the melee is tried only in an update where the far one did
    // nothing.
    cAIEnemy::StepAndUpdate(step);
    // A boss whose AI is off takes no decisions; its balls still fall.
    if (IsEnabled() && !TryForcedFarAttack())
        TryMeleeAttack();
    for (unsigned i = 0; i < m_rainCount; ++i)
        m_rainBalls[i]->Update(step);
}

bool cAIArchfiend::TryForcedFarAttack() {
    const float t0 = Stats()->GetTimeStamp("LastForcedSpecialAttack");
    const float now = GetWorldTime();
    // Until the first far attack has been made the timer is not consulted. After that the interval
    // must have passed and the boss must not be crazy.
    if (forcedFarMode && !(now - t0 > GetEnemyParam("ForcedFarAttackFrequency") && !bIsCrazy))
        return false;
    cWalkCharEntity* w = GetWalkChar();
    cEntity* player = GetPlayerEntity();
    if (!w)
        return false;
    const V3D at = EnemyEntityPosition(w);
    // A point 500 behind the boss. If the trace to it finds nothing and the player is within 1000
    // (1000000 squared), the boss backs off instead of attacking.
    const V3D behind = at - Facing(AnglesOf(w).y) * 500.0f;
    V3D hit;
    if (!AILineCheckForEntity(w, at, behind, &hit, nullptr) && player &&
        EnemyDistanceSq(w, player) < 1000000.0f) {
        if (forcedFarMode && (IsAttacking() || now - t0 <= 5.0f))
            return false;
        // The stamp is left alone, so the far attack stays due and follows once the player is
        // farther off or the way back is blocked. Returning true keeps the melee out of this
        // update.
        Play(w, "DodgeBackTakeDistance");
        return true;
    }
    if (IsAttacking())
        return false;
    Stats()->SetTimeStamp("LastForcedSpecialAttack");
    // This also opens CanAttackNow and TryMeleeAttack, which both refuse while the flag is off.
    forcedFarMode = true;
    ChooseAttackAgainstCover();
    return true;
}

bool cAIArchfiend::TryMeleeAttack() {
    cAITeamManager* teams = cAITeamManager::GetInstance();
    cEntity* player = GetPlayerEntity();
    // 250000 is 500 squared. The comparison is negated, so a distance that is not a number refuses
    // the attack too.
    if (!forcedFarMode || teams->IsStopped() || !player || !(EnemyDistanceSq(GetEntity(), player) < 250000.0f) ||
        IsAttacking() || bIsCrazy)
        return false;
    const char* a = GetChannel0Action();
    if (Has(a, "Attack") || Has(a, "Invoke"))
        return false;
    static const char* const kMelee[] = {"Attack", "Attack0", "Attack1", "Attack2", "Attack3"};
    const int k = RandomNoRepeat(0, 5, EnemyBehaviourKey(this));
    sEnemyDoActionParams* own = GetDoActionParams();
    if (k >= 0 && k < 5) {
        own->minDistance = 0.0f;
        // Unlike SetAttack, which gives melee a maximum of 200, this leaves the distance
        // practically open; the trigger above has already checked it.
        own->distance = 200000.0f;
        own->action = kMelee[k];
        own->flag = 0;
    }
    // Set before the state is requested so that EvaluateAttackChoice keeps the action just
    // written.
    attackMode = true;
    teams->AddAttacker(this);
    // The attack turn is made from the record as it now stands.
    cEntity* target = GetTargetEntity();
    if (!target)
        return false;
    stChaseDoActionParams p;
    // A recorded turn value of 0 or less is replaced by the default turn.
    p.Set(target, own->minDistance, own->distance, own->minDistance, own->distance, own->value1,
          own->value2 > 0.0f ? own->value2 : kChaseDoActionTurn, own->action.c_str(), own->flag != 0, own->angle,
          own->mode, own->action2.c_str(), false, 0.0f, 0.0f);
    return EnterRequestedState("CHASE DO ACTION ENT ENEMY CHAR STATE", &p);
}

// Defence -----------------------------------------------------------------------------------------------------

bool cAIArchfiend::Dodge(int sector, float time, int dodgeValue) {
    (void)time;
    // A dodge already under way is not restarted; the caller is told that no new one began.
    if (EnemyNameIsOneOf(GetChannel0Action(), {"DodgeBack", "DodgeLeft", "DodgeRight"}))
        return false;
    // The side is picked by MoveForHitReaction with a distance of 300; any other answer means no
    // dodge.
    switch (MoveForHitReaction(300.0f, sector, dodgeValue)) {
    case AI_SIDE_RIGHT: return Play(GetEntity(), "DodgeRight");
    case AI_SIDE_LEFT: return Play(GetEntity(), "DodgeLeft");
    case AI_SIDE_BACK: return Play(GetEntity(), "DodgeBack");
    default: return false;
    }
}

bool cAIArchfiend::DodgeAttack(int sector, float time, int dodgeValue) {
    (void)time;
    // A move to the back plays "DodgeUpAttack", so that is the name to watch for here.
    if (EnemyNameIsOneOf(GetChannel0Action(), {"DodgeUpAttack", "DodgeLeftAttack", "DodgeRightAttack"}))
        return false;
    switch (MoveForHitReaction(300.0f, sector, dodgeValue)) {
    case AI_SIDE_RIGHT: return Play(GetEntity(), "DodgeRightAttack");
    case AI_SIDE_LEFT: return Play(GetEntity(), "DodgeLeftAttack");
    case AI_SIDE_BACK: return Play(GetEntity(), "DodgeUpAttack");
    default: return false;
    }
}

// The specials ------------------------------------------------------------------------------------------------

void cAIArchfiend::AttackRain() {
    if (!GetPlayerEntity())
        return;
    // Half the balls form an outer ring and half an inner one at the same angles. With 9 balls h
    // is 4 and the step a quarter turn: 0 to 3 fly outside, 4 to 7 inside, and 8 falls over the
    // centre.
    const unsigned n = m_rainCount, h = n / 2;
    // Fewer than two balls make no ring of them.
    const float step = h > 0 ? 6.2831855f / float(h) : 0.0f;
    // The rings are centred above the world origin, not above the boss or the player.
    const V3D a(0.0f, 4000.0f, 0.0f);
    for (unsigned i = 0; i < h; ++i) {
        const float angle = float(i) * step;
        const V3D dir(std::cos(angle), 0.0f, std::sin(angle));
        // The outer ring lies 1300 to 1800 out and the inner one 500 to 900, so the two never
        // overlap. Each ball draws its own delay between 1 and 4.
        const float r1 = 1300.0f + 500.0f * Rand01();
        // Counted before the launch: a ball that reported its end at once would be ignored by
        // OnRainBallDone if the count were still 0.
        ++liveRainBalls;
        m_rainBalls[i]->Launch(a + dir * r1, 1.0f + 3.0f * Rand01());
        const float r2 = 500.0f + 400.0f * Rand01();
        ++liveRainBalls;
        m_rainBalls[h + i]->Launch(a + dir * r2, 1.0f + 3.0f * Rand01());
    }
    if (n % 2 == 1) {
        ++liveRainBalls;
        m_rainBalls[n - 1]->Launch(a, 1.0f + 3.0f * Rand01());
    }
    // Merging needs the floor points and delays of the whole volley, and it has to precede the
    // notices so that these go out with the final colours.
    MergeRainBalls();
    for (unsigned i = 0; i < n; ++i)
        m_rainBalls[i]->NotifyCreated();
}

void cAIArchfiend::MergeRainBalls() {
    const float reach = GetEnemyParam("RainBallRadius");
    for (unsigned i = 0; i < m_rainCount; ++i)
        for (unsigned j = 0; j < m_rainCount; ++j) {
            CRainBall* bi = m_rainBalls[i];
            CRainBall* bj = m_rainBalls[j];
            // Two balls meet when their floor points are nearer than the reach. Inactive balls are
            // passed over, so one already turned off no longer affects its neighbours.
            if (!((bi->floorPoint - bj->floorPoint).Length() < reach) || bj->delay - bi->delay > 0.5f ||
                !bi->active || !bj->active)
                continue;
            // Balls of two colours on one spot: a fresh one takes the other's colour, two old ones become one.
            if (bi->DarkRain != bj->DarkRain) {
                if (bj->fresh)
                    bj->DarkRain = bi->DarkRain;
                else if (!bi->fresh)
                    bj->TurnOff();
                else
                    bi->DarkRain = bj->DarkRain;
            }
            // Once matched neither is fresh. A later clash of colours then turns a ball off
            // instead of recolouring it, which would undo the match made here.
            bi->fresh = bj->fresh = false;
        }
}

void cAIArchfiend::OnRainBallDone() {
    // Surplus reports are dropped, so the count cannot go below zero.
    if (liveRainBalls <= 0)
        return;
    if (--liveRainBalls == 0)
        Stamp("LastSpecialAttack");
}

CArchfiendTrap* cAIArchfiend::CreateTrap(const V3D& start, const V3D& direction, float length) {
    cWorld* world = GetWorld();
    auto* trap = world ? dynamic_cast<CArchfiendTrap*>(
                             world->CreateEntity("Trap", start.x, start.y, start.z, EntityType::ArchfiendTrap))
                       : nullptr;
    if (!trap) {
        DebugPrintf("WARNING : %s: no trap made (the trap's entity class is not installed)\n", EntityName());
        return nullptr;
    }
    // The trap gets its owner and path before it is listed and announced, so the script is told of
    // one already launched. The world owns it; m_traps holds plain pointers until OnTrapDestroyed.
    trap->Launch(this, start, direction, length);
    m_traps.push_back(trap);
    CallName("Archfiend.OnCreateArchfiendTrap", trap->GetName());
    return trap;
}

void cAIArchfiend::OnTrapDestroyed(CArchfiendTrap* trap) {
    const auto it = std::find(m_traps.begin(), m_traps.end(), trap);
    // A trap that is not in the list is ignored, so a second report of the same one does not stamp
    // or restore anything again.
    if (it == m_traps.end())
        return;
    m_traps.erase(it);
    if (!m_traps.empty())
        return;
    // Only the last trap gets here: it starts the rest time and lets the attackers go on that
    // TrapAttack had stopped.
    Stamp("LastSpecialAttack");
    if (cAITeamManager* teams = cAITeamManager::PeekInstance())
        if (teams->IsStopped())
            teams->RestoreAttackers();
}

void cAIArchfiend::ClearTraps() {
    // Works on a copy, because a dismissed trap may report back through OnTrapDestroyed, which
    // erases from m_traps.
    const std::vector<CArchfiendTrap*> traps = m_traps;
    for (CArchfiendTrap* t : traps)
        t->Dismiss();
}

void cAIArchfiend::TrapAttack() {
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return;
    const V3D s = HandPosition();
    // The first of five traps runs from the hand towards the world origin; its direction is
    // flattened.
    const V3D toOrigin = V3D() - s;
    CreateTrap(s, Unit(Flat(toOrigin)), toOrigin.Length());
    const float yaw = AnglesOf(w).y;
    for (int k = 0; k < 4; ++k) {
        // The other four aim at points 1200 from the origin, a quarter turn apart from the boss's
        // yaw on. With yaw 0 they are (0, 0, -1200), (1200, 0, 0), (0, 0, 1200) and (-1200, 0, 0).
        const V3D target = Facing(yaw - float(k) * 1.5707964f) * 1200.0f;
        const V3D d = target - s;
        CreateTrap(s, Unit(Flat(d)), d.Length());
    }
    // The attackers stay stopped until the last trap reports its end.
    cAITeamManager::GetInstance()->StopAttackers();
}

void cAIArchfiend::SphereAttack() {
    cWalkCharEntity* w = GetWalkChar();
    cWorld* world = GetWorld();
    if (!w || !world)
        return;
    const V3D s = HandPosition();
    // Drawn once, so all spheres of a volley share a colour.
    const bool dark = (Rand() & 1) != 0;
    cAISwampThing::ResetShared();
    const unsigned n = VolleySize(this, "MaxSpheres");
    for (unsigned i = 0; i < n; ++i) {
        auto* e = dynamic_cast<cWalkCharEntity*>(world->CreateEntity("ArchfiendSphere", s.x, s.y, s.z,
                                                                     EntityType::WalkChar));
        // A failed creation is skipped before the count is raised, so no end is awaited from a
        // sphere that never existed.
        if (!e)
            continue;
        e->SetActClass("SwampThing");
        auto* sphere = new cAISwampThing(e, nullptr, cAISwampThing::kKind);
        bool flag = dark;
        sphere->AccessBool("DarkMagic", &flag, true);
        // The owner is the way by which the sphere reports to OnSphereDestroyed, so it is set
        // before the sphere is enabled.
        sphere->SetOwner(this);
        m_spheres.push_back(sphere);
        sphere->SetEnable(true);
        e->SetAIChar(sphere);
        e->SetActive(true);
        ++liveSpheres;
    }
}

void cAIArchfiend::OnSphereDestroyed(cAISwampThing* sphere) {
    // Removed before the count is looked at, so no pointer to a dying sphere stays in the list
    // even when the count is already 0.
    m_spheres.erase(std::remove(m_spheres.begin(), m_spheres.end(), sphere), m_spheres.end());
    if (liveSpheres <= 0)
        return;
    if (--liveSpheres == 0)
        Stamp("LastSphereAttack");
}

void cAIArchfiend::InvokeReapers() {
    cAIAttackParamsTable::GetInstance()->SetParams("Reaper", 10, 1, 1, 1, 1.0f);
    cWorld* world = GetWorld();
    cEntity* player = GetPlayerEntity();
    if (world && player) {
        const V3D around = EnemyEntityPosition(player);
        // Names are kept instead of pointers and looked up again later, so a reaper that has gone
        // by then is simply passed over.
        std::vector<std::string> made;
        for (int i = 0; i < 6; ++i) {
            char name[16];
            std::snprintf(name, sizeof(name), "Reaper%i", i);
            auto* e = dynamic_cast<cWalkCharEntity*>(world->CreateEntity(name, around.x, around.y, around.z,
                                                                         EntityType::WalkChar));
            if (!e)
                continue;
            // Number 2 is red and number 1 blue, the rest are random, so both colours appear as
            // long as these two find a place.
            const bool red = i == 2 ? true : i == 1 ? false : (Rand() & 1) != 0;
            e->SetActClass(red ? "RedReaper" : "BlueReaper");
            auto* reaper = new cAIReaper(e, nullptr, "Reaper");
            reaper->iColor = red ? 2 : 1;
            e->SetAIChar(reaper);
            float a = 6.28f * Rand01();
            bool found = false;
            V3D point;
            // Tries up to 20 points on a circle of 400 about the player, 0.15 radians apart from a
            // random start, which covers a little under half the circle.
            for (int tries = 0; tries < 20 && !found; ++tries, a += 0.15f) {
                point = around + V3D(400.0f * std::sin(a), 0.0f, 400.0f * std::cos(a));
                found = AIIsPointReachable(e, point, nullptr);
            }
            if (!found) {
                // With no reachable point the reaper is dropped before it joins the team list, so
                // fewer than six may come.
                e->Delete();
                continue;
            }
            e->SetPosition(point);
            e->SetActive(true);
            // The reaper stands in place but its AI stays off for now.
            reaper->SetEnable(false);
            // Out of sight until the script's ball reaches it and shows it.
            e->SetNodeVisibleByName("DC_Root", false);
            cAITeamList::GetInstance()->AddMember("reapercrew", kMeta, e->GetName());
            made.push_back(e->GetName());
        }
        // A second pass, so the script is called only after the whole crew has been placed and
        // listed.
        for (const std::string& n : made)
            if (cEntity* e = world->FindEntity(n.c_str())) {
                cPy_Function f;
                if (f.SetFunc("Archfiend.CreateReaperBall")) {
                    f.PushString(EntityName());
                    f.PushObject(e);
                    f.Call(true);
                }
            }
        RestartChase();
        const char* nearest =
            cAITeamList::GetInstance()->GetNearestMemberToPlayer(kMeta, "Reaper", 1e30f, true);
        if (cEntity* e = nearest && *nearest ? world->FindEntity(nearest) : nullptr)
            if (auto* enemy = dynamic_cast<cAIEnemy*>(e->GetAIChar()))
                enemy->RequestAttack();
    }
    // The rest counts from the call, not from the reapers' end, and is stamped even when none was
    // made.
    Stats()->SetTimeStamp("LastReapersAttack");
}

void cAIArchfiend::KillReapers() {
    if (!cAITeamList::Exists())
        return;
    cAIEntityList list;
    cAITeamList::GetInstance()->GetMembersByBehaviour(kMeta, "Reaper", &list, false);
    // The targets are gathered first and killed afterwards, because a death may change the team
    // list being walked.
    std::vector<cWalkCharEntity*> reapers;
    for (cAI* ai : list.ais)
        if (auto* w = dynamic_cast<cWalkCharEntity*>(ai ? ai->GetEntity() : nullptr))
            if (w->GetActClass() && Has(w->GetActClass()->GetName(), "Reaper"))
                reapers.push_back(w);
    list.ais.clear();
    for (cWalkCharEntity* w : reapers) {
        // Protection is lifted first so that it cannot keep the life from being set to 0.
        w->SetInvulnerable(false);
        w->SetLife(0);
    }
}

void cAIArchfiend::LaunchTrapSpecificAttack() {
    cWalkCharEntity* player = dynamic_cast<cWalkCharEntity*>(GetPlayerEntity());
    cWalkCharEntity* w = GetWalkChar();
    if (!player || !w)
        return;
    // Looks for the trap that holds the player. With none the call does nothing, and the other
    // traps stay.
    CArchfiendTrap* holder = nullptr;
    for (CArchfiendTrap* t : m_traps)
        if (t->holdingPlayer)
            holder = t;
    if (!holder)
        return;
    ClearTraps();
    KillReapers();
    V3D trapAt;
    holder->GetPosition(&trapAt);
    const V3D playerAt = EnemyEntityPosition(player);
    // The player is moved onto the trap's spot but keeps its own height.
    player->PlaceAt(V3D(trapAt.x, playerAt.y, trapAt.z));
    const V3D d = Unit(Flat(V3D() - trapAt));
    const cActionMove* more = w->GetActClass() ? w->GetActClass()->FindAction("MoreAttack") : nullptr;
    // The length of the move's own displacement is added to the radius, so the boss starts far
    // enough back to travel into the blow. Without the action it is 0.
    const float l = more ? more->Displacement.Length() : 0.0f;
    const float r = w->GetRadius() > 0.0f ? w->GetRadius() : 150.0f;
    // The boss stands on the origin's side of the trap. With the trap at x 1200, a radius of 150
    // and a move of 250 it is put at x 800.
    w->SetPosition(trapAt + d * (r + l));
    // Taking half a turn off atan2 matches Facing, whose zero yaw looks along -z. The boss thus
    // looks along -d at the player, and the player along d at the boss.
    SetFacing(w, V3D(0.0f, std::atan2(-d.x, -d.z) - kPi, 0.0f));
    SetFacing(player, V3D(0.0f, std::atan2(d.x, d.z) - kPi, 0.0f));
    Play(w, "MoreAttack");
}

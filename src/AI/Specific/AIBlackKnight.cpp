/*
 * Runs a boss fight in phases that the scripts set through ActualPhaseWhip; the phase selects the
 * armour parameters, the number of bugs allowed and the crazy animations. When the life falls
 * below the phase's threshold, OnDamage makes the knight invulnerable and starts the crazy state,
 * and RestAfterCrazy or RecoverFromCatch, both called from script, end it and set his life. In
 * between, EvaluateAttackChoice decides whether a new action is due and ChooseNextAction picks a
 * bug attack or an attack with its range of distances. The chase class at the end moves him
 * sideways or lets him stand in a relaxed pose while he waits.
 */
#include "AI/Specific/AIBlackKnight.h"

#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AICharStChase.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIRagDollBugs.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
#include "Global/Sched/SchedFunctor.h"
#include "Global/Sched/SchedFunctorManager.h"
#include "Global/Script/ScriptHooks.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

void Play(cEntity* e, const char* action, bool force) {
    if (cActCtrl* ctrl = GetEntityActCtrl(e))
        ctrl->PlayAction(action, force, 1.0f);
}

void Window(stChaseDoActionParams* record, const char* action, float minimum, float maximum) {
    record->sAction = action;
    // Both pairs of limits get the same window, so a record reused from an earlier attack keeps
    // none of its old distances.
    record->fMinDist = record->fActMinDist = minimum;
    record->fMaxDist = record->fActMaxDist = maximum;
    record->bActionStopped = false;
}

} // namespace

cAIBlackKnight::cAIBlackKnight(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName), lastFarAttack(GetWorldTime()) {
    // A single space means that no action is chosen; EvaluateAttackChoice tests for exactly this
    // value.
    GetDoActionParams()->action = " ";
    bInvulnerableToFairy = true;
    bInvulnerableToBerserkFairy = false;
    attackBackRange = 640000.0f;
    attackBackChance = GetEnemyParam("AttackBackProb");
    attackBackPeriod = GetEnemyParam("AttackBackFreq");
    extraAttackAction = "AttackAir";
    // The scheduled call keeps this pointer, so it would run on a destroyed knight if the
    // destructor didn't remove it.
    CSchedFunctorManager::GetInstance()->AddFunctor(SCHED_FUNCTOR0(cAIBlackKnight, CameraControlUpdate, this), 1.0f,
                                                    true, false);
}

// The camera call goes with the knight.
cAIBlackKnight::~cAIBlackKnight() { EnemyRemoveScheduledCalls(this); }

// Script members and methods --------------------------------------------------------------------------

bool cAIBlackKnight::AccessInt(const char* name, int* value, bool set) {
    if (EnemyNameIs(name, "ActualPhaseWhip")) {
        if (!set) {
            *value = phase;
            return true;
        }
        // Stored as written; only the known phases set the bugs allowed.
        phase = *value;
        switch (phase) {
        case 0: bugsAllowed = 0; break;
        case 1: bugsAllowed = int(GetEnemyParam("Phase1Bugs")); break;
        case 2: bugsAllowed = int(GetEnemyParam("Phase2Bugs")); break;
        case 3:
        case 4: bugsAllowed = int(GetEnemyParam("Phase3Bugs")); break;
        default: break;
        }
        return true;
    }
    static const char* const kIds[] = {"GetIdPhaseWhipNone", "GetIdPhaseWhip1", "GetIdPhaseWhip2", "GetIdPhaseWhip3",
                                       "GetIdPhaseWhip4"};
    // The ids can only be read. A write to one of these names falls through to the base class.
    for (int i = 0; i < 5; ++i)
        if (EnemyNameIs(name, kIds[i]) && !set) {
            *value = i;
            return true;
        }
    return cAIEnemy::AccessInt(name, value, set);
}

int cAIBlackKnight::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    // The names are checked before the arguments, so calls meant for the base class reach it even
    // with no argument collection.
    const bool known = EnemyNameIs(name, "OnCrazyEnd") || EnemyNameIs(name, "RecoverFromCatchLose") ||
                       EnemyNameIs(name, "RecoverFromCatchWin");
    if (!known)
        return cAIEnemy::CallFunction(name, args, state);
    if (!args)
        return 1;
    if (!cScriptArgs(args).Match(""))
        return cAIEnemy::CallFunction(name, args, state);
    if (EnemyNameIs(name, "OnCrazyEnd"))
        RestAfterCrazy();
    else
        RecoverFromCatch(EnemyNameIs(name, "RecoverFromCatchWin"));
    return 0;
}

float cAIBlackKnight::ArmourParam(const char* name) const {
    static const char* const kParts[] = {"FirstSeal", "SecSeal", "Breastplate", "Helmet"};
    // The bounds guard kParts as well: phase 4, which a script may set, has no part and reads as
    // 0. In phase 1, CrazyThresholdPerc becomes CrazyThresholdPercSecSeal.
    if (phase < 0 || phase > 3)
        return 0.0f;
    char full[96];
    std::snprintf(full, sizeof(full), "%s%s", name, kParts[phase]);
    return GetEnemyParam(full);
}

int cAIBlackKnight::LifeShare(float percent) const {
    const cWalkCharEntity* w = GetWalkChar();
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    // Without an action class a full life of 100 is assumed. The result is cut to a whole number:
    // 30 percent of 2000 gives 600.
    return int(percent * 0.01f * float(cls ? cls->Life : 100));
}

// The phases ------------------------------------------------------------------------------------------

void cAIBlackKnight::OnDamage(int damage, const char* attacker) {
    cWalkCharEntity* w = GetWalkChar();
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    // With a full life of 1000 and a threshold of 40 percent the share is 400. A blow that leaves
    // 380 starts the crazy state; one that leaves exactly 400 goes to the base class as usual.
    const float share = ArmourParam("CrazyThresholdPerc") * 0.01f * float(cls ? cls->Life : 100);
    if (!w || crazyPhase || !(share > float(w->GetLife()))) {
        cAIEnemy::OnDamage(damage, attacker);
        return;
    }
    // A crystal keeps the lower life before the helmet; there every blow stops at the threshold.
    const bool crystal = EnemyNameIs(w->GetHitRecord().Type.c_str(), "Crystal");
    const int threshold = int(share);
    // In that example the life goes back up to 400, unless a crystal struck before phase 3, in
    // which case it stays at 380.
    if (!(crystal && phase != 3) && w->GetLife() < threshold)
        w->SetLife(threshold);
    // Both invulnerable flags and crazyPhase are set together and must be cleared together, as the
    // two recovery methods do. While crazyPhase is set, further blows go to the base class and
    // can't start the state again.
    w->SetInvulnerable(true);
    SetBossInvulnerable(1);
    crazyPhase = true;
    StartSpecialStateFor(ArmourParam("TimeCrazyByPlayer"), 0);
}

void cAIBlackKnight::RestAfterCrazy() {
    cWalkCharEntity* w = GetWalkChar();
    if (w) {
        w->SetInvulnerable(false);
        // The share is a lower bound: life below it is raised, higher life is left as it is.
        const int rest = LifeShare(ArmourParam("AfterCrazyRestPerc"));
        if (w->GetLife() < rest)
            w->SetLife(rest);
    }
    SetBossInvulnerable(0);
    crazyPhase = false;
}

void cAIBlackKnight::RecoverFromCatch(bool won) {
    // Set only around the call that ends the special state, so that CrazyEndName gives Relax if it
    // is asked for meanwhile and the usual end animation is left out.
    recovering = true;
    SetSpecialState(false, 0);
    recovering = false;
    if (!won) {
        RestAfterCrazy();
        return;
    }
    cWalkCharEntity* w = GetWalkChar();
    if (w) {
        w->SetInvulnerable(false);
        // Here the share is an upper bound, the reverse of RestAfterCrazy: a won catch costs the
        // knight the life above it, and lower life isn't raised.
        const int rest = LifeShare(ArmourParam("AfterCatchRestPerc"));
        if (w->GetLife() > rest)
            w->SetLife(rest);
    }
    SetBossInvulnerable(0);
    crazyPhase = false;
}

const char* cAIBlackKnight::CrazyStartName() { return phase == 3 ? "HitCrazyHardInit" : "HitCrazyInit"; }

const char* cAIBlackKnight::CrazyEndName() {
    if (recovering)
        return "Relax";
    return phase == 3 ? "HitCrazyHardEnd" : "HitCrazyEnd";
}

// Bugs and the camera -------------------------------------------------------------------------------

bool cAIBlackKnight::Think(float step) {
    // Counts on whatever the knight is doing; only CanGenerateBugs sets it back.
    bugTimer += step;
    // While the bugs' matching is on, the knight keeps asking for an attack unless he already has
    // one or is blocking.
    if (cAIRagDollBugs::AlreadyMatching && !attackMode && !IsBlocking())
        RequestAttack();
    return cAIEnemy::Think(step);
}

bool cAIBlackKnight::HasRoomForBugs() {
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return false;
    V3D at = EnemyEntityPosition(w);
    // The centre lies 305 above the floor and the sphere's radius is 300, so it clears the floor
    // by 5 units. Any lower and flat ground itself could count as an obstacle.
    at.y = at.y - w->GetFloorDist() + 305.0f;
    V3D facing;
    V3DRotateEuler(&facing, V3D(0.0f, 0.0f, -1.0f), V3D(0.0f, w->GetAngles().y, 0.0f));
    // Start and end are the same point, so this tests one place 250 units in front of him instead
    // of a sweep.
    const V3D point = at + facing.Normalized() * 250.0f;
    V3D contact;
    return !WorldSphereTest(point, point, 300.0f, &contact, 1358u);
}

bool cAIBlackKnight::CanGenerateBugs() {
    // A true result restarts the timer, so call this only when the bug attack will really follow,
    // as ChooseNextAction does.
    const char* running = GetChannel0Action();
    if (EnemyNameContains(running, "Crazy") || EnemyNameIs(running, "AttackAir"))
        return false;
    // The count is tested first to spare the sphere test. If a new phase allows fewer bugs than
    // are alive, the difference is negative and no more come until enough have gone.
    if (bugsAllowed - cAIRagDollBugs::LiveBugCount <= 0 || !HasRoomForBugs())
        return false;
    if (!(bugTimer > GetEnemyParam("TimeBetweenBugGeneration")))
        return false;
    bugTimer = 0.0f;
    return true;
}

void cAIBlackKnight::CameraControlUpdate() {
    // The mode is remembered so that each script runs once per change and not on every scheduled
    // call.
    if (cAIRagDollBugs::LiveBugCount > 0 && cameraMode != CAMERA_BUGS) {
        cameraMode = CAMERA_BUGS;
        EnemyCallScript("MapInit.OnBugCam", nullptr);
    } else if (cAIRagDollBugs::LiveBugCount <= 0 && cameraMode != CAMERA_MELEE) {
        cameraMode = CAMERA_MELEE;
        EnemyCallScript("MapInit.OnMeleeCam", nullptr);
    }
}

// Activation and the chase ----------------------------------------------------------------------------

bool cAIBlackKnight::OnActivate() {
    // Goes straight to cAICharSpec, past cAIEnemy, so the enemy set-up the knight needs is done
    // below.
    if (!cAICharSpec::OnActivate())
        return false;
    if (!bIsAttacking)
        StartChase();
    SetBossName(EntityName());
    bInvulnerableToFairy = true;
    SetupDarkFairyValues();
    return true;
}

cAIComponent* cAIBlackKnight::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    // The description is the only guarantee that parameters points to stChaseParams, as the cast
    // itself checks nothing. IsClassDesc also accepts the common enemy chase, so a request for
    // that one yields the knight's own class.
    if (desc && *desc && parameters && cAICharStChaseBlackKnight::IsClassDesc(*desc))
        return new cAICharStChaseBlackKnight(GetEntity(), owner, *static_cast<const stChaseParams*>(parameters));
    return cAIEnemy::CreateState(desc, parameters, owner);
}

bool cAIBlackKnight::StartChase() {
    if (!cAIEnemy::StartChase())
        return false;
    cEntity* target = GetTargetEntity();
    if (!target)
        return false;
    stChaseParams p;
    // The masked draw runs from 0 to 32767, which spreads this value evenly from 1000 to 1500, so
    // that chases differ.
    p.Set(target, 0.0f, 1000.0f + 500.0f * float(Rand() & 0x7FFF) / 32767.0f, 1.0f, 3.0f, true);
    const char* desc = "CHASE ENEMY STATE CHAR";
    auto* chase = dynamic_cast<cAICharStMov*>(RequestComponent(&desc, &p));
    if (!chase)
        return false;
    chase->SetTurnSpeed(0.6f);
    cAIStateController* states = GetStateController();
    // The new state is deleted here only if no controller takes it; after a successful change it
    // must not be touched as ours.
    if (!states || !states->ChangeState(chase)) {
        delete chase;
        return false;
    }
    return true;
}

bool cAIBlackKnight::BeginAttackTurn() {
    if (!cAIEnemy::BeginAttackTurn() || !StartChaseDoAction())
        return false;
    EnemySetMoveValue(this, "CHASE DO ACTION ENT ENEMY CHAR STATE", 0.6f);
    return true;
}

bool cAIBlackKnight::IsChaseTargetInReach(cAIComponent* chaseState) {
    auto* chase = dynamic_cast<cAICharStChase*>(chaseState);
    if (!chase || !candidate || bIsAttacking || !chase->IsDirectMode())
        return false;
    cEntity* target = chase->GetTargetEntity();
    const cWalkCharEntity* w = GetWalkChar();
    if (!target || !w)
        return false;
    // The knight's own radius serves as the reach. The two seconds in the state keep a chase that
    // has just begun from turning into an attack at once.
    return (EnemyEntityPosition(target) - EnemyEntityPosition(w)).Length() < w->GetRadius() &&
           chase->GetTimeInState() > 2.0f && !IsBlocking() && !EnemyNameContains(GetChannel0Action(), "Attack");
}

// The attack choice ----------------------------------------------------------------------------------

void cAIBlackKnight::EvaluateAttackChoice() {
    // Cleared first, so each early return below leaves no decision waiting.
    decisionPending = false;
    if (!attackMode)
        return;
    sEnemyDoActionParams* record = GetDoActionParams();
    auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15));
    // An obstacle on the way to the target cancels the action already chosen, which lets a new one
    // be picked below.
    if (chase && !chase->IsLineClear())
        record->action = " ";
    // An action that is still set stays until it has been used up.
    if (!(record->action == " "))
        return;
    const char* running = GetChannel0Action();
    if (EnemyNameIsOneOf(running, {"Attack", "Attack3", "Attack0", "Attack1", "Attack2", "Attack4", "BugAttack",
                                   "AttackBack", "BlockAttack"}) ||
        EnemyNameIs(running, extraAttackAction.c_str()) || EnemyNameContains(running, "RelaxCombat"))
        return;
    decisionPending = true;
    // Despite its name, the flag doesn't test for cover here: false simply selects the far attack.
    // With no player it stays true and leads to an ordinary attack.
    playerNotCovering = true;
    cEntity* player = GetPlayerEntity();
    if (!player)
        return;
    // Beyond 600 units, 360000 being the square, one draw in three selects the far attack.
    // Otherwise, at any distance, it is selected once enough time has passed since the last one.
    const V3D d = EnemyEntityPosition(player) - EnemyEntityPosition(GetEntity());
    if (d.LengthSq() > 360000.0f && Rand() % 3 == 0)
        playerNotCovering = false;
    else if (GetWorldTime() - lastFarAttack > GetEnemyParam("FarAttackMinFreq"))
        playerNotCovering = false;
}

void cAIBlackKnight::ChooseNextAction() {
    // Bugs come before any attack. This check also restarts their timer, so the action has to be
    // played straight away.
    if (CanGenerateBugs()) {
        Play(GetEntity(), "BugAttack", true);
        return;
    }
    // While the bugs' matching is on, the far attack is ruled out whatever the flag says.
    if (playerNotCovering || cAIRagDollBugs::AlreadyMatching)
        ChooseAttack();
    else
        ChooseAttackAgainstCover();
}

void cAIBlackKnight::ChooseAttack() {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return;
    stChaseDoActionParams record;
    // Starts from the state's present record, so the fields that Window doesn't set keep their
    // values when it is written back.
    state->GetParams(&record);
    // Draws other than 1, 2 and 3 all end in Attack.
    switch (RandomNoRepeat(0, 4, EnemyBehaviourKey(this))) {
    case 1: Window(&record, "Attack3", 0.0f, 600.0f); break;
    case 2: Window(&record, "Attack0", 0.0f, 400.0f); break;
    case 3: Window(&record, "Attack2", 0.0f, 600.0f); break;
    default: Window(&record, "Attack", 0.0f, 400.0f); break;
    }
    EnemyApplyRecord(this, state, record);
}

void cAIBlackKnight::ChooseAttackAgainstCover() {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return;
    stChaseDoActionParams record;
    state->GetParams(&record);
    RandomNoRepeat(0, 1, EnemyBehaviourKey(this));
    Window(&record, "Attack4", 0.0f, 1200.0f);
    // Restarts the wait that EvaluateAttackChoice measures against FarAttackMinFreq.
    lastFarAttack = GetWorldTime();
    EnemyApplyRecord(this, state, record);
}

// The chase -------------------------------------------------------------------------------------------

bool cAICharStChaseBlackKnight::IsClassDesc(const char* desc) {
    return desc && (AIDescEquals(desc, kDesc) || AIEnemyChaseDesc(desc));
}

void cAICharStChaseBlackKnight::PlayRelaxPose() {
    // Stops the sideways movement first, even if the pose below is already running.
    if (sWalkCharControl* control = GetControl())
        control->Str = 0.0f;
    cEntity* e = GetEntity();
    // A pose already running is left alone; drawing again on each step would keep switching
    // between the two.
    if (EnemyNameIsOneOf(EnemyChannel0(e), {"RelaxCombat", "RelaxCombat0", "AttackAir"}))
        return;
    Play(e, (Rand() & 1) == 0 ? "RelaxCombat" : "RelaxCombat0", false);
}

bool cAICharStChaseBlackKnight::ChaseStep() {
    // If the common chase has dealt with the step, the strafing and its timer stand still.
    if (cAICharStChaseEnemy::ChaseStep())
        return true;
    cAIChar* ai = GetAI();
    strafeTimer += ai ? ai->GetStep() : 0.0f;
    if (strafeTimer > strafePeriod) {
        strafeTimer = 0.0f;
        // Half the draws strafe anyway. The other half do so only with the player within 350
        // units, height ignored, so up close the knight looks for a free side at each draw.
        bool draw = (Rand() & 1) == 0;
        if (!draw) {
            cEntity* player = cAICharSpec::GetPlayerEntity();
            const V3D d = EnemyEntityPosition(player) - EnemyEntityPosition(GetEntity());
            draw = player && std::sqrt(d.x * d.x + d.z * d.z) < 350.0f;
        }
        strafeSide = draw ? EnemyFreeStrafeSide(ai, strafeSide) : AI_SIDE_NONE;
    }
    if (strafeSide == AI_SIDE_RIGHT || strafeSide == AI_SIDE_LEFT) {
        const bool right = strafeSide == AI_SIDE_RIGHT;
        // The way is checked on every step, not just when the side is chosen, so he stops as soon
        // as something is within 400 units.
        if (right ? IsRightClear(400.0f) : IsLeftClear(400.0f)) {
            if (sWalkCharControl* control = GetControl())
                control->Str = right ? 1.0f : -1.0f;
            return true;
        }
        strafeSide = AI_SIDE_NONE;
        // After a blocked side the timer starts part of the way in, and a higher value brings the
        // next draw sooner.
        strafeTimer = RandRange(retryMinimum, 5.0f);
    } else {
        // With no side chosen the timer is put at its limit, so the next step that adds any time
        // draws again.
        strafeTimer = strafePeriod;
    }
    PlayRelaxPose();
    return true;
}

/*
 * Runs an enemy that light hurts: it chases, attacks and catches the player, and runs to secure
 * spots while oConvexTrigger is set. SetStep decides each frame between flight, burning and
 * recovery, and the two life counters settle how long a recovery lasts. An attack turn starts with
 * the blank action " ", which EvaluateAttackChoice takes as a request to choose; ChooseAttack or
 * ChooseAttackAgainstCover then writes a row into the running do-action state. The collision mask
 * follows the activity (aux for the chase, 3D for an attack, 2D for a flight), so code that
 * changes state has to set the mask in the right order.
 */
#include "AI/Specific/AIVampireWarrior.h"

#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AICharStOrient.h"
#include "AI/Generic/AIConvexTrigger.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIState.h"
#include "AI/Generic/SmartObject.h"
#include "AI/Generic/SmartObjectManager.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/TextOutput.h"
#include "Global/Math/Random.h"
#include "Global/Script/ScriptHooks.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Shared by all warriors, so one catch holds back the whole group. It starts at 0, which also
// rules out catches until the world time has passed MinTimeBetweenCatches.
float cAIVampireWarrior::s_lastCatchTime = 0.0f;

namespace {

// 45 degrees in radians, for the view tests.
constexpr float kQuarterPi = 0.78539816f;

// Both ends can occur: the low 15 bits give 0 to 32767, hence 0.0 to 1.0 inclusive.
float Fraction() { return float(Rand() & 0x7FFF) / 32767.0f; }

// Null for a null entity as well as for one without life, so callers have to test the result.
const cActClass* ClassOf(const cEntity* e) {
    const auto* w = dynamic_cast<const cWithLifeEntity*>(e);
    return w ? w->GetActClass() : nullptr;
}

// Falls back to 100 when there is no class, which keeps the life share in CanCatch and the
// recovery cap usable.
int FullLife(const cEntity* e) {
    const cActClass* cls = ClassOf(e);
    return cls ? cls->Life : 100;
}

// While one of these plays, EvaluateAttackChoice makes no new choice. The list holds close blows
// too, so it works as "an attack is running" rather than as a test of distance.
bool IsFarAttack(const char* action) {
    return EnemyNameIsOneOf(action,
                            {"Attack", "Attack0", "Attack1", "RunAttack", "BlockBreaker", "AttackLight", "AttackAir"});
}

} // namespace

cAIVampireWarrior::cAIVampireWarrior(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    // A single space, not an empty string, marks "no attack chosen"; EvaluateAttackChoice compares
    // with exactly this text.
    GetDoActionParams()->action = " ";
    obstacleRadiusFactor = 1.5f;
    jumpAction = "Attack";
    SetMoveMask(kAuxMask, kAuxWall);
}

cAIVampireWarrior::~cAIVampireWarrior() { EnemyRemoveScheduledCalls(this); }

// Null both when the handle is unset and when it holds another type. The rest of the class uses
// the result as its flag for "has to flee".
CAIConvexTrigger* cAIVampireWarrior::ConvexTrigger() const {
    return dynamic_cast<CAIConvexTrigger*>(oConvexTrigger.Get());
}

// Looks at the existing list without creating one; no list means the player is in no area.
bool cAIVampireWarrior::PlayerInTriggerArea() {
    const CAIConvexTriggerList* list = CAIConvexTriggerList::Existing();
    return list && list->IsPlayerInside();
}

void cAIVampireWarrior::SetMoveMask(int world, int wall) {
    if (cWalkCharEntity* w = GetWalkChar())
        w->SetMoveCollisionFlags(world, wall);
}

const char* cAIVampireWarrior::MaskName(int mask) {
    if (mask & 0x1000)
        return "AI_AUX_COLLISION_MASK";
    if (mask & 0x054A)
        return "AI3D_COLLISION_MASK";
    if (mask & 0x04FA)
        return "AI2D_COLLISION_MASK";
    return "UNKNOWN_COLLISION_MASK";
}

bool cAIVampireWarrior::PlayUnforced(const char* action) {
    cWalkCharEntity* w = GetWalkChar();
    return w && w->GetActCtrl() && w->GetActCtrl()->PlayAction(action, false, 1.0f);
}

// Differs from PlayUnforced in the force flag alone; flights and deaths use it because they must
// replace the running action.
bool cAIVampireWarrior::PlayForced(const char* action) {
    cWalkCharEntity* w = GetWalkChar();
    return w && w->GetActCtrl() && w->GetActCtrl()->PlayAction(action, true, 1.0f);
}

// Script members and methods -------------------------------------------------------------------------

bool cAIVampireWarrior::AccessBool(const char* name, bool* value, bool set) {
    if (!EnemyNameIs(name, "bIsBurning"))
        return cAIEnemy::AccessBool(name, value, set);
    if (set)
        bIsBurning = *value;
    else
        *value = bIsBurning;
    return true;
}

bool cAIVampireWarrior::AccessInt(const char* name, int* value, bool set) {
    // Picking the field first lets reading and writing share one path; null means the name belongs
    // to the base class.
    int* field = EnemyNameIs(name, "iShadowGainedLife")   ? &iShadowGainedLife
                 : EnemyNameIs(name, "iLightDrainedLife") ? &iLightDrainedLife
                                                          : nullptr;
    if (!field)
        return cAIEnemy::AccessInt(name, value, set);
    if (set)
        *field = *value;
    else
        *value = *field;
    return true;
}

bool cAIVampireWarrior::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (!EnemyNameIs(name, "oConvexTrigger"))
        return cAIEnemy::AccessObject(name, value, set);
    if (!set) {
        *value = ConvexTrigger();
        return true;
    }
    // Writing null is the regular way to clear the trigger, and with it the reason to flee.
    if (!*value) {
        oConvexTrigger.Reset();
        return true;
    }
    // The type is checked before the handle is touched, so a refused object leaves the former
    // trigger in place.
    if (!EnemyNameIs((*value)->GetTypeName(), "AIConvexTrigger")) {
        DebugPrintf("%s: oConvexTrigger refuses an object of type %s\n", EntityName(), (*value)->GetTypeName());
        return false;
    }
    oConvexTrigger = *value;
    return true;
}

int cAIVampireWarrior::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    static const char* const kMethods[] = {"FleeToSecurePoint", "FleeIfInLight",    "OnCrazy",     "OnAfterDodge",
                                           "RecoverFromCatch",  "OnCrazyEnd",       "OnAfterCatch"};
    bool known = false;
    for (const char* m : kMethods)
        known = known || EnemyNameIs(name, m);
    if (!known)
        return cAIEnemy::CallFunction(name, args, state);
    // For a known name without an argument collection the answer is 1 and nothing runs; a call
    // that was carried out returns 0.
    if (!args)
        return 1;
    if (!cScriptArgs(args).Match(""))
        return cAIEnemy::CallFunction(name, args, state);
    cWalkCharEntity* w = GetWalkChar();
    // Life counts as 0 without a body, so the branches that ask for a living warrior are skipped
    // then.
    const int life = w ? w->GetLife() : 0;
    if (EnemyNameIs(name, "FleeToSecurePoint")) {
        FleeToSecurePoint(false);
    } else if (EnemyNameIs(name, "FleeIfInLight")) {
        if (life > 0 && ConvexTrigger())
            FleeToSecurePoint(false);
    } else if (EnemyNameIs(name, "OnCrazy")) {
        ReleaseSmartData();
    } else if (EnemyNameIs(name, "OnAfterDodge")) {
        // Second half of a flight that began with a dodge: FleeToSecurePoint(false) played the
        // sidestep without taking a spot, and the true passed here skips the dodge so that the run
        // starts. If the trigger was cleared meanwhile, the flight ends instead.
        if (life > 0) {
            if (!ConvexTrigger())
                EndFlee();
            else
                FleeToSecurePoint(true);
        }
    } else if (EnemyNameIs(name, "RecoverFromCatch")) {
        SetSpecialState(false, 0);
        RaiseLifeToPercent(this, GetEnemyParam("AfterCatchRestorePercent"));
    } else if (EnemyNameIs(name, "OnCrazyEnd")) {
        RaiseLifeToPercent(this, GetEnemyParam("AfterCrazyRestorePercent"));
    } else if (EnemyNameIs(name, "OnAfterCatch")) {
        // CanCatch already stamped the start of the catch; stamping again here makes the pause
        // count from its end.
        s_lastCatchTime = GetWorldTime();
    }
    return 0;
}

// Activation, drawing and the per-frame step -------------------------------------------------------------

bool cAIVampireWarrior::OnActivate() {
    // Names the cAIChar version directly, so an override in a class between the two does not run.
    if (!cAIChar::OnActivate())
        return false;
    if (!bIsAttacking)
        StartChase();
    return true;
}

void cAIVampireWarrior::DebugDraw() {
    cAIEnemy::DebugDraw();
    cWalkCharEntity* w = GetWalkChar();
    if (!w || ShowStAIValue() <= 0)
        return;
    V3D p;
    w->GetPosition(&p);
    p.y -= 120.0f;
    const int mask = w->GetWorldCollisionMask();
    // Green means that mask and mode agree: aux outside attack mode, 3D within it. Red shows a
    // mismatch of the two, and other masks are shown green.
    const char* colour = (mask & 0x1000) ? (attackMode ? "red" : "green")
                         : (mask & 0x054A) ? (attackMode ? "green" : "red")
                                           : "green";
    TextPrintf3D(p, "%s (%s)", MaskName(mask), colour);
}

bool cAIVampireWarrior::CanFly() const {
    const cActClass* cls = ClassOf(GetEntity());
    return cls && cls->CanFly;
}

// The order matters: the stuck check comes first, then flight or the recovery pose, then the timed
// burn and recovery tick. A dead warrior gets the base step alone.
void cAIVampireWarrior::SetStep(float step) {
    cAIEnemy::SetStep(step);
    cWalkCharEntity* w = GetWalkChar();
    if (!w || w->GetLife() < 1)
        return;
    const char* running = GetChannel0Action();
    V3D at;
    w->GetPosition(&at);
    if (EnemyNameIs(running, "Walk") || EnemyNameIs(running, "Run")) {
        const V3D moved = at - lastPosition;
        // Less than 5 units in one step while walking or running counts as stuck. The limit is per
        // step, not per second: at 30 steps a second, anything slower than 150 units per second
        // adds to the timer.
        if (moved.x * moved.x + moved.y * moved.y + moved.z * moved.z < 25.0f) {
            stuckTimer += step;
            if (stuckTimer > 1.0f) {
                // The timer is cleared only here, so separate stuck moments add up until they pass
                // one second and earn a second of ghost time.
                stuckTimer = 0.0f;
                w->SetGhostTime(1.0f);
            }
        }
    }
    // Stored in every action, not just in Walk and Run, so the first walking step is measured from
    // the step before it.
    lastPosition = at;
    if (ConvexTrigger()) {
        // An assigned spot means the flight is already under way; without that test a new spot
        // would be searched each frame. A running dodge is left to finish, since OnAfterDodge
        // carries the flight on.
        if (!bIsCrazy && !attackMode && !GetAssignedSmartData() && !EnemyNameContains(running, "Dodge") &&
            !EnemyNameContains(running, "AttackFail")) {
            FleeToSecurePoint(false);
            // Returning here leaves burnTimer as it is, so a frame that asks for a flight brings
            // no burn or recovery tick.
            return;
        }
    } else if (IsRecovering()) {
        cEntity* player = GetPlayerEntity();
        if (player && IsInViewAngleXZ(player, kQuarterPi) && EnemyNameIs(running, "Relax"))
            PlayUnforced("RecoverInit");
    }
    burnTimer += step;
    // Life changes once per kTickPeriod and not per frame. The timer restarts from zero, so the
    // overshoot of the last step is dropped.
    if (!(burnTimer > kTickPeriod))
        return;
    burnTimer = 0.0f;
    // Burning comes before recovery, so light stops the healing. While the player is in a catch no
    // burn damage falls, and the recovery test decides instead.
    if (bIsBurning && AIGvarInt("PlayerInCatch", 0) == 0) {
        // Names the light as attacker before life drops; Die plays "HitDeathSun" for this killer
        // name when no entity bears it.
        w->GetHitRecord().SetAttacker("lightray");
        const int damage = int(GetEnemyParam("LightDamage"));
        w->SetLife(w->GetLife() - damage);
        iLightDrainedLife += damage;
    } else if (IsRecovering()) {
        const int gain = int(GetEnemyParam("ShadowRecovery"));
        // The shade gives back what the light took, never more than its full life.
        w->SetLife(std::min(w->GetLife() + gain, std::max(FullLife(w), w->GetLife())));
        // Counts the whole gain, even where the cap cut it, so a recovery ends by this count and
        // not by the life reached. With 30 drained and 10 per tick it takes three ticks.
        iShadowGainedLife += gain;
        if (iShadowGainedLife >= iLightDrainedLife) {
            PlayUnforced("RecoverEnd");
            cAITeamManager::GetInstance()->ReleaseAttacker(this);
            EnemyCallScript("VampireWarrior.EndBurningFX", EntityName());
            // Both counters are cleared together, or the next burn would be weighed against an old
            // recovery.
            iShadowGainedLife = 0;
            iLightDrainedLife = 0;
        }
    }
}

// States, chase and attack turns ---------------------------------------------------------------------------

cAIComponent* cAIVampireWarrior::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    // The parameters are cast unchecked: whoever passes this description must pass stChaseParams
    // with it.
    if (desc && *desc && parameters && cAICharStChaseVampireWarrior::IsClassDesc(*desc))
        return new cAICharStChaseVampireWarrior(GetEntity(), owner, *static_cast<const stChaseParams*>(parameters));
    return cAIEnemy::CreateState(desc, parameters, owner);
}

bool cAIVampireWarrior::StartChase() {
    // During a flight the mask is left alone, because FleeToSecurePoint has set the 2D one.
    if (!GetAssignedSmartData() && !ConvexTrigger())
        SetMoveMask(kAuxMask, kAuxWall);
    if (!cAIEnemy::StartChase() || GetAssignedSmartData())
        return false;
    cEntity* target = GetTargetEntity();
    if (!target)
        return false;
    stChaseParams p;
    // The outer distance is drawn between 700 and 1100 units (a fraction of 0.25 gives 800), so
    // warriors do not all hold the same ring. The speed is halved while the player stands in a
    // trigger area.
    p.Set(target, 500.0f, 700.0f + 400.0f * Fraction(), PlayerInTriggerArea() ? 0.5f : 1.0f, 3.0f, true);
    return EnterRequestedState(cAICharStChaseVampireWarrior::kDesc, &p);
}

bool cAIVampireWarrior::RequestAttack() {
    if (!CanEngage() || GetAssignedSmartData() || !GetTargetEntity())
        return false;
    sEnemyDoActionParams* record = GetDoActionParams();
    record->value1 = 1.0f;
    record->action = " ";
    // The state has to start before the warrior is registered as attacker and attackMode is set; a
    // refusal then leaves neither behind.
    if (!StartChaseDoAction())
        return false;
    cAITeamManager::GetInstance()->AddAttacker(this);
    attackMode = true;
    SetMoveMask(k3DMask, k3DWall);
    return true;
}

bool cAIVampireWarrior::CanAttackNow() { return !IsRecovering() && cAIEnemy::CanAttackNow(); }

bool cAIVampireWarrior::BeginAttackTurn() {
    if (!cAIEnemy::BeginAttackTurn() || IsRecovering() || GetAssignedSmartData())
        return false;
    SetMoveMask(k3DMask, k3DWall);
    return StartChaseDoAction();
}

cEntity* cAIVampireWarrior::GetAttackTarget(void* parameters) {
    cEntity* target = cAIEnemy::GetAttackTarget(parameters);
    // The base result decides whether there is a target; only then is value1 refreshed. The
    // parameters must point to a sEnemyDoActionParams.
    if (target)
        static_cast<sEnemyDoActionParams*>(parameters)->value1 = PlayerInTriggerArea() ? 0.5f : 1.0f;
    return target;
}

bool cAIVampireWarrior::OnChaseThink(cAIComponent* state) {
    if (auto* chase = dynamic_cast<cAICharStChaseVampireWarrior*>(
            FindSubComponent(cAICharStChaseVampireWarrior::kDesc, false, AI_STATUS_ACTIVE))) {
        // The speed was fixed when the chase was created, but the player can enter or leave an
        // area later. Parameters are read, changed and written back, which keeps the distances of
        // the chase.
        stChaseParams p;
        chase->GetParams(&p);
        p.fSpeed = PlayerInTriggerArea() ? 0.5f : 1.0f;
        chase->SetParams(p);
    }
    return cAIEnemy::OnChaseThink(state);
}

void cAIVampireWarrior::OnChaseDoActionThink(cAIComponent* state) {
    if (auto* s = dynamic_cast<cAICharStChaseDoActionEnt*>(state)) {
        stChaseDoActionParams record;
        s->GetParams(&record);
        if (ConvexTrigger() && record.fSpeed != 1.0f) {
            record.fSpeed = 1.0f;
            s->SetParams(record);
        }
        // ChooseAttackAgainstCover selects "AttackLight" in this situation, so the test of the
        // current action keeps the row from being written again on each think.
        if (PlayerInTriggerArea() && !(record.sAction == "AttackLight"))
            ChooseAttackAgainstCover();
    }
    cAIEnemy::OnChaseDoActionThink(state);
}

void cAIVampireWarrior::EvaluateAttackChoice() {
    decisionPending = false;
    if (!attackMode)
        return;
    sEnemyDoActionParams* record = GetDoActionParams();
    auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15));
    // A blocked line drops the chosen attack. The blank action then passes the next test, so a new
    // choice can follow in the same call.
    if (chase && !chase->IsLineClear())
        record->action = " ";
    if (!(record->action == " ") || IsFarAttack(GetChannel0Action()) || IsBlocking())
        return;
    // A catch goes before an ordinary attack and leaves decisionPending false, so no attack is
    // chosen on top of it.
    if (CanCatch()) {
        StartCatch();
        return;
    }
    decisionPending = true;
    // Rand() % 5 gives 0 to 4, so the flag is false in about one case of five even against an open
    // player. A player in a trigger area or one who has blocked long enough makes it false for
    // certain.
    playerNotCovering = (Rand() % 5) > 0;
    if (PlayerInTriggerArea() ||
        cAIStatisticsManager::GetInstance()->blockTime > GetEnemyParam("ReactTimeIfPlayerCovering"))
        playerNotCovering = false;
}

// Works on a copy of the running state's record, merges the row into it and applies the result.
// Without a chase do-action state the choice is silently dropped.
void cAIVampireWarrior::WriteRow(const char* action, float minimum, float maximum, float maxVertical) {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return;
    stChaseDoActionParams record;
    state->GetParams(&record);
    sEnemyAttackRow row;
    row.action = action;
    row.minimum = minimum;
    row.maximum = maximum;
    row.maximumVertical = maxVertical;
    row.setApproach = false;
    EnemyAttackRow(&record, row);
    EnemyApplyRecord(this, state, record);
}

void cAIVampireWarrior::ChooseAttack() {
    if (!EnemyChaseDoAction(this))
        return;
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    // The parameter is a percentage and the statistic a ratio: a setting of 40 answers with
    // "AttackAir" once the recent jump ratio exceeds 0.4.
    if (GetEnemyParam("PlayerJumpRatioToAttack") * 0.01f < stats->GetRecentRatio(GetEnemyParam("CheckPlayerJumpTime"))) {
        WriteRow("AttackAir", 0.0f, 200.0f, 0.0f);
        return;
    }
    static const struct {
        const char* name;
        float minimum, maximum;
    } kClose[] = {{"Attack", 0, 200}, {"Attack0", 150, 600}, {"Attack1", 200, 600}, {"RunAttack", 200, 600}};
    // The range check sends an index outside 0 to 3 to the first row, so the table is never read
    // past its four entries. A new row needs both limits changed.
    const int pick = RandomNoRepeat(0, 4, EnemyBehaviourKey(this));
    const auto& row = kClose[pick >= 0 && pick < 4 ? pick : 0];
    WriteRow(row.name, row.minimum, row.maximum, 0.0f);
}

void cAIVampireWarrior::ChooseAttackAgainstCover() {
    if (PlayerInTriggerArea())
        WriteRow("AttackLight", 0.0f, 500.0f, 0.0f);
    else
        WriteRow("BlockBreaker", 100.0f, 500.0f, 0.0f);
}

// Reaches for a target at another height: from a vertical gap of 1 unit on, "AttackAir" gets a
// range of 500 and a vertical limit of 350, against 200 and 0 in ChooseAttack.
bool cAIVampireWarrior::TrySpecialAttack() {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return false;
    stChaseDoActionParams record;
    state->GetParams(&record);
    cEntity* target = record.pTarget;
    cEntity* self = GetEntity();
    if (!target || !self)
        return false;
    V3D a, b;
    self->GetPosition(&a);
    target->GetPosition(&b);
    if (!(AIBodyVerticalGap(self, target, a, b) >= 1.0f))
        return false;
    sEnemyAttackRow row;
    row.action = "AttackAir";
    row.maximum = 500.0f;
    row.maximumVertical = 350.0f;
    row.setApproach = false;
    EnemyAttackRow(&record, row);
    return EnemyApplyIfChanged(this, record);
}

void cAIVampireWarrior::OnAttackDone() {
    // The team manager starts the count again once a sequence is over.
    const int counted = attackCount + 1;
    cAIEnemy::OnAttackDone();
    cWalkCharEntity* w = GetWalkChar();
    if (w && w->GetLife() > 0 && ConvexTrigger()) {
        // The flight sets its own mask, so it must return before the switch to the aux mask below.
        FleeToSecurePoint(false);
        return;
    }
    if (counted >= cAIAttackParamsTable::GetInstance()->GetMaxSequenceOfAttacks(this) && !GetAssignedSmartData())
        SetMoveMask(kAuxMask, kAuxWall);
}

// Catches ----------------------------------------------------------------------------------------------------

bool cAIVampireWarrior::CanCatch() {
    // Answering true also starts the pause between catches, so ask only when StartCatch follows at
    // once, as EvaluateAttackChoice does.
    if (AIGvarInt("VialProtection", 0) == 1 || ConvexTrigger() || IsBlocking() || bIsCrazy)
        return false;
    cWalkCharEntity* player = GetPlayerWalkChar();
    cWalkCharEntity* w = GetWalkChar();
    if (!player || !w || player->IsFalling())
        return false;
    // Below 5 percent of full life no catch is tried: with a full life of 200 that means less than
    // 10.
    if (float(w->GetLife()) < 0.05f * float(FullLife(w)))
        return false;
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    if (cAITeamManager::GetInstance()->IsStopped() || stats->GetMountedEntity() ||
        AIGvarInt("IsKestrelUsingStamina", 0) == 1 || PlayerInTriggerArea())
        return false;
    if (!IsInViewAngleXZ(player, 0.78f) || EnemyNameIs(EnemyChannel0(player), "KeyPick"))
        return false;
    // 360000 is 600 squared, so the catch reaches up to 600 units.
    if (!(EnemyDistanceSq(player, w) <= 360000.0f))
        return false;
    const char* running = GetChannel0Action();
    if (EnemyNameContains(running, "Hit") || EnemyNameContains(running, "Dodge"))
        return false;
    // Tested last, so that the time is stamped only when all other conditions hold and a failed
    // try costs no pause.
    if (!(GetWorldTime() - s_lastCatchTime > GetEnemyParam("MinTimeBetweenCatches")))
        return false;
    s_lastCatchTime = GetWorldTime();
    return true;
}

void cAIVampireWarrior::StartCatch() {
    cWalkCharEntity* player = GetPlayerWalkChar();
    cWalkCharEntity* w = GetWalkChar();
    if (!player || !w)
        return;
    // Both bodies get each other as target by name before the action starts.
    w->SetTargetEntity(player->GetName());
    player->SetTargetEntity(w->GetName());
    // The "Whip" in this name is what makes FleeToSecurePoint hold still while the catch action
    // runs.
    PlayUnforced("WhipVwCatchedInit");
}

// The flight to secure spots ----------------------------------------------------------------------------------

void cAIVampireWarrior::FleeToSecurePoint(bool immediately) {
    if (EnemyNameContains(GetChannel0Action(), "Whip"))
        return;
    // Between 200 and 500 units, drawn anew per call, so the spot found after a dodge can differ
    // from the one that chose its side.
    const float nearest = 200.0f + 300.0f * Fraction();
    CSmartData* spot = CSmartObjectManager::GetInstance()->FindSmartDataForEnemy(this, nearest, 5000.0f, true);
    // Without a spot nothing has been changed yet: chase, mask and running action stay as they
    // were.
    if (!spot)
        return;
    RestartChase();
    // Set after the chase restart because StartChase can install the aux mask, which would replace
    // this one.
    SetMoveMask(k2DMask, k2DWall);
    const char* dodge = nullptr;
    if (!immediately) {
        switch (GetSectorOfPoint(spot->Pos)) {
        case AI_SECTOR_BACK: dodge = "FleeDodgeBack"; break;
        case AI_SECTOR_LEFT: dodge = "FleeDodgeLeft"; break;
        case AI_SECTOR_RIGHT: dodge = "FleeDodgeRight"; break;
        default: break;
        }
    }
    if (!dodge) {
        GoToSmartData(spot, 1.0f, true);
        PlayForced("Run");
        return;
    }
    const cActClass* cls = ClassOf(GetEntity());
    // A class without the dodge action is left in its running action, and no spot is assigned on
    // this path.
    if (cls && cls->FindAction(dodge))
        PlayForced(dodge);
}

void cAIVampireWarrior::EndFlee() {
    SetMoveMask(kAuxMask, kAuxWall);
    cEntity* player = GetPlayerEntity();
    if (!(player && IsInViewAngleXZ(player, kQuarterPi)))
        PlayForced("Relax");
    // Has to come before StartChase below, which returns false as long as a spot is assigned.
    ReleaseSmartData();
    cAITeamManager::GetInstance()->RemoveAttacker(this);
    if (IsInOwnTriggerArea())
        StartChase();
    else if (returnToAreaOnTimeout)
        SetAreaState(AREA_RETURN);
    if (!player)
        return;
    stOrientEntParams p;
    p.Set(player, 3.0f);
    const char* desc = "ORIENT ENT CHAR STATE";
    cAIComponent* state = CreateState(&desc, &p, this);
    cAIStateController* states = GetStateController();
    // The state belongs to the controller once ChangeState accepts it; if it is refused or there
    // is no controller, it is deleted here.
    if (state && !(states && states->ChangeState(state)))
        delete state;
}

void cAIVampireWarrior::OnSmartObjectPicked() {
    cAIEnemy::OnSmartObjectPicked();
    EndFlee();
}

// A warrior with a trigger neither dodges nor blocks, since such a reaction would break into its
// flight.
void cAIVampireWarrior::ReactToPreHit(const char* attacker, float time, const V3D& point, int dodgeValue, int extra) {
    if (ConvexTrigger()) {
        DebugPrintfCh(DEBUG_CH_AI_TRACE, "Canceling on before with 'm_pConvexTrigger'\n");
        return;
    }
    cAIEnemy::ReactToPreHit(attacker, time, point, dodgeValue, extra);
}

// Damage, defence and death ------------------------------------------------------------------------------------

void cAIVampireWarrior::OnDamage(int damage, const char* attacker) {
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return;
    // Points into the hit record's own string and is read again near the end, so the record must
    // not be rewritten in between.
    const char* type = w->GetHitRecord().Type.c_str();
    if (EnemyNameIs(type, "Crystal")) {
        cAIEnemy::OnDamage(damage, attacker);
        return;
    }
    cEntity* enemy = FindUsableEntity(attacker);
    if (!enemy)
        return;
    const cActCtrl* ctrl = w->GetActCtrl();
    const cActChannel* ch = ctrl ? ctrl->GetChannel(0) : nullptr;
    // With no running action, or one marked IgnoreAI, the flight, team and crazy rules below are
    // skipped and the base handles the hit.
    if (!ch || !ch->action || ch->action->IgnoreAI) {
        cAIEnemy::OnDamage(damage, attacker);
        return;
    }
    // While the trigger is set, a blow from the player renews the flight and the base reaction is
    // left out.
    if (enemy == GetPlayerEntity() && ConvexTrigger()) {
        FleeToSecurePoint(false);
        return;
    }
    // Every entity starts in group 0, the player too: his blows are never a side's own.
    if (enemy != GetPlayerEntity() && enemy->IsTypeHash(EntityType::WalkChar) &&
        enemy->GetGroupIndex() == w->GetGroupIndex()) {
        auto* other = dynamic_cast<cAIEnemy*>(enemy->GetAIChar());
        cAIAttackParamsTable* table = cAIAttackParamsTable::GetInstance();
        // A blow from the own group counts only from a strictly heavier enemy; one of equal
        // weight, or one without an enemy AI, is ignored.
        if (!other || !(table->GetWeight(other) > table->GetWeight(this)))
            return;
    }
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    const float percent = GetEnemyParam("CrazyThresholdPercent");
    if (!EnemyNameIs(type, "VAMPIREQUEENPUNCH") && !EnemyNameIs(type, "light") && enemy != stats->GetMountedEntity() &&
        !cAITeamManager::GetInstance()->IsStopped() && float(w->GetLife()) < EnemyLifeShare(w, percent) &&
        CanGoCrazy(0)) {
        UpdateGauntletFlag();
        // Life is lifted to the threshold before the special state is asked for. If the warrior
        // does not turn crazy it keeps that life, and the hit goes on to the base.
        RaiseLifeToPercent(this, percent);
        StartSpecialStateFor(GetEnemyParam("TimeCrazyByPlayer"), 0);
        if (bIsCrazy)
            return;
    }
    cAIEnemy::OnDamage(damage, attacker);
}

bool cAIVampireWarrior::Dodge(int sector, float time, int dodgeValue) {
    (void)time;
    // A dodge or "BlockBreaker" under way is not cut short by another dodge.
    if (EnemyNameIsOneOf(GetChannel0Action(), {"DodgeLeft", "DodgeRight", "DodgeBack", "BlockBreaker"}))
        return false;
    // MoveForHitReaction picks the side, given a distance of 300 units; with no usable side the
    // result is false and nothing is played.
    switch (MoveForHitReaction(300.0f, sector, dodgeValue)) {
    case AI_SIDE_RIGHT: return PlayUnforced("DodgeRight");
    case AI_SIDE_LEFT: return PlayUnforced("DodgeLeft");
    case AI_SIDE_BACK: return PlayUnforced("DodgeBack");
    default: return false;
    }
}

bool cAIVampireWarrior::DodgeAttack(int sector, float time, int dodgeValue) {
    (void)time;
    switch (MoveForHitReaction(300.0f, sector, dodgeValue)) {
    case AI_SIDE_RIGHT: return PlayUnforced("DodgeRightAttack");
    case AI_SIDE_LEFT: return PlayUnforced("DodgeLeftAttack");
    // The back has no attack variant here, so it shares the plain dodge.
    case AI_SIDE_BACK: return PlayUnforced("DodgeBack");
    default: return false;
    }
}

void cAIVampireWarrior::Die(const char* killer, const char* deathAction) {
    ReleaseAllFairies();
    // Leaves the team's candidates first, so that no attack turn goes to a dying warrior.
    cAITeamManager::GetInstance()->RemoveCandidate(this);
    canJoinAttacks = false;
    cWalkCharEntity* w = GetWalkChar();
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    const cActChannel* ch = ctrl ? ctrl->GetChannel(0) : nullptr;
    cWorld* world = GetWorld();
    cEntity* k = world && killer && *killer ? world->FindEntity(killer) : nullptr;
    if (!w) {
        cAICharSpec::OnDeath(killer);
        return;
    }
    // The first matching case wins: a crystal hit, a running action that brings its own end, a
    // killer found in the world, then no killer or the light. Another name without an entity
    // starts no action here.
    if (EnemyNameIs(w->GetHitRecord().Type.c_str(), "Crystal")) {
        PlayForced("HitDeath");
    } else if ((ch && ch->action && ch->action->IgnoreDeathAnim) ||
               (ctrl && ctrl->GetTrackInfoAt(0, "IgnoreDeathAnim", -1.0f) != nullptr)) {
        // The running action plays its own end.
    } else if (k) {
        const cActClass* cls = w->GetActClass();
        const cActionMove* death = cls && deathAction ? cls->FindAction(deathAction) : nullptr;
        // The ghost time lasts exactly as long as the death action.
        if (death)
            w->SetGhostTime(death->AnmTotalTime);
        // A mounted warrior keeps its angles, as turning it would turn the ride under the player.
        if (cAIStatisticsManager::GetInstance()->GetMountedEntity() != w) {
            V3D here, there;
            w->GetPosition(&here);
            k->GetPosition(&there);
            // The yaw is the negated direction to the killer less a quarter turn: a killer
            // straight along +x gives -1.57, one along +z about -3.14. Pitch and roll become zero.
            const V3D angles(0.0f, -std::atan2(there.z - here.z, there.x - here.x) - 1.57f, 0.0f);
            w->SetAngles(angles);
            w->SetViewAng(angles);
        }
        if (w->GetHitRecord().Reaction == 5 && cls && cls->FindAction("HitUp"))
            PlayForced("HitUp");
        else if (deathAction)
            PlayForced(deathAction);
    } else if (!killer || !*killer || EnemyNameIs(killer, "lightray")) {
        PlayForced("HitDeathSun");
    }
    cAICharSpec::OnDeath(killer);
}

// The chase ------------------------------------------------------------------------------------------------------

float cAICharStChaseVampireWarrior::GetShirkCheckDistance() const {
    // Without an entity the margin of 50 units remains.
    const cEntity* e = GetEntity();
    return (e ? AIEntitySize(e) : 0.0f) + 50.0f;
}

bool cAICharStChaseVampireWarrior::ChaseStep() {
    cAICharStChase::ChaseStep();
    sWalkCharControl* control = GetControl();
    cAIChar* ai = GetAI();
    // While a do-action is active it owns the movement, so the sideways input is cleared and no
    // strafe or pose starts.
    if (ai && ai->FindSubComponent("DO ACTION ENT CHAR", false, AI_STATUS_ACTIVE)) {
        if (control)
            control->Str = 0.0f;
        return true;
    }
    const char* action = EnemyChannel0(GetEntity());
    if (m_moveMode != 0)
        return true;
    // The end of a strafe plays out without sideways input before a new side is considered.
    if (IsEndAnim(action) && IsStrafeAnim(action)) {
        if (control)
            control->Str = 0.0f;
        return true;
    }
    strafeTimer += Step();
    if (strafeTimer > strafePeriod) {
        strafeTimer = 0.0f;
        auto* specialised = dynamic_cast<cAICharSpec*>(ai);
        // One choice in five, on average, is to stand; otherwise the search for a free side is
        // given the last side as well.
        if (Rand() % 5 == 0 || !specialised)
            strafeSide = AI_SIDE_NONE;
        else
            strafeSide = specialised->FindFreeDirection(300.0f, strafeSide);
    }
    if (strafeSide == AI_SIDE_RIGHT || strafeSide == AI_SIDE_LEFT) {
        if (EnemyTryStrafe(this, strafeSide, 300.0f))
            return true;
        strafeSide = AI_SIDE_NONE;
        // Starting above zero brings the next choice sooner: with a period of 1.5 seconds it comes
        // after 0.5 to 1.1 seconds.
        strafeTimer = RandRange(0.4f, 1.0f);
    }
    // The idle: the combat poses, away from the player.
    cEntity* player = cAICharSpec::GetPlayerEntity();
    if (!player || !control || control->Walk != 0.0f)
        return true;
    control->Str = 0.0f;
    auto* w = dynamic_cast<cWalkCharEntity*>(GetEntity());
    // 160000 is 400 squared: poses start from 400 units on. A pose already running is kept, or it
    // would be restarted on each step.
    if (!w || !w->GetActCtrl() || !(EnemyDistanceSq(player, w) >= 160000.0f) ||
        EnemyNameIsOneOf(action, {"RelaxCombat", "RelaxCombat0", "RelaxCombat1"}))
        return true;
    static const char* const kPoses[] = {"RelaxCombat", "RelaxCombat0", "RelaxCombat1"};
    w->GetActCtrl()->PlayAction(kPoses[Rand() % 3], false, 1.0f);
    return true;
}

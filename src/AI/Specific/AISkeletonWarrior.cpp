/*
 * Drives an enemy that fights with or without a shield, answers incoming hits by blocking or
 * dodging, and can fall into timed special states such as fake death, blindness and craziness. On
 * each think a special state takes over completely; otherwise the warrior looks at attacks,
 * obstacles and pending reactions before the base class thinks. An attack is first drawn as a kind
 * (near, dash or twister), then written into the do-action record, and WarriorRules tests it again
 * just before it starts. bHasShield picks between plain action names and their "Ns" forms.
 * Warriors affect each other through time stamps in the statistics manager and through the team
 * manager's stop, which a twister takes once and must give back once.
 */
#include "AI/Specific/AISkeletonWarrior.h"

#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIObject/AILineChecks.h"
#include "AI/Generic/AIState.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/NodesWorld2D.h"
#include "AI/Generic/TriggerArea.h"
#include "AI/Specific/AICreature.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Render/CameraState.h"
#include "Entities/ObjEntity.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
#include "Global/ParamFunctor.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

bool Contains(const char* text, const char* part) {
    return EnemyNameContains(text, part);
}

V3D PositionOf(const cEntity* e) {
    return EnemyEntityPosition(e);
}

// Height is left out, so a target straight above counts as distance zero. The air attack test
// relies on this to find a player who is jumping close by.
float FlatDistanceSq(const cEntity* a, const cEntity* b) {
    const V3D p = PositionOf(a), q = PositionOf(b);
    return (p.x - q.x) * (p.x - q.x) + (p.z - q.z) * (p.z - q.z);
}

float DistanceSq(const V3D& a, const V3D& b) {
    const V3D d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

cAITeamManager* Teams() {
    return cAITeamManager::GetInstance();
}

// Gives an empty string, not null, for anything that is not a walking character or has no action
// class, so the result can go straight into comparisons and "%s" formats.
const char* ClassNameOf(const cEntity* e) {
    const auto* w = dynamic_cast<const cWalkCharEntity*>(e);
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    return cls ? cls->GetName() : "";
}


// Remembers the last walking character the sphere walk visits.
class cRememberWalkChar : public IParamFunctor<cEntity*> {
public:
    // Each match overwrites the one before, so the result depends on the order of the walk and is
    // not the nearest character.
    void Call(cEntity* e) override {
        if (e && e->IsTypeHash(EntityType::WalkChar))
            remembered = e;
    }
    cEntity* remembered = nullptr;
};

// Null when there is no world or no walking character in range. The entity at the centre can be
// the answer too, so a caller must compare the result with itself.
cEntity* LastWalkCharInSphere(const V3D& centre, float radius) {
    cWorld* world = GetWorld();
    cRememberWalkChar walk;
    if (world)
        world->ForEntitiesInSphere(0x10, centre, radius, nullptr, &walk, false, 0);
    return walk.remembered;
}

const char* const kAttackActions[] = {"Attack",       "NsAttack",       "Attack1",     "NsAttack1",
                                      "Attack0",      "NsAttack0",      "Attack2",     "NsAttack2",
                                      "AttackDash",   "NsAttackDash",   "AttackAir",   "NsAttackAir",
                                      "BlockBreaker", "NsBlockBreaker", "TwisterInit", "BlockAttack"};

// The listed names are compared whole, so reactions such as "AttackFail" do not count as a running
// attack, although they contain the word.
bool IsRunningAttack(const char* action) {
    for (const char* a : kAttackActions)
        if (EnemyNameIs(action, a))
            return true;
    return false;
}

} // namespace

bool IsSkeletonWarriorEntity(const cEntity* e) {
    return EnemyNameIs(ClassNameOf(e), "SkeletonWarrior");
}

// The script receives the twisting warrior's name first and the touched character's second. If the
// script function cannot be set, the hit is dropped quietly.
void SkeletonWarriorTwisterHit(const char* self, const char* hit) {
    cPy_Function f;
    if (!f.SetFunc("SkeletonWarrior.TwisterHit"))
        return;
    f.PushString(self);
    f.PushString(hit);
    f.Call(true);
}

// The warrior -----------------------------------------------------------------------------------------

cAISkeletonWarrior::cAISkeletonWarrior(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    // A single space marks a record with no chosen action. EvaluateAttackChoice makes a new choice
    // only while the record holds this value, so it must not be changed to an empty string on its
    // own.
    GetDoActionParams()->action = " ";
    fShieldLife = GetEnemyParam("ShieldLife");
    extraAttackAction = "AttackAir";
    obstaclePeriod = 0.5f;
    areaState = AREA_NONE;
}

// A warrior that goes mid-twister gives back the attackers' stop it took, or
// the whole team would wait for good; reactions scheduled on it go with it.
cAISkeletonWarrior::~cAISkeletonWarrior() {
    if (m_twisterRunning) {
        m_twisterRunning = false;
        // The manager is tested for null here, so a warrior destroyed when there is no manager
        // simply skips the release.
        if (cAITeamManager* teams = cAITeamManager::PeekInstance())
            teams->RestoreAttackers();
    }
    EnemyRemoveScheduledCalls(this);
}

// Plays on the walking character's controller with the forced flag set. False means that there was
// no controller, no name, or that the controller refused the action.
bool cAISkeletonWarrior::PlayForced(const char* name) {
    cWalkCharEntity* w = GetWalkChar();
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    return ctrl && name && ctrl->PlayAction(name, true, 1.0f);
}

// The key holds the class name and not the entity's own, for example
// "LastAirAttackSkeletonWarrior", so all warriors of one class share one air attack stamp and one
// attack delays the others. A null or zero-sized buffer is left alone, and a long name is cut to
// fit.
void cAISkeletonWarrior::FormatAirAttackKey(const cEntity* entity, char* key, size_t size) {
    if (!key || size == 0)
        return;
    std::snprintf(key, size, "LastAirAttack%s", ClassNameOf(entity));
}

// Despite the name this is a yes or no answer: it stops at the first member of "ENEMIES" whose
// channel 0 action contains the text. "Twister" therefore also finds "NsTwisterInit" and
// "TwisterEnd".
bool cAISkeletonWarrior::CountEnemiesNamed(const char* text) {
    std::vector<cAIInfoMemberTeam*> members;
    cAITeamList::GetInstance()->GetMetaTeamMembers("ENEMIES", &members);
    for (cAIInfoMemberTeam* m : members)
        if (m && Contains(EnemyChannel0(m->GetEntity()), text))
            return true;
    return false;
}

// Script members and methods ---------------------------------------------------------------------------

bool cAISkeletonWarrior::AccessBool(const char* name, bool* value, bool set) {
    if (!value || !EnemyNameIs(name, "bHasShield"))
        return cAIEnemy::AccessBool(name, value, set);
    if (set)
        bHasShield = *value;
    else
        *value = bHasShield;
    return true;
}

bool cAISkeletonWarrior::AccessFloat(const char* name, double* value, bool set) {
    if (!value || !EnemyNameIs(name, "fShieldLife"))
        return cAIEnemy::AccessFloat(name, value, set);
    if (!set) {
        *value = fShieldLife;
        return true;
    }
    // The old shield life stays in place, but the call still returns true because the name was
    // recognised and must not be passed on to the base class.
    if (!std::isfinite(*value)) {
        DebugPrintf("WARNING : %s: fShieldLife refused a non-finite number\n", EntityName());
        return true;
    }
    fShieldLife = float(*value);
    return true;
}

int cAISkeletonWarrior::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    if (!EnemyNameIsOneOf(name, {"LoseShield", "OnAfterDash", "OnFakeDeathEnd", "StartTwister"}))
        return cAIEnemy::CallFunction(name, args, state);
    // The return value is 1 when a known function arrives without arguments and 0 when it was
    // carried out. Unknown names have already gone to the base class.
    if (!args)
        return 1;
    if (EnemyNameIs(name, "LoseShield")) {
        BreakShield();
    } else if (EnemyNameIs(name, "OnAfterDash")) {
        // The wait between dashes is counted from the end of a dash. The stamp has one fixed name,
        // so it holds back the other warriors as well.
        cAIStatisticsManager::GetInstance()->SetTimeStamp("SkeletonWarriorLastDashAttack");
        OnAttackDone();
    } else if (EnemyNameIs(name, "OnFakeDeathEnd")) {
        if (cWalkCharEntity* w = GetWalkChar()) {
            const cActClass* cls = w->GetActClass();
            // Recovery only ever raises life: with a class life of 200 and FakeDeathRecoverPerc at
            // 40 the floor is 80, so a warrior at 30 rises to 80 and one at 120 keeps 120. A
            // missing class counts as 100.
            const float maximum = cls ? float(cls->Life) : 100.0f;
            w->SetLife(std::max(w->GetLife(), int(maximum * GetEnemyParam("FakeDeathRecoverPerc") * 0.01f)));
        }
        Teams()->ReleaseAttacker(this);
    } else {
        // The script's "StartTwister" lands here and starts the steering. The method StartTwister
        // comes earlier in the attack and only plays the opening action.
        StartTwisterSteering();
    }
    return 0;
}

// The flag is cleared first, so that name choices made from here on give the "Ns" forms. The
// default loop is changed before the break is played.
void cAISkeletonWarrior::BreakShield() {
    bHasShield = false;
    cWalkCharEntity* w = GetWalkChar();
    if (cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr)
        ctrl->SetDefLoop("NsRelax", true);
    PlayForced("ShieldBroken");
    if (w)
        w->SetActionSet("Ns");
}

// Activation and the chase -------------------------------------------------------------------------------

bool cAISkeletonWarrior::OnActivate() {
    // Calls cAIChar directly, so any activation code in the classes between is bypassed. That is
    // why the chase is started by hand below.
    if (!cAIChar::OnActivate())
        return false;
    if (!bIsAttacking)
        StartChase();
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    // Stamping both attacks now makes a fresh warrior wait the full interval before its first dash
    // or twister. As the stamps are shared, activating one warrior also restarts the wait for
    // those already fighting.
    stats->SetTimeStamp("SkeletonWarriorLastDashAttack");
    stats->SetTimeStamp("SkeletonWarriorLastTwisterAttack");
    return true;
}

bool cAISkeletonWarrior::StartChase() {
    if (!cAIEnemy::StartChase())
        return false;
    cEntity* target = GetTargetEntity();
    if (!target)
        return false;
    float speed = (Rand() & 1) ? 0.5f : 1.0f;
    // While any team member twists, the random choice is overruled and the chase goes at half
    // speed.
    if (CountEnemiesNamed("Twister"))
        speed = 0.5f;
    // The mask keeps 15 bits, so r runs from 0 to 1 and the outer distance from 1200 to 1600; a
    // draw near the middle gives about 1400. The spread keeps warriors from all stopping on the
    // same ring.
    const float r = float(Rand() & 0x7FFF) / 32767.0f;
    stChaseParams p;
    p.Set(target, 800.0f, 1200.0f + 400.0f * r, speed, 3.0f, true);
    return EnterRequestedState(ChaseStateDesc(), &p);
}

const char* cAISkeletonWarrior::ChaseStateDesc() const {
    return cAICharStChaseSkeletonWarrior::kDesc;
}

const char* cAISkeletonWarrior::TwisterSteeringDesc() const {
    return cAISkeletonWarriorSteerCtrl::kDesc;
}

bool cAISkeletonWarrior::BeginAttackTurn() {
    // The do-action chase is entered only if the base class grants the turn, so the order of the
    // two calls matters.
    return cAIEnemy::BeginAttackTurn() && StartChaseDoAction();
}

bool cAISkeletonWarrior::CanAttackNow() {
    // Refuses about one time in three even when the base class agrees. The random number is drawn
    // only after that agreement.
    return cAIEnemy::CanAttackNow() && Rand() % 3 != 0;
}

// Besides returning the target, this writes the approach speed into the caller's record. The
// parameters must therefore be an sEnemyDoActionParams whenever the base class finds a target.
cEntity* cAISkeletonWarrior::GetAttackTarget(void* parameters) {
    cEntity* target = cAIEnemy::GetAttackTarget(parameters);
    if (!target)
        return nullptr;
    auto* record = static_cast<sEnemyDoActionParams*>(parameters);
    record->value1 = (Rand() & 1) == 0 ? 0.5f : 1.0f;
    if (CountEnemiesNamed("Twister"))
        record->value1 = 0.5f;
    return target;
}

bool cAISkeletonWarrior::OnChaseThink(cAIComponent* state) {
    auto* chase = dynamic_cast<cAICharStChase*>(state);
    cAITeamManager* teams = Teams();
    if (chase && teams->IsStopped() && !IsBlocking()) {
        stChaseParams p;
        chase->GetParams(&p);
        // Speeds are assigned as exactly 0.5 or 1.0, so the exact comparison works. After the
        // change the speed is 0.5, and the parameters are not set again on the next think.
        if (p.fSpeed == 1.0f) {
            stChaseParams slow;
            // The distances are kept and only the speed drops, but the chase is also pointed at
            // the player. Without a player the old parameters stay.
            slow.Set(RulesPlayer(), p.fMinDist, p.fMaxDist, 0.5f, 3.0f, true);
            if (slow.pTarget)
                chase->SetParams(slow);
        }
    }
    const char* action = GetChannel0Action();
    // These are parts of names, so "Fake" covers "FakeDeathInit" as well as "NsFakeDeathEnd".
    // Returning here keeps the base class from chasing or attacking in the middle of such an
    // action.
    if (Contains(action, "Fake") || Contains(action, "Appear") || Contains(action, "Disappear") ||
        Contains(action, "StaticLoop"))
        return false;
    const cWalkCharEntity* w = GetWalkChar();
    cEntity* target = chase ? chase->GetTargetEntity() : nullptr;
    // A candidate that has run right into its target, closer than its own radius and for more than
    // two seconds, asks for an attack at once. The teams' stop and a running block still hold it
    // back.
    if (chase && w && target && candidate && !IsAttacking() && chase->IsDirectMode() &&
        GetDistanceTo(target) < w->GetRadius() && chase->GetTimeInState() > 2.0f && !IsBlocking() &&
        TwoSecondsSinceStamp() && !teams->IsStopped()) {
        RequestAttack();
        return false;
    }
    return cAIEnemy::OnChaseThink(state);
}

// The attack choice ----------------------------------------------------------------------------------------

void cAISkeletonWarrior::EvaluateAttackChoice() {
    // Cleared before any test, so each early return below leaves no stale decision waiting.
    decisionPending = false;
    if (!attackMode || IsBlocking() || IsDodging() || !TwoSecondsSinceStamp())
        return;
    sEnemyDoActionParams* record = GetDoActionParams();
    // When the chase has no clear line, the recorded action is thrown away. That lets the test
    // below pass and a new kind be drawn.
    auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15));
    if (chase && !chase->IsLineClear())
        record->action = " ";
    if (!(record->action == " "))
        return;
    if (IsRunningAttack(GetChannel0Action()))
        return;
    cEntity* player = AttackChoiceTarget();
    iAttackKind = ATTACK_NEAR;
    // The long attacks need a lucky half of the draws and a player at least 700 units away (700
    // squared is 490000). At 699 units, or on the other half, the near attack stays. CanTwister
    // goes first because the dash is only the second choice.
    if ((Rand() & 1) == 0 && player && !(DistanceSq(PositionOf(player), PositionOf(GetEntity())) < 490000.0f)) {
        if (CanTwister())
            iAttackKind = ATTACK_TWISTER;
        else if (CanDash())
            iAttackKind = ATTACK_DASH;
    }
    decisionPending = true;
}

// A pure test: it stamps nothing, as the dash time is written when the dash ends.
bool cAISkeletonWarrior::CanDash() {
    if (IsBlocking() || Contains(GetChannel0Action(), "Crazy"))
        return false;
    const float stamp = cAIStatisticsManager::GetInstance()->GetTimeStamp("SkeletonWarriorLastDashAttack");
    return GetWorldTime() - stamp > GetEnemyParam("TimeBetweenDashes");
}

// Not a pure test: answering true also uses up the shared twister time. Call it only when the
// twister will really be chosen.
bool cAISkeletonWarrior::CanTwister() {
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    if (IsBlocking() || Contains(GetChannel0Action(), "Crazy") || stats->GetMountedEntity())
        return false;
    if (!(GetWorldTime() - stats->GetTimeStamp("SkeletonWarriorLastTwisterAttack") >
          GetEnemyParam("TimeBetweenTwisters")))
        return false;
    if (CountEnemiesNamed("Twister"))
        return false;
    cEntity* player = RulesPlayer();
    cEntity* self = GetEntity();
    if (!player || !self)
        return false;
    // The twister needs a direct walkable path to the player at the start, even though the
    // steering later follows a trail of waypoints.
    if (!CNodesWorld2D::CanWalkBetween(PositionOf(self), PositionOf(player), CreatureWalkTest(self), nullptr))
        return false;
    // Stamped after the last test, so a refusal costs nothing, while a second warrior asking
    // straight afterwards is turned down by the interval.
    stats->SetTimeStamp("SkeletonWarriorLastTwisterAttack");
    return true;
}

void cAISkeletonWarrior::ChooseNextAction() {
    switch (iAttackKind) {
    case ATTACK_NEAR:
        ChooseAttack();
        break;
    case ATTACK_DASH:
        StartDashAttack();
        break;
    case ATTACK_TWISTER:
        StartTwister();
        break;
    default:
        break;
    }
}

// Copies the current do-action parameters, changes the copy and applies it. A null action keeps
// the recorded action and its distances, and only clears the stopped flag. Without a do-action
// state nothing happens.
void cAISkeletonWarrior::StartRecordedAttack(const char* action, float minimum, float maximum) {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return;
    stChaseDoActionParams record;
    state->GetParams(&record);
    if (action) {
        sEnemyAttackRow row;
        row.action = action;
        row.minimum = minimum;
        row.maximum = maximum;
        row.setApproach = false;
        EnemyAttackRow(&record, row);
    }
    record.bActionStopped = false;
    EnemyApplyRecord(this, state, record);
}

// Draws 0, 1 or 2 without repeating: 0 gives "Attack", 1 gives "Attack1", both for distances from
// 0 to 250, and 2 runs again whatever the record already holds.
void cAISkeletonWarrior::ChooseAttack() {
    const int draw = RandomNoRepeat(0, 2, EnemyBehaviourKey(this));
    if (draw == 0 || draw == 1) {
        const std::string action = Prefixed(draw == 0 ? "Attack" : "Attack1");
        StartRecordedAttack(action.c_str(), 0.0f, 250.0f);
    } else {
        StartRecordedAttack(nullptr, 0.0f, 0.0f);
    }
}

void cAISkeletonWarrior::StartDashAttack() {
    const std::string action = Prefixed("AttackDash");
    // This range begins at 500, so WarriorRules treats the dash as a long attack and demands that
    // the warrior be on screen.
    StartRecordedAttack(action.c_str(), 500.0f, 800.0f);
}

bool cAISkeletonWarrior::TrySpecialAttack() {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return false;
    stChaseDoActionParams record;
    state->GetParams(&record);
    cEntity* target = record.pTarget;
    cEntity* self = GetEntity();
    if (!target || !self)
        return false;
    // The air attack is meant for a target on another level, with a vertical gap of at least one
    // unit between the bodies. The negated form also refuses a gap that is not a number.
    if (!(AIBodyVerticalGap(self, target, PositionOf(self), PositionOf(target)) >= 1.0f))
        return false;
    sEnemyAttackRow row;
    // Recorded without a prefix even when the shield is gone. WarriorRules notices the mismatch
    // later and plays "NsAttackAir" instead.
    row.action = "AttackAir";
    row.maximum = 500.0f;
    row.maximumVertical = 350.0f;
    row.setApproach = false;
    EnemyAttackRow(&record, row);
    record.bActionStopped = false;
    return EnemyApplyIfChanged(this, record);
}

// The twister ------------------------------------------------------------------------------------------------

void cAISkeletonWarrior::StartTwister() {
    // Invulnerability and both fairy flags stay on until EndTwister takes them back, so each way
    // out of a twister has to go through it.
    if (cWalkCharEntity* w = GetWalkChar())
        w->SetInvulnerable(true);
    bIgnoredByFairy = true;
    bIgnoredByBerserkFairy = true;
    // The flag ties one StopAttackers to one RestoreAttackers. Without it a second start would
    // stop the team twice, while the end would release it only once.
    if (!m_twisterRunning) {
        m_twisterRunning = true;
        Teams()->StopAttackers();
    }
    PlayForced(bHasShield ? "TwisterInit" : "NsTwisterInit");
}

void cAISkeletonWarrior::StartTwisterSteering() {
    // The spinning action is played only once the steering state has been entered; otherwise the
    // warrior would spin on the spot with nothing to end it.
    if (EnterRequestedState(TwisterSteeringDesc(), nullptr))
        PlayForced(bHasShield ? "Twister" : "NsTwister");
}

// Reached from the steering when the twister is over and from SetSpecialState when another effect
// cuts it short. It undoes what StartTwister set and frees the attacker's place.
void cAISkeletonWarrior::EndTwister() {
    bIgnoredByFairy = false;
    bIgnoredByBerserkFairy = false;
    if (cWalkCharEntity* w = GetWalkChar())
        w->SetInvulnerable(false);
    // The stamp from CanTwister is overwritten, so the interval in effect runs from the end of the
    // twister and not from its choice.
    cAIStatisticsManager::GetInstance()->SetTimeStamp("SkeletonWarriorLastTwisterAttack");
    // Only the stop this warrior took is given back.
    if (m_twisterRunning) {
        m_twisterRunning = false;
        Teams()->RestoreAttackers();
    }
    PlayForced(bHasShield ? "TwisterEnd" : "NsTwisterEnd");
    Teams()->ReleaseAttacker(this);
}

// Reactions -----------------------------------------------------------------------------------------------

void cAISkeletonWarrior::ReactToPreHit(const char* attacker, float time, const V3D& point, int dodgeValue, int extra) {
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return;
    // A bad number would pass unnoticed through the comparisons below and end up in the scheduled
    // reaction, so the hit is turned away here.
    if (!std::isfinite(time) || !std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) {
        DebugPrintf("WARNING : %s: a hit with a non-finite time or point refused\n", EntityName());
        return;
    }
    if (w->IsInvulnerable()) {
        DebugPrintfCh(DEBUG_CH_AI_TRACE, "Invulnerable!!\n");
        return;
    }
    if (lobotomized) {
        DebugPrintfCh(DEBUG_CH_AI_TRACE, "I am lobotomized!!\n");
        return;
    }
    if (IsBlocking() || IsDodging()) {
        DebugPrintfCh(DEBUG_CH_AI_TRACE, "Currently blocking or dodging!!\n");
        return;
    }
    if (!CanBlendIntoDefence()) {
        DebugPrintfCh(DEBUG_CH_AI_TRACE, "Can\xB4t react on action %s!!\n", GetChannel0Action());
        return;
    }
    if (!TwoSecondsSinceStamp()) {
        DebugPrintfCh(DEBUG_CH_AI_TRACE, "Can\xB4t react While a Hit Window is active!!\n");
        return;
    }
    if (IsPlayerSyncing()) {
        DebugPrintfCh(DEBUG_CH_AI_TRACE, "Can\xB4t react While a Sync Block Window is active!!\n");
        return;
    }
    // No reaction while the player spends stamina, or when the warrior is dead, held by fairies,
    // in a special state, or bound to smart data that does not allow reactions.
    if (AIGvarInt("IsKestrelUsingStamina", 0) == 1 || w->GetLife() <= 0 || !fairies.empty() || bIsCrazy ||
        (GetAssignedSmartData() && !reactWithSmartData)) {
        DebugPrintfCh(DEBUG_CH_AI_TRACE, "Canceling OnBeforeHit with other conds\n");
        return;
    }
    // With a probability of 0.7, a draw of 0.85 ignores the hit and a draw of 0.4 goes on, so
    // about three hits in ten get no answer. Without the parameter the warrior goes on every time.
    if (HasEnemyParam("ReactionAgainstHitProb")) {
        const float u = RandRange(0.0f, 1.0f);
        if (u > GetEnemyParam("ReactionAgainstHitProb")) {
            DebugPrintfCh(DEBUG_CH_AI_TRACE, "Bad Luck!! (%.02f)\n", double(u));
            return;
        }
    }
    // A positive time means the blow has yet to land. The reaction is scheduled reactionLeadTime
    // before it and nothing is chosen now, so the code below only sees a time of zero or less.
    if (time > 0.0f) {
        DebugPrintfCh(DEBUG_CH_AI_TRACE, "Deferring...\n");
        ScheduleReaction(attacker, time - reactionLeadTime, point, dodgeValue, extra);
        return;
    }
    // The attacker is looked up by name at the moment of reacting, as it may no longer be usable.
    cEntity* enemy = FindUsableEntity(attacker);
    if (!enemy)
        return;
    const bool moves = CanDodge(), attacks = CanDodgeAttack();
    bool block = true;
    // Blocking is the default and is given up only if some dodge is possible. Then an unblockable
    // hit, a lost shield or a bad draw turns it into a dodge: with BlockAgainstDodgeProb at 0.6, a
    // draw of 0.75 dodges and one of 0.5 still blocks.
    if ((moves || attacks) &&
        ((HasEnemyParam("BlockAgainstDodgeProb") && GetEnemyParam("BlockAgainstDodgeProb") < RandRange(0.0f, 1.0f)) ||
         w->GetHitRecord().Unblockable == 1 || !bHasShield))
        block = false;
    const int sector = GetSectorOfPoint(PositionOf(enemy));
    // The shield is tested again because block stays true when no dodge is possible, even for a
    // warrior without one.
    if (block && bHasShield && CanBlock()) {
        DebugPrintfCh(DEBUG_CH_AI_TRACE, "Trying to block (from %s)\n", GetChannel0Action());
        StartBlock(sector, time);
        return;
    }
    // If the counter dodge is the only one available, a dodge value of zero rules it out. A plain
    // dodge has no such condition.
    if (moves || (attacks && dodgeValue != 0)) {
        DebugPrintfCh(DEBUG_CH_AI_TRACE, "Trying to dodge\n (from %s)\n", GetChannel0Action());
        // With both dodges available, the counter is used only when the player is in attack range
        // and the attacker stands in front; in all other cases the warrior just moves away.
        if (moves && !attacks)
            Dodge(sector, time, dodgeValue);
        else if (attacks && !moves)
            DodgeAttack(sector, time, dodgeValue);
        else if (!IsPlayerInAttackRange() || sector != AI_SECTOR_FRONT)
            Dodge(sector, time, dodgeValue);
        else
            DodgeAttack(sector, time, dodgeValue);
        return;
    }
    DebugPrintfCh(DEBUG_CH_AI_TRACE, "No block, no dodges in the Enemy\n");
}

bool cAISkeletonWarrior::Dodge(int sector, float time, int dodgeValue) {
    (void)time;
    // A dodge under way is not restarted, and the caller is told that no new one began.
    if (EnemyNameIsOneOf(GetChannel0Action(), {"NsDodgeLeft", "NsDodgeRight", "NsDodgeBack"}))
        return false;
    // MoveForHitReaction settles the side, which can differ from the sector the hit came from. Any
    // side other than right, left or back gives no action, and the dodge fails.
    const int side = MoveForHitReaction(300.0f, sector, dodgeValue);
    const char* action = side == AI_SIDE_RIGHT  ? "NsDodgeRight"
                         : side == AI_SIDE_LEFT ? "NsDodgeLeft"
                         : side == AI_SIDE_BACK ? "NsDodgeBack"
                                                : nullptr;
    cWalkCharEntity* w = GetWalkChar();
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    return action && ctrl && ctrl->PlayAction(action, false, 1.0f);
}

bool cAISkeletonWarrior::DodgeAttack(int sector, float time, int dodgeValue) {
    (void)time;
    if (!CanDodgeAttack()) {
        DebugPrintf("ERROR: Dodge Attack is not possible!!\n");
        return false;
    }
    if (IsDodging()) {
        DebugPrintf("ERROR: Dodge Attack is not possible, currently Dodging!!\n");
        return false;
    }
    const int side = MoveForHitReaction(300.0f, sector, dodgeValue);
    const char* action = nullptr;
    // There is no backward counter, so for the back side one of the two sideways ones is drawn at
    // random.
    if (side == AI_SIDE_RIGHT)
        action = "NsDodgeRightAttack";
    else if (side == AI_SIDE_LEFT)
        action = "NsDodgeLeftAttack";
    else if (side == AI_SIDE_BACK)
        action = (Rand() & 1) ? "NsDodgeLeftAttack" : "NsDodgeRightAttack";
    cWalkCharEntity* w = GetWalkChar();
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    return action && ctrl && ctrl->PlayAction(action, false, 1.0f);
}

bool cAISkeletonWarrior::PlayHitReaction(int direction, int strength) {
    // State 0 is the fake death: a warrior lying down must not flinch, and a blocking one keeps
    // its guard.
    if ((bIsCrazy && iCrazyState == 0) || IsBlocking())
        return false;
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return false;
    const char* animText = w->GetHitRecord().ReactionAnim.c_str();
    const std::string anim = animText ? animText : "";
    // The hit record can overrule the strength. Three names map to strengths 1 to 3, and any other
    // name is played directly if the class has that action. An unknown name falls through and the
    // strength passed in counts.
    if (!anim.empty()) {
        if (anim == "HitSoft") {
            strength = 1;
        } else if (anim == "HitMed") {
            strength = 2;
        } else if (anim == "HitHard") {
            strength = 3;
        } else {
            const cActClass* cls = w->GetActClass();
            if (cls && cls->FindAction(anim.c_str()))
                return PlayForced(anim.c_str());
        }
    }
    // Minus one asks for no reaction. It is tested after the record's animation, so a record with
    // "HitMed" still produces one.
    if (strength == -1)
        return false;
    if (strength == 4)
        strength = 3;
    PlayForced("Relax");
    // Strength 5 has a single action for all directions, so it leaves before the direction is
    // checked.
    if (strength == 5)
        return DoRandomActionVariant("HitUp");
    static const char* const kNames[4][3] = {{"HitSoftFront", "HitMedFront", "HitHardFront"},
                                             {"HitSoftBack", "HitMedBack", "HitHardBack"},
                                             {"HitSoftLeft", "HitMedLeft", "HitHardLeft"},
                                             {"HitSoftRight", "HitMedRight", "HitHardRight"}};
    // Guards the table lookup. Direction 2 with strength 3 reads row 2, column 2, which is
    // "HitHardLeft"; a direction of 4 or a strength of 0 would read outside the table.
    if (direction < 0 || direction > 3 || strength < 1 || strength > 3)
        return false;
    return DoRandomActionVariant(Prefixed(kNames[direction][strength - 1]).c_str());
}

int cAISkeletonWarrior::AttackFailReaction() {
    const cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    // A block shorter than the threshold, 0.3 by default, gives the hard failure and returns 2,
    // unless it was a rapid block. Longer or rapid blocks give the soft failure and return 1.
    if (AIGvarFloat("SyncBlockThreshold", 0.3f) > stats->blockTime && !stats->rapidBlock) {
        PlayForced(Prefixed("AttackFail").c_str());
        cEntity* player = RulesPlayer();
        cWorld* world = GetWorld();
        // In this power mode a well-timed block also applies the blinding call around the player,
        // within 500 units by default. The default of -1 keeps it off when the variable is
        // missing.
        if (AIGvarInt("ScorerLightPowerUse", -1) == 1 && player && world)
            world->CallForEntitiesInSphere(0x10, PositionOf(player), AIGvarFloat("KestrelBlindDistance", 500.0f),
                                           BlindEntityByBlockFunc(), true, 0);
        return 2;
    }
    PlayForced(Prefixed("AttackFailSoft").c_str());
    return 1;
}

void cAISkeletonWarrior::OnDeath(const char* attacker) {
    Die(attacker, bHasShield ? "FakeDeathDeath" : "NsFakeDeathDeath");
}

// Special states -----------------------------------------------------------------------------------------------

bool cAISkeletonWarrior::CanGoCrazy(int kind) {
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return false;
    const cActCtrl* ctrl = w->GetActCtrl();
    if (ctrl && IsAditionalIn(ctrl->GetActClass()))
        return false;
    if (kind != -1 && IsInvulnerableToCrazy(kind))
        return false;
    // This check has side effects: a fairy attack in progress is broken off here, even if a later
    // test refuses the state.
    if (kind == 1 && EnemyNameIs(GetChannel0Action(), "FairyAttack"))
        PlayForced("Relax");
    // Blinding a warrior in fake death does not replace that state but prolongs it: an elapsed
    // time of 5 seconds goes back to 3, and 1.2 goes back to 0, never below.
    if ((kind == 2 || kind == 5) && bIsCrazy && iCrazyState == 0)
        specialElapsed = std::max(specialElapsed - 2.0f, 0.0f);
    // Kind 0 gets past invulnerability. That matters for ending a state too, because Think and the
    // area code pass kind 0 when they switch one off.
    if (kind != 0 && IsInvulnerable())
        return false;
    if (kind == 1 || kind == 3) {
        // Kinds 1 and 3 need a warrior in no special state (-1). The one exception is kind 3,
        // which may take over from kind 2.
        if (iCrazyState != -1 && !(kind == 3 && iCrazyState == 2))
            return false;
        return w->GetLife() > 0;
    }
    if (kind == 0 || kind == 4)
        return w->GetLife() > 0;
    if (kind == 2 || kind == 5) {
        const cActCtrl* ctrl = w->GetActCtrl();
        // Blindness is refused while the action controller has a master or followers, since the
        // warrior is then tied to another character's action.
        return !(ctrl && (ctrl->GetMaster() || !ctrl->GetFollowers().empty()));
    }
    return false;
}

void cAISkeletonWarrior::SetSpecialState(bool on, int kind) {
    // The twister must end before the check below, because ending it lifts the invulnerability
    // that would refuse most kinds. It stays ended even if the new state is then refused.
    if (Contains(GetChannel0Action(), "Twister"))
        EndTwister();
    // The check guards switching off as well as on, so a dead warrior does not leave its special
    // state through here.
    if (!CanGoCrazy(kind))
        return;
    // The same state again only restarts its time; the opening action is not replayed.
    if (on && bIsCrazy && kind == iCrazyState) {
        specialElapsed = 0.0f;
        return;
    }
    cWalkCharEntity* w = GetWalkChar();
    bIsCrazy = on;
    if (on) {
        iCrazyState = kind;
        if (kind == 0) {
            PlayForced(bHasShield ? "FakeDeathInit" : "NsFakeDeathInit");
        } else if (kind == 1 || kind == 3 || kind == 4) {
            PlayForced(bHasShield ? "Crazy" : "NsCrazy");
        } else if (kind == 2 || kind == 5) {
            if (w)
                w->GetClock().SetSpeed(0.7f + RandRange(0.0f, 0.6f));
            PlayForced(bHasShield ? "BlindInit" : "NsBlindInit");
            fMaxTimeCrazy += RandRange(0.5f, 1.5f);
        }
    } else {
        // The old kind is kept aside because the end action depends on it, while iCrazyState must
        // already read -1 for the calls that follow.
        const int old = iCrazyState;
        iCrazyState = -1;
        const char* end = SpecialStateEndName(old);
        if (end && *end) {
            if (w)
                w->GetClock().SetSpeed(1.0f);
            PlayForced(end);
        }
        Teams()->AddCandidate(this, false);
        Teams()->ReleaseAttacker(this);
    }
    // Called after iCrazyState has its new value, so the listener receives -1 when the state ends.
    if (w)
        w->CallOnCrazySwitch(on, iCrazyState);
    specialElapsed = 0.0f;
}

const char* cAISkeletonWarrior::SpecialStateName(int kind) {
    switch (kind) {
    case 0:
        return bHasShield ? "FakeDeath" : "NsFakeDeath";
    case 2:
    case 5:
        return bHasShield ? "Blind" : "NsBlind";
    case 1:
    case 3:
    case 4:
        return bHasShield ? "Crazy" : "NsCrazy";
    default:
        return "";
    }
}

// An empty string means there is no end action; SetSpecialState then plays nothing and leaves the
// clock alone.
const char* cAISkeletonWarrior::SpecialStateEndName(int kind) {
    switch (kind) {
    case 0:
        return bHasShield ? "FakeDeathEnd" : "NsFakeDeathEnd";
    case 2:
    case 5:
        return bHasShield ? "BlindEnd" : "NsBlindEnd";
    case 3:
        // If the player has left the area by the time kind 3 ends, the warrior vanishes instead of
        // standing up to fight.
        if (areaState == AREA_NOT_IN)
            return bHasShield ? "Disappear" : "NsDisappear";
        return bHasShield ? "CrazyEnd" : "NsCrazyEnd";
    case 1:
    case 4:
        return bHasShield ? "CrazyEnd" : "NsCrazyEnd";
    default:
        return "";
    }
}

// A warrior in a special state goes back to that state's loop and keeps its place in the team
// lists. Only a normal one relaxes and gives up its turn as attacker. Held by fairies, it does
// neither.
void cAISkeletonWarrior::RelaxOrCrazy(int ignored) {
    (void)ignored;
    if (!fairies.empty())
        return;
    if (bIsCrazy) {
        cWalkCharEntity* w = GetWalkChar();
        if (cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr)
            ctrl->PlayAction(SpecialStateName(iCrazyState), false, 1.0f);
        return;
    }
    PlayForced("Relax");
    Teams()->AddCandidate(this, false);
    Teams()->ReleaseAttacker(this);
}

bool cAISkeletonWarrior::Think(float step) {
    if (!IsEnabled())
        return false;
    UpdateArea(step);
    // A special state replaces all normal thinking: no attack, obstacle check or base class think
    // runs until it ends.
    if (bIsCrazy) {
        specialElapsed += step;
        if (!IsEnabled())
            return true;
        cWalkCharEntity* w = GetWalkChar();
        // The state ends once its time has passed its limit, but a warrior with no life left is
        // never woken this way.
        if (fMaxTimeCrazy < specialElapsed && w && w->GetLife() > 0) {
            SetSpecialState(false, 0);
            return true;
        }
        // Finding the plain relax action, for example "NsRelax", while the state still runs means
        // something interrupted it. The effect and the matching action are then started again.
        const std::string relax = std::string(w ? w->GetExtraSufix() : "") + "Relax";
        if (relax == GetChannel0Action()) {
            const int kind = iCrazyState;
            EnemyCallScript("FXDamage.StartCrazyFX", EntityName(), kind);
            cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
            if (kind == 0) {
                PlayForced(bHasShield ? "FakeDeathInit" : "NsFakeDeathInit");
            } else if (kind == 2 || kind == 5) {
                if (w)
                    w->GetClock().SetSpeed(0.7f + RandRange(0.0f, 0.6f));
                PlayForced("Blind");
            } else if (kind == 4) {
                PlayForced("Crazy");
            } else if ((kind == 1 || kind == 3) && ctrl) {
                ctrl->PlayAction("Crazy", false, 1.0f);
            }
        }
        const char* a = GetChannel0Action();
        // The effect is stopped whenever the current action shows neither craziness nor blindness,
        // which includes the fake death. The call repeats on each think while that lasts.
        if (!Contains(a, "Crazy") && !Contains(a, "Blind"))
            EnemyCallScript("FXDamage.StopCrazyFX", EntityName());
        return true;
    }
    AttackBack();
    // A twisting warrior does not stop to break obstacles; its steering handles blocked ground by
    // itself.
    if (!Contains(GetChannel0Action(), "Twister"))
        CheckObstacles();
    DecideAction();
    UpdatePendingReaction();
    return cAICharSpec::Think(step);
}

// Areas ------------------------------------------------------------------------------------------------------------

void cAISkeletonWarrior::ResolveAreaState() {
    // Without a player or a prepared area the state is left as it is, to be settled by a later
    // call.
    if (!RulesPlayer() || !areaSetUp)
        return;
    SetAreaState(IsPlayerInMyArea() ? AREA_IN : AREA_NOT_IN);
}

void cAISkeletonWarrior::UpdateNotInArea(float dt) {
    (void)dt;
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return;
    const char* a = GetChannel0Action();
    if (IsPlayerInMyArea()) {
        // Only a warrior that has finished vanishing and waits in its static loop may appear. One
        // still in "Disappear" is left alone and tested again on the next update, so the state
        // changes only together with the action.
        if (EnemyNameIsOneOf(a, {"StaticLoop", "NsStaticLoop"})) {
            w->ClearGhostTime();
            PlayForced(bHasShield ? "Appear" : "NsAppear");
            SetAreaState(AREA_IN);
        }
        return;
    }
    // Without this test a vanishing or vanished warrior would start "Disappear" again on every
    // update. Twisters and fake deaths are left to finish.
    if (Contains(a, "Twister") || Contains(a, "Fake") || Contains(a, "StaticLoop") || Contains(a, "Disappear"))
        return;
    if (bIsCrazy)
        SetSpecialState(false, 0);
    // The longest possible time, which in effect lasts until ClearGhostTime is called when the
    // warrior appears again.
    w->SetGhostTime(FLT_MAX);
    PlayForced(bHasShield ? "Disappear" : "NsDisappear");
}

void cAISkeletonWarrior::UpdateInArea(float dt) {
    timeInAreaState += dt;
    if (IsPlayerInMyArea())
        return;
    const char* a = GetChannel0Action();
    // A fake death is ended at once and the warrior goes on to vanish. The other listed actions
    // return without changing the area state, so the test is repeated until they are over.
    if (Contains(a, "Fake"))
        SetSpecialState(false, 0);
    else if (Contains(a, "Twister") || Contains(a, "StaticLoop") || Contains(a, "Disappear"))
        return;
    if (cWalkCharEntity* w = GetWalkChar())
        w->SetGhostTime(FLT_MAX);
    PlayForced(bHasShield ? "Disappear" : "NsDisappear");
    SetAreaState(AREA_NOT_IN);
}

bool cAISkeletonWarrior::PlayObstacleBreaker() {
    return PlayForced(bHasShield ? "ObstacleBreaker" : "NsObstacleBreaker");
}

// The state factory ----------------------------------------------------------------------------------------------

cAIComponent* cAISkeletonWarrior::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    if (desc && *desc) {
        // The chase and the do-action state copy their settings from the parameters, so without
        // any the request passes to the base class. The pointer is cast unchecked and must match
        // the description.
        if (parameters && cAICharStChaseSkeletonWarrior::IsClassDesc(*desc))
            return new cAICharStChaseSkeletonWarrior(GetEntity(), owner,
                                                     *static_cast<const stChaseParams*>(parameters));
        if (parameters && cAICharDoActionEntSkeletonWarrior::IsClassDesc(*desc))
            return new cAICharDoActionEntSkeletonWarrior(GetEntity(), owner,
                                                         *static_cast<const stDoActionParams*>(parameters));
        // The steering needs no parameters, and this warrior becomes its owner when none is given.
        if (cAISkeletonWarriorSteerCtrl::IsClassDesc(*desc))
            return new cAISkeletonWarriorSteerCtrl(GetEntity(), owner ? owner : this);
    }
    return cAIEnemy::CreateState(desc, parameters, owner);
}

// The chase ------------------------------------------------------------------------------------------------------

bool cAICharStChaseSkeletonWarrior::NearWarriorStandsStill(cEntity* self) {
    cWorld* world = GetWorld();
    if (!self || !world)
        return false;
    class cRememberWarrior : public IParamFunctor<cEntity*> {
    public:
        void Call(cEntity* e) override {
            if (e && e->IsTypeHash(EntityType::WalkChar) && IsSkeletonWarriorEntity(e))
                remembered = e;
        }
        cEntity* remembered = nullptr;
    } walk;
    world->ForEntitiesInSphere(0x10, PositionOf(self), 300.0f, nullptr, &walk, false, 0);
    if (!walk.remembered)
        return false;
    // Only the last warrior visited within 300 units is judged, and it must be exactly motionless
    // on all three axes.
    const V3D v = walk.remembered->GetMoveVelocity();
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

bool cAICharStChaseSkeletonWarrior::ChaseStep() {
    // The strafing below runs only when the base class has not already handled the step.
    if (cAICharStChaseEnemy::ChaseStep())
        return true;
    return WarriorChaseStep(this, GetControl(), iStrafeSide, fStrafeTimer, fStrafePeriod);
}

// Side and timer belong to the caller and carry over between steps. The function keeps nothing
// itself, so any chase with such fields can use it.
bool cAICharStChaseSkeletonWarrior::WarriorChaseStep(cAICharStChaseEnemy* chase, sWalkCharControl* control, int& side,
                                                     float& timer, float period) {
    cEntity* self = chase->GetEntity();
    auto* warrior = dynamic_cast<cAISkeletonWarrior*>(chase->GetAI());
    if (!control || !warrior)
        return true;
    timer += warrior->GetStep();
    if (timer > period) {
        timer = 0.0f;
        // At each period half of the draws look for a free side; the other half stays put unless a
        // warrior close by stands still, in which case a side is sought anyway.
        side = ((Rand() & 1) == 0 || NearWarriorStandsStill(self)) ? warrior->FindFreeDirection(200.0f, side)
                                                                   : AI_SIDE_NONE;
    }
    if (side != AI_SIDE_NONE) {
        if (side != AI_SIDE_RIGHT && side != AI_SIDE_LEFT)
            return true;
        if (EnemyTryStrafe(chase, side, 300.0f, 0.7f))
            return true;
        side = AI_SIDE_NONE;
        // After a failed strafe the timer starts part of the way in, so the next draw comes
        // sooner: with a period of 3 seconds only 1 to 1.5 remain.
        timer = RandRange(1.5f, 2.0f);
    }
    control->Str = 0.0f;
    cEntity* player = warrior->RulesPlayer();
    const char* action = EnemyChannel0(self);
    // The waiting action is for a warrior that stands still at least 400 units from the player
    // (160000 is 400 squared) and is not already playing it.
    if (control->Walk != 0.0f || (player && DistanceSq(PositionOf(player), PositionOf(self)) < 160000.0f) ||
        Contains(action, "RelaxCombat") || Contains(action, "Twister"))
        return true;
    auto* w = dynamic_cast<cWalkCharEntity*>(self);
    if (cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr)
        ctrl->PlayAction(warrior->Prefixed((Rand() & 1) == 0 ? "RelaxCombat" : "RelaxCombat0").c_str(), false, 1.0f);
    return true;
}

// The do-action test ---------------------------------------------------------------------------------------------

bool cAICharDoActionEntSkeletonWarrior::IsAttackPathBlocked(cEntity* warrior) {
    auto* w = dynamic_cast<cWalkCharEntity*>(warrior);
    if (!w)
        return false;
    const float yaw = WrapAngle(w->GetLogicAngles().y);
    const V3D at = PositionOf(w);
    // At yaw 0 the warrior faces negative z, hence the minus signs. The end point lies 600 units
    // ahead at the same height.
    const V3D forward(at.x - 600.0f * std::sin(yaw), at.y, at.z - 600.0f * std::cos(yaw));
    const V3D d = (forward - at).Normalized();
    // The flat direction turned by a right angle: at yaw 0 d is (0, 0, -1) and side becomes (-150,
    // 0, 0). The three traces together cover a lane 300 units wide.
    const V3D side(150.0f * d.z, 150.0f * d.y, -150.0f * d.x);
    const cEntity* player = cAICharSpec::GetPlayerEntity();
    const V3D shifts[] = {V3D(), side, side * -1.0f};
    for (const V3D& s : shifts) {
        V3D point, normal;
        cEntity* hit = nullptr;
        // Anything in the way other than the player blocks the path, including another enemy.
        if (AITraceWithWorldFlags(false, false, w, 16u, at + s, forward + s, &point, &hit, true, &normal, 0) &&
            hit != player)
            return true;
    }
    return false;
}

// Ends the turn and returns false, so a failed rule can return it directly. The time stamp makes
// the warrior wait before attacking again.
bool cAICharDoActionEntSkeletonWarrior::GiveUpTurn(cAIEnemy* enemy) {
    enemy->fLastAttackTimeStamp = GetWorldTime();
    enemy->attackCount = 0;
    cAITeamManager::GetInstance()->RemoveAttacker(enemy);
    return false;
}

bool cAICharDoActionEntSkeletonWarrior::CanDoAction() {
    if (!cAICharDoActionEnt::CanDoAction())
        return false;
    auto* w = dynamic_cast<cWalkCharEntity*>(GetEntity());
    // The path test is handed over as a function, so its three traces run only if the rules reach
    // the point where they need it.
    return WarriorRules(Enemy(), w, m_params, [w] { return IsAttackPathBlocked(w); });
}

bool cAICharDoActionEntSkeletonWarrior::WarriorRules(cAIEnemy* enemy, cWalkCharEntity* w,
                                                     const stDoActionParams& params,
                                                     const std::function<bool()>& pathBlocked) {
    auto* warrior = dynamic_cast<cAISkeletonWarrior*>(enemy);
    // With no skeleton warrior behind the action there are no extra rules, so the base class's
    // approval stands.
    if (!warrior || !w)
        return true;
    // The later warrior keeps the player-only steps for the player.
    const bool onPlayer = !warrior->AimsAtChaseTarget() || params.pTarget == warrior->RulesPlayer();
    // Longer attacks must not come from off screen: a dash (500 to 800) or an air attack (up to
    // 500) needs the warrior in view, while a near attack (0 to 250) does not.
    if (onPlayer && (params.fMinDist > 100.0f || params.fMaxDist > 400.0f)) {
        ScreenPoint screen;
        float depth = 0.0f;
        if (!ProjectToScreen(PositionOf(w), &screen, &depth, true))
            return GiveUpTurn(enemy);
    }
    cActCtrl* ctrl = w->GetActCtrl();
    // While the team is stopped the warrior relaxes and does not attack, but unlike GiveUpTurn
    // this leaves its turn and its time stamp alone.
    if (cAITeamManager::GetInstance()->IsStopped()) {
        if (ctrl)
            ctrl->PlayAction("Relax", true, 1.0f);
        return false;
    }
    const char* action = params.sAction.c_str();
    const bool nsSet = EnemyNameIs(w->GetExtraSufix(), "Ns");
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    // Against a player whose block time has reached 1 the breaker is played at once. There is no
    // return here, so the rules below still decide about the recorded action.
    if (onPlayer && !EnemyNameIsOneOf(action, {"BlockBreaker", "NsBlockBreaker"}) && stats->blockTime >= 1.0f &&
        ctrl)
        ctrl->PlayAction(nsSet ? "NsBlockBreaker" : "BlockBreaker", true, 1.0f);
    if (EnemyNameIsOneOf(action, {"Attack", "NsAttack"}) && pathBlocked())
        return GiveUpTurn(enemy);
    if (!onPlayer)
        return true;
    if (!EnemyNameIsOneOf(action, {"AttackAir", "NsAttackAir"})) {
        char key[128];
        cAISkeletonWarrior::FormatAirAttackKey(w, key, sizeof(key));
        cEntity* target = params.pTarget;
        // Three conditions open the switch to an air attack: the shared stamp is old enough, the
        // target is less than 500 units away on the flat, and the player's recent ratio is high
        // enough. With PlayerJumpRatioToAttack at 30 the ratio must exceed 0.3.
        if (target && GetWorldTime() - stats->GetTimeStamp(key) > enemy->GetEnemyParam("MinTimeBetweenAirAttacks") &&
            FlatDistanceSq(target, w) < 250000.0f) {
            const float ratio = stats->GetRecentRatio(enemy->GetEnemyParam("CheckPlayerJumpTime"));
            if (!(ratio > enemy->GetEnemyParam("PlayerJumpRatioToAttack") * 0.01f))
                return true;
            // The air attack replaces the recorded action, so it is stamped, played here, and
            // false is returned to keep the recorded one from starting over it.
            stats->SetTimeStamp(key);
            if (ctrl)
                ctrl->PlayAction(nsSet ? "NsAttackAir" : "AttackAir", true, 1.0f);
            return false;
        }
        // A normal attack must wait until a running air attack is over.
        return !Contains(EnemyChannel0(w), "AttackAir");
    }
    // The recorded name and the current action set can disagree, for example after the shield
    // broke. The matching action is then played directly and the recorded one refused.
    if (EnemyNameIs(action, "AttackAir") && nsSet) {
        if (ctrl)
            ctrl->PlayAction("NsAttackAir", true, 1.0f);
        return false;
    }
    if (EnemyNameIs(action, "NsAttackAir") && !nsSet) {
        if (ctrl)
            ctrl->PlayAction("AttackAir", true, 1.0f);
        return false;
    }
    return true;
}

// The twister's steering ---------------------------------------------------------------------------------------------

template <class SteerBase>
tAISkeletonWarriorSteer<SteerBase>::tAISkeletonWarriorSteer(cEntity* entity, cAIComponent* creator)
    : SteerBase(entity, creator), fMaxTwisterTime(SkeletonWarriorMaxTwisterTime()) {
    // Null if the entity is driven by another kind of AI; the movement and the hit check then do
    // nothing.
    m_warrior = entity ? dynamic_cast<cAISkeletonWarrior*>(entity->GetAIChar()) : nullptr;
    m_walk = CreatureWalkTest(entity);
}

float SkeletonWarriorMaxTwisterTime() {
    return cAIBehavParamManager::GetInstance()->GetFloat("SkeletonWarrior", "MaxTimeDoingTwister");
}

template <class SteerBase> void tAISkeletonWarriorSteer<SteerBase>::AddWaypoint(const V3D& floor) {
    const V3D at = PositionOf(this->GetMovedEntity());
    if (Waypoints.IsEmpty()) {
        Waypoints.PushBack(floor);
        return;
    }
    // The first point counts as reached within 100 units (10000 is 100 squared) and is dropped
    // only when a new one is offered.
    if (DistanceSq(Waypoints.GetFirst()->value, at) < 10000.0f)
        Waypoints.PopFront();
    // A point less than 150 units from the last one adds nothing to the trail, so a player
    // standing still does not fill it.
    if (!Waypoints.IsEmpty() && DistanceSq(Waypoints.GetLast()->value, floor) < 22500.0f)
        return;
    // The oldest point makes room: with 11 in the list one is dropped and one added, so the trail
    // never grows past 11.
    if (Waypoints.GetCount() > 10)
        Waypoints.PopFront();
    Waypoints.PushBack(floor);
}

template <class SteerBase> void tAISkeletonWarriorSteer<SteerBase>::RefreshWaypoints(float step) {
    cEntity* self = this->GetMovedEntity();
    if (!self)
        return;
    fWaypointTimer += step;
    // The floor below the player is sampled about three times a second. If no floor is found, the
    // trail simply stays as it is.
    if (fWaypointTimer > 0.3f) {
        fWaypointTimer = 0.0f;
        cEntity* player = m_warrior ? m_warrior->RulesPlayer() : nullptr;
        V3D floor;
        if (player && AIProbeFloorForEntity(self, PositionOf(player), &floor, 100.0f, 5000.0f))
            AddWaypoint(floor);
    }
    const V3D at = PositionOf(self);
    // Shortens the trail: with points A, B, C, D and C directly reachable, B is removed and A, C,
    // D remain, then D is tested. At least three points are needed for the two next steps, and
    // each pass removes one, so the loop ends.
    while (Waypoints.GetCount() >= 3 &&
           CNodesWorld2D::CanWalkBetween(at, Waypoints.GetFirst()->next->next->value, m_walk, nullptr)) {
        const V3D first = Waypoints.GetFirst()->value;
        Waypoints.PopFront();
        Waypoints.PopFront();
        Waypoints.PushFront(first);
    }
}

template <class SteerBase> V3D tAISkeletonWarriorSteer<SteerBase>::ComputeSteering(float step) {
    // Set before the seek below, which reads these values from this object.
    this->maxSpeed = 700.0f;
    this->mass = 0.5f;
    RefreshWaypoints(step);
    if (Waypoints.IsEmpty())
        return V3D();
    return GetSteeringHelper()->SteerSeek(*this, Waypoints.GetFirst()->value);
}

template <class SteerBase> void tAISkeletonWarriorSteer<SteerBase>::ApplyToControl() {
    // Past the configured time the steering no longer drives the controls, although the twister
    // itself may go on until ApplyVelocity ends it.
    if (!(fTwisterTime > fMaxTwisterTime))
        SteerBase::ApplyToControl();
}

template <class SteerBase> void tAISkeletonWarriorSteer<SteerBase>::ApplyVelocity(float step) {
    cEntity* self = this->GetMovedEntity();
    cAISkeletonWarrior* warrior = Warrior();
    if (!self || !warrior || m_ended)
        return;
    auto* obj = dynamic_cast<cObjEntity*>(self);
    fTwisterTime += step;
    // The hard limit is never under 10 seconds: with a configured 6 the controls stop at 6 and the
    // twister ends after 10, and with 15 both come at 15. More than a second of blocked movement,
    // or a mounted entity, ends it early.
    if (fTwisterTime > std::max(fMaxTwisterTime, 10.0f) || fBlockedTime > 1.0f ||
        cAIStatisticsManager::GetInstance()->GetMountedEntity()) {
        if (obj)
            obj->SetVelocity(V3D());
        End();
        return;
    }
    this->direction = this->velocity.Normalized();
    const V3D at = PositionOf(self);
    const V3D candidate = at + this->direction * (step * this->velocity.Length());
    V3D floor;
    if (AIProbeFloorForEntity(self, candidate, &floor, 100.0f, 5000.0f)) {
        const auto* w = dynamic_cast<const cWalkCharEntity*>(self);
        const float radius = w ? w->GetRadius() : 0.0f;
        // A spot is refused if it is blocked or lies in another trigger area than the warrior's
        // own, so a twister cannot leave its area. Refused time adds up, and one successful move
        // clears it.
        if (AILineCheckBothWaysForEntity(self, floor, floor, radius, true, nullptr) ||
            FindTriggerAreaAt(floor) != warrior->area) {
            fBlockedTime += step;
        } else {
            self->SetPosition(floor);
            fBlockedTime = 0.0f;
        }
    }
    fHitCheckTimer += step;
    // Touches are tested about ten times a second, not on every step.
    if (fHitCheckTimer > 0.1f) {
        fHitCheckTimer = 0.0f;
        HitCheck();
    }
}

template <class SteerBase> void tAISkeletonWarriorSteer<SteerBase>::End() {
    // Set before the warrior is told, so that later movement and hit checks stop and the twister
    // is ended only once by this steering.
    m_ended = true;
    if (m_warrior)
        m_warrior->EndTwister();
}

// The template's methods are defined in this source file, so each steering base in use needs its
// own line here or linking fails.
template class tAISkeletonWarriorSteer<cAISteeringControl>;
template class tAISkeletonWarriorSteer<cAISteeringControlDLC>;

void cAISkeletonWarriorSteerCtrl::HitCheck() {
    cEntity* self = this->GetMovedEntity();
    cAISkeletonWarrior* warrior = Warrior();
    if (!self || !warrior || Ended())
        return;
    cEntity* hit = LastWalkCharInSphere(PositionOf(self), 300.0f);
    if (hit && hit != self) {
        SkeletonWarriorTwisterHit(self->GetName(), hit->GetName());
        // Another warrior in the way is reported to the script but does not stop the twister.
        if (!IsSkeletonWarriorEntity(hit)) {
            End();
            return;
        }
    }
    cEntity* player = cAICharSpec::GetPlayerEntity();
    // The walk above remembers a single character, so the player could be missed behind another
    // warrior. This separate test, also 300 units, closes that gap, and the return above prevents
    // a second report.
    if (player && DistanceSq(PositionOf(player), PositionOf(self)) < 90000.0f) {
        SkeletonWarriorTwisterHit(self->GetName(), "Kestrel");
        End();
    }
}

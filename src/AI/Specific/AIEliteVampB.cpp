/*
 * Holds the chase step shared by both elite vampires and the fight logic of the second one, which
 * teleports, throws two boomerangs and catches the player. EvaluateAttackChoice tries a catch,
 * then a teleport, and only then flags an attack for ChooseNextAction to queue. A teleport plans
 * three hop points at once; scripts then call OnAppear for each, with iDisappearCount naming the
 * hop. A boomerang flight ends in PutBoomerangInHand, which closes the attack. The time stamps for
 * catches and teleports hold these moves apart, and a catch sets its stamp in the future to
 * lengthen the pause.
 */
#include "AI/Specific/AIEliteVampB.h"

#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AICharStMov.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIState.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Render/CameraState.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
#include "Global/Script/ScriptHooks.h"
#include "Global/Sched/SchedFunctor.h"
#include "Global/Sched/SchedFunctorManager.h"
#include "Main/Debug/DebugOutput.h"
#include "World/BezierModifier.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <algorithm>
#include <cmath>
#include <cstring>

const V3D cAIEliteVampB::kPlayerSpot(51578.05f, 347.37f, 1516.07f);

namespace {

V3D PosOf(const cEntity* e) {
    V3D p;
    if (e)
        e->GetPosition(&p);
    return p;
}

float DistSq(const V3D& a, const V3D& b) {
    const V3D d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

float RadiusOf(const cEntity* e) {
    const auto* o = dynamic_cast<const cObjEntity*>(e);
    return o ? o->GetRadius() : 0.0f;
}

bool PlayOnEntity(cEntity* e, const char* action, bool forced) {
    auto* w = dynamic_cast<cWalkCharEntity*>(e);
    return w && w->GetActCtrl() && w->GetActCtrl()->PlayAction(action, forced, 1.0f);
}

bool OnScreen(const V3D& point) {
    ScreenPoint screen;
    float depth = 0.0f;
    return ProjectToScreen(point, &screen, &depth, true);
}

} // namespace

// The strafing chase step of both elite vampires ---------------------------------------------------------

bool EliteVampStrafeStep(cAICharStChaseEnemy* chase, int* side, float* timer, float period) {
    // The base step is named in full on purpose. The vampires' own ChaseStep calls this function,
    // so a virtual call here would never end. When the base step has handled the frame, no
    // strafing is added.
    if (chase->cAICharStChaseEnemy::ChaseStep())
        return true;
    cAIChar* ai = chase->GetAI();
    *timer += ai ? ai->GetStep() : 0.0f;
    if (*timer > period) {
        *timer = 0.0f;
        *side = Rand() % 3 != 0 ? EnemyFreeStrafeSide(ai, *side) : AI_SIDE_NONE;
    }
    if (*side == AI_SIDE_RIGHT || *side == AI_SIDE_LEFT) {
        if (EnemyTryStrafe(chase, *side, 200.0f))
            return true;
        *side = AI_SIDE_NONE;
        *timer = RandRange(3.0f, 3.5f);
    }
    if (*side != AI_SIDE_NONE)
        return true;
    // Standing still: the sideways control is cleared, or the last strafe would carry on, and an
    // idle action is started unless one is already playing.
    if (sWalkCharControl* control = chase->GetControl())
        control->Str = 0.0f;
    auto* w = dynamic_cast<cWalkCharEntity*>(chase->GetEntity());
    const char* running = EnemyChannel0(w);
    if (w && w->GetActCtrl() && !EnemyNameIsOneOf(running, {"RelaxCombat", "RelaxCombat0"}))
        w->GetActCtrl()->PlayAction((Rand() & 1) ? "RelaxCombat0" : "RelaxCombat", false, 1.0f);
    return true;
}

bool EliteVampChaseParams(cAIEnemy* enemy, stChaseParams* params) {
    cEntity* player = cAICharSpec::GetPlayerEntity();
    if (!player)
        return false;
    // Gives a value from 0 to 1, both ends included, because the mask and the divisor are both
    // 32767.
    const float r = float(Rand() & 0x7FFF) / 32767.0f;
    const bool covering =
        enemy->GetEnemyParam("ReactTimeIfPlayerCovering") < cAIStatisticsManager::GetInstance()->blockTime;
    // Against a player who blocks for long the vampire keeps closer: the second distance is drawn
    // from 300 to 600, against 800 to 1100 otherwise. The first distance drops from 300 to 100.
    if (covering)
        params->Set(player, 100.0f, 300.0f + r * 300.0f, 1.0f, 3.0f, true);
    else
        params->Set(player, 300.0f, 800.0f + r * 300.0f, 1.0f, 3.0f, true);
    return true;
}

// The enemy --------------------------------------------------------------------------------------------------

cAIEliteVampB::cAIEliteVampB(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    // The single space marks an empty queue, which EvaluateAttackChoice tests for by exact text.
    GetDoActionParams()->action = " ";
    extraAttackAction = "BlockBreaker";
    bInvulnerableToFairy = true;
    bInvulnerableToBerserkFairy = false;
}

// Its flights call nothing once it is gone, and no scheduled call stays aimed at it.
cAIEliteVampB::~cAIEliteVampB() {
    // The callbacks hold a plain pointer to this object. A flight that is already gone gives null
    // from its weak reference and is skipped.
    for (cWeakRef& f : m_flights)
        if (auto* m = dynamic_cast<CBezierModifier*>(f.Get()))
            m->SetEndCallback(nullptr);
    EnemyRemoveScheduledCalls(this);
    returnControl = nullptr;
}

// The base for each life percentage below, with 100 in place of a missing body or class.
float cAIEliteVampB::FullLife() const {
    const cWalkCharEntity* w = GetWalkChar();
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    return float(cls ? cls->Life : 100);
}

bool cAIEliteVampB::PlayOn(const char* action, bool forced, float blend) {
    cWalkCharEntity* w = GetWalkChar();
    return w && w->GetActCtrl() && w->GetActCtrl()->PlayAction(action, forced, blend);
}

bool cAIEliteVampB::CanFly() const {
    const cWalkCharEntity* w = GetWalkChar();
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    return cls && cls->CanFly;
}

// Script members and methods -----------------------------------------------------------------------------

bool cAIEliteVampB::AccessBool(const char* name, bool* value, bool set) {
    // CanCatch refuses while Leeching is set, and PutBoomerangInHand drops the boomerangs because
    // of it.
    bool* field = EnemyNameIs(name, "Leeching")         ? &Leeching
                  : EnemyNameIs(name, "FirstLeechDone") ? &FirstLeechDone
                                                        : nullptr;
    if (!field)
        return cAIEnemy::AccessBool(name, value, set);
    if (set)
        *field = *value;
    else
        *value = *field;
    return true;
}

bool cAIEliteVampB::AccessInt(const char* name, int* value, bool set) {
    // Scripts move iDisappearCount on between hops, and OnAppear reads it to choose the landing
    // point.
    int* field = EnemyNameIs(name, "iDisappearCount") ? &iDisappearCount
                 : EnemyNameIs(name, "AliveLycans")   ? &AliveLycans
                                                      : nullptr;
    if (!field)
        return cAIEnemy::AccessInt(name, value, set);
    if (set)
        *field = *value;
    else
        *value = *field;
    return true;
}

int cAIEliteVampB::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    // A listed name is handled here only if its arguments match the letters; everything else goes
    // to cAIEnemy. A method needs both an entry here and a branch below.
    static const struct {
        const char* name;
        const char* letters;
    } kMethods[] = {{"OnAfterBoomAttack", ""},  {"OnAppear", ""},           {"OnAfterDodge", ""},
                    {"IsBoomerangOutOfRange", "fff"}, {"OnThrowBoomerang", "f"}, {"OnCrazyEnd", ""},
                    {"IronMaidenDisappear", ""}, {"OnIronMaidenAppear", ""}, {"OnCenterAppear", ""},
                    {"OnAfterLeech", ""},       {"RecoverFromCatch", ""},   {"TeleportPlayerToCenter", "f"},
                    {"OnLeechingDisappear", ""}, {"SetArenaCentre", "fff"}, {"SetPlayerSpot", "fff"}};
    const char* letters = nullptr;
    for (const auto& m : kMethods)
        if (EnemyNameIs(name, m.name))
            letters = m.letters;
    if (!letters)
        return cAIEnemy::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    if (!in.Match(letters))
        return cAIEnemy::CallFunction(name, args, state);
    cWalkCharEntity* w = GetWalkChar();
    if (EnemyNameIs(name, "OnAfterBoomAttack")) {
        OnAttackDone();
        cAIStatisticsManager::GetInstance()->SetTimeStamp("EVALastBoomerangAttack");
    } else if (EnemyNameIs(name, "OnAppear")) {
        OnAppear();
    } else if (EnemyNameIs(name, "OnAfterDodge")) {
        CheckPlayerAttacked();
    } else if (EnemyNameIs(name, "IsBoomerangOutOfRange")) {
        float x = 0, y = 0, z = 0;
        in.ReadFloat(&x), in.ReadFloat(&y), in.ReadFloat(&z);
        if (!EnemyFiniteArgument(this, name, x) || !EnemyFiniteArgument(this, name, y) ||
            !EnemyFiniteArgument(this, name, z))
            return 0;
        const bool out = IsBoomerangOutOfRange(V3D(x, y, z));
        // Without a script state (a native caller) there is nowhere to push the answer.
        return state ? ScriptPushResults(state, "b", int(out)) : 0;
    } else if (EnemyNameIs(name, "SetArenaCentre") || EnemyNameIs(name, "SetPlayerSpot")) {
        float x = 0, y = 0, z = 0;
        in.ReadFloat(&x), in.ReadFloat(&y), in.ReadFloat(&z);
        // All three values must be finite. If one is not, the old point is kept whole rather than
        // partly replaced.
        if (EnemyFiniteArgument(this, name, x) && EnemyFiniteArgument(this, name, y) &&
            EnemyFiniteArgument(this, name, z))
            (EnemyNameIs(name, "SetArenaCentre") ? arenaCentre : playerSpot) = V3D(x, y, z);
    } else if (EnemyNameIs(name, "OnThrowBoomerang")) {
        // The value is cut to an integer first, so 0 and 0.5 both mean the left hand and 1 means
        // the right. PutBoomerangInHand reports the hands to the script with the same numbers.
        float which = 0;
        in.ReadFloat(&which);
        if (EnemyFiniteArgument(this, name, which))
            ThrowBoomerang(int(which) != 0);
    } else if (EnemyNameIs(name, "OnCrazyEnd")) {
        SetBossInvulnerable(0);
        if (w)
            w->SetInvulnerable(false);
    } else if (EnemyNameIs(name, "IronMaidenDisappear")) {
        IronMaidenDisappear();
    } else if (EnemyNameIs(name, "OnIronMaidenAppear")) {
        if (w)
            w->SetActive(true);
        PlayOn("IronMaidenAppear", true);
    } else if (EnemyNameIs(name, "OnCenterAppear")) {
        AppearAtCenter();
    } else if (EnemyNameIs(name, "OnAfterLeech")) {
        RejoinFight();
    } else if (EnemyNameIs(name, "RecoverFromCatch")) {
        SetSpecialState(false, 0);
        // Life is raised to the given percentage of full life and never lowered by this call.
        if (w)
            w->SetLife(std::max(w->GetLife(), int(FullLife() * GetEnemyParam("AfterCrazyRestorePercent") * 0.01f)));
    } else if (EnemyNameIs(name, "TeleportPlayerToCenter")) {
        float schedule = 0;
        in.ReadFloat(&schedule);
        if (EnemyFiniteArgument(this, name, schedule))
            TeleportPlayerToCenter(schedule > 0.0f);
    } else if (EnemyNameIs(name, "OnLeechingDisappear")) {
        // A stamp five seconds ahead adds those seconds to each wait measured from it.
        // FindTeleportPoints needs two seconds past the stamp, so no new teleport is planned for
        // seven.
        catchStamp = GetWorldTime() + 5.0f;
        DisappearAfterLeech();
    }
    return 0;
}

// Activation, states and the chase ------------------------------------------------------------------------

bool cAIEliteVampB::OnActivate() {
    // Goes straight to cAIChar's version, past any override in cAIEnemy.
    if (!cAIChar::OnActivate())
        return false;
    if (!bIsAttacking)
        StartChase();
    if (cWorld* world = GetWorld()) {
        // The boomerangs are level entities found by name. If one is missing, ThrowBoomerang
        // returns without a throw for that hand.
        m_leftBoom = world->FindEntity("LeftBoom");
        m_rightBoom = world->FindEntity("RightBoom");
    }
    SetBossName(EntityName());
    cAIStatisticsManager::GetInstance()->SetTimeStamp("EVALastBoomerangAttack");
    bInvulnerableToFairy = true;
    SetupDarkFairyValues();
    return true;
}

cAIComponent* cAIEliteVampB::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    if (desc && *desc && parameters) {
        // The general enemy descriptions are accepted too, so plain requests also get this
        // vampire's states. The parameters are cast on the strength of the description, so the two
        // must belong together.
        if (cAICharStChaseEliteVampB::IsClassDesc(*desc))
            return new cAICharStChaseEliteVampB(GetEntity(), owner, *static_cast<const stChaseParams*>(parameters));
        if (cAICharDoActionEntEliteVampB::IsClassDesc(*desc))
            return new cAICharDoActionEntEliteVampB(GetEntity(), owner,
                                                    *static_cast<const stDoActionParams*>(parameters));
    }
    return cAIEnemy::CreateState(desc, parameters, owner);
}

// The strafing chase replaces what the base class has started, and only when there is a player to
// take the distances from.
bool cAIEliteVampB::StartChase() {
    if (!cAIEnemy::StartChase())
        return false;
    stChaseParams p;
    if (!EliteVampChaseParams(this, &p))
        return false;
    return EnterRequestedState(cAICharStChaseEliteVampB::kDesc, &p);
}

bool cAIEliteVampB::BeginAttackTurn() { return cAIEnemy::BeginAttackTurn() && StartChaseDoAction(); }

void cAIEliteVampB::ReactToPreHit(const char* attacker, float time, const V3D& point, int dodgeValue, int extra) {
    cWalkCharEntity* w = GetWalkChar();
    // No dodge or block is considered while the vampire cannot be hurt or is leeching, so those
    // actions are not cut short.
    if ((w && w->IsInvulnerable()) || EnemyNameContains(GetChannel0Action(), "Leech"))
        return;
    cAIEnemy::ReactToPreHit(attacker, time, point, dodgeValue, extra);
}

void cAIEliteVampB::OnStaticThink() {
    cAIEnemy::OnStaticThink();
    // Turns the idle Relax action into the opening of the iron maiden. It is forced, so Relax does
    // not have to finish first.
    if (EnemyNameIs(GetChannel0Action(), "Relax"))
        PlayOn("OpenIronMaiden", true);
}

// Attack choice ------------------------------------------------------------------------------------------------

void cAIEliteVampB::EvaluateAttackChoice() {
    decisionPending = false;
    blockBreakerChoice = false;
    if (!attackMode)
        return;
    // Even when a catch is possible it is taken only about half of the time, and the pass then
    // goes on to the attacks.
    if (CanCatch() && (Rand() & 1)) {
        StartCatch();
        return;
    }
    sEnemyDoActionParams* record = GetDoActionParams();
    auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15));
    // With something in the way the queued attack is dropped. This comes before the test for an
    // empty queue further down, so the same pass can choose a new one.
    if (chase && !chase->IsLineClear())
        record->action = " ";
    // A throw that has waited more than two seconds while the target came within 300 units is
    // answered with a block breaker.
    if (chase && record->action == "AttackBoomInit" && chase->GetTimeInState() > 2.0f) {
        cEntity* target = GetTargetEntity();
        if (target && EnemyDistanceSq(target, GetEntity()) < 90000.0f)
            PlayOn("BlockBreaker", true);
    }
    // Read only now, so that a block breaker started just above can be seen and ends the pass.
    const char* running = GetChannel0Action();
    if (EnemyNameIsOneOf(running,
                         {"Attack", "Attack0", "Attack1", "Attack2", "AttackBoomInit", "AttackBoom", "AttackBoomEnd",
                          "AttackDash", "BlockBreaker", "Disappear", "Appear", "HitHardFront", "BlockAttack"}) ||
        (extraAttackAction.c_str() && EnemyNameIs(running, extraAttackAction.c_str())))
        return;
    // Teleporting is tried before the queue is looked at, so it can take precedence over a waiting
    // attack. The hop counter starts at zero to match hopPoint[0], and CanCatch says no while
    // teleporting is set.
    if (FindTeleportPoints()) {
        teleporting = true;
        iDisappearCount = 0;
        PlayOn("Disappear", true);
        return;
    }
    if (!(record->action == " "))
        return;
    decisionPending = true;
    if (GetEnemyParam("ReactTimeIfPlayerCovering") < cAIStatisticsManager::GetInstance()->blockTime)
        blockBreakerChoice = true;
    else
        playerNotCovering = !CanThrowBoomerang();
}

void cAIEliteVampB::ChooseNextAction() {
    // Tested first because playerNotCovering is not refreshed when the block breaker is chosen.
    if (blockBreakerChoice)
        ChooseBlockBreaker();
    else if (playerNotCovering)
        ChooseAttack();
    else
        ChooseAttackAgainstCover();
}

// Changes only the row's fields in a copy of the chase state's parameters and then applies the
// copy, so the other settings survive.
void cAIEliteVampB::WriteRow(const char* action, float minimum, float maximum) {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return;
    stChaseDoActionParams record;
    state->GetParams(&record);
    sEnemyAttackRow row;
    row.action = action;
    row.minimum = minimum;
    row.maximum = maximum;
    row.setApproach = false;
    EnemyAttackRow(&record, row);
    record.bActionStopped = false;
    EnemyApplyRecord(this, state, record);
}

void cAIEliteVampB::ChooseBlockBreaker() { WriteRow("BlockBreaker", 0.0f, 300.0f); }

void cAIEliteVampB::ChooseAttack() {
    if (!EnemyChaseDoAction(this))
        return;
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    // A player who jumps often gets the block breaker: with the parameter at 40, a recent jump
    // ratio above 0.4 is enough. Here it has no cooldown of its own.
    if (GetEnemyParam("PlayerJumpRatioToAttack") * 0.01f < stats->GetRecentRatio(GetEnemyParam("CheckPlayerJumpTime"))) {
        WriteRow("BlockBreaker", 0.0f, 200.0f);
        return;
    }
    WriteRow(RandomNoRepeat(0, 2, EnemyBehaviourKey(this)) == 1 ? "Attack1" : "Attack", 0.0f, 200.0f);
}

void cAIEliteVampB::ChooseAttackAgainstCover() { WriteRow("AttackBoomInit", 600.0f, 800.0f); }

bool cAIEliteVampB::CanThrowBoomerang() {
    cEntity* player = GetPlayerEntity();
    cWalkCharEntity* w = GetWalkChar();
    if (!player || !w)
        return false;
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    if (!(GetWorldTime() - stats->GetTimeStamp("EVALastBoomerangAttack") > GetEnemyParam("MinTimeBetweenBoomerang")))
        return false;
    // The player must be more than 600 units away.
    if (!(EnemyDistanceSq(player, w) > 360000.0f))
        return false;
    const V3D at = PosOf(w);
    V3D hit;
    // A line from the body's position to itself, with the body's radius, asks whether the vampire
    // touches something where it stands. If so it does not throw.
    if (AILineCheckBothWaysForEntity(w, at, at, RadiusOf(w), true, &hit))
        return false;
    return !IsDodging() && !IsBlocking();
}

bool cAICharDoActionEntEliteVampB::CanDoAction() {
    if (!cAICharDoActionEntEnemy::CanDoAction())
        return false;
    stDoActionParams own;
    GetParams(&own);
    if (!(own.sAction == "AttackBoomInit"))
        return true;
    auto* vamp = dynamic_cast<cAIEliteVampB*>(Enemy());
    cEntity* player = cAICharSpec::GetPlayerEntity();
    // Without its own enemy object or a player there is nothing to measure, and the base class's
    // yes stands.
    if (!vamp || !player)
        return true;
    const float since = GetWorldTime() - cAIStatisticsManager::GetInstance()->GetTimeStamp("EVALastBoomerangAttack");
    // The last check before the throw: five seconds since the last one and at least 400 units to
    // the player. Conditions may have changed since the attack was queued. If they fail, a block
    // breaker is played in its place.
    if (since >= 5.0f && EnemyDistanceSq(player, GetEntity()) >= 160000.0f)
        return true;
    PlayOnEntity(GetEntity(), "BlockBreaker", true);
    return false;
}

// Catches -------------------------------------------------------------------------------------------------------

bool cAIEliteVampB::CanCatch() {
    cWalkCharEntity* player = GetPlayerWalkChar();
    cWalkCharEntity* w = GetWalkChar();
    if (!player || !w || AIGvarInt("VialProtection", 0) == 1 || IsPlayerSyncing() || Leeching)
        return false;
    const float full = FullLife();
    const float life = float(w->GetLife());
    // Catching stops 20 points above the drain threshold. With 1000 full life and a parameter of
    // 30 the limit is 500, so a vampire at 499 no longer catches.
    if (full * (GetEnemyParam("NeedToDrainThresholdPercent") + 20.0f) * 0.01f > life || teleporting)
        return false;
    // StartCatch sets catchStamp ten seconds ahead, so the real pause after a catch is
    // MinTimeBetweenCatch plus ten seconds.
    if (GetWorldTime() - catchStamp < GetEnemyParam("MinTimeBetweenCatch") || bIsCrazy || player->IsFalling())
        return false;
    if (full * 0.05f > life || cAITeamManager::GetInstance()->IsStopped() ||
        cAIStatisticsManager::GetInstance()->GetMountedEntity() || IsBlocking() || IsDodging())
        return false;
    if (!IsInViewAngleXZ(player, 0.78f) || AIGvarInt("IsKestrelUsingStamina", 0) == 1)
        return false;
    // The player must be within 500 units of the vampire and within 600 of the arena centre, so a
    // catch does not start near the edge.
    if (EnemyDistanceSq(player, w) > 250000.0f || DistSq(PosOf(player), arenaCentre) > 360000.0f)
        return false;
    const char* running = GetChannel0Action();
    if (EnemyNameContains(running, "Attack") || EnemyNameContains(running, "Hit") ||
        EnemyNameContains(running, "Dodge") || EnemyNameContains(running, "Jump") ||
        EnemyNameIs(running, "BlockBreaker"))
        return false;
    return true;
}

void cAIEliteVampB::StartCatch() {
    cWalkCharEntity* player = GetPlayerWalkChar();
    cWalkCharEntity* w = GetWalkChar();
    if (!player || !w)
        return;
    // Set in the future to keep both catches and teleports away while this one plays:
    // FindTeleportPoints refuses for twelve seconds from now.
    catchStamp = GetWorldTime() + 10.0f;
    // The two are made each other's target before the action begins.
    w->SetTargetEntity(player->GetName());
    player->SetTargetEntity(w->GetName());
    PlayOn("WhipEvbCatchedInit", true, 0.5f);
}

// Teleports -------------------------------------------------------------------------------------------------------

bool cAIEliteVampB::IsRingInView(const V3D& centre, float radius) const {
    for (int i = 0;; ++i) {
        const float a = 0.1f * float(i);
        if (!(a < 6.28f))
            return true;
        if (!OnScreen(V3D(centre.x + radius * std::sin(a), centre.y, centre.z + radius * std::cos(a))))
            return false;
    }
}

bool cAIEliteVampB::AcceptHop(const V3D& player, const V3D& candidate, const V3D& reference) const {
    const cWalkCharEntity* w = GetWalkChar();
    // A hop must lead more than 300 units from the reference, or it would hardly be seen as a
    // move, and end within 800 of the arena centre. These cheap tests come before the line checks
    // and projections.
    if (!(DistSq(candidate, reference) > 90000.0f) || !(DistSq(candidate, arenaCentre) < 640000.0f))
        return false;
    V3D hit;
    sWorldLineHit info;
    // A hit between the player and the spot rules it out, so the vampire does not land behind a
    // wall.
    if (AILineCheckForEntity(w, player, candidate, &hit, &info))
        return false;
    if (!IsRingInView(candidate, kRingRadius))
        return false;
    // The last test is whether the body fits at the spot without touching anything.
    return !AILineCheckBothWaysForEntity(w, candidate, candidate, RadiusOf(w), true, &hit);
}

// Tries 20 spots on a circle around the player and takes the first that AcceptHop passes. Angle 0
// lies along positive z. A step of 0.3 reaches 5.7 radians past the first angle, nearly a full
// turn; a step of 0.15 reaches 2.85, a little under half. On failure out is left as it was.
bool cAIEliteVampB::SearchHop(const V3D& player, float radius, float first, float step, const V3D& reference,
                              V3D* out) const {
    const cWalkCharEntity* w = GetWalkChar();
    for (int i = 0; i < 20; ++i) {
        const float a = first + step * float(i);
        V3D candidate(player.x + radius * std::sin(a), player.y, player.z + radius * std::cos(a));
        V3D floor;
        // Standing on the floor there: the body's floor distance above it.
        if (AIProbeFloorForEntity(w, candidate, &floor, 0.0f, 5000.0f))
            candidate = V3D(floor.x, floor.y + (w ? w->GetFloorDist() : 0.0f), floor.z);
        if (AcceptHop(player, candidate, reference)) {
            *out = candidate;
            return true;
        }
    }
    return false;
}

bool cAIEliteVampB::FindTeleportPoints() {
    const char* running = GetChannel0Action();
    const float now = GetWorldTime();
    if (EnemyNameContains(running, "Hit") || EnemyNameContains(running, "Leech") || EnemyNameContains(running, "Catch"))
        return false;
    if (now - catchStamp < 2.0f || !(now - teleportStamp > 5.0f))
        return false;
    // Stamped before the search, so a failed attempt also costs five seconds. This keeps up to 60
    // spots, each with line checks, from being tried on every pass.
    teleportStamp = now;
    cEntity* player = GetPlayerEntity();
    cWalkCharEntity* w = GetWalkChar();
    if (!player || !w || !(EnemyDistanceSq(player, w) > 360000.0f))
        return false;
    const V3D p = PosOf(player);
    // Each hop is measured from the one before, and the circles shrink from 600 to 350 to 100
    // units, so the vampire closes in. All three must be found, or there is no teleport. On level
    // ground the last hop must lie at least about 53 degrees around the player from the second to
    // be more than 300 units from it.
    return SearchHop(p, 600.0f, RandRange(0.0f, 6.28f), 0.3f, PosOf(w), &hopPoint[0]) &&
           SearchHop(p, 350.0f, RandRange(0.0f, 6.28f), 0.3f, hopPoint[0], &hopPoint[1]) &&
           SearchHop(p, 100.0f, 0.0f, 0.15f, hopPoint[1], &hopPoint[2]);
}

void cAIEliteVampB::FindLastHopPoint() {
    cWalkCharEntity* player = GetPlayerWalkChar();
    cWalkCharEntity* w = GetWalkChar();
    if (!player || !w)
        return;
    const float yaw = std::remainder(player->GetAngles().y, 6.2831853f);
    const sWalkCharControl& c = player->GetControl();
    // How far the player's movement input is pushed, from 0 to 1. The cap matters for diagonals,
    // where walk and strafe together could exceed 1.
    const float strength = std::min(1.0f, std::sqrt(c.UsrWalk * c.UsrWalk + c.UsrStr * c.UsrStr));
    // A player on the move is given 500 units of room and one nearly still only 150.
    const float r = strength > 0.5f ? 500.0f : 150.0f;
    const V3D p = PosOf(player);
    // The point lies against the direction given by the yaw's sine and cosine: at yaw 0 it is r
    // units down the z axis from the player.
    V3D point(p.x - r * std::sin(yaw), p.y, p.z - r * std::cos(yaw));
    V3D floor;
    if (AIProbeFloorForEntity(w, point, &floor, 0.0f, 5000.0f))
        point = V3D(floor.x, floor.y + w->GetFloorDist(), floor.z);
    V3D hit;
    // If the new spot is too far from the arena centre or the body does not fit, hopPoint[2] keeps
    // the value planned by FindTeleportPoints.
    if (DistSq(point, arenaCentre) < 640000.0f && !AILineCheckBothWaysForEntity(w, point, point, RadiusOf(w), true, &hit))
        hopPoint[2] = point;
}

void cAIEliteVampB::OnAppear() {
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return;
    switch (iDisappearCount) {
    case 0: w->SetPosition(hopPoint[0]); break;
    case 1: w->SetPosition(hopPoint[1]); break;
    case 2:
        // The player has had two hops' time to move, so the last spot is worked out afresh from
        // where the player is now.
        FindLastHopPoint();
        w->SetPosition(hopPoint[2]);
        // The last hop ends the teleport and allows catches again.
        teleporting = false;
        break;
    default: break;
    }
    // Activated only after the move, so the body does not show at its old place. A count outside 0
    // to 2 activates it where it stands.
    w->SetActive(true);
}

// Boomerangs --------------------------------------------------------------------------------------------------------

void cAIEliteVampB::ThrowBoomerang(bool right) {
    cEntity* boom = right ? RightBoom() : LeftBoom();
    cWalkCharEntity* w = GetWalkChar();
    cEntity* player = GetPlayerEntity();
    if (!boom || !w || !player)
        return;
    const char* node = right ? "Bip EliteVampireB R Hand" : "Bip EliteVampireB L Hand";
    CModeloHandle* model = w->GetModelHandle();
    const int index = model ? model->FindNode(node) : -1;
    M4D matrix;
    // Without the hand node there is no start point, so the throw is given up with a warning
    // before anything is moved or created.
    if (index < 0 || !model->GetNodeMatrix(&matrix, index, nullptr)) {
        DebugPrintf("WARNING : %s: no hand node \"%s\" to throw the boomerang from\n", EntityName(), node);
        return;
    }
    const V3D h = matrix.GetTranslation();
    const V3D p = PosOf(player);
    V3D d = p - h;
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // When the hand is exactly at the player's position a fixed direction is used, which avoids a
    // division by zero.
    d = distance > 0.0f ? d * (1.0f / distance) : V3D(0.0f, 0.0f, -1.0f);
    CBezierModifier* flight = GetBezierModifierManager()->CreateModifier();
    flight->AddControlPoint(h);
    // In a quadratic Bezier the middle control point counts for half at mid-flight. Placing it at
    // twice the distance puts the turning point on the player: at 600 units the control point is
    // 1200 away and the curve turns at 600. The outer points make it start and end at the hand's
    // position at the throw.
    flight->AddControlPoint(h + d * (2.0f * distance));
    flight->AddControlPoint(h);
    flight->SetEntity(boom);
    // The right boomerang flies faster, so when both are thrown together the left one is the last
    // to come back.
    flight->SetDuration(right ? 0.8f : 1.2f);
    flight->SetEndCallback(
        new CParamFunctor<CBezierModifier*, cAIEliteVampB>(this, &cAIEliteVampB::PutBoomerangInHand));
    // Kept by hand, left in 0 and right in 1, so that the destructor can cut the callback.
    m_flights[right ? 1 : 0] = flight;
    boom->SetActive(true);
    boom->SetPosition(h);
    V3D angles;
    V3DToAngles(&angles, PosOf(w) - p);
    // Only the yaw is used, which keeps the boomerang level even when the player stands higher or
    // lower.
    if (auto* o = dynamic_cast<cObjEntity*>(boom))
        o->SetAngles(V3D(0.0f, angles.y, 0.0f));
}

// Gives null once that hand's flight no longer exists, or if there was none.
CBezierModifier* cAIEliteVampB::GetFlight(bool right) const {
    return dynamic_cast<CBezierModifier*>(m_flights[right ? 1 : 0].Get());
}

void cAIEliteVampB::PutBoomerangInHand(CBezierModifier* modifier) {
    const cEntity* boom = modifier ? modifier->GetEntity() : nullptr;
    // A modifier without an entity counts as the right hand, which only informs the script.
    const bool left = boom && boom == LeftBoom();
    EnemyCallScript("EliteVampB.PutBoomerangInHand", EntityName(), left ? 0 : 1);
    if (!left)
        return;
    // The left boomerang's return ends the attack. If the vampire has gone crazy or is leeching by
    // then, the closing action would interrupt that, so the script removes the boomerangs instead.
    if (!bIsCrazy && !EnemyNameContains(GetChannel0Action(), "Leech") && !Leeching)
        PlayOn("AttackBoomEnd", true);
    else
        EnemyCallScript("EliteVampB.DeleteBoomerangsInHand", nullptr);
}

// Moves the wedge to the vampire's present position and sides before testing, so the answer
// follows its turns. Without a MOV STATE the wedge from an earlier call stays in use.
bool cAIEliteVampB::IsBoomerangOutOfRange(const V3D& point) {
    if (auto* mov = dynamic_cast<cAICharStMov*>(FindSubComponent("MOV STATE", false, 15))) {
        const V3D v = PosOf(GetEntity());
        SetWedge(v - mov->GetSideDirection(5) * 20.0f, v + mov->GetSideDirection(2) * 500.0f,
                 v + mov->GetSideDirection(1) * 500.0f);
    }
    return !IsPointInCone(point, 4000.0f);
}

void cAIEliteVampB::CheckPlayerAttacked() {
    // A player hit within the last six seconds means the attack worked, and nothing changes.
    if (!(GetWorldTime() - cAIStatisticsManager::GetInstance()->GetTimeStamp("PlayerAttackedByEliteVampB") > 6.0f))
        return;
    cAITeamManager::GetInstance()->RemoveAttacker(this);
    if (IsInOwnTriggerArea())
        StartChase();
    else if (area)
        SetAreaState(AREA_RETURN);
    cEntity* player = GetPlayerEntity();
    // An action is played in each case: the block breaker within 400 units, otherwise a boomerang
    // throw, even without a player. It comes last, after the new state is set up.
    PlayOn(player && EnemyDistanceSq(player, GetEntity()) < 160000.0f ? "BlockBreaker" : "AttackBoomInit", true);
}

// Defence --------------------------------------------------------------------------------------------------------------

bool cAIEliteVampB::Dodge(int sector, float time, int dodgeValue) {
    (void)time;
    // A dodge does not interrupt another dodge or any stage of the throw.
    if (EnemyNameIsOneOf(GetChannel0Action(),
                         {"DodgeBack", "DodgeLeft", "DodgeRight", "AttackBoomInit", "AttackBoom", "AttackBoomEnd"}))
        return false;
    // The side comes from MoveForHitReaction, and a result without a matching action means no
    // dodge. The request is not forced, so PlayOn's answer decides whether one was played.
    switch (MoveForHitReaction(300.0f, sector, dodgeValue)) {
    case AI_SIDE_RIGHT: return PlayOn("DodgeRight", false);
    case AI_SIDE_LEFT: return PlayOn("DodgeLeft", false);
    case AI_SIDE_BACK: return PlayOn("DodgeBack", false);
    default: return false;
    }
}

bool cAIEliteVampB::PlayHitReaction(int direction, int strength) {
    const char* running = GetChannel0Action();
    // Crazy state 0 and leeching take no reaction, and strength 1 gets one only while crazy.
    // HitCrazy is not restarted by a further hit.
    if (strength == -1 || (strength == 1 && !bIsCrazy) || EnemyNameIs(running, "HitCrazy") ||
        EnemyNameContains(running, "Leech") || (bIsCrazy && iCrazyState == 0))
        return false;
    // Half of the remaining hits while crazy play HitCrazy; the others fall through to the normal
    // reaction.
    if (bIsCrazy && (Rand() & 1))
        return PlayOn("HitCrazy", true);
    return cAIEnemy::PlayHitReaction(direction, strength);
}

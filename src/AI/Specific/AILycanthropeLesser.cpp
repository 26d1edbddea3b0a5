/*
 * Runs an enemy's chase, attack choice, hit reactions and dodges, and gates its attacks for the
 * tutorial fights. Activation starts a chase state, whose step adds side steps and idle poses to
 * the plain chase. When no attack is pending, EvaluateAttackChoice asks for a decision, and the
 * attack methods write it both to the running chase-do-action state and to the enemy's own
 * do-action record, which the next evaluation reads. The do-action state then passes through
 * CanDoAction before it may strike. Three script-visible settings shared by the whole file alter
 * attack ranges, the choice by distance and that last gate.
 */
#include "AI/Specific/AILycanthropeLesser.h"
#include "AI/Specific/AIEnemyShared.h"

#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIState.h"
#include "AI/Specific/AIEnemyAttackChoice.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActCtrl.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstring>

namespace {

// Each setting object below takes the address of its flag, so these must stay plain objects with
// static lifetime. Other files read them through the Lycan accessors.
bool g_doActionInhibition = false;
bool g_syncBlockPelboAdvisor = false;
bool g_forceSyncBlock = false;
cBGvar DoActionInhibitionGvar("DoActionInhibition", &g_doActionInhibition, 0,
                              "Inibicion del lanzamiento del ataque de la IA");
cBGvar SyncBlockPelboAdvisorGvar("SyncBlockPelboAdvisor", &g_syncBlockPelboAdvisor, 0,
                                 "Aviso de un mensaje de super pelboss para el bloqueo sincronizado");
cBGvar ForceSyncBlockGvar("ForceSyncBlock", &g_forceSyncBlock, 0, "Fuerza el bloqueo sincronizado");

// Gives an empty string instead of null when there is no walking character, action controller or
// action name, so callers can compare the result without a test.
const char* Channel0(const cEntity* entity) {
    const cWalkCharEntity* w = dynamic_cast<const cWalkCharEntity*>(entity);
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    const char* n = ctrl ? ctrl->GetChannelActionName(0) : nullptr;
    return n ? n : "";
}

// A script hook called with the lycanthrope's name (and one more number when given).
void CallHook(const char* hook, const cEntity* entity, const float* number = nullptr) {
    // A hook that cannot be found is skipped silently. The name goes first and the number second,
    // which is the argument order the scripts receive.
    cPy_Function f;
    if (!f.SetFunc(hook))
        return;
    f.PushString(entity ? entity->GetName() : "");
    if (number)
        f.PushFloat(*number);
    f.Call(true);
}

// Compare the result with squared limits: 400 units is 160000. Neither entity may be null.
float SquaredDistance(const cEntity* a, const cEntity* b) {
    V3D pa, pb;
    a->GetPosition(&pa);
    b->GetPosition(&pb);
    const V3D d = pa - pb;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

cAICharStChaseDoActionEnt* ChaseDoActionOf(cAIComponent* ai) {
    return dynamic_cast<cAICharStChaseDoActionEnt*>(
        ai ? ai->FindSubComponent("CHASE DO ACTION ENT ENEMY CHAR STATE", false, 15) : nullptr);
}

bool FeetHeightsClose(const cEntity* a, const cEntity* b) {
    const cWalkCharEntity* wa = dynamic_cast<const cWalkCharEntity*>(a);
    const cWalkCharEntity* wb = dynamic_cast<const cWalkCharEntity*>(b);
    V3D pa, pb;
    a->GetPosition(&pa);
    b->GetPosition(&pb);
    // The floor distance is taken off the height, so bodies of different sizes compare by their
    // feet: 120 with a floor distance of 90 gives 30, 45 with 10 gives 35, and the gap of 5
    // passes. A gap of exactly 10 does not. Anything that is not a walking character counts with
    // its raw height.
    const float fa = pa.y - (wa ? wa->GetFloorDist() : 0.0f);
    const float fb = pb.y - (wb ? wb->GetFloorDist() : 0.0f);
    return (fa > fb ? fa - fb : fb - fa) < 10.0f;
}

bool IsFalling(const cEntity* e) {
    const cWalkCharEntity* w = dynamic_cast<const cWalkCharEntity*>(e);
    return w && w->IsFalling();
}

// The movement speed of a state and of every movement state under it.
void SetMoveSpeed(cAIComponent* state, float speed) {
    if (!state)
        return;
    if (auto* mov = dynamic_cast<cAICharStMov*>(state))
        mov->m_moveSpeed = speed;
    // The walk descends only through children that answer to "MOV STATE". A null state is
    // accepted, so the result of a failed search can be passed straight in.
    for (cAIComponent* c = state->GetFirstSubComponent(); c; c = state->GetNextSubComponent()) {
        const char* desc = "MOV STATE";
        if (c->IsThisYourDesc(&desc))
            SetMoveSpeed(c, speed);
    }
}

} // namespace

bool LycanDoActionInhibition() { return g_doActionInhibition; }
bool LycanSyncBlockPelboAdvisor() { return g_syncBlockPelboAdvisor; }
bool LycanForceSyncBlock() { return g_forceSyncBlock; }

// The enemy ------------------------------------------------------------------------------------------

cAILycanthropeLesser::cAILycanthropeLesser(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    // A single space, not an empty string, marks "no attack chosen"; EvaluateAttackChoice tests
    // for exactly this value.
    GetDoActionParams()->action = " ";
    jumpAction = "Jump";
}

bool cAILycanthropeLesser::OnActivate() {
    if (!cAICharSpec::OnActivate())
        return false;
    cAITeamManager* teams = cAITeamManager::GetInstance();
    // The chase is skipped only when the enemy is already attacking and the teams are not stopped.
    // Its result is ignored, so activation still succeeds without a target.
    if (!bIsAttacking || (teams && teams->IsStopped()))
        StartChase();
    CallHook("AIEnemy.ObtainEnemyLevelFor", GetEntity());
    return true;
}

// Until the enemy base's think runs the decision itself, the kind runs it.
// The walking character keeps no wanted angles for its AI yet: the facing is
// the view the turn controls move.
V3D cAILycanthropeLesser::GetFacingDirection() const {
    const cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return cAIEnemy::GetFacingDirection();
    // Yaw is in radians and the result is a horizontal unit vector: yaw 0 faces (0, 0, -1), and a
    // quarter turn faces (-1, 0, 0).
    const float yaw = w->GetViewAng().y;
    return V3D(-std::sin(yaw), 0.0f, -std::cos(yaw));
}

bool cAILycanthropeLesser::StartChase() {
    if (!cAIEnemy::StartChase())
        return false;
    cEntity* target = GetTargetEntity();
    if (!target)
        return false;
    stChaseParams p;
    // The random part includes both ends: a remainder of 0 gives 800 and 32767 gives 1100, so
    // chasers do not all share one value.
    p.Set(target, 500.0f, 800.0f + 300.0f * (float(Rand() % 32768) / 32767.0f), 1.0f, 3.0f, true);
    const char* desc = "CHASE LYCANTHROPELESSER STATE CHAR";
    cAIComponent* state = CreateState(&desc, &p, this);
    if (!state)
        return false;
    // The speed is set before the controller takes the state, so the chase never starts at another
    // speed.
    SetMoveSpeed(state, 2.0f);
    cAIStateController* states = GetStateController();
    // Until the change succeeds the state belongs to this method, which must delete it on failure.
    if (!states || !states->ChangeState(state)) {
        delete state;
        return false;
    }
    return true;
}

bool cAILycanthropeLesser::BeginAttackTurn() {
    if (!cAIEnemy::BeginAttackTurn())
        return false;
    // Once the base has accepted the turn the answer stays true, even when the chase-do-action
    // state could not start.
    if (StartChaseDoAction())
        SetMoveSpeed(ChaseDoActionOf(this), 2.0f);
    return true;
}

cAIComponent* cAILycanthropeLesser::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    // The descriptor decides how the untyped parameters are cast, so the caller must pass
    // stChaseParams for the chase and stDoActionParams for the do-actions. The general do-action
    // names also map to this kind's class, so attacks requested under them still meet its
    // CanDoAction.
    if (desc && *desc && parameters) {
        if (AIDescEquals(*desc, "CHASE LYCANTHROPELESSER STATE CHAR"))
            return new cAICharStChaseLycanthropeLesser(GetEntity(), owner,
                                                       *static_cast<const stChaseParams*>(parameters));
        if (AIDescEquals(*desc, "DO ACTION ENT LYCANTHROPE GREATER") || AIDescEquals(*desc, "DO ACTION ENT ENEMY") ||
            AIDescEquals(*desc, "DO ACTION ENT CHAR"))
            return new cAICharDoActionEntLycanthropeLesser(GetEntity(), owner,
                                                           *static_cast<const stDoActionParams*>(parameters));
    }
    return cAIEnemy::CreateState(desc, parameters, owner);
}

void cAILycanthropeLesser::EvaluateAttackChoice() {
    decisionPending = false;
    if (!attackMode)
        return;
    sEnemyDoActionParams* record = GetDoActionParams();
    auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15));
    if (chase && !chase->MayBackOff())
        record->action = " ";
    // A run attack with a minimum distance is dropped once no "Run" action is playing. The one
    // from TrySpecialAttack has a minimum of 0 and so survives this test.
    if (record->action == "RunAttack" && !EnemyNameContains(GetChannel0Action(), "Run") && record->minDistance != 0.0f)
        record->action = " ";
    // Anything but the blank means an attack is still pending, and it must not be replaced.
    if (!(record->action == " "))
        return;
    const char* running = GetChannel0Action();
    // The record may already be blank while the blow is still playing; no new decision is made
    // until that animation, or the jump below, is over.
    for (const char* a : {"Attack", "Attack0", "Attack1", "RunAttack", "AttackFail"})
        if (EnemyNameIs(running, a))
            return;
    if (jumpAction.c_str() && EnemyNameIs(running, jumpAction.c_str()))
        return;
    decisionPending = true;
    // Here the flag follows distance alone. At 600 units the square is 360000, above 302500, so it
    // turns false; at exactly 550 it stays true. Either tutorial setting keeps it true at any
    // distance.
    playerNotCovering = true;
    cEntity* target = GetTargetEntity();
    if (target && SquaredDistance(target, GetEntity()) > kRunAttackDistanceSq && !g_doActionInhibition &&
        !g_syncBlockPelboAdvisor)
        playerNotCovering = false;
}

namespace {

bool WriteChoice(cAIEnemy* enemy, const sEnemyAttackChoice& choice) {
    cAICharStChaseDoActionEnt* state = ChaseDoActionOf(enemy);
    // With no chase-do-action state the record keeps its defaults. If the write is refused, the
    // enemy's own record stays untouched, so the two do not drift apart.
    stChaseDoActionParams record;
    if (state)
        state->GetParams(&record);
    if (!WriteEnemyAttackChoice(enemy, &record, choice))
        return false;
    sEnemyDoActionParams* own = enemy->GetDoActionParams();
    own->action = choice.action;
    own->minDistance = choice.minimum;
    own->distance = choice.maximum;
    return true;
}

} // namespace

void cAILycanthropeLesser::StartFirstKindAttack() {
    static const char* const attacks[] = {"Attack", "Attack0", "Attack1"};
    const char* key = GetBehaviour() ? GetBehaviour()->GetName() : "LycanthropeLesser";
    const int pick = RandomNoRepeat(0, 3, key);
    sEnemyAttackChoice choice;
    // A pick outside 0 to 2 falls back to the first attack, which keeps the index inside the
    // array.
    choice.action = attacks[pick >= 0 && pick < 3 ? pick : 0];
    choice.maximum = (g_doActionInhibition || g_syncBlockPelboAdvisor) ? 150.0f : 200.0f;
    WriteChoice(this, choice);
    if (g_doActionInhibition)
        CallHook("LycanthropeLesser.MakeIntangible", GetEntity());
}

void cAILycanthropeLesser::StartSecondKindAttack() {
    const char* key = GetBehaviour() ? GetBehaviour()->GetName() : "LycanthropeLesser";
    RandomNoRepeat(0, 1, key);
    sEnemyAttackChoice choice;
    choice.action = "RunAttack";
    // The attack band is 200 to 400 units, or 100 to 400 with the advisor setting. The non-zero
    // minimum also exposes this choice to the run-attack reset in EvaluateAttackChoice.
    choice.minimum = g_syncBlockPelboAdvisor ? 100.0f : 200.0f;
    choice.maximum = 400.0f;
    choice.maximumVertical = 100.0f;
    WriteChoice(this, choice);
}

bool cAILycanthropeLesser::TrySpecialAttack() {
    // Works only while a chase-do-action state exists, and the enemy's own record changes only
    // after the special attack has been accepted.
    cAICharStChaseDoActionEnt* state = ChaseDoActionOf(this);
    if (!state)
        return false;
    stChaseDoActionParams record;
    state->GetParams(&record);
    sEnemyAttackChoice choice;
    choice.action = "RunAttack";
    choice.maximum = 300.0f;
    choice.maximumVertical = 100.0f;
    if (!TryEnemySpecialAttack(this, &record, choice))
        return false;
    GetDoActionParams()->action = "RunAttack";
    GetDoActionParams()->minDistance = 0.0f;
    GetDoActionParams()->distance = 300.0f;
    return true;
}

void cAILycanthropeLesser::OnDamage(int damage, const char* attacker) {
    cEntity* from = FindUsableEntity(attacker);
    if (!from)
        return;
    UpdateGauntletFlag();
    const cWithLifeEntity* self = dynamic_cast<const cWithLifeEntity*>(GetEntity());
    const cAI* fromAI = dynamic_cast<const cAI*>(from->GetAIChar());
    // A hit from a teammate is ignored unless that teammate is an enemy AI with a strictly greater
    // weight in the attack table; equal weights are ignored too.
    if (dynamic_cast<const cWalkCharEntity*>(from) && fromAI && fromAI->GetTeam() && fromAI->GetTeam() == GetTeam()) {
        cAIAttackParamsTable* table = cAIAttackParamsTable::GetInstance();
        const cAIEnemy* other = dynamic_cast<const cAIEnemy*>(fromAI);
        if (!other || table->GetWeight(other) <= table->GetWeight(this))
            return;
    }
    if (!self || self->GetLife() <= 0)
        return;
    CancelBlindnessOnHit();
    // The attacker becomes the target before the tired test, so a hit that gets no reaction still
    // redirects the enemy.
    SetAttackTargetByName(attacker, true);
    if (!TiredReaction())
        return;
    cAIChar::OnDamage(damage, attacker);
    // The strength is the hit's own (soft, medium, hard), not the life it took.
    cWalkCharEntity* w = GetWalkChar();
    const int strength = w ? w->GetHitRecord().Reaction : 1;
    V3D at;
    from->GetPosition(&at);
    // A falling body has its own reaction, which depends on strength only; otherwise the sector
    // the attacker stands in selects the animation.
    if (IsFalling(GetEntity()))
        FallReaction(strength);
    else
        PlayHitReaction(GetSectorOfPoint(at), strength);
}

bool cAILycanthropeLesser::Dodge(int sector, float time, int dodgeValue) {
    (void)time;
    // Cleared first, so a refused dodge leaves an empty name. Only string literals are stored
    // here, so the pointer never dangles.
    m_lastDodge = "";
    if (enemyLevel == 1 || !TiredReaction())
        return false;
    const char* running = GetChannel0Action();
    // A dodge already playing is not restarted.
    if (EnemyNameIs(running, "DodgeBack") || EnemyNameIs(running, "DodgeLeft") || EnemyNameIs(running, "DodgeRight"))
        return false;
    switch (MoveForHitReaction(300.0f, sector, dodgeValue)) {
    case AI_SIDE_RIGHT: m_lastDodge = "DodgeRight"; break;
    case AI_SIDE_LEFT: m_lastDodge = "DodgeLeft"; break;
    case AI_SIDE_BACK: m_lastDodge = "DodgeBack"; break;
    default: return false;
    }
    PlayAction(m_lastDodge);
    return true;
}

bool cAILycanthropeLesser::DodgeAttack(int sector, float time, int dodgeValue) {
    if (enemyLevel == 1)
        return false;
    return cAIEnemy::DodgeAttack(sector, time, dodgeValue);
}

// The chase ------------------------------------------------------------------------------------------

bool cAICharStChaseLycanthropeLesser::ChaseStep() {
    // The side step comes second so that its strafe value replaces whatever the chase step left in
    // the control. It runs whatever the chase step returned, and without an AI the time step is 0
    // and the timer stands still.
    const bool result = cAICharStChase::ChaseStep();
    cAIChar* ai = GetAI();
    SideStep(ai ? ai->GetStep() : 0.0f);
    return result;
}

void cAICharStChaseLycanthropeLesser::SideStep(float dt) {
    sWalkCharControl* control = GetControl();
    cAIChar* ai = GetAI();
    if (!control)
        return;
    // An active do-action must not slide sideways, so the strafe is zeroed. This and the next two
    // early exits also leave the side timer stopped.
    if (ai && ai->FindSubComponent("DO ACTION ENT CHAR", false, AI_STATUS_ACTIVE)) {
        control->Str = 0.0f;
        return;
    }
    if (m_waiting)
        return;
    const char* running = Channel0(GetEntity());
    if (IsEndAnim(running) && IsStrafeAnim(running)) {
        control->Str = 0.0f;
        return;
    }
    // Timer and period both start at 4, so the first step with any time in it picks a side at
    // once: 4.03 is already past 4.
    sideTimer += dt;
    if (sideTimer > sidePeriod) {
        sideTimer = 0.0f;
        auto* specialised = dynamic_cast<cAICharSpec*>(ai);
        // One draw in five gives no side, which leads to the idle pose. Any direction other than
        // right or left is also turned into none.
        side = (Rand() % 5 != 0 && specialised) ? specialised->FindFreeDirection(200.0f, side) : SIDE_NONE;
        if (side != SIDE_RIGHT && side != SIDE_LEFT)
            side = SIDE_NONE;
    }
    if (side == SIDE_NONE) {
        CombatIdle();
        return;
    }
    const bool right = side == SIDE_RIGHT;
    // The way is tested again on every step, not just when the side is picked, because the enemy
    // may reach an obstacle in between.
    if (right ? IsRightClear(200.0f) : IsLeftClear(200.0f)) {
        control->Str = right ? 0.7f : -0.7f;
        return;
    }
    // Switching to the free side restarts the timer, so the new direction gets a full period.
    if (right ? IsLeftClear(200.0f) : IsRightClear(200.0f)) {
        side = right ? SIDE_LEFT : SIDE_RIGHT;
        control->Str = right ? -0.7f : 0.7f;
        sideTimer = 0.0f;
        return;
    }
    side = SIDE_NONE;
    // With both sides blocked the timer restarts between 3 and 4, so a new pick comes within about
    // a second: 3.25 leaves 0.75 of the period.
    sideTimer = 3.0f + float(Rand() % 1001) / 1000.0f;
    CombatIdle();
}

void cAICharStChaseLycanthropeLesser::CombatIdle() {
    cEntity* player = cAICharSpec::GetPlayerEntity();
    sWalkCharControl* control = GetControl();
    // The distance is to the player, whoever the chase target is. Nearer than 400 units this
    // returns before touching the strafe, which keeps the chase step's value.
    if (!player || !control || !GetEntity() || SquaredDistance(player, GetEntity()) < 160000.0f)
        return;
    control->Str = 0.0f;
    const char* running = Channel0(GetEntity());
    // Either pose already playing is left to run; starting it again each step would hold it at its
    // first frames.
    if (EnemyNameIs(running, "RelaxCombat") || EnemyNameIs(running, "RelaxCombat1"))
        return;
    auto* w = dynamic_cast<cWalkCharEntity*>(GetEntity());
    if (w && w->GetActCtrl())
        w->GetActCtrl()->PlayAction((Rand() & 1) ? "RelaxCombat1" : "RelaxCombat", false, 1.0f);
}

// The do-action's tutorial gate ----------------------------------------------------------------------

bool cAICharDoActionEntLycanthropeLesser::CanDoAction() {
    const bool answer = cAICharDoActionEntEnemy::CanDoAction();
    if (!answer)
        return false;
    cEntity* self = GetEntity();
    cEntity* player = cAICharSpec::GetPlayerEntity();
    // The tutorial rules apply only when the player is the target; against anyone else the base
    // answer stands.
    if (!self || !player || GetTargetEntity() != player)
        return answer;
    // Here the attack is withheld and the hook called instead. If the player is falling or the
    // feet are 10 or more units apart in height, the test goes on to the next setting.
    if (g_doActionInhibition && !IsFalling(player) && FeetHeightsClose(player, self)) {
        CallHook("LycanthropeLesser.ShowPelboCatchTuto", self);
        return false;
    }
    if (g_syncBlockPelboAdvisor) {
        const char* playerAction = Channel0(player);
        const cWithLifeEntity* life = dynamic_cast<const cWithLifeEntity*>(self);
        cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
        // Life below the previous reading means a hit not yet accounted for: 80 before and 65 now
        // counts, while a previous reading of 0 does not.
        const bool unprocessedDamage =
            life && life->GetPrevLife() > 0 && life->GetPrevLife() > life->GetLife();
        const bool quiet = !IsFalling(player) && !EnemyNameContains(playerAction, "Dodge") &&
                           !EnemyNameContains(playerAction, "Block") && !EnemyNameContains(Channel0(self), "Hit") &&
                           !EnemyNameContains(playerAction, "Run") && !unprocessedDamage && !stats->rapidBlock &&
                           stats->blockTime < AIGvarFloat("SyncBlockThreshold", 0.3f);
        if (quiet) {
            // The number is passed by address because a null pointer tells CallHook there is none;
            // this way the script really receives 0. Unlike the inhibition case, the attack still
            // goes ahead.
            const float zero = 0.0f;
            CallHook("LycanthropeLesser.SchedulePelboSyncBlockTuto", self, &zero);
        }
    }
    return answer;
}

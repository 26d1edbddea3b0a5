/*
 * Runs the boss fight of the great warg: chase, bites, catch, tutorials, and a fountain sequence
 * entered when its life falls to a threshold. Think decides the sequence. GoToFountainByHit plays
 * the hit that carries it there, script callbacks enter through OnAfterJumpFountain, and
 * bWaitAttackOnObject then holds it in place until it jumps down, leaps at the player or walks to
 * the orient helper. OnAfterJumpAttack closes the sequence through EndFountainSequence. That flag,
 * the tutorial flags and an assigned smart data object gate the ordinary chase and attack methods,
 * so they must be cleared before those work again.
 */
#include "AI/Specific/AIWargGreat.h"

#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIObject/AILineChecks.h"
#include "AI/Generic/AIState.h"
#include "AI/Generic/SmartObject.h"
#include "AI/Generic/SmartObjectManager.h"
#include "AI/Specific/AIEnemyAttackChoice.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIFairyFriend.h"
#include "AI/Specific/AIFriend.h"
#include "AI/Specific/AIKestrel.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

// Written by scripts and the console only; the great warg reads it.
static cIGvar WargGreatStakeUpGvar("WargGreatStakeUp", 0, 0, "Indicates if Warg stake is up");

namespace {

// The smaller warg uses the same stamp name, so the two kinds share one catch spacing.
constexpr const char* kLastCatch = "WargGreatLastCatch";
constexpr const char* kLastPush = "PlayerPushedByWargGreatOnSeek";
constexpr const char* kStake = "wg_point2";

// A substring test that covers whole families of actions: "Jump" matches "JumpAttack",
// "JumpAttackShort" and "JumpFontainEnd" alike. A null on either side is no match.
bool Has(const char* a, const char* part) { return a && part && std::strstr(a, part) != nullptr; }

bool IsOneOf(const char* name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (EnemyNameIs(name, n))
            return true;
    return false;
}

// Gives "" for a missing controller, a missing action or an entity that does not walk, so callers
// can compare the result without a null test.
const char* Channel0(const cEntity* entity) {
    const auto* w = dynamic_cast<const cWalkCharEntity*>(entity);
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    const char* n = ctrl ? ctrl->GetChannelActionName(0) : nullptr;
    return n ? n : "";
}

bool PlayOn(cEntity* entity, const char* action, bool force, float blend) {
    auto* w = dynamic_cast<cWalkCharEntity*>(entity);
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    return ctrl && ctrl->PlayAction(action, force, blend);
}

V3D PosOf(const cEntity* e) {
    V3D p;
    if (e)
        e->GetPosition(&p);
    return p;
}

// Height is left out, so a warg up on the fountain and a player below it are measured along the
// ground.
float GroundDistance(const V3D& a, const V3D& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// The heading that looks along the direction (V3DToAngles' yaw).
float HeadingOf(const V3D& direction) {
    V3D angles;
    V3DToAngles(&angles, direction);
    return angles.y;
}

void Face(cEntity* e, float heading) {
    if (auto* o = dynamic_cast<cObjEntity*>(e))
        o->SetAngles(V3D(0.0f, heading, 0.0f));
}

// A variable that does not exist, or is not an integer one, is left alone without a message.
void SetGvarInt(const char* name, int value) {
    if (cIGvar* v = dynamic_cast<cIGvar*>(FindGvar(name)))
        v->SetValue(value);
}

void CallHook(const char* fn, std::initializer_list<const char*> args) {
    cPy_Function hook;
    if (!hook.SetFunc(fn))
        return;
    // A null argument is sent as "", which keeps the number and order of the arguments the script
    // receives.
    for (const char* a : args)
        hook.PushString(a ? a : "");
    hook.Call(true);
}

// Zero covers a missing class, a missing action and a length that is not positive. Callers use it
// in sums and ghost times, so a missing animation shortens a wait and does not break it.
float ActionLength(const cEntity* e, const char* action) {
    const auto* w = dynamic_cast<const cWalkCharEntity*>(e);
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    const cActionMove* a = cls ? cls->FindAction(action) : nullptr;
    return a && a->AnmTotalTime > 0.0f ? a->AnmTotalTime : 0.0f;
}

bool HasActionNamed(const cEntity* e, const char* action) {
    const auto* w = dynamic_cast<const cWalkCharEntity*>(e);
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    return cls && cls->FindAction(action);
}

cAICharStChaseDoActionEnt* ChaseDoActionOf(cAIComponent* ai) {
    return dynamic_cast<cAICharStChaseDoActionEnt*>(
        ai ? ai->FindSubComponent("CHASE DO ACTION ENT ENEMY CHAR STATE", false, 15) : nullptr);
}

// The general enemy chase names are accepted as well, so a chase requested by the base code also
// becomes the great warg's class in CreateState. The do-action test below works the same way.
bool IsChaseDesc(const char* desc) {
    return AIDescEquals(desc, "CHASE WARG GREAT STATE CHAR") || cAICharStChaseEnemy::IsClassDesc(desc);
}

bool IsDoActionDesc(const char* desc) {
    return AIDescEquals(desc, "DO ACTION ENT WARG GREAT") || cAICharDoActionEntEnemy::IsClassDesc(desc);
}

// Takes over the state in both outcomes: the controller has it after true, and it is deleted after
// false. The caller must not use the pointer once this has returned false.
bool InstallState(cAIComponent* ai, cAIComponent* state) {
    auto* chr = dynamic_cast<cAIChar*>(ai);
    cAIStateController* states = chr ? chr->GetStateController() : nullptr;
    if (!state)
        return false;
    if (!states || !states->ChangeState(state)) {
        delete state;
        return false;
    }
    return true;
}

int StakeUp() { return AIGvarInt("WargGreatStakeUp", 0); }

// The pieces a missing-piece line may name, one bit each.
enum { MISSING_O8 = 1, MISSING_PLAYER = 2, MISSING_RELAX2 = 4, MISSING_JUMP = 8, MISSING_JUMP_SHORT = 16 };

} // namespace

// The great warg -----------------------------------------------------------------------------------

cAIWargGreat::cAIWargGreat(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    // A single space is the mark for no attack chosen; EvaluateAttackChoice tests for exactly this
    // string.
    GetDoActionParams()->action = " ";
    SetSmartDataTimeLimit(5.0f);
    sideStepDistance = 400.0f;
}

const char* cAIWargGreat::Kind() const {
    const cAIBehaviour* b = GetBehaviour();
    return b && b->GetName() ? b->GetName() : "";
}

// This is the life of the action class, not the current life of the entity. Both fountain
// percentages are taken from it, so they do not shift as the warg is hurt.
int cAIWargGreat::FullLife() const {
    const cWalkCharEntity* w = GetWalkChar();
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    return cls ? cls->Life : 0;
}

// With a class life of 1000 and a tuning value of 30 this gives 300. It stays a float; OnDamage
// truncates it when it writes the life.
float cAIWargGreat::ThresholdLife() const {
    return float(FullLife()) * GetEnemyParam("JumpFountainThresholdPercent") * 0.01f;
}

void cAIWargGreat::MissingPiece(const char* what) {
    // A name that matches none of the tests falls to the bit of the short jump. A new piece
    // therefore needs its own bit and its own test, or its warning would be silenced together with
    // that one.
    const unsigned bit = EnemyNameIs(what, "o8")             ? MISSING_O8
                         : EnemyNameIs(what, "Kestrel")      ? MISSING_PLAYER
                         : EnemyNameIs(what, "RelaxCombat2") ? MISSING_RELAX2
                         : EnemyNameIs(what, "JumpAttack")   ? MISSING_JUMP
                                                             : MISSING_JUMP_SHORT;
    // The bits belong to this warg, so each piece is logged once per warg even though Think may
    // run into the same gap on every step.
    if (m_missingLogged & bit)
        return;
    m_missingLogged |= bit;
    DebugPrintf("WARNING : cAIWargGreat: %s has no %s for its fountain sequence: that step is skipped\n",
                EntityName(), what);
}

bool cAIWargGreat::OnActivate() {
    if (!cAIChar::OnActivate())
        return false;
    if (!bIsAttacking)
        StartChase();
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    // Both stamps start at the activation time, so neither a push nor a catch can happen until its
    // spacing has passed once.
    stats->SetTimeStamp(kLastPush);
    stats->SetTimeStamp(kLastCatch);
    CSmartObject* helper = CSmartObjectManager::GetInstance()->FindSmartObject("Smart_orientHelper");
    CSmartData* data = helper ? helper->GetSmartDataAt(0) : nullptr;
    m_orientHelper = data;
    if (data) {
        const V3D p = data->Pos;
        const float y = data->Ang.y;
        // The wedge has its tip at the helper and two corners 500 away, 1.3 radians to either side
        // of the helper's reversed heading. For a heading of 0 the corners lie about 482 to each
        // side in x and 134 back in z. Think uses it to choose between jumping down and walking to
        // the helper.
        SetWedge(p, V3D(p.x - 500.0f * std::sin(y - 1.3f), p.y, p.z - 500.0f * std::cos(y - 1.3f)),
                 V3D(p.x - 500.0f * std::sin(y + 1.3f), p.y, p.z - 500.0f * std::cos(y + 1.3f)));
    }
    if (cSGvar* boss = dynamic_cast<cSGvar*>(FindGvar("ScorerBossName")))
        boss->SetValue(EntityName());
    return true;
}

cAIComponent* cAIWargGreat::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    if (desc && *desc && parameters) {
        // The cast rests on the name alone: a chase name must arrive with stChaseParams and a
        // do-action name with stDoActionParams. Null parameters go to the base.
        if (IsChaseDesc(*desc))
            return new cAICharStChaseWargGreat(GetEntity(), owner, *static_cast<const stChaseParams*>(parameters));
        if (IsDoActionDesc(*desc))
            return new cAICharDoActionEntWargGreat(GetEntity(), owner,
                                                   *static_cast<const stDoActionParams*>(parameters));
    }
    return cAIEnemy::CreateState(desc, parameters, owner);
}

bool cAIWargGreat::StartChase() {
    // Waiting on the fountain and the attack tutorial both rule out a chase. Code that leaves
    // either condition has to clear its flag before calling this.
    if (bWaitAttackOnObject || bInTutorial)
        return false;
    if (!cAIEnemy::StartChase())
        return false;
    if (GetAssignedSmartData())
        return false;
    cEntity* target = GetTargetEntity();
    if (!target)
        return false;
    stChaseParams p;
    // The draws are apart, the speed first: as arguments their order would be the compiler's.
    const float speed = Rand() % 2 == 0 ? 1.0f : 0.5f;
    // Between 1500 and 2500.
    const float range = 1500.0f + RandRange(0.0f, 1000.0f);
    p.Set(target, 500.0f, range, speed, 3.0f, true);
    const char* desc = "CHASE WARG GREAT STATE CHAR";
    return InstallState(this, RequestComponent(&desc, &p));
}

bool cAIWargGreat::CanAttackNow() {
    // An assigned object, the fountain wait and the tutorial each withhold ordinary attacks. The
    // tutorial's own attack does not ask here, because DoUnblockableAttack sets up the turn
    // directly.
    if (GetAssignedSmartData() || bWaitAttackOnObject || bInTutorial)
        return false;
    return cAIEnemy::CanAttackNow();
}

bool cAIWargGreat::BeginAttackTurn() {
    if (bWaitAttackOnObject || bInTutorial)
        return false;
    if (!cAIEnemy::BeginAttackTurn() || !GetTargetEntity())
        return false;
    return StartChaseDoAction();
}

cEntity* cAIWargGreat::GetAttackTarget(void* parameters) {
    cEntity* target = cAIEnemy::GetAttackTarget(parameters);
    // An eighth of pi, 22.5 degrees, written after the base call so that it replaces the base's
    // angle. Parameters must be null or an sEnemyDoActionParams.
    if (auto* record = static_cast<sEnemyDoActionParams*>(parameters))
        record->angle = 0.39269909f;
    return target;
}

// The attacks --------------------------------------------------------------------------------------

void cAIWargGreat::EvaluateAttackChoice() {
    // Returns before decisionPending is touched, so in the tutorial the attack that
    // DoUnblockableAttack wrote is neither cleared nor drawn anew.
    if (bInTutorial || bWaitAttackOnObject)
        return;
    decisionPending = false;
    if (!attackMode)
        return;
    sEnemyDoActionParams* record = GetDoActionParams();
    // The chase's reach flag: set when it starts and by its periodic reach
    // test with the line to the target; an attack turn's approach keeps its
    // choice, a chase that lost its target draws again.
    if (auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15))) {
        stChaseParams p;
        chase->GetParams(&p);
        if (!p.pTarget || !chase->IsLineClear())
            record->action = " ";
    }
    if (!(record->action == " "))
        return;
    // The record may be free while the last bite is still playing; a new decision waits until that
    // action has left channel 0.
    if (IsOneOf(GetChannel0Action(), {"Attack", "Attack1", "Attack2"}))
        return;
    decisionPending = true;
}

void cAIWargGreat::ChooseAttack() {
    if (bInTutorial || bWaitAttackOnObject)
        return;
    cAICharStChaseDoActionEnt* state = ChaseDoActionOf(this);
    if (!state)
        return;
    // The script flag bCanMakeUnblockable widens the range of the draw. Results other than 0 and 1
    // take the default case, "Attack2".
    const int pick = RandomNoRepeat(0, bCanMakeUnblockable ? 3 : 2, Kind());
    sEnemyAttackChoice choice;
    switch (pick) {
    case 0:
        choice.action = "Attack";
        choice.maximum = 450.0f;
        break;
    case 1:
        choice.action = "Attack1";
        choice.maximum = 400.0f;
        break;
    default:
        choice.action = "Attack2";
        // The block tutorial shortens the reach of this attack to 450, the same as the first
        // attack's.
        choice.maximum = bInBlockTutorial ? 450.0f : 600.0f;
        break;
    }
    stChaseDoActionParams r;
    state->GetParams(&r);
    // The state comes first and the own record second. A refused write leaves the record at " ",
    // so the choice can be made again later.
    if (!WriteEnemyAttackChoice(this, &r, choice))
        return;
    sEnemyDoActionParams* own = GetDoActionParams();
    own->action = choice.action;
    own->minDistance = choice.minimum;
    own->distance = choice.maximum;
}

// Sets up an "Attack2" turn by hand, without a draw and without asking CanAttackNow. The own
// record is written even when no chase-do-action state could be started; the state's parameters
// are written only when there is one.
void cAIWargGreat::DoUnblockableAttack() {
    cAICharStChaseDoActionEnt* state = ChaseDoActionOf(this);
    if (!state) {
        StartChaseDoAction();
        // StartChaseDoAction may have failed, so the state is looked up again and can still be
        // null below.
        state = ChaseDoActionOf(this);
    }
    sEnemyDoActionParams* own = GetDoActionParams();
    // An "Attack2" already in the record ends the call here, so repeated script calls do not
    // restart the turn.
    if (own->action == "Attack2")
        return;
    own->action = "Attack2";
    own->minDistance = 0.0f;
    own->distance = 600.0f;
    if (cEntity* player = GetPlayerEntity())
        own->target = player->GetName();
    if (state) {
        stChaseDoActionParams r;
        state->GetParams(&r);
        if (cEntity* player = GetPlayerEntity())
            r.pTarget = player;
        sEnemyAttackChoice choice;
        choice.action = "Attack2";
        choice.maximum = 600.0f;
        WriteEnemyAttackChoice(this, &r, choice);
    }
    // Added to the attackers directly, and attackMode set by hand, because this path does not go
    // through BeginAttackTurn.
    if (cAITeamManager* teams = cAITeamManager::GetInstance())
        teams->AddAttacker(this);
    decisionPending = false;
    attackMode = true;
}

// Goes from the assigned data to its smart object and compares the model name. No assignment, data
// of another type or data without an object all count as no stake.
bool cAIWargGreat::AssignedIsStake() {
    auto* data = dynamic_cast<CSmartData*>(GetAssignedSmartData());
    return data && data->oSmartObject && EnemyNameIs(data->oSmartObject->GetModelName(), kStake);
}

void cAIWargGreat::UnassignStake() {
    auto* data = dynamic_cast<CSmartData*>(GetAssignedSmartData());
    // The object is freed for others through the data, so this has to happen before
    // ClearAssignment drops the assignment that leads to it.
    if (data && data->oSmartObject) {
        data->oSmartObject->SetPicked(false);
        data->oSmartObject->SetOwner(nullptr);
    }
    ClearAssignment();
}

void cAIWargGreat::OnAttackDone() {
    // The tutorial branch loops: each finished attack sets up the next one until bInTutorial is
    // cleared, which EndFountainSequence or a script does.
    if (bInTutorial) {
        cAIEnemy::OnAttackDone();
        DoUnblockableAttack();
        return;
    }
    if (blockTutorialRunning) {
        // Both flags are down before the hook runs, so the script already finds the block tutorial
        // ended.
        bInBlockTutorial = blockTutorialRunning = false;
        CallHook("MapTutorials.NewBlockTutorialEnd", {});
    }
    // An attack on a stake ends by freeing the stake and the attacker's place. The base handling
    // and the return to the player as target are left out on this path.
    if (AssignedIsStake()) {
        UnassignStake();
        if (cAITeamManager* teams = cAITeamManager::GetInstance())
            teams->ReleaseAttacker(this);
        return;
    }
    // Damage and the villager check can point the warg at someone else, so a finished attack turns
    // it back to the player.
    SetAttackTargetByName("Kestrel", true);
    cAIEnemy::OnAttackDone();
}

// The catch ----------------------------------------------------------------------------------------

bool cAIWargGreat::CanCatchPlayer() {
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    const cWalkCharEntity* player = GetPlayerWalkChar();
    const char* running = GetChannel0Action();
    // A non-empty targetName refuses the catch, as does a warg that is jumping, being hit or
    // recovering from a failed attack. These tests come before the sweep and the stamp, so a
    // refusal here costs no spacing.
    if (AIGvarInt("VialProtection", 0) == 1 || (targetName.c_str() && *targetName.c_str()) || Has(running, "Jump") ||
        Has(running, "Hit") || EnemyNameIs(running, "AttackFail") || stats->GetMountedEntity() ||
        EnemyActionIgnoresAI(GetEntity()) || cAITeamManager::GetInstance()->IsStopped() ||
        (player && player->IsFalling()))
        return false;
    const cWalkCharEntity* w = GetWalkChar();
    if (w && player) {
        const float r = w->GetRadius();
        V3D to = PosOf(player);
        // The sweep uses the warg's radius, so its end point is lifted by the difference between
        // the two radii: 100 against 40 raises it by 60. Any obstruction the sweep reports refuses
        // the catch.
        to.y += std::fabs(r - player->GetRadius());
        V3D end;
        if (WorldSphereSlide(PosOf(w), to, r, &end, 1034))
            return false;
    }
    // The great warg waits half as long again as the tuned spacing: a value of 10 means more than
    // 15. The stamp is renewed only when every test has passed, so a true result must be followed
    // by the catch.
    if (!(GetWorldTime() - stats->GetTimeStamp(kLastCatch) > 1.5f * GetEnemyParam("MinTimeBetweenCatches")))
        return false;
    stats->SetTimeStamp(kLastCatch);
    return true;
}

bool cAIWargGreat::OnChaseThink(cAIComponent* state) {
    if (!state || bWaitAttackOnObject)
        return false;
    auto* chase = dynamic_cast<cAICharStChase*>(state);
    stChaseParams p;
    if (chase)
        chase->GetParams(&p);
    cEntity* player = GetPlayerEntity();
    const cWalkCharEntity* w = GetWalkChar();
    // The player has to be in view, and the target within 1.33 radii: for a radius of 150 that is
    // just under 200. The chase must also have run for more than a second.
    if (chase && p.pTarget && w && candidate && !bIsAttacking && chase->IsDirectMode() && player &&
        IsInViewAngle(player, 0.78f) && GetDistanceTo(p.pTarget) < 1.33f * w->GetRadius() &&
        chase->GetTimeInState() > 1.0f) {
        if (CanCatchPlayer())
            CallHook("WargGreat.CatchPlayer", {EntityName(), player->GetName()});
        else if (!cAITeamManager::GetInstance()->IsStopped())
            RequestAttack();
        // False in each of the three outcomes: caught, attack requested, or teams stopped. The
        // base think is skipped for this step.
        return false;
    }
    return cAIEnemy::OnChaseThink(state);
}

// Script checks ------------------------------------------------------------------------------------

bool cAIWargGreat::CheckTutoConds() {
    cWalkCharEntity* player = GetPlayerWalkChar();
    cWalkCharEntity* w = GetWalkChar();
    if (!player || !w)
        return false;
    const char* action = Channel0(player);
    if (Has(action, "Dodge") || Has(action, "Hit") || player->IsFalling())
        return false;
    const V3D from = PosOf(w), to = PosOf(player);
    V3D dir(to.x - from.x, 0.0f, to.z - from.z);
    const float len = std::sqrt(dir.x * dir.x + dir.z * dir.z);
    // The ground direction turned by a quarter: for an offset of 3 in x and 4 in z the length is 5
    // and the side is -0.8, 0.6. At zero distance a fixed axis is used, which avoids dividing by
    // zero.
    const V3D side = len > 0.0f ? V3D(-dir.z / len, 0.0f, dir.x / len) : V3D(1.0f, 0.0f, 0.0f);
    const cActClass* cls = w->GetActClass();
    const float radius = cls ? float(cls->Radius) : 0.0f;
    // Three parallel traces, through the middle and one radius to each side, test a lane as wide
    // as the body. A trace that hits the player does not count as blocked; a hit on anything else
    // does.
    for (float k : {0.0f, 1.0f, -1.0f}) {
        const V3D offset = side * (radius * k);
        V3D point;
        cEntity* hit = nullptr;
        if (AITraceWithWorldFlags(true, false, w, 16, from + offset, to + offset, &point, &hit, true, nullptr, 0) &&
            hit != player)
            return false;
    }
    if (IsAttacking() || GetSectorOfPoint(to) != AI_SECTOR_FRONT)
        return false;
    // The player must be further off than 350 on the ground, measured between positions and not
    // between body surfaces.
    return len > 350.0f;
}

void cAIWargGreat::CheckToAttackVillager(const char* name) {
    if (bInTutorial || bInBlockTutorial || blockTutorialRunning || !name)
        return;
    cWorld* world = GetWorld();
    cEntity* e = world ? world->FindEntity(name) : nullptr;
    auto* life = dynamic_cast<cWithLifeEntity*>(e);
    // The test is on the action class, so any entity with life whose class name contains
    // "Villager" qualifies. Other names, or names not found in the world, leave the target as it
    // is.
    if (life && Has(life->GetActClassName(), "Villager"))
        SetAttackTargetByName(name, true);
}

// Damage and defence -------------------------------------------------------------------------------

void cAIWargGreat::OnDamage(int damage, const char* attacker) {
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return;
    if (bWaitAttackOnObject && StakeUp() == 0) {
        // The life has already been reduced when this is called, so adding the damage back cancels
        // the hit. That holds for the whole fountain wait while the stake is down.
        w->SetLife(w->GetLife() + damage);
        return;
    }
    UpdateGauntletFlag();
    const char* type = w->GetHitRecord().Type.c_str();
    if (!EnemyNameIs(attacker, "Kestrel")) {
        // Hits from anyone but the player are paid back unless they are of the crystal or light
        // type. The reaction below can still follow, because only the life is restored.
        if (!EnemyNameIs(type, "Crystal") && !EnemyNameIs(type, "light"))
            w->SetLife(w->GetLife() + damage);
    } else {
        const float floor = ThresholdLife();
        // The player cannot push the life below the threshold. With a threshold of 300, a hit that
        // leaves 250 is set back to 300 and ends here, and Think, which tests for at or below 300,
        // then starts the fountain sequence.
        if (floor > float(w->GetLife())) {
            w->SetLife(int(floor));
            return;
        }
    }
    if (damage <= 0 || GetAssignedSmartData() || EnemyNameIs(type, "Dagger") || w->GetLife() <= 0)
        return;
    CancelBlindnessOnHit();
    // The warg turns on whoever hit it, except during the tutorials, which need the target they
    // were set up with.
    if (!bInTutorial && !bInBlockTutorial && !blockTutorialRunning)
        SetAttackTargetByName(attacker, true);
    cEntity* from = FindUsableEntity(attacker);
    if (from && TiredReaction()) {
        // Calls the handling two levels up directly, so the enemy class's own OnDamage does not
        // run for the great warg. The hit reaction is then played here, unless the warg is
        // falling.
        cAICharSpec::OnDamage(damage, attacker);
        if (!w->IsFalling())
            PlayHitReaction(GetSectorOfPoint(PosOf(from)), w->GetHitRecord().Reaction);
    }
}

bool cAIWargGreat::Dodge(int sector, float time, int dodgeValue) {
    (void)time;
    // Attacking, an assigned object and the fountain wait each rule out a dodge, because moving
    // sideways would break the approach or the pinned position.
    if (attackMode || GetAssignedSmartData() || bWaitAttackOnObject)
        return false;
    if (IsOneOf(GetChannel0Action(), {"DodgeBack", "DodgeLeft", "DodgeRight", "Attack", "Attack1", "Attack2",
                                      "HitHardFront", "HitHardBack", "HitHardLeft", "HitHardRight"}))
        return false;
    const char* dodge = nullptr;
    switch (MoveForHitReaction(500.0f, sector, dodgeValue)) {
    case AI_SIDE_RIGHT: dodge = "DodgeRight"; break;
    case AI_SIDE_LEFT: dodge = "DodgeLeft"; break;
    case AI_SIDE_BACK: dodge = "DodgeBack"; break;
    // A result with no side to move to lands here too, so unlike the smaller warg this one does
    // not block.
    default: return false;
    }
    return PlayOn(GetEntity(), dodge, true, 1.0f);
}

// Smart data ---------------------------------------------------------------------------------------

void cAIWargGreat::ReleaseSmartData() {
    // Acts on stakes alone. Other assigned data, such as the orient helper, passes through
    // unchanged, which is why EndFountainSequence calls the base version for it.
    if (!AssignedIsStake())
        return;
    UnassignStake();
    LeaveEngagement();
}

void cAIWargGreat::DropSmartData() {
    if (!GetAssignedSmartData())
        return;
    ReleaseSmartData();
    LeaveEngagement();
}

void cAIWargGreat::OnGoToOrientThink() {
    if (!GetAssignedSmartData() || IsAssignedSmartObjectPicked())
        return;
    if (IsPlayingSmartDataAction())
        return;
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    cEntity* player = GetPlayerEntity();
    if (player && !cAITeamManager::GetInstance()->IsStopped()) {
        const V3D d = PosOf(player) - PosOf(GetEntity());
        // 90000 is 300 squared, which saves the root. The push needs a running action and more
        // than half a second since the last one; the effect itself is left to the script hook.
        if (d.x * d.x + d.y * d.y + d.z * d.z < 90000.0f && IsOneOf(GetChannel0Action(), {"Run", "RunInit", "RunEnd"}) &&
            GetWorldTime() - stats->GetTimeStamp(kLastPush) > 0.5f) {
            stats->SetTimeStamp(kLastPush);
            CallHook("WargGreat.PerformDamageOnSeekingSmartObject", {EntityName(), player->GetName()});
        }
    }
    m_approachTime += GetStep();
    // Counts only steps in which the object is assigned, not yet picked and its action not
    // playing. After more than 5 seconds of this the approach is given up and the count starts
    // afresh.
    if (m_approachTime > 5.0f) {
        m_approachTime = 0.0f;
        DropSmartData();
    }
}

// Crazy states -------------------------------------------------------------------------------------

bool cAIWargGreat::CanGoCrazy(int kind) {
    // Kind 2 is refused in mid-leap, since the leap is what leads to the end of the fountain
    // sequence. Other kinds are still decided by the base.
    if (kind == 2 && IsOneOf(GetChannel0Action(), {"JumpAttack", "JumpAttackShort"})) {
        DebugPrintfCh(DEBUG_CH_AI_TRACE, "%s no se puede poner en crazy pq esta saltando!\n", EntityName());
        return false;
    }
    return cAIEnemy::CanGoCrazy(kind);
}

void cAIWargGreat::SetSpecialState(bool on, int kind) {
    cWalkCharEntity* w = GetWalkChar();
    // The crazy state ends here by hand and the base is not called, so that nothing replaces the
    // hit action that is carrying the warg to the fountain. The flags, the team entry and the
    // notification to the entity therefore all have to be dealt with in this branch.
    if (!on && bIsCrazy && Has(GetChannel0Action(), "HitGoToFontain")) {
        // Carried to the fountain: the end action and the clock reset wait.
        bIsCrazy = false;
        fairyPoints = 0.0f;
        bIncomingBlindess = false;
        canJoinAttacks = true;
        iCrazyState = -1;
        if (cAITeamManager* teams = cAITeamManager::GetInstance()) {
            teams->AddCandidate(this, false);
            teams->ReleaseAttacker(this);
        }
        if (w)
            w->CallOnCrazySwitch(false, -1);
        specialElapsed = 0.0f;
        return;
    }
    // Remembered before the base call so that the change can be seen afterwards. Only a fresh
    // entry into the kind 0 state draws a clock speed, between 0.7 and 1.3; a repeated call while
    // already crazy keeps the old one.
    const bool wasCrazy = bIsCrazy;
    cAIEnemy::SetSpecialState(on, kind);
    if (on && kind == 0 && bIsCrazy && !wasCrazy && w &&
        !(AIGvarInt("IsKestrelUsingStamina", 0) == 1 && hitReactionWhenCrazy))
        w->GetClock().SetSpeed(0.7f + RandRange(0.0f, 0.6f));
}

void cAIWargGreat::RelaxOrCrazy(int ignored) {
    (void)ignored;
    fairyPoints = 0.0f;
    DebugPrintfCh(DEBUG_CH_AI_TRACE, "%s: end fairy attack, num fairies:%i\n", EntityName(), int(fairies.size()));
    cWalkCharEntity* w = GetWalkChar();
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    // The default loop is set before the early returns, so a crazy warg or one with an assigned
    // object also falls back to "Relax" later.
    if (ctrl)
        ctrl->SetDefLoop("Relax", true);
    if (bIsCrazy) {
        if (ctrl)
            ctrl->PlayAction("Crazy", false, 1.0f);
        return;
    }
    if (GetAssignedSmartData())
        return;
    PlayOn(w, "Relax", true, 1.0f);
    // While fairies are still on it the warg relaxes but does not become a candidate for attacks
    // again.
    if (fairies.empty()) {
        canJoinAttacks = true;
        if (cAITeamManager* teams = cAITeamManager::GetInstance()) {
            teams->AddCandidate(this, false);
            teams->ReleaseAttacker(this);
        }
    }
}

// Script members and methods -----------------------------------------------------------------------

bool cAIWargGreat::AccessBool(const char* name, bool* value, bool set) {
    // Names that do not begin with 'b' are refused here without asking the base class. Known
    // prefixes that match no field below do go on to it.
    if (!name || name[0] != 'b')
        return false;
    bool* field = EnemyNameIs(name, "bEnableCatchInTheAir")  ? &bEnableCatchInTheAir
                  : EnemyNameIs(name, "bCanMakeUnblockable") ? &bCanMakeUnblockable
                  : EnemyNameIs(name, "bInTutorial")         ? &bInTutorial
                  : EnemyNameIs(name, "bInBlockTutorial")    ? &bInBlockTutorial
                  : EnemyNameIs(name, "bWaitAttackOnObject") ? &bWaitAttackOnObject
                  : EnemyNameIs(name, "bInTrialMode")        ? &bInTrialMode
                                                             : nullptr;
    if (!field || !value)
        return cAIEnemy::AccessBool(name, value, set);
    if (set)
        *field = *value;
    else
        *value = *field;
    return true;
}

bool cAIWargGreat::AccessInt(const char* name, int* value, bool set) {
    if (EnemyNameIs(name, "iTimesOnFontain") && value) {
        if (set)
            iTimesOnFontain = *value;
        else
            *value = iTimesOnFontain;
        return true;
    }
    return cAIEnemy::AccessInt(name, value, set);
}

int cAIWargGreat::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    // "OnCrazyEnd" is listed but has no branch further down: with an empty argument list it
    // returns 0 without effect, and the base does not see the call.
    const bool plain = IsOneOf(name, {"OnAfterJumpFountain", "OnAfterJumpAttack", "OnAfterRelaxCombat2",
                                      "HideKestrelAndFriends", "OnCrazyEnd", "CheckTutoConds",
                                      "DoUnblockableAttack"});
    const bool villager = EnemyNameIs(name, "CheckToAttackVillager");
    if (!plain && !villager)
        return cAIEnemy::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    // The villager call takes one string and the others take nothing. A mismatch goes to the base;
    // a missing list returns 1.
    if (!in.Match(villager ? "s" : ""))
        return cAIEnemy::CallFunction(name, args, state);
    if (villager) {
        // A longer name is cut to the buffer.
        char text[128];
        if (in.ReadString(text, sizeof(text)))
            CheckToAttackVillager(text);
    } else if (EnemyNameIs(name, "OnAfterJumpFountain")) {
        OnAfterJumpFountain();
    } else if (EnemyNameIs(name, "OnAfterJumpAttack")) {
        OnAfterJumpAttack();
    } else if (EnemyNameIs(name, "OnAfterRelaxCombat2")) {
        relaxCombat2Done = true;
    } else if (EnemyNameIs(name, "HideKestrelAndFriends")) {
        ShowKestrelAndFriends(false);
    } else if (EnemyNameIs(name, "CheckTutoConds")) {
        // The one call here with a result, so it returns what ScriptPushResults gives and not the
        // plain 0.
        return ScriptPushResults(state, "b", int(CheckTutoConds()));
    } else if (EnemyNameIs(name, "DoUnblockableAttack")) {
        DoUnblockableAttack();
    }
    return 0;
}

// The fountain and the stakes ----------------------------------------------------------------------

bool cAIWargGreat::Think(float step) {
    if (!IsEnabled())
        return cAIEnemy::Think(step);
    cWalkCharEntity* w = GetWalkChar();
    if (GetAssignedSmartData() || !w)
        return cAIEnemy::Think(step);
    cEntity* player = GetPlayerEntity();
    if (bWaitAttackOnObject) {
        // Pins the warg to the stored spot on each step of the wait. It is pinned again after the
        // orient state is installed, so the distance and wedge tests below start from that spot.
        StandOnFountain();
        if (!FindSubComponent("ORIENT ENT CHAR STATE", false, 15))
            OrientToPlayer();
        StandOnFountain();
        if (!player) {
            MissingPiece("Kestrel");
            return cAIEnemy::Think(step);
        }
        // As long as the player uses the power crystal the wait begins again, so the warg does not
        // leave the fountain during it.
        if (AIGvarInt("IsKestrelUsingPowerCrystal", 0) == 1)
            fountainWaitTimer = 0.0f;
        fountainWaitTimer += step;
        if (fountainWaitTimer > fountainWaitLimit) {
            const float d = GroundDistance(PosOf(player), PosOf(w));
            // A player within 1200, or a raised stake, means coming down and not leaping. Inside
            // the wedge it jumps down; outside it the wait ends and the warg walks to the helper.
            // A player at 1500 with the stake down gets the leap instead.
            if (d <= 1200.0f || StakeUp() != 0) {
                if (IsPointInWedge(PosOf(player))) {
                    JumpDownFromFountain();
                } else {
                    bWaitAttackOnObject = false;
                    fountainWaitTimer = 0.0f;
                    GoToOrientHelper();
                }
                return true;
            }
            // A distant player must be in view before the leap. If not, the timer stays past its
            // limit and the test is repeated on later steps while the orient state turns the warg.
            if (IsInViewAngleXZ(player, 0.3f)) {
                fountainWaitTimer = 0.0f;
                bWaitAttackOnObject = false;
                JumpAttackFromFountain(d);
                return true;
            }
            return cAIEnemy::Think(step);
        }
        // Matters only when the wait limit is longer than 10 seconds; with a shorter one the
        // branch above has already taken over. Turns and leaps in progress are left to finish.
        if (StakeUp() == 1 && fountainWaitTimer > 10.0f &&
            !IsOneOf(GetChannel0Action(), {"TurnLeft", "TurnRight", "Turn90Left", "Turn90Right", "JumpAttack",
                                           "JumpAttackShort", "RelaxCombat2", "JumpFontainEnd"})) {
            JumpDownFromFountain();
            return true;
        }
        KeepCombatRelax();
        return cAIEnemy::Think(step);
    }
    if (StakeUp() == 1 && !EnemyNameIs(GetChannel0Action(), "Attack")) {
        // Off the fountain, a raised stake within 500 draws the warg to it. With the object
        // assigned, the next Think leaves through the early return at the top.
        CSmartData* stake = CSmartObjectManager::GetInstance()->FindNearestSmartData(this, kStake, 500.0f, -1.0f,
                                                                                     true, false);
        if (stake) {
            GoToSmartData(stake, 1.0f, true);
            return true;
        }
    }
    const cAITeamManager* teams = cAITeamManager::GetInstance();
    // At or below, not just below, because OnDamage stops the player's hits exactly at the
    // threshold.
    if (!teams->IsStopped() && float(w->GetLife()) <= ThresholdLife()) {
        if (cinematicPending) {
            CallHook("WargGreat.JumpFountainCinematic", {EntityName()});
            return true;
        }
        // The test also matches "HitGoToFontain0", so neither of the two hit actions is restarted
        // while it plays.
        if (!Has(GetChannel0Action(), "HitGoToFontain"))
            GoToFountainByHit();
    }
    return cAIEnemy::Think(step);
}

void cAIWargGreat::StandOnFountain() {
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return;
    w->SetPosition(fountainPosition);
    V3D wrapped;
    // The angles are wrapped into a copy, so the stored fountain angles stay as they were given.
    V3DWrapAngles(&wrapped, fountainAngles);
    w->SetAngles(wrapped);
}

bool cAIWargGreat::OrientToPlayer() {
    cEntity* player = GetPlayerEntity();
    if (!player)
        return false;
    stOrientEntParams p;
    p.Set(player, 3.0f);
    const char* desc = "ORIENT ENT CHAR STATE";
    return InstallState(this, RequestComponent(&desc, &p));
}

void cAIWargGreat::GoToFountainByHit() {
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return;
    // The order matters: the ghost time comes first, then the friends are hidden, then the warg is
    // moved to the fountain with zero angles, and the hit action starts from there.
    w->SetGhostTime(1.0f);
    ShowKestrelAndFriends(false);
    w->SetAngles(V3D(0.0f, 0.0f, 0.0f));
    w->SetPosition(fountainPosition);
    PlayOn(w, fountainHitAlternator == 0 ? "HitGoToFontain" : "HitGoToFontain0", true, 1.0f);
    // Switches between 0 and 1, so the two versions of the hit take turns.
    fountainHitAlternator = (fountainHitAlternator + 1) % 2;
}

void cAIWargGreat::ShowKestrelAndFriends(bool show) {
    // Used for both hiding and showing. The friends are handled before the player, so a missing
    // player still leaves them in the wanted state.
    if (cAIKestrel* record = PlayerAIRecord())
        for (auto* n = record->GetFriends().GetFirst(); n; n = n->next) {
            cAIFriend* f = n->value;
            cEntity* e = f ? f->GetEntity() : nullptr;
            if (!e)
                continue;
            e->SetActive(show);
            if (show)
                PlayOn(e, "Relax", true, 0.0f);
        }
    cEntity* player = GetPlayerEntity();
    auto* walker = dynamic_cast<cWalkCharEntity*>(player);
    if (!player) {
        MissingPiece("Kestrel");
        return;
    }
    Face(player, HeadingOf(PosOf(player) - PosOf(GetEntity())));
    player->SetActive(show);
    // Control is taken from the user while the player is hidden and given back on showing; a hide
    // without a later show would leave the player unable to act.
    if (walker)
        walker->GetControl().SetIgnoreUserControl(!show);
    V3D floor;
    const float radius = walker ? walker->GetRadius() : 0.0f;
    // The player is set down on the floor found within 5000 below. If the probe finds none, the
    // position stays.
    if (AIProbeFloorForEntity(player, PosOf(player), &floor, radius, 5000.0f))
        player->SetPosition(floor);
    PlayOn(player, "Relax", true, 0.0f);
}

void cAIWargGreat::OnAfterJumpFountain() {
    // The friends are made active before JumpToFountain, which then arranges them around the
    // fountain. The cinematic flag is cleared after that call, because JumpToFountain still reads
    // it to choose the wait and restore the life.
    ShowKestrelAndFriends(true);
    JumpToFountain();
    if (cinematicPending && bInTrialMode)
        cinematicPending = false;
    if (cWalkCharEntity* w = GetWalkChar())
        w->SetInvulnerable(true);
    SetGvarInt("ScorerBossInvulnerable", 1);
}

void cAIWargGreat::JumpToFountain() {
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return;
    SetAttackTargetByName("Kestrel", false);
    PlaceFriendsAroundFountain();
    ++iTimesOnFontain;
    // Outside trial mode this is set from the start, so KeepCombatRelax does nothing during the
    // wait. In trial mode the pose is repeated until the script reports OnAfterRelaxCombat2.
    relaxCombat2Done = !bInTrialMode;
    bInvulnerableToFairy = bInvulnerableToBerserkFairy = true;
    bool collide = false;
    w->AccessBool("bIgnoreCollision", &collide, true);
    StandOnFountain();
    // The wait flag is raised only after the orient state is in place, so a failed request leaves
    // the warg outside the waiting branch of Think.
    if (!OrientToPlayer()) {
        if (!GetPlayerEntity())
            MissingPiece("Kestrel");
        return;
    }
    fountainWaitTimer = 0.0f;
    bWaitAttackOnObject = true;
    if (cinematicPending) {
        fountainWaitLimit = 0.25f;
        w->SetInvulnerable(false);
        // Invulnerability is lifted just for this write and put back after it. With a class life
        // of 1000 and a restore value of 60 the life becomes 600.
        w->SetLife(int(float(FullLife()) * GetEnemyParam("JumpFountainRestorePercent") * 0.01f));
        w->SetInvulnerable(true);
        CallHook("WargGreat.TweakCam", {EntityName()});
    } else {
        if (!HasActionNamed(w, "RelaxCombat2"))
            MissingPiece("RelaxCombat2");
        // The wait lasts the pose's length and 1.5 seconds more: a pose of 4 seconds gives 5.5.
        // Without the action its length counts as 0 and the wait is 1.5.
        fountainWaitLimit = ActionLength(w, "RelaxCombat2") + 1.5f;
    }
}

void cAIWargGreat::PlaceFriendsAroundFountain() {
    cAIKestrel* record = PlayerAIRecord();
    int count = 0;
    for (auto* n = record ? record->GetFriends().GetFirst() : nullptr; n; n = n->next)
        ++count;
    // Also covers a missing player record, so the record can be used without a test below, and the
    // division by the count cannot meet zero.
    if (count == 0)
        return;
    cWorld* world = GetWorld();
    cEntity* centre = world ? world->FindEntity("o8") : nullptr;
    if (!centre) {
        MissingPiece("o8");
        return;
    }
    const V3D o8 = PosOf(centre), self = PosOf(GetEntity());
    // The friends are spread evenly on a circle: four of them stand about 1.57 radians apart,
    // starting at 0.15. An entry without a walking entity still uses up its place, because the
    // angle advances for it too.
    const float step = 6.28f / float(count);
    float a = 0.15f;
    for (auto* n = record->GetFriends().GetFirst(); n; n = n->next) {
        cAIFriend* f = n->value;
        auto* e = dynamic_cast<cWalkCharEntity*>(f ? f->GetEntity() : nullptr);
        if (e) {
            e->SetVelocity(V3D(0.0f, 0.0f, 0.0f));
            PlayOn(e, "Relax", true, 1.0f);
            // A ring of radius 500 around "o8". Each friend keeps its own height.
            const V3D at(o8.x + 500.0f * std::sin(a), PosOf(e).y, o8.z + 500.0f * std::cos(a));
            e->PlaceAt(at);
            e->SetPosition(at);
            Face(e, HeadingOf(at - self));
            CallHook("MapScenes.PreloadTorch", {e->GetName()});
        }
        a += step;
    }
}

void cAIWargGreat::KeepCombatRelax() {
    if (relaxCombat2Done)
        return;
    if (IsOneOf(GetChannel0Action(), {"RelaxCombat2", "TurnLeft", "TurnRight", "Turn90Left", "Turn90Right",
                                      "JumpAttack", "JumpAttackShort", "JumpFontainEnd"}))
        return;
    // Tested before playing, so a class without the action gives one warning and not a failed play
    // on each step.
    if (!HasActionNamed(GetEntity(), "RelaxCombat2")) {
        MissingPiece("RelaxCombat2");
        return;
    }
    PlayOn(GetEntity(), "RelaxCombat2", false, 1.0f);
}

void cAIWargGreat::JumpDownFromFountain() {
    cEntity* player = GetPlayerEntity();
    // Nothing has changed yet when this returns, so the warg goes on waiting and Think can try
    // again on a later step.
    if (!IsOneOf(GetChannel0Action(), {"Relax", "RelaxCombat2"}) || !player || !IsInViewAngleXZ(player, 0.2f))
        return;
    fountainWaitTimer = 0.0f;
    bWaitAttackOnObject = false;
    const V3D d = PosOf(player) - PosOf(GetEntity());
    // The heading from the flat offset to the player: one straight along x gives atan2 of 0 and a
    // heading of -1.57, one straight along z gives about -3.14. WrapAngle brings the result into
    // range.
    const float heading = WrapAngle(-std::atan2(d.z, d.x) - 1.57f);
    Face(GetEntity(), heading);
    if (cWalkCharEntity* w = GetWalkChar())
        w->SetPosition(fountainPosition);
    PlayOn(GetEntity(), "JumpFontainEnd", true, 1.0f);
}

void cAIWargGreat::JumpAttackFromFountain(float distance) {
    cWorld* world = GetWorld();
    cEntity* centre = world ? world->FindEntity("o8") : nullptr;
    cWalkCharEntity* w = GetWalkChar();
    if (!centre) {
        MissingPiece("o8");
        return;
    }
    if (!w)
        return;
    if (cEntity* player = GetPlayerEntity()) {
        const V3D p = PosOf(player), o = PosOf(centre);
        const float dx = p.x - o.x, dz = p.z - o.z;
        // 160000 is 400 squared. Only a player this close to the middle of the fountain makes the
        // warg turn before the leap; otherwise it keeps the heading it has.
        if (dx * dx + dz * dz < 160000.0f) {
            V3D d = PosOf(w) - p;
            d.y = 0.0f;
            Face(w, HeadingOf(d));
        }
    }
    w->SetPosition(fountainPosition);
    // Think gets here only for distances above 1200, so the short leap serves 1200 to 2000 and the
    // long one starts at 2000.
    const char* leap = distance < 2000.0f ? "JumpAttackShort" : "JumpAttack";
    if (!HasActionNamed(w, leap))
        MissingPiece(leap);
    // The ghost time lasts as long as the leap itself, and is 0 when the class has no such action.
    w->SetGhostTime(ActionLength(w, leap));
    PlayOn(w, leap, true, 1.0f);
}

void cAIWargGreat::GoToOrientHelper() {
    // The reference is filled in OnActivate. If the level has no helper, or it has gone since,
    // there is nothing to walk to.
    if (cBaseScriptType* helper = m_orientHelper.Get())
        GoToSmartData(helper, 1.0f, true);
}

void cAIWargGreat::OnAfterJumpAttack() {
    EndFountainSequence();
    if (cWalkCharEntity* w = GetWalkChar())
        w->SetInvulnerable(false);
    SetGvarInt("ScorerBossInvulnerable", 0);
}

void cAIWargGreat::EndFountainSequence() {
    // Cleared before StartChase is called below, since StartChase refuses while the tutorial runs.
    bInTutorial = false;
    if (cAITeamManager* teams = cAITeamManager::GetInstance())
        teams->RemoveAttacker(this);
    // Inside its own area the warg takes up the chase at once; outside it, it is sent back to the
    // area if it has one.
    if (IsInOwnTriggerArea())
        StartChase();
    else if (area)
        SetAreaState(AREA_RETURN);
    cWalkCharEntity* w = GetWalkChar();
    if (w)
        w->SetInvulnerable(false);
    SetGvarInt("ScorerBossInvulnerable", 0);
    bWaitAttackOnObject = false;
    if (w) {
        V3D floor;
        // The leap can end above or inside the ground, so the warg is put 30 above the floor found
        // below it. Without a floor it stays where it is.
        if (AIProbeFloorForEntity(w, PosOf(w), &floor, w->GetRadius(), 5000.0f))
            w->SetPosition(V3D(floor.x, floor.y + 30.0f, floor.z));
    }
    if (GetAssignedSmartData())
        cAICharSpec::ReleaseSmartData();
    bInvulnerableToFairy = bInvulnerableToBerserkFairy = false;
}

// The chase ----------------------------------------------------------------------------------------

void cAICharStChaseWargGreat::TurnToTarget() {
    cAICharStChaseEnemy::SteerToTarget();
    // The base steering may write a pitch, so it is zeroed after that call.
    if (sWalkCharControl* control = GetControl())
        control->VRot = 0.0f;
}

void cAICharStChaseWargGreat::SetSpeedFactor(float factor) {
    cAICharStChaseEnemy::SetSpeed(factor);
    // Written after the base call, so the turn speed stays 2 for each speed factor.
    m_params.fTurnSpeed = 2.0f;
}

void cAICharStChaseWargGreat::PickStrafe() {
    auto* specialised = dynamic_cast<cAICharSpec*>(GetAI());
    // The draw is made before the AI is looked at. Two results in three give no side without
    // searching for one, and the last side is passed on to the search.
    strafeSide = (Rand() % 3 == 0 && specialised) ? specialised->FindFreeDirection(200.0f, strafeSide) : AI_SIDE_NONE;
}

void cAICharStChaseWargGreat::PlayCombatRelax() {
    // The sideways input is cleared first, before the early return, so a strafe that has just
    // ended does not carry on under a pose that is already playing.
    if (sWalkCharControl* control = GetControl())
        control->Str = 0.0f;
    const char* running = Channel0(GetEntity());
    if (Has(running, "Attack2") || EnemyNameIs(running, "RelaxCombat") || EnemyNameIs(running, "RelaxCombat1"))
        return;
    switch (Rand() % 3) {
    case 0: PlayOn(GetEntity(), "RelaxCombat", false, 1.0f); break;
    case 1: PlayOn(GetEntity(), "RelaxCombat1", false, 1.0f); break;
    // One draw in three plays nothing and leaves the current action alone until a later step draws
    // again.
    default: break;
    }
}

bool cAICharStChaseWargGreat::ChaseStep() {
    // The strafe is for steps the base chase did not use; a true result from it ends the step
    // here.
    if (cAICharStChaseEnemy::ChaseStep())
        return true;
    cAIChar* ai = GetAI();
    // Starting a strafe resets the timer, and it then runs for strafePeriod. With no side the
    // timer is put back to the period, so the next step with a positive length picks again.
    strafeTimer += ai ? ai->GetStep() : 0.0f;
    if (strafeTimer > strafePeriod) {
        strafeTimer = 0.0f;
        PickStrafe();
    }
    sWalkCharControl* control = GetControl();
    switch (strafeSide) {
    case AI_SIDE_NONE:
        strafeTimer = strafePeriod;
        PlayCombatRelax();
        return true;
    case AI_SIDE_RIGHT:
    case AI_SIDE_LEFT: {
        const bool right = strafeSide == AI_SIDE_RIGHT;
        if (right ? IsRightClear(500.0f) : IsLeftClear(500.0f)) {
            if (control)
                control->Str = right ? 1.0f : -1.0f;
            return true;
        }
        strafeSide = AI_SIDE_NONE;
        // After a blocked strafe the timer restarts somewhere between redrawMin and strafePeriod,
        // so only the rest of the period passes before the next pick.
        strafeTimer = RandRange(redrawMin, strafePeriod);
        PlayCombatRelax();
        return true;
    }
    default: return true;
    }
}

// The do-action ------------------------------------------------------------------------------------

bool cAICharDoActionEntWargGreat::CanDoAction() {
    // The base is asked first, and its answer is what most paths return. The code below changes
    // the action or, in one tutorial case, turns the answer into a refusal.
    const bool r = cAICharDoActionEntEnemy::CanDoAction();
    cWorld* world = GetWorld();
    auto* player = dynamic_cast<cWalkCharEntity*>(world ? world->FindEntity("Kestrel") : nullptr);
    if (!player)
        return r;
    auto* warg = dynamic_cast<cAIWargGreat*>(m_owner ? m_owner->GetAIChar() : nullptr);
    if (!warg)
        return r;
    const char* action = Channel0(player);
    const bool airborne = player->IsFalling() || Has(action, "Fall") || Has(action, "Jump");
    // In the block tutorial the attack becomes "Attack1" when the player is the target and is
    // neither airborne, dodging nor being hit. The running flag set here is what makes
    // OnAttackDone close the tutorial.
    if (warg->bInBlockTutorial && !airborne && !Has(action, "Dodge") && !Has(action, "Hit") &&
        GetTargetEntity() == player) {
        ChangeAction("Attack1");
        warg->blockTutorialRunning = true;
        CallHook("MapTutorials.NewBlockTutorialBegin", {});
        return r;
    }
    if (!warg->bInTutorial)
        return r;
    if (airborne || Has(action, "Dodge")) {
        // In the attack tutorial an airborne or dodging player within 400 is met with "Attack1",
        // while one further off makes the warg hold its attack.
        if (GroundDistance(PosOf(m_owner), PosOf(player)) < 400.0f) {
            ChangeAction("Attack1");
            return r;
        }
        return false;
    }
    return r;
}

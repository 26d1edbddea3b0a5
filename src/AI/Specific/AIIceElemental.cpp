/*
 * Drives an enemy bound to a round arena by adding its own attack choice, hole list and watchdog
 * to the shared enemy AI. EvaluateAttackChoice decides whether a new attack is due, the choosers
 * pass one to WriteAttack, and BeginAttackTurn enters the state that carries it out. The do-action
 * state checks that choice again at the moment of striking and may force a different animation.
 * Scripts feed in new holes and the ring flag through CallFunction and AccessBool. The hole list
 * holds references rather than owned entities, so it is pruned before its entries are used.
 */
#include "AI/Specific/AIIceElemental.h"

#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIState.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Entities/ObjEntity.h"
#include "Global/Math/Random.h"
#include "Global/Script/ScriptHooks.h"
#include "Main/Debug/DebugOutput.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cfloat>
#include <cstring>

namespace {

// Height is ignored and the result stays squared, so callers compare it with squared limits:
// 49000000 stands for 7000 units.
float GroundDistanceSq(const V3D& a, const V3D& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

bool PlayOn(cEntity* entity, const char* action, bool force, float blend) {
    auto* w = dynamic_cast<cWalkCharEntity*>(entity);
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    return ctrl && ctrl->PlayAction(action, force, blend);
}

// Null when the state is not found or has another type; the choosers and WriteAttack then leave
// the attack records as they were.
cAICharStChaseDoActionEnt* ChaseDoActionOf(cAIComponent* ai) {
    return dynamic_cast<cAICharStChaseDoActionEnt*>(
        ai ? ai->FindSubComponent("CHASE DO ACTION ENT ENEMY CHAR STATE", false, 15) : nullptr);
}

} // namespace

cAIIceElemental::cAIIceElemental(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    // Starting from the current time keeps the first CheckStateIntegrity from measuring its two
    // seconds from zero.
    lastIntegrityTime = GetWorldTime();
    // A single space means that no attack is chosen; EvaluateAttackChoice compares with exactly
    // this text.
    GetDoActionParams()->action = " ";
    bInvulnerableToFairy = true;
    bInvulnerableToBerserkFairy = true;
    m_deleteHole.SetFunc("IceElemental.DeleteHole");
    const cAIBehaviour* b = GetBehaviour();
    // The entry belongs to the table and is found by behaviour name, so the zero wait applies to
    // whatever else reads that entry.
    if (cAIAttackParamsTable::sEntry* e = b ? cAIAttackParamsTable::GetInstance()->Find(b->GetName()) : nullptr)
        e->TimeToWaitUntilNextAttack = 0.0f;
}

cAIIceElemental::~cAIIceElemental() {
    // Scheduled calls hold a pointer to this object and must be gone before it is.
    EnemyRemoveScheduledCalls(this);
    m_holes.clear();
}

bool cAIIceElemental::AccessBool(const char* name, bool* value, bool set) {
    if (!EnemyNameIs(name, "bIceRingActive"))
        return cAIEnemy::AccessBool(name, value, set);
    if (!set) {
        *value = bIceRingActive;
        return true;
    }
    // Each write of false gets here, even when the ring was already off, and may end the current
    // turn.
    bIceRingActive = *value;
    if (!bIceRingActive)
        EndTurnIfIdle();
    return true;
}

int cAIIceElemental::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    const bool hole = EnemyNameIs(name, "OnHoleCreated");
    if (!hole && !EnemyNameIsOneOf(name, {"IsOutOfMapRange", "CheckStateIntegrity"}))
        return cAIEnemy::CallFunction(name, args, state);
    // A name handled here gives 1 without an argument collection, and nothing is run.
    if (!args)
        return 1;
    cScriptArgs in(args);
    // OnHoleCreated takes one object and the other two take nothing; a call with different
    // arguments goes to the base class.
    if (!in.Match(hole ? "o" : ""))
        return cAIEnemy::CallFunction(name, args, state);
    if (hole) {
        cBaseScriptType* object = nullptr;
        in.ReadObject(&object);
        auto* entity = dynamic_cast<cEntity*>(object);
        if (!entity) {
            DebugPrintf("IceElemental %s: OnHoleCreated without a hole entity, nothing added\n",
                        GetEntity() ? GetEntity()->GetName() : "");
            return 0;
        }
        OnHoleCreated(entity);
        return 0;
    }
    if (EnemyNameIs(name, "IsOutOfMapRange"))
        return ScriptPushResults(state, "b", IsOutOfArena() ? 1 : 0);
    CheckStateIntegrity();
    return 0;
}

bool cAIIceElemental::OnActivate() {
    // This calls cAIChar directly, so an OnActivate in cAIEnemy would not run for this enemy.
    if (!cAIChar::OnActivate())
        return false;
    if (!bIsAttacking)
        StartChase();
    bInvulnerableToBerserkFairy = true;
    bInvulnerableToFairy = true;
    return true;
}

void cAIIceElemental::DebugDraw() {
    cAIEnemy::DebugDraw();
    DrawDebugSphere(arenaCentre, arenaRadius, 0xFF00FFFF, 10, 10);
    auto* self = dynamic_cast<cObjEntity*>(GetEntity());
    V3D punch;
    if (self && self->GetNodeWorldPosition("DC_Punch", &punch))
        DrawDebugSphere(punch, 1000.0f, 0xFFFFFF00, 10, 10);
    if (IsOutOfArena())
        DrawDebugSphere(EnemyEntityPosition(GetEntity()), AIEntitySize(GetEntity()), 0xFFFF0000, 10, 10);
}

// The description also matches the general enemy do-action names, so such requests get the ice
// elemental's state and its CanDoAction. The parameters are cast unchecked: a caller using one of
// these names must pass an stDoActionParams.
cAIComponent* cAIIceElemental::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    if (desc && *desc && parameters && cAICharDoActionEntIceElemental::IsClassDesc(*desc))
        return new cAICharDoActionEntIceElemental(GetEntity(), owner,
                                                  *static_cast<const stDoActionParams*>(parameters));
    return cAIEnemy::CreateState(desc, parameters, owner);
}

// Arena ----------------------------------------------------------------------------------------------

bool cAIIceElemental::IsPointOutOfArena(const V3D& point) const {
    // A point exactly on the rim still counts as inside.
    return GroundDistanceSq(point, arenaCentre) > arenaRadius * arenaRadius;
}

bool cAIIceElemental::IsOutOfArena() const {
    return IsPointOutOfArena(EnemyEntityPosition(GetEntity()));
}

bool cAIIceElemental::IsPlayerOutOfArena() const {
    return IsPointOutOfArena(EnemyEntityPosition(GetPlayerEntity()));
}

void cAIIceElemental::RestartInArena() {
    if (IsOutOfArena())
        return;
    // Time counts only while the enemy stands inside; stepping out pauses the timer without
    // resetting it. It restarts from zero whether or not the turn begins, so a refused turn is
    // tried again about three seconds later.
    arenaTimer += GetStep();
    if (arenaTimer > 3.0f) {
        arenaTimer = 0.0f;
        BeginAttackTurn();
    }
}

// Holes ----------------------------------------------------------------------------------------------

void cAIIceElemental::PruneHoles() {
    for (auto it = m_holes.begin(); it != m_holes.end();)
        it = it->Get() ? std::next(it) : m_holes.erase(it);
}

// The pointers are non-null when returned but carry no ownership; they should not be kept beyond
// the current use.
std::list<cEntity*> cAIIceElemental::Holes() {
    PruneHoles();
    std::list<cEntity*> out;
    for (const EntityRef& r : m_holes)
        out.push_back(r.Get());
    return out;
}

size_t cAIIceElemental::HoleCount() {
    PruneHoles();
    return m_holes.size();
}

void cAIIceElemental::OnHoleCreated(cEntity* hole) {
    if (!hole)
        return;
    PruneHoles();
    // The element is created first because AttachRef receives its address. List nodes do not move
    // when others are added or erased, so that address stays valid; a vector would break this.
    m_holes.emplace_back();
    hole->AttachRef(&m_holes.back());
    const float most = GetEnemyParam("MaxHolesAtATime");
    // With a limit of 3, the fourth live hole makes 4 > 3 and the first one goes. With a limit of
    // 0 the new hole itself is handed over at once.
    if (!(float(m_holes.size()) > most))
        return;
    // The pointer is read before pop_front destroys the reference that holds it.
    cEntity* oldest = m_holes.front().Get();
    m_holes.pop_front();
    m_deleteHole.PushObject(oldest);
    m_deleteHole.Call(false);
}

bool cAIIceElemental::PunchNearHole() {
    auto* self = dynamic_cast<cObjEntity*>(GetEntity());
    V3D node;
    if (!self || bIceRingActive || !self->GetNodeWorldPosition("DC_Punch", &node))
        return false;
    const V3D me = EnemyEntityPosition(self);
    // The fist is brought to the body's height, so the line test runs level between the two. A hit
    // on that line means something stands between them, and the punch does not count as near a
    // hole.
    const V3D punch(node.x, me.y, node.z);
    V3D hitPoint;
    sWorldLineHit hit{};
    if (WorldLine3DTest(punch, me, &hitPoint, &hit, 1034))
        return false;
    return IsNearHole(punch);
}

bool cAIIceElemental::IsNearHole(const V3D& point) {
    const float radius = GetEnemyParam("HoleRadius");
    PruneHoles();
    for (const EntityRef& r : m_holes)
        if (GroundDistanceSq(EnemyEntityPosition(r.Get()), point) <= radius * radius)
            return true;
    return false;
}

// Attacks --------------------------------------------------------------------------------------------

void cAIIceElemental::EvaluateAttackChoice() {
    // The result is left in decisionPending and playerNotCovering. The pending flag is cleared
    // first and set only after each early exit has been passed, so a return on the way means no
    // new choice.
    decisionPending = false;
    if (!attackMode)
        return;
    sEnemyDoActionParams* record = GetDoActionParams();
    auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15));
    // A blocked line discards the chosen attack, which lets the test below go on to a fresh
    // choice.
    if (chase && !chase->IsLineClear())
        record->action = " ";
    if (!(record->action == " "))
        return;
    if (EnemyNameIsOneOf(GetChannel0Action(), {"AttackClose", "AttackStuck", "AttackStuckClimb", "AttackStuckEnd",
                                               "AttackStuckInit", "AttackMid", "AttackStuckShake", "AttackFar"}))
        return;
    decisionPending = true;
    // The opening attack and a player off the arena take precedence over the ring. Otherwise
    // distance decides: 6000 units give 36000000 and true, 8000 give 64000000 and false.
    if (IsPlayerOutOfArena() || openingPending)
        playerNotCovering = false;
    else if (bIceRingActive)
        playerNotCovering = true;
    else
        playerNotCovering =
            GroundDistanceSq(EnemyEntityPosition(GetEntity()), EnemyEntityPosition(GetPlayerEntity())) < 49000000.0f;
}

void cAIIceElemental::WriteAttack(const char* action, float maximum) {
    cAICharStChaseDoActionEnt* state = ChaseDoActionOf(this);
    if (!state)
        return;
    stChaseDoActionParams record;
    // The state's record is read, changed and written back so that its other fields survive. The
    // same action and window then go into the enemy's own record, which keeps the two in step.
    state->GetParams(&record);
    record.fMinDist = record.fActMinDist = 0.0f;
    record.fMaxDist = record.fActMaxDist = maximum;
    record.sAction = action;
    record.bActionStopped = true;
    state->SetParams(record);
    sEnemyDoActionParams* own = GetDoActionParams();
    own->action = action;
    own->minDistance = 0.0f;
    own->distance = maximum;
}

void cAIIceElemental::ChooseAttack() {
    if (!ChaseDoActionOf(this))
        return;
    const char* key = GetBehaviour() ? GetBehaviour()->GetName() : "IceElemental";
    (void)RandomNoRepeat(0, 1, key);
    WriteAttack("AttackClose", 3000.0f);
}

// The opening attack comes first, then the player's place, the ring and the distance, with limits
// at 4000 and 10000 units squared. For a player off the arena at 12000 units without the ring,
// half the draws give AttackMid and the rest AttackFar; at 8000 the rest give AttackClose.
// AttackMid is never written while the ring is on.
void cAIIceElemental::ChooseAttackAgainstCover() {
    if (!ChaseDoActionOf(this))
        return;
    const float d2 = GroundDistanceSq(EnemyEntityPosition(GetEntity()), EnemyEntityPosition(GetPlayerEntity()));
    if (openingPending) {
        WriteAttack("AttackFar", 100000.0f);
    } else if (IsPlayerOutOfArena()) {
        if (bIceRingActive || d2 < 16000000.0f)
            WriteAttack("AttackClose", 5000.0f);
        else if ((Rand() & 1) == 0)
            WriteAttack("AttackMid", 15000.0f);
        else if (d2 > 100000000.0f)
            WriteAttack("AttackFar", 100000.0f);
        else
            WriteAttack("AttackClose", 5000.0f);
    } else if (bIceRingActive) {
        WriteAttack("AttackFar", 100000.0f);
    } else if (d2 < 100000000.0f) {
        WriteAttack("AttackMid", 9000.0f);
    } else {
        WriteAttack("AttackFar", 100000.0f);
    }
}

bool cAIIceElemental::BeginAttackTurn() {
    if (!cAIEnemy::BeginAttackTurn())
        return false;
    return StartChaseDoAction();
}

bool cAIIceElemental::StartChase() {
    if (!cAIEnemy::StartChase())
        return false;
    cEntity* player = GetPlayerEntity();
    if (!player)
        return false;
    stChaseParams p;
    p.Set(player, 0.0f, FLT_MAX, 1.0f, 3.0f, true);
    return EnterRequestedState("CHASE ENEMY STATE CHAR", &p);
}

void cAIIceElemental::OnAttackDone() {
    cAIEnemy::OnAttackDone();
    // The end of whichever attack comes first clears this, including a turn ended by
    // EndTurnIfIdle.
    openingPending = false;
}

void cAIIceElemental::EndTurnIfIdle() {
    const char* running = GetChannel0Action();
    // The null test is needed because strstr must not be given a null name.
    if (EnemyNameIs(running, "Relax") || (running && std::strstr(running, "Walk")))
        OnAttackDone();
}

// Watches for an AI left disabled in its chase while the body only relaxes. lastIntegrityTime
// marks the last good check and stands still while the trouble lasts: good at 10.0 and still stuck
// at 12.1 enables the AI again. Time between calls counts too, so the calls need to come
// regularly.
void cAIIceElemental::CheckStateIntegrity() {
    const float now = GetWorldTime();
    if (!IsEnabled() && FindSubComponent("CHASE CHAR STATE", false, 15) &&
        EnemyNameIs(GetChannel0Action(), "Relax")) {
        if (now - lastIntegrityTime > 2.0f) {
            DebugPrintf("STATE INTEGRITY FAILED, ENABLING AI AGAIN\n");
            SetEnable(true);
        }
        return;
    }
    lastIntegrityTime = now;
}

// The do-action state ---------------------------------------------------------------------------------

bool cAICharDoActionEntIceElemental::CanDoAction() {
    // A refusal comes after the replacement animation has been forced, so the caller must not
    // start the requested action on top of it.
    auto* elemental = dynamic_cast<cAIIceElemental*>(Enemy());
    if (!elemental)
        return true;
    if (m_params.sAction == "AttackClose" && elemental->PunchNearHole()) {
        PlayOn(GetEntity(), "AttackStuckInit", true, 1.0f);
        return false;
    }
    // The ring may have come on after AttackMid was chosen. No hole test is needed here, since
    // PunchNearHole is false while the ring is on.
    if (m_params.sAction == "AttackMid" && elemental->bIceRingActive) {
        PlayOn(GetEntity(), "AttackClose", true, 1.0f);
        return false;
    }
    return true;
}

/*
 * Runs the warthog enemy: its chase, its attack choice, its life as a mount and its death. An
 * attack turn installs the chase-do-action state, and the chosen attack is then written both into
 * that state and into the AI's own record, so the two must agree. A mount offer parks the warthog
 * in the static state until it is taken, cancelled or timed out. A rider entity is held by weak
 * reference, while riding by the player is read from the statistics manager. The special-attack
 * flag and the charge time stamps are shared by all warthogs.
 */
#include "AI/Specific/AIWarthog.h"

#include "AI/AIWorldManagers.h"
#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIState.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/SmartObject.h"
#include "AI/Generic/SmartObjectManager.h"
#include "AI/Specific/AIEnemyAttackChoice.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Render/DebugDraw.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "Global/Math/Random.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// One flag for all warthogs: while it is set, CanCharge refuses every one of them. Scripts raise
// and clear it through OnBeginSpecialAttack and OnAfterSpecialAttack.
bool g_specialAttack = false;
// The charging warthog's entity while the sphere call runs.
cEntity* g_pushingWarthog = nullptr;


// Brings an angle into the range above -pi up to and including pi. For 3pi/2 the fmod gives pi/2
// and the result is -pi/2; for -pi the fmod gives 0, which is lifted to 2pi, so the result is +pi.
float WrapPi(float a) {
    a = std::fmod(a + float(M_PI), 2.0f * float(M_PI));
    if (a <= 0.0f)
        a += 2.0f * float(M_PI);
    return a - float(M_PI);
}

// Yields 0 for null and for entities that are not walking characters, so callers need no check of
// their own.
float YawOf(const cEntity* e) {
    const cWalkCharEntity* w = dynamic_cast<const cWalkCharEntity*>(e);
    return w ? WrapPi(w->GetAngles().y) : 0.0f;
}

// Calls a script hook by name and does nothing when the hook cannot be set. A null first name is
// sent as an empty string, while a null second name is not sent at all, so the hook then gets one
// argument.
void CallNamesHook(const char* hook, const char* a, const char* b = nullptr) {
    cPy_Function f;
    if (!f.SetFunc(hook))
        return;
    f.PushString(a ? a : "");
    if (b)
        f.PushString(b);
    f.Call(true);
}

cAICharStChaseDoActionEnt* ChaseDoActionOf(cAIComponent* ai) {
    return dynamic_cast<cAICharStChaseDoActionEnt*>(
        ai ? ai->FindSubComponent("CHASE DO ACTION ENT ENEMY CHAR STATE", false, 15) : nullptr);
}

void SetMoveSpeed(cAIComponent* state, float speed) {
    if (auto* mov = dynamic_cast<cAICharStMov*>(state))
        mov->m_moveSpeed = speed;
}

// Creates a state through the AI's own CreateState, so a warthog gets its own state classes, and
// hands it to the state controller. A negative speed leaves the state's own speed alone.
bool Install(cAIEnemy* ai, const char* name, void* params, float speed) {
    const char* desc = name;
    cAIComponent* state = ai->CreateState(&desc, params, ai);
    if (!state)
        return false;
    if (speed >= 0.0f)
        SetMoveSpeed(state, speed);
    cAIStateController* states = ai->GetStateController();
    // A state the controller does not accept still belongs to this function, so it must be deleted
    // here or it would leak.
    if (!states || !states->ChangeState(state)) {
        delete state;
        return false;
    }
    return true;
}

// The attack choices only ask whether this is above zero; the value does not weight their draw.
// Without a parameter manager it is 0, which rules grenades out.
float GoblinGrenadeProbability() {
    return cAIBehavParamManager::Exists()
               ? cAIBehavParamManager::GetInstance()->GetFloat("Goblin", "ThrowGrenadeProbability")
               : 0.0f;
}

void ClearSpecialAttackOnNewTeamManager() { g_specialAttack = false; }

} // namespace

bool cAIWarthog::IsSpecialAttackRunning() { return g_specialAttack; }
void cAIWarthog::SetSpecialAttackRunning(bool on) { g_specialAttack = on; }

// The static guard keeps repeated calls from registering the hook twice. The hook clears the
// shared flag for each new team manager, so a special attack cut short cannot block later charges.
void InstallWarthogHooks() {
    static bool installed = false;
    if (!installed)
        AddAITeamManagerCreateHook(&ClearSpecialAttackOnNewTeamManager);
    installed = true;
}

// The warthog -------------------------------------------------------------------------------------

cAIWarthog::cAIWarthog(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    bInvulnerableToFairy = false;
    bInvulnerableToBerserkFairy = false;
    // A single space means "no attack chosen". EvaluateAttackChoice compares with exactly this
    // string, so an empty string would not count as free.
    GetDoActionParams()->action = " ";
    CreateRideSmartObject();
}

cAIWarthog::~cAIWarthog() {
    if (!m_mountName.empty())
        if (CSmartObjectManager* manager = CSmartObjectManager::Existing())
            manager->DropSmartObjectByName(m_mountName.c_str());
}

// Creates the smart object through which a goblin can mount. Only its name is kept, and it is
// looked up again at each use, so an object dropped elsewhere gives null instead of a dangling
// pointer.
void cAIWarthog::CreateRideSmartObject() {
    cEntity* e = GetEntity();
    CSmartObject* object = e ? CSmartObjectManager::GetInstance()->CreateSmartObject() : nullptr;
    if (!object)
        return;
    char name[256];
    std::snprintf(name, sizeof(name), "Smart_%s", e->GetName());
    object->Name = name;
    object->RawType = "warthog";
    CSmartData* data = object->CreateSmartData();
    if (data) {
        data->UsableBy = "Goblin";
        data->PickAction = "WtRideCatchedInit";
    }
    // Set only once the object exists, so an empty name means that there is nothing to look up or
    // drop.
    m_mountName = name;
}

CSmartObject* cAIWarthog::GetMountObject() const {
    CSmartObjectManager* manager = CSmartObjectManager::Existing();
    return manager && !m_mountName.empty() ? manager->FindSmartObject(m_mountName.c_str()) : nullptr;
}

CSmartData* cAIWarthog::GetMountData() const {
    CSmartObject* object = GetMountObject();
    return object && object->GetNumSmartData() > 0 ? object->GetSmartDataAt(0) : nullptr;
}

// The old reference is released before a new one is attached; null simply leaves the warthog
// without a rider.
void cAIWarthog::SetRider(cEntity* rider) {
    m_rider.Reset();
    if (rider)
        rider->AttachRef(&m_rider);
}

// Independent of GetRider: OnMount clears the rider reference and records the warthog as the
// mounted entity instead.
bool cAIWarthog::IsRiddenByPlayer() const {
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    return GetEntity() && stats->GetMountedEntity() == GetEntity();
}

int cAIWarthog::GetMaxLife() const {
    const cWalkCharEntity* w = GetWalkChar();
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    const cActClass* cls = ctrl ? ctrl->GetActClass() : nullptr;
    return cls ? cls->Life : 100;
}

// Raises life to a percentage of the full life and never lowers it. With a full life of 200 and 50
// percent the target is 100: a life of 30 becomes 100, a life of 120 stays.
void cAIWarthog::RaiseLifeTo(float percent) {
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return;
    const int target = int(float(GetMaxLife()) * percent * 0.01f);
    if (target > w->GetLife())
        w->SetLife(target);
}

// Script members and methods ------------------------------------------------------------------------

bool cAIWarthog::AccessBool(const char* name, bool* value, bool set) {
    if (EnemyNameIs(name, "bCheckChargeEnabled")) {
        if (set)
            bCheckChargeEnabled = *value;
        else
            *value = bCheckChargeEnabled;
        return true;
    }
    return cAIEnemy::AccessBool(name, value, set);
}

bool cAIWarthog::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (EnemyNameIs(name, "oMounter")) {
        if (!set) {
            *value = GetRider();
            return true;
        }
        // Scripts dismount the rider by assigning null; an object that is not an entity is refused
        // and the old rider stays.
        if (!*value) {
            SetRider(nullptr);
            return true;
        }
        cEntity* rider = dynamic_cast<cEntity*>(*value);
        if (!rider) {
            DebugPrintf("WARNING : %s: oMounter takes only an entity, not a %s\n",
                        GetEntity() ? GetEntity()->GetName() : "", (*value)->GetTypeName());
            return false;
        }
        SetRider(rider);
        return true;
    }
    // Read only for scripts: the data belongs to the smart object, and a write is reported as
    // failed.
    if (EnemyNameIs(name, "oWarthogSmartData")) {
        if (set)
            return false;
        *value = GetMountData();
        return true;
    }
    return cAIEnemy::AccessObject(name, value, set);
}

int cAIWarthog::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    static const char* const kMethods[] = {"OnMounted",   "CancelMount", "OnBeginSpecialAttack", "OnAfterSpecialAttack",
                                           "OnCrazyEnd", "RecoverFromCatch"};
    bool known = false;
    for (const char* m : kMethods)
        known = known || EnemyNameIs(name, m);
    // Names not in the table go straight to the base class. A known name with the wrong argument
    // signature is also passed on below, so the base can still handle it.
    if (!known)
        return cAIEnemy::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    if (EnemyNameIs(name, "OnMounted")) {
        float f = 0.0f;
        if (!in.Match("f"))
            return cAIEnemy::CallFunction(name, args, state);
        if (!in.ReadFloat(&f))
            return 0;
        if (!std::isfinite(f)) {
            DebugPrintf("WARNING : %s: OnMounted with a number that is not finite: ignored\n",
                        GetEntity() ? GetEntity()->GetName() : "");
            return 0;
        }
        OnMounted(f);
        return 0;
    }
    if (!in.Match(""))
        return cAIEnemy::CallFunction(name, args, state);
    if (EnemyNameIs(name, "CancelMount"))
        WithdrawMount();
    else if (EnemyNameIs(name, "OnBeginSpecialAttack"))
        g_specialAttack = true;
    else if (EnemyNameIs(name, "OnAfterSpecialAttack")) {
        // Frees the attack slot, so that EvaluateAttackChoice may ask for a new decision.
        GetDoActionParams()->action = " ";
        g_specialAttack = false;
    } else if (EnemyNameIs(name, "OnCrazyEnd")) {
        RaiseLifeTo(GetEnemyParam("AfterCrazyRestorePercent"));
        // Lets OnDamage start the crazy state again the next time life falls below the threshold.
        bCrazyByPlayerDone = false;
    } else if (EnemyNameIs(name, "RecoverFromCatch")) {
        // Undoes a catch: the special state and invulnerability end, life is topped up, and the
        // statistics manager forgets the mounted entity, after which IsRiddenByPlayer is false.
        SetSpecialState(false, 0);
        if (cWalkCharEntity* w = GetWalkChar())
            w->SetInvulnerable(false);
        RaiseLifeTo(GetEnemyParam("AfterCatchRestorePercent"));
        bCrazyByPlayerDone = false;
        cAIStatisticsManager::GetInstance()->ClearMountedEntity();
    }
    return 0;
}

// Ends the mount offer whatever the number is, and asks for an attack only if its integer part is
// 1: 1.9 is cut to 1 and attacks, 2.0 does not.
void cAIWarthog::OnMounted(float value) {
    WithdrawMount();
    // Clamped before it is cut: a number beyond the integer range has no integer part.
    const float clamped = std::fmax(std::fmin(value, float(INT_MAX / 2)), float(INT_MIN / 2));
    if (int(clamped) == 1)
        cAIEnemy::RequestAttack();
}

// Activation, chase and think -----------------------------------------------------------------------

bool cAIWarthog::OnActivate() {
    // Calls cAICharSpec directly and so bypasses cAIEnemy's activation; the chase is therefore
    // started here.
    if (!cAICharSpec::OnActivate())
        return false;
    if (!bIsAttacking)
        StartChase();
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    // Both waits count from activation, so a fresh warthog does not charge at once. The stamps are
    // shared, so activating one warthog also restarts the wait of the others.
    stats->SetTimeStamp("WarthogLastCharge");
    stats->SetTimeStamp("WarthogLastMountAttack");
    return true;
}

// Lets the base chase start first, then installs the warthog's own with a random pace and
// distance. A base refusal or a missing target counts as failure.
bool cAIWarthog::StartChase() {
    if (!cAIEnemy::StartChase())
        return false;
    cEntity* target = GetTargetEntity();
    if (!target)
        return false;
    const float speed = (Rand() % 2 == 0) ? 1.0f : 0.5f;
    // Fifteen random bits scale to 0..1, so the distance lies between 1300 and 1700: a draw of
    // 16384 gives about 1500.
    const float r = float(Rand() & 0x7FFF);
    stChaseParams p;
    p.Set(target, 500.0f, 1300.0f + 400.0f * (r / 32767.0f), speed, 3.0f, true);
    return Install(this, "CHASE WARTHOG STATE CHAR", &p, -1.0f);
}

bool cAIWarthog::RestartChase() {
    // A charge still on channel 0 is closed with its run-out action before the chase resumes.
    if (EnemyNameIs(GetChannel0Action(), "AttackSpecial"))
        PlayAction("RunEnd");
    return cAIEnemy::RestartChase();
}

bool cAIWarthog::Think(float step) {
    if (!cAIEnemy::Think(step))
        return false;
    cEntity* e = GetEntity();
    if (CSmartData* data = GetMountData()) {
        const float a = YawOf(e);
        const V3D p = EnemyEntityPosition(e);
        // Keeps the mounting point beside the moving warthog, 250 units to its side and 50 below
        // its position. At yaw 0 the offset is (250, -50, 0), at right angles to the charge
        // direction (0, 0, -1).
        data->Pos = p + V3D(std::cos(a), 0.0f, -std::sin(a)) * 250.0f - V3D(0.0f, 50.0f, 0.0f);
        if (const cWalkCharEntity* w = GetWalkChar())
            data->Ang = w->GetAngles();
    }
    if (bCheckChargeEnabled)
        PushEntitiesAhead(step);
    return true;
}

// Receives the name of one entity found by the sphere call and passes it to the push script. It
// works only while g_pushingWarthog is set, and ignores the warthog itself and anything that is
// not a walking character.
void WarthogPushCallback(cAbstractFile* args) {
    char name[128];
    if (!args || args->ReadString(name, sizeof(name)) < 0)
        return;
    cWorld* world = GetWorld();
    cEntity* e = world ? world->FindEntity(name) : nullptr;
    if (!e || !e->IsTypeHash(EntityType::WalkChar) || e == g_pushingWarthog || !g_pushingWarthog)
        return;
    CallNamesHook("Warthog.PushEntity", g_pushingWarthog->GetName(), e->GetName());
}

// Looks for characters to push at most once per quarter second, and only during the
// "AttackSpecial" action.
void cAIWarthog::PushEntitiesAhead(float step) {
    pushTimer += step;
    if (pushTimer < 0.25f)
        return;
    pushTimer = 0.0f;
    cWorld* world = GetWorld();
    cEntity* e = GetEntity();
    if (!world || !e || !EnemyNameIs(GetChannel0Action(), "AttackSpecial"))
        return;
    const float a = YawOf(e);
    // The sphere's centre lies 400 units ahead; forward is minus (sin, 0, cos) of the yaw, so at
    // yaw 0 it is shifted by -400 along z.
    const V3D centre = EnemyEntityPosition(e) - V3D(std::sin(a), 0.0f, std::cos(a)) * 400.0f;
    // A level reset empties every handle: the native is set again on each call.
    static cPy_Function* handle = new cPy_Function;
    handle->SetNative(&WarthogPushCallback);
    // The callback gets only a name, so the charging warthog reaches it through this global. It is
    // cleared right after the call, which must therefore run its callbacks before returning.
    g_pushingWarthog = e;
    world->CallForEntitiesInSphere(16, centre, 150.0f, handle, true, 1);
    g_pushingWarthog = nullptr;
}

// Answers the general enemy and character state names with the warthog's classes too, so code that
// asks for a plain enemy chase gets this one. The parameters are cast unchecked: the caller must
// pass the struct that belongs to the state name.
cAIComponent* cAIWarthog::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    if (desc && *desc && parameters) {
        static const char* const kChase[] = {"CHASE WARTHOG STATE CHAR", "CHASE ENEMY STATE CHAR",
                                             "CHASE SPECIFIC STATE CHAR", "CHASE CHAR STATE"};
        for (const char* d : kChase)
            if (AIDescEquals(*desc, d))
                return new cAICharStChaseWarthog(GetEntity(), owner, *static_cast<const stChaseParams*>(parameters));
        static const char* const kDo[] = {"DO ACTION ENT WARGTHOG", "DO ACTION ENT ENEMY", "DO ACTION ENT CHAR"};
        for (const char* d : kDo)
            if (AIDescEquals(*desc, d))
                return new cAICharDoActionEntWarthog(GetEntity(), owner,
                                                     *static_cast<const stDoActionParams*>(parameters));
    }
    return cAIEnemy::CreateState(desc, parameters, owner);
}

// Engagement and attacks ----------------------------------------------------------------------------

bool cAIWarthog::CanEngage() {
    const bool base = cAIEnemy::CanEngage();
    if (base && GetRider())
        return true;
    if (base) {
        cEntity* player = GetPlayerEntity();
        const cAICharSpec* record = player ? dynamic_cast<const cAICharSpec*>(player->GetAIChar()) : nullptr;
        if (record && record->bInMud)
            return false;
    }
    return base;
}

bool cAIWarthog::CanAttackNow() {
    // With a rider and more than 4 seconds since the last mount-attack stamp, CanEngage alone
    // decides and the base attack check is skipped.
    if (GetRider() &&
        GetWorldTime() - cAIStatisticsManager::GetInstance()->GetTimeStamp("WarthogLastMountAttack") > 4.0f)
        return CanEngage();
    return cAIEnemy::CanAttackNow();
}

bool cAIWarthog::BeginAttackTurn() {
    // The turn must be granted before the state is installed; WriteAttack later needs this state
    // to write into.
    if (!cAIEnemy::BeginAttackTurn())
        return false;
    return StartChaseDoAction();
}

bool cAIWarthog::OnChaseThink(cAIComponent* state) {
    auto* chase = dynamic_cast<cAICharStChase*>(state);
    if (!chase)
        return false;
    auto* timed = dynamic_cast<cAIState*>(state);
    const cWalkCharEntity* e = GetWalkChar();
    // Breaks a deadlock at close quarters: after more than 2 seconds in a direct chase with the
    // target inside its own radius, the warthog requests its attack again. Returning false ends
    // this think without the base handling.
    if (attackMode && !bIsAttacking && chase->IsDirectMode() && chase->GetTargetEntity() && e &&
        GetDistanceTo(chase->GetTargetEntity()) < e->GetRadius() && timed && timed->GetTimeInState() > 2.0f) {
        cAIEnemy::RequestAttack();
        return false;
    }
    return cAIEnemy::OnChaseThink(state);
}

// Decides whether a new attack has to be chosen, but does not choose it: it sets decisionPending
// and the distance flag. The pending mark is cleared first, so every early return means "nothing
// to decide".
void cAIWarthog::EvaluateAttackChoice() {
    decisionPending = false;
    if (!attackMode)
        return;
    sEnemyDoActionParams* record = GetDoActionParams();
    auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15));
    // A chase that is not direct makes an earlier choice stale, so the slot is freed.
    if (chase && !chase->IsDirectMode())
        record->action = " ";
    if (!(record->action == " "))
        return;
    // An attack still playing must finish before another is chosen, even if the slot is already
    // free.
    const char* running = GetChannel0Action();
    for (const char* a : {"RunAttack", "RunAttack0", "Attack1", "ThrowGrenade", "AttackSpecial"})
        if (EnemyNameIs(running, a))
            return;
    cEntity* target = GetTargetEntity();
    if (!target)
        return;
    decisionPending = true;
    const V3D d = EnemyEntityPosition(target) - EnemyEntityPosition(GetEntity());
    // This flag is purely a distance test: 360000 is 600 squared, so a target 500 units away sets
    // it and one at exactly 600 does not.
    playerNotCovering = d.LengthSq() < 360000.0f;
}

// Stores the chosen attack in the running state and in the AI's record. If the state is not there,
// neither is touched, so the two cannot drift apart.
void cAIWarthog::WriteAttack(const char* action, float minimum, float maximum, bool closing) {
    cAICharStChaseDoActionEnt* state = ChaseDoActionOf(this);
    if (!state)
        return;
    stChaseDoActionParams record;
    // Reads the present parameters first, so the fields not set below keep their values when the
    // record is written back.
    state->GetParams(&record);
    record.fActAngle = 0.3927f;
    record.fActMinDist = minimum;
    record.fActMaxDist = maximum;
    record.fMinDist = minimum;
    record.fMaxDist = maximum;
    record.bCheckWay = closing ? 1 : 0;
    record.sAction = action;
    record.bActionStopped = false;
    state->SetParams(record);
    sEnemyDoActionParams* own = GetDoActionParams();
    own->action = action;
    own->minDistance = minimum;
    own->distance = maximum;
    own->angle = 0.3927f;
}

// Short-range choice. With a rider, half of the draws throw a grenade if grenades are enabled at
// all; everything else becomes "Attack1" up to 200 units.
void cAIWarthog::StartFirstKindAttack() {
    if (GetRider() && (Rand() & 0x7FFF) % 2 == 0 && GoblinGrenadeProbability() > 0.0f)
        WriteAttack("ThrowGrenade", 0.0f, 1400.0f, false);
    else
        WriteAttack("Attack1", 0.0f, 200.0f, true);
}

void cAIWarthog::StartSecondKindAttack() {
    // Call this once per decision: a CanCharge that gets past its time check restarts the shared
    // wait.
    if (CanCharge()) {
        WriteAttack("AttackSpecial", 500.0f, 1500.0f, true);
        return;
    }
    // The key is the behaviour's name, so the no-repeat draw is remembered per behaviour and not
    // per warthog.
    const char* key = GetBehaviour() ? GetBehaviour()->GetName() : "Warthog";
    if (!GetRider()) {
        if (RandomNoRepeat(0, 2, key) == 0)
            WriteAttack("RunAttack", 0.0f, 400.0f, true);
        else
            WriteAttack("RunAttack0", 0.0f, 300.0f, true);
        return;
    }
    if (GoblinGrenadeProbability() > 0.0f) {
        if (RandomNoRepeat(0, 2, key) == 0)
            WriteAttack("RunAttack0", 0.0f, 300.0f, true);
        else
            WriteAttack("ThrowGrenade", 0.0f, 1400.0f, false);
        return;
    }
    WriteAttack("RunAttack0", 0.0f, 300.0f, true);
}

// Tells whether a charge may start: no rider, no special attack running, the shared wait over and
// a free lane 1500 units long.
bool cAIWarthog::CanCharge() {
    if (GetRider())
        return false;
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    if (GetWorldTime() - stats->GetTimeStamp("WarthogLastCharge") < GetEnemyParam("MinTimeBetweenCharges") ||
        g_specialAttack)
        return false;
    // The stamp comes before the lane tests, so a blocked lane uses up the wait as well. With a
    // wait of 10 and a last stamp at 100, a request at 108 is refused, while one at 110 passes and
    // restarts the wait whatever the lane tests say.
    stats->SetTimeStamp("WarthogLastCharge");
    cEntity* e = GetEntity();
    if (!e)
        return false;
    const float a = YawOf(e);
    // F points backwards, so P - F is the far end of the lane ahead. At yaw 0, F is (0, 0, 1500)
    // and the lane runs towards negative z.
    const V3D F = V3D(std::sin(a), 0.0f, std::cos(a)) * 1500.0f;
    const V3D P = EnemyEntityPosition(e);
    DrawDebugLine(P, P - F, 0xFFFFFF00);
    V3D hitPoint;
    sWorldLineHit lineHit{};
    if (AILineCheckForEntity(e, P, P - F, &hitPoint, &lineHit))
        return false;
    const V3D d = (-F).Normalized();
    // The sideways vector turns the forward direction by a right angle. For forward (0, 0, -1) it
    // is (-150, 0, 0), so the two outer lines test a lane 300 units wide.
    const V3D S = V3D(d.z, d.y, -d.x) * 150.0f;
    sPhysicsLineHit hit{};
    if (WorldLine3DPhysicsTest(P + S, P + S - F, &hitPoint, &hit, true, 6))
        return false;
    if (WorldLine3DPhysicsTest(P - S, P - S - F, &hitPoint, &hit, true, 6))
        return false;
    return true;
}

// Mount offer -------------------------------------------------------------------------------------

bool cAIWarthog::OfferMount() {
    if (GetRider())
        return false;
    CSmartObject* object = GetMountObject();
    CSmartData* data = GetMountData();
    cEntity* player = GetPlayerEntity();
    bool fails = !data || !object || object->FindOwnerEntity() || object->IsPicked() || !fairies.empty() ||
                 bIsCrazy || attackMode;
    // Compares squares: 250000 is 500 squared, so a player closer than 500 units prevents the
    // offer.
    if (!fails && player && (EnemyEntityPosition(player) - EnemyEntityPosition(GetEntity())).LengthSq() < 250000.0f)
        fails = true;
    if (!fails && !CSmartObjectManager::IsSecurePlaceForSmartObject(data->Pos, 200.0f, 100.0f, false))
        fails = true;
    CSmartObjectManager* manager = CSmartObjectManager::GetInstance();
    if (fails) {
        // A refusal also takes down an earlier offer, so no goblin is drawn to a warthog that
        // cannot be mounted.
        if (object)
            manager->DeActivateSmartObject(object->Name.c_str());
        return false;
    }
    object->SetOwner(nullptr);
    object->SetPicked(false);
    manager->Activate(object);
    // Protection lasts for the offer; WithdrawMount takes it away again.
    if (cWalkCharEntity* w = GetWalkChar())
        w->SetInvulnerable(true);
    PlayAction("Relax");
    Install(this, "STATIC STATE", nullptr, -1.0f);
    return true;
}

// Ends an offer and returns the warthog to normal life. It also gives up its attacker place in the
// team, then chases inside its own area or walks back to it; without an area it starts nothing.
void cAIWarthog::WithdrawMount() {
    SetEnable(true);
    if (cWalkCharEntity* w = GetWalkChar())
        w->SetInvulnerable(false);
    if (CSmartObject* object = GetMountObject())
        CSmartObjectManager::GetInstance()->DeActivateSmartObject(object->Name.c_str());
    if (cAITeamManager* teams = cAITeamManager::GetInstance())
        teams->RemoveAttacker(this);
    if (IsInOwnTriggerArea())
        StartChase();
    else if (area)
        SetAreaState(AREA_RETURN);
}

void cAIWarthog::StaticStep() {
    CSmartObject* object = GetMountObject();
    CSmartObjectManager* manager = CSmartObjectManager::Existing();
    // A picked object means that somebody is already mounting, so the time limit no longer
    // applies.
    if (!object || !manager || object->IsPicked())
        return;
    bool active = false;
    for (CSmartObject* o : manager->GetActive())
        active = active || o == object;
    cAIStateController* states = GetStateController();
    auto* running = dynamic_cast<cAIState*>(states ? states->GetState() : nullptr);
    // The offer stands for 5 seconds, measured by the time in the current state.
    if (!active || !running || running->GetTimeInState() <= 5.0f)
        return;
    CSmartData* data = GetMountData();
    WithdrawMount();
    if (!cAITeamList::Exists())
        return;
    cAIEntityList goblins;
    cAITeamList::GetInstance()->GetMembersByBehaviour("ENEMIES", "Goblin", &goblins, false);
    // Goblins still heading for this mount must drop it and leave the engagement, or they would
    // keep running to an offer that has ended. They are recognised by holding the very same data
    // pointer.
    for (cAI* ai : goblins.ais) {
        auto* goblin = dynamic_cast<cAIEnemy*>(ai);
        if (goblin && data && goblin->GetAssignedSmartData() == data) {
            goblin->ReleaseSmartData();
            goblin->LeaveEngagement();
        }
    }
}

// The player mounts --------------------------------------------------------------------------------

void cAIWarthog::OnMount() {
    if (CSmartObject* object = GetMountObject())
        CSmartObjectManager::GetInstance()->DeActivateSmartObject(object->Name.c_str());
    SetRider(nullptr);
    if (bIsCrazy)
        SetSpecialState(false, 0);
    cWalkCharEntity* w = GetWalkChar();
    if (w)
        w->GetClock().SetSpeed(1.0f);
    cAIStatisticsManager::GetInstance()->SetMountedEntity(GetEntity());
    const float p = GetEnemyParam("OnMountLifeRestorePerc") * 0.01f;
    // A zero parameter keeps the life as it is. Otherwise life is set outright and may also fall:
    // with a full life of 200, a value of 75 gives 150. Invulnerability is lifted for the change
    // and then restored as it was.
    if (p != 0.0f && w) {
        const bool guarded = w->IsInvulnerable();
        w->SetInvulnerable(false);
        w->SetLife(int(float(GetMaxLife()) * p));
        w->SetInvulnerable(guarded);
    }
    if (mountCallback.c_str() && *mountCallback.c_str())
        CallNamesHook(mountCallback.c_str(), GetEntity() ? GetEntity()->GetName() : "");
}

// Damage and death -----------------------------------------------------------------------------------

void cAIWarthog::OnDamage(int damage, const char* attacker) {
    UpdateGauntletFlag();
    CancelBlindnessOnHit();
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return;
    const char* name = GetEntity()->GetName();
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    // A blow that would use up the remaining life takes this path. The rider and the damage are
    // remembered now, because OnDeath needs them after the unmounting has begun.
    if (w->GetLife() - damage <= 0) {
        if (IsRiddenByPlayer())
            return;
        m_riderAtFatalHit.Reset();
        if (cEntity* rider = GetRider())
            rider->AttachRef(&m_riderAtFatalHit);
        fatalDamage = damage;
        PlayAction("Unmount");
        CallNamesHook("Warthog.EndRide", name);
        return;
    }
    SetAttackTargetByName(attacker, true);
    const int maxLife = GetMaxLife();
    const float threshold = float(maxLife) * GetEnemyParam("CrazyThresholdPercent") * 0.01f;
    // The crazy state by the player's blows starts only with nobody mounted, once per cycle, and
    // only when the chain model and the ride tutorial allow it.
    if (!GetRider() && !stats->GetMountedEntity() && !bCrazyByPlayerDone && iCrazyState != 0 &&
        float(w->GetLife()) < threshold && AIGvarInt("ChainModelInUse", 1) > 2 &&
        AIGvarInt("RideTutorialPassed", 0) >= 1) {
        // Life is lifted back to the threshold: with a full life of 300 and 20 percent, a life of
        // 45 becomes 60.
        if (float(w->GetLife()) < threshold)
            w->SetLife(int(threshold));
        StartSpecialStateFor(GetEnemyParam("TimeCrazyByPlayer"), 0);
        // Marked as done only if the state really started, so a refused start can be tried again
        // on a later hit.
        if (bIsCrazy)
            bCrazyByPlayerDone = true;
    }
    cEntity* from = FindUsableEntity(attacker);
    if (!from)
        return;
    // A ridden warthog plays no reaction from here; it only throws its rider off once life is
    // below the unmount share.
    if (GetRider()) {
        if (float(w->GetLife()) < float(maxLife) * GetEnemyParam("UnMountLifeThreshold") * 0.01f) {
            PlayAction("Unmount");
            CallNamesHook("Warthog.EndRide", name);
        }
        return;
    }
    if (TiredReaction()) {
        cAIChar::OnDamage(damage, attacker);
        PlayHitReaction(GetSectorOfPoint(EnemyEntityPosition(from)), w->GetHitRecord().Reaction);
    }
}

// Strength -1 means no reaction. A mounted warthog has only a soft (1) and a medium (anything
// else) reaction, so the direction matters just for the riderless one.
bool cAIWarthog::PlayHitReaction(int direction, int strength) {
    if (strength == -1)
        return false;
    if (IsRiddenByPlayer())
        return PlayAction(strength == 1 ? "WhipWtRideHitSoft" : "WhipWtRideHitMed");
    if (GetRider())
        return PlayAction(strength == 1 ? "HitSoft" : "HitMed");
    return cAIEnemy::PlayHitReaction(direction, strength);
}

void cAIWarthog::OnDeath(const char* killer) {
    cWorld* world = GetWorld();
    cEntity* from = world && killer ? world->FindEntity(killer) : nullptr;
    cWalkCharEntity* w = GetWalkChar();
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    // When something other than the player kills his mount, the ride's own ending is played as the
    // death, unless the running action carries the "IgnoreDeathAnim" track. This path returns
    // before the rider damage and the base OnDeath.
    if (from && from != GetPlayerEntity() && IsRiddenByPlayer() && ctrl) {
        cActClass* cls = ctrl->GetActClass();
        cActionMove* running = cls ? cls->FindAction(GetChannel0Action()) : nullptr;
        const bool skips = running && running->GetTracks().FindTrack("IgnoreDeathAnim");
        if (!skips) {
            cAIEnemy::Die(killer, "WhipWtRideEnd");
            ctrl->RestartAction();
            ctrl->SetChannelTime(0, 1.1f, true);
            return;
        }
    }
    // The rider from the fatal blow gets the same damage through the script. If there was none, or
    // he no longer exists, the mount object is dropped instead.
    if (cEntity* rider = m_riderAtFatalHit.Get()) {
        cPy_Function f;
        if (f.SetFunc("Warthog.DoDamageToMounter")) {
            f.PushObject(rider);
            f.PushInt(fatalDamage);
            f.Call(true);
        }
    } else if (!m_mountName.empty()) {
        if (CSmartObjectManager* manager = CSmartObjectManager::Existing())
            manager->DropSmartObjectByName(m_mountName.c_str());
        // An emptied name keeps the destructor from dropping the object a second time.
        m_mountName.clear();
    }
    cAIEnemy::OnDeath(killer);
}

// The chase state -----------------------------------------------------------------------------------

void cAICharStChaseWarthog::SteerToTarget() {
    cAICharStChaseEnemy::SteerToTarget();
    sWalkCharControl* control = GetControl();
    auto* w = dynamic_cast<cWalkCharEntity*>(GetEntity());
    if (!control || !w || !w->GetActCtrl())
        return;
    // The warthog never pitches, so the vertical turn left by the base steering is removed.
    control->VRot = 0.0f;
    const char* running = w->GetActCtrl()->GetChannelActionName(0);
    if (EnemyNameIs(running, "Turn180"))
        control->HRot = -0.9f;
    else if (EnemyNameIs(running, "Turn90Right") || EnemyNameIs(running, "Turn90Left")) {
        // The step that chooses the turn leaves no turn value: the turn's own side
        // gives it then (a left turn turns negative, as the chase's steering does),
        // or a left turn would swing away and the next step pick a half turn back.
        const bool left = control->HRot < 0.0f || (control->HRot == 0.0f && EnemyNameIs(running, "Turn90Left"));
        // The sign of the base steering wins over the action's name: a value of 0.3 during
        // "Turn90Left" still gives 0.8.
        control->HRot = left ? -0.8f : 0.8f;
    }
}

// Reports success in either case; a base step with nothing to do is filled with an idle pose.
bool cAICharStChaseWarthog::ChaseStep() {
    if (!cAICharStChaseEnemy::ChaseStep())
        IdleVariantStep();
    return true;
}

// Varies the standing poses of a riderless warthog. Turns and combat poses are left to finish,
// since a new pose would cut them off.
void cAICharStChaseWarthog::IdleVariantStep() {
    auto* warthog = dynamic_cast<cAIWarthog*>(GetAI());
    auto* w = dynamic_cast<cWalkCharEntity*>(GetEntity());
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    if (!warthog || !ctrl || warthog->GetRider())
        return;
    const char* running = ctrl->GetChannelActionName(0);
    if (IsTurnInPlaceAnim(running))
        return;
    if (EnemyNameIsOneOf(running, {"RelaxCombat", "RelaxCombat0", "RelaxCombat1"}))
        return;
    // Each pose it changes to shows in the AI trace.
    auto play = [&](const char* pose) {
        if (ctrl->PlayAction(pose, false, 1.0f))
            DebugPrintf("AI: %s takes its idle pose %s in its idle chase\n", w->GetName(), pose);
    };
    // "Relax" is held until the timer reaches 2 seconds; any other action goes straight to the
    // draw.
    if (EnemyNameIs(running, "Relax")) {
        idleTimer += warthog->GetStep();
        if (idleTimer < 2.0f)
            return;
    }
    if ((Rand() & 0x7FFF) % 2 == 0) {
        play("Relax");
        idleTimer = 0.0f;
        return;
    }
    static const char* const kIdles[] = {"RelaxCombat", "RelaxCombat1", "RelaxCombat0"};
    play(kIdles[(Rand() & 0x7FFF) % 3]);
    // Starting at the limit means that the next "Relax" not chosen by this draw is varied at once
    // instead of being held for 2 seconds.
    idleTimer = 2.0f;
}

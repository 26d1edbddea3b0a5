/*
 * Runs a goblin enemy that fights with claws and thrown grenades, fetches loose grenades and a
 * door key, mounts warthogs, flees live grenades, and can panic until a script hook blows it up.
 * Think makes the running decisions and acts by installing a state such as chase, go-to or orient;
 * the state reports arrival through OnChildEvent, which picks the next step. The assigned smart
 * object is the thread through fetching, carrying and mounting: many branches ask for its model
 * name, so it must be read before it is released or cleared. Attack choices are written both into
 * the live chase-and-act state and into the goblin's own record. All goblins share one lead,
 * chosen again on activation, panic and death.
 */
#include "AI/Specific/AIGoblin.h"

#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIState.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/NodesWorld2D.h"
#include "AI/Generic/SmartObject.h"
#include "AI/Generic/SmartObjectManager.h"
#include "AI/Generic/TriggerArea.h"
#include "AI/Specific/AICreature.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIGoblinGrenade.h"
#include "AI/Specific/AIGrenadeController.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "AI/Specific/AIWarthog.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstring>

namespace {

bool Contains(const char* text, const char* part) { return text && part && std::strstr(text, part) != nullptr; }

// The lead goblin every goblin shares: a reference, so a destroyed lead reads as none.
EntityRef& LeadRef() {
    // Allocated once with no matching delete, so the reference outlives static destruction and can
    // still be touched by entities that go away late in shutdown.
    static EntityRef* ref = new EntityRef;
    return *ref;
}

// Squared on purpose: the limits it is compared with are squares too, for example 1440000 for a
// distance of 1200.
float DistanceSq(const V3D& a, const V3D& b) { return (a - b).LengthSq(); }

// Does nothing when the script has no function of that name. The second argument is pushed only
// when given, so a hook gets one or two strings, and a null first argument arrives as an empty
// one.
void CallHook(const char* hook, const char* a, const char* b = nullptr) {
    cPy_Function f;
    if (!f.SetFunc(hook))
        return;
    f.PushString(a ? a : "");
    if (b)
        f.PushString(b);
    f.Call(true);
}

// Null unless the goblin is in its chase-and-act state, so callers also use this as the test for
// whether an attack can be set up at all.
cAICharStChaseDoActionEnt* ChaseDoActionOf(cAIComponent* ai) {
    return dynamic_cast<cAICharStChaseDoActionEnt*>(
        ai ? ai->FindSubComponent("CHASE DO ACTION ENT ENEMY CHAR STATE", false, 15) : nullptr);
}

void SetMoveSpeed(cAIComponent* state, float speed) {
    if (auto* mov = dynamic_cast<cAICharStMov*>(state))
        mov->m_moveSpeed = speed;
}

// Builds the state through the AI's virtual CreateState, so a goblin gets its own versions of the
// chase and action states. A negative speed leaves the state's own speed alone. Returns false if
// the state can't be made or the controller turns it down.
bool Install(cAIEnemy* ai, const char* name, void* params, float speed) {
    const char* desc = name;
    cAIComponent* state = ai->CreateState(&desc, params, ai);
    if (!state)
        return false;
    if (speed >= 0.0f)
        SetMoveSpeed(state, speed);
    cAIStateController* states = ai->GetStateController();
    if (!states || !states->ChangeState(state)) {
        // A state the controller refused still belongs to this function, so it is freed here; an
        // accepted one must not be.
        delete state;
        return false;
    }
    return true;
}

bool IsState(cAIComponent* c, const char* desc) {
    const char* d = desc;
    return c && c->IsThisYourDesc(&d);
}

CSmartObjectManager* Manager() { return CSmartObjectManager::GetInstance(); }

// Turns the character to face away from the point (the convention the enemy
// base faces a target by).
void FaceAwayFrom(cWalkCharEntity* w, const V3D& point) {
    if (!w)
        return;
    V3D angles;
    V3DToAngles(&angles, EnemyEntityPosition(w) - point);
    // Only the yaw is replaced; the character keeps its other two angles. Entity and mover are
    // given the same direction so that they agree.
    V3D mine = w->GetAngles();
    mine.y = angles.y;
    w->SetAngles(mine);
    w->MoverSetDirection(mine);
}

} // namespace

// The goblin ----------------------------------------------------------------------------------------

cAIGoblin::cAIGoblin(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    // The starting position is the destination StartFlee falls back on when no flee point is
    // found.
    homePoint = EnemyEntityPosition(entity);
    // A single blank means that no attack is chosen. EvaluateAttackChoice compares with exactly
    // this text, so an empty string would not count as free.
    GetDoActionParams()->action = " ";
    jumpAction = "Jump";
    returnGoToValue = 0.5f;
}

cEntity* cAIGoblin::GetLeadGoblin() { return LeadRef().Get(); }

CSmartObject* cAIGoblin::AssignedSmartObject() const { return dynamic_cast<CSmartObject*>(AssignedObject()); }

// Gives an empty string rather than null when nothing is assigned, so callers can compare the name
// directly.
const char* cAIGoblin::AssignedModel() const {
    CSmartObject* object = AssignedSmartObject();
    return object ? object->GetModelName() : "";
}

bool cAIGoblin::HoldsPickedObject() const {
    CSmartObject* object = AssignedSmartObject();
    return object && object->IsPicked();
}

bool cAIGoblin::HoldsPickedKey() const {
    return HoldsPickedObject() && EnemyNameIs(AssignedModel(), "mechanismdoora_key");
}

// Script members and methods -------------------------------------------------------------------------

bool cAIGoblin::AccessBool(const char* name, bool* value, bool set) {
    bool* field = EnemyNameIs(name, "bInPanicMode")         ? &bInPanicMode
                  : EnemyNameIs(name, "bIsMountingWarthog") ? &bIsMountingWarthog
                                                   : nullptr;
    if (!field)
        return cAIEnemy::AccessBool(name, value, set);
    if (set)
        *field = *value;
    else
        *value = *field;
    return true;
}

int cAIGoblin::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    static const char* const kMethods[] = {"StartPanicMode",     "CancelGrenade",  "CancelMount",
                                           "OnEndMount",         "CancelGrenadeThrow", "OnThrowGrenade",
                                           "OnAfterThrowGrenade", "OnKeyLost"};
    bool known = false;
    for (const char* m : kMethods)
        known = known || EnemyNameIs(name, m);
    if (!known)
        return cAIEnemy::CallFunction(name, args, state);
    // For a name in the table, null arguments only ask whether the method exists: the answer is 1
    // and nothing runs. A call that does carry arguments goes on to the base class.
    if (!args)
        return 1;
    if (!cScriptArgs(args).Match(""))
        return cAIEnemy::CallFunction(name, args, state);
    if (EnemyNameIs(name, "StartPanicMode")) {
        StartPanicMode();
    } else if (EnemyNameIs(name, "CancelGrenade")) {
        CancelGrenade();
    } else if (EnemyNameIs(name, "CancelMount")) {
        ReleaseSmartData();
    } else if (EnemyNameIs(name, "OnEndMount")) {
        OnEndMount();
    } else if (EnemyNameIs(name, "CancelGrenadeThrow")) {
        // A throw can be cancelled with something else assigned, so the model is checked first.
        // The object goes back to the manager before the assignment is cleared, because it is
        // found through that assignment.
        if (EnemyNameIs(AssignedModel(), "goblingrenade")) {
            Manager()->ReturnSmartObject(AssignedSmartObject());
            ClearAssignment();
        }
    } else if (EnemyNameIs(name, "OnThrowGrenade")) {
        // Stamping the time here keeps ReactToGrenades from going for another loose grenade until
        // more than 1.0 of world time has passed.
        lastPickUpCheck = GetWorldTime();
        // The quick throw uses up a grenade that was picked up, so its smart object is handed
        // back. The ordinary "ThrowGrenade" has no such object and leaves the assignment alone.
        if (EnemyNameIs(GetChannel0Action(), "ThrowGrenadeQuick") && EnemyNameIs(AssignedModel(), "goblingrenade")) {
            Manager()->ReturnSmartObject(AssignedSmartObject());
            ClearAssignment();
        }
    } else if (EnemyNameIs(name, "OnAfterThrowGrenade")) {
        // A throw made from the attack state ends as a normal attack. One made outside it, such as
        // after a pick-up, just gives the attacker's place back to the team.
        if (ChaseDoActionOf(this))
            OnAttackDone();
        else if (cAITeamManager* teams = cAITeamManager::GetInstance())
            teams->ReleaseAttacker(this);
    } else if (EnemyNameIs(name, "OnKeyLost")) {
        if (cWalkCharEntity* w = GetWalkChar())
            w->SetActionSet("");
        if (GetAssignedSmartData()) {
            keyFlight = false;
            if (CSmartObject* object = AssignedSmartObject()) {
                // The key is marked as not held, its pivot is set again and its entity switched
                // off before the manager drops it. The assignment is cleared last, since each of
                // these steps reaches the key through it.
                object->SetPicked(false);
                if (cObjEntity* held = object->FindObjectEntity()) {
                    if (CSmartData* data = dynamic_cast<CSmartData*>(GetAssignedSmartData())) {
                        data->PivotNode = "DC_Root";
                        data->SetModelPivot();
                    }
                    held->SetActive(false);
                }
                Manager()->DropSmartObject(object);
            }
            ClearAssignment();
        }
    }
    return 0;
}

// Outside its own area with no area known, the goblin keeps the state it has.
void cAIGoblin::ChaseOrReturn() {
    if (IsInOwnTriggerArea())
        StartChase();
    else if (area)
        SetAreaState(AREA_RETURN);
}

void cAIGoblin::CancelGrenade() {
    ReleaseSmartData();
    cWalkCharEntity* w = GetWalkChar();
    // A dead goblin stops after the release, so no chase or return state is installed on it.
    if (!w || w->GetLife() < 1)
        return;
    if (cAITeamManager* teams = cAITeamManager::GetInstance())
        teams->RemoveAttacker(this);
    ChaseOrReturn();
}

// Ends the mount without ReleaseSmartData, so the warthog's offer is not withdrawn here; the
// object is just freed of its picked mark and owner.
void cAIGoblin::OnEndMount() {
    if (CSmartObject* object = AssignedSmartObject()) {
        object->SetPicked(false);
        object->SetOwner(nullptr);
    }
    ClearAssignment();
    m_mountTarget.Reset();
    // Starts the wait of 5.0 that BeginAttackTurn requires before the next mount.
    lastMountTime = GetWorldTime();
    // The ride may have ended in a different area, so the area is looked up again before
    // ChaseOrReturn uses it.
    area = FindTriggerAreaAt(EnemyEntityPosition(GetEntity()));
    if (cAITeamManager* teams = cAITeamManager::GetInstance())
        teams->RemoveAttacker(this);
    ChaseOrReturn();
    bIsMountingWarthog = false;
}

// Activation, think and chase --------------------------------------------------------------------------

bool cAIGoblin::OnActivate() {
    // The call names cAICharSpec directly, so any activation step of cAIEnemy is passed over;
    // starting the chase is done below instead.
    if (!cAICharSpec::OnActivate())
        return false;
    if (!bIsAttacking)
        StartChase();
    ChooseLeadGoblin();
    return true;
}

void cAIGoblin::DebugDraw() {
    cAIEnemy::DebugDraw();
    if (fleeingGrenade)
        DrawDebugSphere(fleePoint, 50.0f, 0xFFFFFF00, 10, 10);
}

// The order matters: a stopped team is handled first, then panic, which shuts out everything else,
// then grenades, the search for a key, and flight with the key. The base class thinks last, and
// not at all in panic or on the step that sets out for a key.
bool cAIGoblin::Think(float step) {
    cAITeamManager* teams = cAITeamManager::GetInstance();
    // When the team is stopped, a goblin still in the attack state without being in attack mode
    // goes back to a plain chase.
    if (!attackMode && teams->IsStopped() && ChaseDoActionOf(this)) {
        StartChase();
        return cAIEnemy::Think(step);
    }
    if (bInPanicMode) {
        panicTimer += step;
        if (GetEnemyParam("TimeToExplodeInPanic") < panicTimer) {
            // The large negative value keeps the hook from being called on each following step:
            // with a limit of 5, the timer needs another 10005 of step time to pass it again.
            panicTimer = -10000.0f;
            CallHook("Goblin.ExplodeGoblin", GetEntity() ? GetEntity()->GetName() : "");
        }
        return false;
    }
    // Runs before the flee timer is advanced, because it can start a flight in this same step.
    ReactToGrenades();
    if (fleeingGrenade) {
        fleeTimer += step;
        // A flight ends after 5.0 even if the goblin never arrives; arriving ends it sooner, in
        // OnChildEvent.
        if (fleeTimer > 5.0f) {
            fleeTimer = 0.0f;
            fleeingGrenade = false;
            teams->ReleaseAttacker(this);
        }
    } else if (!GetAssignedSmartData() && CanEngage()) {
        CSmartData* key =
            Manager()->FindNearestSmartData(this, "mechanismdoora_key", 100.0f, 5000.0f, false, false);
        if (key) {
            // The attack count is set to the full sequence before the team counts the attack, so
            // the goblin leaves for the key with its sequence already used up.
            attackCount = cAIAttackParamsTable::GetInstance()->GetMaxSequenceOfAttacks(this);
            teams->CountAttack(this);
            RestartChase();
            PlayAction("WalkInit");
            GoToSmartData(key, 0.4f, true);
            return false;
        }
    }
    // keyFlight keeps the flight from being installed again on each step. It starts with the
    // player nearer than 1200 and is cleared when the goblin arrives with the player at least 1500
    // away, or when the key is lost.
    if (!keyFlight && HoldsPickedKey()) {
        cEntity* player = GetPlayerEntity();
        if (player && DistanceSq(EnemyEntityPosition(player), EnemyEntityPosition(GetEntity())) < 1440000.0f) {
            keyFlight = true;
            StartFlee(EnemyEntityPosition(player));
        }
    }
    return cAIEnemy::Think(step);
}

bool cAIGoblin::StartChase() {
    if (!cAIEnemy::StartChase())
        return false;
    cEntity* target = GetTargetEntity();
    if (!target)
        return false;
    // A random share from 0 to 1 widens the outer chase distance, so goblins don't all keep the
    // same range. With a maximum of 600 and a plus of 200, each chase gets a value from 600 to
    // 800.
    const float r = float(Rand() & 0x7FFF) / 32767.0f;
    stChaseParams p;
    p.Set(target, GetEnemyParam("MinDistToPlayer"),
          GetEnemyParam("MaxDistToPlayer") + r * GetEnemyParam("PlusMaxDistToPlayer"), 0.4f, 3.0f, true);
    return Install(this, "CHASE GOBLIN STATE CHAR", &p, 0.5f);
}

cAIComponent* cAIGoblin::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    // Requests under the base classes' names also produce the goblin's states, so shared enemy
    // code gets them without knowing about goblins. Null parameters go to the base, since the
    // constructors here dereference them.
    if (desc && *desc && parameters) {
        static const char* const kChase[] = {"CHASE GOBLIN STATE CHAR", "CHASE ENEMY STATE CHAR",
                                             "CHASE SPECIFIC STATE CHAR", "CHASE CHAR STATE"};
        for (const char* d : kChase)
            if (AIDescEquals(*desc, d))
                return new cAICharStChaseGoblin(GetEntity(), owner, *static_cast<const stChaseParams*>(parameters));
        static const char* const kDo[] = {"DO ACTION ENT GOBLIN", "DO ACTION ENT ENEMY", "DO ACTION ENT CHAR"};
        for (const char* d : kDo)
            if (AIDescEquals(*desc, d))
                return new cAICharDoActionEntGoblin(GetEntity(), owner,
                                                    *static_cast<const stDoActionParams*>(parameters));
    }
    return cAIEnemy::CreateState(desc, parameters, owner);
}

// Engagement and attacks ---------------------------------------------------------------------------------

cEntity* cAIGoblin::GetAttackTarget(void* parameters) {
    GetDoActionParams()->value1 = 0.5f;
    return cAIEnemy::GetAttackTarget(parameters);
}

// A warthog blocks fighting from the moment it is assigned, while a key does so only once it is in
// hand: a goblin still walking to the key may engage.
bool cAIGoblin::CanEngage() {
    if (EnemyNameIs(AssignedModel(), "warthog") || HoldsPickedKey() || bInPanicMode || fleeingGrenade)
        return false;
    return cAIEnemy::CanEngage();
}

bool cAIGoblin::CanAttackNow() {
    // A goblin whose action controller has a sync prefix set doesn't attack; having no controller
    // is no obstacle here.
    const cActCtrl* ctrl = GetEntityActCtrl(GetEntity());
    if (ctrl && !ctrl->SyncPrefix.empty())
        return false;
    return cAIEnemy::CanAttackNow();
}

bool cAIGoblin::RequestAttack() {
    if (!CanEngage() || !StartChaseDoAction())
        return false;
    // The speed is set after StartChaseDoAction because the state can be found only once it is
    // installed.
    SetMoveSpeed(ChaseDoActionOf(this), 0.5f);
    cAITeamManager::GetInstance()->AddAttacker(this);
    attackMode = true;
    return true;
}

// With a warthog assigned, hits cause no reaction, so the approach and the mount are not
// interrupted.
bool cAIGoblin::PlayHitReaction(int direction, int strength) {
    if (EnemyNameIs(AssignedModel(), "warthog"))
        return false;
    return cAIEnemy::PlayHitReaction(direction, strength);
}

// Leaves decisionPending true only when a new attack may be chosen: attack mode is on, no picked
// key is held, the record is blank and none of the attack or jump actions is running.
void cAIGoblin::EvaluateAttackChoice() {
    decisionPending = false;
    if (!attackMode)
        return;
    sEnemyDoActionParams* record = GetDoActionParams();
    auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15));
    // Once the chase is no longer direct, an earlier choice is dropped so that a new one can be
    // made.
    if (chase && !chase->IsDirectMode())
        record->action = " ";
    if (HoldsPickedKey() || !(record->action == " "))
        return;
    const char* running = GetChannel0Action();
    for (const char* a :
         {"Attack", "Attack0", "Attack1", "RunAttack", "RunAttack0", "ThrowGrenade", "ThrowGrenadeQuick"})
        if (EnemyNameIs(running, a))
            return;
    if (jumpAction.c_str() && *jumpAction.c_str() && EnemyNameIs(running, jumpAction.c_str()))
        return;
    decisionPending = true;
    const int roll = Rand() % 100 + 1;
    // Despite its name, this holds the result of the grenade roll, not a test of cover. With a
    // probability of 30 it is false for rolls 1 to 30 and true for 31 to 100.
    playerNotCovering = GetEnemyParam("ThrowGrenadeProbability") < float(roll);
    // An object already in hand gives the same result as a successful grenade roll.
    if (HoldsPickedObject())
        playerNotCovering = false;
}

void cAIGoblin::WriteRecord(const char* action, float minimum, float maximum, float secondMaximum, bool melee) {
    cAICharStChaseDoActionEnt* state = ChaseDoActionOf(this);
    if (!state)
        return;
    stChaseDoActionParams record;
    // Starts from the state's current parameters, so whatever is not overwritten below is kept.
    state->GetParams(&record);
    record.fActMinDist = minimum;
    record.fActMaxDist = maximum;
    record.fMinDist = minimum;
    record.fMaxDist = maximum;
    record.fActMinVert = 0.0f;
    record.fActMaxVert = secondMaximum;
    record.sAction = action;
    record.bActionStopped = false;
    record.bCheckWay = melee ? 1 : 0;
    record.fSpeed = 0.5f;
    state->SetParams(record);
    // The own record must match the live state: its non-blank action is what stops
    // EvaluateAttackChoice from choosing again.
    sEnemyDoActionParams* own = GetDoActionParams();
    own->action = action;
    own->minDistance = minimum;
    own->distance = maximum;
}

void cAIGoblin::StartMeleeAttack() {
    static const char* const kActions[] = {"Attack", "Attack0", "Attack1", "RunAttack", "RunAttack0"};
    // Matches kActions entry by entry: index 4 is "RunAttack0" with a reach of 270. Both tables
    // must change together.
    static const float kReach[] = {100.0f, 100.0f, 100.0f, 200.0f, 270.0f};
    if (!ChaseDoActionOf(this))
        return;
    const char* key = GetBehaviour() ? GetBehaviour()->GetName() : "";
    int index = RandomNoRepeat(0, 5, key);
    // An index outside the tables falls back to "Attack" with a reach of 100.
    if (index < 0 || index > 4)
        index = 0;
    WriteRecord(kActions[index], 0.0f, kReach[index], 0.0f, true);
}

void cAIGoblin::StartGrenadeAttack() {
    if (!ChaseDoActionOf(this))
        return;
    // The maximum throwing distance also serves as the height limit, and the way to the target is
    // not checked, unlike for a claw attack.
    WriteRecord("ThrowGrenade", GetEnemyParam("MinThrowGrenadeDist"), GetEnemyParam("MaxThrowGrenadeDist"),
                GetEnemyParam("MaxThrowGrenadeDist"), false);
}

// Turns the current attack into a grenade throw at any distance up to 1500, without the configured
// minimum that StartGrenadeAttack respects. Fails outside the attack state, with a throw
// probability of 0, or while the target plays a "Mud" action.
bool cAIGoblin::TrySpecialAttack() {
    cAICharStChaseDoActionEnt* state = ChaseDoActionOf(this);
    if (!state || GetEnemyParam("ThrowGrenadeProbability") == 0.0f)
        return false;
    if (Contains(EnemyChannel0(state->GetTargetEntity()), "Mud"))
        return false;
    stChaseDoActionParams held;
    state->GetParams(&held);
    stChaseDoActionParams copy = held;
    copy.fActMinDist = 0.0f;
    copy.fActMaxDist = 1500.0f;
    copy.fMinDist = 0.0f;
    copy.fMaxDist = 1500.0f;
    copy.fActMinVert = 0.0f;
    copy.fActMaxVert = 1500.0f;
    copy.bCheckWay = 0;
    copy.sAction = "ThrowGrenade";
    copy.bActionStopped = false;
    copy.fSpeed = 0.5f;
    // If the state already holds this very throw, nothing is changed and the caller is told that
    // no new attack began.
    if (copy == held)
        return false;
    state->SetParams(copy);
    sEnemyDoActionParams* own = GetDoActionParams();
    own->action = "ThrowGrenade";
    own->minDistance = 0.0f;
    own->distance = 1500.0f;
    return true;
}

bool cAIGoblin::TryJumpToPlayer(float minDistance, float maxDistance) {
    if (fleeingGrenade)
        return false;
    const float now = GetWorldTime();
    if (now - lastJumpTry < 1.0f)
        return false;
    // Stamped before the attempt, so a failed try also has to wait 1.0 before the next search.
    lastJumpTry = now;
    V3D target;
    if (FindJumpTarget(&target, minDistance, maxDistance))
        return JumpToPlayer(target);
    cEntity* player = GetPlayerEntity();
    cWalkCharEntity* w = GetWalkChar();
    if (!player || !w)
        return false;
    V3D hitPoint;
    sPhysicsLineHit hit{};
    // With no place to jump to, the goblin throws a grenade instead, but only if nothing blocks
    // the straight line to the player.
    if (WorldLine3DPhysicsTest(EnemyEntityPosition(w), EnemyEntityPosition(player), &hitPoint, &hit, false, 6))
        return false;
    FaceAwayFrom(w, EnemyEntityPosition(player));
    PlayAction("ThrowGrenade");
    return true;
}

bool cAIGoblin::BeginAttackTurn() {
    if (!cAIEnemy::BeginAttackTurn() || !GetTargetEntity())
        return false;
    const float now = GetWorldTime();
    cWorld* world = GetWorld();
    // Before attacking, the goblin looks for a mount: 5.0 must have passed since the last one, and
    // the warthog nearest the player must be within 800 of the goblin. OfferMount comes last in
    // the test, so a warthog that is too far away is not asked.
    if (now - lastMountTime > 5.0f && world && cAITeamList::Exists()) {
        const char* name = cAITeamList::GetInstance()->GetNearestMemberToPlayer("ENEMIES", "Warthog", 2000.0f, false);
        cEntity* hog = name && *name ? world->FindEntity(name) : nullptr;
        auto* warthog = hog ? dynamic_cast<cAIWarthog*>(hog->GetAIChar()) : nullptr;
        if (warthog && DistanceSq(EnemyEntityPosition(hog), EnemyEntityPosition(GetEntity())) < 640000.0f &&
            warthog->OfferMount()) {
            CSmartData* data = Manager()->FindNearestSmartData(this, "warthog", 200.0f, 2000.0f, false, false);
            if (data) {
                SetSmartDataTimeLimit(5.0f);
                m_mountTarget.Reset();
                // Kept as a reference because the goblin still has to walk there; CatchWarthog
                // gives up if the warthog is gone by then.
                hog->AttachRef(&m_mountTarget);
                GoToSmartData(data, 0.4f, false);
                lastMountTime = now;
                // The turn is refused although something was started: the goblin is now walking to
                // its mount, not attacking.
                return false;
            }
            // The offer was already made, so it has to be taken back when no smart data for the
            // mount is found.
            warthog->WithdrawMount();
        }
    }
    if (!StartChaseDoAction())
        return false;
    SetMoveSpeed(ChaseDoActionOf(this), 0.5f);
    return true;
}

void cAIGoblin::CatchWarthog() {
    auto* data = dynamic_cast<CSmartData*>(GetAssignedSmartData());
    cEntity* hog = m_mountTarget.Get();
    cWalkCharEntity* w = GetWalkChar();
    if (!data || !hog || !w)
        return;
    data->PickObject();
    if (!data->PickAction.empty())
        PlayAction(data->PickAction.c_str());
    const cWalkCharEntity* hogWalker = dynamic_cast<const cWalkCharEntity*>(hog);
    const float a = hogWalker ? hogWalker->GetAngles().y : 0.0f;
    // The point lies 150 to the side of the warthog: at a yaw of 0 that is 150 along x. The height
    // is then taken from the goblin, so it isn't lifted or sunk to the warthog's level.
    V3D point = EnemyEntityPosition(hog) + V3D(std::cos(a), 0.0f, -std::sin(a)) * 150.0f;
    point.y = EnemyEntityPosition(w).y;
    // Replaces the go-to state first, so that it doesn't keep steering the goblin while it is
    // being placed.
    Install(this, "STATIC STATE", nullptr, -1.0f);
    const V3D angles(0.0f, data->Ang.y - 3.14f, 0.0f);
    GetAIPlacementHook()(w, point, &angles, 0.3f);
    bIsMountingWarthog = true;
    CallHook("Goblin.CatchWarthog", w->GetName(), hog->GetName());
}

// Grenades -------------------------------------------------------------------------------------------------

void cAIGoblin::ReactToGrenades() {
    const float radius = GetEnemyParam("GrenadeDetectionRadius");
    // A detection radius of 0 switches off all reactions to grenades.
    if (radius == 0.0f)
        return;
    cAIGrenadeController* list = cAIGrenadeController::Peek();
    cEntity* grenade = list ? list->FindNearestGrenade(EnemyEntityPosition(GetEntity())) : nullptr;
    // The goblin can itself be in the grenade list, which is why OnDeath removes it, and it must
    // not run from itself.
    if (!grenade || grenade == GetEntity())
        return;
    const V3D at = EnemyEntityPosition(grenade);
    if (GetAssignedSmartData()) {
        CSmartObject* object = AssignedSmartObject();
        // The grenade it is fetching or holding is no threat, and a goblin after a key lets
        // nothing distract it. With any other assignment it lets go and flees.
        if ((object && object->FindObjectEntity() == grenade) || EnemyNameIs(AssignedModel(), "mechanismdoora_key"))
            return;
        ReleaseSmartData();
        AvoidGrenade(at, radius + 500.0f);
        return;
    }
    // Also false during a flight, so a goblin with nothing assigned doesn't plan its escape anew
    // on each step.
    if (!CanEngage())
        return;
    CSmartData* loose = Manager()->FindNearestSmartData(this, "goblingrenade", 0.0f, 800.0f, false, false);
    // A pick-up needs both a loose grenade found nearby and the parameter set to 1. Otherwise the
    // goblin flees if it is within the detection radius plus 500, for example 900 for a radius of
    // 400.
    if (!loose || GetEnemyParam("PickGrenades") != 1.0f) {
        AvoidGrenade(at, radius + 500.0f);
        return;
    }
    const float now = GetWorldTime();
    if (now - lastPickUpCheck <= 1.0f)
        return;
    if (GetEnemyParam("PickGrenadeProb") >= RandRange(0.0f, 100.0f)) {
        if (cWalkCharEntity* w = GetWalkChar())
            if (w->GetActCtrl())
                w->GetActCtrl()->PlayAction("Relax", true, 0.5f);
        SetSmartDataTimeLimit(10.0f);
        GoToSmartData(loose, 0.4f, true);
    } else {
        // Only a failed roll sets the time. Without this wait the roll would be repeated on each
        // step and soon succeed even at a low probability.
        lastPickUpCheck = now;
    }
}

void cAIGoblin::AvoidGrenade(const V3D& point, float radius) {
    if (DistanceSq(point, EnemyEntityPosition(GetEntity())) >= radius * radius)
        return;
    // The team is told while attackMode is still set; the flag is cleared further down.
    if (attackMode)
        cAITeamManager::GetInstance()->RemoveAttacker(this);
    if (fleeingGrenade) {
        if (DistanceSq(point, threatPoint) > 10.0f)
            fleeTimer = 0.0f;
    } else {
        fleeingGrenade = true;
        fleeTimer = 0.0f;
    }
    // The threat is the point each flee starts from: the same grenade seen
    // again does not restart the flee timer, another one does.
    threatPoint = point;
    // Only claw attacks and combat idles are cut short by "Relax"; other running actions are left
    // to finish.
    const char* running = GetChannel0Action();
    for (const char* a : {"Attack", "Attack0", "Attack1", "RunAttack", "RunAttack0", "RelaxCombat", "RelaxCombat0",
                          "RelaxCombat1", "RelaxCombat2"})
        if (EnemyNameIs(running, a)) {
            PlayAction("Relax");
            break;
        }
    attackMode = false;
    StartFlee(point);
}

void cAIGoblin::StartFlee(const V3D& point) {
    V3D destination = homePoint;
    if (bInPanicMode) {
        // In panic the goblin runs to the given point, not away from it: StartPanicMode passes the
        // lead goblin's position.
        destination = point;
    } else {
        V3D found;
        if (FindFleePoint(point, &found)) {
            destination = found;
            fleePoint = found;
        }
    }
    // Leaving the attack state also drops the chosen action, so that a later turn starts with a
    // blank record.
    if (ChaseDoActionOf(this)) {
        GetDoActionParams()->action = " ";
        attackMode = false;
    }
    stGoToParams p;
    p.Set(destination, bInPanicMode ? 1.0f : 0.5f, false, false, 100.0f);
    Install(this, "GO TO CHAR STATE", &p, -1.0f);
}

// Looks for a walkable place farther from the threat, trying fans of five directions around the
// goblin at a distance of 1500. Among the usable points of a fan the one farthest from the goblin
// wins; false means that no fan had any.
bool cAIGoblin::FindFleePoint(const V3D& threat, V3D* out) {
    cEntity* e = GetEntity();
    if (!e || !out)
        return false;
    const V3D me = EnemyEntityPosition(e);
    V3D t = threat;
    // Levelling the threat to the goblin's height keeps the flight direction horizontal.
    t.y = me.y;
    const V3D d = (me - t).Normalized();
    const V3D far = me + d * 1500.0f;
    const float radius = AIEntitySize(e);
    const PathQueryParams walk = CreatureWalkTest(e);
    const float threatDistSq = DistanceSq(me, t);
    // Start angles in radians, each followed by four steps of 0.25: the first fan covers -0.8 to
    // 0.2 around the direct way out, the last 2.0 to 3.0, which leads almost back past the threat.
    // A later fan is tried only if the earlier ones gave nothing.
    static const float kStarts[] = {-0.8f, 0.8f, -2.0f, 2.0f};
    for (float a0 : kStarts) {
        bool any = false;
        V3D best;
        float bestSq = -1.0f;
        for (int k = 0; k < 5; ++k) {
            V3D p = RotateAroundY(me, far, a0 + 0.25f * float(k));
            candidates[k] = p;
            V3D hitPoint;
            sWorldLineHit hit{};
            // A blocked direction is shortened rather than dropped: the point moves to the
            // obstacle and then back by twice the body size, so the goblin isn't sent into the
            // wall.
            if (AILineCheckForEntity(e, me, p, &hitPoint, &hit))
                p = hitPoint - d * (2.0f * radius);
            V3D floor;
            if (AIProbeFloorForEntity(e, p, &floor, 60.0f, 5000.0f))
                p = floor;
            const float pSq = DistanceSq(p, t);
            // The point must be farther from the threat than the goblin is now, and more than 400
            // away from it. At a present distance of 300, a point at 350 is still refused.
            if (!(threatDistSq < pSq) || pSq <= 160000.0f)
                continue;
            if (!CNodesWorld2D::CanWalkBetween(me, p, walk, nullptr))
                continue;
            const float fromMe = DistanceSq(p, me);
            if (fromMe > bestSq) {
                bestSq = fromMe;
                best = p;
                any = true;
            }
        }
        if (any) {
            *out = best;
            return true;
        }
    }
    return false;
}

// Smart data -------------------------------------------------------------------------------------------------

void cAIGoblin::BeforeSmartDataAction() {
    const char* model = AssignedModel();
    if (EnemyNameIs(model, "mechanismdoora_key")) {
        cEntity* player = GetPlayerEntity();
        // With the player nearer than 150, the goblin gives up the key at the last moment and
        // attacks.
        if (player && DistanceSq(EnemyEntityPosition(player), EnemyEntityPosition(GetEntity())) < 22500.0f) {
            ReleaseSmartData();
            RequestAttack();
        }
    } else if (EnemyNameIs(model, "goblingrenade")) {
        CSmartObject* object = AssignedSmartObject();
        // The fuse is held before the pick-up action starts, so the grenade doesn't run down in
        // the goblin's hand.
        if (auto* grenade = dynamic_cast<CGoblinGrenade*>(object ? object->FindObjectEntity() : nullptr))
            grenade->HoldFuse(true);
    }
}

void cAIGoblin::OnSmartObjectPicked() {
    auto* data = dynamic_cast<CSmartData*>(GetAssignedSmartData());
    if (!data) {
        ReleaseSmartData();
        return;
    }
    CSmartObject* object = AssignedSmartObject();
    if (!object)
        return;
    data->PickObject();
    // Picking the object can end the assignment, so it is asked for again. If it is gone, the
    // goblin also leaves the engagement.
    if (!GetAssignedSmartData()) {
        ReleaseSmartData();
        LeaveEngagement();
        return;
    }
    const char* model = object->GetModelName();
    cEntity* player = GetPlayerEntity();
    if (EnemyNameIs(model, "mechanismdoora_key")) {
        if (player)
            StartFlee(EnemyEntityPosition(player));
    } else if (EnemyNameIs(model, "goblingrenade")) {
        cWalkCharEntity* w = GetWalkChar();
        if (!w || !player)
            return;
        V3D angles;
        // The yaw points from the player to the goblin, the same facing convention that
        // FaceAwayFrom uses.
        V3DToAngles(&angles, EnemyEntityPosition(w) - EnemyEntityPosition(player));
        const V3D facing(0.0f, angles.y, 0.0f);
        GetAIPlacementHook()(w, data->Pos, &facing, 0.5f);
        PlayAction("ThrowGrenadeQuick");
    }
}

void cAIGoblin::ReleaseSmartData() {
    if (EnemyNameIs(AssignedModel(), "warthog")) {
        // Read before the base class releases it, because it is the only way to tell which warthog
        // made the offer that must be withdrawn.
        CSmartData* data = dynamic_cast<CSmartData*>(GetAssignedSmartData());
        if (cAITeamList::Exists()) {
            cAIEntityList hogs;
            cAITeamList::GetInstance()->GetMembersByBehaviour("ENEMIES", "Warthog", &hogs, false);
            for (cAI* ai : hogs.ais)
                if (auto* hog = dynamic_cast<cAIWarthog*>(ai))
                    if (data && hog->GetMountData() == data) {
                        hog->WithdrawMount();
                        break;
                    }
        }
        cAIEnemy::ReleaseSmartData();
        m_mountTarget.Reset();
        return;
    }
    cAIEnemy::ReleaseSmartData();
}

void cAIGoblin::DropSmartData() {
    if (!GetAssignedSmartData())
        return;
    CSmartObject* object = AssignedSmartObject();
    // The name is copied because the release ends the assignment, after which AssignedModel could
    // no longer tell a grenade from a key.
    const std::string model = object ? object->GetModelName() : "";
    ReleaseSmartData();
    if (object && model == "goblingrenade")
        Manager()->DropSmartObject(object);
    else if (object && model == "mechanismdoora_key")
        object->SnapSmartDataToObject();
    LeaveEngagement();
}

// Events, panic, damage and death ----------------------------------------------------------------------------

bool cAIGoblin::OnChildEvent(int event, cAIComponent* child) {
    if (event == EVENT_OBJECTIVE_REACHED) {
        cEntity* player = GetPlayerEntity();
        // Without a player the distance counts as huge, so the check on a mount below treats the
        // player as far away.
        const float playerSq =
            player ? DistanceSq(EnemyEntityPosition(player), EnemyEntityPosition(GetEntity())) : 1e30f;
        if (IsState(child, "GO TO CHAR STATE")) {
            if (bInPanicMode) {
                CallHook("Goblin.ExplodeGoblin", GetEntity() ? GetEntity()->GetName() : "");
                return true;
            }
            if (HoldsPickedKey()) {
                // With the key, the goblin runs on while the player is nearer than 1500. If the
                // player is at 1600 it stops and turns to them, and Think sends it off again once
                // they come within 1200.
                if (player && playerSq < 2250000.0f) {
                    StartFlee(EnemyEntityPosition(player));
                    return true;
                }
                keyFlight = false;
                GetDoActionParams()->target = player ? player->GetName() : "";
                if (player) {
                    stOrientEntParams p;
                    p.Set(player, 3.0f);
                    Install(this, "ORIENT ENT CHAR STATE", &p, -1.0f);
                }
                return true;
            }
            if (fleeingGrenade) {
                fleeingGrenade = false;
                cAITeamManager::GetInstance()->ReleaseAttacker(this);
            }
        } else if (IsState(child, "GO TO ORIENT CHAR STATE") && EnemyNameIs(AssignedModel(), "warthog")) {
            // With the player nearer than 300, the mount is called off.
            if (playerSq < 90000.0f)
                ReleaseSmartData();
            else
                CatchWarthog();
            return true;
        }
    }
    return cAIEnemy::OnChildEvent(event, child);
}

void cAIGoblin::StartPanicMode() {
    ReleaseSmartData();
    // Set before the two calls below: ChooseLeadGoblin passes over goblins in panic, so this one
    // can't become its own goal, and StartFlee runs to the point instead of away. Without a lead,
    // areaPoint is the goal.
    bInPanicMode = true;
    ChooseLeadGoblin();
    cEntity* lead = GetLeadGoblin();
    StartFlee(lead ? EnemyEntityPosition(lead) : areaPoint);
}

// Clears the old lead and all flags, then takes the first living goblin in the list that is not in
// panic. A lone goblin gets no lead.
void cAIGoblin::ChooseLeadGoblin() {
    LeadRef().Reset();
    if (!cAITeamList::Exists())
        return;
    cAIEntityList goblins;
    cAITeamList::GetInstance()->GetMembersByBehaviour("ENEMIES", "Goblin", &goblins, false);
    for (cAI* ai : goblins.ais)
        if (auto* g = dynamic_cast<cAIGoblin*>(ai))
            g->leadFlag = false;
    if (goblins.ais.size() < 2)
        return;
    for (cAI* ai : goblins.ais) {
        auto* g = dynamic_cast<cAIGoblin*>(ai);
        const cWithLifeEntity* life = g ? dynamic_cast<const cWithLifeEntity*>(g->GetEntity()) : nullptr;
        if (!life || life->GetLife() <= 0 || g->bInPanicMode)
            continue;
        g->leadFlag = true;
        g->GetEntity()->AttachRef(&LeadRef());
        return;
    }
}

void cAIGoblin::OnDamage(int damage, const char* attacker) {
    cAIEnemy::OnDamage(damage, attacker);
    const char* name = GetEntity() ? GetEntity()->GetName() : "";
    if (HoldsPickedKey())
        CallHook("Goblin.LoseKey", name);
    // A hit during panic sets off the explosion hook at once, without waiting for the timer.
    if (bInPanicMode)
        CallHook("Goblin.ExplodeGoblin", name);
}

void cAIGoblin::OnDeath(const char* attacker) {
    // The key hook has to run before ReleaseSmartData, after which the goblin no longer counts as
    // holding the key.
    if (HoldsPickedKey())
        CallHook("Goblin.LoseKey", GetEntity() ? GetEntity()->GetName() : "");
    if (cAIGrenadeController* list = cAIGrenadeController::Peek())
        list->RemoveGrenade(GetEntity());
    ChooseLeadGoblin();
    ReleaseSmartData();
    cAIEnemy::OnDeath(attacker);
}

// The chase state ----------------------------------------------------------------------------------------------

bool cAICharStChaseGoblin::SideFree(bool plus) {
    auto* w = dynamic_cast<cWalkCharEntity*>(GetEntity());
    if (!w)
        return false;
    const float yaw = w->GetAngles().y;
    // The sideways direction for the current yaw, 200 long: at a yaw of 0 it is 200 along x, and
    // the minus side is its opposite.
    const V3D offset = V3D(std::cos(yaw), 0.0f, -std::sin(yaw)) * 200.0f;
    return !IsSegmentBlocked(EnemyEntityPosition(w) + (plus ? offset : -offset));
}

// The base step fills in the controls first; this one then sets the sideways part. The goblin
// keeps to a side until its period is over, changes over when that side is blocked, and idles when
// both are.
bool cAICharStChaseGoblin::ChaseStep() {
    const bool result = cAICharStChase::ChaseStep();
    sWalkCharControl* control = GetControl();
    cAIChar* ai = GetAI();
    if (!control || !ai)
        return result;
    const char* running = EnemyChannel0(GetEntity());
    const auto* walker = dynamic_cast<const cWalkCharEntity*>(GetEntity());
    const char* prefix = walker ? walker->GetExtraSufix() : "";
    bool ending = false;
    for (const char* end : {"StrLeftEnd", "StrRightEnd", "StrUpEnd", "StrDownEnd", "WalkEnd", "RunEnd", "BackEnd"}) {
        // Action names can carry the character's prefix, so it is skipped before comparing: with a
        // prefix "X", the running "XWalkEnd" is matched by "WalkEnd".
        const size_t n = std::strlen(prefix);
        ending = ending || (std::strncmp(running, prefix, n) == 0 && EnemyNameIs(running + n, end));
    }
    if (ai->FindSubComponent("DO ACTION ENT CHAR", false, AI_STATUS_ACTIVE) || ending) {
        control->Str = 0.0f;
        return result;
    }
    if (m_waiting)
        return result;
    strafeTimer += ai->GetStep();
    if (strafeTimer > strafePeriod) {
        strafeTimer = 0.0f;
        ChooseStrafeSide();
    }
    if (strafeSide == SIDE_NONE) {
        ChooseRelaxCombat();
        return result;
    }
    const bool first = strafeSide == SIDE_FIRST;
    // Side 1 tries the minus side first, side 2 the plus side.
    if (SideFree(!first)) {
        control->Str = first ? 0.7f : -0.7f;
    } else if (SideFree(first)) {
        // The period starts over, so the goblin stays on the new side for its full time.
        strafeTimer = 0.0f;
        control->Str = first ? -0.7f : 0.7f;
        strafeSide = first ? SIDE_SECOND : SIDE_FIRST;
    } else {
        strafeSide = SIDE_NONE;
        // Starting the timer above 0 brings the next choice forward: with a period of 3, it comes
        // after 2 to 2.5.
        strafeTimer = RandRange(0.5f, 1.0f);
        ChooseRelaxCombat();
    }
    return result;
}

void cAICharStChaseGoblin::ChooseStrafeSide() {
    const int r = Rand();
    auto* specialised = dynamic_cast<cAICharSpec*>(GetAI());
    // One time in five the goblin stands still whatever room it has; otherwise a free direction
    // within 200 is asked for, given the present side.
    strafeSide = (r % 5 != 0 && specialised) ? specialised->FindFreeDirection(200.0f, strafeSide) : SIDE_NONE;
    if (strafeSide != SIDE_FIRST && strafeSide != SIDE_SECOND)
        strafeSide = SIDE_NONE;
}

void cAICharStChaseGoblin::ChooseRelaxCombat() {
    auto* goblin = dynamic_cast<cAIGoblin*>(GetAI());
    cEntity* player = cAICharSpec::GetPlayerEntity();
    sWalkCharControl* control = GetControl();
    if (!goblin || goblin->HoldsPickedObject() || !player || !control)
        return;
    // Sideways movement stops even if no idle is played, as when the goblin is walking or the
    // player is nearer than 400.
    control->Str = 0.0f;
    if (control->Walk != 0.0f || DistanceSq(EnemyEntityPosition(player), EnemyEntityPosition(GetEntity())) < 160000.0f)
        return;
    const char* running = EnemyChannel0(GetEntity());
    for (const char* a : {"RelaxCombat", "RelaxCombat0", "RelaxCombat1", "RelaxCombat2"})
        if (EnemyNameIs(running, a))
            return;
    cActCtrl* ctrl = GetEntityActCtrl(GetEntity());
    if (!ctrl)
        return;
    // The lead goblin has an idle of its own; the others pick one of two at random.
    if (goblin->leadFlag)
        ctrl->PlayAction("RelaxCombat1", false, 1.0f);
    else
        ctrl->PlayAction((Rand() % 2 == 0) ? "RelaxCombat" : "RelaxCombat0", false, 1.0f);
}

// The do-action -------------------------------------------------------------------------------------------------

bool cAICharDoActionEntGoblin::CanDoAction() {
    cEntity* player = cAICharSpec::GetPlayerEntity();
    if (!player || Contains(EnemyChannel0(player), "Mud"))
        return false;
    const cAICharSpec* record = dynamic_cast<const cAICharSpec*>(player->GetAIChar());
    if (record && record->bCanBeAttackedByAI)
        return cAICharDoActionEntEnemy::CanDoAction();
    // If the player may not be attacked, a goblin with empty hands steps back instead. The attack
    // is refused either way.
    auto* goblin = dynamic_cast<cAIGoblin*>(GetEntity() ? GetEntity()->GetAIChar() : nullptr);
    if (goblin && !goblin->HoldsPickedObject())
        goblin->PlayAction("MovingBack");
    return false;
}

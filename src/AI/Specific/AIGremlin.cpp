/*
 * Drives an enemy that claws up close, spits or throws from afar, and changes its movement
 * friction to suit what it is doing. StartChase installs the chase state defined at the end.
 * BeginAttackTurn then either sends the creature to fetch a rock or starts the do-action chase,
 * whose record the choice methods copy, overwrite with an attack and apply back. An action name of
 * a single space means that no attack is chosen. Picking a rock and dodging both change the same
 * friction value, and Think puts the default back.
 */
#include "AI/Specific/AIGremlin.h"

#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/SmartObjectManager.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActCtrl.h"
#include "Global/Math/Random.h"
#include "Global/Script/ScriptHooks.h"
#include "Main/Debug/DebugOutput.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cstring>

namespace {

bool IsOneOf(const char* action, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (EnemyNameIs(action, n))
            return true;
    return false;
}

// Falls back to an empty string at any missing link, a null entity included, so callers can
// compare the name without a null test.
const char* ActionOf(const cEntity* entity) {
    const cWalkCharEntity* w = dynamic_cast<const cWalkCharEntity*>(entity);
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    const char* n = ctrl ? ctrl->GetChannelActionName(0) : nullptr;
    return n ? n : "";
}

// The far row: a throw when it carries a rock, else a spit.
sEnemyAttackRow FarRow(bool rock) {
    sEnemyAttackRow row;
    row.action = rock ? "Throw" : "Spit";
    row.maximum = rock ? 1000.0f : 700.0f;
    row.maximumVertical = 1500.0f;
    row.approach = 0;
    return row;
}

} // namespace

cAIGremlin::cAIGremlin(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    // Read before this class changes the friction, because Think later restores this value.
    defaultFriction = GetFriction();
    GetDoActionParams()->action = " ";
}

float cAIGremlin::GetFriction() const {
    const cWalkCharEntity* w = GetWalkChar();
    return w ? w->FlyFric : 0.0f;
}

void cAIGremlin::SetFriction(float value) {
    if (cWalkCharEntity* w = GetWalkChar())
        w->FlyFric = value;
}

int cAIGremlin::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    // Other names go to the base class, and so do these three when their arguments fail the match.
    // With null args nothing is done and the answer is 1; a handled call answers 0.
    if (!EnemyNameIs(name, "OnAfterThrowRock") && !EnemyNameIs(name, "DiscartAttack") &&
        !EnemyNameIs(name, "OnDeleteRock"))
        return cAIEnemy::CallFunction(name, args, state);
    if (!args)
        return 1;
    if (!cScriptArgs(args).Match(""))
        return cAIEnemy::CallFunction(name, args, state);
    if (EnemyNameIs(name, "OnAfterThrowRock")) {
        if (cAICharStChaseDoActionEnt* doAction = EnemyChaseDoAction(this)) {
            // The record is copied out, changed and applied back, so the other chase parameters
            // survive and only the finished throw is cleared.
            stChaseDoActionParams record;
            doAction->GetParams(&record);
            record.sAction = " ";
            EnemyApplyRecord(this, doAction, record);
        }
        // The attack is counted and the attacker released even when there is no do-action state to
        // update.
        cAITeamManager* teams = cAITeamManager::GetInstance();
        teams->CountAttack(this);
        teams->ReleaseAttacker(this);
    } else if (EnemyNameIs(name, "DiscartAttack")) {
        GetDoActionParams()->action = " ";
    } else if (cBaseScriptType* object = GetAssignedSmartData() ? AssignedObject() : nullptr) {
        // The hook gets the object first, because ClearAssignment drops the assignment it was
        // looked up from.
        if (AISmartDataHooks().returnObject)
            AISmartDataHooks().returnObject(object);
        ClearAssignment();
    }
    return 0;
}

bool cAIGremlin::OnChildEvent(int event, cAIComponent* child) {
    const char* desc = "GO TO ORIENT CHAR STATE";
    if (child && child->IsThisYourDesc(&desc) && event == EVENT_OBJECTIVE_REACHED && GetAssignedSmartData())
        SetFriction(kPickFriction);
    return cAIEnemy::OnChildEvent(event, child);
}

bool cAIGremlin::OnActivate() {
    // Calls cAICharSpec's version directly, passing over cAIEnemy's. A chase that fails to start
    // does not fail the activation.
    if (!cAICharSpec::OnActivate())
        return false;
    if (!bIsAttacking)
        StartChase();
    return true;
}

bool cAIGremlin::Think(float step) {
    const bool dodging = IsOneOf(GetChannel0Action(), {"DodgeBack", "DodgeLeft", "DodgeRight"});
    // The default returns only when no dodge plays on channel 0 and no rock is still waiting to be
    // picked. Without the second test, the pick friction set in OnChildEvent would be lost at the
    // next Think.
    if (GetFriction() != defaultFriction && !dodging && (!GetAssignedSmartData() || IsAssignedSmartObjectPicked()))
        SetFriction(defaultFriction);
    return cAIEnemy::Think(step);
}

cAIComponent* cAIGremlin::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    // Generic enemy chase descriptors match too, so they also yield the gremlin's own chase. The
    // parameters are cast unchecked: with such a descriptor the caller must pass stChaseParams.
    if (desc && *desc && parameters && cAICharStChaseGremlin::IsClassDesc(*desc))
        return new cAICharStChaseGremlin(GetEntity(), owner, *static_cast<const stChaseParams*>(parameters));
    return cAIEnemy::CreateState(desc, parameters, owner);
}

bool cAIGremlin::StartChase() {
    if (!cAIEnemy::StartChase())
        return false;
    cEntity* target = GetTargetEntity();
    if (!target)
        return false;
    stChaseParams p;
    // r runs from 0 to 1 inclusive and varies the outer waiting distance. With a maximum of 600
    // and an offset of 200, r = 0.5 gives 700.
    const float r = float(Rand() & 0x7FFF) / 32767.0f;
    p.Set(target, GetEnemyParam("MinDistNotAttack"),
          GetEnemyParam("MaxDistNotAttack") + GetEnemyParam("RandOffsetMaxDistNotAttack") * r, 1.0f, 10.0f, true);
    const char* desc = cAICharStChaseGremlin::kDesc;
    cAIComponent* state = CreateState(&desc, &p, this);
    cAIStateController* states = GetStateController();
    if (!state)
        return false;
    // A state the controller refuses still belongs to this method and must be deleted here.
    if (!states || !states->ChangeState(state)) {
        delete state;
        return false;
    }
    return true;
}

bool cAIGremlin::BeginAttackTurn() {
    if (!GetTargetEntity())
        return false;
    // Without an assignment, about half of the turns look for a rock first. Finding one answers
    // false, since the gremlin walks off instead of attacking; finding none lets the normal turn
    // go on.
    if (!GetAssignedSmartData() && (Rand() & 1) == 0) {
        CSmartData* rock = CSmartObjectManager::GetInstance()->FindSmartDataForEnemy(this, 200.0f, 2000.0f, true);
        if (rock) {
            GoToSmartData(rock, 1.0f, true);
            return false;
        }
    }
    if (!cAIEnemy::BeginAttackTurn())
        return false;
    return StartChaseDoAction();
}

bool cAIGremlin::CanAttackNow() {
    return !EnemyNameContains(GetChannel0Action(), "Throw") && cAIEnemy::CanAttackNow();
}

void cAIGremlin::EvaluateAttackChoice() {
    decisionPending = false;
    if (!attackMode)
        return;
    sEnemyDoActionParams* record = GetDoActionParams();
    auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15));
    // A blocked line drops the chosen attack, so the code below can ask for a new one unless an
    // attack is still playing.
    if (chase && !chase->IsLineClear())
        record->action = " ";
    if (!(record->action == " ") || IsOneOf(GetChannel0Action(), {"Attack", "Attack0", "Spit", "Throw"}))
        return;
    decisionPending = true;
    // Far is taken for about one draw in three, and whenever a rock is carried. The flag below
    // only passes on this near or far choice; nothing here looks at the player's cover.
    const bool far = Rand() % 3 == 0 || CarriesRock();
    playerNotCovering = !far;
}

void cAIGremlin::ChooseAttack() {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return;
    stChaseDoActionParams record;
    state->GetParams(&record);
    sEnemyAttackRow row;
    // A draw of 1 gives "Attack0" and any other draw gives "Attack".
    row.action = RandomNoRepeat(0, 2, EnemyBehaviourKey(this)) == 1 ? "Attack0" : "Attack";
    row.maximum = 500.0f;
    row.chaseMaximum = 50.0f;
    row.maximumVertical = 1000.0f;
    row.approach = 1;
    EnemyAttackRow(&record, row);
    EnemyApplyRecord(this, state, record);
}

void cAIGremlin::ChooseAttackAgainstCover() {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return;
    stChaseDoActionParams record;
    state->GetParams(&record);
    EnemyAttackRow(&record, FarRow(CarriesRock()));
    EnemyApplyRecord(this, state, record);
}

bool cAIGremlin::TrySpecialAttack() {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return false;
    stChaseDoActionParams record;
    state->GetParams(&record);
    if (EnemyNameContains(ActionOf(record.pTarget), "Mud"))
        return false;
    sEnemyAttackRow row = FarRow(CarriesRock());
    // Widens the far row: the reach grows from 700 for a spit or 1000 for a throw to 1500, and the
    // vertical limit from 1500 to 2000.
    row.maximum = 1500.0f;
    row.maximumVertical = 2000.0f;
    EnemyAttackRow(&record, row);
    record.fSpeed = 0.5f;
    return EnemyApplyIfChanged(this, record);
}

bool cAIGremlin::Dodge(int sector, float time, int dodgeValue) {
    (void)time;
    // A running attack or dodge is never cut short by a new dodge.
    if (IsOneOf(GetChannel0Action(), {"DodgeBack", "DodgeLeft", "DodgeRight", "Attack", "Attack0", "Spit", "Throw"}))
        return false;
    return ApplyDodgeAnswer(MoveForHitReaction(300.0f, sector, dodgeValue));
}

bool cAIGremlin::ApplyDodgeAnswer(int side) {
    if (side == AI_SIDE_NONE)
        return false;
    const char* dodge = side == AI_SIDE_RIGHT ? "DodgeRight"
                        : side == AI_SIDE_LEFT ? "DodgeLeft"
                        : side == AI_SIDE_BACK ? "DodgeBack"
                                               : nullptr;
    bool played = false;
    cWalkCharEntity* w = GetWalkChar();
    if (dodge && w && w->GetActCtrl())
        played = w->GetActCtrl()->PlayAction(dodge, false, 1.0f);
    // The dodge's friction is the section's own, never the shared one.
    const float friction =
        cAIBehavParamManager::Exists() ? cAIBehavParamManager::GetInstance()->GetFloat("Gremlin", "FrictionDodge") : 0.0f;
    // Applied even when no dodge action started. Think then restores the default, once no rock is
    // waiting to be picked.
    SetFriction(friction);
    return played;
}

// The chase ------------------------------------------------------------------------------------------

bool cAICharStChaseGremlin::CanMoveDuringAction(const char* action) {
    return EnemyNameIs(action, "Attack") || EnemyNameIs(action, "Attack0");
}

void cAICharStChaseGremlin::FollowHeight() {
    auto* gremlin = dynamic_cast<cAIGremlin*>(GetAI());
    cEntity* target = GetTargetEntity();
    sWalkCharControl* control = GetControl();
    const cWalkCharEntity* w = GetWalkChar();
    if (!gremlin || !target || !control || !w)
        return;
    V3D own, at;
    w->GetPosition(&own);
    target->GetPosition(&at);
    int order = 0;
    // Leaves a dead band around the target's height. With the target at 100, MaxHeightChase 150
    // and a radius of 40, it sinks above 250, rises below 60 and gets no order in between.
    if (own.y > at.y + gremlin->GetEnemyParam("MaxHeightChase"))
        order = -1;
    else if (at.y - w->GetRadius() > own.y)
        order = 1;
    // Inside the band the remembered order is kept too, so leaving it again in the same direction
    // logs nothing.
    if (order == 0)
        return;
    control->Up = 0.25f * float(order);
    if (order != heightOrder)
        DebugPrintf("AI: %s %s towards %s's height\n", w->GetName(), order > 0 ? "rises" : "sinks", target->GetName());
    heightOrder = order;
}

bool cAICharStChaseGremlin::ChaseStep() {
    const bool moving = cAICharStChaseEnemy::ChaseStep();
    // Height is followed whether or not the base step moved; strafing fills in only when it did
    // not.
    FollowHeight();
    if (moving)
        return true;
    EnemyStrafeStep(this, &strafeTimer, strafePeriod, &strafeSide, 7, 0.5f, 1.0f);
    return true;
}

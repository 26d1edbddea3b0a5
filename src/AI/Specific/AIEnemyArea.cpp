// The enemy base's per-update order, the area state machine that keeps an
// enemy near the trigger area it was placed in, obstacle breaking in its way
// and the jump to the player along a curve.
#include "AI/Generic/AICharStGoTo.h"
#include "AI/Generic/AICharStOrient.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIState.h"
#include "AI/Generic/TriggerArea.h"
#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugDraw.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/RigidBody.h"
#include "World/BezierModifier.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

cAITeamManager* Teams() { return cAITeamManager::GetInstance(); }

// The kind goes in as a second argument only when a pointer is given, so StartCrazyFX gets name
// and kind while StopCrazyFX gets the name alone. If the function can't be set, nothing is called.
void CallWithName(const char* function, const char* name, const int* kind) {
    cPy_Function fn;
    if (!fn.SetFunc(function))
        return;
    fn.PushString(name);
    if (kind)
        fn.PushInt(*kind);
    fn.Call(true);
}

// A null controller, or one with no running state, counts as not running the named state, so
// callers may pass GetStateController() without testing it.
bool RunningIs(cAIStateController* states, const char* desc) {
    cAIComponent* running = states ? states->GetState() : nullptr;
    return running && running->IsThisYourDesc(&desc);
}

void SetIgnoreCollision(cEntity* e, bool on) {
    bool v = on;
    if (e)
        e->AccessBool("bIgnoreCollision", &v, true);
}

} // namespace

// The jump's arrival callback: owned by the modifier; when it goes first it
// tells the enemy, so the enemy never reaches a deleted modifier, and the
// enemy's destructor deletes it so the modifier never calls a deleted enemy.
class cJumpLanding : public IParamFunctor<CBezierModifier*> {
public:
    explicit cJumpLanding(cAIEnemy* enemy) : m_enemy(enemy) {}
    ~cJumpLanding() override {
        if (m_enemy)
            m_enemy->m_jump = nullptr;
    }
    void Call(CBezierModifier* modifier) override {
        if (m_enemy)
            m_enemy->ResetEntity(modifier);
    }

private:
    cAIEnemy* m_enemy;
};

void cAIEnemy::DetachJump() {
    // The steps below work on a local copy, because a cJumpLanding that is destroyed sets m_jump
    // to null while the modifier still has to be unhooked, disabled and queued.
    CBezierModifier* jump = m_jump;
    if (!jump)
        return;
    jump->SetEndCallback(nullptr);
    jump->SetEntity(nullptr);
    jump->m_bEnabled = false;
    if (CBezierModifierManager* manager = FindBezierModifierManager())
        manager->QueueForDeletion(jump);
    m_jump = nullptr;
    // Undoes the ghost time and the ignored collision that JumpToPlayer set. With the end callback
    // gone, ResetEntity will not be called to do it on landing.
    if (cWalkCharEntity* w = GetWalkChar()) {
        w->ClearGhostTime();
        SetIgnoreCollision(w, false);
    }
}

// Think ----------------------------------------------------------------------------------------

bool cAIEnemy::Think(float step) {
    // JumpToPlayer disables the enemy, so for the length of a jump no area, attack or obstacle
    // update runs here until ResetEntity enables it again.
    if (!IsEnabled())
        return false;
    CancelAttackDuringGrab();
    UpdateArea(step);
    // While crazy, the enemy still gets its area update above, but this branch returns before the
    // counter-attack, the obstacle check, the decisions and the base class's Think.
    if (bIsCrazy) {
        specialElapsed += step;
        if (!IsEnabled())
            return true;
        cWalkCharEntity* w = GetWalkChar();
        if (fMaxTimeCrazy < specialElapsed && w && w->GetLife() > 0) {
            SetSpecialState(false, 0);
            return true;
        }
        const std::string relax = std::string(w ? w->GetActionPrefix() : "") + "Relax";
        // Channel 0 back on the prefixed Relax action means that the special action has ended or
        // not begun, so effect and action are started again. This keeps the state visible until
        // fMaxTimeCrazy has passed.
        if (relax == GetChannel0Action()) {
            const int kind = iCrazyState;
            CallWithName("FXDamage.StartCrazyFX", EntityName(), &kind);
            PlayAction(SpecialStateName(kind));
            // The clock speed lands between 0.7 and 1.3; a draw of 0.25, for example, gives 0.95.
            if (kind == 2 && w)
                w->GetClock().SetSpeed(RandRange(0.0f, 0.6f) + 0.7f);
        }
        // The name is read again because PlayAction above may have changed it. Any action whose
        // name has neither "Crazy" nor "Blind" in it, such as a hit reaction, ends the effect.
        const char* a = GetChannel0Action();
        if (!std::strstr(a, "Crazy") && !std::strstr(a, "Blind"))
            CallWithName("FXDamage.StopCrazyFX", EntityName(), nullptr);
        return true;
    }
    AttackBack();
    CheckObstacles();
    DecideAction();
    UpdatePendingReaction();
    return cAICharSpec::Think(step);
}

// Areas ----------------------------------------------------------------------------------------

void cAIEnemy::SetAreaState(int state) {
    // AREA_IN is the one state that an enemy without area states can be given. CanEngage turns
    // down every state but AREA_IN and AREA_NOT_IN, so such an enemy can still fight.
    if (state != AREA_IN && !UsesAreaStates())
        return;
    areaState = state;
    // Both timers restart even when the state is the one already held. UpdateAttackOutOfArea uses
    // this by setting AREA_ATTACK_OUT again after it has started an attack.
    timeInAreaState = 0.0f;
    outsideTimer = 0.0f;
    if (state == AREA_RETURN) {
        fLastAttackTimeStamp = GetWorldTime();
        attackCount = 0;
        StartReturnToArea();
    }
}

void cAIEnemy::UpdateArea(float dt) {
    if (!UsesAreaStates())
        return;
    // An unresolved state is tried again on each call, not at the tick rate, because
    // ResolveAreaState leaves it alone while the player, the area setup or the target is not there
    // yet.
    if (areaState == AREA_NONE)
        ResolveAreaState();
    const cWalkCharEntity* w = GetWalkChar();
    if (!w || w->GetLife() <= 0)
        return;
    areaTickClock += dt;
    if (areaTickClock < areaTickPeriod)
        return;
    // The handlers get the whole time gathered since the last tick, so their timers lose nothing.
    // With a period of 0.5 and steps of 0.2, the third step reaches 0.6 and 0.6 is passed on.
    const float tick = areaTickClock;
    areaTickClock = 0.0f;
    switch (areaState) {
    case AREA_NOT_IN: UpdateNotInArea(tick); break;
    case AREA_IN: UpdateInArea(tick); break;
    case AREA_ATTACK_OUT: UpdateAttackOutOfArea(tick); break;
    case AREA_RETURN: UpdateReturnToArea(tick); break;
    default: break;
    }
}

void cAIEnemy::ResolveAreaState() {
    if (!RulesPlayer() || !areaSetUp)
        return;
    if (IsPlayerInMyArea()) {
        SetAreaState(AREA_IN);
        return;
    }
    cEntity* target = GetTargetEntity();
    if (!target)
        return;
    // With the player outside the area, only an enemy that has its attack turn and whose target
    // passes the view test fights outside. Any other one takes the waiting state.
    if (attackMode && AIIsInViewCone(GetEntity(), target, float(M_PI), -1.0f))
        SetAreaState(AREA_ATTACK_OUT);
    else
        SetAreaState(AREA_NOT_IN);
}

void cAIEnemy::UpdateNotInArea(float dt) {
    timeInAreaState += dt;
    if (IsPlayerInMyArea()) {
        SetAreaState(AREA_IN);
        return;
    }
    if (attackMode) {
        // An area with an outside timeout of exactly zero never lets its enemy fight outside: it
        // skips this block and goes on to the waiting state. With another timeout, or with no
        // area, the enemy either attacks outside or leaves the engagement.
        if (!(area && area->enemyOutsideTimeout == 0.0f)) {
            cEntity* target = GetTargetEntity();
            if (!target || !AIIsInViewCone(GetEntity(), target, float(M_PI), -1.0f))
                LeaveEngagement();
            else
                SetAreaState(AREA_ATTACK_OUT);
            return;
        }
    } else if (!IsInOwnTriggerArea()) {
        SetAreaState(AREA_RETURN);
        return;
    }
    cAIStateController* states = GetStateController();
    // Without this test every tick would replace the waiting state with a new copy of itself.
    if (RunningIs(states, "ORIENT WAIT ENEMY CHAR STATE"))
        return;
    if (cAITeamManager* teams = Teams())
        teams->RemoveAttacker(this);
    stOrientEntParams p;
    p.Set(RulesPlayer(), 3.0f);
    const char* desc = "ORIENT WAIT ENEMY CHAR STATE";
    cAIComponent* state = CreateState(&desc, &p, this);
    // The controller takes the new state over only when ChangeState succeeds. Otherwise it still
    // belongs to this method and must be deleted here; StartReturnToArea keeps the same rule.
    if (state && !(states && states->ChangeState(state)))
        delete state;
}

void cAIEnemy::UpdateInArea(float dt) {
    timeInAreaState += dt;
    if (!IsPlayerInMyArea())
        SetAreaState(AREA_NOT_IN);
    else if (RunningIs(GetStateController(), "ORIENT WAIT ENEMY CHAR STATE"))
        LeaveEngagement();
}

void cAIEnemy::UpdateAttackOutOfArea(float dt) {
    timeInAreaState += dt;
    if (!attackMode && returnToAreaOnTimeout) {
        SetAreaState(AREA_RETURN);
        return;
    }
    const float timeout = area ? area->enemyOutsideTimeout : 5.0f;
    // Time counts only while both stand in the same trigger area. When they part, the timer pauses
    // and keeps its value; it is not reset.
    if (IsPlayerInSameArea())
        outsideTimer += dt;
    // The timeout must be exceeded, not just reached: with 5 seconds and ticks of 0.5, the tenth
    // tick gives 5.0 and waits, and the eleventh passes. An enemy in the middle of another action
    // keeps its timer and is tested again next tick.
    if (!(outsideTimer > timeout) || !IsIdleOrMoving())
        return;
    outsideTimer = 0.0f;
    cAITeamManager* teams = Teams();
    // Only the attack turn is released here. The walk home starts from the first test of this
    // method on a later tick, once attackMode is false.
    if (returnToAreaOnTimeout) {
        if (teams)
            teams->ReleaseAttacker(this);
        return;
    }
    if (RunningIs(GetStateController(), "CHASE DO ACTION ENT ENEMY CHAR STATE"))
        return;
    if (StartChaseDoAction()) {
        if (teams)
            teams->AddAttacker(this);
        attackMode = true;
        SetAreaState(AREA_ATTACK_OUT);
    }
}

void cAIEnemy::UpdateReturnToArea(float dt) {
    timeInAreaState += dt;
    V3D at;
    GetAIPosition(&at, GetEntity());
    // The return ends early when the enemy is back in its own area and the player is there too. An
    // enemy that kept its attack turn goes on with it, and the others start chasing.
    if (FindTriggerAreaAt(at) == area && IsPlayerInMyArea()) {
        SetAreaState(AREA_IN);
        if (attackMode)
            BeginAttackTurn();
        else
            StartChase();
        return;
    }
    // After five seconds the return no longer depends on the walk's completion event: a walk that
    // was replaced is started again, and an enemy close enough to its point is resolved anew.
    if (timeInAreaState > 5.0f) {
        if (!RunningIs(GetStateController(), "GO TO ORIENT CHAR STATE"))
            StartReturnToArea();
        const V3D d = at - areaPoint;
        // 90000 is 300 squared, so the enemy must be less than 300 units from areaPoint, height
        // included, and also stand in its own trigger area.
        if (d.x * d.x + d.y * d.y + d.z * d.z < 90000.0f && IsInOwnTriggerArea())
            ResolveAreaState();
    }
}

void cAIEnemy::StartReturnToArea() {
    V3D face;
    if (cEntity* player = RulesPlayer())
        player->GetPosition(&face);
    stGoToOrientParams p;
    p.Set(areaPoint, face, returnGoToValue, false, true);
    const char* desc = "GO TO ORIENT CHAR STATE";
    cAIComponent* state = CreateState(&desc, &p, this);
    cAIStateController* states = GetStateController();
    if (state && !(states && states->ChangeState(state)))
        delete state;
}

bool cAIEnemy::OnChildEvent(int event, cAIComponent* child) {
    const char* desc = "GO TO ORIENT CHAR STATE";
    if (child && areaState == AREA_RETURN && child->IsThisYourDesc(&desc)) {
        // Arrival does not mean that the player is in the area, so the state is worked out afresh
        // and may be inside, waiting outside or attacking outside.
        if (event == EVENT_COMPLETED) {
            ResolveAreaState();
            return true;
        }
        if (event == EVENT_FAILED) {
            SetAreaState(AREA_ATTACK_OUT);
            // The way home has just failed, so the timeout must not send the enemy back to it.
            // With this flag off, UpdateAttackOutOfArea starts another attack instead.
            returnToAreaOnTimeout = false;
            if (StartChaseDoAction()) {
                if (cAITeamManager* teams = Teams())
                    teams->AddAttacker(this);
                attackMode = true;
            }
            return true;
        }
    }
    return cAICharSpec::OnChildEvent(event, child);
}

bool cAIEnemy::IsPlayerInMyArea() {
    cEntity* player = RulesPlayer();
    // Without a player or an area of its own, the enemy is treated as having the player inside, so
    // it is not held back by area rules.
    if (!player || !area)
        return true;
    V3D at;
    player->GetPosition(&at);
    return FindTriggerAreaAt(at) == area;
}

bool cAIEnemy::IsPlayerInSameArea() {
    cEntity* player = RulesPlayer();
    if (!player)
        return false;
    V3D p, e;
    player->GetPosition(&p);
    GetAIPosition(&e, GetEntity());
    // Compares where the two stand now and ignores the enemy's own area, unlike IsPlayerInMyArea.
    // Both may thus be in some other area and still match.
    return FindTriggerAreaAt(p) == FindTriggerAreaAt(e);
}

bool cAIEnemy::IsInOwnTriggerArea() {
    if (!GetEntity())
        return false;
    V3D at;
    GetAIPosition(&at, GetEntity());
    return FindTriggerAreaAt(at) == area;
}

// Obstacles ------------------------------------------------------------------------------------

void cAIEnemy::ObstacleProbe(V3D* centre, float* radius) const {
    const cWalkCharEntity* w = GetWalkChar();
    V3D at, turned;
    GetAIPosition(&at, GetEntity());
    // The offset is given in the character's own frame, where forward is negative z, and turned by
    // its angles. At zero angles the probe lies obstacleProbeForward along negative z and
    // obstacleProbeUp above the character.
    V3DRotateEuler(&turned, V3D(0.0f, obstacleProbeUp, -obstacleProbeForward), w ? w->GetAngles() : V3D());
    *centre = at + turned;
    *radius = (w ? w->GetRadius() : 0.0f) * obstacleRadiusFactor;
}

namespace {

class cObstacleFilter : public IUnaryPredicateFunctor<cEntity*> {
public:
    explicit cObstacleFilter(cAIEnemy* enemy) : m_enemy(enemy) {}
    bool operator()(cEntity* e) override { return m_enemy->IsBreakableObstacle(e); }

private:
    cAIEnemy* m_enemy;
};

class cObstacleBreak : public IParamFunctor<cEntity*> {
public:
    explicit cObstacleBreak(cAIEnemy* enemy) : m_enemy(enemy) {}
    void Call(cEntity* e) override { m_enemy->BreakObstacle(e); }

private:
    cAIEnemy* m_enemy;
};

} // namespace

void cAIEnemy::CheckObstacles() {
    cWalkCharEntity* w = GetWalkChar();
    if (!w || !w->GetActClass() || !w->GetActClass()->FindAction("ObstacleBreaker") || IsPlayingSmartDataAction() || IsAssignedSmartObjectPicked())
        return;
    cWorld* world = GetWorld();
    // The clock runs on the world timer's delta, not on Think's step, and without a world it
    // stands still.
    obstacleClock += world ? world->GetTimer().GetDelta() : 0.0f;
    if (!(obstacleClock > obstaclePeriod))
        return;
    obstacleClock = 0.0f;
    obstacleFound = false;
    V3D centre;
    float radius = 0.0f;
    ObstacleProbe(&centre, &radius);
    cObstacleFilter filter(this);
    cObstacleBreak breaker(this);
    if (world && world->ForEntitiesInSphere(0xf00, centre, radius, &filter, &breaker, true, 0)) {
        obstacleFound = true;
        // An attack in progress is not cut off by the breaking action. The obstacle itself is
        // handled by the breaker passed to the search, whatever the enemy is playing.
        if (!IsAttacking())
            PlayObstacleBreaker();
    }
}

bool cAIEnemy::IsBreakableObstacle(const cEntity* entity) {
    const cPxBodyPhysics* body = dynamic_cast<const cPxBodyPhysics*>(entity);
    if (!body || !entity->IsTypeHash(EntityType::PxBodyPhysics))
        return false;
    V3D centre;
    float radius = 0.0f;
    ObstacleProbe(&centre, &radius);
    // The sphere search only offers candidates; this tests the body itself against the same probe.
    // Bodies without pieces, invulnerable ones and those with no life left are passed over, so a
    // broken obstacle does not start the action again.
    return const_cast<cPxBodyPhysics*>(body)->TestSphereOverlap(GetEntity(), centre, radius, nullptr) &&
           !body->GetPieces().empty() && !body->IsInvulnerable() && body->GetLife() > 0;
}

void cAIEnemy::BreakObstacle(cEntity* entity) {
    cWithLifeEntity* body = dynamic_cast<cWithLifeEntity*>(entity);
    if (!body)
        return;
    // The life is set to obstacleLife, not reduced by it, so the result does not depend on how
    // much life the obstacle had.
    body->SetLife(obstacleLife);
    if (ShowAIValue() != 0 && ShowAIObstacleCheckValue() != 0) {
        // The debug primitive service hands out no sphere in this program: nothing is drawn.
        (void)NewDebugPrimitive("Sphere");
    }
    char text[160];
    std::snprintf(text, sizeof(text), "Trying to broke obstacle %s\n", body->GetName());
    (void)text;
}

bool cAIEnemy::PlayObstacleBreaker() { return PlayAction("ObstacleBreaker"); }

// Jumps ----------------------------------------------------------------------------------------

bool cAIEnemy::TryJumpToPlayer(float minDistance, float maxDistance) {
    const float now = GetWorldTime();
    if (now - lastJumpTry < 1.0f)
        return false;
    // The stamp is set before the search, so a try that finds no target or no free curve also
    // waits a full second before the next.
    lastJumpTry = now;
    V3D point;
    return FindJumpTarget(&point, minDistance, maxDistance) && JumpToPlayer(point);
}

bool cAIEnemy::JumpToPlayer(const V3D& point) {
    cWalkCharEntity* w = GetWalkChar();
    if (!w || m_jump)
        return false;
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) {
        DebugPrintf("WARNING : cAIEnemy::JumpToPlayer: %s refused a non-finite point\n", EntityName());
        return false;
    }
    CBezierModifierManager* manager = GetBezierModifierManager();
    CBezierModifier* jump = manager->CreateModifier();
    V3D e;
    w->GetPosition(&e);
    const float r = w->GetRadius();
    jump->AddControlPoint(e);
    // The middle point lies halfway across and 300 above the target's height, not the start's. A
    // jump from height 0 to height 100 gets its middle point at 400.
    jump->AddControlPoint(V3D((e.x + point.x) * 0.5f, point.y + 300.0f, (e.z + point.z) * 0.5f));
    jump->AddControlPoint(point);
    if (jump->IsCurveBlocked(0.1f, r, w, false)) {
        // The second curve replaces the first: a fresh modifier with its three points.
        jump->m_bEnabled = false;
        manager->QueueForDeletion(jump);
        jump = manager->CreateModifier();
        jump->AddControlPoint(e);
        // The second attempt rises from straight above the start, 800 up, to clear something close
        // in front. It is tested with half the body radius, so it fits through narrower gaps than
        // the first.
        jump->AddControlPoint(V3D(e.x, e.y + 800.0f, e.z));
        jump->AddControlPoint(point);
        if (jump->IsCurveBlocked(0.1f, r * 0.5f, w, false)) {
            DebugPrintfCh(DEBUG_CH_AI_TRACE, "Could not jump to player due to collision\n");
            jump->m_bEnabled = false;
            manager->QueueForDeletion(jump);
            return false;
        }
    }
    jump->m_deleteAtEnd = true;
    jump->SetEntity(w);
    jump->SetDuration(0.8f);
    m_jump = jump;
    jump->SetEndCallback(new cJumpLanding(this));
    if (cEntity* player = RulesPlayer()) {
        V3D p, angles;
        player->GetPosition(&p);
        // The vector runs from the player to the enemy because the character faces along negative
        // z. Only the yaw is taken over, so a height difference does not tilt the body.
        V3DToAngles(&angles, e - p);
        V3D mine = w->GetAngles();
        mine.y = angles.y;
        w->SetAngles(mine);
    }
    SetEnable(false);
    // The ghost time of 1.0 outlasts the flight of 0.8, so it does not run out in the air.
    // ResetEntity clears the rest on landing.
    w->SetGhostTime(1.0f);
    SetIgnoreCollision(w, true);
    PlayAction(jumpAction.c_str());
    return true;
}

// Ends a jump by undoing what JumpToPlayer set on the enemy. m_jump is not touched here; it
// becomes null when the modifier's cJumpLanding is destroyed.
void cAIEnemy::ResetEntity(CBezierModifier* modifier) {
    (void)modifier;
    cWalkCharEntity* w = GetWalkChar();
    if (w)
        w->ClearGhostTime();
    SetEnable(true);
    if (w) {
        V3D a = w->GetAngles();
        // Only the yaw is kept, so any pitch or roll gained on the curve is gone when the
        // character stands again.
        w->SetAngles(V3D(0.0f, a.y, 0.0f));
        SetIgnoreCollision(w, false);
    }
}

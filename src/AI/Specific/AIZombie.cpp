/*
 * Runs a slow enemy that closes in on the player and, when left behind, vanishes and rises again
 * nearby. Update gathers frames and runs the base update in larger steps; Think then picks an
 * attack, a chase, standing still or vanishing from the distance to the player. DisappearCheck
 * must succeed before a move, because it stores risingPoint and parks the blocker trigger there.
 * Appear, or OnAppear when called from script, frees that place and puts the body on it. Which
 * body pieces are visible decides which attacks are played.
 */
#include "AI/Specific/AIZombie.h"

#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIConvexTrigger.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIObject/AILineChecks.h"
#include "AI/Generic/AIState.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/NodesWorld2D.h"
#include "AI/Specific/AICreature.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Render/CameraState.h"
#include "Entities/ObjEntity.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
#include "Global/Script/ScriptHooks.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Both ends can occur: the low 15 bits reach 32767, which gives exactly 1.
float Fraction() { return float(Rand() & 0x7FFF) / 32767.0f; }

bool OnScreen(const V3D& point) {
    ScreenPoint screen;
    float depth = 0.0f;
    return ProjectToScreen(point, &screen, &depth, true);
}

} // namespace

// The enemy ------------------------------------------------------------------------------------------

cAIZombie::cAIZombie(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    GetDoActionParams()->action = " ";
    bInvulnerableToFairy = true;
    bInvulnerableToBerserkFairy = true;
    canJoinAttacks = false;
    // A random start spreads the updates, so zombies created together do not all think in the same
    // frame. The test below keeps the start under one full period.
    updateAccumulator = RandRange(0.0f, kUpdatePeriod);
    if (updateAccumulator >= kUpdatePeriod)
        updateAccumulator = 0.0f;
    vanishWait = DrawVanishWait();
    cWorld* world = GetWorld();
    if (!world || !entity)
        return;
    char name[160];
    std::snprintf(name, sizeof(name), "%s_blocker", entity->GetName());
    const V3D at = EnemyEntityPosition(entity);
    auto* block = dynamic_cast<cObjEntity*>(world->CreateEntity(name, at.x, at.y, at.z, EntityType::Obj));
    if (!block)
        return;
    // The name is kept rather than the pointer, so ReleaseBlocker looks the entity up again and
    // copes with one that is already gone.
    m_blockerName = block->GetName();
    block->LoadModel(kBlockerModel, 1, 1, 1, 1, 0);
    blocker = CAIConvexTriggerList::GetInstance()->CreateConvexTrigger(block);
    // Group 0 is the blocker's resting state; DisappearCheck switches it to 9 while a rising point
    // is held.
    if (blocker)
        blocker->SetEntityCollisionGroup(0);
    block->SetActive(false);
}

cAIZombie::~cAIZombie() {
    // Calls scheduled for this object are removed before its parts go, so none of them can reach a
    // destroyed zombie.
    EnemyRemoveScheduledCalls(this);
    ReleaseBlocker();
}

float cAIZombie::DrawVanishWait() const {
    const float low = GetEnemyParam("MinTimeToDisappear");
    const float high = GetEnemyParam("MaxTimeToDisappear");
    // As the rule stands: a wait is drawn only when the maximum is not above the minimum.
    if (high > low)
        return 0.0f;
    return low + Fraction() * (high - low);
}

// The trigger goes back to the list once; the blocker entity goes with it.
void cAIZombie::ReleaseBlocker() {
    // Death and destruction both come here. The first call clears pointer and name, so a second
    // one does nothing.
    if (blocker) {
        if (CAIConvexTriggerList* list = CAIConvexTriggerList::Existing())
            list->ReleaseConvexTrigger(blocker);
        blocker = nullptr;
    }
    if (m_blockerName.c_str() && *m_blockerName.c_str()) {
        cWorld* world = GetWorld();
        // While the world is clearing, the entity is left to it; the name is forgotten in either
        // case.
        if (world && !world->IsClearing())
            if (cEntity* block = world->FindEntity(m_blockerName.c_str()))
                block->Delete();
        m_blockerName = "";
    }
}

// Both script calls take no arguments; other names and argument lists that do not match go to the
// base class. CancelCollisionMask has no effect without a walking character.
int cAIZombie::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    if (!EnemyNameIs(name, "OnAppear") && !EnemyNameIs(name, "CancelCollisionMask"))
        return cAIEnemy::CallFunction(name, args, state);
    if (!args)
        return 1;
    if (!cScriptArgs(args).Match(""))
        return cAIEnemy::CallFunction(name, args, state);
    if (EnemyNameIs(name, "OnAppear"))
        OnAppear();
    else if (cWalkCharEntity* w = GetWalkChar())
        w->SetMoveCollisionFlags(6, 0);
    return 0;
}

bool cAIZombie::Update() {
    const float frame = GetStep();
    updateAccumulator += frame;
    // With a period of 0.1 and frames of 0.04, two frames return here and the third runs the
    // update with 0.12. The surplus of 0.02 is dropped, not carried over.
    if (updateAccumulator < updatePeriod)
        return true;
    // The states see the whole time gathered since the last update.
    lastStepTime = updateAccumulator;
    updateAccumulator = 0.0f;
    const bool result = cAIEnemy::Update();
    // Puts back the time of the single frame once the long step is done.
    lastStepTime = frame;
    return result;
}

bool cAIZombie::OnActivate() {
    if (!cAIChar::OnActivate())
        return false;
    // DisappearCheck wants half a second since this stamp, so a zombie cannot vanish right after
    // activation.
    vanishCheckStamp = GetWorldTime();
    return true;
}

void cAIZombie::OnDamage(int damage, const char* attacker) {
    // Damage without a usable source entity is dropped here and does not reach the base class.
    cEntity* from = FindUsableEntity(attacker);
    if (!from)
        return;
    // A teammate whose attack weighs no more than the zombie's hurts nothing.
    if (auto* w = dynamic_cast<cWalkCharEntity*>(from)) {
        const cEntity* self = GetEntity();
        auto* ally = dynamic_cast<cAIEnemy*>(AIOfEntity(w));
        if (self && w->GetGroupIndex() == self->GetGroupIndex() && ally) {
            cAIAttackParamsTable* table = cAIAttackParamsTable::GetInstance();
            // The comparison is strict: an ally of equal weight does no damage, one that weighs
            // more goes on to the base class.
            if (!(table->GetWeight(ally) > table->GetWeight(this)))
                return;
        }
    }
    cAIEnemy::OnDamage(damage, attacker);
}

void cAIZombie::OnDeath(const char* attacker) {
    ReleaseBlocker();
    cAIEnemy::OnDeath(attacker);
}

// The base class decides first; after that a running Appear or Disappear on channel 0 still
// refuses, so the crazy state cannot break into either action.
bool cAIZombie::CanGoCrazy(int kind) {
    if (!cAIEnemy::CanGoCrazy(kind))
        return false;
    const char* running = GetChannel0Action();
    if (EnemyNameContains(running, "Appear") || EnemyNameContains(running, "Disappear")) {
        DebugPrintf("%s no se puede poner en crazy pq esta desapareciendo\n", EntityName());
        return false;
    }
    return true;
}

// The chases come only from the think step: a granted turn or its end stands still.
bool cAIZombie::BeginAttackTurn() {
    if (!cAIEnemy::BeginAttackTurn() || !GetTargetEntity())
        return false;
    GoStaticIfIdle();
    return true;
}

bool cAIZombie::StartChase() {
    if (!cAIEnemy::StartChase() || !GetTargetEntity())
        return false;
    GoStaticIfIdle();
    return true;
}

// The parameters are read as stChaseParams, so a null pointer goes to the base class, as it does
// when GoStaticIfIdle asks for its state.
cAIComponent* cAIZombie::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    if (desc && *desc && parameters && cAICharStChaseZombie::IsClassDesc(*desc))
        return new cAICharStChaseZombie(GetEntity(), owner, *static_cast<const stChaseParams*>(parameters));
    return cAIEnemy::CreateState(desc, parameters, owner);
}

// Replaces whatever state is running unless a STATIC STATE is already there; it does not test for
// idleness. A state that the controller refuses is deleted here.
void cAIZombie::GoStaticIfIdle() {
    if (FindSubComponent("STATIC STATE", false, 15))
        return;
    cAIStateController* states = GetStateController();
    const char* desc = "STATIC STATE";
    cAIComponent* s = states ? CreateState(&desc, nullptr, this) : nullptr;
    if (s && !states->ChangeState(s))
        delete s;
}

// Think calls this again and again, so a running chase is adjusted in place instead of being
// replaced. Equal distances return early; the exact comparison of floats works because Think
// passes the same constants each time.
void cAIZombie::ChaseAtDistance(float nearDistance, float farDistance) {
    cEntity* player = GetPlayerEntity();
    if (!player)
        return;
    stChaseParams p;
    p.Set(player, nearDistance, farDistance, 1.0f, 0.5f, true);
    if (auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15))) {
        stChaseParams now;
        chase->GetParams(&now);
        if (now.fMinDist == nearDistance && now.fMaxDist == farDistance)
            return;
        chase->SetParams(p);
        return;
    }
    cAIStateController* states = GetStateController();
    const char* desc = cAICharStChaseZombie::kDesc;
    cAIComponent* s = states ? RequestComponent(&desc, &p) : nullptr;
    if (s && !states->ChangeState(s))
        delete s;
}

// Thinking -------------------------------------------------------------------------------------------

bool cAIZombie::Think(float step) {
    if (!cAIEnemy::Think(step))
        return false;
    cWalkCharEntity* self = GetWalkChar();
    auto* player = dynamic_cast<cWalkCharEntity*>(GetPlayerEntity());
    if (!self || !player)
        return true;
    const V3D me = EnemyEntityPosition(self);
    const V3D at = EnemyEntityPosition(player);
    // A player jumping through the zombie passes without collision, unless dodging.
    if (player->IsFalling()) {
        const float dx = at.x - me.x, dz = at.z - me.z;
        // The limit is 700 squared, measured on the ground plane so that the height of the jump
        // does not count.
        if (dx * dx + dz * dz < 490000.0f) {
            if (EnemyNameContains(EnemyChannel0(player), "Dodge"))
                player->ClearGhostTime();
            else
                player->SetGhostTime(0.25f);
        }
    } else {
        player->ClearGhostTime();
    }
    if (self->GetGhostTime() > 0.0f) {
        const char* running = GetChannel0Action();
        // The falling hit reactions keep their ghost time. In other actions it is cleared, and the
        // zombie tries to vanish instead of moving or attacking.
        if (!EnemyNameIs(running, "HitFall") && !EnemyNameIs(running, "HitFallDown") &&
            !EnemyNameIs(running, "FallHit")) {
            self->ClearGhostTime();
            if (DisappearCheck())
                PlayDisappear();
            return true;
        }
    }
    // A crazy zombie gets no chase, attack or vanishing from the steps below.
    if (bIsCrazy)
        return true;
    const V3D d = at - me;
    const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
    const float medFar = GetEnemyParam("MedFarDist");
    // A MedFarDist of zero turns this rule off. Squares are compared, which saves a root.
    if (medFar > 0.0f && d2 > medFar * medFar) {
        if (DisappearCheck())
            PlayDisappear();
        return true;
    }
    const float tooFar = GetEnemyParam("TooFarDist");
    // A quarter of the squared distance is half the distance: with TooFarDist 3000, a zombie
    // beyond 3000 counts as left behind, and one beyond 1500 does so if it is also off screen.
    if (d2 > tooFar * tooFar || (d2 > tooFar * tooFar * 0.25f && IsOffScreen())) {
        vanishTimer += updatePeriod;
        // The timer is tested first, so the draw and the point search do not run before the wait
        // is over. Appear then moves the body at once, without the Disappear action.
        if (vanishTimer > vanishWait && DisappearCheck()) {
            vanishWait = DrawVanishWait();
            Appear(true);
        }
        return true;
    }
    // Coming back into range starts the wait from zero.
    vanishTimer = 0.0f;
    // From here the gap between the bodies counts, not the distance between positions. A gap of
    // 300 attacks, 700 chases right up to the player, 1500 follows at 400 to 1500, and 2500 stands
    // still.
    const float gap = AIBodyDistance(self, player);
    if (gap < 400.0f)
        TryAttack();
    else if (gap < 1000.0f)
        ChaseAtDistance(0.0f, 400.0f);
    else if (gap < 2000.0f)
        ChaseAtDistance(400.0f, 1500.0f);
    else
        GoStaticIfIdle();
    return true;
}

bool cAIZombie::DisappearCheck() {
    // The roll runs from 1 to 100: a probability of 30 passes rolls 1 to 30, 0 passes none and 100
    // passes all. A failed roll leaves the stamp alone.
    const int n = Rand() % 100 + 1;
    if (GetEnemyParam("DisappearProbability") < float(n))
        return false;
    const float now = GetWorldTime();
    if (now - vanishCheckStamp < 0.5f)
        return false;
    // Setting the stamp up to 0.25 ahead makes the next search wait 0.5 to 0.75 seconds, which
    // keeps several zombies from searching in step. It is set before the search, so a failed
    // search waits too.
    vanishCheckStamp = now + RandRange(0.0f, 0.25f);
    if (!FindAppearPoint()) {
        if (blocker)
            blocker->SetEntityCollisionGroup(0);
        return false;
    }
    if (blocker) {
        // The blocker holds the chosen place until Appear or OnAppear sets its group back to 0.
        blocker->SetEntityCollisionGroup(9);
        blocker->SetPosition(risingPoint);
    }
    return true;
}

// One matching zone is enough, and its name is compared without regard to case. Without a trigger
// list no point qualifies.
bool cAIZombie::IsInZombieZone(const V3D& point) {
    const CAIConvexTriggerList* list = CAIConvexTriggerList::Existing();
    if (!list)
        return false;
    for (const CAIConvexTrigger* t : list->GetTriggers())
        if (strcasecmp(t->Name.c_str(), kZoneName) == 0 && t->IsSphereInside(point, 60.0f))
            return true;
    return false;
}

bool cAIZombie::FindAppearPoint() {
    auto* player = dynamic_cast<cWalkCharEntity*>(GetPlayerEntity());
    cWalkCharEntity* self = GetWalkChar();
    if (!player || !self)
        return false;
    const V3D angles = player->GetAngles();
    V3D direction;
    V3DRotateEuler(&direction, V3D(0.0f, 0.0f, -1.0f), angles);
    // Flattened so that a player looking up or down still gives a direction along the ground.
    direction.y = 0.0f;
    const sWalkCharControl& input = player->GetControl();
    const bool combo = input.Walk == 0.0f && EnemyNameContains(EnemyChannel0(player), "Combo");
    // Movement input sets how far ahead to search. Walk 0.5 alone gives 0.25, full input on both
    // axes gives 2 and is cut to 1, and standing still gives 0.4. A combo without forward input
    // counts as full.
    float u = input.Walk * input.Walk + input.Str * input.Str;
    if (combo || u > 1.0f)
        u = 1.0f;
    else if (u < 0.1f)
        u = 0.4f;
    const V3D at = EnemyEntityPosition(player);
    const float maxDistance = GetEnemyParam("AppearMaxDist");
    const bool zonesOnly = int(GetEnemyParam("AppearOnlyInConvexTriggers")) == 1;
    const bool checkAppear = int(GetEnemyParam("CheckCollisionsToAppear")) == 1;
    const unsigned mask = AIEntityMoveMask(self);
    const float foot = self->GetFloorDist();
    const float radius = AIEntitySize(self);
    // The half angles widen from 45 to 90 and then 180 degrees, so places ahead of the player are
    // tried before those behind.
    static const float kTurn[8] = {0.7853982f, 0.7853982f, 0.7853982f, 1.5707964f,
                                   1.5707964f, 1.5707964f, 3.1415927f, 3.1415927f};
    for (int round = 0; round < 8; ++round) {
        const float turn = RandRange(-kTurn[round], kTurn[round]);
        const float c = std::cos(turn), s = std::sin(turn);
        // The turned direction is kept for the next round, so turns add up: after two rounds it
        // can be 90 degrees off the player's facing.
        direction = V3D(direction.x * c + direction.z * s, 0.0f, -direction.x * s + direction.z * c);
        const float length = std::sqrt(direction.x * direction.x + direction.z * direction.z);
        const V3D unit = length > 0.0f ? direction * (1.0f / length) : V3D(0.0f, 0.0f, -1.0f);
        for (int attempt = 0; attempt < 5; ++attempt) {
            // With AppearMaxDist 1500, u at 0.4 and a draw of 0.5 this is (500 + 500) * 0.4 + 100
            // = 500. At full input the range is 600 to 1600.
            const float distance = (500.0f + Fraction() * (maxDistance - 500.0f)) * u + 100.0f;
            V3D point;
            if (!AIProbeFloor(mask, at + unit * distance, &point, foot, 5000.0f))
                continue;
            const bool level = std::fabs(point.y - at.y) < 300.0f;
            bool accepted;
            // Zones take precedence over the other two rules and do not ask for a similar height.
            if (zonesOnly)
                accepted = IsInZombieZone(point);
            else if (checkAppear)
                // The point is free and the way to it from the player clear (asked
                // the other way round, the player's own body would always
                // block the end of the way).
                accepted = AIIsPointReachable(self, point, &at) && OnScreen(point) && level;
            else
                accepted = level && !AIIsPointOccupied(self, &point, 0.0f, nullptr, nullptr) &&
                           !AILineCheckBothWaysForEntity(self, point, point, radius, true, nullptr);
            if (accepted) {
                // Written on success alone, so a failed search of all 40 attempts leaves the
                // previous point in place.
                risingPoint = point;
                return true;
            }
        }
    }
    return false;
}

void cAIZombie::FacePlayer() {
    cWalkCharEntity* self = GetWalkChar();
    cEntity* player = GetPlayerEntity();
    if (!self || !player)
        return;
    const V3D d = EnemyEntityPosition(player) - EnemyEntityPosition(self);
    // Yaw 0 looks along negative z. A player straight that way gives atan2(-1, 0), about -1.57,
    // and so a yaw of about 0; one along positive x gives about -1.57.
    const float yaw = -std::atan2(d.z, d.x) - 1.57f;
    self->SetAngles(V3D(0.0f, yaw, 0.0f));
}

bool cAIZombie::IsPieceVisible(const char* node) const {
    auto* self = dynamic_cast<cObjEntity*>(GetEntity());
    // A model without the node counts as having the piece, so its attack stays available.
    if (!self || self->GetModel().FindNode(node) < 0)
        return true;
    return self->IsNodeVisibleByName(node);
}

void cAIZombie::ShowPieces() {
    cWalkCharEntity* self = GetWalkChar();
    if (!self)
        return;
    self->SetNodeVisibleByName("DC_Root", true);
    // Two coin tosses decide which of these pieces this rising has, and with them the attacks that
    // TryAttack and ChooseAttack may pick.
    self->SetNodeVisibleByName("XT_Piece_00", (Rand() & 1) != 0);
    self->SetNodeVisibleByName("XT_Piece_01", (Rand() & 1) != 0);
    self->SetNodeVisibleByName("XT_Piece_02", true);
    self->ResetBodyPieces(false);
}

void cAIZombie::Appear(bool play) {
    cWalkCharEntity* self = GetWalkChar();
    if (!self)
        return;
    // The blocker stands on risingPoint, so it has to give way before the body is put there. The
    // body stays hidden until ShowPieces, after it has been moved and turned.
    if (blocker)
        blocker->SetEntityCollisionGroup(0);
    self->SetNodeVisibleByName("DC_Root", false);
    self->SetPosition(risingPoint);
    FacePlayer();
    if (play && self->GetActCtrl())
        self->GetActCtrl()->PlayAction("Appear", true, 0.0f);
    ShowPieces();
}

void cAIZombie::OnAppear() {
    cWalkCharEntity* self = GetWalkChar();
    if (!self)
        return;
    if (blocker)
        blocker->SetEntityCollisionGroup(0);
    self->PlaceAt(risingPoint);
    FacePlayer();
    ShowPieces();
    if (self->GetActCtrl())
        self->GetActCtrl()->PlayAction("Appear", true, 0.0f);
    self->SetActive(true);
    // TryAttack wants a full second since this time, so a zombie does not strike as it rises.
    lastAttackTime = GetWorldTime();
}

bool cAIZombie::IsOffScreen() {
    const cEntity* self = GetEntity();
    if (!self)
        return true;
    V3D low, high;
    const bool box = self->GetBoundingBox(&low, &high);
    // Off screen means that the position and both corners of the bounding box miss the screen;
    // without a box the position alone decides.
    return !OnScreen(EnemyEntityPosition(self)) && !(box && (OnScreen(low) || OnScreen(high)));
}

// Plays the action and nothing more; the body stays where it is until Appear or OnAppear moves it.
void cAIZombie::PlayDisappear() {
    if (cWalkCharEntity* self = GetWalkChar())
        if (self->GetActCtrl())
            self->GetActCtrl()->PlayAction("Disappear", true, 1.0f);
}

void cAIZombie::TryAttack() {
    cWalkCharEntity* self = GetWalkChar();
    cEntity* player = GetPlayerEntity();
    if (!self || !player || !self->GetActCtrl())
        return;
    const char* running = GetChannel0Action();
    // A running attack, a hit reaction or an attack less than a second ago ends the attempt before
    // the walk test is made.
    if (EnemyNameIsOneOf(running,
                         {"Attack", "Attackb", "Attack0", "Attack1", "Attack1b", "Attack2", "Attack3", "Attack3b"}) ||
        EnemyNameContains(running, "Hit") || GetWorldTime() - lastAttackTime < 1.0f)
        return;
    if (int(GetEnemyParam("CheckCollisionsToAttack")) == 1 &&
        !CNodesWorld2D::CanWalkBetween(EnemyEntityPosition(self), EnemyEntityPosition(player), CreatureWalkTest(self),
                                       nullptr))
        return;
    const int n = cAITeamList::Exists()
                      ? cAITeamList::GetInstance()->CountMembersByBehaviour("ENEMIES", "Zombie", false)
                      : 0;
    if (n == 0)
        return;
    // The draw stays below 1, so a lone zombie, with 1/n equal to 1, never plays a variant. With
    // four zombies the limit is 0.25, and about three attacks in four are variants.
    const bool variant = float(Rand() & 0x7FFF) / 32768.0f >= 1.0f / float(n);
    lastAttackTime = GetWorldTime();
    FacePlayer();
    const char* action;
    // With both pieces visible, half the attacks use the first, a quarter the second and a quarter
    // fall to the last pair, which needs no piece.
    if (IsPieceVisible("XT_Piece_00") && (Rand() & 1))
        action = variant ? "Attackb" : "Attack";
    else if (IsPieceVisible("XT_Piece_01") && (Rand() & 1))
        action = variant ? "Attack1b" : "Attack1";
    else
        action = variant ? "Attack3b" : "Attack3";
    self->GetActCtrl()->PlayAction(action, true, 1.0f);
}

// The attack choice --------------------------------------------------------------------------------------

void cAIZombie::EvaluateAttackChoice() {
    decisionPending = false;
    if (!attackMode)
        return;
    sEnemyDoActionParams* record = GetDoActionParams();
    auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15));
    if (chase && !chase->IsLineClear())
        record->action = " ";
    if (!(record->action == " "))
        return;
    if (EnemyNameIsOneOf(GetChannel0Action(), {"Attack", "Attack0", "Attack1", "Attack2", "Attack3"}))
        return;
    // Reached when the record holds no action and none of the listed attacks is running; each
    // earlier return leaves the decision lowered.
    decisionPending = true;
}

void cAIZombie::ChooseAttack() {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return;
    stChaseDoActionParams record;
    state->GetParams(&record);
    sEnemyAttackRow row;
    // Unlike TryAttack this takes no draw: the first visible piece decides, and Attack3 remains
    // when neither is visible.
    row.action = IsPieceVisible("XT_Piece_00") ? "Attack" : IsPieceVisible("XT_Piece_01") ? "Attack1" : "Attack3";
    row.maximum = 150.0f;
    row.setVertical = false;
    EnemyAttackRow(&record, row);
    EnemyApplyRecord(this, state, record);
}

// The chase ------------------------------------------------------------------------------------------

cAICharStChaseZombie::cAICharStChaseZombie(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
    : cAICharStChaseEnemy(entity, creator, params), replanTimer(RandRange(0.0f, 3.0f)) {}

bool cAICharStChaseZombie::ChaseUpdate() {
    // Without a path there is nothing to follow, and the replan timer stands still as well.
    if (m_path.empty())
        return true;
    if ((FlyingChar() || !OnLabelledLink()) && IsObjective(m_nextPoint)) {
        // The flag spaces out the event: after it is sent, the next arrival test that succeeds
        // just sets the flag again, so the event goes out at most every second time.
        if (m_firstStep && BodyGap() < m_params.fMaxDist) {
            m_firstStep = false;
            SendEventToParent(EVENT_OBJECTIVE_REACHED);
        } else {
            m_firstStep = true;
        }
    }
    replanTimer += Step();
    if (replanTimer > kReplanPeriod) {
        replanTimer = 0.0f;
        ++replans;
        // The approach mode is settled first because it decides whether a path is needed; in
        // direct mode RefreshPath is skipped. A failure of either ends this update with false.
        if (!UpdateApproachMode())
            return false;
        if (!m_directMode && !RefreshPath())
            return false;
    }
    if (m_directMode) {
        ChaseStep();
        SteerToTarget();
        KeepDistance();
    } else {
        PathStep();
        SteerAlongPath();
        WalkStep();
    }
    return true;
}

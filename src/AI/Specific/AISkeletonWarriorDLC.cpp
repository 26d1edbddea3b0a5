/*
 * Adapts the skeleton warrior to the later rules and adds the flame skeleton on top of it. The
 * warrior's overrides hand targeting to shared LaterEnemy helpers, while its two description
 * getters and CreateState have to agree, since the names the getters return are meant to select
 * the classes built there. The chase and do-action states reuse the first warrior's static rules
 * after a base test of their own. The twister's control supplies its own hit check, which can end
 * the run.
 */
#include "AI/Specific/AISkeletonWarriorDLC.h"

#include "AI/Specific/AIEnemyDLC.h"
#include "AI/Specific/AIEnemyShared.h"
#include "Actions/ActCtrl.h"
#include "Global/ParamFunctor.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cfloat>
#include <string>
#include <vector>

// The later warrior ---------------------------------------------------------------------------------------

cEntity* cAISkeletonWarriorDLC::RulesPlayer() {
    return cAIEnemyDLC::GetCurrentPlayerEntity();
}

void cAISkeletonWarriorDLC::OnChaseDoActionThink(cAIComponent* state) {
    cAISkeletonWarrior::OnChaseDoActionThink(state);
    LaterEnemyTurnChaseDoActionToPlayer(*this, state);
}

bool cAISkeletonWarriorDLC::SetAttackTargetByName(const char* name, bool requestAttack) {
    return LaterEnemySetAttackTargetByName(*this, name, requestAttack);
}

bool cAISkeletonWarriorDLC::IsChaseTargetInReach(cAIComponent* chaseState) {
    return LaterEnemyIsChaseTargetInReach(*this, chaseState);
}

// Refuses every request and leaves point unwritten, so a caller can't use it after the call.
bool cAISkeletonWarriorDLC::FindJumpTarget(V3D* point, float minDistance, float maxDistance) {
    (void)point;
    (void)minDistance;
    (void)maxDistance;
    return false;
}

// Looks the name up afresh on each call, so the result follows a changed target; an empty name or
// no world gives null.
cEntity* cAISkeletonWarriorDLC::ChaseDoActionTarget() {
    const char* name = GetDoActionParams()->target.c_str();
    cWorld* world = GetWorld();
    return world && name && *name ? world->FindEntity(name) : nullptr;
}

bool cAISkeletonWarriorDLC::CanTwister() {
    // The spin runs at the player only.
    const char* target = GetDoActionParams()->target.c_str();
    cEntity* player = RulesPlayer();
    // An empty target passes this test. A named one must match the player's name, and is refused
    // when there is no player.
    if (target && *target && (!player || !EnemyNameIs(target, player->GetName())))
        return false;
    const char* action = GetChannel0Action();
    if (EnemyNameContains(action, "Appear") || EnemyNameContains(action, "Fake"))
        return false;
    return cAISkeletonWarrior::CanTwister();
}

const char* cAISkeletonWarriorDLC::ChaseStateDesc() const {
    return cAICharStChaseSkeletonWarriorDLC::kDesc;
}

const char* cAISkeletonWarriorDLC::TwisterSteeringDesc() const {
    return cAISkeletonWarriorSteerCtrlDLC::kDesc;
}

cAIComponent* cAISkeletonWarriorDLC::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    if (desc && *desc) {
        // The description alone decides the cast, so parameters must point to the matching struct.
        // A null pointer skips both of these cases and falls through to the enemy's factory.
        if (parameters && cAICharStChaseSkeletonWarriorDLC::IsClassDesc(*desc))
            return new cAICharStChaseSkeletonWarriorDLC(GetEntity(), owner,
                                                        *static_cast<const stChaseParams*>(parameters));
        if (parameters && cAICharDoActionEntSkeletonWarriorDLC::IsClassDesc(*desc))
            return new cAICharDoActionEntSkeletonWarriorDLC(GetEntity(), owner,
                                                            *static_cast<const stDoActionParams*>(parameters));
        if (cAISkeletonWarriorSteerCtrlDLC::IsClassDesc(*desc))
            return new cAISkeletonWarriorSteerCtrlDLC(GetEntity(), owner ? owner : this);
    }
    // Goes straight to the enemy's factory, past the first warrior's CreateState.
    return cAIEnemy::CreateState(desc, parameters, owner);
}

// The flame skeleton ----------------------------------------------------------------------------------------

void cAISkeletonFlame::UpdateInArea(float dt) {
    timeInAreaState += dt;
    if (IsPlayerInMyArea())
        return;
    const char* a = GetChannel0Action();
    // These actions delay the vanishing: the area state stays as it is, so the next update tests
    // again. "Fake" in the name overrides the other three words and lets the vanishing go ahead at
    // once.
    if (!EnemyNameContains(a, "Fake") && (EnemyNameContains(a, "Twister") || EnemyNameContains(a, "StaticLoop") ||
                                          EnemyNameContains(a, "Disappear")))
        return;
    // Whatever special state runs ends before it vanishes.
    SetSpecialState(false, 0);
    if (cWalkCharEntity* w = GetWalkChar())
        w->SetGhostTime(FLT_MAX);
    PlayForced(bHasShield ? "Disappear" : "NsDisappear");
    SetAreaState(AREA_NOT_IN);
}

bool cAISkeletonFlame::CanGoCrazy(int kind) {
    // While crazy state 0 runs, only kinds -1 and 0 get as far as the warrior's own test; kind 2,
    // for example, is refused here.
    if (bIsCrazy && iCrazyState == 0 && kind != -1 && kind != 0)
        return false;
    return cAISkeletonWarriorDLC::CanGoCrazy(kind);
}

// The later chase, do-action and twister ----------------------------------------------------------------------

bool cAICharStChaseSkeletonWarriorDLC::ChaseStep() {
    // Strafing runs only when the enemy chase returns false. Side and timer go by reference, so
    // they carry over from step to step in this state.
    if (cAICharStChaseEnemyDLC::ChaseStep())
        return true;
    return cAICharStChaseSkeletonWarrior::WarriorChaseStep(this, GetControl(), strafeSide, strafeTimer,
                                                           strafePeriod);
}

bool cAICharDoActionEntSkeletonWarriorDLC::CanDoAction() {
    if (!cAICharDoActionEnt::CanDoAction())
        return false;
    // The path test is passed as a callable, so its traces are made only if the rules reach it.
    return cAICharDoActionEntSkeletonWarrior::WarriorRules(Enemy(), dynamic_cast<cWalkCharEntity*>(GetEntity()),
                                                           m_params, [this] { return IsAttackPathBlocked(); });
}

void cAISkeletonWarriorSteerCtrlDLC::HitCheck() {
    cEntity* self = GetMovedEntity();
    cWorld* world = GetWorld();
    if (!self || !world || !Warrior() || Ended())
        return;
    class cWalkChars : public IParamFunctor<cEntity*> {
    public:
        void Call(cEntity* e) override {
            if (e && e->IsTypeHash(EntityType::WalkChar))
                found.push_back(e);
        }
        std::vector<cEntity*> found;
    } walk;
    V3D at;
    self->GetPosition(&at);
    // The query only collects; the script calls come after it, outside the walk over the world's
    // entities.
    world->ForEntitiesInSphere(0x10, at, 300.0f, nullptr, &walk, false, 0);
    const std::string own = self->GetName();
    bool metWarrior = false;
    for (cEntity* e : walk.found) {
        if (own == e->GetName())
            continue;
        SkeletonWarriorTwisterHit(own.c_str(), e->GetName());
        metWarrior = metWarrior || IsSkeletonWarriorEntity(e);
    }
    // Ending waits until the loop is over, so every character found is reported. With a warrior
    // and one other in range, both get the hit and then the run ends; without a warrior it goes
    // on.
    if (metWarrior)
        End();
}

/*
 * Flies a fairy that picks an enemy, flies to it, wears it down or strikes it, and returns to its
 * owner. cAIFairy is the side that scripts and other AIs talk to; it creates its steering control
 * on demand and passes orders on to it. The control runs a state machine: ComputeForce picks the
 * steering force and changes state, and UpdateMotion turns the velocity into movement and view
 * angles. The target is held as an entity name and looked up in the world at each use. Enemies and
 * the player's record list their fairies, so a fairy that leaves has to be removed there.
 */
#include "AI/Specific/AIFairy.h"
#include "AI/Specific/AIEnemyShared.h"

#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIState.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/TriggerArea.h"
#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIFairyFriend.h"
#include "AI/Specific/AIKestrel.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActCtrl.h"
#include "Global/Math/Random.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

float Uniform(float low, float high) { return low + (high - low) * float(Rand() & 0x7FFF) / 32767.0f; }

float FairyParam(const char* name) {
    const cAIBehavParamManager* params = cAIBehavParamManager::GetInstance();
    return params ? params->GetFloat("Fairy", name) : 0.0f;
}

V3D PositionOf(const cEntity* e) {
    V3D at;
    if (e)
        e->GetPosition(&at);
    return at;
}

// Contact distance around a body: twice its radius but at least 200. A radius of 80 gives 160 and
// so 200, a radius of 150 gives 300. Null, or an entity that is not a cWithLifeEntity, counts as
// radius 0 and gets 200 too.
float BodyRange(const cEntity* e) {
    const cWithLifeEntity* w = dynamic_cast<const cWithLifeEntity*>(e);
    const float r = 2.0f * (w ? w->GetRadius() : 0.0f);
    return r > 200.0f ? r : 200.0f;
}

int GroupOf(const cEntity* e) { return e ? e->GetGroupIndex() : 0; }

// The entity count the target test asks to be 0: nothing an entity keeps counts yet.
int KeptCount(const cEntity* e) {
    (void)e;
    return 0;
}


// A walking character moves by its own controls, not by its velocity: a
// fairy (which ignores collision) is carried along it here.
void SetEntityVelocity(cEntity* e, cObjEntity* obj, const V3D& v, float step) {
    if (obj)
        obj->SetVelocity(v);
    if (e && e->IsTypeHash(EntityType::WalkChar))
        e->SetPosition(PositionOf(e) + v * step);
}

} // namespace

// cAIFairy ----------------------------------------------------------------------------------------

cAIFairy::cAIFairy(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAICharSpec(entity, creator, behaviourName) {
    if (entity) {
        bool on = true;
        entity->AccessBool("bIgnoreCollision", &on, true);
        // Group 2 keeps the fairy out of the target search, since Rate turns down every entity
        // outside group 0.
        entity->SetGroupIndex(2);
    }
    // Stays disabled until Bind enables it. The steering control is not made here, because Bind
    // reads the AI back from the entity and CreateAIFor attaches this object after it is
    // constructed.
    SetEnable(false);
}

cAIFairy::~cAIFairy() {
    // A fairy deleted behind the record's back leaves its lists, so neither calls it again.
    const cWorld* world = GetWorld();
    // While the world is clearing the target is not looked up, as that search goes by name through
    // the world's entities. The player's record below is told in both cases.
    if (!(world && world->IsClearing()))
        if (auto* steering = static_cast<cAIFairySteerCtrl*>(m_steering.Get()))
            if (cAIEnemy* enemy = steering->TargetAI())
                enemy->RemoveFairy(this);
    if (cAIKestrel* record = PlayerAIRecord())
        record->RemoveFairy(this);
}

cEntity* cAIFairy::GetOwner() const { return static_cast<cEntity*>(m_owner.Get()); }

void cAIFairy::SetOwner(cEntity* owner) { m_owner = owner; }

cEntity* cAIFairy::GetTargetEntity() const {
    auto* steering = static_cast<cAIFairySteerCtrl*>(m_steering.Get());
    return steering ? steering->TargetEntity() : nullptr;
}

// Empties both copies of the name, here and in the control. The enemy is not told: a caller that
// wants the fairy off the enemy's list has to remove it first, while the name still leads there.
void cAIFairy::ClearTarget() {
    const cWorld* world = GetWorld();
    if (world && world->IsClearing())
        return;
    targetName = "";
    if (auto* steering = static_cast<cAIFairySteerCtrl*>(m_steering.Get()))
        steering->targetName = "";
}

cAIFairySteerCtrl* cAIFairy::Steering() {
    if (!m_steering.Get())
        CreateSteeringControl();
    return static_cast<cAIFairySteerCtrl*>(m_steering.Get());
}

void cAIFairy::CreateSteeringControl() {
    const char* desc = "FAIRY STEERING CONTROL CHAR";
    auto* made = dynamic_cast<cAIFairySteerCtrl*>(RequestComponent(&desc, nullptr));
    if (!made)
        return;
    // Stored before Bind, whose script hooks may come back to Steering(); with the field still
    // empty that would build a second control.
    m_steering = made;
    made->Bind();
    cAIStateController* states = GetStateController();
    if (!states || !states->ChangeState(made)) {
        m_steering.Reset();
        delete made;
    }
}

bool cAIFairy::OnActivate() {
    const bool result = cAICharSpec::OnActivate();
    if (!m_steering.Get())
        CreateSteeringControl();
    return result;
}

cAIComponent* cAIFairy::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    if (desc && *desc && AIDescEquals(*desc, "FAIRY STEERING CONTROL CHAR"))
        return new cAIFairySteerCtrl(GetEntity(), owner ? owner : this);
    return cAICharSpec::CreateState(desc, parameters, owner);
}

float cAIFairy::GetEnergy() {
    cAIFairySteerCtrl* s = Steering();
    return s ? s->energy : 0.0f;
}

void cAIFairy::SetEnergy(float value) {
    if (cAIFairySteerCtrl* s = Steering())
        s->energy = value;
}

// Switching back to normal is free; switching to light charges the script's light power by
// "LightConsume". An inactive or ownerless fairy does neither, so no power is taken for a switch
// that would not happen: SwitchToLightMagic itself also needs an owner.
void cAIFairy::ConsumeLightPower(bool light) {
    const cEntity* e = GetEntity();
    cAIFairySteerCtrl* s = Steering();
    if (!e || !e->IsActive() || !GetOwner() || !s)
        return;
    if (!light) {
        s->SwitchToNormal();
        return;
    }
    s->SwitchToLightMagic();
    cPy_Function fn;
    if (fn.SetFunc("LightPower.Consume")) {
        fn.PushString("Kestrel");
        fn.PushFloat(FairyParam("LightConsume"));
        fn.Call(true);
    }
}

void cAIFairy::DestroyFairy() {
    if (cAIFairySteerCtrl* s = Steering())
        s->DestroyFairy();
}

void cAIFairy::Launch() {
    if (cAIFairySteerCtrl* s = Steering())
        s->Launch();
}

void cAIFairy::ForceReturn() {
    if (cAIFairySteerCtrl* s = Steering())
        s->ForceReturn();
}

bool cAIFairy::AccessFloat(const char* name, double* value, bool set) {
    if (EnemyNameIs(name, "SteeringSpeed") || EnemyNameIs(name, "SteeringMass") ||
        EnemyNameIs(name, "SteeringRadius")) {
        cAIFairySteerCtrl* s = Steering();
        return s && s->AccessFloat(name, value, set);
    }
    if (EnemyNameIs(name, "MaxActionDist")) {
        if (set)
            maxActionDist = float(*value);
        else
            *value = maxActionDist;
        return true;
    }
    if (EnemyNameIs(name, "Energy")) {
        if (set)
            SetEnergy(float(*value));
        else
            *value = GetEnergy();
        return true;
    }
    return cAICharSpec::AccessFloat(name, value, set);
}

bool cAIFairy::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    const bool target = EnemyNameIs(name, "oTarget");
    if (!target && !EnemyNameIs(name, "oOwner"))
        return cAICharSpec::AccessObject(name, value, set);
    if (!set) {
        *value = target ? GetTargetEntity() : GetOwner();
        return true;
    }
    cEntity* e = *value ? dynamic_cast<cEntity*>(*value) : nullptr;
    if (*value && !e)
        return false;
    if (!target) {
        SetOwner(e);
        return true;
    }
    cAIFairySteerCtrl* s = Steering();
    if (s)
        s->targetName = e ? e->GetName() : "";
    targetName = e ? e->GetName() : "";
    return true;
}

// cAIFairySteerCtrl -------------------------------------------------------------------------------

cAIFairySteerCtrl::cAIFairySteerCtrl(cEntity* entity, cAIComponent* creator)
    : cAISteeringControl(entity, creator), energy(FairyParam("Energy")) {}

V3D cAIFairySteerCtrl::Position() const { return PositionOf(GetMovedEntity()); }

cEntity* cAIFairySteerCtrl::Owner() const { return fairy ? fairy->GetOwner() : nullptr; }

cEntity* cAIFairySteerCtrl::TargetEntity() const {
    const cWorld* world = GetWorld();
    const char* name = targetName.c_str();
    return world && name && *name ? world->FindEntity(name) : nullptr;
}

cAIEnemy* cAIFairySteerCtrl::TargetAI() const {
    cEntity* e = TargetEntity();
    return e ? dynamic_cast<cAIEnemy*>(e->GetAIChar()) : nullptr;
}

void cAIFairySteerCtrl::CallHook(const char* function, const char* second, const float* number) const {
    cPy_Function fn;
    if (!fn.SetFunc(function))
        return;
    const cEntity* e = GetMovedEntity();
    fn.PushString(e ? e->GetName() : "");
    if (second)
        fn.PushString(second);
    if (number)
        fn.PushFloat(*number);
    fn.Call(true);
}

// Links control and fairy through the entity, so the AI has to be attached by then. A fairy with
// an owner is just enabled. One without hunts at once: the state is forced to approach after the
// search, and if that found no target, ComputeForce searches again.
void cAIFairySteerCtrl::Bind() {
    maxSpeed = 800.0f;
    radius = 200.0f;
    mass = 0.3f;
    cEntity* e = GetMovedEntity();
    fairy = e ? dynamic_cast<cAIFairy*>(e->GetAIChar()) : nullptr;
    if (!fairy)
        return;
    fairy->SetEnable(true);
    if (fairy->GetOwner())
        return;
    SwitchToNormal();
    ChooseTarget(true);
    stateTimer = 0.0f;
    state = ST_APPROACH;
}

// Mode 0 is the normal fairy, mode 1 the light magic one, which goes by the enemy's berserk flags.
// No enemy gives false, so UpdateMotion carries on for a fairy without a target.
bool cAIFairySteerCtrl::IsInvulnerableForMode(const cAIEnemy* enemy) const {
    return enemy && (mode == 0 ? enemy->bInvulnerableToFairy : enemy->bInvulnerableToBerserkFairy);
}

void cAIFairySteerCtrl::Launch() {
    // Zero starts the two seconds at the rally point that ApproachLight grants after a launch. The
    // point lies 200 above the owner and up to 200 to either side along x and z.
    rallyTime = 0.0f;
    if (cEntity* owner = Owner())
        rallyPoint = PositionOf(owner) + V3D(Uniform(-200.0f, 200.0f), 200.0f, Uniform(-200.0f, 200.0f));
    if (!cAICharSpec::GetPlayerEntity())
        return;
    if (cAIEnemy* t = TargetAI())
        t->RemoveFairy(fairy);
    ChooseTarget(true);
    if (mode == 0)
        SwitchToNormal();
    else
        SwitchToLightMagic();
    if (cEntity* e = GetMovedEntity())
        e->SetActive(true);
    // Overrides the return or fright that ChooseTarget may have set, so a launched fairy without a
    // target hops around its owner first. The timer has to be exactly 0, which is how Wander knows
    // to pick a point.
    if (!TargetEntity()) {
        state = ST_WANDER;
        stateTimer = 0.0f;
    }
}

void cAIFairySteerCtrl::ForceReturn() {
    if (cAIEnemy* t = TargetAI()) {
        t->RemoveFairy(fairy);
        EndFairyAttack();
    }
    targetName = "";
    state = ST_RETURN;
    stateTimer = 0.0f;
}

void cAIFairySteerCtrl::SwitchToLightMagic() {
    if (!Owner())
        return;
    if (TargetEntity())
        ChooseTarget(true);
    mode = 1;
    CallHook("Fairy.OnSwitchToLightMagic");
}

void cAIFairySteerCtrl::SwitchToNormal() {
    mode = 0;
    if (TargetEntity())
        ChooseTarget(true);
    CallHook("Fairy.OnSwitchToNormal");
}

void cAIFairySteerCtrl::PlaceAtOwner() {
    cEntity* owner = Owner();
    cEntity* e = GetMovedEntity();
    if (owner && e)
        e->SetPosition(PositionOf(owner));
}

// Takes the fairy off the enemy's and the owner's lists, then runs the hook, which is given the
// fairy's name, and deletes the entity last.
void cAIFairySteerCtrl::DestroyFairy() {
    if (cAIEnemy* t = TargetAI()) {
        t->RemoveFairy(fairy);
        t->RelaxOrCrazy(0);
    }
    cEntity* owner = Owner();
    if (cAIKestrel* record = owner ? dynamic_cast<cAIKestrel*>(owner->GetAIChar()) : nullptr)
        record->RemoveFairy(fairy);
    CallHook("Fairy.OnFairyDelete");
    if (cEntity* e = GetMovedEntity())
        e->Delete();
}

// What stays the same over one search: the player, its area and the crazy
// limit of the behaviour last asked (a parameter lookup costs four hashings).
struct cAIFairySteerCtrl::sRateContext {
    cEntity* player = nullptr;
    const cTriggerAreaEntity* playerArea = nullptr;
    bool anyArea = false;
    bool areaKnown = false;
    const cAIBehaviour* behaviour = nullptr;
    float crazyLimit = 0.0f;
    bool limitKnown = false;
};

int cAIFairySteerCtrl::RateTarget(cAIEnemy* enemy) const {
    sRateContext context;
    context.player = cAICharSpec::GetPlayerEntity();
    return Rate(enemy, &context);
}

// Rates an enemy for the current mode. Ignored and invulnerable are reported ahead of inactive,
// disabled or crazy, so an enemy that is both invulnerable and crazy rates invulnerable. An enemy
// in another trigger area than the player's is out before any flag is read; two positions outside
// all areas count as the same area.
int cAIFairySteerCtrl::Rate(cAIEnemy* enemy, sRateContext* context) const {
    cEntity* e = enemy ? enemy->GetEntity() : nullptr;
    cEntity* player = context->player;
    if (!e || GroupOf(e) != 0 || !player || KeptCount(e) != 0)
        return RATE_NONE;
    if (!context->areaKnown) {
        context->anyArea = GetFirstTriggerArea() != nullptr;
        context->playerArea = context->anyArea ? FindTriggerAreaAt(PositionOf(player)) : nullptr;
        context->areaKnown = true;
    }
    // Without any area both answers are "outside": no position is needed.
    if (context->anyArea && FindTriggerAreaAt(PositionOf(e)) != context->playerArea)
        return RATE_NONE;
    if (mode == 0) {
        if (enemy->bIgnoredByFairy)
            return RATE_IGNORED;
        if (enemy->bInvulnerableToFairy)
            return RATE_INVULNERABLE;
        if (!e->IsActive() || !enemy->IsEnabled() || enemy->bIsCrazy)
            return RATE_NONE;
        if (!context->limitKnown || context->behaviour != enemy->GetBehaviour()) {
            context->behaviour = enemy->GetBehaviour();
            context->crazyLimit = enemy->GetEnemyParam("TimeToSetCrazyByFairy");
            context->limitKnown = true;
        }
        if (!(enemy->fairyPoints < context->crazyLimit))
            return RATE_NONE;
        return RATE_ELIGIBLE;
    }
    if (enemy->bIgnoredByBerserkFairy)
        return RATE_IGNORED;
    if (enemy->bInvulnerableToBerserkFairy)
        return RATE_INVULNERABLE;
    if (!e->IsActive() || !enemy->IsEnabled())
        return RATE_NONE;
    return RATE_ELIGIBLE;
}

cAIEnemy* cAIFairySteerCtrl::FindBestTarget(bool allowBusy, int* status) const {
    *status = RATE_NONE;
    if (!cAITeamList::Exists())
        return nullptr;
    std::vector<cAIInfoMemberTeam*> members;
    members.reserve(64);
    cAITeamList::GetInstance()->GetMetaTeamMembers("ENEMIES", &members);
    const V3D self = Position();
    const float maxDist = fairy ? fairy->maxActionDist : 5000.0f;
    cAIAttackParamsTable* weights = cAIAttackParamsTable::GetInstance();
    sRateContext context;
    context.player = cAICharSpec::GetPlayerEntity();
    cAIEnemy* best = nullptr;
    float bestScore = 0.0f;
    for (cAIInfoMemberTeam* m : members) {
        cEntity* e = m ? m->GetEntity() : nullptr;
        if (!e || !e->IsActive())
            continue;
        cAIEnemy* enemy = dynamic_cast<cAIEnemy*>(e->GetAIChar());
        if (!enemy) {
            *status = RATE_NONE;
            continue;
        }
        *status = Rate(enemy, &context);
        // Without allowBusy an enemy that already has a fairy on it is passed over, which spreads
        // several fairies over several enemies.
        if (*status == RATE_ELIGIBLE && !allowBusy && !enemy->fairies.empty())
            *status = RATE_NONE;
        if (*status != RATE_ELIGIBLE)
            continue;
        const float d = (PositionOf(e) - self).Length();
        // Near enemies and heavier weights win. With maxDist 5000, distance 1000 and weight 2
        // score 5 + 2 = 7, beating distance 2500 and weight 4 with 2 + 4 = 6. Past maxDist the
        // -1000 sinks the score below 0 unless the weight exceeds 1000. On a tie the enemy met
        // first stays.
        const float score = (d > maxDist ? -1000.0f : maxDist / d) + float(weights ? weights->GetWeight(enemy) : -1);
        if (score > 0.0f && (!best || score > bestScore)) {
            best = enemy;
            bestScore = score;
        }
    }
    if (!best && *status == RATE_INVULNERABLE)
        return nullptr;
    return best;
}

// Gives up the old target, then searches among enemies without a fairy and, failing that, among
// all eligible ones. A fright ends the search early. Otherwise goHomeIfNone false leaves the state
// alone when nothing is found, which lets Wander search at every step without being sent home.
void cAIFairySteerCtrl::ChooseTarget(bool goHomeIfNone) {
    // The fairy leaves its enemy before the search; otherwise that enemy would count as busy
    // because of this very fairy and be passed over in the first search.
    if (cAIEnemy* t = TargetAI())
        t->RemoveFairy(fairy);
    targetName = "";
    int status = RATE_NONE;
    cAIEnemy* t = FindBestTarget(false, &status);
    if (!t && status == RATE_INVULNERABLE) {
        hover = false;
        frightenedTime = 0.0f;
        lastScreamTime = 0.0f;
        stateTimer = 0.0f;
        state = ST_FRIGHTENED;
        return;
    }
    if (!t)
        t = FindBestTarget(true, &status);
    if (!t) {
        if (goHomeIfNone) {
            stateTimer = 0.0f;
            state = ST_RETURN;
            CallHook("Fairy.OnEndFairyAttack");
        }
        return;
    }
    if (IsInvulnerableForMode(t))
        return;
    targetName = t->GetEntity()->GetName();
    t->AddFairy(fairy);
    state = ST_APPROACH;
    stateTimer = 0.0f;
}

void cAIFairySteerCtrl::StartFairyAttack() {
    cAIEnemy* t = TargetAI();
    if (mode != 0 || !t)
        return;
    t->FairyAttack(0);
    CallHook("Fairy.OnStartFairyAttack");
}

void cAIFairySteerCtrl::EndFairyAttack() {
    if (cAIEnemy* t = TargetAI()) {
        t->RemoveFairy(fairy);
        if (mode == 0)
            t->RelaxOrCrazy(0);
    }
    CallHook("Fairy.OnEndFairyAttack");
}

void cAIFairySteerCtrl::PerformDamage() {
    cEntity* e = TargetEntity();
    if (!e || !e->GetAIChar() || AIEntityLife(e) <= 0 || AIEntityHasSynced(e))
        return;
    CallHook("Fairy.PerformDamage", e->GetName());
    if (energy <= 0.0f) {
        if (cAIEnemy* t = TargetAI())
            t->RemoveFairy(fairy);
        DestroyFairy();
    }
}

void cAIFairySteerCtrl::FrightenedEffects() {
    const float now = GetWorldTime();
    if (now - lastScreamTime > 4.0f) {
        lastScreamTime = now;
        const float number = float(fairy ? fairy->index : 0);
        CallHook("Fairy.PlayScreamSound", nullptr, &number);
    }
    if (!frightenedEffect) {
        frightenedEffect = true;
        CallHook("Fairy.FXFrightened");
    }
}

void cAIFairySteerCtrl::PickHoverPoint(float low, float high, float height) {
    static const float signs[4][2] = {{1, 1}, {-1, -1}, {-1, 1}, {1, -1}};
    // The signs choose one of four corners around the owner, so the point keeps at least low away
    // on both axes. Wander with index 2 asks for 250 to 350 and a height of 140 (2 * 20 + 100).
    const float a = Uniform(low, high), b = Uniform(low, high);
    const int k = Rand() % 4;
    hoverPoint = PositionOf(Owner()) + V3D(signs[k][0] * a, height, signs[k][1] * b);
}

V3D cAIFairySteerCtrl::ComputeForce(float step) {
    switch (state) {
    case ST_APPROACH:
    case ST_ATTACK: {
        // The approach and attack methods use the target and its AI without further null tests, so
        // both are settled here.
        if (!TargetEntity() || !TargetAI()) {
            ChooseTarget(true);
            return V3D();
        }
        if (state == ST_APPROACH)
            return mode == 0 ? ApproachNormal(step) : ApproachLight(step);
        return mode == 0 ? AttackNormal(step) : AttackLight();
    }
    case ST_RETURN:
        return Return();
    case ST_WANDER:
        return Wander(step);
    case ST_FRIGHTENED:
        return Frightened(step);
    default:
        return V3D();
    }
}

V3D cAIFairySteerCtrl::ApproachNormal(float step) {
    (void)step;
    maxSpeed = 900.0f;
    mass = 0.3f;
    cAIEnemy* t = TargetAI();
    cEntity* e = TargetEntity();
    if (t->bIsCrazy || !(t->fairyPoints < t->GetEnemyParam("TimeToSetCrazyByFairy"))) {
        ChooseTarget(true);
        return V3D();
    }
    const cAISteeringHelper* h = GetSteeringHelper();
    const V3D at = PositionOf(e);
    V3D force = h->SteerSeek(*this, at);
    if (cEntity* owner = Owner())
        if ((PositionOf(owner) - Position()).Length() < 200.0f)
            force.y += Uniform(500.0f, 1000.0f);
    force = force + h->RandomV3DInRange(500.0f);
    if ((at - Position()).Length() < BodyRange(e)) {
        if (!t->bInvulnerableToFairy)
            StartFairyAttack();
        state = ST_ATTACK;
        stateTimer = 0.0f;
    }
    return force;
}

V3D cAIFairySteerCtrl::AttackNormal(float step) {
    maxSpeed = 800.0f;
    mass = 0.3f;
    cAIEnemy* t = TargetAI();
    cEntity* e = TargetEntity();
    // RATE_NONE alone ends the attack here; an enemy that has turned invulnerable is dealt with in
    // UpdateMotion. If enemy and player stand in different areas, EndFairyAttack runs before the
    // new search, so the enemy is relaxed too.
    if (RateTarget(t) == RATE_NONE) {
        cEntity* player = cAICharSpec::GetPlayerEntity();
        if (player && FindTriggerAreaAt(PositionOf(e)) != FindTriggerAreaAt(PositionOf(player)))
            EndFairyAttack();
        ChooseTarget(true);
        return V3D();
    }
    const V3D at = PositionOf(e);
    if ((at - Position()).Length() < BodyRange(e)) {
        if (t->bIsCrazy) {
            EndFairyAttack();
            ChooseTarget(true);
            return V3D();
        }
        if (AIEntityHasSynced(e))
            return V3D();
        // Points grow by the contact time of each fairy: with a limit of 3, one fairy needs a
        // total step time of 3 and two together 1.5 each. The fairy pays the same time from its
        // energy, unless it has no owner, when the attack costs it nothing.
        t->fairyPoints += step;
        if (Owner())
            energy -= step;
        if (energy <= 0.0f) {
            EndFairyAttack();
            DestroyFairy();
            return V3D();
        }
        const float limit = t->GetEnemyParam("TimeToSetCrazyByFairy");
        if (!(limit > t->fairyPoints)) {
            // The attack ends first, because EndFairyAttack calls RelaxOrCrazy; in the other order
            // that call would come on top of the special state just started.
            EndFairyAttack();
            t->StartSpecialStateFor(t->GetEnemyParam("TimeCrazyByFairy"), 1);
            ChooseTarget(true);
            return V3D();
        }
    }
    const cAISteeringHelper* h = GetSteeringHelper();
    V3D force = h->SteerSeek(*this, at + V3D(0.0f, 200.0f, 0.0f)) + h->SteerCircleRight(*this, at);
    force.y += Uniform(-1500.0f, 1500.0f);
    return force;
}

V3D cAIFairySteerCtrl::ApproachLight(float step) {
    mass = 0.1f;
    rallyTime += step;
    cAIEnemy* t = TargetAI();
    cEntity* e = TargetEntity();
    const cAISteeringHelper* h = GetSteeringHelper();
    const V3D at = PositionOf(e);
    // rallyTime is reset by Launch, so the gathering happens once per launch and later dives skip
    // it. Within 30 of the point the fairy all but stops, yet still steers at the target: its view
    // angles follow its velocity, so it turns to face the enemy.
    if (rallyTime < 2.0f) {
        maxSpeed = 1000.0f;
        V3D force = h->SteerSeek(*this, rallyPoint);
        if ((rallyPoint - Position()).Length() < 30.0f) {
            maxSpeed = 1.0f;
            force = h->SteerSeek(*this, at);
        }
        return force;
    }
    maxSpeed = 1700.0f;
    V3D force = h->SteerSeek(*this, at);
    const float r = t->bInvulnerableToBerserkFairy ? BodyRange(e) : 100.0f;
    if ((at - Position()).Length() < r) {
        if (!t->bInvulnerableToBerserkFairy) {
            PerformDamage();
            stateTimer = 0.0f;
            state = ST_ATTACK;
        }
    } else {
        force = force + h->RandomV3DInRange(500.0f);
    }
    return force;
}

V3D cAIFairySteerCtrl::AttackLight() {
    maxSpeed = 1000.0f;
    mass = 0.3f;
    cEntity* e = TargetEntity();
    const V3D at = PositionOf(e);
    const float r = BodyRange(e);
    const V3D d = at - Position();
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    const cAISteeringHelper* h = GetSteeringHelper();
    // With a BodyRange of 200 the fairy swerves around the enemy below 200, climbs away between
    // 200 and 400, and from 400 goes back to approach for another dive. The distance is flat, so
    // height gained does not count.
    if (flat < r)
        return h->SteerFlee(*this, at - V3D(0.0f, 100.0f, 0.0f)) + h->SteerCircleLeft(*this, at);
    if (flat < 2.0f * r) {
        V3D force = h->SteerFlee(*this, at);
        force.y += 1000.0f;
        return force;
    }
    stateTimer = 0.0f;
    state = ST_APPROACH;
    return V3D();
}

V3D cAIFairySteerCtrl::Return() {
    // A fairy that has spent some of its energy does not come home: it is deleted at the first
    // step of its return. One with full energy flies on to the owner.
    if (energy < FairyParam("Energy")) {
        if (cAIEnemy* t = TargetAI())
            t->RemoveFairy(fairy);
        DestroyFairy();
        return V3D();
    }
    maxSpeed = 2000.0f;
    mass = 0.08f;
    const cAISteeringHelper* h = GetSteeringHelper();
    cEntity* owner = Owner();
    if (owner && AIEntityLife(owner) > 0) {
        const V3D home = PositionOf(owner);
        const V3D force = h->SteerSeek(*this, home) + h->RandomV3DInRange(500.0f);
        // 6400 is 80 squared. On arrival the entity is made inactive until Launch activates it
        // again, and bFairiesOut is cleared in the owner's record.
        if ((home - Position()).LengthSq() < 6400.0f) {
            state = ST_IDLE;
            stateTimer = 0.0f;
            frightenedEffect = false;
            if (auto* record = dynamic_cast<cAIKestrel*>(owner->GetAIChar()))
                record->bFairiesOut = false;
            if (cEntity* e = GetMovedEntity())
                e->SetActive(false);
        }
        return force;
    }
    ChooseTarget(true);
    if (cAIEnemy* t = TargetAI()) {
        t->RemoveFairy(fairy);
        stateTimer = 0.0f;
        state = ST_APPROACH;
        return V3D();
    }
    maxSpeed = 400.0f;
    mass = 100.0f;
    return h->SteerSeek(*this, Position());
}

V3D cAIFairySteerCtrl::Wander(float step) {
    maxSpeed = 800.0f;
    mass = 0.1f;
    const int i = fairy ? fairy->index : 0;
    if (stateTimer == 0.0f) {
        hover = false;
        PickHoverPoint(250.0f, 350.0f, float(i) * 20.0f + 100.0f);
    }
    stateTimer += step;
    if (stateTimer > 0.3f)
        hover = true;
    // Length and number of hops grow with the index, so fairies do not move in step: index 0 makes
    // one hop of about 0.4 seconds, index 2 three hops of 0.7, and from index 3 on the number
    // stays at 4.
    if (stateTimer > float(i) * 0.15f + 0.4f) {
        ++hopCount;
        stateTimer = 0.0f;
    }
    if (hopCount == (i + 1 < 4 ? i + 1 : 4)) {
        state = ST_RETURN;
        stateTimer = 0.0f;
        hopCount = 0;
    }
    // Runs after the hop count is checked, so an enemy found in the last step turns the return
    // into an approach.
    ChooseTarget(false);
    return Owner() ? GetSteeringHelper()->SteerSeek(*this, hoverPoint) : V3D();
}

V3D cAIFairySteerCtrl::Frightened(float step) {
    maxSpeed = 800.0f;
    mass = 0.1f;
    const int i = fairy ? fairy->index : 0;
    if (frightenedTime == 0.0f) {
        hover = false;
        PickHoverPoint(150.0f, 200.0f, float(i) * 20.0f + 70.0f);
    }
    const bool before = frightenedTime > 1.0f;
    frightenedTime += step;
    if (frightenedTime > 1.0f && !before) {
        hover = true;
        FrightenedEffects();
    }
    if (frightenedTime > 1.4f) {
        state = ST_RETURN;
        stateTimer = 0.0f;
    }
    return GetSteeringHelper()->SteerSeek(*this, hoverPoint);
}

void cAIFairySteerCtrl::UpdateMotion(float step) {
    // An enemy can become invulnerable, or the mode can change, after the target was chosen. This
    // step then sets no new movement while another target is sought.
    if (IsInvulnerableForMode(TargetAI())) {
        ChooseTarget(true);
        return;
    }
    cEntity* e = GetMovedEntity();
    auto* obj = e && e->IsTypeHash(EntityType::Obj) ? static_cast<cObjEntity*>(e) : nullptr;
    if (state == ST_IDLE) {
        if (obj)
            obj->SetVelocity(V3D());
        return;
    }
    V3D v = velocity;
    if (state == ST_WANDER || state == ST_FRIGHTENED) {
        // 8 radians a second make a bob of about 0.79 seconds. Hovering replaces the velocity by
        // the bob alone, with a peak of 100; in flight a peak of 300 is added to the vertical
        // speed.
        bobPhase += step * 8.0f;
        if (bobPhase > 6.2832f)
            bobPhase -= 6.2832f;
        if (hover) {
            SetEntityVelocity(e, obj, V3D(0.0f, std::sin(bobPhase) * 100.0f, 0.0f), step);
            return;
        }
        v.y += std::sin(bobPhase) * 300.0f;
    }
    SetEntityVelocity(e, obj, v, step);
    // The heading comes from velocity, not from v, so the bob does not make the fairy nod.
    const V3D h = velocity.Normalized();
    // Brings an angle into the range above -pi up to pi: flight along -x gives a yaw of -3.14 -
    // 1.57 = -4.71, which becomes 1.57.
    auto wrap = [](float a) {
        while (a > 3.14159265f)
            a -= 6.2831853f;
        while (a <= -3.14159265f)
            a += 6.2831853f;
        return a;
    };
    const V3D angles(wrap(-std::atan2(-h.y, std::sqrt(h.x * h.x + h.z * h.z))), wrap(-std::atan2(h.z, h.x) - 1.57f),
                     0.0f);
    if (obj)
        obj->SetAngles(angles);
    if (e && e->IsTypeHash(EntityType::WalkChar))
        static_cast<cWalkCharEntity*>(e)->SetViewAng(angles);
}

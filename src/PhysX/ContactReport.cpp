// Contacts between rigid bodies turned into game events.
//
// The SDK reports each new touch during the fetch; the report only queues:
// a pair of bodies (or one body and the level) fast enough for the heavier
// body's minimum impact speed, and a push of a dynamic body away from the
// player's kinematic ragdoll parts. Right after the fetch the queue breaks
// bodies destroyable on contact and hands the rest to the first body's
// collision handler. The contact modification lets kinematic bodies touch
// the level collision and nothing else.
#include "Actions/ActCtrl.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/PhysicsScene.h"
#include "PhysX/RagdollContainer.h"
#include "PhysX/RigidBody.h"
#include "World/World.h"

#include "Global/Gvar/Gvar.h"

#include <cmath>

namespace {

float GvarFloat(const char* name, float fallback) {
    cGvar* var = FindGvar(name);
    double v = fallback;
    if (var)
        var->AccessFloat("Value", &v, false);
    return float(v);
}

cPxBodyPhysics* BodyOfActor(cWorld* world, NxActor* actor) {
    const char* name = actor ? static_cast<const char*>(actor->userData) : nullptr;
    if (!name || !*name)
        return nullptr;
    cEntity* e = world->FindEntity(name);
    return (e && e->IsTypeHash(EntityType::PxBodyPhysics)) ? static_cast<cPxBodyPhysics*>(e) : nullptr;
}

// The first player in slot order, or none.
cEntity* FirstPlayer(cWorld* world) {
    for (int i = 0; i < 4; ++i)
        if (cEntity* player = world->GetPlayer(i))
            return player;
    return nullptr;
}

// A dynamic body touched by one of the player's own kinematic ragdoll parts
// is pushed away from the player, level.
void PushAwayFromPlayer(cWorld* world, cPxBodyPhysics* a, cPxBodyPhysics* b) {
    cEntity* player = FirstPlayer(world);
    cActCtrl* ctrl = player ? GetEntityActCtrl(player) : nullptr;
    cPhysicsScene* scene = world->GetPhysicsScene();
    if (!ctrl || !scene)
        return;
    cPxBodyPhysics* kinematic = a->IsKinematic() ? a : b;
    cPxBodyPhysics* dynamic = kinematic == a ? b : a;
    if (!kinematic->IsKinematic() || dynamic->IsKinematic() || dynamic->IsStatic() || !kinematic->IsRagdollPart() ||
        kinematic->GetRagdoll()->GetOwner() != ctrl)
        return;
    V3D from, to;
    player->GetPosition(&from);
    dynamic->GetPosition(&to);
    V3D direction = to - from;
    direction.y = 0.0f;
    const float length = direction.Length();
    // Straight above or below the player there is no level way out.
    if (!(length > 0.0f))
        return;
    scene->SetKinematicPush(dynamic, direction * (1.0f / length));
}

class ContactReport : public NxUserContactReport {
public:
    void onContactNotify(NxContactPair& pair, NxU32 events) override {
        (void)events;
        cWorld* world = GetWorld();
        if (!world)
            return;
        cPxBodyPhysics* a = pair.isDeletedActor[0] ? nullptr : BodyOfActor(world, pair.actors[0]);
        cPxBodyPhysics* b = pair.isDeletedActor[1] ? nullptr : BodyOfActor(world, pair.actors[1]);
        if (a == b)
            return;
        if (a && b)
            PushAwayFromPlayer(world, a, b);
        V3D point;
        NxContactStreamIterator it(pair.stream);
        if (it.goNextPair() && it.goNextPatch() && it.goNextPoint()) {
            const NxVec3& p = it.getPoint();
            point = V3D(p.x, p.y, p.z);
        }
        if (a && b) {
            const cPxBodyPhysics* heavier = b->GetMass() > a->GetMass() ? b : a;
            const float limit = heavier->GetMinImpactSpeed();
            if ((a->GetVelocity() - b->GetVelocity()).LengthSq() < limit * limit)
                return;
        } else if (a || b) {
            const cPxBodyPhysics* one = a ? a : b;
            const float limit = one->GetMinImpactSpeed();
            if (one->GetVelocity().LengthSq() < limit * limit)
                return;
        } else {
            return;
        }
        if (!a) {
            a = b;
            b = nullptr;
        }
        if (cPhysicsScene* scene = world->GetPhysicsScene())
            scene->QueueContactPair(a, b, point);
    }
};

class ContactModify : public NxUserContactModify {
public:
    bool onContactConstraint(NxU32& changeFlags, const NxShape* shape0, const NxShape* shape1, NxU32 featureIndex0,
                             NxU32 featureIndex1, NxContactCallbackData& data) override {
        (void)changeFlags, (void)featureIndex0, (void)featureIndex1, (void)data;
        if (!shape0 || !shape1)
            return false;
        NxActor* level = HasPhysicsManager() ? GetPhysicsManager()->GetLevelCollisionActor() : nullptr;
        if (!level)
            return false;
        NxActor& a0 = shape0->getActor();
        NxActor& a1 = shape1->getActor();
        if (&a0 == level)
            return a1.readBodyFlag(NX_BF_KINEMATIC);
        if (&a1 == level)
            return a0.readBodyFlag(NX_BF_KINEMATIC);
        return false;
    }
};

ContactReport g_report;
ContactModify g_modify;

// Breaks the body when it is destroyable on contact and the other one is
// kinematic or fast enough.
bool Breaks(cPxBodyPhysics* body, cPxBodyPhysics* other) {
    if (!body->IsDestroyableOnContact() || body->GetLife() <= 0)
        return false;
    const float limit = GvarFloat("MinDestroyableVel", 1000.0f);
    if (!other->IsKinematic() && other->GetVelocity().LengthSq() <= limit * limit)
        return false;
    body->SetLife(0);
    return true;
}

} // namespace

void InstallContactCallbacks(NxScene* scene) {
    if (!scene)
        return;
    scene->setUserContactReport(&g_report);
    scene->setUserContactModify(&g_modify);
}

void cPhysicsScene::QueueContactPair(cEntity* first, cEntity* second, const V3D& point) {
    if (!first || m_contactPairs.size() >= kMaxContactPairs)
        return;
    auto* a = static_cast<cPxBodyPhysics*>(first);
    auto* b = static_cast<cPxBodyPhysics*>(second);
    if (a->IsRagdollPart() && b && b->IsRagdollPart())
        return;
    if (a->IsRagdollPart() && !b && (a->GetSurfaceType() != 0 || a->GetMass() < GvarFloat("MinMassSoundColl", 5.0f)))
        return;
    m_contactPairs.push_back(sContactPair{first, second, point});
}

void cPhysicsScene::ProcessContactPairs() {
    std::vector<sContactPair> pairs;
    pairs.swap(m_contactPairs);
    for (const sContactPair& pair : pairs) {
        auto* a = static_cast<cPxBodyPhysics*>(pair.first);
        auto* b = static_cast<cPxBodyPhysics*>(pair.second);
        if (b) {
            // a kinematic body that meets a ragdoll gives the whole ragdoll a new sleep period
            if (a->IsKinematic() && !b->IsKinematic() && b->IsRagdollPart())
                b->RenewRagdollSleep();
            else if (b->IsKinematic() && !a->IsKinematic() && a->IsRagdollPart())
                a->RenewRagdollSleep();
            const bool firstBroke = Breaks(a, b);
            const bool secondBroke = Breaks(b, a);
            if (firstBroke || secondBroke)
                continue;
        }
        a->OnCollision(b, &pair.point);
    }
}

void cPhysicsScene::SetKinematicPush(cEntity* body, const V3D& direction) {
    if (m_pushBody || !body)
        return;
    m_pushBody = body;
    m_pushDirection = direction;
}

void cPhysicsScene::ApplyKinematicPush() {
    cEntity* body = m_pushBody;
    m_pushBody = nullptr;
    if (!body || !body->IsTypeHash(EntityType::PxBodyPhysics))
        return;
    auto* b = static_cast<cPxBodyPhysics*>(body);
    b->AddImpulse(m_pushDirection * (b->GetMass() * GvarFloat("KinVsDynAcceleration", 300.0f)));
}

// The rigid-body entity cPxBodyPhysics (see RigidBody.h): its actor's life,
// the pull of pose and velocities after each step, and the requests passed
// on to the actor.
#include "PhysX/RigidBody.h"

#include "Engine3d/Render/DebugDraw.h"
#include "Engine3d/Render/DebugFont.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Quaternion.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/EmbeddedActor.h"
#include "PhysX/Physics.h"
#include "PhysX/PhysicsScene.h"
#include "PhysX/RagdollContainer.h"
#include "PhysX/SurfaceTable.h"
#include "PhysX/WorldScene.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Defined before the console variables below because they take pointers to its fields, and statics
// of one source file are initialised in order of definition. C() and RigidBodyConfig() both return
// this same object.
sRigidBodyConfig g_config;
sRigidBodyConfig& C() {
    return g_config;
}

cIGvar ShowPxPhysicsDebugNamesGvar("ShowPxPhysicsDebugNames", &C().ShowPxPhysicsDebugNames, 0,
                                   "Shows the physics entities names while debugging");
cIGvar PxUpdateKinematicActorsGvar("PxUpdateKinematicActors", &C().PxUpdateKinematicActors, 0,
                                   "Indica si actualiza o no los actores kinemáticos");
cFGvar PxRagDollDisableTimeGvar("PxRagDollDisableTime", &C().PxRagDollDisableTime, 0,
                                "Tiempo máximo que permanecerá activo el ragdoll una vez que se activa");
cFGvar PxRagDollPartMaxDegTimeGvar("PxRagDollPartMaxDegTime", &C().PxRagDollPartMaxDegTime, 0,
                                   "Tiempo máximo que una pieza de un ragdoll puede permanecer degenerada antes de "
                                   "eliminar la entidad propietaria del ragdoll");
cFGvar AutoDestroyWaitTimeGvar("AutoDestroyWaitTime", &C().AutoDestroyWaitTime, 0,
                               "Tiempo minimo que ha de pasar para que un objeto de fisica no visible se autodestruya");
cFGvar MaxVelocityWarningGvar("MaxVelocityWarning", &C().MaxVelocityWarning, 0,
                              "Máxima velocidad que debe de llevar un objeto de física para sacar un warning por la "
                              "consola");
cFGvar DissolveTimeSoundPercGvar("DissolveTimeSoundPerc", &C().DissolveTimeSoundPerc, 0,
                                 "Porcentaje del tiempo del efecto de dissolve que se permite que todavía suene la "
                                 "colisión de un objeto contra el escenario");
cSGvar RemoveDetachedEntityGvar("RemoveDetachedEntity", "Weapons.DestroyCharacter", 0,
                                "Función de lua que se encarga de borrar una entidad deslinkada de un nodo");

} // namespace

const char* RemoveDetachedEntityFunction() {
    return RemoveDetachedEntityGvar.GetValue();
}

sRigidBodyConfig& RigidBodyConfig() {
    return g_config;
}

// One accumulator serves all bodies: Update zeroes it and UpdateTimers adds to it. It is the right
// span for a body only while no other body's timer steps fall between that body's Update and its
// own steps.
float cPxBodyPhysics::s_stepAccumulator = 0.0f;
V3D cPxBodyPhysics::s_tempPosition;

cPxBodyPhysics::cPxBodyPhysics(const char* name, float x, float y, float z) : cWithLifeEntity(name, x, y, z) {
    m_standing.InitHead(static_cast<cEntity*>(this));
    m_nodeOffset.SetIdentity();
    NxBodyDesc body;
    // The actor is created without shapes, so PhysX has nothing to compute a mass or inertia from;
    // both are given by hand, with the density left at zero. SetMass recomputes them once there
    // are shapes.
    body.massLocalPose.id();
    body.mass = 1.0f;
    body.massSpaceInertia = NxVec3(1, 1, 1);
    body.flags |= NX_BF_VISUALIZATION | NX_BF_ENERGY_SLEEP_TEST;
    body.sleepEnergyThreshold = 100.0f;
    NxActorDesc desc;
    desc.body = &body;
    desc.density = 0.0f;
    desc.globalPose.id();
    if (NxScene* scene = SceneOfWorld())
        m_actor = scene->createActor(desc);
    // Without a scene the entity lives on with no actor, which is why the methods below test
    // m_actor before using it.
    if (!m_actor) {
        DebugPrintf("ERROR : cPxBodyPhysics '%s': no actor (no physics scene)\n", GetName());
        return;
    }
    // PhysX keeps the name pointer and does not copy the text, so the entity's name must stay
    // valid as long as the actor does. The destructor releases the actor before the base class
    // goes.
    m_actor->userData = const_cast<char*>(GetName());
    m_actor->setName(GetName());
    m_actor->setGlobalPosition(NxVec3(x, y, z));
    m_actor->setCCDMotionThreshold(500.0f);
    m_actor->putToSleep();
}

// The order matters: the container forgets this piece first, joints go before the actor they hold,
// and the standing entities are told while they are still linked to this body.
cPxBodyPhysics::~cPxBodyPhysics() {
    if (m_ragdoll)
        m_ragdoll->ForgetPiece(this);
    SetBodyModelNode(this, nullptr, M4D());
    ReleaseJoints();
    if (m_actor)
        m_actor->getScene().releaseActor(*m_actor);
    m_actor = nullptr;
    for (cPxBodyPhysics* piece : m_pieces) {
        // The parent link is cut before Delete, so that the piece's own destructor does not erase
        // itself from m_pieces while this loop walks it.
        piece->m_pieceParent = nullptr;
        piece->Delete();
    }
    m_pieces.clear();
    if (m_pieceParent) {
        auto& list = m_pieceParent->m_pieces;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        // Erasing shifts the pieces behind this one, so a kept cursor could skip a piece or point
        // past the end; it starts over.
        m_pieceParent->m_pieceCursor = 0;
        m_pieceParent = nullptr;
    }
    NotifyStandingEntities();
    m_standing.Clear();
    m_attachRef.Reset();
}

void cPxBodyPhysics::AddStandingEntity(cWithLifeEntity* entity) {
    if (!entity)
        return;
    // An entity stands on one body at a time, so its reference leaves any former floor body before
    // it joins this list.
    entity->GetFloorBody().Reset();
    LinkEntityRefInto(&entity->GetFloorBody(), &m_standing);
}

void cPxBodyPhysics::NotifyStandingEntities() {
    cWorld* world = GetWorld();
    // An empty standing list ends the call here and spares the walk over the whole living list,
    // which matters because PullPositionFromActor calls this for a body that has moved.
    if (m_standing.IsEmpty() || !world)
        return;
    // The standing list's nodes are the entities' own references: the living
    // list names their owners.
    for (cEntity* e = world->GetFirstWithLifeEntity(); e; e = static_cast<cWithLifeEntity*>(e)->GetNextWithLife()) {
        auto* living = static_cast<cWithLifeEntity*>(e);
        if (living->GetFloorBody().Get() == this)
            living->OnFloorBodyChanged();
    }
}

int cPxBodyPhysics::CountStandingEntities() const {
    int n = 0;
    // The list is circular with m_standing as its head: when empty, the head's next is the head
    // itself and the count is 0.
    for (const cLinkNode* node = m_standing.next; node != &m_standing; node = node->next)
        ++n;
    return n;
}

cPhysicsScene* cPxBodyPhysics::SceneManager() const {
    cWorld* world = GetWorld();
    return world ? world->GetPhysicsScene() : nullptr;
}

bool cPxBodyPhysics::IsTypeName(const char* typeName) const {
    return (typeName && !std::strcmp(typeName, "PxBodyPhysics")) || cWithLifeEntity::IsTypeName(typeName);
}

// ---------------------------------------------------------------- shape and actor state

void cPxBodyPhysics::SetupCcdSkeleton() {
    NxShape* shape = GetShape();
    cPhysicsScene* manager = SceneManager();
    if (!shape || !manager)
        return;
    // the manager's default skeleton is the scene's smallest box
    shape->setCCDSkeleton(manager->GetBoxCcdSkeleton(1, 1, 1));
    // This copy is what SetKinematic(false) puts back on the shape.
    m_savedSkeleton = shape->getCCDSkeleton();
}

// Only the actor's first shape is looked at, so material, bounds, skeleton and the queries below
// work on that one. Null without an actor or before a shape is added.
NxShape* cPxBodyPhysics::GetShape() const {
    if (!m_actor || m_actor->getNbShapes() == 0)
        return nullptr;
    return m_actor->getShapes()[0];
}

void cPxBodyPhysics::SetMaterialIndex(int index) {
    if (NxShape* shape = GetShape())
        shape->setMaterial(NxMaterialIndex(index));
}

bool cPxBodyPhysics::IsSleeping() const {
    // A body without an actor counts as asleep.
    return !m_actor || m_actor->isSleeping();
}

void cPxBodyPhysics::SetDamping(float value) {
    if (!m_actor)
        return;
    m_actor->setLinearDamping(value);
    m_actor->setAngularDamping(value);
}

float cPxBodyPhysics::GetDamping() const {
    return m_actor ? m_actor->getLinearDamping() : 0.0f;
}

void cPxBodyPhysics::GetWorldBounds(V3D* min, V3D* max) const {
    NxBounds3 bounds; // starts empty: +max / -max
    // Without a shape the bounds stay empty, so the caller gets an inverted box with min above
    // max, not a box of size zero.
    if (NxShape* shape = GetShape())
        shape->getWorldBounds(bounds);
    *min = Engine(bounds.min);
    *max = Engine(bounds.max);
}

bool cPxBodyPhysics::AddDegenerateTime(float time) {
    // The time adds up over the calls and is not reset here. With a limit of 2 and steps of 0.5
    // the fifth call is the first to return true, as 2.5 exceeds the limit and 2.0 does not.
    m_degenerateTime += time;
    return m_degenerateTime > C().PxRagDollPartMaxDegTime;
}

// Moves the sleep deadline of the whole ragdoll, not only of this body: a push on one limb keeps
// the others active too.
void cPxBodyPhysics::RenewRagdollSleep() {
    cWorld* world = GetWorld();
    if (m_ragdoll && world)
        m_ragdoll->SetSleepTimeAll(world->GetTimer().GetTime() + C().PxRagDollDisableTime);
}

void cPxBodyPhysics::WakeUp() {
    RenewRagdollSleep();
    // The argument is the actor's wake counter, the time in seconds PhysX lets run down before the
    // body may fall asleep again.
    if (m_actor)
        m_actor->wakeUp(0.39999998f);
}

void cPxBodyPhysics::PutToSleep() {
    if (m_actor)
        m_actor->putToSleep();
}

bool cPxBodyPhysics::IsKinematic() const {
    return m_actor && m_actor->readBodyFlag(NX_BF_KINEMATIC);
}

bool cPxBodyPhysics::IsStatic() const {
    if (IsKinematic())
        return false;
    return !m_actor || !m_actor->isDynamic();
}

// Switches between following given poses and being simulated. False means refused, for a body
// attached to a model node or without an actor; being in the wanted state already counts as
// success.
bool cPxBodyPhysics::SetKinematic(bool on) {
    if (m_attachNodeIndex >= 0 || !m_actor)
        return false;
    // This early return also protects the saved skeleton: a second SetKinematic(true) would read
    // back the null set by the first and lose the one to restore.
    if (on == IsKinematic())
        return true;
    NxShape* shape = GetShape();
    if (on) {
        m_actor->raiseBodyFlag(NX_BF_KINEMATIC);
        if (shape) {
            m_savedSkeleton = shape->getCCDSkeleton();
            shape->setCCDSkeleton(nullptr);
        }
        if (m_actor->readBodyFlag(NX_BF_KINEMATIC))
            m_actor->raiseActorFlag(NX_AF_CONTACT_MODIFICATION);
    } else {
        m_actor->clearBodyFlag(NX_BF_KINEMATIC);
        m_actor->clearActorFlag(NX_AF_CONTACT_MODIFICATION);
        if (shape)
            shape->setCCDSkeleton(m_savedSkeleton);
    }
    return true;
}

void cPxBodyPhysics::SetCollisionEnabled(bool on) {
    if (!m_actor)
        return;
    if (on)
        m_actor->clearActorFlag(NX_AF_DISABLE_COLLISION);
    else
        m_actor->raiseActorFlag(NX_AF_DISABLE_COLLISION);
}

bool cPxBodyPhysics::IsCollisionDisabled() const {
    return m_actor && m_actor->readActorFlag(NX_AF_DISABLE_COLLISION);
}

void cPxBodyPhysics::SetKinematicContactsEnabled(bool on) {
    if (!IsKinematic())
        return;
    // The flag works in reverse: enabling contacts clears it. SetKinematic(true) raises it, so
    // this has to be called after the body became kinematic and again after each later switch.
    if (on)
        m_actor->clearActorFlag(NX_AF_CONTACT_MODIFICATION);
    else
        m_actor->raiseActorFlag(NX_AF_CONTACT_MODIFICATION);
}

void cPxBodyPhysics::AddImpulse(const V3D& impulse) {
    if (!m_actor)
        return;
    // A kinematic body takes no force. The push that detaches a body is used up by detaching it
    // and is not applied afterwards.
    if (IsKinematic()) {
        // a push lets go of a detachable body following a node
        if (m_detachable && m_attachNodeIndex >= 0 && impulse.LengthSq() > 0.0f)
            DetachFromModelNode();
        return;
    }
    // Pushing postpones the ragdoll's sleep; otherwise UpdatePhysics could put the body to sleep
    // right after the push.
    RenewRagdollSleep();
    m_actor->addForce(Nx(impulse), NX_IMPULSE, true);
}

void cPxBodyPhysics::AddImpulseAtPosition(const V3D& impulse, const V3D& point) {
    if (!m_actor)
        return;
    if (IsKinematic()) {
        if (m_detachable && m_attachNodeIndex >= 0 && impulse.LengthSq() > 0.0f)
            DetachFromModelNode();
        return;
    }
    RenewRagdollSleep();
    m_actor->addForceAtPos(Nx(impulse), Nx(point), NX_IMPULSE, true);
}

void cPxBodyPhysics::SetLinearVelocity(const V3D& v) {
    // Both velocity setters ignore a kinematic body, whose motion comes from the poses it is
    // given, and so do not renew the ragdoll's sleep time either.
    if (!m_actor || IsKinematic())
        return;
    RenewRagdollSleep();
    m_actor->setLinearVelocity(Nx(v));
}

void cPxBodyPhysics::SetAngularVelocity(const V3D& v) {
    if (!m_actor || IsKinematic())
        return;
    RenewRagdollSleep();
    m_actor->setAngularVelocity(Nx(v));
}

V3D cPxBodyPhysics::GetLinearVelocity() const {
    return m_actor ? Engine(m_actor->getLinearVelocity()) : V3D();
}

V3D cPxBodyPhysics::GetActorAngularVelocity() const {
    return m_actor ? Engine(m_actor->getAngularVelocity()) : V3D();
}

V3D cPxBodyPhysics::GetPointVelocity(const V3D& point) const {
    if (!m_actor)
        return V3D();
    // Velocity of a point = linear velocity + angular velocity x arm from the centre of mass. A
    // body at rest that spins with (0, 0, 2) moves a point at arm (3, 0, 0) with (0, 6, 0).
    const NxVec3 r = Nx(point) - m_actor->getCMassGlobalPosition();
    return Engine(m_actor->getLinearVelocity() + m_actor->getAngularVelocity().cross(r));
}

// ---------------------------------------------------------------- pull from the actor

void cPxBodyPhysics::PullPositionFromActor(float span) {
    if (!m_actor)
        return;
    const V3D now = Engine(m_actor->getGlobalPosition());
    V3D old;
    // The old position must be read before MoveTo, as both the velocity and the test for movement
    // need it. A move of 10 over a span of 0.02 gives a velocity of 500; a span of zero keeps the
    // former velocity.
    GetPosition(&old);
    if (span > 0.0f)
        cObjEntity::SetVelocity((now - old) * (1.0f / span));
    MoveTo(now);
    if (!(now == old))
        NotifyStandingEntities();
}

void cPxBodyPhysics::PullOrientationFromActor(float span) {
    if (!m_actor)
        return;
    V3D angles;
    NxMat33ToEuler(m_actor->getGlobalOrientation(), angles);
    const V3D old = GetLogicAngles();
    if (span > 0.0f)
        cObjEntity::SetAngularVelocity((angles - old) * (1.0f / span));
    SetLogicAngles(angles);
    // The last orientation moves to the previous one before it is overwritten; InterpolateAngles
    // blends between the two.
    m_previousOrientation = m_currentOrientation;
    FromNxQuat(m_actor->getGlobalOrientationQuat(), m_currentOrientation);
}

void cPxBodyPhysics::Update() {
    s_stepAccumulator = 0.0f;
    cWithLifeEntity::Update();
}

void cPxBodyPhysics::UpdateTimers(float step) {
    s_stepAccumulator += step;
    cSlotController& slots = GetSlotController();
    // Pose and velocities are pulled only while the slot countdown runs; at zero or below the
    // entity keeps its last pulled state.
    if (slots.GetCountdown() > 0.0f) {
        PullPositionFromActor(s_stepAccumulator);
        PullOrientationFromActor(s_stepAccumulator);
        // several steps were gathered: draw from where the body was one
        // period ago rather than from the last slot's start
        if (step < s_stepAccumulator) {
            V3D now;
            GetPosition(&now);
            // Uses the velocity just computed by the pull: at x = 100 with velocity 50 and a
            // period of 0.1, drawing starts from 95.
            SetPreviousPosition(now - slots.GetCurrentPeriod() * GetVelocity());
        }
    }
    const V3D& k = m_keepingForce;
    // Force times step is the impulse for this step: 100 over 0.02 gives 2. A force near zero on
    // all axes is skipped because AddImpulse wakes the actor and renews the ragdoll's sleep time,
    // so the body would never come to rest.
    if (std::fabs(k.x) >= 0.001f || std::fabs(k.y) >= 0.001f || std::fabs(k.z) >= 0.001f)
        AddImpulse(k * step);
    cWithLifeEntity::UpdateTimers(step);
}

void cPxBodyPhysics::UpdatePhysics(float step) {
    (void)step;
    if (!m_actor)
        return;
    // A ragdoll's body is put to sleep when its time comes; one woken again
    // afterwards gets a new period.
    cWorld* world = GetWorld();
    // A sleep time of zero means no deadline. With a deadline of 10 and a period of 5, the body is
    // put to sleep at 10; if it is found awake at 12, the request is cleared and the deadline
    // becomes 17.
    if (m_ragdoll && m_nextSleepTime > 0.0f && !IsKinematic() && world) {
        const float now = world->GetTimer().GetTime();
        if (now >= m_nextSleepTime && !m_sleepRequested) {
            m_sleepRequested = true;
            PutToSleep();
            DebugPrintf("INFO: ragdoll body '%s' goes to sleep\n", GetName());
        } else if (now >= m_nextSleepTime && !m_actor->isSleeping()) {
            m_sleepRequested = false;
            m_nextSleepTime = now + C().PxRagDollDisableTime;
        }
    }
    if (m_attachNodeIndex >= 0) {
        cEntity* target = m_attachRef.Get();
        if (!target) {
            // what it followed is gone
            Delete();
            return;
        }
        M4D matrix;
        // Only the node's translation is followed, not its rotation. If the matrix can't be had,
        // the body stays where it is for this step.
        if (static_cast<cObjEntity*>(target)->GetModel().GetNodeMatrix(&matrix, m_attachNodeIndex, nullptr))
            SetPosition(matrix.GetTranslation());
    }
    const float limit = C().MaxVelocityWarning;
    const float speedSq = m_actor->getLinearVelocity().magnitudeSquared();
    // Squares are compared to avoid a root. The flag limits the message to one per excursion: it
    // is cleared once the speed is back within the limit.
    if (speedSq > limit * limit) {
        if (!m_speedWarned) {
            DebugPrintf("Entidad de física con mucha velocidad (%s)\n", GetName());
            m_speedWarned = true;
        }
    } else {
        m_speedWarned = false;
    }
}

// ---------------------------------------------------------------- setters

void cPxBodyPhysics::InterpolateAngles(bool extrapolate, float fraction) {
    // A kinematic body is shown at its logic angles, without blending between pulled orientations.
    if (IsKinematic()) {
        ShowAngles(GetLogicAngles());
        return;
    }
    (void)extrapolate;
    V4D q;
    QuatSlerp(&q, m_currentOrientation, m_previousOrientation, fraction);
    NxQuat nq;
    ToNxQuat(q, nq);
    // Goes through the PhysX matrix so that the angles come from the same conversion as in
    // PullOrientationFromActor.
    NxMat33 m;
    m.fromQuat(nq);
    V3D angles;
    NxMat33ToEuler(m, angles);
    ShowAngles(angles);
}

void cPxBodyPhysics::ShowAngles(const V3D& drawn) {
    // the object entity sets drawn angles only together with the logic ones
    const V3D logic = GetLogicAngles();
    cObjEntity::SetAnglesNoInterp(drawn);
    // Puts the logic angles back, so that drawing a blended pose does not change the simulated
    // one.
    SetLogicAngles(logic);
}

void cPxBodyPhysics::SetPosition(const V3D& position) {
    V3D stored;
    GetPosition(&stored);
    // The actor is touched only if the position differs from the stored one, so the base class
    // must store the new value last.
    if (m_actor && !(position == stored)) {
        if (IsKinematic() && C().PxUpdateKinematicActors != 0)
            m_actor->moveGlobalPosition(Nx(position));
        m_actor->setGlobalPosition(Nx(position));
    }
    cWithLifeEntity::SetPosition(position);
}

void cPxBodyPhysics::SetAngles(const V3D& angles) {
    if (m_actor && !(angles == GetDrawAngles())) {
        V4D q;
        QuatFromEuler(&q, -angles.x, -angles.y, -angles.z);
        NxQuat nq;
        ToNxQuat(q, nq);
        if (IsKinematic() && C().PxUpdateKinematicActors != 0)
            m_actor->moveGlobalOrientationQuat(nq);
        m_actor->setGlobalOrientationQuat(nq);
        // Both orientations are set to the new one, so that InterpolateAngles does not sweep the
        // body over from its old pose.
        FromNxQuat(m_actor->getGlobalOrientationQuat(), m_currentOrientation);
        m_previousOrientation = m_currentOrientation;
    }
    cWithLifeEntity::SetAngles(angles);
}

void cPxBodyPhysics::SetMass(float mass) {
    // Written as a negation so that NaN is refused too, since it fails every comparison; isfinite
    // catches infinity.
    if (!(mass > 0.0f) || !std::isfinite(mass)) {
        // a mass of zero or less would make the actor static
        DebugPrintf("WARNING : '%s' Mass: %g refused, the mass stays %g\n", GetName(), double(mass), double(GetMass()));
        return;
    }
    cWithLifeEntity::SetMass(mass);
    // A density of zero tells PhysX to use the given total mass and to work out the inertia from
    // the shapes.
    if (m_actor)
        m_actor->updateMassFromShapes(0.0f, mass);
}

void cPxBodyPhysics::SetSurfaceType(int type) {
    cWithLifeEntity::SetSurfaceType(type);
    tSurfaceData* surface = GetSurfaceData(type);
    // A type without a scene material is still stored, but the shape keeps the material it had.
    if (surface && surface->sceneMaterial)
        SetMaterialIndex(surface->sceneMaterial->getMaterialIndex());
}

void cPxBodyPhysics::SetActive(bool active) {
    NxShape* shape = GetShape();
    if (shape)
        shape->setFlag(NX_SF_VISUALIZATION, active);
    if (m_actor) {
        if (active) {
            m_actor->raiseBodyFlag(NX_BF_VISUALIZATION);
            // Activating switches collision on even if SetCollisionEnabled(false) had turned it
            // off before.
            m_actor->clearActorFlag(NX_AF_DISABLE_COLLISION);
            m_actor->clearActorFlag(NX_AF_DISABLE_RESPONSE);
            if (shape)
                shape->setFlag(NX_SF_DISABLE_SCENE_QUERIES, false);
            WakeUp();
        } else {
            m_actor->clearBodyFlag(NX_BF_VISUALIZATION);
            m_actor->raiseActorFlag(NX_AF_DISABLE_COLLISION);
            m_actor->raiseActorFlag(NX_AF_DISABLE_RESPONSE);
            if (shape)
                shape->setFlag(NX_SF_DISABLE_SCENE_QUERIES, true);
            PutToSleep();
        }
    }
    cWithLifeEntity::SetActive(active);
}

// ---------------------------------------------------------------- queries

bool cPxBodyPhysics::RayCast(const V3D& origin, const V3D& direction, float length, V3D* point, V3D* normal,
                             bool skipRagdollParts) {
    NxShape* shape = GetShape();
    if (!shape || IsCollisionDisabled() || (IsRagdollPart() && skipRagdollParts))
        return false;
    if (const cGvar* opt = FindGvar("LineTestOpt")) {
        int bits = 0;
        const_cast<cGvar*>(opt)->AccessInt("Value", &bits, false);
        // This bit turns on a cheap test against the bounding sphere before the exact ray cast.
        if (bits & 2) {
            V3D lo, hi;
            GetWorldBounds(&lo, &hi);
            const V3D centre = 0.5f * (lo + hi);
            // The radius is half the box's diagonal, hence a quarter of its square: sides 6, 8 and
            // 0 give 0.25 * 100 = 25, a radius of 5.
            const float radiusSq = 0.25f * (hi - lo).LengthSq();
            // squared distance from the centre to the segment
            const V3D end = origin + length * direction;
            const V3D seg = end - origin;
            const float segSq = seg.LengthSq();
            // t is the point of the segment nearest to the centre, clamped to its ends: 1.4
            // becomes 1, the end point. A segment of length zero uses its origin and avoids a
            // division by zero.
            float t = segSq > 0.0f ? V3DDot(centre - origin, seg) / segSq : 0.0f;
            t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
            if ((origin + t * seg - centre).LengthSq() > radiusSq)
                return false;
        }
    }
    NxVec3 dir = Nx(direction);
    // A zero direction gives no ray, so +z stands in for it.
    if (dir.magnitudeSquared() == 0.0f)
        dir = NxVec3(0, 0, 1);
    NxRaycastHit hit;
    if (!shape->raycast(NxRay(Nx(origin), dir), length, normal ? 6u : 2u, hit, false))
        return false;
    if (point)
        *point = Engine(hit.worldImpact);
    if (normal)
        *normal = Engine(hit.worldNormal);
    return true;
}

bool cPxBodyPhysics::OverlapSphere(const V3D& centre, float radius, bool skipRagdollParts) {
    NxShape* shape = GetShape();
    if (!shape || IsCollisionDisabled() || (IsRagdollPart() && skipRagdollParts))
        return false;
    if (const cGvar* opt = FindGvar("LineTestOpt")) {
        int bits = 0;
        const_cast<cGvar*>(opt)->AccessInt("Value", &bits, false);
        if (bits & 2) {
            V3D lo, hi;
            GetWorldBounds(&lo, &hi);
            V3D nearest = centre;
            // Clamping each axis gives the point of the box nearest to the centre. On an axis from
            // 0 to 10, a centre at 13 is moved to 10; with no gap on the other axes, a radius of 2
            // is rejected because 9 > 4. A centre inside the box has distance 0.
            for (int i = 0; i < 3; ++i)
                nearest[i] = nearest[i] < lo[i] ? lo[i] : (nearest[i] > hi[i] ? hi[i] : nearest[i]);
            if ((nearest - centre).LengthSq() > radius * radius)
                return false;
        }
    }
    return shape->checkOverlapSphere(NxSphere(Nx(centre), radius));
}

// ---------------------------------------------------------------- debug drawing

uint32_t cPxBodyPhysics::ShapeColour() const {
    // Half brightness marks a body that the simulation is not moving at present, asleep or
    // kinematic.
    return (IsSleeping() || IsKinematic()) ? 0x808000u : 0xFFFF00u;
}

void cPxBodyPhysics::DrawName(const V3D& at) const {
    if (C().ShowPxPhysicsDebugNames != 0)
        DebugFontPrint3D(at, 0xFFFFFFu, "%s", GetName());
}

void cPxBodyPhysics::PlaceModel(float time) {
    CModeloHandle& model = GetModel();
    if (model.IsLoaded() && m_autoDestroy) {
        if (model.WasRendered()) {
            // The time counts only an unbroken spell out of sight: being rendered once starts it
            // again from zero.
            m_unseenTime = 0.0f;
        } else {
            cWorld* world = GetWorld();
            m_unseenTime += world ? world->GetTimer().GetDelta() : 0.0f;
            if (m_unseenTime >= C().AutoDestroyWaitTime) {
                Delete();
                // what rested on it must not hang in the air
                V3D at;
                GetPosition(&at);
                if (world)
                    world->SphereCall(0xF00, at, 1000.0f, "!WakeUpSurroundingObjects", true, 0);
                return;
            }
        }
    }
    cWithLifeEntity::PlaceModel(time);
}

void cPxBodyPhysics::DebugRender() {
    // Each joint anchor gets a cube with sides of 10; the sphere below shows the entity's capsule
    // radius, not the PhysX shape.
    for (int i = 0; i < m_jointCount; ++i) {
        const V3D a = GetJointAnchor(i);
        DebugDrawBox(a - V3D(5, 5, 5), a + V3D(5, 5, 5), 255);
    }
    V3D at;
    GetPosition(&at);
    DebugDrawSphere(at, GetCapsule().VRadius, 255, 10, 10);
}

// Breakable bodies: pieces linked to a parent body wait inactive until the
// parent crashes, then are placed on the parent's model nodes, thrown out
// and dissolved. Also the body's joints (to other bodies or to the world),
// its following of another object's model node, and the native that wakes
// bodies around one that went away.
#include "PhysX/RigidBody.h"

#include "FileSys/AbstractFile/AbstractFile.h"
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/RagdollContainer.h"
#include "PhysX/WorldScene.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>

namespace {

// Without a world the time reads as zero, so CrashObject can compute a sound end time with no
// check of its own.
float WorldTime() {
    cWorld* world = GetWorld();
    return world ? world->GetTimer().GetTime() : 0.0f;
}

M4D RotationOf(const V3D& angles) {
    M4D r;
    M4DFromEuler(&r, angles);
    return r;
}

// Takes one entity name from the stream. An unreadable name, an unknown entity or one that is no
// physics body ends the call quietly.
void WakeUpSurroundingObjects(cAbstractFile* args) {
    char name[128];
    // the length is bounded by the buffer and by what the stream holds
    if (!args || args->ReadString(name, sizeof name) < 0)
        return;
    cWorld* world = GetWorld();
    cEntity* e = world ? world->FindEntity(name) : nullptr;
    // Each kind's IsTypeHash falls back to the base class, so this test accepts boxes, capsules,
    // spheres and convex meshes alike and makes the cast below valid.
    if (!e || !e->IsTypeHash(EntityType::PxBodyPhysics))
        return;
    auto* body = static_cast<cPxBodyPhysics*>(e);
    body->WakeUp();
    body->AddImpulse(V3D(0, -10, 0));
}

} // namespace

void RegisterRigidBodyNatives() {
    // The entry is static because its address is handed to the registry. The lookup before it
    // keeps a second call from registering the same entry again.
    static NativeScriptFuncEntry entry;
    if (!FindNativeScriptFunc("WakeUpSurroundingObjects"))
        RegisterNativeScriptFunc(&entry, "WakeUpSurroundingObjects", &WakeUpSurroundingObjects);
}

// ---------------------------------------------------------------- pieces

bool cPxBodyPhysics::LinkPiece(cPxBodyPhysics* piece) {
    if (!piece)
        return false;
    // The walk starts at the body itself, so a self link is caught at once. If C hangs under B and
    // B under A, linking A to C visits C, B and A, and is refused.
    for (const cPxBodyPhysics* p = this; p; p = p->m_pieceParent)
        if (p == piece) {
            // a loop of parents would never finish crashing or deleting
            DebugPrintf("WARNING : '%s' LinkPiece: '%s' is this body or one of its parents\n", GetName(),
                        piece->GetName());
            return false;
        }
    // A piece sits in one parent's list at a time. Linking it again to the same parent also passes
    // here and moves it to the front. The old parent's cursor restarts because the erase shifts
    // the indexes.
    if (cPxBodyPhysics* old = piece->m_pieceParent) {
        auto& list = old->m_pieces;
        list.erase(std::remove(list.begin(), list.end(), piece), list.end());
        old->m_pieceCursor = 0;
    }
    // New pieces go to the front: linking A, B, C gives the list C, B, A. CrashObject relies on
    // this when it takes the oldest from the back.
    m_pieces.insert(m_pieces.begin(), piece);
    m_pieceCursor = 0;
    piece->m_pieceParent = this;
    if (!piece->HasOnDeathHandler())
        piece->m_autoDestroy = true;
    // Copied once at link time, so a later change on the parent does not reach pieces that are
    // already linked.
    piece->m_minImpactSpeed = m_minImpactSpeed;
    piece->SetActive(false);
    return true;
}

void cPxBodyPhysics::CrashObject(float force) {
    CModeloHandle& model = GetModel();
    V3D position;
    // Position, angles and velocity are read once, before any piece is released, so all pieces are
    // thrown relative to the same state of the parent.
    GetPosition(&position);
    const V3D angles = GetLogicAngles();
    const V3D ownVelocity = GetLinearVelocity();
    while (!m_pieces.empty()) {
        // the earliest linked first
        cPxBodyPhysics* piece = m_pieces.back();
        // The index is stored on the piece, but it names a node of this body's model, which
        // supplies the matrix.
        const int node = piece->m_crashableModelNodeIndex;
        M4D matrix;
        // The loop has to stop here: the failed piece is still at the back of the list, so
        // carrying on would pick it again without end. Delete at the bottom runs in this case too.
        if (node < 0 || !model.GetNodeMatrix(&matrix, node, nullptr)) {
            DebugPrintf("ERROR! at (%s)->CrashObject(%f):\n Node not found\n", GetName(), double(force));
            break;
        }
        piece->SetKinematic(piece->m_kinematicPieceStatus);
        piece->SetActive(true);
        piece->SetPosition(matrix.GetTranslation());
        // A crashable element combines its node's rotation with the parent's angles; other pieces
        // take the parent's angles alone.
        if (piece->m_crashableElement) {
            M4D r;
            M4DMultiply(RotationOf(matrix.GetEuler()), &r, RotationOf(angles));
            piece->SetAngles(r.GetEuler());
        } else {
            piece->SetAngles(angles);
        }
        // Pieces with map collision are placed but get no throw velocity and no keeping force.
        if (!piece->GetMapCollision()) {
            V3D at;
            piece->GetPosition(&at);
            V3D direction = at - position;
            const float length = direction.Length();
            // A piece exactly at the parent's position has no outward direction. The zero vector
            // avoids a division by zero and leaves it with the parent's velocity alone.
            direction = length > 0.0f ? direction * (1.0f / length) : V3D(0, 0, 0);
            // A positive radial scalar replaces the caller's force. The result is used directly as
            // a speed: for an offset of (3, 0, 4) the direction is (0.6, 0, 0.8), and a scalar of
            // 200 adds (120, 0, 160) to the parent's velocity.
            const float scalar = m_radialForceScalar > 0.0f ? m_radialForceScalar : force;
            piece->SetLinearVelocity(ownVelocity + direction * scalar);
            piece->m_keepingForce = m_keepingForce;
        }
        // A piece that has pieces of its own is not dissolved, so it stays as a body that can be
        // crashed in turn.
        if (piece->m_pieces.empty()) {
            cPy_Function& dissolve = SharedScriptFunction();
            dissolve.SetFunc(piece->m_dissolveAndBurn ? "NPC.DisolveBurnAndDeleteEntity"
                                                      : "NPC.DisolveAndDeleteEntity");
            dissolve.PushString(piece->GetName());
            dissolve.PushFloat(m_dissolveDelayTime);
            dissolve.PushFloat(m_dissolveDeleteTime);
            dissolve.Call(true);
            // The reference makes the clamp write back into the shared configuration, so later
            // readers see the corrected share too.
            float& perc = RigidBodyConfig().DissolveTimeSoundPerc;
            perc = perc < 0.0f ? 0.0f : (perc > 1.0f ? 1.0f : perc);
            // With the default delay of 0.5, delete time of 4 and share of 0.5, a crash at time
            // 100 gives 100 + 2 + 0.5 = 102.5.
            piece->m_dissolveSoundEnd = WorldTime() + m_dissolveDeleteTime * perc + m_dissolveDelayTime;
        }
        m_pieces.pop_back();
        piece->m_pieceParent = nullptr;
    }
    m_pieceCursor = 0;
    Delete();
}

// ---------------------------------------------------------------- following a model node

void cPxBodyPhysics::AttachToModelNode(const char* objectName, const char* nodeName) {
    cWorld* world = GetWorld();
    cEntity* e = world && objectName ? world->FindEntity(objectName) : nullptr;
    // All lookups come before the first change, so a wrong object or node name leaves an existing
    // attachment as it was.
    if (!e || !e->IsTypeHash(EntityType::Obj) || !nodeName)
        return;
    auto* object = static_cast<cObjEntity*>(e);
    const int node = object->GetModel().FindNode(nodeName);
    if (node < 0)
        return;
    m_attachRef.Reset();
    object->AttachRef(&m_attachRef);
    SetKinematic(true);
    // From here on DetachFromModelNode has something to undo; it ignores a body whose index is
    // negative.
    m_attachNodeIndex = node;
    M4D matrix;
    // Without a matrix the body stays attached and kinematic but is not moved now.
    if (!object->GetModel().GetNodeMatrix(&matrix, node, nullptr))
        return;
    if (!m_ragdoll) {
        SetPosition(matrix.GetTranslation());
        return;
    }
    // a ragdoll part takes its whole ragdoll along, each body keeping its place in it
    V3D ragdollAt, partAt;
    m_ragdoll->GetPosition(&ragdollAt);
    GetPosition(&partAt);
    // The ragdoll is shifted by the distance from part to node. With the ragdoll at (10, 0, 0),
    // the part at (12, 1, 0) and the node at (20, 5, 0), it goes to (18, 4, 0).
    m_ragdoll->SetPosition(ragdollAt + matrix.GetTranslation() - partAt);
}

void cPxBodyPhysics::DetachFromModelNode() {
    // A body that follows nothing stops here, so a repeated detach does not call the script
    // function again.
    if (m_attachNodeIndex < 0)
        return;
    m_attachNodeIndex = -1;
    m_attachRef.Reset();
    // Hands the body back to the simulation: the flags of kinematic mode go and the shape gets its
    // saved skeleton for continuous collision again.
    if (m_actor && IsKinematic()) {
        m_actor->clearBodyFlag(NX_BF_KINEMATIC);
        m_actor->clearActorFlag(NX_AF_CONTACT_MODIFICATION);
        if (NxShape* shape = GetShape())
            shape->setCCDSkeleton(m_savedSkeleton);
    }
    // Only a part of a ragdoll with an owner goes on to the script call.
    cEntity* owner = m_ragdoll ? m_ragdoll->GetOwnerEntity() : nullptr;
    if (!owner)
        return;
    cPy_Function& remove = SharedScriptFunction();
    if (!remove.SetFunc(RemoveDetachedEntityFunction()) || !remove.IsSet())
        return;
    remove.PushString(owner->GetName());
    remove.Call(true);
}

// ---------------------------------------------------------------- joints

void cPxBodyPhysics::AllocJoints(int count) {
    // Existing joints are always released first, so a count of zero or less serves as a plain
    // release.
    ReleaseJoints();
    if (count <= 0)
        return;
    // Both arrays share one index and have the length of the capacity. Slots stay null until
    // AddJoint fills them in order.
    m_joints.assign(size_t(count), nullptr);
    m_jointedEntities.clear();
    m_jointedEntities.resize(size_t(count));
    m_jointCapacity = count;
    m_jointCount = 0;
}

// Needs room from AllocJoints or AddWorldJoint, since the capacity starts at zero. A joint that
// cannot be made uses up no slot.
int cPxBodyPhysics::AddJoint(const NxJointDesc& desc, cEntity* other) {
    if (m_jointCount >= m_jointCapacity) {
        DebugPrintf("WARNING : '%s' AddJoint: all %d joints are in use; the joint is refused\n", GetName(),
                    m_jointCapacity);
        return -1;
    }
    if (!m_actor)
        return -1;
    NxJoint* joint = m_actor->getScene().createJoint(desc);
    if (!joint) {
        DebugPrintf("WARNING : '%s' AddJoint: the joint could not be made\n", GetName());
        return -1;
    }
    const int index = m_jointCount++;
    m_joints[size_t(index)] = joint;
    // The reference lives on the heap because the entity is given its address; growing the array
    // later moves only the owning pointer. With no other entity it stays empty, which
    // RemoveLastWorldJoint reads as a joint to the world.
    m_jointedEntities[size_t(index)].reset(new EntityRef);
    if (other)
        other->AttachRef(m_jointedEntities[size_t(index)].get());
    return index;
}

void cPxBodyPhysics::ReleaseJoints() {
    // The scene is reached through the actor, so the joints must be released while the actor
    // exists and before their pointers are cleared.
    if (m_actor)
        for (int i = 0; i < m_jointCount; ++i)
            if (m_joints[size_t(i)])
                m_actor->getScene().releaseJoint(*m_joints[size_t(i)]);
    m_joints.clear();
    m_jointedEntities.clear();
    m_jointCount = m_jointCapacity = 0;
}

// Checks against the count, not the capacity, so slots that are allocated but unused read as null.
NxJoint* cPxBodyPhysics::GetJoint(int n) const {
    return n >= 0 && n < m_jointCount ? m_joints[size_t(n)] : nullptr;
}

V3D cPxBodyPhysics::GetJointAnchor(int n) const {
    NxJoint* joint = GetJoint(n);
    return joint ? Engine(joint->getGlobalAnchor()) : V3D(0, 0, 0);
}

void cPxBodyPhysics::SetJointAnchor(int n, const V3D& point) {
    if (NxJoint* joint = GetJoint(n))
        joint->setGlobalAnchor(Nx(point));
}

cEntity* cPxBodyPhysics::GetJointedEntity(int n) const {
    return GetJoint(n) && m_jointedEntities[size_t(n)] ? m_jointedEntities[size_t(n)]->Get() : nullptr;
}

// Reaches only the joints that exist now; joints added afterwards need another call.
void cPxBodyPhysics::SetJointsBreakable(float maxForce, float maxTorque) {
    for (int i = 0; i < m_jointCount; ++i)
        if (m_joints[size_t(i)])
            m_joints[size_t(i)]->setBreakable(maxForce, maxTorque);
}

// Keeps the first joint's anchor relative to the body, so RestoreWorldJoint can rebuild it after a
// move. With zero angles, a body at (10, 0, 0) and an anchor at (12, 0, 0) store (2, 0, 0);
// restored at (5, 0, 0), the anchor is (7, 0, 0).
void cPxBodyPhysics::StoreWorldJointAnchor() {
    NxJoint* joint = GetJoint(0);
    if (!joint)
        return;
    V3D position;
    GetPosition(&position);
    M4D inverse;
    M4DInverseAffine(&inverse, RotationOf(GetLogicAngles()));
    M4DTransformPoint(&m_worldJointAnchor, Engine(joint->getGlobalAnchor()) - position, inverse);
}

void cPxBodyPhysics::RestoreWorldJoint() {
    if (!m_actor)
        return;
    V3D position, offset;
    GetPosition(&position);
    M4DTransformPoint(&offset, m_worldJointAnchor, RotationOf(GetLogicAngles()));
    // Only the first actor is filled in; PhysX takes the empty second one as the world.
    NxFixedJointDesc desc;
    desc.actor[0] = m_actor;
    desc.setGlobalAnchor(Nx(position + offset));
    // Drops every joint the body still has, including those to other bodies, and leaves room for
    // this one.
    AllocJoints(1);
    AddJoint(desc, nullptr);
}

void cPxBodyPhysics::AddWorldJoint(const V3D& point) {
    if (!m_actor)
        return;
    if (m_joints.empty())
        AllocJoints(1);
    // room for one more, keeping the joints made so far
    m_joints.resize(size_t(m_jointCount) + 1, nullptr);
    // Spare slots are cut as well: with one joint and a capacity of three, the arrays shrink to
    // two and the new joint gets index 1.
    m_jointedEntities.resize(size_t(m_jointCount) + 1);
    m_jointCapacity = m_jointCount + 1;
    NxFixedJointDesc desc;
    desc.actor[0] = m_actor;
    desc.setGlobalAnchor(Nx(point));
    AddJoint(desc, nullptr);
    // If AddJoint failed, this removes the slot made for it. Count and capacity end equal, as
    // RemoveLastWorldJoint requires.
    m_joints.resize(size_t(m_jointCount));
    m_jointedEntities.resize(size_t(m_jointCount));
    m_jointCapacity = m_jointCount;
}

int cPxBodyPhysics::RemoveLastWorldJoint() {
    // Works only on full arrays, where the last slot holds the last joint. Otherwise the count
    // comes back and nothing changes.
    if (m_jointCount != m_jointCapacity || m_jointCount <= 0 || !m_actor)
        return m_jointCount;
    const size_t last = size_t(m_jointCount - 1);
    const bool toWorld = !m_jointedEntities[last] || !m_jointedEntities[last]->Get();
    if (!toWorld)
        return m_jointCount;
    if (m_joints[last])
        m_actor->getScene().releaseJoint(*m_joints[last]);
    m_joints.pop_back();
    m_jointedEntities.pop_back();
    --m_jointCount;
    // Capacity shrinks with the count, so the next call can remove another world joint.
    --m_jointCapacity;
    return -1;
}

// The physics side of a character's ragdoll: the container made for the
// character's controller, its pieces instantiated from the class's ragdoll
// description and bound to the model's nodes (kinematic while the
// animation drives them), and the hand-over, after which the bodies are
// dynamic and drive the model. Installed into the action controllers
// through sActRagdollHooks.
//
// A body binds to the node named like the body up to its last '_'; an
// "XT_" body is an extra piece bound to its joint partner's node. A body
// whose name gives no node (no '_', or an "XT_" body without a partner)
// stays in the container unbound, with a log line.
#include "PhysX/RagdollContainer.h"

#include "Actions/ActCtrl.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/DynamicElement.h"
#include "PhysX/EmbeddedActor.h"
#include "PhysX/PhysicsScene.h"
#include "PhysX/RigidBody.h"
#include "World/World.h"

#include <cstring>
#include <string>

namespace {

const uint32_t kWalkCharHash = 0x37FE8AEC;
const double kRadToDeg = 57.29577951308232;

float WorldNow() {
    cWorld* world = GetWorld();
    return world ? world->GetTimer().GetTime() : 0.0f;
}

// The node a piece named so binds to; false without '_'.
bool NodeNameOf(const char* name, std::string* node) {
    // The last '_' is the cut, so "Bip_Spine_2" gives "Bip_Spine". A null name counts as one
    // without '_', and the output string is left untouched when the result is false.
    const char* last = name ? std::strrchr(name, '_') : nullptr;
    if (!last)
        return false;
    node->assign(name, size_t(last - name));
    return true;
}

// The piece's pose relative to its node: pose = offset x node.
M4D NodeOffset(const V3D& angles, const V3D& position, CModeloHandle* model, int node) {
    M4D pose, nodeMatrix, inverse, offset;
    pose.SetPositionAndEuler(position, angles);
    // Without a model, a valid index or a node matrix the node counts as the identity, so the
    // offset is simply the piece's own pose.
    if (!model || node < 0 || !model->GetNodeMatrix(&nodeMatrix, node, nullptr))
        nodeMatrix.SetIdentity();
    if (!M4DInverseAffine(&inverse, nodeMatrix))
        inverse.SetIdentity();
    // The output is the second argument, between the two factors: offset = pose x inverse(node),
    // which gives the pose back once multiplied by the node.
    M4DMultiply(pose, &offset, inverse);
    return offset;
}

// StartRagdoll hands this to InstantiateScene with the container as user. Cloth is stored apart, a
// body is bound, made kinematic and scaled in mass, and a piece of another type is ignored.
void LinkRagdollBody(cEntity* piece, void* user) {
    auto* container = static_cast<cPxRagdollContainer*>(user);
    if (piece->IsTypeName("PxCloth")) {
        container->AddCloth(piece);
        return;
    }
    if (!piece->IsTypeHash(EntityType::PxBodyPhysics))
        return;
    auto* body = static_cast<cPxBodyPhysics*>(piece);
    cEntity* owner = container->GetOwnerEntity();
    CModeloHandle* model = owner ? owner->GetModelHandle() : nullptr;
    std::string node;
    bool bound = NodeNameOf(body->GetName(), &node);
    if (!bound) {
        DebugPrintf("WARNING : ragdoll body '%s' names no node; it stays unlinked\n", body->GetName());
    } else if (!std::strncmp(body->GetName(), "XT_", 3)) {
        cEntity* partner = body->GetJointedEntity(0);
        bound = partner && NodeNameOf(partner->GetName(), &node);
        if (!bound)
            DebugPrintf("WARNING : extra ragdoll piece '%s' has no joint partner; it stays unlinked\n",
                        body->GetName());
    } else {
        body->SetDrivesNode();
    }
    if (bound) {
        // A node the model lacks gives -1. The body still counts as bound and keeps the node's
        // name, but its offset is then taken against the identity.
        const int index = model ? model->FindNode(node.c_str()) : -1;
        body->SetNodeIndex(index);
        body->SetNodeName(node.c_str());
        V3D at;
        body->GetPosition(&at);
        body->SetNodeOffset(NodeOffset(body->GetLogicAngles(), at, model, index));
        // a missile stuck in this body follows the limb's node
        SetBodyModelNode(body, node.c_str(), body->GetNodeOffset());
    }
    // Unbound bodies come through here as well, so KillRagdoll later finds them in the container
    // and releases them with the others.
    body->SetKinematic(true);
    const cActClass* c = container->GetOwnerActClass();
    // The modifier scales the mass the body already has: 10 with a modifier of 1.5 becomes 15. A
    // second pass over the same body would scale it again, and SetMass refuses a product of zero
    // or less.
    body->SetMass(body->GetMass() * (c ? c->RagDollWeightModifier : 1.0f));
    container->AddBody(body);
}

void LinkDynamicRagdollBody(cEntity* piece, void* user) {
    auto* container = static_cast<cPxDynamicRagdollContainer*>(user);
    if (!piece->IsTypeHash(EntityType::PxDynamicElement))
        return;
    auto* part = static_cast<cPxDynamicElement*>(piece);
    cEntity* owner = container->GetOwnerEntity();
    CModeloHandle* model = owner ? owner->GetModelHandle() : nullptr;
    std::string node;
    // There is no "XT_" case for dynamic parts: the part's own name alone decides the node. Nor
    // are they made kinematic or rescaled here.
    if (NodeNameOf(part->GetName(), &node)) {
        const int index = model ? model->FindNode(node.c_str()) : -1;
        part->SetNodeIndex(index);
        part->SetNodeName(node.c_str());
        V3D at;
        part->GetPosition(&at);
        part->SetNodeOffset(NodeOffset(part->GetAngles(), at, model, index));
        SetBodyModelNode(part, node.c_str(), part->GetNodeOffset());
    } else {
        DebugPrintf("WARNING : ragdoll part '%s' names no node; it stays unlinked\n", part->GetName());
    }
    container->AddPart(part);
}

cPxRagdollBase* ContainerOf(cActCtrl* controller) {
    cBaseScriptType* o = controller ? controller->GetRagdollObject() : nullptr;
    if (!o)
        return nullptr;
    const char* kind = o->GetTypeName();
    if (std::strcmp(kind, "PxRagdollContainer") != 0 && std::strcmp(kind, "PxDynamicRagdollContainer") != 0)
        return nullptr;
    return static_cast<cPxRagdollBase*>(o);
}

// Fills a container once: an existing one is reused, and nothing more happens if it already has
// pieces. A missing entity, physics scene or class, or an entity that is not an Obj, ends the call
// before anything is made.
void StartRagdoll(cActCtrl* controller) {
    cEntity* entity = FindActCtrlEntity(controller);
    cWorld* world = GetWorld();
    cPhysicsScene* manager = world ? world->GetPhysicsScene() : nullptr;
    cActClass* c = controller->GetActClass();
    if (!entity || !manager || !c || !entity->IsTypeHash(EntityType::Obj))
        return;
    auto* owner = static_cast<cObjEntity*>(entity);
    const bool dynamic = c->DynamicRagdoll != 0;
    cPxRagdollBase* container = ContainerOf(controller);
    if (!container) {
        if (dynamic)
            container = new cPxDynamicRagdollContainer("DynamicRagDoll", 0, 0, 0);
        else
            container = new cPxRagdollContainer("RagDoll", 0, 0, 0);
        // The owner must be set before InstantiateScene, because the link callbacks reach the
        // entity, its model and the class through the container.
        container->SetOwner(controller, entity);
        controller->SetRagdollObject(container);
    }
    if (container->GetPieceCount() > 0)
        return;
    V3D at;
    owner->GetPosition(&at);
    container->SetPosition(at);
    const float yaw = float(owner->GetAngles().y * kRadToDeg);
    cEntity* root = nullptr;
    // The pieces' node offsets are taken against the model, which a character
    // made this step has not yet placed.
    CModeloHandle& placed = owner->GetModel();
    if (placed.IsLoaded()) {
        placed.SetRotation(owner->GetModelAngles());
        placed.SetPosition(owner->GetModelPosition());
    }
    manager->InstantiateScene(at, yaw, &root, controller, dynamic ? &LinkDynamicRagdollBody : &LinkRagdollBody,
                              container);
    CModeloHandle& model = owner->GetModel();
    // One slot is asked for per piece, bound or not. A piece that is neither a body nor a dynamic
    // element is added with an empty node name.
    model.AllocRagdollNodes(container->GetPieceCount());
    for (int i = 0; i < container->GetPieceCount(); ++i) {
        cEntity* piece = container->GetPiece(i);
        const char* node = "";
        bool driven = false;
        if (piece && piece->IsTypeHash(EntityType::PxBodyPhysics)) {
            node = static_cast<cPxBodyPhysics*>(piece)->GetNodeName();
            driven = !dynamic && static_cast<cPxBodyPhysics*>(piece)->DrivesNode();
        } else if (piece && piece->IsTypeHash(EntityType::PxDynamicElement)) {
            node = static_cast<cPxDynamicElement*>(piece)->GetNodeName();
        }
        const int slot = model.AddRagdollNode(node);
        if (driven && slot >= 0)
            model.SetRagdollNodeDriven(slot, true);
    }
    if (!dynamic) {
        auto* plain = static_cast<cPxRagdollContainer*>(container);
        if (owner->IsTypeHash(kWalkCharHash))
            plain->SetDampingAll(1.5f);
        plain->UpdateBodiesFromModel();
    }
    owner->SetFirstProcess();
}

// Null means that KillRagdoll calls no hook, which is the state until SetWalkCharHandOverHook is
// used; passing null there switches it off again.
void (*g_walkCharHandOver)(cEntity*) = nullptr;

// Hands a plain ragdoll to the physics. A dynamic ragdoll, a missing container or an entity that
// is not an Obj gives false with nothing changed.
bool KillRagdoll(cActCtrl* controller) {
    cPxRagdollBase* base = ContainerOf(controller);
    cEntity* entity = FindActCtrlEntity(controller);
    if (!base || std::strcmp(base->GetTypeName(), "PxRagdollContainer") != 0 || !entity ||
        !entity->IsTypeHash(EntityType::Obj))
        return false;
    auto* container = static_cast<cPxRagdollContainer*>(base);
    auto* owner = static_cast<cObjEntity*>(entity);
    const float now = WorldNow();
    container->PlayRagdollSound();
    container->SetTakeOverTime(now);
    container->SetSleepTimeAll(now + RigidBodyConfig().PxRagDollDisableTime);
    controller->animHeldByRagdoll = true;
    owner->SuspendCollision();
    int one = 1;
    owner->AccessInt("MoveSetHere", &one, true);
    owner->GetModel().SetRagdollSkinning(true);
    DebugPrintf("INFO: '%s' hands its animation to its ragdoll of %d bodies\n", owner->GetName(),
                container->GetBodyCount());

    const V3D v = owner->GetVelocity();
    cGvar* speedVar = FindGvar("PhysXSpeed");
    const float speed = speedVar ? static_cast<cFGvar*>(speedVar)->GetValue() : 0.0f;
    for (int i = 0; i < container->GetBodyCount(); ++i) {
        cPxBodyPhysics* body = container->GetBody(i);
        if (!body)
            continue;
        // This must come before the impulse: AddImpulse applies no force to a kinematic body, so
        // the owner's motion would be lost.
        body->SetKinematic(false);
        body->WakeUp();
        // The velocity is passed on as an impulse, so the gain depends on the mass: a body of mass
        // 4 gains a quarter of v. A speed of 1 or less is not passed on.
        if (v.LengthSq() > 1.0f)
            body->AddImpulse(v);
        if (speed > 0.0f)
            body->GetSlotController().Reset(speed);
        else
            DebugPrintf("ERROR : Try to set MinDiffTime to %f in object %s.\n", speed, owner->GetName());
    }
    if (g_walkCharHandOver && owner->IsTypeHash(kWalkCharHash))
        g_walkCharHandOver(owner);
    return true;
}

void DetachRagdoll(cBaseScriptType* container) {
    const char* kind = container ? container->GetTypeName() : "";
    if (std::strcmp(kind, "PxRagdollContainer") != 0 && std::strcmp(kind, "PxDynamicRagdollContainer") != 0)
        return;
    auto* base = static_cast<cPxRagdollBase*>(container);
    // The links to controller and entity are cut before the deletion, so the container no longer
    // refers to a character that may be going away itself.
    base->SetOwner(nullptr, nullptr);
    base->Delete();
}

const char* KindOf(cBaseScriptType* container) {
    return container ? container->GetTypeName() : nullptr;
}

} // namespace

void InstallRagdollHooks() {
    sActRagdollHooks hooks;
    hooks.start = &StartRagdoll;
    hooks.kill = &KillRagdoll;
    hooks.detach = &DetachRagdoll;
    hooks.kind = &KindOf;
    SetActRagdollHooks(hooks);
    RegisterRagdollContainerClasses();
}

void SetWalkCharHandOverHook(void (*hook)(cEntity* walkChar)) {
    g_walkCharHandOver = hook;
}

// Physics scene import and instantiation: a physics model exported by the
// content tools (actors with their shapes and masses, joints, cloths)
// becomes entities of the world, placed at a position with a yaw.
//
// Two roads share the work. The scene-import road instantiates the scene
// manager's current import (names by the object part rule, each body
// loading its part's model); the ragdoll road instantiates the ragdoll
// description of a character's action class (names by the ragdoll part
// rule, damage parts from the class). A class with a dynamic ragdoll gets
// kinematic triangle-mesh elements instead of bodies, without joints or
// cloths. Exported coordinates have Z up: (x, y, z) there is (x, z, y) here.
#include "PhysX/PhysicsScene.h"

#include "Actions/ActCtrl.h"
#include "Actions/RagdollImportRules.h"
#include "Entities/ObjEntity.h"
#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/FilePack.h"
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/DynamicElement.h"
#include "PhysX/RigidBody.h"
#include "World/World.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// 67,108,864 bytes. LoadImportScene refuses a larger file before it allocates the buffer.
const int kMaxStreamBytes = 64 << 20;
const double kDegToRad = 0.017453292519943295;

// The fallback applies only when the variable does not exist. The cast is unchecked, so the name
// must belong to an integer variable; FloatGvar and TextGvar have the same condition for their
// types.
int IntGvar(const char* name, int fallback) {
    cGvar* var = FindGvar(name);
    return var ? static_cast<cIGvar*>(var)->GetValue() : fallback;
}
float FloatGvar(const char* name, float fallback) {
    cGvar* var = FindGvar(name);
    return var ? static_cast<cFGvar*>(var)->GetValue() : fallback;
}
// Returns a copy, so a callback name read at the start of InstantiateScene stays the same even if
// a script changes the variable halfway.
std::string TextGvar(const char* name) {
    cGvar* var = FindGvar(name);
    const char* text = var ? static_cast<cSGvar*>(var)->GetValue() : nullptr;
    return text ? text : "";
}

// Called with the entity's name when the handle names a function.
void CallCreationHandle(const char* handle, cEntity* entity) {
    if (!handle || !*handle || !entity)
        return;
    // A name that is not a script function is skipped silently, which makes the creation hooks
    // optional.
    cPy_Function fn;
    if (!fn.SetFunc(handle))
        return;
    fn.PushString(entity->GetName());
    fn.Call(true);
}

// Swapping two axes is its own inverse, so ToExport has the same body. It also mirrors space,
// which is why rotations go through ExportRotationToEngine instead.
V3D ToEngine(const NxVec3& v) {
    return V3D(v.x, v.z, v.y);
}
NxVec3 ToExport(const V3D& v) {
    return NxVec3(v.x, v.z, v.y);
}

// The part name of an actor; a name that breaks its rule gets one of our own.
sPartName PartName(const char* actorName, bool objectRule) {
    sPartName part;
    if (objectRule ? ParseObjectPartName(actorName, &part) : ParseRagdollPartName(actorName, &part))
        return part;
    DebugPrintf("Nombre de pieza de física inválido: %s\n", actorName ? actorName : "");
    // The counter lives as long as the program, so generated names do not repeat between scenes:
    // PxPart1_, PxPart2_ and so on.
    static int s_generated = 0;
    char name[64];
    std::snprintf(name, sizeof(name), "PxPart%d_", ++s_generated);
    // Clears whatever the failed parse may have filled in, so the replacement part has a name and
    // default values otherwise.
    part = sPartName();
    part.name = name;
    return part;
}

// What a controller contributes to an instantiation. A null actClass selects the scene-import
// road; scale stays 1 unless there is both a class and a loaded model.
struct sRoad {
    cActClass* actClass = nullptr;  // with a ragdoll description
    CModeloHandle* model = nullptr; // the controller's entity's loaded model
    float scale = 1.0f;
};

sRoad RoadOf(cActCtrl* controller) {
    sRoad road;
    cActClass* c = controller ? controller->GetActClass() : nullptr;
    if (c && c->GetRagdollImport())
        road.actClass = c;
    cActCtrlOwner* owner = controller ? controller->GetOwner() : nullptr;
    CModeloHandle* model = owner ? owner->GetActModel() : nullptr;
    if (model && model->IsLoaded()) {
        road.model = model;
        // A class without a ragdoll description still passes on its model's scale, although the
        // current import is then the source.
        if (c)
            road.scale = model->GetMeshScale();
    }
    return road;
}

// The rotation R = Y x A of an actor turned by -yaw about the export's vertical axis.
NxMat33 YawedRotation(const NxMat33& a, float c, float s) {
    // With yaw 90 degrees c is 0 and s is 1, so (1, 0, 0) turns into (0, -1, 0). The callers turn
    // actor positions with the same c and s terms; the two must stay in step or pieces would turn
    // away from their places.
    NxMat33 y;
    y.setRow(0, NxVec3(c, s, 0));
    y.setRow(1, NxVec3(-s, c, 0));
    y.setRow(2, NxVec3(0, 0, 1));
    return y * a;
}

} // namespace

// ---------------------------------------------------------------- the current import

bool cPhysicsScene::LoadImportScene(const char* path) {
    // Dropped before anything is checked, so a failed load leaves no import instead of the
    // previous one.
    ReleaseImportScene();
    const char* slash = path ? std::strrchr(path, '/') : nullptr;
    // "a/b/c" gives "a/b". A path without a slash gives an empty folder, and the cloths then take
    // their folder from the character's model.
    m_importFolder = slash ? std::string(path, size_t(slash - path)) : std::string();
    if (!path || !CheckDataName(path))
        return false;
    cFilePack file;
    if (file.Open(path, FILE_MODE_READ) != 1) {
        DebugPrintf("ERROR : physics scene '%s' can not be opened\n", path);
        return false;
    }
    const int size = file.GetSize();
    if (size <= 0 || size > kMaxStreamBytes) {
        DebugPrintf("ERROR : physics scene '%s': size %d is not readable\n", path, size);
        return false;
    }
    std::string bytes(size_t(size), '\0');
    if (file.Read(&bytes[0], size) != size) {
        DebugPrintf("ERROR : physics scene '%s' ends early\n", path);
        return false;
    }
    // Parsed into a local object and moved over only on success, so m_import is either null or
    // complete.
    auto import = std::make_unique<NxuPhysicsCollection>();
    std::string error;
    if (!NxuReadCollection(bytes.data(), bytes.size(), *import, &error)) {
        DebugPrintf("ERROR : physics scene '%s': %s\n", path, error.c_str());
        return false;
    }
    m_import = std::move(import);
    return true;
}

void cPhysicsScene::ReleaseImportScene() {
    m_import.reset();
    m_importFolder.clear();
}

// Returns -1 for a name that InstantiateScene has not yet given a material. The key is the full
// actor name, not the parsed part name.
int cPhysicsScene::GetActorMaterial(const char* actorName) const {
    auto it = m_actorMaterials.find(actorName ? actorName : "");
    return it == m_actorMaterials.end() ? -1 : int(it->second);
}

// ---------------------------------------------------------------- instantiation

bool cPhysicsScene::InstantiateScene(const V3D& position, float yawDegrees, cEntity** root, cActCtrl* controller,
                                     tPieceCallback callback, void* user) {
    const std::string creation = TextGvar("EditorPxCreationCallback");
    const std::string clothPreCreation = TextGvar("EditorPxClothPreCreationCallback");
    // The map is keyed by the address of the actor description, and addresses from an earlier
    // source may be reused, so old entries must go first.
    m_bodiesByActor.clear();
    if (root)
        *root = nullptr;
    const float yaw = float(yawDegrees * kDegToRad);

    const sRoad road = RoadOf(controller);
    // The ragdoll description belongs to the class and is shared by its characters. The const is
    // cast away because its meshes are centred in place while the pieces are made.
    NxuPhysicsCollection* source =
        road.actClass ? const_cast<NxuPhysicsCollection*>(road.actClass->GetRagdollImport()) : m_import.get();
    if (!source || !source->hasScene) {
        DebugPrintf("WARNING : InstantiateScene: no physics scene to instantiate\n");
        return false;
    }
    if (!m_scene)
        return false;
    // The piece and joint functions read their meshes and actors through m_source. It is set only
    // for the length of this call, and both successful exits below clear it.
    m_source = source;
    NxuScene& model = source->scene;

    // Actors of one name share one scene material.
    auto materialOf = [&](const NxuActor& actor) -> NxMaterialIndex {
        // Materials outlive the call: a second character with the same actor names reuses the
        // indices made for the first. Only the actor's first shape decides the material.
        auto it = m_actorMaterials.find(actor.name);
        if (it != m_actorMaterials.end())
            return it->second;
        NxMaterialDesc desc;
        const NxMaterialIndex wanted = actor.shapes.empty() ? 0 : actor.shapes[0].material;
        bool found = false;
        for (const NxuMaterial& m : model.materials)
            if (m.index == wanted) {
                desc = m.desc;
                found = true;
                break;
            }
        // The actor is still created, with a default material description.
        if (!found)
            DebugPrintf("WARNING : InstantiateScene: actor '%s' uses material %d, which the scene lacks\n",
                        actor.name.c_str(), int(wanted));
        NxMaterial* material = m_scene->createMaterial(desc);
        // Index 0 is the scene's default material in PhysX, so a failed creation falls back to
        // that.
        const NxMaterialIndex index = material ? material->getMaterialIndex() : 0;
        m_actorMaterials[actor.name] = index;
        return index;
    };

    // Needs a ragdoll class with both settings on. This branch makes no bodies, so *root stays
    // null for the caller.
    if (road.actClass && road.actClass->CreateRagDollParts && road.actClass->DynamicRagdoll) {
        for (const NxuActor& actor : model.actors) {
            cEntity* e = CreateDynamicElementFromActor(actor, position, yaw, controller);
            if (!e)
                continue;
            static_cast<cPxDynamicElement*>(e)->SetMaterialIndex(materialOf(actor));
            CallCreationHandle(creation.c_str(), e);
            if (callback)
                callback(e, user);
        }
        m_source = nullptr;
        return true;
    }

    std::vector<cPxBodyPhysics*> bodies;
    for (const NxuActor& actor : model.actors) {
        // An actor that can not become a body is skipped, and the rest of the scene goes on
        // without it.
        cEntity* e = CreateBodyFromActor(actor, position, yaw, controller);
        if (!e)
            continue;
        cPxBodyPhysics* body = static_cast<cPxBodyPhysics*>(e);
        body->SetMaterialIndex(materialOf(actor));
        if (road.actClass)
            body->SetDamagePart(road.actClass->GetRagDollDamage(body->GetName()));
        bodies.push_back(body);
    }
    // Joints wait until all bodies exist, because a joint may name an actor that comes later in
    // the list.
    for (const NxuJoint& joint : model.joints)
        CreateJointFromDesc(joint);
    // A separate pass, so scripts and the caller's callback see each body with its joints already
    // in place.
    for (cPxBodyPhysics* body : bodies) {
        CallCreationHandle(creation.c_str(), body);
        if (callback)
            callback(body, user);
    }
    if (root && !bodies.empty()) {
        *root = bodies[0];
        // Prefers the first later body that has a joint but no partner entity, meaning it is
        // jointed to the world. If none matches, the first body remains the root.
        for (size_t i = 1; i < bodies.size(); ++i)
            if (bodies[i]->GetJointCount() > 0 && !bodies[i]->GetJointedEntity(0)) {
                *root = bodies[i];
                break;
            }
    }

    // Cloths are made unless the variable exists and is 0.
    if (!model.cloths.empty() && IntGvar("PhysXCloths", 1) != 0) {
        std::string folder = m_importFolder;
        if (folder.empty() && road.model) {
            const std::string file = road.model->GetSceneName();
            const size_t slash = file.rfind('/');
            folder = slash == std::string::npos ? std::string() : file.substr(0, slash);
        }
        const size_t last = folder.rfind('/');
        // Only the last folder names the cloths: "x/y/Robe" gives Robe0, Robe1 and so on.
        const std::string folderName = last == std::string::npos ? folder : folder.substr(last + 1);
        for (size_t i = 0; i < model.cloths.size(); ++i) {
            const NxuCloth& cloth = model.cloths[i];
            // A cloth with a bad mesh index is skipped but keeps its number, so the names and
            // dummy nodes of the others do not shift.
            if (cloth.mesh < 0 || size_t(cloth.mesh) >= source->clothMeshes.size())
                continue;
            char name[300];
            std::snprintf(name, sizeof(name), "%s%d", folderName.c_str(), int(i));
            // Runs before the cloth exists, so the script gets only the name it is going to have.
            if (!clothPreCreation.empty()) {
                cPy_Function fn;
                if (fn.SetFunc(clothPreCreation.c_str())) {
                    fn.PushString(name);
                    fn.Call(true);
                }
            }
            // A cloth hangs at the node DC_Dummy_Tela_ plus its own number, taken from the first
            // body whose model has that node. Without one it starts at the scene's position.
            V3D at = position;
            char dummy[64];
            std::snprintf(dummy, sizeof(dummy), "DC_Dummy_Tela_%d", int(i));
            for (cPxBodyPhysics* body : bodies) {
                CModeloHandle& bodyModel = body->GetModel();
                const int node = bodyModel.FindNode(dummy);
                M4D m;
                if (node >= 0 && bodyModel.GetNodeMatrix(&m, node, nullptr)) {
                    at = m.GetTranslation();
                    break;
                }
            }
            cEntity* e = CreateCloth(name, source->clothMeshes[size_t(cloth.mesh)], at, yaw);
            if (!e)
                continue;
            CallCreationHandle(creation.c_str(), e);
            if (callback)
                callback(e, user);
        }
    }
    m_source = nullptr;
    return true;
}

// Makes one body from the actor's first shape; further shapes are not used. Null means the actor
// was skipped. The entity stands at the centre of the shape, not at the actor's origin, and the
// difference is kept as the piece offset for CreateJointFromDesc.
cEntity* cPhysicsScene::CreateBodyFromActor(const NxuActor& actor, const V3D& position, float yaw,
                                            cActCtrl* controller) {
    cWorld* world = GetWorld();
    if (!world || actor.shapes.empty())
        return nullptr;
    const NxuShape& shape = actor.shapes[0];
    if (shape.type != NX_SHAPE_SPHERE && shape.type != NX_SHAPE_BOX && shape.type != NX_SHAPE_CAPSULE &&
        shape.type != NX_SHAPE_CONVEX)
        return nullptr;
    const sRoad road = RoadOf(controller);
    const float scale = road.scale;
    // Outside InstantiateScene m_source is null, and the current import serves instead.
    NxuPhysicsCollection* source = m_source ? m_source : m_import.get();
    NxuConvexMesh* convex = nullptr;
    if (shape.type == NX_SHAPE_CONVEX) {
        if (!source || shape.mesh < 0 || size_t(shape.mesh) >= source->convexMeshes.size())
            return nullptr;
        convex = &source->convexMeshes[size_t(shape.mesh)];
    }

    // A convex mesh is centred once per actor name; its centre moves the shape.
    NxVec3 local = shape.localPose.t;
    // The centre comes back in engine axes, while local is still in the export's, hence the
    // conversion before adding.
    if (convex)
        local += ToExport(CenterMesh(convex->points, convex->triangles, actor.name.c_str()));

    const float c = std::cos(yaw), s = std::sin(yaw);
    const NxMat33 rotation = YawedRotation(actor.globalPose.M, c, s);
    const M4D engineRotation = ExportRotationToEngine(rotation);
    const V3D angles = engineRotation.GetEuler();
    // The shape's shift turns with the piece, so it is rotated in export axes first and only then
    // converted and scaled.
    const V3D offset = ToEngine(rotation * local) * scale;
    const NxVec3& p = actor.globalPose.t;
    // Turns and converts in one step. With yaw 90 degrees, scale 2 and p = (10, 20, 5), the
    // bracket is (20, 5, -10) and the scaled shift (40, 10, -20).
    const V3D at = position + V3D(c * p.x + s * p.y, p.z, c * p.y - s * p.x) * scale + offset;

    const bool objectRule = road.actClass == nullptr;
    const sPartName part = PartName(actor.name.c_str(), objectRule);
    // Indexed by the PhysX shape type, so the order must follow that enumeration. The zeros stand
    // for plane and wheel, which the type check above has already turned away.
    static const uint32_t kinds[] = {
        0, EntityType::PxSpherePhysics,    EntityType::PxBoxPhysics, EntityType::PxCapsulePhysics,
        0, EntityType::PxConvexMeshPhysics};
    cEntity* e = world->CreateEntity(part.name.c_str(), at.x, at.y, at.z, kinds[shape.type]);
    if (!e)
        return nullptr;
    cPxBodyPhysics* body = static_cast<cPxBodyPhysics*>(e);
    switch (shape.type) {
    case NX_SHAPE_SPHERE:
        static_cast<cPxBodySphere*>(body)->SetSphereRadius(shape.radius, scale);
        break;
    case NX_SHAPE_BOX:
        // The shape holds half sizes in export order, and the setter wants full sizes with Y up.
        // Dimensions (10, 20, 30) are passed as (20, 60, 40); the setter swaps and halves them, so
        // at scale 1 the layer gets (10, 20, 30) again.
        static_cast<cPxBodyBox*>(body)->SetBoxDimensions(
            V3D(2 * shape.dimensions.x, 2 * shape.dimensions.z, 2 * shape.dimensions.y), scale);
        break;
    case NX_SHAPE_CAPSULE:
        static_cast<cPxBodyCapsule*>(body)->SetCapsuleLength(shape.height, scale);
        static_cast<cPxBodyCapsule*>(body)->SetCapsuleRadius(shape.radius, scale);
        break;
    default: {
        // The name is the key of the cooked mesh. Ragdoll names carry the class's path, so two
        // classes with equally named actors do not share a mesh.
        const std::string meshName =
            objectRule ? part.name : std::string(road.actClass->GetRagDollFilePath()) + "_" + actor.name;
        static_cast<cPxBodyConvexMesh*>(body)->CreateConvexShape(meshName.c_str(), convex, scale);
        break;
    }
    }
    // CreateJointFromDesc finds its bodies through this entry; an actor without one can not be
    // jointed.
    m_bodiesByActor[&actor] = body;

    if (objectRule) {
        body->LoadModel(part.modelPath.c_str(), 1, 1, 1, 1, 0);
        // The model is turned by the inverse of the rotation that SetAngles gives the body below,
        // so that the two cancel out for the drawn mesh.
        M4D inverse;
        if (M4DInverseAffine(&inverse, engineRotation))
            body->GetModel().SetRotation(inverse.GetEuler());
    }
    // Read back by CreateJointFromDesc, which switches off collision between two jointed pieces
    // only when both carry this mark.
    if (part.noCollision)
        body->SetJointCollisionOff();
    // Negated, so that entity position plus piece offset leads back to the actor's origin, where
    // the joint is anchored.
    body->SetPieceOffset(-offset);
    body->SetAngles(angles);
    // Comes after the sizes and the mesh: until here the body has the mass its factory gave it,
    // and CreateConvexShape would apply that again.
    body->SetMass(actor.mass);
    return body;
}

cEntity* cPhysicsScene::CreateDynamicElementFromActor(const NxuActor& actor, const V3D& position, float yaw,
                                                      cActCtrl* controller) {
    cWorld* world = GetWorld();
    NxuPhysicsCollection* source = m_source ? m_source : m_import.get();
    if (!world || !source || actor.shapes.empty())
        return nullptr;
    const NxuShape& shape = actor.shapes[0];
    // The first shape must refer to a triangle mesh of the source; the convex meshes that ordinary
    // bodies use do not serve here.
    if (shape.mesh < 0 || size_t(shape.mesh) >= source->triangleMeshes.size()) {
        DebugPrintf("WARNING : '%s': a dynamic ragdoll piece needs a triangle mesh\n", actor.name.c_str());
        return nullptr;
    }
    NxuTriangleMesh& mesh = source->triangleMeshes[size_t(shape.mesh)];
    const sPartName part = PartName(actor.name.c_str(), false);

    // The mesh description is converted in place once; later characters
    // reuse its cooked mesh, so they must reuse its first centre as well.
    V3D centre;
    // Centring the points a second time would give a centre of about zero and put the piece in the
    // wrong place, so the first result is kept under the part name.
    auto known = m_dynamicMeshCentres.find(part.name);
    if (known != m_dynamicMeshCentres.end()) {
        centre = known->second;
    } else {
        centre = CenterImportedMesh(mesh.points, mesh.triangles);
        m_dynamicMeshCentres[part.name] = centre;
    }

    const float scale = RoadOf(controller).scale;
    const float c = std::cos(yaw), s = std::sin(yaw);
    const NxMat33 rotation = YawedRotation(actor.globalPose.M, c, s);
    const V3D angles = ExportRotationToEngine(rotation).GetEuler();
    // Same placement as in CreateBodyFromActor, with the stored centre added to the shape's own
    // shift.
    const V3D offset = ToEngine(rotation * (shape.localPose.t + ToExport(centre))) * scale;
    const NxVec3& p = actor.globalPose.t;
    const V3D at = position + V3D(c * p.x + s * p.y, p.z, c * p.y - s * p.x) * scale + offset;

    cEntity* e = world->CreateEntity(part.name.c_str(), at.x, at.y, at.z, EntityType::PxDynamicElement);
    if (!e)
        return nullptr;
    cPxDynamicElement* element = static_cast<cPxDynamicElement*>(e);
    element->CreateMeshShapeFromDesc(mesh.Desc(), part.name.c_str());
    element->SetAngles(angles);
    return element;
}

void cPhysicsScene::CreateJointFromDesc(const NxuJoint& joint) {
    // Works only while InstantiateScene runs, since the joint's indices refer to the actors of
    // m_source.
    if (!m_source)
        return;
    const std::vector<NxuActor>& actors = m_source->scene.actors;
    // Null for an index outside the list, such as -1, and for an actor that was skipped when the
    // bodies were made.
    auto bodyOf = [&](int index) -> cPxBodyPhysics* {
        if (index < 0 || size_t(index) >= actors.size())
            return nullptr;
        auto it = m_bodiesByActor.find(&actors[size_t(index)]);
        return it == m_bodiesByActor.end() ? nullptr : static_cast<cPxBodyPhysics*>(it->second);
    };
    cPxBodyPhysics* first = bodyOf(joint.actor[0]);
    cPxBodyPhysics* second = bodyOf(joint.actor[1]);
    // The second body is required. The first may be missing, and a null actor in the descriptor
    // ties the joint to the world.
    if (!second || !second->GetActor())
        return;
    const bool bothOff = first && first->IsJointCollisionOff() && second->IsJointCollisionOff();

    NxD6JointDesc desc;
    desc.jointFlags = joint.flags;
    if (!bothOff)
        desc.jointFlags |= NX_JF_COLLISION_ENABLED;
    desc.actor[0] = first ? first->GetActor() : nullptr;
    desc.actor[1] = second->GetActor();
    V3D at;
    second->GetPosition(&at);
    const V3D pieceOffset = second->GetPieceOffset();
    // Undoes the shift made at creation. A piece placed 30 units above its actor's origin has the
    // offset (0, -30, 0), and the anchor drops back to that origin.
    const V3D anchor = at + pieceOffset;
    desc.setGlobalAnchor(NxVec3(anchor.x, anchor.y, anchor.z));
    // The distance from the piece's centre to its joint, the base for the stretch limit below.
    const float rest = std::sqrt(pieceOffset.LengthSq());
    for (int i = 0; i < 2; ++i) {
        const NxVec3& n = joint.localNormal[i];
        const NxVec3& a = joint.localAxis[i];
        // Swaps Y and Z as for positions and also reverses the direction: an export axis (0, 0, 1)
        // becomes (0, -1, 0).
        desc.localNormal[i] = NxVec3(-n.x, -n.z, -n.y);
        desc.localAxis[i] = NxVec3(-a.x, -a.z, -a.y);
    }
    // Every joint reserves the body's joint arrays afresh: a body keeps only its last joint.
    second->AllocJoints(1);
    second->AddJoint(desc, first);
    const float stretch = FloatGvar("PxRagDollPartMaxDegFactor", 3.0f) * rest;
    // The limit is handed over squared. With a rest distance of 30 and the default factor 3 it is
    // 90, passed as 8100.
    second->SetMaxJointStretch(stretch * stretch);
    // bothOff already implies that first is not null.
    if (bothOff)
        first->SetSkipStretchTest();
}

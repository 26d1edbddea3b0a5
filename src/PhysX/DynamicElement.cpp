// The dynamic element (see DynamicElement.h): a kinematic actor moved by the
// game, with the triangle meshes imported through the scene's mesh cache.
#include "PhysX/DynamicElement.h"

#include "Engine3d/Render/DebugDraw.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Quaternion.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/CollisionGroups.h"
#include "PhysX/EmbeddedActor.h"
#include "PhysX/Physics.h"
#include "PhysX/PhysicsScene.h"
#include "PhysX/RagdollContainer.h"
#include "PhysX/SurfaceTable.h"
#include "PhysX/WorldScene.h"
#include "World/World.h"

#include <cmath>
#include <cstring>

namespace {

// The mesh import takes its offset from this global variable, not from a parameter, so whoever
// sets it must put it back to zero after the import. Without the variable nothing happens.
void SetPxsOffsetGvar(const V3D& v) {
    if (cGvar* var = FindGvar("PxsOffset")) {
        double x = v.x, y = v.y, z = v.z;
        var->AccessVector3("Value", &x, &y, &z, true);
    }
}

// Exact and case-sensitive; neither string may be null.
bool Is(const char* a, const char* b) {
    return !std::strcmp(a, b);
}

cEntity* MakeElement(const char* name, float x, float y, float z) {
    return new cPxDynamicElement(name, x, y, z);
}

} // namespace

cPxDynamicElement::cPxDynamicElement(const char* name, float x, float y, float z) : cWithLifeEntity(name, x, y, z) {
    m_nodeOffset.SetIdentity();
    // Mass and inertia are given outright because the actor starts without shapes from which the
    // SDK could work them out. The kinematic flag means forces do not move it, only the moveGlobal
    // calls do.
    NxBodyDesc body;
    body.massLocalPose.id();
    body.mass = 1.0f;
    body.massSpaceInertia = NxVec3(1, 1, 1);
    body.flags |= NX_BF_KINEMATIC | NX_BF_VISUALIZATION;
    NxActorDesc desc;
    desc.body = &body;
    desc.globalPose.id();
    desc.globalPose.t = NxVec3(x, y, z);
    // Without a scene the element still exists but has no actor, which is why the methods below
    // test m_actor or GetShape() first.
    if (NxScene* scene = SceneOfWorld())
        m_actor = scene->createActor(desc);
    if (!m_actor) {
        DebugPrintf("ERROR : cPxDynamicElement '%s': no actor (no physics scene)\n", GetName());
        return;
    }
    // The actor keeps the pointer, not the text, and the mesh shapes take the same pointer over.
    // The name must therefore stay in place as long as the actor lives.
    m_actor->userData = const_cast<char*>(GetName());
    m_actor->setName(GetName());
    m_actor->moveGlobalPosition(NxVec3(x, y, z));
    GetSlotController().Reset(1.0f / 60.0f);
}

cPxDynamicElement::~cPxDynamicElement() {
    // The ragdoll and the model node let go of the element before its actor is released. The actor
    // is released through its own scene, and its shapes go with it.
    if (m_ragdollPart)
        static_cast<cPxRagdollBase*>(m_ragdollPart)->ForgetPiece(this);
    SetBodyModelNode(this, nullptr, M4D());
    if (m_actor)
        m_actor->getScene().releaseActor(*m_actor);
    m_actor = nullptr;
}

bool cPxDynamicElement::IsTypeName(const char* typeName) const {
    return (typeName && Is(typeName, "PxDynamicElement")) || cWithLifeEntity::IsTypeName(typeName);
}

NxShape* cPxDynamicElement::GetShape() const {
    if (!m_actor || m_actor->getNbShapes() == 0)
        return nullptr;
    // Group, material, bounds and ray test all work on this first shape only.
    return m_actor->getShapes()[0];
}

bool cPxDynamicElement::CreateMeshShapeFromDesc(const NxTriangleMeshDesc& desc, const char* name) {
    cPhysicsScene* manager = WorldPhysicsManager();
    if (!m_actor || !manager)
        return false;
    SetPxsOffsetGvar(m_importOffset);
    NxTriangleMesh* mesh = manager->CreateCachedTriangleMesh(name, desc);
    // Reset before the result is checked, so a failed import does not leave this element's offset
    // to the next one.
    SetPxsOffsetGvar(V3D(0, 0, 0));
    if (!mesh)
        return false;
    NxTriangleMeshShapeDesc shape;
    shape.shapeFlags |= NX_SF_VISUALIZATION;
    shape.group = kDynamicElementGroup;
    shape.userData = m_actor->userData;
    shape.meshData = mesh;
    return m_actor->createShape(shape) != nullptr;
}

bool cPxDynamicElement::CreateMeshShape(const char* fileName) {
    cPhysicsScene* manager = WorldPhysicsManager();
    if (!m_actor || !manager || !fileName)
        return false;
    // The offset is handed over at import time, so it has to be set before the mesh is named.
    SetPxsOffsetGvar(m_importOffset);
    NxTriangleMesh* mesh = manager->ImportTriangleMesh(fileName);
    SetPxsOffsetGvar(V3D(0, 0, 0));
    if (!mesh) {
        DebugPrintf("WARNING : '%s' TriangleMesh: '%s' gives no mesh; the element has no shape\n", GetName(), fileName);
        return false;
    }
    NxTriangleMeshShapeDesc shape;
    shape.shapeFlags |= NX_SF_VISUALIZATION;
    // Each new shape starts in the default group; another group has to be set after the mesh.
    shape.group = kDynamicElementGroup;
    shape.userData = m_actor->userData;
    shape.meshData = mesh;
    return m_actor->createShape(shape) != nullptr;
}

void cPxDynamicElement::SetCollisionGroup(int group) {
    if (NxShape* shape = GetShape())
        shape->setGroup(NxCollisionGroup(group));
}

int cPxDynamicElement::GetCollisionGroup() const {
    NxShape* shape = GetShape();
    // -1 stands for no shape, since 0 is a real group.
    return shape ? int(shape->getGroup()) : -1;
}

bool cPxDynamicElement::SetCollisionGroupByName(const char* name) {
    // FindCollisionGroup answers an unknown name with 0, so such a name puts the shape in group
    // NONE and still returns true; false comes from an element without a shape.
    const int group = FindCollisionGroup(name);
    if (group < 0 || !GetShape())
        return false;
    SetCollisionGroup(group);
    return true;
}

const char* cPxDynamicElement::GetCollisionGroupName() const {
    const int group = GetCollisionGroup();
    // The leading :: picks the table lookup; without it the name would resolve to this method.
    return group < 0 ? "" : ::GetCollisionGroupName(group);
}

void cPxDynamicElement::SetMaterialIndex(int index) {
    if (NxShape* shape = GetShape())
        shape->setMaterial(NxMaterialIndex(index));
}

V3D cPxDynamicElement::GetActorPosition() const {
    return m_actor ? Engine(m_actor->getGlobalPosition()) : V3D();
}

V3D cPxDynamicElement::GetActorAngles() const {
    V3D angles;
    if (m_actor)
        NxMat33ToEuler(m_actor->getGlobalOrientation(), angles);
    return angles;
}

void cPxDynamicElement::GetWorldBounds(V3D* min, V3D* max) const {
    NxBounds3 bounds;
    if (NxShape* shape = GetShape())
        shape->getWorldBounds(bounds);
    *min = Engine(bounds.min);
    *max = Engine(bounds.max);
}

bool cPxDynamicElement::RayCast(const V3D& origin, const V3D& direction, float length, V3D* point, V3D* normal,
                                bool skipRagdollParts) {
    NxShape* shape = GetShape();
    if (!shape || IsCollisionDisabled() || (IsRagdollPart() && skipRagdollParts))
        return false;
    // With bit 2 set, a cheap test against the sphere around the bounds comes before the mesh
    // test. For bounds from (-1,-1,-1) to (1,1,1) the squared radius is 0.25 * 12 = 3; a ray from
    // (-5,2,0) along x with length 10 gets t = 0.5 and passes at squared distance 4, so it is
    // rejected.
    if (cGvar* opt = FindGvar("LineTestOpt")) {
        int bits = 0;
        opt->AccessInt("Value", &bits, false);
        if (bits & 2) {
            V3D lo, hi;
            GetWorldBounds(&lo, &hi);
            const V3D centre = 0.5f * (lo + hi);
            // Takes direction as a unit vector; a longer one would stretch the segment beyond
            // length.
            const V3D seg = length * direction;
            const float segSq = seg.LengthSq();
            float t = segSq > 0.0f ? V3DDot(centre - origin, seg) / segSq : 0.0f;
            // Clamped to the segment, so bounds behind the origin or past the end are measured
            // from the nearer end point.
            t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
            if ((origin + t * seg - centre).LengthSq() > 0.25f * (hi - lo).LengthSq())
                return false;
        }
    }
    NxVec3 dir = Nx(direction);
    // A ray needs some direction, so a zero vector is replaced by +z.
    if (dir.magnitudeSquared() == 0.0f)
        dir = NxVec3(0, 0, 1);
    NxRaycastHit hit;
    // The normal is requested only when the caller wants it. The final false asks for the closest
    // hit instead of the first one found. On a miss, point and normal keep their old values.
    if (!shape->raycast(NxRay(Nx(origin), dir), length, normal ? 6u : 2u, hit, false))
        return false;
    if (point)
        *point = Engine(hit.worldImpact);
    if (normal)
        *normal = Engine(hit.worldNormal);
    return true;
}

void cPxDynamicElement::SetCollisionEnabled(bool on) {
    if (!m_actor)
        return;
    // The SDK flag disables, so turning collision on clears it. SetActive writes the same flag,
    // and activating the element undoes an earlier switch-off made here.
    if (on)
        m_actor->clearActorFlag(NX_AF_DISABLE_COLLISION);
    else
        m_actor->raiseActorFlag(NX_AF_DISABLE_COLLISION);
}

bool cPxDynamicElement::IsCollisionDisabled() const {
    return m_actor && m_actor->readActorFlag(NX_AF_DISABLE_COLLISION);
}

// ---------------------------------------------------------------- entity operations

void cPxDynamicElement::SetActive(bool active) {
    if (NxShape* shape = GetShape())
        shape->setFlag(NX_SF_VISUALIZATION, active);
    if (m_actor) {
        // never woken or put to sleep: the element only moves when moved
        if (active) {
            m_actor->raiseBodyFlag(NX_BF_VISUALIZATION);
            m_actor->clearActorFlag(NX_AF_DISABLE_COLLISION);
            m_actor->clearActorFlag(NX_AF_DISABLE_RESPONSE);
        } else {
            m_actor->clearBodyFlag(NX_BF_VISUALIZATION);
            m_actor->raiseActorFlag(NX_AF_DISABLE_COLLISION);
            m_actor->raiseActorFlag(NX_AF_DISABLE_RESPONSE);
        }
    }
    cWithLifeEntity::SetActive(active);
}

void cPxDynamicElement::SetSurfaceType(int type) {
    cWithLifeEntity::SetSurfaceType(type);
    // A surface without a scene material leaves the shape's material as it was. With no shape yet
    // the index goes nowhere, so a type set before the mesh does not reach the shape.
    tSurfaceData* surface = GetSurfaceData(type);
    if (surface && surface->sceneMaterial)
        SetMaterialIndex(surface->sceneMaterial->getMaterialIndex());
}

void cPxDynamicElement::UpdateTimers(float step) {
    cWithLifeEntity::UpdateTimers(step);
    // Velocity is derived from the distance moved: 2 units in a step of 0.5 give 4 per second. A
    // zero step keeps the last velocity and avoids the division.
    if (step > 0.0f) {
        V3D now;
        GetPosition(&now);
        cObjEntity::SetVelocity((now - GetPreviousPosition()) * (1.0f / step));
    }
}

void cPxDynamicElement::MoveTo(const V3D& position) {
    V3D stored;
    GetPosition(&stored);
    // Compared before the base call stores the new position; afterwards both would match and the
    // actor would stay behind. The call sets a kinematic target, which the actor reaches in the
    // next simulation step.
    if (m_actor && !(position == stored))
        m_actor->moveGlobalPosition(Nx(position));
    cWithLifeEntity::MoveTo(position);
}

void cPxDynamicElement::SetAngles(const V3D& angles) {
    if (m_actor && !(angles == GetLogicAngles())) {
        // The actor gets the rotation built from the negated angles, while the base class keeps
        // the angles as given.
        V4D q;
        QuatFromEuler(&q, -angles.x, -angles.y, -angles.z);
        NxQuat nq;
        ToNxQuat(q, nq);
        m_actor->moveGlobalOrientationQuat(nq);
    }
    cWithLifeEntity::SetAngles(angles);
}

void cPxDynamicElement::ShowPhysicsDebug(int group, bool show) {
    NxShape* shape = GetShape();
    if (shape && int(shape->getGroup()) == group)
        shape->setFlag(NX_SF_VISUALIZATION, show);
}

void cPxDynamicElement::DrawCollisionDebug() {
    NxShape* shape = GetShape();
    if (!shape)
        return;
    // row vectors: the engine matrix's rows are the SDK's columns
    const NxMat33 r = shape->getGlobalOrientation();
    const NxVec3 t = shape->getGlobalPosition();
    M4D m;
    for (int i = 0; i < 3; ++i) {
        const NxVec3 c = r.getColumn(i);
        m.m[i * 4 + 0] = c.x, m.m[i * 4 + 1] = c.y, m.m[i * 4 + 2] = c.z, m.m[i * 4 + 3] = 0.0f;
    }
    // The position fills the last row, as row vectors need.
    m.m[12] = t.x, m.m[13] = t.y, m.m[14] = t.z, m.m[15] = 1.0f;
    DrawTriangleMeshShape(shape, &m);
}

void cPxDynamicElement::DebugRender() {
    if (NxShape* shape = GetShape()) {
        DrawMeshShapeWire(shape, 0x808000u);
        V3D lo, hi;
        // These bounds follow the world axes, so the box changes size as the mesh turns.
        GetWorldBounds(&lo, &hi);
        DebugDrawBox(lo, hi, 0x800000u);
    }
    cWithLifeEntity::DebugRender();
}

// ---------------------------------------------------------------- script members

bool cPxDynamicElement::AccessBool(const char* name, bool* value, bool set) {
    if (Is(name, "bIsRagdollPart")) {
        // Read only: a write is refused here and not passed on to the base class.
        if (set)
            return false;
        *value = IsRagdollPart();
        return true;
    }
    return cWithLifeEntity::AccessBool(name, value, set);
}

bool cPxDynamicElement::AccessInt(const char* name, int* value, bool set) {
    if (Is(name, "CollisionGroup")) {
        if (set) {
            // SDK group numbers have 16 bits, so a larger value would wrap: 70000 would become
            // 4464. Reading without a shape succeeds and gives -1.
            if (*value < 0 || *value > 0xFFFF || !GetShape())
                return false;
            SetCollisionGroup(*value);
            return true;
        }
        *value = GetCollisionGroup();
        return true;
    }
    return cWithLifeEntity::AccessInt(name, value, set);
}

bool cPxDynamicElement::AccessString(const char* name, const char** value, bool set) {
    if (Is(name, "TriangleMesh")) {
        // Write only. Each successful write adds a shape to the actor and does not replace an
        // earlier one.
        if (!set)
            return false;
        return CreateMeshShape(*value);
    }
    if (Is(name, "CollisionGroupName")) {
        if (set)
            return SetCollisionGroupByName(*value);
        *value = GetCollisionGroupName();
        return true;
    }
    return cWithLifeEntity::AccessString(name, value, set);
}

bool cPxDynamicElement::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    if (Is(name, "PxsOffset")) {
        // Write only, and a NaN or infinite component is refused before it can reach the mesh
        // vertices. Scripts set this before TriangleMesh.
        if (!set || !std::isfinite(*x) || !std::isfinite(*y) || !std::isfinite(*z))
            return false;
        SetPxsOffset(V3D(float(*x), float(*y), float(*z)));
        return true;
    }
    return cWithLifeEntity::AccessVector3(name, x, y, z, set);
}

// Has to run before the world can create elements of this type through MakeElement.
void RegisterDynamicElementClass() {
    cWorld::RegisterEntityClass(EntityType::PxDynamicElement, &MakeElement);
}

// The four kinds of rigid body (see RigidBody.h): the one shape each makes,
// its sizes, the collision radius taken from them, the box skeleton for
// continuous collision and the shape's debug drawing.
#include "PhysX/RigidBody.h"

#include "Engine3d/Render/DebugDraw.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/PhysicsScene.h"
#include "World/World.h"

#include <cmath>
#include <cstring>

namespace {

// The layer refuses sizes that are not positive: it gets the absolute size,
// at least this much.
const float kMinShapeSize = 0.01f;

// NaN fails the comparison and infinity fails isfinite, so both end as the minimum: -50 gives 50,
// while 0.001, NaN and infinity all give 0.01.
float LayerSize(float v) {
    const float a = std::fabs(v);
    return (a >= kMinShapeSize && std::isfinite(a)) ? a : kMinShapeSize;
}

// The 3x3 part is transposed on the way, m(0, 1) taking M.m[1][0], while the translation is copied
// unchanged. Every debug drawing that needs a pose goes through here, so both matrix conventions
// meet in this one place.
M4D ToM4D(const NxMat34& pose) {
    M4D m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m(r, c) = pose.M.m[c][r];
    m.SetTranslation(V3D(pose.t.x, pose.t.y, pose.t.z));
    return m;
}

// Edge lengths truncated towards zero key the scene's shared skeletons.
void GiveBoxSkeleton(cPhysicsScene* manager, NxShape* shape, float x, float y, float z, NxCCDSkeleton** saved) {
    // Without a scene or a shape the caller's saved pointer keeps its old value.
    if (!manager || !shape)
        return;
    // Boxes whose edges differ by less than one unit can share a skeleton: edges of 65.1 and 65.9
    // both become 65. The pointer saved is the one the shape reports afterwards.
    shape->setCCDSkeleton(manager->GetBoxCcdSkeleton(int(x), int(y), int(z)));
    *saved = shape->getCCDSkeleton();
}

// A null first argument matches nothing; the second must be a real string. The comparison is
// case-sensitive.
bool IsName(const char* a, const char* b) {
    return a && !std::strcmp(a, b);
}

// Does nothing when the variable is not registered. The cast is unchecked, so "PxsOffset" has to
// stay a vector variable.
void SetPxsOffsetGvar(const V3D& v) {
    if (cGvar* var = FindGvar("PxsOffset"))
        static_cast<cVGvar*>(var)->SetValue(v.x, v.y, v.z, 0.0f);
}

} // namespace

// ---------------------------------------------------------------- box

cPxBodyBox::cPxBodyBox(const char* name, float x, float y, float z, float mass) : cPxBodyPhysics(name, x, y, z) {
    // Each kind of body adds a flag bit of its own: 0x100 box, 0x200 sphere, 0x400 capsule, 0x800
    // convex mesh.
    AddEntityFlags(0x100);
    SetDamping(0.0f);
    CreateShape();
    SetMass(mass);
}

// A body answers to its own type name and to whatever the base class accepts, so a test for a more
// general type succeeds too. The other three kinds do the same.
bool cPxBodyBox::IsTypeName(const char* typeName) const {
    return IsName(typeName, "PxBoxPhysics") || cPxBodyPhysics::IsTypeName(typeName);
}

// Makes a placeholder of the smallest size; the real size arrives later through SetBoxDimensions,
// which edits this same shape.
void cPxBodyBox::CreateShape() {
    if (!m_actor)
        return;
    NxBoxShapeDesc desc;
    desc.dimensions = NxVec3(0, 0, 0);
    desc.shapeFlags |= NX_SF_VISUALIZATION;
    // The shape carries the same user pointer as its actor, so code handed either one reaches the
    // same owner.
    desc.userData = m_actor->userData;
    // A quarter turn about X: with cos 0 and sin -1 the rows map a shape point (x, y, z) to (x, z,
    // -y) in the body. The shape's Z axis therefore lies along the body's Y, which is why
    // SetBoxDimensions swaps those two sizes. Change one only together with the other.
    const float a = -1.5707964f;
    desc.localPose.id();
    desc.localPose.M.setRow(0, NxVec3(1, 0, 0));
    desc.localPose.M.setRow(1, NxVec3(0, std::cos(a), -std::sin(a)));
    desc.localPose.M.setRow(2, NxVec3(0, std::sin(a), std::cos(a)));
    // a box of no size is refused by the layer: it starts at the smallest
    if (!desc.isValid())
        desc.dimensions = NxVec3(kMinShapeSize, kMinShapeSize, kMinShapeSize);
    m_actor->createShape(desc);
}

// The skeleton is 65 percent of the box, so it stays inside the shape and ordinary resting contact
// does not set off continuous collision. An edge of 101 gives 65.65, keyed as 65.
void cPxBodyBox::SetupCcdSkeleton() {
    GiveBoxSkeleton(SceneManager(), GetShape(), 0.65f * m_sizes.x, 0.65f * m_sizes.y, 0.65f * m_sizes.z,
                    &m_savedSkeleton);
}

void cPxBodyBox::SetBoxDimensions(const V3D& size, float scale) {
    // Stored in the turned shape's axes. A size of (100, 200, 50) becomes (100, 50, 200); at scale
    // 1 the layer gets half of that, (50, 25, 100), and the 100 ends up along the body's Y, as the
    // caller asked.
    m_sizes = V3D(size.x, size.z, size.y);
    NxShape* shape = GetShape();
    if (NxBoxShape* box = shape ? shape->isBox() : nullptr) {
        const float h = scale / 2.0f;
        box->setDimensions(NxVec3(LayerSize(m_sizes.x * h), LayerSize(m_sizes.y * h), LayerSize(m_sizes.z * h)));
        // Density 0 makes the layer work from the total mass: the inertia follows the new size
        // while the mass stays as it was. The other size setters rely on this as well.
        m_actor->updateMassFromShapes(0.0f, GetMass());
    }
    const V3D a(std::fabs(size.x), std::fabs(size.y), std::fabs(size.z));
    // Half the diagonal, enough to enclose the box in any rotation: (30, 40, 120) has length 130
    // and gives 65.
    GetCapsule().SetRadius(a.Length() / 2.0f);
    SetupCcdSkeleton();
}

bool cPxBodyBox::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    if (IsName(name, "BoxDimensions")) {
        if (set) {
            // A size that is not finite is refused before anything changes, and the base class is
            // not asked.
            if (!std::isfinite(*x) || !std::isfinite(*y) || !std::isfinite(*z))
                return false;
            SetBoxDimensions(V3D(float(*x), float(*y), float(*z)), 1.0f);
        } else {
            *x = m_sizes.x, *y = m_sizes.y, *z = m_sizes.z;
        }
        return true;
    }
    return cPxBodyPhysics::AccessVector3(name, x, y, z, set);
}

void cPxBodyBox::DebugRender() {
    NxShape* shape = GetShape();
    if (NxBoxShape* box = shape ? shape->isBox() : nullptr) {
        NxBox obb;
        // The box is drawn from the layer's own world pose and half sizes, so the picture shows
        // what really collides, including a size raised to the minimum.
        box->getWorldOBB(obb);
        NxMat34 pose(obb.rot, obb.center);
        const V3D e(obb.extents.x, obb.extents.y, obb.extents.z);
        DrawWireBox(ToM4D(pose), -e, e, ShapeColour());
        DrawName(V3D(obb.center.x, obb.center.y + obb.extents.y + 10.0f, obb.center.z));
    }
    cPxBodyPhysics::DebugRender();
}

// ---------------------------------------------------------------- capsule

cPxBodyCapsule::cPxBodyCapsule(const char* name, float x, float y, float z, float mass)
    : cPxBodyPhysics(name, x, y, z) {
    AddEntityFlags(0x400);
    SetDamping(0.5f);
    CreateShape();
    SetMass(mass);
}

bool cPxBodyCapsule::IsTypeName(const char* typeName) const {
    return IsName(typeName, "PxCapsulePhysics") || cPxBodyPhysics::IsTypeName(typeName);
}

// Needs no local turn, since a PhysX capsule already lies along its own Y axis. The sizes are the
// descriptor's defaults until the two setters run.
void cPxBodyCapsule::CreateShape() {
    if (!m_actor)
        return;
    NxCapsuleShapeDesc desc;
    desc.shapeFlags |= NX_SF_VISUALIZATION;
    desc.userData = m_actor->userData;
    m_actor->createShape(desc);
}

// Again 65 percent of the outer size: 1.3 times the radius is 0.65 of the diameter, and the height
// counts both round ends. Radius 21 and length 60 give 27.3, 66.3 and 27.3, keyed as 27, 66 and
// 27.
void cPxBodyCapsule::SetupCcdSkeleton() {
    GiveBoxSkeleton(SceneManager(), GetShape(), m_radius * 1.3f, (2.0f * m_radius + m_length) * 0.65f, m_radius * 1.3f,
                    &m_savedSkeleton);
}

void cPxBodyCapsule::SetCapsuleRadius(float radius, float scale) {
    m_radius = radius * scale;
    NxShape* shape = GetShape();
    if (NxCapsuleShape* capsule = shape ? shape->isCapsule() : nullptr) {
        capsule->setRadius(LayerSize(m_radius));
        m_actor->updateMassFromShapes(0.0f, GetMass());
    }
    // Reaches from the centre to the tip of a round end: half the length plus the radius, so 60
    // and 21 give 51. A length not yet positive counts as zero.
    GetCapsule().SetRadius((m_length > 0.0f ? m_length : 0.0f) / 2.0f + m_radius);
    // The skeleton needs both sizes, so it is built only once the other one is positive. Setting
    // length and radius in either order therefore ends with a skeleton made from the final pair.
    if (m_length > 0.0f)
        SetupCcdSkeleton();
}

void cPxBodyCapsule::SetCapsuleLength(float length, float scale) {
    m_length = length * scale;
    NxShape* shape = GetShape();
    if (NxCapsuleShape* capsule = shape ? shape->isCapsule() : nullptr) {
        capsule->setHeight(LayerSize(m_length));
        m_actor->updateMassFromShapes(0.0f, GetMass());
    }
    // The mirror of SetCapsuleRadius: here it is the radius that counts as zero until it is
    // positive.
    GetCapsule().SetRadius((m_radius > 0.0f ? m_radius : 0.0f) + m_length / 2.0f);
    if (m_radius > 0.0f)
        SetupCcdSkeleton();
}

bool cPxBodyCapsule::AccessFloat(const char* name, double* value, bool set) {
    const bool radius = IsName(name, "CapsuleRadius");
    if (radius || IsName(name, "CapsuleLength")) {
        if (!set) {
            *value = radius ? m_radius : m_length;
            return true;
        }
        // Reading works at any time; only a write is checked, and a refused one leaves the capsule
        // as it was.
        if (!std::isfinite(*value))
            return false;
        if (radius)
            SetCapsuleRadius(float(*value), 1.0f);
        else
            SetCapsuleLength(float(*value), 1.0f);
        return true;
    }
    return cPxBodyPhysics::AccessFloat(name, value, set);
}

void cPxBodyCapsule::DebugRender() {
    if (NxShape* shape = GetShape()) {
        M4D turn;
        turn.SetRotationX(1.5707964f);
        const M4D pose = ToM4D(shape->getGlobalPose());
        M4D m;
        M4DMultiply(turn, &m, pose);
        // Drawn from the stored length and radius, not from the shape, so a size the layer had to
        // raise to its minimum still appears as it was requested.
        DrawWireCapsule(m, m_length, m_radius, ShapeColour());
        const NxVec3 c = shape->getGlobalPosition();
        DrawName(V3D(c.x, c.y + m_radius + 10.0f, c.z));
    }
    cPxBodyPhysics::DebugRender();
}

// ---------------------------------------------------------------- sphere

cPxBodySphere::cPxBodySphere(const char* name, float x, float y, float z, float radius, float mass)
    : cPxBodyPhysics(name, x, y, z), m_radius(radius) {
    AddEntityFlags(0x200);
    SetDamping(0.5f);
    CreateShape();
    // The qualified call runs the base class's version and no other.
    cPxBodyPhysics::SetupCcdSkeleton();
    // Gives the shape its real radius at once, unlike the box and the capsule, which wait for a
    // later call. It must follow CreateShape, because it edits the existing shape.
    SetSphereRadius(radius, 1.0f);
    SetMass(mass);
}

bool cPxBodySphere::IsTypeName(const char* typeName) const {
    return IsName(typeName, "PxSpherePhysics") || cPxBodyPhysics::IsTypeName(typeName);
}

void cPxBodySphere::CreateShape() {
    if (!m_actor)
        return;
    NxSphereShapeDesc desc;
    desc.shapeFlags |= NX_SF_VISUALIZATION;
    desc.userData = m_actor->userData;
    m_actor->createShape(desc);
}

void cPxBodySphere::SetSphereRadius(float radius, float scale) {
    m_radius = radius * scale;
    NxShape* shape = GetShape();
    if (NxSphereShape* sphere = shape ? shape->isSphere() : nullptr) {
        sphere->setRadius(LayerSize(m_radius));
        m_actor->updateMassFromShapes(0.0f, GetMass());
    }
    // A sphere's collision radius is simply its own radius; the shape has no offset or length to
    // add.
    GetCapsule().SetRadius(m_radius);
}

bool cPxBodySphere::AccessFloat(const char* name, double* value, bool set) {
    if (IsName(name, "SphereRadius")) {
        if (!set) {
            *value = m_radius;
            return true;
        }
        if (!std::isfinite(*value))
            return false;
        SetSphereRadius(float(*value), 1.0f);
        return true;
    }
    return cPxBodyPhysics::AccessFloat(name, value, set);
}

void cPxBodySphere::DebugRender() {
    if (NxShape* shape = GetShape()) {
        const NxVec3 c = shape->getGlobalPosition();
        DebugDrawSphere(V3D(c.x, c.y, c.z), m_radius, ShapeColour(), 10, 10);
        DrawName(V3D(c.x, c.y + m_radius + 10.0f, c.z));
    }
    cPxBodyPhysics::DebugRender();
}

// ---------------------------------------------------------------- convex mesh

cPxBodyConvexMesh::cPxBodyConvexMesh(const char* name, float x, float y, float z, float mass)
    : cPxBodyPhysics(name, x, y, z), m_mass(mass) {
    // No shape is made here, since a convex body has none until a mesh is known. The mass waits in
    // m_mass until CreateConvexShape succeeds.
    AddEntityFlags(0x800);
    SetDamping(0.0f);
}

bool cPxBodyConvexMesh::IsTypeName(const char* typeName) const {
    return IsName(typeName, "PxConvexMeshPhysics") || cPxBodyPhysics::IsTypeName(typeName);
}

// m_mass keeps the constructor's value, and CreateConvexShape applies that one. A caller that
// wants another mass must set it after the shape is made, as CreateBodyFromActor does.
void cPxBodyConvexMesh::SetMass(float mass) {
    cPxBodyPhysics::SetMass(mass);
}

void cPxBodyConvexMesh::SetupCcdSkeleton() {
    NxShape* shape = GetShape();
    if (!shape)
        return;
    NxBounds3 b;
    // World bounds are aligned to the world's axes, so the skeleton depends on the body's rotation
    // at this moment. Its edges are a quarter of the bounds: 120 units wide gives 30.
    shape->getWorldBounds(b);
    const NxVec3 size = b.max - b.min;
    GiveBoxSkeleton(SceneManager(), shape, 0.25f * size.x, 0.25f * size.y, 0.25f * size.z, &m_savedSkeleton);
}

// With a description, file is only the name the cooked mesh is cached under and scale applies;
// without one, file is the mesh to import and scale is not used. Returns true only if the actor
// got its shape.
bool cPxBodyConvexMesh::CreateConvexShape(const char* file, const NxuConvexMesh* description, float scale) {
    cPhysicsScene* manager = SceneManager();
    if (!m_actor || !manager) {
        DebugPrintf("ERROR : '%s' ConvexMesh: no physics scene\n", GetName());
        return false;
    }
    // The offset travels to the import through a global variable, so it has to be set before the
    // mesh is made and cleared afterwards.
    SetPxsOffsetGvar(m_importOffset);
    NxConvexMesh* mesh = nullptr;
    if (description) {
        // A copy is handed over, so the caller's description keeps its unscaled points for the
        // next body made from it.
        std::vector<NxVec3> points = description->points;
        mesh = manager->CreateCachedConvexMesh(file, points, description->triangles, scale);
    } else {
        mesh = manager->ImportConvexMesh(file);
    }
    NxShape* shape = nullptr;
    if (mesh) {
        NxConvexShapeDesc desc;
        // Unlike the other three shapes, this one is left out of ray casts and overlap queries.
        desc.shapeFlags |= NX_SF_DISABLE_SCENE_QUERIES | NX_SF_VISUALIZATION;
        desc.userData = m_actor->userData;
        desc.meshData = mesh;
        // skin width 0.05 is the layer's own contact margin
        shape = m_actor->createShape(desc);
    }
    if (shape) {
        m_shapeCreated = true;
        NxConvexMeshDesc points;
        // The radius comes from the mesh's own points, not from world bounds, so it does not vary
        // with the pose. It is half the diagonal of their bounding box.
        mesh->saveToDesc(points);
        NxBounds3 bounds;
        const char* base = static_cast<const char*>(points.points);
        for (NxU32 i = 0; base && i < points.numVertices; ++i)
            bounds.include(*reinterpret_cast<const NxVec3*>(base + i * points.pointStrideBytes));
        if (!bounds.isEmpty())
            GetCapsule().SetRadius((bounds.max - bounds.min).magnitude() / 2.0f);
    } else {
        DebugPrintf("ERROR : '%s' ConvexMesh: no convex shape from '%s'\n", GetName(), file ? file : "");
    }
    // Reached after a failure too; otherwise the next body's import would inherit this offset.
    SetPxsOffsetGvar(V3D(0, 0, 0));
    if (shape) {
        SetMass(m_mass);
        SetupCcdSkeleton();
    }
    return shape != nullptr;
}

bool cPxBodyConvexMesh::AccessString(const char* name, const char** value, bool set) {
    if (IsName(name, "ConvexMesh")) {
        // Write-only: a read, or a write of null, reports false.
        if (!set || !*value)
            return false;
        return CreateConvexShape(*value, nullptr, 1.0f);
    }
    return cPxBodyPhysics::AccessString(name, value, set);
}

bool cPxBodyConvexMesh::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    if (IsName(name, "PxsOffset")) {
        if (!set || !std::isfinite(*x) || !std::isfinite(*y) || !std::isfinite(*z))
            return false;
        SetPxsOffset(V3D(float(*x), float(*y), float(*z)));
        return true;
    }
    return cPxBodyPhysics::AccessVector3(name, x, y, z, set);
}

void cPxBodyConvexMesh::DebugRender() {
    NxShape* shape = GetShape();
    NxConvexShape* convex = shape ? shape->isConvexMesh() : nullptr;
    if (convex) {
        const M4D pose = ToM4D(shape->getGlobalPose());
        NxConvexMesh& mesh = convex->getConvexMesh();
        const NxU32 triangles = mesh.getCount(0, NX_ARRAY_TRIANGLES);
        const NxU32* index = static_cast<const NxU32*>(mesh.getBase(0, NX_ARRAY_TRIANGLES));
        const char* points = static_cast<const char*>(mesh.getBase(0, NX_ARRAY_VERTICES));
        const NxU32 stride = mesh.getStride(0, NX_ARRAY_VERTICES);
        auto at = [&](NxU32 i) {
            const NxVec3& p = *reinterpret_cast<const NxVec3*>(points + i * stride);
            return V3D(p.x, p.y, p.z);
        };
        // Three consecutive indices make a triangle, so triangle 2 uses entries 6, 7 and 8. A
        // missing index or point array draws nothing.
        for (NxU32 t = 0; index && points && t < triangles; ++t)
            DebugDrawTriangleTo(pose, at(index[3 * t]), at(index[3 * t + 1]), at(index[3 * t + 2]), ShapeColour());
        NxBounds3 b;
        shape->getWorldBounds(b);
        const NxVec3 c = b.getCenter();
        DrawName(V3D(c.x, c.y + (b.max.y - b.min.y) / 2.0f + 10.0f, c.z));
    }
    cPxBodyPhysics::DebugRender();
}

// ---------------------------------------------------------------- creation by type hash

namespace {

cEntity* MakeBox(const char* name, float x, float y, float z) {
    return new cPxBodyBox(name, x, y, z, 100.0f);
}
cEntity* MakeCapsule(const char* name, float x, float y, float z) {
    return new cPxBodyCapsule(name, x, y, z, 100.0f);
}
cEntity* MakeSphere(const char* name, float x, float y, float z) {
    // The sphere takes a radius before its mass, so this is radius 100 and mass 1, where the other
    // kinds get mass 100.
    return new cPxBodySphere(name, x, y, z, 100.0f, 1.0f);
}
cEntity* MakeConvex(const char* name, float x, float y, float z) {
    return new cPxBodyConvexMesh(name, x, y, z, 100.0f);
}

} // namespace

// Has to run before a scene is instantiated: CreateBodyFromActor asks the world for bodies by
// these hashes and casts each result to the class made here.
void RegisterRigidBodyClasses() {
    cWorld::RegisterEntityClass(EntityType::PxBoxPhysics, &MakeBox);
    cWorld::RegisterEntityClass(EntityType::PxCapsulePhysics, &MakeCapsule);
    cWorld::RegisterEntityClass(EntityType::PxSpherePhysics, &MakeSphere);
    cWorld::RegisterEntityClass(EntityType::PxConvexMeshPhysics, &MakeConvex);
    RegisterRigidBodyNatives();
}

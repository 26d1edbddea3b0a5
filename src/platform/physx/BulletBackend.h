// Inside the physics layer: the Bullet objects behind the SDK's interfaces.
//
// Lengths cross the boundary ×0.01 (centimetres to metres), masses are
// kilograms on both sides, so impulses scale like lengths and inertia
// ×0.0001. An actor is one btRigidBody (mass 0 when static); its shapes are
// the body's shape directly when there is one shape at the actor's origin,
// else children of a compound. The body's frame sits at the actor's centre
// of mass: body = actor pose · (identity, centre of mass).
#pragma once

#include "platform/physx/NxPhysics.h"

#include <btBulletDynamicsCommon.h>

#include <cstdarg>
#include <string>
#include <vector>

namespace nxb {

// Multiply by kToMetres on the way into Bullet and by kToCm on the way out. Both are btScalar, so
// the scaling is done in Bullet's own precision and the cast to float comes last.
const btScalar kToMetres = btScalar(0.01);
const btScalar kToCm = btScalar(100);

// For points and other lengths: (250, 0, -40) cm becomes (2.5, 0, -0.4) m. A unit vector has to go
// through DirToBt instead, or it would arrive with length 0.01.
inline btVector3 PosToBt(const NxVec3& v) {
    return btVector3(v.x, v.y, v.z) * kToMetres;
}
inline NxVec3 PosToNx(const btVector3& v) {
    return NxVec3(float(v.x() * kToCm), float(v.y() * kToCm), float(v.z() * kToCm));
}
// No scaling, for vectors whose size does not depend on the unit of length, such as normals and
// axes. An impulse does depend on it, which is why ClothImpl::Collide multiplies its own by
// kToMetres.
inline btVector3 DirToBt(const NxVec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline NxVec3 DirToNx(const btVector3& v) {
    return NxVec3(float(v.x()), float(v.y()), float(v.z()));
}
// Both sides index by row and then by column, and Bullet's nine-value constructor takes the rows
// one after another, so the values go over in reading order. Mixing up r and c here or in RotToNx
// would give the transpose, which for a rotation turns the other way.
inline btMatrix3x3 RotToBt(const NxMat33& m) {
    return btMatrix3x3(m.m[0][0], m.m[0][1], m.m[0][2], m.m[1][0], m.m[1][1], m.m[1][2], m.m[2][0], m.m[2][1],
                       m.m[2][2]);
}
inline NxMat33 RotToNx(const btMatrix3x3& b) {
    NxMat33 m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.m[r][c] = float(b[r][c]);
    return m;
}
// Only the translation is scaled, since a rotation has no unit. PoseToNx is the inverse and must
// stay in step with any change made here.
inline btTransform PoseToBt(const NxMat34& p) {
    return btTransform(RotToBt(p.M), PosToBt(p.t));
}
inline NxMat34 PoseToNx(const btTransform& t) {
    return NxMat34(RotToNx(t.getBasis()), PosToNx(t.getOrigin()));
}

// Reports through the SDK's output stream (or the cooking library's) and
// remembers the code as the last error.
void Report(NxErrorCode code, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The attribute's numbers count parameters from 1: the format is the second, the values to print
// start at the third. The compiler then checks the arguments of each call, so an NxReal is passed
// as double and a size_t needs %zu.
void ReportCooking(NxErrorCode code, const char* format, ...) __attribute__((format(printf, 2, 3)));

// ---------------------------------------------------------------- meshes

struct MeshData {
    // Flat: vertex i takes the floats 3i to 3i + 2, so the length has to stay a multiple of three.
    // The cloth code indexes it this way without a check of its own.
    std::vector<float> vertices;     // x, y, z in centimetres
    // An index counts vertices, not floats: index 4 stands for the floats 12 to 14 of vertices.
    std::vector<uint32_t> triangles; // three indices each
    std::vector<uint16_t> materials; // one per triangle, or empty
    NxU32 TriangleCount() const { return NxU32(triangles.size() / 3); }
    NxU32 VertexCount() const { return NxU32(vertices.size() / 3); }
};

enum CookedKind { COOKED_TRIANGLE_MESH = 1, COOKED_CONVEX_MESH = 2, COOKED_CLOTH_MESH = 3 };
// Writes one cooked mesh; false when the stream refused the bytes.
bool WriteCookedMesh(CookedKind kind, const MeshData& mesh, NxStream& stream);
// Reads one cooked mesh of the kind; false and a report for damaged data.
bool ReadCookedMesh(CookedKind kind, const NxStream& stream, MeshData& mesh);

class TriangleMeshImpl : public NxTriangleMesh {
public:
    explicit TriangleMeshImpl(MeshData&& data);
    ~TriangleMeshImpl() override;
    NxU32 getSubmeshCount() const override { return 1; }
    NxU32 getCount(NxU32 submesh, NxInternalArray array) const override;
    NxInternalFormat getFormat(NxU32 submesh, NxInternalArray array) const override;
    const void* getBase(NxU32 submesh, NxInternalArray array) const override;
    NxU32 getStride(NxU32 submesh, NxInternalArray array) const override;
    NxMaterialIndex getTriangleMaterial(NxTriangleID triangle) const override;
    bool saveToDesc(NxTriangleMeshDesc& desc) const override;
    NxU32 getReferenceCount() const override { return refs; }

    MeshData data;
    std::vector<btScalar> metres;
    // Bullet's vertex array keeps pointers to the vertices and indices it is given, not copies,
    // and the BVH shape in turn only refers to the array. Whatever was handed over must therefore
    // neither move nor be freed while the shape is in use.
    btTriangleIndexVertexArray* array = nullptr;
    // The cloth solver asks this shape directly for the triangles around a particle, in metres and
    // in the mesh's own frame, so it has to exist for as long as a shape of the scene uses the
    // mesh.
    btBvhTriangleMeshShape* shape = nullptr;
    NxU32 refs = 0;
};

class ConvexMeshImpl : public NxConvexMesh {
public:
    explicit ConvexMeshImpl(MeshData&& data);
    ~ConvexMeshImpl() override;
    NxU32 getCount(NxU32 submesh, NxInternalArray array) const override;
    NxInternalFormat getFormat(NxU32 submesh, NxInternalArray array) const override;
    const void* getBase(NxU32 submesh, NxInternalArray array) const override;
    NxU32 getStride(NxU32 submesh, NxInternalArray array) const override;
    bool saveToDesc(NxConvexMeshDesc& desc) const override;
    NxU32 getReferenceCount() const override { return refs; }
    // Volume in cubic centimetres and centroid, from the hull's triangles.
    double Volume(NxVec3* centroid) const;

    // In centimetres. ClothImpl::GatherColliders makes its collision planes from these triangles,
    // so they must cover the whole hull: a missing face would leave that side without a plane.
    // Their winding does not matter there, as each normal is turned away from the mean of the
    // vertices.
    MeshData data;
    btConvexHullShape* shape = nullptr;
    NxU32 refs = 0;
};

class ClothMeshImpl : public NxClothMesh {
public:
    // Takes over the arrays without copying them; the caller's MeshData is left moved from and
    // should not be read afterwards.
    explicit ClothMeshImpl(MeshData&& d) : data(std::move(d)) {}
    NxU32 getCount(NxU32 submesh, NxInternalArray array) const override;
    const void* getBase(NxU32 submesh, NxInternalArray array) const override;
    NxU32 getReferenceCount() const override { return refs; }
    bool saveToDesc(NxClothMeshDesc& desc) const override;
    // The rest shape for the cloths made from this mesh. Each one copies the triangles and
    // vertices in ClothImpl::Init, so a tear in one cloth changes neither this data nor another
    // cloth.
    MeshData data;
    // ClothImpl gives back one reference in its destructor, and the cloth reads data through a
    // plain pointer while it is being set up.
    NxU32 refs = 0;
};

// Holds a bounding box and a reference count; no triangles are kept, so whatever is computed from
// a skeleton can depend on the box alone.
class SkeletonImpl : public NxCCDSkeleton {
public:
    NxBounds3 getBounds() const override { return bounds; }
    NxU32 getReferenceCount() const override { return refs; }
    // The swept sphere: half the smallest extent, in metres.
    btScalar SweptRadius() const;
    NxBounds3 bounds;
    NxU32 refs = 0;
};

// ---------------------------------------------------------------- scene objects

class SceneImpl;

// A list a query fills and drops, taken from a pool of the calling thread:
// queries come many times a frame, and a list that has grown is reused
// instead of allocated again. A pool, not one list, since a report callback
// may query again; a list grown past kKeep goes back to the heap.
template <class T>
class ScratchList {
public:
    // Takes the list returned last, or starts with an empty one that allocates when first filled.
    // Two objects alive at once hold different lists, because the one in use has left the pool.
    ScratchList() {
        std::vector<std::vector<T>>& pool = Pool();
        if (!pool.empty()) {
            m_list = std::move(pool.back());
            pool.pop_back();
        }
    }
    ~ScratchList() {
        // The test is on capacity, not size, since capacity is the memory the pool would hold on
        // to. A list with room for 4096 elements is kept; one that has grown to 5000 is freed with
        // the member, even if it holds three elements now.
        if (m_list.capacity() > kKeep)
            return;
        // The next user relies on finding the list empty. clear() destroys the elements but leaves
        // the capacity, which is the whole gain of the pool.
        m_list.clear();
        Pool().push_back(std::move(m_list));
    }
    // Each list has one holder. Copying would duplicate its contents, and both copies would end up
    // in the pool.
    ScratchList(const ScratchList&) = delete;
    ScratchList& operator=(const ScratchList&) = delete;
    // The reference and the elements are good only while the ScratchList lives; afterwards the
    // same memory may serve another query. Copy out whatever must last longer.
    std::vector<T>& operator*() { return m_list; }
    std::vector<T>* operator->() { return &m_list; }

private:
    static constexpr size_t kKeep = 4096;
    static std::vector<std::vector<T>>& Pool() {
        // One pool per thread and per element type, so no lock is needed. A list goes to the pool
        // of the thread that destroys the ScratchList.
        thread_local std::vector<std::vector<T>> pool;
        return pool;
    }
    std::vector<T> m_list;
};
class ActorImpl;
class SdkImpl;
class ClothImpl;

class MaterialImpl : public NxMaterial {
public:
    MaterialImpl(SceneImpl* s, NxMaterialIndex i) : scene(s), index(i) {}
    ~MaterialImpl() override {}
    NxMaterialIndex getMaterialIndex() override { return index; }
    void loadFromDesc(const NxMaterialDesc& desc) override;
    void saveToDesc(NxMaterialDesc& desc) const override;
    void setDynamicFriction(NxReal v) override;
    NxReal getDynamicFriction() const override { return desc.dynamicFriction; }
    void setStaticFriction(NxReal v) override;
    NxReal getStaticFriction() const override { return desc.staticFriction; }
    void setRestitution(NxReal v) override;
    NxReal getRestitution() const override { return desc.restitution; }
    NxScene& getScene() const override;

    SceneImpl* scene;
    // The slot in SceneImpl::materials. Shapes keep this number and not a pointer, so it must not
    // change while a shape uses it.
    NxMaterialIndex index;
    NxMaterialDesc desc;
};

// The state every shape kind shares; ShapeT<> puts it behind the typed
// interface.
class ShapeImpl {
public:
    virtual ~ShapeImpl();
    // ShapeImpl does not derive from NxShape, so this is the way from the shared state to the
    // typed interface; ShapeOf goes the other way.
    virtual NxShape* Nx() = 0;

    ActorImpl* actor = nullptr;
    // Decides which of the geometry fields below may be read. The cloth's distance test follows
    // mesh for NX_SHAPE_MESH and convex for NX_SHAPE_CONVEX without a null check, so the type and
    // its pointer have to be set together.
    NxShapeType type = NX_SHAPE_SPHERE;
    NxMat34 localPose;
    NxU32 flags = 0;
    NxCollisionGroup group = 0;
    NxMaterialIndex material = 0;
    NxReal density = 1, mass = -1;
    NxCCDSkeleton* skeleton = nullptr;
    std::string name;
    // The cloth takes height as the length of the capsule's middle segment along y, without the
    // round ends: with height 20 and radius 5 the surface reaches from -15 to 15.
    NxReal radius = 0, height = 0; // sphere, capsule
    NxVec3 halfExtents;            // box
    TriangleMeshImpl* mesh = nullptr;
    ConvexMeshImpl* convex = nullptr;
    btCollisionShape* bt = nullptr;
    bool ownsBt = true;
    int child = -1; // index in the actor's compound, or -1

    // (Re)makes bt from the geometry; false for a degenerate one.
    bool BuildBt();
    btTransform WorldTransform() const;
    NxMat34 GlobalPose() const;
    // Volume in cubic centimetres, and the centre of that volume in the
    // shape's own frame.
    double Volume(NxVec3* centre) const;
    NxMaterialIndex MaterialOf(int triangle) const;
    // groups holds one bit per collision group: a shape in group 3 passes with mask 8 and fails
    // with mask 7. The flag that disables scene queries wins over the mask. The group has to be
    // below 32, the number of bits in the mask.
    bool PassesQuery(NxU32 groups) const { return !(flags & NX_SF_DISABLE_SCENE_QUERIES) && ((groups >> group) & 1u); }
    void Bounds(NxBounds3& b) const;
    bool Raycast(const NxRay& ray, NxReal maxDist, NxRaycastHit& hit) const;
    bool OverlapsShape(const btCollisionShape* query, const btTransform& queryPose) const;
    bool OverlapSphere(const NxSphere& s) const;
    bool OverlapBox(const NxBounds3& b, const NxMat33* rot) const;
};

// Callers test the result for null before they use it, as attachToShape and detachFromShape do.
ShapeImpl* ShapeOf(const NxShape* shape);

class ActorImpl : public NxActor {
public:
    ActorImpl(SceneImpl* s, NxU32 id) : scene(s), id(id) {}
    ~ActorImpl() override;

    NxScene& getScene() const override;
    // hasName keeps a missing name apart from an empty one: after setName("") getName returns an
    // empty string, after setName(nullptr) it returns null.
    void setName(const char* n) override { name = n ? n : "", hasName = n != nullptr; }
    const char* getName() const override { return hasName ? name.c_str() : nullptr; }
    bool isDynamic() const override { return dynamic; }
    void setGroup(NxActorGroup g) override { group = g; }
    NxActorGroup getGroup() const override { return group; }

    void setGlobalPose(const NxMat34& pose) override;
    void setGlobalPosition(const NxVec3& p) override;
    void setGlobalOrientation(const NxMat33& m) override;
    void setGlobalOrientationQuat(const NxQuat& q) override;
    NxMat34 getGlobalPose() const override;
    // Goes through getGlobalPose, as the orientation does, so there is one place where the actor's
    // pose is worked out. A caller that wants both parts saves work by asking for the pose once.
    NxVec3 getGlobalPosition() const override { return getGlobalPose().t; }
    NxMat33 getGlobalOrientation() const override { return getGlobalPose().M; }
    NxQuat getGlobalOrientationQuat() const override;
    void moveGlobalPose(const NxMat34& pose) override;
    void moveGlobalPosition(const NxVec3& p) override;
    void moveGlobalOrientation(const NxMat33& m) override;
    void moveGlobalOrientationQuat(const NxQuat& q) override;

    NxShape* createShape(const NxShapeDesc& desc) override;
    void releaseShape(NxShape& shape) override;
    NxU32 getNbShapes() const override { return NxU32(nxShapes.size()); }
    // The array is the vector's own storage, so any change to nxShapes may move it. Fetch it again
    // after creating or releasing a shape.
    NxShape* const* getShapes() const override { return nxShapes.empty() ? nullptr : nxShapes.data(); }

    void raiseActorFlag(NxActorFlag flag) override;
    void clearActorFlag(NxActorFlag flag) override;
    bool readActorFlag(NxActorFlag flag) const override { return (actorFlags & flag) != 0; }
    void raiseBodyFlag(NxBodyFlag flag) override;
    void clearBodyFlag(NxBodyFlag flag) override;
    bool readBodyFlag(NxBodyFlag flag) const override { return (bodyFlags & flag) != 0; }

    bool updateMassFromShapes(NxReal density, NxReal totalMass) override;
    void setMass(NxReal m) override;
    // A static actor reports 0 whatever the mass field holds.
    NxReal getMass() const override { return dynamic ? mass : 0; }
    NxVec3 getMassSpaceInertiaTensor() const override { return inertia; }
    NxVec3 getCMassGlobalPosition() const override;

    void setLinearVelocity(const NxVec3& v) override;
    NxVec3 getLinearVelocity() const override;
    void setAngularVelocity(const NxVec3& w) override;
    NxVec3 getAngularVelocity() const override;
    // A negative damping would add speed, so it becomes 0. The value is only stored here and does
    // not reach the Bullet body in this call.
    void setLinearDamping(NxReal d) override { linearDamping = d < 0 ? 0 : d; }
    NxReal getLinearDamping() const override { return linearDamping; }
    void setAngularDamping(NxReal d) override { angularDamping = d < 0 ? 0 : d; }
    NxReal getAngularDamping() const override { return angularDamping; }
    void setMaxAngularVelocity(NxReal w) override { maxAngularVelocity = w; }

    void addForce(const NxVec3& force, NxForceMode mode, bool wakeup) override;
    void addForceAtPos(const NxVec3& force, const NxVec3& pos, NxForceMode mode, bool wakeup) override;
    void addTorque(const NxVec3& torque, NxForceMode mode, bool wakeup) override;

    bool isSleeping() const override;
    void wakeUp(NxReal wakeCounterValue) override;
    void putToSleep() override;
    void setSleepEnergyThreshold(NxReal t) override;
    NxReal getSleepEnergyThreshold() const override { return sleepEnergy; }
    void setCCDMotionThreshold(NxReal t) override;
    NxReal getCCDMotionThreshold() const override { return ccdThreshold; }

    // Builds the body and the shapes; false (reported) when a shape fails.
    bool Init(const NxActorDesc& desc);
    bool IsKinematic() const { return dynamic && (bodyFlags & NX_BF_KINEMATIC); }
    // For a dynamic actor exactly one of IsKinematic and IsMoving is true; for a static one both
    // are false. Two-way cloth collision pushes a body only when this holds, since a kinematic one
    // follows its path whatever hits it.
    bool IsMoving() const { return dynamic && !(bodyFlags & NX_BF_KINEMATIC); }
    // Puts the shapes into the body's collision shape again.
    void RebuildCollision();
    // Mass, inertia and centre of mass from the shapes.
    void MassFromShapes(NxReal density, NxReal totalMass, bool keepCentre);
    void ApplyMassToBody();
    void ApplyMaterials();
    void ApplyCollisionFlags();
    void ApplySleepThresholds();
    void ApplyCcd();
    btTransform BodyFromActor(const NxMat34& pose) const;
    // Before each sub-step: kinematic path, held forces, damping.
    void PreSubStep(btScalar h, int step, int steps);

    SceneImpl* scene;
    NxU32 id;
    btRigidBody* body = nullptr;
    btCompoundShape* compound = nullptr;
    btEmptyShape empty;
    std::vector<ShapeImpl*> shapes;
    // A second list beside shapes, because getShapes hands out a plain array of NxShape pointers
    // and a ShapeImpl is not an NxShape. Both lists have to change together.
    std::vector<NxShape*> nxShapes;
    bool dynamic = false;
    NxU32 bodyFlags = 0, actorFlags = 0;
    NxActorGroup group = 0;
    std::string name;
    bool hasName = false;
    NxVec3 centre; // centre of mass in the actor's frame
    NxReal mass = 0;
    NxVec3 inertia; // kg·cm², mass frame
    NxReal linearDamping = 0, angularDamping = 0, maxAngularVelocity = -1;
    NxReal ccdThreshold = 0, sleepEnergy = -1;
    NxReal sleepLinear = -1, sleepAngular = -1;
    bool hasTarget = false;
    // btTransform's default constructor sets nothing, so neither holds a usable pose until one is
    // stored. hasTarget starts false for that reason and has to be checked before they are read.
    btTransform moveFrom, moveTo;
    // btVector3 leaves its values unset by default too, hence the explicit zeros: a sum that
    // started from garbage would throw the body about.
    btVector3 heldForce{0, 0, 0}, heldTorque{0, 0, 0};
    bool customMaterials = false;
};

class JointImpl : public NxJoint {
public:
    NxJointType getType() const override { return type; }
    void getActors(NxActor** actor1, NxActor** actor2) override;
    NxVec3 getGlobalAnchor() const override;
    void setGlobalAnchor(const NxVec3& point) override;
    void setBreakable(NxReal force, NxReal torque) override { maxForce = force, maxTorque = torque; }
    void getBreakable(NxReal& force, NxReal& torque) override { force = maxForce, torque = maxTorque; }
    NxJointState getState() override { return broken ? NX_JS_BROKEN : NX_JS_SIMULATING; }
    NxScene& getScene() const override;
    NxU32 getFlags() const override { return flags; }

    // Takes the constraint out of the world for good.
    void Break();
    // After a sub-step: breaks when the applied force or torque passes its limit.
    void CheckBreak(btScalar h);

    SceneImpl* scene = nullptr;
    NxJointType type = NX_JOINT_FIXED;
    NxU32 flags = 0;
    ActorImpl* actors[2] = {nullptr, nullptr};
    btGeneric6DofConstraint* constraint = nullptr;
    // Bullet stores only a pointer to a feedback struct set on a constraint, so this one has to
    // stay at its address for as long as the constraint may write to it.
    btJointFeedback feedback;
    // The largest float stands for a joint that does not break, as no finite force can pass it.
    NxReal maxForce = NX_MAX_F32, maxTorque = NX_MAX_F32;
    bool broken = false;
    NxVec3 anchorAtBreak;
};

class SceneImpl : public NxScene {
public:
    SceneImpl(SdkImpl* sdk, const NxSceneDesc& desc);
    ~SceneImpl() override;
    // The world pointer doubles as the sign that setup worked; check this after construction,
    // before the scene is used.
    bool Valid() const { return world != nullptr; }

    NxActor* createActor(const NxActorDesc& desc) override;
    void releaseActor(NxActor& actor) override;
    NxU32 getNbActors() const override { return NxU32(nxActors.size()); }
    NxActor** getActors() override { return nxActors.empty() ? nullptr : nxActors.data(); }

    NxMaterial* createMaterial(const NxMaterialDesc& desc) override;
    void releaseMaterial(NxMaterial& material) override;
    NxU32 getNbMaterials() const override;
    NxMaterialIndex getHighestMaterialIndex() const override { return NxMaterialIndex(materials.size() - 1); }
    NxMaterial* getMaterialFromIndex(NxMaterialIndex index) override;

    void setGravity(const NxVec3& g) override;
    void getGravity(NxVec3& g) override { g = gravity; }
    void setTiming(NxReal maxTimestep, NxU32 maxIter, NxTimeStepMethod method) override;
    void getTiming(NxReal& maxTimestep, NxU32& maxIter, NxTimeStepMethod& method, NxU32* numSubSteps) const override;
    void simulate(NxReal elapsedTime) override;
    void flushStream() override {}
    // Both arguments are ignored: the call does not wait, it only tells whether results are still
    // to be fetched.
    bool checkResults(NxSimulationStatus, bool) override { return pending; }
    bool fetchResults(NxSimulationStatus status, bool block, NxU32* errorState) override;

    void setUserContactReport(NxUserContactReport* r) override { report = r; }
    NxUserContactReport* getUserContactReport() const override { return report; }
    void setUserContactModify(NxUserContactModify* m) override { modify = m; }
    NxUserContactModify* getUserContactModify() const override { return modify; }
    void setActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2, NxU32 flags) override;
    NxU32 getActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2) const override;
    void setActorPairFlags(NxActor& a, NxActor& b, NxU32 flags) override;
    NxU32 getActorPairFlags(NxActor& a, NxActor& b) const override;

    NxShape* raycastClosestShape(const NxRay& worldRay, NxShapesType shapeType, NxRaycastHit& hit, NxU32 groups,
                                 NxReal maxDist, NxU32 hintFlags, const NxGroupsMask* groupsMask,
                                 NxShape** cache) const override;
    bool raycastAnyShape(const NxRay& worldRay, NxShapesType shapeType, NxU32 groups, NxReal maxDist,
                         const NxGroupsMask* groupsMask, NxShape** cache) const override;
    bool checkOverlapSphere(const NxSphere& worldSphere, NxShapesType shapeType, NxU32 activeGroups,
                            const NxGroupsMask* groupsMask) override;
    bool checkOverlapAABB(const NxBounds3& worldBounds, NxShapesType shapeType, NxU32 activeGroups,
                          const NxGroupsMask* groupsMask) override;
    bool checkOverlapOBB(const NxBox& worldBox, NxShapesType shapeType, NxU32 activeGroups,
                         const NxGroupsMask* groupsMask) override;
    NxU32 overlapSphereShapes(const NxSphere& worldSphere, NxShapesType shapeType, NxU32 nbShapes, NxShape** shapes,
                              NxUserEntityReport<NxShape*>* callback, NxU32 activeGroups,
                              const NxGroupsMask* groupsMask, bool accurateCollision) override;
    NxU32 linearCapsuleSweep(const NxCapsule& worldCapsule, const NxVec3& motion, NxU32 flags, void* userData,
                             NxU32 nbShapes, NxSweepQueryHit* shapes, NxUserEntityReport<NxSweepQueryHit>* callback,
                             NxU32 activeGroups, const NxGroupsMask* groupsMask) override;

    NxPhysicsSDK& getPhysicsSDK() override;

    // Actors whose bounds meet the box (metres).
    void Candidates(const btVector3& lo, const btVector3& hi, std::vector<ActorImpl*>& out) const;
    // The type is a set of bits, so a query for both kinds matches every actor. The choice rests
    // on dynamic alone, so a kinematic actor counts as dynamic.
    static bool TypeMatches(const ActorImpl* a, NxShapesType type) {
        return a->dynamic ? (type & NX_DYNAMIC_SHAPES) != 0 : (type & NX_STATIC_SHAPES) != 0;
    }
    NxU32 PairFlags(const ActorImpl* a, const ActorImpl* b) const;
    const MaterialImpl& Material(NxMaterialIndex index) const;
    void SubStep(btScalar h, int step, int steps);
    void CollectTouches(btScalar h);
    void ModifyContacts();
    void MaterialChanged();
    void DropReportsOf(ActorImpl* actor);
    NxJoint* createJoint(const NxJointDesc& desc) override;
    void releaseJoint(NxJoint& joint) override;
    NxU32 getNbJoints() const override { return NxU32(joints.size()); }
    std::vector<JointImpl*> joints;
    NxCloth* createCloth(const NxClothDesc& desc) override;
    void releaseCloth(NxCloth& cloth) override;
    NxU32 getNbCloths() const override { return NxU32(nxCloths.size()); }
    NxCloth** getCloths() override { return nxCloths.empty() ? nullptr : nxCloths.data(); }
    // Cloths let go of a shape that is about to go.
    void ForgetShape(const ShapeImpl* shape);
    std::vector<ClothImpl*> cloths;
    // Entry i is the same cloth as cloths[i], seen through its interface. createCloth appends to
    // both lists and releaseCloth removes the same position from both; getCloths needs this one as
    // a plain array.
    std::vector<NxCloth*> nxCloths;

    SdkImpl* sdk;
    btDefaultCollisionConfiguration* config = nullptr;
    btCollisionDispatcher* dispatcher = nullptr;
    btBroadphaseInterface* broadphase = nullptr;
    btSequentialImpulseConstraintSolver* solver = nullptr;
    // Bullet's world uses the configuration, dispatcher, broadphase and solver but does not own
    // them, so they have to be deleted after it.
    btDiscreteDynamicsWorld* world = nullptr;
    btOverlapFilterCallback* filter = nullptr;

    std::vector<ActorImpl*> actors;
    std::vector<NxActor*> nxActors;
    std::vector<MaterialImpl*> materials; // by index; null for a free index
    NxU32 nextActorId = 1;
    // In centimetres per second squared, as ClothImpl::Step adds it straight to velocities in
    // centimetres: Earth's pull is about -981 on the vertical axis.
    NxVec3 gravity;
    NxReal maxTimestep = 1.0f / 60.0f;
    NxU32 maxIter = 8;
    NxTimeStepMethod method = NX_TIMESTEP_FIXED;
    NxReal accumulator = 0;
    NxU32 lastSubSteps = 0;
    // While this is set, createCloth refuses to work, so the list of cloths does not grow in the
    // middle of a simulation.
    bool pending = false;
    NxUserContactReport* report = nullptr;
    NxUserContactModify* modify = nullptr;
    // The smaller group goes into the high half, so a pair has one key in either order: groups 5
    // and 2 both ways give 2 << 16 | 5 = 131077. A lookup has to order the groups the same way
    // first.
    std::vector<std::pair<NxU32, NxU32>> groupPairFlags; // (g1 << 16 | g2, flags), g1 <= g2
    std::vector<std::pair<uint64_t, NxU32>> actorPairFlags;
    struct Touch {
        uint64_t key; // the two actor ids, lower first
        ActorImpl* a;
        ActorImpl* b;
        NxU32 flags;
        // Orders by pair alone; the flags take no part. Two sorted lists can then be walked side
        // by side to tell new, lasting and lost contacts apart.
        bool operator<(const Touch& o) const { return key < o.key; }
    };
    std::vector<Touch> touching; // actor pairs in touch after the last sub-step, by key
    std::vector<Touch> scratch;
    struct PendingReport {
        // Plain pointers, so an entry must be gone before either of its actors is deleted.
        ActorImpl* actors[2];
        NxU32 events;
        NxContactStreamData data;
    };
    std::vector<PendingReport> reports;
    size_t firstReportOfStep = 0;
    void AddReport(const Touch& t, NxU32 events, btScalar h);
};

class FoundationImpl : public NxFoundationSDK {
public:
    // Reading the error clears it: a second call in a row returns NXE_NO_ERROR. Only the latest
    // code is held, so a caller that wants to know which call failed has to ask after each one.
    NxErrorCode getLastError() override {
        NxErrorCode e = last;
        last = NXE_NO_ERROR;
        return e;
    }
    NxErrorCode last = NXE_NO_ERROR;
};

class SdkImpl : public NxPhysicsSDK {
public:
    SdkImpl(NxUserAllocator* allocator, NxUserOutputStream* stream);
    ~SdkImpl() override;

    NxScene* createScene(const NxSceneDesc& desc) override;
    void releaseScene(NxScene& scene) override;
    NxU32 getNbScenes() const override { return NxU32(scenes.size()); }
    // An index past the end gives null, so a loop may run until the first null.
    NxScene* getScene(NxU32 i) override { return i < scenes.size() ? scenes[i] : nullptr; }
    bool setParameter(NxParameter parameter, NxReal value) override;
    NxReal getParameter(NxParameter parameter) const override;
    NxTriangleMesh* createTriangleMesh(const NxStream& stream) override;
    void releaseTriangleMesh(NxTriangleMesh& mesh) override;
    NxU32 getNbTriangleMeshes() const override { return NxU32(triangleMeshes.size()); }
    NxConvexMesh* createConvexMesh(const NxStream& stream) override;
    void releaseConvexMesh(NxConvexMesh& mesh) override;
    NxU32 getNbConvexMeshes() const override { return NxU32(convexMeshes.size()); }
    NxClothMesh* createClothMesh(const NxStream& stream) override;
    void releaseClothMesh(NxClothMesh& mesh) override;
    NxU32 getNbClothMeshes() const override { return NxU32(clothMeshes.size()); }
    NxCCDSkeleton* createCCDSkeleton(const NxSimpleTriangleMesh& mesh) override;
    void releaseCCDSkeleton(NxCCDSkeleton& skeleton) override;
    // The cast is needed because the getter is const while the returned interface is not:
    // getLastError changes the foundation when it clears the code.
    NxFoundationSDK& getFoundationSDK() const override { return const_cast<FoundationImpl&>(foundation); }
    NxUserOutputStream* getOutputStream() const override { return output; }

    NxUserAllocator* allocator;
    NxUserOutputStream* output;
    FoundationImpl foundation;
    int references = 1;
    // The array has no initialiser of its own, so the constructor has to fill every entry. The
    // cloth reads its default sleep speed from here, stored as a square.
    NxReal params[NX_PARAMS_NUM_VALUES];
    std::vector<SceneImpl*> scenes;
    std::vector<TriangleMeshImpl*> triangleMeshes;
    std::vector<ConvexMeshImpl*> convexMeshes;
    // createCloth looks a mesh up here by address before it touches it, so a released mesh has to
    // leave this list.
    std::vector<ClothMeshImpl*> clothMeshes;
    std::vector<SkeletonImpl*> skeletons;
};

// The live SDK, or null.
SdkImpl* CurrentSdk();

} // namespace nxb

// Actors and their shapes over one btRigidBody each.
//
// Bullet clamps damping to 0..1 and knows one sleep test; the SDK allows
// damping above 1 (ragdolls use 1.5) and an energy sleep test, so the layer
// applies damping itself before every sub-step (v ← v·max(0, 1 − d·dt)) and
// maps the sleep energy onto Bullet's velocity thresholds. Kinematic targets
// are reached in equal parts over the sub-steps of the next simulate call,
// so contacts see the kinematic body's true speed.
#include "platform/physx/BulletBackend.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>

#include <algorithm>

namespace nxb {

// ---------------------------------------------------------------- shapes

ShapeImpl::~ShapeImpl() {
    // Sphere, box and capsule shapes own their Bullet shape. Convex and triangle meshes lend
    // theirs, so here just the reference taken in MakeShape is given back.
    if (ownsBt)
        delete bt;
    if (mesh)
        --mesh->refs;
    if (convex)
        --convex->refs;
    if (auto* k = static_cast<SkeletonImpl*>(skeleton))
        --k->refs;
}

// Makes the Bullet shape that matches the current dimensions, scaled to metres, and replaces the
// previous one. The body or its compound may still point at the deleted shape afterwards, so on an
// attached shape RebuildCollision must follow before Bullet uses the body again. An unknown type
// returns false and leaves the old shape in place.
bool ShapeImpl::BuildBt() {
    btCollisionShape* made = nullptr;
    switch (type) {
    case NX_SHAPE_SPHERE:
        made = new btSphereShape(btScalar(radius) * kToMetres);
        break;
    case NX_SHAPE_BOX:
        made = new btBoxShape(PosToBt(halfExtents));
        break;
    case NX_SHAPE_CAPSULE:
        // Bullet takes the height as the distance between the centres of the two end spheres, the
        // same meaning that Volume uses, so the full length is height + 2 * radius.
        made = new btCapsuleShape(btScalar(radius) * kToMetres, btScalar(height) * kToMetres);
        break;
    case NX_SHAPE_CONVEX:
        if (ownsBt)
            delete bt;
        // The shape belongs to the mesh object and can be shared by several actors, so ownsBt must
        // be false or the destructor would delete it under the others.
        bt = convex->shape, ownsBt = false;
        return true;
    case NX_SHAPE_MESH:
        if (ownsBt)
            delete bt;
        bt = mesh->shape, ownsBt = false;
        return true;
    default:
        return false;
    }
    if (ownsBt)
        delete bt;
    bt = made, ownsBt = true;
    return true;
}

NxMat34 ShapeImpl::GlobalPose() const {
    return actor->getGlobalPose() * localPose;
}

btTransform ShapeImpl::WorldTransform() const {
    return PoseToBt(GlobalPose());
}

// Volume in SDK units, with the centroid in the shape's own frame. The centroid stays at the
// origin except for convex meshes, which fill it in themselves.
double ShapeImpl::Volume(NxVec3* centre) const {
    const double pi = 3.14159265358979323846;
    *centre = NxVec3();
    switch (type) {
    case NX_SHAPE_SPHERE:
        return 4.0 / 3.0 * pi * radius * radius * radius;
    case NX_SHAPE_BOX:
        return 8.0 * halfExtents.x * halfExtents.y * halfExtents.z;
    case NX_SHAPE_CAPSULE:
        // A cylinder plus the two half spheres at its ends. With radius 1 and height 2 this is pi
        // * (2 + 1.333), about 10.47.
        return pi * radius * radius * (height + 4.0 / 3.0 * radius);
    case NX_SHAPE_CONVEX:
        return convex->Volume(centre);
    default:
        return 0; // meshes have no volume
    }
}

// A triangle's own material wins when the mesh has one for that index. Otherwise, including the -1
// that a ray hit without triangle information passes, the shape's material applies.
NxMaterialIndex ShapeImpl::MaterialOf(int triangle) const {
    if (mesh && triangle >= 0 && size_t(triangle) < mesh->data.materials.size())
        return mesh->data.materials[size_t(triangle)];
    return material;
}

void ShapeImpl::Bounds(NxBounds3& b) const {
    btVector3 lo, hi;
    bt->getAabb(WorldTransform(), lo, hi);
    b.set(PosToNx(lo), PosToNx(hi));
}

namespace {

// Keeps the nearest hit of a ray against one shape, with the normal and triangle index that the
// plain callback does not store. basis must be set to the shape's rotation before the test.
struct ShapeRayResult : btCollisionWorld::RayResultCallback {
    btMatrix3x3 basis;
    btVector3 normal{0, 1, 0};
    int triangle = -1;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // Lowering this fraction is what makes Bullet pass over later hits that lie further along
        // the ray.
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        // Some Bullet shapes report the normal in their own frame; basis turns such a normal into
        // world space.
        normal = normalInWorldSpace ? r.m_hitNormalLocal : basis * r.m_hitNormalLocal;
        triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return r.m_hitFraction;
    }
};

struct OverlapResult : btManifoldResult {
    bool hit = false;
    OverlapResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b) : btManifoldResult(a, b) {}
    // Records whether there is contact and stores no points. Bullet's depth is negative for
    // overlap, so -0.01 and 0 count as a hit and 0.01 does not.
    void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
        if (depth <= 0)
            hit = true;
    }
};

// Separating axes of a triangle and a box centred at the origin: the box's
// three axes, the triangle's normal and the nine edge crossings.
bool TriangleMeetsBox(const btVector3* t, const btVector3& half) {
    btVector3 lo = t[0], hi = t[0];
    lo.setMin(t[1]), lo.setMin(t[2]), hi.setMax(t[1]), hi.setMax(t[2]);
    for (int i = 0; i < 3; ++i)
        if (lo[i] > half[i] || hi[i] < -half[i])
            return false;
    btVector3 e[3] = {t[1] - t[0], t[2] - t[1], t[0] - t[2]};
    btVector3 n = e[0].cross(e[1]);
    // The half-length of the box's shadow on the normal. All three corners of the triangle project
    // to the same value on that axis, so testing t[0] is enough.
    btScalar r = half.x() * btFabs(n.x()) + half.y() * btFabs(n.y()) + half.z() * btFabs(n.z());
    if (btFabs(n.dot(t[0])) > r)
        return false;
    for (const btVector3& edge : e)
        for (int i = 0; i < 3; ++i) {
            btVector3 unit(0, 0, 0);
            unit[i] = 1;
            // When the edge runs parallel to the box axis this is zero. Both projections and reach
            // are then 0, the test rejects nothing, and the other axes decide.
            btVector3 axis = unit.cross(edge);
            btScalar p0 = axis.dot(t[0]), p1 = axis.dot(t[1]), p2 = axis.dot(t[2]);
            btScalar reach = half.x() * btFabs(axis.x()) + half.y() * btFabs(axis.y()) + half.z() * btFabs(axis.z());
            if (btMin(p0, btMin(p1, p2)) > reach || btMax(p0, btMax(p1, p2)) < -reach)
                return false;
        }
    return true;
}

// Collects the indices of the triangles that truly meet the box lo..hi. The tree hands over
// candidates by their bounding boxes, so each one gets the exact test here. lo, hi and the
// triangle corners must be in the same frame and in metres.
struct TriangleLister : btTriangleCallback {
    btVector3 lo, hi;
    std::vector<NxU32>* out;
    bool first = false;
    void processTriangle(btVector3* t, int, int index) override {
        // The walk over the mesh cannot be stopped from here, so after the first find the
        // remaining triangles are just ignored.
        if (first && !out->empty())
            return;
        btVector3 centre = (lo + hi) * btScalar(0.5), half = (hi - lo) * btScalar(0.5);
        // TriangleMeetsBox expects the box at the origin, so the triangle is shifted by the box
        // centre.
        btVector3 moved[3] = {t[0] - centre, t[1] - centre, t[2] - centre};
        if (TriangleMeetsBox(moved, half))
            out->push_back(NxU32(index));
    }
};

} // namespace

// Tests one ray against this shape alone, without the broadphase. ray.dir must have unit length,
// because the hit distance is worked out as a fraction of the length cast.
bool ShapeImpl::Raycast(const NxRay& ray, NxReal maxDist, NxRaycastHit& hit) const {
    // Written as a negation so that a NaN distance is refused as well.
    if (!(maxDist > 0))
        return false;
    // Callers may pass a huge distance to mean "no limit". Multiplying that into the end point
    // would overflow or ruin the precision of the hit fraction, so the ray is cut at 1.0e7 units.
    NxReal length = std::min(maxDist, 1.0e7f);
    btTransform from(btMatrix3x3::getIdentity(), PosToBt(ray.orig));
    btTransform to(btMatrix3x3::getIdentity(), PosToBt(ray.orig + ray.dir * length));
    btTransform pose = WorldTransform();
    ShapeRayResult r;
    r.basis = pose.getBasis();
    btCollisionWorld::rayTestSingle(from, to, actor->body, bt, pose, r);
    if (!r.hasHit())
        return false;
    // Bullet returns the fraction of the ray covered: 0.25 on a ray of 200 units is a distance of
    // 50.
    hit.distance = float(r.m_closestHitFraction) * length;
    hit.worldImpact = ray.orig + ray.dir * hit.distance;
    btVector3 n = r.normal;
    if (n.length2() > 0)
        n.normalize();
    hit.worldNormal = DirToNx(n);
    // Shapes without triangles report face 0, so the face index means something only for a mesh
    // hit.
    hit.faceID = hit.internalFaceID = r.triangle >= 0 ? NxU32(r.triangle) : 0;
    hit.materialIndex = MaterialOf(r.triangle);
    hit.u = hit.v = 0;
    return true;
}

// Runs Bullet's narrow phase once on the query shape and this one, outside the simulation step.
// The query shape gets a temporary collision object that is not added to the world, so nothing
// there changes.
bool ShapeImpl::OverlapsShape(const btCollisionShape* query, const btTransform& queryPose) const {
    btCollisionObject probe;
    probe.setCollisionShape(const_cast<btCollisionShape*>(query));
    probe.setWorldTransform(queryPose);
    btTransform pose = WorldTransform();
    btCollisionObjectWrapper w0(nullptr, query, &probe, queryPose, -1, -1);
    btCollisionObjectWrapper w1(nullptr, bt, actor->body, pose, -1, -1);
    btCollisionDispatcher* dispatcher = actor->scene->dispatcher;
    btCollisionAlgorithm* algorithm = dispatcher->findAlgorithm(&w0, &w1, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
    if (!algorithm)
        return false;
    OverlapResult result(&w0, &w1);
    // Limits the test to actual contact, with no extra distance around the shapes.
    result.m_closestPointDistanceThreshold = 0;
    algorithm->processCollision(&w0, &w1, actor->scene->world->getDispatchInfo(), &result);
    // The algorithm was built in memory that the dispatcher manages, so it is destroyed by an
    // explicit destructor call and its memory handed back. A plain delete would free memory that
    // did not come from new.
    algorithm->~btCollisionAlgorithm();
    dispatcher->freeCollisionAlgorithm(algorithm);
    return result.hit;
}

bool ShapeImpl::OverlapSphere(const NxSphere& s) const {
    btSphereShape probe(btScalar(s.radius) * kToMetres);
    return OverlapsShape(&probe, btTransform(btMatrix3x3::getIdentity(), PosToBt(s.center)));
}

bool ShapeImpl::OverlapBox(const NxBounds3& b, const NxMat33* rot) const {
    NxVec3 e = b.getExtents();
    btBoxShape probe(PosToBt(e));
    // Bullet's usual collision margin is 0.04, large next to a small query box. btBoxShape keeps
    // its outer size when the margin changes, so this mainly sharpens the edges and corners.
    probe.setMargin(btScalar(0.0005));
    btMatrix3x3 basis = rot ? RotToBt(*rot) : btMatrix3x3::getIdentity();
    return OverlapsShape(&probe, btTransform(basis, PosToBt(b.getCenter())));
}

ShapeImpl* ShapeOf(const NxShape* shape) {
    // NxShape and ShapeImpl are separate bases of the concrete classes, so this is a cast across
    // the hierarchy and needs dynamic_cast. It gives null for null and for a shape that is not one
    // of this layer's.
    return dynamic_cast<ShapeImpl*>(const_cast<NxShape*>(shape));
}

namespace {

// Puts the shared state behind one typed interface.
template <class Base> class ShapeT : public Base, public ShapeImpl {
public:
    NxShape* Nx() override { return this; }
    NxActor& getActor() const override { return *actor; }
    NxShapeType getType() const override { return type; }
    void setGroup(NxCollisionGroup g) override {
        // Groups run from 0 to 31; a larger number is reported and the old group stays.
        if (g >= 32) {
            Report(NXE_INVALID_PARAMETER, "setGroup: group %u", unsigned(g));
            return;
        }
        group = g;
    }
    NxCollisionGroup getGroup() const override { return group; }
    void setFlag(NxShapeFlag f, bool value) override { flags = value ? (flags | f) : (flags & ~NxU32(f)); }
    bool getFlag(NxShapeFlag f) const override { return (flags & f) != 0; }
    void setLocalPose(const NxMat34& pose) override {
        localPose = pose;
        actor->RebuildCollision();
    }
    NxMat34 getLocalPose() const override { return localPose; }
    void setLocalPosition(const NxVec3& p) override {
        localPose.t = p;
        actor->RebuildCollision();
    }
    NxVec3 getLocalPosition() const override { return localPose.t; }
    NxMat34 getGlobalPose() const override { return GlobalPose(); }
    NxVec3 getGlobalPosition() const override { return GlobalPose().t; }
    NxMat33 getGlobalOrientation() const override { return GlobalPose().M; }
    void setMaterial(NxMaterialIndex index) override {
        material = index;
        // The body carries one friction and one restitution for all its shapes, so a change on one
        // shape means working them out again for the actor.
        actor->ApplyMaterials();
    }
    NxMaterialIndex getMaterial() const override { return material; }
    void getWorldBounds(NxBounds3& b) const override { Bounds(b); }
    bool raycast(const NxRay& ray, NxReal maxDist, NxU32, NxRaycastHit& hit, bool) const override {
        if (!Raycast(ray, maxDist, hit))
            return false;
        // Raycast belongs to ShapeImpl and does not know the public object, so the shape pointer
        // is filled in here, and only on a hit.
        hit.shape = const_cast<ShapeT*>(this);
        return true;
    }
    bool checkOverlapSphere(const NxSphere& s) const override { return OverlapSphere(s); }
    bool checkOverlapAABB(const NxBounds3& b) const override { return OverlapBox(b, nullptr); }
    void setCCDSkeleton(NxCCDSkeleton* k) override {
        // The old skeleton loses its reference before the new one gains its own. Setting the same
        // skeleton again comes out even, because reaching 0 here deletes nothing.
        if (auto* old = static_cast<SkeletonImpl*>(skeleton))
            --old->refs;
        skeleton = k;
        if (auto* now = static_cast<SkeletonImpl*>(k))
            ++now->refs;
        actor->ApplyCcd();
    }
    NxCCDSkeleton* getCCDSkeleton() const override { return skeleton; }
    void setName(const char* n) override { name = n ? n : ""; }
    // An empty name reads back as null, so setName("") and setName(nullptr) have the same result.
    const char* getName() const override { return name.empty() ? nullptr : name.c_str(); }
};

class SphereShapeImpl : public ShapeT<NxSphereShape> {
public:
    NxSphereShape* isSphere() override { return this; }
    void setRadius(NxReal r) override {
        // The negated comparison catches NaN along with zero and negative values; isfinite catches
        // infinity.
        if (!(r > 0) || !std::isfinite(r)) {
            Report(NXE_INVALID_PARAMETER, "setRadius: %f", double(r));
            return;
        }
        radius = r;
        // BuildBt deletes the Bullet shape the body is using, so RebuildCollision has to come
        // directly after it.
        BuildBt();
        actor->RebuildCollision();
    }
    NxReal getRadius() const override { return radius; }
};

class BoxShapeImpl : public ShapeT<NxBoxShape> {
public:
    NxBoxShape* isBox() override { return this; }
    void setDimensions(const NxVec3& d) override {
        if (!d.isFinite() || !(d.x > 0 && d.y > 0 && d.z > 0)) {
            Report(NXE_INVALID_PARAMETER, "setDimensions: (%f, %f, %f)", double(d.x), double(d.y), double(d.z));
            return;
        }
        // The dimensions are half extents: (1, 2, 3) describes a box of 2 by 4 by 6.
        halfExtents = d;
        BuildBt();
        actor->RebuildCollision();
    }
    NxVec3 getDimensions() const override { return halfExtents; }
    void getWorldOBB(NxBox& box) const override {
        NxMat34 pose = GlobalPose();
        box.center = pose.t, box.rot = pose.M, box.extents = halfExtents;
    }
};

class CapsuleShapeImpl : public ShapeT<NxCapsuleShape> {
public:
    NxCapsuleShape* isCapsule() override { return this; }
    void setRadius(NxReal r) override {
        if (!(r > 0) || !std::isfinite(r)) {
            Report(NXE_INVALID_PARAMETER, "setRadius: %f", double(r));
            return;
        }
        radius = r;
        BuildBt();
        actor->RebuildCollision();
    }
    NxReal getRadius() const override { return radius; }
    void setHeight(NxReal h) override {
        // Zero is allowed here, unlike for the radius; the capsule is then a sphere.
        if (!(h >= 0) || !std::isfinite(h)) {
            Report(NXE_INVALID_PARAMETER, "setHeight: %f", double(h));
            return;
        }
        height = h;
        BuildBt();
        actor->RebuildCollision();
    }
    NxReal getHeight() const override { return height; }
};

class ConvexShapeImpl : public ShapeT<NxConvexShape> {
public:
    NxConvexShape* isConvexMesh() override { return this; }
    NxConvexMesh& getConvexMesh() override { return *convex; }
};

class MeshShapeImpl : public ShapeT<NxTriangleMeshShape> {
public:
    NxTriangleMeshShape* isTriangleMesh() override { return this; }
    NxTriangleMesh& getTriangleMesh() override { return *mesh; }
    NxU32 getTriangle(NxTriangle& t, NxTriangle* edge, NxU32* triFlags, NxTriangleID index, bool worldSpace,
                      bool) const override {
        if (index >= mesh->data.TriangleCount())
            return 0;
        NxMat34 pose = worldSpace ? GlobalPose() : NxMat34();
        for (int c = 0; c < 3; ++c) {
            // triangles holds three vertex numbers per triangle and vertices three floats per
            // vertex. Corner 1 of triangle 5 is entry 16; if that entry is 7, the coordinates
            // start at float 21.
            const float* v = &mesh->data.vertices[size_t(mesh->data.triangles[3 * size_t(index) + c]) * 3];
            t.verts[c] = pose * NxVec3(v[0], v[1], v[2]);
        }
        if (edge)
            *edge = t;
        if (triFlags)
            *triFlags = 0;
        return 1;
    }
    // Finds the mesh triangles that meet a box and hands all their indices to the callback in a
    // single call. Without a callback the return value still tells whether there was one. Nothing
    // is reported for an empty result.
    bool overlapAABBTriangles(const NxBounds3& bounds, NxU32 queryFlags,
                              NxUserEntityReport<NxU32>* callback) const override {
        NxBounds3 local = bounds;
        // The mesh is searched in its own frame, so a world-space box is turned into that frame
        // and enclosed in a new axis-aligned box. For a rotated mesh this box is larger than the
        // one asked for, so triangles just outside the original can be listed too.
        if (queryFlags & NX_QUERY_WORLD_SPACE) {
            NxMat34 inverse = GlobalPose().getInverseRT();
            local.setEmpty();
            // The three bits of i choose min or max for x, y and z, which gives the eight corners:
            // i = 5 takes max x, min y and max z.
            for (int i = 0; i < 8; ++i)
                local.include(inverse * NxVec3(i & 1 ? bounds.max.x : bounds.min.x, i & 2 ? bounds.max.y : bounds.min.y,
                                               i & 4 ? bounds.max.z : bounds.min.z));
        }
        std::vector<NxU32> found;
        TriangleLister lister;
        lister.lo = PosToBt(local.min), lister.hi = PosToBt(local.max);
        lister.out = &found;
        lister.first = (queryFlags & NX_QUERY_FIRST_CONTACT) != 0;
        mesh->shape->processAllTriangles(&lister, lister.lo, lister.hi);
        if (found.empty())
            return false;
        if (callback)
            callback->onEvent(NxU32(found.size()), found.data());
        return true;
    }
};

// Builds the shape object for a description, which must have passed its validity check where the
// caller needs one. The result has no actor yet: the caller sets it before anything that asks for
// a world pose. Returns null for a type that is not handled.
ShapeImpl* MakeShape(const NxShapeDesc& desc) {
    ShapeImpl* s = nullptr;
    switch (desc.type) {
    case NX_SHAPE_SPHERE:
        s = new SphereShapeImpl();
        s->radius = static_cast<const NxSphereShapeDesc&>(desc).radius;
        break;
    case NX_SHAPE_BOX:
        s = new BoxShapeImpl();
        s->halfExtents = static_cast<const NxBoxShapeDesc&>(desc).dimensions;
        break;
    case NX_SHAPE_CAPSULE: {
        auto& c = static_cast<const NxCapsuleShapeDesc&>(desc);
        s = new CapsuleShapeImpl();
        s->radius = c.radius, s->height = c.height;
        break;
    }
    case NX_SHAPE_CONVEX:
        s = new ConvexShapeImpl();
        s->convex = static_cast<ConvexMeshImpl*>(static_cast<const NxConvexShapeDesc&>(desc).meshData);
        // Taken as soon as the pointer is stored, so the destructor's decrement balances it even
        // when the shape is deleted further down.
        ++s->convex->refs;
        break;
    case NX_SHAPE_MESH:
        s = new MeshShapeImpl();
        s->mesh = static_cast<TriangleMeshImpl*>(static_cast<const NxTriangleMeshShapeDesc&>(desc).meshData);
        ++s->mesh->refs;
        break;
    default:
        return nullptr;
    }
    s->type = desc.type;
    s->localPose = desc.localPose;
    s->flags = desc.shapeFlags;
    s->group = desc.group;
    s->material = desc.materialIndex;
    s->density = desc.density, s->mass = desc.mass;
    s->skeleton = desc.ccdSkeleton;
    if (auto* k = static_cast<SkeletonImpl*>(s->skeleton))
        ++k->refs;
    s->name = desc.name ? desc.name : "";
    s->Nx()->userData = desc.userData;
    if (!s->BuildBt()) {
        delete s;
        return nullptr;
    }
    return s;
}

// An exact comparison on purpose of use: a pose that differs by a rounding error takes the
// compound path in RebuildCollision, which gives the right placement too.
bool IsIdentity(const NxMat34& p) {
    NxMat33 id;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (p.M.m[r][c] != id.m[r][c])
                return false;
    return p.t == NxVec3();
}

} // namespace

// ---------------------------------------------------------------- actors

ActorImpl::~ActorImpl() {
    if (body) {
        // The body leaves the world before it is deleted, so the world keeps no dangling pointer.
        // The body then goes before the compound and the shapes it refers to. The world pointer is
        // tested because it can be null here.
        if (scene->world)
            scene->world->removeRigidBody(body);
        delete body;
    }
    delete compound;
    for (ShapeImpl* s : shapes)
        delete s;
}

NxScene& ActorImpl::getScene() const {
    return *scene;
}

// Bullet puts a body's origin at its centre of mass, while the SDK's pose is that of the actor's
// frame. This shifts by centre in the actor's axes: an unrotated actor at (100, 0, 0) with centre
// (0, 50, 0) has its body at (100, 50, 0) in SDK units.
btTransform ActorImpl::BodyFromActor(const NxMat34& pose) const {
    return PoseToBt(pose) * btTransform(btMatrix3x3::getIdentity(), PosToBt(centre));
}

NxMat34 ActorImpl::getGlobalPose() const {
    // The inverse of BodyFromActor: the same shift with the opposite sign. The result depends on
    // centre, so code that changes centre must read the pose first.
    btTransform t = body->getWorldTransform() * btTransform(btMatrix3x3::getIdentity(), -PosToBt(centre));
    return PoseToNx(t);
}

NxQuat ActorImpl::getGlobalOrientationQuat() const {
    btQuaternion q = body->getWorldTransform().getRotation();
    return NxQuat(float(q.x()), float(q.y()), float(q.z()), float(q.w()));
}

void ActorImpl::setGlobalPose(const NxMat34& pose) {
    btTransform t = BodyFromActor(pose);
    body->setWorldTransform(t);
    // Bullet derives a kinematic body's speed from the difference between this transform and the
    // world transform. Setting both makes the move a jump without any speed.
    body->setInterpolationWorldTransform(t);
    // A jump replaces a move that was still pending; otherwise the next sub-steps would pull the
    // body away to the old target.
    if (IsKinematic())
        hasTarget = false;
    // Refreshes the broadphase box at once, so queries made before the next step find the body at
    // its new place.
    if (scene->world)
        scene->world->updateSingleAabb(body);
}

void ActorImpl::setGlobalPosition(const NxVec3& p) {
    NxMat34 pose = getGlobalPose();
    pose.t = p;
    setGlobalPose(pose);
}

void ActorImpl::setGlobalOrientation(const NxMat33& m) {
    NxMat34 pose = getGlobalPose();
    pose.M = m;
    setGlobalPose(pose);
}

void ActorImpl::setGlobalOrientationQuat(const NxQuat& q) {
    setGlobalOrientation(NxMat33(q));
}

void ActorImpl::moveGlobalPose(const NxMat34& pose) {
    if (!IsKinematic()) {
        Report(NXE_INVALID_OPERATION, "moveGlobalPose: the actor is not kinematic");
        return;
    }
    // Stores the start and the goal as body transforms, for PreSubStep to blend between. Nothing
    // moves yet, and a second call before the next step replaces the goal.
    moveFrom = body->getWorldTransform();
    moveTo = BodyFromActor(pose);
    hasTarget = true;
}

void ActorImpl::moveGlobalPosition(const NxVec3& p) {
    // Starts from the pending target if there is one, so a position and an orientation set one
    // after the other both take effect. From the current pose, the second call would undo the
    // first.
    NxMat34 pose =
        hasTarget ? PoseToNx(moveTo * btTransform(btMatrix3x3::getIdentity(), -PosToBt(centre))) : getGlobalPose();
    pose.t = p;
    moveGlobalPose(pose);
}

void ActorImpl::moveGlobalOrientation(const NxMat33& m) {
    NxMat34 pose =
        hasTarget ? PoseToNx(moveTo * btTransform(btMatrix3x3::getIdentity(), -PosToBt(centre))) : getGlobalPose();
    pose.M = m;
    moveGlobalPose(pose);
}

void ActorImpl::moveGlobalOrientationQuat(const NxQuat& q) {
    moveGlobalOrientation(NxMat33(q));
}

// Chooses the Bullet shape for the body from the current shape list: the empty shape, a single
// shape directly, or a compound of all. Call it after a change to the list, a local pose, centre
// or a shape's Bullet object. It also puts the body back into the world through
// ApplyCollisionFlags.
void ActorImpl::RebuildCollision() {
    btCollisionShape* use = &empty;
    // Deletes just the container; the child shapes belong to the shape objects or their meshes.
    // The body points at the old compound until setCollisionShape below.
    delete compound;
    compound = nullptr;
    // A lone shape can be used without a compound only if its frame matches the body's, which
    // needs an identity local pose and a centre of mass at the actor's origin. child = -1 marks
    // this case.
    if (shapes.size() == 1 && IsIdentity(shapes[0]->localPose) && centre == NxVec3()) {
        use = shapes[0]->bt;
        shapes[0]->child = -1;
    } else if (!shapes.empty()) {
        compound = new btCompoundShape();
        btTransform shift(btMatrix3x3::getIdentity(), -PosToBt(centre));
        for (size_t i = 0; i < shapes.size(); ++i) {
            // Children are placed relative to the body's origin, the centre of mass, so each local
            // pose is shifted back by centre. A shape at x = 30 with the centre at x = 10 goes in
            // at x = 20.
            compound->addChildShape(shift * PoseToBt(shapes[i]->localPose), shapes[i]->bt);
            shapes[i]->child = int(i);
        }
        use = compound;
    }
    body->setCollisionShape(use);
    ApplyCollisionFlags();
}

void ActorImpl::ApplyCollisionFlags() {
    int f = body->getCollisionFlags();
    // Just these three flags are worked out again here. Others, such as the static flag that
    // setMassProps controls, pass through unchanged.
    f &= ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE |
           btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    if (IsKinematic())
        f |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (actorFlags & NX_AF_DISABLE_RESPONSE)
        f |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (customMaterials)
        f |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    body->setCollisionFlags(f);
    if (scene->world && body->isInWorld()) {
        // the broadphase keeps the filter groups and the shape from insertion
        scene->world->removeRigidBody(body);
        scene->world->addRigidBody(body);
    }
    // Kinematic bodies are moved from outside and must not fall asleep. Bullet's ordinary setter
    // will not leave DISABLE_DEACTIVATION, so the way back to a dynamic body has to use
    // forceActivationState.
    if (IsKinematic())
        body->forceActivationState(DISABLE_DEACTIVATION);
    else if (dynamic && body->getActivationState() == DISABLE_DEACTIVATION)
        body->forceActivationState(ACTIVE_TAG);
}

void ActorImpl::ApplyMaterials() {
    // The body takes the values of the first shape's material. If another shape differs, as with
    // materials 3, 3 and 5, or a mesh has materials per triangle, the custom flag asks Bullet to
    // call the contact callback, where the values can be chosen per contact.
    customMaterials = false;
    NxMaterialIndex first = shapes.empty() ? 0 : shapes[0]->material;
    for (ShapeImpl* s : shapes)
        if (s->material != first || (s->mesh && !s->mesh->data.materials.empty()))
            customMaterials = true;
    const MaterialImpl& m = scene->Material(first);
    body->setFriction(btScalar(m.desc.dynamicFriction));
    body->setRestitution(btScalar(m.desc.restitution));
    int f = body->getCollisionFlags();
    f = customMaterials ? (f | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK)
                        : (f & ~btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    body->setCollisionFlags(f);
}

// Sets mass, centre and inertia from the shapes and keeps the actor where it is. totalMass, if
// positive, replaces the sum, but the shapes' own shares still place the centre. The values reach
// Bullet's mass properties only with ApplyMassToBody, which the callers run afterwards.
void ActorImpl::MassFromShapes(NxReal density, NxReal totalMass, bool keepCentre) {
    double sum = 0;
    NxVec3 weighted;
    for (ShapeImpl* s : shapes) {
        NxVec3 c;
        double volume = s->Volume(&c);
        // A mass given on the shape comes first, then the density passed in, then the shape's own
        // density. Volume 8 with density 0.5 gives 4.
        double m = s->mass > 0 ? s->mass : (density > 0 ? density : s->density) * volume;
        sum += m;
        // The volume's centroid is taken into the actor's frame and weighted. Masses 2 and 6 at x
        // = 0 and x = 40 give (0 + 240) / 8 = 30.
        weighted += (s->localPose * c) * float(m);
    }
    // Read before centre changes, because getGlobalPose uses it; afterwards the old body transform
    // would be taken for a different actor pose.
    NxMat34 pose = getGlobalPose();
    if (!keepCentre)
        centre = sum > 0 ? weighted * float(1.0 / sum) : NxVec3();
    mass = totalMass > 0 ? totalMass : float(sum);
    RebuildCollision();
    // With a new centre the body's origin has moved within the actor, so its transform is set
    // again from the saved pose.
    body->setWorldTransform(BodyFromActor(pose));
    body->setInterpolationWorldTransform(body->getWorldTransform());
    btVector3 i(0, 0, 0);
    if (mass > 0 && !shapes.empty())
        body->getCollisionShape()->calculateLocalInertia(btScalar(mass), i);
    // Bullet worked in square metres and the stored inertia is in SDK units, 100 to the metre,
    // hence 100 * 100. ApplyMassToBody multiplies by 1.0e-4 to go back.
    inertia = NxVec3(float(i.x() * 1.0e4), float(i.y() * 1.0e4), float(i.z() * 1.0e4));
}

void ActorImpl::ApplyMassToBody() {
    bool moving = IsMoving() && mass > 0;
    btVector3 i = moving ? btVector3(inertia.x, inertia.y, inertia.z) * btScalar(1.0e-4) : btVector3(0, 0, 0);
    // Mass 0 is how Bullet marks a body that forces do not move, so an actor that is not moving
    // gets 0 while its real mass stays in the mass field for later.
    body->setMassProps(moving ? btScalar(mass) : 0, i);
    body->updateInertiaTensor();
    // gravity is kept per body; a static or kinematic one has none to keep
    if (moving)
        body->setGravity((bodyFlags & NX_BF_DISABLE_GRAVITY) ? btVector3(0, 0, 0) : PosToBt(scene->gravity));
    else
        body->setGravity(btVector3(0, 0, 0));
    // setMassProps can change whether Bullet sees the body as static, and the filter groups are
    // chosen when a body is added, so it is taken out and added again.
    if (scene->world && body->isInWorld()) {
        scene->world->removeRigidBody(body);
        scene->world->addRigidBody(body);
    }
}

bool ActorImpl::updateMassFromShapes(NxReal density, NxReal totalMass) {
    if (!dynamic) {
        Report(NXE_INVALID_OPERATION, "updateMassFromShapes: static actor");
        return false;
    }
    // Values of zero or below mean "not given", and the shapes then supply the mass. With neither
    // value and no shape there is nothing to work from, so the call is refused.
    if (!std::isfinite(density) || !std::isfinite(totalMass) || (density <= 0 && totalMass <= 0 && shapes.empty())) {
        Report(NXE_INVALID_PARAMETER, "updateMassFromShapes: density %f mass %f", double(density), double(totalMass));
        return false;
    }
    MassFromShapes(density, totalMass, false);
    ApplyMassToBody();
    return true;
}

void ActorImpl::setMass(NxReal m) {
    if (!dynamic || !(m > 0) || !std::isfinite(m)) {
        Report(NXE_INVALID_PARAMETER, "setMass: %f", double(m));
        return;
    }
    // Inertia grows in proportion to mass for the same shape, so going from 2 to 6 triples it. The
    // centre of mass does not move.
    float scale = mass > 0 ? m / mass : 1.0f;
    mass = m;
    inertia *= scale;
    // No inertia was known so far, and scaling zero would leave it zero, so it is computed from
    // the shape.
    if (inertia == NxVec3() && body->getCollisionShape()) {
        btVector3 i;
        body->getCollisionShape()->calculateLocalInertia(btScalar(m), i);
        inertia = NxVec3(float(i.x() * 1.0e4), float(i.y() * 1.0e4), float(i.z() * 1.0e4));
    }
    ApplyMassToBody();
}

NxVec3 ActorImpl::getCMassGlobalPosition() const {
    return PosToNx(body->getWorldTransform().getOrigin());
}

NxShape* ActorImpl::createShape(const NxShapeDesc& desc) {
    if (!desc.isValid()) {
        Report(NXE_INVALID_PARAMETER, "createShape: invalid shape description");
        return nullptr;
    }
    // The triangle mesh shape serves actors that the simulation does not move, so one is refused
    // here before anything has been created.
    if (desc.type == NX_SHAPE_MESH && IsMoving()) {
        Report(NXE_INVALID_OPERATION, "createShape: a triangle mesh cannot move with a dynamic actor");
        return nullptr;
    }
    ShapeImpl* s = MakeShape(desc);
    if (!s) {
        Report(NXE_INVALID_PARAMETER, "createShape: shape type %d not supported", int(desc.type));
        return nullptr;
    }
    // Has to be set before the calls below. They leave the actor's mass as it was, so a new shape
    // does not count towards it until updateMassFromShapes.
    s->actor = this;
    shapes.push_back(s);
    nxShapes.push_back(s->Nx());
    RebuildCollision();
    ApplyMaterials();
    ApplyCcd();
    return s->Nx();
}

void ActorImpl::releaseShape(NxShape& shape) {
    ShapeImpl* s = ShapeOf(&shape);
    auto it = std::find(shapes.begin(), shapes.end(), s);
    if (it == shapes.end()) {
        Report(NXE_INVALID_PARAMETER, "releaseShape: not a shape of this actor");
        return;
    }
    // The scene drops what it holds about the shape while the object still exists.
    scene->ForgetShape(s);
    // shapes and nxShapes run in parallel, so the same index goes from both. This line uses the
    // iterator and must come before the erase that makes it invalid.
    nxShapes.erase(nxShapes.begin() + (it - shapes.begin()));
    shapes.erase(it);
    RebuildCollision();
    // Deleted only after RebuildCollision has given the body a collision shape without it, since
    // the destructor may free the Bullet shape.
    delete s;
    ApplyMaterials();
    ApplyCcd();
}

void ActorImpl::raiseActorFlag(NxActorFlag flag) {
    actorFlags |= flag;
    ApplyCollisionFlags();
}

void ActorImpl::clearActorFlag(NxActorFlag flag) {
    actorFlags &= ~NxU32(flag);
    ApplyCollisionFlags();
}

void ActorImpl::raiseBodyFlag(NxBodyFlag flag) {
    if (!dynamic) {
        Report(NXE_INVALID_OPERATION, "raiseBodyFlag: static actor");
        return;
    }
    bool wasKinematic = IsKinematic();
    bodyFlags |= flag;
    // Acts on the change to kinematic alone. Remaining speed and an old target are cleared, then
    // the mass becomes 0 before the collision flags put the body back into the world under its new
    // kind. Raising the flag a second time does none of this and so keeps a pending move.
    if (IsKinematic() && !wasKinematic) {
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        body->setInterpolationWorldTransform(body->getWorldTransform());
        hasTarget = false;
        ApplyMassToBody();
        // Other body flags are just stored; these two also feed the body's gravity and sleep
        // thresholds.
        ApplyCollisionFlags();
    } else if (flag == NX_BF_DISABLE_GRAVITY || flag == NX_BF_ENERGY_SLEEP_TEST) {
        ApplyMassToBody();
        ApplySleepThresholds();
    }
}

void ActorImpl::clearBodyFlag(NxBodyFlag flag) {
    if (!dynamic)
        return;
    bool wasKinematic = IsKinematic();
    bodyFlags &= ~NxU32(flag);
    // Back under the simulation: the kept mass and inertia are given to Bullet again, and the body
    // is woken so that it falls or settles instead of hanging where it was left.
    if (wasKinematic && !IsKinematic()) {
        hasTarget = false;
        ApplyMassToBody();
        ApplyCollisionFlags();
        body->activate(true);
    } else if (flag == NX_BF_DISABLE_GRAVITY || flag == NX_BF_ENERGY_SLEEP_TEST) {
        ApplyMassToBody();
        ApplySleepThresholds();
    }
}

void ActorImpl::setLinearVelocity(const NxVec3& v) {
    // Has no effect on static and kinematic actors, and does not wake a sleeping body; call wakeUp
    // for that.
    if (IsMoving())
        body->setLinearVelocity(PosToBt(v));
}

NxVec3 ActorImpl::getLinearVelocity() const {
    return dynamic ? PosToNx(body->getLinearVelocity()) : NxVec3();
}

void ActorImpl::setAngularVelocity(const NxVec3& w) {
    // Radians per second hold no length, so the vector is converted with DirToBt instead of
    // PosToBt.
    if (IsMoving())
        body->setAngularVelocity(DirToBt(w));
}

NxVec3 ActorImpl::getAngularVelocity() const {
    return dynamic ? DirToNx(body->getAngularVelocity()) : NxVec3();
}

// Forces and accelerations are gathered in heldForce, and PreSubStep applies them on each
// sub-step. Impulses and velocity changes act on the body at once. The smooth modes are treated
// like the plain ones. A force that is not finite is dropped without a report.
void ActorImpl::addForce(const NxVec3& force, NxForceMode mode, bool wakeup) {
    if (!IsMoving() || !force.isFinite())
        return;
    btVector3 f = PosToBt(force);
    switch (mode) {
    case NX_FORCE:
        heldForce += f;
        break;
    case NX_ACCELERATION:
        // Force is mass times acceleration, so bodies of different mass gain the same speed.
        heldForce += f * btScalar(mass);
        break;
    case NX_IMPULSE:
    case NX_SMOOTH_IMPULSE:
        body->applyCentralImpulse(f);
        break;
    case NX_VELOCITY_CHANGE:
    case NX_SMOOTH_VELOCITY_CHANGE:
        body->setLinearVelocity(body->getLinearVelocity() + f);
        break;
    }
    if (wakeup)
        body->activate(true);
}

void ActorImpl::addForceAtPos(const NxVec3& force, const NxVec3& pos, NxForceMode mode, bool wakeup) {
    if (!IsMoving() || !force.isFinite() || !pos.isFinite())
        return;
    btVector3 f = PosToBt(force);
    // The lever arm runs from the centre of mass, which is the body's origin in Bullet. A force
    // through that point gives no torque.
    btVector3 r = PosToBt(pos) - body->getWorldTransform().getOrigin();
    switch (mode) {
    case NX_FORCE:
        heldForce += f, heldTorque += r.cross(f);
        break;
    case NX_ACCELERATION:
        heldForce += f * btScalar(mass), heldTorque += r.cross(f * btScalar(mass));
        break;
    case NX_IMPULSE:
    case NX_SMOOTH_IMPULSE:
        body->applyImpulse(f, r);
        break;
    case NX_VELOCITY_CHANGE:
    case NX_SMOOTH_VELOCITY_CHANGE:
        // An impulse of mass times the change alters the linear velocity by exactly f, while the
        // turning part depends on the lever arm and the inertia.
        body->applyImpulse(f * btScalar(mass), r);
        break;
    }
    if (wakeup)
        body->activate(true);
}

void ActorImpl::addTorque(const NxVec3& torque, NxForceMode mode, bool wakeup) {
    if (!IsMoving() || !torque.isFinite())
        return;
    // Torque contains length squared, so it takes the factor 1/100 twice. The velocity change
    // below uses the unscaled vector, because it is an angular speed.
    btVector3 t = DirToBt(torque) * btScalar(1.0e-4);
    switch (mode) {
    case NX_FORCE:
    case NX_ACCELERATION:
        heldTorque += t;
        break;
    case NX_IMPULSE:
    case NX_SMOOTH_IMPULSE:
        body->applyTorqueImpulse(t);
        break;
    case NX_VELOCITY_CHANGE:
    case NX_SMOOTH_VELOCITY_CHANGE:
        body->setAngularVelocity(body->getAngularVelocity() + DirToBt(torque));
        break;
    }
    if (wakeup)
        body->activate(true);
}

bool ActorImpl::isSleeping() const {
    return IsMoving() && !body->isActive();
}

void ActorImpl::wakeUp(NxReal counter) {
    if (!IsMoving())
        return;
    // Must come before the clock is set, because activate puts the deactivation time back to 0.
    // With Bullet's default of 2 seconds, a counter of 0.4 starts the clock at 1.6.
    body->activate(true);
    // Bullet puts a body to sleep once it has been slow for its deactivation
    // time: starting the clock short of that leaves the wake counter
    btScalar left = gDeactivationTime - btScalar(counter < 0 ? 0 : counter);
    body->setDeactivationTime(left > 0 ? left : 0);
}

void ActorImpl::putToSleep() {
    if (!IsMoving())
        return;
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    // Forces gathered earlier are dropped too; otherwise they would act as soon as the body is
    // woken.
    heldForce.setZero(), heldTorque.setZero();
    body->forceActivationState(ISLAND_SLEEPING);
}

void ActorImpl::setSleepEnergyThreshold(NxReal t) {
    sleepEnergy = t;
    ApplySleepThresholds();
}

void ActorImpl::ApplySleepThresholds() {
    if (!dynamic)
        return;
    // Without a threshold of its own a body keeps Bullet's tuned defaults.
    btScalar linear = btScalar(0.8), angular = btScalar(1.0);
    // The energy test has priority over the separate speed limits, and a negative energy means
    // none was given. An energy of 50 gives a speed of sqrt(100) = 10 cm/s, or 0.1 m/s, and the
    // same number serves as the angular limit.
    if ((bodyFlags & NX_BF_ENERGY_SLEEP_TEST) && sleepEnergy >= 0) {
        // kinetic energy per unit mass ½v² (cm²/s²) to a speed in m/s
        linear = angular = std::sqrt(btScalar(2) * btScalar(sleepEnergy)) * kToMetres;
    } else if (sleepLinear >= 0) {
        linear = btScalar(sleepLinear) * kToMetres;
        // A negative angular limit means it was not given, so Bullet's default stays for the
        // angular part alone.
        angular = sleepAngular >= 0 ? btScalar(sleepAngular) : angular;
    }
    body->setSleepingThresholds(linear, angular);
}

void ActorImpl::setCCDMotionThreshold(NxReal t) {
    ccdThreshold = t < 0 ? 0 : t;
    ApplyCcd();
}

// Turns Bullet's swept-sphere test on or off for the body. It runs only for a moving actor with at
// least one skeleton of positive radius, and with the SDK's continuous collision parameter set.
// Call it after a change to the shapes, skeletons or threshold.
void ActorImpl::ApplyCcd() {
    if (!body)
        return;
    btScalar radius = 0;
    // Bullet sweeps one sphere per body, so the largest of the shapes' radii is used.
    for (ShapeImpl* s : shapes)
        if (auto* k = static_cast<SkeletonImpl*>(s->skeleton))
            radius = std::max(radius, k->SweptRadius());
    SdkImpl* sdk = scene->sdk;
    if (!IsMoving() || radius <= 0 || sdk->params[NX_CONTINUOUS_CD] == 0) {
        // In Bullet a threshold of 0 switches the swept test off.
        body->setCcdMotionThreshold(0);
        return;
    }
    body->setCcdSweptSphereRadius(radius);
    // Without a threshold of its own, the body is swept once it moves further in a sub-step than
    // the sphere's radius.
    body->setCcdMotionThreshold(ccdThreshold > 0 ? btScalar(ccdThreshold) * kToMetres : radius);
}

// Prepares the body for one sub-step of length h; step counts from 0 to steps - 1. A kinematic
// body is moved towards its target, and a moving, awake one receives its held forces, damping and
// spin limit. Sleeping bodies are left alone, so forces gathered without a wake-up wait.
void ActorImpl::PreSubStep(btScalar h, int step, int steps) {
    if (IsKinematic()) {
        if (hasTarget) {
            // The share of the way reached at the end of this sub-step: with four sub-steps 0.25,
            // 0.5, 0.75 and 1, so the last one lands on the target.
            btScalar f = btScalar(step + 1) / btScalar(steps);
            btTransform t;
            t.setOrigin(moveFrom.getOrigin().lerp(moveTo.getOrigin(), f));
            t.setRotation(moveFrom.getRotation().slerp(moveTo.getRotation(), f));
            // The interpolation transform is left alone here, unlike in setGlobalPose, so Bullet
            // sees the distance covered and works out the body's speed from it.
            body->setWorldTransform(t);
            if (step + 1 >= steps)
                hasTarget = false;
        }
        return;
    }
    if (!IsMoving() || !body->isActive())
        return;
    // Applied again on each sub-step and not cleared here, so a force acts over the whole simulate
    // call and not over its first part alone.
    if (!heldForce.isZero())
        body->applyCentralForce(heldForce);
    if (!heldTorque.isZero())
        body->applyTorque(heldTorque);
    if (linearDamping > 0) {
        // Damping 1.5 with h = 1/60 keeps 0.975 of the speed. If damping times h passes 1 the
        // factor would turn negative and reverse the motion, so it stops at 0.
        btScalar k = btScalar(1) - btScalar(linearDamping) * h;
        body->setLinearVelocity(body->getLinearVelocity() * (k > 0 ? k : 0));
    }
    if (angularDamping > 0) {
        btScalar k = btScalar(1) - btScalar(angularDamping) * h;
        body->setAngularVelocity(body->getAngularVelocity() * (k > 0 ? k : 0));
    }
    if (maxAngularVelocity > 0) {
        btScalar w = body->getAngularVelocity().length();
        // Scales the vector to the limit, which keeps the axis of rotation.
        if (w > btScalar(maxAngularVelocity))
            body->setAngularVelocity(body->getAngularVelocity() * (btScalar(maxAngularVelocity) / w));
    }
}

// Builds the body from the description in an order that matters: flags first, as IsMoving depends
// on them, then the shapes, then mass and centre, then the settings derived from these, and last
// the world. False means a shape was refused; the body and the shapes made so far then stay with
// the object for its destructor to free.
bool ActorImpl::Init(const NxActorDesc& desc) {
    dynamic = desc.body != nullptr;
    actorFlags = desc.flags;
    group = desc.group;
    userData = desc.userData;
    setName(desc.name);
    // The body needs a collision shape from the start, so it begins with the empty one and mass 0;
    // both are replaced below.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &empty);
    body = new btRigidBody(info);
    body->setUserPointer(this);
    // gravity is set per body, so a body without gravity keeps none
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    // Bullet's own damping is off because PreSubStep applies it; with both, the body would be
    // slowed twice.
    body->setDamping(0, 0);
    body->setWorldTransform(PoseToBt(desc.globalPose));
    if (dynamic) {
        const NxBodyDesc& b = *desc.body;
        bodyFlags = b.flags;
        linearDamping = b.linearDamping, angularDamping = b.angularDamping;
        maxAngularVelocity = b.maxAngularVelocity;
        ccdThreshold = b.CCDMotionThreshold;
        sleepEnergy = b.sleepEnergyThreshold;
        sleepLinear = b.sleepLinearVelocity, sleepAngular = b.sleepAngularVelocity;
    }
    shapes.reserve(desc.shapes.size());
    nxShapes.reserve(desc.shapes.size());
    for (const NxShapeDesc* d : desc.shapes) {
        if (d->type == NX_SHAPE_MESH && IsMoving()) {
            Report(NXE_INVALID_OPERATION, "createActor: a triangle mesh cannot move with a dynamic actor");
            return false;
        }
        ShapeImpl* s = MakeShape(*d);
        if (!s) {
            Report(NXE_INVALID_PARAMETER, "createActor: shape type %d not supported", int(d->type));
            return false;
        }
        s->actor = this;
        shapes.push_back(s);
        nxShapes.push_back(s->Nx());
    }
    if (dynamic) {
        const NxBodyDesc& b = *desc.body;
        // A mass together with an inertia is taken as given, with the centre from the description.
        // If one of them is absent, centre and inertia come from the shapes, and a given mass
        // still sets the total.
        if (b.mass > 0 && b.massSpaceInertia != NxVec3()) {
            mass = b.mass;
            inertia = b.massSpaceInertia;
            centre = b.massLocalPose.t;
            RebuildCollision();
        } else {
            MassFromShapes(desc.density, b.mass, false);
        }
    } else {
        RebuildCollision();
    }
    // The first transform was set while centre was still at its starting value. Now that it is
    // known, the body is placed so that the actor's pose is the one asked for.
    btTransform start = BodyFromActor(desc.globalPose);
    body->setWorldTransform(start);
    body->setInterpolationWorldTransform(start);
    ApplyMaterials();
    ApplyMassToBody();
    ApplySleepThresholds();
    ApplyCcd();
    ApplyCollisionFlags();
    // Added last, because Bullet picks the filter groups at this moment from the static and
    // kinematic flags set above.
    scene->world->addRigidBody(body);
    if (IsKinematic())
        body->forceActivationState(DISABLE_DEACTIVATION);
    if (IsMoving()) {
        body->setLinearVelocity(PosToBt(desc.body->linearVelocity));
        body->setAngularVelocity(DirToBt(desc.body->angularVelocity));
        // A counter of zero or below starts the body asleep. Its velocities are already stored,
        // but it does not move until something wakes it.
        if (desc.body->wakeUpCounter <= 0)
            body->forceActivationState(ISLAND_SLEEPING);
        else
            wakeUp(desc.body->wakeUpCounter);
    }
    return true;
}

} // namespace nxb

// The cloth solver: position-based particles on the cooked mesh's vertices.
//
// A sub-step moves the free particles by their velocity and accelerations,
// then pulls every edge (and, with bending, every pair of far corners of two
// neighbouring triangles) back towards its rest length for the solver
// iterations, pushes particles out of the scene's shapes by the thickness and
// takes the velocities from the change; damping then evens out the speeds
// along each edge and lets the air slow the whole. Attached particles weigh
// nothing to the solver: they follow their shape or stay where they were put.
// A tear splits one vertex: the triangles on one side of a plane through it
// take a new vertex, written after the others with the old one as parent.
#include "platform/physx/BulletCloth.h"

#include <BulletCollision/CollisionShapes/btTriangleCallback.h>

#include <algorithm>
#include <cstring>

namespace nxb {

namespace {

// A vertex shared by no triangle still needs a mass the solver can divide by.
const float kMinMass = 1.0e-6f;
// Particles further than this from the origin are kept there: beyond it the
// solver's floats lose the centimetre.
const float kMaxCoordinate = 1.0e8f;
// Share of the velocity the air takes per second at damping coefficient 1.
const float kAirDrag = 2.0f;

// The finite test comes first in meaning too: NaN and infinity are refused along with anything
// outside 0 to 1, both ends included.
bool InUnit(NxReal v) {
    return std::isfinite(v) && v >= 0 && v <= 1;
}

// Copies three packed floats with memcpy, since a caller's stride may leave them unaligned. The
// stride is widened to size_t before the multiplication so that a large buffer does not overflow
// 32 bits.
NxVec3 ReadVec(const void* base, NxU32 stride, NxU32 i) {
    NxVec3 v;
    std::memcpy(&v.x, static_cast<const char*>(base) + size_t(stride) * i, 12);
    return v;
}

void WriteVec(void* base, NxU32 stride, NxU32 i, const NxVec3& v) {
    std::memcpy(static_cast<char*>(base) + size_t(stride) * i, &v.x, 12);
}

// The stride has to be positive here; WriteMeshData puts the tight size in place of zero or less.
// With sixteen set the value is cut to its low 16 bits, so it must be below 65536.
void WriteIndex(void* base, NxI32 stride, bool sixteen, NxU32 i, NxU32 value) {
    char* at = static_cast<char*>(base) + size_t(stride) * i;
    if (sixteen) {
        uint16_t v = uint16_t(value);
        std::memcpy(at, &v, 2);
    } else {
        std::memcpy(at, &value, 4);
    }
}

// Sorts the point into the region of a corner, an edge or the face and projects it there. The dot
// products d1 to d6 say how far p lies along ab and ac as seen from each corner. The order
// matters: by the time the face formula is reached, all corners and edges have been ruled out.
NxVec3 ClosestOnTriangle(const NxVec3& p, const NxVec3& a, const NxVec3& b, const NxVec3& c) {
    NxVec3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0)
        return a;
    NxVec3 bp = p - b;
    float d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3)
        return b;
    // Zero or less means p lies on the outer side of edge ab. With a (0,0,0), b (4,0,0), c (0,4,0)
    // and p (2,-1,0): d1 = 8, d2 = -4, d3 = -8, d4 = -4, so vc = -64 and the answer is a + ab *
    // 8/16 = (2,0,0).
    float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return a + ab * (d1 / (d1 - d3));
    NxVec3 cp = p - c;
    float d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6)
        return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // Over the face, va, vb and vc are the weights of the three corners up to a common factor;
    // dividing by their sum makes them add up to 1.
    float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// Nearest triangle of a mesh shape to a point, all in the shape's frame
// (Bullet's metres come back as centimetres).
struct NearestTriangle : btTriangleCallback {
    NxVec3 q;
    // A squared distance. The starting value also tells the caller that no triangle was offered.
    float best = NX_MAX_F32;
    NxVec3 closest, faceNormal;
    void processTriangle(btVector3* t, int, int) override {
        NxVec3 a = PosToNx(t[0]), b = PosToNx(t[1]), c = PosToNx(t[2]);
        NxVec3 p = ClosestOnTriangle(q, a, b, c);
        float d = (q - p).magnitudeSquared();
        if (d < best) {
            best = d, closest = p;
            // Taken from the winding of the corners, so the order of indices in the mesh decides
            // which side counts as the front.
            faceNormal = (b - a).cross(c - a);
            faceNormal.normalize();
        }
    }
};

} // namespace

// A shape near the cloth for one sub-step, with its pose taken once.
struct ClothImpl::Collider {
    const ShapeImpl* shape;
    ActorImpl* actor;
    // inverse takes a world point into the shape's frame, where Distance works; pose.M turns the
    // normal it finds back into the world.
    NxMat34 pose, inverse;
    NxBounds3 bounds; // world, grown by the reach
    bool pushes;      // a moving body that two-way collision pushes
    // One plane per usable hull triangle, filled for convex shapes only. A point q is outside a
    // plane when normal · q is greater than the offset.
    std::vector<NxVec3> planeNormals;
    std::vector<float> planeOffsets;

    // Signed distance from q (shape frame) to the surface and the outward
    // normal there; false when it is further than reach.
    bool Distance(const NxVec3& q, float reach, float& d, NxVec3& n) const {
        const ShapeImpl& s = *shape;
        switch (s.type) {
        case NX_SHAPE_SPHERE:
        case NX_SHAPE_CAPSULE: {
            // A capsule becomes a sphere around the nearest point of its middle segment: at height
            // 20 the clamp stops at 10, so q.y = 14 leaves v.y = 4. The rest is the sphere's
            // formula, negative inside.
            NxVec3 v = q;
            if (s.type == NX_SHAPE_CAPSULE)
                v.y -= std::max(-0.5f * s.height, std::min(0.5f * s.height, q.y));
            float len = v.magnitude();
            d = len - s.radius;
            if (d > reach)
                return false;
            // At the very centre no direction is nearest, so any unit vector will do; this avoids
            // the division by zero.
            n = len > 0 ? v * (1.0f / len) : NxVec3(0, 1, 0);
            return true;
        }
        case NX_SHAPE_BOX: {
            const NxVec3& h = s.halfExtents;
            // The nearest point of the box. If it equals q, the point is inside and the distance
            // has to come from the faces instead.
            NxVec3 clamped(std::max(-h.x, std::min(h.x, q.x)), std::max(-h.y, std::min(h.y, q.y)),
                           std::max(-h.z, std::min(h.z, q.z)));
            NxVec3 out = q - clamped;
            float len = out.magnitude();
            if (len > 0) {
                d = len;
                if (d > reach)
                    return false;
                n = out * (1.0f / len);
                return true;
            }
            // Inside, the way out is through the nearest face. With half extents of 10 and q = (7,
            // 0, 0) the depths are 3, 10 and 10, so d = -3 and the normal is +x.
            int axis = 0;
            float depth = h.x - std::fabs(q.x);
            for (int i = 1; i < 3; ++i)
                if (h[i] - std::fabs(q[i]) < depth)
                    depth = h[i] - std::fabs(q[i]), axis = i;
            d = -depth;
            n = NxVec3();
            n[axis] = q[axis] < 0 ? -1.0f : 1.0f;
            return true;
        }
        case NX_SHAPE_CONVEX: {
            if (planeNormals.empty())
                return false;
            d = -NX_MAX_F32;
            // The largest plane distance counts. Inside, it belongs to the nearest face. Outside
            // near an edge it is smaller than the true distance: for a cube of half extent 1, the
            // point (2, 2, 0) gives 1 and not 1.41, so the hull acts with sharp corners.
            for (size_t i = 0; i < planeNormals.size(); ++i) {
                float e = planeNormals[i].dot(q) - planeOffsets[i];
                if (e > d)
                    d = e, n = planeNormals[i];
            }
            return d <= reach;
        }
        case NX_SHAPE_MESH: {
            NearestTriangle near;
            near.q = q;
            NxVec3 r(reach);
            // The box of side 2 * reach around q picks the triangles, in Bullet's metres. A
            // triangle in a corner of that box can be further away than reach, which is why the
            // distance is tested again at the end.
            s.mesh->shape->processAllTriangles(&near, PosToBt(q - r), PosToBt(q + r));
            if (near.best == NX_MAX_F32)
                return false;
            NxVec3 away = q - near.closest;
            float len = std::sqrt(near.best);
            if (away.dot(near.faceNormal) < 0) {
                // behind the face: out through the front
                d = -len, n = near.faceNormal;
            } else {
                d = len, n = len > 0 ? away * (1.0f / len) : near.faceNormal;
            }
            return d <= reach;
        }
        // Other shape types report no contact, so the cloth passes through them and cannot be
        // attached to them by touch.
        default:
            return false;
        }
    }
};

// ---------------------------------------------------------------- life

ClothImpl::~ClothImpl() {
    // Gives back the reference to the mesh. This also runs for a cloth whose Init failed, as
    // createCloth deletes it.
    if (mesh)
        --mesh->refs;
}

NxScene& ClothImpl::getScene() const {
    return *scene;
}

bool ClothImpl::Init(const NxClothDesc& desc) {
    const NxU32 n = mesh->data.VertexCount();
    const NxMeshData& md = desc.meshData;
    // A receive buffer is checked only if its pointer is set. The checks all come before the first
    // member is changed, and they ask for room for the untorn cloth; spare room beyond that is
    // what allows tears.
    if (md.verticesPosBegin && md.maxVertices < n) {
        Report(NXE_INVALID_PARAMETER, "createCloth: the receive buffers hold %u of %u vertices", md.maxVertices, n);
        return false;
    }
    if (md.indicesBegin && md.maxIndices < 3 * mesh->data.TriangleCount()) {
        Report(NXE_INVALID_PARAMETER, "createCloth: the receive buffers hold %u of %u indices", md.maxIndices,
               3 * mesh->data.TriangleCount());
        return false;
    }
    if (md.parentIndicesBegin && md.maxParentIndices < n) {
        Report(NXE_INVALID_PARAMETER, "createCloth: the receive buffers hold %u of %u parent indices",
               md.maxParentIndices, n);
        return false;
    }
    if ((md.flags & NX_MDF_16_BIT_INDICES) && n > 0xFFFFu) {
        Report(NXE_INVALID_PARAMETER, "createCloth: %u vertices do not fit 16-bit indices", n);
        return false;
    }
    meshData = md;
    flags = desc.flags;
    thickness = desc.thickness, density = desc.density;
    bendingStiffness = desc.bendingStiffness, stretchingStiffness = desc.stretchingStiffness;
    dampingCoefficient = desc.dampingCoefficient, friction = desc.friction;
    tearFactor = desc.tearFactor, attachmentTearFactor = desc.attachmentTearFactor;
    collisionResponse = desc.collisionResponseCoefficient;
    attachmentResponse = desc.attachmentResponseCoefficient;
    sleepLinearVelocity = desc.sleepLinearVelocity;
    iterations = desc.solverIterations;
    externalAcceleration = desc.externalAcceleration;
    userData = desc.userData;
    wakeCounter = desc.wakeUpCounter;
    sleeping = desc.wakeUpCounter <= 0;

    pos.resize(n), rest.resize(n), parent.resize(n);
    for (NxU32 i = 0; i < n; ++i) {
        // rest stays in the mesh's own frame and is not moved by the pose. It supplies the edge
        // lengths, the masses and the sides of a tear, all of which depend on differences between
        // vertices only.
        rest[i] = NxVec3(mesh->data.vertices[3 * i], mesh->data.vertices[3 * i + 1], mesh->data.vertices[3 * i + 2]);
        pos[i] = desc.globalPose * rest[i];
        parent[i] = i;
    }
    prev = pos;
    vel.assign(n, NxVec3());
    accel.assign(n, NxVec3());
    attachShape.assign(n, nullptr);
    attachAt.assign(n, NxVec3());
    // Has to be sized before Rebuild, because UpdateMasses reads it to give attached particles no
    // inverse mass.
    attached.assign(n, 0);
    // A copy of its own, since tearing rewrites the indices.
    triangles = mesh->data.triangles;
    Rebuild();
    // Fills the caller's buffers at once, so the cloth can be drawn before the first step.
    WriteMeshData();
    return true;
}

// ---------------------------------------------------------------- properties

void ClothImpl::setFlags(NxU32 f) {
    flags = f;
}

// Makes one setter for each property. The test is an expression in v; a value that fails it is
// reported and the old one stays. The #Name in the message names the setter that was called.
#define CLOTH_SETTER(Name, member, test)                                                                               \
    void ClothImpl::set##Name(NxReal v) {                                                                              \
        if (!(test)) {                                                                                                 \
            Report(NXE_INVALID_PARAMETER, "set" #Name ": %f", double(v));                                              \
            return;                                                                                                    \
        }                                                                                                              \
        member = v;                                                                                                    \
    }

// These ranges repeat the ones in NxClothDesc::isValid, so change both together. Stretching
// stiffness may not be 0, tear factors must exceed 1, and the sleep velocity may be negative,
// which makes Step use the SDK's default.
CLOTH_SETTER(BendingStiffness, bendingStiffness, InUnit(v))
CLOTH_SETTER(StretchingStiffness, stretchingStiffness, InUnit(v) && v > 0)
CLOTH_SETTER(DampingCoefficient, dampingCoefficient, InUnit(v))
CLOTH_SETTER(Friction, friction, InUnit(v))
CLOTH_SETTER(TearFactor, tearFactor, std::isfinite(v) && v > 1)
CLOTH_SETTER(AttachmentTearFactor, attachmentTearFactor, std::isfinite(v) && v > 1)
CLOTH_SETTER(CollisionResponseCoefficient, collisionResponse, std::isfinite(v) && v >= 0)
CLOTH_SETTER(AttachmentResponseCoefficient, attachmentResponse, std::isfinite(v) && v >= 0)
CLOTH_SETTER(SleepLinearVelocity, sleepLinearVelocity, std::isfinite(v))
CLOTH_SETTER(Thickness, thickness, std::isfinite(v) && v >= 0)

#undef CLOTH_SETTER

void ClothImpl::setSolverIterations(NxU32 n) {
    // Step divides by this number to spread the stiffness over the passes, so 0 is not allowed.
    if (n == 0 || n > 256) {
        Report(NXE_INVALID_PARAMETER, "setSolverIterations: %u", n);
        return;
    }
    iterations = n;
}

void ClothImpl::setMeshData(const NxMeshData& data) {
    const NxU32 n = getNumberOfParticles();
    // The count includes vertices made by tears, so buffers that were big enough at creation may
    // be refused later. On refusal the old buffers stay in use.
    if ((data.verticesPosBegin && data.maxVertices < n) || (data.parentIndicesBegin && data.maxParentIndices < n) ||
        (data.indicesBegin && data.maxIndices < NxU32(triangles.size()))) {
        Report(NXE_INVALID_PARAMETER, "setMeshData: the buffers cannot hold the cloth's %u vertices", n);
        return;
    }
    meshData = data;
    WriteMeshData();
}

// The number of particles the cloth may grow to. Without a position buffer it equals the present
// count, so such a cloth does not tear. With room for 120 vertices and 110 parents the answer is
// 110.
NxU32 ClothImpl::Capacity() const {
    NxU32 n = getNumberOfParticles();
    if (!meshData.verticesPosBegin)
        return n;
    NxU32 cap = meshData.maxVertices;
    if (meshData.parentIndicesBegin)
        cap = std::min(cap, meshData.maxParentIndices);
    // Stops at 65535 vertices, so the highest index a tear can make is 65534, which fits 16 bits.
    if (meshData.flags & NX_MDF_16_BIT_INDICES)
        cap = std::min(cap, NxU32(0xFFFFu));
    return std::max(cap, n);
}

// Guards the calls that take a vertex from the caller. The call's name is passed in only for the
// message.
bool ClothImpl::Known(NxU32 vertex, const char* call) const {
    if (vertex < pos.size())
        return true;
    Report(NXE_INVALID_PARAMETER, "%s: vertex %u of %zu", call, vertex, pos.size());
    return false;
}

// ---------------------------------------------------------------- particles

void ClothImpl::getPositions(void* buffer, NxU32 stride) const {
    if (!buffer)
        return;
    // The buffer must have room for every particle, torn ones included, so ask
    // getNumberOfParticles first. A stride of 0 means tightly packed.
    for (NxU32 i = 0; i < pos.size(); ++i)
        WriteVec(buffer, stride ? stride : 12, i, pos[i]);
}

void ClothImpl::setPositions(const void* buffer, NxU32 stride) {
    if (!buffer)
        return;
    for (NxU32 i = 0; i < pos.size(); ++i) {
        NxVec3 v = ReadVec(buffer, stride ? stride : 12, i);
        // A vector that is not finite is skipped and that particle keeps its place, since one NaN
        // would spread along the links to its neighbours. Step copies pos to prev before it moves
        // anything, so a jump made here does not turn into speed.
        if (v.isFinite())
            pos[i] = v;
    }
    dirty = true;
}

void ClothImpl::getVelocities(void* buffer, NxU32 stride) const {
    if (!buffer)
        return;
    for (NxU32 i = 0; i < vel.size(); ++i)
        WriteVec(buffer, stride ? stride : 12, i, vel[i]);
}

void ClothImpl::setVelocities(const void* buffer, NxU32 stride) {
    if (!buffer)
        return;
    for (NxU32 i = 0; i < vel.size(); ++i) {
        NxVec3 v = ReadVec(buffer, stride ? stride : 12, i);
        if (v.isFinite())
            vel[i] = v;
    }
}

void ClothImpl::getWorldBounds(NxBounds3& bounds) const {
    // With no particles the box stays empty.
    bounds.setEmpty();
    for (const NxVec3& p : pos)
        bounds.include(p);
}

// ---------------------------------------------------------------- attachments

void ClothImpl::SetAttached(NxU32 i, const ShapeImpl* shape, const NxVec3& at) {
    attached[i] = 1, attachShape[i] = shape, attachAt[i] = at;
    invMass[i] = 0;
    vel[i] = NxVec3();
}

void ClothImpl::RefreshAttachedList() {
    attachedList.clear();
    for (NxU32 i = 0; i < attached.size(); ++i)
        if (attached[i])
            attachedList.push_back(i);
}

void ClothImpl::attachVertexToGlobalPosition(NxU32 vertex, const NxVec3& position) {
    if (!Known(vertex, "attachVertexToGlobalPosition"))
        return;
    if (!position.isFinite()) {
        Report(NXE_INVALID_PARAMETER, "attachVertexToGlobalPosition: position not finite");
        return;
    }
    SetAttached(vertex, nullptr, position);
    // Moves the particle now; without this it would sit at its old place until the next step.
    pos[vertex] = position;
    RefreshAttachedList();
    dirty = true;
}

void ClothImpl::freeVertex(NxU32 vertex) {
    if (!Known(vertex, "freeVertex"))
        return;
    attached[vertex] = 0, attachShape[vertex] = nullptr;
    // The mass was kept while the particle was attached, and UpdateMasses holds it above zero, so
    // the division is sound. The particle starts from rest, because attaching cleared its
    // velocity.
    invMass[vertex] = 1.0f / mass[vertex];
    RefreshAttachedList();
}

// Attaches the free particles that lie within the thickness of the shape or inside it, where the
// distance is negative. Particles that are attached already keep their attachment. The flags
// change nothing here.
void ClothImpl::attachToShape(const NxShape* shape, NxU32 attachmentFlags) {
    const ShapeImpl* s = ShapeOf(shape);
    if (!s || s->actor->scene != scene) {
        Report(NXE_INVALID_PARAMETER, "attachToShape: not a shape of the cloth's scene");
        return;
    }
    std::vector<Collider> all;
    GatherColliders(all, thickness);
    for (Collider& c : all)
        if (c.shape == s) {
            std::vector<Collider> one(1, std::move(c));
            (void)attachmentFlags;
            for (NxU32 i = 0; i < pos.size(); ++i) {
                float d;
                NxVec3 n;
                // The particle's place in the shape's frame is both what Distance needs and what
                // is stored, so the particle later follows the shape without a jump.
                NxVec3 q = one[0].inverse * pos[i];
                if (!attached[i] && one[0].Distance(q, thickness, d, n) && d <= thickness)
                    SetAttached(i, s, q);
            }
            break;
        }
    RefreshAttachedList();
}

void ClothImpl::attachToCollidingShapes(NxU32) {
    std::vector<Collider> all;
    GatherColliders(all, thickness);
    for (NxU32 i = 0; i < pos.size(); ++i) {
        if (attached[i])
            continue;
        // The first shape that touches the particle takes it, even if a later one is nearer.
        for (const Collider& c : all) {
            float d;
            NxVec3 n;
            NxVec3 q = c.inverse * pos[i];
            // The cheap box test comes first; Distance on a mesh or a hull costs far more.
            if (c.bounds.min.x <= pos[i].x && pos[i].x <= c.bounds.max.x && c.bounds.min.y <= pos[i].y &&
                pos[i].y <= c.bounds.max.y && c.bounds.min.z <= pos[i].z && pos[i].z <= c.bounds.max.z &&
                c.Distance(q, thickness, d, n) && d <= thickness) {
                SetAttached(i, c.shape, q);
                break;
            }
        }
    }
    RefreshAttachedList();
}

// Frees the particles held by this shape. It has to run before the shape is deleted, since
// PlaceAttached follows attachShape without a check. A null shape would match the particles fixed
// to world positions.
void ClothImpl::ForgetShape(const ShapeImpl* shape) {
    bool any = false;
    for (NxU32 i = 0; i < attached.size(); ++i)
        if (attached[i] && attachShape[i] == shape) {
            attached[i] = 0, attachShape[i] = nullptr;
            invMass[i] = 1.0f / mass[i];
            any = true;
        }
    if (any)
        RefreshAttachedList();
}

void ClothImpl::detachFromShape(const NxShape* shape) {
    if (const ShapeImpl* s = ShapeOf(shape))
        ForgetShape(s);
}

// Writes pos only and leaves prev alone, so within a step the difference between them is how far
// an attached particle was carried.
void ClothImpl::PlaceAttached() {
    for (NxU32 i : attachedList)
        pos[i] = attachShape[i] ? attachShape[i]->GlobalPose() * attachAt[i] : attachAt[i];
}

// ---------------------------------------------------------------- topology

void ClothImpl::UpdateMasses() {
    mass.assign(pos.size(), 0.0f);
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        NxU32 a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        // Uses the rest shape, so stretching does not change the weight. Each corner takes a
        // third: a triangle with legs 6 and 4 at density 0.5 has area 12 and gives 2 to each
        // corner.
        float area = 0.5f * (rest[b] - rest[a]).cross(rest[c] - rest[a]).magnitude();
        float share = density * area / 3.0f;
        mass[a] += share, mass[b] += share, mass[c] += share;
    }
    invMass.resize(pos.size());
    for (size_t i = 0; i < pos.size(); ++i) {
        // Keeps the inverse finite for a vertex without triangles, and for every vertex when the
        // density is 0.
        mass[i] = std::max(mass[i], kMinMass);
        invMass[i] = attached[i] ? 0.0f : 1.0f / mass[i];
    }
}

// Makes the links and masses again from triangles and rest. It has to follow any change to the
// triangles, because the links store particle indices and rest lengths. Pointers into stretch or
// bend do not survive it.
void ClothImpl::Rebuild() {
    struct Edge {
        NxU32 a, b, opposite;
        bool operator<(const Edge& o) const { return a != o.a ? a < o.a : b < o.b; }
    };
    std::vector<Edge> edges;
    edges.reserve(triangles.size());
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        for (int k = 0; k < 3; ++k) {
            // The smaller index goes first so that two triangles give a shared edge the same key
            // whatever their winding. Triangle (7, 2, 5) yields edges (2, 7), (2, 5) and (5, 7)
            // with opposite corners 5, 7 and 2.
            NxU32 a = triangles[t + size_t(k)], b = triangles[t + size_t((k + 1) % 3)];
            NxU32 c = triangles[t + size_t((k + 2) % 3)];
            edges.push_back(Edge{std::min(a, b), std::max(a, b), c});
        }
    std::sort(edges.begin(), edges.end());
    stretch.clear(), bend.clear();
    for (size_t i = 0; i < edges.size();) {
        size_t j = i + 1;
        while (j < edges.size() && edges[j].a == edges[i].a && edges[j].b == edges[i].b)
            ++j;
        const Edge& e = edges[i];
        // Sorting has put equal edges side by side; i to j is one such run and gives one stretch
        // link, however many triangles share the edge. A second link would make that edge stiffer
        // than the others.
        stretch.push_back(Link{e.a, e.b, (rest[e.a] - rest[e.b]).magnitude()});
        // the far corners of two triangles on one edge resist folding
        if (j - i == 2 && edges[i].opposite != edges[i + 1].opposite) {
            NxU32 c = edges[i].opposite, d = edges[i + 1].opposite;
            // Only edges with exactly two triangles get a bend link; a border has one, and with
            // three or more no single pair is opposite. The rest length is the straight distance
            // between the far corners in the rest shape, so a mesh cooked with a fold keeps it.
            bend.push_back(Link{c, d, (rest[c] - rest[d]).magnitude()});
        }
        i = j;
    }
    UpdateMasses();
    topologyDirty = false;
}

bool ClothImpl::tearVertex(NxU32 vertex, const NxVec3& normal) {
    return Known(vertex, "tearVertex") && Tear(vertex, normal, false);
}

// inRest chooses whether the triangles are sorted by side in the rest shape or as the cloth lies
// now. tearVertex uses the present positions, TearStretched the rest shape; the normal has to be
// in the same frame. Returns false with nothing changed when no split is possible.
bool ClothImpl::Tear(NxU32 vertex, const NxVec3& normal, bool inRest) {
    NxVec3 n = normal;
    if (!n.isFinite() || n.normalize() == 0)
        return false;
    if (getNumberOfParticles() >= Capacity())
        return false;
    std::vector<size_t> moved;
    bool stays = false;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        NxU32 a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        if (a != vertex && b != vertex && c != vertex)
            continue;
        const std::vector<NxVec3>& at = inRest ? rest : pos;
        // A triangle's centre decides its side, so each triangle goes over whole and none is cut.
        NxVec3 centre = (at[a] + at[b] + at[c]) * (1.0f / 3.0f);
        if ((centre - at[vertex]).dot(n) > 0)
            moved.push_back(t);
        else
            stays = true;
    }
    // Both sides need at least one triangle; otherwise the old vertex or the new one would be left
    // without any.
    if (moved.empty() || !stays)
        return false;
    const NxU32 made = getNumberOfParticles();
    // In a cloth of 100 particles a tear at vertex 7 makes particle 100, and the triangles on the
    // normal's side name 100 in place of 7.
    for (size_t t : moved)
        for (size_t k = 0; k < 3; ++k)
            if (triangles[t + k] == vertex)
                triangles[t + k] = made;
    // The per-particle arrays all grow by one entry here; an array added to the class must be
    // extended here as well. The new particle starts at the same place and speed, so nothing jumps
    // at the moment of the tear.
    pos.push_back(pos[vertex]), prev.push_back(prev[vertex]), vel.push_back(vel[vertex]);
    rest.push_back(rest[vertex]), accel.push_back(accel[vertex]);
    // The parent may itself come from an earlier tear, so reaching a vertex of the cooked mesh can
    // take several steps.
    parent.push_back(vertex);
    // The new vertex is free even if the old one is attached, so tearing at an attachment lets
    // that side fall.
    attached.push_back(0), attachShape.push_back(nullptr), attachAt.push_back(NxVec3());
    // Both values are placeholders: Rebuild works out the masses again from the triangles each of
    // the two vertices still has.
    mass.push_back(mass[vertex]), invMass.push_back(0);
    Rebuild();
    dirty = true;
    return true;
}

// Tears at most one vertex per sub-step, at the edge stretched furthest beyond the tear factor.
// With a factor of 1.5 an edge of rest length 10 has to be longer than 15.
void ClothImpl::TearStretched() {
    if (!(flags & NX_CLF_TEARABLE) || getNumberOfParticles() >= Capacity())
        return;
    const Link* worst = nullptr;
    float worstRatio = tearFactor;
    for (const Link& l : stretch) {
        // Two vertices at one place in the rest shape give no ratio to compare.
        if (l.rest <= 0)
            continue;
        float ratio = (pos[l.a] - pos[l.b]).magnitude() / l.rest;
        if (ratio > worstRatio)
            worstRatio = ratio, worst = &l;
    }
    if (!worst)
        return;
    // the free end gives way; the plane faces the other end, so the
    // triangles on the stretched edge go with the new vertex. The cloth's
    // own shape decides the sides: stretched far, every triangle around the
    // vertex may lie towards the other end.
    NxU32 v = attached[worst->a] ? worst->b : worst->a;
    NxU32 w = v == worst->a ? worst->b : worst->a;
    // Reached with both ends attached: the edge then holds, however long it gets.
    if (attached[v])
        return;
    // Tear calls Rebuild, which refills stretch, so worst must not be read after this.
    Tear(v, rest[w] - rest[v], true);
}

// ---------------------------------------------------------------- queries

bool ClothImpl::raycast(const NxRay& ray, NxVec3& hit, NxU32& vertexId) {
    if (!ray.orig.isFinite() || !ray.dir.isFinite())
        return false;
    float best = NX_MAX_F32;
    size_t bestTriangle = 0;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const NxVec3 &a = pos[triangles[t]], &b = pos[triangles[t + 1]], &c = pos[triangles[t + 2]];
        NxVec3 e1 = b - a, e2 = c - a;
        NxVec3 p = ray.dir.cross(e2);
        float det = e1.dot(p);
        // A ray parallel to the triangle, or a triangle without area, would make the division
        // below blow up.
        if (std::fabs(det) < 1e-12f)
            continue;
        float inv = 1.0f / det;
        NxVec3 s = ray.orig - a;
        float u = s.dot(p) * inv;
        if (u < 0 || u > 1)
            continue;
        NxVec3 q = s.cross(e1);
        float v = ray.dir.dot(q) * inv;
        if (v < 0 || u + v > 1)
            continue;
        float d = e2.dot(q) * inv;
        // d counts lengths of ray.dir, so the direction need not be a unit vector for the hit
        // point to be right. Hits behind the origin are negative and dropped.
        if (d >= 0 && d < best)
            best = d, bestTriangle = t;
    }
    if (best == NX_MAX_F32)
        return false;
    hit = ray.orig + ray.dir * best;
    // Reports the corner nearest to the hit, which a caller can pass on to attach, push or tear.
    vertexId = triangles[bestTriangle];
    for (size_t k = 1; k < 3; ++k) {
        NxU32 c = triangles[bestTriangle + k];
        if ((pos[c] - hit).magnitudeSquared() < (pos[vertexId] - hit).magnitudeSquared())
            vertexId = c;
    }
    return true;
}

// ---------------------------------------------------------------- forces and sleep

void ClothImpl::addForceAtVertex(const NxVec3& force, NxU32 vertex, NxForceMode mode) {
    if (!Known(vertex, "addForceAtVertex"))
        return;
    if (!force.isFinite()) {
        Report(NXE_INVALID_PARAMETER, "addForceAtVertex: force not finite");
        return;
    }
    switch (mode) {
    case NX_FORCE:
        // Forces and accelerations gather in accel and act through each step until EndSimulate
        // clears them; impulses and velocity changes below alter the speed at once. Two forces on
        // one vertex add up.
        accel[vertex] += force * (1.0f / mass[vertex]);
        break;
    case NX_ACCELERATION:
        accel[vertex] += force;
        break;
    case NX_IMPULSE:
    case NX_SMOOTH_IMPULSE:
        // An attached particle keeps zero velocity. Its accel entry may still be filled, but Step
        // does not use it while the particle is attached.
        if (!attached[vertex])
            vel[vertex] += force * (1.0f / mass[vertex]);
        break;
    case NX_VELOCITY_CHANGE:
    case NX_SMOOTH_VELOCITY_CHANGE:
        if (!attached[vertex])
            vel[vertex] += force;
        break;
    }
    wakeUp(NX_SLEEP_INTERVAL);
}

void ClothImpl::addForceAtPos(const NxVec3& position, NxReal magnitude, NxReal radius, NxForceMode mode) {
    if (!position.isFinite() || !std::isfinite(magnitude) || !(radius > 0) || !std::isfinite(radius)) {
        Report(NXE_INVALID_PARAMETER, "addForceAtPos: position, magnitude %f or radius %f", double(magnitude),
               double(radius));
        return;
    }
    const float r2 = radius * radius;
    bool any = false;
    for (NxU32 i = 0; i < pos.size(); ++i) {
        NxVec3 away = pos[i] - position;
        float d2 = away.magnitudeSquared();
        // A particle exactly at the centre has no direction to be pushed in and is left out. The
        // test also turns away into a unit vector for the line below.
        if (d2 >= r2 || away.normalize() == 0)
            continue;
        // The push points away from the centre and fades with the square of the distance: at
        // radius 10 a particle 5 away gets 1 - 25/100 = 0.75 of the magnitude. A negative
        // magnitude pulls inwards.
        addForceAtVertex(away * (magnitude * (1.0f - d2 / r2)), i, mode);
        any = true;
    }
    if (any)
        wakeUp(NX_SLEEP_INTERVAL);
}

void ClothImpl::setExternalAcceleration(const NxVec3& a) {
    if (!a.isFinite()) {
        Report(NXE_INVALID_PARAMETER, "setExternalAcceleration: not finite");
        return;
    }
    externalAcceleration = a;
}

void ClothImpl::wakeUp(NxReal counter) {
    sleeping = false;
    // A counter of 0 or less still wakes the cloth for one step; if it is slow then, Step puts it
    // back to sleep.
    wakeCounter = std::max(counter, 0.0f);
}

void ClothImpl::putToSleep() {
    sleeping = true;
    wakeCounter = 0;
    // Clears the speeds so that the cloth does not carry on with an old motion when it wakes.
    std::fill(vel.begin(), vel.end(), NxVec3());
}

// ---------------------------------------------------------------- the step

void ClothImpl::GatherColliders(std::vector<Collider>& out, float reach) const {
    NxBounds3 box;
    getWorldBounds(box);
    // One centimetre more than asked, so rounding between the two units does not lose a shape that
    // just touches.
    NxVec3 grow(reach + 1.0f);
    ScratchList<ActorImpl*> foundList;
    std::vector<ActorImpl*>& found = *foundList;
    scene->Candidates(PosToBt(box.min - grow), PosToBt(box.max + grow), found);
    // The sort is there for unique, which drops only neighbours that are equal. An actor left in
    // twice would push the same particles twice.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (ActorImpl* a : found) {
        if (a->actorFlags & NX_AF_DISABLE_COLLISION)
            continue;
        for (const ShapeImpl* s : a->shapes) {
            Collider c;
            c.shape = s, c.actor = a;
            c.pose = s->GlobalPose();
            c.inverse = c.pose.getInverseRT();
            s->Bounds(c.bounds);
            c.bounds.min -= grow, c.bounds.max += grow;
            // The search found actors; this drops the single shapes of a large actor that are far
            // from the cloth.
            if (!c.bounds.intersects(box))
                continue;
            c.pushes = a->IsMoving();
            if (s->type == NX_SHAPE_CONVEX) {
                const MeshData& hull = s->convex->data;
                NxVec3 centre;
                for (NxU32 i = 0; i < hull.VertexCount(); ++i)
                    centre += NxVec3(hull.vertices[3 * i], hull.vertices[3 * i + 1], hull.vertices[3 * i + 2]);
                centre *= 1.0f / float(std::max(hull.VertexCount(), 1u));
                for (NxU32 t = 0; t < hull.TriangleCount(); ++t) {
                    const float* p0 = &hull.vertices[3 * hull.triangles[3 * t]];
                    const float* p1 = &hull.vertices[3 * hull.triangles[3 * t + 1]];
                    const float* p2 = &hull.vertices[3 * hull.triangles[3 * t + 2]];
                    NxVec3 a0(p0[0], p0[1], p0[2]), a1(p1[0], p1[1], p1[2]), a2(p2[0], p2[1], p2[2]);
                    NxVec3 n = (a1 - a0).cross(a2 - a0);
                    // A triangle without area has no normal and would add a useless plane.
                    if (n.normalize() == 0)
                        continue;
                    // The mean of the vertices lies inside a convex hull, so a normal that points
                    // towards it is turned round. Distance needs every normal to point outwards.
                    if (n.dot(centre - a0) > 0)
                        n = -n;
                    c.planeNormals.push_back(n);
                    c.planeOffsets.push_back(n.dot(a0));
                }
            }
            out.push_back(std::move(c));
        }
    }
}

void ClothImpl::Collide(float h, std::vector<Collider>& colliders) {
    const bool twoWay = (flags & NX_CLF_COLLISION_TWOWAY) != 0;
    const float slide = 1.0f - std::max(0.0f, std::min(1.0f, friction));
    for (NxU32 i = 0; i < pos.size(); ++i) {
        if (attached[i])
            continue;
        NxVec3& p = pos[i];
        // Grows with how far the particle went in this sub-step, so that one which has just gone
        // through a mesh face still finds that face behind it and is brought back.
        const float reach = thickness + (p - prev[i]).magnitude();
        for (Collider& c : colliders) {
            if (p.x < c.bounds.min.x || p.x > c.bounds.max.x || p.y < c.bounds.min.y || p.y > c.bounds.max.y ||
                p.z < c.bounds.min.z || p.z > c.bounds.max.z)
                continue;
            float d;
            NxVec3 n;
            // reach only limits the search; a push needs the particle to be closer than the
            // thickness. An inside distance is negative and so always counts.
            if (!c.Distance(c.inverse * p, reach, d, n) || d >= thickness)
                continue;
            NxVec3 normal = c.pose.M * n;
            NxVec3 push = normal * (thickness - d);
            // Brings the particle to the thickness: with thickness 1 and d = -0.5 it moves 1.5
            // along the normal. The next collider sees the corrected place, so the order of the
            // list can matter where shapes meet.
            p += push;
            NxVec3 moved = p - prev[i];
            // Friction takes back part of the motion along the surface and leaves the part along
            // the normal. At friction 0.25 a slide of 4 cm becomes 3; at 1 the particle stays
            // where it was along the surface. It works after the push so that the push itself is
            // not undone.
            NxVec3 along = moved - normal * moved.dot(normal);
            p -= along * (1.0f - slide);
            if (twoWay && c.pushes && collisionResponse > 0) {
                // the momentum the particle lost goes to the body
                NxVec3 impulse = push * (-mass[i] / h * collisionResponse);
                btRigidBody* body = c.actor->body;
                // A sleeping body would not move from the impulse, as Bullet does not integrate
                // it.
                body->activate(true);
                // Bullet wants the point relative to the centre of mass, in world axes; the offset
                // is what makes the body turn as well.
                body->applyImpulse(btVector3(impulse.x, impulse.y, impulse.z) * kToMetres,
                                   PosToBt(p) - body->getCenterOfMassPosition());
            }
        }
    }
}

// One pass over the links, each seeing the corrections of those before it; Step repeats the pass
// so that they spread through the cloth. The ends share the correction by inverse mass: at rest
// length 10, length 12, equal masses and stiffness 1, each end moves 1 towards the other.
void ClothImpl::Solve(const std::vector<Link>& links, float stiffness) {
    for (const Link& l : links) {
        float wa = invMass[l.a], wb = invMass[l.b];
        // Zero when both ends are attached; neither can move, and the division below would fail.
        float w = wa + wb;
        if (w <= 0)
            continue;
        NxVec3 d = pos[l.b] - pos[l.a];
        float len = d.magnitude();
        if (len <= 1e-9f)
            continue;
        NxVec3 corr = d * (stiffness * (len - l.rest) / (len * w));
        pos[l.a] += corr * wa;
        pos[l.b] -= corr * wb;
    }
}

// Works on velocities, so it has to run after Step has taken them from the positions; earlier its
// result would be overwritten.
void ClothImpl::Damp(float h) {
    const float c = std::max(0.0f, std::min(1.0f, dampingCoefficient));
    if (c <= 0)
        return;
    for (const Link& l : stretch) {
        float wa = invMass[l.a], wb = invMass[l.b];
        float w = wa + wb;
        if (w <= 0)
            continue;
        NxVec3 n = pos[l.b] - pos[l.a];
        if (n.normalize() == 0)
            continue;
        // Only the speed along the edge is evened out, so the cloth can still turn and swing. At
        // coefficient 1 the two ends leave with the same speed along the edge. An attached end has
        // inverse mass 0 and stays at rest.
        float dv = (vel[l.b] - vel[l.a]).dot(n) * c / w;
        vel[l.a] += n * (dv * wa);
        vel[l.b] -= n * (dv * wb);
    }
    // and the air: without it a hanging cloth swings as a whole for long
    const float keep = std::max(0.0f, 1.0f - c * kAirDrag * h);
    for (NxVec3& v : vel)
        v *= keep;
}

void ClothImpl::Step(float h) {
    if (sleeping || pos.empty() || h <= 0)
        return;
    if (topologyDirty)
        Rebuild();
    NxVec3 a = externalAcceleration;
    if (flags & NX_CLF_GRAVITY)
        a += scene->gravity;
    const size_t n = pos.size();
    for (size_t i = 0; i < n; ++i) {
        // The start of the sub-step, for attached particles too. Velocity, friction and the search
        // distance are all measured from here.
        prev[i] = pos[i];
        if (attached[i])
            continue;
        // Velocity first, then position with the new velocity; this order stays steadier under
        // springs and gravity than the reverse.
        vel[i] += (a + accel[i]) * h;
        pos[i] += vel[i] * h;
    }
    // Before the solver, so that the links pull the free particles towards where the attached ones
    // are now.
    PlaceAttached();
    // stiffness per pass so that the whole step gives the asked one
    const float passes = float(iterations);
    // Each pass leaves a share of the stretch and the shares multiply, hence the root. Stiffness
    // 0.75 over two passes gives 1 - 0.25^(1/2) = 0.5 per pass, and 0.5 * 0.5 leaves the wanted
    // 0.25. The result then does not depend much on the number of iterations.
    const float ks = 1.0f - std::pow(1.0f - std::min(stretchingStiffness, 0.9999f), 1.0f / passes);
    const float kb = 1.0f - std::pow(1.0f - std::min(bendingStiffness, 0.9999f), 1.0f / passes);
    const bool bending = (flags & (NX_CLF_BENDING | NX_CLF_BENDING_ORTHO)) != 0 && kb > 0;
    for (NxU32 k = 0; k < iterations; ++k) {
        Solve(stretch, stretchingStiffness >= 1 ? 1.0f : ks);
        if (bending)
            Solve(bend, kb);
    }
    // The largest move of any particle, squared. The colliders are gathered for thickness plus
    // this distance, so they cover the reach Collide works out for each particle.
    float moved = 0;
    for (size_t i = 0; i < n; ++i)
        moved = std::max(moved, (pos[i] - prev[i]).magnitudeSquared());
    std::vector<Collider> colliders;
    GatherColliders(colliders, thickness + std::sqrt(moved));
    // After the links, so that collision has the last word on positions and the solver cannot pull
    // particles back into a shape.
    if (!colliders.empty())
        Collide(h, colliders);
    const float inv = 1.0f / h;
    float meanSquare = 0;
    for (size_t i = 0; i < n; ++i) {
        // Written as a negation because comparisons with NaN are false: a broken position is
        // caught along with one too far out, and goes back to where the sub-step began if that was
        // finite.
        if (!(pos[i].magnitudeSquared() < kMaxCoordinate * kMaxCoordinate))
            pos[i] = prev[i].isFinite() ? prev[i] : NxVec3();
        // The solver and the collisions changed only positions; taking the speed from the whole
        // move carries their effect into the next step.
        vel[i] = attached[i] ? NxVec3() : (pos[i] - prev[i]) * inv;
    }
    if (flags & NX_CLF_DAMPING)
        Damp(h);
    for (size_t i = 0; i < n; ++i)
        meanSquare += vel[i].magnitudeSquared();
    meanSquare /= float(n);
    // Late in the step, as a tear adds a particle and n was read at the start; the loops above
    // must not run over a changed set.
    TearStretched();
    dirty = true;

    // A negative sleep velocity means the SDK's default, which is stored squared and so needs the
    // root here.
    float limit = sleepLinearVelocity >= 0 ? sleepLinearVelocity
                                           : std::sqrt(scene->sdk->params[NX_DEFAULT_SLEEP_LIN_VEL_SQUARED]);
    if (meanSquare < limit * limit) {
        // The cloth has to stay slow for as long as the counter lasts, not for one step, so a
        // swing that stops for a moment at its turning point does not put it to sleep.
        wakeCounter -= h;
        if (wakeCounter <= 0)
            putToSleep();
    } else {
        // Fast again: the counter goes back up to at least the full interval, and a longer one set
        // through wakeUp is kept.
        wakeCounter = std::max(wakeCounter, NX_SLEEP_INTERVAL);
    }
}

void ClothImpl::EndSimulate() {
    // Only here are the accelerations cleared, so a force added once acts over all the steps
    // before this call.
    std::fill(accel.begin(), accel.end(), NxVec3());
    if (dirty)
        WriteMeshData();
}

void ClothImpl::WriteMeshData() {
    dirty = false;
    const NxMeshData& md = meshData;
    // Zero without a position buffer, so the vertex count reported below is 0 as well.
    const NxU32 n = std::min(getNumberOfParticles(), md.verticesPosBegin ? md.maxVertices : 0u);
    if (md.verticesPosBegin) {
        NxU32 stride = md.verticesPosByteStride > 0 ? NxU32(md.verticesPosByteStride) : 12;
        for (NxU32 i = 0; i < n; ++i)
            WriteVec(md.verticesPosBegin, stride, i, pos[i]);
    }
    if (md.verticesNormalBegin) {
        const NxU32 count = std::min(getNumberOfParticles(), md.maxVertices);
        // Gathered in a list of its own, because the caller's buffer may have a stride and may not
        // be meant for reading.
        std::vector<NxVec3> normals(count);
        for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
            NxU32 a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
            // Not normalised, so its length is twice the area and large triangles weigh more in
            // the normal of a shared vertex.
            NxVec3 f = (pos[b] - pos[a]).cross(pos[c] - pos[a]);
            for (NxU32 v : {a, b, c})
                if (v < count)
                    normals[v] += f;
        }
        NxU32 stride = md.verticesNormalByteStride > 0 ? NxU32(md.verticesNormalByteStride) : 12;
        for (NxU32 i = 0; i < count; ++i) {
            normals[i].normalize();
            WriteVec(md.verticesNormalBegin, stride, i, normals[i]);
        }
    }
    if (md.numVerticesPtr)
        *md.numVerticesPtr = md.verticesPosBegin ? n : 0;
    const bool sixteen = (md.flags & NX_MDF_16_BIT_INDICES) != 0;
    NxU32 indices = 0;
    if (md.indicesBegin) {
        // A tear keeps the number of triangles, so the index count does not grow; only the values
        // change.
        indices = std::min(NxU32(triangles.size()), md.maxIndices);
        NxI32 stride = md.indicesByteStride > 0 ? md.indicesByteStride : (sixteen ? 2 : 4);
        for (NxU32 i = 0; i < indices; ++i)
            WriteIndex(md.indicesBegin, stride, sixteen, i, triangles[i]);
    }
    if (md.numIndicesPtr)
        *md.numIndicesPtr = indices;
    NxU32 parents = 0;
    if (md.parentIndicesBegin) {
        parents = std::min(getNumberOfParticles(), md.maxParentIndices);
        // The parents use the same 16-bit flag as the triangle indices, with a stride of their
        // own.
        NxI32 stride = md.parentIndicesByteStride > 0 ? md.parentIndicesByteStride : (sixteen ? 2 : 4);
        for (NxU32 i = 0; i < parents; ++i)
            WriteIndex(md.parentIndicesBegin, stride, sixteen, i, parent[i]);
    }
    if (md.numParentIndicesPtr)
        *md.numParentIndicesPtr = parents;
}

// ---------------------------------------------------------------- the scene's side

NxCloth* SceneImpl::createCloth(const NxClothDesc& desc) {
    if (pending) {
        Report(NXE_INVALID_OPERATION, "createCloth: the scene is simulating");
        return nullptr;
    }
    if (!desc.isValid()) {
        Report(NXE_INVALID_PARAMETER, "createCloth: invalid cloth description");
        return nullptr;
    }
    auto* m = static_cast<ClothMeshImpl*>(desc.clothMesh);
    // Compares addresses without following the pointer, so a mesh that is already released, or
    // belongs to another SDK, is refused and not read.
    if (std::find(sdk->clothMeshes.begin(), sdk->clothMeshes.end(), m) == sdk->clothMeshes.end()) {
        Report(NXE_INVALID_PARAMETER, "createCloth: not a cloth mesh of this SDK");
        return nullptr;
    }
    auto* c = new ClothImpl(this, m);
    if (!c->Init(desc)) {
        // Not yet in either list, so deleting it is enough; the destructor gives the mesh's
        // reference back.
        delete c;
        return nullptr;
    }
    cloths.push_back(c);
    nxCloths.push_back(c);
    return c;
}

void SceneImpl::releaseCloth(NxCloth& cloth) {
    auto* c = static_cast<ClothImpl*>(&cloth);
    auto it = std::find(cloths.begin(), cloths.end(), c);
    if (it == cloths.end()) {
        Report(NXE_INVALID_PARAMETER, "releaseCloth: not a cloth of this scene");
        return;
    }
    // Uses the position found in cloths, so this has to come before the erase from cloths, which
    // makes the iterator invalid.
    nxCloths.erase(nxCloths.begin() + (it - cloths.begin()));
    cloths.erase(it);
    delete c;
}

// Passes on to each cloth, because particles of several cloths can hold the same shape.
void SceneImpl::ForgetShape(const ShapeImpl* shape) {
    for (ClothImpl* c : cloths)
        c->ForgetShape(shape);
}

} // namespace nxb

bool NxClothDesc::isValid() const {
    auto unit = [](NxReal v) { return std::isfinite(v) && v >= 0 && v <= 1; };
    if (!clothMesh || !globalPose.t.isFinite())
        return false;
    // The pose is tested for finite numbers only, not for being a pure rotation.
    for (int r = 0; r < 3; ++r)
        if (!globalPose.M.getRow(r).isFinite())
            return false;
    if (!std::isfinite(thickness) || thickness < 0 || !std::isfinite(density) || density < 0)
        return false;
    // Stretching stiffness must be above 0 while the other three may be 0.
    if (!unit(bendingStiffness) || !unit(stretchingStiffness) || stretchingStiffness <= 0 ||
        !unit(dampingCoefficient) || !unit(friction))
        return false;
    // At a factor of 1 or less an edge at its rest length would already count as overstretched.
    if (!std::isfinite(tearFactor) || tearFactor <= 1 || !std::isfinite(attachmentTearFactor) ||
        attachmentTearFactor <= 1)
        return false;
    if (!std::isfinite(collisionResponseCoefficient) || collisionResponseCoefficient < 0 ||
        !std::isfinite(attachmentResponseCoefficient) || attachmentResponseCoefficient < 0)
        return false;
    // The sleep velocity may be negative, which stands for the SDK's default; it only has to be
    // finite.
    if (solverIterations == 0 || solverIterations > 256 || !externalAcceleration.isFinite() ||
        !std::isfinite(wakeUpCounter) || !std::isfinite(sleepLinearVelocity))
        return false;
    const NxMeshData& m = meshData;
    // A stride of 0 means tightly packed. Anything else below 12 bytes, negative strides included,
    // would make neighbouring vectors overlap. A stride without its buffer is not looked at.
    if ((m.verticesPosBegin && m.verticesPosByteStride != 0 && m.verticesPosByteStride < 12) ||
        (m.verticesNormalBegin && m.verticesNormalByteStride != 0 && m.verticesNormalByteStride < 12))
        return false;
    // The smallest stride follows the index size: 2 bytes with the 16-bit flag, else 4.
    const NxI32 index = (m.flags & NX_MDF_16_BIT_INDICES) ? 2 : 4;
    if ((m.indicesBegin && m.indicesByteStride != 0 && m.indicesByteStride < index) ||
        (m.parentIndicesBegin && m.parentIndicesByteStride != 0 && m.parentIndicesByteStride < index))
        return false;
    return true;
}

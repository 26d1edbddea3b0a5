// The cloth entity (see ClothEntity.h): the holder's SDK cloth and receive
// buffers, the set-up from a model, the per-step work and the operations
// other parts call. Its script members are in ClothEntityScript.cpp.
#include "PhysX/ClothEntity.h"

#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Entities/WithLifeEntity.h"
#include "FileSys/FilePak/FilePack.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/ClothFiles.h"
#include "PhysX/Physics.h"
#include "PhysX/PhysicsScene.h"
#include "PhysX/RigidBody.h"
#include "PhysX/WorldScene.h"
#include "World/World.h"
#include "platform/physx/NxUtilLib.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Read once in sClothHolder::Create, so a change affects only cloths made afterwards. A negative
// value counts as 0 there.
cFGvar ClothDensityCreationGvar("ClothDensityCreation", 1.0f, 0, "Densidad de creación de la tela");
// Compared at every UpdatePhysics, so a change takes effect on cloths that already exist.
cFGvar TearableClothTimeToSleepGvar("TearableClothTimeToSleep", 10.0f, 0,
                                    "Tiempo en que se fuerza a dormir una tela rasgable");
cIGvar TearableClothMemoryFactorGvar(
    "TearableClothMemoryFactor", 2, 0,
    "Magnitud por la que se multiplicará el tamaño del buffer de vértices de una tela en su creación para poder "
    "albergar los nuevos vértices que se creen al rasgarse");

namespace {

// The render mesh takes 16-bit indices.
const NxU32 kMaxClothVertices = 65536;
const NxReal kWakeCounter = 0.39999998f;
// Largest finite float. Bounds start inverted (min at +kHuge, max at -kHuge), so a box the SDK
// leaves unfilled reads as empty in HalfDiagonal.
const float kHuge = 3.4028235e38f;

// A setting of 0 or less counts as 1, since a smaller factor would leave fewer slots than the mesh
// has vertices.
NxU32 MemoryFactor() {
    const int factor = TearableClothMemoryFactorGvar.GetValue();
    return factor < 1 ? 1u : NxU32(factor);
}

// Identity for a matrix that has no inverse.
NxMat33 Inverse(const NxMat33& a) {
    const auto& m = a.m;
    // Cofactors of the first row. They serve twice: for the determinant and as the first column of
    // the result.
    const float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const float c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const float c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const float det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    NxMat33 r;
    if (det == 0.0f || !std::isfinite(det))
        return r;
    // Transposed cofactors over the determinant. For a diagonal of 2, 4, 5 the determinant is 40
    // and c00 is 20, so r.m[0][0] becomes 0.5.
    const float s = 1.0f / det;
    r.m[0][0] = c00 * s;
    r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * s;
    r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * s;
    r.m[1][0] = c01 * s;
    r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * s;
    r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * s;
    r.m[2][0] = c02 * s;
    r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * s;
    r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * s;
    return r;
}

// Half the diagonal of the box; 0 for an empty one.
float HalfDiagonal(const NxBounds3& b) {
    if (b.min.x > b.max.x || b.min.y > b.max.y || b.min.z > b.max.z)
        return 0.0f;
    // A box of 6 by 8 by 0 has a diagonal of 10 and gives 5.
    return (b.max - b.min).magnitude() * 0.5f;
}

// Factory handed to the world by RegisterClothClass. The entity starts without an SDK cloth;
// CreateFromModel gives it one.
cEntity* MakeCloth(const char* name, float x, float y, float z) {
    return new cPxCloth(name, x, y, z);
}

} // namespace

// ---------------------------------------------------------------- holder

bool sClothHolder::Create(NxScene* scene, NxClothMesh* mesh, NxU32 meshVertices, NxU32 triangleCount, const V3D& place,
                          const V3D& angles) {
    // Lets go of an earlier cloth before its buffers are reassigned below, and leaves the holder
    // without a cloth on every failure path.
    Release();
    if (!scene || !mesh)
        return false;
    const NxU32 factor = MemoryFactor();
    // The product is taken in 64 bits so it cannot wrap. With a factor of 2, 32768 vertices just
    // fit (65536) and 32769 are refused.
    if (meshVertices == 0 || uint64_t(meshVertices) * factor > kMaxClothVertices) {
        DebugPrintf("ERROR : cloth of %u vertices refused: with the memory factor %u it passes %u vertices\n",
                    unsigned(meshVertices), unsigned(factor), unsigned(kMaxClothVertices));
        return false;
    }
    const NxU32 v = meshVertices * factor;
    // The descriptor below takes raw pointers into these vectors and to the counters, and the SDK
    // writes there as it simulates. They must be sized before data() is taken and must not be
    // resized or moved while the cloth lives. Only the per-vertex buffers get the tearing reserve;
    // the index buffer is sized for the mesh's own triangles.
    positions.assign(v, NxVec3());
    normals.assign(v, NxVec3());
    indices.assign(size_t(triangleCount) * 3, 0);
    parentIndices.assign(v, 0);
    vertexCount = indexCount = parentIndexCount = 0;
    EulerToNxMat33(angles, rotation);
    position = place;

    NxClothDesc desc;
    desc.globalPose = NxMat34(rotation, Nx(place));
    desc.clothMesh = mesh;
    NxMeshData& d = desc.meshData;
    d.verticesPosBegin = positions.data();
    d.verticesNormalBegin = normals.data();
    // Strides in bytes: three packed floats a vertex here, one 32-bit number an index below.
    d.verticesPosByteStride = d.verticesNormalByteStride = 12;
    d.maxVertices = v;
    d.numVerticesPtr = &vertexCount;
    d.indicesBegin = indices.data();
    d.indicesByteStride = 4;
    d.maxIndices = NxU32(indices.size());
    d.numIndicesPtr = &indexCount;
    d.parentIndicesBegin = parentIndices.data();
    d.parentIndicesByteStride = 4;
    d.maxParentIndices = v;
    d.numParentIndicesPtr = &parentIndexCount;
    // No 16-bit index flag, which matches the NxU32 index vectors.
    d.flags = 0;
    desc.thickness = 0.5f;
    desc.density = std::max(0.0f, ClothDensityCreationGvar.GetValue());
    desc.flags |= NX_CLF_TEARABLE;
    desc.solverIterations = 5;
    cloth = scene->createCloth(desc);
    if (!cloth) {
        DebugPrintf("ERROR : the physics scene refused a cloth of %u vertices\n", unsigned(meshVertices));
        return false;
    }
    cloth->setFlags(NX_CLF_GRAVITY | NX_CLF_BENDING | NX_CLF_BENDING_ORTHO | NX_CLF_DAMPING);
    // Ties the cloth to the shapes it overlaps at this moment, so its pose must already be the
    // final one.
    cloth->attachToCollidingShapes(0);
    cloth->setSleepLinearVelocity(5.0f);
    return true;
}

// May be called repeatedly. The cloth is released through its own scene, so that scene must still
// exist. The counts go to 0 so that readers of the buffers find no vertices or triangles, though
// the vectors keep their storage.
void sClothHolder::Release() {
    if (cloth)
        cloth->getScene().releaseCloth(*cloth);
    cloth = nullptr;
    vertexCount = indexCount = parentIndexCount = 0;
}

// ---------------------------------------------------------------- entity

cPxCloth::cPxCloth(const char* name, float x, float y, float z)
    : cEntity(name, x, y, z), m_holder(std::make_unique<sClothHolder>()) {
    InstallCollisionCapsuleOwnerHook();
    m_capsule.SetOwner(this);
}

// Leaves the physics manager first, so that it no longer holds a cloth that is being taken apart.
// The SDK cloth goes before the holder, whose vectors it writes into.
cPxCloth::~cPxCloth() {
    if (cPhysicsScene* manager = WorldPhysicsManager())
        manager->RemoveCloth(this);
    m_holder->Release();
    m_holder.reset();
    m_model.Release(false);
}

bool cPxCloth::IsTypeName(const char* typeName) const {
    return (typeName && !std::strcmp(typeName, "PxCloth")) || cEntity::IsTypeName(typeName);
}

// The path has no extension: "a/flag" loads "a/flag.m3d" and "a/flag.tc". Vertices and triangles
// come from the cooked mesh, only the texture coordinates from the second file. If those cannot be
// read, the cloth is still simulated, without a render mesh attached here.
bool cPxCloth::CreateFromModel(const char* path, NxClothMesh* mesh, const V3D& angles) {
    NxClothMeshDesc desc;
    if (!path || !mesh || !mesh->saveToDesc(desc) || !desc.points || !desc.triangles) {
        DebugPrintf("ERROR : cloth '%s': no cloth mesh to make it from\n", GetName());
        return false;
    }
    const NxU32 vertexCount = desc.numVertices, triangleCount = desc.numTriangles;
    // Tested here as well as in the holder, so that an oversized cloth is refused before any file
    // is loaded.
    const NxU32 factor = MemoryFactor();
    if (vertexCount == 0 || uint64_t(vertexCount) * factor > kMaxClothVertices) {
        DebugPrintf("ERROR : cloth '%s' refused: %u vertices times the memory factor %u pass %u\n", GetName(),
                    unsigned(vertexCount), unsigned(factor), unsigned(kMaxClothVertices));
        return false;
    }
    const std::string modelFile = std::string(path) + ".m3d";
    const std::string coordsFile = std::string(path) + ".tc";
    m_model.Load(modelFile.c_str());
    if (!m_model.ClothIsReady()) {
        std::vector<float> uvs;
        if (ReadClothTexCoordsFile(coordsFile.c_str(), vertexCount, &uvs)) {
            std::vector<V3D> points(vertexCount);
            std::vector<uint16_t> narrow(size_t(triangleCount) * 3);
            const char* p = static_cast<const char*>(desc.points);
            const char* t = static_cast<const char*>(desc.triangles);
            const bool sixteen = (desc.flags & NX_MF_16_BIT_INDICES) != 0;
            for (NxU32 i = 0; i < vertexCount; ++i) {
                float f[3];
                // Copied bytewise, because the stride comes from the mesh and need not be that of
                // a packed float array.
                std::memcpy(f, p + size_t(desc.pointStrideBytes) * i, 12);
                points[i] = V3D(f[0], f[1], f[2]);
            }
            for (size_t i = 0; i < narrow.size(); ++i) {
                // The stride steps over whole triangles, not indices. Entry 7 is triangle 2,
                // corner 1: with 16-bit indices and a stride of 6 it lies at byte 14.
                const size_t tri = i / 3, corner = i % 3;
                NxU32 index = 0;
                if (sixteen) {
                    uint16_t s;
                    std::memcpy(&s, t + size_t(desc.triangleStrideBytes) * tri + 2 * corner, 2);
                    index = s;
                } else {
                    std::memcpy(&index, t + size_t(desc.triangleStrideBytes) * tri + 4 * corner, 4);
                }
                // Nothing is lost: the vertex count was held to 65536 above, so the highest index
                // is 65535.
                narrow[i] = uint16_t(index & 0xFFFF);
            }
            if (!m_model.AttachCloth(factor, vertexCount, NxU32(narrow.size()), points.data(), narrow.data(),
                                     uvs.data()))
                DebugPrintf("WARNING : cloth '%s': model '%s' takes no cloth mesh\n", GetName(), modelFile.c_str());
        }
    }

    V3D here;
    GetPosition(&here);
    V3D place = here;
    // With the model at the origin, the node's translation is its plain offset within the model.
    m_model.SetPosition(V3D(0, 0, 0));
    const int node = m_model.FindNode("DC_Dummy_Tela");
    M4D matrix;
    if (node >= 0 && m_model.GetNodeMatrix(&matrix, node, nullptr)) {
        // Shifts the model so that the node, not the model's origin, lands on the entity's
        // position. With the entity at (10, 0, 0) and the node at (0, 3, 0), the place is (10, -3,
        // 0).
        place = here - matrix.GetTranslation();
    } else {
        DebugPrintf("La tela no tiene un nodo 'DC_Dummy_Tela'. Se asume que está suelta.\n");
    }
    m_model.SetPosition(place);

    if (!m_holder->Create(SceneOfWorld(), mesh, vertexCount, triangleCount, place, angles))
        return false;
    // Needs the SDK cloth, so it follows Create. The collision grid is updated last, once radius
    // and position are both set.
    SetTouchRadiusFromBounds();
    // The base version, since this class's own SetPosition would move the particles, which were
    // already created at this place.
    cEntity::SetPosition(place);
    UpdateInCollisionGrid();
    return true;
}

void cPxCloth::SetTouchRadiusFromBounds() {
    NxCloth* cloth = m_holder->cloth;
    if (!cloth)
        return;
    NxBounds3 b;
    b.min = NxVec3(kHuge, kHuge, kHuge);
    b.max = NxVec3(-kHuge, -kHuge, -kHuge);
    cloth->getWorldBounds(b);
    m_capsule.SetRadius(HalfDiagonal(b));
}

void cPxCloth::Update() {
    sClothHolder& h = *m_holder;
    if (!h.cloth)
        return;
    // The SDK writes vertexCount; the cap keeps reads within the receive buffer whatever it
    // reports.
    const NxU32 count = std::min<NxU32>(h.vertexCount, NxU32(h.positions.size()));
    // Called for a count of 0 too, so the model also hears that there are no vertices. It reads
    // the positions as a flat run of floats, three a vertex.
    m_model.ClothCall(count, &h.positions.data()->x, h.indices.data());
    if (count == 0)
        return;
    NxVec3 lo, hi;
    NxGetUtilLib()->NxComputeBounds(lo, hi, count, h.positions.data());
    // The entity follows its cloth: its position becomes the centre of the vertices' box. The base
    // call is used because the particles are already there.
    cEntity::SetPosition(Engine((lo + hi) * 0.5f));
}

void cPxCloth::UpdatePhysics(float seconds) {
    NxCloth* cloth = m_holder->cloth;
    if (!cloth)
        return;
    // A sleeping cloth keeps its last touch radius, and its next waking starts the timer from 0.
    if (cloth->isSleeping()) {
        m_awakeTime = 0.0f;
        return;
    }
    SetTouchRadiusFromBounds();
    m_awakeTime += seconds;
    // With the default of 10, a tearable cloth awake for more than 10 seconds in a row is put to
    // sleep. Any other cloth only has its timer restarted.
    if (m_awakeTime > TearableClothTimeToSleepGvar.GetValue()) {
        if (IsTearable())
            ForceSleep();
        m_awakeTime = 0.0f;
    }
}

void cPxCloth::TransformVertices(const NxMat33& rotation, const V3D& position) {
    NxCloth* cloth = m_holder->cloth;
    if (!cloth)
        return;
    if (cloth->isSleeping())
        cloth->wakeUp(kWakeCounter);
    // Works on the particles the cloth holds now, not on the receive buffers, which may lag behind
    // after a tear.
    const NxU32 n = cloth->getNumberOfParticles();
    std::vector<NxVec3> points(n);
    if (n)
        cloth->getPositions(points.data(), 12);
    V3D here;
    GetPosition(&here);
    // The shift is measured from the entity's current position, so callers must not move the
    // entity first. SetAngles passes the current position, which makes the shift 0. With an
    // identity rotation the pivot cancels out: a move from 0 to 10 takes a particle at 1 to 11.
    const NxVec3 p = Nx(position), shift = Nx(position - here);
    for (NxVec3& v : points)
        v = rotation * (v - p) + p + shift;
    if (n)
        cloth->setPositions(points.data(), 12);
}

void cPxCloth::SetAngles(const V3D& angles) {
    NxMat33 m0, m1;
    // m_angles must still hold the previous angles here, so it is assigned last. Passing the same
    // angles again gives the identity, up to rounding, and the particles stay in place.
    EulerToNxMat33(m_angles, m0);
    EulerToNxMat33(angles, m1);
    V3D here;
    GetPosition(&here);
    TransformVertices(Inverse(m0) * m1, here);
    m_angles = angles;
}

void cPxCloth::SetPosition(const V3D& position) {
    m_holder->position = position;
    // Runs before the base call, because TransformVertices takes its shift from the old entity
    // position.
    TransformVertices(m_holder->rotation, position);
    cEntity::SetPosition(position);
}

void cPxCloth::ForceSleep() {
    sClothHolder& h = *m_holder;
    if (!h.cloth)
        return;
    // Torn pieces can drift far away, so a tearable cloth is brought back near the level before it
    // is frozen.
    if (IsTearable()) {
        V3D lo, hi;
        GetLevelBoundingBox(&lo, &hi);
        cPhysicsScene* manager = WorldPhysicsManager();
        // Without a physics manager the floor is taken as 500 below the level box.
        const float floor = manager ? manager->GetFloorHeight() : lo.y - 500.0f;
        auto clamp = [&](NxVec3& v) {
            // Sideways a particle may stay up to 100 outside the level: with lo.x at 0, an x of
            // -250 becomes -100. Below the floor it is lifted to 10 above it; there is no upper
            // limit on height.
            v.x = std::min(std::max(v.x, lo.x - 100.0f), hi.x + 100.0f);
            v.z = std::min(std::max(v.z, lo.z - 100.0f), hi.z + 100.0f);
            if (v.y < floor)
                v.y = floor + 10.0f;
        };
        // Update and DebugRender read these buffers, so they are clamped as well as the particles.
        const NxU32 received = std::min<NxU32>(h.vertexCount, NxU32(h.positions.size()));
        for (NxU32 i = 0; i < received; ++i)
            clamp(h.positions[i]);
        // The particles may have torn since the buffers were filled: clamp what the cloth holds now.
        const NxU32 n = h.cloth->getNumberOfParticles();
        std::vector<NxVec3> now(n);
        if (n) {
            h.cloth->getPositions(now.data(), 12);
            for (NxVec3& v : now)
                clamp(v);
            h.cloth->setPositions(now.data(), 12);
        }
    }
    // Comes after setPositions, so that the particles are frozen where the clamp put them.
    h.cloth->putToSleep();
}

void cPxCloth::JitterExternalAcceleration() {
    NxCloth* cloth = m_holder->cloth;
    if (!cloth)
        return;
    // Starts from the stored base, not the cloth's present value, so repeated calls do not drift
    // away from it.
    float a[3] = {m_baseExternalAcceleration.x, m_baseExternalAcceleration.y, m_baseExternalAcceleration.z};
    for (float& c : a) {
        // The factor is 1 / 32767, so r runs from 0 to 1 and each component varies by up to 30
        // percent on its own. A base of 10 gives 7 to 13; a component of 0 stays 0.
        const float r = float(Rand() & 0x7FFF) * 0.00003051850947599719f;
        c = c + c * (2.0f * r - 1.0f) * 0.3f;
    }
    cloth->setExternalAcceleration(NxVec3(a[0], a[1], a[2]));
}

bool cPxCloth::RayCast(const V3D& origin, const V3D& direction, NxU32* vertex, bool tear, const float* maxDistanceSq) {
    NxCloth* cloth = m_holder->cloth;
    if (!cloth)
        return false;
    NxVec3 hit;
    NxU32 v = 0;
    if (!cloth->raycast(NxRay(Nx(origin), Nx(direction)), hit, v))
        return false;
    // Written before the distance test, so the caller may get a vertex even when the answer is
    // false.
    if (vertex)
        *vertex = v;
    // The limit is a squared distance and is exclusive: a reach of 5 is passed as 25, and a hit
    // exactly that far away fails. Null means no limit. A hit that is too far never tears the
    // cloth.
    if (maxDistanceSq && !((Engine(hit) - origin).LengthSq() < *maxDistanceSq))
        return false;
    if (tear) {
        // One draw a statement, z first: as arguments their order would be the compiler's.
        V3D n;
        n.z = float(Rand()) / 32768.0f;
        n.y = float(Rand()) / 32768.0f;
        n.x = float(Rand()) / 32768.0f;
        cloth->tearVertex(v, Nx(n.Normalized()));
    }
    return true;
}

void cPxCloth::AddImpulseAtVertex(const V3D& impulse, NxU32 vertex, bool scaled) {
    NxCloth* cloth = m_holder->cloth;
    if (!cloth)
        return;
    const V3D i = scaled ? impulse * m_shotImpulseFactor : impulse;
    cloth->addForceAtVertex(Nx(i), vertex, NX_IMPULSE);
    // Restarts the timer, so a cloth that was just hit gets its full time awake before
    // UpdatePhysics forces it to sleep.
    m_awakeTime = 0.0f;
}

void cPxCloth::AddExplosion(const V3D& position, const V3D& vector, float radius, bool scaled) {
    NxCloth* cloth = m_holder->cloth;
    if (!cloth)
        return;
    // Only the length of the vector counts, not its direction: (3, 4, 0) gives a magnitude of 5
    // before scaling.
    float magnitude = vector.Length();
    if (scaled)
        magnitude *= m_explImpulseFactor;
    cloth->addForceAtPos(Nx(position), magnitude, radius, NX_IMPULSE);
    m_awakeTime = 0.0f;
}

// Both pointers must be valid. Without a cloth the answer is the entity's position with a radius
// of 0.
void cPxCloth::GetBoundingSphere(V3D* centre, float* radius) const {
    NxCloth* cloth = m_holder->cloth;
    if (!cloth) {
        GetPosition(centre);
        *radius = 0.0f;
        return;
    }
    NxBounds3 b;
    b.min = NxVec3(kHuge, kHuge, kHuge);
    b.max = NxVec3(-kHuge, -kHuge, -kHuge);
    cloth->getWorldBounds(b);
    *centre = Engine((b.min + b.max) * 0.5f);
    *radius = HalfDiagonal(b);
}

bool cPxCloth::WasRendered() const {
    return m_model.WasRendered();
}

void cPxCloth::SetExternalAcceleration(const V3D& acceleration) {
    if (NxCloth* cloth = m_holder->cloth)
        cloth->setExternalAcceleration(Nx(acceleration));
    // Kept even without a cloth, as the base that JitterExternalAcceleration varies.
    m_baseExternalAcceleration = acceleration;
}

V3D cPxCloth::GetExternalAcceleration() const {
    NxCloth* cloth = m_holder->cloth;
    // The cloth's present value, which after a jitter differs from the stored base.
    return cloth ? Engine(cloth->getExternalAcceleration()) : V3D(0, 0, 0);
}

void cPxCloth::WakeUp() {
    if (NxCloth* cloth = m_holder->cloth)
        cloth->wakeUp(kWakeCounter);
}

bool cPxCloth::IsSleeping() const {
    NxCloth* cloth = m_holder->cloth;
    // An entity without a cloth counts as asleep.
    return !cloth || cloth->isSleeping();
}

bool cPxCloth::IsTearable() const {
    NxCloth* cloth = m_holder->cloth;
    return cloth && (cloth->getFlags() & NX_CLF_TEARABLE) != 0;
}

void cPxCloth::SetFlag(NxU32 flag, bool on) {
    NxCloth* cloth = m_holder->cloth;
    if (!cloth)
        return;
    // Reads the current flags first, so the other bits stay as they are. The argument may combine
    // several bits.
    const NxU32 flags = cloth->getFlags();
    cloth->setFlags(on ? (flags | flag) : (flags & ~flag));
}

void cPxCloth::AttachToCollidingShapes() {
    if (NxCloth* cloth = m_holder->cloth)
        cloth->attachToCollidingShapes(0);
}

void cPxCloth::DetachFromBody(cPxBodyPhysics* body) {
    NxCloth* cloth = m_holder->cloth;
    NxShape* shape = body ? body->GetShape() : nullptr;
    if (cloth && shape)
        cloth->detachFromShape(shape);
}

bool cPxCloth::SaveState(const char* fileName) {
    NxCloth* cloth = m_holder->cloth;
    if (!cloth) {
        DebugPrintf("ERROR : cloth '%s' has no cloth to save\n", GetName());
        return false;
    }
    // The count is taken at the time of saving, so it includes particles added by tearing.
    // Positions and velocities are written in the same particle order.
    const NxU32 n = cloth->getNumberOfParticles();
    std::vector<NxVec3> positions(n), velocities(n);
    if (n) {
        cloth->getPositions(positions.data(), 12);
        cloth->getVelocities(velocities.data(), 12);
    }
    return WriteClothStateFile(fileName, positions, velocities);
}

bool cPxCloth::LoadState(const char* fileName) {
    NxCloth* cloth = m_holder->cloth;
    if (!cloth) {
        DebugPrintf("ERROR : cloth '%s' has no cloth to load a state into\n", GetName());
        return false;
    }
    std::vector<NxVec3> positions, velocities;
    // The reader is given the present particle count, because the SDK calls below take no length
    // and read one entry for each particle.
    if (!ReadClothStateFile(fileName, cloth->getNumberOfParticles(), &positions, &velocities))
        return false;
    if (!positions.empty()) {
        cloth->setPositions(positions.data(), 12);
        cloth->setVelocities(velocities.data(), 12);
    }
    return true;
}

bool cPxCloth::TestSphereOverlap(cEntity* prober, const V3D& centre, float radius, const V3D* second) {
    // Tests the capsule, whose radius comes from the cloth's bounds, not the single triangles.
    return m_capsule.TouchTest(prober, centre, radius, second);
}

void cPxCloth::DebugRender() {
    const sClothHolder& h = *m_holder;
    if (!h.cloth)
        return;
    // The same yellow at half strength while the cloth sleeps.
    const uint32_t colour = h.cloth->isSleeping() ? 0x808000 : 0xFFFF00;
    const NxU32 indexCount = std::min<NxU32>(h.indexCount, NxU32(h.indices.size()));
    const NxU32 vertices = std::min<NxU32>(h.vertexCount, NxU32(h.positions.size()));
    for (NxU32 i = 0; i + 2 < indexCount; i += 3) {
        const NxU32 a = h.indices[i], b = h.indices[i + 1], c = h.indices[i + 2];
        // Skips a triangle that names a vertex beyond those received, which would read stale or
        // foreign memory.
        if (a >= vertices || b >= vertices || c >= vertices)
            continue;
        DrawDebugTriangle(Engine(h.positions[a]), Engine(h.positions[b]), Engine(h.positions[c]), colour);
    }
}

void RegisterClothClass() {
    // Ties the type to its factory, so the world can make cloth entities by type once this has
    // run.
    cWorld::RegisterEntityClass(EntityType::PxCloth, &MakeCloth);
}

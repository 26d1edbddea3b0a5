// Cooking and the cooked-mesh format, and the mesh objects made from it.
//
// A cooked mesh is ours: "NXCM", format version, kind (1 triangle mesh, 2
// convex hull, 3 cloth mesh), vertex count, triangle count, flags (bit 0: materials
// follow), then the vertices (three floats each, centimetres), three 32-bit
// indices per triangle and, when flagged, one 16-bit material per triangle.
// Words are in machine order, which is little-endian on every target.
// Cooked data comes from outside: counts are bounded by what the stream still
// holds, indices by the vertex count, coordinates by the size of a world,
// and a damaged mesh is refused whole.
#include "platform/physx/BulletBackend.h"

#include <LinearMath/btConvexHullComputer.h>

#include <cstring>

// The arrays are written and read as raw memory, so the byte order of the machine is the byte
// order of the format.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "cooked meshes are stored in little-endian order");

namespace nxb {
namespace {

// Stored in little-endian order the low byte 0x4E, 'N', comes first, so the data starts with the
// readable letters.
const NxU32 kMagic = 0x4D43584Eu; // "NXCM"
const NxU32 kVersion = 1;
const NxU32 kHasMaterials = 1;
// Bound for streams that cannot tell their length.
const NxU32 kMaxCount = 1u << 22;
// A thousand kilometres: beyond it Bullet's bounds lose all precision.
const float kMaxCoordinate = 1.0e8f;

struct CookingState {
    bool open = false;
    NxUserOutputStream* output = nullptr;
    NxCookingParams params;
};
// One state for the whole process, shared by the free functions and the CookingLib object.
CookingState g_cooking;

void VReport(NxUserOutputStream* out, NxErrorCode code, const char* format, va_list args) {
    char text[512];
    // Longer messages are cut to 511 characters plus the terminator. Without a stream the text is
    // dropped.
    std::vsnprintf(text, sizeof(text), format, args);
    if (out)
        out->reportError(code, text, __FILE__, __LINE__);
}

} // namespace

void ReportCooking(NxErrorCode code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    VReport(g_cooking.output, code, format, args);
    va_end(args);
}

// Goes to the SDK's stream while an SDK lives and otherwise to the one given to the cooking
// library. With an SDK the code is also kept as the foundation's last error, even if there is no
// stream to print to.
void Report(NxErrorCode code, const char* format, ...) {
    SdkImpl* sdk = CurrentSdk();
    va_list args;
    va_start(args, format);
    VReport(sdk ? sdk->output : g_cooking.output, code, format, args);
    va_end(args);
    if (sdk)
        sdk->foundation.last = code;
}

// The order of the fields has to stay in step with ReadCookedMesh; a change on either side needs a
// new kVersion. Failure is asked for once, after the last write.
bool WriteCookedMesh(CookedKind kind, const MeshData& mesh, NxStream& stream) {
    bool materials = !mesh.materials.empty();
    stream.storeDword(kMagic).storeDword(kVersion).storeDword(NxU32(kind));
    stream.storeDword(mesh.VertexCount()).storeDword(mesh.TriangleCount()).storeDword(materials ? kHasMaterials : 0);
    stream.storeBuffer(mesh.vertices.data(), NxU32(mesh.vertices.size() * sizeof(float)));
    stream.storeBuffer(mesh.triangles.data(), NxU32(mesh.triangles.size() * sizeof(uint32_t)));
    if (materials)
        stream.storeBuffer(mesh.materials.data(), NxU32(mesh.materials.size() * sizeof(uint16_t)));
    return !stream.failed();
}

bool ReadCookedMesh(CookedKind kind, const NxStream& stream, MeshData& mesh) {
    const char* what = kind == COOKED_CONVEX_MESH  ? "convex mesh"
                       : kind == COOKED_CLOTH_MESH ? "cloth mesh"
                                                   : "triangle mesh";
    if (stream.failed()) {
        Report(NXE_INVALID_PARAMETER, "cooked %s: the stream has already failed", what);
        return false;
    }
    // The initialisers run from left to right, one after the other, so the words are taken in the
    // order they were written.
    NxU32 magic = stream.readDword(), version = stream.readDword(), storedKind = stream.readDword();
    NxU32 vertices = stream.readDword(), triangles = stream.readDword(), flags = stream.readDword();
    if (stream.failed() || magic != kMagic) {
        Report(NXE_INVALID_PARAMETER, "cooked %s: not cooked mesh data", what);
        return false;
    }
    if (version != kVersion || storedKind != NxU32(kind)) {
        Report(NXE_INVALID_PARAMETER, "cooked %s: version %u kind %u not readable", what, version, storedKind);
        return false;
    }
    bool materials = (flags & kHasMaterials) != 0;
    // Computed in 64 bits, because the counts are still unchecked and 32 bits could wrap to a
    // small number. A mesh of 8 vertices and 12 triangles needs 96 + 144 = 240 bytes, or 264 with
    // materials.
    uint64_t need = uint64_t(vertices) * 12 + uint64_t(triangles) * 12 + (materials ? uint64_t(triangles) * 2 : 0);
    NxU32 left = stream.remaining();
    // Checked before the resizes below, so a damaged count cannot ask for a huge allocation. The
    // value 0xFFFFFFFF from remaining() switches off the length test, and kMaxCount is then the
    // only limit. Empty meshes are refused as well.
    if (vertices == 0 || triangles == 0 || vertices > kMaxCount || triangles > kMaxCount ||
        (left != 0xFFFFFFFFu && need > left)) {
        Report(NXE_INVALID_PARAMETER, "cooked %s: %u vertices and %u triangles do not fit the data", what, vertices,
               triangles);
        return false;
    }
    mesh.vertices.resize(size_t(vertices) * 3);
    mesh.triangles.resize(size_t(triangles) * 3);
    // The byte count fits 32 bits because of kMaxCount: 4194304 * 12 is 50331648.
    stream.readBuffer(mesh.vertices.data(), vertices * 12);
    stream.readBuffer(mesh.triangles.data(), triangles * 12);
    // The caller's object may hold materials from before; an empty array is what says that the
    // mesh has none.
    mesh.materials.clear();
    if (materials) {
        mesh.materials.resize(triangles);
        stream.readBuffer(mesh.materials.data(), triangles * 2);
    }
    // Tested before the contents are looked at, since a short read can leave parts of the arrays
    // without real data.
    if (stream.failed()) {
        Report(NXE_INVALID_PARAMETER, "cooked %s: the data ends early", what);
        return false;
    }
    // Written as a negated <= so that NaN is refused too: every comparison with NaN is false. The
    // test fabs(v) > kMaxCoordinate would let it through.
    for (float v : mesh.vertices)
        if (!(std::fabs(v) <= kMaxCoordinate)) {
            Report(NXE_INVALID_PARAMETER, "cooked %s: a vertex lies outside the world (%g)", what, double(v));
            return false;
        }
    // Later code, such as Volume and Bullet's tree, uses the indices without checking them, so
    // each one has to be below the vertex count here.
    for (uint32_t i : mesh.triangles)
        if (i >= vertices) {
            Report(NXE_INVALID_PARAMETER, "cooked %s: index %u beyond %u vertices", what, i, vertices);
            return false;
        }
    return true;
}

// ---------------------------------------------------------------- mesh objects

TriangleMeshImpl::TriangleMeshImpl(MeshData&& d) : data(std::move(d)) {
    metres.resize(data.vertices.size());
    for (size_t i = 0; i < data.vertices.size(); ++i)
        metres[i] = btScalar(data.vertices[i]) * kToMetres;
    btIndexedMesh part;
    part.m_numTriangles = int(data.TriangleCount());
    // Bullet stores these pointers and copies nothing. The triangle and metres arrays must
    // therefore not be resized or freed while the shape exists.
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(data.triangles.data());
    part.m_triangleIndexStride = 3 * sizeof(uint32_t);
    part.m_numVertices = int(data.VertexCount());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(metres.data());
    part.m_vertexStride = 3 * sizeof(btScalar);
    part.m_indexType = PHY_INTEGER;
    // Follows the precision Bullet is built with, as the stride above does; metres holds btScalar
    // and not float.
    part.m_vertexType = sizeof(btScalar) == sizeof(double) ? PHY_DOUBLE : PHY_FLOAT;
    array = new btTriangleIndexVertexArray();
    array->addIndexedMesh(part, PHY_INTEGER);
    // The constructor builds the bounding volume tree over the triangles at once, so the array has
    // to be complete by now. The true asks for quantised bounds, which take less memory.
    shape = new btBvhTriangleMeshShape(array, true);
}

TriangleMeshImpl::~TriangleMeshImpl() {
    // The shape refers to the array, so it goes first. Bullet owns neither of the two.
    delete shape;
    delete array;
}

// There is a single submesh, number 0; any other number gets an empty answer from this and the
// getters that follow.
NxU32 TriangleMeshImpl::getCount(NxU32 submesh, NxInternalArray a) const {
    if (submesh != 0)
        return 0;
    return a == NX_ARRAY_VERTICES ? data.VertexCount() : data.TriangleCount();
}

NxInternalFormat TriangleMeshImpl::getFormat(NxU32 submesh, NxInternalArray a) const {
    if (submesh != 0)
        return NX_FORMAT_NODATA;
    return a == NX_ARRAY_VERTICES ? NX_FORMAT_FLOAT : NX_FORMAT_INT;
}

const void* TriangleMeshImpl::getBase(NxU32 submesh, NxInternalArray a) const {
    if (submesh != 0)
        return nullptr;
    return a == NX_ARRAY_VERTICES ? static_cast<const void*>(data.vertices.data()) : data.triangles.data();
}

NxU32 TriangleMeshImpl::getStride(NxU32 submesh, NxInternalArray) const {
    // The same for both arrays: three floats or three 32-bit indices make 12 bytes.
    return submesh == 0 ? 12 : 0;
}

NxMaterialIndex TriangleMeshImpl::getTriangleMaterial(NxTriangleID t) const {
    // 0xFFFF stands for no material of its own. It comes back for a mesh cooked without materials
    // and for a triangle number out of range.
    return t < data.materials.size() ? data.materials[t] : NxMaterialIndex(0xFFFF);
}

bool TriangleMeshImpl::saveToDesc(NxTriangleMeshDesc& d) const {
    // Reset first, so fields not set below keep their defaults and nothing of the caller's old
    // description remains. The pointers lead into this mesh's own arrays and are good only while
    // it lives.
    d = NxTriangleMeshDesc();
    d.numVertices = data.VertexCount(), d.numTriangles = data.TriangleCount();
    d.pointStrideBytes = 12, d.triangleStrideBytes = 12;
    d.points = data.vertices.data(), d.triangles = data.triangles.data();
    if (!data.materials.empty())
        d.materialIndices = data.materials.data(), d.materialIndexStride = 2;
    return true;
}

ConvexMeshImpl::ConvexMeshImpl(MeshData&& d) : data(std::move(d)) {
    shape = new btConvexHullShape();
    // The false puts off the bounding box, which would otherwise be worked out again after every
    // point; recalcLocalAabb does it once at the end. Without that call the shape would keep stale
    // bounds.
    for (NxU32 i = 0; i < data.VertexCount(); ++i)
        shape->addPoint(PosToBt(NxVec3(data.vertices[3 * i], data.vertices[3 * i + 1], data.vertices[3 * i + 2])),
                        false);
    shape->recalcLocalAabb();
}

ConvexMeshImpl::~ConvexMeshImpl() {
    delete shape;
}

NxU32 ConvexMeshImpl::getCount(NxU32 submesh, NxInternalArray a) const {
    if (submesh != 0)
        return 0;
    return a == NX_ARRAY_VERTICES ? data.VertexCount() : data.TriangleCount();
}

NxInternalFormat ConvexMeshImpl::getFormat(NxU32 submesh, NxInternalArray a) const {
    if (submesh != 0)
        return NX_FORMAT_NODATA;
    return a == NX_ARRAY_VERTICES ? NX_FORMAT_FLOAT : NX_FORMAT_INT;
}

const void* ConvexMeshImpl::getBase(NxU32 submesh, NxInternalArray a) const {
    if (submesh != 0)
        return nullptr;
    return a == NX_ARRAY_VERTICES ? static_cast<const void*>(data.vertices.data()) : data.triangles.data();
}

NxU32 ConvexMeshImpl::getStride(NxU32 submesh, NxInternalArray) const {
    return submesh == 0 ? 12 : 0;
}

bool ConvexMeshImpl::saveToDesc(NxConvexMeshDesc& d) const {
    d = NxConvexMeshDesc();
    d.numVertices = data.VertexCount(), d.numTriangles = data.TriangleCount();
    d.pointStrideBytes = 12, d.triangleStrideBytes = 12;
    d.points = data.vertices.data(), d.triangles = data.triangles.data();
    return true;
}

// Sums the signed volume of the tetrahedra between the origin and each triangle, so the parts
// outside the body cancel out and the origin may lie anywhere. This needs a closed surface with
// one winding throughout. The result is in the cubed units of the cooked vertices, not in metres.
double ConvexMeshImpl::Volume(NxVec3* centroid) const {
    // signed tetrahedra against the origin
    double volume = 0, cx = 0, cy = 0, cz = 0;
    const float* v = data.vertices.data();
    for (NxU32 t = 0; t < data.TriangleCount(); ++t) {
        const float* a = v + 3 * data.triangles[3 * t];
        const float* b = v + 3 * data.triangles[3 * t + 1];
        const float* c = v + 3 * data.triangles[3 * t + 2];
        // A sixth of the determinant of a, b and c. The corners (1,0,0), (0,1,0) and (0,0,1) give
        // 1/6; a triangle whose plane passes through the origin gives 0.
        double d = (double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
                    double(a[1]) * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
                    double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0])) /
                   6.0;
        volume += d;
        // A tetrahedron's centre is the mean of its four corners, and the origin adds nothing to
        // the sum. In the example x is (1 + 0 + 0) / 4 = 0.25, weighted by the volume 1/6.
        cx += d * (a[0] + b[0] + c[0]) / 4.0, cy += d * (a[1] + b[1] + c[1]) / 4.0,
            cz += d * (a[2] + b[2] + c[2]) / 4.0;
    }
    // Divided by the signed volume: with inward winding both sums are negative and the signs
    // cancel. Zero volume is kept out of the division.
    if (centroid)
        *centroid = volume != 0 ? NxVec3(float(cx / volume), float(cy / volume), float(cz / volume)) : NxVec3();
    // The winding decides the sign, so callers get the magnitude.
    return volume < 0 ? -volume : volume;
}

NxU32 ClothMeshImpl::getCount(NxU32 submesh, NxInternalArray a) const {
    if (submesh != 0)
        return 0;
    return a == NX_ARRAY_VERTICES ? data.VertexCount() : data.TriangleCount();
}

const void* ClothMeshImpl::getBase(NxU32 submesh, NxInternalArray a) const {
    if (submesh != 0)
        return nullptr;
    return a == NX_ARRAY_VERTICES ? static_cast<const void*>(data.vertices.data()) : data.triangles.data();
}

bool ClothMeshImpl::saveToDesc(NxClothMeshDesc& d) const {
    d = NxClothMeshDesc();
    d.numVertices = data.VertexCount(), d.numTriangles = data.TriangleCount();
    d.pointStrideBytes = 12, d.triangleStrideBytes = 12;
    d.points = data.vertices.data(), d.triangles = data.triangles.data();
    return true;
}

// Takes the smallest extent, so the sphere does not stick out of a thin body. The floor of 0.001,
// a millimetre, keeps the radius above zero for flat or single-point skeletons, where an extent is
// 0.
btScalar SkeletonImpl::SweptRadius() const {
    NxVec3 e = bounds.getExtents();
    btScalar r = btScalar(std::min(e.x, std::min(e.y, e.z))) * kToMetres;
    return r > btScalar(0.001) ? r : btScalar(0.001);
}

// ---------------------------------------------------------------- cooking

namespace {

NxVec3 PointAt(const void* base, NxU32 stride, NxU32 i) {
    // The stride is in bytes, and the product is formed in size_t so that a large mesh does not
    // wrap 32 bits.
    const float* p = reinterpret_cast<const float*>(static_cast<const char*>(base) + size_t(stride) * i);
    return NxVec3(p[0], p[1], p[2]);
}

// With 16-bit indices and a stride of 6, corner 1 of triangle 2 is read at byte 12 + 2 = 14.
NxU32 IndexAt(const void* base, NxU32 stride, bool sixteen, NxU32 triangle, int corner) {
    const char* t = static_cast<const char*>(base) + size_t(stride) * triangle;
    if (sixteen) {
        uint16_t v;
        // Copied rather than read through a cast pointer, because the caller's stride need not
        // keep the indices aligned.
        std::memcpy(&v, t + 2 * corner, 2);
        return v;
    }
    uint32_t v;
    std::memcpy(&v, t + 4 * corner, 4);
    return v;
}

bool CookingOpen(const char* call) {
    if (!g_cooking.open)
        ReportCooking(NXE_INVALID_OPERATION, "%s: the cooking library is not initialised", call);
    return g_cooking.open;
}

} // namespace

} // namespace nxb

using namespace nxb;

// Calls are not counted. A second call replaces the stream and puts the parameters back to their
// defaults, and a single NxCloseCooking closes the library for everyone.
bool NxInitCooking(NxUserAllocator*, NxUserOutputStream* outputStream) {
    g_cooking.open = true;
    g_cooking.output = outputStream;
    g_cooking.params = NxCookingParams();
    return true;
}

void NxCloseCooking() {
    g_cooking.open = false;
    g_cooking.output = nullptr;
}

NxCookingParams NxGetCookingParams() {
    return g_cooking.params;
}

bool NxSetCookingParams(const NxCookingParams& params) {
    // NaN passes the test for negative values, so isfinite has to catch it. A refused set leaves
    // the old parameters in force.
    if (!std::isfinite(params.skinWidth) || params.skinWidth < 0) {
        ReportCooking(NXE_INVALID_PARAMETER, "NxSetCookingParams: skin width %f", double(params.skinWidth));
        return false;
    }
    g_cooking.params = params;
    return true;
}

namespace {
// Declared ahead because the two public functions below share it.
bool CookTriangles(const char* call, CookedKind kind, const NxTriangleMeshDesc& desc, NxStream& stream);
}

bool NxCookTriangleMesh(const NxTriangleMeshDesc& desc, NxStream& stream) {
    return CookTriangles("NxCookTriangleMesh", COOKED_TRIANGLE_MESH, desc, stream);
}

bool NxCookClothMesh(const NxClothMeshDesc& desc, NxStream& stream) {
    NxTriangleMeshDesc triangles;
    // Copies only the common base part. The fields that belong to triangle meshes alone, such as
    // the material indices, keep their defaults.
    static_cast<NxSimpleTriangleMesh&>(triangles) = desc;
    return CookTriangles("NxCookClothMesh", COOKED_CLOTH_MESH, triangles, stream);
}

namespace {
bool CookTriangles(const char* call, CookedKind kind, const NxTriangleMeshDesc& desc, NxStream& stream) {
    if (!CookingOpen(call))
        return false;
    if (!desc.isValid()) {
        ReportCooking(NXE_INVALID_PARAMETER, "%s: invalid mesh description", call);
        return false;
    }
    // Everything is gathered and checked in memory first, so a bad description leaves nothing in
    // the stream.
    MeshData mesh;
    mesh.vertices.reserve(size_t(desc.numVertices) * 3);
    for (NxU32 i = 0; i < desc.numVertices; ++i) {
        NxVec3 p = PointAt(desc.points, desc.pointStrideBytes, i);
        if (!p.isFinite()) {
            ReportCooking(NXE_INVALID_PARAMETER, "%s: vertex %u is not finite", call, i);
            return false;
        }
        // Vertices are packed in their given order and duplicates stay, so the caller's indices
        // remain right without remapping.
        mesh.vertices.insert(mesh.vertices.end(), {p.x, p.y, p.z});
    }
    bool sixteen = (desc.flags & NX_MF_16_BIT_INDICES) != 0, flip = (desc.flags & NX_MF_FLIPNORMALS) != 0;
    mesh.triangles.reserve(size_t(desc.numTriangles) * 3);
    for (NxU32 t = 0; t < desc.numTriangles; ++t) {
        NxU32 i[3];
        for (int c = 0; c < 3; ++c) {
            i[c] = IndexAt(desc.triangles, desc.triangleStrideBytes, sixteen, t, c);
            // Checked against the vertex count here, so the caller learns which triangle is at
            // fault when cooking and not at loading.
            if (i[c] >= desc.numVertices) {
                ReportCooking(NXE_INVALID_PARAMETER, "%s: triangle %u uses vertex %u of %u", call, t, i[c],
                              desc.numVertices);
                return false;
            }
        }
        // Swapping two corners reverses the winding and with it the normal: (0, 1, 2) becomes (0,
        // 2, 1).
        if (flip)
            std::swap(i[1], i[2]);
        mesh.triangles.insert(mesh.triangles.end(), {i[0], i[1], i[2]});
    }
    if (desc.materialIndices) {
        // Follows the triangle order, which is kept above, so material t belongs to triangle t.
        mesh.materials.resize(desc.numTriangles);
        for (NxU32 t = 0; t < desc.numTriangles; ++t)
            std::memcpy(&mesh.materials[t],
                        static_cast<const char*>(desc.materialIndices) + size_t(desc.materialIndexStride) * t, 2);
    }
    if (!WriteCookedMesh(kind, mesh, stream)) {
        ReportCooking(NXE_INVALID_OPERATION, "%s: the stream refused the data", call);
        return false;
    }
    return true;
}
} // namespace

bool NxCookConvexMesh(const NxConvexMeshDesc& desc, NxStream& stream) {
    if (!CookingOpen("NxCookConvexMesh"))
        return false;
    if (!desc.isValid()) {
        ReportCooking(NXE_INVALID_PARAMETER, "NxCookConvexMesh: invalid mesh description");
        return false;
    }
    std::vector<btScalar> points;
    points.reserve(size_t(desc.numVertices) * 3);
    for (NxU32 i = 0; i < desc.numVertices; ++i) {
        NxVec3 p = PointAt(desc.points, desc.pointStrideBytes, i);
        if (!p.isFinite()) {
            ReportCooking(NXE_INVALID_PARAMETER, "NxCookConvexMesh: vertex %u is not finite", i);
            return false;
        }
        points.insert(points.end(), {btScalar(p.x), btScalar(p.y), btScalar(p.z)});
    }
    // The hull is always computed: the given triangles only describe the
    // same points.
    btConvexHullComputer hull;
    // The last two arguments are the shrink amount and its clamp; 0 leaves the hull at its true
    // size.
    hull.compute(points.data(), 3 * sizeof(btScalar), int(desc.numVertices), 0, 0);
    // The smallest solid, a tetrahedron, has four corners and four faces. Points on one line or in
    // one plane cannot reach both.
    if (hull.vertices.size() < 4 || hull.faces.size() < 4) {
        ReportCooking(NXE_INVALID_PARAMETER, "NxCookConvexMesh: the points span no volume");
        return false;
    }
    MeshData mesh;
    for (int i = 0; i < hull.vertices.size(); ++i) {
        const btVector3& v = hull.vertices[i];
        mesh.vertices.insert(mesh.vertices.end(), {float(v.x()), float(v.y()), float(v.z())});
    }
    for (int f = 0; f < hull.faces.size(); ++f) {
        // each face is a convex polygon: a fan from its first corner
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        int a = first->getSourceVertex();
        const btConvexHullComputer::Edge* e = first->getNextEdgeOfFace();
        int b = e->getSourceVertex();
        // Goes round the face until it is back at the first edge, keeping corner a and moving b
        // along. Corners 0, 1, 2, 3 give (0, 1, 2) and (0, 2, 3), so n corners make n - 2
        // triangles, and a cube comes out with 8 vertices and 12 triangles. All fans keep the
        // winding of their face, which Volume relies on.
        for (e = e->getNextEdgeOfFace(); e != first; e = e->getNextEdgeOfFace()) {
            int c = e->getSourceVertex();
            mesh.triangles.insert(mesh.triangles.end(), {uint32_t(a), uint32_t(b), uint32_t(c)});
            b = c;
        }
    }
    if (!WriteCookedMesh(COOKED_CONVEX_MESH, mesh, stream)) {
        ReportCooking(NXE_INVALID_OPERATION, "NxCookConvexMesh: the stream refused the data");
        return false;
    }
    return true;
}

namespace {
class CookingLib : public NxCookingInterface {
public:
    // The leading :: is needed in each of these methods: without it the name would find the method
    // itself and recurse without end.
    bool NxInitCooking(NxUserAllocator* a, NxUserOutputStream* o) override { return ::NxInitCooking(a, o); }
    void NxCloseCooking() override { ::NxCloseCooking(); }
    NxCookingParams NxGetCookingParams() override { return ::NxGetCookingParams(); }
    bool NxSetCookingParams(const NxCookingParams& p) override { return ::NxSetCookingParams(p); }
    bool NxCookTriangleMesh(const NxTriangleMeshDesc& d, NxStream& s) override { return ::NxCookTriangleMesh(d, s); }
    bool NxCookConvexMesh(const NxConvexMeshDesc& d, NxStream& s) override { return ::NxCookConvexMesh(d, s); }
    bool NxCookClothMesh(const NxClothMeshDesc& d, NxStream& s) override { return ::NxCookClothMesh(d, s); }
};
} // namespace

NxCookingInterface* NxGetCookingLib(NxU32 sdkVersion) {
    // One object without state of its own, made on the first call and living until the program
    // ends. Callers must not delete it.
    static CookingLib lib;
    return sdkVersion == NX_PHYSICS_SDK_VERSION ? &lib : nullptr;
}

// Mesh import and cooking: physics stream files read through the file
// layer, centring in the engine's axes, cooking into the SDK, the name
// caches of the scene manager and the physics manager, CCD skeletons and
// cooked cloth meshes.
#include "PhysX/PhysicsScene.h"

#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/FilePack.h"
#include "Global/Gvar/Gvar.h"
#include "Global/TextHelpers.h"
#include "Main/Debug/DebugOutput.h"
#include "Entities/Entity.h"
#include "PhysX/ClothEntity.h"
#include "World/World.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Physics stream files larger than this are refused before they are read.
const int kMaxStreamBytes = 64 << 20;

// Turns physics stream files and ready descriptors into SDK meshes and keeps the results by name.
// An import goes from the cache look-up to LoadCollection, then centring, cooking into memory and
// creation from that buffer. Triangle and convex meshes are cached in the physics manager, while
// mesh centres, CCD skeletons and cloth meshes belong to the scene. The mesh and skeleton caches
// also store null, so a failure is remembered and not tried again while its entry stays. Cloth
// differs in that its cooked form is also written to disk and read back from there.
const float* PxsOffset() {
    static cGvar* var = nullptr;
    static const float zero[4] = {0, 0, 0, 0};
    // The variable is looked up again on each call until it is found; until then the offset is
    // zero.
    if (!var)
        var = FindGvar("PxsOffset");
    return var ? static_cast<cVGvar*>(var)->GetValue() : zero;
}

// Folds ASCII letters only, so other bytes must match exactly. Null gives the empty key.
std::string CaseFolded(const char* name) {
    std::string key = name ? name : "";
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return key;
}

// Reads a physics stream file whole and parses it; false with a log line.
bool LoadCollection(const char* fileName, NxuPhysicsCollection& out) {
    if (!fileName || !CheckDataName(fileName))
        return false;
    cFilePack file;
    if (file.Open(fileName, FILE_MODE_READ) != 1) {
        DebugPrintf("ERROR : physics stream '%s' can not be opened\n", fileName);
        return false;
    }
    const int size = file.GetSize();
    // The size is checked before the buffer is allocated, so a bad length costs no memory. Exactly
    // 64 MiB, 67108864 bytes, is still accepted.
    if (size <= 0 || size > kMaxStreamBytes) {
        DebugPrintf("ERROR : physics stream '%s': size %d is not readable\n", fileName, size);
        return false;
    }
    std::string bytes(size_t(size), '\0');
    if (file.Read(&bytes[0], size) != size) {
        DebugPrintf("ERROR : physics stream '%s' ends early\n", fileName);
        return false;
    }
    std::string error;
    if (!NxuReadCollection(bytes.data(), bytes.size(), out, &error)) {
        DebugPrintf("ERROR : physics stream '%s': %s\n", fileName, error.c_str());
        return false;
    }
    return true;
}

// This is the middle of the bounding box, not the mean of the points: x values 0, 0 and 10 give 5,
// not 3.33. Crowded vertices therefore do not pull the centre.
NxVec3 BoxCentre(const std::vector<NxVec3>& points) {
    NxBounds3 b;
    for (const NxVec3& p : points)
        b.include(p);
    return points.empty() ? NxVec3() : b.min + (b.max - b.min) * 0.5f;
}

// Cooking writes to memory and the SDK reads the mesh back from the same bytes, so nothing touches
// the disk. A null SDK ends in the same log line as a failed cook.
NxTriangleMesh* CookTriangleMesh(NxPhysicsSDK* sdk, const NxTriangleMeshDesc& desc, const char* name) {
    MemoryWriteBuffer cooked;
    if (!sdk || !NxCookTriangleMesh(desc, cooked)) {
        DebugPrintf("ERROR : triangle mesh '%s' could not be cooked\n", name ? name : "");
        return nullptr;
    }
    MemoryReadBuffer read(cooked.data, cooked.currentSize);
    return sdk->createTriangleMesh(read);
}

NxConvexMesh* CookConvexMesh(NxPhysicsSDK* sdk, const NxConvexMeshDesc& desc, const char* name) {
    MemoryWriteBuffer cooked;
    if (!sdk || !NxCookConvexMesh(desc, cooked)) {
        DebugPrintf("ERROR : convex mesh '%s' could not be cooked\n", name ? name : "");
        return nullptr;
    }
    MemoryReadBuffer read(cooked.data, cooked.currentSize);
    return sdk->createConvexMesh(read);
}

// Writes bytes to a data path through a temporary file beside it.
bool WriteDataFile(const char* path, const NxU8* data, NxU32 size) {
    UserStream out(path, false);
    out.storeBuffer(data, size);
    return out.Close();
}

} // namespace

// Changes both arrays in place and returns what was subtracted, so adding the result to a point
// gives its place before centring, in engine axes. Calling it twice on the same data would swap
// the axes back.
V3D CenterImportedMesh(std::vector<NxVec3>& points, std::vector<NxU32>& triangles) {
    for (NxVec3& p : points)
        std::swap(p.y, p.z);
    const float* offset = PxsOffset();
    // Subtracting the offset from the centre puts the box's middle on the offset, not on the
    // origin. With x from 0 to 10 and an offset of 2, the centre is 5 - 2 = 3 and the points end
    // up from -3 to 7, around 2.
    const NxVec3 centre = BoxCentre(points) - NxVec3(offset[0], offset[1], offset[2]);
    for (NxVec3& p : points)
        p -= centre;
    // Swapping two axes mirrors the mesh, which would turn its faces inside out; exchanging two
    // corners of each triangle restores the facing. The bound skips an incomplete triple at the
    // end.
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        std::swap(triangles[t], triangles[t + 1]);
    return V3D(centre.x, centre.y, centre.z);
}

// A known name returns the stored centre and leaves the arrays as they came in; only the first
// call for a name moves the points. A null name bypasses the cache, so the arrays are converted
// every time.
V3D cPhysicsScene::CenterMesh(std::vector<NxVec3>& points, std::vector<NxU32>& triangles, const char* name) {
    if (name) {
        auto known = m_meshCentres.find(CaseFolded(name));
        if (known != m_meshCentres.end())
            return known->second;
    }
    const V3D centre = CenterImportedMesh(points, triangles);
    if (name)
        m_meshCentres[CaseFolded(name)] = centre;
    return centre;
}

// ---------------------------------------------------------------- triangle meshes

NxTriangleMesh* cPhysicsScene::ImportTriangleMesh(const char* fileName) {
    // The cache is shared with CreateCachedTriangleMesh under the same kind of key, so a mesh made
    // there under this name is returned without opening the file.
    cPhysicsManager* manager = GetPhysicsManager();
    const uint32_t key = HashString32(fileName ? fileName : "", true);
    auto cached = manager->triangleMeshes.find(key);
    if (cached != manager->triangleMeshes.end())
        return cached->second;
    NxTriangleMesh* mesh = LoadTriangleMesh(fileName);
    manager->triangleMeshes[key] = mesh;
    return mesh;
}

NxTriangleMesh* cPhysicsScene::LoadTriangleMesh(const char* fileName) {
    NxuPhysicsCollection collection;
    if (!m_sdk || !LoadCollection(fileName, collection))
        return nullptr;
    if (collection.triangleMeshes.empty()) {
        DebugPrintf("ERROR : physics stream '%s' holds no triangle mesh\n", fileName);
        return nullptr;
    }
    NxuTriangleMesh& m = collection.triangleMeshes[0];
    // Centring has to precede Desc(), so that the cooked mesh is in engine axes. Only the first
    // triangle mesh of the stream is used.
    CenterImportedMesh(m.points, m.triangles);
    return CookTriangleMesh(m_sdk, m.Desc(), fileName);
}

// The descriptor is cooked as given, without axis swap or centring, so its points must already be
// in the wanted space. On a cache hit it is not looked at.
NxTriangleMesh* cPhysicsScene::CreateCachedTriangleMesh(const char* name, const NxTriangleMeshDesc& desc) {
    cPhysicsManager* manager = GetPhysicsManager();
    const uint32_t key = HashString32(name ? name : "", true);
    auto cached = manager->triangleMeshes.find(key);
    if (cached != manager->triangleMeshes.end())
        return cached->second;
    NxTriangleMesh* mesh = m_sdk ? CookTriangleMesh(m_sdk, desc, name) : nullptr;
    manager->triangleMeshes[key] = mesh;
    return mesh;
}

// ---------------------------------------------------------------- convex meshes

NxConvexMesh* cPhysicsScene::ImportConvexMesh(const char* fileName) {
    cPhysicsManager* manager = GetPhysicsManager();
    const uint32_t key = HashString32(fileName ? fileName : "", true);
    auto cached = manager->convexMeshes.find(key);
    if (cached != manager->convexMeshes.end())
        return cached->second;
    NxConvexMesh* mesh = LoadConvexMesh(fileName);
    manager->convexMeshes[key] = mesh;
    return mesh;
}

NxConvexMesh* cPhysicsScene::LoadConvexMesh(const char* fileName) {
    NxuPhysicsCollection collection;
    if (!m_sdk || !LoadCollection(fileName, collection))
        return nullptr;
    if (collection.convexMeshes.empty()) {
        DebugPrintf("ERROR : physics stream '%s' holds no convex mesh\n", fileName);
        return nullptr;
    }
    NxuConvexMesh& m = collection.convexMeshes[0];
    // The null name keeps this centre out of m_meshCentres, and the points are converted on each
    // load.
    CenterMesh(m.points, m.triangles, nullptr);
    NxConvexMeshDesc desc = m.Desc();
    // The flag has the cooker compute the hull from the points.
    desc.flags |= NX_CF_COMPUTE_CONVEX;
    return CookConvexMesh(m_sdk, desc, fileName);
}

NxConvexMesh* cPhysicsScene::CreateCachedConvexMesh(const char* name, std::vector<NxVec3>& points,
                                                    const std::vector<NxU32>& triangles, float scale) {
    // the scale is part of the key: one mesh per name and scale
    char key[512];
    // The scale enters the key as its exact bits, so 1.0 gives "name#3F800000" and even the
    // smallest difference in scale makes a separate mesh.
    std::snprintf(key, sizeof(key), "%s#%08X", name ? name : "", [&] {
        uint32_t bits;
        std::memcpy(&bits, &scale, 4);
        return bits;
    }());
    cPhysicsManager* manager = GetPhysicsManager();
    const uint32_t hash = HashString32(key, true);
    auto cached = manager->convexMeshes.find(hash);
    if (cached != manager->convexMeshes.end())
        return cached->second;
    // The caller's own points are scaled, and only when the mesh is not cached; after a hit they
    // keep their size.
    for (NxVec3& p : points)
        p *= scale;
    NxuConvexMesh m;
    m.points = points;
    m.triangles = triangles;
    NxConvexMeshDesc desc = m.Desc();
    desc.flags |= NX_CF_COMPUTE_CONVEX;
    NxConvexMesh* mesh = m_sdk ? CookConvexMesh(m_sdk, desc, name) : nullptr;
    manager->convexMeshes[hash] = mesh;
    return mesh;
}

// ---------------------------------------------------------------- CCD skeletons

NxCCDSkeleton* cPhysicsScene::GetBoxCcdSkeleton(int x, int y, int z) {
    char key[32];
    // Fixed width keeps the sizes apart: 1, 12 and 11, 2 cannot run together into the same text.
    // Three times eight digits and the terminator take 25 of the 32 bytes.
    std::snprintf(key, sizeof(key), "%08X%08X%08X", unsigned(x), unsigned(y), unsigned(z));
    auto cached = m_ccdSkeletons.find(key);
    if (cached != m_ccdSkeletons.end())
        return cached->second;
    NxCCDSkeleton* skeleton = CreateBoxCcdSkeleton(x, y, z);
    m_ccdSkeletons[key] = skeleton;
    return skeleton;
}

NxCCDSkeleton* cPhysicsScene::CreateBoxCcdSkeleton(int x, int y, int z) {
    if (!m_sdk)
        return nullptr;
    // The arguments are full edge lengths. Converting before halving keeps odd sizes exact: 5
    // gives 2.5, not 2.
    const float hx = float(x) / 2, hy = float(y) / 2, hz = float(z) / 2;
    const NxVec3 points[8] = {{hx, -hy, -hz},  {hx, -hy, hz},  {hx, hy, -hz},  {hx, hy, hz},
                              {-hx, -hy, -hz}, {-hx, -hy, hz}, {-hx, hy, -hz}, {-hx, hy, hz}};
    // The indices rely on the point order above: adding 4 goes to the negative x side, 2 to
    // positive y and 1 to positive z. Each row of six indices in a face makes two triangles, so 0,
    // 1, 3 and 0, 3, 2 cover the positive x side. Reordering the points would break the faces.
    static const NxU32 triangles[36] = {0, 1, 3, 0, 3, 2, 3, 7, 6, 3, 6, 2, 1, 5, 7, 1, 7, 3,
                                        4, 6, 7, 4, 7, 5, 1, 0, 4, 5, 1, 4, 4, 0, 2, 4, 2, 6};
    NxSimpleTriangleMesh mesh;
    mesh.numVertices = 8;
    mesh.numTriangles = 12;
    mesh.pointStrideBytes = 12;
    mesh.triangleStrideBytes = 12;
    mesh.points = points;
    mesh.triangles = triangles;
    mesh.flags = 0;
    return m_sdk->createCCDSkeleton(mesh);
}

// ---------------------------------------------------------------- cloth

NxClothMesh* cPhysicsScene::GetClothMesh(const char* name, NxuClothMesh& desc) {
    // The path is both the cache key and the place of the cooked file, so the import folder has to
    // be set before the first call.
    const std::string path = m_importFolder + "/" + (name ? name : "");
    if (!m_sdk || !CheckDataName(path.c_str()))
        return nullptr;
    auto cached = m_clothMeshes.find(CaseFolded(path.c_str()));
    if (cached != m_clothMeshes.end())
        return cached->second;
    NxClothMesh* mesh = nullptr;
    cFilePack file;
    // An existing file decides the matter: if it cannot be read, the result is null and the
    // descriptor is not cooked in its place.
    if (file.Exist(path.c_str())) {
        if (file.Open(path.c_str(), FILE_MODE_READ) == 1) {
            const int size = file.GetSize();
            std::unique_ptr<NxU8[]> bytes(size > 0 && size <= kMaxStreamBytes ? new NxU8[size_t(size)] : nullptr);
            if (bytes && file.Read(bytes.get(), size) == size) {
                MemoryReadBuffer read(bytes.get(), NxU32(size));
                mesh = m_sdk->createClothMesh(read);
            }
        }
        if (!mesh)
            DebugPrintf("ERROR : cooked cloth mesh '%s' could not be read\n", path.c_str());
    } else {
        // The caller's descriptor is converted in place, but only on this path; with a cached mesh
        // or a cooked file its points stay as they were.
        for (NxVec3& p : desc.points)
            std::swap(p.y, p.z);
        const NxVec3 centre = BoxCentre(desc.points);
        for (NxVec3& p : desc.points)
            p -= centre;
        MemoryWriteBuffer cooked;
        if (NxCookClothMesh(desc.Desc(), cooked)) {
            if (!WriteDataFile(path.c_str(), cooked.data, cooked.currentSize))
                DebugPrintf("WARNING : cooked cloth mesh '%s' was not written; it is cooked again next time\n",
                            path.c_str());
            // The mesh is made from the bytes in memory, so a failed write costs only another cook
            // in a later run.
            MemoryReadBuffer read(cooked.data, cooked.currentSize);
            mesh = m_sdk->createClothMesh(read);
        } else {
            DebugPrintf("ERROR : cloth mesh '%s' could not be cooked\n", path.c_str());
        }
    }
    m_clothMeshes[CaseFolded(path.c_str())] = mesh;
    return mesh;
}

// Returns null unless the mesh, the world and the entity all exist and the entity accepts the
// model. The yaw becomes the rotation about y, with the other two angles zero.
cEntity* cPhysicsScene::CreateCloth(const char* name, NxuClothMesh& desc, const V3D& position, float yaw) {
    NxClothMesh* mesh = GetClothMesh(name, desc);
    cWorld* world = GetWorld();
    if (!mesh || !world)
        return nullptr;
    char entityName[300];
    std::snprintf(entityName, sizeof(entityName), "%s_", name ? name : "");
    cEntity* e = world->CreateEntity(entityName, position.x, position.y, position.z, EntityType::PxCloth);
    if (!e)
        return nullptr;
    auto* cloth = static_cast<cPxCloth*>(e);
    const std::string path = m_importFolder + "/" + (name ? name : "");
    if (!cloth->CreateFromModel(path.c_str(), mesh, V3D(0, yaw, 0))) {
        DebugPrintf("ERROR : cloth '%s' was not made\n", entityName);
        // The cloth is not in m_cloths yet, so deleting the entity is all the clean-up needed
        // here.
        cloth->Delete();
        return nullptr;
    }
    m_cloths.push_back(cloth);
    return cloth;
}

// Only drops the pointer from the scene's list; the entity itself is not deleted, and one that is
// not listed is ignored.
void cPhysicsScene::RemoveCloth(cEntity* cloth) {
    m_cloths.erase(std::remove(m_cloths.begin(), m_cloths.end(), cloth), m_cloths.end());
}

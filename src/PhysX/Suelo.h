// The level's static map collision: collision meshes (triangles with flags
// and a surface number) bucketed into a grid of square cells over X and Z.
// Each cell holds a list of quad nodes, one per mesh with triangles in the
// cell, with the triangles' vertical span and the largest empty gap inside
// it, so queries skip whole nodes by height. Meshes of out sectors keep one
// node each in a list beside the grid that no query visits.
//
// One CSuelo per level, built from the level scene (which also writes the
// ".amc" cache and the cooked meshes per collide kind) or loaded from that
// cache. Model code adds and removes its own meshes during play. Main
// thread; the floor queries below run there too.
#pragma once

#include "Global/Math/Vector.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class CEscena;
class CMallaTri;
class CNodo3D;

struct sCollisionTri {
    uint32_t colors[3] = {0, 0, 0}; // per corner: bits 16-23, 8-15, 0-7
    float minY = 0, maxY = 0;
    int32_t stamp = 0;
    float nx = 0, ny = 1, nz = 0, d = 0; // n·p + d > 0 in front
    int32_t v[3] = {0, 0, 0};
    uint16_t flags = 0;
    uint16_t surface = 0;
};

// Triangle flags.
enum : uint16_t {
    COLTRI_NO_COLLIDE = 0x0001,
    COLTRI_SCENE = 0x0002,
    COLTRI_MODEL = 0x0004,
    COLTRI_TWO_SIDED = 0x0010,
    COLTRI_ALPHA_TEST = 0x0020,
    COLTRI_NODE_0x20 = 0x0040,
    COLTRI_LOD = 0x0080,
    COLTRI_TESTED = 0x1000,
    COLTRI_NEAREST = 0x2000,
    COLTRI_VISITED = 0x4000,
};

// Mesh flags: kind 2, kind 3, mesh with an id. A disabled mesh has both kind bits.
enum : uint16_t {
    COLMESH_KIND2 = 0x0001,
    COLMESH_KIND3 = 0x0002,
    COLMESH_WITH_ID = 0x0004,
};

struct sCollisionMesh {
    int32_t refCount = 0; // quad nodes pointing at it
    uint16_t flags = 0;
    uint16_t sectorSlot = 0; // sector index + 1; 0 = none
    uint16_t meshId = 0;
    uint8_t outSector = 0;
    uint8_t hybrid = 0;
    int32_t fileIndex = 0; // place in the cache file; a visited flag elsewhere
    V3D boxMin, boxMax;
    std::vector<V3D> vertices;
    std::vector<sCollisionTri> triangles;
    int32_t userValue = 0;
};

struct sCollisionQuad {
    float gapTop = -3.4028235e38f;
    float gapBottom = -3.4028235e38f;
    sCollisionMesh* mesh = nullptr; // counted in the mesh's refCount
    std::vector<int32_t> triangles;
    float top = 0;    // highest Y + 0.1 epsilon
    float bottom = 0; // lowest Y - 0.1 epsilon
    int32_t buildCount = 0;
    sCollisionQuad* next = nullptr;
};

// Sector slots 0..128: slot 0 holds faces without a sector.
constexpr int kCollisionSectorSlots = 129;

// A segment prepared for the fast cell walk; the walk record of the visibility
// query adds its own fields after these.
struct sGridSegment {
    V3D start, end;
    int32_t filter = 0;
    float limit = 0;
    float invDeltaX = 3.4028235e38f; // 1 / (start x - end x)
    float invDeltaZ = 3.4028235e38f;
    void Prepare(const V3D& a, const V3D& b);
};

// Where the last hit of one ray source was; valid while its version is current.
struct sSegmentHitCache {
    int32_t version = 0;
    int32_t index = 0; // in the node's triangle list
    sCollisionQuad* node = nullptr;
};

struct CQuadGrid {
    int32_t meshIdCounter = 0;
    sCollisionMesh meshes[3][kCollisionSectorSlots]; // kind 1, 2, 3 by sector slot
    sCollisionMesh emptyMesh;
    sCollisionMesh spareMesh;
    V3D minimum, maximum, size;
    int32_t cellCount = 0;
    std::vector<sCollisionQuad*> cells; // column i, row j at i + j * columns
    int32_t columns = 0, rows = 0;
    float cellSizeX = 0, cellSizeZ = 0;
    float invCellX = 0, invCellZ = 0; // columns / size x, rows / size z
    sCollisionQuad* outList = nullptr;

    // Sizes the grid; a box without triangles gives an empty grid.
    void Setup(const V3D& boxMin, const V3D& boxMax, int triangleCount, float quadSize, const V3D& sizingMin,
               const V3D& sizingMax);

    // Cell walks. Indices outside the grid are returned and stepped like any
    // other; callers test them. A step reports false when the segment ends
    // in the cell (fraction 1, or 2 for the fast walk).
    void CellOfPoint(float x, float z, int* column, int* row) const;
    bool StepCell(int* column, int* row, const V3D& start, const V3D& end, float* fraction) const;
    bool StepCellFast(const sGridSegment& segment, int* column, int* row, float* fraction) const;
    bool InGrid(int column, int row) const { return column >= 0 && row >= 0 && column < columns && row < rows; }
};

// The level's sectors as the map collision sees them: names, out flags and
// the sector of a scene node. Taken from the running world unless given.
struct sCollisionSectors {
    std::vector<std::string> names;
    std::vector<uint8_t> out;
    int (*sectorOfNode)(const CNodo3D* node) = nullptr; // -1: none
    int Count() const { return int(names.size()); }
};
sCollisionSectors CurrentLevelSectors();

// Input and output of the floor queries.
struct YSectorQuery {
    uint32_t flags = 0;
    float minHeight = 0;
    float maxHeight = 0;
    float minNormalY = 0;
    float maxNormalY = 0;
    float height = 0;
    int32_t sector = -1;
    uint16_t surface = 0;
};
enum : uint32_t {
    YSQ_MIN_HEIGHT = 0x1,
    YSQ_MAX_HEIGHT = 0x2,
    YSQ_MIN_NORMAL = 0x4,
    YSQ_MAX_NORMAL = 0x8,
    YSQ_SECOND_SKIP_MASK = 0x400,
};

// A caller bit of the visibility rays' flag mask, never a face flag: the ray
// also hits the level's own static geometry (alpha-tested faces stay out).
// Baked ambient occlusion needs it; the level's faces are all scene faces.
constexpr uint32_t kSegmentHitsLevelGeometry = 0x80000000u;

class CSuelo {
public:
    CSuelo();
    virtual ~CSuelo();
    CSuelo(const CSuelo&) = delete;
    CSuelo& operator=(const CSuelo&) = delete;

    // Back to the constructed state (the sector table stays).
    void Clear();

    // Appends a triangle mesh's faces to mesh and buckets them; with idOut the
    // mesh gets a new id (returned there) and its triangles flag 0x4.
    void AddMesh(sCollisionMesh* mesh, const CMallaTri* source, int* idOut);
    void QuadAddMesh(sCollisionMesh* mesh, int firstTriangle);
    void RemoveMesh(sCollisionMesh* mesh);
    void SetMeshEnabled(sCollisionMesh* mesh, bool enable, uint16_t savedFlags);
    void BeginQuery();

    // The level loader's two ways in. Both return 0 on success; the cache
    // load returns 1 for a cache older than its scene (or of another sector
    // count) and -1 for a missing or damaged one.
    int BuildFromScene(CEscena* scene);
    int LoadFromCache(CEscena* scene);
    void CreateQuadCollision(float quadSize, const CMallaTri* all);
    void BuildSectorCollisionMesh(sCollisionMesh* mesh, int kind, int slot, const CMallaTri* all);

    // Floor queries: the highest floor strictly inside a height band at a point.
    bool GetYSector(float x, float z, YSectorQuery* query);
    bool GetYSectorFiltered(float x, float z, YSectorQuery* query);
    // The scene graph's floor look-up: the highest floor triangle under
    // (x, z) within the optional bounds (bounds included), with its height
    // and sector. Marks no triangle.
    bool FindFloor(float x, float z, YSectorQuery* query) const;
    bool GetGridCell(sCollisionQuad** quads, float x, float z);
    sCollisionQuad* GetGridCell(float x, float z);
    sCollisionQuad* GetGridCellAt(int column, int row);

    // Segment queries. Kind 0 hits everything but flag 0x1; kind 1 leaves out
    // scene and alpha-tested faces; kind 2 only meshes added with an id.
    // Without a hit point they answer at the first hit, else the nearest.
    bool LineTest(const V3D& a, const V3D& b, V3D* hit, sSegmentHitCache* cache, int kind);
    bool LineTestHybrid(const V3D& a, const V3D& b, V3D* hit, sSegmentHitCache* cache);
    // Visibility rays; safe on several threads at once (touches no triangle).
    // They skip the level's own faces (scene meshes and faces) unless the
    // mask carries kSegmentHitsLevelGeometry.
    bool CheckSegment(const V3D& a, const V3D& b, V3D* hit, float backTolerance, sSegmentHitCache* cache,
                      uint32_t flagMask);
    bool CheckSegmentValue(const V3D& a, const V3D& b, V3D* hit, float backTolerance, sSegmentHitCache* cache,
                           float* value, uint32_t flagMask);

    // Sphere and box queries; they hit the level geometry too. Outs may be
    // null; with none asked for, the first contact answers.
    bool SphereContact(const V3D& a, const V3D& b, float radius, V3D* position, V3D* contact, V3D* normal);
    bool SphereContact2D(const V3D& a, const V3D& b, float radius, V3D* position, V3D* contact, V3D* normal);
    bool SweepSphere(const V3D& a, const V3D& b, float radius, V3D* position, V3D* position2, V3D* direction);
    bool BoxOverlap(const V3D& position, const V3D& minOffset, const V3D& maxOffset);

    // One frame of the development view ("ShowMapCollision" and friends).
    void DrawDebug();

    // The bytes the map collision holds (meshes, nodes and cells).
    size_t MemoryHeld() const;
    // Node helpers shared with the cache reader.
    sCollisionQuad* NewQuad();
    void DeleteQuad(sCollisionQuad* quad);
    void LinkQuad(sCollisionQuad* quad, sCollisionMesh* mesh);
    void ComputeSpanAndGap(sCollisionQuad* quad) const;

    V3D kindBoxes[5][2];
    int32_t memoryUsed = 0;
    int32_t quadCount = 0;
    V3D sceneBox[2];
    V3D collisionBox[2];
    int32_t collisionTriCount = 0;
    V3D sizingBox[2];
    V3D thirdBox[2];
    CQuadGrid grid;
    // The counters the line-check workers bump sit on a line of their own:
    // beside the grid they made every worker's reads of it miss.
    alignas(64) std::atomic<int32_t> hitCacheHits{0}, hitCacheMisses{0};
    alignas(64) int32_t changeCounters[3] = {0, 0, 0};

    uint32_t queryStamp = 0;
    int32_t testedInQuery = 0, testedMax = 0;
    int64_t testedTotal = 0;
    int32_t queries = 0;

    sCollisionSectors sectors;

private:
    bool LineWalk(const V3D& a, const V3D& b, V3D* hit, sSegmentHitCache* cache, int kind, bool hybrid);
    void MeshChanged();
    void CellRange(const V3D& boxMin, const V3D& boxMax, int* c0, int* c1, int* r0, int* r1) const;
};

// Bumped by every mesh change; segment hit caches hold the value they saw.
uint32_t GetCollisionVersion();

float CollisionEpsilon();

bool TriangleTouchesBox(const V3D& boxMin, const V3D& boxMax, const sCollisionTri& tri, const V3D* vertices);
// The same-side test of a point against a triangle (edges included).
// The visibility rays leave out the zero-vector rule.
bool PointInTriangleSameSide(const V3D& p, const V3D& a, const V3D& b, const V3D& c, bool zeroVectorRule = true);

// A segment against the current physics scene; the hit point out starts at b.
bool PhysicsSegmentTest(uint32_t groupMask, const V3D& a, const V3D& b, V3D* hit, V3D* normal);

// The face tag of the all-collision mesh: flags, sector slot, surface.
inline uint32_t MakeTriangleCode(uint32_t flags, int slot, int surface) {
    return (flags & 0xFFFFu) | (uint32_t(slot & 0xFF) << 16) | (uint32_t(surface & 0xFF) << 24);
}

// The ".amc" cache beside a scene file: 0 / -1; 0, 1 (outdated) or -1.
int SaveCollision(CSuelo& suelo, const char* scenePath);
int LoadCollision(CSuelo& suelo, const char* scenePath);
// The same load from bytes in memory (the fuzz target and the benchmark).
int LoadCollisionFromMemory(CSuelo& suelo, const uint8_t* data, size_t size, const char* name);

// The grid's settings.
struct MapCollisionVars {
    float MapCollisionBalance = 12.0f;
    float MapMinQuadSize = 200.0f;
    float MapMaxQuadSize = 200.0f;
    int MapTriCacheRecalc = 0;
};
MapCollisionVars& GetMapCollisionVars();

// The development view's settings.
struct MapDebugVars {
    int ShowMapCollision = 0;
    int ShowMapSector = 10;
    int ShowMapMask = 0;
    int ShowMapSolid = 0;
    int ShowMapAlpha = 0;
    int ShowMapQuads = 0;
    float ShowMapQDist = 0.0f;
    int ShowMapQSector = -2;
    int AnalizeQuads = 0;
};
MapDebugVars& GetMapDebugVars();

// Installs the level loader's calls into the map collision.
void InstallMapCollisionLevelHooks();

// The level's static map collision as the floor queries read it: a grid of
// cells over X and Z, each with a list of quad nodes (one per collision mesh
// with triangles in the cell), and a list of quad nodes kept out of the grid.
//
// Minimal until the map collision is built: the records hold the fields the
// floor queries read; a caller (a test, later the level loader) fills them.
// The two floor queries find the highest floor strictly inside a height band
// at a point, with its sector and surface.
#pragma once

#include "Global/Math/Vector.h"

#include <cstdint>
#include <vector>

struct sCollisionTri {
    float minY = 0, maxY = 0;
    int32_t stamp = 0;
    float nx = 0, ny = 1, nz = 0, d = 0;
    int32_t v[3] = {0, 0, 0};
    uint16_t flags = 0;
    uint16_t surface = 0;
};

struct sCollisionMesh {
    uint16_t flags = 0;
    uint16_t sectorSlot = 0; // sector index + 1; 0 = none
    std::vector<V3D> vertices;
    std::vector<sCollisionTri> triangles;
};

struct sCollisionQuad {
    float gapTop = -3.4028235e38f;
    float gapBottom = -3.4028235e38f;
    sCollisionMesh* mesh = nullptr;
    std::vector<int32_t> triangles;
    float top = 0;    // highest Y + 0.1 epsilon
    float bottom = 0; // lowest Y - 0.1 epsilon
    sCollisionQuad* next = nullptr;
};

struct CQuadGrid {
    float minX = 0, minZ = 0;
    float invCellX = 1, invCellZ = 1; // columns / size x, rows / size z
    int32_t columns = 0, rows = 0;
    std::vector<sCollisionQuad*> cells;
    sCollisionQuad* outList = nullptr;
};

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

class CSuelo {
public:
    virtual ~CSuelo() = default;

    bool GetYSector(float x, float z, YSectorQuery* query);
    bool GetYSectorFiltered(float x, float z, YSectorQuery* query);
    bool GetGridCell(sCollisionQuad** quads, float x, float z);
    sCollisionQuad* GetGridCell(float x, float z);
    sCollisionQuad* GetGridCellAt(int column, int row);
    void BeginQuery();

    CQuadGrid grid;
    uint32_t queryStamp = 0;
    int32_t queries = 0;
};

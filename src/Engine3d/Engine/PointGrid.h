// A set of points (a position and a 32-bit value each) sorted into the cells
// of a uniform 3D grid over a box, so the points near a position are found
// without visiting them all. The grass map keeps its grass points in one.
//
// Positions outside the box are clamped into its border cells; a coordinate
// that is not a number counts as the box's minimum. Each cell holds its
// points in insertion order, so a written and re-read grid keeps the points
// but orders them cell by cell. Main thread only.
#pragma once

#include "Global/Math/Vector.h"

#include <cstdint>
#include <functional>

class cChunkStream;

struct sGridPoint {
    float x, y, z;
    uint32_t value;
};

class CPointGrid {
public:
    CPointGrid();
    ~CPointGrid();
    CPointGrid(const CPointGrid&) = delete;
    CPointGrid& operator=(const CPointGrid&) = delete;

    // False (and no cells) for a cell size that is not above 0 or a grid of
    // more than kMaxCells cells; a grid already made is emptied first.
    bool Create(const V3D& minimum, const V3D& maximum, float cellX, float cellY, float cellZ);
    static constexpr int64_t kMaxCells = 1 << 22;

    void CellCoords(float x, float y, float z, int* ix, int* iy, int* iz) const;
    int CellIndex(const V3D& position) const;

    // Takes ownership of the point; false only when the grid has no cells.
    bool Insert(sGridPoint* point);
    // Unlinks the node holding exactly this point; the point is not freed.
    void Remove(sGridPoint* point);
    void RemoveIf(const std::function<bool(const sGridPoint&)>& predicate);
    bool FindInSphere(float x, float y, float z, float r, int capacity, sGridPoint** out, int* count) const;
    // value = table[value]; values beyond the table's size become 0.
    void RemapValues(const uint32_t* table, int tableSize);
    void Clear();
    // Calls f for every point, cell by cell in cell-index order.
    void ForEach(const std::function<void(const sGridPoint&)>& f) const;
    int PointCount() const;

    // The "POCL" chunk.
    bool Write(cChunkStream* stream) const;
    // False (the points read so far kept) when the stream fails.
    bool Read(cChunkStream* stream);

    void DrawDebug(float r) const;

    V3D minimum, maximum, size;
    float cellSize[3] = {0, 0, 0};
    int nx = 0, ny = 0, nz = 0;
    int cellCount = 0;

private:
    struct Node {
        sGridPoint* point;
        Node* previous;
        Node* next;
    };
    struct Cell {
        Node* head = nullptr;
        Node* tail = nullptr;
        int count = 0;
    };
    void Unlink(Cell& cell, Node* node);
    Cell* cells_ = nullptr;
};

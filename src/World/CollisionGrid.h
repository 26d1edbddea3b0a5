// cCollisionGrid: the world's spatial index of entities.
//
// A uniform grid of cells over the level's bounding box; each cell is a list
// of the entities whose position lies in it, and one more list holds the
// entities outside the box. Entities are filed by position only (queries
// widen their boxes instead of filing big entities in several cells). A box
// query walks the cells of a box; a marched query slides a box along a
// segment one cell length at a time and uses per-cell stamps so that every
// cell is visited once per march. A query keeps its place across entities
// that are re-filed while it runs. The walked cell range is clamped to the
// grid (the outside list is visited at most once per query), so no box or
// segment, however large or non-finite, can make a query long.
#pragma once

#include "Global/LinkNode.h"
#include "Global/Math/Vector.h"

#include <cstdint>

class cEntity;

class cCollisionGrid {
public:
    // Most cells a set-up may make; a larger grid is refused.
    enum { MAX_CELLS = 1 << 20 };

    cCollisionGrid();
    ~cCollisionGrid();
    cCollisionGrid(const cCollisionGrid&) = delete;
    cCollisionGrid& operator=(const cCollisionGrid&) = delete;

    // False (logged, grid unchanged) for a non-finite box, a cell size of 0 or
    // less or non-finite, or more than MAX_CELLS cells.
    bool Setup(const V3D& minimum, const V3D& maximum, const V3D& cell);
    // Set-up again over the current corners ("TopLimit" caps the height when
    // "GridUseTopLimit" is set).
    bool Resize(const V3D& cell);
    void Release();

    // Files the entity by the given position or its own.
    void Update(cEntity* entity, const V3D* position);
    // Takes the entity out of its cell (keeps a running query in place).
    void Unlink(cEntity* entity);

    cEntity* BeginQuery(const V3D& minimum, const V3D& maximum);
    cEntity* NextQueryEntity();
    cEntity* BeginMarchQuery(const V3D& start, const V3D& end, const V3D& size);
    cEntity* NextMarchQueryEntity();
    void SetQueryBox(const V3D& minimum, const V3D& maximum);
    void ClearCursor();
    cEntity* GetCursor() const { return m_cursor; }

    V3D ClampToBox(const V3D& point) const;

    const V3D& GetMin() const { return m_min; }
    const V3D& GetMax() const { return m_max; }
    const V3D& GetCellSize() const { return m_cell; }
    int GetDim(int axis) const { return m_dim[axis]; }
    int GetMemoryUsed() const { return m_memoryUsed; }
    // The list an entity is filed in: a cell index, -1 for the outside list,
    // -2 for none.
    int GetCellOf(const cEntity* entity) const;
    // The cell range a box query over minimum..maximum walks (an index of -1
    // or GetDim means the outside list); false when it walks nothing.
    bool GetBoxCells(const V3D& minimum, const V3D& maximum, int start[3], int end[3]) const;

private:
    bool CellIndex(const V3D& p, int out[3]) const;
    void CellRange(const V3D& minimum, const V3D& maximum, int start[3], int end[3]) const;
    cLinkNode* ListAt(const int cell[3]);
    bool NextList();
    cEntity* TakeNext();
    bool StartMarchBox();

    V3D m_min, m_max, m_cell;
    int m_dim[3];
    cLinkNode m_outside;
    cLinkNode* m_cells;
    uint8_t* m_stamps;
    uint8_t m_stamp;
    int m_memoryUsed;

    // Running query.
    cEntity* m_cursor;
    cLinkNode* m_next; // node to hand out next (the list head when the list is done)
    cLinkNode* m_list;
    int m_start[3], m_end[3], m_current[3];
    bool m_outsideDone;
    bool m_marching;
    bool m_active;
    V3D m_marchMin, m_marchStep, m_marchSize;
    int m_marchStepsLeft;
    V3D m_queryMin, m_queryMax;
};

// OR of the bits of the mask letters (either case); any other character
// logs a warning and adds nothing.
uint32_t ParseCollisionMask(const char* text);

// Map dummies of the level, searched by name (wildcards optional).
void BeginMapDummySearch(const char* pattern, bool wildcard);
bool NextMapDummy(char* name, int capacity, V3D* position, V3D* angles, bool* plain);
bool NextMapDummyEuler(char* name, int capacity, V3D* position, V3D* angles, bool* plain);
// Draws the dummies named by "ShowDummy".
void ShowMapDummies();

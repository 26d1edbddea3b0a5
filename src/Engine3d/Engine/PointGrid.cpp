// The point grid: one doubly linked list per cell, appended at the tail, so
// inserting costs no search and a query touches only the cells of the
// sphere's bounding box.
#include "Engine3d/Engine/PointGrid.h"

#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/DebugDraw.h"
#include "FileSys/FilePak/ChunkStream.h"
#include "Main/Debug/DebugOutput.h"

#include <cmath>
#include <vector>

namespace {

// Maps positions to cells of a uniform box grid and keeps an owned list of points in each cell. A
// coordinate is clamped to the box, divided by the cell size and held within the axis's range, so
// insertion, removal and queries agree on where a point lives. Create must succeed before points
// can go in; until then the cell array is null and there is nothing to visit. A point's
// coordinates must stay as they were at insertion, because removal works out the cell from them
// again.
int AxisCell(float v, float lo, float hi, float cell, int n) {
    if (!(v >= lo)) // below, or not a number
        v = lo;
    if (v > hi)
        v = hi;
    // At v = hi, rounding can bring the quotient up to the cell count, so the last index caps it.
    // A box from 0 to 100 in cells of 25 has 5 cells, and 60 gives floor(2.4) = 2.
    const float f = std::floor((v - lo) / cell);
    if (!(f >= 0.0f))
        return 0;
    if (f >= float(n - 1))
        return n - 1;
    return int(f);
}

} // namespace

CPointGrid::CPointGrid() = default;

CPointGrid::~CPointGrid() {
    Clear();
    delete[] cells_;
}

bool CPointGrid::Create(const V3D& lo, const V3D& hi, float cellX, float cellY, float cellZ) {
    // Clear comes first because it walks the cells to free the points; deleting the array alone
    // would leak them. The counts are zeroed before any check, so a refused grid behaves as one
    // without cells.
    Clear();
    delete[] cells_;
    cells_ = nullptr;
    nx = ny = nz = cellCount = 0;
    minimum = lo;
    maximum = hi;
    size = hi - lo;
    cellSize[0] = cellX;
    cellSize[1] = cellY;
    cellSize[2] = cellZ;
    const float sizes[3] = {size.x, size.y, size.z};
    int64_t counts[3];
    for (int a = 0; a < 3; ++a) {
        if (!(cellSize[a] > 0.0f) || !std::isfinite(cellSize[a])) {
            DebugPrintf("ERROR : CPointGrid::Create: cell size %f is not above 0\n", double(cellSize[a]));
            return false;
        }
        // The extra cell takes points on the upper border: 100 / 25 = 4 whole cells, plus 1.
        // Working in double lets a huge quotient be compared with the limit before it is narrowed
        // to an integer.
        const double cells = std::floor(double(sizes[a]) / double(cellSize[a])) + 1.0;
        // The negated comparison also refuses a NaN from the box's size, along with a box whose
        // maximum lies below its minimum.
        if (!(cells >= 1.0) || cells > double(kMaxCells)) {
            DebugPrintf("ERROR : CPointGrid::Create: a box of %f in cells of %f is no grid\n", double(sizes[a]),
                        double(cellSize[a]));
            return false;
        }
        counts[a] = int64_t(cells);
    }
    if (counts[0] * counts[1] * counts[2] > kMaxCells) {
        DebugPrintf("ERROR : CPointGrid::Create: %lld cells are too many\n",
                    static_cast<long long>(counts[0] * counts[1] * counts[2]));
        return false;
    }
    nx = int(counts[0]);
    ny = int(counts[1]);
    nz = int(counts[2]);
    cellCount = nx * ny * nz;
    cells_ = new Cell[size_t(cellCount)];
    return true;
}

void CPointGrid::CellCoords(float x, float y, float z, int* ix, int* iy, int* iz) const {
    *ix = nx ? AxisCell(x, minimum.x, maximum.x, cellSize[0], nx) : 0;
    *iy = ny ? AxisCell(y, minimum.y, maximum.y, cellSize[1], ny) : 0;
    *iz = nz ? AxisCell(z, minimum.z, maximum.z, cellSize[2], nz) : 0;
}

int CPointGrid::CellIndex(const V3D& p) const {
    int ix, iy, iz;
    CellCoords(p.x, p.y, p.z, &ix, &iy, &iz);
    // x runs fastest, then z, then y: with nx = 4 and nz = 3, cell (1, 2, 1) is 1 + (1 + 2 * 3) *
    // 4 = 29. FindInSphere and DrawDebug repeat this formula, so a change has to reach all three.
    return ix + (iz + iy * nz) * nx;
}

bool CPointGrid::Insert(sGridPoint* point) {
    if (!cells_ || !point)
        return false;
    Cell& c = cells_[CellIndex(V3D(point->x, point->y, point->z))];
    Node* n = new Node{point, c.tail, nullptr};
    if (c.tail)
        c.tail->next = n;
    else
        c.head = n;
    c.tail = n;
    ++c.count;
    return true;
}

void CPointGrid::Unlink(Cell& c, Node* n) {
    if (n->previous)
        n->previous->next = n->next;
    else
        c.head = n->next;
    if (n->next)
        n->next->previous = n->previous;
    else
        c.tail = n->previous;
    --c.count;
    delete n;
}

void CPointGrid::Remove(sGridPoint* point) {
    if (!cells_ || !point)
        return;
    // Only the one cell is searched, and by address, so another point with equal coordinates and
    // value stays.
    Cell& c = cells_[CellIndex(V3D(point->x, point->y, point->z))];
    for (Node* n = c.head; n; n = n->next)
        if (n->point == point) {
            Unlink(c, n);
            return;
        }
}

void CPointGrid::RemoveIf(const std::function<bool(const sGridPoint&)>& predicate) {
    if (!cells_)
        return;
    // Gathered first and removed afterwards, since Remove frees the list node the walk would be
    // standing on. Unlike Remove, this frees the points as well.
    std::vector<sGridPoint*> doomed;
    for (int i = 0; i < cellCount; ++i)
        for (Node* n = cells_[i].head; n; n = n->next)
            if (predicate(*n->point))
                doomed.push_back(n->point);
    for (sGridPoint* p : doomed) {
        Remove(p);
        delete p;
    }
}

bool CPointGrid::FindInSphere(float x, float y, float z, float r, int capacity, sGridPoint** out, int* count) const {
    *count = 0;
    if (!cells_ || capacity <= 0)
        return true;
    int x0, y0, z0, x1, y1, z1;
    // The query's corners are clamped as the points were, so points stored in a border cell from
    // outside the box are still reached.
    CellCoords(x - r, y - r, z - r, &x0, &y0, &z0);
    CellCoords(x + r, y + r, z + r, &x1, &y1, &z1);
    const float r2 = r * r;
    for (int ix = x0; ix <= x1; ++ix)
        for (int iy = y0; iy <= y1; ++iy)
            for (int iz = z0; iz <= z1; ++iz)
                for (Node* n = cells_[ix + (iz + iy * nz) * nx].head; n; n = n->next) {
                    const float dx = n->point->x - x, dy = n->point->y - y, dz = n->point->z - z;
                    if (dx * dx + dy * dy + dz * dz > r2)
                        continue;
                    // A count equal to capacity may hide further points; the ones returned stay
                    // owned by the grid.
                    if (*count >= capacity)
                        return true;
                    out[(*count)++] = n->point;
                }
    return true;
}

void CPointGrid::RemapValues(const uint32_t* table, int tableSize) {
    if (!cells_)
        return;
    for (int i = 0; i < cellCount; ++i)
        for (Node* n = cells_[i].head; n; n = n->next)
            n->point->value = n->point->value < uint32_t(tableSize) ? table[n->point->value] : 0;
}

void CPointGrid::Clear() {
    if (!cells_)
        return;
    for (int i = 0; i < cellCount; ++i) {
        Cell& c = cells_[i];
        for (Node* n = c.head; n;) {
            Node* next = n->next;
            delete n->point;
            delete n;
            n = next;
        }
        // The cell array survives, so points can be inserted again without another Create.
        c = Cell();
    }
}

void CPointGrid::ForEach(const std::function<void(const sGridPoint&)>& f) const {
    if (!cells_)
        return;
    for (int i = 0; i < cellCount; ++i)
        for (Node* n = cells_[i].head; n; n = n->next)
            f(*n->point);
}

int CPointGrid::PointCount() const {
    int total = 0;
    for (int i = 0; cells_ && i < cellCount; ++i)
        total += cells_[i].count;
    return total;
}

bool CPointGrid::Write(cChunkStream* s) const {
    s->BeginUnsizedChunk("POCL");
    s->WriteInt(PointCount());
    ForEach([s](const sGridPoint& p) {
        s->WriteFloat(p.x);
        s->WriteFloat(p.y);
        s->WriteFloat(p.z);
        s->WriteBytes(&p.value, 4);
    });
    s->EndChunk("POCL");
    return s->GetStatus() == 0;
}

// Adds to whatever the grid already holds and needs a grid with cells: without them the points are
// still read from the stream, but each is freed.
bool CPointGrid::Read(cChunkStream* s) {
    s->ReadChunkHeader("POCL");
    int32_t n = 0;
    if (s->ReadIntTo(&n) < 0 || n < 0)
        return false;
    // A damaged count runs into the stream's end: the first failed read stops.
    for (int32_t i = 0; i < n; ++i) {
        float xyz[3];
        uint32_t value = 0;
        if (s->ReadBytes(xyz, 12) < 0 || s->ReadBytes(&value, 4) < 0) {
            DebugPrintf("ERROR : CPointGrid::Read: the points end after %d of %d\n", int(i), int(n));
            return false;
        }
        sGridPoint* p = new sGridPoint{xyz[0], xyz[1], xyz[2], value};
        if (!Insert(p))
            delete p;
    }
    return s->GetStatus() == 0;
}

void CPointGrid::DrawDebug(float r) const {
    if (!cells_ || !(r > 0.0f))
        return;
    const V3D eye = GetCameraPosition();
    const M4D& cam = GetCameraMatrix();
    const float yaw = std::atan2(cam.m[8], cam.m[10]);
    // The sign's arms, across the view around the vertical axis.
    const V3D side(std::cos(yaw) * 5.0f, 0.0f, -std::sin(yaw) * 5.0f);
    const V3D up(0.0f, 5.0f, 0.0f);
    int x0, y0, z0, x1, y1, z1;
    CellCoords(eye.x - r, eye.y - r, eye.z - r, &x0, &y0, &z0);
    CellCoords(eye.x + r, eye.y + r, eye.z + r, &x1, &y1, &z1);
    for (int ix = x0; ix <= x1; ++ix)
        for (int iy = y0; iy <= y1; ++iy)
            for (int iz = z0; iz <= z1; ++iz)
                for (Node* n = cells_[ix + (iz + iy * nz) * nx].head; n; n = n->next) {
                    const V3D p(n->point->x, n->point->y, n->point->z);
                    const float d = (p - eye).Length();
                    if (!(d < r))
                        continue;
                    // d is below r here, so the alpha cannot wrap: at a quarter of the range it is
                    // 255 - 63 = 192, and it fades towards the edge. Points with value 0 are drawn
                    // red.
                    const uint32_t a = 255u - uint32_t(255.0f * d / r);
                    const uint32_t colour = (a << 24) | (n->point->value ? 0xFFFFFFu : 0xFF4040u);
                    DebugDrawLine(p - side, p + side, colour);
                    DebugDrawLine(p - up, p + up, colour);
                }
}

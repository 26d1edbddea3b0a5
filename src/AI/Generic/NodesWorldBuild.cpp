// The buffer a graph is built in: body-sized cells over the region, each
// with a state and the set of build points that see it, and the build
// points with their links.
//
// Cells that see the same points share one set record. A build point's
// creation index orders a set's members and makes its hash, so a build gives
// the same sets, links and files on every run.
#include "AI/Generic/NodesWorldSup.h"

#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

// The attribute lets the compiler check arguments against the format. It sits on a separate
// declaration because GCC does not accept it there on a definition.
void GraphDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void GraphDebug(const char* format, ...) {
    va_list args;
    va_start(args, format);
    DebugVPrintf(DEBUG_CH_AI_TRACE, format, args);
    va_end(args);
}

// Truncation toward zero; a value that is not finite or does not fit an int
// gives INT_MIN, which no buffer holds.
long long TruncIndex(float value, float size) {
    // Truncation means that values just below zero also give 0: with size 100, 250 gives 2 and -50
    // gives 0. A zero size gives infinity or NaN and falls into the check below.
    const double f = double(value) / double(size);
    if (!std::isfinite(f) || f > 2147483647.0 || f < -2147483648.0)
        return -2147483648LL;
    return (long long)f;
}

// The order every member list must keep: the binary search and the upper_bound inserts in
// AddPointToCellSet both depend on it.
bool ByIndex(const GraphBuildPoint* a, const GraphBuildPoint* b) {
    return a->index < b->index;
}

// The position here is also the index into m_statLists, for GetInfoNodes when filling and
// GetStatList when reading. A cell in a state not listed is put in no list.
const int kStatStates[5] = {CELL_FREE, CELL_BLOCKED, CELL_COVERED, CELL_FRONTIER, CELL_NOT_VISITED};

} // namespace

// The axes are the steps from one cell to the next when an index becomes a point, while cellSize
// divides when a point becomes an index. The two agree only if each axis runs along its own
// coordinate with the cell's length and the offset stays within a cell. With u (100,0,0), size 100
// and offset 50, cell 2 gives x 250, which divides back to 2.
void CNodesWorldSup::SetBuildGeometry(const V3D& offset, const V3D& u, const V3D& v, const V3D& w, const V3D& cellSize,
                                      float margin) {
    m_cellOffset = offset;
    m_axisU = u;
    m_axisV = v;
    m_axisW = w;
    m_buildCellSize = cellSize;
    m_margin = margin;
}

bool CNodesWorldSup::AllocBuildBuffer(int nx, int ny, int nz, int bucketCount) {
    // The old buffer goes first, so a failed call leaves an empty buffer with zero sizes and not
    // the previous one.
    FreeBufferAndSets();
    const long long count = (long long)nx * ny * nz;
    if (nx < 1 || ny < 1 || nz < 1 || count > 0x7FFFFFFFLL) {
        ReportGraphError("ERROR AI: Insuficiente memoria Buffer Nodos: %d x %d x %d\n", nx, ny, nz);
        return false;
    }
    // Zeroed memory matters: every cell starts with a null set, which AddPointToCellSet and
    // ReleaseCellSet read as no set.
    m_cells = static_cast<GraphBuildCell*>(std::calloc(size_t(count), sizeof(GraphBuildCell)));
    if (!m_cells) {
        ReportGraphError("ERROR AI: Insuficiente memoria Buffer Nodos: %d x %d x %d\n", nx, ny, nz);
        return false;
    }
    m_buildN[0] = nx;
    m_buildN[1] = ny;
    m_buildN[2] = nz;
    m_dimBuffer = int32_t(count);
    // At least one bucket is made, because the set hash is a remainder by the bucket count.
    m_setBuckets.assign(size_t(bucketCount > 0 ? bucketCount : 1), std::list<GraphVisSet*>());
    return true;
}

// Turns every index outside the buffer into null, so callers can pass on what GetIndexBufferPoint
// returns and test only the pointer.
GraphBuildCell* CNodesWorldSup::GetBuildCell(int index) {
    return m_cells && index >= 0 && index < m_dimBuffer ? &m_cells[index] : nullptr;
}

// ---------------------------------------------------------------------------
// Cell grid

int CNodesWorldSup::GetIndexBufferPoint(const V3D& p) {
    const long long ix = TruncIndex(p.x - m_levelMin.x, m_buildCellSize.x);
    const long long iy = TruncIndex(p.y - m_levelMin.y, m_buildCellSize.y);
    const long long iz = TruncIndex(p.z - m_levelMin.z, m_buildCellSize.z);
    // z runs fastest, then y, then x. With 4 cells in y and 5 in z, cell (2,1,3) is (2*4+1)*5+3 =
    // 48.
    const long long index = (ix * m_buildN[1] + iy) * m_buildN[2] + iz;
    if (index < 0 || index >= m_dimBuffer) {
        ReportGraphError("ERROR CNodesWorldSup::GetIndexBufferPoint: Punto fuera Buffer: point: %f %f %f\n",
                         double(p.x), double(p.y), double(p.z));
        // The out-of-range index itself is returned where an int can hold it, otherwise -1. Either
        // way GetBuildCell gives null for it.
        return index < -2147483647LL || index > 2147483647LL ? -1 : int(index);
    }
    return int(index);
}

void CNodesWorldSup::GetPointBufferIndex(V3D* out, int pos) {
    // Only reports; the point is still worked out, and lies outside the buffer's cells.
    if (pos < 0 || pos >= m_dimBuffer)
        ReportGraphError("ERROR CNodesWorldSup::GetPointBufferIndex: Acceso fuera buffer pos: %d DimBuffer: %d\n", pos,
                         m_dimBuffer);
    const long long plane = (long long)m_buildN[1] * m_buildN[2];
    // Without a buffer the sizes are zero and the divisions below would fail, so the first cell's
    // point is given.
    if (plane <= 0 || m_buildN[2] <= 0) {
        *out = m_levelMin + m_cellOffset;
        return;
    }
    // Undoes the index formula: with 4 cells in y and 5 in z a plane is 20, so 48 gives ix 2, iy
    // 8/5 = 1 and iz 48-45 = 3.
    const long long ix = pos / plane;
    const long long iy = (pos - ix * plane) / m_buildN[2];
    const long long iz = pos - (ix * m_buildN[1] + iy) * m_buildN[2];
    *out = m_levelMin + m_axisU * float(ix) + m_axisV * float(iy) + m_axisW * float(iz) + m_cellOffset;
}

// Sends each cell's point back through GetIndexBufferPoint, which shows whether the axes, offset
// and cell size agree. It stops at the first mismatch; an empty buffer passes.
bool CNodesWorldSup::CheckGetsBuffer() {
    const long long count = (long long)m_buildN[0] * m_buildN[1] * m_buildN[2];
    for (long long i = 0; i < count; ++i) {
        V3D p;
        GetPointBufferIndex(&p, int(i));
        const int back = GetIndexBufferPoint(p);
        if (back != i) {
            ReportGraphError("ERROR CheckGetsBuffer: Indice Preguntado: %d !=  Indice Respuesta: %d\n", int(i), back);
            return false;
        }
    }
    return true;
}

// Goes from point to cell to point without forming an index, so nothing is checked against the
// buffer and a point outside it snaps to a cell position that is outside too.
void CNodesWorldSup::SnapToBufferCell(V3D* out, const V3D& p) const {
    const long long ix = TruncIndex(p.x - m_levelMin.x, m_buildCellSize.x);
    const long long iy = TruncIndex(p.y - m_levelMin.y, m_buildCellSize.y);
    const long long iz = TruncIndex(p.z - m_levelMin.z, m_buildCellSize.z);
    *out = m_levelMin + m_axisU * float(ix) + m_axisV * float(iy) + m_axisW * float(iz) + m_cellOffset;
}

int CNodesWorldSup::CountCellsOfBox(const GraphBox& box) const {
    // The margin is added once per axis and the result cut down to whole cells: an extent of 320
    // with margin 50 and size 100 gives 3. An axis shorter than one cell gives 0 and makes the
    // whole count 0.
    const long long nx = TruncIndex(m_margin + box.max.x - box.min.x, m_buildCellSize.x);
    const long long ny = TruncIndex(m_margin + box.max.y - box.min.y, m_buildCellSize.y);
    const long long nz = TruncIndex(m_margin + box.max.z - box.min.z, m_buildCellSize.z);
    // Multiplied in double because three int-sized counts can exceed even 64 bits; the result is
    // then clamped to the int range.
    const double count = double(nx) * double(ny) * double(nz);
    if (count > 2147483647.0)
        return 0x7FFFFFFF;
    if (count < -2147483648.0)
        return int(0x80000000u);
    return int(count);
}

// ---------------------------------------------------------------------------
// Visibility sets

void CNodesWorldSup::AddPointToCellSet(GraphBuildPoint* point, int cell) {
    // Gives the cell the set S plus the point in one of three ways: share an equal set that
    // exists, change S in place if no other cell uses it, or make a new set.
    GraphBuildCell* c = GetBuildCell(cell);
    if (!c || !point || m_setBuckets.empty())
        return;
    GraphVisSet* s = c->set;
    if (s && std::binary_search(s->members.begin(), s->members.end(), point, ByIndex))
        return; // already a member
    const size_t size = (s ? s->members.size() : 0) + 1;
    const long long buckets = (long long)m_setBuckets.size();
    // A set's bucket is the sum of its members' indices modulo the bucket count, built up one
    // point at a time, so the order of adding does not matter. With 7 buckets, adding 3, 5, 9 goes
    // 3, 1, 3, and adding 9, 5, 3 goes 2, 0, 3.
    const int hash = int(((long long)point->index + (s ? s->bucket : 0)) % buckets);

    // An existing set that is exactly S plus the point.
    for (GraphVisSet* t : m_setBuckets[size_t(hash)]) {
        if (t->members.size() != size)
            continue;
        bool same = true;
        size_t j = 0; // in S
        bool extraSeen = false;
        for (GraphBuildPoint* m : t->members) {
            // Both lists are sorted, so one pass compares them: each member must be the next one
            // of S or, once, the new point. For S {2,7} and point 5, only {2,5,7} matches.
            if (s && j < s->members.size() && s->members[j] == m) {
                ++j;
            } else if (m == point && !extraSeen) {
                extraSeen = true;
            } else {
                same = false;
                break;
            }
        }
        if (!same || !extraSeen)
            continue;
        // The old set can be released first because it is one member smaller than t and so cannot
        // be t itself.
        ReleaseCellSet(cell);
        c->set = t;
        ++t->users;
        return;
    }

    // With no other user the set can grow without changing what another cell sees, but its hash
    // changes with it, so it must move to the new bucket.
    if (s && s->users == 1) {
        s->members.insert(std::upper_bound(s->members.begin(), s->members.end(), point, ByIndex), point);
        // Uses the old bucket and node, so it must come before both are overwritten; erasing with
        // the new bucket would touch the wrong list.
        m_setBuckets[size_t(s->bucket)].erase(s->node);
        s->bucket = hash;
        m_setBuckets[size_t(hash)].push_back(s);
        s->node = std::prev(m_setBuckets[size_t(hash)].end());
        return;
    }

    auto* fresh = new GraphVisSet;
    fresh->users = 1;
    fresh->bucket = hash;
    // Other cells still share this set, so its members are copied and the original is left as it
    // is.
    if (s)
        fresh->members = s->members;
    fresh->members.insert(std::upper_bound(fresh->members.begin(), fresh->members.end(), point, ByIndex), point);
    m_setBuckets[size_t(hash)].push_back(fresh);
    fresh->node = std::prev(m_setBuckets[size_t(hash)].end());
    if (s)
        ReleaseCellSet(cell);
    // Assigned after the release, since ReleaseCellSet sets the cell's pointer to null.
    c->set = fresh;
}

// Drops the cell's share of its set. The last user also unlinks the set from its bucket and
// deletes it, which needs bucket and node to be current.
void CNodesWorldSup::ReleaseCellSet(int cell) {
    GraphBuildCell* c = GetBuildCell(cell);
    if (!c || !c->set)
        return;
    GraphVisSet* s = c->set;
    c->set = nullptr;
    if (--s->users > 0)
        return;
    s->members.clear();
    m_setBuckets[size_t(s->bucket)].erase(s->node);
    delete s;
}

bool CNodesWorldSup::IsPointInCellSet(const GraphBuildPoint* point, int cell) const {
    const GraphBuildCell* c = m_cells && cell >= 0 && cell < m_dimBuffer ? &m_cells[cell] : nullptr;
    if (!c || !c->set)
        return false;
    // Compares pointers one by one, so unlike the binary search it does not need the point's
    // index.
    return std::find(c->set->members.begin(), c->set->members.end(), point) != c->set->members.end();
}

// Counts distinct sets and not cells: a thousand cells that share one set add 1.
int CNodesWorldSup::CountVisibilitySets() const {
    size_t count = 0;
    for (const std::list<GraphVisSet*>& bucket : m_setBuckets)
        count += bucket.size();
    return int(count);
}

// ---------------------------------------------------------------------------
// Linking

int CNodesWorldSup::LinkPointsOfVisibility() {
    // Links each point to the members of the set of the cell it stands in, that is, the points
    // that see that cell. Visibility may hold one way only, so the missing back links are added
    // afterwards.
    GraphDebug("Linking Points of Visibility...\n");
    m_linkCounter = 0;
    for (GraphBuildPoint* p : m_buildPoints) {
        const int k = GetIndexBufferPoint(p->position);
        GraphBuildCell* c = GetBuildCell(k);
        if (!c || !c->set) {
            ReportGraphError("ERROR AI: Existe un Nodo que No es Visible desde ning\xC3\xBAn punto de visibilidad.\n");
            continue;
        }
        for (GraphBuildPoint* q : c->set->members) {
            if (q == p)
                continue;
            // Adding at the front leaves the links in descending creation index, as the members
            // are read in ascending order.
            p->links.push_front(GraphBuildLink{q, 0.0f});
            ++m_linkCounter;
        }
    }
    MakeLinksSymmetric();
    // Until here each direction was counted. If only A sees B's cell, B's link to A counts 1 and
    // the added back link makes 2, so halving gives one pair.
    m_linkCounter /= 2;
    return m_linkCounter;
}

// Links a single point both ways at once and counts one per pair, the same unit as the halved
// total above. It does not look for existing links, so a point must not already be linked to its
// set's members.
void CNodesWorldSup::LinkOnePoint(GraphBuildPoint* point) {
    const int k = GetIndexBufferPoint(point->position);
    GraphBuildCell* c = GetBuildCell(k);
    if (!c || !c->set) {
        ReportGraphError("ERROR AI: Existe un Nodo que No es Visible desde ning\xC3\xBAn punto de visibilidad.\n");
        return;
    }
    for (GraphBuildPoint* q : c->set->members) {
        if (q == point)
            continue;
        point->links.push_back(GraphBuildLink{q, 0.0f});
        q->links.push_back(GraphBuildLink{point, 0.0f});
        ++m_linkCounter;
    }
}

void CNodesWorldSup::MakeLinksSymmetric() {
    for (GraphBuildPoint* p : m_buildPoints) {
        // An index loop is enough: additions go to q, which is not p, so the list being walked
        // does not change. A link added to a point already visited has its counterpart by
        // construction, so one pass is enough.
        for (size_t i = 0; i < p->links.size(); ++i) {
            GraphBuildPoint* q = p->links[i].other;
            if (q == p)
                continue;
            bool back = false;
            for (const GraphBuildLink& l : q->links)
                if (l.other == p) {
                    back = true;
                    break;
                }
            if (!back) {
                q->links.push_back(GraphBuildLink{p, 0.0f});
                ++m_linkCounter;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Reachability

bool CNodesWorldSup::HasNoDetour(GraphBuildPoint* start, GraphBuildPoint* target, int cell) {
    // Breadth-first search from start to target through points that see the given cell, leaving
    // out the direct link. True means that no such way round exists. If A links to T and B, and B
    // links to T, the answer is false while B and T both see the cell, and true once B does not. A
    // target that does not see the cell is not reached either.
    std::set<int> visited{start->index};
    std::deque<GraphBuildPoint*> queue;
    for (const GraphBuildLink& l : start->links) {
        if (l.other == target || !IsPointInCellSet(l.other, cell))
            continue;
        queue.push_back(l.other);
        // Marked when queued and not when taken out, so that the loop below does not queue a point
        // again through another link. Indices must be unique for this.
        visited.insert(l.other->index);
    }
    while (!queue.empty()) {
        GraphBuildPoint* x = queue.front();
        queue.pop_front();
        if (x == target)
            return false;
        for (const GraphBuildLink& l : x->links) {
            if (!IsPointInCellSet(l.other, cell) || visited.count(l.other->index))
                continue;
            queue.push_back(l.other);
            visited.insert(l.other->index);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Statistics and memory

void CNodesWorldSup::GetInfoNodes() {
    GraphDebug("Get Info Nodes...\n");
    // Emptied first, so that calling this again does not add the same cells twice.
    ClearCheckLists();
    bool notVisited = false;
    for (int i = 0; i < m_dimBuffer && m_cells; ++i) {
        const int state = m_cells[i].state;
        for (int s = 0; s < 5; ++s) {
            if (state != kStatStates[s])
                continue;
            V3D p;
            GetPointBufferIndex(&p, i);
            m_statLists[s].push_back(p);
        }
        notVisited = notVisited || state == CELL_NOT_VISITED;
    }
    // In a closed level some cells are expected to stay unvisited; if none did, the level may have
    // an opening.
    if (!notVisited && m_closedLevel)
        ReportGraphError("WARNING AI: ESCENARIO PODRIA NO ESTAR CERRADO.\n");
}

const std::vector<V3D>& CNodesWorldSup::GetStatList(int state) const {
    // An unknown state gets a reference to this shared empty list, so callers need no null check.
    // The other lists are refilled by the next GetInfoNodes.
    static const std::vector<V3D> none;
    for (int s = 0; s < 5; ++s)
        if (kStatStates[s] == state)
            return m_statLists[s];
    return none;
}

void CNodesWorldSup::ClearCheckLists() {
    for (std::vector<V3D>& list : m_statLists)
        list.clear();
}

void CNodesWorldSup::FreeBufferAndSets() {
    std::free(m_cells);
    m_cells = nullptr;
    m_dimBuffer = 0;
    m_buildN[0] = m_buildN[1] = m_buildN[2] = 0;
    std::free(m_indexArray);
    m_indexArray = nullptr;
    m_indexCount = 0;
    // Each set sits in exactly one bucket, so going through the buckets deletes it once whatever
    // its user count. The cells' pointers to the sets went with the buffer, so they need no
    // release one by one.
    for (std::list<GraphVisSet*>& bucket : m_setBuckets)
        for (GraphVisSet* s : bucket)
            delete s;
    m_setBuckets.clear();
}

void CNodesWorldSup::ReleaseBuildMemory() {
    GraphDebug("Restoring Memory Temp...\n");
    // All sizes are taken before FreeBufferAndSets, which zeroes the counts they are computed
    // from.
    const int cellBytes = int(sizeof(GraphBuildCell)) * m_dimBuffer;
    long long setBytes = 0;
    for (const std::list<GraphVisSet*>& bucket : m_setBuckets)
        for (const GraphVisSet* s : bucket)
            setBytes += (long long)sizeof(GraphVisSet) + (long long)sizeof(void*) * (long long)s->members.size();
    const int indexBytes = int(sizeof(int32_t)) * m_indexCount;
    GraphDebug("Restoring Memory Buffer Nodes: %d bytes\n", cellBytes);
    GraphDebug("Restoring Memory Set Points Visibility: %d bytes\n", int(setBytes));
    FreeBufferAndSets();
    GraphDebug("Memory Restored: %d bytes\n", int(cellBytes + setBytes + indexBytes));
}

// ---------------------------------------------------------------------------
// Build lists

void CNodesWorldSup::FreeBuildPoints() {
    // Links and visibility sets hold plain pointers to these points and do not own them, so none
    // may be followed after this.
    for (GraphBuildPoint* p : m_buildPoints)
        delete p;
    m_buildPoints.clear();
    // The cursor may have stood on a removed node. At the end position it is valid again, and
    // inserting before it appends.
    m_buildCursor = m_buildPoints.end();
    m_nextBuildIndex = 0;
}

void CNodesWorldSup::ClearBuildLists() {
    FreeBuildPoints();
}

GraphBuildPoint* CNodesWorldSup::AddBuildPoint(const V3D& position, bool atHead) {
    auto* p = new GraphBuildPoint;
    p->position = position;
    // The index follows creation and not list position: a point added at the head has a higher
    // index than those after it, so m_buildPoints need not be in index order.
    p->index = m_nextBuildIndex++;
    if (atHead)
        m_buildPoints.push_front(p);
    else
        m_buildPoints.push_back(p);
    return p;
}

GraphBuildPoint* CNodesWorldSup::InsertBuildPointBeforeCursor(const V3D& position) {
    auto* p = new GraphBuildPoint;
    p->position = position;
    p->index = m_nextBuildIndex++;
    // The cursor stays on its own element, so successive points keep their order in front of it: X
    // then Y inserted at C gives X, Y, C.
    m_buildPoints.insert(m_buildCursor, p);
    return p;
}

void CNodesWorldSup::SetBuildCursor(GraphBuildPoint* point) {
    // A point that is not in the list leaves the cursor at the end, and later inserts then append.
    m_buildCursor = std::find(m_buildPoints.begin(), m_buildPoints.end(), point);
}

bool CNodesWorldSup::BuildPointExists(const V3D& position) const {
    // Coordinates are compared exactly, without tolerance, so only a bitwise-like repeat of a
    // position counts, with 0 and -0 equal.
    for (const GraphBuildPoint* p : m_buildPoints)
        if (p->position.x == position.x && p->position.y == position.y && p->position.z == position.z)
            return true;
    return false;
}

// One direction is enough, so this also holds before MakeLinksSymmetric has run.
bool CNodesWorldSup::AreLinked(const GraphBuildPoint* a, const GraphBuildPoint* b) {
    for (const GraphBuildLink& l : a->links)
        if (l.other == b)
            return true;
    for (const GraphBuildLink& l : b->links)
        if (l.other == a)
            return true;
    return false;
}

void CNodesWorldSup::AddBuildLink(GraphBuildPoint* from, GraphBuildPoint* to, float value, bool atHead) {
    if (atHead)
        from->links.push_front(GraphBuildLink{to, value});
    else
        from->links.push_back(GraphBuildLink{to, value});
}

// Keeps the list in ascending value and skips an entry with the same value and the same two ends
// in either order. The same pair with another value is kept as a separate entry.
void CNodesWorldSup::InsertLinkSorted(std::list<GraphLinkEntry>* list, const GraphLinkEntry& entry) {
    for (auto it = list->begin(); it != list->end(); ++it) {
        if (it->value == entry.value &&
            ((it->a == entry.a && it->b == entry.b) || (it->a == entry.b && it->b == entry.a)))
            return;
        // Only a strictly greater value stops the walk, so all equal entries are checked for a
        // duplicate first and a new one goes behind them. Inserting 3 into 1, 3, 5 puts it before
        // 5.
        if (it->value > entry.value) {
            list->insert(it, entry);
            return;
        }
    }
    list->push_back(entry);
}

// The list must be in ascending creation index. On a miss, position is where the point would have
// to be inserted to keep that order: among indices 2, 5, 9, a search for 7 stops at 9.
bool CNodesWorldSup::FindInSorted(const std::list<GraphBuildPoint*>& list, const GraphBuildPoint* point,
                                  std::list<GraphBuildPoint*>::const_iterator* position) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it == point) {
            if (position)
                *position = it;
            return true;
        }
        if ((*it)->index > point->index) {
            if (position)
                *position = it;
            return false;
        }
    }
    if (position)
        *position = list.end();
    return false;
}

bool CNodesWorldSup::ContainsValue(const std::list<int32_t>& list, int32_t key) {
    return std::find(list.begin(), list.end(), key) != list.end();
}

// The ends match in either order and the value is ignored, unlike the duplicate test in
// InsertLinkSorted.
bool CNodesWorldSup::ContainsPair(const std::list<GraphLinkEntry>& list, const GraphBuildPoint* a,
                                  const GraphBuildPoint* b) {
    for (const GraphLinkEntry& e : list)
        if ((e.a == a && e.b == b) || (e.a == b && e.b == a))
            return true;
    return false;
}

int32_t* CNodesWorldSup::AllocIndexArray(int count) {
    // The class owns the array, and each call ends the life of the one before. FreeBufferAndSets
    // frees it as well, and AllocBuildBuffer calls that, so the array has to be requested after
    // the buffer.
    std::free(m_indexArray);
    m_indexArray = nullptr;
    m_indexCount = 0;
    if (count <= 0)
        return nullptr;
    m_indexArray = static_cast<int32_t*>(std::calloc(size_t(count), sizeof(int32_t)));
    // The count is set only when memory was obtained, so it stays 0 whenever the pointer is null.
    if (m_indexArray)
        m_indexCount = count;
    return m_indexArray;
}

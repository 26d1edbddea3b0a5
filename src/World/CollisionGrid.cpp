// cCollisionGrid, the collision mask letters and the map dummy search (see
// CollisionGrid.h).
#include "World/CollisionGrid.h"

#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Util/Cadenas/PathText.h"
#include "Entities/Entity.h"
#include "Global/Math/Matrix.h"
#include "Global/TextHelpers.h"
#include "Main/Debug/DebugOutput.h"
#include "World/WorldGvars.h"

#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

// Files entities by position into the linked lists of a cell grid, and hands out those in the
// cells touched by a box or by a box swept along a segment. Update moves an entity's link between
// lists, and the link's owner tells which list holds it. A Begin call sets up a cell range that
// TakeNext and NextList then walk; this state lives in the grid, so a new query replaces the
// running one. The rest turns mask letters into bits and searches the map dummies, again with one
// shared search state.
cEntity* EntityOf(const cLinkNode* node) {
    return static_cast<cEntity*>(node->element);
}

// The cell coordinate of v on one axis, truncated toward zero and clamped to
// [-1, n] (both ends stand for "outside").
int ClampedIndex(float v, float origin, float cell, int n) {
    // With origin 0, cells of 10 and n = 4, -5 gives 0, -10 gives -1, 39 gives 3 and 40 gives 4.
    // The bounds are tested before the cast because an infinite or huge value does not fit an int;
    // NaN fails the first test and gives -1.
    const double f = std::trunc((double(v) - origin) / cell);
    if (!(f > -1.0))
        return -1;
    if (f >= n)
        return n;
    return int(f);
}

bool HasNaN(const V3D& v) {
    return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z);
}

} // namespace

cCollisionGrid::cCollisionGrid()
    : m_dim{0, 0, 0}, m_cells(nullptr), m_stamps(nullptr), m_stamp(0), m_memoryUsed(0), m_cursor(nullptr),
      m_next(nullptr), m_list(nullptr), m_start{0, 0, 0}, m_end{0, 0, 0}, m_current{0, 0, 0}, m_outsideDone(false),
      m_marching(false), m_active(false), m_marchStepsLeft(0) {
    // The outside list is owned by the grid, while each cell head is owned by itself; GetCellOf
    // tells the lists apart by this.
    m_outside.InitHead(this);
}

cCollisionGrid::~cCollisionGrid() {
    Release();
}

// Everything is checked before Release, so a refused call leaves the old grid in place. After a
// successful one the lists are empty, and entities return through Update.
bool cCollisionGrid::Setup(const V3D& minimum, const V3D& maximum, const V3D& cell) {
    const V3D size = maximum - minimum;
    bool valid = V3DIsFinite(minimum) && V3DIsFinite(maximum) && V3DIsFinite(cell) && V3DIsFinite(size);
    double n[3] = {0, 0, 0};
    double total = 1;
    for (int a = 0; a < 3 && valid; ++a) {
        valid = cell[a] > 0.0f && size[a] >= 0.0f;
        // The extra cell keeps the maximum itself inside: a size of 100 with cells of 25 gives 5
        // cells, and a point at 100 falls into cell 4. The counts stay in double until the total
        // has passed the limit, so the int product below cannot overflow.
        n[a] = std::trunc(double(size[a]) / cell[a]) + 1;
        total *= n[a];
    }
    if (!valid || total > MAX_CELLS) {
        DebugPrintf("ERROR : CollisionGrid: Step:(%.02f,%.02f,%.02f) refused for the box (%.02f,%.02f,%.02f)-"
                    "(%.02f,%.02f,%.02f)\n",
                    cell.x, cell.y, cell.z, minimum.x, minimum.y, minimum.z, maximum.x, maximum.y, maximum.z);
        return false;
    }
    Release();
    m_min = minimum;
    m_max = maximum;
    m_cell = cell;
    for (int a = 0; a < 3; ++a)
        m_dim[a] = int(n[a]);
    const int count = m_dim[0] * m_dim[1] * m_dim[2];
    m_cells = new cLinkNode[size_t(count)];
    for (int i = 0; i < count; ++i)
        m_cells[i].InitHead(&m_cells[i]);
    // One zeroed byte per cell; a march marks the cells it has visited with its own number,
    // starting at 1.
    m_stamps = new uint8_t[size_t(count)]();
    m_stamp = 0;
    m_outside.InitHead(this);
    m_memoryUsed = int(size_t(count) * (sizeof(cLinkNode) + 1));
    DebugPrintf("CollisionGrid Size:(%d,%d,%d) Step:(%.02f,%.02f,%.02f) Memory:(%d Kb)\n", m_dim[0], m_dim[1], m_dim[2],
                cell.x, cell.y, cell.z, m_memoryUsed / 1024);
    return true;
}

bool cCollisionGrid::Resize(const V3D& cell) {
    V3D maximum = m_max;
    const WorldGvars& g = GetWorldGvars();
    if (g.GridUseTopLimit != 0)
        maximum.y = g.TopLimit;
    // Setup stores the replaced height as the new m_max.y. A top limit below the floor of the box
    // is refused, and the old grid stays.
    return Setup(m_min, maximum, cell);
}

void cCollisionGrid::Release() {
    const int count = m_dim[0] * m_dim[1] * m_dim[2];
    // The lists are emptied before the heads are deleted, because links of entities still refer to
    // them.
    for (int i = 0; m_cells && i < count; ++i)
        m_cells[i].Clear();
    m_outside.Clear();
    delete[] m_cells;
    delete[] m_stamps;
    m_cells = nullptr;
    m_stamps = nullptr;
    m_dim[0] = m_dim[1] = m_dim[2] = 0;
    m_memoryUsed = 0;
    m_active = false;
    m_cursor = nullptr;
    m_next = nullptr;
    m_list = nullptr;
}

// Rounds as ClampedIndex does, so an entity is filed in the cell where a query around its position
// looks. On false, out may be partly written.
bool cCollisionGrid::CellIndex(const V3D& p, int out[3]) const {
    if (!V3DIsFinite(p))
        return false;
    for (int a = 0; a < 3; ++a) {
        const double f = (double(p[a]) - m_min[a]) / m_cell[a];
        // Values between -1 and 0 truncate to cell 0.
        if (!(f > -1.0) || f >= m_dim[a])
            return false;
        out[a] = int(f);
    }
    return true;
}

int cCollisionGrid::GetCellOf(const cEntity* entity) const {
    // Gives -2 for an entity in no list and -1 for the outside list. Otherwise the owner is the
    // cell head itself, so its distance from m_cells is the cell index.
    const void* owner = entity->m_gridLink.owner;
    if (!owner)
        return -2;
    if (owner == this)
        return -1;
    return int(static_cast<const cLinkNode*>(owner) - m_cells);
}

bool cCollisionGrid::GetBoxCells(const V3D& minimum, const V3D& maximum, int start[3], int end[3]) const {
    if (!m_cells || HasNaN(minimum) || HasNaN(maximum))
        return false;
    // The results may be -1 or the cell count of an axis, both meaning outside, so they must be
    // checked before they index a cell.
    CellRange(minimum, maximum, start, end);
    return true;
}

void cCollisionGrid::Unlink(cEntity* entity) {
    cLinkNode* link = &entity->m_gridLink;
    // A query walking this list goes on with the entity after it.
    if (m_next == link)
        m_next = link->next;
    if (m_cursor == entity)
        m_cursor = nullptr;
    link->Unlink();
}

void cCollisionGrid::Update(cEntity* entity, const V3D* position) {
    if (!entity)
        return;
    // With the grid switched off or not set up, an entity leaves its list at its next update.
    if (GetWorldGvars().UseCollGrid == 0 || !m_cells) {
        Unlink(entity);
        return;
    }
    const V3D p = position ? *position : entity->m_position;
    cLinkNode* target = nullptr;
    // An inactive entity keeps a null target and ends up in no list, so queries do not find it.
    if (entity->m_bActive) {
        int cell[3];
        // x runs fastest: in a grid of 4 by 3 by 2, cell (1, 2, 1) has index 1 + 4 * (2 + 3 * 1) =
        // 21.
        target = CellIndex(p, cell) ? &m_cells[cell[0] + m_dim[0] * (cell[1] + m_dim[1] * cell[2])] : &m_outside;
    }
    // A move within the same cell leaves the link alone, so the order of the list and a running
    // query are not disturbed.
    if (target && entity->m_gridLink.owner == target->owner)
        return;
    Unlink(entity);
    // Added at the head, so a query already walking this list does not meet the newcomer.
    if (target)
        target->AddHead(&entity->m_gridLink);
}

void cCollisionGrid::CellRange(const V3D& minimum, const V3D& maximum, int start[3], int end[3]) const {
    for (int a = 0; a < 3; ++a) {
        start[a] = ClampedIndex(minimum[a], m_min[a], m_cell[a], m_dim[a]);
        end[a] = ClampedIndex(maximum[a], m_min[a], m_cell[a], m_dim[a]);
    }
}

// Null stands for a coordinate outside the grid; NextList then turns to the outside list.
cLinkNode* cCollisionGrid::ListAt(const int c[3]) {
    for (int a = 0; a < 3; ++a) {
        if (c[a] < 0 || c[a] >= m_dim[a])
            return nullptr;
    }
    return &m_cells[c[0] + m_dim[0] * (c[1] + m_dim[1] * c[2])];
}

// Moves to the next list of the running box (the first when m_list is null).
bool cCollisionGrid::NextList() {
    for (;;) {
        if (m_list) {
            // x fastest, then y, then z.
            int a = 0;
            // Counts like an odometer: from (1, 1, 0) to (2, 2, 0) it visits (1, 1, 0), (2, 1, 0),
            // (1, 2, 0) and (2, 2, 0). When all three axes have wrapped, a is 3 and the box is
            // finished.
            for (; a < 3; ++a) {
                if (m_current[a] < m_end[a]) {
                    ++m_current[a];
                    break;
                }
                m_current[a] = m_start[a];
            }
            if (a == 3)
                return false;
        }
        cLinkNode* cell = ListAt(m_current);
        // Set even for a list that is skipped below, because a non-null m_list is what makes the
        // next pass advance.
        m_list = cell ? cell : &m_outside;
        if (cell && m_marching) {
            // Successive boxes of a march overlap; a cell that already bears this march's number
            // was handed out before and is skipped, so its entities are not repeated.
            uint8_t& stamp = m_stamps[cell - m_cells];
            if (stamp >= m_stamp)
                continue;
            stamp = m_stamp;
        } else if (!cell) {
            // A box may cover many outside coordinates that all share one list, so a box query
            // walks that list once. A march leaves it out altogether.
            if (m_marching || m_outsideDone)
                continue;
            m_outsideDone = true;
        }
        m_next = m_list->next;
        return true;
    }
}

cEntity* cCollisionGrid::TakeNext() {
    while (m_active) {
        // The lists are circular: reaching the head again means the end, and an empty list ends at
        // once.
        if (m_list && m_next && m_next != m_list) {
            cLinkNode* n = m_next;
            // Moved on before the entity is returned, so the caller may unlink that entity; Unlink
            // repairs m_next if the following one goes.
            m_next = n->next;
            m_cursor = EntityOf(n);
            return m_cursor;
        }
        if (NextList())
            continue;
        // The count includes the box just finished, so a count of 4 gives boxes at 0, 1, 2 and 3
        // steps from the start.
        if (!m_marching || --m_marchStepsLeft <= 0)
            break;
        m_marchMin = m_marchMin + m_marchStep;
        StartMarchBox();
    }
    m_active = false;
    m_cursor = nullptr;
    return nullptr;
}

void cCollisionGrid::SetQueryBox(const V3D& minimum, const V3D& maximum) {
    m_queryMin = minimum;
    m_queryMax = maximum;
}

// Returns the first candidate, or null. Entities are chosen by the cell of their position, not by
// an exact overlap with the box, so a caller that needs precision has to test further.
cEntity* cCollisionGrid::BeginQuery(const V3D& minimum, const V3D& maximum) {
    SetQueryBox(minimum, maximum);
    m_active = false;
    m_cursor = nullptr;
    if (!m_cells)
        return nullptr;
    // Infinite corners are clamped to the grid; a corner that is not a number is refused.
    if (HasNaN(minimum) || HasNaN(maximum)) {
        DebugPrintf("WARNING : CollisionGrid: query box is not a number\n");
        return nullptr;
    }
    CellRange(minimum, maximum, m_start, m_end);
    std::memcpy(m_current, m_start, sizeof(m_current));
    m_list = nullptr;
    m_next = nullptr;
    m_outsideDone = false;
    m_marching = false;
    m_active = true;
    return TakeNext();
}

cEntity* cCollisionGrid::NextQueryEntity() {
    return TakeNext();
}

bool cCollisionGrid::StartMarchBox() {
    CellRange(m_marchMin, m_marchMin + m_marchSize, m_start, m_end);
    std::memcpy(m_current, m_start, sizeof(m_current));
    // A null m_list makes NextList begin at m_start instead of advancing past it.
    m_list = nullptr;
    m_next = nullptr;
    return true;
}

// Sweeps a box of the given size, centred on the segment, from start to end.
cEntity* cCollisionGrid::BeginMarchQuery(const V3D& start, const V3D& end, const V3D& size) {
    m_active = false;
    m_cursor = nullptr;
    if (!m_cells)
        return nullptr;
    if (!V3DIsFinite(start) || !V3DIsFinite(end) || !V3DIsFinite(size)) {
        DebugPrintf("WARNING : CollisionGrid: march is not finite\n");
        return nullptr;
    }
    const V3D half = size * 0.5f;
    // In double: the segment of two finite floats may itself overflow a float.
    double seg[3];
    for (int a = 0; a < 3; ++a)
        seg[a] = double(end[a]) - start[a];
    // Only the part of the segment whose box can touch the grid is walked; a
    // clipped end sits exactly on the boundary of the axis that clipped it.
    double t0 = 0.0, t1 = 1.0;
    double from[3] = {start.x, start.y, start.z}, to[3] = {end.x, end.y, end.z};
    int axis0 = -1, axis1 = -1;
    double bound0 = 0.0, bound1 = 0.0;
    for (int a = 0; a < 3; ++a) {
        // The limits apply to the centre of the box, hence the half size; the spare cell covers
        // the reach of the edge cells beyond the grid's box. A grid from 0 to 100 with cells of 10
        // and a size of 20 gives -20 and 120.
        const double lo = double(m_min[a]) - half[a] - m_cell[a];
        const double hi = double(m_max[a]) + half[a] + m_cell[a];
        // Without movement on this axis the division below is impossible; the box is either within
        // the limits all the way or never.
        if (seg[a] == 0.0) {
            if (start[a] < lo || start[a] > hi)
                return nullptr;
            continue;
        }
        const double enter = seg[a] > 0.0 ? lo : hi;
        const double leave = seg[a] > 0.0 ? hi : lo;
        // With those limits, a run from -100 to 300 enters at 80 / 400 = 0.2 and leaves at 220 /
        // 400 = 0.55. The latest entry and the earliest exit over the three axes bound the part to
        // walk.
        const double ta = (enter - start[a]) / seg[a];
        const double tb = (leave - start[a]) / seg[a];
        if (ta > t0) {
            t0 = ta;
            axis0 = a;
            bound0 = enter;
        }
        if (tb < t1) {
            t1 = tb;
            axis1 = a;
            bound1 = leave;
        }
    }
    if (t0 > t1)
        return nullptr;
    // A segment that was not clipped keeps its exact ends.
    if (axis0 >= 0 || axis1 >= 0) {
        for (int a = 0; a < 3; ++a) {
            from[a] = a == axis0 ? bound0 : double(start[a]) + seg[a] * t0;
            to[a] = a == axis1 ? bound1 : double(start[a]) + seg[a] * t1;
        }
    }
    double march = 0.0;
    for (int a = 0; a < 3; ++a) {
        seg[a] = to[a] - from[a];
        const double d = seg[a] / m_cell[a];
        march += d * d;
    }
    // The length is measured in cells, so a step of seg / march moves at most one cell along an
    // axis. A length of 2.5 gives 2 + 2 = 4 boxes, the last one past the end, so no part of the
    // segment is left out.
    march = std::sqrt(march);
    m_marchSize = size;
    for (int a = 0; a < 3; ++a) {
        m_marchMin[a] = float(from[a] - half[a]);
        m_marchStep[a] = march > 0.0 ? float(seg[a] / march) : 0.0f;
    }
    // Start = end is one box.
    m_marchStepsLeft = march > 0.0 ? int(std::trunc(march)) + 2 : 1;
    // Visited cells are recognised by a stamp not below m_stamp. If the byte wrapped to 0, all old
    // marks would look visited, so they are cleared and numbering restarts at 1.
    if (m_stamp == 255) {
        std::memset(m_stamps, 0, size_t(m_dim[0]) * m_dim[1] * m_dim[2]);
        m_stamp = 1;
    } else {
        ++m_stamp;
    }
    m_marching = true;
    m_outsideDone = false;
    m_active = true;
    StartMarchBox();
    return TakeNext();
}

cEntity* cCollisionGrid::NextMarchQueryEntity() {
    return TakeNext();
}

// Ends the running query; the Next calls return null until another one begins.
void cCollisionGrid::ClearCursor() {
    m_cursor = nullptr;
    m_active = false;
    m_next = nullptr;
    m_list = nullptr;
}

V3D cCollisionGrid::ClampToBox(const V3D& p) const {
    V3D r = p;
    r.x = r.x < m_min.x ? m_min.x : (r.x > m_max.x ? m_max.x : r.x);
    r.z = r.z < m_min.z ? m_min.z : (r.z > m_max.z ? m_max.z : r.z);
    // Height is limited only from below, so a point above the box keeps its y.
    if (r.y < m_min.y)
        r.y = m_min.y;
    return r;
}

// Collision mask letters.

uint32_t ParseCollisionMask(const char* text) {
    // Bits add up and letter case does not matter: "vL" gives 0x1 | 0x8 = 0x9. Null or empty text
    // gives 0, and an unknown letter is reported and skipped.
    uint32_t mask = 0;
    for (const char* c = text ? text : ""; *c; ++c) {
        switch (*c) {
        case 'V':
        case 'v':
            mask |= 0x1;
            break;
        case 'W':
        case 'w':
            mask |= 0x2;
            break;
        case 'I':
        case 'i':
            mask |= 0x4;
            break;
        case 'L':
        case 'l':
            mask |= 0x8;
            break;
        case 'R':
        case 'r':
            mask |= 0x10;
            break;
        case 'C':
        case 'c':
            mask |= 0x20;
            break;
        case 'P':
        case 'p':
            mask |= 0xF00;
            break;
        case 'G':
        case 'g':
            // The same bits as P, V and R together: 0xF00 | 0x1 | 0x10.
            mask |= 0xF11;
            break;
        case 'O':
        case 'o':
            mask |= 0x2000;
            break;
        default:
            DebugPrintf("WARNING : '%c' is not a valid collision mask\n", *c);
            break;
        }
    }
    return mask;
}

// Map dummies.

namespace {
// One search serves all callers, so beginning another abandons the current one. next is the index
// of the dummy to try next.
struct DummySearch {
    char pattern[260] = "";
    bool wildcard = false;
    int next = 0;
} g_search;

const sMapDummy* NextMatch() {
    while (const sMapDummy* d = GetMapDummy(g_search.next)) {
        // Advanced before the test, so the following call resumes behind a match instead of
        // returning it again.
        ++g_search.next;
        const bool match = !g_search.pattern[0] || (g_search.wildcard ? WildcardMatch(g_search.pattern, d->name, true)
                                                                      : !strcasecmp(g_search.pattern, d->name));
        if (match)
            return d;
    }
    return nullptr;
}

// name may be null, but position, angles and plain must point to storage. When no match is left,
// nothing is written.
bool FillMatch(char* name, int capacity, V3D* position, V3D* angles, bool* plain, bool euler) {
    const sMapDummy* d = NextMatch();
    if (!d)
        return false;
    if (name && capacity > 0)
        StrCopyN(name, d->name, size_t(capacity));
    *position = d->position;
    M4D m;
    // Both angle forms are read back from this matrix, so they describe the same rotation.
    m.SetPositionAndEuler(d->position, d->angles);
    *angles = euler ? m.GetEuler() : m.GetDirectionAngles();
    *plain = d->plain;
    return true;
}
} // namespace

void BeginMapDummySearch(const char* pattern, bool wildcard) {
    // A null pattern becomes an empty one, which matches every dummy.
    StrCopyN(g_search.pattern, pattern ? pattern : "", sizeof(g_search.pattern));
    g_search.wildcard = wildcard;
    g_search.next = 0;
}

bool NextMapDummy(char* name, int capacity, V3D* position, V3D* angles, bool* plain) {
    return FillMatch(name, capacity, position, angles, plain, false);
}

bool NextMapDummyEuler(char* name, int capacity, V3D* position, V3D* angles, bool* plain) {
    return FillMatch(name, capacity, position, angles, plain, true);
}

void ShowMapDummies() {
    const std::string& show = GetWorldGvars().ShowDummy;
    if (show.empty())
        return;
    const float radius = ReadIntGvar("IsMapOutDoor") != 0 ? 750.0f : 130.0f;
    // Uses the shared search, so a search in progress elsewhere is lost.
    BeginMapDummySearch(show.c_str(), true);
    char name[128];
    V3D position, angles;
    bool plain = false;
    while (NextMapDummy(name, sizeof(name), &position, &angles, &plain)) {
        DrawWireSphere(position, radius, 10, 10, 0xFF0000);
        DrawLine3D(position - V3D(0.0f, 2.0f * radius, 0.0f), position + V3D(0.0f, 2.0f * radius, 0.0f), 0xFF0000);
    }
}

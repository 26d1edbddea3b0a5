// The sector table: its build from the level's portals, the look-ups, the
// sector of a point and the move through portals, the camera track, the
// portal walk and the sky view, the clip viewport and the level's portals.
//
// Outside data decides how many sectors and portals there are: the table
// keeps to its 128 slots and 32 portals a sector and says so in the log, and
// every recursion through portals is bounded by the sector count.
#include "Engine3d/Engine/SectorTable.h"

#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/Portal.h"
#include "Engine3d/Engine/TextOutput.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Main/Debug/DebugOutput.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The values live in a function-local static, so this reference and the variables below, which
// keep pointers into it, work whatever order the program's globals are built in.
SectorVars& SV = GetSectorVars();
cIGvar R_UsePortalsGvar("R_UsePortals", &SV.R_UsePortals, 0, "Use portals (0/1)");
cIGvar R_PortalClipGvar("R_PortalClip", &SV.R_PortalClip, 0, "Use portal viewport for clipping (0/1)");
cIGvar R_PortalBandGvar("R_PortalBand", &SV.R_PortalBand, 0, "Portal clipping viewport margin");

CSectorTable g_levelTable;
CSectorTable g_menuTable;
CSectorTable* g_current = &g_levelTable;

SectorFloorQuery g_floorQuery = nullptr;
bool (*g_enchantedForest)() = nullptr;

CSectorVisibility* g_alt = nullptr;
int g_altNumber = 0;
uint32_t g_altStamp = 0;
int g_worldChange = 0;

const CBox3D kFullScreen{V3D(-1, -1, 0), V3D(1, 1, 1)};

// Gives null for a null node and for a node of another type, which lets callers pass a failed
// look-up straight in.
CPortal* PortalOf(CNodo3D* node) {
    return node && node->GetObjectType() == OBJ3D_PORTAL ? static_cast<CPortal*>(node->object) : nullptr;
}

// Compares node addresses, not names: two sector nodes with the same name get a record each, and
// FindSectorByName then finds the earlier one.
CSector* FindRecordOfNode(CSectorTable& t, const CNodo3D* node) {
    for (int i = 0; i < t.count; ++i)
        if (t.sectors[i]->node == node)
            return t.sectors[i];
    return nullptr;
}

// Adds a record for a sector node not yet in the table; false once the table is full.
bool AddSectorNode(CSectorTable& t, CNodo3D* node) {
    // A portal side without a node, or a node already recorded, counts as success, since only a
    // full table may stop the build.
    if (!node || FindRecordOfNode(t, node))
        return true;
    if (t.count >= kMaxSectors) {
        DebugPrintf("WARNING : Sectors: more than %d sectors, '%s' left out\n", kMaxSectors,
                    node->GetName() ? node->GetName() : "");
        return false;
    }
    CSector* s = new CSector;
    s->index = t.count;
    node->AddRef();
    s->node = node;
    // The marks are parts of the node's name and can be combined: "hall(+sky_sector)(+out_sector)"
    // sets sky and out and adds one to each of those two counters.
    const char* name = node->GetName() ? node->GetName() : "";
    s->end = std::strstr(name, "(+end_sector)") != nullptr;
    s->sky = std::strstr(name, "(+sky_sector)") != nullptr;
    s->out = std::strstr(name, "(+out_sector)") != nullptr;
    t.endCount += s->end;
    t.skyCount += s->sky;
    t.outCount += s->out;
    t.sectors[t.count++] = s;
    return true;
}

void AddPortalToSector(CSector* s, CNodo3D* portal, CSector* neighbour) {
    if (s->portalCount >= kMaxSectorPortals) {
        DebugPrintf("WARNING : Sectors: sector '%s' has more than %d portals, '%s' left out\n", s->GetName(),
                    kMaxSectorPortals, portal->GetName() ? portal->GetName() : "");
        return;
    }
    portal->AddRef();
    // Portal and neighbour share one slot number, and FollowPortals relies on that pairing. The
    // neighbour is null when the other side has no record; FollowPortals passes over such a
    // portal.
    s->portals[s->portalCount] = portal;
    s->neighbours[s->portalCount] = neighbour;
    ++s->portalCount;
}

bool ValidSector(int i) {
    return i >= 0 && i < g_current->count;
}

const char* VectorText(const V3D& v, char* out, size_t size) {
    std::snprintf(out, size, "%.*f %.*f %.*f", 6, double(v.x), 6, double(v.y), 6, double(v.z));
    return out;
}

// Follows the move one portal at a time: it finds a portal of sector s that the segment cuts,
// steps just past the cut and calls itself from the neighbour for the rest. A number outside the
// table, such as -1, comes back unchanged. So does s when the move has no length, which also keeps
// Normalized away from a zero vector.
int FollowPortals(int s, const V3D& from, const V3D& to, bool checkSide, int depth) {
    if (from.x == to.x && from.y == to.y && from.z == to.z)
        return s;
    CSectorTable& t = *g_current;
    // Depth starts at 0 and grows by one per portal, so a move that circles through portals ends
    // after at most count + 1 crossings.
    if (s < 0 || s >= t.count || depth > t.count)
        return s;
    CSector* sector = t.sectors[s];
    for (int i = 0; i < sector->portalCount; ++i) {
        CPortal* p = sector->GetPortal(i);
        V3D h;
        if (!p || !p->IntersectSegment(from, to, &h))
            continue;
        if (checkSide) {
            // The sign turns the test round for the portal's second side: seen from sectorNodeA a
            // start with a negative distance is passed over, seen from the other node one with a
            // positive distance.
            const float sign = p->sectorNodeA == sector->node ? -1.0f : 1.0f;
            if (sign * p->SignedDistance(from) > 0)
                continue;
        }
        CSector* n = sector->neighbours[i];
        if (!n)
            continue;
        const V3D d = (to - from).Normalized();
        // The next segment has to start beyond this portal, or the neighbour would find the same
        // portal cut again. The step grows with the move: for a length of 1000 it is 0.008.
        float step = (to - from).Length() * 0.000008f;
        V3D q = h + d * step;
        int doublings = 0;
        // While the rest of the move still cuts this portal, the step doubles and is added on.
        // After ten doublings the point is 2047 first steps past the cut, about 1.6 percent of the
        // move, and the neighbour is taken as the answer.
        while (p->IntersectSegment(q, to, nullptr) && doublings < 10) {
            step *= 2;
            q = q + d * step;
            ++doublings;
            char a[96], b[96], c[96], e[96];
            DebugPrintf("WARN: Portal_calc_corte: c=%f v1=%s v2=%s d=%s p=%s n=%s\n", double(step),
                        VectorText(from, a, sizeof(a)), VectorText(to, b, sizeof(b)), VectorText(d, c, sizeof(c)),
                        VectorText(q, e, sizeof(e)),
                        sector->portals[i]->GetName() ? sector->portals[i]->GetName() : "");
        }
        // With less than two steps left to the target there is no room to look for another portal.
        if (doublings >= 10 || (q - to).LengthSq() < 4 * step * step)
            return n->index;
        return FollowPortals(n->index, q, to, checkSide, depth + 1);
    }
    return s;
}

} // namespace

SectorVars& GetSectorVars() {
    static SectorVars v;
    return v;
}

cIGvar R_ShowPortals("R_ShowPortals", &GetSectorVars().R_ShowPortals, 0, "Show portals (0/1/2/3)");

CSectorTable* GetLevelSectorTable() {
    return &g_levelTable;
}

CSectorTable* GetMenuSectorTable() {
    return &g_menuTable;
}

CSectorTable* GetCurrentSectorTable() {
    return g_current;
}

void SetCurrentSectorTable(CSectorTable* table) {
    g_current = table ? table : &g_levelTable;
}

// Table ---------------------------------------------------------------------

void BuildSectorTable(CEscena* scene) {
    CSectorTable& t = *g_current;
    FreeSectorTable();
    t.skyView = sSkyView();
    t.track = CSectorTrack();
    t.main.Clear();
    t.skyCount = t.endCount = t.outCount = 0;
    if (scene) {
        bool full = false;
        for (CNodo3D* n = scene->first; n && !full; n = n->next) {
            CPortal* p = PortalOf(n);
            if (!p)
                continue;
            p->ResolveSectors();
            full = !AddSectorNode(t, p->sectorNodeA) || !AddSectorNode(t, p->sectorNodeB);
        }
        // Portals are linked in a second pass because a neighbour can be looked up only once the
        // records exist. A portal with the same node on both sides joins nothing. If one side was
        // left out of the table, the other still gets the portal, with a null neighbour.
        for (CNodo3D* n = scene->first; n; n = n->next) {
            CPortal* p = PortalOf(n);
            if (!p || p->sectorNodeA == p->sectorNodeB)
                continue;
            CSector* a = FindRecordOfNode(t, p->sectorNodeA);
            CSector* b = FindRecordOfNode(t, p->sectorNodeB);
            if (a)
                AddPortalToSector(a, n, b);
            if (b)
                AddPortalToSector(b, n, a);
        }
    }
    DebugPrintf("Sectors: %d\n", t.count);
    DebugPrintf("SkySectors: %d, EndSectors: %d, OutSectors: %d\n", t.skyCount, t.endCount, t.outCount);
}

void FreeSectorTable() {
    CSectorTable& t = *g_current;
    for (int i = 0; i < t.count; ++i) {
        delete t.sectors[i];
        t.sectors[i] = nullptr;
    }
    t.count = 0;
}

int GetSectorCount() {
    return g_current->count;
}

CSector* GetSectorRecord(int i) {
    return ValidSector(i) ? g_current->sectors[i] : nullptr;
}

const char* GetSectorName(int i) {
    if (i == -1)
        return "_unasigned_";
    return ValidSector(i) ? g_current->sectors[i]->GetName() : "";
}

void CopySectorName(int i, char* buffer, int size) {
    if (buffer && size > 0)
        std::snprintf(buffer, size_t(size), "%s", GetSectorName(i));
}

bool IsEndSector(int i) {
    return ValidSector(i) && g_current->sectors[i]->end;
}

bool IsSkySector(int i) {
    return ValidSector(i) && g_current->sectors[i]->sky;
}

bool IsOutSector(int i) {
    return ValidSector(i) && g_current->sectors[i]->out;
}

int FindSectorByName(const char* name) {
    if (!name)
        return -1;
    CSectorTable& t = *g_current;
    for (int i = 0; i < t.count; ++i)
        if (std::strcmp(t.sectors[i]->GetName(), name) == 0)
            return t.sectors[i]->index;
    return -1;
}

int FindSectorOfNode(const CNodo3D* node) {
    for (const CNodo3D* n = node; n; n = n->parent)
        if (n->GetName())
            if (int s = FindSectorByName(n->GetName()); s >= 0)
                return s;
    return -1;
}

// Points and moves -------------------------------------------------------------

void SetSectorFloorQuery(SectorFloorQuery query) {
    g_floorQuery = query;
}

void SetEnchantedForestQuery(bool (*query)()) {
    g_enchantedForest = query;
}

bool FindSectorAtPoint(const V3D& p, int* out) {
    float floor = 0;
    int sector = -1;
    if (!g_floorQuery || !g_floorQuery(p.x, p.z, p.y, &floor, &sector))
        return false;
    // The query's sector holds at the floor, not at the point. Following the portals straight up
    // from the floor gives a point above a horizontal portal the sector over it, not the floor's.
    if (sector != -1)
        sector = FollowPortals(sector, V3D(p.x, floor, p.z), p, false, 0);
    // This level has one floor that the portals reach from the wrong side.
    if (sector == 8 && g_enchantedForest && g_enchantedForest() && p.x > 40840 && p.x < 44430 && p.y > -4500 &&
        p.y < -3800 && p.z > 5932 && p.z < 9130)
        sector = 9;
    if (out)
        *out = sector;
    return true;
}

int GetSectorAt(const V3D& p) {
    int s = -2;
    return FindSectorAtPoint(p, &s) ? s : -2;
}

int Portal_calc_corte(int s, const V3D& from, const V3D& to, bool checkSide) {
    return FollowPortals(s, from, to, checkSide, 0);
}

int GetCameraSector() {
    return g_current->track.sector;
}

void CSectorTrack::Update(const V3D& p) {
    // FindSectorAtPoint leaves its output alone when it finds no floor, so -2 remains in that
    // case, while -1 means a floor without a sector.
    lookedUp = -2;
    FindSectorAtPoint(p, &lookedUp);
    if (lookedUp >= 0) {
        sector = lookedUp;
    } else if (sector >= 0) {
        // A track that last stood on a floor of no sector keeps -1: there is
        // no sector to follow portals from.
        sector = Portal_calc_corte(sector, position, p, false);
        ++fallbackCount;
    }
    // Stored last, since the portal search above needs the previous position as the start of the
    // move.
    position = p;
}

// Visibility -------------------------------------------------------------------

void UpdateSectorVisibility() {
    CSectorTable& t = *g_current;
    if (SV.R_UsePortals == 2 || t.count == 0)
        return;
    t.track.Update(GetCameraPosition());
    float nearPlane = 1.0f, farPlane = 1000.0f;
    GetNearFar(&nearPlane, &farPlane);
    // The constant factors come to 0.00390625 * 128 = 0.5, so a near plane of 2 with R_PortalDist
    // at 1 gives a distance of 1.
    t.main.nearDistance = nearPlane * 0.00390625f * GetFrontEndVars().R_PortalDist * 128.0f;
    t.main.debug = SV.R_ShowPortals > 0;
    // Needs the position and sector that track.Update has just set; the sky view is then taken
    // from the set computed here, so these steps keep their order.
    t.main.Compute(t.track.position, t.track.sector, false);
    t.main.ComputeSkyView(&t.skyView);
}

bool IsSectorVisible(int i) {
    const CSectorVisibility& v = g_alt ? *g_alt : g_current->main;
    return v.IsVisible(i);
}

const sSectorVisEntry* GetSectorVisEntry(int i) {
    if (i < 0 || i >= kMaxSectors)
        return nullptr;
    const CSectorVisibility& v = g_alt ? *g_alt : g_current->main;
    return &v.entries[i];
}

// The set is pointed to, not copied, so it must stay alive until another set or null replaces it.
void SetAltSectorVisibility(CSectorVisibility* set, int number) {
    g_alt = set;
    g_altNumber = set ? number : 0;
    ++g_altStamp;
}

CSectorVisibility* GetAltSectorVisibility() {
    return g_alt;
}

int AltSectorVisibilitySet() {
    return g_alt ? g_altNumber : 0;
}

uint32_t AltSectorVisibilityBit() {
    const int n = AltSectorVisibilitySet();
    // Set 1 gets bit 0 and set 32 gets bit 31. Number 0 and numbers above 32 give 0, which also
    // keeps the shift within 32 bits.
    return n > 0 && n <= 32 ? 1u << (n - 1) : 0u;
}

uint32_t AltSectorVisibilityStamp() {
    return g_altStamp;
}

void SetSectorVisible(int i, bool on) {
    if (i < 0 || i >= kMaxSectors)
        return;
    CSectorVisibility& v = g_current->main;
    v.visible[i] = on;
    v.entries[i] = {i, kFullScreen, on ? 1 : 0};
    v.listCount = 0;
}

bool GetSectorVisible(int i, bool* on) {
    if (i < 0 || i >= kMaxSectors)
        return false;
    if (on)
        *on = g_current->main.visible[i] != 0;
    return true;
}

namespace {

M4D g_unclippedProjection;
bool g_clipped = false;

// While a clip is active the cache holds the narrowed matrix, so the saved full one is returned
// instead. Otherwise a second clip would narrow the projection of the first once more.
M4D CurrentProjection(CRenderStateCache* cache) {
    if (CameraMatricesSet())
        return GetProjectionMatrix();
    return g_clipped ? g_unclippedProjection : cache->Transform(RT_PROJECTION);
}

} // namespace

bool SetPortalClipViewport(const sSkyView* view) {
    if (!SV.R_PortalClip)
        return true;
    CRenderStateCache* cache = g_pRenderStateCache;
    const int W = int(CurrentViewport.width), H = int(CurrentViewport.height);
    D3DVIEWPORT9 vp;
    vp.MinZ = 0;
    vp.MaxZ = 1;
    if (!view) {
        if (cache) {
            cache->SetTransform(RT_PROJECTION, CurrentProjection(cache));
            vp.X = vp.Y = 0;
            vp.Width = uint32_t(W);
            vp.Height = uint32_t(H);
            cache->SetViewport(vp);
        }
        // Cleared only after the projection is put back, because CurrentProjection reads the flag.
        g_clipped = false;
        return true;
    }
    const int b = SV.R_PortalBand;
    auto clamp = [](int v, int hi) { return v < 0 ? 0 : (v > hi ? hi : v); };
    const CBox3D& box = view->box;
    // The box runs from -1 to 1 with y upwards, pixels run from 0 with y downwards, so min.y gives
    // the bottom edge. With W = 800 and no band, x from 0 to 0.5 gives left 400 and right 601; the
    // extra pixel covers the fraction that int() cuts off.
    int left = clamp(int((box.min.x + 1) * float(W) / 2) - b, W);
    int bottom = clamp(int((1 - box.min.y) * float(H) / 2) + b + 1, H);
    int right = clamp(int((box.max.x + 1) * float(W) / 2) + b + 1, W);
    int top = clamp(int((1 - box.max.y) * float(H) / 2) - b, H);
    if (right - left <= 0 || bottom - top <= 0)
        return false;
    if (!cache)
        return true;
    const M4D projection = CurrentProjection(cache);
    g_unclippedProjection = projection;
    g_clipped = true;
    vp.X = uint32_t(left);
    vp.Y = uint32_t(top);
    vp.Width = uint32_t(right - left);
    vp.Height = uint32_t(bottom - top);
    cache->SetViewport(vp);
    const float l = float(left) / float(W) - 0.5f, r = float(right) / float(W) - 0.5f;
    const float tp = -(float(top) / float(H) - 0.5f), bm = -(float(bottom) / float(H) - 0.5f);
    M4D p = projection;
    // Enlarges and shifts the image so that the smaller viewport shows the same part of the scene
    // at the same place. With left 400 and right 800 of 800, l = 0 and r = 0.5: m[0] doubles and
    // m[8] becomes -1. The old m[8] and m[9] are replaced, so a centred projection is expected.
    p.m[0] /= (r - l);
    p.m[5] /= (tp - bm);
    p.m[8] = (r + l) / (l - r);
    p.m[9] = (tp + bm) / (bm - tp);
    cache->SetTransform(RT_PROJECTION, p);
    return true;
}

int GetWorldChangeCounter() {
    return g_worldChange;
}

void AdvanceWorldChangeCounter() {
    ++g_worldChange;
}

void DrawSectorDebugLine() {
    if (GetEngineAppVars().R_ShowInfo != 3)
        return;
    const CSectorTable& t = *g_current;
    TextPrintfAt(10, 96, "sector: %d %d %d %d", t.track.sector, t.main.listCount, t.skyView.count,
                 t.track.fallbackCount);
}

// The level's portals ----------------------------------------------------------

namespace {

CEscena* LevelScene() {
    CMundo* w = GetWorld3D();
    return w ? w->levelScene : nullptr;
}

} // namespace

// A name takes precedence over the number, which counts only when name is null. Only portal nodes
// advance the count. When nothing matches, index receives the number of portals in the level.
CNodo3D* FindWorldPortal(const char* name, int number, int* index) {
    int i = 0;
    CEscena* scene = LevelScene();
    for (CNodo3D* n = scene ? scene->first : nullptr; n; n = n->next) {
        if (!PortalOf(n))
            continue;
        const bool match = name ? (n->GetName() && std::strcmp(n->GetName(), name) == 0) : i == number;
        if (match) {
            if (index)
                *index = i;
            return n;
        }
        ++i;
    }
    if (index)
        *index = i;
    return nullptr;
}

CNodo3D* GetWorldPortal(int number) {
    return number >= 0 ? FindWorldPortal(nullptr, number, nullptr) : nullptr;
}

int GetWorldPortalCount() {
    int count = 0;
    // No portal has number -1, so the walk reaches the end and leaves the total in count.
    FindWorldPortal(nullptr, -1, &count);
    return count;
}

int GetWorldPortalIndex(const char* name) {
    int i = -1;
    // A miss writes the portal count into i, so i is returned only after a hit.
    return name && FindWorldPortal(name, -1, &i) ? i : -1;
}

bool GetWorldPortalName(int number, char* buffer, int size) {
    CNodo3D* n = GetWorldPortal(number);
    if (!n || !buffer || size <= 0)
        return false;
    std::snprintf(buffer, size_t(size), "%s", n->GetName() ? n->GetName() : "");
    return true;
}

bool GetWorldPortalEnabled(int number, bool* enabled) {
    CPortal* p = PortalOf(GetWorldPortal(number));
    if (!p)
        return false;
    if (enabled)
        *enabled = p->open != 0;
    return true;
}

bool SetWorldPortalEnabled(int number, bool enabled) {
    CPortal* p = PortalOf(GetWorldPortal(number));
    if (!p)
        return false;
    p->open = enabled ? 1 : 0;
    return true;
}

int GetPortalCount() {
    return GetWorldPortalCount();
}

bool GetPortalName(int number, char* buffer, int size) {
    return GetWorldPortalName(number, buffer, size);
}

bool SetPortalOpen(int number, bool open) {
    return SetWorldPortalEnabled(number, open);
}

bool GetWorldPortalShape(int number, V3D* size, M4D* matrix) {
    CNodo3D* n = GetWorldPortal(number);
    CPortal* p = PortalOf(n);
    if (!p)
        return false;
    // Width goes on x and height on z with y at zero: the size is in the node's own axes, and the
    // world matrix places it.
    if (size)
        *size = V3D(p->width, 0, p->height);
    if (matrix)
        *matrix = n->world;
    return true;
}

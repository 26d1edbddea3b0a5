// Sector records and the portal walk that fills a visibility set.
//
// The walk enters a sector once per path: a sector on the current path is
// not entered again, but every path that reaches a sector merges its screen
// box into the sector's entry. The depth is bounded by the sector count.
#include "Engine3d/Engine/Sector.h"

#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/Portal.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Engine/TextOutput.h"

#include <cstring>

namespace {

// Gives up one counted reference and deletes the node when none is left; null is ignored.
void DropReference(CNodo3D* node) {
    if (node && node->DecRef() <= 0)
        delete node;
}

const CBox3D kFullScreen{V3D(-1, -1, 0), V3D(1, 1, 1)};

} // namespace

// Only overwrites the fields and drops no reference, so a record that holds nodes needs Release
// first. The constructor relies on it because the fields have no initialisers.
void CSector::Clear() {
    index = -1;
    walkFlag = 0;
    node = nullptr;
    for (int i = 0; i < kMaxSectorPortals; ++i) {
        portals[i] = nullptr;
        neighbours[i] = nullptr;
    }
    portalCount = 0;
    end = sky = out = 0;
}

void CSector::Release() {
    DropReference(node);
    node = nullptr;
    // The clamp keeps a bad count from running past the arrays. Neighbours are plain pointers, so
    // they are forgotten without a DecRef.
    const int n = portalCount < 0 ? 0 : (portalCount > kMaxSectorPortals ? kMaxSectorPortals : portalCount);
    for (int i = 0; i < n; ++i) {
        DropReference(portals[i]);
        portals[i] = nullptr;
        neighbours[i] = nullptr;
    }
}

const char* CSector::GetName() const {
    return node && node->GetName() ? node->GetName() : "";
}

// Null for an index out of range, an empty slot or a node whose object is not a portal; the walks
// skip such slots.
CPortal* CSector::GetPortal(int i) const {
    if (i < 0 || i >= portalCount || !portals[i] || portals[i]->GetObjectType() != OBJ3D_PORTAL)
        return nullptr;
    return static_cast<CPortal*>(portals[i]->object);
}

void CSectorVisibility::Clear() {
    startSector = -1;
    viewpoint = V3D();
    nearDistance = 0;
    defaultVisible = 0;
    debug = 0;
    std::memset(visible, 0, sizeof(visible));
    for (int i = 0; i < kVisibilitySectors; ++i)
        entries[i] = {i, kFullScreen, 0};
    std::memset(list, 0, sizeof(list));
    listCount = 0;
}

// Covers all 128 slots whatever the table's count, so when switched on the list can name indices
// that have no sector in the level.
void CSectorVisibility::SetAll(bool on) {
    for (int i = 0; i < kVisibilitySectors; ++i) {
        visible[i] = on ? 1 : 0;
        entries[i] = {i, kFullScreen, on ? 1 : 0};
        list[i] = uint16_t(i);
    }
    listCount = on ? kVisibilitySectors : 0;
}

// With an empty table the set keeps its earlier contents. nearDistance is not set here: Walk uses
// what the caller stored, or 0 after Clear.
void CSectorVisibility::Compute(const V3D& v, int s, bool defaultOn) {
    CSectorTable& t = *GetCurrentSectorTable();
    if (t.count == 0)
        return;
    startSector = s;
    viewpoint = v;
    defaultVisible = defaultOn;
    if (GetSectorVars().R_UsePortals == 0) {
        SetAll(true);
        return;
    }
    if (s < 0 || s >= t.count) {
        SetAll(defaultOn);
        return;
    }
    // The entries are not wiped: Walk overwrites an entry on the first visit, so after a walk an
    // entry is current only where its visible byte is set.
    std::memset(visible, 0, sizeof(visible));
    listCount = 0;
    Walk(t.sectors[s], kFullScreen, 0);
    // Scanning the bytes by index gives the increasing order of the list, whatever order the walk
    // took.
    for (int i = 0; i < kVisibilitySectors; ++i)
        if (visible[i])
            list[listCount++] = uint16_t(i);
    if (GetSectorVars().R_ShowPortals == 3) {
        TextPrintfAt(300, 20, "zonas: %d", listCount);
        for (int i = 0; i < listCount; ++i) {
            const sSectorVisEntry& e = entries[list[i]];
            TextPrintfAt(300, 34 + 14 * i, "  %d: %d %d   %.3f %.3f %.3f   %.3f %.3f %.3f", i, e.index, e.count,
                         double(e.box.min.x), double(e.box.min.y), double(e.box.min.z), double(e.box.max.x),
                         double(e.box.max.y), double(e.box.max.z));
        }
    }
}

// Depth-first step: records the sector with the box it is seen through, then enters each neighbour
// with that box narrowed by the portal between them. walkFlag lives in the shared sector record,
// so it must be 0 everywhere before a walk starts.
void CSectorVisibility::Walk(CSector* s, const CBox3D& box, int depth) {
    const int count = GetCurrentSectorTable()->count;
    if (!s || s->index < 0 || s->index >= kVisibilitySectors || depth > count)
        return;
    s->walkFlag = 1;
    sSectorVisEntry& e = entries[s->index];
    if (visible[s->index]) {
        e.box.Merge(box);
        ++e.count;
    } else {
        visible[s->index] = 1;
        e = {s->index, box, 1};
    }
    const FrontEndVars& f = GetFrontEndVars();
    for (int i = 0; i < s->portalCount; ++i) {
        CPortal* p = s->GetPortal(i);
        CSector* n = s->neighbours[i];
        if (!p || !n || !p->open || n->walkFlag)
            continue;
        // With R_PortalEnd set, an end sector leads only to other end sectors.
        if (s->end && !n->end && f.R_PortalEnd)
            continue;
        if (f.R_PortalNorm) {
            // Drops portals seen from the wrong side, with a quarter of nearDistance as tolerance.
            // Leaving from the sectorNodeA side with nearDistance 0.4, a signed distance of -0.2
            // gives 0.2 > 0.1 and is skipped, while -0.05 passes.
            const float sign = p->sectorNodeA != s->node ? 1.0f : -1.0f;
            if (sign * p->SignedDistance(viewpoint) > nearDistance * 0.25f)
                continue;
        }
        CBox3D next = box;
        // Nearer than nearDistance the portal is not projected, and the neighbour inherits the
        // current box whole.
        if (p->Distance(viewpoint) >= nearDistance) {
            float b[6];
            if (!p->ScreenBounds(b))
                continue;
            CBox3D projected{V3D(b[0], b[1], b[2]), V3D(b[3], b[4], b[5])};
            next.Intersect(projected);
        }
        // An empty overlap ends the path: a box ending at x 0.2 against a portal starting at 0.5
        // has width -0.3.
        if (next.max.x - next.min.x > 0 && next.max.y - next.min.y > 0) {
            if (debug)
                p->debugState = 2;
            Walk(n, next, depth + 1);
        }
    }
    // Lets other paths enter this sector again; the early return above comes before the flag is
    // set, so the two stay paired.
    s->walkFlag = 0;
}

// Without sky sectors in the table the view is left as the caller had it. Otherwise the box starts
// inverted so that the first merge sets it, and count 0 means no sky sector is visible and the box
// is still inverted.
void CSectorVisibility::ComputeSkyView(sSkyView* view) const {
    CSectorTable& t = *GetCurrentSectorTable();
    if (!view || t.skyCount == 0)
        return;
    view->count = 0;
    view->sector = -1;
    view->box = CBox3D{V3D(1, 1, 1), V3D(-1, -1, 0)};
    for (int i = 0; i < t.count; ++i) {
        if (!t.sectors[i]->sky || !visible[i])
            continue;
        view->box.Merge(entries[i].box);
        ++view->count;
    }
}

// Cached sector records: the look-up, the list of sectors a sphere reaches
// through portals and the screen-box tests against the visible sectors.
//
// A bound that reaches behind the camera cannot be projected; it is taken as
// covering the whole screen, so such an object is never wrongly culled.
#include "Engine3d/Engine/SectorPos.h"

#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/FrontEndGeometry.h"
#include "Engine3d/Engine/MatrixOps.h"
#include "Engine3d/Engine/Portal.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Engine/TextOutput.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/Screen2D.h"
#include "Main/Debug/DebugOutput.h"

#include <cmath>
#include <cstdio>

namespace {

bool (*g_layerQuery)(int, int) = nullptr;

// Clip-space box of the points; false when every point is behind the eye.
bool ProjectPointsToScreenBox(const V3D* points, int n, CBox3D* out) {
    // Points are row vectors, so the view matrix comes first in the product and the translation
    // sits in elements 12 to 14.
    M4D m;
    MatrixMultiply(&m, GetViewMatrix(), GetProjectionMatrix());
    const float* a = m.m;
    *out = CBox3D{V3D(1, 1, 1), V3D(-1, -1, 0)};
    int behind = 0;
    for (int i = 0; i < n; ++i) {
        const V3D& p = points[i];
        const float x = p.x * a[0] + p.y * a[4] + p.z * a[8] + a[12];
        const float y = p.x * a[1] + p.y * a[5] + p.z * a[9] + a[13];
        const float z = p.x * a[2] + p.y * a[6] + p.z * a[10] + a[14];
        const float w = p.x * a[3] + p.y * a[7] + p.z * a[11] + a[15];
        // At or behind the eye the division by w would blow up or mirror the point, so it is only
        // counted.
        if (w <= 1e-6f) {
            ++behind;
            continue;
        }
        const V3D c(x / w, y / w, z / w);
        out->min = V3D(std::fmin(out->min.x, c.x), std::fmin(out->min.y, c.y), std::fmin(out->min.z, c.z));
        out->max = V3D(std::fmax(out->max.x, c.x), std::fmax(out->max.y, c.y), std::fmax(out->max.z, c.z));
    }
    // Also true for n = 0, so an empty point set gives false.
    if (behind == n)
        return false;
    if (behind > 0)
        *out = CBox3D{V3D(-1, -1, 0), V3D(1, 1, 1)};
    return true;
}

void DrawClipBox(const CBox3D& box, uint32_t colour) {
    TextRect r;
    ClipBoxToClient(&r, ClipBox{box.min.x, box.min.y, box.max.x, box.max.y});
    GdiFrameRect(r.left, r.top, r.right - r.left, r.bottom - r.top, colour);
}

} // namespace

void SetSectorLayerEnabledQuery(bool (*query)(int sector, int layer)) {
    g_layerQuery = query;
}

// True when the cached sector may not be used: nothing looked up yet, R_PortalPos off, or a
// position that differs at all, as the comparison is exact. A changed world at the same position
// is the one case that is logged. Nothing is modified here; Update does that.
bool CSectorPos::check_update_sector(const V3D& p) {
    if (!(flags & POS_VALID) || !GetFrontEndVars().R_PortalPos || p != position)
        return true;
    if (worldChange == GetWorldChangeCounter())
        return false;
    DebugPrintf("CSectorPos::check_update_sector [CountWorldChanged!=WorldChanged] (%.02f,%.02f,%.02f) "
                "(%.02f,%.02f,%.02f) (%d)\n",
                double(position.x), double(position.y), double(position.z), double(p.x), double(p.y), double(p.z),
                sector);
    return true;
}

bool CSectorPos::Update(const V3D& p) {
    if (!check_update_sector(p)) {
        flags |= POS_UNCHANGED;
        return false;
    }
    // A new look-up also marks the list stale, so UpdateList rebuilds it even if the sphere is the
    // same.
    flags = (flags & ~POS_UNCHANGED) | POS_VALID | LIST_STALE;
    // Stands as the answer unless the look-up writes another sector.
    sector = -2;
    position = p;
    FindSectorAtPoint(p, &sector);
    worldChange = GetWorldChangeCounter();
    frame = int32_t(GlobalFrameCounter());
    return true;
}

// Looks up the sector at p, then collects the sectors that the sphere reaches from there. The list
// is both result and queue: k follows while new neighbours are appended, which makes the search
// breadth-first. A sphere that moves or changes radius rebuilds the list even when p has not
// changed.
void CSectorPos::UpdateList(const V3D& p, const V3D& centre, float radius) {
    Update(p);
    if (!(flags & LIST_STALE) && centre == listCentre && radius == listRadius)
        return;
    listCentre = centre;
    listRadius = radius;
    flags &= ~LIST_STALE;
    listCount = 0;
    // No sector leaves an empty list that is no longer stale; the visibility tests check the
    // sector before they use the list.
    if (sector < 0)
        return;
    CSector* own = GetSectorRecord(sector);
    if (!own)
        return;
    list[listCount++] = uint8_t(sector);
    // walkFlag marks sectors already listed, so loops of portals add no duplicates.
    // CSectorVisibility::Walk uses the same flag, so the two must not run interleaved.
    own->walkFlag = 1;
    bool full = false;
    for (int k = 0; k < listCount && !full; ++k) {
        CSector* s = GetSectorRecord(list[k]);
        for (int i = 0; s && i < s->portalCount; ++i) {
            CSector* n = s->neighbours[i];
            CPortal* portal = s->GetPortal(i);
            if (!n || n->walkFlag || !portal)
                continue;
            // When all 16 places are taken, the search stops at the next unlisted neighbour, even
            // one out of reach, and the list stays partial.
            if (listCount >= kSectorPosListSize) {
                full = true;
                break;
            }
            // Measured from the sphere's centre for portals of farther sectors too, not along the
            // path. With radius 5 a portal at 4.5 is crossed and one at exactly 5 is not.
            if (portal->Distance(centre) < radius) {
                list[listCount++] = uint8_t(n->index);
                n->walkFlag = 1;
            }
        }
    }
    // The flags must return to 0, or the next list or portal walk would skip these sectors.
    for (int k = 0; k < listCount; ++k)
        if (CSector* s = GetSectorRecord(list[k]))
            s->walkFlag = 0;
}

bool CSectorPos::ListContains(int s) const {
    for (int i = 0; i < listCount; ++i)
        if (list[i] == s)
            return true;
    return false;
}

bool CSectorPos::IsOwnSectorVisible() const {
    return sector < 0 || IsSectorVisible(sector);
}

// Merges the screen boxes of the listed sectors that are visible. With none it returns false and
// leaves an inverted box in out, which may be null.
bool CSectorPos::GetVisibleBox(CBox3D* out) const {
    CBox3D box{V3D(1, 1, 1), V3D(-1, -1, 0)};
    int count = 0;
    for (int i = 0; i < listCount; ++i) {
        if (!IsSectorVisible(list[i]))
            continue;
        box.Merge(GetSectorVisEntry(list[i])->box);
        ++count;
    }
    if (out)
        *out = box;
    return count > 0;
}

// Answers from the cache without refreshing it: a stale sector or list counts as visible, so the
// caller may draw too much but does not lose an object.
bool CSectorPos::IsVisible(const V3D& p) {
    if (check_update_sector(p) || (flags & LIST_STALE) || sector < 0)
        return true;
    for (int i = 0; i < listCount; ++i)
        if (IsSectorVisible(list[i]))
            return true;
    return false;
}

bool CSectorPos::IsBaseLayerEnabled(const V3D& p) {
    Update(p);
    if (sector == -2 || sector < 0)
        return true;
    return !g_layerQuery || g_layerQuery(sector, 0);
}

// Needs a list just brought up to date by UpdateList. No visible listed sector means hidden; with
// R_PortalExt 0 one visible sector is enough, otherwise the projected corners must also overlap
// the merged box. Value 2 draws the outcome as well: the overlap when seen, the whole box when
// not.
bool CSectorPos::ScreenTest(const V3D corners[8], bool sphere) {
    CBox3D visibleBox;
    if (!GetVisibleBox(&visibleBox))
        return false;
    const int ext = GetFrontEndVars().R_PortalExt;
    if (ext == 0)
        return true;
    CBox3D box;
    bool seen = false;
    if (ProjectPointsToScreenBox(corners, 8, &box)) {
        CBox3D both = box;
        both.Intersect(visibleBox);
        seen = both.max.x - both.min.x > 0 && both.max.y - both.min.y > 0;
        if (ext == 2) {
            uint32_t colour = seen ? (sphere ? 0x00FF00u : 0xFFFF00u) : 0x800000u;
            if (AltSectorVisibilitySet() > 0)
                colour = 0x808080u;
            DrawClipBox(seen ? both : box, colour);
        }
    }
    return seen;
}

// p decides the sector, q and r the reach and the screen test. The sphere is replaced by the cube
// around it aligned with the camera axes, which can only enlarge the tested area.
bool CSectorPos::IsSphereVisible(const V3D& p, const V3D& q, float r) {
    UpdateList(p, q, r);
    if (sector < 0)
        return true;
    const M4D& cam = GetCameraMatrix();
    const V3D right = V3D(cam.m[0], cam.m[1], cam.m[2]) * r;
    const V3D up = V3D(cam.m[4], cam.m[5], cam.m[6]) * r;
    const V3D ahead = V3D(cam.m[8], cam.m[9], cam.m[10]) * r;
    V3D corners[8];
    // Bits 0, 1 and 2 of i choose the side along right, up and ahead: i = 5 gives +right, -up,
    // +ahead.
    for (int i = 0; i < 8; ++i)
        corners[i] = q + (i & 1 ? right : -right) + (i & 2 ? up : -up) + (i & 4 ? ahead : -ahead);
    return ScreenTest(corners, true);
}

// An alternative set that defaults to visible settles the answer before the cache is touched.
bool CSectorPos::IsSphereVisibleOrAlt(const V3D& p, const V3D& q, float r) {
    if (CSectorVisibility* alt = GetAltSectorVisibility())
        if (alt->defaultVisible)
            return true;
    return IsSphereVisible(p, q, r);
}

// e holds full side lengths around the matrix origin. The reach is half the diagonal: sides 2, 4,
// 4 have length 6 and give radius 3.
bool CSectorPos::IsBoxVisible(const V3D& p, const V3D& e, const M4D& m) {
    UpdateList(p, m.GetTranslation(), e.Length() * 0.5f);
    if (sector < 0)
        return true;
    V3D corners[8];
    for (int i = 0; i < 8; ++i) {
        const V3D local((i & 1 ? 0.5f : -0.5f) * e.x, (i & 2 ? 0.5f : -0.5f) * e.y, (i & 4 ? 0.5f : -0.5f) * e.z);
        TransformCoord(&corners[i], local, m);
    }
    return ScreenTest(corners, false);
}

// IsBoxVisible expects a box centred on the matrix origin, so the centre is moved into the
// translation. A box from 0 to 2 on each axis, with an unrotated matrix at (10, 0, 0), is placed
// at (11, 1, 1) and still spans x 10 to 12.
bool CSectorPos::IsAABBVisible(const V3D& p, const CBox3D& box, const M4D& m) {
    const V3D c = box.GetCenter();
    M4D placed = m;
    V3D rotated;
    TransformNormal(&rotated, c, m);
    const V3D t = m.GetTranslation() + rotated;
    placed.m[12] = t.x;
    placed.m[13] = t.y;
    placed.m[14] = t.z;
    return IsBoxVisible(p, box.Size(), placed);
}

namespace {

// The sector in its colour, then each listed sector, grey when it is out of
// view; numbers below 10 take 10 pixels, the others 18.
void DrawSectorText(int x, int y, const char* format, int sector, bool updated, const uint8_t* list, int count,
                    uint32_t colour) {
    TextColourPrintfAt(x, y, colour, format, sector, updated ? "*" : "");
    // The star adds 6 pixels, so sector 7 just updated moves x by 16; a negative sector takes the
    // wide 18 for its sign.
    x += (sector >= 0 && sector < 10 ? 10 : 18) + (updated ? 6 : 0);
    for (int i = 0; i < count; ++i) {
        const int s = list[i];
        TextColourPrintfAt(x, y, IsSectorVisible(s) ? colour : 0x404040u, "%d ", s);
        x += s >= 0 && s < 10 ? 10 : 18;
    }
}

} // namespace

void CSectorPos::DrawDebug3D(const V3D& point, bool altColour, bool colourSwitch) const {
    float sx = 0, sy = 0;
    if (ProjectToViewport(point, &sx, &sy, true) != 0)
        return;
    if (!(flags & POS_VALID)) {
        TextColourPrintfAt(int(sx), int(sy), 0x808080u, "[-]");
        return;
    }
    const uint32_t colour = sector < 0     ? (altColour ? 0xFF0000u : 0x800080u)
                            : altColour    ? 0x0000FFu
                            : colourSwitch ? 0x008000u
                                           : 0x808080u;
    // The star shows only if the look-up ran this frame and no later Update in the frame found the
    // cache still good.
    DrawSectorText(int(sx), int(sy), "%d%s", sector, frame == int32_t(GlobalFrameCounter()) && !(flags & POS_UNCHANGED),
                   list, listCount, colour);
}

void CSectorPos::DrawDebug2D(int x, int y, bool altColour) const {
    if (!(flags & POS_VALID)) {
        TextColourPrintfAt(x, y, 0x808080u, "[-]");
        return;
    }
    // Having no sector takes precedence, and altColour then picks between the two warning colours.
    const uint32_t colour = sector < 0 ? (altColour ? 0xFF0000u : 0x800080u) : altColour ? 0x0000FFu : 0x808080u;
    DrawSectorText(x, y, "%2d%s", sector, frame == int32_t(GlobalFrameCounter()) && !(flags & POS_UNCHANGED), list,
                   listCount, colour);
}

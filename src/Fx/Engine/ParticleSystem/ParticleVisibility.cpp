/*
 * Decides visibility by running the cheaper answers first: an empty box passes at once, a failed
 * sector test skips the view test, and only a sphere crossing the view edge has its corners
 * projected. The world centre goes into a file-wide variable that the accessor hands out by
 * reference, so each later test of a non-empty box overwrites it.
 */
#include "Fx/Engine/ParticleSystem/ParticleVisibility.h"

#include "Engine3d/Engine/FrontEndGeometry.h"
#include "Engine3d/Engine/SectorPos.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/Passes/LightPasses.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"

#include <cmath>

namespace {

V3D g_lastCentre;

// A one-pixel frame around a clip-space rectangle.
void DrawTestedRect(const ClipRect& r, uint32_t colour) {
    PixelRect p;
    ClipRectToCurrentViewport(&p, r);
    const float x = float(p.left), y = float(p.top);
    const float w = float(p.right - p.left), h = float(p.bottom - p.top);
    // Forces the alpha byte to opaque, so 0xFFFF00 is drawn as 0xFFFFFF00.
    const uint32_t c = 0xFF000000u | colour;
    DrawGradientRect2D(x, y, w, 1, c, c, c);
    DrawGradientRect2D(x, y + h - 1, w, 1, c, c, c);
    DrawGradientRect2D(x, y, 1, h, c, c, c);
    DrawGradientRect2D(x + w - 1, y, 1, h, c, c, c);
}

} // namespace

const V3D& ParticleLastTestedCentre() {
    return g_lastCentre;
}

bool IsParticleBoxVisible(const M4D* matrix, const PS::ParticleBox& box, CSectorPos* locator, bool boundingTest,
                          bool sectorTest, const V3D* sectorPoint) {
    const ParticleVars& v = GetParticleVars();
    const V3D d(box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z);
    const float r = 0.5f * std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The negated comparison also catches a NaN radius. Such boxes count as visible and leave the
    // last tested centre unchanged. A box of 2 by 2 by 1 has a diagonal of 3 and so a radius of
    // 1.5.
    if (!(r > 0.0f))
        return true;
    const bool sectors = sectorTest && v.ps_checksectors != 0 && locator;
    V3D centre((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f, (box.min.z + box.max.z) * 0.5f);
    // The caller's point replaces the box centre for the sector test only; it is in the box's
    // space, as the matrix is applied to it too.
    V3D point = sectors && sectorPoint ? *sectorPoint : centre;
    if (matrix) {
        TransformCoordProjective(&centre, centre, *matrix);
        TransformCoordProjective(&point, point, *matrix);
    }
    g_lastCentre = centre;
    bool visible = true;
    if (sectors) {
        CBox3D b;
        b.Set(box.min, box.max);
        const M4D identity;
        visible = locator->IsVisible(point) && locator->IsAABBVisible(point, b, matrix ? *matrix : identity);
    }
    if (boundingTest && v.ps_checkbounding != 0 && visible) {
        bool inside = false;
        if (!IsSphereInViewEx(centre, r, &inside, 0, nullptr))
            return false;
        // A sphere wholly inside needs no projection, so it gets no debug frame either.
        if (inside)
            return true;
        M4D placement;
        if (matrix)
            placement = *matrix;
        else
            placement.SetTranslation(centre);
        V3D corners[8];
        TransformedBoxCorners(corners, V3D(d.x * 0.5f, d.y * 0.5f, d.z * 0.5f), placement);
        ClipRect rect{};
        const bool projected = ProjectPointsToScreenRect(corners, 8, &rect, nullptr);
        // A rectangle without width or height counts as hidden, as does a failed projection.
        visible = projected && rect.x1 - rect.x0 > 0 && rect.y1 - rect.y0 > 0;
        if (v.ps_checkbounding == 2)
            DrawTestedRect(rect, visible ? 0xFFFF00u : 0x800000u);
    }
    return visible;
}

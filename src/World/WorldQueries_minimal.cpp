// The world's line query against entities.
//
// Minimal until the world queries are built: the segment is marched through
// the collision grid and tested against the bounding box of every hittable
// entity of the mask (none of the character line-test modes, no ignore list,
// no query margin); the nearest entry point wins.
#include "Entities/Entity.h"
#include "World/World.h"

bool cWorld::CheckLineEntities(cEntity* ignore, uint32_t mask, const V3D& start, const V3D& end, V3D* hitPoint,
                               cEntity** hitEntity) {
    *hitEntity = nullptr;
    float best = 1.0f;
    const V3D size = m_grid.GetCellSize();
    for (cEntity* e = m_grid.BeginMarchQuery(start, end, size); e; e = m_grid.NextMarchQueryEntity()) {
        if (e == ignore || !(e->GetCollisionMask() & mask) || !e->IsHittable() || e->IgnoresCollision())
            continue;
        V3D lo, hi;
        if (!e->GetBoundingBox(&lo, &hi))
            continue;
        const V3D centre = (lo + hi) * 0.5f;
        const V3D half = (hi - lo) * 0.5f;
        float t = 1.0f;
        if (SegmentHitsBox(start - centre, end - centre, half, &t) && t < best) {
            best = t;
            *hitEntity = e;
        }
    }
    if (!*hitEntity)
        return false;
    *hitPoint = start + (end - start) * best;
    return true;
}

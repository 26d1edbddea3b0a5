/*
 * Sums the light that reaches one point without drawing anything. AccumulateLightsAtPoint walks
 * either the active-light table or the light nodes of the managed models and hands each enabled
 * light to AddLightAtPoint, which works out an attenuation factor, may zero it with a ray through
 * the map collision, and adds the scaled colour to the caller's array. The sum isn't clamped, so
 * several lights can push a component past 1.
 */
#include "Engine3d/Render/Passes/LightAtPoint.h"

#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Render/MapBuildServices.h"
#include "PhysX/LevelMapCollision.h"
#include "PhysX/Suelo.h"

#include <cmath>

namespace {

bool BothEnabled(const CLuz* l) {
    return (l->enableBits & 3) == 3;
}

// With an intensity of 2 and a scale of 0.45, a channel of 255 adds 0.9.
void AddColour(float colour[4], const sColorIntensity& c, float scale) {
    const float k = c.intensity / 255.0f * scale;
    for (int i = 0; i < 4; ++i)
        colour[i] += float(c.rgba[i]) * k;
}

// Mask 6 leaves out triangles that do not collide and scene-only faces.
constexpr uint32_t kSegmentQueryMask = 6;

// Without a map collision nothing blocks, so lights count as unshadowed.
bool SegmentBlocked(const V3D& from, const V3D& to, bool useSegmentQuery) {
    CSuelo* map = CurrentMapCollision();
    if (!map)
        return false;
    if (useSegmentQuery)
        return map->CheckSegment(from, to, nullptr, 0.0f, nullptr, kSegmentQueryMask);
    return map->CheckSegment(from, to, nullptr, 0.0f, nullptr, 0);
}

} // namespace

void AddLightAtPoint(float colour[4], const CLuz* light, const V3D& point, bool shadowTest, bool useSegmentQuery) {
    if (!light)
        return;
    const V3D lightPos = light->GetWorldPosition();
    const float d = (point - lightPos).Length();
    float m = 1.0f;
    // A sky light's ambient and fixed parts are added before the shadow test, so a point in shadow
    // still gets them; only the direct colour at the end is shadowed.
    if (light->sky) {
        AddColour(colour, light->ambientColour, 1.0f);
        AddColour(colour, light->fixedColour, 0.4f);
    } else {
        if (light->range < d)
            return;
        if (light->boxLight) {
            V3D local;
            // In the box's own space the axis closest to its face decides: half size 4 and local x
            // 3 give 0.25, and a point outside gives a negative factor that becomes 0.
            M4DTransformPoint(&local, point, light->inverseWorld);
            const V3D half = light->boxSize * 0.5f;
            const float h[3] = {half.x, half.y, half.z};
            const float p[3] = {local.x, local.y, local.z};
            m = 1.0f;
            for (int i = 0; i < 3; ++i) {
                // A flat box reaches nothing along its flat side.
                const float f = h[i] > 0.0f ? (h[i] - std::fabs(p[i])) / h[i] : 0.0f;
                m = std::fmin(m, f);
            }
            if (!(m > 0.0f))
                m = 0.0f;
        } else {
            const float start = light->range * light->attStart;
            // With range 10 and attStart 0.5 the fade starts at 5, so distance 8 gives 0.4. When
            // attStart is 1 this branch can't be reached, which keeps the divisor from being 0.
            if (d > start) {
                m = (light->range - d) / (light->range - start);
                if (!(m > 0.0f))
                    m = 0.0f;
            }
        }
    }
    if (shadowTest && m > 0.0f && light->HasShadow()) {
        V3D from, to;
        if (light->ortho) {
            const V3D back = light->GetWorldDirection() * -1.0f;
            // The ray starts 0.2 off the point so the surface it lies on doesn't block it. An
            // ortho light's rays are parallel, so it runs against the light's direction, not
            // towards its position.
            from = point + back * 0.2f;
            to = from + back * d;
        } else {
            const V3D toLight = lightPos - point;
            const float len = toLight.Length();
            from = len > 0.0f ? point + toLight * (0.2f / len) : point;
            to = lightPos;
        }
        if (SegmentBlocked(from, to, useSegmentQuery))
            m = 0.0f;
    }
    AddColour(colour, light->colour, m * 0.45f);
}

void AccumulateLightsAtPoint(float colour[4], float x, float y, float z, bool useActiveLights, bool shadowTest,
                             bool useSegmentQuery) {
    colour[0] = colour[1] = colour[2] = 0.0f;
    const V3D point(x, y, z);
    if (useActiveLights) {
        const int skip = GetLightPassSelection().R_SkipLight;
        const int n = GetActiveLightCount();
        for (int i = 0; i < n; ++i) {
            const CLuz* l = GetActiveLight(i);
            if (i != skip && l && l->visible && BothEnabled(l))
                AddLightAtPoint(colour, l, point, shadowTest, useSegmentQuery);
        }
        return;
    }
    // Unlike the table above, this walk doesn't look at the visible flag.
    for (CModelo* model = FirstManagedModel(); model; model = NextManagedModel(model)) {
        if (!model->scene)
            continue;
        for (CNodo3D* n = model->scene->first; n; n = n->next)
            if (n->GetObjectType() == OBJ3D_LUZ) {
                const CLuz* l = static_cast<const CLuz*>(n->object);
                if (BothEnabled(l))
                    AddLightAtPoint(colour, l, point, shadowTest, useSegmentQuery);
            }
    }
}

V3D SampleWorldLightAtPoint(const V3D& point) {
    float c[4] = {0, 0, 0, 0};
    AccumulateLightsAtPoint(c, point.x, point.y, point.z, false, true, false);
    return V3D(c[0], c[1], c[2]);
}

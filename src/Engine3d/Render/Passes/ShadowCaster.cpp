/*
 * Finds the triangles of a mesh that can throw a visible shadow from a light and copies them to a
 * new mesh. The geometric test knows the light and the map only through callbacks in its query.
 * BuildShadowCasterMesh places its inputs in the shared g_build, lets worker jobs run
 * TestShadowCasterTriangle once per index, each filling its own record, and then gathers the
 * records on the calling thread. Because g_build is shared, a second build is refused while one
 * runs.
 */
#include "Engine3d/Render/Passes/ShadowCaster.h"

#include <algorithm>
#include <cmath>

namespace {

V3D Cross(const V3D& a, const V3D& b) {
    return V3D(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
float Dot(const V3D& a, const V3D& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The segment from a point to the light, started just off the surface.
bool SeesLight(const V3D& p, const ShadowCasterQuery& q) {
    if (!q.blocked)
        return true;
    // Parallel light has no point of origin, so the segment runs from the point against the
    // light's direction, as long as the distance to the light's position.
    if (q.orthographic) {
        V3D back = -q.lightDirection.Normalized();
        float d = (q.lightPosition - p).Length();
        return !q.blocked(p + back * 0.2f, p + back * d, q.user);
    }
    V3D towards = (q.lightPosition - p).Normalized();
    return !q.blocked(p + towards * 0.2f, q.lightPosition, q.user);
}

// The three values tell on which side of each edge the point lies. Mixed signs mean outside; zero
// fits either sign, so points on an edge are inside and the winding does not matter. With corners
// (0,0), (4,0), (0,4), point (1,1) gives 4, 8, 4: inside; (5,1) gives 4, -8, 4: outside.
bool Inside2D(float x, float y, const float tx[3], const float ty[3]) {
    float d0 = (tx[1] - tx[0]) * (y - ty[0]) - (ty[1] - ty[0]) * (x - tx[0]);
    float d1 = (tx[2] - tx[1]) * (y - ty[1]) - (ty[2] - ty[1]) * (x - tx[1]);
    float d2 = (tx[0] - tx[2]) * (y - ty[2]) - (ty[0] - ty[2]) * (x - tx[2]);
    bool neg = d0 < 0 || d1 < 0 || d2 < 0, pos = d0 > 0 || d1 > 0 || d2 > 0;
    return !(neg && pos);
}

} // namespace

ShadowCasterRecord TestShadowCasterCorners(const V3D corners[3], const ShadowCasterQuery& q, float occluderRay,
                                           std::vector<float>* steps) {
    ShadowCasterRecord r;
    V3D lo = corners[0], hi = corners[0];
    for (int i = 1; i < 3; ++i) {
        lo = V3D(std::min(lo.x, corners[i].x), std::min(lo.y, corners[i].y), std::min(lo.z, corners[i].z));
        hi = V3D(std::max(hi.x, corners[i].x), std::max(hi.y, corners[i].y), std::max(hi.z, corners[i].z));
    }
    // The sphere around the corners' bounding box, with half the diagonal as radius, encloses the
    // whole triangle.
    if (q.reaches && !q.reaches((lo + hi) * 0.5f, (hi - lo).Length() * 0.5f, q.user)) {
        r.outOfReach = true;
        return r;
    }
    // A factor of 1 or more would never shrink the grid step, so the loop below would not end.
    // When this block is skipped, nearest and farthest keep their extreme start values, which the
    // min and max in the builder pass over.
    if (occluderRay > 0 && occluderRay < 1) {
        int blocked = 0;
        for (int i = 0; i < 3; ++i) {
            float d = (corners[i] - q.lightPosition).Length();
            r.nearest = std::min(r.nearest, d);
            r.farthest = std::max(r.farthest, d);
            blocked += SeesLight(corners[i], q) ? 0 : 1;
        }
        // A zero-area triangle has no plane to sample: it is kept as it is.
        V3D u = corners[1] - corners[0];
        V3D n = Cross(u, corners[2] - corners[0]);
        // One corner that sees the light is enough to keep the triangle; the costly sampling is
        // for those with all three hidden.
        if (blocked == 3 && n.Length() > 1e-6f && u.Length() > 0) {
            u = u.Normalized();
            // u and v are perpendicular unit vectors in the triangle's plane, so the corners
            // become 2D coordinates measured from corner 0 in world units.
            V3D v = Cross(n.Normalized(), u);
            float tx[3], ty[3];
            for (int i = 0; i < 3; ++i) {
                V3D d = corners[i] - corners[0];
                tx[i] = Dot(d, u);
                ty[i] = Dot(d, v);
            }
            const float minX = std::min({tx[0], tx[1], tx[2]}), maxX = std::max({tx[0], tx[1], tx[2]});
            const float minY = std::min({ty[0], ty[1], ty[2]}), maxY = std::max({ty[0], ty[1], ty[2]});
            bool free = false;
            // With a factor of 0.5 the steps are 2000, 1000, 500 and so on to 7.8125, nine grids
            // in all; 3.9 ends the loop. Coarse grids come first, as one lit point ends the
            // search.
            for (float g = 2000.0f; !free && g > 5.0f; g *= occluderRay) {
                if (steps)
                    steps->push_back(g);
                // Rounding outwards covers the triangle's full extent: from 30 to 130 with step 50
                // the indices are 0 to 3.
                const long x0 = long(std::floor(minX / g)), x1 = long(std::ceil(maxX / g));
                const long y0 = long(std::floor(minY / g)), y1 = long(std::ceil(maxY / g));
                for (long ix = x0; !free && ix <= x1; ++ix)
                    for (long iy = y0; !free && iy <= y1; ++iy) {
                        float x = float(ix) * g, y = float(iy) * g;
                        if (Inside2D(x, y, tx, ty) && SeesLight(corners[0] + u * x + v * y, q))
                            free = true;
                    }
            }
            // No sampled point saw the light, so the record leaves with keep still false.
            if (!free) {
                r.occluded = true;
                return r;
            }
        }
    }
    r.keep = true;
    return r;
}

#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/Passes/ShadowMap.h"
#include "Global/Math/Geometry.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/CheckLineJobs.h"
#include "PhysX/LevelMapCollision.h"
#include "PhysX/Suelo.h"

#include <atomic>
#include <memory>

namespace {

// The running build; the jobs read it and write their own record only.
struct CasterBuild {
    CMallaTri* mesh = nullptr;
    CLuz* light = nullptr;
    CSuelo* map = nullptr;
    ShadowCasterRecord* records = nullptr;
    float occluderRay = 0;
};
CasterBuild g_build;
// Guards g_build: exchange sets the flag and tells in one step whether it was set before.
std::atomic<bool> g_building{false};

// The box encloses the sphere, so the test leans towards reaching the light, and a triangle is not
// dropped for being near the limit.
bool LightReaches(const V3D& centre, float radius, void* user) {
    auto* light = static_cast<CLuz*>(user);
    BBox3D box;
    box.min = centre - V3D(radius, radius, radius);
    box.max = centre + V3D(radius, radius, radius);
    return light->LightsWorldBox(box);
}

bool MapBlocks(const V3D& a, const V3D& b, void*) {
    // The hit cache is local to the call, so jobs running side by side share none. Without a map
    // nothing is blocked.
    sSegmentHitCache cache;
    return g_build.map && g_build.map->CheckSegment(a, b, nullptr, 0, &cache, 0);
}

} // namespace

void TestShadowCasterTriangle(int t) {
    ShadowCasterRecord& r = g_build.records[t];
    const TriangleRecord& tri = g_build.mesh->GetTriangle(t);
    // Triangles that cast no shadow leave their record at its defaults: not kept, and counted
    // neither as occluded nor as out of reach.
    if (!tri.material || tri.material->shaderType == 0 || !(GetShaderTypePasses(tri.material) & 0x400))
        return;
    V3D corners[3];
    for (int k = 0; k < 3; ++k)
        corners[k] = g_build.mesh->GetVertex(tri.vertices[k]);
    ShadowCasterQuery q;
    q.lightPosition = g_build.light->GetWorldPosition();
    q.lightDirection = g_build.light->GetWorldDirection();
    q.orthographic = g_build.light->ortho != 0;
    q.reaches = LightReaches;
    q.blocked = MapBlocks;
    q.user = g_build.light;
    r = TestShadowCasterCorners(corners, q, g_build.occluderRay);
}

// The counts are reset here, but the distances are only narrowed or widened from the caller's
// values, so the caller has to initialise them. The returned mesh belongs to the caller.
CMallaTri* BuildShadowCasterMesh(CMallaTri* mesh, CLuz* light, int* firstCount, int* occludedCount,
                                 int* outOfReachCount, float* minDistance, float* maxDistance) {
    if (firstCount)
        *firstCount = 0;
    if (occludedCount)
        *occludedCount = 0;
    if (outOfReachCount)
        *outOfReachCount = 0;
    if (!mesh || !light)
        return nullptr;
    if (g_building.exchange(true)) {
        DebugPrintf("ERROR : BuildShadowCasterMesh: another build is running\n");
        return nullptr;
    }
    const int count = mesh->GetTriangleCount();
    std::unique_ptr<ShadowCasterRecord[]> records(new ShadowCasterRecord[size_t(count > 0 ? count : 0)]);
    g_build = CasterBuild{mesh, light, CurrentMapCollision(), records.get(), GetShadowMapVars().R_ShadowMapsOccluderRay};
    // The loop below reads the records without a lock and so depends on all jobs being finished
    // when this returns.
    if (count > 0)
        RunCheckLineJobs(TestShadowCasterTriangle, count);
    auto* out = new CMallaTri;
    // Gathering in index order makes the new mesh's triangle order independent of how the jobs
    // were spread.
    for (int t = 0; t < count; ++t) {
        const ShadowCasterRecord& r = records[size_t(t)];
        if (occludedCount)
            *occludedCount += r.occluded ? 1 : 0;
        if (outOfReachCount)
            *outOfReachCount += r.outOfReach ? 1 : 0;
        if (!r.keep)
            continue;
        if (minDistance)
            *minDistance = std::min(*minDistance, r.nearest);
        if (maxDistance)
            *maxDistance = std::max(*maxDistance, r.farthest);
        const TriangleRecord& tri = mesh->GetTriangle(t);
        out->AddTriangle(mesh->GetCorner(t, 0), mesh->GetCorner(t, 1), mesh->GetCorner(t, 2), tri.material,
                         tri.flags | 1u);
    }
    // Cleared before the flag drops; the other way round, this could wipe the inputs of a build
    // that had just begun.
    g_build = CasterBuild{};
    g_building = false;
    if (out->GetTriangleCount() == 0) {
        delete out;
        return nullptr;
    }
    return out;
}

CMallaTri* ShadowCasterLitTriangles(CMallaTri* mesh, CLuz* light, float* nearest, float* farthest) {
    int first = 0, occluded = 0, outOfReach = 0;
    return BuildShadowCasterMesh(mesh, light, &first, &occluded, &outOfReach, nearest, farthest);
}

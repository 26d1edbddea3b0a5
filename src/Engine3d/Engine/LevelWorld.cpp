// The level world's state and query hooks (see LevelWorld.h); the mesh
// selection test is still minimal.
#include "Engine3d/Engine/LevelWorld.h"

#include "Global/TextHelpers.h"

#include <vector>

namespace {
V3D g_min, g_max;
// Built on the first call, so code running during another file's static initialisation can already
// add dummies.
std::vector<sMapDummy>& Dummies() {
    static std::vector<sMapDummy> dummies;
    return dummies;
}
} // namespace

void GetLevelBoundingBox(V3D* minimum, V3D* maximum) {
    *minimum = g_min;
    *maximum = g_max;
}

// The corners are stored as given, neither ordered nor checked, and stay until the next call.
void SetLevelBoundingBox(const V3D& minimum, const V3D& maximum) {
    g_min = minimum;
    g_max = maximum;
}

void AddMapDummy(const char* name, const V3D& position, const V3D& angles, bool plain) {
    sMapDummy d;
    StrCopyN(d.name, name ? name : "", sizeof(d.name));
    d.position = position;
    d.angles = angles;
    d.plain = plain;
    // Duplicate names are kept as separate entries, and an index is simply the order of adding.
    Dummies().push_back(d);
}

void ClearMapDummies() {
    Dummies().clear();
}

int GetMapDummyCount() {
    return int(Dummies().size());
}

// The pointer leads straight into the vector's storage: a later AddMapDummy may move that storage
// and ClearMapDummies ends the entry, so use it before either. With three dummies, 0 to 2 are
// valid and -1 or 3 gives null.
const sMapDummy* GetMapDummy(int index) {
    return index >= 0 && index < GetMapDummyCount() ? &Dummies()[size_t(index)] : nullptr;
}

namespace {
WorldLine3DPhysicsTestHook g_physicsLineHook = nullptr;
}

void SetWorldLine3DPhysicsTestHook(WorldLine3DPhysicsTestHook hook) {
    g_physicsLineHook = hook;
}

// Without a hook only the hit point is written and hit keeps what the caller had in it, so read
// hit only after a true result.
bool WorldLine3DPhysicsTest(const V3D& start, const V3D& end, V3D* hitPoint, sPhysicsLineHit* hit, bool player,
                            unsigned groupMask) {
    if (g_physicsLineHook)
        return g_physicsLineHook(start, end, hitPoint, hit, player, groupMask);
    if (hitPoint)
        *hitPoint = end;
    return false;
}

bool WorldMeshSelectionTest(const V3D&, const V3D&, int* flags, const char** entityName) {
    if (flags)
        *flags = 0;
    if (entityName)
        *entityName = nullptr;
    return false;
}

namespace {
WorldLine3DTestHook g_lineHook = nullptr;
}

void SetWorldLine3DTestHook(WorldLine3DTestHook hook) {
    g_lineHook = hook;
}

bool WorldLine3DTest(const V3D& start, const V3D& end, V3D* point, sWorldLineHit* hit, unsigned mask) {
    if (g_lineHook)
        return g_lineHook(start, end, point, hit, mask);
    if (point)
        *point = end;
    return false;
}

namespace {
WorldShapeQueryHooks g_shapeHooks;

// Fallback of the three sphere queries: the centre's path is tested as a bare segment, so radius
// and box cache play no part.
bool SegmentStop(const V3D& from, const V3D& to, V3D* out, unsigned groupMask) {
    // Starting at the far end gives a defined stop even if the line hook leaves the point alone.
    // Since out is written only after the test, it may be the same object as from or to.
    V3D point = to;
    sWorldLineHit record{};
    const bool hit = WorldLine3DTest(from, to, &point, &record, groupMask);
    if (out)
        *out = point;
    return hit;
}
} // namespace

// Copies the whole set, so the caller's struct need not outlive the call. An entry left null
// replaces an earlier hook and brings that query's fallback back.
void SetWorldShapeQueryHooks(const WorldShapeQueryHooks& hooks) {
    g_shapeHooks = hooks;
}

bool WorldSphereTest(const V3D& from, const V3D& to, float radius, V3D* contact, unsigned groupMask,
                     sSphereBoxCache* cache) {
    if (g_shapeHooks.sphereTest)
        return g_shapeHooks.sphereTest(from, to, radius, contact, groupMask, cache);
    return SegmentStop(from, to, contact, groupMask);
}

bool WorldSphereSlide(const V3D& from, const V3D& to, float radius, V3D* end, unsigned groupMask,
                      sSphereBoxCache* cache) {
    if (g_shapeHooks.sphereSlide)
        return g_shapeHooks.sphereSlide(from, to, radius, end, groupMask, cache);
    return SegmentStop(from, to, end, groupMask);
}

bool WorldSphereSlide2D(const V3D& from, const V3D& to, float radius, V3D* end, unsigned groupMask,
                        sSphereBoxCache* cache) {
    if (g_shapeHooks.sphereSlide2D)
        return g_shapeHooks.sphereSlide2D(from, to, radius, end, groupMask, cache);
    return SegmentStop(from, to, end, groupMask);
}

// Unlike the sphere queries, this one has no segment to fall back on.
bool WorldBoxTest(const V3D& offset, const V3D& minimum, const V3D& maximum, unsigned groupMask) {
    if (g_shapeHooks.boxTest)
        return g_shapeHooks.boxTest(offset, minimum, maximum, groupMask);
    return false;
}

void SetFineWorldTests(bool restore) {
    if (g_shapeHooks.fineTests)
        g_shapeHooks.fineTests(restore);
}

// Scene queries with group masks per shape, mesh triangles and their
// materials, and cooked meshes written and read back, whole or damaged.
#include "PhysxTestKit.h"

namespace {

// One static actor with a sphere in group 1 at x = 0, a box in group 5 at
// x = 100 and a sphere hidden from queries at x = 200.
class QueryTest : public SceneTest {
protected:
    // The base SetUp has to run first because it creates the scene used here.
    void SetUp() override {
        SceneTest::SetUp();
        NxSphereShapeDesc first, hidden;
        first.radius = hidden.radius = 10;
        first.group = 1;
        // The hidden sphere shares group 1 with the first one, so only its flag can keep it out of
        // a query for that group.
        hidden.group = 1;
        hidden.localPose.t = NxVec3(200, 0, 0);
        hidden.shapeFlags |= NX_SF_DISABLE_SCENE_QUERIES;
        NxBoxShapeDesc second;
        second.dimensions = NxVec3(10, 10, 10);
        second.group = 5;
        second.localPose.t = NxVec3(100, 0, 0);
        NxActorDesc desc;
        // The tests rely on this order: getShapes gives the first sphere at 0, the box at 1 and
        // the hidden sphere at 2.
        desc.shapes.pushBack(&first);
        desc.shapes.pushBack(&second);
        desc.shapes.pushBack(&hidden);
        actor = scene->createActor(desc);
        ASSERT_NE(actor, nullptr);
        ASSERT_EQ(actor->getNbShapes(), 3u);
    }
    // Casts a ray straight down from y = 100 at the given x and returns the closest shape, or
    // null. The mask has one bit per group, so group 5 is 1u << 5. The hit is copied out even on a
    // miss, when only the null result counts. The parameter out hides the fixture's member of that
    // name.
    NxShape* Down(float x, NxU32 mask, NxRaycastHit* out = nullptr) {
        NxRaycastHit hit;
        NxShape* s =
            scene->raycastClosestShape(NxRay(NxVec3(x, 100, 0), NxVec3(0, -1, 0)), NX_ALL_SHAPES, hit, mask, 1000, 194);
        if (out)
            *out = hit;
        return s;
    }
    NxActor* actor = nullptr;
};

TEST_F(QueryTest, RaysAndOverlapsHonourTheGroupOfEachShape) {
    NxShape* const* shapes = actor->getShapes();
    NxRaycastHit hit;
    EXPECT_EQ(Down(0, 1u << 1, &hit), shapes[0]);
    // The sphere of radius 10 around the origin has its top at y = 10, which is 100 - 10 = 90
    // below the ray's start.
    EXPECT_NEAR(hit.worldImpact.y, 10.0f, 0.05f);
    EXPECT_NEAR(hit.worldNormal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(hit.distance, 90.0f, 0.05f);
    EXPECT_EQ(Down(0, 1u << 5), nullptr);
    EXPECT_EQ(Down(100, 1u << 5), shapes[1]);
    EXPECT_EQ(Down(100, 1u << 1), nullptr);
    EXPECT_EQ(Down(200, 0xFFFFFFFFu), nullptr); // kept out of queries
    EXPECT_EQ(Down(0, 1u << 0), nullptr);

    // The query sphere reaches down to 15 - 6 = 9, just below the top at 10. Further down, with
    // its centre at 25, it only reaches 19 and misses.
    EXPECT_TRUE(scene->checkOverlapSphere(NxSphere(NxVec3(0, 15, 0), 6), NX_ALL_SHAPES, 1u << 1));
    EXPECT_FALSE(scene->checkOverlapSphere(NxSphere(NxVec3(0, 15, 0), 6), NX_ALL_SHAPES, 1u << 5));
    // The actor has no body and so is static; a query for dynamic shapes passes it by whatever the
    // mask.
    EXPECT_FALSE(scene->checkOverlapSphere(NxSphere(NxVec3(0, 15, 0), 6), NX_DYNAMIC_SHAPES, 0xFFFFFFFFu));
    EXPECT_FALSE(scene->checkOverlapSphere(NxSphere(NxVec3(0, 25, 0), 6), NX_ALL_SHAPES, 0xFFFFFFFFu));
    EXPECT_FALSE(scene->checkOverlapSphere(NxSphere(NxVec3(200, 0, 0), 5), NX_ALL_SHAPES, 0xFFFFFFFFu));
    NxBounds3 box;
    // The box shape spans x from 90 to 110, so a query box starting at 105 overlaps it.
    box.set(NxVec3(105, -5, -5), NxVec3(120, 5, 5));
    EXPECT_TRUE(scene->checkOverlapAABB(box, NX_ALL_SHAPES, 1u << 5));
    EXPECT_FALSE(scene->checkOverlapAABB(box, NX_ALL_SHAPES, 1u << 1));

    // a sphere around everything lists the two queryable shapes
    NxShape* found[4] = {};
    // The sphere covers x from -50 to 250, all three shapes, so the count of 2 shows the hidden
    // one is left out.
    EXPECT_EQ(scene->overlapSphereShapes(NxSphere(NxVec3(100, 0, 0), 150), NX_ALL_SHAPES, 4, found, nullptr,
                                         0xFFFFFFFFu, nullptr, true),
              2u);
    // With room for one shape, the count returned is capped at 1 although two match.
    EXPECT_EQ(scene->overlapSphereShapes(NxSphere(NxVec3(100, 0, 0), 150), NX_ALL_SHAPES, 1, found, nullptr,
                                         0xFFFFFFFFu, nullptr, true),
              1u);
    EXPECT_EQ(scene->overlapSphereShapes(NxSphere(NxVec3(100, 0, 0), 150), NX_ALL_SHAPES, 4, found, nullptr, 1u << 5,
                                         nullptr, true),
              1u);
    EXPECT_EQ(found[0], shapes[1]);
}

// Changes to group and flag must show in the very next query, with no simulation step in between.
TEST_F(QueryTest, ShapesKeepTheirOwnGroupsAndFlags) {
    NxShape* const* shapes = actor->getShapes();
    EXPECT_EQ(shapes[0]->getGroup(), 1);
    EXPECT_EQ(shapes[1]->getGroup(), 5);
    shapes[1]->setGroup(2);
    EXPECT_EQ(Down(100, 1u << 2), shapes[1]);
    EXPECT_EQ(Down(100, 1u << 5), nullptr);
    shapes[2]->setFlag(NX_SF_DISABLE_SCENE_QUERIES, false);
    EXPECT_EQ(Down(200, 1u << 1), shapes[2]);
    EXPECT_TRUE(shapes[0]->getFlag(NX_SF_VISUALIZATION));
    NxBounds3 b;
    shapes[1]->getWorldBounds(b);
    EXPECT_NEAR(b.getCenter().x, 100.0f, 0.01f);
    // The bounds may be looser than the box but not smaller than its half width of 10.
    EXPECT_GE(b.getExtents().x, 10.0f);
}

// The materials 7 and 9 and group 3 let the test tell apart the triangle hit, its material and the
// shape's group.
TEST_F(SceneTest, MeshHitsReportTheTrianglesMaterial) {
    NxActor* floor = AddFloor(7, 9, 3);
    ASSERT_NE(floor, nullptr);
    NxTriangleMeshShape* mesh = floor->getShapes()[0]->isTriangleMesh();
    ASSERT_NE(mesh, nullptr);
    // The triangles share the diagonal x = z. The first holds the points with x > z, such as (500,
    // -100), the second those with x < z, such as (-500, 100).
    for (int t = 0; t < 2; ++t) {
        // the first triangle holds (+x, -z), the second (-x, +z)
        NxVec3 at = t == 0 ? NxVec3(500, 50, -100) : NxVec3(-500, 50, 100);
        NxRaycastHit hit;
        NxShape* s = scene->raycastClosestShape(NxRay(at, NxVec3(0, -1, 0)), NX_STATIC_SHAPES, hit, 1u << 3, 100);
        ASSERT_EQ(s, floor->getShapes()[0]) << t;
        EXPECT_EQ(hit.faceID, NxU32(t));
        EXPECT_EQ(hit.materialIndex, t == 0 ? 7 : 9);
        EXPECT_EQ(mesh->getTriangleMesh().getTriangleMaterial(hit.faceID), hit.materialIndex);
        EXPECT_NEAR(hit.worldImpact.y, 0.0f, 1e-3f);
    }
    // seen from below the floor is hit as well: it has two sides
    NxRaycastHit under;
    // The point (1, 1) lies on the shared diagonal, so either triangle may be reported and the
    // face isn't checked.
    EXPECT_NE(scene->raycastClosestShape(NxRay(NxVec3(1, -50, 1), NxVec3(0, 1, 0)), NX_ALL_SHAPES, under), nullptr);
    // The normal faces the ray's origin, so from below it points down although the triangles are
    // wound to look up.
    EXPECT_NEAR(under.worldNormal.y, -1.0f, 1e-3f);

    NxTriangle tri;
    // Triangle 1 starts with vertex 0, the corner at (-1000, 0, -1000). Index 2 is past the two
    // triangles and gives 0.
    ASSERT_EQ(mesh->getTriangle(tri, nullptr, nullptr, 1), 1u);
    EXPECT_EQ(tri.verts[0], NxVec3(-1000, 0, -1000));
    EXPECT_EQ(mesh->getTriangle(tri, nullptr, nullptr, 2), 0u);

    // Gathers the triangle indices from each batch; returning true asks for more.
    struct Listed : NxUserEntityReport<NxU32> {
        std::vector<NxU32> got;
        bool onEvent(NxU32 n, NxU32* t) override {
            got.insert(got.end(), t, t + n);
            return true;
        }
    } listed;
    NxBounds3 box;
    // Here x is at least 400 and z at most -200, well on the first triangle's side of the
    // diagonal.
    box.set(NxVec3(400, -5, -300), NxVec3(600, 5, -200));
    EXPECT_TRUE(mesh->overlapAABBTriangles(box, NX_QUERY_WORLD_SPACE, &listed));
    EXPECT_EQ(listed.got, std::vector<NxU32>({0}));
    box.set(NxVec3(0, 50, 0), NxVec3(10, 60, 10));
    EXPECT_FALSE(mesh->overlapAABBTriangles(box, NX_QUERY_WORLD_SPACE, &listed));
}

TEST_F(SceneTest, SphereSweepStopsAtTheFloor) {
    ASSERT_NE(AddFloor(), nullptr);
    NxCapsule sphere;
    // A capsule whose two ends coincide is a sphere.
    sphere.p0 = sphere.p1 = NxVec3(0, 100, 0);
    sphere.radius = 10;
    NxSweepQueryHit hit;
    ASSERT_EQ(scene->linearCapsuleSweep(sphere, NxVec3(0, -200, 0), NX_SF_STATICS | NX_SF_DYNAMICS, nullptr, 1, &hit,
                                        nullptr),
              1u);
    // hit.t is a fraction of the motion: the sphere's bottom starts at 90 and moves 200 down, so
    // contact comes at 90 / 200 = 0.45.
    EXPECT_NEAR(hit.t, 90.0f / 200.0f, 0.01f);
    EXPECT_NEAR(hit.point.y, 0.0f, 0.5f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    // Moving up leads away from the floor, and the sweep after it asks for dynamic shapes only
    // while the floor is static.
    EXPECT_EQ(scene->linearCapsuleSweep(sphere, NxVec3(0, 50, 0), NX_SF_STATICS, nullptr, 1, &hit, nullptr), 0u);
    EXPECT_EQ(scene->linearCapsuleSweep(sphere, NxVec3(0, -200, 0), NX_SF_DYNAMICS, nullptr, 1, &hit, nullptr), 0u);
}

// ---------------------------------------------------------------- cooking

TEST_F(SceneTest, CookedTriangleMeshesRoundTrip) {
    const float points[] = {0, 0, 0, 100, 0, 0, 100, 0, 100, 0, 0, 100, 50, 40, 50};
    const uint16_t triangles[] = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};
    // 300 and 65000 don't fit in one byte, so a material index cut to 8 bits would be noticed.
    const NxMaterialIndex materials[] = {1, 2, 300, 65000};
    NxTriangleMeshDesc desc;
    desc.numVertices = 5, desc.numTriangles = 4;
    desc.pointStrideBytes = 12, desc.triangleStrideBytes = 6;
    desc.points = points, desc.triangles = triangles;
    desc.flags = NX_MF_16_BIT_INDICES;
    desc.materialIndices = materials, desc.materialIndexStride = 2;
    VectorStream cooked;
    ASSERT_TRUE(NxCookTriangleMesh(desc, cooked));
    NxTriangleMesh* mesh = sdk->createTriangleMesh(cooked);
    ASSERT_NE(mesh, nullptr);
    NxTriangleMeshDesc back;
    ASSERT_TRUE(mesh->saveToDesc(back));
    ASSERT_EQ(back.numVertices, 5u);
    ASSERT_EQ(back.numTriangles, 4u);
    // The bytes have to match exactly, so cooking may neither reorder nor merge the vertices.
    EXPECT_EQ(std::memcmp(back.points, points, sizeof(points)), 0);
    // The indices went in as 16 bits with a stride of 6 and come back as 32 bits, hence the cast
    // and the comparison one by one.
    const NxU32* t = static_cast<const NxU32*>(back.triangles);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(t[i], triangles[i]);
    for (NxU32 i = 0; i < 4; ++i)
        EXPECT_EQ(mesh->getTriangleMaterial(i), materials[i]);
    EXPECT_EQ(mesh->getFormat(0, NX_ARRAY_TRIANGLES), NX_FORMAT_INT);
    sdk->releaseTriangleMesh(*mesh);
    EXPECT_EQ(sdk->getNbTriangleMeshes(), 0u);
}

TEST_F(SceneTest, CookedConvexMeshesKeepTheirHull) {
    // a cube with one point inside it
    std::vector<float> points;
    // Bits 0, 1 and 2 of i choose the signs of x, y and z: i = 5 gives (10, -10, 10).
    for (int i = 0; i < 8; ++i)
        points.insert(points.end(), {i & 1 ? 10.f : -10.f, i & 2 ? 10.f : -10.f, i & 4 ? 10.f : -10.f});
    points.insert(points.end(), {1, 2, 3});
    NxConvexMeshDesc desc;
    desc.numVertices = 9, desc.pointStrideBytes = 12, desc.points = points.data();
    desc.flags = NX_CF_COMPUTE_CONVEX;
    VectorStream cooked;
    ASSERT_TRUE(NxCookConvexMesh(desc, cooked));
    NxConvexMesh* hull = sdk->createConvexMesh(cooked);
    ASSERT_NE(hull, nullptr);
    // The ninth point lies inside and is dropped, leaving 8 corners and 6 faces of 2 triangles
    // each.
    EXPECT_EQ(hull->getCount(0, NX_ARRAY_VERTICES), 8u);
    EXPECT_EQ(hull->getCount(0, NX_ARRAY_TRIANGLES), 12u);

    NxConvexShapeDesc shape;
    shape.meshData = hull;
    NxBodyDesc body;
    NxActorDesc actor;
    actor.shapes.pushBack(&shape);
    actor.body = &body;
    actor.density = 0.001f;
    actor.globalPose.t = NxVec3(0, 100, 0);
    NxActor* a = scene->createActor(actor);
    ASSERT_NE(a, nullptr);
    EXPECT_NEAR(a->getMass(), 8.0f, 0.01f); // 20³ cm³ at 0.001 kg/cm³
    EXPECT_EQ(hull->getReferenceCount(), 1u);
    // the points of a plane have no hull
    float flat[] = {0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 1};
    // All four points have y = 0. The stride and the flag asking for a hull are kept from the
    // description above.
    desc.numVertices = 4, desc.points = flat;
    VectorStream none;
    EXPECT_FALSE(NxCookConvexMesh(desc, none));
}

TEST_F(SceneTest, DamagedCookedDataFailsCleanly) {
    // Cooked once and then only copied, so its cursor is still at 0 when it is read at the end.
    VectorStream good;
    {
        const float points[] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
        const NxU32 triangles[] = {0, 1, 2};
        NxTriangleMeshDesc desc;
        desc.numVertices = 3, desc.numTriangles = 1;
        desc.pointStrideBytes = 12, desc.triangleStrideBytes = 12;
        desc.points = points, desc.triangles = triangles;
        ASSERT_TRUE(NxCookTriangleMesh(desc, good));
    }
    // header: magic 0, version 4, kind 8, vertices 12, triangles 16, flags 20; data from 24
    struct Case {
        const char* what;
        size_t offset; // where to write value, or the new length when value < 0
        // 64 bits wide, so -1 can mark a cut without clashing with a 32-bit value to be written.
        // Of those, 0x40000000 triangles of 12 bytes come to a multiple of 2³², so a size worked
        // out in 32 bits would wrap to 0. The index case writes to 24 + 36 + 4 = 64, the second
        // index behind three vertices of 12 bytes.
        int64_t value;
    } cases[] = {
        {"cut in the header", 10, -1},
        {"cut in the data", 40, -1},
        {"bad magic", 0, 0x12345678},
        {"newer version", 4, 2},
        {"convex kind", 8, 2},
        {"vertex count past the end", 12, 1000000},
        {"triangle count past the end", 16, 0x40000000},
        {"no triangles", 16, 0},
        {"index beyond the vertices", 24 + 36 + 4, 3},
        {"not a number", 24, 0x7FC00000},
        {"materials flagged but missing", 20, 1},
    };
    for (const Case& c : cases) {
        // Each case damages a fresh copy, so it holds one fault only and reads from the start.
        VectorStream bad;
        bad.bytes = good.bytes;
        if (c.value < 0)
            bad.bytes.resize(c.offset);
        else {
            NxU32 v = NxU32(c.value);
            std::memcpy(&bad.bytes[c.offset], &v, 4);
        }
        // The reports pile up over the cases, so each one is checked for growth rather than for a
        // fixed count.
        size_t before = out.errors.size();
        EXPECT_EQ(sdk->createTriangleMesh(bad), nullptr) << c.what;
        EXPECT_GT(out.errors.size(), before) << c.what;
    }
    EXPECT_EQ(sdk->getNbTriangleMeshes(), 0u);
    // The undamaged stream still loads, which shows that the refusals came from the damage.
    EXPECT_NE(sdk->createTriangleMesh(good), nullptr);
}

// A plain TEST, because the SceneTest fixture would already have initialised cooking. The cooking
// state is global, so it is closed first in case something left it open.
TEST(Cooking, CallsBeforeInitialisationAndBadDescriptionsFail) {
    NxCloseCooking();
    const float points[] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
    const NxU32 triangles[] = {0, 1, 5};
    NxTriangleMeshDesc desc;
    desc.numVertices = 3, desc.numTriangles = 1;
    desc.pointStrideBytes = 12, desc.triangleStrideBytes = 12;
    desc.points = points, desc.triangles = triangles;
    VectorStream s;
    EXPECT_FALSE(NxCookTriangleMesh(desc, s));
    KeptReports out;
    ASSERT_TRUE(NxInitCooking(nullptr, &out));
    NxCookingParams params = NxGetCookingParams();
    params.skinWidth = 0.025f, params.hintCollisionSpeed = true;
    EXPECT_TRUE(NxSetCookingParams(params));
    EXPECT_TRUE(NxGetCookingParams().hintCollisionSpeed);
    EXPECT_FALSE(NxCookTriangleMesh(desc, s)); // index 5 of 3 vertices
    // Only the second cooking call can report here, because out was not yet attached during the
    // first.
    EXPECT_EQ(out.errors.size(), 1u);
    // A failed call must write nothing, not even a header.
    EXPECT_TRUE(s.bytes.empty());
    // Cooking was given the address of out, so it is closed before out goes away.
    NxCloseCooking();
}

} // namespace

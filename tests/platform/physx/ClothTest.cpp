// The cloth solver through the SDK's interface: hanging and sleeping, tearing
// with parent indices and full receive buffers, collision with each shape
// kind, two-way pushes, attachments, forces, queries and bad input.
#include "PhysxTestKit.h"

#include <functional>

namespace {

// A flat grid of columns × rows vertices in the XZ plane, spacing apart,
// two triangles per cell.
NxClothMesh* CookGrid(NxPhysicsSDK* sdk, int columns, int rows, float spacing) {
    // Vertices are stored row by row, so the vertex at row r and column c has number r * columns +
    // c. The tests name vertices this way: in an 8 by 8 grid, 27 is row 3, column 3.
    std::vector<float> points;
    std::vector<NxU32> triangles;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            points.insert(points.end(), {float(c) * spacing, 0.0f, float(r) * spacing});
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c + 1 < columns; ++c) {
            // a and b are neighbours along x, d and e the same pair one row on. The first cell of
            // an 8 wide grid has a=0, b=1, d=8, e=9 and gives triangles 0,8,1 and 1,8,9. Both wind
            // so that their normals point up, and an inner vertex belongs to six triangles.
            NxU32 a = NxU32(r * columns + c), b = a + 1, d = a + NxU32(columns), e = d + 1;
            triangles.insert(triangles.end(), {a, d, b, b, d, e});
        }
    NxClothMeshDesc desc;
    desc.numVertices = NxU32(points.size() / 3), desc.numTriangles = NxU32(triangles.size() / 3);
    // Both strides are 12 bytes: three packed floats per point and three 32-bit indices per
    // triangle.
    desc.pointStrideBytes = 12, desc.triangleStrideBytes = 12;
    desc.points = points.data(), desc.triangles = triangles.data();
    // The description only points into the local vectors, so cooking has to happen while they
    // live. The mesh is then created from the cooked stream alone.
    VectorStream cooked;
    if (!NxCookClothMesh(desc, cooked))
        return nullptr;
    return sdk->createClothMesh(cooked);
}

// The receive buffers a cloth entity gives: vertices times a factor, the
// mesh's indices once.
struct Received {
    // The cloth description gets raw pointers into these vectors, so they must stay alive and
    // unresized while a cloth uses them. Calling Data again refills them and may move them, so the
    // earlier cloth has to be released first.
    std::vector<NxVec3> positions, normals;
    std::vector<NxU32> indices, parents;
    // Filled in through the pointers handed over in Data, not by this struct; the tests read them
    // after a step.
    NxU32 vertexCount = 0, indexCount = 0, parentCount = 0;
    // Sizes and zeroes the buffers, then describes them. Parents get one slot per vertex slot,
    // because each vertex, torn or not, has an entry naming its parent.
    NxMeshData Data(NxU32 vertices, NxU32 indexSlots) {
        positions.assign(vertices, NxVec3()), normals.assign(vertices, NxVec3());
        indices.assign(indexSlots, 0), parents.assign(vertices, 0);
        NxMeshData d;
        d.verticesPosBegin = positions.data(), d.verticesPosByteStride = 12;
        d.verticesNormalBegin = normals.data(), d.verticesNormalByteStride = 12;
        // This limit is also the room for tearing: with as many particles as slots, no vertex can
        // be split.
        d.maxVertices = vertices, d.numVerticesPtr = &vertexCount;
        d.indicesBegin = indices.data(), d.indicesByteStride = 4;
        d.maxIndices = indexSlots, d.numIndicesPtr = &indexCount;
        d.parentIndicesBegin = parents.data(), d.parentIndicesByteStride = 4;
        d.maxParentIndices = vertices, d.numParentIndicesPtr = &parentCount;
        return d;
    }
};

// Tearing and two-way collision are left out; tests that need them add the flag, so a run with and
// a run without differ in that flag only.
const NxU32 kGameFlags = NX_CLF_GRAVITY | NX_CLF_BENDING | NX_CLF_BENDING_ORTHO | NX_CLF_DAMPING;

// Fixture that adds cloth helpers to the shared scene fixture. It owns a single set of receive
// buffers, so a test keeps one cloth from MakeCloth alive at a time and releases it before making
// the next.
class ClothTest : public SceneTest {
protected:
    // A grid cloth placed with its first vertex at origin.
    NxCloth* MakeCloth(const NxVec3& origin, int columns = 8, int rows = 8, float spacing = 10,
                       NxU32 flags = kGameFlags, NxU32 extraVertices = 0) {
        NxClothMesh* mesh = CookGrid(sdk, columns, rows, spacing);
        if (!mesh)
            return nullptr;
        NxU32 vertices = NxU32(columns * rows);
        NxClothDesc desc;
        desc.clothMesh = mesh;
        // Vertex 0 is at the mesh's own zero point, so with the default spacing the vertex at row
        // r, column c starts at origin plus (10c, 0, 10r).
        desc.globalPose.t = origin;
        desc.thickness = 0.5f;
        desc.solverIterations = 5;
        desc.flags = flags;
        // With extraVertices at 0 the room is doubled: 128 slots for an 8 by 8 grid. Passing 3
        // gives 67, just three splits. The index slots match the mesh exactly, since a tear
        // renumbers corners and adds no triangles.
        desc.meshData = received.Data(extraVertices ? vertices + extraVertices : 2 * vertices,
                                      NxU32(6 * (columns - 1) * (rows - 1)));
        NxCloth* cloth = scene->createCloth(desc);
        if (cloth)
            cloth->setSleepLinearVelocity(5);
        return cloth;
    }
    // Pulls every particle from the first free one down hard.
    static void Yank(NxCloth* cloth, NxU32 firstFree) {
        // The count is read afresh on each pass of the loop, so vertices made by earlier tears are
        // pulled too. A velocity change ignores mass, so light edge vertices get the same pull as
        // inner ones.
        for (NxU32 v = firstFree; v < cloth->getNumberOfParticles(); ++v)
            cloth->addForceAtVertex(NxVec3(0, -3000, 0), v, NX_VELOCITY_CHANGE);
    }
    // Returns a copy, so a result taken before a step can be compared with one taken after it.
    static std::vector<NxVec3> Positions(NxCloth* cloth) {
        std::vector<NxVec3> p(cloth->getNumberOfParticles());
        cloth->getPositions(p.data(), 12);
        return p;
    }
    // The actor description has no body, which makes the actor static: the cloth can rest on it
    // but not move it.
    NxActor* AddStatic(NxShapeDesc& shape, const NxVec3& at) {
        NxActorDesc actor;
        actor.shapes.pushBack(&shape);
        actor.globalPose.t = at;
        return scene->createActor(actor);
    }

    Received received;
};

TEST_F(ClothTest, PinnedAtTwoCornersHangsSettlesAndSleeps) {
    NxCloth* cloth = MakeCloth(NxVec3(0, 200, 0));
    ASSERT_NE(cloth, nullptr);
    // These are the starting places of vertices 0 and 7 (7 * 10 = 70), so pinning them does not
    // jerk the cloth.
    const NxVec3 left(0, 200, 0), right(70, 200, 0);
    cloth->attachVertexToGlobalPosition(0, left);
    cloth->attachVertexToGlobalPosition(7, right);
    int steps = 0;
    // The step limit ends the loop if the cloth never comes to rest; the assertion after it then
    // reports the failure.
    while (!cloth->isSleeping() && steps < 60 * 20)
        Step(), ++steps;
    ASSERT_TRUE(cloth->isSleeping()) << "still awake after " << steps << " steps";
    EXPECT_GT(steps, 30); // it fell before it slept

    std::vector<NxVec3> p = Positions(cloth);
    EXPECT_EQ(p[0], left);
    EXPECT_EQ(p[7], right);
    // the free edge hangs about a cloth length below the pins
    for (int c = 0; c < 8; ++c) {
        // 56 to 63 are the last row. The sheet is 70 long, so a fully straight drop would end at
        // 130; the limit of 145 leaves 15 for sagging and folds.
        EXPECT_LT(p[size_t(56 + c)].y, 200 - 55) << "column " << c;
        EXPECT_NEAR(p[size_t(56 + c)].x, float(c) * 10, 15) << "column " << c;
    }
    // settled: a sleeping cloth stays put
    Step(30);
    // Compared exactly, not within a tolerance: sleep has to leave the positions unchanged to the
    // last bit.
    EXPECT_EQ(Positions(cloth), p);
    // what the receive buffers hold is the simulated mesh
    ASSERT_EQ(received.vertexCount, 64u);
    // 7 by 7 cells of two triangles with three corners each: 294 indices.
    EXPECT_EQ(received.indexCount, 6u * 49u);
    for (size_t i = 0; i < 64; ++i) {
        EXPECT_EQ(received.positions[i], p[i]);
        // A vertex that was not made by a tear is its own parent.
        EXPECT_EQ(received.parents[i], NxU32(i));
        EXPECT_NEAR(received.normals[i].magnitude(), 1.0f, 1e-4f);
    }
    // a wake-up lets it move again only while something moves it
    cloth->wakeUp(NX_SLEEP_INTERVAL);
    EXPECT_FALSE(cloth->isSleeping());
    // Vertex 60 is row 7, column 4, in the middle of the free edge. The push goes along z, roughly
    // across the hanging sheet, where it can swing freely.
    cloth->addForceAtVertex(NxVec3(0, 0, 500), 60, NX_VELOCITY_CHANGE);
    Step();
    EXPECT_NE(Positions(cloth)[60], p[60]);
}

TEST_F(ClothTest, TornVertexTakesTheTrianglesOnTheNormalsSideAndNamesItsParent) {
    NxCloth* cloth = MakeCloth(NxVec3(0, 200, 0));
    ASSERT_NE(cloth, nullptr);
    // vertex 27 is inside the grid (row 3, column 3); a plane across x
    ASSERT_TRUE(cloth->tearVertex(27, NxVec3(1, 0, 0)));
    // The split adds its particle at once and at the end, so the new vertex is number 64. The
    // receive buffers are looked at only after the next step.
    ASSERT_EQ(cloth->getNumberOfParticles(), 65u);
    Step();
    ASSERT_EQ(received.vertexCount, 65u);
    ASSERT_EQ(received.parentCount, 65u);
    EXPECT_EQ(received.parents[64], 27u);
    EXPECT_EQ(received.parents[27], 27u);
    EXPECT_EQ(received.indexCount, 6u * 49u);
    // Counts the triangle corners still using the old vertex and those given to the new one. The
    // tear only shares out the six corners around vertex 27, so both must be above zero and add up
    // to six.
    int old = 0, made = 0;
    for (size_t t = 0; t < received.indexCount; t += 3)
        for (size_t k = 0; k < 3; ++k) {
            if (received.indices[t + k] == 27u)
                ++old;
            if (received.indices[t + k] == 64u) {
                ++made;
                // every triangle that moved lies on the +x side
                float cx = 0;
                // Averages the x of the three corners. Vertex 27 started at x = 30, so a triangle
                // with corners at 30, 40 and 30 has its centre near 33.3, past the plane.
                for (size_t j = 0; j < 3; ++j)
                    cx += received.positions[received.indices[t + j]].x / 3;
                EXPECT_GT(cx, 30.0f);
            }
        }
    EXPECT_GT(old, 0);
    EXPECT_GT(made, 0);
    EXPECT_EQ(old + made, 6);

    // what cannot be torn
    EXPECT_FALSE(cloth->tearVertex(0, NxVec3(1, 0, 0)));   // a corner with one triangle
    EXPECT_FALSE(cloth->tearVertex(27, NxVec3(0, 0, 0)));  // no plane
    EXPECT_FALSE(cloth->tearVertex(500, NxVec3(1, 0, 0))); // no such vertex
    EXPECT_FALSE(out.errors.empty());
    EXPECT_EQ(cloth->getNumberOfParticles(), 65u);
}

TEST_F(ClothTest, EdgesStretchedPastTheTearFactorTearOnlyWhenTearable) {
    for (bool tearable : {false, true}) {
        SCOPED_TRACE(tearable ? "tearable" : "not tearable");
        NxCloth* cloth = MakeCloth(NxVec3(0, 200, 0), 8, 8, 10, kGameFlags | (tearable ? NX_CLF_TEARABLE : 0));
        ASSERT_NE(cloth, nullptr);
        // Pins the whole first row, vertices 0 to 7, so the pull on the rest stretches the edges
        // instead of just dropping the sheet.
        for (NxU32 c = 0; c < 8; ++c)
            cloth->attachVertexToGlobalPosition(c, NxVec3(float(c) * 10, 200, 0));
        for (int i = 0; i < 30; ++i) {
            Yank(cloth, 8);
            Step();
        }
        if (tearable) {
            ASSERT_GT(cloth->getNumberOfParticles(), 64u);
            // A parent is one of the 64 original vertices even where a torn-off vertex tears
            // again, so whoever reads the buffers never has to follow a chain.
            for (NxU32 i = 64; i < received.parentCount; ++i)
                EXPECT_LT(received.parents[i], 64u) << "vertex " << i;
        } else {
            EXPECT_EQ(cloth->getNumberOfParticles(), 64u);
        }
        // Must go before the next pass, whose MakeCloth refills the same receive buffers.
        scene->releaseCloth(*cloth);
    }
}

TEST_F(ClothTest, FullReceiveBuffersStopTearing) {
    const NxU32 room = 3;
    NxCloth* cloth = MakeCloth(NxVec3(0, 200, 0), 8, 8, 10, kGameFlags | NX_CLF_TEARABLE, room);
    ASSERT_NE(cloth, nullptr);
    int torn = 0;
    // Offers 46 vertices for tearing, far more than the room allows. Only the calls that succeed
    // are counted, so the total shows where the buffers stopped it.
    for (NxU32 v = 9; v < 55; ++v)
        torn += cloth->tearVertex(v, NxVec3(1, 0, 0)) ? 1 : 0;
    EXPECT_EQ(torn, int(room));
    // stretching cannot add any either
    cloth->attachVertexToGlobalPosition(0, NxVec3(0, 200, 0));
    for (int i = 0; i < 20; ++i) {
        Yank(cloth, 1);
        Step();
    }
    EXPECT_EQ(cloth->getNumberOfParticles(), 64u + room);
    EXPECT_EQ(received.vertexCount, 64u + room);
    EXPECT_EQ(received.parentCount, 64u + room);
    for (NxU32 i = 64; i < 64 + room; ++i)
        EXPECT_LT(received.parents[i], 64u);
}

TEST_F(ClothTest, ParticlesStayOutOfEveryShapeKind) {
    // Pairs a way to build a shape with a formula for the same shape. The shapes are built through
    // functions so that each exists only during its own pass; the place and size in both halves
    // must be changed together.
    struct Case {
        const char* name;
        std::function<NxActor*()> add;
        // how far a point is inside the shape (negative outside)
        std::function<float(const NxVec3&)> depth;
    };
    const Case cases[] = {
        {"floor mesh", [this] { return AddFloor(); }, [](const NxVec3& p) { return -p.y; }},
        {"box",
         [this] {
             NxBoxShapeDesc box;
             box.dimensions = NxVec3(20, 20, 20);
             return AddStatic(box, NxVec3(35, 100, 35));
         },
         [](const NxVec3& p) {
             // Depth in a box is the distance to the nearest face, with 20 as half the edge. A
             // point at (35, 110, 35) gives min(20, 10, 20) = 10, and leaving through any face
             // makes the result negative.
             return std::min({20 - std::fabs(p.x - 35), 20 - std::fabs(p.y - 100), 20 - std::fabs(p.z - 35)});
         }},
        {"sphere",
         [this] {
             NxSphereShapeDesc sphere;
             sphere.radius = 20;
             return AddStatic(sphere, NxVec3(35, 100, 35));
         },
         [](const NxVec3& p) { return 20 - (p - NxVec3(35, 100, 35)).magnitude(); }},
        {"capsule",
         [this] {
             NxCapsuleShapeDesc capsule;
             capsule.radius = 10, capsule.height = 20;
             return AddStatic(capsule, NxVec3(35, 100, 35));
         },
         [](const NxVec3& p) {
             NxVec3 q = p - NxVec3(35, 100, 35);
             // Moves the point by the nearest spot on the capsule's inner segment, which reaches
             // 10 up and down. At y = 125 on the axis, q.y goes from 25 to 15 and the depth is 10
             // - 15 = -5.
             q.y -= std::max(-10.0f, std::min(10.0f, q.y));
             return 10 - q.magnitude();
         }},
        {"convex",
         [this] {
             const float cube[] = {-20, -20, -20, 20, -20, -20, 20, 20, -20, -20, 20, -20,
                                   -20, -20, 20,  20, -20, 20,  20, 20, 20,  -20, 20, 20};
             NxConvexMeshDesc desc;
             desc.numVertices = 8, desc.pointStrideBytes = 12, desc.points = cube;
             // Has the cooker build the hull from the eight corners, so no triangles are given.
             desc.flags = NX_CF_COMPUTE_CONVEX;
             VectorStream cooked;
             // The cast on the null return is needed because the lambda must have one return type;
             // a bare nullptr would clash with the NxActor* returned below.
             if (!NxCookConvexMesh(desc, cooked))
                 return static_cast<NxActor*>(nullptr);
             NxConvexShapeDesc shape;
             shape.meshData = sdk->createConvexMesh(cooked);
             return AddStatic(shape, NxVec3(35, 100, 35));
         },
         [](const NxVec3& p) {
             return std::min({20 - std::fabs(p.x - 35), 20 - std::fabs(p.y - 100), 20 - std::fabs(p.z - 35)});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NxActor* shape = c.add();
        ASSERT_NE(shape, nullptr);
        // Starts at 150, clear of every shape: the four solids have their tops at 120 and the
        // floor is at 0.
        NxCloth* cloth = MakeCloth(NxVec3(0, 150, 0));
        ASSERT_NE(cloth, nullptr);
        Step(120);
        // Starting from the extremes lets the first particle set both values. The deepest may end
        // below zero, which means that nothing got inside.
        float deepest = -NX_MAX_F32, lowest = NX_MAX_F32;
        for (const NxVec3& p : Positions(cloth)) {
            // Has to come before the comparisons: std::max and std::min called in this order keep
            // the old value when the new one is NaN, so a broken particle would go unnoticed.
            ASSERT_TRUE(p.isFinite());
            deepest = std::max(deepest, c.depth(p));
            lowest = std::min(lowest, p.y);
        }
        EXPECT_LT(deepest, 0.1f);
        // it came down onto the shape rather than floating where it began
        EXPECT_LT(lowest, 125.0f);
        // Cloth and shape both go, so the next cloth meets only its own shape and the receive
        // buffers are free again.
        scene->releaseCloth(*cloth);
        scene->releaseActor(*shape);
    }
}

TEST_F(ClothTest, TwoWayCollisionPushesALightBodyOneWayDoesNot) {
    for (bool twoWay : {false, true}) {
        SCOPED_TRACE(twoWay ? "two-way" : "one-way");
        NxActor* box = AddBox(NxVec3(35, 100, 35), NxVec3(10, 10, 10), 0.1f);
        ASSERT_NE(box, nullptr);
        // Without gravity on the box, only the cloth can move it. The cloth starts at 115 and the
        // box's top is at 110, so contact comes after a short fall.
        box->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
        NxCloth* cloth = MakeCloth(NxVec3(0, 115, 0), 8, 8, 10, kGameFlags | (twoWay ? NX_CLF_COLLISION_TWOWAY : 0));
        ASSERT_NE(cloth, nullptr);
        // Set in both passes, so that the two-way flag is the only difference between them.
        cloth->setCollisionResponseCoefficient(0.2f);
        Step(30);
        float drop = 100 - box->getGlobalPosition().y;
        if (twoWay)
            EXPECT_GT(drop, 5.0f);
        else
            EXPECT_NEAR(drop, 0.0f, 1e-3f);
        scene->releaseCloth(*cloth);
        scene->releaseActor(*box);
    }
}

TEST_F(ClothTest, AttachmentsFollowTheirShapeUntilDetachedOrReleased) {
    NxBoxShapeDesc shape;
    // Half sizes: the bar covers x from -5 to 75 and z from -5 to 5. That takes in the whole first
    // row but not the second, which starts at z = 10.
    shape.dimensions = NxVec3(40, 5, 5);
    NxBodyDesc body;
    // A kinematic body goes only where it is told, so neither gravity nor the cloth's weight
    // disturbs the expected heights.
    body.flags |= NX_BF_KINEMATIC;
    NxActorDesc desc;
    desc.shapes.pushBack(&shape);
    desc.body = &body;
    desc.globalPose.t = NxVec3(35, 195, 0); // its top touches the cloth's first row
    NxActor* bar = scene->createActor(desc);
    ASSERT_NE(bar, nullptr);
    NxCloth* cloth = MakeCloth(NxVec3(0, 200, 0));
    ASSERT_NE(cloth, nullptr);
    // Attaches whatever touches a shape at this moment, so it has to come before the bar moves.
    cloth->attachToCollidingShapes(0);
    bar->moveGlobalPosition(NxVec3(35, 215, 0));
    Step(30);
    std::vector<NxVec3> p = Positions(cloth);
    // The bar went up by 20, from 195 to 215, and the attached row must have gone from 200 to 220
    // with it.
    for (int c = 0; c < 8; ++c)
        EXPECT_NEAR(p[size_t(c)].y, 220, 0.01f) << "column " << c;
    EXPECT_LT(p[60].y, 200.0f); // the rest hangs

    cloth->detachFromShape(bar->getShapes()[0]);
    // Takes the bar out of the way, so that the freed row is not held up by mere contact.
    bar->moveGlobalPosition(NxVec3(35, -500, 0));
    Step(30);
    EXPECT_LT(Positions(cloth)[3].y, 210.0f);

    // a cloth attached to an actor that goes lets go of it
    const NxVec3 corner = Positions(cloth)[0];
    NxBoxShapeDesc peg;
    peg.dimensions = NxVec3(1, 1, 1);
    // The peg's half size is 1, so placing its centre 1 below the corner makes its top face just
    // touch vertex 0.
    NxActor* held = AddStatic(peg, corner - NxVec3(0, 1, 0));
    ASSERT_NE(held, nullptr);
    cloth->attachToCollidingShapes(0);
    Step(5);
    EXPECT_NEAR((Positions(cloth)[0] - corner).magnitude(), 0, 0.01f);
    // No detach comes first: releasing the actor must end the attachment by itself, which the fall
    // below shows.
    scene->releaseActor(*held);
    Step(10);
    EXPECT_LT(Positions(cloth)[0].y, corner.y - 1);
    for (const NxVec3& q : Positions(cloth))
        EXPECT_TRUE(q.isFinite());
}

TEST_F(ClothTest, ForcesAccelerationSleepAndWake) {
    NxCloth* cloth = MakeCloth(NxVec3(0, 200, 0), 8, 8, 10, 0); // no gravity
    ASSERT_NE(cloth, nullptr);
    // an impulse at a vertex: a velocity change of impulse / mass
    std::vector<NxVec3> v(64);
    cloth->addForceAtVertex(NxVec3(0, 0, 2), 27, NX_IMPULSE);
    cloth->getVelocities(v.data(), 12);
    const float mass = 1.0f * 100.0f; // density × the six triangles' thirds of 50 cm² each
    // 2 / 100 gives 0.02. The velocity is read without a step in between, so nothing has spread to
    // the neighbours yet.
    EXPECT_NEAR(v[27].z, 2 / mass, 1e-5f);
    EXPECT_EQ(v[0], NxVec3());

    // a push from a point reaches only the particles within the radius, away from it
    std::vector<NxVec3> zero(64);
    cloth->setVelocities(zero.data(), 12);
    // The point is 10 below vertex 0 and the radius is 15. Vertex 1 is about 14.1 away and is
    // reached; vertex 2 is about 22.4 away and is not.
    cloth->addForceAtPos(NxVec3(0, 190, 0), 100, 15, NX_VELOCITY_CHANGE);
    cloth->getVelocities(v.data(), 12);
    EXPECT_GT(v[0].y, 0.0f);
    EXPECT_GT(v[1].y, 0.0f);
    EXPECT_EQ(v[2], NxVec3()); // 20 away (and more)
    EXPECT_EQ(v[63], NxVec3());

    // external acceleration moves a cloth without gravity
    cloth->setVelocities(zero.data(), 12);
    cloth->setExternalAcceleration(NxVec3(100, 0, 0));
    EXPECT_EQ(cloth->getExternalAcceleration(), NxVec3(100, 0, 0));
    Step(10);
    NxBounds3 bounds;
    cloth->getWorldBounds(bounds);
    // The lowest x of the bounds has grown, so the whole cloth moved, not just its leading edge.
    // The height stays, as nothing pulls it down.
    EXPECT_GT(bounds.min.x, 0.5f);
    EXPECT_NEAR(bounds.min.y, 200, 0.01f);

    // asleep it does not move; awake it does
    cloth->putToSleep();
    // The external acceleration is still set, so an awake cloth would move during these steps;
    // standing still is therefore the effect of sleep.
    std::vector<NxVec3> before = Positions(cloth);
    Step(5);
    EXPECT_EQ(Positions(cloth), before);
    cloth->wakeUp(NX_SLEEP_INTERVAL);
    Step(5);
    EXPECT_NE(Positions(cloth), before);
}

TEST_F(ClothTest, RayFindsTheNearestHitAndItsNearestVertex) {
    NxCloth* cloth = MakeCloth(NxVec3(0, 200, 0));
    ASSERT_NE(cloth, nullptr);
    NxVec3 hit;
    NxU32 vertex = 0;
    ASSERT_TRUE(cloth->raycast(NxRay(NxVec3(31, 300, 22), NxVec3(0, -1, 0)), hit, vertex));
    EXPECT_NEAR(hit.y, 200, 1e-3f);
    EXPECT_NEAR((hit - NxVec3(31, 200, 22)).magnitude(), 0, 1e-3f);
    EXPECT_EQ(vertex, 2u * 8u + 3u); // (30, 20) is the nearest corner
    EXPECT_FALSE(cloth->raycast(NxRay(NxVec3(31, 300, 22), NxVec3(0, 1, 0)), hit, vertex));
    // This ray points down but passes at x = 200, beyond the sheet's edge at 70. The one before it
    // starts above the cloth and points away from it.
    EXPECT_FALSE(cloth->raycast(NxRay(NxVec3(200, 300, 22), NxVec3(0, -1, 0)), hit, vertex));
}

TEST_F(ClothTest, PropertiesKeepGoodValuesAndRefuseBadOnes) {
    NxCloth* cloth = MakeCloth(NxVec3(0, 200, 0));
    ASSERT_NE(cloth, nullptr);
    struct Pair {
        const char* name;
        // Pointers to member functions let one loop check every pair of setter and getter in the
        // table.
        void (NxCloth::*set)(NxReal);
        NxReal (NxCloth::*get)() const;
        NxReal good, bad;
    };
    const Pair pairs[] = {
        {"BendingStiffness", &NxCloth::setBendingStiffness, &NxCloth::getBendingStiffness, 0.25f, 1.5f},
        {"StretchingStiffness", &NxCloth::setStretchingStiffness, &NxCloth::getStretchingStiffness, 0.75f, 0},
        {"DampingCoefficient", &NxCloth::setDampingCoefficient, &NxCloth::getDampingCoefficient, 0.3f, -0.1f},
        {"Friction", &NxCloth::setFriction, &NxCloth::getFriction, 0.9f, 2},
        {"TearFactor", &NxCloth::setTearFactor, &NxCloth::getTearFactor, 2.5f, 1},
        {"AttachmentTearFactor", &NxCloth::setAttachmentTearFactor, &NxCloth::getAttachmentTearFactor, 3, 0.5f},
        {"CollisionResponseCoefficient", &NxCloth::setCollisionResponseCoefficient,
         &NxCloth::getCollisionResponseCoefficient, 0.4f, -1},
        {"AttachmentResponseCoefficient", &NxCloth::setAttachmentResponseCoefficient,
         &NxCloth::getAttachmentResponseCoefficient, 0.6f, NAN},
        {"SleepLinearVelocity", &NxCloth::setSleepLinearVelocity, &NxCloth::getSleepLinearVelocity, 20, INFINITY},
        {"Thickness", &NxCloth::setThickness, &NxCloth::getThickness, 1.5f, -2},
    };
    // The good value goes in first, so the second read shows that a refused value leaves it in
    // place instead of being clamped or reset. Some bad values sit right on the limit: a tear
    // factor of exactly 1 and a stretching stiffness of 0 are refused.
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.name);
        (cloth->*p.set)(p.good);
        EXPECT_EQ((cloth->*p.get)(), p.good);
        size_t reports = out.errors.size();
        (cloth->*p.set)(p.bad);
        EXPECT_EQ((cloth->*p.get)(), p.good);
        EXPECT_EQ(out.errors.size(), reports + 1);
    }
    EXPECT_EQ(cloth->getDensity(), 1.0f);
    cloth->setFlags(NX_CLF_TEARABLE | NX_CLF_COLLISION_TWOWAY);
    // The flags are replaced, not added to: none of those the cloth was created with are left in
    // the result.
    EXPECT_EQ(cloth->getFlags(), NxU32(0x1200));
}

TEST_F(ClothTest, BadDescriptionsAndVertexNumbersAreRefused) {
    NxClothMesh* mesh = CookGrid(sdk, 4, 4, 10);
    ASSERT_NE(mesh, nullptr);
    NxClothMeshDesc saved;
    ASSERT_TRUE(mesh->saveToDesc(saved));
    EXPECT_EQ(saved.numVertices, 16u);
    EXPECT_EQ(saved.numTriangles, 18u);
    // The points come back as packed floats, so 3 * 5 is the x of vertex 5, which is row 1, column
    // 1 of the 4 wide grid.
    EXPECT_EQ(static_cast<const float*>(saved.points)[3 * 5], 10.0f);

    struct Case {
        // Each case spoils one setting of a description that is otherwise accepted, as the
        // creation after the loop shows, so the refusal can only come from that setting.
        const char* name;
        std::function<void(NxClothDesc&)> spoil;
    };
    // The 4 by 4 mesh needs 16 vertices and 54 indices. The two buffer cases offer 15 and 53, one
    // short each, with enough of the other kind.
    Received small;
    const Case cases[] = {
        {"no mesh", [](NxClothDesc& d) { d.clothMesh = nullptr; }},
        {"negative thickness", [](NxClothDesc& d) { d.thickness = -1; }},
        {"no iterations", [](NxClothDesc& d) { d.solverIterations = 0; }},
        {"tear factor 1", [](NxClothDesc& d) { d.tearFactor = 1; }},
        {"pose not finite", [](NxClothDesc& d) { d.globalPose.t.x = NAN; }},
        {"vertex buffer too small", [&small](NxClothDesc& d) { d.meshData = small.Data(15, 54); }},
        {"index buffer too small", [&small](NxClothDesc& d) { d.meshData = small.Data(32, 53); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NxClothDesc desc;
        desc.clothMesh = mesh;
        c.spoil(desc);
        size_t reports = out.errors.size();
        EXPECT_EQ(scene->createCloth(desc), nullptr);
        EXPECT_GT(out.errors.size(), reports);
    }
    // A refused description must leave nothing behind in the scene; the reference count of 1
    // further down confirms that the refusals kept no hold on the mesh either.
    EXPECT_EQ(scene->getNbCloths(), 0u);
    // a mesh in use is not released
    NxClothDesc desc;
    desc.clothMesh = mesh;
    NxCloth* cloth = scene->createCloth(desc);
    ASSERT_NE(cloth, nullptr);
    EXPECT_EQ(mesh->getReferenceCount(), 1u);
    sdk->releaseClothMesh(*mesh);
    EXPECT_EQ(sdk->getNbClothMeshes(), 1u);

    // vertex numbers past the particles change nothing
    size_t reports = out.errors.size();
    // The mesh has vertices 0 to 15, so 16 is the first number out of range. Each of the three
    // calls must add exactly one report.
    cloth->attachVertexToGlobalPosition(16, NxVec3());
    cloth->addForceAtVertex(NxVec3(1, 0, 0), 99, NX_IMPULSE);
    cloth->freeVertex(16);
    EXPECT_EQ(out.errors.size(), reports + 3);
    scene->releaseCloth(*cloth);
    // Releasing the cloth gives up its hold on the mesh.
    EXPECT_EQ(mesh->getReferenceCount(), 0u);
}

} // namespace

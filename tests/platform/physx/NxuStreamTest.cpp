// The physics stream format: what the writer puts down the reader gives
// back, and damaged streams are refused whole with a reason.
#include "platform/physx/NxuStream.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The sine and cosine of angles such as 0.5 have no short decimal form, so poses built here put
// the writer's number formatting to the test.
NxMat34 Pose(float angle, const NxVec3& at) {
    NxMat34 p;
    p.M.rotZ(angle);
    p.t = at;
    return p;
}

// Builds a collection with at least one record of each kind. The tests use it in three ways: as
// the expected value of the round trip, as the text that gets cut in half, and as old content a
// refused read has to clear. Its indices must stay consistent, because the reader refuses a joint
// to a missing actor or a shape with a missing convex mesh.
NxuPhysicsCollection Sample() {
    NxuPhysicsCollection c;
    NxuTriangleMesh floor;
    floor.name = "Floor with spaces";
    // The points are compared with plain equality after the round trip; 0.125 is a power of two
    // and so exact in binary.
    floor.points = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0.125f}};
    floor.triangles = {0, 1, 2};
    floor.materials = {7};
    c.triangleMeshes.push_back(floor);
    NxuConvexMesh hull;
    // A name of a single dash has to read back as a dash and not be mistaken for a missing name;
    // the cloth mesh below is the one left unnamed.
    hull.name = "-";
    hull.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    hull.triangles = {0, 1, 2, 0, 1, 3};
    c.convexMeshes.push_back(hull);
    NxuClothMesh cloth;
    cloth.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    cloth.triangles = {0, 1, 2};
    c.clothMeshes.push_back(cloth);
    c.hasScene = true;
    c.scene.name = "Ragdoll";
    NxuMaterial m;
    m.index = 1;
    m.desc.dynamicFriction = 0.25f, m.desc.staticFriction = 0.5f, m.desc.restitution = 0.75f;
    c.scene.materials.push_back(m);
    NxuActor a;
    a.name = "RD_Arm_L_3";
    a.mass = 12.5f;
    a.globalPose = Pose(0.5f, NxVec3(1, 2, 3));
    NxuShape s;
    s.type = NX_SHAPE_CAPSULE, s.material = 1, s.group = 4, s.radius = 5, s.height = 30;
    s.localPose = Pose(-0.25f, NxVec3(0, 0, 15));
    a.shapes.push_back(s);
    NxuShape box;
    box.type = NX_SHAPE_BOX, box.dimensions = NxVec3(1, 2, 3);
    a.shapes.push_back(box);
    NxuShape convex;
    // An index into convexMeshes, here the hull pushed above. Without that mesh the stream would
    // be refused.
    convex.type = NX_SHAPE_CONVEX, convex.mesh = 0;
    a.shapes.push_back(convex);
    c.scene.actors.push_back(a);
    // The copy keeps the mass and pose of the first actor; its three shapes are then replaced by
    // one default shape with only the radius set.
    NxuActor b = a;
    b.name = std::string(200, '\xFF'); // escaped to 600 bytes on one line
    b.shapes = {NxuShape()};
    b.shapes[0].radius = 4;
    c.scene.actors.push_back(b);
    NxuJoint j;
    // Index -1 names no actor and is accepted, while any other index has to exist: 1 is the second
    // actor, b.
    j.actor[0] = -1, j.actor[1] = 1, j.flags = 1;
    j.localAnchor[1] = NxVec3(0, 0, 1), j.localNormal[0] = NxVec3(1, 0, 0), j.localAxis[1] = NxVec3(0, 1, 0);
    c.scene.joints.push_back(j);
    NxuCloth cl;
    cl.name = "Cape";
    cl.mesh = 0, cl.thickness = 0.5f, cl.density = 2, cl.flags = 9;
    cl.globalPose = Pose(0, NxVec3(0, 50, 0));
    c.scene.cloths.push_back(cl);
    return c;
}

// Rotation entries may differ by the few units in the last place that EXPECT_FLOAT_EQ allows, but
// the translation has to compare equal.
void ExpectPose(const NxMat34& a, const NxMat34& b) {
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(a.M.m[r][k], b.M.m[r][k]);
    EXPECT_EQ(a.t, b.t);
}

TEST(NxuStream, WhatIsWrittenReadsBack) {
    const NxuPhysicsCollection c = Sample();
    const std::string text = NxuWriteCollection(c);
    NxuPhysicsCollection r;
    std::string error;
    // A failed read has to end the test here, since the checks below index into the vectors of r.
    ASSERT_TRUE(NxuReadCollection(text.data(), text.size(), r, &error)) << error << "\n" << text;
    ASSERT_EQ(r.triangleMeshes.size(), 1u);
    EXPECT_EQ(r.triangleMeshes[0].name, "Floor with spaces");
    EXPECT_EQ(r.triangleMeshes[0].points, c.triangleMeshes[0].points);
    EXPECT_EQ(r.triangleMeshes[0].triangles, c.triangleMeshes[0].triangles);
    EXPECT_EQ(r.triangleMeshes[0].materials, c.triangleMeshes[0].materials);
    ASSERT_EQ(r.convexMeshes.size(), 1u);
    EXPECT_EQ(r.convexMeshes[0].name, "-");
    EXPECT_EQ(r.convexMeshes[0].points, c.convexMeshes[0].points);
    ASSERT_EQ(r.clothMeshes.size(), 1u);
    EXPECT_EQ(r.clothMeshes[0].name, "");
    EXPECT_EQ(r.clothMeshes[0].triangles, c.clothMeshes[0].triangles);
    ASSERT_TRUE(r.hasScene);
    const NxuScene& s = r.scene;
    EXPECT_EQ(s.name, "Ragdoll");
    ASSERT_EQ(s.materials.size(), 1u);
    EXPECT_EQ(s.materials[0].index, 1);
    EXPECT_FLOAT_EQ(s.materials[0].desc.restitution, 0.75f);
    ASSERT_EQ(s.actors.size(), 2u);
    EXPECT_EQ(s.actors[0].name, "RD_Arm_L_3");
    EXPECT_EQ(s.actors[1].name, std::string(200, '\xFF'));
    EXPECT_FLOAT_EQ(s.actors[0].mass, 12.5f);
    ExpectPose(s.actors[0].globalPose, c.scene.actors[0].globalPose);
    ASSERT_EQ(s.actors[0].shapes.size(), 3u);
    const NxuShape& capsule = s.actors[0].shapes[0];
    EXPECT_EQ(capsule.type, NX_SHAPE_CAPSULE);
    EXPECT_EQ(capsule.material, 1);
    EXPECT_EQ(capsule.group, 4);
    EXPECT_FLOAT_EQ(capsule.height, 30.0f);
    ExpectPose(capsule.localPose, c.scene.actors[0].shapes[0].localPose);
    EXPECT_EQ(s.actors[0].shapes[1].dimensions, NxVec3(1, 2, 3));
    EXPECT_EQ(s.actors[0].shapes[2].mesh, 0);
    // The type was never set in Sample, so this also pins the sphere as the default shape.
    EXPECT_EQ(s.actors[1].shapes[0].type, NX_SHAPE_SPHERE);
    EXPECT_FLOAT_EQ(s.actors[1].shapes[0].radius, 4.0f);
    ASSERT_EQ(s.joints.size(), 1u);
    EXPECT_EQ(s.joints[0].actor[0], -1);
    EXPECT_EQ(s.joints[0].actor[1], 1);
    EXPECT_EQ(s.joints[0].flags, 1u);
    EXPECT_EQ(s.joints[0].localAnchor[1], NxVec3(0, 0, 1));
    EXPECT_EQ(s.joints[0].localAxis[1], NxVec3(0, 1, 0));
    ASSERT_EQ(s.cloths.size(), 1u);
    EXPECT_EQ(s.cloths[0].name, "Cape");
    EXPECT_EQ(s.cloths[0].flags, 9u);
    // Comparing the text also covers fields not checked one by one above, such as the cloth's
    // thickness and density: a value altered by reading would change the second text.
    EXPECT_EQ(NxuWriteCollection(r), text); // and writes the same again
    // the descriptions point into the records
    const NxTriangleMeshDesc d = r.triangleMeshes[0].Desc();
    // Three indices make one triangle. Because d points into r, r has to stay alive and unchanged
    // while d is in use.
    EXPECT_TRUE(d.isValid());
    EXPECT_EQ(d.numTriangles, 1u);
    EXPECT_NE(d.materialIndices, nullptr);
}

// Each case is one malformed text and a fragment its error must contain. Counts and indices are
// checked against the data: index 3 is refused for a mesh of 3 points, whose valid indices are 0
// to 2, and 4000000 points are refused when only three numbers follow.
TEST(NxuStream, DamagedStreamsAreRefusedWhole) {
    const std::string good = NxuWriteCollection(Sample());
    struct Case {
        // A std::string can hold a zero byte. The last case passes its length, 25, because
        // building from the literal alone would stop at the zero: 12 bytes for the first line, 9
        // for the scene line with its zero, 4 for the end line.
        std::string text;
        const char* reason; // part of the error
    } cases[] = {
        {"", "ends early"},
        {"NXUSTREAM_X 1\n", "'NXUSTREAM' expected"},
        {"NXUSTREAM 2\n", "version 2"},
        {good.substr(0, good.size() / 2), ""},
        {"NXUSTREAM 1\ntrianglemesh A 3 1 0\n0 0 0 1 0 0 0 1 0\n0 1 3\n", "triangle index"},
        {"NXUSTREAM 1\ntrianglemesh A 4000000 1 0\n0 0 0\n", "count beyond the data"},
        {"NXUSTREAM 1\nconvexmesh A 1 0\nnan 0 0\n", "bad number"},
        {"NXUSTREAM 1\nconvexmesh A 1 0\n1e30 0 0\n", "bad number"},
        {"NXUSTREAM 1\nconvexmesh A%G 1 0\n0 0 0\n", "bad escape"},
        {"NXUSTREAM 1\nbanana\n", "unknown record"},
        {"NXUSTREAM 1\nscene S\njoint 0 0 0\nend\n", "missing actor"},
        {"NXUSTREAM 1\nscene S\nactor A 1 1 0 0 0 1 0 0 0 1 0 0 0 1\nshape convex 0 0 1 0 0 0 1 0 0 0 1 0 0 0 0\nend\n",
         "missing convex mesh"},
        {"NXUSTREAM 1\nscene S\nend\nscene T\nend\n", "second scene"},
        {"NXUSTREAM 1\nscene S\n", "ends early"},
        {std::string("NXUSTREAM 1\nscene S\0\nend\n", 25), "zero byte"},
    };
    for (const Case& c : cases) {
        // The target starts out filled. With an empty one, the emptiness check below would pass
        // even if the reader left its target untouched.
        NxuPhysicsCollection r = Sample();
        std::string error;
        EXPECT_FALSE(NxuReadCollection(c.text.data(), c.text.size(), r, &error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error << " / " << c.reason;
        EXPECT_TRUE(r.triangleMeshes.empty() && r.convexMeshes.empty() && !r.hasScene);
    }
}

} // namespace

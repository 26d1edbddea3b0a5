// Cameras (projection, view, angles, node following) and portals (corners,
// distances, segments, screen bounds, debug drawing).
#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Engine/MatrixOps.h"
#include "Engine3d/Engine/Portal.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Engine/animacion/Animacion.h"
#include "Engine3d/Engine/animacion/ModelPose.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "SceneKit.h"

#include <cmath>

namespace {

const float kPi = 3.14159265f;

TEST(Camera, Projection) {
    CCamara c;
    M4D p;
    ASSERT_TRUE(c.GetProjection(&p));
    // This is the cotangent of half the field of view, the x scale; y is scaled by a further 4/3.
    float t = std::cos(c.fov / 2) / std::sin(c.fov / 2);
    EXPECT_NEAR(p.m[0], t, 1e-5f);
    EXPECT_NEAR(p.m[5], 1.3333333f * t, 1e-5f);
    // With near 1 and far 1000 the depth terms are far / (far - near) and -near × far / (far -
    // near).
    EXPECT_NEAR(p.m[10], 1000.0f / 999.0f, 1e-6f);
    EXPECT_EQ(p.m[11], 1.0f);
    EXPECT_NEAR(p.m[14], -1000.0f / 999.0f, 1e-6f);
    EXPECT_EQ(p.m[15], 0.0f);
    c.zoomX = 2;
    c.aspect = 2;
    ASSERT_TRUE(c.GetProjection(&p));
    // The aspect and the zoom are both 2 here and cancel out, leaving t × 1.7777778 / 1.3333334.
    EXPECT_NEAR(p.m[0], t / (2 * 1.3333334f) * 1.7777778f * 2, 1e-5f);
    struct Case {
        // A projection is refused when near and far almost touch, or when the sine of half the
        // field of view is practically zero, as at 0 and a full turn.
        float nearPlane, farPlane, fov;
    } refused[] = {{5, 5.005f, 1}, {1, 100, 0}, {1, 100, 2 * kPi}};
    for (const Case& r : refused) {
        CCamara d;
        d.nearPlane = r.nearPlane;
        d.farPlane = r.farPlane;
        d.fov = r.fov;
        M4D out;
        // The marker 42, and the 1 that the matrix starts with, must both survive, which shows
        // that a refusal leaves the output alone.
        out.m[3] = 42;
        EXPECT_FALSE(d.GetProjection(&out));
        EXPECT_EQ(out.m[3], 42.0f);
        EXPECT_EQ(out.m[0], 1.0f);
    }
}

TEST(Camera, ViewInBothModes) {
    CCamara c;
    c.position = V3D(0, 0, -10);
    c.target = V3D(10, 0, -10);
    M4D v;
    c.GetViewMatrix(&v); // target mode: looks along +x
    V3D p;
    // The point lies 20 units from the camera along its line of sight, so in view space it sits at
    // z = 20.
    TransformCoord(&p, V3D(20, 0, -10), v);
    EXPECT_V3D_NEAR(p, V3D(0, 0, 20), 1e-4f);
    // In target mode building the view also writes the matching angles back into the camera, here
    // a quarter turn of yaw.
    EXPECT_NEAR(c.angles.y, kPi / 2, 1e-5f);
    c.mode = CCamara::MODE_ANGLES;
    c.angles = V3D();
    c.target = V3D(-100, 50, 0); // ignored now
    c.GetViewMatrix(&v);
    TransformCoord(&p, V3D(3, 4, 0), v);
    EXPECT_V3D_NEAR(p, V3D(3, 4, 10), 1e-5f);
    // Pitch down a quarter turn: forward becomes −y.
    c.angles = V3D(kPi / 2, 0, 0);
    c.GetViewMatrix(&v);
    EXPECT_V3D_NEAR(c.forward, V3D(0, -1, 0), 1e-6f);
    TransformCoord(&p, V3D(0, -5, -10), v);
    EXPECT_V3D_NEAR(p, V3D(0, 0, 5), 1e-5f);
    // MoveForward follows the forward axis that the last view update computed, here straight down.
    c.MoveForward(2);
    EXPECT_V3D_NEAR(c.position, V3D(0, -2, -10), 1e-6f);
    c.angles = V3D();
    // Setting the angles does not refresh the axes by itself, so without this call the move would
    // use the old downward view.
    c.UpdateAxes();
    // One unit right and three up, from (0, -2, -10) to (1, 1, -10).
    c.MoveRelative(1, 3);
    EXPECT_V3D_NEAR(c.position, V3D(1, 1, -10), 1e-6f);
}

TEST(Camera, AngleHelpers) {
    EXPECT_V3D_NEAR(CCamara::RotateByAngles(V3D(0, 0, 1), V3D(0, kPi / 2, 0)), V3D(1, 0, 0), 1e-6f);
    EXPECT_V3D_NEAR(CCamara::RotateByAngles(V3D(1, 0, 0), V3D(0, 0, kPi / 2)), V3D(0, 1, 0), 1e-6f);
    V3D d(1, -1, 1);
    V3D a = CCamara::DirectionToAngles(d);
    EXPECT_EQ(a.z, 0.0f);
    // Turning the angles back into a direction gives a unit vector, so the input has to be
    // normalized before comparing.
    EXPECT_V3D_NEAR(CCamara::RotateByAngles(V3D(0, 0, 1), a), d.Normalized(), 1e-6f);
    EXPECT_FLOAT_EQ(CCamara::InverseSqrt(4), 0.5f);
    struct Case {
        // WrapAngle takes off at most one turn: 13 becomes about 6.72, which is still more than a
        // full turn, and values within one turn either way stay as they are.
        float in, out;
    } wraps[] = {{7, 7 - 6.2831855f}, {-7, -7 + 6.2831855f}, {6, 6}, {-6, -6}, {13, 13 - 6.2831855f}};
    for (const Case& w : wraps)
        EXPECT_FLOAT_EQ(CCamara::WrapAngle(w.in), w.out) << w.in;
    M4D r;
    // The direction has length 2 and the up vector leans forward, yet the result must be the plain
    // identity rotation.
    CCamara::BuildViewRotation(&r, V3D(0, 0, 2), V3D(0, 1, 1));
    EXPECT_M4D_NEAR(r, M4D(), 1e-6f);
}

TEST(Camera, FollowsItsAnimatedNode) {
    CEscena holder;
    holder.animation = new CAnimacion();
    holder.animation->Init(1, 2, 0);
    CAnimNodo* track = holder.animation->GetTrack(0);
    track->Reset(2, 0, ANIMCH_POS | ANIMCH_ROT | ANIMCH_FOV);
    for (int i = 0; i < 2; ++i) {
        track->Positions()[i] = V3D(1, 2, 3);
        track->Rotations()[i] = V4D(0, 0, 0, 1);
        track->Fovs()[i] = 0.5f;
    }
    // The map entry for node 4 has to match the id given to the camera's node below, or the camera
    // would find no track.
    holder.animation->SetNodeTrack(4, 0);
    sAnimInstance instance;
    // The pose reaches the track through this instance: the pose's sample points to it, and it
    // points to the scene that holds the animation.
    instance.scene = &holder;

    CEscena scene;
    CNodo3D* n = AddNamedNode(scene, "Cam");
    n->id = 4;
    CCamara* cam = new CCamara();
    // The link is made in both directions, the camera knowing its node and the node its object.
    cam->SetNode(n);
    n->SetObject(cam);
    cam->angles = V3D(0.1f, 0.2f, 0);
    scene.UpdateAllTransforms(); // no pose: no track, nothing taken
    EXPECT_V3D_NEAR(cam->position, V3D(), 0.0f);
    CModelPose pose;
    pose.samples[0].current = &instance;
    scene.UpdateTransforms(&pose);
    EXPECT_V3D_NEAR(cam->position, V3D(1, 2, 3), 1e-6f);
    EXPECT_FLOAT_EQ(cam->fov, 0.5f);
    // The track's rotation does not overwrite the camera's own angles.
    EXPECT_V3D_NEAR(cam->angles, V3D(0.1f, 0.2f, 0), 0.0f);
    EXPECT_V3D_NEAR(cam->eye, V3D(1, 2, 3), 0.0f);
}

struct PortalFixture : ::testing::Test {
    CEscena scene;
    CNodo3D* node = nullptr;
    CPortal* portal = nullptr;
    void SetUp() override {
        node = AddNamedNode(scene, "Portal");
        portal = new CPortal();
        portal->SetNode(node);
        node->SetObject(portal);
        // At width 2 and height 4 the unturned portal lies flat in the xz plane, reaching 1 along
        // x and 2 along z on either side of its node.
        portal->width = 2;
        portal->height = 4;
    }
};

TEST_F(PortalFixture, CornersPlaneAndDistances) {
    portal->ComputeCorners(node->world);
    EXPECT_V3D_NEAR(portal->corners[0], V3D(-1, 0, 2), 0.0f);
    EXPECT_V3D_NEAR(portal->corners[1], V3D(1, 0, 2), 0.0f);
    EXPECT_V3D_NEAR(portal->corners[2], V3D(1, 0, -2), 0.0f);
    EXPECT_V3D_NEAR(portal->corners[3], V3D(-1, 0, -2), 0.0f);
    // The normal may point up or down, so only its size is checked here.
    EXPECT_NEAR(std::fabs(portal->plane.b), 1.0f, 1e-6f);
    // The distance goes to the nearest point of the rectangle, not to its plane: (4, 4, 0) is 3
    // past the edge and 4 above it, which gives 5.
    struct Case {
        V3D point;
        float distance;
    } cases[] = {{V3D(0.5f, 0, 1), 0}, {V3D(0, 3, 0), 3}, {V3D(0, -2, -1.5f), 2},
                 {V3D(4, 0, 0), 3},    {V3D(4, 4, 0), 5}, {V3D(-1, 0, 5), 3}};
    for (const Case& c : cases)
        EXPECT_NEAR(portal->Distance(c.point), c.distance, 1e-5f) << c.point.x << " " << c.point.y;
    // Multiplying by the normal's y component gives the expected value the right sign whichever
    // way the normal points.
    EXPECT_NEAR(portal->SignedDistance(V3D(0, 3, 0)), 3 * portal->plane.b, 1e-5f);
    // Computed once: a node that moves keeps the first corners.
    node->world.SetTranslation(V3D(100, 0, 0));
    portal->ComputeCorners(node->world);
    EXPECT_V3D_NEAR(portal->corners[0], V3D(-1, 0, 2), 0.0f);
}

TEST_F(PortalFixture, SegmentsThroughTheRectangle) {
    node->position = V3D(0, 0, 10);
    // The quarter turn about x moves the height from z to y, so the rectangle spans x from -1 to 1
    // and y from -2 to 2 at z = 10.
    QuatFromAxisAngle(&node->rotation, V3D(1, 0, 0), kPi / 2); // stands upright, facing along z
    node->UpdateTransform(nullptr);
    V3D hit;
    EXPECT_TRUE(portal->IntersectSegment(V3D(0.5f, 1, 0), V3D(0.5f, 1, 20), &hit));
    EXPECT_V3D_NEAR(hit, V3D(0.5f, 1, 10), 1e-5f);
    // A segment coming from the other side must hit too, and the hit point may be null.
    EXPECT_TRUE(portal->IntersectSegment(V3D(0, 0, 20), V3D(0, 0, 0), nullptr));
    EXPECT_FALSE(portal->IntersectSegment(V3D(3, 0, 0), V3D(3, 0, 20), nullptr)); // beside it
    EXPECT_FALSE(portal->IntersectSegment(V3D(0, 0, 0), V3D(0, 0, 9), nullptr));  // short of it
}

TEST_F(PortalFixture, ScreenBoundsWithCornersBehindTheEye) {
    CCamara eye;
    eye.mode = CCamara::MODE_ANGLES;
    eye.fov = kPi / 2;
    M4D view, projection;
    eye.GetViewMatrix(&view);
    ASSERT_TRUE(eye.GetProjection(&projection));
    // ScreenBounds takes no camera; it works from the active matrices and clip distances, so they
    // are set before it is called.
    SetCameraMatrices(view, projection);
    SetNearFar(eye.nearPlane, eye.farPlane);
    float box[6];
    struct Case {
        const char* what;
        V3D position;
        bool seen;
    } cases[] = {{"ahead", V3D(0, 0, 10), true},
                 {"behind", V3D(0, 0, -10), false},
                 {"beyond the far plane", V3D(0, 0, 2000), false},
                 {"straddling", V3D(0, 0, 0.5f), true}};
    for (const Case& c : cases) {
        // The corners are cached, so without clearing this flag every case would reuse those of
        // the first position.
        portal->cornersValid = 0;
        node->position = c.position;
        node->rotation = V4D(0, 0, 0, 1); // lying flat: corners at z ± 2
        node->UpdateTransform(nullptr);
        EXPECT_EQ(portal->ScreenBounds(box), c.seen) << c.what;
    }
    // Ahead, lying flat below the eye line: all corners project.
    portal->cornersValid = 0;
    node->position = V3D(0, -1, 10);
    node->UpdateTransform(nullptr);
    ASSERT_TRUE(portal->ScreenBounds(box));
    // The corners are at z = 8 and z = 12. The near pair is the widest, with x = ±1 / 8, and also
    // the lowest on screen, with y = -1.3333 / 8, while the far pair gives the upper bound.
    EXPECT_NEAR(box[0], -1.0f / 8, 1e-4f);
    EXPECT_NEAR(box[3], 1.0f / 8, 1e-4f);
    EXPECT_NEAR(box[1], -1.3333333f / 8, 1e-4f);
    EXPECT_NEAR(box[4], -1.3333333f / 12, 1e-4f);
    // Straddling the eye: the hidden corners are replaced by the crossings
    // of both their edges with z = 0, pulled out by the near distance / 256,
    // so the box stays symmetric.
    portal->cornersValid = 0;
    node->position = V3D(0, -1, 0.5f);
    node->UpdateTransform(nullptr);
    ASSERT_TRUE(portal->ScreenBounds(box));
    EXPECT_LT(box[1], -1.0f);
    // With a near distance of 1 the crossing at x = 1 is divided by 1 / 256, which gives 256.
    EXPECT_NEAR(box[3], 256.0f, 0.01f);
    EXPECT_NEAR(box[0], -box[3], 1e-3f);
    EXPECT_GE(box[2], 0.0f);
}

TEST_F(PortalFixture, DebugColours) {
    // With the setting at 1 a closed portal is grey and an open one is coloured by its state. At 2
    // the colours are brighter and four shapes are drawn instead of one.
    struct Case {
        uint8_t open, state;
        int show;
        uint32_t colour;
        int shapes;
    } cases[] = {{0, 2, 1, 0x808080, 1}, {1, 0, 1, 0x800000, 1}, {1, 1, 1, 0x800080, 1}, {1, 2, 1, 0x008000, 1},
                 {1, 3, 1, 0x000080, 1}, {1, 1, 2, 0xFF00FF, 4}, {1, 0, 2, 0xFFFF00, 4}};
    for (const Case& c : cases) {
        portal->open = c.open;
        portal->debugState = c.state;
        R_ShowPortals.SetValue(c.show);
        // The shape counter keeps running from case to case, so only the difference counts.
        int before = GetDebugShapeCount();
        portal->DrawDebug(nullptr);
        EXPECT_EQ(GetDebugShapeCount() - before, c.shapes);
        EXPECT_EQ(GetLastDebugShapeColour(), c.colour);
    }
    // The setting is shared, so it is switched off again for the tests that follow.
    R_ShowPortals.SetValue(0);
}

} // namespace

// The animation player (wraps, clamping, root motion, guards against endless
// updates), pose capture with its change flags, and the animated values that
// node evaluation reads through a published pose.
#include "Engine3d/Engine/animacion/Animacion.h"
#include "Engine3d/Engine/animacion/ModelPose.h"
#include "SceneKit.h"

#include <cmath>
#include <limits>

namespace {

// The root of a 25-frame walk: P(t) = (t, 5 + t/2, −2t).
V3D P(float t) {
    // Linear in t, so interpolating between whole frames gives P exactly: P(7.5) = (7.5, 8.75,
    // -15) can be compared without a tolerance for curvature.
    return V3D(t, 5.0f + 0.5f * t, -2.0f * t);
}

// The player points at the track beside it, so a copied Walk would still play the original's
// track. A copied player is fine as long as its Walk lives.
struct Walk {
    CAnimNodo track;
    CAnimPlayer player;
    explicit Walk(int frames = 25, bool loop = true) {
        track.Reset(frames, 0, ANIMCH_POS | ANIMCH_ROT);
        for (int i = 0; i < frames; ++i) {
            track.Positions()[i] = P(float(i));
            track.Rotations()[i] = V4D(0, 0, 0, 1);
        }
        player.rootTrack = &track;
        // The end is exclusive: 25 frames play from 0 to 24, and a loop is 24 frames long because
        // reaching frame 24 wraps to 0.
        player.SetRange(0, frames);
        player.noLoop = loop ? 0 : 1;
        player.Restart();
    }
    // Steps of `frames` frames at 25 frames per second.
    bool Step(float frames, bool vertical = false) { return player.Update(frames / 25.0f, vertical); }
};

TEST(AnimPlayer, WrapsAtTheLastFrameWithRootMotionPerSpan) {
    struct Case {
        float from, step;
        bool vertical;
        float time;
        int loops;
        // Motion is summed over the spans on both sides of a wrap. From 23.5 by 1 frame: P(24) -
        // P(23.5) plus P(0.5) - P(0) gives x = 0.5 + 0.5 and z = -1 - 1. Without vertical, y is
        // left out of the motion and returned as an absolute height, 5.25 here. Landing exactly on
        // 24 resets the time to 0 but keeps the last frame's height, 17.
        V3D motion, height;
    } cases[] = {
        {23.0f, 1.0f, false, 0.0f, 1, V3D(1, 0, -2), V3D(0, P(24).y, 0)},
        {23.5f, 1.0f, false, 0.5f, 1, V3D(1, 0, -2), V3D(0, P(0.5f).y, 0)},
        {23.5f, 1.0f, true, 0.5f, 1, V3D(1, 0.5f, -2), V3D()},
        {10.0f, 2.5f, false, 12.5f, 0, V3D(2.5f, 0, -5), V3D(0, P(12.5f).y, 0)},
        {0.0f, 24.0f * 10 + 3, false, 3.0f, 10, V3D(243, 0, -486), V3D(0, P(3).y, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from + c.step);
        Walk w;
        w.player.SetTime(c.from);
        ASSERT_TRUE(w.Step(c.step, c.vertical));
        EXPECT_NEAR(w.player.time, c.time, 1e-4f);
        EXPECT_EQ(w.player.loops, c.loops);
        EXPECT_V3D_NEAR(w.player.rootMotion, c.motion, 2e-3f);
        EXPECT_V3D_NEAR(w.player.rootHeight, c.height, 1e-4f);
        EXPECT_EQ(w.player.state, CAnimPlayer::PLAYING);
    }
}

TEST(AnimPlayer, ClampingPauseAndSetTime) {
    Walk w(25, false);
    w.player.SetTime(20.0f);
    // The update that reaches the end still returns true, because it moved the root: 20 + 10 is
    // cut to 24, so the motion covers 4 frames. Only the next call returns false.
    EXPECT_TRUE(w.Step(10.0f));
    EXPECT_EQ(w.player.time, 24.0f);
    EXPECT_EQ(w.player.state, CAnimPlayer::STOPPED);
    EXPECT_V3D_NEAR(w.player.rootMotion, V3D(4, 0, -8), 1e-5f);
    EXPECT_FALSE(w.Step(1.0f));
    EXPECT_EQ(w.player.time, 24.0f);

    // SetTime clamps to 0..24 and also sets a stopped player going again.
    w.player.SetTime(-3.0f);
    EXPECT_EQ(w.player.time, 0.0f);
    EXPECT_EQ(w.player.state, CAnimPlayer::PLAYING);
    w.player.SetTime(99.0f);
    EXPECT_EQ(w.player.time, 24.0f);
    w.player.SetTime(7.5f);
    // SetTime samples the root anew, so the next update measures its motion from the new place and
    // the jump itself adds none.
    EXPECT_V3D_NEAR(w.player.cachedRootPosition, P(7.5f), 1e-5f);

    w.player.Pause();
    // A paused update still succeeds, and it zeroes rootMotion so that the caller does not apply
    // the last step again.
    EXPECT_TRUE(w.Step(5.0f));
    EXPECT_EQ(w.player.time, 7.5f);
    EXPECT_V3D_NEAR(w.player.rootMotion, V3D(), 0.0f);
    w.player.Resume();
    EXPECT_TRUE(w.Step(1.0f));
    EXPECT_EQ(w.player.time, 8.5f);

    V3D p;
    V4D q;
    w.player.rootOffset = V3D(1, 1, 1);
    ASSERT_TRUE(w.player.SampleRootPose(2.0f, &p, &q, true));
    // The offset is subtracted: (2, 6, -4) - (1, 1, 1) = (1, 5, -5).
    EXPECT_V3D_NEAR(p, P(2) - V3D(1, 1, 1), 1e-6f);
    // Frame 30 lies outside the track. The call fails but still writes a zero position and an
    // identity rotation, so the outputs are never left unset.
    EXPECT_FALSE(w.player.SampleRootPose(30.0f, &p, &q, false));
    EXPECT_V3D_NEAR(p, V3D(), 0.0f);
    EXPECT_EQ(q.w, 1.0f);
}

TEST(AnimPlayer, NoStepOrSpeedHangsAnUpdate) {
    // A looping single frame holds it and keeps playing.
    Walk one(1);
    // First and last frame coincide, so a loop is 0 frames long, and taking off whole loops would
    // never bring the time back into range.
    EXPECT_TRUE(one.Step(3.0f));
    EXPECT_EQ(one.player.time, 0.0f);
    EXPECT_EQ(one.player.state, CAnimPlayer::PLAYING);
    EXPECT_V3D_NEAR(one.player.rootMotion, V3D(), 0.0f);

    // Millions of cycles in one step: counted as if stepped one by one.
    Walk far;
    // 9,600,016 frames are 400,000 loops of 24 and 16 over. The number is below 2^24, so a float
    // holds it exactly.
    ASSERT_TRUE(far.Step(24.0f * 400000 + 16));
    EXPECT_EQ(far.player.loops, 400000);
    EXPECT_NEAR(far.player.time, 16.0f, 1e-3f);
    EXPECT_NEAR(far.player.rootMotion.x, 24.0f * 400000 + 16, 1.0f);
    EXPECT_NEAR(far.player.rootMotion.z, -2.0f * (24.0f * 400000 + 16), 2.0f);

    // Infinity stays infinite however many loops are taken off, and NaN fails every ordered
    // comparison, so a wrap by repeated subtraction could not deal with either. The time has to
    // stay finite.
    for (float speed : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 1e38f}) {
        Walk w;
        w.player.SetTime(3.0f);
        w.player.speed = speed;
        EXPECT_TRUE(w.Step(1.0f));
        EXPECT_TRUE(std::isfinite(w.player.time));
    }
}

// A model fixture: one channel playing an instance of the walk.
struct PoseFixture : ::testing::Test {
    Walk walk, other;
    sAnimInstance a, b;
    sPoseSource model;
    CModelPose pose;
    PoseFixture() {
        // The copied players keep pointing at the tracks of walk and other, which live as long as
        // the fixture.
        a.player = walk.player;
        b.player = other.player;
        a.player.time = 3.25f;
        b.player.time = 7.5f;
        pose.Reset();
    }
    // The setting is global, so a test that leaves it raised would make later captures rebuild.
    ~PoseFixture() override { R_InvalidateTransformValue() = 0; }
};

TEST_F(PoseFixture, ChannelSamplesAndWeights) {
    sAnimChannel ch;
    ch.current = &a;
    ch.previous = &b;
    ch.blendWeight = 0.25f;
    ch.weight = 0.5f;
    sChannelSample s;
    s.Set(&ch);
    // Time 3.25 splits into frame 3 and fraction 0.25.
    EXPECT_EQ(s.currentFrame, 3);
    EXPECT_FLOAT_EQ(s.currentFraction, 0.25f);
    EXPECT_EQ(s.previousFrame, 7);
    // The blend weight is eased by t² × (3 - 2t): for 0.25 that is 0.0625 × 2.5.
    EXPECT_FLOAT_EQ(s.blend, 0.15625f); // 0.0625 × 2.5
    EXPECT_FLOAT_EQ(s.weight, 0.5f);
    ch.weight = -1.0f;
    s.Set(&ch);
    EXPECT_EQ(s.weight, 0.0f);
    ch.weight = 3.0f;
    s.Set(&ch);
    EXPECT_EQ(s.weight, 1.0f);
    ch.current = nullptr;
    s.Set(&ch);
    // Without a current animation there is nothing to blend into, so the previous one is dropped
    // although the channel still names it.
    EXPECT_EQ(s.previous, nullptr);
    EXPECT_EQ(s.weight, 1.0f);
}

TEST_F(PoseFixture, CaptureFlagsAndPreparedPose) {
    model.position = V3D(1, 2, 3);
    pose.Capture(&model);
    EXPECT_EQ(pose.changeFlags, POSE_POSITION | POSE_BASE_REBUILT);
    pose.Capture(&model);
    // Nothing changed, but the pose is not prepared yet, so the flags are 0 and not
    // POSE_UNCHANGED. That value needs both.
    EXPECT_EQ(pose.changeFlags, 0u);

    pose.prepared = 1; // as the model does once it has prepared its nodes
    pose.Capture(&model);
    EXPECT_EQ(pose.changeFlags, uint32_t(POSE_UNCHANGED));
    EXPECT_EQ(pose.prepared, 1);

    struct Case {
        const char* what;
        void (*change)(sPoseSource&, CModelPose&, sAnimInstance&);
        // Zero stands for a change outside the transform: no part of the base matrix moved, but
        // the prepared nodes may not be reused, so prepared has to drop to 0.
        uint32_t flags;
    } cases[] = {
        {"invalidate setting", [](sPoseSource&, CModelPose&, sAnimInstance&) { R_InvalidateTransformValue() = 1; }, 0},
        {"dirty", [](sPoseSource&, CModelPose& p, sAnimInstance&) { p.dirty = 1; }, 0},
        {"lights", [](sPoseSource& m, CModelPose&, sAnimInstance&) { m.hasLights = true; }, 0},
        {"animation", [](sPoseSource& m, CModelPose&, sAnimInstance& a) { m.channels[2].current = &a; }, 0},
        {"rotation", [](sPoseSource& m, CModelPose&, sAnimInstance&) { m.rotation.y = 1; },
         POSE_ROTATION | POSE_BASE_REBUILT},
        {"pivot and extra", [](sPoseSource& m, CModelPose&, sAnimInstance&) { m.pivot.x = m.extraRotation.z = 1; },
         POSE_PIVOT | POSE_EXTRA_ROTATION | POSE_BASE_REBUILT},
        {"not a number", [](sPoseSource& m, CModelPose&, sAnimInstance&) { m.position.x = std::nanf(""); },
         POSE_POSITION | POSE_BASE_REBUILT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Model, pose and instance are copied so that one case's change does not reach the next.
        // The instance must outlive Capture, since the animation case stores its address in a
        // channel.
        sPoseSource m = model;
        CModelPose p = pose;
        sAnimInstance inst = a;
        c.change(m, p, inst);
        p.Capture(&m);
        EXPECT_EQ(p.changeFlags, c.flags);
        EXPECT_EQ(p.prepared, 0);
        EXPECT_EQ(p.dirty, 0);
        // The setting is not part of the copies, so it is put back by hand.
        R_InvalidateTransformValue() = 0;
    }
}

TEST_F(PoseFixture, BaseMatrixAndBlendedRootOffset) {
    a.player.rootOffset = V3D(2, 0, 0);
    b.player.rootOffset = V3D(0, 0, 4);
    model.channels[0].current = &a;
    model.channels[0].previous = &b;
    model.channels[0].blendWeight = 0.5f;
    model.position = V3D(10, 0, 0);
    model.rotation = V3D(0.3f, 1.0f, 0);
    model.extraRotation = V3D(0, 0, 0.5f);
    model.pivot = V3D(0, 1, 0);
    pose.Capture(&model);
    // Easing leaves 0.5 at 0.5, so the offset is the plain mean of (2, 0, 0) and (0, 0, 4).
    EXPECT_V3D_NEAR(pose.rootOffset, V3D(1, 0, 2), 1e-6f);
    EXPECT_TRUE(pose.changeFlags & POSE_ROOT_OFFSET);
    V3D point(1, 2, 3), moved, expect;
    M4DTransformPoint(&moved, point, pose.baseMatrix);
    V3D turned;
    // The order the base matrix must keep: add root offset and pivot, giving (2, 3, 5), turn by
    // the extra rotation, then by the rotation, and add the position last. Swapping the two turns
    // gives another result, as both angles are nonzero.
    V3DRotateEuler(&turned, point + V3D(1, 0, 2) + V3D(0, 1, 0), model.extraRotation);
    V3DRotateEuler(&expect, turned, model.rotation);
    EXPECT_V3D_NEAR(moved, expect + V3D(10, 0, 0), 1e-5f);
    EXPECT_EQ(pose.samples[0].currentFrame, 3);
    EXPECT_EQ(pose.samples[1].current, nullptr);

    pose.Reset();
    EXPECT_EQ(pose.drawListCacheIndex, -1);
    EXPECT_EQ(pose.valid, 0);
    EXPECT_EQ(pose.baseMatrix.m[12], 0.0f);
}

// An animation scene whose track for node id 1 carries light, visibility and a bent path.
struct LitScene {
    CEscena holder;
    sAnimInstance instance;
    LitScene() {
        holder.animation = new CAnimacion();
        holder.animation->Init(1, 4, 0);
        CAnimNodo* t = holder.animation->GetTrack(0);
        t->Reset(4, 0, ANIMCH_POS | ANIMCH_ROT | ANIMCH_COLOR | ANIMCH_INTENSITY | ANIMCH_VIS);
        const V3D path[4] = {V3D(0, 0, 0), V3D(1, 0, 0), V3D(1, 0, 1), V3D(2, 0, 1)};
        for (int i = 0; i < 4; ++i) {
            t->Positions()[i] = path[i];
            t->Rotations()[i] = V4D(0, 0, 0, 1);
            uint8_t* c = t->Colours() + 4 * i;
            c[0] = uint8_t(50 * i), c[1] = 0, c[2] = 255, c[3] = 0;
            t->Intensities()[i] = 1.0f;
            t->Visibility()[i] = uint8_t(255 - 60 * i);
        }
        // Node id and track index differ on purpose of the lookup: id 1 leads to track 0, so using
        // the id as an index would miss.
        holder.animation->SetNodeTrack(1, 0);
        instance.scene = &holder;
    }
};

TEST(NodeEvaluation, SmoothPathVisibilityAndColour) {
    LitScene lit;
    CNodo3D node;
    node.id = 1;
    CModelPose pose;
    pose.samples[2].current = &lit.instance;
    pose.samples[2].currentFrame = 1;
    pose.samples[2].currentFraction = 0.25f;
    // The published pose is read through its address, not copied: the frame changed further down
    // takes effect without publishing again.
    PublishPose(&pose);
    V3D p;
    V4D q;
    ASSERT_TRUE(node.EvaluatePose(&p, &q));
    // A quarter of the way from (1, 0, 0) at frame 1 to (1, 0, 1) at frame 2.
    EXPECT_V3D_NEAR(p, V3D(1, 0, 0.25f), 1e-6f);
    node.flags = NODO_BEZIER_POS;
    ASSERT_TRUE(node.EvaluatePose(&p, &q));
    V3D smooth;
    lit.holder.animation->GetTrack(0)->SampleSmoothPos(&smooth, nullptr, 1, 0.25f);
    EXPECT_V3D_NEAR(p, smooth, 1e-6f);
    EXPECT_GT(p.x, 1.0f); // the curve bows toward where the path goes next

    uint8_t vis = 0;
    ASSERT_TRUE(node.GetAnimatedVisibility(&vis));
    EXPECT_EQ(vis, 180); // 195 − 15
    V3D colour;
    float intensity = 0;
    ASSERT_TRUE(node.GetAnimatedColor(&colour, &intensity));
    // Red is 50 at frame 1 and 100 at frame 2, so 62.5 at a quarter, scaled from bytes to 0..1.
    EXPECT_NEAR(colour.x, 62.5f / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(intensity, 1.0f);
    pose.samples[2].currentFrame = 9; // outside the track: nothing animated
    EXPECT_FALSE(node.GetAnimatedVisibility(&vis));
    EXPECT_FALSE(node.EvaluatePose(&p, &q));
    // The pose is a local, so it has to be withdrawn before it goes out of scope.
    PublishPose(nullptr);
}

} // namespace

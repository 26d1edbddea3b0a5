// Joints through the layer: a fixed joint holds a body to the world, the
// anchor moves with the body and can be set, a 6-DOF joint keeps its locked
// axes and frees the others, joints break by force and by torque, a released
// actor leaves its joints broken, and linked bodies collide unless the flag
// is cleared.
#include "PhysxTestKit.h"

#include <cmath>

namespace {

class JointTest : public SceneTest {
protected:
    NxJoint* WorldJoint(NxActor* a, const NxVec3& at) {
        NxFixedJointDesc desc;
        desc.actor[0] = a;
        desc.setGlobalAnchor(at);
        return scene->createJoint(desc);
    }
};

TEST_F(JointTest, AFixedJointHoldsABodyToTheWorldAndItsAnchorMovesWithIt) {
    NxActor* box = AddBox(NxVec3(0, 500, 0), NxVec3(10, 10, 10));
    NxJoint* joint = WorldJoint(box, NxVec3(0, 500, 0));
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(scene->getNbJoints(), 1u);
    Step(60);
    EXPECT_NEAR(box->getGlobalPosition().y, 500.0f, 1.0f);
    const NxVec3 anchor = joint->getGlobalAnchor();
    EXPECT_NEAR(anchor.x, 0.0f, 0.5f);
    EXPECT_NEAR(anchor.y, 500.0f, 1.0f);
    EXPECT_EQ(joint->getState(), NX_JS_SIMULATING);
    // a new anchor above the body: it hangs from there
    joint->setGlobalAnchor(NxVec3(0, 520, 0));
    EXPECT_NEAR(joint->getGlobalAnchor().y, 520.0f, 0.5f);
    scene->releaseJoint(*joint);
    EXPECT_EQ(scene->getNbJoints(), 0u);
    Step(30);
    EXPECT_LT(box->getGlobalPosition().y, 480.0f);
}

TEST_F(JointTest, ASixDofJointKeepsItsLockedAxesAndFreesTheOthers) {
    NxActor* box = AddBox(NxVec3(0, 500, 0), NxVec3(10, 10, 10));
    NxD6JointDesc desc;
    desc.actor[0] = box;
    desc.setGlobalAnchor(NxVec3(0, 500, 0));
    // the joint's x runs along its axis: here the world's up
    desc.setGlobalAxis(NxVec3(0, 1, 0));
    desc.yMotion = desc.zMotion = NX_D6JOINT_MOTION_LOCKED;
    desc.xMotion = NX_D6JOINT_MOTION_LIMITED;
    desc.linearLimit.value = 50;
    ASSERT_NE(scene->createJoint(desc), nullptr);
    box->setLinearVelocity(NxVec3(300, 0, 300));
    Step(60);
    const NxVec3 p = box->getGlobalPosition();
    EXPECT_NEAR(p.x, 0.0f, 2.0f);
    EXPECT_NEAR(p.z, 0.0f, 2.0f);
    // it slides down its one limited axis until the limit
    EXPECT_NEAR(p.y, 450.0f, 3.0f);
}

TEST_F(JointTest, JointsBreakByForceAndByTorque) {
    NxActor* pulled = AddBox(NxVec3(0, 500, 0), NxVec3(10, 10, 10), 10);
    NxJoint* byForce = WorldJoint(pulled, NxVec3(0, 500, 0));
    // 10 kg in 980 cm/s² is held by 9800, a little more while it settles
    byForce->setBreakable(50000, NX_MAX_F32);
    Step(20);
    EXPECT_EQ(byForce->getState(), NX_JS_SIMULATING);
    pulled->addForce(NxVec3(0, -3000, 0), NX_IMPULSE, true);
    Step(2);
    EXPECT_EQ(byForce->getState(), NX_JS_BROKEN);

    NxActor* turned = AddBox(NxVec3(200, 500, 0), NxVec3(10, 10, 10), 10);
    NxJoint* byTorque = WorldJoint(turned, NxVec3(200, 500, 0));
    byTorque->setBreakable(NX_MAX_F32, 1e5f);
    Step(20);
    EXPECT_EQ(byTorque->getState(), NX_JS_SIMULATING);
    turned->setAngularVelocity(NxVec3(0, 50, 0));
    Step(2);
    EXPECT_EQ(byTorque->getState(), NX_JS_BROKEN);
    NxReal f = 0, t = 0;
    byTorque->getBreakable(f, t);
    EXPECT_FLOAT_EQ(t, 1e5f);
}

TEST_F(JointTest, AReleasedActorLeavesItsJointBrokenAndBadDescriptionsAreRefused) {
    NxActor* a = AddBox(NxVec3(0, 500, 0), NxVec3(10, 10, 10));
    NxActor* b = AddBox(NxVec3(30, 500, 0), NxVec3(10, 10, 10));
    NxFixedJointDesc desc;
    desc.actor[0] = a, desc.actor[1] = b;
    desc.setGlobalAnchor(NxVec3(15, 500, 0));
    NxJoint* joint = scene->createJoint(desc);
    ASSERT_NE(joint, nullptr);
    scene->releaseActor(*b);
    EXPECT_EQ(joint->getState(), NX_JS_BROKEN);
    Step(5);
    EXPECT_NEAR(joint->getGlobalAnchor().x, 15.0f, 0.5f);
    scene->releaseJoint(*joint);

    NxFixedJointDesc none;
    EXPECT_EQ(scene->createJoint(none), nullptr);
    NxFixedJointDesc self;
    self.actor[0] = self.actor[1] = a;
    EXPECT_EQ(scene->createJoint(self), nullptr);
    EXPECT_FALSE(out.errors.empty());
}

TEST_F(JointTest, LinkedBodiesCollideUnlessTheFlagIsCleared) {
    // a free box falling onto a box held to the world by a loose joint
    for (bool collide : {true, false}) {
        NxActor* held = AddBox(NxVec3(0, 300, 0), NxVec3(10, 10, 10));
        NxActor* falling = AddBox(NxVec3(0, 340, 0), NxVec3(10, 10, 10));
        NxJoint* hold = WorldJoint(held, NxVec3(0, 300, 0));
        NxD6JointDesc link;
        link.actor[0] = held, link.actor[1] = falling;
        link.setGlobalAnchor(NxVec3(0, 320, 0));
        link.jointFlags = collide ? NX_JF_COLLISION_ENABLED : 0;
        NxJoint* loose = scene->createJoint(link);
        ASSERT_NE(loose, nullptr);
        Step(60);
        const float y = falling->getGlobalPosition().y;
        if (collide)
            EXPECT_GT(y, 315.0f) << "rests on the held box";
        else
            EXPECT_LT(y, 300.0f) << "falls through it";
        scene->releaseJoint(*loose);
        scene->releaseJoint(*hold);
        scene->releaseActor(*falling);
        scene->releaseActor(*held);
    }
}

} // namespace

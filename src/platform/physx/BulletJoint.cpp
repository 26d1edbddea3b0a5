// Joints on Bullet's generic 6-DOF constraint: the 6-DOF joint with its
// motion limits and the fixed joint (every axis locked). Bullet's own
// breaking threshold is one impulse and ignores the torque, so each joint
// reads the force and torque it applied after every sub-step and breaks when
// either passes its limit. A broken joint stays until released, answering
// its last anchor.
#include "platform/physx/BulletBackend.h"

#include <algorithm>
#include <cmath>

namespace nxb {

namespace {

// Force kg·m/s² to kg·cm/s², torque kg·m²/s² to kg·cm²/s².
const btScalar kForceToNx = btScalar(100);
const btScalar kTorqueToNx = btScalar(10000);

// A vector shorter than 1e-6 gives the fallback instead of a division by nearly zero. The fallback
// is returned unscaled, so callers must pass one of unit length.
btVector3 Unit(const NxVec3& v, const btVector3& fallback) {
    btVector3 b(v.x, v.y, v.z);
    const btScalar len = b.length();
    return len > btScalar(1e-6) ? b / len : fallback;
}

// The joint frame: x along the axis (the twist), y along the normal made
// perpendicular to it.
btMatrix3x3 Basis(const NxVec3& axis, const NxVec3& normal) {
    const btVector3 x = Unit(axis, btVector3(0, 0, 1));
    btVector3 y = Unit(normal, btVector3(1, 0, 0));
    y = y - x * x.dot(y);
    // A normal parallel to the axis leaves nothing once its share along the axis is taken out.
    // Axis (0,0,1) with normal (0,0,1) gives y = 0, and normalising that would divide by zero, so
    // btPlaneSpace1 supplies some perpendicular instead.
    if (y.length2() < btScalar(1e-8)) {
        btVector3 z;
        btPlaneSpace1(x, y, z);
    }
    y.normalize();
    const btVector3 z = x.cross(y);
    // The constructor takes its elements row by row, so this listing puts x, y and z in the
    // columns. The matrix then turns joint coordinates into those of the body.
    return btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
}

btTransform Frame(const ActorImpl* actor, const NxJointDesc& desc, int i) {
    const btMatrix3x3 basis = Basis(desc.localAxis[i], desc.localNormal[i]);
    // Without an actor the anchor stays a world position, because the fixed body that createJoint
    // uses for that side sits at the world origin.
    if (!actor)
        return btTransform(basis, PosToBt(desc.localAnchor[i]));
    // the body's frame sits at the centre of mass
    return btTransform(basis, PosToBt(desc.localAnchor[i] - actor->centre));
}

// Sets one axis of the constraint. Bullet reads a lower limit above the upper one as a free axis
// and equal limits as a locked one, so free becomes 1 and -1, locked 0 and 0, and limited a range
// symmetric about zero, whatever the sign of the value.
void Limit(btGeneric6DofConstraint* c, int axis, NxD6JointMotion motion, btScalar value, bool linear) {
    btScalar lo = 0, hi = 0;
    if (motion == NX_D6JOINT_MOTION_FREE)
        lo = 1, hi = -1;
    else if (motion == NX_D6JOINT_MOTION_LIMITED)
        lo = -std::fabs(value), hi = std::fabs(value);
    if (linear) {
        // Bullet sets the three axes together, so the present limits are read first and just one
        // component is replaced. Otherwise each call would wipe out the two other axes.
        btVector3 l, h;
        c->getLinearLowerLimit(l), c->getLinearUpperLimit(h);
        l[axis] = lo, h[axis] = hi;
        c->setLinearLowerLimit(l), c->setLinearUpperLimit(h);
    } else {
        btVector3 l, h;
        c->getAngularLowerLimit(l), c->getAngularUpperLimit(h);
        l[axis] = lo, h[axis] = hi;
        c->setAngularLowerLimit(l), c->setAngularUpperLimit(h);
    }
}

} // namespace

void ClearFeedback(btJointFeedback& f) {
    // the solver adds to it, and btVector3 starts unset
    f.m_appliedForceBodyA.setZero(), f.m_appliedTorqueBodyA.setZero();
    f.m_appliedForceBodyB.setZero(), f.m_appliedTorqueBodyB.setZero();
}

// Either pointer may be null when the caller wants one side. An actor handed back can be null too:
// that side is the world, or its actor has been released.
void JointImpl::getActors(NxActor** actor1, NxActor** actor2) {
    if (actor1)
        *actor1 = actors[0];
    if (actor2)
        *actor2 = actors[1];
}

// The frame offset is relative to side A's centre of mass, so that body's transform alone takes it
// to the world. A broken joint no longer follows its bodies and answers the stored point.
NxVec3 JointImpl::getGlobalAnchor() const {
    if (broken || !constraint)
        return anchorAtBreak;
    const btVector3 p =
        constraint->getRigidBodyA().getCenterOfMassTransform() * constraint->getFrameOffsetA().getOrigin();
    return PosToNx(p);
}

void JointImpl::setGlobalAnchor(const NxVec3& point) {
    if (broken || !constraint)
        return;
    const btVector3 p = PosToBt(point);
    btTransform a = constraint->getFrameOffsetA(), b = constraint->getFrameOffsetB();
    // The point is brought into both bodies' frames at their present poses, so the two anchors
    // coincide from here on. The axes of the frames stay as they were.
    a.setOrigin(constraint->getRigidBodyA().getCenterOfMassTransform().inverse() * p);
    b.setOrigin(constraint->getRigidBodyB().getCenterOfMassTransform().inverse() * p);
    constraint->setFrames(a, b);
}

NxScene& JointImpl::getScene() const {
    return *scene;
}

void JointImpl::Break() {
    if (broken)
        return;
    // The anchor must be read before the flag is set, because getGlobalAnchor answers
    // anchorAtBreak as soon as the joint is broken.
    anchorAtBreak = getGlobalAnchor();
    broken = true;
    if (constraint && scene->world)
        scene->world->removeConstraint(constraint);
    // A body that fell asleep while the joint held it would go on hanging in place, so both sides
    // are woken.
    for (ActorImpl* a : actors)
        if (a && a->body)
            a->body->activate(true);
}

// Bullet's feedback is already divided by the step, so it holds forces rather than impulses and h
// is not needed.
void JointImpl::CheckBreak(btScalar h) {
    (void)h;
    if (broken || !constraint)
        return;
    // measured on a body's side, the torque taken about the anchor rather
    // than that body's centre of mass
    const bool sideA = actors[0] != nullptr;
    const btRigidBody& body = sideA ? constraint->getRigidBodyA() : constraint->getRigidBodyB();
    const btVector3& f = sideA ? feedback.m_appliedForceBodyA : feedback.m_appliedForceBodyB;
    const btVector3& t = sideA ? feedback.m_appliedTorqueBodyA : feedback.m_appliedTorqueBodyB;
    const btTransform& frame = sideA ? constraint->getFrameOffsetA() : constraint->getFrameOffsetB();
    // The anchor's offset from the centre of mass, turned into world directions to match the force
    // and torque.
    const btVector3 lever = body.getCenterOfMassTransform().getBasis() * frame.getOrigin();
    const btScalar force = f.length() * kForceToNx;
    // A pull of 10 N at the end of a 0.5 m lever gives 5 N·m about the centre of mass. Taking
    // lever x force away leaves 0, so a plain pull counts towards the force limit and not the
    // torque limit.
    const btScalar torque = (t - lever.cross(f)).length() * kTorqueToNx;
    // f and t refer into the feedback, so both magnitudes are worked out before it is zeroed.
    // Without the reset the next sub-step's load would be added to this one.
    ClearFeedback(feedback);
    if (force > btScalar(maxForce) || torque > btScalar(maxTorque))
        Break();
}

NxJoint* SceneImpl::createJoint(const NxJointDesc& desc) {
    if (!desc.isValid()) {
        Report(NXE_INVALID_PARAMETER, "createJoint: invalid joint description");
        return nullptr;
    }
    auto* a0 = static_cast<ActorImpl*>(desc.actor[0]);
    auto* a1 = static_cast<ActorImpl*>(desc.actor[1]);
    // A null actor stands for the world and passes. Any other must be in this scene's list, since
    // the constraint is added to this scene's world.
    for (ActorImpl* a : {a0, a1})
        if (a && std::find(actors.begin(), actors.end(), a) == actors.end()) {
            Report(NXE_INVALID_PARAMETER, "createJoint: an actor of another scene");
            return nullptr;
        }
    btRigidBody& rbA = a0 ? *a0->body : btTypedConstraint::getFixedBody();
    btRigidBody& rbB = a1 ? *a1->body : btTypedConstraint::getFixedBody();
    // The last argument makes Bullet measure the linear limits in the frame of side A.
    auto* c = new btGeneric6DofConstraint(rbA, rbB, Frame(a0, desc, 0), Frame(a1, desc, 1), true);
    // Each axis starts locked, which already is the fixed joint. The 6-DOF case below overwrites
    // these limits with its own.
    for (int i = 0; i < 3; ++i) {
        Limit(c, i, NX_D6JOINT_MOTION_LOCKED, 0, true);
        Limit(c, i, NX_D6JOINT_MOTION_LOCKED, 0, false);
    }
    // The cast relies on the type field: a description marked NX_JOINT_D6 has to be an
    // NxD6JointDesc.
    if (desc.type == NX_JOINT_D6) {
        const auto& d = static_cast<const NxD6JointDesc&>(desc);
        const btScalar linear = btScalar(d.linearLimit.value) * kToMetres;
        Limit(c, 0, d.xMotion, linear, true);
        Limit(c, 1, d.yMotion, linear, true);
        Limit(c, 2, d.zMotion, linear, true);
        if (d.twistMotion == NX_D6JOINT_MOTION_LIMITED) {
            btVector3 l, h;
            c->getAngularLowerLimit(l), c->getAngularUpperLimit(h);
            // The twist range need not be symmetric, so it bypasses Limit. The two ends are sorted
            // because a low end above the high one would free the axis in Bullet.
            l[0] = std::min(d.twistLimit.low.value, d.twistLimit.high.value);
            h[0] = std::max(d.twistLimit.low.value, d.twistLimit.high.value);
            c->setAngularLowerLimit(l), c->setAngularUpperLimit(h);
        } else {
            Limit(c, 0, d.twistMotion, 0, false);
        }
        // Bullet keeps the middle axis within a quarter turn
        const btScalar quarter = SIMD_HALF_PI - btScalar(0.01);
        // A free first swing becomes a limited one of about 1.56 rad, and a larger limit such as
        // 2.0 is cut to the same value. A locked axis ignores the value passed.
        Limit(c, 1, d.swing1Motion == NX_D6JOINT_MOTION_FREE ? NX_D6JOINT_MOTION_LIMITED : d.swing1Motion,
              d.swing1Motion == NX_D6JOINT_MOTION_FREE ? quarter : std::min(btScalar(d.swing1Limit.value), quarter),
              false);
        Limit(c, 2, d.swing2Motion, d.swing2Limit.value, false);
    }
    auto* j = new JointImpl;
    j->scene = this;
    j->type = desc.type;
    j->flags = desc.jointFlags;
    j->actors[0] = a0, j->actors[1] = a1;
    j->constraint = c;
    j->maxForce = desc.maxForce, j->maxTorque = desc.maxTorque;
    j->userData = desc.userData;
    ClearFeedback(j->feedback);
    // The constraint keeps a pointer into the joint object, so it has to be deleted before the
    // joint.
    c->setJointFeedback(&j->feedback);
    c->enableFeedback(true);
    // Bullet's argument asks whether to disable collision between the linked bodies, hence the
    // negated flag.
    world->addConstraint(c, !(desc.jointFlags & NX_JF_COLLISION_ENABLED));
    for (ActorImpl* a : {a0, a1})
        if (a && a->IsMoving())
            a->body->activate(true);
    joints.push_back(j);
    return j;
}

// The joint is looked up before it is touched, so a foreign one is merely reported. Break takes
// the constraint out of the world and wakes the bodies. For a joint that broke earlier it does
// nothing, as the removal is already done.
void SceneImpl::releaseJoint(NxJoint& joint) {
    auto* j = static_cast<JointImpl*>(&joint);
    auto it = std::find(joints.begin(), joints.end(), j);
    if (it == joints.end()) {
        Report(NXE_INVALID_PARAMETER, "releaseJoint: not a joint of this scene");
        return;
    }
    joints.erase(it);
    j->Break();
    delete j->constraint;
    delete j;
}

} // namespace nxb

using namespace nxb;

// The actors must be filled in first: a slot that is still null takes the world point unchanged.
void NxJointDesc::setGlobalAnchor(const NxVec3& point) {
    for (int i = 0; i < 2; ++i)
        localAnchor[i] = actor[i] ? actor[i]->getGlobalPose().getInverseRT() * point : point;
}

void NxJointDesc::setGlobalAxis(const NxVec3& axis) {
    for (int i = 0; i < 2; ++i) {
        NxVec3 a = axis;
        if (actor[i]) {
            NxMat34 inv = actor[i]->getGlobalPose().getInverseRT();
            // A direction may be rotated but not moved. With the translation left in, an unrotated
            // actor at (100,0,0) would turn the axis (0,1,0) into (-100,1,0).
            inv.t.zero();
            a = inv * axis;
        }
        localAxis[i] = a;
        // any normal perpendicular to the axis
        const btVector3 x = Unit(a, btVector3(0, 0, 1));
        btVector3 y, z;
        btPlaneSpace1(x, y, z);
        localNormal[i] = NxVec3(float(y.x()), float(y.y()), float(y.z()));
    }
}

// One side may be the world, but not both, and an actor cannot be joined to itself.
bool NxJointDesc::isValid() const {
    if (!actor[0] && !actor[1])
        return false;
    if (actor[0] == actor[1])
        return false;
    // Written as a negated comparison so that NaN is refused along with zero and negative limits.
    // Infinity passes and means a joint that no load breaks.
    if (!(maxForce > 0) || !(maxTorque > 0))
        return false;
    for (int i = 0; i < 2; ++i)
        if (!std::isfinite(localAnchor[i].x) || !std::isfinite(localAnchor[i].y) || !std::isfinite(localAnchor[i].z))
            return false;
    return type == NX_JOINT_FIXED || type == NX_JOINT_D6;
}

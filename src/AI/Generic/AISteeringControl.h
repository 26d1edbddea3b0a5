// cAISteeringControl ("AI STEERING CONTROL"): the state of creatures that
// fly or glide instead of walking a path. It keeps a velocity, adds a
// steering force each step (ComputeSteering, which creatures override),
// limits the speed, then moves and turns the entity along the velocity.
// Two full passes a step: the first integrates, the second applies.
//
// cAISteeringHelper: the shared, stateless steering behaviours (seek, flee,
// circling, random offsets) that creatures combine into their forces.
#pragma once

#include "AI/Generic/AIState.h"
#include "Global/Math/Vector.h"
#include "Global/Math/VectorInline.h"

struct sWalkCharControl;

class cAISteeringControl : public cAIState {
public:
    cAISteeringControl(cEntity* entity, cAIComponent* creator);

    const char* GetDesc() const override { return "AI STEERING CONTROL"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "AI STEERING CONTROL")) || cAIState::IsThisYourDesc(desc);
    }
    bool OnActivate() override;
    bool PeriodicTick() override;
    bool AccessFloat(const char* name, double* value, bool set) override;

    // Added operations, in slot order.
    virtual V3D ComputeSteering(float dt);
    virtual void ApplyToControl();
    virtual void OnStart() {}
    virtual void ApplyVelocity(float dt);

    // One integration: dt capped at 0.1, force over mass, speed limit, walk value.
    void Integrate(float step);

    sWalkCharControl* GetControl() const { return m_control; }
    cEntity* GetMovedEntity() const { return m_moved; }

    // Zero until a creature sets it; ApplyToControl then writes the minimum walk factor.
    float maxSpeed = 0.0f;
    float mass = 0.1f;
    V3D velocity;
    V3D direction;
    float minWalkFactor = 0.3f;
    V3D lastForce;
    // Read only by the creatures that use it.
    float radius = 0.0f;

private:
    sWalkCharControl* m_control;
    cEntity* m_moved;
};

class cAISteeringHelper {
public:
    V3D SteerSeek(const cAISteeringControl& c, const V3D& point) const;
    // SteerSeek with the moved entity's position already read.
    V3D SteerSeekFrom(const cAISteeringControl& c, const V3D& position, const V3D& point) const {
        return V3DNormalizedInline(point - position) * c.maxSpeed - c.velocity;
    }
    V3D SteerSeekXZ(const cAISteeringControl& c, const V3D& point) const;
    V3D SteerFlee(const cAISteeringControl& c, const V3D& point) const;
    V3D SteerFleeXZ(const cAISteeringControl& c, const V3D& point) const;
    V3D SteerCircleLeft(const cAISteeringControl& c, const V3D& point) const;
    V3D SteerCircleLeftXZ(const cAISteeringControl& c, const V3D& point) const;
    V3D SteerCircleRight(const cAISteeringControl& c, const V3D& point) const;
    V3D SteerCircleRightXZ(const cAISteeringControl& c, const V3D& point) const;
    // Each component in [-r, r]; draws for z, y, x in that order.
    V3D RandomV3DInRange(float r) const;
};

// Made on first use; ReleaseSharedSteering (level reset) deletes it.
cAISteeringHelper* GetSteeringHelper();

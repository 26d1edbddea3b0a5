// CSteeringEntity ("SteeringEntity"): a living entity moved by a steering
// force instead of animation or physics.
//
// Every logic slot (at most 0.1 s) it takes a force, from the script function
// it names ("SteeringFunction", which sets "v3SteeringForce") or else from
// ComputeSteeringForce, integrates it into its velocity by its steering mass,
// clamps the speed to its maximum steering speed, moves and turns to face
// its velocity. A zero velocity keeps the last heading and angles.
#pragma once

#include "Entities/WithLifeEntity.h"

namespace EntityType {
const uint32_t SteeringEntity = 0x68765049;
} // namespace EntityType

class CSteeringEntity : public cWithLifeEntity {
public:
    CSteeringEntity(const char* name, float x, float y, float z);
    ~CSteeringEntity() override;

    const char* GetTypeName() const override { return "SteeringEntity"; }
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;

    const char* GetEntityTypeName() const override { return "SteeringEntity"; }
    bool IsTypeHash(uint32_t hash) const override {
        return hash == EntityType::SteeringEntity || cWithLifeEntity::IsTypeHash(hash);
    }
    bool IsTypeName(const char* typeName) const override;
    void DebugRender() override;
    // The steering step.
    void UpdateTimers(float step) override;

    virtual V3D ComputeSteeringForce(float step) {
        (void)step;
        return V3D();
    }

    float GetMaxSteeringSpeed() const { return m_maxSteeringSpeed; }
    void SetMaxSteeringSpeed(float speed) { m_maxSteeringSpeed = speed; }
    float GetSteeringMass() const { return m_steeringMass; }
    void SetSteeringMass(float mass) { m_steeringMass = mass; }
    V3D GetSteeringVelocity() const { return m_velocity; }
    void SetSteeringVelocity(const V3D& velocity) { m_velocity = velocity; }
    V3D GetSteeringForce() const { return m_steeringForce; }
    V3D GetHeading() const { return m_heading; }
    cEntity* GetParent() const { return m_parent.Get(); }

private:
    float m_maxSteeringSpeed = 1000.0f;
    float m_steeringMass = 1.0f;
    cPy_Function m_steeringFunction;
    V3D m_heading;
    V3D m_steeringForce;
    V3D m_velocity;
    EntityRef m_parent;
};

cEntity* MakeSteeringEntity(const char* name, float x, float y, float z);

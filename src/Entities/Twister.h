// cTwister: a whirlwind that carries physics bodies around a vertical axis,
// lifting them to three quarters of its column and letting them sink to one
// quarter, pulling in those beyond its carrying circle.
//
// A twister stays out of the collision grid; the physics scene keeps it in
// its twister list and runs UpdatePhysics once per physics step, which asks
// the world to call "!PhysicsSlotCall" for the bodies in its capsule with the
// twister as the current one. A deleted twister leaves the scene's list.
#pragma once

#include "Entities/Entity.h"

class cTwister : public cEntity {
public:
    cTwister(const char* name, float x, float z, float yMin, float yMax, float radiusInf, float radiusRot);
    ~cTwister() override;

    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool IsTypeHash(uint32_t hash) const override { return hash == EntityType::Twister || cEntity::IsTypeHash(hash); }
    bool IsTypeName(const char* typeName) const override;
    void UpdatePhysics(float step) override;

    // The twister's pull on one body.
    void MoveBody(cEntity* body);

    float YMin, YMax, RadiusInf, RadiusRot;
    float ModVel = 400.0f;
    float ModAscVel = 100.0f;
    float ModVelInside = 400.0f;
    bool Freeze = false;
};

// The twister whose step is running ("!PhysicsSlotCall" works for it).
cTwister* GetCurrentTwister();

// CSphereMissileEntity ("SphereMissile"): a rolling, bouncing ball moved by
// its own integrator rather than the physics scene.
//
// Each logic slot (at most 1/15 s) it sums the forces pushed for the step
// (its weight among them), integrates its own velocity, sweeps its radius
// along the step against the level and against characters, and bounces by
// pushing reaction forces into the next step. After enough hits near a floor
// it switches itself off and calls "OnZeroSpeed". It spins with its speed,
// or follows its direction, or turns to the angles a script armed for its
// stop. The enemies' projectiles derive from it.
#pragma once

#include "Entities/WithLifeEntity.h"
#include "Global/Array/NodePool.h"

namespace EntityType {
const uint32_t SphereMissile = 0x6CEA75E0;
} // namespace EntityType

class CSphereMissileEntity : public cWithLifeEntity {
public:
    CSphereMissileEntity(const char* name, float x, float y, float z);
    ~CSphereMissileEntity() override;

    const char* GetTypeName() const override { return "SphereMissile"; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    const char* GetEntityTypeName() const override { return "SphereMissile"; }
    bool IsTypeHash(uint32_t hash) const override {
        return hash == EntityType::SphereMissile || cWithLifeEntity::IsTypeHash(hash);
    }
    bool IsTypeName(const char* typeName) const override;
    void DebugRender() override;
    // The physics step.
    void UpdateTimers(float step) override;

    virtual void NotifyHit(const V3D& point, const V3D& normal, cEntity* entity, const char* surface);
    virtual bool TrySettle();
    virtual bool TestCollision(float step, V3D* point, V3D* normal);
    virtual void CallOnZeroSpeed();
    virtual void SetIgnoresCollisions(bool on) { m_bIgnoresCollisions = on; }
    virtual bool GetIgnoresCollisions() const { return m_bIgnoresCollisions; }

    // The unit vector of velocity − 2(velocity·normal)·normal.
    static V3D ReflectDirection(const V3D& velocity, const V3D& normal);
    void SetParent(cEntity* parent);
    cEntity* GetParent() const { return m_parent.Get(); }
    void ApplyForce(const V3D& force);

    V3D GetSphereVelocity() const { return m_velocity; }
    void SetSphereVelocity(const V3D& velocity) { m_velocity = velocity; }
    V3D GetAcceleration() const { return m_acceleration; }
    const CNodePool& GetForces() const { return m_forces; }
    bool IsEnabled() const { return m_bEnabled; }
    int GetReboundCounter() const { return m_reboundCounter; }
    bool IsRepositionActive() const { return m_repositionActive; }
    float GetSphereRadius() const { return m_sphereRadius; }
    // The thrower's team: -1 means the missile tests no characters.
    int GetColorToIgnore() const { return m_colorToIgnore; }

protected:
    // The last step's displacement and the flight direction as angles, for the kinds' own sweeps.
    void SetStepDirection(const V3D& vector, const V3D& angles) {
        m_dirVector = vector;
        m_dirAng = angles;
    }
    V3D GetDirectionAngles() const { return m_dirAng; }
    // The gap between two character hits: false (and nothing stamped) while
    // the last one was less than 0.1 s ago; else the hit is stamped now.
    bool StampEntityHit(float now);
    // The turn after a step: the armed stop angles, the flight direction or the spin.
    void TurnStep(float dt);

    // The kinds with a motion step of their own read and write these.
    V3D m_gravityAcc{0.0f, -980.0f, 0.0f};
    V3D m_dirVector;
    V3D m_dirAng;
    bool m_repositionArmed = false;
    bool m_repositionAxes[3] = {false, false, false};
    V3D m_repositionTarget;
    float m_repositionTimer = 0.0f;
    float m_repositionTime = 0.0f;
    CNodePool m_forces{0};
    V3D m_acceleration{0.0f, -980.0f, 0.0f};
    V3D m_velocity;
    float m_lastEntityHitTime = 0.0f;
    // No character hit yet: the first one is never held back by the gap.
    bool m_hadEntityHit = false;
    bool m_repositionActive = false;
    float m_spinFactor = 0.025f;
    float m_sphereRadius = 20.0f;
    float m_mass = 5000.0f;
    float m_restitution = 0.4f;
    int m_spinAxis = 0;
    int m_colorToIgnore = 0;
    bool m_bOrientToDir = false;
    bool m_bCanRebound = true;
    int m_reboundLimit = 10;
    int m_reboundCounter = 0;
    bool m_bIgnoresCollisions = false;
    bool m_bIsPalitroque = false;
    EntityRef m_parent;
    bool m_bNeverDisable = false;
    bool m_bEnabled = true;
    cPy_Function m_onHit;
    cPy_Function m_onZeroSpeed;
};

cEntity* MakeSphereMissileEntity(const char* name, float x, float y, float z);

// cCircularWaveEntity ("CircularWave"): an invisible shock wave, a sphere
// that grows from its centre at a fixed speed and hits the walking
// characters (and, on request, the physics bodies) that its front passes.
//
// The front is fWide deep: an entity standing still is hit in every step
// while the front covers it. A jumpable wave spares characters in the air.
// The parent that made the wave is never hit; it is held as an entity
// reference, so a parent deleted meanwhile is simply gone. The wave deletes
// itself once its radius passes fMaxDistance.
#pragma once

#include "Entities/Entity.h"
#include "Global/ParamFunctor.h"
#include "World/World.h"

// A predicate bound to a member function of its owner (false without one).
template <class Owner> class CUnaryPredicateFunctor : public IUnaryPredicateFunctor<cEntity*> {
public:
    typedef bool (Owner::*Method)(const cEntity* value);
    CUnaryPredicateFunctor(Owner* owner, Method method) : m_owner(owner), m_method(method) {}
    bool operator()(cEntity* value) override { return m_owner ? (m_owner->*m_method)(value) : false; }

private:
    Owner* m_owner;
    Method m_method;
};

class cCircularWaveEntity : public cEntity {
public:
    cCircularWaveEntity(const char* name, float x, float y, float z);
    ~cCircularWaveEntity() override;

    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;

    void Update() override;
    void UpdatePhysics(float step) override;
    const char* GetEntityTypeName() const override { return "CircularWave"; }
    bool IsTypeHash(uint32_t hash) const override {
        return hash == EntityType::CircularWave || cEntity::IsTypeHash(hash);
    }
    bool IsTypeName(const char* typeName) const override;
    void DebugRender() override;

    virtual cEntity* GetParent() const { return m_parent.Get(); }

    void SetParent(cEntity* parent);
    void SetShowDebugSpheres(bool on) { m_showDebugSpheres = on; }
    void HitTest();
    void UpdateDebugSpheres() {}
    bool TestCharacter(const cEntity* entity);
    bool TestBody(const cEntity* entity);
    void CallOnHit(cEntity* entity);

    float GetCurrentDistance() const { return m_currentDistance; }

    float width = 100.0f;
    bool jumpable = true;
    float speed = 600.0f;
    float maxDistance = 5000.0f;
    bool checkPhysics = false;

private:
    bool FrontPassed(const cEntity* entity) const;

    cPy_Function m_onHit;
    float m_currentDistance;
    bool m_showDebugSpheres;
    EntityRef m_parent;
    CUnaryPredicateFunctor<cCircularWaveEntity>* m_characterTest;
    CUnaryPredicateFunctor<cCircularWaveEntity>* m_bodyTest;
    CParamFunctor<cEntity*, cCircularWaveEntity>* m_characterHit;
    CParamFunctor<cEntity*, cCircularWaveEntity>* m_bodyHit;
};

cEntity* MakeCircularWaveEntity(const char* name, float x, float y, float z);

// The final boss's rings of energy and rain balls, both owned by the boss.
//
// A ring grows on the floor to its radius, may circle an orbit centre, and
// asks the scripts to hurt the player standing on its line or crossing it
// ("Archfiend.ResolvePlayerRingDamage"). It drives one live ring effect,
// begun under "EFFECT_ARCHFIEND_RING\xB7RED" or "...\xB7BLUE" as
// "ArchfiendRing_%2d" with the count of live rings; the effects lie above
// this layer, so the program's wiring installs the hooks that begin, bind
// and end it. A ring whose pool has no waiting effect runs without one.
//
// A rain ball waits its delay, falls from the sky while a damaging circle
// grows on the floor below it, explodes, and falls once more from the same
// start before it is done. The visuals and the damage are the scripts'.
#pragma once

#include "Global/Math/Vector.h"
#include "Global/Script/BaseScriptType.h"

class cAIArchfiend;

class CArchfiendRing : public cBaseScriptType {
public:
    CArchfiendRing(cAIArchfiend* owner, const V3D& centre, float targetRadius, bool dark, int kind,
                   const V3D& orbitCentre, bool orbitDirection);
    ~CArchfiendRing() override;

    const char* GetTypeName() const override { return "ArchfiendRing"; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;

    // The ring's timer, every 0.01 s.
    void Update();
    void FadeInit(float duration);
    void DamageTest();
    const char* EffectName() const { return m_effectName; }
    const char* PoolKey() const;
    // Rings alive now.
    static int LiveCount();

    bool fading = false;
    bool growing = true;
    float growthRate = 0.0f;
    float radius = 0.0f;
    float targetRadius = 0.0f;
    bool DarkRing = false;
    V3D centre;
    cAIArchfiend* owner = nullptr;
    bool orbiting = false;
    bool orbitDirection = true;
    V3D orbitCentre;
    float orbitAngle = 0.0f;
    float angularSpeed = 0.0f;
    int number = 0;
    V3D LastPlayerPos;

private:
    char m_effectName[32] = {0};
    bool m_effectBegun = false;
};

// The hooks the program installs for the ring's live effect.
struct sArchfiendRingEffectHooks {
    bool (*begin)(const char* poolKey, const char* effectName) = nullptr;
    // Sizes the live effect by the ring and binds it; false when none is live.
    bool (*bind)(const char* effectName, CArchfiendRing* ring) = nullptr;
    // Ends the live effect; a live effect still bound to the ring lets it go.
    void (*end)(const char* poolKey, const char* effectName, CArchfiendRing* ring) = nullptr;
};
void SetArchfiendRingEffectHooks(const sArchfiendRingEffectHooks& hooks);
const sArchfiendRingEffectHooks& ArchfiendRingEffectHooks();

class CRainBall : public cBaseScriptType {
public:
    explicit CRainBall(cAIArchfiend* owner);
    ~CRainBall() override = default;

    const char* GetTypeName() const override { return "RainBall"; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;

    void Launch(const V3D& start, float delay);
    void NotifyCreated();
    void TurnOff();
    void Update(float dt);
    void Fall(float dt);
    void BallDamageTest();
    void FloorDamageTest();
    const char* Name() const { return m_name; }

    V3D position;
    V3D start;
    V3D floorPoint = V3D(0.0f, -10000.0f, 0.0f);
    float floorRadius = 0.0f;
    float ballRadius = 30.0f;
    float delay = 0.0f;
    float startDelay = 0.0f;
    float fallSpeed = 3000.0f;
    bool DarkRain = true;
    bool fresh = false;
    bool active = false;
    cAIArchfiend* owner = nullptr;
    bool exploded = false;
    float sinceExplosion = 0.0f;
    bool floorGrowing = false;
    bool secondFallDone = false;
    float maxFloorRadius = 0.0f;
    int index = 0;
    float floorGrowthRate = 0.0f;

private:
    void Damage(float reach);
    char m_name[32] = {0};
};

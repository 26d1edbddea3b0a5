// The mandrake ("MANDRAKE CHAR"): it never walks round obstacles. When its
// target gets too far, or the straight line to it is blocked, it sinks
// ("Disappear") and comes up ("Appear") at a point chosen in front of the
// target. While it is under ground a hidden placeholder entity, the "Joker",
// stands where it will surface. Close by it plays one long "Attack" during
// which the level scripts deal the damage ("Mandrake.DoDamage").
#pragma once

#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyStates.h"
#include "Entities/Entity.h"
#include "LuaInterface/Functions/PyFunction.h"

#include <cfloat>

class cAICharStChase;

class cAIMandrake : public cAIEnemy {
public:
    static constexpr const char* kDesc = "MANDRAKE CHAR";
    static constexpr uint32_t kJokerType = 0x37FE8AEC;
    static constexpr float kUnset = FLT_MAX;

    cAIMandrake(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIMandrake() override;

    static bool IsClassDesc(const char* desc) { return desc && AIDescEquals(desc, kDesc); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && IsClassDesc(*desc)) || cAIEnemy::IsThisYourDesc(desc);
    }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    bool OnActivate() override;
    void DebugDraw() override;
    bool Think(float step) override;
    float GetShirkMargin() const override { return 100.0f; }
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    cEntity* GetAttackTarget(void* parameters) override;
    bool TrySpecialAttack() override { return false; }
    bool PlayHitReaction(int direction, int strength) override;
    void EvaluateAttackChoice() override;
    void ChooseAttack() override;
    void ChooseAttackAgainstCover() override;
    bool CanEngage() override;
    bool CanAttackNow() override;
    bool BeginAttackTurn() override;
    bool StartChase() override;

    void TeleportStep(float step);
    void DamageStep();
    float ChaseLimit(const cEntity* target) const;
    // The same from the two positions the caller already has.
    float ChaseLimit(const cEntity* target, const V3D& me, const V3D& at) const;
    float SurfacingDistance(const cEntity* target) const;
    bool FindRespawnPoint(cAICharStChase* chase, V3D* out);
    void StartDisappear();
    void Resurface();
    // Deletes the current joker (once) and empties the reference.
    void DeleteJoker();
    cEntity* GetJoker() const { return joker.Get(); }
    bool HasRespawnPoint() const {
        return respawnPoint.x != kUnset || respawnPoint.y != kUnset || respawnPoint.z != kUnset;
    }

    V3D respawnPoint{kUnset, kUnset, kUnset};
    bool bDisappearing = false;
    float nearTeleportDistance = 300.0f;
    float farTeleportDistance = 1500.0f;
    float sideLimit = 700.0f;
    float spread = 500.0f;
    float facingAngle = 0.7853982f;
    EntityRef joker;
    float teleportTimer = 0.0f;
    float teleportInterval = 1.0f;

private:
    // Fills the chase do-action state's record with the one long attack.
    void WriteAttackRecord();
    // The chase state the teleport check asks for, found again only once the tree has changed.
    cAICharStChase* ChaseState();
    cAICharStChase* m_chase = nullptr;
    unsigned m_chaseEdits = 0;
    bool m_chaseKnown = false;
    cPy_Function m_doDamage;
    cPy_Function m_jokerCreated;
};

class cAICharDoActionEntMandrake : public cAICharDoActionEntEnemy {
public:
    static constexpr const char* kDesc = "DO ACTION ENT MANDRAKE";
    cAICharDoActionEntMandrake(cEntity* entity, cAIComponent* creator, const stDoActionParams& params)
        : cAICharDoActionEntEnemy(entity, creator, params) {}
    ~cAICharDoActionEntMandrake() override = default;
    static bool IsClassDesc(const char* desc) {
        return desc && (AIDescEquals(desc, kDesc) || AIEnemyDoActionDesc(desc));
    }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && (AIDescEquals(*desc, kDesc) || AIDescEquals(*desc, "DO ACTION ENT ENEMY"))) ||
               cAICharDoActionEnt::IsThisYourDesc(desc);
    }
};

int& ShowMandrakeAIValue();

// The stone idol ("STONE IDOL CHAR"): a slow enemy with two attacks, a
// "Stomp" close by and a "Throw" of a rock from afar, each with its own
// chase window; the scripts switch it from one to the other ("OnAfterStomp",
// "OnAfterThrow", "Recover"). It never backs away, turns on the spot in
// eighth, quarter and half turns, and stops walking only inside a window of
// frames of its "Walk" cycle.
#pragma once

#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyStates.h"

class cAIStoneIdol : public cAIEnemy {
public:
    static constexpr const char* kDesc = "STONE IDOL CHAR";
    enum { MODE_STOMP = 0, MODE_THROW = 1 };

    cAIStoneIdol(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIStoneIdol() override;

    static bool IsClassDesc(const char* desc) { return desc && AIDescEquals(desc, kDesc); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && IsClassDesc(*desc)) || cAIEnemy::IsThisYourDesc(desc);
    }
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    bool OnActivate() override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    // The attack decision, asked with the player's chase state each chase step; always true.
    bool OnChaseThink(cAIComponent* state) override;

    void ChaseToStomp();
    void ChaseToThrowRock();
    void AttackStep();

    float lastThrowTime = 0.0f;
    int attackModeKind = MODE_STOMP;

private:
    void ChaseWithin(float nearDistance, float farDistance);
};

// What the idol's three movement states share: its turn names, the turn
// gate and choice, and the gate in front of their orientation step.
struct sStoneIdolTurns {
    static bool IsTurnInPlaceAnim(const cAICharStMov* state, const char* action);
    static bool TryTurnInPlace(cAICharStMov* state, const V3D& direction, float value);
    static bool ChooseTurn(cAICharStMov* state, const V3D& direction, float value);
    // True when the running action turns the body itself: the orientation step is skipped.
    static bool OrientGateHolds(cAICharStMov* state);
};

#define STONE_IDOL_TURNS                                                                                               \
    bool IsTurnInPlaceAnim(const char* action) const override {                                                       \
        return sStoneIdolTurns::IsTurnInPlaceAnim(this, action);                                                       \
    }                                                                                                                  \
    bool TryTurnInPlace(const V3D& direction, float value) override {                                                  \
        return sStoneIdolTurns::TryTurnInPlace(this, direction, value);                                                \
    }                                                                                                                  \
    bool ChooseTurn(const V3D& direction, float value) override {                                                      \
        return sStoneIdolTurns::ChooseTurn(this, direction, value);                                                    \
    }

class cAICharStChaseStoneIdol : public cAICharStChaseEnemy {
public:
    static constexpr const char* kDesc = "CHASE STONE IDOL STATE CHAR";
    cAICharStChaseStoneIdol(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseEnemy(entity, creator, params) {}
    ~cAICharStChaseStoneIdol() override = default;
    static bool IsClassDesc(const char* desc) { return desc && (AIDescEquals(desc, kDesc) || AIEnemyChaseDesc(desc)); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharStChaseEnemy::IsThisYourDesc(desc);
    }
    STONE_IDOL_TURNS
    void SteerToTarget() override;
    // The distance keeping without backing off.
    void KeepDistance() override;
    bool CanStopNow() const;
};

class cAICharStGoToStoneIdol : public cAICharStGoToEnemy {
public:
    static constexpr const char* kDesc = "GO TO STONEIDOL STATE CHAR";
    cAICharStGoToStoneIdol(cEntity* entity, cAIComponent* creator, const stGoToParams& params)
        : cAICharStGoToEnemy(entity, creator, params) {}
    ~cAICharStGoToStoneIdol() override = default;
    static bool IsClassDesc(const char* desc);
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharStGoToEnemy::IsThisYourDesc(desc);
    }
    STONE_IDOL_TURNS
    void SteerAlongPath() override;
};

class cAICharStOrientPointStoneIdol : public cAICharStOrientPointEnemy {
public:
    static constexpr const char* kDesc = "ORIENT POINT STONE IDOL STATE CHAR";
    cAICharStOrientPointStoneIdol(cEntity* entity, cAIComponent* creator, const stOrientPointParams& params)
        : cAICharStOrientPointEnemy(entity, creator, params) {}
    ~cAICharStOrientPointStoneIdol() override = default;
    static bool IsClassDesc(const char* desc);
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharStOrientPointEnemy::IsThisYourDesc(desc);
    }
    STONE_IDOL_TURNS
    void SteerToPoint() override;
};

#undef STONE_IDOL_TURNS

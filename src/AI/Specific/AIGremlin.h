// The gremlin ("GREMLIN CHAR"): a small enemy that keeps its distance while
// it waits for its turn, rises or sinks towards its target's height, claws
// at close range ("Attack", "Attack0"), spits from afar and fetches rocks at
// the level's smart objects to throw them. Its do-actions are the enemy's.
#pragma once

#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyStates.h"

class cAIGremlin : public cAIEnemy {
public:
    static constexpr const char* kDesc = "GREMLIN CHAR";
    // The movement friction while it stands at a rock spot picking its rock.
    static constexpr float kPickFriction = 40.0f;

    cAIGremlin(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIGremlin() override = default;

    static bool IsClassDesc(const char* desc) { return desc && AIDescEquals(desc, kDesc); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && IsClassDesc(*desc)) || cAIEnemy::IsThisYourDesc(desc);
    }
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    bool OnChildEvent(int event, cAIComponent* child) override;
    bool OnActivate() override;
    bool Think(float step) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    bool Dodge(int sector, float time, int dodgeValue) override;
    bool CanDodge() override { return true; }
    // A side answer of the hit-reaction move: 1, 2 and 5 play their dodge;
    // every answer but 0 takes the dodge friction.
    bool ApplyDodgeAnswer(int side);
    bool CanBlock() override { return false; }
    bool TrySpecialAttack() override;
    void EvaluateAttackChoice() override;
    void ChooseAttack() override;
    void ChooseAttackAgainstCover() override;
    bool CanAttackNow() override;
    bool BeginAttackTurn() override;
    bool StartChase() override;

    // The entity's movement friction ("FlyFric"), 0 without a walking character.
    float GetFriction() const;
    void SetFriction(float value);
    bool CarriesRock() const { return IsAssignedSmartObjectPicked(); }

    float defaultFriction = 0.0f;
};

class cAICharStChaseGremlin : public cAICharStChaseEnemy {
public:
    static constexpr const char* kDesc = "CHASE GREMLIN STATE CHAR";
    cAICharStChaseGremlin(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseEnemy(entity, creator, params) {}
    ~cAICharStChaseGremlin() override = default;
    static bool IsClassDesc(const char* desc) { return desc && (AIDescEquals(desc, kDesc) || AIEnemyChaseDesc(desc)); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharStChaseEnemy::IsThisYourDesc(desc);
    }
    // It keeps walking through its two claw attacks.
    bool CanMoveDuringAction(const char* action) override;
    bool ChaseStep() override;
    // The vertical control towards the target's height (every update).
    void FollowHeight();

    int strafeSide = 0;
    float strafeTimer = 1.0f;
    float strafePeriod = 1.0f;
    // The last vertical order (1 rising, -1 sinking, 0 none yet): a change is logged.
    int heightOrder = 0;
};

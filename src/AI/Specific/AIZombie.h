// The zombie ("ZOMBIE CHAR"): it does not hunt along paths. Far from the
// player it vanishes ("Disappear") and rises again ("Appear") at a point
// near the player, at middle range it closes in with short chases, and at
// close range it lunges; the loose pieces of its model ("XT_Piece_00" to
// "XT_Piece_02") decide which attack it uses. Each zombie owns a blocker:
// an object entity whose convex trigger flags the spot where it rises.
// Its whole AI updates four times a second, with a random phase.
#pragma once

#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyStates.h"

class CAIConvexTrigger;

class cAIZombie : public cAIEnemy {
public:
    static constexpr const char* kDesc = "ZOMBIE CHAR";
    static constexpr const char* kBlockerModel = "Models/Physics/COL_Zombie/COL_Zombie.m3d";
    static constexpr float kUpdatePeriod = 0.25f;
    // The zone a rising point must lie in when "AppearOnlyInConvexTriggers" is on.
    static constexpr const char* kZoneName = "ZOMBIE_ZONE";

    cAIZombie(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIZombie() override;

    static bool IsClassDesc(const char* desc) { return desc && AIDescEquals(desc, kDesc); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && IsClassDesc(*desc)) || cAIEnemy::IsThisYourDesc(desc);
    }
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    bool Update() override;
    bool OnActivate() override;
    void OnDamage(int damage, const char* attacker) override;
    void OnDeath(const char* attacker) override;
    bool Think(float step) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    void EvaluateAttackChoice() override;
    void ChooseNextAction() override { ChooseAttack(); }
    void ChooseAttack() override;
    bool CanGoCrazy(int kind) override;
    bool BeginAttackTurn() override;
    bool StartChase() override;

    void ChaseAtDistance(float nearDistance, float farDistance);
    void Appear(bool play);
    void OnAppear();
    bool DisappearCheck();
    bool FindAppearPoint();
    void TryAttack();
    bool IsOffScreen();
    void GoStaticIfIdle();
    void PlayDisappear();
    static bool IsInZombieZone(const V3D& point);
    // The vanish wait drawn as the constructor draws it.
    float DrawVanishWait() const;
    // Releases the blocker trigger and deletes the blocker entity (once).
    void ReleaseBlocker();
    // Whether a model node is visible; a missing node counts as visible.
    bool IsPieceVisible(const char* node) const;

    float vanishCheckStamp = 0.0f;
    CAIConvexTrigger* blocker = nullptr; // owned by the trigger list until released
    float updatePeriod = kUpdatePeriod;
    float lastAttackTime = 0.0f;
    float vanishTimer = 0.0f;
    float updateAccumulator = 0.0f;
    V3D risingPoint;
    float vanishWait = 0.0f;

private:
    // Faces the player (entity and walking character) and answers the yaw.
    void FacePlayer();
    void ShowPieces();
    CName m_blockerName;
};

class cAICharStChaseZombie : public cAICharStChaseEnemy {
public:
    static constexpr const char* kDesc = "CHASE ZOMBIE STATE CHAR";
    static constexpr float kReplanPeriod = 5.0f;
    cAICharStChaseZombie(cEntity* entity, cAIComponent* creator, const stChaseParams& params);
    ~cAICharStChaseZombie() override = default;
    static bool IsClassDesc(const char* desc) { return desc && (AIDescEquals(desc, kDesc) || AIEnemyChaseDesc(desc)); }
    const char* GetDesc() const override { return kDesc; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, kDesc)) || cAICharStChaseEnemy::IsThisYourDesc(desc);
    }
    // The chase's tracking, with its re-planning only every 5 s.
    bool ChaseUpdate() override;

    float replanTimer = 0.0f;
    int replans = 0;
};

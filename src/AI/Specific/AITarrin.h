// The ally: cAITarrin ("TARRIN CHAR") is a friend that follows the player,
// fights the members of "ENEMIES" with four attacks while circling them,
// dodges two blows in three, can be stunned, and walks to named points for
// scripted scenes (pushing a heavy object behind the player, searching at
// statues). Its chases of enemies strafe (cAICharStChaseTarrin); its go-to
// arrives in the pose of its smart data (cAICharStGoToTarrin).
#pragma once

#include "AI/Specific/AIEnemyStates.h"
#include "AI/Specific/AIFriend.h"

class CSmartObject;

class cAITarrin : public cAIFriend {
public:
    cAITarrin(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAITarrin() override;

    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    const char* GetDesc() const override { return "TARRIN CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "TARRIN CHAR")) || cAIFriend::IsThisYourDesc(desc);
    }
    bool OnActivate() override;
    void OnDeath(const char* attacker) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    void DropSmartData() override;
    void BeforeSmartDataAction() override;
    void OnGoToOrientThink() override { cAICharSpec::OnGoToOrientThink(); }
    void OnStaticThink() override { Recover(); }
    bool OnChaseThink(cAIComponent* state) override;

    void PlayHitReaction(int side, int strength) override;
    void OnAfterAttack() override;
    void ChooseAttack() override;
    bool IsReadyToAttack() override;
    void ForceOrderNotToAttack() override;
    void UpdateEngaged() override;
    void Engage() override;
    void Disengage() override;

    void Recover();
    void GoToPickStick();
    void LeaveStick();
    void GoToPoint(bool duck);
    void GoToLibrary();
    void NotifyEnemiesIAmStunned();
    // The stick while the smart-object manager still holds it, else null.
    CSmartObject* GetStick() const;

    float recoveryTime = 0.0f;
    CName attackTargetName;
    int attackTargetLife = 0;
    float followMin = 100.0f;
    float followMax = 399.0f;

private:
    bool IsStunnedExactly() const;

    CSmartObject* m_stick = nullptr; // owned by the smart-object manager
};

class cAICharStChaseTarrin : public cAICharStChaseSpec {
public:
    cAICharStChaseTarrin(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseSpec(entity, creator, params) {}
    const char* GetDesc() const override { return "CHASE TARRIN STATE CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "CHASE TARRIN STATE CHAR")) || cAICharStChaseSpec::IsThisYourDesc(desc);
    }
    static bool IsClassDesc(const char* desc);
    bool ChaseStep() override;

    int strafeSide = 0;
    float strafeTime = 3.0f;
    float strafePeriod = 3.0f;
    // The lateral control the last step wrote.
    float strafeFactor = 0.0f;
};

class cAICharStGoToTarrin : public cAICharStGoTo {
public:
    cAICharStGoToTarrin(cEntity* entity, cAIComponent* creator, const stGoToParams& params)
        : cAICharStGoTo(entity, creator, params) {}
    const char* GetDesc() const override { return "GO TO TARRIN STATE CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "GO TO TARRIN STATE CHAR")) || cAICharStGoTo::IsThisYourDesc(desc);
    }
    static bool IsClassDesc(const char* desc);
    void OnArrive() override;
    // The placement's angles: the assigned smart data's, else from the point towards the entity.
    V3D PlacementAngles() const;
};

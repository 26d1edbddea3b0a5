// The ogre ("OGRE CHAR"): a stationary giant fought in waves. Once active it
// faces the player and stays put; its think step plays the attacks of the
// current wave straight on its action controller: palms far off, punches
// near, relax pauses in waves 2 and 22, a smelling loop in wave 3. Scripts
// switch the wave through "SetWave" from the values it offers ("LifeToWave2",
// "LifeToWave3", "iNumHits", "CurrentWave"). Only the metal goddess blinds it.
#pragma once

#include "AI/Specific/AIEnemy.h"

class cAIOgre : public cAIEnemy {
public:
    static constexpr const char* kKind = "Ogre";
    static constexpr const char* kStoneNode = "OB_OgreStoneA";

    cAIOgre(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIOgre() override = default;

    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    const char* GetDesc() const override { return "OGRE CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "OGRE CHAR")) || cAIEnemy::IsThisYourDesc(desc);
    }
    bool OnActivate() override;
    // No hit reaction and no damage event, ever.
    void OnDamage(int damage, const char* attacker) override { (void)damage, (void)attacker; }
    bool Think(float step) override;
    bool IsInvulnerable() override { return false; }
    bool UsesAreaStates() override { return false; }
    // The blinding: the metal goddess only.
    bool CanGoCrazy(int kind) override;
    void SetSpecialState(bool on, int kind) override;
    void StartSpecialStateFor(float duration, int kind) override;

    void SetWave(int wave);
    bool IsPlayerInFront();
    void UpdateWave1(float dt);
    void UpdateWave2(float dt);
    void UpdateWave22(float dt);
    void UpdateWave3(float dt);

    int currentWave = 1;
    float firstAttackTimer = 0.0f;
    float LifeToWave2 = 0.6f;
    float LifeToWave3 = 0.05f;
    float pauseMin = 0.0f;
    float pauseMax = 1.5f;
    float attackTimer = 0.0f;
    float attackPause = 0.0f;
    int iNumHits = 0;
    float TimeBeforeSmell = 0.0f;
    float lastRelaxTime = 0.0f;
    float relaxInterval = 10.0f;
    bool firstRock = true;
    bool firstAttackPending = true;

private:
    // Channel 0's action, "" without one.
    const char* Running() const;
    void Play(const char* action, bool force);
    // Ground-plane distance to the player.
    float PlayerDistance() const;
    // The default loop (forced) and the action set of a wave.
    void EnterWave(const char* loop, const char* set);
};

// The giant spider ("SPIDERGIANT CHAR"): keeps a distance band and strafes
// while it waits for its turn, bites ("Attack") when close, makes the long
// attack ("Attack0") only down a clear lane, spits web ("SpitInit", then
// "SpitLoop" and "SpitEnd"; the web ball is a CSpiderMissile made by the
// spit's script), spits at a player who keeps jumping ("AirSpitInit"),
// catches the player ("WhipSgCatchedInit") and dodges instead of blocking.
// The player's damage can drive it crazy, and the player can ride it.
// The spider-web mini-game's scripts hold its attacks back through the
// settings "IsSpiderMinigameActive" and "SpiderMinigameNoAttackLimit".
#pragma once

#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyStates.h"

class cAISpiderGiant : public cAIEnemy {
public:
    // The behaviour, tuning section and random-choice key of the kind.
    static constexpr const char* kKind = "SpiderGiant";

    cAISpiderGiant(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    // The scheduled attack request goes with the spider.
    ~cAISpiderGiant() override;

    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    const char* GetDesc() const override { return "SPIDERGIANT CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "SPIDERGIANT CHAR")) || cAIEnemy::IsThisYourDesc(desc);
    }
    bool OnActivate() override;
    // No defence while a spit runs.
    void ReactToPreHit(const char* attacker, float time, const V3D& point, int dodgeValue, int extra) override;
    void OnDamage(int damage, const char* attacker) override;
    void OnDeath(const char* attacker) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    // The quick bite of a long attack whose target stands too close.
    void OnChaseDoActionThink(cAIComponent* state) override;
    // The dodge of a player attacking while the spider closes in.
    bool OnChaseThink(cAIComponent* state) override;
    // Dodges only: the spider never blocks.
    bool Dodge(int sector, float time, int dodgeValue) override;
    // The air spit.
    bool TrySpecialAttack() override;
    bool PlayHitReaction(int direction, int strength) override;
    void EvaluateAttackChoice() override;
    void ChooseNextAction() override;
    void ChooseAttack() override { StartMeleeAttack(); }
    void ChooseAttackAgainstCover() override { StartLongAttack(); }
    void FairyAttack(int ignored) override;
    bool CanAttackNow() override;
    bool BeginAttackTurn() override;
    bool StartChase() override;
    bool RestartChase() override { return cAIEnemy::RestartChase(); }

    bool CanCatch();
    void StartCatch();
    bool CanSpit();
    void SetupSpitAttack();
    void StartMeleeAttack();
    void StartLongAttack();
    bool IsLongAttackBlocked();
    // Whether the player rides this spider.
    bool IsRidden() const;

    // The lock every spider's spit honours; a new team manager clears it.
    static bool IsSpitLocked();
    static void SetSpitLock(bool on);

    // A spit has been decided and has not ended yet.
    bool spitting = false;

private:
    void EndSpit();
    // Writes the attack into the record and hands it to the chase do-action.
    void WriteAttack(const char* action, float minimum, float maximum, bool melee);
    const char* Kind() const;
};

// The spider's chase: the generic chase, and every 4 s a strafe to a side
// with room, preferring to swap sides.
class cAICharStChaseSpiderGiant : public cAICharStChaseEnemy {
public:
    enum { SIDE_NONE = 0, SIDE_RIGHT = 1, SIDE_LEFT = 2 };
    cAICharStChaseSpiderGiant(cEntity* entity, cAIComponent* creator, const stChaseParams& params)
        : cAICharStChaseEnemy(entity, creator, params) {}
    const char* GetDesc() const override { return "CHASE SPIDERGIANT STATE CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "CHASE SPIDERGIANT STATE CHAR")) ||
               cAICharStChaseEnemy::IsThisYourDesc(desc);
    }
    bool ChaseStep() override;
    void ChooseStrafeSide();

    int strafeSide = SIDE_NONE;
    float strafeTimer = 4.0f;
    float strafePeriod = 4.0f;
};

// The spider's do-action: the air spit at a jumping player, and a long
// attack given up when its lane is blocked.
class cAICharDoActionEntSpiderGiant : public cAICharDoActionEntEnemy {
public:
    cAICharDoActionEntSpiderGiant(cEntity* entity, cAIComponent* creator, const stDoActionParams& params)
        : cAICharDoActionEntEnemy(entity, creator, params) {}
    const char* GetDesc() const override { return "DO ACTION ENT SPIDER GIANT"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "DO ACTION ENT SPIDER GIANT")) ||
               cAICharDoActionEntEnemy::IsThisYourDesc(desc);
    }
    bool CanDoAction() override;
};

// A new team manager (one per level) clears the spit lock.
void InstallSpiderGiantHooks();

// The witch child ("WITCH CHILD CHAR"): the small flyer the witch's eggs
// hatch. It chases the player, charges (one child at a time, and never
// sooner than "MinTimeBetweenCharges" after the last charge of any child),
// then strikes with its wings at every turn until its second special attack,
// attacks, dives and breathes fire otherwise, dodges, covers when the witch
// tells it to and keeps attacking while she screams. Its do-action
// ("DO ACTION ENT WITCHCHILD") lets an attack start while she screams.
#pragma once

#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyStates.h"

class cAIWitchChild : public cAIEnemy {
public:
    // The behaviour name: the kind's tuning section and the name the witch counts by.
    static constexpr const char* kKind = "WitchChild";
    // The statistics stamp every witch child shares.
    static constexpr const char* kChargeStamp = "WitchChildLastCharge";
    static constexpr const char* kAirAttack = "AttackAir";
    // The witch's entity name.
    static constexpr const char* kWitchName = "Witchie";

    cAIWitchChild(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIWitchChild() override = default;

    bool AccessBool(const char* name, bool* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    const char* GetDesc() const override { return "WITCH CHILD CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "WITCH CHILD CHAR")) || cAIEnemy::IsThisYourDesc(desc);
    }
    bool OnActivate() override;
    void OnPreHit(const char* attacker, float time, const V3D& point, int sized, int last) override;
    void OnDamage(int damage, const char* attacker) override;
    void OnDeath(const char* attacker) override;
    cAIComponent* CreateState(const char** desc, void* parameters, cAIComponent* owner) override;
    bool Dodge(int sector, float time, int dodgeValue) override;
    bool TrySpecialAttack() override;
    bool CancelAttackDuringGrab() override;
    void EvaluateAttackChoice() override;
    void ChooseAttack() override;
    void ChooseAttackAgainstCover() override;
    bool IsChaseTargetInReach(cAIComponent* chaseState) override;
    bool CanAttackNow() override;
    bool BeginAttackTurn() override;
    bool StartChase() override;
    bool RestartChase() override;

    void OnAfterCharge();
    void OnAfterSpecialAttack();
    void OnCrazyEnd();
    // Whether the entity "Witchie" plays one of the actions (false without her).
    static bool WitchPlays(const char* action, const char* other = nullptr);
    // The dodge Dodge played last ("" for none).
    const char* GetLastDodge() const { return m_lastDodge; }

    bool flamingWings = false;
    int specialAttackCount = 0;
    bool inDarkSide = false;

private:
    // Hands the chase do-action a choice; int flag into the record's way check.
    bool WriteChoice(const char* action, float minimum, float maximum, int intFlag);
    // The chase towards the player at the record's distances.
    bool InstallChase();
    const char* m_lastDodge = "";
};

class cAICharDoActionEntWitchChild : public cAICharDoActionEntEnemy {
public:
    cAICharDoActionEntWitchChild(cEntity* entity, cAIComponent* creator, const stDoActionParams& params)
        : cAICharDoActionEntEnemy(entity, creator, params) {}
    const char* GetDesc() const override { return "DO ACTION ENT WITCHCHILD"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "DO ACTION ENT WITCHCHILD")) || cAICharDoActionEntEnemy::IsThisYourDesc(desc);
    }
    bool CanDoAction() override;
};

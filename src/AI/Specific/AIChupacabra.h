// The chupacabra ("CHUPACABRA CHAR"): a thief the player hunts down rather
// than fights. Scripts give it a chain of "HelperFPS" patrol points; it shows
// itself at a point ("Appear"), vanishes ("Disappear") when the player comes
// near or attacks, and shows itself again further on. At the end of the
// chain it hides and taunts the player through team-talk lines that come
// more often over time; hidden and near, it offers the whip's hook point,
// panics while the player has it selected and is stunned by enough counted
// hits. Dagger attacks are parried. It never takes damage itself.
//
// The setting "HasChupiKestrelPowers" (the chupacabra has stolen the
// player's powers) is declared here; level scripts set it, the gong meter
// reads it.
#pragma once

#include "AI/Specific/AIEnemy.h"
#include "LuaInterface/Functions/PyFunction.h"

class cAIChupacabra;

// The taunting team-talk lines of one chupacabra: a level that rises with
// the time spent hidden, and a line whenever the level's frequency allows.
class cAIChupacabraChat {
public:
    explicit cAIChupacabraChat(const cAIChupacabra* owner);

    void Update(float dt);
    void PlayChat();

    // Fields, in declaration order.
    float levelOneThreshold = 0.0f;
    float levelTwoThreshold = 0.0f;
    float timer = 0.0f;
    float lastChatTime = 0.0f;
    float frequency[3] = {0.0f, 0.0f, 0.0f};
    int level = 0;
    int proximityLevel = 0;
    bool active = false;
};

class cAIChupacabra : public cAIEnemy {
public:
    static constexpr const char* kKind = "Chupacabra";
    enum { HIDDEN_ANIM_SIZE = 128 };

    cAIChupacabra(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIChupacabra() override;

    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    const char* GetDesc() const override { return "CHUPACABRA CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "CHUPACABRA CHAR")) || cAIEnemy::IsThisYourDesc(desc);
    }
    bool OnActivate() override;
    // A coming hit: the attacker's channel-0 action decides parry or vanish.
    void ReactToPreHit(const char* attacker, float time, const V3D& point, int dodgeValue, int extra) override;
    void OnDamage(int damage, const char* attacker) override;
    bool Think(float step) override;
    bool IsInvulnerable() override { return true; }
    bool CanGoCrazy(int kind) override {
        (void)kind;
        return true;
    }
    void FairyAttack(int ignored) override;
    void RelaxOrCrazy(int ignored) override;

    // The player's attack action decides: parry a dagger, else vanish.
    void ReactToPlayerAction(const char* action);
    void SetCatchable(bool on);
    void SetHooked(bool on);
    void NextPatrolPoint();
    void Appear();
    void AttackPlayer();
    // The parry that follows the one on channel 0; null when none fits.
    const char* GetStopDaggerAction() const;
    cBaseScriptType* GetPatrolPoint() const { return m_patrolPoint.Get(); }
    bool IsCatchable() const { return catchable; }
    bool IsHooked() const { return hooked; }
    const char* GetHiddenAnim() const { return HiddenAnim; }
    cAIChupacabraChat* GetChat() const { return chat; }

    // Fields, in declaration order.
    V3D destination;
    bool movingOn = false;
    bool bIsHidden = false;
    bool bIsCatcheable = false;
    bool CanHidde = true;
    int hitCount = 0;
    cAIChupacabraChat* chat = nullptr; // owned
    char HiddenAnim[HIDDEN_ANIM_SIZE] = "Relax";
    bool catchable = false;
    bool ForcePanicMode = false;
    bool hooked = false;
    bool CanExitFairyByTime = true;
    cPy_Function OnFairyAttack;
    // The entity is told when the player comes near (set on hiding and on the fairy attack).
    bool playerProximityNotice = false;

private:
    void PlayOnce(const char* action, bool forced);
    void Vanish();
    void FacePlayer();
    cWeakRef m_patrolPoint;
};

// The chupacabra's stolen-powers setting, for programs that read it by name
// without making a chupacabra.
class cBGvar;
cBGvar& HasChupiKestrelPowersSetting();

// Friendly characters: cAIFriend ("FRIEND CHAR") fights on the player's side:
// it picks a member of "ENEMIES", closes in through the chase do-action
// state, waits between attacks and keeps itself on the player's record so
// that enemies and the team manager reach it. cAIVillager ("VILLAGER CHAR")
// is the village fighter; cAIFriendDLC ("AI FRIEND DLC") adds spoken phrases
// and is the base of the companion.
#pragma once

#include "AI/Generic/AICharStChaseDoAction.h"
#include "AI/Specific/AICharSpec.h"
#include "AI/Specific/AIPhrases.h"
#include "Global/Name.h"

#include <list>

class cAIEnemy;

class cAIFriend : public cAICharSpec {
public:
    cAIFriend(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIFriend() override;

    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    const char* GetDesc() const override { return "FRIEND CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "FRIEND CHAR")) || cAICharSpec::IsThisYourDesc(desc);
    }
    bool OnChildEvent(int event, cAIComponent* child) override;
    // Registers with the player's record, then the base activation.
    bool OnActivate() override;
    void OnDamage(int damage, const char* attacker) override;
    void OnDeath(const char* attacker) override;
    bool Think(float step) override;
    void LeaveEngagement() override { Disengage(); }

    // Added operations, in slot order.
    virtual void PlayHitReaction(int side, int strength);
    virtual cEntity* ChooseTarget();
    virtual void OnAfterAttack();
    virtual void ChooseAttack() {}
    virtual bool IsReadyToAttack();
    virtual void ForceOrderNotToAttack() {}
    virtual void UpdateEngaged() {}
    virtual void Engage() {}
    virtual void Disengage() {}

    // Moves the friend attacker count of the enemies from the old target to the new one.
    void SetTarget(cEntity* entity);
    // An enemy leaves: the friend lets it go when it was its target.
    void OnEnemyGone(cEntity* entity);
    cEntity* GetTarget() const override;
    stChaseDoActionParams& DoActionParams() { return *m_doAction; }

    bool engaged = false;
    bool attackRequested = false;
    float lastAttackTime = 0.0f;
    float wait = 0.0f;
    float minWait = 0.0f;
    float maxWait = 0.0f;
    float timeWithTarget = 0.0f;

protected:
    // The rule of the friends' target choice, shared with the villager's copy.
    cEntity* BestEnemy();
    // The damage steps both kinds share: the attacker, or null when the hit is ignored.
    cEntity* DamageAttacker(const char* attacker) const;
    void ForgetTarget();
    // The target without the enemies' friend attacker counts.
    void AssignTarget(cEntity* entity) { m_target = entity; }

private:
    void Unregister();

    cWeakRef m_target;
    stChaseDoActionParams* m_doAction; // owned
};

class cAIVillager : public cAIFriend {
public:
    cAIVillager(cEntity* entity, cAIComponent* creator, const char* behaviourName);

    const char* GetDesc() const override { return "VILLAGER CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "VILLAGER CHAR")) || cAIFriend::IsThisYourDesc(desc);
    }
    void DebugDraw() override;
    void OnDamage(int damage, const char* attacker) override;
    bool Think(float step) override;
    void OnStaticThink() override { LeaveEngagement(); }

    cEntity* ChooseTarget() override { return BestEnemy(); }
    void OnAfterAttack() override;
    void ChooseAttack() override;
    void UpdateEngaged() override;
    void Engage() override;
    void Disengage() override;

    float restTime = 0.0f;
};

class cAIFriendDLC : public cAIFriend {
public:
    // The longest phrase name taken.
    enum { MAX_PHRASE = 256 };

    using stPhrase = sAIPhrase;

    cAIFriendDLC(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIFriendDLC() override;

    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    const char* GetDesc() const override { return "AI FRIEND DLC"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "AI FRIEND DLC")) || cAIFriend::IsThisYourDesc(desc);
    }
    void OnDamage(int damage, const char* attacker) override;

    virtual bool CanSayTaunt();

    float GetFriendParam(const char* name) const;
    void AddPhrase(const char* name);
    void SayPhrase(const char* name, float minInterval);
    void SaySomething();
    void RemovePhrase(const char* name);
    void ClearPhrases() { phrases.clear(); }
    // The phrase list as the shared phrase operations take it: names match exactly.
    sAIPhraseRefs Phrases() { return {phrases, lastPhrase, lastPhraseTime, eAIPhraseMatch::Exact}; }

    float lastPhraseTime = 0.0f;
    CName lastPhrase;
    std::list<stPhrase> phrases;
};

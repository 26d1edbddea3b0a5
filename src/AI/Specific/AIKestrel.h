// cAIKestrel ("KESTREL CHAR"): the AI record of the player's entity. It does
// not steer the player (it stays disabled); it is where scripts, enemies and
// the team manager reach the player's fairies and friends.
#pragma once

#include "AI/Specific/AICharSpec.h"
#include "Global/Array/RntList.h"

class cAIFairy;
class cAIFriend;

class cAIKestrel : public cAICharSpec {
public:
    // The longest fairy name the lookups take.
    enum { MAX_FAIRY_NAME = 127 };

    cAIKestrel(cEntity* entity, cAIComponent* creator, const char* behaviourName);
    ~cAIKestrel() override;

    bool AccessBool(const char* name, bool* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    const char* GetDesc() const override { return "KESTREL CHAR"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "KESTREL CHAR")) || cAICharSpec::IsThisYourDesc(desc);
    }
    V3D GetEntityPosition() const override;
    void UpdateEntityFlags() override {}

    void AddFriend(cAIFriend* friendAI);
    void RemoveFriend(cAIFriend* friendAI);
    void RemoveFairy(cAIFairy* fairy);
    void ClearFriendsTarget(cEntity* entity);
    void StopFriends();
    void RestoreFriends();

    void StartFairies();
    void OnFairyCreated(cAIFairy* fairy);
    void SwitchFairies();
    void ForceReturnFairies();
    int NumFairies() const { return int(m_fairies.GetCount()); }
    int GetNumFairiesInPocket() const;
    // Null for a position that is not a number, negative or not below the count.
    cAIFairy* GetFairyAt(float position) const;
    // Exact (case-sensitive) entity name; null for none or a name over 127 characters.
    cAIFairy* GetFairyByName(const char* name) const;
    void DeleteFairy(const char* name);

    bool bFairiesOut = false;
    const CRntDList<cAIFairy*>& GetFairies() const { return m_fairies; }
    const CRntDList<cAIFriend*>& GetFriends() const { return m_friends; }

private:
    CRntDList<cAIFairy*> m_fairies; // owns its nodes only
    CRntDList<cAIFriend*> m_friends; // owns its nodes only
};

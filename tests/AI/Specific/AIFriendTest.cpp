// Friendly characters: the target bookkeeping with the enemies' friend
// attacker count, the target choice, the attack wait, the villager's hits
// and rest, the talking friend's phrases and the script methods.
#include "AI/Specific/AIFairyFriend.h"
#include "AI/Specific/AIKestrel.h"
#include "EnemyFixture.h"
#include "Global/Script/ScriptHooks.h"

#include <string>
#include <vector>

namespace {

class AIFriendTest : public EnemyFixture {
protected:
    void SetUp() override {
        EnemyFixture::SetUp();
        cActClass* v = RegisterActClass("Villager");
        v->DefAction = v->CreateAction("Relax");
        for (const char* a : {"Walk", "Attack", "Attack0", "Attack1", "HitSoftFront", "HitMedFront", "HitHardFront",
                              "HitMedBack"})
            v->CreateAction(a)->AnmTotalTime = 10.0f;
        v->DefAction->AnmTotalTime = 10.0f;
        cAIBehaviourManager::GetInstance()->CreateAIBehav("Villager01");
        record = new cAIKestrel(player, nullptr, "Kestrel");
        player->SetAIChar(record);
        cAITeamList::GetInstance()->AddMember("Pack", "ENEMIES", "Ogre");
        ogre->SetPosition(V3D(0, 0, 500)); // back from its fall through the floorless arena
    }
    template <class T> T* Make(const char* name, float x, float z) {
        cWalkCharEntity* w = Walker(name, "Villager", x, 0, z);
        w->SetLife(100);
        auto* f = new T(w, nullptr, "Villager01");
        w->SetAIChar(f);
        return f;
    }
    cAIEnemy* Enemy(const char* name, float x, float z) {
        cWalkCharEntity* w = Walker(name, "Ogre", x, 0, z);
        w->SetLife(100);
        auto* e = new cAIEnemy(w, nullptr, "Ogres");
        w->SetAIChar(e);
        cAITeamList::GetInstance()->AddMember("Pack", "ENEMIES", name);
        return e;
    }
    static std::string Channel0(cAIFriend* f) {
        const char* n = static_cast<cWalkCharEntity*>(f->GetEntity())->GetActCtrl()->GetChannelActionName(0);
        return n ? n : "";
    }
    cAIKestrel* record = nullptr;
};

TEST_F(AIFriendTest, TargetBookkeepingChoiceAndWaits) {
    cAIVillager* a = Make<cAIVillager>("A", 0, 100);
    cAIFriend* b = Make<cAIFriend>("B", 0, 200);
    EXPECT_EQ(a->GetEntity()->GetTeam(), 2) << "friends take team number 2";
    EXPECT_FLOAT_EQ(a->minWait, 0.5f);
    EXPECT_FLOAT_EQ(a->maxWait, 2.0f);
    EXPECT_GE(a->restTime, 0.0f);
    EXPECT_LT(a->restTime, 10.0f);

    // Two friends on one enemy; a villager that has just attacked it switches to the other.
    cAIEnemy* far = Enemy("Far", 0, 700);
    far->candidate = ai->candidate = true;
    ai->bIsAttacking = true;
    a->SetTarget(ogre);
    b->SetTarget(ogre);
    EXPECT_EQ(ai->friendAttackers, 2);
    a->OnAfterAttack();
    EXPECT_EQ(a->GetTarget(), far->GetEntity()) << "the other enemy";
    EXPECT_EQ(ai->friendAttackers, 1);
    EXPECT_EQ(far->friendAttackers, 1);
    EXPECT_GE(a->restTime, 5.0f);
    EXPECT_LE(a->restTime, 10.0f);
    EXPECT_GE(a->wait, 0.5f);
    EXPECT_LE(a->wait, 2.0f);

    struct Case {
        const char* what;
        bool ogreCandidate, farCandidate, ogreAttacking;
        const char* chosen;
    } cases[] = {
        {"the near candidate", true, true, false, "Ogre"},
        {"a non-candidate scores -1000 however close", false, true, false, "Far"},
        {"both -1000: the first in team order", false, false, false, "Far"},
        {"an attacker loses its 1000", true, true, true, "Far"},
    };
    for (const Case& c : cases) {
        ai->candidate = c.ogreCandidate;
        far->candidate = c.farCandidate;
        ai->bIsAttacking = c.ogreAttacking;
        cEntity* t = b->ChooseTarget();
        EXPECT_STREQ(t ? t->GetName() : "", c.chosen) << c.what;
    }
    // One that may not be attacked is no candidate.
    far->bCanBeAttackedByAI = false;
    EXPECT_EQ(b->ChooseTarget(), ogre);

    // A dying target clears the target and the wait, not the count.
    b->wait = 3.0f;
    b->OnChildEvent(EVENT_OBJECTIVE_DIED, nullptr);
    EXPECT_EQ(b->GetTarget(), nullptr);
    EXPECT_EQ(b->wait, 0.0f);
    EXPECT_EQ(ai->friendAttackers, 1);
    // The enemy's own leave notice does the same through the record.
    b->OnActivate();
    b->SetTarget(ogre);
    record->ClearFriendsTarget(ogre);
    EXPECT_EQ(b->GetTarget(), nullptr);

    // Equal waits (the base friend's 0 and 0): ready as soon as a moment has passed.
    b->OnAfterAttack();
    EXPECT_EQ(b->wait, 0.0f);
    EXPECT_FALSE(b->IsReadyToAttack()) << "strictly after";
    Steps(1);
    EXPECT_TRUE(b->IsReadyToAttack());
    // Stopped attacks: never ready.
    cAITeamManager* teams = cAITeamManager::GetInstance();
    teams->AddCandidate(ai, false);
    teams->StopAttackers();
    ASSERT_TRUE(teams->IsStopped());
    EXPECT_FALSE(b->IsReadyToAttack());
}

TEST_F(AIFriendTest, HitsReactionsAndTheVillagersDamage) {
    cAIVillager* v = Make<cAIVillager>("V", 0, 100);
    cAIFriend* f = Make<cAIFriend>("F", 0, 150);
    auto* w = static_cast<cWalkCharEntity*>(v->GetEntity());
    w->GetActCtrl()->PlayAction("Walk", true, 0.0f);
    for (int strength : {0, 4, 5, -1}) {
        v->PlayHitReaction(AI_SECTOR_FRONT, strength);
        EXPECT_EQ(Channel0(v), "Walk") << "strength " << strength << " plays nothing";
    }
    v->PlayHitReaction(AI_SECTOR_FRONT, 2);
    EXPECT_EQ(Channel0(v), "HitMedFront");
    v->PlayHitReaction(AI_SECTOR_BACK, 2);
    EXPECT_EQ(Channel0(v), "HitMedBack");

    // Without a great warg the villager keeps its life; the hit still retargets.
    w->SetLife(80);
    for (int i = 0; i < 8 && v->GetTarget() == nullptr; ++i)
        v->OnDamage(20, "Ogre");
    EXPECT_EQ(v->GetTarget(), ogre);
    EXPECT_EQ(w->GetLife(), 100);
    // The player's and a teammate's blows are ignored.
    v->SetTarget(nullptr);
    f->OnDamage(10, "Kestrel");
    f->OnDamage(10, "V");
    EXPECT_EQ(f->GetTarget(), nullptr);
    // Death lets the target go and leaves the record.
    f->OnActivate();
    f->SetTarget(ogre);
    EXPECT_EQ(record->GetFriends().GetCount(), 1u);
    f->OnDeath("Ogre");
    EXPECT_EQ(ai->friendAttackers, 0);
    EXPECT_EQ(record->GetFriends().GetCount(), 0u);
}

TEST_F(AIFriendTest, ThinkEngagesAndRestsTheVillager) {
    cAIVillager* v = Make<cAIVillager>("V", 0, 300);
    ai->candidate = true;
    v->restTime = 0.0f;
    Steps(2);
    EXPECT_EQ(v->GetTarget(), ogre);
    EXPECT_EQ(ai->friendAttackers, 1);
    ASSERT_NE(v->GetStateController()->GetState(), nullptr) << "closing in on the target";
    // After an attack it rests 5 to 10 s and disengages during its wait.
    v->OnAfterAttack();
    Steps(1);
    EXPECT_FALSE(v->engaged);
    const float rest = v->restTime;
    Steps(60);
    EXPECT_NEAR(v->restTime, rest - 61 * STEP, 0.05f);
}

TEST_F(AIFriendTest, PhrasesAndTaunts) {
    cAIFriendDLC* f = Make<cAIFriendDLC>("Mira", 0, 100);
    cAIBehavParamManager::GetInstance()->SetBehavParamValue("AllFriends", "TimeToSayTaunts", 1.0f, 0.0f, 100.0f);
    // A single phrase is said once, then not until another one was said.
    f->AddPhrase("Hey");
    f->SaySomething();
    EXPECT_STREQ(f->lastPhrase.c_str(), "Hey");
    f->SaySomething();
    EXPECT_EQ(f->phrases.front().timesSaid, 1);
    // Two phrases of equal count alternate.
    f->AddPhrase("Ho");
    f->AddPhrase("Hey");
    EXPECT_EQ(f->phrases.size(), 2u);
    EXPECT_EQ(f->phrases.front().timesSaid, 1) << "adding an existing name keeps its count";
    std::vector<std::string> order;
    for (int i = 0; i < 4; ++i) {
        f->SaySomething();
        order.push_back(f->lastPhrase.c_str());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Ho", "Hey", "Ho", "Hey"}));
    // Timed: with a number only after that many seconds; without, always.
    const float said = f->lastPhraseTime;
    Steps(30);
    f->SayPhrase("Hey", 1.0f);
    EXPECT_EQ(f->lastPhraseTime, said);
    f->SayPhrase("Hey", 0.0f);
    EXPECT_GT(f->lastPhraseTime, said);
    // CanSayTaunt at exactly its time counts.
    f->lastPhraseTime = GetWorldTime() - 1.0f;
    EXPECT_TRUE(f->CanSayTaunt());
    f->lastPhraseTime = GetWorldTime() - 0.99f;
    EXPECT_FALSE(f->CanSayTaunt());
    // Nor while its action has the "NoTaunt" property.
    cActionMove* shush = RegisterActClass("Villager")->CreateAction("Shush");
    shush->AnmTotalTime = 10.0f;
    shush->GetTracks().AddTrack("NoTaunt");
    static_cast<cWalkCharEntity*>(f->GetEntity())->GetActCtrl()->PlayAction("Shush", true, 0.0f);
    f->lastPhraseTime = GetWorldTime() - 5.0f;
    EXPECT_FALSE(f->CanSayTaunt());
    f->lastPhraseTime = GetWorldTime() - 1.0f;
    // Own section first, then "AllFriends".
    cAIBehavParamManager::GetInstance()->SetBehavParamValue("Villager01", "TimeToSayTaunts", 7.0f, 0.0f, 100.0f);
    EXPECT_FLOAT_EQ(f->GetFriendParam("TimeToSayTaunts"), 7.0f);
    f->RemovePhrase("Hey");
    EXPECT_EQ(f->phrases.size(), 1u);
    f->ClearPhrases();
    EXPECT_TRUE(f->phrases.empty());
    // Names match exactly, unlike the enemies' phrases.
    f->AddPhrase("Hey");
    f->AddPhrase("hey");
    f->RemovePhrase("HEY");
    EXPECT_EQ(f->phrases.size(), 2u);
    f->SayPhrase("HEY", 0.0f);
    EXPECT_EQ(f->phrases.front().timesSaid, 0);
}

TEST_F(AIFriendTest, ScriptMethodsByTheirLetters) {
    cAIFriendDLC* f = Make<cAIFriendDLC>("Mira", 0, 100);
    for (const char* m : {"OnAfterAttack", "ForceOrderNotToAttack", "CanSayTaunt", "AddPhrase", "ClearPhrases",
                          "RemovePhrase", "SaySomething", "SaySpecific"})
        EXPECT_EQ(f->CallFunction(m, nullptr, nullptr), 1) << m;
    sArgCollection text;
    cScriptArgsWriter w(&text);
    ASSERT_TRUE(w.WriteString(std::string(300, 'p').c_str()));
    f->CallFunction("AddPhrase", &text, nullptr);
    ASSERT_EQ(f->phrases.size(), 1u);
    EXPECT_EQ(f->phrases.front().name.Length(), 256) << "names are cut at 256 bytes";
    sArgCollection number;
    cScriptArgsWriter n(&number);
    ASSERT_TRUE(n.WriteFloat(1.0f));
    f->CallFunction("AddPhrase", &number, nullptr); // wrong letters: the base's business
    EXPECT_EQ(f->phrases.size(), 1u);
    sArgCollection none;
    cScriptArgsWriter empty(&none);
    f->wait = 5.0f;
    f->CallFunction("OnAfterAttack", &none, nullptr);
    EXPECT_EQ(f->wait, 0.0f);
    EXPECT_NEAR(f->lastAttackTime, GetWorldTime(), 1e-6f);
    const char* desc = "AI FRIEND DLC";
    EXPECT_TRUE(f->IsThisYourDesc(&desc));
    desc = "FRIEND CHAR";
    EXPECT_TRUE(f->IsThisYourDesc(&desc));
    desc = "VILLAGER CHAR";
    EXPECT_FALSE(f->IsThisYourDesc(&desc));
}

} // namespace

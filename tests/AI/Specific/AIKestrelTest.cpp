// The player's AI record: its fairies (made, launched, called back, counted,
// looked up, deleted), its friends (listed once, stopped and restored with
// their actions, told of a gone enemy) and what it answers as an AI.
#include "AI/Specific/AIFairyFriend.h"
#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIKestrel.h"
#include "AI/Specific/AITeamManager.h"
#include "EnemyArena.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Script/ScriptHooks.h"

#include <cmath>
#include <limits>

namespace {

// The HUD's fairy count and light-power setting, which this test program does not link.
int g_fairyCount = 5;
int g_lightUse = 0;
// Binds the two ints to the variable names, so a test sets the fairy count or light use through
// its int and reads back what the record wrote.
cIGvar FairyCountGvar("ScorerWeapon0", &g_fairyCount, 0, "Ammunition of weapon 0");
cIGvar LightUseGvar("ScorerLightPowerUse", &g_lightUse, 0, "light power in use");

// Each test starts with a fresh record installed as the player's AI. The friends and enemies made
// later reach it through the player, so it has to be in place before any of them is activated.
class AIKestrelTest : public EnemyArena {
protected:
    void SetUp() override {
        EnemyArena::SetUp();
        for (const char* c : {"Fairy", "Villager", "Tarrin", "Mirela"}) {
            cActClass* a = RegisterActClass(c);
            // The default action is what a stopped character falls back to; "Attack" is there so
            // that a test can tell a reset action from one left running.
            a->DefAction = a->CreateAction("Relax");
            a->CreateAction("Attack");
        }
        // These globals outlive a test, and several tests change them, so each one starts again
        // from five fairies and no light power.
        g_fairyCount = 5;
        g_lightUse = 0;
        record = new cAIKestrel(player, nullptr, "Kestrel");
        player->SetAIChar(record);
    }
    void TearDown() override {
        // The manager and the attack table are shared by the whole test program; destroying them
        // keeps one test's state from reaching the next.
        cAITeamManager::Destroy();
        cAIAttackParamsTable::Destroy();
        EnemyArena::TearDown();
    }
    // Gives "" for a missing fairy or a fairy without an entity, so the lookup table below can
    // expect "" for a miss.
    std::string Name(const cAIFairy* f) const { return f && f->GetEntity() ? f->GetEntity()->GetName() : ""; }
    // A friend that counts what the record asks of it.
    struct CountingFriend : cAIFriend {
        using cAIFriend::cAIFriend;
        // Neither override calls the base, so the counters show just the requests made and the
        // friend's state is otherwise left alone.
        void Disengage() override { ++stops; }
        void Engage() override { ++resumes; }
        int stops = 0;
        int resumes = 0;
    };
    CountingFriend* Friend(const char* name, const char* cls) {
        cWalkCharEntity* w = Walker(name, cls);
        auto* f = new CountingFriend(w, nullptr, cls);
        w->SetAIChar(f);
        return f;
    }
    cAIKestrel* record = nullptr;
};

TEST_F(AIKestrelTest, IsDisabledAndAnswersAsTheRecord) {
    EXPECT_FALSE(record->IsEnabled());
    for (const char* d : {"KESTREL CHAR", "AI CHAR SPEC", "AI CHAR", "AI MOVE", "AI BASE", "AI COMPONENT"}) {
        const char* desc = d;
        EXPECT_TRUE(record->IsThisYourDesc(&desc)) << d;
    }
    player->SetPosition(V3D(10, 20, 30));
    const V3D at = record->GetEntityPosition();
    EXPECT_EQ(at.x, 10.0f);
    // The reported position is 70 above the entity's own: 20 + 70 = 90, with x and z unchanged.
    EXPECT_EQ(at.y, 90.0f);
    EXPECT_EQ(at.z, 30.0f);
    EXPECT_EQ(PlayerAIRecord(), record);
    bool out = true;
    ASSERT_TRUE(record->AccessBool("bFairiesOut", &out, false));
    EXPECT_FALSE(out);
    EXPECT_EQ(record->CallFunction("GetNumFairiesInPocket", nullptr, nullptr), 1) << "known name";
}

TEST_F(AIKestrelTest, FairyEdgeCases) {
    record->StartFairies();
    ASSERT_EQ(record->NumFairies(), 5);
    EXPECT_EQ(record->GetNumFairiesInPocket(), 5);
    EXPECT_FALSE(record->bFairiesOut);
    int i = 0;
    // The list keeps creation order, so position, index and the number in the name all agree,
    // starting at 0.
    for (auto* n = record->GetFairies().GetFirst(); n; n = n->next, ++i) {
        EXPECT_EQ(Name(n->value), "LilFairy" + std::to_string(i));
        EXPECT_EQ(n->value->index, i);
        EXPECT_EQ(n->value->GetOwner(), player);
        // A fairy in the pocket is an inactive entity; launching it is what makes it active.
        EXPECT_FALSE(n->value->GetEntity()->IsActive());
        EXPECT_STREQ(static_cast<cWithLifeEntity*>(n->value->GetEntity())->GetActClassName(), "Fairy");
    }
    // Nothing to call back before a launch.
    record->ForceReturnFairies();
    EXPECT_EQ(record->GetFairyAt(0)->Steering()->state, int(cAIFairySteerCtrl::ST_IDLE));

    // The float is cut toward zero before use: 1.9 gives 1 and -0.5 gives 0, while -1 and 5 fall
    // outside 0 to 4. NaN, infinity and 1e30 must be refused before the conversion, because C++
    // leaves turning them into an int undefined.
    struct Lookup {
        float at;
        const char* name;
    } lookups[] = {{0.0f, "LilFairy0"}, {1.9f, "LilFairy1"}, {4.0f, "LilFairy4"}, {-0.5f, "LilFairy0"},
                   {-1.0f, ""}, {5.0f, ""}, {1e30f, ""}, {-1e30f, ""},
                   {std::numeric_limits<float>::quiet_NaN(), ""}, {std::numeric_limits<float>::infinity(), ""}};
    for (const Lookup& l : lookups)
        EXPECT_EQ(Name(record->GetFairyAt(l.at)), l.name) << l.at;
    EXPECT_EQ(Name(record->GetFairyByName("LilFairy3")), "LilFairy3");
    // The name must match in case as well.
    EXPECT_EQ(record->GetFairyByName("lilfairy0"), nullptr);
    EXPECT_EQ(record->GetFairyByName(std::string(128, 'L').c_str()), nullptr);

    // Set before the launches, because the launched fairies are expected to steer in mode 1.
    g_lightUse = 1;
    // Each switch launches one fairy, the next in list order, so three calls leave 5 - 3 = 2 in
    // the pocket.
    for (const char* launched : {"LilFairy0", "LilFairy1", "LilFairy2"}) {
        record->SwitchFairies();
        cAIFairy* f = record->GetFairyByName(launched);
        // No enemy about: launched, it wanders near the player, in light magic.
        EXPECT_EQ(f->Steering()->state, int(cAIFairySteerCtrl::ST_WANDER)) << launched;
        EXPECT_EQ(f->Steering()->mode, 1);
        EXPECT_TRUE(f->GetEntity()->IsActive());
        EXPECT_TRUE(record->bFairiesOut);
    }
    EXPECT_EQ(record->GetNumFairiesInPocket(), 2);
    // The first two calls launch the remaining LilFairy3 and LilFairy4.
    record->SwitchFairies();
    record->SwitchFairies();
    record->SwitchFairies(); // every fairy out: nothing launched, the flag drops
    EXPECT_FALSE(record->bFairiesOut);
    EXPECT_TRUE(record->GetFairyAt(4)->GetEntity()->IsActive());
    // Raised by hand, since the switch above dropped it; otherwise the false expected after the
    // call back would prove nothing.
    record->bFairiesOut = true;
    record->ForceReturnFairies();
    for (auto* n = record->GetFairies().GetFirst(); n; n = n->next)
        EXPECT_EQ(n->value->Steering()->state, int(cAIFairySteerCtrl::ST_RETURN));
    EXPECT_FALSE(record->bFairiesOut);

    // Deleting: an unknown name does nothing; the last fairy gone clears the flag.
    record->DeleteFairy("Nobody");
    EXPECT_EQ(record->NumFairies(), 5);
    record->bFairiesOut = true;
    for (int k = 0; k < 5; ++k)
        record->DeleteFairy(("LilFairy" + std::to_string(k)).c_str());
    EXPECT_EQ(record->NumFairies(), 0);
    EXPECT_FALSE(record->bFairiesOut);

    // A second start makes a second set under the world's unique names.
    g_fairyCount = 2;
    // Starting adds to the list instead of replacing it: 2 + 2 = 4, with positions 0 and 2 the
    // first of each set.
    record->StartFairies();
    record->StartFairies();
    EXPECT_EQ(record->NumFairies(), 4);
    EXPECT_NE(Name(record->GetFairyAt(0)), Name(record->GetFairyAt(2)));
    g_fairyCount = 0;
    record->StartFairies();
    EXPECT_EQ(record->NumFairies(), 4);
}

TEST_F(AIKestrelTest, AddedFairyTakesTheCountAsIndexAndSetsTheHud) {
    cWalkCharEntity* w = Walker("Sprite", "Fairy");
    auto* f = new cAIFairy(w, nullptr, "Fairy");
    w->SetAIChar(f);
    // The index is the count after adding, so a lone fairy gets 1, unlike the 0-based ones of
    // StartFairies. The HUD count goes from 5 to 1, the real list size.
    record->OnFairyCreated(f);
    EXPECT_EQ(f->index, 1);
    EXPECT_EQ(g_fairyCount, 1);
    record->OnFairyCreated(nullptr);
    EXPECT_EQ(record->NumFairies(), 1);
}

TEST_F(AIKestrelTest, FriendsAreListedOnceStoppedRestoredAndToldOfGoneEnemies) {
    CountingFriend* villager = Friend("Ally", "Villager");
    CountingFriend* tarrin = Friend("Tarrin", "Tarrin");
    villager->OnActivate();
    villager->OnActivate();
    tarrin->OnActivate();
    record->AddFriend(nullptr);
    ASSERT_EQ(record->GetFriends().GetCount(), 2u);
    // Both play "Attack" before the stop, which shows the difference: both are disengaged, but
    // only the villager is put back to "Relax" while Tarrin keeps his action.
    static_cast<cWalkCharEntity*>(villager->GetEntity())->GetActCtrl()->PlayAction("Attack", true, 0.0f);
    static_cast<cWalkCharEntity*>(tarrin->GetEntity())->GetActCtrl()->PlayAction("Attack", true, 0.0f);
    cAITeamManager::GetInstance()->StopKestrelFriends();
    EXPECT_EQ(villager->stops, 1);
    EXPECT_EQ(tarrin->stops, 1);
    EXPECT_STREQ(static_cast<cWalkCharEntity*>(villager->GetEntity())->GetActCtrl()->GetChannelActionName(0), "Relax");
    EXPECT_STREQ(static_cast<cWalkCharEntity*>(tarrin->GetEntity())->GetActCtrl()->GetChannelActionName(0), "Attack");
    cAITeamManager::GetInstance()->RestoreKestrelFriends();
    EXPECT_EQ(villager->resumes, 1);
    EXPECT_EQ(tarrin->resumes, 1);
    cWalkCharEntity* enemy = Walker("Enemy", "Villager");
    villager->SetTarget(enemy);
    tarrin->SetTarget(player);
    // Equal waits but different targets, so only the friend aiming at the gone enemy may lose its
    // target and its wait.
    villager->wait = tarrin->wait = 3.0f;
    record->ClearFriendsTarget(enemy);
    EXPECT_EQ(villager->GetTarget(), nullptr);
    EXPECT_EQ(villager->wait, 0.0f);
    EXPECT_EQ(villager->stops, 2) << "the gone target disengages";
    EXPECT_EQ(tarrin->GetTarget(), player);
    EXPECT_EQ(tarrin->wait, 3.0f);
    // An enemy that lets its fairies go tells the record too.
    auto* enemyAI = new cAIEnemy(enemy, nullptr, "Ogres");
    enemy->SetAIChar(enemyAI);
    tarrin->SetTarget(enemy);
    enemyAI->ReleaseAllFairies();
    EXPECT_EQ(tarrin->GetTarget(), nullptr);
    // Death and destruction leave the list.
    villager->OnDeath("");
    EXPECT_EQ(record->GetFriends().GetCount(), 1u);
    // The entity is fetched first, because replacing its AI releases the friend and the pointer to
    // it can't be used afterwards.
    cEntity* t = tarrin->GetEntity();
    t->SetAIChar(new cAICharSpec(t, nullptr, "Tarrin")); // releases the friend
    EXPECT_EQ(record->GetFriends().GetCount(), 0u);
}

TEST_F(AIKestrelTest, ScriptMethodsByTheirLetters) {
    record->StartFairies();
    sArgCollection args;
    cScriptArgsWriter w(&args);
    // NaN passes through the argument writer as an ordinary float; it is the lookup that finds no
    // fairy for it.
    ASSERT_TRUE(w.WriteFloat(std::nanf("")));
    EXPECT_EQ(record->CallFunction("GetFairyAt", &args, nullptr), 0) << "no result";
    sArgCollection text;
    cScriptArgsWriter t(&text);
    ASSERT_TRUE(t.WriteString("Nobody"));
    EXPECT_EQ(record->CallFunction("DeleteFairy", &text, nullptr), 0);
    EXPECT_EQ(record->NumFairies(), 5);
    // An empty argument list, not a null one: the call still goes through and returns 0.
    sArgCollection none;
    cScriptArgsWriter n(&none);
    (void)n;
    EXPECT_EQ(record->CallFunction("OnMagicChanged", &none, nullptr), 0);
}

} // namespace

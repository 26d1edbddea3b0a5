// The fairy: target rating and choice, fright, enthralling with its energy,
// light-magic dashes, wander hops by index, the way home, ForceReturn from
// every state, the steering step, and the player's record when a fairy's
// entity goes. The "Fairy." hooks are Lua functions that log their calls.
#include "AI/Specific/AIFairyFriend.h"
#include "AI/Specific/AIKestrel.h"
#include "EnemyFixture.h"
#include "LuaInterface/LuaMachine.h"

#include <lua.hpp>

#include <string>

namespace {

class AIFairyTest : public EnemyFixture {
protected:
    void SetUp() override {
        EnemyFixture::SetUp();
        LuaStart();
        ASSERT_NE(GetLuaState(), nullptr);
        Lua("calls = ''\n"
            "Fairy = {}\n"
            "for _, n in ipairs({'OnSwitchToLightMagic', 'OnSwitchToNormal', 'OnStartFairyAttack',\n"
            "    'OnEndFairyAttack', 'PerformDamage', 'OnFairyDelete', 'PlayScreamSound', 'FXFrightened'}) do\n"
            "  Fairy[n] = function(a, b) calls = calls .. n .. ' ' .. a .. (b and (' ' .. b) or '') .. ';' end\n"
            "end\n"
            "LightPower = { Consume = function(who, n) calls = calls .. 'Consume ' .. who .. ' ' .. n .. ';' end }\n");
        cActClass* cls = RegisterActClass("Fairy");
        cls->DefAction = cls->CreateAction("Relax");
        auto* params = cAIBehavParamManager::GetInstance();
        params->SetBehavParamValue("Fairy", "Energy", 10.0f, 0.0f, 100.0f);
        params->SetBehavParamValue("Fairy", "LightConsume", 5.0f, 0.0f, 100.0f);
        Param("TimeToSetCrazyByFairy", 2.0f);
        Param("TimeCrazyByFairy", 6.0f);
        record = new cAIKestrel(player, nullptr, "Kestrel");
        player->SetAIChar(record);
        cAITeamList::GetInstance()->AddMember("Pack", "ENEMIES", "Ogre");
        ogre->SetPosition(V3D(0, 0, 500)); // back from their fall through the floorless arena
        player->SetPosition(V3D(0, 0, 0));
        fairy = Fairy("LilFairy0", 0);
        s = fairy->Steering();
        ASSERT_NE(s, nullptr);
    }
    void TearDown() override {
        EnemyFixture::TearDown();
        LuaClose();
    }
    void Lua(const char* code) {
        lua_State* L = GetLuaState();
        ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1);
    }
    std::string Calls() {
        lua_State* L = GetLuaState();
        lua_getglobal(L, "calls");
        std::string r = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        Lua("calls = ''");
        return r;
    }
    cAIFairy* Fairy(const char* name, int index) {
        cWalkCharEntity* w = Walker(name, "Fairy", 0, 100, 0);
        auto* f = new cAIFairy(w, nullptr, "Fairy");
        w->SetAIChar(f);
        f->SetOwner(player);
        f->index = index;
        return f;
    }
    void Place(const V3D& at) { fairy->GetEntity()->SetPosition(at); }
    // Steps the force alone until the state changes; the time it took.
    float Until(int from, float step, float limit = 20.0f) {
        float t = 0.0f;
        while (s->state == from && t < limit) {
            s->ComputeForce(step);
            t += step;
        }
        return t;
    }
    cAIKestrel* record = nullptr;
    cAIFairy* fairy = nullptr;
    cAIFairySteerCtrl* s = nullptr;
};

TEST_F(AIFairyTest, BindsIdleWithAnOwnerAndKeepsItsMembers) {
    EXPECT_EQ(s->state, int(cAIFairySteerCtrl::ST_IDLE));
    EXPECT_TRUE(fairy->IsEnabled());
    EXPECT_FLOAT_EQ(s->maxSpeed, 800.0f);
    EXPECT_FLOAT_EQ(s->energy, 10.0f);
    EXPECT_TRUE(fairy->GetEntity()->IgnoresCollision());
    double d = 0;
    EXPECT_TRUE(fairy->AccessFloat("SteeringMass", &d, false));
    EXPECT_DOUBLE_EQ(d, double(0.3f));
    d = 4;
    EXPECT_TRUE(fairy->AccessFloat("Energy", &d, true));
    EXPECT_FLOAT_EQ(s->energy, 4.0f);
    cBaseScriptType* o = ogre;
    EXPECT_TRUE(fairy->AccessObject("oTarget", &o, true));
    EXPECT_STREQ(s->targetName.c_str(), "Ogre");
    o = nullptr;
    EXPECT_TRUE(fairy->AccessObject("oTarget", &o, false));
    EXPECT_EQ(o, ogre);
    o = record; // not an entity
    EXPECT_FALSE(fairy->AccessObject("oOwner", &o, true));
    EXPECT_EQ(fairy->GetOwner(), player);
}

TEST_F(AIFairyTest, FrightenedScreamsOnceAndReturns) {
    ai->bInvulnerableToFairy = true;
    Steps(300); // past the first 4 s of game time
    s->ChooseTarget(true);
    EXPECT_EQ(s->state, int(cAIFairySteerCtrl::ST_FRIGHTENED));
    const float t = Until(cAIFairySteerCtrl::ST_FRIGHTENED, 0.05f);
    EXPECT_NEAR(t, 1.45f, 0.051f);
    EXPECT_EQ(s->state, int(cAIFairySteerCtrl::ST_RETURN));
    EXPECT_EQ(Calls(), "PlayScreamSound LilFairy0 0;FXFrightened LilFairy0;");
    // Frightened again in the same flight: the effect only once per flight.
    s->ChooseTarget(true);
    Until(cAIFairySteerCtrl::ST_FRIGHTENED, 0.05f);
    EXPECT_EQ(Calls(), "PlayScreamSound LilFairy0 0;");
}

TEST_F(AIFairyTest, ChoiceByScoreTeamOrderAndBusyEnemies) {
    cWalkCharEntity* twin = Walker("Twin", "Ogre", 500, 0, 0);
    twin->SetLife(100);
    auto* twinAI = new cAIEnemy(twin, nullptr, "Ogres");
    twin->SetAIChar(twinAI);
    cAITeamList::GetInstance()->AddMember("Pack", "ENEMIES", "Twin");
    Place(V3D(0, 0, 0));
    std::vector<cAIInfoMemberTeam*> order;
    cAITeamList::GetInstance()->GetMetaTeamMembers("ENEMIES", &order);
    ASSERT_EQ(order.size(), 2u);
    const std::string first = order[0]->GetEntityName();
    const std::string second = order[1]->GetEntityName();
    int status = -1;
    cAIEnemy* best = s->FindBestTarget(false, &status);
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->GetEntity()->GetName(), first) << "equal scores: the first in team order";
    // A busy enemy only when no free one is left.
    auto* other = Fairy("LilFairy1", 1);
    best->AddFairy(other);
    cAIEnemy* rest = s->FindBestTarget(false, &status);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->GetEntity()->GetName(), second);
    rest->AddFairy(other);
    EXPECT_EQ(s->FindBestTarget(false, &status), nullptr);
    s->ChooseTarget(true);
    EXPECT_EQ(std::string(s->targetName.c_str()), first);
    EXPECT_EQ(s->state, int(cAIFairySteerCtrl::ST_APPROACH));
    // Beyond the max action distance an enemy scores -1000: no candidate.
    fairy->maxActionDist = 100.0f;
    EXPECT_EQ(s->FindBestTarget(true, &status), nullptr);
}

TEST_F(AIFairyTest, EnthrallingSpendsEnergyThenMakesTheEnemyCrazy) {
    s->ChooseTarget(true);
    ASSERT_STREQ(s->targetName.c_str(), "Ogre");
    Place(V3D(0, 0, 450));
    s->ComputeForce(0.1f);
    EXPECT_EQ(s->state, int(cAIFairySteerCtrl::ST_ATTACK));
    EXPECT_EQ(Calls(), "OnStartFairyAttack LilFairy0;");
    for (int i = 0; i < 40 && !ai->bIsCrazy; ++i)
        s->ComputeForce(0.1f);
    EXPECT_TRUE(ai->bIsCrazy);
    EXPECT_EQ(ai->iCrazyState, 1) << "kind ByFary";
    EXPECT_FLOAT_EQ(ai->fMaxTimeCrazy, 6.0f);
    EXPECT_NEAR(s->energy, 8.0f, 0.01f) << "two units spent";
    EXPECT_NE(Calls().find("OnEndFairyAttack LilFairy0;"), std::string::npos);
    // Nothing else to enthral: the fairy goes home.
    EXPECT_EQ(s->state, int(cAIFairySteerCtrl::ST_RETURN));
    // Short of energy at home: destroyed instead of taken in.
    record->OnFairyCreated(fairy);
    s->ComputeForce(0.1f);
    EXPECT_TRUE(fairy->GetEntity()->IsQueuedForDeletion());
    EXPECT_EQ(record->NumFairies(), 0);
    EXPECT_NE(Calls().find("OnFairyDelete LilFairy0;"), std::string::npos);
}

TEST_F(AIFairyTest, LightMagicDashesStrikeAndHarass) {
    fairy->GetEntity()->SetActive(true);
    fairy->ConsumeLightPower(true);
    EXPECT_EQ(s->mode, 1);
    EXPECT_EQ(Calls(), "OnSwitchToLightMagic LilFairy0;Consume Kestrel 5;");
    s->ChooseTarget(true);
    s->rallyTime = 2.5f; // past the rally
    Place(V3D(0, 0, 450));
    s->ComputeForce(0.1f);
    EXPECT_EQ(s->state, int(cAIFairySteerCtrl::ST_ATTACK));
    EXPECT_EQ(Calls(), "PerformDamage LilFairy0 Ogre;");
    // Beyond 2r (horizontally) the next dash follows.
    Place(V3D(0, 0, 0));
    s->ComputeForce(0.1f);
    EXPECT_EQ(s->state, int(cAIFairySteerCtrl::ST_APPROACH));
    // Energy spent by the script: the strike destroys the fairy.
    s->energy = 0.0f;
    Place(V3D(0, 0, 450));
    s->ComputeForce(0.1f);
    EXPECT_TRUE(fairy->GetEntity()->IsQueuedForDeletion());
}

TEST_F(AIFairyTest, WanderHopsByIndexAndTheWayHome) {
    ogre->SetActive(false); // nothing to target
    struct Case {
        int index;
        float low, high;
    } cases[] = {{0, 0.4f, 0.5f}, {3, 4 * 0.85f, 4 * 0.85f + 0.3f}};
    for (const Case& c : cases) {
        fairy->index = c.index;
        s->state = cAIFairySteerCtrl::ST_WANDER;
        s->stateTimer = 0.0f;
        const float t = Until(cAIFairySteerCtrl::ST_WANDER, 0.01f);
        EXPECT_GT(t, c.low) << c.index;
        EXPECT_LT(t, c.high) << c.index;
        EXPECT_EQ(s->state, int(cAIFairySteerCtrl::ST_RETURN));
    }
    // Full energy at the owner: taken in, inactive, the record's flag cleared.
    player->SetLife(100);
    fairy->GetEntity()->SetActive(true);
    record->bFairiesOut = true;
    Place(V3D(50, 0, 0));
    s->ComputeForce(0.1f);
    EXPECT_EQ(s->state, int(cAIFairySteerCtrl::ST_IDLE));
    EXPECT_FALSE(fairy->GetEntity()->IsActive());
    EXPECT_FALSE(record->bFairiesOut);
}

TEST_F(AIFairyTest, ForceReturnFromEveryState) {
    for (int st = 0; st <= 5; ++st) {
        s->ChooseTarget(true);
        s->state = st;
        s->stateTimer = 0.7f;
        s->ForceReturn();
        EXPECT_EQ(s->state, int(cAIFairySteerCtrl::ST_RETURN)) << st;
        EXPECT_EQ(s->stateTimer, 0.0f);
        EXPECT_STREQ(s->targetName.c_str(), "") << st;
        EXPECT_TRUE(ai->fairies.empty()) << st;
    }
}

TEST_F(AIFairyTest, SteeringStepIntegratesThenMovesAndTheRecordForgetsADeletedFairy) {
    // Launched with nothing to target, it wanders: the world's step moves it.
    ogre->SetActive(false);
    record->StartFairies();
    record->OnFairyCreated(fairy);
    fairy->GetEntity()->SetActive(true);
    fairy->Launch();
    ASSERT_EQ(s->state, int(cAIFairySteerCtrl::ST_WANDER));
    Steps(2);
    EXPECT_GT(s->velocity.Length(), 0.0f) << "the first update integrates";
    const V3D v = static_cast<cObjEntity*>(fairy->GetEntity())->GetVelocity();
    EXPECT_GT(v.Length(), 0.0f) << "the second applies";
    // A script deleting the fairy's entity directly: the record forgets it.
    const int before = record->NumFairies();
    cEntity* e = fairy->GetEntity();
    e->SetAIChar(new cAICharSpec(e, nullptr, "Fairy"));
    EXPECT_EQ(record->NumFairies(), before - 1);
}

} // namespace

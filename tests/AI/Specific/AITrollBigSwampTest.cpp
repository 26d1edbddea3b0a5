// The swamp troll: not a big troll by description; the crazy state gated by
// the chain weapon, reached by crystal hits without a reaction and again
// after each recovery; the boss bar on waking and dying; and the bodies its
// box probe breaks (only living, unprotected physics bodies with an actor).
// The "TrollBigSwamp" hooks are Lua functions that log their calls.
#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/LevelAIObjects.h"
#include "AI/Specific/AIEnemyStates.h"
#include "AI/Specific/AIFactory.h"
#include "AI/Specific/AITeamManager.h"
#include "AI/Specific/AITrollBigSwamp.h"
#include "BossGvars.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "EnemyArena.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/LuaMachine.h"
#include "PhysX/Physics.h"
#include "PhysX/PhysicsScene.h"
#include "PhysX/RigidBody.h"
#include "PhysX/SurfaceTable.h"
#include "World/WorldServices.h"

#include <lua.hpp>

#include <cstring>
#include <string>

namespace {

class AITrollBigSwampTest : public EnemyArena {
protected:
    void SetUp() override {
        SetLevelBoundingBox(V3D(-1000, -100, -1000), V3D(1000, 500, 1000));
        ASSERT_TRUE(InitPhysics());
        CreateSurfaceTable();
        WorldServices() = sWorldServices{};
        InstallPhysicsWorldServices();
        RegisterRigidBodyClasses();
        EnemyArena::SetUp();
        LuaStart();
        Lua("calls = ''\nTrollBigSwamp = {}\n"
            "TrollBigSwamp.OnStartRageFX = function(n) calls = calls .. 'OnStartRageFX(' .. n .. ');' end\n"
            "TrollBigSwamp.CrashIntoPieces = function(o) calls = calls .. 'CrashIntoPieces;' end\n");
        cActClass* c = RegisterActClass("TrollBigSwamp");
        c->DefAction = c->CreateAction("Relax");
        for (const char* a : {"Walk", "Run", "Attack", "HitSoftFront", "HitMedFront", "HitHardFront", "HitCrazy",
                              "Crazy", "CrazyEnd", "ObstacleBreaker", "PickAttack", "BlockFrontInit"})
            c->CreateAction(a)->AnmTotalTime = 2.0f;
        c->Life = 1000;
        c->Radius = 50.0f;
        cAIBehaviourManager::GetInstance()->CreateAIBehav("TrollBigSwamp");
        WorldServices().playerIndex = [](cEntity* w) { return std::strcmp(w->GetName(), "Kestrel") ? -1 : 0; };
        InstallEnemyStateRows();
        for (auto [name, value] : std::initializer_list<std::pair<const char*, float>>{
                 {"CrazyThresholdPercent", 25.0f}, {"TimeCrazyByPlayer", 5.0f}, {"RageThresholdPercent", 30.0f}})
            cAIBehavParamManager::GetInstance()->SetBehavParamValue("TrollBigSwamp", name, value, -1000.0f, 1000.0f);
        SetBossInt("ChainModelInUse", 2);
        SetBossInt("ScorerBossInvulnerable", 0);
        BossNameShown();
        // The troll 250 in front of the player, facing it.
        troll = Walker("Swampy", "TrollBigSwamp", 0, 0, -250);
        troll->SetAngles(V3D(0, 3.14159265f, 0));
        troll->SetLife(1000);
        ai = new cAITrollBigSwamp(troll, nullptr, "TrollBigSwamp");
        troll->SetAIChar(ai);
    }
    void TearDown() override {
        cAITeamManager::Destroy();
        cAIAttackParamsTable::Destroy();
        for (int i = 0; i < ENEMY_ROW_COUNT; ++i)
            SetEnemyStateRow(eEnemyStateRow(i), sEnemyStateRow());
        WorldServices().playerIndex = nullptr;
        cAIBehavParamManager::Destroy();
        ReleaseAITeamList();
        EnemyArena::TearDown();
        LuaClose();
        WorldServices() = sWorldServices{};
        DestroySurfaceTable();
        ShutdownPhysics();
        SetLevelBoundingBox(V3D(0, 0, 0), V3D(0, 0, 0));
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
    std::string Action() const { return troll->GetActCtrl()->GetChannelActionName(0); }
    void Rest() { troll->GetActCtrl()->PlayAction("Relax", true, 0.0f); }
    // A crystal hit after the life has fallen to `life`.
    void CrystalHit(int life) {
        troll->GetHitRecord().Type = "Crystal";
        troll->GetHitRecord().Reaction = 3;
        troll->GetHitRecord().SetAttacker("Kestrel");
        troll->SetLife(life);
        ai->OnDamage(10, "Kestrel");
    }
    cPxBodyPhysics* Box(const char* name, const V3D& at) {
        auto* box = static_cast<cPxBodyBox*>(world->CreateEntity(name, at.x, at.y, at.z, EntityType::PxBoxPhysics));
        box->SetBoxDimensions(V3D(20, 20, 20), 1.0f);
        box->UpdateInCollisionGrid();
        return box;
    }
    void Search() {
        troll->SetPosition(V3D(0, 0, -250));
        ai->obstacleClock = 2.0f;
        ai->CheckObstacles();
    }

    cWalkCharEntity* troll = nullptr;
    cAITrollBigSwamp* ai = nullptr;
};

TEST_F(AITrollBigSwampTest, NotABigTrollByDescriptionAndMadeByTheFactory) {
    for (auto [d, mine] : std::initializer_list<std::pair<const char*, bool>>{
             {"TROLLBIGSWAMP CHAR", true}, {"ENEMY CHAR", true}, {"TROLL BIG CHAR", false}}) {
        const char* desc = d;
        EXPECT_EQ(ai->IsThisYourDesc(&desc), mine) << d;
    }
    sCreateAIRequest r;
    r.behaviour = "TrollBigSwamp";
    cWalkCharEntity* other = Walker("Swampy2", "TrollBigSwamp", 600, 0, 600);
    EXPECT_EQ(CreateAIFor(other, r), CREATE_AI_CREATED);
    EXPECT_NE(dynamic_cast<cAITrollBigSwamp*>(other->GetAIChar()), nullptr);
}

// With the first chain it never goes crazy; with the second a crystal hit
// below the threshold makes it crazy without a reaction (raised to the
// threshold, protected on the bar), but not while the player rides; and it
// goes crazy again after a recovery.
TEST_F(AITrollBigSwampTest, CrazyByTheChainAndTheCrystal) {
    SetBossInt("ChainModelInUse", 1);
    Rest();
    CrystalHit(50);
    EXPECT_FALSE(ai->bIsCrazy);
    EXPECT_EQ(Action(), "Relax");
    EXPECT_EQ(troll->GetLife(), 50);

    SetBossInt("ChainModelInUse", 2);
    cAIStatisticsManager::GetInstance()->SetMountedEntity(player);
    CrystalHit(50);
    EXPECT_FALSE(ai->bIsCrazy) << "the player rides";
    cAIStatisticsManager::GetInstance()->ClearMountedEntity();

    CrystalHit(50);
    EXPECT_TRUE(ai->bIsCrazy);
    EXPECT_EQ(troll->GetLife(), 250);
    EXPECT_EQ(BossInt("ScorerBossInvulnerable"), 1);
    EXPECT_EQ(Calls(), "") << "nothing carried: nothing crashes";
    EXPECT_NE(Action(), "HitHardFront");

    ai->SetSpecialState(false, 0);
    ASSERT_FALSE(ai->bIsCrazy);
    Rest();
    CrystalHit(100);
    EXPECT_TRUE(ai->bIsCrazy) << "again after the recovery";
}

// The boss bar: its name on waking, cleared at its death; the rage hook is its own, once.
TEST_F(AITrollBigSwampTest, BossBarAndRage) {
    SetBossInt("ScorerBossInvulnerable", 1);
    ai->SetEnable(true);
    ai->OnActivate();
    EXPECT_EQ(BossNameShown(), "Swampy");
    EXPECT_EQ(BossInt("ScorerBossInvulnerable"), 0);
    troll->SetLife(100);
    Calls();
    EXPECT_TRUE(ai->IsInRage());
    EXPECT_TRUE(ai->IsInRage());
    EXPECT_EQ(Calls(), "OnStartRageFX(Swampy);");
    ai->OnDeath("Kestrel");
    EXPECT_EQ(BossNameShown(), "");
}

// A living crate ahead is set to break and the obstacle attack plays; one
// protected or without life left clears the breaking flag and starts nothing.
TEST_F(AITrollBigSwampTest, BreaksOnlyLivingUnprotectedBodies) {
    cPxBodyPhysics* crate = Box("Crate", V3D(0, 0, -100));
    ASSERT_NE(crate->GetActor(), nullptr);
    struct Case {
        const char* what;
        bool invulnerable;
        int life;
        bool breaks;
    };
    for (const Case& c : {Case{"protected", true, 50, false}, Case{"lifeless", false, 0, false},
                          Case{"breakable", false, 50, true}}) {
        Rest();
        ai->obstacleFound = true;
        crate->SetInvulnerable(false);
        crate->SetLife(c.life);
        crate->SetInvulnerable(c.invulnerable);
        Search();
        EXPECT_EQ(ai->obstacleFound, c.breaks) << c.what;
        EXPECT_EQ(Action(), c.breaks ? "ObstacleBreaker" : "Relax") << c.what;
        EXPECT_EQ(crate->GetLife(), c.breaks ? 1 : c.life) << c.what;
    }
    EXPECT_EQ(Count("Trying to broke obstacle Crate\n"), 1) << "a trace line for the one it breaks";
    // Nothing in the box: the flag clears.
    crate->SetPosition(V3D(800, 0, 800));
    crate->UpdateInCollisionGrid();
    Rest();
    Search();
    EXPECT_FALSE(ai->obstacleFound);
    EXPECT_FALSE(cAITrollBigSwamp::IsBreakableBody(player)) << "not a physics body";
}

} // namespace

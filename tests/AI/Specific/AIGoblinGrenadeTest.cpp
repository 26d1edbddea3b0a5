// The goblin grenade: built by its type hash, its fuse from "GrenadeTimeOut",
// the warning once, a held fuse, the flight limit, the entity-hit gap, the
// surfaces it refuses and the player who holds it without kicking.
#include "AI/AIManagers.h"
#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AIObject/AILineChecks.h"
#include "AI/Generic/SmartObject.h"
#include "AI/Generic/SmartObjectManager.h"
#include "AI/Specific/AIGoblinGrenade.h"
#include "AI/Specific/AIGrenadeController.h"
#include "EnemyArena.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "LuaInterface/LuaMachine.h"
#include "World/WorldServices.h"

#include <lua.hpp>

#include <cstring>
#include <string>

namespace {

// The index is the material number the physics hook reports. Index 0 is the surface the grenade
// accepts; the loop in WaterAndMudRemoveIt expects every later index to be refused, so the order
// of the names matters.
const char* const kGrenadeSurfaces[] = {"STONE", "QUICKSANDS", "MUDFOG", "MUD", "WATER"};
int g_grenadeSurface = -1;   // the material the physics test hits; -1: no hit
// The character the trace hook reports, or null for a miss. It is a global like the surface number
// because the hooks are plain functions that cannot capture the fixture, so SetUp has to reset
// both.
cEntity* g_grenadeStruck = nullptr;

// The contact is reported at the start of the line whatever its direction or length, so one
// collision test is enough to reach the surface; nobody has to fly the grenade down from its
// height of 100.
bool GrenadeSurfaceHit(const V3D& start, const V3D&, V3D* point, sPhysicsLineHit* hit, bool, unsigned) {
    if (g_grenadeSurface < 0)
        return false;
    *point = start;
    hit->plane = V4D(0.0f, 1.0f, 0.0f, 0.0f);
    hit->material = g_grenadeSurface;
    hit->entity = nullptr;
    return true;
}

// Flags and the entity to ignore play no part here: while an entity is set, each trace hits it. A
// refused hit in the tests therefore comes from the grenade's own rules and not from the trace.
bool GrenadeStruckTrace(bool, bool, cEntity*, uint32_t, const V3D& start, const V3D&, V3D* point, cEntity** entity,
                        bool, V3D*, int) {
    if (!g_grenadeStruck)
        return false;
    *point = start;
    *entity = g_grenadeStruck;
    return true;
}

class AIGoblinGrenadeTest : public EnemyArena {
protected:
    // The grenade comes last, because its class has to be installed before the world can build one
    // from the type hash, and the Lua table "Goblin" has to exist before any of its hooks can run.
    void SetUp() override {
        EnemyArena::SetUp();
        LuaStart();
        // Each hook appends its name and a semicolon to "calls", and adds its arguments only when
        // a second one is passed. "NotifyInvalidGrenade G1 IN_WATER;" shows both, while a call
        // with one argument records just the name.
        Lua("calls = ''\nGoblin = {}\n"
            "for _, n in ipairs({'NotifyInvalidGrenade', 'OnGrenadeAboutToExplode', 'ExplodeGrenade', 'HideGrenadeFX'}) do\n"
            "  Goblin[n] = function(a, b) calls = calls .. n .. (b and (' ' .. a .. ' ' .. b) or '') .. ';' end\n"
            "end\n");
        CSmartObjectManager::InstallWorldServices();
        InstallGoblinGrenadeClass();
        WorldServices().surfaceName = [](int s) -> const char* {
            return s >= 0 && s < 5 ? kGrenadeSurfaces[s] : "NONE";
        };
        g_grenadeSurface = -1;
        g_grenadeStruck = nullptr;
        grenade = dynamic_cast<CGoblinGrenade*>(world->CreateEntity("Grenade1", 0, 100, 0, EntityType::GoblinGrenade));
        ASSERT_NE(grenade, nullptr);
    }
    // The two hooks and the surface service are global, so they are cleared before the next test
    // can meet them. Lua closes after the arena has gone down; a script call made during that
    // teardown still finds a live state.
    void TearDown() override {
        SetWorldLine3DPhysicsTestHook(nullptr);
        SetAIWorldTraceHook(nullptr);
        WorldServices().surfaceName = nullptr;
        CSmartObjectManager::ReleaseInstance();
        cAIBehavParamManager::Destroy();
        ReleaseGrenadeController();
        EnemyArena::TearDown();
        LuaClose();
    }
    // The assertion leaves this helper only, so a test goes on after broken Lua code. The message
    // on top of the stack is the Lua error.
    void Lua(const char* code) {
        lua_State* L = GetLuaState();
        ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1);
    }
    // Reading does not clear the text: it grows through a test until the test itself sets "calls"
    // to an empty string.
    std::string Calls() {
        lua_State* L = GetLuaState();
        lua_getglobal(L, "calls");
        std::string r = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return r;
    }
    static int Occurrences(const std::string& text, const std::string& part) {
        int n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
    // The grenade comes to rest: the missile switches itself off and calls its rest handler.
    void Rest() {
        // The third argument of the Access methods selects writing, so this stores false in
        // "bEnabled". The rest handler is called by hand afterwards, and it is what starts the
        // fuse.
        bool off = false;
        ASSERT_TRUE(grenade->AccessBool("bEnabled", &off, true));
        grenade->CallOnZeroSpeed();
    }
    // Fixed steps of the grenade's own timers; the step the text first shows up in, or -1.
    int StepUntil(int steps, const std::string& text) {
        // Only the grenade's timers advance here; the world does not step, so a grenade queued for
        // deletion stays valid throughout. The result counts from 0, and an empty text runs all
        // the steps and gives -1.
        for (int i = 0; i < steps; ++i) {
            grenade->UpdateTimers(STEP);
            if (!text.empty() && Calls().find(text) != std::string::npos)
                return i;
        }
        return -1;
    }
    CGoblinGrenade* grenade = nullptr;
};

TEST_F(AIGoblinGrenadeTest, BuiltByItsTypeHash) {
    EXPECT_STREQ(grenade->GetTypeName(), "GoblinGrenade");
    EXPECT_TRUE(grenade->IsTypeHash(0xEAFC0B44));
    // The hash test also accepts the SphereMissile type, so code that looks for sphere missiles
    // finds grenades too.
    EXPECT_TRUE(grenade->IsTypeHash(EntityType::SphereMissile));
    EXPECT_TRUE(grenade->IsTypeName("GoblinGrenade"));
    EXPECT_EQ(grenade->GetLife(), 90000000);
    EXPECT_STREQ(grenade->GetSmartObjectName(), "");
    // FLT_MAX means the fuse has not been lit. Until the grenade rests, the 20 seconds of flight
    // time are the limit that counts.
    EXPECT_EQ(grenade->fuse, FLT_MAX);
    EXPECT_FLOAT_EQ(grenade->flightTime, 20.0f);
    bool b = false;
    ASSERT_TRUE(grenade->AccessBool("bCanExplode", &b, false));
    EXPECT_TRUE(b);
    cBaseScriptType* none = nullptr;
    EXPECT_FALSE(grenade->AccessObject("Parent", &none, false));
}

TEST_F(AIGoblinGrenadeTest, FuseFromTheTimeOutAtLeastThreeSeconds) {
    struct Case {
        float timeOut;
        bool canExplode;
        float fuse;
    };
    // A time-out of 1 is raised to the minimum of 3 seconds, and 6 stays 6. A grenade that cannot
    // explode ignores the parameter and gets 0.5. The warning time is 0.33 of the resulting fuse,
    // so 0.99 for a fuse of 3.
    for (const Case& c : {Case{1.0f, true, 3.0f}, Case{6.0f, true, 6.0f}, Case{6.0f, false, 0.5f}}) {
        cAIBehavParamManager::GetInstance()->SetBehavParamValue("Goblin", "GrenadeTimeOut", c.timeOut, 0, 100);
        grenade->bCanExplode = c.canExplode;
        // One grenade serves all the cases: no timer steps in between, and each rest computes the
        // fuse afresh.
        Rest();
        EXPECT_FLOAT_EQ(grenade->fuse, c.fuse) << c.timeOut;
        EXPECT_FLOAT_EQ(grenade->warningTime, c.fuse * 0.33f);
    }
}

TEST_F(AIGoblinGrenadeTest, WarnsOnceThenExplodes) {
    cAIBehavParamManager::GetInstance()->SetBehavParamValue("Goblin", "GrenadeTimeOut", 3.0f, 0, 100);
    Rest();
    const int warnedAt = StepUntil(400, "OnGrenadeAboutToExplode");
    // The first step with the fuse at or below a third of three seconds.
    EXPECT_EQ(warnedAt, int(std::ceil((3.0f - 0.99f) / STEP)) - 1);
    EXPECT_FALSE(grenade->IsQueuedForDeletion());
    const int explodedAt = StepUntil(400, "ExplodeGrenade");
    EXPECT_GT(explodedAt, 0);
    EXPECT_EQ(Calls(), "OnGrenadeAboutToExplode;ExplodeGrenade;");
    EXPECT_TRUE(grenade->IsQueuedForDeletion());
    // The exploded grenade is queued but not yet destroyed, so its timers can still be stepped.
    // Ten more steps show that the spent fuse does not run the script again.
    StepUntil(10, "");
    EXPECT_EQ(Occurrences(Calls(), "ExplodeGrenade"), 1);
}

TEST_F(AIGoblinGrenadeTest, WithoutExplodingItOnlyVanishes) {
    grenade->bCanExplode = false;
    Rest();
    // Forty steps outlast the half-second fuse and pass its warning time as well, so the empty
    // record proves that both the warning and the explosion stay silent.
    StepUntil(40, "");
    EXPECT_TRUE(grenade->IsQueuedForDeletion());
    EXPECT_EQ(Calls(), "");
}

TEST_F(AIGoblinGrenadeTest, AHeldFuseNeverEnds) {
    Rest();
    grenade->HoldFuse(true);
    // The fuse is read after the hold and compared exactly at the end, so the countdown of even a
    // single step would show.
    const float fuse = grenade->fuse;
    StepUntil(600, "");
    EXPECT_EQ(grenade->fuse, fuse);
    EXPECT_EQ(Calls(), "");
    EXPECT_FALSE(grenade->IsQueuedForDeletion());
}

TEST_F(AIGoblinGrenadeTest, StillFlyingAfterTwentySecondsItExplodes) {
    // The grenade never rests here, so its fuse is still FLT_MAX and the explosion can only come
    // from the flight limit. The tolerance of two steps covers the index counted from 0 and the
    // rounding of the summed steps.
    const int at = StepUntil(1300, "ExplodeGrenade");
    EXPECT_NEAR(at * STEP, 20.0f, 2 * STEP);
    EXPECT_TRUE(grenade->IsQueuedForDeletion());
}

TEST_F(AIGoblinGrenadeTest, WaterAndMudRemoveIt) {
    SetWorldLine3DPhysicsTestHook(&GrenadeSurfaceHit);
    grenade->SetSphereVelocity(V3D(0, -100, 0));
    for (int s = 0; s < 5; ++s) {
        g_grenadeSurface = s;
        // A refused surface queues the grenade for deletion, so each surface gets a new one. Its
        // name, G0 to G4, comes back in the script call and ties the call to the right grenade.
        auto* g = dynamic_cast<CGoblinGrenade*>(
            world->CreateEntity(("G" + std::to_string(s)).c_str(), 0, 100, 0, EntityType::GoblinGrenade));
        ASSERT_NE(g, nullptr);
        g->SetSphereVelocity(V3D(0, -100, 0));
        V3D point, normal;
        Lua("calls = ''");
        const bool hit = g->TestCollision(STEP, &point, &normal);
        const bool invalid = s > 0;
        // On a refused surface the collision test answers false, although the line did hit: the
        // grenade is removed instead of bouncing. Mud is reported with the same reason as water,
        // so index 3 gives "NotifyInvalidGrenade G3 IN_WATER;".
        EXPECT_EQ(hit, !invalid) << kGrenadeSurfaces[s];
        EXPECT_EQ(g->IsQueuedForDeletion(), invalid) << kGrenadeSurfaces[s];
        const std::string expected = invalid ? "NotifyInvalidGrenade G" + std::to_string(s) + " IN_WATER;" : "";
        EXPECT_EQ(Calls(), expected) << kGrenadeSurfaces[s];
    }
}

TEST_F(AIGoblinGrenadeTest, TwoCharacterHitsWithinATenthOfASecond) {
    cWalkCharEntity* ogre = Walker("Ogre", nullptr, 0, 0, 300);
    g_grenadeStruck = ogre;
    SetAIWorldTraceHook(&GrenadeStruckTrace);
    // Any team but -1 lets the grenade test for characters; the last part of this test writes -1
    // to switch those tests off.
    int team = 99;
    ASSERT_TRUE(grenade->AccessInt("ColorToIgnore", &team, true));
    grenade->SetSphereVelocity(V3D(0, 0, 100));
    V3D point, normal;
    EXPECT_TRUE(grenade->TestCollision(STEP, &point, &normal));
    EXPECT_FALSE(grenade->TestCollision(STEP, &point, &normal));
    // The world's own steps of the grenade hit nothing meanwhile.
    g_grenadeStruck = nullptr;
    // Seven steps take the clock past the tenth of a second, so the same character can be hit
    // again.
    Steps(7);
    g_grenadeStruck = ogre;
    EXPECT_TRUE(grenade->TestCollision(STEP, &point, &normal));
    // No character tests at all for a grenade without a thrower's team.
    team = -1;
    grenade->AccessInt("ColorToIgnore", &team, true);
    g_grenadeStruck = nullptr;
    // The gap has to run out once more before the last check. Otherwise its false could come from
    // the hit just counted and not from the team of -1.
    Steps(7);
    g_grenadeStruck = ogre;
    EXPECT_FALSE(grenade->TestCollision(STEP, &point, &normal));
}

TEST_F(AIGoblinGrenadeTest, APlayerHoldingItWithoutKickingRemovesIt) {
    CSmartObject* object = CSmartObjectManager::GetInstance()->CreateSmartObject();
    object->Name = "GrenadeSO";
    object->RawType = "goblingrenade";
    // AccessObject exchanges pointers of the script base type, so the smart object goes through a
    // variable of that type.
    cBaseScriptType* bound = object;
    ASSERT_TRUE(grenade->AccessObject("oSmartObject", &bound, true));
    ASSERT_EQ(grenade->GetBoundSmartObject(), object);
    cActClass* k = player->GetActCtrl()->GetActClass();
    ASSERT_NE(k, nullptr);
    k->CreateAction("KickGrenade");
    object->SetOwner(player);
    // The owner stays the same in both halves and only the played action changes: "KickGrenade"
    // keeps the grenade, "Relax" removes it at the next timer update, without any script call.
    Play(player, "KickGrenade");
    grenade->UpdateTimers(STEP);
    EXPECT_FALSE(grenade->IsQueuedForDeletion());
    Play(player, "Relax");
    grenade->UpdateTimers(STEP);
    EXPECT_TRUE(grenade->IsQueuedForDeletion());
    EXPECT_EQ(Calls(), "");
}

// Hiding for a cut-scene: the listed grenade goes inactive, stays listed and
// is told to its hook; a grenade nobody listed is deleted.
TEST_F(AIGoblinGrenadeTest, HidingSwitchesListedGrenadesOffAndDeletesTheOthers) {
    cAIGrenadeController* list = cAIGrenadeController::GetInstance();
    list->AddGrenade(grenade);
    // This one exists in the world but is never added to the list, which is what gets it deleted.
    cEntity* loose = world->CreateEntity("Grenade2", 500, 100, 0, EntityType::GoblinGrenade);
    ASSERT_NE(loose, nullptr);
    list->HideGrenades();
    EXPECT_FALSE(grenade->IsActive());
    // The hidden grenade still counts as listed, but the search for the nearest one passes over it
    // because it is inactive.
    EXPECT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->FindNearestGrenade(V3D()), nullptr);
    EXPECT_EQ(Occurrences(Calls(), "HideGrenadeFX;"), 1) << Calls();
    Steps(1);
    EXPECT_EQ(world->FindEntity("Grenade2"), nullptr);
    EXPECT_NE(world->FindEntity("Grenade1"), nullptr);
}

TEST_F(AIGoblinGrenadeTest, LeavesTheGrenadeListWhenDestroyed) {
    cAIGrenadeController* list = cAIGrenadeController::GetInstance();
    list->AddGrenade(grenade);
    EXPECT_EQ(list->GetCount(), 1);
    grenade->Delete();
    // Delete only queues the entity; the step destroys it, and with that its entry leaves the
    // list.
    Steps(1);
    EXPECT_EQ(list->GetCount(), 0);
}

} // namespace

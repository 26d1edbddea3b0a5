/*
 * Checks the navigation-graph settings and the measuring of character types. The settings test
 * registers them, compares types, flags, defaults and texts with tables, then writes one through
 * its registry entry and reads it back from the struct the graph code uses. The measuring tests
 * install a fresh world, call MeasureCharacterType and look at the entity it leaves there.
 * Settings, world, act classes and Lua state are global to the process, so what a test changes has
 * to be put back for the next one.
 */
#include "AI/Generic/NodesWorldConfig.h"

#include "Actions/ActCtrl.h"
#include "GvarTableCheck.h"
#include "LuaInterface/LuaMachine.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <lua.hpp>

namespace {

struct Text {
    const char* name;
    const char* text;
};

TEST(NodesWorldConfig, SettingsWithTheirDefaultsFlagsAndTexts) {
    RegisterNavGraphSettings();
    // The two name lists carry a null default because they have no single default text; the
    // numeric rows give theirs as text, so 2.5 stands as "2.5".
    const GvarRow rows[] = {
        {"ShowAStarAI", GVAR_TYPE_INT, GV_COMMAND, "0"},
        {"ShowNodesAI", GVAR_TYPE_INT, GV_COMMAND, "0"},
        {"ShowNumGraph3DAI", GVAR_TYPE_INT, GV_COMMAND, "-1"},
        {"BatchBuildGraph3DAI", GVAR_TYPE_INT, GV_COMMAND, "0"},
        {"ViewerIniAI", GVAR_TYPE_INT, GV_COMMAND, "0"},
        {"DistNextPosGoTarget3DAI", GVAR_TYPE_FLOAT, GV_COMMAND, "0"},
        {"CharGraph3DAI", GVAR_TYPE_NAME_LIST, GV_COMMAND, nullptr},
        {"AltMinTestWalkAI", GVAR_TYPE_FLOAT, GV_COMMAND, "25"},
        {"ShowNodes2DAI", GVAR_TYPE_INT, GV_COMMAND, "0"},
        {"ShowNumGraph2DAI", GVAR_TYPE_INT, GV_COMMAND, "-1"},
        {"BatchBuildGraph2DAI", GVAR_TYPE_INT, GV_COMMAND, "0"},
        {"AltPerpFloorAI", GVAR_TYPE_FLOAT, GV_COMMAND, "20000"},
        {"DistTestJumpCharAI", GVAR_TYPE_FLOAT, GV_COMMAND, "200"},
        {"RadiusErrorParabTestJumpCharAI", GVAR_TYPE_FLOAT, GV_COMMAND, "25"},
        {"MarginPosTestJumpCharAI", GVAR_TYPE_FLOAT, GV_COMMAND, "45"},
        {"DistNextPosGoTarget2DAI", GVAR_TYPE_FLOAT, GV_COMMAND, "0"},
        {"CharGraph2DAI", GVAR_TYPE_NAME_LIST, GV_COMMAND, nullptr},
        {"ShowInfoRegAI", GVAR_TYPE_INT, GV_COMMAND, "-1"},
        {"ShowTestCanGoAI", GVAR_TYPE_INT, GV_COMMAND, "0"},
        {"ShowErrorNodesAI", GVAR_TYPE_INT, GV_COMMAND, "0"},
        {"MarginCollMapAI", GVAR_TYPE_FLOAT, GV_COMMAND, "2.5"},
        {"GetInfNodesAI", GVAR_TYPE_INT, GV_COMMAND, "0"},
        {"FactorDistTestColCharAI", GVAR_TYPE_FLOAT, GV_COMMAND, "6"},
        {"CreatingAllGraphs", GVAR_TYPE_INT, GV_COMMAND, "0"},
        {"AnalyzingAllGraphs", GVAR_TYPE_INT, GV_COMMAND, "0"},
    };
    CheckGvarTable(rows);
    // The \xC3 pairs are the UTF-8 bytes of accented letters. A hex escape swallows all hex digits
    // after it, but the n and x that follow here are not hex digits, so the literals need no
    // splitting.
    const Text texts[] = {
        {"ShowAStarAI", "Show info AStar.\n"},
        {"ShowNodesAI", "Show info graph.\n"},
        {"ShowNumGraph3DAI", "Show num. graph"},
        {"BatchBuildGraph3DAI", "To Build Graph 3D.\n"},
        {"ViewerIniAI", "To initialize AI in Viewer.\n"},
        {"DistNextPosGoTarget3DAI", "Dist. to check new position to go to agents 3D.\n"},
        {"CharGraph3DAI", "Lista de personajes para creaci\xC3\xB3n grafo 3D.\n"},
        {"AltMinTestWalkAI", "Alt. min. to test walk.\n"},
        {"ShowNodes2DAI", "0 = No Show, 1 = Show Regions, 2 = Show Portals, 3 = Show Link's Portals, 4 = Show "
                          "Portals + Links."},
        {"ShowNumGraph2DAI", "Show num. graph"},
        {"BatchBuildGraph2DAI", "To Build Graph 2D.\n"},
        {"AltPerpFloorAI", "Alt. m\xC3\xA1x. to get point perp.\n"},
        {"DistTestJumpCharAI", "Dist. to test when jump.\n"},
        {"RadiusErrorParabTestJumpCharAI", "Error of radius to test when jump parabolicly.\n"},
        {"MarginPosTestJumpCharAI", "Margin of pos. to test when jump from this position.\n"},
        {"DistNextPosGoTarget2DAI", "Dist. to check new position to go to agents 2D.\n"},
        {"CharGraph2DAI", "Lista de personajes para creaci\xC3\xB3n grafo 2D.\n"},
        {"ShowInfoRegAI", "Show info region when creation graph.\n"},
        {"ShowTestCanGoAI", "Show points to test can go to point.\n"},
        {"ShowErrorNodesAI", "Show errors in graph.\n"},
        {"MarginCollMapAI", "Margin to test collision with map.\n"},
        {"GetInfNodesAI", "Get inf. graph when calculated."},
        {"FactorDistTestColCharAI", "Factor distance to check collision.\n"},
        {"CreatingAllGraphs", "Creating all graphs.\n"},
        {"AnalyzingAllGraphs", "Analizing all graphs.\n"},
    };
    for (const Text& t : texts) {
        cGvar* var = FindGvar(t.name);
        // Stops the test before a missing setting is used through a null pointer.
        ASSERT_NE(var, nullptr) << t.name;
        EXPECT_STREQ(var->GetDescriptor(), t.text) << t.name;
    }
    // The values the code reads are the settings'.
    int on = 1;
    // With true as its last argument AccessInt stores the int it is given, so the struct must read
    // 1 afterwards.
    ASSERT_TRUE(FindGvar("CreatingAllGraphs")->AccessInt("Value", &on, true));
    EXPECT_EQ(GetNavGraphVars().CreatingAllGraphs, 1);
    // Back to 0, as graph loading depends on this setting. The EXPECT above does not return, so
    // the reset also runs when the comparison fails.
    on = 0;
    FindGvar("CreatingAllGraphs")->AccessInt("Value", &on, true);
}

class MeasureTest : public ::testing::Test {
protected:
    void SetUp() override {
        world = new cWorld;
        SetWorld(world);
    }
    void TearDown() override {
        delete world;
        // Cleared so that nothing finds the deleted world through the global pointer.
        SetWorld(nullptr);
        UnregisterActClasses();
    }
    cWorld* world = nullptr;
};

// Both ways of failing give -1: a world that cannot make the character, and no world at all. The
// failed attempt also leaves no "Joker" behind.
TEST_F(MeasureTest, WithoutAWalkingCharacterFactoryTheAnswerIsMinusOne) {
    EXPECT_EQ(MeasureCharacterType("Guard"), -1);
    EXPECT_EQ(world->FindEntity("Joker"), nullptr);
    SetWorld(nullptr);
    EXPECT_EQ(MeasureCharacterType("Guard"), -1);
    // The fixture still owns the world while it is uninstalled; it goes back so that TearDown
    // starts from the usual state.
    SetWorld(world);
}

TEST_F(MeasureTest, JokerGetsTheClassAndItsAIAndIsQueuedForDeletion) {
    InstallWalkCharClass();
    RegisterActClass("Guard");
    LuaStart();
    lua_State* L = GetLuaState();
    ASSERT_NE(L, nullptr);
    // Stands in for the game's AI script: made goes from 0 to 1 for one call with an entity, and a
    // call with nil leaves it at 0.
    ASSERT_EQ(0, luaL_dostring(L, "made = 0 AISpecific = {} function AISpecific.CreateAIToEnt(e) "
                                  "if e ~= nil then made = made + 1 end end"));
    const int flags = MeasureCharacterType("Guard");
    cEntity* joker = world->FindEntity("Joker");
    ASSERT_NE(joker, nullptr);
    // The static_cast below checks nothing, so the type has to be proved first.
    ASSERT_TRUE(joker->IsTypeHash(EntityType::WalkChar));
    auto* walker = static_cast<cWalkCharEntity*>(joker);
    EXPECT_EQ(flags, walker->GetMoveCollisionFlags());
    // Without this the comparison above would also pass if both sides were the failure value.
    EXPECT_NE(flags, -1);
    EXPECT_TRUE(joker->IsQueuedForDeletion());
    EXPECT_STREQ(walker->GetActClassName(), "Guard");
    lua_getglobal(L, "made");
    EXPECT_EQ(lua_tointeger(L, -1), 1);
    // Balances the value lua_getglobal pushed.
    lua_pop(L, 1);
    LuaClose();
}

} // namespace

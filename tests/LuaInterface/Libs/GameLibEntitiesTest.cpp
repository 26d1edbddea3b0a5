// Game library from Lua: entities, player slots, ragdoll parts, entity
// lists, debris, floors, map elements and dummies, traversal lines.
#include "LibTestMachine.h"

#include "AI/Generic/AreaManager.h"
#include "AI/Generic/TriggerArea.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Entities/Entity.h"
#include "World/CollisionGrid.h"
#include "World/EntityList.h"
#include "World/LineHelper.h"
#include "World/MapElements.h"
#include "World/ObjPool.h"
#include "World/World.h"
#include "World/WorldServices.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>

namespace {

// Checks the Game library's entity, player, ragdoll, list, debris, floor, dummy and traversal line
// functions against a real world. Setup installs the entity classes and services, creates the
// world and starts Lua; the tests then mix script calls with direct changes to native objects and
// compare both sides. Entities made with new are left to the world, which teardown deletes after
// stopping the machine. Map dummies, the debris record and the line test hook live outside the
// world and are reset separately.
class GameLibEntitiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        WorldServices() = sWorldServices{};
        InstallWalkCharClass();
        InstallAreaManagerWorldServices();
        InstallTriggerAreaClass();
        world = new cWorld;
        SetWorld(world);
        // The values stored by SetDebrisValue outlive a machine, so each test starts with a
        // cleared record.
        GameLibResetDebrisRecord();
        m.Start();
        ASSERT_NE(nullptr, m.L);
    }
    void TearDown() override {
        m.Stop();
        delete world;
        SetWorld(nullptr);
        // Dummies are not part of the world, so deleting it does not remove them.
        ClearMapDummies();
        WorldServices() = sWorldServices{};
    }
    std::string E(const std::string& exprs) { return m.Eval(exprs); }
    LibTestMachine m;
    cWorld* world = nullptr;
};

} // namespace

TEST_F(GameLibEntitiesTest, CreateAndFindEntities) {
    // Without a position the entity stands at the origin. The text shows four components, the last
    // one 0.
    EXPECT_EQ(E("Game.CreateEntity('Crate', 'Entity').Pos"), "0.000000, 0.000000, 0.000000, 0.000000");
    EXPECT_EQ(E("Game.CreateEntity('Box', 'Entity', V3D(1, 2, 3)).Pos"), "1.000000, 2.000000, 3.000000, 0.000000");
    // The type hash does not fold letters: "obj" names no class here.
    EXPECT_EQ(E("Game.CreateEntity('Lamp', 'obj')"), "");
    EXPECT_EQ(E("Game.GetEntity('Box').Name"), "Box");
    EXPECT_EQ(E("Game.GetEntity('Nobody')"), "");
    EXPECT_TRUE(m.Logged("Entity 'Nobody' Not found\n"));
    // Walks the chain of active entities. The count of 2 covers Crate and Box, so the refused Lamp
    // left nothing behind.
    EXPECT_EQ(m.Run("n = 0 local e = Game.GetFirst() while e do n = n + 1 e = e.oNextInSlot end"), "");
    EXPECT_EQ(E("n"), "2");
    EXPECT_EQ(E("Game.GetFirstInactive() == nil, Game.GetFirstWithLifeEntity() == nil"), "true,true");
}

TEST_F(GameLibEntitiesTest, PlayerSlotsAndTriggeredSlots) {
    EXPECT_EQ(E("Game.UsrEntity()"), "");
    auto* hero = new cWalkCharEntity("Hero", 0, 0, 0);
    hero->SetPlayerIndex(0);
    hero->SetActive(false);
    hero->SetActive(true);
    world->Update(0.1f);
    // No argument means player 0. An empty slot and an index such as 9 both give nil.
    EXPECT_EQ(E("Game.UsrEntity().Name, Game.UsrEntity(0).Name, Game.UsrEntity(1) == nil, Game.UsrEntity(9) == nil"),
              "Hero,Hero,true,true");
    EXPECT_EQ(E("Game.GetFirstWalkCharEntity().Name"), "Hero");
    // The world has no floor here and no test hook is set, so nothing is found below the hero.
    EXPECT_EQ(E("Game.SetOnFloor('Hero')"), "0");

    EXPECT_EQ(E("Game.SetTriggeredEntity(1, Game.GetEntity('Hero'))"), "true");
    EXPECT_EQ(E("Game.SetTriggeredEntity(2, Game.GetEntity('Hero'))"), "false");
    // A plain entity is refused even where the slot is free.
    EXPECT_EQ(E("Game.SetTriggeredEntity(0, Game.CreateEntity('Prop', 'Entity'))"), "false");
    EXPECT_EQ(E("Game.GetTriggeredEntity(1), Game.GetTriggeredEntity(0), Game.GetTriggeredEntity(-1)"), "Hero,,");
    // The slot must let go of a deleted entity; it is checked after the update that follows
    // Delete.
    hero->Delete();
    world->Update(0.1f);
    EXPECT_EQ(E("Game.GetTriggeredEntity(1)"), "");
}

// File-level state, because FloorBelow is passed as a plain function and has no test object to
// write to.
static unsigned g_floorMask = 0;
static bool g_floorThere = true;
// A floor at height -50 under every point.
static bool FloorBelow(const V3D& start, const V3D& end, V3D* point, sWorldLineHit*, unsigned mask) {
    g_floorMask = mask;
    // A hit needs the line to cross height -50: it must start at or above it and end at or below
    // it.
    if (!g_floorThere || start.y < -50 || end.y > -50)
        return false;
    *point = V3D(start.x, -50, start.z);
    return true;
}

TEST_F(GameLibEntitiesTest, DoCharTurnOnEntityTurnsAWalkingCharacterByDegrees) {
    auto* hero = new cWalkCharEntity("Hero", 0, 0, 0);
    // 90 degrees becomes 90 * pi / 180 = 1.5707964 radians. An unknown name is passed over without
    // a Lua error.
    EXPECT_EQ(m.Run("Game.DoCharTurnOnEntity('Hero', 90) Game.DoCharTurnOnEntity('Nobody', 90)"), "");
    EXPECT_NEAR(hero->GetAngles().y, 1.5707964f, 1e-5f);
    // The view turns together with the body; otherwise the character would look away from where it
    // faces.
    EXPECT_NEAR(hero->GetViewAng().y, 1.5707964f, 1e-5f);
}

TEST_F(GameLibEntitiesTest, SetOnFloorPutsAWalkingCharacterOnTheFloorWithItsOwnMask) {
    // Replaces the world's line test until the null hook at the end of this test, which later
    // tests depend on.
    SetWorldLine3DTestHook(FloorBelow);
    auto* hero = new cWalkCharEntity("Hero", 10, 100, 20);
    hero->FloorDist = 30;
    hero->SetMotionVector(V3D(1, 2, 3));
    new cEntity("Crate", 0, 100, 0);
    g_floorThere = true;
    EXPECT_EQ(E("Game.SetOnFloor('Hero')"), "1");
    // The search uses the hero's own collision mask rather than a fixed one.
    EXPECT_EQ(g_floorMask, hero->GetCollisionMask());
    V3D p;
    hero->GetPosition(&p);
    // Only the height changes: floor -50 plus FloorDist 30 gives -20.
    EXPECT_EQ(p, V3D(10, -20, 20));
    // The earlier motion is cleared too, so it does not carry the character on from its new place.
    EXPECT_EQ(hero->GetMotionVector(), V3D());
    // Too short a search, or no floor at all: logged, the character stays.
    EXPECT_EQ(E("Game.SetOnFloor('Hero', 10)"), "0");
    EXPECT_TRUE(m.Logged("B R U T A L    E R R O R : Hero was created in an invalid position.\n"));
    g_floorThere = false;
    hero->SetPosition(V3D(0, 500, 0));
    EXPECT_EQ(E("Game.SetOnFloor('Hero')"), "0");
    hero->GetPosition(&p);
    EXPECT_EQ(p, V3D(0, 500, 0));
    g_floorThere = true;
    // The floor is back, so the 0 comes from Crate not being a walking character.
    EXPECT_EQ(E("Game.SetOnFloor('Crate')"), "0");
    SetWorldLine3DTestHook(nullptr);
}

TEST_F(GameLibEntitiesTest, RagdollPartsAreThePartsThemselves) {
    cEntity* guard = new cEntity("Guard", 0, 0, 0);
    cEntity* head = new cEntity("Guard_XHead", 0, 0, 0);
    cEntity* arm = new cEntity("Guard_Arm", 0, 0, 0);
    // A decoy with exactly the searched name; it is no part of the guard and must not be returned.
    new cEntity("Head", 0, 0, 0);
    cActCtrl control;
    control.dynamicRagdoll.parts = {arm, head};
    // control is a local object, so the guard must be detached from it before this test returns;
    // the world deletes the guard later, in TearDown.
    SetEntityActCtrl(guard, &control);
    // The part whose name holds the text is handed out, never the entity named by its tail.
    EXPECT_EQ(E("Game.GetRagdollPart('Guard', 'Head').Name"), "Guard_XHead");
    // Both part names contain "Guard", so the first in the list, the arm, is the answer.
    EXPECT_EQ(E("Game.GetRagdollPart('Guard', 'Guard').Name"), "Guard_Arm");
    EXPECT_EQ(E("Game.GetRagdollPart('Guard', 'Leg')"), "");
    EXPECT_EQ(E("Game.GetRagdollPart('Nobody', 'Head')"), "");
    // The plain ragdoll comes first when there is one.
    control.ragdoll.parts = {head};
    // The same text now gives the head, because ragdoll.parts is searched before
    // dynamicRagdoll.parts.
    EXPECT_EQ(E("Game.GetRagdollPart('Guard', 'Guard').Name"), "Guard_XHead");
    // Not a walking character: no ragdoll starts.
    EXPECT_EQ(m.Run("Game.CreateRagdoll('Guard') Game.CreateRagdoll('Nobody') Game.DoCharTurnOnEntity('Guard', 90)"),
              "");
    EXPECT_EQ(control.ragdollStarts, 0);
    SetEntityActCtrl(guard, nullptr);
}

TEST_F(GameLibEntitiesTest, EntityListsFromScripts) {
    // Creating and looking up give equal values in Lua, so scripts can compare lists directly.
    EXPECT_EQ(E("Game.CreateEntityList('Squad') == Game.GetEntityList('Squad')"), "true");
    EXPECT_EQ(E("Game.GetEntityList('None')"), "");
    new cEntity("A", 0, 0, 0);
    new cEntity("B", 5, 0, 0);
    // Assigning the property is what puts an entity into the list.
    EXPECT_EQ(m.Run("Game.GetEntity('A').EntityList = 'Squad' Game.GetEntity('B').EntityList = 'Squad'"), "");
    EXPECT_EQ(E("Game.EntityListGet('Squad', 'Num')"), "2");
    // The entity that joined last comes first.
    EXPECT_EQ(E("Game.EntityListGet('Squad', 'First')"), "B");
    // The key ends in the name of the entity to measure from; A itself is not its own answer.
    EXPECT_EQ(E("Game.EntityListGet('Squad', 'NearA')"), "B");
    EXPECT_EQ(E("Game.GetEntityList('Squad').Num, Game.GetEntityList('Squad').First"), "2,B");
    EXPECT_EQ(E("Game.EntityListSet('Squad', 'OnDeath', 'Level.Dead')"), "1");
    EXPECT_EQ(E("Game.EntityListGet('Squad', 'OnDeath')"), "Level.Dead");
    // The member count can be read but not set; the refusal is a 0 and no Lua error.
    EXPECT_EQ(E("Game.EntityListSet('Squad', 'Num', '3')"), "0");

    EXPECT_EQ(E("Game.EntityListGet('Gone', 'Num')"), "");
    EXPECT_TRUE(m.Logged("ERROR: EntityListGet 'Gone','Num' List Not Found.\n"));
    EXPECT_EQ(E("Game.EntityListSet('Gone', 'OnDeath', 'x.y')"), "");
    EXPECT_TRUE(m.Logged("ERROR: EntityListSet 'Gone','OnDeath','x.y' list not found.\n"));
    // An unknown key answers as emptily as a missing list does; only the log text tells them
    // apart.
    EXPECT_EQ(E("Game.EntityListGet('Squad', 'Unknown')"), "");
    EXPECT_TRUE(m.Logged("ERROR: EntityListGet 'Squad','Unknown' Typecast error.\n"));
}

TEST_F(GameLibEntitiesTest, DebrisPoolsFromScripts) {
    EXPECT_EQ(m.Run("Game.SetDebrisValue(4, 1, 2, 3)"), "");
    EXPECT_TRUE(m.Logged("WARNING SetDebrisValue: 4 not found\n"));
    // The checks below tie the arguments to the pool: 3 cached elements, drag 0.5, gravity 100 and
    // kind 2.
    EXPECT_EQ(m.Run("Game.SetDebrisSys('Rock', 3, 0, 0.5, 1, 100, 1, 2)"), "");
    cObjPool* pool = world->GetObjectPool("Rock");
    EXPECT_EQ(pool->GetCacheCount(), 3);
    EXPECT_EQ(pool->gravity, 100.0f);
    EXPECT_EQ(pool->drag, 0.5f);
    EXPECT_EQ(pool->maxDistanceSq, 0.0f);
    EXPECT_TRUE(pool->collide);
    EXPECT_EQ(pool->kind, 2);
    // Value 0 is the position and value 1 the rotation in degrees, 90 becoming 1.5707963 radians.
    // The next drop uses both, and its own 2 becomes the time left.
    EXPECT_EQ(m.Run("Game.SetDebrisValue(0, 1, 2, 3) Game.SetDebrisValue(1, 90, 0, 0) Game.DropDebris('Rock', 2)"), "");
    ASSERT_EQ(pool->GetActiveCount(), 1);
    EXPECT_EQ(pool->GetFirstActive()->position, V3D(1, 2, 3));
    EXPECT_NEAR(pool->GetFirstActive()->rotation.x, 1.5707963f, 1e-6f);
    EXPECT_EQ(pool->GetFirstActive()->timeLeft, 2.0f);

    // A huge count makes no more than the cache can hold: two were cached, one flies.
    const sModelCounters before = ModelCounters();
    EXPECT_EQ(m.Run("Game.SetDebrisSys('Rock', 2000000000, 0)"), "");
    EXPECT_EQ(pool->GetCacheCount(), 256);
    // The drop took one of the three cached elements. Filling the cache from 2 to 256 loads 254
    // models, and none is unloaded.
    EXPECT_EQ(ModelCounters().loads - before.loads, 254);
    EXPECT_EQ(ModelCounters().unloads - before.unloads, 0);
    // A count of 0 empties the cache, and it is accepted for a name that has no pool yet.
    EXPECT_EQ(m.Run("Game.SetDebrisSys('Rock', 0) Game.SetDebrisSys('Never', 0)"), "");
    EXPECT_EQ(world->GetObjectPool("Rock")->GetCacheCount(), 0);
    // A name no pool has: created empty, one new element thrown (and, without a camera, recycled).
    EXPECT_EQ(m.Run("Game.DropDebris('Pebble', 1)"), "");
    EXPECT_EQ(world->GetObjectPool("Pebble")->GetCacheCount(), 1);
}

TEST_F(GameLibEntitiesTest, FloorsDummiesElementsAndGrid) {
    // Both texts give the same mask, so letter case does not count.
    EXPECT_EQ(ParseCollisionMask("GP"), 0xF11u);
    EXPECT_EQ(ParseCollisionMask("g"), 0xF11u);
    AddMapDummy("DM_2DMapSwitchA", V3D(0, 0, 0), V3D(), true);
    AddMapDummy("DM_2DMapSwitchB", V3D(0, 500, 0), V3D(), true);
    AddMapDummy("DM_Element_001_Torch_02", V3D(10, 20, 30), V3D(), true);
    // Floors are built from the switch dummies, so those must be added before this call.
    Build2DMap();
    // The floor number is 1 plus the switches at or below the height. With switches at 0 and 500,
    // -10 gives 1, 100 gives 2 and 500 already gives 3.
    EXPECT_EQ(E("Game.GetFloor(-10), Game.GetFloor(0), Game.GetFloor(100), Game.GetFloor(500), Game.GetFloor(600)"),
              "1,2,2,3,3");
    // The callback is named by a dotted path, so Level.Each must exist before CallElements looks
    // it up.
    EXPECT_EQ(m.Run("Level = {} function Level.Each(n, x, y, z, p, yaw) seen = n .. ':' .. x .. ',' .. y .. ',' .. z "
                    "end Game.CreateElements() Game.CallElements('Level.Each')"),
              "");
    // The name handed over is the middle of DM_Element_001_Torch_02, without the numbers around
    // it.
    EXPECT_EQ(E("seen"), "Torch:10,20,30");
    // Starts one search that both Next functions advance: the first takes switch A, the 3D form
    // takes B, and the third call finds nothing. The Torch dummy does not match the pattern.
    EXPECT_EQ(m.Run("Game.StartDummySearch('DM_2DMap*')"), "");
    // The comparison is on text, so the minus sign of the zero in the second vector counts.
    EXPECT_EQ(E("Game.NextDummySearch()"),
              "DM_2DMapSwitchA,0.000000, 0.000000, 0.000000, 0.000000,-0.000000, 0.000000, 0.000000, 0.000000,1");
    EXPECT_EQ(E("(Game.NextDummySearch3D())"), "DM_2DMapSwitchB");
    EXPECT_EQ(E("Game.NextDummySearch()"), "");
    EXPECT_EQ(E("Game.SetGrid(500, 500, 500)"), "1");
    EXPECT_EQ(E("Game.GetAreaManager() ~= nil, Game.GetArea(V3D(0, 0, 0)) == nil"), "true,true");
    // GetArea gives the area; the manager's new helpers are filed in it.
    EXPECT_EQ(m.Run("hall = Game.CreateEntity('Hall', 'Area', V3D(0, 0, 0)) hall.Boxes = '0,0,0#0,0,0#100,100,100' "
                    "point = Game.GetAreaManager().oNewHelper point.Pos = V3D(10, 0, 0)"),
              "");
    // The area itself, not its name.
    EXPECT_EQ(E("Game.GetArea(V3D(0, 0, 0)).Name, Game.GetArea(V3D(0, 0, 0)) == hall, point.oArea == hall, "
                "hall.oFirstHelper == point"),
              "Hall,true,true,true");
    EXPECT_EQ(E("Game.GetEditorInterface() == Game.GetEditorInterface(), Game.GetEditorHelperManager() ~= nil"),
              "true,true");
    EXPECT_EQ(m.Run("Game.NumWeapons(3)"), "");
    // Three weapons have the indices 0 to 2, so 3 is the first one without an entry.
    EXPECT_EQ(E("Game.GetWeapon(2) ~= nil, Game.GetWeapon(3) == nil"), "true,true");
}

TEST_F(GameLibEntitiesTest, TraversalLinesFromScripts) {
    // Builds an L of two segments over three points, the second starting where the first ends.
    // Each count n is set before its items are used, since the items exist only from then on.
    const std::string build = "local m = Game.GetLineHelperManager() "
                              "m.oNodes.n = 1 local g = m.oNodes['1'] g.n = 3 "
                              "g['1'].Pos = V3D(0, 0, 0) g['2'].Pos = V3D(100, 0, 0) g['3'].Pos = V3D(100, 0, 100) "
                              "m.oSegment.n = 2 "
                              "m.oSegment['1'].oP1 = g['1'] m.oSegment['1'].oP2 = g['2'] "
                              "m.oSegment['2'].oP1 = g['2'] m.oSegment['2'].oP2 = g['3'] "
                              "ok = m:LinkLines(1, 2, 1)";
    ASSERT_EQ(m.Run(build), "");
    EXPECT_EQ(E("ok"), "true");
    // Segment 2 runs from (100, 0, 0) to (100, 0, 100), so half way along it is (100, 0, 50).
    EXPECT_EQ(E("Game.GetLineHelperManager().oSegment['2']:GetFPos(0.5)"), "100,0,50,0,0");
    cLineHelperManager* lines = world->GetLineHelperManager();
    // Native indices start at 0: item 0 is the script's segment 1, and its nextLine of 1 is the
    // script's segment 2.
    EXPECT_EQ(lines->Segments().GetItem(0)->nextLine, 1);
    // 3000000000 does not fit a signed 32-bit integer, while the 2000000000 tried next fits but is
    // too much to allocate. Either way the two existing segments must survive.
    EXPECT_EQ(m.Run("Game.GetLineHelperManager().oSegment.n = 3000000000"), "");
    EXPECT_EQ(lines->Segments().GetCount(), 2);
    EXPECT_EQ(m.Run("Game.GetLineHelperManager().oSegment.n = 2000000000"), "");
    EXPECT_EQ(lines->Segments().GetCount(), 2);
    EXPECT_TRUE(m.Logged("cannot be allocated"));
}

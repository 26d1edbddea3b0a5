// The sample level as the world loads it: its rooms become sectors joined by
// portals, each floor of the map collision carries its room's sector, and the
// camera's sector is found through that floor; the level's bounding box is
// its map collision's box.
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Util/LooseDataFolder.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/Physics.h"
#include "PhysX/Suelo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SampleLevel : ::testing::Test {
    LooseDataFolder folder;
    std::string log;
    void SetUp() override {
        SetDebugSink([](DebugChannel, const char* t, void* u) { *static_cast<std::string*>(u) += t; }, &log);
        ASSERT_TRUE(NxInitCooking());
        InstallMapCollisionLevelHooks();
        ASSERT_FALSE(m3dw::WriteSampleData(".").empty());
    }
    void TearDown() override {
        SetCurrentWorld3D(nullptr);
        SetSectorFloorQuery(nullptr);
        NxCloseCooking();
        GetGlobalMaterialList().DeleteAll();
        SetDebugSink(nullptr, nullptr);
    }
};

TEST_F(SampleLevel, RoomsAreSectorsAndTheCameraFindsItsRoom) {
    for (int run = 0; run < 2; ++run) { // from the text scene, then from its caches
        SCOPED_TRACE(run);
        log.clear();
        CMundo world;
        SetCurrentWorld3D(&world);
        ASSERT_TRUE(world.Load("Levels/Menu/Map/Map3D.m3d"));
        EXPECT_EQ(world.levelScene->fromCache, run);
        EXPECT_NE(log.find("Sectors: 5\n"), std::string::npos) << log;
        EXPECT_NE(log.find("SkySectors: 1, EndSectors: 0, OutSectors: 0\n"), std::string::npos) << log;
        ASSERT_NE(world.mapCollision, nullptr);

        // Rooms run along +x a thousand units apart, the courtyard last.
        const char* const rooms[] = {"Sector1", "Sector2", "Sector3", "Sector4", "Courtyard(+sky_sector)"};
        for (int i = 0; i < 5; ++i) {
            int sector = -2;
            ASSERT_TRUE(
                FindSectorAtPoint(V3D(500.0f + 1000.0f * float(i) - (i == 0 ? 900.0f : 0.0f), 100, 500), &sector))
                << rooms[i];
            EXPECT_EQ(sector, FindSectorByName(rooms[i])) << rooms[i];
        }
        // The default camera stands in the first room.
        CCamara* camera = world.GetCurrentCamera();
        int sector = -2;
        ASSERT_TRUE(FindSectorAtPoint(camera->position, &sector));
        EXPECT_EQ(sector, FindSectorByName("Sector1"));

        // From the first room the second shows through its portal ahead,
        // and not when the camera turns its back on it.
        struct Look {
            float targetX;
            bool secondSeen;
        } looks[] = {{1500, true}, {-1500, false}};
        for (const Look& k : looks) {
            CCamara eye;
            eye.position = V3D(-500, 150, 0);
            eye.target = V3D(k.targetX, 150, 0);
            M4D view, projection;
            eye.GetViewMatrix(&view);
            eye.GetProjection(&projection);
            SetCameraMatrices(view, projection);
            SetNearFar(1, 10000);
            UpdateSectorVisibility();
            EXPECT_TRUE(IsSectorVisible(FindSectorByName("Sector1"))) << k.targetX;
            EXPECT_EQ(IsSectorVisible(FindSectorByName("Sector2")), k.secondSeen) << k.targetX;
        }
        SetCurrentWorld3D(nullptr);
    }
}

// The level box is set by the level's load, whether the map collision is
// built or read from its cache, and is empty again once the world goes.
TEST_F(SampleLevel, TheLevelBoxIsTheMapCollisionsBoxWhileTheLevelLives) {
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        log.clear();
        {
            CMundo world;
            SetCurrentWorld3D(&world);
            ASSERT_TRUE(world.Load("Levels/Menu/Map/Map3D.m3d"));
            ASSERT_NE(world.mapCollision, nullptr);
            const CSuelo& s = *static_cast<CSuelo*>(world.mapCollision);
            V3D lo, hi;
            GetLevelBoundingBox(&lo, &hi);
            EXPECT_EQ(lo, s.collisionBox[0]);
            EXPECT_EQ(hi, s.collisionBox[1]);
            // Five rooms from x -1000 to 5000, 2000 wide, a wall 300 high
            // (widened by ten collision epsilons).
            EXPECT_NEAR(lo.x, -1000, 15);
            EXPECT_NEAR(hi.x, 5000, 15);
            EXPECT_NEAR(hi.z - lo.z, 2000, 30);
            EXPECT_NEAR(hi.y, 300, 15);
            EXPECT_NE(log.find("Level bounds: ("), std::string::npos) << log;
            SetCurrentWorld3D(nullptr);
        }
        V3D lo, hi;
        GetLevelBoundingBox(&lo, &hi);
        EXPECT_EQ(lo, V3D(0, 0, 0));
        EXPECT_EQ(hi, V3D(0, 0, 0));
    }
}

} // namespace

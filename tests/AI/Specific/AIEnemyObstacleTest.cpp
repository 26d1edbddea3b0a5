// The enemy's obstacle search: a breakable physics body in front of it is
// set to break at the next blow, an invulnerable one is left alone; the
// debug view's probe sphere turns from green to red.
#include "EnemyFixture.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Render/DebugDraw.h"
#include "PhysX/Physics.h"
#include "PhysX/PhysicsScene.h"
#include "PhysX/RigidBody.h"
#include "PhysX/SurfaceTable.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<uint32_t>& Colours() {
    static std::vector<uint32_t> colours;
    return colours;
}
void Watch(const V3D*, int, uint32_t colour) { Colours().push_back(colour); }

class AIEnemyObstacleTest : public EnemyFixture {
protected:
    void SetUp() override {
        SetLevelBoundingBox(V3D(-1000, -100, -1000), V3D(1000, 500, 1000));
        ASSERT_TRUE(InitPhysics());
        CreateSurfaceTable();
        WorldServices() = sWorldServices{};
        InstallPhysicsWorldServices();
        RegisterRigidBodyClasses();
        EnemyFixture::SetUp();
    }
    void TearDown() override {
        EnemyFixture::TearDown();
        WorldServices() = sWorldServices{};
        DestroySurfaceTable();
        ShutdownPhysics();
        SetLevelBoundingBox(V3D(0, 0, 0), V3D(0, 0, 0));
    }
    cPxBodyPhysics* Box(const char* name, const V3D& at) {
        auto* box = static_cast<cPxBodyBox*>(world->CreateEntity(name, at.x, at.y, at.z, EntityType::PxBoxPhysics));
        box->SetBoxDimensions(V3D(20, 20, 20), 1.0f);
        box->SetCollisionMask(0x100);
        box->UpdateInCollisionGrid();
        return box;
    }
    // One search, the clock already past its period.
    void Search() {
        ai->obstacleClock = 2.0f;
        ai->CheckObstacles();
    }
};

TEST_F(AIEnemyObstacleTest, BreaksABreakableBodyAndNotAnInvulnerableOne) {
    // The probe sphere of the debug view: green before the search finds a body.
    ShowAIObstacleCheckValue() = 1;
    SetDebugPrimitiveSink(&Watch);
    Colours().clear();
    ai->DebugDraw();
    ASSERT_FALSE(Colours().empty());
    const auto drawn = [](uint32_t colour) {
        return std::count(Colours().begin(), Colours().end(), colour);
    };
    EXPECT_GT(drawn(0xff00ff00u), 0);
    EXPECT_EQ(drawn(0xffff0000u), 0);
    // The ogre at z = 500 faces -z: its probe lies 100 units ahead (it fell while the clock ran: put it back).
    ogre->SetPosition(V3D(0, 0, 500));
    cPxBodyPhysics* crate = Box("Crate", V3D(0, 0, 400));
    cPxBodyPhysics* piece = Box("Piece", V3D(0, 0, -900));
    ASSERT_TRUE(crate->LinkPiece(piece));
    crate->SetLife(50);
    Search();
    EXPECT_TRUE(ai->obstacleFound);
    EXPECT_EQ(crate->GetLife(), 1) << "the next blow breaks it";
    EXPECT_EQ(Action(), "ObstacleBreaker");
    Colours().clear();
    ai->DebugDraw();
    ASSERT_FALSE(Colours().empty());
    EXPECT_GT(drawn(0xffff0000u), 0) << "red once a breakable body is in front";
    EXPECT_EQ(drawn(0xff00ff00u), 0);
    SetDebugPrimitiveSink(nullptr);
    ShowAIObstacleCheckValue() = 0;

    Set("Relax");
    crate->SetLife(50);
    crate->SetInvulnerable(true);
    Search();
    EXPECT_FALSE(ai->obstacleFound);
    EXPECT_EQ(crate->GetLife(), 50);
    EXPECT_EQ(Action(), "Relax");
    // A body without pieces has no breakage.
    crate->SetInvulnerable(false);
    cPxBodyPhysics* plain = Box("Plain", V3D(0, 0, 400));
    plain->SetLife(50);
    crate->SetPosition(V3D(0, 0, -900));
    crate->UpdateInCollisionGrid();
    Search();
    EXPECT_EQ(plain->GetLife(), 50);
}

} // namespace

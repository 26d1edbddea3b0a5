// The dynamic element: its mesh from a physics stream in group 10, the
// group by name, no work without a shape, moves only when its position
// changes, never falls, and bodies rest on it and are carried by it.
#include "PhysicsLevelKit.h"

#include "PhysX/DynamicElement.h"
#include "PhysX/RigidBody.h"
#include "World/World.h"

namespace {

// A flat square plate of the given size, exported with Z up.
NxuTriangleMesh Plate(float size) {
    NxuTriangleMesh m;
    m.name = "Plate";
    m.points = {{0, 0, 0}, {size, 0, 0}, {size, size, 0}, {0, size, 0}};
    m.triangles = {0, 1, 2, 0, 2, 3};
    return m;
}

class DynamicElement : public PhysicsLevel {
protected:
    void SetUp() override {
        PhysicsLevel::SetUp();
        WorldServices() = sWorldServices{};
        InstallPhysicsWorldServices();
        RegisterRigidBodyClasses();
        RegisterDynamicElementClass();
        world = new cWorld;
        SetWorld(world);
        NxuPhysicsCollection c;
        c.triangleMeshes.push_back(Plate(200));
        WriteStream("Models/Physics/Plate.pxs", c);
    }
    void TearDown() override {
        delete world;
        SetWorld(nullptr);
        WorldServices() = sWorldServices{};
        PhysicsLevel::TearDown();
    }
    cPxDynamicElement* Element(const char* name, const V3D& at) {
        cEntity* e = world->CreateEntity(name, at.x, at.y, at.z, EntityType::PxDynamicElement);
        EXPECT_NE(e, nullptr);
        auto* element = static_cast<cPxDynamicElement*>(e);
        const char* file = "Models/Physics/Plate.pxs";
        EXPECT_TRUE(element->AccessString("TriangleMesh", &file, true));
        return element;
    }
    void Simulate(int steps) {
        for (int i = 0; i < steps; ++i) {
            world->GetPhysicsScene()->Simulate(1.0f / 60.0f);
            world->GetPhysicsScene()->FetchSimulation();
        }
    }
    cWorld* world = nullptr;
};

TEST_F(DynamicElement, TheGroupReadsAndWritesByNameAndAShapelessElementDoesNothing) {
    cPxDynamicElement* plate = Element("Plate", V3D(0, 100, 0));
    EXPECT_EQ(plate->GetCollisionGroup(), kDynamicElementGroup);
    const char* name = nullptr;
    ASSERT_TRUE(plate->AccessString("CollisionGroupName", &name, false));
    EXPECT_STREQ(name, "DYNELEM");
    const char* player = "PLAYER";
    ASSERT_TRUE(plate->AccessString("CollisionGroupName", &player, true));
    EXPECT_EQ(plate->GetCollisionGroup(), 9);
    ASSERT_TRUE(plate->AccessString("CollisionGroupName", &name, false));
    EXPECT_STREQ(name, "PLAYER");
    bool part = true;
    ASSERT_TRUE(plate->AccessBool("bIsRagdollPart", &part, false));
    EXPECT_FALSE(part);

    // the import fails: no shape, and nothing to act on
    cEntity* e = world->CreateEntity("Bare", 0, 0, 0, EntityType::PxDynamicElement);
    auto* bare = static_cast<cPxDynamicElement*>(e);
    const char* missing = "Models/Physics/None.pxs";
    EXPECT_FALSE(bare->AccessString("TriangleMesh", &missing, true));
    EXPECT_EQ(bare->GetShape(), nullptr);
    EXPECT_FALSE(bare->AccessString("CollisionGroupName", &player, true));
    int group = 3;
    EXPECT_FALSE(bare->AccessInt("CollisionGroup", &group, true));
    EXPECT_EQ(bare->GetCollisionGroup(), -1);
    V3D point;
    EXPECT_FALSE(bare->RayCast(V3D(0, 50, 0), V3D(0, -1, 0), 100, &point, nullptr, false));
    bare->SetMaterialIndex(1);
    bare->ShowPhysicsDebug(10, true);
    bare->DrawCollisionDebug();
}

TEST_F(DynamicElement, MovingToItsOwnPositionAsksNothingAndItNeverFalls) {
    cPxDynamicElement* plate = Element("Plate", V3D(0, 100, 0));
    Simulate(2);
    // a target set behind the entity's back survives a move to where it already is
    plate->GetActor()->moveGlobalPosition(NxVec3(40, 100, 0));
    plate->SetPosition(V3D(0, 100, 0));
    Simulate(1);
    EXPECT_NEAR(plate->GetActorPosition().x, 40.0f, 1e-3f);
    // no gravity and no sleep for a kinematic actor
    plate->SetPosition(V3D(10, 100, 0));
    Simulate(120);
    const V3D at = plate->GetActorPosition();
    EXPECT_NEAR(at.x, 10.0f, 1e-3f);
    EXPECT_NEAR(at.y, 100.0f, 1e-3f);
    EXPECT_TRUE(plate->GetActor()->readBodyFlag(NX_BF_KINEMATIC));
}

TEST_F(DynamicElement, ABodyRestsOnItAndIsLiftedWithIt) {
    cPxDynamicElement* plate = Element("Plate", V3D(0, 100, 0));
    auto* box = new cPxBodyBox("Crate", 0, 160, 0, 10);
    box->SetBoxDimensions(V3D(20, 20, 20), 1.0f);
    box->WakeUp();
    Simulate(120);
    const float rest = box->GetActor()->getGlobalPosition().y;
    EXPECT_NEAR(rest, 110.0f, 3.0f);
    for (int i = 1; i <= 60; ++i) {
        plate->SetPosition(V3D(0, 100.0f + i, 0));
        Simulate(1);
    }
    Simulate(10);
    EXPECT_NEAR(box->GetActor()->getGlobalPosition().y, rest + 60.0f, 4.0f);
}

} // namespace

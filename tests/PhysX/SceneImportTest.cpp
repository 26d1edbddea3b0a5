// Physics scene import and instantiation: a written stream becomes bodies
// of each shape kind placed with position, yaw and scale, named by their
// rules (a broken name gets one of ours), sharing one material per actor
// name, joined by joints whose collision flag follows the no-collision
// marks, with the root body chosen among them; what an instantiation
// without any import does; and the dynamic road keeping the first centre
// of a mesh when a second character of the class is made.
#include "PhysicsLevelKit.h"

#include "Actions/ActCtrl.h"
#include "PhysX/DynamicElement.h"
#include "PhysX/RigidBody.h"
#include "World/World.h"

#include <cmath>

namespace {

class SceneImport : public PhysicsLevel {
protected:
    void SetUp() override {
        PhysicsLevel::SetUp();
        WorldServices() = sWorldServices{};
        InstallPhysicsWorldServices();
        RegisterRigidBodyClasses();
        RegisterDynamicElementClass();
        world = new cWorld;
        SetWorld(world);
        manager = world->GetPhysicsScene();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override {
        UnregisterActClasses();
        delete world;
        SetWorld(nullptr);
        WorldServices() = sWorldServices{};
        PhysicsLevel::TearDown();
    }
    static NxuActor Actor(const char* name, NxShapeType type, const NxVec3& at, NxMaterialIndex material = 1) {
        NxuActor a;
        a.name = name;
        a.mass = 2.5f;
        a.globalPose.id();
        a.globalPose.t = at;
        NxuShape s;
        s.type = type;
        s.material = material;
        s.localPose.id();
        s.radius = 5, s.height = 20, s.dimensions = NxVec3(1, 2, 3);
        a.shapes.push_back(s);
        return a;
    }
    static NxuJoint Joint(int first, int second, NxU32 flags = 0) {
        NxuJoint j;
        j.actor[0] = first, j.actor[1] = second, j.flags = flags;
        return j;
    }
    static NxuPhysicsCollection Scene() {
        NxuPhysicsCollection c;
        c.hasScene = true;
        NxuMaterial m;
        m.index = 1, m.desc.restitution = 0.25f;
        c.scene.materials.push_back(m);
        return c;
    }
    static void Collect(cEntity* piece, void* user) { static_cast<std::vector<cEntity*>*>(user)->push_back(piece); }
    static V3D Pos(cEntity* e) {
        V3D p;
        e->GetPosition(&p);
        return p;
    }
    cWorld* world = nullptr;
    cPhysicsScene* manager = nullptr;
};

TEST_F(SceneImport, AnImportedSceneBecomesPlacedNamedBodies) {
    NxuPhysicsCollection c = Scene();
    c.scene.actors.push_back(Actor("OF_Door_Wing_1", NX_SHAPE_SPHERE, NxVec3(10, 20, 30)));
    c.scene.actors.push_back(Actor("OF_Door_Panel_2", NX_SHAPE_BOX, NxVec3(0, 0, 0)));
    c.scene.actors.push_back(Actor("OF_Door_Panel_2", NX_SHAPE_CAPSULE, NxVec3(0, 0, 50)));
    c.scene.actors.push_back(Actor("Broken", NX_SHAPE_SPHERE, NxVec3(0, 0, 0)));
    NxuTriangleMesh floor;
    floor.points = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
    floor.triangles = {0, 1, 2};
    c.triangleMeshes.push_back(floor);
    c.scene.actors.push_back(Actor("OF_Door_Floor_1", NX_SHAPE_MESH, NxVec3(0, 0, 0)));
    c.scene.actors.back().shapes[0].mesh = 0;
    c.scene.joints.push_back(Joint(-1, 1));
    WriteStream("Levels/Door/Door.pxs", c);
    ASSERT_TRUE(manager->LoadImportScene("Levels/Door/Door.pxs"));
    EXPECT_EQ(manager->GetImportFolder(), "Levels/Door");

    std::vector<cEntity*> pieces;
    cEntity* root = nullptr;
    ASSERT_TRUE(manager->InstantiateScene(V3D(100, 0, 0), 90.0f, &root, nullptr, &Collect, &pieces));
    ASSERT_EQ(pieces.size(), 4u); // the triangle mesh makes no body
    EXPECT_STREQ(pieces[0]->GetName(), "Wing_");
    EXPECT_STREQ(pieces[1]->GetName(), "Panel_");
    EXPECT_TRUE(Logged("Nombre de pieza de física inválido: Broken"));
    EXPECT_STRNE(pieces[3]->GetName(), "");

    // yaw 90: export (x, y, z) lands at (y, z, -x) from the position
    const V3D wing = Pos(pieces[0]);
    EXPECT_NEAR(wing.x, 120, 1e-3f);
    EXPECT_NEAR(wing.y, 30, 1e-3f);
    EXPECT_NEAR(wing.z, -10, 1e-3f);
    EXPECT_FLOAT_EQ(static_cast<cPxBodySphere*>(pieces[0])->GetSphereRadius(), 5.0f);
    // exported half extents (1, 2, 3): 2 wide, 6 high, 4 deep, kept as (x, z, y)
    EXPECT_EQ(static_cast<cPxBodyBox*>(pieces[1])->GetStoredSizes(), V3D(2, 4, 6));
    EXPECT_FLOAT_EQ(static_cast<cPxBodyCapsule*>(pieces[2])->GetCapsuleLength(), 20.0f);
    EXPECT_FLOAT_EQ(static_cast<cPxBodyCapsule*>(pieces[2])->GetCapsuleRadius(), 5.0f);
    EXPECT_NEAR(Pos(pieces[2]).y, 50, 1e-3f);
    EXPECT_FLOAT_EQ(static_cast<cPxBodyPhysics*>(pieces[0])->GetMass(), 2.5f);

    // actors of one name share one scene material, made from the model's description
    const int panel = manager->GetActorMaterial("OF_Door_Panel_2");
    ASSERT_GE(panel, 1);
    EXPECT_NE(panel, manager->GetActorMaterial("OF_Door_Wing_1"));
    EXPECT_EQ(static_cast<cPxBodyPhysics*>(pieces[1])->GetShape()->getMaterial(), panel);
    EXPECT_EQ(static_cast<cPxBodyPhysics*>(pieces[2])->GetShape()->getMaterial(), panel);
    NxMaterialDesc made;
    manager->GetScene()->getMaterialFromIndex(NxMaterialIndex(panel))->saveToDesc(made);
    EXPECT_FLOAT_EQ(made.restitution, 0.25f);

    // the body held to the world is the root; its joint always collides
    EXPECT_EQ(root, pieces[1]);
    auto* held = static_cast<cPxBodyPhysics*>(pieces[1]);
    ASSERT_EQ(held->GetJointCount(), 1);
    EXPECT_EQ(held->GetJointedEntity(0), nullptr);
    EXPECT_TRUE(held->GetJoint(0)->getFlags() & NX_JF_COLLISION_ENABLED);

    // the import stays for a second instantiation; released, nothing is made
    ASSERT_TRUE(manager->InstantiateScene(V3D(), 0.0f, &root, nullptr, nullptr, nullptr));
    manager->ReleaseImportScene();
    EXPECT_FALSE(manager->InstantiateScene(V3D(), 0.0f, &root, nullptr, nullptr, nullptr));
    EXPECT_EQ(root, nullptr);
    EXPECT_TRUE(Logged("InstantiateScene: no physics scene to instantiate"));
    EXPECT_FALSE(manager->LoadImportScene("Levels/Door/Missing.pxs"));
}

TEST_F(SceneImport, ARagdollDescriptionJoinsItsBodiesByTheNoCollisionMarks) {
    NxuPhysicsCollection c = Scene();
    c.scene.actors.push_back(Actor("RD_Leg_R_NC_1", NX_SHAPE_SPHERE, NxVec3(0, 0, 100)));
    c.scene.actors.push_back(Actor("RD_Foot_R_NC_2", NX_SHAPE_SPHERE, NxVec3(0, 0, 60)));
    c.scene.actors.push_back(Actor("RD_Arm_L_3", NX_SHAPE_SPHERE, NxVec3(0, 30, 140)));
    c.scene.actors.push_back(Actor("RD_Hand_L_4", NX_SHAPE_SPHERE, NxVec3(0, 40, 140)));
    c.scene.joints.push_back(Joint(0, 1));                          // both marked: flag kept as exported
    c.scene.joints.push_back(Joint(0, 2));                          // one marked: collides
    c.scene.joints.push_back(Joint(0, 3, NX_JF_COLLISION_ENABLED)); // the first joint of Hand goes ...
    c.scene.joints.push_back(Joint(2, 3));                          // ... with its second
    WriteStream("Ragdolls/Troll.pxs", c);
    cActClass* troll = RegisterActClass("Troll");
    troll->UseFXRagdoll = 0;
    ASSERT_TRUE(troll->SetRagDollFilePath("Ragdolls/Troll.pxs"));
    cActCtrl controller(nullptr, troll);

    std::vector<cEntity*> pieces;
    cEntity* root = nullptr;
    // a current import is not used while the controller's class has a ragdoll
    ASSERT_TRUE(manager->InstantiateScene(V3D(0, 0, 0), 0.0f, &root, &controller, &Collect, &pieces));
    ASSERT_EQ(pieces.size(), 4u);
    auto body = [&](int i) { return static_cast<cPxBodyPhysics*>(pieces[size_t(i)]); };
    EXPECT_STREQ(body(0)->GetName(), "Leg_R_");
    EXPECT_TRUE(body(0)->IsJointCollisionOff());
    EXPECT_FALSE(body(2)->IsJointCollisionOff());

    ASSERT_EQ(body(1)->GetJointCount(), 1);
    EXPECT_EQ(body(1)->GetJointedEntity(0), body(0));
    EXPECT_FALSE(body(1)->GetJoint(0)->getFlags() & NX_JF_COLLISION_ENABLED);
    EXPECT_TRUE(body(0)->SkipsStretchTest());
    EXPECT_TRUE(body(2)->GetJoint(0)->getFlags() & NX_JF_COLLISION_ENABLED);
    EXPECT_FALSE(body(2)->SkipsStretchTest());
    ASSERT_EQ(body(3)->GetJointCount(), 1);
    EXPECT_EQ(body(3)->GetJointedEntity(0), body(2));
    // the rest distance of a body whose centre is its position is 0
    EXPECT_FLOAT_EQ(body(1)->GetMaxJointStretch(), 0.0f);
    // no body is held to the world: the first is the root
    EXPECT_EQ(root, body(0));
    // damage parts by the body name cut at its last '_'
    ASSERT_NE(body(0)->GetDamagePart(), nullptr);
    EXPECT_STREQ(static_cast<cRagDollDamagePart*>(body(0)->GetDamagePart())->GetName(), "Leg_R");
}

TEST_F(SceneImport, ADynamicRagdollKeepsTheFirstCentreOfEachMesh) {
    NxuPhysicsCollection c = Scene();
    NxuTriangleMesh mesh;
    mesh.points = {{0, 0, 0}, {10, 0, 0}, {0, 10, 20}};
    mesh.triangles = {0, 1, 2};
    c.triangleMeshes.push_back(mesh);
    NxuActor arm = Actor("RD_Arm_1", NX_SHAPE_MESH, NxVec3(0, 0, 100));
    arm.shapes[0].mesh = 0;
    c.scene.actors.push_back(arm);
    WriteStream("Ragdolls/Ghost.pxs", c);
    cActClass* ghost = RegisterActClass("Ghost");
    ghost->UseFXRagdoll = 0;
    ghost->DynamicRagdoll = 1;
    ASSERT_TRUE(ghost->SetRagDollFilePath("Ragdolls/Ghost.pxs"));
    cActCtrl first(nullptr, ghost), second(nullptr, ghost);

    std::vector<cEntity*> pieces;
    ASSERT_TRUE(manager->InstantiateScene(V3D(), 0.0f, nullptr, &first, &Collect, &pieces));
    ASSERT_TRUE(manager->InstantiateScene(V3D(), 0.0f, nullptr, &second, &Collect, &pieces));
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_TRUE(pieces[0]->IsTypeHash(EntityType::PxDynamicElement));
    EXPECT_STREQ(pieces[0]->GetName(), "Arm_");
    // the centre (5, 10, 5) of the converted mesh moves both elements alike
    EXPECT_EQ(Pos(pieces[0]), Pos(pieces[1]));
    EXPECT_NEAR(Pos(pieces[0]).y, 110, 1e-3f);
}

} // namespace

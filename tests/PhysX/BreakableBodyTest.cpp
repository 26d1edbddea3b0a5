// Breakable bodies: a crash places the pieces on the parent's model nodes,
// throws them by the radial force scalar or the crash force on top of the
// parent's velocity, dissolves the pieces without pieces of their own and
// deletes the parent; linking refuses loops and moves a piece between
// parents; world joints and joint capacity; following a model node.
#include "PhysicsLevelKit.h"

#include "Engine3d/Engine/ModeloHandle.h"
#include "Entities/ObjEntity.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "LuaInterface/LuaMachine.h"
#include "PhysX/RigidBody.h"
#include "World/World.h"

#include <lua.hpp>

#include <string>

namespace {

// Runs breakable bodies in a real world with a physics scene, a three-node model held in memory
// and a Lua state that records dissolve calls. Tests create boxes through the world and link them
// by name. A crash then moves each piece to its node on the parent's model, throws it and hands it
// to Lua if it has no pieces itself. The same fixture serves the tests of joints, of bodies that
// follow a model node and of the wake-up native. The node positions set up here are the source of
// most expected numbers.
class Breakable : public PhysicsLevel {
protected:
    void SetUp() override {
        PhysicsLevel::SetUp();
        // The services are cleared first and the physics ones installed after, as the clearing
        // would wipe them. The body classes are registered before any test asks the world to
        // create one.
        WorldServices() = sWorldServices{};
        InstallPhysicsWorldServices();
        RegisterRigidBodyClasses();
        world = new cWorld;
        SetWorld(world);
        std::vector<sRegisteredModelNode> nodes;
        // One node to the side on x, one at the model's origin and one behind on z, so the throw
        // direction of each piece can be told from a single component.
        const V3D at[] = {V3D(100, 0, 0), V3D(0, 0, 0), V3D(0, 0, -100)};
        for (int i = 0; i < 3; ++i) {
            M4D m;
            m.SetTranslation(at[i]);
            nodes.push_back({"Node" + std::to_string(i), m});
        }
        RegisterMemoryModel("Models/Crate.m3d", nodes);
        LuaStart();
        L = GetLuaState();
        ASSERT_NE(L, nullptr);
        // Replaces the script's dissolve function with one that notes the name and the two times
        // as text, which lets a test see who was dissolved, in what order and with what values.
        ASSERT_EQ(0, luaL_dostring(L, "calls = {} NPC = {} function NPC.DisolveAndDeleteEntity(n, a, b) "
                                      "calls[#calls + 1] = n .. ' ' .. a .. ' ' .. b end"));
    }
    // Undoes SetUp in reverse: the world goes while the physics level is still up, and it is the
    // current world until it has been deleted.
    void TearDown() override {
        LuaClose();
        delete world;
        SetWorld(nullptr);
        WorldServices() = sWorldServices{};
        PhysicsLevel::TearDown();
    }
    cPxBodyBox* Box(const char* name, const V3D& at = V3D(0, 0, 0)) {
        // The cast is unchecked and holds only because the entity type asked for is the box.
        auto* box = static_cast<cPxBodyBox*>(world->CreateEntity(name, at.x, at.y, at.z, EntityType::PxBoxPhysics));
        box->SetBoxDimensions(V3D(10, 10, 10), 1.0f);
        return box;
    }
    // Evaluates an expression and returns it as text. If the code fails, the error message is on
    // the stack and is returned instead, so it shows up in the failed comparison. The text is
    // copied before the pop, after which Lua may free it.
    std::string Lua(const char* expr) {
        luaL_dostring(L, (std::string("return ") + expr).c_str());
        const char* s = lua_tostring(L, -1);
        std::string out = s ? s : "";
        lua_pop(L, 1);
        return out;
    }
    // Links through the string property as a script would: the piece is passed by name, so it must
    // be an entity the world can find.
    static bool Linked(cPxBodyPhysics* parent, cPxBodyPhysics* piece) {
        const char* name = piece->GetName();
        return parent->AccessString("LinkPiece", &name, true);
    }
    lua_State* L = nullptr;
    cWorld* world = nullptr;
};

TEST_F(Breakable, ACrashPlacesThrowsAndDissolvesThePieces) {
    cPxBodyBox* crate = Box("Crate");
    crate->LoadModel("Models/Crate.m3d", 1, 1, 1, 1, 0);
    cPxBodyBox* side = Box("Side", V3D(0, 300, 0));
    cPxBodyBox* core = Box("Core", V3D(0, 300, 0));
    cPxBodyBox* lid = Box("Lid", V3D(0, 300, 0));
    cPxBodyBox* hinge = Box("Hinge", V3D(0, 300, 0));
    int node = 0;
    for (cPxBodyBox* p : {side, core, lid}) {
        // The property call takes a pointer for both reading and writing, so each index goes
        // through a local. Side gets node 0, Core node 1 and Lid node 2.
        int index = node++;
        ASSERT_TRUE(p->AccessInt("CrashableModelNodeIndex", &index, true));
    }
    ASSERT_TRUE(Linked(crate, side));
    ASSERT_TRUE(Linked(crate, core));
    ASSERT_TRUE(Linked(crate, lid));
    ASSERT_TRUE(Linked(lid, hinge));
    const char* first = nullptr;
    ASSERT_TRUE(crate->AccessString("FirstLinkPiece", &first, false));
    // The piece linked last is reported as the first one.
    EXPECT_STREQ(first, "Lid");
    EXPECT_TRUE(side->IsCollisionDisabled()) << "pieces wait inactive";
    double radial = 300, perc = 2;
    ASSERT_TRUE(crate->AccessFloat("RadialForceScalar", &radial, true));
    FindGvar("DissolveTimeSoundPerc")->AccessFloat("Value", &perc, true);
    crate->WakeUp();
    crate->SetLinearVelocity(V3D(0, 0, 50));
    world->GetTimer().SetTime(10.0f);

    double force = 1000;
    // The force of 1000 must not show in the results: with a radial scalar set, the scalar of 300
    // decides the throw.
    ASSERT_TRUE(crate->AccessFloat("CrashObject", &force, true));
    EXPECT_TRUE(crate->GetPieces().empty());
    V3D at;
    side->GetPosition(&at);
    EXPECT_EQ(at, V3D(100, 0, 0));
    EXPECT_FALSE(side->IsCollisionDisabled());
    // Side sits at (100, 0, 0) from the crate, so its direction is +x: 300 on x, plus the crate's
    // own 50 on z.
    EXPECT_NEAR(side->GetLinearVelocity().x, 300.0f, 0.01f);
    EXPECT_NEAR(side->GetLinearVelocity().z, 50.0f, 0.01f);
    // at the crate's own position: only the crate's velocity
    EXPECT_NEAR(core->GetLinearVelocity().Length(), 50.0f, 0.01f);
    // Lid is thrown along -z: -300 plus the crate's 50 gives -250.
    EXPECT_NEAR(lid->GetLinearVelocity().z, -250.0f, 0.01f);
    // pieces of pieces keep them; the others dissolve with the crate's times
    EXPECT_EQ(lid->GetPieces().size(), 1u);
    // Lid is missing from the list because it still carries Hinge.
    EXPECT_EQ(Lua("table.concat(calls, ',')"), "Side 0.5 4,Core 0.5 4");
    // The variable was set to 2 and is held at 1, its upper limit.
    EXPECT_FLOAT_EQ(RigidBodyConfig().DissolveTimeSoundPerc, 1.0f);
    double end = 0;
    ASSERT_TRUE(side->AccessFloat("MaxColSoundTimeStamp", &end, false));
    // The timer's 10 plus the two times given to Lua, 4 and 0.5, makes 14.5.
    EXPECT_FLOAT_EQ(float(end), 10.0f + 4.0f + 0.5f);
    bool dissolving = false;
    ASSERT_TRUE(lid->AccessBool("bIsDissolving", &dissolving, false));
    EXPECT_FALSE(dissolving);
    // The configuration outlives the test, so the value is put back for the tests that follow.
    RigidBodyConfig().DissolveTimeSoundPerc = 0.5f;
}

TEST_F(Breakable, WithoutRadialScalarTheCrashForceThrowsAndAMissingNodeStopsTheCrash) {
    cPxBodyBox* crate = Box("Crate");
    crate->LoadModel("Models/Crate.m3d", 1, 1, 1, 1, 0);
    cPxBodyBox* side = Box("Side");
    cPxBodyBox* lost = Box("Lost");
    int index = 0;
    ASSERT_TRUE(side->AccessInt("CrashableModelNodeIndex", &index, true));
    ASSERT_TRUE(Linked(crate, side));
    ASSERT_TRUE(Linked(crate, lost)); // no node
    crate->CrashObject(700);
    EXPECT_NEAR(side->GetLinearVelocity().x, 700.0f, 0.01f);
    // Side comes first, in the order of linking, and is already placed and thrown when the crash
    // reaches Lost, which has no node. The crash ends there and Lost stays linked.
    ASSERT_EQ(crate->GetPieces().size(), 1u);
    EXPECT_EQ(crate->GetPieces()[0], lost);
}

TEST_F(Breakable, LinkingMovesAPieceBetweenParentsAndRefusesLoops) {
    cPxBodyBox* a = Box("A");
    cPxBodyBox* b = Box("B");
    cPxBodyBox* c = Box("C");
    ASSERT_TRUE(Linked(a, c));
    ASSERT_TRUE(Linked(b, c));
    // A piece has one parent at a time: linking it to b takes it off a's list.
    EXPECT_TRUE(a->GetPieces().empty());
    EXPECT_EQ(c->GetPieceParent(), b);
    // Accepting this would make b and c each other's parent, and a walk through the pieces would
    // never end.
    EXPECT_FALSE(Linked(c, b)) << "b is c's parent";
    EXPECT_FALSE(Linked(c, c));
    // deleting the parent takes its pieces along
    delete b;
    // The piece object can still be asked after its parent is gone, and its link back must be
    // cleared or it would point at freed memory.
    EXPECT_EQ(c->GetPieceParent(), nullptr);
}

TEST_F(Breakable, WorldJointsAreAddedAndRemovedFromTheEndAndTheCapacityHolds) {
    cPxBodyBox* box = Box("Hung", V3D(0, 300, 0));
    box->AddWorldJoint(V3D(0, 310, 0));
    box->AddWorldJoint(V3D(5, 300, 0));
    EXPECT_EQ(box->GetJointCount(), 2);
    EXPECT_NEAR(box->GetJointAnchor(1).x, 5.0f, 0.1f);
    // -1 means a world joint was removed. Otherwise the result is the number of joints left: 0
    // here, and 1 further down, where the last joint ties two bodies.
    EXPECT_EQ(box->RemoveLastWorldJoint(), -1);
    EXPECT_EQ(box->RemoveLastWorldJoint(), -1);
    EXPECT_EQ(box->RemoveLastWorldJoint(), 0);
    EXPECT_EQ(box->GetJointCount(), 0);

    // a joint to another body is not a world joint, and the arrays are full
    cPxBodyBox* other = Box("Other", V3D(20, 300, 0));
    box->AllocJoints(1);
    NxFixedJointDesc desc;
    desc.actor[0] = box->GetActor(), desc.actor[1] = other->GetActor();
    desc.setGlobalAnchor(NxVec3(10, 300, 0));
    // Room for one joint: the first gets index 0 and the second is refused.
    EXPECT_EQ(box->AddJoint(desc, other), 0);
    EXPECT_EQ(box->AddJoint(desc, other), -1);
    // Counts the whole scene, so it also shows that the refused joint was not created there and
    // that the two world joints removed earlier are really gone.
    EXPECT_EQ(box->GetActor()->getScene().getNbJoints(), 1u);
    EXPECT_EQ(box->RemoveLastWorldJoint(), 1);
    const char* name = nullptr;
    ASSERT_TRUE(box->AccessString("JointedEntity", &name, false));
    EXPECT_STREQ(name, "Other");

    // the world anchor kept in body coordinates comes back after a move
    cPxBodyBox* held = Box("Held", V3D(0, 500, 0));
    held->AddWorldJoint(V3D(0, 520, 0));
    // The anchor is stored while the joint still exists, and the joint is released before the
    // move. Stored at (0, 20, 0) from the body, it comes back at (100, 520, 0) once the body is at
    // (100, 500, 0).
    held->StoreWorldJointAnchor();
    held->ReleaseJoints();
    held->SetPosition(V3D(100, 500, 0));
    held->RestoreWorldJoint();
    ASSERT_EQ(held->GetJointCount(), 1);
    EXPECT_NEAR(held->GetJointAnchor(0).x, 100.0f, 0.1f);
    EXPECT_NEAR(held->GetJointAnchor(0).y, 520.0f, 0.1f);
}

TEST_F(Breakable, AnAttachedBodyFollowsItsNodeUntilPushedOrItsTargetGoes) {
    cEntity* o = world->CreateEntity("Cart", 0, 0, 0, EntityType::Obj);
    ASSERT_NE(o, nullptr);
    auto* cart = static_cast<cObjEntity*>(o);
    cart->LoadModel("Models/Crate.m3d", 1, 1, 1, 1, 0);
    cPxBodyBox* box = Box("Rider", V3D(0, 300, 0));
    box->AttachToModelNode("Cart", "Node2");
    EXPECT_TRUE(box->IsKinematic());
    EXPECT_EQ(box->GetAttachNodeIndex(), 2);
    // An attached body is moved by its node, so it refuses to stop being kinematic until it is
    // detached.
    EXPECT_FALSE(box->SetKinematic(false));
    V3D at;
    box->GetPosition(&at);
    EXPECT_EQ(at, V3D(0, 0, -100));
    // the physics step keeps it on the node as the object moves
    cart->SetPosition(V3D(0, 0, 40));
    box->UpdatePhysics(1.0f / 60.0f);
    box->GetPosition(&at);
    // The cart's 40 plus the node's -100 on z gives -60.
    EXPECT_EQ(at, V3D(0, 0, -60));
    box->AddImpulse(V3D(0, 0, 0));
    EXPECT_EQ(box->GetAttachNodeIndex(), 2) << "a zero push keeps it";
    box->AddImpulse(V3D(0, 10, 0));
    EXPECT_EQ(box->GetAttachNodeIndex(), -1);
    // The push detaches the body and also ends its kinematic state, so the physics can move it
    // again.
    EXPECT_FALSE(box->IsKinematic());

    cPxBodyBox* second = Box("Second");
    second->AttachToModelNode("Cart", "Node0");
    second->AttachToModelNode("Nobody", "Node1");
    // An attach to an unknown entity fails without touching the existing one: the body stays on
    // the cart's node 0.
    EXPECT_EQ(second->GetAttachNodeIndex(), 0);
    delete cart;
    second->UpdatePhysics(1.0f / 60.0f);
    // The body finds its target gone during its own physics step, so it is only queued for
    // deletion and can still be asked here.
    EXPECT_TRUE(second->IsQueuedForDeletion());
}

TEST_F(Breakable, TheWakeUpNativeReadsABoundedName) {
    cPxBodyBox* box = Box("Sleeper", V3D(0, 300, 0));
    EXPECT_TRUE(box->IsSleeping());
    cPy_Function call;
    ASSERT_TRUE(call.SetFunc("!WakeUpSurroundingObjects"));
    call.PushString("Sleeper");
    call.Call(true);
    EXPECT_FALSE(box->IsSleeping());
    // No physics step runs between the call and this check, so the downward speed comes from the
    // native itself.
    EXPECT_LT(box->GetLinearVelocity().y, 0.0f);

    // a name longer than the buffer reads nothing and wakes no one
    cPxBodyBox* other = Box("Other", V3D(50, 300, 0));
    // The function stays set from the first call and only the argument is pushed again. Other is
    // created asleep and must stay so.
    call.PushString(std::string(300, 'x').c_str());
    call.Call(true);
    EXPECT_TRUE(other->IsSleeping());
}

} // namespace

// Ragdolls of characters: a controller's ragdoll built from its class's
// description (bodies kinematic on their nodes, "XT_" pieces on their
// partner's node, masses weighted), the follow of the animated model and
// its accumulator, the hand-over (bodies dynamic, awake, pushed by the
// character's velocity; a second call only logs), the 0.1 s blend, sleeping
// bodies leaving the model alone, a stretched joint removing the character
// once, the container's script methods and its 48-body table; and the
// bodies' links with their ragdoll: one body's push or wake-up renews the
// sleep of all, damage parts, attaching a part to a node and detaching it.
#include "PhysicsLevelKit.h"

#include "Actions/ActCtrl.h"
#include "Actions/RagDollDamagePart.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Quaternion.h"
#include "Global/Script/ScriptHooks.h"
#include "PhysX/RagdollContainer.h"
#include "World/MissilePhysicsServices.h"
#include "PhysX/EmbeddedActor.h"
#include "PhysX/RigidBody.h"
#include "World/World.h"

#include <cmath>
#include <cstdarg>

namespace {

// Returns a reference to the pointer, so the hook can store the object and a test can read or
// reset it.
cBaseScriptType*& Pushed() {
    static cBaseScriptType* object = nullptr;
    return object;
}
// Takes the place of the hook that hands results to a script. Only a first letter of 'o' means
// that an object pointer follows in the list; otherwise null is stored.
int CaptureObject(lua_State*, const char* letters, va_list values) {
    Pushed() = letters[0] == 'o' ? va_arg(values, cBaseScriptType*) : nullptr;
    return 1;
}

// The names the detach function was called with.
std::vector<std::string>& Removed() {
    // Lives as long as the program, so the test that uses it clears it first.
    static std::vector<std::string> names;
    return names;
}
// Registers the function while the program's globals are set up, before a test runs. The entry is
// a member of a global so that it stays valid for as long as it is registered.
struct RemoveNative {
    NativeScriptFuncEntry entry;
    RemoveNative() {
        RegisterNativeScriptFunc(&entry, "RagdollRemoveDetached", [](cAbstractFile* a) {
            char text[256] = "";
            a->ReadString(text, sizeof(text));
            Removed().push_back(text);
        });
    }
} g_removeNative;

// A troll with a two-node model, a stream of three bodies and two joints, and a controller. The
// ragdoll itself is made only when a test calls StartRagdoll.
class Ragdoll : public PhysicsLevel {
protected:
    // The SDK has to run before the world is made, and the stream must be written before a test
    // starts the ragdoll from it.
    void SetUp() override {
        PhysicsLevel::SetUp();
        WorldServices() = sWorldServices{};
        InstallPhysicsWorldServices();
        RegisterRigidBodyClasses();
        ScriptHooks().pushResults = &CaptureObject;
        world = new cWorld;
        SetWorld(world);
        // The model has y up and the stream z up: the spine's node at (0, 120, 0) belongs to the
        // actor at (0, 0, 120) below.
        RegisterMemoryModel("Models/Test/Troll.M3D", {{"Spine", At(0, 120, 0)}, {"Arm_L", At(30, 140, 0)}});

        NxuPhysicsCollection c;
        c.hasScene = true;
        NxuMaterial m;
        // The index has to be the one which the shapes made by Actor name as their material.
        m.index = 1;
        c.scene.materials.push_back(m);
        c.scene.actors.push_back(Actor("RD_Spine_1", NxVec3(0, 0, 120)));
        c.scene.actors.push_back(Actor("RD_Arm_L_2", NxVec3(30, 0, 140)));
        c.scene.actors.push_back(Actor("RD_XT_Cape_3", NxVec3(0, -10, 110)));
        NxuJoint toSpine;
        // The first joint links spine and arm. The same object is then reused for spine and cape,
        // with only its second actor changed, and this joint makes the spine the cape's partner.
        toSpine.actor[0] = 0, toSpine.actor[1] = 1;
        c.scene.joints.push_back(toSpine);
        toSpine.actor[1] = 2;
        c.scene.joints.push_back(toSpine);
        WriteStream("Ragdolls/Troll.pxs", c);

        cls = RegisterActClass("Troll");
        // With 0 here the ragdoll goes to oRagDoll and oDynamicRagDoll stays empty, as the first
        // test checks.
        cls->UseFXRagdoll = 0;
        // Multiplies the masses of the stream: 2.5 becomes 5.
        cls->RagDollWeightModifier = 2.0f;
        cls->RagDollSound = "ragdoll_moves";
        ASSERT_TRUE(cls->SetRagDollFilePath("Ragdolls/Troll.pxs"));
        // The troll stands at x = 100, so the world positions of the bodies are the stream's moved
        // by 100 in x.
        troll = new cObjEntity("Troll", 100, 0, 0);
        troll->LoadModel("Models/Test/Troll.M3D", 1, 1, 1, 1, 0);
        ctrl = new cActCtrl(nullptr, cls);
        SetEntityActCtrl(troll, ctrl);
    }
    void TearDown() override {
        // The controller is taken off the entity before it is deleted, so the world never clears
        // an entity that points to a dead controller. Classes and models go after the world that
        // used them.
        SetEntityActCtrl(troll, nullptr);
        delete ctrl;
        delete world;
        SetWorld(nullptr);
        UnregisterActClasses();
        ClearMemoryModels();
        ScriptHooks().pushResults = nullptr;
        WorldServices() = sWorldServices{};
        PhysicsLevel::TearDown();
    }
    static M4D At(float x, float y, float z) {
        M4D m;
        m.SetTranslation(V3D(x, y, z));
        return m;
    }
    // Sets both poses to identity before the position, because a tilted pose would change where
    // the body lies against its node.
    static NxuActor Actor(const char* name, const NxVec3& at) {
        NxuActor a;
        a.name = name;
        a.mass = 2.5f;
        a.globalPose.id();
        a.globalPose.t = at;
        NxuShape s;
        s.type = NX_SHAPE_SPHERE;
        s.material = 1;
        s.localPose.id();
        s.radius = 5;
        a.shapes.push_back(s);
        return a;
    }
    // Reads the ragdoll the way a script would. An EXPECT is used because an ASSERT can not stand
    // in a function that returns a value. The answer is null when there is no ragdoll.
    cPxRagdollContainer* Container() {
        cBaseScriptType* o = nullptr;
        EXPECT_TRUE(ctrl->AccessObject("oRagDoll", &o, false));
        return static_cast<cPxRagdollContainer*>(o);
    }
    static V3D Pos(cEntity* e) {
        V3D p;
        e->GetPosition(&p);
        return p;
    }
    // Only the number of letters counts, as each argument is written as a float; numbers must hold
    // at least that many values.
    cBaseScriptType* Call(cEntity* e, const char* method, const char* letters, std::vector<float> numbers) {
        sArgCollection args{};
        cScriptArgsWriter writer(&args);
        for (size_t i = 0; letters[i]; ++i)
            writer.WriteFloat(numbers[i]);
        // Without this a method that pushes nothing would seem to answer with the object of an
        // earlier call.
        Pushed() = nullptr;
        e->CallFunction(method, &args, nullptr);
        return Pushed();
    }

    cWorld* world = nullptr;
    cActClass* cls = nullptr;
    cObjEntity* troll = nullptr;
    cActCtrl* ctrl = nullptr;
};

// Before the hand-over the model leads and the bodies follow it; afterwards the bodies are free.
// The test goes through both halves with one ragdoll, so the order of its steps matters.
TEST_F(Ragdoll, TheBodiesFollowTheirNodesUntilTheHandOver) {
    ctrl->StartRagdoll();
    cPxRagdollContainer* rag = Container();
    ASSERT_NE(rag, nullptr);
    cBaseScriptType* dynamic = nullptr;
    ctrl->AccessObject("oDynamicRagDoll", &dynamic, false);
    EXPECT_EQ(dynamic, nullptr);
    ASSERT_EQ(rag->GetBodyCount(), 3);
    cPxBodyPhysics* spine = rag->GetBody(0);
    cPxBodyPhysics* cape = rag->GetBody(2);
    EXPECT_STREQ(spine->GetNodeName(), "Spine");
    EXPECT_TRUE(spine->DrivesNode());
    EXPECT_TRUE(spine->IsKinematic());
    // 2.5 from the stream times the class's weight factor of 2.
    EXPECT_FLOAT_EQ(spine->GetMass(), 5.0f);
    // an extra piece rides its joint partner's node and drives none
    EXPECT_STREQ(cape->GetNodeName(), "Spine");
    EXPECT_FALSE(cape->DrivesNode());
    CModeloHandle& model = troll->GetModel();
    // The model gets an entry for each body, not for each node: the cape shares the spine's node
    // and still has an entry of its own, which drives nothing.
    ASSERT_EQ(model.GetRagdollNodeCount(), 3);
    EXPECT_TRUE(model.IsRagdollNodeDriven(1));
    EXPECT_FALSE(model.IsRagdollNodeDriven(2));
    EXPECT_EQ(FindRagdollOwner(spine), troll);
    // a missile stuck in a body finds its limb's node and the body's offset from it
    InstallMissilePhysicsServices();
    const char* node = nullptr;
    M4D offset;
    // The cape is asked on purpose, as it is the body whose node is not named after it.
    ASSERT_TRUE(MissilePhysicsServices().bodyModelNode(cape, &node, &offset));
    EXPECT_STREQ(node, "Spine");
    EXPECT_EQ(offset.GetTranslation(), cape->GetNodeOffset().GetTranslation());

    // the bodies keep their place against the moving nodes
    const V3D before = Pos(spine);
    SetMemoryModelNode("Models/Test/Troll.M3D", "Spine", At(0, 150, 0));
    // A waiting time as long as 1.5 s counts as a pause. The bodies are brought to the model at
    // once, 30 units up, and the time starts again at 0.
    rag->SetFollowAccumulator(1.5f);
    rag->Update();
    EXPECT_EQ(rag->GetFollowAccumulator(), 0.0f); // a long pause starts over
    EXPECT_NEAR(Pos(spine).y - before.y, 30.0f, 1e-3f);
    // Here the node has gone back to 120, but too little time has gathered for an update, so the
    // body must stay 30 units up.
    rag->SetFollowAccumulator(0.05f);
    SetMemoryModelNode("Models/Test/Troll.M3D", "Spine", At(0, 120, 0));
    rag->Update();
    EXPECT_NEAR(Pos(spine).y - before.y, 30.0f, 1e-3f); // below the class's slot time
    cGvar* accurate = FindGvar("RCUpdateRagdollFromModel_Accurate");
    // With this variable on, the bodies follow at each Update whatever time has gathered. It is
    // switched off again straight away because it is global.
    static_cast<cIGvar*>(accurate)->SetValue(1);
    rag->Update();
    static_cast<cIGvar*>(accurate)->SetValue(0);
    EXPECT_NEAR(Pos(spine).y, before.y, 1e-3f);

    // the hand-over: dynamic, awake, pushed by the character's velocity
    troll->SetVelocity(V3D(0, 0, 300));
    ctrl->KillRagDoll();
    EXPECT_TRUE(ctrl->animHeldByRagdoll);
    EXPECT_TRUE(model.IsRagdollSkinning());
    EXPECT_TRUE(Logged("hands its animation to its ragdoll of 3 bodies"));
    EXPECT_STREQ(rag->GetRagdollSound().GetName(), "ragdoll_moves");
    // The character moved along z before the hand-over, so each body, the cape included, must now
    // move that way.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(rag->GetBody(i)->IsKinematic());
        EXPECT_FALSE(rag->GetBody(i)->IsSleeping());
        EXPECT_GT(rag->GetBody(i)->GetLinearVelocity().z, 1.0f);
    }
    // A second hand-over only writes a line and must not push the bodies again.
    ctrl->KillRagDoll();
    EXPECT_EQ(CountLogged("La animación ya está siendo controlada por el ragdoll"), 1);
}

// The blend is the time since the hand-over divided by 0.1 s and stops at 1: 0.05 s gives 0.5, and
// 3 s still gives 1.
TEST_F(Ragdoll, TheModelBlendsToTheBodiesAndSleepingBodiesLeaveItAlone) {
    ctrl->StartRagdoll();
    cPxRagdollContainer* rag = Container();
    ctrl->KillRagDoll();
    CModeloHandle& model = troll->GetModel();
    world->GetTimer().SetTime(10.0f);
    struct Case {
        float since, blend;
    } cases[] = {{0.05f, 0.5f}, {0.1f, 1.0f}, {3.0f, 1.0f}};
    for (const Case& c : cases) {
        // The timer stays at 10 and the hand-over is moved into the past instead, so no simulation
        // time passes between the cases.
        rag->SetTakeOverTime(10.0f - c.since);
        rag->Update();
        EXPECT_NEAR(model.GetRagdollBlend(), c.blend, 1e-4f) << c.since;
    }
    // the owner follows the bodies
    EXPECT_NEAR(Pos(troll).x, 0.5f * (rag->GetBoundsMin().x + rag->GetBoundsMax().x), 1e-3f);

    for (int i = 0; i < 3; ++i)
        rag->GetBody(i)->PutToSleep();
    const M4D marker = At(1, 2, 3);
    // The marker shows whether Update writes the entry: it stays at (1, 2, 3) while all bodies
    // sleep and is overwritten once one is awake.
    model.SetRagdollNodeMatrix(0, marker);
    rag->Update();
    EXPECT_EQ(model.GetRagdollSetMatrix(0)->GetTranslation(), V3D(1, 2, 3));
    rag->GetBody(0)->WakeUp();
    rag->Update();
    EXPECT_NE(model.GetRagdollSetMatrix(0)->GetTranslation(), V3D(1, 2, 3));
}

// A moved body carries its node: half-way through the blend the node lies
// between the animation and the body, after it on the body's pose.
TEST_F(Ragdoll, AMovedBodyCarriesItsNode) {
    ctrl->StartRagdoll();
    cPxRagdollContainer* rag = Container();
    ctrl->KillRagDoll();
    CModeloHandle& model = troll->GetModel();
    const int node = model.FindNode("Spine");
    cPxBodyPhysics* spine = rag->GetBody(0);
    // Moves the body about 76 units away and turns it, so that both the offset's position and its
    // rotation count in the result.
    spine->SetPosition(Pos(spine) + V3D(40, -60, 25));
    spine->SetAngles(V3D(0.3f, 0.8f, 0.0f));
    world->GetTimer().SetTime(10.0f);
    for (float blend : {0.5f, 1.0f}) {
        // For a blend of 0.5 this sets the hand-over to 9.95, that is 0.05 s before the timer's
        // 10.
        rag->SetTakeOverTime(10.0f - 0.1f * blend);
        rag->Update();
        M4D pose, inverseOffset, onBody, expected, m;
        pose.SetPositionAndEuler(spine->GetModelPosition(), spine->GetModelAngles());
        ASSERT_TRUE(M4DInverseAffine(&inverseOffset, spine->GetNodeOffset()));
        // A body's pose is its node offset times the node's matrix, so the node on the body is the
        // inverse offset times the pose. The order matters because the body is turned.
        M4DMultiply(inverseOffset, &onBody, pose);
        // The animation's own matrix is one end of the blend and the body's the other.
        const M4D animated = *model.GetRagdollNodeMatrix(0);
        M4DInterpolate(&expected, animated, onBody, blend);
        ASSERT_TRUE(model.GetNodeMatrix(&m, node, nullptr));
        EXPECT_NEAR((m.GetTranslation() - expected.GetTranslation()).Length(), 0.0f, 1e-2f) << blend;
        // Makes sure the node has really left the animation; the comparison above would hold as
        // well if the two ends lay together.
        EXPECT_GT((m.GetTranslation() - animated.GetTranslation()).Length(), 20.0f * blend) << blend;
    }
}

// A joint has to stay stretched for a while before the character is removed, so that a short jerk
// does no harm.
TEST_F(Ragdoll, AStretchedJointRemovesTheCharacterOnce) {
    ctrl->StartRagdoll();
    cPxRagdollContainer* rag = Container();
    ctrl->KillRagDoll();
    cPxBodyPhysics* arm = rag->GetBody(1);
    ASSERT_EQ(arm->GetJointCount(), 1);
    // With a limit of 1, the 500 units the arm is moved next are far too much for its one joint.
    arm->SetMaxJointStretch(1.0f);
    arm->SetPosition(Pos(arm) + V3D(0, 500, 0));
    world->GetTimer().Update(0.75f);
    rag->SetTakeOverTime(world->GetTimer().GetTime() - 1.0f);
    rag->Update();
    EXPECT_EQ(CountLogged("Eliminando posible ragdoll degenerado: Troll"), 0); // 0.75 s is not yet too long
    // This brings the stretched time to 1.5 s, which is over the limit, while the first 0.75 s was
    // not.
    world->GetTimer().Update(0.75f);
    rag->Update();
    // The second Update finds the check switched off by the first, so the removal is not asked for
    // again.
    rag->Update();
    EXPECT_EQ(CountLogged("Eliminando posible ragdoll degenerado: Troll"), 1);
    EXPECT_FALSE(rag->GetCheckDegenerated());
}

TEST_F(Ragdoll, ScriptMethodsAnswerNoObjectOutsideTheTable) {
    // With no bodies in the table, even index 0 and the search for the nearest must answer no
    // object.
    cPxRagdollContainer* empty = new cPxRagdollContainer("Empty", 0, 0, 0);
    EXPECT_EQ(Call(empty, "GetNearestBody", "fff", {0, 0, 0}), nullptr);
    EXPECT_EQ(Call(empty, "GetBody", "f", {0}), nullptr);
    empty->Delete();

    ctrl->StartRagdoll();
    cPxRagdollContainer* rag = Container();
    struct Case {
        float index;
        int body; // -1: none
    } cases[] = {{0, 0}, {1.9f, 1}, {257, 1}, {3, -1}, {-1, -1}, {1e30f, -1}};
    for (const Case& c : cases) {
        cBaseScriptType* got = Call(rag, "GetBody", "f", {c.index});
        EXPECT_EQ(got, c.body < 0 ? nullptr : rag->GetBody(c.body)) << c.index;
    }
    // The troll's x of 100 plus the arm's node at (30, 140, 0) gives just this point.
    EXPECT_EQ(Call(rag, "GetNearestBody", "fff", {130, 140, 0}), rag->GetBody(1));
    int n = 0;
    EXPECT_TRUE(rag->AccessInt("numBodies", &n, false));
    EXPECT_EQ(n, 3);
}

TEST_F(Ragdoll, TheBodyTableRefusesAFortyNinthBody) {
    cPxRagdollContainer* rag = new cPxRagdollContainer("Many", 0, 0, 0);
    std::vector<cPxBodyPhysics*> bodies;
    for (int i = 0; i < 49; ++i) {
        auto* b = new cPxBodySphere(("Ball_" + std::to_string(i)).c_str(), 0, float(i), 0, 5, 1);
        bodies.push_back(b);
        // The bodies 0 to 47 fill the table; the 49th, with i at 48, is refused.
        EXPECT_EQ(rag->AddBody(b), i < 48) << i;
    }
    EXPECT_EQ(rag->GetBodyCount(), 48);
    EXPECT_TRUE(Logged("ragdoll body 'Ball_48' refused"));
    EXPECT_EQ(rag->GetBody(47), bodies[47]);
    EXPECT_FALSE(bodies[48]->IsRagdollPart());
    // A refused body is not marked as a ragdoll part and stays with the caller, who has to delete
    // it. The others are left to the container.
    bodies[48]->Delete();
    rag->Delete();
}

TEST_F(Ragdoll, ADetachedRagdollGoesWithItsBodies) {
    ctrl->StartRagdoll();
    ASSERT_NE(Container(), nullptr);
    // After this the controller has no ragdoll under either getter, and a later hand-over can only
    // write a line.
    ctrl->DetachRagdoll();
    EXPECT_EQ(ctrl->GetRagdollObject(), nullptr);
    EXPECT_EQ(ctrl->GetRagdoll(), nullptr);
    ctrl->KillRagDoll();
    EXPECT_TRUE(Logged("KillRagDoll: '' has no plain ragdoll"));
}

// A push on one part, or its wake-up, gives every body of the ragdoll a new
// sleep period; a body woken after it was put to sleep gets one of its own.
TEST_F(Ragdoll, OnePartsPushRenewsTheSleepOfTheWholeRagdoll) {
    ctrl->StartRagdoll();
    cPxRagdollContainer* rag = Container();
    ctrl->KillRagDoll();
    // Taken from the configuration so that the test holds for whatever period is set there.
    const float period = RigidBodyConfig().PxRagDollDisableTime;
    world->GetTimer().SetTime(20.0f);
    rag->SetSleepTimeAll(21.0f);
    // Only the cape is pushed, yet all three must get 20 + period.
    rag->GetBody(2)->AddImpulse(V3D(0, 0, 50));
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(rag->GetBody(i)->GetNextSleepTime(), 20.0f + period) << i;
    world->GetTimer().SetTime(30.0f);
    rag->GetBody(0)->WakeUp();
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(rag->GetBody(i)->GetNextSleepTime(), 30.0f + period) << i;
    // a kinematic body meeting a part does the same, in either order
    auto* ram = new cPxBodyBox("Ram", 0, 500, 0, 100);
    ram->SetBoxDimensions(V3D(20, 20, 20), 1.0f);
    ASSERT_TRUE(ram->SetKinematic(true));
    // Each pass has a time of its own, so the second can not succeed on the values the first left
    // behind.
    for (float now : {40.0f, 50.0f}) {
        world->GetTimer().SetTime(now);
        if (now == 40.0f)
            world->GetPhysicsScene()->QueueContactPair(ram, rag->GetBody(1), V3D());
        else
            world->GetPhysicsScene()->QueueContactPair(rag->GetBody(1), ram, V3D());
        // Queued pairs have no effect until they are worked off here.
        world->GetPhysicsScene()->ProcessContactPairs();
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(rag->GetBody(i)->GetNextSleepTime(), now + period) << i;
    }
    ram->Delete();

    cPxBodyPhysics* spine = rag->GetBody(0);
    // The last contact was at 50, so this is the moment the spine's period runs out and its next
    // step puts it to sleep.
    world->GetTimer().SetTime(50.0f + period);
    spine->UpdatePhysics(0.02f);
    EXPECT_TRUE(spine->IsSleeping());
    EXPECT_EQ(CountLogged("ragdoll body '" + std::string(spine->GetName()) + "' goes to sleep"), 1);
    spine->GetActor()->wakeUp(0.4f); // a contact, say: not through the body
    world->GetTimer().SetTime(51.0f + period);
    spine->UpdatePhysics(0.02f);
    // The actor was woken behind the body's back, so its sleep time had run out. The step notices
    // that it is awake and gives it a full period from now: (51 + period) + period.
    EXPECT_FLOAT_EQ(spine->GetNextSleepTime(), 51.0f + 2 * period);
    EXPECT_FALSE(spine->IsSleeping());
}

TEST_F(Ragdoll, ADamagePartIsLinkedWithItsSurfaceAndNothingElseIs) {
    ctrl->StartRagdoll();
    cPxBodyPhysics* spine = Container()->GetBody(0);
    // The part is a local object, so the link must be cleared before the test ends; the null
    // written at the end does that.
    cRagDollDamagePart part;
    part.Surface = 3;
    cBaseScriptType* value = &part;
    ASSERT_TRUE(spine->AccessObject("oRagDollDamagePart", &value, true));
    EXPECT_EQ(spine->GetDamagePart(), &part);
    EXPECT_EQ(spine->GetSurfaceType(), 3);
    value = Container();
    // An object of another class is refused, and the link that was there stays.
    EXPECT_FALSE(spine->AccessObject("oRagDollDamagePart", &value, true));
    EXPECT_EQ(spine->GetDamagePart(), &part);
    value = nullptr;
    ASSERT_TRUE(spine->AccessObject("oRagDollDamagePart", &value, true));
    EXPECT_EQ(spine->GetDamagePart(), nullptr);
    EXPECT_EQ(spine->GetSurfaceType(), 3); // the surface stays
}

// A part attached to a node takes its whole ragdoll along; detached, it hands
// the ragdoll's owner to "RemoveDetachedEntity".
TEST_F(Ragdoll, AnAttachedPartMovesItsRagdollAndDetachedRemovesItsOwner) {
    ctrl->StartRagdoll();
    cPxRagdollContainer* rag = Container();
    ctrl->KillRagDoll();
    cPxBodyPhysics* spine = rag->GetBody(0);
    cPxBodyPhysics* arm = rag->GetBody(1);
    // The distance between the two parts, taken before the attaching, has to be the same after it:
    // the ragdoll moves as one piece.
    const V3D between = Pos(arm) - Pos(spine);
    cObjEntity* post = new cObjEntity("Post", 0, 0, 0);
    post->LoadModel("Models/Test/Troll.M3D", 1, 1, 1, 1, 0);
    M4D node;
    ASSERT_TRUE(post->GetModel().GetNodeMatrix(&node, post->GetModel().FindNode("Arm_L"), nullptr));
    spine->AttachToModelNode("Post", "Arm_L");
    EXPECT_NEAR((Pos(spine) - node.GetTranslation()).Length(), 0.0f, 1e-3f);
    EXPECT_NEAR((Pos(arm) - Pos(spine) - between).Length(), 0.0f, 1e-3f);

    cGvar* remove = FindGvar("RemoveDetachedEntity");
    // The "!" marks a native function; it was registered under the same name without it.
    const char* native = "!RagdollRemoveDetached";
    ASSERT_TRUE(remove->AccessString("Value", &native, true));
    Removed().clear();
    spine->DetachFromModelNode();
    // Puts back the script function's name, since the variable is global and would go on calling
    // the test's function.
    const char* standard = "Weapons.DestroyCharacter";
    remove->AccessString("Value", &standard, true);
    ASSERT_EQ(Removed().size(), 1u);
    // The function gets the name of the ragdoll's owner, not that of the detached body.
    EXPECT_EQ(Removed()[0], "Troll");
    EXPECT_FALSE(spine->IsKinematic());
    post->Delete();
}

} // namespace

// Physics library from Lua: argument letters and unknown or wrong-kind
// entities for every function, surfaces, twisters, imported scenes made
// breakable, the scene walk over a joint cycle, the rotation about the
// scene's bounds, world joints released and restored around a move, element
// and crashable lists, the last hit body, ignored pairs and the debug groups.
#include "Global/Gvar/Gvar.h"
#include "LibTestMachine.h"
#include "PhysX/PhysicsLevelKit.h"

#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Entities/ObjEntity.h"
#include "Entities/Twister.h"
#include "LuaInterface/Libs/ActLib.h"
#include "LuaInterface/Libs/LibPhysics.h"
#include "PhysX/ClothEntity.h"
#include "PhysX/ClothFiles.h"
#include "PhysX/RigidBody.h"
#include "World/ScheduledFuncs/ScheduledFuncStack.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <utility>

namespace {

void WriteFile(const std::string& name, const std::string& bytes) {
    // Binary mode keeps the bytes as given, with no newline translation. The temporary stream is
    // closed at the end of the statement, so the file is complete when the function returns.
    std::ofstream(name, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, so comparing with known content also
// catches a deleted file.
std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    // The extra parentheses around the first iterator keep the expression from being parsed as a
    // function declaration.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// An object entity that records the debug groups it is told to show.
class DebugSpy : public cObjEntity {
public:
    DebugSpy(const char* name) : cObjEntity(name, 0, 0, 0) {}
    // Calls are kept in arrival order, so comparing the list checks the order of the groups as
    // well as their values.
    void ShowPhysicsDebug(int group, bool show) override { shown.emplace_back(group, show); }
    std::vector<std::pair<int, bool>> shown;
};

// Gives each test a fresh world with its physics scene and a Lua state holding the physics
// library, plus helpers that build bodies, joints and cloth sheets directly in C++.
class LibPhysicsTest : public PhysicsLevel {
protected:
    void SetUp() override {
        PhysicsLevel::SetUp();
        // The services are reset to an empty record before the physics ones are installed, so
        // nothing set by an earlier test carries over.
        WorldServices() = sWorldServices{};
        InstallPhysicsWorldServices();
        // The body and cloth classes are registered before the world exists, since Box() and
        // Sheet() later ask it and its scene for entities of those kinds.
        RegisterRigidBodyClasses();
        RegisterClothClass();
        world = new cWorld;
        SetWorld(world);
        scene = world->GetPhysicsScene();
        ASSERT_NE(scene, nullptr);
        // The library is installed first and the state started after it. The test for non-finite
        // numbers keeps the same order when it closes Lua and adds three more libraries.
        LuaInstallPhysicsLibrary();
        LuaStart();
        // The machine borrows the global state here instead of starting its own, which is why
        // TearDown calls LuaClose() and not m.Stop().
        m.L = GetLuaState();
        ASSERT_NE(m.L, nullptr);
    }
    void TearDown() override {
        // Lua closes while the world is still alive, because script values may refer to its
        // entities. The global world pointer is cleared after the delete, so it is still set while
        // the destructor runs.
        LuaClose();
        delete world;
        SetWorld(nullptr);
        WorldServices() = sWorldServices{};
        // Models go after the world, whose entities may still use them. The loop takes the head of
        // the list until it is empty, so it relies on each removal really unlinking the model.
        while (CModelo* model = FirstManagedModel())
            RemoveFromModelList(model);
        ReleaseAllModels(true);
        PhysicsLevel::TearDown();
    }
    cPxBodyBox* Box(const char* name, const V3D& at) {
        // The cast holds because the entity type asked for is the box body. The world owns the
        // result, so tests do not delete it.
        auto* box = static_cast<cPxBodyBox*>(world->CreateEntity(name, at.x, at.y, at.z, EntityType::PxBoxPhysics));
        box->SetBoxDimensions(V3D(10, 10, 10), 1.0f);
        return box;
    }
    // Makes other the body's first joint partner.
    static void Join(cPxBodyPhysics* body, cPxBodyPhysics* other) {
        // Room for one joint is reserved before AddJoint. Callers therefore join a body once as
        // the first argument, though it may be the partner of several others.
        body->AllocJoints(1);
        NxFixedJointDesc desc;
        // The body's own actor comes first and the partner second; the scene walk follows joints
        // from a body to its partner, so swapping them would change the expected order.
        desc.actor[0] = body->GetActor(), desc.actor[1] = other->GetActor();
        // A fatal assertion leaves just this helper, not the calling test, and it requires the
        // function to return void.
        ASSERT_EQ(body->AddJoint(desc, other), 0);
    }
    static V3D Pos(cEntity* e) {
        V3D p;
        e->GetPosition(&p);
        return p;
    }
    std::string E(const std::string& exprs) { return m.Eval(exprs); }
    // A 5 x 5 sheet, its vertices 10 apart, standing upright and
    // facing -Z, made through the scene manager from a banner model.
    cPxCloth* Sheet(const char* name, const V3D& at) {
        // The import folder is the one the model and its texture coordinates are written to below,
        // so both files are in place before CreateCloth is called.
        scene->SetImportFolder("Models/Banner");
        const std::string model = std::string("Models/Banner/") + name;
        MakeFolders(model);
        EXPECT_TRUE(m3dw::WriteFile(m3dw::BannerModel(30), m3dw::Options(), model + ".m3d"));
        NxuClothMesh mesh;
        std::vector<float> uvs;
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c) {
                // The mesh is built lying flat, row by row: row 4, column 4 is vertex 24 at (40,
                // 0, -40), with texture coordinates (1, 1).
                mesh.points.push_back(NxVec3(10.0f * float(c), 0.0f, -10.0f * float(r)));
                uvs.push_back(float(c) / 4), uvs.push_back(float(r) / 4);
            }
        for (NxU32 r = 0; r < 4; ++r)
            for (NxU32 c = 0; c < 4; ++c) {
                // Each cell is split into two triangles along the a-e diagonal. For row 1, column
                // 2 the corners are a=7, b=8, d=12, e=13, giving (7, 8, 13) and (7, 13, 12); the
                // 16 cells make 32 triangles.
                const NxU32 a = r * 5 + c, b = a + 1, d = a + 5, e = d + 1;
                mesh.triangles.insert(mesh.triangles.end(), {a, b, e, a, e, d});
            }
        WriteText(model + ".tc", WriteClothTexCoords(uvs));
        // The result may be null, so callers assert both the entity and its GetCloth() before
        // using them.
        return static_cast<cPxCloth*>(scene->CreateCloth(name, mesh, at, 0.0f));
    }
    static float Speed(cPxCloth* cloth) {
        // Sized from the present particle count on every call, because tearing a cloth adds
        // particles.
        std::vector<NxVec3> v(cloth->GetCloth()->getNumberOfParticles());
        // The 12 is the stride in bytes from one velocity to the next: three floats of four bytes.
        cloth->GetCloth()->getVelocities(v.data(), 12);
        float most = 0.0f;
        for (const NxVec3& x : v)
            most = std::max(most, x.magnitude());
        // The speed of the fastest particle: 0 means that nothing in the cloth moves, and one
        // pushed particle is enough to raise it.
        return most;
    }

    LibTestMachine m;
    // Owned by the fixture and deleted in TearDown; scene is the world's own and must not be used
    // after that.
    cWorld* world = nullptr;
    cPhysicsScene* scene = nullptr;
};

} // namespace

TEST_F(LibPhysicsTest, WrongLettersRaiseAndUnknownOrWrongKindEntitiesChangeNothing) {
    // The rows mix missing, mistyped and surplus arguments. ImportScene with five arguments is one
    // too many, as the import test passes four.
    const char* const wrong[] = {
        "Physics.GetSurface()",
        "Physics.GetSurface({})",
        "Physics.GetSurfaceList(1)",
        "Physics.InsertTwister('T', 1, 2, 3)",
        "Physics.InsertTwister(1, 2, 3, 4, 'x')",
        "Physics.SetSceneToImport()",
        "Physics.ImportScene(V3D(0, 0, 0))",
        "Physics.ImportScene('here', 0)",
        "Physics.ImportScene(V3D(0, 0, 0), 0, 1, 2, 3)",
        "Physics.MovePhysicsScene('A')",
        "Physics.MovePhysicsScene('A', 5)",
        "Physics.RotatePhysicsScene('A', 'up')",
        "Physics.DeletePhysicsScene()",
        "Physics.SetBreakable('A', 1, 2)",
        "Physics.RestoreEntityWorldJoint(V3D(0, 0, 0))",
        "Physics.AddEntityWorldJoint('A')",
        "Physics.DelLastEntityWorldJoint()",
        "Physics.AttachEntityToModelNode('A', 'B')",
        "Physics.GetCrashableEntities()",
        "Physics.GetModelElementList()",
        "Physics.GetGeomLastWeapInfoBody(1)",
        "Physics.IgnorePairCollision('A')",
        "Physics.ConsolePhysXShowChar()",
        "Physics.ConsolePhysXShowAI3D('on')",
    };
    // Eval marks a script error with a leading "ERR:". Searching backwards from position 0 can
    // match just at the start, so this tests the prefix.
    for (const char* call : wrong)
        EXPECT_EQ(E(call).rfind("ERR:", 0), 0u) << call;

    // "Lamp" is an object entity and "Tw" a twister: neither is a body.
    world->CreateEntity("Lamp", 0, 0, 0, EntityType::Obj);
    ASSERT_EQ(E("Physics.InsertTwister('Tw', 0, 0, 0, 100)"), "1");
    cPxBodyBox* box = Box("Box", V3D(0, 100, 0));
    struct Case {
        const char* call;
        const char* result;
    };
    // Functions that act on a named body still answer 1 when there is none, so the 1 says the call
    // was well formed, not that it did something. The rotation gives a zero vector and the two
    // list and pair calls give nothing.
    const Case cases[] = {
        {"Physics.MovePhysicsScene('%s', V3D(5, 0, 0))", "1"},
        {"Physics.RotatePhysicsScene('%s', V3D(0, 90, 0))", "0.000000, 0.000000, 0.000000, 0.000000"},
        {"Physics.DeletePhysicsScene('%s')", "1"},
        {"Physics.SetBreakable('%s', 10, 10, 1)", "1"},
        {"Physics.RestoreEntityWorldJoint('%s')", "1"},
        {"Physics.AddEntityWorldJoint('%s', V3D(0, 0, 0))", "1"},
        {"Physics.DelLastEntityWorldJoint('%s')", "1"},
        {"Physics.AttachEntityToModelNode('%s', 'Lamp', 'Root')", "1"},
        {"Physics.GetCrashableEntities('%s')", ""},
        {"Physics.IgnorePairCollision('%s', 'Box')", ""},
    };
    for (const char* name : {"Nobody", "Lamp", "Tw"})
        for (const Case& c : cases) {
            char call[160];
            // Each row is a format with one %s for the entity name. The buffer has room to spare
            // for these rows; a longer one would be cut short and then fail as a script error.
            std::snprintf(call, sizeof call, c.call, name);
            EXPECT_EQ(E(call), c.result) << call;
        }
    // "Lamp" is left out here because an object entity is the right kind for this function, as the
    // element list test shows with its gate.
    EXPECT_EQ(E("Physics.GetModelElementList('Tw')"), "");
    EXPECT_EQ(E("Physics.GetModelElementList('Nobody')"), "");
    // The results above cannot show side effects, so the entities are checked themselves: the
    // twister did not take the 5 unit move, the lamp was not deleted, and the box gained no joint.
    EXPECT_EQ(Pos(world->FindEntity("Tw")), V3D(0, 0, 0));
    EXPECT_FALSE(world->FindEntity("Lamp")->IsQueuedForDeletion());
    EXPECT_EQ(box->GetJointCount(), 0);
    EXPECT_EQ(Pos(box), V3D(0, 100, 0));
}

// Every function of the four libraries that takes a position, angle, time,
// speed, radius or force, fed NaN and both infinities ("BAD"): one "bad
// number" line naming it, no result, and nothing moved, made or scheduled.
TEST_F(LibPhysicsTest, NumbersThatAreNotFiniteAreRefusedByEveryLibrary) {
    // The fixture installs the physics library alone. The state is closed, the other three are
    // installed and a new one is started, so m.L must be fetched again: the old pointer is dead.
    LuaClose();
    LuaInstallGameLibrary();
    LuaInstallInputLibrary();
    LuaInstallActLibrary();
    LuaStart();
    m.L = GetLuaState();
    cPxBodyBox* door = Box("Door", V3D(0, 100, 0));
    // Every row needs the text BAD, since replacing it at a position that was not found would
    // throw. The other arguments are finite, so the refusal can be traced to that one number.
    const char* const calls[] = {
        "Physics.InsertTwister('Tw', BAD, 0, 0, 100)",
        "Physics.InsertTwister('Tw', 0, 0, 0, BAD)",
        "Physics.ImportScene(V3D(BAD, 0, 0), 0)",
        "Physics.ImportScene(V3D(0, 0, 0), 0, BAD)",
        "Physics.MovePhysicsScene('Door', V3D(BAD, 0, 0))",
        "Physics.RotatePhysicsScene('Door', V3D(0, BAD, 0))",
        "Physics.SetBreakable('Door', BAD, 10, 1)",
        "Physics.AddEntityWorldJoint('Door', V3D(0, 0, BAD))",
        "Physics.CheckSabreAgainstCloths(V3D(0, 0, 0), V3D(BAD, 0, 0), V3D(1, 0, 0))",
        "Game.AddScheduledFunc(BAD, 'never', 'print')",
        "Game.SetTime(BAD)",
        "Game.SetTimeSpeed(BAD)",
        "Game.SetTimeFade(1, BAD)",
        "Game.NormAng(BAD)",
        "Game.EqInterp(0, BAD, 1)",
        "Game.ParabIniVel(BAD, 100, 0)",
        "Game.ParabAngles(100, BAD, 0)",
        "Game.ObtainDirFromAng(0, BAD, 0)",
        "Game.GetMinCamDist(BAD, 0, 0)",
        "Game.CreateEntity('Ghost', 'Obj', V3D(BAD, 0, 0))",
        "Game.SetOnFloor('Door', BAD)",
        "Game.DoCharTurnOnEntity('Door', BAD)",
        "Game.GetArea(V3D(BAD, 0, 0))",
        "Game.SetDebrisSys('Door', 4, BAD)",
        "Game.DropDebris('Door', BAD)",
        "Game.SetDebrisValue(0, BAD, 0, 0)",
        "Game.SetGrid(BAD, 1, 1)",
        "Game.GetFloor(BAD)",
        "Game.TestLine(V3D(0, 0, 0), V3D(BAD, 0, 0), 'w')",
        "Game.TestSphere(V3D(0, 0, 0), BAD, 'w')",
        "Game.WorldLineTest(V3D(BAD, 0, 0), V3D(0, 0, 0), 'x')",
        "Game.WorldSphereCollisionTest(V3D(0, 0, 0), V3D(1, 0, 0), BAD)",
        "Game.SafeSlide(V3D(0, 0, 0), V3D(1, 0, 0), BAD)",
        "Game.SphereCall(V3D(0, 0, 0), BAD, 'w', 'print')",
        "Game.TriBoxCall(V3D(0, 0, 0), V3D(BAD, 0, 0), V3D(1, 1, 1), 'print')",
        "Game.LinePointDist(V3D(0, 0, 0), V3D(1, 0, 0), V3D(BAD, 0, 0))",
        "Game.GetAimEntity('Door', BAD, 0)",
        "Game.GetReticleFactor(V3D(0, 0, 1), BAD, 0)",
        "Input.Rumble(0, 1, 1, BAD)",
        "Act.SetCls('Speed', BAD)",
        "Act.SetAct('Time', BAD)",
    };
    // Taken before the calls, so the checks after the loop show that none of them scheduled a
    // function or changed the time speed.
    const int scheduled = GetWorldScheduledFuncs().GetCount();
    const float speed = float(m.Number("Game.GetTimeSpeed()"));
    // Lua evaluates these divisions in floating point, giving NaN, plus infinity and minus
    // infinity.
    for (const char* bad : {"0/0", "1/0", "-1/0"})
        for (const std::string call : calls) {
            std::string text = call;
            text.replace(text.find("BAD"), 3, bad);
            // Builds the expected log line from the call itself. In "Physics.InsertTwister(" the
            // dot is at 7 and the bracket at 21, so 13 letters from 8 on are the function name,
            // and the line reads 'Physics' InsertTwister: bad number.
            const size_t dot = call.find('.');
            const std::string line =
                "'" + call.substr(0, dot) + "' " + call.substr(dot + 1, call.find('(') - dot - 1) + ": bad number";
            // Several rows share a function and each runs three times, so the same line is already
            // in the log. Comparing with the count just before proves exactly one new line per
            // call.
            const int before = CountLogged(line);
            EXPECT_EQ(E(text), "") << text;
            EXPECT_EQ(CountLogged(line), before + 1) << text;
        }
    EXPECT_EQ(Pos(door), V3D(0, 100, 0));
    EXPECT_EQ(door->GetJointCount(), 0);
    EXPECT_EQ(world->FindEntity("Tw"), nullptr);
    EXPECT_EQ(world->FindEntity("Ghost"), nullptr);
    EXPECT_EQ(GetWorldScheduledFuncs().GetCount(), scheduled);
    EXPECT_EQ(float(m.Number("Game.GetTimeSpeed()")), speed);
    // finite numbers still pass
    EXPECT_EQ(E("Physics.MovePhysicsScene('Door', V3D(5, 0, 0))"), "1");
    // Guards against a check that refuses everything: a finite offset of 5 must still move the
    // door from x = 0 to x = 5.
    EXPECT_EQ(Pos(door), V3D(5, 100, 0));
}

TEST_F(LibPhysicsTest, ConstantsAndSurfaces) {
    EXPECT_EQ(E("Physics.PHYSICS_STEP_NORMAL, Physics.PHYSICS_STEP_HEAVY, Physics.PHYSICS_STEP_COWBOY, "
                "Physics.PHYSICS_STEP_KARVO"),
              "1,2,3,4");
    // Surface names match in any case, and numbers count from 0, so 3 is METAL and 2 is WOOD.
    EXPECT_EQ(E("tostring(Physics.GetSurface('wood'))"), "Game BaseType: Surface data 'WOOD'");
    EXPECT_EQ(E("tostring(Physics.GetSurface(3))"), "Game BaseType: Surface data 'METAL'");
    // unknown names and indices out of range give surface 0
    EXPECT_EQ(E("tostring(Physics.GetSurface('marble'))"), "Game BaseType: Surface data 'NONE'");
    // With 22 surfaces the last index is 21, so 22 is the first one past the end.
    EXPECT_EQ(E("tostring(Physics.GetSurface(22))"), "Game BaseType: Surface data 'NONE'");
    EXPECT_EQ(E("tostring(Physics.GetSurface(-1))"), "Game BaseType: Surface data 'NONE'");
    // the record is live: a value set from the script is the table's
    EXPECT_EQ(m.Run("Physics.GetSurface('WOOD').nSnd = 3"), "");
    // Read through the C++ table, not through Lua, so a script that had changed a mere copy would
    // fail here.
    EXPECT_EQ(GetSurfaceData(2)->soundCount, 3);
    // The script list counts from 1 while the table counts from 0: entry 3 of the list is surface
    // 2, WOOD.
    EXPECT_EQ(E("#Physics.GetSurfaceList(), Physics.GetSurfaceList()[1], Physics.GetSurfaceList()[3]"), "22,NONE,WOOD");
}

TEST_F(LibPhysicsTest, TwistersHaveTheirCirclesAndUniqueNames) {
    // The numbers after the name are x, z, lowest and highest height. The -50 therefore ends up in
    // z, and y stays 0.
    EXPECT_EQ(E("Physics.InsertTwister('Whirl', 100, -50, 10, 900)"), "1");
    // Fatal, because the next line reads the first element.
    ASSERT_EQ(scene->GetTwisters().size(), 1u);
    auto* t = static_cast<cTwister*>(scene->GetTwisters()[0]);
    EXPECT_EQ(world->FindEntity("Whirl"), t);
    EXPECT_EQ(Pos(t), V3D(100, 0, -50));
    EXPECT_FLOAT_EQ(t->YMin, 10.0f);
    EXPECT_FLOAT_EQ(t->YMax, 900.0f);
    // the influence circle lies outside the carrying one
    EXPECT_FLOAT_EQ(t->RadiusInf, 700.0f);
    EXPECT_FLOAT_EQ(t->RadiusRot, 200.0f);
    // A taken name is refused with 0 and a log line, and the scene keeps its single twister
    // instead of getting a second one that FindEntity could not tell apart.
    EXPECT_EQ(E("Physics.InsertTwister('Whirl', 0, 0, 0, 1)"), "0");
    EXPECT_TRUE(Logged("Physics.InsertTwister('Whirl'): the name is taken"));
    EXPECT_EQ(scene->GetTwisters().size(), 1u);
}

TEST_F(LibPhysicsTest, ImportedScenesAreBreakableOnlyWithALimit) {
    // The scene is built in memory and written out as a stream file, so the import runs through
    // the real file path. It holds two box actors, 100 apart in z, and one joint.
    NxuPhysicsCollection c;
    c.hasScene = true;
    for (int i = 0; i < 2; ++i) {
        NxuActor a;
        a.name = i ? "OF_Door_Wing_2" : "OF_Door_Frame_1";
        a.mass = 5;
        a.globalPose.id();
        a.globalPose.t = NxVec3(0, 0, 100.0f * i);
        NxuShape s;
        s.type = NX_SHAPE_BOX;
        s.localPose.id();
        s.dimensions = NxVec3(10, 10, 10);
        a.shapes.push_back(s);
        c.scene.actors.push_back(a);
    }
    NxuJoint j;
    // The joint names its actors by their index in the list: the wing, 1, is joined to the frame,
    // 0.
    j.actor[0] = 1, j.actor[1] = 0;
    c.scene.joints.push_back(j);
    WriteStream("Models/Door/Door.pxs", c);

    // A path that climbs out of the folder and a missing file are both refused with 0; neither may
    // count as a scene to import.
    EXPECT_EQ(E("Physics.SetSceneToImport('../Door.pxs')"), "0");
    EXPECT_EQ(E("Physics.SetSceneToImport('Models/Door/Missing.pxs')"), "0");
    ASSERT_EQ(E("Physics.SetSceneToImport('Models/Door/Door.pxs')"), "1");
    const std::string root = E("Physics.ImportScene(V3D(0, 0, 0), 7)");
    ASSERT_NE(root, "");
    // Collects bodies from the active and the inactive list, so the count does not depend on which
    // of the two an imported body is in.
    auto bodies = [&] {
        std::vector<cPxBodyPhysics*> out;
        for (cEntity* e = world->GetFirstEntity(); e; e = e->GetNextEntity())
            if (e->IsTypeHash(EntityType::PxBodyPhysics))
                out.push_back(static_cast<cPxBodyPhysics*>(e));
        for (cEntity* e = world->GetFirstInactiveEntity(); e; e = e->GetNextEntity())
            if (e->IsTypeHash(EntityType::PxBodyPhysics))
                out.push_back(static_cast<cPxBodyPhysics*>(e));
        return out;
    };
    // Puts two numbers per joint in the list, force and then torque. They start at -1, so a limit
    // that was not filled in would show up.
    auto limits = [](const std::vector<cPxBodyPhysics*>& list) {
        std::vector<float> out;
        for (cPxBodyPhysics* b : list)
            for (int i = 0; i < b->GetJointCount(); ++i) {
                float force = -1, torque = -1;
                b->GetJoint(i)->getBreakable(force, torque);
                out.push_back(force), out.push_back(torque);
            }
        return out;
    };
    std::vector<cPxBodyPhysics*> first = bodies();
    ASSERT_EQ(first.size(), 2u);
    const std::vector<float> unbroken = limits(first);
    // Two bodies share one joint, which gives one force and one torque. No limits were passed to
    // this import, so these are the values to compare with later.
    ASSERT_EQ(unbroken.size(), 2u);

    // The chosen scene stays selected after an import, so it can be placed again. This time the
    // force limit is 250 and the torque limit 0.
    const std::string second = E("Physics.ImportScene(V3D(500, 0, 0), 0, 250, 0)");
    ASSERT_NE(second, "");
    std::vector<cPxBodyPhysics*> all = bodies();
    ASSERT_EQ(all.size(), 4u);
    std::vector<cPxBodyPhysics*> added;
    // The new bodies are those not in the first list; going by pointer avoids relying on the order
    // of the world's lists.
    for (cPxBodyPhysics* b : all)
        if (std::find(first.begin(), first.end(), b) == first.end())
            added.push_back(b);
    // the torque left at 0 is no limit, not a joint that breaks at once
    EXPECT_EQ(limits(added), (std::vector<float>{250, NX_MAX_F32}));
    // Limits given to the second copy must not reach the joints of the first one.
    EXPECT_EQ(limits(first), unbroken);

    // the scene ends: nothing left to import
    EXPECT_EQ(E("Physics.EndScene('ignored', 1)"), "");
    // Once the scene has ended, an import returns nothing, and the next check finds the same four
    // bodies, so none was made.
    EXPECT_EQ(E("Physics.ImportScene(V3D(0, 0, 0), 0)"), "");
    EXPECT_EQ(bodies().size(), 4u);
}

// A joint cycle: A's first partner is B, B's is C, C's is A; D hangs on A.
TEST_F(LibPhysicsTest, TheSceneWalkVisitsEachBodyOnceOverAJointCycle) {
    cPxBodyBox* a = Box("A", V3D(0, 100, 0));
    cPxBodyBox* b = Box("B", V3D(0, 200, 0));
    cPxBodyBox* c = Box("C", V3D(0, 300, 0));
    cPxBodyBox* d = Box("D", V3D(0, 400, 0));
    cPxBodyBox* apart = Box("Apart", V3D(0, 500, 0));
    // Each of the four bodies owns exactly one joint, and three of them close the ring, so a walk
    // that did not remember visited bodies would never end. "Apart" has no joint and serves as the
    // control.
    Join(a, b), Join(b, c), Join(c, a), Join(d, a);

    std::vector<std::string> order;
    ForEachSceneBody(
        "B",
        [](cPxBodyPhysics* body, void* data) {
            // The lambda captures nothing, so the list it fills has to come in through the data
            // pointer.
            static_cast<std::vector<std::string>*>(data)->push_back(body->GetName());
        },
        &order);
    // below B: C, then A, whose partner B is taken; then B. D hangs on A,
    // which lies below B, so it is not in B's scene.
    EXPECT_EQ(order, (std::vector<std::string>{"C", "A", "B"}));

    EXPECT_EQ(E("Physics.MovePhysicsScene('A', V3D(10, 0, 0))"), "1");
    // Starting from A the scene takes in D too, which the walk from B left out, because D hangs
    // directly on A. Each must move by 10 once, even though the ring leads to it again.
    for (cPxBodyBox* body : {a, b, c, d})
        EXPECT_EQ(Pos(body).x, 10.0f) << body->GetName();
    EXPECT_EQ(Pos(apart).x, 0.0f);

    // the breakable setter without the whole-scene flag takes the body alone
    EXPECT_EQ(E("Physics.SetBreakable('A', 40, 50, 0)"), "1");
    float force = 0, torque = 0;
    // The last argument is 0, so A's own joint gets the limits while D's, which is attached to A,
    // does not.
    a->GetJoint(0)->getBreakable(force, torque);
    EXPECT_EQ(force, 40.0f);
    d->GetJoint(0)->getBreakable(force, torque);
    EXPECT_NE(force, 40.0f);
    EXPECT_EQ(E("Physics.SetBreakable('A', 40, 50, 1)"), "1");
    // With the flag at 1 the same call reaches the joints owned by the other three bodies; A's
    // already holds 40 and 50 from the call above.
    for (cPxBodyBox* body : {b, c, d}) {
        body->GetJoint(0)->getBreakable(force, torque);
        EXPECT_EQ(force, 40.0f) << body->GetName();
        EXPECT_EQ(torque, 50.0f) << body->GetName();
    }

    // Deletion is queued, not carried out at once, so the pointers can still be read in the loop
    // below.
    EXPECT_EQ(E("Physics.DeletePhysicsScene('A')"), "1");
    for (cPxBodyBox* body : {a, b, c, d})
        EXPECT_TRUE(body->IsQueuedForDeletion()) << body->GetName();
    EXPECT_FALSE(apart->IsQueuedForDeletion());
}

TEST_F(LibPhysicsTest, RotationTurnsTheSceneAboutItsBoundsCentre) {
    // The boxes are equal in size and 100 apart in x, so the centre of their bounds is halfway, at
    // (50, 100, 0).
    cPxBodyBox* a = Box("A", V3D(0, 100, 0));
    cPxBodyBox* b = Box("B", V3D(100, 100, 0));
    Join(b, a);
    // no turn: nothing moves, and the centre comes back
    EXPECT_EQ(E("Physics.RotatePhysicsScene('A', V3D(0, 0, 0))"), "50.000000, 100.000000, 0.000000, 0.000000");
    EXPECT_EQ(Pos(a), V3D(0, 100, 0));
    EXPECT_EQ(Pos(b), V3D(100, 100, 0));

    EXPECT_EQ(E("Physics.RotatePhysicsScene('B', V3D(0, 90, 0))"), "50.000000, 100.000000, 0.000000, 0.000000");
    // A starts 50 to the left of the centre and B 50 to the right. After a quarter turn about y
    // both have x = 50 and lie 50 away on opposite sides in z. The sign is not fixed here, so fabs
    // is used.
    const V3D pa = Pos(a), pb = Pos(b);
    EXPECT_NEAR(pa.x, 50, 1e-3);
    EXPECT_NEAR(pb.x, 50, 1e-3);
    EXPECT_NEAR(pa.y, 100, 1e-3);
    EXPECT_NEAR(std::fabs(pa.z), 50, 1e-3);
    EXPECT_NEAR(pa.z, -pb.z, 1e-3);
    // The script gives degrees and the logic angles are in radians, so 90 becomes pi / 2; both
    // bodies must have turned the same way.
    EXPECT_NEAR(std::fabs(a->GetLogicAngles().y), float(M_PI / 2), 1e-3);
    EXPECT_NEAR(a->GetLogicAngles().y, b->GetLogicAngles().y, 1e-4);
    // a second quarter turn adds to the body's own turn
    E("Physics.RotatePhysicsScene('A', V3D(0, 90, 0))");
    // Two quarter turns make a half turn: A goes from x = 0 through 50 to 100 and its angle adds
    // up to pi. The position tolerance is wider, as rounding from both turns adds up.
    EXPECT_NEAR(Pos(a).x, 100, 1e-2);
    EXPECT_NEAR(std::fabs(a->GetLogicAngles().y), float(M_PI), 1e-3);
}

TEST_F(LibPhysicsTest, AMovedBodyLetsGoOfItsWorldJointAndGetsItBack) {
    // The body is held 20 below its anchor, so the checks can tell the anchor's height from the
    // body's.
    cPxBodyBox* held = Box("Held", V3D(0, 500, 0));
    EXPECT_EQ(E("Physics.AddEntityWorldJoint('Held', V3D(0, 520, 0))"), "1");
    ASSERT_EQ(held->GetJointCount(), 1);
    EXPECT_EQ(E("Physics.MovePhysicsScene('Held', V3D(100, 0, 0))"), "1");
    // The move has to drop the world joint, since an anchor left at the old place would hold the
    // body back.
    EXPECT_EQ(held->GetJointCount(), 0);
    EXPECT_EQ(Pos(held), V3D(100, 500, 0));
    EXPECT_EQ(E("Physics.RestoreEntityWorldJoint('Held')"), "1");
    ASSERT_EQ(held->GetJointCount(), 1);
    // The restored joint has moved with the body: the anchor was at x = 0 and is now at 100, while
    // its height of 520 is unchanged.
    EXPECT_NEAR(held->GetJointAnchor(0).x, 100.0f, 0.1f);
    EXPECT_NEAR(held->GetJointAnchor(0).y, 520.0f, 0.1f);
    EXPECT_EQ(E("Physics.DelLastEntityWorldJoint('Held')"), "1");
    EXPECT_EQ(held->GetJointCount(), 0);
}

TEST_F(LibPhysicsTest, ElementsPiecesAttachmentAndTheLastHitBody) {
    std::vector<sRegisteredModelNode> nodes;
    // Just two of these nodes count as elements, those starting with "DC_Piece_" or "DC_Element_",
    // and the list drops that prefix. "DC_PieceX" and "DC_Root" are near misses that must stay
    // out.
    for (const char* n : {"Root", "DC_Piece_Door", "DC_Element_Hinge", "DC_PieceX", "DC_Root"})
        nodes.push_back({n, M4D()});
    // Index 2 is the hinge, counting from 0, the node the chest is attached to further down.
    nodes[2].matrix.SetTranslation(V3D(30, 40, 50));
    RegisterMemoryModel("Models/Gate.m3d", nodes);
    auto* gate = static_cast<cObjEntity*>(world->CreateEntity("Gate", 0, 0, 0, EntityType::Obj));
    gate->LoadModel("Models/Gate.m3d", 1, 1, 1, 1, 0);
    EXPECT_EQ(E("#Physics.GetModelElementList('Gate'), Physics.GetModelElementList('Gate')[1], "
                "Physics.GetModelElementList('Gate')[2]"),
              "2,Door,Hinge");

    cPxBodyBox* chest = Box("Chest", V3D(0, 0, 0));
    // A body without pieces gives no value, not an empty table, so a script must test for nil
    // before it walks the list.
    EXPECT_EQ(E("Physics.GetCrashableEntities('Chest')"), "");
    chest->LinkPiece(Box("Lid", V3D(0, 0, 0)));
    chest->LinkPiece(Box("Lock", V3D(0, 0, 0)));
    // The lid was linked first and the lock second, yet the lock is listed first: the newest piece
    // leads.
    EXPECT_EQ(E("table.concat(Physics.GetCrashableEntities('Chest'), ' ')"), "Lock Lid");

    EXPECT_EQ(E("Physics.AttachEntityToModelNode('Chest', 'Gate', 'DC_Element_Hinge')"), "1");
    EXPECT_EQ(chest->GetAttachNodeIndex(), 2);
    // An attached body is kinematic, so the simulation no longer moves it by gravity or contacts
    // and it can be placed with the node.
    EXPECT_TRUE(chest->IsKinematic());

    EXPECT_EQ(E("Physics.GetGeomLastWeapInfoBody()"), "");
    world->SetLastWeaponHit(V3D(1, 2, 3), V3D(0, 1, 0));
    // The hit position and the hit body are set separately; the library reads the body through
    // this reference, and ClearLastWeaponHit() below must empty it again.
    chest->AttachRef(&world->GetLastHitBody());
    EXPECT_EQ(E("Physics.GetGeomLastWeapInfoBody().Name"), "Chest");
    world->ClearLastWeaponHit();
    EXPECT_EQ(E("Physics.GetGeomLastWeapInfoBody()"), "");
}

TEST_F(LibPhysicsTest, IgnoredPairsAndDebugGroups) {
    cPxBodyBox* a = Box("A", V3D(0, 0, 0));
    cPxBodyBox* b = Box("B", V3D(0, 50, 0));
    NxScene* nx = scene->GetScene();
    // The flag is tested before the call as well, so the test shows that the script set it. The
    // mask leaves the other pair flags out of the check.
    EXPECT_EQ(nx->getActorPairFlags(*a->GetActor(), *b->GetActor()) & NX_IGNORE_PAIR, 0u);
    EXPECT_EQ(E("Physics.IgnorePairCollision('A', 'B')"), "");
    EXPECT_NE(nx->getActorPairFlags(*a->GetActor(), *b->GetActor()) & NX_IGNORE_PAIR, 0u);

    auto* spy = new DebugSpy("Spy");
    struct Case {
        const char* call;
        std::vector<int> groups;
        bool shown;
    };
    // Just the value 1 shows a group; 0 and 2 both hide. ShowAll and HideAll ignore their
    // argument, so they are given the opposite one. The AI calls cover several groups, and the
    // listed order is the expected order of the calls.
    const Case cases[] = {
        {"Physics.ConsolePhysXShowGeneric(1)", {1}, true},
        {"Physics.ConsolePhysXShowLogic(1)", {3}, true},
        {"Physics.ConsolePhysXShowChar(0)", {4}, false},
        {"Physics.ConsolePhysXShowWall(1)", {5}, true},
        {"Physics.ConsolePhysXShowPlayer(2)", {9}, false},
        {"Physics.ConsolePhysXShowDynElem(1)", {10}, true},
        {"Physics.ConsolePhysXShowAI2D(1)", {3, 1, 4, 5, 7, 6, 10}, true},
        {"Physics.ConsolePhysXShowAI3D(0)", {1, 3, 8, 6, 10}, false},
        {"Physics.ShowAllPhysXDebug(0)", {7, 8, 6, 1, 3, 4, 5, 9, 10, 2}, true},
        {"Physics.HideAllPhysXDebug(1)", {7, 8, 6, 1, 3, 4, 5, 9, 10, 2}, false},
    };
    for (const Case& c : cases) {
        // Emptied for each row, or the calls of earlier rows would still be in the list.
        spy->shown.clear();
        EXPECT_EQ(E(c.call), "") << c.call;
        std::vector<std::pair<int, bool>> expected;
        for (int g : c.groups)
            expected.emplace_back(g, c.shown);
        EXPECT_EQ(spy->shown, expected) << c.call;
        // The library's own flag and the console variable both follow the latest call, also when
        // it concerned a single group.
        EXPECT_EQ(PhysicsLibDebugVisible(), c.shown) << c.call;
        cGvar* info = FindGvar("ConsolePhysXInfo");
        ASSERT_NE(info, nullptr);
        // The cast below is not checked at run time, so the type has to be confirmed first, and a
        // mismatch must stop the test.
        ASSERT_EQ(info->GetType(), GVAR_TYPE_INT);
        EXPECT_EQ(static_cast<cIGvar*>(info)->GetValue(), c.shown ? 1 : 0) << c.call;
    }
}

TEST_F(LibPhysicsTest, TheSabreTearsAndPushesTearableClothsItReaches) {
    // The sheets are 40 wide and 400 apart in x, so a swing at one cannot reach the other.
    cPxCloth* torn = Sheet("Torn", V3D(0, 100, 0));
    cPxCloth* whole = Sheet("Whole", V3D(400, 100, 0));
    ASSERT_TRUE(torn && torn->GetCloth() && whole && whole->GetCloth());
    // a sheet is made without the tearable flag
    int on = 1;
    // The last argument true makes this a write of the value in on, so just the first sheet
    // becomes tearable.
    ASSERT_TRUE(torn->AccessInt("EnableTearing", &on, true));
    EXPECT_EQ(E("Physics.CheckSabreAgainstCloths('a', V3D(0, 0, 0), V3D(0, 0, 0))").rfind("ERR:", 0), 0u);

    // a swing in front of each sheet, the rays from behind the blade through it
    auto swing = [&](cPxCloth* cloth, float reach) {
        // The swing is placed from the cloth's own bounding sphere: the first point lies 100 in
        // front of the centre, the two others 5 in front and 15 to either side. The reach lifts
        // these two, so 0 aims at the middle and 500 passes far above.
        V3D c;
        float radius = 0;
        cloth->GetBoundingSphere(&c, &radius);
        char call[256];
        std::snprintf(call, sizeof call,
                      "Physics.CheckSabreAgainstCloths(V3D(%g, %g, %g), V3D(%g, %g, %g), V3D(%g, %g, %g))", c.x, c.y,
                      c.z - 100, c.x - 15, c.y + reach, c.z - 5, c.x + 15, c.y + reach, c.z - 5);
        return E(call);
    };
    // far above the sheet: the spheres do not meet
    EXPECT_EQ(swing(torn, 500), "1");
    // The function answers 1 for a miss too, so the effect is read from the cloth: still the 5 x 5
    // = 25 particles it was made with, all at rest.
    EXPECT_EQ(torn->GetCloth()->getNumberOfParticles(), 25u);
    EXPECT_EQ(Speed(torn), 0.0f);

    EXPECT_EQ(swing(torn, 0), "1");
    // A tear splits vertices so that the parts can separate, which shows as more than 25
    // particles; the push shows as speed.
    EXPECT_GT(torn->GetCloth()->getNumberOfParticles(), 25u);
    EXPECT_GT(Speed(torn), 0.0f);
    // a cloth that cannot tear is left alone
    EXPECT_EQ(swing(whole, 0), "1");
    EXPECT_EQ(whole->GetCloth()->getNumberOfParticles(), 25u);
    EXPECT_EQ(Speed(whole), 0.0f);
}

TEST_F(LibPhysicsTest, ClothStatesStayInsideTheDataRoot) {
    cPxCloth* cloth = Sheet("Sheet", V3D(0, 100, 0));
    ASSERT_TRUE(cloth && cloth->GetCloth());
    ::mkdir("States", 0755);
    // The sheet was created as "Sheet" but is found as "Sheet_", so scripts must use the longer
    // name.
    EXPECT_EQ(E("Physics.SaveClothState('Sheet_', 'States/sheet.cst')"), "1");
    struct stat info {};
    ASSERT_EQ(::stat("States/sheet.cst", &info), 0);
    // The file takes 4 bytes plus 24 for each of the 25 vertices, 604 in all.
    EXPECT_EQ(info.st_size, 4 + 25 * 24);
    EXPECT_EQ(E("Physics.LoadClothState('Sheet_', 'States/sheet.cst')"), "1");
    // game files the refused saves aim at keep their bytes
    WriteFile("States/Preload.lua", "-- script\n");
    WriteFile("States/Map3D.m3d", "[M3D,BIN,ETIQ:NO]");
    struct Case {
        // A string rather than a pointer, because the row with the over-long name is put together
        // at run time and must own its text.
        std::string call;
        const char* result;
    };
    // 0 means that the file name was refused or the file could not be read; 1 is also the answer
    // when the name is no cloth, so the files themselves are checked after the loop.
    const Case cases[] = {
        {"Physics.SaveClothState('Sheet_', '../outside.cst')", "0"},
        {"Physics.LoadClothState('Sheet_', '../States/sheet.cst')", "0"},
        {"Physics.LoadClothState('Sheet_', 'States/missing.cst')", "0"},
        // a state never lands on a file of another kind, nor under an over-long name
        {"Physics.SaveClothState('Sheet_', 'States/Preload.lua')", "0"},
        {"Physics.SaveClothState('Sheet_', 'States/Map3D.m3d')", "0"},
        {"Physics.SaveClothState('Sheet_', 'States/sheet')", "0"},
        {"Physics.SaveClothState('Sheet_', 'States/" + std::string(300, 'a') + ".cst')", "0"},
        {"Physics.LoadClothState('Sheet_', 'States/Preload.lua')", "0"},
        // not a cloth, or no entity: nothing happens, as for every named entity
        {"Physics.SaveClothState('Nobody', 'States/nobody.cst')", "1"},
        {"Physics.SaveClothState('Tw', 'States/tw.cst')", "1"},
        {"Physics.LoadClothState('Tw', 'States/sheet.cst')", "1"},
    };
    // Made before the rows run, so that "Tw" is a real entity of the wrong kind, while "Nobody"
    // stands for no entity at all.
    ASSERT_EQ(E("Physics.InsertTwister('Tw', 0, 0, 0, 100)"), "1");
    for (const Case& c : cases)
        EXPECT_EQ(E(c.call.c_str()), c.result) << c.call;
    // A refused save must not even open its target for writing, since that alone would empty the
    // file.
    EXPECT_EQ(ReadFile("States/Preload.lua"), "-- script\n");
    EXPECT_EQ(ReadFile("States/Map3D.m3d"), "[M3D,BIN,ETIQ:NO]");
    // stat fails when there is no such file, so a value other than 0 proves that the refused or
    // ignored saves left nothing behind.
    EXPECT_NE(::stat("States/sheet", &info), 0);
    EXPECT_NE(::stat("../outside.cst", &info), 0);
    EXPECT_NE(::stat("States/nobody.cst", &info), 0);
    EXPECT_NE(::stat("States/tw.cst", &info), 0);
    // Leaving out the file name is a script error, unlike a bad file name, which just answers 0.
    EXPECT_EQ(E("Physics.SaveClothState('Sheet_')").rfind("ERR:", 0), 0u);
}

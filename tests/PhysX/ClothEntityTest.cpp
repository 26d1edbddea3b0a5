// The cloth entity: its set-up from a model and a cooked mesh (placement on
// "DC_Dummy_Tela", the render mesh from ".tc", the 16-bit limit), the flag
// members, sleep and its clamping, the ray cast and tearing, the script
// method, turning, the state files and the scene manager's cloth work.
#include "PhysicsLevelKit.h"

#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/Objeto3D.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Script/ScriptHooks.h"
#include "PhysX/ClothEntity.h"
#include "PhysX/ClothFiles.h"
#include "PhysX/RagdollContainer.h"
#include "PhysX/RigidBody.h"
#include "World/World.h"

#include <cmath>
#include <fstream>
#include <string>

namespace {

// What the model handle was given for its cloth mesh.
struct sSeenCloth : IObjeto3D {
    // Records what the create hook received. The coordinates are copied, two floats per vertex, so
    // they can be compared after the caller's array is gone.
    uint32_t factor, vertices, indices;
    std::vector<float> uvs;
    uint32_t updates = 0, lastCount = 0;
    sSeenCloth(uint32_t f, uint32_t v, uint32_t i, const float* uv)
        : IObjeto3D(OBJ3D_NONE), factor(f), vertices(v), indices(i), uvs(uv, uv + 2 * v) {}
    void Update(CNodoR*) override {}
    void Render(CNodoR*) override {}
    void RestoreDeviceObjects() override {}
    void InvalidateDeviceObjects() override {}
};
// The mesh the create hook made last. It stays null when no render mesh was asked for, and tests
// rely on that to detect a refusal.
sSeenCloth* g_seen = nullptr;

// A square grid of n x n vertices 10 apart in the model's file axes
// (Z up): upright, facing -Y, vertex r * n + c at column c of row r.
NxuClothMesh Sheet(int n) {
    NxuClothMesh m;
    m.name = "Sheet";
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            m.points.push_back(NxVec3(10.0f * float(c), 0.0f, -10.0f * float(r)));
    for (int r = 0; r + 1 < n; ++r)
        for (int c = 0; c + 1 < n; ++c) {
            // a and b are neighbours in row r, d and e lie below them in the next row. With n = 5
            // the first cell gives 0, 1, 6 and 0, 6, 5; the 16 cells give 96 indices.
            const NxU32 a = NxU32(r * n + c), b = a + 1, d = a + NxU32(n), e = d + 1;
            m.triangles.insert(m.triangles.end(), {a, b, e, a, e, d});
        }
    return m;
}

std::vector<float> SheetCoords(int n) {
    std::vector<float> uvs;
    // u follows the column and v the row, both from 0 to 1. n has to be at least 2, or the
    // division by n - 1 fails.
    for (int i = 0; i < n * n; ++i) {
        uvs.push_back(float(i % n) / float(n - 1));
        uvs.push_back(float(i / n) / float(n - 1));
    }
    return uvs;
}

std::vector<NxVec3> Positions(NxCloth* cloth) {
    std::vector<NxVec3> p(cloth->getNumberOfParticles());
    // The stride of 12 bytes is three packed floats, the size of one NxVec3.
    cloth->getPositions(p.data(), 12);
    return p;
}

class ClothEntity : public PhysicsLevel {
protected:
    void SetUp() override {
        PhysicsLevel::SetUp();
        // Services and entity classes are set up before the world is created further down, so that
        // the world and its entities find them.
        WorldServices() = sWorldServices{};
        InstallPhysicsWorldServices();
        RegisterRigidBodyClasses();
        RegisterClothClass();
        g_seen = nullptr;
        // These hooks take the place of the renderer, so the tests can watch what the cloth hands
        // over without a graphics device.
        ModelClothHooks& h = GetModelClothHooks();
        h.create = [](uint32_t factor, uint32_t vertices, uint32_t indices, const V3D*, const uint16_t*,
                      const float* uvs, CMaterial*) -> IObjeto3D* {
            g_seen = new sSeenCloth(factor, vertices, indices, uvs);
            return g_seen;
        };
        // Reporting ready at once lets the first update through to the mesh.
        h.isReady = [](IObjeto3D*) { return true; };
        h.update = [](IObjeto3D* o, uint32_t count, const float*, const uint32_t*) {
            auto* seen = static_cast<sSeenCloth*>(o);
            ++seen->updates;
            seen->lastCount = count;
        };
        world = new cWorld;
        SetWorld(world);
        manager = world->GetPhysicsScene();
        ASSERT_NE(manager, nullptr);
        manager->SetImportFolder("Models/Banner");
        // The dummy node sits 30 up in the model, and the coordinate file holds 25 pairs, the
        // right number for the default 5 x 5 sheet.
        WriteModel("Models/Banner/Sheet0.m3d", 30);
        WriteText("Models/Banner/Sheet0.tc", WriteClothTexCoords(SheetCoords(5)));
    }
    void TearDown() override {
        // The world goes first, along with the entities whose handles use the models; the models
        // are released after it.
        delete world;
        SetWorld(nullptr);
        WorldServices() = sWorldServices{};
        // The loop asks for the first model again each time, so it ends because every call takes
        // that model off the list.
        while (CModelo* m = FirstManagedModel())
            RemoveFromModelList(m);
        ReleaseAllModels(true);
        GetModelClothHooks() = ModelClothHooks();
        // Tests change this variable, and it outlives the fixture. The first test counts on the
        // value 2.
        SetIntGvar("TearableClothMemoryFactor", 2);
        PhysicsLevel::TearDown();
    }
    static void WriteModel(const std::string& path, float dummyHeight) {
        MakeFolders(path);
        ASSERT_TRUE(m3dw::WriteFile(m3dw::BannerModel(dummyHeight), m3dw::Options(), path));
    }
    static void SetIntGvar(const char* name, int value) {
        cGvar* g = FindGvar(name);
        ASSERT_NE(g, nullptr);
        // The cast doesn't check the type, so the name must belong to an integer variable.
        ASSERT_TRUE(static_cast<cIGvar*>(g)->SetValue(value));
    }
    // The sheet made through the scene manager at the position.
    cPxCloth* Make(const V3D& at, int n = 5, const char* name = "Sheet0") {
        NxuClothMesh desc = Sheet(n);
        // A sheet of other than 25 vertices doesn't match the coordinate file written in SetUp. A
        // refused cloth comes back as null, which the cast keeps.
        cEntity* e = manager->CreateCloth(name, desc, at, 0.0f);
        return static_cast<cPxCloth*>(e);
    }
    void Simulate(int steps) {
        // Every step is fetched before the next one begins, so positions read after this call are
        // finished ones.
        for (int i = 0; i < steps; ++i) {
            manager->Simulate(1.0f / 60.0f);
            manager->FetchSimulation();
        }
    }
    cWorld* world = nullptr;
    cPhysicsScene* manager = nullptr;
};

TEST_F(ClothEntity, ThePlacementPutsTheDummyNodeOnTheEntityAndTheModelGetsItsClothMesh) {
    cPxCloth* cloth = Make(V3D(0, 100, 0));
    ASSERT_NE(cloth, nullptr);
    EXPECT_STREQ(cloth->GetName(), "Sheet0_");
    ASSERT_NE(cloth->GetCloth(), nullptr);
    V3D at;
    cloth->GetPosition(&at);
    // The node is 30 above the model's origin and has to land on the requested height 100, so the
    // origin goes to 100 - 30 = 70.
    EXPECT_NEAR(at.y, 70.0f, 1e-3f);
    const V3D model = cloth->GetModelHandle()->GetPosition();
    EXPECT_NEAR(model.x, 0.0f, 1e-3f);
    EXPECT_NEAR(model.y, 70.0f, 1e-3f);
    EXPECT_NEAR(model.z, 0.0f, 1e-3f);
    ASSERT_EQ(manager->GetCloths().size(), 1u);
    EXPECT_EQ(manager->GetCloths()[0], cloth);
    EXPECT_GT(cloth->GetTouchRadius(), 0.0f);

    ASSERT_NE(g_seen, nullptr);
    EXPECT_EQ(g_seen->factor, 2u);
    // 5 x 5 vertices, and 4 x 4 cells of two triangles with three corners each: 96 indices.
    EXPECT_EQ(g_seen->vertices, 25u);
    EXPECT_EQ(g_seen->indices, 96u);
    EXPECT_EQ(g_seen->uvs, SheetCoords(5));
    // Twice the 25 vertices, which leaves room for those that tearing adds.
    EXPECT_EQ(cloth->GetHolder().positions.size(), 50u) << "vertex buffers of the memory factor";

    // each update hands the received mesh over and follows its centre
    Simulate(1);
    cloth->Update();
    EXPECT_EQ(g_seen->updates, 1u);
    EXPECT_EQ(g_seen->lastCount, 25u);
    cloth->GetPosition(&at);
    EXPECT_NEAR(at.x, 0.0f, 1.0f);

    // without the node the cloth hangs at the entity's position
    m3dw::Scene bare = m3dw::BannerModel(30);
    // The dummy node is the last object of the banner scene, so removing that one leaves the model
    // without it.
    bare.objects.pop_back();
    ASSERT_TRUE(m3dw::WriteFile(bare, m3dw::Options(), "Models/Banner/Loose0.m3d"));
    WriteText("Models/Banner/Loose0.tc", WriteClothTexCoords(SheetCoords(5)));
    cPxCloth* loose = Make(V3D(0, 100, 0), 5, "Loose0");
    ASSERT_NE(loose, nullptr);
    loose->GetPosition(&at);
    // With no node there is no offset of 30 to subtract, unlike the 70 above.
    EXPECT_NEAR(at.y, 100.0f, 1e-3f);
    EXPECT_TRUE(Logged("La tela no tiene un nodo 'DC_Dummy_Tela'. Se asume que está suelta."));
}

TEST_F(ClothEntity, ABadTexCoordFileLeavesTheClothWithoutItsRenderMesh) {
    struct Case {
        const char* what;
        // A vertex takes 8 bytes, two floats, so the sheet needs 200. The cases give 192, one
        // vertex too few, and 204, which is enough but ends inside a pair.
        int bytes; // -1: no file
    } cases[] = {{"missing", -1}, {"short", 8 * 24}, {"not a multiple of 8", 8 * 25 + 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the good file from SetUp or that of the previous case, so the first case really
        // has none.
        std::remove("Models/Banner/Sheet0.tc");
        if (c.bytes >= 0) {
            // The 6 x 6 coordinates make 288 bytes, enough to cut 204 from; the 5 x 5 ones would
            // end at 200.
            std::string tc = WriteClothTexCoords(SheetCoords(6));
            WriteText("Models/Banner/Sheet0.tc", tc.substr(0, size_t(c.bytes)));
        }
        g_seen = nullptr;
        m_log.clear();
        cPxCloth* cloth = Make(V3D(0, 100, 0));
        ASSERT_NE(cloth, nullptr);
        EXPECT_NE(cloth->GetCloth(), nullptr) << "the cloth still simulates";
        EXPECT_EQ(g_seen, nullptr);
        EXPECT_TRUE(Logged("the cloth has no render mesh"));
        // Passes by returning: the update must cope with a cloth that simulates but has no mesh.
        cloth->Update(); // no render mesh to hand anything to
        // the next case loads the model afresh
        world->ClearAll();
        while (CModelo* m = FirstManagedModel())
            RemoveFromModelList(m);
        ReleaseAllModels(true);
    }
}

TEST_F(ClothEntity, TheMemoryFactorKeepsTheBuffersWithinSixteenBitIndices) {
    // 25 vertices: 2621 x 25 = 65525 fits, 2622 x 25 = 65550 does not; below 1 counts as 1
    struct Case {
        int factor;
        size_t buffer; // 0: refused
    } cases[] = {{2621, 65525}, {2622, 0}, {0, 25}, {-3, 25}};
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        // The factor is read when a cloth is made, so it has to be set before Make.
        SetIntGvar("TearableClothMemoryFactor", c.factor);
        m_log.clear();
        cPxCloth* cloth = Make(V3D(0, 100, 0));
        if (c.buffer == 0) {
            EXPECT_EQ(cloth, nullptr);
            EXPECT_TRUE(Logged("refused"));
            continue;
        }
        ASSERT_NE(cloth, nullptr);
        // Counts the accepted cloths, which all stay in the world until the end. Three of the four
        // cases are accepted.
        ++made;
        EXPECT_EQ(cloth->GetHolder().positions.size(), c.buffer);
        // The parent indices need one entry per buffer vertex, so they grow with the same factor.
        EXPECT_EQ(cloth->GetHolder().parentIndices.size(), c.buffer);
    }
    EXPECT_EQ(int(manager->GetCloths().size()), made) << "a refused cloth is not listed";
}

TEST_F(ClothEntity, FlagMembersReadAsFlagValuesAndDensityOnlyReads) {
    cPxCloth* cloth = Make(V3D(0, 100, 0));
    ASSERT_NE(cloth, nullptr);
    int v = -1;
    // The last argument picks the direction: false reads the member into the variable, true writes
    // the variable to the member.
    ASSERT_TRUE(cloth->AccessInt("EnableTearing", &v, false));
    EXPECT_EQ(v, 0) << "the creation flags replace the tearable flag";
    struct Case {
        const char* member;
        // A member is written as 1 but reads back as its flag's bit, so a caller should test for
        // non-zero and not compare with 1.
        int on;
    } cases[] = {{"EnableTearing", 4096}, {"EnableCollisionTwoWay", 512}};
    for (const Case& c : cases) {
        int one = 1, zero = 0;
        ASSERT_TRUE(cloth->AccessInt(c.member, &one, true));
        ASSERT_TRUE(cloth->AccessInt(c.member, &v, false));
        EXPECT_EQ(v, c.on) << c.member;
        // Turning one member on has to set its own bit and leave the rest of the flag word alone,
        // gravity included.
        EXPECT_NE(cloth->GetCloth()->getFlags() & NX_CLF_GRAVITY, 0u) << "the other flags are kept";
        ASSERT_TRUE(cloth->AccessInt(c.member, &zero, true));
        ASSERT_TRUE(cloth->AccessInt(c.member, &v, false));
        EXPECT_EQ(v, 0) << c.member;
    }
    double d = 0;
    ASSERT_TRUE(cloth->AccessFloat("Density", &d, false));
    EXPECT_FLOAT_EQ(float(d), 1.0f);
    d = 7;
    // What the write returns is left open; the test asks just that the cloth's density stays at 1.
    cloth->AccessFloat("Density", &d, true);
    EXPECT_FLOAT_EQ(cloth->GetCloth()->getDensity(), 1.0f);
    d = 2.5;
    ASSERT_TRUE(cloth->AccessFloat("TearFactor", &d, true));
    EXPECT_FLOAT_EQ(cloth->GetCloth()->getTearFactor(), 2.5f);
    EXPECT_FALSE(cloth->AccessInt("", &v, false));

    // an entity without a cloth refuses the cloth's members and does nothing
    cEntity* e = world->CreateEntity("Bare", 0, 0, 0, EntityType::PxCloth);
    // The unchecked cast holds because the entity was created with the cloth type, though without
    // a mesh.
    auto* bare = static_cast<cPxCloth*>(e);
    EXPECT_FALSE(bare->AccessInt("EnableTearing", &v, false));
    EXPECT_FALSE(bare->AccessFloat("Friction", &d, false));
    NxU32 vertex = 0;
    EXPECT_FALSE(bare->RayCast(V3D(0, 0, 0), V3D(0, 0, 1), &vertex, true, nullptr));
    // These three calls pass by returning, since there is no cloth behind them to act on.
    bare->ForceSleep();
    bare->UpdatePhysics(20.0f);
    bare->Update();
    EXPECT_FALSE(bare->SaveState("State/bare.cst"));
}

TEST_F(ClothEntity, EnableZeroClampsATearableClothIntoTheLevelBeforeItSleeps) {
    // level box (-100, 0, -200) .. (300, 50, 200); the floor is 500 below it
    for (bool tearable : {true, false}) {
        SCOPED_TRACE(tearable);
        cPxCloth* cloth = Make(V3D(0, 20, 0));
        ASSERT_NE(cloth, nullptr);
        int flag = tearable;
        ASSERT_TRUE(cloth->AccessInt("EnableTearing", &flag, true));
        std::vector<NxVec3> p = Positions(cloth->GetCloth());
        // Three vertices are thrown out on different sides: beyond the low x, beyond the high x
        // and z, and below the floor and beyond the low z.
        p[0] = NxVec3(-1000, 20, 0);
        p[1] = NxVec3(1000, 20, 900);
        p[2] = NxVec3(0, -900, -900);
        cloth->GetCloth()->setPositions(p.data(), 12);
        int zero = 0;
        // The clamping has to come before the sleep, and both are done by the time this returns,
        // so no simulation step is needed to see them.
        ASSERT_TRUE(cloth->AccessInt("Enable", &zero, true));
        EXPECT_TRUE(cloth->IsSleeping());
        const std::vector<NxVec3> after = Positions(cloth->GetCloth());
        if (tearable) {
            // The limits are the level box widened by 100 at the sides: -100 - 100 = -200 and 300
            // + 100 = 400 in x, -300 and 300 in z. The lowest height is 10 above the floor: -500 +
            // 10 = -490.
            EXPECT_FLOAT_EQ(after[0].x, -200.0f);
            EXPECT_FLOAT_EQ(after[1].x, 400.0f);
            EXPECT_FLOAT_EQ(after[1].z, 300.0f);
            EXPECT_FLOAT_EQ(after[2].y, -490.0f);
            EXPECT_FLOAT_EQ(after[2].z, -300.0f);
        } else {
            // A cloth that can't tear goes to sleep as well, but its vertices stay where they were
            // put.
            EXPECT_FLOAT_EQ(after[0].x, -1000.0f);
            EXPECT_FLOAT_EQ(after[2].y, -900.0f);
        }
        EXPECT_FLOAT_EQ(after[3].x, p[3].x) << "vertices inside stay";
        int one = 1;
        ASSERT_TRUE(cloth->AccessInt("Enable", &one, true));
        EXPECT_FALSE(cloth->IsSleeping());
    }
}

TEST_F(ClothEntity, ATearableClothAwakeTooLongIsForcedToSleep) {
    for (bool tearable : {true, false}) {
        SCOPED_TRACE(tearable);
        cPxCloth* cloth = Make(V3D(0, 20, 0));
        ASSERT_NE(cloth, nullptr);
        int flag = tearable;
        ASSERT_TRUE(cloth->AccessInt("EnableTearing", &flag, true));
        cloth->WakeUp();
        // The first 6 seconds are just counted. The second 6 make 12, which is past the limit, so
        // the count goes back to 0 for either kind of cloth while only the tearable one falls
        // asleep.
        cloth->UpdatePhysics(6.0f);
        EXPECT_FLOAT_EQ(cloth->GetAwakeTime(), 6.0f);
        cloth->UpdatePhysics(6.0f);
        EXPECT_FLOAT_EQ(cloth->GetAwakeTime(), 0.0f);
        EXPECT_EQ(cloth->IsSleeping(), tearable);
        // a push starts the count again
        cloth->WakeUp();
        cloth->UpdatePhysics(6.0f);
        // The count stands at 6 here, so the 0 below comes from the impulse and not from reaching
        // the limit.
        cloth->AddImpulseAtVertex(V3D(0, 0, 1), 0, false);
        EXPECT_FLOAT_EQ(cloth->GetAwakeTime(), 0.0f);
    }
}

TEST_F(ClothEntity, RayCastDistanceLimitIsStrictAndTearingAddsAVertex) {
    // the sheet stands upright facing -Z, its vertices 10 apart
    cPxCloth* cloth = Make(V3D(0, 100, 0));
    ASSERT_NE(cloth, nullptr);
    const std::vector<NxVec3> p = Positions(cloth->GetCloth());
    // Vertex 12 is row 2, column 2, the middle of the 5 x 5 sheet.
    const V3D target(p[12].x, p[12].y, p[12].z);
    const float limit = 100.0f;
    NxU32 vertex = 99;
    // The limit acts on the squared distance. From 10 away it is 100, which is not below 100, so
    // the ray misses; from 9 away it is 81 and hits.
    EXPECT_FALSE(cloth->RayCast(target - V3D(0, 0, 10), V3D(0, 0, 1), &vertex, false, &limit));
    ASSERT_TRUE(cloth->RayCast(target - V3D(0, 0, 9), V3D(0, 0, 1), &vertex, false, &limit));
    EXPECT_EQ(vertex, 12u);
    // A null limit leaves the distance open, so even 500 away counts.
    EXPECT_TRUE(cloth->RayCast(target - V3D(0, 0, 500), V3D(0, 0, 1), &vertex, false, nullptr));
    // Same start, opposite direction: a sheet behind the ray's origin is no hit.
    EXPECT_FALSE(cloth->RayCast(target - V3D(0, 0, 10), V3D(0, 0, -1), &vertex, false, nullptr));

    // With the tear argument set, the hit vertex is split in two and the count goes from 25 to 26.
    // The casts above passed false and left the cloth whole.
    ASSERT_TRUE(cloth->RayCast(target - V3D(0, 0, 9), V3D(0, 0, 1), &vertex, true, nullptr));
    EXPECT_EQ(cloth->GetCloth()->getNumberOfParticles(), 26u);
}

TEST_F(ClothEntity, AttachVertexIdToWorldPosTakesWholeNonNegativeVertices) {
    cPxCloth* cloth = Make(V3D(0, 100, 0));
    ASSERT_NE(cloth, nullptr);
    const NxVec3 far(500, 500, 500);
    // Builds a fresh argument list per call, each value written as a float: the vertex number
    // first, then the three coordinates of the place.
    auto call = [&](std::vector<float> values) {
        sArgCollection args{};
        cScriptArgsWriter w(&args);
        for (float v : values)
            w.WriteFloat(v);
        return cloth->CallFunction("AttachVertexIdToWorldPos", &args, nullptr);
    };
    EXPECT_EQ(cloth->CallFunction("AttachVertexIdToWorldPos", nullptr, nullptr), 1) << "it exists";
    // Neither this call nor the next may pin anything: the vertex is negative here, and there one
    // coordinate is missing.
    call({-1.0f, far.x, far.y, far.z});
    call({3.0f, far.x, far.y}); // other letters go to the entity
    Simulate(1);
    // Every vertex is checked, as a wrongly accepted call could have pinned any of them.
    for (const NxVec3& v : Positions(cloth->GetCloth()))
        EXPECT_GT((v - far).magnitude(), 100.0f);
    // The fraction is cut off and not rounded, so 3.7 means vertex 3 and its neighbour 4 stays
    // free.
    call({3.7f, far.x, far.y, far.z});
    Simulate(2);
    const std::vector<NxVec3> p = Positions(cloth->GetCloth());
    EXPECT_LT((p[3] - far).magnitude(), 1e-2f);
    EXPECT_GT((p[4] - far).magnitude(), 1.0f);
}

TEST_F(ClothEntity, SetAnglesTurnsAboutThePositionAndTheCurrentAnglesMoveNothing) {
    cPxCloth* cloth = Make(V3D(0, 100, 0));
    ASSERT_NE(cloth, nullptr);
    V3D at;
    cloth->GetPosition(&at);
    // The entity's position is the pivot of the turn, so it is kept to measure distances from.
    const NxVec3 centre(at.x, at.y, at.z);
    const std::vector<NxVec3> before = Positions(cloth->GetCloth());
    // These are the angles the cloth already has. The setter must turn by the difference between
    // old and new angles, which is nothing here.
    cloth->SetAngles(V3D(0, 0, 0));
    const std::vector<NxVec3> same = Positions(cloth->GetCloth());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_LT((same[i] - before[i]).magnitude(), 1e-4f) << i;

    double x = 0, y = 90, z = 0;
    ASSERT_TRUE(cloth->AccessVector3("Ang", &x, &y, &z, true));
    const std::vector<NxVec3> turned = Positions(cloth->GetCloth());
    bool moved = false;
    for (size_t i = 0; i < before.size(); ++i) {
        // A turn about the pivot keeps each vertex at its distance from it. Vertices on the axis
        // don't move at all, so it is enough below that some vertex moved.
        EXPECT_NEAR((turned[i] - centre).magnitude(), (before[i] - centre).magnitude(), 1e-2f) << i;
        moved |= (turned[i] - before[i]).magnitude() > 1.0f;
    }
    EXPECT_TRUE(moved);
    ASSERT_TRUE(cloth->AccessVector3("Ang", &x, &y, &z, false));
    EXPECT_NEAR(y, 90.0, 1e-4);
    // After a turn of 90 degrees this would turn the sheet once more if the setter added the
    // angles to the current ones.
    cloth->SetAngles(cloth->GetAngles());
    const std::vector<NxVec3> again = Positions(cloth->GetCloth());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_LT((again[i] - turned[i]).magnitude(), 1e-3f) << i;

    // the position setter moves every vertex by the change
    x = at.x + 50, y = at.y, z = at.z;
    // Compared with the positions after the turn, so moving the cloth must not undo its angles
    // either.
    ASSERT_TRUE(cloth->AccessVector3("Pos", &x, &y, &z, true));
    const std::vector<NxVec3> moved50 = Positions(cloth->GetCloth());
    EXPECT_NEAR(moved50[0].x - again[0].x, 50.0f, 1e-3f);
}

TEST_F(ClothEntity, StateFilesRoundTripAndDamagedOnesChangeNothing) {
    cPxCloth* cloth = Make(V3D(0, 100, 0));
    ASSERT_NE(cloth, nullptr);
    Simulate(3);
    MakeFolders("States/");
    const std::vector<NxVec3> saved = Positions(cloth->GetCloth());
    ASSERT_TRUE(cloth->SaveState("States/sheet.cst"));
    std::ifstream in("States/sheet.cst", std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file is a 4-byte vertex count followed by 24 bytes for each vertex: 4 + 25 * 24 = 604.
    ASSERT_EQ(good.size(), 4u + 25u * 24u);

    Simulate(10);
    const std::vector<NxVec3> later = Positions(cloth->GetCloth());
    // Without real movement since the save, the loads below couldn't be told from doing nothing.
    ASSERT_GT((later[24] - saved[24]).magnitude(), 1e-3f);
    std::string otherCount = good;
    // Byte 0 is the low byte of the count. It turns 25 into 24 while the size of the file still
    // fits 25.
    otherCount[0] = 24;
    std::string nan = good;
    const float bad = std::nanf("");
    // Offset 4 is the first float after the count. Size and count stay right, so the values
    // themselves have to be checked.
    nan.replace(4, 4, reinterpret_cast<const char*>(&bad), 4);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {{"short", good.substr(0, good.size() - 1)},
                 {"long", good + "x"},
                 {"other count", otherCount},
                 {"not a number", nan},
                 {"empty", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText("States/bad.cst", c.bytes);
        m_log.clear();
        EXPECT_FALSE(cloth->LoadState("States/bad.cst"));
        EXPECT_FALSE(m_log.empty());
        const std::vector<NxVec3> now = Positions(cloth->GetCloth());
        // Exact equality, as a refused file must be turned down before any of it is applied.
        EXPECT_EQ((now[24] - later[24]).magnitude(), 0.0f);
    }
    // A path that climbs out of the working folder is refused for reading and for writing.
    EXPECT_FALSE(cloth->LoadState("../outside.cst"));
    EXPECT_FALSE(cloth->SaveState("../outside.cst"));
    EXPECT_FALSE(cloth->LoadState("States/none.cst"));

    ASSERT_TRUE(cloth->LoadState("States/sheet.cst"));
    const std::vector<NxVec3> back = Positions(cloth->GetCloth());
    // The floats are stored as they are, so the cloth returns to the saved positions without any
    // rounding.
    for (size_t i = 0; i < saved.size(); ++i)
        EXPECT_EQ((back[i] - saved[i]).magnitude(), 0.0f) << i;
}

TEST_F(ClothEntity, WindJitterVariesAroundTheBaseAndTheSwingTearsTearableCloths) {
    cPxCloth* cloth = Make(V3D(0, 100, 0));
    ASSERT_NE(cloth, nullptr);
    cloth->JitterExternalAcceleration();
    V3D a = cloth->GetExternalAcceleration();
    // Jitter scales the base value, so a cloth without wind gets none.
    EXPECT_EQ(a.LengthSq(), 0.0f);
    double x = 100, y = 0, z = -50;
    ASSERT_TRUE(cloth->AccessVector3("ExternalAcceleration", &x, &y, &z, true));
    // Each result stays within 30 percent of the base: 70 to 130 for 100, -65 to -35 for -50, and
    // 0 for 0. It is repeated because the jitter is random.
    for (int i = 0; i < 20; ++i) {
        cloth->JitterExternalAcceleration();
        a = cloth->GetExternalAcceleration();
        EXPECT_GE(a.x, 70.0f);
        EXPECT_LE(a.x, 130.0f);
        EXPECT_LE(a.z, -35.0f);
        EXPECT_GE(a.z, -65.0f);
        EXPECT_EQ(a.y, 0.0f);
    }
    // The base is left alone, so repeated jitter is taken from 100 each time and can't drift away.
    EXPECT_FLOAT_EQ(cloth->GetBaseExternalAcceleration().x, 100.0f);

    // the swing tears only a tearable cloth, and pushes either
    const std::vector<NxVec3> p = Positions(cloth->GetCloth());
    // Starts 50 in front of the middle vertex, and the ray then runs along +Z straight into it.
    const V3D origin(p[12].x, p[12].y, p[12].z - 50);
    manager->CheckSegmentAgainstCloths(origin, V3D(0, 0, 1));
    EXPECT_EQ(cloth->GetCloth()->getNumberOfParticles(), 25u);
    int one = 1;
    ASSERT_TRUE(cloth->AccessInt("EnableTearing", &one, true));
    manager->CheckSegmentAgainstCloths(origin, V3D(0, 0, 1));
    EXPECT_EQ(cloth->GetCloth()->getNumberOfParticles(), 26u);
    Simulate(1);
    // The push becomes visible in the positions after a simulation step, so one is run first.
    EXPECT_GT(Positions(cloth->GetCloth())[12].z, p[12].z + 1.0f) << "pushed along the ray";
}

TEST_F(ClothEntity, ADeletedClothLeavesTheSceneManagersList) {
    cPxCloth* cloth = Make(V3D(0, 100, 0));
    ASSERT_NE(cloth, nullptr);
    ASSERT_EQ(manager->GetCloths().size(), 1u);
    // This deletes the cloth, so the local pointer must not be used from here on.
    world->ClearAll();
    EXPECT_TRUE(manager->GetCloths().empty());
    // A pointer left behind in the list would be followed here, after its cloth is gone.
    manager->CheckSegmentAgainstCloths(V3D(0, 0, -100), V3D(0, 0, 1));
}

} // namespace

namespace {

TEST_F(ClothEntity, TheStepWakesDrawnClothsAndBlowsTheWindOnItsTimer) {
    cPxCloth* cloth = Make(V3D(0, 100, 0));
    ASSERT_NE(cloth, nullptr);
    double x = 100, y = 0, z = 0;
    ASSERT_TRUE(cloth->AccessVector3("ExternalAcceleration", &x, &y, &z, true));
    cloth->ForceSleep();
    // One second of the three has passed: too early for a wind change, and a sleeping cloth whose
    // model wasn't drawn is left asleep.
    manager->Step(1.0f); // the timer is 3 s
    EXPECT_TRUE(cloth->IsSleeping()) << "its model was not drawn";
    EXPECT_EQ(cloth->GetExternalAcceleration().x, 100.0f);

    CModelo* model = cloth->GetModelHandle()->GetModel();
    ASSERT_NE(model, nullptr);
    // A non-zero value here marks the model as drawn, which the next step takes as the reason to
    // wake the cloth.
    model->lastTest = 1;
    manager->Step(2.0f);
    EXPECT_FALSE(cloth->IsSleeping());
    EXPECT_NE(cloth->GetExternalAcceleration().x, 100.0f) << "a wind change is due";
    // 1 + 2 seconds reach the timer's 3 exactly, and that gives one change.
    EXPECT_EQ(manager->GetWindChanges(), 1);
}

} // namespace

namespace {

TEST_F(ClothEntity, TheRagdollContainerAttachesItsClothsToTheBodiesTheyTouchAndDetachesThem) {
    cPxCloth* cloth = Make(V3D(0, 100, 0));
    ASSERT_NE(cloth, nullptr);
    const NxVec3 corner = Positions(cloth->GetCloth())[0];
    // The ball is placed exactly on vertex 0, a corner of the sheet, so the two touch from the
    // start.
    auto* ball = new cPxBodySphere("Ball", corner.x, corner.y, corner.z, 5, 1);
    // A kinematic body isn't moved by gravity, so it can carry the cloth's weight without falling
    // with it.
    ASSERT_TRUE(ball->SetKinematic(true));
    auto* rag = new cPxRagdollContainer("Rag", 0, 0, 0);
    ASSERT_TRUE(rag->AddBody(ball));
    rag->AddCloth(cloth);

    // Body and cloth have to be in the container already, since these are the ones it tests for
    // contact.
    rag->AttachClothsToCollidingShapes();
    Simulate(30);
    std::vector<NxVec3> p = Positions(cloth->GetCloth());
    EXPECT_LT((p[0] - corner).magnitude(), 1.0f) << "held by the ball";
    // The sheet measures 40 each way, so the opposite corner starts 40 lower. Hanging from one
    // corner its diagonal of about 57 turns downwards, which is why more than 45 is expected.
    EXPECT_LT(p[24].y, corner.y - 45.0f) << "the rest hangs";

    rag->DetachClothsFromBodies();
    Simulate(30);
    p = Positions(cloth->GetCloth());
    EXPECT_LT(p[0].y, corner.y - 5.0f) << "free to fall";
}

} // namespace

namespace {

std::string SampleData(const char* name) {
    // A file that can't be opened gives an empty string, which the caller has to check.
    std::ifstream in(std::string(ENGINE_TEST_SOURCE_DIR) + "/../../data/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(ClothEntity, TheSampleBannerImportsHangsFromItsTopRowAndTears) {
    for (const char* f :
         {"Models/Props/Banner/Banner.pxs", "Models/Props/Banner/Banner0.tc", "Models/Props/Banner/Banner0.m3d"}) {
        const std::string bytes = SampleData(f);
        ASSERT_FALSE(bytes.empty()) << f;
        // Each file is copied to the same relative path in the test's own folder, because the
        // import reads it from there.
        WriteText(f, bytes);
    }
    ASSERT_TRUE(manager->LoadImportScene("Models/Props/Banner/Banner.pxs"));
    cEntity* root = nullptr;
    ASSERT_TRUE(manager->InstantiateScene(V3D(0, 30, 0), 0.0f, &root, nullptr, nullptr, nullptr));
    ASSERT_EQ(manager->GetCloths().size(), 1u);
    auto* banner = static_cast<cPxCloth*>(manager->GetCloths()[0]);
    EXPECT_STREQ(banner->GetName(), "Banner0_");
    ASSERT_NE(g_seen, nullptr);
    // 117 vertices are 13 rows of 9, so the top row is 0 to 8 and 116 is the last corner, where
    // both coordinates reach 1.
    EXPECT_EQ(g_seen->vertices, 117u);
    EXPECT_FLOAT_EQ(g_seen->uvs[2 * 116], 1.0f);
    EXPECT_FLOAT_EQ(g_seen->uvs[2 * 116 + 1], 1.0f);

    // its top edge lies on the placement: pin the nine top vertices there
    std::vector<NxVec3> p = Positions(banner->GetCloth());
    for (int k = 0; k < 9; ++k) {
        EXPECT_NEAR(p[size_t(k)].y, 30.0f, 1e-2f) << k;
        sArgCollection args{};
        cScriptArgsWriter w(&args);
        // Each vertex is pinned to the place it already has, so pinning puts no strain on the
        // cloth.
        for (float v : {float(k), p[size_t(k)].x, p[size_t(k)].y, p[size_t(k)].z})
            w.WriteFloat(v);
        banner->CallFunction("AttachVertexIdToWorldPos", &args, nullptr);
    }
    Simulate(60);
    p = Positions(banner->GetCloth());
    // Vertex 4 is the middle of the pinned row and must still be at the placement height after a
    // second of simulation.
    EXPECT_NEAR(p[4].y, 30.0f, 0.5f);
    EXPECT_LT(p[116].y, 30.0f - 250.0f) << "the banner hangs its full length";

    int one = 1;
    ASSERT_TRUE(banner->AccessInt("EnableTearing", &one, true));
    const NxU32 before = banner->GetCloth()->getNumberOfParticles();
    // Vertex 58 is row 6, column 4, the middle of the banner. Its position is taken after the
    // simulation, so the ray meets the banner where it hangs now.
    manager->CheckSegmentAgainstCloths(V3D(p[58].x, p[58].y, p[58].z - 100), V3D(0, 0, 1));
    EXPECT_GT(banner->GetCloth()->getNumberOfParticles(), before);
}

} // namespace

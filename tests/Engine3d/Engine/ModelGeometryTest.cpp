// The model handle's geometry tools over the sample chest and walker: map
// collision records through recording hooks (one scene mesh for every copy),
// collision data by collide kind, node mesh data, cloth in place of device
// meshes, the precalculation queries, node effects and the scale.
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/NodoR.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Util/LooseDataFolder.h"
#include "Fx/Engine/NodeFX.h"
#include "Main/Debug/DebugOutput.h"
#include "ModelKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

const char* kChest = "Models/Props/Chest/Chest.M3D";
const char* kWalker = "Models/Chars/Walker/Walker.M3D";

std::string& Log() {
    static std::string text;
    return text;
}
void Sink(DebugChannel, const char* text, void*) {
    Log() += text;
}
bool Logged(const char* fragment) {
    return Log().find(fragment) != std::string::npos;
}

// What the recording map collision saw.
struct Record {
    uint32_t flags;
    uint8_t hybrid;
    int32_t value;
    BBox3D box;
    int triangles;
    bool removed = false;
    std::vector<std::pair<bool, uint16_t>> switches;
};
std::vector<Record>& Records() {
    static std::vector<Record> records;
    return records;
}
int g_collideTag = 1;

int AddRecord(CMallaTri* mesh, uint32_t flags, uint8_t hybrid, int32_t value, void** record) {
    Record r{flags, hybrid, value, BBox3D(), mesh->triangleCount, false, {}};
    mesh->ComputeBounds(&r.box, true);
    Records().push_back(r);
    *record = reinterpret_cast<void*>(Records().size());
    return int(Records().size()) + 100;
}
Record& RecordOf(void* record) {
    return Records()[reinterpret_cast<size_t>(record) - 1];
}

struct FakeCloth : IObjeto3D {
    CMaterial* material;
    uint32_t lastCount = 0;
    FakeCloth(CMaterial* m) : IObjeto3D(OBJ3D_NONE), material(m) {}
    void Update(CNodoR*) override {}
    void Render(CNodoR*) override {}
    void RestoreDeviceObjects() override {}
    void InvalidateDeviceObjects() override {}
};
std::vector<FakeCloth*> g_cloths;

struct GeometryTest : ::testing::Test {
    LooseDataFolder folder;
    ManagerReset reset;

    void SetUp() override {
        m3dw::WriteSampleData(".");
        // No module groups: every chest part stays.
        std::ofstream("Models/Props/Chest/Chest.INI") << "[Model]\nHybridCollision=yes\n";
        std::remove("Models/Props/Chest/Chest.SM3");
        Log().clear();
        SetDebugSink(Sink, nullptr);
        Records().clear();
        g_cloths.clear();
        g_collideTag = 1;
        ModelCollisionHooks& h = GetModelCollisionHooks();
        h.addRecord = &AddRecord;
        h.removeRecord = [](void* r) { RecordOf(r).removed = true; };
        h.enableRecord = [](void* r, bool on, uint16_t flags) { RecordOf(r).switches.emplace_back(on, flags); };
        h.collideTag = [](const char*) { return g_collideTag; };
        ModelClothHooks& c = GetModelClothHooks();
        c.create = [](uint32_t, uint32_t vertices, uint32_t, const V3D*, const uint16_t*, const float*,
                      CMaterial* m) -> IObjeto3D* {
            if (vertices == 0)
                return nullptr;
            g_cloths.push_back(new FakeCloth(m));
            return g_cloths.back();
        };
        c.isReady = [](IObjeto3D* o) { return static_cast<FakeCloth*>(o)->material != nullptr; };
        c.update = [](IObjeto3D* o, uint32_t count, const float*, const uint32_t*) {
            static_cast<FakeCloth*>(o)->lastCount = count;
        };
    }
    void TearDown() override {
        SetDebugSink(nullptr, nullptr);
        GetModelCollisionHooks() = ModelCollisionHooks();
        GetModelClothHooks() = ModelClothHooks();
    }
};

TEST_F(GeometryTest, OneSceneCollisionMeshServesEveryCopy) {
    CModeloHandle a(kChest), b(kChest);
    ASSERT_NE(a.GetModel(), nullptr);
    ASSERT_EQ(a.GetModel()->scene, b.GetModel()->scene);
    b.SetPosition(V3D(1000, 0, 0));
    ASSERT_TRUE(a.BuildCollision(false, false, 7));
    CMallaTri* shared = a.GetModel()->scene->collisionMesh;
    ASSERT_NE(shared, nullptr);
    ASSERT_TRUE(b.BuildCollision(false, false, 8));
    EXPECT_EQ(a.GetModel()->scene->collisionMesh, shared);

    ASSERT_EQ(Records().size(), 2u);
    const Record ra = Records()[0], rb = Records()[1]; // copies: later builds grow the list
    // Only the colliding hull, a node that is never drawn: bit 1 on every triangle, bit 0 on none.
    EXPECT_EQ(ra.triangles, shared->triangleCount);
    EXPECT_EQ(ra.flags, 0x2u);
    EXPECT_EQ(ra.hybrid, 1);
    EXPECT_EQ(ra.value, 7);
    EXPECT_EQ(rb.value, 8);
    EXPECT_NEAR(rb.box.min.x - ra.box.min.x, 1000.0f, 0.01f);
    EXPECT_NEAR(rb.box.max.y, ra.box.max.y, 0.01f);
    EXPECT_TRUE(a.HasCollision());
    EXPECT_EQ(a.GetCollisionMeshId(), 101);

    // The current pose builds a private mesh in place and leaves the scene's alone.
    a.SetPosition(V3D(0, 0, 500));
    ASSERT_TRUE(a.BuildCollision(false, true, 9));
    EXPECT_EQ(a.GetModel()->scene->collisionMesh, shared);
    EXPECT_TRUE(Records()[0].removed) << "a rebuild replaces the old record";
    EXPECT_NEAR(Records()[2].box.min.z - ra.box.min.z, 500.0f, 0.01f);

    b.Release(false);
    EXPECT_TRUE(Records()[1].removed);
    EXPECT_FALSE(b.HasCollision());
}

TEST_F(GeometryTest, RecordFlagsAndSwitching) {
    // No walker node collides: the scene's mesh is empty, so no record and no later attempt.
    CModeloHandle w2(kWalker);
    EXPECT_FALSE(w2.BuildCollision(false, false, 0));
    EXPECT_EQ(w2.GetCollisionMeshId(), -1);
    w2.SetCollisionEnabled(true, true);
    EXPECT_TRUE(Records().empty());
    EXPECT_FALSE(w2.HasCollision());

    // With all nodes (in the current pose, past the empty scene mesh) every triangle has bit 0.
    CModeloHandle w(kWalker);
    ASSERT_TRUE(w.BuildCollision(true, true, 0));
    EXPECT_EQ(Records().back().flags & 0x1, 0x1u);

    // A fresh chest builds on demand; switching to the current state does nothing.
    CModeloHandle c(kChest);
    c.SetCollisionEnabled(false, true);
    ASSERT_FALSE(Records().empty());
    Record& r = Records().back();
    ASSERT_EQ(r.switches.size(), 1u);
    EXPECT_FALSE(r.switches[0].first);
    EXPECT_FALSE(c.HasCollision());
    c.SetCollisionEnabled(false, false);
    c.SetCollisionEnabled(true, false);
    ASSERT_EQ(r.switches.size(), 2u);
    EXPECT_TRUE(r.switches[1].first);
    EXPECT_EQ(r.switches[1].second, uint16_t(c.GetCollisionFlags()));
}

TEST_F(GeometryTest, CollisionDataByKindInPlacementSpace) {
    CModeloHandle c(kChest), origin(kChest);
    c.SetPosition(V3D(300, 20, -40));
    c.SetRotation(V3D(0, 1.0f, 0));
    struct Case {
        int tag;
        bool inSmall, inLarge;
    };
    for (const Case& k : {Case{1, true, true}, Case{2, true, false}, Case{3, false, true}, Case{10, false, true},
                          Case{4, false, false}}) {
        g_collideTag = k.tag;
        for (bool small : {true, false}) {
            sModelTriangleMesh out;
            c.BuildCollisionData(&out, small);
            const bool expected = small ? k.inSmall : k.inLarge;
            ASSERT_EQ(out.TriangleCount() > 0, expected) << "tag " << k.tag << " small " << small;
            if (!expected)
                continue;
            // The same data as an unplaced chest's.
            sModelTriangleMesh home;
            origin.BuildCollisionData(&home, small);
            ASSERT_EQ(home.points.size(), out.points.size());
            for (size_t i = 0; i < out.points.size(); ++i)
                EXPECT_NEAR(out.points[i], home.points[i], 0.01f);
            for (uint16_t t : out.triangles)
                EXPECT_LT(int(t), out.VertexCount());
        }
    }
}

TEST_F(GeometryTest, NodeMeshDataInItsOwnSpace) {
    CModeloHandle c(kChest);
    c.SetPosition(V3D(500, 0, 0));
    sModelTriangleMesh out;
    out.points.assign(99, 1.0f);
    ASSERT_TRUE(c.BuildNodeMeshData(c.FindNode("Lock"), &out));
    EXPECT_EQ(out.TriangleCount(), 12);
    for (float p : out.points)
        EXPECT_LE(std::fabs(p), 10.01f) << "not moved to the model's place";

    EXPECT_FALSE(c.BuildNodeMeshData(c.FindNode("DC_Root"), &out));
    EXPECT_TRUE(out.points.empty());
    EXPECT_FALSE(c.BuildNodeMeshData(99, &out));
    EXPECT_TRUE(Logged("BuildNodeMeshData: node 99 out of range in model 'Chest.M3D'"));
}

TEST_F(GeometryTest, ClothReplacesEveryDeviceMeshButTheRoot) {
    CModeloHandle c;
    c.SetLoadOptions(false);
    c.Load(kChest);
    EXPECT_FALSE(c.ClothIsReady());
    EXPECT_FALSE(c.ClothCall(3, nullptr, nullptr));
    const V3D positions[3] = {V3D(0, 0, 0), V3D(1, 0, 0), V3D(0, 1, 0)};
    const uint16_t indices[3] = {0, 1, 2};
    const float uvs[6] = {0, 0, 1, 0, 0, 1};
    ASSERT_TRUE(c.AttachCloth(2, 3, 3, positions, indices, uvs));
    int meshes = 0;
    for (CNodo3D* n = c.GetModel()->scene->first; n; n = n->next)
        meshes += n->GetObjectType() == OBJ3D_MALLAD3D;
    EXPECT_EQ(meshes, 0);
    EXPECT_EQ(g_cloths.size(), 5u); // body, lid, lock, hull and clasp
    EXPECT_NE(g_cloths.back()->material, nullptr);
    EXPECT_TRUE(c.ClothIsReady());
    EXPECT_TRUE(c.ClothCall(3, nullptr, nullptr));
    EXPECT_EQ(g_cloths.back()->lastCount, 3u);

    // Data that makes no cloth leaves the model as it was.
    CModeloHandle d(kWalker);
    EXPECT_FALSE(d.AttachCloth(2, 0, 0, nullptr, nullptr, nullptr));
    GetModelClothHooks() = ModelClothHooks();
    EXPECT_FALSE(d.AttachCloth(2, 3, 3, positions, indices, uvs));
}

TEST_F(GeometryTest, PrecalculationQueries) {
    CModeloHandle c(kChest), holder(kChest), walker(kWalker);
    float ao = -1.0f;
    bool occluded = false;
    EXPECT_FALSE(c.PrecalcAmbientOcclusion(&ao));
    ASSERT_TRUE(c.BeginPrecalc());
    // Without the light-map tools' sampler there is no answer; with it, the
    // mean of the corners' occlusion (here a quarter closed everywhere).
    EXPECT_FALSE(c.PrecalcAmbientOcclusion(&ao));
    GetModelHandleHooks().sampleOcclusion = [](const V3D&) { return 0.25f; };
    ASSERT_TRUE(c.PrecalcAmbientOcclusion(&ao));
    EXPECT_FLOAT_EQ(ao, 0.25f);
    GetModelHandleHooks().sampleOcclusion = nullptr;
    // The chest's own light is an omni: no spot reaches the mesh, so it counts as occluded.
    ASSERT_TRUE(c.LightOccluded(&holder, &occluded));
    EXPECT_TRUE(occluded);
    EXPECT_FALSE(c.LightOccluded(&walker, &occluded)) << "a holder without lights";
    EXPECT_FALSE(c.LightOccluded(nullptr, &occluded));
    EXPECT_TRUE(c.EndPrecalc());
    EXPECT_FALSE(c.PrecalcAmbientOcclusion(&ao));
    EXPECT_FLOAT_EQ(ao, 0.0f);

    // A skinned mesh stops the build.
    EXPECT_FALSE(walker.BeginPrecalc());
    EXPECT_TRUE(Logged("BeginPrecalc: skinned mesh"));
    // Disabled and faded parts stay out; nothing left gives no mesh.
    for (int i = 0; i < c.GetNodeCount(); ++i)
        c.SetNodeDisabled(i, true);
    EXPECT_FALSE(c.BeginPrecalc());
}

struct RecordingEffect : INodeFX {
    mutable std::vector<int> calls;
    bool on = true;
    uint8_t GetType() const override {
        calls.push_back(1);
        return TYPE_NONE;
    }
    int Apply(M4D*, CNodo3D*, CNodoR*) override { return 0; }
    void SetEnabled(bool enable) override {
        on = enable;
        calls.push_back(enable ? 401 : 400);
    }
    bool IsEnabled() const override {
        calls.push_back(5);
        return on;
    }
};

TEST_F(GeometryTest, NodeEffectCallsNeedAnEffect) {
    CModeloHandle c(kChest);
    const int lid = c.FindNode("Lid");
    EXPECT_FALSE(c.NodeEffectCall(lid, 3));
    EXPECT_TRUE(Logged("NodeEffectCall: node"));
    EXPECT_FALSE(c.NodeEffectReset(-1));
    EXPECT_FLOAT_EQ(c.GetNodeEffectValue(lid), 0.0f);

    auto* fx = new RecordingEffect;
    c.GetModel()->GetEntry(lid)->nodeEffect = fx; // the entry owns it
    // A call with a value switches the effect on (not 0) or off; the reset only asks.
    EXPECT_TRUE(c.NodeEffectCall(lid, 3));
    EXPECT_TRUE(c.NodeEffectCall(lid, 0));
    EXPECT_TRUE(c.NodeEffectReset(lid));
    EXPECT_FALSE(fx->on);
    EXPECT_TRUE(c.SetNodeEffectValue(lid, 2.5f));
    EXPECT_FLOAT_EQ(c.GetNodeEffectValue(lid), 2.5f);
    EXPECT_EQ(fx->calls, (std::vector<int>{401, 400, 5, 1, 1}));
    // The scripts' node switch ("bNodeFXEnabled_") is the effect's own.
    c.SetNodeFXEnabled(lid, true);
    EXPECT_TRUE(fx->on);
    EXPECT_TRUE(c.IsNodeFXEnabled(lid));
    c.SetNodeFXEnabled(lid, false);
    EXPECT_FALSE(c.IsNodeFXEnabled(lid));
    EXPECT_FALSE(c.IsNodeFXEnabled(c.FindNode("DC_Root")));
}

TEST_F(GeometryTest, ScaleIsTheModels) {
    CModeloHandle c(kChest);
    EXPECT_FLOAT_EQ(c.GetScale().y, 1.0f);
    c.SetPosition(V3D(10, 0, 0));
    c.SetScale(V3D(2, 3, 4));
    EXPECT_FLOAT_EQ(c.GetModel()->scale.y, 3.0f);
    M4D world;
    c.GetModel()->GetWorldMatrix(&world);
    V3D p;
    M4DTransformPoint(&p, V3D(1, 1, 1), world);
    EXPECT_NEAR((p - V3D(12, 3, 4)).Length(), 0.0f, 0.001f);
    c.Load(kChest);
    EXPECT_FLOAT_EQ(c.GetScale().x, 1.0f);
}

} // namespace

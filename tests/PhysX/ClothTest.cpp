// The cloth object: slot layout, back triangles, buffer updates and draws,
// and the smooth normals of the physics layer it builds on.
#include "PhysX/Cloth.h"

#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/RenderCoreKit.h"
#include "Engine3d/Render/RenderDataKit.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/SceneFrameState.h"
#include "Engine3d/Render/VertexBufferD3D.h"
#include "platform/physx/NxUtilLib.h"

#include <cstring>
#include <vector>

namespace {

// A flat n x n grid in the XZ plane, 10 units apart, two triangles a cell.
struct Grid {
    std::vector<V3D> positions;
    std::vector<float> uvs;
    std::vector<uint16_t> indices;
    // n has to be at least 2, because the coordinates divide by n - 1.
    explicit Grid(int n) {
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x) {
                positions.push_back(V3D(x * 10.0f, 0.0f, z * 10.0f));
                uvs.push_back(float(x) / float(n - 1));
                uvs.push_back(float(z) / float(n - 1));
            }
        for (int z = 0; z + 1 < n; ++z)
            for (int x = 0; x + 1 < n; ++x) {
                // a and b are neighbours in one row, c and d lie in the next. In a 3 x 3 grid the
                // first cell gives 0, 3, 1 and 1, 3, 4, and the whole grid has 8 triangles or 24
                // indices.
                const uint16_t a = uint16_t(z * n + x), b = uint16_t(a + 1), c = uint16_t(a + n), d = uint16_t(c + 1);
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
    }
    bool InitCloth(CCloth& cloth, uint32_t factor, CMaterial* material) const {
        return cloth.Init(factor, uint32_t(positions.size()), uint32_t(indices.size()), positions.data(),
                          indices.data(), uvs.data(), material);
    }
};

void ExpectNear(const V3D& a, const V3D& b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}

TEST(SmoothNormals, SumsFaceNormalsPerVertexAndSkipsBadFaces) {
    // Two triangles folded 90 degrees along the edge 0-1.
    const NxVec3 v[4] = {NxVec3(0, 0, 0), NxVec3(1, 0, 0), NxVec3(0, 1, 0), NxVec3(0, 0, 1)};
    // The first face points along +Z and the second along +Y. Vertices 0 and 1 belong to both, so
    // their sum (0, 1, 1) is scaled to length 1: 0.7071 in each. Vertices 2 and 3 keep the normal
    // of their one face.
    const NxU16 faces[6] = {0, 1, 2, 0, 3, 1};
    NxVec3 n[4];
    ASSERT_TRUE(NxGetUtilLib()->NxCreateSmoothVertexNormals(2, 4, v, nullptr, faces, n, false));
    const float h = 0.70710678f;
    EXPECT_NEAR(n[0].y, h, 1e-5f);
    EXPECT_NEAR(n[0].z, h, 1e-5f);
    EXPECT_NEAR(n[2].z, 1.0f, 1e-5f);
    EXPECT_NEAR(n[3].y, 1.0f, 1e-5f);

    // 32-bit faces win; flip turns every normal; a face beyond the vertices is skipped.
    const NxU32 faces32[6] = {0, 1, 2, 0, 1, 9};
    // The call returns false because index 9 is beyond the four vertices, yet the good face still
    // gets its normals. Vertex 3 is in no face of this list, so its normal is zero.
    ASSERT_FALSE(NxGetUtilLib()->NxCreateSmoothVertexNormals(2, 4, v, faces32, faces, n, true));
    EXPECT_NEAR(n[0].z, -1.0f, 1e-5f);
    EXPECT_EQ(n[3], NxVec3(0, 0, 0));
}

TEST(Cloth, SlotsHoldFrontAndTurnedBackCopiesWithReserveSlots) {
    const Grid grid(10);
    CMaterial material;
    CCloth cloth;
    EXPECT_EQ(cloth.typeCode, uint32_t(OBJ3D_CLOTH));
    EXPECT_FALSE(cloth.IsValid());
    ASSERT_TRUE(grid.InitCloth(cloth, 2, &material));
    EXPECT_TRUE(cloth.IsValid());
    // 100 vertices times factor 2 give 200 slots a side, 400 in both copies. Just 100 of them are
    // drawn until an update brings more.
    EXPECT_EQ(cloth.frontCount, 200u);
    EXPECT_EQ(cloth.totalCount, 400u);
    EXPECT_EQ(cloth.vertices.count, 400);
    EXPECT_EQ(cloth.drawnVertexCount, 100u);
    // The index list holds the front triangles and then the same number for the back.
    EXPECT_EQ(cloth.indexCount, 2 * grid.indices.size());
    EXPECT_EQ(cloth.stride, cloth.vertices.GetStride());

    // Vertex 5's back copy is slot 205, same place and mapping, normal turned round.
    ExpectNear(cloth.vertices.GetPosition(205), grid.positions[5]);
    ExpectNear(cloth.vertices.GetPosition(5), grid.positions[5]);
    const V3D front = cloth.vertices.GetNormal(5), back = cloth.vertices.GetNormal(205);
    // The sign depends on the winding of the grid, so just the axis is checked here; what matters
    // is that the back normal is its opposite.
    EXPECT_NEAR(std::fabs(front.y), 1.0f, 1e-3f);
    ExpectNear(back, V3D(-front.x, -front.y, -front.z));
    float u, v, bu, bv;
    cloth.vertices.GetUV(5, &u, &v);
    cloth.vertices.GetUV(205, &bu, &bv);
    // Two floats per vertex, so entry 10 is the u of vertex 5.
    EXPECT_NEAR(u, grid.uvs[10], 1e-3f);
    EXPECT_NEAR(bu, u, 1e-3f);
    EXPECT_NEAR(bv, v, 1e-3f);
    // Reserve slots of both sides copy vertex 0, normal unturned.
    for (int slot : {100, 199, 300, 399}) {
        // With 200 slots a side, 100 to 199 are the front's reserve and 300 to 399 the back's.
        // Both ends of each range are checked.
        ExpectNear(cloth.vertices.GetPosition(slot), grid.positions[0]);
        ExpectNear(cloth.vertices.GetNormal(slot), cloth.vertices.GetNormal(0));
    }
    // Back triangles swap their first two corners.
    const size_t half = grid.indices.size();
    // Swapping two corners reverses the winding, so culling keeps the back triangle where it drops
    // the front one. The numbers are not raised by 200; the draw's base vertex adds that.
    for (size_t t = 0; t < half; t += 3) {
        EXPECT_EQ(cloth.indices[half + t], grid.indices[t + 1]);
        EXPECT_EQ(cloth.indices[half + t + 1], grid.indices[t]);
        EXPECT_EQ(cloth.indices[half + t + 2], grid.indices[t + 2]);
    }
}

TEST(Cloth, RefusesInputThatCannotMakeACloth) {
    const Grid grid(3);
    CMaterial material;
    std::vector<uint16_t> beyond = grid.indices;
    // Nine vertices are numbered 0 to 8, so 9 is the first index that is out of range.
    beyond[4] = 9;
    struct Case {
        const char* what;
        uint32_t factor, vertices, indices;
        const uint16_t* list;
    } cases[] = {
        {"factor 0", 0, 9, uint32_t(grid.indices.size()), grid.indices.data()},
        {"no vertices", 2, 0, uint32_t(grid.indices.size()), grid.indices.data()},
        {"partial triangle", 2, 9, 4, grid.indices.data()},
        {"index beyond the vertices", 2, 9, uint32_t(beyond.size()), beyond.data()},
        {"no indices", 2, 9, 6, nullptr},
    };
    for (const Case& c : cases) {
        CCloth cloth;
        EXPECT_FALSE(
            cloth.Init(c.factor, c.vertices, c.indices, grid.positions.data(), c.list, grid.uvs.data(), &material))
            << c.what;
        EXPECT_FALSE(cloth.IsValid()) << c.what;
        // A refused Init must leave no half-built template behind.
        EXPECT_EQ(cloth.vertices.count, 0) << c.what;
    }
    CCloth noMaterial;
    // The material isn't needed to build the vertices, so Init succeeds without one, but the cloth
    // then doesn't count as valid.
    EXPECT_TRUE(grid.InitCloth(noMaterial, 2, nullptr));
    EXPECT_FALSE(noMaterial.IsValid());
}

struct ClothDevice : RenderDataTest {
    const Grid grid{3};
    CMaterial material;
    CCloth cloth;
    CRenderStateCache* cache = nullptr;

    void SetUp() override {
        RenderDataTest::SetUp();
        UseRecordingDevice();
        // The state cache wraps the recording device, so it can be made only once that device is
        // in place.
        cache = new CRenderStateCache(device);
        g_pRenderStateCache = cache;
        cache->Reset(true);
        // Init fills the template in memory, and restoring then creates the buffers from it, so
        // the order can't be turned round.
        ASSERT_TRUE(grid.InitCloth(cloth, 2, &material));
        cloth.RestoreDeviceObjects();
        ASSERT_NE(cloth.vertexBuffer, nullptr);
        ASSERT_NE(cloth.indexBuffer, nullptr);
        EXPECT_TRUE(cloth.vertexBuffer->IsDynamic());
        EXPECT_TRUE(cloth.indexBuffer->IsDynamic());
    }
    void TearDown() override {
        // The cloth's buffers belong to the device, so they are released before the base class
        // takes it down.
        cloth.InvalidateDeviceObjects();
        // The white texture the draws bound lives on this device.
        ReleaseSharedVertexBuffers();
        g_pRenderStateCache = nullptr;
        delete cache;
        RenderDataTest::TearDown();
    }
    std::vector<uint8_t> VertexBytes() {
        void* data = nullptr;
        // The bytes are copied out while the buffer is locked, and it is unlocked again at once so
        // that the next update can lock it.
        EXPECT_TRUE(cloth.vertexBuffer->Lock(0, 0, &data, false));
        std::vector<uint8_t> bytes(static_cast<uint8_t*>(data),
                                   static_cast<uint8_t*>(data) + size_t(cloth.totalCount) * cloth.stride);
        cloth.vertexBuffer->Unlock();
        return bytes;
    }
    std::vector<uint16_t> IndexList() {
        void* data = nullptr;
        EXPECT_TRUE(cloth.indexBuffer->Lock(0, 0, &data, false));
        std::vector<uint16_t> list(static_cast<uint16_t*>(data), static_cast<uint16_t*>(data) + cloth.indexCount);
        cloth.indexBuffer->Unlock();
        return list;
    }
    V3D PositionAt(const std::vector<uint8_t>& bytes, uint32_t slot) {
        float p[3];
        // The position is the first 12 bytes of a vertex. Copying avoids reading floats through a
        // byte pointer.
        std::memcpy(p, bytes.data() + size_t(slot) * cloth.stride, sizeof(p));
        return V3D(p[0], p[1], p[2]);
    }
};

TEST_F(ClothDevice, UpdateMovesPositionsOnBothSidesAndRewritesTriangles) {
    const std::vector<uint8_t> before = VertexBytes();
    std::vector<float> moved;
    for (const V3D& p : grid.positions)
        moved.insert(moved.end(), {p.x, p.y - 5.0f, p.z});
    // The simulation's list: one triangle, its upper bits ignored.
    std::vector<uint32_t> current(grid.indices.size(), 0);
    // The low 16 bits of 0x10003 are 3, so the triangle is 3, 7, 8. The other entries stay 0,
    // because the list must always cover one whole side.
    current[0] = 0x10003, current[1] = 7, current[2] = 8;
    cloth.UpdateVertices(9, moved.data(), current.data());
    EXPECT_EQ(cloth.drawnVertexCount, 9u);

    const std::vector<uint8_t> after = VertexBytes();
    for (uint32_t j = 0; j < 9; ++j) {
        ExpectNear(PositionAt(after, j), V3D(grid.positions[j].x, -5.0f, grid.positions[j].z));
        // Vertex j's back copy lies frontCount slots further on and has to move with it.
        ExpectNear(PositionAt(after, cloth.frontCount + j), PositionAt(after, j));
        // Everything past the position is as Init left it.
        EXPECT_EQ(0, std::memcmp(after.data() + j * cloth.stride + 12, before.data() + j * cloth.stride + 12,
                                 size_t(cloth.stride) - 12));
    }
    // Slot 12 is beyond the nine vertices given but inside the front's 18 slots.
    ExpectNear(PositionAt(after, 12), grid.positions[0]); // reserve slot untouched
    const std::vector<uint16_t> list = IndexList();
    const uint32_t half = cloth.indexCount / 2;
    EXPECT_EQ(std::vector<uint16_t>(list.begin(), list.begin() + 3), (std::vector<uint16_t>{3, 7, 8}));
    // The back half has the first two corners swapped here too: 3, 7, 8 becomes 7, 3, 8.
    EXPECT_EQ(std::vector<uint16_t>(list.begin() + half, list.begin() + half + 3), (std::vector<uint16_t>{7, 3, 8}));

    // Count 0 draws nothing until the next update with vertices.
    cloth.UpdateVertices(0, nullptr, nullptr);
    EXPECT_EQ(cloth.drawnVertexCount, 0u);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    cloth.Render(nullptr);
    device->EndScene();
    EXPECT_TRUE(GetRecordingControl(device)->Draws().empty());
    cloth.UpdateVertices(4, moved.data(), current.data());
    EXPECT_EQ(cloth.drawnVertexCount, 4u);
}

TEST_F(ClothDevice, UpdateCapsTheCountAndDropsTrianglesBeyondTheSlots) {
    // Nine vertices times factor 2 give 18 front slots, and this offers 23.
    std::vector<float> moved(size_t(cloth.frontCount + 5) * 3, 1.0f);
    std::vector<uint32_t> current(cloth.indexCount / 2, 1);
    // Index 18 is the first one past the slots 0 to 17. The triangle in entries 3 to 5 has to go
    // as a whole, so all three become 0, while the one before it stays.
    current[3] = cloth.frontCount; // beyond every front slot
    log.clear();
    cloth.UpdateVertices(cloth.frontCount + 5, moved.data(), current.data());
    EXPECT_EQ(cloth.drawnVertexCount, cloth.frontCount);
    EXPECT_TRUE(Logged("cut to the 18 slots"));
    EXPECT_TRUE(Logged("beyond the 18 vertex slots"));
    const std::vector<uint16_t> list = IndexList();
    EXPECT_EQ(list[0], 1);
    EXPECT_EQ(list[3] + list[4] + list[5], 0);
    // Slot 35 is the last of the back copy. It has moved, so the capped update filled both copies
    // to the end and no further.
    ExpectNear(PositionAt(VertexBytes(), 2 * cloth.frontCount - 1), V3D(1, 1, 1));
}

TEST_F(ClothDevice, RenderDrawsFrontThenBackFromOneBufferPair) {
    const int calls = FrameStats().drawCalls;
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    cloth.Render(nullptr);
    device->EndScene();
    // The two device draws count as one call in the frame statistics.
    EXPECT_EQ(FrameStats().drawCalls, calls + 1);
    const std::vector<RecordedDraw>& draws = GetRecordingControl(device)->Draws();
    ASSERT_EQ(draws.size(), 2u);
    // Six indices stand for one triangle, three on each side, so 48 indices make 8 triangles per
    // draw.
    const uint32_t triangles = cloth.indexCount / 6;
    EXPECT_EQ(draws[0].primCount, triangles);
    EXPECT_EQ(draws[0].baseVertex, 0);
    EXPECT_EQ(draws[0].startIndex, 0u);
    EXPECT_EQ(draws[0].numVertices, 9u);
    EXPECT_EQ(draws[1].primCount, triangles);
    // The base vertex moves the unchanged indices to the back copy, and the start index picks the
    // mirrored half.
    EXPECT_EQ(draws[1].baseVertex, int32_t(cloth.frontCount));
    EXPECT_EQ(draws[1].startIndex, cloth.indexCount / 2);
    EXPECT_EQ(draws[1].numVertices, 9u);
}

// A cloth of four vertices (two triangles) with factor slots a side.
struct SmallCloth : ClothDevice {
    CCloth small;
    std::vector<V3D> where{V3D(0, 0, 0), V3D(10, 0, 0), V3D(0, 0, 10), V3D(10, 0, 10)};
    const std::vector<uint16_t> two{0, 1, 2, 2, 1, 3};
    const std::vector<float> uvs{0, 0, 1, 0, 0, 1, 1, 1};
    // The factor times four vertices is the number of slots on each side, so a test chooses here
    // how much reserve it gets.
    void Make(uint32_t factor) {
        ASSERT_TRUE(small.Init(factor, 4, 6, where.data(), two.data(), uvs.data(), &material));
        small.RestoreDeviceObjects();
        ASSERT_NE(small.indexBuffer, nullptr);
    }
    void TearDown() override {
        // The small cloth uses the same device, so it lets go of its buffers before the base class
        // releases the device.
        small.InvalidateDeviceObjects();
        ClothDevice::TearDown();
    }
    std::vector<uint16_t> Indices() {
        void* data = nullptr;
        EXPECT_TRUE(small.indexBuffer->Lock(0, 0, &data, false));
        std::vector<uint16_t> list(static_cast<uint16_t*>(data), static_cast<uint16_t*>(data) + small.indexCount);
        small.indexBuffer->Unlock();
        return list;
    }
    V3D Position(uint32_t slot) {
        void* data = nullptr;
        EXPECT_TRUE(small.vertexBuffer->Lock(0, 0, &data, false));
        float p[3];
        std::memcpy(p, static_cast<uint8_t*>(data) + size_t(slot) * small.stride, sizeof(p));
        small.vertexBuffer->Unlock();
        return V3D(p[0], p[1], p[2]);
    }
};

TEST_F(SmallCloth, IndexHalvesMirrorTheSimulationsTrianglesAndKeepTheLow16Bits) {
    Make(1200); // 4800 front slots: index 4464 is inside
    EXPECT_EQ(small.indexCount, 12u);
    const std::vector<float> p(12, 0.0f);
    const uint32_t example[6] = {0, 1, 2, 2, 1, 3};
    small.UpdateVertices(4, p.data(), example);
    // The first six entries are the list as given, the last six the same triangles with two
    // corners swapped: 0, 1, 2 turns into 1, 0, 2 and 2, 1, 3 into 1, 2, 3.
    EXPECT_EQ(Indices(), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3, 1, 0, 2, 1, 2, 3}));
    // 70000 - 65536 = 4464, which is below the 4800 slots, so the triangle is kept and not
    // dropped.
    const uint32_t large[6] = {70000, 1, 2, 2, 1, 3};
    small.UpdateVertices(4, p.data(), large);
    EXPECT_EQ(Indices()[0], 4464);
    // Entry 7 is the second corner of the first mirrored triangle, where the swapped first corner
    // ends up.
    EXPECT_EQ(Indices()[7], 4464);
}

TEST_F(SmallCloth, PositionsReachOnlyTheSimulatedVerticesOfEachCopy) {
    Make(25); // front count 100
    ASSERT_EQ(small.frontCount, 100u);
    std::vector<float> p;
    // 60 vertices where the cloth began with 4, as after much tearing; they still fit into the 100
    // slots.
    for (int v = 0; v < 60; ++v)
        p.insert(p.end(), {float(v), 7.0f, 0.0f});
    const uint32_t list[6] = {0, 1, 2, 2, 1, 3};
    small.UpdateVertices(60, p.data(), list);
    EXPECT_EQ(small.drawnVertexCount, 60u);
    // The slots checked are the first and last simulated vertex of each copy. Slot 159 is 100 +
    // 59, so it has to hold vertex 59.
    for (uint32_t slot : {0u, 59u, 100u, 159u})
        ExpectNear(Position(slot), V3D(float(slot % 100), 7, 0));
    // Reserve slots keep the template's place (vertex 0's).
    for (uint32_t slot : {60u, 99u, 160u, 199u})
        ExpectNear(Position(slot), where[0]);
}

TEST_F(SmallCloth, ResetLeavesNoValidClothAndAFailedLockKeepsTheDrawnCount) {
    Make(2);
    CClothHolder holder;
    EXPECT_FALSE(holder.IsValid());
    holder.UpdateVertices(4, nullptr, nullptr); // no cloth: nothing happens
    // The holder has no state of its own for validity: it follows the cloth it points to, which is
    // why it turns invalid after the reset below.
    holder.cloth = &small;
    EXPECT_TRUE(holder.IsValid());
    const std::vector<float> p(12, 3.0f);
    const uint32_t list[6] = {0, 1, 2, 2, 1, 3};
    holder.UpdateVertices(3, p.data(), list);
    EXPECT_EQ(small.drawnVertexCount, 3u);

    // The index buffer gone from the device: nothing is written.
    small.indexBuffer->ReleaseBuffer();
    // This asks for a fourth vertex. Since the index buffer can't be locked, the count stays at 3
    // and vertex 3 keeps its template place, so vertices and triangles can't get out of step.
    holder.UpdateVertices(4, p.data(), list);
    EXPECT_EQ(small.drawnVertexCount, 3u);
    ExpectNear(Position(3), where[3]);

    // The reset clears the fields and buffer pointers but keeps the type code and the vertex
    // template.
    EXPECT_EQ(small.ResetMeshFields(), 0);
    EXPECT_FALSE(small.IsValid());
    EXPECT_FALSE(holder.IsValid());
    EXPECT_EQ(small.typeCode, uint32_t(OBJ3D_CLOTH));
    EXPECT_EQ(small.frontCount, 0u);
    EXPECT_EQ(small.vertexBuffer, nullptr);
    EXPECT_GT(small.vertices.count, 0); // the template stays
}

// OpenGL on EGL: under back-face culling the cloth shows from its front and
// from behind, where a one-sided copy of its front shows from one side only.
struct ClothGL : RenderCoreTest {
    // The render fixture's own set-up, with the shader sources found from this folder.
    void SetUp() override {
        RenderDataTest::SetUp();
        const std::string data = std::string(ENGINE_TEST_SOURCE_DIR) + "/../../data/";
        // The shader sources are copied into the working folder, from which the renderer loads
        // them.
        ASSERT_EQ(std::system(("mkdir -p bmp && cp -r '" + data + "bmp/vsh' bmp/").c_str()), 0);
        GetRenderFrameVars() = RenderFrameVars();
        GetRenderCoreVars() = RenderCoreVars();
    }
};

TEST_F(ClothGL, TwoSidedClothShowsFromBothSidesUnderCulling) {
    // A machine without an OpenGL context skips the test instead of failing it.
    if (!UseGL(64, 64))
        GTEST_SKIP() << "no OpenGL context";
    // The pixel is read after the frame has been presented, so the device has to keep that frame.
    device->SetKeepPresentedFrame(true);
    Restore();
    // A square of side 20 at depth 20. With a field of view of 90 degrees it fills the middle half
    // of the picture, so the centre pixel lies well inside it.
    const V3D where[4] = {V3D(-10, -10, 20), V3D(10, -10, 20), V3D(-10, 10, 20), V3D(10, 10, 20)};
    const uint16_t two[6] = {0, 1, 2, 2, 1, 3};
    const float uvs[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    CMaterial material;
    CCloth cloth;
    ASSERT_TRUE(cloth.Init(1, 4, 6, where, two, uvs, &material));
    cloth.RestoreDeviceObjects();
    M4D projection, behind, turn, back;
    ASSERT_EQ(MatrixPerspectiveFov(&projection, 1.5707964f, 1, 1, 100), D3D_OK);
    // Moving by -40 takes the cloth from z 20 to -20, and the half turn brings it to 20 in front
    // of the eye again, now seen from behind.
    behind.SetTranslation(V3D(0, 0, -40));
    MatrixRotationY(&turn, 3.14159265f);
    MatrixMultiply(&back, behind, turn); // the eye at z 40, looking back
    // Draws one frame and returns the colour of its centre pixel without alpha. The frame is
    // cleared to black, so 0 means that nothing was seen there.
    auto centre = [&](const M4D& view, bool oneSided) {
        EXPECT_TRUE(cache->BeginScene());
        RenderCore_BeginFrame();
        g_pRenderFrame->GetTarget(8)->Activate();
        EXPECT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1, 0));
        EXPECT_TRUE(SetCameraMatrices(view, projection));
        ResetPipelineState();
        cache->SetCullMode(D3DCULL_CCW);
        if (oneSided) {
            ApplyMaterial(&material);
            SetWorldMatrix(g_IdentityMatrix);
            GetRenderPipeline()->ApplyTransforms();
            // Four vertices and two triangles from index 0 on are the front copy alone, drawn
            // without the mirrored half.
            DrawIndexedByKindBuffers(uint32_t(cloth.fvf), uint32_t(cloth.stride), cloth.vertexBuffer, cloth.indexBuffer,
                                     0, 4, 0, 2);
        } else {
            cloth.Render(nullptr);
        }
        g_pRenderFrame->GetTarget(8)->Resolve();
        g_pRenderFrame->FinalCopy();
        cache->EndScene();
        device->Present();
        uint32_t w = 0, h = 0;
        const uint32_t* pixels = nullptr;
        EXPECT_TRUE(device->GetPresentedFrame(&w, &h, &pixels));
        return pixels ? pixels[32 * w + 32] & 0xFFFFFFu : 0u;
    };
    EXPECT_NE(centre(M4D(), false), 0u) << "front";
    EXPECT_NE(centre(back, false), 0u) << "back";
    const bool frontShown = centre(M4D(), true) != 0, backShown = centre(back, true) != 0;
    // The test needs exactly one of the two views to show the cloth and leaves open which. If both
    // did, culling would be off and the checks above would prove nothing.
    EXPECT_NE(frontShown, backShown) << "culling is on";
    cloth.InvalidateDeviceObjects();
}

} // namespace

// The update writes the bytes of the plain form (the template copied whole,
// positions written over both copies, each triangle mirrored) for a cloth
// big enough to take whole blocks and a tail, with a corner beyond the
// slots once in the triangle that spans two blocks' lanes.
TEST_F(ClothDevice, UpdateMatchesThePlainCopyOfTemplatePositionsAndMirroredTriangles) {
    // 36 vertices, and 25 cells of two triangles.
    const Grid big(6); // 50 triangles a side: 150 indices
    CCloth c;
    ASSERT_TRUE(big.InitCloth(c, 1, &material));
    c.RestoreDeviceObjects();
    ASSERT_NE(c.vertexBuffer, nullptr);
    const uint32_t half = c.indexCount / 2;
    // Three fewer than the 36 slots, so the last three of each copy must come out as the template
    // has them.
    const uint32_t count = c.frontCount - 3;
    std::vector<float> moved;
    for (uint32_t v = 0; v < c.frontCount; ++v)
        moved.insert(moved.end(), {float(v), -float(v) * 0.5f, 3.0f});
    uint32_t seed = 12345;
    std::vector<uint32_t> sim(half);
    for (uint32_t& i : sim) {
        // A simple generator with a fixed start gives the same list on every run. Its unsigned
        // overflow wraps, which the language defines.
        seed = seed * 1664525u + 1013904223u;
        // The low part is always below 36. The random bits from 16 up must vanish when the index
        // is cut to 16 bits.
        i = ((seed >> 8) % c.frontCount) | ((seed & 7u) << 16); // upper bits are ignored
    }
    for (const bool beyond : {false, true}) {
        SCOPED_TRACE(beyond ? "a corner beyond the slots" : "all corners inside");
        // A copy per pass keeps the bad corner out of the shared list.
        std::vector<uint32_t> in = sim;
        if (beyond)
            in[24 + 16] = c.frontCount; // corner 1 of the triangle at entries 39 to 41
        c.UpdateVertices(count, moved.data(), in.data());

        std::vector<uint16_t> expect(c.indexCount);
        for (uint32_t t = 0; t < half; t += 3) {
            uint16_t tri[3] = {uint16_t(in[t]), uint16_t(in[t + 1]), uint16_t(in[t + 2])};
            // One bad corner turns the whole triangle into 0, 0, 0, which covers no area. This
            // happens before mirroring, so the back half gets the same zeros.
            if (tri[0] >= c.frontCount || tri[1] >= c.frontCount || tri[2] >= c.frontCount)
                tri[0] = tri[1] = tri[2] = 0;
            std::memcpy(&expect[t], tri, sizeof(tri));
            expect[half + t] = tri[1], expect[half + t + 1] = tri[0], expect[half + t + 2] = tri[2];
        }
        void* data = nullptr;
        ASSERT_TRUE(c.indexBuffer->Lock(0, 0, &data, false));
        EXPECT_EQ(std::vector<uint16_t>(static_cast<uint16_t*>(data), static_cast<uint16_t*>(data) + c.indexCount),
                  expect);
        c.indexBuffer->Unlock();

        const size_t bytes = size_t(c.vertices.count) * size_t(c.stride);
        // The expected bytes start from the whole template, so normals, coordinates and reserve
        // slots are compared as well as the positions.
        std::vector<uint8_t> plain(static_cast<const uint8_t*>(c.vertices.data),
                                   static_cast<const uint8_t*>(c.vertices.data) + bytes);
        for (uint32_t v = 0; v < count; ++v) {
            std::memcpy(&plain[size_t(v) * c.stride], &moved[size_t(v) * 3], 12);
            std::memcpy(&plain[size_t(c.frontCount + v) * c.stride], &moved[size_t(v) * 3], 12);
        }
        ASSERT_TRUE(c.vertexBuffer->Lock(0, 0, &data, false));
        EXPECT_EQ(0, std::memcmp(data, plain.data(), bytes));
        c.vertexBuffer->Unlock();
    }
    // This cloth is local to the test, so the fixture's TearDown doesn't know it, and its buffers
    // must go while the device still exists.
    c.InvalidateDeviceObjects();
}

/*
 * Builds small triangle meshes by hand and checks what CMallaD3D makes of them: a chain of pieces
 * linked by next, each with its own indices, vertex list, material, bone palette and pass mask.
 * The tests run from the build alone, through saving and loading a chain as a chunk, to merging
 * inside a CEscena and drawing on a recording device. AddTriangles and SkinPerTriangle make the
 * input, and skinning comes after the triangles because it numbers bones from the finished vertex
 * list. PackVertexBuffersMode and CurrentPassMask are shared by the whole process, so tests that
 * change them set them back at their end.
 */
#include "Engine3d/Engine/MallaD3D/MallaD3D.h"
#include "Engine3d/Render/MeshQueue.h"
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/NodoR.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/SceneFrameState.h"
#include "Engine3d/Render/VertexBufferD3D.h"
#include "Engine3d/Util/Listadin/Listadin.h"
#include "platform/d3d9/RecordingDevice.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Engine/MeshKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

namespace {

// A strip of n separate triangles, each three new corners, all with one
// material and flags word.
void AddTriangles(CMallaTri& m, int n, CMaterial* material, uint32_t flags, float x = 0.0f) {
    // The triangles are stacked along y, one unit apart: with x = 5, triangle 2 has the corners
    // (5,2), (6,2) and (5,3). Tests pass different x values to tell later which group a vertex
    // came from.
    for (int t = 0; t < n; ++t) {
        const float y = float(t);
        m.AddTriangle(Corner(x, y, 0), Corner(x + 1, y, 0), Corner(x, y + 1, 0), material, flags);
    }
}

// One bone per triangle: all three corners of triangle t hang from bone t.
void SkinPerTriangle(CMallaTri& m, int firstBone = 0) {
    // The records must exist before GetSkinRecord can fill them. Bones come from integer division,
    // so vertices 0 to 2 get firstBone and 3 to 5 get firstBone + 1; this holds only while every
    // triangle has three corners of its own, in order.
    m.CreateSkinRecords();
    for (int v = 0; v < m.GetVertexCount(); ++v) {
        SkinRecord& s = m.GetSkinRecord(v);
        s.influenceCount = 1;
        s.bones[0] = int16_t(firstBone + v / 3);
        s.weights[0] = 1.0f;
    }
}

// The mesh itself is the first piece of its chain, so the list starts with its own count and is
// never empty.
std::vector<int> PieceTriangles(const CMallaD3D& d) {
    std::vector<int> out;
    for (const CMallaD3D* p = &d; p; p = p->next)
        out.push_back(p->triangleCount);
    return out;
}

TEST(Listadin, GrowsInSteps) {
    Listadin l(20, 16);
    EXPECT_EQ(l.magic, 0x6E69444Cu);
    l.Append(1);
    EXPECT_EQ(l.Capacity(), 16);
    for (int i = 1; i < 16; ++i)
        l.Append(1);
    // The sixteenth item still fits in 16: the list grows when an append no longer fits, not when
    // it becomes full.
    EXPECT_EQ(l.Capacity(), 16);
    l.Append(1);
    EXPECT_EQ(l.Capacity(), 32);
    l.Append(40); // (17 + 16 + 40 - 1) rounded down to 16s
    EXPECT_EQ(l.Capacity(), 64);
    // 17 single items and the block of 40 make 57, which the rounded-down capacity of 64 still
    // holds.
    EXPECT_EQ(l.Count(), 57);
}

TEST(MallaD3DBuild, SkinningSettingsDefaults) {
    EXPECT_EQ(UseSkinningSetting(), 2);
    EXPECT_EQ(UseSkinCacheSetting(), 1);
}

TEST(MallaD3DBuild, TriangleLimitSplitsAndWarnsOnce) {
    CMaterial mat;
    mat.SetName("rock");
    CMallaTri m;
    // One triangle over the limit, all with the same material and flags and no skin, so the
    // triangle count alone can cause the split. A full piece has at most 20480 * 3 = 61440
    // vertices, which 16-bit indices can still reach.
    AddTriangles(m, MALLAD3D_MAX_TRIANGLES + 1, &mat, 0);
    LogCatcher log;
    CMallaD3D d;
    uint32_t mask = 0;
    d.BuildFromTriangleMesh(&m, MALLAD3D_NO_WELD, 0, &mask, 0);
    EXPECT_EQ(PieceTriangles(d), (std::vector<int>{20480, 1}));
    EXPECT_EQ(log.Count("WARN: CMallaD3D: Triangle limit reached (20480): rock\n"), 1);
    EXPECT_EQ(d.pieceIndex, 0);
    EXPECT_EQ(d.next->pieceIndex, 1);
    // The mask handed back covers the whole chain, not just the first piece.
    EXPECT_EQ(mask, uint32_t(RENDERPASS_STANDARD | RENDERPASS_SHADOWS));
}

TEST(MallaD3DBuild, BoneSplitKeepsEveryPaletteWithinLimit) {
    CMaterial mat;
    CMallaTri m;
    // Forty triangles on forty bones, against a palette of at most 38: the first piece closes
    // after 38 triangles and the last two start another.
    AddTriangles(m, 40, &mat, 0);
    SkinPerTriangle(m);
    CMallaD3D d;
    uint32_t mask = 0;
    d.BuildFromTriangleMesh(&m, MALLAD3D_TANGENTS, 0, &mask, 0);
    ASSERT_EQ(PieceTriangles(d), (std::vector<int>{38, 2}));
    EXPECT_EQ(d.paletteCount, 38);
    EXPECT_EQ(d.next->paletteCount, 2);
    // Each vertex has a single influence, which is what makes the piece count as one-bone.
    EXPECT_TRUE(d.skinned && d.oneBone);
    // The second piece's palette names the bones its triangles use.
    std::set<int> bones(d.next->palette, d.next->palette + d.next->paletteCount);
    // Compared as a set, so the order of the palette's entries is left open. Finding 38 and 39
    // here also shows that triangles go to the pieces in mesh order.
    EXPECT_EQ(bones, (std::set<int>{38, 39}));
}

// Bone ids past the old 512-entry flag arrays, and a skinned mesh built
// without the tangent flag (no source-vertex map before) or position-only.
TEST(MallaD3DBuild, SkinnedEdgeCases) {
    CMaterial mat;
    CMallaTri m;
    AddTriangles(m, 3, &mat, 0);
    SkinPerTriangle(m, 1000);
    CMallaD3D plain;
    // The pass mask pointer may be null when the caller has no use for the mask.
    plain.BuildFromTriangleMesh(&m, 0, 0, nullptr, 0);
    ASSERT_EQ(plain.paletteCount, 3);
    // The palette holds the mesh's own bone ids: the third triangle hangs from 1000 + 2.
    EXPECT_EQ(plain.palette[2], 1002);

    CMallaD3D positions;
    // Starts at a value that is not zero to show that the build overwrites the caller's mask: a
    // NODO_NO_RENDER mesh must bring it to 0, not leave 7.
    uint32_t mask = 7;
    positions.BuildFromTriangleMesh(&m, 0, NODO_NO_RENDER, &mask, 0);
    EXPECT_EQ(positions.vertices.kind, int(VF_POS));
    EXPECT_EQ(positions.paletteCount, 0);
    EXPECT_EQ(mask, 0u);
}

TEST(MallaD3DBuild, GroupsSortFlagsZeroFirstAndShadowPieces) {
    CMaterial mat;
    CMallaTri m;
    // The flags-1 triangle is added first on purpose, so that finding the other one at the head of
    // the chain proves the sort and not the order of adding.
    AddTriangles(m, 1, &mat, 1);
    AddTriangles(m, 1, &mat, 0, 5.0f);
    CMallaD3D d;
    uint32_t mask = 0;
    d.BuildFromTriangleMesh(&m, MALLAD3D_TANGENTS, 0, &mask, 0);
    ASSERT_EQ(PieceTriangles(d), (std::vector<int>{1, 1}));
    EXPECT_EQ(d.vertices.GetPosition(0).x >= 5.0f, true); // the flags-0 triangle
    EXPECT_EQ(d.passMask, uint32_t(RENDERPASS_STANDARD | RENDERPASS_SHADOWS));
    // Face flag 1 makes a shadow-only piece: it leaves the standard passes and keeps only
    // positions, although tangents were asked for.
    EXPECT_EQ(d.next->passMask, uint32_t(RENDERPASS_SHADOWS_OPT));
    EXPECT_EQ(d.next->vertices.kind, int(VF_POS));
    // Working the masks out again on the piece alone must give the same answer, so the piece
    // itself has to remember that it is shadow-only.
    EXPECT_EQ(d.next->ComputePassMasks(0, 0), uint32_t(RENDERPASS_SHADOWS_OPT));
    EXPECT_EQ(mask, uint32_t(RENDERPASS_STANDARD | RENDERPASS_SHADOWS | RENDERPASS_SHADOWS_OPT));
}

TEST(MallaD3DBuild, UnusedChannelsDoNotSplitVertices) {
    CMaterial mat;
    mat.shaderType = SHADER_TYPE_STANDARD; // keeps channels 0 and 1
    CMallaTri m;
    m.AddTriangle(Corner(0, 0, 0), Corner(1, 0, 0), Corner(0, 1, 0), &mat, 0);
    // Shares the edge from (1,0) to (0,1) with the first triangle, so the six corners have four
    // distinct positions. MALLAD3D_NO_WELD still lets fully equal corners share a vertex, hence
    // the count of 4 below.
    m.AddTriangle(Corner(1, 0, 0), Corner(0, 1, 0), Corner(1, 1, 0), &mat, 0);
    m.CreateChannel(2);
    m.channels[2]->entries[0][1] = V3D(0.3f, 0, 0); // differs, but unused
    CMallaD3D d;
    d.BuildFromTriangleMesh(&m, MALLAD3D_NO_WELD, 0, nullptr, 0);
    EXPECT_EQ(d.vertices.count, 4);
    // Put back so that channel 2 cannot explain the next result. The change in channel 1 then
    // parts the two corners at (1,0), and 4 vertices become 5.
    m.channels[2]->entries[0][1] = V3D();
    m.CreateChannel(1);
    m.channels[1]->entries[0][1] = V3D(0.3f, 0, 0); // used: stays apart
    CMallaD3D e;
    e.BuildFromTriangleMesh(&m, MALLAD3D_NO_WELD, 0, nullptr, 0);
    EXPECT_EQ(e.vertices.count, 5);
}

TEST(MallaD3DBuild, FormatsAndPassMasksByMaterial) {
    struct Case {
        int shader;
        uint32_t flags;
        unsigned buildFlags;
        int kind;
        uint32_t mask;
    } cases[] = {
        {SHADER_TYPE_NONE, 0, 0, VF_TEX1, RENDERPASS_STANDARD | RENDERPASS_SHADOWS},
        {SHADER_TYPE_NONE, 0, MALLAD3D_TANGENTS, VF_TEX1TG, RENDERPASS_STANDARD | RENDERPASS_SHADOWS},
        {SHADER_TYPE_NONE, 0x400, 0, VF_TEX1, RENDERPASS_SELFILUM},
        {SHADER_TYPE_NONE, 0x40000, 0, VF_TEX1TG, RENDERPASS_STANDARD | RENDERPASS_SHADOWS},
        {SHADER_TYPE_SELFILUM, 0x400, 0, VF_TEX1, RENDERPASS_SELFILUM | RENDERPASS_GLOW},
        {SHADER_TYPE_SNOW, 0, 0, VF_TEX1TG, RENDERPASS_TERRAIN | RENDERPASS_SHADOWS},
        {SHADER_TYPE_GRASS, 0, 0, VF_TEX1, RENDERPASS_VEGETATION},
        {SHADER_TYPE_MIST, 0, 0, VF_TEX1TG, RENDERPASS_MIST},
        {SHADER_TYPE_BLEND, 0x80, 0, VF_TEX1, RENDERPASS_DECAL},
        {SHADER_TYPE_PHANTOM, 0, 0, VF_TEX1TG, RENDERPASS_PHANTOM},
    };
    const int saved = PackVertexBuffersMode();
    // The accessor returns a reference to the shared setting; the kinds in the table are those
    // expected with the mode at 0.
    PackVertexBuffersMode() = 0;
    // The SHADER_TYPE_NONE rows take the causes one at a time: tangents come either from the build
    // flag or from material flag 0x40000, while material flag 0x400 swaps the standard and shadow
    // passes for RENDERPASS_SELFILUM.
    for (const Case& c : cases) {
        CMaterial mat;
        mat.shaderType = c.shader;
        mat.flags = c.flags;
        CMallaTri m;
        // The face flags stay 0, so a differing mask comes from the material's shader type and
        // flags, not from the triangle.
        AddTriangles(m, 1, &mat, 0);
        CMallaD3D d;
        d.BuildFromTriangleMesh(&m, c.buildFlags, 0, nullptr, 0);
        EXPECT_EQ(d.vertices.kind, c.kind) << "shader " << c.shader;
        EXPECT_EQ(d.passMask, c.mask) << "shader " << c.shader;
    }
    // A piece without a material takes the plain mask and format.
    CMallaTri bare;
    AddTriangles(bare, 1, nullptr, 0);
    CMallaD3D d;
    d.BuildFromTriangleMesh(&bare, 0, 0, nullptr, 0);
    EXPECT_EQ(d.material, nullptr);
    EXPECT_EQ(d.vertices.kind, int(VF_TEX1));
    EXPECT_EQ(d.passMask, uint32_t(RENDERPASS_STANDARD | RENDERPASS_SHADOWS));
    PackVertexBuffersMode() = saved;
}

TEST(MallaD3DBuild, VertexColoursAndBackToTriangles) {
    const int saved = PackVertexBuffersMode();
    PackVertexBuffersMode() = 0;
    const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
    struct Case {
        V3D colour;
        float occlusion;
        uint32_t packed;
    } cases[] = {
        {V3D(1.0f, 0.5f, 0.0f), 0.5f, 0x7FFF7F00u},
        // a damaged scene's values no integer holds: 255 above, 0 below and for NaN
        {V3D(inf, -inf, nan), inf, 0xFFFF0000u},
        {V3D(1e20f, 2.0f, -1e20f), nan, 0x00FFFE00u},
    };
    // The packed word is occlusion, red, green, blue from the top byte down. In the first case 0.5
    // * 255 = 127.5 is cut to 127, which is 7F, both for the occlusion and for green. In the last
    // case 2.0 gives 510, which an integer does hold, so it is not limited to 255: 510 is 0x1FE
    // and its low byte FE is expected.
    for (const Case& c : cases) {
        CMaterial mat;
        CMallaTri m;
        // The first corner alone has u = 0.25, a mark to find it by after the build.
        m.AddTriangle(Corner(0, 0, 0, 0.25f, 0.5f), Corner(1, 0, 0), Corner(0, 1, 0), &mat, 0);
        m.CreateChannel(0);
        m.CreateChannel(1);
        m.channels[0]->entries[0][0] = c.colour;
        // Only x of channel 1 matters here: it becomes the top byte of the packed colour.
        m.channels[1]->entries[0][0] = V3D(c.occlusion, 0, 0);
        CMallaD3D d;
        d.BuildFromTriangleMesh(&m, MALLAD3D_NO_WELD, 0, nullptr, 0);
        ASSERT_EQ(d.vertices.kind, int(VF_TEX1));
        uint32_t colour = 0;
        bool found = false;
        for (int i = 0; i < d.vertices.count; ++i) {
            float u, v;
            d.vertices.GetUV(i, &u, &v);
            // Vertices are searched for by their mark and not by index, as the build may order
            // them differently. 0.25 is exact in binary, so comparing with == works.
            if (u == 0.25f) {
                std::memcpy(&colour, d.vertices.GetElement(VE_COLOR, i), 4);
                found = true;
            }
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(colour, c.packed) << std::hex << c.packed;
        // The way back must restore the triangle with its three vertices and the very same
        // material pointer.
        CMallaTri back(&d, true);
        EXPECT_EQ(back.GetTriangleCount(), 1);
        EXPECT_EQ(back.GetVertexCount(), 3);
        EXPECT_EQ(back.GetTriangle(0).material, &mat);
    }
    PackVertexBuffersMode() = saved;
}

struct DeviceMeshFile : ::testing::Test {
    TempFolder folder;
    CMaterial* table[2] = {new CMaterial(), new CMaterial()};
    int32_t count = 2;
    CMaterial** list = table;
    // Materials pass through a chunk by way of this table. Save and Load use the same one, so a
    // loaded piece must point to the same CMaterial object as the saved piece.
    sChunkContext context{&count, &list, nullptr};
    ~DeviceMeshFile() override {
        delete table[0];
        delete table[1];
    }
    bool Save(CMallaD3D& d) {
        cChunkStream s;
        if (s.Open(folder.Path("md3d.bin").c_str(), "wb") != 0)
            return false;
        bool ok = d.Save(&s, &context);
        // Close comes first in the condition so that the stream is closed even when Save failed; a
        // failing close also counts as a failed save.
        return s.Close() == 0 && ok;
    }
    bool Load(CMallaD3D* d) {
        cChunkStream s;
        if (s.Open(folder.Path("md3d.bin").c_str(), "rb") != 0)
            return false;
        bool ok = d->Load(&s, &context);
        s.Close();
        return ok;
    }
    // A three-piece skinned chain: three materials, one bone each.
    void BuildChain(CMallaD3D* d) {
        // This mesh dies at the end of the function while the chain lives on, so the pieces must
        // own all the data they took from it.
        CMallaTri m;
        table[0]->SetName("a");
        table[1]->SetName("b");
        AddTriangles(m, 2, table[0], 0);
        AddTriangles(m, 1, table[1], 0, 4.0f);
        // Same material as the triangle before, but flags word 2 puts it in a group of its own.
        // Two materials therefore give three pieces, of 2, 1 and 1 triangles.
        AddTriangles(m, 1, table[1], 2, 8.0f);
        SkinPerTriangle(m);
        d->BuildFromTriangleMesh(&m, MALLAD3D_TANGENTS, 0, nullptr, 0);
    }
};

TEST_F(DeviceMeshFile, NestedChainRoundTrip) {
    CMallaD3D d;
    BuildChain(&d);
    ASSERT_EQ(d.CountPieces(), 3);
    ASSERT_TRUE(Save(d));
    // Read now because the second save below writes to the same file.
    const std::string bytes = ReadAll(folder.Path("md3d.bin"));
    // Three "MD3D" tags, each following chunk inside the one before.
    std::vector<size_t> tags;
    for (size_t at = bytes.find("MD3D"); at != std::string::npos; at = bytes.find("MD3D", at + 1))
        tags.push_back(at);
    ASSERT_EQ(tags.size(), 3u);
    CMallaD3D r;
    ASSERT_TRUE(Load(&r));
    ASSERT_EQ(r.CountPieces(), 3);
    const CMallaD3D* a = &d;
    const CMallaD3D* b = &r;
    for (; a && b; a = a->next, b = b->next) {
        EXPECT_EQ(b->triangleCount, a->triangleCount);
        // Six bytes a triangle: three 16-bit indices.
        EXPECT_EQ(std::memcmp(b->indices, a->indices, size_t(a->triangleCount) * 6), 0);
        EXPECT_EQ(b->vertices.kind, a->vertices.kind);
        EXPECT_EQ(b->vertices.count, a->vertices.count);
        EXPECT_EQ(b->material, a->material);
        EXPECT_EQ(b->paletteCount, a->paletteCount);
        EXPECT_EQ(b->oneBone, a->oneBone);
        EXPECT_EQ(b->skinned, 1);
        EXPECT_EQ(b->passMask, a->passMask);
        EXPECT_EQ(b->pieceIndex, a->pieceIndex);
        EXPECT_EQ(b->chainBox.max.y, a->chainBox.max.y);
    }
    // Saving the loaded chain gives the same bytes.
    ASSERT_TRUE(Save(r));
    EXPECT_EQ(ReadAll(folder.Path("md3d.bin")), bytes);
}

// Byte offsets in the chunk of a one-piece, one-triangle, no-owner save.
struct OnePiece {
    // The single triangle's three 16-bit indices fill bytes 24 to 29, so the next field starts at
    // 30. A second triangle or a change of layout moves it.
    size_t version = 8, count = 16, indices = 24, lfvf = 30;
};

TEST_F(DeviceMeshFile, VersionFourAndDamagedChunks) {
    CMaterial mat;
    CMallaTri m;
    AddTriangles(m, 1, table[0], 0);
    SkinPerTriangle(m);
    CMallaD3D d;
    d.BuildFromTriangleMesh(&m, MALLAD3D_TANGENTS, 0, nullptr, 0);
    ASSERT_EQ(d.oneBone, 1);
    ASSERT_TRUE(Save(d));
    const std::string good = ReadAll(folder.Path("md3d.bin"));
    OnePiece at;
    // The tail after the vertex list: skinned, count, size, one palette
    // entry, one bone, material, piece index, boxes, centre, mask, has next.
    const size_t tail = 4 + 4 + 4 + 2 + 4 + 4 + 4 + 24 + 24 + 12 + 4 + 4;
    // The tail adds up to 94 bytes and is measured from the end, so the size of the vertex list
    // does not matter. The palette count follows the 4-byte skinned field; the one-bone field
    // follows two more 4-byte fields and the single 2-byte palette entry, at 4 + 4 + 4 + 2 = 14.
    const size_t paletteCountAt = good.size() - tail + 4;
    const size_t oneBoneAt = good.size() - tail + 14;
    // Patches four bytes in a fresh copy, so each case has exactly one kind of damage.
    auto with = [&](size_t where, int32_t v) {
        std::string b = good;
        std::memcpy(&b[where], &v, 4);
        return b;
    };
    {
        std::string v4 = with(at.version, 4);
        // Version 4 has no one-bone field, so its four bytes are cut out as well as the version
        // number being changed.
        v4.erase(oneBoneAt, 4);
        WriteAll(folder.Path("md3d.bin"), v4);
        CMallaD3D r;
        ASSERT_TRUE(Load(&r));
        EXPECT_EQ(r.oneBone, 0);
        // The material comes right after the missing field; the right pointer shows that the
        // reader did not skip four bytes too many.
        EXPECT_EQ(r.material, table[0]);
    }
    std::string badIndex = good;
    // Two bytes into the indices is the second corner; the piece has only vertices 0 to 2.
    badIndex[at.indices + 2] = 9;
    // The last field says whether another piece follows. It is set to 1 and followed by the first
    // 20 bytes of a good chunk, which end right after the triangle count, so the next piece has no
    // indices to read.
    std::string withNext = with(good.size() - 4, 1) + good.substr(0, 20);
    const std::string cases[] = {
        badIndex,                         // index beyond the three vertices
        with(paletteCountAt, 39),         // palette longer than 38
        with(at.count, 0x7FFFFFFF),       // more triangles than bytes
        with(at.count, -2),               // negative triangle count
        with(good.size() - tail + 18, 7), // material beyond the table
        good.substr(0, good.size() - 9),  // short
        withNext,                         // a broken next piece
    };
    for (const std::string& bytes : cases) {
        LogCatcher log;
        WriteAll(folder.Path("md3d.bin"), bytes);
        CMallaD3D r;
        EXPECT_FALSE(Load(&r));
        // A failed load must leave the piece empty. This holds for the broken next piece too,
        // where the first piece was itself complete.
        EXPECT_EQ(r.next, nullptr);
        EXPECT_EQ(r.indices, nullptr);
        EXPECT_EQ(r.vertices.count, 0);
        EXPECT_FALSE(log.text.empty());
    }
}

TEST(MallaD3DScene, BuildMergeCountAndBounds) {
    CEscena scene;
    CMaterial mat;
    CNodo3D* group = new CNodo3D();
    group->SetName("group");
    group->flags = NODO_GROUP | NODO_NO_RENDER;
    scene.AddNode(group);
    for (int i = 0; i < 2; ++i) {
        CNodo3D* n = new CNodo3D();
        n->SetNameF("part%d", i);
        scene.AddNode(n);
        n->SetParent(group);
        // The parts stand at x = 0 and x = 10; merging has to bake these offsets into the group's
        // single mesh.
        n->position = V3D(10.0f * float(i), 0, 0);
        CMallaTri* m = new CMallaTri();
        AddTriangles(*m, 1, &mat, 0);
        n->SetObject(m);
    }
    CNodo3D* ghost = new CNodo3D();
    ghost->SetName("ghost");
    ghost->flags = NODO_NO_RENDER;
    scene.AddNode(ghost);
    CMallaTri* gm = new CMallaTri();
    // Two triangles reach y = 2, while the parts reach only y = 1; the bounds check below relies
    // on this difference.
    AddTriangles(*gm, 2, &mat, 0);
    ghost->SetObject(gm);

    scene.MergeMeshes(false, nullptr);
    ASSERT_EQ(group->GetObjectType(), OBJ3D_MALLATRI);
    EXPECT_EQ(group->flags & NODO_NO_RENDER, 0u);
    // Four nodes went in; the group, which now holds the merged mesh, and the ghost remain.
    EXPECT_EQ(scene.CountNodes(), 2); // the emptied parts are pruned
    EXPECT_EQ(static_cast<CMallaTri*>(group->object)->GetTriangleCount(), 2);

    scene.BuildDeviceMeshes(0x12);
    ASSERT_EQ(group->GetObjectType(), OBJ3D_MALLAD3D);
    ASSERT_EQ(ghost->GetObjectType(), OBJ3D_MALLAD3D);
    EXPECT_EQ(scene.CountMeshParts(), 2);
    // Hidden parts count too: two merged triangles and the ghost's two.
    EXPECT_EQ(scene.CountTriangles(), 4);
    CMallaD3D* g = static_cast<CMallaD3D*>(ghost->object);
    EXPECT_EQ(g->vertices.kind, int(VF_POS));
    EXPECT_EQ(ghost->passMask, 0u);
    EXPECT_EQ(g->owner, ghost);
    EXPECT_EQ(scene.passMask, uint32_t(RENDERPASS_STANDARD | RENDERPASS_SHADOWS));
    scene.ComputeBounds();
    // The second part's offset of 10 plus the triangle's width of 1.
    EXPECT_EQ(scene.bounds.max.x, 11.0f);
    // The visible bounds leave the ghost out, or this would be 2.
    EXPECT_EQ(scene.visibleBounds.max.y, 1.0f);

    // The device meshes travel inside the scene chunk.
    TempFolder folder;
    {
        cChunkStream s;
        ASSERT_EQ(s.Open(folder.Path("scene.bin").c_str(), "wb"), 0);
        ASSERT_EQ(scene.Write(&s, 0), 0);
        // The file must be closed before it is opened again for reading.
        ASSERT_EQ(s.Close(), 0);
    }
    CEscena back;
    {
        cChunkStream s;
        ASSERT_EQ(s.Open(folder.Path("scene.bin").c_str(), "rb"), 0);
        ASSERT_EQ(back.Read(&s, 0), 0);
        s.Close();
    }
    EXPECT_EQ(back.CountMeshParts(), 2);
    EXPECT_EQ(back.CountTriangles(), 4);
    CNodo3D* ghostBack = back.FindNode("ghost");
    ASSERT_NE(ghostBack, nullptr);
    ASSERT_EQ(ghostBack->GetObjectType(), OBJ3D_MALLAD3D);
    // The owner has to be the node of the scene just read, not the one that was saved.
    EXPECT_EQ(static_cast<CMallaD3D*>(ghostBack->object)->owner, ghostBack);
}

// The recording device receives exactly the list's bytes and indices; an
// empty piece and a position-only node get no buffers; drawing stops at the
// first piece without vertices; a piece's draw reaches the device.
TEST(MallaD3DDevice, StaticBuffersHoldTheListBytes) {
    // The device is chosen when the engine starts, so the variable has to be set before
    // InitEngine3D.
    setenv("DUSKMIRE_RENDER", "recording", 1);
    GetRenderVars().FullScreen = 0;
    ASSERT_TRUE(InitEngine3D());
    CMaterial mat;
    CMallaTri m;
    AddTriangles(m, 2, &mat, 0);
    CNodo3D* node = new CNodo3D();
    node->AddRef();
    node->SetObject(new CMallaTri(&m));
    // The build replaces the node's triangle mesh with a device mesh, which is why the cast below
    // holds only after it.
    ASSERT_TRUE(node->BuildMallaD3D(0));
    CMallaD3D* d = static_cast<CMallaD3D*>(node->object);
    d->RestoreDeviceObjects();
    ASSERT_NE(d->vertexBuffer, nullptr);
    ASSERT_NE(d->indexBuffer, nullptr);
    ASSERT_NE(d->instance, nullptr);
    EXPECT_EQ(d->instance->slots[0], -1);
    EXPECT_EQ(d->bufferFormat, d->vertices.kind);
    void* bytes = nullptr;
    const size_t size = size_t(d->vertices.count) * size_t(d->vertices.GetStride());
    ASSERT_TRUE(d->vertexBuffer->Lock(0, 0, &bytes, false));
    EXPECT_EQ(std::memcmp(bytes, d->vertices.data, size), 0);
    d->vertexBuffer->Unlock();
    ASSERT_TRUE(d->indexBuffer->Lock(0, 0, &bytes, false));
    EXPECT_EQ(std::memcmp(bytes, d->indices, size_t(d->triangleCount) * 6), 0);
    d->indexBuffer->Unlock();

    // A piece is queued only for passes in its mask, so the current pass must be one it takes part
    // in.
    CurrentPassMask = RENDERPASS_STANDARD;
    // Element 12 is the x translation. The value is looked for in the cache after the flush, to
    // show that the draw used this node's world matrix.
    node->world.m[12] = 3.0f;
    RecordingDeviceControl* control = GetRecordingControl(GetMotorApp()->GetDevice());
    ASSERT_NE(control, nullptr);
    // Forgets earlier draws, so that the single draw counted below is this piece's.
    control->ClearDraws();
    ASSERT_TRUE(g_pRenderStateCache->BeginScene());
    d->Render(nullptr);
    EXPECT_EQ(GetMeshQueueCount(), 1); // queued, drawn at the flush
    // Must come before EndScene: Render only queues the piece, and the flush is what issues the
    // draw.
    FlushMeshQueue();
    g_pRenderStateCache->EndScene();
    EXPECT_EQ(RenderStats().drawCalls, 1u);
    // One indexed triangle list over the piece's buffers reached the device.
    ASSERT_EQ(control->Draws().size(), 1u);
    EXPECT_EQ(control->Draws()[0].kind, RECORDED_DRAW_INDEXED);
    EXPECT_EQ(control->Draws()[0].type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(control->Draws()[0].primCount, uint32_t(d->triangleCount));
    EXPECT_EQ(control->Draws()[0].numVertices, uint32_t(d->vertices.count));
    EXPECT_EQ(g_pRenderStateCache->Transform(RT_WORLD).m[12], 3.0f);
    EXPECT_EQ(g_pCurrentMeshNode->material, &mat);
    CurrentPassMask = 0;

    // Frees only the device side; the vertex list and indices stay, so RestoreDeviceObjects can be
    // called again further down.
    d->InvalidateDeviceObjects();
    EXPECT_EQ(d->vertexBuffer, nullptr);
    EXPECT_EQ(d->instance, nullptr);

    CMallaD3D empty;
    // With no vertices the call reports failure (a negative result).
    EXPECT_EQ(empty.CreateBuffers(), int32_t(0x80004005));
    // The flag is set after the build, so the restore has to look at the node's present flags: it
    // makes the instance but no buffers.
    node->flags |= NODO_NO_RENDER;
    d->RestoreDeviceObjects();
    EXPECT_EQ(d->vertexBuffer, nullptr);
    EXPECT_NE(d->instance, nullptr);
    node->DecRef();
    // From here on d dangles. The object is deleted apart from the node so that the next check
    // sees the effect of the piece's own removal.
    node->DeleteObject();
    EXPECT_EQ(g_pCurrentMeshNode, nullptr); // the deleted piece is no pass's current part
    delete node;
    // Later tests start the engine with their own device hooks.
    CloseEngine3D();
}

} // namespace

// A model's draw record tells the shadow map whether the model's scene holds
// shadow-only parts, and forgets it for a scene without them.
TEST(MallaD3DDevice, ModelRecordSaysWhetherTheSceneHasAShadowMesh) {
    CMaterial mat;
    CMallaTri m;
    AddTriangles(m, 1, &mat, 0);
    CMallaD3D d;
    uint32_t mask = 0;
    d.BuildFromTriangleMesh(&m, 0, 0, &mask, 0);
    CEscena scene;
    CModelo model;
    model.scene = &scene; // not counted: taken back before the model goes
    CNodoR entry;
    entry.model = &model;
    const uint32_t saved = CurrentPassMask;
    CurrentPassMask = 0; // nothing queued: the record alone is looked at
    // The order matters: both rounds use the same entry, so the second one shows that a flag set
    // earlier is cleared again and not just never set.
    for (uint8_t shadowOnly : {1, 0}) {
        scene.hasShadowOnlyParts = shadowOnly;
        d.Render(&entry);
        ASSERT_NE(entry.renderRecord, nullptr);
        EXPECT_EQ((entry.renderRecord->renderFlags & RENDERPASS_SHADOWS_OPT) != 0, shadowOnly == 1)
            << int(shadowOnly);
        EXPECT_EQ(entry.renderRecord->model, &model);
    }
    CurrentPassMask = saved;
    // The model was given a plain pointer to a local scene without a counted reference, so it must
    // not still hold it when it is destroyed.
    model.scene = nullptr;
}

// Map parts: the list's operations, the sector table's merge, light-map
// materials and the "MLST" chunk as the map build's cache stores it.
#include "Engine3d/Engine/MapParts.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/MapBuild.h"
#include "Engine3d/Engine/SceneKit.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Util/LooseDataFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

namespace map_parts_test {

// RoundTrip writes and reads under this one level path. The cache lands beside it as
// Levels/T/Map/BuildMap.mpc, in the folder that SetUp creates.
const char* const kPartsLevel = "Levels/T/Map/Map3D.m3d";

// Builds count separate triangles lying in the plane y = 0, each 10 units further along x, so no
// two share a corner. Materials are dealt out in turn: 5 triangles over 2 materials get 0, 1, 0,
// 1, 0. A materialCount of 0 gives null materials and also keeps the modulo from dividing by zero.
// The caller takes over the new mesh.
CMallaTri* Triangles(int count, CMaterial* const* materials, int materialCount) {
    CMallaTri* m = new CMallaTri();
    for (int t = 0; t < count; ++t) {
        CornerRecord c[3];
        // Zeroing first gives the corner fields not set below a definite value.
        std::memset(c, 0, sizeof(c));
        for (int k = 0; k < 3; ++k) {
            // Triangle 1, for example, gets the corners (10, 0, 0), (15, 0, 0) and (10, 0, 5).
            c[k].position[0] = float(t * 10 + (k == 1 ? 5 : 0));
            c[k].position[2] = float(k == 2 ? 5 : 0);
            c[k].normal[1] = 1.0f;
        }
        m->AddTriangle(c[0], c[1], c[2], materialCount ? materials[t % materialCount] : nullptr, 0);
    }
    return m;
}

// A part made without a mesh is what RemoveEmptyParts counts as empty. The tests hand the result
// to a list and don't delete it themselves.
sMapPart* Part(const char* name, bool withMesh) {
    sMapPart* p = new sMapPart();
    p->name = name;
    if (withMesh)
        p->mesh = Triangles(1, nullptr, 0);
    return p;
}

// Ends each name with a semicolon, so one string comparison checks both the order and the number
// of parts. An empty list gives an empty string.
std::string Names(const CMapPartList& list) {
    std::string out;
    for (const sMapPart* p : list)
        out += std::string(p->name.c_str()) + ";";
    return out;
}

// Members are constructed before SetUp runs, so the data folder is in place when the relative
// directories are made.
struct MapPartsTest : ::testing::Test {
    LooseDataFolder folder;
    LogCapture log;
    void SetUp() override { std::filesystem::create_directories("Levels/T/Map"); }
    // Runs after a failed ASSERT too, so materials one test put in the global list don't reach the
    // next test.
    void TearDown() override { GetGlobalMaterialList().DeleteAll(); }
};

TEST_F(MapPartsTest, RemovingEmptyPartsFillsEachHoleWithTheLastPart) {
    // The flags say which of A, B and C have a mesh. In the second case the last part is itself
    // empty, so it must not survive by being moved into the hole left by A.
    struct Case {
        bool mesh[3];
        const char* left;
    } cases[] = {{{true, false, true}, "A;C;"}, {{false, true, false}, "B;"}, {{false, false, false}, ""}};
    for (const Case& c : cases) {
        CMapPartList list;
        list.Reserve(4);
        // The temporary string is gone once Append returns, so Names can only work later if the
        // part's name holds its own copy of the text.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(list.Append(Part(std::string(1, char('A' + i)).c_str(), c.mesh[i])));
        list.RemoveEmptyParts();
        EXPECT_EQ(Names(list), c.left);
    }
}

TEST_F(MapPartsTest, AListKeepsToItsCapacityAndACopyTakesTheMeshOnlyWhenAsked) {
    CMapPartList list;
    // Two places: the two copies below fill them, which sets up the refusal of the third.
    list.Reserve(2);
    sMapPart source;
    source.passBits = 2048;
    source.nodeFlags = 7;
    source.sector = 3;
    source.reserved = 0;
    source.lightNumber = 5;
    source.name = "Wall";
    source.mesh = Triangles(2, nullptr, 0);
    // Remembered here because source.mesh turns null once a copy takes the mesh.
    CMallaTri* mesh = source.mesh;
    // Without taking the mesh, the copy ends with a null mesh and the source is left as it was.
    sMapPart* kept = list.AppendCopy(&source, false);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->mesh, nullptr);
    EXPECT_EQ(source.mesh, mesh);
    // Taking moves the pointer rather than duplicating the mesh, so source and copy never both
    // hold it.
    sMapPart* taken = list.AppendCopy(&source, true);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->mesh, mesh);
    EXPECT_EQ(source.mesh, nullptr);
    EXPECT_EQ(taken->passBits, 2048u);
    EXPECT_EQ(taken->nodeFlags, 7u);
    EXPECT_EQ(taken->sector, 3);
    EXPECT_EQ(taken->lightNumber, 5);
    EXPECT_STREQ(taken->name.c_str(), "Wall");
    // Compares addresses, not text: the copy must have its own name storage, since the source may
    // change or go away first.
    EXPECT_NE(taken->name.c_str(), source.name.c_str());
    // full: the part is refused with a log line, the source keeps its mesh
    source.mesh = Triangles(1, nullptr, 0);
    EXPECT_EQ(list.AppendCopy(&source, true), nullptr);
    EXPECT_NE(source.mesh, nullptr);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(log.Count("more than 2 parts"), 1);
    // Clear gives up the reserved capacity along with the parts.
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
}

// The slot index passed in decides where a part goes, and the slot's sector number is one lower:
// slot 2 holds sector 1. Both sources leave their own sector field unset here.
TEST_F(MapPartsTest, SectorTableMergesIntoOnePartPerSector) {
    CSectorPartTable table(4);
    sMapPart a;
    a.passBits = 8;
    a.lightNumber = 2;
    // A non-zero value, so that the 0 expected in the slot shows that node flags are not carried
    // over by the merge.
    a.nodeFlags = 99;
    a.mesh = Triangles(2, nullptr, 0);
    sMapPart b;
    b.passBits = 1;
    b.mesh = Triangles(3, nullptr, 0);
    EXPECT_TRUE(table.MergeIntoSector(2, &a));
    EXPECT_TRUE(table.MergeIntoSector(2, &b));
    // Only one slot is filled, yet the count is 3: it reaches up to the highest used index, 2 + 1.
    EXPECT_EQ(table.Count(), 3);
    const sMapPart* slot = table.Slot(2);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->sector, 1);
    EXPECT_EQ(slot->passBits, 8u); // the first source's
    EXPECT_EQ(slot->lightNumber, 2);
    EXPECT_EQ(slot->nodeFlags, 0u);
    // The second merge adds its triangles to the first mesh: 2 + 3 = 5.
    EXPECT_EQ(slot->mesh->triangleCount, 5);
    EXPECT_EQ(table.Slot(0), nullptr);
    // A table of 4 takes indices 0 to 3; one past the end and a negative index are both refused
    // with false.
    EXPECT_FALSE(table.MergeIntoSector(4, &a));
    EXPECT_FALSE(table.MergeIntoSector(-1, &a));
}

// The material is named after the file alone, while its texture slot 0 keeps the full path and the
// light-map number.
TEST_F(MapPartsTest, LightmapMaterialCarriesItsImageAndNumber) {
    CMaterial* m = CreateLightmapMaterial("Levels/T/Map/Page3.LMAP2.tga", 2);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->GetName(), "Page3.LMAP2.tga");
    EXPECT_EQ(m->flags, 12u);
    ASSERT_NE(m->maps[0], nullptr);
    EXPECT_EQ(m->maps[0]->lightmapNumber, 2);
    EXPECT_STREQ(m->GetTextureName(0), "Levels/T/Map/Page3.LMAP2.tga");
    // never shared: an equal template makes another material
    EXPECT_NE(CreateLightmapMaterial("Levels/T/Map/Page3.LMAP2.tga", 2), m);
}

// Writes the parts through the map build's cache and reads them back.
bool RoundTrip(const CMapPartList& out, const MapBuildMaterials& materials, const MapBuildMaterials& lightmaps,
               CMapPartList* in, MapBuildMaterials* readMaterials, MapBuildMaterials* readLightmaps) {
    // The same parameters go to the writer and the reader, so the stored values match what the
    // reader is given.
    sMapBuildParams params;
    params.sceneCrc = 0xC0FFEEu;
    params.groupCount = 1;
    // The writer reports success with 0, whereas the reader's result is true on success.
    if (WriteBuildCache(out, materials, lightmaps, kPartsLevel, params) != 0)
        return false;
    return ReadBuildCache(in, readMaterials, readLightmaps, kPartsLevel, &params);
}

// Reading creates new material objects, so pointers can't be compared across the round trip. Each
// reference is instead turned into its position in its own list, and the positions must agree.
TEST_F(MapPartsTest, ChunkReproducesEveryPartAndItsMaterialsByPosition) {
    MapBuildMaterials materials;
    for (const char* name : {"Stone", "Moss", "Iron"}) {
        CMaterial* m = new CMaterial();
        m->SetName(name);
        GetGlobalMaterialList().Add(m);
        materials.push_back(m);
    }
    // The first round stores no light maps at all, the second stores two.
    for (bool withLightmaps : {false, true}) {
        MapBuildMaterials lightmaps;
        if (withLightmaps)
            lightmaps = {CreateLightmapMaterial("Levels/T/Map/Page0.LMAP1.tga", 1),
                         CreateLightmapMaterial("Levels/T/Map/Page0.LMAP2.tga", 2)};
        // A valid light-map material that is deliberately left out of the lightmaps list.
        CMaterial* stray = CreateLightmapMaterial("Levels/T/Map/Other.LMAP1.tga", 1);
        CMapPartList out;
        out.Reserve(3);
        for (int i = 0; i < 3; ++i) {
            sMapPart* p = new sMapPart();
            // The parts get 4, 5 and 6 triangles over 3, 2 and 1 materials, so a mix-up between
            // parts shows in both counts and positions.
            p->mesh = Triangles(4 + i, materials.data(), 3 - i);
            p->name = i == 0 ? "Floor" : i == 1 ? "Grass" : "";
            p->passBits = i == 2 ? 2048u : 2u + uint32_t(i);
            p->nodeFlags = 0x100u * uint32_t(i);
            // Gives -1, 0 and 1, so a negative sector has to survive storage as well.
            p->sector = i - 1;
            p->lightNumber = i == 2 ? 7 : 0;
            if (withLightmaps) {
                p->lightmap1 = i == 1 ? stray : lightmaps[0]; // not in the list: stored as none
                // With light maps on, part 0 has only a first one, part 1 only the stray and part
                // 2 both.
                p->lightmap2 = i == 2 ? lightmaps[1] : nullptr;
            }
            out.Append(p);
        }
        CMapPartList in;
        MapBuildMaterials readMaterials, readLightmaps;
        ASSERT_TRUE(RoundTrip(out, materials, lightmaps, &in, &readMaterials, &readLightmaps)) << withLightmaps;
        ASSERT_EQ(readMaterials.size(), 3u);
        ASSERT_EQ(readLightmaps.size(), lightmaps.size());
        for (size_t k = 0; k < lightmaps.size(); ++k) {
            EXPECT_STREQ(readLightmaps[k]->GetName(), lightmaps[k]->GetName());
            // The two materials were created with the numbers 1 and 2, one above their positions.
            EXPECT_EQ(readLightmaps[k]->maps[0]->lightmapNumber, int(k) + 1);
            EXPECT_STREQ(readLightmaps[k]->GetTextureName(0), lightmaps[k]->GetTextureName(0));
        }
        ASSERT_EQ(in.Count(), 3);
        for (int i = 0; i < 3; ++i) {
            const sMapPart& a = *out[i];
            const sMapPart& b = *in[i];
            EXPECT_EQ(b.passBits, a.passBits);
            EXPECT_EQ(b.nodeFlags, a.nodeFlags);
            EXPECT_EQ(b.sector, a.sector);
            EXPECT_EQ(b.lightNumber, a.lightNumber);
            // An empty name may come back as a null pointer, which EXPECT_STREQ treats as
            // different from "", so both sides are evened out first.
            EXPECT_STREQ(b.name.c_str() ? b.name.c_str() : "", a.name.c_str() ? a.name.c_str() : "");
            ASSERT_EQ(b.mesh->triangleCount, a.mesh->triangleCount);
            for (int t = 0; t < a.mesh->triangleCount; ++t) {
                // Yields the position, or the list's size if the material isn't in it.
                const auto at = [](const MapBuildMaterials& list, const CMaterial* m) {
                    return std::find(list.begin(), list.end(), m) - list.begin();
                };
                EXPECT_EQ(at(readMaterials, b.mesh->triangles[t].material),
                          at(materials, a.mesh->triangles[t].material));
            }
            const auto lightmapAt = [&](const CMaterial* m) {
                return std::find(lightmaps.begin(), lightmaps.end(), m) - lightmaps.begin();
            };
            const auto readAt = [&](const CMaterial* m) {
                return m ? std::find(readLightmaps.begin(), readLightmaps.end(), m) - readLightmaps.begin() : -1;
            };
            // The stray is found nowhere, so lightmapAt gives 2, which is not below the size 2,
            // and -1 is expected. On the read side readAt gives -1 for a null pointer.
            EXPECT_EQ(readAt(b.lightmap1), a.lightmap1 && lightmapAt(a.lightmap1) < long(lightmaps.size())
                                               ? lightmapAt(a.lightmap1)
                                               : -1);
            // Needs no range check, as the second light map is either null or an entry of the
            // list.
            EXPECT_EQ(readAt(b.lightmap2), a.lightmap2 ? lightmapAt(a.lightmap2) : -1);
        }
        if (!withLightmaps) {
            for (const sMapPart* p : in)
                EXPECT_TRUE(!p->lightmap1 && !p->lightmap2);
        }
        // The read-back materials belong to this round only; the source materials are kept for the
        // next one and dropped after the loop.
        DropMaterials(&readMaterials);
        DropMaterials(&readLightmaps);
    }
    DropMaterials(&materials);
}

TEST_F(MapPartsTest, LightmapIndexBeyondTheListReadsAsNoneAndDamageEmptiesEverything) {
    MapBuildMaterials materials, lightmaps = {CreateLightmapMaterial("Levels/T/Map/P.LMAP1.tga", 1)};
    CMapPartList out;
    out.Reserve(1);
    sMapPart* p = new sMapPart();
    p->mesh = Triangles(2, nullptr, 0);
    p->lightmap1 = lightmaps[0];
    out.Append(p);
    CMapPartList in;
    MapBuildMaterials m2, l2;
    // With no materials listed, the triangles carry null materials, and the chunk must still read
    // back.
    ASSERT_TRUE(RoundTrip(out, materials, lightmaps, &in, &m2, &l2));
    ASSERT_EQ(in.Count(), 1);
    EXPECT_EQ(in[0]->lightmap1, l2[0]);
    // Emptied here because the failing read below uses the same two lists again. The part list
    // keeps its one part on purpose.
    DropMaterials(&m2);
    DropMaterials(&l2);

    // A cut file: -1, a log line, nothing left in the lists.
    std::filesystem::resize_file("Levels/T/Map/BuildMap.mpc", std::filesystem::file_size("Levels/T/Map/BuildMap.mpc") - 6);
    sMapBuildParams params;
    params.sceneCrc = 0xC0FFEEu;
    EXPECT_FALSE(ReadBuildCache(&in, &m2, &l2, kPartsLevel, &params));
    // The list still held the part from the first read, so a count of 0 shows that the failed read
    // cleared it.
    EXPECT_EQ(in.Count(), 0);
    EXPECT_TRUE(m2.empty() && l2.empty());
}

} // namespace map_parts_test

// Damaged and oversized scene files, made by our writer on purpose: every
// read ends with a scene and a log line, never out of bounds.
#include "Engine3d/Engine/M3DKit.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Util/LooseDataFolder.h"

#include <gtest/gtest.h>

namespace {

// Spoils small scenes in two ways, by changing the description before it is written or the bytes
// afterwards, then loads the file and compares what survived with the log line it left. The log is
// shared by every load in a test, so loops empty log.lines before a load whose messages they
// count. Two kinds of damage are kept apart: a stream that can no longer be followed gives an
// "ERROR : M3D" line and a partial scene, while a bad value in a readable stream is dropped or
// shortened with its own message and reading goes on to the end.
const m3dw::Options kDamageBinary{true, false, "TXT"};
const m3dw::Options kBinaryLabelled{true, true, "TXT"};
const m3dw::Options kDamageText{false, true, "TXT"};
const m3dw::Options kTextBare{false, false, "TXT"};

struct M3DDamageTest : ::testing::Test {
    LooseDataFolder folder;
    ReportCapture reports;
    LogCapture log;
    M3DVars saved = GetM3DVars();
    // The settings are shared by the whole process and BrokenIntegersAndCounts changes
    // OptimizeNodes. Putting the copy back here keeps later tests independent of the order they
    // run in.
    ~M3DDamageTest() override { GetM3DVars() = saved; }
};

// Two faces on the same three corners, the second wound the other way, so a test can spoil face 0
// and still find face 1 intact. Vertices and texture vertices both number three, which makes 3 the
// first index out of range. uvFaces runs parallel to faces, one entry for each.
m3dw::Scene Triangle() {
    m3dw::Scene s;
    m3dw::Material m;
    s.materials.push_back(m);
    m3dw::Object o;
    o.name = "Tri";
    o.kind = "Geometria";
    o.mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // The fourth number picks the material, or the sub-material when the material is a multi one.
    o.mesh.faces = {{0, 1, 2, 0}, {0, 2, 1, 0}};
    o.mesh.uvs = {{0, 0}, {1, 0}, {0, 1}};
    o.mesh.uvFaces = {{0, 1, 2}, {0, 1, 2}};
    s.objects.push_back(o);
    return s;
}

// Cuts every sample in all four formats at up to about a hundred places. A load may lose what lies
// past the cut, but it has to return a scene that still has its root node.
TEST_F(M3DDamageTest, TruncatedFilesKeepWhatWasRead) {
    const m3dw::Scene scenes[] = {m3dw::SampleModel(), m3dw::SampleSkinned(), m3dw::SampleAnimation(0, 30)};
    for (const m3dw::Scene& scene : scenes)
        for (const m3dw::Options& o : {kDamageBinary, kBinaryLabelled, kDamageText, kTextBare}) {
            std::string bytes = m3dw::Write(scene, o);
            // The added 1 keeps the step above zero for files shorter than 97 bytes. A file of
            // 9700 bytes gets a step of 101 and so 96 cuts.
            size_t step = bytes.size() / 97 + 1;
            // In the bare binary form 17 bytes come before the 'Formato:' value, so the first cut
            // falls just inside it. The upper bound leaves at least two bytes missing.
            for (size_t cut = 18; cut < bytes.size() - 1; cut += step) {
                WriteDataFile("Models/cut.M3D", bytes.substr(0, cut));
                log.lines.clear();
                ScenePtr s = LoadM3D("Models/cut.M3D");
                ASSERT_NE(s, nullptr);
                ASSERT_NE(Node(s.get(), "_raiz_escena"), nullptr) << cut;
                // Just the binary forms must report the cut, and exactly once: the reader stops at
                // the first failure instead of logging one for each later field.
                if (o.binary) {
                    EXPECT_EQ(log.Count("ERROR : M3D 'Models/cut.M3D': "), 1) << cut;
                }
            }
        }
    // the first object survives a cut in the second
    m3dw::Scene scene = m3dw::SampleModel();
    std::string bytes = m3dw::Write(scene, kDamageBinary);
    size_t at = bytes.find("Lid(+collide)");
    ASSERT_NE(at, std::string::npos);
    // The name is 13 bytes long, so the cut falls 7 bytes after it, inside the second object and
    // well past the end of the box.
    WriteDataFile("Models/cut.M3D", bytes.substr(0, at + 20));
    ScenePtr s = LoadM3D("Models/cut.M3D");
    auto* box = NodeObject<CMallaTri>(s.get(), "Box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetTriangleCount(), 12);
    EXPECT_EQ(s->materialCount, 2); // the materials the box uses were handed over
}

TEST_F(M3DDamageTest, BrokenIntegersAndCounts) {
    // Both cases keep the 17 bytes before the length of the 'Formato:' text and put their own
    // integer there: one that runs to six bytes, and one that promises 100000 bytes with only
    // three behind it.
    std::string good = m3dw::Write(Triangle(), kDamageBinary);
    struct Case {
        const char* what;
        std::string bytes;
        const char* log;
    } cases[] = {
        {"six-byte integer", good.substr(0, 17) + std::string("\xFF\xFF\xFF\xFF\xFF\x01", 6),
         "integer longer than five bytes at field 'Formato:'"},
        {"text beyond the file", good.substr(0, 17) + m3dw::EncodeInt(100000) + "M3D",
         "text length beyond the file at field 'Formato:'"},
    };
    for (const Case& c : cases) {
        WriteDataFile("Models/bad.M3D", c.bytes);
        log.lines.clear();
        ScenePtr s = LoadM3D("Models/bad.M3D");
        ASSERT_NE(s, nullptr) << c.what;
        EXPECT_EQ(log.Count(c.log), 1) << c.what;
    }
    // counts claiming more than the file holds
    m3dw::Scene big = Triangle();
    big.objects[0].mesh.vertices.resize(3);
    std::string bytes = m3dw::Write(big, kDamageBinary);
    // The three counts are stored side by side, so they are searched for as a run; a lone 3 could
    // match an unrelated byte earlier in the file.
    std::string numVerts =
        m3dw::EncodeInt(3) + m3dw::EncodeInt(3) + m3dw::EncodeInt(2); // NumVerts, NumTVerts, NumCaras
    size_t at = bytes.find(numVerts);
    ASSERT_NE(at, std::string::npos);
    // A count of 3 takes one byte, so this replaces NumVerts alone and leaves the other two counts
    // as they were, only shifted by the longer encoding.
    bytes.replace(at, 1, m3dw::EncodeInt(3000000));
    WriteDataFile("Models/bad.M3D", bytes);
    log.lines.clear();
    ScenePtr s = LoadM3D("Models/bad.M3D");
    EXPECT_EQ(log.Count("count 3000000 beyond the file or the limit"), 1);
    // the node read stays (the optimiser would prune it as an emptied dummy)
    GetM3DVars().OptimizeNodes = 0;
    ScenePtr again = LoadM3D("Models/bad.M3D");
    EXPECT_NE(Node(again.get(), "Tri"), nullptr);
}

TEST_F(M3DDamageTest, RunsLongerThanTheTrack) {
    m3dw::Scene anim = m3dw::SampleAnimation(0, 3);
    std::string text = m3dw::Write(anim, kTextBare);
    // the first run of the first track: "-4" frames; make it claim 40
    size_t at = text.find("\n-4 ");
    ASSERT_NE(at, std::string::npos);
    // The newline and the space belong to the match, so "-4" has to be a whole number at the start
    // of a line and not the beginning of a longer one.
    text.replace(at, 4, "\n-40 ");
    WriteDataFile("Models/bad.M3D", text);
    ScenePtr s = LoadM3D("Models/bad.M3D");
    EXPECT_EQ(log.Count("run longer than the track"), 1);
}

TEST_F(M3DDamageTest, FacesOutsideTheirCountsAreDropped) {
    struct Case {
        const char* what;
        void (*damage)(m3dw::Mesh*);
        const char* log;
    } cases[] = {
        {"vertex", [](m3dw::Mesh* m) { m->faces[0][1] = 3; }, "face 0 names vertices outside 3; face dropped"},
        {"negative vertex", [](m3dw::Mesh* m) { m->faces[0][2] = -1; }, "face 0 names vertices outside 3"},
        {"texture vertex", [](m3dw::Mesh* m) { m->uvFaces[0][0] = 9; }, "face 0 names texture vertices outside 3"},
        {"channel entry",
         [](m3dw::Mesh* m) {
             m3dw::Channel c;
             c.number = 12;
             c.values = {{1, 1, 1}};
             // The channel has one value, so 0 is its only valid entry. The 5 spoils face 0, and
             // the all-zero second face stays usable.
             c.faces = {{0, 5, 0}, {0, 0, 0}};
             m->channels = {c};
         },
         "face 0 names channel entries outside 1; face dropped"},
    };
    for (const Case& c : cases)
        for (const m3dw::Options& o : {kDamageBinary, kDamageText}) {
            m3dw::Scene scene = Triangle();
            c.damage(&scene.objects[0].mesh);
            log.lines.clear();
            ScenePtr s = WriteAndLoad(scene, o);
            auto* mesh = NodeObject<CMallaTri>(s.get(), "Tri");
            ASSERT_NE(mesh, nullptr) << c.what;
            EXPECT_EQ(mesh->GetTriangleCount(), 1) << c.what;
            // The file's corners 0, 2, 1 are stored as 0, 1, 2, so this slot holds 1. Had face 0
            // been kept instead, its 0, 1, 2 would be stored as 0, 2, 1 and the slot would hold 2.
            EXPECT_EQ(mesh->GetTriangle(0).vertices[1], 1) << c.what; // the second face, stored a, c, b
            EXPECT_EQ(log.Count(c.log), 1) << c.what;
            EXPECT_EQ(log.Count("ERROR : M3D"), 0) << c.what;
        }
}

TEST_F(M3DDamageTest, WeightedVertexOutsideTheMeshIsIgnored) {
    m3dw::Scene scene = Triangle();
    m3dw::Object bone;
    bone.name = "Bone";
    scene.objects.insert(scene.objects.begin(), bone);
    // Taken after the insertion, which moves the triangle to index 1 and would invalidate an
    // earlier reference.
    m3dw::Mesh& m = scene.objects[1].mesh;
    m.physique = true;
    // One list for each vertex. Entries 0 to 2 belong to the mesh, 3 to 6 are empty filler, and
    // the last puts a weight on vertex 7.
    m.weights = {{{"Bone", 1}}, {{"Bone", 1}}, {{"Bone", 1}}, {}, {}, {}, {}, {{"Bone", 1}}};
    ScenePtr s = WriteAndLoad(scene, kDamageBinary);
    auto* mesh = NodeObject<CMallaTri>(s.get(), "Tri");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetSkinRecord(2).influenceCount, 1);
    EXPECT_EQ(log.Count("weighted vertex 7 outside the mesh's 3 ignored"), 1);
    EXPECT_EQ(mesh->GetTriangleCount(), 2);
}

TEST_F(M3DDamageTest, MaterialTableAndSceneArrayAreBounded) {
    // 300 distinct materials, each used by one face: the scene takes 256
    m3dw::Scene scene = Triangle();
    scene.materials.clear();
    m3dw::Material multi;
    multi.name = "Multi";
    multi.materialClass = "Multi/Sub-Object";
    for (int i = 0; i < 300; ++i) {
        m3dw::Material m;
        m.name = "M" + std::to_string(i);
        m.shine = float(i); // equal materials would merge
        multi.subMaterials.push_back(m);
    }
    scene.materials.push_back(multi);
    m3dw::Mesh& mesh = scene.objects[0].mesh;
    mesh.faces.clear();
    mesh.uvFaces.clear();
    for (int i = 0; i < 300; ++i) {
        mesh.faces.push_back({0, 1, 2, i});
        mesh.uvFaces.push_back({0, 1, 2});
    }
    ScenePtr s = WriteAndLoad(scene, kDamageBinary);
    EXPECT_EQ(s->materialCount, 256);
    EXPECT_EQ(log.Count("more than 256 materials in use"), 1);
    auto* tri = NodeObject<CMallaTri>(s.get(), "Tri");
    ASSERT_NE(tri, nullptr);
    // The limit holds for the scene's own array only: a face whose material found no room there
    // still points to it.
    EXPECT_STREQ(tri->GetTriangle(299).material->GetName(), "M299");

    // 600 entries: the table keeps 512 and the file reads on
    for (int i = 300; i < 600; ++i) {
        m3dw::Material m;
        m.name = "M" + std::to_string(i);
        m.shine = float(i);
        scene.materials[0].subMaterials.push_back(m);
    }
    // The scene holds its own copy of the multi material, which is why the loop above extends
    // materials[0] and not the local one. The faces still use entries 0 to 299.
    log.lines.clear();
    ScenePtr t = WriteAndLoad(scene, kDamageText);
    EXPECT_EQ(log.Count("more than 512 materials; the rest are left out"), 1);
    EXPECT_EQ(log.Count("ERROR : M3D"), 0);
    EXPECT_NE(Node(t.get(), "Tri"), nullptr);
}

TEST_F(M3DDamageTest, NestingAndLongNamesAreBounded) {
    m3dw::Scene scene = Triangle();
    m3dw::Material deep;
    deep.name = "Level";
    // Each round wraps the previous material in a new one, so the result is 13 levels deep, with
    // "Level11" outside and "Level" at the core.
    for (int i = 0; i < 12; ++i) {
        m3dw::Material outer;
        outer.name = "Level" + std::to_string(i);
        outer.materialClass = "Multi/Sub-Object";
        outer.subMaterials.push_back(deep);
        deep = outer;
    }
    scene.materials = {deep};
    ScenePtr s = WriteAndLoad(scene, kDamageBinary);
    EXPECT_EQ(log.Count("sub-materials nested too deep"), 1);

    m3dw::Scene named = Triangle();
    named.objects[0].name = std::string(400, 'n');
    for (const m3dw::Options& o : {kDamageBinary, kDamageText}) {
        log.lines.clear();
        ScenePtr t = WriteAndLoad(named, o);
        EXPECT_EQ(log.Count("text of 400 bytes cut to 255 at field 'Objeto:'"), 1);
        EXPECT_NE(Node(t.get(), std::string(255, 'n').c_str()), nullptr);
        // The 145 bytes cut off must still be consumed, or the next field would be read from the
        // middle of the name.
        EXPECT_EQ(log.Count("ERROR : M3D"), 0);
    }
}

} // namespace

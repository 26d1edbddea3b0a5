// The sample game's models: the files in data/ are what the writer makes,
// and each loads from its scene file and back from its cache.
#include "Engine3d/Engine/M3DCache.h"
#include "Engine3d/Engine/M3DKit.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Util/Cadenas/FileNameTemplate.h"
#include "Engine3d/Util/LooseDataFolder.h"
#include "Global/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string kData = std::string(ENGINE_TEST_SOURCE_DIR) + "/../../../data/";

std::string ExpandedBytes(const char* path, const char* templ) {
    char name[260];
    ExpandFileNameTemplate(name, path, templ);
    return FileBytes(name);
}

TEST(M3DSampleData, RepositoryFilesAreWhatTheWriterMakes) {
    LooseDataFolder folder;
    std::vector<std::string> names = m3dw::WriteSampleData(".");
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        ASSERT_FALSE(name.empty());
        EXPECT_EQ(FileBytes(name), FileBytes(kData + name)) << name << ": run scripts/make_sample_models.sh";
    }
}

// The sample geometry's faces are wound as their normals point, so the
// G-buffer's back-face culling keeps the sides seen from outside: the rooms'
// floors and walls and their crates (the boxes every sample model and level
// is built of) alike.
TEST(M3DSampleData, FacesAreWoundAsTheirNormalsPoint) {
    const m3dw::Scene chain = m3dw::SectorChain(1);
    int boxes = 0;
    for (const m3dw::Object& o : chain.objects) {
        const m3dw::Mesh& m = o.mesh;
        boxes += o.name.find("crate") != std::string::npos && !m.faces.empty();
        ASSERT_EQ(m.normals.size(), m.faces.size()) << o.name;
        for (size_t f = 0; f < m.faces.size(); ++f) {
            const m3dw::Vec3 &a = m.vertices[size_t(m.faces[f][0])], &b = m.vertices[size_t(m.faces[f][1])],
                             &c = m.vertices[size_t(m.faces[f][2])];
            const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
            const m3dw::Vec3& declared = m.normals[f][0];
            EXPECT_GT(n[0] * declared[0] + n[1] * declared[1] + n[2] * declared[2], 0.0f) << o.name << " face " << f;
        }
    }
    EXPECT_EQ(boxes, 4);
}

std::string LowerName(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Every character model lives under "Models/Chars/<Kind>/": the writer makes
// nothing under the old folder, the player's figure is one file that his
// class, the HUD's head item ("<name>.M3D") and the menu book's page scene
// all load whatever case they spell it in, and every whole model or
// animation name the sample scripts give is one the writer makes.
TEST(M3DSampleData, CharacterModelsLiveUnderChars) {
    LooseDataFolder folder;
    const std::vector<std::string> names = m3dw::WriteSampleData(".");
    std::set<std::string> lower;
    int kestrels = 0;
    for (const std::string& name : names) {
        EXPECT_NE(name.rfind("Models/Characters/", 0), 0u) << name;
        lower.insert(LowerName(name));
        kestrels += LowerName(name) == "models/chars/kestrel/kestrel.m3d";
    }
    EXPECT_EQ(kestrels, 1);
    EXPECT_EQ(lower.count("models/chars/kestrel/kestrel.ini"), 1u);
    EXPECT_EQ(lower.count("models/chars/kestrel/head.anim0.m3d"), 1u);
    for (const char* spelt : {"Models/Chars/Kestrel/Kestrel.m3d", "models/Chars/Kestrel/Kestrel.m3d",
                              "Models/Chars/Kestrel/Kestrel.M3D"}) {
        ScenePtr kestrel = LoadM3D(spelt);
        ASSERT_NE(kestrel, nullptr) << spelt;
        EXPECT_NE(Node(kestrel.get(), "DC_Camera"), nullptr) << spelt;
    }
    std::vector<std::string> scripts = {"Scripts/init.lua", "Scripts/Preload.lua", "Scripts/Hud.lua",
                                        "Levels/Crypt/Scripts/Level.lua", "Levels/Arena/Scripts/Level.lua",
                                        "Levels/Arena/Scripts/Fighters.lua"};
    // the crypt's scenes, each in its own script
    for (const auto& entry : std::filesystem::directory_iterator(kData + "Levels/Crypt/Scripts/Scenes"))
        scripts.push_back("Levels/Crypt/Scripts/Scenes/" + entry.path().filename().string());
    int checked = 0;
    for (const std::string& script : scripts) {
        const std::string text = FileBytes(kData + script);
        EXPECT_EQ(text.find("Models/Characters"), std::string::npos) << script;
        for (size_t at = text.find("\"Models/Chars/"); at != std::string::npos;
             at = text.find("\"Models/Chars/", at + 1)) {
            const std::string name = text.substr(at + 1, text.find('"', at + 1) - at - 1);
            const std::string l = LowerName(name);
            // folders and names the script completes itself are left out
            if (l.size() < 4 || l.compare(l.size() - 4, 4, ".m3d") != 0)
                continue;
            EXPECT_EQ(lower.count(l), 1u) << script << ": " << name;
            ++checked;
        }
    }
    EXPECT_GT(checked, 5);
    // The HUD's head item: its model and its one animation by the numbered name.
    const std::string hud = FileBytes(kData + "Scripts/Hud.lua");
    EXPECT_NE(hud.find("\"KestrelHead\", \"Models/Chars/Kestrel/Kestrel\", \"Models/Chars/Kestrel/Head\""),
              std::string::npos);
}

TEST(M3DSampleData, ModelsAndAnimationsLoadFromTextAndFromCache) {
    LooseDataFolder folder;
    ReportCapture reports;
    LogCapture log;
    m3dw::WriteSampleData(".");
    struct Case {
        const char* model;
        std::vector<const char*> animations;
        int nodes;
    } cases[] = {
        {"Models/Unknown/Unknown.M3D", {}, 3},
        {"Models/Props/Chest/Chest.M3D", {"Models/Props/Chest/Chest_Open.M3D"}, 9},
        {"Models/Chars/Walker/Walker.M3D",
         {"Models/Chars/Walker/Idle.M3D", "Models/Chars/Walker/Walk.M3D"},
         9},
        {"Models/Chars/Kestrel/Kestrel.m3d",
         {"Models/Chars/Kestrel/Relax.M3D", "Models/Chars/Kestrel/Walk.M3D",
          "Models/Chars/Kestrel/Run.M3D", "Models/Chars/Kestrel/WhipAttack.M3D"},
         29},
        {"Models/Chars/Hands/Hands.M3D",
         {"Models/Chars/Hands/Relax.M3D", "Models/Chars/Hands/Show.M3D", "Models/Chars/Hands/Hide.M3D"},
         5},
        {"Models/Physics/SpotLight/SpotLight.M3D", {}, 4},
        {"Models/Chars/LycanthropeLesser/LycanthropeLesser.M3D",
         {"Models/Chars/LycanthropeLesser/Relax.M3D", "Models/Chars/LycanthropeLesser/RunAttack.M3D"},
         13},
        {"Models/Chars/TrollSmall/TrollSmall.M3D",
         {"Models/Chars/TrollSmall/EscapeTurn1800.M3D", "Models/Chars/TrollSmall/ThrowRock.M3D"},
         14},
        {"Models/Chars/TrollBig/TrollBig.M3D",
         {"Models/Chars/TrollBig/BlockFrontInit.M3D", "Models/Chars/TrollBig/RunRage.M3D"},
         14},
    };
    for (const Case& c : cases) {
        ScenePtr model = LoadM3D(c.model);
        EXPECT_EQ(model->CountNodes(), c.nodes) << c.model;
        // The hands' camera animation follows this node.
        if (std::string(c.model) == "Models/Chars/Hands/Hands.M3D") {
            EXPECT_NE(model->FindNode("Camera01"), nullptr);
        }
        // the model manager makes device meshes of a text load before it
        // writes the cache: a scene chunk keeps no raw triangle mesh
        ScenePtr built = LoadM3D(c.model);
        built->BuildDeviceMeshes(0);
        EXPECT_EQ(built->CountTriangles(), model->CountTriangles()) << c.model;
        EXPECT_GT(built->CountTriangles(), 0) << c.model;
        ASSERT_EQ(WriteSM3Cache(c.model, built.get()), 0);
        std::string sm3 = ExpandedBytes(c.model, "&U&D&N.SM3");
        ScenePtr cached(ReadSM3Cache(c.model));
        ASSERT_NE(cached, nullptr) << c.model;
        EXPECT_EQ(cached->fromCache, 1);
        EXPECT_EQ(DumpScene(cached.get()), DumpScene(built.get())) << c.model;
        EXPECT_EQ(cached->CountTriangles(), built->CountTriangles());
        EXPECT_EQ(cached->CountSkinnedMeshes(), built->CountSkinnedMeshes());
        EXPECT_EQ(cached->materialCount, model->materialCount);
        ASSERT_EQ(WriteSM3Cache(c.model, cached.get()), 0);
        EXPECT_EQ(ExpandedBytes(c.model, "&U&D&N.SM3"), sm3) << c.model;
        for (const char* animation : c.animations) {
            SetM3DAnimationModelScene(model.get());
            ScenePtr text = LoadM3D(animation);
            ScenePtr again = LoadM3D(animation); // from the cache the first load wrote
            SetM3DAnimationModelScene(nullptr);
            ASSERT_NE(text->animation, nullptr) << animation;
            EXPECT_EQ(text->animation->frameRate, 25.0f);
            EXPECT_EQ(DumpScene(again.get()), DumpScene(text.get())) << animation;
            // bound to the model by node name: a node animation, not a morph
            EXPECT_EQ(text->first, nullptr);
            EXPECT_EQ(text->animation->morph, 0);
            ASSERT_NE(Node(model.get(), "DC_Root"), nullptr);
            EXPECT_NE(text->animation->GetNodeTrack(Node(model.get(), "DC_Root")->id), nullptr) << animation;
        }
    }
    // The player's rig carries its floor and camera dummies.
    ScenePtr kestrel = LoadM3D("Models/Chars/Kestrel/Kestrel.m3d");
    EXPECT_NE(Node(kestrel.get(), "DC_Floor"), nullptr);
    EXPECT_NE(Node(kestrel.get(), "DC_Camera"), nullptr);
    // and the four nodes of its whip's chain
    for (const char* whip : {"DC_Whip1", "DC_Whip2", "DC_Whip3", "DC_Whip4"})
        EXPECT_NE(Node(kestrel.get(), whip), nullptr) << whip;
    // and the fourteen of the wings on his back
    for (const char* wing : {"R_01", "R_02", "R_03", "R_04", "R_06", "R_07", "L_01", "L_02", "L_03", "L_04", "L_06",
                             "L_07", "Center", "Center01"})
        EXPECT_NE(Node(kestrel.get(), (std::string("DC_Wings_") + wing).c_str()), nullptr) << wing;
    EXPECT_EQ(log.Count("ERROR : M3D"), 0);
    EXPECT_EQ(reports.Count("Model file without model information"), 0);
}

// A point placed by a node's rotation and position (row vectors, as the
// scene graph composes them).
V3D Place(const V3D& p, const V4D& q, const V3D& t) {
    M4D m;
    QuatToMatrix(&m, q);
    const float* r = m.m;
    return V3D(p.x * r[0] + p.y * r[4] + p.z * r[8] + t.x, p.x * r[1] + p.y * r[5] + p.z * r[9] + t.y,
               p.x * r[2] + p.y * r[6] + p.z * r[10] + t.z);
}

// The menu book's left half turns about its spine: closed at rest, folded
// over the right half; in every frame of the book's animations the cover
// keeps its place on the spine (its track adds no pose of its own), and it
// opens and closes up through the vertical, never through the table.
TEST(M3DSampleData, TheMenuBooksLeftHalfTurnsAboutItsSpine) {
    LooseDataFolder folder;
    m3dw::WriteSampleData(".");
    ScenePtr book = LoadM3D("Models/Menu/InGame.m3d");
    CNodo3D* spine = Node(book.get(), "BoB_TravelBook_Spine_L");
    CNodo3D* cover = Node(book.get(), "BoB_TravelBook_Cover_L");
    ASSERT_NE(spine, nullptr);
    ASSERT_NE(cover, nullptr);
    const V3D rest = Place(cover->position, spine->rotation, spine->position);
    EXPECT_NEAR(rest.x, 6.0f, 1e-3f);
    EXPECT_NEAR(rest.y, 1.4f, 1e-3f);
    struct Case {
        const char* file;
        float firstX, lastX;
        bool standsUp;
    } cases[] = {
        {"Models/Menu/Ingame_AnmLoopClosed.m3d", 6, 6, false},
        {"Models/Menu/Ingame_AnmInit.m3d", 6, 6, false},
        {"Models/Menu/Ingame_AnmOpen.m3d", 6, -6, true},
        {"Models/Menu/Ingame_AnmClose.m3d", -6, 6, true},
        {"Models/Menu/Ingame_AnmNext.m3d", -6, -6, false},
        {"Models/Menu/Ingame_AnmLoop.m3d", -6, -6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        SetM3DAnimationModelScene(book.get());
        ScenePtr a = LoadM3D(c.file);
        SetM3DAnimationModelScene(nullptr);
        ASSERT_NE(a->animation, nullptr);
        CAnimNodo* spineTrack = a->animation->GetNodeTrack(spine->id);
        CAnimNodo* coverTrack = a->animation->GetNodeTrack(cover->id);
        ASSERT_NE(spineTrack, nullptr);
        ASSERT_NE(coverTrack, nullptr);
        const int frames = a->animation->frameCount;
        ASSERT_GT(frames, 2);
        float highest = -100;
        for (int f = 0; f < frames; ++f) {
            V3D sp, cp;
            V4D sq, cq;
            ASSERT_TRUE(spineTrack->SamplePosRot(&sp, &sq, spineTrack->firstFrame + f, 0.0f));
            ASSERT_TRUE(coverTrack->SamplePosRot(&cp, &cq, coverTrack->firstFrame + f, 0.0f));
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(cp[k], cover->position[k], 1e-3f) << "frame " << f;
            const V3D at = Place(cp, sq, sp);
            EXPECT_GT(at.y, -1e-3f) << "frame " << f;
            highest = std::max(highest, at.y);
            if (f == 0) {
                EXPECT_NEAR(at.x, c.firstX, 1e-3f);
            }
            if (f == frames - 1) {
                EXPECT_NEAR(at.x, c.lastX, 1e-3f);
            }
        }
        if (c.standsUp) {
            EXPECT_GT(highest, 5.0f);
        }
    }
}

// Kestrel faces the game's -z (his gaits move him along it): his whip's chain
// hangs there and its attack sweeps across it, from his right (-x) to his
// left, the tip at its full reach straight ahead mid-swing.
TEST(M3DSampleData, KestrelsWhipSweepsAcrossHisFront) {
    LooseDataFolder folder;
    m3dw::WriteSampleData(".");
    ScenePtr kestrel = LoadM3D("Models/Chars/Kestrel/Kestrel.m3d");
    for (const char* whip : {"DC_Whip1", "DC_Whip4"}) {
        ASSERT_NE(Node(kestrel.get(), whip), nullptr) << whip;
        EXPECT_LT(Node(kestrel.get(), whip)->position.z, -20.0f) << whip;
    }
    CNodo3D* tip = Node(kestrel.get(), "DC_Whip4");
    SetM3DAnimationModelScene(kestrel.get());
    ScenePtr attack = LoadM3D("Models/Chars/Kestrel/WhipAttack.M3D");
    SetM3DAnimationModelScene(nullptr);
    ASSERT_NE(attack->animation, nullptr);
    CAnimNodo* track = attack->animation->GetNodeTrack(tip->id);
    ASSERT_NE(track, nullptr);
    const int frames = attack->animation->frameCount;
    ASSERT_GT(frames, 2);
    V3D at[3];
    V4D q;
    const int picked[3] = {0, frames / 2, frames - 1};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(track->SamplePosRot(&at[i], &q, track->firstFrame + picked[i], 0.0f));
    EXPECT_LT(at[0].x, -200.0f);
    EXPECT_LT(at[1].z, -200.0f);
    EXPECT_GT(at[2].x, 150.0f);
    for (const V3D& p : at)
        EXPECT_LT(p.z, 1.0f);
}

} // namespace

// The sample game's models: the files in data/ are what the writer makes,
// and each loads from its scene file and back from its cache.
#include "Engine3d/Engine/M3DCache.h"
#include "Engine3d/Engine/M3DKit.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Util/Cadenas/FileNameTemplate.h"
#include "Engine3d/Util/LooseDataFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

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
        {"Models/Props/Chest/Chest.M3D", {"Models/Props/Chest/Chest_Open.M3D"}, 8},
        {"Models/Characters/Walker/Walker.M3D",
         {"Models/Characters/Walker/Idle.M3D", "Models/Characters/Walker/Walk.M3D"},
         7},
        {"Models/Characters/Kestrel/Kestrel.M3D",
         {"Models/Characters/Kestrel/Relax.M3D", "Models/Characters/Kestrel/Walk.M3D",
          "Models/Characters/Kestrel/Run.M3D", "Models/Characters/Kestrel/WhipAttack.M3D"},
         13},
        {"Models/Characters/Hands/Hands.M3D",
         {"Models/Characters/Hands/Relax.M3D", "Models/Characters/Hands/Show.M3D", "Models/Characters/Hands/Hide.M3D"},
         5},
        {"Models/Physics/SpotLight/SpotLight.M3D", {}, 4},
        {"Models/Characters/LycanthropeLesser/LycanthropeLesser.M3D",
         {"Models/Characters/LycanthropeLesser/Relax.M3D", "Models/Characters/LycanthropeLesser/RunAttack.M3D"},
         13},
    };
    for (const Case& c : cases) {
        ScenePtr model = LoadM3D(c.model);
        EXPECT_EQ(model->CountNodes(), c.nodes) << c.model;
        // The hands' camera animation follows this node.
        if (std::string(c.model) == "Models/Characters/Hands/Hands.M3D") {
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
    ScenePtr kestrel = LoadM3D("Models/Characters/Kestrel/Kestrel.M3D");
    EXPECT_NE(Node(kestrel.get(), "DC_Floor"), nullptr);
    EXPECT_NE(Node(kestrel.get(), "DC_Camera"), nullptr);
    // and the four nodes of its whip's chain
    for (const char* whip : {"DC_Whip1", "DC_Whip2", "DC_Whip3", "DC_Whip4"})
        EXPECT_NE(Node(kestrel.get(), whip), nullptr) << whip;
    EXPECT_EQ(log.Count("ERROR : M3D"), 0);
    EXPECT_EQ(reports.Count("Model file without model information"), 0);
}

} // namespace

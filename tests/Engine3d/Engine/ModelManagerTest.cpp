// The model manager's scene table: sharing by name, share bit and preset,
// releasing with and without force, the persistent flag, presets' texture
// paths and the two reference scenes, over the sample models.
#include "Engine3d/Engine/M3DReader.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Util/LooseDataFolder.h"
#include "ModelKit.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

const char* kManagerChest = "Models/Props/Chest/Chest.M3D";
const char* kManagerWalker = "Models/Chars/Walker/Walker.M3D";

struct SampleModels : ::testing::Test {
    LooseDataFolder folder;
    ManagerReset reset;
    void SetUp() override { m3dw::WriteSampleData("."); }
};

TEST_F(SampleModels, OneFileAndPresetShareOneScene) {
    bool shared = true;
    CModelo* a = CreateModel(kManagerChest, MODEL_LOAD_SHARE, nullptr);
    ASSERT_NE(a, nullptr);
    CEscena* scene = a->scene;
    EXPECT_STREQ(a->name.c_str(), "Chest.M3D");
    EXPECT_EQ(LoadScene(kManagerChest, MODEL_LOAD_SHARE, nullptr, &shared), scene);
    EXPECT_TRUE(shared);
    CModelo* b = CreateModel("models/props/chest/CHEST.m3d", MODEL_LOAD_SHARE, "");
    EXPECT_EQ(b->scene, scene);
    EXPECT_EQ(scene->refCount, 3); // the table and two models
    EXPECT_EQ(LoadedSceneCount(), 1);

    // Another preset, or no share bit, gives a scene of its own.
    CModelo* c = CreateModel(kManagerChest, MODEL_LOAD_SHARE, "Winter");
    CModelo* d = CreateModel(kManagerChest, 0, nullptr);
    EXPECT_NE(c->scene, scene);
    EXPECT_NE(d->scene, scene);
    EXPECT_NE(d->scene, c->scene);
    EXPECT_EQ(LoadedSceneCount(), 3);

    // Releasing the first model without force keeps the scene in the table.
    ReleaseModel(&a, false);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(scene->refCount, 2);
    EXPECT_EQ(LoadedSceneCount(), 3);
    // A shared entry stays until a forced release.
    EXPECT_FALSE(ReleaseScene(scene, false));
    ReleaseModel(&b, true);
    EXPECT_EQ(LoadedSceneCount(), 2);
    // An unshared scene goes with its one user.
    ReleaseModel(&d, false);
    EXPECT_EQ(LoadedSceneCount(), 1);
    ReleaseModel(&c, true);
    EXPECT_EQ(LoadedSceneCount(), 0);
}

TEST_F(SampleModels, ReleaseSceneWithOtherUsers) {
    LogCapture log;
    CModelo* a = CreateModel(kManagerChest, MODEL_LOAD_SHARE, nullptr);
    CModelo* b = CreateModel(kManagerChest, MODEL_LOAD_SHARE, nullptr);
    CEscena* scene = a->scene;
    ASSERT_EQ(scene->refCount, 3);
    EXPECT_FALSE(ReleaseScene(scene, false));
    EXPECT_EQ(log.Count("WARN: Trying to release a nonzero reference scene"), 0);
    EXPECT_TRUE(ReleaseScene(scene, true));
    EXPECT_EQ(log.Count("WARN: Trying to release a nonzero reference scene: " + std::string(kManagerChest)), 1);
    EXPECT_EQ(scene->refCount, 3); // only warned
    ReleaseModel(&a, false);
    ReleaseModel(&b, false);
    EXPECT_EQ(LoadedSceneCount(), 1);
}

TEST_F(SampleModels, ReleaseAllKeepsPersistentUnlessForcedAndDetachesUsers) {
    LogCapture log;
    CModelo* kept = CreateModel(kManagerChest, MODEL_LOAD_SHARE | MODEL_LOAD_PERSISTENT, nullptr);
    CModelo* level = CreateModel(kManagerWalker, MODEL_LOAD_SHARE, nullptr);
    ReleaseModel(&level, false);
    ReleaseAllModels(); // level clean-up
    EXPECT_EQ(LoadedSceneCount(), 1);
    ASSERT_NE(kept->scene, nullptr);

    // A forced release never leaves a model on a deleted scene.
    AddToModelList(kept, MODEL_LOAD_PERSISTENT);
    ReleaseAllModels(true);
    EXPECT_EQ(LoadedSceneCount(), 0);
    EXPECT_EQ(log.Count("WARN: Model list not empty."), 1);
    EXPECT_EQ(log.Count("WARN: Model still uses a released scene, detached: Chest.M3D"), 1);
    EXPECT_EQ(kept->scene, nullptr);
    EXPECT_EQ(kept->nodeCount, 0);
    RemoveFromModelList(kept);
    delete kept;
}

TEST_F(SampleModels, PresetTexturePathsAndUsageBits) {
    {
        std::ofstream ini("Models/Props/Chest/Chest.INI", std::ios::app);
        ini << "\n[Preset:Winter]\nTexturePath=bmp/winter/\n";
    }
    CEscena* scene = LoadScene(kManagerChest, MODEL_LOAD_USAGE_2 | MODEL_LOAD_PERSISTENT, "Winter", nullptr);
    ASSERT_NE(scene, nullptr);
    ASSERT_GT(scene->materialCount, 0);
    ApplyScenePresets(scene, MODEL_LOAD_PERSISTENT, "Winter");
    bool sawTexture = false;
    for (int i = 0; i < scene->materialCount; ++i) {
        CMaterial* m = scene->materials[i];
        EXPECT_TRUE(m->poolKey & 2) << i;
        EXPECT_EQ(m->keep, 1);
        if (const char* t = m->GetTextureName(0)) {
            sawTexture = true;
            EXPECT_EQ(std::string(t).rfind("bmp/winter/", 0), 0u) << t;
        }
    }
    EXPECT_TRUE(sawTexture);
}

TEST_F(SampleModels, ReferenceScenesOnlyDuringTheirLoad) {
    CModelo* walker = CreateModel(kManagerWalker, MODEL_LOAD_SHARE, nullptr);
    CEscena* idle = LoadAnimationScene("Models/Chars/Walker/Idle.M3D", walker, MODEL_LOAD_SHARE);
    ASSERT_NE(idle, nullptr);
    ASSERT_NE(idle->animation, nullptr);
    EXPECT_EQ(AnimationReferenceScene(), nullptr);
    EXPECT_EQ(GetM3DAnimationModelScene(), nullptr);
    int a = walker->AddAnimation(idle);
    EXPECT_EQ(idle->refCount, 2);
    walker->PlayAnimation(a, 0);
    EXPECT_EQ(walker->GetChannelState(0), CAnimPlayer::PLAYING);
    walker->UpdateAnimation(0.1f);
    EXPECT_GT(walker->GetAnimation(a)->player.time, 0.0f);

    CModelo* sub = CreateSubModel(kManagerChest, walker, MODEL_LOAD_FULL, nullptr);
    EXPECT_FALSE(sub->visible);
    EXPECT_EQ(LODReferenceScene(), nullptr);
    EXPECT_EQ(GetM3DMainLodScene(), nullptr);
    ReleaseModel(&sub, false);
    ReleaseModel(&walker, false);
}

// The cache keys a scene by its file name whatever the letter case: both
// spellings lie in one bucket, the newest entry at the head of its chain.
TEST_F(SampleModels, SceneCacheKeysIgnoreLetterCase) {
    EXPECT_EQ(g_SceneCache.bucketCount, 457u);
    EXPECT_EQ(SceneCacheKey(kManagerChest), SceneCacheKey("models/props/chest/CHEST.m3d"));
    EXPECT_NE(SceneCacheKey(kManagerChest), SceneCacheKey(kManagerWalker));
    bool shared = false;
    CEscena* a = LoadScene(kManagerChest, 0, nullptr, &shared);
    CEscena* b = LoadScene("models/props/chest/CHEST.m3d", 0, nullptr, &shared); // no share bit: a second copy
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a, b);
    uint32_t ba = 0, bb = 1;
    ASSERT_TRUE(SceneCacheHolds(a, &ba));
    ASSERT_TRUE(SceneCacheHolds(b, &bb));
    EXPECT_EQ(ba, bb);
    EXPECT_EQ(ba, SceneCacheKey(kManagerChest) % 457u);
    // The newer copy heads the chain.
    EXPECT_EQ(NextLoadedScene(nullptr, nullptr, nullptr) != nullptr, true);
    CEscena* head = nullptr;
    for (const void* e = NextLoadedScene(nullptr, &head, nullptr); e; e = NextLoadedScene(e, &head, nullptr))
        if (head == a || head == b)
            break;
    EXPECT_EQ(head, b);
}

} // namespace

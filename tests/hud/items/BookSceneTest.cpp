// The book scene item's state keeping: the level's sky, wind, preset and
// particle switches come back, the book preset is made once, a watched
// render setting asks for one fresh picture, the rectangle in screen units.
#include "../HudFixture.h"

#include "Entities/Camera/EnviromentManager.h"
#include "Entities/Camera/EnviromentSettingsDefinitions.h"
#include "Global/Gvar/Gvar.h"
#include "hud/BookScene.h"
#include "hud/items/BookSceneScorer.h"

namespace {

int Int(const char* name) {
    cGvar* g = FindGvar(name);
    return g && g->GetType() == GVAR_TYPE_INT ? static_cast<cIGvar*>(g)->GetValue() : -999;
}

void SetInt(const char* name, int v) {
    cGvar* g = FindGvar(name);
    ASSERT_TRUE(g && g->GetType() == GVAR_TYPE_INT) << name;
    static_cast<cIGvar*>(g)->SetValue(v);
}

struct BookSceneTest : HudFixture {
    // The book's preset lives in the environment manager, which a level reset frees.
    void TearDown() override {
        DeleteEnvironmentPresetManager();
        HudFixture::TearDown();
    }
    cBookSceneScorer* Make() { return dynamic_cast<cBookSceneScorer*>(layer->NewItem("Book", "BookScene", true, true)); }
};

TEST_F(BookSceneTest, CreationAndDestructionLeaveTheLevelStateAsItWas) {
    SetInt("RenderSky", 1);
    // The wind switch lives with the scene helpers, linked only by the game.
    const bool wind = FindGvar("VegetationNoWind") != nullptr;
    if (wind)
        SetInt("VegetationNoWind", 1);
    CEnviromentManager* env = GetEnvironmentPresetManager();
    ASSERT_NE(env, nullptr);
    const std::string before = env->forcedName;
    {
        std::unique_ptr<cBookSceneScorer> book(new cBookSceneScorer);
        EXPECT_EQ(CurrentBookScene(), book.get());
        EXPECT_EQ(BookSceneActive, 1);
        EXPECT_EQ(Int("RenderSky"), 0);
        EXPECT_TRUE(!wind || Int("VegetationNoWind") == 0);
        EXPECT_STREQ(env->forcedName, "SceneInBook");
        EXPECT_EQ(RenderThisFrameAldricOnBook(), 1);
        CEnviromentPreset* p = env->FindPreset("SceneInBook");
        ASSERT_NE(p, nullptr);
        EnvPropertyValue v;
        ASSERT_TRUE(p->GetValue("RT_VFogRange", &v));
        EXPECT_FLOAT_EQ(v.f, 3350);
        ASSERT_TRUE(p->GetValue("RT_VFogColor", &v));
        EXPECT_FLOAT_EQ(v.v.w, 0.3f);
    }
    EXPECT_EQ(CurrentBookScene(), nullptr);
    EXPECT_EQ(BookSceneActive, 0);
    EXPECT_EQ(Int("RenderSky"), 1);
    EXPECT_TRUE(!wind || Int("VegetationNoWind") == 1);
    EXPECT_EQ(env->forcedName, before);
}

TEST_F(BookSceneTest, PresetIsReusedAndAWatchedSettingAsksForOneFrame) {
    CEnviromentManager* env = GetEnvironmentPresetManager();
    ASSERT_NE(env, nullptr);
    delete new cBookSceneScorer;
    CEnviromentPreset* first = env->FindPreset("SceneInBook");
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->ModifyProperty("RT_DOFValue", 0.9f));

    cBookSceneScorer* book = Make();
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(env->FindPreset("SceneInBook"), first);
    EnvPropertyValue v;
    ASSERT_TRUE(first->GetValue("RT_DOFValue", &v));
    EXPECT_FLOAT_EQ(v.f, 0.9f);

    book->Render(0);
    EXPECT_EQ(RenderThisFrameAldricOnBook(), 0);
    for (const char* name : {"RP_Antialias", "R_Anisotropy", "RT_AmbientOcclusion"}) {
        SetInt(name, Int(name) + 1);
        book->Render(0);
        EXPECT_EQ(RenderThisFrameAldricOnBook(), 1) << name;
        book->Render(0);
        EXPECT_EQ(RenderThisFrameAldricOnBook(), 0) << name;
    }

    book->x = 100;
    book->y = 50;
    book->w = 320;
    book->h = 240;
    float r[4];
    book->ScreenRect(r);
    EXPECT_FLOAT_EQ(r[0], 0.15625f);
    EXPECT_NEAR(r[1], 0.104167f, 1e-6f);
    EXPECT_FLOAT_EQ(r[2], 0.65625f);
    EXPECT_NEAR(r[3], 0.604167f, 1e-6f);
}

} // namespace

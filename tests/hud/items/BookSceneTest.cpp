// The book scene item's state keeping: the level's sky, wind, preset,
// particle switches, lights, model lists and world come back, the book preset
// is made once, a watched render setting asks for one fresh picture, the
// rectangle in screen units; the book's own world, rig and camera.
#include "../HudFixture.h"

#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/ModelCamera.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Engine/WorldMesh.h"
#include "Entities/Camera/EnviromentManager.h"
#include "Entities/Camera/EnviromentSettingsDefinitions.h"
#include "Global/Gvar/Gvar.h"
#include "hud/BookScene.h"
#include "hud/items/BookSceneScorer.h"

#include <cmath>
#include <memory>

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
        ClearMemoryModels();
        GetModelManagerHooks().menuBookCamera = nullptr;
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
    // A level light in the table and a shown level model in both lists.
    CLuz levelLight;
    levelLight.SetEnabled(0x3, true);
    // A light whose entity goes while the book is shown is not brought back.
    CLuz* gone = new CLuz;
    gone->SetEnabled(0x3, true);
    CModelo levelModel;
    AddToModelList(&levelModel, 0);
    CModelo::SetVisible(&levelModel, true);
    ASSERT_TRUE(AddVisibleModel(&levelModel));
    // A model released while the book is shown is not put back.
    CModelo* goneModel = new CModelo;
    AddToModelList(goneModel, 0);
    CModelo::SetVisible(goneModel, true);
    ASSERT_TRUE(AddVisibleModel(goneModel));
    CMundo* world = GetWorld3D();
    {
        std::unique_ptr<cBookSceneScorer> book(new cBookSceneScorer);
        EXPECT_EQ(CurrentBookScene(), book.get());
        // Only the rig is lit and nothing of the level is listed.
        EXPECT_EQ(GetActiveLightCount(), 12);
        EXPECT_EQ(levelLight.activeIndex, -1);
        EXPECT_EQ(ActiveModelCount(), 0);
        EXPECT_EQ(VisibleModelCount(), 0);
        EXPECT_EQ(GetWorld3D(), book->world);
        EXPECT_EQ(GetMenuWorld3D(), book->world);
        EXPECT_EQ(GetCurrentSectorTable(), GetMenuSectorTable());
        delete gone;
        RemoveFromModelList(goneModel);
        delete goneModel;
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
    // The particle switches too live beside the game.
    for (const char* name : {"ps_update", "ps_render"})
        EXPECT_TRUE(!FindGvar(name) || Int(name) == 1) << name;
    ASSERT_EQ(GetActiveLightCount(), 1);
    EXPECT_EQ(GetActiveLight(0), &levelLight);
    ASSERT_EQ(ActiveModelCount(), 1);
    EXPECT_EQ(ActiveModel(0), &levelModel);
    ASSERT_EQ(VisibleModelCount(), 1);
    EXPECT_EQ(VisibleModel(0), &levelModel);
    EXPECT_EQ(GetWorld3D(), world);
    EXPECT_EQ(GetMenuWorld3D(), nullptr);
    EXPECT_EQ(GetCurrentSectorTable(), GetLevelSectorTable());
    CModelo::SetVisible(&levelModel, false);
    RemoveFromModelList(&levelModel);
    levelLight.SetEnabled(0x3, false);
}

// The book's fog is in force for the first picture, drawn in the frame the
// item is made: the manager, not yet initialised or with no camera to follow,
// does not apply a forced preset by itself, and it ran before the item came.
// (The render passes' variables live beside the HUD: stand-ins of their names.)
TEST_F(BookSceneTest, TheBooksFogHoldsFromTheFirstFrameWithoutAResetAndGoesWithTheBook) {
    cFGvar value("RT_VFogValue", 0.5f, 0, ""), distance("RT_VFogDistance", 15000, 0, ""),
        range("RT_VFogRange", 2500, 0, ""), farDist("RT_DOFFarDist", 1200, 0, "");
    cVGvar colour("RT_VFogColor", 1, 1, 1, 1, 0, "");
    for (bool initialised : {false, true}) {
        SCOPED_TRACE(initialised ? "initialised, no camera" : "not initialised");
        DeleteEnvironmentPresetManager();
        CEnviromentManager* env = GetEnvironmentPresetManager();
        if (initialised)
            env->Initialize();
        value.SetValue(0.5f);
        distance.SetValue(15000);
        range.SetValue(2500);
        farDist.SetValue(1200);
        colour.SetValue(1, 1, 1, 1);
        std::unique_ptr<cBookSceneScorer> book(new cBookSceneScorer);
        env->Update();
        book->Render(0);
        EXPECT_FLOAT_EQ(value.GetValue(), 0.7f);
        EXPECT_FLOAT_EQ(distance.GetValue(), 80);
        EXPECT_FLOAT_EQ(range.GetValue(), 3350);
        EXPECT_FLOAT_EQ(farDist.GetValue(), 900);
        EXPECT_FLOAT_EQ(colour.GetValue()[0], 0.337255f);
        EXPECT_FLOAT_EQ(colour.GetValue()[3], 0.3f);
        // The level's presets name none of these: once the book goes they
        // hold the level's values again, not the book's.
        book.reset();
        EXPECT_FLOAT_EQ(value.GetValue(), 0.5f);
        EXPECT_FLOAT_EQ(distance.GetValue(), 15000);
        EXPECT_FLOAT_EQ(range.GetValue(), 2500);
        EXPECT_FLOAT_EQ(farDist.GetValue(), 1200);
        EXPECT_FLOAT_EQ(colour.GetValue()[0], 1.0f);
    }
}

// Missing files leave their slots empty: the rig still lights, nothing is posed.
TEST_F(BookSceneTest, MissingModelsAndLevelLeaveTheirSlotsEmpty) {
    std::unique_ptr<cBookSceneScorer> book(new cBookSceneScorer);
    EXPECT_EQ(book->models[0], nullptr);
    EXPECT_EQ(book->models[1], nullptr);
    ASSERT_NE(book->world, nullptr);
    EXPECT_EQ(book->world->levelScene, nullptr);
    EXPECT_EQ(GetActiveLightCount(), 12);
    EXPECT_TRUE(Logged("cannot load the model models/Chars/Kestrel/Kestrel.m3d"));
    EXPECT_TRUE(Logged("cannot load the model models/Physics/Bramble_05/Bramble_05.m3d"));
    EXPECT_TRUE(Logged("cannot load the level Levels/MenuBookScene/map/map3d.m3d"));
    book->Render(0);
}

// The rig as built: the shadow light's packed colour, the player lights placed
// back from the player along their directions, the sky spot's projector, the box lights.
TEST_F(BookSceneTest, TheRigIsPlacedAroundThePlayerWithItsValues) {
    RegisterMemoryModel("models/Chars/Kestrel/Kestrel.m3d", {{"Bip01", M4D()}});
    std::unique_ptr<cBookSceneScorer> book(new cBookSceneScorer);
    ASSERT_NE(book->models[0], nullptr);
    book->Render(0);
    const V3D player = book->models[0]->GetPosition();
    EXPECT_NEAR(player.x, 83888.15f, 0.01f);
    CLuz* shadows = book->lights[10];
    ASSERT_NE(shadows, nullptr);
    EXPECT_STREQ(shadows->label.c_str(), "ForShadows");
    EXPECT_EQ(shadows->tint.rgba[0], 55);
    EXPECT_EQ(shadows->tint.rgba[1], 63);
    EXPECT_EQ(shadows->tint.rgba[2], 132);
    EXPECT_FLOAT_EQ(shadows->tint.intensity, 0.1f);
    EXPECT_EQ(shadows->castsShadow, 2);
    for (int i : {10, 11}) {
        const float back = i == 10 ? 1000.0f : 300.0f;
        const V3D at = book->lights[i]->GetWorldPosition();
        EXPECT_NEAR((at - player).Length(), back, 0.5f) << i;
        EXPECT_NEAR(V3DDot(player - at, book->lights[i]->localDirection), back, 0.5f) << i;
    }
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(book->lights[i]->castsShadow, 0) << i;
    EXPECT_EQ(book->lights[3]->useProjection, 1);
    EXPECT_EQ(book->lights[3]->projectionId, 20);
    EXPECT_EQ(book->lights[3]->sky, 1);
    EXPECT_EQ(book->lights[0]->boxLight, 1);
    EXPECT_EQ(book->lights[9]->boxLight, 0);
    EXPECT_EQ(book->lights[12], nullptr);
}

// Equipment nodes are hidden by name; a name the model lacks is skipped.
TEST_F(BookSceneTest, EquipmentIsHiddenWhenTheEmptyStrapIsMissing) {
    RegisterMemoryModel("models/Chars/Kestrel/Kestrel.m3d",
                        {{"Bip01", M4D()}, {"OB_Aldric_Daga", M4D()}, {"CH_Aldric_Tarro", M4D()}});
    std::unique_ptr<cBookSceneScorer> book(new cBookSceneScorer);
    CModeloHandle* player = book->models[0];
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->IsNodeVisible(player->FindNode("Bip01")));
    EXPECT_FALSE(player->IsNodeVisible(player->FindNode("OB_Aldric_Daga")));
    EXPECT_FALSE(player->IsNodeVisible(player->FindNode("CH_Aldric_Tarro")));
}

// The menu's book camera is placed where it sees the posed player.
TEST_F(BookSceneTest, TheBookCameraLooksAtThePlayer) {
    static CModelCamera camera;
    GetModelManagerHooks().menuBookCamera = [] { return &camera; };
    std::unique_ptr<cBookSceneScorer> book(new cBookSceneScorer);
    EXPECT_FLOAT_EQ(camera.position.x, 84499.02f);
    book->Render(0);
    CCamara* c = camera.Update();
    ASSERT_NE(c, nullptr);
    c->UpdateAxes();
    V3D toPlayer = V3D(83888.15f, -290.97f, 7126.75f) - camera.position;
    toPlayer = toPlayer * (1.0f / toPlayer.Length());
    // Inside the 80-degree view.
    EXPECT_GT(V3DDot(c->forward, toPlayer), std::cos(0.7f)) << c->forward.x << " " << c->forward.y << " " << c->forward.z;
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

// A camera that counts the device objects it is asked to drop and make.
struct CountingCamera : CCamara {
    int invalidated = 0, restored = 0;
    void InvalidateDeviceObjects() override { ++invalidated; }
    void RestoreDeviceObjects() override { ++restored; }
};

// A reset while the book is shown reaches the current world, the book's; the
// item takes the level's world, set aside with its meshes in the other holder,
// through it as well, each world made again exactly once, and asks for a new picture.
TEST_F(BookSceneTest, ADeviceResetWhileTheBookIsShownReachesBothWorlds) {
    RegisterMemoryModel("models/Chars/Kestrel/Kestrel.m3d", {{"Bip01", M4D()}});
    CreateWorld3D();
    CMundo* level = GetLevelWorld3D();
    ASSERT_NE(level, nullptr);
    CountingCamera levelCamera, bookCamera;
    level->SetCamera(&levelCamera);
    const bool levelPresent = EngineAppState().levelObjectsPresent;
    EngineAppState().levelObjectsPresent = true;
    for (bool engineRestoresModels : {true, false}) {
        SCOPED_TRACE(engineRestoresModels ? "level objects present" : "no level objects");
        EngineAppState().levelObjectsPresent = engineRestoresModels;
        levelCamera.invalidated = levelCamera.restored = 0;
        std::unique_ptr<cBookSceneScorer> book(new cBookSceneScorer);
        ASSERT_EQ(GetWorld3D(), book->world);
        book->world->SetCamera(&bookCamera);
        bookCamera.invalidated = bookCamera.restored = 0;
        CWorldMeshSet* bookMeshes = GetCurrentWorldMeshes();
        book->Render(0);
        ASSERT_EQ(RenderThisFrameAldricOnBook(), 0);
        // The reset's own order: models, the current world, then the item.
        if (engineRestoresModels) {
            DeleteModelsDeviceObjects();
            GetWorld3D()->DeleteDeviceObjects();
        }
        BookScene_InvalidateDeviceObjects();
        EXPECT_EQ(book->mask, nullptr);
        if (engineRestoresModels) {
            CreateModelsDeviceObjects();
            GetWorld3D()->CreateDeviceObjects();
        }
        BookScene_RestoreDeviceObjects();
        EXPECT_GE(levelCamera.invalidated, 1);
        EXPECT_EQ(levelCamera.restored, 1);
        EXPECT_GE(bookCamera.invalidated, 1);
        EXPECT_EQ(bookCamera.restored, 1);
        // The picture went with the device: a fresh one is asked for.
        EXPECT_EQ(RenderThisFrameAldricOnBook(), 1);
        // The book's world stays current, its meshes in their holder.
        EXPECT_EQ(GetWorld3D(), book->world);
        EXPECT_EQ(GetCurrentWorldMeshes(), bookMeshes);
        ASSERT_NE(book->models[0], nullptr);
        book->Render(0);
        book->world->SetCamera(nullptr);
    }
    EXPECT_EQ(GetWorld3D(), level);
    EngineAppState().levelObjectsPresent = levelPresent;
    level->SetCamera(nullptr);
    ReleaseWorld3D();
}

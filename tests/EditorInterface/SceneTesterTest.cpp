// The scene tester on a rig with an actor: slots, the scene controller's
// frame records made, moved, cleared and listed, environment texts, and an
// actor that is gone.
#include "TesterFixture.h"

#include <algorithm>

#include "Entities/Camera/EnviromentManager.h"
#include "Entities/Camera/SectorPresets.h"

namespace {

class SceneTesterTest : public TesterFixture {
protected:
    void SetUp() override {
        TesterFixture::SetUp();
        // Both classes have a name ending in "Play" and one ending in "Play_F", under different
        // first words; the slots are matched across the two by these endings.
        MakeClass("Rig", {"Idle", "Scene_Play", "Scene_Play_F"});
        MakeClass("Actor", {"Rest", "Bow_Play", "Wave_Play_F"});
        rig = MakeCharacter("Rig", "Rig");
        actor = MakeCharacter("Actor", "Actor");
        ASSERT_TRUE(rig->GetActCtrl()->PlayAction("Idle", true, 0.0f));
        // The controller is global and TesterFixture's TearDown deletes it, so the pointer kept
        // here owns nothing.
        scene = CreateSceneController("Rig");
        ASSERT_NE(scene, nullptr);
        s = CEditorSceneTester::Get();
        s->SetObject(rig);
        s->AddSceneActor(actor);
    }
    static const char* Playing(cWithLifeEntity* e) { return e->GetActCtrl()->GetChannelActionName(0); }
    // The "Scene" filter's "Enviroment" type, whose parameters' suffixes separate its text.
    void DescribeEnvironment() {
        // The two ":" suffixes cut a text such as "Dusk:default:10" into the preset "Dusk", the
        // master "default" and the rest, 10, as interpolation.
        s->AddEventFilter("Common", "Scene", "", "", "");
        s->AddEventTypeToFilter("Common", "Scene", "Enviroment", "S.Env", 0, 0, 0, "");
        const float v[3] = {0, 0, 0};
        s->AddEventParamsToType("Common", "Scene", "Enviroment", "Preset", "STRING", ":", v, "default");
        s->AddEventParamsToType("Common", "Scene", "Enviroment", "Master", "STRING", ":", v, "default");
    }

    cWithLifeEntity* rig = nullptr;
    cWithLifeEntity* actor = nullptr;
    CSceneController* scene = nullptr;
    CEditorSceneTester* s = nullptr;
};

TEST_F(SceneTesterTest, SlotsStartTheMatchingActionOnTheMainObjectAndEveryLivingActor) {
    EXPECT_EQ(s->SelectedActor(), "MainScene");
    EXPECT_EQ(s->GetActionCount(), 3);
    const struct {
        const char* action;
        const char* main;
        const char* actor;
    } cases[] = {
        {"Scene_Play_F", "Scene_Play_F", "Wave_Play_F"},
        {"Scene_Play", "Scene_Play", "Bow_Play"},
        {"Idle", "Scene_Play", "Bow_Play"},
    };
    // The order of the cases matters: "Idle" becomes the current action but starts nothing on
    // either character, so the third case still finds what the second one started.
    for (const auto& c : cases) {
        s->SetAction(c.action);
        EXPECT_EQ(s->CurrentAction(), c.action);
        EXPECT_STREQ(Playing(rig), c.main) << c.action;
        EXPECT_STREQ(Playing(actor), c.actor) << c.action;
        EXPECT_STREQ(scene->activeAction, c.main) << c.action;
    }
    // The actor's own actions while it is selected; an unknown name keeps the list.
    s->SelectActor("Actor");
    // Index 1 now counts in the actor's own list (Rest, Bow_Play, Wave_Play_F). Bow_Play is also
    // what the actor was left playing.
    EXPECT_STREQ(s->GetAction(1), "Bow_Play");
    EXPECT_STREQ(s->GetActionName(), "Bow_Play");
    s->SelectActor("Nobody");
    EXPECT_STREQ(s->GetAction(1), "Bow_Play");
    s->SelectActor("MainScene");
    // The entity goes while the tester still has it as an actor. The lookups then give null
    // instead of the old pointer, and the main object still starts its actions.
    delete actor;
    actor = nullptr;
    EXPECT_EQ(s->GetActor(0), nullptr);
    EXPECT_EQ(s->FindActor("Actor"), nullptr);
    s->SetAction("Scene_Play_F");
    EXPECT_STREQ(Playing(rig), "Scene_Play_F");
    s->Pause();
    EXPECT_TRUE(rig->GetActCtrl()->IsPaused());
    s->Play();
    EXPECT_FALSE(rig->GetActCtrl()->IsPaused());
    EXPECT_FALSE(scene->paused);
}

TEST_F(SceneTesterTest, FiveSceneEventsOnAnEmptyFrameFillOneKindAfterAnother) {
    s->SetAction("Scene_Play");
    const int frame = s->GetCurrentFrame();
    ASSERT_EQ(scene->GetEvent(frame), nullptr);
    auto* first = static_cast<CFrameEventArgs*>(s->AddFilterEvent("Scene"));
    ASSERT_NE(first, nullptr);
    // A new record has its interpolation of 25 and its master "default" at once, but neither
    // counts as content.
    EXPECT_FALSE(first->HasContent());
    EXPECT_EQ(first->interpolation, 25);
    EXPECT_STREQ(first->masterEnviroment, "default");
    // Four more calls return the same record and fill in camera, sector preset, environment preset
    // and speed, so the frame list at the end still holds one frame.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s->AddFilterEvent("Scene"), first);
    EXPECT_STREQ(first->camera, "Camera01");
    EXPECT_STREQ(first->sectorPreset, "default");
    EXPECT_STREQ(first->enviromentPreset, "default");
    EXPECT_FLOAT_EQ(first->speed, 1.0f);
    EXPECT_EQ(s->AddFilterEvent("All"), nullptr);
    EXPECT_EQ(scene->GetEventFrames(), std::vector<int>{frame});
}

TEST_F(SceneTesterTest, MovingAKindMovesTheWholeRecordOnlyWhenNothingElseIsLeft) {
    s->SetAction("Scene_Play");
    // The arguments are frame, camera, sector preset, environment preset, master, speed and
    // interpolation; "none" or a speed of 0 leaves that kind out.
    CFrameEventArgs* one = scene->SetFrameEvent(12, "Camera02", "none", "none", "default", 0.0f, 0);
    // The frame is the target and the event pointer names the source, so this moves 12 to 20.
    // Camera was the record's only kind, so the object itself moves.
    sTesterEventRecord r = Record(20, "Camera03", "CameraType", one);
    EXPECT_EQ(s->ModifyEventRecord(&r), one);
    EXPECT_EQ(scene->GetEvent(12), nullptr);
    EXPECT_STREQ(scene->GetEvent(20)->camera, "Camera03");
    CFrameEventArgs* two = scene->SetFrameEvent(14, "Camera02", "Sector1", "none", "Dawn", 0.0f, 3);
    // The sector preset stays behind here, so frame 14 keeps its record without the camera and
    // frame 22 gets a new one. That one starts from the defaults 25 and "default", not from its
    // source's 3 and "Dawn".
    r = Record(22, "Camera04", "CameraType", two);
    CFrameEventArgs* made = static_cast<CFrameEventArgs*>(s->ModifyEventRecord(&r));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(scene->GetEvent(14), two);
    EXPECT_STREQ(two->camera, "none");
    EXPECT_STREQ(two->sectorPreset, "Sector1");
    EXPECT_STREQ(made->camera, "Camera04");
    EXPECT_EQ(made->interpolation, 25);
    EXPECT_STREQ(made->masterEnviroment, "default");
    // Deleting the last kind deletes the record; the other record keeps its kind.
    r = Record(22, "", "CameraType", made);
    EXPECT_TRUE(s->DeleteEventRecord(&r));
    EXPECT_EQ(scene->GetEvent(22), nullptr);
    // The camera of this record is already "none"; the delete still succeeds, and the sector
    // preset keeps the record in place.
    r = Record(14, "", "CameraType", two);
    EXPECT_TRUE(s->DeleteEventRecord(&r));
    EXPECT_EQ(scene->GetEvent(14), two);
    // A pointer the controller does not hold is refused.
    r = Record(14, "", "VisibilityType", &r);
    EXPECT_FALSE(s->DeleteEventRecord(&r));
    EXPECT_EQ(s->ModifyEventRecord(&r), nullptr);
}

TEST_F(SceneTesterTest, ListedScenesWriteOneRecordPerKindWithinTheCallersRoom) {
    s->SetAction("Scene_Play");
    // This record has two kinds, camera and speed, and gives two rows. The next has none and gives
    // one "UndefinedType" row, so an empty record still shows in the list; together that makes 3.
    scene->SetFrameEvent(12, "Camera02", "none", "none", "default", 2.0f, 0);
    scene->SetFrameEvent(15, "none", "none", "none", "default", 0.0f, 0);
    sTesterEventRecord out[8];
    int n = -1;
    s->ListEvents(out, 8, &n);
    ASSERT_EQ(n, 3);
    EXPECT_STREQ(out[0].function, "CameraType");
    EXPECT_STREQ(out[0].text, "Camera02");
    EXPECT_STREQ(out[1].function, "SpeedType");
    EXPECT_STREQ(out[1].text, "2.000000");
    EXPECT_STREQ(out[2].function, "UndefinedType");
    EXPECT_EQ(out[2].frame, 15);
    // With room for one row the count is what was written, 1, not the 3 that exist.
    s->ListEvents(out, 1, &n);
    EXPECT_EQ(n, 1);
}

TEST_F(SceneTesterTest, EnvironmentTextsSplitAtTheirTypesSeparatorsOrAreIgnored) {
    s->SetAction("Scene_Play");
    sTesterEventRecord r = Record(15, "Dusk:default:10", "EnviromentType");
    // The type is not described yet, so there are no separators to split at. The same record is
    // accepted once DescribeEnvironment has run.
    EXPECT_EQ(s->AddEventRecord(&r), nullptr);
    EXPECT_TRUE(m.Logged("no \"Scene\" event type \"Enviroment\""));
    DescribeEnvironment();
    auto* env = static_cast<CFrameEventArgs*>(s->AddEventRecord(&r));
    ASSERT_NE(env, nullptr);
    EXPECT_STREQ(env->enviromentPreset, "Dusk");
    EXPECT_STREQ(env->masterEnviroment, "default");
    EXPECT_EQ(env->interpolation, 10);
    sTesterEventRecord out[4];
    int n = 0;
    s->ListEvents(out, 4, &n);
    ASSERT_EQ(n, 1);
    EXPECT_STREQ(out[0].text, "Dusk:default:10");
    r = Record(16, "Dusk", "EnviromentType");
    EXPECT_EQ(s->AddEventRecord(&r), nullptr);
    EXPECT_TRUE(m.Logged("environment text 'Dusk' lacks its separators"));
    // The scene's own event parameters write their defaults.
    auto* e = static_cast<sActionEvent*>(s->AddFilterEvent("SceneWave"));
    EXPECT_EQ(e, nullptr);
    s->AddEventFilter("Common", "SceneWave", "", "", "");
    s->AddEventTypeToFilter("Common", "SceneWave", "Wave", "S.Wave", 0, 0, 0, "");
    const float v[3] = {0, 0, 0};
    s->AddEventParamsToType("Common", "SceneWave", "Wave", "Hand", "STRING", ",", v, "left");
    s->AddEventParamsToType("Common", "SceneWave", "Wave", "Style", "COMBOBOX", ";", v, "big");
    e = static_cast<sActionEvent*>(s->AddFilterEvent("SceneWave"));
    ASSERT_NE(e, nullptr);
    // The STRING parameter writes its default and its suffix, "left" and ","; the COMBOBOX writes
    // its suffix ";" alone, without "big".
    EXPECT_STREQ(e->Name.c_str(), "left,;");
}

TEST_F(SceneTesterTest, PresetListsSplitSceneAndOtherEnvironmentPresets) {
    CEnviromentManager* env = GetEnvironmentPresetManager();
    // Made while the scene runs, every preset starts as a scene preset.
    for (const char* name : {"default", "Dusk", "Cut01"})
        env->CreatePreset(name, false)->bScenePreset = std::string(name) == "Cut01";
    GetSectorPresetManager()->CreatePreset("Crypt", false);
    std::vector<std::string> scenes, others, sectors;
    s->ListScenePresets(&scenes);
    s->ListEnvironmentPresets(&others);
    s->ListSectorPresets(&sectors);
    std::sort(scenes.begin(), scenes.end());
    // "default" is listed among the scene presets although its flag was cleared, and it is absent
    // from the other list, which leaves "Dusk" there.
    EXPECT_EQ(scenes, (std::vector<std::string>{"Cut01", "default"}));
    EXPECT_EQ(others, std::vector<std::string>{"Dusk"});
    // Looks for the one preset made here, so other sectors in the manager do not disturb the
    // check.
    EXPECT_NE(std::find(sectors.begin(), sectors.end(), "Crypt"), sectors.end());
}

} // namespace

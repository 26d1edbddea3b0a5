// The scripted camera scene: frame count, skipped and looped frames, event
// parts, environment blend fractions, hand-back at the end, and the refusals.
#include "Actions/ActCtrl.h"
#include "Actions/ActClass.h"
#include "Actions/ActionMove.h"
#include "Engine3d/Render/DebugFont.h"
#include "EditorInterface/EditorEngineCaller.h"
#include "EditorInterface/EditorHelperManager.h"
#include "EditorInterface/Host/EditorHost.h"
#include "Entities/Camera/CameraEntities.h"
#include "Entities/Camera/FixedCamera.h"
#include "Entities/Camera/EnviromentSettingsDefinitions.h"
#include "Entities/Camera/SceneImage.h"
#include "Entities/Camera/ScenePresets.h"
#include "Entities/WithLifeEntity.h"
#include "World/WorldTestUtil.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Drives a scene controller frame by frame: a test places events on frames, sets the time of the
// rig's action by hand, runs the controller's frame update and reads back cameras, speed and
// presets. The base fixture builds the rig, starts its action and only then creates the
// controller, which takes its frame count from that action. The derived fixtures reuse this world
// for preset editing and for the debug display, the latter with the scene already deleted. The
// controller and the preset managers are reached through global functions, so teardown has to
// delete them for the next test.
class SceneTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        cActClass* k = RegisterActClass("Rig");
        for (const char* name : {"Play", "Other"}) {
            cActionMove* a = k->CreateAction(name);
            a->AnmTotalTime = 2.0f;
            a->AnmFPS = 25.0f;
        }
        rig = static_cast<cWithLifeEntity*>(world->CreateEntity("Rig", 0, 0, 0, EntityType::WithLife));
        const char* cls = "Rig";
        ASSERT_TRUE(rig->AccessString("ActCtrl", &cls, true));
        ASSERT_TRUE(rig->GetActCtrl()->PlayAction("Play", true, 0.0f));
        // This camera and speed 1 are in place before the controller is made, because the tests
        // expect both back once it is deleted.
        world->CreateEntity("PlayerCam", 0, 0, 0, EntityType::Cam);
        world->SetCamera(0, "PlayerCam");
        world->GetTimer().SetSpeed(1.0f);
        scene = CreateSceneController("Rig");
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override {
        // A test may already have deleted the controller, so this call also runs when none is
        // left. The controller goes first, while the presets, the action classes and the world it
        // works with still exist.
        DeleteSceneController();
        DeletePresetManagers();
        UnregisterActClasses();
        WorldTest::TearDown();
    }
    // Shows frame f on the rig's channel 0 and runs the frame update.
    void ShowFrame(int f) {
        // At 25 frames a second frame 10 lies at 0.4 seconds. The check below makes sure that the
        // division landed on the wanted frame; if it fails, ASSERT_EQ leaves only this helper, so
        // Frame is not run but the calling test goes on.
        rig->GetActCtrl()->SetChannelTime(0, float(f) / 25.0f, false);
        ASSERT_EQ(rig->GetActCtrl()->GetFrame(0), f);
        scene->Frame();
    }
    // The parts that are not passed are "none", and a speed of 0 likewise means no speed part. The
    // result is null when the frame lies outside 0 to FrameCount - 1.
    CFrameEventArgs* Event(int f, const char* camera, float speed = 0.0f) {
        return scene->SetFrameEvent(f, camera, "none", "none", "default", speed, 0);
    }

    cWithLifeEntity* rig = nullptr;
    // Invalid once DeleteSceneController has run, so a test that calls it sets this to null or to
    // a new controller.
    CSceneController* scene = nullptr;
};

TEST_F(SceneTest, TwoSecondsAtTwentyFiveMakeFiftyOneFramesAndTheSceneOwnsViewZero) {
    // Both ends count: 2 seconds at 25 frames give 50 steps, hence frames 0 to 50, which makes 51.
    // Frame 51 is the first one refused below.
    EXPECT_EQ(scene->FrameCount, 51);
    EXPECT_EQ(scene->FirstFrame, 0);
    // -1 stands for no frame run yet, so that frame 0 still counts as new.
    EXPECT_EQ(scene->LastExecutedFrame, -1);
    EXPECT_STREQ(scene->activeAction, "Play");
    EXPECT_STREQ(scene->GetActualCamera(), "Camera01");
    // Paused by the flag although the action plays.
    EXPECT_TRUE(scene->paused);
    scene->ContinuePlaying();
    EXPECT_FALSE(scene->paused);
    scene->Pause();
    EXPECT_TRUE(scene->paused);
    ShowFrame(0);
    EXPECT_STREQ(world->GetCameraName(0), "SceneCamera");
    // Frames outside the scene carry nothing.
    EXPECT_EQ(Event(51, "Camera02"), nullptr);
    EXPECT_EQ(Event(-1, "Camera02"), nullptr);
    EXPECT_EQ(scene->GetEvent(60), nullptr);
}

TEST_F(SceneTest, SkippedFramesFireInOrderButALoopBackFiresOnlyItsFrame) {
    // The events are made out of frame order on purpose; the controller still has to find them by
    // frame. Each name is a temporary that ends with its statement, so the event needs its own
    // copy of the text.
    for (int f : {11, 12, 13, 14, 5, 6})
        Event(f, ("Cam" + std::to_string(f)).c_str());
    ShowFrame(10);
    // The way to frame 10 passes the events of 5 and 6, so the count starts afresh here.
    scene->cameraChanges = 0;
    ShowFrame(14);
    // From 10 to 14 the frames 11, 12, 13 and 14 are made up for, which gives four changes, and
    // the last one, Cam14, stays.
    EXPECT_EQ(scene->cameraChanges, 4);
    EXPECT_STREQ(scene->currentCamera, "Cam14");
    // Still on 14: its events are not fired again.
    ShowFrame(14);
    EXPECT_EQ(scene->cameraChanges, 4);
    ShowFrame(40);
    scene->cameraChanges = 0;
    // Going back from 40 to 5 must not run the events between them: only Cam5 fires, and the event
    // of frame 6 is next in line.
    ShowFrame(5);
    EXPECT_EQ(scene->cameraChanges, 1);
    EXPECT_STREQ(scene->currentCamera, "Cam5");
    EXPECT_EQ(scene->LastExecutedFrame, 5);
    EXPECT_EQ(scene->nextEventFrame, 6);
}

TEST_F(SceneTest, SpeedEventsBlendOverThePreviousSpeed) {
    Event(3, "Camera02", 0.5f);
    Event(8, "none", 1.0f);
    ShowFrame(3);
    EXPECT_STREQ(scene->currentCamera, "Camera02");
    EXPECT_FLOAT_EQ(world->GetTimer().GetTargetSpeed(), 0.5f);
    // The blend lasts as long as the target speed that held before it: 1.0 for the change to 0.5,
    // and then 0.5 for the change back to 1.0.
    EXPECT_FLOAT_EQ(world->GetTimer().GetBlendDuration(), 1.0f);
    ShowFrame(8);
    EXPECT_FLOAT_EQ(world->GetTimer().GetTargetSpeed(), 1.0f);
    EXPECT_FLOAT_EQ(world->GetTimer().GetBlendDuration(), 0.5f);
}

TEST_F(SceneTest, EnvironmentEventBlendsOverItsInterpolationFrames) {
    scene->SetFrameEvent(20, "none", "none", "Dusk", "default", 0.0f, 10);
    for (int f = 20; f <= 31; ++f) {
        ShowFrame(f);
        // The fraction follows the frame and not the clock: frame 20 gives 0, frame 25 gives 0.5
        // and frame 30 gives 1. Frame 31 checks that it stays at 1 after the ten frames are over.
        EXPECT_FLOAT_EQ(GetEnvironmentPresetManager()->fraction, f >= 30 ? 1.0f : float(f - 20) / 10.0f) << f;
    }
}

TEST_F(SceneTest, EventSymbolsNameTheSetPartsInOrder) {
    struct Case {
        const char *camera, *sector, *env;
        float speed;
        const char* letters;
    } cases[] = {{"Camera02", "none", "Dusk", 0, "C-E"},
                 {"none", "Gate", "none", 0.5f, "P-S"},
                 {"Camera02", "Gate", "Dusk", 2, "C-P-E-S"},
                 {"none", "none", "none", 0, ""}};
    for (const Case& c : cases) {
        // Each case writes to the same frame 7. SetFrameEvent replaces the whole event, so the
        // second case shows no C although the first one set a camera; MergeEvent, in contrast,
        // keeps parts.
        scene->SetFrameEvent(7, c.camera, c.sector, c.env, "default", c.speed, 0);
        EXPECT_EQ(scene->GetEventParameterSimbols(7), c.letters);
    }
    EXPECT_EQ(scene->GetEventParameterSimbols(8), "");
}

TEST_F(SceneTest, WithoutFixToSceneViewZeroIsTheEditorCameraAndTheSceneCameraStays) {
    cCamControl* cam = static_cast<cCamControl*>(world->FindEntity("SceneCamera"));
    ASSERT_NE(cam, nullptr);
    // A position away from the origin, so that a write to the scene camera during the frame would
    // show.
    cam->GetCamera()->position = V3D(1, 2, 3);
    world->CreateEntity("EditorCamera", 0, 0, 0, EntityType::Cam);
    scene->fixToScene = false;
    Event(4, "Camera02", 0.5f);
    ShowFrame(4);
    EXPECT_STREQ(world->GetCameraName(0), "EditorCamera");
    EXPECT_FLOAT_EQ(cam->GetCamera()->position.y, 2.0f);
    // Without the camera the camera part is left out; the speed still applies.
    EXPECT_STREQ(scene->currentCamera, "Camera01");
    EXPECT_FLOAT_EQ(world->GetTimer().GetTargetSpeed(), 0.5f);
}

TEST_F(SceneTest, MergeIntoAnOccupiedFrameCopiesTheSetParts) {
    // The two events complement each other: this one has camera and speed, the incoming one has
    // sector, environment and master. A "none" in the incoming event leaves the existing part
    // alone, so Camera02 survives.
    scene->SetFrameEvent(9, "Camera02", "none", "none", "default", 0.5f, 0);
    auto* incoming = new CFrameEventArgs("none", "Gate", "Dusk", "Night", 0.0f, 6);
    scene->MergeEvent(incoming, 9, true);
    CFrameEventArgs* ev = scene->GetEvent(9);
    EXPECT_STREQ(ev->camera, "Camera02");
    EXPECT_STREQ(ev->sectorPreset, "Gate");
    EXPECT_STREQ(ev->enviromentPreset, "Dusk");
    EXPECT_STREQ(ev->masterEnviroment, "Night");
    EXPECT_EQ(ev->interpolation, 6);
    // Moving an event into an empty frame takes it out of its old one.
    scene->MergeEvent(ev, 12, false);
    EXPECT_EQ(scene->GetEvent(9), nullptr);
    // The same object is moved, not a copy, so pointers to the event stay good across a move.
    EXPECT_EQ(scene->GetEvent(12), ev);
    // An event no frame holds changes nothing.
    CFrameEventArgs stray("Camera03", "none", "none", "default", 0, 0);
    scene->MergeEvent(&stray, 12, false);
    EXPECT_STREQ(scene->GetEvent(12)->camera, "Camera02");
}

TEST_F(SceneTest, TheCurrentFramesRecordKeepsItsMasterAndASeekAppliesTheFramesUpToIt) {
    ShowFrame(6);
    // The record is written to the frame shown last, here 6. The call takes no master environment,
    // so a new event starts with "default".
    CFrameEventArgs* made = scene->SetCurrentFrameRecord("Camera02", "none", "none", 25, 0.0f);
    ASSERT_EQ(made, scene->GetEvent(6));
    EXPECT_STREQ(made->masterEnviroment, "default");
    // Written straight into the event, since the call cannot set it. The second call below
    // replaces camera, presets and interpolation in the same object but has to leave this value.
    std::snprintf(made->masterEnviroment, sizeof(made->masterEnviroment), "Night");
    EXPECT_EQ(scene->SetCurrentFrameRecord("none", "Gate", "none", 4, 2.0f), made);
    EXPECT_STREQ(made->masterEnviroment, "Night");
    EXPECT_STREQ(made->camera, "none");
    EXPECT_EQ(made->interpolation, 4);
    Event(3, "Camera03");
    Event(9, "Camera04");
    scene->cameraChanges = 0;
    scene->SeekFrame(6);
    // Seeking to 6 applies frame 3, which sets Camera03, and frame 6, whose camera is "none" by
    // now, so one change is counted. Frame 9 lies beyond the target and becomes the next event.
    EXPECT_EQ(scene->cameraChanges, 1);
    EXPECT_STREQ(scene->currentCamera, "Camera03");
    EXPECT_EQ(scene->LastExecutedFrame, 6);
    EXPECT_EQ(scene->nextEventFrame, 9);
}

TEST_F(SceneTest, DestructionHandsViewSpeedAndPresetsBack) {
    Event(2, "none", 0.5f);
    ShowFrame(2);
    // Neither this speed nor the event's 0.5 may remain: after the deletion the timer is back at
    // the 1.0 of SetUp. In the same way "NONE" means that no sector preset is forced any more.
    world->GetTimer().SetSpeed(0.25f);
    GetSectorPresetManager()->SetForcedPreset("Gate");
    DeleteSceneController();
    scene = nullptr;
    EXPECT_EQ(GetActiveSceneController(), nullptr);
    EXPECT_STREQ(world->GetCameraName(0), "PlayerCam");
    EXPECT_FLOAT_EQ(world->GetTimer().GetSpeed(), 1.0f);
    EXPECT_STREQ(GetSectorPresetManager()->forcedName, "NONE");
}

TEST_F(SceneTest, RefusedInputsChangeNothing) {
    // FrameCount above the arrays made at construction is refused; below is taken.
    int count = 80;
    // The call reports true although 80 is refused, as 80 is more than 51. The result therefore
    // tells nothing about whether the value was taken; FrameCount has to be read.
    EXPECT_TRUE(scene->AccessInt("FrameCount", &count, true));
    EXPECT_EQ(scene->FrameCount, 51);
    count = 20;
    scene->AccessInt("FrameCount", &count, true);
    EXPECT_EQ(scene->FrameCount, 20);
    // Frame 30 was valid with 51 frames and is refused now that only frames 0 to 19 count.
    EXPECT_EQ(Event(30, "Camera02"), nullptr);
    // No entity, or an entity without actions: no controller.
    EXPECT_EQ(CreateSceneController("Nobody"), nullptr);
    world->CreateEntity("Bare", 0, 0, 0, EntityType::WithLife);
    EXPECT_EQ(CreateSceneController("Bare"), nullptr);
    scene = nullptr;
}

TEST_F(SceneTest, ADeletedSceneEntityStopsTheScene) {
    Event(3, "Camera02");
    rig->Delete();
    // The update lets the deletion take effect. From here on rig must not be used, which is why
    // the entity is looked up by name.
    world->Update(0.01f);
    ASSERT_EQ(world->FindEntity("Rig"), nullptr);
    scene->Frame();
    // Frame returns without running anything: no frame is recorded, and the camera is still the
    // one from the start.
    EXPECT_EQ(scene->LastExecutedFrame, -1);
    EXPECT_STREQ(scene->currentCamera, "Camera01");
}

TEST_F(SceneTest, AGoneSavedCameraLeavesViewZeroEmpty) {
    world->FindEntity("PlayerCam")->Delete();
    world->Update(0.01f);
    DeleteSceneController();
    scene = nullptr;
    // The camera that had view 0 before the scene no longer exists, so the view ends up with no
    // name instead of keeping the scene's camera.
    EXPECT_STREQ(world->GetCameraName(0), "");
}

} // namespace

namespace {

// The editor's preset operations, with and without a scene running.
class EnvEditTest : public SceneTest {
protected:
    CEnviromentPreset* Preset(const char* name, bool scene, bool synch) {
        CEnviromentPreset* p = GetEnvironmentPresetManager()->CreatePreset(name, scene);
        // Made while a scene runs, every preset would be a scene preset.
        p->bScenePreset = scene;
        p->AddProperty("EnvEditFloat", EP_FLOAT, 1.0f);
        p->AddProperty("EnvEditBool", EP_BOOL, false);
        // The flag is held per property. A property that has it follows changes made to the same
        // property of "default".
        p->SetSynch("EnvEditFloat", synch);
        p->SetSynch("EnvEditBool", synch);
        return p;
    }
    // Uses EXPECT_TRUE because the ASSERT macros need a function that returns void. A failed
    // lookup is reported and the test continues.
    float Float(const char* preset) {
        EnvPropertyValue v;
        EXPECT_TRUE(GetEnvironmentPresetManager()->GetPropertyValue(preset, "EnvEditFloat", &v, nullptr, nullptr));
        return v.f;
    }
    bool Bool(const char* preset) {
        EnvPropertyValue v;
        EXPECT_TRUE(GetEnvironmentPresetManager()->GetPropertyValue(preset, "EnvEditBool", &v, nullptr, nullptr));
        return v.b;
    }
};

TEST_F(EnvEditTest, DefaultChangesReachSynchronisedPresetsOnly) {
    CEnviromentManager* env = GetEnvironmentPresetManager();
    Preset("default", false, false);
    Preset("Linked", false, true);
    Preset("Own", false, false);
    // The float of "default" itself changes although its flag is off, and Linked follows to 3,
    // while Own keeps the 1 it was made with.
    env->ModifyPropertyFloat("default", "EnvEditFloat", 3.0f);
    EXPECT_FLOAT_EQ(Float("default"), 3.0f);
    EXPECT_FLOAT_EQ(Float("Linked"), 3.0f);
    EXPECT_FLOAT_EQ(Float("Own"), 1.0f);
    // A bool reaches "default" itself only when its own flag is set.
    env->ModifyPropertyBool("default", "EnvEditBool", true);
    EXPECT_FALSE(Bool("default"));
    EXPECT_TRUE(Bool("Linked"));
    EXPECT_FALSE(Bool("Own"));
    // Unknown names change nothing.
    env->ModifyPropertyFloat("Nobody", "EnvEditFloat", 9.0f);
    env->ModifyPropertyFloat("Own", "Nothing", 9.0f);
    EXPECT_EQ(env->GetPropertyCount("Nobody"), 0);
    EXPECT_EQ(env->GetPropertyCount("Own"), 2);
    // Copying into "default" is refused; into another preset it is taken.
    env->ModifyPropertyFloat("Own", "EnvEditFloat", 5.0f);
    // The target comes first and the source second. Own holds 5 at this point, so a copy that went
    // through would turn the 3 of "default" into 5.
    env->CopyPreset("default", "Own");
    EXPECT_FLOAT_EQ(Float("default"), 3.0f);
    env->CopyPreset("Linked", "Own");
    EXPECT_FLOAT_EQ(Float("Linked"), 5.0f);
    env->DeletePreset("Linked");
    EXPECT_FALSE(env->HasPreset("Linked"));
    EXPECT_EQ(env->GetPresetCount(), 2);
}

TEST_F(EnvEditTest, PurgeTakesThePresentModesPresetsAndKeepsDefault) {
    CEnviromentManager* env = GetEnvironmentPresetManager();
    Preset("default", false, false);
    Preset("Level", false, false);
    Preset("Shot", true, false);
    // A scene runs: its presets go.
    env->PurgeModePresets();
    EXPECT_TRUE(env->HasPreset("default"));
    EXPECT_TRUE(env->HasPreset("Level"));
    EXPECT_FALSE(env->HasPreset("Shot"));
    // The first purge took this preset, so it is made again to show that without a scene it is
    // kept.
    Preset("Shot", true, false);
    DeleteSceneController();
    scene = nullptr;
    env = GetEnvironmentPresetManager();
    // With no scene running the choice is reversed: Level goes and the scene preset Shot stays.
    // "default" is spared in both modes, though it is no scene preset.
    env->PurgeModePresets();
    EXPECT_TRUE(env->HasPreset("default"));
    EXPECT_FALSE(env->HasPreset("Level"));
    EXPECT_TRUE(env->HasPreset("Shot"));
    EXPECT_EQ(env->GetPresetCount(), 2);
}

// The picture commands reach the item the program's maker made.
struct RecordedImage : cSceneImageItem {
    // The log is static so that it outlives the image, whose destructor writes the last entry.
    static std::string& Log() {
        static std::string log;
        return log;
    }
    void Appear(float t, float p, const float a[4], const float[4], bool dimmed, float size) override {
        // The time is written in hundredths and the third rectangle value in tenths, so fractions
        // survive the cast to int: 2 becomes 200 and 0.5 becomes 5.
        Log() += "appear " + std::to_string(int(t * 100)) + " " + std::to_string(int(p)) + " " +
                 std::to_string(int(a[2] * 10)) + (dimmed ? " dimmed" : "") + " " + std::to_string(int(size)) + ";";
    }
    void MixAndAppear(float t, float, const float[4], const float[4], float size) override {
        Log() += "mix " + std::to_string(int(t)) + " " + std::to_string(int(size)) + ";";
    }
    void Disappear(float t) override { Log() += "disappear " + std::to_string(int(t)) + ";"; }
    void ShowImage() override { Log() += "show;"; }
    void Hide() override { Log() += "hide;"; }
    void ShowEditorRectangles(const float r[8]) override { Log() += "editor " + std::to_string(int(r[7])) + ";"; }
    void RenderImage(int) override {}
    ~RecordedImage() override { Log() += "deleted;"; }
};

TEST_F(SceneTest, PictureCommandsReachTheImageItem) {
    // The maker is asked when a controller is created, so the one from SetUp has to go and a new
    // one is made after the maker is set.
    DeleteSceneController();
    SetSceneImageMaker([]() -> cSceneImageItem* { return new RecordedImage; });
    RecordedImage::Log().clear();
    scene = CreateSceneController("Rig");
    // Reset before the first assertion, so that a failure there cannot leave the maker set for
    // later tests.
    SetSceneImageMaker(nullptr);
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->GetImageItem(), nullptr);
    auto call = [&](const char* fn, const char* effect, std::vector<float> numbers) {
        sArgCollection args{};
        cScriptArgsWriter w(&args);
        if (effect)
            w.WriteString(effect);
        for (float f : numbers)
            w.WriteFloat(f);
        scene->CallFunction(fn, &args, nullptr);
    };
    // Time 2, a second number 3, two rectangles of four values each and the size 1024: 2 + 4 + 4 +
    // 1 = 11 numbers after the effect name.
    const std::vector<float> eleven = {2, 3, 0, 0, 0.5f, 0.5f, 0, 0, 1, 1, 1024};
    // The effect decides the call: "None" appears with time 0, "FadeIn" with time 2, "FadeOut"
    // becomes Disappear(2), and the unknown "Spin" leaves no entry in the log.
    call("ImageAppear", "None", eleven);
    call("ImageAppear", "FadeIn", eleven);
    call("ImageAppear", "FadeOut", eleven);
    call("ImageAppear", "Spin", eleven);
    call("ImageMixAndAppear", "FadeIn", eleven);
    call("ImageAppear", "None", {1, 2}); // wrong arguments: nothing
    call("ImageDisappear", nullptr, {4});
    call("ShowImage", nullptr, {});
    call("HideImage", nullptr, {});
    // The last of the eight numbers is 7, and the log shows just that one, which proves that the
    // whole array arrived.
    call("DrawEditorMode", nullptr, {0, 0, 1, 1, 0, 0, 0.5f, 7});
    // The controller owns the image item, so deleting it adds the final "deleted;" to the log.
    DeleteSceneController();
    scene = nullptr;
    EXPECT_EQ(RecordedImage::Log(), "appear 0 3 5 1024;appear 200 3 5 1024;disappear 2;mix 2 1024;disappear 4;show;"
                                    "hide;editor 7;deleted;");
}

} // namespace

namespace {

// The debug font's prints as "x,y text".
std::vector<std::string>& DebugPrints() {
    // The print hook captures nothing and therefore reaches the list through this function.
    static std::vector<std::string> prints;
    return prints;
}

class EnvDebugTest : public EnvEditTest {
protected:
    void SetUp() override {
        EnvEditTest::SetUp();
        // The scene goes before the hooks are set, so these tests run with no scene and presets
        // count as ordinary ones.
        DeleteSceneController();
        scene = nullptr;
        DebugPrints().clear();
        TextOutputHooks hooks;
        hooks.debugPrint = [](float x, float y, unsigned, const char* text) {
            DebugPrints().push_back(std::to_string(int(x)) + "," + std::to_string(int(y)) + " " + text);
        };
        SetTextOutputHooks(hooks);
    }
    void TearDown() override {
        // Empty hooks are put back before the base teardown, so nothing printed from then on lands
        // in the list.
        SetTextOutputHooks(TextOutputHooks());
        EnvEditTest::TearDown();
    }
};

TEST_F(EnvDebugTest, TheBlendLinesInTheirFormatsAndPlaces) {
    CEnviromentManager* env = GetEnvironmentPresetManager();
    env->DrawDebugInfo();
    EXPECT_TRUE(DebugPrints().empty()) << "the display starts off";
    env->debugDisplay = true;
    struct Case {
        const char* forced;
        bool blend;
        const char* line;
    };
    const Case cases[] = {
        {"GateCam", false, "100,100 No interpolation: (GateCam)"},
        {"NONE", false, "100,100 Enviroment interpolation: (default-> 0.75, Hall-> 0.25"},
        {"GateCam", true, "100,100 Enviroment interpolation(Forced): (default-> 0.75, GateCam-> 0.25"},
    };
    std::snprintf(env->sourceName, sizeof(env->sourceName), "default");
    std::snprintf(env->currentName, sizeof(env->currentName), "Hall");
    // The current preset weighs 0.25 and the source the remaining 0.75. A forced name without
    // blending is shown alone; with blending it takes the place of Hall.
    env->fraction = 0.25f;
    for (const Case& c : cases) {
        DebugPrints().clear();
        std::snprintf(env->forcedName, sizeof(env->forcedName), "%s", c.forced);
        env->forcedBlend = c.blend;
        env->DrawDebugInfo();
        ASSERT_EQ(DebugPrints().size(), 1u) << c.line;
        EXPECT_EQ(DebugPrints()[0], c.line);
    }
    // The chain, a return blend and a follow camera in view 0: each line below the last.
    world->CreateEntity("Follow", 0, 0, 0, EntityType::FCam);
    ASSERT_EQ(world->SetCamera(0, "Follow"), 0);
    // forcedName still holds GateCam from the last case, so turning the blend off gives the "No
    // interpolation" line again.
    env->forcedBlend = false;
    env->chain = {"A", "B", "C", "D"};
    env->returnBlend = true;
    env->returnShown = 0.5f;
    DebugPrints().clear();
    env->DrawDebugInfo();
    // Rows lie 20 apart. The chain puts three names in a row, at x 100, 250 and 400, so the
    // fourth, D, starts a new row at 100,200.
    const std::vector<std::string> expected = {
        "100,100 No interpolation: (GateCam)",
        "100,120 Path Percentage: 0.00",
        "100,140 Backwards time interpolation value: 0.50",
        "100,160 StateInterpol: 0.00",
        "100,180 A ->",
        "250,180 B ->",
        "400,180 C ->",
        "100,200 D ->",
    };
    EXPECT_EQ(DebugPrints(), expected);
}

TEST_F(EnvDebugTest, APresetFromDefaultIsNamedAfterTheFixedCameraLookedThrough) {
    CEnviromentManager* env = GetEnvironmentPresetManager();
    Preset("default", false, false);
    // Differs from the 1 that each property starts with, so a 4 in the new preset shows that it
    // was copied from "default".
    env->ModifyPropertyFloat("default", "EnvEditFloat", 4.0f);
    // Without a camera of the current view nothing is made.
    ASSERT_EQ(world->SetCamera(0, ""), 0);
    EXPECT_EQ(env->CreatePresetFromDefault("Mine"), nullptr);
    EXPECT_FALSE(env->HasPreset("Mine"));
    ASSERT_EQ(world->SetCamera(0, "PlayerCam"), 0);
    CEnviromentPreset* empty = env->CreatePresetFromDefault("");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(env->HasPreset("ModifyThisNameInLua"));
    EXPECT_FLOAT_EQ(Float("ModifyThisNameInLua"), 4.0f);
    EXPECT_EQ(env->CreatePresetFromDefault(""), empty) << "the existing preset stays";

    auto* follow = static_cast<cFollowCamEntity*>(world->CreateEntity("Follow", 0, 0, 0, EntityType::FCam));
    cEntity* fixed = world->CreateEntity("Nave", 0, 0, 0, EntityType::FixCam);
    follow->SetFixedCamera(fixed);
    ASSERT_EQ(follow->GetFixedCamera(), fixed);
    ASSERT_EQ(world->SetCamera(0, "Follow"), 0);
    // Seen through a follow camera that has a fixed camera, the preset takes the fixed camera's
    // name, Nave, and the name passed in is not used.
    ASSERT_NE(env->CreatePresetFromDefault("Mine"), nullptr);
    EXPECT_FALSE(env->HasPreset("Mine"));
    EXPECT_TRUE(env->HasPreset("Nave"));
    EXPECT_FLOAT_EQ(Float("Nave"), 4.0f);
}

// The host's new preset starts from the preset the camera shows; the host
// switches the blend and the debug display and hears the preset names.
TEST_F(EnvDebugTest, TheHostsNewPresetStartsFromThePresetTheCameraShows) {
    struct Host : IEditorHost {
        void Send(const char* operation, const Args& args) override {
            // Only the first argument is recorded, which is enough to tell which preset or camera
            // a message is about.
            calls += std::string(operation) + (args.empty() ? "" : "(" + args[0] + ")") + " ";
        }
        std::string calls;
    } host;
    SetEditorHost(&host);
    CEnviromentManager* env = GetEnvironmentPresetManager();
    Preset("default", false, false);
    Preset("Aisle", false, false);
    env->ModifyPropertyFloat("default", "EnvEditFloat", 4.0f);
    env->ModifyPropertyFloat("Aisle", "EnvEditFloat", 7.0f);
    ASSERT_EQ(world->SetCamera(0, "PlayerCam"), 0);
    std::snprintf(env->currentName, sizeof(env->currentName), "Aisle");
    CEditorEngineCaller caller;
    ASSERT_TRUE(caller.NewEnvironmentPresetFromCamera("Mine"));
    EXPECT_FLOAT_EQ(Float("Mine"), 7.0f);
    // Set to 9 so that a second copy from Aisle would show up as 7.
    env->ModifyPropertyFloat("Mine", "EnvEditFloat", 9.0f);
    ASSERT_TRUE(caller.NewEnvironmentPresetFromCamera("Mine"));
    EXPECT_FLOAT_EQ(Float("Mine"), 9.0f) << "an existing preset stays as it is";
    std::snprintf(env->currentName, sizeof(env->currentName), "NONE");
    ASSERT_TRUE(caller.NewEnvironmentPresetFromCamera("Other"));
    EXPECT_FLOAT_EQ(Float("Other"), 4.0f) << "no preset shown: the default's values";

    caller.SetEnvironmentInterpolation(false);
    caller.SetEnvironmentDebugDisplay(true);
    EXPECT_FALSE(env->interpolationEnabled);
    EXPECT_TRUE(env->debugDisplay);
    EXPECT_EQ(caller.AnnounceEnvironmentPresets(), int(env->AnnouncePresets().size()));
    // Each name is searched for by itself, so the order of the announcements does not matter.
    for (const char* name : {"default", "Aisle", "Mine", "Other"})
        EXPECT_NE(host.calls.find(std::string("AddEnvironmentPreset(") + name + ")"), std::string::npos) << host.calls;
    // The host is a local object, so it has to be taken out before it goes out of scope.
    SetEditorHost(nullptr);
}

// The editor's helper selection waits while a scene forbids it; a "Camera"
// helper of a fixed camera tells the host the camera and its sector preset.
TEST_F(SceneTest, TheSceneCanForbidHelperSelectionAndCameraHelpersNameTheirPreset) {
    struct Host : IEditorHost {
        void Send(const char* operation, const Args& args) override {
            calls += std::string(operation) + (args.empty() ? "" : "(" + args[0] + ")") + " ";
        }
        std::string calls;
    } host;
    SetEditorHost(&host);
    auto* camera = static_cast<cFixedViewCameraEntity*>(world->CreateEntity("Cam01", 0, 0, 0, EntityType::FixCam));
    camera->SetSectorPreset("Crypt");
    CEditorHelperManager* manager = CEditorHelperManager::GetInstance();
    CEditorHelper* helper = manager->CreateHelper("Cam01", "Camera");
    // The running scene forbids selecting by default: nothing is selected and the host hears
    // nothing. The same call goes through once the flag is set.
    manager->SetHelperSelected(helper);
    EXPECT_EQ(manager->GetSelectedHelper(), nullptr);
    EXPECT_EQ(host.calls, "");
    scene->canSelectOtherHelpers = true;
    manager->SetHelperSelected(helper);
    EXPECT_EQ(manager->GetSelectedHelper(), helper);
    EXPECT_EQ(host.calls, "SetCameraItem(Cam01) SetCameraName(Crypt) ClearProperties ");
    // A new preset reaches the camera entity.
    manager->SetSelectedCameraSectorPreset("Cellar");
    EXPECT_STREQ(camera->GetSectorPreset(), "Cellar");
    // A flagged helper goes even while the scene refuses changes.
    scene->canSelectOtherHelpers = false;
    // The helper is still the selected one when it is deleted, so the manager has to drop the
    // selection with it.
    helper->Shared().bToBeDelete = true;
    manager->DeleteFlaggedHelpers();
    EXPECT_EQ(manager->GetSelectedHelper(), nullptr);
    SetEditorHost(nullptr);
    // The manager is a single shared instance, so it is deleted here to keep its helpers out of
    // later tests.
    CEditorHelperManager::DeleteInstance();
}

} // namespace

// The travel-book menu without data files (the book is the model loader's
// placeholder): states with their animations, sounds and callbacks, fades,
// the clock, the camera blend, the page sides and the script face.
#include "Main/App/Menu.h"

#include "Engine3d/Engine/ModelCamera.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Entities/Camera/ObjParts/ObjectLight.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/App/AppVars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Shared log of the recording sound hooks and the native script callbacks, one string for each
// call in call order. The tests compare the whole list, so an extra, missing or reordered call
// fails them.
std::vector<std::string> g_events;

// The volume is logged in whole tenths, cut down by the int cast, so 1.0 gives "sound OpenBook
// 10". The last float is left out of the log.
bool RecordSound(const char* name, float volume, float) {
    g_events.push_back("sound " + std::string(name) + " " + std::to_string(int(volume * 10)));
    return true;
}
bool RecordRandomSound(const char* base, unsigned count, float volume, float) {
    g_events.push_back("random " + std::string(base) + " " + std::to_string(count) + " " +
                       std::to_string(int(volume * 10)));
    return true;
}

// Appends the call's first int32 when there is one, so the log tells a callback run with an
// argument ("fadeIn 1") from one run without ("fadeIn"). A null args or a failed read leaves the
// bare name.
void Note(const char* what, cAbstractFile* args) {
    int32_t value = -1;
    std::string text = what;
    if (args && args->ReadInt32(&value))
        text += " " + std::to_string(value);
    g_events.push_back(text);
}
void FadeIn(cAbstractFile* a) { Note("fadeIn", a); }
void FadeOut(cAbstractFile* a) { Note("fadeOut", a); }
void BeginFadeOut(cAbstractFile* a) { Note("beginFadeOut", a); }
void BeginTurn(cAbstractFile* a) { Note("beginTurn", a); }
void EndTurn(cAbstractFile* a) { Note("endTurn", a); }
void BeginClose(cAbstractFile* a) { Note("beginClose", a); }
void Loop(cAbstractFile* a) { Note("loop", a); }

// Registers the callbacks from the constructor of a namespace-scope object, so the names exist
// before the first test runs. The tests reach them by writing "!" before the registered name, as
// in "!MenuFadeIn".
struct Natives {
    Natives() {
        // Static because the entries are registered by address: storage on the constructor's stack
        // would be gone once it returns.
        static NativeScriptFuncEntry e[7];
        RegisterNativeScriptFunc(&e[0], "MenuFadeIn", &FadeIn);
        RegisterNativeScriptFunc(&e[1], "MenuFadeOut", &FadeOut);
        RegisterNativeScriptFunc(&e[2], "MenuBeginFadeOut", &BeginFadeOut);
        RegisterNativeScriptFunc(&e[3], "MenuBeginTurn", &BeginTurn);
        RegisterNativeScriptFunc(&e[4], "MenuEndTurn", &EndTurn);
        RegisterNativeScriptFunc(&e[5], "MenuBeginClose", &BeginClose);
        RegisterNativeScriptFunc(&e[6], "MenuLoop", &Loop);
    }
} g_natives;

// Calls a script method with an empty argument list, which differs from the null list used
// elsewhere to ask whether a method exists.
int Call(CMenu& menu, const char* method) {
    sArgCollection args{};
    return menu.CallFunction(method, &args, nullptr);
}
int CallS(CMenu& menu, const char* method, const char* text) {
    sArgCollection args{};
    cScriptArgsWriter w(&args);
    w.WriteString(text);
    return menu.CallFunction(method, &args, nullptr);
}
// AccessString reads or writes through the same pointer, and the last argument true makes it a
// write. The ASSERT returns from this helper only, so the calling test goes on after a failure.
void SetText(CMenu& menu, const char* member, const char* text) {
    const char* value = text;
    ASSERT_TRUE(menu.AccessString(member, &value, true));
}

// Gives each test a new menu with its models and cameras, after setting the globals it depends on.
// Tests move time with Frame and read the results from the menu and g_events.
struct MenuTest : ::testing::Test {
    void SetUp() override {
        g_events.clear();
        MenuSoundHooks() = sMenuSoundHooks{RecordSound, RecordRandomSound};
        MenuVars() = sMenuVars();
        GetAppVars().PreloadMode = 0;
        // Must come before the menu is made: the menu takes the value found then as the one to put
        // back when it goes off screen.
        GetRenderVars().RT_PixelMotionBlur = 0;
        menu.reset(new CMenu);
        menu->LoadModels();
        menu->CreateCameras();
        // Drops whatever making the menu and loading its models logged, so a test sees its own
        // events alone.
        g_events.clear();
        now = 0;
    }
    void TearDown() override {
        // The menu goes first, while the recording hooks are still installed; the default hooks
        // come back after it.
        menu.reset();
        MenuSoundHooks() = sMenuSoundHooks();
    }
    // One drawn frame of dt seconds.
    void Frame(float dt) {
        // Update takes the running time, not the step, so dt is added up here. The camera and the
        // animation run only for an active menu that NeedRender does not hold back; for a hidden
        // one a frame is Update alone.
        now += dt;
        menu->Update(now);
        if (!menu->NeedRender() && menu->GetActive()) {
            menu->UpdateCamera();
            menu->Animate();
        }
    }
    // Name of the animation on channel 0, or "" when none plays. The model must not be null.
    std::string ChannelAnimation(CModeloHandle* model) {
        const int a = model->GetChannelAnimation(0);
        return a >= 0 ? model->GetAnimationName(a) : "";
    }

    std::unique_ptr<CMenu> menu;
    // Running time in seconds handed to Update; it only grows within a test.
    double now = 0;
};

// No frame is drawn here, so the turns log their callback but no page sound: that stays pending,
// which the last check of the loop sees for states 4 and 5.
TEST_F(MenuTest, EachStatePlaysItsAnimationsSoundsAndCallbacks) {
    SetText(*menu, "OnBeginPageTurn", "!MenuBeginTurn");
    SetText(*menu, "OnBeginClose", "!MenuBeginClose");
    // The intro book must be open before the loop, since its channel is read ahead of the first
    // method call.
    menu->OpenIntroBook();
    g_events.clear();
    struct Case {
        const char* method;
        int state;
        const char* book;
        const char* intro; // "" where the intro has none: it keeps the one playing
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"DoInit", 0, "models/menu/Ingame_AnmInit.m3d", "models/menu/Intro_AnmInit.m3d", {"sound BookFadeInLarge 10"}},
        {"DoLoopClosed", 1, "models/menu/Ingame_AnmLoopClosed.m3d", "models/menu/Intro_AnmLoopClosed.m3d", {}},
        {"DoOpen", 2, "models/menu/Ingame_AnmOpen.m3d", "models/menu/Intro_AnmOpen.m3d", {"sound OpenBook 10"}},
        {"DoNext", 5, "models/menu/Ingame_AnmNext.m3d", "", {"beginTurn"}},
        {"DoPrev", 4, "models/menu/Ingame_AnmPrev.m3d", "", {"beginTurn"}},
        {"TurnPage", 5, "models/menu/Ingame_AnmNext.m3d", "", {"beginTurn"}},
        {"DoLoop", 6, "models/menu/Ingame_AnmLoop.m3d", "", {}},
        {"DoClose", 3, "models/menu/Ingame_AnmClose.m3d", "models/menu/Intro_AnmClose.m3d",
         {"sound CloseBook 10", "beginClose"}},
    };
    // The cases share one menu, so their order matters: DoNext, DoPrev, TurnPage and DoLoop have
    // no intro animation, and the intro keeps Intro_AnmOpen from DoOpen until DoClose replaces it.
    for (const Case& c : cases) {
        g_events.clear();
        const std::string introBefore = ChannelAnimation(menu->GetIntro());
        Call(*menu, c.method);
        EXPECT_EQ(menu->GetState(), c.state) << c.method;
        EXPECT_EQ(ChannelAnimation(menu->GetBook()), c.book) << c.method;
        EXPECT_EQ(ChannelAnimation(menu->GetIntro()), *c.intro ? std::string(c.intro) : introBefore) << c.method;
        EXPECT_EQ(g_events, c.events) << c.method;
        EXPECT_EQ(menu->IsPageSoundPending(), c.state == 4 || c.state == 5) << c.method;
    }
}

TEST_F(MenuTest, FirstAppearanceSoundIsLeftOutInPreloadAndByTheIntroBook) {
    GetAppVars().PreloadMode = 1;
    Call(*menu, "DoInit");
    // Set back before OpenIntroBook, so the silence checked next comes from that method and not
    // from preloading.
    GetAppVars().PreloadMode = 0;
    EXPECT_TRUE(g_events.empty());
    menu->OpenIntroBook(); // state 0 again, quietly
    EXPECT_TRUE(g_events.empty());
    EXPECT_GE(menu->GetIntroAnimation(CMenu::STATE_INIT), 0);
    for (int s : {CMenu::STATE_PREV, CMenu::STATE_NEXT, CMenu::STATE_LOOP})
        EXPECT_EQ(menu->GetIntroAnimation(s), -1);
    // Closing loads the intro book when it is absent.
    menu->CloseIntroBook();
    Call(*menu, "DoClose");
    ASSERT_NE(menu->GetIntro(), nullptr);
    EXPECT_EQ(ChannelAnimation(menu->GetIntro()), "models/menu/Intro_AnmClose.m3d");
}

// A turn only marks its sound as pending, and the next animated frame plays it. The menu has to be
// shown first, because Frame does not animate a hidden one.
TEST_F(MenuTest, PageSoundsPlayOnTheNextAnimatedFrame) {
    menu->DoShow();
    Call(*menu, "TurnPage");
    Frame(0.02f);
    Call(*menu, "DoPrev");
    Frame(0.02f);
    // Entering state 5 asks for PageBack and entering state 4 for PageFwd, each with a count of 3
    // and volume 1.
    EXPECT_EQ(g_events, (std::vector<std::string>{"random PageBack 3 10", "random PageFwd 3 10"}));
}

// Walks through the four ways a fade can go: in while shown, out while hidden, then a real fade in
// and a real fade out. The first two call back at once, the others when the fade has run down.
TEST_F(MenuTest, FadesCallBackAndLeaveTheBookOpenAndHidden) {
    menu->DoShow();
    CallS(*menu, "DoFadeIn", "!MenuFadeIn");
    EXPECT_EQ(g_events, std::vector<std::string>{"fadeIn 1"}); // already active: at once, no fade
    EXPECT_EQ(menu->GetFadeRate(), 0.0f);
    menu->DoHide();

    g_events.clear();
    SetText(*menu, "OnBeginFadeOut", "!MenuBeginFadeOut");
    CallS(*menu, "DoFadeOut", "!MenuFadeOut");
    EXPECT_EQ(g_events, (std::vector<std::string>{"beginFadeOut", "fadeOut"})); // inactive: at once

    g_events.clear();
    CallS(*menu, "DoFadeIn", "!MenuFadeIn");
    EXPECT_EQ(g_events, std::vector<std::string>{"sound BookFadeIn 10"});
    // Motion blur stays as it was during the fade in and is switched on only when the menu becomes
    // active at its end.
    EXPECT_EQ(GetRenderVars().RT_PixelMotionBlur, 0);
    // The limit of 100 frames, 5 seconds of time, ends the loop if a fade never finishes, and the
    // checks below then fail instead of the test hanging.
    for (int i = 0; i < 100 && menu->GetFadeRate() != 0; ++i)
        Frame(0.05f);
    EXPECT_TRUE(menu->GetActive());
    EXPECT_EQ(GetRenderVars().RT_PixelMotionBlur, 1);
    // No number this time: the argument 1 comes only with the immediate call for a menu that was
    // already active.
    EXPECT_EQ(g_events.back(), "fadeIn");

    g_events.clear();
    Call(*menu, "DoOpen");
    CallS(*menu, "DoFadeOut", "!MenuFadeOut");
    // The sign gives the direction: negative while fading out, positive while fading in.
    EXPECT_EQ(menu->GetFadeRate(), -0.6f);
    for (int i = 0; i < 100 && menu->GetFadeRate() != 0; ++i)
        Frame(0.05f);
    EXPECT_EQ(g_events,
              (std::vector<std::string>{"sound OpenBook 10", "beginFadeOut", "sound BookFadeOut 10", "fadeOut"}));
    // DoOpen had put the book in STATE_OPEN; the end of the fade out moves it on to STATE_LOOP,
    // without a closing sound in the log.
    EXPECT_EQ(menu->GetState(), CMenu::STATE_LOOP);
    EXPECT_FALSE(menu->GetActive());
    EXPECT_EQ(GetRenderVars().RT_PixelMotionBlur, 0); // the value it had when the menu was made
}

TEST_F(MenuTest, MenuOffNeverActivatesAndMotionBlurOptionKeepsTheSetting) {
    MenuVars().Menu = 0;
    menu->DoShow();
    CallS(*menu, "DoFadeIn", "");
    // 1.5 seconds in all, well past the 0.6 of a fade, so a fade that could activate the menu
    // would have ended by now.
    for (int i = 0; i < 30; ++i)
        Frame(0.05f);
    EXPECT_FALSE(menu->GetActive());
    EXPECT_EQ(GetRenderVars().RT_PixelMotionBlur, 0);
    MenuVars().Menu = 1;
    // With this option on, showing the menu leaves RT_PixelMotionBlur at 0, where the fade test
    // sees it become 1.
    MenuVars().MenuMotionBlur = true;
    menu->DoShow();
    EXPECT_TRUE(menu->GetActive());
    EXPECT_EQ(GetRenderVars().RT_PixelMotionBlur, 0);
}

// The weight is the square of the share of the fade still ahead when fading in, and of the share
// already done when fading out. It falls from 1 to 0 on the way in and rises from 0 towards 1 on
// the way out.
TEST_F(MenuTest, FadeWeightRisesInAndOut) {
    EXPECT_EQ(menu->GetFadeWeight(), 0.0f);
    menu->DoFadeIn("");
    EXPECT_FLOAT_EQ(menu->GetFadeWeight(), 1.0f); // the whole fade ahead
    Frame(0.1f);
    Frame(0.1f); // smoothed: 0.03 + 0.06 = 0.09 in all
    // 0.51 of 0.6 is left, a share of 0.85, so the weight is 0.85 squared, about 0.72.
    const float left = menu->GetFadeRemaining() / 0.6f;
    EXPECT_NEAR(left, (0.6f - 0.09f) / 0.6f, 1e-5f);
    EXPECT_FLOAT_EQ(menu->GetFadeWeight(), left * left);
    for (int i = 0; i < 100 && menu->GetFadeRate() != 0; ++i)
        Frame(0.05f);
    menu->DoFadeOut("");
    EXPECT_FLOAT_EQ(menu->GetFadeWeight(), 0.0f); // (1 - 1)^2 at the start
    Frame(0.1f);
    // The remaining time is negative during a fade out, so dividing by -0.6 gives a share that
    // runs from 1 down to 0.
    const float r = menu->GetFadeRemaining() / -0.6f;
    EXPECT_FLOAT_EQ(menu->GetFadeWeight(), (1 - r) * (1 - r));
}

TEST_F(MenuTest, ClockSmoothsCapsAndWaitsWhileNotReady) {
    Frame(0.05f);
    EXPECT_NEAR(menu->GetStep(), 0.3f * 0.05f, 1e-6f);
    Frame(0.05f);
    EXPECT_NEAR(menu->GetStep(), 0.3f * 0.1f, 1e-6f);
    Frame(0.05f);
    EXPECT_NEAR(menu->GetStep(), 0.3f * 0.1f + 0.2f * 0.05f, 1e-6f);
    Frame(5.0f); // a stall counts as 0.1 s
    EXPECT_NEAR(menu->GetStep(), 0.3f * 0.15f + 0.2f * 0.1f, 1e-6f);

    menu->DoShow();
    Call(*menu, "DoNext");
    menu->DoFadeOut("!MenuFadeOut");
    // While not ready, a full second of frames neither plays the pending page sound nor moves the
    // fade, whose remaining time stays exactly at its start.
    menu->SetReady(false);
    for (int i = 0; i < 20; ++i)
        Frame(0.05f);
    EXPECT_TRUE(menu->IsPageSoundPending());
    EXPECT_EQ(menu->GetFadeRemaining(), -0.6f);
    // The loading screens' countdown: ready again on the third frame.
    menu->SetReadyCountdown(3);
    Frame(0.05f);
    Frame(0.05f);
    EXPECT_FALSE(menu->IsReady());
    Frame(0.05f);
    // The frame that ends the countdown already does the held-back work: the page sound plays and
    // the fade moves within it.
    EXPECT_TRUE(menu->IsReady());
    EXPECT_FALSE(menu->IsPageSoundPending());
    EXPECT_GT(menu->GetFadeRemaining(), -0.6f);
}

TEST_F(MenuTest, PageTurnsAdvanceTheBookFourTimesFaster) {
    menu->DoShow();
    Frame(0.05f);
    float before = menu->GetBook()->GetAnimationTime();
    Frame(0.05f);
    EXPECT_NEAR(menu->GetBook()->GetAnimationTime() - before, menu->GetStep(), 1e-6f);
    Call(*menu, "DoNext");
    // Read again after DoNext, because the turn starts another animation with its own time. The
    // step of this third frame is 0.04, so the book moves on by 0.16.
    before = menu->GetBook()->GetAnimationTime();
    Frame(0.05f);
    EXPECT_NEAR(menu->GetBook()->GetAnimationTime() - before, 4 * menu->GetStep(), 1e-6f);
}

// Progress and the four page sides depend on the state entered. With no elapsed time, opening
// stands at its start (0) and closing has not yet begun to shut the book (1).
TEST_F(MenuTest, OpenProgressAndPageSidesOverTheStates) {
    struct Case {
        int state;
        float progress;
        int sides[4];
    };
    // Without a book model the open and close animations have no elapsed time.
    const Case cases[] = {
        {0, 0, {0, 0, 0, 0}}, {1, 0, {0, 0, 0, 0}}, {2, 0, {0, 1, 0, 1}}, {3, 1, {1, 1, 1, 1}},
        {4, 1, {0, 1, 0, 1}}, {5, 1, {1, 0, 1, 0}}, {6, 1, {0, 0, 0, 0}},
    };
    menu->OpenIntroBook();
    for (const Case& c : cases) {
        menu->EnterState(c.state);
        EXPECT_EQ(menu->GetOpenProgress(), c.progress) << c.state;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(menu->GetPageSide(k), c.sides[k]) << c.state << " " << k;
        // Sides are numbered 0 to 3; an index on either side of that range answers -1.
        EXPECT_EQ(menu->GetPageSide(4), -1);
        EXPECT_EQ(menu->GetPageSide(-1), -1);
    }
}

TEST_F(MenuTest, CameraBlendsLoopAndRenderDuringAFadeAndWidensOnNarrowScreens) {
    struct Aspect {
        float ratio, fov;
    };
    // The expected angles are in radians, about 47 degrees on the 16:9 screen and 57 on the 4:3
    // one.
    for (Aspect a : {Aspect{16.0f / 9.0f, 0.8247f}, Aspect{4.0f / 3.0f, 0.9949f}}) {
        GetRenderVars().PhysicalAspectRatio = a.ratio;
        menu->UpdateCamera();
        EXPECT_NEAR(MenuCamLoop().fov, a.fov, 1e-4f);
    }
    CModelCamera* camera = menu->GetRenderCamera();
    menu->EnterState(CMenu::STATE_LOOP_CLOSED);
    menu->UpdateCamera();
    EXPECT_FLOAT_EQ(camera->position.z, MenuCamClosed().pos.z);
    // Fading in from the render position towards the loop position.
    menu->EnterState(CMenu::STATE_LOOP);
    menu->DoFadeIn("");
    menu->UpdateCamera();
    EXPECT_FLOAT_EQ(camera->position.x, MenuCamRender().pos.x);
    Frame(0.1f);
    Frame(0.1f);
    // After the smoothed 0.09 seconds, d is 0.85 and w about 0.72, so the camera still stands
    // nearer the render position than the loop position.
    const float d = menu->GetFadeRemaining() / 0.6f;
    const float w = d * d;
    // Called by hand because Frame updates the camera only for an active menu, and this one
    // becomes active only when the fade in ends.
    menu->UpdateCamera();
    EXPECT_NEAR(camera->position.y, (1 - w) * MenuCamLoop().pos.y + w * MenuCamRender().pos.y, 1e-4f);
    EXPECT_GT(camera->position.x, 0.0f);
    EXPECT_LT(camera->position.x, MenuCamRender().pos.x);
}

// Each frame scales the stored offset in place rather than a copy, so the reductions add up from
// frame to frame.
TEST_F(MenuTest, AngleOffsetScalesWithOpeningAndFade) {
    double x = 10, y = 0, z = 0;
    menu->DoShow();
    ASSERT_TRUE(menu->AccessVector3("AngDelta", &x, &y, &z, true));
    Frame(0.05f); // closed: progress 0
    EXPECT_EQ(menu->GetAngDelta().x, 0.0f);
    menu->EnterState(CMenu::STATE_LOOP);
    // Written again because the frame with the closed book has scaled the stored offset to 0, and
    // opening the book cannot bring it back.
    menu->AccessVector3("AngDelta", &x, &y, &z, true);
    Frame(0.05f); // open, no fade: kept
    menu->AccessVector3("AngDelta", &x, &y, &z, false);
    EXPECT_NEAR(x, 10.0, 1e-4);
    // Hidden first, since a fade in on a menu that is already active starts no fade.
    menu->DoHide();
    menu->DoFadeIn("");
    Frame(0.05f);
    Frame(0.05f);
    menu->AccessVector3("AngDelta", &x, &y, &z, false);
    const double once = x;
    EXPECT_LT(once, 10.0);
    Frame(0.05f);
    menu->AccessVector3("AngDelta", &x, &y, &z, false);
    EXPECT_LT(x, once);
}

TEST_F(MenuTest, ScriptMembersInDegreesAndMethodsWithTheirOwnLetters) {
    double x = 90, y = 0, z = 0;
    menu->AccessVector3("Ang", &x, &y, &z, true);
    // Cleared so that the 90 read back must come from the getter and not from the value passed in.
    x = 0;
    menu->AccessVector3("Ang", &x, &y, &z, false);
    EXPECT_NEAR(x, 90.0, 1e-3);
    double fov = 0;
    ASSERT_TRUE(MenuCamRender().AccessFloat("FOV", &fov, false));
    // The camera holds 0.785 radians, which the script reads as about 44.98 degrees.
    EXPECT_NEAR(fov, 0.785 * 180 / 3.14159265, 1e-3);
    cBaseScriptType* status = nullptr;
    ASSERT_TRUE(menu->AccessObject("oCamLoop", &status, false));
    EXPECT_EQ(status, &MenuCamLoop());
    SetText(*menu, "OnLoopEvent", "Book.Loop");
    const char* name = nullptr;
    menu->AccessString("OnLoopEvent", &name, false);
    EXPECT_STREQ(name, "Book.Loop");

    // A query without arguments answers that the method exists.
    EXPECT_NE(menu->CallFunction("CreateLight", nullptr, nullptr), 0);
    // Other letters pass on to the base and find nothing.
    sArgCollection args{};
    cScriptArgsWriter w(&args);
    // An int where DoFadeIn takes a string, then no argument where DoFadeOut takes one: neither
    // matches, so no fade starts and nothing is logged. DoOpen takes no argument, so with this int
    // it leaves the book closed.
    w.WriteInt(1);
    menu->CallFunction("DoFadeIn", &args, nullptr);
    Call(*menu, "DoFadeOut");
    EXPECT_EQ(menu->GetFadeRate(), 0.0f);
    EXPECT_TRUE(g_events.empty());
    menu->CallFunction("DoOpen", &args, nullptr);
    EXPECT_EQ(menu->GetState(), CMenu::STATE_LOOP_CLOSED);
}

// The slot comes from a script number and is rounded down: 1.7 and 1.0 both mean slot 1, and the
// second light takes the place of the first.
TEST_F(MenuTest, CreateLightFloorsTheSlotAndRefusesOthers) {
    cObjectLight* light = menu->CreateLight(1.7f, "Candle");
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(menu->GetLight(1), light);
    EXPECT_EQ(menu->GetLight(0), nullptr);
    cObjectLight* again = menu->CreateLight(1.0f, "Candle");
    EXPECT_EQ(menu->GetLight(1), again);
    // -0.5 rounds down to -1 and is refused, where a plain cast to int would give slot 0. NaN
    // compares false with everything, so it needs to be refused as well.
    for (float bad : {3.0f, -0.5f, NAN})
        EXPECT_EQ(menu->CreateLight(bad, "Candle"), nullptr) << bad;
}

// The callback runs on one frame and not on the next, so a script that wants it again has to set
// OnLoopEvent anew.
TEST_F(MenuTest, LoopCallbackIsAOneShotCall) {
    menu->DoShow();
    SetText(*menu, "OnLoopEvent", "!MenuLoop");
    Frame(0.05f);
    Frame(0.05f);
    EXPECT_EQ(g_events, std::vector<std::string>{"loop"});
}

// IsActive is wider than GetActive: it is also true for a menu that is opening or fading in, while
// GetActive stays false until the fade in is over.
TEST_F(MenuTest, OnScreenForTheHudWhileActiveFadingOrOpening) {
    EXPECT_FALSE(menu->IsActive());
    menu->EnterState(CMenu::STATE_OPEN);
    EXPECT_TRUE(menu->IsActive());
    menu->EnterState(CMenu::STATE_LOOP);
    menu->DoFadeIn("");
    EXPECT_TRUE(menu->IsActive());
    EXPECT_FALSE(menu->GetActive());
    // A menu with its models rests closed, so the loading narration goes on.
    CMenu fresh;
    EXPECT_EQ(fresh.GetState(), CMenu::STATE_INIT);
    fresh.LoadModels();
    EXPECT_EQ(fresh.GetState(), CMenu::STATE_LOOP_CLOSED);
}

} // namespace

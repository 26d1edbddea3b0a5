// The loading screen's state: field cuts, the bar geometry, the narration's
// drop cap and wrap, the line reveal and its speed from the voice-over, a
// missing voice-over, a pause moving the end-of-speech call and the skip
// switch.
#include "../HudFixture.h"

#include "Engine3d/Render/RenderDevice.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Sound/SoundStreams.h"
#include "hud/items/LoadingScorer.h"
#include "hud/settings/LoadingSettings.h"

#include <string>

namespace {

double& Clock() {
    static double c = 0;
    return c;
}
bool& IsPaused() {
    static bool p = false;
    return p;
}
int& SpeechEnds() {
    static int n = 0;
    return n;
}

struct LoadingNatives {
    LoadingNatives() {
        static NativeScriptFuncEntry e;
        RegisterNativeScriptFunc(&e, "LoadingSpeechEnded", [](cAbstractFile*) { ++SpeechEnds(); });
    }
} g_loadingNatives;

struct LoadingScorerTest : HudFixture {
    void SetUp() override {
        HudFixture::SetUp();
        Clock() = 100;
        IsPaused() = false;
        SpeechEnds() = 0;
        GetLoadingScorerState() = sLoadingScorerState();
        GetLoadingScorerHooks().clock = [] { return Clock(); };
        GetLoadingScorerHooks().paused = [] { return IsPaused(); };
        GetHudShellHooks().appTime = [] { return Now(); };
        GetHudShellHooks().levelPath = [] { return "Levels/Crypt"; };
        HasMenu() = true;
        Menu().bookState = 1;
    }
    void TearDown() override {
        FreeLoadingScreenImage();
        GetLoadingScorerState() = sLoadingScorerState();
        GetLoadingScorerHooks() = sLoadingScorerHooks();
        GetLoadingSettings() = LoadingSettings();
        EndOfSpeechFunction().Clear();
        HudFixture::TearDown();
    }
    // A narration of n lines (line feeds always end a line).
    static std::string Lines(int n) {
        std::string t = "Xfirst";
        for (int i = 1; i < n; ++i)
            t += "\nline" + std::to_string(i);
        return t;
    }
};

TEST_F(LoadingScorerTest, TextsAreCutToTheirFields) {
    const std::string longText(700, 'a');
    SetLoadingTexts(longText.c_str(), nullptr);
    SetLoadingFileName(longText.c_str());
    EXPECT_EQ(std::string(GetLoadingScorerState().title).size(), 511u);
    EXPECT_STREQ(GetLoadingScorerState().message, "");
    EXPECT_EQ(std::string(GetLoadingScorerState().fileName).size(), 259u);
}

TEST_F(LoadingScorerTest, BarGeometry) {
    sLoadingBar b = LoadingBarGeometry(37, 100, 1);
    EXPECT_FLOAT_EQ(b.length, 78.81f);
    EXPECT_FLOAT_EQ(b.endX, 115.81f);
    EXPECT_EQ(b.endFrame, 71);
    EXPECT_FLOAT_EQ(b.endY, 436);
    EXPECT_EQ(b.startFrame, 75);
    EXPECT_FLOAT_EQ(b.y, 440);
    b = LoadingBarGeometry(5, 0, 1); // no total: an empty bar, never a negative one
    EXPECT_FLOAT_EQ(b.length, 0);
    b = LoadingBarGeometry(500, 100, 4);
    EXPECT_FLOAT_EQ(b.length, 213);
    EXPECT_EQ(b.endFrame, 80);
    EXPECT_EQ(b.startFrame, 77);
    EXPECT_EQ(b.fillFrame, 70);
    EXPECT_FLOAT_EQ(b.y, 438);
}

TEST_F(LoadingScorerTest, DropCapAndWrap) {
    static sLoadingNarration n;
    WrapLoadingNarration(Lines(24).c_str(), 300, &n);
    EXPECT_STREQ(n.dropCap, "X");
    EXPECT_EQ(n.lineCount, 24);
    EXPECT_STREQ(n.lines[0], "first");
    EXPECT_STREQ(n.lines[23], "line23");
    WrapLoadingNarration(".plain\nsecond", 300, &n);
    EXPECT_STREQ(n.dropCap, "");
    EXPECT_EQ(n.dropCapWidth, 0);
    EXPECT_STREQ(n.lines[0], "plain");
    // A wide character cut short by the end of the text is dropped.
    WrapLoadingNarration("\x01" "ab", 300, &n);
    EXPECT_STREQ(n.dropCap, "");
    EXPECT_LE(n.lineCount, 1); // nothing left but an empty line
    WrapLoadingNarration("\x01" "abcd\x1fRest", 300, &n);
    EXPECT_STREQ(n.dropCap, "\x01" "abcd");
    EXPECT_STREQ(n.lines[0], "Rest");
    // At most 62 lines are kept.
    WrapLoadingNarration(Lines(80).c_str(), 300, &n);
    EXPECT_EQ(n.lineCount, 62);
}

TEST_F(LoadingScorerTest, LinesAppearFasterFirstAtTheSpeechSpeed) {
    sLoadingScorerState& s = GetLoadingScorerState();
    s.speechLength = 30; // a 30 s voice-over
    s.speechEnded = true;
    s.previousFrame = Clock();
    const std::string text = Lines(24);
    DrawLoadingMessage(text.c_str(), 0, 0, 300);
    EXPECT_FLOAT_EQ(GetLoadingSettings().LoadingScorerLineSpeed, 1.0f); // 30 / (24 + 6)
    // The first line after 1/8 s, the second after a further 2/8 s.
    auto frame = [&](double dt) {
        Clock() += dt;
        DrawLoadingMessage(text.c_str(), 0, 0, 300);
        s.previousFrame = Clock();
    };
    frame(0.126);
    EXPECT_EQ(s.linesShown, 1);
    frame(0.2);
    EXPECT_EQ(s.linesShown, 1);
    frame(0.06);
    EXPECT_EQ(s.linesShown, 2);
    // Without a book at rest nothing is revealed.
    Menu().bookState = 0;
    frame(5);
    EXPECT_EQ(s.linesShown, 2);
    // Without a voice-over the default speed holds.
    s.speechLength = 0;
    frame(0.01);
    EXPECT_FLOAT_EQ(GetLoadingSettings().LoadingScorerLineSpeed, 1.0f);
    s.speechLength = 60;
    frame(0.01);
    EXPECT_FLOAT_EQ(GetLoadingSettings().LoadingScorerLineSpeed, 2.0f);
}

TEST_F(LoadingScorerTest, MissingVoiceOverEndsTheSpeechAboutASecondLater) {
    EndOfSpeechFunction().SetFunc("!LoadingSpeechEnded");
    SetLoadingScreenMode(0);
    BeginLoadingScreen(); // mode 0 starts the voice-over
    EXPECT_STREQ(SoundStreamName(6), "!Sounds/Loading/Loading_Crypt.ogg");
    // During a level load the voice-over is the incoming level's.
    GetHudShellHooks().loadingLevelPath = [] { return "Levels/Tower"; };
    BeginLoadingScreen();
    EXPECT_STREQ(SoundStreamName(6), "!Sounds/Loading/Loading_Tower.ogg");
    GetHudShellHooks().loadingLevelPath = nullptr;
    const sLoadingScorerState& s = GetLoadingScorerState();
    EXPECT_EQ(s.speechLength, 0);
    Now() += 2;
    DrawLoadingMessage("Xtext", 0, 0, 300);
    EXPECT_TRUE(s.speechEnded);
    EXPECT_FLOAT_EQ(s.speechLength, 2 - 9);
    EXPECT_EQ(SpeechEnds(), 0);
    Now() += 1.01;
    DrawLoadingMessage("Xtext", 0, 0, 300);
    EXPECT_EQ(SpeechEnds(), 1); // a second after the first narration frame
    Now() += 1;
    DrawLoadingMessage("Xtext", 0, 0, 300);
    EXPECT_EQ(SpeechEnds(), 1); // called once: the call empties the handle
}

TEST_F(LoadingScorerTest, PauseMovesTheSpeechStartAndSkipDrawsNothing) {
    sLoadingScorerState& s = GetLoadingScorerState();
    s.speechStart = 10;
    IsPaused() = true;
    RenderLoadingScorer();
    Clock() += 5;
    RenderLoadingScorer();
    IsPaused() = false;
    RenderLoadingScorer();
    EXPECT_DOUBLE_EQ(s.speechStart, 15);
    EXPECT_DOUBLE_EQ(s.previousFrame, Clock());
    EXPECT_EQ(s.frames, 3);
    GetLoadingSettings().LoadingScorerSkipRender = true;
    RenderLoadingScorer();
    EXPECT_EQ(s.frames, 3);
}

// Drawn over the game, the screen's frame times advance the application's
// time-out; when it fires the loader's bar is switched off.
TEST_F(LoadingScorerTest, OverTheGameTheTimeOutSwitchesTheLoadersBarOff) {
    static double counted = 0;
    static int offs = 0;
    counted = 0;
    offs = 0;
    sLoadingScorerHooks& h = GetLoadingScorerHooks();
    h.timeOut = [](float step) {
        counted += step;
        return counted > 1.0;
    };
    h.progressOff = [] { ++offs; };
    BeginLoadingScreen();
    SetLoadingProgress(3, 10);
    RenderLoadingScorer();
    EXPECT_DOUBLE_EQ(counted, 0) << "the time-out counts only over the game";
    SetLoadingRenderInGame(true);
    for (int i = 0; i < 2; ++i) {
        Clock() += 0.4;
        RenderLoadingScorer();
    }
    EXPECT_NEAR(counted, 0.8, 1e-6);
    EXPECT_EQ(offs, 0);
    Clock() += 0.4;
    RenderLoadingScorer();
    EXPECT_EQ(offs, 1);
    // A total of 0 switches it off whatever the timer says.
    h.timeOut = nullptr;
    SetLoadingProgress(0, 0);
    RenderLoadingScorer();
    EXPECT_EQ(offs, 2);
}

TEST_F(LoadingScorerTest, ModeThreeRestartsTheClockEachFrame) {
    SetLoadingScreenMode(3);
    BeginLoadingScreen();
    EXPECT_EQ(GetLoadingScorerState().begins, 1);
    Clock() += 4;
    RenderLoadingScorer();
    EXPECT_DOUBLE_EQ(GetLoadingScorerState().startTime, Clock());
    EXPECT_EQ(GetLoadingScorerState().fadeColour, 0x00FFFFFFu);
    EXPECT_NE(GetLoadingScreenSprite(), nullptr);
    FreeLoadingScreenImage();
    EXPECT_EQ(GetLoadingScreenSprite(), GetDefaultLoadingSprite());
}

} // namespace

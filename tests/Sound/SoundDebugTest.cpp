// The sound debug screens as the render layer receives them: each print's
// style, place, colour and text, and the level meters' rectangles.
#include "Engine3d/Render/DebugDraw.h"
#include "Engine3d/Render/DebugFont.h"
#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/PackArchive.h"
#include "FileSys/FilePak/StdFile.h"
#include "Global/Gvar/Gvar.h"
#include "Sound/Music.h"
#include "Sound/SoundDebug.h"
#include "Sound/SoundFMod.h"
#include "Sound/tools/SoundWriter.h"
#include "platform/TempUserHome.h"
#include "platform/fmod/FmodEx.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The library's time in seconds. It moves only when a test adds to it or the library sleeps, so
// positions and waits do not depend on the speed of the machine.
double g_debugNow = 0.0;
double DebugNow(void*) {
    return g_debugNow;
}
void DebugSleep(void*, unsigned ms) {
    // Sleeping moves the clock on instead of waiting, so a wait inside the library still sees its
    // time pass.
    g_debugNow += ms / 1000.0;
}

struct Print {
    std::string style;
    float x, y;
    unsigned colour;
    std::string text;
};
std::vector<Print> g_prints;
// Each print ends 6 pixels per character to the right.
float Record(const char* style, float x, float y, unsigned colour, const char* text) {
    g_prints.push_back({style ? style : "(small)", x, y, colour, text});
    // The result tells the caller where to go on in the same line: a two-character number printed
    // at 40 puts the next text at 52.
    return x + 6.0f * float(std::strlen(text));
}

struct Rect {
    float x, top, bottom;
    uint32_t colour; // 0xAARRGGBB
};
std::vector<Rect> g_rects;
// Takes the extremes of all points, so the order of the corners does not matter. It needs at least
// one point, and the first point's colour stands for the whole rectangle.
void Sink(const V3D* p, int count, const uint32_t* colours) {
    float top = p[0].y, bottom = p[0].y, left = p[0].x;
    for (int i = 1; i < count; ++i) {
        top = std::min(top, p[i].y);
        bottom = std::max(bottom, p[i].y);
        left = std::min(left, p[i].x);
    }
    g_rects.push_back({left, top, bottom, colours[0]});
}

void DebugSetI(const char* name, int v) {
    // The name must belong to an existing integer variable, because the result is cast and used
    // without a check.
    static_cast<cIGvar*>(FindGvar(name))->SetValue(v);
}

class SoundDebug : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(::getcwd(cwd, sizeof(cwd)), nullptr);
        m_cwd = cwd;
        const std::string game = home.Root() + "/game";
        fs::create_directories(game + "/Music");
        fs::create_directories(game + "/Sounds");
        ASSERT_EQ(::chdir(game.c_str()), 0);
        SetDataRoot((game + "/").c_str());
        FlushDiskPathCache();
        UnmountPacks();
        LoadPackFile("NoData", nullptr);
        WriteOggFile("Music/A.ogg", SineTone(22050, 3.0, 220, 0.5), 22050, 1, 0.3);
        WriteWavFile("Sounds/Tone.wav", SineTone(22050, 2.0, 441, 0.5), 22050, 1);
        WriteWavFile("Sounds/Full.wav", SineTone(22050, 2.0, 441, 1.0), 22050, 1);
        // An amplitude of 1.0 is full scale. 1/512 is nine halvings, about 54 dB below it, which
        // puts this tone under the bottom of the meters.
        WriteWavFile("Sounds/Quiet.wav", SineTone(22050, 2.0, 441, 1.0 / 512), 22050, 1);
        // This file exists but holds no Ogg data, so opening it fails on the content, unlike a
        // name for which there is no file.
        FILE* f = std::fopen("Music/Bad.ogg", "wb");
        std::fputs("not an ogg stream at all, just some words", f);
        std::fclose(f);
        static_cast<cSGvar*>(FindGvar("S_SoundOutputType"))->SetValue("nosound");
        DebugSetI("S_Show", 0);
        DebugSetI("S_ShowVUMeters", 0);
        g_debugNow = 100.0;
        // The clock is installed before the sound system starts and removed only after it has shut
        // down, so the library never sees time jump between two clocks.
        FMOD_Clock_Install(DebugNow, DebugSleep, nullptr);
        TextOutputHooks text;
        text.stylePrintOutlined = Record;
        SetTextOutputHooks(text);
        SetDebug2DSink(Sink);
        g_prints.clear();
        g_rects.clear();
        SoundSystemInit();
        ASSERT_NE(GetSoundLibrarySystem(), nullptr);
    }
    void TearDown() override {
        // TearDown also runs when a fatal assertion has ended the test early, possibly with the
        // stream opens still held.
        FMOD_Debug_HoldStreamOpens(false);
        SoundSystemShutdown();
        DebugSetI("S_Show", 0);
        DebugSetI("S_ShowVUMeters", 0);
        SetTextOutputHooks(TextOutputHooks());
        SetDebug2DSink(nullptr);
        FMOD_Clock_Install(nullptr, nullptr, nullptr);
        static_cast<cSGvar*>(FindGvar("S_SoundOutputType"))->SetValue("");
        SetDataRoot("");
        ASSERT_EQ(::chdir(m_cwd.c_str()), 0);
    }
    // Returns the first print from the given index on that begins with the prefix. The pointer
    // leads into g_prints and is no longer valid once that list is cleared or grows.
    const Print* Find(const std::string& prefix, size_t from = 0) {
        for (size_t i = from; i < g_prints.size(); ++i)
            if (g_prints[i].text.compare(0, prefix.size(), prefix) == 0)
                return &g_prints[i];
        return nullptr;
    }
    size_t IndexOf(const Print* p) { return size_t(p - g_prints.data()); }
    // Plays a sample straight through the library at full channel volume.
    FMOD_CHANNEL* PlayRaw(const char* key, float frontLeft) {
        CSoundFMod* sys = static_cast<CSoundFMod*>(GetSoundSys());
        sys->LoadSound((std::string("Sounds/") + key + ".wav").c_str());
        FMOD_CHANNEL* c = nullptr;
        FMOD_System_PlaySound(GetSoundLibrarySystem(), FMOD_CHANNEL_FREE, sys->FindSample(key)->sound, false, &c);
        // Only the front left speaker gets a level, so the right side of a meter has to stay
        // empty.
        FMOD_Channel_SetSpeakerMix(c, frontLeft, 0, 0, 0, 0, 0, 0, 0);
        return c;
    }

    TempUserHome home;
    std::string m_cwd;
};

TEST_F(SoundDebug, SummaryLinesAreYellowInTheMessageStyle) {
    DebugSetI("S_Show", 3);
    DrawSoundDebug(10, 120);
    ASSERT_EQ(g_prints.size(), 6u);
    // Only the beginnings are compared, since figures such as the memory use can differ from run
    // to run.
    const char* starts[6] = {"memory: ", "playing: 0", "reverb: 0 1.00 1.00", "filter: ", "levels: 0.80 0.80 0.80",
                             "pause: 1.00 0"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(g_prints[size_t(i)].text.compare(0, std::strlen(starts[i]), starts[i]), 0) << g_prints[size_t(i)].text;
        EXPECT_EQ(g_prints[size_t(i)].style, "Message");
        EXPECT_EQ(g_prints[size_t(i)].colour, 0xFFFF00u);
        EXPECT_EQ(g_prints[size_t(i)].x, 30.0f);
        // The text starts 20 to the right of and 20 below the given corner (10, 120), and the
        // lines are 14 apart: the sixth is at 140 + 5 * 14 = 210.
        EXPECT_EQ(g_prints[size_t(i)].y, 140.0f + 14.0f * float(i));
    }
}

TEST_F(SoundDebug, ChannelScreenLinesTheirColumnsAndColours) {
    std::vector<FMOD_CHANNEL*> channels;
    // 21 sounds fill channels 0 to 20, enough to reach the second column.
    for (int i = 0; i < 21; ++i)
        channels.push_back(PlayRaw("Tone", 1.0f));
    FMOD_Channel_SetMode(channels[0], FMOD_LOOP_NORMAL);
    FMOD_Channel_SetPriority(channels[0], 0);
    FMOD_Channel_Stop(channels[3]);
    DebugSetI("S_Show", 1);
    DrawSoundDebug(10, 120);
    const Print* head = Find("SoundFMod:");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->style, "Terminal8");
    EXPECT_EQ(head->x, 30.0f);
    EXPECT_EQ(Find("Version: 44413")->colour, 0x00FF00u);
    // channel 0: its number, the key in blue (one channel, priority 0), the rest in green
    const Print* zero = Find(" 0");
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->x, 40.0f);
    EXPECT_EQ(zero->y, 190.0f);
    // The parts of a line are printed one after another, so those of channel 0 are found by
    // counting on from its number.
    const Print& key = g_prints[IndexOf(zero) + 1];
    EXPECT_EQ(key.text, "  [Tone]");
    EXPECT_EQ(key.colour, 0x0000FFu);
    EXPECT_EQ(key.x, zero->x + 12.0f); // goes on where the number ended
    EXPECT_EQ(g_prints[IndexOf(zero) + 2].text, "  L");
    EXPECT_EQ(g_prints[IndexOf(zero) + 2].colour, 0x00FF00u);
    EXPECT_EQ(g_prints[IndexOf(zero) + 4].text, "  0"); // the priority, not 128
    // The clock has not been moved since the sound started, so its position is still 0%.
    EXPECT_EQ(g_prints[IndexOf(zero) + 1 + 4].text, "  0%");
    // channel 1: yellow key; channel 3 ended: dark green dashes
    EXPECT_EQ(g_prints[IndexOf(Find(" 1")) + 1].colour, 0xFFFF00u);
    const Print* three = Find(" 3");
    EXPECT_EQ(g_prints[IndexOf(three) + 1].text, "  ---");
    EXPECT_EQ(g_prints[IndexOf(three) + 1].colour, 0x008000u);
    // channel 20 stands in the second column at channel 4's height
    const Print* twenty = Find("20");
    const Print* four = Find(" 4");
    ASSERT_NE(twenty, nullptr);
    // A column holds 16 channels, 10 apart from 190 down. Channel 20 is the fifth of the second
    // one: 190 + 4 * 10 = 230, and 300 to the right of the first.
    EXPECT_EQ(twenty->x, 340.0f);
    EXPECT_EQ(twenty->y, four->y);
    EXPECT_EQ(four->y, 230.0f);
    // Of the 21 sounds started, one was stopped. The line stands below the 16 rows, at 190 + 160 =
    // 350.
    const Print* total = Find("channels: 20/32  cpu_dsp ");
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->y, 120.0f + 70.0f + 160.0f);
    EXPECT_EQ(Find("memory: ")->y, total->y + 10.0f);
}

TEST_F(SoundDebug, MusicAndVoiceScreensShowEveryStreamState) {
    DebugSetI("S_Show", 2);
    // slot 0: failed data; slot 1: still opening; slot 2: a "!" name whose stream does not exist
    PlayMusicByName("Music/Bad.ogg");
    EXPECT_EQ(MusicSlotReadiness(0), FMOD_OPENSTATE_ERROR); // its open has run
    // The hold comes after the bad file's open has run and before the next stream is asked for.
    // Set earlier, it would keep slot 0 from failing; set later, slot 1 might already be open.
    FMOD_Debug_HoldStreamOpens(true);
    PlayMusicByName("Music/A.ogg");
    PlayMusicByName("!Music/Missing.ogg");
    static_cast<CSoundFMod*>(GetSoundSys())->OpenVoice("Music/A", 0, true);
    DrawSoundDebug(10, 120);
    const Print* music = Find("Music:");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->y, 140.0f);
    const Print* bang = Find("  [!Music/Missing.ogg]");
    ASSERT_NE(bang, nullptr);
    EXPECT_EQ(bang->colour, 0x7F7F7Fu);
    // The heading is at 140 and slot n at 150 + 10 * n, so slot 2 is at 170.
    EXPECT_EQ(bang->y, 170.0f);
    EXPECT_EQ(g_prints[IndexOf(bang) + 2].text, "  ---");
    EXPECT_EQ(g_prints[IndexOf(bang) + 2].colour, 0x008000u);
    const Print* failed = Find("  failed");
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->colour, 0xFF0000u);
    EXPECT_EQ(failed->y, 150.0f);
    const Print* opening = Find("  opening...");
    ASSERT_NE(opening, nullptr);
    EXPECT_EQ(opening->colour, 0x0000FFu);
    EXPECT_EQ(opening->y, 160.0f);
    EXPECT_EQ(Find("main_vol: 0.00  voiceover: 1.00")->y, 180.0f);
    const Print* voices = Find("Voices:");
    ASSERT_NE(voices, nullptr);
    EXPECT_EQ(voices->y, 200.0f);
    // The search starts at the "Voices:" heading, so that a music line with the same beginning is
    // not taken for the voice.
    EXPECT_EQ(Find(" 0 ", IndexOf(voices))->text.back(), '1'); // the duck flag
    EXPECT_NE(Find("  [A.ogg]"), nullptr);
    EXPECT_EQ(Find("channels: 0/8  cpu ")->y, 290.0f);
    // opened: waiting for its start, then playing
    FMOD_Debug_HoldStreamOpens(false);
    g_prints.clear();
    DrawSoundDebug(10, 120);
    // No update has run since the opens were released: the stream is ready, but nothing has
    // started it yet.
    ASSERT_NE(Find("  waiting..."), nullptr);
    EXPECT_EQ(Find("  waiting...")->colour, 0x0000FFu);
    // Twelve steps of 0.1 move the clock by 1.2 seconds, well inside the 3 seconds of A.ogg, so
    // the stream is still playing when the screen is drawn.
    for (int i = 0; i < 12; ++i) {
        g_debugNow += 0.1;
        SoundSystemUpdateAll();
    }
    g_prints.clear();
    DrawSoundDebug(10, 120);
    const Print* vpf = Find("  vpf:  ");
    ASSERT_NE(vpf, nullptr);
    EXPECT_EQ(vpf->colour, 0x00FF00u);
    EXPECT_EQ(g_prints[IndexOf(vpf) + 1].text.back(), '%');
}

TEST_F(SoundDebug, NothingIsDrawnWithoutALibrarySystem) {
    // TearDown shuts the system down once more, so the shutdown has to accept a second call.
    SoundSystemShutdown();
    DebugSetI("S_ShowVUMeters", 1);
    for (int show : {1, 2, 3}) {
        DebugSetI("S_Show", show);
        DrawSoundDebug(10, 120);
    }
    EXPECT_TRUE(g_prints.empty());
    EXPECT_TRUE(g_rects.empty());
}

// The background and headroom share the level's left edge, so the colour tells them apart. 0 means
// that no level was drawn at that place.
float LevelHeight(float x) {
    for (const Rect& r : g_rects)
        if (r.x == x && r.colour == 0xDCFFFF00u)
            return r.bottom - r.top;
    return 0.0f;
}

TEST_F(SoundDebug, LevelMetersShowFullScaleAboveItAndSilence) {
    DebugSetI("S_ShowVUMeters", 1);
    FMOD_CHANNEL* c = PlayRaw("Full", 1.0f);
    // Moves the clock into the 2-second tone, so that there is sound to measure.
    g_debugNow += 0.5;
    DrawSoundDebug(10, 120);
    // the output meter's first column: background, headroom, and the level at its full 60 pixels
    EXPECT_NEAR(LevelHeight(10.0f), 60.0f, 0.05f);
    const Print* label = Find("output");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->colour, 0xB0C4DEu);
    EXPECT_EQ(label->y, 400.0f);
    EXPECT_EQ(label->style, "(small)");
    EXPECT_EQ(LevelHeight(14.0f), 0.0f); // nothing on the right
    // twice full scale: 6 dB over, 67.5 pixels and a red label
    FMOD_Channel_SetSpeakerMix(c, 2.0f, 0, 0, 0, 0, 0, 0, 0);
    g_prints.clear();
    g_rects.clear();
    DrawSoundDebug(10, 120);
    // The scale is logarithmic: eight doublings span the 60 pixels from bottom to full scale, so
    // one doubling adds an eighth, 60 + 7.5 = 67.5.
    EXPECT_NEAR(LevelHeight(10.0f), 67.5f, 0.05f);
    EXPECT_EQ(Find("output")->colour, 0xFF0000u);
    // 48 dB below: no level drawn; the other meters (sfx, music, voice) stand beside it
    FMOD_Channel_Stop(c);
    PlayRaw("Quiet", 1.0f);
    g_prints.clear();
    g_rects.clear();
    DrawSoundDebug(10, 120);
    EXPECT_EQ(LevelHeight(10.0f), 0.0f);
    EXPECT_NE(Find("sfx"), nullptr);
    EXPECT_EQ(Find("voice")->x, 160.0f);
    // 1/256 is eight halvings and gives -1, the bottom of the scale. At an eighth for each
    // doubling, 4.0 would come to 0.25, but the level is capped at 0.125, one doubling above full
    // scale.
    EXPECT_EQ(SoundMeterLevel(1.0f / 256), -1.0f);
    EXPECT_EQ(SoundMeterLevel(4.0f), 0.125f);
}

} // namespace

// What a player on a software OpenGL sees: the program's own cheaper preset
// (RT_GBuffer, RT_HDR, RT_Waves, RT_Reflection 0) draws the same scene as the
// video card's frame, less what the switched-off passes add. Each picture is
// compared, block by block, with the card's frame of the same moment, made
// by the same run with DUSKMIRE_SOFTWARE_PRESET=0 (the reference only) and,
// where the preset's frame has no HDR chain, without the chain's fog.
#include "Main/App/ProgramRun/ProgramRunFixture.h"
#include "PictureStructure.h"

namespace {

using namespace programrun;

// DUSKMIRE_SOFTWARE_PRESET for the fixture's lifetime: unset, the program
// picks its settings as on a player's machine (whatever a hand-started test
// program was given); "0", the same run's frame with the card's preset alone.
class PresetSetting {
public:
    explicit PresetSetting(const char* value) {
        if (const char* v = std::getenv("DUSKMIRE_SOFTWARE_PRESET")) {
            kept_ = v;
            had_ = true;
        }
        if (value)
            ::setenv("DUSKMIRE_SOFTWARE_PRESET", value, 1);
        else
            ::unsetenv("DUSKMIRE_SOFTWARE_PRESET");
    }
    ~PresetSetting() {
        if (had_)
            ::setenv("DUSKMIRE_SOFTWARE_PRESET", kept_.c_str(), 1);
        else
            ::unsetenv("DUSKMIRE_SOFTWARE_PRESET");
    }
    PresetSetting(const PresetSetting&) = delete;
    PresetSetting& operator=(const PresetSetting&) = delete;

private:
    std::string kept_;
    bool had_ = false;
};

struct CardFrame : PresetSetting {
    CardFrame() : PresetSetting("0") {}
};
// The card's frame less its fog and god rays: a frame without the HDR chain
// (RT_HDR 0) leaves out the fog, one of the chain's effects whose haze hides
// the walls the cheaper frame shows, and the god rays, which need its tone map.
struct CardFrameLessTheChain : CardFrame {
    CardFrameLessTheChain() { ::setenv("DUSKMIRE_SETTINGS", "RT_Fog 0; RT_GodRays 0", 1); }
    ~CardFrameLessTheChain() { ::unsetenv("DUSKMIRE_SETTINGS"); }
    CardFrameLessTheChain(const CardFrameLessTheChain&) = delete;
    CardFrameLessTheChain& operator=(const CardFrameLessTheChain&) = delete;
};
struct PlayersFrame : PresetSetting {
    PlayersFrame() : PresetSetting(nullptr) {}
};

bool OnSoftwareRasterizer(const RunResult& r) {
    return r.log.find("software rasterizer: its own preset on top of the card's\n") != std::string::npos;
}

void ExpectStructureOf(const std::string& picture, const std::string& reference, const std::string& what) {
    const PictureRGBA8 a = ReadPictureBmp(picture), b = ReadPictureBmp(reference);
    ASSERT_TRUE(a.Valid()) << what << ": " << picture;
    ASSERT_TRUE(b.Valid()) << what << ": " << reference;
    const PictureStructureResult r = ComparePictureStructure(a, b);
    EXPECT_TRUE(r.matches) << what << ": " << r.Explain();
}

void ExpectNoRefusedCall(const RunResult& r, const std::string& what) {
    EXPECT_EQ(r.log.find("device call refused"), std::string::npos) << what << "\n" << r.log;
}

// The default run's three photographed moments, as docs/PLAYING.md's pictures.
TEST_F(ProgramRun, TheSoftwarePresetsDefaultRunKeepsTheCardFramesStructure) {
    fs::create_directories(home.DataFolder());
    fs::copy_file(game + "/Input/CryptWalk.Input", home.DataFolder() + "/CryptWalk.Input");
    ::setenv("DUSKMIRE_SCREENSHOT_AT", "15,25,40", 1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    RunResult own, card;
    {
        PlayersFrame player;
        own = RunProgram(game, 0, 40.1, home.Root() + "/own.bmp");
    }
    {
        CardFrameLessTheChain reference;
        card = RunProgram(game, 0, 40.1, home.Root() + "/card.bmp");
    }
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_SCREENSHOT_AT");
    EXPECT_EQ(own.exitCode, 0) << own.log;
    EXPECT_EQ(card.exitCode, 0) << card.log;
    if (!OnSoftwareRasterizer(own))
        GTEST_SKIP() << "not a software rasterizer";
    ExpectNoRefusedCall(own, "the preset's run");
    for (const char* s : {"15", "25", "40"})
        ExpectStructureOf(home.Root() + "/own-" + s + ".bmp", home.Root() + "/card-" + s + ".bmp",
                          std::string(s) + " s");
}

// Each switch of the preset alone, and all four (the preset itself), on the
// crypt's 15 s moment: none makes the device refuse a call, and each frame
// keeps the card frame's structure.
TEST_F(ProgramRun, EachSwitchOfTheSoftwarePresetKeepsTheCryptsStructure) {
    fs::create_directories(home.DataFolder());
    fs::copy_file(game + "/Input/CryptWalk.Input", home.DataFolder() + "/CryptWalk.Input");
    ::setenv("DUSKMIRE_SCREENSHOT_AT", "15", 1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    {
        CardFrame reference;
        RunProgram(game, 0, 15.1, home.Root() + "/card.bmp");
    }
    {
        CardFrameLessTheChain reference;
        RunProgram(game, 0, 15.1, home.Root() + "/clear.bmp");
    }
    // Without the HDR chain the fog goes too: those frames are compared with
    // the card's frame without it.
    const struct {
        const char* name;
        const char* settings; // null: the program's own preset
        const char* reference;
    } cases[] = {
        {"RT_GBuffer", "RT_GBuffer 0", "card"}, {"RT_HDR", "RT_HDR 0", "clear"},
        {"RT_Waves", "RT_Waves 0", "card"},     {"RT_Reflection", "RT_Reflection 0", "card"},
        {"all four, the preset", nullptr, "clear"},
    };
    bool software = false;
    for (const auto& c : cases) {
        const std::string shot = home.Root() + "/" + std::string(c.settings ? c.name : "preset") + ".bmp";
        RunResult r;
        if (c.settings) {
            CardFrame alone;
            ::setenv("DUSKMIRE_SETTINGS", c.settings, 1);
            r = RunProgram(game, 0, 15.1, shot);
            ::unsetenv("DUSKMIRE_SETTINGS");
        } else {
            PlayersFrame player;
            r = RunProgram(game, 0, 15.1, shot);
            software = OnSoftwareRasterizer(r);
        }
        EXPECT_EQ(r.exitCode, 0) << c.name << "\n" << r.log;
        ExpectNoRefusedCall(r, c.name);
        ExpectStructureOf(shot.substr(0, shot.size() - 4) + "-15.bmp", home.Root() + "/" + c.reference + "-15.bmp",
                          c.name);
    }
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_SCREENSHOT_AT");
    if (!software)
        GTEST_SKIP() << "not a software rasterizer: the last case was the card's frame";
}

// The crypt's sky tint 15 s into a run nobody plays: the view's top quarter
// is sky above the wall, all of it behind the tint's quad. The preset's sky
// takes the tint as the G-buffer frame of the same settings draws it, and
// the wall below keeps its bricks. (Without a stencil marking the scene the
// tint covered the walls too; the forward frame then left it out, and its
// sky stayed untinted, twice as bright.)
TEST_F(ProgramRun, TheSoftwarePresetsSkyTakesTheCryptsTintAndItsWallKeepsItsBricks) {
    ::setenv("DUSKMIRE_SCREENSHOT_AT", "15", 1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    RunResult own, filled;
    {
        PlayersFrame player;
        own = RunProgram(game, 0, 15.1, home.Root() + "/still.bmp");
        // The reference: the same settings with the G-buffer, whose fill marks the scene in the stencil.
        ::setenv("DUSKMIRE_SETTINGS", "RT_GBuffer 1", 1);
        filled = RunProgram(game, 0, 15.1, home.Root() + "/gbuffer.bmp");
        ::unsetenv("DUSKMIRE_SETTINGS");
    }
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_SCREENSHOT_AT");
    EXPECT_EQ(own.exitCode, 0) << own.log;
    EXPECT_EQ(filled.exitCode, 0) << filled.log;
    if (!OnSoftwareRasterizer(own))
        GTEST_SKIP() << "not a software rasterizer";
    Shot a, b;
    ASSERT_TRUE(a.Read(home.Root() + "/still-15.bmp"));
    ASSERT_TRUE(b.Read(home.Root() + "/gbuffer-15.bmp"));
    ASSERT_EQ(a.width, b.width);
    long skyOff = 0, skyPixels = 0, bricks = 0, wallPixels = 0;
    for (int y = 0; y < a.rows / 4; y += 2)
        for (int x = 0; x < a.width; x += 2, ++skyPixels) {
            const std::array<int, 3> p = a.Pixel(x, y), q = b.Pixel(x, y);
            skyOff += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24;
        }
    for (int y = a.rows * 45 / 100; y < a.rows * 55 / 100; y += 2)
        for (int x = 0; x < a.width; x += 2, ++wallPixels) {
            const std::array<int, 3> p = a.Pixel(x, y);
            bricks += p[0] > p[2] + 20;
        }
    std::printf("sky: %ld of %ld pixels off the G-buffer frame's; wall: %ld of %ld red\n", skyOff, skyPixels, bricks,
                wallPixels);
    EXPECT_LT(skyOff, skyPixels / 20) << "the tinted sky";
    EXPECT_GT(bricks, wallPixels / 2) << "the wall's bricks under it";
}

// The menu book's page with the book world's picture, the crypt's HUD with
// the in-game menu over the frame, the war game's board and the crypt's
// loading screen, each with the preset and with the card's frame. (Without
// the HDR chain's targets the page's picture and the menu's background, the
// frame kept for it, were never drawn: the page stayed blank and the whole
// frame under the in-game menu black.)
TEST_F(ProgramRun, TheSoftwarePresetsMenuPageHudBoardAndLoadingScreenKeepTheirStructure) {
    fs::create_directories(home.DataFolder());
    fs::copy_file(game + "/Input/WarGame.Input", home.DataFolder() + "/WarGame.Input");
    const struct {
        const char* name;
        const char* console;
        const char* drawFrom;
        const char* line;
        const char* kind;
    } cases[] = {
        {"menu page", "MenuBookHold = 'page' Game.Set('ShowAldricOnBook', 1) init.LoadSecondLevel = function() end",
         "1.6", "BookScene: the picture composited through its mask\n", ""},
        {"open book", "MenuBookHold = 'open' init.LoadSecondLevel = function() end", "1.4", "Menu: open, held\n", ""},
        {"HUD and in-game menu",
         "SampleShowcase = 1 Game.Set(\"RenderDebugScorer\", 1) Game.Set(\"ActualScorerPos\", \"FocusScorerPos\") "
         "Game.LoadLevel(\"Levels/Crypt\")",
         "2.8", "HUD: ring fading out\n", ""},
        {"war game",
         "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"MiniGameTour\", \"WarGame\")]]) Game.LoadLevel(\"Levels/Crypt\")",
         "2.3", "WarGame: TopPlayer's Necromancer moves to row 1 column 2\n", ""},
        {"loading screen", nullptr, nullptr, "init: second level Levels/Crypt running", "loading"},
    };
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    for (const auto& c : cases) {
        if (c.console)
            ::setenv("DUSKMIRE_CONSOLE", c.console, 1);
        if (c.drawFrom)
            ::setenv("DUSKMIRE_DRAW_FROM", c.drawFrom, 1);
        const std::string own = home.Root() + "/own-" + c.name + ".bmp", card = home.Root() + "/card-" + c.name + ".bmp";
        RunResult r, reference;
        {
            PlayersFrame player;
            r = RunProgram(game, 0, kMaxRunSeconds, own, {c.line}, c.kind);
        }
        {
            CardFrameLessTheChain cardFrame;
            reference = RunProgram(game, 0, kMaxRunSeconds, card, {c.line}, c.kind);
        }
        ::unsetenv("DUSKMIRE_DRAW_FROM");
        ::unsetenv("DUSKMIRE_CONSOLE");
        EXPECT_EQ(r.exitCode, 0) << c.name << "\n" << r.log;
        EXPECT_EQ(reference.exitCode, 0) << c.name << ", the card's frame\n" << reference.log;
        ASSERT_NE(At(r, c.line), std::string::npos) << c.name << "\n" << r.log;
        ASSERT_NE(At(reference, c.line), std::string::npos) << c.name << ", the card's frame\n" << reference.log;
        if (!OnSoftwareRasterizer(r)) {
            ::unsetenv("DUSKMIRE_SCREEN");
            GTEST_SKIP() << "not a software rasterizer";
        }
        ExpectNoRefusedCall(r, c.name);
        ExpectStructureOf(own, card, c.name);
    }
    ::unsetenv("DUSKMIRE_SCREEN");
}

} // namespace

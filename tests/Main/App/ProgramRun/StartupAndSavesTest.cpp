// Runs of the start-up, the default run, packs, settings and saves.
#include "Main/App/ProgramRun/ProgramRunFixture.h"

namespace {

using namespace programrun;

// The showcase run turns the version text on: the level's frames carry it at
// the top right (x 560 of 640 lands further left on a wide frame).
TEST_F(ProgramRun, TheShowcasesFramesCarryTheVersionText) {
    const std::string shot = home.Root() + "/version.bmp";
    ::setenv("DUSKMIRE_CONSOLE", "SampleShowcase = 1", 1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    // Kestrel is ready in the second level near 12.3 s of the frame clock; the frames before it are not drawn.
    ::setenv("DUSKMIRE_DRAW_FROM", "11.9", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"Player: Kestrel ready"});
    ::unsetenv("DUSKMIRE_DRAW_FROM");
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_CONSOLE");
    ASSERT_NE(At(r, "screenshot written: "), std::string::npos) << r.log;
    std::ifstream in(shot, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 54u);
    int32_t width = 0, height = 0;
    std::memcpy(&width, &bytes[18], 4);
    std::memcpy(&height, &bytes[22], 4);
    ASSERT_GT(width, 0);
    uint32_t offset = 0;
    uint16_t bits = 0;
    std::memcpy(&offset, &bytes[10], 4);
    std::memcpy(&bits, &bytes[28], 2);
    const int h = height < 0 ? -height : height;
    const int stride = ((width * bits / 8) + 3) & ~3;
    ASSERT_GE(bytes.size(), size_t(offset) + size_t(stride) * h);
    int light = 0;
    for (int y = 0; y < h * 16 / 480; ++y)
        for (int x = width * 440 / 640; x < width; ++x) {
            const int row = height < 0 ? y : h - 1 - y;
            const auto* p =
                reinterpret_cast<const unsigned char*>(&bytes[offset + size_t(row) * stride + x * (bits / 8)]);
            light += p[0] > 200 && p[1] > 200 && p[2] > 200;
        }
    EXPECT_GT(light, 10) << "version text";
}

// Settings given at start-up hold before the first level loads: while the
// menu level loads, the main thread already may run on every processor the
// program was started on (ThreadAffinity 0, which the fixture sets), and
// what cannot be set is named in the log.
TEST_F(ProgramRun, StartSettingsHoldBeforeTheFirstLevelLoads) {
    ::setenv("DUSKMIRE_SETTINGS", "NoSuchSetting 1; ProcessPriority", 1);
    const pid_t pid = StartProgram(game, home.Root(), 10 * kFrameRate, "");
    ::unsetenv("DUSKMIRE_SETTINGS");
    ASSERT_GT(pid, 0);
    const std::string logPath = home.Root() + "/run.log";
    bool ended = false;
    const bool loading = AwaitLine(pid, logPath, "INFO: LoadLevelCollision: 'Levels/Menu'", &ended);
    auto allowed = [](const std::string& status) {
        std::ifstream in(status);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("Cpus_allowed_list:", 0) == 0)
                return line.substr(line.find_first_not_of(" \t", 18));
        return std::string();
    };
    const std::string mainThread = allowed("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/status");
    int status = 0;
    if (!ended) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, &status, 0);
    }
    const std::string log = ReadLog(logPath);
    ASSERT_TRUE(loading) << log;
    EXPECT_EQ(mainThread, allowed("/proc/self/status")) << "the main thread's processors while the menu loads";
    EXPECT_NE(log.find("WARNING : DUSKMIRE_SETTINGS: 'NoSuchSetting 1' not set (no such variable)\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("WARNING : DUSKMIRE_SETTINGS: 'ProcessPriority' not set (no value)\n"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("thread affinity"), std::string::npos) << log;
}

// Settings out of the range their use can take, given at start-up and from
// the console, are refused one by one with their line and the game runs on
// with the values it had; the engine's counters cannot be written.
TEST_F(ProgramRun, OutOfRangeSettingsAreRefusedAndTheGameRunsOn) {
    ::setenv("DUSKMIRE_SETTINGS",
             "OptAnimRotErr nan; OptAnimPosErr -1; MusicMainVolume 1e6; PlayVideoVolume nan; "
             "SoundMainVolume -1e30; VoiceMainVolume 1e6; WorldTimerSpeed nan; DDS_IncDefault 2147483647; "
             "TextExtendWidth 1e30; FrameCounter 2147483647; R_Nodo3D_Count 2147483647",
             1);
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.Set('WorldTimerSpeed', 0/0) Game.Set('FrameCounter', 2147483647) "
             "print(string.format('Ranges: %g %g %g %d %s', Game.Get('OptAnimRotErr'), Game.Get('MusicMainVolume'), "
             "Game.Get('WorldTimerSpeed'), Game.Get('DDS_IncDefault'), "
             "tostring(Game.Get('FrameCounter') < 2147483647)))",
             1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Ranges: "});
    ::unsetenv("DUSKMIRE_CONSOLE");
    ::unsetenv("DUSKMIRE_SETTINGS");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* name : {"OptAnimRotErr", "OptAnimPosErr", "MusicMainVolume", "PlayVideoVolume", "SoundMainVolume",
                             "VoiceMainVolume", "WorldTimerSpeed", "DDS_IncDefault", "TextExtendWidth"})
        EXPECT_NE(At(r, std::string("WARNING : setting ") + name + " refused: "), std::string::npos) << name << r.log;
    for (const char* name : {"FrameCounter 2147483647", "R_Nodo3D_Count 2147483647"})
        EXPECT_NE(At(r, std::string("WARNING : DUSKMIRE_SETTINGS: '") + name + "' not set (read-only)"),
                  std::string::npos)
            << name << r.log;
    // the values held: the rotation tolerance, the stored music level, the world's own speed, full textures
    EXPECT_NE(At(r, "Ranges: 0.01 0.8 1 0 true\n"), std::string::npos) << r.log;
}

// The README's loading screenshot: the second level's load draws its
// loading picture (the PC variant of "Crypt.dds": purple with a light band)
// under the frame-rate and frame-counter lines, turned on from the console.
TEST_F(ProgramRun, TheLoadingScreenshotShowsTheLevelsPictureAndTheStatisticsText) {
    const std::string shot = home.Root() + "/loading.bmp";
    ::setenv("DUSKMIRE_CONSOLE", "Game.Set('R_ShowInfo', 1) Game.Set('R_ShowFrame', 1)", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"init: second level Levels/Crypt running"}, "loading");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    ASSERT_NE(At(r, "screenshot written: "), std::string::npos) << r.log;
    std::ifstream in(shot, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 54u);
    int32_t width = 0, height = 0;
    uint32_t offset = 0;
    uint16_t bits = 0;
    std::memcpy(&offset, &bytes[10], 4);
    std::memcpy(&width, &bytes[18], 4);
    std::memcpy(&height, &bytes[22], 4);
    std::memcpy(&bits, &bytes[28], 2);
    ASSERT_GT(width, 0);
    ASSERT_NE(height, 0);
    const int h = height < 0 ? -height : height;
    const int stride = ((width * bits / 8) + 3) & ~3;
    ASSERT_GE(bytes.size(), size_t(offset) + size_t(stride) * h);
    // (x, y) from the top; rows are stored bottom-up unless the height is negative
    auto pixel = [&](int x, int y) {
        const int row = height < 0 ? y : h - 1 - y;
        const unsigned char* p =
            reinterpret_cast<const unsigned char*>(&bytes[offset + size_t(row) * stride + x * (bits / 8)]);
        return std::array<int, 3>{p[2], p[1], p[0]};
    };
    auto near = [](std::array<int, 3> p, int r, int g, int b) {
        return std::abs(p[0] - r) < 14 && std::abs(p[1] - g) < 14 && std::abs(p[2] - b) < 14;
    };
    EXPECT_TRUE(near(pixel(width / 2, h / 2), 210, 150, 230)) << "the band";
    EXPECT_TRUE(near(pixel(width / 2, h * 3 / 4), 110, 40, 130)) << "the picture's base";
    // light text in the top-left corner (frame rate) and at the frame line
    auto light = [&](int x0, int x1, int y1) {
        int n = 0;
        for (int y = 0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                std::array<int, 3> p = pixel(x, y);
                n += p[0] > 200 && p[1] > 200 && p[2] > 200;
            }
        return n;
    };
    EXPECT_GT(light(0, width * 80 / 640, h * 20 / 480), 10) << "frame rate";
    EXPECT_GT(light(width * 200 / 640, width * 420 / 640, h * 12 / 480), 10) << "frame line";
    // The HUD's loading screen over it: the level's title in ink at the top
    // left and the progress bar's green fill at the bottom left.
    auto count = [&](int x0, int x1, int y0, int y1, auto test) {
        int n = 0;
        for (int y = y0 * h / 480; y < y1 * h / 480; ++y)
            for (int x = x0 * width / 640; x < x1 * width / 640; ++x) {
                std::array<int, 3> p = pixel(x, y);
                n += test(p[0], p[1], p[2]) ? 1 : 0;
            }
        return n;
    };
    EXPECT_GT(count(0, 60, 30, 50, [](int r, int g, int b) { return r < 90 && g < 70 && b < 60; }), 20) << "title";
    EXPECT_GT(count(38, 50, 441, 445, [](int r, int g, int b) { return g > r + 20 && g > b + 10; }), 10)
        << "the bar's fill";
}

TEST_F(ProgramRun, BrokenLevelScriptIsReportedAndTheLevelStillRuns) {
    WriteText("Scripts/init.lua", "function init.main()\n  error('no torches left')\nend\n");
    RunResult r = RunProgram(game, 3);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "LUA ERROR: Error at function init.main() : "), std::string::npos) << r.log;
    EXPECT_NE(At(r, "no torches left"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "Level loaded in "), std::string::npos) << r.log;
    EXPECT_NE(At(r, "run limit reached after 3 frames"), std::string::npos) << r.log;
}

// With a "Data" pack the scripts come from the packs only, and a later pack
// ("Pack" over "Data", then the "mods" folder) replaces the same name.
TEST_F(ProgramRun, PacksAreMountedInOrderAndLaterPacksWin) {
    fs::remove_all(game + "/Scripts");
    auto script = [](const char* module, const char* text) {
        return std::string("function ") + module + ".main()\n  print('" + text + "')\nend\n";
    };
    auto pack = [&](const std::string& path, const std::vector<std::pair<std::string, std::string>>& files) {
        cPackWriter writer;
        for (const auto& f : files)
            writer.Add(f.first.c_str(), f.second.data(), f.second.size());
        ASSERT_TRUE(writer.Write((game + "/" + path).c_str()));
    };
    fs::create_directories(game + "/mods");
    pack("Data00.dat", {{"Scripts/Preload.lua", script("Preload", "preload from Data")},
                        {"Scripts/init.lua", script("init", "init from Data")}});
    pack("Pack00.dat", {{"Scripts/init.lua", script("init", "init from Pack")}});
    pack("mods/extra.dat", {{"Scripts/Preload.lua", script("Preload", "preload from mods")}});
    RunResult r = RunProgram(game, 2);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "preload from mods\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "init from Pack\n"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "from Data"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "Pack not found"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "Level loaded in "), std::string::npos) << r.log;
}

// The sample data packed and the loose scripts gone: the start module still
// finds each level's own script in the packs, so the menu's timeline and
// then the crypt's play as they do on loose files.
TEST_F(ProgramRun, EachLevelsOwnScriptRunsFromThePacks) {
    cPackWriter writer;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(game))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    for (const fs::path& path : files) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        writer.Add(fs::relative(path, game).string().c_str(), bytes.data(), bytes.size());
        if (path.extension() == ".lua")
            fs::remove(path);
    }
    ASSERT_TRUE(writer.Write((game + "/Data00.dat").c_str()));
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Player: Kestrel ready (player "});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    // the menu's own lines, then the crypt's
    const size_t ledge = At(r, "Ledge: halfway along the second line");
    const size_t crypt = At(r, "init: second level Levels/Crypt running\n");
    ASSERT_NE(ledge, std::string::npos) << r.log;
    ASSERT_NE(crypt, std::string::npos) << r.log;
    EXPECT_LT(ledge, crypt) << r.log;
    EXPECT_NE(r.log.find("Lines: 4 segments\n", crypt), std::string::npos) << r.log;
}

// The default run as scripts/run.sh starts it (the crypt's recording copied
// into the user's data folder): the menu level, then the crypt until
// Kestrel's first-person hands have come and gone. Each scene the sample
// sets plays in turn, the HUD holds play's items only, and the log holds no
// error or warning line but those allowed below, each for its reason.
TEST_F(ProgramRun, TheDefaultRunPlaysItsScenesAndLogsNoErrorOrWarningOfItsOwn) {
    fs::create_directories(home.DataFolder());
    fs::copy_file(game + "/Input/CryptWalk.Input", home.DataFolder() + "/CryptWalk.Input");
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Hands: off\n"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    ASSERT_NE(At(r, "Hands: off\n"), std::string::npos) << r.log;
    // the menu's camera scene, then the gate's camera and sky
    const size_t scene = At(r, "Scene: ended, view 0 shows PlayerCam\n");
    ASSERT_NE(scene, std::string::npos) << r.log;
    const size_t gate = r.log.find("Camera: PlayerCam looks through GateCam at (", scene);
    ASSERT_NE(gate, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Environment: SkyMult 0.40\n", gate), std::string::npos) << r.log;
    // the crypt's walk: the shots, the blow, the whip, the rune and the hands
    const size_t crypt = At(r, "init: second level Levels/Crypt running\n");
    ASSERT_NE(crypt, std::string::npos) << r.log;
    size_t last = crypt;
    for (const char* line : {"Shot: Kestrel hits Statue at (", "Shot: Kestrel hits Statue at (",
                             "Melee: Kestrel strikes Statue\n", "Whip: Kestrel hits Statue at (",
                             "Rune 12 struck by Kestrel\n", "Hands: on\n", "Hands: off\n"}) {
        const size_t at = r.log.find(line, last + 1);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_EQ(At(r, "Shot: Kestrel misses"), std::string::npos) << r.log;
    // the crypt's creatures and flocks make no fight: the lycanthrope starts the music
    const size_t music = At(r, "Combat music: fight with ");
    ASSERT_NE(music, std::string::npos) << r.log;
    EXPECT_EQ(r.log.compare(music, 30, "Combat music: fight with Lycan"), 0) << r.log.substr(music, 80);
    EXPECT_LT(At(r, "Enemy: Lycan patrols"), music) << r.log;
    // play's HUD, not the showcase
    EXPECT_NE(r.log.find("HUD: play's items ready\n", crypt), std::string::npos) << r.log;
    for (const char* showcase :
         {"Showcase: on", "HUD: layer 0 built", "HUD: mission badge", "HUD: menu over", "HUD: focus meter on"})
        EXPECT_EQ(At(r, showcase), std::string::npos) << showcase << r.log;
    const struct {
        const char* text;
        const char* reason;
    } allowed[] = {
        {"Duskmire.localcfg' not found!", "a first run's user folder holds no local settings yet"},
        {"'Duskmire.cfg' not found in Steam!", "this machine has no Steam cloud store"},
        {"WARN: Material with alpha blending and normal map [",
         "the model loader flags every shaded material but the self-lit one as normal-mapped, so the see-through "
         "shaders the crypt shows (its pool, pane, mist and cobweb) log it whatever their data holds"},
    };
    std::istringstream lines(r.log);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t first = line.find_first_not_of(' ');
        const std::string text = first == std::string::npos ? "" : line.substr(first);
        std::string upper = text.substr(0, 9);
        for (char& c : upper)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        const bool flagged = upper.rfind("ERROR", 0) == 0 || upper.rfind("WARN", 0) == 0 ||
                             upper.rfind("LUA ERROR", 0) == 0 || text.rfind("MessageBox", 0) == 0;
        if (!flagged)
            continue;
        bool known = false;
        for (const auto& a : allowed)
            known = known || text.find(a.text) != std::string::npos;
        EXPECT_TRUE(known) << text;
    }
    // what this machine lacks is told once, as information, and only by the
    // game: the sound libraries print none of their own lines (stderr is the log)
    const size_t sound = At(r, "INFO: sound: no OpenAL device could be opened\n");
    if (sound != std::string::npos) {
        EXPECT_EQ(r.log.find("INFO: sound: no OpenAL device could be opened\n", sound + 1), std::string::npos);
    }
    EXPECT_EQ(r.log.find("ALSA lib "), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("AL lib: "), std::string::npos) << r.log;
}

// What the player changes and saves in one run is in effect in the next:
// a setting changed by a script, a hand-edited local configuration and the
// hard-saved progress all survive, and the files stay loadable.
TEST_F(ProgramRun, SettingsAndSavesCarryOverBetweenRuns) {
    const std::string report = "  print('anisotropy ' .. tostring(Game.Get('R_Anisotropy')) .. ', shadow size ' ..\n"
                               "        tostring(Game.Get('R_ShadowMapsSize')))\n";
    WriteText("Scripts/init.lua", "function init.main()\n" + report +
                                      "  Game.Set('R_Anisotropy', 7)\n"
                                      "  Game.CreateSaveVar('Gold', '250')\n"
                                      "  print('soft ' .. tostring(Game.SoftSaveAutoSave()))\n"
                                      "  print('hard ' .. tostring(Game.HardSaveGame()))\n"
                                      "end\n");
    RunResult first = RunProgram(game, 2);
    ASSERT_EQ(first.exitCode, 0) << first.log;
    EXPECT_NE(At(first, "soft true\n"), std::string::npos) << first.log;
    EXPECT_NE(At(first, "hard 0\n"), std::string::npos) << first.log;

    // The player edits the local configuration by hand, in plain text.
    const std::string local = home.Root() + "/config/Quellworks/DuskmireVyr/Duskmire.localcfg";
    std::ofstream(local, std::ios::trunc) << "## Begin\nR_ShadowMapsSize = 1234\n## End\n";
    // The shadow map snaps the size in place to one of its four sides (1234: 783).
    const std::string load =
        "  print('load ' .. tostring(Game.HardLoadGame()) .. ' ' .. tostring(Game.SoftLoadAutoSave()))\n"
        "  print('gold ' .. tostring(Game.GetSaveVar('Gold')))\n";
    WriteText("Scripts/init.lua", "function init.main()\n" + report + load + "end\n");
    RunResult second = RunProgram(game, 2);
    ASSERT_EQ(second.exitCode, 0) << second.log;
    EXPECT_NE(At(second, "anisotropy 7, shadow size 783\n"), std::string::npos) << second.log;
    EXPECT_NE(At(second, "load 0 true\n"), std::string::npos) << second.log;
    EXPECT_NE(At(second, "gold 250\n"), std::string::npos) << second.log;

    // What the second run saved at its shutdown loads in a third.
    RunResult third = RunProgram(game, 2);
    ASSERT_EQ(third.exitCode, 0) << third.log;
    EXPECT_NE(At(third, "anisotropy 7, shadow size 783\n"), std::string::npos) << third.log;
    EXPECT_NE(At(third, "gold 250\n"), std::string::npos) << third.log;
}

// A hard save before any soft save would write an empty block over the
// profile: it is refused, and the earlier save still loads.
TEST_F(ProgramRun, HardSaveWithoutASoftSaveKeepsTheStoredSave) {
    WriteText("Scripts/init.lua",
              "function init.main()\n  Game.CreateSaveVar('Gold', '9')\n"
              "  Game.SoftSaveAutoSave()\n  print('hard ' .. tostring(Game.HardSaveGame()))\nend\n");
    ASSERT_EQ(RunProgram(game, 2).exitCode, 0);
    WriteText("Scripts/init.lua",
              "function init.main()\n  print('blind ' .. tostring(Game.HardSaveGame()))\n"
              "  print('load ' .. tostring(Game.HardLoadGame()) .. ' ' .. tostring(Game.SoftLoadAutoSave()))\n"
              "  print('gold ' .. tostring(Game.GetSaveVar('Gold')))\nend\n");
    RunResult r = RunProgram(game, 2);
    EXPECT_NE(At(r, "blind 4\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "ERROR : hard save refused"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "load 0 true\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "gold 9\n"), std::string::npos) << r.log;
}

// Without a level script and without language texts the data is not the
// game's: the run says so and fails instead of showing nothing.
TEST_F(ProgramRun, NoGameDataIsAFailure) {
    fs::remove_all(game + "/Scripts");
    fs::remove_all(game + "/Language");
    RunResult r = RunProgram(game, 2);
    EXPECT_NE(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "ERROR : No game data was found"), std::string::npos) << r.log;
}

// Top-level data folders in another case are still the data root: the run
// stays in its folder, says which root it took and writes nothing above it.
TEST_F(ProgramRun, DataFoldersInAnotherCaseKeepTheDataRoot) {
    fs::rename(game + "/Scripts", game + "/SCRIPTS");
    fs::rename(game + "/Language", game + "/LANGUAGE");
    RunResult r = RunProgram(game, 2);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "INFO: data root '" + fs::canonical(game).string() + "'\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "init.main: "), std::string::npos) << r.log;
    EXPECT_FALSE(fs::exists(fs::path(game).parent_path() / "filelist.2Bpack"));
}

// A save interrupted in an earlier run left its temporary file behind; the
// next start removes it.
TEST_F(ProgramRun, LeftoverTemporaryFilesGoAtTheNextStart) {
    pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const std::string folder = home.Root() + "/data/Quellworks/DuskmireVyr/SteamCloud";
    fs::create_directories(folder);
    const std::string leftover = folder + "/Duskmire.profile.tmp." + std::to_string(long(child)) + ".0";
    std::ofstream(leftover) << std::string(1000, 'x');
    RunResult r = RunProgram(game, 2);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_FALSE(fs::exists(leftover)) << r.log;
}

TEST_F(ProgramRun, EachLevelSetsItsBoundsBeforeItsPhysicsAndItsGrid) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"init: second level Levels/Crypt running"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(At(r, "the level bounds are empty"), std::string::npos) << r.log;
    for (const char* level : {"Levels/Menu", "Levels/Crypt"}) {
        SCOPED_TRACE(level);
        const size_t load = At(r, std::string("Loading level at '") + level);
        ASSERT_NE(load, std::string::npos) << r.log;
        const size_t bounds = r.log.find("Level bounds: (", load);
        const size_t scene = r.log.find("INFO: CreatePhysicsScene: physics scene created\n", load);
        const size_t grid = r.log.find("CollisionGrid Size:(", load);
        ASSERT_NE(grid, std::string::npos) << r.log;
        EXPECT_LT(bounds, scene) << r.log;
        EXPECT_LT(scene, grid) << r.log;
        int nx = 0, ny = 0, nz = 0;
        ASSERT_EQ(std::sscanf(r.log.c_str() + grid, "CollisionGrid Size:(%d,%d,%d)", &nx, &ny, &nz), 3) << r.log;
        // both levels run 6000 along x and 2000 across z; cells are 1000 wide
        EXPECT_EQ(nx, 7);
        EXPECT_EQ(nz, 3);
        EXPECT_GE(ny, 1);
    }
}

// Each script call that writes a file, aimed where it must not write: out of
// the data with "..", at an absolute name, over a file of another kind and
// under a name too long for the file layer. Nothing outside the game's
// folders changes, no data file of the game is replaced, and a name of the
// right kind inside the data is still written.
TEST_F(ProgramRun, ScriptWritersStayInsideTheGamesFolders) {
    const std::string root = home.Root();
    fs::create_directories(root + "/outside/Scripts");
    fs::create_directories(root + "/user/evil/Scripts");
    WriteText("../outside/keep.txt", "kept\n");
    const std::string longName = [] {
        std::string n;
        for (int i = 0; i < 30; ++i)
            n += "Deeper/Folder/";
        return n;
    }();
    std::string lua = R"(
function QuickConsole.Writers()
    local cloth = init ~= nil and init.banner or nil
    if cloth == nil then
        Game.AddScheduledFunc(Game.GetTime() + 0.25, 'writers', 'QuickConsole.Writers')
        return
    end
    local abs, long = '@ROOT@/outside/', '@LONG@'
    local function each(ext, others, write)
        write('../escape' .. ext)
        write(abs .. 'absolute' .. ext)
        write(long .. 'long' .. ext)
        for _, other in ipairs(others) do write(other) end
    end
    local game = { 'Scripts/Preload.lua', 'Levels/Menu/Map/Map3D.m3d', '2D/white.alpha.tga' }
    each('.cst', game, function(n) print('Writers: cloth state ' .. n .. ' ' .. Physics.SaveClothState(cloth, n)) end)
    local t = Game.GetSingleTable()
    each('.bin', game, function(n) t.TargetFile = n t:OpenFileOut() t:WriteInteger(7) t:CloseFileOut() end)
    each('.log', game, function(n) if Game.CreateOutFile(n) then Game.OutFile('x') Game.CloseFile() end end)
    local bitmap = Game.CreateDebugBitmap('Writers', 2, 2)
    each('.tga', game, function(n) bitmap:WriteFile(n) end)
    each('.sav', { 'Duskmire.profile' }, function(n) Game.SaveGameVars(n) end)
    each('.tga', { 'Scripts/Preload.lua' }, function(n) Game.BuildFont(n, 64, 64) end)
    each('.bmp', {}, function(n) Game.ScreenShot(n) end)
    local text = { 'Scripts/Preload.lua', 'Levels/Menu/Map/Map3D.m3d', 'Language/English.txt', 'Map3D.INI' }
    each('.ps.xml', text, function(n) FX.PS_Edit_SaveToXML(n) end)
    FX.InitEffect('EFFECT_RAY', 1e9)
    Game.Set('SaveGameFile', abs .. 'profile')
    Game.HardSaveGame()
    Game.SaveConfig()
    Game.LoadLevel('../user/evil')
    Game.LoadLevel(abs .. 'level')
    Game.LoadLevel(long .. 'level')
    print('Writers: in the data ' .. Physics.SaveClothState(cloth, 'Writers.cst'))
    Game.AddScheduledFunc(Game.GetTime() + 0.5, 'endless', 'QuickConsole.Endless')
    Game.AddScheduledFunc(Game.GetTime() + 1, 'writers', 'QuickConsole.WritersDone')
end
function QuickConsole.Endless()
    Game.Set('LuaStepInstructionLimit', 2000000)
    local function f() return f() end
    f()
end
function QuickConsole.WritersDone()
    print('Writers: done in ' .. Game.GetLevelPath())
end
)";
    lua.replace(lua.find("@ROOT@"), 6, root);
    lua.replace(lua.find("@LONG@"), 6, longName);
    std::ofstream(game + "/Scripts/QuickConsole.lua", std::ios::app) << lua;
    // the game's own folders: its data, the user folders and the run's lock and log
    const std::vector<std::string> gameFolders = {"game",
                                                  "run",
                                                  "run.log",
                                                  "config/Quellworks/DuskmireVyr",
                                                  "data/Quellworks/DuskmireVyr",
                                                  "state/Quellworks/DuskmireVyr"};
    const std::vector<std::string> dataKinds = {".lua", ".m3d", ".tc",  ".ini", ".tga", ".dds", ".pxs", ".fnt",
                                                ".mst", ".bik", ".bmp", ".vsh", ".vst", ".mtl", ".txt", ".uct"};
    const auto outsideBefore = Snapshot(root, gameFolders);
    const auto dataBefore = Snapshot(game, {}, dataKinds);
    ::setenv("DUSKMIRE_CONSOLE", "/Writers", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Writers: done in "});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "Writers: done in Levels/Menu"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "Writers: in the data 1\n"), std::string::npos) << r.log;
    EXPECT_TRUE(fs::exists(game + "/Writers.cst"));
    EXPECT_EQ(At(r, "Writers: cloth state ../escape.cst 1"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "ERROR : level '../user/evil' refused; nothing is loaded\n"), std::string::npos) << r.log;
    // The endless script is the only script error: stopped at its limit, and the game went on.
    const size_t endless = At(r, "LUA ERROR");
    ASSERT_NE(endless, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("script step stopped after 2000000 instructions (LuaStepInstructionLimit)", endless),
              std::string::npos)
        << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR", endless + 1), std::string::npos) << r.log;
    EXPECT_LT(endless, At(r, "Writers: done in ")) << r.log;
    EXPECT_NE(At(r, "Effects CEffectSystem::InitEffect - count 1000000000 refused"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "PS: SaveToXML refused Language/English.txt"), std::string::npos) << r.log;
    const auto outsideAfter = Snapshot(root, gameFolders);
    for (const auto& file : outsideAfter)
        EXPECT_TRUE(outsideBefore.count(file.first) && outsideBefore.at(file.first) == file.second) << file.first;
    EXPECT_EQ(outsideAfter.size(), outsideBefore.size());
    const auto dataAfter = Snapshot(game, {}, dataKinds);
    for (const auto& file : dataBefore)
        EXPECT_TRUE(dataAfter.count(file.first) && dataAfter.at(file.first) == file.second) << file.first;
}

// Saves made again and again from the menu level, where the travel book
// is up, each run killed at a random moment: every run loads the save the
// one before last finished (or the one it was writing, when that reached
// its end), never a damaged one, and a clean run loads the last.
TEST_F(ProgramRun, KillsDuringSavesLoseNoEarlierSave) {
    const std::string root = home.Root() + "/saver";
    const std::string console =
        "local r = Game.HardLoadGame() local s = Game.SoftLoadAutoSave() "
        "local v = Game.GetSaveVar('Gold') local g = tonumber(v or 0) or 0 "
        "print('Saver: loaded ' .. tostring(r) .. ' ' .. tostring(s) .. ' gold ' .. g) "
        "for i = g + 1, g + 1000000 do Game.SetSaveVar('Gold', tostring(i)) Game.SoftSaveAutoSave() "
        "local h = Game.HardSaveGame() if h ~= 0 then print('Saver: save failed ' .. tostring(h)) break end "
        "print('Saver: saved ' .. i) end";
    // The last number a run said it saved, from its log (0 when none).
    auto lastSaved = [](const std::string& log) {
        const size_t at = log.rfind("\nSaver: saved ");
        return at == std::string::npos ? 0 : std::atoi(log.c_str() + at + 14);
    };
    auto loaded = [](const std::string& log, int* gold) {
        const size_t at = log.find("Saver: loaded 0 true gold ");
        if (at == std::string::npos)
            return false;
        *gold = std::atoi(log.c_str() + at + 26);
        return true;
    };
    const unsigned seed = std::random_device()();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    int saved = 0;
    for (int run = 0; run < 6; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        // The last run's log must not answer for this one before it starts.
        fs::remove(root + "/run.log");
        const pid_t pid = StartProgram(game, root, int(kMaxRunSeconds * kFrameRate), console);
        ASSERT_GT(pid, 0);
        bool ended = false;
        // The first run has no save to load.
        const std::string first = run == 0 ? "Saver: saved 1\n" : "Saver: loaded ";
        const bool started = AwaitLine(pid, root + "/run.log", first, &ended);
        if (started && !ended) {
            ::usleep(useconds_t(std::uniform_int_distribution<int>(0, 400)(random)) * 1000);
            ::kill(pid, SIGKILL);
        }
        int status = 0;
        if (!ended)
            ::waitpid(pid, &status, 0);
        const std::string log = ReadLog(root + "/run.log");
        ASSERT_TRUE(started) << log;
        EXPECT_EQ(log.find("Saver: save failed"), std::string::npos) << log;
        EXPECT_EQ(log.find("Checksum differs"), std::string::npos) << log;
        if (run > 0) {
            int gold = -1;
            ASSERT_TRUE(loaded(log, &gold)) << log;
            // The save that was being written when the run before was killed
            // may have reached its end; none before it is lost.
            EXPECT_GE(gold, saved) << log;
            EXPECT_LE(gold, saved + 1) << log;
            saved = std::max(saved, gold);
        }
        saved = std::max(saved, lastSaved(log));
    }
    // A clean run loads the last save.
    const pid_t pid = StartProgram(game, root, 2,
                                   "local r = Game.HardLoadGame() local s = Game.SoftLoadAutoSave() "
                                   "print('Saver: loaded ' .. tostring(r) .. ' ' .. tostring(s) .. ' gold ' .. "
                                   "tostring(Game.GetSaveVar('Gold')))");
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    const std::string log = ReadLog(root + "/run.log");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;
    int gold = -1;
    ASSERT_TRUE(loaded(log, &gold)) << log;
    EXPECT_GE(gold, saved) << log;
    EXPECT_LE(gold, saved + 1) << log;
}

}  // namespace

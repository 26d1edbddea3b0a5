// Runs of the crypt whose light maps lightmapc compiled into a copy of the data.
#include "Main/App/ProgramRun/ProgramRunFixture.h"

namespace {

using namespace programrun;

// Runs lightmapc with the arguments, its output going into log; its exit code.
int RunLightmapc(const std::string& log, std::vector<std::string> argv) {
    argv.insert(argv.begin(), LIGHTMAPC_EXE);
    const pid_t pid = StartPeer(log, argv);
    int status = 0;
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Every "<n> materials" count the material list's dumps logged, in order.
std::vector<int> MaterialCounts(const std::string& log) {
    std::vector<int> counts;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        int n = 0;
        char rest[16] = {};
        if (std::sscanf(line.c_str(), "%d %15s", &n, rest) == 2 && std::string(rest) == "materials" &&
            line == std::to_string(n) + " materials")
            counts.push_back(n);
    }
    return counts;
}

TEST_F(ProgramRun, TheCryptPlaysTheLightMapsLightmapcCompiledAndFreesThem) {
    const std::string lit = home.Root() + "/lit";
    const int tool = RunLightmapc(home.Root() + "/lightmapc.log",
                                  {"--resolution", "40", "--out", lit, game, "Levels/Crypt/Map/Map3D.m3d"});
    ASSERT_EQ(tool, 0) << ReadLog(home.Root() + "/lightmapc.log");
    ASSERT_TRUE(fs::exists(lit + "/Levels/Crypt/Map/BuildMap.mpc"));
    ASSERT_TRUE(fs::exists(lit + "/Levels/Crypt/Map/Map3D.0001.LMAP1.tga"));
    EXPECT_FALSE(fs::exists(game + "/Levels/Crypt/Map/BuildMap.mpc")) << "the source copy stays as it was";

    // Without light maps: the game's own map build, its occlusion off.
    {
        const std::string options = game + "/Levels/Crypt/Map/BuildMap.ini";
        std::string text = ReadLog(options);
        const size_t at = text.find("occlusion=1");
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, 11, "occlusion=0");
        std::ofstream(options, std::ios::trunc) << text;
    }
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel('Levels/Crypt')", 1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    // Only the last frames are kept: the crypt's first view, two seconds on
    // the frame clock.
    ::setenv("DUSKMIRE_DRAW_FROM", "1.85", 1);
    const std::string plainShot = home.Root() + "/plain.bmp", litShot = home.Root() + "/lit.bmp";
    const RunResult plain = RunProgram(game, 40, 0, plainShot);
    const RunResult played = RunProgram(lit, 40, 0, litShot);
    ::unsetenv("DUSKMIRE_DRAW_FROM");
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(plain.exitCode, 0) << plain.log;
    EXPECT_EQ(played.exitCode, 0) << played.log;
    EXPECT_EQ(played.log.find("is not a live block"), std::string::npos) << played.log;
    const size_t crypt = At(played, "Loading level at 'Levels/Crypt'...");
    ASSERT_NE(crypt, std::string::npos) << played.log;
    // the compiler's parts, not a build of the game's own
    EXPECT_NE(played.log.find("FILE LOAD: Levels/Crypt/Map/Map3D.0001.LMAP1.tga", crypt), std::string::npos)
        << played.log;
    EXPECT_NE(played.log.find("World meshes: ", crypt), std::string::npos) << played.log;
    EXPECT_EQ(played.log.find("time (ao): ", crypt), std::string::npos) << played.log;

    Shot a, b;
    ASSERT_TRUE(a.Read(plainShot));
    ASSERT_TRUE(b.Read(litShot));
    ASSERT_EQ(a.width, b.width);
    // The first view of the lower hall: the open floor between the planter and
    // the torch stand before the camera, and the foot of the far wall where it
    // meets the right-hand one.
    auto mean = [](const Shot& s, float fx, float fy) {
        const std::array<int, 3> c = s.Mean(int(fx * float(s.width)), int(fy * float(s.rows)), 4);
        return c[0] + c[1] + c[2];
    };
    const float floorX = 0.42f, floorY = 0.93f, cornerX = 0.698f, cornerY = 0.729f;
    EXPECT_GE(mean(b, floorX, floorY), mean(a, floorX, floorY) - 12) << "the open floor keeps its light";
    EXPECT_LE(mean(b, cornerX, cornerY), mean(a, cornerX, cornerY) - 12) << "the corner is occluded";

    // Crypt, menu, crypt again from the compiler's parts: each release of the
    // crypt leaves the material list as the menu's release did.
    for (const auto& entry : fs::recursive_directory_iterator(lit))
        if (entry.path().extension() == ".msh")
            stale.push_back(entry.path());
    for (const fs::path& p : stale)
        fs::remove(p);
    const std::string back = "Game.Set('InitLuaLine', [[Game.LoadLevel('Levels/Crypt')]]) Game.LoadLevel('Levels/Menu')";
    const std::string chain = "Game.Set('InitLuaLine', [==[" + back + "]==]) Game.LoadLevel('Levels/Crypt')";
    ::setenv("DUSKMIRE_CONSOLE", chain.c_str(), 1);
    const RunResult reloaded = RunProgram(lit, 240);
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(reloaded.exitCode, 0) << reloaded.log;
    EXPECT_EQ(reloaded.log.find("is not a live block"), std::string::npos) << reloaded.log;
    const size_t first = At(reloaded, "Loading level at 'Levels/Crypt'...");
    ASSERT_NE(first, std::string::npos) << reloaded.log;
    const size_t second = reloaded.log.find("Loading level at 'Levels/Crypt'...", first + 1);
    ASSERT_NE(second, std::string::npos) << reloaded.log;
    const std::vector<int> counts = MaterialCounts(reloaded.log);
    ASSERT_GE(counts.size(), 3u) << reloaded.log;
    for (size_t i = 1; i < counts.size(); ++i)
        EXPECT_EQ(counts[i], counts[0]) << "dump " << i << "\n" << reloaded.log;
}

} // namespace

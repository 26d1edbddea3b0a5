// Runs that drive the game through console lines.
#include "Main/App/ProgramRun/ProgramRunFixture.h"

namespace {

using namespace programrun;

// A console shortcut typed in the running game: the QuickConsole function
// starts two line-check workers, casts a batch of segments across the first
// sample level's map collision and prints the count of hits and the time.
TEST_F(ProgramRun, TheConsoleCastsALineBatchAcrossTheSampleLevel) {
    ::setenv("DUSKMIRE_CONSOLE", "/CastLines 5000, 2", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"CastLines: 5000 segments, "});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t at = At(r, "CastLines: 5000 segments, ");
    ASSERT_NE(at, std::string::npos) << r.log;
    int hits = -1;
    double seconds = -1;
    ASSERT_EQ(std::sscanf(r.log.c_str() + at, "CastLines: 5000 segments, %d hits, %lf s", &hits, &seconds), 2) << r.log;
    EXPECT_GE(hits, 0);
    EXPECT_GE(seconds, 0.0);
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The brightness setting typed at the console reaches the device's gamma
// ramp at the next frame's start: entry 128 of each channel at gamma 2.
TEST_F(ProgramRun, TheConsolesGammaReachesTheDevicesRamp) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.Set('VideoGammaRGB', 2)", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Gamma ramp: gamma 2.00"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "Gamma ramp: gamma 2.00, scale 1.00, middle entries 46517 46517 46517\n"), std::string::npos)
        << r.log;
    EXPECT_EQ(At(r, "Gamma ramp: gamma 1.00"), std::string::npos) << r.log; // nothing set before
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The model tools from the console on the sample level: the listing of the
// loaded scenes and models, and an info window, which a headless run writes
// to the log.
TEST_F(ProgramRun, TheConsoleListsModelsAndShowsModelInfo) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.ListModels() Game.ModelInfo(\"*\", 1)", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Dialog 153 [Escena: "});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t list = At(r, "\nEscenas:");
    ASSERT_NE(list, std::string::npos) << r.log;
    EXPECT_NE(r.log.find(" escenas (", list), std::string::npos) << r.log;
    const size_t info = At(r, "Dialog 153 [Escena: \"");
    ASSERT_NE(info, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("  -- Scene Info --\n", info), std::string::npos) << r.log;
    EXPECT_NE(r.log.find(" Nodes:\n", info), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The game's scripts reach the AI team list: a team made from the console
// counts in its meta-team, and a member the level does not have is refused.
TEST_F(ProgramRun, TheConsoleReachesTheAITeamList) {
    ::setenv("DUSKMIRE_CONSOLE",
             "print(('AITeamList: %d %d %d'):format(AITeamList.Create('Squad', 'ENEMIES'), "
             "AITeamList.GetNumMetaTeam('ENEMIES'), AITeamList.InsertMember('Squad', 'ENEMIES', 'Nobody')))",
             1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"AITeamList: "});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "AITeamList: 1 1 0"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// A console shortcut swings a sabre through the sample level's cloth banner
// once it hangs: the state saved after the blow holds the vertices the blade
// tore off. Put to sleep, the torn banner stays where it hangs, inside the
// level's box.
TEST_F(ProgramRun, TheConsoleSabreTearsTheSampleBanner) {
    ::setenv("DUSKMIRE_CONSOLE", "/Sabre", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Sabre: the torn banner sleeps at ("});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t hung = At(r, "Banner: hangs at (");
    ASSERT_NE(hung, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("), tearing 4096\n", hung), std::string::npos) << r.log;
    ASSERT_NE(r.log.find("Sabre: swung through Banner0_\n", hung), std::string::npos) << r.log;
    // a state file is the particle count and 24 bytes a particle
    const auto before = fs::file_size(game + "/BannerBefore.cst");
    const auto after = fs::file_size(game + "/BannerAfter.cst");
    EXPECT_EQ(before, 4u + 9u * 13u * 24u);
    EXPECT_GT(after, before);
    EXPECT_EQ((after - 4) % 24, 0u);
    const size_t sleeps = At(r, "Sabre: the torn banner sleeps at (");
    ASSERT_NE(sleeps, std::string::npos) << r.log;
    float x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(r.log.c_str() + sleeps, "Sabre: the torn banner sleeps at (%f, %f, %f)", &x, &y, &z), 3);
    EXPECT_NEAR(x, -300, 150) << r.log;
    EXPECT_NEAR(z, 700, 150) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The fill-rate benchmark asked for at the console: with the device objects
// made again, the frame makes the benchmark's nine targets (three formats at
// 256, 512 and 1024) and goes on running the level with the measurement on;
// the last frame, with its table, is saved.
TEST_F(ProgramRun, TheConsoleTurnsTheFillRateBenchmarkOn) {
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.Set('RT_Benchmark', 1) Game.Set('RT_BenchmarkValue', 1) Game.Set('RT_BenchmarkCount', 1) "
             "Game.Reset3D()",
             1);
    // On OpenGL, so the last frame, with the table the benchmark prints, is saved.
    const std::string shot = home.Root() + "/benchmark.bmp";
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    // The scene ends near 3 s of the frame clock; the frames before it are not drawn.
    ::setenv("DUSKMIRE_DRAW_FROM", "2.6", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"Scene: ended, view 0 shows PlayerCam\n"});
    ::unsetenv("DUSKMIRE_DRAW_FROM");
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "screenshot written: "), std::string::npos) << r.log;
    const size_t first = At(r, "End RenderFrame_Init\n");
    ASSERT_NE(first, std::string::npos) << r.log;
    EXPECT_EQ(r.log.rfind("[RT] (ARGB_32F) (1024x1024)", first), std::string::npos) << "off until asked\n" << r.log;
    const size_t again = r.log.find("\nRenderFrame_Init\n", first);
    ASSERT_NE(again, std::string::npos) << r.log;
    for (const char* target : {"[RT] (ARGB_8) (256x256)", "[RT] (ARGB_16F) (512x512)", "[RT] (ARGB_32F) (1024x1024)"})
        EXPECT_NE(r.log.find(target, again), std::string::npos) << target << "\n" << r.log;
    EXPECT_EQ(At(r, "ERROR : RTBenchmark"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// A console line that hides its work from the instruction count inside one
// call of the pattern matcher is stopped at the stock step limit with its
// line; the level plays on and the program ends as it should.
TEST_F(ProgramRun, AConsolePatternThatNeverMatchesIsStoppedAtTheStepLimit) {
    ::setenv("DUSKMIRE_CONSOLE", "string.find(string.rep('a', 20000), '.-.-.-b')", 1);
    const std::string stopped = "script step stopped after 100000000 instructions (LuaStepInstructionLimit)\n";
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {stopped, "Scene: frame 25 C\n"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t at = At(r, stopped);
    ASSERT_NE(at, std::string::npos) << r.log;
    EXPECT_EQ(r.log.rfind("LUA ERROR: [string \"string.find(", at), r.log.rfind('\n', at) + 1) << r.log;
    EXPECT_NE(r.log.find("Scene: frame 25 C\n", at), std::string::npos) << r.log;
}

}  // namespace

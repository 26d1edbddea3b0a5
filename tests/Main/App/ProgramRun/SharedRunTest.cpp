// Runs shared between tests: served only for the very same run, with its files.
#include "Main/App/ProgramRun/ProgramRunFixture.h"

namespace {

using namespace programrun;

TEST_F(ProgramRun, ASharedRunIsServedOnlyForTheSameFilesWithItsLogAndFiles) {
    if (std::getenv("PROGRAMRUN_FRESH"))
        GTEST_SKIP() << "shared runs are off";
    // A marker no earlier run had, so the first run is made here.
    std::random_device random;
    const std::string marker = std::to_string(random()) + "-" + std::to_string(::getpid());
    const std::vector<std::string> skip = {"run.log", "run"};
    // The home put back as the fixture made it, with marker in the data copy.
    auto FreshHome = [&](const std::string& text) {
        for (const fs::directory_entry& entry : fs::directory_iterator(home.Root()))
            fs::remove_all(entry.path());
        stale.clear();
        SetUp();
        std::ofstream(game + "/marker.txt") << text;
    };
    FreshHome(marker);
    const RunResult made = RunProgram(game, 30);
    ASSERT_EQ(runcache::Used().size(), 1u) << made.log;
    const std::string entry = runcache::Used()[0];
    const std::map<std::string, std::string> left = Snapshot(home.Root(), skip);

    FreshHome(marker);
    const RunResult served = RunProgram(game, 30);
    ASSERT_EQ(runcache::Used().size(), 2u);
    EXPECT_EQ(runcache::Used()[1], entry);
    EXPECT_EQ(served.exitCode, made.exitCode);
    EXPECT_EQ(served.log, made.log);
    EXPECT_EQ(ReadLog(home.Root() + "/run.log"), made.log);
    // Every file the run made or changed is there again, byte for byte.
    EXPECT_TRUE(Snapshot(home.Root(), skip) == left);

    // One changed byte of the data copy, or a changed start line, is another run.
    FreshHome(marker + "!");
    RunProgram(game, 30);
    ASSERT_EQ(runcache::Used().size(), 3u);
    EXPECT_NE(runcache::Used()[2], entry);
    FreshHome(marker);
    ::setenv("DUSKMIRE_CONSOLE", "Game.Set('R_ShowInfo', 1)", 1);
    RunProgram(game, 30);
    ::unsetenv("DUSKMIRE_CONSOLE");
    ASSERT_EQ(runcache::Used().size(), 4u);
    EXPECT_NE(runcache::Used()[3], entry);

    // Beside a process the test started (a peer, a server) the run is its own.
    FreshHome(marker);
    const pid_t peer = ::fork();
    if (peer == 0) {
        ::execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
        ::_exit(121);
    }
    ASSERT_GT(peer, 0);
    const RunResult beside = RunProgram(game, 30);
    ::kill(peer, SIGTERM);
    ::waitpid(peer, nullptr, 0);
    EXPECT_EQ(runcache::Used().size(), 4u);
    EXPECT_EQ(beside.exitCode, made.exitCode) << beside.log;
}

// Tests of one shared start line await lines of their own, yet share one
// run that goes the whole time; a home the test changed first keeps its run
// to its own lines.
TEST_F(ProgramRun, RunsOfASharedStartGoTheirWholeTimeUnlessTheHomeWasChanged) {
    if (std::getenv("PROGRAMRUN_FRESH"))
        GTEST_SKIP() << "shared runs are off";
    const std::string whole = "INFO: run limit reached after " + std::to_string(int(kMaxRunSeconds) * kFrameRate);
    const RunResult ready = RunProgram(game, 0, kMaxRunSeconds, "", {"Player: Kestrel ready (player "});
    EXPECT_EQ(ready.exitCode, 0) << ready.log;
    EXPECT_NE(At(ready, whole), std::string::npos) << ready.log;
    for (const fs::directory_entry& entry : fs::directory_iterator(home.Root()))
        fs::remove_all(entry.path());
    stale.clear();
    SetUp();
    const RunResult faded = RunProgram(game, 0, kMaxRunSeconds, "", {"Menu: faded out\n"});
    ASSERT_EQ(runcache::Used().size(), 2u);
    EXPECT_EQ(runcache::Used()[1], runcache::Used()[0]);
    EXPECT_EQ(faded.log, ready.log);

    for (const fs::directory_entry& entry : fs::directory_iterator(home.Root()))
        fs::remove_all(entry.path());
    stale.clear();
    SetUp();
    WriteText("Scripts/Unused.lua", "-- a file no run reads\n");
    const RunResult own = RunProgram(game, 0, kMaxRunSeconds, "", {"Menu: faded out\n"});
    EXPECT_EQ(own.exitCode, 0) << own.log;
    EXPECT_NE(At(own, "Menu: faded out\n"), std::string::npos) << own.log;
    EXPECT_EQ(At(own, whole), std::string::npos) << own.log;
    ASSERT_EQ(runcache::Used().size(), 3u);
    EXPECT_NE(runcache::Used()[2], runcache::Used()[0]);
}

}  // namespace

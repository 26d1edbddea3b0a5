// Runs in a window under a virtual display.
#include "Main/App/ProgramRun/ProgramRunFixture.h"

namespace {

using namespace programrun;

// A person plays in a window: under a virtual display the program opens its
// SDL window, and a W held down through the X server (as a keyboard sends it)
// reaches the game through SDL and the default bindings, so Kestrel, standing
// still in the crypt without a recording, runs forward.
TEST_F(ProgramRun, KeyPressesInTheWindowWalkKestrel) {
    VirtualDisplay display;
    ASSERT_FALSE(display.name.empty()) << "Xvfb (package xvfb) did not start";
    const std::string logPath = game + "/../window.log";
    pid_t pid = ::fork();
    if (pid == 0) {
        int fd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || ::chdir(game.c_str()) != 0)
            ::_exit(120);
        ::dup2(fd, 2);
        ::setenv("DISPLAY", display.name.c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("DUSKMIRE_HEADLESS");
        ::unsetenv("DUSKMIRE_RUN_SECONDS");
        ::unsetenv("DUSKMIRE_SCREENSHOT");
        ::setenv("DUSKMIRE_WINDOW", "1", 1);
        ::setenv("DUSKMIRE_LOG", "1", 1);
        ::setenv("DUSKMIRE_RENDER", "recording", 1);
        ::setenv("DUSKMIRE_FRAME_RATE", "60", 1);
        ::setenv("DUSKMIRE_SEED", "1", 1);
        ::setenv("DUSKMIRE_FRAMES", std::to_string(int(kMaxRunSeconds * 60)).c_str(), 1);
        ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel(\"Levels/Crypt\")", 1);
        ::execl(DUSKMIRE_EXE, DUSKMIRE_EXE, static_cast<char*>(nullptr));
        ::_exit(121);
    }
    ASSERT_GT(pid, 0);
    // Waits (wall clock, at most limit seconds) for a line in the log.
    auto waitFor = [&](const std::string& line, double limit) {
        for (double waited = 0; waited < limit; waited += 0.1) {
            if (ReadLog(logPath).find(line) != std::string::npos)
                return true;
            if (::waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = -1;
                return false;
            }
            ::usleep(100 * 1000);
        }
        return false;
    };
    const bool ready = waitFor("Player: Kestrel ready", 600);
    const std::string xdotool = "env DISPLAY='" + display.name + "' xdotool ";
    bool pressed = false, walked = false;
    if (ready) {
        // The window may still be mapping: a few tries.
        const std::string press =
            xdotool + "search --onlyvisible --name Duskmire windowfocus keydown w >>" + logPath + ".xdotool 2>&1";
        for (int tries = 0; !pressed && tries < 20; ++tries)
            pressed = std::system(press.c_str()) == 0 || (::usleep(500 * 1000), false);
        walked = pressed && waitFor("Player: control Walk 1.00 Str 0.00 HRot 0.00\n", 300);
        // A few more half-second reports while the key is held.
        ::usleep(1500 * 1000);
        std::system((xdotool + "keyup w").c_str());
    }
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
    const std::string log = ReadLog(logPath);
    ASSERT_NE(log.find("INFO: window backend: SDL2"), std::string::npos) << log;
    ASSERT_TRUE(ready) << log;
    ASSERT_TRUE(pressed) << "xdotool (package xdotool) could not press W in the window of "
                         << display.name << ": " << ReadLog(logPath + ".xdotool");
    EXPECT_TRUE(walked) << log;
    // No recording drives him: before the key he stood where he landed.
    const size_t firstControl = log.find("Player: control Walk");
    EXPECT_EQ(log.find("Player: control", log.find("Player: Kestrel ready")), firstControl);
    std::set<std::string> places;
    ASSERT_NE(firstControl, std::string::npos);
    for (size_t at = log.rfind("Player: Kestrel at ", firstControl); at != std::string::npos;
         at = log.find("Player: Kestrel at ", at + 1))
        places.insert(log.substr(at, log.find(')', at) - at));
    EXPECT_GE(places.size(), 2u) << log;
}

}  // namespace

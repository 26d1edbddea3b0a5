// Runs of two programs that serve and join over the loopback.
#include "Main/App/ProgramRun/ProgramRunFixture.h"

namespace {

using namespace programrun;

// The peers talk in real time while their frames go by on the frame clock:
// they run at 60 frames a second, so a client's frames last long enough on
// a loaded machine to join, chat and leave.
constexpr int kNetFrameRate = kFineFrameRate;
// A server's frames go by much faster than its clients start, join and
// talk: it runs until the test has heard them go and ends it by the close
// signal, long before these frames.
constexpr int kServerFrames = 10 * int(kMaxRunSeconds) * kNetFrameRate;

// Ends the test's server once its clients are heard gone, or however the
// test ends, an assertion included.
struct ServerEnd {
    pid_t pid;
    bool* ended;
    void Stop() {
        if (pid > 0 && !*ended) {
            int status = 0;
            ::kill(pid, SIGTERM);
            ::waitpid(pid, &status, 0);
            *ended = true;
        }
    }
    ~ServerEnd() { Stop(); }
};

TEST_F(ProgramRun, TwoProgramsServeAndJoinTheCryptOnOneMachine) {
    const FrameRateOf rate(kNetFrameRate);
    SKIP_WITHOUT_LOCALHOST(); // the server names itself by it
    const int port = FreeUdpPort();
    ASSERT_GT(port, 0);
    const std::string serverRoot = home.Root() + "/server", clientRoot = home.Root() + "/client";
    const std::string clientGame = clientRoot + "/game";
    fs::create_directories(clientRoot);
    fs::copy(game, clientGame, fs::copy_options::recursive);

    const std::string binded = "port " + std::to_string(port) + " binded!\n";
    const pid_t server = StartProgram(game, serverRoot, kServerFrames,
                                      "Net.InitServer(\"Levels/Crypt\", 2, " + std::to_string(port) + ")");
    bool serverEnded = false;
    ServerEnd end{server, &serverEnded};
    ASSERT_TRUE(AwaitLine(server, serverRoot + "/run.log", binded, &serverEnded)) << ReadLog(serverRoot + "/run.log");

    // The client's run is long enough to join and be named; it then ends.
    const pid_t client = StartProgram(clientGame, clientRoot, 20 * kNetFrameRate,
                                      "Net.InitClient(\"127.0.0.1\", " + std::to_string(port) + ")");
    int status = 0;
    ASSERT_EQ(::waitpid(client, &status, 0), client);
    const std::string clientLog = ReadLog(clientRoot + "/run.log");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << clientLog;

    const bool gone = AwaitLine(server, serverRoot + "/run.log", "Client net0 disconected!\n", &serverEnded);
    end.Stop();
    const std::string serverLog = ReadLog(serverRoot + "/run.log");
    EXPECT_TRUE(gone) << serverLog;
    EXPECT_NE(serverLog.find("Starting server at  'localhost' (127.0.0.1)...\n"), std::string::npos) << serverLog;
    EXPECT_NE(serverLog.find("Net: serving Levels/Crypt at 127.0.0.1:" + std::to_string(port) + "\n"),
              std::string::npos)
        << serverLog;
    const size_t joined = serverLog.find("Net: net0 joined (no name)\n");
    EXPECT_NE(joined, std::string::npos) << serverLog;
    EXPECT_NE(serverLog.find("Net: chat from 0: hello from net0\n"), std::string::npos) << serverLog;
    EXPECT_GT(serverLog.find("Client net0 disconected!\n"), joined);
    EXPECT_NE(clientLog.find("Net: joined 127.0.0.1:" + std::to_string(port) + " in Levels/Crypt\n"), std::string::npos)
        << clientLog;
    EXPECT_NE(clientLog.find("Net: my entity is net0\n"), std::string::npos) << clientLog;
    EXPECT_EQ(serverLog.find("LUA ERROR"), std::string::npos) << serverLog;
    EXPECT_EQ(clientLog.find("LUA ERROR"), std::string::npos) << clientLog;
}

// A run started to join a server that cannot be named ends at once with a
// failure exit and says why, instead of running on alone.
TEST_F(ProgramRun, AJoinThatCannotStartEndsTheRunWithAFailure) {
    ::setenv("DUSKMIRE_CONSOLE", "Net.InitClient(\"300.1.1.1\", 28086)", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds);
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 1) << r.log;
    for (const char* line : {"ERROR : Net: '300.1.1.1' is no host: not a dotted address (four numbers 0-255)\n",
                             "ERROR : Net: cannot join '300.1.1.1' on port 28086\n",
                             "ERROR : the start line 'Net.InitClient(\"300.1.1.1\", 28086)' could not start its "
                             "network game; quitting\n"})
        EXPECT_NE(At(r, line), std::string::npos) << line << r.log;
}

// Two clients in the crypt at once, each chatting twice: the server's script
// callbacks stay set, so it hears every join, chat and exit of both, each
// client's in order.
TEST_F(ProgramRun, TwoClientsAreHeardByTheServerScriptEveryTime) {
    const FrameRateOf rate(kNetFrameRate);
    const int port = FreeUdpPort();
    ASSERT_GT(port, 0);
    const std::string serverRoot = home.Root() + "/server";
    // Each client greets twice when it learns its entity.
    const std::string twoChats = "\nfunction init.NetPlayer(name)\n"
                                 "    print(\"Net: my entity is \" .. name)\n"
                                 "    Net.SendChatString(-1, \"hello from \" .. name)\n"
                                 "    Net.SendChatString(-1, \"bye from \" .. name)\n"
                                 "end\n";
    std::string clientRoots[2], clientGames[2];
    for (int i = 0; i < 2; ++i) {
        clientRoots[i] = home.Root() + "/client" + std::to_string(i);
        clientGames[i] = clientRoots[i] + "/game";
        fs::create_directories(clientRoots[i]);
        fs::copy(game, clientGames[i], fs::copy_options::recursive);
        std::ofstream(clientGames[i] + "/Scripts/init.lua", std::ios::app) << twoChats;
    }

    const std::string serverLogPath = serverRoot + "/run.log";
    const pid_t server = StartProgram(game, serverRoot, kServerFrames,
                                      "Net.InitServer(\"Levels/Crypt\", 2, " + std::to_string(port) + ")");
    bool serverEnded = false;
    ServerEnd end{server, &serverEnded};
    ASSERT_TRUE(AwaitLine(server, serverLogPath, "port " + std::to_string(port) + " binded!\n", &serverEnded))
        << ReadLog(serverLogPath);

    // The second client joins while the first is still in.
    const std::string join = "Net.InitClient(\"127.0.0.1\", " + std::to_string(port) + ")";
    pid_t clients[2];
    clients[0] = StartProgram(clientGames[0], clientRoots[0], 20 * kNetFrameRate, join);
    ASSERT_TRUE(AwaitLine(server, serverLogPath, "Net: net0 joined", &serverEnded)) << ReadLog(serverLogPath);
    clients[1] = StartProgram(clientGames[1], clientRoots[1], 20 * kNetFrameRate, join);
    for (int i = 0; i < 2; ++i) {
        int status = 0;
        ASSERT_EQ(::waitpid(clients[i], &status, 0), clients[i]);
        const std::string clientLog = ReadLog(clientRoots[i] + "/run.log");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << clientLog;
        EXPECT_EQ(clientLog.find("LUA ERROR"), std::string::npos) << clientLog;
    }
    bool gone = true;
    for (const char* name : {"net0", "net1"})
        gone = AwaitLine(server, serverLogPath, std::string("Client ") + name + " disconected!\n", &serverEnded) &&
               gone;
    end.Stop();
    const std::string serverLog = ReadLog(serverLogPath);
    EXPECT_TRUE(gone) << serverLog;
    for (int i = 0; i < 2; ++i) {
        const std::string name = "net" + std::to_string(i), index = std::to_string(i);
        size_t at = 0;
        for (const std::string& line : {"Net: " + name + " joined (no name)\n", "Net: chat from " + index +
                                                                                     ": hello from " + name + "\n",
                                         "Net: chat from " + index + ": bye from " + name + "\n",
                                         "Net: " + name + " left\n"}) {
            const size_t found = serverLog.find(line, at);
            EXPECT_NE(found, std::string::npos) << line << serverLog;
            EXPECT_EQ(serverLog.find(line, found + 1), std::string::npos) << line << serverLog; // heard once
            if (found != std::string::npos)
                at = found + 1;
        }
    }
    EXPECT_EQ(serverLog.find("LUA ERROR"), std::string::npos) << serverLog;
}

}  // namespace

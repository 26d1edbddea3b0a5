// Runs of two programs that serve and join over the loopback.
#include "Main/App/ProgramRun/ProgramRunFixture.h"

namespace {

using namespace programrun;

// The peers talk in real time while their frames go by on the frame clock,
// much faster than they start, join and talk: each runs until the test has
// heard what it awaits of it and ends it by the close signal (the way its
// window closes), long before these frames. So a peer's run lasts as long
// as the talk does, on a fast machine and on a loaded one.
constexpr int kNetFrameRate = kFineFrameRate;
constexpr int kPeerFrames = 10 * int(kMaxRunSeconds) * kNetFrameRate;

// Ends a peer the test started once it has been heard, or however the test
// ends, an assertion included; true when it closed as a player's does.
struct PeerEnd {
    pid_t pid;
    bool ended = false;
    bool Stop() {
        if (pid > 0 && !ended) {
            int status = 0;
            ::kill(pid, SIGTERM);
            ::waitpid(pid, &status, 0);
            ended = true;
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        return false; // it had ended by itself, before the test was done with it
    }
    ~PeerEnd() { Stop(); }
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
    PeerEnd server{StartProgram(game, serverRoot, kPeerFrames,
                                "Net.InitServer(\"Levels/Crypt\", 2, " + std::to_string(port) + ")")};
    ASSERT_TRUE(AwaitLine(server.pid, serverRoot + "/run.log", binded, &server.ended))
        << ReadLog(serverRoot + "/run.log");

    // The client runs until the server has heard its chat, and then closes.
    PeerEnd client{StartProgram(clientGame, clientRoot, kPeerFrames,
                                "Net.InitClient(\"127.0.0.1\", " + std::to_string(port) + ")")};
    const bool heard =
        AwaitLine(server.pid, serverRoot + "/run.log", "Net: chat from 0: hello from net0\n", &server.ended);
    const bool closed = client.Stop();
    const std::string clientLog = ReadLog(clientRoot + "/run.log");
    EXPECT_TRUE(heard) << ReadLog(serverRoot + "/run.log");
    EXPECT_TRUE(closed) << clientLog;

    const bool gone = AwaitLine(server.pid, serverRoot + "/run.log", "Client net0 disconected!\n", &server.ended);
    server.Stop();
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
    PeerEnd server{StartProgram(game, serverRoot, kPeerFrames,
                                "Net.InitServer(\"Levels/Crypt\", 2, " + std::to_string(port) + ")")};
    ASSERT_TRUE(AwaitLine(server.pid, serverLogPath, "port " + std::to_string(port) + " binded!\n", &server.ended))
        << ReadLog(serverLogPath);

    // The second client joins while the first is still in; each stays until
    // the server has heard both its chats.
    const std::string join = "Net.InitClient(\"127.0.0.1\", " + std::to_string(port) + ")";
    PeerEnd clients[2] = {{StartProgram(clientGames[0], clientRoots[0], kPeerFrames, join)}, {-1}};
    ASSERT_TRUE(AwaitLine(server.pid, serverLogPath, "Net: net0 joined", &server.ended)) << ReadLog(serverLogPath);
    clients[1].pid = StartProgram(clientGames[1], clientRoots[1], kPeerFrames, join);
    ASSERT_TRUE(AwaitLine(server.pid, serverLogPath, "Net: net1 joined", &server.ended)) << ReadLog(serverLogPath);
    bool gone = true;
    for (int i = 0; i < 2; ++i) {
        const std::string name = "net" + std::to_string(i);
        const bool heard = AwaitLine(server.pid, serverLogPath,
                                     "Net: chat from " + std::to_string(i) + ": bye from " + name + "\n", &server.ended);
        const bool closed = clients[i].Stop();
        const std::string clientLog = ReadLog(clientRoots[i] + "/run.log");
        EXPECT_TRUE(heard) << clientLog;
        EXPECT_TRUE(closed) << clientLog;
        EXPECT_EQ(clientLog.find("LUA ERROR"), std::string::npos) << clientLog;
        gone = AwaitLine(server.pid, serverLogPath, "Client " + name + " disconected!\n", &server.ended) && gone;
    }
    server.Stop();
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

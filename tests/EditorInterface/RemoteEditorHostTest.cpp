// The remote editor host against a peer made here: questions and answers,
// time-outs, the peer's lines, and bad lines.
#include "EditorInterface/EditorEngineCalls.h"
#include "EditorInterface/EditorHelperManager.h"
#include "EditorInterface/EditorServices.h"
#include "../LuaInterface/Libs/LibTestMachine.h"
#include "EditorInterface/EditorInterface.h"
#include "EditorInterface/Host/PropertiesPanel.h"
#include "EditorInterface/Host/RemoteEditorHost.h"
#include "EditorInterface/PropertiesDialog.h"
#include "LuaInterface/Libs/EditorLib.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Text that Sink has received during the running test, whatever its debug channel; SetUp empties
// it.
std::string g_log;
void Sink(DebugChannel, const char* text, void*) {
    g_log += text;
}

// Host and peer share one thread, so an answer has to be written before the question is asked. A
// question with no answer waiting runs into the time-out.
class RemoteEditorHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/duskmire-edremote-XXXXXX";
        // mkdtemp writes the folder's final name over the X's, so the pattern has to be a writable
        // array.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        path = folder + "/ed.sock";
        timeout = static_cast<cIGvar*>(FindGvar("EditorHostTimeout"));
        ASSERT_NE(timeout, nullptr);
        // A short limit keeps the tests that wait for time-outs quick. The setting is global and
        // outlives the fixture, so TearDown sets it to 2000.
        timeout->SetValue(100);
        g_log.clear();
        SetDebugSink(Sink, nullptr);
        ASSERT_TRUE(host.Open(path));
        peer = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr;
        std::memset(&addr, 0, sizeof(addr));
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
        ASSERT_EQ(::connect(peer, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        ASSERT_TRUE(host.WaitForPeer(1000));
    }
    void TearDown() override {
        SetDebugSink(nullptr, nullptr);
        timeout->SetValue(2000);
        if (peer >= 0)
            ::close(peer);
        // rmdir removes an empty folder and nothing else, so the host closes first.
        host.Close();
        ::rmdir(folder.c_str());
    }
    void PeerSends(const std::string& text) { ASSERT_EQ(::send(peer, text.data(), text.size(), 0), ssize_t(text.size())); }
    // What the game sent, as far as it has arrived.
    std::string PeerReads() {
        std::string text;
        pollfd p = {peer, POLLIN, 0};
        char buffer[4096];
        // Gathers pieces until 50 ms pass with nothing new, so a comparison with the result also
        // shows that nothing more arrived within that wait.
        while (::poll(&p, 1, 50) > 0) {
            const ssize_t n = ::recv(peer, buffer, sizeof(buffer), 0);
            if (n <= 0)
                break;
            text.append(buffer, size_t(n));
        }
        return text;
    }

    std::string folder, path;
    cIGvar* timeout = nullptr;
    CRemoteEditorHost host;
    int peer = -1;
};

TEST_F(RemoteEditorHostTest, QuestionsAreAnsweredAndNoticesAreSent) {
    // Each answer comes once its question was asked (here: written ahead).
    PeerSends("ret\t1\t4\n");
    // The host numbers its calls from 1, and the second field of a "ret" line names the call it
    // answers.
    EXPECT_EQ(host.GetGeometry("GetTabSize"), 4) << g_log;
    PeerSends("ret\t2\t17\n");
    EXPECT_EQ(host.AddMenu("Level", "Level\tMenu", 0), 17);
    host.SetTabSize(3);
    // The tab inside the second argument travels as a backslash and a t, since a bare tab parts
    // the fields. SetTabSize takes number 3 although it waits for no answer.
    EXPECT_EQ(PeerReads(), "call\t1\tGetTabSize\ncall\t2\tAddMenu\tLevel\tLevel\\tMenu\t0\ncall\t3\tSetTabSize\t3\n");
}

TEST_F(RemoteEditorHostTest, TimeOutsGiveTheEmptyAnswerAndThreeInARowDropThePeer) {
    EXPECT_EQ(host.GetGeometry("GetTabSize"), 0);
    EXPECT_NE(g_log.find("editor host: no answer to 'GetTabSize' within 100 ms\n"), std::string::npos) << g_log;
    // The empty answer depends on the question: 0 for a size or a new menu, -1 here. After two
    // time-outs the peer is still held; the AddMenu below makes the third.
    EXPECT_EQ(host.GetSelectedMapWarning(), -1);
    EXPECT_TRUE(host.HasPeer());
    EXPECT_EQ(host.AddMenu("a", "b", 1), 0);
    EXPECT_FALSE(host.HasPeer());
    EXPECT_NE(g_log.find("editor host: peer dropped after 3 time-outs in a row\n"), std::string::npos) << g_log;
}

TEST_F(RemoteEditorHostTest, ALateAnswerIsNotTakenForTheNextQuestion) {
    EXPECT_EQ(host.GetGeometry("GetTabSize"), 0); // call 1 times out
    // Both lines are waiting when call 2 is asked: the 9 for call 1 is passed over and the 5 is
    // returned.
    PeerSends("ret\t1\t9\nret\t2\t5\n");
    EXPECT_EQ(host.GetGeometry("GetConsoleSize"), 5);
}

TEST_F(RemoteEditorHostTest, ThePeersLinesAndBadLines) {
    // A flag without a value counts as set, as selectKey shows. The engine line carries the number
    // 4 and is the one line answered over the channel; the lines that are dropped show up in the
    // log instead.
    PeerSends("flag\tlookAtKey\t1\nflag\tselectKey\nflag\tnoSuchFlag\t1\n"
              "notify\t12\tClicked\tleft\nengine\t4\tNewCallback\tX\nbad\\q\nhello\tworld\n");
    host.Poll();
    EXPECT_TRUE(host.Requests().lookAtKey);
    EXPECT_TRUE(host.Requests().selectKey);
    ASSERT_EQ(host.Notices().size(), 1u);
    EXPECT_EQ(host.Notices().front().control, 12);
    EXPECT_EQ(host.Notices().front().event, "Clicked");
    EXPECT_EQ(host.Notices().front().args, std::vector<std::string>{"left"});
    EXPECT_EQ(PeerReads(), "fail\t4\tunknown operation\n");
    EXPECT_NE(g_log.find("editor host: unknown flag 'noSuchFlag' dropped\n"), std::string::npos) << g_log;
    EXPECT_NE(g_log.find("editor host: malformed line dropped: 'bad\\q'\n"), std::string::npos) << g_log;
    EXPECT_NE(g_log.find("editor host: unknown line dropped: 'hello'\n"), std::string::npos) << g_log;
    // An overlong line is dropped and the channel goes on.
    PeerSends(std::string(70 * 1024, 'x') + "\nflag\tshowTree\n");
    // The 71680 characters may take several polls to read, so polling goes on until the flag
    // behind them shows, at most 20 times.
    for (int i = 0; i < 20 && !host.Requests().showTree; ++i)
        host.Poll();
    EXPECT_TRUE(host.Requests().showTree);
    EXPECT_NE(g_log.find("overlong line(s) dropped"), std::string::npos) << g_log;
}

// A flood of bad lines gives a few complaints and a count of the rest,
// never one log line per bad line.
TEST_F(RemoteEditorHostTest, AFloodOfBadLinesIsLoggedAsACount) {
    const int total = 200000;
    const std::string chunk(10000, '\n');
    for (int sent = 0; sent < total; sent += int(chunk.size())) {
        // Sends 20 chunks of 10000 empty lines, each an unknown line. Polling after each chunk
        // drains the socket, because a send into a full buffer would block the very thread that
        // has to empty it.
        PeerSends(chunk);
        host.Poll();
    }
    // A stream keeps its order, so once this flag is seen the 200000 lines before it have been
    // handled.
    PeerSends("flag\tshowTree\n");
    for (int i = 0; i < 50 && !host.Requests().showTree; ++i)
        host.Poll();
    ASSERT_TRUE(host.Requests().showTree) << "the channel goes on";
    // Writes out the count still held back, without which the sum below could fall short.
    host.FlushComplaints();
    long long logged = 0, counted = 0;
    size_t at = 0;
    // A complaint written out counts as 1, a summary line as its number n. 33 is the length of the
    // compared text, and 13 is that of the prefix, which moves the search past the match.
    while ((at = g_log.find("editor host: ", at)) != std::string::npos) {
        long long n = 0;
        if (g_log.compare(at, 33, "editor host: unknown line dropped") == 0)
            ++logged;
        else if (std::sscanf(g_log.c_str() + at, "editor host: %lld more complaints", &n) == 1)
            counted += n;
        at += 13;
    }
    EXPECT_EQ(logged + counted, total);
    EXPECT_LT(logged, 1000) << "at most " << CRemoteEditorHost::kComplaintsPerInterval << " a second";
    EXPECT_GT(counted, 0);
}

// Engine lines wait for the frame's poll, then run in order; a question
// asked meanwhile does not run them.
TEST_F(RemoteEditorHostTest, EngineCallsRunAtThePollAndAreAnswered) {
    InstallEditorEngineCalls();
    SetEditorHost(&host);
    CEditorHelperManager::DeleteInstance();
    CEditorClipBoard::GetInstance()->ResetClipBoard();
    CEditorHelper* lamp = CEditorHelperManager::GetInstance()->CreateHelper("Lamp", "Torch");
    PeerSends("engine\t1\tSelectHelper\tLamp\nengine\t2\tMoveHelper\tLamp\t1\t2\t3.5\nret\t1\t4\n");
    // While it waits for "ret 1" the host reads past both engine lines, which stand before it, and
    // keeps them for the poll.
    EXPECT_EQ(host.GetGeometry("GetTabSize"), 4);
    EXPECT_EQ(lamp->Pos()[0], 0.0f); // not yet
    EXPECT_EQ(PeerReads(), "call\t1\tGetTabSize\n");
    host.Poll();
    // Each side numbers its own calls: "call 2" is the host's, while "ret 1" and "ret 2" answer
    // the peer's. ClearProperties goes out while SelectHelper runs, so it precedes that reply.
    EXPECT_EQ(PeerReads(), "call\t2\tClearProperties\nret\t1\t1\nret\t2\tLamp\t1\t2\t3.5\n");
    PeerSends("engine\t3\tUndo\nengine\t4\tMoveHelper\tLamp\tx\t0\t0\nengine\t5\tSelectHelper\tNone\n"
              "engine\t6\tRedo\textra\nengine\t7\tNoSuchCall\tX\n");
    host.Poll();
    // A failed call gets its own "fail" line and the calls after it still run. Undo takes the lamp
    // from (1, 2, 3.5) back to (0, 0, 0).
    EXPECT_EQ(PeerReads(), "call\t3\tUpdateProperties\tLamp\nret\t3\t0\tLamp\t0\t0\t0\n"
                           "fail\t4\tbad arguments\nfail\t5\tno helper None\nfail\t6\tbad arguments\n"
                           "fail\t7\tunknown operation\n");
    EXPECT_NE(g_log.find("Editor: host undo, Lamp at (0, 0, 0)\n"), std::string::npos) << g_log;
    EXPECT_NE(g_log.find("editor host: engine call 'SelectHelper' failed: no helper None\n"), std::string::npos);
    SetEditorEngineCalls(nullptr);
    // The host is a member of the fixture, so the global pointer to it must be cleared before the
    // fixture goes.
    SetEditorHost(nullptr);
    CEditorHelperManager::DeleteInstance();
}

// A dialog over the channel: its rows go out as panel calls on the handle
// the peer gave, and the peer's change notice runs the script's on-change.
TEST_F(RemoteEditorHostTest, ThePeersChangeNoticeRunsTheRowsOnChangeFunction) {
    LuaInstallEditorLibrary();
    ReleaseEditorInterface();
    LibTestMachine m;
    m.Start();
    SetDebugSink(Sink, nullptr);
    SetEditorHost(&host);
    // Creating the panel is the script's one question, so one answer is enough; 9 becomes the
    // handle that the later panel calls carry.
    PeerSends("ret\t1\t9\n");
    ASSERT_EQ(m.Run("Lib = {} function Lib.Changed(c) changed = c.Name end "
                    "d = Editor.CreatePropertiesDialog('Torch', 1, 2) "
                    "name = d:CreateEditTextProperty('Name', 'Torch01') name.OnChange = 'Lib.Changed'"),
              "");
    EXPECT_EQ(PeerReads(), "call\t1\tCreatePropertiesPanel\tTorch\ncall\t2\tPanelSetLocation\t9\t1\t2\n"
                           "call\t3\tPanelAddEditText\t9\tName\tTorch01\n");
    PeerSends("notify\t9\tchange\tName\nnotify\t12\tClicked\n");
    host.Poll();
    EXPECT_EQ(m.Eval("changed"), "Name");
    // The other control's notice stays queued for the editor's tools.
    ASSERT_EQ(host.Notices().size(), 1u);
    EXPECT_EQ(host.Notices().front().control, 12);
    // Once the dialog is gone, a late notice for its panel reaches nothing.
    ReleaseEditorInterface();
    EXPECT_NE(PeerReads().find("PanelDestroy\t9"), std::string::npos);
    // Clearing the variable makes a late callback visible, since it would set "Name" again.
    ASSERT_EQ(m.Run("changed = nil"), "");
    PeerSends("notify\t9\tchange\tName\n");
    host.Poll();
    EXPECT_EQ(m.Eval("changed"), "nil");
    SetEditorHost(nullptr);
    m.Stop();
    SetDebugSink(Sink, nullptr);
    ClearDialogCallbacks();
}

TEST(RemoteEditorHostStart, OffUnlessToolModeAndTheSettingAskForIt) {
    EXPECT_FALSE(StartRemoteEditorHost(true)); // no socket named
    cSGvar* socket = static_cast<cSGvar*>(FindGvar("EditorHostSocket"));
    ASSERT_NE(socket, nullptr);
    socket->SetValue("/tmp/duskmire-never-made.sock");
    // A path is set by now, so tool mode alone decides this case.
    EXPECT_FALSE(StartRemoteEditorHost(false)); // not in tool mode
    EXPECT_EQ(GetEditorHost(), nullptr);
    socket->SetValue("");
}

} // namespace

// Runs in tool mode, talking to our editor host peer.
#include "Main/App/ProgramRun/ProgramRunFixture.h"

namespace {

using namespace programrun;

TEST_F(ProgramRun, ThePlainRunsEditorInterfaceAnswersTheLevelStart) {
    RunResult r = RunProgram(game, 120);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "Editor: interface Game BaseType: EditorInterface\n",
        "Editor: GetMaxSectors 128\n",
        "Editor: sector entry 5 = 12\n",
        "Editor: callback made true, second of that name refused true\n",
        "Editor: callback comment 'Runs when the level starts'\n",
        "Editor: popup menu holds 3 items\n",
        "MapCallbacks: OnLevelStarted Levels/Menu\n",
    };
    size_t at = 0;
    for (const char* line : inOrder) {
        at = r.log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << r.log;
    }
    // The menu's torches: the first selected and placed, which the undo history tells the editor's scripts.
    const size_t undo = r.log.find("EditorIni: undo 1\n", at);
    ASSERT_NE(undo, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Editor: 3 helpers, selected Torch01, OldPos (0, 0, 0)\n", undo), std::string::npos) << r.log;
    // The torches' dialog without a host: its rows kept, its values empty; the painter's preset read back.
    const char* const dialog[] = {
        "Editor: dialog Torch rows Name true, Lit true, Actions true, button Close false\n",
        "Editor: dialog Torch values Name '', Lit false, Name as INT 0\n",
        "Editor: dialog Torch cut to Name true, Lit false, Actions false\n",
        "Editor: grass preset bmp/mtl/Grass.mtl#Meadow\n",
        "Editor: printable \"the \\\"Torch\\\" lit\"\n",
        "Editor: CameraRig scene frames 0 to 50\n",
    };
    at = undo;
    for (const char* line : dialog) {
        at = r.log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << r.log;
    }
    // The editor view's keys have their defaults.
    EXPECT_NE(r.log.find("EditorConfig: 25 default editor keys bound, T is Translate\n"), std::string::npos) << r.log;
    // Not in tool mode: no host, no tool-mode menu.
    EXPECT_EQ(r.log.find("editor host:"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("Editor: GetTabSize"), std::string::npos) << r.log;
}

TEST_F(ProgramRun, ToolModeTalksToOurEditorHostPeer) {
    // The peer waits for the socket, which comes with the level the start
    // line reloads in tool mode.
    const std::string peerLog = home.Root() + "/peer.log";
    const std::string peerScript = std::string(DUSKMIRE_SAMPLE_DATA) + "/../scripts/editor_host_peer.py";
    pid_t peer = ::fork();
    if (peer == 0) {
        int fd = ::open(peerLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            ::_exit(120);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execlp("python3", "python3", peerScript.c_str(), "duskmire-editor", "--answer", "GetTabSize=4", "--seconds",
                 "600", "--wait-socket", "600", static_cast<char*>(nullptr));
        ::_exit(121);
    }
    ASSERT_GT(peer, 0);
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.Set('ToolMode', 1) Game.Set('EditorHostSocket', 'duskmire-editor') "
             "Game.LoadLevel(Game.GetLevelPath())",
             1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Editor: GetTabSize 4\n"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    ::kill(peer, SIGTERM);
    ::waitpid(peer, nullptr, 0);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t listening = At(r, "editor host: listening on '" + home.Root() + "/run/duskmire-editor'\n");
    ASSERT_NE(listening, std::string::npos) << r.log;
    const size_t connected = r.log.find("editor host: peer connected", listening);
    ASSERT_NE(connected, std::string::npos) << r.log;
    const size_t menu = r.log.find("Editor: tool mode menu true, item true\n", connected);
    ASSERT_NE(menu, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Editor: GetTabSize 4\n", menu), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("no answer to"), std::string::npos) << r.log;
    const std::string peerText = ReadLog(peerLog);
    const size_t added = peerText.find("call AddMenu Level LevelMenu 0\n");
    ASSERT_NE(added, std::string::npos) << peerText;
    const size_t item = peerText.find("call AddSubMenuItem Level Reload level 1\n", added);
    ASSERT_NE(item, std::string::npos) << peerText;
    EXPECT_NE(peerText.find("call GetTabSize\n", item), std::string::npos) << peerText;
    // The animation tester's panel hears the action filters change and the actions reload.
    const size_t filters = peerText.find("call TesterDataChanged\n");
    ASSERT_NE(filters, std::string::npos) << peerText;
    const size_t cleared = peerText.find("call ClearTesterEvents\n", filters);
    ASSERT_NE(cleared, std::string::npos) << peerText;
    EXPECT_NE(peerText.find("call IsTesterAutoRefresh\n", cleared), std::string::npos) << peerText;
}

// In tool mode the torches' dialog is a panel of the peer: the values read
// back are the peer's, and the peer's change and show notices run the
// script's functions.
TEST_F(ProgramRun, TheTorchDialogIsAPanelOfTheEditorPeer) {
    const std::string peerLog = home.Root() + "/peer.log";
    const std::string peerScript = std::string(DUSKMIRE_SAMPLE_DATA) + "/../scripts/editor_host_peer.py";
    pid_t peer = ::fork();
    if (peer == 0) {
        int fd = ::open(peerLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            ::_exit(120);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execlp("python3", "python3", peerScript.c_str(), "duskmire-editor", "--seconds", "600", "--wait-socket", "600",
                 "--send-after", "PanelDeleteControlsFrom", "--send", "notify\\t{panel}\\tshow", "--send",
                 "notify\\t{panel}\\tchange\\tName", static_cast<char*>(nullptr));
        ::_exit(121);
    }
    ASSERT_GT(peer, 0);
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.Set('ToolMode', 1) Game.Set('EditorHostSocket', 'duskmire-editor') "
             "Game.LoadLevel(Game.GetLevelPath())",
             1);
    const std::string last = "Editor: dialog Torch name changed to 'Torch02'\n";
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {last});
    ::unsetenv("DUSKMIRE_CONSOLE");
    ::kill(peer, SIGTERM);
    ::waitpid(peer, nullptr, 0);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t connected = r.log.find("editor host: peer connected");
    ASSERT_NE(connected, std::string::npos) << r.log;
    const char* const inOrder[] = {
        "Editor: dialog Torch rows Name true, Lit true, Actions true, button Close false\n",
        "Editor: dialog Torch values Name 'Torch02', Lit true, Name as INT 0\n",
        "Editor: dialog Torch cut to Name true, Lit false, Actions false\n",
        "Editor: dialog Torch shown\n",
        last.c_str(),
    };
    size_t at = connected;
    for (const char* line : inOrder) {
        at = r.log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << r.log;
    }
    EXPECT_EQ(r.log.find("no answer to"), std::string::npos) << r.log;
    const std::string peerText = ReadLog(peerLog);
    const char* const calls[] = {"call CreatePropertiesPanel Torch\n", "call PanelAddEditText ",
                                 "call PanelAddCheckBox ", "call PanelAddButtonContainer ",
                                 "call PanelAddContainerButton ", "call PanelAddButton ",
                                 "call PanelSetStringValue ", "call PanelGetStringValue ",
                                 "call PanelDeleteControlsFrom "};
    size_t seen = 0;
    for (const char* line : calls) {
        seen = peerText.find(line, seen);
        ASSERT_NE(seen, std::string::npos) << line << peerText;
    }
}

// The peer selects the menu's second torch, moves it as a gizmo drag would
// and undoes the move; the game answers each engine line.
TEST_F(ProgramRun, TheEditorPeerSelectsMovesAndUndoesAHelper) {
    const std::string peerLog = home.Root() + "/peer.log";
    const std::string peerScript = std::string(DUSKMIRE_SAMPLE_DATA) + "/../scripts/editor_host_peer.py";
    pid_t peer = ::fork();
    if (peer == 0) {
        int fd = ::open(peerLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            ::_exit(120);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execlp("python3", "python3", peerScript.c_str(), "duskmire-editor", "--seconds", "600", "--wait-socket", "600",
                 "--send-after", "GetTabSize", "--send", "engine\\t1\\tSelectHelper\\tTorch02", "--send",
                 "engine\\t2\\tMoveHelper\\tTorch02\\t10\\t0\\t-5", "--send", "engine\\t3\\tUndo", "--send",
                 "engine\\t4\\tSelectHelper\\tNoSuchTorch", static_cast<char*>(nullptr));
        ::_exit(121);
    }
    ASSERT_GT(peer, 0);
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.Set('ToolMode', 1) Game.Set('EditorHostSocket', 'duskmire-editor') "
             "Game.LoadLevel(Game.GetLevelPath())",
             1);
    const std::string last = "editor host: engine call 'SelectHelper' failed: no helper NoSuchTorch\n";
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {last});
    ::unsetenv("DUSKMIRE_CONSOLE");
    ::kill(peer, SIGTERM);
    ::waitpid(peer, nullptr, 0);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t connected = r.log.find("editor host: peer connected");
    ASSERT_NE(connected, std::string::npos) << r.log;
    const char* const inOrder[] = {
        "Editor: 3 helpers, selected Torch01, OldPos (0, 0, 0)\n",
        "Editor: Torch02 selected\n",
        "Editor: host selected Torch02\n",
        "Editor: host moved Torch02 to (10, 0, -5)\n",
        "EditorIni: redo 1\n",
        "Editor: host undo, Torch02 at (0, 0, 0)\n",
        last.c_str(),
    };
    size_t at = connected;
    for (const char* line : inOrder) {
        at = r.log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << r.log;
    }
    const std::string peerText = ReadLog(peerLog);
    const char* const answers[] = {"call ClearProperties\n", "ret 1 1\n", "ret 2 Torch02 10 0 -5\n",
                                   "call UpdateProperties Torch02\n", "ret 3 2 Torch02 0 0 0\n",
                                   "fail 4 no helper NoSuchTorch\n"};
    size_t seen = peerText.find("call GetTabSize\n");
    ASSERT_NE(seen, std::string::npos) << peerText;
    for (const char* line : answers) {
        seen = peerText.find(line, seen);
        ASSERT_NE(seen, std::string::npos) << line << peerText;
    }
}

// The host reads the first torch's properties, sets its colour, which its
// change function hands to the chest's light at the next script step, adds
// two notes through the list's add function (which refuses the second), and
// names a helper with a line break, which the log shows escaped.
TEST_F(ProgramRun, TheEditorPeerReadsAndSetsAHelpersPropertiesAndAddsToItsList) {
    const std::string peerLog = home.Root() + "/peer.log";
    const std::string peerScript = std::string(DUSKMIRE_SAMPLE_DATA) + "/../scripts/editor_host_peer.py";
    const pid_t peer =
        StartPeer(peerLog, {"python3", peerScript, "duskmire-editor", "--seconds", "600", "--wait-socket", "600",
                            "--send-after", "GetTabSize", "--send", "engine\\t1\\tGetHelperProperties\\tTorch01",
                            "--send", "engine\\t2\\tSetHelperProperty\\tTorch01\\tColour\\t255 128 0 255",
                            "--send", "engine\\t3\\tListAddElement\\tTorch01\\tNotes\\tfirst", "--send",
                            "engine\\t4\\tListAddElement\\tTorch01\\tNotes\\trefused", "--send",
                            "engine\\t5\\tGetHelperProperties\\tTorch01", "--send",
                            "engine\\t6\\tSetHelperProperty\\tTorch01\\tRadius\\twide", "--send",
                            "engine\\t7\\tSelectHelper\\tNo\\nSuch", "--send", "wait\\tBeginFrameUpdate", "--send",
                            "wait\\tBeginFrameUpdate", "--send", "engine\\t8\\tUndo"});
    ASSERT_GT(peer, 0);
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.Set('ToolMode', 1) Game.Set('EditorHostSocket', 'duskmire-editor') "
             "Game.LoadLevel(Game.GetLevelPath())",
             1);
    const std::string forged = "editor host: engine call 'SelectHelper' failed: no helper No\\nSuch\n";
    const std::string lit = "Editor: Torch01 light colour (255, 128, 0)\n";
    const std::string litBack = "Editor: Torch01 light colour (0, 0, 0)\n";
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {forged, lit, litBack});
    ::unsetenv("DUSKMIRE_CONSOLE");
    ::kill(peer, SIGTERM);
    ::waitpid(peer, nullptr, 0);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t connected = r.log.find("editor host: peer connected");
    ASSERT_NE(connected, std::string::npos) << r.log;
    const char* const inOrder[] = {
        "Editor: host set Torch01.Colour to 255 128 0 255\n",
        "Editor: Torch01 note 'first' added\n",
        "Editor: host ListAddElement on Torch01.Notes, 1 elements\n",
        "Editor: Torch01 note 'refused' refused\n",
        "Editor: host ListAddElement on Torch01.Notes, 1 elements\n",
        "editor host: engine call 'SetHelperProperty' failed: bad arguments\n",
        forged.c_str(),
    };
    size_t at = connected;
    for (const char* line : inOrder) {
        at = r.log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << r.log;
    }
    // the change function ran after the set, and the light it set reads back the colour
    EXPECT_GT(r.log.find(lit), r.log.find("Editor: host set Torch01.Colour")) << r.log;
    // the undo, frames later, sets the colour back and the change function runs again
    EXPECT_NE(r.log.find(litBack, r.log.find(lit)), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Editor: host undo, Torch01 at", r.log.find(lit)), std::string::npos) << r.log;
    // no line of the log starts with the peer's text after its line break
    EXPECT_EQ(r.log.find("\nSuch"), std::string::npos) << r.log;
    const std::string peerText = ReadLog(peerLog);
    const char* const answers[] = {"ret 1 0 Radius 3 f 250 1 Colour 8 v 0 0 0 0 2 Notes 9 s \n",
                                   "ret 2 1 255 128 0 255\n", "ret 3 1 first\n", "ret 4 0 first\n",
                                   "ret 5 0 Radius 3 f 250 1 Colour 8 v 255 128 0 255 2 Notes 9 s first\n",
                                   "fail 6 bad arguments\n", "ret 8 "};
    size_t seen = peerText.find("call GetTabSize\n");
    ASSERT_NE(seen, std::string::npos) << peerText;
    for (const char* line : answers) {
        seen = peerText.find(line, seen);
        ASSERT_NE(seen, std::string::npos) << line << peerText;
    }
}

// The peer as a person drives it from a terminal: each of the game's
// questions comes up as a prompt and the typed line answers it (4 for the
// tab size, an empty line for the rest), and typed lines go out as a flag
// line or as engine calls, their answers printed as they come; a quoted
// field keeps its spaces.
TEST_F(ProgramRun, TheInteractivePeerSendsTypedLinesAndAnswersTheGamesQuestionsAtItsPrompt) {
    const std::string peerLog = home.Root() + "/peer.log";
    const std::string runLog = home.Root() + "/run.log";
    const std::string peerScript = std::string(DUSKMIRE_SAMPLE_DATA) + "/../scripts/editor_host_peer.py";
    int typed[2];
    ASSERT_EQ(::pipe(typed), 0);
    const pid_t peer = ::fork();
    if (peer == 0) {
        int fd = ::open(peerLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            ::_exit(120);
        ::dup2(typed[0], 0);
        ::close(typed[1]);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execlp("python3", "python3", peerScript.c_str(), "duskmire-editor", "--interactive", "--wait-socket", "600",
                 static_cast<char*>(nullptr));
        ::_exit(121);
    }
    ASSERT_GT(peer, 0);
    ::close(typed[0]);
    // Frames go by much faster than a peer answers: the run ends by the
    // close signal once the lines are in, long before these frames.
    const pid_t program =
        StartProgram(game, home.Root(), 100 * int(kMaxRunSeconds) * kFrameRate,
                     "Game.Set('EditorHostTimeout', 60000) Game.Set('ToolMode', 1) "
                     "Game.Set('EditorHostSocket', 'duskmire-editor') Game.LoadLevel(Game.GetLevelPath())");
    ASSERT_GT(program, 0);
    auto type = [&](const std::string& text) { return ::write(typed[1], text.data(), text.size()) == ssize_t(text.size()); };
    // Answers each new prompt until the file holds the line after from; its
    // position, npos when the program ended first.
    size_t prompts = 0;
    auto pump = [&](const std::string& path, const std::string& line, size_t from = 0) {
        int status = 0;
        for (int i = 0; i < int(kMaxRunSeconds) * 10; ++i) {
            const size_t found = ReadLog(path).find(line, from);
            if (found != std::string::npos)
                return found;
            const std::string text = ReadLog(peerLog);
            size_t at = 0, seen = 0;
            while ((at = text.find("\n? ", at)) != std::string::npos) {
                ++at;
                if (++seen <= prompts)
                    continue;
                ++prompts;
                if (!type(text.compare(at, 13, "? GetTabSize:") == 0 ? "4\n" : "\n"))
                    return std::string::npos;
            }
            if (::waitpid(program, &status, WNOHANG) == program)
                return std::string::npos;
            ::usleep(100 * 1000);
        }
        return std::string::npos;
    };
    const size_t tabs = pump(runLog, "Editor: GetTabSize 4\n");
    // The level's start has asked its questions once its tester is made; a
    // line typed while a question waits would be its answer.
    const bool asked = tabs != std::string::npos && pump(runLog, "Editor: tester action filter", tabs) != std::string::npos;
    // Typed at once: the menu's hand-over to the crypt is called off (a
    // console line as a flag line), the torch read and its colour set.
    const bool typedAll = asked && type("flag consoleLine \"Game.DeleteScheduledFuncs('nextlevel')\"\n"
                                        "GetHelperProperties Torch01\n"
                                        "SetHelperProperty Torch01 Colour '0 255 0 255'\n");
    const bool read = typedAll && pump(peerLog, "ret 1 0 Radius 3 f 250 1 Colour 8 v 0 0 0 0 2 Notes 9 s \n") !=
                                      std::string::npos;
    const bool set = read && pump(peerLog, "ret 2 1 0 255 0 255\n") != std::string::npos;
    // the change function ran (the chest whose light it sets may have broken by then)
    const bool changed = set && pump(runLog, " colour (0, 255, 0)") != std::string::npos;
    ::close(typed[1]);
    ::kill(program, SIGTERM);
    int status = 0;
    ::waitpid(program, &status, 0);
    ::waitpid(peer, nullptr, 0);
    const std::string log = ReadLog(runLog), peerText = ReadLog(peerLog);
    EXPECT_TRUE(asked) << peerText << log;
    EXPECT_TRUE(read) << peerText;
    EXPECT_TRUE(set) << peerText;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;
    EXPECT_NE(peerText.find("? GetTabSize:\n"), std::string::npos) << peerText;
    EXPECT_TRUE(changed) << log;
}

// A person edits the crypt as docs/editor-host.md has it: from the interactive peer
// the first torch's helper is put out, and the next picture of the view
// held on that torch has lost its pool of light, while the second torch's
// burns on. The peer shows that change in a few lines, not the frames'
// traffic.
TEST_F(ProgramRun, TheInteractivePeerPutsOutACryptTorchAndTheNextPictureShowsIt) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "software-drawn frames run in the normal build only";
#endif
    // On a software OpenGL: the torch's pool of light falls through the light passes over the G-buffer.
    const PassesOn passes("RT_GBuffer 1");
    std::ofstream(game + "/Levels/Crypt/Scripts/Level.lua", std::ios::app) << R"(
local editArrives = Level.KestrelArrives
function Level.KestrelArrives(kestrel)
    editArrives(kestrel)
    Game.AddScheduledFunc(Game.GetTime() + 2, "editlook", "init.EditLook")
    Game.AddScheduledFunc(Game.GetTime() + 3, "editheld", "init.EditHeld")
end
function init.EditLook()
    local at = V3D(2250, 0, -250)
    CryptScenes.lookAt(Game.GetEntity("PlayerCam"), V3D(at.x, at.y + 300, at.z + 500), at, 60, 3000, 0, 0)
end
function init.EditHeld()
    print("Edit: the view holds the first torch")
end
)";
    const std::string peerLog = home.Root() + "/peer.log", runLog = home.Root() + "/run.log";
    const std::string shot = home.Root() + "/edit.bmp";
    const std::string peerScript = std::string(DUSKMIRE_SAMPLE_DATA) + "/../scripts/editor_host_peer.py";
    int typed[2];
    ASSERT_EQ(::pipe(typed), 0);
    const pid_t peer = ::fork();
    if (peer == 0) {
        int fd = ::open(peerLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            ::_exit(120);
        ::dup2(typed[0], 0);
        ::close(typed[1]);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execlp("python3", "python3", peerScript.c_str(), "duskmire-editor", "--interactive", "--wait-socket", "600",
                 static_cast<char*>(nullptr));
        ::_exit(121);
    }
    ASSERT_GT(peer, 0);
    ::close(typed[0]);
    // Pictures every half second of the frame clock, for as long as the
    // typing may take; the run ends by the close signal.
    const pid_t program = StartProgram(
        game, home.Root(), 100 * int(kMaxRunSeconds) * kOpenGLFrameRate,
        "Game.Set('EditorHostTimeout', 60000) Game.Set('ToolMode', 1) Game.Set('EditorHostSocket', 'duskmire-editor') "
        "Game.LoadLevel('Levels/Crypt')",
        {{"DUSKMIRE_RENDER", "gl"},
         {"DUSKMIRE_FRAME_RATE", std::to_string(kOpenGLFrameRate)},
         {"DUSKMIRE_SCREENSHOT", shot},
         {"DUSKMIRE_SCREENSHOT_AT", FightViewShotTimes(600)},
         {"DUSKMIRE_DRAW_BEFORE_SHOTS", kDrawBeforeShots}});
    ASSERT_GT(program, 0);
    auto type = [&](const std::string& text) { return ::write(typed[1], text.data(), text.size()) == ssize_t(text.size()); };
    // Answers each new prompt (an empty line) until the file holds the line
    // after from; its position, npos when the program ended first.
    size_t prompts = 0;
    auto pump = [&](const std::string& path, const std::string& line, size_t from = 0) {
        int status = 0;
        for (int i = 0; i < int(kMaxRunSeconds) * 10; ++i) {
            const size_t found = ReadLog(path).find(line, from);
            if (found != std::string::npos)
                return found;
            const std::string text = ReadLog(peerLog);
            size_t at = 0, seen = 0;
            while ((at = text.find("\n? ", at)) != std::string::npos) {
                ++at;
                if (++seen > prompts) {
                    ++prompts;
                    if (!type("\n"))
                        return std::string::npos;
                }
            }
            if (::waitpid(program, &status, WNOHANG) == program)
                return std::string::npos;
            ::usleep(100 * 1000);
        }
        return std::string::npos;
    };
    const std::string written = "screenshot written: " + home.Root() + "/edit-";
    const size_t held = pump(runLog, "Edit: the view holds the first torch\n");
    // typed once the held view has its picture
    const bool shown = held != std::string::npos && pump(runLog, written, held) != std::string::npos;
    const size_t peerBefore = ReadLog(peerLog).size();
    const bool typedIt = shown && type("SetHelperProperty CryptTorch1 Lit 0\n");
    const size_t lit = typedIt ? pump(runLog, "Editor: CryptTorch1 put out\n", held) : std::string::npos;
    // A picture drawn after the change: the one after the first written
    // after it, which may be of the frame whose editor step made it.
    auto nextShot = [&](size_t from) {
        const size_t first = from != std::string::npos ? pump(runLog, written, from) : std::string::npos;
        return first != std::string::npos ? pump(runLog, written, first + 1) : std::string::npos;
    };
    const size_t dark = nextShot(lit);
    const size_t peerUndo = ReadLog(peerLog).size();
    // then the change undone
    const size_t relit = dark != std::string::npos && type("Undo\n")
                             ? pump(runLog, "Editor: CryptTorch1 lit, light radius 600 colour (255, 153, 61.2)\n", dark)
                             : std::string::npos;
    const size_t bright = nextShot(relit);
    ::close(typed[1]);
    ::kill(program, SIGTERM);
    int status = 0;
    ::waitpid(program, &status, 0);
    ::waitpid(peer, nullptr, 0);
    const std::string log = ReadLog(runLog), peerText = ReadLog(peerLog);
    ASSERT_NE(held, std::string::npos) << peerText << log;
    ASSERT_TRUE(shown) << log.substr(held);
    EXPECT_NE(log.find("Editor: the crypt's 3 torch helpers\n"), std::string::npos) << log;
    ASSERT_NE(lit, std::string::npos) << peerText.substr(peerBefore) << log.substr(held);
    ASSERT_NE(dark, std::string::npos) << log.substr(lit);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log.substr(lit);
    Shot before, after;
    ASSERT_TRUE(before.Read(ShotBetween(log, shot, held, log.find("Editor: host set CryptTorch1.Lit", held))))
        << log.substr(held);
    ASSERT_TRUE(after.Read(ShotBetween(log, shot, dark, std::string::npos, true))) << log.substr(lit);
    ASSERT_TRUE(before.width == after.width && before.rows == after.rows);
    // Mean brightness of a block given by fractions of the frame, every
    // other pixel.
    auto mean = [](const Shot& s, float x0, float x1, float y0, float y1) {
        long sum = 0, n = 0;
        for (int y = int(y0 * s.rows); y < int(y1 * s.rows); y += 2)
            for (int x = int(x0 * s.width); x < int(x1 * s.width); x += 2, ++n) {
                const auto c = s.Pixel(x, y);
                sum += c[0] + c[1] + c[2];
            }
        return float(sum) / float(3 * n);
    };
    // The first torch's pool of light in the middle of the view goes out;
    // the second's on the floor at the left, above the tomb (whose side the
    // first torch lights), burns on (well past its flicker).
    const float middle = mean(before, 0.4f, 0.6f, 0.4f, 0.6f), out = mean(after, 0.4f, 0.6f, 0.4f, 0.6f);
    const float left = mean(before, 0.08f, 0.2f, 0.42f, 0.5f), burns = mean(after, 0.08f, 0.2f, 0.42f, 0.5f);
    std::printf("the middle's brightness %.0f then %.0f, the left's %.0f then %.0f\n", middle, out, left, burns);
    EXPECT_LT(out, middle * 0.7f) << "the first torch's light still falls in the middle";
    EXPECT_NEAR(burns, left, 20.0f) << "the second torch's light changed too";
    // Undone, the torch is lit again (its flicker may start low).
    ASSERT_NE(bright, std::string::npos) << log.substr(lit);
    Shot again;
    ASSERT_TRUE(again.Read(ShotBetween(log, shot, bright, std::string::npos, true))) << log.substr(relit);
    EXPECT_GT(mean(again, 0.4f, 0.6f, 0.4f, 0.6f), out + (middle - out) * 0.4f) << "the torch is not lit again";
    // The peer's output for the change: its answer and a few of the game's
    // calls it brought, not every frame's.
    const std::string change = peerText.substr(peerBefore, peerUndo - peerBefore);
    EXPECT_NE(change.find("ret 1 1 0\n"), std::string::npos) << change;
    EXPECT_LE(std::count(change.begin(), change.end(), '\n'), 6) << change;
}

// With the peer as host the editor view runs each frame: the host's console
// line switches the move tool on, its list adds the second torch to the
// selection, its focus request finds that torch, and every frame the host
// hears that a new frame began.
TEST_F(ProgramRun, TheEditorViewAnswersTheHostsConsoleLineAndFocusRequest) {
    const std::string peerLog = home.Root() + "/peer.log";
    const std::string peerScript = std::string(DUSKMIRE_SAMPLE_DATA) + "/../scripts/editor_host_peer.py";
    pid_t peer = ::fork();
    if (peer == 0) {
        int fd = ::open(peerLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            ::_exit(120);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execlp("python3", "python3", peerScript.c_str(), "duskmire-editor", "--seconds", "600", "--wait-socket", "600",
                 "--send-after", "GetTabSize", "--send",
                 "flag\\tconsoleLine\\tGame.Set('ManipulatorTranslate', 1) "
                 "print('Editor: move tool ' .. Game.Get('ManipulatorTranslate'))",
                 "--send", "flag\\tconfirmA\\tTorch02", "--send", "flag\\tfocusName\\tTorch02",
                 static_cast<char*>(nullptr));
        ::_exit(121);
    }
    ASSERT_GT(peer, 0);
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.Set('ToolMode', 1) Game.Set('EditorHostSocket', 'duskmire-editor') "
             "Game.LoadLevel(Game.GetLevelPath())",
             1);
    const std::string last = "Editor: camera to Torch02\n";
    const std::string picked = "Editor: Torch02 selected\n";
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {last, picked});
    ::unsetenv("DUSKMIRE_CONSOLE");
    ::kill(peer, SIGTERM);
    ::waitpid(peer, nullptr, 0);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t connected = r.log.find("editor host: peer connected");
    ASSERT_NE(connected, std::string::npos) << r.log;
    const size_t helpers = r.log.find("Editor: 3 helpers, selected Torch01", connected);
    ASSERT_NE(helpers, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Editor: move tool 1\n", helpers), std::string::npos) << r.log;
    EXPECT_NE(r.log.find(last, helpers), std::string::npos) << r.log;
    // The host's list added the second torch to the selection and selected it.
    EXPECT_NE(r.log.find(picked, helpers), std::string::npos) << r.log;
    const std::string peerText = ReadLog(peerLog);
    EXPECT_NE(peerText.find("call BeginFrameUpdate\n"), std::string::npos) << peerText;
}

// With the peer as host, a user's keys and pointer (fed to the headless run)
// work the editor view: the host's console lines set the view up (the
// editor camera 200 in front of Torch02, looking at it, the pointer item,
// the "EditorIn" actions) and switch the move tool on; the held "Translate"
// key reaches the host as its gizmo buttons; a click on Torch02's tag picks
// it instead of Torch01 and a drag of its X handle moves it along X, which
// the undo history records as one entry; then the host's focus request
// takes the camera to the other torch.
TEST_F(ProgramRun, TheEditorViewPicksAndDragsAHelperWithTheHostsMoveTool) {
    const FrameRateOf rate(kFineFrameRate);
    const std::string peerLog = home.Root() + "/peer.log";
    const std::string peerScript = std::string(DUSKMIRE_SAMPLE_DATA) + "/../scripts/editor_host_peer.py";
    std::vector<std::string> sends = {
        "flag\tconsoleLine\tInput.SetActionSet('EditorIn') Scorer.NewItem(0, 'Cursor', 'Sprite', 1) "
        "Scorer.SetCursor(0, 'Cursor') Game.CreateEntity('EditorCamera', 'EditorCam', V3D(0, 0, -200)) "
        "Game.SetCam(0, 'EditorCamera')",
        "wait\tBeginFrameUpdate",
        "wait\tBeginFrameUpdate",
        // The three helpers share the origin: the seed and the selected
        // Torch01 go aside, so Torch02's tag is the one at the view's centre.
        "flag\tconsoleLine\tlocal m = Game.GetEditorHelperManager() "
        "m:GetHelperByName('Seed01').Pos = V3D(-400, 0, 400) m:GetHelperByName('Torch01').Pos = V3D(400, 0, 400) "
        "Editor.ResetClipBoard()",
        "wait\tBeginFrameUpdate",
        "wait\tBeginFrameUpdate",
        "flag\tconsoleLine\tGame.Set('ManipulatorTranslate', 1) "
        "print('Editor: move tool ' .. Game.Get('ManipulatorTranslate'))",
        // The tag's click; forty frames later the drag is long over.
        "wait\tClearProperties",
    };
    sends.insert(sends.end(), 40, "wait\tEndRequests");
    sends.push_back("flag\tconsoleLine\tlocal h = Game.GetEditorHelperManager().oHelperSelected local p = h.Pos "
                    "print(string.format('Editor: %s at (%g, %g, %g)', h.Text, p.x, p.y, p.z)) Editor.Undo() "
                    "print('Editor: undone, x ' .. h.Pos.x)");
    sends.push_back("flag\tfocusName\tTorch01");
    std::vector<std::string> argv = {"python3",       peerScript, "duskmire-editor", "--seconds",
                                     "600",           "--wait-socket", "600",        "--send-after",
                                     "GetTabSize"};
    for (const std::string& line : sends) {
        argv.push_back("--send");
        argv.push_back(line);
    }
    pid_t peer = StartPeer(peerLog, argv);
    ASSERT_GT(peer, 0);
    // The pointer follows the mouse (not exclusive); the left button is
    // "Click1" and T "Translate".
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.Set('ToolMode', 1) Game.Set('EditorHostSocket', 'duskmire-editor') Game.Set('MouseExclusive', 0) "
             "Input.AssingEntry('Kb', 'CLICK', 0, 'EditorIn', 'Click1') "
             "Input.AssingEntry('Kb', 'T', 0, 'EditorIn', 'Translate') Game.LoadLevel(Game.GetLevelPath())",
             1);
    // The editor's step runs from about frame 190 on, once the menu book has
    // faded, and takes the host's lines at once; the user starts at frame 300.
    // Torch02's tag is at the view's centre, its X handle runs right from it.
    ::setenv("DUSKMIRE_INPUT",
             "300 cursor 320 240; 300 key 84 1; 310 key 1 1; 312 key 1 0; 320 cursor 332 240; 325 key 1 1; "
             "327 cursor 336 240; 329 cursor 344 240; 331 cursor 352 240; 335 key 1 0; 340 key 84 0",
             1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Editor: undone, x ", "Editor: camera to Torch01\n"});
    ::unsetenv("DUSKMIRE_INPUT");
    ::unsetenv("DUSKMIRE_CONSOLE");
    ::kill(peer, SIGTERM);
    ::waitpid(peer, nullptr, 0);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t connected = r.log.find("editor host: peer connected");
    ASSERT_NE(connected, std::string::npos) << r.log;
    const char* const inOrder[] = {
        "EditorIni: undo 0\n",         "Editor: move tool 1\n",        "input: frame 312 key 1 up\n",
        "Editor: Torch02 selected\n",  "input: frame 335 key 1 up\n",  "EditorIni: undo 1\n",
        "Editor: Torch02 at (",        "EditorIni: undo 0\n",          "Editor: undone, x 0\n",
    };
    size_t at = connected;
    std::vector<size_t> found;
    for (const char* line : inOrder) {
        at = r.log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        found.push_back(at);
    }
    // The tag's click selected another helper: no entry; the drag's release made the first.
    EXPECT_EQ(r.log.substr(found[1], found[4] - found[1]).find("EditorIni: undo 1"), std::string::npos) << r.log;
    float x = 0, y = 1, z = 1;
    ASSERT_EQ(std::sscanf(r.log.c_str() + found[6], "Editor: Torch02 at (%f, %f, %f)", &x, &y, &z), 3) << r.log;
    EXPECT_GT(x, 5.0f) << "20 pixels of drag at 200 from the camera";
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(z, 0.0f);
    EXPECT_NE(r.log.find("Editor: camera to Torch01\n", found[5]), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("ERROR : DUSKMIRE_INPUT"), std::string::npos) << r.log;
    const std::string peerText = ReadLog(peerLog);
    const size_t buttons = peerText.find("call SetGizmoButtons 0 1 0 0 0\n");
    ASSERT_NE(buttons, std::string::npos) << peerText;
    EXPECT_NE(peerText.find("call ClearProperties\n", buttons), std::string::npos) << peerText;
}

// The peer raises the host's request flags one frame after another and
// reads back what the engine made of them; then it loads the fire into the
// particle-effect editor and saves a copy, which loads again whole, and
// opens and closes the grass painter's window.
TEST_F(ProgramRun, TheEditorPeersRequestsAndTheEffectEditorRunInToolMode) {
    fs::create_directories(game + "/FX/Editor");
    const std::string peerLog = home.Root() + "/peer.log";
    const std::string peerScript = std::string(DUSKMIRE_SAMPLE_DATA) + "/../scripts/editor_host_peer.py";
    // Two frame ends between steps: the first may close a frame that began before the flag came.
    const std::vector<std::string> steps = {
        "flag\ttranslateTool",
        "flag\tconsoleText\tprint('Editor: tools ' .. Game.Get('ManipulatorSelect') .. Game.Get('ManipulatorTranslate'))",
        "flag\tshowTree",
        "record\t0\tTorch02\tTorch\t1",
        "record\t1\tNobody\tTorch\t99",
        "flag\tselectListed",
        "flag\ttreeShown",
        "flag\tsyntaxText\tlocal a = 1 return a",
        "flag\tsyntaxText\tlocal = = 1",
        "flag\tportalsTwo",
        "flag\tconsoleText\tprint('Editor: portals ' .. Game.Get('R_UsePortals') .. ' selection mode ' .. "
        "Game.Get('SelectionMode'))",
        "flag\tsectorListRequest",
        "flag\taddSector\t0",
        "flag\tsectorListRequest",
        "flag\tremoveSector\t0",
        "flag\tsectorListRequest",
        "flag\tgoToWarning",
        "engine\t1\tLoadFXFile\tC:\\\\data\\\\FX\\\\Fire\\\\Fire.ps.xml",
        "engine\t2\tSave\tFX/Editor/FireCopy.ps.xml",
        "engine\t3\tGetBatchCount",
        "engine\t4\tLoadFXFile\tFX/Editor/FireCopy.ps.xml",
        "engine\t5\tGetBatchCount",
        "engine\t6\tShowGrassBuilderWindow",
        "engine\t7\tCloseGrassBuilderWindow",
        "flag\tconsoleText\tprint('Editor: requests done')",
    };
    std::vector<std::string> argv = {"python3",  peerScript, "duskmire-editor", "--seconds",  "600",
                                     "--wait-socket", "600", "--send-after",   "GetTabSize"};
    for (const std::string& step : steps) {
        for (const char* line : {step.c_str(), "wait\tEndRequests", "wait\tEndRequests"}) {
            argv.push_back("--send");
            argv.push_back(line);
        }
    }
    pid_t peer = StartPeer(peerLog, argv);
    ASSERT_GT(peer, 0);
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.Set('ToolMode', 1) Game.Set('EditorHostSocket', 'duskmire-editor') "
             "Game.LoadLevel(Game.GetLevelPath())",
             1);
    const std::string last = "Editor: requests done\n";
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {last});
    ::unsetenv("DUSKMIRE_CONSOLE");
    ::kill(peer, SIGTERM);
    ::waitpid(peer, nullptr, 0);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t connected = r.log.find("editor host: peer connected");
    ASSERT_NE(connected, std::string::npos) << r.log;
    const char* const inOrder[] = {
        "Editor: tools 01\n",
        "Editor: portals 2 selection mode 1\n",
        // the peer's path as the log quotes it, its backslashes doubled
        "Editor: host loaded the effect C:\\\\data\\\\FX\\\\Fire\\\\Fire.ps.xml\n",
        "Editor: host saved the effect FX/Editor/FireCopy.ps.xml\n",
        "Editor: host loaded the effect FX/Editor/FireCopy.ps.xml\n",
        // the painter's window through the scripts' functions
        "GrassBuilderWindow: shown, preset bmp/mtl/Grass.mtl#Meadow\n",
        "Editor: host opened the grass painter\n",
        "GrassBuilderWindow: closed\n",
        last.c_str(),
    };
    size_t at = connected;
    for (const char* line : inOrder) {
        at = r.log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << r.log;
    }
    const std::string peerText = ReadLog(peerLog);
    const char* const heard[] = {
        "call ShowHelperTree 1\n",
        "call GetHelperTreeItem 0\n",
        "call AddHelperTreeItem Torch01 ",
        "call AddHelperTreeItem Torch02 ",
        "call EndHelperTree\n",
        "call RefreshTreeFilters\n",
        "call EndHelperTree\n",
        "call PrintConsole TREESHOWED\n 255 1\n",
        "call PrintConsole Syntax successfull\n 255 1\n",
        "call PrintConsole Syntax error\n 255 1\n",
        "call ShowConsoleError\n",
        "call ClearSectorList\n",
        "call GetSelectedMapWarning\n",
        "ret 1 1\n",
        "ret 2 1\n",
        "call EndRequests\n",
    };
    size_t seen = peerText.find("call GetTabSize\n");
    ASSERT_NE(seen, std::string::npos) << peerText;
    for (const char* line : heard) {
        seen = peerText.find(line, seen);
        ASSERT_NE(seen, std::string::npos) << line << peerText;
    }
    EXPECT_NE(peerText.find("ret 6 1\n"), std::string::npos) << peerText;
    EXPECT_NE(peerText.find("ret 7 0\n"), std::string::npos) << peerText;
    // Listed first in the host's tree as visible (state 2), Torch02 is then in the multiple selection (state 1).
    EXPECT_NE(peerText.find("call AddHelperTreeItem Torch02 Torch 1 2 0 0 0 0\n"), std::string::npos) << peerText;
    EXPECT_NE(peerText.find("call AddHelperTreeItem Torch02 Torch 1 1 0 0 0 0\n"), std::string::npos) << peerText;
    // The copy holds what the fire holds: the same batch count from both loads.
    const size_t first = peerText.find("ret 3 ");
    const size_t second = peerText.find("ret 5 ");
    ASSERT_NE(first, std::string::npos) << peerText;
    ASSERT_NE(second, std::string::npos) << peerText;
    EXPECT_EQ(peerText.substr(first + 6, peerText.find('\n', first) - first - 6),
              peerText.substr(second + 6, peerText.find('\n', second) - second - 6));
    EXPECT_NE(peerText.substr(first + 6, 1), "0") << peerText;
    // Written at the origin, the copy has the fire's batches, emitters and renderers.
    const std::string fire = ReadLog(game + "/FX/Fire/Fire.ps.xml");
    const std::string copy = ReadLog(game + "/FX/Editor/FireCopy.ps.xml");
    ASSERT_FALSE(copy.empty());
    auto count = [](const std::string& text, const std::string& tag) {
        size_t n = 0;
        for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1))
            ++n;
        return n;
    };
    for (const char* tag : {"<ParticleBatch", "<ParticleEmitter", "<ParticleRender"})
        EXPECT_EQ(count(copy, tag), count(fire, tag)) << tag << copy;
}

}  // namespace

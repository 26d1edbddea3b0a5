// The Game library's file, display and music functions called from Lua.
#include "Engine3d/Engine/LoadingScreens.h"
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Render/RenderDevice.h"
#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/PackArchive.h"
#include "LuaInterface/Libs/GameLibApp.h"
#include "Sound/Music.h"

#include "LibTestMachine.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Calls the Game library's file, display and music functions from a Lua machine and checks their
// text results, log lines and effects on disk. Every test works in a fresh temporary directory
// that becomes the working directory, so scripts and the Write and Read helpers resolve relative
// paths in the same tree. Device, music and hook state lives outside the fixture, so the tests
// that touch it put it back themselves. Teardown stops the machine first, then closes the output
// file and the packs, and only then leaves and removes the directory.
struct GameAppLib : ::testing::Test {
    LibTestMachine m;
    // mkdtemp replaces the six X characters in place, so this must be a writable array; afterwards
    // it holds the real directory name that TearDown removes.
    char root[64] = "/tmp/gamelibappXXXXXX";
    char previous[1024] = "";
    void SetUp() override {
        ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
        ASSERT_NE(mkdtemp(root), nullptr);
        ASSERT_EQ(chdir(root), 0);
        // Runs after chdir, so that no path looked up from the previous directory answers for this
        // one.
        FlushDiskPathCache();
        MountGamePacks("", "");
        m.Start();
    }
    void TearDown() override {
        m.Stop();
        GameLibCloseOutFile();
        UnmountPacks();
        (void)!chdir(previous);
        FlushDiskPathCache();
        (void)!std::system((std::string("rm -rf ") + root).c_str());
    }
    // Creates the parent folders first. A failed open ends only this helper, not the test that
    // called it.
    void Write(const char* path, const char* text) {
        std::string p = path;
        size_t slash = p.rfind('/');
        if (slash != std::string::npos)
            (void)!std::system(("mkdir -p " + p.substr(0, slash)).c_str());
        FILE* f = std::fopen(path, "w");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
    }
    std::string Read(const char* path) {
        FILE* f = std::fopen(path, "r");
        if (!f)
            return "<none>";
        char buffer[256] = "";
        size_t n = std::fread(buffer, 1, sizeof(buffer) - 1, f);
        std::fclose(f);
        return std::string(buffer, n);
    }
};

TEST_F(GameAppLib, FileExistFindsAScriptByItsCompiledChunkOrItsSource) {
    Write("Scripts/Only.lc", "x");
    Write("Scripts/Source.lua", "x");
    Write("Scripts/Plain.txt", "x");
    // Only Only.lc is on disk, yet the script is found under its .lua name.
    EXPECT_EQ(m.Eval("Game.FileExist('Scripts/Only.lua')"), "true");
    EXPECT_EQ(m.Eval("Game.FileExist('Scripts/Only.LUA', true)"), "true");
    EXPECT_EQ(m.Eval("Game.FileExist('Scripts/Source.lua')"), "true");
    EXPECT_EQ(m.Eval("Game.FileExist('Scripts/Missing.lua')"), "false");
    EXPECT_EQ(m.Eval("Game.FileExist('Scripts/Plain.txt')"), "true");
}

TEST_F(GameAppLib, FileListsAndTextFilesStayUnderTheDataRoot) {
    Write("Data/a.txt", "one\r\ntwo\n\nthree");
    Write("Data/b.txt", "");
    // Four backslashes here are two in the Lua source and one in the pattern, so data\*.txt has to
    // match Data/a.txt and Data/b.txt despite its case and separator.
    EXPECT_EQ(m.Eval("#Game.GetFileList('data\\\\*.txt')"), "2");
    EXPECT_EQ(m.Eval("(Game.GetFileList('Data/*.none'))"), "nil");
    EXPECT_EQ(m.Eval("(Game.GetFileList('Data/*', true))"), "nil"); // no folders inside
    // The text gives four lines: the \r is dropped, the blank line is kept, and "three" counts
    // without a closing newline.
    EXPECT_EQ(m.Eval("table.concat(Game.GetTextFile('DATA/A.TXT'), '|')"), "one|two||three");
    EXPECT_EQ(m.Eval("(Game.GetTextFile('Data/none.txt'))"), "nil");
    EXPECT_TRUE(m.Logged("Error in Game.GetTextFile('Data/none.txt')\nFile can't be found.\n"));
    EXPECT_EQ(m.Eval("(Game.GetTextFile('../outside.txt'))"), "nil");
    EXPECT_EQ(m.Eval("(Game.GetFileList('/etc/*'))"), "nil");
}

TEST_F(GameAppLib, TheOutputFileReplacesItsOldVersionOnlyWhenClosed) {
    Write("out.txt", "old");
    EXPECT_EQ(m.Eval("Game.CreateOutFile('OUT.txt')"), "true");
    // One output file can be open at a time; the second name is refused until CloseFile.
    EXPECT_EQ(m.Eval("Game.CreateOutFile('other.txt')"), "false");
    EXPECT_TRUE(m.Logged("Error in Game.CreateOutFile('other.txt')\nFile already open.\n"));
    EXPECT_EQ(m.Run("Game.OutFile('new ') Game.OutFile('text')"), "");
    // Text written so far is not visible under the final name; the old content stays until the
    // close.
    EXPECT_EQ(Read("out.txt"), "old");
    EXPECT_EQ(m.Run("Game.CloseFile()"), "");
    EXPECT_EQ(Read("out.txt"), "new text");

    struct Case {
        const char* code;
        const char* log;
    };
    const Case errors[] = {
        {"Game.OutFile('x')", "Error in Game.OutFile('x')\nFile not opened.\n"},
        {"Game.CloseFile()", "Error in Game.Game_CloseFile()\nFile not opened.\n"},
        {"Game.CreateOutFile('../escape.txt')",
         "Error in Game.CreateOutFile('../escape.txt')\nFile can't be created.\n"},
        {"Game.CreateOutFile('nofolder/x.txt')",
         "Error in Game.CreateOutFile('nofolder/x.txt')\nFile can't be created.\n"},
        // never over the game's own files
        {"Game.CreateOutFile('init.lua')", "ERROR : File name to write refused: 'init.lua' is a game data file\n"},
        {"Game.CreateOutFile('Language/English.txt')",
         "ERROR : File name to write refused: 'Language/English.txt' is a game data file\n"},
    };
    // Failures are only logged, so each script still runs without a Lua error. The first two rows
    // rely on the file having been closed above.
    for (const Case& c : errors) {
        EXPECT_EQ(m.Run(c.code), "") << c.code;
        EXPECT_TRUE(m.Logged(c.log)) << c.code;
    }
    EXPECT_EQ(Read("../escape.txt"), "<none>");
}

TEST_F(GameAppLib, VideoModesCountAndDescribeTheDevicesModes) {
    setenv("DUSKMIRE_RENDER", "recording", 1);
    GetRenderVars().FullScreen = 0;
    ASSERT_TRUE(InitEngine3D());
    // Index -1 asks for the number of modes and needs no output pointers.
    int count = GetVideoModeInfo(-1, nullptr, nullptr, nullptr);
    ASSERT_GT(count, 0);
    int w = 0, h = 0, bits = 0;
    GetVideoModeInfo(0, &w, &h, &bits);
    // The Lua index is one ahead of the native one: 0 gives the count, and 1 describes native mode
    // 0.
    EXPECT_EQ(m.Number("Game.GetVideoModes(0)"), count);
    EXPECT_EQ(m.Eval("Game.GetVideoModes(1)"),
              std::to_string(w) + "," + std::to_string(h) + "," + std::to_string(bits == 32 || bits == 16 ? bits : 0));
    CloseEngine3D();
}

TEST_F(GameAppLib, MusicPlayerCommandsIgnoreCase) {
    ResetMusicState();
    EXPECT_EQ(m.Run("Game.MusicPlayer('Music/Theme')"), "");
    // The reference is taken once Theme is current; the later checks read the same slot through
    // it.
    const sMusicSlot& slot = GetMusicSlot(GetMusicLevels().current);
    EXPECT_STREQ(slot.name, "Music/Theme");
    EXPECT_EQ(m.Run("Game.MusicPlayer('Music/Theme', 'FadeOut', 2.5)"), "");
    EXPECT_EQ(slot.volumeTarget, 0.0f);
    // A fade over 2.5 gives a rate of 1 / 2.5 = 0.4 towards the target 0.
    EXPECT_FLOAT_EQ(slot.volumeRate, 1.0f / 2.5f);
    // The unknown command must not store its 9, so the volume stays at 0.25.
    EXPECT_EQ(m.Run("Game.MusicPlayer('x', 'VOLUME', 0.25) Game.MusicPlayer('x', 'bogus', 9)"), "");
    EXPECT_EQ(slot.volume, 0.25f);
    ResetMusicState();
}

TEST_F(GameAppLib, LoadingScreenNamesAndLevelRequests) {
    // Static because the lambda below captures nothing and could not reach a local string.
    static std::string s_requested;
    GetGameAppHooks().requestLevelLoad = [](const char* p) { s_requested = p; };
    EXPECT_EQ(m.Eval("Game.LoadLevel('Levels/Two')"), "1");
    EXPECT_EQ(s_requested, "Levels/Two");
    EXPECT_EQ(m.Run("Game.SetOverlayScreen('over') Game.SetLoadingScreen('Levels/Two/Loading')"), "");
    EXPECT_STREQ(LoadingPictureName(), "Levels/Two/Loading");
    // The overlay name given first is empty again once the loading screen has been set.
    EXPECT_STREQ(OverlayPictureName(), "");
    EXPECT_EQ(m.Eval("Game.GetShadowResolutions()[4], Game.VideoAntialiasValid(8), Game.SetBreakPoint(1, 'x', 2)"),
              "1566,1,false");
    // Puts the default hooks back so that later tests do not call this lambda.
    GetGameAppHooks() = GameAppHooks();
}

} // namespace

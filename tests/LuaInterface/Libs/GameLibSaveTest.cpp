// Game library from Lua: save variables through soft and hard saves, the
// plain save-variable files kept in the save folder, and language texts.
#include "LibTestMachine.h"

#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Language/Language.h"
#include "Global/SaveVars/SaveVars.h"
#include "Input/IDevice/InputGvars.h"
#include "platform/TempUserHome.h"
#include "platform/savecipher/SaveDataThread.h"
#include "platform/steam/SteamMemoryBackend.h"
#include "platform/steam/SteamServices.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Both kinds of soft save carry this variable, which lets the tests follow a configuration value
// beside the save variables.
cIGvar LibKills("LibKills", 0, GV_CONSOLE, "console counter for the library tests");

// Save data moves in two stages. A soft save puts the variables into a block in memory and a hard
// save writes that block to the profile; loading takes the same way back, so a hard load shows in
// the variables only after a soft load.
class GameLibSaveTest : public ::testing::Test {
protected:
    // The memory backend and the cloud setting must be in place before SteamStartup. Save
    // variables and LibKills are global, so both are emptied before the scripts start.
    void SetUp() override {
        SetSteamBackend(&mem);
        GetSteamVars().UseSteamCloud = true;
        ASSERT_TRUE(SteamStartup());
        EnsureSaveData();
        // Names are matched by their beginning here, and the empty text begins every name, so all
        // save variables go.
        DeleteSaveVars("", true);
        SaveGameFile.SetValue("");
        LibKills.SetValue(0);
        m.Start();
        ASSERT_NE(nullptr, m.L);
    }
    // The save thread has to finish and its results have to be collected before Steam shuts down.
    // The backend pointer is cleared last, because mem dies with the fixture.
    void TearDown() override {
        m.Stop();
        WaitSaveData();
        while (CompleteHardSave()) {
        }
        DeleteSaveVars("", true);
        SteamShutdown();
        SetSteamBackend(nullptr);
    }
    TempUserHome home;
    SteamMemoryBackend mem;
    LibTestMachine m;
};

TEST_F(GameLibSaveTest, SaveVariableCalls) {
    struct Case {
        const char* expr;
        const char* expected;
    };
    // The cases run in order and build on each other. Door is created as 10, a second creation is
    // refused with 0, and -3 makes it 7. Word holds 'abc', which counts as 0, so adding 2 gives 2.
    // DelSaveVars takes the name as a prefix unless its second argument is false. In a Lua list a
    // call without results counts as nil in the middle and vanishes at the end, so the last case
    // has three calls but gives only 'nil,nil'.
    const Case cases[] = {
        {"Game.IncSaveVar('Coins')", "1"},
        {"Game.CreateSaveVar('Door', '10')", "1"},
        {"Game.CreateSaveVar('Door', '11')", "0"},
        {"Game.IncSaveVar('Door', -3), Game.GetSaveVar('Door')", "7,7"},
        {"Game.SetSaveVar('Word', 'abc'), Game.IncSaveVar('Word', 2)", "1,2"},
        {"Game.GetSaveVar('Nope')", ""},
        {"Game.GetSaveVarObj('Nope')", ""},
        {"Game.GetSaveVarObj('Door').Name, Game.GetSaveVarObj('Door').Value", "Door,7"},
        {"Game.GetFirstVarObj() ~= nil", "true"},
        {"Game.SetSaveVar('Lvl', 'a'), Game.SetSaveVar('Lvl2', 'b'), Game.SetSaveVar('Lvl3', 'c')", "1,1,1"},
        {"Game.DelSaveVars('Lvl', false), Game.GetSaveVar('Lvl'), Game.GetSaveVar('Lvl2')", "nil,nil,b"},
        {"Game.DelSaveVars('Lvl'), Game.GetSaveVar('Lvl2'), Game.GetSaveVar('Lvl3')", "nil,nil"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, m.Eval(c.expr)) << c.expr;
    // With no saved games the list is an empty table, not nil, so scripts can walk it directly.
    EXPECT_EQ("table,nil", m.Eval("type(Game.GetSaveGamesList()), next(Game.GetSaveGamesList())"));
    DeleteSaveVars("", true);
    EXPECT_EQ("", m.Eval("Game.GetFirstVarObj()"));
}

TEST_F(GameLibSaveTest, SoftSaveAndLoadRestoreIncrementedVariables) {
    ASSERT_EQ("", m.Run("Game.IncSaveVar('Quest', 3); Game.Set('LibKills', 12); Game.SoftSaveAutoSave()"));
    EXPECT_EQ("true", m.Eval("Game.SoftCompareConfig()"));
    // Quest becomes 4 and LibKills 1, so the comparison fails, and the 3 and 12 read after the
    // load must come from the soft save.
    ASSERT_EQ("", m.Run("Game.IncSaveVar('Quest'); Game.Set('LibKills', 1)"));
    EXPECT_EQ("false", m.Eval("Game.SoftCompareConfig()"));
    EXPECT_EQ("true,3,12", m.Eval("Game.SoftLoadAutoSave(), Game.GetSaveVar('Quest'), Game.Get('LibKills')"));

    // The configuration has a soft save and load of its own: 5 is stored, 6 is set over it and 5
    // returns.
    ASSERT_EQ("", m.Run("Game.Set('LibKills', 5); Game.SoftSaveConfig(); Game.Set('LibKills', 6)"));
    EXPECT_EQ("true,5", m.Eval("Game.SoftLoadConfig(), Game.Get('LibKills')"));
    ASSERT_EQ("", m.Run("Game.ResetGVarsToDefault()"));
    EXPECT_EQ(0, LibKills.GetValue());
}

TEST_F(GameLibSaveTest, HardSaveAndLoadThroughTheSaveThread) {
    ASSERT_EQ("", m.Run("Game.SetSaveVar('Hard', 'yes'); Game.Set('LibKills', 7); Game.SoftSaveAutoSave()"));
    EXPECT_EQ("0", m.Eval("Game.HardSaveGame('ignored')"));
    // The block in memory is overwritten with other values, so 'yes' and 7 can only return from
    // the profile that the hard save wrote.
    ASSERT_EQ("", m.Run("Game.DelSaveVars(''); Game.Set('LibKills', 1); Game.SoftSaveAutoSave()"));
    EXPECT_EQ("0", m.Eval("Game.HardLoadGame()"));
    EXPECT_EQ("true,yes,7", m.Eval("Game.SoftLoadAutoSave(), Game.GetSaveVar('Hard'), Game.Get('LibKills')"));

    // A damaged save: the load says so and the data in memory stays.
    std::vector<uint8_t> bytes(SAVE_BLOCK_SIZE + 64);
    const int32_t size = mem.FileRead("Duskmire.profile", bytes.data(), int32_t(bytes.size()));
    // The size check makes sure that the byte changed in the middle lies well inside real data.
    ASSERT_GT(size, 1000);
    // An XOR with a value other than 0 changes the byte whatever it held.
    bytes[size / 2] ^= 0x5A;
    ASSERT_TRUE(mem.FileWrite("Duskmire.profile", bytes.data(), size));
    ASSERT_EQ("", m.Run("Game.SetSaveVar('After', '1'); Game.SoftSaveAutoSave()"));
    // 2 is the value scripts know as Game.HARD_SAVE_FILE_CORRUPT. After was soft saved just
    // before, so finding it again shows that the failed load did not replace the block.
    EXPECT_EQ("2", m.Eval("Game.HardLoadGame()"));
    EXPECT_EQ("true,1", m.Eval("Game.SoftLoadAutoSave(), Game.GetSaveVar('After')"));

    EXPECT_EQ("0", m.Eval("Game.HardSaveGameBackground()"));
    // The background save is only started by the call above; its completion is collected here,
    // until none is left.
    while (CompleteHardSave()) {
    }
}

TEST_F(GameLibSaveTest, SaveFilesStayInTheSaveFolder) {
    ASSERT_EQ("", m.Run("Game.SetSaveVar('Slot', 'one')"));
    EXPECT_EQ("1", m.Eval("Game.SaveGameVars('slot1.sav')"));
    const std::string path = home.Root() + "/data/Quellworks/DuskmireVyr/slot1.sav";
    struct stat st;
    EXPECT_EQ(0, stat(path.c_str(), &st));
    // The value changes between save and load, so 'one' can only come from the file.
    ASSERT_EQ("", m.Run("Game.SetSaveVar('Slot', 'two')"));
    EXPECT_EQ("1,one", m.Eval("Game.LoadGameVars('slot1.sav'), Game.GetSaveVar('Slot')"));
    EXPECT_EQ("0", m.Eval("Game.LoadGameVars('missing.sav')"));

    for (const char* name : {"../escape.sav", "/tmp/abs.sav", "sub/x.sav", "..", "", "a\\b.sav"}) {
        // The log is emptied for each name, so a message left by the name before cannot satisfy
        // the check.
        LibTestMachine::Log().clear();
        EXPECT_EQ("0", m.Eval(std::string("Game.SaveGameVars('") + name + "')")) << name;
        EXPECT_EQ("0", m.Eval(std::string("Game.LoadGameVars('") + name + "')")) << name;
        EXPECT_TRUE(m.Logged("is not a file name of the save folder")) << name;
    }
    // The name '../escape.sav' would have landed one folder above the save folder, so that place
    // is checked on disk too.
    EXPECT_NE(0, stat((home.Root() + "/data/Quellworks/escape.sav").c_str(), &st));
    // the player's profile shares the folder; scripts never write over it
    const std::string profile = home.Root() + "/data/Quellworks/DuskmireVyr/Duskmire.profile";
    { std::ofstream(profile, std::ios::binary) << "profile"; }
    LibTestMachine::Log().clear();
    // The name differs from the profile only in case and is still refused; the contents read below
    // prove that nothing was written.
    EXPECT_EQ("0", m.Eval("Game.SaveGameVars('duskmire.PROFILE')"));
    EXPECT_TRUE(m.Logged("is the game's own file of the save folder"));
    std::ifstream in(profile, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "profile");
}

// The files the game keeps in the user folders are never a script's save
// file: the recorded walks (the recording in use and every ".Input" file),
// the profile, the local settings and the local store's folders. A refused
// save leaves the recording as it was; other names still save.
TEST_F(GameLibSaveTest, ScriptSavesNeverReplaceTheGamesOwnFiles) {
    // This save succeeds only if the save folder exists, and the std::ofstream below would not
    // create it.
    ASSERT_EQ("1", m.Eval("Game.SaveGameVars('first.sav')"));
    const std::string folder = home.Root() + "/data/Quellworks/DuskmireVyr/";
    { std::ofstream(folder + "CryptWalk.Input", std::ios::binary) << "walk"; }
    // The name of the recording is global: it is copied here and put back after the cases, so that
    // later tests see the old one.
    const std::string recording = GetInputFileName();
    SetInputFileName("MyWalk.rec");
    struct Case {
        const char* name;
        bool saves;
    } cases[] = {
        {"CryptWalk.Input", false},   {"cryptwalk.INPUT", false},   {"InputFile.Input", false},
        {"MyWalk.rec", false},        {"mywalk.REC", false},        {"Duskmire.profile", false},
        {"Duskmire.localcfg", false}, {"SteamCloud", false},        {"steamstats", false},
        {"walk.sav", true},           {"CryptWalk.Input.sav", true}, {"Input", true},
    };
    // The ending decides for recorded walks: 'CryptWalk.Input.sav' ends in '.sav' and 'Input' has
    // no dot, so both save. MyWalk.rec is refused only because it is the recording in use. The
    // message must appear exactly when a save is refused.
    for (const Case& c : cases) {
        LibTestMachine::Log().clear();
        EXPECT_EQ(c.saves ? "1" : "0", m.Eval(std::string("Game.SaveGameVars('") + c.name + "')")) << c.name;
        EXPECT_EQ(!c.saves, m.Logged("is the game's own file of the save folder")) << c.name;
    }
    SetInputFileName(recording.c_str());
    std::ifstream in(folder + "CryptWalk.Input", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "walk");
}

TEST_F(GameLibSaveTest, LanguageTextsAndFallbacks) {
    const std::string root = home.Root();
    char old[4096];
    // Language files are found relative to the current folder, so the test moves into the
    // temporary home and needs the old path to return.
    ASSERT_NE(nullptr, getcwd(old, sizeof(old)));
    ASSERT_EQ(0, mkdir((root + "/Language").c_str(), 0700));
    // A failing ASSERT in the lambda leaves only the lambda, not the test.
    auto write = [&](const char* name, const char* text) {
        FILE* f = std::fopen((root + "/Language/" + name + ".txt").c_str(), "wb");
        ASSERT_NE(nullptr, f);
        std::fputs(text, f);
        std::fclose(f);
    };
    write("Strings", "Hello\tstrings\n");
    // Each line is a key, a tab and the text. Num runs from 1 to 5 without a gap, while Odd has a
    // 2 but no 1.
    write("French", "Hello\tbonjour\nNum1\ta\nNum2\tb\nNum3\tc\nNum4\td\nNum5\te\nOdd2\tx\n");
    ASSERT_EQ(0, chdir(root.c_str()));
    FlushDiskPathCache();   // the machine's start looked at the old folder
    MountGamePacks("", ""); // no packs here: loose files

    struct Case {
        const char* expr;
        const char* expected;
    };
    // The order matters: choosing the current language again gives false unless the second
    // argument forces it. Counting goes up from the given number to the first missing key, so Num
    // gives 5 and Odd gives 0. A language without a file still answers true but falls back to
    // Strings.
    const Case cases[] = {
        {"Game.SetLanguage('French')", "true"},
        {"Game.SetLanguage('French')", "false"},
        {"Game.SetLanguage('French', true)", "true"},
        {"Game.GetLanguage()", "French"},
        {"Game.GetLangStr('Hello')", "bonjour"},
        {"Game.GetLangStr('Nope')", ""},
        {"Game.isLangStr('Hello'), Game.isLangStr('Nope')", "true,false"},
        {"Game.GetNumberOfLangStr('Num', 1)", "5"},
        {"Game.GetNumberOfLangStr('Odd', 1)", "0"},
        {"Game.GetFirstLanguageKey(), Game.GetNextLanguageKey(Game.GetFirstLanguageKey())", "Hello,Num1"},
        {"Game.InvalidateKbStrCache()", ""},
        {"Game.SetLanguage('Klingon'), Game.GetLanguage(), Game.GetLangStr('Hello')", "true,Strings,strings"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, m.Eval(c.expr)) << c.expr;
    EXPECT_TRUE(m.Logged("STRING NOT FOUND: 'Nope'\n")) << LibTestMachine::Log();

    // The packs are unmounted and the old folder is current again before the files go. The path
    // cache is flushed once more, because it may hold paths of the temporary folder.
    UnmountPacks();
    ASSERT_EQ(0, chdir(old));
    FlushDiskPathCache();
    ClearLanguage();
    std::remove((root + "/filelist.2Bpack").c_str());
    for (const char* n : {"Strings", "French"})
        std::remove((root + "/Language/" + n + ".txt").c_str());
    // rmdir removes only an empty folder, so the text files had to go first.
    rmdir((root + "/Language").c_str());
}

TEST_F(GameLibSaveTest, WrongLettersRaiseScriptErrors) {
    struct Case {
        const char* call;
        const char* error;
    };
    // The second argument of DelSaveVars may be left out, but an explicit nil is refused.
    const Case cases[] = {
        {"Game.CreateSaveVar('a')", "bad argument #2 to 'CreateSaveVar' (string expected, got no value)"},
        {"Game.IncSaveVar('a', 'b')", "bad argument #2 to 'IncSaveVar' (number expected, got string)"},
        {"Game.DelSaveVars('a', nil)", "bad argument #2 to 'DelSaveVars' (boolean expected, got nil)"},
        {"Game.GetFirstVarObj(1)", "0 parameters need, 1 parameters found"},
        {"Game.SetLanguage({})", "bad argument #1 to 'SetLanguage' (string expected, got table)"},
        {"Game.GetLanguage('x')", "0 parameters need, 1 parameters found"},
        {"Game.GetNumberOfLangStr('a', 1, 2)", "2 parameters need, 3 parameters found"},
    };
    // The call in the message runs again only when the check fails, to show the error that was
    // really raised.
    for (const Case& c : cases)
        EXPECT_NE(std::string::npos, m.Run(c.call).find(c.error)) << c.call << ": " << m.Run(c.call);
}

} // namespace

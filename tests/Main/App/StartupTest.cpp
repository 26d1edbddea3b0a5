// Start-up order, loading tips, level reload rules, the command line, the
// entry's rules and the end of the process.
#include "AppTestUtil.h"

#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Main/App/Menu.h"
#include "Main/App/WinApp.h"
#include "Main/App/WinMain.h"
#include "platform/TempUserHome.h"
#include "platform/savecipher/SaveDataThread.h"
#include "platform/userfs/UserFolders.h"
#include "platform/window/MessageBox.h"
#include "platform/window/SystemInfo.h"

#include <gtest/gtest.h>

#include <map>

#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void Record(const char* name) {
    CallRecorder::Note(name);
}

// Fills services with stubs that note their own name and report success where a result is
// expected. They go in before Init, so service calls land in the same record as the engine's own
// and one list can order both.
void InstallRecordingServices() {
    AppServices& s = GetAppServices();
    s.loadConfig = [] {
        Record("LoadConfig");
        return true;
    };
    s.saveConfig = [] {
        Record("SaveConfig");
        return true;
    };
    s.loadLanguage = [](const char*) {
        Record("LoadLanguage");
        return true;
    };
    s.inputReset = [] { Record("InputReset"); };
    s.createInputDevices = [] { Record("CreateInputDevices"); };
    s.luaStart = [] {
        Record("LuaStart");
        return true;
    };
    s.luaClose = [] { Record("LuaClose"); };
    s.unmountPacks = [] { Record("UnmountPacks"); };
    s.shutdownInputDevices = [] { Record("ShutdownInputDevices"); };
}

// Each name in order, each after the one before.
void ExpectInOrder(const CallRecorder& rec, const std::vector<std::string>& names) {
    int at = 0;
    for (const std::string& n : names) {
        int found = rec.Find(n, at);
        // A fatal assertion leaves only this helper, not the calling test, so a missing name ends
        // the list here while the test's later checks still run.
        ASSERT_GE(found, 0) << n << " missing after position " << at;
        // Searching on from just past the match lets other calls lie in between, and makes a name
        // listed twice, such as InitActClassList at start-up, need two separate calls.
        at = found + 1;
    }
}

TEST(Startup, PhasesRunInOrder) {
    ResetAppState();
    InstallRecordingServices();
    CallRecorder rec;
    TestApp app;
    ASSERT_TRUE(app.Init());
    ExpectInOrder(
        rec, {"StoreTimeStamp", "MountPacks", "LoadLanguage", "InputReset", "CreateInputDevices", "CreateSurfaceTable",
              "SoundSystemInit", "InitEngine3D", "CEffectSystem::CreateInstance", "InitPhysics",
              // phase 2
              "CMenu", "CMenu::LoadModels", "CMenu::CreateCameras", "InitActClassList",
              "LuaStart", "LuaClose", "DoneActClassList", "LoadingScreenEnd",
              // the first level
              "SetMapPath", "LevelInitEngine3D", "CreatePhysicsScene", "LoadLevelCollision", "InitActClassList",
              "cWorld", "CEffectSystem::LevelStart", "InitScorerSystem", "LuaStart", "LoadingScreenEnd", "LevelLoaded"});
    EXPECT_STREQ(app.GetCurrentLevel(), "Levels/Menu");
    EXPECT_EQ(GetAppVars().PreloadMode, 0);
    EXPECT_EQ(GetAppVars().NumLoadLevels, 1);
    EXPECT_TRUE(rec.Has("Loading level at 'Levels/Menu'...\n"));

    // Start-up has already noted LuaClose, so the record is emptied first and the list below
    // matches only what Shutdown calls.
    rec.calls.clear();
    app.Shutdown();
    ExpectInOrder(rec, {"cWorld::ClearAll", "LuaClose", "ShutdownScorerSystem", "CMenu::CloseIntroBook", "SoundLevelReset",
                        "CEffectSystem::DestroyInstance", "SoundSystemShutdown", "ShutdownPhysics", "~CMenu",
                        "DestroySurfaceTable", "ShutdownInputDevices", "UnmountPacks", "SaveConfig"});
}

TEST(Startup, SameLevelAgainSkipsTheReloadUnlessForced) {
    ResetAppState();
    TestApp app;
    ASSERT_TRUE(app.Init());
    {
        CallRecorder rec;
        // This name differs from the loaded Levels/Menu only in case and must count as the same
        // level: the engine takes its reload path, and Find gives a negative position for the
        // LevelInitEngine3D that was not called.
        app.LoadLevel("levels/MENU", false);
        EXPECT_GE(rec.Find("LevelReloadEngine3D"), 0);
        EXPECT_LT(rec.Find("LevelInitEngine3D"), 0);
        EXPECT_GE(rec.Find("cWorld"), 0); // the world is rebuilt all the same
    }
    // The flag holds for one load: the same level now goes through the full LevelInitEngine3D, and
    // LoadLevel puts the flag back to 0.
    GetAppVars().ForceReload = 1;
    {
        CallRecorder rec;
        app.LoadLevel("Levels/Menu", false);
        EXPECT_GE(rec.Find("LevelInitEngine3D"), 0);
        EXPECT_EQ(GetAppVars().ForceReload, 0);
    }
    app.Shutdown();
}

TEST(Startup, LevelChangeReleasesThePhysicsSceneBeforeTheEngineAndMakesItAfter) {
    ResetAppState();
    TestApp app;
    ASSERT_TRUE(app.Init());
    {
        CallRecorder rec;
        app.LoadLevel("Levels/Other", false);
        // The old scene goes before the engine ends its level, and the new one must exist before
        // the level's collision is loaded and the world is built.
        ExpectInOrder(rec, {"ReleasePhysicsScene", "LevelEndEngine3D", "SetMapPath", "LevelInitEngine3D",
                            "CreatePhysicsScene", "LoadLevelCollision", "cWorld"});
        EXPECT_LT(rec.Find("CreatePhysicsScene"), rec.Find("LoadLevelCollision"));
    }
    {
        // the world and its scene manager go before the SDK
        CallRecorder rec;
        app.Shutdown();
        ExpectInOrder(rec, {"cWorld::ClearAll", "ShutdownPhysics"});
        // The order of calls does not show whether everything was released, so the logged lines
        // are searched for a complaint as well.
        for (const std::string& line : rec.lines)
            EXPECT_EQ(line.find("outlives the SDK"), std::string::npos) << line;
    }
}

TEST(Startup, CommandLineOptions) {
    ResetAppState();
    struct OptionApp : TestApp {
        std::vector<std::string> seen;
        bool HandleOption(const char* n, const char* v) override {
            seen.push_back(std::string(n) + "=" + v);
            return false;
        }
    };
    // The command line is fixed at construction: rebuild one with a text.
    struct LineApp : OptionApp {
        // The buffer is released with std::free, so its replacement has to come from malloc, as
        // strdup's does. It must be in place before ParseCommandLine reads it.
        explicit LineApp(const char* line) {
            std::free(m_commandLine);
            m_commandLine = strdup(line);
        }
    } line("-map:\"Levels/A B\" -WINDOW x -v:'1 -2'");
    line.ParseCommandLine();
    // Option names keep their case, either kind of quote is stripped while the spaces inside stay,
    // and an option without a colon arrives with an empty value.
    EXPECT_EQ(line.seen, (std::vector<std::string>{"map=Levels/A B", "WINDOW=", "v=1 -2"}));
    // Full screen is switched on first, so the 0 after InitPhase1 shows a real change: -WINDOW
    // works in capitals, even though HandleOption returned false for it.
    GetRenderVars().FullScreen = 1;
    line.InitPhase1();
    EXPECT_EQ(GetRenderVars().FullScreen, 0);
    line.Shutdown();
}

TEST(LoadingTips, CountIndexAndActionNames) {
    ResetAppState();
    // Static storage lets the lambda below use the map without a capture, and the counts changed
    // later in the test reach it too.
    static std::map<std::string, std::string> texts;
    texts = {{"LoadingTips_Out_N", "5"}, {"LoadingTips_Out_2", "Press [Player.Jump] to jump."}};
    GetAppServices().getLanguageText = [](const char* key) -> const char* {
        auto it = texts.find(key);
        return it == texts.end() ? nullptr : it->second.c_str();
    };
    GetAppServices().getActionControlName = [](char* out, int size, const char* set, const char* action,
                                               const char* device) {
        snprintf(out, size_t(size), "%s:%s/%s", device, set, action);
        return true;
    };
    TestApp app;
    // With a count of 5 the counter picks entry 12 % 5 = 2, so LoadingTips_Out_2 is shown and the
    // counter moves on to 13.
    GetAppVars().iLoadMsgString = 12;
    app.ShowLoadingTip("Levels/Swamp");
    EXPECT_EQ(GetAppVars().iLoadMsgString, 13);
    EXPECT_EQ(GetAppVars().LoadMsgString, "Press Pad1:Player/Jump to jump.");
    // A short name shows nothing and keeps the counter.
    app.ShowLoadingTip("Levels/");
    EXPECT_EQ(GetAppVars().iLoadMsgString, 13);
    // A zero or non-number count cannot divide by zero.
    for (const char* bad : {"0", "abc", "-3"}) {
        texts["LoadingTips_Out_N"] = bad;
        app.ShowLoadingTip("Levels/Swamp");
        EXPECT_EQ(GetAppVars().iLoadMsgString, 13) << bad;
    }
    // Without flags the level name decides, in any case of letters. The last argument turns Menu
    // to Ind, but the middle one wins over both it and the name: Temple with both set gives Out.
    EXPECT_STREQ(LoadingTipKind("Levels/temple", false, false), "Ind");
    EXPECT_STREQ(LoadingTipKind("Levels/Menu", false, false), "Out");
    EXPECT_STREQ(LoadingTipKind("Levels/Menu", false, true), "Ind");
    EXPECT_STREQ(LoadingTipKind("Levels/Temple", true, true), "Out");
}

TEST(LoadingTips, UnbalancedBracketsEndTheReplacing) {
    char out[256];
    // Each reference gets the same answer, itself shaped like a reference. Inserted text must not
    // be scanned again, or the new name would be replaced in its turn.
    auto lookup = [](char* o, int size, const char*, const char*) {
        snprintf(o, size_t(size), "[A.B]"); // a name that looks like a reference
        return true;
    };
    // A reference runs from a bracket to the next dot and on to the next closing bracket. In the
    // last case the dot before the bracket does not count, and "[c] d.e]" is taken as one
    // reference, inner bracket included.
    struct Case {
        const char* text;
        const char* result;
    } cases[] = {{"a [x.y] b [c.d]", "a [A.B] b [A.B]"},
                 {"a ] . [x", "a ] . [x"},
                 {"a [x y] b", "a [x y] b"},
                 {"[x.y", "[x.y"},
                 {"a . b [c] d.e]", "a . b [A.B]"}};
    for (const Case& c : cases) {
        ReplaceActionReferences(c.text, out, sizeof(out), lookup);
        EXPECT_STREQ(out, c.result) << c.text;
    }
}

// The entry's rules.
TEST(Entry, LanguageAndAdapterRules) {
    // Steam's names match without regard to case, and a name with no match gives null, so a caller
    // has to test the result.
    EXPECT_STREQ(LanguageFromSteam("portuguese"), "Brazilian_Portuguese");
    EXPECT_STREQ(LanguageFromSteam("FRENCH"), "French");
    EXPECT_EQ(LanguageFromSteam("russian"), nullptr);
    EXPECT_STREQ(LanguageFromSystem(86), "Spanish");
    EXPECT_STREQ(LanguageFromSystem(25), "English");
    bool usable;
    EXPECT_EQ(AdapterLevelFromDxgi("INTEL HD", 1024, 0, &usable), 1);
    // This call and the next differ by one in the third argument, 1502 against 1501, and so pin
    // the limit between levels 5 and 4.
    EXPECT_EQ(AdapterLevelFromDxgi("NVIDIA", 1999, 1502, &usable), 5);
    EXPECT_EQ(AdapterLevelFromDxgi("NVIDIA", 1999, 1501, &usable), 4);
    EXPECT_EQ(AdapterLevelFromDxgi("AMD", 100, 2901, &usable), 2);
    AdapterLevelFromDxgi("AMD", 0, 0, &usable);
    EXPECT_FALSE(usable);
    EXPECT_EQ(AdapterLevelFromD3D9("INTEL", 1500), 1);
    EXPECT_EQ(AdapterLevelFromD3D9("X", 3705), 4);
    EXPECT_EQ(AdapterLevelFromD3D9("X", 0), 0);
}

// Holds the code the exit hook receives. The tests set it to 1000, a code neither of them expects,
// so a hook that never ran cannot pass for an exit.
int g_exitCode = 1000;

TEST(Entry, SecondCopyIsRefusedWithTheLocalisedMessage) {
    ResetAppState();
    TempUserHome home;
    std::string runtime = home.Root() + "/run";
    ::mkdir(runtime.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("LC_ALL", "fr_FR.UTF-8", 1);
    ASSERT_TRUE(MakeFolders(home.StateFolder()));
    int fd = ::open((home.StateFolder() + "/QuellGameClass.lock").c_str(), O_RDWR | O_CREAT, 0600);
    // An flock lock belongs to the open file, not to the process, so this descriptor can play the
    // first copy while the check below, opening the file itself, is refused. It stays open until
    // the checks are done.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    MessageBoxResetState();
    g_exitCode = 1000;
    // The hook takes the exit code in place of ending the process, so the test can go on to read
    // the message box.
    SetProcessExitHook([](int code) { g_exitCode = code; });
    SingleInstanceCheck();
    EXPECT_EQ(g_exitCode, -1);
    EXPECT_STREQ(MessageBoxLastText(), "Duskmire: Oath of Cinders est déjà en cours d'exécution.");
    EXPECT_STREQ(MessageBoxLastCaption(), GetProductTitle());
    ::close(fd);
    SetProcessExitHook(nullptr);
    ::unsetenv("LC_ALL");
    ::unsetenv("XDG_RUNTIME_DIR");
}

TEST(Entry, DataRoot) {
    // With the flag false the root is one step above a bin folder: the working folder if it is
    // one, else the program's own. With it true the working folder is used as it stands. The ".."
    // is appended as text and not resolved.
    EXPECT_EQ(DataRootFor("/g/bin", "/x/y/duskmire", false), "/g/bin/..");
    EXPECT_EQ(DataRootFor("/g/Code/build", "/g/Code/build/bin/duskmire", false), "/g/Code/build/bin/..");
    EXPECT_EQ(DataRootFor("/g/data", "/g/bin/duskmire", true), "/g/data");
}

// The shutdown saves the configuration into the user's folder, waits for a
// running save job and ends the process with 0.
TEST(Shutdown, SavesConfigurationAndWaitsForTheSaveJob) {
    ResetAppState();
    TempUserHome home;
    std::string data = home.Root() + "/game";
    ::mkdir(data.c_str(), 0700);
    ::mkdir((data + "/Scripts").c_str(), 0700);
    // The working folder belongs to the whole process, so it is noted here and put back at the end
    // for the tests that follow.
    std::string before = GetWorkingFolder();
    ASSERT_TRUE(SetWorkingFolder(data.c_str()));
    // This stub writes a real file, so the test can look for it on disk after the shutdown. The
    // size leaves out the text's closing zero.
    GetAppServices().saveConfig = [] {
        std::string folder = GetGameUserFolder(GetUserConfigDir(), true);
        const char text[] = "## Begin\nFrameCounter = 1\n## End\n";
        return WriteFileAtomic(folder + "/Duskmire.localcfg", text, sizeof(text) - 1);
    };
    WindowSystemShutdown();
    WindowSystemInit(false);
    g_exitCode = 1000;
    SetProcessExitHook([](int code) { g_exitCode = code; });
    {
        CWinApp app(nullptr, nullptr, "", 1);
        SetApp(&app);
        EXPECT_EQ(GetWorkingFolder(), data); // a data folder is kept as the working folder
        ASSERT_TRUE(app.Init());
        // The save job may read the block after the request returns, so the block is static and
        // outlives this scope.
        static char block[4096];
        RequestCloudSave(block, sizeof(block), "Duskmire.profile");
        app.Shutdown();
        // The save was requested just before Shutdown, so an idle job with a result other than
        // running shows that the shutdown waited for it.
        EXPECT_FALSE(IsSaveDataBusy());
        EXPECT_NE(GetSaveDataResult(), HARD_SAVE_RUNNING);
        // Cleared while the object still exists, since app is destroyed at the end of this block
        // and the global pointer would dangle.
        SetApp(nullptr);
    }
    EXPECT_EQ(g_exitCode, 0);
    std::ifstream saved(home.Root() + "/config/Quellworks/DuskmireVyr/Duskmire.localcfg");
    EXPECT_TRUE(saved.good());
    SetProcessExitHook(nullptr);
    SetWorkingFolder(before.c_str());
}

} // namespace

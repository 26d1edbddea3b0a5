// The Editor library's text and file services, its file dialogs, its
// constants and its testers, with files kept in a temporary user data folder.
#include "../../EditorInterface/RecordingHost.h"
#include "LibTestMachine.h"

#include "EditorInterface/EditorInterface.h"
#include "EditorInterface/EditorScriptObjects.h"
#include "EditorInterface/Testers/EditorAnimTester.h"
#include "EditorInterface/Testers/EditorSceneTester.h"
#include "LuaInterface/Libs/EditorLib.h"
#include "platform/userfs/UserFolders.h"
#include "platform/window/FileDialog.h"

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test gets its own temporary data folder through XDG_DATA_HOME and a running Lua machine
// with the Editor library. The interface, testers and dialog state are process-wide, so they are
// cleared around each test. No host is attached here.
class EditorLibServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/duskmire-edlib-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        home = pattern;
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        // hadXdg keeps an unset variable apart from one set to an empty string, so that TearDown
        // can restore either.
        const char* old = std::getenv("XDG_DATA_HOME");
        savedXdg = old ? old : "";
        hadXdg = old != nullptr;
        ::setenv("XDG_DATA_HOME", home.c_str(), 1);
        user = GetGameUserFolder(GetUserDataDir(), true);
        ASSERT_FALSE(user.empty());
        LuaInstallEditorLibrary();
        LuaMachineServices services = {};
        // The machine hands back its editor script objects through this service when it closes, so
        // the service is set before m.Start() and removed only after m.Stop().
        services.releaseEditorScriptObjects = ReleaseEditorObjects;
        LuaSetMachineServices(services);
        ReleaseEditorInterface();
        FileDialogResetState();
        m.Start();
    }
    void TearDown() override {
        m.Stop();
        ReleaseEditorInterface();
        CEditorAnimTester::Release();
        CEditorSceneTester::Release();
        SetEditorHost(nullptr);
        LuaSetMachineServices(LuaMachineServices{});
        FileDialogResetState();
        if (hadXdg)
            ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        // rm removes the links it meets, not what they lead to, so the link to /etc that one test
        // leaves in the user folder goes without touching /etc.
        std::system(("rm -rf '" + home + "'").c_str());
    }
    // Writes the bytes unchanged and closes the file on return, so a script can read it at once.
    // The parent folder has to exist already.
    void Write(const std::string& path, const std::string& bytes) {
        std::ofstream f(path, std::ios::binary);
        f << bytes;
    }

    LibTestMachine m;
    std::string home, user, savedXdg;
    bool hadXdg = false;
};

TEST_F(EditorLibServicesTest, TextHelpersConstantsAndRotation) {
    struct Case {
        const char* expr;
        const char* expected;
    };
    const Case cases[] = {
        {"Editor.GetPrintableString('a\\nb\"c')", "\"a\\nb\\\"c\""},
        {"Editor.GetPrintableString('\\a\\b\\t\\v\\f\\r')", "\"\\a\\b\\t\\v\\f\\r\""},
        {"Editor.GetPrintableString([[x'[y]\\]])", "\"x\\'\\[y\\]\\\\\""},
        {"Editor.ContainsString('torch', 'rc'), Editor.ContainsString('torch', 'x')", "true,false"},
        {"Editor.BeginsWithString('torch', 'to'), Editor.BeginsWithString('torch', 'or')", "true,false"},
        {"Editor.EndsWithString('abab', 'ab'), Editor.EndsWithString('abcd', 'cd')", "false,true"},
        {"Editor.RotateV3D(1, 2, 3, 0, 0, 0)", "1,2,3"},
        {"Editor.IDOK, Editor.IDCANCEL, Editor.IDNO, Editor.IDTRYAGAIN, Editor.IDCONTINUE", "1,2,7,10,11"},
        {"Editor.GetMaxCollisionGroups()", "13"},
        {"Editor.CompareM3D('NoSuch.m3d', 'NoSuchEither.m3d')", "false,false,false"},
        {"Editor.GetText('Name?')", ""},
        {"Editor.GetActionsFilter(), Editor.IsTesterInRecordMode()", ",false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m.Eval(c.expr), c.expected) << c.expr;
    // Turning (1, 0, 0) by 90 gives y = 1, so angles are in degrees. select returns y and z, and
    // the multiplication keeps just y. Scaling and rounding then accept a y from 0.9995 to just
    // under 1.0005.
    EXPECT_EQ(m.Eval("math.floor(select(2, Editor.RotateV3D(1, 0, 0, 0, 0, 90)) * 1000 + 0.5)"), "1000");
    int count = 0;
    ASSERT_EQ(m.Run("n = 0 for _ in pairs(Editor) do n = n + 1 end"), "");
    count = int(m.Number("n"));
    EXPECT_EQ(count, 65 + 9) << "65 functions and the nine answers";
    const char* const groups[] = {
        "COLLISION_GROUP_NONE", "COLLISION_GROUP_GENERIC", "COLLISION_GROUP_VISIBLE", "COLLISION_GROUP_LOGIC",
        "COLLISION_GROUP_CHAR", "COLLISION_GROUP_WALL",    "COLLISION_GROUP_AI",      "COLLISION_GROUP_AI2D",
        "COLLISION_GROUP_AI3D", "COLLISION_GROUP_PLAYER",  "COLLISION_GROUP_DYNELEM", "COLLISION_GROUP_PARTICLES",
        "COLLISION_GROUP_AI_AUX"};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(EditorCollisionGroup(groups[i]), i) << groups[i];
    // A group may also be given in digits: 13 is accepted although no name above has that number.
    // Group 0 is reached by the name COLLISION_GROUP_NONE but not as "0"; -1 means unknown.
    EXPECT_EQ(EditorCollisionGroup("13"), 13);
    EXPECT_EQ(EditorCollisionGroup("0"), -1);
    EXPECT_EQ(EditorCollisionGroup("COLLISION_GROUP_ALL"), -1);
}

TEST_F(EditorLibServicesTest, CompactSceneHeadersGiveTheirFrameRange) {
    // Builds the start of a compact scene: a text tag, a counted "M3D", one more byte, the same
    // text field four times, then four numbers of one byte each. A zero among them is kept, since
    // std::string holds zero bytes.
    auto header = [](const std::string& textField, int model, int animation, int first, int last) {
        std::string b = "[M3D,BIN,ETIQ:NO]";
        b += char(3);
        b += "M3D";
        b += char(17);
        for (int i = 0; i < 4; ++i) {
            // A length under 64 takes one byte. A longer one puts its low six bits in the first
            // byte, with the top bit set, and the rest in the second: 511 gives 63 and 7, since 63
            // + 7 * 64 = 511.
            if (textField.size() < 64) {
                b += char(textField.size());
            } else {
                b += char(0x80 | (textField.size() & 63));
                b += char(textField.size() >> 6);
            }
            b += textField;
        }
        b += char(model);
        b += char(animation);
        b += char(first);
        b += char(last);
        return b;
    };
    int first = 0, last = 0;
    ASSERT_TRUE(ReadM3DFrameRange(header("x", 0, 1, 0, 50), &first, &last));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 50);
    // 600 = 24 + 9 * 64: two bytes, and too long for the header's buffer.
    EXPECT_TRUE(ReadM3DFrameRange(header(std::string(511, 'a'), 0, 1, 3, 9), &first, &last));
    EXPECT_FALSE(ReadM3DFrameRange(header(std::string(600, 'a'), 0, 1, 3, 9), &first, &last));
    EXPECT_FALSE(ReadM3DFrameRange(header("x", 1, 1, 0, 50), &first, &last)) << "a static model";
    EXPECT_FALSE(ReadM3DFrameRange(header("x", 0, 0, 0, 50), &first, &last)) << "no animation";
    EXPECT_FALSE(ReadM3DFrameRange(header("x", 0, 1, 5, 4), &first, &last)) << "no frame range";
    EXPECT_FALSE(ReadM3DFrameRange("[M3D,TXT,ETIQ:NO]", &first, &last));
    Write(user + "/Scene.M3D", header("x", 0, 1, 2, 40));
    EXPECT_EQ(m.Eval("Editor.GetM3DFrames('" + user + "/Scene.M3D')"), "2,40");
    Write(user + "/Copy.M3D", header("x", 0, 1, 2, 40));
    EXPECT_EQ(m.Eval("Editor.CompareM3D('" + user + "/Scene.M3D', '" + user + "/Copy.M3D')"), "true,true,true");
    // One letter changes and the length does not, and only the third answer turns false, so that
    // is the one that depends on the contents.
    Write(user + "/Copy.M3D", header("y", 0, 1, 2, 40));
    EXPECT_EQ(m.Eval("Editor.CompareM3D('" + user + "/Scene.M3D', '" + user + "/Copy.M3D')"), "true,true,false");
}

TEST_F(EditorLibServicesTest, FileFunctionsWorkInTheUserFolderAndRefuseOthers) {
    // Holds the opening Lua quote and the folder but no closing quote; each call appends the rest
    // of its path and the quote. Appending without a slash, as in q + "Other'", names a sibling
    // folder that shares the whole prefix.
    const std::string q = "'" + user;
    EXPECT_EQ(m.Eval("Editor.MakeDir(" + q + "/Maps')"), "0");
    EXPECT_EQ(m.Eval("Editor.MakeDir(" + q + "/Maps')"), "-1") << "already there";
    Write(user + "/Maps/Level.lua", "-- first line\nsecond\n");
    Write(user + "/Maps/Model.ini", "[Preset:Red]\nPreset:Blue=1\nOther=2\n");
    EXPECT_EQ(m.Eval("Editor.ReadLineFromLua(" + q + "/Maps/Level.lua')"), "-- first line");
    EXPECT_EQ(m.Eval("Editor.CopyFile(" + q + "/Maps/Level.lua', " + q + "/Maps/Copy.lua')"), "1");
    // The list opens with the folder itself, then the matching names in alphabetical order,
    // although Level.lua was made before Copy.lua.
    EXPECT_EQ(m.Eval("table.concat(Editor.GetFolderFiles(" + q + "/Maps/*.lua'), ',')"),
              user + "/Maps,Copy.lua,Level.lua");
    // Model.m3d is never created: the presets come from the .ini beside it with the same base
    // name. A [Preset:Red] section and a Preset:Blue key both count, while Other does not.
    EXPECT_EQ(m.Eval("table.concat(Editor.GetModelPresets(" + q + "/Maps/Model.m3d'), ',')"), "Red,Blue");
    EXPECT_EQ(m.Eval("Editor.DeleteFile(" + q + "/Maps/Copy.lua'), Editor.DeleteFile(" + q + "/Maps/Copy.lua')"),
              "1,0");
    EXPECT_EQ(m.Eval("Editor.GetFolderFiles(" + q + "/Maps/*.txt')"), "");
    // Outside the data folders: refused with a log line and the failure result.
    struct Case {
        const char* expr;
        const char* expected;
        const char* function;
    };
    const Case cases[] = {
        {"Editor.MakeDir('/tmp/duskmire-edlib-outside')", "-1", "MakeDir"},
        {"Editor.DeleteFile('/etc/hostname')", "0", "DeleteFile"},
        {"Editor.CopyFile('/etc/hostname', 'Copied.txt')", "0", "CopyFile"},
        {"Editor.GetFolderFiles('/etc/*')", "", "GetFolderFiles"},
        {"Editor.ReadLineFromLua('../../../../../../etc/hostname')", "", "ReadLineFromLua"},
        {"Editor.CompareM3D('/etc/hostname', '/etc/hostname')", "false,false,false", "CompareM3D"},
        {"Editor.GetM3DFrames('/etc/hostname')", "", "GetM3DFrames"},
        {"Editor.GetModelPresets('/etc/x.m3d')", "", "GetModelPresets"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m.Eval(c.expr), c.expected) << c.expr;
        EXPECT_TRUE(m.Logged((std::string("Editor.") + c.function + ": ").c_str())) << c.expr;
    }
    // MakeDir also answers -1 for a folder that exists, so its result alone does not show that
    // nothing was created.
    struct stat st;
    EXPECT_NE(::stat("/tmp/duskmire-edlib-outside", &st), 0);
    // The user's folder's sibling is not inside it, nor is a link that leads out of it.
    EXPECT_EQ(m.Eval("Editor.MakeDir(" + q + "Other')"), "-1");
    // A path through this link begins with the user folder, so comparing prefixes would accept it;
    // the link has to be resolved. For MakeDir the last part does not exist yet, so the decision
    // rests on the folder above it.
    ASSERT_EQ(::symlink("/etc", (user + "/Out").c_str()), 0);
    EXPECT_EQ(m.Eval("Editor.ReadLineFromLua(" + q + "/Out/hostname')"), "");
    EXPECT_EQ(m.Eval("Editor.MakeDir(" + q + "/Out/duskmire-made')"), "-1");
}

TEST_F(EditorLibServicesTest, FileDialogsAnswerAQueuedPathOrCancel) {
    EXPECT_EQ(m.Eval("Editor.GetOpenFileName('Models', '*.m3d')"), "nil");
    EXPECT_EQ(FileDialogLastRequest().title, "Select .M3D to export");
    EXPECT_EQ(FileDialogLastRequest().folder, "Models");
    EXPECT_EQ(FileDialogLastRequest().filter, "*.m3d");
    FileDialogQueuePath("Models/Torch.m3d");
    EXPECT_EQ(m.Eval("Editor.GetOpenFileName()"), "Models/Torch.m3d");
    FileDialogQueuePath("Levels/Saved.lua");
    EXPECT_EQ(m.Eval("Editor.GetSaveFileName('Levels', '*.lua')"), "Levels/Saved.lua");
    EXPECT_EQ(FileDialogLastRequest().title, "Save");
    EXPECT_TRUE(FileDialogLastRequest().save);
    // Each queued path answered one dialog, so the queue is empty and this one counts as
    // cancelled. The total below includes both cancelled dialogs.
    EXPECT_EQ(m.Eval("Editor.GetSaveFileName()"), "nil");
    EXPECT_EQ(FileDialogShownCount(), 4);
}

TEST_F(EditorLibServicesTest, TesterFunctionsReachBothTestersAndTheHostHearsTheTools) {
    RecordingHost host;
    host.answers["GetAnimTesterAction"] = "Walk";
    SetEditorHost(&host);
    // The same functions feed both testers, and the filter name decides which one gets the data:
    // 'Sound' goes to the animation tester, 'SceneCam' to the scene tester. Record mode is set
    // twice to show that a repeated call does not switch it back.
    ASSERT_EQ(m.Run("Editor.EnableAnimTesterTool() Editor.EnableSceneTesterTool() Editor.SetAnimTesterAction('Run') "
                    "Editor.SetRecordModeForAnmTest(true) Editor.SetRecordModeForAnmTest(true) "
                    "Editor.AddEventFilter('Common', 'Sound', '', '', '') Editor.AddEventFilter('Common', 'SceneCam', '', '', '') "
                    "Editor.AddEventTypeToFilter('Common', 'Sound', 'Step', 'S.Step', 1, 2, 3, 'x') "
                    "Editor.AddEventTypeToFilter('Common', 'SceneCam', 'Cut', 'S.Cut', 1, 2, 3, '') "
                    "Editor.AddEventTypeToFilter('Common', 'Sound', 5, 'S.Bad', 1, 2, 3, '') "
                    "Editor.AddActionFilter('Fight', 'S.Hit') Editor.ReloadActionsOfFilter('Fight') "
                    "Editor.RefreshSelectedEventProperties() Editor.SelectSceneActor('Kestrel')"),
              "");
    // The stored action filter text changes only through the host's choice.
    EXPECT_EQ(m.Eval("Editor.GetAnimTesterAction(), Editor.IsTesterInRecordMode(), Editor.GetActionsFilter()"),
              "Walk,true,");
    CEditorAnimTester* anim = CEditorAnimTester::Get();
    CEditorSceneTester* scene = CEditorSceneTester::Get();
    // Each tester keeps its own filters; a type argument that does not read adds nothing.
    ASSERT_NE(anim->FindEventType("Sound", "Step", "Common"), nullptr);
    EXPECT_EQ(anim->FindEventType("Sound", "Step", "Common")->params.size(), 0u);
    EXPECT_EQ(anim->FindEventFilter("Sound")->types.size(), 1u);
    EXPECT_EQ(anim->FindEventFilter("SceneCam"), nullptr);
    EXPECT_EQ(scene->FindEventFilter("Sound"), nullptr);
    EXPECT_NE(scene->FindEventType("SceneCam", "Cut", nullptr), nullptr);
    EXPECT_EQ(anim->GetActionFilterCount(), 1);
    EXPECT_EQ(scene->SelectedActor(), "Kestrel");
    ASSERT_EQ(m.Run("Editor.DisableSceneTesterTool() Editor.ClearActionFilter() Editor.SetRecordModeForAnmTest(false)"), "");
    EXPECT_EQ(m.Eval("Editor.IsTesterInRecordMode()"), "false");
    EXPECT_EQ(anim->GetActionFilterCount(), 1);
    // Clearing leaves one entry, 'All', in place of 'Fight'. The count is 1 before and after, so
    // only the name shows the change.
    EXPECT_STREQ(anim->GetActionFilterName(0), "All");
    // The second number tells the tools apart: 0 for animation, 1 for the scene. The second
    // EnableTesterTool(1,1) comes from SelectSceneActor, which turns the scene tool on again.
    // Reading the record mode and the action filter adds no entry, as both are answered without
    // the host.
    const std::vector<std::string> expected = {"EnableTesterTool(1,0)", "EnableTesterTool(1,1)",
                                               "SetAnimTesterAction(Run)", "TesterDataChanged()",
                                               "RefreshSelectedEventProperties()", "EnableTesterTool(1,1)",
                                               "GetAnimTesterAction()", "EnableTesterTool(0,1)",
                                               "TesterDataChanged()"};
    EXPECT_EQ(host.calls, expected);
    EXPECT_EQ(m.Eval("Editor.GetTrackTimingManager() == Editor.GetTrackTimingManager()"), "true");
    EXPECT_EQ(m.Eval("Editor.GetGrassBuilder().cellSize, Editor.GetGrassBuilder().brushSize"), "50,100");
    // The host is a local of this test and is gone before TearDown stops the machine, so it is
    // detached here.
    SetEditorHost(nullptr);
}

} // namespace

// The editor interface as scripts drive it (Game.GetEditorInterface() and
// the Editor library), with and without an editor host.
#include "../../EditorInterface/RecordingHost.h"
#include "LibTestMachine.h"

#include "EditorInterface/EditorInterface.h"
#include "EditorInterface/EditorScriptObjects.h"
#include "EditorInterface/PropertiesDialog.h"
#include "LuaInterface/Libs/EditorLib.h"
#include "platform/window/MessageBox.h"
#include "platform/window/PopupMenu.h"

#include <cstring>

namespace {

// Tests reach the editor interface through the Lua global ed. The recording host is a member but
// is not attached here, so each test starts without a host and calls SetEditorHost(&host) where it
// wants one.
class EditorLibTest : public ::testing::Test {
protected:
    void SetUp() override {
        LuaInstallEditorLibrary();
        LuaMachineServices services = {};
        services.releaseEditorScriptObjects = ReleaseEditorObjects;
        LuaSetMachineServices(services);
        ReleaseEditorInterface();
        m.Start();
        ASSERT_EQ(m.Run("ed = Game.GetEditorInterface()"), "");
    }
    // The machine stops while the host and the release service are still in place, because closing
    // it releases the wrapped controls and reports that to the host. The host is detached before
    // the fixture destroys it.
    void TearDown() override {
        m.Stop();
        SetEditorHost(nullptr);
        ReleaseEditorInterface();
        LuaSetMachineServices(LuaMachineServices{});
        MessageBoxResetState();
    }
    LibTestMachine m;
    RecordingHost host;
};

// New callbacks go to the head of their list, so 'Two' comes before 'One'. In the popup menu a
// separator takes up a position like any other item, and a submenu numbers its own items from 0.
TEST_F(EditorLibTest, InterfaceEdgeCases) {
    struct Case {
        const char* what;
        const char* code; // statements run first
        const char* expr;
        const char* expected;
    };
    // Lua's rules for lists show in the joined results: a call that returns nothing becomes nil in
    // the middle of a list but vanishes at its end. Three refused calls therefore read "nil,nil",
    // and a single one reads as an empty text. Numbers lose their fraction toward zero, so 6.9
    // addresses entry 6 and -3.7 stores -3. GetMaxSectors refuses a surplus argument, while
    // NewCallback checks only the leading ones.
    const Case cases[] = {
        {"type", "", "tostring(ed)", "Game BaseType: EditorInterface"},
        {"max sectors", "", "ed:GetMaxSectors()", "128"},
        {"fresh entries", "", "ed:GetSectorFromArray(0), ed:GetSectorFromArray(127)", "-1,-1"},
        {"set and read", "ed:SetSectorFromArray(5, 12)", "ed:GetSectorFromArray(5), ed:GetSectorFromArray(4)",
         "12,-1"},
        {"truncated entry and index", "ed:SetSectorFromArray(6.9, -3.7)", "ed:GetSectorFromArray(6)", "-3"},
        {"cleared", "ed:SetSectorFromArray(5, 12) ed:ClearSectorArray()", "ed:GetSectorFromArray(5)", "-1"},
        {"entry outside refused", "ed:SetSectorFromArray(128, 3) ed:SetSectorFromArray(-1, 3)",
         "ed:GetSectorFromArray(128), ed:GetSectorFromArray(-1)", "nil"},
        {"callback made once", "a = ed:NewCallback('Cb') b = ed:NewCallback('Cb')", "a ~= nil, b, ed:GetCallback('Cb') == a",
         "true,nil,true"},
        {"callback head", "ed:NewCallback('One') ed:NewCallback('Two')", "ed.oFirstCallback.Name, ed.oFirstCallback.oNext.Name",
         "Two,One"},
        {"callback deleted once", "ed:NewCallback('Cb')", "ed:DeleteCallback('Cb'), ed:DeleteCallback('Cb')",
         "true,false"},
        {"delete is case-exact", "ed:NewCallback('Cb')", "ed:DeleteCallback('cb'), ed:GetCallback('Cb') ~= nil",
         "false,true"},
        {"empty name", "", "ed:GetCallback('')", ""},
        {"callback comment", "c = ed:NewCallback('Cb') c.Comment = 'note' c.Params = 'p'", "c.Comment, c.Params, c.Function",
         "note,p,"},
        {"new record's name empty until made", "c = ed:NewCallback('Named')", "c.Name", "Named"},
        {"popup before create", "", "ed:AddPopUpMenuItem_String('A', 'x'), ed:AddPopUpMenuItem_SubMenuItem_String('A', 'x')",
         "-1,-1"},
        {"popup create", "", "ed:CreatePopUpMenu()", "1"},
        {"submenu item needs a submenu", "ed:CreatePopUpMenu()", "ed:AddPopUpMenuItem_SubMenuItem_String('Save', 'x')",
         "-1"},
        {"positions", "ed:CreatePopUpMenu()",
         "ed:AddPopUpMenuItem_String('A', 'a'), ed:AddPopUpMenuItem_Separator(), ed:AddPopUpMenuItem_SubMenu('Tools'), "
         "ed:AddPopUpMenuItem_SubMenuItem_String('Save', 's'), ed:AddPopUpMenuItem_SubMenuItem_Separator()",
         "0,1,2,0,1"},
        {"value methods without a host", "", "ed:GetConsoleSize(), ed:GetTabSize(), ed:GetCustomColor(3), ed:GetVisibleTemplateMembers('T')",
         "0,0,0,false"},
        {"control methods without a host", "", "ed:AddMenu('Level', 'L', 0)", ""},
        {"members", "ed.KinematicMoveMode = 3", "ed.KinematicMoveMode, ed.OriginalPositionUserView.x", "3,0"},
        {"constants", "", "ESD_BOOLEAN, ESD_COLOR, ESD_EMPTYLINE", "1,8,14"},
        {"wrong signature gives nothing", "ed:SetSectorFromArray(7, 9)",
         "ed:GetSectorFromArray('7'), ed:GetMaxSectors(1), ed:NewCallback(5)", "nil,nil"},
        {"prefix accepts more", "", "ed:NewCallback('Extra', 1, 2) ~= nil", "true"},
        {"unknown name", "", "ed.NoSuchMethod == nil", "true"},
    };
    for (const Case& c : cases) {
        // Each row gets a new interface, and ed has to be fetched again after the release, or it
        // would still refer to the old one. The machine is shared, so globals such as a and c
        // survive from row to row.
        ReleaseEditorInterface();
        ASSERT_EQ(m.Run("ed = Game.GetEditorInterface() " + std::string(c.code)), "") << c.what;
        EXPECT_EQ(m.Eval(c.expr), c.expected) << c.what;
    }
}

TEST_F(EditorLibTest, PopupKeysKeepTheFirstScriptAndAChoiceBecomesTheHostsRequest) {
    ASSERT_EQ(m.Run("ed:CreatePopUpMenu() ed:AddPopUpMenuItem_String('Go', 'first') "
                    "ed:AddPopUpMenuItem_String('Go', 'second') ed:AddPopUpMenuItem_SubMenu('Tools') "
                    "ed:AddPopUpMenuItem_SubMenuItem_String('Save', 'EditorConfig.SaveConfig()')"),
              "");
    CEditorInterface* ed = CEditorInterface::GetInstance();
    // A repeated name still gets an item of its own, so the top menu holds two 'Go' items and
    // Tools; 'Save' counts in the submenu alone.
    EXPECT_EQ(PopupItemCount(ed->GetPopupMenu()), 3);
    EXPECT_STREQ(ed->PopupScript("Go"), "first");
    // A submenu item's script is stored under the submenu's name, a slash and the item's name,
    // which keeps it apart from a top-level item of the same name.
    EXPECT_STREQ(ed->PopupScript("Tools/Save"), "EditorConfig.SaveConfig()");
    // Without a host a choice changes nothing; with one it raises the request.
    ed->OnPopupMenuCommand(ed->GetPopupMenu(), 1);
    SetEditorHost(&host);
    // A command is a menu together with a position inside it: item 2 of the top menu is Tools, and
    // position 0 in that submenu is 'Save'. The script's text is passed to the host as a request.
    ed->OnPopupMenuCommand(PopupItemSubMenu(ed->GetPopupMenu(), 2), 0);
    EXPECT_TRUE(host.Requests().popupCommand);
    EXPECT_EQ(host.Requests().popupText, "EditorConfig.SaveConfig()");
    host.Requests().popupCommand = false;
    ed->OnPopupMenuCommand(ed->GetPopupMenu(), 1); // the second "Go": the first text stays
    EXPECT_EQ(host.Requests().popupText, "first");
    // No cursor item on HUD layer 0: the menu is not shown.
    EXPECT_EQ(m.Eval("ed:ShowPopUpMenu()"), "0");
}

TEST_F(EditorLibTest, MessageBoxStylesForEveryName) {
    struct Case {
        const char* buttons;
        const char* icon;
        unsigned style;
    };
    // The style combines a button value and an icon value, as in Win32: MB_YESNO is 0x4 and the
    // question icon 0x20, giving 0x24. Unknown or empty buttons count as MB_OK. An empty icon adds
    // nothing, but an unknown one gives 0x40, so the two must not be treated alike.
    const Case cases[] = {
        {"MB_OK", "", 0x0},
        {"", "", 0x0},
        {"MB_UNKNOWN", "", 0x0},
        {"MB_OKCANCEL", "", 0x1},
        {"MB_ABORTRETRYIGNORE", "", 0x2},
        {"MB_YESNOCANCEL", "", 0x3},
        {"MB_YESNO", "MB_ICONQUESTION", 0x24},
        {"MB_RETRYCANCEL", "MB_ICONEXCLAMATION", 0x35},
        {"MB_CANCELTRYCONTINUE", "MB_ICONWARNING", 0x36},
        {"MB_OK", "MB_ICONINFORMATION", 0x40},
        {"MB_OK", "MB_ICONASTERISK", 0x40},
        {"MB_OK", "MB_ICONSTOP", 0x10},
        {"MB_OK", "MB_ICONERROR", 0x10},
        {"MB_OK", "MB_ICONHAND", 0x10},
        {"MB_OK", "mb_iconhand", 0x40}, // names are exact; any other icon name informs
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditorMessageBoxStyle(c.buttons, c.icon), c.style) << c.buttons << " " << c.icon;
    // The queued number takes the place of the user's click and must come back to the script
    // unchanged.
    MessageBoxQueueAnswer(7);
    EXPECT_EQ(m.Eval("Editor.MessageBox('Save the level?', 'MB_YESNO', 'MB_ICONQUESTION')"), "7");
    EXPECT_STREQ(MessageBoxLastCaption(), "Editor");
    EXPECT_STREQ(MessageBoxLastText(), "Save the level?");
}

TEST_F(EditorLibTest, TheHostReceivesEveryForwardedOperationWithWholeNumbersTruncated) {
    SetEditorHost(&host);
    // Answers are given as text under the method's name. A method without an entry, such as
    // GetAltoEditorWindow below, answers 0.
    host.answers["AddMenu"] = "41";
    host.answers["GetTabSize"] = "4";
    host.answers["GetCustomColor"] = "255";
    host.answers["GetVisibleTemplateMembers"] = "1";
    struct Case {
        const char* call;
        const char* expected; // the host's record of it
        const char* result;
    };
    // Whole-number parameters are cut toward zero, so -1.9 becomes -1, while the 1.5 of
    // AddButtonToolBar and the 2.5 of AddElementToSplit keep their fraction. Flags arrive as 0 or
    // 1: the 7 given to AddElementToSplit becomes 1. AddSubSubMenuItem and AddSubMenuSeparator
    // drop surplus arguments.
    const Case cases[] = {
        {"ed:AddMenu('Level', 'LevelMenu', 2.9)", "AddMenu(Level,LevelMenu,2)", "Game BaseType: "},
        {"ed:AddSubMenuItem('Level', 'Reload', -1.9)", "AddSubMenuItem(Level,Reload,-1)", ""},
        {"ed:AddButtonToolBar('a', 'b', 1.5)", "AddButtonToolBar(a,b,1.5)", ""},
        {"ed:AddComboBox('c', 2)", "AddComboBox(c,2)", ""},
        {"ed:AddComboBoxElement('c', 'e', 3.7, 4.2)", "AddComboBoxElement(c,e,3,4)", ""},
        {"ed:AddSplitButtonToolBar('s', 't', 0.5)", "AddSplitButtonToolBar(s,t,0.5)", ""},
        {"ed:AddElementToSplit('s', 'e', 7, 2.5, 3)", "AddElementToSplit(s,e,1,2.5,3)", ""},
        {"ed:AddToolStrip(5.5)", "AddToolStrip(5)", ""},
        {"ed:AddSubSubMenuItem('a', 'b', 'extra')", "AddSubSubMenuItem(a,b)", ""},
        {"ed:GetMenuItem('a', 'b')", "GetMenuItem(a,b)", ""},
        {"ed:AddSubMenuSeparator(1, 'any')", "AddSubMenuSeparator()", ""},
        {"ed:AddSubSubMenuSeparator()", "AddSubSubMenuSeparator()", ""},
        {"ed:AddTemplateControl(2, 'T')", "AddTemplateControl(1,T)", ""},
        {"ed:AddPresetFunc('P', 'Lib.Fn')", "AddPresetFunc(P,Lib.Fn)", ""},
        {"ed:AddPresetFuncParam('x', 3.3)", "AddPresetFuncParam(x,3)", ""},
        {"ed:SetPresetFuncParamLabel('x', 1)", "SetPresetFuncParamLabel(x,1)", ""},
        {"ed:SetVisibleTemplateMembers(0, 'T')", "SetVisibleTemplateMembers(0,T)", ""},
        {"ed:GetVisibleTemplateMembers('T')", "GetVisibleTemplateMembers(T)", "true"},
        {"ed:UpdateCallbackControls()", "UpdateCallbackControls()", ""},
        {"ed:ClearCallbackControls()", "ClearCallbackControls()", ""},
        {"ed:ClearProperties()", "ClearProperties()", ""},
        {"ed:InitSectorPanels()", "InitSectorPanels()", ""},
        {"ed:SetPosGameWindow(10.9, -20.9)", "SetPosGameWindow(10,-20)", ""},
        {"ed:SetSizeEditorWindow(800, 600)", "SetSizeEditorWindow(800,600)", ""},
        {"ed:SetCustomColor(1, 65535)", "SetCustomColor(1,65535)", ""},
        {"ed:SetTabSize(3.99)", "SetTabSize(3)", ""},
        {"ed:SetConsoleSize(120)", "SetConsoleSize(120)", ""},
        {"ed:GetTabSize()", "GetTabSize()", "4"},
        {"ed:GetAltoEditorWindow()", "GetAltoEditorWindow()", "0"},
        {"ed:GetCustomColor(2.5)", "GetCustomColor(2)", "255"},
        {"ed:AddSectorToList('Hall', 1)", "AddSectorToList(Hall,1)", ""},
    };
    for (const Case& c : cases) {
        host.calls.clear();
        const std::string result = m.Eval(c.call);
        EXPECT_EQ(host.Last(), c.expected) << c.call;
        // An empty result in the table means that it is not checked. The others are compared as
        // prefixes, so whatever a wrapped menu prints after "Game BaseType: " does not matter.
        if (*c.result) {
            EXPECT_EQ(result.substr(0, std::strlen(c.result)), c.result) << c.call;
        }
    }
    // A wrong signature reaches nothing.
    host.calls.clear();
    // '4' is refused although Lua could turn it into a number, so a string does not pass for one
    // here. The other two calls fail by a surplus and a missing argument.
    m.Eval("ed:SetTabSize('4'), ed:GetTabSize(1), ed:AddMenu('Level')");
    EXPECT_TRUE(host.calls.empty());
    // The request flags.
    ASSERT_EQ(m.Run("ed:ShowTree() ed:LookAtCalled() ed:BringToCameraCalled() ed:SelectModeCalled()"), "");
    EXPECT_TRUE(host.Requests().showTree && host.Requests().lookAtKey && host.Requests().bringToCameraKey &&
                host.Requests().selectKey);
}

TEST_F(EditorLibTest, ControlsAreWrappedAndReleasedWhenTheMachineCloses) {
    SetEditorHost(&host);
    host.answers["AddMenu"] = "41";
    host.answers["ControlGet"] = "1";
    ASSERT_EQ(m.Run("a = ed:AddMenu('Level', 'L', 0) b = ed:AddMenu('Level', 'L', 0)"), "");
    // Two wrappers for one control, newest first.
    ASSERT_NE(FirstEditorObject(), nullptr);
    ASSERT_NE(FirstEditorObject()->GetNextWrapper(), nullptr);
    EXPECT_EQ(FirstEditorObject()->GetControl(), 41);
    EXPECT_EQ(FirstEditorObject()->GetNextWrapper()->GetControl(), 41);
    // Wrappers are not shared per control: each AddMenu result is an object of its own even when
    // the host returns the same 41. Two wrappers mean the same control when GetControl() agrees.
    EXPECT_EQ(m.Eval("a ~= b"), "true");
    host.calls.clear();
    // Reading a field of a wrapper becomes a host call with the control's number first and the
    // field's name last; the part between them is left unchecked.
    m.Eval("a.Checked");
    ASSERT_FALSE(host.calls.empty());
    EXPECT_EQ(host.calls.front().substr(0, 14), "ControlGet(41,");
    EXPECT_NE(host.calls.front().find(",Checked)"), std::string::npos);
    // The machine is stopped early, with the host still attached, so that the release can be
    // observed. It is started again at the end because TearDown stops it once more.
    m.Stop();
    EXPECT_EQ(FirstEditorObject(), nullptr);
    EXPECT_EQ(host.Last(), "EditorObjectsReleased()");
    m.Start();
}

TEST_F(EditorLibTest, CollisionGroupsByNameOrNumberAndDialogsClosedWithTheRest) {
    // No host is attached yet, as the visible groups are kept in the interface itself. '13' is
    // read as a number and accepted, '14' lies past the last group and is logged, and the
    // lower-case name matches none.
    ASSERT_EQ(m.Run("Editor.EnableCollisionGroupVisualization('COLLISION_GROUP_GENERIC', true) "
                    "Editor.EnableCollisionGroupVisualization('13', true) "
                    "Editor.EnableCollisionGroupVisualization('COLLISION_GROUP_NONE', true) "
                    "Editor.EnableCollisionGroupVisualization('14', true) "
                    "Editor.EnableCollisionGroupVisualization('collision_group_wall', true)"),
              "");
    CEditorInterface* ed = CEditorInterface::GetInstance();
    EXPECT_TRUE(ed->IsCollisionGroupVisible(1));
    EXPECT_TRUE(ed->IsCollisionGroupVisible(13));
    EXPECT_FALSE(ed->IsCollisionGroupVisible(2));
    EXPECT_FALSE(ed->IsCollisionGroupVisible(5)) << "names are compared exactly";
    EXPECT_TRUE(m.Logged("collision group '14' unknown"));
    EXPECT_FALSE(ed->SetCollisionGroupVisible(14, true));
    SetEditorHost(&host);
    host.answers["CreatePropertiesPanel"] = "7";
    // The host first creates the panel, and the number it returns is then used to place it, so the
    // two calls come in that order. The position 10.7, 20.2 is cut to 10, 20.
    EXPECT_EQ(m.Eval("Editor.CreatePropertiesDialog('Door', 10.7, 20.2) ~= nil"), "true");
    ASSERT_EQ(ed->Dialogs().size(), 1u);
    EXPECT_EQ(host.calls[host.calls.size() - 2], "CreatePropertiesPanel(Door)");
    EXPECT_EQ(host.Last(), "PanelSetLocation(7,10,20)");
    ed->NewCallback("Gone");
    // The dialog is told that its panel has appeared, so that CloseAll finds one on show to hide.
    ed->Dialogs()[0]->OnShowNotify();
    // Closing removes the callbacks and hides the dialogs but keeps the dialog objects, which is
    // why Dialogs()[0] can still be read below. The host is told last, once the panel is hidden.
    ed->CloseAll();
    EXPECT_EQ(ed->CallbackCount(), 0);
    EXPECT_FALSE(ed->Dialogs()[0]->IsShown());
    EXPECT_EQ(host.calls[host.calls.size() - 2], "PanelHide(7)");
    EXPECT_EQ(host.Last(), "DialogsClosed()");
}

TEST_F(EditorLibTest, SavingTheConfigurationCallsTheEditorsModuleThenTellsTheHost) {
    // The test supplies the EditorConfig module itself, with a counter in place of real saving.
    // SaveEditorConfig reaches it by these global names, and the counter shows that each save
    // calls it exactly once.
    ASSERT_EQ(m.Run("EditorConfig = {} saved = 0 function EditorConfig.SaveConfig() saved = saved + 1 end"), "");
    SetEditorHost(&host);
    CEditorInterface::GetInstance()->SaveEditorConfig();
    EXPECT_EQ(m.Eval("saved"), "1");
    EXPECT_EQ(host.Last(), "ConfigSaved()");
    // Without a host the module still runs.
    SetEditorHost(nullptr);
    CEditorInterface::GetInstance()->SaveEditorConfig();
    EXPECT_EQ(m.Eval("saved"), "2");
}

} // namespace

// Properties dialogs and their rows as scripts drive them, over a recording
// host whose panel operations come as "Panel<operation>(handle,...)".
#include "../../EditorInterface/RecordingHost.h"
#include "LibTestMachine.h"

#include "EditorInterface/EditorInterface.h"
#include "EditorInterface/EditorScriptObjects.h"
#include "EditorInterface/Host/PropertiesPanel.h"
#include "EditorInterface/PropertiesDialog.h"
#include "LuaInterface/Libs/EditorLib.h"
#include "World/World.h"

#include <algorithm>

namespace {

// A host whose panel tells a row's change as soon as the game sets its text,
// as a real panel's edit box would.
class NotifyingHost : public RecordingHost {
public:
    // Records the operation first, then dispatches the change before returning. A script handler
    // thus runs inside the very assignment that caused it, which the re-entry test needs. The
    // first argument is the panel handle and the second the row's name.
    void Send(const char* operation, const Args& args) override {
        RecordingHost::Send(operation, args);
        if (!std::strcmp(operation, "PanelSetStringValue") && args.size() >= 2)
            DispatchPanelNotice(std::stoll(args[0]), "change", {args[1]});
    }
};

// Gives each test an open dialog, d, on panel 5, and a script function Record that collects
// handler calls in the table calls. Requests to the panel are read from the host's record, and
// events from the panel are played in with DispatchPanelNotice.
class EditorDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        LuaInstallEditorLibrary();
        LuaMachineServices services = {};
        // This service has to be set before the machine starts; the remaining ones stay null.
        services.releaseEditorScriptObjects = ReleaseEditorObjects;
        LuaSetMachineServices(services);
        ReleaseEditorInterface();
        m.Start();
        // The answer becomes the panel handle, which is why every operation expected below begins
        // with 5.
        host.answers["CreatePropertiesPanel"] = "5";
        // The host must be in place before the dialog is created, since creation asks it for the
        // panel.
        SetEditorHost(&host);
        // Record stores one text per call. Objects are written by their Name, and select('#') also
        // counts nil arguments.
        ASSERT_EQ(m.Run("d = Editor.CreatePropertiesDialog('Torch', 3, 4) calls = {} "
                        "function Record(...) local t = {} for i = 1, select('#', ...) do "
                        "local v = select(i, ...) t[i] = type(v) == 'userdata' and v.Name or tostring(v) end "
                        "calls[#calls + 1] = table.concat(t, ' ') end"),
                  "");
        // Creating the dialog has already been recorded; dropping that leaves each test with its
        // own operations only.
        host.calls.clear();
    }
    void TearDown() override {
        // The machine stops while its release service is still set, and the dialogs are released
        // while the host is still there.
        m.Stop();
        ReleaseEditorInterface();
        ClearDialogCallbacks();
        SetEditorHost(nullptr);
        LuaSetMachineServices(LuaMachineServices{});
    }
    // The newest dialog, which is d until a test creates another one.
    CPropertiesDialog* Dialog() { return CEditorInterface::GetInstance()->Dialogs().back(); }
    // Looks through the whole record, for operations that need not be the last one sent.
    bool Called(const std::string& call) const {
        return std::find(host.calls.begin(), host.calls.end(), call) != host.calls.end();
    }

    LibTestMachine m;
    NotifyingHost host;
};

TEST_F(EditorDialogsTest, EachCreateMethodAsksThePanelForItsRow) {
    struct Case {
        const char* code;
        const char* call;
        int type;
    };
    // Some values change on the way to the panel: 10.9 and 20.2 drop to 10 and 20, 7.8 to 7, and
    // the number 2 given as a boolean becomes 0.
    const Case cases[] = {
        {"d:Create2DGraphicPanel('G', 10.9, 20.2)", "PanelAddGraphPanel(5,G,10,20)", 2},
        {"d:CreateComboboxProperty('C', 'one')", "PanelAddComboBox(5,C,one)", 3},
        {"d:CreateEditTextProperty('E', 'text')", "PanelAddEditText(5,E,text)", 4},
        {"d:CreateBoolProperty('B', true)", "PanelAddCheckBox(5,B,1)", 5},
        {"d:CreateBoolProperty('B2', 2)", "PanelAddCheckBox(5,B2,0)", 5},
        {"d:CreateFileBrowserProperty('F', '*.m3d')", "PanelAddFileBrowser(5,F,*.m3d)", 6},
        {"d:CreateV3DProperty('V3', 1, 2, 3, 4, 5, 6)", "PanelAddVector3(5,V3,1,2,3,4,5,6)", 8},
        {"d:CreateColorProperty('Col', 1, 2, 3, 4)", "PanelAddColor(5,Col,1,2,3,4)", 9},
        {"d:CreateFloatColorProperty('FC', 0.5, 1, 1, 1)", "PanelAddFloatColor(5,FC,0.5,1,1,1)", 10},
        {"d:CreateV2DProperty('V2', 1, 2, 3, 4, 5)", "PanelAddVector2(5,V2,1,2,3,4,5)", 11},
        {"d:CreateFloatProperty('N', 1.5, 0, 10, 0.5)", "PanelAddFloat(5,N,1.5,0,10,0.5)", 12},
        {"d:CreateIntProperty('I', 7.8, 0, 10, 1)", "PanelAddInt(5,I,7,0,10,1)", 13},
        {"d:CreateV4DProperty('V4', 1, 2, 3, 4, 5, 6, 7)", "PanelAddVector4(5,V4,1,2,3,4,5,6,7)", 14},
        {"d:CreateHeaderLabel('H')", "PanelAddHeaderLabel(5,H)", 15},
        {"d:CreateButtonContainer('Row')", "PanelAddButtonContainer(5,Row)", 1},
    };
    for (const Case& c : cases) {
        host.calls.clear();
        ASSERT_EQ(m.Run(std::string("row = ") + c.code), "") << c.code;
        ASSERT_FALSE(host.calls.empty()) << c.code;
        // The request for the row must be the first operation, whatever else may follow it.
        EXPECT_EQ(host.calls.front(), c.call) << c.code;
        ASSERT_FALSE(Dialog()->Controls().empty());
        EXPECT_EQ(Dialog()->Controls().back()->GetType(), c.type) << c.code;
        EXPECT_EQ(m.Eval("row.Name"), Dialog()->Controls().back()->GetName()) << c.code;
    }
    // Buttons are kept apart and are not properties; button rows are.
    host.calls.clear();
    ASSERT_EQ(m.Run("b = d:CreateButton('Go', 'Lib.Go')"), "");
    // One operation only: the name of the click handler is not sent to the panel.
    EXPECT_EQ(host.calls, std::vector<std::string>{"PanelAddButton(5,Go)"});
    EXPECT_EQ(m.Eval("d:ExistProperty('Go'), d:ExistProperty('Row'), d:ExistProperty('row')"), "false,true,false");
    EXPECT_EQ(Dialog()->Buttons().size(), 1u);
    // A wrong signature is not a row.
    const size_t rows = Dialog()->Controls().size();
    // The number 5 is not accepted as a text, so the call returns nothing and the dialog keeps its
    // row count.
    EXPECT_EQ(m.Eval("d:CreateEditTextProperty('E', 5)"), "");
    EXPECT_EQ(Dialog()->Controls().size(), rows);
}

TEST_F(EditorDialogsTest, DeletingFromAPositionKeepsTheRowsBeforeIt) {
    ASSERT_EQ(m.Run("d:CreateComboboxProperty('C', '') d:CreateV3DProperty('V', 0, 0, 0, 0, 0, 0) "
                    "d:CreateV2DProperty('W', 0, 0, 0, 0, 0)"),
              "");
    host.calls.clear();
    // Positions count from 1. With three rows, both 4 and 0 are ignored without a word to the
    // panel.
    ASSERT_EQ(m.Run("d:DeleteControlsFromIndexed(4) d:DeleteControlsFromIndexed(0)"), "");
    EXPECT_TRUE(host.calls.empty());
    // 2.7 drops to 2, so V and W go and C stays.
    ASSERT_EQ(m.Run("d:DeleteControlsFromIndexed(2.7)"), "");
    // The first 2 is a panel row, not a control: C ahead of the deleted part takes two of them.
    // When C itself goes below, nothing is ahead and the number is 0.
    EXPECT_EQ(host.Last(), "PanelDeleteControlsFrom(5,2,2)");
    EXPECT_EQ(m.Eval("d:ExistProperty('C'), d:ExistProperty('V'), d:ExistProperty('W')"), "true,false,false");
    ASSERT_EQ(m.Run("d:DeleteControlsFromIndexed(1)"), "");
    EXPECT_EQ(host.Last(), "PanelDeleteControlsFrom(5,0,1)");
    EXPECT_TRUE(Dialog()->Controls().empty());
    // The three rows together take 2 + 4 + 0 panel rows.
    EXPECT_EQ(GetDialogControlRows(3) + GetDialogControlRows(8) + GetDialogControlRows(11), 6);
    // Type 7 takes one row, while numbers outside the known types take none.
    EXPECT_EQ(GetDialogControlRows(7), 1);
    EXPECT_EQ(GetDialogControlRows(16), 0);
    EXPECT_EQ(GetDialogControlRows(-1), 0);
}

TEST_F(EditorDialogsTest, ValuesByKindAndByRowType) {
    // Each kind of read has its own answer, so a value fetched through the wrong operation would
    // show up.
    host.answers["PanelGetBoolValue"] = "1";
    host.answers["PanelGetStringValue"] = "Torch02";
    host.answers["PanelGetIntValue"] = "12";
    host.answers["PanelGetFloatValue"] = "2.5";
    host.answers["PanelGetVectorValue"] = "1";
    ASSERT_EQ(m.Run("lit = d:CreateBoolProperty('Lit', true) name = d:CreateEditTextProperty('Name', 'x') "
                    "n = d:CreateIntProperty('N', 1, 0, 9, 1) f = d:CreateFloatProperty('F', 1, 0, 9, 1) "
                    "fc = d:CreateFloatColorProperty('FC', 1, 1, 1, 1)"),
              "");
    EXPECT_EQ(m.Eval("d:GetPropertyValue('Lit', 'BOOL'), d:GetPropertyValue('Name', 'STRING'), "
                     "d:GetPropertyValue('N', 'INT'), d:GetPropertyValue('F', 'FLOAT')"),
              "true,Torch02,12,2.5");
    // Kind words are case-sensitive, and an unknown one gives no value at all.
    EXPECT_EQ(m.Eval("d:GetPropertyValue('Lit', 'bool')"), "");
    host.calls.clear();
    // Values arrive as text and are converted by kind: '42abc' gives 42 and 'x' gives 0. The BOOL
    // call sends nothing, so three operations remain.
    ASSERT_EQ(m.Run("d:SetPropertyValue('Lit', 'BOOL', '1') d:SetPropertyValue('N', 'INT', '42abc') "
                    "d:SetPropertyValue('F', 'FLOAT', 'x') d:SetPropertyValue('Name', 'STRING', 'Torch03')"),
              "");
    EXPECT_EQ(host.calls, (std::vector<std::string>{"PanelSetIntValue(5,N,42)", "PanelSetFloatValue(5,F,0)",
                                                     "PanelSetStringValue(5,Name,Torch03)"}));
    // "Value" by row type: typed for texts and numbers, generic otherwise.
    EXPECT_EQ(m.Eval("name.Value, n.Value, f.Value"), "Torch02,12,2.5");
    host.calls.clear();
    // The returned value does not matter here; the read is made for the request it sends.
    m.Eval("lit.Value");
    EXPECT_TRUE(Called("PanelAccessControlString(5,Lit,5,Value,,0)")) << host.calls.size();
    host.calls.clear();
    m.Eval("fc.Value");
    EXPECT_TRUE(Called("PanelAccessControlString(5,FC,10,Value,,0)"));
    // A float colour goes through the generic text request too, even though the vector read has an
    // answer ready.
    EXPECT_FALSE(Called("PanelGetVectorValue(5,FC)"));
    host.calls.clear();
    // The new name is passed on to the panel, but the control keeps its own, by which later
    // requests find the row.
    ASSERT_EQ(m.Run("name.Name = 'Other'"), "");
    EXPECT_TRUE(Called("PanelAccessControlString(5,Name,4,Name,Other,1)"));
    EXPECT_EQ(m.Eval("name.Name"), "Name");
    // Without a host a dialog keeps its rows and reads empty values.
    SetEditorHost(nullptr);
    // The rows live in the dialog, so creating them needs no panel. Only the reads below fall back
    // to an empty text, false and 0.
    ASSERT_EQ(m.Run("e = Editor.CreatePropertiesDialog('Bare', 0, 0) e:CreateEditTextProperty('T', 'x') "
                    "e:CreateBoolProperty('B', true)"),
              "");
    EXPECT_EQ(m.Eval("e:ExistProperty('T'), e:GetPropertyValue('T', 'STRING'), e:GetPropertyValue('B', 'BOOL'), "
                     "e:GetPropertyValue('T', 'INT')"),
              "true,,false,0");
}

TEST_F(EditorDialogsTest, ChangeNotificationsTakeTheAddedParametersOnceAndNeverReenter) {
    // The handler sets the value again, so with this host each assignment would call it without
    // end if re-entry were not blocked.
    ASSERT_EQ(m.Run("c = d:CreateComboboxProperty('Kind', 'a') c.OnChange = 'Lib.Changed' Lib = {} "
                    "function Lib.Changed(...) Record(...) c.Value = 'b' end "
                    "c:AddParam('first') c:AddParam(2)"),
              "");
    // Setting the value inside the on-change makes the panel notify again: no second call.
    ASSERT_EQ(m.Run("c.Value = 'z'"), "");
    ASSERT_EQ(m.Run("c.Value = 'y'"), "");
    // The first call gets the added parameters in order and then the control; the second gets the
    // control alone, because they were used up.
    EXPECT_EQ(m.Eval("#calls, calls[1], calls[2]"), "2,first 2 Kind,Kind");
    // Focus passes the control alone.
    ASSERT_EQ(m.Run("c.OnFocus = 'Lib.Focus' function Lib.Focus(...) Record('focus', ...) end"), "");
    // Lib.Focus adds the word 'focus' itself, so the notice passed it nothing but the control.
    DispatchPanelNotice(5, "focus", {"Kind"});
    EXPECT_EQ(m.Eval("calls[3]"), "focus Kind");
}

TEST_F(EditorDialogsTest, ALateNotificationForADeletedRowReachesNothing) {
    ASSERT_EQ(m.Run("Lib = {} function Lib.Changed(...) Record(...) end "
                    "c = d:CreateEditTextProperty('Name', '') c.OnChange = 'Lib.Changed'"),
              "");
    const int before = DialogCallbackCount();
    ASSERT_EQ(before, 2);
    // Kept as a raw pointer, so that the callback can be called directly after its row is gone.
    IFunctor* change = GetDialogCallback(0);
    EXPECT_TRUE(DispatchPanelNotice(5, "change", {"Name"}));
    EXPECT_EQ(m.Eval("#calls"), "1");
    // The row goes; its callbacks stay registered but lead nowhere.
    ASSERT_EQ(m.Run("d:DeleteControlsFromIndexed(1)"), "");
    DispatchPanelNotice(5, "change", {"Name"});
    // The callback is still registered, so the call counts as handled, yet no script function runs
    // and #calls stays at 1.
    EXPECT_TRUE(InvokeDialogCallback(change));
    EXPECT_EQ(m.Eval("#calls"), "1");
    EXPECT_EQ(DialogCallbackCount(), before);
    // A callback no longer registered is ignored.
    ClearDialogCallbacks();
    EXPECT_EQ(DialogCallbackCount(), 0);
    // This functor was never registered, so the test owns it and deletes it. Refusing it must also
    // leave the dialog not shown.
    IFunctor* stranger = new CFunctor<CPropertiesDialog>(Dialog(), &CPropertiesDialog::OnShowNotify);
    EXPECT_FALSE(InvokeDialogCallback(stranger));
    EXPECT_FALSE(Dialog()->IsShown());
    delete stranger;
}

TEST_F(EditorDialogsTest, GraphValuesAreTheScriptsResultOverTenThousand) {
    // The second argument is the scale, 10000. For x = 10 the function returns 10000 + 10000 +
    // 2345 - 10000 = 12345, which reaches the panel as 1.2345.
    ASSERT_EQ(m.Run("Lib = {} function Lib.Graph(x, scale) return x * 1000 + scale + 2345 - 10000 end "
                    "g = d:Create2DGraphicPanel('G', 100, 50)"),
              "");
    host.calls.clear();
    DispatchPanelNotice(5, "graph", {"G", "3"});
    EXPECT_EQ(host.Last(), "PanelGraphValue(5,G,3,0)") << "no function: 0";
    ASSERT_EQ(m.Run("g.Function = 'Lib.Graph'"), "");
    DispatchPanelNotice(5, "graph", {"G", "10"});
    const std::string last = host.Last();
    // Only the start of the text is compared exactly; the number is parsed and compared with a
    // tolerance, since its printed digits may vary.
    ASSERT_EQ(last.rfind("PanelGraphValue(5,G,10,", 0), 0u) << last;
    EXPECT_NEAR(std::stod(last.substr(std::strlen("PanelGraphValue(5,G,10,"))), 1.2345, 1e-6);
}

TEST_F(EditorDialogsTest, ShowCloseAndButtonClicks) {
    ASSERT_EQ(m.Run("Lib = {} function Lib.Shown() Record('shown') end function Lib.Closed() Record('closed') end "
                    "function Lib.Go() Record('go') end d.OnShow = 'Lib.Shown' d.OnClose = 'Lib.Closed' "
                    "b = d:CreateButton('Go', 'Lib.Go')"),
              "");
    host.calls.clear();
    ASSERT_EQ(m.Run("d:Close()"), "");
    EXPECT_TRUE(host.calls.empty()) << "closed before any show";
    ASSERT_EQ(m.Run("d:Show()"), "");
    EXPECT_EQ(host.Last(), "PanelShow(5)");
    // The panel's notices run the script handlers: Show() alone has only sent the request.
    DispatchPanelNotice(5, "show", {});
    DispatchPanelNotice(5, "close", {}); // the user closed it: the flag stays
    EXPECT_TRUE(Dialog()->IsShown());
    // The first Close still finds the flag set and hides the panel. The second finds it cleared
    // and sends nothing, so one hide is counted.
    ASSERT_EQ(m.Run("d:Close() d:Close()"), "");
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "PanelHide(5)"), 1);
    // Clicks: none without a world, one per world-clock value.
    DispatchPanelNotice(5, "click", {"Go"});
    cWorld* world = new cWorld;
    SetWorld(world);
    world->GetTimer().SetTime(2.0f);
    DispatchPanelNotice(5, "click", {"Go"});
    DispatchPanelNotice(5, "click", {"Go"});
    world->GetTimer().SetTime(2.5f);
    DispatchPanelNotice(5, "click", {"Go"});
    // The clock goes back here and the click is ignored. Only those at 2.0 and 2.5 count, which
    // gives the two "go" entries below.
    world->GetTimer().SetTime(1.0f);
    DispatchPanelNotice(5, "click", {"Go"});
    // The world is unset before it is deleted, so nothing can reach it through the global pointer.
    SetWorld(nullptr);
    delete world;
    EXPECT_EQ(m.Eval("table.concat(calls, ',')"), "shown,closed,go,go");
    host.answers["PanelAccessControlBool"] = "1";
    // The panel's answer 1 reads as false in the script. The 0 in the request below is the control
    // type of a button.
    EXPECT_EQ(m.Eval("b.Enabled"), "false");
    EXPECT_TRUE(Called("PanelAccessControlBool(5,Go,0,ButtonEnabled,,0)"));
}

TEST_F(EditorDialogsTest, ButtonRowsMakeChildRowsAndLongTextsAreCut) {
    ASSERT_EQ(m.Run("row = d:CreateButtonContainer('Actions') light = row:AddButton('Light', 'Light it')"), "");
    EXPECT_EQ(host.Last(), "PanelAddContainerButton(5,Actions,Light,Light it)");
    // The cast relies on the button row being the last control created.
    auto* row = static_cast<CDialogControlContainer*>(Dialog()->Controls().back());
    ASSERT_NE(row->FindChild("Light"), nullptr);
    EXPECT_EQ(row->FindChild("Light")->GetType(), 0);
    // Child rows are found by their exact name, with case.
    EXPECT_EQ(row->FindChild("light"), nullptr);
    EXPECT_EQ(m.Eval("light.Name"), "Light");
    // AddItem only for combo boxes.
    host.calls.clear();
    // On a button AddItem does nothing and raises no error, so the script goes on to the combo
    // box.
    ASSERT_EQ(m.Run("light:AddItem('x') c = d:CreateComboboxProperty('C', '') c:AddItem('one')"), "");
    EXPECT_EQ(host.Last(), "PanelAddComboBoxItem(5,C,one)");
    EXPECT_FALSE(Called("PanelAddComboBoxItem(5,Light,x)"));
    ASSERT_EQ(m.Run("d:CreateEditTextProperty(string.rep('n', 300), string.rep('t', 200))"), "");
    EXPECT_EQ(std::string(Dialog()->Controls().back()->GetName()).size(), 255u);
    // The name is cut from 300 to 255 characters and the text from 200 to 127. The operation is
    // thus as long as its fixed part plus 382.
    EXPECT_EQ(host.calls.back().size(), std::string("PanelAddEditText(5,,)").size() + 255 + 127);
}

} // namespace

// The host's request flags through a recording host: the order of the work,
// every flag lowered, the helper tree's states, the listed helpers, the
// syntax check and the selected-sector table.
#include "EditorHelperFixture.h"

#include "EditorInterface/EditorInterface.h"
#include "EditorInterface/Viewport/EditorViewport.h"
#include "Engine3d/Engine/Sector.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Global/Gvar/Gvar.h"

#include <algorithm>
#include <memory>

namespace {

// The console runner is a plain function pointer without a context, so the lines are gathered in a
// global that SetUp empties.
std::vector<std::string> g_consoleLines;
void RecordConsoleLine(const char* line) {
    g_consoleLines.push_back(line);
}

// A setting that is missing or not an integer gives -99, a value no test expects, so a wrong name
// fails the comparison instead of passing as 0.
int IntGvar(const char* name) {
    cGvar* g = FindGvar(name);
    return g && g->GetType() == GVAR_TYPE_INT ? static_cast<cIGvar*>(g)->GetValue() : -99;
}

// Gives a new editor a recording host and a world of three sectors. The order of the calls in the
// host's list is what the tests check.
class HostRequestsTest : public EditorHelperFixture {
protected:
    void SetUp() override {
        EditorHelperFixture::SetUp();
        // Releasing first makes GetInstance build a new editor, so filters and selections from an
        // earlier test do not carry over.
        ReleaseEditorInterface();
        editor = CEditorInterface::GetInstance();
        editor->ClearSectorArray();
        SetEditorHost(&host);
        for (int i = 0; i < 3; ++i) {
            sectors[i] = std::make_unique<CSector>();
            // The table holds plain pointers; the sectors stay owned by the fixture's array.
            table.sectors[i] = sectors[i].get();
        }
        table.count = 3;
        SetCurrentSectorTable(&table);
        g_consoleLines.clear();
        SetEditorConsoleLineRunner(RecordConsoleLine);
    }
    void TearDown() override {
        SetEditorConsoleLineRunner(nullptr);
        // The sectors are declared after the table and so are destroyed before it. Clearing the
        // entries leaves the table no pointer to a freed sector.
        for (CSector*& s : table.sectors)
            s = nullptr;
        SetCurrentSectorTable(nullptr);
        ReleaseEditorInterface();
        EditorHelperFixture::TearDown();
    }
    RecordingHost host;
    CEditorInterface* editor = nullptr;
    CSectorTable table;
    std::unique_ptr<CSector> sectors[3];
};

} // namespace

TEST_F(HostRequestsTest, EachRaisedRequestRunsInTheTablesOrderAndIsLowered) {
    EditorHostRequests& r = host.Requests();
    Make("Lamp");
    // Raised in an order of their own: the work comes in the table's.
    r.SetFlag("filterSectorOn", true);
    // Sector numbers arrive as text and are stored as a number; -1 means that nothing is asked
    // for.
    r.SetText("addSector", "1");
    r.SetFlag("sectorListRequest", true);
    r.SetFlag("portalsTwo", true);
    r.SetText("syntaxText", "local a = 1");
    r.SetFlag("treeShown", true);
    r.SetFlag("showAllRequest", true);
    r.SetFlag("showTree", true);
    r.SetFlag("translateTool", true);
    r.SetText("consoleText", "print('hello')");
    r.SetFlag("spareRequest", true);
    editor->ProcessHostRequests();
    // The whole list is compared, so order, arguments and number of calls all count. The tree
    // comes first, then the console lines, then the three unnamed sectors, and EndRequests closes
    // the frame.
    const std::vector<std::string> expected = {
        "ShowHelperTree(1)", "GetHelperTreeItem(0)", "AddHelperTreeItem(Lamp,Torch,0,2,0,0,0,0)", "EndHelperTree()",
        "RefreshTreeFilters()", "PrintConsole(TREESHOWED\n,255,1)", "PrintConsole(Syntax successfull\n,255,1)",
        "ClearSectorList()", "AddSectorToList(,0)", "AddSectorToList(,0)", "AddSectorToList(,0)", "EndRequests()",
    };
    EXPECT_EQ(host.calls, expected);
    EXPECT_EQ(g_consoleLines, std::vector<std::string>{"print('hello')"});
    // Choosing one tool also lowers the others, as the select setting shows.
    EXPECT_EQ(IntGvar("ManipulatorTranslate"), 1);
    EXPECT_EQ(IntGvar("ManipulatorSelect"), 0);
    EXPECT_EQ(IntGvar("R_UsePortals"), 2);
    EXPECT_EQ(IntGvar("FilterHelperSector"), 1);
    EXPECT_TRUE(editor->IsSectorSelected(1));
    EXPECT_EQ(r.addSector, -1);
    EXPECT_TRUE(r.treeVisible);
    EXPECT_TRUE(r.syntaxOk);
    EXPECT_TRUE(r.syntaxText.empty());
    // Every flag went down: the next frame only ends.
    host.calls.clear();
    // Runs again without raising anything. A flag left up would repeat its work here and show in
    // the list.
    editor->ProcessHostRequests();
    EXPECT_EQ(host.calls, std::vector<std::string>{"EndRequests()"});
    // The host's tree items are removed before the tree is listed again.
    host.calls.clear();
    // The recording host answers 7 each time and its item never goes away. Removal would not end
    // by itself, so the 10000 calls counted below show the limit that stops it.
    host.answers["GetHelperTreeItem"] = "7";
    r.SetFlag("toggleHidden", true);
    editor->ProcessHostRequests();
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "RemoveHelperTreeItem(7)"), 10000);
    EXPECT_FALSE(editor->TreeFilter(2));
    // These settings are global and are put back for the tests that follow.
    static_cast<cIGvar*>(FindGvar("R_UsePortals"))->SetValue(1);
    static_cast<cIGvar*>(FindGvar("FilterHelperSector"))->SetValue(0);
}

TEST_F(HostRequestsTest, TreeStatesFollowTheHelperAndTheFilters) {
    CEditorHelper* plain = Make("Plain");
    CEditorHelper* lit = Make("Lit");
    lit->SetHighlighted(true);
    CEditorHelper* picked = Make("Picked");
    picked->SetInMultipleSelection(true);
    CEditorHelper* hidden = Make("Hidden");
    hidden->SetVisible(false);
    // The start filters show all: a visible, plain helper is state 2.
    EXPECT_EQ(editor->HelperTreeState(plain), 2);
    // Highlighted helpers are state 0, those in the multiple selection 1, visible plain ones 2 and
    // hidden ones 3.
    EXPECT_EQ(editor->HelperTreeState(lit), 0);
    EXPECT_EQ(editor->HelperTreeState(picked), 1);
    EXPECT_EQ(editor->HelperTreeState(hidden), 3);
    host.Requests().SetFlag("toggleHighlighted", true);
    host.Requests().SetFlag("toggleHidden", true);
    editor->ProcessHostRequests();
    // -1 means left out of the tree. The highlighted filter also takes out the helper in the
    // multiple selection, while the plain one stays.
    EXPECT_EQ(editor->HelperTreeState(lit), -1);
    EXPECT_EQ(editor->HelperTreeState(picked), -1);
    EXPECT_EQ(editor->HelperTreeState(hidden), -1);
    EXPECT_EQ(editor->HelperTreeState(plain), 2);
    host.Requests().SetFlag("showAllRequest", true);
    editor->ProcessHostRequests();
    EXPECT_EQ(editor->HelperTreeState(hidden), 3);
}

TEST_F(HostRequestsTest, ListedRequestsChangeOnlyTheHelpersTheRecordsName) {
    CEditorHelper* a = Make("A");
    CEditorHelper* b = Make("B");
    EditorHostRequests& r = host.Requests();
    // An index no helper has, and records never filled, change nothing.
    ASSERT_TRUE(r.SetRecord(0, "Ghost", "Torch", 7));
    r.SetFlag("selectListed", true);
    editor->ProcessHostRequests();
    EXPECT_FALSE(a->IsInMultipleSelection());
    EXPECT_FALSE(b->IsInMultipleSelection());
    // The selection mode is switched on even though no listed helper was found.
    EXPECT_EQ(IntGvar("SelectionMode"), 1);
    // The records are taken over as a full block, with the slots that were not filled included.
    EXPECT_EQ(editor->HostRecords().size(), size_t(EditorHostRequests::RECORDS));

    ASSERT_TRUE(r.SetRecord(1, "B", "Torch", 1));
    r.SetFlag("selectListed", true);
    editor->ProcessHostRequests();
    EXPECT_FALSE(a->IsInMultipleSelection());
    EXPECT_TRUE(b->IsInMultipleSelection());
    r.SetFlag("hideListed", true);
    editor->ProcessHostRequests();
    // Hiding a helper also takes it out of the selection; showing it again further down only
    // restores its visibility.
    EXPECT_FALSE(b->IsInMultipleSelection());
    EXPECT_FALSE(b->IsVisible());
    EXPECT_TRUE(a->IsVisible());
    r.SetFlag("showListed", true);
    editor->ProcessHostRequests();
    EXPECT_TRUE(b->IsVisible());
    r.SetFlag("clearRecordsRequest", true);
    editor->ProcessHostRequests();
    EXPECT_TRUE(editor->HostRecords().empty());
    // Valid slots run from 0 to RECORDS - 1, so RECORDS itself is the first one refused.
    EXPECT_FALSE(r.SetRecord(EditorHostRequests::RECORDS, "X", "Y", 0));
    static_cast<cIGvar*>(FindGvar("SelectionMode"))->SetValue(0);
}

TEST_F(HostRequestsTest, TheSyntaxCheckCompilesWithoutRunning) {
    EditorHostRequests& r = host.Requests();
    r.SetText("syntaxText", "ran = true");
    editor->ProcessHostRequests();
    EXPECT_TRUE(r.syntaxOk);
    // The text would set a global if it ran. The variable is still nil, so it was only compiled.
    EXPECT_EQ(m.Eval("tostring(ran)"), "nil");
    host.calls.clear();
    r.SetText("syntaxText", "local = = 1");
    editor->ProcessHostRequests();
    EXPECT_FALSE(r.syntaxOk);
    // A text that does not compile gives the message and also opens the host's error view, which a
    // correct one does not do.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"PrintConsole(Syntax error\n,255,1)", "ShowConsoleError()",
                                                    "EndRequests()"}));
    // The text is cut at 2047 characters.
    r.SetText("syntaxText", std::string(3000, ' '));
    EXPECT_EQ(r.syntaxText.size(), 2047u);
}

TEST_F(HostRequestsTest, TheSelectedSectorTableRefusesWhatItCannotHold) {
    // A sector the world lacks is refused; a full table keeps its entries but flags the sector.
    editor->AddSelectedSector(3);
    editor->AddSelectedSector(-1);
    EXPECT_FALSE(editor->IsSectorSelected(3));
    // Writes the entries directly, filling the table with one number so that no free place is
    // left.
    for (int i = 0; i < CEditorInterface::MAX_SECTORS; ++i)
        editor->SetSectorEntry(i, 2);
    // There is no place for sector 0, yet its flag is set. The loop below checks that no entry was
    // pushed out for it.
    editor->AddSelectedSector(0);
    EXPECT_TRUE(editor->IsSectorSelected(0));
    for (int i = 0; i < CEditorInterface::MAX_SECTORS; ++i) {
        int s = -1;
        ASSERT_TRUE(editor->GetSectorEntry(i, &s));
        ASSERT_EQ(s, 2) << i;
    }
    // Removing clears every entry that holds it.
    editor->RemoveSelectedSector(2);
    int s = 0;
    // One entry far down stands for the rest: clearing just the first match would have left a 2
    // here.
    editor->GetSectorEntry(127, &s);
    EXPECT_EQ(s, -1);
    host.Requests().SetFlag("selectAllSectors", true);
    editor->ProcessHostRequests();
    // All three sectors fill the entries 0 to 2 in order, and the entry after them stays -1, which
    // marks a free place.
    editor->GetSectorEntry(2, &s);
    EXPECT_EQ(s, 2);
    editor->GetSectorEntry(3, &s);
    EXPECT_EQ(s, -1);
    EXPECT_TRUE(editor->IsSectorSelected(1));
    host.Requests().SetFlag("deselectAllSectors", true);
    editor->ProcessHostRequests();
    EXPECT_FALSE(editor->IsSectorSelected(1));
    editor->GetSectorEntry(0, &s);
    EXPECT_EQ(s, -1);
}

// Editor helpers and the helper manager as scripts and the editor's tools
// use them: members, property slots, the three rings, selection, flagged
// deletion, duplication and what the layers beneath read.
#include "EditorHelperFixture.h"

#include "../Engine3d/Engine/TextKit.h"
#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Util/LooseDataFolder.h"

#include "EditorInterface/EditorInterface.h"
#include "EditorInterface/Viewport/EditorViewport.h"
#include "EditorInterface/Host/EditorHooks.h"
#include "platform/input/PlatformInput.h"

#include <fstream>
#include <sys/stat.h>

namespace {

using EditorHelperTest = EditorHelperFixture;

// The cases run in order on one helper and one machine, and later rows lean on earlier ones. The
// row that calls SetData(3, 2, 'Speed') stores the global d, and the rows after it compare with d
// and read it again once the slot is gone.
TEST_F(EditorHelperTest, ScriptMembersAndSlotsOfAHelper) {
    ASSERT_EQ(m.Run("h = M:CreateHelper('Lamp', 'Torch')"), "");
    struct Case {
        const char* expr;
        const char* want;
    } cases[] = {
        // a new helper
        {"h.bVisible, h.bEnableAxeX, h.BoxNear, h.BoxFar", "true,true,-100,100"},
        {"h.Size.x, h.Size.y, h.Size.z, h.SubType, h.Text", "0,0,0,,Lamp"},
        {"h.MoveBox, h.bIsInMultipleSelection, h.OnDelete", "false,false,"},
        // "Type" reads the creation's text and cannot be written
        {"(function() h.Type = 'Other' return h.Type end)()", "Torch"},
        // slots by number and by name
        {"(function() d = h:SetData(3, 2, 'Speed') return d.Type, d.Name end)()", "2,Speed"},
        {"h:GetData('Speed') == d, h:GetData(3) == d", "true,true"},
        {"(function() h:DelData(3) return (h:GetData(3)), (h:GetData('Speed')) end)()", "nil,nil"},
        // the slot object kept after DelData answers as a plain object
        {"d.Name", "nil"},
        // an unknown type code leaves the slot empty
        {"(h:SetData(4, 15, 'X')), (h:GetData(4))", "nil,nil"},
        // slots outside 0..127, negative ones too, are refused
        {"(h:SetData(-1, 2, 'A')), (h:SetData(128, 2, 'A')), (h:GetData(-1)), (h:GetData(128))", "nil,nil,nil,nil"},
        {"(function() h:DelData(-1) h:DelData(200) return 'ok' end)()", "ok"},
        // wrong argument letters give no result
        {"(h:GetData()), (h:SetData(1, 2)), (h:GetData(true))", "nil,nil,nil"},
        // joining the multiple selection twice counts once
        {"(function() h.bIsInMultipleSelection = true h.bIsInMultipleSelection = true "
         "return M:NumHelpersSelected(), h.bIsInMultipleSelection end)()",
         "1,true"},
        // vectors: the fourth component is left alone
        {"(function() h.BoxCentre = V3D(1, 2, 3) return h.BoxCentre.x, h.BoxCentre.z end)()", "1,3"},
        {"(function() h.Text = string.rep('n', 300) return #h.Text end)()", "255"},
    };
    // Keep the order of the table: each row is evaluated against the state its predecessors left.
    for (const Case& c : cases)
        EXPECT_EQ(m.Eval(c.expr), c.want) << c.expr;
    // This line was logged by the row that asked for type code 15.
    EXPECT_TRUE(m.Logged("ERROR : CEditorHelper::SetEditorHelperDataType(4,15,'X')\n   Type not defined\n"));
    // Writing Text also changed the name the manager looks up. The 300 letters were cut to 255, so
    // the helper now answers to exactly 255 of them and no longer to 'Lamp'.
    CEditorHelper* h = manager->GetHelperByName(std::string(255, 'n').c_str());
    ASSERT_NE(h, nullptr);
    // The native call checks the slot range just as the script call does: type 1 is a valid code,
    // so the refusal comes from slot -5.
    EXPECT_FALSE(h->SetEditorHelperDataType(-5, 1, "A"));
}

// One write to Pos does two things: the former value goes to OldPos and one entry goes to the undo
// history. Ang works the same way with OldAng.
TEST_F(EditorHelperTest, APosWriteKeepsTheOldPositionAndIsRecordedForUndo) {
    ASSERT_EQ(m.Run("h = M:CreateHelper('Lamp', 'Torch') h.Pos = V3D(1, 2, 3)"), "");
    EXPECT_EQ(m.Eval("h.OldPos.x, h.OldPos.y, h.OldPos.z, h.Pos.x, h.Pos.y, h.Pos.z"), "0,0,0,1,2,3");
    ASSERT_EQ(clip->Count(), 1);
    // The entry holds a difference, not a position: y went from 0 to 2, so the delta is 2.
    EXPECT_EQ(clip->Entry(0)->delta.y, 2.0f);
    ASSERT_EQ(m.Run("h.Ang = V3D(0, 90, 0)"), "");
    EXPECT_EQ(m.Eval("h.OldAng.y, h.Ang.y"), "0,90");
    // Each Undo takes back one write, so two calls are needed to bring both the position and the
    // angle back to 0.
    clip->Undo();
    clip->Undo();
    EXPECT_EQ(m.Eval("h.Pos.x, h.Pos.y, h.Pos.z, h.Ang.y"), "0,0,0,0");
}

// The tag is measured with the debug font: a glyph sheet from the space on.
TEST_F(EditorHelperTest, ATagIsHitStrictlyInsideItsBox) {
    LooseDataFolder folder;
    ASSERT_FALSE(folder.path.empty());
    mkdir("bmp", 0755);
    mkdir("bmp/fnt", 0755);
    // Both sheets have to be on disk before InitFonts, since the tag's size is measured with their
    // glyphs.
    for (const char* sheet : {"bmp/fnt/Comic14.tga", "bmp/fnt/A_Comic14.tga"})
        ASSERT_TRUE(SaveGlyphSheet(sheet, {std::vector<int>(80, 4)}, 10, 512));
    InitFonts();
    CEditorHelper* h = Make("ABC", "Torch", 10, 20, 300);
    float x = 0, y = 0, size[2] = {0, 0};
    ProjectToHudInFront(V3D(10, 20, 300), &x, &y);
    // The expected box is worked out as a width and a height around the projected point. The tag
    // is centred on that point, which is why the probes below go out by half of each size.
    GetEditorTagFont()->PrintfBox(nullptr, size, x, y, "%s", "ABC");
    // The next probe lies half a unit inside the corner. A size above 2 keeps it clearly off the
    // centre: a width of 2 would already put it at x + 0.5.
    ASSERT_GT(size[0], 2.0f);
    ASSERT_GT(size[1], 2.0f);
    EXPECT_TRUE(h->IsTagHit(x, y));
    EXPECT_TRUE(h->IsTagHit(x + size[0] * 0.5f - 0.5f, y + size[1] * 0.5f - 0.5f));
    EXPECT_FALSE(h->IsTagHit(x + size[0] * 0.5f, y)); // on the edge: outside
    EXPECT_FALSE(h->IsTagHit(x, y - size[1] * 0.5f));
    EXPECT_FALSE(h->IsTagHit(x + 400, y));
    CloseFonts();
}

// Names need not be unique. The second 'Lamp' is created and counted, but a lookup by name stops
// at the first.
TEST_F(EditorHelperTest, TwoHelpersOfOneNameAndTheFirstIsFound) {
    ASSERT_EQ(m.Run("a = M:CreateHelper('Lamp', 'Torch') b = M:CreateHelper('Lamp', 'Torch')"), "");
    // The extra parentheses around a call make Lua keep exactly one value, so a call that returns
    // nothing shows as nil instead of vanishing from the list.
    EXPECT_EQ(m.Eval("M:NumHelpers(), M:GetHelperByName('Lamp') == a, (M:GetHelperByName('None'))"), "2,true,nil");
    // every name of the table exists; other letters give nothing
    EXPECT_EQ(m.Eval("M:CreateHelper('x'), M:NumHelpers()"), "nil,2");
}

// The steps share one pair of helpers, and each starts from the selection and visibility the
// previous one left, so they cannot be reordered freely.
TEST_F(EditorHelperTest, SelectionHighlightAndTheMultipleSelection) {
    RecordingHost host;
    SetEditorHost(&host);
    // The handlers sit in a table because OnSelect and OnDeselect are given as text, 'Ed.Sel' and
    // 'Ed.Des'. Each appends to sel, so the order of the calls can be read back.
    ASSERT_EQ(m.Run("sel = '' function OnSel(o) sel = sel .. 'select ' .. o.Text .. ' ' end "
                    "function OnDes(o) sel = sel .. 'deselect ' .. o.Text .. ' ' end "
                    "Ed = {Sel = OnSel, Des = OnDes} "
                    "a = M:CreateHelper('A', 'Torch') b = M:CreateHelper('B', 'Torch') "
                    "for _, h in ipairs({a, b}) do h.OnSelect = 'Ed.Sel' h.OnDeselect = 'Ed.Des' end "
                    "r = M:SetHelperSelected(a)"),
              "");
    // Selecting a helper also puts it into the multiple selection, hence the count of 1 without
    // any call to SetInMultipleSelection.
    EXPECT_EQ(m.Eval("r == a, M.oHelperSelected == a, M:NumHelpersSelected()"), "true,true,1");
    EXPECT_TRUE(host.Requests().helperHighlighted);
    EXPECT_EQ(host.calls, std::vector<std::string>{"ClearProperties()"});
    ASSERT_EQ(m.Run("M:SetHelperSelected(b)"), "");
    CEditorHelper* a = manager->GetHelperByName("A");
    CEditorHelper* b = manager->GetHelperByName("B");
    // Selecting b does not remove a from the multiple selection. Only the highlight moves, so the
    // count is 2 with one helper highlighted.
    EXPECT_EQ(manager->NumHelpersSelected(), 2);
    EXPECT_FALSE(a->IsHighlighted());
    EXPECT_TRUE(b->IsHighlighted());
    // The old helper is told it was deselected before the new one is told it was selected.
    EXPECT_EQ(m.Eval("sel"), "select A deselect A select B ");
    // a non-helper object is ignored
    EXPECT_EQ(m.Eval("M:SetHelperSelected(Game.GetEditorInterface()), M.oHelperSelected == b"), "nil,true");

    // "SetVisible" 0 empties the visible ring, 1 fills it again
    ASSERT_EQ(m.Run("M:SetVisible(0)"), "");
    // The ring and the member change together: with the ring empty, bVisible of a helper reads
    // false as well.
    EXPECT_EQ(manager->Visible().Count(), 0);
    EXPECT_EQ(m.Eval("a.bVisible"), "false");
    ASSERT_EQ(m.Run("M:SetVisible(1)"), "");
    EXPECT_EQ(manager->Visible().Count(), 2);

    // the earliest of the selection becomes the selected one
    EXPECT_EQ(manager->SelectLastOfMultipleSelection(), 1);
    EXPECT_EQ(manager->GetSelectedHelper(), a);
    // Taking b out leaves a as the single member, which is the case where the next call also
    // empties the selection.
    b->SetInMultipleSelection(false);
    EXPECT_EQ(manager->SelectLastOfMultipleSelection(), 0); // alone: selected and out of the selection
    EXPECT_EQ(manager->GetSelectedHelper(), a);
    EXPECT_EQ(manager->NumHelpersSelected(), 0);
    // Through these calls the result is the size of the selection before the call less one: 2 gave
    // 1, 1 gave 0, and the empty selection gives -1. In that last case the selected helper is
    // cleared too.
    EXPECT_EQ(manager->SelectLastOfMultipleSelection(), -1);
    EXPECT_EQ(manager->GetSelectedHelper(), nullptr);

    // the toggle inverts the selection tools' flag
    a->selectionToggle = true;
    // With the toggle set, a request for false is carried out as true, so the helper joins.
    a->SetInMultipleSelectionToggled(false);
    EXPECT_TRUE(a->IsInMultipleSelection());
}

// a carries bToBeDelete and is also the selected helper, c carries the helper-only flag, and b
// carries none and has to survive.
TEST_F(EditorHelperTest, FlaggedDeletionOfTheSelectedHelper) {
    ASSERT_EQ(m.Run("gone = '' Ed = {} function Ed.Del(o) gone = gone .. 'own ' .. o.Text .. ' ' end "
                    "function Ed.All() gone = gone .. 'manager ' end M.OnDelete = 'Ed.All' "
                    "a = M:CreateHelper('A', 'Torch') b = M:CreateHelper('B', 'Torch') c = M:CreateHelper('C', 'T') "
                    "a.OnDelete = 'Ed.Del' a.bToBeDelete = true c.bToBeDeleteOnlyHelper = true "
                    "M:SetHelperSelected(a)"),
              "");
    EXPECT_EQ(m.Eval("M.OnDelete"), "Ed.All");
    // Since a is both flagged and selected, this call must also clear the selected helper and take
    // a out of the rings, or they would keep a pointer to a deleted object.
    manager->DeleteFlaggedHelpers();
    // The helper's own OnDelete runs before the manager's. The manager's handler shows up once,
    // although two helpers go. The space before the first comma is the one 'manager ' ends with.
    EXPECT_EQ(m.Eval("gone, M.oHelperSelected, M:NumHelpers(), M:GetHelperByName('B') == b, (M:GetHelperByName('A'))"),
              "own A manager ,nil,1,true,nil");
    EXPECT_EQ(manager->Selection().Count(), 0);
    EXPECT_EQ(manager->Visible().Count(), 1);
}

TEST_F(EditorHelperTest, ACameraHelperTellsTheHostItsCameraAndSectorPreset) {
    RecordingHost host;
    SetEditorHost(&host);
    CEditorHelper* cam = Make("Cam01", "Camera");
    // The preset is later written into the slot found by this name, so the slot has to exist
    // before SetSelectedCameraSectorPreset is called.
    ASSERT_TRUE(cam->SetEditorHelperDataType(0, 4, "Sector Preset"));
    manager->SetHelperSelected(cam);
    // no fixed camera of that name in the world: only the panel is cleared
    EXPECT_EQ(host.calls, std::vector<std::string>{"ClearProperties()"});
    // Forgetting the calls made by the selection lets the last check see just those caused by the
    // preset.
    host.calls.clear();
    manager->SetSelectedCameraSectorPreset("Cellar");
    EXPECT_EQ(m.Eval("M.oHelperSelected:GetData('Sector Preset').Data"), "Cellar");
    EXPECT_EQ(host.calls, std::vector<std::string>{"ClearProperties()"});
}

// Duplication takes two parts: MovePos notices the key and asks for a copy, and the script
// function named in M.OnCreateDuplicatedHelper makes it. The first half moves a lone helper, the
// second a multiple selection.
TEST_F(EditorHelperTest, AShiftMoveDuplicatesOneHelperOrEachOfTheSelection) {
    // Ed.Dup copies whatever helper is selected at the time of the call, names the copy with a '+'
    // at the end and selects it. The manager therefore has to select the right original before
    // each call. n counts the calls.
    ASSERT_EQ(m.Run("n = 0 Ed = {} function Ed.Dup() n = n + 1 local s = M.oHelperSelected "
                    "local c = M:CreateHelper(s.Text .. '+', s.Type) M:SetHelperSelected(c) end "
                    "M.OnCreateDuplicatedHelper = 'Ed.Dup'"),
              "");
    CEditorHelper* a = Make("A", "Torch", 5, 0, 0);
    manager->SetHelperSelected(a);
    // OldPos is set by hand to the place where the drag starts, as the single helper is put back
    // there.
    a->OldPos[0] = 5;
    // The key is down only around MovePos, so nothing else in the test is taken for a duplicating
    // move.
    PlatformSetKeyState(0x10, true);
    const float d[3] = {10, 0, 0};
    a->MovePos(d);
    PlatformSetKeyState(0x10, false);
    // the original is back where the drag began, the copy is selected and latched
    EXPECT_EQ(a->Pos()[0], 5.0f);
    CEditorHelper* copy = manager->GetHelperByName("A+");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(manager->GetSelectedHelper(), copy);
    // The two flags sit on different helpers: the latch on the copy, duplicating on the original.
    EXPECT_TRUE(copy->Shared().duplicateLatch);
    EXPECT_TRUE(a->Shared().duplicating);

    // over a multiple selection: each helper keeps its place and leaves the selection
    CEditorHelper* b = Make("B", "Torch", 7, 0, 0);
    manager->SetHelperSelected(nullptr);
    // Selecting a helper had already added it to the multiple selection, so membership is set
    // outright for all three: a and b in, the copy out.
    for (CEditorHelper* h : {a, b, copy})
        h->SetInMultipleSelection(h != copy);
    manager->SetHelperSelected(b);
    PlatformSetKeyState(0x10, true);
    b->MovePos(d);
    PlatformSetKeyState(0x10, false);
    // One call came from the single move above, and one each for a and b from this one.
    EXPECT_EQ(m.Eval("n"), "3");
    // A, its first copy and B make three. This move adds a second 'A+' and a 'B+', which makes
    // five.
    EXPECT_EQ(manager->NumHelpers(), 5);
    EXPECT_NE(manager->GetHelperByName("B+"), nullptr);
    EXPECT_FALSE(a->IsInMultipleSelection());
    EXPECT_FALSE(b->IsInMultipleSelection());
    // b moved from 7 by 10 to 17, and OldPos was brought level with it. The lone helper above went
    // back to its start instead.
    EXPECT_EQ(b->Pos()[0], 17.0f);
    EXPECT_EQ(b->OldPos[0], 17.0f);
    EXPECT_TRUE(b->Shared().duplicateLatch);
}

// The second half reads the helpers through the hooks, which fill plain sEditorHelper records in a
// list the caller owns.
TEST_F(EditorHelperTest, ProcessHelpersAndTheLayersBeneathReadCopies) {
    // The slots are found by name, so 'LogicKind' and 'LogicName' must be spelled as here. The
    // last AddSubPhysType passes an object that is not a helper, and the chunk must still end
    // without an error.
    ASSERT_EQ(m.Run("seen = '' Ed = {} function Ed.Visit(h) seen = seen .. h.Text .. ' ' end "
                    "a = M:CreateHelper('Gate', 'PhysicObject') M:AddSubPhysType(a, 'Door') "
                    "b = M:CreateHelper('Block', 'PhysicObject') M:AddSubPhysType(b, 'Logic') "
                    "b:SetData(0, 2, 'LogicKind').Data = 12 b:SetData(1, 4, 'LogicName').Data = 'InvisibleBlocker' "
                    "M:ProcessHelpersTwoPass('Ed.Visit', 'Ed.Visit') M:AddSubPhysType(Game.GetEditorInterface(), 'X')"),
              "");
    // The first pass goes through all helpers before the second begins. Handling both passes
    // helper by helper would give 'Gate Gate Block Block '.
    EXPECT_EQ(m.Eval("seen"), "Gate Block Gate Block ");
    InstallEditorHooks();
    manager->SetHelperSelected(manager->GetHelperByName("Block"));
    std::vector<sEditorHelper> list;
    GetEditorHooks().helpers(&list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].typeName, "PhysicObject");
    EXPECT_EQ(list[0].category, "Door");
    EXPECT_FALSE(list[0].hasLogic);
    // The sub type ends up in category, while logicKind and logicName come from the two property
    // slots. Gate has neither slot and reports no logic.
    EXPECT_TRUE(list[1].hasLogic);
    EXPECT_EQ(list[1].logicKind, 12);
    EXPECT_EQ(list[1].logicName, "InvisibleBlocker");
    EXPECT_TRUE(list[1].selected);
    float at[3];
    EXPECT_TRUE(GetEditorHooks().selectedHelperPosition(at));
    manager->DeleteAllHelpers();
    // The same list still holds two records here. It comes back empty, so the hook replaces the
    // content and does not append to it.
    GetEditorHooks().helpers(&list);
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(GetEditorHooks().selectedHelperPosition(at));
}

} // namespace

// The undo history of helper moves and turns: the cursor, the 50-entry
// bound, the availability calls in order, the saving-scripts flag, the
// reset a deleted helper causes, gizmo drags and the Ctrl keys.
#include "EditorHelperFixture.h"

#include "Global/Gvar/Gvar.h"
#include "Input/IDevice/InputActions.h"

namespace {

using EditorClipBoardTest = EditorHelperFixture;

void Move(CEditorClipBoard* clip, CEditorHelper* h, float x) {
    const float d[3] = {x, 0, 0};
    h->MovePos(d);
    clip->AddAction(CEditorClipBoard::ACTION_MOVE, h, V3D(x, 0, 0));
}

TEST_F(EditorClipBoardTest, ANewMoveAfterTwoUndosCutsTheRedoableEntries) {
    CEditorHelper* h = Make("Lamp");
    for (int i = 0; i < 3; ++i)
        Move(clip, h, 1);
    clip->Undo();
    clip->Undo();
    EXPECT_EQ(clip->Cursor(), 1u);
    EXPECT_EQ(h->Pos()[0], 1.0f);
    EXPECT_EQ(Notes(), "undo1 redo1 ");
    ClearNotes();
    Move(clip, h, 5);
    EXPECT_EQ(clip->Count(), 2);
    EXPECT_EQ(Notes(), "redo0 ");
    clip->Redo(); // nothing to redo: nothing runs, nothing is told
    EXPECT_EQ(clip->Cursor(), 2u);
    EXPECT_EQ(Notes(), "redo0 ");
}

TEST_F(EditorClipBoardTest, FiftyOneMovesKeepFiftyAndTheLastUndoTellsTheScripts) {
    CEditorHelper* h = Make("Lamp");
    for (int i = 0; i < 51; ++i)
        Move(clip, h, 1);
    EXPECT_EQ(clip->Count(), 50);
    EXPECT_EQ(clip->Cursor(), 50u);
    ClearNotes();
    for (int i = 0; i < 50; ++i)
        clip->Undo();
    EXPECT_EQ(clip->Cursor(), 0u);
    EXPECT_EQ(h->Pos()[0], 1.0f); // the first move can no longer be undone
    EXPECT_EQ(Notes(), "redo1 undo0 ");
    clip->Undo();
    EXPECT_EQ(Notes(), "redo1 undo0 ");
}

TEST_F(EditorClipBoardTest, UndoAndRedoSelectTheHelperAndTellTheHost) {
    RecordingHost host;
    SetEditorHost(&host);
    CEditorHelper* a = Make("A");
    CEditorHelper* b = Make("B");
    ASSERT_EQ(m.Run("M:GetHelperByName('A').Ang = V3D(0, 45, 0)"), "");
    Move(clip, a, 3);
    manager->SetHelperSelected(b);
    host.calls.clear();
    clip->Undo();
    EXPECT_EQ(manager->GetSelectedHelper(), a);
    EXPECT_EQ(a->Pos()[0], 0.0f);
    EXPECT_EQ(host.Last(), "UpdateProperties(A)");
    clip->Undo(); // the turn
    EXPECT_EQ(a->Ang()[1], 0.0f);
    manager->SetHelperSelected(b);
    clip->Redo();
    clip->Redo();
    EXPECT_EQ(manager->GetSelectedHelper(), a);
    EXPECT_EQ(a->Pos()[0], 3.0f);
    EXPECT_EQ(a->Ang()[1], 45.0f);
    EXPECT_EQ(Notes(), "undo1 redo1 undo0 undo1 redo0 ");
    // the entries' own moves are never recorded
    EXPECT_EQ(clip->Count(), 2);
}

TEST_F(EditorClipBoardTest, SavingScriptsRecordsNothingAndADeletedHelperEmptiesTheHistory) {
    ASSERT_EQ(m.Run("h = M:CreateHelper('A', 'Torch')"), "");
    clip->SetSavingScripts(true);
    ASSERT_EQ(m.Run("h.Pos = V3D(1, 0, 0)"), "");
    EXPECT_EQ(clip->Count(), 0);
    clip->SetSavingScripts(false);
    ASSERT_EQ(m.Run("h.Pos = V3D(2, 0, 0)"), "");
    EXPECT_EQ(clip->Count(), 1);
    EXPECT_EQ(m.Eval("h.OldPos.x"), "1");
    ClearNotes();
    manager->GetHelperByName("A")->Shared().bToBeDelete = true;
    manager->DeleteFlaggedHelpers();
    EXPECT_EQ(clip->Count(), 0);
    EXPECT_EQ(clip->Cursor(), 0u);
    EXPECT_EQ(Notes(), "undo0 redo0 ");
    // an unknown kind is refused with a line
    CEditorHelper* b = Make("B");
    clip->AddAction(7, b, V3D(1, 0, 0));
    EXPECT_EQ(clip->Count(), 0);
    EXPECT_TRUE(m.Logged("CEditorClipBoard::AddAction: unknown kind 7"));
}

class EditorClipBoardInput : public EditorHelperFixture {
protected:
    void SetUp() override {
        EditorHelperFixture::SetUp();
        ActionsClearAll();
    }
    void TearDown() override {
        ActionsClearAll();
        SetGvar("ManipulatorTranslate", 0);
        EditorHelperFixture::TearDown();
    }
    // An "EditorIn" action's value for view 0 this frame and the frame before.
    void Set(const char* name, float now, float before) {
        const int i = FindActionIndex(ACTIONSET_EDITORIN, name);
        ASSERT_GE(i, 0) << name;
        GetAction(ACTIONSET_EDITORIN, i)->current[0] = now;
        GetAction(ACTIONSET_EDITORIN, i)->previous[0] = before;
    }
    static void SetGvar(const char* name, int value) {
        cGvar* g = FindGvar(name);
        ASSERT_NE(g, nullptr) << name;
        ASSERT_TRUE(g->AccessInt("Value", &value, true));
    }
};

TEST_F(EditorClipBoardInput, AGizmoDragIsRecordedOnlyWhenTheHelperMoved) {
    CEditorHelper* h = Make("A", "Torch", 1, 2, 3);
    manager->SetHelperSelected(h);
    SetGvar("ManipulatorTranslate", 1);
    Set("Click1", 1, 0);
    clip->Update();
    Set("Click1", 0, 1);
    clip->Update(); // released where it started
    EXPECT_EQ(clip->Count(), 0);
    Set("Click1", 1, 0);
    clip->Update();
    const float d[3] = {0, 0, 4};
    h->MovePos(d);
    Set("Click1", 0, 1);
    clip->Update();
    ASSERT_EQ(clip->Count(), 1);
    EXPECT_EQ(clip->Entry(0)->delta.z, 4.0f);
    // A click on another helper's tag selects it between press and release:
    // neither helper moved, so nothing is recorded.
    CEditorHelper* other = Make("B", "Torch", 50, 0, 0);
    Set("Click1", 1, 0);
    clip->Update();
    manager->SetHelperSelected(other);
    Set("Click1", 0, 1);
    clip->Update();
    EXPECT_EQ(clip->Count(), 1);
}

TEST_F(EditorClipBoardInput, CtrlUndoOrSelectForExpertsAndCtrlRedo) {
    CEditorHelper* h = Make("A");
    Move(clip, h, 2);
    Set("Undo", 0, 1);
    clip->Update(); // no Ctrl
    EXPECT_EQ(clip->Cursor(), 1u);
    Set("Ctrl", 1, 1);
    clip->Update();
    EXPECT_EQ(clip->Cursor(), 0u);
    Set("Undo", 0, 0);
    Set("Redo", 0, 1);
    clip->Update();
    EXPECT_EQ(clip->Cursor(), 1u);
    Set("Redo", 0, 0);
    // LoserMode 0: "Select" undoes instead of "Undo"
    cIGvar loser("LoserMode", 1, 0, "test");
    SetGvar("LoserMode", 0);
    Set("Select", 0, 1);
    clip->Update();
    EXPECT_EQ(clip->Cursor(), 0u);
    EXPECT_EQ(h->Pos()[0], 0.0f);
}

} // namespace

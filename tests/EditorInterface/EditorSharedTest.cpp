// The editor helpers' script calls (CEditorShared): once flags, the pending
// list and its flush order, the skip-next-move flag, the blocked calls.
#include "../LuaInterface/Libs/LibTestMachine.h"

#include "EditorInterface/EditorScriptObjects.h"
#include "EditorInterface/EditorSharedData/EditorSharedData.h"

namespace {

// The four script functions append to the global calls, and the tests read that trace to see what
// ran and when. SetUp starts the machine before it registers them, and TearDown releases the
// CEditorShared object while the machine is still running.
class EditorSharedTest : public ::testing::Test {
protected:
    void SetUp() override {
        m.Start();
        ASSERT_EQ(m.Run("T = {} calls = '' "
                        "function T.Change(o) calls = calls .. 'change ' end "
                        "function T.Move(o) calls = calls .. 'move ' end "
                        "function T.Select(o) calls = calls .. 'select(' .. tostring(o ~= nil) .. ') ' end "
                        "function T.Deselect(o) calls = calls .. 'deselect ' end"),
                  "");
        shared.reset(new CEditorShared);
        ASSERT_TRUE(shared->SetOnChange("T.Change"));
        ASSERT_TRUE(shared->SetOnMove("T.Move"));
        ASSERT_TRUE(shared->SetOnSelect("T.Select"));
        ASSERT_TRUE(shared->SetOnDeselect("T.Deselect"));
        // The object handed to the script functions. T.Select writes whether it got one, which is
        // the 'true' in 'select(true)'.
        shared->SetObject(&subject);
    }
    void TearDown() override {
        shared.reset();
        m.Stop();
    }
    std::string Calls() { return m.Eval("calls"); }

    LibTestMachine m;
    cBaseScriptType subject;
    std::unique_ptr<CEditorShared> shared;
};

// A change or a move is only queued. Its flag keeps a second request from queuing again, so these
// four requests leave two entries.
TEST_F(EditorSharedTest, ChangesAndMovesRunOnceAtTheFlushNewestFirst) {
    shared->CallOnChange();
    shared->CallOnChange();
    shared->NotifyMoved();
    shared->NotifyMoved();
    EXPECT_EQ(Calls(), ""); // nothing runs before the flush
    EXPECT_EQ(shared->PendingCount(), 2);
    // Entry 0 is the newest request, and the flush starts there. That is why the move runs before
    // the change that was asked for first.
    EXPECT_EQ(shared->PendingAt(0), &shared->OnMove);
    shared->FlushCalls();
    EXPECT_EQ(Calls(), "move change ");
    EXPECT_EQ(shared->PendingCount(), 0);
    // After the flush a request queues again.
    shared->CallOnChange();
    shared->FlushCalls();
    EXPECT_EQ(Calls(), "move change change ");
}

// Selection calls do not wait for the flush, but they share its once rule: the second CallOnSelect
// is dropped, and only after FlushCalls does the next one run.
TEST_F(EditorSharedTest, SelectAndDeselectRunAtOnceAndOnceUntilTheFlush) {
    shared->CallOnSelect();
    shared->CallOnSelect();
    shared->CallOnDeselect();
    EXPECT_EQ(Calls(), "select(true) deselect ");
    shared->FlushCalls();
    shared->CallOnSelect();
    EXPECT_EQ(Calls(), "select(true) deselect select(true) ");
}

TEST_F(EditorSharedTest, AMoveWhileTheSkipFlagIsSetQueuesAndClearsIt) {
    shared->skipNextMove = true;
    shared->NotifyMoved();
    EXPECT_FALSE(shared->skipNextMove);
    EXPECT_TRUE(shared->moveQueued);
    shared->FlushCalls();
    EXPECT_EQ(Calls(), "move ");
}

TEST_F(EditorSharedTest, ABusyHandleIsRefusedAndTheNextRequestTriesAgain) {
    // The log is shared by all tests, so old lines are removed before the warnings are looked for.
    LibTestMachine::Log().clear();
    shared->OnChange.SetBusyFlag(true);
    shared->CallOnChange();
    // A refused request must not set the flag. If it did, the request made after the handle is
    // free would count as queued already and T.Change would never run.
    EXPECT_FALSE(shared->changeQueued);
    EXPECT_TRUE(m.Logged("EDITOR WARNING : CallOnChange blocked!\n"));
    shared->OnSelect.SetBusyFlag(true);
    shared->CallOnSelect();
    EXPECT_TRUE(m.Logged("EDITOR WARNING : CallOnSelect blocked!\n"));
    shared->OnChange.SetBusyFlag(false);
    shared->OnSelect.SetBusyFlag(false);
    shared->CallOnChange();
    shared->FlushCalls();
    // Only the change was asked for again, so the blocked selection does not show up: refused
    // calls are not kept for later.
    EXPECT_EQ(Calls(), "change ");
}

TEST_F(EditorSharedTest, PropertiesGoWithTheHelper) {
    // The slots take over the objects made with new, so the test must not delete them. 0 and 127
    // are the first and last slot, which shows that the release covers the whole array.
    shared->properties[0] = new CEditorSharedData(2, "Health");
    shared->properties[127] = new CEditorSharedData(14, "Gap");
    const char* name = nullptr;
    EXPECT_TRUE(shared->properties[0]->AccessString("Name", &name, false));
    EXPECT_STREQ(name, "Health");
    shared.reset(); // the sanitizer build sees a leak otherwise
}

TEST(EditorCallbackRecord, NameIsReadOnlyAndOtherNamesAreNotAnswered) {
    CEditorCallbackFunction record;
    const char* text = nullptr;
    ASSERT_TRUE(record.AccessString("Name", &text, false));
    EXPECT_STREQ(text, "");
    const char* value = "Lib.Fn";
    // The access kind is right, but a write to Name is refused, while Function below takes the
    // same text and GetFunction returns it.
    EXPECT_FALSE(record.AccessString("Name", &value, true));
    EXPECT_TRUE(record.AccessString("Function", &value, true));
    EXPECT_STREQ(record.GetFunction(), "Lib.Fn");
    EXPECT_FALSE(record.AccessString("Other", &text, false));
    EXPECT_FALSE(record.AccessString("comment", &text, false));
}

} // namespace

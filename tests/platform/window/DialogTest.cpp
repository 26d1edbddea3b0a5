// The in-memory dialog contract: modal runs with queued steps, modeless
// windows with trees, and destroy-once handles.
#include "platform/window/Dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Drives one five-control dialog through Proc, which reports back only by way of the Seen object
// passed as the user pointer. The modal tests queue their steps before DialogRunModal, which plays
// them and then presses OK; the modeless ones work on a handle until it is closed. Queued steps
// and the last modal record are shared state, so the fixture resets them around each test.
const DialogControlTemplate kControls[] = {
    {IDOK, DLGC_DEFAULT_BUTTON, "OK", {10, 100, 60, 120}},
    {IDCANCEL, DLGC_BUTTON, "Cancel", {70, 100, 120, 120}},
    {10, DLGC_CHECKBOX, "Check", {10, 10, 100, 20}},
    {11, DLGC_EDIT, "", {10, 30, 100, 40}},
    {12, DLGC_TREE, "", {0, 0, 50, 50}},
};
// The closing 5 is the length of kControls and must follow it when a control is added or removed.
const DialogTemplate kTemplate = {900, "Test", 200, 150, kControls, 5};

// Ends with OK only while the edit holds "yes"; counts what it saw.
struct Seen {
    int commands = 0;
    int destroys = 0;
    bool checkedAtOk = false;
};
bool Proc(HDLG d, int message, int control, void* user) {
    Seen* s = static_cast<Seen*>(user);
    if (message == DLG_COMMAND) {
        s->commands++;
        if (control == IDOK) {
            // Sixteen bytes are enough: a longer text is cut but still differs from "yes".
            char text[16];
            DialogGetItemText(d, 11, text, sizeof(text));
            s->checkedAtOk = DialogIsChecked(d, 10);
            // Any other text leaves the dialog open, which the modal run counts as a refusal. The
            // checkbox was read first, so checkedAtOk is set even then.
            if (std::strcmp(text, "yes") == 0)
                DialogEnd(d, IDOK);
        } else if (control == IDCANCEL) {
            DialogEnd(d, 0);
        }
    } else if (message == DLG_CLOSE) {
        DialogEnd(d, 0);
    } else if (message == DLG_DESTROY) {
        s->destroys++;
    }
    return true;
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override { DialogResetState(); }
    void TearDown() override { DialogResetState(); }
};

TEST_F(DialogTest, ModalRunAppliesQueuedStepsThenPressesOk) {
    // With "no", OK is refused once and the run gives up with 0; a queued cancel also gives 0, but
    // with no refusal.
    struct Case {
        const char* text;
        bool cancel;
        int result;
        int refusals;
    } cases[] = {{"yes", false, IDOK, 0}, {"no", false, 0, 1}, {"yes", true, 0, 0}};
    for (const Case& c : cases) {
        Seen seen;
        DialogQueueText(11, c.text);
        DialogQueueClick(10);
        if (c.cancel)
            DialogQueueCancel();
        EXPECT_EQ(DialogRunModal(kTemplate, Proc, &seen), c.result) << c.text;
        EXPECT_EQ(DialogLastModalRefusals(), c.refusals) << c.text;
        EXPECT_EQ(seen.destroys, 1);
        EXPECT_TRUE(DialogIsChecked(DialogLastModal(), 10)); // the click toggled it
        if (!c.cancel) {
            EXPECT_TRUE(seen.checkedAtOk);
        }
    }
}

TEST_F(DialogTest, DisabledControlsIgnoreClicks) {
    Seen seen;
    // DLG_INIT arrives before the queued steps are played, so the checkbox is already disabled
    // when its click comes.
    auto proc = [](HDLG d, int message, int control, void* user) {
        if (message == DLG_INIT)
            DialogEnableItem(d, 10, false);
        return Proc(d, message, control, user);
    };
    DialogQueueText(11, "yes");
    DialogQueueClick(10);
    EXPECT_EQ(DialogRunModal(kTemplate, proc, &seen), IDOK);
    EXPECT_FALSE(DialogIsChecked(DialogLastModal(), 10));
    // The one command is OK; the ignored click sent none.
    EXPECT_EQ(seen.commands, 1);
}

TEST_F(DialogTest, AModalDialogOpenedFromAnotherKeepsTheOuterOneAlive) {
    struct Outer {
        Seen seen;
        // Starts at -1 so that an inner run that never happened cannot pass for a result.
        int inner = -1;
    } outer;
    auto proc = [](HDLG d, int message, int control, void* user) {
        Outer* o = static_cast<Outer*>(user);
        if (message == DLG_INIT) {
            Seen innerSeen;
            DialogQueueText(11, "yes");
            // The whole inner run happens inside the outer dialog's DLG_INIT and uses up the
            // queued text, so the outer edit is filled directly afterwards.
            o->inner = DialogRunModal(kTemplate, Proc, &innerSeen);
            DialogSetItemText(d, 11, "yes"); // the outer record is still there
            return true;
        }
        // Proc casts its user pointer to Seen, so it must get the member and not the Outer.
        return Proc(d, message, control, &o->seen);
    };
    EXPECT_EQ(DialogRunModal(kTemplate, proc, &outer), IDOK);
    EXPECT_EQ(outer.inner, IDOK);
    EXPECT_EQ(outer.seen.destroys, 1);
}

TEST_F(DialogTest, ModelessWindowIsDestroyedOnceAndItsHandleDies) {
    Seen seen;
    HDLG h = DialogCreateModeless(kTemplate, Proc, &seen);
    ASSERT_NE(h, 0);
    int root = DialogTreeInsert(h, 12, 0, "root");
    int child = DialogTreeInsert(h, 12, root, "child");
    DialogTreeInsert(h, 12, child, "leaf");
    DialogTreeExpand(h, 12, root);
    // Parent 0 means top level, while an unknown parent or a control that is not a tree is refused
    // with 0.
    EXPECT_EQ(DialogTreeInsert(h, 12, 99, "orphan"), 0);
    EXPECT_EQ(DialogTreeInsert(h, 11, 0, "not a tree"), 0);
    char text[128];
    DialogTreeText(h, 12, text, sizeof(text));
    // Each level indents by two spaces and "+" marks an expanded item; the leaf is listed although
    // its parent was not expanded.
    EXPECT_STREQ(text, "+root\n  child\n    leaf\n");
    EXPECT_EQ(DialogModelessCount(), 1);

    // Proc answers DLG_CLOSE with DialogEnd, and that brings the single DLG_DESTROY.
    DialogClose(h);
    EXPECT_EQ(seen.destroys, 1);
    EXPECT_FALSE(DialogExists(h));
    EXPECT_FALSE(DialogDestroy(h));
    DialogClose(h);
    EXPECT_EQ(seen.destroys, 1);
    EXPECT_EQ(DialogModelessCount(), 0);
    EXPECT_EQ(DialogGetItemText(h, 11, text, sizeof(text)), -1);
}

TEST_F(DialogTest, TextReadsAreBoundedByTheBuffer) {
    Seen seen;
    HDLG h = DialogCreateModeless(kTemplate, Proc, &seen);
    std::string longText(300, 'x');
    DialogSetItemText(h, 11, longText.c_str());
    char small[8];
    // Seven characters and the terminator fill the eight bytes; the result is the length copied,
    // not the full 300.
    EXPECT_EQ(DialogGetItemText(h, 11, small, sizeof(small)), 7);
    EXPECT_EQ(std::strlen(small), 7u);
    EXPECT_EQ(DialogGetItemText(h, 999, small, sizeof(small)), -1);
    DialogDestroy(h); // before the window's record outlives `seen`
}

} // namespace

// Formatted tree lines: the 1,023-character cut, empty texts, the record
// handed back untouched but for its text pointer, and nesting under an
// answered item.
#include "platform/window/TreeViewLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const DialogControlTemplate kTreeControls[] = {{12, DLGC_TREE, "", {0, 0, 50, 50}}};
const DialogTemplate kTreeTemplate = {901, "Tree", 200, 150, kTreeControls, 1};

bool Quiet(HDLG, int, int, void*) {
    return false;
}

std::string Tree(HDLG d) {
    std::vector<char> text(8192);
    DialogTreeText(d, 12, text.data(), int(text.size()));
    return text.data();
}

TEST(TreeViewLine, CutsLongTextsAndNestsUnderAnsweredItems) {
    HDLG d = DialogCreateModeless(kTreeTemplate, Quiet, nullptr);
    ASSERT_NE(d, HDLG(0));
    TreeInsertRecord record;
    record.param = 77;
    const std::string exact(1023, 'a'), longer(1500, 'b');

    const int top = InsertTreeViewLine(d, 12, &record, "%s", exact.c_str());
    EXPECT_EQ(top, 1);
    EXPECT_EQ(record.text, nullptr);
    record.parent = top;
    EXPECT_EQ(InsertTreeViewLine(d, 12, &record, "%s", longer.c_str()), 2);
    EXPECT_EQ(InsertTreeViewLine(d, 12, &record, "%s", ""), 3);
    EXPECT_EQ(InsertTreeViewLine(d, 12, &record, "%-4d|%02X|%.1f", 7, 10, 1.25), 4);
    EXPECT_EQ(Tree(d), exact + "\n  " + std::string(1023, 'b') + "\n  \n  7   |0A|1.2\n");

    // A refused insertion (a parent the tree does not have) answers 0 and
    // leaves the record as the caller set it, its text pointer cleared.
    record.parent = 99;
    EXPECT_EQ(InsertTreeViewLine(d, 12, &record, "lost %d", 1), 0);
    EXPECT_EQ(record.text, nullptr);
    EXPECT_EQ(record.parent, 99);
    EXPECT_EQ(record.param, 77);
    EXPECT_EQ(record.mask, uint32_t(TREEITEM_TEXT));

    // Without the text bit the item shows no text.
    record.parent = 0;
    record.mask = 0;
    EXPECT_EQ(InsertTreeViewLine(d, 12, &record, "hidden"), 5);
    EXPECT_EQ(DialogTreeCount(d, 12), 5);
    EXPECT_TRUE(DialogDestroy(d));
}

} // namespace

// Message boxes' button sets and defaults, and the in-memory popup menus.
#include "platform/window/MessageBox.h"
#include "platform/window/PopupMenu.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks message boxes and popup menus without a screen, with answers and choices queued
// beforehand in place of a user. Both keep global state, so the message box test resets it at
// either end and removes the display it registered. The menu test builds a two-level menu, tracks
// it and then destroys it to see what its handles still answer.
int g_displayCalls = 0;
// IDRETRY is neither of the answers expected while this is registered, so a call would show in the
// result as well as in the count.
int Display(const char*, const char*, unsigned) {
    ++g_displayCalls;
    return IDRETRY;
}

TEST(MessageBoxes, EachButtonSetHasItsButtonsAndASafeDefault) {
    struct Case {
        unsigned flags;
        int count;
        int first;
        // The answer when nothing is queued: Cancel where the set has it, otherwise No, Ignore or
        // the lone OK.
        int headless;
    };
    const Case cases[] = {
        {MB_OK, 1, IDOK, IDOK},
        {MB_OKCANCEL, 2, IDOK, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_ICONERROR, 3, IDABORT, IDIGNORE},
        {MB_YESNOCANCEL, 3, IDYES, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, 2, IDYES, IDNO},
        {MB_RETRYCANCEL, 2, IDRETRY, IDCANCEL},
        {MB_CANCELTRYCONTINUE | MB_ICONINFORMATION, 3, IDCANCEL, IDCANCEL},
    };
    MessageBoxResetState();
    for (const Case& c : cases) {
        // Three slots hold the largest set.
        int answers[3] = {};
        EXPECT_EQ(MessageBoxButtons(c.flags, answers), c.count) << c.flags;
        EXPECT_EQ(answers[0], c.first) << c.flags;
        EXPECT_EQ(MessageBox("Question", "Editor", c.flags), c.headless) << c.flags;
    }
    // One box for each row of the table, so a new row changes this number.
    EXPECT_EQ(MessageBoxShownCount(), 7);
    EXPECT_STREQ(MessageBoxAnswerName(IDTRYAGAIN), "Try Again");
    EXPECT_STREQ(MessageBoxAnswerName(IDCONTINUE), "Continue");
    // Headless, a display's box is not used; a queued answer is.
    SetMessageBoxDisplay(Display);
    // A queued answer serves one box; the next falls back to Cancel.
    MessageBoxQueueAnswer(IDCONTINUE);
    EXPECT_EQ(MessageBox("Go on?", "Editor", MB_CANCELTRYCONTINUE), IDCONTINUE);
    EXPECT_EQ(MessageBox("Go on?", "Editor", MB_CANCELTRYCONTINUE), IDCANCEL);
    EXPECT_EQ(g_displayCalls, 0);
    SetMessageBoxDisplay(nullptr);
    MessageBoxResetState();
}

TEST(PopupMenus, ItemsSubmenusInformationAndTracking) {
    const PopupMenu menu = CreatePopupMenu();
    ASSERT_NE(menu, 0);
    EXPECT_EQ(PopupItemCount(menu), 0);
    EXPECT_TRUE(AppendPopupItem(menu, "Open", 1));
    EXPECT_TRUE(AppendPopupSeparator(menu, 2));
    const PopupMenu sub = CreatePopupMenu();
    EXPECT_TRUE(AppendPopupSubMenu(menu, sub, "Tools"));
    // A menu cannot hold itself. The count of 3 below shows that the refusal added nothing.
    EXPECT_FALSE(AppendPopupSubMenu(menu, menu, "Self"));
    EXPECT_TRUE(AppendPopupItem(sub, "Save", 1));
    EXPECT_EQ(PopupItemCount(menu), 3);
    EXPECT_EQ(PopupItemLabel(menu, 0), "Open");
    EXPECT_TRUE(PopupItemIsSeparator(menu, 1));
    EXPECT_EQ(PopupItemSubMenu(menu, 2), sub);
    // Positions outside the menu give 0 or an empty label instead of failing.
    EXPECT_EQ(PopupItemSubMenu(menu, 9), 0);
    EXPECT_EQ(PopupItemLabel(menu, -1), "");
    PopupMenuInfo info = {28, 0x80000010u, 0x08000000u}, read;
    EXPECT_TRUE(SetPopupMenuInfo(menu, info));
    ASSERT_TRUE(GetPopupMenuInfo(menu, &read));
    EXPECT_EQ(read.style, 0x08000000u);

    PopupChoice choice;
    // Tracking succeeds even when nothing is chosen, so callers must look at choice.menu.
    EXPECT_TRUE(TrackPopupMenu(menu, 30, 40, &choice));
    EXPECT_EQ(choice.menu, 0); // nothing chosen
    // The choice may lie in a submenu of the tracked menu; position 0 of sub is "Save".
    PopupMenuQueueChoice(sub, 0);
    EXPECT_TRUE(TrackPopupMenu(menu, 50, 60, &choice));
    EXPECT_EQ(choice.menu, sub);
    EXPECT_EQ(choice.position, 0);
    int x = 0, y = 0;
    PopupMenuLastPoint(&x, &y);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 60);

    EXPECT_TRUE(DestroyPopupMenu(menu));
    EXPECT_FALSE(IsPopupMenu(sub)); // submenus go with their menu
    // A dead handle counts -1, which tells it from an empty menu's 0.
    EXPECT_EQ(PopupItemCount(menu), -1);
    EXPECT_FALSE(AppendPopupItem(menu, "Late", 1));
    EXPECT_FALSE(TrackPopupMenu(menu, 0, 0, &choice));
}

} // namespace

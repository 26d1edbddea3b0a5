// Popup menus of the window layer, kept in memory: items (text, separator,
// submenu) with their command numbers, and the menu information. No menu
// toolkit draws them, so every backend shares this one; tracking answers the
// item chosen, which tests (and a later menu view) queue, or none.
#pragma once

#include <string>

// 0 is no menu.
using PopupMenu = int;

struct PopupMenuInfo {
    unsigned size = 0;
    unsigned mask = 0;
    unsigned style = 0;
};

PopupMenu CreatePopupMenu();
// Destroys the menu and its submenus; false for no menu.
bool DestroyPopupMenu(PopupMenu menu);
bool IsPopupMenu(PopupMenu menu);

bool AppendPopupItem(PopupMenu menu, const char* label, unsigned command);
bool AppendPopupSeparator(PopupMenu menu, unsigned command);
bool AppendPopupSubMenu(PopupMenu menu, PopupMenu submenu, const char* label);
// -1 for no menu.
int PopupItemCount(PopupMenu menu);
// The item's submenu (0 when it has none), label and command; defaults for a
// position outside the menu.
PopupMenu PopupItemSubMenu(PopupMenu menu, int position);
std::string PopupItemLabel(PopupMenu menu, int position);
bool PopupItemIsSeparator(PopupMenu menu, int position);

bool SetPopupMenuInfo(PopupMenu menu, const PopupMenuInfo& info);
bool GetPopupMenuInfo(PopupMenu menu, PopupMenuInfo* info);

// The item a user chose: the menu it is in (the popup or one of its
// submenus) and its position there.
struct PopupChoice {
    PopupMenu menu = 0;
    int position = -1;
};

// Shows the menu at the screen point; true when it was shown. The choice is
// the one queued (PopupMenuQueueChoice), or none.
bool TrackPopupMenu(PopupMenu menu, int x, int y, PopupChoice* choice);
void PopupMenuQueueChoice(PopupMenu menu, int position);
// The point of the last tracking (tests).
void PopupMenuLastPoint(int* x, int* y);

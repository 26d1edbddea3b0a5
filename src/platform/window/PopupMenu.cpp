// In-memory popup menus.
#include "platform/window/PopupMenu.h"

#include <deque>
#include <map>
#include <vector>

namespace {

struct Item {
    std::string label;
    unsigned command = 0;
    bool separator = false;
    PopupMenu submenu = 0;
};

struct Menu {
    std::vector<Item> items;
    PopupMenuInfo info;
};

// Handles come from a counter that starts at 1 and does not go back when a menu is destroyed, so a
// stale handle finds nothing rather than a newer menu.
struct State {
    std::map<PopupMenu, Menu> menus;
    PopupMenu next = 1;
    std::deque<PopupChoice> choices;
    int lastX = 0, lastY = 0;
};

State& S() {
    static State state;
    return state;
}

// The pointer leads into a map node: creating other menus leaves it valid, erasing this one does
// not.
Menu* Find(PopupMenu menu) {
    auto it = S().menus.find(menu);
    return it == S().menus.end() ? nullptr : &it->second;
}

} // namespace

PopupMenu CreatePopupMenu() {
    State& s = S();
    const PopupMenu menu = s.next++;
    s.menus[menu] = Menu();
    return menu;
}

bool DestroyPopupMenu(PopupMenu menu) {
    Menu* m = Find(menu);
    if (!m)
        return false;
    // The submenu handles are copied out because the erase below frees the items. Erasing before
    // descending also ends a cycle: if 1 holds 2 and 2 holds 1, destroying 1 removes it, then 2,
    // and the second call for 1 finds nothing.
    std::vector<PopupMenu> subs;
    for (const Item& item : m->items)
        if (item.submenu)
            subs.push_back(item.submenu);
    S().menus.erase(menu);
    for (PopupMenu sub : subs)
        DestroyPopupMenu(sub);
    return true;
}

bool IsPopupMenu(PopupMenu menu) {
    return Find(menu) != nullptr;
}

bool AppendPopupItem(PopupMenu menu, const char* label, unsigned command) {
    Menu* m = Find(menu);
    if (!m)
        return false;
    m->items.push_back({label ? label : "", command, false, 0});
    return true;
}

bool AppendPopupSeparator(PopupMenu menu, unsigned command) {
    Menu* m = Find(menu);
    if (!m)
        return false;
    m->items.push_back({"", command, true, 0});
    return true;
}

bool AppendPopupSubMenu(PopupMenu menu, PopupMenu submenu, const char* label) {
    Menu* m = Find(menu);
    if (!m || !Find(submenu) || submenu == menu)
        return false;
    // Only the handle is stored, so items appended to the submenu later are reachable from here
    // too. From now on, destroying this menu destroys the submenu.
    m->items.push_back({label ? label : "", 0, false, submenu});
    return true;
}

int PopupItemCount(PopupMenu menu) {
    Menu* m = Find(menu);
    return m ? int(m->items.size()) : -1;
}

PopupMenu PopupItemSubMenu(PopupMenu menu, int position) {
    Menu* m = Find(menu);
    return m && position >= 0 && position < int(m->items.size()) ? m->items[size_t(position)].submenu : 0;
}

std::string PopupItemLabel(PopupMenu menu, int position) {
    Menu* m = Find(menu);
    return m && position >= 0 && position < int(m->items.size()) ? m->items[size_t(position)].label : "";
}

bool PopupItemIsSeparator(PopupMenu menu, int position) {
    Menu* m = Find(menu);
    return m && position >= 0 && position < int(m->items.size()) && m->items[size_t(position)].separator;
}

bool SetPopupMenuInfo(PopupMenu menu, const PopupMenuInfo& info) {
    Menu* m = Find(menu);
    if (!m)
        return false;
    m->info = info;
    return true;
}

bool GetPopupMenuInfo(PopupMenu menu, PopupMenuInfo* info) {
    Menu* m = Find(menu);
    if (!m)
        return false;
    *info = m->info;
    return true;
}

bool TrackPopupMenu(PopupMenu menu, int x, int y, PopupChoice* choice) {
    State& s = S();
    *choice = PopupChoice();
    // An unknown menu leaves the queue and the last point alone, but the caller's choice has
    // already been reset to none.
    if (!Find(menu))
        return false;
    s.lastX = x;
    s.lastY = y;
    // The queued choice is handed over without comparing its menu to the tracked one, since it may
    // name a submenu. A true result with position -1 means shown, nothing chosen.
    if (!s.choices.empty()) {
        *choice = s.choices.front();
        s.choices.pop_front();
    }
    return true;
}

void PopupMenuQueueChoice(PopupMenu menu, int position) {
    S().choices.push_back({menu, position});
}

void PopupMenuLastPoint(int* x, int* y) {
    *x = S().lastX;
    *y = S().lastY;
}

// The in-memory dialogs every backend uses: controls keep their state and
// text here, modal runs replay the queued steps, then press OK, and modeless
// windows report what they show to the log. Handles are never reused, so a
// closed window's handle stays dead.
#include "platform/window/Dialog.h"

#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// parent is the 1-based number of another item in the same control, or 0 at the top level.
// expanded only adds the "+" mark to the listing; children are listed either way.
struct TreeItem {
    int parent = 0;
    std::string text;
    bool expanded = false;
};

struct Control {
    int id = 0;
    DialogControlKind kind = DLGC_LABEL;
    std::string text;
    DlgRect rect{0, 0, 0, 0};
    bool checked = false;
    bool enabled = true;
    std::vector<TreeItem> items; // item n is items[n - 1]
    int selected = 0;
};

// A modal dialog is over once ended is set but stays in the table for reading. destroying is set
// before DLG_DESTROY goes out, so a proc that calls DialogDestroy or DialogClose from that message
// gets no second round.
struct Dialog {
    int resourceId = 0;
    std::string title;
    DlgRect client{0, 0, 0, 0};
    std::vector<Control> controls;
    DialogProc proc = nullptr;
    void* user = nullptr;
    bool modal = false;
    bool ended = false;
    bool destroying = false;
    int result = 0;
};

// One queued user action for the modal runs; text is used by TEXT steps only.
struct Step {
    enum Kind { TEXT, CLICK, CANCEL } kind;
    int id;
    std::string text;
};

// nextHandle starts at 1 because 0 means no dialog, and nothing sets it back. modeless keeps
// creation order, while dialogs also holds the last modal one.
struct State {
    std::map<HDLG, std::unique_ptr<Dialog>> dialogs;
    std::vector<HDLG> modeless;
    std::deque<Step> steps;
    HDLG nextHandle = 1;
    HDLG lastModal = 0;
    int refusals = 0;
};

State& S() {
    static State state;
    return state;
}

// The pointer is good only until the dialog is erased, so code that goes on after Send with a
// modeless window must look it up again.
Dialog* Find(HDLG h) {
    auto it = S().dialogs.find(h);
    return it == S().dialogs.end() ? nullptr : it->second.get();
}

Control* FindControl(HDLG h, int id) {
    Dialog* d = Find(h);
    if (!d)
        return nullptr;
    for (Control& c : d->controls)
        if (c.id == id)
            return &c;
    return nullptr;
}

// Copies titles, texts and rectangles out of the template, with null strings becoming empty. No
// message is sent here: the caller sends DLG_INIT once its own bookkeeping holds the handle.
HDLG Make(const DialogTemplate& t, DialogProc proc, void* user, bool modal) {
    auto d = std::make_unique<Dialog>();
    d->resourceId = t.resourceId;
    d->title = t.title ? t.title : "";
    d->client = {0, 0, t.width, t.height};
    d->proc = proc;
    d->user = user;
    d->modal = modal;
    for (int i = 0; i < t.controlCount; ++i) {
        Control c;
        c.id = t.controls[i].id;
        c.kind = t.controls[i].kind;
        c.text = t.controls[i].text ? t.controls[i].text : "";
        c.rect = t.controls[i].rect;
        d->controls.push_back(std::move(c));
    }
    HDLG h = S().nextHandle++;
    S().dialogs[h] = std::move(d);
    return h;
}

// The proc runs synchronously and may call back into any function here, including those that
// destroy h.
void Send(HDLG h, int message, int control) {
    Dialog* d = Find(h);
    if (d && d->proc)
        d->proc(h, message, control, d->user);
}

// Depth-first walk: each pass picks the children of parent in insertion order and recurses below
// each one. It ends because DialogTreeInsert accepts only existing parents, so a child's number is
// always higher than its parent's.
void AppendTree(const Control& c, int parent, int depth, std::string& out) {
    for (size_t i = 0; i < c.items.size(); ++i) {
        if (c.items[i].parent != parent)
            continue;
        out.append(size_t(depth) * 2, ' ');
        if (c.items[i].expanded)
            out += '+';
        out += c.items[i].text;
        out += '\n';
        AppendTree(c, int(i + 1), depth + 1, out);
    }
}

// Only trees and text controls are reported. The tree starts at depth 1, so its top items are
// indented by two spaces under the title line.
void LogModeless(HDLG h) {
    Dialog* d = Find(h);
    if (!d)
        return;
    DebugPrintf("Dialog %d [%s]\n", d->resourceId, d->title.c_str());
    for (const Control& c : d->controls) {
        if (c.kind == DLGC_TREE) {
            std::string text;
            AppendTree(c, 0, 1, text);
            DebugPrintf("%s", text.c_str());
        } else if (c.kind == DLGC_TEXT) {
            DebugPrintf("%s\n", c.text.c_str());
        }
    }
}

} // namespace

// Sends DLG_INIT, replays steps until the proc ends the dialog or the queue is empty, then falls
// back to OK, then to DLG_CLOSE, and at last forces result 0. Steps left over when the dialog ends
// early stay queued for the next modal run.
int DialogRunModal(const DialogTemplate& templ, DialogProc proc, void* user) {
    State& s = S();
    // The previous modal dialog was kept so that its controls could be read after its run; it goes
    // only now.
    if (s.lastModal) {
        s.dialogs.erase(s.lastModal);
        s.lastModal = 0;
    }
    s.refusals = 0;
    HDLG h = Make(templ, proc, user, true);
    s.lastModal = h;
    Send(h, DLG_INIT, 0);
    // The pointer may be held across the Send calls below because DialogDestroy refuses modal
    // dialogs and DialogEnd only marks them.
    Dialog* d = Find(h);
    while (!d->ended && !s.steps.empty()) {
        Step step = s.steps.front();
        s.steps.pop_front();
        if (step.kind == Step::TEXT) {
            DialogSetItemText(h, step.id, step.text.c_str());
        } else if (step.kind == Step::CANCEL) {
            Send(h, DLG_COMMAND, IDCANCEL);
        } else {
            Control* c = FindControl(h, step.id);
            // A click on a missing or disabled control is dropped, and the proc hears nothing of
            // it.
            if (!c || !c->enabled)
                continue;
            // Toggled before the command goes out, so the proc already sees the new state.
            if (c->kind == DLGC_CHECKBOX)
                c->checked = !c->checked;
            Send(h, DLG_COMMAND, step.id);
            // An OK that leaves the dialog open counts as refused. If a queued OK and the fallback
            // OK below are both turned down, the count is 2.
            if (step.id == IDOK && !d->ended)
                s.refusals++;
        }
    }
    if (!d->ended) {
        Send(h, DLG_COMMAND, IDOK);
        if (!d->ended) {
            s.refusals++;
            Send(h, DLG_CLOSE, 0);
        }
    }
    if (!d->ended) {
        // Nothing a user could still do: the window is closed for them.
        DebugPrintf("Dialog %d [%s] left open, closed\n", d->resourceId, d->title.c_str());
        d->ended = true;
        d->result = 0;
    }
    // The dialog is not erased here: its texts and check marks stay readable through
    // DialogLastModal until the next modal run or DialogResetState.
    d->destroying = true;
    Send(h, DLG_DESTROY, 0);
    return d->result;
}

// Returns 0 for a template without controls. The handle is listed before DLG_INIT, so a proc that
// destroys its window at once also takes it off the list; the lookup afterwards then skips the
// log, and the returned handle is already dead.
HDLG DialogCreateModeless(const DialogTemplate& templ, DialogProc proc, void* user) {
    if (templ.controlCount <= 0 || !templ.controls)
        return 0;
    HDLG h = Make(templ, proc, user, false);
    S().modeless.push_back(h);
    Send(h, DLG_INIT, 0);
    if (Find(h))
        LogModeless(h);
    return h;
}

// For a modal dialog this only records the result, and the run loop does the rest; the first
// result stands, later calls are ignored. A modeless window is destroyed at once and its result
// dropped.
void DialogEnd(HDLG h, int result) {
    Dialog* d = Find(h);
    if (!d || d->ended)
        return;
    if (!d->modal) {
        DialogDestroy(h);
        return;
    }
    d->ended = true;
    d->result = result;
}

bool DialogDestroy(HDLG h) {
    State& s = S();
    Dialog* d = Find(h);
    if (!d || d->modal || d->destroying)
        return false;
    d->destroying = true;
    // Sent while the dialog is still in the table, so the proc can read its controls one last
    // time.
    Send(h, DLG_DESTROY, 0);
    s.modeless.erase(std::remove(s.modeless.begin(), s.modeless.end(), h), s.modeless.end());
    s.dialogs.erase(h);
    return true;
}

// The proc gets DLG_CLOSE first and may destroy the window itself, hence the second lookup. A
// modeless window that is still there is then destroyed; a modal one only receives the message and
// must end itself.
void DialogClose(HDLG h) {
    Dialog* d = Find(h);
    if (!d || d->destroying)
        return;
    Send(h, DLG_CLOSE, 0);
    d = Find(h);
    if (d && !d->modal && !d->destroying)
        DialogDestroy(h);
}

// False for a modal dialog that has ended, although the getters still answer for it.
bool DialogExists(HDLG h) {
    Dialog* d = Find(h);
    return d && !d->ended && !d->destroying;
}

void* DialogGetUser(HDLG h) {
    Dialog* d = Find(h);
    return d ? d->user : nullptr;
}

bool DialogSetTitle(HDLG h, const char* text) {
    Dialog* d = Find(h);
    if (!d)
        return false;
    d->title = text ? text : "";
    return true;
}

const char* DialogGetTitle(HDLG h) {
    Dialog* d = Find(h);
    return d ? d->title.c_str() : "";
}

// Changes the stored text without telling the proc, as DialogCheck does for the check mark.
bool DialogSetItemText(HDLG h, int id, const char* text) {
    Control* c = FindControl(h, id);
    if (!c)
        return false;
    c->text = text ? text : "";
    return true;
}

// Returns the number of bytes copied without the terminator, or -1 on failure, so an empty text
// (0) can be told apart. "Hello" into a 4-byte buffer gives "Hel" and 3.
int DialogGetItemText(HDLG h, int id, char* buffer, int size) {
    Control* c = FindControl(h, id);
    if (!c || !buffer || size <= 0)
        return -1;
    size_t n = std::min(c->text.size(), size_t(size - 1));
    std::memcpy(buffer, c->text.data(), n);
    buffer[n] = 0;
    return int(n);
}

bool DialogCheck(HDLG h, int id, bool checked) {
    Control* c = FindControl(h, id);
    if (!c)
        return false;
    c->checked = checked;
    return true;
}

bool DialogIsChecked(HDLG h, int id) {
    Control* c = FindControl(h, id);
    return c && c->checked;
}

bool DialogEnableItem(HDLG h, int id, bool enabled) {
    Control* c = FindControl(h, id);
    if (!c)
        return false;
    c->enabled = enabled;
    return true;
}

bool DialogIsItemEnabled(HDLG h, int id) {
    Control* c = FindControl(h, id);
    return c && c->enabled;
}

bool DialogGetItemRect(HDLG h, int id, DlgRect* out) {
    Control* c = FindControl(h, id);
    if (!c || !out)
        return false;
    *out = c->rect;
    return true;
}

bool DialogMoveItem(HDLG h, int id, int x, int y, int width, int height, bool) {
    Control* c = FindControl(h, id);
    if (!c)
        return false;
    // Rectangles hold edges, not sizes: x 10 with width 50 stores a right edge of 60.
    c->rect = {x, y, x + width, y + height};
    return true;
}

bool DialogGetClientRect(HDLG h, DlgRect* out) {
    Dialog* d = Find(h);
    if (!d || !out)
        return false;
    *out = d->client;
    return true;
}

// Controls keep their rectangles; the proc can move them when DLG_SIZE arrives, by which time the
// new client size is already stored.
bool DialogResize(HDLG h, int width, int height) {
    Dialog* d = Find(h);
    if (!d || width < 0 || height < 0)
        return false;
    d->client = {0, 0, width, height};
    Send(h, DLG_SIZE, 0);
    return true;
}

// Returns the new item's 1-based number, or 0 on failure. Inserting under 0 into an empty tree
// gives 1, and that 1 is then a valid parent for the next call.
int DialogTreeInsert(HDLG h, int id, int parent, const char* text) {
    Control* c = FindControl(h, id);
    if (!c || c->kind != DLGC_TREE || parent < 0 || parent > int(c->items.size()))
        return 0;
    c->items.push_back({parent, text ? text : "", false});
    return int(c->items.size());
}

bool DialogTreeExpand(HDLG h, int id, int item) {
    Control* c = FindControl(h, id);
    if (!c || item < 1 || item > int(c->items.size()))
        return false;
    c->items[size_t(item - 1)].expanded = true;
    return true;
}

bool DialogTreeSelect(HDLG h, int id, int item) {
    Control* c = FindControl(h, id);
    if (!c || item < 1 || item > int(c->items.size()))
        return false;
    // Stored before the message; the control is not touched after Send, as the proc may have
    // destroyed the window.
    c->selected = item;
    Send(h, DLG_SELCHANGED, id);
    return true;
}

int DialogTreeCount(HDLG h, int id) {
    Control* c = FindControl(h, id);
    return c ? int(c->items.size()) : 0;
}

int DialogTreeText(HDLG h, int id, char* buffer, int size) {
    Control* c = FindControl(h, id);
    if (!c || !buffer || size <= 0)
        return -1;
    std::string text;
    // Starts at depth 0, so an expanded "Root" with one child "Leaf" reads "+Root", then "Leaf"
    // indented by two spaces.
    AppendTree(*c, 0, 0, text);
    size_t n = std::min(text.size(), size_t(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return int(n);
}

int DialogModelessCount() {
    return int(S().modeless.size());
}

HDLG DialogModelessAt(int index) {
    const std::vector<HDLG>& m = S().modeless;
    return index >= 0 && index < int(m.size()) ? m[size_t(index)] : 0;
}

void DialogDestroyAllModeless() {
    // The front is read afresh on each pass, because DialogDestroy takes the handle off the list
    // and a proc may destroy other windows meanwhile.
    while (!S().modeless.empty())
        DialogDestroy(S().modeless.front());
}

void DialogQueueText(int id, const char* text) {
    S().steps.push_back({Step::TEXT, id, text ? text : ""});
}

void DialogQueueClick(int id) {
    S().steps.push_back({Step::CLICK, id, ""});
}

void DialogQueueCancel() {
    S().steps.push_back({Step::CANCEL, IDCANCEL, ""});
}

HDLG DialogLastModal() {
    return S().lastModal;
}

int DialogLastModalRefusals() {
    return S().refusals;
}

// Modeless windows get their DLG_DESTROY here; the last modal one had its own at the end of its
// run and is simply erased. nextHandle is left alone so that old handles cannot come back to life.
void DialogResetState() {
    DialogDestroyAllModeless();
    State& s = S();
    if (s.lastModal)
        s.dialogs.erase(s.lastModal);
    s.lastModal = 0;
    s.steps.clear();
    s.refusals = 0;
}

// Dialogs of the engine's development tools: numbered controls driven by a
// dialog procedure, the way the design's resource dialogs work.
//
// A dialog is made from a template (title, client size, controls with their
// ids, kinds, texts and placements). A modal dialog runs until its procedure
// calls DialogEnd; a modeless one lives until it is destroyed, and its
// procedure sees DLG_DESTROY exactly once, where it frees what it owns. The
// handle is a number, so a stale or repeated destroy is refused, never a
// second free. Every backend uses this one in-memory implementation (there
// is no dialog toolkit): a modal dialog applies the steps a test queued, then
// presses its default button (OK) and, if that leaves it open, closes it; a
// modeless window writes its title, tree and text to the log.
#pragma once

#include "platform/window/MessageBox.h"

#include <cstdint>

// IDOK and IDCANCEL come with the message boxes.

enum DialogControlKind {
    DLGC_BUTTON = 0,
    DLGC_DEFAULT_BUTTON = 1,
    DLGC_CHECKBOX = 2,
    DLGC_EDIT = 3,
    DLGC_LABEL = 4,
    DLGC_TREE = 5,
    DLGC_TEXT = 6,
};

enum DialogMessage {
    DLG_INIT = 1,       // after the controls exist
    DLG_COMMAND = 2,    // control = the button or check box pressed
    DLG_CLOSE = 3,      // the window's close box
    DLG_SIZE = 4,       // the client rectangle changed
    DLG_SELCHANGED = 5, // control = the tree whose selection changed
    DLG_DESTROY = 6,    // the last message a dialog sees
};

struct DlgRect {
    int left, top, right, bottom;
};

struct DialogControlTemplate {
    int id;
    DialogControlKind kind;
    const char* text;
    DlgRect rect;
};

struct DialogTemplate {
    int resourceId;
    const char* title;
    int width, height;
    const DialogControlTemplate* controls;
    int controlCount;
};

typedef int HDLG; // 0 is no dialog
// The procedure answers whether it handled the message.
typedef bool (*DialogProc)(HDLG dialog, int message, int control, void* user);

// Runs a modal dialog; the value given to DialogEnd, or 0 when it was closed.
int DialogRunModal(const DialogTemplate& templ, DialogProc proc, void* user);
// Opens a modeless dialog (0 when the template has no controls).
HDLG DialogCreateModeless(const DialogTemplate& templ, DialogProc proc, void* user);
void DialogEnd(HDLG dialog, int result);
// Sends DLG_DESTROY and forgets the dialog; false for an unknown handle.
bool DialogDestroy(HDLG dialog);
// Sends DLG_CLOSE (a procedure that ignores it gets the dialog destroyed).
void DialogClose(HDLG dialog);
bool DialogExists(HDLG dialog);
void* DialogGetUser(HDLG dialog);

bool DialogSetTitle(HDLG dialog, const char* text);
const char* DialogGetTitle(HDLG dialog);
bool DialogSetItemText(HDLG dialog, int id, const char* text);
// Copies at most size - 1 characters; the length copied, -1 for no such control.
int DialogGetItemText(HDLG dialog, int id, char* buffer, int size);
bool DialogCheck(HDLG dialog, int id, bool checked);
bool DialogIsChecked(HDLG dialog, int id);
bool DialogEnableItem(HDLG dialog, int id, bool enabled);
bool DialogIsItemEnabled(HDLG dialog, int id);
bool DialogGetItemRect(HDLG dialog, int id, DlgRect* out);
bool DialogMoveItem(HDLG dialog, int id, int x, int y, int width, int height, bool repaint);
bool DialogGetClientRect(HDLG dialog, DlgRect* out);
// Resizes the client area and sends DLG_SIZE.
bool DialogResize(HDLG dialog, int width, int height);

// Tree controls: items are numbered from 1; parent 0 is the tree's top level.
int DialogTreeInsert(HDLG dialog, int id, int parent, const char* text);
bool DialogTreeExpand(HDLG dialog, int id, int item);
// Selects an item and sends DLG_SELCHANGED.
bool DialogTreeSelect(HDLG dialog, int id, int item);
int DialogTreeCount(HDLG dialog, int id);
// The tree as indented lines (two spaces a level), "+" before expanded items.
int DialogTreeText(HDLG dialog, int id, char* buffer, int size);

// Modeless dialogs open now, in opening order.
int DialogModelessCount();
HDLG DialogModelessAt(int index);
void DialogDestroyAllModeless();

// Steps a modal dialog applies before its default button: queued per run,
// consumed in order by the next modal dialog.
void DialogQueueText(int id, const char* text);
void DialogQueueClick(int id); // a button press, or a check box toggled and pressed
void DialogQueueCancel();
// What the last modal dialog looked like when it ended (until the next one).
HDLG DialogLastModal();
// How many DLG_COMMAND messages for the default button left the last modal dialog open.
int DialogLastModalRefusals();
void DialogResetState();

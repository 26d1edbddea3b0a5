/*
 * Formats a line into a stack buffer and inserts it into a dialog's tree through the caller's
 * record; the variadic entry point only packs its arguments for the va_list one.
 */
#include "platform/window/TreeViewLine.h"

#include <cstdio>

int InsertTreeViewLineV(HDLG dialog, int id, TreeInsertRecord* record, const char* format, va_list args) {
    if (!record || !format)
        return 0;
    char text[1024];
    std::vsnprintf(text, sizeof(text), format, args);
    text[sizeof(text) - 1] = 0;
    record->text = text;
    // Without the text bit the line is inserted with no text shown.
    const int item = DialogTreeInsert(dialog, id, record->parent, (record->mask & TREEITEM_TEXT) ? record->text : "");
    // The buffer dies with this call, so the record must not keep pointing at it.
    record->text = nullptr;
    return item;
}

int InsertTreeViewLine(HDLG dialog, int id, TreeInsertRecord* record, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int item = InsertTreeViewLineV(dialog, id, record, format, args);
    va_end(args);
    return item;
}

// One formatted line as a new item of a dialog's tree control: the caller
// fills an insertion record once and reuses it for every line, nesting lines
// by putting an answered item into the record's parent.
#pragma once

#include "platform/window/Dialog.h"

#include <cstdarg>
#include <cstdint>

enum : uint32_t { TREEITEM_TEXT = 0x1 };

struct TreeInsertRecord {
    int parent = 0;       // 0: the tree's top level
    int insertAfter = 0;  // items are appended; kept for the caller
    uint32_t mask = TREEITEM_TEXT;
    const char* text = nullptr; // set only for the length of one call
    intptr_t param = 0;
};

// The text is cut to 1,023 characters. Answers the new item, or 0 when the
// control inserted nothing; the record's text pointer is null afterwards.
int InsertTreeViewLine(HDLG dialog, int id, TreeInsertRecord* record, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
int InsertTreeViewLineV(HDLG dialog, int id, TreeInsertRecord* record, const char* format, va_list args)
    __attribute__((format(printf, 4, 0)));

// Display names of node object types, and the float and placement helpers
// the engine's tool dialogs share. Dialogs are the window layer's numbered
// controls; every text written or read here is bounded by its buffer.
#pragma once

#include "platform/window/Dialog.h"

#include <cstdint>

// The name of a node object type code, or null for a code the table lacks.
const char* NodeTypeName(uint32_t typeCode);

// "%.*f" of the value, at most 64 characters, as the control's text.
bool SetDlgItemFloat(HDLG dialog, int controlId, float value, int decimals);
// True when the control's text (at most 64 characters) holds exactly one number.
bool GetDlgItemFloat(HDLG dialog, int controlId, float* out);
// A printf-style title of at most 1024 characters; true when the window took it.
bool SetWindowTextF(HDLG window, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool GetDlgItemRect(HDLG dialog, int controlId, DlgRect* out);
// Moves the control by (dx, dy) from the rectangle and stretches its right and
// bottom edges by (dright, dbottom).
bool MoveDlgItem(HDLG dialog, int controlId, const DlgRect& rect, int dx, int dy, int dright, int dbottom);

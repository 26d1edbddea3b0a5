// Node type names and the tool dialogs' helpers.
#include "Engine3d/Engine/NodeTypeNames.h"

#include "Engine3d/Engine/Objeto3D.h"

#include <cstdarg>
#include <cstdio>

namespace {
constexpr int kFloatText = 64;
constexpr int kTitleText = 1024;
} // namespace

// OBJ3D_NONE gives the printable text "(null)", but an unknown code gives a null pointer, which a
// caller must test before printing.
const char* NodeTypeName(uint32_t typeCode) {
    switch (typeCode) {
    case OBJ3D_NONE:
        return "(null)";
    case OBJ3D_MALLATRI:
        return "MallaTri";
    case OBJ3D_MALLAD3D:
        return "MallaD3D";
    case OBJ3D_CAMARA:
        return "Camara";
    case OBJ3D_LUZ:
        return "Luz";
    case OBJ3D_PORTAL:
        return "Portal";
    default:
        return nullptr;
    }
}

bool SetDlgItemFloat(HDLG dialog, int controlId, float value, int decimals) {
    char text[kFloatText];
    // A longer text is cut to 63 characters and its end.
    std::snprintf(text, sizeof(text), "%.*f", decimals, double(value));
    DialogSetItemText(dialog, controlId, text);
    return true;
}

bool GetDlgItemFloat(HDLG dialog, int controlId, float* out) {
    // Room for 64 characters and the end.
    char text[kFloatText + 1];
    if (!out || DialogGetItemText(dialog, controlId, text, sizeof(text)) < 0)
        return false;
    // One number and nothing after it but blanks.
    char rest = 0;
    // The second item catches anything after the number that is not blank: "1.5 " gives 1 and
    // passes, "1.5x" gives 2 and fails, "abc" gives 0. A failed call may still have written the
    // output.
    return std::sscanf(text, "%g %c", out, &rest) == 1;
}

bool SetWindowTextF(HDLG window, const char* format, ...) {
    // A null format leaves this empty and so clears the title.
    char text[kTitleText] = "";
    if (format) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof(text), format, args);
        va_end(args);
    }
    return DialogSetTitle(window, text);
}

bool GetDlgItemRect(HDLG dialog, int controlId, DlgRect* out) {
    return DialogGetItemRect(dialog, controlId, out);
}

bool MoveDlgItem(HDLG dialog, int controlId, const DlgRect& r, int dx, int dy, int dright, int dbottom) {
    // The call takes a size, not edges: left 10, right 110 and dright 5 give width 105.
    return DialogMoveItem(dialog, controlId, r.left + dx, r.top + dy, r.right + dright - r.left,
                          r.bottom + dbottom - r.top, true);
}

/*
 * Ties the view mode to the ViewMode setting: writes go through the setting, reads take the bound
 * integer directly.
 */
#include "EditorInterface/Host/EditorView.h"

#include "Global/Gvar/Gvar.h"

namespace {
int g_viewMode = 0;
cIGvar ViewModeGvar("ViewMode", &g_viewMode, 0, "View Mode: 0 = user, 1 = top, 2 = right, 3 = front");
} // namespace

int EditorViewMode() {
    return g_viewMode;
}

void SetEditorViewMode(int mode) {
    ViewModeGvar.SetValue(mode);
}

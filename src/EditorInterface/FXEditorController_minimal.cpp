// Minimal effects-editor controller singleton (see FXEditorController.h).
#include "EditorInterface/FXEditorController.h"

namespace {
CFXEditorController* g_controller = nullptr;
}

// Makes a new controller whenever the pointer is null, including after a destroy, so callers
// should fetch it again and not keep it.
CFXEditorController* GetFXEditorController() {
    if (!g_controller)
        g_controller = new CFXEditorController;
    return g_controller;
}

bool HasFXEditorController() {
    return g_controller != nullptr;
}

void DestroyFXEditorController() {
    delete g_controller;
    g_controller = nullptr;
}

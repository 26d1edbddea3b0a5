// Minimal editor singletons (see EditorSingletons.h).
#include "EditorInterface/EditorSingletons.h"

#include "Global/Gvar/Gvar.h"

CEditorInterface* CEditorInterface::GetInstance() {
    static CEditorInterface* instance = new CEditorInterface;
    return instance;
}

CEditorHelperManager* CEditorHelperManager::GetInstance() {
    static CEditorHelperManager* instance = new CEditorHelperManager;
    return instance;
}

namespace {
IEditorHost* g_host = nullptr;
}

IEditorHost* GetEditorHost() {
    return g_host;
}

void SetEditorHostForTests(IEditorHost* host) {
    g_host = host;
}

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

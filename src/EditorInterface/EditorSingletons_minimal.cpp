// Minimal editor singletons (see EditorSingletons.h).
#include "EditorInterface/EditorSingletons.h"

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

IEditorHost* GetEditorHost() { return g_host; }

void SetEditorHostForTests(IEditorHost* host) { g_host = host; }

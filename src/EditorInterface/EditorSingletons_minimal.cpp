// Minimal editor helper manager (see EditorSingletons.h).
#include "EditorInterface/EditorSingletons.h"

CEditorHelperManager* CEditorHelperManager::GetInstance() {
    static CEditorHelperManager* instance = new CEditorHelperManager;
    return instance;
}

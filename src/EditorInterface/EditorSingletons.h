// The editor's script-visible singletons: the editor interface
// (EditorInterface.h) and the editor helper manager, each made on first use.
//
// Minimal until the helpers are built: the helper manager is a plain script
// object with the helper list and the selection the editor camera and the
// door manager read.
#pragma once

#include "EditorInterface/EditorInterface.h"
#include "EditorInterface/Host/EditorHooks.h"
#include "EditorInterface/Host/EditorHost.h"
#include "EditorInterface/Host/EditorView.h"
#include "EditorInterface/Host/GrassBuilder.h"
#include "Global/Script/BaseScriptType.h"

#include <vector>

class CEditorHelperManager : public cBaseScriptType {
public:
    const char* GetTypeName() const override { return "EditorHelperManager"; }
    static CEditorHelperManager* GetInstance();
    // Filled by level scripts and tests until the editor loads helpers itself.
    std::vector<sEditorHelper>& GetHelpers() { return m_helpers; }
    // The selected helper and its position: the editor camera's orbit centre.
    bool hasSelection = false;
    float selectionPosition[3] = {0.0f, 0.0f, 0.0f};

private:
    std::vector<sEditorHelper> m_helpers;
};

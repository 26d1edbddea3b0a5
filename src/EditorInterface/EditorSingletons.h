// The editor's two script-visible singletons: the editor interface and the
// editor helper manager, each made on first use.
//
// Minimal until the editor is built: plain script objects with their type
// names and no members.
#pragma once

#include "Global/Script/BaseScriptType.h"

class CEditorInterface : public cBaseScriptType {
public:
    const char* GetTypeName() const override { return "EditorInterface"; }
    static CEditorInterface* GetInstance();
};

class CEditorHelperManager : public cBaseScriptType {
public:
    const char* GetTypeName() const override { return "EditorHelperManager"; }
    static CEditorHelperManager* GetInstance();
};

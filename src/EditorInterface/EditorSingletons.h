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
    // Per collision group 1..13: shown in the physics debug drawing while in tool mode.
    unsigned char groupVisible[14] = {};
};

class CEditorHelperManager : public cBaseScriptType {
public:
    const char* GetTypeName() const override { return "EditorHelperManager"; }
    static CEditorHelperManager* GetInstance();
};

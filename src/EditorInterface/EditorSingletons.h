// The editor's two script-visible singletons: the editor interface and the
// editor helper manager, each made on first use.
//
// Minimal until the editor is built: plain script objects with their type
// names and no members.
#pragma once

#include "Global/Script/BaseScriptType.h"

#include <string>
#include <vector>

class CEditorInterface : public cBaseScriptType {
public:
    const char* GetTypeName() const override { return "EditorInterface"; }
    static CEditorInterface* GetInstance();
    // Per collision group 1..13: shown in the physics debug drawing while in tool mode.
    unsigned char groupVisible[14] = {};
};

// One editor helper of the loaded level; "Logic" helpers carry a logic
// object (kind and name), the others none.
struct sEditorHelper {
    std::string typeName; // "PhysicObject", "Logic", ...
    std::string category; // "Door", "Scene", "Logic", ...
    std::string name;     // the name of its entity
    bool hasLogic = false;
    int logicKind = 0;
    std::string logicName;
};

class CEditorHelperManager : public cBaseScriptType {
public:
    const char* GetTypeName() const override { return "EditorHelperManager"; }
    static CEditorHelperManager* GetInstance();
    // Filled by level scripts and tests until the editor loads helpers itself.
    std::vector<sEditorHelper>& GetHelpers() { return m_helpers; }

private:
    std::vector<sEditorHelper> m_helpers;
};

// The editor host program's interface (it lies outside this program): its
// map-warning list.
class IEditorHost {
public:
    virtual ~IEditorHost() = default;
    virtual void ClearMapWarnings() = 0;
    virtual void ShowMapWarnings() = 0;
    virtual void HideMapWarnings() = 0;
    virtual void AddMapWarning(const char* text, bool error) = 0;
    virtual int GetSelectedMapWarning() = 0;
};

// Null: no host is attached to this program. Tests attach one of their own.
IEditorHost* GetEditorHost();
void SetEditorHostForTests(IEditorHost* host);

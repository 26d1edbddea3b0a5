// The editor's two script-visible singletons: the editor interface and the
// editor helper manager, each made on first use.
//
// Minimal until the editor is built: plain script objects with their type
// names and the state the editor camera reads and writes (the stored camera
// position, the view centre, the selected helper's position); the grass
// painter keeps the calls it gets.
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
    // The editor camera's user-view position and the centre of the axis views.
    float cameraPosition[3] = {0.0f, 0.0f, 0.0f};
    float viewCentre[3] = {0.0f, 0.0f, 0.0f};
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
    // The selected helper and its position: the editor camera's orbit centre.
    bool hasSelection = false;
    float selectionPosition[3] = {0.0f, 0.0f, 0.0f};

private:
    std::vector<sEditorHelper> m_helpers;
};

// The grass painter as the editor camera drives it: the cursor it follows
// and the strokes it paints. No grass is painted until the editor is built.
class CGrassBuilder {
public:
    bool IsEnabled() const { return enabled; }
    void TrackCursor(int x, int y) {
        cursorX = x;
        cursorY = y;
    }
    void PaintAt(int x, int y, bool erase) {
        ++paints;
        lastErase = erase;
        cursorX = x;
        cursorY = y;
    }
    void BeginPaint() { ++strokes; }

    bool enabled = false;
    int cursorX = 0, cursorY = 0;
    int paints = 0, strokes = 0;
    bool lastErase = false;
};

// The editor's view: 0 user, 1 top, 2 right, 3 front ("ViewMode").
int EditorViewMode();
void SetEditorViewMode(int mode);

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

// The editor host: the outside program that owns the editor's windows
// (menus, tool bars, panels), as this program sees it. Every layer asks it
// through GetEditorHost(); with none set every request does nothing and a
// value request gives its empty answer (0, false, "", no control, -1 for the
// selected map warning).
//
// Each operation goes through two primitives, Send (no answer) and Ask (an
// answer of text values), so a host needs to implement only those two:
// the remote host speaks them over its socket, a test host records them.
// Whole numbers travel as decimal text, reals as "%.9g".
#pragma once

#include <string>
#include <vector>

// A control of the host (a menu item, a tool-bar button, ...): 0 is none.
using EditorControl = long long;

// What the host asks of the engine by raising a flag, and what the editor
// tells the host; each side reads and clears the other's. Texts are bounded
// by their fields.
struct EditorHostRequests {
    // Set by the viewport: 0 none, 1 a gizmo handle, 2 a helper tag under the cursor.
    int cursorKind = 0;
    bool showTree = false;
    // The key bridge's requests.
    bool selectKey = false, translateKey = false, rotateKey = false, scaleKey = false, linkKey = false;
    bool deleteKey = false, copyKey = false, selectOrKey = false, selectXorKey = false, newKey = false;
    bool lookAtKey = false;
    bool bringToCameraKey = false;
    bool contextMenuRequest = false;
    bool consoleLineRequest = false;
    char consoleLine[256] = {};
    bool rectangleActive = false;
    bool focusRequest = false;
    char focusName[64] = {};
    bool inputResetRequest = false;
    // The host's list picked (A) or dropped (B) a helper of the multiple selection.
    bool confirmARequest = false, confirmBRequest = false;
    char confirmAName[64] = {}, confirmBName[64] = {};
    // A popup menu's item was chosen: its script text, which the host runs.
    bool popupCommand = false;
    std::string popupText;
    // Set by the editor while a helper is the selected, highlighted one.
    bool helperHighlighted = false;

    // The host's requests of the editor's frame, handled in this order by
    // CEditorInterface::ProcessHostRequests, each lowered after its action.
    bool spareRequest = false;
    bool consoleTextRequest = false;
    char consoleText[256] = {};
    bool freeRequest = false, lightToggleRequest = false;
    bool godRequest = false, allGodRequest = false, reloadRequest = false;
    bool deleteSelectionRequest = false;
    bool selectTool = false, rotateTool = false, translateTool = false, scaleTool = false, linkTool = false;
    // (showTree above, raised by the editor's ShowTree too)
    bool toggleHighlighted = false, toggleVisible = false, toggleHidden = false, showAllRequest = false;
    bool clearRecordsRequest = false;
    bool selectListed = false, deselectListed = false, hideListed = false, showListed = false;
    bool displayOption1 = false, displayOption2 = false, displayOption3 = false, displayOption4 = false;
    bool treeShown = false, treeHidden = false;
    bool templateRequest = false;
    char templateName[256] = {};
    bool templateVisible = false;
    bool syntaxCheckRequest = false;
    std::string syntaxText; // at most 2047 characters
    bool spareRequest2 = false;
    bool holdCursorRow = false;
    bool portalsTwo = false, portalsOne = false;
    bool sectorListRequest = false;
    bool addSectorRequest = false, removeSectorRequest = false;
    int addSector = -1, removeSector = -1;
    bool selectAllSectors = false, deselectAllSectors = false;
    bool filterSectorOn = false, filterSectorOff = false;
    bool goToWarning = false;
    // What the editor answers in the host's state.
    bool treeVisible = false, syntaxOk = false;
    int cursorRow = 0, screenHeight = -1;

    // The host's helper records (name, type, the helper's position in the
    // manager's list); a record never filled lists no helper.
    enum { RECORDS = 10000, RECORD_TEXT = 256 };
    struct Record {
        std::string name, type;
        int index = -1;
    };
    std::vector<Record> records;
    // Sets record slot (0..9999), the texts cut to 255 bytes; false outside.
    bool SetRecord(int slot, const std::string& name, const std::string& type, int index);

    // Sets a flag by its name; false for a name that is not one of the above.
    bool SetFlag(const std::string& name, bool value);
    // Sets a text request ("consoleLine", "focusName", "confirmA", "confirmB")
    // and raises its flag; the text is cut to its field. False for another name.
    // Also "consoleText", "syntaxText", "showTemplate" and "hideTemplate"
    // (a template name) and the sector numbers "addSector", "removeSector".
    bool SetText(const std::string& name, const std::string& text);
};

class IPropertiesPanel;

class IEditorHost {
public:
    using Args = std::vector<std::string>;
    virtual ~IEditorHost() = default;

    virtual void Send(const char* operation, const Args& args) {
        (void)operation;
        (void)args;
    }
    // False when no answer came; *answer then stays empty.
    virtual bool Ask(const char* operation, const Args& args, Args* answer) {
        (void)operation;
        (void)args;
        answer->clear();
        return false;
    }

    // Typed member access of a control by name (kind 'b' boolean, 'i'
    // integer, 'f' number, 's' text, 'v' four numbers "x y z w", 'o' a
    // control); false when the control does not know the name.
    bool ControlAccess(EditorControl control, char kind, const char* name, std::string* value, bool set);

    EditorHostRequests& Requests() { return m_requests; }

    // Menus and tool bars: the add and get operations give a control.
    EditorControl AddButtonToolBar(const char* a, const char* b, float n) { return AskControl("AddButtonToolBar", {a, b, Real(n)}); }
    EditorControl AddComboBox(const char* a, float n) { return AskControl("AddComboBox", {a, Real(n)}); }
    EditorControl AddComboBoxElement(const char* a, const char* b, int n, int m) { return AskControl("AddComboBoxElement", {a, b, Whole(n), Whole(m)}); }
    EditorControl AddSplitElement(const char* a, const char* b) { return AskControl("AddSplitElement", {a, b}); }
    EditorControl AddMenu(const char* a, const char* b, int n) { return AskControl("AddMenu", {a, b, Whole(n)}); }
    EditorControl AddSubMenuItem(const char* a, const char* b, int n) { return AskControl("AddSubMenuItem", {a, b, Whole(n)}); }
    EditorControl AddSubSubMenuItem(const char* a, const char* b) { return AskControl("AddSubSubMenuItem", {a, b}); }
    void AddSubMenuSeparator() { Send("AddSubMenuSeparator", {}); }
    void AddSubSubMenuSeparator() { Send("AddSubSubMenuSeparator", {}); }
    EditorControl AddToolStrip(int n) { return AskControl("AddToolStrip", {Whole(n)}); }
    EditorControl GetMenuItem(const char* a, const char* b) { return AskControl("GetMenuItem", {a, b}); }
    EditorControl AddSplitButtonToolBar(const char* a, const char* b, float n) { return AskControl("AddSplitButtonToolBar", {a, b, Real(n)}); }
    EditorControl AddElementToSplit(const char* a, const char* b, float on, float n, float m) {
        return AskControl("AddElementToSplit", {a, b, Real(on), Real(n), Real(m)});
    }
    // Templates, presets and callbacks.
    void AddTemplateControl(bool flag, const char* a) { Send("AddTemplateControl", {Flag(flag), a}); }
    void AddPresetFunc(const char* a, const char* b) { Send("AddPresetFunc", {a, b}); }
    void AddPresetFuncParam(const char* a, int n) { Send("AddPresetFuncParam", {a, Whole(n)}); }
    void SetVisibleTemplateMembers(bool flag, const char* a) { Send("SetVisibleTemplateMembers", {Flag(flag), a}); }
    bool GetVisibleTemplateMembers(const char* a) { return AskWhole("GetVisibleTemplateMembers", {a}) != 0; }
    void SetPresetFuncParamLabel(const char* a, int n) { Send("SetPresetFuncParamLabel", {a, Whole(n)}); }
    void UpdateCallbackControls() { Send("UpdateCallbackControls", {}); }
    void ClearCallbackControls() { Send("ClearCallbackControls", {}); }
    void ShowConsoleError() { Send("ShowConsoleError", {}); }
    void UpdateProperties(const char* helperName) { Send("UpdateProperties", {helperName}); }
    void ClearProperties() { Send("ClearProperties", {}); }
    void SetGizmoButtons(bool select, bool translate, bool rotate, bool scale, bool link) {
        Send("SetGizmoButtons", {Flag(select), Flag(translate), Flag(rotate), Flag(scale), Flag(link)});
    }
    void BeginFrameUpdate() { Send("BeginFrameUpdate", {}); }
    void InitSectorPanels() { Send("InitSectorPanels", {}); }
    void AddSectorToList(const char* a, bool flag) { Send("AddSectorToList", {a, Flag(flag)}); }
    void ClearSectorList() { Send("ClearSectorList", {}); }
    // The helper tree: the host's item at a position (0 when none), and the
    // editor's refresh of it.
    void ShowHelperTree(bool show) { Send("ShowHelperTree", {Flag(show)}); }
    void RefreshTreeFilters() { Send("RefreshTreeFilters", {}); }
    EditorControl GetHelperTreeItem(int i) { return AskControl("GetHelperTreeItem", {Whole(i)}); }
    void RemoveHelperTreeItem(EditorControl item) { Send("RemoveHelperTreeItem", {Control(item)}); }
    void AddHelperTreeItem(const char* name, const char* type, int index, int state, const bool options[4]) {
        Send("AddHelperTreeItem", {name, type, Whole(index), Whole(state), Flag(options[0]), Flag(options[1]),
                                   Flag(options[2]), Flag(options[3])});
    }
    void EndHelperTree() { Send("EndHelperTree", {}); }
    void EndRequests() { Send("EndRequests", {}); }
    // Window geometry, in whole numbers.
    void SetPosGameWindow(int x, int y) { Send("SetPosGameWindow", {Whole(x), Whole(y)}); }
    void SetPosSectorPresetWindow(int x, int y) { Send("SetPosSectorPresetWindow", {Whole(x), Whole(y)}); }
    void SetSizeGameWindow(int x, int y) { Send("SetSizeGameWindow", {Whole(x), Whole(y)}); }
    void SetPosEditorWindow(int x, int y) { Send("SetPosEditorWindow", {Whole(x), Whole(y)}); }
    void SetSizeEditorWindow(int x, int y) { Send("SetSizeEditorWindow", {Whole(x), Whole(y)}); }
    void SetCustomColor(int i, int c) { Send("SetCustomColor", {Whole(i), Whole(c)}); }
    void SetTabSize(int n) { Send("SetTabSize", {Whole(n)}); }
    void SetConsoleSize(int n) { Send("SetConsoleSize", {Whole(n)}); }
    // Any of the twelve "Get..." geometry questions by name ("GetTabSize", ...).
    int GetGeometry(const char* operation) { return AskWhole(operation, {}); }
    int GetCustomColor(int i) { return AskWhole("GetCustomColor", {Whole(i)}); }
    // Console, configuration and release notices.
    void AddShaderTypeName(const char* a) { Send("AddShaderTypeName", {a}); }
    void AddMaterialName(const char* a) { Send("AddMaterialName", {a}); }
    void PrintConsole(const char* a, int colour = 255, int flag = 1) { Send("PrintConsole", {a, Whole(colour), Whole(flag)}); }
    void ConfigSaved() { Send("ConfigSaved", {}); }
    void DialogsClosed() { Send("DialogsClosed", {}); }
    void EditorObjectsReleased() { Send("EditorObjectsReleased", {}); }
    // The map-warning list.
    virtual void ClearMapWarnings() { Send("ClearMapWarnings", {}); }
    virtual void ShowMapWarnings() { Send("ShowMapWarnings", {}); }
    virtual void HideMapWarnings() { Send("HideMapWarnings", {}); }
    virtual void AddMapWarning(const char* text, bool error) { Send("AddMapWarning", {text, Flag(error)}); }
    virtual int GetSelectedMapWarning();
    void AskText(const char* a, const char* b, const char* c) { Send("AskText", {a, b, c}); }
    std::string GetAskedText() { return AskText1("GetAskedText"); }
    void ShowSectorPresetsDialog() { Send("ShowSectorPresetsDialog", {}); }
    void AddTreeLink(const char* parent, const char* child, bool f, bool g) {
        Send("AddTreeLink", {parent, child ? child : "NULL", Flag(f), Flag(g)});
    }
    // Cameras and environment presets.
    void SetCameraItem(const char* a) { Send("SetCameraItem", {a}); }
    void SetCameraName(const char* a) { Send("SetCameraName", {a}); }
    void AddEnvironmentPreset(const char* a) { Send("AddEnvironmentPreset", {a}); }
    void RemoveEnvironmentPreset(const char* a) { Send("RemoveEnvironmentPreset", {a}); }
    void SelectEnvironmentPreset(const char* a) { Send("SelectEnvironmentPreset", {a}); }
    void ClearEnvironmentPresets() { Send("ClearEnvironmentPresets", {}); }
    std::string GetSelectedEnvironmentPreset() { return AskText1("GetSelectedEnvironmentPreset", 255); }
    // Effect editor, testers and tracks.
    void ShowFXEditorWindow() { Send("ShowFXEditorWindow", {}); }
    void EnableTesterTool(bool enable, int kind) { Send("EnableTesterTool", {Flag(enable), Whole(kind)}); }
    void RefreshAnimTesterCombos() { Send("RefreshAnimTesterCombos", {}); }
    void SetAnimTesterAction(const char* a) { Send("SetAnimTesterAction", {a}); }
    std::string GetAnimTesterAction() { return AskText1("GetAnimTesterAction", 255); }
    void RefreshSelectedEventProperties() { Send("RefreshSelectedEventProperties", {}); }
    EditorControl CreatePropertiesPanel(const char* title) { return AskControl("CreatePropertiesPanel", {title}); }
    // A properties dialog's panel (PropertiesPanel.h): by default one over
    // Send and Ask on the handle CreatePropertiesPanel gives; null without one.
    virtual IPropertiesPanel* NewPropertiesPanel(const char* title);
    // The testers' panels: the descriptions changed, the event list is to be
    // emptied, whether the panel refreshes tracks itself; the selected event
    // (type name, text) and the listed ones (at most 100 pairs).
    void TesterDataChanged() { Send("TesterDataChanged", {}); }
    void ClearTesterEvents() { Send("ClearTesterEvents", {}); }
    bool IsTesterAutoRefresh() { return AskWhole("IsTesterAutoRefresh", {}) != 0; }
    bool GetTesterSelection(std::string* type, std::string* text);
    int GetTesterNames(std::vector<std::string>* types, std::vector<std::string>* texts);
    // The track panel's selection: a type name and two texts.
    bool GetTesterEventSelection(std::string* type, std::string* a, std::string* b);
    // Tracks: a row per item, ranges on it, nodes (frame and value) on a range.
    EditorControl CreateTrackItem(const char* name, const char* text, const char* typeName, const float values[3]) {
        return AskControl("CreateTrackItem", {name, text, typeName, Real(values[0]), Real(values[1]), Real(values[2])});
    }
    EditorControl CreateTrackRange(EditorControl item, int start, int end, const char* text) {
        return AskControl("CreateTrackRange", {Control(item), Whole(start), Whole(end), text});
    }
    void AddTrackNode(EditorControl range, int frame, const char* value) {
        Send("AddTrackNode", {Control(range), Whole(frame), value});
    }
    int GetTrackNodeFrame(EditorControl range, int i) { return AskWhole("GetTrackNodeFrame", {Control(range), Whole(i)}); }
    std::string GetTrackNodeValue(EditorControl range, int i);
    void DestroyTrackItem(EditorControl c) { Send("DestroyTrackItem", {Control(c)}); }
    void DestroyTrackRange(EditorControl c) { Send("DestroyTrackRange", {Control(c)}); }
    void TracksCleared() { Send("TracksCleared", {}); }

    static std::string Whole(int n) { return std::to_string(n); }
    static std::string Flag(bool b) { return b ? "1" : "0"; }
    static std::string Real(float f);
    static std::string Control(EditorControl c) { return std::to_string(c); }

protected:
    EditorControl AskControl(const char* operation, const Args& args);
    int AskWhole(const char* operation, const Args& args);
    std::string AskText1(const char* operation, size_t limit = 1023);

private:
    EditorHostRequests m_requests;
};

class IFunctor;
// A track item's change notice from the host ("notify <item> change") runs
// the item's functor; a null functor forgets the item. False for a control
// that is no track item or another event.
void SetTrackItemFunctor(EditorControl item, IFunctor* functor);
bool DispatchTrackItemNotice(EditorControl item, const std::string& event);

// Null unless the program (or a test) set one.
IEditorHost* GetEditorHost();
void SetEditorHost(IEditorHost* host);

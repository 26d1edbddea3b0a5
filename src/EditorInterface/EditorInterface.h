// CEditorInterface: the one script object through which the editor's
// scripts drive the editor ("EditorInterface", from Game.GetEditorInterface):
// its popup menu, the requests it forwards to the editor host, the registry
// of named callbacks, the property dialogs opened through it, 128 selected
// sector entries, the 13 collision-group switches of the physics debug
// drawing, the kinematic move mode and the saved user-view position.
#pragma once

#include "EditorInterface/EditorScriptObjects.h"
#include "EditorInterface/Host/EditorHost.h"
#include "Global/Script/BaseScriptType.h"
#include "platform/window/PopupMenu.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class CEditorHelper;
class CPropertiesDialog;

class CEditorInterface : public cBaseScriptType {
public:
    enum { MAX_SECTORS = 128, COLLISION_GROUPS = 13 };

    CEditorInterface();
    ~CEditorInterface() override;
    CEditorInterface(const CEditorInterface&) = delete;
    CEditorInterface& operator=(const CEditorInterface&) = delete;

    static CEditorInterface* GetInstance();
    static bool HasInstance();

    const char* GetTypeName() const override { return "EditorInterface"; }
    const char* GetDescription() const override { return "EditorInterface"; }
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    // Callbacks by name; the list runs from the newest.
    CEditorHelperCallbackFunction* GetFirstCallback() const { return m_firstCallback; }
    CEditorHelperCallbackFunction* GetCallback(const char* name) const;
    CEditorHelperCallbackFunction* NewCallback(const char* name);
    bool DeleteCallback(const char* name);
    void DeleteAllCallbacks();
    int CallbackCount() const { return int(m_callbacks.size()); }

    // Level reset: callbacks, dialogs, the track timing and grass singletons.
    void CloseAll();
    void SaveEditorConfig();
    int ClearSectorArray();
    void GoToSelectedMapWarning();
    CPropertiesDialog* CreatePropertiesDialog(const char* name, int x, int y);
    const std::vector<CPropertiesDialog*>& Dialogs() const { return m_dialogs; }
    // A chosen popup item: its script text goes to the host's request.
    void OnPopupMenuCommand(PopupMenu menu, int position);

    // Selected sectors: false for an entry outside 0..127.
    bool GetSectorEntry(int entry, int* sector) const;
    bool SetSectorEntry(int entry, int sector);
    // The host's raised requests, each done once and lowered, then the
    // host's EndRequests (the editor's frame step, while a host is set).
    void ProcessHostRequests();
    // A sector of the world into the first free entry, its selection flag
    // set (a full table keeps its entries); a sector the world lacks is refused.
    void AddSelectedSector(int sector);
    void RemoveSelectedSector(int sector);
    bool IsSectorSelected(int sector) const;
    // Compiles (never runs) a script text in the level's script machine.
    static bool CheckScriptSyntax(const std::string& text);
    // The helper's state in the host's tree under the filters; -1: left out.
    int HelperTreeState(const CEditorHelper* helper) const;
    const std::vector<EditorHostRequests::Record>& HostRecords() const { return m_hostRecords; }
    // Show highlighted, visible and hidden helpers.
    bool TreeFilter(int i) const { return i >= 0 && i < 3 && m_treeFilters[i]; }

    // Collision groups 1..13; false outside.
    bool IsCollisionGroupVisible(int group) const;
    bool SetCollisionGroupVisible(int group, bool visible);

    PopupMenu GetPopupMenu() const { return m_popup; }
    // The script text of a popup key ("label" or "parent/label"); null when none.
    const char* PopupScript(const std::string& key) const;

    // The editor camera's user-view position and the axis views' centre.
    float originalPositionUserView[3] = {0.0f, 0.0f, 0.0f};
    float viewCentre[3] = {0.0f, 0.0f, 0.0f};
    int kinematicMoveMode = 0;

private:
    int CallPopup(const std::string& name, const sArgCollection* args, lua_State* state, bool* known);
    int CallHost(const std::string& name, const sArgCollection* args, lua_State* state, bool* known);
    int CallOwn(const std::string& name, const sArgCollection* args, lua_State* state, bool* known);
    void DestroyPopup();
    void CopyHostRecords(IEditorHost* host);
    void RefreshHelperTree(IEditorHost* host, const bool options[4]);

    std::unordered_map<std::string, CEditorHelperCallbackFunction*> m_callbacks;
    std::vector<CPropertiesDialog*> m_dialogs;
    std::vector<EditorHostRequests::Record> m_hostRecords;
    int m_sectors[MAX_SECTORS];
    bool m_sectorSelected[MAX_SECTORS] = {};
    bool m_treeFilters[3] = {true, true, true};
    unsigned char m_groups[COLLISION_GROUPS] = {};
    PopupMenu m_popup = 0;
    std::unordered_map<std::string, std::string>* m_popupItems = nullptr;
    CEditorHelperCallbackFunction* m_firstCallback = nullptr;
};

void ReleaseEditorInterface();

// The editor's message box (the Editor library's MessageBox): the style of
// the buttons and icon names, and the box itself, captioned "Editor".
unsigned EditorMessageBoxStyle(const char* buttons, const char* icon);
int EditorMessageBox(const char* text, const char* buttons, const char* icon);

// The property types' script constants ("ESD_BOOLEAN" 1 .. "ESD_EMPTYLINE" 14).
void RegisterPropertyTypeConstants(lua_State* state);

// Fills the hooks the layers beneath reach the editor through.
void InstallEditorHooks();

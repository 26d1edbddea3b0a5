// CEditorHelperManager ("EditorHelperManager", Game.GetEditorHelperManager):
// owns every editor helper. It keeps three rings through the helpers' own
// nodes (all helpers in creation order, the multiple selection most recent
// first, the visible helpers most recently shown first), holds the one
// selected helper, runs a script function over all helpers and deletes the
// helpers scripts flagged. One instance, made on first use and kept until
// DeleteInstance (the shell's shutdown, after the script machine closed).
#pragma once

#include "EditorInterface/EditorHelper.h"
#include "Global/Script/BaseScriptType.h"
#include "LuaInterface/Functions/PyFunction.h"

class CEditorHelperManager : public cBaseScriptType {
public:
    CEditorHelperManager();
    ~CEditorHelperManager() override;
    CEditorHelperManager(const CEditorHelperManager&) = delete;
    CEditorHelperManager& operator=(const CEditorHelperManager&) = delete;

    static CEditorHelperManager* GetInstance();
    static bool HasInstance();
    static void DeleteInstance();

    const char* GetTypeName() const override { return "EditorHelperManager"; }
    const char* GetDescription() const override { return "EditorHelperManager"; }
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    virtual void DeleteAllHelpers();

    // Linked at the end of the list of all helpers; visible, not selected.
    CEditorHelper* CreateHelper(const char* name, const char* type, const float position[3] = nullptr,
                                const float angles[3] = nullptr);
    // The first helper, in creation order, of exactly that name.
    CEditorHelper* GetHelperByName(const char* name) const;
    // Null selects none. Refused while a scene controller forbids it.
    void SetHelperSelected(CEditorHelper* helper);
    CEditorHelper* GetSelectedHelper() const { return m_selected; }
    void SetHelperSubType(CEditorHelper* helper, const char* text);
    // Calls the script function once per helper, in creation order.
    void ProcessHelpers(const char* function);
    void DeleteFlaggedHelpers();
    // Selects the helper that joined the multiple selection earliest; the
    // count less one, -1 when the selection is empty.
    int SelectLastOfMultipleSelection();
    void SetSelectedCameraSectorPreset(const char* text);
    // A Shift-move of the selected helper: scripts duplicate it (or every
    // helper of a multiple selection) through OnCreateDuplicatedHelper.
    void DuplicateSelection();

    SEditorHelperRing& All() { return m_all; }
    SEditorHelperRing& Selection() { return m_selection; }
    SEditorHelperRing& Visible() { return m_visible; }
    int NumHelpers() const { return m_all.Count(); }
    int NumHelpersSelected() const { return m_selection.Count(); }

private:
    void DeleteHelper(CEditorHelper* helper);
    void SetCameraSectorPreset(CEditorHelper* helper, const char* text);

    CEditorHelper* m_selected = nullptr;
    SEditorHelperRing m_all, m_selection, m_visible;

public:
    cPy_Function OnDelete, OnCreateDuplicatedHelper;
};

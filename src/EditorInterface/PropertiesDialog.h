// CPropertiesDialog: the script-visible editing dialog. Its window is a
// property panel of the editor host; the dialog keeps the proxies of its
// rows and its buttons and forwards everything else to the panel. Without a
// host it keeps only its script-side state.
#pragma once

#include "EditorInterface/DialogControls.h"

#include <string>
#include <vector>

class CPropertiesDialog : public cBaseScriptType {
public:
    explicit CPropertiesDialog(const char* title);
    // A dialog over a given panel (owned from here on); tests and tools.
    CPropertiesDialog(const char* title, IPropertiesPanel* panel);
    ~CPropertiesDialog() override;
    CPropertiesDialog(const CPropertiesDialog&) = delete;
    CPropertiesDialog& operator=(const CPropertiesDialog&) = delete;

    const char* GetTypeName() const override { return "PropertiesDialog"; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector4(const char* name, double* x, double* y, double* z, double* w, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    void OnShowNotify();
    void OnCloseNotify();

    void Show();
    void Close();
    void SetLocation(int x, int y);
    bool ExistProperty(const char* name) const;
    void ClearProperties();
    void DeleteControlsFromIndexed(int n);
    void AddItemToCombobox(const char* name, const char* text);
    void GetBoolValue(const char* name, bool* value);
    void GetIntValue(const char* name, int* value);
    void GetFloatValue(const char* name, float* value);
    void GetStringValue(const char* name, char* buffer, int size);
    void SetIntValue(const char* name, int value);
    void SetFloatValue(const char* name, float value);
    void SetStringValue(const char* name, const char* text);

    const std::string& Title() const { return m_title; }
    IPropertiesPanel* Panel() const { return m_panel; }
    const std::vector<CDialogControl*>& Controls() const { return m_controls; }
    const std::vector<CDialogButton*>& Buttons() const { return m_buttons; }
    bool IsShown() const { return m_shown; }

private:
    int CallRows(const std::string& method, const sArgCollection* args, lua_State* state, bool* known);
    int CallValues(const std::string& method, const sArgCollection* args, lua_State* state, bool* known);
    CDialogControl* Keep(CDialogControl* control);

    std::string m_title;
    IPropertiesPanel* m_panel;
    std::vector<CDialogControl*> m_controls;
    std::vector<CDialogButton*> m_buttons;
    cPy_Function m_onClose;
    cPy_Function m_onShow;
    CFunctor<CPropertiesDialog>* m_closeCallback;
    CFunctor<CPropertiesDialog>* m_showCallback;
    bool m_shown = false;
};

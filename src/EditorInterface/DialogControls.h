// The script side of a properties dialog's rows: each proxy knows its row's
// name, type and panel, turns script member access and methods into panel
// requests keyed by the name, and the panel's notifications into calls of
// script functions.
#pragma once

#include "EditorInterface/Host/PropertiesPanel.h"
#include "Global/Script/BaseScriptType.h"
#include "LuaInterface/Functions/PyFunction.h"

#include <string>
#include <vector>

// Row types as the dialog creates them.
enum {
    DIALOG_CONTAINER_BUTTON = 0,
    DIALOG_BUTTON_ROW = 1,
    DIALOG_GRAPH = 2,
    DIALOG_COMBOBOX = 3,
    DIALOG_EDIT_TEXT = 4,
    DIALOG_CHECKBOX = 5,
    DIALOG_FILE_BROWSER = 6,
    DIALOG_VECTOR3 = 8,
    DIALOG_COLOR = 9,
    DIALOG_FLOAT_COLOR = 10,
    DIALOG_VECTOR2 = 11,
    DIALOG_FLOAT = 12,
    DIALOG_INT = 13,
    DIALOG_VECTOR4 = 14,
    DIALOG_HEADER_LABEL = 15,
};

// How many panel rows a control of the type takes (0 for an unknown type).
int GetDialogControlRows(int type);

// Text limits of the dialogs' script texts; longer texts are cut.
enum { DIALOG_NAME_MAX = 255, DIALOG_TEXT_MAX = 127, DIALOG_KIND_MAX = 63, DIALOG_VALUE_BUFFER = 256 };

class CDialogControl : public cBaseScriptType {
public:
    CDialogControl(const char* name, int type, IPropertiesPanel* panel);
    ~CDialogControl() override;
    CDialogControl(const CDialogControl&) = delete;
    CDialogControl& operator=(const CDialogControl&) = delete;

    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector4(const char* name, double* x, double* y, double* z, double* w, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    void OnChangeNotify();
    void OnFocusNotify();

    const char* GetName() const { return m_name.c_str(); }
    int GetType() const { return m_type; }
    void SetOnChange(const char* function);
    void SetOnFocus(const char* function);

protected:
    IPropertiesPanel* m_panel;

private:
    int m_type;
    std::string m_name;
    cPy_Function m_onChange;
    cPy_Function m_onFocus;
    bool m_focusRunning = false;
    bool m_changeRunning = false;
    // The two registered callbacks: the registry owns them; a deleted
    // control clears their target so a late notification goes nowhere.
    CFunctor<CDialogControl>* m_changeCallback;
    CFunctor<CDialogControl>* m_focusCallback;
};

class CDialogControlContainer : public CDialogControl {
public:
    CDialogControlContainer(const char* name, IPropertiesPanel* panel);
    ~CDialogControlContainer() override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    void AddChild(CDialogControl* control);
    CDialogControl* FindChild(const char* name) const;
    const std::vector<CDialogControl*>& Children() const { return m_children; }

private:
    std::vector<CDialogControl*> m_children;
};

class CDialog2DGraphicControl : public CDialogControl {
public:
    CDialog2DGraphicControl(const char* name, IPropertiesPanel* panel);
    ~CDialog2DGraphicControl() override;
    bool AccessString(const char* name, const char** value, bool set) override;

    // The script returns its value scaled by 10000.
    void EvaluateGraph(float x, float* y);
    void SetFunction(const char* function);

private:
    CParamReturnFunctor<CDialog2DGraphicControl>* m_valueCallback;
    cPy_Function m_function;
};

class CDialogButton : public cBaseScriptType {
public:
    CDialogButton(const char* name, IPropertiesPanel* panel);
    ~CDialogButton() override;
    CDialogButton(const CDialogButton&) = delete;
    CDialogButton& operator=(const CDialogButton&) = delete;
    bool AccessBool(const char* name, bool* value, bool set) override;

    // At most one click per world-clock value; none without a world.
    void OnClick();
    void SetClickFunction(const char* function);
    IFunctor* GetClickCallback() const { return m_clickCallback; }
    const char* GetName() const { return m_name.c_str(); }

private:
    std::string m_name;
    cPy_Function m_click;
    IPropertiesPanel* m_panel;
    CFunctor<CDialogButton>* m_clickCallback;
    float m_lastClick = 0.0f;
};

// A script text cut to a limit.
std::string DialogText(const char* text, size_t limit);

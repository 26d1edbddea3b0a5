// A properties panel of the editor host: the window whose typed rows a
// properties dialog fills. The panel calls back through callback objects,
// never plain functions; the callbacks of a dialog's rows are kept in one
// registry so that a notification for a row that is gone never reaches it.
#pragma once

#include "EditorInterface/Host/EditorHost.h"
#include "EditorInterface/Host/Functor.h"

#include <map>
#include <string>
#include <vector>

class IParamReturnFunctor {
public:
    virtual ~IParamReturnFunctor() = default;
    virtual void operator()(float in, float* out) = 0;
    virtual void Call(float in, float* out) = 0;
};

template <class T> class CParamReturnFunctor : public IParamReturnFunctor {
public:
    using Method = void (T::*)(float, float*);
    CParamReturnFunctor(T* target, Method method) : m_target(target), m_method(method) {}
    void operator()(float in, float* out) override { Call(in, out); }
    void Call(float in, float* out) override {
        if (m_target)
            (m_target->*m_method)(in, out);
    }

private:
    T* m_target;
    Method m_method;
};

// The registry of the rows' callbacks: owned here from registration until
// ClearDialogCallbacks deletes them all.
void RegisterDialogCallback(IFunctor* callback);
bool IsDialogCallbackRegistered(const IFunctor* callback);
int DialogCallbackCount();
// The registry's callback at a place (null outside), for tests and tools.
IFunctor* GetDialogCallback(int index);
void ClearDialogCallbacks();
// Invokes a registered callback; anything else is ignored (false).
bool InvokeDialogCallback(IFunctor* callback);

// The panel operations. A row is known by its name; the generic access
// operations answer whether they handled the member, with values in the
// script layer's own form (numbers as doubles).
class IPropertiesPanel {
public:
    virtual ~IPropertiesPanel() = default;
    virtual void Destroy() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void SetOnCloseCallback(IFunctor* callback) = 0;
    virtual void SetOnShowCallback(IFunctor* callback) = 0;
    virtual void ClearControls() = 0;
    virtual void AddButtonContainer(const char* name) = 0;
    virtual void AddGraphPanel(const char* name, int a, int b) = 0;
    virtual void AddComboBox(const char* name, const char* text) = 0;
    virtual void AddEditText(const char* name, const char* text) = 0;
    virtual void AddCheckBox(const char* name, bool value) = 0;
    virtual void AddFileBrowser(const char* name, const char* text) = 0;
    virtual void AddVector3(const char* name, float x, float y, float z, const float group[3]) = 0;
    virtual void AddColor(const char* name, float r, float g, float b, float a) = 0;
    virtual void AddFloatColor(const char* name, float r, float g, float b, float a) = 0;
    virtual void AddVector2(const char* name, float x, float y, const float group[3]) = 0;
    virtual void AddFloat(const char* name, float value, const float group[3]) = 0;
    virtual void AddInt(const char* name, int value, const float group[3]) = 0;
    virtual void AddVector4(const char* name, float x, float y, float z, float w, const float group[3]) = 0;
    virtual void AddHeaderLabel(const char* name) = 0;
    virtual void AddButton(const char* name, IFunctor* click) = 0;
    virtual void AddContainerButton(const char* row, const char* button, const char* text) = 0;
    virtual void GetVectorValue(const char* name, float* x, float* y, float* z, float* w) = 0;
    virtual void GetBoolValue(const char* name, bool* value) = 0;
    virtual void GetIntValue(const char* name, int* value) = 0;
    virtual void GetFloatValue(const char* name, float* value) = 0;
    // Fills at most size - 1 characters and terminates.
    virtual void GetStringValue(const char* name, char* buffer, int size) = 0;
    virtual void SetVectorValue(const char* name, const float& x, const float& y, const float& z, const float& w) = 0;
    virtual void SetIntValue(const char* name, const int& value) = 0;
    virtual void SetFloatValue(const char* name, const float& value) = 0;
    virtual void SetStringValue(const char* name, const char* text) = 0;
    virtual void AddComboBoxItem(const char* name, const char* text) = 0;
    virtual void SetOnChangeCallback(const char* name, IFunctor* callback) = 0;
    virtual void SetOnFocusCallback(const char* name, IFunctor* callback) = 0;
    virtual void SetGraphFunction(const char* name, IParamReturnFunctor* callback) = 0;
    virtual void SetLocation(int x, int y) = 0;
    virtual void DeleteControlsFrom(int rowsKept, int position) = 0;
    virtual bool AccessControlString(const char* name, int type, const char* member, const char** value,
                                     bool write) = 0;
    virtual bool AccessPanelString(const char* member, const char** value, bool write) = 0;
    virtual bool AccessControlBool(const char* name, int type, const char* member, bool* value, bool write) = 0;
    virtual bool AccessPanelBool(const char* member, bool* value, bool write) = 0;
    virtual bool AccessControlVector(const char* name, int type, const char* member, double v[4], bool write) = 0;
    virtual bool AccessPanelVector(const char* member, double v[4], bool write) = 0;
    virtual bool AccessControlInt(const char* name, int type, const char* member, int* value, bool write) = 0;
    virtual bool AccessPanelInt(const char* member, int* value, bool write) = 0;
    virtual bool AccessControlFloat(const char* name, int type, const char* member, double* value, bool write) = 0;
    virtual bool AccessPanelFloat(const char* member, double* value, bool write) = 0;
};

// The host's panel over its Send and Ask: each operation goes out as
// "Panel<operation>" with the panel's handle first; the host's notify lines
// for that handle ("change <row>", "focus <row>", "click <button>", "show",
// "close", "graph <row> <x>") come back as the callbacks.
class CRemotePropertiesPanel : public IPropertiesPanel {
public:
    CRemotePropertiesPanel(IEditorHost* host, EditorControl handle);
    ~CRemotePropertiesPanel() override;
    EditorControl Handle() const { return m_handle; }

    // One notice of the host for this panel; false when it is not one the panel takes.
    bool Notify(const std::string& event, const std::vector<std::string>& args);
    // The registry is being emptied: the rows' callbacks are about to go.
    void ForgetRowCallbacks();

    void Destroy() override;
    void Show() override { Send("Show", {}); }
    void Hide() override { Send("Hide", {}); }
    void SetOnCloseCallback(IFunctor* callback) override { m_onClose = callback; }
    void SetOnShowCallback(IFunctor* callback) override { m_onShow = callback; }
    void ClearControls() override;
    void AddButtonContainer(const char* name) override { AddRow("AddButtonContainer", name, {}); }
    void AddGraphPanel(const char* name, int a, int b) override;
    void AddComboBox(const char* name, const char* text) override { AddRow("AddComboBox", name, {Text(text)}); }
    void AddEditText(const char* name, const char* text) override { AddRow("AddEditText", name, {Text(text)}); }
    void AddCheckBox(const char* name, bool value) override { AddRow("AddCheckBox", name, {IEditorHost::Flag(value)}); }
    void AddFileBrowser(const char* name, const char* text) override { AddRow("AddFileBrowser", name, {Text(text)}); }
    void AddVector3(const char* name, float x, float y, float z, const float group[3]) override;
    void AddColor(const char* name, float r, float g, float b, float a) override;
    void AddFloatColor(const char* name, float r, float g, float b, float a) override;
    void AddVector2(const char* name, float x, float y, const float group[3]) override;
    void AddFloat(const char* name, float value, const float group[3]) override;
    void AddInt(const char* name, int value, const float group[3]) override;
    void AddVector4(const char* name, float x, float y, float z, float w, const float group[3]) override;
    void AddHeaderLabel(const char* name) override { AddRow("AddHeaderLabel", name, {}); }
    void AddButton(const char* name, IFunctor* click) override;
    void AddContainerButton(const char* row, const char* button, const char* text) override;
    void GetVectorValue(const char* name, float* x, float* y, float* z, float* w) override;
    void GetBoolValue(const char* name, bool* value) override;
    void GetIntValue(const char* name, int* value) override;
    void GetFloatValue(const char* name, float* value) override;
    void GetStringValue(const char* name, char* buffer, int size) override;
    void SetVectorValue(const char* name, const float& x, const float& y, const float& z, const float& w) override;
    void SetIntValue(const char* name, const int& value) override;
    void SetFloatValue(const char* name, const float& value) override;
    void SetStringValue(const char* name, const char* text) override;
    void AddComboBoxItem(const char* name, const char* text) override;
    void SetOnChangeCallback(const char* name, IFunctor* callback) override;
    void SetOnFocusCallback(const char* name, IFunctor* callback) override;
    void SetGraphFunction(const char* name, IParamReturnFunctor* callback) override;
    void SetLocation(int x, int y) override;
    void DeleteControlsFrom(int rowsKept, int position) override;
    bool AccessControlString(const char* name, int type, const char* member, const char** value, bool write) override;
    bool AccessPanelString(const char* member, const char** value, bool write) override;
    bool AccessControlBool(const char* name, int type, const char* member, bool* value, bool write) override;
    bool AccessPanelBool(const char* member, bool* value, bool write) override;
    bool AccessControlVector(const char* name, int type, const char* member, double v[4], bool write) override;
    bool AccessPanelVector(const char* member, double v[4], bool write) override;
    bool AccessControlInt(const char* name, int type, const char* member, int* value, bool write) override;
    bool AccessPanelInt(const char* member, int* value, bool write) override;
    bool AccessControlFloat(const char* name, int type, const char* member, double* value, bool write) override;
    bool AccessPanelFloat(const char* member, double* value, bool write) override;

private:
    using Args = IEditorHost::Args;
    static std::string Text(const char* text) { return text ? text : ""; }
    void Send(const char* operation, Args args);
    bool Ask(const char* operation, Args args, Args* answer);
    void AddRow(const char* operation, const char* name, Args args);
    bool Access(const char* operation, Args args, bool write, std::string* value);
    void ForgetRow(const std::string& name);

    IEditorHost* m_host;
    EditorControl m_handle;
    IFunctor* m_onClose = nullptr;
    IFunctor* m_onShow = nullptr;
    // Rows in the order the dialog added them; buttons and their clicks apart.
    std::vector<std::string> m_rows;
    std::map<std::string, IFunctor*> m_change, m_focus, m_clicks;
    std::map<std::string, IParamReturnFunctor*> m_graphs;
};

// The host's panel for a new dialog: null without a host or when the host
// gives no panel.
IPropertiesPanel* CreateHostPropertiesPanel(const char* title);
// A notice of a host control that is a panel goes to it; false otherwise.
bool DispatchPanelNotice(EditorControl control, const std::string& event, const std::vector<std::string>& args);

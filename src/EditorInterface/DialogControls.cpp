// The rows of a properties dialog as scripts see them.
#include "EditorInterface/DialogControls.h"

#include "World/World.h"

#include <cstring>

namespace {

// The "Value" text of the last read; overwritten by the next one.
char g_valueBuffer[DIALOG_VALUE_BUFFER];

bool Is(const char* a, const char* b) {
    return a && !std::strcmp(a, b);
}

// These types exchange "Value" as a string. A "Value" whose type does not fit the access method
// goes to the panel's general member access instead.
bool IsTextValue(int type) {
    return type == DIALOG_COMBOBOX || type == DIALOG_EDIT_TEXT || type == DIALOG_FILE_BROWSER ||
           type == DIALOG_HEADER_LABEL;
}

bool IsVectorValue(int type) {
    return type == DIALOG_VECTOR3 || type == DIALOG_COLOR || type == DIALOG_VECTOR2 || type == DIALOG_VECTOR4;
}

// Method names are looked up as members first: the panel is not asked.
bool IsMethod(const char* name) {
    // A method added to CallFunction belongs in this list too, or the panel is asked about its
    // name as if it were a member.
    return Is(name, "AddItem") || Is(name, "AddParam") || Is(name, "AddButton");
}

} // namespace

std::string DialogText(const char* text, size_t limit) {
    std::string s = text ? text : "";
    // The limit counts bytes and leaves out the terminator, so a buffer for the result needs limit
    // + 1.
    if (s.size() > limit)
        s.resize(limit);
    return s;
}

int GetDialogControlRows(int type) {
    // Indexed by the control type's number, so the entries must stay in the order of the type
    // values. Types outside 0 to 15 take no rows.
    static const int rows[] = {0, 1, 1, 2, 2, 2, 3, 1, 4, 5, 5, 0, 2, 2, 5, 1};
    return type >= 0 && type < int(sizeof(rows) / sizeof(rows[0])) ? rows[type] : 0;
}

CDialogControl::CDialogControl(const char* name, int type, IPropertiesPanel* panel)
    : m_panel(panel), m_type(type), m_name(DialogText(name, DIALOG_NAME_MAX)) {
    // The panel finds the control by m_name, which the initialiser list has already set. The
    // functor is registered even without a panel, since the destructor relies on the registry to
    // tell whether it still exists.
    m_changeCallback = new CFunctor<CDialogControl>(this, &CDialogControl::OnChangeNotify);
    if (m_panel)
        m_panel->SetOnChangeCallback(m_name.c_str(), m_changeCallback);
    RegisterDialogCallback(m_changeCallback);
    m_focusCallback = new CFunctor<CDialogControl>(this, &CDialogControl::OnFocusNotify);
    if (m_panel)
        m_panel->SetOnFocusCallback(m_name.c_str(), m_focusCallback);
    RegisterDialogCallback(m_focusCallback);
}

CDialogControl::~CDialogControl() {
    // The registry may already have deleted them (ClearDialogCallbacks).
    if (IsDialogCallbackRegistered(m_changeCallback))
        m_changeCallback->SetTarget(nullptr);
    // The control does not delete its functors, so they can outlive it. Clearing the target keeps
    // them from pointing at a destroyed control.
    if (IsDialogCallbackRegistered(m_focusCallback))
        m_focusCallback->SetTarget(nullptr);
    m_onChange.Clear();
    m_onFocus.Clear();
}

void CDialogControl::SetOnChange(const char* function) {
    m_onChange.SetFunc(function);
}

void CDialogControl::SetOnFocus(const char* function) {
    m_onFocus.SetFunc(function);
}

void CDialogControl::OnChangeNotify() {
    // A handler that changes its own control can set off another notification before it returns.
    // The flag drops that nested call, which would otherwise recurse.
    if (m_changeRunning || !m_onChange.IsSet())
        return;
    m_changeRunning = true;
    // There is no ClearArgs before this push, because m_onChange also holds the arguments stored
    // by AddParam. The control goes in behind them.
    m_onChange.PushObject(this);
    m_onChange.Call(false);
    m_changeRunning = false;
}

void CDialogControl::OnFocusNotify() {
    if (m_focusRunning || !m_onFocus.IsSet())
        return;
    m_focusRunning = true;
    // The focus handler has no stored arguments, so the list is emptied and the control is the
    // only one passed.
    m_onFocus.ClearArgs();
    m_onFocus.PushObject(this);
    m_onFocus.Call(false);
    m_focusRunning = false;
}

bool CDialogControl::AccessBool(const char* name, bool* value, bool set) {
    // The panel gets the first say, and a false from it hands the name to the script base class.
    // The other access methods end the same way.
    if (m_panel && !IsMethod(name) && m_panel->AccessControlBool(m_name.c_str(), m_type, name, value, set))
        return true;
    return cBaseScriptType::AccessBool(name, value, set);
}

bool CDialogControl::AccessString(const char* name, const char** value, bool set) {
    // Handlers can only be written here; reading "OnChange" or "OnFocus" falls through to the
    // panel and the base class.
    if (set && Is(name, "OnChange")) {
        SetOnChange(*value);
        return true;
    }
    if (set && Is(name, "OnFocus")) {
        SetOnFocus(*value);
        return true;
    }
    if (Is(name, "Value") && IsTextValue(m_type) && m_panel) {
        if (set) {
            // Text written to the panel is cut to DIALOG_NAME_MAX, and null becomes an empty
            // string.
            const std::string text = DialogText(*value, DIALOG_NAME_MAX);
            m_panel->SetStringValue(m_name.c_str(), text.c_str());
        } else {
            // Emptied first, so a panel that writes nothing yields "" and not the text of an
            // earlier read. The buffer serves every control, so a caller that keeps the text must
            // copy it.
            g_valueBuffer[0] = 0;
            m_panel->GetStringValue(m_name.c_str(), g_valueBuffer, sizeof(g_valueBuffer));
            *value = g_valueBuffer;
        }
        return true;
    }
    // The name can only be read here. The callbacks were attached to the panel under it, so it has
    // to stay the same for the control's lifetime.
    if (!set && Is(name, "Name")) {
        *value = m_name.c_str();
        return true;
    }
    if (m_panel && !IsMethod(name) && m_panel->AccessControlString(m_name.c_str(), m_type, name, value, set))
        return true;
    return cBaseScriptType::AccessString(name, value, set);
}

bool CDialogControl::AccessInt(const char* name, int* value, bool set) {
    if (Is(name, "Value") && m_type == DIALOG_INT && m_panel) {
        if (set)
            m_panel->SetIntValue(m_name.c_str(), *value);
        else
            m_panel->GetIntValue(m_name.c_str(), value);
        return true;
    }
    if (m_panel && !IsMethod(name) && m_panel->AccessControlInt(m_name.c_str(), m_type, name, value, set))
        return true;
    return cBaseScriptType::AccessInt(name, value, set);
}

bool CDialogControl::AccessFloat(const char* name, double* value, bool set) {
    if (Is(name, "Value") && m_type == DIALOG_FLOAT && m_panel) {
        if (set) {
            m_panel->SetFloatValue(m_name.c_str(), float(*value));
        } else {
            // The panel works in float and scripts in double, so the value passes through a local
            // that starts at 0 in case the panel leaves it untouched.
            float f = 0.0f;
            m_panel->GetFloatValue(m_name.c_str(), &f);
            *value = f;
        }
        return true;
    }
    if (m_panel && !IsMethod(name) && m_panel->AccessControlFloat(m_name.c_str(), m_type, name, value, set))
        return true;
    return cBaseScriptType::AccessFloat(name, value, set);
}

bool CDialogControl::AccessVector4(const char* name, double* x, double* y, double* z, double* w, bool set) {
    if (Is(name, "Value") && IsVectorValue(m_type) && m_panel) {
        if (set) {
            m_panel->SetVectorValue(m_name.c_str(), float(*x), float(*y), float(*z), float(*w));
        } else {
            // Components that the panel does not fill read as 0.
            float v[4] = {0, 0, 0, 0};
            m_panel->GetVectorValue(m_name.c_str(), &v[0], &v[1], &v[2], &v[3]);
            *x = v[0];
            *y = v[1];
            *z = v[2];
            *w = v[3];
        }
        return true;
    }
    // The caller's values are copied in for a write and copied back only when the panel accepts
    // the name. After a refusal the base class therefore sees them unchanged.
    double v[4] = {*x, *y, *z, *w};
    if (m_panel && !IsMethod(name) && m_panel->AccessControlVector(m_name.c_str(), m_type, name, v, set)) {
        *x = v[0];
        *y = v[1];
        *z = v[2];
        *w = v[3];
        return true;
    }
    return cBaseScriptType::AccessVector4(name, x, y, z, w, set);
}

int CDialogControl::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    if (Is(name, "AddItem")) {
        // Null arguments return before anything is parsed or changed.
        if (!args)
            return 1;
        cScriptArgs in(args);
        char text[DIALOG_TEXT_MAX + 1];
        // The signature and control type are tested before the text is read. A call that fits
        // neither goes on to the base class, as does AddItem on anything but a combo box.
        if (in.Match("s") && m_type == DIALOG_COMBOBOX && in.ReadString(text, sizeof(text))) {
            // Without a panel the item is dropped, yet the call still counts as handled.
            if (m_panel)
                m_panel->AddComboBoxItem(m_name.c_str(), text);
            return 0;
        }
    }
    if (Is(name, "AddParam")) {
        if (!args)
            return 1;
        // Each call stores one argument for the change handler: a string, a number or an object.
        // Several calls build up the list in the order they are made, ahead of the control that
        // OnChangeNotify adds.
        cScriptArgs in(args);
        char text[DIALOG_NAME_MAX + 1];
        float number = 0.0f;
        cBaseScriptType* object = nullptr;
        if (in.Match("s") && in.ReadString(text, sizeof(text))) {
            m_onChange.PushString(text);
            return 0;
        }
        if (in.Match("f") && in.ReadFloat(&number)) {
            m_onChange.PushFloat(number);
            return 0;
        }
        if (in.Match("o") && in.ReadObject(&object)) {
            m_onChange.PushObject(object);
            return 0;
        }
    }
    return cBaseScriptType::CallFunction(name, args, state);
}

CDialogControlContainer::CDialogControlContainer(const char* name, IPropertiesPanel* panel)
    : CDialogControl(name, DIALOG_BUTTON_ROW, panel) {}

CDialogControlContainer::~CDialogControlContainer() {
    // The container owns its children, so a control may be added to one container only, only once,
    // and must not be deleted elsewhere.
    for (CDialogControl* c : m_children)
        delete c;
}

void CDialogControlContainer::AddChild(CDialogControl* control) {
    if (control)
        m_children.push_back(control);
}

CDialogControl* CDialogControlContainer::FindChild(const char* name) const {
    // The comparison is case-sensitive, and with duplicate names the child added first is found. A
    // null name matches nothing.
    for (CDialogControl* c : m_children)
        if (Is(name, c->GetName()))
            return c;
    return nullptr;
}

int CDialogControlContainer::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    if (Is(name, "AddButton")) {
        if (!args)
            return 1;
        cScriptArgs in(args);
        char button[DIALOG_NAME_MAX + 1], text[DIALOG_TEXT_MAX + 1];
        if (in.Match("ss") && in.ReadString(button, sizeof(button)) && in.ReadString(text, sizeof(text))) {
            // The panel creates the button before the child exists, because the child's
            // constructor attaches its callbacks under that name. The buffer has the same limit as
            // DialogText, so both use an identical name.
            if (m_panel)
                m_panel->AddContainerButton(GetName(), button, text);
            CDialogControl* child = new CDialogControl(button, DIALOG_CONTAINER_BUTTON, m_panel);
            AddChild(child);
            // The script receives the new child, but the container keeps ownership and deletes it.
            return ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(child));
        }
    }
    return CDialogControl::CallFunction(name, args, state);
}

CDialog2DGraphicControl::CDialog2DGraphicControl(const char* name, IPropertiesPanel* panel)
    : CDialogControl(name, DIALOG_GRAPH, panel) {
    m_valueCallback =
        new CParamReturnFunctor<CDialog2DGraphicControl>(this, &CDialog2DGraphicControl::EvaluateGraph);
    if (m_panel)
        m_panel->SetGraphFunction(GetName(), m_valueCallback);
}

CDialog2DGraphicControl::~CDialog2DGraphicControl() {
    // This functor was not given to the callback registry, so it is deleted here, unlike the two
    // that the base class creates.
    delete m_valueCallback;
    m_function.Clear();
}

void CDialog2DGraphicControl::SetFunction(const char* function) {
    m_function.SetFunc(function);
}

bool CDialog2DGraphicControl::AccessString(const char* name, const char** value, bool set) {
    if (set && Is(name, "Function")) {
        SetFunction(*value);
        return true;
    }
    return CDialogControl::AccessString(name, value, set);
}

void CDialog2DGraphicControl::EvaluateGraph(float x, float* y) {
    *y = 0.0f;
    // Without a script function the graph stays flat at 0.
    if (!m_function.IsSet())
        return;
    m_function.ClearArgs();
    m_function.PushFloat(x);
    // The script is given the scale as its second argument and returns its result multiplied by
    // it, which carries four decimals through the call. For a height of 0.25 it returns 2500, and
    // 2500 * 0.0001 restores 0.25.
    m_function.PushInt(10000);
    *y = float(m_function.Call(false)) * 0.0001f;
}

CDialogButton::CDialogButton(const char* name, IPropertiesPanel* panel)
    : m_name(DialogText(name, DIALOG_NAME_MAX)), m_panel(panel),
      m_clickCallback(new CFunctor<CDialogButton>(this, &CDialogButton::OnClick)) {}

CDialogButton::~CDialogButton() {
    // The button owns its click functor and does not register it, so no registry check is needed.
    delete m_clickCallback;
    m_click.Clear();
}

void CDialogButton::SetClickFunction(const char* function) {
    m_click.SetFunc(function);
}

bool CDialogButton::AccessBool(const char* name, bool* value, bool set) {
    // Scripts say "Enabled", while the panel knows the member as "ButtonEnabled". If there is no
    // panel or it refuses, the base class gets the script's own name.
    if (Is(name, "Enabled") && m_panel &&
        m_panel->AccessControlBool(m_name.c_str(), DIALOG_CONTAINER_BUTTON, "ButtonEnabled", value, set))
        return true;
    return cBaseScriptType::AccessBool(name, value, set);
}

void CDialogButton::OnClick() {
    cWorld* world = GetWorld();
    if (!world)
        return; // no world clock to tell one click from the next
    const float now = world->GetTimer().GetTime();
    // A click counts only when the world time has moved on since the last one, so two
    // notifications at the same time run the script once.
    if (!(now > m_lastClick))
        return;
    // Stored before the script runs, so a click raised by the handler at the same world time is
    // dropped too.
    m_lastClick = now;
    if (m_click.IsSet()) {
        m_click.ClearArgs();
        m_click.Call(false);
    }
}

// The properties dialog.
#include "EditorInterface/PropertiesDialog.h"

#include "Main/Debug/DebugOutput.h"

#include <cstdlib>
#include <cstring>

namespace {

// A null first name matches nothing; the second must not be null, since strcmp reads it unchecked.
bool Is(const char* a, const char* b) {
    return a && !std::strcmp(a, b);
}

// Serves two lookups: CallFunction answers a query without arguments from it, and IsMethod keeps
// these names away from the panel's members. A method handled in CallRows or CallValues but absent
// here would still run, yet the query would pass it to the base class and the panel could claim
// its name as a member.
const char* const kMethods[] = {
    "ExistProperty",         "Show",
    "Close",                 "ClearProperties",
    "DeleteControlsFromIndexed", "Create2DGraphicPanel",
    "CreateComboboxProperty", "AddItemToCombobox",
    "GetPropertyValue",      "SetPropertyValue",
    "CreateColorProperty",   "CreateFloatColorProperty",
    "CreateEditTextProperty", "CreateBoolProperty",
    "CreateFileBrowserProperty", "CreateV3DProperty",
    "CreateV2DProperty",     "CreateFloatProperty",
    "CreateIntProperty",     "CreateV4DProperty",
    "CreateHeaderLabel",     "SetLocation",
    "CreateButton",          "CreateButtonContainer",
};

// The script layer looks a method's name up as a member first: the panel
// is not asked about names that are the dialog's own methods.
bool IsMethod(const char* name) {
    for (const char* m : kMethods)
        if (Is(name, m))
            return true;
    return false;
}

// A group of three numbers for the panel.
struct Group {
    float v[3] = {0, 0, 0};
};

} // namespace

// Delegates with a panel made for the host. The result may be null, which is why the methods below
// test m_panel before each use.
CPropertiesDialog::CPropertiesDialog(const char* title) : CPropertiesDialog(title, CreateHostPropertiesPanel(title)) {}

CPropertiesDialog::CPropertiesDialog(const char* title, IPropertiesPanel* panel)
    : m_title(DialogText(title, DIALOG_NAME_MAX)), m_panel(panel) {
    // Both callbacks are made even without a panel, so the destructor can delete them
    // unconditionally. The panel only gets the pointers; the dialog keeps ownership.
    m_closeCallback = new CFunctor<CPropertiesDialog>(this, &CPropertiesDialog::OnCloseNotify);
    m_showCallback = new CFunctor<CPropertiesDialog>(this, &CPropertiesDialog::OnShowNotify);
    if (m_panel) {
        m_panel->SetOnCloseCallback(m_closeCallback);
        m_panel->SetOnShowCallback(m_showCallback);
    }
}

CPropertiesDialog::~CPropertiesDialog() {
    // The panel goes first because it holds the close and show callbacks and the click callbacks
    // of the buttons. Deleting those earlier would leave it with dangling pointers while it is
    // being destroyed.
    if (m_panel) {
        m_panel->Destroy();
        delete m_panel;
        m_panel = nullptr;
    }
    for (CDialogControl* c : m_controls)
        delete c;
    m_controls.clear();
    for (CDialogButton* b : m_buttons)
        delete b;
    m_buttons.clear();
    delete m_closeCallback;
    delete m_showCallback;
    m_onClose.Clear();
    m_onShow.Clear();
}

// The panel calls this through m_showCallback. The flag is set before the script runs, so a Close
// made inside the OnShow function already sees the dialog as shown and takes effect.
void CPropertiesDialog::OnShowNotify() {
    m_shown = true;
    if (m_onShow.IsSet()) {
        // Arguments left from an earlier call are dropped, so the script function starts with an
        // empty list.
        m_onShow.ClearArgs();
        m_onShow.Call(false);
    }
}

void CPropertiesDialog::OnCloseNotify() {
    if (m_onClose.IsSet()) {
        m_onClose.ClearArgs();
        m_onClose.Call(false);
    }
}

// Only asks the panel to show itself. m_shown changes later, when the panel reports back through
// OnShowNotify.
void CPropertiesDialog::Show() {
    if (m_panel)
        m_panel->Show();
}

void CPropertiesDialog::Close() {
    // Without a show notification there is nothing to hide, so Close before the panel has reported
    // itself shown does nothing.
    if (!m_shown)
        return;
    if (m_panel)
        m_panel->Hide();
    m_shown = false;
}

void CPropertiesDialog::SetLocation(int x, int y) {
    if (m_panel)
        m_panel->SetLocation(x, y);
}

// Searches the row proxies only. Buttons live in m_buttons and are not found here; a null name
// gives false.
bool CPropertiesDialog::ExistProperty(const char* name) const {
    for (CDialogControl* c : m_controls)
        if (Is(name, c->GetName()))
            return true;
    return false;
}

// Empties the panel's controls and the proxies together, because the two must describe the same
// rows. The button objects stay alive, as only the destructor deletes them.
void CPropertiesDialog::ClearProperties() {
    if (m_panel)
        m_panel->ClearControls();
    for (CDialogControl* c : m_controls)
        delete c;
    m_controls.clear();
}

// n counts from 1 and is the first control to go; 0, negative numbers and values above the number
// of controls are ignored. With five controls and n = 3, indexes 2, 3 and 4 are deleted and two
// controls stay.
void CPropertiesDialog::DeleteControlsFromIndexed(int n) {
    if (n < 1 || n > int(m_controls.size()))
        return;
    for (size_t i = size_t(n - 1); i < m_controls.size(); ++i)
        delete m_controls[i];
    m_controls.resize(size_t(n - 1));
    // One control can take several panel rows, so the panel needs a row count besides the control
    // index. If the two controls kept take 1 and 3 rows, the panel is called with (4, 3). The sum
    // must run after the resize, so that it covers just the kept controls.
    int rows = 0;
    for (CDialogControl* c : m_controls)
        rows += GetDialogControlRows(c->GetType());
    if (m_panel)
        m_panel->DeleteControlsFrom(rows, n);
}

void CPropertiesDialog::AddItemToCombobox(const char* name, const char* text) {
    if (m_panel)
        m_panel->AddComboBoxItem(name, text);
}

// The value is reset before the panel is asked, so without a panel the caller gets false rather
// than an uninitialised value. The int, float and string getters below follow the same pattern
// with 0, 0.0 and an empty string.
void CPropertiesDialog::GetBoolValue(const char* name, bool* value) {
    *value = false;
    if (m_panel)
        m_panel->GetBoolValue(name, value);
}

void CPropertiesDialog::GetIntValue(const char* name, int* value) {
    *value = 0;
    if (m_panel)
        m_panel->GetIntValue(name, value);
}

void CPropertiesDialog::GetFloatValue(const char* name, float* value) {
    *value = 0.0f;
    if (m_panel)
        m_panel->GetFloatValue(name, value);
}

void CPropertiesDialog::GetStringValue(const char* name, char* buffer, int size) {
    // A size of zero or less leaves no room for even the terminator, so the buffer is not touched
    // here.
    if (size > 0)
        buffer[0] = 0;
    if (m_panel)
        m_panel->GetStringValue(name, buffer, size);
}

void CPropertiesDialog::SetIntValue(const char* name, int value) {
    if (m_panel)
        m_panel->SetIntValue(name, value);
}

void CPropertiesDialog::SetFloatValue(const char* name, float value) {
    if (m_panel)
        m_panel->SetFloatValue(name, value);
}

void CPropertiesDialog::SetStringValue(const char* name, const char* text) {
    if (m_panel)
        m_panel->SetStringValue(name, text);
}

// Looks in three places in turn: the two script events, the panel's members, then the base class.
// OnShow and OnClose are taken here for writing only; reading them goes on to the panel and the
// base class.
bool CPropertiesDialog::AccessString(const char* name, const char** value, bool set) {
    if (set && Is(name, "OnShow")) {
        m_onShow.SetFunc(*value);
        return true;
    }
    if (set && Is(name, "OnClose")) {
        m_onClose.SetFunc(*value);
        return true;
    }
    // A panel that returns false does not know the name, and the search goes on. The bool, int,
    // float and vector versions below use the same order without the events.
    if (m_panel && !IsMethod(name) && m_panel->AccessPanelString(name, value, set))
        return true;
    return cBaseScriptType::AccessString(name, value, set);
}

bool CPropertiesDialog::AccessBool(const char* name, bool* value, bool set) {
    if (m_panel && !IsMethod(name) && m_panel->AccessPanelBool(name, value, set))
        return true;
    return cBaseScriptType::AccessBool(name, value, set);
}

bool CPropertiesDialog::AccessInt(const char* name, int* value, bool set) {
    if (m_panel && !IsMethod(name) && m_panel->AccessPanelInt(name, value, set))
        return true;
    return cBaseScriptType::AccessInt(name, value, set);
}

bool CPropertiesDialog::AccessFloat(const char* name, double* value, bool set) {
    if (m_panel && !IsMethod(name) && m_panel->AccessPanelFloat(name, value, set))
        return true;
    return cBaseScriptType::AccessFloat(name, value, set);
}

bool CPropertiesDialog::AccessVector4(const char* name, double* x, double* y, double* z, double* w, bool set) {
    // The panel works on a copy that starts with the caller's values, which a write needs as its
    // input. The caller's four numbers change only if the panel accepts the name; otherwise the
    // base class gets them as they came.
    double v[4] = {*x, *y, *z, *w};
    if (m_panel && !IsMethod(name) && m_panel->AccessPanelVector(name, v, set)) {
        *x = v[0];
        *y = v[1];
        *z = v[2];
        *w = v[3];
        return true;
    }
    return cBaseScriptType::AccessVector4(name, x, y, z, w, set);
}

// From here on the control belongs to m_controls, and its place there is the index that
// DeleteControlsFromIndexed counts by.
CDialogControl* CPropertiesDialog::Keep(CDialogControl* control) {
    m_controls.push_back(control);
    return control;
}

namespace {


// Reads n numbers after the letters already read.
bool ReadFloats(cScriptArgs& in, float* out, int n) {
    // Stops at the first number that can't be read; entries before it have already been written.
    for (int i = 0; i < n; ++i)
        if (!in.ReadFloat(&out[i]))
            return false;
    return true;
}

} // namespace

int CPropertiesDialog::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    if (!name)
        return 0;
    // Null arguments mean a question, not a call: the result is 1 if the method exists, and
    // nothing is run.
    if (!args) {
        for (const char* m : kMethods)
            if (Is(name, m))
                return 1;
        return cBaseScriptType::CallFunction(name, args, state);
    }
    const std::string method = name;
    bool known = false;
    // The row-creating methods are tried first, then the others. Each helper clears known when no
    // name and argument pattern fit together, so a known name with wrong arguments also ends at
    // the base class. The flag is separate from the result because 0 is a valid count of results.
    int results = CallRows(method, args, state, &known);
    if (!known)
        results = CallValues(method, args, state, &known);
    return known ? results : cBaseScriptType::CallFunction(name, args, state);
}

int CPropertiesDialog::CallRows(const std::string& method, const sArgCollection* args, lua_State* state,
                                bool* known) {
    *known = true;
    cScriptArgs in(args);
    char row[DIALOG_NAME_MAX + 1], text[DIALOG_TEXT_MAX + 1];
    float f[8] = {};
    // Stores the new proxy in m_controls and hands it to the script as its base type. The dialog
    // stays the owner, so the script must not delete it.
    auto result = [&](CDialogControl* c) {
        return ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(Keep(c)));
    };
    // Packs three consecutive numbers starting at index from. The Group returned is a temporary:
    // the array passed as group(3).v exists only until the panel call ends.
    auto group = [&](int from) {
        Group g;
        g.v[0] = f[from];
        g.v[1] = f[from + 1];
        g.v[2] = f[from + 2];
        return g;
    };
    // Each branch tests the name, then the argument pattern, then reads the values in that order.
    // If one step fails, control falls through to the end, where known is cleared. In the patterns
    // s is read as a string and f as a number.
    if (method == "Create2DGraphicPanel" && in.Match("sff") && in.ReadString(row, sizeof(row)) &&
        ReadFloats(in, f, 2)) {
        // Without a panel the row is not drawn, but the script still gets a proxy, so it can run
        // the same way in both cases.
        if (m_panel)
            m_panel->AddGraphPanel(row, ScriptNumberToInt(f[0]), ScriptNumberToInt(f[1]));
        return result(new CDialog2DGraphicControl(row, m_panel));
    }
    struct TextRow {
        const char* method;
        int type;
        void (IPropertiesPanel::*add)(const char*, const char*);
    };
    // These three methods take the same two strings and differ only in control type and panel
    // call, so a new one of this shape needs just a line here and its name in kMethods.
    static const TextRow textRows[] = {
        {"CreateComboboxProperty", DIALOG_COMBOBOX, &IPropertiesPanel::AddComboBox},
        {"CreateEditTextProperty", DIALOG_EDIT_TEXT, &IPropertiesPanel::AddEditText},
        {"CreateFileBrowserProperty", DIALOG_FILE_BROWSER, &IPropertiesPanel::AddFileBrowser},
    };
    for (const TextRow& t : textRows)
        if (method == t.method && in.Match("ss") && in.ReadString(row, sizeof(row)) &&
            in.ReadString(text, sizeof(text))) {
            if (m_panel)
                (m_panel->*t.add)(row, text);
            return result(new CDialogControl(row, t.type, m_panel));
        }
    if (method == "CreateColorProperty" || method == "CreateFloatColorProperty") {
        if (in.Match("sffff") && in.ReadString(row, sizeof(row)) && ReadFloats(in, f, 4)) {
            // One flag picks both the panel call and the control type; the two must agree, as the
            // type also decides how many rows the control counts for.
            const bool real = method == "CreateFloatColorProperty";
            if (m_panel)
                (m_panel->*(real ? &IPropertiesPanel::AddFloatColor : &IPropertiesPanel::AddColor))(row, f[0], f[1],
                                                                                                   f[2], f[3]);
            return result(new CDialogControl(row, real ? DIALOG_FLOAT_COLOR : DIALOG_COLOR, m_panel));
        }
    }
    if (method == "CreateBoolProperty") {
        int flag = 0;
        float number = 0.0f;
        // The flag may come as an integer or as a number, and the pattern that matched decides
        // which read is used.
        const bool whole = in.Match("si"), real = in.Match("sf");
        if ((whole || real) && in.ReadString(row, sizeof(row)) &&
            (whole ? in.ReadInt(&flag) : in.ReadFloat(&number))) {
            // Ticked only for exactly 1 (a script number counts as its integer part).
            const int value = whole ? flag : ScriptNumberToInt(number);
            if (m_panel)
                m_panel->AddCheckBox(row, value == 1);
            return result(new CDialogControl(row, DIALOG_CHECKBOX, m_panel));
        }
    }
    // Six numbers follow the name: f[0] to f[2] are the vector and f[3] to f[5] the group. The
    // two-component version has its group at f[2], the four-component one at f[4], where its
    // seventh number lands in f[6], inside the eight-element array.
    if (method == "CreateV3DProperty" && in.Match("sffffff") && in.ReadString(row, sizeof(row)) &&
        ReadFloats(in, f, 6)) {
        if (m_panel)
            m_panel->AddVector3(row, f[0], f[1], f[2], group(3).v);
        return result(new CDialogControl(row, DIALOG_VECTOR3, m_panel));
    }
    if (method == "CreateV2DProperty" && in.Match("sfffff") && in.ReadString(row, sizeof(row)) &&
        ReadFloats(in, f, 5)) {
        if (m_panel)
            m_panel->AddVector2(row, f[0], f[1], group(2).v);
        return result(new CDialogControl(row, DIALOG_VECTOR2, m_panel));
    }
    if ((method == "CreateFloatProperty" || method == "CreateIntProperty") && in.Match("sffff") &&
        in.ReadString(row, sizeof(row)) && ReadFloats(in, f, 4)) {
        // Both methods take four numbers, the value and a group of three. For an int only the
        // value is converted; the group stays in floats.
        const bool whole = method == "CreateIntProperty";
        if (m_panel) {
            if (whole)
                m_panel->AddInt(row, ScriptNumberToInt(f[0]), group(1).v);
            else
                m_panel->AddFloat(row, f[0], group(1).v);
        }
        return result(new CDialogControl(row, whole ? DIALOG_INT : DIALOG_FLOAT, m_panel));
    }
    if (method == "CreateV4DProperty" && in.Match("sfffffff") && in.ReadString(row, sizeof(row)) &&
        ReadFloats(in, f, 7)) {
        if (m_panel)
            m_panel->AddVector4(row, f[0], f[1], f[2], f[3], group(4).v);
        return result(new CDialogControl(row, DIALOG_VECTOR4, m_panel));
    }
    if (method == "CreateHeaderLabel" && in.Match("s") && in.ReadString(row, sizeof(row))) {
        if (m_panel)
            m_panel->AddHeaderLabel(row);
        return result(new CDialogControl(row, DIALOG_HEADER_LABEL, m_panel));
    }
    if (method == "CreateButtonContainer" && in.Match("s") && in.ReadString(row, sizeof(row))) {
        if (m_panel)
            m_panel->AddButtonContainer(row);
        // A container is kept among the controls like a row, so it counts for ExistProperty and
        // for the index in DeleteControlsFromIndexed.
        return result(new CDialogControlContainer(row, m_panel));
    }
    if (method == "CreateButton") {
        char function[DIALOG_NAME_MAX + 1];
        if (in.Match("ss") && in.ReadString(row, sizeof(row)) && in.ReadString(function, sizeof(function))) {
            // The button must exist before the panel is called, since the panel gets its name and
            // its click callback. It goes to m_buttons instead of through Keep, so clearing or
            // cutting the rows does not delete it.
            CDialogButton* button = new CDialogButton(row, m_panel);
            if (m_panel)
                m_panel->AddButton(button->GetName(), button->GetClickCallback());
            button->SetClickFunction(function);
            m_buttons.push_back(button);
            return ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(button));
        }
    }
    *known = false;
    return 0;
}

int CPropertiesDialog::CallValues(const std::string& method, const sArgCollection* args, lua_State* state,
                                  bool* known) {
    *known = true;
    // Starts its own reader over the same arguments, so whatever CallRows has read does not matter
    // here.
    cScriptArgs in(args);
    char row[DIALOG_NAME_MAX + 1], kind[DIALOG_KIND_MAX + 1], text[DIALOG_NAME_MAX + 1];
    float f[2] = {};
    if (method == "ExistProperty" && in.Match("s") && in.ReadString(row, sizeof(row)))
        return ScriptPushResults(state, "b", ExistProperty(row));
    if (method == "Show" && in.Match("")) {
        Show();
        return 0;
    }
    if (method == "Close" && in.Match("")) {
        Close();
        return 0;
    }
    if (method == "ClearProperties" && in.Match("")) {
        ClearProperties();
        return 0;
    }
    // Script numbers arrive as floats and are turned into an int before the range check in
    // DeleteControlsFromIndexed.
    if (method == "DeleteControlsFromIndexed" && in.Match("f") && in.ReadFloat(&f[0])) {
        DeleteControlsFromIndexed(ScriptNumberToInt(f[0]));
        return 0;
    }
    if (method == "SetLocation" && in.Match("ff") && ReadFloats(in, f, 2)) {
        SetLocation(ScriptNumberToInt(f[0]), ScriptNumberToInt(f[1]));
        return 0;
    }
    if (method == "AddItemToCombobox" && in.Match("ss") && in.ReadString(row, sizeof(row)) &&
        in.ReadString(text, DIALOG_TEXT_MAX + 1)) {
        AddItemToCombobox(row, text);
        return 0;
    }
    // The second string names the type wanted, and with it the type of the script result. A name
    // other than the four tested here falls through and the call goes to the base class.
    if (method == "GetPropertyValue" && in.Match("ss") && in.ReadString(row, sizeof(row)) &&
        in.ReadString(kind, sizeof(kind))) {
        if (!std::strcmp(kind, "STRING")) {
            char value[DIALOG_VALUE_BUFFER];
            GetStringValue(row, value, sizeof(value));
            return ScriptPushResults(state, "s", value);
        }
        if (!std::strcmp(kind, "FLOAT")) {
            float v = 0.0f;
            GetFloatValue(row, &v);
            return ScriptPushResults(state, "f", v);
        }
        if (!std::strcmp(kind, "INT")) {
            int v = 0;
            GetIntValue(row, &v);
            return ScriptPushResults(state, "i", v);
        }
        if (!std::strcmp(kind, "BOOL")) {
            bool v = false;
            GetBoolValue(row, &v);
            return ScriptPushResults(state, "b", v);
        }
    }
    // The new value comes as text whatever its kind, and is converted here. Kinds other than
    // STRING, FLOAT and INT are left to the base class.
    if (method == "SetPropertyValue" && in.Match("sss") && in.ReadString(row, sizeof(row)) &&
        in.ReadString(kind, sizeof(kind)) && in.ReadString(text, sizeof(text))) {
        if (!std::strcmp(kind, "STRING")) {
            SetStringValue(row, text);
            return 0;
        }
        // Conversion stops at the first character that doesn't fit and gives 0 if nothing does:
        // "2.5x" becomes 2.5 and "abc" becomes 0.
        if (!std::strcmp(kind, "FLOAT")) {
            SetFloatValue(row, float(std::strtod(text, nullptr)));
            return 0;
        }
        if (!std::strcmp(kind, "INT")) {
            // Parsing is decimal and ends at a point, so "3.7" gives 3. A long can be wider than
            // an int, hence the conversion through ScriptNumberToInt.
            SetIntValue(row, ScriptNumberToInt(double(std::strtol(text, nullptr, 10))));
            return 0;
        }
    }
    *known = false;
    return 0;
}

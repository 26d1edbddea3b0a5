// The host's properties panels and the registry of the rows' callbacks.
#include "EditorInterface/Host/PropertiesPanel.h"

#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Built empty before main, kept to program exit.
std::vector<IFunctor*>& Registry() {
    // A function-local static is built on the first call, so the list exists for whichever caller
    // comes first.
    static std::vector<IFunctor*> registry;
    return registry;
}

// Routes host notices from a handle to its panel. The constructor enters a panel, Destroy and the
// destructor take it out; the map does not own the objects.
std::map<EditorControl, CRemotePropertiesPanel*>& Panels() {
    static std::map<EditorControl, CRemotePropertiesPanel*> panels;
    return panels;
}

// Nine significant digits bring a float back exactly from its text: 0.1f goes out as 0.100000001.
// A double is rounded to the same nine digits.
std::string Number(double v) {
    char text[40];
    std::snprintf(text, sizeof(text), "%.9g", v);
    return text;
}

double ParseReal(const std::string& text) {
    // strtod sets errno only on failure, so an old value must be cleared first. "12abc" gives 12;
    // text without a leading number, or a number out of range, gives 0.
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    return (errno || end == text.c_str()) ? 0.0 : v;
}

int ParseWhole(const std::string& text) {
    const double v = ParseReal(text);
    // Clamped before the cast, because converting a double outside the range of int is undefined.
    // "3e9" gives 2147483647 and "-2.7" is cut to -2.
    return v >= 2147483647.0 ? 2147483647 : v <= -2147483648.0 ? int(-2147483647 - 1) : int(v);
}

} // namespace

// Takes ownership of the object. Register each object once: duplicates are not filtered, and
// ClearDialogCallbacks deletes entry by entry.
void RegisterDialogCallback(IFunctor* callback) {
    if (callback)
        Registry().push_back(callback);
}

bool IsDialogCallbackRegistered(const IFunctor* callback) {
    const auto& r = Registry();
    // Compares addresses only and never looks into the object, so the question can be asked about
    // a callback that has already been deleted.
    return callback && std::find(r.begin(), r.end(), callback) != r.end();
}

int DialogCallbackCount() {
    return int(Registry().size());
}

IFunctor* GetDialogCallback(int index) {
    const auto& r = Registry();
    return index >= 0 && index < int(r.size()) ? r[size_t(index)] : nullptr;
}

void ClearDialogCallbacks() {
    std::vector<IFunctor*> gone;
    // The registry is emptied before the first delete, so a destructor that asks it finds none of
    // these objects, and one that registers something does not change the list being walked.
    gone.swap(Registry());
    // No panel keeps a way to a deleted object.
    for (auto& panel : Panels())
        panel.second->ForgetRowCallbacks();
    for (IFunctor* f : gone)
        delete f;
}

// The gate for row callbacks: the registry is checked before the object is touched. The pointer is
// not used again after the call.
bool InvokeDialogCallback(IFunctor* callback) {
    if (!IsDialogCallbackRegistered(callback))
        return false;
    callback->Call();
    return true;
}

// A handle of 0 or below means the host made no panel. The result is allocated with new, and its
// Destroy does not delete it.
IPropertiesPanel* IEditorHost::NewPropertiesPanel(const char* title) {
    const EditorControl handle = CreatePropertiesPanel(title ? title : "");
    if (handle <= 0) {
        DebugPrintf("editor host: no properties panel for '%s'\n", LogText(title).c_str());
        return nullptr;
    }
    return new CRemotePropertiesPanel(this, handle);
}

IPropertiesPanel* CreateHostPropertiesPanel(const char* title) {
    IEditorHost* host = GetEditorHost();
    return host ? host->NewPropertiesPanel(title) : nullptr;
}

// False means either that no panel has this handle or that its panel does not take the notice.
bool DispatchPanelNotice(EditorControl control, const std::string& event, const std::vector<std::string>& args) {
    auto it = Panels().find(control);
    return it != Panels().end() && it->second->Notify(event, args);
}

CRemotePropertiesPanel::CRemotePropertiesPanel(IEditorHost* host, EditorControl handle)
    : m_host(host), m_handle(handle) {
    // A newer panel with the same handle replaces the older entry, which is why the destructor
    // compares pointers.
    Panels()[handle] = this;
}

CRemotePropertiesPanel::~CRemotePropertiesPanel() {
    auto it = Panels().find(m_handle);
    // After Destroy the entry is gone, and the handle may by now belong to another panel whose
    // entry must stay. The host is not told anything here; only Destroy sends that message.
    if (it != Panels().end() && it->second == this)
        Panels().erase(it);
}

void CRemotePropertiesPanel::Send(const char* operation, Args args) {
    // Only the pointers are compared, so m_host is not used once another host, or none, is
    // current.
    if (GetEditorHost() != m_host)
        return; // the host went: nothing to talk to
    // The handle goes in front of the arguments: Show on handle 7 becomes "PanelShow" with 7 as
    // its first argument.
    args.insert(args.begin(), IEditorHost::Control(m_handle));
    m_host->Send((std::string("Panel") + operation).c_str(), args);
}

bool CRemotePropertiesPanel::Ask(const char* operation, Args args, Args* answer) {
    // Cleared first so that the early return leaves no old answer behind.
    answer->clear();
    if (GetEditorHost() != m_host)
        return false;
    args.insert(args.begin(), IEditorHost::Control(m_handle));
    return m_host->Ask((std::string("Panel") + operation).c_str(), args, answer);
}

// The result tells whether the notice had a known event and enough arguments, not whether a
// callback ran: a change of a row without a callback still returns true.
bool CRemotePropertiesPanel::Notify(const std::string& event, const std::vector<std::string>& args) {
    auto row = [&](std::map<std::string, IFunctor*>& callbacks) {
        if (args.empty())
            return false;
        auto it = callbacks.find(args[0]);
        if (it != callbacks.end())
            InvokeDialogCallback(it->second); // a row's callback may be gone with its row
        return true;
    };
    if (event == "change")
        return row(m_change);
    if (event == "focus")
        return row(m_focus);
    if (event == "click") {
        if (args.empty())
            return false;
        // Clicks are called directly, without asking the registry, so the object must live until
        // Destroy or until a new AddButton of the same name replaces it.
        auto it = m_clicks.find(args[0]);
        if (it != m_clicks.end())
            it->second->Call();
        return true;
    }
    // Both callbacks are optional; without one the notice still counts as taken.
    if (event == "show" || event == "close") {
        if (IFunctor* f = event == "show" ? m_onShow : m_onClose)
            f->Call();
        return true;
    }
    // The host asks for the graph's value at x and gets it back as a message of its own. With a
    // function that squares, "graph curve 0.5" is answered by "PanelGraphValue" with the handle,
    // curve, 0.5 and 0.25.
    if (event == "graph") {
        if (args.size() < 2)
            return false;
        auto it = m_graphs.find(args[0]);
        // A row without a function gets no reply, though the notice is taken.
        if (it == m_graphs.end())
            return true;
        const float x = float(ParseReal(args[1]));
        // Preset because a CParamReturnFunctor without a target leaves the output alone; the host
        // then receives 0.
        float y = 0.0f;
        it->second->Call(x, &y);
        Send("GraphValue", {args[0], Number(x), Number(y)});
        return true;
    }
    return false;
}

// Ends the host's panel and cuts all routes to the callbacks, but deletes neither the callbacks
// nor this object.
void CRemotePropertiesPanel::Destroy() {
    Send("Destroy", {});
    m_onClose = m_onShow = nullptr;
    m_rows.clear();
    m_change.clear();
    m_focus.clear();
    m_clicks.clear();
    m_graphs.clear();
    Panels().erase(m_handle);
}

// Entries are kept by name, so rows sharing a name lose them together. The caller updates m_rows;
// clicks belong to buttons and are left alone.
void CRemotePropertiesPanel::ForgetRow(const std::string& name) {
    m_change.erase(name);
    m_focus.erase(name);
    m_graphs.erase(name);
}

// ClearDialogCallbacks calls this before it deletes. Only the change and focus maps are looked up
// through the registry, so the click, show, close and graph entries stay.
void CRemotePropertiesPanel::ForgetRowCallbacks() {
    m_change.clear();
    m_focus.clear();
}

// Button clicks survive this, since buttons are not in m_rows.
void CRemotePropertiesPanel::ClearControls() {
    Send("ClearControls", {});
    for (const std::string& name : m_rows)
        ForgetRow(name);
    m_rows.clear();
}

// The order of m_rows must match the order of the host's rows, because DeleteControlsFrom counts
// positions in it. A method that adds a row therefore has to come through here. A null name
// becomes an empty one.
void CRemotePropertiesPanel::AddRow(const char* operation, const char* name, Args args) {
    const std::string row = Text(name);
    args.insert(args.begin(), row);
    Send(operation, std::move(args));
    m_rows.push_back(row);
}

void CRemotePropertiesPanel::AddGraphPanel(const char* name, int a, int b) {
    AddRow("AddGraphPanel", name, {IEditorHost::Whole(a), IEditorHost::Whole(b)});
}

// As in the other methods with this parameter, g is read for exactly three floats and must not be
// null.
void CRemotePropertiesPanel::AddVector3(const char* name, float x, float y, float z, const float g[3]) {
    AddRow("AddVector3", name, {Number(x), Number(y), Number(z), Number(g[0]), Number(g[1]), Number(g[2])});
}

void CRemotePropertiesPanel::AddColor(const char* name, float r, float g, float b, float a) {
    AddRow("AddColor", name, {Number(r), Number(g), Number(b), Number(a)});
}

void CRemotePropertiesPanel::AddFloatColor(const char* name, float r, float g, float b, float a) {
    AddRow("AddFloatColor", name, {Number(r), Number(g), Number(b), Number(a)});
}

void CRemotePropertiesPanel::AddVector2(const char* name, float x, float y, const float g[3]) {
    AddRow("AddVector2", name, {Number(x), Number(y), Number(g[0]), Number(g[1]), Number(g[2])});
}

void CRemotePropertiesPanel::AddFloat(const char* name, float value, const float g[3]) {
    AddRow("AddFloat", name, {Number(value), Number(g[0]), Number(g[1]), Number(g[2])});
}

// The value travels as a whole number, the three g numbers as reals: AddInt("Count", 3, g) sends
// Count, 3, g[0], g[1], g[2] after the handle.
void CRemotePropertiesPanel::AddInt(const char* name, int value, const float g[3]) {
    AddRow("AddInt", name, {IEditorHost::Whole(value), Number(g[0]), Number(g[1]), Number(g[2])});
}

void CRemotePropertiesPanel::AddVector4(const char* name, float x, float y, float z, float w, const float g[3]) {
    AddRow("AddVector4", name,
           {Number(x), Number(y), Number(z), Number(w), Number(g[0]), Number(g[1]), Number(g[2])});
}

void CRemotePropertiesPanel::AddButton(const char* name, IFunctor* click) {
    // Sent without AddRow, so a button takes no position in m_rows. With a null click, a callback
    // stored earlier under the same name stays.
    Send("AddButton", {Text(name)});
    if (click)
        m_clicks[Text(name)] = click;
}

// Neither a row nor a callback is recorded here; only the host learns of the button.
void CRemotePropertiesPanel::AddContainerButton(const char* row, const char* button, const char* text) {
    Send("AddContainerButton", {Text(row), Text(button), Text(text)});
}

void CRemotePropertiesPanel::GetVectorValue(const char* name, float* x, float* y, float* z, float* w) {
    Args a;
    Ask("GetVectorValue", {Text(name)}, &a);
    float* out[4] = {x, y, z, w};
    // Components missing from the answer become 0: an answer of 1 and 2 gives x = 1, y = 2, z = 0,
    // w = 0. All four pointers are written, so none may be null.
    for (size_t i = 0; i < 4; ++i)
        *out[i] = i < a.size() ? float(ParseReal(a[i])) : 0.0f;
}

// Anything but "0" or empty text counts as true, even "false". A failed question gives false.
void CRemotePropertiesPanel::GetBoolValue(const char* name, bool* value) {
    Args a;
    *value = Ask("GetBoolValue", {Text(name)}, &a) && !a.empty() && a[0] != "0" && !a[0].empty();
}

// A failed or empty answer gives 0, and "2.9" is cut to 2.
void CRemotePropertiesPanel::GetIntValue(const char* name, int* value) {
    Args a;
    *value = Ask("GetIntValue", {Text(name)}, &a) && !a.empty() ? ParseWhole(a[0]) : 0;
}

void CRemotePropertiesPanel::GetFloatValue(const char* name, float* value) {
    Args a;
    *value = Ask("GetFloatValue", {Text(name)}, &a) && !a.empty() ? float(ParseReal(a[0])) : 0.0f;
}

// With no buffer or no room nothing is written. Otherwise the text is cut to fit, so size 4 turns
// "hello" into "hel", and a failed question leaves an empty string.
void CRemotePropertiesPanel::GetStringValue(const char* name, char* buffer, int size) {
    if (!buffer || size <= 0)
        return;
    Args a;
    const std::string text = Ask("GetStringValue", {Text(name)}, &a) && !a.empty() ? a[0] : "";
    std::snprintf(buffer, size_t(size), "%s", text.c_str());
}

void CRemotePropertiesPanel::SetVectorValue(const char* name, const float& x, const float& y, const float& z,
                                            const float& w) {
    Send("SetVectorValue", {Text(name), Number(x), Number(y), Number(z), Number(w)});
}

void CRemotePropertiesPanel::SetIntValue(const char* name, const int& value) {
    Send("SetIntValue", {Text(name), IEditorHost::Whole(value)});
}

void CRemotePropertiesPanel::SetFloatValue(const char* name, const float& value) {
    Send("SetFloatValue", {Text(name), Number(value)});
}

void CRemotePropertiesPanel::SetStringValue(const char* name, const char* text) {
    Send("SetStringValue", {Text(name), Text(text)});
}

void CRemotePropertiesPanel::AddComboBoxItem(const char* name, const char* text) {
    Send("AddComboBoxItem", {Text(name), Text(text)});
}

// Stays local; the host is not told. Notify reaches the callback through InvokeDialogCallback, so
// it must also be registered or it is silently skipped.
void CRemotePropertiesPanel::SetOnChangeCallback(const char* name, IFunctor* callback) {
    m_change[Text(name)] = callback;
}

// Needs registration just as the change callback does.
void CRemotePropertiesPanel::SetOnFocusCallback(const char* name, IFunctor* callback) {
    m_focus[Text(name)] = callback;
}

// Not tied to the registry: Notify calls the object directly, so it must be a live one until its
// row is removed or the panel is destroyed.
void CRemotePropertiesPanel::SetGraphFunction(const char* name, IParamReturnFunctor* callback) {
    m_graphs[Text(name)] = callback;
}

void CRemotePropertiesPanel::SetLocation(int x, int y) {
    Send("SetLocation", {IEditorHost::Whole(x), IEditorHost::Whole(y)});
}

// Positions count from 1, and rowsKept matters only to the host. With rows A, B, C, D and position
// 3, D and C are dropped and A and B stay.
void CRemotePropertiesPanel::DeleteControlsFrom(int rowsKept, int position) {
    Send("DeleteControlsFrom", {IEditorHost::Whole(rowsKept), IEditorHost::Whole(position)});
    // Without this check the loop below would go on past an empty list, since a size of 0 still
    // satisfies a position of 0.
    if (position < 1)
        return;
    // The dialog's positions are its rows in order; the tail's callbacks go.
    while (int(m_rows.size()) >= position) {
        // Must come before pop_back, because the name is passed as a reference into the list.
        ForgetRow(m_rows.back());
        m_rows.pop_back();
    }
}

// A generic access: a question answered "1 <value>" when the host handled
// the member, anything else when it did not.
bool CRemotePropertiesPanel::Access(const char* operation, Args args, bool write, std::string* value) {
    // The value and the write flag always close the message; a read sends an empty value so that
    // the positions stay the same.
    args.push_back(write ? *value : "");
    args.push_back(IEditorHost::Flag(write));
    Args a;
    if (!Ask(operation, std::move(args), &a) || a.empty() || a[0] != "1")
        return false;
    // An answer of "1" and "2.5" yields "2.5"; a lone "1" still counts as handled and yields empty
    // text.
    if (!write)
        *value = a.size() > 1 ? a[1] : "";
    return true;
}

bool CRemotePropertiesPanel::AccessControlString(const char* name, int type, const char* member, const char** value,
                                                 bool write) {
    static std::string shared; // the caller reads it before the next access
    // A null string is written as an empty one.
    std::string v = write && *value ? *value : "";
    if (!Access("AccessControlString", {Text(name), IEditorHost::Whole(type), Text(member)}, write, &v))
        return false;
    if (!write) {
        // The buffer is shared by all panels, so the returned pointer holds only until the next
        // successful read of a control string. When the member is not handled, *value keeps its
        // old pointer.
        shared = v;
        *value = shared.c_str();
    }
    return true;
}

bool CRemotePropertiesPanel::AccessPanelString(const char* member, const char** value, bool write) {
    // Separate from the buffer for control strings, so the two kinds of read do not overwrite each
    // other.
    static std::string shared;
    std::string v = write && *value ? *value : "";
    if (!Access("AccessPanelString", {Text(member)}, write, &v))
        return false;
    if (!write) {
        shared = v;
        *value = shared.c_str();
    }
    return true;
}

bool CRemotePropertiesPanel::AccessControlBool(const char* name, int type, const char* member, bool* value,
                                               bool write) {
    std::string v = write ? IEditorHost::Flag(*value) : "";
    if (!Access("AccessControlBool", {Text(name), IEditorHost::Whole(type), Text(member)}, write, &v))
        return false;
    // Reads by the same rule as GetBoolValue; a write leaves *value as it was.
    if (!write)
        *value = !v.empty() && v != "0";
    return true;
}

bool CRemotePropertiesPanel::AccessPanelBool(const char* member, bool* value, bool write) {
    std::string v = write ? IEditorHost::Flag(*value) : "";
    if (!Access("AccessPanelBool", {Text(member)}, write, &v))
        return false;
    if (!write)
        *value = !v.empty() && v != "0";
    return true;
}

namespace {
// Packs four numbers into the single value Access carries, such as "1 0 0.5 0".
std::string Vector(const double v[4]) {
    return Number(v[0]) + " " + Number(v[1]) + " " + Number(v[2]) + " " + Number(v[3]);
}
void ReadVector(const std::string& text, double v[4]) {
    // All four or none: for "1 2 3" sscanf has already stored three numbers, and they are reset to
    // 0.
    if (std::sscanf(text.c_str(), "%lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3]) != 4)
        v[0] = v[1] = v[2] = v[3] = 0.0;
}
} // namespace

bool CRemotePropertiesPanel::AccessControlVector(const char* name, int type, const char* member, double v[4],
                                                 bool write) {
    std::string t = write ? Vector(v) : "";
    if (!Access("AccessControlVector", {Text(name), IEditorHost::Whole(type), Text(member)}, write, &t))
        return false;
    // v changes only on a handled read; text that does not hold four numbers then gives zeros with
    // a true result.
    if (!write)
        ReadVector(t, v);
    return true;
}

bool CRemotePropertiesPanel::AccessPanelVector(const char* member, double v[4], bool write) {
    std::string t = write ? Vector(v) : "";
    if (!Access("AccessPanelVector", {Text(member)}, write, &t))
        return false;
    if (!write)
        ReadVector(t, v);
    return true;
}

bool CRemotePropertiesPanel::AccessControlInt(const char* name, int type, const char* member, int* value,
                                              bool write) {
    std::string v = write ? IEditorHost::Whole(*value) : "";
    if (!Access("AccessControlInt", {Text(name), IEditorHost::Whole(type), Text(member)}, write, &v))
        return false;
    // ParseWhole cuts fractions and clamps, so a host answer of "2.5" arrives as 2.
    if (!write)
        *value = ParseWhole(v);
    return true;
}

bool CRemotePropertiesPanel::AccessPanelInt(const char* member, int* value, bool write) {
    std::string v = write ? IEditorHost::Whole(*value) : "";
    if (!Access("AccessPanelInt", {Text(member)}, write, &v))
        return false;
    if (!write)
        *value = ParseWhole(v);
    return true;
}

bool CRemotePropertiesPanel::AccessControlFloat(const char* name, int type, const char* member, double* value,
                                                bool write) {
    // Goes out with nine significant digits: 1234.56789012 is sent as 1234.56789.
    std::string v = write ? Number(*value) : "";
    if (!Access("AccessControlFloat", {Text(name), IEditorHost::Whole(type), Text(member)}, write, &v))
        return false;
    if (!write)
        *value = ParseReal(v);
    return true;
}

bool CRemotePropertiesPanel::AccessPanelFloat(const char* member, double* value, bool write) {
    std::string v = write ? Number(*value) : "";
    if (!Access("AccessPanelFloat", {Text(member)}, write, &v))
        return false;
    if (!write)
        *value = ParseReal(v);
    return true;
}

// The editor's script-facing objects.
#include "EditorInterface/EditorScriptObjects.h"

#include "EditorInterface/EditorHelperManager.h"
#include "EditorInterface/EditorSharedData/EditorSharedData.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/input/PlatformInput.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Lets scripts reach editor host controls and editor callbacks by member name, and times the
// script calls of a helper. Access to a wrapper's member travels through Ask as text to the host,
// and what the host declines falls back to cBaseScriptType. Wrappers link themselves into one
// global list when built and out of it when destroyed. For a helper, selecting and deselecting
// call the script at once, while changes and moves are queued until FlushCalls; flags hold back
// repeats between two flushes.
cEditorScriptObjectInterface* g_firstWrapper = nullptr;

// Either Shift key, as the system's key state has it.
bool ShiftHeld() {
    return PlatformIsKeyDown(0x10);
}

// The whole text must be one number: "12" passes, while "12x", an empty text or a value out of
// range fails and leaves value untouched. errno is cleared first because strtod sets it on a range
// error but does not reset it.
bool ParseDouble(const std::string& text, double* value) {
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end || errno)
        return false;
    *value = v;
    return true;
}

// Nine significant digits carry a float through text and back unchanged; a double can lose digits,
// as 1/3 becomes 0.333333333.
std::string Number(double v) {
    char text[40];
    std::snprintf(text, sizeof(text), "%.9g", v);
    return text;
}

} // namespace

cEditorScriptObjectInterface::cEditorScriptObjectInterface(EditorControl control)
    : m_control(control), m_next(g_firstWrapper), m_prev(nullptr) {
    if (g_firstWrapper)
        g_firstWrapper->m_prev = this;
    g_firstWrapper = this;
}

// When the head goes, the global moves on to the next wrapper; ReleaseEditorObjects needs that for
// its loop to end.
cEditorScriptObjectInterface::~cEditorScriptObjectInterface() {
    if (m_prev)
        m_prev->m_next = m_next;
    else if (g_firstWrapper == this)
        g_firstWrapper = m_next;
    if (m_next)
        m_next->m_prev = m_prev;
}

// value runs both ways: it holds the text to write when set is true and receives the control's
// text otherwise. Without a host or a name the answer is false, which sends the callers on to the
// base class.
bool cEditorScriptObjectInterface::Ask(char kind, const char* name, std::string* value, bool set) {
    IEditorHost* host = GetEditorHost();
    return host && name && host->ControlAccess(m_control, kind, name, value, set);
}

bool cEditorScriptObjectInterface::AccessBool(const char* name, bool* value, bool set) {
    std::string text = set ? (*value ? "1" : "0") : "";
    if (Ask('b', name, &text, set)) {
        // Any text but "0" and the empty one counts as true, so "2" does too.
        if (!set)
            *value = text != "0" && !text.empty();
        return true;
    }
    return cBaseScriptType::AccessBool(name, value, set);
}

bool cEditorScriptObjectInterface::AccessInt(const char* name, int* value, bool set) {
    std::string text = set ? std::to_string(*value) : "";
    if (Ask('i', name, &text, set)) {
        double v = 0;
        // The text is read as a double first, so "1e3" is accepted as 1000. Text that is no number
        // gives 0, and the member still counts as found.
        if (!set)
            *value = ParseDouble(text, &v) ? ScriptNumberToInt(v) : 0;
        return true;
    }
    return cBaseScriptType::AccessInt(name, value, set);
}

bool cEditorScriptObjectInterface::AccessFloat(const char* name, double* value, bool set) {
    std::string text = set ? Number(*value) : "";
    if (Ask('f', name, &text, set)) {
        if (!set && !ParseDouble(text, value))
            *value = 0;
        return true;
    }
    return cBaseScriptType::AccessFloat(name, value, set);
}

bool cEditorScriptObjectInterface::AccessString(const char* name, const char** value, bool set) {
    std::string text = set ? (*value ? *value : "") : "";
    if (Ask('s', name, &text, set)) {
        if (!set) {
            // The caller gets a pointer into m_text, so it holds only until the next text read
            // through this wrapper or the wrapper's deletion.
            m_text = text;
            *value = m_text.c_str();
        }
        return true;
    }
    return cBaseScriptType::AccessString(name, value, set);
}

bool cEditorScriptObjectInterface::AccessVector4(const char* name, double* x, double* y, double* z, double* w,
                                                 bool set) {
    std::string text = set ? Number(*x) + " " + Number(*y) + " " + Number(*z) + " " + Number(*w) : "";
    if (Ask('v', name, &text, set)) {
        if (!set) {
            double v[4] = {0, 0, 0, 0};
            // Fewer than four numbers give four zeros: "1 2 3" does not leave a partly filled
            // vector.
            if (std::sscanf(text.c_str(), "%lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3]) != 4)
                v[0] = v[1] = v[2] = v[3] = 0;
            *x = v[0];
            *y = v[1];
            *z = v[2];
            *w = v[3];
        }
        return true;
    }
    return cBaseScriptType::AccessVector4(name, x, y, z, w, set);
}

bool cEditorScriptObjectInterface::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (!set) {
        std::string text;
        if (!Ask('o', name, &text, false))
            return cBaseScriptType::AccessObject(name, value, set);
        char* end = nullptr;
        const long long control = std::strtoll(text.c_str(), &end, 10);
        *value = (!text.empty() && !*end && control > 0) ? new cEditorScriptObjectInterface(control) : nullptr;
        return true;
    }
    cBaseScriptType* object = *value;
    // The type name is all that justifies the cast below, so no other class may return
    // "EditorObject".
    if (object && !std::strcmp(object->GetTypeName(), "EditorObject")) {
        std::string text = std::to_string(static_cast<cEditorScriptObjectInterface*>(object)->GetControl());
        if (Ask('o', name, &text, true))
            return true;
    }
    return cBaseScriptType::AccessObject(name, value, set);
}

cEditorScriptObjectInterface* FirstEditorObject() {
    return g_firstWrapper;
}

void ReleaseEditorObjects() {
    while (g_firstWrapper)
        delete g_firstWrapper;
    if (IEditorHost* host = GetEditorHost())
        host->EditorObjectsReleased();
}

bool CEditorCallbackFunction::AccessString(const char* name, const char** value, bool set) {
    std::string* field = !std::strcmp(name, "Name")       ? &m_name
                         : !std::strcmp(name, "Comment")  ? &m_comment
                         : !std::strcmp(name, "Params")   ? &m_params
                         : !std::strcmp(name, "Function") ? &m_function
                                                          : nullptr;
    // Refusing to write "Name" here sends the caller above on to the base class. name itself must
    // not be null, which that caller checks.
    if (!field || (set && field == &m_name))
        return false;
    if (set)
        *field = *value ? *value : "";
    else
        *value = field->c_str();
    return true;
}

bool CEditorHelperCallbackFunction::AccessString(const char* name, const char** value, bool set) {
    return (name && m_record.AccessString(name, value, set)) || cBaseScriptType::AccessString(name, value, set);
}

bool CEditorHelperCallbackFunction::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (name && !std::strcmp(name, "oNext")) {
        if (set)
            return false;
        *value = next;
        return true;
    }
    return cBaseScriptType::AccessObject(name, value, set);
}

CEditorShared::CEditorShared() = default;

CEditorShared::~CEditorShared() {
    for (CEditorSharedData*& p : properties) {
        delete p;
        p = nullptr;
    }
    for (int i = 0; i < m_pendingCount; ++i)
        m_pending[i]->ClearArgs();
}

void CEditorShared::Queue(cPy_Function* function) {
    if (m_pendingCount >= 4)
        return;
    for (int i = m_pendingCount; i > 0; --i)
        m_pending[i] = m_pending[i - 1];
    m_pending[0] = function;
    ++m_pendingCount;
}

int CEditorShared::PendingCount() const {
    return m_pendingCount;
}

cPy_Function* CEditorShared::PendingAt(int index) const {
    return index >= 0 && index < m_pendingCount ? m_pending[index] : nullptr;
}

// Runs the script right away, at most once until FlushCalls lowers selectCalled. The busy test
// comes before ClearArgs, so a busy function keeps its arguments.
void CEditorShared::CallOnSelect() {
    if (OnSelect.IsBusy()) {
        DebugPrintf("EDITOR WARNING : CallOnSelect blocked!\n");
        return;
    }
    if (selectCalled)
        return;
    OnSelect.ClearArgs();
    OnSelect.PushObject(m_subject.Get());
    OnSelect.Call(false);
    selectCalled = true;
}

void CEditorShared::CallOnDeselect() {
    if (OnDeselect.IsBusy()) {
        DebugPrintf("EDITOR WARNING : CallOnDeselect blocked!\n");
        return;
    }
    if (deselectCalled)
        return;
    OnDeselect.ClearArgs();
    OnDeselect.PushObject(m_subject.Get());
    OnDeselect.Call(false);
    deselectCalled = true;
}

// Only queues the call: ten changes before a flush give one OnChange. The subject is pushed now,
// so a later SetObject does not alter the queued argument.
void CEditorShared::CallOnChange() {
    if (OnChange.IsBusy()) {
        DebugPrintf("EDITOR WARNING : CallOnChange blocked!\n");
        return;
    }
    if (changeQueued)
        return;
    OnChange.ClearArgs();
    OnChange.PushObject(m_subject.Get());
    Queue(&OnChange);
    changeQueued = true;
}

void CEditorShared::NotifyMoved() {
    // The skip is used up by one move and bypasses only the Shift test; OnMove is still queued for
    // that move.
    if (skipNextMove) {
        skipNextMove = false;
    } else if (ShiftHeld() && !duplicateLatch) {
        // A Shift-move duplicates instead of moving.
        duplicating = true;
        CEditorHelperManager::GetInstance()->DuplicateSelection();
        return;
    }
    if (moveQueued)
        return;
    OnMove.ClearArgs();
    OnMove.PushObject(m_subject.Get());
    Queue(&OnMove);
    moveQueued = true;
}

void CEditorShared::FlushCalls() {
    // Newest first; the list is taken before the calls, so a call that
    // queues again waits for the next flush.
    cPy_Function* pending[4];
    // With a change queued first and a move second, OnMove runs before OnChange.
    const int count = m_pendingCount;
    for (int i = 0; i < count; ++i)
        pending[i] = m_pending[i];
    m_pendingCount = 0;
    for (int i = 0; i < count; ++i) {
        pending[i]->Call(false);
        pending[i]->ClearArgs();
    }
    // The flags drop only after the calls, so a change that OnChange makes to its own helper does
    // not queue OnChange again.
    changeQueued = moveQueued = selectCalled = deselectCalled = false;
}

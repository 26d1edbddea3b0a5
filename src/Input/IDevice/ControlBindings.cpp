// Binding capture, the binding text blocks and the binding queries.
#include "Input/IDevice/ControlBindings.h"

#include "Global/TextHelpers.h"
#include "Input/IDevice/IDevice.h"
#include "Input/IDevice/InputActions.h"
#include "Input/IDevice/InputInternal.h"
#include "Input/IDevice/InputScriptHook.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

// Turns control bindings into text and back, captures a control for an action, and answers lookups
// by name or index. ReadText and ReadFile share one path: BeginRead empties what the device lets
// go, then ReadLine takes one line at a time until the end line. FormatBlock is the matching
// writer behind WriteText and WriteFile. The capture is a single shared ListenState that
// BeginListenToDefine fills, ListenToDefineOffer tries a control against and CancelListenToDefine
// empties. The binding lookups that start from an action walk InputDeviceList and let Qualifies
// decide whether a control matches.
const int kMaxLine = 511;

// The one capture target. Slot, action and set are filled and emptied together, and -1 in them
// means nothing is pending; finish may still hold the function of an earlier capture, so it says
// nothing about whether one is waiting.
struct ListenState {
    int slot = -1;
    int action = -1;
    int set = -1;
    cInputScriptHandle finish;
};

// Built on first use, so a call made during static initialisation still finds a constructed state.
ListenState& Listen() {
    static ListenState state;
    return state;
}

bool ValidSlot(int slot) {
    return slot >= 0 && slot < INPUT_SLOT_COUNT;
}

// Cut at '#', split at '=', both sides trimmed; false without '='.
bool SplitConfigLine(char* line, char** name, char** value) {
    // The comment is cut before the search for '=', so an '=' behind a '#' does not count. "A.b.0
    // = X # old = Y" gives name "A.b.0" and value "X". The cut stays in the line even when the
    // answer is false, and ReadLine relies on that to recognise a comment line.
    char* hash = std::strchr(line, '#');
    if (hash)
        *hash = 0;
    // The first '=' splits, so a value may contain another one but a name cannot. Both results
    // point into the caller's buffer and live only as long as it does.
    char* eq = std::strchr(line, '=');
    if (!eq)
        return false;
    *eq = 0;
    *name = TrimSpaces(line);
    *value = TrimSpaces(eq + 1);
    return true;
}

// The attribute lets the compiler check the arguments: the format is parameter 2 and its values
// start at parameter 3.
void AppendFormat(CName& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendFormat(CName& out, const char* format, ...) {
    // The longest kept line is 511 characters plus its line break, so it fits here whole.
    char buffer[1024];
    va_list args;
    va_start(args, format);
    VFormatString(buffer, sizeof(buffer), format, args);
    va_end(args);
    out.Append(buffer);
}

// True when the control holds exactly this slot and action in the given set. The functions that
// use it check the slot first, so an unbound control, whose slot is -1, cannot match.
bool Qualifies(const cAbstractIDevice* device, int control, int set, int slot, int action, bool excludeReserved) {
    int s = -1, a = -1;
    device->GetBinding(control, set, &s, &a);
    if (s != slot || a != action)
        return false;
    return !(excludeReserved && device->IsReservedControl(control));
}

CName ControlText(const cAbstractIDevice* device, int control, bool useShortName) {
    if (useShortName)
        return CName(device->GetControlShortName(control));
    return device->GetControlName(control);
}

} // namespace

// The variable takes its name from the device, and that name also marks the block's end line, so
// the device must already be able to answer GetShortName() when this runs.
cFuncGvarDevices::cFuncGvarDevices(cAbstractIDevice* device)
    : cGvar(device ? device->GetShortName() : "", kFlags, "User Control definition"), m_device(device) {
    SetType(GVAR_TYPE_TEXT_BLOCK);
}

cFuncGvarDevices::~cFuncGvarDevices() = default;

// Bindings come out in set order and then control order, followed by the kept lines and last the
// end line. Kept lines must stay ahead of the end line, because ReadLine stops the reading there.
CName cFuncGvarDevices::FormatBlock() const {
    CName out("");
    if (!m_device)
        return out;
    for (int set = 0; set < INPUT_SET_COUNT; ++set) {
        const cInputActionSet* s = GetActionSet(set);
        for (int c = 0; c < m_device->GetControlCount(); ++c) {
            int slot = -1, action = -1;
            m_device->GetBinding(c, set, &slot, &action);
            // Skips unbound controls and also an action index beyond the set's table, which would
            // otherwise read past its actions.
            if (slot == -1 || action == -1 || !s || action >= s->count)
                continue;
            char key[256];
            FormatString(key, sizeof(key), "%s.%s.%d", s->name.c_str(), s->actions[action].name.c_str(), slot);
            AppendFormat(out, "\t\t%-40s = %s\n", key, m_device->GetControlShortName(c));
        }
    }
    for (const std::string& line : m_kept)
        AppendFormat(out, "%s\n", line.c_str());
    // ReadLine looks for this same name and "<end>" pair, so the two places must change together.
    AppendFormat(out, "%s = <end>\n\n\n", GetName());
    return out;
}

// The length returned is that of the uncut block, so a call with a null buffer measures it: a
// block of 300 characters needs a size of at least 301.
int cFuncGvarDevices::WriteText(char* buffer, int size) const {
    CName block = FormatBlock();
    if (buffer && size > 0)
        StrCopyN(buffer, block.c_str(), static_cast<size_t>(size));
    return block.Length();
}

bool cFuncGvarDevices::WriteFile(FILE* file) const {
    if (!file)
        return false;
    CName block = FormatBlock();
    size_t length = static_cast<size_t>(block.Length());
    // A short write counts as failure, though part of the block may already be in the file.
    return std::fwrite(block.c_str(), 1, length, file) == length;
}

void cFuncGvarDevices::BeginRead() {
    // The block replaces every binding the device lets be changed; bindings it
    // refuses to change (the keyboard's Esc) stay, since the block cannot
    // restore them either.
    const int count = m_device->GetControlCount();
    // One flat table with the sets of a control side by side. With 3 sets, control 2 in set 1
    // would sit at index 2 * 3 + 1 = 7. It must be filled before ResetBindings, since the old
    // pairs are read from the device.
    std::vector<cInputBindingPair> saved(static_cast<size_t>(count) * INPUT_SET_COUNT);
    for (int c = 0; c < count; ++c) {
        for (int s = 0; s < INPUT_SET_COUNT; ++s)
            m_device->GetBinding(c, s, &saved[c * INPUT_SET_COUNT + s].slot, &saved[c * INPUT_SET_COUNT + s].action);
    }
    m_device->ResetBindings();
    // Lines kept from an earlier block belong to that block; without this, reading twice would
    // write them twice.
    m_kept.clear();
    for (int c = 0; c < count; ++c) {
        for (int s = 0; s < INPUT_SET_COUNT; ++s) {
            const cInputBindingPair& p = saved[c * INPUT_SET_COUNT + s];
            // Clearing is used as the question whether a binding may change. When the device's own
            // Bind refuses, the saved pair goes back through the base class Bind, named explicitly
            // so that the same override cannot refuse it again.
            if (p.slot != -1 && p.action != -1 && !m_device->Bind(c, s, -1, -1, false))
                m_device->cAbstractIDevice::Bind(c, s, p.slot, p.action, false);
        }
    }
}

// Sorts a line into one of four cases: end line, binding, line to keep, or nothing. Parsing works
// on a copy because it writes zeros into the text, while a kept line has to come from the
// untouched original.
bool cFuncGvarDevices::ReadLine(const char* text) {
    char line[kMaxLine + 1];
    StrCopyN(line, text, sizeof(line));
    char* name = nullptr;
    char* value = nullptr;
    const bool split = SplitConfigLine(line, &name, &value);
    // Compared without regard to case. Another device's end line does not match and does not end
    // this block.
    if (split && strcasecmp(name, GetName()) == 0 && strcasecmp(value, "<end>") == 0)
        return true;
    int set = -1, action = -1, control = -1;
    long slot = -1;
    if (split) {
        char* dot1 = std::strchr(name, '.');
        // Both dots are needed: "Set.Action.2" splits into set, action and slot text, while
        // "Set.Action" leaves control at -1 and the line is kept.
        char* dot2 = dot1 ? std::strchr(dot1 + 1, '.') : nullptr;
        if (dot2) {
            *dot1 = 0;
            *dot2 = 0;
            const char* slotText = dot2 + 1;
            set = FindActionSet(name);
            action = set >= 0 ? FindActionIndex(set, dot1 + 1) : -1;
            char* end = nullptr;
            slot = std::strtol(slotText, &end, 10);
            // The slot must be a number and nothing else: "2" passes, while "2x" stops at the x
            // and a missing number is caught by the first test. Setting action to -1 sends the
            // line to the kept ones.
            if (!*slotText || *end || !ValidSlot(static_cast<int>(slot)))
                action = -1;
            control = action >= 0 ? m_device->FindControl(value, true) : -1;
        }
    }
    if (control >= 0) {
        m_device->Bind(control, set, static_cast<int>(slot), action, false);
        return false;
    }
    // Blank and comment lines carry nothing; any other line is kept as read.
    if (split || *TrimSpaces(line)) {
        // The original text is stored with its trailing comment but without line breaks, since
        // FormatBlock adds one itself.
        std::string raw(text);
        while (!raw.empty() && (raw.back() == '\n' || raw.back() == '\r'))
            raw.pop_back();
        DebugPrintf("WARNING : %s: binding line kept as read: '%s'\n", GetName(), raw.c_str());
        m_kept.push_back(raw);
    }
    return false;
}

// Null arguments are turned down before BeginRead, so such a call leaves the bindings alone.
bool cFuncGvarDevices::ReadText(const char** text) {
    if (!text || !*text || !m_device)
        return false;
    BeginRead();
    const char* p = *text;
    char line[kMaxLine + 1];
    while (*p) {
        // Skips whole runs of break characters, so "\r\n" counts as one break and empty lines
        // never reach ReadLine.
        while (*p == '\r' || *p == '\n')
            ++p;
        if (!*p)
            break;
        const char* start = p;
        while (*p && *p != '\r' && *p != '\n')
            ++p;
        size_t length = static_cast<size_t>(p - start);
        // Only the copy is cut to 511 characters. The cursor p already stands at the real end of
        // the line, so the surplus is not read as a line of its own.
        if (length > kMaxLine)
            length = kMaxLine;
        std::memcpy(line, start, length);
        line[length] = 0;
        if (ReadLine(line)) {
            // Past the end line and its line break.
            if (*p == '\r')
                ++p;
            // Takes a single break after the end line. Of the three that FormatBlock writes there,
            // two stay for the caller.
            if (*p == '\n')
                ++p;
            *text = p;
            return true;
        }
    }
    *text = p;
    DebugPrintf("WARNING : %s: control block has no end line\n", GetName());
    return false;
}

// Leaves the file positioned just after the end line, so the caller can go on reading from there.
bool cFuncGvarDevices::ReadFile(FILE* file) {
    if (!file || !m_device)
        return false;
    BeginRead();
    char line[kMaxLine + 2];
    while (std::fgets(line, sizeof(line), file)) {
        size_t length = std::strlen(line);
        bool whole = length > 0 && line[length - 1] == '\n';
        // The buffer has room for 512 characters. A line of 511 and its break fits and counts as
        // whole; 512 characters without a break mean the line goes on, and the rest is skipped so
        // that it is not parsed as a new line.
        if (!whole && length > kMaxLine) {
            // Drop the rest of an over-long line.
            int c;
            while ((c = std::fgetc(file)) != EOF && c != '\n') {
            }
        }
        // Cuts an over-long line to 511 characters, or removes the break of a line exactly that
        // long. For shorter lines it lies behind the terminator and changes nothing.
        line[kMaxLine] = 0;
        if (ReadLine(line))
            return true;
    }
    DebugPrintf("WARNING : %s: control block has no end line\n", GetName());
    return false;
}

// ---- capture ----

bool IsListenToDefinePending() {
    const ListenState& l = Listen();
    return l.set != -1 && l.action != -1 && l.slot != -1;
}

// Call this only while a capture is pending, as the target is not checked here. When the device
// refuses the control, the answer is false and the capture goes on waiting.
bool ListenToDefineOffer(cAbstractIDevice* device, int control) {
    ListenState& l = Listen();
    if (!device->Bind(control, l.set, l.slot, l.action, true))
        return false;
    // Emptied before the script call; done afterwards, it would wipe a capture that the script has
    // just started.
    l.slot = l.action = l.set = -1;
    // One call per capture; the script may start the next capture from here.
    if (l.finish.IsSet())
        l.finish.Call(true);
    return true;
}

// The names are resolved before the state is touched, so a failure leaves an earlier capture
// waiting. Success replaces it without calling its function.
int BeginListenToDefine(int slot, const char* setName, const char* actionName, const char* functionText) {
    if (!ValidSlot(slot))
        return 1;
    int set = FindActionSet(setName);
    if (set < 0)
        return 2;
    int action = FindActionIndex(set, actionName);
    if (action < 0)
        return 3;
    ListenState& l = Listen();
    l.slot = slot;
    l.set = set;
    l.action = action;
    // Set or cleared on each successful start, so a function from the previous capture is not
    // called for this one.
    if (functionText && *functionText)
        l.finish.SetFunc(functionText);
    else
        l.finish.Clear();
    return 0;
}

// Ends the capture without calling the finish function, which stays stored until the next start
// replaces or clears it.
void CancelListenToDefine() {
    ListenState& l = Listen();
    l.slot = l.action = l.set = -1;
}

// Each pointer may be null. With nothing pending the outputs receive -1 and the answer is false.
bool GetListenToDefineTarget(int* slot, int* set, int* action) {
    const ListenState& l = Listen();
    if (slot)
        *slot = l.slot;
    if (set)
        *set = l.set;
    if (action)
        *action = l.action;
    return IsListenToDefinePending();
}

// ---- queries ----

int AssignControlBinding(const char* deviceName, const char* controlName, int slot, const char* setName,
                         const char* actionName) {
    // The checks run slot, set, action, device, control, so with several bad arguments the first
    // in that order decides the code: a bad slot gives 3 even when the device is unknown too.
    if (!ValidSlot(slot))
        return 3;
    int set = FindActionSet(setName);
    if (set < 0)
        return 4;
    int action = FindActionIndex(set, actionName);
    if (action < 0)
        return 5;
    cAbstractIDevice* device = InputDeviceList::FindByShortName(deviceName);
    if (!device)
        return 1;
    int control = device->FindControl(controlName, false);
    if (control < 0)
        return 2;
    device->Bind(control, set, slot, action, false);
    return 0;
}

int GetControlBinding(const char* deviceName, const char* controlName, const char* setName, CName* actionName) {
    // Reset before the checks, so a failed query does not leave the caller with an old name.
    if (actionName)
        *actionName = "";
    int set = FindActionSet(setName);
    if (set < 0)
        return 3;
    cAbstractIDevice* device = InputDeviceList::FindByShortName(deviceName);
    if (!device)
        return 1;
    int control = device->FindControl(controlName, false);
    if (control < 0)
        return 2;
    int slot = -1, action = -1;
    device->GetBinding(control, set, &slot, &action);
    const cInputAction* a = GetAction(set, action);
    if (actionName && slot != -1 && a)
        *actionName = a->name;
    return 0;
}

// For an unknown device or control both outputs become 0, so the return value is what tells that
// apart from a control at rest.
bool GetControlState(const char* deviceName, int control, float* current, float* previous) {
    cAbstractIDevice* device = InputDeviceList::FindByShortName(deviceName);
    const cInputControl* entry = device ? device->GetControl(control) : nullptr;
    if (current)
        *current = entry ? entry->current : 0.0f;
    if (previous)
        *previous = entry ? entry->previous : 0.0f;
    return entry != nullptr;
}

CName GetActionControlName(int slot, const char* setName, const char* actionName, const char* deviceName,
                           bool excludeReserved, bool useShortName) {
    int set = FindActionSet(setName);
    int action = set >= 0 ? FindActionIndex(set, actionName) : -1;
    if (action < 0)
        return CName("");
    return GetBoundControlName(slot, set, action, deviceName, excludeReserved, useShortName);
}

// Prefers the named device but falls back to the others, so a result does not prove that the named
// device holds the binding.
CName GetBoundControlName(int slot, int set, int action, const char* deviceName, bool excludeReserved,
                          bool useShortName) {
    if (!ValidSlot(slot))
        return CName("");
    const cAbstractIDevice* otherDevice = nullptr;
    int otherControl = -1;
    for (int d = 0; d < InputDeviceList::Count(); ++d) {
        const cAbstractIDevice* device = InputDeviceList::At(d);
        bool named = deviceName && std::strcmp(device->GetShortName(), deviceName) == 0;
        for (int c = 0; c < device->GetControlCount(); ++c) {
            if (!Qualifies(device, c, set, slot, action, excludeReserved))
                continue;
            // The first match on the named device wins at once, whereas on other devices a later
            // match overwrites an earlier one and the last is used.
            if (named)
                return ControlText(device, c, useShortName);
            otherDevice = device;
            otherControl = c;
        }
    }
    if (otherDevice)
        return ControlText(otherDevice, otherControl, useShortName);
    return CName("");
}

// Only a bad slot is an error. With no buffer there is nothing to write, and the answer is still
// 0.
int ListBoundControls(int slot, int set, int action, char* buffer, int size, bool excludeReserved, bool useShortName) {
    if (!ValidSlot(slot))
        return 1;
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = 0;
    for (int d = 0; d < InputDeviceList::Count(); ++d) {
        const cAbstractIDevice* device = InputDeviceList::At(d);
        for (int c = 0; c < device->GetControlCount(); ++c) {
            if (!Qualifies(device, c, set, slot, action, excludeReserved))
                continue;
            CName name = ControlText(device, c, useShortName);
            StrAppendFormat(buffer, static_cast<size_t>(size), "%s:%s, ", device->GetShortName(),
                            name.IsNull() ? "" : name.c_str());
        }
    }
    size_t length = std::strlen(buffer);
    // A separator follows each entry, so the last one has to go: "D:x, D:y, " is cut at its final
    // comma and becomes "D:x, D:y".
    if (length >= 2 && buffer[length - 2] == ',' && buffer[length - 1] == ' ')
        buffer[length - 2] = 0;
    return 0;
}

int ClearBoundControls(int slot, int set, int action, bool excludeReserved, const char* deviceName) {
    if (!ValidSlot(slot))
        return 1;
    for (int d = 0; d < InputDeviceList::Count(); ++d) {
        cAbstractIDevice* device = InputDeviceList::At(d);
        // A null device name means all devices.
        if (deviceName && std::strcmp(device->GetShortName(), deviceName) != 0)
            continue;
        for (int c = 0; c < device->GetControlCount(); ++c) {
            if (Qualifies(device, c, set, slot, action, excludeReserved))
                device->Bind(c, set, -1, -1, false);
        }
    }
    return 0;
}

void ResetAllBindings() {
    for (int d = 0; d < InputDeviceList::Count(); ++d) {
        cAbstractIDevice* device = InputDeviceList::At(d);
        // The reset has to come first, because the menu and game defaults are then laid on top of
        // it.
        device->ResetBindings();
        device->SetDefaultMenuBindings();
        device->SetDefaultGameBindings();
    }
}

int BindActionScriptFunction(int slot, const char* setName, const char* actionName, const char* functionText) {
    int set = FindActionSet(setName);
    if (set < 0)
        return 2;
    int action = FindActionIndex(set, actionName);
    if (action < 0)
        return 3;
    // Tested before the slot is used as an index into slotCallback, which it would otherwise
    // overrun.
    if (!ValidSlot(slot)) {
        DebugPrintf("WARNING : BindActionScriptFunction: slot %d out of 0..3\n", slot);
        return 1;
    }
    GetAction(set, action)->slotCallback[slot].SetFunc(functionText);
    return 0;
}

// Device base, device list and the order of one input update.
#include "Input/IDevice/IDevice.h"

#include "Global/Malloc2/Malloc2.h"
#include "Input/IDevice/ControlBindings.h"
#include "Input/IDevice/DIPcPad.h"
#include "Input/IDevice/InputConfigHooks.h"
#include "Input/IDevice/InputActions.h"
#include "Input/IDevice/InputGvars.h"
#include "Input/IDevice/InputHost.h"
#include "Input/IDevice/InputInternal.h"
#include "Input/IDevice/PcFileInput.h"
#include "Input/IDevice/PcKeyboard.h"
#include "Input/IDevice/PcMouse.h"
#include "Input/IDevice/PcPad.h"
#include "Input/IDevice/RumblePad.h"
#include "Input/IDevice/VirtualKeyboard.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/input/PlatformInput.h"

#include <cstring>
#include <strings.h>

namespace {

// Also the size of the local arrays that walks copy the list into, so a 17th device is refused by
// PushFront rather than stored.
const int kMaxDevices = 16;

// Devices in walk order: index 0 is the head.
cAbstractIDevice* g_devices[kMaxDevices];
int g_deviceCount = 0;

// The two entries stay opposite: both flip together in InputUpdate, so the buffer being polled is
// never the one being read.
int g_toggle[2] = {0, 1};
InputActionFilter g_filter = nullptr;
// A depth count rather than a flag, so nested enter and leave pairs do not end the busy state
// early.
int g_busy = 0;

// Walks work on a copy so that a callback that changes the list cannot make
// a walk skip or repeat a device.
int SnapshotDevices(cAbstractIDevice** out) {
    // The caller's array must hold kMaxDevices entries. A device taken out of the list during a
    // walk is still visited from the copy, so its object has to outlive that walk.
    std::memcpy(out, g_devices, sizeof(g_devices[0]) * g_deviceCount);
    return g_deviceCount;
}

} // namespace

cAbstractIDevice::cAbstractIDevice() = default;

// The device owns its binding variable and control table. It does not take itself out of the
// device list here.
cAbstractIDevice::~cAbstractIDevice() {
    delete m_bindingVar;
    MemFree(m_controls);
}

// Replaces the whole table, so old bindings are lost. With a count of zero or less, or when the
// allocation fails, the count stays 0 and the range checks turn down every control number.
void cAbstractIDevice::InitControls(int count) {
    MemFree(m_controls);
    m_controls = nullptr;
    m_controlCount = 0;
    if (count > 0) {
        m_controls = static_cast<cInputControl*>(MEM_ALLOC(sizeof(cInputControl) * count, MEMORY_TYPE_Unknown));
        if (m_controls)
            m_controlCount = count;
    }
    ResetBindings();
}

// Also gives freshly allocated controls their first values, since no constructor runs on that
// memory. The pair -1, -1 means unbound.
void cAbstractIDevice::ResetBindings() {
    for (int c = 0; c < m_controlCount; ++c) {
        cInputControl& e = m_controls[c];
        e.previous = 0.0f;
        e.current = 0.0f;
        for (int s = 0; s < INPUT_SET_COUNT; ++s)
            e.binding[s] = cInputBindingPair{-1, -1};
    }
}

bool cAbstractIDevice::IsReservedControl(int) const {
    return false;
}

bool cAbstractIDevice::Bind(int control, int set, int slot, int action, bool) {
    if (control < 0 || control >= m_controlCount || set < 0 || set >= INPUT_SET_COUNT)
        return false;
    // Clearing comes before the action set is looked up, so it needs only a valid control and set.
    if (slot < 0 || action < 0) {
        m_controls[control].binding[set] = cInputBindingPair{-1, -1};
        return true;
    }
    const cInputActionSet* s = GetActionSet(set);
    if (slot >= INPUT_SLOT_COUNT || !s || action >= s->count)
        return false;
    m_controls[control].binding[set] = cInputBindingPair{slot, action};
    return true;
}

// Each non-null output is written even on failure, with -1. True only means that control and set
// are in range: an unbound control also returns true, with -1 and -1.
bool cAbstractIDevice::GetBinding(int control, int set, int* slot, int* action) const {
    int sl = -1, ac = -1;
    bool ok = control >= 0 && control < m_controlCount && set >= 0 && set < INPUT_SET_COUNT;
    if (ok) {
        sl = m_controls[control].binding[set].slot;
        ac = m_controls[control].binding[set].action;
    }
    if (slot)
        *slot = sl;
    if (action)
        *action = ac;
    return ok;
}

const cInputControl* cAbstractIDevice::GetControl(int control) const {
    if (control < 0 || control >= m_controlCount)
        return nullptr;
    return &m_controls[control];
}

int cAbstractIDevice::FindControl(const char* name, bool noCase) const {
    if (!name)
        return -1;
    for (int c = 0; c < m_controlCount; ++c) {
        const char* id = GetControlShortName(c);
        if (id && (noCase ? strcasecmp(id, name) == 0 : std::strcmp(id, name) == 0))
            return c;
    }
    return -1;
}

void cAbstractIDevice::CreateBindingVariable() {
    if (!m_bindingVar)
        m_bindingVar = new cFuncGvarDevices(this);
}

void cAbstractIDevice::SetControlValue(int control, float value) {
    if (control < 0 || control >= m_controlCount)
        return;
    cInputControl& e = m_controls[control];
    e.previous = e.current;
    e.current = value;
    // While a control is being defined, values are kept from the actions. Only a press that
    // crosses 0.5 upwards is offered, and it goes on to its action only if the offer is refused.
    if (IsListenToDefinePending()) {
        InputScorerInputDelay(2);
        bool rising = e.previous <= 0.5f && e.current >= 0.5f;
        if (!rising || ListenToDefineOffer(this, control))
            return;
    }
    int set = GetCurrentActionSet();
    if (set < 0 || set >= INPUT_SET_COUNT)
        return;
    const cInputBindingPair& pair = e.binding[set];
    if (pair.slot < 0 || pair.action < 0)
        return;
    cInputAction* action = GetAction(set, pair.action);
    // Several controls may feed one slot and the largest value wins: 0.3 and 0.8 give 0.8 in
    // either order. A value can only raise the slot, so ActionsBeginFrame has to zero it first.
    if (action && pair.slot < INPUT_SLOT_COUNT && value > action->current[pair.slot])
        action->current[pair.slot] = value;
}

// Splits a signed axis over two neighbouring controls: -0.7 writes 0 to control and 0.7 to control
// + 1. Both halves are written each time, so the side just left falls back to 0.
void cAbstractIDevice::SetAxisValue(int control, float value) {
    SetControlValue(control, value > 0.0f ? value : 0.0f);
    SetControlValue(control + 1, -value > 0.0f ? -value : 0.0f);
}

// The newest device becomes the head and is visited first. Duplicates are not checked: a device
// pushed twice would be polled and updated twice per frame.
void InputDeviceList::PushFront(cAbstractIDevice* device) {
    if (!device)
        return;
    if (g_deviceCount >= kMaxDevices) {
        DebugPrintf("ERROR : InputDeviceList: too many devices, '%s' not registered\n", device->GetShortName());
        return;
    }
    std::memmove(&g_devices[1], &g_devices[0], sizeof(g_devices[0]) * g_deviceCount);
    g_devices[0] = device;
    ++g_deviceCount;
}

// Only unlinks the device; the object is not deleted.
bool InputDeviceList::RemoveFront() {
    if (g_deviceCount == 0)
        return false;
    std::memmove(&g_devices[0], &g_devices[1], sizeof(g_devices[0]) * (g_deviceCount - 1));
    --g_deviceCount;
    return true;
}

bool InputDeviceList::Remove(cAbstractIDevice* device) {
    for (int i = 0; i < g_deviceCount; ++i) {
        if (g_devices[i] != device)
            continue;
        std::memmove(&g_devices[i], &g_devices[i + 1], sizeof(g_devices[0]) * (g_deviceCount - i - 1));
        --g_deviceCount;
        return true;
    }
    return false;
}

int InputDeviceList::Count() {
    return g_deviceCount;
}

cAbstractIDevice* InputDeviceList::At(int index) {
    return index >= 0 && index < g_deviceCount ? g_devices[index] : nullptr;
}

cAbstractIDevice* InputDeviceList::FindByShortName(const char* name) {
    if (!name)
        return nullptr;
    for (int i = 0; i < g_deviceCount; ++i) {
        if (std::strcmp(g_devices[i]->GetShortName(), name) == 0)
            return g_devices[i];
    }
    return nullptr;
}

int InputPollBuffer() {
    return g_toggle[0];
}

int InputCurrentBuffer() {
    return g_toggle[1];
}

void SetInputActionFilter(InputActionFilter filter) {
    g_filter = filter;
}

void InputBusyEnter() {
    ++g_busy;
}

void InputBusyLeave() {
    if (g_busy > 0)
        --g_busy;
}

// Also true during the device walk of an action-set switch, which uses the same counter.
bool IsInputUpdateRunning() {
    return g_busy > 0;
}

void InputUpdateAllDevices(float dt) {
    cAbstractIDevice* devices[kMaxDevices];
    int n = SnapshotDevices(devices);
    for (int i = 0; i < n; ++i)
        devices[i]->Update(dt);
}

// Goes to set 0 directly, without the latching and extra update of SetCurrentActionSet. Previous
// and current values are zeroed together, so no release edge is left behind.
void InputReset() {
    ActionsResetCurrentSet();
    ActionsClearAll();
    ResetRumblePads();
}

void CreateInputDevices() {
    InstallInputConfigHooks();
    CreateDirectInput();
    InitPadDevices();
    InitKeyboardDevice();
}

void ShutdownInputDevices() {
    // The process ends without running destructors: a recording still being
    // made is written now or never; the next start makes the device anew.
    DestroyRecordedInputDevice();
    ReleaseDIMouse();
    ReleaseDirectInput();
    while (InputDeviceList::RemoveFront()) {
    }
}

void InputUpdate(float dt) {
    if (g_busy > 0) {
        // A script run from inside the update asked for another one.
        DebugPrintf("WARNING : InputUpdate called during an input update; ignored\n");
        return;
    }
    InputBusyEnter();
    // The recorded-input device joins the devices when a script first asks it
    // to play or record; until then it stays out of the binding lists.
    if (InputGvars().InputFileStatus != 0)
        CreateRecordedInputDevice();
    // Must come before the devices run: it moves current values to previous and zeroes them, and
    // the devices then raise them again.
    ActionsBeginFrame();
    PlatformPadsRefresh();
    cAbstractIDevice* devices[kMaxDevices];
    int n = SnapshotDevices(devices);
    for (int i = 0; i < n; ++i)
        devices[i]->Poll();
    // Flipped between Poll and Update so that Update reads what was just polled: if Poll wrote
    // buffer 0, InputCurrentBuffer now returns 0 and the next Poll writes buffer 1.
    g_toggle[0] ^= 1;
    g_toggle[1] ^= 1;
    for (int i = 0; i < n; ++i)
        devices[i]->Update(dt);
    // Every device has spoken: what a recording keeps is the player's input
    // before the action filter.
    RecordedInputAfterDevices();
    // Runs before ActionsAfterDevices, so input removed by the filter fires no press callback and
    // does not count as activity.
    if (g_filter)
        g_filter(dt);
    ActionsAfterDevices(dt);
    // Called while the update is still marked busy, so an action set chosen by this script is only
    // noted and applied below.
    InputVars& vars = InputGvars();
    if (vars.OnPoolDevices.IsSet()) {
        vars.OnPoolDevices.PushFloat(dt);
        vars.OnPoolDevices.Call(false);
    }
    // Must come before ApplyPendingActionSet, which does nothing while the counter is above zero.
    InputBusyLeave();
    ApplyPendingActionSet();
}

void ClearInputScriptCallbacks() {
    for (int k = 0; k < VIRTUAL_KEYBOARD_COUNT; ++k)
        GetVirtualKeyboard(k).ClearCallback();
    InputGvars().InactivityTime = 0.0f;
}

// Input devices: the device base, the device list and the per-frame update.
//
// Every kind of hardware is a device with a table of numbered controls (keys,
// buttons, axis halves). Each frame every registered device writes a value
// 0..1 into its controls, and each control value is routed through the
// control's binding for the current action set into one value slot of one
// action. Game code reads actions, never devices.
// Walks of the device list are safe against scripts called from inside them:
// a script that switches the action set during an update has the switch applied
// once the update is over, and an update is never entered twice.
#pragma once

#include "Global/Name.h"

const int INPUT_SET_COUNT = 6;
const int INPUT_SLOT_COUNT = 4;

class cFuncGvarDevices;

struct cInputBindingPair {
    int slot;
    int action;
};

struct cInputControl {
    float previous;
    float current;
    cInputBindingPair binding[INPUT_SET_COUNT];
};

class cAbstractIDevice {
public:
    cAbstractIDevice();
    virtual ~cAbstractIDevice();
    cAbstractIDevice(const cAbstractIDevice&) = delete;
    cAbstractIDevice& operator=(const cAbstractIDevice&) = delete;

    virtual void SetDefaultMenuBindings() = 0;
    virtual void SetDefaultGameBindings() = 0;
    virtual void Poll() = 0;
    virtual const char* GetShortName() const = 0;
    // Display name of a control (a language text).
    virtual CName GetControlName(int control) const = 0;
    // Identifier of a control in the binding text; the text lives as long as
    // the program, so later calls never change what an earlier one returned.
    virtual const char* GetControlShortName(int control) const = 0;
    virtual void Update(float dt) = 0;
    virtual bool IsReservedControl(int control) const;
    // Stores (slot, action) for (control, set); false for a refused or
    // out-of-range binding. slot -1 or action -1 clears the pair.
    virtual bool Bind(int control, int set, int slot, int action, bool force);

    void InitControls(int count);
    void ResetBindings();
    bool GetBinding(int control, int set, int* slot, int* action) const;
    void SetControlValue(int control, float value);
    void SetAxisValue(int control, float value);

    int GetControlCount() const { return m_controlCount; }
    // Null for a control number outside the table.
    const cInputControl* GetControl(int control) const;
    // Null for devices whose bindings are not saved.
    cFuncGvarDevices* GetBindingVariable() const { return m_bindingVar; }
    // Finds the first control whose identifier equals name (case-insensitive
    // when noCase); -1 when none.
    int FindControl(const char* name, bool noCase) const;

protected:
    void CreateBindingVariable();

private:
    cFuncGvarDevices* m_bindingVar = nullptr;
    int m_controlCount = 0;
    cInputControl* m_controls = nullptr;
};

// Circular list of the registered devices. Walks use their own position, and
// a walk steps past a device before visiting it, so a device removed by a
// callback during the walk does not break it.
class InputDeviceList {
public:
    static void PushFront(cAbstractIDevice* device);
    // Removes the head device; false when the list is empty.
    static bool RemoveFront();
    // Takes that device out of the list; false when it was not in it.
    static bool Remove(cAbstractIDevice* device);
    static int Count();
    // The device at position index in walk order, null past the end.
    static cAbstractIDevice* At(int index);
    // Null when no registered device has that short name (exact match).
    static cAbstractIDevice* FindByShortName(const char* name);
};

// Frame toggles: buffer index written by Poll, and the one Update reads.
int InputPollBuffer();
int InputCurrentBuffer();

typedef void (*InputActionFilter)(float dt);
void SetInputActionFilter(InputActionFilter filter);

void InputReset();
void CreateInputDevices();
void ShutdownInputDevices();
void InputUpdate(float dt);
void ClearInputScriptCallbacks();
// True while InputUpdate or an action-set switch is walking the devices.
bool IsInputUpdateRunning();

// Calls shared between the files of the input layer only.
#pragma once

class cAbstractIDevice;

// Marks a walk of the devices (an update or a set switch) as running.
void InputBusyEnter();
void InputBusyLeave();
// Update(dt) on every registered device, in list order.
void InputUpdateAllDevices(float dt);

// Capture of a new binding (ControlBindings.cpp).
bool IsListenToDefinePending();
// Offers a rising edge of control to the pending capture; true when the
// device took the binding (the value is then not routed).
bool ListenToDefineOffer(cAbstractIDevice* device, int control);

// Built-in device objects (created on first use).
class cPcKeyboard;
class cPcMouse;
class cPcPad;
class cDIPcPad;

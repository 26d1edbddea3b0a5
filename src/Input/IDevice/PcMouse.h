// The mouse device: four buttons, four movement directions, the wheel.
//
// It reads no hardware (the HUD reads the mouse on its own); it exists for its
// key names, its reserved controls and its saved bindings, and takes part in
// input only once InitMouseDevice has created the system mouse device and
// registered it.
#pragma once

#include "Input/IDevice/IDevice.h"

const int MOUSE_CONTROL_COUNT = 10;

class cPcMouse : public cAbstractIDevice {
public:
    cPcMouse();
    void SetDefaultMenuBindings() override;
    void SetDefaultGameBindings() override;
    void Poll() override {}
    const char* GetShortName() const override { return "Mouse"; }
    CName GetControlName(int control) const override;
    const char* GetControlShortName(int control) const override;
    void Update(float) override {}
    bool IsReservedControl(int control) const override;
    bool Bind(int control, int set, int slot, int action, bool force) override;
};

cPcMouse& GetMouseDevice();
// 0 when the system mouse device was created, else a failure code (the
// device then stays absent).
int CreateDIMouse();
void AcquireDIMouse(bool acquire);
void ReleaseDIMouse();
// False (nothing registered) when the system mouse device cannot be created.
bool InitMouseDevice();

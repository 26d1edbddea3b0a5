// The mouse device: four buttons, four movement directions, the wheel.
//
// It takes part in input once InitMouseDevice has created the system mouse
// device and registered it (the game does so when it runs in a window), and
// reads it while acquired. Its key names, reserved controls and saved
// bindings exist either way.
//
// Motion is a rate: a direction's control reads 1 at kMouseFullPixelsPerSecond
// of motion that way. Motion beyond a frame's full value carries over to the
// next frames, so the view turns by an angle in step with the distance the
// mouse moved, however fast it moved.
#pragma once

#include "Input/IDevice/IDevice.h"

const int MOUSE_CONTROL_COUNT = 10;
const float kMouseFullPixelsPerSecond = 600.0f;

class cPcMouse : public cAbstractIDevice {
public:
    cPcMouse();
    void SetDefaultMenuBindings() override;
    void SetDefaultGameBindings() override;
    void Poll() override;
    const char* GetShortName() const override { return "Mouse"; }
    CName GetControlName(int control) const override;
    const char* GetControlShortName(int control) const override;
    void Update(float dt) override;
    bool IsReservedControl(int control) const override;
    bool Bind(int control, int set, int slot, int action, bool force) override;

private:
    int buttons = 0, wheel = 0;
    // Motion not yet turned into control values, in pixels.
    float pendingX = 0.0f, pendingY = 0.0f;
};

cPcMouse& GetMouseDevice();
// 0 when the system mouse device was created, else a failure code (the
// device then stays absent).
int CreateDIMouse();
void AcquireDIMouse(bool acquire);
void ReleaseDIMouse();
// False (nothing registered) when the system mouse device cannot be created.
bool InitMouseDevice();

// The keyboard device: one control per Windows virtual-key code.
//
// Read once per update from the platform's keyboard state into one of two
// buffers chosen by the frame toggles. Feeds slot 0 of the actions, tells the
// pad layer the keyboard is in use, runs the two letter-key script hooks and
// names the keys for the binding text and the HUD. Esc cannot be rebound or
// unbound; the Windows and application keys cannot be captured.
#pragma once

#include "Input/IDevice/IDevice.h"

const int KEYBOARD_CONTROL_COUNT = 256;

class cPcKeyboard : public cAbstractIDevice {
public:
    cPcKeyboard();
    void SetDefaultMenuBindings() override;
    void SetDefaultGameBindings() override;
    void Poll() override;
    const char* GetShortName() const override { return "Kb"; }
    CName GetControlName(int control) const override;
    const char* GetControlShortName(int control) const override;
    void Update(float dt) override;
    bool IsReservedControl(int control) const override;
    bool Bind(int control, int set, int slot, int action, bool force) override;
};

cPcKeyboard& GetKeyboardDevice();
void InitKeyboardDevice();
void ClearKeyboardState();
// Set when some key went down in the last update.
bool KeyboardAnyNewKey();

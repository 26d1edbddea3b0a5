// The other game controllers "DiJoy1".."DiJoy4" and the controller scan.
//
// Controllers that the pad reader does not serve are read as plain joysticks:
// up to four, in the order the controller system lists them, each bound to
// the value slot of its own number. Their bindings are saved (one binding
// block each) and they have no defaults. The four objects always exist; they
// read hardware only after EnumerateDirectInputPads has found and registered
// them. A lost controller is acquired again on the next read; until then it
// reads its preset state (axes 0, hat centred).
#pragma once

#include "Input/IDevice/IDevice.h"
#include "platform/input/PlatformJoystick.h"

const int DI_PAD_COUNT = 4;

// Results of the scan, in the controller system's terms.
const int DI_RESULT_OK = 0;
const int DI_RESULT_FAIL = static_cast<int>(0x80004005u);            // no controller found
const int DI_RESULT_NOT_INITIALIZED = static_cast<int>(0x80070015u); // no controller system

class cDIPcPad : public cAbstractIDevice {
public:
    explicit cDIPcPad(int index);
    void SetDefaultMenuBindings() override {}
    void SetDefaultGameBindings() override {}
    void Poll() override;
    const char* GetShortName() const override;
    CName GetControlName(int control) const override;
    const char* GetControlShortName(int control) const override;
    void Update(float dt) override;
    bool Bind(int control, int set, int slot, int action, bool force) override;

    // Reads the controller; a platform result (PLATFORM_JOY_OK when read, or
    // when the pad has no controller and keeps its preset state).
    int ReadState();

    int GetPadIndex() const { return m_index; }
    void SetPadIndex(int index) { m_index = index; }
    // Controller id, 0 when none.
    int GetDevice() const { return m_device; }
    void SetDevice(int id) { m_device = id; }
    PlatformJoystickState& GetJoystickState() { return m_state; }
    void ClearJoystickState() { m_state = PlatformJoystickState(); }

private:
    void Preset();

    int m_index;
    int m_device = 0;
    PlatformJoystickState m_state;
    // Hat directions seen in the last update: down, up, left, right.
    unsigned char m_hat[4] = {0, 0, 0, 0};
};

cDIPcPad& GetDIPadDevice(int index);
int GetDIPadFoundCount();

// The controller system (the design's DirectInput object); idempotent.
void CreateDirectInput();
void ReleaseDirectInput();
// Finds up to four controllers the pad reader does not serve, opens them,
// names them in DIDev1..DIDev4 and registers them. DI_RESULT_FAIL when none.
int EnumerateDirectInputPads();
// Whether the pad reader serves this controller (it is then never opened here).
bool IsXInputDevice(const PlatformJoystickInfo& info);
void ReleaseDirectInputPads();
void AcquireDirectInputPads(bool acquire);

// The game-pad devices "Joy1".."Joy4": 52 controls each, pad k feeding slot k.
//
// A pad reads the controller in one place (user index) into the record the
// frame toggle selects and turns it into control values with the dead zone.
// Pad 0 is player 1 and may read any place: it swaps controllers with the pad
// whose number is the active controller, and when player 1's controller goes
// away the next connected one polled becomes player 1's. Its bindings are
// never saved, so they are always the defaults.
#pragma once

#include "Input/IDevice/IDevice.h"
#include "platform/input/PlatformInput.h"

const int PAD_CONTROL_COUNT = 52;
const int PAD_COUNT = 4;

class cPcPad : public cAbstractIDevice {
public:
    explicit cPcPad(int index);
    void SetDefaultMenuBindings() override;
    void SetDefaultGameBindings() override;
    void Poll() override;
    const char* GetShortName() const override;
    CName GetControlName(int control) const override;
    const char* GetControlShortName(int control) const override;
    void Update(float dt) override;
    bool Bind(int control, int set, int slot, int action, bool force) override;

    int GetPadIndex() const { return m_index; }
    void SetPadIndex(int index) { m_index = index; }
    bool IsConnected() const { return m_connected != 0; }
    // Record 0 or 1 (the frame toggles select which).
    PlatformPadState& GetStateRecord(int buffer) { return m_state[buffer & 1]; }
    void ClearStateRecords();

private:
    int m_index;
    PlatformPadState m_state[2];
    unsigned char m_connected = 0;
};

// Identifier of a pad control ("But1".."But32", "XRight", …; "Unknow" past 51).
const char* GetPadControlShortName(int control);
cPcPad& GetPadDevice(int index);
void RegisterXInputPads();
void InitPadDevices();

// Stick value -32768..32767 through the dead zone dz: 0 inside, else rescaled
// so that the edge of the zone is 0 and full deflection 1.
float PadDeadZone(float value, float dz);
// The controller place that pad k reads.
int PadUserIndex(int pad);
int GetActivePadController();
void SetActivePadController(int user);
// PCPadConnected: whether a pad is plugged in and in use (kept current by
// pad 0; the language texts choose pad or keyboard variants by it).
int GetPCPadConnected();
void SetPCPadConnected(int connected);
// Any connected controller (no swap) with Start or A down.
bool IsAnyPadSkipPressed();

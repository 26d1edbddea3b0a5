// The game-pad devices "Joy1".."Joy4": 52 controls each, pad k feeding slot k.
//
// This file holds what the device list and the bindings need of a pad: its
// control table and names, its binding rules and its default bindings. Its
// bindings are never saved, so they are always the defaults. Reading the
// controller state into the controls belongs to the pad reader.
#pragma once

#include "Input/IDevice/IDevice.h"

const int PAD_CONTROL_COUNT = 52;
const int PAD_COUNT = 4;

class cPcPad : public cAbstractIDevice {
public:
    explicit cPcPad(int index);
    void SetDefaultMenuBindings() override;
    void SetDefaultGameBindings() override;
    void Poll() override {}
    const char* GetShortName() const override;
    CName GetControlName(int control) const override;
    const char* GetControlShortName(int control) const override;
    void Update(float) override {}
    bool Bind(int control, int set, int slot, int action, bool force) override;

    int GetPadIndex() const { return m_index; }
    void SetPadIndex(int index) { m_index = index; }

private:
    int m_index;
};

// Identifier of a pad control ("But1".."But32", "XRight", …; "Unknow" past 51).
const char* GetPadControlShortName(int control);
cPcPad& GetPadDevice(int index);
void RegisterXInputPads();
void InitPadDevices();

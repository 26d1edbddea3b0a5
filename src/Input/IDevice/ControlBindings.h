// Control bindings: capture of a new binding, the binding text and the queries.
//
// A binding is the (slot, action) pair a control holds for one action set.
// Devices whose bindings are saved own a text-block variable named after the
// device that writes its bindings as "Set.Action.slot = control" lines and
// reads them back, replacing every binding the device lets be changed; a
// line that names no binding is kept and written back unchanged.
// Names and numbers that come from scripts are checked here and answer with
// the codes below; nothing changes on a failure.
#pragma once

#include "Global/Gvar/Gvar.h"
#include "Global/Name.h"

#include <cstdio>
#include <string>
#include <vector>

class cAbstractIDevice;

// The text-block variable of a device ("User Control definition", flags 3,
// type code 5). The configuration file writes its begin line
// "\n\n%-30s = <begin> # %s\n" and then hands over to WriteFile.
class cFuncGvarDevices : public cGvar {
public:
    static const int kFlags = GV_READONLY | GV_PRG_CFG;

    // The device's short name must be a text that lives as long as the variable.
    explicit cFuncGvarDevices(cAbstractIDevice* device);
    ~cFuncGvarDevices() override;

    cAbstractIDevice* GetDevice() const { return m_device; }

    // Writes the block (entries and end line) into buffer, cut to size - 1
    // characters; returns the length of the whole block (>= size: cut).
    virtual int WriteText(char* buffer, int size) const;
    virtual bool WriteFile(FILE* file) const;
    // Reads entries up to and including the end line; *text is moved past
    // what was read. False when the end line was not found.
    virtual bool ReadText(const char** text);
    virtual bool ReadFile(FILE* file);

    // The block as one text (what WriteText produces).
    CName FormatBlock() const;

private:
    void BeginRead();
    // Handles one line; true when it was the block's end line.
    bool ReadLine(const char* line);

    cAbstractIDevice* m_device;
    // Lines of the last block read that name no binding of this device,
    // written back as they were read so a damaged line loses nothing.
    std::vector<std::string> m_kept;
};

// Capture ("listen to define").
int BeginListenToDefine(int slot, const char* setName, const char* actionName, const char* functionText);
void CancelListenToDefine();
bool GetListenToDefineTarget(int* slot, int* set, int* action);

int AssignControlBinding(const char* deviceName, const char* controlName, int slot, const char* setName,
                         const char* actionName);
// code 0 with actionName set ("" when unbound); 1 no device, 2 no control, 3 no set.
int GetControlBinding(const char* deviceName, const char* controlName, const char* setName, CName* actionName);
bool GetControlState(const char* deviceName, int control, float* current, float* previous);
CName GetActionControlName(int slot, const char* setName, const char* actionName, const char* deviceName,
                           bool excludeReserved, bool useShortName);
CName GetBoundControlName(int slot, int set, int action, const char* deviceName, bool excludeReserved,
                          bool useShortName);
int ListBoundControls(int slot, int set, int action, char* buffer, int size, bool excludeReserved, bool useShortName);
int ClearBoundControls(int slot, int set, int action, bool excludeReserved, const char* deviceName);
void ResetAllBindings();
// 2 no set; 3 no action; 1 slot not 0..3 (checked last); 0 set.
int BindActionScriptFunction(int slot, const char* setName, const char* actionName, const char* functionText);

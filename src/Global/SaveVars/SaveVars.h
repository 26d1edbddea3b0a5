// Save variables and the save block.
//
// Progress lives in save variables (cSaveVar: named texts that scripts make
// and change, with a letter telling how each was last set) and in the
// configuration variables flagged GV_CONSOLE. Both are written into one
// in-memory block of 294,916 bytes: 0x40000 bytes of save variables under
// the tag "Oath of Cinders savegame", 0x8000 bytes of console variables and
// a u32 checksum. Soft operations move values in and out of the block; hard
// ones hand the whole block to the save thread and the cloud store. A block
// is checked (tag, version, records, checksum) before anything in memory is
// replaced by it; a part that does not fit is refused, never cut.
#pragma once

#include "Global/Name.h"
#include "Global/Script/BaseScriptType.h"

#include <cstdint>

class cAbstractFile;
class cGvar;
class cSGvar;
class cIGvar;
class cFGvar;

enum {
    SAVE_BLOCK_SIZE = 294916,
    SAVE_VARS_SIZE = 0x40000,
    SAVE_CONFIG_OFFSET = 0x40000,
    SAVE_CONFIG_SIZE = 0x8000,
    SAVE_CHECKSUM_OFFSET = 0x48000,
    SAVE_NAME_SIZE = 512,
    SAVE_VALUE_SIZE = 5120,
};

extern const char kSaveTag[]; // "Oath of Cinders savegame"

extern cFGvar SaveGameVersion; // named "SaveGameVersion " (with its blank)
extern cSGvar SaveGameFile;
extern cSGvar LastSaveGameName;
extern cIGvar SaveSlotUsed;
extern cFGvar TimePlaying;
extern cFGvar FullTimePlaying;

class cSaveVar : public cBaseScriptType {
public:
    cSaveVar(const char* name, const char* value);
    ~cSaveVar() override;

    const char* GetTypeName() const override { return "SaveVar"; }
    const char* GetDescription() const override { return "SaveVar"; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector4(const char* name, double* x, double* y, double* z, double* w, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;

    const char* GetName() const { return m_name.c_str(); }
    const char* GetValue() const { return m_value.c_str(); }
    char GetLetter() const { return m_letter; }
    cSaveVar* GetNext() const { return m_next; }
    void Set(const char* value, char letter);
    // Renames the variable and keeps the index in step.
    void Rename(const char* name);

private:
    friend void DeleteSaveVars(const char* text, bool prefix);
    CName m_name;
    CName m_value;
    char m_letter;
    cSaveVar* m_next;
};

bool CreateSaveVar(const char* name, const char* value, char letter);
bool SetSaveVar(const char* name, const char* value, char letter);
const char* GetSaveVarValue(const char* name);
cSaveVar* FindSaveVar(const char* name);
cSaveVar* GetFirstSaveVar();
int GetSaveVarCount();
int IncSaveVar(const char* name, int amount);
void DeleteSaveVars(const char* text, bool prefix);

// The save-variable part on any file; false when a write failed (the file
// is then incomplete and must not be used).
bool WriteSaveVars(cAbstractFile* file, const char* date);
// Checks the whole part first; only a sound one replaces the save variables.
bool ReadSaveVars(cAbstractFile* file);
bool SaveSaveVarsFile(const char* path, const char* date);
bool LoadSaveVarsFile(const char* path);

uint32_t SaveChecksum(const uint8_t* block);
void EnsureSaveData();
void FreeSaveData();
// The block (null before EnsureSaveData).
uint8_t* GetSaveData();
// Each false when it refused (hard save pending, part too big).
bool SoftSaveAutoSave();
bool SoftSaveConfig();
bool SoftLoadConfig();
bool LoadSaveVarsFromBlock();
bool SoftCompareConfig();
void ResetGVarsToDefault();

// True when block's checksum and configuration header hold, so a hard load
// would take it.
bool SaveBlockWouldLoad(const uint8_t* block);
// Refused (HARD_SAVE_NOT_STARTED and a log line) when the block would not load.
int RequestHardSave(bool background);
int LoadSaveBlock();
bool IsSaveBusy();
bool CompleteHardSave();
bool IsHardSavePending();
const char* GetSaveFolder();
// The profile's own file name in that folder ("Duskmire.profile").
const char* SaveProfileFileName();
void InitSaveSystem();
void ShutdownSaveSystem();

// What the save code needs from the application: its clock in seconds and
// one turn of the wait (render a frame, apply pending pictures). Without
// them a monotonic clock and a short sleep are used.
void SetSaveClock(double (*now)());
void SetSaveWaitTurn(void (*turn)());
// Called with the variable AfteHardSaveGame and the job's result when a
// background hard save has finished (installed by the script interface).
void SetHardSaveDoneHook(void (*hook)(cGvar* function, int result));

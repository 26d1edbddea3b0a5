// The save block in memory: its configuration part, the soft saves and
// loads, and the hard ones through the save thread. While a hard save is
// pending (until the save thread has finished with the block) nothing may
// write the block. Each part is written into a scratch copy first and only
// copied over the block when it fit whole.
#include "Global/SaveVars/SaveVars.h"
#include "Global/SaveVars/SaveVarsInternal.h"

#include "FileSys/AbstractFile/FileMem.h"
#include "FileSys/FilePak/FilePack.h"
#include "Global/Gvar/Gvar.h"
#include "Global/HashTable3.h"
#include "Global/Malloc2/Malloc2.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/savecipher/SaveDataThread.h"
#include "platform/steam/SteamServices.h"
#include "platform/userfs/UserFolders.h"

#include <chrono>
#include <cstring>
#include <string>
#include <strings.h>
#include <thread>
#include <vector>

namespace {

// Null until EnsureSaveData allocates it. The save variables start at offset 0, the configuration
// part at SAVE_CONFIG_OFFSET, and the four checksum bytes at SAVE_CHECKSUM_OFFSET cover every byte
// before them.
uint8_t* g_block = nullptr;
cGvar* g_afterSave = nullptr;
// True only for background hard saves; a foreground one waits inside RequestHardSave instead.
// CompleteHardSave or FreeSaveData clears it.
bool g_hardSavePending = false;
// Whether the last save request was accepted. A background save can be pending without a job, and
// then CompleteHardSave must not ask the save thread for a result.
bool g_jobStarted = false;
int g_hardSaveResult = 0;
// The Now() time up to which IsSaveBusy reports busy; a negative value means no deadline.
double g_busyUntil = -1.0;
// Keeps the text that GetSaveFolder returns a pointer to.
std::string g_profilePath;
double (*g_clock)() = nullptr;
void (*g_waitTurn)() = nullptr;
void (*g_doneHook)(cGvar*, int) = nullptr;

double Now() {
    if (g_clock)
        return g_clock();
    // Time counts from the first call, so it starts near 0 and cannot be mistaken for the negative
    // mark in g_busyUntil.
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void WaitTurn() {
    if (g_waitTurn)
        g_waitTurn();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Waits while the save thread works, and at least 400 ms.
int WaitForJob() {
    double start = Now();
    // One turn is taken before the first test, and both conditions must end: a job done after 50
    // ms is still held until 400 ms have passed. A clock given to SetSaveClock has to advance
    // during the turns, or this loop never ends.
    do {
        WaitTurn();
    } while (IsSaveDataBusy() || Now() - start < 0.4);
    return GetSaveDataResult();
}

bool PackHasFile(const char* name) {
    cFilePack pack;
    return pack.Exist(name) != 0;
}

// Each record is a name followed by a value whose form depends on the variable's type. The type
// itself is not stored: readers take it from the variable they find under that name, so giving a
// variable another type changes how existing saves are parsed.
bool WriteConfigPart(cAbstractFile* file) {
    bool ok = WriteSaveHeader(file);
    for (cGvar* var = GetFirstGvar(); ok && var; var = var->GetNext()) {
        if (!(var->GetFlags() & GV_CONSOLE))
            continue;
        ok = WriteSaveText(file, var->GetName());
        switch (var->GetType()) {
        case GVAR_TYPE_STRING:
            ok = ok && WriteSaveText(file, static_cast<cSGvar*>(var)->GetValue());
            break;
        case GVAR_TYPE_INT:
            ok = ok && file->WriteInt32(static_cast<cIGvar*>(var)->GetValue()) == 4;
            break;
        case GVAR_TYPE_FLOAT:
            ok = ok && file->WriteFloat(static_cast<cFGvar*>(var)->GetValue()) == 4;
            break;
        case GVAR_TYPE_BOOL:
            ok = ok && WriteSaveText(file, static_cast<cBGvar*>(var)->GetValue() ? "true" : "false");
            break;
        default:
            break;
        }
    }
    // An empty name ends the records. Both readers stop at the first of these two empty texts.
    return ok && WriteSaveText(file, "") && WriteSaveText(file, "");
}

// One value of the configuration part, read but not yet applied.
struct StagedGvar {
    cGvar* var;
    std::string text;
    int32_t integer;
    float number;
};

// Reads the configuration part; false when it is not ours or is damaged.
// A name that no variable of this build bears ends the part: its value has
// no known size.
bool ReadConfigPart(const uint8_t* block, std::vector<StagedGvar>* staged) {
    cFileMem file(const_cast<uint8_t*>(block + SAVE_CONFIG_OFFSET), SAVE_CONFIG_SIZE, 0);
    file.Open("savedata", FILE_MODE_READ);
    if (!ReadSaveHeader(&file, "the configuration part"))
        return false;
    char name[SAVE_NAME_SIZE];
    char value[SAVE_VALUE_SIZE];
    for (;;) {
        if (file.ReadString(name, sizeof(name)) < 0) {
            DebugPrintf("ERROR : the configuration part is damaged\n");
            return false;
        }
        if (!name[0])
            return true;
        cGvar* var = FindGvar(name);
        if (!var) {
            DebugPrintf("Error in SoftLoadConfig()\n Invalid global variable name : '%s'\n", name);
            // The values staged before the unknown name still count, so the caller applies them.
            return true;
        }
        StagedGvar s{var, std::string(), 0, 0.0f};
        bool ok = true;
        switch (var->GetType()) {
        case GVAR_TYPE_STRING:
        case GVAR_TYPE_BOOL:
            ok = file.ReadString(value, sizeof(value)) >= 0;
            s.text = value;
            break;
        case GVAR_TYPE_INT:
            ok = file.ReadInt32(&s.integer) == 4;
            break;
        case GVAR_TYPE_FLOAT:
            ok = file.ReadFloat(&s.number) == 4;
            break;
        default:
            break;
        }
        if (!ok) {
            DebugPrintf("ERROR : the configuration part is damaged at '%s'\n", name);
            return false;
        }
        staged->push_back(s);
    }
}

// Reads the level name that the configuration part has just restored, so it must run after
// ApplyStaged. A value starting with "DLC_1" in any case, whose map the pack lacks, is replaced by
// a level outside that content; other values stay.
void DownloadableContentFallback() {
    cGvar* var = FindGvar("gvLastLevelPlayed");
    if (!var || var->GetType() != GVAR_TYPE_STRING)
        return;
    cSGvar* level = static_cast<cSGvar*>(var);
    const char* value = level->GetValue();
    if ((strncasecmp(value, "DLC_1", 5) == 0 && !PackHasFile("levels/dlc_1_1_castle_hall/map/map3d.sm3")) ||
        (strncasecmp(value, "DLC_2", 5) == 0 && !PackHasFile("levels/dlc_2_1_otherworld/map/map3d.sm3")))
        level->SetValue("12._Necromancer_Abyss_3");
}

// Writes one part into a scratch copy; copies it over the block only whole.
template <class Fn> bool WritePart(uint32_t offset, uint32_t size, const char* what, Fn write) {
    // Callers make sure that g_block exists before they come here. The scratch copy is as large as
    // the part, so a writer that runs out of room fails here and not in the block.
    cFileMem file(MEM_ALLOC(size, MEMORY_TYPE_Temporary), int(size), 1);
    if (!file.GetBuffer() || file.Open("savedata", FILE_MODE_WRITE | FILE_MODE_NEW) != 1)
        return false;
    if (!write(&file)) {
        DebugPrintf("ERROR : %s does not fit its %u bytes; the save block is unchanged\n", what, unsigned(size));
        return false;
    }
    // Only GetSize() bytes are copied; anything in the part beyond them keeps its earlier content.
    // Readers are not misled, since they stop at the empty name or after the stored record count.
    memcpy(g_block + offset, file.GetBuffer(), size_t(file.GetSize()));
    return true;
}

// Runs only after the whole part was read, so damage in a late record leaves even the first
// variable as it was.
void ApplyStaged(const std::vector<StagedGvar>& staged) {
    for (const StagedGvar& s : staged) {
        switch (s.var->GetType()) {
        case GVAR_TYPE_STRING:
            static_cast<cSGvar*>(s.var)->SetValue(s.text.c_str());
            break;
        case GVAR_TYPE_BOOL:
            // Any text other than "true", in whatever case, sets the variable to false.
            static_cast<cBGvar*>(s.var)->SetValue(strcasecmp(s.text.c_str(), "true") == 0);
            break;
        case GVAR_TYPE_INT:
            static_cast<cIGvar*>(s.var)->SetValue(s.integer);
            break;
        case GVAR_TYPE_FLOAT:
            static_cast<cFGvar*>(s.var)->SetValue(s.number);
            break;
        default:
            break;
        }
    }
}

} // namespace

// Mixing in the position makes the sum depend on order: bytes 1, 2 at offsets 0 and 1 give 1 + 3 =
// 4, while 2, 1 give 2 + 0 = 2. The loop stops before the stored checksum, so writing the sum into
// the block does not alter it.
uint32_t SaveChecksum(const uint8_t* block) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < SAVE_CHECKSUM_OFFSET; ++i)
        sum += uint32_t(block[i] ^ (i & 0xFF));
    return sum;
}

// Does nothing once the block exists, so every entry point can call it. The allocation may fail,
// which is why callers test g_block again afterwards.
void EnsureSaveData() {
    if (g_block)
        return;
    g_block = static_cast<uint8_t*>(MEM_ALLOC_ZERO(SAVE_BLOCK_SIZE, MEMORY_TYPE_Unknown));
    CreateSaveVarIndex();
    // A script-function variable exists once the script interface offers the kind.
    if (!g_afterSave)
        g_afterSave = CreateGvar("AfteHardSaveGame", "FUNC", "The parameter is the error code.", 0);
}

// Drops the block and the name index but not the save variables, which stay in their list; the
// next EnsureSaveData indexes them again. g_afterSave is kept too, so it is not created twice.
void FreeSaveData() {
    WaitSaveData(); // the save thread may still read the block
    MemFree(g_block);
    g_block = nullptr;
    g_hardSavePending = false;
    DestroySaveVarIndex();
}

uint8_t* GetSaveData() {
    return g_block;
}

bool SoftSaveAutoSave() {
    if (g_hardSavePending) {
        DebugPrintf("SoftSaveAutoSave Fatal Error: HardSavePending\n");
        return false;
    }
    EnsureSaveData();
    if (!g_block || !WritePart(0, SAVE_VARS_SIZE, "the save-variable part",
                               [](cAbstractFile* f) { return WriteSaveVars(f, "AutoSave"); }))
        return false;
    // Bit 0 records that the block holds save variables, and LoadSaveVarsFromBlock tests it. It
    // must be set before SoftSaveConfig, because SaveSlotUsed is stored in the configuration part
    // and the checksum is taken there, over both parts.
    SaveSlotUsed.SetValue(SaveSlotUsed.GetValue() | 1);
    return SoftSaveConfig();
}

bool SoftSaveConfig() {
    if (g_hardSavePending) {
        DebugPrintf("SoftSaveConfig Fatal Error: HardSavePending\n");
        return false;
    }
    EnsureSaveData();
    if (!g_block)
        return false;
    // Moves the session's time into the stored total before writing: 100 in total and 20 in the
    // session are saved as 120, and the session restarts at 0. TimePlaying is not part of the
    // configuration, so time left there would not be saved.
    float before = FullTimePlaying.GetValue(), session = TimePlaying.GetValue();
    FullTimePlaying.SetValue(before + session);
    TimePlaying.SetValue(0.0f);
    if (!WritePart(SAVE_CONFIG_OFFSET, SAVE_CONFIG_SIZE, "the configuration part", WriteConfigPart)) {
        // Nothing was saved: the session's time is not moved either.
        FullTimePlaying.SetValue(before);
        TimePlaying.SetValue(session);
        return false;
    }
    // Taken last, over the finished block. If a part failed to be written, this is not reached and
    // the old checksum stays; after a changed variable part it then normally no longer matches,
    // and RequestHardSave refuses the block.
    uint32_t sum = SaveChecksum(g_block);
    memcpy(g_block + SAVE_CHECKSUM_OFFSET, &sum, 4);
    return true;
}

bool SoftLoadConfig() {
    if (!g_block)
        return false;
    std::vector<StagedGvar> staged;
    if (!ReadConfigPart(g_block, &staged))
        return false;
    ApplyStaged(staged);
    DownloadableContentFallback();
    ResyncAchievements();
    return true;
}

bool LoadSaveVarsFromBlock() {
    // The configuration is loaded first because it restores SaveSlotUsed, whose bit 0 is tested
    // next. A block saved with SoftSaveConfig alone may have the bit clear, and then its variable
    // part is not read.
    if (!SoftLoadConfig() || !(SaveSlotUsed.GetValue() & 1) || !g_block)
        return false;
    cFileMem file(g_block, SAVE_VARS_SIZE, 0);
    file.Open("loadeddata", FILE_MODE_READ);
    return ReadSaveVars(&file);
}

// Compares the stored configuration with the variables in memory and changes neither. False means
// a difference as well as a missing block, a damaged part or an unknown name.
bool SoftCompareConfig() {
    if (!g_block)
        return false;
    cFileMem file(g_block + SAVE_CONFIG_OFFSET, SAVE_CONFIG_SIZE, 0);
    file.Open("savedata", FILE_MODE_READ);
    if (!ReadSaveHeader(&file, "the configuration part"))
        return false;
    // A difference only clears this flag and the loop goes on, so that every differing variable is
    // logged.
    bool same = true;
    char name[SAVE_NAME_SIZE];
    char value[SAVE_VALUE_SIZE];
    for (;;) {
        if (file.ReadString(name, sizeof(name)) < 0)
            return false;
        if (!name[0])
            return same;
        cGvar* var = FindGvar(name);
        if (!var) {
            DebugPrintf("Error in SoftCompareConfig()\n Invalid global variable name : '%s'\n", name);
            return false;
        }
        switch (var->GetType()) {
        case GVAR_TYPE_STRING:
        case GVAR_TYPE_BOOL: {
            if (file.ReadString(value, sizeof(value)) < 0)
                return false;
            const char* current = var->GetType() == GVAR_TYPE_STRING
                                      ? static_cast<cSGvar*>(var)->GetValue()
                                      : (static_cast<cBGvar*>(var)->GetValue() ? "true" : "false");
            // Booleans are compared by meaning: a stored "TRUE" equals true, though the texts
            // differ. Strings must match exactly.
            bool equal = var->GetType() == GVAR_TYPE_STRING
                             ? strcmp(current, value) == 0
                             : (strcasecmp(value, "true") == 0) == static_cast<cBGvar*>(var)->GetValue();
            if (!equal) {
                DebugPrintf("%s String '%s' <> '%s'\n", name, value, current);
                same = false;
            }
            break;
        }
        case GVAR_TYPE_INT: {
            int32_t v = 0;
            if (file.ReadInt32(&v) != 4)
                return false;
            if (v != static_cast<cIGvar*>(var)->GetValue()) {
                DebugPrintf("%s Int %d <> %d\n", name, int(v), static_cast<cIGvar*>(var)->GetValue());
                same = false;
            }
            break;
        }
        case GVAR_TYPE_FLOAT: {
            float v = 0;
            if (file.ReadFloat(&v) != 4)
                return false;
            if (v != static_cast<cFGvar*>(var)->GetValue()) {
                DebugPrintf("%s Float %.2f <> %.2f\n", name, double(v), double(static_cast<cFGvar*>(var)->GetValue()));
                same = false;
            }
            break;
        }
        default:
            break;
        }
    }
}

void ResetGVarsToDefault() {
    for (cGvar* var = GetFirstGvar(); var; var = var->GetNext()) {
        int flags = var->GetFlags();
        // Covers the same GV_CONSOLE variables that the configuration part stores, less the
        // read-only ones and those with bit 0x40.
        if (!(flags & GV_CONSOLE) || (flags & 0x40) || (flags & GV_READONLY))
            continue;
        switch (var->GetType()) {
        case GVAR_TYPE_STRING: {
            cSGvar* s = static_cast<cSGvar*>(var);
            // The default is copied first, so SetValue never gets a pointer into the variable it
            // is changing.
            std::string def = s->GetDefault();
            s->SetValue(def.c_str());
            break;
        }
        case GVAR_TYPE_INT:
            static_cast<cIGvar*>(var)->SetValue(static_cast<cIGvar*>(var)->GetDefault());
            break;
        case GVAR_TYPE_FLOAT:
            static_cast<cFGvar*>(var)->SetValue(static_cast<cFGvar*>(var)->GetDefault());
            break;
        case GVAR_TYPE_BOOL:
            static_cast<cBGvar*>(var)->SetValue(static_cast<cBGvar*>(var)->GetDefault());
            break;
        default:
            break;
        }
    }
}

const char* SaveProfileFileName() {
    return "Duskmire.profile";
}

// Returns the full path of the profile, folder and file name together. The pointer is into
// g_profilePath and holds only until the next call.
const char* GetSaveFolder() {
    std::string folder = GetGameUserFolder(GetUserDataDir(), !IsCloudAvailable());
    if (folder.empty())
        folder = GetUserDataDir();
    g_profilePath = folder + "/" + SaveProfileFileName();
    // Only an empty SaveGameFile is filled in; a path set earlier stays, and that is the one the
    // save and load requests use.
    if (!SaveGameFile.GetValue()[0])
        SaveGameFile.SetValue(g_profilePath.c_str());
    return g_profilePath.c_str();
}

// Tests the checksum and the configuration header, not the single records. A freshly zeroed block
// fails, since it has no tag.
bool SaveBlockWouldLoad(const uint8_t* block) {
    if (!block)
        return false;
    uint32_t stored;
    memcpy(&stored, block + SAVE_CHECKSUM_OFFSET, 4);
    if (stored != SaveChecksum(block))
        return false;
    cFileMem file(const_cast<uint8_t*>(block) + SAVE_CONFIG_OFFSET, SAVE_CONFIG_SIZE, 0);
    file.Open("savedata", FILE_MODE_READ);
    return ReadSaveHeader(&file, "the configuration part");
}

int RequestHardSave(bool background) {
    EnsureSaveData();
    if (!g_block)
        return HARD_SAVE_NOT_STARTED;
    // The stored save is only ever replaced by a block that loads again: one
    // that no soft save filled (or whose soft save failed) would destroy it.
    if (!SaveBlockWouldLoad(g_block)) {
        DebugPrintf(
            "ERROR : hard save refused: the save block was not filled by a soft save; the stored save is kept\n");
        g_hardSaveResult = HARD_SAVE_NOT_STARTED;
        return HARD_SAVE_NOT_STARTED;
    }
    // Set before the request, so soft saves are already refused when the save thread starts to
    // read the block.
    g_hardSavePending = background;
    g_hardSaveResult = 0;
    // Keeps IsSaveBusy true for three seconds, even when the job ends sooner.
    if (background)
        g_busyUntil = Now() + 3.0;
    GetSaveFolder();
    g_jobStarted = RequestCloudSave(g_block, SAVE_BLOCK_SIZE, SaveGameFile.GetValue());
    // In the background case the pending flag stays set here; the next CompleteHardSave clears it
    // and passes HARD_SAVE_NOT_STARTED to the hook.
    if (!g_jobStarted) {
        g_hardSaveResult = HARD_SAVE_NOT_STARTED;
        return HARD_SAVE_NOT_STARTED;
    }
    if (background)
        return HARD_SAVE_OK;
    g_hardSaveResult = WaitForJob();
    return g_hardSaveResult;
}

int LoadSaveBlock() {
    EnsureSaveData();
    SetAchievementClearPending();
    if (!g_block)
        return HARD_SAVE_NOT_STARTED;
    // The file is loaded into a separate buffer, so a failed or damaged load leaves the current
    // block untouched.
    uint8_t* loaded = static_cast<uint8_t*>(MEM_ALLOC_ZERO(SAVE_BLOCK_SIZE, MEMORY_TYPE_Temporary));
    if (!loaded)
        return HARD_SAVE_NOT_STARTED;
    GetSaveFolder();
    if (!RequestCloudLoad(loaded, SAVE_BLOCK_SIZE, SaveGameFile.GetValue())) {
        MemFree(loaded);
        return HARD_SAVE_NOT_STARTED;
    }
    int result = WaitForJob();
    if (result == HARD_SAVE_OK) {
        uint32_t stored;
        memcpy(&stored, loaded + SAVE_CHECKSUM_OFFSET, 4);
        uint32_t sum = SaveChecksum(loaded);
        DebugPrintf("SaveData Checksum: (loaded checksum: %08X) (data cheksum: %08X)\n", stored, sum);
        if (stored != sum) {
            DebugPrintf("SaveData Checksum differs! (loaded checksum: %08X) (data cheksum: %08X)\n", stored, sum);
            result = HARD_SAVE_FILE_CORRUPT;
        } else {
            // Only the block is replaced here. The variables keep their values until
            // SoftLoadConfig or LoadSaveVarsFromBlock reads them out of it.
            memcpy(g_block, loaded, SAVE_BLOCK_SIZE);
        }
    }
    MemFree(loaded);
    return result;
}

bool IsSaveBusy() {
    if (g_hardSavePending)
        return true;
    if (g_busyUntil >= 0) {
        // An expired deadline is cleared on the spot, so later calls skip the clock.
        if (Now() > g_busyUntil)
            g_busyUntil = -1.0;
        else
            return true;
    }
    return false;
}

bool IsHardSavePending() {
    return g_hardSavePending;
}

// Meant to be called repeatedly: true while a background save is running and on the call that
// finishes it, false when none is pending. The hook therefore runs once for each pending save.
bool CompleteHardSave() {
    if (!g_hardSavePending)
        return false;
    // The save thread may still be enciphering the block: keep it guarded.
    if (g_jobStarted && IsSaveDataBusy())
        return true;
    // Cleared before the hook runs, so the hook may itself start a soft save.
    g_hardSavePending = false;
    g_hardSaveResult = g_jobStarted ? GetSaveDataResult() : HARD_SAVE_NOT_STARTED;
    if (g_hardSaveResult != HARD_SAVE_OK)
        DebugPrintf("WARNING : background save failed (%d)\n", g_hardSaveResult);
    if (g_doneHook)
        g_doneHook(g_afterSave, g_hardSaveResult);
    return true;
}

void InitSaveSystem() {}

void ShutdownSaveSystem() {}

// Null brings back the steady clock. Changing clocks while g_busyUntil holds a time would compare
// times with different starting points.
void SetSaveClock(double (*now)()) {
    g_clock = now;
}

void SetSaveWaitTurn(void (*turn)()) {
    g_waitTurn = turn;
}

void SetHardSaveDoneHook(void (*hook)(cGvar* function, int result)) {
    g_doneHook = hook;
}

// Save variables, their index and their part of the save block. A part is
// read whole into a staging list and checked (tag, version, every record,
// no duplicate names) before the variables in memory are replaced, so a
// damaged part changes nothing.
#include "Global/SaveVars/SaveVars.h"
#include "Global/SaveVars/SaveVarsInternal.h"

#include "FileSys/AbstractFile/AbstractFile.h"
#include "FileSys/AbstractFile/FileMem.h"
#include "Global/Gvar/Gvar.h"
#include "Global/HashTable3.h"
#include "Global/Malloc2/Malloc2.h"
#include "Global/TextHelpers.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/userfs/UserFolders.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unordered_set>
#include <vector>

// Compared exactly on reading, so changing a single character makes every existing save
// unreadable.
const char kSaveTag[] = "Oath of Cinders savegame";

// This live value is written into both parts and must match exactly on reading; changing it makes
// earlier saves refused.
cFGvar SaveGameVersion("SaveGameVersion ", 0.11f, 0, "Version of the game.");
cSGvar SaveGameFile("SaveGameFile", "", 0, "Last saved game file.");
cSGvar LastSaveGameName("LastSaveGameName", "", 0, "Last SaveGame Name");
// GV_CONSOLE is what puts a variable into the configuration part. Here it carries the bit that
// says whether the block holds save variables.
cIGvar SaveSlotUsed("SaveSlotUsed", 0, GV_CONSOLE, "Array of bits of slots");
cFGvar TimePlaying("TimePlaying", 0.0f, 0, "Time spent playing in this session\n");
cFGvar FullTimePlaying("FullTimePlaying", 0.0f, GV_CONSOLE, "Time spent playing in later sessions\n");

// Read by scripts and the console only.
cIGvar SaveGameSlot("SaveGameSlot", 0, 0, "Last SaveGame Name");
cIGvar SaveGameActive("SaveGameActive", 0, 0, "Save game system is active");
cSGvar VisitedLevels("VisitedLevels", "", GV_CONSOLE, "List of visited levels");
cSGvar UnblockedPictures("UnblockedPictures", "", GV_CONSOLE, "List of unbloqued pictures.");
cIGvar GhostBulletKills("GhostBulletKills", 0, GV_CONSOLE, "Number of enemies killed using ghost bullet");
cIGvar BlowUpEnemies("BlowUpEnemies", 0, GV_CONSOLE, "Number of blowed up enemies");
cIGvar BlowUpHeads("BlowUpHeads", 0, GV_CONSOLE, "Number of blowed up heads");
cIGvar MeleeKills("MeleeKills", 0, GV_CONSOLE, "Number of enemies killed using melee attacks");

namespace {

// Head of the list, newest variable first. It is the full set of variables; g_index only speeds up
// the search by name and can be rebuilt from it at any time.
cSaveVar* g_first = nullptr;
int g_count = 0;
CHashTable3* g_index = nullptr;

struct StagedVar {
    char letter;
    std::string name;
    std::string value;
};

void IndexInsert(cSaveVar* var) {
    if (g_index)
        g_index->Insert(var->GetName(), g_index->Hash(var->GetName()), var);
}

// The table cannot remove one name, so it is rebuilt (deletions are rare).
void RebuildIndex() {
    if (!g_index)
        return;
    g_index->Clear();
    // Oldest first, so the newest of equal names is found first.
    std::vector<cSaveVar*> all;
    for (cSaveVar* v = g_first; v; v = v->GetNext())
        all.push_back(v);
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        IndexInsert(*it);
}

void LocalDateText(char* buffer, size_t size) {
    time_t now = time(nullptr);
    struct tm local;
    char text[64];
    // asctime_r ends its text with a newline, which is cut off below. If either call fails, the
    // date is empty.
    if (localtime_r(&now, &local) && asctime_r(&local, text)) {
        size_t n = strlen(text);
        if (n && text[n - 1] == '\n')
            text[n - 1] = '\0';
        StrCopyN(buffer, text, size);
    } else {
        StrCopyN(buffer, "", size);
    }
}

} // namespace

// Reads the tag and the version; false (logged) unless both are ours.
bool ReadSaveHeader(cAbstractFile* file, const char* what) {
    char tag[SAVE_NAME_SIZE];
    float version = 0;
    if (file->ReadString(tag, sizeof(tag)) < 0 || strcmp(tag, kSaveTag) != 0) {
        DebugPrintf("ERROR : %s has no save tag\n", what);
        return false;
    }
    // Exact comparison of floats works here because the same bits were written from
    // SaveGameVersion. The header has to be read first, as it leaves the file at the first byte
    // behind the version.
    if (file->ReadFloat(&version) != 4 || version != SaveGameVersion.GetValue()) {
        DebugPrintf("ERROR : %s has version %f, not %f\n", what, double(version), double(SaveGameVersion.GetValue()));
        return false;
    }
    return true;
}

// WriteString returns the bytes written, four more than the text's length: the 24-character tag
// must give 28. A smaller result means the part is full.
bool WriteSaveHeader(cAbstractFile* file) {
    return file->WriteString(kSaveTag) == int(4 + strlen(kSaveTag)) &&
           file->WriteFloat(SaveGameVersion.GetValue()) == 4;
}

// The same test serves each text: "true" must give 8 and an empty text 4.
bool WriteSaveText(cAbstractFile* file, const char* text) {
    return file->WriteString(text) == int(4 + strlen(text));
}

// ---- cSaveVar ----

cSaveVar::cSaveVar(const char* name, const char* value)
    : m_name(name ? name : ""), m_value(value ? value : ""), m_letter('S'), m_next(g_first) {
    // The new variable goes to the head of the list but not into the index; CreateSaveVar adds it
    // there.
    g_first = this;
    ++g_count;
}

// Only the count is kept here. Whoever deletes a variable must first unlink it from the list and
// afterwards rebuild the index, as DeleteSaveVars does.
cSaveVar::~cSaveVar() {
    --g_count;
}

// The letter tells which kind of access may read the value back: 'S' string, 'N' number, 'B'
// boolean, 'V' vector. The value itself is held as text for all four.
void cSaveVar::Set(const char* value, char letter) {
    m_value = value ? value : "";
    m_letter = letter;
}

void cSaveVar::Rename(const char* name) {
    m_name = name ? name : "";
    // The index still files the variable under its old name, so it has to be rebuilt.
    RebuildIndex();
}

bool cSaveVar::AccessString(const char* name, const char** value, bool set) {
    if (strcmp(name, "Value") == 0) {
        if (set) {
            Set(*value, 'S');
            return true;
        }
        // A value of another kind is not given out as a string; the request falls through to the
        // base class.
        if (m_letter == 'S') {
            *value = m_value.c_str();
            return true;
        }
    } else if (strcmp(name, "Name") == 0) {
        if (!set) {
            *value = m_name.c_str();
            return true;
        }
        cSaveVar* other = FindSaveVar(*value);
        // Two variables may not share a name, since ReadSaveVars rejects a save with duplicates.
        // The request still counts as handled, so only the log tells that the name was kept.
        if (other && other != this) {
            DebugPrintf("WARNING : save variable '%s' exists, '%s' keeps its name\n", *value, m_name.c_str());
            return true;
        }
        Rename(*value);
        return true;
    }
    return cBaseScriptType::AccessString(name, value, set);
}

bool cSaveVar::AccessInt(const char* name, int* value, bool set) {
    if (strcmp(name, "Value") == 0) {
        if (set) {
            char text[32];
            FormatString(text, sizeof(text), "%d", *value);
            Set(text, 'N');
            return true;
        }
        // Integers and floats share the letter 'N', so either can be read as the other: 3.7 set as
        // a float is stored as "3.700000" and read here as 3.
        if (m_letter == 'N') {
            *value = atoi(m_value.c_str());
            return true;
        }
    }
    return cBaseScriptType::AccessInt(name, value, set);
}

bool cSaveVar::AccessFloat(const char* name, double* value, bool set) {
    if (strcmp(name, "Value") == 0) {
        if (set) {
            // Large enough for any double: "%f" can give over 300 digits before the decimal point.
            char text[512];
            FormatString(text, sizeof(text), "%f", *value);
            Set(text, 'N');
            return true;
        }
        if (m_letter == 'N') {
            *value = atof(m_value.c_str());
            return true;
        }
    }
    return cBaseScriptType::AccessFloat(name, value, set);
}

bool cSaveVar::AccessBool(const char* name, bool* value, bool set) {
    if (strcmp(name, "Value") == 0) {
        if (set) {
            Set(*value ? "true" : "false", 'B');
            return true;
        }
        if (m_letter == 'B') {
            *value = strcmp(m_value.c_str(), "true") == 0;
            return true;
        }
    }
    return cBaseScriptType::AccessBool(name, value, set);
}

bool cSaveVar::AccessVector4(const char* name, double* x, double* y, double* z, double* w, bool set) {
    if (strcmp(name, "Value") == 0) {
        if (set) {
            char text[512];
            FormatString(text, sizeof(text), "%f,%f,%f,%f", *x, *y, *z, w ? *w : 0.0);
            Set(text, 'V');
            return true;
        }
        if (m_letter == 'V') {
            // Components missing from the text stay 0: "1,2" reads as 1, 2, 0, 0.
            float v[4] = {0, 0, 0, 0};
            sscanf(m_value.c_str(), "%f,%f,%f,%f", &v[0], &v[1], &v[2], &v[3]);
            *x = v[0];
            *y = v[1];
            *z = v[2];
            // The fourth component is optional: a null w is written as 0 and skipped on reading.
            if (w)
                *w = v[3];
            return true;
        }
    }
    return cBaseScriptType::AccessVector4(name, x, y, z, w, set);
}

bool cSaveVar::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (!set && strcmp(name, "oNext") == 0) {
        *value = m_next;
        return true;
    }
    return cBaseScriptType::AccessObject(name, value, set);
}

// ---- the list and the index ----

bool CreateSaveVar(const char* name, const char* value, char letter) {
    // Comes before the lookup because it creates the index. Without one, FindSaveVar finds nothing
    // and a duplicate name would get through.
    EnsureSaveData();
    if (!name || FindSaveVar(name))
        return false;
    cSaveVar* var = new cSaveVar(name, value);
    IndexInsert(var);
    // The constructor marks each variable 'S'; this gives it the letter that was asked for and
    // keeps the value.
    var->Set(var->GetValue(), letter);
    return true;
}

bool SetSaveVar(const char* name, const char* value, char letter) {
    cSaveVar* var = FindSaveVar(name);
    if (!var)
        return CreateSaveVar(name, value, 'S');
    var->Set(value, letter);
    return true;
}

// Returns null for a null name, for an unknown one, and for any name while no index exists.
cSaveVar* FindSaveVar(const char* name) {
    void* value = nullptr;
    if (!name || !g_index || !g_index->Lookup(name, &value))
        return nullptr;
    return static_cast<cSaveVar*>(value);
}

const char* GetSaveVarValue(const char* name) {
    cSaveVar* var = FindSaveVar(name);
    return var ? var->GetValue() : nullptr;
}

cSaveVar* GetFirstSaveVar() {
    return g_first;
}

int GetSaveVarCount() {
    return g_count;
}

int IncSaveVar(const char* name, int amount) {
    cSaveVar* var = FindSaveVar(name);
    if (!var) {
        // A missing counter starts from "0". Creation fails for a null name, and the result is
        // then 0.
        if (!CreateSaveVar(name, "0", 'S'))
            return 0;
        var = FindSaveVar(name);
    }
    char text[32];
    // Counters stop at the integer limits instead of wrapping to the other sign.
    long long sum = (long long)strtoll(var->GetValue(), nullptr, 10) + amount;
    if (sum > INT_MAX)
        sum = INT_MAX;
    else if (sum < INT_MIN)
        sum = INT_MIN;
    int value = int(sum);
    FormatString(text, sizeof(text), "%d", value);
    // The letter is kept, so a counter created here stays a string to scripts, while one set as a
    // number stays a number. Only the leading integer counts: "3.500000" plus 2 becomes "5".
    var->Set(text, var->GetLetter());
    return value;
}

// With prefix set, "door" removes "door" and "door_2"; without it, only "door". An empty prefix
// matches every name, which ReadSaveVars uses to clear the list.
void DeleteSaveVars(const char* text, bool prefix) {
    if (!text)
        return;
    size_t n = strlen(text);
    bool removed = false;
    // p points at the link that leads to the current variable, so removing the head needs no
    // special case. After a removal p stays, because its link already leads to the next variable.
    for (cSaveVar** p = &g_first; *p;) {
        cSaveVar* v = *p;
        bool match = prefix ? strncmp(v->GetName(), text, n) == 0 : strcmp(v->GetName(), text) == 0;
        if (match) {
            *p = v->m_next;
            delete v;
            removed = true;
        } else {
            p = &v->m_next;
        }
    }
    // Until this rebuild the index still points at deleted variables, so nothing may look up a
    // name during the loop.
    if (removed)
        RebuildIndex();
}

// ---- the save-variable part ----

bool WriteSaveVars(cAbstractFile* file, const char* date) {
    if (!file)
        return false;
    char now[64];
    if (!date) {
        LocalDateText(now, sizeof(now));
        date = now;
    }
    DebugPrintf("Saving %d values:\n", g_count);
    // The order is tag, version, date, count, then for each variable its letter, name and value.
    // ReadSaveVars depends on this order.
    bool ok = WriteSaveHeader(file) && WriteSaveText(file, date) && file->WriteInt32(g_count) == 4;
    for (cSaveVar* v = g_first; ok && v; v = v->GetNext()) {
        char letter = v->GetLetter();
        DebugPrintf("'%s' = '%s'\n", v->GetName(), v->GetValue());
        ok = file->Write(&letter, 1) == 1 && WriteSaveText(file, v->GetName()) && WriteSaveText(file, v->GetValue());
    }
    if (!ok)
        DebugPrintf("ERROR : the save variables do not fit their part of the save\n");
    return ok;
}

bool ReadSaveVars(cAbstractFile* file) {
    if (!file || !ReadSaveHeader(file, "the save"))
        return false;
    char date[SAVE_NAME_SIZE];
    int32_t count = 0;
    if (file->ReadString(date, sizeof(date)) < 0 || file->ReadInt32(&count) != 4 || count < 0) {
        DebugPrintf("ERROR : the save is damaged\n");
        return false;
    }
    DebugPrintf("Loading %d values:\n", int(count));
    // Nothing is reserved from the stored count: a damaged, huge count simply fails at the first
    // record that cannot be read.
    std::vector<StagedVar> staged;
    std::unordered_set<std::string> names;
    char name[SAVE_NAME_SIZE];
    char* value = static_cast<char*>(MEM_ALLOC(SAVE_VALUE_SIZE, MEMORY_TYPE_Temporary));
    bool ok = value != nullptr;
    for (int32_t i = 0; ok && i < count; ++i) {
        char letter = 0;
        ok = file->Read(&letter, 1) == 1 && file->ReadString(name, sizeof(name)) >= 0 &&
             file->ReadString(value, SAVE_VALUE_SIZE) >= 0;
        if (!ok) {
            DebugPrintf("ERROR : the save is damaged at record %d of %d\n", int(i), int(count));
        } else if (!names.insert(name).second) {
            DebugPrintf("ERROR : the save holds '%s' twice\n", name);
            ok = false;
        } else {
            DebugPrintf("'%s' = '%s'\n", name, value);
            staged.push_back(StagedVar{letter, name, value});
        }
    }
    MemFree(value);
    if (!ok)
        return false;

    // From here on the old variables are gone, so every check that can reject the save has to
    // stand above this line.
    DeleteSaveVars("", true);
    LastSaveGameName.SetValue(date);
    // Each new variable goes to the head of the list, so the list ends up in the reverse of the
    // file's order.
    for (const StagedVar& s : staged)
        CreateSaveVar(s.name.c_str(), s.value.c_str(), s.letter);
    // False here means that some variable could not be created; the old ones have already been
    // replaced by then.
    return g_count == count;
}

bool SaveSaveVarsFile(const char* path, const char* date) {
    if (!path || !*path)
        return false;
    // Built in memory first, so a failed write leaves the file at path untouched. The buffer has
    // the size of the block's variable part, so both kinds of save have the same limit.
    cFileMem file(MEM_ALLOC(SAVE_VARS_SIZE, MEMORY_TYPE_Temporary), SAVE_VARS_SIZE, 1);
    if (!file.GetBuffer() || file.Open("savevars", FILE_MODE_WRITE | FILE_MODE_NEW) != 1)
        return false;
    if (!WriteSaveVars(&file, date))
        return false;
    return WriteFileAtomic(path, file.GetBuffer(), size_t(file.GetSize()));
}

bool LoadSaveVarsFile(const char* path) {
    cFile file;
    if (!path || file.Open(path, FILE_MODE_READ) != 1) {
        DebugPrintf("Warning : '%s' not found!\n", path ? path : "");
        return false;
    }
    bool ok = ReadSaveVars(&file);
    file.Close();
    return ok;
}

void CreateSaveVarIndex() {
    if (!g_index) {
        g_index = new CHashTable3(457, true);
        // Picks up variables that were created before the index existed or that outlived an
        // earlier one.
        RebuildIndex();
    }
}

// The variables stay in the list, but they cannot be found by name until CreateSaveVarIndex runs
// again.
void DestroySaveVarIndex() {
    delete g_index;
    g_index = nullptr;
}

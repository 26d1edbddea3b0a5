// Configuration files: writing, parsing and comparing the configuration
// text, and storing it in the cloud and local files. The text is built in
// one bounded buffer and never written past it; a line longer than the line
// buffer is skipped whole, so a cut value never reaches a variable.
#include "Global/ConfigFile.h"

#include "Global/Gvar/Gvar.h"
#include "Global/Malloc2/Malloc2.h"
#include "Global/TextHelpers.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/savecipher/SaveCipher.h"
#include "platform/steam/SteamServices.h"
#include "platform/userfs/UserFolders.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

// Turns the registered variables into "name = value ### description" lines and back again. Saving
// runs WriteGvarText once per file, picking variables by flag, and enciphers the result. Loading
// deciphers each file and hands its text to ParseConfigText, which splits it into lines and passes
// each setting to SetGvarFromText or, when a same pointer is given, to GvarMatchesText. That
// pointer is the mode switch through the whole load path: null sets, non-null compares.
// ConfigFolderPaths must fill g_localPath before the local file is touched, and the lines kept by
// a load are written back by the next save.
cBGvar FirstTimeConfig("FirstTimeConfig", true, 0, "First Time Config");

namespace {

const char kCloudName[] = "Duskmire.cfg";
const char kLocalName[] = "Duskmire.localcfg";
const char kBeginLine[] = "## Begin";
// Bytes the cipher adds to a text: a text of 100 bytes, terminator included, is stored as 116.
const int kCipherExtra = 16;

// Filled by ConfigFolderPaths; empty means no user folder was found, and then the local file is
// neither read nor written.
std::string g_localPath;
// Lines of each file that name no setting (a damaged or foreign line) are
// written back as they were read, so nothing the player set is dropped.
std::vector<std::string> g_keptCloud;
std::vector<std::string> g_keptLocal;
// Null outside ReadKeeping and during a comparison, so a direct call of ParseConfigText keeps no
// lines.
std::vector<std::string>* g_keeping = nullptr; // the list of the file being read
const GvarTextBlockForm* g_textBlockForm = nullptr;
const GvarFloatListForm* g_floatListForm = nullptr;

// The attribute lets the compiler check the arguments from the fourth on against the format in the
// third.
bool Append(char** out, char* end, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Adds formatted text at *out and moves *out to the new terminator. On failure *out stays where it
// was, so the caller still knows where the last complete piece ended.
bool Append(char** out, char* end, const char* format, ...) {
    if (*out >= end)
        return false;
    size_t room = size_t(end - *out);
    va_list args;
    va_start(args, format);
    int n = vsnprintf(*out, room, format, args);
    va_end(args);
    // The terminator needs a byte too: with 10 bytes of room a text of 9 characters fits, while
    // one of 10 gives n == room and is refused.
    if (n < 0 || size_t(n) >= room)
        return false;
    *out += n;
    return true;
}

// A missing description becomes an empty text, because a null pointer must not reach %s.
const char* Describe(cGvar* var) {
    return var->GetDescriptor() ? var->GetDescriptor() : "";
}

// Writes one variable in the form its type reads back. False means the text did not fit; a type
// that is not stored writes nothing and still returns true, so WriteGvarText goes on. The column
// padding is harmless, since SplitConfigLine trims both parts.
bool WriteEntry(cGvar* var, char** out, char* end) {
    const char* name = var->GetName();
    switch (var->GetType()) {
    case GVAR_TYPE_STRING:
        return Append(out, end, "%-30s = %-32s    ### %s\n", name, static_cast<cSGvar*>(var)->GetValue(),
                      Describe(var));
    case GVAR_TYPE_INT:
        return Append(out, end, "%-30s = %-32i    ### %s\n", name, static_cast<cIGvar*>(var)->GetValue(),
                      Describe(var));
    case GVAR_TYPE_FLOAT:
        return Append(out, end, "%-30s = %-32f    ### %s\n", name, double(static_cast<cFGvar*>(var)->GetValue()),
                      Describe(var));
    case GVAR_TYPE_TEXT_BLOCK:
        // The value "<begin>" marks the head of a block, and ParseConfigText looks for exactly
        // this word before it lets the block's reader loose on the lines that follow.
        if (!Append(out, end, "\n\n%-30s = <begin> # %s\n", name, Describe(var)))
            return false;
        return g_textBlockForm && g_textBlockForm->write ? g_textBlockForm->write(var, out, end) : true;
    case GVAR_TYPE_VECTOR: {
        const float* v = static_cast<cVGvar*>(var)->GetValue();
        // A finite number printed with %f takes at least 8 characters ("0.000000"), so the width
        // of 7 adds no spaces and the comma follows the last digit directly, as the pattern in
        // ReadVector needs.
        return Append(out, end, "%-30s = %-7f,%-7f,%-7f,%-7f    ### %s\n", name, double(v[0]), double(v[1]),
                      double(v[2]), double(v[3]), Describe(var));
    }
    case GVAR_TYPE_BOOL:
        return Append(out, end, "%-30s = %-32s    ### %s\n", name,
                      static_cast<cBGvar*>(var)->GetValue() ? "true" : "false", Describe(var));
    case GVAR_TYPE_INDEXED_FLOAT: {
        if (!Append(out, end, "%-30s = ", name))
            return false;
        // With no form installed the count is 0, and the variable is written as a name with an
        // empty value.
        int count = g_floatListForm ? g_floatListForm->count(var) : 0;
        // Stops before the last element, which is written below without a comma. With three
        // elements the loop writes two, each followed by ',', and the third closes the line.
        for (int i = 0; i + 1 < count; ++i) {
            if (!Append(out, end, "%-7f,", double(g_floatListForm->get(var, i))))
                return false;
        }
        if (count > 0)
            return Append(out, end, "%-7f  ### %s\n", double(g_floatListForm->get(var, count - 1)), Describe(var));
        return Append(out, end, "  ### %s\n", Describe(var));
    }
    default: // none, script functions and name lists are never stored
        return true;
    }
}

// The runtime's text-to-integer rules, clamped instead of overflowing.
int TextToInt(const char* text) {
    // Reading stops at the first character that is no digit, so "12abc" gives 12 and "abc" gives
    // 0. strtoll saturates at its own limits, so even a very long number ends in the clamps below:
    // "3000000000" becomes 2147483647.
    long long v = strtoll(text, nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return int(v);
}

// Reads the number at the start of the text and ignores the rest, which lets ForEachPiece pass a
// pointer into the middle of a list: "1.5,2" gives 1.5. Text without a number gives 0.
float TextToFloat(const char* text) {
    return float(strtod(text, nullptr));
}

void ReadVector(const char* text, float v[4]) {
    // sscanf leaves the components it does not reach untouched, so they are cleared first: "1,2"
    // gives 1, 2, 0, 0.
    v[0] = v[1] = v[2] = v[3] = 0.0f;
    sscanf(text, "%f,%f,%f,%f", &v[0], &v[1], &v[2], &v[3]);
}

// Only the word "true", in any letter case, counts as true; "1" or "yes" read as false.
bool IsTrueText(const char* text) {
    return strcasecmp(text, "true") == 0;
}

// The comma-separated pieces of a float list: element i takes the piece up
// to the next ','; when none is left every remaining element takes the rest.
template <class Fn> void ForEachPiece(const char* value, int count, Fn fn) {
    // The pointer moves on only when a comma is found. The value "1,2" for four elements therefore
    // gives 1, 2, 2, 2, and an empty value gives 0 for each.
    const char* p = value;
    for (int i = 0; i < count; ++i) {
        fn(i, TextToFloat(p));
        const char* comma = strchr(p, ',');
        if (comma)
            p = comma + 1;
    }
}

// A deciphered configuration is ours only when it is one terminated text
// that starts with the frame line.
bool IsConfigText(const char* text, size_t size) {
    // The size includes the terminator, which SaveConfig enciphers with the text. The last byte is
    // tested before strlen runs, so strlen cannot leave the buffer, and its result then proves
    // that no other zero byte lies inside.
    return size > sizeof(kBeginLine) && text[size - 1] == '\0' && strlen(text) == size - 1 &&
           strncmp(text, kBeginLine, sizeof(kBeginLine) - 1) == 0;
}

// Sets an integer variable to 0 even when it is read-only, by lifting the flag for the moment of
// the change. A variable that is missing or of another type is left alone.
void ResetAfterLoad(const char* name) {
    cGvar* var = FindGvar(name);
    if (var && var->GetType() == GVAR_TYPE_INT) {
        bool readOnly = var->IsReadOnly();
        if (readOnly)
            var->SetFlag(GV_READONLY, false);
        static_cast<cIGvar*>(var)->SetValue(0);
        if (readOnly)
            var->SetFlag(GV_READONLY, true);
    }
}

// Parses one file while collecting its unrecognised lines in kept. Clearing the list first stops a
// second load from doubling them; a comparison passes null, so the list from the last real load
// survives it.
void ReadKeeping(std::vector<std::string>* kept, const char* text, size_t length, bool* same) {
    if (kept)
        kept->clear();
    g_keeping = kept;
    ParseConfigText(text, length, same);
    g_keeping = nullptr;
}

// A kept line whose name has since become a setting (made by a script after
// the files were read) is left to that setting, which writes its own line.
bool AppendKept(char** out, char* end, const std::vector<std::string>& kept) {
    for (const std::string& line : kept) {
        // SplitConfigLine cuts its argument in place, so the test works on a copy and the kept
        // line stays whole. Kept lines come from ParseConfigText, which skips anything of
        // CONFIG_LINE_SIZE characters or more, so they fit here.
        char copy[CONFIG_LINE_SIZE];
        snprintf(copy, sizeof(copy), "%s", line.c_str());
        char* value = nullptr;
        cGvar* var = SplitConfigLine(copy, &value) ? FindGvar(copy) : nullptr;
        // A text block variable does not take over a line that merely carries its name, matching
        // the rule by which ParseConfigText kept that line.
        if (var && var->GetType() != GVAR_TYPE_TEXT_BLOCK)
            continue;
        if (!Append(out, end, "%s\n", line.c_str()))
            return false;
    }
    return true;
}

// Reads the enciphered text from the cloud store. When a step fails, the function logs it or
// simply ends, and both the variables and *same stay as they were, because nothing is parsed
// before the whole text has been checked.
void LoadCloudConfig(bool* same) {
    int32_t size = CloudFileSize(kCloudName);
    if (size <= 0) {
        DebugPrintf("Warning : '%s' not found in Steam!\n", kCloudName);
        return;
    }
    // Anything shorter than the cipher's own 16 bytes holds no text at all.
    if (size <= kCipherExtra || size > CONFIG_TEXT_SIZE + kCipherExtra + 1) {
        DebugPrintf("WARNING : '%s' has an impossible size (%d bytes), ignored\n", kCloudName, int(size));
        return;
    }
    uint8_t* stored = static_cast<uint8_t*>(MEM_ALLOC(size_t(size), MEMORY_TYPE_Unknown));
    // One byte more than the deciphered text can take, for the terminator added after decryption.
    char* text = static_cast<char*>(MEM_ALLOC(size_t(size - kCipherExtra) + 1, MEMORY_TYPE_Unknown));
    if (stored && text && CloudRead(kCloudName, stored, size) == size) {
        cCipherMemStream file(stored, size_t(size), size_t(size));
        size_t plain = SaveCipherDecrypt(file, text, size_t(size - kCipherExtra));
        text[plain] = '\0';
        // Both tests come before the first variable is changed, so a text that deciphers short or
        // wrong is not applied in part.
        if (plain == size_t(size - kCipherExtra) && IsConfigText(text, plain)) {
            // A valid cloud text is what ends the first-time state, and this happens in a
            // comparison as well. The variable has no file flag, so it is not stored itself and
            // starts as true in each run.
            FirstTimeConfig.SetValue(false);
            ReadKeeping(same ? nullptr : &g_keptCloud, text, plain, same);
        } else {
            DebugPrintf("WARNING : '%s' is damaged, ignored\n", kCloudName);
        }
    }
    MemFree(text);
    MemFree(stored);
}

// Reads the local file in one piece and tries the enciphered form first, then plain text. Plain
// text needs no "## Begin" line, so a file written by hand may hold nothing but settings.
void LoadLocalConfig(bool* same) {
    FILE* f = fopen(g_localPath.c_str(), "rb");
    if (!f) {
        DebugPrintf("Warning : '%s' not found!\n", g_localPath.c_str());
        return;
    }
    // Stays -1 when seeking fails, and ftell reports failure with the same value, so the size test
    // below catches both.
    long size = -1;
    if (fseek(f, 0, SEEK_END) == 0)
        size = ftell(f);
    if (size <= 0 || size > long(CONFIG_TEXT_SIZE) + kCipherExtra + 2 || fseek(f, 0, SEEK_SET) != 0) {
        // An empty file is passed over without a warning.
        if (size != 0)
            DebugPrintf("WARNING : '%s' has an impossible size, ignored\n", g_localPath.c_str());
        fclose(f);
        return;
    }
    char* whole = static_cast<char*>(MEM_ALLOC(size_t(size) + 1, MEMORY_TYPE_Unknown));
    if (!whole || fread(whole, 1, size_t(size), f) != size_t(size)) {
        DebugPrintf("WARNING : '%s' could not be read\n", g_localPath.c_str());
        MemFree(whole);
        fclose(f);
        return;
    }
    fclose(f);
    whole[size] = '\0';

    bool parsed = false;
    // The layout is one tag byte, the cipher's 16 bytes and the text. A file of 117 bytes thus
    // holds 100 bytes of text, and one of 17 or fewer holds none.
    if (IsEncipheredLeadByte(uint8_t(whole[0])) && size > 1 + kCipherExtra) {
        size_t capacity = size_t(size) - 1 - kCipherExtra;
        char* text = static_cast<char*>(MEM_ALLOC(capacity + 1, MEMORY_TYPE_Unknown));
        if (text) {
            cCipherMemStream file(whole + 1, size_t(size) - 1, size_t(size) - 1);
            size_t plain = SaveCipherDecrypt(file, text, capacity);
            text[plain] = '\0';
            if (plain == capacity && IsConfigText(text, plain)) {
                ReadKeeping(same ? nullptr : &g_keptLocal, text, plain, same);
                parsed = true;
            }
            MemFree(text);
        }
        // A hand-edited file whose first letter looks like the tag byte.
        if (!parsed)
            DebugPrintf("WARNING : '%s' does not decipher, read as plain text\n", g_localPath.c_str());
    }
    // The plain reading starts from the first byte again, tag position included, since whole was
    // not changed by the attempt to decipher it.
    if (!parsed)
        ReadKeeping(same ? nullptr : &g_keptLocal, whole, size_t(size), same);
    MemFree(whole);
}

} // namespace

// Keeps the pointer, not a copy, so the form must live as long as it is installed. Until then a
// text block writes just its heading line and reads nothing.
void SetGvarTextBlockForm(const GvarTextBlockForm* form) {
    g_textBlockForm = form;
}

void SetGvarFloatListForm(const GvarFloatListForm* form) {
    g_floatListForm = form;
}

const char* LocalConfigFileName() {
    return kLocalName;
}

// The returned pointer belongs to g_localPath, and the next call may invalidate it.
const char* ConfigFolderPaths() {
    std::string folder = GetGameUserFolder(GetUserConfigDir(), true);
    g_localPath = folder.empty() ? std::string() : folder + "/" + kLocalName;
    return g_localPath.c_str();
}

// Builds a complete file text: frame line, matching variables in list order (newest first), kept
// lines, closing line. The result points at the terminator, so callers add 1 to the length when
// they store it.
char* WriteGvarText(char* buffer, char* end, int mask) {
    char* out = buffer;
    bool ok = Append(&out, end, "%s\n\n", kBeginLine);
    for (cGvar* var = GetFirstGvar(); ok && var; var = var->GetNext()) {
        if (var->GetFlags() & mask)
            ok = WriteEntry(var, &out, end);
    }
    // Each file gets back the lines that were read from it: the cloud list goes with GV_PRG_CFG
    // and the local list with GV_LOCAL.
    if (ok && (mask & GV_PRG_CFG))
        ok = AppendKept(&out, end, g_keptCloud);
    if (ok && (mask & GV_LOCAL))
        ok = AppendKept(&out, end, g_keptLocal);
    ok = ok && Append(&out, end, "\n## End");
    if (!ok) {
        DebugPrintf("ERROR : configuration text does not fit in %d bytes\n", int(end - buffer));
        // An empty text is left behind, so that a half-built one cannot be mistaken for a
        // configuration.
        if (buffer < end)
            *buffer = '\0';
        return nullptr;
    }
    return out;
}

// Turns "Gamma = 1.25   ### Brightness" into "Gamma" and "1.25". Only the first '=' splits, so
// "a=b=c" has the value "b=c". On false the line has still been cut at '#', which ParseConfigText
// uses to tell a pure comment from a damaged line.
bool SplitConfigLine(char* line, char** value) {
    char* hash = strchr(line, '#');
    if (hash)
        *hash = '\0';
    char* eq = strchr(line, '=');
    if (!eq)
        return false;
    *eq = '\0';
    TrimSpaces(line);
    *value = TrimSpaces(eq + 1);
    return true;
}

// Walks the text line by line, accepting \r, \n or both as line ends. In compare mode no variable
// is set and *same can only go from true to false.
void ParseConfigText(const char* text, size_t length, bool* same) {
    if (!text)
        return;
    // A terminated private copy, so no reader can run past the text.
    char* buf = static_cast<char*>(MEM_ALLOC(length + 1, MEMORY_TYPE_Unknown));
    if (!buf)
        return;
    memcpy(buf, text, length);
    buf[length] = '\0';
    // Measured again rather than taken from length, so a zero byte inside the text ends it.
    const char* end = buf + strlen(buf);

    char line[CONFIG_LINE_SIZE];
    const char* p = buf;
    while (p < end) {
        while (p < end && (*p == '\r' || *p == '\n'))
            ++p;
        if (p >= end)
            break;
        const char* stop = p;
        while (stop < end && *stop != '\r' && *stop != '\n')
            ++stop;
        size_t n = size_t(stop - p);
        // Starts at the end of this line; the reader of a text block may push it further, and
        // parsing resumes from there.
        const char* cursor = stop;
        // A line of 511 characters still fits with its terminator; one of 512 is skipped.
        if (n >= sizeof(line)) {
            DebugPrintf("WARNING : configuration line of %d characters skipped\n", int(n));
            p = cursor;
            continue;
        }
        memcpy(line, p, n);
        line[n] = '\0';
        char* value = nullptr;
        if (SplitConfigLine(line, &value)) {
            cGvar* var = FindGvar(line);
            // No setting of that name, or a block line that is no block's
            // beginning: kept as read rather than taken for something else.
            if (!var || (var->GetType() == GVAR_TYPE_TEXT_BLOCK && strcasecmp(value, "<begin>") != 0)) {
                if (!same) {
                    // Taken from the private copy of the text, because line has already been cut
                    // apart by SplitConfigLine.
                    const std::string raw(p, n);
                    DebugPrintf("WARNING : configuration line kept as read, no setting or binding: '%s'\n",
                                raw.c_str());
                    if (g_keeping)
                        g_keeping->push_back(raw);
                }
            } else if (same) {
                *same = GvarMatchesText(line, value) && *same;
            } else {
                SetGvarFromText(nullptr, &cursor, line, value, false);
            }
        } else if (!same && TrimSpaces(line)[0]) {
            DebugPrintf("WARNING : configuration line refused (no '='): '%s'\n", TrimSpaces(line));
        }
        // A text block may only move forward, and never past the text.
        p = cursor < stop ? stop : (cursor > end ? end : cursor);
    }
    MemFree(buf);
}

// Converts the text by the variable's type and sets it. A null cursor means the text comes from
// the program rather than a file: the file flags are then not required, and text blocks are not
// read.
void SetGvarFromText(const char* section, const char** cursor, const char* name, const char* value, bool alsoDefault) {
    cGvar* var = FindGvar(name);
    if (!var) {
        DebugPrintf("Warning : '%s' variable <%s> not found!\n", section ? section : "", name ? name : "");
        return;
    }
    if (cursor && !(var->GetFlags() & (GV_PRG_CFG | GV_LOCAL)))
        return;
    if (!value)
        value = "";
    // The typed SetValue methods refuse a read-only variable, so the flag is lifted here and put
    // back at the end. The cases below must leave the switch with break, not return, or the
    // variable would stay writable.
    bool readOnly = var->IsReadOnly();
    if (readOnly)
        var->SetFlag(GV_READONLY, false);
    switch (var->GetType()) {
    case GVAR_TYPE_STRING: {
        cSGvar* s = static_cast<cSGvar*>(var);
        s->SetValue(value);
        if (alsoDefault)
            s->SetDefault(value);
        break;
    }
    case GVAR_TYPE_INT: {
        cIGvar* s = static_cast<cIGvar*>(var);
        int v = TextToInt(value);
        s->SetValue(v);
        if (alsoDefault)
            s->SetDefault(v);
        break;
    }
    case GVAR_TYPE_FLOAT: {
        cFGvar* s = static_cast<cFGvar*>(var);
        float v = TextToFloat(value);
        s->SetValue(v);
        if (alsoDefault)
            s->SetDefault(v);
        break;
    }
    case GVAR_TYPE_VECTOR: {
        cVGvar* s = static_cast<cVGvar*>(var);
        float v[4];
        ReadVector(value, v);
        s->SetValue(v[0], v[1], v[2], v[3]);
        if (alsoDefault)
            s->SetDefault(v[0], v[1], v[2], v[3]);
        break;
    }
    case GVAR_TYPE_BOOL: {
        cBGvar* s = static_cast<cBGvar*>(var);
        bool v = IsTrueText(value);
        s->SetValue(v);
        if (alsoDefault)
            s->SetDefault(v);
        break;
    }
    case GVAR_TYPE_INDEXED_FLOAT:
        if (g_floatListForm) {
            ForEachPiece(value, g_floatListForm->count(var),
                         [&](int i, float v) { g_floatListForm->set(var, i, v, alsoDefault); });
        }
        break;
    case GVAR_TYPE_TEXT_BLOCK:
        // The block's lines follow its heading in the text, so without a cursor there is nothing
        // to read them from.
        if (cursor && g_textBlockForm && g_textBlockForm->read)
            g_textBlockForm->read(var, section, cursor);
        break;
    default:
        break;
    }
    if (readOnly)
        var->SetFlag(GV_READONLY, true);
}

// Tells whether a stored text equals the current value. An unknown name, or a type that has no
// comparison here, counts as equal, so it cannot make a configuration look changed.
bool GvarMatchesText(const char* name, const char* value) {
    cGvar* var = FindGvar(name);
    if (!var)
        return true;
    if (!value)
        value = "";
    switch (var->GetType()) {
    case GVAR_TYPE_STRING:
        return strcmp(static_cast<cSGvar*>(var)->GetValue(), value) == 0;
    case GVAR_TYPE_INT:
        return static_cast<cIGvar*>(var)->GetValue() == TextToInt(value);
    case GVAR_TYPE_FLOAT: {
        // The text holds six decimals, so a float rarely returns bit for bit: 0.33333334 is stored
        // as 0.333333, and the small gap must not count as a change.
        float d = static_cast<cFGvar*>(var)->GetValue() - TextToFloat(value);
        return d < 0.0001f && d > -0.0001f;
    }
    case GVAR_TYPE_VECTOR: {
        float v[4];
        ReadVector(value, v);
        const float* cur = static_cast<cVGvar*>(var)->GetValue();
        return cur[0] == v[0] && cur[1] == v[1] && cur[2] == v[2] && cur[3] == v[3];
    }
    case GVAR_TYPE_BOOL:
        return static_cast<cBGvar*>(var)->GetValue() == IsTrueText(value);
    case GVAR_TYPE_INDEXED_FLOAT: {
        if (!g_floatListForm)
            return true;
        bool equal = true;
        ForEachPiece(value, g_floatListForm->count(var),
                     [&](int i, float v) { equal = equal && g_floatListForm->get(var, i) == v; });
        return equal;
    }
    default:
        return true;
    }
}

// Writes both files, going on to the local one even when the cloud write failed. An unavailable
// cloud is skipped and does not make the result false.
bool SaveConfig() {
    char* buffer = static_cast<char*>(MEM_ALLOC(CONFIG_TEXT_SIZE, MEMORY_TYPE_Unknown));
    if (!buffer)
        return false;
    // ConfigVersion is itself a variable stored in the cloud text, so it must be set before that
    // text is built.
    GetSteamVars().ConfigVersion = GetSteamVars().SteamVersion;
    bool ok = true;

    char* end = WriteGvarText(buffer, buffer + CONFIG_TEXT_SIZE, GV_PRG_CFG);
    if (!end) {
        ok = false;
    } else if (IsCloudAvailable()) {
        // Counts the terminator, which IsConfigText demands when the text is loaded again.
        size_t size = size_t(end - buffer) + 1;
        void* block = MEM_ALLOC(size + kCipherExtra, MEMORY_TYPE_Unknown);
        cCipherMemStream file(block, block ? size + kCipherExtra : 0);
        if (block && SaveCipherEncrypt(file, buffer, size)) {
            if (!CloudWrite(kCloudName, block, int32_t(size + kCipherExtra))) {
                DebugPrintf("Warning : '%s' can not be created!\n", kCloudName);
                ok = false;
            }
        } else {
            ok = false;
        }
        MemFree(block);
    }

    ConfigFolderPaths();
    // The buffer is reused, which is possible because the cloud text has already been handed over
    // by now.
    end = WriteGvarText(buffer, buffer + CONFIG_TEXT_SIZE, GV_LOCAL);
    if (!end || g_localPath.empty() || !EncryptToFile(g_localPath, buffer, size_t(end - buffer) + 1)) {
        DebugPrintf("Warning : '%s' can not be created!\n", g_localPath.c_str());
        ok = false;
    }
    MemFree(buffer);
    return ok;
}

// The cloud file is read first and the local file second, so a setting found in both ends up with
// the local value.
void LoadConfig(bool* same) {
    if (same)
        *same = true;
    ConfigFolderPaths();
    if (IsCloudAvailable())
        LoadCloudConfig(same);
    if (!g_localPath.empty())
        LoadLocalConfig(same);
    else
        DebugPrintf("Warning : '%s' not found!\n", kLocalName);
    // Development switches never come back from a stored file.
    if (!same) {
        ResetAfterLoad("ToolMode");
        ResetAfterLoad("GameRecorder");
    }
}

// True also when no file could be read, since only a stored value that differs clears it.
bool CompareConfig() {
    bool same = true;
    LoadConfig(&same);
    return same;
}

// Sets built-in values through the same text conversion as the files. With the null cursor the
// variables need no file flag, and their defaults stay as they are; a name that is not registered
// is just logged.
void SetEmbeddedGvars() {
    static const struct {
        const char* name;
        const char* value;
    } kEmbedded[] = {
        {"RenderGameVersion", "0"},
        {"RenderGameVersionInMenu", "0"},
        {"RT_CopySharpen", "1.25"},
    };
    for (const auto& e : kEmbedded)
        SetGvarFromText("Embedded", nullptr, e.name, e.value, false);
}

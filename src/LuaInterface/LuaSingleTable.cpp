// Tag stream reading and writing.
//
// The input is one owned block read whole; the memory file walks it. Every
// length comes from outside data, so it is checked against what is left
// before anything is copied, and a damaged stream ends as "exit".
#include "LuaInterface/LuaSingleTable.h"

#include "FileSys/AbstractFile/DataName.h"
#include "Global/ByteOrder.h"
#include "Global/Malloc2/Malloc2.h"
#include "LuaInterface/LuaArgs.h"
#include "LuaInterface/ScriptFiles.h"
#include "Main/Debug/DebugOutput.h"

#include <cstring>
#include <string>
#include <vector>

cSingleTable::cSingleTable()
    : cBaseScriptType(), m_inputSize(0), m_input(nullptr), m_tag(ST_TAG_EXIT), m_writing(false), m_pos(0) {
    SetScriptClass(GetScriptClass());
}

// An output still open is closed without its exit tag; EndWrite is what finishes a stream.
cSingleTable::~cSingleTable() {
    FreeInput();
    if (m_writing)
        m_output.Close();
}

// Copies the bytes and reads the first tag. From here on m_tag names the value whose payload
// starts at m_pos; the readers rely on this and restore it by calling NextTag at their end. bytes
// must not point into the current input, which is freed first.
bool cSingleTable::LoadMemory(const void* bytes, int size) {
    FreeInput();
    if (size < 0 || (size > 0 && !bytes))
        return false;
    m_input = static_cast<unsigned char*>(MEM_ALLOC(size_t(size) + 1, MEMORY_TYPE_cBaseScriptType));
    if (!m_input)
        return false;
    if (size)
        std::memcpy(m_input, bytes, size_t(size));
    m_inputSize = size;
    m_pos = 0;
    NextTag();
    return true;
}

bool cSingleTable::LoadFile() {
    std::vector<char> bytes;
    if (!ScriptReadFile(TargetFile.c_str(), &bytes)) {
        DebugPrintf("WARNING : cSingleTable: cannot read '%s'\n", TargetFile.c_str() ? TargetFile.c_str() : "");
        FreeInput();
        return false;
    }
    if (bytes.size() > 0x7FFFFFFF)
        return false;
    return LoadMemory(bytes.data(), int(bytes.size()));
}

void cSingleTable::FreeInput() {
    m_pos = 0;
    MemFree(m_input);
    m_input = nullptr;
    m_inputSize = 0;
    m_tag = ST_TAG_EXIT;
}

// Takes the whole count or nothing; a failure leaves m_pos where it was. The test subtracts
// because m_pos + count could overflow: with 10 bytes and m_pos at 7, a count of 4 exceeds the 3
// left.
bool cSingleTable::Take(void* out, int count) {
    if (count == 0)
        return true;
    if (!m_input || count < 0 || count > m_inputSize - m_pos)
        return false;
    std::memcpy(out, m_input + m_pos, size_t(count));
    m_pos += count;
    return true;
}

// Moving m_pos to the end makes the stop permanent: a later NextTag finds no byte and gives exit
// again, so reading loops end.
void cSingleTable::Broken(const char* what) {
    DebugPrintf("ERROR : cSingleTable: damaged stream '%s' (%s)\n", TargetFile.c_str() ? TargetFile.c_str() : "", what);
    m_tag = ST_TAG_EXIT;
    m_pos = m_inputSize;
}

uint8_t cSingleTable::NextTag() {
    uint8_t tag = ST_TAG_EXIT;
    if (!Take(&tag, 1))
        tag = ST_TAG_EXIT; // an input without its final tag ends here
    m_tag = tag;
    return tag;
}

// A blob has no name here and comes out as "error", like an unknown tag byte.
const char* cSingleTable::TagName() const {
    switch (m_tag) {
    case ST_TAG_EXIT:
        return "exit";
    case ST_TAG_BEGIN:
        return "begin";
    case ST_TAG_END:
        return "end";
    case ST_TAG_STR:
        return "str";
    case ST_TAG_INT:
        return "int";
    case ST_TAG_FLOAT:
        return "float";
    case ST_TAG_V4D:
        return "v4d";
    case ST_TAG_BOOL:
        return "bool";
    default:
        return "error";
    }
}

// The typed readers share this form: another tag returns false and leaves the stream as it is, a
// cut payload ends it through Broken, and success steps to the next tag.
bool cSingleTable::ReadInt(int* value) {
    unsigned char b[4];
    if (m_tag != ST_TAG_INT)
        return false;
    if (!Take(b, 4)) {
        Broken("int");
        return false;
    }
    *value = int32_t(LoadLE32(b));
    NextTag();
    return true;
}

namespace {
uint32_t BitsOf(float f) {
    uint32_t u;
    // Copies the bit pattern, where a cast would convert the value. 1.0f gives 0x3F800000, stored
    // low byte first as 00 00 80 3F.
    std::memcpy(&u, &f, 4);
    return u;
}
} // namespace

bool cSingleTable::ReadFloat(float* value) {
    unsigned char b[4];
    if (m_tag != ST_TAG_FLOAT)
        return false;
    if (!Take(b, 4)) {
        Broken("float");
        return false;
    }
    *value = LoadLEFloat(b);
    NextTag();
    return true;
}

bool cSingleTable::ReadV4d(float* xyzw) {
    unsigned char b[16];
    if (m_tag != ST_TAG_V4D)
        return false;
    // Takes the 16 bytes in one go, so xyzw is not half written when the input ends early.
    if (!Take(b, 16)) {
        Broken("v4d");
        return false;
    }
    for (int i = 0; i < 4; ++i)
        xyzw[i] = LoadLEFloat(b + 4 * i);
    NextTag();
    return true;
}

bool cSingleTable::ReadBool(bool* value) {
    uint8_t b = 0;
    if (m_tag != ST_TAG_BOOL)
        return false;
    if (!Take(&b, 1)) {
        Broken("bool");
        return false;
    }
    *value = b != 0;
    NextTag();
    return true;
}

bool cSingleTable::ReadString(char* buffer, int capacity) {
    unsigned char b[4];
    if (m_tag != ST_TAG_STR || !buffer || capacity <= 0)
        return false;
    const int start = m_pos;
    if (!Take(b, 4)) {
        Broken("str");
        return false;
    }
    const uint32_t length = LoadLE32(b);
    // The 4 length bytes were just taken, so the difference is not negative. The unsigned
    // comparison refuses a length such as 0xFFFFFFFF, which as an int would be -1 and pass.
    if (length > uint32_t(m_inputSize - start - 4)) {
        Broken("str length");
        return false;
    }
    // Leaves room for the closing zero. A text of 10 read into a buffer of 4 keeps 3 characters,
    // yet m_pos moves on by 14.
    const int keep = int(length) < capacity - 1 ? int(length) : capacity - 1;
    Take(buffer, keep);
    buffer[keep] = 0;
    m_pos = start + 4 + int(length); // a cut text still skips its whole value
    NextTag();
    return true;
}

// Lets a caller size its buffer for ReadBlob, which wants the exact size. m_pos goes back to the
// length so that ReadBlob can read it again. The value is not yet checked against the input left;
// without a blob at hand the result is -1.
int cSingleTable::PeekBlobSize() {
    if (m_tag != ST_TAG_BLOB)
        return -1;
    const int start = m_pos;
    unsigned char b[4];
    if (!Take(b, 4)) {
        Broken("blob");
        return -1;
    }
    m_pos = start;
    return int32_t(LoadLE32(b));
}

bool cSingleTable::ReadBlob(void* buffer, int size) {
    unsigned char b[4];
    if (m_tag != ST_TAG_BLOB || size < 0 || (size > 0 && !buffer))
        return false;
    const int start = m_pos;
    if (!Take(b, 4)) {
        Broken("blob");
        return false;
    }
    const int32_t stored = int32_t(LoadLE32(b));
    // A size that differs ends the stream, while a wrong tag or argument above just returns false.
    // size is zero or more here, so a negative stored length fails the comparison.
    if (stored != size || stored > m_inputSize - start - 4) {
        Broken("blob size");
        return false;
    }
    Take(buffer, size);
    NextTag();
    return true;
}

bool cSingleTable::BeginWrite() {
    // Starting again abandons the earlier output, which is closed without an exit tag.
    if (m_writing)
        m_output.Close();
    // The write side refuses the names the read side refuses.
    m_writing = CheckWriteName(TargetFile.c_str(), nullptr) && m_output.Open(TargetFile.c_str(), FILE_MODE_WRITE) == 1;
    if (!m_writing)
        DebugPrintf("WARNING : cSingleTable: cannot write '%s'\n", TargetFile.c_str() ? TargetFile.c_str() : "");
    return m_writing;
}

// The writers all go through here, so after a failed BeginWrite or after EndWrite they return
// false and write nothing. A zero count succeeds without touching bytes, which may then be null.
bool cSingleTable::Put(const void* bytes, int count) {
    return m_writing && (count == 0 || m_output.Write(bytes, count) == count);
}

bool cSingleTable::PutTag(uint8_t tag) {
    return Put(&tag, 1);
}

bool cSingleTable::WriteBegin() {
    return PutTag(ST_TAG_BEGIN);
}
bool cSingleTable::WriteEnd() {
    return PutTag(ST_TAG_END);
}

bool cSingleTable::WriteInt(int value) {
    unsigned char b[4];
    StoreLE32(b, uint32_t(value));
    return PutTag(ST_TAG_INT) && Put(b, 4);
}

bool cSingleTable::WriteFloat(float value) {
    unsigned char b[4];
    StoreLE32(b, BitsOf(value));
    return PutTag(ST_TAG_FLOAT) && Put(b, 4);
}

bool cSingleTable::WriteString(const char* text) {
    return WriteString(text, int(text ? std::strlen(text) : 0));
}

// Writes the tag, the length as 4 bytes low byte first, and the characters without a closing zero,
// so "ab" takes 7 bytes.
bool cSingleTable::WriteString(const char* text, int length) {
    unsigned char b[4];
    StoreLE32(b, uint32_t(length));
    return PutTag(ST_TAG_STR) && Put(b, 4) && Put(text, length);
}

bool cSingleTable::WriteBool(bool value) {
    const uint8_t b = value ? 1 : 0;
    return PutTag(ST_TAG_BOOL) && Put(&b, 1);
}

bool cSingleTable::WriteV4d(float x, float y, float z, float w) {
    unsigned char b[16];
    const float v[4] = {x, y, z, w};
    for (int i = 0; i < 4; ++i)
        StoreLE32(b + 4 * i, BitsOf(v[i]));
    return PutTag(ST_TAG_V4D) && Put(b, 16);
}

bool cSingleTable::WriteBlob(const void* bytes, int size) {
    unsigned char b[4];
    StoreLE32(b, uint32_t(size));
    // The size is tested before the tag goes out, so a negative one leaves the stream untouched.
    return size >= 0 && PutTag(ST_TAG_BLOB) && Put(b, 4) && Put(bytes, size);
}

bool cSingleTable::EndWrite() {
    const bool ok = PutTag(ST_TAG_EXIT);
    if (m_writing)
        m_output.Close();
    m_writing = false;
    return ok;
}

// Callers share one TargetFile, one input and one output: each must finish with FreeInput or
// EndWrite before another begins.
cSingleTable& SharedSingleTable() {
    static cSingleTable* shared = new cSingleTable; // never destroyed: used until the process ends
    return *shared;
}

// sources is a comma-separated list: "a.lua, b.lua" gives two names, with the spaces around them
// removed. One newer source is enough for true. A missing target gives true even with null
// sources, but mounted packs give false before a file is looked at.
bool NeedsRebuild(const char* sources, const char* target) {
    if (ScriptPacksMounted())
        return false;
    if (!ScriptFileExists(target))
        return true;
    if (!sources)
        return false;
    const char* p = sources;
    while (*p) {
        const char* comma = std::strchr(p, ',');
        const size_t n = comma ? size_t(comma - p) : std::strlen(p);
        std::string one(p, n);
        while (!one.empty() && one.front() == ' ')
            one.erase(0, 1);
        while (!one.empty() && one.back() == ' ')
            one.pop_back();
        if (!one.empty() && ScriptCompareFileTimes(one.c_str(), target) > 0)
            return true;
        if (!comma)
            break;
        p = comma + 1;
    }
    return false;
}

// ---- script members --------------------------------------------------------

SCRIPT_CLASS_DEFINE(cSingleTable, "cBaseScriptType") {
    SCRIPT_METHOD("Open", &cSingleTable::ScriptOpen);
    SCRIPT_METHOD("Close", &cSingleTable::ScriptClose);
    SCRIPT_METHOD("Read", &cSingleTable::ScriptRead);
    SCRIPT_METHOD("ReadNextType", &cSingleTable::ScriptReadNextType);
    SCRIPT_METHOD("ReadObject", &cSingleTable::ScriptReadObject);
    SCRIPT_METHOD("WriteInteger", &cSingleTable::ScriptWriteInteger);
    SCRIPT_METHOD("WriteFloat", &cSingleTable::ScriptWriteFloat);
    SCRIPT_METHOD("WriteV4D", &cSingleTable::ScriptWriteV4D);
    SCRIPT_METHOD("WriteBoolean", &cSingleTable::ScriptWriteBoolean);
    SCRIPT_METHOD("WriteString", &cSingleTable::ScriptWriteString);
    SCRIPT_METHOD("WriteBegin", &cSingleTable::ScriptWriteBegin);
    SCRIPT_METHOD("WriteEnd", &cSingleTable::ScriptWriteEnd);
    SCRIPT_METHOD("OpenFileOut", &cSingleTable::ScriptOpenFileOut);
    SCRIPT_METHOD("CloseFileOut", &cSingleTable::ScriptCloseFileOut);
    SCRIPT_PROPERTY("bPrecompile", SCRIPT_KIND_BOOL_ACCESSOR, &cSingleTable::GetPrecompile, nullptr);
    SCRIPT_PROPERTY("NextType", SCRIPT_KIND_STRING_ACCESSOR, &cSingleTable::GetNextType, nullptr);
    SCRIPT_FIELD("SourceFile", SCRIPT_KIND_NAME, SourceFile);
    SCRIPT_FIELD("TargetFile", SCRIPT_KIND_NAME, TargetFile);
}

namespace {
// A method whose letters do not match does nothing.
bool Letters(const sArgCollection* args, const char* letters) {
    return cScriptArgs(args).Match(letters);
}
} // namespace

bool cSingleTable::GetPrecompile() const {
    return NeedsRebuild(SourceFile.c_str(), TargetFile.c_str());
}

// The script methods share this form: null args does no work and returns 1. A file that cannot be
// read raises no script error; the stream then stands on its exit tag.
int cSingleTable::ScriptOpen(const sArgCollection* args, lua_State*) {
    if (args && Letters(args, ""))
        LoadFile();
    return args ? 0 : 1;
}

int cSingleTable::ScriptClose(const sArgCollection* args, lua_State*) {
    if (args && Letters(args, ""))
        FreeInput();
    return args ? 0 : 1;
}

int cSingleTable::ScriptRead(const sArgCollection* args, lua_State* state) {
    if (!args)
        return 1;
    if (!Letters(args, ""))
        return 0;
    // Reads whatever value is at hand and steps past it. Begin, end, exit and blob push nothing
    // and leave the stream in place. A string is cut to 1023 characters.
    switch (m_tag) {
    case ST_TAG_STR: {
        char text[1024];
        return ReadString(text, sizeof(text)) ? ScriptPushResults(state, "s", text) : 0;
    }
    case ST_TAG_INT: {
        int i = 0;
        return ReadInt(&i) ? ScriptPushResults(state, "i", i) : 0;
    }
    case ST_TAG_FLOAT: {
        float f = 0;
        return ReadFloat(&f) ? ScriptPushResults(state, "f", double(f)) : 0;
    }
    case ST_TAG_V4D: {
        float v[4];
        return ReadV4d(v) ? ScriptPushResults(state, "v", v) : 0;
    }
    case ST_TAG_BOOL: {
        bool b = false;
        return ReadBool(&b) ? ScriptPushResults(state, "b", int(b)) : 0;
    }
    default:
        return 0;
    }
}

int cSingleTable::ScriptReadNextType(const sArgCollection* args, lua_State* state) {
    if (!args)
        return 1;
    if (!Letters(args, ""))
        return 0;
    // NextTag reads at m_pos, so a value's payload must have been read first, or its bytes would
    // be taken for a tag. Begin and end carry no payload and can be stepped over directly.
    NextTag();
    return ScriptPushResults(state, "s", TagName());
}

// Feeds an object from a block of begin, pairs of a str name and a value, and end. For begin, str
// "Speed", float 2.5, end, the value 2.5 is passed on under "Speed" and the stream stands after
// the end tag. Pairs are passed on one by one, so those before a damaged pair have already reached
// the object.
int cSingleTable::ScriptReadObject(const sArgCollection* args, lua_State*) {
    if (!args)
        return 1;
    cScriptArgs a(args);
    cBaseScriptType* object = nullptr;
    if (!a.Match("o") || !a.ReadObject(&object) || !object || m_tag != ST_TAG_BEGIN)
        return 0;
    NextTag();
    char name[256];
    // ReadString leaves m_tag on the value that follows the name, and the switch goes by that.
    while (m_tag == ST_TAG_STR && ReadString(name, sizeof(name))) {
        bool ok = true;
        switch (m_tag) {
        case ST_TAG_STR: {
            char text[1024];
            const char* value = text;
            ok = ReadString(text, sizeof(text));
            if (ok)
                ScriptAccessString(object, name, &value, true);
            break;
        }
        case ST_TAG_INT: {
            int i = 0;
            ok = ReadInt(&i);
            double d = i;
            if (ok)
                ScriptAccessNumber(object, name, &d, true);
            break;
        }
        case ST_TAG_FLOAT: {
            float f = 0;
            ok = ReadFloat(&f);
            double d = f;
            if (ok)
                ScriptAccessNumber(object, name, &d, true);
            break;
        }
        case ST_TAG_V4D: {
            float v[4];
            ok = ReadV4d(v);
            double x = v[0], y = v[1], z = v[2], w = v[3];
            if (ok)
                ScriptAccessVector(object, name, &x, &y, &z, &w, true);
            break;
        }
        case ST_TAG_BOOL: {
            bool b = false;
            ok = ReadBool(&b);
            if (ok)
                ScriptAccessBool(object, name, &b, true);
            break;
        }
        default:
            // After a name, a nested begin, a blob or an early end has no place in a block.
            ok = false;
            break;
        }
        if (!ok) {
            Broken("block value");
            return 0;
        }
    }
    // The loop also stops on a name that could not be read or on a tag that is no name; both count
    // as a damaged block.
    if (m_tag == ST_TAG_END)
        NextTag();
    else
        Broken("block");
    return 0;
}

int cSingleTable::ScriptWriteInteger(const sArgCollection* args, lua_State*) {
    cScriptArgs a(args);
    float f = 0;
    if (args && a.Match("f") && a.ReadFloat(&f))
        WriteInt(LuaNumberToInt(f));
    return args ? 0 : 1;
}

int cSingleTable::ScriptWriteFloat(const sArgCollection* args, lua_State*) {
    cScriptArgs a(args);
    float f = 0;
    if (args && a.Match("f") && a.ReadFloat(&f))
        WriteFloat(f);
    return args ? 0 : 1;
}

int cSingleTable::ScriptWriteV4D(const sArgCollection* args, lua_State*) {
    cScriptArgs a(args);
    float v[4];
    // The operands run left to right, which keeps the four reads in the order x, y, z, w; if one
    // fails, nothing is written.
    if (args && a.Match("ffff") && a.ReadFloat(v) && a.ReadFloat(v + 1) && a.ReadFloat(v + 2) && a.ReadFloat(v + 3))
        WriteV4d(v[0], v[1], v[2], v[3]);
    return args ? 0 : 1;
}

int cSingleTable::ScriptWriteBoolean(const sArgCollection* args, lua_State*) {
    cScriptArgs a(args);
    int i = 0;
    if (args && a.Match("i") && a.ReadInt(&i))
        WriteBool(i != 0);
    return args ? 0 : 1;
}

int cSingleTable::ScriptWriteString(const sArgCollection* args, lua_State*) {
    cScriptArgs a(args);
    char text[1024];
    // This overload measures with strlen, so the text written ends at its first zero byte.
    if (args && a.Match("s") && a.ReadString(text, sizeof(text)))
        WriteString(text);
    return args ? 0 : 1;
}

int cSingleTable::ScriptWriteBegin(const sArgCollection* args, lua_State*) {
    if (args && Letters(args, ""))
        WriteBegin();
    return args ? 0 : 1;
}

int cSingleTable::ScriptWriteEnd(const sArgCollection* args, lua_State*) {
    if (args && Letters(args, ""))
        WriteEnd();
    return args ? 0 : 1;
}

int cSingleTable::ScriptOpenFileOut(const sArgCollection* args, lua_State*) {
    if (!args || !Letters(args, ""))
        return args ? 0 : 1;
    // A script's table never replaces a file the game reads as its own data.
    if (IsGameDataKind(TargetFile.c_str())) {
        // The test is made here and not in BeginWrite, so LuaPrecompList::SaveAndFree, which calls
        // BeginWrite directly, does not pass through it.
        DebugPrintf("ERROR : File name to write refused: '%s' is a game data file\n", TargetFile.c_str());
        DebugPrintf("WARNING : cSingleTable: cannot write '%s'\n", TargetFile.c_str());
        // A refusal also ends an output opened earlier; otherwise the script's next writes would
        // go on into the old file.
        if (m_writing)
            m_output.Close();
        m_writing = false;
    } else {
        BeginWrite();
    }
    return args ? 0 : 1;
}

// Writes the exit tag that completes the file. With no output open, EndWrite writes nothing and
// its result is dropped.
int cSingleTable::ScriptCloseFileOut(const sArgCollection* args, lua_State*) {
    if (args && Letters(args, ""))
        EndWrite();
    return args ? 0 : 1;
}

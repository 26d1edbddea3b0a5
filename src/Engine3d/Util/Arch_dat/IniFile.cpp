// CIniFile over the line store. Saving writes a temporary file beside the
// target and renames it over, so a failed save leaves the old file whole.
#include "Engine3d/Util/Arch_dat/IniFile.h"

#include "Engine3d/Util/Arch_dat/TypedFields.h"
#include "Engine3d/Util/Cadenas/PathText.h"
#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/ChunkStream.h"
#include "FileSys/FilePak/StdFile.h"
#include "Global/TextHelpers.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

// Loads, queries, edits and saves ini lines through one ArchDat store, which the object creates
// and destroys. The Get methods ask the store for a value, directly or through a Read method, and
// turn a failure into the caller's default; vectors and colours are split into numbers by
// ReadFieldsV. The Set methods change only the store, so an edit reaches the disk when Save runs.
// Line indexes run from 1 to GetEntryCount(). The chunk methods carry the same lines as text
// through a stream.
CIniFile::CIniFile() : m_store(ArchDatCreate()) {}

// The result of Load is dropped, so a caller that must know whether the file was read uses the
// default constructor and calls Load itself.
CIniFile::CIniFile(const char* basePath, const char* overridePath) : m_store(ArchDatCreate()) {
    Load(basePath, overridePath, true);
}

CIniFile::~CIniFile() {
    ArchDatDestroy(m_store);
}

// The store is replaced, not emptied: a pointer taken earlier from GetStore() or GetEntryText()
// must not be used afterwards.
void CIniFile::Clear() {
    ArchDatDestroy(m_store);
    m_store = ArchDatCreate();
}

// out must hold PATH_TEXT_SIZE characters. With neither path given the result is an empty string
// and false, which Load and Save turn into -1.
bool CIniFile::BuildPath(char* out, const char* basePath, const char* overridePath) {
    if (overridePath)
        CombinePath(out, overridePath, basePath);
    else
        StrCopyN(out, basePath ? basePath : "", PATH_TEXT_SIZE);
    return out[0] != 0;
}

int CIniFile::Load(const char* basePath, const char* overridePath, bool fromDataFiles) {
    char path[PATH_TEXT_SIZE];
    if (!m_store || !BuildPath(path, basePath, overridePath))
        return -1;
    // Counted before loading, because the new lines go in after the ones already held. With 10
    // lines present the check for lines without a value starts at 11, so older lines are not
    // reported a second time.
    int last = ArchDatLineCount(m_store);
    const int result = fromDataFiles ? ArchDatLoad(m_store, path, last) : ArchDatLoadLocal(m_store, path, last);
    if (result == 0)
        ArchDatReportLinesWithoutValue(m_store, last + 1);
    return result;
}

// A disabled save counts as success and touches nothing. Otherwise 0 means the new file is in
// place under its final name, and -1 means it is not.
int CIniFile::Save(const char* basePath, const char* overridePath, bool makeBackup, bool enabled) {
    if (!enabled)
        return 0;
    char path[PATH_TEXT_SIZE];
    char disk[512];
    // The resolver is given 480 of the 512 bytes, which leaves the four characters of ".tmp" ample
    // room in temp; a cut name could hit another file.
    if (!m_store || !BuildPath(path, basePath, overridePath) || !ResolveDiskPath(path, disk, 480))
        return -1;
    if (makeBackup && access(disk, F_OK) == 0)
        MakeBackupFile(disk, false);
    char temp[520];
    snprintf(temp, sizeof(temp), "%s.tmp", disk);
    unlink(temp); // made anew, exclusively: never through a link planted at the name
    FILE* file = fopen(temp, "wbx");
    if (!file) {
        DebugPrintf("ERROR : cannot write '%s'\n", path);
        return -1;
    }
    // The data is flushed and synced before the rename, so the final name does not come to stand
    // for contents still waiting in memory. The && chain stops at the first failure.
    bool ok = ArchDatWrite(m_store, file) == 0 && fflush(file) == 0 && fsync(fileno(file)) == 0;
    // fclose stands first so that the file is closed even when writing has already failed; its own
    // failure also counts, since it may be the one to report a write error.
    ok = fclose(file) == 0 && ok;
    if (!ok || rename(temp, disk) != 0) {
        remove(temp);
        DebugPrintf("ERROR : cannot write '%s'\n", path);
        return -1;
    }
    return 0;
}

int CIniFile::ReadBool(const char* section, const char* key, int32_t* out) {
    return ArchDatGetBool(m_store, section, key, out);
}
int CIniFile::ReadInt(const char* section, const char* key, int32_t* out) {
    return ArchDatGetLong(m_store, section, key, out);
}
int CIniFile::ReadFloat(const char* section, const char* key, float* out) {
    return ArchDatGetFloat(m_store, section, key, out);
}
int CIniFile::ReadString(const char* section, const char* key, char* out, int size) {
    return ArchDatGetText(m_store, section, key, out, size);
}

// Any non-zero status from ReadBool, whether the key is missing or its value unreadable, selects
// the default. GetInt and GetFloat follow the same rule.
bool CIniFile::GetBool(const char* section, const char* key, bool defaultValue) {
    int32_t v = 0;
    return ReadBool(section, key, &v) == 0 ? v != 0 : defaultValue;
}

int CIniFile::GetInt(const char* section, const char* key, int defaultValue) {
    int32_t v = 0;
    return ReadInt(section, key, &v) == 0 ? v : defaultValue;
}

float CIniFile::GetFloat(const char* section, const char* key, float defaultValue) {
    float v = 0;
    return ReadFloat(section, key, &v) == 0 ? v : defaultValue;
}

// Returns buffer, or null when the buffer is unusable or when the read fails and no default text
// was given. Callers passing a null default must test the result.
char* CIniFile::GetStringCopy(const char* section, const char* key, char* buffer, int size, const char* defaultText) {
    if (!buffer || size <= 0)
        return nullptr;
    if (ReadString(section, key, buffer, size) == 0)
        return buffer;
    if (!defaultText)
        return nullptr;
    StrCopyN(buffer, defaultText, (size_t)size);
    return buffer;
}

uint32_t CIniFile::GetRGBA(const char* section, const char* key, uint32_t defaultColour) {
    char value[ARCHDAT_VALUE_SIZE];
    uint8_t r, g, b, a;
    const int line = ArchDatFindValue(m_store, section, key, value);
    if (line <= 0)
        return defaultColour;
    // The four numbers are separated by blanks and each must lie in 0..255. The text order is red,
    // green, blue, alpha, but alpha goes to the top byte: "255 128 0 64" gives 0x40FF8000.
    if (ReadFieldsV(value, "&b&b&b&b", &r, &g, &b, &a) != 4) {
        ArchDatReportLine(m_store, line);
        return defaultColour;
    }
    return (uint32_t)a << 24 | (uint32_t)r << 16 | (uint32_t)g << 8 | b;
}

bool CIniFile::GetV4D(const char* section, const char* key, V4D* out, const V4D& defaultValue) {
    *out = defaultValue;
    char value[ARCHDAT_VALUE_SIZE];
    const int line = ArchDatFindValue(m_store, section, key, value);
    if (line <= 0)
        return false;
    if (ReadFieldsV(value, "&f&f&f&f", &out->x, &out->y, &out->z, &out->w) != 4) {
        ArchDatReportLine(m_store, line);
        return false;
    }
    return true;
}

// Reads into a local vector first, so out keeps its old contents on both failures, even if the
// first numbers were good.
int CIniFile::ReadV3D(const char* section, const char* key, V3D* out) {
    char value[ARCHDAT_VALUE_SIZE];
    V3D v;
    const int line = ArchDatFindValue(m_store, section, key, value);
    if (line <= 0)
        return -1;
    if (ReadFieldsV(value, "&f&f&f", &v.x, &v.y, &v.z) != 3) {
        ArchDatReportLine(m_store, line);
        return -2;
    }
    *out = v;
    return 0;
}

V3D CIniFile::GetV3D(const char* section, const char* key, const V3D& defaultValue) {
    V3D v;
    return ReadV3D(section, key, &v) == 0 ? v : defaultValue;
}

void CIniFile::GetV2D(const char* section, const char* key, float out[2], const float defaultValue[2]) {
    char value[ARCHDAT_VALUE_SIZE];
    float v[2];
    const int line = ArchDatFindValue(m_store, section, key, value);
    // Both numbers must read, otherwise both defaults are used; a half-read pair is never mixed
    // with a default. A missing key is silent, while a line that does not read is reported.
    const bool read = line > 0 && ReadFieldsV(value, "&f&f", &v[0], &v[1]) == 2;
    if (line > 0 && !read)
        ArchDatReportLine(m_store, line);
    out[0] = read ? v[0] : defaultValue[0];
    out[1] = read ? v[1] : defaultValue[1];
}

int CIniFile::SetBool(const char* section, const char* key, bool value) {
    return ArchDatSetBool(m_store, section, key, value);
}
int CIniFile::SetInt(const char* section, const char* key, int value) {
    return ArchDatSetInt(m_store, section, key, value);
}

int CIniFile::SetFloat(const char* section, const char* key, float value, int decimals) {
    char text[64];
    if (decimals < 0)
        decimals = 0;
    // With 20 decimals the longest finite float takes 61 characters (sign, 39 digits, point, 20
    // decimals), which fits text with its terminator.
    if (decimals > 20)
        decimals = 20;
    if (snprintf(text, sizeof(text), "%.*f", decimals, (double)value) >= (int)sizeof(text))
        snprintf(text, sizeof(text), "%g", (double)value);
    return ArchDatSetValue(m_store, section, key, text);
}

int CIniFile::SetString(const char* section, const char* key, const char* text) {
    return ArchDatSetValue(m_store, section, key, text);
}

int CIniFile::InsertLine(const char* text, int position) {
    // The position names the line after which the text goes, so the line count means the end.
    if (position < 0)
        position = ArchDatLineCount(m_store);
    return ArchDatInsertLine(m_store, text, position);
}

void CIniFile::DeleteLine(int index) {
    ArchDatDeleteLine(m_store, index);
}
int CIniFile::GetEntryCount() const {
    return ArchDatLineCount(m_store);
}

// Gives null for index 0, negative indexes and lines the store does not have. The text stays the
// store's own; callers must not free it.
const char* CIniFile::GetEntryText(int index) {
    ArchDatLine* line = index > 0 ? ArchDatGetLine(m_store, index) : nullptr;
    return line ? line->text : nullptr;
}

int CIniFile::GetLineKind(int index) {
    return ArchDatLineKind(m_store, index);
}

// Extracts the name between the brackets without surrounding blanks: "[ Video ]" gives "Video",
// and with size 4 it is cut to "Vid". False means the line is no section or the buffer is
// unusable, and the buffer is then untouched.
bool CIniFile::GetSectionName(int index, char* buffer, int size) {
    if (!buffer || size <= 0 || GetLineKind(index) != ARCHDAT_SECTION)
        return false;
    const char* s = GetEntryText(index);
    while (*s == ' ' || *s == '\t')
        ++s;
    ++s; // '['
    while (*s == ' ' || *s == '\t')
        ++s;
    // without its ']' the name runs to the end of the line
    const char* e = strchr(s, ']');
    if (!e)
        e = s + strlen(s);
    while (e > s && (e[-1] == ' ' || e[-1] == '\t'))
        --e;
    size_t n = (size_t)(e - s);
    if (n > (size_t)size - 1)
        n = (size_t)size - 1;
    memcpy(buffer, s, n);
    buffer[n] = 0;
    return true;
}

int CIniFile::FindSection(const char* name, int firstLine) {
    return ArchDatFindSection(m_store, name, firstLine);
}

int CIniFile::FindKey(const char* key, int firstLine, char* value, int size) {
    return ArchDatFindKey(m_store, key, firstLine, value, size);
}

void CIniFile::MergeTriples(ArchDat* other) {
    int count = ArchDatLineCount(other);
    for (int i = 1; i <= count; ++i) {
        char section[128], key[128], value[256];
        // Each width is one less than its array, leaving a byte for the terminator.
        // "Video,Width,640" sets Width in section Video to 640. A section or key longer than 127
        // characters stops short of its comma, so the count stays below 3 and the line is skipped;
        // a longer value is cut at 255. An empty value also skips the line.
        if (ReadFieldsV(ArchDatGetLine(other, i)->text, "&.*t,&.*t,&.*t", 127, section, 127, key, 255, value) == 3)
            ArchDatSetValue(m_store, section, key, value);
    }
}

// Writes the number 1, the line count and then each line's text. ReadChunk takes them in exactly
// this order, so the two must change together.
int CIniFile::WriteChunk(cChunkStream* stream) {
    if (!stream || !m_store)
        return -1;
    stream->BeginUnsizedChunk("INI");
    stream->WriteInt(1);
    int count = ArchDatLineCount(m_store);
    stream->WriteInt(count);
    for (int i = 1; i <= count; ++i)
        stream->WriteString(ArchDatGetLine(m_store, i)->text);
    stream->EndChunk("INI");
    return stream->GetStatus();
}

// Lines are appended to whatever the store already holds; call Clear first to get only the chunk's
// contents. Lines read before a failure stay in the store.
int CIniFile::ReadChunk(cChunkStream* stream) {
    if (!stream || !m_store)
        return -1;
    stream->ReadChunkHeader("INI");
    stream->ReadInt();
    int32_t count = stream->ReadInt();
    if (count < 0) {
        DebugPrintf("WARNING : INI chunk with %d lines\n", count);
        return stream->SetError();
    }
    char line[ARCHDAT_LINE_MAX + 1]; // a kept line may be 256 characters long
    // every line costs at least its length word: a damaged count ends with the data
    for (int32_t i = 0; i < count && stream->GetStatus() == 0; ++i) {
        if (stream->ReadString(line, (int)sizeof(line)) != 0) {
            DebugPrintf("WARNING : INI chunk line %d does not fit %d bytes\n", i + 1, (int)sizeof(line));
            break;
        }
        ArchDatInsertLine(m_store, line, ArchDatLineCount(m_store));
    }
    return stream->GetStatus();
}

// Writes a presence flag ahead of the chunk, so a null file is legal and costs one number.
int WriteOptionalIni(cChunkStream* stream, CIniFile* file) {
    if (!stream)
        return -1;
    stream->WriteInt(file ? 1 : 0);
    if (file)
        file->WriteChunk(stream);
    return stream->GetStatus();
}

// *out is set only when a file was read completely, and the caller then owns it and must delete
// it. A flag other than 1 leaves *out alone yet can still return 0, so callers should set it to
// null beforehand.
int ReadOptionalIni(cChunkStream* stream, CIniFile** out) {
    if (!stream || !out)
        return -1;
    if (stream->ReadInt() != 1)
        return stream->GetStatus();
    CIniFile* file = new CIniFile();
    if (file->ReadChunk(stream) != 0) {
        delete file;
        return -1;
    }
    *out = file;
    return 0;
}

// CIniFile: how engine code reads and writes line-kept ini files.
//
// One pointer to its line store and nothing else; a CIniFile on the stack is
// the usual way of reading a file. Getters fall back to their defaults for a
// missing section, key or value; setters edit lines in place so every other
// line of the file stays as it was. Names are section then key. A line that
// does not read (no '=', or a value that is not what the getter wants) is
// logged once with the file's name and its line number.
#pragma once

#include "Engine3d/Util/Arch_dat/ArchDat.h"
#include "Global/Math/Vector.h"

#include <cstdint>

class cChunkStream;

class CIniFile {
public:
    CIniFile();
    CIniFile(const char* basePath, const char* overridePath);
    ~CIniFile();
    CIniFile(const CIniFile&) = delete;
    CIniFile& operator=(const CIniFile&) = delete;

    void Clear();
    int Load(const char* basePath, const char* overridePath, bool fromDataFiles);
    int Save(const char* basePath, const char* overridePath, bool makeBackup, bool enabled);

    int ReadBool(const char* section, const char* key, int32_t* out);
    int ReadInt(const char* section, const char* key, int32_t* out);
    int ReadFloat(const char* section, const char* key, float* out);
    int ReadString(const char* section, const char* key, char* out, int size);

    bool GetBool(const char* section, const char* key, bool defaultValue);
    int GetInt(const char* section, const char* key, int defaultValue);
    float GetFloat(const char* section, const char* key, float defaultValue);
    char* GetStringCopy(const char* section, const char* key, char* buffer, int size, const char* defaultText);
    uint32_t GetRGBA(const char* section, const char* key, uint32_t defaultColour);
    bool GetV4D(const char* section, const char* key, V4D* out, const V4D& defaultValue);
    V3D GetV3D(const char* section, const char* key, const V3D& defaultValue);
    // 0 and the vector; -1 when missing; -2 when its value does not read.
    int ReadV3D(const char* section, const char* key, V3D* out);
    void GetV2D(const char* section, const char* key, float out[2], const float defaultValue[2]);

    int SetBool(const char* section, const char* key, bool value);
    int SetInt(const char* section, const char* key, int value);
    int SetFloat(const char* section, const char* key, float value, int decimals);
    int SetString(const char* section, const char* key, const char* text);

    // A negative position appends.
    int InsertLine(const char* text, int position);
    void DeleteLine(int index);
    int GetEntryCount() const;
    const char* GetEntryText(int index);
    int GetLineKind(int index);
    bool GetSectionName(int index, char* buffer, int size);
    int FindSection(const char* name, int firstLine);
    int FindKey(const char* key, int firstLine, char* value, int size);
    // Every line of other read as "section,key,value" and set here.
    void MergeTriples(ArchDat* other);

    int WriteChunk(cChunkStream* stream);
    int ReadChunk(cChunkStream* stream);

    ArchDat* GetStore() { return m_store; }

private:
    static bool BuildPath(char* out, const char* basePath, const char* overridePath);
    ArchDat* m_store;
};

int WriteOptionalIni(cChunkStream* stream, CIniFile* file);
int ReadOptionalIni(cChunkStream* stream, CIniFile** out);

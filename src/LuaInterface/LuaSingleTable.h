// cSingleTable: a small typed tag stream.
//
// A stream is a sequence of one-byte tags each followed by its value
// (little-endian): 0 exit, 1 begin, 2 end, 3 str (u32 length and bytes),
// 4 int, 5 float, 6 v4d (four floats), 7 bool (one byte), 8 blob (i32 size
// and bytes). Scripts write data files from tables with it and read them back;
// the engine's shared instance reads and writes the precompiled script bundle.
// Reading keeps the tag read last; each typed read succeeds only on its own
// tag and then reads the next one. Every stored length is checked against
// what is left of the input: a damaged stream reads as ended (tag exit).
#pragma once

#include "FileSys/AbstractFile/AbstractFile.h"
#include "Global/Name.h"
#include "Global/Script/ScriptMembers.h"

#include <cstdint>

enum eSingleTableTag {
    ST_TAG_EXIT = 0,
    ST_TAG_BEGIN = 1,
    ST_TAG_END = 2,
    ST_TAG_STR = 3,
    ST_TAG_INT = 4,
    ST_TAG_FLOAT = 5,
    ST_TAG_V4D = 6,
    ST_TAG_BOOL = 7,
    ST_TAG_BLOB = 8,
};

// Scripts see it as class "cSingleTable" (methods Open, Close, Read,
// ReadNextType, ReadObject, Write..., fields SourceFile, TargetFile,
// bPrecompile, NextType).
class cSingleTable : public cBaseScriptType {
    SCRIPT_CLASS_DECLARE(cSingleTable);

public:
    cSingleTable();
    ~cSingleTable() override;
    const char* GetTypeName() const override { return "LuaSingleTable"; }
    cSingleTable(const cSingleTable&) = delete;
    cSingleTable& operator=(const cSingleTable&) = delete;

    // Reads TargetFile whole and reads its first tag; false when it cannot be read.
    bool LoadFile();
    // Reads a stream held in memory (copied); the first tag is read.
    bool LoadMemory(const void* bytes, int size);
    void FreeInput();
    uint8_t NextTag();
    uint8_t GetTag() const { return m_tag; }
    const char* TagName() const;

    bool ReadInt(int* value);
    bool ReadFloat(float* value);
    // Stores a terminator; a longer text is cut to capacity - 1.
    bool ReadString(char* buffer, int capacity);
    bool ReadBool(bool* value);
    bool ReadV4d(float* xyzw);
    // Reads the stored size, then size bytes; false when they differ.
    bool ReadBlob(void* buffer, int size);
    // The stored size of the blob at the cursor (tag blob), -1 otherwise.
    int PeekBlobSize();

    bool BeginWrite();
    bool WriteBegin();
    bool WriteEnd();
    bool WriteInt(int value);
    bool WriteFloat(float value);
    bool WriteString(const char* text);
    bool WriteString(const char* text, int length);
    bool WriteBool(bool value);
    bool WriteV4d(float x, float y, float z, float w);
    bool WriteBlob(const void* bytes, int size);
    bool EndWrite();
    bool IsWriting() const { return m_writing; }

    CName SourceFile; // comma-separated sources (bPrecompile)
    CName TargetFile; // read and written

    // Script members (null args: the method exists).
    int ScriptOpen(const sArgCollection* args, lua_State* state);
    int ScriptClose(const sArgCollection* args, lua_State* state);
    int ScriptRead(const sArgCollection* args, lua_State* state);
    int ScriptReadNextType(const sArgCollection* args, lua_State* state);
    int ScriptReadObject(const sArgCollection* args, lua_State* state);
    int ScriptWriteInteger(const sArgCollection* args, lua_State* state);
    int ScriptWriteFloat(const sArgCollection* args, lua_State* state);
    int ScriptWriteV4D(const sArgCollection* args, lua_State* state);
    int ScriptWriteBoolean(const sArgCollection* args, lua_State* state);
    int ScriptWriteString(const sArgCollection* args, lua_State* state);
    int ScriptWriteBegin(const sArgCollection* args, lua_State* state);
    int ScriptWriteEnd(const sArgCollection* args, lua_State* state);
    int ScriptOpenFileOut(const sArgCollection* args, lua_State* state);
    int ScriptCloseFileOut(const sArgCollection* args, lua_State* state);
    bool GetPrecompile() const;
    const char* GetNextType() const { return TagName(); }

protected:
    bool Take(void* out, int count);
    void Broken(const char* what);
    bool Put(const void* bytes, int count);
    bool PutTag(uint8_t tag);

    int m_inputSize;
    unsigned char* m_input;
    uint8_t m_tag;
    cFile m_output;
    bool m_writing;
    int m_pos; // read cursor into m_input
};

// The engine's own instance (precompiled bundle, Game library, action system).
cSingleTable& SharedSingleTable();

// True when the target is older than any of the comma-separated sources or
// missing; always false in pack mode.
bool NeedsRebuild(const char* sources, const char* target);

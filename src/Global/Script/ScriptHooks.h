// The seam between reflection and the script interface.
//
// Reflection sits below the script machine, so every call it makes into it
// goes through a hook that the script interface installs: creating and
// releasing an object's script table, the "uData" fields kept in that table,
// pushing results by argument letters, method closures, and the name of a
// script-function handle. A hook left null means "no script machine": the
// call answers false/0 and changes nothing. Method arguments arrive as an
// argument collection (letters plus values packed in letter order) that
// cScriptArgs reads back.
#pragma once

#include <cstdarg>
#include <cstdint>

struct lua_State;
class cBaseScriptType;

// Script arguments of one call: letters i (int), f (float), o (object id),
// s (u32 length and bytes), each packed little-endian in letter order.
struct sArgCollection {
    enum { MAX_LETTERS = 16, MAX_DATA = 512 };
    char letters[MAX_LETTERS + 1];
    unsigned char data[MAX_DATA];
    int size;
};

struct sScriptHooks {
    // Script table of an object (created on first need, dropped with the object).
    int (*createScriptTable)(cBaseScriptType* object);
    void (*releaseScriptTable)(cBaseScriptType* object);
    // Fields of the script table ("uData" names, key without the prefix).
    bool (*tableBool)(cBaseScriptType* object, const char* key, bool* value, bool set);
    bool (*tableNumber)(cBaseScriptType* object, const char* key, double* value, bool set);
    bool (*tableString)(cBaseScriptType* object, const char* key, const char** value, bool set);
    bool (*tableVector)(cBaseScriptType* object, const char* key, double* x, double* y, double* z, double* w, bool set);
    bool (*tableObject)(cBaseScriptType* object, const char* key, cBaseScriptType** value, bool set);
    // Pushes values by argument letters; returns the number of results.
    int (*pushResults)(lua_State* state, const char* letters, va_list values);
    // Pushes a closure that calls the method of that name on its first argument.
    int (*pushMethodClosure)(lua_State* state, const char* name);
    // Embedded script-function handles (member kind "callback").
    const char* (*functionGetName)(const void* handle);
    bool (*functionSetFunc)(void* handle, const char* text);
};

// The installed hooks; zero until the script interface fills them.
sScriptHooks& ScriptHooks();

// Pushes method results through the installed hook; 0 without one.
int ScriptPushResults(lua_State* state, const char* letters, ...);

// Reads an argument collection in letter order. Every read fails (false)
// once the letters or the data run out, or the letter does not match.
class cScriptArgs {
public:
    explicit cScriptArgs(const sArgCollection* args) : m_args(args), m_letter(0), m_offset(0) {}

    // True when the call passed exactly these letters.
    bool Match(const char* letters) const;
    const char* GetLetters() const { return m_args ? m_args->letters : ""; }

    bool ReadInt(int* value);
    bool ReadFloat(float* value);
    // A dead or unknown object reads as null (and succeeds).
    bool ReadObject(cBaseScriptType** value);
    // Copies the text, cut to size - 1 characters; always terminated.
    bool ReadString(char* buffer, int size);

private:
    bool Take(char letter, int bytes);

    const sArgCollection* m_args;
    int m_letter;
    int m_offset;
};

// Builds argument collections on the engine side (tests, native callers).
class cScriptArgsWriter {
public:
    explicit cScriptArgsWriter(sArgCollection* args);
    bool WriteInt(int value);
    bool WriteFloat(float value);
    bool WriteObject(cBaseScriptType* object);
    bool WriteString(const char* text);

private:
    bool Put(char letter, const void* bytes, int count);

    sArgCollection* m_args;
};

// CTablaHash: the string-keyed symbol table of the engine's text formats.
//
// A fixed number of buckets chosen at creation, the ELF hash of the name,
// new entries at the front of their bucket, names compared exactly. A value
// is an integer or an object pointer.
#pragma once

#include <cstdint>

class CTablaHash {
public:
    explicit CTablaHash(int bucketCount);
    ~CTablaHash();
    CTablaHash(const CTablaHash&) = delete;
    CTablaHash& operator=(const CTablaHash&) = delete;

    void Clear();
    // -1 when the name is already present (with a warning when report is set), else 0.
    int Insert(const char* name, intptr_t value, bool report);
    int Find(const char* name, intptr_t* out) const;
    int InsertPointer(const void* object, intptr_t value);
    int FindPointer(const void* object, intptr_t* out) const;

    static uint32_t Hash(const char* name);

private:
    struct Entry {
        Entry* next;
        char* name;
        intptr_t value;
    };
    int m_bucketCount;
    Entry** m_buckets;
    int m_entryArrays;
};

// CHashTable: a small chained hash table from a text key to a 32-bit value
// (a number or a handle).
//
// The bucket count is fixed at Init and never grows; new entries go to the
// head of their bucket. Keys are hashed with the PJW (ELF) hash; a table that
// is not case-sensitive folds ASCII letters only. Number keys are the text of
// the number as eight upper-case hexadecimal digits. Entries are blocks of the
// shared small-block pool (MEMORY_TYPE_HashPoolAlloc) holding their own copy
// of the key. A table without buckets (never initialised, or destroyed)
// answers every look-up with false and adds nothing. Not thread-safe.
#pragma once

#include "Global/Name.h"

#include <cstdint>

class CHashTable {
public:
    struct Entry {
        uint32_t value;
        CName key;
        Entry* next;
    };

    CHashTable() = default;
    ~CHashTable() { Destroy(); }
    CHashTable(const CHashTable&) = delete;
    CHashTable& operator=(const CHashTable&) = delete;

    // Allocates and clears the buckets (a table already made is emptied first).
    void Init(int bucketCount, bool caseSensitive);
    // Only sensible while the table is empty.
    void SetCaseSensitive(bool on) { m_caseSensitive = on; }

    uint32_t HashKey(const char* key) const;
    Entry* FindInBucket(const char* key, uint32_t bucket) const;

    bool Find(const char* key, uint32_t* value) const;
    // Replaces the value of a key present; never adds.
    bool Set(const char* key, uint32_t value);
    // False when the key is present (the table unchanged; with warn a warning line).
    bool Add(const char* key, uint32_t value, bool warn);
    // No check for a key already present.
    Entry* InsertAt(const char* key, uint32_t bucket, uint32_t value);
    bool Remove(const char* key);
    // Empties every bucket; the buckets stay.
    void RemoveAll();
    // Empties the table and frees the buckets.
    void Destroy();

    bool FindByInt(int key, uint32_t* value) const;
    bool SetByInt(int key, uint32_t value);
    bool AddByInt(int key, uint32_t value, bool warn);

    int GetBucketCount() const { return m_bucketCount; }
    bool IsCaseSensitive() const { return m_caseSensitive; }

private:
    int m_bucketCount = 0;
    Entry** m_buckets = nullptr;
    bool m_caseSensitive = false;
};

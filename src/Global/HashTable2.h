// CHashTable2 and CHashTable2b: chained hash tables from a number key to a
// record of three words.
//
// CHashTable2 is keyed by 32-bit numbers (usually HashString32 of a text),
// CHashTable2b by 64-bit numbers (HashString64). The bucket of a key is the
// key modulo the bucket count, which is fixed at construction. New entries go
// to the head of their bucket; First walks a table entry by entry while it is
// emptied. Entries come from the block pools under MEMORY_TYPE_HashPoolAlloc.
#pragma once

#include <cstdint>

template <class Key> class CKeyHashTable {
public:
    struct Entry {
        uintptr_t words[3];
        Key key;
        Entry* next;
    };

    explicit CKeyHashTable(uint32_t bucketCount);
    ~CKeyHashTable();
    CKeyHashTable(const CKeyHashTable&) = delete;
    CKeyHashTable& operator=(const CKeyHashTable&) = delete;

    uint32_t Hash(Key key) const { return m_bucketCount ? static_cast<uint32_t>(key % m_bucketCount) : 0; }
    Entry* Insert(Key key, uint32_t bucket, const uintptr_t words[3]);
    // False when the key is present (the old words kept).
    bool InsertUnique(Key key, const uintptr_t words[3], bool log);
    bool Lookup(Key key, uintptr_t words[3]) const;
    bool FindEntry(Key key, Entry** entry) const;
    bool Remove(Key key);
    // Removes that very entry (several entries may share a key); false when absent.
    bool RemoveEntry(const Entry* entry);
    // Head entry of the lowest non-empty bucket, null when empty.
    Entry* First() const;
    void Clear();

    uint32_t GetBucketCount() const { return m_bucketCount; }
    Entry* GetBucket(uint32_t bucket) const { return bucket < m_bucketCount ? m_buckets[bucket] : nullptr; }

private:
    uint32_t m_bucketCount;
    Entry** m_buckets;
    uint8_t m_unused;
};

extern template class CKeyHashTable<uint32_t>;
extern template class CKeyHashTable<uint64_t>;

class CHashTable2 : public CKeyHashTable<uint32_t> {
public:
    using CKeyHashTable<uint32_t>::CKeyHashTable;
};

class CHashTable2b : public CKeyHashTable<uint64_t> {
public:
    using CKeyHashTable<uint64_t>::CKeyHashTable;
};

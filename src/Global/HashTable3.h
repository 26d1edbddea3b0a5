// CHashTable3: chained hash table from names to one pointer-sized value.
//
// The bucket count is fixed at construction (users choose 457) and the table
// never rehashes. Names are hashed with the ELF/PJW hash; a table that is not
// case-sensitive folds A-Z in the hash and compares without case. Names are
// not copied: each text must outlive its entry. New entries go to the head
// of their bucket, so the newest of equal names is found first. Entries come
// from the block pools under MEMORY_TYPE_HashPoolAlloc.
#pragma once

#include <cstdint>

class CHashTable3 {
public:
    struct Entry {
        void* value;
        const char* name;
        Entry* next;
        uint32_t hash; // the name's full hash, so most mismatches never touch the text
    };

    CHashTable3(uint32_t bucketCount, bool caseSensitive);
    ~CHashTable3();
    CHashTable3(const CHashTable3&) = delete;
    CHashTable3& operator=(const CHashTable3&) = delete;

    uint32_t Hash(const char* name) const;
    Entry* Find(const char* name, uint32_t bucket) const;
    // Adds at the head of the bucket without looking for the name.
    Entry* Insert(const char* name, uint32_t bucket, void* value);
    // False (and the old value kept) when the name is present.
    bool InsertUnique(const char* name, void* value, bool log);
    bool Lookup(const char* name, void** value) const;
    // Unlinks the name's entry, giving its value; false when absent.
    bool Remove(const char* name, void** value);
    // Only meaningful while the table is empty.
    void SetCaseSensitive(bool on) { m_caseSensitive = on; }
    bool IsCaseSensitive() const { return m_caseSensitive; }
    void Clear();

    uint32_t GetBucketCount() const { return m_bucketCount; }
    Entry* GetBucket(uint32_t bucket) const { return bucket < m_bucketCount ? m_buckets[bucket] : nullptr; }

private:
    uint32_t FullHash(const char* name) const;
    Entry* FindHashed(const char* name, uint32_t hash) const;

    uint32_t m_bucketCount;
    Entry** m_buckets;
    bool m_caseSensitive;
};

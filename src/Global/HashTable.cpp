// Text-keyed hash table (see HashTable.h).
#include "Global/HashTable.h"

#include "Global/Malloc2/Malloc2.h"
#include "Global/fixmempool/FixMemPool.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

namespace {

// Fixed-width hex gives each int one distinct text key: 255 becomes "000000FF" and -1 becomes
// "FFFFFFFF". Eight digits and the terminator fit in the 12 bytes. These keys share the table with
// text keys, so Find("000000FF") also meets an entry added for 255.
void IntKey(int key, char (&out)[12]) {
    std::snprintf(out, sizeof out, "%08X", static_cast<unsigned>(key));
}

} // namespace

// Drops all existing entries first. Case sensitivity must be fixed before anything is added,
// because both the bucket choice and the comparison depend on it.
void CHashTable::Init(int bucketCount, bool caseSensitive) {
    Destroy();
    m_caseSensitive = caseSensitive;
    if (bucketCount < 1) {
        DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : CHashTable: bucket count %d, table left empty\n", bucketCount);
        return;
    }
    m_buckets = static_cast<Entry**>(
        MemAllocZero(sizeof(Entry*) * size_t(bucketCount), __FILE__, __LINE__, MEMORY_TYPE_Unknown));
    // A failed allocation leaves the count at 0, which the other methods treat as an empty table.
    m_bucketCount = m_buckets ? bucketCount : 0;
}

// Case folding here must agree with the strcasecmp lookups, or equal keys would land in different
// buckets. Ignoring case, "AB" gives 97 * 16 + 98 = 1650, which is bucket 2 of 16.
uint32_t CHashTable::HashKey(const char* key) const {
    uint32_t h = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(key ? key : ""); *p; ++p) {
        unsigned c = *p;
        if (!m_caseSensitive && c >= 'A' && c <= 'Z')
            c += 32;
        h = (h << 4) + c;
        // Folds the top four bits into bits 4 to 7 and clears them, so the next shift by 4 loses
        // none.
        if (h >= 0x10000000u)
            h = (h ^ ((h >> 24) & 0xF0u)) & 0x0FFFFFFFu;
    }
    // An empty table has no bucket to name: its callers check the count first.
    return m_bucketCount > 0 ? h % uint32_t(m_bucketCount) : 0;
}

CHashTable::Entry* CHashTable::FindInBucket(const char* key, uint32_t bucket) const {
    if (!key || m_bucketCount < 1 || bucket >= uint32_t(m_bucketCount))
        return nullptr;
    for (Entry* e = m_buckets[bucket]; e; e = e->next) {
        const char* k = e->key.c_str() ? e->key.c_str() : "";
        if (m_caseSensitive ? std::strcmp(k, key) == 0 : strcasecmp(k, key) == 0)
            return e;
    }
    return nullptr;
}

// On a miss the output is left untouched; a null output just tests presence.
bool CHashTable::Find(const char* key, uint32_t* value) const {
    Entry* e = FindInBucket(key, HashKey(key));
    if (e && value)
        *value = e->value;
    return e != nullptr;
}

// Changes an existing entry only; a missing key is not added.
bool CHashTable::Set(const char* key, uint32_t value) {
    Entry* e = FindInBucket(key, HashKey(key));
    if (e)
        e->value = value;
    return e != nullptr;
}

// A duplicate keeps its old value and returns false, as does a failed allocation.
bool CHashTable::Add(const char* key, uint32_t value, bool warn) {
    if (!key || m_bucketCount < 1)
        return false;
    const uint32_t bucket = HashKey(key);
    if (FindInBucket(key, bucket)) {
        if (warn)
            DebugPrintfCh(DEBUG_CH_WARNING, "CHashTable: Symbol already defined: '%s'\n", key);
        return false;
    }
    return InsertAt(key, bucket, value) != nullptr;
}

// Does not look for duplicates, and the bucket must be the key's own hash, or later lookups miss
// the entry.
CHashTable::Entry* CHashTable::InsertAt(const char* key, uint32_t bucket, uint32_t value) {
    if (m_bucketCount < 1 || bucket >= uint32_t(m_bucketCount))
        return nullptr;
    void* block = PoolAlloc(sizeof(Entry), MEMORY_TYPE_HashPoolAlloc);
    if (!block)
        return nullptr;
    Entry* e = new (block) Entry{value, CName(key), m_buckets[bucket]};
    m_buckets[bucket] = e;
    return e;
}

bool CHashTable::Remove(const char* key) {
    if (!key || m_bucketCount < 1)
        return false;
    // Walking the links rather than the entries lets the bucket head and later entries be unlinked
    // the same way.
    for (Entry** link = &m_buckets[HashKey(key)]; *link; link = &(*link)->next) {
        Entry* e = *link;
        const char* k = e->key.c_str() ? e->key.c_str() : "";
        if (m_caseSensitive ? std::strcmp(k, key) == 0 : strcasecmp(k, key) == 0) {
            *link = e->next;
            // The entry was built by placement new in pool memory, so its destructor is run by
            // hand before the block goes back.
            e->~Entry();
            PoolFree(e, MEMORY_TYPE_HashPoolAlloc);
            return true;
        }
    }
    return false;
}

// Keeps the bucket array, so the table can be filled again without Init.
void CHashTable::RemoveAll() {
    for (int b = 0; b < m_bucketCount; ++b) {
        Entry* e = m_buckets[b];
        while (e) {
            Entry* next = e->next;
            e->~Entry();
            PoolFree(e, MEMORY_TYPE_HashPoolAlloc);
            e = next;
        }
        m_buckets[b] = nullptr;
    }
}

// Entries go first, since they are reachable only through the bucket array.
void CHashTable::Destroy() {
    RemoveAll();
    MemFree(m_buckets);
    m_buckets = nullptr;
    m_bucketCount = 0;
}

bool CHashTable::FindByInt(int key, uint32_t* value) const {
    char text[12];
    IntKey(key, text);
    return Find(text, value);
}

bool CHashTable::SetByInt(int key, uint32_t value) {
    char text[12];
    IntKey(key, text);
    return Set(text, value);
}

bool CHashTable::AddByInt(int key, uint32_t value, bool warn) {
    char text[12];
    IntKey(key, text);
    return Add(text, value, warn);
}

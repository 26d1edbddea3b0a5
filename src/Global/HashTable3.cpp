// Name-keyed hash table.
#include "Global/HashTable3.h"

#include "Global/Malloc2/Malloc2.h"
#include "Global/TextHelpers.h"
#include "Global/fixmempool/FixMemPool.h"
#include "Main/Debug/DebugOutput.h"

#include <cstring>
#include <strings.h>

namespace {

// Must agree with the folding in FullHash: names that are equal here have to hash alike, or a
// look-up would search the wrong bucket.
inline bool SameName(const char* a, const char* b, bool caseSensitive) {
    return caseSensitive ? std::strcmp(a, b) == 0 : strcasecmp(a, b) == 0;
}

} // namespace

CHashTable3::CHashTable3(uint32_t bucketCount, bool caseSensitive)
    : m_bucketCount(bucketCount), m_buckets(nullptr), m_caseSensitive(caseSensitive) {
    if (m_bucketCount == 0) {
        // The bucket index divides by the count.
        DebugPrintf("ERROR : CHashTable3: bucket count 0, using 1\n");
        m_bucketCount = 1;
    }
    m_buckets = static_cast<Entry**>(MEM_ALLOC_ZERO(m_bucketCount * sizeof(Entry*), MEMORY_TYPE_Unknown));
    // With a count of 0 the public methods return early or skip their loops, so the null array is
    // never indexed.
    if (!m_buckets)
        m_bucketCount = 0;
}

CHashTable3::~CHashTable3() {
    Clear();
    MemFree(m_buckets);
    m_buckets = nullptr;
    m_bucketCount = 0;
}

uint32_t CHashTable3::FullHash(const char* name) const {
    uint32_t h = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        uint32_t b = *p;
        // The unsigned subtraction tests both ends of A-Z at once. 'C' gives 67 - 65 = 2 and
        // becomes 99, 'c'; '@' gives 64 - 65, which wraps to a huge number and stays unchanged.
        if (!m_caseSensitive && b - 'A' < 26u)
            b += 32;
        h = SymbolHashStep(h, b);
    }
    return h;
}

uint32_t CHashTable3::Hash(const char* name) const {
    if (!name || m_bucketCount == 0)
        return 0;
    return FullHash(name) % m_bucketCount;
}

// Callers must have ruled out a null name and a table without buckets, as the modulo would divide
// by zero.
CHashTable3::Entry* CHashTable3::FindHashed(const char* name, uint32_t hash) const {
    for (Entry* e = m_buckets[hash % m_bucketCount]; e; e = e->next) {
        if (e->hash == hash && SameName(e->name, name, m_caseSensitive))
            return e;
    }
    return nullptr;
}

// The bucket must come from Hash(name). Only that chain is searched, and by text alone, without
// the stored hash.
CHashTable3::Entry* CHashTable3::Find(const char* name, uint32_t bucket) const {
    if (!name || bucket >= m_bucketCount)
        return nullptr;
    for (Entry* e = m_buckets[bucket]; e; e = e->next) {
        if (SameName(e->name, name, m_caseSensitive))
            return e;
    }
    return nullptr;
}

CHashTable3::Entry* CHashTable3::Insert(const char* name, uint32_t bucket, void* value) {
    if (!name || bucket >= m_bucketCount)
        return nullptr;
    Entry* e = static_cast<Entry*>(PoolAlloc(sizeof(Entry), MEMORY_TYPE_HashPoolAlloc));
    if (!e)
        return nullptr;
    e->value = value;
    e->name = name;
    // FindHashed and Remove compare this full hash, not the bucket number, so it must be stored
    // even though the caller already knows the bucket.
    e->hash = FullHash(name);
    e->next = m_buckets[bucket];
    m_buckets[bucket] = e;
    return e;
}

bool CHashTable3::InsertUnique(const char* name, void* value, bool log) {
    if (!name)
        return false;
    if (m_bucketCount == 0)
        return false;
    uint32_t hash = FullHash(name);
    if (FindHashed(name, hash)) {
        if (log)
            DebugPrintf("CHashTable3: Symbol already defined: '%s'\n", name);
        return false;
    }
    // The same full hash serves the duplicate check and the bucket, so both refer to one chain.
    // False here means the entry could not be allocated.
    return Insert(name, hash % m_bucketCount, value) != nullptr;
}

bool CHashTable3::Lookup(const char* name, void** value) const {
    if (!name || m_bucketCount == 0)
        return false;
    Entry* e = FindHashed(name, FullHash(name));
    if (!e)
        return false;
    if (value)
        *value = e->value;
    return true;
}

// Takes out the newest of equal names, so an older one becomes visible again. The value is handed
// back, not freed, and *value is left alone on a miss.
bool CHashTable3::Remove(const char* name, void** value) {
    if (!name || m_bucketCount == 0)
        return false;
    const uint32_t hash = FullHash(name);
    for (Entry** link = &m_buckets[hash % m_bucketCount]; *link; link = &(*link)->next) {
        Entry* e = *link;
        if (e->hash != hash || !SameName(e->name, name, m_caseSensitive))
            continue;
        *link = e->next;
        if (value)
            *value = e->value;
        PoolFree(e, MEMORY_TYPE_HashPoolAlloc);
        return true;
    }
    return false;
}

// Frees the entries only; the names and the objects behind the values belong to the users of the
// table.
void CHashTable3::Clear() {
    for (uint32_t i = 0; i < m_bucketCount; ++i) {
        Entry* e = m_buckets[i];
        while (e) {
            Entry* next = e->next;
            PoolFree(e, MEMORY_TYPE_HashPoolAlloc);
            e = next;
        }
        m_buckets[i] = nullptr;
    }
}

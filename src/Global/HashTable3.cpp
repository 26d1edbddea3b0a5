// Name-keyed hash table.
#include "Global/HashTable3.h"

#include "Global/Malloc2/Malloc2.h"
#include "Global/fixmempool/FixMemPool.h"
#include "Main/Debug/DebugOutput.h"

#include <cstring>
#include <strings.h>

CHashTable3::CHashTable3(uint32_t bucketCount, bool caseSensitive)
    : m_bucketCount(bucketCount), m_buckets(nullptr), m_unused(0), m_caseSensitive(caseSensitive) {
    if (m_bucketCount == 0) {
        // The bucket index divides by the count.
        DebugPrintf("ERROR : CHashTable3: bucket count 0, using 1\n");
        m_bucketCount = 1;
    }
    m_buckets = static_cast<Entry**>(MEM_ALLOC_ZERO(m_bucketCount * sizeof(Entry*), MEMORY_TYPE_Unknown));
    if (!m_buckets)
        m_bucketCount = 0;
}

CHashTable3::~CHashTable3() {
    Clear();
    MemFree(m_buckets);
    m_buckets = nullptr;
    m_bucketCount = 0;
}

uint32_t CHashTable3::Hash(const char* name) const {
    if (!name || m_bucketCount == 0)
        return 0;
    uint32_t h = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        uint32_t b = *p;
        if (!m_caseSensitive && b >= 'A' && b <= 'Z')
            b += 32;
        h = (h << 4) + b;
        if (h & 0xF0000000u)
            h = (h ^ ((h >> 24) & 0xF0u)) & 0x0FFFFFFFu;
    }
    return h % m_bucketCount;
}

CHashTable3::Entry* CHashTable3::Find(const char* name, uint32_t bucket) const {
    if (!name || bucket >= m_bucketCount)
        return nullptr;
    for (Entry* e = m_buckets[bucket]; e; e = e->next) {
        if (m_caseSensitive ? std::strcmp(e->name, name) == 0 : strcasecmp(e->name, name) == 0)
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
    e->next = m_buckets[bucket];
    m_buckets[bucket] = e;
    return e;
}

bool CHashTable3::InsertUnique(const char* name, void* value, bool log) {
    if (!name)
        return false;
    uint32_t bucket = Hash(name);
    if (Find(name, bucket)) {
        if (log)
            DebugPrintf("CHashTable3: Symbol already defined: '%s'\n", name);
        return false;
    }
    return Insert(name, bucket, value) != nullptr;
}

bool CHashTable3::Lookup(const char* name, void** value) const {
    Entry* e = Find(name, Hash(name));
    if (!e)
        return false;
    if (value)
        *value = e->value;
    return true;
}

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

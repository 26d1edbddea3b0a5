// Number-keyed hash tables.
#include "Global/HashTable2.h"

#include "Global/Malloc2/Malloc2.h"
#include "Global/fixmempool/FixMemPool.h"
#include "Main/Debug/DebugOutput.h"

#include <cstring>

namespace {

// InsertUnique picks one of the two overloads by its Key type, so each table logs under its own
// name with its full key width, 8 hexadecimal digits here and 16 for 64-bit keys.
void LogDuplicate(uint32_t key) {
    DebugPrintf("CHashTable2: Symbol already defined: '%08X'\n", key);
}

void LogDuplicate(uint64_t key) {
    DebugPrintf("CHashTable2b: Symbol already defined: '%016llX'\n", static_cast<unsigned long long>(key));
}

} // namespace

template <class Key>
CKeyHashTable<Key>::CKeyHashTable(uint32_t bucketCount) : m_bucketCount(bucketCount), m_buckets(nullptr), m_unused(0) {
    if (m_bucketCount == 0) {
        // The bucket index divides by the count.
        DebugPrintf("ERROR : CHashTable2: bucket count 0, using 1\n");
        m_bucketCount = 1;
    }
    // Zeroed memory makes each bucket an empty chain. If the allocation fails the count drops to
    // 0, and the count checks in the other methods then keep them off the null array.
    m_buckets = static_cast<Entry**>(MEM_ALLOC_ZERO(m_bucketCount * sizeof(Entry*), MEMORY_TYPE_Unknown));
    if (!m_buckets)
        m_bucketCount = 0;
}

template <class Key> CKeyHashTable<Key>::~CKeyHashTable() {
    Clear();
    MemFree(m_buckets);
    m_buckets = nullptr;
    m_bucketCount = 0;
}

// The caller passes Hash(key) as bucket, and only its range is checked. With 10 buckets, key 23
// belongs in bucket 3; placed in bucket 4 it would never be found by key. Equal keys are accepted,
// the newest hiding the older ones. Null words store zeros.
template <class Key>
typename CKeyHashTable<Key>::Entry* CKeyHashTable<Key>::Insert(Key key, uint32_t bucket, const uintptr_t words[3]) {
    if (bucket >= m_bucketCount)
        return nullptr;
    Entry* e = static_cast<Entry*>(PoolAlloc(sizeof(Entry), MEMORY_TYPE_HashPoolAlloc));
    if (!e)
        return nullptr;
    for (int i = 0; i < 3; ++i)
        e->words[i] = words ? words[i] : 0;
    e->key = key;
    e->next = m_buckets[bucket];
    m_buckets[bucket] = e;
    return e;
}

// False also means that no entry could be allocated or that the table has no buckets.
template <class Key> bool CKeyHashTable<Key>::InsertUnique(Key key, const uintptr_t words[3], bool log) {
    if (FindEntry(key, nullptr)) {
        if (log)
            LogDuplicate(key);
        return false;
    }
    return Insert(key, Hash(key), words) != nullptr;
}

template <class Key> bool CKeyHashTable<Key>::FindEntry(Key key, Entry** entry) const {
    if (m_bucketCount == 0)
        return false;
    for (Entry* e = m_buckets[Hash(key)]; e; e = e->next) {
        if (e->key == key) {
            if (entry)
                *entry = e;
            return true;
        }
    }
    return false;
}

// On a miss the caller's words stay as they were.
template <class Key> bool CKeyHashTable<Key>::Lookup(Key key, uintptr_t words[3]) const {
    Entry* e = nullptr;
    if (!FindEntry(key, &e))
        return false;
    if (words)
        std::memcpy(words, e->words, sizeof(e->words));
    return true;
}

template <class Key> bool CKeyHashTable<Key>::Remove(Key key) {
    if (m_bucketCount == 0)
        return false;
    // link addresses the pointer that leads to the current entry, either the bucket head or the
    // previous next, so unlinking the first entry needs no special case.
    for (Entry** link = &m_buckets[Hash(key)]; *link; link = &(*link)->next) {
        Entry* e = *link;
        if (e->key == key) {
            *link = e->next;
            PoolFree(e, MEMORY_TYPE_HashPoolAlloc);
            return true;
        }
    }
    return false;
}

// Compares addresses, but reads entry->key first to choose the bucket, so entry must still be
// allocated.
template <class Key> bool CKeyHashTable<Key>::RemoveEntry(const Entry* entry) {
    if (m_bucketCount == 0 || !entry)
        return false;
    for (Entry** link = &m_buckets[Hash(entry->key)]; *link; link = &(*link)->next) {
        if (*link == entry) {
            Entry* e = *link;
            *link = e->next;
            PoolFree(e, MEMORY_TYPE_HashPoolAlloc);
            return true;
        }
    }
    return false;
}

template <class Key> typename CKeyHashTable<Key>::Entry* CKeyHashTable<Key>::First() const {
    for (uint32_t i = 0; i < m_bucketCount; ++i) {
        if (m_buckets[i])
            return m_buckets[i];
    }
    return nullptr;
}

template <class Key> void CKeyHashTable<Key>::Clear() {
    for (uint32_t i = 0; i < m_bucketCount; ++i) {
        Entry* e = m_buckets[i];
        while (e) {
            // Read before the entry goes back to the pool.
            Entry* next = e->next;
            PoolFree(e, MEMORY_TYPE_HashPoolAlloc);
            e = next;
        }
        m_buckets[i] = nullptr;
    }
}

// The method bodies are visible only in this source, so another key type needs its own
// instantiation here.
template class CKeyHashTable<uint32_t>;
template class CKeyHashTable<uint64_t>;

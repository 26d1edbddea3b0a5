// Symbol table over the ELF hash; entries and name copies from MemAlloc.
#include "Engine3d/Util/Arch_dat/TablaHash.h"

#include "Engine3d/Util/EngineError.h"
#include "Global/Malloc2/Malloc2.h"
#include "Global/TextHelpers.h"

#include <cstdio>
#include <cstring>

// Maps names, or object addresses turned into names, to integer values through chained buckets.
// Insert refuses duplicates by asking Find first, and both pick the bucket from Hash modulo the
// bucket count, which is forced to at least 1 so the modulo is defined. Clear frees the bucket
// array too; the count survives, so a later Insert can rebuild the table, while Find on a cleared
// table just fails.
CTablaHash::CTablaHash(int bucketCount) : m_bucketCount(bucketCount > 0 ? bucketCount : 1), m_entryArrays(0) {
    m_buckets = (Entry**)MemAllocZero(sizeof(Entry*) * (size_t)m_bucketCount, __FILE__, __LINE__, 0);
}

CTablaHash::~CTablaHash() {
    Clear();
}

void CTablaHash::Clear() {
    if (!m_buckets)
        return;
    for (int i = 0; i < m_bucketCount; ++i) {
        for (Entry* e = m_buckets[i]; e;) {
            // Taken before the entry is freed, since e->next cannot be read afterwards.
            Entry* next = e->next;
            MemFree(e->name);
            MemFree(e);
            e = next;
        }
    }
    MemFree(m_buckets);
    m_buckets = nullptr;
    m_entryArrays = 0;
}

uint32_t CTablaHash::Hash(const char* name) {
    uint32_t h = 0;
    // Read as unsigned so that accented characters above 127 do not enter the hash as negative
    // numbers.
    for (const unsigned char* s = (const unsigned char*)name; *s; ++s)
        h = SymbolHashStep(h, *s);
    return h;
}

int CTablaHash::Insert(const char* name, intptr_t value, bool report) {
    if (!name)
        return -1;
    if (!m_buckets) // cleared: the table is made again with its bucket count
        m_buckets = (Entry**)MemAllocZero(sizeof(Entry*) * (size_t)m_bucketCount, __FILE__, __LINE__, 0);
    if (!m_buckets)
        return -1;
    // Checked before anything is allocated; the first value stays and a second one never replaces
    // it.
    if (Find(name, nullptr) == 0) {
        if (report)
            ReportEngineErrorText(0, "CTablaHash: Símbolo ya definido:\n'%s'", name);
        return -1;
    }
    size_t n = strlen(name) + 1;
    Entry* e = (Entry*)MemAlloc(sizeof(Entry), __FILE__, __LINE__, 0);
    char* copy = (char*)MemAlloc(n, __FILE__, __LINE__, 0);
    // Both blocks are needed before linking, so a failure leaves the chains and the count as they
    // were.
    if (!e || !copy) {
        MemFree(e);
        MemFree(copy);
        return -1;
    }
    memcpy(copy, name, n);
    uint32_t bucket = Hash(name) % (uint32_t)m_bucketCount;
    e->name = copy;
    e->value = value;
    e->next = m_buckets[bucket];
    m_buckets[bucket] = e;
    ++m_entryArrays;
    return 0;
}

int CTablaHash::Find(const char* name, intptr_t* out) const {
    if (!name || !m_buckets)
        return -1;
    for (Entry* e = m_buckets[Hash(name) % (uint32_t)m_bucketCount]; e; e = e->next) {
        if (strcmp(e->name, name) == 0) {
            if (out)
                *out = e->value;
            return 0;
        }
    }
    return -1;
}

// The address is only formatted, never followed: 0x1234 becomes "00001234". These keys share the
// table with ordinary names, and FindPointer must use the same format.
int CTablaHash::InsertPointer(const void* object, intptr_t value) {
    char key[32];
    snprintf(key, sizeof(key), "%08llX", (unsigned long long)(uintptr_t)object);
    return Insert(key, value, false);
}

int CTablaHash::FindPointer(const void* object, intptr_t* out) const {
    char key[32];
    snprintf(key, sizeof(key), "%08llX", (unsigned long long)(uintptr_t)object);
    return Find(key, out);
}

// Fixed-size block pools.
//
// A pool is one MemAlloc'd arena cut into 32 runs of equal blocks. Each
// returned block holds in its first 4 bytes the 1-based index of the next
// returned block of its class (blocks never handed out follow in address
// order), so taking or returning a block is a division and a pointer swap.
// Each run starts on a 16-byte boundary, so a block is as aligned as its
// size allows; a request that spills into a larger class (tolerance)
// only takes classes whose blocks keep the alignment its size implies.
//
// Configuration variable (declared over the accessors in Global/Gvar/EngineSettings.cpp):
// | name                 | type | default | flags | description                                                  |
// | FixMemBlockTolerance | int  | 0       | 0     | "in steps of 4 bytes the tolerance to waste memory blocks"   |
#include "Global/fixmempool/FixMemPool.h"

#include "Global/Malloc2/Malloc2.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdio>
#include <cstring>
#include <new>

const uint32_t g_GenericPoolCounts[FixMemPool::kClasses] = {
    4976, 11103, 22202, 6930, 10218, 5254, 4255, 17335, // 4 .. 32
    3056, 3238,  1033,  2587, 1186,  913,  953,  2143,  // 36 .. 64
    638,  1636,  4597,  492,  8469,  220,  188,  518,   // 68 .. 96
    151,  187,   184,   356,  83,    145,  75,   696,   // 100 .. 128
};

namespace {

const char* const kPoolFile = "Global/fixmempool";
const int kRecordTypeGeneric = MEMORY_TYPE_GenPoolAlloc;
const int kArenaTypeGeneric = MEMORY_TYPE_FixMemBlock;

int g_fixMemBlockTolerance = 0;
FixMemPool* g_lists[2] = {nullptr, nullptr};
FixMemPool* g_generic = nullptr;
int g_genericLive = 0;
FixMemPoolDrawer g_drawer = {nullptr, nullptr, nullptr};

const int kGranuleShift = 10;

inline size_t Align16(size_t n) {
    return (n + 15) & ~size_t(15);
}

inline uint32_t LoadIndex(const unsigned char* block) {
    uint32_t v;
    std::memcpy(&v, block, sizeof(v));
    return v;
}

inline void StoreIndex(unsigned char* block, uint32_t v) {
    std::memcpy(block, &v, sizeof(v));
}

void DestroyGenericIfIdle() {
    if (g_genericLive > 0)
        return;
    g_genericLive = 0;
    if (g_generic) {
        FixMemPool::Delete(g_generic);
        g_generic = nullptr;
    }
}

} // namespace

int GetFixMemBlockTolerance() {
    return g_fixMemBlockTolerance;
}

void SetFixMemBlockTolerance(int steps) {
    g_fixMemBlockTolerance = steps < 0 ? 0 : steps;
}

FixMemPool* FixMemPool::New(const char* name, const uint32_t* counts, int list, int recordType, int arenaType) {
    if (!counts || list < 0 || list > 1)
        return nullptr;
    void* record = MemAlloc(sizeof(FixMemPool), kPoolFile, __LINE__, recordType);
    if (!record)
        return nullptr;
    FixMemPool* pool = new (record) FixMemPool();
    if (!pool->Create(name, counts, list, recordType, arenaType)) {
        MemFree(record);
        return nullptr;
    }
    return pool;
}

void FixMemPool::Delete(FixMemPool* pool) {
    if (!pool)
        return;
    pool->Destroy();
    MemFree(pool);
}

bool FixMemPool::Create(const char* name, const uint32_t* counts, int list, int recordType, int arenaType) {
    m_classes = static_cast<SizeClass*>(MemAlloc(sizeof(SizeClass) * kClasses, kPoolFile, __LINE__, arenaType));
    if (!m_classes)
        return false;
    size_t total = 0;
    for (int i = 0; i < kClasses; ++i)
        total += Align16(size_t(4) * (i + 1) * counts[i]);
    m_arena = static_cast<unsigned char*>(MemAlloc(total, kPoolFile, __LINE__, arenaType));
    if (!m_arena) {
        MemFree(m_classes);
        return false;
    }
    size_t granules = (total >> kGranuleShift) + 1;
    m_granuleClass = static_cast<uint8_t*>(MemAlloc(granules, kPoolFile, __LINE__, arenaType));
    if (!m_granuleClass) {
        MemFree(m_arena);
        MemFree(m_classes);
        return false;
    }
    m_arenaSize = total;
    unsigned char* run = m_arena;
    for (int i = 0; i < kClasses; ++i) {
        SizeClass& c = m_classes[i];
        c.blockSize = uint32_t(4 * (i + 1));
        c.count = counts[i];
        c.used = 0;
        c.start = run;
        c.firstFree = 0;
        c.fresh = 1;
        // Block index by multiplication; exact while the run is under 32 MB.
        size_t runSize = size_t(c.blockSize) * c.count;
        c.recip = runSize < (size_t(1) << 25) ? ((uint64_t(1) << 32) + c.blockSize - 1) / c.blockSize : 0;
        run += Align16(size_t(c.blockSize) * c.count);
    }
    int cls = 0;
    for (size_t g = 0; g < granules; ++g) {
        const unsigned char* at = m_arena + (g << kGranuleShift);
        while (cls < kClasses - 1 && at >= m_classes[cls + 1].start)
            ++cls;
        m_granuleClass[g] = uint8_t(cls);
    }
    std::snprintf(m_name, sizeof(m_name), "%s", name ? name : "");
    m_recordType = recordType;
    m_list = list;
    m_next = g_lists[list];
    g_lists[list] = this;
    return true;
}

void FixMemPool::Destroy() {
    for (FixMemPool** link = &g_lists[m_list]; *link; link = &(*link)->m_next) {
        if (*link == this) {
            *link = m_next;
            break;
        }
    }
    MemFree(m_granuleClass);
    MemFree(m_arena);
    MemFree(m_classes);
    m_granuleClass = nullptr;
    m_arena = nullptr;
    m_classes = nullptr;
    m_arenaSize = 0;
    m_next = nullptr;
}

size_t FixMemPool::UsedBytes() const {
    size_t used = 0;
    for (int i = 0; i < kClasses; ++i)
        used += size_t(m_classes[i].used) * m_classes[i].blockSize;
    return used;
}

inline int FixMemPool::ClassOf(const void* block, uint32_t* index) const {
    const unsigned char* p = static_cast<const unsigned char*>(block);
    // The granule table gives the class at the granule's start; a run may end
    // inside the granule. Empty classes share their start with the next one.
    int i = m_granuleClass[size_t(p - m_arena) >> kGranuleShift];
    while (i < kClasses - 1 && p >= m_classes[i + 1].start)
        ++i;
    const SizeClass& c = m_classes[i];
    size_t off = size_t(p - c.start);
    uint32_t k = c.recip ? uint32_t((uint64_t(off) * c.recip) >> 32) : uint32_t(off / c.blockSize);
    if (k >= c.count || size_t(k) * c.blockSize != off || c.used == 0)
        return -1;
    *index = k;
    return i;
}

static inline void* PopBlock(FixMemPool::SizeClass& c) {
    unsigned char* block;
    if (c.firstFree) {
        block = c.start + size_t(c.firstFree - 1) * c.blockSize;
        c.firstFree = LoadIndex(block);
    } else {
        // Blocks never used are taken in address order, as a chain built up
        // front would hand them out, without touching the whole arena first.
        block = c.start + size_t(c.fresh - 1) * c.blockSize;
        c.fresh++;
    }
    c.used++;
    return block;
}

#define FIXMEMPOOL_HOT inline __attribute__((always_inline))

FIXMEMPOOL_HOT void* FixMemPool::TakeBlock(size_t size, int type) {
    if (size - 1 >= size_t(kMaxBlock)) // 0 or above 128
        return MemAlloc(size, kPoolFile, 129, type);
    int first = int((size + 3) >> 2);
    SizeClass& exact = m_classes[first - 1];
    if (__builtin_expect(exact.used < exact.count, 1))
        return PopBlock(exact);
    int last = first + g_fixMemBlockTolerance;
    if (last > kClasses)
        last = kClasses;
    // The alignment a type of this size may need: its size's lowest set bit.
    uint32_t align = uint32_t(size & (0 - size));
    if (align > 8)
        align = 8;
    for (int i = first + 1; i <= last; ++i) {
        SizeClass& c = m_classes[i - 1];
        if (c.used < c.count && !(c.blockSize & (align - 1)))
            return PopBlock(c);
    }
    return MemAlloc(size, kPoolFile, 142, type);
}

FIXMEMPOOL_HOT void FixMemPool::ReturnBlock(void* block) {
    if (!block)
        return;
    if (!InArena(block)) {
        MemFree(block);
        return;
    }
    uint32_t k;
    int i = ClassOf(block, &k);
    if (i < 0) {
        DebugPrintf("ERROR : FixMemPool::Free: %p is not a block of pool %s\n", block, m_name);
        return;
    }
    SizeClass& c = m_classes[i];
    StoreIndex(static_cast<unsigned char*>(block), c.firstFree);
    c.firstFree = k + 1;
    c.used--;
}

void* FixMemPool::Alloc(size_t size, int type) {
    return TakeBlock(size, type);
}

void FixMemPool::Free(void* block) {
    ReturnBlock(block);
}

void* FixMemPool::Realloc(void* block, size_t size, int type) {
    uint32_t k;
    int i = block && InArena(block) ? ClassOf(block, &k) : -1;
    if (i < 0)
        return MemRealloc(block, size, kPoolFile, 174, type);
    void* p = Alloc(size, type);
    if (!p)
        return nullptr;
    size_t keep = m_classes[i].blockSize < size ? m_classes[i].blockSize : size;
    std::memcpy(p, block, keep);
    Free(block);
    return p;
}

FixMemPool* GetGenericPool() {
    return g_generic;
}

int GetGenericPoolLiveCount() {
    return g_genericLive;
}

FixMemPool* FirstFixMemPool(int list) {
    return list == 0 || list == 1 ? g_lists[list] : nullptr;
}

static inline FixMemPool* GenericPool() {
    if (__builtin_expect(g_generic == nullptr, 0))
        g_generic = FixMemPool::New("Generic", g_GenericPoolCounts, 0, kRecordTypeGeneric, kArenaTypeGeneric);
    return g_generic;
}

void* PoolAlloc(size_t size, int type) {
    if (!size)
        return nullptr;
    g_genericLive++;
    FixMemPool* pool = GenericPool();
    // Without a pool the block still has to come from somewhere.
    return pool ? pool->TakeBlock(size, type) : MemAlloc(size, kPoolFile, 129, type);
}

int PoolFree(void* block, int) {
    if (!block)
        return 0;
    g_genericLive--;
    // With no pool the block cannot be one of its blocks: no need to build one.
    if (g_generic)
        g_generic->ReturnBlock(block);
    else
        MemFree(block);
    DestroyGenericIfIdle();
    return 1;
}

void* PoolRealloc(void* block, size_t size, int type) {
    // A zero size frees: the block would otherwise stay alive uncounted and
    // the pool could be torn down under it.
    if (!size) {
        PoolFree(block, type);
        return nullptr;
    }
    if (!block)
        g_genericLive++;
    FixMemPool* pool = GenericPool();
    void* p = pool ? pool->Realloc(block, size, type) : MemRealloc(block, size, kPoolFile, 174, type);
    if (!p && !block)
        g_genericLive--;
    DestroyGenericIfIdle();
    return p;
}

void DumpFixMemPools() {
    for (int list = 0; list < 2; ++list) {
        for (FixMemPool* pool = g_lists[list]; pool; pool = pool->Next()) {
            DebugPrintf("static uint32 MemManagerValues[] = {\n");
            for (int i = 1; i <= FixMemPool::kClasses; ++i)
                DebugPrintf("%8d,  // size = %7d   usage = %7d\n", int(pool->ClassCount(i)),
                            int(pool->ClassBlockSize(i)), int(pool->ClassUsed(i)));
            DebugPrintf("};\n");
            DebugPrintf("// Full Size: %8d \n", int(pool->ArenaSize()));
            DebugPrintf("// Used Size: %8d \n", int(pool->UsedBytes()));
        }
    }
}

void DestroyFixMemPools() {
    while (g_lists[1])
        FixMemPool::Delete(g_lists[1]);
}

void SetFixMemPoolDrawer(const FixMemPoolDrawer* drawer) {
    if (drawer)
        g_drawer = *drawer;
    else
        g_drawer = FixMemPoolDrawer{nullptr, nullptr, nullptr};
}

void PrintFixMemPools() {
    if (!g_drawer.bar || !g_drawer.text)
        return;
    const float kWidth = 200.0f;
    int n = 0;
    for (int list = 0; list < 2; ++list) {
        for (FixMemPool* pool = g_lists[list]; pool; pool = pool->Next(), ++n) {
            float x = float((n % 3) * 210 + 10);
            float y = float((n / 3) * 49 + 100);
            for (int i = 1; i <= FixMemPool::kClasses; ++i) {
                uint32_t count = pool->ClassCount(i);
                float w = count ? kWidth * float(pool->ClassUsed(i)) / float(count) : 0.0f;
                uint32_t green = uint32_t(4 * i) & 0xff;
                g_drawer.bar(x, y + float(i - 1), w, 1.0f, 0xff000000u | (green << 8), g_drawer.user);
            }
            size_t used = pool->UsedBytes();
            size_t size = pool->ArenaSize();
            float w = size ? kWidth * float(used) / float(size) : 0.0f;
            float by = y + float(FixMemPool::kClasses);
            g_drawer.bar(x, by, w, 12.0f, 0xffff0000u, g_drawer.user);
            g_drawer.bar(x + w, by, kWidth - w, 12.0f, 0xff404040u, g_drawer.user);
            char text[600];
            std::snprintf(text, sizeof(text), "%11d %9s %11d", int(used), pool->Name(), int(size - used));
            g_drawer.text(x, by, text, g_drawer.user);
        }
    }
}

// Fixed-size block pools.
//
// Small blocks (1..128 bytes) come from pools of 32 size classes (4, 8 ...
// 128 bytes), above all the shared pool "Generic", which is built on first
// use and torn down when its last live block is freed. A full class range
// or a larger size falls back to MemAlloc. Pools have no lock: main thread
// only; other threads use MemAlloc.
#pragma once

#include <cstddef>
#include <cstdint>

void* PoolAlloc(size_t size, int type);
int PoolFree(void* block, int type);
void* PoolRealloc(void* block, size_t size, int type);

class FixMemPool {
public:
    static const int kClasses = 32;
    static const int kMaxBlock = 4 * kClasses;
    static const int kNameMax = 511;

    // Builds a pool whose record comes from MemAlloc (record type) and links
    // it at the head of list 0 or 1. Null when memory runs out.
    static FixMemPool* New(const char* name, const uint32_t* counts, int list, int recordType, int arenaType);
    // Unlinks the pool and frees its classes, arena and record.
    static void Delete(FixMemPool* pool);

    void* Alloc(size_t size, int type);
    void Free(void* block);
    void* Realloc(void* block, size_t size, int type);

    bool InArena(const void* block) const {
        const unsigned char* p = static_cast<const unsigned char*>(block);
        return p >= m_arena && p < m_arena + m_arenaSize;
    }
    const char* Name() const { return m_name; }
    size_t ArenaSize() const { return m_arenaSize; }
    size_t UsedBytes() const;
    // Class i is 1..32.
    uint32_t ClassBlockSize(int i) const { return m_classes[i - 1].blockSize; }
    uint32_t ClassCount(int i) const { return m_classes[i - 1].count; }
    uint32_t ClassUsed(int i) const { return m_classes[i - 1].used; }
    FixMemPool* Next() const { return m_next; }

    struct SizeClass {
        uint32_t blockSize;
        uint32_t count;
        uint32_t used;
        uint32_t firstFree; // 1-based head of the returned blocks; 0 when none
        uint32_t fresh;     // 1-based; this block and those after it were never handed out
        unsigned char* start;
        uint64_t recip; // ceil(2^32 / blockSize), 0 for a run too long for it
    };

private:
    friend void* PoolAlloc(size_t, int);
    friend int PoolFree(void*, int);
    FixMemPool() = default;
    void* TakeBlock(size_t size, int type);
    void ReturnBlock(void* block);
    bool Create(const char* name, const uint32_t* counts, int list, int recordType, int arenaType);
    void Destroy();
    // Class (0-based) and block index of a pool block; -1 for anything else.
    int ClassOf(const void* block, uint32_t* index) const;

    char m_name[kNameMax + 1];
    SizeClass* m_classes;
    uint8_t* m_granuleClass; // class at the start of each 1 KB of the arena
    unsigned char* m_arena;
    size_t m_arenaSize;
    int m_recordType;
    int m_list;
    FixMemPool* m_next;
};

// Block counts of the shared pool "Generic", class 1 (4 bytes) first.
extern const uint32_t g_GenericPoolCounts[FixMemPool::kClasses];
// The shared pool (null while it holds no block) and its live-block count.
FixMemPool* GetGenericPool();
int GetGenericPoolLiveCount();
// First pool of list 0 or 1.
FixMemPool* FirstFixMemPool(int list);

void DumpFixMemPools();
// Destroys every pool of the second list (application shutdown).
void DestroyFixMemPools();

// The debug overlay draws through these calls; the debug screen that shows it
// installs them. Without them the overlay draws nothing.
struct FixMemPoolDrawer {
    void (*bar)(float x, float y, float w, float h, uint32_t colour, void* user);
    void (*text)(float x, float y, const char* text, void* user);
    void* user;
};
void SetFixMemPoolDrawer(const FixMemPoolDrawer* drawer);
void PrintFixMemPools();

// Accessors of the FixMemBlockTolerance variable (negative steps count as 0).
int GetFixMemBlockTolerance();
void SetFixMemBlockTolerance(int steps);

// The global memory manager.
//
// One CMemPool, created at the first MemAlloc and never destroyed, serves
// blocks from a 0x12C00000-byte arena through the arena allocator; memory
// type 15 and whatever the arena cannot serve come from the process heap.
// It keeps running totals and a usage count per 32 KB page of the arena for
// the debug views. Every arena operation runs under its one critical section,
// so any thread may allocate.
#pragma once

#include "platform/arena/Arena.h"
#include "platform/thread/Thread.h"

#include <cstddef>
#include <cstdint>

struct CMemPoolStats {
    uint32_t liveBlocks;
    uint32_t bytesInUse;    // chunk sizes of live arena blocks
    uint32_t freeFragments; // estimate
    uint32_t freeBytes;
    uint32_t topChunkSize;
    uint32_t longestFreePageRun; // bytes of wholly unused 32 KB pages in a row
    uint32_t arenaSize;
    uint32_t allocations; // arena allocations made since Init (wraps)
};

class CMemPool {
public:
    static const size_t kArenaSize = 0x12C00000;
    static const size_t kPageSize = 32 * 1024;
    static const int kPageCount = int(kArenaSize / kPageSize); // 9600

    // The one manager (built on first use).
    static CMemPool* Create();

    CMemPool();
    ~CMemPool();
    // Takes over [arena, arena + size); size at most kArenaSize. False leaves
    // the manager serving everything from the process heap.
    bool Init(void* arena, size_t size);

    void* Alloc(size_t size, const char* file, int line, int type);
    void Free(void* block);
    void* Realloc(void* block, size_t size, const char* file, int line, int type);
    size_t BlockSize(void* block);
    void GetStats(CMemPoolStats* out);
    bool InArena(const void* block) const;
    uint32_t PageUsage(int page) const;

    // Writes every live block after the allocator's own chunk to the debug log.
    void DumpMemory();
    // Draws the page map as 20 rows of 480 cells through the given callback.
    typedef void (*DrawCellFn)(int column, int row, uint32_t usage, void* user);
    void DrawPageMap(DrawCellFn fn, void* user);

private:
    void Enter(void* block);
    void Leave(void* block);
    void CountPages(const void* block, size_t chunkSize, bool add);

    Arena m_space;
    char* m_arena;
    size_t m_arenaSize;
    [[maybe_unused]] size_t m_scanned; // leak-checker root region, sanitizer builds only
    cCriticalSection m_lock;
    CMemPoolStats m_stats;
    uint32_t m_pages[kPageCount];
};

// The manager MemAlloc uses (created on first call).
CMemPool* GetMemPool();

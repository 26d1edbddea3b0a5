// The global memory manager over one arena.
//
// The arena is address space reserved at the first allocation; only the
// pages that blocks touch are ever backed, so an idle process costs nothing.
// The manager keeps no record per block: its statistics are running totals
// updated from the chunk sizes and neighbours the allocator reports.
#include "Global/Malloc2/CMemPool.h"

#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define MEMPOOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MEMPOOL_ASAN 1
#endif
#endif
#ifdef MEMPOOL_ASAN
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Alloc sends this type straight to the process heap, so a block's address and not its type
// decides later how it is released.
const int kRenderShaderType = 15;

} // namespace

// A null m_space is the state without an arena: Alloc then goes to the process heap and InArena
// answers false for every pointer.
CMemPool::CMemPool() : m_space(nullptr), m_arena(nullptr), m_arenaSize(0), m_scanned(0) {
    std::memset(&m_stats, 0, sizeof(m_stats));
    std::memset(m_pages, 0, sizeof(m_pages));
}

CMemPool::~CMemPool() {
#ifdef MEMPOOL_ASAN
    if (m_scanned)
        __lsan_unregister_root_region(m_arena, m_scanned);
#endif
}

CMemPool* CMemPool::Create() {
    // Static storage: the manager must outlive every global object that frees
    // memory in its destructor, so it is never destroyed.
    alignas(CMemPool) static unsigned char storage[sizeof(CMemPool)];
    CMemPool* pool = new (storage) CMemPool();
    void* arena = ArenaReserve(kArenaSize);
    if (!arena || !pool->Init(arena, kArenaSize)) {
        ArenaRelease(arena, kArenaSize);
        // Both failure returns of Init come before it sets up the lock, and DrawPageMap takes the
        // lock even without an arena.
        pool->m_lock.Init();
        DebugPrintf("WARNING : CMemPool: no arena, every block comes from the process heap\n");
        return pool;
    }
    return pool;
}

CMemPool* GetMemPool() {
    // A function-local static is initialised once even when several threads make the first call
    // together.
    static CMemPool* pool = CMemPool::Create();
    return pool;
}

bool CMemPool::Init(void* arena, size_t size) {
    if (!arena || size > kArenaSize)
        return false;
    Arena space = ArenaCreate(arena, size);
    if (!space)
        return false;
    m_lock.Init();
    cCriticalSectionLock lock(m_lock);
    m_space = space;
    m_arena = static_cast<char*>(arena);
    m_arenaSize = size;
    std::memset(&m_stats, 0, sizeof(m_stats));
    std::memset(m_pages, 0, sizeof(m_pages));
    // The first chunk is counted as free here because the Enter below takes its size off again, as
    // for any other block.
    m_stats.freeBytes = uint32_t(ArenaTopSize(space) + ArenaFirstChunkSize(space));
    m_stats.freeFragments = 1;
    // The allocator's own header counts as the first live block.
    Enter(static_cast<char*>(ArenaBase(space)) + ArenaChunkOffset());
    return true;
}

// Decides for Free, Realloc and BlockSize which allocator owns a block. It reads only fields that
// Init sets, so it runs without the lock.
bool CMemPool::InArena(const void* block) const {
    const char* p = static_cast<const char*>(block);
    return m_space && p >= m_arena && p < m_arena + m_arenaSize;
}

uint32_t CMemPool::PageUsage(int page) const {
    return page >= 0 && page < kPageCount ? m_pages[page] : 0;
}

// Spreads a chunk's bytes over the pages it covers, after stepping back from the block to the
// start of its chunk. A 1000-byte chunk at arena offset 32000 adds 768 bytes to page 0 and 232 to
// page 1. Adding and removing must see the same chunk size, or a page never returns to zero.
void CMemPool::CountPages(const void* block, size_t chunkSize, bool add) {
    size_t start = size_t(static_cast<const char*>(block) - m_arena) - ArenaChunkOffset();
    size_t end = start + chunkSize;
    for (size_t page = start / kPageSize; page < size_t(kPageCount) && page * kPageSize < end; ++page) {
        size_t lo = page * kPageSize > start ? page * kPageSize : start;
        size_t hi = (page + 1) * kPageSize < end ? (page + 1) * kPageSize : end;
        if (add)
            m_pages[page] += uint32_t(hi - lo);
        else
            m_pages[page] -= uint32_t(hi - lo);
    }
}

// Books a block that the arena has just handed out; the caller holds the lock. A block cut from
// the front of a larger free chunk has a used chunk before it (-1) and the free remainder after it
// (+1), so the fragment count stays; an exact fit lowers it by one.
void CMemPool::Enter(void* block) {
    uint32_t size = uint32_t(ArenaChunkSize(block));
#ifdef MEMPOOL_ASAN
    // The leak checker reads the arena's used part for pointers: blocks of
    // the sanitizer's heap held only by arena objects are not leaks. The
    // region grows in steps as blocks reach past it.
    const size_t end = size_t(static_cast<char*>(block) - m_arena) + size;
    if (end > m_scanned) {
        const size_t kStep = size_t(16) << 20;
        // Rounds up to whole 16 MB steps, so that the region is registered anew only rarely: a
        // used end of 20 MB registers 32 MB, capped at the arena size.
        const size_t scanned = std::min(m_arenaSize, (end + kStep - 1) / kStep * kStep);
        if (m_scanned)
            __lsan_unregister_root_region(m_arena, m_scanned);
        __lsan_register_root_region(m_arena, scanned);
        m_scanned = scanned;
    }
#endif
    m_stats.liveBlocks++;
    m_stats.bytesInUse += size;
    m_stats.freeBytes -= size;
    if (!ArenaPrevChunkFree(m_space, block))
        m_stats.freeFragments--;
    if (ArenaNextChunkFree(m_space, block))
        m_stats.freeFragments++;
    CountPages(block, size, true);
}

// Reverses Enter and must run before the arena frees or resizes the block, while its size and
// neighbours can still be read. Between two used chunks the block becomes a new fragment (+1),
// between two free ones it joins them into one (-1), and with one free neighbour the count stays.
void CMemPool::Leave(void* block) {
    uint32_t size = uint32_t(ArenaChunkSize(block));
    m_stats.liveBlocks--;
    m_stats.bytesInUse -= size;
    m_stats.freeBytes += size;
    if (!ArenaPrevChunkFree(m_space, block))
        m_stats.freeFragments++;
    if (ArenaNextChunkFree(m_space, block))
        m_stats.freeFragments--;
    CountPages(block, size, false);
}

void* CMemPool::Alloc(size_t size, const char*, int, int type) {
    if (type != kRenderShaderType && m_space) {
        cCriticalSectionLock lock(m_lock);
        void* p = ArenaAlloc(m_space, size);
        if (p) {
            Enter(p);
            // Counted here and not in Enter, because Init and in-place resizes also go through
            // Enter without being new allocations.
            ++m_stats.allocations;
            return p;
        }
    }
    // Reached for the shader type, without an arena or when the arena cannot serve the size; the
    // lock has been released by then.
    return ProcessHeapAlloc(size);
}

void CMemPool::Free(void* block) {
    if (!block)
        return;
    if (!InArena(block)) {
        ProcessHeapFree(block);
        return;
    }
    cCriticalSectionLock lock(m_lock);
    // Checked before Leave, so a pointer that is not a live block changes neither the totals nor
    // the arena.
    if (!ArenaIsLiveBlock(m_space, block)) {
        DebugPrintf("ERROR : CMemPool::Free: %p is not a live block\n", block);
        return;
    }
    Leave(block);
    ArenaFree(m_space, block);
}

void* CMemPool::Realloc(void* block, size_t size, const char* file, int line, int type) {
    if (!block)
        return Alloc(size, file, line, type);
    if (!InArena(block))
        return ProcessHeapRealloc(block, size);
    size_t used;
    {
        cCriticalSectionLock lock(m_lock);
        if (!ArenaIsLiveBlock(m_space, block)) {
            DebugPrintf("ERROR : CMemPool::Realloc: %p is not a live block\n", block);
            return nullptr;
        }
        used = ArenaUsableSize(block);
        if (used >= size) {
            // The resize may change the chunk size and its neighbours, so the block is booked out
            // before and in again after. If the resize fails, the old block is booked in unchanged
            // and the code below moves it.
            Leave(block);
            void* p = ArenaResizeInPlace(m_space, block, size);
            Enter(p ? p : block);
            if (p)
                return p;
        }
    }
    // Growing always moves the block, so that it can be placed best.
    void* p = Alloc(size, file, line, type);
    // The old block is still live and unchanged here, so a caller that gets null keeps its data.
    if (!p)
        return nullptr;
    // Copies the smaller size: the old usable size when growing, the new size when an in-place
    // shrink failed.
    std::memcpy(p, block, used < size ? used : size);
    Free(block);
    return p;
}

size_t CMemPool::BlockSize(void* block) {
    if (!block)
        return 0;
    if (!InArena(block))
        return ProcessHeapBlockSize(block);
    cCriticalSectionLock lock(m_lock);
    return ArenaUsableSize(block);
}

void CMemPool::GetStats(CMemPoolStats* out) {
    if (!out)
        return;
    cCriticalSectionLock lock(m_lock);
    *out = m_stats;
    // This field, the page run and the arena size are worked out per call; the running totals
    // never hold them.
    out->topChunkSize = uint32_t(ArenaTopSize(m_space));
    int pages = int((m_arenaSize + kPageSize - 1) / kPageSize);
    int run = 0, best = 0;
    for (int i = 0; i < pages; ++i) {
        // A used page ends the run. Usages 0, 0, 5, 0 give runs 1, 2, 0, 1, so the best is 2
        // pages, or 65536 bytes.
        run = m_pages[i] ? 0 : run + 1;
        if (run > best)
            best = run;
    }
    out->longestFreePageRun = uint32_t(best * kPageSize);
    out->arenaSize = uint32_t(m_arenaSize);
}

void CMemPool::DumpMemory() {
    if (!m_space)
        return;
    cCriticalSectionLock lock(m_lock);
    DebugPrintf("CMemPool::DumpMemory\n");
    // The callback captures nothing, so the address of the allocator's own chunk reaches it
    // through the user pointer.
    struct Walk {
        void* first;
    } walk = {ArenaBase(m_space)};
    ArenaWalk(
        m_space,
        [](void* chunk, size_t size, bool inUse, void* user) {
            // The walk reports chunk starts; adding the offset prints the address that the block's
            // user holds.
            if (inUse && chunk != static_cast<Walk*>(user)->first)
                DebugPrintf(" %08llX %d\n", (unsigned long long)(uintptr_t(chunk) + ArenaChunkOffset()), int(size));
        },
        &walk);
}

void CMemPool::DrawPageMap(DrawCellFn fn, void* user) {
    if (!fn)
        return;
    cCriticalSectionLock lock(m_lock);
    // Pages fill the rows from left to right: page 480 is column 0 of row 1, page 9599 column 479
    // of row 19. The callback runs with the lock held.
    for (int i = 0; i < kPageCount; ++i)
        fn(i % 480, i / 480, m_pages[i], user);
}

// VMemPool: a fixed-size block pool.
//
// One allocation holds, in this order, a ring of (N + 1) free block indices,
// the used-bit map and N blocks of S bytes. Blocks are handed out and taken
// back in constant time through the ring; freed blocks queue behind those
// already free, so a fresh pool hands its blocks out in address order. With
// overflow allowed an empty pool (or one without blocks at all) serves single
// blocks from the general allocator instead; a pool may instead take its
// overflow in chunks of several blocks, handed out in address order, so that a
// long run past the array stays contiguous. No lock: each pool is used by one
// thread at a time.
#pragma once

#include "Fx/Engine/BitSet/BitSet.h"

#include <cstddef>
#include <cstdint>

struct VMemPoolInfo {
    int32_t pool = 0;     // slots ("Pool")
    int32_t inPool = 0;   // slots in use ("InPool")
    int32_t obj = 0;      // block bytes ("Obj")
    int32_t bs = 0;       // bit-map bytes ("BS")
    int32_t fq = 0;       // ring bytes ("FQ")
    int32_t total = 0;    // bytes of the pool's own allocation ("T")
    int32_t extra = 0;    // blocks from the general allocator ("Extra")
    bool hasBlock = false;
};

class VMemPool {
public:
    VMemPool() = default;
    ~VMemPool();
    VMemPool(const VMemPool&) = delete;
    VMemPool& operator=(const VMemPool&) = delete;

    // Whether an empty pool falls back to the general allocator; set before Init.
    void SetOverflow(bool allowed) { m_overflow = allowed; }
    bool OverflowAllowed() const { return m_overflow; }
    // Overflow blocks taken this many at a time from the general allocator
    // (0 or 1: one at a time); set before the first overflow.
    void SetOverflowChunk(uint32_t blocks) {
        if (m_extra == 0)
            m_chunkBlocks = blocks;
    }

    // Lays out N blocks of S bytes, all free. False (pool empty) when the
    // memory cannot be had; an empty pool with overflow still serves blocks.
    bool Init(uint32_t blocks, uint32_t blockBytes);
    // Init with overflow allowed.
    bool Create(uint32_t blocks, uint32_t blockBytes);

    void* Alloc() {
        int32_t index;
        return Alloc(&index);
    }
    // As Alloc, with the block's slot in *index (-1 for a block past the slots).
    // A slot of the array is taken inline: a particle birth takes two. The
    // fast paths read every field before they write: a store to the bit map
    // (a byte) would make the compiler read them all again.
    void* Alloc(int32_t* index) {
        void* block = TakeSlot(index);
        return block ? block : AllocPast(index);
    }
    // Alloc's block of the array, or null (nothing changed) when the ring is
    // empty: no block from the general allocator.
    void* TakeSlot(int32_t* index) {
        const uint32_t read = m_read, write = m_write;
        if (!m_memory || read == write)
            return nullptr;
        uint8_t* const blocks = m_blocks;
        const uint32_t* const ring = m_ring;
        const uint32_t bytes = m_blockBytes;
        uint8_t* const bits = m_used.GetBuffer();
        const uint32_t i = ring[read];
        const uint32_t next = NextPosition(read);
        // Blocks come back in the order they were freed, so the next one is
        // the longest unused: ask for it now, before its caller writes it.
        if (next != write) {
            const uint8_t* ahead = blocks + size_t(ring[next]) * bytes;
            __builtin_prefetch(ahead, 1);
            if (bytes > 64)
                __builtin_prefetch(ahead + 64, 1);
            if (bytes > 128)
                __builtin_prefetch(ahead + 128, 1);
            if (bytes > 192)
                __builtin_prefetch(ahead + 192, 1);
        }
        m_read = next;
        ++m_inUse;
        bits[i >> 3] = uint8_t(bits[i >> 3] | (1u << (i & 7)));
        *index = int32_t(i);
        return blocks + size_t(i) * bytes;
    }
    // Null is ignored, so are blocks that are not handed out (a second free).
    void Free(void* block) {
        uint8_t* const blocks = m_blocks;
        // Below the array the difference wraps past its end: one test.
        const uintptr_t offset = uintptr_t(block) - uintptr_t(blocks);
        if (blocks && offset < uintptr_t(m_count) * m_blockBytes) {
            // A multiply for the division: a wrong slot would only fail the test below.
            const uint32_t i = uint32_t((uint64_t(offset) * m_indexMagic) >> m_indexShift);
            if (uintptr_t(i) * m_blockBytes == offset && GiveBack(i))
                return;
        }
        FreeSearched(block);
    }
    // As Free, told the slot the block came from (Alloc's index), so no
    // division finds it; a block not at that slot takes Free's own search.
    void Free(void* block, uint32_t index) {
        uint8_t* const blocks = m_blocks;
        if (blocks && index < m_count && blocks + size_t(index) * m_blockBytes == block && GiveBack(index))
            return;
        FreeChecked(block, index);
    }
    class FreeRun;
    // The next free index (its bit set), or -1 when the ring is empty.
    int32_t TakeIndex();
    // False when the ring is full; else the index is free again.
    bool ReleaseIndex(uint32_t index);
    int32_t IndexOf(const void* block) const {
        if (!m_memory || m_blockBytes == 0)
            return -1;
        const intptr_t offset = static_cast<const uint8_t*>(block) - m_blocks;
        if (offset < 0)
            return -1;
        // Every block of the array lies within 31 bits of its start: a 32-bit division.
        if (offset <= 0x7FFFFFFF)
            return int32_t(uint32_t(offset) / m_blockBytes);
        return int32_t(offset / intptr_t(m_blockBytes));
    }
    void* BlockAt(uint32_t index) const { return m_blocks ? m_blocks + size_t(index) * m_blockBytes : nullptr; }
    // Frees the pool's memory; blocks handed out from it must be gone.
    void Destroy();
    void GetInfo(VMemPoolInfo* out) const;

    bool Owns(const void* block) const {
        const uint8_t* p = static_cast<const uint8_t*>(block);
        return m_memory && p >= m_blocks && p < m_blocks + size_t(m_count) * m_blockBytes;
    }
    bool HasMemory() const { return m_memory != nullptr; }
    uint32_t BlockBytes() const { return m_blockBytes; }
    uint32_t BlockCount() const { return m_count; }
    int32_t InUse() const { return m_inUse; }
    int32_t Extra() const { return m_extra; }
    // Blocks past the slots stop at this many bytes (one line when reached),
    // so a runaway user cannot take the machine's memory; a caller that falls
    // back to the general allocator asks AtCeiling first.
    static constexpr uint64_t kMaxPastBytes = uint64_t(256) << 20;
    void SetMaxPastBytes(uint64_t bytes) { m_maxPastBytes = bytes; }
    bool AtCeiling() const { return m_blockBytes && uint64_t(m_extra) * m_blockBytes >= m_maxPastBytes; }

    // Bytes of the used-bit map and of the whole allocation for N blocks of S bytes.
    static uint32_t BitMapBytes(uint32_t blocks);
    static uint32_t TotalBytes(uint32_t blocks, uint32_t blockBytes);

private:
    // Ring positions run 0..N and wrap without a division.
    uint32_t NextPosition(uint32_t p) const { return p == m_count ? 0 : p + 1; }
    bool RingEmpty() const { return m_read == m_write; }
    bool RingFull() const { return NextPosition(m_write) == m_read; }
    bool Chunked() const { return m_chunkBlocks > 1; }
    // Slot i back on a ring of count + 1 positions when it is handed out and
    // the ring has room; false (nothing changed) otherwise. On the pool's
    // fields, or on a FreeRun's copies of them.
    static bool GiveBackTo(uint32_t i, uint32_t* ring, uint8_t* bits, uint32_t count, uint32_t read,
                           uint32_t& write, int32_t& inUse) {
        const uint32_t at = write, next = at == count ? 0 : at + 1;
        uint8_t* const byte = bits + (i >> 3);
        const uint8_t bit = uint8_t(1u << (i & 7));
        if (next == read || !(*byte & bit))
            return false;
        write = next;
        --inUse;
        ring[at] = i;
        *byte = uint8_t(*byte & ~bit);
        return true;
    }
    bool GiveBack(uint32_t i) { return GiveBackTo(i, m_ring, m_used.GetBuffer(), m_count, m_read, m_write, m_inUse); }
    void SetBlockBytes(uint32_t bytes);
    // Alloc and Free past the fast path: overflow, and the checks that log.
    void* AllocPast(int32_t* index);
    void FreeChecked(void* block, uint32_t index);
    void FreeSearched(void* block);
    void* TakeChunkBlock();
    void GiveChunkBlock(void* block);
    // Every overflow block is back: all chunks but the first go.
    void ResetChunks();
    void FreeChunks();

    uint8_t* m_memory = nullptr;
    uint32_t* m_ring = nullptr;
    uint8_t* m_blocks = nullptr;
    CBitSet m_used;
    uint32_t m_count = 0;
    uint32_t m_blockBytes = 0;
    // offset / m_blockBytes as (offset * magic) >> shift, exact below 2^31.
    uint64_t m_indexMagic = 0;
    uint32_t m_indexShift = 0;
    uint32_t m_total = 0;
    uint32_t m_read = 0;
    uint32_t m_write = 0;
    int32_t m_inUse = 0;
    int32_t m_extra = 0;
    bool m_overflow = false;
    bool m_ceilingReported = false;
    uint64_t m_maxPastBytes = kMaxPastBytes;
    // Chunked overflow: the chunks (each starts with the next one's address),
    // the free blocks (each starts with the next one's), and the unused tail
    // of the newest chunk.
    uint32_t m_chunkBlocks = 0;
    void* m_chunks = nullptr;
    void* m_chunkFree = nullptr;
    uint8_t* m_chunkNext = nullptr;
    uint8_t* m_chunkEnd = nullptr;
    // Chunk blocks of an earlier block size are out: none is handed out again.
    bool m_chunkFrozen = false;
};

// Gives many blocks back in a row, in the order given, as Free would: a
// list's particles and its nodes at a reset. The pool's fields stay in
// locals between the frees, where each free's store to the bit map (a byte,
// which may alias anything) would make the compiler read them all again.
// The fields are written back by Flush and the destructor; nothing else may
// use the pool in between.
class VMemPool::FreeRun {
public:
    explicit FreeRun(VMemPool& pool) : m_pool(pool) { Load(); }
    ~FreeRun() { Flush(); }
    FreeRun(const FreeRun&) = delete;
    FreeRun& operator=(const FreeRun&) = delete;

    void Free(void* block) {
        const uintptr_t offset = uintptr_t(block) - uintptr_t(m_blocks);
        if (m_blocks && offset < m_arrayBytes) {
            const uint32_t i = uint32_t((uint64_t(offset) * m_magic) >> m_shift);
            if (uintptr_t(i) * m_bytes == offset && GiveBack(i))
                return;
        }
        Flush();
        m_pool.FreeSearched(block);
        Load();
    }
    void Free(void* block, uint32_t index) {
        if (m_blocks && index < m_count && m_blocks + size_t(index) * m_bytes == block && GiveBack(index))
            return;
        Flush();
        m_pool.FreeChecked(block, index);
        Load();
    }
    // Before anything else uses the pool; Load after it.
    void Flush() {
        m_pool.m_write = m_write;
        m_pool.m_inUse = m_inUse;
    }
    void Load() {
        m_blocks = m_pool.m_blocks;
        m_ring = m_pool.m_ring;
        m_bits = m_pool.m_used.GetBuffer();
        m_count = m_pool.m_count;
        m_bytes = m_pool.m_blockBytes;
        m_arrayBytes = uintptr_t(m_count) * m_bytes;
        m_magic = m_pool.m_indexMagic;
        m_shift = m_pool.m_indexShift;
        m_read = m_pool.m_read;
        m_write = m_pool.m_write;
        m_inUse = m_pool.m_inUse;
    }

private:
    bool GiveBack(uint32_t i) { return VMemPool::GiveBackTo(i, m_ring, m_bits, m_count, m_read, m_write, m_inUse); }

    VMemPool& m_pool;
    uint8_t* m_blocks;
    uint32_t* m_ring;
    uint8_t* m_bits;
    uint32_t m_count, m_bytes;
    uintptr_t m_arrayBytes;
    uint64_t m_magic;
    uint32_t m_shift, m_read, m_write;
    int32_t m_inUse;
};

// A node of the pooled pointer lists: value, previous, next.
struct VoidPtrNode {
    void* value;
    VoidPtrNode* prev;
    VoidPtrNode* next;
};

// The shared list-node pool ("VoidPtr", 16384 nodes, overflow allowed): the
// particle runtime creates it at its start; the effect lists take their
// nodes from it too. Made on first use and never destroyed, so lists that
// outlive the others at exit can still give their nodes back.
constexpr uint32_t kVoidPtrPoolSlots = 16384;
VMemPool& MakeVoidPtrPool();
extern VMemPool* g_voidPtrPool;
// Inline: every particle birth and death takes or gives a node.
inline VMemPool& VoidPtrPool() {
    VMemPool* pool = g_voidPtrPool;
    return pool ? *pool : MakeVoidPtrPool();
}

/*
 * Serves fixed-size blocks from one array laid out by Init and, once that array is used up or
 * missing, from single allocations or chunks. The inline paths in the class handle the common case
 * through the index ring; the code here runs when they decline: AllocPast for an empty ring,
 * FreeChecked and FreeSearched for a block they could not take back. Array blocks are counted in
 * m_inUse and overflow blocks in m_extra, and it is m_extra that decides when chunks may be
 * released. Init must run before the array can serve anything, and it begins with Destroy, so it
 * also restarts a pool.
 */
#include "Fx/Engine/VMemPool/VMemPool.h"

#include "Global/Malloc2/Malloc2.h"
#include "Main/Debug/DebugOutput.h"

VMemPool::~VMemPool() {
    // A pool still holding live blocks keeps its memory (process end frees it).
    if (m_inUse == 0)
        Destroy();
}

namespace {

// Chunk blocks keep pointer alignment whatever the block size; a chunk's
// header holds the next chunk's address and the chunk's end.
constexpr uintptr_t kChunkAlign = 8;
// Two pointers of 8 bytes. Being a multiple of kChunkAlign, it also keeps the first block behind
// it aligned.
constexpr size_t kChunkHeader = 16;

// Rounds up to a multiple of 8, so 20 becomes (20 + 7) & ~7 = 24. A non-zero size gives at least 8
// bytes, the room a free block needs for its link.
uint32_t ChunkStride(uint32_t blockBytes) {
    return uint32_t((blockBytes + kChunkAlign - 1) & ~(kChunkAlign - 1));
}

void*& NextOf(void* p) {
    return *static_cast<void**>(p);
}

uint8_t*& EndOf(void* chunk) {
    return static_cast<uint8_t**>(chunk)[1];
}

} // namespace

// Tries the freed blocks first, then the unused tail of the newest chunk, and allocates a new
// chunk only when both are exhausted.
void* VMemPool::TakeChunkBlock() {
    if (m_chunkFree) {
        void* block = m_chunkFree;
        m_chunkFree = NextOf(block);
        return block;
    }
    const uint32_t stride = ChunkStride(m_blockBytes);
    if (m_chunkNext && m_chunkNext + stride <= m_chunkEnd) {
        void* block = m_chunkNext;
        m_chunkNext += stride;
        return block;
    }
    const size_t bytes = kChunkHeader + size_t(stride) * m_chunkBlocks;
    uint8_t* chunk = static_cast<uint8_t*>(MEM_ALLOC(bytes, MEMORY_TYPE_PS_vMemAlloc));
    if (!chunk)
        return nullptr;
    // Newest first, so the first chunk is the list's last.
    NextOf(chunk) = m_chunks;
    EndOf(chunk) = chunk + bytes;
    m_chunks = chunk;
    // The first block goes to the caller at once, so the tail starts at the second. With stride 24
    // and 4 blocks the chunk has 112 bytes: block at 16, tail from 40 to 112, three blocks left.
    m_chunkNext = chunk + kChunkHeader + stride;
    m_chunkEnd = chunk + bytes;
    return chunk + kChunkHeader;
}

void VMemPool::GiveChunkBlock(void* block) {
    if (m_chunkFrozen)
        return;
    // The link overwrites the first 8 bytes of the block, so its contents are gone once it is
    // freed.
    NextOf(block) = m_chunkFree;
    m_chunkFree = block;
}

void VMemPool::FreeChunks() {
    while (m_chunks) {
        void* next = NextOf(m_chunks);
        MemFree(m_chunks);
        m_chunks = next;
    }
    m_chunkFrozen = false;
    m_chunkFree = nullptr;
    m_chunkNext = m_chunkEnd = nullptr;
}

// Keeps only the oldest chunk and makes all of it unused tail again, so the next overflow starts
// in address order without an allocation. Valid only when no chunk block is handed out.
void VMemPool::ResetChunks() {
    if (!m_chunks)
        return;
    void* first = m_chunks;
    while (NextOf(first)) {
        void* next = NextOf(first);
        MemFree(first);
        first = next;
    }
    m_chunks = first;
    m_chunkFrozen = false;
    m_chunkFree = nullptr;
    m_chunkNext = static_cast<uint8_t*>(first) + kChunkHeader;
    m_chunkEnd = EndOf(first);
}

// Whole bytes, then up to the next multiple of 4, with at least one byte to spare: 10 blocks give
// 2 - 2 + 4 = 4, and 32 blocks give 4 - 0 + 4 = 8.
uint32_t VMemPool::BitMapBytes(uint32_t blocks) {
    const uint32_t k = (blocks + 7) / 8;
    return k - k % 4 + 4;
}

uint32_t VMemPool::TotalBytes(uint32_t blocks, uint32_t blockBytes) {
    return blocks * blockBytes + 4 * blocks + 4 + BitMapBytes(blocks);
}

bool VMemPool::Init(uint32_t blocks, uint32_t blockBytes) {
    Destroy();
    if (blockBytes == 0) {
        DebugPrintf("VMemPool: block size 0 refused\n");
        return false;
    }
    // Summed in 64 bits so that a huge request is refused below instead of wrapping to a small
    // size. The limit of 2^31 - 1 also keeps block offsets in the range where m_indexMagic is
    // exact.
    const uint64_t total = uint64_t(blocks) * blockBytes + 4ull * blocks + 4 + BitMapBytes(blocks);
    if (total > 0x7FFFFFFFull) {
        DebugPrintf("VMemPool: %u blocks of %u bytes is too large\n", blocks, blockBytes);
        return false;
    }
    // Chunk blocks still out (a restart with live particles) stay counted, so
    // that their chunks live until the last comes back. Of another size, the
    // blocks given back are not handed out again until then.
    if (!(m_chunks && m_extra > 0)) {
        m_extra = 0;
        FreeChunks();
    } else if (blockBytes != m_blockBytes) {
        m_chunkFrozen = true;
        m_chunkFree = nullptr;
        m_chunkNext = m_chunkEnd = nullptr;
    }
    // The old block size had to survive until here, because the test above compares it with the
    // new one.
    m_count = blocks;
    SetBlockBytes(blockBytes);
    m_inUse = 0;
    m_read = m_write = 0;
    m_memory = static_cast<uint8_t*>(MEM_ALLOC(size_t(total), MEMORY_TYPE_PS_vMemPool));
    if (!m_memory) {
        m_count = 0;
        return false;
    }
    m_total = uint32_t(total);
    m_ring = reinterpret_cast<uint32_t*>(m_memory);
    // For 4 blocks of 32 bytes the ring takes 20 bytes, the map 4 and the blocks start at offset
    // 24, 152 bytes in total.
    uint8_t* bits = m_memory + 4u * (blocks + 1);
    const uint32_t bitBytes = BitMapBytes(blocks);
    m_blocks = bits + bitBytes;
    if (!m_used.Init(blocks, true, true, bits, bitBytes)) {
        MemFree(m_memory);
        m_memory = nullptr;
        m_ring = nullptr;
        m_blocks = nullptr;
        m_count = 0;
        m_total = 0;
        return false;
    }
    // Queues indices 0 to N - 1. The ring has N + 1 positions, so it is now full while read and
    // write still differ; equal positions mean empty.
    for (uint32_t i = 0; i < blocks; ++i)
        ReleaseIndex(i);
    return true;
}

void VMemPool::SetBlockBytes(uint32_t bytes) {
    m_blockBytes = bytes;
    // The least shift whose power of two reaches the size, over 31 bits of offset.
    uint32_t l = 0;
    // For 24 bytes l is 5, the shift 36 and the magic 2863311531. Offset 48 then gives slot 2 and
    // offset 47 gives slot 1, as a division would.
    while (l < 32 && (uint64_t(1) << l) < bytes)
        ++l;
    m_indexShift = 31 + l;
    m_indexMagic = bytes ? ((uint64_t(1) << m_indexShift) / bytes + 1) : 0;
}

bool VMemPool::Create(uint32_t blocks, uint32_t blockBytes) {
    m_overflow = true;
    const bool ok = Init(blocks, blockBytes);
    // Even without its memory the pool serves blocks of its size.
    SetBlockBytes(blockBytes);
    return ok;
}

// Leaves m_inUse alone, as ReleaseIndex does: the block functions do that counting themselves.
int32_t VMemPool::TakeIndex() {
    if (!m_memory || RingEmpty())
        return -1;
    const uint32_t index = m_ring[m_read];
    m_used.Set(index);
    m_read = NextPosition(m_read);
    return int32_t(index);
}

// Does not test whether the index is in use, which lets Init fill the ring with it. Other callers
// must test the used bit first, or an index could be queued twice.
bool VMemPool::ReleaseIndex(uint32_t index) {
    if (!m_memory || index >= m_count || RingFull())
        return false;
    m_ring[m_write] = index;
    m_write = NextPosition(m_write);
    m_used.Reset(index);
    return true;
}

void* VMemPool::AllocPast(int32_t* slot) {
    *slot = -1;
    if (!m_overflow || m_blockBytes == 0)
        return nullptr;
    if (AtCeiling()) {
        // One line per episode: the flag is cleared when the last overflow block comes back.
        if (!m_ceilingReported) {
            m_ceilingReported = true;
            DebugPrintf("WARNING : VMemPool: %d blocks of %u bytes past the %u slots: no more until some are freed\n",
                        int(m_extra), unsigned(m_blockBytes), unsigned(m_count));
        }
        return nullptr;
    }
    void* block = Chunked() ? TakeChunkBlock() : MEM_ALLOC(m_blockBytes, MEMORY_TYPE_PS_vMemAlloc);
    if (block)
        ++m_extra;
    return block;
}

void VMemPool::FreeChecked(void* block, uint32_t index) {
    if (!block || !m_memory || index >= m_count || BlockAt(index) != block) {
        FreeSearched(block);
        return;
    }
    if (!m_used.Test(index)) {
        DebugPrintf("VMemPool: block %p freed twice or misaligned; ignored\n", block);
        return;
    }
    if (ReleaseIndex(index))
        --m_inUse;
}

void VMemPool::FreeSearched(void* block) {
    if (!block)
        return;
    if (!Owns(block)) {
        if (m_overflow && m_extra > 0) {
            if (Chunked())
                GiveChunkBlock(block);
            else
                MemFree(block);
            // The block must be back on the free list before this, since ResetChunks may release
            // the chunk it lies in.
            if (--m_extra == 0 && Chunked())
                ResetChunks();
            if (m_extra == 0)
                m_ceilingReported = false;
        } else {
            DebugPrintf("VMemPool: block %p is not one of this pool's; ignored\n", block);
        }
        return;
    }
    const int32_t index = IndexOf(block);
    // IndexOf rounds down, so a pointer into the middle of a block gets a valid slot; comparing
    // with BlockAt rejects it.
    if (index < 0 || !m_used.Test(uint32_t(index)) || BlockAt(uint32_t(index)) != block) {
        DebugPrintf("VMemPool: block %p freed twice or misaligned; ignored\n", block);
        return;
    }
    if (ReleaseIndex(uint32_t(index)))
        --m_inUse;
}

// Leaves m_blockBytes and m_extra as they are, because Init reads both to decide what happens to
// the old chunks.
void VMemPool::Destroy() {
    // Chunk blocks still handed out keep their chunks.
    if (m_extra == 0)
        FreeChunks();
    if (m_memory)
        MemFree(m_memory);
    m_memory = nullptr;
    m_ring = nullptr;
    m_blocks = nullptr;
    m_total = 0;
    m_count = 0;
    m_read = m_write = 0;
    m_inUse = 0;
}

void VMemPool::GetInfo(VMemPoolInfo* out) const {
    out->pool = int32_t(m_count);
    out->inPool = m_inUse;
    out->obj = int32_t(m_blockBytes);
    out->bs = int32_t(BitMapBytes(m_count));
    out->fq = int32_t(m_count * 4 + 4);
    // Computed from the count, not from the allocation: a pool without slots reports 8 bytes here,
    // and hasBlock tells whether memory exists.
    out->total = int32_t(m_count * (m_blockBytes + 4) + BitMapBytes(m_count) + 4);
    out->extra = m_extra;
    out->hasBlock = m_memory != nullptr;
}

VMemPool* g_voidPtrPool = nullptr;

// Publishes the pool for the inline accessor, but lays out no slots; a repeated call returns the
// same pool.
VMemPool& MakeVoidPtrPool() {
    static VMemPool* pool = new VMemPool;
    g_voidPtrPool = pool;
    return *pool;
}

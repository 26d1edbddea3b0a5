#include "Fx/Engine/VMemPool/VMemPool.h"

#include "Global/Malloc2/Malloc2.h"
#include "Main/Debug/DebugOutput.h"

VMemPool::~VMemPool() {
    // A pool still holding live blocks keeps its memory (process end frees it).
    if (m_inUse == 0)
        Destroy();
}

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
    const uint64_t total = uint64_t(blocks) * blockBytes + 4ull * blocks + 4 + BitMapBytes(blocks);
    if (total > 0x7FFFFFFFull) {
        DebugPrintf("VMemPool: %u blocks of %u bytes is too large\n", blocks, blockBytes);
        return false;
    }
    m_count = blocks;
    m_blockBytes = blockBytes;
    m_inUse = 0;
    m_extra = 0;
    m_read = m_write = 0;
    m_memory = static_cast<uint8_t*>(MEM_ALLOC(size_t(total), MEMORY_TYPE_PS_vMemPool));
    if (!m_memory) {
        m_count = 0;
        return false;
    }
    m_total = uint32_t(total);
    m_ring = reinterpret_cast<uint32_t*>(m_memory);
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
    for (uint32_t i = 0; i < blocks; ++i)
        ReleaseIndex(i);
    return true;
}

bool VMemPool::Create(uint32_t blocks, uint32_t blockBytes) {
    m_overflow = true;
    const bool ok = Init(blocks, blockBytes);
    // Even without its memory the pool serves blocks of its size.
    m_blockBytes = blockBytes;
    return ok;
}

int32_t VMemPool::TakeIndex() {
    if (!m_memory || RingEmpty())
        return -1;
    const uint32_t index = m_ring[m_read];
    m_used.Set(index);
    m_read = NextPosition(m_read);
    return int32_t(index);
}

bool VMemPool::ReleaseIndex(uint32_t index) {
    if (!m_memory || index >= m_count || RingFull())
        return false;
    m_ring[m_write] = index;
    m_write = NextPosition(m_write);
    m_used.Reset(index);
    return true;
}

void* VMemPool::Alloc() {
    const int32_t index = TakeIndex();
    if (index >= 0) {
        ++m_inUse;
        return BlockAt(uint32_t(index));
    }
    if (!m_overflow || m_blockBytes == 0)
        return nullptr;
    void* block = MEM_ALLOC(m_blockBytes, MEMORY_TYPE_PS_vMemAlloc);
    if (block)
        ++m_extra;
    return block;
}

bool VMemPool::Owns(const void* block) const {
    const uint8_t* p = static_cast<const uint8_t*>(block);
    return m_memory && p >= m_blocks && p < m_blocks + size_t(m_count) * m_blockBytes;
}

void VMemPool::Free(void* block) {
    if (!block)
        return;
    if (!Owns(block)) {
        if (m_overflow && m_extra > 0) {
            MemFree(block);
            --m_extra;
        } else {
            DebugPrintf("VMemPool: block %p is not one of this pool's; ignored\n", block);
        }
        return;
    }
    const int32_t index = IndexOf(block);
    if (index < 0 || !m_used.Test(uint32_t(index)) || BlockAt(uint32_t(index)) != block) {
        DebugPrintf("VMemPool: block %p freed twice or misaligned; ignored\n", block);
        return;
    }
    if (ReleaseIndex(uint32_t(index)))
        --m_inUse;
}

int32_t VMemPool::IndexOf(const void* block) const {
    if (!m_memory || m_blockBytes == 0)
        return -1;
    const intptr_t offset = static_cast<const uint8_t*>(block) - m_blocks;
    if (offset < 0)
        return -1;
    return int32_t(offset / intptr_t(m_blockBytes));
}

void* VMemPool::BlockAt(uint32_t index) const {
    return m_blocks ? m_blocks + size_t(index) * m_blockBytes : nullptr;
}

void VMemPool::Destroy() {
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
    out->total = int32_t(m_count * (m_blockBytes + 4) + BitMapBytes(m_count) + 4);
    out->extra = m_extra;
    out->hasBlock = m_memory != nullptr;
}

VMemPool& VoidPtrPool() {
    static VMemPool* pool = new VMemPool;
    return *pool;
}

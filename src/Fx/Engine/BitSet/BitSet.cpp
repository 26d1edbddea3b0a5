// Bit set sizing. A set that is sized again first gives back the buffer it
// owned, so a re-sized set never leaks nor frees a buffer it was handed.
#include "Fx/Engine/BitSet/BitSet.h"

#include "Global/Malloc2/Malloc2.h"

#include <cstring>

CBitSet::~CBitSet() {
    Release();
}

void CBitSet::Release() {
    if (m_owns)
        MemFree(m_buffer);
    m_owns = false;
    m_buffer = nullptr;
    m_byteCount = 0;
}

bool CBitSet::Init(uint32_t bitCount, bool clear, bool roundUp, uint8_t* buffer, uint32_t bufferSize) {
    Release();
    uint32_t byteCount = bitCount / 8 + ((bitCount % 8) ? 1 : 0);
    if (roundUp)
        byteCount += 4 - byteCount % 4;
    if (!buffer) {
        buffer = static_cast<uint8_t*>(MEM_ALLOC(byteCount, MEMORY_TYPE_PS_vMemPool));
        if (!buffer)
            return false;
        m_owns = true;
    } else if (byteCount > bufferSize) {
        return false;
    }
    m_buffer = buffer;
    m_byteCount = byteCount;
    if (clear)
        std::memset(m_buffer, 0, m_byteCount);
    return true;
}

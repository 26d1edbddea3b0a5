// CBitSet: a fixed-size set of bits over a byte buffer.
//
// The set either allocates its buffer (MemAlloc, memory type 24) and frees it
// with itself, or is handed a buffer that its user places inside a larger
// block of its own. Bit i is bit (i mod 8) of byte i / 8, lowest bit first;
// users read and change bits directly in the buffer. With roundUp the byte
// count goes to the next multiple of 4 above it (a multiple of 4 grows by 4).
#pragma once

#include <cstdint>

class CBitSet {
public:
    CBitSet() : m_owns(false), m_buffer(nullptr), m_byteCount(0) {}
    virtual ~CBitSet();
    CBitSet(const CBitSet&) = delete;
    CBitSet& operator=(const CBitSet&) = delete;

    // Sizes the set for bitCount bits over buffer (bufferSize bytes), or over
    // a buffer of its own when buffer is null. False when the allocation
    // fails or the given buffer is too small; the set is then empty.
    bool Init(uint32_t bitCount, bool clear, bool roundUp, uint8_t* buffer, uint32_t bufferSize);

    uint8_t* GetBuffer() const { return m_buffer; }
    uint32_t GetByteCount() const { return m_byteCount; }
    bool OwnsBuffer() const { return m_owns; }

    void Set(uint32_t bit) { m_buffer[bit >> 3] |= static_cast<uint8_t>(1u << (bit & 7)); }
    void Reset(uint32_t bit) { m_buffer[bit >> 3] &= static_cast<uint8_t>(~(1u << (bit & 7))); }
    bool Test(uint32_t bit) const { return (m_buffer[bit >> 3] >> (bit & 7)) & 1u; }

private:
    void Release();

    bool m_owns;
    uint8_t* m_buffer;
    uint32_t m_byteCount;
};

// A read-only SDK stream over the fuzzer's bytes and a growing one for the
// seed writer; both in machine order like the layer's own streams.
#pragma once

#include "platform/physx/NxPhysics.h"

#include <cstring>
#include <vector>

// One byte vector serves both directions: stores append at its end, while reads advance m_at from
// the start. m_at never passes the vector's size, which the subtractions in readBuffer and
// remaining rely on.
class BytesStream : public NxStream {
public:
    BytesStream() = default;
    BytesStream(const uint8_t* data, size_t size) : m_bytes(data, data + size) {}
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

    NxU8 readByte() const override { return Read<NxU8>(); }
    NxU16 readWord() const override { return Read<NxU16>(); }
    NxU32 readDword() const override { return Read<NxU32>(); }
    NxF32 readFloat() const override { return Read<NxF32>(); }
    NxF64 readDouble() const override { return Read<NxF64>(); }
    // A read that does not fit delivers no partial data: with 10 bytes and m_at at 8, a read of 4
    // zeroes the buffer, moves m_at to 10 and sets m_failed.
    void readBuffer(void* buffer, NxU32 size) const override {
        if (size > m_bytes.size() - m_at) {
            std::memset(buffer, 0, size);
            m_at = m_bytes.size();
            m_failed = true;
            return;
        }
        // An empty vector may have a null data pointer, which memcpy must not get even for zero
        // bytes.
        if (size)
            std::memcpy(buffer, m_bytes.data() + m_at, size);
        m_at += size;
    }
    NxStream& storeByte(NxU8 v) override { return storeBuffer(&v, 1); }
    NxStream& storeWord(NxU16 v) override { return storeBuffer(&v, 2); }
    NxStream& storeDword(NxU32 v) override { return storeBuffer(&v, 4); }
    NxStream& storeFloat(NxF32 v) override { return storeBuffer(&v, 4); }
    NxStream& storeDouble(NxF64 v) override { return storeBuffer(&v, 8); }
    NxStream& storeBuffer(const void* b, NxU32 size) override {
        m_bytes.insert(m_bytes.end(), static_cast<const uint8_t*>(b), static_cast<const uint8_t*>(b) + size);
        return *this;
    }
    bool failed() const override { return m_failed; }
    NxU32 remaining() const override { return NxU32(m_bytes.size() - m_at); }

private:
    // v needs no initial value, since readBuffer fills it on success and on failure.
    template <class T> T Read() const {
        T v;
        readBuffer(&v, sizeof(T));
        return v;
    }
    std::vector<uint8_t> m_bytes;
    // Mutable because the stream interface declares its reads const. Nothing resets m_failed, so
    // one short read marks the stream for good.
    mutable size_t m_at = 0;
    mutable bool m_failed = false;
};

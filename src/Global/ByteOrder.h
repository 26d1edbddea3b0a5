// Little-endian words in byte buffers: every file and datagram of the
// engine stores its 32-bit integers and floats this way, whatever the
// machine's own order.
#pragma once

#include <cstdint>
#include <cstring>

inline uint16_t LoadLE16(const void* at) {
    const unsigned char* b = static_cast<const unsigned char*>(at);
    return uint16_t(b[0] | b[1] << 8);
}

inline uint32_t LoadLE32(const void* at) {
    const unsigned char* b = static_cast<const unsigned char*>(at);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

inline void StoreLE32(void* at, uint32_t v) {
    unsigned char* b = static_cast<unsigned char*>(at);
    b[0] = uint8_t(v);
    b[1] = uint8_t(v >> 8);
    b[2] = uint8_t(v >> 16);
    b[3] = uint8_t(v >> 24);
}

inline float LoadLEFloat(const void* at) {
    uint32_t u = LoadLE32(at);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

inline void StoreLEFloat(void* at, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    StoreLE32(at, u);
}

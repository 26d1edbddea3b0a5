// Listadin: a growable array of fixed-size elements, grown in steps.
//
// Appending to a full array sets the capacity to the count plus the step
// plus the new elements less one, rounded down to a multiple of the step.
// Elements are plain bytes: copied and moved with memcpy, never constructed.
#pragma once

#include <cstddef>
#include <cstdint>

class Listadin {
public:
    static const uint32_t kMagic = 0x6E69444C; // "LDin"

    Listadin(uint16_t elementSize, uint16_t step);
    ~Listadin();
    Listadin(const Listadin&) = delete;
    Listadin& operator=(const Listadin&) = delete;

    // Address of the first of n new zeroed elements, or null without memory.
    void* Append(int n);
    void* Get(int i) const { return data + size_t(i) * elementSize; }
    int Count() const { return count; }
    int Capacity() const { return capacity; }
    void Clear();

    uint32_t magic = kMagic;
    uint8_t* data = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
    uint16_t elementSize;
    uint16_t step;
    uint8_t changed = 0;
};

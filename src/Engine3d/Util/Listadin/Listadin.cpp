// Growable arrays of fixed-size elements (see Listadin.h).
#include "Engine3d/Util/Listadin/Listadin.h"

#include "Global/Malloc2/Malloc2.h"

#include <cstring>

// Hands out zeroed runs of elements from one heap block that is reallocated when full, so an
// address from Append holds only until a later Append or Clear. A growth of 0 becomes 1 because
// Append divides by the step.
Listadin::Listadin(uint16_t size, uint16_t growth) : elementSize(size), step(growth ? growth : 1) {}

Listadin::~Listadin() {
    Clear();
}

void Listadin::Clear() {
    MemFree(data);
    data = nullptr;
    capacity = count = 0;
    changed = 1;
}

void* Listadin::Append(int n) {
    if (n <= 0)
        return nullptr;
    if (count + n > capacity) {
        // With count 5, step 4 and n 1 this gives 9 / 4 * 4 = 8.
        int next = (count + step + n - 1) / step * step;
        if (next < count + n)
            next = count + n;
        void* grown =
            MemRealloc(data, size_t(next) * elementSize, "Engine3d/Util/Listadin", __LINE__, MEMORY_TYPE_Unknown);
        if (!grown)
            return nullptr;
        data = static_cast<uint8_t*>(grown);
        capacity = next;
    }
    void* first = Get(count);
    std::memset(first, 0, size_t(n) * elementSize);
    count += n;
    changed = 1;
    return first;
}

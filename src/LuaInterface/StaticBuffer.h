// Two reusable scratch blocks shared by the main thread's loaders.
//
// Block 0 stages script modules (and is lent to the network layer while it
// builds and parses messages); block 1 belongs to the network layer. A block
// only grows; its in-use flag is informative and cleared by its user.
#pragma once

#include <cstddef>

struct StaticBuffer {
    void* block;
    size_t capacity;
    bool inUse;
};

enum { STATIC_BUFFER_COUNT = 2 };

// At least size bytes of block index (null when memory runs out).
void* GetStaticBuffer(int index, size_t size);
void ReleaseStaticBuffer(int index);
// Frees the block; the next request allocates it again.
void FreeStaticBuffer(int index);
const StaticBuffer& PeekStaticBuffer(int index);

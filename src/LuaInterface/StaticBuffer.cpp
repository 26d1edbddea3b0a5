// Scratch blocks: grown with MemRealloc under memory type 0, never shrunk
// until freed.
#include "LuaInterface/StaticBuffer.h"

#include "Global/Malloc2/Malloc2.h"

namespace {
StaticBuffer g_buffers[STATIC_BUFFER_COUNT];
}

void* GetStaticBuffer(int index, size_t size) {
    if (index < 0 || index >= STATIC_BUFFER_COUNT)
        return nullptr;
    StaticBuffer& b = g_buffers[index];
    // Capacity becomes exactly the size asked for: after a request for 400 bytes, one for 100
    // returns the same block and one for 500 grows it. Growing may move the block, so pointers
    // from earlier calls must not be kept.
    if (!b.block || b.capacity < size) {
        void* grown = b.block ? MEM_REALLOC(b.block, size, MEMORY_TYPE_Unknown) : MEM_ALLOC(size, MEMORY_TYPE_Unknown);
        // On failure the entry keeps its old block and capacity.
        if (!grown)
            return nullptr;
        b.block = grown;
        b.capacity = size;
    }
    b.inUse = true;
    return b.block;
}

void ReleaseStaticBuffer(int index) {
    if (index >= 0 && index < STATIC_BUFFER_COUNT)
        g_buffers[index].inUse = false;
}

void FreeStaticBuffer(int index) {
    if (index < 0 || index >= STATIC_BUFFER_COUNT)
        return;
    MemFree(g_buffers[index].block);
    // Clearing the entry makes the next request allocate instead of reallocating a freed pointer.
    g_buffers[index] = StaticBuffer{};
}

const StaticBuffer& PeekStaticBuffer(int index) {
    // An index out of range shows block 0.
    return g_buffers[index < 0 || index >= STATIC_BUFFER_COUNT ? 0 : index];
}

// Placeholder until the arena manager lands: plain heap.
#include "Global/Malloc2/Malloc2.h"
#include "Global/fixmempool/FixMemPool.h"

#include <cstdlib>
#include <cstring>

void* MemAlloc(size_t size, const char*, int, int) { return std::malloc(size ? size : 1); }
void* MemAllocZero(size_t size, const char*, int, int) { return std::calloc(1, size ? size : 1); }
void* MemRealloc(void* block, size_t size, const char*, int, int) { return std::realloc(block, size); }
void MemFree(void* block) { std::free(block); }
const char* MemoryTypeName(int) { return nullptr; }
void* PoolAlloc(size_t size, int) { return size ? std::malloc(size) : nullptr; }
int PoolFree(void* block, int)
{
    std::free(block);
    return 0;
}
void* PoolRealloc(void* block, size_t size, int) { return std::realloc(block, size); }

// Fixed-size block pools.
//
// Small blocks (1..128 bytes) come from pools of 32 size classes (4, 8 ...
// 128 bytes), above all the shared pool "Generic", which is built on first
// use and torn down when its last live block is freed. A full class range
// or a larger size falls back to MemAlloc. Pools have no lock: main thread
// only; other threads use MemAlloc.
#pragma once

#include <cstddef>

void* PoolAlloc(size_t size, int type);
int PoolFree(void* block, int type);
void* PoolRealloc(void* block, size_t size, int type);

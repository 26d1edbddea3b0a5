// While the calling thread has a counter set, MemAlloc (and so every tracked
// allocation of that thread) adds each block's requested bytes to it; a
// loader sets one around a read to learn what the read cost. Null unhooks.
#pragma once

#include <cstdint>

void SetMemAllocCounter(int32_t* counter);
int32_t* GetMemAllocCounter();

// General-purpose allocator over one caller-supplied block.
//
// The arena keeps its own state in the first chunk of the block it is given,
// so it needs no other memory. Chunks carry boundary tags (size and in-use
// bits in front, the size repeated at the end of free chunks) so neighbours
// coalesce on free; free chunks sit in segregated bins found through a bitmap;
// what no bin can serve is cut from the top chunk at the end of the block.
// Blocks are 16-byte aligned. The arena has no lock: its owner serialises.
// Also here: the reservation of address space for an arena and the process
// heap calls, so that no other folder talks to mmap or malloc internals.
#pragma once

#include <cstddef>

struct ArenaState;
typedef ArenaState* Arena;

// Builds an arena over [base, base + size). Null when the block is too small.
Arena ArenaCreate(void* base, size_t size);
void* ArenaAlloc(Arena arena, size_t size);
// Alignment is rounded up to a power of two; 16 and below is a plain alloc.
void* ArenaAllocAligned(Arena arena, size_t alignment, size_t size);
// False (and nothing changes) for a block that is not a live block of the arena.
bool ArenaFree(Arena arena, void* block);
// Grows or shrinks a live block without moving it; null when it cannot.
void* ArenaResizeInPlace(Arena arena, void* block, size_t size);

bool ArenaContains(Arena arena, const void* block);
// True for a pointer that is the start of a live block of the arena.
bool ArenaIsLiveBlock(Arena arena, const void* block);
size_t ArenaUsableSize(const void* block);
// Size of the chunk holding a live block (header and tail included).
size_t ArenaChunkSize(const void* block);
// Whether the chunk before / after a live block's chunk is free (the top counts as free).
bool ArenaPrevChunkFree(Arena arena, const void* block);
bool ArenaNextChunkFree(Arena arena, const void* block);
// Distance from a block to the start of its chunk.
size_t ArenaChunkOffset();

size_t ArenaTopSize(Arena arena);
size_t ArenaFirstChunkSize(Arena arena);
void* ArenaBase(Arena arena);
size_t ArenaSize(Arena arena);

// Calls back once per chunk in address order, the allocator's own first chunk
// included and the top chunk last (inUse false). chunk is the chunk's start.
typedef void (*ArenaWalkFn)(void* chunk, size_t size, bool inUse, void* user);
void ArenaWalk(Arena arena, ArenaWalkFn fn, void* user);
// Full consistency check of tags, bins and free-chunk coalescing; for tests.
bool ArenaCheck(Arena arena);

// Address space for an arena: reserved, not committed, so untouched pages
// cost nothing. Null on failure.
void* ArenaReserve(size_t size);
void ArenaRelease(void* base, size_t size);

// Process heap.
void* ProcessHeapAlloc(size_t size);
void* ProcessHeapRealloc(void* block, size_t size);
void ProcessHeapFree(void* block);
size_t ProcessHeapBlockSize(void* block);

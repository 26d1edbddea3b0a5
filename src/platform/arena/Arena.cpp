// Boundary-tag allocator with segregated bins.
//
// A chunk starts with the size of the previous chunk (valid only while that
// chunk is free) and its own size word, whose two low bits say whether the
// previous chunk and this chunk are in use. A live block starts 16 bytes into
// its chunk and may use the next chunk's first word, so the overhead is 8
// bytes. Free chunks never touch each other or the top chunk: they coalesce
// on free. Bins below 1024 bytes hold one size each; above, each power of two
// is split into eight bins. A bitmap of non-empty bins makes the search for a
// larger chunk a few word scans. Under AddressSanitizer free space is poisoned.
#include "platform/arena/Arena.h"
#include "platform/arena/Poison.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <sys/mman.h>

namespace {

const size_t kAlign = 16;
const size_t kWord = sizeof(size_t);
const size_t kHeader = 2 * kWord; // chunk start to block
const size_t kMinChunk = 32;
const size_t kPInUse = 1;
const size_t kCInUse = 2;
const size_t kFlags = kPInUse | kCInUse;
const size_t kMaxRequest = (size_t(1) << 46);
const unsigned kSmallBins = 64;
const unsigned kBins = 384;
const unsigned kMapWords = kBins / 64;
const uint32_t kMagic = 0x41524e41; // "ARNA"

struct Chunk {
    size_t prevFoot;
    size_t head;
    Chunk* fd; // free chunks only
    Chunk* bk;
};

inline size_t SizeOf(const Chunk* c) {
    return c->head & ~kFlags;
}
inline bool CInUse(const Chunk* c) {
    return (c->head & kCInUse) != 0;
}
inline bool PInUse(const Chunk* c) {
    return (c->head & kPInUse) != 0;
}
inline Chunk* At(void* p, size_t off) {
    return reinterpret_cast<Chunk*>(static_cast<char*>(p) + off);
}
inline Chunk* Next(Chunk* c) {
    return At(c, SizeOf(c));
}
inline Chunk* Prev(Chunk* c) {
    return reinterpret_cast<Chunk*>(reinterpret_cast<char*>(c) - c->prevFoot);
}
inline void* Mem(Chunk* c) {
    return reinterpret_cast<char*>(c) + kHeader;
}
inline Chunk* FromMem(const void* p) {
    return reinterpret_cast<Chunk*>(const_cast<char*>(static_cast<const char*>(p)) - kHeader);
}
inline size_t RequestToSize(size_t n) {
    size_t s = (n + kWord + kAlign - 1) & ~(kAlign - 1);
    return s < kMinChunk ? kMinChunk : s;
}

inline unsigned BinIndex(size_t size) {
    if (size < 1024)
        return unsigned(size >> 4);
    unsigned fl = 63u - unsigned(__builtin_clzll(size));
    unsigned sl = unsigned(size >> (fl - 3)) & 7u;
    return kSmallBins + (fl - 10) * 8 + sl;
}

} // namespace

struct ArenaState {
    uint32_t magic;
    char* base; // first chunk
    char* end;  // end of usable space
    size_t size;
    Chunk* top;
    size_t topSize;
    uint64_t binMap[kMapWords];
    Chunk* bins[kBins];
};

namespace {

inline void SetTop(ArenaState* a, Chunk* top, size_t size) {
    MEM_UNPOISON(top, kHeader);
    a->top = top;
    a->topSize = size;
    top->head = size | kPInUse;
}

inline void InsertFree(ArenaState* a, Chunk* c, size_t size) {
    unsigned i = BinIndex(size);
    Chunk* head = a->bins[i];
    c->fd = head;
    c->bk = nullptr;
    if (head)
        head->bk = c;
    a->bins[i] = c;
    a->binMap[i >> 6] |= uint64_t(1) << (i & 63);
    MEM_POISON(reinterpret_cast<char*>(c) + kMinChunk, size - kMinChunk);
}

inline void Unlink(ArenaState* a, Chunk* c) {
    unsigned i = BinIndex(SizeOf(c));
    if (c->bk)
        c->bk->fd = c->fd;
    else
        a->bins[i] = c->fd;
    if (c->fd)
        c->fd->bk = c->bk;
    if (!a->bins[i])
        a->binMap[i >> 6] &= ~(uint64_t(1) << (i & 63));
    MEM_UNPOISON(reinterpret_cast<char*>(c) + kMinChunk, SizeOf(c) - kMinChunk);
}

// First non-empty bin at or above index i, or kBins.
inline unsigned FindBin(const ArenaState* a, unsigned i) {
    unsigned w = i >> 6;
    if (w >= kMapWords)
        return kBins;
    uint64_t bits = a->binMap[w] & (~uint64_t(0) << (i & 63));
    while (!bits) {
        if (++w >= kMapWords)
            return kBins;
        bits = a->binMap[w];
    }
    return w * 64 + unsigned(__builtin_ctzll(bits));
}

// Marks a free chunk (already unlinked) of size s as in use for nb bytes and
// bins the rest. The chunk before it is always in use.
inline void* Carve(ArenaState* a, Chunk* c, size_t s, size_t nb) {
    if (s - nb >= kMinChunk) {
        c->head = nb | kPInUse | kCInUse;
        Chunk* r = At(c, nb);
        size_t rs = s - nb;
        r->head = rs | kPInUse;
        At(r, rs)->prevFoot = rs;
        InsertFree(a, r, rs);
    } else {
        c->head = s | kPInUse | kCInUse;
        Next(c)->head |= kPInUse;
    }
    return Mem(c);
}

void FreeChunk(ArenaState* a, Chunk* c) {
    // The header may survive inside a merged free chunk; cleared, it no
    // longer passes for a live block if the same pointer is freed again.
    c->head &= ~kCInUse;
    size_t s = SizeOf(c);
    if (!PInUse(c)) {
        Chunk* p = Prev(c);
        Unlink(a, p);
        s += SizeOf(p);
        c = p;
    }
    Chunk* n = At(c, s);
    if (n == a->top) {
        MEM_POISON(reinterpret_cast<char*>(c) + kHeader, s - kHeader);
        SetTop(a, c, s + a->topSize);
        return;
    }
    if (!CInUse(n)) {
        Unlink(a, n);
        s += SizeOf(n);
    } else {
        n->head &= ~kPInUse;
    }
    c->head = s | kPInUse;
    At(c, s)->prevFoot = s;
    InsertFree(a, c, s);
}

inline bool ValidArena(Arena a) {
    return a && a->magic == kMagic;
}

} // namespace

Arena ArenaCreate(void* base, size_t size) {
    if (!base)
        return nullptr;
    uintptr_t b = reinterpret_cast<uintptr_t>(base);
    uintptr_t start = (b + kAlign - 1) & ~uintptr_t(kAlign - 1);
    if (size < (start - b) + 4096 || size - (start - b) > kMaxRequest * 2)
        return nullptr;
    size_t usable = (size - (start - b)) & ~(kAlign - 1);
    // The top chunk's header must stay inside the block: keep one header spare.
    char* end = reinterpret_cast<char*>(start) + usable - kHeader;
    Chunk* first = reinterpret_cast<Chunk*>(start);
    size_t firstSize = RequestToSize(sizeof(ArenaState));
    MEM_UNPOISON(first, firstSize + kHeader);
    first->prevFoot = 0;
    first->head = firstSize | kPInUse | kCInUse;
    ArenaState* a = static_cast<ArenaState*>(Mem(first));
    std::memset(a, 0, sizeof(*a));
    a->magic = kMagic;
    a->base = reinterpret_cast<char*>(first);
    a->end = end;
    a->size = size;
    Chunk* top = At(first, firstSize);
    SetTop(a, top, size_t(end - reinterpret_cast<char*>(top)));
    return a;
}

void* ArenaAlloc(Arena a, size_t n) {
    if (!ValidArena(a) || n > kMaxRequest)
        return nullptr;
    size_t nb = RequestToSize(n);
    unsigned i = BinIndex(nb);
    if (i < kSmallBins) {
        Chunk* c = a->bins[i];
        if (c) {
            Unlink(a, c);
            return Carve(a, c, nb, nb);
        }
    } else {
        for (Chunk* c = a->bins[i]; c; c = c->fd) {
            size_t s = SizeOf(c);
            if (s >= nb) {
                Unlink(a, c);
                return Carve(a, c, s, nb);
            }
        }
    }
    unsigned j = FindBin(a, i + 1);
    if (j < kBins) {
        Chunk* c = a->bins[j];
        Unlink(a, c);
        return Carve(a, c, SizeOf(c), nb);
    }
    if (a->topSize >= nb + kMinChunk) {
        Chunk* c = a->top;
        MEM_UNPOISON(c, nb + kHeader);
        size_t flags = c->head & kPInUse;
        c->head = nb | flags | kCInUse;
        SetTop(a, At(c, nb), a->topSize - nb);
        return Mem(c);
    }
    return nullptr;
}

void* ArenaAllocAligned(Arena a, size_t alignment, size_t n) {
    if (alignment <= kAlign)
        return ArenaAlloc(a, n);
    if (alignment > (size_t(1) << 30) || n > kMaxRequest)
        return nullptr;
    if (alignment & (alignment - 1))
        alignment = size_t(1) << (64 - __builtin_clzll(alignment));
    size_t nb = RequestToSize(n);
    char* m = static_cast<char*>(ArenaAlloc(a, nb + alignment + kMinChunk));
    if (!m)
        return nullptr;
    uintptr_t p = reinterpret_cast<uintptr_t>(m);
    uintptr_t q = (p + alignment - 1) & ~uintptr_t(alignment - 1);
    if (q != p && q - p < kMinChunk)
        q += alignment;
    if (q != p) {
        Chunk* c = FromMem(m);
        size_t lead = q - p;
        size_t s = SizeOf(c);
        Chunk* nc = At(c, lead);
        nc->head = (s - lead) | kPInUse | kCInUse;
        c->head = lead | (c->head & kPInUse) | kCInUse;
        FreeChunk(a, c);
        m = reinterpret_cast<char*>(q);
    }
    ArenaResizeInPlace(a, m, n);
    return m;
}

bool ArenaContains(Arena a, const void* p) {
    if (!ValidArena(a))
        return false;
    const char* c = static_cast<const char*>(p);
    return c >= a->base && c < a->end;
}

bool ArenaIsLiveBlock(Arena a, const void* p) {
    if (!ArenaContains(a, p) || (reinterpret_cast<uintptr_t>(p) & (kAlign - 1)))
        return false;
    const Chunk* c = FromMem(p);
    if (reinterpret_cast<const char*>(c) <= a->base || c >= a->top)
        return false;
        // A pointer into the middle of a block may land on poisoned or stale
        // words; only a well-formed in-use header is trusted.
#ifdef ENGINE_ASAN
    if (__asan_region_is_poisoned(const_cast<Chunk*>(c), kHeader))
        return false;
#endif
    if (!CInUse(c))
        return false;
    size_t s = SizeOf(c);
    return s >= kMinChunk && (s & (kAlign - 1)) == 0 &&
           reinterpret_cast<const char*>(c) + s <= reinterpret_cast<const char*>(a->top);
}

bool ArenaFree(Arena a, void* p) {
    if (!ArenaIsLiveBlock(a, p))
        return false;
    FreeChunk(a, FromMem(p));
    return true;
}

void* ArenaResizeInPlace(Arena a, void* p, size_t n) {
    if (!ArenaIsLiveBlock(a, p) || n > kMaxRequest)
        return nullptr;
    size_t nb = RequestToSize(n);
    Chunk* c = FromMem(p);
    size_t s = SizeOf(c);
    if (nb <= s) {
        if (s - nb >= kMinChunk) {
            c->head = nb | (c->head & kPInUse) | kCInUse;
            Chunk* r = At(c, nb);
            r->head = (s - nb) | kPInUse | kCInUse;
            FreeChunk(a, r);
        }
        return p;
    }
    Chunk* nx = At(c, s);
    if (nx == a->top) {
        if (a->topSize >= (nb - s) + kMinChunk) {
            MEM_UNPOISON(nx, (nb - s) + kHeader);
            size_t rest = a->topSize - (nb - s);
            c->head = nb | (c->head & kPInUse) | kCInUse;
            SetTop(a, At(c, nb), rest);
            return p;
        }
        return nullptr;
    }
    if (!CInUse(nx) && s + SizeOf(nx) >= nb) {
        size_t total = s + SizeOf(nx);
        Unlink(a, nx);
        size_t flags = c->head & kPInUse;
        if (total - nb >= kMinChunk) {
            c->head = nb | flags | kCInUse;
            Chunk* r = At(c, nb);
            size_t rs = total - nb;
            r->head = rs | kPInUse;
            At(r, rs)->prevFoot = rs;
            InsertFree(a, r, rs);
        } else {
            c->head = total | flags | kCInUse;
            Next(c)->head |= kPInUse;
        }
        return p;
    }
    return nullptr;
}

size_t ArenaUsableSize(const void* p) {
    return p ? SizeOf(FromMem(p)) - kWord : 0;
}

size_t ArenaChunkSize(const void* p) {
    return p ? SizeOf(FromMem(p)) : 0;
}

bool ArenaPrevChunkFree(Arena, const void* p) {
    return !PInUse(FromMem(p));
}

bool ArenaNextChunkFree(Arena a, const void* p) {
    Chunk* c = FromMem(p);
    Chunk* n = Next(c);
    return n == a->top || !CInUse(n);
}

size_t ArenaChunkOffset() {
    return kHeader;
}

size_t ArenaTopSize(Arena a) {
    return ValidArena(a) ? a->topSize : 0;
}

size_t ArenaFirstChunkSize(Arena a) {
    return ValidArena(a) ? SizeOf(reinterpret_cast<Chunk*>(a->base)) : 0;
}

void* ArenaBase(Arena a) {
    return ValidArena(a) ? a->base : nullptr;
}

size_t ArenaSize(Arena a) {
    return ValidArena(a) ? a->size : 0;
}

void ArenaWalk(Arena a, ArenaWalkFn fn, void* user) {
    if (!ValidArena(a) || !fn)
        return;
    Chunk* c = reinterpret_cast<Chunk*>(a->base);
    while (c != a->top) {
        size_t s = SizeOf(c);
        fn(c, s, CInUse(c), user);
        c = At(c, s);
    }
    fn(c, a->topSize, false, user);
}

bool ArenaCheck(Arena a) {
    if (!ValidArena(a))
        return false;
    // Walk: tags agree, no two free chunks touch, nothing runs past the top.
    size_t freeChunks = 0;
    bool prevInUse = true;
    Chunk* c = reinterpret_cast<Chunk*>(a->base);
    while (c != a->top) {
        if (reinterpret_cast<char*>(c) > reinterpret_cast<char*>(a->top))
            return false;
        size_t s = SizeOf(c);
        if (s < kMinChunk || (s & (kAlign - 1)))
            return false;
        if (PInUse(c) != prevInUse)
            return false;
        if (!CInUse(c)) {
            if (!prevInUse)
                return false;
            if (At(c, s)->prevFoot != s)
                return false;
            ++freeChunks;
        }
        prevInUse = CInUse(c);
        c = At(c, s);
    }
    if (!prevInUse || !PInUse(a->top))
        return false;
    if (reinterpret_cast<char*>(a->top) + a->topSize != a->end)
        return false;
    // Bins: every binned chunk is free, in its right bin, linked both ways;
    // the bitmap matches; the bins hold exactly the free chunks of the walk.
    size_t binned = 0;
    for (unsigned i = 0; i < kBins; ++i) {
        bool mapped = (a->binMap[i >> 6] >> (i & 63)) & 1;
        if (mapped != (a->bins[i] != nullptr))
            return false;
        Chunk* prev = nullptr;
        for (Chunk* f = a->bins[i]; f; f = f->fd) {
            if (CInUse(f) || BinIndex(SizeOf(f)) != i || f->bk != prev)
                return false;
            prev = f;
            if (++binned > freeChunks)
                return false;
        }
    }
    return binned == freeChunks;
}

void* ArenaReserve(size_t size) {
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void ArenaRelease(void* base, size_t size) {
    if (base)
        munmap(base, size);
}

void* ProcessHeapAlloc(size_t size) {
    return std::malloc(size ? size : 1);
}

void* ProcessHeapRealloc(void* block, size_t size) {
    if (!block)
        return ProcessHeapAlloc(size);
    // realloc(p, 0) differs between C libraries; a zero size always frees here.
    if (!size) {
        std::free(block);
        return nullptr;
    }
    return std::realloc(block, size);
}

void ProcessHeapFree(void* block) {
    std::free(block);
}

size_t ProcessHeapBlockSize(void* block) {
    return block ? malloc_usable_size(block) : 0;
}

// The graph files of both kinds: list, point, header and text dump.
//
// Readers go through the file layer (packs or loose) and bound every count
// and text length by the bytes left in the file and by the format's limits.
// Writers write loose under the data folder, through a temporary file in
// the same folder renamed over the old one, so a failed write keeps the
// previous graph; a written file is left without its owner write bit.
#include "AI/Generic/NodesWorldSup.h"

#include "AI/Generic/NodesWorldConfig.h"

#include "Actions/ActClass.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/FilePack.h"
#include "FileSys/FilePak/PackSettings.h"
#include "Global/ByteOrder.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdarg>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Disk path of a data name (loose, below the data folder); false when refused.
bool DiskPathOf(const char* name, std::string* out) {
    char prefixed[FILE_PATH_SIZE];
    int n = std::snprintf(prefixed, sizeof(prefixed), "%s%s", GetPathInPackFile(), name);
    if (n < 0 || n >= int(sizeof(prefixed)))
        return false;
    char disk[FILE_PATH_SIZE * 2];
    if (!ResolveDataName(prefixed, disk, sizeof(disk)))
        return false;
    *out = disk;
    return true;
}

void MakeWritable(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0)
        ::chmod(path.c_str(), (st.st_mode & 07777) | S_IRUSR | S_IWUSR);
}

void MakeReadOnly(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0)
        ::chmod(path.c_str(), (st.st_mode & 07777) & ~mode_t(S_IWUSR));
}

bool FileExists(const char* name) {
    cFilePack file;
    return file.Exist(name) == 1;
}

int BytesLeft(cAbstractFile* file) {
    const int left = file->GetSize() - file->Tell();
    return left > 0 ? left : 0;
}

bool ReadI32(cAbstractFile* file, int32_t* out) {
    return file->ReadInt32(out) == 4;
}

bool ReadF32(cAbstractFile* file, float* out) {
    return file->ReadFloat(out) == 4;
}

bool ReadV3D(cAbstractFile* file, V3D* out) {
    return ReadF32(file, &out->x) && ReadF32(file, &out->y) && ReadF32(file, &out->z);
}

bool WriteI32(cAbstractFile* file, int32_t value) {
    return file->WriteInt32(value) == 4;
}

bool WriteF32(cAbstractFile* file, float value) {
    return file->WriteFloat(value) == 4;
}

bool WriteV3D(cAbstractFile* file, const V3D& v) {
    return WriteF32(file, v.x) && WriteF32(file, v.y) && WriteF32(file, v.z);
}

bool WriteText(cAbstractFile* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool WriteText(cAbstractFile* file, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (n < 0 || n >= int(sizeof(text)))
        return false;
    return file->Write(text, n) == n;
}

bool WriteName(cAbstractFile* file, const char* text) {
    const int32_t length = text ? int32_t(std::strlen(text)) : 0;
    if (!WriteI32(file, length))
        return false;
    return length == 0 || file->Write(text, length) == length;
}

// Little-endian fields of a file read through a small buffer, refilled as
// the fields are taken; false past the file's end. The whole file is never
// held at once, so a load takes no memory in proportion to its bytes beyond
// what the graph keeps.
class ByteStream {
public:
    explicit ByteStream(cAbstractFile* file) : m_file(file), m_buffer(new (std::nothrow) uint8_t[kSize + kSlack]) {
        const int left = file->GetSize() - file->Tell();
        m_fileLeft = size_t(left > 0 ? left : 0);
    }
    bool Ok() const { return m_buffer != nullptr; }
    // Bytes not yet taken, in the buffer and in the file.
    size_t Left() const { return size_t(m_end - m_at) + m_fileLeft; }
    bool I32(int32_t* out) {
        if (!Need(4))
            return false;
        *out = int32_t(LoadLE32(m_at));
        m_at += 4;
        return true;
    }
    // The bytes buffered, refilled first when fewer than want remain; none
    // (a null start) when fewer than want are left in the file. The caller
    // takes what it read by Take.
    struct Span {
        const uint8_t* at;
        const uint8_t* end;
    };
    Span Window(size_t want) {
        if (!Need(want))
            return Span{nullptr, nullptr};
        return Span{m_at, m_end};
    }
    void Take(const uint8_t* to) { m_at = to; }
    // Up to max whole records of size bytes straight from the buffer, which
    // is refilled when it holds less than one: where they start and how many
    // (none past the file's end).
    size_t Records(size_t size, size_t max, const uint8_t** at) {
        if (!Need(size))
            return 0;
        const size_t n = std::min(max, size_t(m_end - m_at) / size);
        *at = m_at;
        m_at += n * size;
        return n;
    }

    // Bytes past the buffer's end a caller may read (never use): a record of
    // 12 read as 16.
    static constexpr size_t kSlack = 16;

private:
    static constexpr size_t kSize = 256 * 1024;
    bool Need(size_t n) {
        if (size_t(m_end - m_at) >= n)
            return true;
        return Refill(n);
    }
    bool Refill(size_t n) {
        if (!m_buffer)
            return false;
        const size_t kept = size_t(m_end - m_at);
        if (kept > 0)
            std::memmove(m_buffer.get(), m_at, kept);
        m_at = m_buffer.get();
        m_end = m_buffer.get() + kept;
        while (size_t(m_end - m_at) < n && m_fileLeft > 0) {
            const size_t room = kSize - size_t(m_end - m_at);
            const int want = int(std::min(room, m_fileLeft));
            const int got = m_file->Read(m_end, want);
            if (got <= 0)
                return false;
            m_end += got;
            m_fileLeft -= size_t(got);
        }
        std::memset(m_end, 0, kSlack); // what a read past the end finds
        return size_t(m_end - m_at) >= n;
    }
    cAbstractFile* m_file;
    std::unique_ptr<uint8_t[]> m_buffer;
    const uint8_t* m_at = nullptr;
    uint8_t* m_end = nullptr;
    size_t m_fileLeft = 0;
};

// A graph's points by exact position, in a table filled as the points are
// read, so each link finds its target at once; of equal positions the first
// point answers. The hash multiplies the coordinates' bits (x and y as one
// word) by numbers drawn per run and keeps the sum's top bits, so no file can
// aim its positions at one slot. A slot holds the point's number plus one in
// its low bits and, in the bits the number leaves free, more bits of its
// hash: a probe passes most slots of other positions without reading their
// points.
class PointIndex {
public:
    PointIndex(const PointVis* points, int count) : m_points(points) {
        int bits = 4;
        while ((size_t(1) << bits) < size_t(count) * 2)
            ++bits;
        m_shift = 64 - bits;
        m_mask = (size_t(1) << bits) - 1;
        m_pointBits = 1;
        while (m_pointBits < 32 && (uint64_t(1) << m_pointBits) <= uint64_t(count))
            ++m_pointBits;
        m_pointMask = m_pointBits >= 32 ? 0xFFFFFFFFu : (1u << m_pointBits) - 1;
        m_slots.reset(new (std::nothrow) uint32_t[m_mask + 1]()); // 0: empty
        const Seeds& seeds = RunSeeds();
        std::memcpy(m_factor, seeds.factor, sizeof(m_factor));
        m_add = seeds.add;
    }
    bool Ok() const { return m_slots != nullptr; }
    // Takes the point just read, with its coordinates' bits; its slot is
    // fetched now and filled a few points later: the table is far larger
    // than the cache, so each insertion would otherwise wait on memory.
    void Add(int point, uint32_t x, uint32_t y, uint32_t z) { AddHash(point, Hash(x, y, z)); }
#if defined(__SSE2__)
    // A record's coordinates' bits (its first twelve bytes) with -0 made 0,
    // as the hash takes them.
    static __m128i Key(__m128i raw) {
        return _mm_andnot_si128(_mm_cmpeq_epi32(raw, _mm_set1_epi32(INT32_MIN)), raw);
    }
    void Add(int point, __m128i key) { AddHash(point, Hash(key)); }
#endif
    void AddHash(int point, uint64_t hash) {
        __builtin_prefetch(&m_slots[Slot(hash)]);
        Pending& ring = m_pending[unsigned(point) % kAhead];
        if (point >= kAhead)
            Insert(ring.point, ring.hash);
        ring = Pending{point, hash};
    }
    // Inserts the points still waiting; call once after the last Add.
    void Finish(int count) {
        for (int point = count > kAhead ? count - kAhead : 0; point < count; ++point)
            Insert(m_pending[point % kAhead].point, m_pending[point % kAhead].hash);
    }
    // The point at exactly the position a file's record starts with (three
    // little-endian floats), or -1. The hash is taken from the record's bits
    // as they stand, never through the floats.
    int Find(const uint8_t* record) const {
#if defined(__SSE2__)
        // The record read whole, its -0 coordinates made 0 for the hash; the
        // point's position is compared as floats beside it, read with the
        // four bytes after it.
        static_assert(offsetof(PointVis, position) + 16 <= sizeof(PointVis), "a position's read passes its point");
        const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(record));
        const uint64_t hash = Hash(Key(raw));
        const __m128 at = _mm_castsi128_ps(raw);
        auto same = [&](const PointVis& p) {
            return (_mm_movemask_ps(_mm_cmpeq_ps(at, _mm_loadu_ps(&p.position.x))) & 7) == 7;
        };
#else
        const uint32_t x = LoadLE32(record), y = LoadLE32(record + 4), z = LoadLE32(record + 8);
        const uint64_t hash = Hash(x, y, z);
        V3D at;
        std::memcpy(&at.x, &x, 4), std::memcpy(&at.y, &y, 4), std::memcpy(&at.z, &z, 4);
        auto same = [&](const PointVis& p) { return Same(p.position, at); };
#endif
        const uint32_t tag = Tag(hash);
        for (size_t slot = Slot(hash);; slot = (slot + 1) & m_mask) {
            const uint32_t entry = m_slots[slot];
            if (entry == 0)
                return -1;
            const int point = int(entry & m_pointMask) - 1;
            if ((entry & ~m_pointMask) == tag && same(m_points[point]))
                return point;
        }
    }

private:
    static constexpr int kAhead = 8;
    struct Pending {
        int point;
        uint64_t hash;
    };
    struct Seeds {
        uint64_t factor[2];
        uint64_t add;
    };
    static const Seeds& RunSeeds() {
        static const Seeds seeds = [] {
            std::random_device device;
            auto draw = [&] { return (uint64_t(device()) << 32) ^ device(); };
            Seeds s;
            for (uint64_t& f : s.factor)
                f = draw() | 1; // odd, so no bit of a key is lost
            s.add = draw();
            return s;
        }();
        return seeds;
    }
    void Insert(int point, uint64_t hash) {
        const uint32_t tag = Tag(hash);
        const V3D& at = m_points[point].position;
        for (size_t slot = Slot(hash);; slot = (slot + 1) & m_mask) {
            const uint32_t entry = m_slots[slot];
            if (entry == 0) {
                m_slots[slot] = tag | uint32_t(point + 1);
                return;
            }
            if ((entry & ~m_pointMask) == tag && Same(m_points[int(entry & m_pointMask) - 1].position, at))
                return; // the first of equal positions stays
        }
    }
    // -0 hashes as 0, as the comparison of positions has it.
    static uint64_t Bits(uint32_t u) { return u == 0x80000000u ? 0u : u; }
    static bool Same(const V3D& a, const V3D& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
    // Of x and y packed as one word (y above) and z, each with -0 as 0.
    uint64_t Hash(uint64_t xy, uint32_t z) const { return xy * m_factor[0] + z * m_factor[1] + m_add; }
    uint64_t Hash(uint32_t x, uint32_t y, uint32_t z) const { return Hash(Bits(x) | Bits(y) << 32, uint32_t(Bits(z))); }
#if defined(__SSE2__)
    uint64_t Hash(__m128i key) const {
        return Hash(uint64_t(_mm_cvtsi128_si64(key)), uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(key, 8))));
    }
#endif
    size_t Slot(uint64_t hash) const { return size_t(hash >> m_shift); }
    // The hash's 32 bits below the slot's, masked to the bits the point's number leaves.
    uint32_t Tag(uint64_t hash) const { return uint32_t(hash >> (m_shift - 32)) & ~m_pointMask; }
    const PointVis* m_points;
    uint64_t m_factor[2];
    uint64_t m_add;
    int m_shift = 0;
    size_t m_mask = 0;
    int m_pointBits = 1;
    uint32_t m_pointMask = 1;
    Pending m_pending[kAhead] = {};
    std::unique_ptr<uint32_t[]> m_slots;
};

// A graph file's count points, each indexed as it is read, and the box they
// span widened to hold them; false for a short file or a point that is not
// finite (it would join every other point). Kept apart from the load so its
// few locals stay in registers through the loop.
__attribute__((noinline)) bool ReadPoints(ByteStream* in, PointVis* first, int count, PointIndex* index, float least[3],
                                          float most[3]) {
    // A fourth lane for the vector path's stores.
    float lo[4] = {least[0], least[1], least[2], 0.0f}, hi[4] = {most[0], most[1], most[2], 0.0f};
#if defined(__SSE2__)
    // Each record read as 16 bytes (the stream's slack past its end); the
    // fourth lane is never used but to clear the point's link count.
    const __m128i e = _mm_set1_epi32(0x7F800000), keep = _mm_set_epi32(0, -1, -1, -1);
    __m128 low = _mm_loadu_ps(lo), high = _mm_loadu_ps(hi);
#endif
    for (int i = 0; i < count;) {
        const uint8_t* at = nullptr;
        const size_t n = in->Records(12, size_t(count - i), &at);
        if (n == 0)
            return false;
#if defined(__SSE2__)
        for (const int end = i + int(n); i < end; ++i, at += 12) {
            const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            // All exponent bits set: an infinity or not a number.
            if (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(raw, e), e))) & 7)
                return false;
            static_assert(offsetof(PointVis, numLinks) == 12, "a point's count follows its position");
            _mm_storeu_si128(reinterpret_cast<__m128i*>(&first[i]), _mm_and_si128(raw, keep));
            const __m128 v = _mm_castsi128_ps(raw);
            low = _mm_min_ps(v, low), high = _mm_max_ps(v, high);
            index->Add(i, PointIndex::Key(raw));
        }
#else
        for (const int end = i + int(n); i < end; ++i, at += 12) {
            const uint32_t x = LoadLE32(at), y = LoadLE32(at + 4), z = LoadLE32(at + 8);
            // All exponent bits set: an infinity or not a number.
            const uint32_t e = 0x7F800000u;
            if (((x & e) == e) | ((y & e) == e) | ((z & e) == e))
                return false;
            V3D& p = first[i].position;
            std::memcpy(&p.x, &x, 4), std::memcpy(&p.y, &y, 4), std::memcpy(&p.z, &z, 4);
            lo[0] = std::min(lo[0], p.x), hi[0] = std::max(hi[0], p.x);
            lo[1] = std::min(lo[1], p.y), hi[1] = std::max(hi[1], p.y);
            lo[2] = std::min(lo[2], p.z), hi[2] = std::max(hi[2], p.z);
            index->Add(i, x, y, z);
        }
#endif
    }
#if defined(__SSE2__)
    _mm_storeu_ps(lo, low), _mm_storeu_ps(hi, high);
#endif
    index->Finish(count);
    for (int a = 0; a < 3; ++a)
        least[a] = lo[a], most[a] = hi[a];
    return true;
}

__attribute__((cold, noinline)) void LinkNotFound() {
    // Logged, not reported: a report would close the file halfway. The link is dropped.
    DebugPrintfCh(DEBUG_CH_AI, "ERROR: LoadPathAI - Error b\xC3\xBAsqueda links.\n");
}

// Finds a link record's target and keeps it, with its value where values
// are kept, after the *kept before it; a link to no point is dropped.
__attribute__((always_inline)) inline void KeepLink(const PointIndex& index, PointVis* first, const uint8_t* record,
                                                    PointVis** targets, float* values, int* kept) {
    const int k = index.Find(record);
    if (k < 0) {
        LinkNotFound();
        return;
    }
    if (values)
        values[*kept] = LoadLEFloat(record + 12);
    targets[(*kept)++] = first + k;
}

// Where the links of a graph file's points go: slices of one block of
// targets (and of one of values, when the kind keeps them) taken in turn.
struct LinkRoom {
    PointVis** block;
    float* values;    // null when the kind keeps no values
    float** valuesOf; // each point's slice of values, or null
    size_t size;
    size_t used;
    long long found;
};

// Gives first[point] room for its links (of which it has some) from *used
// on; false when the room is spent (a file grown since it was counted holds
// more than its room).
__attribute__((always_inline)) inline bool OpenLinks(const LinkRoom& room, bool keepValues, size_t* used,
                                                     PointVis* first, int point, size_t links, PointVis*** targets,
                                                     float** values) {
    if (links > room.size - *used)
        return false;
    *targets = room.block + *used;
    *values = keepValues ? room.values + *used : nullptr;
    first[point].links = *targets;
    if (keepValues)
        room.valuesOf[point] = *values;
    *used += links;
    return true;
}

// The links of the points from *i on whose whole records lie in [*at, end),
// read straight from there; stops at the first record that does not, and
// leaves it to the caller. False when the room is spent (a file grown since
// it was counted holds more than its room). Made once for kinds that keep
// link values and once for those that do not, so the loop tests neither.
template <bool kValues>
bool LinksInWindow(const uint8_t** at, const uint8_t* end, int* i, int count, PointVis* first, const PointIndex& index,
                   LinkRoom* room) {
    const LinkRoom blocks = *room;
    const uint8_t* p = *at;
    size_t taken = room->used;
    long long resolved = 0;
    int point = *i;
    bool ok = true;
    for (; point < count && end - p >= 4; ++point) {
        // A negative count reads as a huge one and is left to the caller.
        const uint32_t links = LoadLE32(p);
        if (size_t(end - p - 4) / 16 < size_t(links))
            break;
        p += 4;
        if (links == 0)
            continue;
        PointVis** targets = nullptr;
        float* values = nullptr;
        if (!OpenLinks(blocks, kValues, &taken, first, point, links, &targets, &values)) {
            ok = false;
            break;
        }
        int kept = 0;
        for (const uint8_t* const last = p + 16 * size_t(links); p < last; p += 16)
            KeepLink(index, first, p, targets, values, &kept);
        first[point].numLinks = kept;
        resolved += kept;
    }
    *at = p;
    *i = point;
    room->used = taken;
    room->found += resolved;
    return ok;
}

// The links of count points, each target found by its position; false for a
// short file or more links than the file or the room holds.
__attribute__((noinline)) bool ReadLinks(ByteStream* in, PointVis* first, int count, const PointIndex& index,
                                         LinkRoom* room) {
    const bool keepValues = room->valuesOf != nullptr;
    for (int i = 0; i < count;) {
        // The points whose whole record lies in the buffer are read straight from it.
        const ByteStream::Span window = in->Window(4);
        if (!window.at)
            return false;
        const uint8_t* at = window.at;
        const bool ok = keepValues ? LinksInWindow<true>(&at, window.end, &i, count, first, index, room)
                                   : LinksInWindow<false>(&at, window.end, &i, count, first, index, room);
        in->Take(at);
        if (!ok)
            return false;
        if (i == count || window.end - at < 4)
            continue;
        // A record across the buffer's end (or a damaged count) is read through the stream.
        int32_t links = 0;
        if (!in->I32(&links) || links < 0 || size_t(links) > in->Left() / 16)
            return false;
        PointVis** targets = nullptr;
        float* values = nullptr;
        if (links > 0 && !OpenLinks(*room, keepValues, &room->used, first, i, size_t(links), &targets, &values))
            return false;
        int kept = 0;
        for (size_t left = size_t(links); left > 0;) {
            const uint8_t* record = nullptr;
            size_t n = in->Records(16, left, &record);
            if (n == 0)
                return false;
            left -= n;
            for (; n > 0; --n, record += 16)
                KeepLink(index, first, record, targets, values, &kept);
        }
        first[i].numLinks = kept;
        room->found += kept;
        ++i;
    }
    return true;
}

// A text of the format: i32 length, then the bytes; at most max characters.
bool ReadName(cAbstractFile* file, char* out, int max) {
    int32_t length = 0;
    if (!ReadI32(file, &length) || length < 0 || length > max || length > BytesLeft(file))
        return false;
    if (length > 0 && file->Read(out, length) != length)
        return false;
    out[length] = 0;
    return true;
}

// Removes the temporary file unless the write got through.
struct TempFileGuard {
    std::string path;
    bool committed = false;
    ~TempFileGuard() {
        if (!committed && !path.empty())
            ::unlink(path.c_str());
    }
};

} // namespace

bool CNodesWorldSup::MakeGraphName(char* out, int size, const char* base, int number, const char* extension) const {
    char digits[16] = "";
    if (number >= 1)
        std::snprintf(digits, sizeof(digits), "%d", number);
    int n = std::snprintf(out, size_t(size), "%s/AI/%s%s%s", m_levelFolder, base, digits, extension);
    return n >= 0 && n < size;
}

bool CNodesWorldSup::GetGraphFileNames(int number, char* pointName, char* headerName, int maxLength) {
    bool ok = true;
    if (pointName)
        ok = MakeGraphName(pointName, maxLength, m_kind->pointBase, number, ".pth") && ok;
    if (headerName)
        ok = MakeGraphName(headerName, maxLength, m_kind->headerBase, number, ".pth") && ok;
    return ok;
}

bool CNodesWorldSup::WriteGraphFile(const char* name, const std::function<bool(cAbstractFile*)>& body, bool makeFolder,
                                    bool* closeFailed) {
    if (closeFailed)
        *closeFailed = false;
    if (!CheckGraphLevelFolder(m_levelFolder))
        return false;
    if (makeFolder) {
        char folder[FILE_PATH_SIZE];
        std::snprintf(folder, sizeof(folder), "%s/AI", m_levelFolder);
        std::string disk;
        if (DiskPathOf(folder, &disk))
            ::mkdir(disk.c_str(), 0755);
    }
    std::string disk;
    if (!DiskPathOf(name, &disk))
        return false;
    MakeWritable(disk);
    TempFileGuard temp;
    temp.path = disk + ".tmp";
    cFileSys file;
    if (!OpenGraphFile(&file, temp.path.c_str(), FILE_MODE_WRITE | FILE_MODE_NEW | FILE_MODE_EXCLUSIVE))
        return false;
    if (!body(&file)) {
        if (m_fileInUse == &file) {
            file.Close();
            m_fileInUse = nullptr;
        }
        return false;
    }
    if (!CloseGraphFile(&file)) {
        if (m_fileInUse == &file)
            m_fileInUse = nullptr;
        if (closeFailed)
            *closeFailed = true;
        return false;
    }
    int fd = ::open(temp.path.c_str(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    if (::rename(temp.path.c_str(), disk.c_str()) != 0)
        return false;
    temp.committed = true;
    MakeReadOnly(disk);
    return true;
}

// ---------------------------------------------------------------------------
// List file

bool CNodesWorldSup::WriteGraphList(const char* base, const int* numbers, int n) {
    char name[FILE_PATH_SIZE];
    if (!MakeGraphName(name, sizeof(name), base, 0, ".pth") || n < 0 || n > GRAPH_MAX_GRAPHS) {
        GraphLog("ERROR ESCRITURA INFO. GRAFOS: Fich.: %s.\n", name);
        return false;
    }
    bool closeFailed = false;
    bool ok = WriteGraphFile(
        name,
        [&](cAbstractFile* file) {
            if (!WriteI32(file, n))
                return false;
            for (int i = 0; i < n; ++i)
                if (!WriteI32(file, numbers[i]))
                    return false;
            return true;
        },
        false, &closeFailed);
    if (!ok) {
        // A list whose close failed may be cut short: the old one stays.
        GraphLog("ERROR ESCRITURA INFO. GRAFOS: Fich.: %s.\n", name);
        DebugPrintfCh(DEBUG_CH_AI, "ERROR ESCRITURA INFO. GRAFOS: Fich.: %s.\n", name);
    }
    return ok;
}

bool CNodesWorldSup::ReadListFile(const char* name, int* numbers, int* n) {
    cFilePack file;
    if (!OpenGraphFile(&file, name, FILE_MODE_READ)) {
        ReportGraphError("ERROR LECTURA INFO. GRAFOS: Fich.: %s.\n", name);
        return false;
    }
    int32_t count = 0;
    if (!ReadI32(&file, &count) || count < 0 || count > BytesLeft(&file) / 4) {
        ReportGraphError("ERROR LECTURA INFO. GRAFOS: Fich.: %s.\n", name);
        return false;
    }
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        int32_t number = 0;
        if (!ReadI32(&file, &number)) {
            ReportGraphError("ERROR LECTURA INFO. GRAFOS: Fich.: %s.\n", name);
            *n = 0;
            return false;
        }
        if (kept < GRAPH_MAX_GRAPHS)
            numbers[kept++] = number;
    }
    *n = kept;
    if (!CloseGraphFile(&file))
        ReportGraphError("ERROR LECTURA INFO. GRAFOS: Fich.: %s.\n", name);
    return true;
}

bool CNodesWorldSup::ReadGraphList(const char* base, int* numbers, int* n) {
    *n = 0;
    char name[FILE_PATH_SIZE];
    if (!MakeGraphName(name, sizeof(name), base, 0, ".pth") || !FileExists(name))
        return false;
    return ReadListFile(name, numbers, n);
}

// ---------------------------------------------------------------------------
// Point file, text dump and header

bool CNodesWorldSup::WritePathAI(const GraphInfo& info) {
    char name[FILE_PATH_SIZE];
    if (!MakeGraphName(name, sizeof(name), m_kind->pointBase, info.graphNumber, ".pth")) {
        ReportGraphError("ERROR AL GRABAR FICHERO GRAFO %s: %s \n", m_kind->dim, name);
        return false;
    }
    bool ok = WriteGraphFile(
        name,
        [&](cAbstractFile* file) {
            if (!WriteI32(file, int32_t(m_buildPoints.size())))
                return false;
            for (const GraphBuildPoint* p : m_buildPoints)
                if (!WriteV3D(file, p->position))
                    return false;
            for (const GraphBuildPoint* p : m_buildPoints) {
                if (!WriteI32(file, int32_t(p->links.size())))
                    return false;
                for (const GraphBuildLink& link : p->links)
                    if (!WriteV3D(file, link.other->position) || !WriteF32(file, link.value))
                        return false;
            }
            return true;
        },
        true, nullptr);
    if (!ok)
        ReportGraphError("ERROR AL GRABAR FICHERO GRAFO %s: %s \n", m_kind->dim, name);
    return ok;
}

bool CNodesWorldSup::WritePathAIText(const GraphInfo& info) {
    char name[FILE_PATH_SIZE];
    if (!MakeGraphName(name, sizeof(name), m_kind->pointBase, info.graphNumber, ".txt")) {
        ReportGraphError("ERROR AL GRABAR FICHERO GRAFO %s: %s \n", m_kind->dim, name);
        return false;
    }
    bool ok = WriteGraphFile(
        name,
        [&](cAbstractFile* file) {
            if (!WriteText(file, "Num points: %ld\n", long(m_buildPoints.size())))
                return false;
            for (const GraphBuildPoint* p : m_buildPoints)
                if (!WriteText(file, "Punto: %f,%f,%f\n", double(p->position.x), double(p->position.y),
                               double(p->position.z)))
                    return false;
            for (const GraphBuildPoint* p : m_buildPoints) {
                if (!WriteText(file, "---------------------------------------------------\n") ||
                    !WriteText(file, "Punto: %f,%f,%f\n", double(p->position.x), double(p->position.y),
                               double(p->position.z)) ||
                    !WriteText(file, "Num links: %ld\n", long(p->links.size())))
                    return false;
                for (const GraphBuildLink& link : p->links) {
                    const V3D& q = link.other->position;
                    if (!WriteText(file, "\tPunto link: %f,%f,%f\n", double(q.x), double(q.y), double(q.z)) ||
                        !WriteText(file, "\tInfo link: %f\n", double(link.value)))
                        return false;
                }
            }
            return true;
        },
        true, nullptr);
    if (!ok)
        ReportGraphError("ERROR AL GRABAR FICHERO GRAFO %s: %s \n", m_kind->dim, name);
    return ok;
}

bool CNodesWorldSup::WriteHeaderFile(const GraphInfo& info) {
    char name[FILE_PATH_SIZE];
    if (!MakeGraphName(name, sizeof(name), m_kind->headerBase, info.graphNumber, ".pth")) {
        ReportGraphError("ERROR AL GRABAR FICHERO GRAFO %s: %s \n", m_kind->dim, name);
        return false;
    }
    bool noTypes = false;
    bool ok = WriteGraphFile(
        name,
        [&](cAbstractFile* file) {
            if (!WriteF32(file, info.version) || !WriteV3D(file, m_buildCellSize) || !WriteV3D(file, info.buildMin) ||
                !WriteV3D(file, info.buildMax) || !WriteI32(file, int32_t(info.types.size())))
                return false;
            if (info.types.empty()) {
                noTypes = true;
                ReportGraphError("ERROR CREACION GRAFO %s: NO ESPECIFICADOS ENTIDADES CALCULO GRAFO %s", m_kind->dim,
                                 m_kind->dim);
                return false;
            }
            for (const GraphCharType& type : info.types)
                if (!WriteName(file, type.name.c_str()))
                    return false;
            return WriteI32(file, info.regionRadius) && WriteV3D(file, info.start) &&
                   WriteName(file, info.scriptFunction.c_str()) && WriteV3D(file, info.regionMin) &&
                   WriteV3D(file, info.regionMax);
        },
        false, nullptr);
    if (!ok && !noTypes)
        ReportGraphError("ERROR AL GRABAR FICHERO GRAFO %s: %s \n", m_kind->dim, name);
    return ok;
}

bool CNodesWorldSup::WriteInfPathAI(const GraphInfo& info) {
    if (!WritePathAI(info)) {
        ReportGraphError("ERROR AL GRABAR FICHERO GRAFO %s\n", m_kind->dim);
        return false;
    }
    if (!WritePathAIText(info)) {
        if (m_kind->textDumpMessage)
            ReportGraphError("ERROR AL GRABAR FICHERO GRAFO %s EN MODO TEXTO\n", m_kind->dim);
        else
            ReportGraphError("ERROR AL GRABAR FICHERO GRAFO %s\n", m_kind->dim);
        return false;
    }
    return WriteHeaderFile(info);
}

bool CNodesWorldSup::ReadInfPathAI(const char* headerName, int slot, int graphNumber, bool listMode) {
    GraphInfo* info = GetSlotInfo(slot);
    if (!info)
        return false;
    if (!FileExists(headerName)) {
        if (listMode) {
            ReportGraphError("ERROR AI: Fichero no encontrado: %s.\n", headerName);
            return false;
        }
        return true;
    }
    cFilePack file;
    if (!OpenGraphFile(&file, headerName, FILE_MODE_READ)) {
        ReportGraphError("ERROR AI: File Path AI no abierto.\n");
        return false;
    }
    auto damaged = [&]() {
        ReportGraphError("ERROR AI: damaged graph header: %s.\n", headerName);
        return false;
    };
    if (!ReadF32(&file, &info->version))
        return damaged();
    if (info->version != GRAPH_FILE_VERSION) {
        const float version = info->version;
        *info = GraphInfo(); // only the version is known of this graph
        info->version = version;
        info->graphNumber = -1;
        if (!CloseGraphFile(&file))
            ReportGraphError("ERROR AI: File Path AI no cerrado.\n");
        ReportGraphError("ERROR LOAD GRAPH %s NUM: %d VERSION: %.2f ACTUAL VERSION: %.2f\n", m_kind->dim, slot,
                         double(info->version), double(GRAPH_FILE_VERSION));
        return false;
    }
    int32_t types = 0;
    if (!ReadV3D(&file, &info->cellSize) || !ReadV3D(&file, &info->buildMin) || !ReadV3D(&file, &info->buildMax) ||
        !ReadI32(&file, &types) || types < 0 || types > BytesLeft(&file) / 4)
        return damaged();
    if (m_kind->clearTypesFirst)
        info->types.clear();
    float bodyRadius = -1.0f;
    for (int i = 0; i < types; ++i) {
        char typeName[GRAPH_NAME_MAX + 1];
        if (!ReadName(&file, typeName, GRAPH_NAME_MAX))
            return damaged();
        const cActClass* actClass = FindActClass(typeName);
        if (!actClass) {
            // Logged, not reported: a report would close the file halfway.
            DebugPrintfCh(DEBUG_CH_AI, "ERROR - GRAFO %s creado para ENTIDAD: %s NO ENCONTRADA\n", m_kind->dim,
                          typeName);
            continue;
        }
        AddHeaderCharType(info, typeName, actClass);
        if (actClass->Radius > bodyRadius)
            bodyRadius = actClass->Radius;
    }
    info->bodyRadius = bodyRadius;
    char function[GRAPH_NAME_MAX + 1];
    if (!ReadI32(&file, &info->regionRadius) || !ReadV3D(&file, &info->start) ||
        !ReadName(&file, function, GRAPH_NAME_MAX) || !ReadV3D(&file, &info->regionMin) ||
        !ReadV3D(&file, &info->regionMax))
        return damaged();
    info->scriptFunction = function;
    info->graphNumber = graphNumber;
    info->buildFlag = 0;
    if (!CloseGraphFile(&file)) {
        ReportGraphError("ERROR AI: File Path AI no cerrado.\n");
        return false;
    }
    ComputeHeaderMasks(info);
    return true;
}

// ---------------------------------------------------------------------------
// Loading all graphs of the kind

bool CNodesWorldSup::LoadPathAI(const char* basePath) {
    // Named ahead of the report, which may end a build's run.
    auto refused = [](const char* file) { DebugPrintfCh(DEBUG_CH_AI, "ERROR AI: graph %s not loaded.\n", file); };
    m_loaded = 0;
    FreePoints();
    delete m_grid;
    m_grid = nullptr;
    m_numPointVis = 0;
    m_numGraphs = 0;

    int listed[GRAPH_MAX_GRAPHS];
    int listedCount = 0;
    bool listMode = ReadGraphList(m_kind->listBase, listed, &listedCount);
    if (GetNavGraphVars().CreatingAllGraphs > 0)
        listMode = false;
    if (listMode && listedCount == 0)
        return false;

    // Counting pass.
    std::vector<int> numbers, counts;
    long long total = 0, linkRoom = 0;
    for (int g = 0; g < GRAPH_MAX_GRAPHS; ++g) {
        if (listMode && g >= listedCount)
            break;
        const int number = listMode ? listed[g] : g;
        char name[FILE_PATH_SIZE];
        char digits[16] = "";
        if (number >= 1)
            std::snprintf(digits, sizeof(digits), "%d", number);
        int n = std::snprintf(name, sizeof(name), "%s%s.pth", basePath, digits);
        if (n < 0 || n >= int(sizeof(name))) {
            refused(basePath);
            return false;
        }
        if (!FileExists(name)) {
            if (listMode) {
                ReportGraphError("ERROR AI: Fichero no encontrado: %s.\n", name);
                return false;
            }
            if (g == 0)
                return false;
            break;
        }
        cFilePack file;
        if (!OpenGraphFile(&file, name, FILE_MODE_READ)) {
            refused(name);
            ReportGraphError("ERROR AI: File Path AI no abierto.\n");
            return false;
        }
        int32_t points = 0;
        if (!ReadI32(&file, &points) || points < 0 || points > BytesLeft(&file) / 12) {
            ReportGraphError("ERROR AI: damaged graph file: %s.\n", name);
            return false;
        }
        // Each point takes 12 bytes and a count of 4, each link 16: what is
        // left bounds the file's links.
        const long long linkBytes = (long long)BytesLeft(&file) - 16LL * points;
        linkRoom += linkBytes > 0 ? linkBytes / 16 : 0;
        if (!CloseGraphFile(&file)) {
            refused(name);
            ReportGraphError("ERROR AI: File Path AI no cerrado.\n");
            return false;
        }
        numbers.push_back(number);
        counts.push_back(points);
        total += points;
    }
    if (total > INT_MAX / int(sizeof(PointVis))) {
        refused(basePath);
        ReportGraphError("ERROR: LoadPathAI - Insuficiente memoria Buffer Points Vis.\n");
        return false;
    }

    m_points = static_cast<PointVis*>(std::calloc(size_t(total > 0 ? total : 1), sizeof(PointVis)));
    if (!m_points) {
        refused(basePath);
        ReportGraphError("ERROR: LoadPathAI - Insuficiente memoria Buffer Points Vis.\n");
        return false;
    }
    m_numPointVis = int(total);
    if (m_kind->keepLinkValues) {
        m_linkValues = static_cast<float**>(std::calloc(size_t(total > 0 ? total : 1), sizeof(float*)));
        if (!m_linkValues) {
            refused(basePath);
            ReportGraphError("ERROR: LoadPathAI - Insuficiente memoria Buffer Link Points Vis.\n");
            return false;
        }
    }

    // All links of all files in one block (and their values in another),
    // each point taking its slice in turn.
    m_blockSize = size_t(linkRoom);
    if (m_blockSize > 0) {
        m_linkBlock = static_cast<PointVis**>(std::malloc(sizeof(PointVis*) * m_blockSize));
        if (m_linkValues)
            m_valueBlock = static_cast<float*>(std::malloc(sizeof(float) * m_blockSize));
        if (!m_linkBlock || (m_linkValues && !m_valueBlock)) {
            refused(basePath);
            ReportGraphError("ERROR: LoadPathAI - Insuficiente memoria Buffer Links Points Vis.\n");
            return false;
        }
    }
    LinkRoom room{m_linkBlock, m_valueBlock, nullptr, m_blockSize, 0, 0};

    // Reading pass.
    int base = 0;
    // The box of all points, for the stitching after the last graph.
    float least[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, most[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (size_t g = 0; g < numbers.size(); ++g) {
        const int number = numbers[g];
        char digits[16] = "";
        if (number >= 1)
            std::snprintf(digits, sizeof(digits), "%d", number);
        char name[FILE_PATH_SIZE];
        std::snprintf(name, sizeof(name), "%s%s.pth", basePath, digits);
        if (!FileExists(name)) {
            if (g == 0) {
                refused(name);
                return false;
            }
            break;
        }
        cFilePack file;
        if (!OpenGraphFile(&file, name, FILE_MODE_READ)) {
            refused(name);
            ReportGraphError("ERROR AI: File Path AI no abierto.\n");
            return false;
        }
        auto damaged = [&]() {
            ReportGraphError("ERROR AI: damaged graph file: %s.\n", name);
            return false;
        };
        ByteStream in(&file);
        if (!in.Ok()) {
            refused(basePath);
            ReportGraphError("ERROR: LoadPathAI - Insuficiente memoria Buffer Points Vis.\n");
            return false;
        }
        int32_t points = 0;
        if (!in.I32(&points) || points != counts[g])
            return damaged();
        PointVis* first = m_points + base;
        PointIndex index(first, points);
        if (!index.Ok()) {
            refused(basePath);
            ReportGraphError("ERROR: LoadPathAI - Insuficiente memoria Buffer Points Vis.\n");
            return false;
        }
        if (!ReadPoints(&in, first, points, &index, least, most))
            return damaged();
        m_graphs[g].first = first;
        m_graphs[g].group = int32_t(g);
        m_graphs[g].count = points;
        m_numGraphs = int32_t(g + 1);
        room.valuesOf = m_linkValues ? m_linkValues + base : nullptr;
        if (!ReadLinks(&in, first, points, index, &room))
            return damaged();
        if (!CloseGraphFile(&file)) {
            refused(name);
            ReportGraphError("ERROR AI: File Path AI no cerrado.\n");
            return false;
        }
        base += points;
        char header[FILE_PATH_SIZE];
        if (MakeGraphName(header, sizeof(header), m_kind->headerBase, number, ".pth"))
            ReadInfPathAI(header, int(g), number, listMode);
    }

    // Points of a file gone since the count are not in the box.
    const bool allRead = base == m_numPointVis;
    if (!(allRead ? StitchPointsWithin(least, most) : StitchCoincidentPoints())) {
        ReportGraphError("ERROR AI: graph %s refused: more than %d points within 10 of one point, or points "
                         "more than ten million apart.\n",
                         basePath, int(STITCH_MAX_PARTNERS));
        return false;
    }
    const long long pointBytes = (long long)sizeof(PointVis) * m_numPointVis;
    const long long linksRead = room.found, linkBytes = (long long)sizeof(PointVis*) * (long long)room.used;
    const long long valueBytes = m_linkValues ? (long long)sizeof(float) * (long long)room.used : 0;
    GraphLog("\nNUM. POINTS OF VISIBILITY LOADING GRAPH: %d\n", m_numPointVis);
    GraphLog("NUM. LINKS BETWEEN POINTS VIS. LOADING GRAPH: %d\n", int(linksRead / 2));
    GraphLog("\nMEMORY USED BY GRAPH: NODES: %d LINKS: %d LABEL LINKS: %d bytes\n", int(pointBytes), int(linkBytes),
             int(valueBytes));
    GraphLog("TOTAL MEMORY USED BY GRAPH: %d bytes\n", int(pointBytes + linkBytes + valueBytes));
    return true;
}

void CNodesWorldSup::DeleteStaleGraphFiles(const int* kept, int keptCount, const int* loaded, int loadedCount) {
    for (int i = 0; i < loadedCount; ++i) {
        bool keep = false;
        for (int k = 0; k < keptCount && !keep; ++k)
            keep = kept[k] == loaded[i];
        if (keep)
            continue;
        char point[FILE_PATH_SIZE], header[FILE_PATH_SIZE];
        if (!CheckGraphLevelFolder(m_levelFolder) || !GetGraphFileNames(loaded[i], point, header, FILE_PATH_SIZE))
            continue;
        for (const char* name : {point, header}) {
            std::string disk;
            struct stat st;
            if (!DiskPathOf(name, &disk) || ::stat(disk.c_str(), &st) != 0)
                continue;
            MakeWritable(disk);
            ::unlink(disk.c_str());
        }
    }
}

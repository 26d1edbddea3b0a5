// Frame tables: ".mst" reading and writing, freshness, index-bitmap scans.
#include "Engine3d/Engine/MultiSprite.h"

#include "Engine3d/Util/Cadenas/FileNameTemplate.h"
#include "Engine3d/Util/ImageRGBA.h"
#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/StdFile.h"
#include "Global/Malloc2/Malloc2.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/userfs/UserFolders.h"

#include <cstring>
#include <strings.h>

namespace {

// Counts below this limit keep count * 8 within 32 bits: the largest, 2^29 - 1, gives 4294967288
// bytes.
constexpr uint32_t kMaxCount = 1u << 29;
// One slot for each value a byte can hold, so a frame number taken from one byte of a pixel cannot
// index past the array.
constexpr int kMaxIndexFrames = 256;

struct Reader {
    const uint8_t* p;
    size_t size, at;
    bool big;
    // The position is compared first because size - at would wrap to a huge number if at had
    // passed size. U32 and U16 do no checking of their own, so callers ask here before reading.
    bool Has(size_t n) const { return at <= size && size - at >= n; }
    // Assembled byte by byte, so neither alignment nor the host's byte order matters. Bytes 00 00
    // 00 10 (hex) give 16 when big is set and 0x10000000 when it is not.
    uint32_t U32() {
        const uint8_t* b = p + at;
        at += 4;
        return big ? (uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3])
                   : (uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0]);
    }
    uint16_t U16() {
        const uint8_t* b = p + at;
        at += 2;
        return big ? uint16_t(b[0] << 8 | b[1]) : uint16_t(b[1] << 8 | b[0]);
    }
};

// Low byte first on every host, the order Reader takes when big is false.
void Put32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out->push_back(uint8_t(v >> (8 * i)));
}

void Put16(std::vector<uint8_t>* out, uint16_t v) {
    out->push_back(uint8_t(v));
    out->push_back(uint8_t(v >> 8));
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A missing file is never newer than the cache.
bool NotOlder(const char* cache, const char* other) {
    if (!DataFileExists(other))
        return true;
    // Equal times count as fresh.
    return CompareFileTimes(cache, other, -1) >= 0;
}

} // namespace

// The pointer goes into the entries vector, so it must not be kept across Clear, a load or a
// rebuild.
const MultiSpriteEntry* CMultiSprite::Entry(int frame) const {
    if (frame < 0 || frame >= GetCount())
        return nullptr;
    return &entries[size_t(frame)];
}

std::string FindMultiSpriteFile(const char* name) {
    if (!name)
        return std::string();
    std::string base(name);
    std::string msf = base;
    const size_t slash = msf.find_last_of("/\\");
    const size_t dot = msf.rfind('.');
    // A dot counts only after the last slash: "a.b/font" becomes "a.b/font.msf", not "a.msf".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        msf.erase(dot);
    msf += ".msf";
    for (const std::string& candidate : {base + "b", base + "l", msf}) {
        if (DataFileExists(candidate.c_str()))
            return candidate;
    }
    return base;
}

// The table is cleared first and filled only after every check has passed, so a refused chunk
// leaves it empty. Null data is treated as size 0 and fails the first check.
bool CMultiSprite::LoadFromMemory(const void* data, size_t size, bool bigEndian) {
    Clear();
    Reader in{static_cast<const uint8_t*>(data), data ? size : 0, 0, bigEndian};
    // Four bytes are compared, so the zero after "MST" is part of the tag. The 8 bytes asked for
    // are the tag and the body size.
    if (!in.Has(8) || std::memcmp(in.p, "MST", 4) != 0) {
        DebugPrintf("CMultiSprite: Load: not a frame table\n");
        return false;
    }
    in.at = 4;
    const uint32_t body = in.U32();
    // 16 bytes hold version, width, height and count; the body size leaves out the 8 bytes before
    // it.
    if (body < 16 || !in.Has(body)) {
        DebugPrintf("CMultiSprite: Load: chunk of %u bytes does not fit the file\n", body);
        return false;
    }
    in.size = in.at + body; // nothing past the chunk is read
    in.U32();               // version: written, not checked
    const uint32_t w = in.U32(), h = in.U32(), count = in.U32();
    // Width and height must fit the int members. The count is held against what is left of the
    // chunk before anything is allocated: a body of 40 leaves 24 bytes, room for 3 entries.
    if (w > 0x7FFFFFFFu || h > 0x7FFFFFFFu || count >= kMaxCount || !in.Has(size_t(count) * 8)) {
        DebugPrintf("CMultiSprite: Load: %u entries do not fit the chunk\n", count);
        return false;
    }
    entries.resize(count);
    for (MultiSpriteEntry& e : entries) {
        e.x = in.U16();
        e.y = in.U16();
        e.w = in.U16();
        e.h = in.U16();
    }
    width = int(w);
    height = int(h);
    return true;
}

void CMultiSprite::SaveToMemory(std::vector<uint8_t>* out) const {
    static const uint8_t kTag[4] = {'M', 'S', 'T', 0};
    out->assign(kTag, kTag + 4);
    // Three entries give a body of 16 + 24 = 40 and a file of 48 bytes.
    Put32(out, uint32_t(16 + entries.size() * 8));
    Put32(out, uint32_t(kMultiSpriteVersion));
    Put32(out, uint32_t(width));
    Put32(out, uint32_t(height));
    Put32(out, uint32_t(entries.size()));
    for (const MultiSpriteEntry& e : entries) {
        Put16(out, e.x);
        Put16(out, e.y);
        Put16(out, e.w);
        Put16(out, e.h);
    }
}

bool CMultiSprite::Load(const char* file) {
    Clear();
    if (!file)
        return false;
    const std::string found = FindMultiSpriteFile(file);
    void* data = nullptr;
    uint32_t size = 0;
    if (!LoadFileToMemory(found.c_str(), &data, &size, 0))
        return false;
    // The suffix is tested against the requested name plus "b", so a name that itself ends in "b"
    // and is found unchanged still reads as little-endian.
    const bool big = EndsWith(found, std::string(file) + "b");
    const bool ok = LoadFromMemory(data, size, big);
    MemFree(data);
    if (!ok)
        DebugPrintf("CMultiSprite: Load: '%s' refused\n", found.c_str());
    return ok;
}

bool CMultiSprite::Save(const char* file) const {
    char disk[1024];
    if (!file || !ResolveDataName(file, disk, sizeof(disk)))
        return false;
    std::vector<uint8_t> bytes;
    SaveToMemory(&bytes);
    return WriteFileAtomic(disk, bytes.data(), bytes.size());
}

bool CMultiSprite::LoadIfFresh(const char* cacheName, const char* picture) {
    if (!cacheName || !picture || !DataFileExists(cacheName))
        return false;
    char index[1024];
    // The same template as in BuildFromIndexBitmap, so the bitmap whose time is tested is the one
    // a rebuild would scan.
    ExpandFileNameTemplate(index, picture, "&U&D&N.index.bmp", sizeof(index));
    if (!NotOlder(cacheName, picture) || !NotOlder(cacheName, index))
        return false;
    return Load(cacheName);
}

bool CMultiSprite::BuildFromIndexBitmap(const char* picture) {
    Clear();
    if (!picture)
        return false;
    const char* dot = std::strrchr(picture, '.');
    // This load only serves to log a missing picture; the build goes on either way, and a ".dds"
    // name skips it.
    if (!(dot && strcasecmp(dot, ".dds") == 0)) {
        CImageRGBA image;
        if (image.Load(picture, 0) != 0)
            DebugPrintf("CMultiSprite: BuildMultiSpriteTable: File not found: '%s'\n", picture);
    }
    char index[1024];
    ExpandFileNameTemplate(index, picture, "&U&D&N.index.bmp", sizeof(index));
    const char* name = index;
    if (!DataFileExists(index)) {
        DebugPrintf("MISSING : %s\n", index);
        name = "2D/Unknown/Unknown.alpha.index.bmp";
    }
    CImageRGBA bitmap;
    if (bitmap.Load(name, IMAGE_LOAD_INDEX_ALPHA) != 0) {
        DebugPrintf("CMultiSprite: BuildMultiSpriteTable: File not found: '%s'\n", name);
        return false;
    }
    const int w = bitmap.GetWidth(), h = bitmap.GetHeight();
    // Zeroed, because an all-zero rectangle marks a frame not met yet.
    MultiSpriteEntry frames[kMaxIndexFrames] = {};
    int highest = 0;
    auto at = [&](int x, int y) { return int(bitmap.GetPixel(x, y) >> 24); };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int n = at(x, y);
            if (n == 0)
                continue;
            if (n > highest)
                highest = n;
            MultiSpriteEntry& f = frames[n];
            // The scan runs row by row, so a frame's first pixel is the left end of its top row.
            // Its rectangle is measured once from there and later pixels of that number are passed
            // over.
            if (f.x || f.y || f.w || f.h)
                continue;
            // Only the top row and the left column are measured, so a frame has to be a filled
            // rectangle. One covering x 10 to 19 and y 4 to 11 is met at (10, 4) and stored as
            // {10, 4, 10, 8}.
            int run = 1;
            while (x + run < w && at(x + run, y) == n)
                ++run;
            int down = 1;
            while (y + down < h && at(x, y + down) == n)
                ++down;
            f = {uint16_t(x), uint16_t(y), uint16_t(run), uint16_t(down)};
        }
    }
    width = w;
    height = h;
    // Unused numbers below the highest keep a zero rectangle, so position and frame number stay
    // equal. A highest number of 5 gives 6 entries; a bitmap with no frames gives just entry 0.
    entries.assign(frames, frames + highest + 1);
    return true;
}

bool CMultiSprite::BuildMultiSpriteTable(const char* picture) {
    if (!picture)
        return false;
    char cache[1024];
    ExpandFileNameTemplate(cache, picture, "&U&D&N.mst", sizeof(cache));
    if (LoadIfFresh(cache, picture))
        return true;
    DebugPrintf("CMultiSprite: BuildMultiSpriteTable: Building table: '%s'\n", cache);
    if (!BuildFromIndexBitmap(picture))
        return false;
    // When only this write fails the result is false, although the entries are already filled.
    if (!Save(cache)) {
        DebugPrintf("CMultiSprite: BuildMultiSpriteTable: Could not write to file: '%s'\n", cache);
        return false;
    }
    return true;
}

bool CMultiSprite::GetFrameUV(int frame, float topLeft[2], float bottomRight[2]) const {
    // Frame 0 stands for the whole picture; the size test also keeps the divisions below from
    // dividing by zero.
    const MultiSpriteEntry* e = frame != 0 ? Entry(frame) : nullptr;
    if (!e || width <= 0 || height <= 0) {
        topLeft[0] = topLeft[1] = 0;
        bottomRight[0] = bottomRight[1] = 1;
        return false;
    }
    topLeft[0] = float(e->x) / float(width);
    topLeft[1] = float(e->y) / float(height);
    // The corner lies one past the last pixel. In a 256 x 128 table, {64, 32, 32, 16} gives (0.25,
    // 0.25)-(0.375, 0.375).
    bottomRight[0] = float(e->x + e->w) / float(width);
    bottomRight[1] = float(e->y + e->h) / float(height);
    return true;
}

bool CMultiSprite::GetFrameSize(int frame, int* w, int* h) const {
    const MultiSpriteEntry* e = frame != 0 ? Entry(frame) : nullptr;
    *w = e ? e->w : width;
    *h = e ? e->h : height;
    return e != nullptr;
}

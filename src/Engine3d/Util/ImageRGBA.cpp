// CImageRGBA: BMP (8/24/32-bit read, 24-bit write), TGA (types 2 and 10
// read, run-length write), TEX raw dumps, and the pixel operations.
#include "Engine3d/Util/ImageRGBA.h"

#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/StdFile.h"
#include "Global/ByteOrder.h"
#include "Global/Malloc2/Malloc2.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cstddef>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <unistd.h>

namespace {

// Reads and writes pictures as BMP, TGA and TEX and works on their pixels, held as one block of R,
// G, B, A bytes with the top row first. Loading goes from Load through LoadFromMemory, which
// checks the header, calls Resize for the block and converts the file's blue-first order; saving
// runs the other way through SaveToMemory and Save. Resize and Free manage the block, and m_pixels
// is null while the picture is empty. The rectangle operations first pass through ClipImageRect,
// so their loops need no bounds tests.
constexpr int kWrongKind = 50; // the system error code of a file of the wrong kind

// Has counts from the reading position, while U16 and U32 take offsets from the start and test
// nothing, so a Has check must come first.
struct Bytes {
    const uint8_t* data;
    size_t size, at;
    // Testing the position first keeps size - at from wrapping when a header field has moved it
    // past the end.
    bool Has(size_t n) const { return at <= size && size - at >= n; }
    uint32_t U16(size_t o) const { return LoadLE16(data + o); }
    uint32_t U32(size_t o) const { return LoadLE32(data + o); }
};

// Returns -1 so that a parser can leave with one statement. The picture is not freed: a load that
// fails after Resize keeps the new size, and the result alone tells.
int Fail(const char* what) {
    DebugPrintf("WARNING : image: %s\n", what);
    errno = kWrongKind;
    return -1;
}

// Low byte first, whatever the machine's own order.
void Put16(std::vector<uint8_t>* out, uint32_t v) {
    out->push_back((uint8_t)v);
    out->push_back((uint8_t)(v >> 8));
}

void Put32(std::vector<uint8_t>* out, uint32_t v) {
    Put16(out, v);
    Put16(out, v >> 16);
}

int Clamp255(int64_t v) {
    return v < 0 ? 0 : (v > 255 ? 255 : (int)v);
}

} // namespace

CImageRGBA::CImageRGBA() : m_width(0), m_height(0), m_pixels(nullptr) {}

// The delegated constructor makes m_pixels null before Load, which begins by freeing the old
// block.
CImageRGBA::CImageRGBA(const char* path) : CImageRGBA() {
    Load(path, 0);
}

// Starting empty makes CopyFrom take the source's size and copy the bytes one to one.
CImageRGBA::CImageRGBA(const CImageRGBA& other) : CImageRGBA() {
    CopyFrom(other, 15);
}

CImageRGBA::~CImageRGBA() {
    Free();
}

void CImageRGBA::Free() {
    MemFree(m_pixels);
    m_pixels = nullptr;
    m_width = m_height = 0;
}

// A refused size leaves the old picture in place, while a failed allocation leaves an empty one,
// since the old block is freed first. The new pixels are not cleared here, so the caller has to
// write them.
bool CImageRGBA::Resize(int width, int height) {
    if (width <= 0 || height <= 0 || width > IMAGE_MAX_SIDE || height > IMAGE_MAX_SIDE ||
        (int64_t)width * height > IMAGE_MAX_PIXELS) {
        DebugPrintf("WARNING : image: size %d x %d refused\n", width, height);
        return false;
    }
    Free();
    m_pixels = (uint8_t*)MemAlloc((size_t)width * height * 4, __FILE__, __LINE__, MEMORY_TYPE_Unknown);
    if (!m_pixels)
        return false;
    m_width = width;
    m_height = height;
    return true;
}

// Red is in the lowest eight bits and alpha in the highest. Outside the picture the result is 0,
// the same as a stored pixel of four zero bytes.
uint32_t CImageRGBA::GetPixel(int x, int y) const {
    if (!m_pixels || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    const uint8_t* p = m_pixels + ((size_t)y * m_width + x) * 4;
    return LoadLE32(p);
}

void CImageRGBA::SetPixel(int x, int y, uint32_t pixel) {
    if (!m_pixels || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    uint8_t* p = m_pixels + ((size_t)y * m_width + x) * 4;
    StoreLE32(p, pixel);
}

// Any other name, a null one included, counts as BMP. Names under five characters are compared
// whole, so the tail never starts before the text.
int CImageRGBA::KindFromName(const char* path) {
    size_t n = path ? strlen(path) : 0;
    const char* tail = n < 5 ? (path ? path : "") : path + n - 4;
    if (strcasecmp(tail, ".tex") == 0)
        return IMAGE_FILE_TEX;
    if (strcasecmp(tail, ".tga") == 0)
        return IMAGE_FILE_TGA;
    return IMAGE_FILE_BMP;
}

int CImageRGBA::Load(const char* path, int flags) {
    Free();
    void* data = nullptr;
    uint32_t size = 0;
    if (!path || !LoadFileToMemory(path, &data, &size, 0))
        return -1;
    // The pixels are copied into the picture's own block, so the file buffer can be released
    // straight after.
    int r = LoadFromMemory(data, size, KindFromName(path), flags);
    MemFree(data);
    if (r != 0)
        DebugPrintf("WARNING : image '%s' could not be read\n", path);
    return r;
}

int CImageRGBA::LoadFromMemory(const void* data, size_t size, int kind, int flags) {
    Free();
    // Null data counts as size 0 and fails the first header check.
    Bytes in{(const uint8_t*)data, data ? size : 0, 0};
    if (kind == IMAGE_FILE_TEX) {
        if (!in.Has(32) || memcmp(in.data, "TEX\x1a", 4) != 0 || in.U32(4) != 1)
            return Fail("not a TEX file");
        int w = (int)in.U32(8), h = (int)in.U32(12);
        // Sides of 2^31 and above turn negative as int and are refused here.
        if (w <= 0 || h <= 0 || !Resize(w, h))
            return Fail("bad TEX size");
        size_t need = (size_t)w * h * 4;
        // A short file still gives the pixels it has before the load is reported as failed. The
        // 32-byte check above keeps the subtraction from wrapping.
        size_t have = std::min(need, in.size - 32);
        memcpy(m_pixels, in.data + 32, have);
        return have == need ? 0 : Fail("TEX file ends before its pixels");
    }
    if (kind == IMAGE_FILE_TGA) {
        if (!in.Has(18))
            return Fail("TGA header cut short");
        const uint8_t* hd = in.data;
        int type = hd[2], bits = hd[16];
        int w = (int)in.U16(12), h = (int)in.U16(14);
        // Accepts true-colour pictures without a colour map: type 2 is plain, type 10 run-length
        // packed.
        if (hd[1] != 0 || (type != 2 && type != 10) || (bits != 24 && bits != 32))
            return Fail("unsupported TGA kind");
        if (w <= 0 || h <= 0 || !Resize(w, h))
            return Fail("bad TGA size");
        in.at = 18 + (size_t)hd[0]; // the image-id field is skipped
        if (!in.Has(0))
            return Fail("TGA file ends in its image-id field");
        const int bpp = bits / 8;
        const bool topFirst = (hd[17] & 0x20) != 0;
        const size_t total = (size_t)w * h;
        size_t done = 0;
        uint8_t px[4] = {0, 0, 0, 0};
        // Places pixel i of the stream. In a bottom-first picture 4 wide and 3 high, pixel 1 has
        // row 0 and column 1, and the row becomes 3 - 1 - 0 = 2. Files of 24 bits get alpha 0.
        auto store = [&](size_t i, const uint8_t* s) {
            size_t row = i / (size_t)w, col = i % (size_t)w;
            if (!topFirst)
                row = (size_t)h - 1 - row;
            uint8_t* d = m_pixels + (row * (size_t)w + col) * 4;
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            d[3] = bpp == 4 ? s[3] : 0;
        };
        // packets may run on into the next row; the pixel stream is what counts
        while (done < total) {
            if (type == 2) {
                if (!in.Has((size_t)bpp))
                    return Fail("TGA file ends before its pixels");
                store(done++, in.data + in.at);
                in.at += (size_t)bpp;
                continue;
            }
            if (!in.Has(1))
                return Fail("TGA file ends before its pixels");
            int header = in.data[in.at++];
            // The low seven bits hold the count less one: 0x83 is a run of 4. Cutting it to the
            // pixels still due keeps a last oversized packet inside the picture.
            size_t count = std::min((size_t)(header & 0x7F) + 1, total - done);
            // The high bit marks a run, one stored pixel repeated; without it count separate
            // pixels follow.
            if (header & 0x80) {
                if (!in.Has((size_t)bpp))
                    return Fail("TGA file ends before its pixels");
                memcpy(px, in.data + in.at, (size_t)bpp);
                in.at += (size_t)bpp;
                for (size_t k = 0; k < count; ++k)
                    store(done++, px);
            } else {
                if (!in.Has(count * (size_t)bpp))
                    return Fail("TGA file ends before its pixels");
                for (size_t k = 0; k < count; ++k, in.at += (size_t)bpp)
                    store(done++, in.data + in.at);
            }
        }
        return 0;
    }
    // BMP
    if (!in.Has(54) || in.data[0] != 'B' || in.data[1] != 'M' || in.U32(14) != 40)
        return Fail("not a BMP file");
    int w = (int)in.U32(18), h = (int)in.U32(22);
    int planes = (int)in.U16(26), bits = (int)in.U16(28);
    uint32_t compression = in.U32(30), used = in.U32(46);
    if (planes != 1 || (bits != 8 && bits != 24 && bits != 32) || compression != 0)
        return Fail("unsupported BMP kind");
    if (w <= 0 || h <= 0)
        return Fail("bad BMP size");
    in.at = 54;
    uint8_t palette[256][4];
    // Pixel bytes can name entries beyond the stored colours; those read as zero.
    memset(palette, 0, sizeof(palette));
    if (bits == 8) {
        // The limit keeps the copy below inside the 256 entries. A count of 0 means a full
        // palette.
        if (used > 256)
            return Fail("BMP palette of more than 256 colours");
        if (used == 0)
            used = 256;
        if (!in.Has(used * 4))
            return Fail("BMP palette cut short");
        memcpy(palette, in.data + in.at, used * 4);
        in.at += used * 4;
    }
    if (!Resize(w, h))
        return Fail("bad BMP size");
    const size_t bpp = (size_t)bits / 8;
    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes and are
    // stored in 16.
    const size_t rowBytes = ((size_t)w * bpp + 3) & ~(size_t)3;
    // The file holds the bottom row first.
    for (int y = h - 1; y >= 0; --y) {
        // Only the pixel bytes are required, not the padding, so a file that ends without its last
        // padding still loads. The step after the row is cut to the file's end for the same case.
        if (!in.Has((size_t)w * bpp))
            return Fail("BMP file ends before its pixels");
        const uint8_t* s = in.data + in.at;
        uint8_t* d = m_pixels + (size_t)y * w * 4;
        for (int x = 0; x < w; ++x, d += 4) {
            if (bits == 8) {
                const uint8_t* c = palette[s[x]];
                d[0] = c[2];
                d[1] = c[1];
                d[2] = c[0];
                // With the flag set, alpha carries the palette index itself instead of the entry's
                // fourth byte.
                d[3] = (flags & IMAGE_LOAD_INDEX_ALPHA) ? s[x] : c[3];
            } else {
                const uint8_t* c = s + (size_t)x * bpp;
                d[0] = c[2];
                d[1] = c[1];
                d[2] = c[0];
                d[3] = bits == 32 ? c[3] : 0;
            }
        }
        in.at += std::min(rowBytes, in.size - in.at);
    }
    return 0;
}

// The output is emptied first, and the refusals come before the first byte is added, so a false
// result leaves it empty.
bool CImageRGBA::SaveToMemory(std::vector<uint8_t>* out, int kind, int flags) const {
    out->clear();
    if (!m_pixels)
        return false;
    const int w = m_width, h = m_height;
    if (kind == IMAGE_FILE_TEX) {
        out->insert(out->end(), {'T', 'E', 'X', 0x1a});
        Put32(out, 1);
        Put32(out, (uint32_t)w);
        Put32(out, (uint32_t)h);
        // Sixteen bytes are written so far; the header is filled with zeros up to the 32 that the
        // reader skips.
        out->resize(32, 0);
        out->insert(out->end(), m_pixels, m_pixels + (size_t)w * h * 4);
        return true;
    }
    if (kind == IMAGE_FILE_TGA) {
        if (w > 65535 || h > 65535)
            return false;
        const bool alpha = (flags & IMAGE_SAVE_TGA_ALPHA) != 0;
        const int bpp = alpha ? 4 : 3;
        // Twelve header bytes, with type 10 in the third; size, depth and the top-first flag 0x20
        // complete the 18.
        out->insert(out->end(), {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        Put16(out, (uint32_t)w);
        Put16(out, (uint32_t)h);
        out->push_back((uint8_t)(bpp * 8));
        out->push_back(0x20);
        // Alpha is ignored when it is not saved, so pixels that differ only there still form a
        // run.
        auto same = [&](const uint8_t* a, const uint8_t* b) { return memcmp(a, b, (size_t)(alpha ? 4 : 3)) == 0; };
        auto putPixel = [&](const uint8_t* p) {
            out->push_back(p[2]);
            out->push_back(p[1]);
            out->push_back(p[0]);
            if (alpha)
                out->push_back(p[3]);
        };
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = m_pixels + (size_t)y * w * 4;
            auto at = [&](int x) { return row + (size_t)x * 4; };
            // Counts equal pixels from x on, 1 to 128. It stops at the row's end, so no packet
            // crosses into the next row.
            auto runAt = [&](int x) {
                int n = 1;
                while (x + n < w && n < 128 && same(at(x), at(x + n)))
                    ++n;
                return n;
            };
            int x = 0;
            while (x < w) {
                int run = runAt(x);
                // A lone pair is cheaper inside a raw packet, but two pairs in a row are not: AABB
                // at 24 bits takes 2 * (1 + 3) = 8 bytes as runs and 1 + 12 = 13 raw.
                bool pairThenPair = run == 2 && x + 3 < w && same(at(x + 2), at(x + 3));
                if (run >= 3 || pairThenPair) {
                    out->push_back((uint8_t)((run - 1) | 0x80));
                    putPixel(at(x));
                    x += run;
                    continue;
                }
                int start = x, count = run;
                x += run;
                // The raw packet grows until three equal pixels begin or 128 are gathered. A B C C
                // C becomes a raw packet of A B (header 1) and a run of three C (header 0x82).
                while (x < w && count < 128 && !(x + 2 < w && same(at(x), at(x + 1)) && same(at(x), at(x + 2)))) {
                    ++x;
                    ++count;
                }
                out->push_back((uint8_t)(count - 1));
                for (int i = 0; i < count; ++i)
                    putPixel(at(start + i));
            }
        }
        return true;
    }
    const size_t rowBytes = ((size_t)w * 3 + 3) & ~(size_t)3;
    out->insert(out->end(), {'B', 'M'});
    // The header's 54 bytes plus the padded rows; at a width of 5 each row counts 16 bytes, not
    // 15.
    Put32(out, (uint32_t)(54 + (size_t)h * rowBytes));
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, (uint32_t)w);
    Put32(out, (uint32_t)h);
    Put16(out, 1);
    Put16(out, 24);
    // Six zero words complete the 40-byte info header, among them the compression and palette
    // count that the reader tests. Alpha is not stored, so it reads back as 0.
    for (int i = 0; i < 6; ++i)
        Put32(out, 0);
    for (int y = h - 1; y >= 0; --y) {
        const uint8_t* s = m_pixels + (size_t)y * w * 4;
        for (int x = 0; x < w; ++x, s += 4) {
            out->push_back(s[2]);
            out->push_back(s[1]);
            out->push_back(s[0]);
        }
        out->resize(out->size() + (rowBytes - (size_t)w * 3), 0);
    }
    return true;
}

int CImageRGBA::Save(const char* path, int flags) const {
    char disk[512];
    if (!path || !ResolveDiskPath(path, disk, (int)sizeof(disk)))
        return -1;
    // The test uses the resolved disk path, the same one that is opened below.
    if (!(flags & IMAGE_SAVE_REPLACE) && access(disk, F_OK) == 0) {
        errno = EEXIST;
        return -1;
    }
    std::vector<uint8_t> bytes;
    // Encoding comes before fopen, so a picture that cannot be saved does not empty an existing
    // file.
    if (!SaveToMemory(&bytes, KindFromName(path), flags))
        return -1;
    FILE* f = fopen(disk, "wb");
    if (!f)
        return -1;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that it runs even after a failed write; buffered data may fail only
    // there.
    ok = fclose(f) == 0 && ok;
    return ok ? 0 : -1;
}

// Cuts a rectangle to both pictures, moving the two corners together so that pixels keep their
// partners. With x = -3, sx = 0 and w = 10 it gives x = 0, sx = 3, w = 7. On false the values are
// changed already and must not be used.
bool ClipImageRect(int* x, int* y, int dw, int dh, int* sx, int* sy, int sw, int sh, int* w, int* h) {
    auto clip = [](int* d, int* s, int* n, int dLimit, int sLimit) {
        if (*d < 0) {
            *s -= *d;
            *n += *d;
            *d = 0;
        }
        if (*s < 0) {
            *d -= *s;
            *n += *s;
            *s = 0;
        }
        *n = std::min({*n, dLimit - *d, sLimit - *s});
    };
    clip(x, sx, w, dw, sw);
    clip(y, sy, h, dh, sh);
    return *w > 0 && *h > 0;
}

// An empty picture takes the source's size; otherwise the source is scaled to this one. Equal
// sizes are copied, an exact half averages blocks of 2 x 2, and the rest takes the general path,
// as do calls that select fewer than four channels.
void CImageRGBA::CopyFrom(const CImageRGBA& source, int mask) {
    if (&source == this || !source.m_pixels)
        return;
    if (!m_pixels && !Resize(source.m_width, source.m_height))
        return;
    const int sw = source.m_width, sh = source.m_height;
    if (sw == m_width && sh == m_height && mask == 15) {
        memcpy(m_pixels, source.m_pixels, (size_t)sw * sh * 4);
        return;
    }
    if (sw == 2 * m_width && sh == 2 * m_height && mask == 15) {
        for (int y = 0; y < m_height; ++y) {
            const uint8_t* a = source.m_pixels + (size_t)(2 * y) * sw * 4;
            const uint8_t* b = a + (size_t)sw * 4;
            uint8_t* d = m_pixels + (size_t)y * m_width * 4;
            // Each result is the truncated mean of four: 10, 11, 12 and 14 add up to 47 and give
            // 11.
            for (int x = 0; x < m_width; ++x, a += 8, b += 8, d += 4)
                for (int c = 0; c < 4; ++c)
                    d[c] = (uint8_t)((a[c] + a[c + 4] + b[c] + b[c + 4]) >> 2);
        }
        return;
    }
    const double ry = (double)sh / m_height, rx = (double)sw / m_width;
    for (int y = 0; y < m_height; ++y) {
        // The small addend keeps a product just under a whole number from being floored one too
        // low. Reducing 5 to 2 gives spans 0..2 and 2..5, ends excluded.
        int y0 = std::min((int)std::floor(ry * y + 0.0001), sh - 1);
        // At least one source row is taken, and the same goes for columns, so count is never 0
        // when enlarging.
        int y1 = std::min(std::max((int)std::floor(ry * (y + 1) + 0.0001), y0 + 1), sh);
        for (int x = 0; x < m_width; ++x) {
            int x0 = std::min((int)std::floor(rx * x + 0.0001), sw - 1);
            int x1 = std::min(std::max((int)std::floor(rx * (x + 1) + 0.0001), x0 + 1), sw);
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int v = y0; v < y1; ++v) {
                const uint8_t* s = source.m_pixels + ((size_t)v * sw + x0) * 4;
                for (int u = x0; u < x1; ++u, s += 4)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += s[c];
            }
            uint32_t count = (uint32_t)((y1 - y0) * (x1 - x0));
            uint8_t* d = m_pixels + ((size_t)y * m_width + x) * 4;
            for (int c = 0; c < 4; ++c)
                if (mask & (1 << c))
                    d[c] = (uint8_t)(sum[c] / count);
        }
    }
}

void CImageRGBA::BlitRect(int x, int y, const CImageRGBA& source, int sx, int sy, int w, int h, int mask) {
    if (!m_pixels || !source.m_pixels ||
        !ClipImageRect(&x, &y, m_width, m_height, &sx, &sy, source.m_width, source.m_height, &w, &h))
        return;
    for (int r = 0; r < h; ++r) {
        const uint8_t* s = source.m_pixels + ((size_t)(sy + r) * source.m_width + sx) * 4;
        uint8_t* d = m_pixels + ((size_t)(y + r) * m_width + x) * 4;
        if (mask == 15) {
            // Source and target may be the same picture, and memmove allows the two spans of a row
            // to overlap.
            memmove(d, s, (size_t)w * 4);
            continue;
        }
        for (int i = 0; i < w; ++i, s += 4, d += 4)
            for (int c = 0; c < 4; ++c)
                if (mask & (1 << c))
                    d[c] = s[c];
    }
}

// Weights count in 256ths and need not add up to 256. Weights of 128 each turn 200 and 101 into
// 38528 / 256 = 150; weights of 256 each add the pictures and clamp at 255.
void CImageRGBA::BlendRect(int x, int y, const CImageRGBA& source, int sx, int sy, int w, int h, int sourceWeight,
                           int ownWeight) {
    if (!m_pixels || !source.m_pixels ||
        !ClipImageRect(&x, &y, m_width, m_height, &sx, &sy, source.m_width, source.m_height, &w, &h))
        return;
    const int64_t limit = 1 << 20;
    // Limits extreme weights in 64 bits, so the sum below cannot overflow.
    const int64_t sw = std::max(-limit, std::min<int64_t>(limit, sourceWeight));
    const int64_t ow = std::max(-limit, std::min<int64_t>(limit, ownWeight));
    for (int r = 0; r < h; ++r) {
        const uint8_t* s = source.m_pixels + ((size_t)(sy + r) * source.m_width + sx) * 4;
        uint8_t* d = m_pixels + ((size_t)(y + r) * m_width + x) * 4;
        for (int i = 0; i < w * 4; ++i)
            d[i] = (uint8_t)Clamp255((sw * s[i] + ow * d[i]) / 256);
    }
}

// The sum is complete before anything is written, so the masks may overlap. From 7 to 8 puts the
// mean of R, G and B in alpha: 30, 60 and 100 give 63.
void CImageRGBA::AverageChannels(int fromMask, int toMask) {
    int count = 0;
    for (int c = 0; c < 4; ++c)
        count += (fromMask >> c) & 1;
    // An empty fromMask would divide by 0.
    if (!m_pixels || count == 0)
        return;
    uint8_t* p = m_pixels;
    for (size_t i = 0, n = (size_t)m_width * m_height; i < n; ++i, p += 4) {
        int sum = 0;
        for (int c = 0; c < 4; ++c)
            if (fromMask & (1 << c))
                sum += p[c];
        for (int c = 0; c < 4; ++c)
            if (toMask & (1 << c))
                p[c] = (uint8_t)(sum / count);
    }
}

void CImageRGBA::Fill(uint32_t pixel) {
    if (!m_pixels)
        return;
    for (size_t i = 0, n = (size_t)m_width * m_height; i < n; ++i)
        memcpy(m_pixels + i * 4, &pixel, 4); // little-endian: R first
}

// Changes the inner pixels only; the outermost rows and columns lack neighbours and stay as they
// are.
void CImageRGBA::Sharpen() {
    if (!m_pixels || m_width < 3 || m_height < 3)
        return;
    // Neighbours are read from a copy, or pixels already sharpened would feed into the next ones.
    std::vector<uint8_t> copy(m_pixels, m_pixels + (size_t)m_width * m_height * 4);
    const ptrdiff_t stride = (ptrdiff_t)m_width * 4;
    for (int y = 1; y < m_height - 1; ++y) {
        for (int x = 1; x < m_width - 1; ++x) {
            const uint8_t* s = copy.data() + y * stride + (size_t)x * 4;
            uint8_t* d = m_pixels + y * stride + (size_t)x * 4;
            for (int c = 0; c < 4; ++c) {
                int cross = s[c - stride] + s[c + stride] + s[c - 4] + s[c + 4];
                int diag = s[c - stride - 4] + s[c - stride + 4] + s[c + stride - 4] + s[c + stride + 4];
                // The weights add up to 48 - 12 - 4 = 32, which the shift by 5 divides out, so
                // flat areas do not change; 16 rounds. A pixel of 100 among eight of 90 gives 3376
                // >> 5 = 105.
                int v = 48 * s[c] - 3 * cross - diag + 16;
                d[c] = (uint8_t)Clamp255(v >> 5);
            }
        }
    }
}

// Float picture operations for the light-map builder.
#include "Engine3d/Util/ImageFloat.h"

#include "Engine3d/Util/ImageRGBA.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

// Keeps a float picture in one vector and offers whole-picture arithmetic, a clipped blend and the
// TXF work files. Resize sets the size and zeroes the pixels; a refused size leaves the old
// picture as it was. The arithmetic runs over the vector directly, alpha included, and does
// nothing on an empty picture. LoadTXF and SaveTXF check the name and leave the work to
// ReadTxfFile and WriteTxfFile, which move header, pixels and user block in that order through
// ReadAll and WriteAll.
bool CImageFloat::Resize(int width, int height) {
    if (width <= 0 || height <= 0 || (long long)width * height > IMAGE_MAX_PIXELS)
        return false;
    m_width = width;
    m_height = height;
    m_pixels.assign((size_t)width * height * 4, 0.0f);
    return true;
}

// An empty picture takes the source's size first, which is how Assign gets a full copy after
// freeing its own pixels.
void CImageFloat::CopyFrom(const CImageFloat& source, int mask) {
    if (&source == this || source.m_pixels.empty())
        return;
    if (m_pixels.empty())
        Resize(source.m_width, source.m_height);
    if (source.m_width == m_width && source.m_height == m_height && mask == 15)
        m_pixels = source.m_pixels;
}

void CImageFloat::BlendRect(int x, int y, const CImageFloat& source, int sx, int sy, int w, int h, float sourceWeight,
                            float ownWeight) {
    if (m_pixels.empty() || source.m_pixels.empty() ||
        !ClipImageRect(&x, &y, m_width, m_height, &sx, &sy, source.m_width, source.m_height, &w, &h))
        return;
    // Weights count in 256ths and the sum is not clamped: weights 64 and 192 turn source 1.0 and
    // own 0.5 into 0.25 + 0.375 = 0.625.
    const float ks = sourceWeight / 256.0f, ko = ownWeight / 256.0f;
    for (int r = 0; r < h; ++r) {
        const float* s = source.GetPixel(sx, sy + r);
        float* d = GetPixel(x, y + r);
        for (int i = 0; i < w * 4; ++i)
            d[i] = ks * s[i] + ko * d[i];
    }
}

void CImageFloat::Fill(float r, float g, float b, float a) {
    for (size_t i = 0; i < m_pixels.size(); i += 4) {
        m_pixels[i] = r;
        m_pixels[i + 1] = g;
        m_pixels[i + 2] = b;
        m_pixels[i + 3] = a;
    }
}

// The value is brought to 0..1 by scale, raised to 1/gamma and scaled back: with gamma 2 and scale
// 255, 63.75 becomes 0.25, then 0.5, then 127.5. Neither gamma nor scale may be 0.
void CImageFloat::Gamma(float gamma, float scale) {
    if (gamma == 1.0f)
        return;
    for (float& v : m_pixels) {
        // A negative base with a fractional exponent would give NaN.
        if (v < 0.0f)
            v = 0.0f;
        v = scale * std::pow(v / scale, 1.0f / gamma);
    }
}

// For positive a and scale, 0 stays 0 and large values approach scale without passing it; with
// both at 1, a value of 1 becomes about 0.632.
void CImageFloat::Expose(float a, float scale) {
    for (float& v : m_pixels)
        v = scale * (1.0f - std::exp(-a * v / scale));
}

void CImageFloat::Multiply(float factor) {
    if (factor == 1.0f)
        return;
    for (float& v : m_pixels)
        v *= factor;
}

bool CImageFloat::CreateFilled(int width, int height, float r, float g, float b, float a) {
    if (!Resize(width, height))
        return false;
    Fill(r, g, b, a);
    return true;
}

void CImageFloat::Assign(const CImageFloat& other) {
    // Without this test Free would drop the very pixels that are to be copied.
    if (&other == this)
        return;
    Free();
    CopyFrom(other, 15);
}

void CImageFloat::Free() {
    // Swapping with an empty vector gives the memory back, which clear() would not.
    std::vector<float>().swap(m_pixels);
    m_width = 0;
    m_height = 0;
}

bool HasTxfExtension(const char* path) {
    if (!path)
        return false;
    const size_t n = std::strlen(path);
    const char* tail = n < 5 ? path : path + n - 4;
    return strcasecmp(tail, ".txf") == 0;
}

// The old picture is gone even when the name is refused. After a failure inside the pixel or user
// block the picture already has its new size, so go by the result, not by IsEmpty.
int CImageFloat::LoadTXF(const char* path, bool, void* user, int userSize) {
    Free();
    if (!HasTxfExtension(path))
        return -1;
    return ReadTxfFile(path, this, user, userSize);
}

int CImageFloat::SaveTXF(const char* path, bool overwrite, const void* user, int userSize) const {
    if (!HasTxfExtension(path))
        return -1;
    return WriteTxfFile(path, *this, overwrite, user, userSize);
}

namespace {

// A read may deliver less than asked, so it goes on until size bytes have arrived. A signal only
// repeats the call; the end of the file counts as failure.
bool ReadAll(int fd, void* out, size_t size) {
    uint8_t* p = static_cast<uint8_t*>(out);
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool WriteAll(int fd, const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

int ReadTxfFile(const char* path, CImageFloat* image, void* user, int userSize) {
    if (!path || !image)
        return -1;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    int32_t header[8];
    int result = -1;
    if (::fstat(fd, &st) == 0 && ReadAll(fd, header, sizeof(header))) {
        const uint64_t length = uint64_t(st.st_size);
        const int32_t w = header[2], h = header[3], userBytes = header[4];
        if (uint32_t(header[0]) != kTxfMagic || header[1] != 1 || w <= 0 || h <= 0 || userBytes < 0) {
            // Setting errno here lets a caller tell a file of another kind from one that is too
            // short.
            errno = kTxfBadHeaderErrno;
        } else if (uint64_t(w) * uint64_t(h) * 16u + kTxfHeaderSize > length ||
                   uint64_t(w) * uint64_t(h) > uint64_t(IMAGE_MAX_PIXELS)) {
            // A short pixel block: nothing is allocated for sizes the file cannot hold.
        } else if (image->Resize(w, h) &&
                   ReadAll(fd, image->Data(), size_t(w) * size_t(h) * 16u)) {
            result = 0;
            if (user && userSize > 0 && userBytes > 0) {
                // The caller is not told how many bytes arrived; a block shorter than the buffer
                // leaves the buffer's rest untouched.
                const size_t take = size_t(std::min(userSize, userBytes));
                if (!ReadAll(fd, user, take))
                    result = -1;
            }
        }
    }
    if (::close(fd) != 0)
        result = -1;
    return result;
}

int WriteTxfFile(const char* path, const CImageFloat& image, bool overwrite, const void* user, int userSize) {
    if (!path || image.IsEmpty())
        return -1;
    if (!overwrite && ::access(path, R_OK) == 0) {
        errno = EEXIST;
        return -1;
    }
    // A fresh temporary name made exclusively beside the target: a file or
    // link placed there beforehand is never written through.
    char temp[4096];
    if (std::snprintf(temp, sizeof(temp), "%s.XXXXXX.part", path) >= int(sizeof(temp)))
        return -1;
    // The 5 is the length of ".part", the tail mkostemps keeps behind the six characters it
    // replaces.
    const int fd = ::mkostemps(temp, 5, O_CLOEXEC);
    if (fd < 0)
        return -1;
    ::fchmod(fd, 0644); // work files are shared with other computers' compiles
    // Without a buffer the header says 0, so it never announces a block that is not written.
    const int32_t userBytes = user && userSize > 0 ? userSize : 0;
    const int32_t header[8] = {int32_t(kTxfMagic), 1, image.GetWidth(), image.GetHeight(), userBytes, 0, 0, 0};
    bool ok = WriteAll(fd, header, sizeof(header)) &&
              WriteAll(fd, image.Data(), size_t(image.GetWidth()) * size_t(image.GetHeight()) * 16u) &&
              (userBytes == 0 || WriteAll(fd, user, size_t(userBytes)));
    // A delayed write error may show up only at close, so the file is renamed into place only
    // after close succeeds.
    if (::close(fd) != 0)
        ok = false;
    if (ok && ::rename(temp, path) == 0)
        return 0;
    ::unlink(temp);
    return -1;
}

// CImageFloat: a picture of four floats per pixel, rows from the top, used
// while light maps are computed. Its resizing and file loading belong to the
// light-map builder.
#pragma once

#include <cstddef>
#include <vector>

class CImageFloat {
public:
    CImageFloat() : m_width(0), m_height(0) {}

    // False for sizes that are not positive or pass 2^26 pixels.
    bool Resize(int width, int height);
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    float* GetPixel(int x, int y) { return &m_pixels[((size_t)y * m_width + x) * 4]; }
    const float* GetPixel(int x, int y) const { return &m_pixels[((size_t)y * m_width + x) * 4]; }

    void CopyFrom(const CImageFloat& source, int mask);
    void BlendRect(int x, int y, const CImageFloat& source, int sx, int sy, int w, int h, float sourceWeight,
                   float ownWeight);
    void Fill(float r, float g, float b, float a);
    void Gamma(float gamma, float scale);
    void Expose(float a, float scale);
    void Multiply(float factor);

    // Create is Resize; CreateFilled also fills. False when refused.
    bool CreateFilled(int width, int height, float r, float g, float b, float a);
    float* PixelAddress(int x, int y) { return GetPixel(x, y); }
    void SetPixel(int x, int y, float r, float g, float b, float a) {
        float* p = GetPixel(x, y);
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = a;
    }
    // Frees the pixels, then copies other's.
    void Assign(const CImageFloat& other);
    void Free();
    bool IsEmpty() const { return m_pixels.empty(); }
    float* Data() { return m_pixels.data(); }
    const float* Data() const { return m_pixels.data(); }
    // The work files: only names ending in ".txf" (any case; a name shorter
    // than five characters is compared whole) are read or written. 0 or -1.
    int LoadTXF(const char* path, bool overwrite, void* user, int userSize);
    int SaveTXF(const char* path, bool overwrite, const void* user, int userSize) const;

private:
    int m_width;
    int m_height;
    std::vector<float> m_pixels;
};

// TXF work files: a 32-byte header (magic 0x1A465854, version 1, width,
// height, user block size, three zero words), the pixels as four
// little-endian floats each, then the user block. The header's sizes are
// checked against the file's length before anything is allocated; a user
// block longer than the caller's buffer fills the buffer and the rest is
// skipped. Writing goes through a temporary file renamed into place, so a
// reader never sees half a result. 0 or -1 (errno 50 for a bad header, 17
// when the file exists and overwrite is off).
constexpr unsigned kTxfMagic = 0x1A465854u;
constexpr int kTxfHeaderSize = 32;
constexpr int kTxfBadHeaderErrno = 50;
int ReadTxfFile(const char* path, CImageFloat* image, void* user, int userSize);
int WriteTxfFile(const char* path, const CImageFloat& image, bool overwrite, const void* user, int userSize);
// Whether the name ends in ".txf", as LoadTXF and SaveTXF test it.
bool HasTxfExtension(const char* path);

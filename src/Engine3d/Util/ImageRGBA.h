// CImageRGBA: the engine's picture of 8-bit red, green, blue, alpha pixels.
//
// Rows from the top; each pixel the bytes R, G, B, A (as a little-endian word
// A << 24 | B << 16 | G << 8 | R). Files are chosen by the name's last four
// characters: ".tex" raw dump, ".tga" Targa, anything else Windows bitmap.
// Reading goes through the data files, writing to disk. Channel masks: bit 0
// red, 1 green, 2 blue, 3 alpha; 15 is all. Header sizes are checked against
// the data, and no picture may pass 16384 pixels a side or 2^26 pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum ImageFileKind { IMAGE_FILE_BMP = 0, IMAGE_FILE_TGA = 1, IMAGE_FILE_TEX = 2 };

enum {
    IMAGE_LOAD_INDEX_ALPHA = 0x100, // 8-bit BMP: the palette index becomes the alpha
    IMAGE_SAVE_REPLACE = 1,         // an existing file may be replaced
    IMAGE_SAVE_TGA_ALPHA = 2,       // TGA with alpha (32 bits)
    IMAGE_MAX_SIDE = 16384,
    IMAGE_MAX_PIXELS = 1 << 26,
};

class CImageRGBA {
public:
    CImageRGBA();
    explicit CImageRGBA(const char* path);
    CImageRGBA(const CImageRGBA& other);
    CImageRGBA& operator=(const CImageRGBA&) = delete;
    ~CImageRGBA();

    int Load(const char* path, int flags);
    int Save(const char* path, int flags) const;
    // The readers and writers over memory; Load and Save go through these.
    int LoadFromMemory(const void* data, size_t size, int kind, int flags);
    bool SaveToMemory(std::vector<uint8_t>* out, int kind, int flags) const;
    static int KindFromName(const char* path);

    void CopyFrom(const CImageRGBA& source, int mask);
    void BlitRect(int x, int y, const CImageRGBA& source, int sx, int sy, int w, int h, int mask);
    void BlendRect(int x, int y, const CImageRGBA& source, int sx, int sy, int w, int h, int sourceWeight,
                   int ownWeight);
    void AverageChannels(int fromMask, int toMask);
    void Fill(uint32_t pixel);
    void Sharpen();

    // Frees the pixels and takes new ones of undefined contents; false when refused.
    bool Resize(int width, int height);
    void Free();
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    uint8_t* GetPixels() { return m_pixels; }
    const uint8_t* GetPixels() const { return m_pixels; }
    uint32_t GetPixel(int x, int y) const;
    void SetPixel(int x, int y, uint32_t pixel);

private:
    int m_width;
    int m_height;
    uint8_t* m_pixels;
};

// Clips a w x h rectangle at (x, y) in an image of dw x dh taken from (sx, sy)
// in one of sw x sh; false when nothing is left.
bool ClipImageRect(int* x, int* y, int dw, int dh, int* sx, int* sy, int sw, int sh, int* w, int* h);

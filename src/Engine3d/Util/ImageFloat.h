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

private:
    int m_width;
    int m_height;
    std::vector<float> m_pixels;
};

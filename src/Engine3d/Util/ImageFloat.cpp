// Float picture operations for the light-map builder.
#include "Engine3d/Util/ImageFloat.h"

#include "Engine3d/Util/ImageRGBA.h"

#include <cmath>

bool CImageFloat::Resize(int width, int height) {
    if (width <= 0 || height <= 0 || (long long)width * height > IMAGE_MAX_PIXELS)
        return false;
    m_width = width;
    m_height = height;
    m_pixels.assign((size_t)width * height * 4, 0.0f);
    return true;
}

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

void CImageFloat::Gamma(float gamma, float scale) {
    if (gamma == 1.0f)
        return;
    for (float& v : m_pixels) {
        if (v < 0.0f)
            v = 0.0f;
        v = scale * std::pow(v / scale, 1.0f / gamma);
    }
}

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

// DXT block coding: decode for devices without the compressed formats and
// for reading files back, encode for the texture cache build.
#include "platform/d3d9/DxtCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Copies the top bits of each channel into the low bits it lacks, so 0 stays 0 and full scale
// reaches 255. For red, 31 gives 248 | 7 = 255 and 16 gives 128 | 4 = 132.
void Unpack565(uint16_t c, int* rgb) {
    int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    rgb[0] = (r << 3) | (r >> 2);
    rgb[1] = (g << 2) | (g >> 4);
    rgb[2] = (b << 3) | (b >> 2);
}

// Adding 127 before the division rounds to the nearest step: red 128 gives (3968 + 127) / 255 =
// 16. The inputs must lie in 0 to 255, or a channel would spill into its neighbour's bits.
uint16_t Pack565(int r, int g, int b) {
    return uint16_t(((r * 31 + 127) / 255) << 11 | ((g * 63 + 127) / 255) << 5 | ((b * 31 + 127) / 255));
}

uint16_t Read16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// Writes all four bytes of the 16 texels, alpha included, so DecodeDxtBlock must fill in
// separately stored alpha after this call.
void DecodeColour(const uint8_t* block, uint8_t* rgba, bool allowTransparent) {
    uint16_t c0 = Read16(block), c1 = Read16(block + 2);
    int pal[4][4];
    Unpack565(c0, pal[0]);
    Unpack565(c1, pal[1]);
    pal[0][3] = pal[1][3] = 255;
    // In DXT1 the order of the end points picks the palette: c0 > c1 means four opaque colours,
    // anything else (equal ends too) three colours and transparent black. The 16-byte formats have
    // four colours whatever the order.
    if (c0 > c1 || !allowTransparent) {
        for (int i = 0; i < 3; ++i) {
            pal[2][i] = (2 * pal[0][i] + pal[1][i]) / 3;
            pal[3][i] = (pal[0][i] + 2 * pal[1][i]) / 3;
        }
        pal[2][3] = pal[3][3] = 255;
    } else {
        for (int i = 0; i < 3; ++i) {
            pal[2][i] = (pal[0][i] + pal[1][i]) / 2;
            pal[3][i] = 0;
        }
        pal[2][3] = 255;
        pal[3][3] = 0;
    }
    // The indices are little-endian, two bits a texel, so texel 5 sits in bits 10 and 11.
    uint32_t bits = uint32_t(block[4]) | uint32_t(block[5]) << 8 | uint32_t(block[6]) << 16 | uint32_t(block[7]) << 24;
    for (int t = 0; t < 16; ++t) {
        const int* c = pal[(bits >> (2 * t)) & 3];
        for (int i = 0; i < 4; ++i)
            rgba[t * 4 + i] = uint8_t(c[i]);
    }
}

// Touches only the alpha bytes. With a0 > a1 six values lie between the ends; otherwise four do,
// and 0 and 255 fill the last two slots. Ends 255 and 0 give 1530 / 7 = 218 for index 2.
void DecodeAlpha5(const uint8_t* block, uint8_t* rgba) {
    int a0 = block[0], a1 = block[1];
    int pal[8] = {a0, a1};
    if (a0 > a1) {
        for (int i = 1; i < 7; ++i)
            pal[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (int i = 1; i < 5; ++i)
            pal[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        pal[6] = 0;
        pal[7] = 255;
    }
    // Sixteen 3-bit indices take 48 bits, hence the 64-bit value; an index may straddle two bytes,
    // as texel 2 does with bits 6 to 8.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= uint64_t(block[2 + i]) << (8 * i);
    for (int t = 0; t < 16; ++t)
        rgba[t * 4 + 3] = uint8_t(pal[(bits >> (3 * t)) & 7]);
}

// Squared distance over R, G and B; the largest result, 3 * 255 * 255 = 195075, fits an int
// easily.
int Distance(const int* a, const uint8_t* b) {
    int d = 0;
    for (int i = 0; i < 3; ++i)
        d += (a[i] - b[i]) * (a[i] - b[i]);
    return d;
}

void EncodeColour(const uint8_t* texels, uint8_t* out) {
    // End points: the texels furthest apart along the block's main axis
    // (power iteration on the colour covariance).
    float mean[3] = {0, 0, 0};
    for (int t = 0; t < 16; ++t)
        for (int i = 0; i < 3; ++i)
            mean[i] += texels[t * 4 + i] / 16.0f;
    // The upper half of a symmetric 3 x 3 matrix in the order RR, RG, RB, GG, GB, BB, which is why
    // entries 1, 2 and 4 appear twice in the product below.
    float cov[6] = {0, 0, 0, 0, 0, 0};
    for (int t = 0; t < 16; ++t) {
        float d[3];
        for (int i = 0; i < 3; ++i)
            d[i] = texels[t * 4 + i] - mean[i];
        cov[0] += d[0] * d[0], cov[1] += d[0] * d[1], cov[2] += d[0] * d[2];
        cov[3] += d[1] * d[1], cov[4] += d[1] * d[2], cov[5] += d[2] * d[2];
    }
    float axis[3] = {1, 1, 1};
    for (int k = 0; k < 8; ++k) {
        float n[3] = {cov[0] * axis[0] + cov[1] * axis[1] + cov[2] * axis[2],
                      cov[1] * axis[0] + cov[3] * axis[1] + cov[4] * axis[2],
                      cov[2] * axis[0] + cov[4] * axis[1] + cov[5] * axis[2]};
        // Dividing by the largest component keeps the axis from growing each round. In a flat
        // block m is 0: the loop stops before the division and the axis stays (1, 1, 1).
        float m = std::max(std::fabs(n[0]), std::max(std::fabs(n[1]), std::fabs(n[2])));
        if (m <= 0)
            break;
        for (int i = 0; i < 3; ++i)
            axis[i] = n[i] / m;
    }
    // The ends start at the first texel, so a projection that never
    // compares (a NaN axis) still gives defined colours.
    int lo[3] = {texels[0], texels[1], texels[2]}, hi[3] = {texels[0], texels[1], texels[2]};
    float minP = texels[0] * axis[0] + texels[1] * axis[1] + texels[2] * axis[2], maxP = minP;
    for (int t = 1; t < 16; ++t) {
        const uint8_t* c = texels + t * 4;
        float p = c[0] * axis[0] + c[1] * axis[1] + c[2] * axis[2];
        if (p < minP) {
            minP = p;
            lo[0] = c[0], lo[1] = c[1], lo[2] = c[2];
        }
        if (p > maxP) {
            maxP = p;
            hi[0] = c[0], hi[1] = c[1], hi[2] = c[2];
        }
    }
    uint16_t c0 = Pack565(hi[0], hi[1], hi[2]), c1 = Pack565(lo[0], lo[1], lo[2]);
    // The larger value goes first so that a DXT1 decoder takes the four-colour palette. The
    // indices are chosen after this swap and match the final order.
    if (c0 < c1)
        std::swap(c0, c1);
    out[0] = uint8_t(c0);
    out[1] = uint8_t(c0 >> 8);
    out[2] = uint8_t(c1);
    out[3] = uint8_t(c1 >> 8);
    uint32_t bits = 0;
    // When both ends pack to the same value the indices stay 0, which means c0 in either palette;
    // index 3 would decode as transparent in DXT1.
    if (c0 != c1) {
        int pal[4][3];
        Unpack565(c0, pal[0]);
        Unpack565(c1, pal[1]);
        for (int i = 0; i < 3; ++i) {
            pal[2][i] = (2 * pal[0][i] + pal[1][i]) / 3;
            pal[3][i] = (pal[0][i] + 2 * pal[1][i]) / 3;
        }
        for (int t = 0; t < 16; ++t) {
            // The palette is rebuilt from the packed ends with DecodeColour's rounding, so texels
            // are matched to the colours a decode will return. A tie keeps the lower index.
            int best = 0, bestD = Distance(pal[0], texels + t * 4);
            for (int k = 1; k < 4; ++k) {
                int d = Distance(pal[k], texels + t * 4);
                if (d < bestD) {
                    best = k;
                    bestD = d;
                }
            }
            bits |= uint32_t(best) << (2 * t);
        }
    }
    for (int i = 0; i < 4; ++i)
        out[4 + i] = uint8_t(bits >> (8 * i));
}

// Storing the highest alpha first selects the eight-value palette. If all alphas are equal, the
// indices stay 0 and decode to that alpha.
void EncodeAlpha5(const uint8_t* texels, uint8_t* out) {
    int lo = 255, hi = 0;
    for (int t = 0; t < 16; ++t) {
        lo = std::min(lo, int(texels[t * 4 + 3]));
        hi = std::max(hi, int(texels[t * 4 + 3]));
    }
    out[0] = uint8_t(hi);
    out[1] = uint8_t(lo);
    uint64_t bits = 0;
    if (hi != lo) {
        int pal[8] = {hi, lo};
        for (int i = 1; i < 7; ++i)
            pal[i + 1] = ((7 - i) * hi + i * lo) / 7;
        for (int t = 0; t < 16; ++t) {
            int a = texels[t * 4 + 3], best = 0;
            for (int k = 1; k < 8; ++k)
                if (std::abs(pal[k] - a) < std::abs(pal[best] - a))
                    best = k;
            bits |= uint64_t(best) << (3 * t);
        }
    }
    for (int i = 0; i < 6; ++i)
        out[2 + i] = uint8_t(bits >> (8 * i));
}

} // namespace

uint32_t DxtBlockBytes(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_DXT1:
        return 8;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        return 16;
    default:
        return 0;
    }
}

// Sizes round up to whole blocks: a 5 x 5 DXT1 level has 2 x 2 blocks, 32 bytes, and a 1 x 1 level
// still takes 8.
size_t DxtLevelBytes(D3DFORMAT format, uint32_t width, uint32_t height) {
    return size_t((width + 3) / 4) * ((height + 3) / 4) * DxtBlockBytes(format);
}

void DecodeDxtBlock(D3DFORMAT format, const uint8_t* block, uint8_t* rgba) {
    switch (format) {
    case D3DFMT_DXT1:
        DecodeColour(block, rgba, true);
        break;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
        DecodeColour(block + 8, rgba, false);
        for (int t = 0; t < 16; ++t) {
            // Two texels share a byte, the even one in the low half. Multiplying by 17 spreads 0
            // to 15 over 0 to 255, so 8 becomes 136.
            int a = (block[t / 2] >> (4 * (t & 1))) & 15;
            rgba[t * 4 + 3] = uint8_t(a * 17);
        }
        break;
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        DecodeColour(block + 8, rgba, false);
        DecodeAlpha5(block, rgba);
        break;
    default:
        memset(rgba, 0, 64);
        break;
    }
}

bool DecodeDxtLevel(D3DFORMAT format, uint32_t width, uint32_t height, const uint8_t* blocks, size_t size,
                    uint8_t* rgba) {
    uint32_t bb = DxtBlockBytes(format);
    // Checked before the loop, which advances through the blocks without testing the size again;
    // on false nothing has been written.
    if (bb == 0 || size < DxtLevelBytes(format, width, height))
        return false;
    uint8_t texels[64];
    for (uint32_t by = 0; by < (height + 3) / 4; ++by)
        for (uint32_t bx = 0; bx < (width + 3) / 4; ++bx) {
            DecodeDxtBlock(format, blocks, texels);
            blocks += bb;
            // Edge blocks reach past the picture, so only texels inside it are copied: at width 5
            // the second block gives one texel a row.
            for (uint32_t y = 0; y < 4 && by * 4 + y < height; ++y)
                for (uint32_t x = 0; x < 4 && bx * 4 + x < width; ++x)
                    memcpy(rgba + ((size_t(by * 4 + y) * width + bx * 4 + x) * 4), texels + (y * 4 + x) * 4, 4);
        }
    return true;
}

bool EncodeDxtLevel(D3DFORMAT format, uint32_t width, uint32_t height, const uint8_t* rgba, uint8_t* blocks) {
    if (format != D3DFMT_DXT1 && format != D3DFMT_DXT3 && format != D3DFMT_DXT5)
        return false;
    uint8_t texels[64];
    for (uint32_t by = 0; by < (height + 3) / 4; ++by)
        for (uint32_t bx = 0; bx < (width + 3) / 4; ++bx) {
            for (uint32_t y = 0; y < 4; ++y)
                for (uint32_t x = 0; x < 4; ++x) {
                    // At width 5, columns 5 to 7 of the second block read column 4 again. An empty
                    // level never enters the loops, so width - 1 cannot wrap here.
                    uint32_t sx = std::min(bx * 4 + x, width - 1), sy = std::min(by * 4 + y, height - 1);
                    memcpy(texels + (y * 4 + x) * 4, rgba + (size_t(sy) * width + sx) * 4, 4);
                }
            if (format == D3DFMT_DXT1) {
                EncodeColour(texels, blocks);
                blocks += 8;
                continue;
            }
            if (format == D3DFMT_DXT3) {
                for (int t = 0; t < 16; t += 2)
                    blocks[t / 2] = uint8_t((texels[t * 4 + 3] * 15 + 127) / 255 |
                                            ((texels[(t + 1) * 4 + 3] * 15 + 127) / 255) << 4);
            } else {
                EncodeAlpha5(texels, blocks);
            }
            EncodeColour(texels, blocks + 8);
            blocks += 16;
        }
    return true;
}

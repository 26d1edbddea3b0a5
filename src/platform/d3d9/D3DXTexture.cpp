// Texture creation from image files in memory, level copies and the pixel
// conversions behind them.
#include "platform/d3d9/D3DX.h"

#include "Main/Debug/DebugOutput.h"
#include "platform/d3d9/DdsFile.h"
#include "platform/d3d9/DxtCodec.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace {

// Stays null until SetD3DXImageDecoder is called; while it is null, ReadSource refuses data that
// carries neither the DDS nor the PNG signature.
D3DXImageDecoder g_decoder = nullptr;

const uint32_t kMaxSide = 16384;

// The size is tested first so that a buffer shorter than the signature is not read past its end.
bool IsPng(const void* data, size_t size) {
    return size >= 8 && memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0;
}

bool IsDds(const void* data, size_t size) {
    return size >= 4 && memcmp(data, "DDS ", 4) == 0;
}

// The format a device texture takes for a file stored in this format.
D3DFORMAT DeviceFormatOf(D3DFORMAT f) {
    // A format that changes here no longer equals the file's format, so the callers convert the
    // level through RGBA instead of copying its bytes. DXT2 and DXT4 have the block layout of DXT3
    // and DXT5 and differ in their premultiplied alpha.
    switch (f) {
    case D3DFMT_R8G8B8:
    case D3DFMT_X8B8G8R8:
        return D3DFMT_X8R8G8B8;
    case D3DFMT_A8B8G8R8:
        return D3DFMT_A8R8G8B8;
    case D3DFMT_DXT2:
        return D3DFMT_DXT3;
    case D3DFMT_DXT4:
        return D3DFMT_DXT5;
    case D3DFMT_P8:
        return D3DFMT_X8R8G8B8;
    case D3DFMT_A8P8:
        return D3DFMT_A8R8G8B8;
    default:
        return f;
    }
}

// Puts the low byte first and reads byte by byte, so p needs no alignment: bytes 0x34 0x12 give
// 0x1234.
uint32_t Get16(const uint8_t* p) {
    return uint32_t(p[0] | p[1] << 8);
}

// Scales a value of the given bit width to 0..255, rounded to nearest. With 5 bits, 31 gives 7920
// / 31 = 255 and 16 gives 4095 / 31 = 132.
int Expand(uint32_t v, int bits) {
    int max = (1 << bits) - 1;
    return int((v * 255 + max / 2) / max);
}

// The inverse of Expand, also rounded: 132 at 5 bits gives (4092 + 127) / 255 = 16. A 4, 5 or 6
// bit value that goes through Expand and back comes out unchanged.
int Reduce(int v, int bits) {
    int max = (1 << bits) - 1;
    return (v * max + 127) / 255;
}

// Counts how often the longer side can be halved before it reaches 0, so the chain ends at 1 x 1:
// 256 x 64 gives 9 levels, 300 x 10 also 9.
int FullLevelCount(uint32_t w, uint32_t h) {
    uint32_t m = std::max(w, h);
    int n = 0;
    while (m) {
        ++n;
        m >>= 1;
    }
    return n;
}

// 2 x 2 box filter (a side of 1 stays 1).
std::vector<uint8_t> HalveRGBA(const std::vector<uint8_t>& src, uint32_t w, uint32_t h, uint32_t* nw, uint32_t* nh) {
    *nw = std::max(1u, w / 2);
    *nh = std::max(1u, h / 2);
    std::vector<uint8_t> out(size_t(*nw) * *nh * 4);
    for (uint32_t y = 0; y < *nh; ++y)
        for (uint32_t x = 0; x < *nw; ++x)
            for (int c = 0; c < 4; ++c) {
                // The clamp matters when a side is 1: both samples then fall on index 0 and that
                // texel counts twice, which keeps the divisor at 4. With an odd side such as 5,
                // the new side is 2 and columns 0 to 3 are averaged.
                uint32_t x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
                uint32_t y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
                int s = src[(size_t(y0) * w + x0) * 4 + c] + src[(size_t(y0) * w + x1) * 4 + c] +
                        src[(size_t(y1) * w + x0) * 4 + c] + src[(size_t(y1) * w + x1) * 4 + c];
                // Adding 2 rounds to nearest: 10 + 10 + 11 + 11 = 42 gives 11. Alpha is averaged
                // like a colour, and colours are not weighted by it.
                out[(size_t(y) * *nw + x) * 4 + c] = uint8_t((s + 2) / 4);
            }
    return out;
}

// Copies one tightly packed level into the texture. The source advances by rowBytes and the
// destination by the locked pitch, which may be larger, so a single memcpy of the whole level
// would shear the picture.
HRESULT WriteLevel(IDirect3DTexture9* texture, uint32_t level, D3DFORMAT format, uint32_t w, uint32_t h,
                   const uint8_t* bytes) {
    D3DLOCKED_RECT locked;
    HRESULT hr = texture->LockRect(level, &locked, nullptr, 0);
    if (FAILED(hr))
        return hr;
    uint32_t rowBytes = FormatRowPitch(format, w);
    // Compressed levels are stored in rows of 4 x 4 blocks, and a partial block takes a whole row:
    // a height of 6 makes 2 rows, a height of 1 makes 1.
    uint32_t rows = IsCompressedFormat(format) ? (h + 3) / 4 : h;
    for (uint32_t r = 0; r < rows; ++r)
        memcpy(static_cast<uint8_t*>(locked.pBits) + size_t(r) * locked.Pitch, bytes + size_t(r) * rowBytes, rowBytes);
    return texture->UnlockRect(level);
}

// What ReadSource hands to the create functions. With dds set, info, file and fileSize describe
// the content and rgba stays empty; otherwise rgba holds width * height * 4 bytes and info is not
// filled.
struct SourceImage {
    // Either a parsed DDS (levels read from the file) or one RGBA picture.
    bool dds = false;
    DdsInfo info;
    // Points into the caller's buffer without a copy, so that buffer must outlive this struct.
    const uint8_t* file = nullptr;
    size_t fileSize = 0;
    std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;
    // For a DDS this is the parser's flag; for other pictures ReadSource finds it by scanning the
    // pixels. It decides between A8R8G8B8 and X8R8G8B8 for a decoded picture.
    bool alpha = false;
    D3DXIMAGE_FILEFORMAT kind = D3DXIFF_BMP;
};

// Common entry of the info and create functions. DDS and PNG are recognised by their signatures,
// and what is left goes to the installed decoder. A DDS is only parsed here; its levels are
// converted later, as they are needed.
HRESULT ReadSource(const void* data, uint32_t size, SourceImage* out) {
    if (!data || size == 0) {
        DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : image file in memory is empty\n");
        return D3DERR_INVALIDCALL;
    }
    const char* error = nullptr;
    if (IsDds(data, size)) {
        if (!ParseDds(data, size, &out->info, &error)) {
            DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : DDS file refused: %s\n", error);
            return D3DERR_INVALIDCALL;
        }
        out->dds = true;
        out->file = static_cast<const uint8_t*>(data);
        out->fileSize = size;
        out->width = out->info.width;
        out->height = out->info.height;
        out->alpha = out->info.hasAlpha;
        out->kind = D3DXIFF_DDS;
        return D3D_OK;
    }
    if (IsPng(data, size)) {
        if (!DecodePng(data, size, &out->rgba, &out->width, &out->height, &error)) {
            DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : PNG file refused: %s\n", error);
            return D3DERR_INVALIDCALL;
        }
        out->kind = D3DXIFF_PNG;
    } else if (!g_decoder || !g_decoder(data, size, &out->rgba, &out->width, &out->height)) {
        DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : image file in memory not read (unknown or damaged)\n");
        return D3DERR_INVALIDCALL;
    } else {
        // The decoder does not say what it read, so the kind comes from the first two bytes: "BM"
        // means BMP, and anything else it accepted is reported as TGA.
        out->kind = size >= 2 && memcmp(data, "BM", 2) == 0 ? D3DXIFF_BMP : D3DXIFF_TGA;
    }
    // Later code indexes rgba by width and height alone, so a decoder result whose buffer does not
    // match must stop here. The sides are limited before the product is taken: 16384 * 16384 * 4
    // is 2^30, which fits even a 32-bit size_t.
    if (out->width == 0 || out->height == 0 || out->width > kMaxSide || out->height > kMaxSide ||
        out->rgba.size() != size_t(out->width) * out->height * 4) {
        DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : decoded image has a bad size\n");
        return D3DERR_INVALIDCALL;
    }
    // Starts at the first alpha byte and stops at the first one that is not 255. A fully opaque
    // picture keeps alpha false and so gets a format without alpha.
    for (size_t i = 3; i < out->rgba.size() && !out->alpha; i += 4)
        out->alpha = out->rgba[i] != 255;
    return D3D_OK;
}

// Describes the file, not the texture made from it: skipped levels and format changes do not show
// here. The create functions call it before they check the kind, so a caller gets the details even
// when the call then fails.
void FillInfo(const SourceImage& s, D3DXIMAGE_INFO* info) {
    if (!info)
        return;
    info->Width = s.width;
    info->Height = s.height;
    info->Depth = s.dds ? s.info.depth : 1;
    info->MipLevels = s.dds ? s.info.mipCount : 1;
    info->Format = s.dds ? s.info.format : (s.alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8);
    info->ResourceType = !s.dds || s.info.kind == DDS_KIND_2D
                             ? D3DRTYPE_TEXTURE
                             : (s.info.kind == DDS_KIND_CUBE ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_VOLUMETEXTURE);
    info->ImageFileFormat = s.kind;
}

} // namespace

void SetD3DXImageDecoder(D3DXImageDecoder decoder) {
    g_decoder = decoder;
}

bool DecodePng(const void* data, size_t size, std::vector<uint8_t>* rgba, uint32_t* width, uint32_t* height,
               const char** error) {
    const char* dummy;
    // With a fallback target, the failure paths below can write a reason without testing the
    // pointer each time.
    if (!error)
        error = &dummy;
    png_image image;
    // libpng's simplified interface requires a zeroed struct with the version set before the first
    // call.
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        *error = "damaged header";
        return false;
    }
    // Runs on the header, before any pixel memory is allocated. 2^26 pixels take 256 MB as RGBA:
    // 8192 x 8192 just passes, while 16384 x 16384 is within the side limit but refused for its
    // area.
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide ||
        uint64_t(image.width) * image.height > (1u << 26)) {
        // A successful begin leaves the image holding libpng's read state, which an early return
        // has to release.
        png_image_free(&image);
        *error = "bad size";
        return false;
    }
    // Must come after the begin call, which stores the file's own format in this field. Setting it
    // asks libpng to convert palette, grey and 16-bit files to four bytes per pixel.
    image.format = PNG_FORMAT_RGBA;
    rgba->assign(PNG_IMAGE_SIZE(image), 0);
    // A stride of 0 means rows without padding, which matches the buffer size above. No background
    // colour is needed because alpha is kept.
    if (!png_image_finish_read(&image, nullptr, rgba->data(), 0, nullptr)) {
        png_image_free(&image);
        // Rows decoded before the damage are dropped, so a failure does not leave part of a
        // picture behind.
        rgba->clear();
        *error = "damaged data";
        return false;
    }
    *width = image.width;
    *height = image.height;
    return true;
}

// A pitch of 0 means rows without padding. The caller provides w * h * 4 bytes at rgba. Fails on a
// format without a case here and on data too short for the level; when it fails, part of rgba may
// already be written.
bool ConvertLevelToRGBA(D3DFORMAT format, uint32_t w, uint32_t h, const uint8_t* data, size_t size, uint32_t pitch,
                        uint8_t* rgba) {
    if (DxtBlockBytes(format)) {
        // DXT2 to DXT5 all use 16-byte blocks, so DXT5 can stand for them in the row size; DXT1
        // has 8-byte blocks and is asked for by itself.
        if (pitch != 0 && pitch != FormatRowPitch(format == D3DFMT_DXT1 ? D3DFMT_DXT1 : D3DFMT_DXT5, w)) {
            // Rows of blocks with padding: gather them first.
            std::vector<uint8_t> packed;
            // A level four texels high is exactly one row of blocks, so this is the row size
            // without padding.
            uint32_t row = uint32_t(DxtLevelBytes(format, w, 4));
            for (uint32_t r = 0; r < (h + 3) / 4; ++r) {
                if (size_t(r) * pitch + row > size)
                    return false;
                packed.insert(packed.end(), data + size_t(r) * pitch, data + size_t(r) * pitch + row);
            }
            return DecodeDxtLevel(format, w, h, packed.data(), packed.size(), rgba);
        }
        return DecodeDxtLevel(format, w, h, data, size, rgba);
    }
    // R8G8B8 can be read here, but ConvertLevelFromRGBA has no case for it. DeviceFormatOf
    // replaces it with X8R8G8B8 for that reason to hold on the device side.
    uint32_t bpp = format == D3DFMT_R8G8B8 ? 3 : FormatBytesPerPixel(format);
    if (bpp == 0)
        return false;
    if (pitch == 0)
        pitch = w * bpp;
    // The last row needs its pixels but not its padding: 3 pixels of 2 bytes, pitch 8 and height 2
    // need 8 + 6 = 14 bytes, not 16. Testing h first keeps h - 1 from wrapping.
    if (h && (size_t(h - 1) * pitch + size_t(w) * bpp > size))
        return false;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t* p = data + size_t(y) * pitch + size_t(x) * bpp;
            uint8_t* o = rgba + (size_t(y) * w + x) * 4;
            int r = 0, g = 0, b = 0, a = 255;
            // Two-byte formats are taken apart from v by shifts; the others read their bytes from
            // p directly.
            uint32_t v = bpp == 2 ? Get16(p) : 0;
            switch (format) {
            // Direct3D names list channels from the high bits down, so in memory blue comes first.
            // The alpha variant sets a and falls through to the shared colours, while the X
            // variant keeps the 255 set above.
            case D3DFMT_A8R8G8B8:
                a = p[3];
                [[fallthrough]];
            case D3DFMT_X8R8G8B8:
            case D3DFMT_R8G8B8:
                b = p[0], g = p[1], r = p[2];
                break;
            case D3DFMT_A8B8G8R8:
                a = p[3];
                [[fallthrough]];
            case D3DFMT_X8B8G8R8:
                r = p[0], g = p[1], b = p[2];
                break;
            case D3DFMT_R5G6B5:
                r = Expand(v >> 11, 5), g = Expand((v >> 5) & 63, 6), b = Expand(v & 31, 5);
                break;
            case D3DFMT_A1R5G5B5:
                a = (v & 0x8000) ? 255 : 0;
                [[fallthrough]];
            case D3DFMT_X1R5G5B5:
                r = Expand((v >> 10) & 31, 5), g = Expand((v >> 5) & 31, 5), b = Expand(v & 31, 5);
                break;
            case D3DFMT_A4R4G4B4:
                a = Expand(v >> 12, 4);
                [[fallthrough]];
            case D3DFMT_X4R4G4B4:
                r = Expand((v >> 8) & 15, 4), g = Expand((v >> 4) & 15, 4), b = Expand(v & 15, 4);
                break;
            case D3DFMT_L8:
            // No palette reaches this function, so a P8 index is shown as a grey value.
            case D3DFMT_P8:
                r = g = b = p[0];
                break;
            case D3DFMT_A8L8:
                r = g = b = p[0], a = p[1];
                break;
            case D3DFMT_A8:
                r = g = b = 0, a = p[0];
                break;
            case D3DFMT_V8U8:
                // Maps -128 to 0, 0 to 128 and 127 to 255. Blue has no stored value in this format
                // and is set to 255.
                r = int8_t(p[0]) + 128, g = int8_t(p[1]) + 128, b = 255;
                break;
            case D3DFMT_L6V5U5: {
                int u = int(v & 31), vv = int((v >> 5) & 31);
                // Flipping the top bit turns a signed 5-bit value into an offset one: -16 becomes
                // 0, 0 becomes 16 and 15 becomes 31. Zero thus shows as 132, and Reduce takes both
                // 128 and 132 back to 16, so a neutral bump survives the way back.
                r = Expand(uint32_t((u ^ 16)), 5), g = Expand(uint32_t(vv ^ 16), 5), b = Expand(v >> 10, 6);
                break;
            }
            case D3DFMT_X8L8V8U8:
                r = int8_t(p[0]) + 128, g = int8_t(p[1]) + 128, b = p[2];
                break;
            case D3DFMT_Q8W8V8U8:
                r = int8_t(p[0]) + 128, g = int8_t(p[1]) + 128, b = int8_t(p[2]) + 128, a = int8_t(p[3]) + 128;
                break;
            default:
                return false;
            }
            o[0] = uint8_t(r), o[1] = uint8_t(g), o[2] = uint8_t(b), o[3] = uint8_t(a);
        }
    return true;
}

// Replaces what out held, so callers can reuse one vector for many levels. Fails for a format
// without a case below.
bool ConvertLevelFromRGBA(D3DFORMAT format, uint32_t w, uint32_t h, const uint8_t* rgba, std::vector<uint8_t>* out) {
    if (DxtBlockBytes(format)) {
        // The encoder gets a bare pointer, so the buffer must have its full size before the call.
        out->assign(DxtLevelBytes(format, w, h), 0);
        return EncodeDxtLevel(format, w, h, rgba, out->data());
    }
    uint32_t bpp = FormatBytesPerPixel(format);
    if (bpp == 0)
        return false;
    out->assign(size_t(w) * h * bpp, 0);
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        const uint8_t* s = rgba + i * 4;
        uint8_t* p = out->data() + i * bpp;
        int r = s[0], g = s[1], b = s[2], a = s[3];
        uint32_t v = 0;
        // Two kinds of case: those that write their bytes themselves go on to the next pixel with
        // continue, and those that build a 16-bit v break out to the shared store below the
        // switch.
        switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
            p[0] = uint8_t(b), p[1] = uint8_t(g), p[2] = uint8_t(r),
            p[3] = uint8_t(format == D3DFMT_X8R8G8B8 ? 255 : a);
            continue;
        case D3DFMT_A8B8G8R8:
        case D3DFMT_X8B8G8R8:
            p[0] = uint8_t(r), p[1] = uint8_t(g), p[2] = uint8_t(b),
            p[3] = uint8_t(format == D3DFMT_X8B8G8R8 ? 255 : a);
            continue;
        case D3DFMT_R5G6B5:
            v = uint32_t(Reduce(r, 5) << 11 | Reduce(g, 6) << 5 | Reduce(b, 5));
            break;
        case D3DFMT_A1R5G5B5:
        case D3DFMT_X1R5G5B5:
            // One bit of alpha is split at 128: 127 gives 0 and 128 gives 1. The X variant sets
            // the unused bit, so it reads as opaque if taken for alpha.
            v = uint32_t((a >= 128 || format == D3DFMT_X1R5G5B5) << 15 | Reduce(r, 5) << 10 | Reduce(g, 5) << 5 |
                         Reduce(b, 5));
            break;
        case D3DFMT_A4R4G4B4:
        case D3DFMT_X4R4G4B4:
            v = uint32_t((format == D3DFMT_X4R4G4B4 ? 15 : Reduce(a, 4)) << 12 | Reduce(r, 4) << 8 | Reduce(g, 4) << 4 |
                         Reduce(b, 4));
            break;
        case D3DFMT_L8:
        case D3DFMT_P8:
            // A plain average without luminance weights: pure red (255, 0, 0) gives 85.
            p[0] = uint8_t((r + g + b) / 3);
            continue;
        case D3DFMT_A8L8:
            p[0] = uint8_t((r + g + b) / 3), p[1] = uint8_t(a);
            continue;
        case D3DFMT_A8:
            p[0] = uint8_t(a);
            continue;
        case D3DFMT_V8U8:
            // Undoes the + 128 of the read side; the cast wraps negative results into two's
            // complement, so 0 becomes -128, stored as 0x80.
            p[0] = uint8_t(r - 128), p[1] = uint8_t(g - 128);
            continue;
        case D3DFMT_L6V5U5:
            v = uint32_t((Reduce(r, 5) ^ 16) | (Reduce(g, 5) ^ 16) << 5 | Reduce(b, 6) << 10);
            break;
        case D3DFMT_X8L8V8U8:
            p[0] = uint8_t(r - 128), p[1] = uint8_t(g - 128), p[2] = uint8_t(b), p[3] = 255;
            continue;
        case D3DFMT_Q8W8V8U8:
            p[0] = uint8_t(r - 128), p[1] = uint8_t(g - 128), p[2] = uint8_t(b - 128), p[3] = uint8_t(a - 128);
            continue;
        default:
            return false;
        }
        // Low byte first, the order Get16 reads.
        p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
    }
    return true;
}

// Goes through ReadSource, so a PNG or a decoder picture is decoded in full just to answer, and
// damaged pixels make the query fail as well.
HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, uint32_t size, D3DXIMAGE_INFO* info) {
    SourceImage s;
    HRESULT hr = ReadSource(data, size, &s);
    if (FAILED(hr))
        return hr;
    FillInfo(s, info);
    return D3D_OK;
}

HRESULT D3DXCheckTextureRequirements(IDirect3DDevice9* device, uint32_t* width, uint32_t* height, uint32_t* levels,
                                     uint32_t, D3DFORMAT* format, D3DPOOL) {
    if (!device)
        return D3DERR_INVALIDCALL;
    D3DCAPS9 caps;
    device->GetDeviceCaps(&caps);
    uint32_t maxW = caps.MaxTextureWidth ? caps.MaxTextureWidth : kMaxSide;
    uint32_t maxH = caps.MaxTextureHeight ? caps.MaxTextureHeight : kMaxSide;
    // A side that is missing, 0 or D3DX_DEFAULT becomes 256, and a larger one is cut to the device
    // limit: 3000 with a limit of 2048 gives 2048. Nothing is rounded to a power of two.
    uint32_t w = width && *width && *width != D3DX_DEFAULT ? std::min(*width, maxW) : 256;
    uint32_t h = height && *height && *height != D3DX_DEFAULT ? std::min(*height, maxH) : 256;
    if (width)
        *width = w;
    if (height)
        *height = h;
    if (levels) {
        // Uses the adjusted size, so it must follow the clamping above. For 256 x 64, a request
        // for 20 levels becomes 9.
        uint32_t full = uint32_t(FullLevelCount(w, h));
        *levels = *levels == 0 || *levels == D3DX_DEFAULT ? full : std::min(*levels, full);
    }
    if (format) {
        D3DFORMAT f = *format == D3DFMT_UNKNOWN || uint32_t(*format) == D3DX_DEFAULT ? D3DFMT_A8R8G8B8 : *format;
        f = DeviceFormatOf(f);
        // A format with neither a pixel size nor blocks cannot be filled by the converters, so
        // A8R8G8B8 takes its place.
        if (FormatBytesPerPixel(f) == 0 && !IsCompressedFormat(f))
            f = D3DFMT_A8R8G8B8;
        *format = f;
    }
    return D3D_OK;
}

// The size comes from the file, less any skipped levels. Levels the file holds in the device
// format are copied as stored, the others go through RGBA, and levels past the file's last are
// halved from the one above. The caller receives a texture only once every level is written.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, uint32_t size, uint32_t,
                                            uint32_t, uint32_t levels, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                            uint32_t, uint32_t mipFilter, uint32_t, D3DXIMAGE_INFO* info, void*,
                                            IDirect3DTexture9** texture) {
    if (!device || !texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    SourceImage s;
    HRESULT hr = ReadSource(data, size, &s);
    if (FAILED(hr))
        return hr;
    FillInfo(s, info);
    if (s.dds && s.info.kind != DDS_KIND_2D) {
        DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : DDS file is a cube map or volume, not a 2D texture\n");
        return D3DERR_INVALIDCALL;
    }
    // Reads back what D3DX_SKIP_DDS_MIP_LEVELS packed. The clamp leaves at least one level: with 5
    // levels in the file, a skip of 7 becomes 4. For 256 x 128 with 5 levels, a skip of 2 starts
    // at 64 x 32 with 3 levels left.
    uint32_t skip = s.dds ? std::min((mipFilter >> 26) & 0x1F, s.info.mipCount - 1) : 0;
    uint32_t w = std::max(1u, s.width >> skip), h = std::max(1u, s.height >> skip);
    uint32_t fileLevels = s.dds ? s.info.mipCount - skip : 1;
    D3DFORMAT fileFormat = s.dds ? s.info.format : D3DFMT_A8R8G8B8;
    D3DFORMAT devFormat = format == D3DFMT_UNKNOWN || uint32_t(format) == D3DX_DEFAULT
                              ? (s.dds ? DeviceFormatOf(fileFormat) : (s.alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8))
                              : DeviceFormatOf(format);
    uint32_t full = uint32_t(FullLevelCount(w, h));
    // May be larger than fileLevels; the loop below then makes the rest.
    uint32_t count = levels == 0 || levels == D3DX_DEFAULT ? full : std::min(levels, full);
    IDirect3DTexture9* tex = nullptr;
    hr = device->CreateTexture(w, h, count, usage, devFormat, pool, &tex);
    if (FAILED(hr)) {
        DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : texture %ux%u (%u levels) not created: 0x%08X\n", w, h, count,
                      unsigned(hr));
        return hr;
    }
    std::vector<uint8_t> rgba = s.rgba; // the level last made as RGBA
    // Size of the level held in rgba. rw == 0 marks that rgba does not hold the level above the
    // current one, which happens after a direct copy.
    uint32_t rw = s.width, rh = s.height;
    std::vector<uint8_t> packed;
    for (uint32_t l = 0; l < count && SUCCEEDED(hr); ++l) {
        uint32_t lw = std::max(1u, w >> l), lh = std::max(1u, h >> l);
        // A DDS has at least one level left, so level 0 comes through here. Level 0 of a decoded
        // picture takes neither branch and is packed from rgba as it is.
        if (s.dds && l < fileLevels) {
            const uint8_t* src = s.file + DdsLevelOffset(s.info, 0, l + skip);
            size_t bytes = DdsLevelBytes(fileFormat, lw, lh, 1);
            if (fileFormat == devFormat) {
                hr = WriteLevel(tex, l, devFormat, lw, lh, src);
                rw = 0; // no RGBA copy of this level yet
                continue;
            }
            rgba.assign(size_t(lw) * lh * 4, 0);
            if (!ConvertLevelToRGBA(fileFormat, lw, lh, src, bytes, 0, rgba.data()))
                hr = D3DERR_INVALIDCALL;
            rw = lw, rh = lh;
        } else if (l > 0) {
            // Needed once, at the first level the file lacks. With 3 stored levels copied directly
            // and 5 wanted, level 2 is decoded at l = 3 and halved; at l = 4 rgba already holds
            // level 3.
            if (rw == 0) { // the level above went up as stored: decode it for the filter
                uint32_t pw = std::max(1u, w >> (l - 1)), ph = std::max(1u, h >> (l - 1));
                rgba.assign(size_t(pw) * ph * 4, 0);
                const uint8_t* src = s.file + DdsLevelOffset(s.info, 0, l - 1 + skip);
                if (!ConvertLevelToRGBA(fileFormat, pw, ph, src, DdsLevelBytes(fileFormat, pw, ph, 1), 0, rgba.data()))
                    hr = D3DERR_INVALIDCALL;
                rw = pw, rh = ph;
            }
            // The old size is passed by value and the source vector is replaced after the call
            // returns, so rgba, rw and rh can be input and output at once. Repeated halving gives
            // the same sizes as w >> l, so the result matches lw and lh.
            rgba = HalveRGBA(rgba, rw, rh, &rw, &rh);
        }
        // Catches a failed decode from either branch before its pixels are packed. The filter may
        // have run on them by then, which stays in bounds because the buffer has its full size.
        if (FAILED(hr))
            break;
        if (!ConvertLevelFromRGBA(devFormat, lw, lh, rgba.data(), &packed)) {
            hr = D3DERR_INVALIDCALL;
            break;
        }
        hr = WriteLevel(tex, l, devFormat, lw, lh, packed.data());
    }
    // A partly filled texture is released here, and the caller's pointer stays null.
    if (FAILED(hr)) {
        DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : texture levels not filled: 0x%08X\n", unsigned(hr));
        tex->Release();
        return hr;
    }
    *texture = tex;
    return D3D_OK;
}

namespace {

// The device format of a cube or volume made from a DDS file of that format.
D3DFORMAT LayeredFormat(D3DFORMAT requested, D3DFORMAT fileFormat, bool volume) {
    // A DXT1 volume ends up as A8R8G8B8, which differs from the file's format, so PackLevel
    // decodes it slice by slice; a DXT1 cube map keeps its blocks.
    D3DFORMAT f = requested == D3DFMT_UNKNOWN || uint32_t(requested) == D3DX_DEFAULT ? DeviceFormatOf(fileFormat)
                                                                                      : DeviceFormatOf(requested);
    // Volumes keep no blocks on the device.
    if (volume && IsCompressedFormat(f))
        f = D3DFMT_A8R8G8B8;
    return f;
}

// One level of one face (or one slice) in the device's format: the file's
// bytes as they stand, or converted through RGBA.
bool PackLevel(D3DFORMAT fileFormat, D3DFORMAT devFormat, uint32_t w, uint32_t h, const uint8_t* src,
               std::vector<uint8_t>* out) {
    size_t bytes = DdsLevelBytes(fileFormat, w, h, 1);
    if (fileFormat == devFormat) {
        // Copies even when nothing needs converting, so that both callers go on to CopyRows from
        // the same vector.
        out->assign(src, src + bytes);
        return true;
    }
    std::vector<uint8_t> rgba(size_t(w) * h * 4, 0);
    return ConvertLevelToRGBA(fileFormat, w, h, src, bytes, 0, rgba.data()) &&
           ConvertLevelFromRGBA(devFormat, w, h, rgba.data(), out);
}

// The same row walk as WriteLevel, but into memory the caller has already locked, so it serves
// cube faces and volume slices alike.
void CopyRows(uint8_t* dest, int pitch, D3DFORMAT format, uint32_t w, uint32_t h, const uint8_t* src) {
    uint32_t rowBytes = FormatRowPitch(format, w);
    uint32_t rows = IsCompressedFormat(format) ? (h + 3) / 4 : h;
    for (uint32_t r = 0; r < rows; ++r)
        memcpy(dest + size_t(r) * size_t(pitch), src + size_t(r) * rowBytes, rowBytes);
}

// The file's levels, at most the ones asked for (0 or D3DX_DEFAULT: all).
uint32_t LayeredLevels(uint32_t requested, uint32_t fileLevels) {
    // No levels are generated for cubes and volumes: a request for 9 from a file with 4 gives 4.
    return requested == 0 || requested == D3DX_DEFAULT ? fileLevels : std::min(requested, fileLevels);
}

// Shared start of the cube and volume functions. On success s holds a DDS of the wanted kind, so
// they can use s->info without asking again; PNG and decoder pictures are refused here too.
HRESULT ReadLayered(const void* data, uint32_t size, DdsKind kind, D3DXIMAGE_INFO* info, SourceImage* s) {
    HRESULT hr = ReadSource(data, size, s);
    if (FAILED(hr))
        return hr;
    FillInfo(*s, info);
    if (!s->dds || s->info.kind != kind) {
        DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : image file is not a DDS %s\n",
                      kind == DDS_KIND_CUBE ? "cube map" : "volume texture");
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

} // namespace

HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, uint32_t size, uint32_t,
                                                uint32_t levels, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                                uint32_t, uint32_t, uint32_t, D3DXIMAGE_INFO* info, void*,
                                                IDirect3DCubeTexture9** texture) {
    if (texture)
        *texture = nullptr;
    if (!device || !texture)
        return D3DERR_INVALIDCALL;
    SourceImage s;
    HRESULT hr = ReadLayered(data, size, DDS_KIND_CUBE, info, &s);
    if (FAILED(hr))
        return hr;
    const D3DFORMAT fileFormat = s.info.format;
    const D3DFORMAT devFormat = LayeredFormat(format, fileFormat, false);
    // The edge is the file's width, and every face and level below is sized from it as a square.
    const uint32_t edge = s.info.width, count = LayeredLevels(levels, s.info.mipCount);
    IDirect3DCubeTexture9* tex = nullptr;
    hr = device->CreateCubeTexture(edge, count, usage, devFormat, pool, &tex);
    if (FAILED(hr)) {
        DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : cube texture %u (%u levels) not created: 0x%08X\n", edge, count,
                      unsigned(hr));
        return hr;
    }
    std::vector<uint8_t> packed;
    // f serves both as the face number in the file and as D3DCUBEMAP_FACES, which runs +X, -X, +Y,
    // -Y, +Z, -Z from 0. A break leaves only the inner loop; the failed hr then ends this one.
    for (uint32_t f = 0; f < 6 && SUCCEEDED(hr); ++f)
        for (uint32_t l = 0; l < count && SUCCEEDED(hr); ++l) {
            uint32_t e = std::max(1u, edge >> l);
            // Packed before the face is locked, so a failed conversion leaves no lock to undo.
            if (!PackLevel(fileFormat, devFormat, e, e, s.file + DdsLevelOffset(s.info, f, l), &packed)) {
                hr = D3DERR_INVALIDCALL;
                break;
            }
            D3DLOCKED_RECT locked;
            hr = tex->LockRect(D3DCUBEMAP_FACES(f), l, &locked, nullptr, 0);
            if (FAILED(hr))
                break;
            CopyRows(static_cast<uint8_t*>(locked.pBits), locked.Pitch, devFormat, e, e, packed.data());
            hr = tex->UnlockRect(D3DCUBEMAP_FACES(f), l);
        }
    if (FAILED(hr)) {
        DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : cube texture faces not filled: 0x%08X\n", unsigned(hr));
        tex->Release();
        return hr;
    }
    *texture = tex;
    return D3D_OK;
}

HRESULT D3DXCreateVolumeTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, uint32_t size, uint32_t,
                                                  uint32_t, uint32_t, uint32_t levels, uint32_t usage,
                                                  D3DFORMAT format, D3DPOOL pool, uint32_t, uint32_t, uint32_t,
                                                  D3DXIMAGE_INFO* info, void*, IDirect3DVolumeTexture9** texture) {
    if (texture)
        *texture = nullptr;
    if (!device || !texture)
        return D3DERR_INVALIDCALL;
    SourceImage s;
    HRESULT hr = ReadLayered(data, size, DDS_KIND_VOLUME, info, &s);
    if (FAILED(hr))
        return hr;
    const D3DFORMAT fileFormat = s.info.format;
    const D3DFORMAT devFormat = LayeredFormat(format, fileFormat, true);
    const uint32_t count = LayeredLevels(levels, s.info.mipCount);
    IDirect3DVolumeTexture9* tex = nullptr;
    hr = device->CreateVolumeTexture(s.info.width, s.info.height, s.info.depth, count, usage, devFormat, pool, &tex);
    if (FAILED(hr)) {
        DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : volume texture %ux%ux%u (%u levels) not created: 0x%08X\n",
                      s.info.width, s.info.height, s.info.depth, count, unsigned(hr));
        return hr;
    }
    std::vector<uint8_t> packed;
    for (uint32_t l = 0; l < count && SUCCEEDED(hr); ++l) {
        uint32_t w = std::max(1u, s.info.width >> l), h = std::max(1u, s.info.height >> l);
        // Depth halves along with the other sides: 8 x 8 x 4 is followed by 4 x 4 x 2, 2 x 2 x 1
        // and 1 x 1 x 1.
        uint32_t d = std::max(1u, s.info.depth >> l);
        const uint8_t* level = s.file + DdsLevelOffset(s.info, 0, l);
        // The slices of a level lie back to back in the file, so slice z starts at z * sliceBytes.
        // The size is that of a single slice, because blocks are padded within each slice.
        const size_t sliceBytes = DdsLevelBytes(fileFormat, w, h, 1);
        D3DLOCKED_BOX locked;
        // One lock covers all slices of the level. A failure inside the slice loop therefore
        // breaks to the unlock below instead of returning.
        hr = tex->LockBox(l, &locked, nullptr, 0);
        if (FAILED(hr))
            break;
        for (uint32_t z = 0; z < d; ++z) {
            if (!PackLevel(fileFormat, devFormat, w, h, level + z * sliceBytes, &packed)) {
                hr = D3DERR_INVALIDCALL;
                break;
            }
            CopyRows(static_cast<uint8_t*>(locked.pBits) + size_t(z) * size_t(locked.SlicePitch), locked.RowPitch,
                     devFormat, w, h, packed.data());
        }
        // Kept apart from hr so that a successful unlock does not hide a failed conversion.
        HRESULT unlocked = tex->UnlockBox(l);
        if (SUCCEEDED(hr))
            hr = unlocked;
    }
    if (FAILED(hr)) {
        DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : volume texture slices not filled: 0x%08X\n", unsigned(hr));
        tex->Release();
        return hr;
    }
    *texture = tex;
    return D3D_OK;
}

// Works through an RGBA copy in memory: read and unlock the source, scale if the sizes differ,
// pack, then lock and write the destination. The two surfaces are not locked at the same time.
HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* dest, const void*, const D3DRECT*, IDirect3DSurface9* source,
                                   const void*, const D3DRECT*, uint32_t, uint32_t) {
    if (!dest || !source)
        return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC sd, dd;
    source->GetDesc(&sd);
    dest->GetDesc(&dd);
    if (sd.Width == 0 || sd.Height == 0 || dd.Width == 0 || dd.Height == 0)
        return D3DERR_INVALIDCALL;
    D3DLOCKED_RECT locked;
    HRESULT hr = source->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    if (FAILED(hr))
        return hr;
    std::vector<uint8_t> rgba(size_t(sd.Width) * sd.Height * 4);
    // The locked pitch covers a row of blocks for compressed formats and a row of pixels
    // otherwise, so the row count has to match.
    size_t srcBytes =
        IsCompressedFormat(sd.Format) ? size_t(locked.Pitch) * ((sd.Height + 3) / 4) : size_t(locked.Pitch) * sd.Height;
    bool ok = ConvertLevelToRGBA(sd.Format, sd.Width, sd.Height, static_cast<const uint8_t*>(locked.pBits), srcBytes,
                                 uint32_t(locked.Pitch), rgba.data());
    // Unlocked before the result is tested, so the failure path does not leave the source locked.
    source->UnlockRect();
    if (!ok)
        return D3DERR_INVALIDCALL;
    if (sd.Width != dd.Width || sd.Height != dd.Height) {
        std::vector<uint8_t> scaled(size_t(dd.Width) * dd.Height * 4);
        // Each target texel takes the source texel at the scaled-down index: from width 4 to 2, x
        // = 1 reads column 2; from 2 to 4, x = 3 reads column 1. The division rounds down, so the
        // index stays below the source side.
        for (uint32_t y = 0; y < dd.Height; ++y)
            for (uint32_t x = 0; x < dd.Width; ++x)
                memcpy(&scaled[(size_t(y) * dd.Width + x) * 4],
                       &rgba[(size_t(y * sd.Height / dd.Height) * sd.Width + x * sd.Width / dd.Width) * 4], 4);
        rgba.swap(scaled);
    }
    std::vector<uint8_t> packed;
    // Packing before the destination is locked means an unsupported format leaves its content
    // untouched.
    if (!ConvertLevelFromRGBA(dd.Format, dd.Width, dd.Height, rgba.data(), &packed))
        return D3DERR_INVALIDCALL;
    hr = dest->LockRect(&locked, nullptr, 0);
    if (FAILED(hr))
        return hr;
    uint32_t rowBytes = FormatRowPitch(dd.Format, dd.Width);
    uint32_t rows = IsCompressedFormat(dd.Format) ? (dd.Height + 3) / 4 : dd.Height;
    for (uint32_t r = 0; r < rows; ++r)
        memcpy(static_cast<uint8_t*>(locked.pBits) + size_t(r) * locked.Pitch, packed.data() + size_t(r) * rowBytes,
               rowBytes);
    return dest->UnlockRect();
}

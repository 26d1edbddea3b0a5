// DDS header reading and the cache files' writer.
#include "platform/d3d9/DdsFile.h"

#include "platform/d3d9/DxtCodec.h"

#include <cstring>

namespace {

enum : uint32_t {
    PF_ALPHAPIXELS = 0x1,
    PF_ALPHA = 0x2,
    PF_FOURCC = 0x4,
    PF_PALETTE8 = 0x20,
    PF_RGB = 0x40,
    PF_LUMINANCE = 0x20000,
    PF_BUMPDUDV = 0x80000,
    CAPS2_CUBEMAP = 0x200,
    CAPS2_ALLFACES = 0xFC00,
    CAPS2_VOLUME = 0x200000,
};

uint32_t Word(const uint8_t* p, size_t offset) {
    return uint32_t(p[offset]) | uint32_t(p[offset + 1]) << 8 | uint32_t(p[offset + 2]) << 16 |
           uint32_t(p[offset + 3]) << 24;
}

void Put(std::vector<uint8_t>* out, size_t offset, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        (*out)[offset + i] = uint8_t(v >> (8 * i));
}

int BitLength(uint32_t v) {
    int n = 0;
    while (v) {
        ++n;
        v >>= 1;
    }
    return n;
}

D3DFORMAT MaskFormat(uint32_t flags, uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    if (flags & PF_BUMPDUDV) {
        if (bits == 16 && r == 0xFF && g == 0xFF00)
            return D3DFMT_V8U8;
        if (bits == 32 && r == 0xFF && g == 0xFF00 && b == 0xFF0000)
            return a ? D3DFMT_Q8W8V8U8 : D3DFMT_X8L8V8U8;
        return D3DFMT_UNKNOWN;
    }
    if (flags & PF_LUMINANCE) {
        if (bits == 8 && r == 0xFF)
            return D3DFMT_L8;
        if (bits == 16 && r == 0xFF && a == 0xFF00)
            return D3DFMT_A8L8;
        return D3DFMT_UNKNOWN;
    }
    if ((flags & PF_ALPHA) && bits == 8 && a == 0xFF)
        return D3DFMT_A8;
    if (!(flags & PF_RGB))
        return D3DFMT_UNKNOWN;
    bool alpha = (flags & PF_ALPHAPIXELS) && a;
    if (bits == 32 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF)
        return alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    if (bits == 32 && r == 0xFF && g == 0xFF00 && b == 0xFF0000)
        return alpha ? D3DFMT_A8B8G8R8 : D3DFMT_X8B8G8R8;
    if (bits == 24 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF)
        return D3DFMT_R8G8B8;
    if (bits == 16 && r == 0xF800 && g == 0x7E0 && b == 0x1F)
        return D3DFMT_R5G6B5;
    if (bits == 16 && r == 0x7C00 && g == 0x3E0 && b == 0x1F)
        return alpha ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5;
    if (bits == 16 && r == 0xF00 && g == 0xF0 && b == 0xF)
        return alpha ? D3DFMT_A4R4G4B4 : D3DFMT_X4R4G4B4;
    return D3DFMT_UNKNOWN;
}

} // namespace

size_t DdsLevelBytes(D3DFORMAT format, uint32_t width, uint32_t height, uint32_t depth) {
    if (DxtBlockBytes(format))
        return DxtLevelBytes(format, width, height) * depth;
    uint32_t bpp = format == D3DFMT_R8G8B8 ? 3 : FormatBytesPerPixel(format);
    return size_t(width) * height * bpp * depth;
}

static size_t FaceBytes(const DdsInfo& info) {
    size_t total = 0;
    for (uint32_t l = 0; l < info.mipCount; ++l) {
        uint32_t w = info.width >> l, h = info.height >> l, d = info.depth >> l;
        total += DdsLevelBytes(info.format, w ? w : 1, h ? h : 1, d ? d : 1);
    }
    return total;
}

size_t DdsLevelOffset(const DdsInfo& info, uint32_t face, uint32_t level) {
    size_t offset = info.dataOffset + FaceBytes(info) * face;
    for (uint32_t l = 0; l < level; ++l) {
        uint32_t w = info.width >> l, h = info.height >> l, d = info.depth >> l;
        offset += DdsLevelBytes(info.format, w ? w : 1, h ? h : 1, d ? d : 1);
    }
    return offset;
}

bool ParseDds(const void* data, size_t size, DdsInfo* info, const char** error) {
    const char* dummy = nullptr;
    if (!error)
        error = &dummy;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (!p || size < DDS_HEADER_BYTES || memcmp(p, "DDS ", 4) != 0) {
        *error = "not a DDS file";
        return false;
    }
    if (Word(p, 4) != 124 || Word(p, 76) != 32) {
        *error = "bad header size";
        return false;
    }
    DdsInfo d;
    d.height = Word(p, 12);
    d.width = Word(p, 16);
    uint32_t flags = Word(p, 8), caps2 = Word(p, 112);
    d.depth = (caps2 & CAPS2_VOLUME) && (flags & 0x800000) ? Word(p, 24) : 1;
    d.mipCount = Word(p, 28) ? Word(p, 28) : 1;
    if (d.width == 0 || d.height == 0 || d.width > DDS_MAX_SIDE || d.height > DDS_MAX_SIDE) {
        *error = "bad size";
        return false;
    }
    if (d.depth == 0 || d.depth > DDS_MAX_DEPTH) {
        *error = "bad depth";
        return false;
    }
    uint32_t largest = d.width > d.height ? d.width : d.height;
    if (d.depth > largest)
        largest = d.depth;
    if (d.mipCount > DDS_MAX_LEVELS || int(d.mipCount) > BitLength(largest)) {
        *error = "bad mip count";
        return false;
    }
    uint32_t pf = Word(p, 80);
    if (pf & PF_FOURCC) {
        uint32_t cc = Word(p, 84);
        if (cc == D3DFMT_DXT1 || cc == D3DFMT_DXT2 || cc == D3DFMT_DXT3 || cc == D3DFMT_DXT4 || cc == D3DFMT_DXT5)
            d.format = D3DFORMAT(cc);
        d.hasAlpha = cc != D3DFMT_DXT1;
    } else if (!(pf & PF_PALETTE8)) {
        d.format = MaskFormat(pf, Word(p, 88), Word(p, 92), Word(p, 96), Word(p, 100), Word(p, 104));
        d.hasAlpha = (pf & (PF_ALPHAPIXELS | PF_ALPHA)) && Word(p, 104);
    }
    if (d.format == D3DFMT_UNKNOWN) {
        *error = "pixel format not read here";
        return false;
    }
    if (caps2 & CAPS2_CUBEMAP) {
        if ((caps2 & CAPS2_ALLFACES) != CAPS2_ALLFACES || d.width != d.height || d.depth != 1) {
            *error = "cube map without its six square faces";
            return false;
        }
        d.kind = DDS_KIND_CUBE;
        d.faces = 6;
    } else if (d.depth > 1) {
        d.kind = DDS_KIND_VOLUME;
    }
    d.dataOffset = DDS_HEADER_BYTES;
    size_t need = FaceBytes(d);
    if (need > size - d.dataOffset || need * d.faces > size - d.dataOffset) {
        *error = "file shorter than its levels";
        return false;
    }
    *info = d;
    return true;
}

bool WriteDds(std::vector<uint8_t>* out, D3DFORMAT format, uint32_t width, uint32_t height,
              const std::vector<std::vector<uint8_t>>& levels) {
    bool dxt = DxtBlockBytes(format) != 0;
    if (!out || levels.empty() || (!dxt && format != D3DFMT_A8R8G8B8))
        return false;
    out->assign(DDS_HEADER_BYTES, 0);
    memcpy(out->data(), "DDS ", 4);
    Put(out, 4, 124);
    uint32_t flags = 0x1 | 0x2 | 0x4 | 0x1000 | (dxt ? 0x80000 : 0x8) | (levels.size() > 1 ? 0x20000 : 0);
    Put(out, 8, flags);
    Put(out, 12, height);
    Put(out, 16, width);
    Put(out, 20, dxt ? uint32_t(DxtLevelBytes(format, width, height)) : width * 4);
    Put(out, 28, uint32_t(levels.size()));
    Put(out, 76, 32);
    if (dxt) {
        Put(out, 80, PF_FOURCC);
        Put(out, 84, format);
    } else {
        Put(out, 80, PF_RGB | PF_ALPHAPIXELS);
        Put(out, 88, 32);
        Put(out, 92, 0xFF0000);
        Put(out, 96, 0xFF00);
        Put(out, 100, 0xFF);
        Put(out, 104, 0xFF000000u);
    }
    Put(out, 108, 0x1000 | (levels.size() > 1 ? 0x400008 : 0));
    for (size_t l = 0; l < levels.size(); ++l) {
        uint32_t w = width >> l, h = height >> l;
        if (levels[l].size() != DdsLevelBytes(format, w ? w : 1, h ? h : 1, 1))
            return false;
        out->insert(out->end(), levels[l].begin(), levels[l].end());
    }
    return true;
}

bool WriteDdsCube(std::vector<uint8_t>* out, D3DFORMAT format, uint32_t edge,
                  const std::vector<std::vector<std::vector<uint8_t>>>& faces) {
    if (faces.size() != 6 || !WriteDds(out, format, edge, edge, faces[0]))
        return false;
    Put(out, 108, Word(out->data(), 108) | 0x8);
    Put(out, 112, CAPS2_CUBEMAP | CAPS2_ALLFACES);
    for (size_t f = 1; f < 6; ++f) {
        if (faces[f].size() != faces[0].size())
            return false;
        for (size_t l = 0; l < faces[f].size(); ++l) {
            if (faces[f][l].size() != faces[0][l].size())
                return false;
            out->insert(out->end(), faces[f][l].begin(), faces[f][l].end());
        }
    }
    return true;
}

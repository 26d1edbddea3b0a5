// The DDS file: "DDS ", a 124-byte header, then the levels of each face.
//
// The reader checks every header field against the bytes present and against
// sane limits (sides up to 16384, depth up to 2048, at most 15 levels and no
// more than the larger side allows, six faces for a cube map) before anyone
// touches the data, so a damaged file gives a failure and never a read past
// its end. Pixel formats are taken from the FourCC (DXT1 to DXT5) or from the
// bit masks of the uncompressed kinds the engine meets. The writer makes the
// 2D files of the texture cache: DXT blocks or A8R8G8B8, full mip chains.
#pragma once

#include "platform/d3d9/D3D9.h"

#include <cstddef>
#include <cstdint>
#include <vector>

enum DdsKind { DDS_KIND_2D = 1, DDS_KIND_CUBE = 2, DDS_KIND_VOLUME = 3 };

struct DdsInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1;
    uint32_t mipCount = 1;
    uint32_t faces = 1;
    DdsKind kind = DDS_KIND_2D;
    // The format the data is stored in; R8G8B8 and A8B8G8R8 stay as stored
    // and are converted when they go to a device.
    D3DFORMAT format = D3DFMT_UNKNOWN;
    bool hasAlpha = false;
    size_t dataOffset = 0;
};

enum { DDS_HEADER_BYTES = 128, DDS_MAX_SIDE = 16384, DDS_MAX_DEPTH = 2048, DDS_MAX_LEVELS = 15 };

// Parses and checks the header; false (with *error set to a short reason)
// when the file is damaged or of a kind not read here.
bool ParseDds(const void* data, size_t size, DdsInfo* info, const char** error);
// Bytes of one level of one face (one slice times depth for volumes).
size_t DdsLevelBytes(D3DFORMAT format, uint32_t width, uint32_t height, uint32_t depth);
// Offset of a level of a face from the start of the file.
size_t DdsLevelOffset(const DdsInfo& info, uint32_t face, uint32_t level);

// Writes a 2D DDS of the levels given (each level's bytes in that format,
// halving sizes); format DXT1, DXT3, DXT5 or A8R8G8B8.
bool WriteDds(std::vector<uint8_t>* out, D3DFORMAT format, uint32_t width, uint32_t height,
              const std::vector<std::vector<uint8_t>>& levels);
// A cube map: faces[face][level], the six faces in the device's order.
bool WriteDdsCube(std::vector<uint8_t>* out, D3DFORMAT format, uint32_t edge,
                  const std::vector<std::vector<std::vector<uint8_t>>>& faces);

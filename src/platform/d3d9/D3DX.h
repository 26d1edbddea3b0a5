// The texture half of the D3DX helper library, as our own calls.
//
// Image files arrive whole in memory. DDS files are read by our parser and
// keep their blocks compressed when the device takes the stored format; the
// ".ddc", ".ddx", ".ddy" and ".ddv" files of the engine are DDS content.
// PNG files are decoded with libpng. Other pictures (BMP, TGA, the engine's
// ".tex") are decoded by a decoder the program installs, since their reader
// lives above this layer. Levels a file lacks are made by a box filter.
// Cube maps and volume textures come from DDS files only, with the levels the
// file holds. Every failure leaves a log line.
#pragma once

#include "platform/d3d9/D3D9.h"

#include <cstddef>
#include <cstdint>
#include <vector>

enum D3DXIMAGE_FILEFORMAT : uint32_t { D3DXIFF_BMP = 0, D3DXIFF_TGA = 2, D3DXIFF_PNG = 3, D3DXIFF_DDS = 4 };

struct D3DXIMAGE_INFO {
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t Depth = 0;
    uint32_t MipLevels = 0;
    D3DFORMAT Format = D3DFMT_UNKNOWN;
    D3DRESOURCETYPE ResourceType = D3DRTYPE_TEXTURE;
    D3DXIMAGE_FILEFORMAT ImageFileFormat = D3DXIFF_BMP;
};

constexpr uint32_t D3DX_DEFAULT = 0xFFFFFFFFu;
constexpr uint32_t D3DX_FILTER_NONE = 1;
constexpr uint32_t D3DX_FILTER_POINT = 2;
constexpr uint32_t D3DX_FILTER_LINEAR = 3;
constexpr uint32_t D3DX_FILTER_TRIANGLE = 4;
constexpr uint32_t D3DX_FILTER_BOX = 5;
// Top levels of a DDS file to leave out, carried in the mip filter word.
constexpr uint32_t D3DX_SKIP_DDS_MIP_LEVELS(uint32_t levels, uint32_t filter) {
    return ((levels & 0x1F) << 26) | filter;
}

// Decoder of pictures the layer does not read itself: rows of RGBA bytes
// from the top; false when the bytes are not a picture it reads.
typedef bool (*D3DXImageDecoder)(const void* data, size_t size, std::vector<uint8_t>* rgba, uint32_t* width,
                                 uint32_t* height);
void SetD3DXImageDecoder(D3DXImageDecoder decoder);

HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, uint32_t size, D3DXIMAGE_INFO* info);
// Adjusts size, level count and format to what the device takes.
HRESULT D3DXCheckTextureRequirements(IDirect3DDevice9* device, uint32_t* width, uint32_t* height, uint32_t* levels,
                                     uint32_t usage, D3DFORMAT* format, D3DPOOL pool);
// width, height: 0 or D3DX_DEFAULT for the file's; levels 0 or D3DX_DEFAULT:
// a full chain; format D3DFMT_UNKNOWN: the file's. colorKey and palette are
// not used by the engine and must be 0 / null.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, uint32_t size, uint32_t width,
                                            uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                                            D3DPOOL pool, uint32_t filter, uint32_t mipFilter, uint32_t colorKey,
                                            D3DXIMAGE_INFO* info, void* palette, IDirect3DTexture9** texture);
HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, uint32_t size,
                                                uint32_t edge, uint32_t levels, uint32_t usage, D3DFORMAT format,
                                                D3DPOOL pool, uint32_t filter, uint32_t mipFilter, uint32_t colorKey,
                                                D3DXIMAGE_INFO* info, void* palette, IDirect3DCubeTexture9** texture);
HRESULT D3DXCreateVolumeTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, uint32_t size,
                                                  uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                                                  uint32_t usage, D3DFORMAT format, D3DPOOL pool, uint32_t filter,
                                                  uint32_t mipFilter, uint32_t colorKey, D3DXIMAGE_INFO* info,
                                                  void* palette, IDirect3DVolumeTexture9** texture);
// The most detailed level a texture is sampled from, clamped to its smallest
// level; returns the previous one. 0 for a texture of no device.
uint32_t SetTextureLOD(IDirect3DTexture9* texture, uint32_t lod);
uint32_t GetTextureLOD(IDirect3DTexture9* texture);
// Copies the whole source surface into the whole destination surface,
// converting the format (point sampling when the sizes differ).
HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* dest, const void* destPalette, const D3DRECT* destRect,
                                   IDirect3DSurface9* source, const void* sourcePalette, const D3DRECT* sourceRect,
                                   uint32_t filter, uint32_t colorKey);

// Pixel conversions shared with the backends: one level between a format and
// rows of RGBA bytes. Bump formats hold signed values, shown as value + 128.
bool ConvertLevelToRGBA(D3DFORMAT format, uint32_t width, uint32_t height, const uint8_t* data, size_t size,
                        uint32_t pitch, uint8_t* rgba);
// out gets the level packed without padding (blocks for DXT).
bool ConvertLevelFromRGBA(D3DFORMAT format, uint32_t width, uint32_t height, const uint8_t* rgba,
                          std::vector<uint8_t>* out);
// PNG bytes to RGBA rows; false with a reason for a damaged or oversize file.
bool DecodePng(const void* data, size_t size, std::vector<uint8_t>* rgba, uint32_t* width, uint32_t* height,
               const char** error);

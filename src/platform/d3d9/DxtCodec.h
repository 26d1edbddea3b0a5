// Block compression of the DXT1, DXT3 and DXT5 kinds, both ways.
//
// Pictures here are rows of R, G, B, A bytes from the top. A block is 4 x 4
// texels: DXT1 keeps two 5:6:5 colours and two bits a texel (8 bytes), DXT3
// adds four explicit alpha bits a texel, DXT5 two alpha end points and three
// bits a texel (16 bytes each). The encoder fits the colour end points to the
// block's bounding box along its main diagonal; it serves the texture cache
// build, where speed matters less than a stable, decodable result. Partial
// blocks at the right and bottom edges repeat their last texels.
#pragma once

#include "platform/d3d9/D3D9.h"

#include <cstddef>
#include <cstdint>

// 8 for DXT1, 16 for DXT3 and DXT5, 0 otherwise.
uint32_t DxtBlockBytes(D3DFORMAT format);
// Bytes of a w x h level in blocks (0 for a format that is not DXT).
size_t DxtLevelBytes(D3DFORMAT format, uint32_t width, uint32_t height);

// Decodes one block into 16 RGBA texels (64 bytes, rows of 4).
void DecodeDxtBlock(D3DFORMAT format, const uint8_t* block, uint8_t* rgba);
// Decodes a whole level; false when the source holds fewer bytes than the
// level needs or the format is not DXT. rgba takes width x height texels.
bool DecodeDxtLevel(D3DFORMAT format, uint32_t width, uint32_t height, const uint8_t* blocks, size_t size,
                    uint8_t* rgba);
// Encodes a whole level; blocks takes DxtLevelBytes bytes. DXT1 is written in
// its four-colour mode (alpha is dropped).
bool EncodeDxtLevel(D3DFORMAT format, uint32_t width, uint32_t height, const uint8_t* rgba, uint8_t* blocks);

#!/usr/bin/env python3
"""Makes the pictures of the achievement banner and the HUD's 2D sparks:

- "2D/Menu/dds/Trophies.dds" with "2D/Menu/dds/Trophies.index.bmp": 256 x 64
  DXT1, four 64 x 64 trophy frames (gold, silver, bronze, blue; each a plain
  square on a darker ring);
- "2D/Menu/dds/popup_achievements.dds": the banner's 512 x 128 DXT1 plate,
  dark brown with a lighter border;
- "2D/HUD/Sparks.alpha.tga" with "2D/HUD/Sparks.alpha.index.bmp": two 16 x 16
  spark frames (a yellow and an orange soft dot).

Everything is computed, so each run writes the same files.

    scripts/make_media_samples.py [data folder]     (default: data)
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_sample_fonts import write_index_bmp, write_tga  # noqa: E402


def rgb565(r, g, b):
    return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)


def dxt1(width, height, colour_at):
    """One mip level; each 4 x 4 block takes colour_at(block x, block y)."""
    rows = bytearray()
    for by in range(height // 4):
        for bx in range(width // 4):
            # colour0 above colour1 keeps the block opaque; every texel takes colour0
            rows += struct.pack("<HHI", rgb565(*colour_at(bx * 4, by * 4)), 0, 0)
    flags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000
    pixel_format = struct.pack("<II4sIIIII", 32, 0x4, b"DXT1", 0, 0, 0, 0, 0)
    header = struct.pack("<IIIIIII", 124, flags, height, width, len(rows), 0, 1) + b"\0" * 44
    header += pixel_format + struct.pack("<IIIII", 0x1000, 0, 0, 0, 0)
    return b"DDS " + header + bytes(rows)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


TROPHIES = [(230, 180, 40), (200, 200, 210), (180, 110, 50), (60, 120, 230)]


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "data"
    p = lambda name: os.path.join(root, *name.split("/"))

    def trophy(x, y):
        n, fx = divmod(x, 64)
        ring = fx < 8 or fx >= 56 or y < 8 or y >= 56
        r, g, b = TROPHIES[n]
        return (r // 2, g // 2, b // 2) if ring else (r, g, b)

    write(p("2D/Menu/dds/Trophies.dds"), dxt1(256, 64, trophy))
    write_index_bmp(p("2D/Menu/dds/Trophies.index.bmp"), 256, 64, lambda x, y: x // 64 + 1)

    def plate(x, y):
        border = x < 8 or x >= 504 or y < 8 or y >= 120
        return (150, 120, 80) if border else (50, 35, 25)

    write(p("2D/Menu/dds/popup_achievements.dds"), dxt1(512, 128, plate))

    def spark(i):
        x, y = i % 32, i // 32
        cx = 8 if x < 16 else 24
        d2 = (x - cx + 0.5) ** 2 + (y - 7.5) ** 2
        a = max(0, 255 - int(d2 * 255 / 64))
        return (255, 230, 90, a) if x < 16 else (255, 140, 40, a)

    write_tga(p("2D/HUD/Sparks.alpha.tga"), 32, 16, [spark(i) for i in range(32 * 16)])
    write_index_bmp(p("2D/HUD/Sparks.alpha.index.bmp"), 32, 16, lambda x, y: 1 if x < 16 else 2)


if __name__ == "__main__":
    main()

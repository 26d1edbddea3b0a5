#!/usr/bin/env python3
"""Writes the seed corpora of fuzz_dds_reader and fuzz_png_reader: DDS files
laid out as our DDS writer lays them out (DXT1, DXT5 and A8R8G8B8 chains, a
cube map) and small PNG files in the kinds libpng reads (grey, RGB, RGBA,
palette). Block contents are fixed patterns, so the files are the same on
every run."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def dds(fourcc, w, h, levels, cube=False):
    block = 8 if fourcc == b"DXT1" else 16
    flags = 0x1 | 0x2 | 0x4 | 0x1000 | (0x80000 if fourcc else 0x8) | (0x20000 if levels > 1 else 0)
    head = bytearray(128)
    head[0:4] = b"DDS "
    struct.pack_into("<IIIIIII", head, 4, 124, flags, h, w, 0, 0, levels)
    if fourcc:
        struct.pack_into("<II4s", head, 76, 32, 0x4, fourcc)
    else:
        struct.pack_into("<IIIIIIII", head, 76, 32, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000)
    struct.pack_into("<II", head, 108, 0x1000 | (0x400008 if levels > 1 else 0), 0xFE00 if cube else 0)
    body = bytearray()
    for face in range(6 if cube else 1):
        for l in range(levels):
            lw, lh = max(1, w >> l), max(1, h >> l)
            n = ((lw + 3) // 4) * ((lh + 3) // 4) * block if fourcc else lw * lh * 4
            body += bytes((i * 37 + l * 11 + face) & 0xFF for i in range(n))
    return bytes(head + body)


def png(w, h, colour_type, depth=8):
    channels = {0: 1, 2: 3, 3: 1, 6: 4}[colour_type]
    raw = b"".join(b"\0" + bytes((x * 29 + y * 7 + c) & (0xFF if colour_type != 3 else 3)
                                 for x in range(w) for c in range(channels)) for y in range(h))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, colour_type, 0, 0, 0))
    if colour_type == 3:
        out += chunk(b"PLTE", bytes([0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255]))
    return out + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


write("fuzz_dds_reader", "dxt1_16x16_5", dds(b"DXT1", 16, 16, 5))
write("fuzz_dds_reader", "dxt5_8x4_4", dds(b"DXT5", 8, 4, 4))
write("fuzz_dds_reader", "argb_4x4_3", dds(None, 4, 4, 3))
write("fuzz_dds_reader", "cube_dxt1_4", dds(b"DXT1", 4, 4, 1, cube=True))
write("fuzz_png_reader", "grey_5x3.png", png(5, 3, 0))
write("fuzz_png_reader", "rgb_4x4.png", png(4, 4, 2))
write("fuzz_png_reader", "rgba_3x2.png", png(3, 2, 6))
write("fuzz_png_reader", "palette_4x2.png", png(4, 2, 3))

#!/usr/bin/env python3
"""Makes the sample game's textures: floor, wall and trim pictures, an
".alpha." picture, a "(fxlava)" picture and a normal map as BMP and TGA, and
DXT1/DXT5 copies of some under "dds/" (the full copy "N.dds" and a copy one
level smaller "N.dds1"), compressed by ImageMagick.

    scripts/make_sample_textures.py [folder]     (default: data/Textures/Sample)

Every picture is computed from its coordinates, so the output is the same on
every run.
"""
import math
import os
import shutil
import struct
import subprocess
import sys

SIZE = 64


def write_bmp(path, w, h, pixel):
    """24-bit Windows bitmap, rows from the bottom; pixel(x, y) -> (r, g, b, a)."""
    row = (w * 3 + 3) & ~3
    data = bytearray()
    for y in range(h - 1, -1, -1):
        line = bytearray()
        for x in range(w):
            r, g, b, _ = pixel(x, y)
            line += bytes((b, g, r))
        data += line + bytes(row - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def write_tga(path, w, h, pixel, alpha):
    """Uncompressed Targa, rows from the top; 32 bits with alpha, else 24."""
    bpp = 32 if alpha else 24
    descriptor = 0x20 | (8 if alpha else 0)
    out = bytearray(struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, w, h, bpp, descriptor))
    for y in range(h):
        for x in range(w):
            r, g, b, a = pixel(x, y)
            out += bytes((b, g, r, a)) if alpha else bytes((b, g, r))
    with open(path, "wb") as f:
        f.write(out)


def floor(x, y):
    tile = ((x // 16) + (y // 16)) % 2
    grain = (x * 7 + y * 13) % 9
    v = 96 + tile * 48 + grain
    return (v, v - 10, v - 24, 255)


def wall(x, y):
    row = y // 8
    mortar = y % 8 == 0 or (x + (row % 2) * 8) % 16 == 0
    if mortar:
        return (170, 165, 150, 255)
    shade = (x * 3 + y * 5) % 17
    return (140 + shade, 60 + shade, 45, 255)


def trim(x, y):
    band = (y // 4) % 2
    return (200 if band else 90, 170 if band else 80, 60, 255)


def trim_alpha(x, y):
    r, g, b, _ = trim(x, y)
    return (r, g, b, int(255 * x / (SIZE - 1)))


def lava(x, y):
    v = math.sin(x * 0.2) + math.cos(y * 0.15) + math.sin((x + y) * 0.1)
    t = int((v + 3) / 6 * 255)
    return (255, min(255, 40 + t // 2), t // 6, 255)


def normal_map(x, y):
    # A bump in the middle of a flat surface, normals packed as 128 + 127 n.
    dx, dy = (x - SIZE / 2) / (SIZE / 2), (y - SIZE / 2) / (SIZE / 2)
    d = min(1.0, math.hypot(dx, dy))
    nx, ny = dx * (1 - d) * 0.7, dy * (1 - d) * 0.7
    nz = math.sqrt(max(0.0, 1 - nx * nx - ny * ny))
    return (int(128 + 127 * nx), int(128 + 127 * ny), int(128 + 127 * nz), 255)


def compress(source, target, kind, size):
    """ImageMagick: the picture at that size as DDS with a full mip chain."""
    subprocess.run(["convert", source, "-resize", f"{size}x{size}", "-define", f"dds:compression={kind}",
                    "DDS:" + target], check=True)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data",
                                                                  "Textures", "Sample")
    os.makedirs(os.path.join(folder, "dds"), exist_ok=True)
    p = lambda name: os.path.join(folder, name)
    write_bmp(p("floor.bmp"), SIZE, SIZE, floor)
    write_tga(p("floor.tga"), SIZE, SIZE, floor, False)
    write_bmp(p("wall.bmp"), SIZE, SIZE, wall)
    write_tga(p("wall.tga"), SIZE, SIZE, wall, False)
    write_tga(p("trim.tga"), SIZE, SIZE, trim, False)
    write_tga(p("trim.alpha.tga"), SIZE, SIZE, trim_alpha, True)
    write_tga(p("lava(fxlava).tga"), 128, 128, lava, False)
    write_tga(p("wall_normal.tga"), SIZE, SIZE, normal_map, False)
    write_bmp(p("wall_normal.bmp"), SIZE, SIZE, normal_map)
    if shutil.which("convert") is None:
        sys.exit("make_sample_textures: ImageMagick's convert is needed for the DDS copies")
    compress(p("floor.tga"), p("dds/floor.dds"), "dxt1", SIZE)
    compress(p("floor.tga"), p("dds/floor.dds1"), "dxt1", SIZE // 2)
    compress(p("wall.tga"), p("dds/wall.dds"), "dxt1", SIZE)
    compress(p("trim.alpha.tga"), p("dds/trim.alpha.dds"), "dxt5", SIZE)
    compress(p("trim.alpha.tga"), p("dds/trim.alpha.dds1"), "dxt5", SIZE // 2)


if __name__ == "__main__":
    main()

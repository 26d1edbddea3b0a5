#!/usr/bin/env python3
"""Writes the loading screen's sample pictures and reference counts under a data root.

- "bmp/loading.ini": the number of files each sample level's load opens
  ("filecount" in a section named as the level loader receives the level);
- "2D/Loading/Levels/Default.dds", "Menu.dds", "Crypt.dds" and the PC variant
  "Crypt_PC.dds", and "2D/Loading/PapelLibro-D.dds" (the book picture): 128 x 64
  DXT1 pictures, each a solid colour with a lighter band across its middle,
  so a frame shows which one was drawn.
Everything is computed, so the output is the same on every run. Files are
rewritten only when their bytes change.

usage: make_loading_samples.py <data root>
"""
import os
import struct
import sys

# name -> (base colour, band colour)
PICTURES = {
    "2D/Loading/Levels/Default.dds": ((40, 60, 120), (120, 150, 220)),
    "2D/Loading/Levels/Menu.dds": ((30, 110, 40), (140, 220, 140)),
    "2D/Loading/Levels/Crypt.dds": ((120, 30, 30), (220, 120, 120)),
    "2D/Loading/Levels/Crypt_PC.dds": ((110, 40, 130), (210, 150, 230)),
    "2D/Loading/PapelLibro-D.dds": ((150, 120, 80), (230, 210, 170)),
}

LOADING_INI = """; Files each level's load opens: the loading screen's 100 %.
[Levels/Menu]
filecount = 3

[Levels/Crypt]
filecount = 3
"""


def write_if_changed(root, name, data):
    path = os.path.join(root, *name.split("/"))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except FileNotFoundError:
        pass
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


def rgb565(r, g, b):
    return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)


def dxt1_banded(width, height, base, band):
    """One mip level; block rows in the middle quarter take the band colour."""
    per_row = width // 4
    rows = bytearray()
    for by in range(height // 4):
        y = by * 4
        colour = band if height * 3 // 8 <= y < height * 5 // 8 else base
        # colour0 above colour1 keeps the block opaque; every texel takes colour0
        rows += struct.pack("<HHI", rgb565(*colour), 0, 0) * per_row
    flags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000
    linear = len(rows)
    pixel_format = struct.pack("<II4sIIIII", 32, 0x4, b"DXT1", 0, 0, 0, 0, 0)
    header = struct.pack("<IIIIIII", 124, flags, height, width, linear, 0, 1) + b"\0" * 44
    header += pixel_format + struct.pack("<IIIII", 0x1000, 0, 0, 0, 0)
    return b"DDS " + header + bytes(rows)


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    root = argv[1]
    write_if_changed(root, "bmp/loading.ini", LOADING_INI.encode("ascii"))
    for name, (base, band) in PICTURES.items():
        write_if_changed(root, name, dxt1_banded(128, 64, base, band))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""Makes the pictures of the puzzle items' sample pages ("Scripts/Puzzles.lua"),
all under "2D/Puzzles/"; every sheet is a high-resolution source drawn at half
its size, and frames are rectangles of their index bitmap:

- "Gong.alpha.tga" (256 x 128) with its index: 1 the needle (96 x 16, texture
  u 0.5-0.875), 2 the dark backdrop (160 x 32), 3 the white bar (72 x 16),
  4 the outline over the bars (160 x 32, clear inside), 5 the centre cap
  (8 x 32);
- "MusicScore.alpha.tga" (256 x 32, one frame): white with five grey staff
  lines and grey notes only on the lines; "MusicFrame.alpha.tga" (64 x 16):
  frames 1-4 the frame's corner and side pieces;
- "EclipsePanel.alpha.tga" (256 x 128), the rollers "EclipseRollerA",
  "EclipseRollerB" and "EclipseRollerC" (32 wide, 32 per symbol: 12, 30 and
  12 symbols; symbol n of every roller is one flat colour with red n x 8,
  green 255 - n x 8 and blue 40, 80 or 120 for A, B, C) and the highlight
  "EclipseHighlight.alpha.tga" (64 x 32 outline);
- "Runes.alpha.tga" (256 x 256) with its index: 1 the panel (200 x 80),
  2 the cartridge (24 x 192), 3-7 the runes in a slot (32 x 32, slate blue
  with a light mark), 8-12 the cartridge runes (16 x 16), 13-17 the
  highlighted runes (32 x 32, yellow), 18 the cursor (72 x 72 outline),
  19-23 the cartridge runes' glow (16 x 16).

Everything is computed, so each run writes the same files.

    scripts/make_puzzle_samples.py [data folder]     (default: data)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_sample_fonts import write_index_bmp, write_tga  # noqa: E402

CLEAR = (0, 0, 0, 0)


def sheet(w, h, frames, paint):
    """frames: (x, y, w, h) numbered from 1; paint(n, fx, fy, fw, fh) -> colour."""
    def index(x, y):
        for n, (fx, fy, fw, fh) in enumerate(frames, 1):
            if fx <= x < fx + fw and fy <= y < fy + fh:
                return n
        return 0

    pixels = []
    for y in range(h):
        for x in range(w):
            n = index(x, y)
            if n == 0:
                pixels.append(CLEAR)
            else:
                fx, fy, fw, fh = frames[n - 1]
                pixels.append(paint(n, x - fx, y - fy, fw, fh))
    return pixels, index


def outline(x, y, w, h, colour, width=2):
    """The colour on a border of the given width, else None."""
    edge = x < width or y < width or x >= w - width or y >= h - width
    return colour if edge else None


def gong():
    frames = [(128, 96, 96, 16), (0, 0, 160, 32), (0, 40, 72, 16), (0, 64, 160, 32), (176, 0, 8, 32)]

    def paint(n, x, y, w, h):
        if n == 1:
            return (255, 255, 255, 255) if 4 <= y < 12 else CLEAR
        if n == 2:
            return (40, 40, 40, 255)
        if n == 3:
            return (255, 255, 255, 255)
        if n == 4:
            return outline(x, y, w, h, (200, 170, 90, 255)) or CLEAR
        return (230, 210, 150, 255)

    return (256, 128) + sheet(256, 128, frames, paint)


def score():
    def paint(n, x, y, w, h):
        line = y % 6 in (4, 5) and y < 30
        note = line and (x % 23) < 5
        if note:
            return (30, 30, 30, 255)
        return (110, 110, 110, 255) if line else (255, 255, 255, 255)

    return (256, 32) + sheet(256, 32, [(0, 0, 256, 32)], paint)


def music_frame():
    frames = [(0, 0, 16, 16), (16, 0, 16, 16), (32, 0, 16, 16), (48, 0, 16, 16)]
    return (64, 16) + sheet(64, 16, frames, lambda n, x, y, w, h: outline(x, y, w, h, (180, 140, 60, 255), 3) or CLEAR)


def roller(symbols, blue):
    def pixel(i):
        n = i // (32 * 32) + 1
        return (n * 8, 255 - n * 8, blue, 255)

    return [pixel(i) for i in range(32 * 32 * symbols)]


def runes():
    frames = [(0, 0, 200, 80), (216, 0, 24, 192)]
    frames += [(32 * i, 88, 32, 32) for i in range(5)]
    frames += [(16 * i, 120, 16, 16) for i in range(5)]
    frames += [(32 * i, 152, 32, 32) for i in range(5)]
    frames += [(0, 184, 72, 72)]
    frames += [(96 + 16 * i, 120, 16, 16) for i in range(5)]

    def mark(x, y, w):
        # A light stroke across the rune, its place set by the rune's size.
        return abs(x - y) < 2 and 4 <= x < w - 4

    def paint(n, x, y, w, h):
        if n == 1:
            return outline(x, y, w, h, (200, 160, 90, 255), 4) or (40, 30, 20, 200)
        if n == 2:
            return (70, 50, 30, 255)
        if 3 <= n <= 12:
            return (220, 230, 255, 255) if mark(x, y, w) else (60, 80, 120, 255)
        if 13 <= n <= 17:
            return (255, 230, 40, 255)
        if n == 18:
            return outline(x, y, w, h, (255, 255, 255, 255), 3) or CLEAR
        return (255, 255, 200, 255)

    return (256, 256) + sheet(256, 256, frames, paint)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "data"
    p = lambda name: os.path.join(root, "2D", "Puzzles", name)

    for name, made in (("Gong", gong()), ("MusicScore", score()), ("MusicFrame", music_frame()),
                       ("Runes", runes())):
        w, h, pixels, index = made
        write_tga(p(name + ".alpha.tga"), w, h, pixels)
        write_index_bmp(p(name + ".alpha.index.bmp"), w, h, index)

    def panel(i):
        x, y = i % 256, i // 256
        return outline(x, y, 256, 128, (200, 170, 90, 255), 6) or (40, 30, 20, 200)

    write_tga(p("EclipsePanel.alpha.tga"), 256, 128, [panel(i) for i in range(256 * 128)])
    for letter, symbols, blue in (("A", 12, 40), ("B", 30, 80), ("C", 12, 120)):
        write_tga(p("EclipseRoller%s.alpha.tga" % letter), 32, 32 * symbols, roller(symbols, blue))
    write_tga(p("EclipseHighlight.alpha.tga"), 64, 32,
              [outline(i % 64, i // 64, 64, 32, (255, 255, 255, 255), 3) or CLEAR for i in range(64 * 32)])


if __name__ == "__main__":
    main()

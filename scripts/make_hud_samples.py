#!/usr/bin/env python3
"""Makes the pictures the HUD set-up loads at every level start:

- "2D/Noise.alpha.tga": 64 x 64 grey noise from a fixed linear congruential
  sequence;
- "2D/Marker.alpha.tga": the focus marker, a 32 x 32 yellow-white outline;
- "2D/Menu/Tabs.alpha.tga" with "2D/Menu/Tabs.alpha.index.bmp": two 32 x 16
  tab frames side by side;
- "2D/HUD/HUDpcmg.alpha.tga" with "2D/HUD/HUDpcmg.alpha.index.bmp": the
  mini-games' sheet, a high-resolution source drawn at half its size: frames
  1-3 are the 14 x 14 corner, edge and centre of a frame box (7 x 7 on the
  virtual screen; red corner, green edge, blue centre), frame 4 a 128 x 16 bar,
  frames 68-92 the loading screen's bar pieces (green fill, white end pieces)
  and spinner steps (orange).

Everything is computed, so each run writes the same files.

    scripts/make_hud_samples.py [data folder]     (default: data)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_sample_fonts import write_index_bmp, write_tga  # noqa: E402


def frame_sheet(w, h, frames, colours):
    """frames: (x, y, w, h) numbered from 1; colours: frame -> (r, g, b, a)."""
    def index(x, y):
        for n, (fx, fy, fw, fh) in enumerate(frames, 1):
            if fx <= x < fx + fw and fy <= y < fy + fh:
                return n
        return 0

    pixels = [colours.get(index(i % w, i // w), (0, 0, 0, 0)) for i in range(w * h)]
    return pixels, index


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "data"
    p = lambda name: os.path.join(root, *name.split("/"))

    seed, noise = 12345, []
    for _ in range(64 * 64):
        seed = (seed * 214013 + 2531011) & 0xFFFFFFFF
        v = (seed >> 16) & 0xFF
        noise.append((v, v, v, 255))
    write_tga(p("2D/Noise.alpha.tga"), 64, 64, noise)

    def marker(i):
        x, y = i % 32, i // 32
        edge = x < 2 or y < 2 or x > 29 or y > 29
        return (255, 255, 160, 255) if edge else (0, 0, 0, 0)

    write_tga(p("2D/Marker.alpha.tga"), 32, 32, [marker(i) for i in range(32 * 32)])

    tabs, tab_index = frame_sheet(64, 16, [(0, 0, 32, 16), (32, 0, 32, 16)],
                                  {1: (200, 160, 90, 255), 2: (120, 90, 50, 255)})
    write_tga(p("2D/Menu/Tabs.alpha.tga"), 64, 16, tabs)
    write_index_bmp(p("2D/Menu/Tabs.alpha.index.bmp"), 64, 16, tab_index)

    # Frames 5-67 are unused; 68-92 are the loading screen's: 68 the bar's
    # backdrop, 69 and 70 the fill, 71 and 80 the end pieces, 75-77 the start
    # caps, 85-92 the spinner's eight steps.
    frames = [(0, 0, 14, 14), (16, 0, 14, 14), (32, 0, 14, 14), (0, 32, 128, 16)]
    frames += [(127, 63, 0, 0)] * 63
    loading = {68: (0, 64, 40, 48), 69: (40, 64, 48, 12), 70: (40, 80, 48, 12), 71: (88, 64, 8, 16),
               75: (96, 64, 24, 24), 76: (96, 64, 24, 24), 77: (96, 64, 24, 24), 80: (88, 80, 8, 16)}
    for n in range(85, 93):
        loading[n] = (16 * (n - 85), 112, 16, 16)
    for n in range(68, 93):
        frames.append(loading.get(n, (127, 63, 0, 0)))
    colours = {1: (255, 0, 0, 255), 2: (0, 255, 0, 255), 3: (0, 0, 255, 255), 4: (255, 255, 0, 255),
               68: (90, 60, 30, 255), 69: (40, 200, 60, 255), 70: (40, 200, 60, 255), 71: (250, 250, 250, 255),
               75: (90, 60, 30, 255), 76: (90, 60, 30, 255), 77: (90, 60, 30, 255), 80: (250, 250, 250, 255)}
    for n in range(85, 93):
        colours[n] = (230, 120, 20, 255)
    mg, mg_index = frame_sheet(128, 128, frames, colours)
    write_tga(p("2D/HUD/HUDpcmg.alpha.tga"), 128, 128, mg)
    write_index_bmp(p("2D/HUD/HUDpcmg.alpha.index.bmp"), 128, 128, mg_index)


if __name__ == "__main__":
    main()

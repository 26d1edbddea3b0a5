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
  virtual screen; red corner, green edge, blue centre), frame 4 a 128 x 16 bar;
  the pad picture's white 16 x 16 frames 5, 11, 12, 28-31, 57, 66 and 67
  (lit by the vertex colour) fill the free rows; frames 37 and 38 the travel
  book and its glow (24 x 24) at the bottom; frames 68-92 the loading screen's
  bar pieces (green fill, white end pieces) and spinner steps (orange); the
  mini-game prompts draw the stick's cap and base from frames 1 and 2, the
  tap-now pad icon from 12 and the face-button glyphs from 28-31 and from
  39-42 (16 x 16 along the top row: red, green, blue and yellow);
- "2D/Veldane/PCQTE.alpha.tga" and "2D/Veldane/X360QTE.alpha.tga", each with
  its index: the quick-time event's keyboard and pad sheets (192 x 64, drawn
  at half size): frames 1-4 the up, down, left and right pictures (32 x 32;
  keyboard: cyan, magenta, yellow, green; pad: the same hues darker) and
  frame 5 the flash behind them (64 x 64, white);
- "2D/HUD/HUDNoise.bmp": the bars' 128 x 20 grey noise (24-bit);
- "2D/HUD/HUD2.alpha.tga" with "2D/HUD/HUD2.alpha.index.bmp": the focus
  meter's sheet (256 x 128): frames 1-8 the slot glows and 9-16 the slots
  (24 x 24 each), 17 the meter's left half (112 x 24, a light rim round a dark
  groove), 18-20 its centre, shade and glows (24 x 24), 25-27 the stamina
  rings (32 x 32); the prompts' frames 21 (the flash, orange) and 22 (the
  ring, white), 24 x 24, and 23 (the turning arrow) and 24 (the arrow),
  16 x 16 white;
- "2D/HUD/MenuWidgets.alpha.tga" with its index: the menu widgets' sheet
  (256 x 128): frames 1-9 the tab panel's 14 x 14 tiles (gold corners and
  edges, dark violet fill), 15 its large 98 x 70 corner piece; 16-24 the
  button's nine 10 x 10 pieces (grey frame, dark blue centre) and 25-28 its
  white highlight corners; 29 the slider's 128 x 8 bar, 30 its 8 x 16 knob,
  31 the focused knob; 32 the torch-oil bar's orange fill, 33 its dark empty
  part (100 x 10 each) and 34 its 112 x 22 back; 35-38 a flame strip (8 x 16);
- "2D/Scenes/CryptPicture1.alpha.tga" and "2D/Scenes/CryptPicture2.alpha.tga":
  the crypt's two full-screen scene pictures (128 x 96), a blue one with a
  pale diagonal band and an orange one with a dark frame, so a read-back tells
  them apart;
- "2D/Menu/dds/PiPMask.alpha.dds": the book scene's picture mask, 64 x 64
  A8R8G8B8 without mip levels: white, opaque inside the ellipse of radius
  0.75 of the half sides round the centre, fading linearly to clear at the
  half sides, clear beyond (the corners).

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

    # The pad picture's frames sit in the free rows, 16 x 16 each; the
    # sheet's index numbers them as the pad item asks for them. Frames 68-92
    # are the loading screen's: 68 the bar's backdrop, 69 and 70 the fill, 71
    # and 80 the end pieces, 75-77 the start caps, 85-92 the spinner's eight
    # steps. The travel book and its glow go at the bottom.
    pad = [5, 11, 12, 28, 29, 30, 31, 57, 66, 67]
    slots = [(x, 16) for x in range(0, 128, 16)] + [(x, 48) for x in range(0, 128, 16)]
    frames = {1: (0, 0, 14, 14), 2: (16, 0, 14, 14), 3: (32, 0, 14, 14), 4: (0, 32, 128, 16),
              37: (0, 128, 24, 24), 38: (32, 128, 24, 24),
              39: (48, 0, 16, 16), 40: (64, 0, 16, 16), 41: (80, 0, 16, 16), 42: (96, 0, 16, 16)}
    colours = {1: (255, 0, 0, 255), 2: (0, 255, 0, 255), 3: (0, 0, 255, 255), 4: (255, 255, 0, 255),
               37: (140, 90, 40, 255), 38: (255, 240, 160, 255),
               39: (255, 40, 40, 255), 40: (40, 255, 40, 255), 41: (40, 40, 255, 255), 42: (255, 255, 40, 255)}
    for n, (x, y) in zip(pad, slots):
        frames[n] = (x, y, 16, 16)
        colours[n] = (255, 255, 255, 255)
    frames.update({68: (0, 64, 40, 48), 69: (40, 64, 48, 12), 70: (40, 80, 48, 12), 71: (88, 64, 8, 16),
                   75: (96, 64, 24, 24), 76: (96, 64, 24, 24), 77: (96, 64, 24, 24), 80: (88, 80, 8, 16)})
    colours.update({68: (90, 60, 30, 255), 69: (40, 200, 60, 255), 70: (40, 200, 60, 255), 71: (250, 250, 250, 255),
                    75: (90, 60, 30, 255), 76: (90, 60, 30, 255), 77: (90, 60, 30, 255), 80: (250, 250, 250, 255)})
    for n in range(85, 93):
        frames[n] = (16 * (n - 85), 112, 16, 16)
        colours[n] = (230, 120, 20, 255)
    mg, mg_index = frame_sheet(128, 160, [frames.get(n, (0, 0, 0, 0)) for n in range(1, max(frames) + 1)], colours)
    write_tga(p("2D/HUD/HUDpcmg.alpha.tga"), 128, 160, mg)
    write_index_bmp(p("2D/HUD/HUDpcmg.alpha.index.bmp"), 128, 160, mg_index)

    qte_frames = [(0, 0, 32, 32), (32, 0, 32, 32), (64, 0, 32, 32), (96, 0, 32, 32), (128, 0, 64, 64)]
    for name, level in (("PCQTE", 255), ("X360QTE", 160)):
        qte, qte_index = frame_sheet(192, 64, qte_frames,
                                     {1: (0, level, level, 255), 2: (level, 0, level, 255),
                                      3: (level, level, 0, 255), 4: (0, level, 0, 255), 5: (255, 255, 255, 255)})
        write_tga(p("2D/Veldane/%s.alpha.tga" % name), 192, 64, qte)
        write_index_bmp(p("2D/Veldane/%s.alpha.index.bmp" % name), 192, 64, qte_index)

    seed, rows = 777, []
    for _ in range(20):
        row = bytearray()
        for _ in range(128):
            seed = (seed * 214013 + 2531011) & 0xFFFFFFFF
            v = 128 + ((seed >> 16) & 0x7F)
            row += bytes((v, v, v))
        rows.append(row)
    write_bmp24(p("2D/HUD/HUDNoise.bmp"), 128, 20, rows)
    focus_sheet(p)
    menu_sheet(p)
    scene_pictures(p)
    pip_mask(p)


def scene_pictures(p):
    def blue(i):
        x, y = i % 128, i // 128
        return (220, 230, 255, 255) if abs(x - y) < 6 else (30, 60, 200, 255)

    def orange(i):
        x, y = i % 128, i // 128
        return (60, 30, 10, 255) if x < 4 or y < 4 or x > 123 or y > 91 else (240, 140, 30, 255)

    write_tga(p("2D/Scenes/CryptPicture1.alpha.tga"), 128, 96, [blue(i) for i in range(128 * 96)])
    write_tga(p("2D/Scenes/CryptPicture2.alpha.tga"), 128, 96, [orange(i) for i in range(128 * 96)])


def menu_sheet(p):
    frames = [(14 * k, 0, 14, 14) for k in range(9)] + [(0, 0, 0, 0)] * 5 + [(0, 14, 98, 70)]
    frames += [(100 + 10 * k, 14, 10, 10) for k in range(9)] + [(190 + 10 * k, 14, 10, 10) for k in range(4)]
    frames += [(100, 30, 128, 8), (100, 40, 8, 16), (110, 40, 8, 16)]
    frames += [(100, 60, 100, 10), (100, 72, 100, 10), (0, 86, 112, 22)]
    frames += [(120 + 10 * k, 86, 8, 16) for k in range(4)]
    gold, edge, fill = (200, 170, 90, 255), (170, 140, 70, 255), (40, 30, 60, 230)
    colours = {1: gold, 2: edge, 3: fill, 4: gold, 5: gold, 6: gold, 7: edge, 8: edge, 9: gold, 15: fill}
    colours.update({k: (220, 220, 220, 255) for k in (16, 18, 22, 24)})
    colours.update({k: (170, 170, 170, 255) for k in (17, 19, 21, 23)})
    colours.update({20: (30, 30, 90, 230)})
    colours.update({k: (255, 255, 255, 255) for k in range(25, 29)})
    colours.update({29: (90, 90, 90, 255), 30: (230, 200, 60, 255), 31: (255, 255, 255, 255)})
    colours.update({32: (230, 140, 30, 255), 33: (40, 40, 40, 255), 34: (20, 20, 20, 200)})
    colours.update({35: (255, 120, 0, 255), 36: (255, 180, 0, 255), 37: (255, 80, 0, 255), 38: (255, 200, 50, 255)})
    sheet, index = frame_sheet(256, 128, frames, colours)
    write_tga(p("2D/HUD/MenuWidgets.alpha.tga"), 256, 128, sheet)
    write_index_bmp(p("2D/HUD/MenuWidgets.alpha.index.bmp"), 256, 128, index)


def focus_sheet(p):
    # The slots sit 24 to 99 units either side of the meter's centre and are
    # drawn at about a third of their size, so the halves span 112 texels.
    frames = [(24 * k, 0, 24, 24) for k in range(8)] + [(24 * k, 24, 24, 24) for k in range(8)]
    frames += [(0, 48, 112, 24), (112, 48, 24, 24), (136, 48, 24, 24), (160, 48, 24, 24)]
    frames += [(184, 48, 24, 24), (208, 48, 24, 24), (232, 48, 16, 16), (96, 72, 16, 16)]
    frames += [(0, 72, 32, 32), (32, 72, 32, 32), (64, 72, 32, 32)]
    colours = {k: (255, 255, 255, 200) for k in range(1, 9)}
    colours.update({k: (255, 255, 255, 255) for k in range(9, 17)})
    colours.update({17: (230, 230, 230, 255), 18: (255, 255, 255, 255), 19: (255, 255, 255, 160),
                    20: (255, 255, 255, 160), 25: (255, 255, 255, 120), 26: (255, 255, 255, 120),
                    27: (255, 255, 255, 120), 21: (255, 160, 0, 255), 22: (255, 255, 255, 255),
                    23: (255, 255, 255, 255), 24: (255, 255, 255, 255)})
    sheet, index = frame_sheet(256, 128, frames, colours)
    # The meter's half is a light rim round a dark, half-clear groove the slots light.
    for y in range(48, 72):
        for x in range(0, 112):
            if 2 <= y - 48 < 22 and 2 <= x < 110:
                sheet[y * 256 + x] = (30, 30, 30, 140)
    write_tga(p("2D/HUD/HUD2.alpha.tga"), 256, 128, sheet)
    write_index_bmp(p("2D/HUD/HUD2.alpha.index.bmp"), 256, 128, index)


def pip_mask(p):
    import struct
    size = 64
    texels = bytearray()
    for y in range(size):
        for x in range(size):
            dx, dy = (x + 0.5 - size / 2) / (size / 2), (y + 0.5 - size / 2) / (size / 2)
            r = (dx * dx + dy * dy) ** 0.5
            a = 255 if r <= 0.75 else 0 if r >= 1 else int(round(255 * (1 - r) / 0.25))
            texels += bytes((255, 255, 255, a))  # blue, green, red, alpha
    flags = 0x1 | 0x2 | 0x4 | 0x8 | 0x1000
    pixel_format = struct.pack("<II4sIIIII", 32, 0x41, b"\0\0\0\0", 32, 0x00FF0000, 0x0000FF00, 0x000000FF,
                               0xFF000000)
    header = struct.pack("<IIIIIII", 124, flags, size, size, size * 4, 0, 1) + b"\0" * 44
    header += pixel_format + struct.pack("<IIIII", 0x1000, 0, 0, 0, 0)
    path = p("2D/Menu/dds/PiPMask.alpha.dds")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(b"DDS " + header + bytes(texels))


def write_bmp24(path, w, h, rows):
    """rows: top first, each w (b, g, r) triples."""
    import struct
    stride = (w * 3 + 3) & ~3
    data = b"".join(bytes(r) + bytes(stride - w * 3) for r in reversed(rows))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(header + info + data)


if __name__ == "__main__":
    main()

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
- the squad displays' sheets: "2D/Veldane/AimWeapons.alpha.tga" (256 x 256,
  16 x 16 cells numbered from 1 along the rows: 5 the dead-member arrow, 7 the
  generic dead-member symbol, 6, 10, 14, 22, 28, 42 the members' symbols, 48
  the white reticle cross; the ammo panels' brass cartridges 21, 26, 36, 37,
  39, 47 (6 x 10), fire-mode bullet 38 and automatic 70, grenade triggers 57,
  58, 61, 62; the panels' dark blue backgrounds 56, 59, 60, 63, 64, 66 are
  96 x 32 in the lower half), "Sniper" and "2D/HUD/Sniper" (the scope: black
  with a clear circle), "DreeHud" (the visor's quarter), "DreeMeter" (its side
  meter), "DreeHudIcons" (frames 1 and 2 the target marks, 3 the life bar's
  fill, 5 its back), "Threads" (33 the thread, 51 its light, 1 and 2 the
  state marks), "alfa_omega" (2 and 4 Alpha off and on, 5 and 17 Omega on and
  off, 15 follow, 19 hold, 44 hold with a member ready), "2D/HUD/Aim" (1 the
  reticle, 2 and 4 the squad-half marks, 28 and 29 the half reticles),
  "2D/HUD/Ammo" (frames 1-8 the 12 x 16 cartridges of weapon icons 0-7) and
  "2D/HUD/Weapon" (frames 1-8 the 32 x 16 weapon icons, 252-255 the fire
  modes), each with its index;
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
    squad_sheets(p)


def sheet_from(p, name, w, h, frames, colours, shape=None):
    """frames: frame -> (x, y, w, h); shape(frame, dx, dy, fw, fh) clears texels (False)."""
    count = max(frames)
    rects = [frames.get(n, (0, 0, 0, 0)) for n in range(1, count + 1)]
    pixels, index = frame_sheet(w, h, rects, colours)
    if shape:
        for n, (fx, fy, fw, fh) in frames.items():
            for y in range(fy, fy + fh):
                for x in range(fx, fx + fw):
                    if not shape(n, x - fx, y - fy, fw, fh):
                        pixels[y * w + x] = (0, 0, 0, 0)
    write_tga(p(name + ".tga"), w, h, pixels)
    write_index_bmp(p(name + ".index.bmp"), w, h, index)


def scope_picture(p, name):
    w, h = 64, 48
    pixels = []
    for y in range(h):
        for x in range(w):
            dx, dy = (x - 31.5) / 24, (y - 23.5) / 22
            d = dx * dx + dy * dy
            pixels.append((0, 0, 0, 0) if d < 0.9 else (20, 20, 20, 255) if d > 1 else (0, 0, 0, 255))
    write_tga(p(name), w, h, pixels)


def squad_sheets(p):
    white, brass, blue = (255, 255, 255, 255), (230, 190, 70, 255), (30, 40, 90, 230)
    cell = lambda n: ((n - 1) % 16 * 16, (n - 1) // 16 * 16, 16, 16)
    frames, colours = {}, {}
    for n in (5, 6, 7, 10, 14, 22, 28, 42, 48):
        frames[n], colours[n] = cell(n), white
    colours.update({7: (255, 80, 80, 255), 6: (120, 200, 255, 255), 10: (255, 200, 120, 255),
                    14: (200, 120, 255, 255), 22: (120, 255, 160, 255), 28: (255, 255, 120, 255),
                    42: (255, 140, 200, 255)})
    for n in (21, 26, 36, 37, 39, 47, 38):
        x, y, _, _ = cell(n)
        frames[n], colours[n] = (x + 5, y + 3, 6, 10), brass
    x, y, _, _ = cell(70)
    frames[70], colours[70] = (x, y + 4, 16, 8), brass
    for n, c in ((57, (90, 200, 90, 255)), (58, (200, 90, 90, 255)), (61, (90, 90, 200, 255)),
                 (62, (200, 200, 90, 255))):
        x, y, _, _ = cell(n)
        frames[n], colours[n] = (x + 2, y + 2, 12, 12), c
    for k, n in enumerate((56, 59, 60, 63, 64, 66)):
        frames[n], colours[n] = (k % 2 * 96, 128 + k // 2 * 32, 96, 32), blue

    def aim_shape(n, dx, dy, fw, fh):
        if n == 48:
            return abs(dx - 7.5) < 1.5 or abs(dy - 7.5) < 1.5
        if n == 5:
            return dy <= 8 and abs(dx - 7.5) <= dy
        return True

    sheet_from(p, "2D/Veldane/AimWeapons.alpha", 256, 256, frames, colours, aim_shape)
    scope_picture(p, "2D/Veldane/Sniper.alpha.tga")
    scope_picture(p, "2D/HUD/Sniper.alpha.tga")
    quarter = [(120, 130, 97, 110 if x < 3 or y < 3 else 40) for y in range(64) for x in range(64)]
    write_tga(p("2D/Veldane/DreeHud.Alpha.tga"), 64, 64, quarter)
    meter = [(121, 130, 97, 255 if y % 8 == 0 else 60) for y in range(64) for x in range(16)]
    write_tga(p("2D/Veldane/DreeMeter.Alpha.tga"), 16, 64, meter)
    sheet_from(p, "2D/Veldane/DreeHudIcons.Alpha", 64, 32,
               {1: (0, 0, 16, 16), 2: (16, 0, 16, 16), 3: (0, 16, 64, 6), 5: (0, 24, 64, 6)},
               {1: (121, 230, 97, 255), 2: (230, 230, 97, 255), 3: (121, 230, 97, 255), 5: (30, 40, 30, 255)},
               lambda n, dx, dy, fw, fh: n > 2 or dx in (0, fw - 1) or dy in (0, fh - 1) or n == 2 and dx == dy)
    sheet_from(p, "2D/Veldane/Threads.Alpha", 128, 64,
               {1: (0, 0, 16, 16), 2: (16, 0, 16, 16), 33: (32, 0, 32, 32), 51: (64, 0, 32, 32)},
               {1: (160, 80, 255, 255), 2: (90, 90, 90, 255), 33: (160, 80, 255, 200), 51: white})
    sheet_from(p, "2D/Veldane/alfa_omega.alpha", 128, 64,
               {2: (0, 0, 32, 32), 4: (32, 0, 32, 32), 5: (64, 0, 32, 32), 17: (96, 0, 32, 32),
                15: (0, 32, 16, 16), 19: (16, 32, 16, 16), 44: (32, 32, 16, 16)},
               {2: (90, 90, 90, 255), 4: (60, 120, 255, 255), 5: (255, 120, 60, 255), 17: (90, 90, 90, 255),
                15: (60, 255, 90, 255), 19: (200, 200, 200, 255), 44: (255, 230, 40, 255)})

    def cross(n, dx, dy, fw, fh):
        return abs(dx - (fw - 1) / 2) < 1.5 or abs(dy - (fh - 1) / 2) < 1.5

    sheet_from(p, "2D/HUD/Aim.alpha", 64, 16,
               {1: (0, 0, 16, 16), 2: (16, 0, 16, 16), 4: (32, 0, 16, 16), 28: (48, 0, 8, 16), 29: (56, 0, 8, 16)},
               {1: white, 2: (255, 120, 60, 255), 4: (60, 120, 255, 255), 28: white, 29: white}, cross)
    sheet_from(p, "2D/HUD/Ammo.alpha", 96, 16, {n: ((n - 1) * 12, 0, 12, 16) for n in range(1, 9)},
               {n: brass for n in range(1, 9)}, lambda n, dx, dy, fw, fh: 3 <= dx < 9)
    weapon_frames = {n: ((n - 1) % 4 * 32, (n - 1) // 4 * 16, 32, 16) for n in range(1, 9)}
    weapon_frames.update({252 + k: (k * 16, 32, 16, 8) for k in range(4)})
    sheet_from(p, "2D/HUD/Weapon.alpha", 128, 48, weapon_frames,
               {n: (180, 180, 200, 255) if n < 252 else brass for n in weapon_frames})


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

#!/usr/bin/env python3
"""Makes the sample game's fonts and 2D pictures:

- glyph sheets in the band layout (rows of the key colour black between
  bands; in each band every glyph is a run of white cells in the top row,
  its coverage in the alpha channel or in a separate opacity picture):
  "bmp/fnt/Comic14.tga" + "bmp/fnt/A_Comic14.tga", "bmp/fnt/Term8.alpha.tga",
  and the style sheets under "2D/Fonts/";
- "2d/fonts/Fonts.fnt" with the fifteen font styles; the "Message" styles
  start at 0x16 so that bytes 0x16-0x19 draw face-button icons and 0x80 the
  euro sign;
- the Unicode font: "2D/Fonts/Unicode.alpha.tga", its frame table ".mst" and
  its code map ".uct";
- "2D/white.alpha.tga", "2D/Unknown/Unknown.alpha.index.bmp",
  "2D/HUD/HUD.alpha.tga" with "2D/HUD/HUD.alpha.index.bmp" (the sample HUD's
  seven frames, the life bar's frames and three rows of digits).

Glyphs are rendered from the DejaVu fonts (Debian "fonts-dejavu-core") by
ImageMagick; everything else is computed, so each run writes the same files.

    scripts/make_sample_fonts.py [data folder]     (default: data)
"""
import os
import struct
import subprocess
import sys

DEJAVU = "/usr/share/fonts/truetype/dejavu/"


def write_tga(path, w, h, pixels, alpha=True):
    """pixels: list of (r, g, b, a) rows from the top."""
    bpp = 32 if alpha else 24
    out = bytearray(struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, w, h, bpp, 0x20 | (8 if alpha else 0)))
    for y in range(h):
        for x in range(w):
            r, g, b, a = pixels[y * w + x]
            out += bytes((b, g, r, a)) if alpha else bytes((b, g, r))
    write(path, out)


def write_index_bmp(path, w, h, index):
    """8-bit palette bitmap; index(x, y) -> palette index (the frame)."""
    row = (w + 3) & ~3
    data = bytearray()
    for y in range(h - 1, -1, -1):
        line = bytes(index(x, y) for x in range(w))
        data += line + bytes(row - w)
    palette = b"".join(bytes((i, i, i, 0)) for i in range(256))
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(data), 2835, 2835, 256, 0)
    write(path, header + info + palette + data)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def mst_bytes(width, height, entries):
    """The frame table chunk; entries excludes entry 0."""
    body = struct.pack("<iiii", 100, width, height, len(entries) + 1) + bytes(8)
    for e in entries:
        body += struct.pack("<HHHH", *e)
    return b"MST\0" + struct.pack("<I", len(body)) + body


def render(chars, font, size):
    """Each character's coverage: a list of (width, rows) at a common height."""
    cell_w, cell_h = size * 2, size * 2
    cols = 16
    nrows = (len(chars) + cols - 1) // cols
    w, h = cols * cell_w, nrows * cell_h
    args = ["convert", "-size", "%dx%d" % (w, h), "xc:black", "-font", DEJAVU + font, "-pointsize", str(size),
            "-fill", "white", "+antialias" if size <= 10 else "-antialias"]
    for i, c in enumerate(chars):
        if c is None or c == " ":
            continue
        text = {"%": "%%", "\\": "\\\\", "@": "\\@"}.get(c, c)
        args += ["-annotate", "+%d+%d" % ((i % cols) * cell_w + size // 4, (i // cols) * cell_h + size + size // 4),
                 text]
    args += ["-depth", "8", "gray:-"]
    gray = subprocess.run(args, check=True, stdout=subprocess.PIPE).stdout
    # the common band: the rows any glyph inks
    top, bottom = cell_h, 0
    for i in range(len(chars)):
        ox, oy = (i % cols) * cell_w, (i // cols) * cell_h
        for y in range(cell_h):
            if any(gray[(oy + y) * w + ox + x] for x in range(cell_w)):
                top, bottom = min(top, y), max(bottom, y + 1)
    if bottom <= top:
        top, bottom = 0, size
    glyphs = []
    for i, c in enumerate(chars):
        ox, oy = (i % cols) * cell_w, (i // cols) * cell_h
        inked = [x for x in range(cell_w) if any(gray[(oy + y) * w + ox + x] for y in range(top, bottom))]
        if inked:
            x0, x1 = inked[0], inked[-1] + 1
        else:
            x0, x1 = 0, max(2, size // 3)
        rows = [[gray[(oy + y) * w + ox + x] for x in range(x0, x1)] for y in range(top, bottom)]
        glyphs.append((x1 - x0, rows))
    return glyphs, bottom - top


def icon(size, height, letter_rows, colour):
    """A face-button icon: a coloured disc with the letter cut out."""
    d = height
    rows = []
    lw = len(letter_rows[0]) if letter_rows and letter_rows[0] else 0
    for y in range(d):
        row = []
        for x in range(d):
            dx, dy = x - (d - 1) / 2, y - (d - 1) / 2
            inside = dx * dx + dy * dy <= (d / 2 - 0.5) ** 2
            lx = x - (d - lw) // 2
            ink = letter_rows[y][lx] if 0 <= lx < lw and y < len(letter_rows) else 0
            if not inside:
                row.append((255, 255, 255, 0))
            else:
                k = 255 - ink
                row.append((colour[0] * k // 255, colour[1] * k // 255, colour[2] * k // 255, 255))
        rows.append(row)
    return d, rows


def sheet(glyphs, height, width):
    """Lays glyphs out in bands: (w, rows of alpha or of RGBA) -> pixels, size."""
    bands, x, band = [], 1, []
    for g in glyphs:
        if x + g[0] + 1 > width and band:
            bands.append(band)
            band, x = [], 1
        band.append((x, g))
        x += g[0] + 1
    if band:
        bands.append(band)
    h = 1 + len(bands) * (height + 1)
    pixels = [(0, 0, 0, 0)] * (width * h)
    for b, band in enumerate(bands):
        y0 = 1 + b * (height + 1)
        for x, (gw, rows) in band:
            for y in range(height):
                for i in range(gw):
                    v = rows[y][i]
                    pixels[(y0 + y) * width + x + i] = v if isinstance(v, tuple) else (255, 255, 255, v)
    return pixels, h


def glyph_sheet(path, chars, font, size, width, opacity_path=None, icons=None):
    glyphs, height = render(chars, font, size)
    if icons:
        for code, (letter, colour) in icons.items():
            letter_glyph = render([letter], "DejaVuSans-Bold.ttf", max(6, size * 2 // 3))[0][0]
            lrows = letter_glyph[1]
            pad = (height - len(lrows)) // 2
            padded = [[0] * letter_glyph[0]] * pad + lrows + [[0] * letter_glyph[0]] * (height - pad - len(lrows))
            glyphs[code] = icon(size, height, padded[:height], colour)
    pixels, h = sheet(glyphs, height, width)
    if opacity_path:
        write_tga(path, width, h, [(r, g, b, 255) for r, g, b, a in pixels], alpha=False)
        write_tga(opacity_path, width, h, [(a, a, a, 255) for r, g, b, a in pixels], alpha=False)
    else:
        write_tga(path, width, h, pixels)


def cp1252(code):
    try:
        return bytes([code]).decode("cp1252")
    except UnicodeDecodeError:
        return None


STYLES = [
    # name, sheet, first, last, incx, bres, fixed, intpos
    ("Terminal8", "2D/Fonts/Terminal.alpha.tga", 32, 127, 0, 1280, 0, 1),
    ("Terminal8Fixed", "2D/Fonts/Terminal.alpha.tga", 32, 127, 16, 1280, 1, 1),
    ("Horatio", "2D/Fonts/Horatio.alpha.tga", 32, 127, 1, 1280, 0, 0),
    ("HoratioSmall", "2D/Fonts/Horatio.alpha.tga", 32, 127, 1, 1600, 0, 0),
    ("HoratioLittle", "2D/Fonts/Horatio.alpha.tga", 32, 127, 1, 2048, 0, 0),
    ("HoratioTiny", "2D/Fonts/Horatio.alpha.tga", 32, 127, 1, 2560, 0, 0),
    ("HoratioBig", "2D/Fonts/Horatio.alpha.tga", 32, 127, 1, 853, 0, 0),
    ("HoratioMedium", "2D/Fonts/Horatio.alpha.tga", 32, 127, 1, 1067, 0, 0),
    ("Blood", "2D/Fonts/Blood.alpha.tga", 32, 127, 1, 1280, 0, 0),
    ("BloodSmall", "2D/Fonts/Blood.alpha.tga", 32, 127, 1, 1600, 0, 0),
    ("BloodBig", "2D/Fonts/Blood.alpha.tga", 32, 127, 1, 853, 0, 0),
    ("Message", "2D/Fonts/Message.alpha.tga", 22, 128, 1, 1280, 0, 0),
    ("MessageSmall", "2D/Fonts/Message.alpha.tga", 22, 128, 1, 1600, 0, 0),
    ("MessageLittle", "2D/Fonts/Message.alpha.tga", 22, 128, 1, 2048, 0, 0),
    ("MessageBig", "2D/Fonts/Message.alpha.tga", 22, 128, 1, 853, 0, 0),
]


# The life bar's frames of the HUD sheet: number -> ((x, y, w, h), colour).
LIFEBAR_FRAMES = {
    8: ((128, 0, 32, 32), (90, 70, 110, 255)),     # boss frame
    15: ((160, 0, 4, 24), (255, 255, 210, 255)),   # capacity notch
    16: ((168, 0, 32, 32), (110, 110, 110, 255)),  # weapons' grey circle
    104: ((200, 0, 24, 24), (150, 60, 60, 255)),   # low-life head
    9: ((128, 32, 20, 40), (40, 40, 40, 255)),     # light magic hide
    10: ((150, 32, 20, 40), (40, 40, 40, 255)),    # dark magic hide
    34: ((172, 32, 16, 16), (200, 200, 240, 160)),  # light magic shining
    40: ((190, 32, 16, 16), (200, 160, 240, 160)),  # dark magic shining
    17: ((208, 32, 16, 16), (230, 230, 250, 255)),  # light magic head
    18: ((226, 32, 16, 16), (150, 110, 190, 255)),  # dark magic head
    44: ((244, 32, 8, 4), (255, 255, 210, 255)),   # light magic notch
    42: ((244, 40, 8, 4), (255, 255, 210, 255)),   # dark magic notch
}

# Seven segments (a top, b upper right, c lower right, d bottom, e lower
# left, f upper left, g middle) lit per digit.
SEGMENTS = ["abcdef", "bc", "abged", "abgcd", "fgbc", "afgcd", "afgedc", "abc", "abcdefg", "abcdfg"]


def lit(digit, x, y, w, h):
    """Whether texel (x, y) of a w x h digit cell is on a lit segment."""
    t, m, b = 1, h // 2 - 1, h - 3
    l, r = 2, w - 4
    on = SEGMENTS[digit]
    hor = {"a": t, "g": m, "d": b}
    for seg, row in hor.items():
        if seg in on and row <= y < row + 2 and l <= x < r + 2:
            return True
    ver = {"f": (l, t, m), "b": (r, t, m), "e": (l, m, b), "c": (r, m, b)}
    for seg, (col, y0, y1) in ver.items():
        if seg in on and col <= x < col + 2 and y0 <= y < y1 + 2:
            return True
    return False


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "data"
    p = lambda name: os.path.join(root, name)
    ascii_chars = [chr(c) for c in range(32, 128)]
    latin = [chr(c) for c in range(32, 128)] + [cp1252(c) for c in range(128, 256)]

    glyph_sheet(p("bmp/fnt/Comic14.tga"), latin, "DejaVuSans.ttf", 14, 512, opacity_path=p("bmp/fnt/A_Comic14.tga"))
    glyph_sheet(p("bmp/fnt/Term8.alpha.tga"), latin, "DejaVuSansMono.ttf", 8, 512)
    glyph_sheet(p("2D/Fonts/Terminal.alpha.tga"), ascii_chars, "DejaVuSansMono.ttf", 16, 512)
    glyph_sheet(p("2D/Fonts/Horatio.alpha.tga"), ascii_chars, "DejaVuSerif.ttf", 24, 512)
    glyph_sheet(p("2D/Fonts/Blood.alpha.tga"), ascii_chars, "DejaVuSerif-Bold.ttf", 24, 512)
    # 0x16..0x1F, ASCII, then the euro sign at 0x80
    message = [None] * 10 + ascii_chars + ["\u20ac"]
    buttons = {0: ("A", (40, 170, 60)), 1: ("B", (200, 40, 40)), 2: ("X", (40, 90, 210)), 3: ("Y", (220, 190, 30))}
    glyph_sheet(p("2D/Fonts/Message.alpha.tga"), message, "DejaVuSans.ttf", 24, 512, icons=buttons)

    lines = ["; Font styles: glyph sheet, character range, spacing and the screen width the glyphs were drawn for."]
    for name, tex, first, last, incx, bres, fixed, intpos in STYLES:
        lines += ["[%s]" % name, "texture = %s" % tex, "first = %d" % first, "last = %d" % last,
                  "incx = %d" % incx, "bres = %d" % bres, "Unifont_Scale = 1 1", "Unifont_Offset = 0 0",
                  "IntPos = %d" % intpos, "Fixed = %d" % fixed, "UsePlatform = 0", ""]
    write(p("2D/Fonts/Fonts.fnt"), ("\r\n".join(lines)).encode("ascii"))

    # the Unicode font: Latin-1 supplement and Latin Extended-A letters
    codes = list(range(0xC0, 0x180))
    glyphs, height = render([chr(c) for c in codes], "DejaVuSans.ttf", 24)
    width = 512
    pixels, h = sheet(glyphs, height, width)
    write_tga(p("2D/Fonts/Unicode.alpha.tga"), width, h, pixels)
    entries, x, y = [], 1, 1
    for gw, _ in glyphs:
        if x + gw + 1 > width:
            x, y = 1, y + height + 1
        entries.append((x, y, gw, height))
        x += gw + 1
    write(p("2D/Fonts/Unicode.alpha.mst"), mst_bytes(width, h, entries))
    first, last = codes[0], codes[-1]
    write(p("2D/Fonts/Unicode.alpha.uct"),
          struct.pack("<HH", first, last) + b"".join(struct.pack("<H", i + 1) for i in range(len(codes))))

    write_tga(p("2D/white.alpha.tga"), 8, 8, [(255, 255, 255, 255)] * 64)
    write_index_bmp(p("2D/Unknown/Unknown.alpha.index.bmp"), 64, 64, lambda x, y: 1)
    # the HUD picture (a high-resolution sheet, drawn at half size by the
    # life bar): four frames of 32 x 32 along the top, one bar below, then
    # the sample HUD's 16 x 16 frames: a checker of 4-texel cells (6) and a
    # ring (7); beside them the gauge bar (103) and its outline (97); to the
    # right and below, the life bar's frames (LIFEBAR_FRAMES) and its digits.
    frames = {1: (0, 0, 32, 32), 2: (32, 0, 32, 32), 3: (64, 0, 32, 32), 4: (96, 0, 32, 32), 5: (0, 32, 128, 16),
              6: (0, 48, 16, 16), 7: (16, 48, 16, 16)}
    frames.update({n: rect for n, (rect, _) in LIFEBAR_FRAMES.items()})
    # the gauges over characters: a 64 x 8 bar (103) and its outline (97)
    frames[103] = (32, 48, 64, 8)
    frames[97] = (32, 56, 64, 8)
    for d in range(10):
        frames[64 + d] = (d * 16, 64, 16, 20)
        frames[83 + d] = (160 + (d % 8) * 12, 64 + (d // 8) * 20, 12, 16)
        frames[115 + d] = (d * 16, 96, 16, 20)

    def hud_index(x, y):
        for n, (fx, fy, fw, fh) in frames.items():
            if fx <= x < fx + fw and fy <= y < fy + fh:
                return n
        return 0

    def hud_pixel(i):
        x, y = i % 256, i // 256
        n = hud_index(x, y)
        if n == 0:
            return (0, 0, 0, 0)
        if n == 6:
            return (255, 255, 255, 255) if ((x // 4) + (y - 48) // 4) % 2 == 0 else (0, 0, 255, 255)
        if n == 7:
            d2 = (x - 23.5) ** 2 + (y - 55.5) ** 2
            return (255, 200, 64, 255) if 16 <= d2 <= 56 else (0, 0, 0, 0)
        if n in LIFEBAR_FRAMES:
            return LIFEBAR_FRAMES[n][1]
        if n == 103:
            return (255, 255, 255, 255)
        if n == 97:
            border = x in (32, 95) or y in (56, 63)
            return (255, 255, 255, 255) if border else (0, 0, 0, 0)
        if n >= 64:
            fx, fy, fw, fh = frames[n]
            digit = (n - 64) % 10 if n < 83 else (n - 83) if n < 115 else n - 115
            return (255, 255, 255, 255) if lit(digit, x - fx, y - fy, fw, fh) else (0, 0, 0, 0)
        return ((n * 60) % 256, (255 - n * 40) % 256, (n * 90) % 256, 255)

    write_tga(p("2D/HUD/HUD.alpha.tga"), 256, 128, [hud_pixel(i) for i in range(256 * 128)])
    write_index_bmp(p("2D/HUD/HUD.alpha.index.bmp"), 256, 128, hud_index)


if __name__ == "__main__":
    main()

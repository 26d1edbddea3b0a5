#!/usr/bin/env python3
"""Writes the render layer's sample pictures and presets under a data root.

- "2D/Unknown/dds/Unknown.alpha.dds": the fall-back picture, a 64 x 64
  magenta and black checker in DXT5 with every mip level;
- the render core's seven default textures in "bmp/" (TGA);
- "bmp/gammaramp.bmp": the identity ramp, 256 x 1;
- "bmp/shadowmap_noise.bmp": the shadow maps' sampling noise, 64 x 64
  random grey levels from a fixed-seed generator;
- "bmp/light_scattering2.bmp": the deferred lights' wrap ramp, 64 x 4;
- "bmp/WindPresets.ini": the vegetation's wind presets ("Meadow" pushed
  aside by the player, "Canopy", "Still");
- "bmp/lights/lights.ini" with one light texture, "bmp/lights/spot.tga" (a
  round falloff, 32 x 32);
- "bmp/mtl/Standard.mtl": the preset file of the "Standard" shader type;
- "bmp/mtl/Grass.mtl": the preset file of the "Grass" shader type with the
  "Meadow" preset the sample level's grass map names (blades 40 wide and 70
  tall, facing the camera, swaying by the "Meadow" wind preset), which the
  menu level's and the crypt's grass maps name;
- "bmp/mtl/Tree.mtl", "bmp/mtl/Leaf.mtl": the cloister tree's bark and leaf
  cards ("Canopy": leaves 60 across, swaying by the "Canopy" wind preset);
- "bmp/mtl/Waves.mtl", "Glass.mtl", "Mist.mtl": the crypt's pool ("Pool",
  its surface the reflection plane), chapel pane ("Pane") and ossuary mist
  ("Ossuary") presets, with "bmp/mtl/waterbump.tga" (a ripple normal map,
  64 x 64), the pool's bump strip "bmp/mtl/waterbump.000.tga" to ".015.tga"
  (the ripples moved a sixteenth of their period per frame) with its
  "waterbump.000.txa" (10 frames per second), and "bmp/mtl/mist.tga" (soft
  grey puffs, 64 x 64);
- "bmp/mtl/Ice.mtl": the cloister's ice ("Cloister", no reflection plane);
- "bmp/mtl/Snow.mtl": the cloister's snow ("Cloister") with its second
  layer "bmp/mtl/snow.tga" (bluish white, 16 x 16);
- the standard maps beside "bmp/rgb_grey.tga" ("-D", "-B", "-S", "-A") and
  "bmp/mtl/snow.tga" ("-D", "-B", "-S"): the picture, a flat bump, a black
  specular and the picture as glow.
Everything is computed, so the output is the same on every run. Files are
rewritten only when their bytes change.

usage: make_render_samples.py <data root>
"""
import os
import struct
import sys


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


def tga(width, height, pixel):
    """Uncompressed 32-bit TGA, rows bottom first as the format's default."""
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32, 8)
    body = bytearray()
    for y in range(height - 1, -1, -1):
        for x in range(width):
            r, g, b, a = pixel(x, y)
            body += bytes((b, g, r, a))
    return header + bytes(body)


def bmp_ramp():
    width, height = 256, 1
    row = bytearray()
    for i in range(width):
        row += bytes((i, i, i))
    pixels = bytes(row)  # 768 bytes: already a multiple of 4
    offset = 14 + 40
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def bmp_noise(size, seed):
    """24-bit BMP of grey noise; rows are bottom first and already 4-aligned."""
    state = seed
    pixels = bytearray()
    for _ in range(size * size):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        v = (state >> 16) & 0xFF
        pixels += bytes((v, v, v))
    offset = 14 + 40
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, size, size, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + bytes(pixels)


def bmp_scattering():
    # The deferred lights' wrap ramp, 64 x 4: u = N.L * 0.5 + 0.5; red is the
    # diffuse term (dark below the terminator), green and blue a soft wrap.
    width, height = 64, 4
    row = bytearray()
    for i in range(width):
        u = i / (width - 1)
        d = max(0.0, u * 2 - 1)
        w = min(1.0, max(0.0, (u - 0.35) / 0.65))
        row += bytes((int(w * 200 + 0.5), int(w * 230 + 0.5), int(d * 255 + 0.5)))
    pixels = bytes(row) * height  # 192 bytes a row: already a multiple of 4
    offset = 14 + 40
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def rgb565(r, g, b):
    return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)


def dxt5_checker(size, cell):
    """DXT5 with mips; each 4 x 4 block is one colour of the checker, alpha 255."""
    levels = []
    s = size
    while True:
        levels.append(s)
        if s == 1:
            break
        s //= 2
    body = bytearray()
    for level, s in enumerate(levels):
        blocks = max(1, (s + 3) // 4)
        scale = size // s
        for by in range(blocks):
            for bx in range(blocks):
                x, y = bx * 4 * scale, by * 4 * scale
                magenta = ((x // cell) + (y // cell)) % 2 == 0
                colour = rgb565(255, 0, 255) if magenta else rgb565(0, 0, 0)
                body += bytes((255, 255, 0, 0, 0, 0, 0, 0))  # alpha: both ends 255
                body += struct.pack("<HHI", colour, colour, 0)
    flags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x80000
    linear = max(1, (size + 3) // 4) ** 2 * 16
    pixel_format = struct.pack("<II4sIIIII", 32, 0x4, b"DXT5", 0, 0, 0, 0, 0)
    header = struct.pack("<IIIIIII", 124, flags, size, size, linear, 0, len(levels)) + b"\0" * 44
    header += pixel_format + struct.pack("<IIIII", 0x1000 | 0x400000 | 0x8, 0, 0, 0, 0)
    return b"DDS " + header + bytes(body)


def noise(x, y):
    v = (x * 73856093 ^ y * 19349663) & 0xFFFFFFFF
    v = (v * 1103515245 + 12345) & 0x7FFFFFFF
    g = (v >> 16) & 0xFF
    return (g, g, g, 255)


def spot(x, y):
    dx, dy = (x - 15.5) / 15.5, (y - 15.5) / 15.5
    v = max(0.0, 1.0 - (dx * dx + dy * dy))
    g = int(round(255 * v * v))
    return (g, g, g, 255)


def ripple(x, y, phase=0.0):
    """A tiling normal map of crossing ripples; phase (0..1) moves them one period."""
    import math
    k = 2 * math.pi / 64
    w = 2 * math.pi * phase
    dx = 0.35 * math.cos(3 * k * x + w) + 0.2 * math.cos(2 * k * (x + y) + w)
    dy = 0.35 * math.cos(2 * k * y + w) + 0.2 * math.cos(2 * k * (x + y) + w)
    n = (dx * dx + dy * dy + 1) ** 0.5
    return (int(round((dx / n * 0.5 + 0.5) * 255)), int(round((dy / n * 0.5 + 0.5) * 255)),
            int(round((1 / n * 0.5 + 0.5) * 255)), 255)


def mist(x, y):
    """Soft tiling puffs: grey with the density in alpha."""
    import math
    k = 2 * math.pi / 64
    d = 0.5 + 0.25 * math.sin(k * x) * math.sin(2 * k * y) + 0.25 * math.cos(3 * k * (x - y))
    d = min(max(d, 0.0), 1.0)
    return (200, 205, 215, int(round(d * 255)))


def main(argv):
    if len(argv) != 2 or argv[1].startswith("-"):
        print(__doc__)
        return 2
    root = argv[1]
    write_if_changed(root, "2D/Unknown/dds/Unknown.alpha.dds", dxt5_checker(64, 8))
    solid = lambda c: (lambda x, y: c)
    write_if_changed(root, "bmp/rgb_white.tga", tga(8, 8, solid((255, 255, 255, 255))))
    write_if_changed(root, "bmp/rgb_black.tga", tga(8, 8, solid((0, 0, 0, 255))))
    write_if_changed(root, "bmp/rgb_grey.tga", tga(8, 8, solid((128, 128, 128, 255))))
    write_if_changed(root, "bmp/rgb_ground.tga", tga(8, 8, solid((110, 92, 64, 255))))
    write_if_changed(root, "bmp/rgb_darkred.tga", tga(8, 8, solid((120, 18, 18, 255))))
    write_if_changed(root, "bmp/rgb_chkbrd.tga",
                     tga(64, 64, lambda x, y: (255, 255, 255, 255) if ((x // 8) + (y // 8)) % 2 == 0
                         else (64, 64, 64, 255)))
    # Flat whether read as red-green-blue or packed (x in alpha, y in green).
    write_if_changed(root, "bmp/normaldxt.tga", tga(8, 8, solid((128, 128, 255, 128))))
    write_if_changed(root, "bmp/noise.volume.tga", tga(32, 32, noise))
    write_if_changed(root, "bmp/gammaramp.bmp", bmp_ramp())
    write_if_changed(root, "bmp/shadowmap_noise.bmp", bmp_noise(64, 20061))
    write_if_changed(root, "bmp/light_scattering2.bmp", bmp_scattering())
    write_if_changed(root, "bmp/lights/spot.tga", tga(32, 32, spot))
    write_if_changed(root, "bmp/lights/lights.ini", b"[Light1]\r\nTexture=spot.tga\r\nTile=no\r\n")
    write_if_changed(root, "bmp/WindPresets.ini",
                     b"[Preset0]\r\nName=Meadow\r\nWindDirection=1\r\nWindWave=0.6\r\nWindOscilation=0.4\r\n"
                     b"WindQuickMove=0.2\r\nCharMov=yes\r\n"
                     b"[Preset1]\r\nName=Canopy\r\nWindDirection=0.5\r\nWindWave=0.3\r\nWindOscilation=0.6\r\n"
                     b"WindQuickMove=0.1\r\nCharMov=no\r\n"
                     b"[Preset2]\r\nName=Still\r\n")
    write_if_changed(root, "bmp/mtl/Standard.mtl", b"[Default]\r\n")
    write_if_changed(root, "bmp/mtl/Grass.mtl",
                     b"[Meadow]\r\nWindPreset=Meadow\r\nGrassSize=40 70\r\nGrassFacing=yes\r\nGrassBend=yes\r\n"
                     b"GrassSizeVariance=0.4\r\nGrassFrames=1\r\nGrassDistance=8000\r\n")
    write_if_changed(root, "bmp/mtl/Tree.mtl", b"[Canopy]\r\nWindPreset=Canopy\r\n")
    write_if_changed(root, "bmp/mtl/Leaf.mtl",
                     b"[Canopy]\r\nWindPreset=Canopy\r\nLeafSize=60 60\r\nLeafSizeVariance=0.3\r\nLeafFrames=1\r\n"
                     b"LeafBillboard=no\r\n")
    write_if_changed(root, "bmp/mtl/waterbump.tga", tga(64, 64, ripple))
    write_if_changed(root, "bmp/mtl/mist.tga", tga(64, 64, mist))
    for f in range(16):
        write_if_changed(root, "bmp/mtl/waterbump.%03d.tga" % f,
                         tga(64, 64, lambda x, y, f=f: ripple(x, y, f / 16.0)))
    write_if_changed(root, "bmp/mtl/waterbump.000.txa", b"[anim]\r\nfps=10\r\n")
    write_if_changed(root, "bmp/mtl/Waves.mtl",
                     b"[Pool]\r\nBumpMap=$waterbump.000.tga\r\nUVScroll=0.02 0.01\r\nUVScale=3 3\r\n"
                     b"DeepColor=0.04 0.1 0.12 0.8\r\nShallowColor=0.15 0.25 0.25 0.2\r\n"
                     b"ReflectionColor=0.9 0.95 1 1\r\nReflectionGloss=64\r\nEnvColor=0.1 0.12 0.15 1\r\n"
                     b"FresnelBias=0.35\r\nFresnelPower=2\r\nRippleScale=5 0 0 0\r\nBumpFPS=0\r\n"
                     b"BumpSpeed=0.03 0.02 0\r\nBumpScale=2 2 0\r\nDeformationScale=0.2\r\nNormalScale=0.15\r\n"
                     b"Alpha=1\r\nReflectionPlane=0 1 0 -6\r\nGradientDist=150\r\n")
    write_if_changed(root, "bmp/mtl/Glass.mtl",
                     b"[Pane]\r\nBumpMap=$waterbump.tga\r\nUVScale=1 1\r\nColor=0.7 0.85 0.8 0.3\r\n"
                     b"ReflectionColor=0.8 0.8 0.8 0.3\r\nReflectionGloss=128\r\nEnvColor=0.2 0.2 0.2 1\r\n"
                     b"DeformationScale=0.3\r\nNormalScale=0.3\r\nAlpha=1\r\nReflectionPlane=0 0 0 0\r\n"
                     b"GradientDist=100\r\n")
    write_if_changed(root, "bmp/mtl/snow.tga", tga(16, 16, lambda x, y: (236, 240, 250, 255)))
    # The standard maps the shaded materials look for beside these pictures
    # (the chest's glowing clasp on grey, the snow's second layer): the
    # diffuse map is the picture itself, the bump map flat, the specular map
    # black and the glow map the picture, as the renderer draws them without.
    for base, colour, maps in (("bmp/rgb_grey", (128, 128, 128, 255), "DBSA"),
                               ("bmp/mtl/snow", (236, 240, 250, 255), "DBS")):
        size = 16 if base.endswith("snow") else 8
        standard = {"D": colour, "B": (128, 128, 255, 255), "S": (0, 0, 0, 255), "A": colour}
        for m in maps:
            write_if_changed(root, "%s-%s.tga" % (base, m), tga(size, size, solid(standard[m])))
    write_if_changed(root, "bmp/mtl/Snow.mtl",
                     b"[Cloister]\r\nDiffuseMap2=$snow.tga\r\nDetailRepeatRate=1\r\n"
                     b"SnowAccumBaseStartStop=0.3 0.7\r\nSnowAccumRockStartStop=0 0.5\r\n"
                     b"SnowNormalPlain=0.6\r\nSnowNormalBase=0.5\r\nSnowNormalDetail=0.2\r\n"
                     b"SnowLocalAccumVector=0\r\n")
    write_if_changed(root, "bmp/mtl/Ice.mtl",
                     b"[Cloister]\r\nIceAccumBaseStartStop=0.2 0.6\r\nIceAccumRockStartStop=0 0.4\r\n"
                     b"IceEnvColor=0.5 0.6 0.7 1\r\nIceReflectionPlane=0 0 0 0\r\nIceDepthScale=0.0005\r\n"
                     b"IceDepthWeightStart=0.5\r\nIceDepthWeightStep=0.1\r\nIceWorldUV=yes\r\n")
    write_if_changed(root, "bmp/mtl/Mist.mtl",
                     b"[Ossuary]\r\nMistMap=$mist.tga\r\nDeformationMap=$waterbump.tga\r\nUVScroll=0.01 0.005\r\n"
                     b"UVScale=2 2\r\nColor=0.8 0.85 0.9 1\r\nBumpSpeed=0.02 0.01 0\r\nBumpScale=1 1 0\r\n"
                     b"DeformationScale=0.5\r\nAlpha=0.5\r\nGradientDist=60\r\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

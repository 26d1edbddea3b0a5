#!/usr/bin/env python3
"""Writes the sample logo movie "Video/Legal.bik" under a data root.

Videos are stored under the case-folded 64-bit FNV-1a hash of their data
path: "bik/%016X.bik". The movie is a second (25 frames, 320 x 180) of a
ring that grows over a dark background and a fading 440 Hz tone on sound
track 0, drawn here and encoded by FFmpeg's own encoders (MPEG-4 part 2
video, 16-bit PCM sound, Matroska container, bit-exact flags so the bytes
repeat). The file is rewritten only when its bytes change.

usage: make_sample_video.py <data root>
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import wave

WIDTH, HEIGHT, FRAMES, FPS = 320, 180, 25, 25
RATE = 22050


def fnv1a64_folded(text):
    h = 0xCBF29CE484222325
    for b in text.encode("latin-1"):
        if 65 <= b <= 90:
            b += 32
        h = ((h ^ b) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h


def hashed_name(data_path):
    return "bik/%016X.bik" % fnv1a64_folded(data_path)


def frame(n):
    """A ring of radius growing with n, gold on deep blue, as RGB24 bytes."""
    t = n / (FRAMES - 1)
    radius = 20 + 50 * t
    cx, cy = WIDTH / 2, HEIGHT / 2
    rows = bytearray()
    for y in range(HEIGHT):
        for x in range(WIDTH):
            d = abs(math.hypot(x - cx, y - cy) - radius)
            if d < 6:
                k = 1 - d / 6
                rows += bytes((int(24 + 216 * k), int(32 + 160 * k), int(64 - 32 * k)))
            else:
                rows += bytes((24, 32, 64))
    return bytes(rows)


def tone(path):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        samples = RATE * FRAMES // FPS
        data = bytearray()
        for i in range(samples):
            fade = 1 - i / samples
            data += struct.pack("<h", int(12000 * fade * math.sin(2 * math.pi * 440 * i / RATE)))
        w.writeframes(bytes(data))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = sys.argv[1]
    out = os.path.join(root, *hashed_name("Video/Legal.bik").split("/"))
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "frames.rgb")
        with open(raw, "wb") as f:
            for n in range(FRAMES):
                f.write(frame(n))
        wav = os.path.join(tmp, "tone.wav")
        tone(wav)
        made = os.path.join(tmp, "legal.mkv")
        subprocess.run(
            ["ffmpeg", "-v", "error", "-y",
             "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", "%dx%d" % (WIDTH, HEIGHT), "-r", str(FPS), "-i", raw,
             "-i", wav, "-map", "0:v", "-map", "1:a",
             "-c:v", "mpeg4", "-q:v", "3", "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le",
             "-metadata:s:a:0", "sound_track=0",
             "-fflags", "+bitexact", "-flags:v", "+bitexact", "-flags:a", "+bitexact",
             "-f", "matroska", made],
            check=True)
        with open(made, "rb") as f:
            data = f.read()
    try:
        with open(out, "rb") as f:
            if f.read() == data:
                return
    except FileNotFoundError:
        pass
    with open(out + ".tmp", "wb") as f:
        f.write(data)
    os.replace(out + ".tmp", out)


if __name__ == "__main__":
    main()

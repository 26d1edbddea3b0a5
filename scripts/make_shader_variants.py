#!/usr/bin/env python3
"""Writes the per-variant shader sources the engine compiles.

A shader program's source "bmp/vsh/<name>.vsh" pulls shared parts in with
lines "//#include <part>" (from "bmp/vsh/inc/<part>.vsh"). Each variant of a
program (its entry points and define list, one line of the variant list:
"name|vertex entry|pixel entry|defines", "-" for an absent entry) becomes a
complete text "bmp/vsh/<name>.<variant hash>.PC.vst": the defines as
"#define NAME 1" lines, then the expanded source. The variant hash is the
engine's: the 32-bit sum of the FNV-1a hashes of both entry points (an absent
one counts 341029) and of the first 16 defines. A file is rewritten only when
its text changes, so the engine's cache stays fresh across builds.

usage: make_shader_variants.py <data root> [variant list]
"""
import os
import re
import sys

ABSENT_ENTRY = 341029
INCLUDE = re.compile(r"^//#include\s*<([^>]+)>\s*$")


def fnv1a(text):
    h = 0x811C9DC5
    for b in text.encode("latin-1"):
        h = ((h ^ b) * 16777619) & 0xFFFFFFFF
    return h


def split_list(text):
    return [item for item in re.split(r"[;\s]+", text) if item][:64]


def variant_hash(vs, ps, defines):
    h = fnv1a(vs) if vs else ABSENT_ENTRY
    h += fnv1a(ps) if ps else ABSENT_ENTRY
    for d in defines[:16]:
        h += fnv1a(d)
    return h & 0xFFFFFFFF


def expand(root, path, seen, depth=0):
    if depth > 16:
        raise SystemExit("make_shader_variants: includes nest too deep at " + path)
    out = []
    with open(path, encoding="latin-1") as f:
        for line in f.read().splitlines():
            m = INCLUDE.match(line.strip())
            if not m:
                out.append(line)
                continue
            part = m.group(1)
            if "/" in part or "\\" in part or ".." in part:
                raise SystemExit("make_shader_variants: include name must be a plain part name: " + part)
            if part in seen:
                continue
            seen.add(part)
            out.extend(expand(root, os.path.join(root, "bmp", "vsh", "inc", part + ".vsh"), seen, depth + 1))
    return out


def write_if_changed(path, text):
    try:
        with open(path, encoding="latin-1") as f:
            if f.read() == text:
                return False
    except FileNotFoundError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="latin-1", newline="\n") as f:
        f.write(text)
    os.replace(tmp, path)
    return True


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    root = argv[1]
    listing = argv[2] if len(argv) > 2 else os.path.join(root, "bmp", "vsh", "variants.txt")
    written = 0
    with open(listing, encoding="latin-1") as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            fields = line.split("|")
            if len(fields) != 4:
                raise SystemExit("%s:%d: expected name|vertex entry|pixel entry|defines" % (listing, number))
            name, vs, ps, defines = (x.strip() for x in fields)
            vs = None if vs in ("", "-") else vs
            ps = None if ps in ("", "-") else ps
            define_list = split_list(defines)
            body = expand(root, os.path.join(root, "bmp", "vsh", name + ".vsh"), set())
            text = "".join("#define %s 1\n" % d for d in define_list) + "\n".join(body) + "\n"
            if len(text.encode("latin-1")) >= 64 * 1024:
                raise SystemExit("%s:%d: variant source of 64 KB or more" % (listing, number))
            out = os.path.join(root, "bmp", "vsh", "%s.%08X.PC.vst" % (name, variant_hash(vs, ps, define_list)))
            written += write_if_changed(out, text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

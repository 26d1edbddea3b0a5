#!/usr/bin/env python3
"""Tests the layer check on small made-up trees: a clean three-layer tree
passes; an upward include, a dependency cycle and a layer table out of order
each fail with the file and line named."""

import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")

CLEAN = {
    "src/Base/CMakeLists.txt": "engine_library(Base)\n",
    "src/Base/Base.h": "#pragma once\n",
    "src/Mid/CMakeLists.txt": "# the middle\nengine_library(Mid DEPS Base ZLIB::ZLIB)\n",
    "src/Mid/Mid.h": '#pragma once\n#include "Base/Base.h"\n',
    "src/Mid/Inner/CMakeLists.txt": "engine_library(Mid_Inner\n    DEPS Mid\n    EXCLUDE \"x\")\n",
    "src/Mid/Inner/Inner.cpp": '#include "Mid/Inner/Inner.h"\n#include "Base/Base.h"\n#include <vector>\n',
    "src/Mid/Inner/Inner.h": "#pragma once\n",
    "src/Top/CMakeLists.txt": "engine_library(Top PRIVATE_DEPS Mid_Inner)\n",
    "src/Top/Top.cpp": '#include "Mid/Mid.h"\n#include "Top.h"\n',
    "src/Top/Top.h": "#pragma once\n",
    "docs/ARCHITECTURE.md": (
        "# Layers\n\n| layer | folders | what |\n|---|---|---|\n"
        "| bottom | `Base` | b |\n| middle | `Mid`, `Mid/Inner` | m |\n| top | `Top` | t |\n\n"
        "## Interfaces still minimal\n\n| interface | folder |\n|---|---|\n| `x` | `Nowhere` |\n"
    ),
}


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        p = subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True, text=True)
        return p.returncode, p.stdout


def variant(**changes):
    files = dict(CLEAN)
    files.update(changes)
    return files


CASES = [
    # name, files, expected status, lines that must appear in the output
    ("clean tree", CLEAN, 0, ["layering holds"]),
    (
        "upward include",
        variant(**{"src/Mid/Mid.h": '#pragma once\n#include "Base/Base.h"\n#include "Top/Top.h"\n'}),
        1,
        ['src/Mid/Mid.h:3: includes "Top/Top.h" of library Top, which Mid does not depend on'],
    ),
    (
        "sideways include from a sub-library's parent",
        variant(**{"src/Mid/Mid.h": '#pragma once\n#include "Mid/Inner/Inner.h"\n'}),
        1,
        ['src/Mid/Mid.h:2: includes "Mid/Inner/Inner.h" of library Mid_Inner, which Mid does not depend on'],
    ),
    (
        "cycle",
        variant(**{"src/Base/CMakeLists.txt": "engine_library(Base DEPS Top)\n"}),
        1,
        ["src/Base/CMakeLists.txt:1: libraries depend on each other: Base -> Top -> Mid_Inner -> Mid -> Base"],
    ),
    (
        "table out of order",
        variant(
            **{
                "docs/ARCHITECTURE.md": "| layer | folders |\n|---|---|\n| a | `Mid`, `Mid/Inner` |\n"
                "| b | `Base` |\n| c | `Top` |\n"
            }
        ),
        1,
        ["docs/ARCHITECTURE.md:3: `Mid` is listed before `Base`, which it depends on"],
    ),
    (
        "library missing from the table",
        variant(**{"docs/ARCHITECTURE.md": "| layer | folders |\n|---|---|\n| a | `Base` |\n| c | `Top` |\n"}),
        1,
        ["the layer table does not list `Mid/Inner`"],
    ),
]


def main():
    failed = 0
    for name, files, status, expected in CASES:
        code, out = run(files)
        problems = []
        if code != status:
            problems.append(f"exit status {code}, expected {status}")
        for line in expected:
            if line not in out:
                problems.append(f"missing: {line}")
        if problems:
            failed += 1
            print(f"FAIL {name}: " + "; ".join(problems) + "\n--- output:\n" + out)
        else:
            print(f"ok   {name}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

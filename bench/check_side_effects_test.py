#!/usr/bin/env python3
"""Tests the benchmarks' side-effect check on stand-in programs (shell scripts)
and a data folder of two files: a program that cleans up after itself passes
and sees the quick mode, its data copy and folders of its own; one that writes
into the data copy, leaves a file in one of its folders, leaves a process
running or fails each fails with the program and what it did named; programs
checked together share the data copy only while it stays as it was made."""

import os
import stat
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_side_effects.py")

# What each stand-in does after checking what the check gives it.
PREAMBLE = """#!/bin/sh
[ "$DUSKMIRE_BENCH_QUICK" = 1 ] || { echo "not a quick run"; exit 3; }
[ -f "$DUSKMIRE_BENCH_DATA/levels/crypt.txt" ] || { echo "no data copy"; exit 3; }
case "$TMPDIR$HOME$XDG_RUNTIME_DIR$PWD" in *"$REAL_HOME"*) echo "a folder of the user's"; exit 3 ;; esac
"""

CASES = [
    # name, the program's body, expected status, lines that must appear
    ("cleans up after itself", 'd=$(mktemp -d) && echo x > "$d/f" && rm -r "$d"\n', 0,
     ["bench_fixture: nothing written outside its scratch folder, nothing left behind"]),
    ("adds to the data copy", 'touch "$DUSKMIRE_BENCH_DATA/levels/crypt.cache"\n', 1,
     ["bench_fixture changed the sample data:", "  added   levels/crypt.cache"]),
    ("rewrites a data file", 'echo more >> "$DUSKMIRE_BENCH_DATA/levels/crypt.txt"\n', 1,
     ["  changed levels/crypt.txt"]),
    ("removes a data file", 'rm "$DUSKMIRE_BENCH_DATA/readme.txt"\n', 1, ["  removed readme.txt"]),
    ("leaves a temporary file", 'mktemp >/dev/null\n', 1, ["in the temporary directory"]),
    ("writes the user's settings", 'mkdir -p "$HOME/.config/game"\n', 1,
     ["bench_fixture left .config in its home folder"]),
    ("leaves the sound client's folder", 'mkdir "$XDG_RUNTIME_DIR/pulse"\n', 1,
     ["bench_fixture left pulse in the runtime folder"]),
    ("writes where it runs", 'echo x > out.csv\n', 1, ["bench_fixture left out.csv in its working folder"]),
    ("leaves a process running", 'sleep 60 &\n', 1, ["bench_fixture left processes of its own running"]),
    ("fails", 'echo "cannot open the device"; exit 2\n', 1,
     ["bench_fixture exited with 2", "cannot open the device"]),
    ("writes beside its folders", 'touch "$TMPDIR/../x" "$DUSKMIRE_BENCH_DATA/../y"\n', 1,
     ["bench_fixture left x, y beside its folders"]),
    # Programs checked in one go share the data copy while it stays as made.
    ("the next program finds the copy as made",
     ['echo more >> "$DUSKMIRE_BENCH_DATA/levels/crypt.txt"\n',
      '[ "$(cat "$DUSKMIRE_BENCH_DATA/levels/crypt.txt")" = levels/crypt.txt ] || exit 4\n'], 1,
     ["bench_fixture0 changed the sample data:", "bench_fixture1: nothing written outside its scratch folder"]),
]


def run(body):
    with tempfile.TemporaryDirectory() as tmp:
        data = os.path.join(tmp, "data")
        os.makedirs(os.path.join(data, "levels"))
        for rel in ("levels/crypt.txt", "readme.txt"):
            with open(os.path.join(data, rel), "w") as f:
                f.write(rel + "\n")
        bodies = [body] if isinstance(body, str) else body
        programs = []
        for i, text in enumerate(bodies):
            programs.append(os.path.join(tmp, "bench_fixture" + (str(i) if len(bodies) > 1 else "")))
            with open(programs[-1], "w") as f:
                f.write(PREAMBLE + text)
            os.chmod(programs[-1], os.stat(programs[-1]).st_mode | stat.S_IXUSR)
        env = dict(os.environ, REAL_HOME=os.environ.get("HOME", "/nonexistent"))
        p = subprocess.run([sys.executable, CHECK, "--data", data] + programs, capture_output=True, text=True, env=env)
        return p.returncode, p.stdout + p.stderr


def main():
    cases = CASES + [("no such program", None, 1, ["check_side_effects: no benchmark program"])]
    failures = 0
    for name, body, status, expected in cases:
        if body is None:
            p = subprocess.run([sys.executable, CHECK, "--data", "/", "/nonexistent/bench_none"], capture_output=True,
                               text=True)
            code, out = p.returncode, p.stdout + p.stderr
        else:
            code, out = run(body)
        problems = []
        if code != status:
            problems.append(f"exit status {code}, expected {status}")
        problems += [f"missing line: {line}" for line in expected if line not in out]
        if problems:
            failures += 1
            print(f"FAIL {name}")
            for p in problems:
                print("    " + p)
            print("    output:\n" + "".join("      " + l + "\n" for l in out.splitlines()))
        else:
            print(f"ok   {name}")
    print(f"{len(cases) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

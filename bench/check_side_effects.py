#!/usr/bin/env python3
"""Runs each benchmark program given once, briefly, on a scratch copy of the
sample data, with its own temporary directory, runtime folder and working folder, and fails
when a run changed the data copy or left anything in either folder.

usage: check_side_effects.py --data DATA_DIR BENCH [BENCH...]"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

BENCH_TIMEOUT = 600


def snapshot(root):
    """Every entry under root: its kind, size, modification time and link target
    (a folder's own time is left out: what was added or removed in it shows)."""
    seen = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(folder, name)
            st = os.lstat(path)
            link = os.readlink(path) if os.path.islink(path) else None
            stamp = None if os.path.isdir(path) and not link else (st.st_size, st.st_mtime_ns)
            seen[os.path.relpath(path, root)] = (st.st_mode, stamp, link)
    return seen


def describe(before, after):
    lines = []
    for rel in sorted(set(before) | set(after)):
        if rel not in before:
            lines.append("  added   " + rel)
        elif rel not in after:
            lines.append("  removed " + rel)
        elif before[rel] != after[rel]:
            lines.append("  changed " + rel)
    return lines


def check(bench, data):
    name = os.path.basename(bench)
    with tempfile.TemporaryDirectory(prefix="bench-side-effects-") as scratch:
        copy = os.path.join(scratch, "data")
        shutil.copytree(data, copy, symlinks=True)
        tmp = os.path.join(scratch, "tmp")
        cwd = os.path.join(scratch, "cwd")
        runtime = os.path.join(scratch, "run")
        os.mkdir(tmp)
        os.mkdir(cwd)
        os.mkdir(runtime, 0o700)
        before = snapshot(copy)
        env = dict(os.environ, TMPDIR=tmp, XDG_RUNTIME_DIR=runtime, DUSKMIRE_BENCH_DATA=copy)
        problems = []
        try:
            # A loaded machine runs these many times slower than an idle one.
            run = subprocess.run([bench, "--benchmark_min_time=0.01", "--benchmark_repetitions=1"], cwd=cwd,
                                 env=env, capture_output=True, text=True, timeout=BENCH_TIMEOUT)
            if run.returncode != 0:
                problems.append("exited with %d:\n%s%s" % (run.returncode, run.stdout[-2000:], run.stderr[-2000:]))
        except subprocess.TimeoutExpired as e:
            out = e.stdout.decode(errors="replace") if isinstance(e.stdout, bytes) else (e.stdout or "")
            problems.append("did not end within %d s:\n%s" % (BENCH_TIMEOUT, out[-2000:]))
        changed = describe(before, snapshot(copy))
        if changed:
            problems.append("changed the sample data:\n" + "\n".join(changed))
        for label, folder in (("the temporary directory", tmp), ("its working folder", cwd),
                              ("the runtime folder", runtime)):
            left = sorted(os.listdir(folder))
            if left:
                problems.append("left %s in %s" % (", ".join(left), label))
        for p in problems:
            print("%s %s" % (name, p))
        if not problems:
            print("%s: nothing written outside its scratch folder, nothing left behind" % name)
        return not problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--data", required=True)
    parser.add_argument("bench", nargs="+")
    args = parser.parse_args()
    results = [check(b, args.data) for b in args.bench]
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())

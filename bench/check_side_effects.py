#!/usr/bin/env python3
"""Runs each benchmark program given once, in its quick mode, on a scratch copy
of the sample data, with its own temporary directory, runtime folder, home and
working folder, and fails when a run changed the data copy, left anything in
one of those folders, or left a process of its own running. A copy a run left
as it found it serves the next program.

usage: check_side_effects.py --data DATA_DIR [--shader-cache DIR] BENCH [BENCH...]"""

import argparse
import mmap
import os
import resource
import signal
import subprocess
import sys
import tempfile
import time

DATA_VARIABLE = "DUSKMIRE_BENCH_DATA"

# A quick run takes seconds of CPU time; a loaded machine stretches its wall
# time, not its CPU time, so the limit that catches a runaway is on the CPU.
CPU_LIMIT = 600
# Only for a run that hangs without using the CPU: a hundred times the longest quick run.
WALL_LIMIT = 1200

# The folders each run has of its own, by what the messages call them.
RUN_FOLDERS = {"the temporary directory": "tmp", "its working folder": "cwd", "the runtime folder": "run",
               "its home folder": "home"}
OUTPUT = "output"


def snapshot(root):
    """Every entry under root: its kind, size, modification time and link target
    (a folder's own time is left out: what was added or removed in it shows)."""
    seen = {}
    pending = [root] if os.path.isdir(root) else []
    while pending:
        with os.scandir(pending.pop()) as entries:
            for entry in entries:
                st = entry.stat(follow_symlinks=False)
                link = os.readlink(entry.path) if entry.is_symlink() else None
                folder = entry.is_dir(follow_symlinks=False)
                if folder:
                    pending.append(entry.path)
                seen[os.path.relpath(entry.path, root)] = (st.st_mode, None if folder else (st.st_size, st.st_mtime_ns),
                                                           link)
    return seen


def reads_data_copy(bench):
    """Whether the program names the variable that points it at the data copy:
    one that does not cannot find the copy, which then need not be made."""
    with open(bench, "rb") as f, mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ) as image:
        return image.find(DATA_VARIABLE.encode()) >= 0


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


def limit_cpu():
    resource.setrlimit(resource.RLIMIT_CPU, (CPU_LIMIT, CPU_LIMIT + 5))


def stop_group(pgid):
    """Kills what is left of the run's process group; True when anything was."""
    try:
        os.killpg(pgid, signal.SIGKILL)
        return True
    except ProcessLookupError:
        return False


def text(out):
    return out.decode(errors="replace")


class DataCopy:
    """The scratch copy of the sample data and what it held when made."""

    def __init__(self, scratch, data):
        self.path = os.path.join(scratch, "data")
        self.data = data
        self.made = None

    def fresh(self):
        """The copy as made, made again when a run changed it."""
        if self.made is None:
            # cp keeps the times and links as copytree does, at a third of its time.
            subprocess.run(["cp", "-a", "--", self.data, self.path], check=True)
            self.made = snapshot(self.path)
        return self.path

    def changes(self):
        changed = describe(self.made, snapshot(self.path))
        if changed:
            remove(self.path)
            self.made = None
        return changed


def remove(path):
    # rm takes half the time of shutil.rmtree over the data copy's thousands of files.
    subprocess.run(["rm", "-rf", "--", path], check=False)


def check(bench, copy, scratch, shader_cache):
    name = os.path.basename(bench)
    own = os.path.join(scratch, "run-" + name)
    os.mkdir(own)
    try:
        clean = check_in(own, name, bench, copy if reads_data_copy(bench) else None, shader_cache)
        # Next to its folders, where only the check itself writes.
        left = sorted(set(os.listdir(own)) - set(RUN_FOLDERS.values()) - {OUTPUT})
        left += sorted(set(os.listdir(scratch)) - {os.path.basename(copy.path), os.path.basename(own)})
        if left:
            print("%s left %s beside its folders" % (name, ", ".join(left)))
        return clean and not left
    finally:
        remove(own)


def check_in(scratch, name, bench, data_copy, shader_cache):
    copy = data_copy.fresh() if data_copy else os.path.join(scratch, "no-data-copy")
    folders = {}
    for label, sub in RUN_FOLDERS.items():
        folders[label] = os.path.join(scratch, sub)
        os.mkdir(folders[label], 0o700)
    env = dict(os.environ, TMPDIR=folders["the temporary directory"], XDG_RUNTIME_DIR=folders["the runtime folder"],
               HOME=folders["its home folder"], DUSKMIRE_BENCH_QUICK="1")
    env[DATA_VARIABLE] = copy
    for var in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"):
        env.pop(var, None)
    if shader_cache:
        # Compiled shaders are kept where the tests keep theirs, outside the checked folders.
        env["MESA_SHADER_CACHE_DIR"] = shader_cache
    problems = []
    start = time.monotonic()
    used = resource.getrusage(resource.RUSAGE_CHILDREN)
    # To a file, not a pipe: a process the run left behind would hold a pipe open.
    log = os.path.join(scratch, OUTPUT)
    with open(log, "wb") as out:
        run = subprocess.Popen([bench, "--benchmark_min_time=1e-9", "--benchmark_repetitions=1"],
                               cwd=folders["its working folder"], env=env, stdin=subprocess.DEVNULL, stdout=out,
                               stderr=subprocess.STDOUT, start_new_session=True, preexec_fn=limit_cpu)
        try:
            run.wait(timeout=WALL_LIMIT)
        except subprocess.TimeoutExpired:
            stop_group(run.pid)
            run.wait()
            problems.append("did not end within %d s" % WALL_LIMIT)
    if run.returncode == -signal.SIGXCPU:
        problems.append("used more than %d s of CPU time" % CPU_LIMIT)
    elif run.returncode != 0 and not problems:
        problems.append("exited with %d" % run.returncode)
    if stop_group(run.pid):
        problems.append("left processes of its own running")
    seconds = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = after.ru_utime + after.ru_stime - used.ru_utime - used.ru_stime
    if data_copy:
        changed = data_copy.changes()
        if changed:
            problems.append("changed the sample data:\n" + "\n".join(changed))
    for label, folder in folders.items():
        left = sorted(os.listdir(folder))
        if left:
            problems.append("left %s in %s" % (", ".join(left), label))
    for p in problems:
        print("%s %s" % (name, p))
    if problems:
        with open(log, "rb") as out:
            print("its output ended:\n" + text(out.read()[-4000:]))
    if not problems:
        print("%s: nothing written outside its scratch folder, nothing left behind%s (%.1f s, %.1f s of CPU)" %
              (name, "" if data_copy else " (it reads no data copy)", seconds, cpu))
    return not problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--data", required=True)
    parser.add_argument("--shader-cache", help="MESA_SHADER_CACHE_DIR for the runs")
    parser.add_argument("bench", nargs="+")
    args = parser.parse_args()
    if not os.path.isdir(args.data):
        print("check_side_effects: no data folder %s" % args.data)
        return 1
    missing = [b for b in args.bench if not os.access(b, os.X_OK)]
    for b in missing:
        print("check_side_effects: no benchmark program %s" % b)
    scratch = tempfile.mkdtemp(prefix="bench-side-effects-")
    try:
        copy = DataCopy(scratch, os.path.abspath(args.data))
        results = [check(os.path.abspath(b), copy, scratch, args.shader_cache) for b in args.bench if b not in missing]
    finally:
        remove(scratch)
    return 0 if all(results) and not missing else 1


if __name__ == "__main__":
    sys.exit(main())

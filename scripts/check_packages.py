#!/usr/bin/env python3
"""Checks that scripts/packages.txt installs everything a configured build
found: every library, header folder and package-config folder in the CMake
cache (the *_LIBRARY, *_INCLUDE_DIR, *_DIR entries and the pkg-config
results) must come from a Debian package that the list names or that a
listed package depends on. A file the list does not bring in works here only
because someone installed it by hand, and breaks the build on a fresh machine.

    scripts/check_packages.py [--cache build/CMakeCache.txt] [--packages scripts/packages.txt]
"""

import argparse
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Cache entries that hold what a find module or pkg-config found.
FOUND = re.compile(r"(_LIBRARY(_RELEASE|_DEBUG)?|_INCLUDE_DIRS?|_DIR)$|^pkgcfg_lib_")
# Found by a find module on its own, used by no target: FindOpenGL always looks for GLU.
UNUSED = {"OPENGL_glu_LIBRARY"}
ENTRY = re.compile(r"^([^#/][^:=]*):([A-Z]+)=(.*)$")


def read_list(path):
    names = []
    with open(path) as f:
        for line in f:
            name = line.split("#", 1)[0].strip()
            if name:
                names.append(name)
    return names


def found_paths(cache, skip_roots):
    """Returns {path: [cache keys]} for every found file or folder."""
    paths = {}
    with open(cache) as f:
        for line in f:
            m = ENTRY.match(line.rstrip("\n"))
            if not m or m.group(1).startswith("CMAKE_") or not FOUND.search(m.group(1)):
                continue
            if m.group(1) in UNUSED:
                continue
            for value in m.group(3).split(";"):
                value = value.strip()
                if not value.startswith("/") or value.endswith("-NOTFOUND"):
                    continue
                if any(value == r or value.startswith(r + "/") for r in skip_roots):
                    continue
                paths.setdefault(value, []).append(m.group(1))
    return paths


def _alternatives(path):
    tried = [path, os.path.realpath(path)]
    # A merged /usr: the package may list the file under /lib or /usr/lib.
    for p in list(tried):
        if p.startswith("/usr/lib/"):
            tried.append(p[len("/usr"):])
        elif p.startswith("/lib/"):
            tried.append("/usr" + p)
    return list(dict.fromkeys(tried))


def owners(paths):
    """{path: the packages dpkg says installed it (several for a shared folder)}."""
    tries = {path: _alternatives(path) for path in paths}
    asked = sorted({p for alts in tries.values() for p in alts})
    found = {}
    if asked:
        # One call for all: dpkg -S is slow to start, and fails only for the files it does not know.
        r = subprocess.run(["dpkg", "-S"] + asked, capture_output=True, text=True)
        for line in r.stdout.splitlines():
            # "pkg1:amd64, pkg2: /path" (diversions start with "diversion by")
            if ": " not in line or line.startswith("diversion "):
                continue
            head, _, where = line.rpartition(": ")
            if where.strip() in asked:
                for name in head.split(","):
                    found.setdefault(where.strip(), set()).add(name.strip().split(":")[0])
    result = {}
    for path, alts in tries.items():
        result[path] = next((sorted(found[a]) for a in alts if a in found), [])
    return result


def installed_packages():
    """{name: [dependency groups]} and {virtual name: [providers]} of what is installed."""
    fmt = "${Package}\t${Status}\t${Provides}\t${Pre-Depends}\t${Depends}\n"
    r = subprocess.run(["dpkg-query", "-W", "-f=" + fmt], capture_output=True, text=True)
    deps, provides = {}, {}
    for line in r.stdout.splitlines():
        fields = (line.split("\t") + [""] * 5)[:5]
        name, status, prov, pre, dep = fields
        if not status.endswith(" installed"):
            continue
        groups = []
        for text in (pre, dep):
            for group in text.split(","):
                alts = [a.strip().split(" ")[0].split(":")[0] for a in group.split("|")]
                alts = [a for a in alts if a]
                if alts:
                    groups.append(alts)
        deps[name] = groups
        for p in prov.split(","):
            p = p.strip().split(" ")[0]
            if p:
                provides.setdefault(p, []).append(name)
    return deps, provides


def pulled_in(listed, deps, provides):
    """Every installed package that the listed ones bring in through their dependencies."""
    def resolve(name):
        if name in deps:
            return [name]
        return provides.get(name, [])

    covered = set()
    todo = [n for n in listed if n in deps]
    while todo:
        name = todo.pop()
        if name in covered:
            continue
        covered.add(name)
        for alts in deps[name]:
            # apt takes the first alternative it can; here, the first one installed.
            for alt in alts:
                got = resolve(alt)
                if got:
                    todo.extend(got)
                    break
    return covered


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cache", default=os.path.join(ROOT, "build", "CMakeCache.txt"))
    ap.add_argument("--packages", default=os.path.join(ROOT, "scripts", "packages.txt"))
    args = ap.parse_args()

    if not os.path.exists(args.cache):
        print(f"{args.cache}: no such cache; configure a build first")
        return 1
    build_dir = os.path.dirname(os.path.abspath(args.cache))
    listed = read_list(args.packages)
    deps, provides = installed_packages()
    problems = []
    for name in listed:
        if name not in deps and not provides.get(name):
            problems.append(f"{args.packages}: {name} is listed but not installed (scripts/setup.sh installs it)")
    covered = pulled_in(listed, deps, provides)

    paths = found_paths(args.cache, [ROOT, build_dir])
    owned = owners(paths)
    for path, keys in sorted(paths.items()):
        what = f"{', '.join(keys)} = {path}"
        pkgs = owned[path]
        if not pkgs:
            problems.append(f"{what}: belongs to no Debian package")
        elif not covered.intersection(pkgs):
            problems.append(
                f"{what}: comes from {' or '.join(pkgs)}, which {os.path.basename(args.packages)} "
                "neither lists nor pulls in"
            )
    for p in problems:
        print(p)
    if problems:
        print(f"package check: {len(problems)} problem(s)")
        return 1
    print(f"package check: the {len(paths)} files and folders the build found come from listed packages")
    return 0


if __name__ == "__main__":
    sys.exit(main())

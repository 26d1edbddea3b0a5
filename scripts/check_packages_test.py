#!/usr/bin/env python3
"""Tests the package check on a made-up cache and a made-up package database
(stand-in dpkg and dpkg-query on PATH): a list that brings in every found file
passes, directly or through dependencies; a file whose package is not brought
in, a file of no package and a listed package not installed each fail with the
file and the package named."""

import json
import os
import stat
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_packages.py")
LIB = "/usr/lib/x86_64-linux-gnu"

CACHE = f"""# This is the CMakeCache file.
//Path to a library.
OPENGL_opengl_LIBRARY:FILEPATH={LIB}/libOpenGL.so
OPENGL_egl_LIBRARY:FILEPATH={LIB}/libEGL.so
OPENGL_glu_LIBRARY:FILEPATH={LIB}/libGLU.so
OPENGL_INCLUDE_DIR:PATH=/usr/include
ZLIB_LIBRARY_RELEASE:FILEPATH={LIB}/libz.so
ZLIB_LIBRARY_DEBUG:FILEPATH=ZLIB_LIBRARY_DEBUG-NOTFOUND
SDL2_DIR:PATH={LIB}/cmake/SDL2
pkgcfg_lib_BULLET_LinearMath:FILEPATH={LIB}/libLinearMath.so
BULLET_INCLUDE_DIRS:INTERNAL=/usr/include/bullet;/usr/include
CMAKE_MAKE_PROGRAM:FILEPATH=/usr/bin/ninja
"""

# file -> owning packages, as dpkg -S prints them
OWNERS = {
    f"{LIB}/libOpenGL.so": "libopengl-dev:amd64",
    f"{LIB}/libEGL.so": "libegl-dev:amd64",
    f"{LIB}/libGLU.so": "libglu1-mesa-dev:amd64",
    "/usr/include": "libc6-dev:amd64, zlib1g-dev:amd64, libegl-dev:amd64",
    f"{LIB}/libz.so": "zlib1g-dev:amd64",
    f"{LIB}/cmake/SDL2": "libsdl2-dev:amd64",
    f"{LIB}/libLinearMath.so": "libbullet-dev:amd64",
    "/usr/include/bullet": "libbullet-dev:amd64",
    "/usr/local/lib/libhand.so": None,
}

# name, status, provides, pre-depends, depends
INSTALLED = [
    ("libsdl2-dev", "install ok installed", "", "", "libegl-dev | libgles-dev, libsdl2-2.0-0 (= 2.26.5)"),
    ("libegl-dev", "install ok installed", "", "", "libegl1 (= 1.6.0-1), libgl-dev"),
    ("libegl1", "install ok installed", "", "", "libc6 (>= 2.34)"),
    ("libgl-dev", "install ok installed", "", "", ""),
    ("libsdl2-2.0-0", "install ok installed", "", "", ""),
    ("libopengl-dev", "install ok installed", "", "", "libopengl0 (= 1.6.0-1)"),
    ("zlib1g-dev", "install ok installed", "libz-dev", "", "zlib1g (= 1:1.2.13), libc6-dev | libc-dev"),
    ("libc6-dev", "install ok installed", "libc-dev", "", "libc6 (= 2.36)"),
    ("libc6", "install ok installed", "", "", ""),
    ("libbullet-dev", "install ok installed", "", "", "libbullet3.24 (= 3.24)"),
    ("libglu1-mesa-dev", "install ok installed", "", "", ""),
    ("libold-dev", "deinstall ok config-files", "", "", ""),
]

FAKE_DPKG = """#!/usr/bin/env python3
import json, sys
owners = json.load(open({owners!r}))
status = 0
for p in sys.argv[2:]:
    if owners.get(p):
        print(owners[p] + ": " + p)
    else:
        print("dpkg-query: no path found matching pattern " + p, file=sys.stderr)
        status = 1
sys.exit(status)
"""

FAKE_QUERY = """#!/usr/bin/env python3
for row in {rows!r}:
    print("\\t".join(row))
"""


def run(packages, cache=CACHE):
    with tempfile.TemporaryDirectory() as tmp:
        owners = os.path.join(tmp, "owners.json")
        with open(owners, "w") as f:
            json.dump(OWNERS, f)
        bindir = os.path.join(tmp, "bin")
        os.mkdir(bindir)
        for name, text in (("dpkg", FAKE_DPKG.format(owners=owners)), ("dpkg-query", FAKE_QUERY.format(rows=INSTALLED))):
            path = os.path.join(bindir, name)
            with open(path, "w") as f:
                f.write(text)
            os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
        build = os.path.join(tmp, "build")
        os.mkdir(build)
        with open(os.path.join(build, "CMakeCache.txt"), "w") as f:
            f.write(cache)
        with open(os.path.join(tmp, "packages.txt"), "w") as f:
            f.write("# fixture\n" + "".join(p + "\n" for p in packages))
        env = dict(os.environ, PATH=bindir + os.pathsep + os.environ.get("PATH", ""))
        p = subprocess.run(
            [sys.executable, CHECK, "--cache", os.path.join(build, "CMakeCache.txt"),
             "--packages", os.path.join(tmp, "packages.txt")],
            capture_output=True, text=True, env=env,
        )
        return p.returncode, p.stdout.replace(tmp, "TMP")


ALL = ["libsdl2-dev", "libopengl-dev", "zlib1g-dev", "libbullet-dev"]

CASES = [
    # name, listed packages, cache, expected status, lines that must appear, lines that must not
    ("every package listed or pulled in", ALL, CACHE, 0,
     ["package check: the 7 files and folders the build found come from listed packages"], []),
    ("package not listed", ["libsdl2-dev", "zlib1g-dev", "libbullet-dev"], CACHE, 1,
     [f"OPENGL_opengl_LIBRARY = {LIB}/libOpenGL.so: comes from libopengl-dev, which packages.txt neither lists nor pulls in"],
     ["libEGL.so", "libz.so"]),
    ("dependency of a listed package is not enough when the list drops it", ["libopengl-dev", "zlib1g-dev", "libbullet-dev"], CACHE, 1,
     [f"OPENGL_egl_LIBRARY = {LIB}/libEGL.so: comes from libegl-dev, which packages.txt neither lists nor pulls in",
      f"SDL2_DIR = {LIB}/cmake/SDL2: comes from libsdl2-dev, which packages.txt neither lists nor pulls in"],
     ["/usr/include:"]),
    ("pkg-config result", ["libsdl2-dev", "libopengl-dev", "zlib1g-dev"], CACHE, 1,
     [f"pkgcfg_lib_BULLET_LinearMath = {LIB}/libLinearMath.so: comes from libbullet-dev, which",
      "BULLET_INCLUDE_DIRS = /usr/include/bullet: comes from libbullet-dev, which"], []),
    ("file of no package", ALL, CACHE + "HAND_LIBRARY:FILEPATH=/usr/local/lib/libhand.so\n", 1,
     ["HAND_LIBRARY = /usr/local/lib/libhand.so: belongs to no Debian package"], []),
    ("listed package not installed", ALL + ["libold-dev"], CACHE, 1,
     ["libold-dev is listed but not installed"], []),
]


def main():
    failures = 0
    for name, packages, cache, status, expected, unexpected in CASES:
        code, out = run(packages, cache)
        problems = []
        if code != status:
            problems.append(f"exit status {code}, expected {status}")
        problems += [f"missing line: {line}" for line in expected if line not in out]
        problems += [f"unexpected: {line}" for line in unexpected if line in out]
        if problems:
            failures += 1
            print(f"FAIL {name}")
            for p in problems:
                print("    " + p)
            print("    output:\n" + "".join("      " + l + "\n" for l in out.splitlines()))
        else:
            print(f"ok   {name}")
    print(f"{len(CASES) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

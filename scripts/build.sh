#!/usr/bin/env bash
# Configures and builds one build tree.
#   scripts/build.sh            -> build/       (RelWithDebInfo, tests, benchmarks)
#   scripts/build.sh asan       -> build-asan/  (clang, AddressSanitizer + UBSan, tests and
#                                                the libFuzzer targets)
#   scripts/build.sh fuzz       -> the same tree as asan
# Further arguments go to the build step (scripts/build.sh release --target duskmire).
# Warnings are errors unless ENGINE_WERROR=OFF; files compile in batches unless
# ENGINE_UNITY_BUILD=OFF (docs/BUILDING.md).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KIND="${1:-release}"
if [ $# -gt 0 ]; then shift; fi
JOBS="${JOBS:-$(nproc)}"
# Paths relative to the checkout, so a clone in another folder (CI) reuses
# the compiler cache of earlier builds.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"
# Nor does the build folder count (debug information would tie each entry to it),
# and files built with the tests' precompiled header are cached too.
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
case "$KIND" in
    release) DIR="${BUILD_DIR:-$ROOT/build}"; ARGS=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
    asan|fuzz) DIR="$ROOT/build-asan"; ARGS=(-DCMAKE_BUILD_TYPE=Debug -DENGINE_SANITIZE=ON
                  -DENGINE_BUILD_FUZZ=ON -DENGINE_BUILD_BENCH=OFF
                  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
    *) echo "build.sh: unknown kind '$KIND'" >&2; exit 2 ;;
esac
cmake -S "$ROOT" -B "$DIR" -G Ninja "${ARGS[@]}" -DENGINE_WERROR="${ENGINE_WERROR:-ON}" \
      -DENGINE_UNITY_BUILD="${ENGINE_UNITY_BUILD:-ON}" >/dev/null
cmake --build "$DIR" -j "$JOBS" "$@"

#!/usr/bin/env bash
# Writes the seed corpus of fuzz_gamelib_world with the target's own writer of
# valid calls (FUZZ_WRITE_SEEDS names the folder). Run after scripts/build.sh asan.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="$HERE/../../../build-asan/fuzz/LuaInterface/Libs"
mkdir -p "$HERE/corpus/fuzz_gamelib_world"
FUZZ_WRITE_SEEDS="$HERE/corpus/fuzz_gamelib_world" "$BUILD/fuzz_gamelib_world"

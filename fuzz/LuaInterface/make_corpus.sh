#!/usr/bin/env bash
# Writes the seed corpus of fuzz_scriptchunk with our own script compiler
# (the target writes its seeds when FUZZ_WRITE_SEEDS names a folder).
# Run after scripts/build.sh asan.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="$HERE/../../build-asan/fuzz/LuaInterface"
mkdir -p "$HERE/corpus/fuzz_scriptchunk"
FUZZ_WRITE_SEEDS="$HERE/corpus/fuzz_scriptchunk" "$BUILD/fuzz_scriptchunk"

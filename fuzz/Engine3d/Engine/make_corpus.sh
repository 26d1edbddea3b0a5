#!/usr/bin/env bash
# Writes the seed corpus of the vertex-list chunk fuzz target with the list's
# own writer (FUZZ_WRITE_SEEDS names the folder). Run after scripts/build.sh asan.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="$HERE/../../../build-asan/fuzz/Engine3d/Engine"
for t in fuzz_vertex_list_chunk; do
    mkdir -p "$HERE/corpus/$t"
    FUZZ_WRITE_SEEDS="$HERE/corpus/$t" "$BUILD/$t"
done

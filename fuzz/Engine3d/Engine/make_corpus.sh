#!/usr/bin/env bash
# Writes the seed corpora of the text module's fuzz targets with their own
# writers (FUZZ_WRITE_SEEDS names the folder). Run after scripts/build.sh asan.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="$HERE/../../../build-asan/fuzz/Engine3d/Engine"
for t in fuzz_mst_reader fuzz_uct_reader; do
    mkdir -p "$HERE/corpus/$t"
    FUZZ_WRITE_SEEDS="$HERE/corpus/$t" "$BUILD/$t"
done

#!/usr/bin/env bash
# Writes the seed corpora of the fixed-view camera's path text and the sector
# preset stream fuzz targets, each with its own writer (FUZZ_WRITE_SEEDS names
# the folder). Run after scripts/build.sh asan.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="$HERE/../../../build-asan/fuzz/Entities/Camera"
for t in fuzz_fixedcampath fuzz_sectorpresetstream; do
    mkdir -p "$HERE/corpus/$t"
    FUZZ_WRITE_SEEDS="$HERE/corpus/$t" "$BUILD/$t"
done

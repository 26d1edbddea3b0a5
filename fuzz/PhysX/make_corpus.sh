#!/usr/bin/env bash
# Writes the seed corpora of the map collision cache and cloth file fuzz targets with our own
# writers (FUZZ_WRITE_SEEDS names the folder). Run after scripts/build.sh asan.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="$HERE/../../build-asan/fuzz/PhysX"
for t in fuzz_amc_reader fuzz_cloth_state fuzz_cloth_tc; do
    mkdir -p "$HERE/corpus/$t"
    FUZZ_WRITE_SEEDS="$HERE/corpus/$t" "$BUILD/$t"
done

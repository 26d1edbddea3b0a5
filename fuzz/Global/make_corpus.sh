#!/usr/bin/env bash
# Writes the seed corpora of the Global fuzz targets with our own writers
# (each target writes its seeds when FUZZ_WRITE_SEEDS names a folder).
# Run after scripts/build.sh fuzz.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="$HERE/../../build-fuzz/fuzz/Global"
for t in fuzz_configtext fuzz_languagefile fuzz_saveblock; do
    mkdir -p "$HERE/corpus/$t"
    FUZZ_WRITE_SEEDS="$HERE/corpus/$t" "$BUILD/$t"
done

#!/usr/bin/env bash
# Writes the seed corpus of fuzz_txf_reader with our own TXF writer (the
# target writes its seeds when FUZZ_WRITE_SEEDS names a folder).
# Run after scripts/build.sh asan.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="$HERE/../../../build-asan/fuzz/EditorInterface/lightmap"
mkdir -p "$HERE/corpus/fuzz_txf_reader"
FUZZ_WRITE_SEEDS="$HERE/corpus/fuzz_txf_reader" "$BUILD/fuzz_txf_reader"

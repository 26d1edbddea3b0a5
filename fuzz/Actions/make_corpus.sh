#!/usr/bin/env bash
# Writes the seed corpus of fuzz_actpersistent with the action classes' own
# writer (the target writes its seeds when FUZZ_WRITE_SEEDS names a folder).
# Run after scripts/build.sh asan.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="$HERE/../../build-asan/fuzz/Actions"
mkdir -p "$HERE/corpus/fuzz_actpersistent"
FUZZ_WRITE_SEEDS="$HERE/corpus/fuzz_actpersistent" "$BUILD/fuzz_actpersistent"

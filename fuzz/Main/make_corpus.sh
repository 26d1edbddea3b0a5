#!/usr/bin/env bash
# Writes the seed corpus of fuzz_settingstext: settings out of their range and
# one inside (the target writes its seeds when FUZZ_WRITE_SEEDS names a
# folder). Run after scripts/build.sh asan.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="$HERE/../../build-asan/fuzz/Main"
mkdir -p "$HERE/corpus/fuzz_settingstext"
FUZZ_WRITE_SEEDS="$HERE/corpus/fuzz_settingstext" "$BUILD/fuzz_settingstext"
